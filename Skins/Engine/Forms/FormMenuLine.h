// The form's menu line (the skinned main menu drawn in the frame). Until it
// is drawn by the skin, forms keep the system's menu bar: the menu line has
// no height here and its operations do nothing.
#pragma once

#include "SkinProvider.h"

namespace lv {

int MenuLineHeight(const TsSkinProvider& provider);
int GetMenuLineCount(TsSkinProvider& provider);
bool MdiChildButtonsShown(const TsSkinProvider& provider);
void PrepareFormMenus(TsSkinProvider& provider);
// False when nothing was measured.
bool RemeasureMainMenu(TsSkinProvider& provider);
void InvalidateMenuLine(TsSkinProvider& provider);
void RebuildMdiWindowMenu(TsSkinProvider& provider);
void PaintMdiIconsCover(TsSkinProvider& provider);

}  // namespace lv
