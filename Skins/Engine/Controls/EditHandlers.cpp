#include "HandlerFactories.h"

#include "MainWnd.h"

// Edits, list boxes, list views with their headers, grids and tree views
// painted from the skin, with skinned scroll bars.

namespace lv {

// Not built yet: edits and list boxes keep the system's look.
TacMainWnd* MakeEditWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: list views and their header keep the system's look.
TacMainWnd* MakeListViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: framework grids keep the system's look.
TacMainWnd* MakeGridWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: extended grids keep the system's look.
TacMainWnd* MakeGridEhWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: tree views keep the system's look.
TacMainWnd* MakeTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
