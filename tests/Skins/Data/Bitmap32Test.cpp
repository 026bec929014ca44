/*
 * Unit tests pin down how Bitmap32 clips coordinates and rectangles outside its area, rejects
 * sizes that are too large, clears pixels when resized and copies only the picture. They also
 * cover what Assign carries over besides pixels, and how ColorToPixel, PixelToColor and MakePixel
 * order the bytes.
 */
#include "Bitmap32.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using lv::Bitmap32;

// Every out-of-range write must be dropped and every out-of-range read must give 0, even at the
// int extremes where an offset computed as y * width + x would overflow; Row is non-null only for
// rows 0 and 1.
TEST(Bitmap32, AccessOutsideIsClipped) {
  Bitmap32 b(3, 2);
  b.Fill(0x11223344);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {2, 1, true}, {-1, 0, false}, {3, 0, false}, {0, 2, false}, {0, -1, false},
               {-2147483647 - 1, 0, false}, {0, 2147483647, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    b.SetPixel(c.x, c.y, 0xAABBCCDD);
    EXPECT_EQ(b.Pixel(c.x, c.y), c.inside ? 0xAABBCCDDu : 0u);
    EXPECT_EQ(b.Row(c.y) != nullptr, c.y >= 0 && c.y < 2);
  }
  // The writes outside touched nothing inside.
  EXPECT_EQ(b.Pixel(1, 0), 0x11223344u);
  EXPECT_EQ(b.Pixel(2, 0), 0x11223344u);
}

TEST(Bitmap32, SizesAreLimitedAndZeroIsEmpty) {
  Bitmap32 b;
  b.SetSize(-5, 4);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Row(0), nullptr);
  b.FillRect({-10, -10, 10, 10}, 1);  // nothing to fill, no fault
  // Two separate limits are checked: one side past MaxSide, and a 40000 x 40000 request; both must
  // throw PictureError before any memory is taken.
  EXPECT_THROW(b.SetSize(Bitmap32::MaxSide + 1, 1), lv::PictureError);
  EXPECT_THROW(b.SetSize(40000, 40000), lv::PictureError);
  b.SetSize(2, 2);
  // Right and bottom are exclusive, so left 1, top -3, right 9, bottom 1 clips to the single pixel
  // (1, 0) of the 2 x 2 bitmap; (1, 1) stays 0.
  b.FillRect({1, -3, 9, 1}, 7);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(1, 0), 7u);
  EXPECT_EQ(b.Pixel(1, 1), 0u);
}

// A bitmap keeps its memory when it gets smaller and takes room to spare when
// it grows: whatever it held before, SetSize gives 0 in every pixel, and a
// copy is the picture.
TEST(Bitmap32, ResizedBitmapsStartClearAndCopyOnlyThePicture) {
  Bitmap32 b;
  const struct {
    int width, height;
  } steps[] = {{4, 3}, {2, 2}, {3, 3}, {5, 4}, {1, 7}, {6, 6}, {0, 3}, {2, 5}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.width << " x " << step.height);
    // The fill before each resize would show through if SetSize kept old contents, whether the
    // bitmap shrinks or grows.
    b.Fill(0xDEADBEEF);
    b.SetSize(step.width, step.height);
    EXPECT_EQ(b.PixelCount(), std::size_t(step.width) * std::size_t(step.height));
    for (int y = 0; y < step.height; ++y)
      for (int x = 0; x < step.width; ++x) ASSERT_EQ(b.Pixel(x, y), 0u) << x << "," << y;
    // One pixel is marked so the copies are compared against a picture that is not uniform; on the
    // 0-wide step the rectangle clips away.
    b.FillRect({0, 0, 1, 1}, 9);
    const Bitmap32 copy(b);
    // The target starts at 8 x 8, so assignment must also shrink it to the source's size.
    Bitmap32 assigned(8, 8);
    assigned = b;
    for (const Bitmap32* c : {&copy, static_cast<const Bitmap32*>(&assigned)}) {
      EXPECT_EQ(c->Width(), step.width);
      EXPECT_EQ(c->PixelCount(), b.PixelCount());
      // Only PixelCount pixels are compared, so spare memory kept after shrinking is not part of
      // the picture.
      EXPECT_TRUE(std::equal(b.Data(), b.Data() + b.PixelCount(), c->Data()));
    }
  }
}

TEST(Bitmap32, AssignCopiesPixelsFormatAndTransparentColour) {
  Bitmap32 a(2, 1);
  a.SetPixel(1, 0, 5);
  a.PixelFormat = lv::TPixelFormat::pf24bit;
  a.TransparentColor = 0x00FF00;
  Bitmap32 b(7, 7);
  b.Assign(a);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 1);
  EXPECT_EQ(b.Pixel(1, 0), 5u);
  EXPECT_EQ(b.PixelFormat, lv::TPixelFormat::pf24bit);
  EXPECT_EQ(b.TransparentColor, 0x00FF00);
}

TEST(Bitmap32, ColourAndPixelExchangeRedAndBlue) {
  // Bytes 0 and 2 trade places and bytes 1 and 3 stay: 0x12345678 becomes 0x12785634, and the
  // conversion back undoes it.
  EXPECT_EQ(lv::ColorToPixel(0x12345678), 0x12785634u);
  EXPECT_EQ(lv::PixelToColor(0x12785634u), 0x12345678);
  EXPECT_EQ(lv::ColorToPixel(lv::KeyColor), lv::KeyPixel);
  // The first argument lands in the lowest byte and the last in the top byte.
  EXPECT_EQ(lv::MakePixel(1, 2, 3, 4), 0x04030201u);
}

}  // namespace
