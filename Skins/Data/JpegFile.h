// JPEG pictures (through libjpeg): the large background pictures of skins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Bitmap32.h"

namespace lv {

// Whether a file name (in upper case) names a JPEG picture.
bool IsJpegName(const std::string& upperName);

// Decodes a JPEG picture into a 24-bit picture held as 32-bit pixels (alpha
// 0). Throws PictureError for data that is no JPEG, is damaged or ends early,
// and for a picture larger than a Bitmap32 may be.
Bitmap32 ReadJpeg(const std::uint8_t* data, std::size_t size);

}  // namespace lv
