/*
 * Draws a speed button's glyph: a lone 32-bit image is blended in by its alpha, otherwise the
 * state's image is cut from the strip, made opaque and handed to the state-glyph drawing.
 */
#include "SpeedButtonGlyph.h"

#include <algorithm>

#include "SkinGdi.h"
#include "StdCtrls.h"
#include "ToolGlyphs.h"

namespace lv {

void DrawSpeedButtonGlyph(Bitmap32& target, TSpeedButton& button, const PixelRect& rect, int state) {
  TBitmap& glyph = button.Glyph();
  // At least 1, so the width division below never divides by zero.
  const int count = std::max(1, button.NumGlyphs());
  const int width = glyph.Width() / count, height = glyph.Height();
  if (glyph.Empty() || width <= 0 || height <= 0) return;
  const Bitmap32 strip = FromTBitmap(glyph);
  if (count == 1 && glyph.PixelFormat() == TBitmap::TPixelFormat::pf32bit) {
    BlendGlyphByAlpha(target, strip, rect.Left, rect.Top);
    return;
  }
  const int image = button.GlyphImage(state == 2);
  Bitmap32 picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, strip.Pixel(image * width + x, y) | 0xFF000000u);
  picture.PixelFormat = TPixelFormat::pf24bit;
  TStateGlyphStyle style;
  // A strip of several images is drawn as enabled even for a disabled button.
  style.Enabled = button.Enabled() || count > 1;
  DrawStateGlyph(picture, target, RectOfSize(rect.Left, rect.Top, width, height), state, style);
}

}  // namespace lv
