#include "ToolBarGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

TEST(ToolBarGeometry, ButtonStateIndexTable) {
  const struct {
    unsigned draw;
    bool marked, indeterminate;
    int expected;
  } cases[] = {
      {0, false, false, 0},
      {kBarDrawDisabled, false, false, 0},
      {kBarDrawHot, false, false, 1},
      {kBarDrawHot | kBarDrawDisabled, false, false, 1},
      {0x10 /* focused */, false, false, 1},
      {kBarDrawSelected, false, false, 2},
      {kBarDrawChecked, false, false, 2},
      {kBarDrawSelected | kBarDrawHot, false, false, 2},
      {0, true, false, 2},
      {kBarDrawDisabled, false, true, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BarButtonStateIndex(c.draw, c.marked, c.indeterminate), c.expected)
        << "state " << c.draw << " marked " << c.marked << " indeterminate " << c.indeterminate;
}

TEST(ToolBarGeometry, HotStateArrowStateAndHotTracking) {
  EXPECT_EQ(BarButtonDrawState(kBarDrawChecked, true, true), kBarDrawChecked | kBarDrawHot);
  EXPECT_EQ(BarButtonDrawState(kBarDrawChecked, true, false), kBarDrawChecked);
  // A flat bar leaves the hot state to the system's custom-draw state.
  EXPECT_EQ(BarButtonDrawState(0, false, true), 0u);

  EXPECT_EQ(BarArrowState(true, false, 0), 2);
  EXPECT_EQ(BarArrowState(false, true, kBarDrawHot), 2);
  EXPECT_EQ(BarArrowState(false, false, kBarDrawHot), 1);
  EXPECT_EQ(BarArrowState(false, false, kBarDrawSelected), 0);

  const struct {
    int hot, at;
    bool enabled;
    int expected;
  } moves[] = {
      {-1, 2, true, 2},   // onto an enabled button
      {2, 3, true, 3},    // from one enabled button to another
      {2, 3, false, 2},   // onto a disabled one: the previous stays hot
      {2, -1, false, -1}, // off every button
      {2, 2, false, 2},
  };
  for (const auto& m : moves)
    EXPECT_EQ(NextHotButton(m.hot, m.at, m.enabled), m.expected) << m.hot << " -> " << m.at;
}

TEST(ToolBarGeometry, CaptionRectTable) {
  // The main window's buttons: 67 x 52, 32 x 32 images, captions below.
  TBarButtonFacts below;
  below.Width = 67;
  below.Height = 52;
  below.HasImages = true;
  below.ImageWidth = below.ImageHeight = 32;
  below.ImageIndex = 0;
  below.CaptionWidth = 41;
  below.LineHeight = 13;
  TBarButtonFacts pressed = below;
  pressed.StateIndex = 2;
  // No images: the caption is centred in the whole height.
  TBarButtonFacts bare = below;
  bare.HasImages = false;
  // A drop-down button: centred beside its arrow part.
  TBarButtonFacts drop = below;
  drop.ArrowWidth = 15;
  // Captions right of the images.
  TBarButtonFacts list = below;
  list.List = true;
  TBarButtonFacts listNoImage = list;
  listNoImage.ImageIndex = -1;
  // A caption wider than the button keeps the arithmetic (negative margin).
  TBarButtonFacts wide = below;
  wide.CaptionWidth = 80;

  const struct {
    const char* name;
    TBarButtonFacts facts;
    PixelRect expected;
  } cases[] = {
      {"below", below, {12, 37, 56, 50}},
      {"pressed", pressed, {13, 38, 57, 51}},
      {"no images", bare, {12, 19, 56, 33}},
      {"drop-down", drop, {4, 37, 49, 50}},
      {"list", list, {38, 2, 65, 50}},
      {"list without image", listNoImage, {1, 2, 65, 50}},
      {"too wide", wide, {-7, 37, 75, 50}},
  };
  for (const auto& c : cases) EXPECT_EQ(BarCaptionRect(c.facts), c.expected) << c.name;
}

TEST(ToolBarGeometry, ArrowGlyphAndDivider) {
  // A 67-pixel drop-down button with a 15-pixel arrow part: the 7 x 4 glyph
  // centred in that part (after its 3-pixel edge) and in the bar's height.
  EXPECT_EQ(BarArrowGlyphPlace(67, 15, 52, 7, 4), (TPixelPoint{56, 24}));
  EXPECT_EQ(BarArrowGlyphPlace(30, 15, 22, 9, 9), (TPixelPoint{18, 6}));
  EXPECT_EQ(BarDividerRect(8, 52), (PixelRect{2, 2, 6, 50}));
  EXPECT_EQ(BarDividerRect(9, 30), (PixelRect{2, 2, 6, 28}));
  EXPECT_TRUE(BarDividerRect(8, 3).IsEmpty());
}

}  // namespace
