/*
 * Exercises the pure geometry helpers behind a skinned tab control and panel: mapping window style
 * bits to a tab position and style, where each tab is painted around its native rectangle, how the
 * window divides into frame and tab row, which row a tab sits in, which skin section names apply,
 * and where icons, captions, strips and combo buttons go. Each test runs a table of cases through
 * one or two helpers and tags failures with the position, so a single broken case can be told
 * apart. The helpers take plain numbers and rectangles, so the tests need no window and run in any
 * order.
 */
#include "TabGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lv {
// Failures name the rectangle, not its bytes.
inline void PrintTo(const PixelRect& r, std::ostream* os) {
  *os << "{" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << "}";
}
}  // namespace lv

namespace {

using namespace lv;
using P = TTabPosition;

// Gives a readable label for failure messages; the trailing "?" covers a value outside the four
// enumerators, which the switch alone would leave without a return.
const char* Name(P p) {
  switch (p) {
    case P::Top: return "top";
    case P::Bottom: return "bottom";
    case P::Left: return "left";
    case P::Right: return "right";
  }
  return "?";
}

TEST(TabGeometry, PositionAndStyleFromTheWindowStyle) {
  struct Case {
    std::uint32_t style;
    P position;
    TTabStyle tabStyle;
  };
  // The rows show how the bits combine: vertical alone means left, vertical with bottom means
  // right, and flat buttons together with buttons give FlatButtons while the bottom bit still sets
  // the position.
  const Case cases[] = {
      {0, P::Top, TTabStyle::Tabs},
      {kTcsBottom, P::Bottom, TTabStyle::Tabs},
      {kTcsVertical, P::Left, TTabStyle::Tabs},
      {kTcsVertical | kTcsBottom, P::Right, TTabStyle::Tabs},
      {kTcsButtons, P::Top, TTabStyle::Buttons},
      {kTcsButtons | kTcsFlatButtons | kTcsBottom, P::Bottom, TTabStyle::FlatButtons},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TabPositionOfStyle(c.style), c.position) << std::hex << c.style;
    EXPECT_EQ(TabStyleOfStyle(c.style), c.tabStyle) << std::hex << c.style;
  }
}

TEST(TabGeometry, SelectedTabsReachOverTheFrameAndOthersIntoIt) {
  struct Case {
    P position;
    PixelRect item;
    bool selected;
    PixelRect painted;
  };
  const Case cases[] = {
      // A selected top tab: 2 pixels beyond its native rectangle on the left,
      // top and right, and 2 below its bottom; an unselected one ends 4 below.
      {P::Top, {10, 2, 70, 22}, true, {8, 0, 72, 24}},
      {P::Top, {10, 2, 70, 22}, false, {10, 2, 69, 26}},
      {P::Bottom, {10, 80, 70, 100}, true, {8, 77, 72, 101}},
      {P::Bottom, {10, 80, 70, 100}, false, {10, 78, 69, 100}},
      {P::Left, {2, 10, 22, 70}, true, {1, 8, 25, 71}},
      {P::Left, {2, 10, 22, 70}, false, {2, 9, 25, 70}},
      {P::Right, {80, 10, 100, 70}, true, {77, 8, 101, 72}},
      {P::Right, {80, 10, 100, 70}, false, {78, 9, 99, 70}},
  };
  for (const auto& c : cases) {
    // Index 1 of 3 makes this a middle tab. Traced for a left tab {2,10,22,70}: selected it
    // becomes {1,8,25,71}, growing 1 outward, 2 at both ends and 3 toward the pages; unselected it
    // only gains 1 above and reaches 3 into the frame.
    EXPECT_EQ(TabPaintRect(1, 3, c.item, c.selected, TTabStyle::Tabs, c.position), c.painted)
        << Name(c.position) << (c.selected ? " selected" : " unselected");
  }
}

TEST(TabGeometry, ButtonsNarrowTabsAndMissingTabsKeepTheirRectangles) {
  const PixelRect item{10, 2, 70, 22};
  // Both button styles keep the native rectangle, selected or not, whatever the position.
  EXPECT_EQ(TabPaintRect(0, 3, item, true, TTabStyle::Buttons, P::Top), item);
  EXPECT_EQ(TabPaintRect(0, 3, item, false, TTabStyle::FlatButtons, P::Left), item);
  const PixelRect narrow{10, 2, 10, 22};
  // A tab with zero width is returned as it is instead of being widened.
  EXPECT_EQ(TabPaintRect(0, 3, narrow, true, TTabStyle::Tabs, P::Top), narrow);
  // Index -1 and index 3 of 3 fall outside the tabs, and 0 of 0 has no tabs at all; each must
  // yield an empty rectangle.
  for (const auto& [index, count] : {std::pair{-1, 3}, std::pair{3, 3}, std::pair{0, 0}}) {
    EXPECT_TRUE(TabPaintRect(index, count, item, false, TTabStyle::Tabs, P::Top).IsEmpty())
        << index << " of " << count;
  }
}

