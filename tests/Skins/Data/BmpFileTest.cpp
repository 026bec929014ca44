/*
 * Builds small BMP files byte by byte and checks lv::ReadBmp against them. The cases cover each
 * depth with its pixel layout and row order, files written by lv::WriteBmp and read back,
 * single-field damage refused with lv::PictureError, and a palette shorter than the indices used.
 * MakeBmp fills the standard 54-byte header (file header plus 40-byte info header) and the
 * palette, and each test appends or alters bytes before reading.
 */
#include "BmpFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using lv::Bitmap32;
using Bytes = std::vector<std::uint8_t>;

// Writes v little-endian at byte offset at, the order BMP header fields use; b must already hold
// at + 4 bytes.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A BMP file of the given depth and height (negative: top-down), 2 pixels
// wide, with a four-entry palette for the paletted depths and the given rows.
Bytes MakeBmp(int bits, int height, const Bytes& rows, unsigned colorsUsed = 4) {
  const bool paletted = bits <= 8;
  const std::size_t paletteBytes = paletted ? 4u * colorsUsed : 0;
  // The pixel-data offset written at 10 points just past the palette, so the rows appended at the
  // end start exactly there.
  Bytes b(54 + paletteBytes, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 10, static_cast<std::uint32_t>(54 + paletteBytes));
  Put32(b, 14, 40);
  Put32(b, 18, 2);
  Put32(b, 22, static_cast<std::uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<std::uint8_t>(bits);
  // The colours-used field sets how many palette entries the reader may take, which
  // ShortPaletteGivesBlackEntries lowers to 2.
  Put32(b, 46, paletted ? colorsUsed : 0);
  const std::uint8_t palette[4][4] = {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}};
  for (std::size_t i = 0; i < paletteBytes / 4; ++i) {
    // Entries repeat every four, so a colorsUsed above 4 still gives a filled palette.
    for (int k = 0; k < 4; ++k) b[54 + 4 * i + k] = palette[i % 4][k];
  }
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

TEST(BmpFile, ReadsEachDepth) {
  // Two rows of two pixels each; the file's first row is the bitmap's last
  // unless the height is negative. Palette: 0 black, 1 blue, 2 green, 3 red.
  struct Case {
    int bits, height;
    Bytes rows;
    lv::TPixelFormat format;
    std::uint32_t topLeft, topRight, bottomLeft;
  } cases[] = {
      {1, 2, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, lv::TPixelFormat::pf1bit, 0x0000FF, 0, 0},
      {4, 2, {0x12, 0, 0, 0, 0x30, 0, 0, 0}, lv::TPixelFormat::pf4bit, 0xFF0000, 0, 0x0000FF},
      {8, -2, {3, 2, 0, 0, 1, 0, 0, 0}, lv::TPixelFormat::pf8bit, 0xFF0000, 0x00FF00, 0x0000FF},
      {24, 2, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, lv::TPixelFormat::pf24bit, 0x090807, 0x0C0B0A,
       0x030201},
      {32, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, lv::TPixelFormat::pf32bit, 0x0C0B0A09,
       0x100F0E0D, 0x04030201},
      {16, 2, {0x1F, 0, 0, 0x7C, 0xE0, 0x03, 0, 0}, lv::TPixelFormat::pf15bit, 0x00FF00, 0, 0x0000FF},
  };
  // Rows are padded to 4 bytes. At 24 bits the 6 bytes of two pixels take 8, so bytes 7, 8 and 9
  // open the second file row. With height 2 that row is the top one, giving a top-left of
  // 0x090807.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const Bytes file = MakeBmp(c.bits, c.height, c.rows);
    const Bitmap32 b = lv::ReadBmp(file.data(), file.size());
    ASSERT_EQ(b.Width(), 2);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelFormat, c.format);
    EXPECT_EQ(b.Pixel(0, 0), c.topLeft);
    EXPECT_EQ(b.Pixel(1, 0), c.topRight);
    EXPECT_EQ(b.Pixel(0, 1), c.bottomLeft);
  }
}

TEST(BmpFile, WrittenFilesReadBack) {
  Bitmap32 b(3, 2);
  b.SetPixel(0, 0, 0x80102030);
  b.SetPixel(2, 1, 0xFF405060);
  // At 24 bits alpha is not stored, so the read-back pixels lose their top byte; at 32 bits it
  // survives.
  for (int bits : {24, 32}) {
    const Bytes file = lv::WriteBmp(b, bits);
    const Bitmap32 back = lv::ReadBmp(file.data(), file.size());
    ASSERT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Pixel(0, 0), bits == 32 ? 0x80102030u : 0x00102030u);
    EXPECT_EQ(back.Pixel(2, 1), bits == 32 ? 0xFF405060u : 0x00405060u);
  }
}

TEST(BmpFile, DamagedFilesAreRefused) {
  // A valid 24-bit file of two zero rows; each case makes one change, so each refusal comes from
  // that change alone.
  const Bytes good = MakeBmp(24, 2, Bytes(16, 0));
  struct Case {
    const char* what;
    std::size_t at;  // byte changed (32-bit little-endian value written there)
    std::uint32_t value;
    std::size_t keep;  // bytes kept of the file
  } cases[] = {
      {"not BM", 0, 0x4D43, good.size()},
      {"short", 0, 0x4D42, 30},
      {"pixels cut off", 0, 0x4D42, good.size() - 1},
      {"pixel offset past end", 10, 0xFFFFFFF0u, good.size()},
      {"header size past end", 14, 0x7FFFFFFF, good.size()},
      {"width 0", 18, 0, good.size()},
      {"huge width", 18, 0x7FFFFFFF, good.size()},
      {"huge negative height", 22, 0x80000000u, good.size()},
      {"depth 7", 28, 7, good.size()},
      {"RLE", 30, 1, good.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = good;
    Put32(file, c.at, c.value);
    // A keep equal to the full size leaves the length as it is, while 30 cuts the file inside the
    // info header.
    file.resize(c.keep);
    EXPECT_THROW(lv::ReadBmp(file.data(), file.size()), lv::PictureError);
  }
}

TEST(BmpFile, ShortPaletteGivesBlackEntries) {
  // Only two palette entries present for an 8-bit picture using index 3.
  const Bytes file = MakeBmp(8, 1, {3, 1, 0, 0}, 2);
  // Index 3 lies past the two entries given and reads as black, while index 1 still comes from the
  // second entry.
  const Bitmap32 b = lv::ReadBmp(file.data(), file.size());
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(1, 0), 0x0000FFu);  // entry 1, blue
}

}  // namespace
