// Feeds arbitrary bytes to the skin's PNG reader: it must either give a
// bitmap of the declared size or refuse with PictureError, never crash, leak
// or read outside its input.
#include <cstddef>
#include <cstdint>

#include "PNGGraphic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lv::TPNGGraphic png;
  png.SetMaxPixels(std::int64_t{1} << 22);  // keeps each run quick
  try {
    png.LoadFromMemory(data, size);
    const lv::Bitmap32& b = png.Bitmap();
    if (b.Width() != static_cast<int>(png.ImageProperties().Width) ||
        b.Height() != static_cast<int>(png.ImageProperties().Height)) {
      __builtin_trap();
    }
  } catch (const lv::PictureError&) {
    if (!png.Bitmap().Empty()) __builtin_trap();
  }
  return 0;
}
