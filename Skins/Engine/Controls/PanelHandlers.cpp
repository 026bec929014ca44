#include "HandlerFactories.h"

#include "MainWnd.h"

// Panels, tab controls, page controls and their pages painted from the
// skin; the listed combo box's construction.

namespace lv {

// Not built yet: framework panels keep the system's look.
TacMainWnd* MakePanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: tab controls keep the system's look.
TacMainWnd* MakeTabControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: page controls keep the system's look.
TacMainWnd* MakePageControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: listed combo boxes keep the system's look.
TacMainWnd* MakeWWComboBoxWnd(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section) {
  (void)control;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