TEST(TabGeometry, FrameAndTabRowShareTheWindow) {
  struct Case {
    P position;
    PixelRect page;
    PixelRect frame;
    PixelRect row;
  };
  const Case cases[] = {
      {P::Top, {4, 30, 196, 146}, {0, 26, 200, 150}, {0, 0, 200, 26}},
      {P::Bottom, {4, 4, 196, 120}, {0, 0, 200, 121}, {0, 121, 200, 150}},
      {P::Left, {30, 4, 196, 146}, {29, 0, 200, 150}, {0, 0, 29, 150}},
      {P::Right, {4, 4, 170, 146}, {0, 0, 171, 150}, {171, 0, 200, 150}},
  };
  for (const auto& c : cases) {
    // The third argument is the count of tabs. Frame and row always meet at one coordinate (26 for
    // top, 121 for bottom, 29 for left, 171 for right), so together they cover the 200x150 window;
    // the frame starts 4 above a top page but only 1 beyond the page on the other sides.
    EXPECT_EQ(TabFrameRect(200, 150, 2, c.page, c.position), c.frame) << Name(c.position);
    EXPECT_EQ(TabRowRect(200, 150, 2, c.page, c.position), c.row) << Name(c.position);
    // Without tabs the frame is the whole window.
    EXPECT_EQ(TabFrameRect(200, 150, 0, c.page, c.position), (PixelRect{0, 0, 200, 150}));
    EXPECT_EQ(TabRowRect(200, 150, 0, c.page, c.position), (PixelRect{0, 0, 200, 150}));
  }
  // Here the page's top moves down by 2 and its other edges are left untouched.
  EXPECT_EQ(TabPageRect({4, 28, 196, 146}), (PixelRect{4, 30, 196, 146}));
}

TEST(TabGeometry, RowsCountFromTheRowFarthestFromThePages) {
  struct Case {
    P position;
    PixelRect item;
    PixelRect tabRow;
    int rows;
    int row;
  };
  // Each tab row is 64 or 44 pixels across and holds rows 20 pixels apart, so the tab coordinates
  // below step by 20.
  const PixelRect topRow{0, 0, 200, 64};
  const PixelRect bottomRow{0, 100, 200, 164};
  const PixelRect leftRow{0, 0, 44, 150};
  const PixelRect rightRow{150, 0, 200, 150};
  const Case cases[] = {
      {P::Top, {2, 2, 60, 22}, topRow, 3, 1},
      {P::Top, {2, 22, 60, 42}, topRow, 3, 2},
      {P::Top, {2, 42, 60, 62}, topRow, 3, 3},
      {P::Bottom, {2, 100, 60, 120}, bottomRow, 3, 3},
      {P::Bottom, {2, 120, 60, 140}, bottomRow, 3, 2},
      {P::Bottom, {2, 140, 60, 160}, bottomRow, 3, 1},
      {P::Left, {2, 10, 22, 70}, leftRow, 2, 1},
      {P::Left, {22, 10, 42, 70}, leftRow, 2, 2},
      {P::Right, {150, 10, 170, 70}, rightRow, 2, 2},
      {P::Right, {170, 10, 190, 70}, rightRow, 2, 1},
      // One row, or none.
      {P::Top, {2, 42, 60, 62}, topRow, 1, 1},
      {P::Top, {2, 42, 60, 62}, topRow, 0, 1},
      // A tab without height or width (a control too small to show it).
      {P::Top, {2, 2, 60, 2}, topRow, 3, 1},
      {P::Bottom, {2, 120, 60, 120}, bottomRow, 3, 1},
      {P::Left, {22, 10, 22, 70}, leftRow, 2, 1},
      {P::Right, {170, 10, 170, 70}, rightRow, 2, 1},
      {P::Top, {0, 0, 0, 0}, {}, 2, 1},
      // A rectangle beyond the last row still lands in a row that is painted.
      {P::Top, {2, 100, 60, 120}, topRow, 3, 3},
      {P::Right, {100, 10, 120, 70}, rightRow, 2, 2},
  };
  for (const auto& c : cases) {
    // Rows count from the edge away from the pages: a top tab at y 2 is row 1 and at y 42 row 3,
    // while for bottom tabs y 140 is row 1. Zero or one rows, a tab with no height or width and an
    // empty tab row all give row 1, and a tab past the last row is held to the row count.
    EXPECT_EQ(TabRowOf(c.item, c.tabRow, c.rows, c.position), c.row)
        << Name(c.position) << " tab at " << c.item.Left << "," << c.item.Top << " of " << c.rows << " rows";
  }
}

