#include "EditGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;
using lv::THeaderAlign;
using lv::THeaderItemLayout;

TEST(EditGeometry, BareListViewStyleFollowsItsView) {
  EXPECT_EQ(lv::ListViewStyleOfView(0), lv::lvsIcon);
  EXPECT_EQ(lv::ListViewStyleOfView(1), lv::lvsReport);
  EXPECT_EQ(lv::ListViewStyleOfView(2), lv::lvsSmallIcon);
  EXPECT_EQ(lv::ListViewStyleOfView(3), lv::lvsList);
  EXPECT_EQ(lv::ListViewStyleOfView(4), lv::lvsList);  // tile
}

TEST(EditGeometry, ThumbTrackingScrollsListViewsByWholeItems) {
  EXPECT_EQ(lv::ThumbTrackPosition(70000, 0), 70000);  // full position beyond 16 bits
  EXPECT_EQ(lv::ThumbTrackPosition(0, 0x00250005u), 0x25);
  struct Case {
    bool vertical;
    int position, last;
    lv::TListViewStyle style;
    int extent, delta;
  };
  const Case cases[] = {
      {true, 7, 4, lv::lvsReport, 17, 51},     // three rows of 17 px
      {true, 2, 4, lv::lvsReport, 17, -34},    // back up two rows
      {true, 4, 4, lv::lvsReport, 17, 0},      // nothing moved: no scroll
      {true, 30, 10, lv::lvsIcon, 40, 20},     // icons scroll by pixels
      {false, 3, 1, lv::lvsList, 120, 2},      // list style: the list view counts columns itself
      {false, 0, 5, lv::lvsList, 120, -5},
      {false, 3, 1, lv::lvsReport, 120, 2},    // report style: pixels across
      {true, 6, 5, lv::lvsReport, 0, 0},       // no item measured: nothing to scroll by
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::ListViewThumbDelta(c.vertical, c.position, c.last, c.style, c.extent), c.delta)
        << c.vertical << ' ' << c.position << ' ' << c.last << ' ' << c.style;
}

TEST(EditGeometry, HeaderItemStates) {
  struct Case {
    int column, pressed, hot, state;
  };
  const Case cases[] = {
      {0, -1, -1, 0}, {0, -1, 0, 1}, {1, -1, 0, 0}, {0, 0, 1, 2},
      {1, 0, 1, 0},   // a pressed column leaves no other hot
      {-2, -1, -1, 0}, {-2, -1, 3, 0},  // the rest of the header is never hot
  };
  for (const auto& c : cases)
    EXPECT_EQ(lv::HeaderItemState(c.column, c.pressed, c.hot), c.state) << c.column << ' ' << c.pressed << ' ' << c.hot;
}

