/*
 * Checks TColorManager, which converts scanlines between colour schemes and sample depths and
 * builds palettes and gamma tables. Its setters check their value at once and throw
 * lv::EColorConversionError with a fixed message. A changed flag tells whether the setup differs
 * from the one the last conversion chose its converter for. The tests read that flag, the error
 * texts, bytes repacked under a pixel mask, gamma entries and palette entries.
 */
#include "ColorManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using lv::TColorManager;
using lv::TColorScheme;

// Returns the message of the conversion error that action throws, or an empty string when it
// throws none, so a case expecting a message fails visibly; other exceptions pass through.
std::string ConversionError(const std::function<void()>& action) {
  try {
    action();
  } catch (const lv::EColorConversionError& e) {
    return e.what();
  }
  return "";
}

TEST(ColorManager, OnlyRealChangesMarkTheSetUpChanged) {
  using Setter = std::function<void(TColorManager&)>;
  // same writes the value the just-converted manager already holds and other writes a different
  // one; only the second may set Changed.
  struct Case {
    const char* what;
    Setter same, other;
  } cases[] = {
      {"source bits", [](TColorManager& m) { m.SetSourceBitsPerSample(8); },
       [](TColorManager& m) { m.SetSourceBitsPerSample(16); }},
      {"target bits", [](TColorManager& m) { m.SetTargetBitsPerSample(8); },
       [](TColorManager& m) { m.SetTargetBitsPerSample(4); }},
      {"source samples", [](TColorManager& m) { m.SetSourceSamplesPerPixel(3); },
       [](TColorManager& m) { m.SetSourceSamplesPerPixel(4); }},
      {"target samples", [](TColorManager& m) { m.SetTargetSamplesPerPixel(3); },
       [](TColorManager& m) { m.SetTargetSamplesPerPixel(1); }},
      {"source scheme", [](TColorManager& m) { m.SetSourceColorScheme(TColorScheme::csRGB); },
       [](TColorManager& m) { m.SetSourceColorScheme(TColorScheme::csRGBA); }},
      {"target scheme", [](TColorManager& m) { m.SetTargetColorScheme(TColorScheme::csBGR); },
       [](TColorManager& m) { m.SetTargetColorScheme(TColorScheme::csBGRA); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TColorManager m;
    std::uint8_t source[3] = {1, 2, 3}, target[3] = {};
    m.ConvertScanline(source, target, 1, 0xFF);  // chooses the converter, clears the flag
    EXPECT_FALSE(m.Changed());
    c.same(m);
    EXPECT_FALSE(m.Changed());
    c.other(m);
    EXPECT_TRUE(m.Changed());
  }
}

TEST(ColorManager, RefusesWhatItCannotConvert) {
  const std::string depth = "Color depth is invalid. Bits per sample must be 1, 2, 4, 8 or 16.";
  const std::string samples = "Sample count per pixel does not correspond to the given color scheme.";
  const std::string mixed = "Conversion between indexed and non-indexed pixel formats is not supported.";
  const std::string none = "Color conversion failed. Could not find a proper method.";
  TColorManager m;
  std::uint8_t row[8] = {};
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string message;
  } cases[] = {
      {"source bits 0", [&] { m.SetSourceBitsPerSample(0); }, depth},
      {"target bits 17", [&] { m.SetTargetBitsPerSample(17); }, depth},
      {"source samples 0", [&] { m.SetSourceSamplesPerPixel(0); }, samples},
      {"target samples 5", [&] { m.SetTargetSamplesPerPixel(5); }, samples},
      {"grey to RGB",
       [&] {
         // A fresh manager, so values that other cases set on m cannot change which error appears.
         TColorManager g;
         g.SetSourceColorScheme(TColorScheme::csG);
         g.SetTargetColorScheme(TColorScheme::csRGB);
         // The target starts four bytes into the same buffer, so one pixel of up to four bytes
         // fits without overlapping the source.
         g.ConvertScanline(row, row + 4, 1, 0xFF);
       },
       mixed},
      {"RGB to RGB",
       [&] {
         TColorManager g;
         g.SetTargetColorScheme(TColorScheme::csRGB);
         g.ConvertScanline(row, row + 4, 1, 0xFF);
       },
       none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ConversionError(c.action), c.message);
  }
}

TEST(ColorManager, MaskedRepackWritesOnlyTheMaskedPixels) {
  TColorManager m;
  m.SetSourceColorScheme(TColorScheme::csIndexed);
  m.SetTargetColorScheme(TColorScheme::csIndexed);
  m.SetSourceSamplesPerPixel(1);
  m.SetTargetSamplesPerPixel(1);
  m.SetSourceBitsPerSample(2);
  m.SetTargetBitsPerSample(4);
  // Two 2-bit samples 1 and 3 (then more), scaled to 5 and 15, 16 target pixels at 4 bits.
  const std::uint8_t source[2] = {0x7F, 0xFF};
  std::uint8_t target[8] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
  // Mask 0x80 selects the first pixel of every eight, reading mask bits from the top. Pixel 0 gets
  // sample 1, scaled by 15/3 to 5, in the high nibble of byte 0. Pixel 8 takes the first sample of
  // the second source byte, 3, giving 15 in byte 4. Every other nibble keeps its 1.
  m.ConvertScanline(source, target, 16, 0x80);
  const std::uint8_t expected[8] = {0x51, 0x11, 0x11, 0x11, 0xF1, 0x11, 0x11, 0x11};
  EXPECT_TRUE(std::equal(target, target + 8, expected));
}

TEST(ColorManager, GammaTables) {
  TColorManager m;  // display 2.2, main 1.0
  EXPECT_EQ(m.GammaTable()[0], 0);
  EXPECT_EQ(m.GammaTable()[255], 255);
  EXPECT_EQ(m.GammaTable()[128], 186);  // (128/255)^(1/2.2) * 255
  // Display 2.2 times main 1/2.2 is 1, and every entry then maps to itself.
  m.ConfigureGamma(2.2f, 1.0f / 2.2f);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(m.GammaTable()[i], i);
  m.ConfigureGamma(0, -1);  // both fall back: display 2.2, main 1.0
  EXPECT_EQ(m.GammaTable()[128], 186);
}

TEST(ColorManager, Palettes) {
  TColorManager m;
  m.SetTargetSamplesPerPixel(1);
  struct Case {
    int bits;
    std::vector<std::uint32_t> some;  // first two and last entries
    std::size_t size;
  } cases[] = {{1, {0, 0xFFFFFF, 0xFFFFFF}, 2}, {4, {0, 0x111111, 0xFFFFFF}, 16}, {8, {0, 0x010101, 0xFFFFFF}, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    m.SetTargetBitsPerSample(static_cast<std::uint8_t>(c.bits));
    // Grey levels are spread evenly over the target depth: at 4 bits the step is 255 / 15 = 17,
    // hence 0x111111. The inverted palette (true) begins with white.
    const std::vector<std::uint32_t> p = m.BuildGrayPalette(false);
    ASSERT_EQ(p.size(), c.size);
    EXPECT_EQ(p[0], c.some[0]);
    EXPECT_EQ(p[1], c.some[1]);
    EXPECT_EQ(p.back(), c.some[2]);
    EXPECT_EQ(m.BuildGrayPalette(true)[0], c.some[2]);
  }
  // A 2-bit palette read for a 4-bit bitmap: entry v lands at 5 * v; entries
  // the data does not hold are black.
  m.SetSourceBitsPerSample(2);
  m.SetTargetBitsPerSample(4);
  const std::uint8_t plte[6] = {255, 0, 0, 0, 255, 0};
  // Here 3 is the bytes per entry and 2 the entry count. With false the first byte lands in the
  // top colour byte, with true in the lowest, as the last check shows.
  const std::vector<std::uint32_t> p = m.BuildColorPalette(plte, 3, 2, false);
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(p[0], 0x00FF0000u);
  EXPECT_EQ(p[5], 0x0000FF00u);
  EXPECT_EQ(p[10], 0u);
  EXPECT_EQ(p[15], 0u);
  EXPECT_EQ(m.BuildColorPalette(plte, 3, 2, true)[0], 0x000000FFu);
}

// Entries of 16-bit samples are scaled to 8 bits; a fourth sample is passed
// over, and the byte-swap option reads them big-endian.
TEST(ColorManager, PaletteOfSixteenBitEntries) {
  const std::uint8_t bigEndian[12] = {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF};
  const std::uint8_t quads[16] = {0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0x12, 0x34,
                                  0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x56, 0x78};
  TColorManager m;
  m.SetSourceOptions(TColorManager::coNeedByteSwap);
  // Six bytes per entry are three 16-bit samples. Byte-swapped, 0xFF00 scales to 0xFF00 × 255 /
  // 65535, about 254.01, hence 254, and 0x8080 to exactly 128.
  const std::vector<std::uint32_t> triples = m.BuildColorPalette(bigEndian, 6, 2, false);
  EXPECT_EQ(triples[0], lv::MakePixel(0x00, 0x80, 0xFF, 0));
  EXPECT_EQ(triples[1], lv::MakePixel(0xFF, 0xFE, 0x00, 0));  // 0xFF00: 254
  m.SetSourceOptions(0);
  // Eight bytes per entry leave a fourth sample that is skipped. Read little-endian, the pair
  // 0x00, 0xFF is 0xFF00 and gives 254.
  const std::vector<std::uint32_t> bgr = m.BuildColorPalette(quads, 8, 2, true);
  EXPECT_EQ(bgr[0], lv::MakePixel(0x00, 0x80, 0xFF, 0));
  EXPECT_EQ(bgr[1], lv::MakePixel(0xFE, 0x00, 0xFF, 0));  // little-endian 0xFF00: 254
}

}  // namespace
