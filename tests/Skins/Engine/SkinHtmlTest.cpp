/*
 * Tests that TsHtml, given a bitmap and tag-marked text, paints the text on the bitmap's canvas
 * and returns a rectangle that matches what it painted. Each test fills a 640 x 320 canvas with
 * white and sets 9-point black Tahoma, then renders through Render. It then scans the 32-bit scan
 * lines for non-white pixels or for red and blue ones and compares them with the rectangle's right
 * and bottom. The cases cover nested style and font tags, broken markup, Chinese text measured
 * against GDI, the font left on the canvas afterwards, a scratch bitmap with no pixels, a null
 * bitmap and empty text.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "Graphics.h"
#include "PngWriter.h"
#include "SkinEngineTestSupport.h"
#include "SkinHtml.h"

namespace {

using namespace lv;

constexpr int kCanvasWidth = 640, kCanvasHeight = 320;

// A white bitmap whose canvas writes in 9-point Tahoma, black.
void PrepareCanvas(TBitmap& bitmap) {
  bitmap.SetSize(kCanvasWidth, kCanvasHeight);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect({0, 0, kCanvasWidth, kCanvasHeight});
  canvas.Font().SetName("Tahoma");
  canvas.Font().SetSize(9);
  canvas.Font().SetColor(clBlack);
  canvas.Font().SetStyle(0);
}

// The rectangle given to Init has zero size at (left, top). The tests read the returned right and
// bottom as the far edges of the laid-out text in canvas coordinates, so the offset is included.
RECT Render(TBitmap* bitmap, const std::wstring& text, int left = 0, int top = 0) {
  TsHtml html;
  html.Init(bitmap, text, {left, top, left, top});
  return html.Render();
}

// Where the bitmap is not white (right and bottom just outside); empty when
// it is white all over.
RECT NonWhiteBounds(TBitmap& bitmap) {
  // Starts inverted so the first non-white pixel sets all four edges. If no pixel is found, left
  // (640) stays above right (0), which is what the "nothing was written" assertion checks.
  RECT ink{kCanvasWidth, kCanvasHeight, 0, 0};
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Only the low 24 colour bits decide whiteness; the top byte is ignored.
      if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) continue;
      ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
             std::max<LONG>(ink.bottom, y + 1)};
    }
  }
  return ink;
}

void SaveBitmapPng(TBitmap& bitmap, const std::string& path) {
  RgbaImage image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Each pixel's bits 16-23, 8-15 and 0-7 become the red, green and blue bytes, and alpha is
      // always 255.
      image.pixels.insert(image.pixels.end(), {std::uint8_t(row[x] >> 16), std::uint8_t(row[x] >> 8),
                                               std::uint8_t(row[x]), 255});
    }
  }
  WritePng(image, path);
}

TEST(SkinHtml, TheMeasuredSizeIsWhatThePaintingCovers) {
  const wchar_t* const texts[] = {
      L"\u4EFB\u52A1\u5217\u8868\uFF1A\u8F6C\u6362\u6240\u6709\u6587\u4EF6",
      L"<B>\u5F00\u59CB</B> \u8F6C\u6362<BR><I>\u9009\u4E2D</I>\u7684<U>\u4EFB\u52A1</U>",
      L"<FONT SIZE=+6 COLOR=RED FACE=\"Tahoma\">Big red</FONT> small<P>para<BR><BR>two below",
      L"<font size=99999999999999>huge</font> <FONT SIZE=x>bad <FONT COLOR=#FFFFFFFFFFFF>colour",
      L"a<<b <b >c</p> <unknown> d<e",
  };
  // The texts range from plain Chinese, through bold, italic, underline, breaks and font tags, to
  // out-of-range sizes and colours, stray angle brackets and unknown tags. Every one must still
  // paint something inside its measure.
  for (size_t n = 0; n < std::size(texts); ++n) {
    SCOPED_TRACE(testing::Message() << "text #" << n);
    const wchar_t* const text = texts[n];
    TBitmap bitmap;
    PrepareCanvas(bitmap);
    const RECT measured = Render(&bitmap, text, 3, 4);
    const RECT ink = NonWhiteBounds(bitmap);
    ASSERT_LT(ink.left, ink.right) << "nothing was written";
    // Rendered at (3, 4), so no ink may lie above or left of that origin.
    EXPECT_GE(ink.left, 3);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.right, measured.right);
    EXPECT_LE(ink.bottom, measured.bottom);
    // The measured size is not much more than the text either: the last
    // line's ink ends within a few pixels of its measured end.
    EXPECT_GT(ink.right, measured.right - 12);
    EXPECT_GT(ink.bottom, measured.bottom - 8);
    // Only text #1, the styled one, is written out for a person to look at.
    if (n == 1) SaveBitmapPng(bitmap, "SkinHtml-styles.png");
  }
}

TEST(SkinHtml, ChineseTextIsMeasuredAndWrittenWhole) {
  const std::wstring chinese = L"\u8F6C\u6362\u5B8C\u6210\uFF0C\u5171\u5341\u4E2A\u6587\u4EF6";
  TBitmap bitmap;
  PrepareCanvas(bitmap);
  SIZE whole{};
  GetTextExtentPoint32W(bitmap.Canvas().Handle(), chinese.c_str(), static_cast<int>(chinese.size()), &whole);
  // GetTextExtentPoint32W used the canvas font before rendering. The empty bold pair must change
  // neither width nor height, so the text is measured as one run in the plain font.
  const RECT measured = Render(&bitmap, L"<B></B>" + chinese);
  EXPECT_EQ(measured.right, whole.cx);
  EXPECT_EQ(measured.bottom, whole.cy);
  // Ink reaches into the last character's cell.
  SIZE last{};
  GetTextExtentPoint32W(bitmap.Canvas().Handle(), L"\u4EF6", 1, &last);
  // Ink past the start of the last character's cell shows the final character was drawn.
  EXPECT_GT(NonWhiteBounds(bitmap).right, whole.cx - last.cx);
}

TEST(SkinHtml, FontTagsPaintInTheirColourAndTheCanvasKeepsTheLastFont) {
  TBitmap bitmap;
  PrepareCanvas(bitmap);
  // The trailing bold and blue font tags have no text after them. They must draw nothing, yet they
  // change the font left on the canvas. The size returns to 9 because the sized font tag was
  // closed.
  const RECT measured = Render(&bitmap, L"<FONT COLOR=\"#FF0000\" SIZE=+3>RRRR</FONT>kkkk<B><FONT COLOR=BLUE>");
  int red = 0, blue = 0;
  for (int y = 0; y < kCanvasHeight; ++y) {
    const std::uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < kCanvasWidth; ++x) {
      const unsigned b = row[x] & 0xFF, g = (row[x] >> 8) & 0xFF, r = (row[x] >> 16) & 0xFF;
      // Loose thresholds let anti-aliased edge pixels of the letters count.
      if (r > 180 && g < 80 && b < 80) ++red;
      if (b > 180 && g < 80 && r < 80) ++blue;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(blue, 0);  // nothing was written in blue
  EXPECT_GT(measured.right, 0);
  TFont& font = bitmap.Canvas().Font();
  EXPECT_EQ(font.Color(), clBlue);
  EXPECT_EQ(font.Style(), TFontStyles{fsBold});
  EXPECT_EQ(font.Size(), 9);
  EXPECT_EQ(font.Name(), "Tahoma");
}

TEST(SkinHtml, AnEmptyScratchBitmapMeasuresLikeAPaintedOne) {
  const std::wstring text = L"<B>\u63D0\u793A</B><BR><FONT SIZE=14>\u8F6C\u6362</FONT>";
  TBitmap painted;
  PrepareCanvas(painted);
  const RECT expected = Render(&painted, text);

  TBitmap scratch;
  // The scratch bitmap has no size, only the same font. Its measure must equal the painted one and
  // it must stay empty.
  scratch.Canvas().Font().SetName("Tahoma");
  scratch.Canvas().Font().SetSize(9);
  const RECT measured = Render(&scratch, text);
  EXPECT_EQ(measured.right, expected.right);
  EXPECT_EQ(measured.bottom, expected.bottom);
  EXPECT_TRUE(scratch.Empty());

  // A null bitmap measures nothing: the bottom stays at the given top.
  EXPECT_EQ(Render(nullptr, text, 2, 5).bottom, 5);
  const RECT empty = Render(&painted, L"", 2, 5);
  // Empty text gives a right of 0, not the left of 2, and a bottom equal to the top.
  EXPECT_EQ(empty.right, 0);
  EXPECT_EQ(empty.bottom, 5);
}

}  // namespace
