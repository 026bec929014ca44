// The form's menu line (the skinned main menu drawn in the frame). Until it
// is drawn by the skin, forms keep the system's menu bar: the menu line has
// no height here and its operations do nothing.
#pragma once

#include <functional>

#include "SkinProvider.h"

namespace lv {

// What the skinned menus register (they lie above the forms): handing the
// menus a form owns to the menu painter, or taking them back. Unset: the
// form's menus keep the system's look.
struct TFormMenuServices {
  // form: the form whose components are visited; skinned: hook or unhook;
  // menuLine: the form draws its own non-client area (its main menu's top
  // items are drawn by the skin too).
  std::function<void(TComponent& form, bool skinned, bool menuLine)> PrepareMenus;
};
TFormMenuServices& FormMenuServices();

int MenuLineHeight(const TsSkinProvider& provider);
int GetMenuLineCount(TsSkinProvider& provider);
bool MdiChildButtonsShown(const TsSkinProvider& provider);
// Hands the form's menus (its main menu, popup menus and loose items, those
// of its frames too) to the default manager's menu painter, with the skinned
// state of the form; skinned false takes them back.
void PrepareFormMenus(TsSkinProvider& provider);
void PrepareFormMenus(TsSkinProvider& provider, bool skinned);
// False when nothing was measured.
bool RemeasureMainMenu(TsSkinProvider& provider);
void InvalidateMenuLine(TsSkinProvider& provider);
void PaintMdiIconsCover(TsSkinProvider& provider);

}  // namespace lv
