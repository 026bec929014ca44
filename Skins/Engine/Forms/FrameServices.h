// Services of the form's frame used across the routers and painters: which
// parts the frame shows (menu line, grip, title icon), the caption cover,
// redraw locks and the immediate repaint of the non-client area.
#pragma once

#include "FrameLayoutGeometry.h"
#include "SkinProvider.h"

namespace lv {

class TsSkinManager;

bool ShowsSkinnedMainMenu(const TsSkinProvider& provider);
bool IsNormalBorderStyle(const TsSkinProvider& provider);
bool IsSingleImageMask(int index, const TsSkinManager& manager);
// Draws an icon into the frame cache at the rectangle's top-left, width x
// height: the pixels the icon drew become opaque, the others keep their alpha.
void DrawIconIntoCache(Bitmap32& cache, const RECT& rect, HICON icon, int width, int height);
bool GripShown(const TsSkinProvider& provider);
bool IsTransitionRunning(const TsSkinProvider& provider);
void PaintFormGrip(HDC dc, TsSkinProvider& provider);
void ShowCaptionCover(TsSkinProvider& provider, bool fullHeight);
void HideCaptionCover(TsSkinProvider& provider);
// The skinned scroll bars of a form with AutoScroll: made, kept or dropped by
// whether the form is skinned now (the system's flat bars on again without).
void UpdateScrollHandler(TsSkinProvider& provider, TacScrollWnd*& scrollHandler);
// Frees the provider's scroll handler; with redrawFrame the form's frame is
// computed again (the system's bars come back).
void FreeScrollHandler(TsSkinProvider& provider, bool redrawFrame);
// The thickness of the skinned bars shown now (cx vertical, cy horizontal).
SIZE ShownSkinnedScrollBars(const TsSkinProvider& provider);
bool SkinnedScrollBarShown(const TsSkinProvider& provider);
// The skinned bars' rectangles (screen) while both are shown.
bool SkinnedScrollBarRects(const TsSkinProvider& provider, RECT& horizontal, RECT& vertical);
// WM_PARENTNOTIFY of a child made or destroyed: the skinned bars read their
// ranges again.
void RefreshScrollBars(TsSkinProvider& provider);
void LockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent);
void UnlockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent);
void RepaintFrameNow(TsSkinProvider& provider);
int TitleIconWidth(const TsSkinProvider& provider);
int TitleIconHeight(const TsSkinProvider& provider);
void PaintTitleIcon(TsSkinProvider& provider);

}  // namespace lv
