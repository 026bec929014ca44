/*
 * Checks FrameHalfVisible against a 200 by 100 client rectangle using a table of named frame
 * bounds.
 */
#include "FrameAdapterGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

TEST(FrameAdapterGeometry, HalfVisibleWhenACornerLeavesTheParent) {
  const PixelRect client{0, 0, 200, 100};
  struct Case {
    const char* name;
    PixelRect bounds;
    bool half;
  };
  // Bounds may end exactly at 200 or 100 but not at 201, a left or top of -1 still passes while -5
  // fails, and a frame wholly outside counts as half visible.
  const Case cases[] = {
      {"inside", {10, 10, 110, 60}, false},
      {"filling the client exactly", {0, 0, 200, 100}, false},
      {"one pixel past the right edge", {10, 10, 201, 60}, true},
      {"past the bottom", {10, 50, 110, 130}, true},
      {"starting left of the client", {-5, 10, 50, 60}, true},
      {"starting at -1 still has its first inner pixel inside", {-1, -1, 50, 60}, false},
      {"wholly outside", {300, 300, 400, 400}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameHalfVisible(c.bounds, client), c.half) << c.name;
}

}  // namespace
