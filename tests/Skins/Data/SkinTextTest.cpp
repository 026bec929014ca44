#include "SkinText.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

TsGeneralData SectionWithColors(std::array<TColor, 5> fontColors) {
  TsGeneralData section;
  section.Color = 0xFFFFFF;
  section.FontColor = {0x000000, -1, -1, -1, -1};
  section.Props[0].FontColor = fontColors;
  section.Props[1].FontColor = {0x0000FF, -1, -1, -1, -1};
  return section;
}

TEST(SkinText, SectionTextPassesContoursFirstThenTheText) {
  const TsGeneralData plain = SectionWithColors({0x102030, -1, -1, -1, -1});
  EXPECT_EQ(SectionTextPasses(plain, 0, true), (std::vector<TTextPass>{{0x102030, 0, 0}}));
  EXPECT_EQ(SectionTextPasses(plain, 1, true), (std::vector<TTextPass>{{0x0000FF, 0, 0}}));

  const TsGeneralData contoured = SectionWithColors({0x102030, 0x01, -1, 0x03, 0x04});
  EXPECT_EQ(SectionTextPasses(contoured, 0, true),
            (std::vector<TTextPass>{{0x01, -1, 0}, {0x03, 1, 0}, {0x04, 0, 1}, {0x102030, 0, 0}}));

  // Disabled: one pass, 40 per cent of the flat text colour over the flat
  // background colour, whatever the state's colours.
  EXPECT_EQ(SectionTextPasses(contoured, 1, false), (std::vector<TTextPass>{{0x999999, 0, 0}}));
  EXPECT_EQ(DisabledControlTextColor(contoured, 0x0000C8, 0, 0), 0x000078);
  // A grey keeps its hue; saturation -100 gives the grey of a colour.
  EXPECT_EQ(DisabledControlTextColor(contoured, 0x0000C8, 0, -100), 0x282828);
}

TEST(SkinText, BlurSpreadsAndKeepsFlatAreas) {
  Bitmap8 flat(9, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) flat.SetPixel(x, y, 200);
  BlurGrayBitmap(flat, 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_GE(flat.Pixel(x, y), 199) << x << "," << y;

  Bitmap8 dot(11, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) dot.SetPixel(x, y, 255);
  dot.SetPixel(5, 5, 0);
  Bitmap8 unchanged = dot;
  BlurGrayBitmap(unchanged, 0);  // no radius: nothing (and no division by zero)
  EXPECT_EQ(unchanged.Pixel(5, 5), 0);
  EXPECT_EQ(unchanged.Pixel(4, 5), 255);
  BlurGrayBitmap(dot, 1.5);
  EXPECT_GT(dot.Pixel(5, 5), 0);
  EXPECT_LT(dot.Pixel(5, 5), dot.Pixel(4, 5));
  EXPECT_LT(dot.Pixel(4, 5), 255);
  EXPECT_EQ(dot.Pixel(4, 5), dot.Pixel(6, 5));  // symmetric
  EXPECT_EQ(dot.Pixel(5, 4), dot.Pixel(5, 6));
  EXPECT_GE(dot.Pixel(0, 0), 254);  // the kernel's tail is cut: results are truncated

  Bitmap8 empty;
  BlurGrayBitmap(empty, 3);
}

TEST(SkinText, GlowBlendsThroughTheMaskAndClips) {
  Bitmap32 target(3, 1);
  target.Fill(0x80FFFFFF);
  Bitmap8 mask(4, 1);
  mask.SetPixel(0, 0, 0);    // left of the target
  mask.SetPixel(1, 0, 0);    // full glow
  mask.SetPixel(2, 0, 128);  // half
  mask.SetPixel(3, 0, 255);  // none
  BlendGlowMask(target, mask, -1, 0, 0x0000FF);  // red glow
  EXPECT_EQ(target.Pixel(0, 0), 0xFFFF0000u);
  // c + m * (p - c) / 255: red 255; green and blue 0 + 128 * 255 / 255 = 128;
  // alpha 128 + 127 * 127 / 255 = 191.
  EXPECT_EQ(target.Pixel(1, 0), 0xBFFF8080u);
  EXPECT_EQ(target.Pixel(2, 0), 0x80FFFFFFu);
  Bitmap32 none;
  BlendGlowMask(none, mask, 0, 0, 0);
}

TEST(SkinText, EllipsisCutsToTheWidth) {
  const auto width = [](const std::wstring& text) { return int(text.size()) * 10; };
  const std::wstring text = L"添加任务到列表";  // 7 characters, 70 wide
  EXPECT_EQ(CutTextWithEllipsis(text, 70, width), text);  // fits exactly
  EXPECT_EQ(CutTextWithEllipsis(text, 69, width), L"添加任...");
  EXPECT_EQ(CutTextWithEllipsis(text, 40, width), L"添...");
  EXPECT_EQ(CutTextWithEllipsis(text, 35, width), L"");  // not even one character and "..."
  EXPECT_EQ(CutTextWithEllipsis(text, 0, width), L"");
  EXPECT_EQ(CutTextWithEllipsis(L"", 5, width), L"");
  // A character outside the basic plane goes as a whole.
  const auto points = [](const std::wstring& t) {
    int n = 0;
    for (wchar_t c : t) n += c >= 0xDC00 && c <= 0xDFFF ? 0 : 10;
    return n;
  };
  EXPECT_EQ(CutTextWithEllipsis(L"ab\xD840\xDC0B" L"cdef", 60, points), L"ab\xD840\xDC0B...");
  EXPECT_EQ(CutTextWithEllipsis(L"ab\xD840\xDC0B" L"cdef", 59, points), L"ab...");
}

}  // namespace
