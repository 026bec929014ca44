/*
 * Checks the window-state geometry helpers against fixed tables: coordinate and form snapping
 * toward work-area edges, restoring a stretched form's height, and whether hiding animates. Each
 * case feeds known numbers and compares the exact result, so these tables fix the boundary rules.
 */
#include "WindowStateGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;
using lv::TFormPlacement;

// Only a distance strictly below the reach snaps: 9 lands on the edge, and 10 stays. On the right,
// 1500 + 415 = 1915 is 5 short of 1920, so the coordinate moves to 1505. 1495 + 415 = 1910 is
// exactly 10 away, so it stays. With extent -3, 5 - 3 = 2 snaps, leaving the coordinate at 3.
TEST(WindowStateGeometry, SnapCoordinateComparesStrictly) {
  struct Case {
    int coordinate, edge, distance, extent, result;
  };
  const Case cases[] = {
      {9, 0, 10, 0, 0},         // 9 from the edge: lands on it
      {10, 0, 10, 0, 10},       // exactly the distance: stays
      {-9, 0, 10, 0, 0},        // beyond the edge, within reach
      {1500, 1920, 10, 415, 1505},  // right edge: coordinate + extent near the edge
      {1495, 1920, 10, 415, 1495},
      {5, 0, 10, -3, 3},        // a negative extent puts the form that far past the edge
  };
  for (const auto& c : cases) {
    int v = c.coordinate;
    lv::SnapCoordinate(v, c.edge, c.distance, c.extent);
    EXPECT_EQ(v, c.result) << c.coordinate << " to " << c.edge;
  }
}

// Bottom: 745 + 300 = 1045 pulls back to 740. In the 405-wide area, both the left edge (4 away)
// and the right edge (504 against 505) are in reach, and the left result 100 is kept. Margins {12,
// 25} move 20 to 12 and 30 to 25. On the right, 1510 becomes 1508, leaving the right edge at 1908.
TEST(WindowStateGeometry, FormsSnapToTheWorkAreaLeftAndTopWinning) {
  const PixelRect work{0, 0, 1920, 1040};
  struct Case {
    const char* name;
    PixelRect area;
    TFormPlacement proposed;
    lv::TFormExtent form;
    lv::TSnapMargins margins;
    TFormPlacement result;
  };
  const Case cases[] = {
      {"left edge 9 px away", work, {9, 300}, {400, 300}, {}, {0, 300}},
      {"left edge 10 px away", work, {10, 300}, {400, 300}, {}, {10, 300}},
      {"right edge", work, {1515, 300}, {400, 300}, {}, {1520, 300}},
      {"bottom edge", work, {300, 745}, {400, 300}, {}, {300, 740}},
      {"top edge from above", work, {300, -4}, {400, 300}, {}, {300, 0}},
      {"far from every edge", work, {500, 400}, {400, 300}, {}, {500, 400}},
      {"narrow area: left wins", {100, 100, 505, 405}, {104, 103}, {400, 300}, {}, {100, 100}},
      {"work area not at the origin", {200, 50, 1800, 1000}, {207, 58}, {400, 300}, {}, {200, 50}},
      {"extended border: kept that far from the left and top", work, {20, 30}, {400, 300}, {12, 25}, {12, 25}},
      {"extended border: kept that far from the right", work, {1510, 300}, {400, 300}, {12, 25}, {1508, 300}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::SnapToWorkArea(c.proposed, c.form, c.area, 10, c.margins), c.result) << c.name;
}

// 200 + 840 = 1040, so the first case keeps the stretched bottom edge and restores the saved top.
TEST(WindowStateGeometry, StretchedFormGoesBackToItsHeight) {
  // Stretched from top 200, height 300 to the full height 0..1040.
  EXPECT_EQ(lv::UnstretchHeight({0, 1040}, 0, 200, 300), (lv::TVerticalMove{200, 840}))
      << "top kept: saved top, bottom edge stays";
  EXPECT_EQ(lv::UnstretchHeight({50, 1040}, 0, 200, 300), (lv::TVerticalMove{50, 300}))
      << "moved down: saved height at the new place";
}

// AnimationSteps gives 8 for 100 and 2 for 24. A time of 11 animates no more than 0 does, while 12
// does, and an inactive animation never does.
TEST(WindowStateGeometry, HidingAnimatesOnlyWithSteps) {
  struct Case {
    bool active;
    unsigned time;
    bool result;
  };
  const Case cases[] = {{true, 0, false}, {true, 11, false}, {true, 12, true}, {false, 200, false}};
  for (const auto& c : cases) {
    lv::TacFormAnimation hide;
    hide.Active = c.active;
    hide.Time = static_cast<std::uint16_t>(c.time);
    EXPECT_EQ(lv::HideAnimates(hide), c.result) << c.time;
  }
  EXPECT_EQ(lv::AnimationSteps(100), 8);
  EXPECT_EQ(lv::AnimationSteps(24), 2);
}

}  // namespace
