// The decisions of the frame adapter (FrameAdapter.cpp), free of any window:
// when a frame counts as half visible in its parent (its background, taken
// from the parent, must then be painted again at every paint).
#pragma once

#include "Bitmap32.h"

namespace lv {

// A frame (its bounds in its parent's client coordinates) is half visible when
// the point one pixel in from its top-left corner, or its bottom-right corner
// pixel, lies outside the parent's client rectangle.
bool FrameHalfVisible(const PixelRect& bounds, const PixelRect& parentClient);

}  // namespace lv
