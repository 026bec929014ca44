#include "HandlerFactories.h"

#include "MainWnd.h"

// Push buttons painted from the skin: any push-button window, framework
// buttons with image lists, bitmap buttons.

namespace lv {

// Not built yet: any push-button window (a dialog's push buttons) keep the system's look.
TacMainWnd* MakeBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: a framework TButton keep the system's look.
TacMainWnd* MakeButtonWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: a framework TBitBtn or a button window holding a bitmap keep the system's look.
TacMainWnd* MakeBitBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
