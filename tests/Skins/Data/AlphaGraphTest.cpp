/*
 * Tests the 32-bit pixel helpers: blending one attached bitmap into another at a constant alpha,
 * clipping of source and destination rectangles, single-bitmap accessors, frame-band and rectangle
 * fills, alpha-byte fills that can skip key pixels, and percentage tinting. Each test builds small
 * bitmaps, runs one operation and checks pixels by exact value or by count.
 */
#include "AlphaGraph.h"

#include <gtest/gtest.h>

namespace {

using lv::Bitmap32;
using lv::PixelRect;

// Compares whole 32-bit values, alpha byte included, so a pixel with the right colour but another
// alpha is not counted.
int CountPixels(const Bitmap32& b, std::uint32_t value) {
  int n = 0;
  for (std::size_t i = 0; i < b.PixelCount(); ++i) n += b.Data()[i] == value;
  return n;
}

TEST(AlphaGraph, ConstantAlphaBlendWeighsTheDestination) {
  struct Case {
    std::uint8_t alpha;
    std::uint32_t source, destination, result;
  } cases[] = {
      {0, 0xFFFFFFFF, 0x00000000, 0xFEFEFEFE},    // the source, 255 becoming 254
      {255, 0x00000000, 0xFFFFFFFF, 0xFEFEFEFE},  // the destination kept
      {255, 0xFFFFFFFF, 0x00000000, 0x00000000},
      {128, 0x00000000, 0xC8C8C8C8, 0x64646464},
  };
  // Alpha 128 mixes black into 200 (0xC8) as 200 * 128 / 256 = 100 (0x64), and the same happens in
  // every channel.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.alpha));
    Bitmap32 source(2, 2), destination(2, 2);
    source.Fill(c.source);
    destination.Fill(c.destination);
    lv::TacFastSum32 sum;
    ASSERT_TRUE(sum.Attach(source, destination));
    sum.Alpha = c.alpha;
    sum.SrcRect = sum.DstRect = {0, 0, 2, 2};
    sum.BlendRect();
    EXPECT_EQ(CountPixels(destination, c.result), 4);
  }
}

TEST(AlphaGraph, BlendRectsReachingOutsideAreClipped) {
  // Rows align at the bottom edges, columns at the left edges.
  Bitmap32 source(3, 3), destination(4, 4);
  source.Fill(0xFFFFFFFF);
  lv::TacFastSum32 sum;
  ASSERT_TRUE(sum.Attach(source, destination));
  sum.Alpha = 0;
  sum.DstRect = {2, -5, 9, 2};  // columns 2, 3 and rows 0, 1 exist
  sum.SrcRect = {1, -6, 8, 1};  // rows 0 (for destination row 1) and -1 (none)
  sum.BlendRect();
  // Only the two destination columns that exist meet the one source row that exists, so exactly
  // two pixels change.
  EXPECT_EQ(CountPixels(destination, 0xFEFEFEFE), 2);
  EXPECT_EQ(destination.Pixel(2, 1), 0xFEFEFEFEu);
  EXPECT_EQ(destination.Pixel(3, 1), 0xFEFEFEFEu);
}

TEST(AlphaGraph, AccessorsAttachOnlyTwoByTwoAndClipEveryAccess) {
  Bitmap32 small(1, 5), b(3, 3);
  lv::TacFast32 fast;
  // A 1 x 5 bitmap is refused because it is narrower than 2, and the accessor keeps width 0.
  EXPECT_FALSE(fast.Attach(small));
  EXPECT_EQ(fast.Width(), 0);
  fast.SetPixel(0, 0, 0x123456);  // nothing attached: nothing happens
  ASSERT_TRUE(fast.Attach(b));
  fast.SetPixel(1, 2, 0x7F123456);
  // SetPixel stores the red and blue bytes swapped, and GetPixel swaps them back, so the value
  // read equals the value written.
  EXPECT_EQ(b.Pixel(1, 2), 0x7F563412u);
  EXPECT_EQ(fast.GetPixel(1, 2), 0x7F123456);
  // Coordinates outside the bitmap, even huge ones, are dropped on writing and read as 0.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 3}, {0, -1}, {1 << 30, 1 << 30}}) {
    fast.SetPixel(x, y, 0xFFFFFF);
    EXPECT_EQ(fast.GetPixel(x, y), 0);
  }
  // Clipped to the 3 x 3 bitmap, the rectangle keeps only row 2, which gives three pixels with
  // alpha set to 0xFF.
  fast.FillRect({-4, 2, 100, 100}, 0x000102);
  EXPECT_EQ(CountPixels(b, 0xFF000102u), 3);
}

TEST(AlphaGraph, FillsAndBands) {
  Bitmap32 b(6, 6);
  lv::FillFrameBands(b, {0, 0, 6, 6}, 1, 2, 1, 1, 0x0000FF);
  // Everything but the inner 4 x 3: top 12, left 4, bottom 5, right 3.
  EXPECT_EQ(CountPixels(b, 0xFFFF0000u), 24);
  EXPECT_EQ(b.Pixel(1, 2), 0u);
  Bitmap32 tiny(1, 1);
  lv::FillBitmapRect32(tiny, {0, 0, 1, 1}, 0xFFFFFF);  // below 2 x 2: nothing
  EXPECT_EQ(tiny.Pixel(0, 0), 0u);
}

TEST(AlphaGraph, AlphaByteSkipsOnlyTransparentKeyPixels) {
  Bitmap32 b(3, 2);
  b.SetPixel(0, 0, lv::KeyPixel);
  b.SetPixel(1, 0, 0xFFFF00FF);
  b.SetPixel(2, 0, 0x00123456);
  lv::FillAlphaByte(b, {0, 0, 3, 1}, 0x80, true);
  EXPECT_EQ(b.Pixel(0, 0), lv::KeyPixel);
  EXPECT_EQ(b.Pixel(1, 0), 0x80FF00FFu);
  EXPECT_EQ(b.Pixel(2, 0), 0x80123456u);
  // With skipping off, the key pixel also takes the new alpha, and the empty pixel (2, 1) becomes
  // 0x10000000.
  lv::FillAlphaByte(b, {-3, -3, 9, 9}, 0x10, false);
  EXPECT_EQ(b.Pixel(0, 0), 0x10FF00FFu);
  EXPECT_EQ(b.Pixel(2, 1), 0x10000000u);
}

TEST(AlphaGraph, TintKeepsThePercentOfEachPixel) {
  struct Case {
    std::uint8_t percent;
    PixelRect rect;
    std::uint32_t corner;  // the pixel (2, 2), last of the bitmap
    int tinted;
  } cases[] = {
      {100, {0, 0, 2, 2}, 0x80102030, 0},          // left as it is
      {0, {0, 0, 2, 2}, 0x80FF0000, 9},            // the colour (red), Right and Bottom inclusive
      {50, {1, 1, 3, 3}, 0x80881018, 4},           // Right = width clamps to the last column
      {0, {-5, -5, -1, -1}, 0x80102030, 0},        // outside: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.percent));
    Bitmap32 b(3, 3);
    b.Fill(0x80102030);
    // At 50 percent, red 0x10 moves halfway to 0xFF: (0x10 + 0xFF) / 2 rounds to 0x88.
    lv::TintRectPercent(b, c.rect, c.percent, 0x0000FF);
    EXPECT_EQ(b.Pixel(2, 2), c.corner);
    EXPECT_EQ(9 - CountPixels(b, 0x80102030), c.tinted);
  }
}

}  // namespace