TEST(TabGeometry, SectionsOfTheFrameAndOfTheTabs) {
  // With 0 as the first argument even PAGECONTROL comes back as CHECKBOX, whatever the position.
  EXPECT_EQ(TabControlSectionName(0, "PAGECONTROL", P::Bottom), "CHECKBOX");
  const std::pair<P, const char*> frames[] = {{P::Top, "PAGECONTROL"},
                                              {P::Bottom, "PAGECONTROLBOTTOM"},
                                              {P::Left, "PAGECONTROLLEFT"},
                                              {P::Right, "PAGECONTROLRIGHT"}};
  const std::pair<P, const char*> tabs[] = {
      {P::Top, "TABTOP"}, {P::Bottom, "TABBOTTOM"}, {P::Left, "TABLEFT"}, {P::Right, "TABRIGHT"}};
  for (const auto& [position, section] : frames) {
    EXPECT_EQ(TabControlSectionName(2, "PAGECONTROL", position), section) << Name(position);
    // Any other section is used unchanged for every position.
    EXPECT_EQ(TabControlSectionName(2, "GROUPBOX", position), "GROUPBOX") << Name(position);
  }
  // Only the Tabs style depends on the position; Buttons and FlatButtons each map to one section
  // for all four.
  for (const auto& [position, section] : tabs) {
    EXPECT_EQ(TabSectionName(TTabStyle::Tabs, position), section) << Name(position);
    EXPECT_EQ(TabSectionName(TTabStyle::Buttons, position), "BUTTON") << Name(position);
    EXPECT_EQ(TabSectionName(TTabStyle::FlatButtons, position), "TOOLBUTTON") << Name(position);
  }
  // The first section of a skin is a section too.
  EXPECT_TRUE(TabSkinPartUsable(0));
  EXPECT_TRUE(TabSkinPartUsable(12));
  // A negative index is the case that is refused.
  EXPECT_FALSE(TabSkinPartUsable(-1));
}

TEST(TabGeometry, IconAndTextOfATopTab) {
  const PixelRect r{10, 0, 90, 24};
  // The text width is 30 and the icon size -1 means no icon, so the text gets the whole tab.
  const TabFacePlacement plain = PlaceHorizontalTabFace(r, 30, -1, -1);
  EXPECT_EQ(plain.TextRect, r);
  const TabFacePlacement icon = PlaceHorizontalTabFace(r, 30, 16, 16);
  // Both icon cases fit centring text width plus icon width plus 8: (80 - 54) / 2 = 13 gives IconX
  // = 10 + 13 = 23, and (24 - 16) / 2 = 4 gives IconY.
  EXPECT_EQ(icon.IconX, 23);
  EXPECT_EQ(icon.IconY, 4);
  EXPECT_EQ(icon.TextRect, (PixelRect{26, 0, 90, 24}));
  // A text wider than the tab: the half of a negative odd room truncates
  // toward zero.
  EXPECT_EQ(PlaceHorizontalTabFace(r, 101, 16, 16).IconX, 10 - 22);
}

