/*
 * Decisions of the edit, list view and header handlers, made from plain numbers so that they run
 * without a window: a view style from LVM_GETVIEW, how far a thumb drag scrolls, a header item's
 * state, layout and hit test, the client clip of a printed control, and two message filters. The
 * handlers use the filters to decide when to refresh their skinned scroll bars. None of the
 * functions keeps state, so each result depends only on its arguments.
 */
#include "EditGeometry.h"

#include <algorithm>

namespace lv {

namespace {

// Message numbers of the controls, spelled out: this unit sees no system
// header.
constexpr std::uint32_t kSetText = 0x000C, kSetFont = 0x0030, kStyleChanged = 0x007D;
constexpr std::uint32_t kKeyDown = 0x0100, kKeyUp = 0x0101, kLButtonDown = 0x0201, kMouseWheel = 0x020A;
constexpr std::uint32_t kReflectedKeyDown = 0xBD00, kReflectedKeyUp = 0xBD01;
constexpr std::uint32_t kEditReplaceSel = 0x00C2;
constexpr std::uint32_t kListAddString = 0x0180, kListInsertString = 0x0181, kListDeleteString = 0x0182,
                        kListResetContent = 0x0184, kListSetCurSel = 0x0186, kListSetTopIndex = 0x0197;
constexpr std::uint32_t kLvInsertItemA = 0x1007, kLvDeleteItem = 0x1008, kLvDeleteAllItems = 0x1009,
                        kLvArrange = 0x1016, kLvSetItemCount = 0x102F, kLvInsertItemW = 0x104D;

}  // namespace

// LVM_GETVIEW answers 0 icon, 1 details, 2 small icon, 3 list and 4 tile. Details becomes report
// style, and 3, 4 and any unknown value fall to list style.
TListViewStyle ListViewStyleOfView(std::uint32_t view) {
  switch (view) {
    case 0: return lvsIcon;
    case 1: return lvsReport;
    case 2: return lvsSmallIcon;
    default: return lvsList;
  }
}

// For example, lParam 0 with wParam 0x00250005 gives 0x25 = 37, the high word. Any non-zero lParam
// is returned as it is.
int ThumbTrackPosition(std::intptr_t lParam, std::uintptr_t wParam) {
  if (lParam != 0) return static_cast<int>(lParam);
  return static_cast<int>((wParam >> 16) & 0xFFFF);
}

// For example, a report-style vertical drag from 9 to 12 with rows 17 pixels high gives 3 × 17 =
// 51 pixels. The same move in list style, horizontally, gives 3 columns.
int ListViewThumbDelta(bool vertical, int position, int lastSent, TListViewStyle style, int itemExtent) {
  const int delta = position - lastSent;
  if (delta == 0) return 0;
  // The list view takes rows of report style in pixels, and columns of list
  // style (and pixels of the other styles) as they are.
  return vertical && style == lvsReport ? delta * itemExtent : delta;
}

// A pressed column outranks the hot one: while column 1 is pressed, a hot column 3 draws as normal
// (0). Pass -1 for "none".
int HeaderItemState(int column, int pressedColumn, int hotColumn) {
  if (pressedColumn >= 0) return column == pressedColumn ? 2 : 0;
  return hotColumn >= 0 && column == hotColumn ? 1 : 0;
}

THeaderItemLayout LayoutHeaderItem(const PixelRect& textRect, int textWidth, int imageOffset, int arrowWidth,
                                   THeaderAlign align) {
  THeaderItemLayout layout;
  const int roomLeft = textRect.Left + imageOffset;
  const int roomRight = std::max(roomLeft, textRect.Right - arrowWidth);
  switch (align) {
    case THeaderAlign::Right:
      layout.TextRight = textRect.Right - arrowWidth;
      layout.TextLeft = layout.TextRight - textWidth;
      break;
    case THeaderAlign::Center:
      layout.TextLeft = roomLeft + (textRect.Width() - textWidth - arrowWidth - imageOffset) / 2;
      layout.TextRight = layout.TextLeft + textWidth;
      break;
    case THeaderAlign::Left:
      layout.TextLeft = roomLeft;
      layout.TextRight = layout.TextLeft + textWidth;
      break;
  }
  // A caption wider than its room starts after the image and is cut before
  // the arrow.
  layout.TextLeft = std::max(layout.TextLeft, roomLeft);
  // TextRight is kept between TextLeft and the room's right edge. For example, a left-aligned
  // caption 100 wide in room 24..80 becomes 24..80, and the arrow then starts at 86.
  layout.TextRight = std::clamp(layout.TextRight, layout.TextLeft, std::max(layout.TextLeft, roomRight));
  // arrowWidth already includes these 6 pixels, so the glyph ends at TextRight + arrowWidth, which
  // is inside textRect whenever the text was cut.
  layout.ArrowLeft = layout.TextRight + 6;
  // The image sits directly before the text, so it moves with centred or right-aligned captions.
  layout.ImageLeft = layout.TextLeft - imageOffset;
  return layout;
}

// The first match wins where rectangles overlap. An empty list also gives -2.
int HeaderHitTest(const std::vector<PixelRect>& itemRects, int x, int y) {
  for (std::size_t i = 0; i < itemRects.size(); ++i)
    if (itemRects[i].Contains(x, y)) return static_cast<int>(i);
  return -2;
}

// For example, a 200×100 cache with a frame of 2, a shown vertical bar of 17 and no horizontal bar
// gives {0, 0, 179, 96}.
PixelRect PrintedClientClip(int cacheWidth, int cacheHeight, int frameWidth, int verticalBar, int horizontalBar) {
  return {0, 0, std::max(0, cacheWidth - 2 * frameWidth - verticalBar),
          std::max(0, cacheHeight - 2 * frameWidth - horizontalBar)};
}

bool ListViewMessageChangesRange(std::uint32_t message) {
  switch (message) {
    case kStyleChanged:
    case kLvInsertItemA:
    case kLvInsertItemW:
    case kLvDeleteItem:
    case kLvDeleteAllItems:
    case kLvArrange:
    case kLvSetItemCount: return true;
    default: return false;
  }
}

// Input messages (font, keys, left click, wheel, reflected keys) count only while the handler's
// own timed scroll is not running. Text and list-content changes always count, and every other
// message never counts.
bool EditMessageMovesScroll(std::uint32_t message, bool timerScrolling) {
  switch (message) {
    case kSetFont:
    case kKeyDown:
    case kKeyUp:
    case kLButtonDown:
    case kMouseWheel:
    case kReflectedKeyDown:
    case kReflectedKeyUp: return !timerScrolling;
    case kSetText:
    case kEditReplaceSel:
    case kListAddString:
    case kListInsertString:
    case kListDeleteString:
    case kListResetContent:
    case kListSetCurSel:
    case kListSetTopIndex: return true;
    default: return false;
  }
}

}  // namespace lv
