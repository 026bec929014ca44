// Writes 8-bit RGBA pictures as PNG files, so that captured windows can be
// looked at with any image viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom, R G B A
};

// The PNG file image of picture (signature, IHDR, one IDAT, IEND).
std::vector<std::uint8_t> EncodePng(const RgbaImage& picture);

// Writes picture to path; false when the file cannot be written.
bool WritePng(const RgbaImage& picture, const std::string& path);

}  // namespace lv
