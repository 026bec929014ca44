// The arithmetic of a skinned form's frame: caption height and the widths of
// the frame's borders, from numbers the form and the skin give. Platform-free.
#pragma once

#include "Bitmap32.h"

namespace lv {

// Title buttons without a valid mask are this wide and high.
constexpr int kDefaultTitleButtonSize = 21;

struct TCaptionHeightInput {
  bool HasFrame = false;          // the form has a frame at all
  bool FullCaption = false;       // its window style has the whole WS_CAPTION
  bool Iconic = false;
  int ExtTitleHeight = 0;         // the extended border's title height (0: none or not asked for)
  int SystemCaptionHeight = 0;    // the system's caption height for the form's border style
  bool UseSystemCaptionHeight = false;
};

// The height of the form's caption: 0 for a form without frame or caption
// (unless iconic); with UseSystemCaptionHeight the larger of the system's
// height + 4 and the extended title; else the extended title when there is
// one, the system's otherwise.
int CaptionHeight(const TCaptionHeightInput& in);

// Whether a form with an extended border uses the system's caption height:
// when zoomed and the skin's maximised title (its normal title height when
// the maximised one is 0) is below the system caption height + 4.
bool UsesSystemCaptionHeight(bool zoomed, int maxTitleHeight, int titleHeight, int systemCaptionHeight);

// The maximised place of a form (WM_GETMINMAXINFO): the work area of its
// monitor enlarged by the system frame on every side and by titleOffset at
// the top, relative to the work area.
struct TMaximizedPlace {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
TMaximizedPlace MaximizedPlace(int workWidth, int workHeight, int frameWidth, int titleOffset);

// The sizing band of the extended border's frame under a point of the border
// window (its HT code; None elsewhere): the top band is 5 pixels high inside
// the shadow margin, the bottom band and the side bands frameWidth + 1; the
// bottom wins over the top, and the sides turn either into a corner.
enum class TSizingBand {
  None = 0,
  Left = 10,
  Right = 11,
  Top = 12,
  TopLeft = 13,
  TopRight = 14,
  Bottom = 15,
  BottomLeft = 16,
  BottomRight = 17,
};
TSizingBand ExtBorderSizingBand(int x, int y, int width, int height, const PixelRect& margins, int frameWidth);

}  // namespace lv
