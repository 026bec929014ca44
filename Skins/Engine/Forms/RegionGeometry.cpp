/*
 * Checks run in order: skin frame off, a menu loop, or no frame, icon or sizing frame keeps the
 * region; docking removes it; an extended border wins over zooming.
 */
#include "RegionGeometry.h"

namespace lv {

TFormRegionPlan PlanFormRegion(const TFormRegionInput& in) {
  if (!in.DrawNonClientArea || in.InMenuLoop) return {};
  if (!in.HasFormFrame && !in.Iconic && !in.SizingFrame) return {};
  if (in.Docked) return {TFormRegionKind::Remove, {}};
  const int f = in.FrameWidth;
  // Example: 800 x 600, frame 8, caption 23 gives {8, 31, 792, 592}.
  if (in.ExtBorder) return {TFormRegionKind::Rect, {f, f + in.SysCaption, in.Width - f, in.Height - f}};
  if (!in.Zoomed || in.MaxConstraints || in.MdiChild) return {TFormRegionKind::Shaped, {0, 0, in.Width, in.Height}};
  return {TFormRegionKind::Rect, {f, in.TopBorder, in.Width - f, in.Height - in.TopBorder}};
}

}  // namespace lv
