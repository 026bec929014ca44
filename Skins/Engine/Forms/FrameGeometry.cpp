/*
 * Works out a skinned form's caption height, whether a zoomed form takes the system caption
 * height, its maximized place and the sizing band under a point of an extended border; each
 * function is arithmetic on its arguments alone, with no shared state.
 */
#include "FrameGeometry.h"

#include <algorithm>

namespace lv {

int CaptionHeight(const TCaptionHeightInput& in) {
  // A caption needs both a frame and the full caption style, except that an iconic form always
  // gets one.
  if (!(in.HasFrame && in.FullCaption) && !in.Iconic) return 0;
  // Example: system height 20 and extended title 18 give max(24, 18) = 24.
  if (in.UseSystemCaptionHeight) return std::max(in.SystemCaptionHeight + 4, in.ExtTitleHeight);
  return in.ExtTitleHeight != 0 ? in.ExtTitleHeight : in.SystemCaptionHeight;
}

bool UsesSystemCaptionHeight(bool zoomed, int maxTitleHeight, int titleHeight, int systemCaptionHeight) {
  // Example: zoomed, maximized title 0 so the title height 22 is used, system 20; 22 < 24 gives
  // true.
  const int maximized = maxTitleHeight != 0 ? maxTitleHeight : titleHeight;
  return zoomed && maximized < systemCaptionHeight + 4;
}

TMaximizedPlace MaximizedPlace(int workWidth, int workHeight, int frameWidth, int titleOffset) {
  // Example: work area 1920x1040, frame 8, offset 4 give (-8, -12, 1936, 1060).
  return {-frameWidth, -frameWidth - titleOffset, workWidth + 2 * frameWidth, workHeight + 2 * frameWidth + titleOffset};
}

TSizingBand ExtBorderSizingBand(int x, int y, int width, int height, const PixelRect& margins, int frameWidth) {
  enum { none, top, bottom } row = none;
  if (y >= margins.Top && y <= margins.Top + 4) row = top;
  // This test runs after the top one, so where both rows overlap on a short window the bottom
  // wins.
  if (y >= height - frameWidth - margins.Bottom && y <= height - margins.Bottom) row = bottom;
  // The left side is tested before the right, so on a narrow window it wins; either side joins the
  // row found above into a corner.
  if (x >= margins.Left && x <= margins.Left + frameWidth)
    return row == top ? TSizingBand::TopLeft : row == bottom ? TSizingBand::BottomLeft : TSizingBand::Left;
  if (x >= width - frameWidth - margins.Right && x <= width - margins.Right)
    return row == top ? TSizingBand::TopRight : row == bottom ? TSizingBand::BottomRight : TSizingBand::Right;
  return row == top ? TSizingBand::Top : row == bottom ? TSizingBand::Bottom : TSizingBand::None;
}

}  // namespace lv
