// The program's pictures (ProgramPictures.h) as bitmaps.
#pragma once

#include <algorithm>
#include <cstddef>

#include "Graphics.h"
#include "ProgramPictures.h"

namespace lv {

// Paints image into bitmap, which is made size x size.
inline void PaintProgramImage(TProgramImage image, int size, TBitmap& bitmap) {
  const std::vector<std::uint32_t> pixels = PaintProgramPixels(image, size);
  bitmap.SetSize(size, size);
  for (int y = 0; y < size; ++y)
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * size, size, bitmap.ScanLine(y));
}

}  // namespace lv
