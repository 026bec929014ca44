// BMP pictures: reading 1, 4, 8, 16, 24 and 32-bit files into 32-bit bitmaps
// and writing bitmaps as 24 or 32-bit files; reading a whole file into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bitmap32.h"

namespace lv {

// Reads a BMP file image (uncompressed, or 16/32-bit with bit fields; top-down
// or bottom-up). Paletted, 16 and 24-bit pictures get alpha 0 and their
// PixelFormat; 32-bit ones keep their fourth byte as alpha. Throws PictureError.
Bitmap32 ReadBmp(const void* data, std::size_t size);
Bitmap32 ReadBmpFile(const std::string& path);

// The BMP file image of a bitmap, bottom-up, 24 bits (alpha dropped) or 32.
std::vector<std::uint8_t> WriteBmp(const Bitmap32& bitmap, int bitsPerPixel = 32);

// The bytes of a file; throws PictureError when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
// Writes bytes to a file; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lv