TEST(EditGeometry, HeaderCaptionsKeepInsideTheirItem) {
  const PixelRect text{4, 1, 96, 20};  // a 100 px item inset by 4
  struct Case {
    const char* name;
    int textWidth, imageOffset, arrowWidth;
    THeaderAlign align;
    THeaderItemLayout layout;
  };
  const Case cases[] = {
      {"left", 30, 0, 0, THeaderAlign::Left, {4, 34, 40, 4}},
      {"left after image", 30, 20, 0, THeaderAlign::Left, {24, 54, 60, 4}},
      {"right before arrow", 30, 0, 14, THeaderAlign::Right, {52, 82, 88, 52}},
      {"centre", 30, 0, 0, THeaderAlign::Center, {35, 65, 71, 35}},
      {"centre with image and arrow", 30, 20, 14, THeaderAlign::Center, {38, 68, 74, 18}},
      {"centre odd room halves toward zero", 31, 0, 0, THeaderAlign::Center, {34, 65, 71, 34}},
      {"long caption cut before the arrow", 300, 0, 14, THeaderAlign::Left, {4, 82, 88, 4}},
      {"long right caption starts after the image", 300, 20, 0, THeaderAlign::Right, {24, 96, 102, 4}},
      {"long centred caption", 300, 20, 14, THeaderAlign::Center, {24, 82, 88, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::LayoutHeaderItem(text, c.textWidth, c.imageOffset, c.arrowWidth, c.align), c.layout) << c.name;
  // An item narrower than its image and arrow: an empty caption, never a
  // reversed one.
  const THeaderItemLayout tiny = lv::LayoutHeaderItem({4, 1, 20, 20}, 30, 20, 14, THeaderAlign::Left);
  EXPECT_EQ(tiny.TextLeft, 24);
  EXPECT_EQ(tiny.TextRight, 24);
}

TEST(EditGeometry, HeaderHitTestFindsTheFirstItemOrNone) {
  const std::vector<PixelRect> items{{0, 0, 50, 20}, {50, 0, 120, 20}, {120, 0, 120, 20}};
  EXPECT_EQ(lv::HeaderHitTest(items, 0, 0), 0);
  EXPECT_EQ(lv::HeaderHitTest(items, 49, 19), 0);
  EXPECT_EQ(lv::HeaderHitTest(items, 50, 5), 1);
  EXPECT_EQ(lv::HeaderHitTest(items, 120, 5), -2);  // the empty rest and a zero-width item
  EXPECT_EQ(lv::HeaderHitTest(items, 10, 20), -2);
  EXPECT_EQ(lv::HeaderHitTest({}, 0, 0), -2);
}

TEST(EditGeometry, PrintedClientClipLeavesFrameAndBarsOut) {
  EXPECT_EQ(lv::PrintedClientClip(200, 100, 2, 17, 0), (PixelRect{0, 0, 179, 96}));
  EXPECT_EQ(lv::PrintedClientClip(200, 100, 2, 17, 17), (PixelRect{0, 0, 179, 79}));
  EXPECT_EQ(lv::PrintedClientClip(10, 10, 2, 17, 17), (PixelRect{0, 0, 0, 0}));
}

TEST(EditGeometry, MessagesThatMoveTheSkinnedBars) {
  struct Case {
    std::uint32_t message;
    bool listView, editIdle, editScrolling;
  };
  const Case cases[] = {
      {0x1007, true, false, false},  // LVM_INSERTITEMA
      {0x104D, true, false, false},  // LVM_INSERTITEMW: the program's form
      {0x1008, true, false, false},  // LVM_DELETEITEM
      {0x1009, true, false, false},  // LVM_DELETEALLITEMS
      {0x102F, true, false, false},  // LVM_SETITEMCOUNT
      {0x1016, true, false, false},  // LVM_ARRANGE
      {0x007D, true, false, false},  // WM_STYLECHANGED
      {0x1013, false, false, false}, // LVM_ENSUREVISIBLE: scrolls, reported by WM_VSCROLL
      {0x0100, false, true, false},  // WM_KEYDOWN
      {0x0201, false, true, false},  // WM_LBUTTONDOWN
      {0x020A, false, true, false},  // WM_MOUSEWHEEL
      {0xBD00, false, true, false},  // the reflected key-down
      {0x000C, false, true, true},   // WM_SETTEXT: a memo's new text
      {0x00C2, false, true, true},   // EM_REPLACESEL
      {0x0180, false, true, true},   // LB_ADDSTRING
      {0x0182, false, true, true},   // LB_DELETESTRING
      {0x0184, false, true, true},   // LB_RESETCONTENT
      {0x0197, false, true, true},   // LB_SETTOPINDEX
      {0x000F, false, false, false}, // WM_PAINT
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lv::ListViewMessageChangesRange(c.message), c.listView) << std::hex << c.message;
    EXPECT_EQ(lv::EditMessageMovesScroll(c.message, false), c.editIdle) << std::hex << c.message;
    EXPECT_EQ(lv::EditMessageMovesScroll(c.message, true), c.editScrolling) << std::hex << c.message;
  }
}

}  // namespace
