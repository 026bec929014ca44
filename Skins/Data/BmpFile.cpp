/*
 * Decodes BMP file images into 32-bit bitmaps, encodes bitmaps back into BMP bytes, and reads and
 * writes whole files. ReadBmp parses the file and info headers, then the optional masks and
 * palette, checks that the pixel rows fit in the buffer, and converts each row into the bitmap.
 * WriteBmp always emits a fixed 54-byte header followed by bottom-up rows padded to four bytes.
 * The helpers read and write little-endian values one byte at a time, so the results do not depend
 * on the host's byte order.
 */
#include "BmpFile.h"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lv {

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Marked noreturn so the callers below may treat each failed check as leaving the function.
[[noreturn]] void Fail(const char* why) { throw PictureError(std::string("Cannot load BMP image: ") + why + "."); }

// One channel of a bit-field pixel, scaled to 8 bits (0 for an empty mask).
unsigned Field(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  // The shift moves the field down to bit 0; the popcount gives its width. Both assume the mask's
  // bits are contiguous.
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask >> shift);
  const std::uint32_t v = (value & mask) >> shift;
  // A 32-bit field is handled separately because shifting 1 by 32 is undefined.
  const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << bits) - 1;
  // Rounds to the nearest 8-bit value; with mask 0x7C00 and field value 16, (16*255+15)/31 gives
  // 132, and 31 gives 255.
  return static_cast<unsigned>((std::uint64_t{v} * 255 + max / 2) / max);
}

}  // namespace

Bitmap32 ReadBmp(const void* data, std::size_t size) {
  const auto* file = static_cast<const std::uint8_t*>(data);
  // 26 bytes is the 14-byte file header plus the smallest (12-byte) info header.
  if (size < 14 + 12 || file[0] != 'B' || file[1] != 'M') Fail("not a BMP file");
  const std::uint32_t pixelOffset = Le32(file + 10);
  const std::uint8_t* info = file + 14;
  const std::uint32_t infoSize = Le32(info);
  // Keeps the header reads below inside the buffer: a 40-byte header reads up to offset 36 of
  // info.
  if (infoSize < 12 || infoSize > size - 14) Fail("the header is damaged");
  std::int64_t width, height;
  unsigned bitCount, compression = 0, colorsUsed = 0;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // Headers under 40 bytes hold unsigned 16-bit sizes; larger ones hold signed 32-bit sizes, where
  // a negative height marks top-down rows.
  const bool core = infoSize < 40;
  if (core) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    bitCount = Le16(info + 10);
  } else {
    width = static_cast<std::int32_t>(Le32(info + 4));
    height = static_cast<std::int32_t>(Le32(info + 8));
    bitCount = Le16(info + 14);
    compression = Le32(info + 16);
    colorsUsed = Le32(info + 32);
    if (infoSize >= 52) {
      // A 52-byte header embeds the red, green and blue masks; 56 bytes and more add the alpha
      // mask.
      for (int i = 0; i < (infoSize >= 56 ? 4 : 3); ++i) masks[i] = Le32(info + 40 + 4 * i);
    }
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  // Width and height are 64-bit so negating the smallest 32-bit height cannot overflow.
  if (width <= 0 || height <= 0 || width > Bitmap32::MaxSide || height > Bitmap32::MaxSide) Fail("invalid size");
  std::size_t after = 14 + infoSize;
  const bool bitFields = compression == 3 || compression == 6;
  if (!(compression == 0 || (bitFields && (bitCount == 16 || bitCount == 32)))) Fail("compression not supported");
  // Only a 40-byte header has its masks stored after it; type 6 also stores an alpha mask.
  if (bitFields && infoSize == 40) {  // the masks follow the header
    const int count = compression == 6 ? 4 : 3;
    if (after + 4u * count > size) Fail("the header is damaged");
    for (int i = 0; i < count; ++i) masks[i] = Le32(file + after + 4 * i);
    after += 4u * count;
  }
  // The palette.
  std::uint32_t palette[256] = {};
  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  if (paletted) {
    const unsigned max = 1u << bitCount;
    // A colour count of 0, or one above 2^bitCount, means the full table.
    const unsigned count = colorsUsed == 0 || colorsUsed > max ? max : colorsUsed;
    const unsigned entry = core ? 3 : 4;
    // Entries that would lie past the buffer are not read and stay 0 from the initialiser.
    const std::size_t available = after <= size ? (size - after) / entry : 0;
    for (unsigned i = 0; i < count && i < available; ++i) {
      const std::uint8_t* e = file + after + std::size_t(i) * entry;
      // Core entries are 3 bytes and the others 4; the fourth byte is ignored and alpha is set to
      // 0.
      palette[i] = MakePixel(e[0], e[1], e[2], 0);
    }
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    Fail("bit depth not supported");
  }
  if (!bitFields) {
    if (bitCount == 16) {
      // Without bit fields, 16-bit pixels are 5-5-5 with red in the high bits.
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bitCount == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = 0xFF000000u;
    }
  }
  // Rows are padded to a multiple of 4 bytes; 3 pixels at 24 bits give (72+31)/32*4 = 12.
  const std::uint64_t stride = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
  // pixelOffset is checked first so that size - pixelOffset cannot wrap; the product is 64-bit so
  // it cannot overflow.
  if (pixelOffset > size || stride * std::uint64_t(height) > size - pixelOffset) Fail("the file is too short");

  Bitmap32 bitmap(static_cast<int>(width), static_cast<int>(height));
  switch (bitCount) {
    case 1: bitmap.PixelFormat = TPixelFormat::pf1bit; break;
    case 4: bitmap.PixelFormat = TPixelFormat::pf4bit; break;
    case 8: bitmap.PixelFormat = TPixelFormat::pf8bit; break;
    // A 6-bit green mask (0x07E0) marks 5-6-5 pixels; any other 16-bit layout is reported as
    // 15-bit.
    case 16: bitmap.PixelFormat = masks[1] == 0x07E0 ? TPixelFormat::pf16bit : TPixelFormat::pf15bit; break;
    case 24: bitmap.PixelFormat = TPixelFormat::pf24bit; break;
    default: bitmap.PixelFormat = TPixelFormat::pf32bit; break;
  }
  for (std::int64_t row = 0; row < height; ++row) {
    // In bottom-up files the first stored row is the bitmap's last row.
    const std::uint8_t* src = file + pixelOffset + stride * std::uint64_t(topDown ? row : height - 1 - row);
    std::uint32_t* dst = bitmap.Row(static_cast<int>(row));
    for (std::int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        // The most significant bit is the leftmost pixel; pixel 10 is bit 5 of byte 1.
        case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        // The high nibble holds the even pixel.
        case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = palette[src[x]]; break;
        case 24: dst[x] = MakePixel(src[3 * x], src[3 * x + 1], src[3 * x + 2], 0); break;
        case 16: {
          const std::uint32_t v = Le16(src + 2 * x);
          dst[x] = MakePixel(Field(v, masks[2]), Field(v, masks[1]), Field(v, masks[0]), 0);
          break;
        }
        default: {
          const std::uint32_t v = Le32(src + 4 * x);
          if (!bitFields) {
            // Stored unchanged, so the fourth byte becomes alpha.
            dst[x] = v;
          } else {
            dst[x] = MakePixel(Field(v, masks[2]), Field(v, masks[1]), Field(v, masks[0]), Field(v, masks[3]));
          }
        }
      }
    }
  }
  return bitmap;
}

