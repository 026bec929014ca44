// The six queries of the form's system menu. The skinned menu itself comes
// later: until then the system's own menu is shown.
#include "SystemMenu.h"

#include "SkinProvider.h"

namespace lv {

namespace {

struct FormState {
  bool iconic = false, zoomed = false;
};

FormState StateOf(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  return {window != nullptr && IsIconic(window) != FALSE, window != nullptr && IsZoomed(window) != FALSE};
}

bool NormalBorder(const TCustomForm& form) {
  return form.BorderStyle() == TFormBorderStyle::bsSingle || form.BorderStyle() == TFormBorderStyle::bsSizeable;
}

bool MdiChild(const TCustomForm& form) { return form.FormStyle() == TFormStyle::fsMDIChild; }

}  // namespace

bool TsSystemMenu::VisibleClose() const { return Owner != nullptr && Owner->RemovedSysMenuStyle != 0; }

bool TsSystemMenu::VisibleMax() const {
  if (!VisibleClose()) return false;
  const TCustomForm& form = *Owner->HostForm;
  return StateOf(*Owner).iconic || MdiChild(form) || (NormalBorder(form) && (form.BorderIcons() & biMaximize) != 0);
}

bool TsSystemMenu::VisibleMin() const {
  if (!VisibleClose()) return false;
  const TCustomForm& form = *Owner->HostForm;
  return StateOf(*Owner).iconic || MdiChild(form) || (NormalBorder(form) && (form.BorderIcons() & biMinimize) != 0);
}

bool TsSystemMenu::EnabledMax() const {
  if (Owner == nullptr) return false;
  const TCustomForm& form = *Owner->HostForm;
  const bool maximizeIcon = (form.BorderIcons() & biMaximize) != 0;
  if (MdiChild(form)) return maximizeIcon;
  switch (form.BorderStyle()) {
    case TFormBorderStyle::bsNone:
    case TFormBorderStyle::bsDialog:
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
      return false;
    default:
      return maximizeIcon && !StateOf(*Owner).zoomed;
  }
}

bool TsSystemMenu::EnabledMin() const {
  return Owner != nullptr && (Owner->HostForm->BorderIcons() & biMinimize) != 0 && !StateOf(*Owner).iconic;
}

bool TsSystemMenu::EnabledRestore() const {
  if (Owner == nullptr) return false;
  const FormState state = StateOf(*Owner);
  return state.iconic || ((Owner->HostForm->BorderIcons() & biMaximize) != 0 && state.zoomed);
}

// The system's menu at the point; a chosen command goes to the form.
void TsSkinProvider::ShowSystemMenu(int x, int y) {
  HWND window = FormWindow();
  if (window == nullptr) return;
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  const UINT command =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTBUTTON, x, y, 0, window, nullptr));
  if (command != 0) PostMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(x, y));
}

}  // namespace lv
