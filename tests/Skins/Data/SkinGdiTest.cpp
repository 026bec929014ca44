#include "SkinGdi.h"

#include <gtest/gtest.h>

namespace {

using lv::Bitmap32;

TEST(SkinGdi, KeyColourRegionLeavesOutKeyPixels) {
  Bitmap32 b(4, 2);
  b.SetPixel(1, 0, lv::KeyPixel);
  b.SetPixel(2, 0, 0xFFFF00FF);
  b.SetPixel(3, 1, lv::KeyPixel);
  HRGN region = lv::CreateRegionFromKeyColor(b, lv::KeyColor);
  const bool inside[2][4] = {{true, false, false, true}, {true, true, true, false}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PtInRegion(region, x, y) != 0, inside[y][x]) << x << "," << y;
  }
  DeleteObject(region);
}

TEST(SkinGdi, BitmapsGoToDeviceContextsAndBack) {
  Bitmap32 b(3, 2);
  b.Fill(0x00102030);
  b.SetPixel(2, 1, 0x00A0B0C0);
  lv::TBitmap canvas(5, 5);
  lv::DrawToDC(canvas.Canvas().Handle(), 1, 1, b);
  const Bitmap32 back = lv::CopyFromDC(canvas.Canvas().Handle(), 1, 1, 3, 2);
  EXPECT_EQ(back.Pixel(0, 0) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(back.Pixel(2, 1) & 0xFFFFFF, 0xA0B0C0u);
  const Bitmap32 whole = lv::FromTBitmap(canvas);
  EXPECT_EQ(whole.Pixel(0, 0) & 0xFFFFFF, 0u);
}

TEST(SkinGdi, AlphaIconsKeepTheirAlpha) {
  Bitmap32 image(4, 4);
  image.Fill(0x800000FF);
  image.SetPixel(0, 0, 0);
  image.SetPixel(3, 3, 0xFFFF0000);
  HICON icon = lv::CreateAlphaIconFromPng(image);
  ASSERT_NE(icon, nullptr);
  const Bitmap32 back = lv::IconToBitmap(icon);
  DestroyIcon(icon);
  ASSERT_EQ(back.Width(), 4);
  EXPECT_EQ(back.Pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(back.Pixel(1, 1), 0x800000FFu);
  EXPECT_EQ(back.Pixel(3, 3), 0xFFFF0000u);
  // A picture without alpha: transparent where it is the key colour.
  image.PixelFormat = lv::TPixelFormat::pf24bit;
  image.Fill(0x00336699);
  image.SetPixel(1, 2, lv::KeyPixel);
  icon = lv::CreateAlphaIconFromPng(image);
  const Bitmap32 opaque = lv::IconToBitmap(icon);
  DestroyIcon(icon);
  EXPECT_EQ(opaque.Pixel(0, 0), 0xFF336699u);
  EXPECT_EQ(opaque.Pixel(1, 2) >> 24, 0u);
}

TEST(SkinGdi, SystemColoursAndLayeredWindows) {
  lv::InstallSystemColorResolver();
  EXPECT_EQ(lv::ResolveColor(lv::clWindow), static_cast<lv::TColor>(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(lv::ResolveColor(0x123456), 0x123456);
  EXPECT_TRUE(lv::LayeredWindowsAvailable());
  EXPECT_NE(lv::LayeredAttributes(), nullptr);
}

}  // namespace
