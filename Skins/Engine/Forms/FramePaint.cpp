#include "FramePaint.h"

namespace lv {

// Repaints the frame cache (nothing yet).
void PaintFormNonClient(TsSkinProvider&) {}
// WM_NCPAINT: region, cache, copy into the window (nothing yet).
void PaintFrame(TsSkinProvider&) {}
// Copies the frame strips of the cache into dc (nothing yet).
void PaintFrameToDC(TsSkinProvider&, HDC) {}
// The client background into dc (nothing yet).
void PaintClientArea(TsSkinProvider&, HDC, bool) {}
// WM_PAINT: the form's own painting.
void HandleClientPaint(TsSkinProvider& provider, TMessage& message) { provider.CallSavedWindowProc(message); }
// WM_ERASEBKGND through a window DC (nothing yet).
void PaintClientDirect(TsSkinProvider&, HDC) {}
// The cache's width: the window's until the layout is in.
int FrameCacheWidth(const TsSkinProvider& provider) { return WindowWidthOf(provider.FormWindow()); }
// The client origin inside the cache (0 until the layout is in).
int ClientOffsetX(const TsSkinProvider&) { return 0; }
int ClientOffsetY(const TsSkinProvider&) { return 0; }
// The frame's height above the client area (0 until the layout is in).
int TopFrameHeight(const TsSkinProvider&) { return 0; }
// The title icon's rectangle (empty until the layout is in).
RECT GetIconRect(const TsSkinProvider&) { return RECT{}; }
// Whether the title icon shows (not yet).
bool TitleIconVisible(const TsSkinProvider&) { return false; }
// The extended border's margins (none yet).
RECT GetExtBorderMargins(const TsSkinProvider&) { return RECT{}; }
// The title's shift on a maximised extended-border form (none yet).
int MaximizedTitleOffset(const TsSkinProvider&) { return 0; }
// The title section: TitleSkin, or "FORMTITLE".
std::string GetTitleSectionName(const TsSkinProvider& provider) {
  return provider.TitleSkin().empty() ? std::string("FORMTITLE") : provider.TitleSkin();
}
// The title section's index (not resolved yet).
int GetTitleSectionIndex(TsSkinProvider&) { return -1; }
// The form's background colour (the system's window colour meanwhile).
TColor FormColor(const TsSkinProvider&) { return static_cast<TColor>(GetSysColor(COLOR_BTNFACE)); }
// The frame's origin on the screen: the window's top-left until the layout is in.
POINT GetFormScreenOrigin(const TsSkinProvider& provider) {
  RECT r{};
  GetWindowRect(provider.FormWindow(), &r);
  return POINT{r.left, r.top};
}
// A screen point in frame coordinates.
POINT ScreenToFrame(const TsSkinProvider& provider, POINT screenPoint) {
  POINT origin = GetFormScreenOrigin(provider);
  return POINT{screenPoint.x - origin.x, screenPoint.y - origin.y};
}
// Keeps and puts back the strip behind the title buttons (nothing yet).
void SaveButtonArea(TsSkinProvider&) {}
void RestoreButtonArea(TsSkinProvider&, bool) {}

}  // namespace lv
