// What window region a skinned form gets: none of ours (the region stays as
// it is), none at all, the frame's shape (a rectangle with the border mask's
// key-colour corners cut out) or a plain rectangle. Platform-free.
#pragma once

#include "Bitmap32.h"

namespace lv {

enum class TFormRegionKind {
  Keep,    // the provider leaves the region alone
  Remove,  // no region (a docked form)
  Shaped,  // the whole window less the cut-outs of the frame's corners
  Rect,    // the rectangle of the plan
};

struct TFormRegionInput {
  bool DrawNonClientArea = true;
  bool InMenuLoop = false;
  bool HasFormFrame = true;
  bool SizingFrame = false;  // WS_THICKFRAME
  bool Iconic = false;
  bool Docked = false;
  bool ExtBorder = false;
  bool Zoomed = false;
  bool MaxConstraints = false;  // Constraints.MaxWidth or MaxHeight set
  bool MdiChild = false;
  int Width = 0, Height = 0;  // the window's size
  int FrameWidth = 0;         // the system frame's width
  int TopBorder = 0;          // the system frame's top (0 with an extended border)
  int SysCaption = 0;         // the system caption's height
};

struct TFormRegionPlan {
  TFormRegionKind Kind = TFormRegionKind::Keep;
  PixelRect Rect{};
};

// With an extended border only the client area and menu line stay (the
// window's own frame and caption are the border window's); a zoomed form
// without one loses its system frame; otherwise the frame's shape.
TFormRegionPlan PlanFormRegion(const TFormRegionInput& in);

}  // namespace lv
