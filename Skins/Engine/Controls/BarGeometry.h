// The arithmetic of the bar handlers, free of any window: a track bar's
// sides, channel, ticks and thumb; a status bar's panels, their dividers and
// text; a speed button's glyph and caption. Numbers and style bits in,
// rectangles, points and decisions out.
#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap32.h"
#include "SmallGeometry.h"

namespace lv {

// ---- Track bars.

constexpr std::uint32_t kTrackVert = 0x0002;     // TBS_VERT
constexpr std::uint32_t kTrackTop = 0x0004;      // TBS_TOP, TBS_LEFT
constexpr std::uint32_t kTrackBoth = 0x0008;     // TBS_BOTH
constexpr std::uint32_t kTrackNoTicks = 0x0010;  // TBS_NOTICKS
// The thumb thickness the skin's images are drawn at without scaling.
constexpr int kStandardThumbThickness = 23;

inline bool TrackIsVertical(std::uint32_t style) { return (style & kTrackVert) != 0; }
inline bool TrackHasTicks(std::uint32_t style) { return (style & kTrackNoTicks) == 0; }
// 2 both sides, 1 top or left, 0 bottom or right.
int TrackTickSide(std::uint32_t style);

// The channel as the control reports it. The system's vertical control
// reports it as if it were horizontal: such a channel (wider than high) has
// its sides exchanged; one reported upright is taken as it is.
PixelRect TrackChannel(PixelRect reported, bool vertical);
// The channel narrowed to the "SLIDERCHANNEL" image (one image less 1 pixel
// across the track) and centred in the reported one.
PixelRect NarrowTrackChannel(const PixelRect& channel, SmallSize image, bool vertical);

// Where the ticks go along the track: count ticks evenly spaced between the
// two end positions of the thumb's centre, the first at channelStart +
// thumbLength / 2; each rounded to the nearest integer, a tie to the even one.
// One tick stands at the first end; none for a count below 1.
struct TrackTicks {
  std::vector<int> Positions;
  double Step = 0;  // the distance between two ticks (0 for fewer than two)
};
TrackTicks TrackTickPositions(int count, int channelStart, int channelLength, int thumbLength);

// The top-left corners of the tick marks at one position along the track,
// on the sides the style asks for. The marks keep off the thumb by half the
// thumb's excess over the channel plus 2. position: along the track.
std::vector<SmallPoint> TrackTickMarks(int position, const PixelRect& channel, const PixelRect& thumb,
                                       int tickSide, int tickLength, bool vertical);

// Whether the thumb's image must be scaled to the thumb: it is not of the
// standard thickness and its size differs from the image's.
bool TrackThumbNeedsResize(const PixelRect& thumb, SmallSize image, bool vertical);

// ---- Status bars.

// Whether index names one of count panels (panel 0 included).
inline bool IsPanelIndex(int index, int count) { return index >= 0 && index < count; }
// Whether part index of partCount gets a divider at its right edge: every
// part but the last, and none in simple mode.
inline bool PanelGetsDivider(int index, int partCount, bool simple) {
  return !simple && index >= 0 && index < partCount - 1;
}
// A panel's rectangle inside its part: 1 pixel in on every side.
inline PixelRect PanelInset(const PixelRect& part) {
  return {part.Left + 1, part.Top + 1, part.Right - 1, part.Bottom - 1};
}
// Where a panel's text goes: 1 pixel in on every side, then 1 more off the
// bottom, 2 off the left and 4 off the right.
inline PixelRect PanelTextRect(const PixelRect& panel) {
  return {panel.Left + 3, panel.Top + 1, panel.Right - 5, panel.Bottom - 2};
}

// ---- Speed buttons.

// Where the glyph stands against the caption (the button's Layout).
enum class TSpeedButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct SpeedButtonLayoutInput {
  int Width = 0, Height = 0;
  SmallSize Glyph;  // one image of the glyph; 0 x 0 without one
  SmallSize Text;   // the measured caption; 0 x 0 without one
  TSpeedButtonLayout Layout = TSpeedButtonLayout::blGlyphLeft;
  int Margin = -1;  // -1: the group of glyph, spacing and caption is centred
  int Spacing = 4;
  bool Pressed = false;  // glyph and caption move one pixel right and down
};
struct SpeedButtonLayout {
  PixelRect Glyph;
  PixelRect Text;
};
SpeedButtonLayout LayOutSpeedButton(const SpeedButtonLayoutInput& in);

}  // namespace lv
