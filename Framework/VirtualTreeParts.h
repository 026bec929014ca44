// What the files of the virtual tree share: margins, colour fills, text
// formats, the keyboard's shift state and a flicker-free paint buffer.
#pragma once

#include <windows.h>

#include <algorithm>

#include "VirtualTrees.h"

namespace lv::vtree {

constexpr int kMargin = 4;        // left of a row's first content
constexpr int kTextMargin = 4;    // around a cell's text
constexpr int kButtonSize = 9;    // the expand button's square
constexpr int kSortGlyphSize = 8;  // the header's own sort triangle
constexpr int kDividerGrip = 3;   // pixels either side of a header divider that grab it

inline int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Fills with a colour without touching a canvas's brush.
inline void FillColor(HDC dc, const RECT& rect, TColor color) {
  SetDCBrushColor(dc, ColorToRGB(color));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

inline void FrameColor(HDC dc, const RECT& rect, TColor color) {
  SetDCBrushColor(dc, ColorToRGB(color));
  ::FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

inline UINT TextFormat(TAlignment alignment, bool wrap = false) {
  UINT format = (wrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (alignment == TAlignment::taRightJustify) format |= DT_RIGHT;
  if (alignment == TAlignment::taCenter) format |= DT_CENTER;
  return format;
}

inline unsigned ShiftFromKeyboard() {
  unsigned shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= scAlt;
  return shift;
}

// Paints into a memory bitmap the size of rect and copies it to dc when done,
// so that a repainted row never flickers.
class TBufferedPaint {
public:
  TBufferedPaint(HDC dc, const RECT& rect) : target_(dc), rect_(rect) {
    memory_ = CreateCompatibleDC(dc);
    bitmap_ = CreateCompatibleBitmap(dc, std::max(1L, rect.right - rect.left), std::max(1L, rect.bottom - rect.top));
    old_ = SelectObject(memory_, bitmap_);
    SetViewportOrgEx(memory_, -rect.left, -rect.top, nullptr);
  }
  ~TBufferedPaint() {
    SetViewportOrgEx(memory_, 0, 0, nullptr);
    BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, memory_, 0, 0,
           SRCCOPY);
    SelectObject(memory_, old_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
  }
  TBufferedPaint(const TBufferedPaint&) = delete;
  TBufferedPaint& operator=(const TBufferedPaint&) = delete;
  HDC Dc() const { return memory_; }

private:
  HDC target_;
  RECT rect_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace lv::vtree
