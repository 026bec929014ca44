/*
 * Window-free arithmetic for the bar handlers: which sides of a track bar carry ticks, its
 * channel, tick positions and marks, and whether its thumb is scaled, plus where a speed button's
 * glyph and caption go. Each function takes numbers or style bits and returns rectangles, points
 * or a decision. The handlers read the control's state, call these functions and paint at the
 * places they return.
 */
#include "BarGeometry.h"

#include <cmath>

namespace lv {

int TrackTickSide(std::uint32_t style) {
  // TBS_BOTH is tested first, so it wins when TBS_TOP is also set.
  if (style & kTrackBoth) return 2;
  return (style & kTrackTop) ? 1 : 0;
}

PixelRect TrackChannel(PixelRect reported, bool vertical) {
  // A horizontal channel, or a vertical one already taller than wide, is returned unchanged.
  // Example: a vertical bar reporting {10, 5, 90, 9} (80 wide, 4 high) gets {5, 10, 9, 90}.
  if (!vertical || reported.Height() >= reported.Width()) return reported;
  return {reported.Top, reported.Left, reported.Bottom, reported.Right};
}

PixelRect NarrowTrackChannel(const PixelRect& channel, SmallSize image, bool vertical) {
  PixelRect r = channel;
  if (vertical) {
    // Example: a channel 20 wide and an image 9 wide give an offset of (20 - 8) / 2 = 6 from the
    // left and a width of 8.
    r.Left += (channel.Width() - (image.Width - 1)) / 2;
    r.Right = r.Left + image.Width - 1;
  } else {
    r.Top += (channel.Height() - (image.Height - 1)) / 2;
    r.Bottom = r.Top + image.Height - 1;
  }
  return r;
}

TrackTicks TrackTickPositions(int count, int channelStart, int channelLength, int thumbLength) {
  TrackTicks ticks;
  if (count < 1) return ticks;
  // thumbLength / 2 is an integer division done before the conversion, so an odd thumb loses its
  // half pixel.
  const double first = double(channelStart) + double(thumbLength / 2);
  // A single tick (a track bar whose range is empty) has no distance to
  // divide: it stands at the first end.
  if (count > 1) ticks.Step = double(channelLength - thumbLength) / double(count - 1);
  ticks.Positions.reserve(std::size_t(count));
  // Example: count 3, start 10, length 100 and thumb 20 give first 20 and step 40, so the
  // positions are 20, 60 and 100.
  for (int i = 0; i < count; ++i) ticks.Positions.push_back(int(std::nearbyint(i * ticks.Step + first)));
  return ticks;
}

std::vector<SmallPoint> TrackTickMarks(int position, const PixelRect& channel, const PixelRect& thumb,
                                       int tickSide, int tickLength, bool vertical) {
  std::vector<SmallPoint> marks;
  if (vertical) {
    // The mark on the top or left side also moves back by its own length, so both marks keep the
    // same gap from the thumb.
    const int off = (thumb.Width() - channel.Width()) / 2 + 2;
    if (tickSide == 1 || tickSide == 2) marks.push_back({channel.Left - off - tickLength, position});
    if (tickSide == 0 || tickSide == 2) marks.push_back({channel.Right + off, position});
  } else {
    const int off = (thumb.Height() - channel.Height()) / 2 + 2;
    if (tickSide == 1 || tickSide == 2) marks.push_back({position, channel.Top - off - tickLength});
    if (tickSide == 0 || tickSide == 2) marks.push_back({position, channel.Bottom + off});
  }
  return marks;
}

bool TrackThumbNeedsResize(const PixelRect& thumb, SmallSize image, bool vertical) {
  const int thickness = vertical ? thumb.Width() : thumb.Height();
  // A thumb of the standard 23-pixel thickness is never scaled, even when its length differs from
  // the image.
  return thickness != kStandardThumbThickness && (thumb.Width() != image.Width || thumb.Height() != image.Height);
}

SpeedButtonLayout LayOutSpeedButton(const SpeedButtonLayoutInput& in) {
  const int gw = in.Glyph.Width, gh = in.Glyph.Height;
  const int tw = in.Text.Width, th = in.Text.Height;
  const bool hasGlyph = gw > 0 && gh > 0;
  const bool hasText = tw > 0 || th > 0;
  // The spacing only counts when both a glyph and a caption are present.
  const int sh = hasGlyph && hasText ? in.Spacing : 0;
  // hs and vs are the free space on each side of the centred group. Example: width 100, glyph 16,
  // spacing 4 and caption 40 give hs = 20, so a left glyph stands at x 20.
  const int hs = (in.Width - gw - sh - tw) / 2;
  const int vs = (in.Height - gh - sh - th) / 2;
  const int p = in.Pressed ? 1 : 0;
  const int W = in.Width, H = in.Height, m = in.Margin;
  const bool centred = m == -1;

  SpeedButtonLayout out;
  int x = 0, y = 0;
  switch (in.Layout) {
    case TSpeedButtonLayout::blGlyphLeft:
      x = centred ? hs : m;
      y = (H - gh) / 2;
      break;
    case TSpeedButtonLayout::blGlyphRight:
      x = centred ? W - hs - gw : W - gw - m;
      y = (H - gh) / 2;
      break;
    case TSpeedButtonLayout::blGlyphTop:
      x = (W - gw) / 2;
      y = centred ? vs : m;
      break;
    case TSpeedButtonLayout::blGlyphBottom:
      x = (W - gw) / 2;
      y = centred ? H - vs - gh : H - gh - m;
      break;
  }
  // The pressed offset moves the glyph, and through g it also moves a caption placed beside the
  // glyph.
  x += p;
  y += p;
  out.Glyph = RectOfSize(x, y, gw, gh);

  const PixelRect& g = out.Glyph;
  int left = 0, top = 0;
  if (hasGlyph) {
    switch (in.Layout) {
      case TSpeedButtonLayout::blGlyphLeft:
        // g already includes the pressed offset, so p is added only on the axis where the caption
        // is not measured from the glyph.
        left = g.Right + in.Spacing;
        top = p + (H - th) / 2;
        break;
      case TSpeedButtonLayout::blGlyphRight:
        left = g.Left - in.Spacing - tw;
        top = p + (H - th) / 2;
        break;
      case TSpeedButtonLayout::blGlyphTop:
        left = p + (W - tw) / 2;
        top = g.Bottom + in.Spacing;
        break;
      case TSpeedButtonLayout::blGlyphBottom:
        left = p + (W - tw) / 2;
        top = g.Top - in.Spacing - th;
        break;
    }
  } else if (centred) {
    // Without a glyph, a centred caption goes to the middle of the button.
    left = p + (W - tw) / 2;
    top = p + (H - th) / 2;
  } else {
    switch (in.Layout) {
      case TSpeedButtonLayout::blGlyphLeft:
        // With a margin and no glyph, the caption keeps the margin from the side the glyph would
        // have taken.
        left = m;
        top = p + (H - th) / 2;
        break;
      case TSpeedButtonLayout::blGlyphRight:
        left = W - m - tw;
        top = p + (H - th) / 2;
        break;
      case TSpeedButtonLayout::blGlyphTop:
        left = p + (W - tw) / 2;
        top = m;
        break;
      case TSpeedButtonLayout::blGlyphBottom:
        left = p + (W - tw) / 2;
        top = H - m - th;
        break;
    }
  }
  out.Text = RectOfSize(left, top, tw, th);
  return out;
}

}  // namespace lv
