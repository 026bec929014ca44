// The form's non-client layout and painting: title bar, caption, icon,
// borders and grip painted into the frame cache (SkinData's cache bitmap),
// and the frame strips copied to the window.
#pragma once

#include <string>

#include "SkinProvider.h"

namespace lv {

void PaintFormNonClient(TsSkinProvider& provider);
void PaintFrame(TsSkinProvider& provider);
void PaintFrameToDC(TsSkinProvider& provider, HDC dc);
void PaintClientArea(TsSkinProvider& provider, HDC dc, bool repaintChildren);
void HandleClientPaint(TsSkinProvider& provider, TMessage& message);
void PaintClientDirect(TsSkinProvider& provider, HDC dc);
int FrameCacheWidth(const TsSkinProvider& provider);
int ClientOffsetX(const TsSkinProvider& provider);
int ClientOffsetY(const TsSkinProvider& provider);
int TopFrameHeight(const TsSkinProvider& provider);
RECT GetIconRect(const TsSkinProvider& provider);
bool TitleIconVisible(const TsSkinProvider& provider);
// The extended border's margins (left, top, right, bottom), all 0 without one.
RECT GetExtBorderMargins(const TsSkinProvider& provider);
int MaximizedTitleOffset(const TsSkinProvider& provider);
std::string GetTitleSectionName(const TsSkinProvider& provider);
int GetTitleSectionIndex(TsSkinProvider& provider);
TColor FormColor(const TsSkinProvider& provider);
// The font the caption is written in: the system's caption font (face and
// height) in the character set of the form's own font.
HFONT FormCaptionFont(const TsSkinProvider& provider);
POINT GetFormScreenOrigin(const TsSkinProvider& provider);
POINT ScreenToFrame(const TsSkinProvider& provider, POINT screenPoint);
void SaveButtonArea(TsSkinProvider& provider);
void RestoreButtonArea(TsSkinProvider& provider, bool full);
// The size grip's picture over its background and its top-left in frame
// coordinates; false when the skin has no grip image or there is no cache.
bool MakeGripImage(TsSkinProvider& provider, Bitmap32& grip, POINT& at);

}  // namespace lv
