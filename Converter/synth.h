// The "synth" video filter: an AviSynth script run on every picture, named
// in a filter text as "synth=<script>" with the script's commas written as
// "|" (a filter text cannot carry commas in an argument).
//
// Each picture is offered to AviSynth as a one-frame source clip (the script
// function "FfmpegSource"), the script is applied to it with AviSynth's
// ScriptClip, and frame 0 of the result is copied back into the picture.
//
// AviSynth is optional: its library is loaded with the media libraries when
// it is there (avlib.h). The media libraries of this engine take no filter of
// the program's own into their graphs, so the engine runs "synth" on the
// pictures that leave the graph: it may only be the last filter of a filter
// text, on YUV 4:2:0 pictures. A filter text that names it otherwise, gives
// no script or one longer than the filter's 64 KB script area, or names it
// where AviSynth is not installed, is refused with the reason.
#pragma once

#include <memory>
#include <string>

extern "C" {
struct AVFrame;
}

namespace lv {

namespace avs {
struct ScriptEnvironment;
}

inline constexpr const char* kScriptFilterName = "synth";
// The script area holds this many bytes and its terminating zero.
inline constexpr size_t kScriptAreaSize = 65536;

// The script as AviSynth gets it: every "|" of the argument text a comma.
std::string ScriptOf(const std::string& arguments);

// Splits a filter text whose last filter (as the conversion reads it, see
// FilterTextParts) is "synth=<arguments>" into the text before it and the
// arguments; "" when the text can go to the libraries as
// it is; otherwise the reason the text cannot be run.
std::string SplitScriptFilter(const std::string& filterText, std::string& head, std::string& arguments,
                              bool& found);

// One "synth" filter, with a script environment of its own.
class TScriptFilter {
public:
  // Throws EAVError with the reason when the filter cannot be made.
  explicit TScriptFilter(const std::string& arguments);
  ~TScriptFilter();
  TScriptFilter(const TScriptFilter&) = delete;
  TScriptFilter& operator=(const TScriptFilter&) = delete;

  // Runs the script on picture (YUV 4:2:0, writable) in place; false (the
  // picture unchanged) when AviSynth reports an error.
  bool Apply(AVFrame* picture);
  const std::string& Script() const { return script_; }

private:
  friend struct ScriptFilterAccess;
  std::string script_;
  avs::ScriptEnvironment* environment_ = nullptr;
  AVFrame* current_ = nullptr;  // the picture being filtered
};

}  // namespace lv
