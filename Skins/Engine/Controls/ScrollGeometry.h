// The arithmetic of a skinned scroll bar, as pure decisions: the bars'
// metrics and rectangles, the room they take from the client area, the
// thumb's length and place, which part lies under a point, and the position a
// dragged thumb stands for. The scrolling handler (ScrollWnd) reads the
// window's state, calls these and acts on what they answer.
//
// Along-the-bar routines take the bar as a start and a length, so that the
// horizontal and the vertical bar share every rule: the same thumb, the same
// hit test and the same drag position for both. One arrow length serves
// painting, hit testing and dragging, so the parts are clicked where they are
// drawn.
#pragma once

#include <cstdint>

#include "Bitmap32.h"

namespace lv {

// Parts of a bar (hit codes); they double as the request codes of the
// scroll messages (line left/up, line right/down, page before, page after,
// thumb track).
enum TScrollPart : int {
  spNone = -1,
  spFirstArrow = 0,
  spSecondArrow = 1,
  spPageBefore = 2,
  spPageAfter = 3,
  spThumb = 5,
};

// The scroll state the window keeps for one bar.
struct ScrollRange {
  int Min = 0;
  int Max = 0;
  unsigned Page = 0;
  int Pos = 0;
};

struct ThumbPlace {
  int Length = 0;
  int Start = 0;  // along the bar, in the bar's coordinates
  friend constexpr bool operator==(const ThumbPlace&, const ThumbPlace&) = default;
};

// a * b / c rounded to the nearest (halves away from zero); -1 when c is 0
// or the result does not fit.
int ScrollMulDiv(int a, int b, int c);

// A bar setting: 0 or more is pixels; -n is n times the default.
int BarMetricFromSetting(int setting, int defaultSize);
// The arrow length: the setting as above, where the default is the larger of
// the system arrow size and the skin's arrow image extent along the bar
// (skinExtent; 0 or less when the skin sets none).
int ArrowLengthFromSetting(int setting, int systemArrow, int skinExtent);

// The room each arrow takes on a bar of that length: the arrow length, or
// half the bar when two arrows do not fit.
int ArrowExtent(int arrow, int barLength);

// The thumb of a bar from barStart over barLength with arrows of length
// arrow: as long as the arrow when the page is 0, at least minThumb
// otherwise; 0 long and at the track start when the range is unusable.
ThumbPlace ThumbGeometry(const ScrollRange& range, int barStart, int barLength, int arrow, int minThumb);

// The part under the point at along the bar (the caller has checked the
// point is within the bar's thickness). A track the thumb fills has no parts.
int HitTestAlong(const ScrollRange& range, int barStart, int barLength, int arrow, int minThumb, int at);

// Whether the thumb is drawn: the bar holds two arrows and a track longer
// than the thumb.
bool ThumbDrawn(const ScrollRange& range, int barLength, int arrow, int minThumb);

// The thumb's start while dragged: the mouse less the grab offset, kept on
// the track [trackStart, trackEnd).
int DragThumbStart(int mouse, int grabOffset, int trackStart, int trackEnd, int thumbLength);
// The position a thumb offset (from the track start) stands for, counted
// from the range minimum; the last position when the thumb is at the track's
// end, never below 0.
int DragThumbPosition(const ScrollRange& range, int thumbOffset, int trackLength, int thumbLength);

// A window's frame as the scrolling handler sees it: the window rectangle,
// the frame without scroll bars, which bars show and how thick they are.
struct ScrollFrame {
  PixelRect Window;
  int LeftEdge = 0, TopEdge = 0, RightEdge = 0, BottomEdge = 0;
  bool HShown = false, VShown = false;
  bool LeftBar = false;  // the vertical bar on the left
  int HThickness = 0, VThickness = 0;
};

PixelRect HScrollBarRect(const ScrollFrame& frame);
PixelRect VScrollBarRect(const ScrollFrame& frame);
// The box between the two bars (empty unless both show).
PixelRect ScrollCornerBox(const ScrollFrame& frame);
// The bar shortened at its start and end by the insets that are switched on.
PixelRect InsetBarRect(const PixelRect& bar, bool vertical, int before, int after);

// The client area once the bars took their room: a bar shows when its style
// bit is set and the client is at least as high (wide) as the bar is thick.
struct ScrollClient {
  PixelRect Client;
  bool HShown = false, VShown = false;
};
ScrollClient ReserveScrollBars(const PixelRect& client, bool hStyle, bool vStyle, int hThickness, int vThickness,
                               bool leftBar);

}  // namespace lv
