/*
 * Turns a button's size, state, style bits and measured caption and glyph sizes into state
 * indexes, text formats, image choices and rectangles, with no window or device context involved.
 * The window handlers read the live values, fill the input structs, call these functions and
 * convert the returned PixelRect to a RECT. A pressed state moves each returned rectangle by (1,
 * 1), so the caption and glyph move with the sunken face. Positions come from integer halves, so
 * an odd leftover pixel lands on the far side.
 */
#include "ButtonGeometry.h"

#include <algorithm>

namespace lv {

// Example: exStyle 0x2000 gives 0x1 | 0x40 | 0x10 | 0x20000 = 0x20051; all other extended style
// bits are ignored.
unsigned ButtonCaptionFormat(std::uint32_t exStyle) {
  unsigned format = btfCenter | btfExpandTabs | btfWordBreak;
  if ((exStyle & kRtlReadingExStyle) != 0) format |= btfRtlReading;
  return format;
}

// Pressed is tested first, so a pushed button reports 2 even while disabled; only after that does
// disabled mask focus and default.
int ButtonStateIndex(const TButtonStateInput& in) {
  if (in.Pressed) return 2;
  if (!in.Enabled) return 0;
  if (in.Focused || in.IsDefault) return 1;
  return 0;
}

// Example: a bare window of type 0x1 or 0xD is a default one, 0xB and 0x0 are not; a framework
// button is one only for exactly 0x1.
bool ButtonIsDefault(std::uint32_t style, bool frameworkButton) {
  const std::uint32_t type = style & 0xF;  // BS_TYPEMASK
  if (frameworkButton) return type == 0x1;  // BS_DEFPUSHBUTTON
  // An owner-drawn button (BS_OWNERDRAW, 0xB) has that bit too without being
  // a default button: it is drawn as a plain one.
  return (type & 0x1) != 0 && type != 0xB;
}

// Example: width 75, height 23, caption 40x13: left 17, top 5, rect {16, 5, 60, 18}; pressed gives
// {17, 6, 61, 19}.
PixelRect ButtonCaptionRect(int width, int height, int captionWidth, int captionHeight, bool pressed) {
  const int left = (width - captionWidth) / 2;
  const int top = (height - captionHeight) / 2;
  PixelRect r{left - 1, top, width - left + 2, height - top};
  if (pressed) r = r.Offset(1, 1);
  return r;
}

// Example: width 75 allows 73 without a glyph and 59 beside a 16-wide glyph; a glyph wider than
// the button gives 0.
int ButtonMaxCaptionWidth(int width, int glyphWidth, bool emptyCaption) {
  if (emptyCaption) return 0;
  if (glyphWidth == 0) return width - 2;
  return std::max(0, width - glyphWidth);
}

PixelRect BareGlyphCaptionRect(const PixelRect& caption, int glyphWidth) {
  if (glyphWidth == 0) return caption;
  return caption.Offset(glyphWidth / 2 + 1, 0);
}

// Example: caption Left 25, a 16x16 glyph, height 23: right 23, top 3, rect {7, 3, 23, 19}, one
// pixel lower when pressed.
PixelRect BareGlyphRect(const PixelRect& caption, int height, int glyphWidth, int glyphHeight, bool pressed) {
  if (glyphWidth == 0) return {};
  const int right = caption.Left - 2;
  const int top = (height - glyphHeight) / 2 + (pressed ? 1 : 0);
  return {right - glyphWidth, top, right, top + glyphHeight};
}

// Example: width 100, margin 4, spacing 4, a 16x16 glyph on the left: 100 - 8 - 20 = 72; a top or
// bottom layout keeps 92.
int BitBtnMaxCaptionWidth(int width, int margin, int spacing, TButtonLayout layout, int glyphWidth,
                          int glyphHeight, bool emptyCaption) {
  if (emptyCaption) return 0;
  int result = width - 2 * margin;
  if ((layout == blGlyphLeft || layout == blGlyphRight) && glyphHeight != 0) result -= glyphWidth + spacing;
  return result;
}

// Disabled is tested first: with 2 or more images a disabled pressed button shows image 1; a
// single-image strip always shows 0.
int BitBtnGlyphImage(int numGlyphs, bool enabled, bool pressed) {
  if (!enabled && numGlyphs >= 2) return 1;
  if (pressed && numGlyphs >= 3) return 2;
  return 0;
}

// Example: width 100, height 30, glyph 16x16, caption 40x13, spacing 4: blGlyphLeft gives left
// (100-16-40-4)/2 = 20, top 7; blGlyphRight gives left (100-16+4+40)/2 = 64.
PixelRect BitBtnGlyphRect(const TBitBtnPlace& p) {
  const int gw = p.GlyphWidth, gh = p.GlyphHeight, cw = p.CaptionWidth, ch = p.CaptionHeight;
  const int s = gw > 0 && !p.EmptyCaption ? p.Spacing : 0;
  int left = 0, top = 0;
  switch (p.Layout) {
    case blGlyphLeft:
      left = (p.Width - gw - cw - s) / 2;
      top = (p.Height - gh) / 2;
      break;
    case blGlyphRight:
      left = (p.Width - gw + s + cw) / 2;
      top = (p.Height - gh) / 2;
      break;
    case blGlyphTop:
      left = (p.Width - gw) / 2 + 1;
      top = (p.Height - gh - ch - s) / 2;
      break;
    case blGlyphBottom:
      left = (p.Width - gw) / 2 + 1;
      top = p.Height - gh - (p.Height - gh - ch - s) / 2;
      break;
  }
  const PixelRect r = RectOfSize(left, top, gw, gh);
  return p.Pressed ? r.Offset(1, 1) : r;
}

// Only the Caption part of the shared layout is used, with zero margins and spacing and centre
// alignment.
PixelRect BitBtnCaptionRect(const TBitBtnPlace& p) {
  const PixelRect r = CalcGlyphCaptionLayout({0, 0, p.Width, p.Height}, p.GlyphWidth, p.GlyphHeight,
                                             p.CaptionWidth, p.CaptionHeight, 0, 0, 0, baCenter, p.Layout)
                          .Caption;
  return p.Pressed ? r.Offset(1, 1) : r;
}

// Example: width 100, height 30, a 16x16 image: biaLeft with MarginLeft 2 gives left 5, top 7;
// biaRight with MarginRight 0 gives left 81.
PixelRect ButtonImageRect(const TButtonImagePlace& p) {
  if (!p.HasImages) return {};
  const int iw = p.ImageWidth, ih = p.ImageHeight;
  int left = (p.Width - iw) / 2, top = (p.Height - ih) / 2;
  switch (p.Alignment) {
    case biaLeft: left = p.MarginLeft + 3; break;
    case biaRight: left = p.Width - p.MarginRight - 3 - iw; break;
    case biaTop: top = p.MarginTop + 3; break;
    case biaBottom: top = p.Height - p.MarginBottom - 3 - ih; break;
    case biaCenter: break;
  }
  const PixelRect r = RectOfSize(left, top, iw, ih);
  return p.Pressed ? r.Offset(1, 1) : r;
}

PixelRect ButtonImageCaptionRect(const TButtonImagePlace& p, int captionWidth, int captionHeight) {
  const int w = captionWidth, h = captionHeight, iw = p.ImageWidth, ih = p.ImageHeight;
  // Centred both ways, each far edge as far from its side as the near one.
  int left = (p.Width - w) / 2, right = p.Width - (p.Width - w) / 2;
  int top = (p.Height - h) / 2, bottom = p.Height - (p.Height - h) / 2;
  if (p.HasImages) {
    switch (p.Alignment) {
      case biaLeft:
        // Example: width 100, MarginLeft 2, a 16-wide image, caption 40: room starts at 21, left =
        // 21 + 39/2 = 40, right 80, returned as 39..82.
        left = p.MarginLeft + 3 + iw + (p.Width - (p.MarginLeft + 3 + iw) - w) / 2;
        right = left + w;
        break;
      case biaRight:
        left = (p.Width - (p.MarginRight + 3 + iw) - w) / 2;
        right = left + w;
        break;
      case biaTop:
        top = p.MarginTop + 3 + ih + (p.Height - (p.MarginTop + 3 + ih) - h) / 2;
        bottom = top + h;
        break;
      case biaBottom:
        top = (p.Height - (p.MarginBottom + 3 + ih) - h) / 2;
        bottom = top + h;
        break;
      case biaCenter: break;
    }
  }
  const PixelRect r{left - 1, top, right + 2, bottom};
  return p.Pressed ? r.Offset(1, 1) : r;
}

// Example: Hot 3 with count 3 lies outside the list, so Normal is returned; a Disabled of -1 falls
// back the same way.
int ButtonImageIndex(const TButtonImageIndexes& indexes, int count, const TButtonImageState& state) {
  int index = indexes.Normal;
  if (!state.Enabled) index = indexes.Disabled;
  else if (state.Pressed) index = indexes.Pressed;
  else if (state.Focused) index = indexes.Selected;
  else if (state.StateIndex == 1) index = indexes.Hot;
  return index >= 0 && index < count ? index : indexes.Normal;
}

}  // namespace lv
