#include "FormMenuLine.h"

namespace lv {

int MenuLineHeight(const TsSkinProvider&) { return 0; }
int GetMenuLineCount(TsSkinProvider&) { return 0; }
bool MdiChildButtonsShown(const TsSkinProvider&) { return false; }
void PrepareFormMenus(TsSkinProvider&) {}
bool RemeasureMainMenu(TsSkinProvider&) { return false; }
void InvalidateMenuLine(TsSkinProvider&) {}
void RebuildMdiWindowMenu(TsSkinProvider&) {}
void PaintMdiIconsCover(TsSkinProvider&) {}

}  // namespace lv
