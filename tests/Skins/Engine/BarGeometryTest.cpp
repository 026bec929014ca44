/*
 * Checks the pure geometry used to skin track bars, status bars and speed buttons. For track bars
 * it reads style bits, spreads ticks between the thumb centre's ends, places tick marks beside the
 * thumb, turns and narrows the channel, and decides when a thumb needs rescaling. For status bars
 * it covers panel indices, dividers and the inset and text rectangles. For speed buttons it places
 * the glyph and caption for each layout, margin and pressed state. Most tests are tables of cases
 * that name what each row shows.
 */
#include "BarGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lv::PixelRect;
using lv::SmallPoint;
using lv::TSpeedButtonLayout;

// ---- Track bars.

TEST(BarGeometryTest, TrackStylesGiveSidesAndTicks) {
  // Bit 0x8 gives both sides (2) even when 0x4 is also set. 0x4 alone gives 1, and other bits such
  // as 0x2 do not change the side.
  EXPECT_EQ(lv::TrackTickSide(0x0), 0);
  EXPECT_EQ(lv::TrackTickSide(0x4), 1);
  EXPECT_EQ(lv::TrackTickSide(0x8), 2);
  EXPECT_EQ(lv::TrackTickSide(0xC), 2);
  EXPECT_EQ(lv::TrackTickSide(0x6), 1);
  // 0x1 turns ticks on, but adding 0x10 turns them off again.
  EXPECT_TRUE(lv::TrackHasTicks(0x1));
  EXPECT_FALSE(lv::TrackHasTicks(0x11));
  EXPECT_TRUE(lv::TrackIsVertical(0x2));
  EXPECT_FALSE(lv::TrackIsVertical(0x1));
}

