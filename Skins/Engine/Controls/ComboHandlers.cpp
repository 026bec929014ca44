#include "HandlerFactories.h"

#include "MainWnd.h"

// Combo boxes with their drop-down lists, the MDI client and the virtual
// tree painted from the skin.

namespace lv {

// Not built yet: combo boxes keep the system's look.
TacMainWnd* MakeComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: virtual trees keep the system's look.
TacMainWnd* MakeVirtualTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
