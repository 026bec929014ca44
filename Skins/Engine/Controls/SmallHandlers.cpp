#include "HandlerFactories.h"

#include "MainWnd.h"

// Small controls painted from the skin: statics, links, icons, group
// boxes, check and radio boxes, spin buttons, size grips, see-through panels.

namespace lv {

// Not built yet: text statics keep the system's look.
TacMainWnd* MakeStaticWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: link controls keep the system's look.
TacMainWnd* MakeLinkWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: icon and bitmap statics keep the system's look.
TacMainWnd* MakeIconWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: group boxes keep the system's look.
TacMainWnd* MakeGroupBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: check and radio boxes keep the system's look.
TacMainWnd* MakeCheckBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: spin buttons keep the system's look.
TacMainWnd* MakeSpinWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: size grips keep the system's look.
TacMainWnd* MakeSizerWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: see-through panels (nested dialogs) keep the system's look.
TacMainWnd* MakeTransPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
