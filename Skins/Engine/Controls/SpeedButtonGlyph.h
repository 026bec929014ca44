// The glyph of a skinned speed button, drawn into the button's picture. Kept
// apart from the bar handlers, whose framework header names the custom-draw
// states the glyph drawing spells its own way.
#pragma once

#include "Bitmap32.h"

namespace lv {

class TSpeedButton;

// The glyph at the rectangle's top-left for the button's state (0 normal,
// 1 hot, 2 pressed): a single 32-bit image blended by its alpha; otherwise
// the strip's image for the state without the colour of its bottom-left
// pixel.
void DrawSpeedButtonGlyph(Bitmap32& target, TSpeedButton& button, const PixelRect& rect, int state);

}  // namespace lv
