/*
 * Computes scroll bar geometry without touching any window. ScrollMulDiv does the 64-bit scaling
 * that every proportional step uses. ThumbGeometry sizes and places the thumb from the range, and
 * HitTestAlong and ThumbDrawn rebuild that same thumb so clicks match what is painted.
 * DragThumbStart and DragThumbPosition turn a dragged thumb back into a position. The rectangle
 * helpers cut the bars, the corner box and the client area out of a frame.
 */
#include "ScrollGeometry.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lv {

int ScrollMulDiv(int a, int b, int c) {
  // A zero divisor answers -1, the same value as the overflow case.
  if (c == 0) return -1;
  const std::int64_t product = std::int64_t(a) * b;
  // For example, 7*3/2 is 10 with remainder 1, and 2*1 >= 2 rounds it up to 11; -7*3/2 becomes
  // -11.
  std::int64_t quotient = product / c;
  const std::int64_t remainder = product % c;
  // Round half away from zero.
  if (remainder != 0 && 2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -std::int64_t(c) : c))
    quotient += ((product < 0) != (c < 0)) ? -1 : 1;
  // The range check comes after rounding; the 64-bit product itself cannot overflow for int
  // inputs.
  if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min()) return -1;
  return int(quotient);
}

int BarMetricFromSetting(int setting, int defaultSize) {
  if (setting >= 0) return setting;
  // For example, setting -2 with a default of 17 gives 34; a negative default counts as 0.
  return -setting * std::max(0, defaultSize);
}

int ArrowLengthFromSetting(int setting, int systemArrow, int skinExtent) {
  return BarMetricFromSetting(setting, std::max(systemArrow, skinExtent));
}

// For example, arrow 17 on a 30-pixel bar gives 15, so the two arrows meet in the middle.
int ArrowExtent(int arrow, int barLength) { return 2 * arrow < barLength ? arrow : barLength / 2; }

namespace {

bool RangeUsable(const ScrollRange& range, std::int64_t& span) {
  // Span is computed in 64 bits, and the cap keeps span + 1 within int for the divisors below.
  span = std::int64_t(range.Max) - range.Min;
  return span >= 0 && span <= 0x7FFFFFFE;
}

}  // namespace

ThumbPlace ThumbGeometry(const ScrollRange& range, int barStart, int barLength, int arrow, int minThumb) {
  const int track = barLength - 2 * arrow;
  std::int64_t span = 0;
  const bool usable = RangeUsable(range, span);
  ThumbPlace thumb;
  // Page 0 gives a fixed thumb as long as an arrow. Otherwise the thumb is the page's share of the
  // track: Page 10 of range 0..99 on a 100-pixel track gives 10*100/100 = 10, raised to minThumb.
  // An unusable range leaves Length at 0.
  if (range.Page == 0)
    thumb.Length = arrow;
  else if (usable)
    thumb.Length = std::max(ScrollMulDiv(int(std::min<unsigned>(range.Page, 0x7FFFFFFF)), track, int(span + 1)),
                            minThumb);
  int offset = 0;
  if (usable) {
    // The divisor counts the thumb positions after the first. With range 0..99 and Page 10 it is
    // 90, so Pos 45 over 90 free pixels lands at offset 45. Page 0 counts as 1.
    const std::int64_t divisor = span - std::max<std::int64_t>(range.Page, 1) + 1;
    if (divisor > 0 && divisor <= std::numeric_limits<int>::max())
      offset = ScrollMulDiv(int(std::int64_t(range.Pos) - range.Min), track - thumb.Length, int(divisor));
    // The clamp also absorbs ScrollMulDiv's -1 and any Pos outside the range.
    offset = std::max(0, std::min(offset, track - thumb.Length));
  }
  thumb.Start = barStart + arrow + offset;
  return thumb;
}

int HitTestAlong(const ScrollRange& range, int barStart, int barLength, int arrow, int minThumb, int at) {
  const int barEnd = barStart + barLength;
  const int extent = ArrowExtent(arrow, barLength);
  if (at < barStart || at >= barEnd) return spNone;
  if (at < barStart + extent) return spFirstArrow;
  if (at >= barEnd - extent) return spSecondArrow;
  const ThumbPlace thumb = ThumbGeometry(range, barStart, barLength, arrow, minThumb);
  // When the thumb fills the track, the track has nothing to page through and reports no part.
  if (thumb.Length >= barLength - 2 * arrow) return spNone;
  if (at >= thumb.Start && at < thumb.Start + thumb.Length) return spThumb;
  if (at < thumb.Start) return spPageBefore;
  return spPageAfter;
}

