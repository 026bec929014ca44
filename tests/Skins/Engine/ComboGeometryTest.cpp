/*
 * Checks the pure geometry helpers that the skinned combo box draws with: where the drop-down
 * button goes, the glyph's height and place, which button state shows, what is left for the text,
 * and how far an MDI thumb drag scrolls. Each test runs a table of inputs through one helper and
 * compares exact values.
 */
#include "ComboGeometry.h"

#include <gtest/gtest.h>

#include "SkinMasks.h"

namespace {

using lv::PixelRect;

TEST(ComboGeometry, ButtonSitsAtTheReadingOrdersEndAndOnlyOnDropDowns) {
  struct Case {
    const char* name;
    std::uint32_t style, exStyle;
    int width, height;
    PixelRect button;
  };
  // With a button 16 wide and a 120×24 box, the button's right is 120-2=118, its left 118-16=102,
  // its top 2 and its bottom 24-2=22. A simple box gets zero width at 118, a right-to-left one
  // spans 2..18, and a height of 3 clamps the bottom to the top (2) rather than 1.
  const Case cases[] = {
      {"drop-down", lv::ComboStyleDropDown, 0, 120, 24, {102, 2, 118, 22}},
      {"drop-down list", lv::ComboStyleDropDownList, 0, 120, 24, {102, 2, 118, 22}},
      {"simple: no button", lv::ComboStyleSimple, 0, 120, 90, {118, 2, 118, 88}},
      {"right-to-left reading: at the left", lv::ComboStyleDropDownList, lv::ComboExStyleRtlReading, 120, 24,
       {2, 2, 18, 22}},
      {"other style bits are ignored", 0x50200000u | lv::ComboStyleDropDown, 0x200, 80, 21, {62, 2, 78, 19}},
      {"too low for the insets: empty, not inverted", lv::ComboStyleDropDown, 0, 120, 3, {102, 2, 118, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::ComboButtonRect(c.style, c.exStyle, c.width, c.height, 16), c.button) << c.name;
}

TEST(ComboGeometry, GlyphHeightAndPlace) {
  EXPECT_EQ(lv::ComboGlyphHeight(nullptr), 16);
  lv::TsMaskData mask;
  mask.MaskRect = {0, 0, 36, 24};
  mask.ImageCount = 3;
  struct Case {
    int maskType, height;
  };
  // Against a mask 24 high: type 0 gives 24, type 1 gives 12, type 2 gives 8 and a negative type
  // gives 0. No mask at all gives 16.
  for (const Case c : {Case{0, 24}, Case{1, 12}, Case{2, 8}, Case{-1, 0}}) {
    mask.MaskType = static_cast<std::int16_t>(c.maskType);
    EXPECT_EQ(lv::ComboGlyphHeight(&mask), c.height) << "mask type " << c.maskType;
  }
  // Centred in the button across, in the window up and down; odd rests drop.
  EXPECT_EQ(lv::ComboGlyphPlace({102, 2, 118, 22}, 12, 8, 24), (lv::TGlyphPlace{104, 8}));
  // A button 17 wide: (17-12)/2 = 2 still gives x 104, and (25-8)/2 = 8 drops the half pixel.
  EXPECT_EQ(lv::ComboGlyphPlace({102, 2, 119, 22}, 12, 8, 25), (lv::TGlyphPlace{104, 8}));
}

TEST(ComboGeometry, ButtonStatePressedWhileOpenElseHotWhenActiveOrHovered) {
  struct Case {
    bool open, active, hovered;
    int state;
  };
  // State 0 for none of the three, 1 for active or hovered, 2 whenever the list is open, whatever
  // the other two flags are.
  const Case cases[] = {
      {false, false, false, 0}, {false, true, false, 1}, {false, false, true, 1},
      {true, false, false, 2},  {true, true, true, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::ComboButtonState(c.open, c.active, c.hovered), c.state) << c.open << c.active << c.hovered;
}

TEST(ComboGeometry, TextRectLeavesTheButtonOut) {
  const PixelRect right{102, 2, 118, 22};
  // The text keeps a 3-pixel inset from the window on its other sides and stops at the button's
  // left edge, 102. Mirrored, it starts at the button's right edge, 18, and ends at 120-3=117.
  EXPECT_EQ(lv::ComboTextRect(0, 120, 24, right), (PixelRect{3, 3, 102, 21}));
  const PixelRect left{2, 2, 18, 22};
  EXPECT_EQ(lv::ComboTextRect(lv::ComboExStyleRtlReading, 120, 24, left), (PixelRect{18, 3, 117, 21}));
}

TEST(ComboGeometry, MdiThumbScrollsOnePixelAStepAgainstTheMove) {
  struct Case {
    int position, minimum, lastSent, pixels;
  };
  // Every row fits pixels = (position - minimum) - lastSent, for example (-4 - -10) - 10 = -4.
  const Case cases[] = {
      {0, 0, 0, 0},      // let go where it was: nothing moves
      {0, 0, 3, -3},     // three steps forward: contents 3 pixels back
      {5, 0, 2, 3},      // three steps back
      {-4, -10, 6, 0},   // a bar that starts below zero counts from its minimum
      {-4, -10, 10, -4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::MdiThumbScrollPixels(c.position, c.minimum, c.lastSent), c.pixels)
        << c.position << " " << c.minimum << " " << c.lastSent;
}

}  // namespace
