/*
 * Pure arithmetic behind the combo handlers: each function works only from the styles and sizes
 * passed in, so none reads or changes a window, and they can be called in any order.
 */
#include "ComboGeometry.h"

#include "SkinMasks.h"

namespace lv {

PixelRect ComboButtonRect(std::uint32_t style, std::uint32_t exStyle, int width, int height, int buttonWidth) {
  const int w = (style & ComboStyleDropDown) != 0 && buttonWidth > 0 ? buttonWidth : 0;
  // E.g. a 120×24 drop-down with buttonWidth 17 gives left 101 and {101, 2, 118, 22}; a height of
  // 3 gives bottom 1, lifted to 2.
  const int left = (exStyle & ComboExStyleRtlReading) != 0 ? 2 : width - w - 2;
  PixelRect r{left, 2, left + w, height - 2};
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

int ComboGlyphHeight(const TsMaskData* glyphMask) { return glyphMask ? MaskImageHeight(*glyphMask) : 16; }

TGlyphPlace ComboGlyphPlace(const PixelRect& button, int frameWidth, int glyphHeight, int windowHeight) {
  return {button.Left + (button.Width() - frameWidth) / 2, (windowHeight - glyphHeight) / 2};
}

int ComboButtonState(bool listOpen, bool active, bool hovered) {
  if (listOpen) return 2;
  return active || hovered ? 1 : 0;
}

PixelRect ComboTextRect(std::uint32_t exStyle, int width, int height, const PixelRect& button) {
  if ((exStyle & ComboExStyleRtlReading) != 0) return {button.Right, 3, width - 3, height - 3};
  return {3, 3, button.Left, height - 3};
}

int MdiThumbScrollPixels(int position, int minimum, int lastSent) { return position - minimum - lastSent; }

}  // namespace lv
