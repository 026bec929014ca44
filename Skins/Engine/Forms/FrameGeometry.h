// The arithmetic of a skinned form's frame: caption height and the widths of
// the frame's borders, from numbers the form and the skin give. Platform-free.
#pragma once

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

}  // namespace lv
