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
// the program's own into their graphs, so a filter text that holds "synth"
// runs in two graphs (TScriptStage):
//
//   ... filters before "synth" -> sink (YUV 4:2:0)
//       -> the script, on each picture in place ->
//   source -> filters after "synth" ...
//
// "synth" stands in the chain that runs from the pictures' input to the
// output, without link labels, once in a filter text. A filter text that
// names it otherwise, gives no script or one longer than the filter's 64 KB
// script area, or names it where AviSynth is not installed, is refused with
// the reason.
#pragma once

#include <memory>
#include <string>

extern "C" {
struct AVFilterContext;
struct AVFilterGraph;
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

// A filter text split at its "synth" filter (found among the filters as the
// conversion reads them, see FilterTextParts).
struct TScriptSplit {
  bool found = false;
  // The stored filter text before and after the script filter, and its
  // argument text.
  std::string head, arguments, tail;
  // Why the text cannot be run; "" when it can.
  std::string reason;
};
TScriptSplit SplitScriptFilter(const std::string& filterText);

// One "synth" filter, with a script environment of its own.
class TScriptFilter {
public:
  // Throws EAVError with the reason when the filter cannot be made.
  explicit TScriptFilter(const std::string& arguments);
  ~TScriptFilter();
  TScriptFilter(const TScriptFilter&) = delete;
  TScriptFilter& operator=(const TScriptFilter&) = delete;

  // Runs the script on picture (YUV 4:2:0, writable) in place. Throws
  // EAVError with AviSynth's reason when the script gives no picture (the
  // picture is then unchanged): passing it on as it is would make a file
  // that looks converted but lacks the script's work.
  void Apply(AVFrame* picture);
  const std::string& Script() const { return script_; }

private:
  friend struct ScriptFilterAccess;
  std::string script_;
  avs::ScriptEnvironment* environment_ = nullptr;
  AVFrame* current_ = nullptr;  // the picture being filtered
  std::string sourceError_;     // why the source clip gave no frame
};

// The script between the two graphs of a split filter text: the first graph
// ends in Sink(), the second begins at Source().
class TScriptStage {
public:
  // Throws EAVError with the reason when the script filter cannot be made.
  explicit TScriptStage(const std::string& arguments);
  ~TScriptStage();
  TScriptStage(const TScriptStage&) = delete;
  TScriptStage& operator=(const TScriptStage&) = delete;

  // The first graph, from `from` in graph through the libraries' filter text
  // (straight when "") to the sink, configured; then the second graph, with
  // graph's scaler options and threads, and its source for the pictures the
  // sink gives. A negative library error when one of them cannot be made.
  int BuildFirstGraph(AVFilterGraph* graph, AVFilterContext* from, const std::string& text);
  AVFilterContext* Sink() const { return sink_; }
  AVFilterGraph* SecondGraph() const { return second_; }
  AVFilterContext* Source() const { return source_; }

  // Every picture the sink has ready through the script into the second
  // graph; once the first graph has ended, the end too. A negative library
  // error; throws EAVError when the script fails.
  int Pass();

private:
  TScriptFilter script_;
  AVFilterContext* sink_ = nullptr;
  AVFilterGraph* second_ = nullptr;
  AVFilterContext* source_ = nullptr;
  AVFrame* picture_ = nullptr;
  bool ended_ = false;
};

}  // namespace lv
