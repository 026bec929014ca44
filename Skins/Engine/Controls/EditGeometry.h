// The decisions of the edit, list view, grid and tree handlers that need no
// window: which view style a bare list view has, how far a dragged thumb
// scrolls a list view, where a header item's text, image and sort arrow go,
// which header item lies under a point, the part of a printed control that
// its own client painting may touch, and which messages change a list's
// scroll range. EditHandlers.cpp feeds them numbers read from the windows.
#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap32.h"

namespace lv {

// View styles as the list view handler counts them (the framework's order).
enum TListViewStyle : int { lvsIcon = 0, lvsSmallIcon = 1, lvsList = 2, lvsReport = 3 };

// The style of a list view without owner control from its LVM_GETVIEW answer
// (0 icon, 1 details, 2 small icon, 3 list, 4 tile).
TListViewStyle ListViewStyleOfView(std::uint32_t view);

// The position a SB_THUMBTRACK request carries: lParam when it is not 0 (the
// skinned bars send the full position there), else the 16-bit position in
// the high word of wParam.
int ThumbTrackPosition(std::intptr_t lParam, std::uintptr_t wParam);

// How far LVM_SCROLL moves a list view while its thumb is dragged from the
// last position sent to `position`: in report style (vertical) the bar counts
// rows and LVM_SCROLL takes pixels, so the delta counts item heights; in list
// style (horizontal) both count columns; in the other styles both count
// pixels. 0: no scroll.
int ListViewThumbDelta(bool vertical, int position, int lastSent, TListViewStyle style, int itemExtent);

// The drawing state of header column `column` (-2 the empty rest): pressed
// (2) for the pressed column while one is pressed, else hot (1) for the hot
// column, else normal (0).
int HeaderItemState(int column, int pressedColumn, int hotColumn);

enum class THeaderAlign { Left, Right, Center };

struct THeaderItemLayout {
  int TextLeft = 0, TextRight = 0;  // the rectangle the caption is written into
  int ArrowLeft = 0;                // the sort arrow's left edge (when there is one)
  int ImageLeft = 0;                // the item image's left edge (when there is one)
  friend constexpr bool operator==(const THeaderItemLayout&, const THeaderItemLayout&) = default;
};

// Places a header item's caption inside the text rectangle `textRect` (the
// item inset by 4 pixels): textWidth is the measured caption + 5, imageOffset
// the image's width + 4 (0 without image), arrowWidth the sort arrow's glyph
// width + 6 (0 without arrow). A caption wider than the room left by the
// image and the arrow is cut at the room's edge, so that it ends with an
// ellipsis and the arrow stays inside the item.
THeaderItemLayout LayoutHeaderItem(const PixelRect& textRect, int textWidth, int imageOffset, int arrowWidth,
                                   THeaderAlign align);

// The position (index into itemRects) of the first header item whose
// rectangle holds the point, -2 when none does.
int HeaderHitTest(const std::vector<PixelRect>& itemRects, int x, int y);

// What a printed control's own client painting may cover inside the picture
// of the whole window (origin moved by the frame width): the cache size less
// the frame on both sides and the shown scroll bars' thickness (0 for a bar
// that is not shown). Never negative.
PixelRect PrintedClientClip(int cacheWidth, int cacheHeight, int frameWidth, int verticalBar, int horizontalBar);

// Whether a list view's scroll range may have changed after the message
// reached the control: items inserted (both character forms), deleted,
// counted, arranged, or the style changed.
bool ListViewMessageChangesRange(std::uint32_t message);

// Whether an edit box or list box has scrolled or changed its range after the
// message reached the control; `timerScrolling`: the handler's own scroll
// request is running (its answers are followed by the bars themselves).
bool EditMessageMovesScroll(std::uint32_t message, bool timerScrolling);

}  // namespace lv
