#include "synth.h"

#include <algorithm>
#include <cctype>

#include "avlib.h"

namespace lv {

namespace {

std::string Trim(std::string text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// One filter of a chain without its link labels ("[in]scale=2:2[out]").
std::string WithoutLabels(std::string filter) {
  filter = Trim(filter);
  while (!filter.empty() && filter.front() == '[') {
    const size_t end = filter.find(']');
    if (end == std::string::npos) break;
    filter = Trim(filter.substr(end + 1));
  }
  while (!filter.empty() && filter.back() == ']') {
    const size_t start = filter.rfind('[');
    if (start == std::string::npos) break;
    filter = Trim(filter.substr(0, start));
  }
  return filter;
}

}  // namespace

std::string ScriptOf(const std::string& arguments) {
  std::string script = arguments;
  std::replace(script.begin(), script.end(), '|', ',');
  return script;
}

std::string CheckScriptFilters(const std::string& filterText) {
  size_t start = 0;
  while (start <= filterText.size()) {
    size_t end = filterText.find_first_of(",;", start);
    if (end == std::string::npos) end = filterText.size();
    const std::string filter = WithoutLabels(filterText.substr(start, end - start));
    start = end + 1;
    const size_t equals = filter.find('=');
    const std::string name = Trim(filter.substr(0, std::min(equals, filter.find('@'))));
    if (name != kScriptFilterName) continue;
    const std::string script = equals == std::string::npos ? "" : filter.substr(equals + 1);
    if (script.empty()) return "synth: no script was given";
    if (script.size() >= kScriptAreaSize)
      return "synth: the script is " + std::to_string(script.size()) + " bytes long; it may have at most " +
             std::to_string(kScriptAreaSize - 1);
    if (!AviSynthAvailable()) return std::string("synth: AviSynth is not installed (") + AviSynthLibraryName() + ")";
    return "synth: AviSynth scripts cannot be run in the filter graphs of this engine";
  }
  return "";
}

}  // namespace lv
