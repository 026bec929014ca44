/*
 * Parses gradient texts as skins store them, and paints the resulting stops into bitmaps. The
 * tests cover the two known modes, clipping, empty input, out-of-range values, the five-colour
 * mesh, even colour steps and mixing with a texture tile.
 */
#include "SkinGradients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr lv::TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

struct Probe {
  int x, y;
  // A probe of -1 expects the bitmap's initial 0.
  lv::TColor color;  // -1: the pixel is left as it was (0)
};

// Gradient texts as skins write them, parsed and painted into a 10 x 10
// bitmap: the stops read, and what some pixels show.
TEST(SkinGradients, DataTextsParseAndPaintByMode) {
  struct Case {
    const char* name;
    std::string text;
    size_t stops;
    lv::PixelRect rect;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"two vertical stops, the boundary row painted by the second band",
       "255;16711680;50;0;0;16711680;255;50;0;0", 2, {0, 0, 10, 10},
       {{0, 0, kRed}, {9, 5, kBlue}, {3, 9, kRed}}},
      {"two horizontal stops", "255;16711680;50;1;0;16711680;255;50;1;0", 2, {0, 0, 10, 10},
       {{0, 0, kRed}, {5, 7, kBlue}, {9, 3, kRed}}},
      {"nine numbers make one stop", "255;16711680;100;0;0;1;2;3;4", 1, {0, 0, 10, 10},
       {{0, 0, kRed}, {0, 9, kBlue}}},
      {"a band of no rows is skipped and the next starts on its row", "255;255;0;0;0;65280;16711680;100;0;0", 2,
       {0, 0, 10, 10}, {{0, 0, kGreen}, {0, 9, kBlue}}},
      {"a rectangle beyond the bitmap is clipped", "255;255;100;0;0", 1, {-5, -5, 50, 50},
       {{0, 0, kRed}, {9, 9, kRed}}},
      {"an inner rectangle paints only itself", "65280;65280;100;1;0", 1, {2, 2, 4, 4},
       {{2, 2, kGreen}, {3, 3, kGreen}, {4, 4, -1}, {1, 1, -1}}},
      {"an unknown mode paints nothing", "255;255;100;7;0", 1, {0, 0, 10, 10}, {{5, 5, -1}}},
      {"an empty text paints nothing", "", 0, {0, 0, 10, 10}, {{5, 5, -1}}},
      {"an empty rectangle paints nothing", "255;255;100;0;0", 1, {4, 4, 4, 9}, {{4, 4, -1}}},
      {"a one-row vertical gradient has no band to paint", "255;255;100;0;0", 1, {0, 3, 10, 4}, {{0, 3, -1}}},
  };
  for (const auto& c : cases) {
    const lv::TsGradArray stops = lv::ParseGradientData(c.text);
    EXPECT_EQ(stops.size(), c.stops) << c.name;
    lv::Bitmap32 bitmap(10, 10);
    lv::FillGradientStops(bitmap, c.rect, stops);
    for (const Probe& p : c.probes) {
      // A painted pixel is expected opaque, with its colour converted to a pixel value.
      const std::uint32_t expected = p.color < 0 ? 0u : lv::ColorToPixel(p.color) | 0xFF000000u;
      EXPECT_EQ(bitmap.Pixel(p.x, p.y), expected) << c.name << " at " << p.x << "," << p.y;
    }
  }
}

TEST(SkinGradients, OutOfRangeValuesAreLimitedAndTheMeshRepeatsMissingStops) {
  const lv::TsGradArray stops = lv::ParseGradientData("-1;255;150;2;0;65280;0;0;2;0;16711680;0;0;2;0");
  ASSERT_EQ(stops.size(), 3u);
  // The -1 colour is limited to 0, and the 150 percent is limited to 100.
  EXPECT_EQ(stops[0].Color1, 0);
  EXPECT_EQ(stops[0].Percent, 100);
  const lv::TGradientMesh mesh = lv::GradientMeshColors(stops);
  // Three stops fill the first three mesh colours, and the last stop's colour repeats in the two
  // left over.
  EXPECT_EQ(mesh, (lv::TGradientMesh{0, kGreen, kBlue, kBlue, kBlue}));
}

TEST(SkinGradients, ABandInBetweenRunsEvenlyFromColourToColour) {
  lv::Bitmap32 bitmap(1, 5);
  lv::FillGradientStops(bitmap, bitmap.Bounds(), lv::ParseGradientData("0;16711680;100;0;0"));
  // Over five rows the blue rises by 255 / 4 = 63.75 per row. For example, row 3 is 191.25,
  // rounded to 191.
  const unsigned blues[] = {0, 64, 128, 191, 255};  // 63.75 steps, rounded
  for (int y = 0; y < 5; ++y) EXPECT_EQ(lv::PixelB(bitmap.Pixel(0, y)), blues[y]) << y;
}

TEST(SkinGradients, TextureMixKeepsTheFactorsShareOfTheTexture) {
  lv::Bitmap32 texture(2, 2);
  texture.Fill(lv::MakePixel(0, 0, 200, 255));  // red 200
  const lv::TsGradArray stops = lv::ParseGradientData("0;0;100;1;0");
  lv::Bitmap32 bitmap(7, 5);
  // A texture red of 200 mixed with factor 128 into a black stop gives 200 * 128 / 256 = 100 red
  // in every pixel.
  lv::FillGradientWithTexture(bitmap, bitmap.Bounds(), stops, 128, {}, texture);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) ASSERT_EQ(bitmap.Pixel(x, y), lv::MakePixel(0, 0, 100, 255)) << x << "," << y;
  // A texture of no pixels, or a tile outside it, paints nothing (and divides by nothing).
  lv::Bitmap32 untouched(7, 5);
  lv::FillGradientWithTexture(untouched, untouched.Bounds(), stops, 128, {}, lv::Bitmap32());
  lv::FillGradientWithTexture(untouched, untouched.Bounds(), stops, 128, {5, 5, 9, 9}, texture);
  EXPECT_EQ(untouched.Pixel(3, 3), 0u);
}

}  // namespace
