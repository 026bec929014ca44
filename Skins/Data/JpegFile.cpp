#include "JpegFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace lv {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back into Decode, past libjpeg's own frames only.
struct ErrorManager {
  jpeg_error_mgr Public;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, manager->Message);
  std::longjmp(manager->Jump, 1);
}

// Warnings are ignored except data that ends early: the rest of the picture
// would be made up.
void EmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) ErrorExit(info);
}

// Fills bitmap from the data; false with the message in manager on failure.
// Keeps every C++ object with a destructor outside the jump's reach.
bool Decode(const std::uint8_t* data, std::size_t size, Bitmap32& bitmap, ErrorManager& manager,
            jpeg_decompress_struct& info, std::string& error) {
  info.err = jpeg_std_error(&manager.Public);
  manager.Public.error_exit = ErrorExit;
  manager.Public.emit_message = EmitMessage;
  if (setjmp(manager.Jump)) {
    jpeg_destroy_decompress(&info);
    error = manager.Message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  int width = static_cast<int>(std::min<JDIMENSION>(info.image_width, 1u << 30));
  int height = static_cast<int>(std::min<JDIMENSION>(info.image_height, 1u << 30));
  try {
    bitmap.SetSize(width, height);  // the size limits, before libjpeg allocates anything large
  } catch (const PictureError& e) {
    jpeg_destroy_decompress(&info);
    error = e.what();
    return false;
  }
  jpeg_start_decompress(&info);
  const int components = info.output_components;
  if (components != (cmyk ? 4 : 3) || static_cast<int>(info.output_width) != width ||
      static_cast<int>(info.output_height) != height) {
    jpeg_destroy_decompress(&info);
    error = "unexpected picture layout";
    return false;
  }
  // One row of samples at a time, in the bitmap's own row (4 bytes a pixel
  // hold 3 or 4 samples), then spread out from the right.
  while (info.output_scanline < info.output_height) {
    std::uint32_t* row = bitmap.Row(static_cast<int>(info.output_scanline));
    JSAMPROW samples = reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&info, &samples, 1);
    const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(row);
    for (int x = width - 1; x >= 0; --x) {
      const std::uint8_t* p = s + std::size_t(x) * unsigned(components);
      if (cmyk) {
        // Adobe's inverted CMYK: each sample is the amount of light left.
        const unsigned k = p[3];
        row[x] = MakePixel(p[2] * k / 255, p[1] * k / 255, p[0] * k / 255, 0);
      } else {
        row[x] = MakePixel(p[2], p[1], p[0], 0);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool IsJpegName(const std::string& upperName) {
  return upperName.find(".JPG") != std::string::npos || upperName.find(".JPEG") != std::string::npos;
}

Bitmap32 ReadJpeg(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size == 0) throw PictureError("The JPEG picture is empty.");
  Bitmap32 bitmap;
  ErrorManager manager{};
  jpeg_decompress_struct info{};
  std::string error;
  if (!Decode(data, size, bitmap, manager, info, error)) throw PictureError("The JPEG picture cannot be read: " + error);
  bitmap.PixelFormat = TPixelFormat::pf24bit;
  return bitmap;
}

}  // namespace lv
