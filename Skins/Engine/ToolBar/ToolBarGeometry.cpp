/*
 * Works out, without touching any window, the figures for painting a skinned tool bar's button:
 * which skin frame it uses, what its custom-draw state is, where its caption, drop-down arrow
 * glyph and separator divider go, and which button is hot. Each function is pure and works only on
 * the numbers and flags it is given.
 */
#include "ToolBarGeometry.h"

namespace lv {

int BarButtonStateIndex(unsigned drawState, bool marked, bool indeterminate) {
  // Only when nothing but the disabled bit may be set does the button keep the normal frame, so a
  // disabled button with no other state paints as normal.
  if (!marked && !indeterminate && (drawState & ~kBarDrawDisabled) == 0) return 0;
  // Any other bit reaching this line, for example the hot bit 0x40 alone, falls through to the hot
  // frame 1.
  if (marked || indeterminate || (drawState & (kBarDrawSelected | kBarDrawChecked)) != 0) return 2;
  return 1;
}

unsigned BarButtonDrawState(unsigned drawState, bool tracksHot, bool isHotButton) {
  return tracksHot && isHotButton ? drawState | kBarDrawHot : drawState;
}

int BarArrowState(bool droppedWithMenu, bool down, unsigned drawState) {
  if (droppedWithMenu || down) return 2;
  return (drawState & kBarDrawHot) != 0 ? 1 : 0;
}

PixelRect BarCaptionRect(const TBarButtonFacts& f) {
  const int content = f.Width - f.ArrowWidth;
  PixelRect r;
  if (f.List) {
    r.Left = f.HasImages && f.ImageIndex >= 0 ? f.ImageWidth + 6 : 1;
    r.Top = 2;
    r.Right = content - 2;
    r.Bottom = f.Height - 2;
  } else {
    int border = 0;
    if (f.HasImages) {
      border = (f.Height - f.ImageHeight - f.LineHeight - 3) / 2;
      r.Top = border + f.ImageHeight + 3;
    } else {
      border = (f.Height - f.LineHeight) / 2;
      r.Top = border;
    }
    // For example, a 40-wide button with no arrow and a 20-wide caption gives margin 10, so Left 9
    // and Right 32. With images, Height 36, ImageHeight 16 and LineHeight 13 give border
    // (36-16-13-3)/2 = 2, Top 21 and Bottom 34.
    const int margin = (content - f.CaptionWidth) / 2;
    r.Left = margin - 1;
    r.Right = content - margin + 2;
    r.Bottom = f.Height - border;
  }
  return f.StateIndex == 2 ? r.Offset(1, 1) : r;
}

TPixelPoint BarArrowGlyphPlace(int buttonWidth, int arrowWidth, int buttonHeight, int glyphWidth, int glyphHeight) {
  const int content = buttonWidth - arrowWidth;
  // For example, a width of 40, an arrow of 15, a height of 22 and a 7x4 glyph give content 25 and
  // the point (2+25+2, 9) = (29, 9).
  return {(arrowWidth - 3 - glyphWidth) / 2 + content + 2, (buttonHeight - glyphHeight) / 2};
}

PixelRect BarDividerRect(int width, int height) { return {width / 2 - 2, 2, width / 2 + 2, height - 2}; }

int NextHotButton(int hot, int at, bool atEnabled) {
  // If the mouse is over no button (-1), hot becomes -1. If it is over a disabled button, the
  // current hot button stays.
  if (at == hot) return hot;
  return at == -1 || atEnabled ? at : hot;
}

}  // namespace lv
