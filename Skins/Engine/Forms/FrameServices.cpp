#include "FrameServices.h"

namespace lv {

// Whether the frame shows a skinned main menu line (not yet).
bool ShowsSkinnedMainMenu(const TsSkinProvider&) { return false; }
// bsSingle or bsSizeable.
bool IsNormalBorderStyle(const TsSkinProvider& provider) {
  const TFormBorderStyle style = provider.HostForm->BorderStyle();
  return style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsSizeable;
}
// Whether the mask holds one image (treated as one until masks are read).
bool IsSingleImageMask(int, const TsSkinManager&) { return true; }
// Whether the size grip shows (not yet).
bool GripShown(const TsSkinProvider&) { return false; }
bool IsTransitionRunning(const TsSkinProvider& provider) { return provider.TransitionRunning != 0; }
// Paints the size grip (nothing yet).
void PaintFormGrip(HDC, TsSkinProvider&) {}
// Shows and hides the cover over the caption (nothing yet).
void ShowCaptionCover(TsSkinProvider&, bool) {}
void HideCaptionCover(TsSkinProvider&) {}
// Makes or frees the scroll handler of an AutoScroll form (nothing yet).
void UpdateScrollHandler(TsSkinProvider&, TacScrollWnd*&) {}
// Stops and restarts the form's redrawing (nothing yet).
void LockFormRedraw(TsSkinProvider&, bool) {}
void UnlockFormRedraw(TsSkinProvider&, bool) {}
// Repaints the non-client area at once (nothing yet).
void RepaintFrameNow(TsSkinProvider&) {}
// 1, 8 or 16 by the value's range.
int TitleIconSize(int value) { return value >= -100 && value <= 8 ? 1 : value >= 9 && value <= 16 ? 8 : 16; }
// The title icon's size (0 until the icon shows).
int TitleIconWidth(const TsSkinProvider&) { return 0; }
int TitleIconHeight(const TsSkinProvider&) { return 0; }
// Paints the title icon into the frame cache (nothing yet).
void PaintTitleIcon(TsSkinProvider&) {}

}  // namespace lv