// The first tick stands at start + thumb / 2 and the last at start + length - thumb + thumb / 2.
// With 8, 100 and 11 these are 13 and 102, and the step is 89 / (count - 1).
TEST(BarGeometryTest, TickPositionsSpreadBetweenTheThumbCentresEnds) {
  struct Case {
    const char* name;
    int count, start, length, thumb;
    std::vector<int> positions;
    double step;
  };
  // With thumb 10 and five ticks the step is 90 / 4 = 22.5. So 35.5 rounds to 36 and 80.5 to 80. A
  // thumb longer than its channel gives a negative step, and counts below 2 give a step of 0.
  const Case cases[] = {
      {"two ends", 2, 8, 100, 11, {13, 102}, 89.0},
      {"halves round to the even integer", 5, 8, 100, 10, {13, 36, 58, 80, 103}, 22.5},
      {"a thumb longer than the channel", 3, 0, 10, 20, {10, 5, 0}, -5.0},
      // A track bar whose range is empty reports one tick: it stands at the
      // first end, there being no distance to divide.
      {"one tick", 1, 8, 100, 11, {13}, 0.0},
      {"one tick in a channel as long as the thumb", 1, 8, 11, 11, {13}, 0.0},
      {"no ticks", 0, 8, 100, 11, {}, 0.0},
      {"a failed count", -1, 8, 100, 11, {}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ticks = lv::TrackTickPositions(c.count, c.start, c.length, c.thumb);
    EXPECT_EQ(ticks.Positions, c.positions);
    EXPECT_DOUBLE_EQ(ticks.Step, c.step);
  }
}

// Side 0 puts the mark below (horizontal) or right of (vertical) the thumb, side 1 above or left,
// and side 2 both. Each mark keeps clear of the thumb's rectangle.
TEST(BarGeometryTest, TickMarksKeepOffTheThumbOnTheStylesSides) {
  const PixelRect hChannel{8, 20, 108, 24}, hThumb{10, 10, 21, 33};
  const PixelRect vChannel{20, 8, 24, 108}, vThumb{10, 10, 33, 21};
  struct Case {
    const char* name;
    bool vertical;
    int side;
    std::vector<SmallPoint> marks;
  };
  const Case cases[] = {
      {"horizontal, bottom", false, 0, {{50, 35}}},
      {"horizontal, top", false, 1, {{50, 5}}},
      {"horizontal, both", false, 2, {{50, 5}, {50, 35}}},
      {"vertical, right", true, 0, {{35, 50}}},
      {"vertical, left", true, 1, {{5, 50}}},
      {"vertical, both", true, 2, {{5, 50}, {35, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto marks = c.vertical ? lv::TrackTickMarks(50, vChannel, vThumb, c.side, 4, true)
                                  : lv::TrackTickMarks(50, hChannel, hThumb, c.side, 4, false);
    EXPECT_EQ(marks, c.marks);
  }
}

// Turning a wide channel upright swaps its x and y coordinates. A channel already taller than wide
// is kept as it is.
TEST(BarGeometryTest, ChannelTurnedAndNarrowedToTheImage) {
  EXPECT_EQ(lv::TrackChannel({8, 20, 108, 24}, false), (PixelRect{8, 20, 108, 24}));
  EXPECT_EQ(lv::TrackChannel({8, 20, 108, 24}, true), (PixelRect{20, 8, 24, 108}));
  EXPECT_EQ(lv::TrackChannel({18, 8, 22, 142}, true), (PixelRect{18, 8, 22, 142})) << "already upright";
  // Narrowing reads the image's thickness across the track, 5 in both calls. It keeps the channel
  // centred, 3 pixels in from each side (20 to 30 becomes 23 to 27).
  EXPECT_EQ(lv::NarrowTrackChannel({8, 20, 108, 30}, {9, 5}, false), (PixelRect{8, 23, 108, 27}));
  EXPECT_EQ(lv::NarrowTrackChannel({20, 8, 30, 108}, {5, 9}, true), (PixelRect{23, 8, 27, 108}));
}

// A thumb of the standard thickness, 23 across the track, is never resized. A thinner one is
// resized only when the image differs from its own size. Horizontal thickness is the height, so
// the last case counts as 20.
TEST(BarGeometryTest, ThumbScaledOnlyOffTheStandardThickness) {
  struct Case {
    const char* name;
    PixelRect thumb;
    lv::SmallSize image;
    bool vertical, resize;
  };
  const Case cases[] = {
      {"standard horizontal thumb, other image", {0, 0, 11, 23}, {13, 25}, false, false},
      {"thin thumb of the image's size", {0, 0, 11, 20}, {11, 20}, false, false},
      {"thin thumb, other image", {0, 0, 11, 20}, {13, 25}, false, true},
      {"standard vertical thumb", {0, 0, 23, 11}, {25, 13}, true, false},
      {"thin vertical thumb", {0, 0, 20, 11}, {25, 13}, true, true},
      {"horizontal thickness read across the track", {0, 0, 23, 20}, {13, 25}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lv::TrackThumbNeedsResize(c.thumb, c.image, c.vertical), c.resize);
  }
}

// ---- Status bars.

TEST(BarGeometryTest, PanelsDividersAndText) {
  // The first panel is a panel.
  EXPECT_TRUE(lv::IsPanelIndex(0, 3));
  // Valid indices run from 0 to count - 1, so a bar with no panels has none.
  EXPECT_TRUE(lv::IsPanelIndex(2, 3));
  EXPECT_FALSE(lv::IsPanelIndex(3, 3));
  EXPECT_FALSE(lv::IsPanelIndex(-1, 3));
  EXPECT_FALSE(lv::IsPanelIndex(0, 0));

  // Every panel but the last gets a divider, a lone panel gets none, and the third argument set to
  // true suppresses them all.
  EXPECT_TRUE(lv::PanelGetsDivider(0, 3, false));
  EXPECT_TRUE(lv::PanelGetsDivider(1, 3, false));
  EXPECT_FALSE(lv::PanelGetsDivider(2, 3, false));
  EXPECT_FALSE(lv::PanelGetsDivider(0, 1, false));
  EXPECT_FALSE(lv::PanelGetsDivider(0, 3, true));

  // The inset loses 1 pixel on every side. The text rectangle then loses 3 on the left, 1 at the
  // top, 5 on the right and 2 at the bottom.
  EXPECT_EQ(lv::PanelInset({0, 0, 100, 22}), (PixelRect{1, 1, 99, 21}));
  EXPECT_EQ(lv::PanelTextRect({1, 1, 99, 21}), (PixelRect{4, 2, 94, 19}));
}

// ---- Speed buttons.

TEST(BarGeometryTest, SpeedButtonGlyphAndCaptionPlaces) {
  struct Case {
    const char* name;
    int width, height;
    lv::SmallSize glyph, text;
    TSpeedButtonLayout layout;
    int margin;
    bool pressed;
    PixelRect glyphRect, textRect;
  };
  const lv::SmallSize g{16, 16}, t{30, 13}, none{0, 0};
  const Case cases[] = {
      {"glyph left, group centred", 60, 24, g, t, TSpeedButtonLayout::blGlyphLeft, -1, false, {5, 4, 21, 20},
       {25, 5, 55, 18}},
      {"pressed moves one right and down", 60, 24, g, t, TSpeedButtonLayout::blGlyphLeft, -1, true, {6, 5, 22, 21},
       {26, 6, 56, 19}},
      {"glyph right, centred", 60, 24, g, t, TSpeedButtonLayout::blGlyphRight, -1, false, {39, 4, 55, 20},
       {5, 5, 35, 18}},
      {"glyph top, centred", 40, 50, g, t, TSpeedButtonLayout::blGlyphTop, -1, false, {12, 8, 28, 24}, {5, 28, 35, 41}},
      {"glyph bottom, centred", 40, 50, g, t, TSpeedButtonLayout::blGlyphBottom, -1, false, {12, 26, 28, 42},
       {5, 9, 35, 22}},
      {"glyph left, margin", 60, 24, g, t, TSpeedButtonLayout::blGlyphLeft, 3, false, {3, 4, 19, 20}, {23, 5, 53, 18}},
      {"glyph right, margin", 60, 24, g, t, TSpeedButtonLayout::blGlyphRight, 3, false, {41, 4, 57, 20},
       {7, 5, 37, 18}},
      {"glyph alone is centred without spacing", 60, 24, g, none, TSpeedButtonLayout::blGlyphLeft, -1, false,
       {22, 4, 38, 20}, {42, 12, 42, 12}},
      {"caption alone, centred", 60, 24, none, t, TSpeedButtonLayout::blGlyphLeft, -1, true, {16, 13, 16, 13},
       {16, 6, 46, 19}},
      {"caption alone, right margin", 60, 24, none, t, TSpeedButtonLayout::blGlyphRight, 3, false, {57, 12, 57, 12},
       {27, 5, 57, 18}},
      {"caption alone, top margin", 60, 24, none, t, TSpeedButtonLayout::blGlyphTop, 3, false, {30, 3, 30, 3},
       {15, 3, 45, 16}},
      {"caption alone, bottom margin", 60, 24, none, t, TSpeedButtonLayout::blGlyphBottom, 3, false, {30, 21, 30, 21},
       {15, 8, 45, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lv::SpeedButtonLayoutInput in;
    in.Width = c.width;
    in.Height = c.height;
    in.Glyph = c.glyph;
    in.Text = c.text;
    in.Layout = c.layout;
    in.Margin = c.margin;
    in.Pressed = c.pressed;
    const auto out = lv::LayOutSpeedButton(in);
    EXPECT_EQ(out.Glyph, c.glyphRect);
    EXPECT_EQ(out.Text, c.textRect);
  }
}

}  // namespace
