/*
 * Holds the window-state arithmetic. A drag snaps through four one-axis snaps, right and bottom
 * before left and top. A stretched form's vertical move is restored from its saved top and height.
 */
#include "WindowStateGeometry.h"

#include <cstdlib>

namespace lv {

void SnapCoordinate(int& coordinate, int edge, int distance, int extent) {
  if (std::abs(coordinate + extent - edge) < distance) coordinate = edge - extent;
}

TFormPlacement SnapToWorkArea(TFormPlacement proposed, TFormExtent form, const PixelRect& workArea, int buffer,
                              TSnapMargins margins) {
  TFormPlacement p = proposed;
  SnapCoordinate(p.X, workArea.Right, buffer, form.Width + margins.Side);
  SnapCoordinate(p.Y, workArea.Bottom, buffer, form.Height + margins.Side);
  SnapCoordinate(p.X, workArea.Left, buffer, -margins.Side);
  SnapCoordinate(p.Y, workArea.Top, buffer, -margins.Top);
  return p;
}

TVerticalMove UnstretchHeight(TVerticalMove proposed, int currentTop, int savedTop, int savedHeight) {
  // Example: current top 0, saved top 100, proposed height 800 gives Y 100 and height 700, so the
  // bottom stays at 800.
  if (proposed.Y == currentTop) return {savedTop, proposed.Height - (savedTop - currentTop)};
  return {proposed.Y, savedHeight};
}

bool HideAnimates(const TacFormAnimation& hide) { return hide.Active && AnimationSteps(hide.Time) > 0; }

}  // namespace lv
