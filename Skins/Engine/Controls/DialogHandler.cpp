#include "HandlerFactories.h"

#include "MainWnd.h"

// Parentless standard dialogs skinned whole: frame, title, title
// buttons, background, and a handler for every child by its class.

namespace lv {

// Not built yet: a parentless standard dialog keep the system's look.
TacMainWnd* MakeDialogWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