bool ThumbDrawn(const ScrollRange& range, int barLength, int arrow, int minThumb) {
  // If two arrows fill the bar, no track is left.
  if (2 * arrow >= barLength) return false;
  const ThumbPlace thumb = ThumbGeometry(range, 0, barLength, arrow, minThumb);
  return thumb.Length > 0 && thumb.Length < barLength - 2 * arrow;
}

int DragThumbStart(int mouse, int grabOffset, int trackStart, int trackEnd, int thumbLength) {
  const int last = trackEnd - thumbLength;
  // The inner max pins a thumb longer than the track to trackStart. For example, with track
  // 17..117 and a 20-pixel thumb, mouse 110 grabbed 5 pixels in gives 105, which is clamped to 97.
  return std::max(trackStart, std::min(mouse - grabOffset, std::max(trackStart, last)));
}

int DragThumbPosition(const ScrollRange& range, int thumbOffset, int trackLength, int thumbLength) {
  const std::int64_t span = std::int64_t(range.Max) - range.Min;
  if (span < 1) return std::max(0, thumbOffset);
  // Last is the highest position counted from Min: span - Page + 1 with a page, or span without
  // one. Range 0..99 with Page 10 gives 90.
  const std::int64_t last = span - std::int64_t(range.Page) + (range.Page > 0 ? 1 : 0);
  if (last <= 0) return 0;
  const int room = trackLength - thumbLength;
  // A thumb at or past the end of its room, or a track with no room, takes the last position.
  if (room <= 0 || thumbOffset >= room) return int(std::min<std::int64_t>(last, std::numeric_limits<int>::max()));
  // For example, offset 45 in a room of 90 with last 90 gives 45.
  const int position = ScrollMulDiv(std::max(0, thumbOffset), int(std::min<std::int64_t>(last, 0x7FFFFFFF)), room);
  return std::max(0, position);
}

PixelRect HScrollBarRect(const ScrollFrame& f) {
  PixelRect r = f.Window;
  // The horizontal bar steps aside for the vertical one on whichever side it stands, and sits just
  // above the bottom edge.
  r.Left += f.LeftEdge + (f.VShown && f.LeftBar ? f.VThickness : 0);
  r.Right -= f.RightEdge + (f.VShown && !f.LeftBar ? f.VThickness : 0);
  r.Bottom -= f.BottomEdge;
  r.Top = r.Bottom - (f.HShown ? f.HThickness : 0);
  return r;
}

PixelRect VScrollBarRect(const ScrollFrame& f) {
  PixelRect r = f.Window;
  r.Top += f.TopEdge;
  // The vertical bar stops above the horizontal one, so the corner box belongs to neither bar.
  r.Bottom -= f.BottomEdge + (f.HShown ? f.HThickness : 0);
  const int thickness = f.VShown ? f.VThickness : 0;
  if (f.LeftBar) {
    r.Left += f.LeftEdge;
    r.Right = r.Left + thickness;
  } else {
    r.Right -= f.RightEdge;
    r.Left = r.Right - thickness;
  }
  return r;
}

PixelRect ScrollCornerBox(const ScrollFrame& f) {
  // The box sits in the bottom corner on the vertical bar's side.
  if (!f.HShown || !f.VShown) return {};
  PixelRect r;
  r.Bottom = f.Window.Bottom - f.BottomEdge;
  r.Top = r.Bottom - f.HThickness;
  if (f.LeftBar) {
    r.Left = f.Window.Left + f.LeftEdge;
    r.Right = r.Left + f.VThickness;
  } else {
    r.Right = f.Window.Right - f.RightEdge;
    r.Left = r.Right - f.VThickness;
  }
  return r;
}

PixelRect InsetBarRect(const PixelRect& bar, bool vertical, int before, int after) {
  PixelRect r = bar;
  if (vertical) {
    r.Top += before;
    r.Bottom -= after;
  } else {
    r.Left += before;
    r.Right -= after;
  }
  return r;
}

ScrollClient ReserveScrollBars(const PixelRect& client, bool hStyle, bool vStyle, int hThickness, int vThickness,
                               bool leftBar) {
  ScrollClient result{client, false, false};
  // A bar is reserved only if the client can hold its thickness; taking the horizontal bar first
  // leaves the width the vertical test reads unchanged.
  if (hStyle && client.Height() >= hThickness) {
    result.Client.Bottom -= hThickness;
    result.HShown = true;
  }
  if (vStyle && client.Width() >= vThickness) {
    if (leftBar)
      result.Client.Left += vThickness;
    else
      result.Client.Right -= vThickness;
    result.VShown = true;
  }
  return result;
}

}  // namespace lv
