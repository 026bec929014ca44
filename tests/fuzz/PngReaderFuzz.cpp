// Feeds arbitrary bytes to the skin's PNG reader: it must either give a
// bitmap of the declared size (an empty one for a file without image data)
// or refuse with PictureError, never crash, leak or read outside its input. Inputs of even length get their chunk CRCs
// mended first, so that mutations reach past the CRC test into the chunks,
// the inflate stream, the filters and the colour conversion.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PNGGraphic.h"

namespace {

std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void MendCrcs(std::vector<std::uint8_t>& png) {
  std::size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const std::uint32_t length = Big32(&png[pos]);
    if (length > png.size() - pos - 12) break;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, &png[pos + 4], length + 4));
    std::uint8_t* at = &png[pos + 8 + length];
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    pos += 12 + std::size_t{length};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> input(data, data + size);
  if (size % 2 == 0) MendCrcs(input);
  lv::TPNGGraphic png;
  png.SetMaxPixels(std::int64_t{1} << 20);  // keeps each run quick
  try {
    png.LoadFromMemory(input.data(), input.size());
    const lv::Bitmap32& b = png.Bitmap();
    if (!b.Empty() && (b.Width() != static_cast<int>(png.ImageProperties().Width) ||
                       b.Height() != static_cast<int>(png.ImageProperties().Height))) {
      __builtin_trap();
    }
  } catch (const lv::PictureError&) {
    if (!png.Bitmap().Empty()) __builtin_trap();
  }
  return 0;
}
