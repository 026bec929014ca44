#include "SystemMenu.h"

#include "SkinProvider.h"

namespace lv {

namespace {

LONG StyleOf(const TsSkinProvider* provider) {
  HWND window = provider != nullptr ? provider->FormWindow() : nullptr;
  return window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0;
}

}  // namespace

bool TsSystemMenu::VisibleClose() const {
  return Owner != nullptr && (Owner->HostForm->BorderIcons() & biSystemMenu) != 0;
}

bool TsSystemMenu::VisibleMax() const { return VisibleClose() && (Owner->HostForm->BorderIcons() & biMaximize) != 0; }

bool TsSystemMenu::VisibleMin() const { return VisibleClose() && (Owner->HostForm->BorderIcons() & biMinimize) != 0; }

bool TsSystemMenu::EnabledMax() const { return VisibleMax() && (StyleOf(Owner) & WS_MAXIMIZEBOX) != 0; }

bool TsSystemMenu::EnabledMin() const { return VisibleMin() && (StyleOf(Owner) & WS_MINIMIZEBOX) != 0; }

bool TsSystemMenu::EnabledRestore() const { return VisibleMax(); }

// The skinned system menu comes later; the system's own menu is shown.
void TsSkinProvider::ShowSystemMenu(int x, int y) {
  HWND window = FormWindow();
  if (window == nullptr) return;
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTBUTTON, x, y, 0, window, nullptr));
  if (command != 0) PostMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(x, y));
}

}  // namespace lv