TEST(TabGeometry, IconAndRotatedTextOfSideTabs) {
  struct Case {
    bool right, selected;
    int iconSize;  // -1: no icon
    int iconX, iconY, textX, textY;
  };
  // In these rows, selecting a left tab moves icon and text 2 to the right, and an icon moves left
  // text 10 up (70 to 60) but right text 10 down (29 to 39).
  const Case cases[] = {
      // Left tabs read upward from the bottom: the icon below the text.
      {false, false, -1, 0, 0, 5, 70},
      {false, false, 16, 4, 64, 5, 60},
      {false, true, 16, 6, 64, 7, 60},
      // Right tabs read downward from the top, moved by (-2, -1).
      {true, false, -1, 0, 0, 117, 29},
      {true, false, 16, 102, 19, 117, 39},
  };
  for (const auto& c : cases) {
    const PixelRect r = c.right ? PixelRect{100, 10, 124, 90} : PixelRect{0, 10, 24, 90};
    // The same iconSize goes in as both icon dimensions, with -1 meaning no icon; 40 and 14 are
    // the text's extent.
    const VerticalTabFace f = PlaceVerticalTabFace(r, c.right, c.selected, 40, 14, c.iconSize, c.iconSize);
    const std::string what = std::string(c.right ? "right" : "left") + (c.selected ? " selected" : "") +
                             (c.iconSize < 0 ? " without icon" : " with icon");
    EXPECT_EQ(f.HasIcon, c.iconSize >= 0) << what;
    // Icon coordinates are compared only when an icon is reported, so the zeros in rows without an
    // icon are never checked.
    if (f.HasIcon) {
      EXPECT_EQ(f.IconX, c.iconX) << what;
      EXPECT_EQ(f.IconY, c.iconY) << what;
    }
    EXPECT_EQ(f.TextX, c.textX) << what;
    EXPECT_EQ(f.TextY, c.textY) << what;
  }
  // Only the first face is swapped here; the other two come back as given.
  EXPECT_EQ(VerticalTabFontFace(L"MS Sans Serif"), L"Arial");
  EXPECT_EQ(VerticalTabFontFace(L"Tahoma"), L"Tahoma");
  EXPECT_EQ(VerticalTabFontFace(L"Microsoft YaHei"), L"Microsoft YaHei");
}

TEST(TabGeometry, PanelSectionByBevels) {
  struct Case {
    int outer, inner;
    bool borderNone;
    const char* section;
  };
  // In these rows, bevels of 1 and 2 in either order give GROUPBOX, outer 2 with inner 0 or 2
  // gives PANEL, an outer of 1 or an outer of 0 with inner 2 gives PANEL_LOW, and 0/0 or an outer
  // of 3 give CHECKBOX.
  const Case cases[] = {
      {1, 2, false, "GROUPBOX"}, {1, 0, false, "PANEL_LOW"}, {1, 1, true, "PANEL_LOW"},
      {2, 1, false, "GROUPBOX"}, {2, 0, true, "PANEL"},      {2, 2, false, "PANEL"},
      {0, 0, true, "CHECKBOX"},  {0, 2, false, "PANEL_LOW"}, {3, 0, true, "CHECKBOX"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PanelSectionName(c.outer, c.inner, c.borderNone), c.section)
        << c.outer << "/" << c.inner << (c.borderNone ? " no border" : " border");
  }
}

TEST(TabGeometry, PanelCaptionPageStripAndComboButton) {
  // A 13-pixel caption in a 100-pixel panel sits at (100 - 13) / 2 = 43.5, truncated to 43, down
  // to 56; the side inset is 5 with the arguments 1, 2, 3 and 0 with 2, 0, 0.
  EXPECT_EQ(PanelCaptionRect({0, 0, 200, 100}, 1, 2, 3, 13), (PixelRect{5, 43, 195, 56}));
  EXPECT_EQ(PanelCaptionRect({0, 0, 200, 100}, 2, 0, 0, 13), (PixelRect{0, 43, 200, 56}));
  // The border is half the difference in size: (104 - 100) / 2 = 2, and equal sizes give 0.
  EXPECT_EQ(PanelBorderWidth(104, 100), 2);
  EXPECT_EQ(PanelBorderWidth(100, 100), 0);

  // The strip is 3 pixels thick along whichever side holds the tabs, spanning the full other
  // dimension.
  EXPECT_EQ(PageTabStripRect(100, 80, P::Top), (PixelRect{0, 0, 100, 3}));
  EXPECT_EQ(PageTabStripRect(100, 80, P::Bottom), (PixelRect{0, 77, 100, 80}));
  EXPECT_EQ(PageTabStripRect(100, 80, P::Left), (PixelRect{0, 0, 3, 80}));
  EXPECT_EQ(PageTabStripRect(100, 80, P::Right), (PixelRect{97, 0, 100, 80}));

  // The button is 17 wide and inset 2 from the right, top and bottom: 120 - 2 = 118, 118 - 17 =
  // 101, 24 - 2 = 22.
  EXPECT_EQ(ListedComboButtonRect(120, 24, true, 17, false), (PixelRect{101, 2, 118, 22}));
  // Right-to-left reading puts the button at the left edge, 2 pixels in.
  EXPECT_EQ(ListedComboButtonRect(120, 24, true, 17, true), (PixelRect{2, 2, 19, 22}));
  // With false as the third argument the button collapses to zero width at the right inset.
  EXPECT_EQ(ListedComboButtonRect(120, 24, false, 17, false), (PixelRect{118, 2, 118, 22}));
}

}  // namespace
