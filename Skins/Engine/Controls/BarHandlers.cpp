#include "HandlerFactories.h"

#include "MainWnd.h"

// Status bars, speed buttons, statics with a sunken edge and track bars
// painted from the skin.

namespace lv {

// Not built yet: status bars keep the system's look.
TacMainWnd* MakeStatusBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: icon and bitmap statics with a sunken edge keep the system's look.
TacMainWnd* MakeEdgeWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: track bars keep the system's look.
TacMainWnd* MakeTrackWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: speed buttons keep their look.
TObject* MakeSpeedButtonHandler(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                                const std::string& section) {
  (void)control;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

// Not built yet: no speed-button handler is ever made.
bool SpeedButtonHandlerDetached(const TObject& handler) {
  (void)handler;
  return true;
}

}  // namespace lv