Bitmap32 ReadBmpFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return ReadBmp(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> WriteBmp(const Bitmap32& bitmap, int bitsPerPixel) {
  // Any depth other than 24 writes 32 bits.
  const int bits = bitsPerPixel == 24 ? 24 : 32;
  const std::size_t stride = ((std::size_t(bitmap.Width()) * bits + 31) / 32) * 4;
  const std::size_t imageSize = stride * std::size_t(bitmap.Height());
  std::vector<std::uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  // The file size is the 54-byte header (14 file + 40 info) plus the padded rows.
  Put32(out, static_cast<std::uint32_t>(54 + imageSize));
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(bitmap.Width()));
  // A positive height marks bottom-up rows, matching the loop below that starts at the last row.
  Put32(out, static_cast<std::uint32_t>(bitmap.Height()));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bits));
  // Compression 0, so 32-bit pixels are read back without masks and keep their fourth byte.
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(imageSize));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const std::uint32_t* row = bitmap.Row(y);
    const std::size_t start = out.size();
    for (int x = 0; x < bitmap.Width(); ++x) {
      if (bits == 32) {
        // Written little-endian, the same way ReadBmp's Le32 reads it back.
        Put32(out, row[x]);
      } else {
        out.push_back(static_cast<std::uint8_t>(PixelB(row[x])));
        out.push_back(static_cast<std::uint8_t>(PixelG(row[x])));
        out.push_back(static_cast<std::uint8_t>(PixelR(row[x])));
      }
    }
    // Pads each row with zeros up to the stride.
    out.resize(start + stride, 0);
  }
  return out;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // An empty file opens and yields an empty vector; ReadBmp then rejects it as too short.
  if (!in) throw PictureError("Cannot open file \"" + path + "\".");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw PictureError("Cannot read file \"" + path + "\".");
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state after the write, so this is false if opening or writing failed.
  return static_cast<bool>(out);
}

}  // namespace lv
