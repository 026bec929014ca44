#include "HandlerFactories.h"

#include "MainWnd.h"

// Skinned scroll bars and the services every scrolling handler shares.

namespace lv {

// Not built yet: a window with scroll bars keep the system's look.
TacMainWnd* MakeScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
