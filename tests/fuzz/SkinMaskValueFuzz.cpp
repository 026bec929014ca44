// Takes every line's value (the text after "=", or the whole line) apart as
// a mask value and measures the mask.
#include "SkinMasks.h"
#include "SkinPack.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (const size_t equals = line.find('='); equals != std::string::npos) line.erase(0, equals + 1);
    try {
      lv::TMaskValue value = lv::ParseMaskValue(line);
      value.Mask.MaskRect = {0, 0, static_cast<int>(size), static_cast<int>(line.size())};
      lv::MaskImageWidth(value.Mask);
      lv::MaskImageHeight(value.Mask);
      if (value.ComputeMargins) lv::ComputeMaskMargins(value.Mask);
    } catch (const lv::ESkinError&) {
    }
    start = end + 1;
  }
  return 0;
}
