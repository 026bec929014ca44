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
void UpdateScrollHandler(TsSkinProvider& provider, TacScrollWnd*& scrollHandler);
void LockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent);
void UnlockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent);
void RepaintFrameNow(TsSkinProvider& provider);
int TitleIconWidth(const TsSkinProvider& provider);
int TitleIconHeight(const TsSkinProvider& provider);
void PaintTitleIcon(TsSkinProvider& provider);

}  // namespace lv
