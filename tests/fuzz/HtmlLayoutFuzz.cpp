// Lays a hint text with tags out (the input read as UTF-8, a byte that is not
// part of a character taken as a character of its own) and checks what the
// painting relies on: every run lies inside the measured bounds, holds text
// and no line break, and the runs hold no more than the text.
#include "HtmlLayoutGeometry.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::wstring Decode(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size;) {
    const uint8_t lead = data[i];
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 1 || i + length > size) {
      text.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    }
    uint32_t code = lead & (0x3Fu >> (length - 1));
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (data[i + k] & 0x3Fu);
    text.push_back(static_cast<wchar_t>(code & 0xFFFF));
    i += length;
  }
  return text;
}

// A model font: bold characters one pixel wider, lines Size + 4 high.
lv::THtmlTextSize Measure(const lv::THtmlFont& font, const std::wstring& text) {
  const int perCharacter = font.Size + ((font.Style & lv::hfsBold) != 0 ? 1 : 0);
  const long long width = static_cast<long long>(text.size()) * perCharacter;
  return {static_cast<int>(std::min<long long>(width, 1 << 30)), font.Size + 4};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = Decode(data, size);
  const lv::THtmlFont start{L"Tahoma", 8, 0, 0};
  const lv::THtmlLayout layout = lv::LayoutHtml(text, 2, 3, start, Measure);
  const lv::PixelRect& bounds = layout.Bounds;
  size_t written = 0;
  for (const lv::THtmlRun& run : layout.Runs) {
    if (run.Text.empty()) lv::fuzz::Fail("an empty run");
    if (run.Text.find_first_of(L"\r\n") != std::wstring::npos) lv::fuzz::Fail("a line break in a run");
    if (run.Font.Size < lv::kHtmlMinFontSize || run.Font.Size > lv::kHtmlMaxFontSize)
      lv::fuzz::Fail("a font size out of its range");
    if (std::min(run.X + run.Width, lv::kHtmlMaxExtent) > bounds.Right ||
        std::min(run.Y + run.Font.Size + 4, lv::kHtmlMaxExtent) > bounds.Bottom || run.X < 2 || run.Y < 3)
      lv::fuzz::Fail("a run outside the measured bounds");
    written += run.Text.size();
  }
  if (written > text.size()) lv::fuzz::Fail("more text written than given");
  if (bounds.Right > lv::kHtmlMaxExtent || bounds.Bottom > lv::kHtmlMaxExtent) lv::fuzz::Fail("bounds too large");
  return 0;
}
