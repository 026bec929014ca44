/*
 * Table-driven checks of the lv frame geometry helpers: the caption height a form gets from its
 * frame style, iconic state and the skin's extended title, when a zoomed form falls back to the
 * system caption height, where a maximised window is placed so that its system frame lies off the
 * work area, and which sizing band a point on an extended border falls in. Each case pairs its
 * inputs with the expected value. The case text or coordinates go into the failure message, so a
 * failing row can be found among many that share one EXPECT.
 */
#include "FrameGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::TCaptionHeightInput;

struct CaptionCase {
  const char* what;
  TCaptionHeightInput in;
  int expected;
};

TEST(FrameGeometry, CaptionHeightFollowsFrameStyleAndExtendedTitle) {
  // Fields: frame, full caption, iconic, extended title, system caption, use system height.
  const CaptionCase cases[] = {
      {"a framed form with a caption takes the system's height", {true, true, false, 0, 23, false}, 23},
      {"a framed form without WS_CAPTION has none", {true, false, false, 0, 23, false}, 0},
      {"a frameless form has none, even with the caption style", {false, true, false, 30, 23, false}, 0},
      {"an iconic form without caption gets the system's height", {true, false, true, 0, 23, false}, 23},
      {"an iconic frameless form too", {false, false, true, 0, 18, false}, 18},
      {"the extended title wins when there is one", {true, true, false, 30, 23, false}, 30},
      {"a smaller extended title wins as well", {true, true, false, 12, 23, false}, 12},
      {"the system height + 4 when it is larger than the extended title", {true, true, false, 20, 23, true}, 27},
      {"the extended title when it is larger than the system height + 4", {true, true, false, 30, 23, true}, 30},
      {"without extended title, the system height + 4", {true, true, false, 0, 23, true}, 27},
  };
  // The case text is streamed after the check because ten rows share this one EXPECT.
  for (const CaptionCase& c : cases) EXPECT_EQ(lv::CaptionHeight(c.in), c.expected) << c.what;
}

TEST(FrameGeometry, ZoomedFormsUseTheSystemCaptionOnlyWhenTheSkinsTitleIsLower) {
  // Fields: zoomed, maximised title, title, system caption height, expected.
  const struct {
    bool zoomed;
    int maxTitle, title, system;
    // A zoomed form falls back when its title is below the system height plus 4. The maximised
    // title is used when it is nonzero, otherwise the normal one: 26 < 23 + 4 gives true, while 27
    // does not.
    bool expected;
  } cases[] = {
      {true, 0, 30, 23, false},   // 30 is not below 27
      {true, 0, 26, 23, true},    // no maximised title: the normal one counts
      {true, 20, 30, 23, true},   // the maximised title counts when set
      {true, 27, 10, 23, false},  // equal is not below
      {false, 20, 20, 23, false}, // only zoomed forms
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::UsesSystemCaptionHeight(c.zoomed, c.maxTitle, c.title, c.system), c.expected)
        << c.maxTitle << "/" << c.title;
}

TEST(FrameGeometry, MaximizedPlaceHidesTheSystemFrameOutsideTheWorkArea) {
  // With a frame of 4 and no shift, the window starts 4 pixels up and left and grows by twice the
  // frame: 1920 + 8 = 1928 and 1040 + 8 = 1048.
  const lv::TMaximizedPlace plain = lv::MaximizedPlace(1920, 1040, 4, 0);
  EXPECT_EQ(plain.X, -4);
  EXPECT_EQ(plain.Y, -4);
  EXPECT_EQ(plain.Width, 1928);
  EXPECT_EQ(plain.Height, 1048);
  // The fourth value 5 is also taken off Y and added once to the height: Y = -(8 + 5) = -13 and
  // height = 600 + 16 + 5 = 621. X and the width see only the frame.
  const lv::TMaximizedPlace shifted = lv::MaximizedPlace(800, 600, 8, 5);
  EXPECT_EQ(shifted.X, -8);
  EXPECT_EQ(shifted.Y, -13);
  EXPECT_EQ(shifted.Width, 816);
  EXPECT_EQ(shifted.Height, 621);
}

}  // namespace

namespace {

TEST(FrameGeometry, SizingBandsOfTheExtendedBorder) {
  using lv::TSizingBand;
  // A 300 x 200 border window, shadow margins 10 left, 8 top, 12 right, 14 bottom, frame 4.
  const lv::PixelRect margins{10, 8, 12, 14};
  const struct {
    int x, y;
    TSizingBand band;
  } cases[] = {
      {150, 8, TSizingBand::Top},          {150, 12, TSizingBand::Top},
      {150, 13, TSizingBand::None},        {150, 7, TSizingBand::None},        // shadow above the frame
      {150, 182, TSizingBand::Bottom},     {150, 186, TSizingBand::Bottom},    {150, 187, TSizingBand::None},
      {150, 181, TSizingBand::None},       {10, 100, TSizingBand::Left},       {14, 100, TSizingBand::Left},
      {15, 100, TSizingBand::None},        {9, 100, TSizingBand::None},        {288, 100, TSizingBand::Right},
      {284, 100, TSizingBand::Right},      {289, 100, TSizingBand::None},      {10, 8, TSizingBand::TopLeft},
      {288, 10, TSizingBand::TopRight},    {12, 184, TSizingBand::BottomLeft}, {286, 186, TSizingBand::BottomRight},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::ExtBorderSizingBand(c.x, c.y, 300, 200, margins, 4), c.band) << c.x << "," << c.y;
}

TEST(FrameGeometry, BottomWinsWhereTheBandsMeetOnALowWindow) {
  const lv::PixelRect none{};
  // 8 pixels high: rows 0-4 are the top band, rows 4-8 the bottom band.
  EXPECT_EQ(lv::ExtBorderSizingBand(50, 4, 100, 8, none, 4), lv::TSizingBand::Bottom);
  EXPECT_EQ(lv::ExtBorderSizingBand(50, 3, 100, 8, none, 4), lv::TSizingBand::Top);
}

}  // namespace
