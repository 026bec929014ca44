#include "ScrollGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

TEST(ScrollGeometryTest, MulDivRoundsHalvesAwayFromZeroAndRefusesZero) {
  struct Case { int a, b, c, expected; } cases[] = {
      {10, 3, 4, 8},     // 7.5 -> 8
      {10, 1, 4, 3},     // 2.5 -> 3
      {-10, 1, 4, -3},   // -2.5 -> -3
      {9, 1, 4, 2},      // 2.25 -> 2
      {7, 5, 0, -1},     // no divisor
      {0x40000000, 8, 1, -1},  // does not fit
  };
  for (const Case& c : cases) EXPECT_EQ(ScrollMulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ScrollGeometryTest, MetricsFromSettings) {
  EXPECT_EQ(BarMetricFromSetting(-1, 17), 17);
  EXPECT_EQ(BarMetricFromSetting(-2, 17), 34);
  EXPECT_EQ(BarMetricFromSetting(0, 17), 0);
  EXPECT_EQ(BarMetricFromSetting(12, 17), 12);
  EXPECT_EQ(ArrowLengthFromSetting(-1, 17, 0), 17);
  EXPECT_EQ(ArrowLengthFromSetting(-1, 17, 21), 21);
  EXPECT_EQ(ArrowLengthFromSetting(-2, 17, 21), 42);
  EXPECT_EQ(ArrowLengthFromSetting(9, 17, 21), 9);
}

// A 200-pixel bar from 10 with 17-pixel arrows: a 166-pixel track.
TEST(ScrollGeometryTest, ThumbLengthAndPlace) {
  struct Case { const char* name; ScrollRange range; ThumbPlace expected; } cases[] = {
      {"page zero: as long as the arrow", {0, 100, 0, 0}, {17, 27}},
      {"page a tenth, at the start", {0, 99, 10, 0}, {17, 27}},
      {"page a tenth, in the middle", {0, 99, 10, 45}, {17, 27 + 75}},
      {"page a tenth, at the end", {0, 99, 10, 90}, {17, 27 + 149}},
      {"position beyond the end is kept on the track", {0, 99, 10, 500}, {17, 27 + 149}},
      {"half a page", {0, 99, 50, 50}, {83, 27 + 83}},
      {"tiny page gets the minimum length", {0, 9999, 1, 0}, {10, 27}},
      {"minimum above zero", {20, 119, 10, 20}, {17, 27}},
      {"max below min: no thumb at the track start", {10, 0, 5, 3}, {0, 27}},
      {"page larger than the range", {0, 9, 50, 0}, {830, 27}},
  };
  for (const Case& c : cases) EXPECT_EQ(ThumbGeometry(c.range, 10, 200, 17, 10), c.expected) << c.name;
}

TEST(ScrollGeometryTest, HitTestAlongTheBar) {
  const ScrollRange range{0, 99, 10, 45};  // thumb at [102, 119) on a bar [10, 210)
  struct Case { int at, expected; } cases[] = {
      {9, spNone},          {10, spFirstArrow},   {26, spFirstArrow}, {27, spPageBefore}, {101, spPageBefore},
      {102, spThumb},       {118, spThumb},       {119, spPageAfter}, {192, spPageAfter}, {193, spSecondArrow},
      {209, spSecondArrow}, {210, spNone},
  };
  for (const Case& c : cases) EXPECT_EQ(HitTestAlong(range, 10, 200, 17, 10, c.at), c.expected) << "at " << c.at;
}

TEST(ScrollGeometryTest, BarsWithoutATrackHaveOnlyArrows) {
  // Shorter than two arrows: the halves are the arrows.
  EXPECT_EQ(HitTestAlong({0, 99, 10, 0}, 0, 30, 17, 10, 14), spFirstArrow);
  EXPECT_EQ(HitTestAlong({0, 99, 10, 0}, 0, 30, 17, 10, 15), spSecondArrow);
  EXPECT_FALSE(ThumbDrawn({0, 99, 10, 0}, 30, 17, 10));
  // A thumb that fills the track leaves it without parts.
  EXPECT_EQ(HitTestAlong({0, 9, 50, 0}, 0, 200, 17, 10, 100), spNone);
  EXPECT_EQ(HitTestAlong({0, 9, 50, 0}, 0, 200, 17, 10, 5), spFirstArrow);
  EXPECT_FALSE(ThumbDrawn({0, 9, 50, 0}, 200, 17, 10));
  EXPECT_TRUE(ThumbDrawn({0, 99, 10, 0}, 200, 17, 10));
}

// The same drag gives the same position on either bar: the start of the track
// is 0 and its end is the last position (range less page plus one).
TEST(ScrollGeometryTest, DragPositions) {
  const ScrollRange range{0, 99, 10, 0};  // last position 90
  struct Case { int offset, expected; } cases[] = {
      {-5, 0}, {0, 0}, {1, 1}, {74, 45}, {148, 89}, {149, 90}, {400, 90},
  };
  for (const Case& c : cases) EXPECT_EQ(DragThumbPosition(range, c.offset, 166, 17), c.expected) << c.offset;
  // Counted from the minimum, whatever it is.
  EXPECT_EQ(DragThumbPosition({50, 149, 10, 50}, 149, 166, 17), 90);
  // Without a page the last position is the range.
  EXPECT_EQ(DragThumbPosition({0, 100, 0, 0}, 149, 166, 17), 100);
  // An empty range counts pixels; a track without room gives the last.
  EXPECT_EQ(DragThumbPosition({0, 0, 0, 0}, 7, 166, 17), 7);
  EXPECT_EQ(DragThumbPosition({0, 99, 10, 0}, 0, 17, 17), 90);
  // The page covers the range: nowhere to go.
  EXPECT_EQ(DragThumbPosition({0, 9, 50, 0}, 30, 166, 17), 0);
}

TEST(ScrollGeometryTest, DragThumbStartStaysOnTheTrack) {
  EXPECT_EQ(DragThumbStart(100, 5, 27, 193, 17), 95);
  EXPECT_EQ(DragThumbStart(10, 5, 27, 193, 17), 27);
  EXPECT_EQ(DragThumbStart(400, 5, 27, 193, 17), 176);
}

TEST(ScrollGeometryTest, BarRectanglesAndCornerBox) {
  ScrollFrame f;
  f.Window = {100, 50, 400, 250};
  f.LeftEdge = f.TopEdge = f.RightEdge = f.BottomEdge = 2;
  f.HThickness = 17;
  f.VThickness = 16;
  struct Case { bool h, v, left; PixelRect hBar, vBar, box; } cases[] = {
      {true, true, false, {102, 231, 382, 248}, {382, 52, 398, 231}, {382, 231, 398, 248}},
      {true, true, true, {118, 231, 398, 248}, {102, 52, 118, 231}, {102, 231, 118, 248}},
      {true, false, false, {102, 231, 398, 248}, {398, 52, 398, 231}, {}},
      {false, true, false, {102, 248, 382, 248}, {382, 52, 398, 248}, {}},
  };
  for (const Case& c : cases) {
    f.HShown = c.h;
    f.VShown = c.v;
    f.LeftBar = c.left;
    EXPECT_EQ(HScrollBarRect(f), c.hBar) << c.h << c.v << c.left;
    EXPECT_EQ(VScrollBarRect(f), c.vBar) << c.h << c.v << c.left;
    EXPECT_EQ(ScrollCornerBox(f), c.box) << c.h << c.v << c.left;
  }
  EXPECT_EQ(InsetBarRect({0, 0, 100, 17}, false, 3, 4), (PixelRect{3, 0, 96, 17}));
  EXPECT_EQ(InsetBarRect({0, 0, 17, 100}, true, 3, 4), (PixelRect{0, 3, 17, 96}));
}

TEST(ScrollGeometryTest, ReservingRoomForTheBars) {
  const PixelRect client{2, 2, 102, 62};
  struct Case { PixelRect client; bool h, v, left; ScrollClient expected; } cases[] = {
      {client, true, true, false, {{2, 2, 85, 45}, true, true}},
      {client, true, true, true, {{19, 2, 102, 45}, true, true}},
      {client, false, false, false, {client, false, false}},
      {{0, 0, 100, 16}, true, false, false, {{0, 0, 100, 16}, false, false}},  // lower than the bar
      {{0, 0, 16, 100}, false, true, false, {{0, 0, 16, 100}, false, false}},  // narrower than the bar
      {{0, 0, 17, 17}, true, true, false, {{0, 0, 0, 0}, true, true}},  // each measured alone
  };
  for (const Case& c : cases) {
    const ScrollClient r = ReserveScrollBars(c.client, c.h, c.v, 17, 17, c.left);
    EXPECT_EQ(r.Client, c.expected.Client);
    EXPECT_EQ(r.HShown, c.expected.HShown);
    EXPECT_EQ(r.VShown, c.expected.VShown);
  }
}

}  // namespace
