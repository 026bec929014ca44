/*
 * Table-driven tests for the pixel routines used in skin painting: rounding, colour arithmetic,
 * blends by alpha, key colour, masks and parent caches, smooth resampling and byte-channel copies.
 * Most tests fill small bitmaps with known values, call one routine and compare exact pixels, so
 * each expected constant is a worked result of that routine's integer arithmetic. The resampling
 * test rebuilds every filter from a reference kernel pass, applied to rows first and then to
 * columns, and allows 2 steps per byte. Cases with negative, oversized or empty rectangles check
 * that routines clip, or do nothing without faulting.
 */
#include "BitmapUtils.h"
#include "RoundHalfEven.h"
#include "SkinMasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using lv::Bitmap32;
using lv::PixelRect;
using lv::TColor;

// The fast rounding gives what std::nearbyint gives, ties to even, on both
// sides of zero and beyond the range where the shift trick holds.
TEST(BitmapUtils, RoundHalfEvenIsNearbyint) {
  // 0.49999999999999994 is the largest double below 0.5, where adding a half and then truncating
  // gives 1. 4503599627370497 is 2^52 + 1, past which doubles hold no fractions. The large
  // magnitudes lie outside any fixed-offset trick.
  const double values[] = {0.0,  0.49999999999999994, 0.5,   1.5,    2.5,     -0.5,   -1.5, -2.5,  127.5,
                           128.5, 254.5,              255.49, 255.5, 1e15 + 0.5, 4503599627370497.0,
                           -4503599627370497.0,       1e300, -1e300, 3.0e9 + 0.5};
  for (double v : values) {
    EXPECT_EQ(lv::RoundHalfEven(v), std::nearbyint(v)) << v;
    // The sign is compared separately because -0.5 must round to -0.0, and EXPECT_EQ treats -0.0
    // and +0.0 as equal.
    EXPECT_EQ(std::signbit(lv::RoundHalfEven(v)), std::signbit(std::nearbyint(v))) << v;
  }
  EXPECT_TRUE(std::isnan(lv::RoundHalfEven(std::nan(""))));
}

