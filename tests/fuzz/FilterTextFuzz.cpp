// The stored video filter text of a task (its VideoFilters), as the engine
// translates it when it builds the filter graph, and the naming table of a
// font file the subtitle filter names.
//
// Whatever the text holds, the translation ends normally or refuses with
// EFilterTextError; its filters are told apart; split items joined again
// split the same; a font's family name is read or "" without reading outside
// the data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FilterText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    lv::TranslateFilterText(text, [](const std::string&) { return std::string("Family, Name"); });
  } catch (const lv::EFilterTextError&) {
  }
  lv::FilterTextParts(text);
  const auto items = lv::SplitFilterTexts(text);
  if (lv::SplitFilterTexts(lv::JoinFilterTexts(items)) != items && !(items.size() == 1 && items[0].empty()))
    __builtin_trap();
  lv::FontFamilyOfData(text);
  return 0;
}
