/*
 * Tells whether a frame's rectangle reaches outside its parent's client area.
 */
#include "FrameAdapterGeometry.h"

namespace lv {

bool FrameHalfVisible(const PixelRect& bounds, const PixelRect& parentClient) {
  return !parentClient.Contains(bounds.Left + 1, bounds.Top + 1) ||
         !parentClient.Contains(bounds.Right - 1, bounds.Bottom - 1);
}

}  // namespace lv
