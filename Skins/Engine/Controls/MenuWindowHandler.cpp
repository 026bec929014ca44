#include "HandlerFactories.h"

#include "MainWnd.h"

// The handler of popup-menu windows: the skin's border and region.

namespace lv {

// Not built yet: popup-menu windows keep the system's look.
TacMainWnd* MakeMnuWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
