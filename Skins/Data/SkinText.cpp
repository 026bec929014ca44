/*
 * Turns a section's colours into text passes and disabled colours, and builds and applies a text
 * glow on plain pixel buffers. SectionTextPasses and the disabled colours read a TsGeneralData and
 * resolve its skin colours to RGB before hue and saturation change them. The GDI side then draws
 * the passes in the order given. The glow path runs BlurGrayBitmap on an 8-bit mask, then
 * BlendGlowMask into a 32-bit target, so a mask is blurred before it is blended.
 */
#include "SkinText.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "BitmapUtils.h"
#include "SkinUtils.h"

namespace lv {

namespace {

// The hue is shifted before saturation is applied, both on the RGB value of a skin colour that may
// be negative.
TColor Turned(TColor color, int hueOffset, int saturation) {
  return ChangeColorSaturation(ShiftColorHue(hueOffset, SkinColorToRGB(color)), saturation);
}

}  // namespace

std::vector<TTextPass> SectionTextPasses(const TsGeneralData& section, int state, bool enabled, int hueOffset,
                                         int saturation) {
  // Disabled text skips hue and saturation and draws no contours.
  if (!enabled) return {{DisabledSectionTextColor(section), 0, 0}};
  // Any state above 0 reads the hot look, so states 2 and 3 draw as hot.
  const auto& colors = section.Props[state > 0 ? 1 : 0].FontColor;
  static constexpr std::array<std::array<int, 2>, 4> kSides = {{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};
  std::vector<TTextPass> passes;
  for (size_t side = 0; side < kSides.size(); ++side) {
    // FontColor[0] is the text; entries 1 to 4 pair with kSides, so entry 2 (top) moves its pass
    // by (0, -1).
    const TColor color = colors[side + 1];
    if (color != -1) passes.push_back({Turned(color, hueOffset, saturation), kSides[side][0], kSides[side][1]});
  }
  // The main colour comes last so that it lies over the contours.
  passes.push_back({Turned(colors[0], hueOffset, saturation), 0, 0});
  return passes;
}

TColor DisabledSectionTextColor(const TsGeneralData& section) {
  return MixColors(SkinColorToRGB(section.FontColor[0]), SkinColorToRGB(section.Color), 0.4);
}

TColor DisabledControlTextColor(const TsGeneralData& section, TColor globalColor, int hueOffset, int saturation) {
  const TColor mixed = MixColors(SkinColorToRGB(section.FontColor[0]), SkinColorToRGB(globalColor), 0.4);
  return ChangeColorSaturation(ShiftColorHue(hueOffset, mixed), saturation);
}

void BlurGrayBitmap(Bitmap8& bitmap, double radius) {
  if (!(radius > 0) || bitmap.Width() <= 0 || bitmap.Height() <= 0) return;
  constexpr int kCentre = 100;
  std::array<double, 2 * kCentre + 1> w{};
  double sum = 0;
  for (int i = 0; i <= 2 * kCentre; ++i) {
    const double d = (i - kCentre) / radius;
    w[size_t(i)] = std::exp(-d * d / 2);
    sum += w[size_t(i)];
  }
  for (double& v : w) v /= sum;
  // The kernel's radius: where the mass of both tails reaches 1/510, that is
  // half a step of a byte.
  int j = kCentre;
  double tail = 0;
  // Sums from the far end inward. For radius 1, the two tails from offset 4 outward hold about
  // 0.0003, below 1/510; adding offset 3 lifts them to about 0.009. So j stops at 3 and the kernel
  // has 7 taps. j never drops below 1, and weights past offset 100 are cut off for any radius.
  while (j > 1) {
    tail += 2 * w[size_t(kCentre + j)];
    if (tail >= 1.0 / 510) break;
    --j;
  }
  std::vector<double> kernel(size_t(2 * j + 1));
  double kernelSum = 0;
  for (int i = -j; i <= j; ++i) kernelSum += kernel[size_t(i + j)] = w[size_t(kCentre + i)];
  // The cut kernel is normalised again so that its weights sum to 1.
  for (double& v : kernel) v /= kernelSum;

  // One line (a row or a column) through a buffer: read, convolve, write.
  std::vector<std::uint8_t> line;
  const auto blurLine = [&](int count, const auto& at) {
    // The line is copied first because results are written back in place: reading from the copy
    // keeps each output from using neighbours that are already blurred. Positions past either end
    // repeat the edge value through the clamp.
    line.resize(size_t(count));
    for (int i = 0; i < count; ++i) line[size_t(i)] = at(i);
    for (int i = 0; i < count; ++i) {
      double v = 0;
      for (int k = -j; k <= j; ++k) v += kernel[size_t(k + j)] * line[size_t(std::clamp(i + k, 0, count - 1))];
      // int(v) truncates, so fractional results round down.
      at(i) = static_cast<std::uint8_t>(v >= 255 ? 255 : (v < 0 ? 0 : int(v)));
    }
  };
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.Row(y);
    blurLine(bitmap.Width(), [row](int x) -> std::uint8_t& { return row[x]; });
  }
  for (int x = 0; x < bitmap.Width(); ++x) {
    blurLine(bitmap.Height(), [&bitmap, x](int y) -> std::uint8_t& { return bitmap.Row(y)[x]; });
  }
}

void BlendGlowMask(Bitmap32& target, const Bitmap8& mask, int left, int top, TColor glowColor) {
  const std::uint32_t c = ColorToPixel(SkinColorToRGB(glowColor));
  const auto channel = [](int cv, int m, int p) { return cv + m * (p - cv) / 255; };
  for (int y = 0; y < mask.Height(); ++y) {
    std::uint32_t* row = target.Row(top + y);
    if (row == nullptr) continue;
    const std::uint8_t* m = mask.Row(y);
    for (int x = 0; x < mask.Width(); ++x) {
      const int tx = left + x;
      // A mask value of 255 marks no glow and leaves the pixel as it is.
      if (m[x] == 255 || tx < 0 || tx >= target.Width()) continue;
      const std::uint32_t p = row[tx];
      const int a = int(PixelA(p));
      // A mask value of 0 gives the glow colour and full alpha. For example, a = 0 with m = 128
      // gives alpha 127 * 255 / 255 = 127.
      row[tx] = MakePixel(unsigned(channel(int(PixelB(c)), m[x], int(PixelB(p)))),
                          unsigned(channel(int(PixelG(c)), m[x], int(PixelG(p)))),
                          unsigned(channel(int(PixelR(c)), m[x], int(PixelR(p)))),
                          unsigned(a + (255 - m[x]) * (255 - a) / 255));
    }
  }
}

std::wstring CutTextWithEllipsis(const std::wstring& text, int width,
                                 const std::function<int(const std::wstring&)>& textWidth) {
  if (width <= 0) return {};
  if (textWidth(text) <= width) return text;
  std::wstring shortened = text;
  // Each step measures the whole candidate again, so textWidth is called once per removed
  // character.
  while (!shortened.empty() && textWidth(shortened + L"...") > width) {
    shortened.pop_back();
    // After a low surrogate is removed, its high surrogate goes too, so no half pair is left
    // before the dots.
    if (!shortened.empty() && shortened.back() >= 0xD800 && shortened.back() <= 0xDBFF) shortened.pop_back();
  }
  // When not even one character fits with the dots, the result is empty rather than "..." alone.
  return shortened.empty() ? shortened : shortened + L"...";
}

}  // namespace lv