// The results are computed while the array is built; TColor keeps red in the low byte. Worked
// numbers: saturation -100 of blue 48, green 96, red 192 gives their mean, 112 (0x70). Saturation
// +100 doubles each channel's distance from that mean: 272 limited to 255, 80 and -16 limited to
// 0. Mixing white over black at 0.4 gives 102 (0x66). The half mix of 0xFF with 0 is 127.5, which
// rounds to even as 0x80.
TEST(BitmapUtils, ColourArithmetic) {
  struct Case {
    const char* what;
    TColor result, expected;
  } cases[] = {
      {"hue 120 of red is green", lv::ShiftColorHue(120, 0x0000FF), 0x00FF00},
      {"hue -120 of red is blue", lv::ShiftColorHue(-120, 0x0000FF), 0xFF0000},
      {"hue of grey", lv::ShiftColorHue(77, 0x808080), 0x808080},
      {"hue keeps the top byte", lv::ShiftColorHue(240, 0x2A0000FF), 0x2AFF0000},
      {"hue 0", lv::ShiftColorHue(0, 0x123456), 0x123456},
      {"saturation -100 gives grey", lv::ChangeColorSaturation(0x3060C0, -100), 0x707070},
      {"saturation 0", lv::ChangeColorSaturation(0x3060C0, 0), 0x3060C0},
      {"saturation +100 limited to 0..255", lv::ChangeColorSaturation(0x3060C0, 100), 0x0050FF},
      {"mix 0.4 white over black", lv::MixColors(0xFFFFFF, 0x000000, 0.4), 0x666666},
      {"mix keeps colour 1's top byte", lv::MixColors(0x11000000, 0x22FFFFFF, 0.5), 0x11808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
  }
}

// Pixels are ARGB with blue in the low byte, and each recolouring keeps the 0x40 alpha.
// Desaturating pure green gives 255 / 3 = 85 (0x55). Grayscale of 10, 11 and 15 gives their mean,
// 12 (0x0C), with alpha 0x7F kept.
TEST(BitmapUtils, BitmapRecolouringLeavesKeyAndGreyPixels) {
  Bitmap32 b(3, 1);
  b.SetPixel(0, 0, lv::KeyPixel);
  b.SetPixel(1, 0, 0x40808080);
  b.SetPixel(2, 0, 0x40FF0000);  // red
  lv::ShiftBitmapHue(b, 120);
  EXPECT_EQ(b.Pixel(0, 0), lv::KeyPixel);
  EXPECT_EQ(b.Pixel(1, 0), 0x40808080u);
  EXPECT_EQ(b.Pixel(2, 0), 0x4000FF00u);
  lv::ChangeBitmapSaturation(b, -100);
  EXPECT_EQ(b.Pixel(2, 0), 0x40555555u);
  b.SetPixel(0, 0, 0x7F0A0B0F);
  lv::GrayscaleBitmap(b);
  EXPECT_EQ(b.Pixel(0, 0), 0x7F0C0C0Cu);
}

// The keep factor weighs the target: 255 leaves it exactly as it was, and 0 takes the white source
// as 0xFE because of the blend's scaling. A point of (-1, -1) puts source (1, 1) at target (0, 0)
// and leaves target (1, 1) unreached. A source rectangle of 1..9 clips to source pixel (1, 1),
// drawn at (1, 1).
TEST(BitmapUtils, BlendAtKeepsTheTargetByTheFactorAndClips) {
  struct Case {
    const char* what;
    std::uint8_t keep;
    int x, y;
    PixelRect source;
    std::uint32_t at00, at11;
  } cases[] = {
      {"k 255 keeps", 255, 0, 0, {0, 0, 2, 2}, 0x64646464, 0x64646464},
      {"k 0 takes the source", 0, 0, 0, {0, 0, 2, 2}, 0xFEFEFEFE, 0xFEFEFEFE},
      {"negative point moves the source", 0, -1, -1, {0, 0, 2, 2}, 0xFEFEFEFE, 0x64646464},
      {"past the source", 0, 1, 1, {1, 1, 9, 9}, 0x64646464, 0xFEFEFEFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap32 target(2, 2), source(2, 2);
    target.Fill(0x64646464);
    source.Fill(0xFFFFFFFF);
    lv::BlendBitmapAt(target, source, c.keep, c.x, c.y, c.source);
    EXPECT_EQ(target.Pixel(0, 0), c.at00);
    EXPECT_EQ(target.Pixel(1, 1), c.at11);
  }
}

// Over a target of alpha 0x40, each source pixel's own alpha decides the blend. A key pixel is
// skipped, or replaced by the cache pixel with full alpha when drawn from the cache. Alpha 0
// leaves the target. Transparency 50 weakens the blend, and a blue tint moves the colour into the
// low byte.
TEST(BitmapUtils, AlphaDrawsBlendByEachPixelsAlpha) {
  Bitmap32 source(2, 2), cacheBitmap(4, 4);
  source.SetPixel(0, 0, 0x80FF0000);  // half red
  source.SetPixel(1, 0, 0xFF00FF00);  // opaque green
  source.SetPixel(0, 1, lv::KeyPixel);
  source.SetPixel(1, 1, 0x00123456);  // invisible
  cacheBitmap.Fill(0x00ABCDEF);
  // The cache is ready and offset by (1, 1) into its bitmap, so the cache case reads a different
  // cache position for each key pixel.
  lv::TParentCacheRef cache{&cacheBitmap, 1, 1, lv::KeyColor, true};
  struct Case {
    const char* what;
    int transparency;
    TColor tint;
    bool fromCache;
    std::uint32_t halfRed, green, key;
  } cases[] = {
      {"plain", 0, lv::NoColor, false, 0x9F7F0000, 0xFF00FE00, 0x40000000},
      {"from the cache", 0, lv::NoColor, true, 0x9F7F0000, 0xFF00FE00, 0xFFABCDEF},
      {"half transparent", 50, lv::NoColor, false, 0x6F3F0000, 0x9F007E00, 0x40000000},
      {"tinted blue", 0, 0xFF0000, false, 0x9F00002A, 0xFF000054, 0x40000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap32 target(2, 2);
    target.Fill(0x40000000);
    lv::BlendImageStretch({0, 0, 2, 2}, {0, 0, 2, 2}, target, false, c.transparency, c.tint, c.fromCache, cache,
                          source);
    EXPECT_EQ(target.Pixel(0, 0), c.halfRed);
    EXPECT_EQ(target.Pixel(1, 0), c.green);
    EXPECT_EQ(target.Pixel(0, 1), c.key);
    EXPECT_EQ(target.Pixel(1, 1), 0x40000000u);
  }
  // BlendAlphaBitmap is the plain case; rectangles outside are clipped.
  Bitmap32 target(2, 2);
  target.Fill(0x40000000);
  // Only target column 0 lies inside; it receives source column 1 because the 2-wide source maps
  // onto the target rectangle from -1 to 1.
  lv::BlendAlphaBitmap({-1, 0, 1, 2}, {0, 0, 2, 2}, target, false, {}, source);
  EXPECT_EQ(target.Pixel(0, 0), 0xFF00FE00u);  // source column 1
  EXPECT_EQ(target.Pixel(1, 0), 0x40000000u);
  lv::BlendAlphaBitmap({5, 5, 9, 9}, {0, 0, 2, 2}, target, false, {}, source);  // nothing, no fault
}

TEST(BitmapUtils, ReflectionFadesUnderTheImage) {
  Bitmap32 source(2, 4), target(2, 8);
  source.Fill(0xFFFFFFFF);
  // The true argument adds a fading copy of the image in the rows below its rectangle: full at row
  // 3, alpha 0x55 at row 4, 0x2A at row 5, and nothing from row 6.
  lv::BlendImageStretch({0, 0, 2, 4}, {0, 0, 2, 4}, target, true, 0, lv::NoColor, false, {}, source);
  EXPECT_EQ(target.Pixel(0, 3), 0xFFFEFEFEu);
  EXPECT_EQ(target.Pixel(0, 4), lv::MakePixel(0x54, 0x54, 0x54, 0x55));  // a / 3
  EXPECT_EQ(target.Pixel(0, 5), lv::MakePixel(0x29, 0x29, 0x29, 0x2A));  // fade 128
  EXPECT_EQ(target.Pixel(0, 6), 0u);
}

// The fields of TParentCacheRef are positional here and in the later tests: bitmap, x and y
// offset, fill colour, ready flag.
TEST(BitmapUtils, MaskAndCrossFadeBlends) {
  Bitmap32 a(2, 1), b(2, 1), mask(2, 1), target(2, 1);
  a.Fill(0x11C8C8C8);
  b.Fill(0x22000000);
  mask.SetPixel(0, 0, 0xFFFFFFFF);
  target.Fill(0x33000000);
  // Without a mask the factor weighs a against b, and the target keeps its own alpha 0x33.
  lv::CrossFadeBitmaps(target, a, b, 64, nullptr);
  EXPECT_EQ(target.Pixel(0, 0), 0x33323232u);  // (200 * 64) >> 8, alpha kept
  // With a mask, each mask pixel replaces the factor: 255 at (0, 0) gives 200 * 255 >> 8 = 199
  // (0xC7) from a, and 0 at (1, 0) gives b.
  lv::CrossFadeBitmaps(target, a, b, 0, &mask);
  EXPECT_EQ(target.Pixel(0, 0), 0x33C7C7C7u);
  EXPECT_EQ(target.Pixel(1, 0), 0x33000000u);
  Bitmap32 other(3, 1);
  lv::CrossFadeBitmaps(target, a, other, 255, nullptr);  // sizes differ: nothing
  EXPECT_EQ(target.Pixel(0, 0), 0x33C7C7C7u);

  Bitmap32 p(2, 1);
  p.Fill(0x44C8C8C8);
  lv::BlendColorByMask(p, mask, 0x000000);
  EXPECT_EQ(p.Pixel(0, 0), 0x44C7C7C7u);  // m 255 keeps (almost)
  EXPECT_EQ(p.Pixel(1, 0), 0x44000000u);  // m 0 takes the colour
  lv::BlendColorByMask(p, other, 0xFFFFFF);  // sizes differ: nothing
  EXPECT_EQ(p.Pixel(1, 0), 0x44000000u);

  p.Fill(0x44C8C8C8);
  // The rectangle reaches far past both bitmaps and is clipped to them.
  lv::BlendBitmapsByMask(p, b, mask, {-5, -5, 50, 50});
  EXPECT_EQ(p.Pixel(0, 0), 0x44C7C7C7u);
  EXPECT_EQ(p.Pixel(1, 0), 0x44000000u);

  p.Fill(0x44C8C8C8);
  p.SetPixel(1, 0, lv::KeyPixel);
  // A factor of 0.5 towards black halves 200 to 100 (0x64); the key pixel is left as it is.
  lv::MixColorExceptKey(p, 0x000000, 0.5);
  EXPECT_EQ(p.Pixel(0, 0), 0x44646464u);
  EXPECT_EQ(p.Pixel(1, 0), lv::KeyPixel);
  Bitmap32 s(2, 1);
  s.SetPixel(0, 0, 0x00C8C8C8);
  s.SetPixel(1, 0, 0x12345678);
  lv::BlendRectExceptKey(p, 0, 0, 0x12345678, 0.4, {0, 0, 2, 1}, s);
  EXPECT_EQ(p.Pixel(0, 0), 0x44A0A0A0u);  // s 200, d 100: 200 - 100 * 0.4
  EXPECT_EQ(p.Pixel(1, 0), lv::KeyPixel);
}

// The copy is moved by (2, -1) and forces alpha 255: target (2, 0) takes source (0, 1). Target (2,
// 1) would need source row 2, which does not exist, so it stays unchanged.
TEST(BitmapUtils, KeyCopiesLeaveOutTheKey) {
  Bitmap32 source(2, 2), target(3, 3);
  source.Fill(0x10203040);
  source.SetPixel(1, 0, 0x80FF00FF);
  target.Fill(0x55555555);
  lv::CopyBitmapExceptKey(target, source, 2, lv::KeyColor, -1);
  EXPECT_EQ(target.Pixel(2, 0), 0xFF203040u);  // source (0, 1), alpha 255
  EXPECT_EQ(target.Pixel(2, 1), 0x55555555u);
  // The glyph copy keeps the source alpha 0x10 and skips source (1, 0), whose colour matches the
  // key although its alpha is 0x80.
  lv::CopyGlyphExceptKey(target, source, 0, lv::KeyColor, {0, 0, 2, 1}, 0);
  EXPECT_EQ(target.Pixel(0, 0), 0x10203040u);
  EXPECT_EQ(target.Pixel(1, 0), 0x55555555u);
  // Mask parts: key pixels take the cache fill colour without a ready cache,
  // the cache pixel with one.
  Bitmap32 cacheBitmap(3, 3);
  cacheBitmap.Fill(0x00ABCDEF);
  // Source key pixel (1, 0) lands on target (1, 1) and takes the fill colour: TColor red 0x0000FF
  // becomes pixel 0xFF0000 with alpha 255.
  lv::CopyMaskPart(target, source, 0, false, {nullptr, 0, 0, 0x0000FF, false}, lv::KeyColor, {0, 0, 2, 2}, 1);
  EXPECT_EQ(target.Pixel(1, 1), 0xFFFF0000u);
  lv::CopyMaskPart(target, source, 0, true, {&cacheBitmap, 1, 1, 0, true}, lv::KeyColor, {0, 0, 2, 2}, 1);
  EXPECT_EQ(target.Pixel(1, 1), 0xFFABCDEFu);
  // The non-key source pixel (0, 0) lands on target (0, 1) and is copied with alpha forced to 255.
  EXPECT_EQ(target.Pixel(0, 1), 0xFF203040u);
}

// A flat source in several sizes is run through each filter; the target must reach the asked size,
// or stay 0 x 0 when either side asked is 0.
TEST(BitmapUtils, ResampleTableOfSizes) {
  struct Case {
    int sourceW, sourceH, newW, newH, filter;
    int expectedW, expectedH;  // target size after the call
  } cases[] = {
      {100, 100, 50, 50, lv::rfTriangle, 50, 50},
      {2, 2, 1, 1, lv::rfMitchell, 1, 1},   // a wide filter on a tiny source stays inside it
      {2, 3, 9, 1, lv::rfBSpline, 9, 1},
      {3, 3, 40, 40, lv::rfBell, 40, 40},
      {2, 5, 7, 5, lv::rfBox, 7, 5},
      {3, 3, 5, 5, lv::rfHermite, 5, 5},
      {4, 4, 0, 3, lv::rfTriangle, 0, 0},  // width 0: nothing
      {4, 4, 3, 0, lv::rfTriangle, 0, 0},
      {4, 4, 4, 4, lv::rfTriangle, 4, 4},  // same size: a copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceW << "x" << c.sourceH << " -> " << c.newW << "x" << c.newH);
    Bitmap32 source(c.sourceW, c.sourceH), target;
    source.Fill(0xC0608040);
    lv::SmoothResample(source, target, c.newW, c.filter, c.newH);
    ASSERT_EQ(target.Width(), c.expectedW);
    ASSERT_EQ(target.Height(), c.expectedH);
    // A flat picture stays flat whatever the filter (the weights are not
    // normalised: within a few steps).
    for (std::size_t i = 0; i < target.PixelCount(); ++i) {
      const std::uint32_t p = target.Data()[i];
      EXPECT_NEAR(int(lv::PixelA(p)), 0xC0, 3);
      EXPECT_NEAR(int(lv::PixelR(p)), 0x60, 3);
      EXPECT_NEAR(int(lv::PixelG(p)), 0x80, 3);
      EXPECT_NEAR(int(lv::PixelB(p)), 0x40, 3);
    }
  }
  // A source one pixel wide is rejected with this exact message even though its height is 5.
  Bitmap32 thin(1, 5), target;
  try {
    lv::SmoothResample(thin, target, 4, lv::rfTriangle, 4);
    ADD_FAILURE() << "no error";
  } catch (const lv::PictureError& e) {
    EXPECT_EQ(std::string(e.what()), "Source bitmap is too small");
  }
}

// Painting brings any picture to the size it needs without throwing: pictures
// of one row or column are scaled pixel by pixel, larger ones resampled.
TEST(BitmapUtils, PicturesOfAnySizeFitTheSizeAsked) {
  struct Case {
    int sourceW, sourceH, w, h;
    int expectedW, expectedH;
  } cases[] = {
      {1, 1, 16, 16, 16, 16}, {1, 3, 4, 6, 4, 6}, {3, 1, 6, 2, 6, 2}, {1, 1, 1, 1, 1, 1},
      {4, 4, 8, 2, 8, 2},     {0, 0, 4, 4, 0, 0}, {1, 1, 0, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sourceW << "x" << c.sourceH << " -> " << c.w << "x" << c.h);
    // Columns of the source in steps of red, rows in steps of green.
    Bitmap32 source(c.sourceW, c.sourceH);
    for (int y = 0; y < c.sourceH; ++y)
      for (int x = 0; x < c.sourceW; ++x) source.SetPixel(x, y, lv::MakePixel(10, unsigned(60 * y), unsigned(60 * x), 255));
    Bitmap32 fitted;
    // A 0 x 0 source and a width of 0 both give an empty result instead of an error.
    ASSERT_NO_THROW(fitted = lv::FitPicture(source, c.w, c.h, lv::rfMitchell));
    ASSERT_EQ(fitted.Width(), c.expectedW);
    ASSERT_EQ(fitted.Height(), c.expectedH);
    // Only sources of one row or column, or of one pixel, are checked against the nearest-pixel
    // rule.
    if (c.sourceW >= 2 && c.sourceH >= 2) continue;  // resampled: the table above
    for (int y = 0; y < fitted.Height(); ++y)
      for (int x = 0; x < fitted.Width(); ++x)
        EXPECT_EQ(fitted.Pixel(x, y), source.Pixel(x * c.sourceW / c.w, y * c.sourceH / c.h)) << x << "," << y;
  }
}

// The resampling kernels as the literature gives them: Mitchell-Netravali
// with B = C = 1/3, the cubic B-spline, the quadratic Bell, the box of width 1
// and the Hermite cubic; with their radius.
struct Kernel {
  // The rf filter constant passed to SmoothResample, matched against the same kernel here.
  int filter;
  // Distance from the centre past which the kernel weight is 0.
  double radius;
  double (*value)(double x);  // x >= 0
};
// The box has radius 0.51 rather than 0.5 so the tap loop reaches both neighbours at exactly ±0.5;
// its weight is then decided by the half-open interval in ReferencePass.
const Kernel kKernels[] = {
    {lv::rfMitchell, 2.0,
     [](double x) {
       constexpr double B = 1.0 / 3, C = 1.0 / 3;
       if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
       if (x < 2)
         return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
       return 0.0;
     }},
    {lv::rfBSpline, 2.0,
     [](double x) { return x < 1 ? 0.5 * x * x * x - x * x + 2.0 / 3 : x < 2 ? std::pow(2 - x, 3) / 6 : 0.0; }},
    {lv::rfBell, 1.5, [](double x) { return x < 0.5 ? 0.75 - x * x : x < 1.5 ? 0.5 * std::pow(x - 1.5, 2) : 0.0; }},
    {lv::rfBox, 0.51, [](double) { return 1.0; }},  // the interval is decided by the signed distance below
    {lv::rfHermite, 1.0, [](double x) { return x < 1 ? 2 * x * x * x - 3 * x * x + 1 : 0.0; }},
};

// One resampling pass over one line of a channel, by the kernel's definition:
// target position i samples the source around i * size / newSize, the kernel
// widened by the scale when shrinking, positions past an edge mirrored back,
// the sum truncated to a byte.
std::vector<int> ReferencePass(const std::vector<int>& line, int newSize, const Kernel& k) {
  const int size = int(line.size());
  // The scale is below 1 only when shrinking, e.g. 8 to 5 gives 0.625, which widens the taps to
  // radius / 0.625.
  const double scale = newSize < size ? double(newSize) / size : 1.0;
  std::vector<int> out(size_t(newSize), 0);
  for (int i = 0; i < newSize; ++i) {
    // For 8 source pixels and 13 targets, target 1 centres on 8 / 13 ≈ 0.615.
    const double centre = double(size) * i / newSize;
    double sum = 0;
    for (int j = int(std::floor(centre - k.radius / scale)); j <= int(std::ceil(centre + k.radius / scale)); ++j) {
      // Distances are multiplied back by the scale, so the kernel sees them in target units.
      const double d = (centre - j) * scale;
      const double w = k.filter == lv::rfBox ? (d > -0.5 && d <= 0.5 ? 1.0 : 0.0)
                                             : (std::fabs(d) < k.radius ? k.value(std::fabs(d)) : 0.0);
      // Mirroring is about the edge pixels: tap -1 reads 1, and for size 8 tap 9 reads 16 - 1 - 9
      // = 6.
      int from = j < 0 ? -j : j;
      if (from >= size) from = 2 * size - 1 - from;
      // The clamp catches taps that mirroring leaves outside, which happens when a wide kernel on
      // a short line reaches past both ends.
      from = std::clamp(from, 0, size - 1);
      // The extra scale factor keeps the weights of a shrinking pass summing to about 1.
      sum += w * scale * line[size_t(from)];
    }
    // The sum is truncated, not rounded. The 1e-9 lets a sum such as 239.9999999, which comes from
    // floating-point weights, count as 240.
    out[size_t(i)] = std::clamp(int(std::floor(sum + 1e-9)), 0, 255);
  }
  return out;
}

// A picture with edges in every channel: red steps down the middle column,
// green steps between rows, blue is a ramp with a spike, alpha a checkerboard.
Bitmap32 EdgePicture() {
  Bitmap32 picture(8, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const unsigned r = x < 4 ? 250 : 10, g = y < 2 ? 0 : y < 4 ? 240 : 60;
      // MakePixel takes the low byte first, so b is byte 0 and a the top byte; alpha alternates
      // 255 and 40 between neighbours, and blue has a spike of 255 at (5, 3).
      const unsigned b = x == 5 && y == 3 ? 255 : unsigned(20 * x + 10 * y), a = (x + y) % 2 ? 255 : 40;
      picture.SetPixel(x, y, lv::MakePixel(b, g, r, a));
    }
  return picture;
}

// Every kernel, shrinking and enlarging, against the reference on each of the
// four channels of a picture with edges (rows first, then columns).
TEST(BitmapUtils, ResampleKernelsMatchTheirDefinitions) {
  const Bitmap32 source = EdgePicture();
  // 13 x 9 enlarges both sides, 5 x 4 shrinks both, and 3 x 11 shrinks the width while enlarging
  // the height.
  const std::pair<int, int> sizes[] = {{13, 9}, {5, 4}, {3, 11}};
  for (const Kernel& k : kKernels) {
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(testing::Message() << "filter " << k.filter << " to " << w << "x" << h);
      Bitmap32 target;
      lv::SmoothResample(source, target, w, k.filter, h);
      ASSERT_EQ(target.Width(), w);
      ASSERT_EQ(target.Height(), h);
      // Each of the four bytes is checked on its own, through the same reference, as an 8-bit
      // channel.
      for (int shift = 0; shift < 32; shift += 8) {
        std::vector<std::vector<int>> rows;
        for (int y = 0; y < source.Height(); ++y) {
          std::vector<int> line;
          for (int x = 0; x < source.Width(); ++x) line.push_back(int(source.Pixel(x, y) >> shift & 0xFF));
          // The reference pass runs on rows to the new width first and then on the resulting
          // columns to the new height, the same order the comparison assumes.
          rows.push_back(ReferencePass(line, w, k));
        }
        for (int x = 0; x < w; ++x) {
          std::vector<int> column;
          for (const auto& row : rows) column.push_back(row[size_t(x)]);
          const std::vector<int> expected = ReferencePass(column, h, k);
          for (int y = 0; y < h; ++y)
            EXPECT_NEAR(int(target.Pixel(x, y) >> shift & 0xFF), expected[size_t(y)], 2)
                << "byte " << shift / 8 << " at " << x << "," << y;
        }
      }
    }
  }
}

// Pixel 0x00FFFFFF has alpha 0, so only the three colour bytes take the white; half of 255
// truncates to 0x7F.
TEST(BitmapUtils, ResampleTriangleAveragesNeighbours) {
  // A 4 x 2 picture with a bright column halved: each target pixel weighs its
  // source column by a triangle of radius 2.
  Bitmap32 source(4, 2), target;
  for (int y = 0; y < 2; ++y) source.SetPixel(2, y, 0x00FFFFFF);
  source.PixelFormat = lv::TPixelFormat::pf24bit;
  lv::SmoothResample(source, target, 2, lv::rfTriangle, 2);
  // The pixel format of the source is carried over to the target.
  EXPECT_EQ(target.PixelFormat, lv::TPixelFormat::pf24bit);
  // Target 0 centres on source 0 (taps -1..1, weights .25 .5 .25): no white.
  EXPECT_EQ(target.Pixel(0, 0), 0u);
  // Target 1 centres on source 2 (taps 1..3): half white.
  EXPECT_EQ(target.Pixel(1, 0), 0x007F7F7Fu);
}

// Runs are gathered row by row, and neighbouring key pixels in one row merge into one rectangle
// with exclusive right and bottom: (1, 0) and (2, 0) give 1..3. The second pixel shows the match
// ignores alpha.
TEST(BitmapUtils, KeyColourRunsRowByRow) {
  Bitmap32 b(4, 2);
  b.SetPixel(1, 0, lv::KeyPixel);
  b.SetPixel(2, 0, 0xFFFF00FF);  // any alpha
  b.SetPixel(3, 1, lv::KeyPixel);
  const std::vector<PixelRect> runs = lv::KeyColorRuns(b, lv::KeyColor);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (PixelRect{1, 0, 3, 1}));
  EXPECT_EQ(runs[1], (PixelRect{3, 1, 4, 2}));
}

// When no pixel has alpha, the colour at the bottom-left, (0, height - 1), is taken as
// transparent. Pixels of any other colour get alpha 255, and pixels of that colour keep 0.
TEST(BitmapUtils, MissingAlphaIsCompletedFromTheBottomLeftColour) {
  Bitmap32 b(2, 2);
  b.Fill(0x00112233);
  b.SetPixel(1, 0, 0x00FFFFFF);
  b.SetPixel(0, 1, 0x00FFFFFF);  // bottom left: the transparent colour
  lv::FixMissingAlpha(b);
  EXPECT_EQ(b.Pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(b.Pixel(1, 0), 0x00FFFFFFu);
  EXPECT_EQ(b.Pixel(0, 1), 0x00FFFFFFu);
  b.SetPixel(1, 1, 0x01000000);  // some alpha already: left alone
  lv::FixMissingAlpha(b);
  EXPECT_EQ(b.Pixel(1, 0), 0x00FFFFFFu);
  Bitmap32 empty;
  // An empty bitmap has no bottom-left pixel and must be left alone without a fault.
  lv::FixMissingAlpha(empty);
}

// Flag 1 is semi-transparency and flag 2 is grey. Grey of 10, 20 and 100 is 43 (0x2B). Over a
// white fill, each channel becomes the half mix with 255: 10 gives 132.5, which rounds to even as
// 132 (0x84), and 200 gives 228. With both flags, grey comes first, and 43 mixed with 255 gives
// 149 (0x95). Over the parent, the half mix is with black: 10 gives 5. Over the black cache, the
// numbers work out to 0.4 of each channel: 10, 20 and 100 give 4, 8 and 40.
TEST(BitmapUtils, BackgroundEffects) {
  Bitmap32 cacheBitmap(4, 4);
  cacheBitmap.Fill(0x00000000);
  cacheBitmap.SetPixel(3, 3, lv::KeyPixel);
  struct Case {
    const char* what;
    std::uint8_t flags;
    lv::TParentCacheRef cache;
    std::uint32_t first, last;  // pixels (0, 0) and (1, 1) of a 2 x 2 bitmap
  } cases[] = {
      {"none", 0, {}, 0x800A1464, 0x80C8C8C8},
      {"grey", 2, {}, 0x802B2B2B, 0x80C8C8C8},
      {"semi-transparent over the cache", 1, {&cacheBitmap, 1, 1, 0, true}, 0x80040828, 0x80C8C8C8},
      {"semi-transparent over the fill colour", 1, {nullptr, 0, 0, 0xFFFFFF, false}, 0x80848AB2, 0x80E4E4E4},
      {"semi-transparent over the parent", 1, {nullptr, 0, 0, lv::KeyColor, false}, 0x80050A32, 0x80646464},
      {"both", 3, {nullptr, 0, 0, 0xFFFFFF, false}, 0x80959595, 0x80E4E4E4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap32 b(2, 2);
    b.Fill(0x80C8C8C8);
    b.SetPixel(0, 0, 0x800A1464);
    // The (1, 1) offset here, on top of the cache's own (1, 1), puts bitmap pixel (1, 1) over
    // cache pixel (3, 3).
    lv::ApplyBackgroundEffect(b, c.flags, 0x000000, 1, 1, c.cache);
    EXPECT_EQ(b.Pixel(0, 0), c.first);
    EXPECT_EQ(b.Pixel(1, 1), c.last);  // over the cache's key pixel: left alone
  }
}

TEST(BitmapUtils, RoundedShadowDarkensInwards) {
  Bitmap32 b(12, 12);
  b.Fill(0xFFFFFFFF);
  lv::PaintRoundedShadow(b, {1, 1, 11, 11}, 0, 4, 3, 0x000000);
  EXPECT_EQ(b.Pixel(0, 6), 0xFFFFFFFFu);  // outside the rectangle
  EXPECT_EQ(b.Pixel(1, 1), 0xFFFEFEFEu);  // the outer ring: mask 255
  EXPECT_EQ(b.Pixel(6, 6), 0xFF000000u);  // the inside: strength 0 gives the colour
  // Along the middle row, blue must not grow from the left edge towards the centre, so the shadow
  // only darkens inwards.
  for (int x = 1; x < 6; ++x) EXPECT_GE(lv::PixelB(b.Pixel(x, 6)), lv::PixelB(b.Pixel(x + 1, 6))) << x;
  // Nothing to paint: an empty or outside rectangle, depth 0.
  lv::PaintRoundedShadow(b, {20, 20, 30, 30}, 50, 4, 3, 0x000000);
  lv::PaintRoundedShadow(b, {3, 3, 3, 9}, 50, 4, 3, 0x000000);
  Bitmap32 flat(4, 4);
  flat.Fill(0xFFFFFFFF);
  // With depth, radius and strength all 0 the whole rectangle takes the colour.
  lv::PaintRoundedShadow(flat, flat.Bounds(), 0, 0, 0, 0x000000);
  EXPECT_EQ(flat.Pixel(2, 2), 0xFF000000u);
}

TEST(BitmapUtils, RoundRectCornersAreLeftOut) {
  Bitmap32 b(8, 8);
  // The radius of 6 leaves the corner pixels out, but (1, 1) lies inside the rounding and is
  // filled.
  lv::FillRoundRect(b, {0, 0, 8, 8}, 6, 1);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(7, 7), 0u);
  EXPECT_EQ(b.Pixel(0, 4), 1u);
  EXPECT_EQ(b.Pixel(4, 0), 1u);
  EXPECT_EQ(b.Pixel(1, 1), 1u);
  // A radius of 0 gives square corners, and the oversized rectangle clips to the bitmap.
  lv::FillRoundRect(b, {-4, -4, 20, 20}, 0, 2);  // clipped, square corners
  EXPECT_EQ(b.Pixel(0, 0), 2u);
}

TEST(BitmapUtils, MaskPartsThroughTheLowerHalf) {
  // A 2 x 4 mask: the picture in rows 0-1, the weights (blue byte) in rows 2-3.
  Bitmap32 source(2, 4);
  source.SetPixel(0, 0, 0x00C8C8C8);
  source.SetPixel(1, 0, lv::KeyPixel);
  source.SetPixel(0, 1, 0x00000000);
  source.SetPixel(1, 1, 0x00646464);
  source.SetPixel(0, 2, 0x00000000);  // weight of (0, 0); also the picture of a clipped case
  source.SetPixel(1, 2, 0x00000040);
  source.SetPixel(0, 3, 0x00000080);
  source.SetPixel(1, 3, 0x000000FF);
  // MaskRect spans the whole 2 x 4 source, so each picture row y has its weights in row y + 2.
  lv::TsMaskData mask;
  mask.MaskRect = source.Bounds();
  Bitmap32 cacheBitmap(2, 2);
  cacheBitmap.Fill(0x00ABCDEF);
  const lv::TParentCacheRef ready{&cacheBitmap, 0, 0, lv::KeyColor, true};
  constexpr std::uint32_t T = 0x10141414;  // the target before: grey 20, alpha 16
  struct Case {
    const char* what;
    PixelRect targetRect, sourceRect;
    bool fromCache;
    std::uint32_t expected[4];  // (0, 0), (1, 0), (0, 1), (1, 1)
  } cases[] = {
      {"weights 0, 128, 255; key left out", {0, 0, 2, 2}, {0, 0, 2, 2}, false,
       {0xFFC8C8C8, T, 0xFF0A0A0A, 0xFF141414}},
      {"key takes the cache", {0, 0, 2, 2}, {0, 0, 2, 2}, true, {0xFFC8C8C8, 0xFFABCDEF, 0xFF0A0A0A, 0xFF141414}},
      {"negative target left shifts the source", {-1, 0, 1, 2}, {0, 0, 2, 2}, false, {T, T, 0xFF141414, T}},
      {"target rectangle past the target", {1, 1, 5, 5}, {0, 0, 4, 4}, false, {T, T, T, 0xFFC8C8C8}},
      {"source past the source: weights outside read 0", {0, 0, 2, 2}, {1, 1, 3, 3}, false,
       {0xFF141414, T, 0xFF000040, T}},
      {"empty target rectangle", {0, 0, 0, 2}, {0, 0, 2, 2}, false, {T, T, T, T}},
      {"empty source rectangle", {0, 0, 2, 2}, {0, 0, 2, 0}, false, {T, T, T, T}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap32 target(2, 2);
    target.Fill(T);
    lv::PaintMaskPartsAlpha(c.targetRect, c.sourceRect, target, mask, c.fromCache, ready, source);
    EXPECT_EQ(target.Pixel(0, 0), c.expected[0]);
    EXPECT_EQ(target.Pixel(1, 0), c.expected[1]);
    EXPECT_EQ(target.Pixel(0, 1), c.expected[2]);
    EXPECT_EQ(target.Pixel(1, 1), c.expected[3]);
  }
  Bitmap32 none;
  // An empty target, and then an empty source below, must do nothing; the 2 x 2 target keeps its
  // initial zeros.
  lv::PaintMaskPartsAlpha({0, 0, 2, 2}, {0, 0, 2, 2}, none, mask, false, ready, source);
  Bitmap32 target(2, 2);
  lv::PaintMaskPartsAlpha({0, 0, 2, 2}, {0, 0, 2, 2}, target, mask, false, ready, none);
  EXPECT_EQ(target.Pixel(0, 0), 0u);
}

TEST(BitmapUtils, CornerRunsOfABorderMask) {
  // Two frames of 3 x 4; margins left 2, right 1, top 1, bottom 1. K = key.
  const char* rows[] = {"KKK..K", "KKKKKK", "KKKKKK", ".K...."};
  auto image = std::make_shared<Bitmap32>(6, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) image->SetPixel(x, y, rows[y][x] == 'K' ? 0xFFFF00FF : 0xFF102030);
  lv::TsMaskData mask;
  mask.OwnImage = image;
  mask.MaskRect = image->Bounds();
  mask.ImageCount = 2;
  mask.MaskType = 0;
  mask.MarginLeft = 2, mask.MarginRight = 1, mask.MarginTop = 1, mask.MarginBottom = 1;
  struct Case {
    const char* what;
    int top, bottom;  // MaskRect top and bottom
    short marginTop;
    bool bottomRows;
    int rowOffset;
    std::vector<PixelRect> expected;
  } cases[] = {
      {"top: the left run stops at the margin; the right one moves to the edge", 0, 4, 1, false, 0,
       {{0, 0, 2, 1}, {9, 0, 10, 1}}},
      {"two top rows", 0, 4, 2, false, 3, {{0, 3, 2, 4}, {9, 3, 10, 4}, {0, 4, 2, 5}, {9, 4, 10, 5}}},
      {"bottom row, offset", 0, 4, 1, true, 7, {{1, 7, 2, 8}}},
      {"image shorter than the bottom rows", 2, 6, 1, true, 0, {}},
      {"image shorter than the top rows", 2, 6, 3, false, 0, {}},
      {"no margin rows", 0, 4, 0, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lv::TsMaskData m = mask;
    m.MaskRect.Top = c.top, m.MaskRect.Bottom = c.bottom;
    m.MarginTop = c.marginTop;
    std::vector<PixelRect> rects{{-1, -1, -1, -1}};  // appended to, not replaced
    lv::CollectMaskCornerRects(rects, 10, m, c.bottomRows, c.rowOffset);
    std::vector<PixelRect> expected{{-1, -1, -1, -1}};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(rects, expected);
  }
  // No image of its own and no manager; no images at all.
  lv::TsMaskData bare = mask;
  bare.OwnImage.reset();
  std::vector<PixelRect> rects;
  lv::CollectMaskCornerRects(rects, 10, bare, false, 0);
  mask.ImageCount = 0;
  mask.MaskType = -1;
  lv::CollectMaskCornerRects(rects, 10, mask, true, 0);
  lv::CollectMaskCornerRects(rects, 0, mask, false, 0);
  EXPECT_TRUE(rects.empty());
}

TEST(BitmapUtils, ByteChannelThereAndBack) {
  // Pixel (x, y) is built so that byte 0 = x, byte 1 = 10 + x, byte 2 = 20 + y and byte 3 = 30 + x
  // + y: (0, 0) is 0x1E140A00 and (2, 1) is 0x21150C02.
  Bitmap32 wide(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) wide.SetPixel(x, y, lv::MakePixel(x, 10 + x, 20 + y, 30 + x + y));
  struct Case {
    const char* what;
    int n, width, height;
    bool toBytes;
    std::uint32_t at00, at21;        // the 32-bit pixels afterwards
    std::uint8_t byte00, byte11;     // the 8-bit pixels afterwards (7 before)
  } cases[] = {
      {"green to bytes", 1, 3, 2, true, 0x1E140A00, 0x21150C02, 10, 11},
      {"alpha to bytes", 3, 3, 2, true, 0x1E140A00, 0x21150C02, 30, 32},
      {"bytes into red", 2, 3, 2, false, 0x1E070A00, 0x21070C02, 7, 7},
      {"bytes into alpha, 8-bit narrower: the third column stays", 3, 2, 2, false, 0x07140A00, 0x21150C02, 7, 7},
      {"8-bit bitmap larger", 0, 5, 4, true, 0x1E140A00, 0x21150C02, 0, 1},
      {"byte index 4", 4, 3, 2, false, 0x1E140A00, 0x21150C02, 7, 7},
      {"byte index -1", -1, 3, 2, true, 0x1E140A00, 0x21150C02, 7, 7},
      {"empty 8-bit bitmap", 0, 0, 0, true, 0x1E140A00, 0x21150C02, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bitmap32 w = wide;
    lv::Bitmap8 bytes(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) bytes.SetPixel(x, y, 7);
    lv::CopyByteChannel(w, bytes, c.n, c.toBytes);
    EXPECT_EQ(w.Pixel(0, 0), c.at00);
    EXPECT_EQ(w.Pixel(2, 1), c.at21);
    EXPECT_EQ(bytes.Pixel(0, 0), c.byte00);
    EXPECT_EQ(bytes.Pixel(1, 1), c.byte11);
  }
  Bitmap32 none;
  lv::Bitmap8 bytes(2, 2);
  // An empty 32-bit bitmap copies nothing, so the 8-bit bitmap keeps its initial 0 at (1, 1).
  lv::CopyByteChannel(none, bytes, 0, false);
  EXPECT_EQ(bytes.Pixel(1, 1), 0);
}

}  // namespace
