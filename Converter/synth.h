// The "synth" video filter: an AviSynth script run on every picture of a
// filter graph, named in a filter text as "synth=<script>" with the script's
// commas written as "|" (a filter text cannot carry commas in an argument).
//
// AviSynth is optional: its library is loaded with the media libraries when
// it is there (avlib.h). The libraries of this engine cannot take a filter
// of the program's own into their graphs, so a filter text that names
// "synth" is checked before its graph is built, and refused with the reason
// while the filter cannot run: no script, a script longer than the filter's
// 64 KB script area, or no AviSynth.
#pragma once

#include <string>

namespace lv {

inline constexpr const char* kScriptFilterName = "synth";
// The script area holds this many bytes and its terminating zero.
inline constexpr size_t kScriptAreaSize = 65536;

// The script as AviSynth gets it: every "|" of the argument text a comma.
std::string ScriptOf(const std::string& arguments);

// "" when every "synth" filter of the filter text can run; otherwise the
// reason the first one cannot.
std::string CheckScriptFilters(const std::string& filterText);

}  // namespace lv
