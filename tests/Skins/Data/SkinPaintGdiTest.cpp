/*
 * Checks GDI-side painting. The triangle gradient mesh must take its corner colours from the
 * gradient stops. Solid fills, per-side border bands and nested frames are drawn into a 32-bit DIB
 * and read back pixel by pixel.
 */
#include "SkinPaintGdi.h"

#include "SkinGdi.h"
#include "SkinGradients.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

namespace {

TEST(SkinPaintGdi, TheMeshTakesItsCornerColoursFromTheStops) {
  // The painter must be installed before FillGradientStops is used.
  ASSERT_TRUE(lv::InstallTriangleGradientPainter());
  // Three stops: the last two corners repeat stop 2.
  const lv::TsGradArray stops = lv::ParseGradientData("255;0;0;2;0;65280;0;0;2;0;16711680;0;0;2;0");
  lv::Bitmap32 bitmap(41, 41);
  lv::FillGradientStops(bitmap, {-10, -10, 41, 41}, stops);  // clipped to the bitmap
  // Allows each channel to differ by less than 24, because the mesh blends colours between
  // corners.
  const auto closeTo = [](std::uint32_t pixel, lv::TColor colour) {
    const std::uint32_t c = lv::ColorToPixel(colour);
    return std::abs(int(lv::PixelR(pixel)) - int(lv::PixelR(c))) < 24 &&
           std::abs(int(lv::PixelG(pixel)) - int(lv::PixelG(c))) < 24 &&
           std::abs(int(lv::PixelB(pixel)) - int(lv::PixelB(c))) < 24;
  };
  // Top-left takes the first stop, TColor 0x0000FF. The other three corners take the last stop,
  // 0xFF0000.
  EXPECT_TRUE(closeTo(bitmap.Pixel(0, 0), 0x0000FF)) << std::hex << bitmap.Pixel(0, 0);
  EXPECT_TRUE(closeTo(bitmap.Pixel(40, 0), 0xFF0000)) << std::hex << bitmap.Pixel(40, 0);
  EXPECT_TRUE(closeTo(bitmap.Pixel(40, 40), 0xFF0000)) << std::hex << bitmap.Pixel(40, 40);
  EXPECT_TRUE(closeTo(bitmap.Pixel(0, 40), 0xFF0000)) << std::hex << bitmap.Pixel(0, 40);
  // The mesh leaves the centre fully opaque.
  EXPECT_EQ(lv::PixelA(bitmap.Pixel(20, 20)), 255u);
}

TEST(SkinPaintGdi, FillsAndFramesDrawWhereTheySay) {
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  // A negative height gives a top-down 20 x 20, 32-bit DIB, so GetPixel coordinates match the
  // rectangles drawn.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 20, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  SelectObject(dc, dib);
  lv::FillRectSolid(dc, {0, 0, 20, 20}, 0xFFFFFF);
  // Widths left 2, top 3, right 4, bottom 1: each band as wide as given, no wider.
  lv::FillRectBorder(dc, {0, 0, 20, 20}, 2, 0x0000FF, 3, 4, 1);
  const struct {
    int x, y;
    COLORREF colour;
  } points[] = {
      {10, 2, RGB(255, 0, 0)},  {10, 3, RGB(255, 255, 255)},   // top band
      {1, 10, RGB(255, 0, 0)},  {2, 10, RGB(255, 255, 255)},   // left band
      {16, 10, RGB(255, 0, 0)}, {15, 10, RGB(255, 255, 255)},  // right band
      {10, 19, RGB(255, 0, 0)}, {10, 18, RGB(255, 255, 255)},  // bottom band
  };
  // Each band ends exactly at its width. With a top width of 3, y 2 is red and y 3 is white.
  for (const auto& p : points) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << "," << p.y;
  lv::FillRectSolid(dc, {0, 0, 20, 20}, 0xFFFFFF);
  // The left edge at x 1 is green, the right edge at x 18 is black, and the centre keeps the white
  // fill.
  lv::DrawNestedFrames(dc, {0, 0, 20, 20}, 0x00FF00, 2, 0x000000);
  EXPECT_EQ(GetPixel(dc, 1, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 18, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255));
  DeleteDC(dc);
  DeleteObject(dib);
}

}  // namespace
