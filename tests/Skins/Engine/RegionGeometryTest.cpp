/*
 * Checks PlanFormRegion, which turns a description of a form's frame and state into a plan: keep
 * the current region, remove it, clip to a rectangle, or shape it by the frame. Every case starts
 * from one sizeable 400×300 form and changes a few inputs, so each row shows what that change
 * alone does.
 */
#include "RegionGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::TFormRegionInput;
using lv::TFormRegionKind;

// Baseline inputs; the fields left at their defaults must already allow a shaped region, since the
// first case changes nothing and expects Shaped.
TFormRegionInput Sizeable() {
  TFormRegionInput in;
  in.SizingFrame = true;
  in.Width = 400;
  in.Height = 300;
  in.FrameWidth = 4;
  in.TopBorder = 4;
  in.SysCaption = 23;
  return in;
}

TEST(RegionGeometry, WhichRegionAFormGets) {
  struct Case {
    const char* what;
    // A plain function pointer, so each row's captureless lambda converts to it.
    void (*change)(TFormRegionInput&);
    TFormRegionKind kind;
    lv::PixelRect rect;
  };
  // A zoomed form is cut in by 4 on the left, right, top and bottom, giving {4,4,396,296}. With an
  // extended border and no top border, the top drops to 27, which is 4 plus the 23-pixel caption.
  const Case cases[] = {
      {"a normal form gets the frame's shape", [](TFormRegionInput&) {}, TFormRegionKind::Shaped, {0, 0, 400, 300}},
      {"without the skinned frame nothing changes", [](TFormRegionInput& in) { in.DrawNonClientArea = false; },
       TFormRegionKind::Keep, {}},
      {"nor while a menu loop runs", [](TFormRegionInput& in) { in.InMenuLoop = true; }, TFormRegionKind::Keep, {}},
      {"nor for a form with neither frame nor sizing border",
       [](TFormRegionInput& in) { in.HasFormFrame = false, in.SizingFrame = false; }, TFormRegionKind::Keep, {}},
      {"a frameless form with a sizing border is shaped", [](TFormRegionInput& in) { in.HasFormFrame = false; },
       TFormRegionKind::Shaped, {0, 0, 400, 300}},
      {"a frameless iconic form is shaped",
       [](TFormRegionInput& in) { in.HasFormFrame = false, in.SizingFrame = false, in.Iconic = true; },
       TFormRegionKind::Shaped, {0, 0, 400, 300}},
      {"a docked form loses its region", [](TFormRegionInput& in) { in.Docked = true; }, TFormRegionKind::Remove, {}},
      {"a zoomed form loses the system frame on every side", [](TFormRegionInput& in) { in.Zoomed = true; },
       TFormRegionKind::Rect, {4, 4, 396, 296}},
      {"a zoomed form with a maximum size keeps its shape",
       [](TFormRegionInput& in) { in.Zoomed = true, in.MaxConstraints = true; }, TFormRegionKind::Shaped,
       {0, 0, 400, 300}},
      {"a zoomed MDI child keeps its shape", [](TFormRegionInput& in) { in.Zoomed = true, in.MdiChild = true; },
       TFormRegionKind::Shaped, {0, 0, 400, 300}},
      {"with an extended border only client and menu line stay",
       [](TFormRegionInput& in) { in.ExtBorder = true, in.TopBorder = 0; }, TFormRegionKind::Rect,
       {4, 27, 396, 296}},
  };
  for (const Case& c : cases) {
    TFormRegionInput in = Sizeable();
    c.change(in);
    const lv::TFormRegionPlan plan = lv::PlanFormRegion(in);
    EXPECT_EQ(plan.Kind, c.kind) << c.what;
    // Only Rect and Shaped plans are compared by rectangle; the Keep and Remove rows leave theirs
    // empty.
    if (plan.Kind == TFormRegionKind::Rect || plan.Kind == TFormRegionKind::Shaped) {
      EXPECT_EQ(plan.Rect.Left, c.rect.Left) << c.what;
      EXPECT_EQ(plan.Rect.Top, c.rect.Top) << c.what;
      EXPECT_EQ(plan.Rect.Right, c.rect.Right) << c.what;
      EXPECT_EQ(plan.Rect.Bottom, c.rect.Bottom) << c.what;
    }
  }
}

}  // namespace
