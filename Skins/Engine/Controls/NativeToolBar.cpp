#include "HandlerFactories.h"

#include "MainWnd.h"

// The native tool bar of standard dialogs painted from the skin.

namespace lv {

// Not built yet: native tool bars keep the system's look.
TacMainWnd* MakeToolBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
