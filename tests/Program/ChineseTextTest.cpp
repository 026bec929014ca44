// The interface is Chinese: its captions must show real glyphs in the dialog
// fonts, not empty boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "TextWin32.h"

namespace {

// The pixels of one character drawn black on white in a 32x32 cell.
std::vector<COLORREF> DrawCharacter(const wchar_t* face, int weight, wchar_t character) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontW(-16, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT cell = {0, 0, 32, 32};
  FillRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 4, 4, &character, 1);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

int InkedPixels(const std::vector<COLORREF>& pixels) {
  int inked = 0;
  for (COLORREF pixel : pixels) inked += pixel != RGB(255, 255, 255);
  return inked;
}

TEST(ChineseText, DialogFontsDrawDistinctGlyphsForChineseCharacters) {
  // A font without the glyphs draws the same empty box for every character.
  // Bold captions (headers, default buttons) need the glyphs as much as
  // regular ones.
  for (const wchar_t* face : {L"Tahoma", L"MS Shell Dlg", L"SimSun"}) {
    for (int weight : {FW_NORMAL, FW_BOLD}) {
      const std::vector<COLORREF> first = DrawCharacter(face, weight, L'\x8F6C');   // 转
      const std::vector<COLORREF> second = DrawCharacter(face, weight, L'\x6362');  // 换
      EXPECT_GT(InkedPixels(first), 20) << "nothing drawn in " << lv::WideToUtf8(face) << " weight " << weight;
      EXPECT_NE(first, second) << "the same shape for two characters in " << lv::WideToUtf8(face) << " weight "
                               << weight;
    }
  }
}

}  // namespace
