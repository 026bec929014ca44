/*
 * Computes, without any window, what the small control handlers paint and where. This covers the
 * glyph state and mask name of check boxes and radio buttons, caption placement, group box
 * captions, up-down button halves, link text and image corners. Each function takes plain numbers
 * or style bits and returns a rectangle, point, flag set or index. Each result depends only on the
 * arguments. The handlers feed in sizes read from their windows and draw the results.
 */
#include "SmallGeometry.h"

#include <algorithm>

namespace lv {

namespace {
// Local copies of the DrawText flag values, so this file needs no Windows header.
constexpr std::uint32_t kDtCenter = 0x0001;
constexpr std::uint32_t kDtRight = 0x0002;
constexpr std::uint32_t kDtWordBreak = 0x0010;
constexpr std::uint32_t kDtSingleLine = 0x0020;
constexpr std::uint32_t kDtRtlReading = 0x20000;
}  // namespace

int CheckStateOf(std::uint32_t buttonState) {
  // Indeterminate wins over checked: a state of 3 (checked and indeterminate) gives 2.
  if (buttonState & kButtonStateIndeterminate) return 2;
  return (buttonState & kButtonStateChecked) ? 1 : 0;
}

int CheckGlyphStateOf(std::uint32_t buttonState, bool hovered) {
  // Pushed wins over focus and hover, so a pressed focused box shows state 2.
  if (buttonState & kButtonStatePushed) return 2;
  if (buttonState & kButtonStateFocus) return 1;
  return hovered ? 1 : 0;
}

bool IsRadioButtonStyle(std::uint32_t style) {
  // Types 4 (BS_RADIOBUTTON) and 9 (BS_AUTORADIOBUTTON) and no other of the
  // sixteen: 5, 6, 7, 0xC..0xF share bits with them.
  return ((style & 4) == 4 || (style & 9) == 9) && (style & 3) != 3 && (style & 2) == 0 && (style & 5) != 5;
}

std::string CheckGlyphMaskName(std::uint32_t style, int checkState) {
  // The indeterminate glyph is the same "BOXGRAYED" mask for both kinds of button.
  if (checkState == 2) return "BOXGRAYED";
  const bool radio = IsRadioButtonStyle(style);
  if (checkState == 1) return radio ? "RADIOCHECKED" : "BOXCHECKED";
  return radio ? "RADIOUNCHECKED" : "BOXUNCHECKED";
}

SmallSize CheckGlyphSize(const TsMaskData& mask) {
  // An own image of 60 x 40 gives a 20 x 20 glyph (three columns, two rows).
  if (mask.OwnImage) return {mask.OwnImage->Width() / 3, mask.OwnImage->Height() / 2};
  const int count = mask.ImageCount <= 0 ? 1 : mask.ImageCount;
  // A master rectangle 60 wide with ImageCount 3 and MaskType 1 over 40 rows gives 20 x 20;
  // MaskType -1 gives height 0.
  const int height = mask.MaskType < 0 ? 0 : mask.MaskRect.Height() / (mask.MaskType + 1);
  return {mask.MaskRect.Width() / count, height};
}

PixelRect CheckGlyphRect(int width, int height, SmallSize glyph, bool leftText) {
  // The top is negative when the glyph is taller than the window, so the glyph is clipped evenly
  // above and below.
  const int top = (height - glyph.Height) / 2;
  const int left = leftText ? width - glyph.Width : 0;
  return RectOfSize(left, top, glyph.Width, glyph.Height);
}

CheckTextPlace PlaceCheckText(int width, int height, int glyphWidth, SmallSize textSize, bool multiLine,
                              bool leftText, bool rtlReading) {
  // The top is clamped at 0, so text taller than the window starts at the top edge. For width 100,
  // height 20, glyph 13 and text 40 x 14: top 3, bottom 17.
  const int top = std::max((height - textSize.Height) / 2, 0);
  const int bottom = height - top;
  CheckTextPlace place;
  std::uint32_t extra = 0;
  if (!leftText) {
    const int left = glyphWidth + 4;
    // The text starts 4 pixels right of the glyph and is nudged up 1 pixel (and left 1 when
    // multi-line): the example above gives {17, 2, 57, 16}.
    place.Rect = {left, top, left + textSize.Width, bottom};
    place.Rect = place.Rect.Offset(multiLine ? -1 : 0, -1);
  } else if (rtlReading) {
    // Right-to-left with the glyph on the right: the text ends 6 pixels before the glyph and is
    // right-aligned only on a single line.
    const int right = width - glyphWidth - 6;
    place.Rect = {right - textSize.Width, top, right, bottom};
    extra = kDtRtlReading | (multiLine ? 0 : kDtRight);
  } else {
    place.Rect = {2, top, textSize.Width + 2, bottom};
  }
  // Multi-line captions wrap and centre; single-line ones use DT_SINGLELINE, plus any
  // right-to-left bits chosen above.
  place.Flags = extra | (multiLine ? kDtWordBreak | kDtCenter : kDtSingleLine);
  return place;
}

PixelRect GroupCaptionRect(int width, SmallSize text, bool rtlReading) {
  PixelRect r;
  r.Left = rtlReading ? width - text.Width - 14 : 6;
  r.Top = 0;
  // For width 200 and text 50 x 13, left to right: {6, 0, 64, 15}; right to left, Left is 136 and
  // Right is 194.
  r.Bottom = std::max(4, text.Height) + 2;
  r.Right = r.Left + text.Width + 8;
  if (r.Right > width) r.Right = width - 1;
  return r;
}

SpinButtonRects SpinButtons(int width, int height, int leftOffset, bool vertical) {
  // For height 21 the first button is rows 0 to 11 and the second rows 10 to 21, so both take
  // middle row 10.
  if (vertical)
    return {{leftOffset, 0, width, height / 2 + height % 2}, {leftOffset, height / 2, width, height}};
  return {{0, 0, width / 2 + width % 2, height}, {width / 2, 0, width, height}};
}

int SpinButtonUnder(int width, int height, bool vertical, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // For height 21, rows 0 to 10 (y < 11) are the first button and rows 11 to 20 the second.
  if (vertical) return y < height - height / 2 ? 1 : 2;
  return x < width - width / 2 ? 1 : 2;
}

std::wstring StripLinkAnchors(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'<') {
      std::size_t j = i + 1;
      if (j < text.size() && text[j] == L'/') ++j;
      // An anchor is "<a" or "</a" followed by '>', space or tab; "<ab>" or "<b>" is copied
      // unchanged.
      const bool anchor = j + 1 < text.size() && (text[j] == L'a' || text[j] == L'A') &&
                          (text[j + 1] == L'>' || text[j + 1] == L' ' || text[j + 1] == L'\t');
      if (anchor) {
        const std::size_t close = text.find(L'>', j);
        // A tag with no closing '>' is not stripped, and its '<' is kept as text.
        if (close != std::wstring::npos) {
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

SmallPoint CentreIn(const PixelRect& rect, SmallSize image) {
  // Rect {0, 0, 21, 10} and image 10 x 4 give (5, 3); an image larger than the rectangle gives
  // negative offsets.
  return {rect.Left + (rect.Width() - image.Width) / 2, rect.Top + (rect.Height() - image.Height) / 2};
}

SmallPoint GripImagePlace(int width, int height, SmallSize image) {
  // An image larger than the window is pinned at 0 instead of going above or left of the origin.
  return {std::max(width - image.Width, 0), std::max(height - image.Height, 0)};
}

}  // namespace lv
