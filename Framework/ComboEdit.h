// The combo edit: an edit whose button drops down a window of the program's
// own (a tree, a list of its own) below it, and that drop-down window,
// TPopupWindow.
//
// The popup is a top-level window owned by the edit's form. Dropping it
// down (the button, Alt+Down or F4 in the edit) lets the edit hand it its
// value (PopupDropDown), shows it below the edit (above it where the screen
// ends first) and gives it the focus (TPopupWindow::FocusPopup), which
// activates it; the form keeps its active caption meanwhile. The popup
// closes without a choice when it loses the activation (a click elsewhere,
// another program) and through CloseUp otherwise: CloseUp(false) gives the
// focus back to the edit, CloseUp(true) also lets the edit take the popup's
// value (AcceptValue) and then runs OnChange once, with the popup as the
// sender. A click on the button while the popup shows closes it.
//
// Main thread only.
#pragma once

#include <windows.h>

#include "FileCtrls.h"

namespace lv {

class TCustomComboEdit;

class TPopupWindow : public TCustomControl {
public:
  // A popup of edit (which frees it); hidden until dropped down.
  explicit TPopupWindow(TCustomComboEdit* edit);
  LV_CLASS(TPopupWindow, TCustomControl)
  // The edit; nullptr once the edit has let go of it.
  TCustomComboEdit* Edit() const { return edit_; }
  // Closes the popup through its edit; accept: the edit takes the value.
  void CloseUp(bool accept);
  void WndProc(TMessage& message) override;

protected:
  friend class TCustomComboEdit;
  void CreateParams(TCreateParams& params) override;
  bool IsForm() const override { return true; }
  // Gives the focus to the part of the popup that takes the keys; the popup
  // itself by default.
  virtual void FocusPopup();

private:
  void OnActivate(TMessage& message);
  TCustomComboEdit* edit_;
  HWND ownerWindow_ = nullptr;
};

class TCustomComboEdit : public TButtonEdit {
public:
  explicit TCustomComboEdit(TComponent* owner);
  ~TCustomComboEdit() override;
  LV_CLASS(TCustomComboEdit, TButtonEdit)
  TPopupWindow* Popup() const { return popup_; }
  bool PopupVisible() const;
  // Shows the popup below the edit, its value handed over and the focus in it.
  void DropDown();
  // Hides the popup and gives the focus back to the edit; with accept the
  // edit then takes the popup's value and runs OnChange (the popup as the
  // sender).
  void CloseUp(bool accept);
  void WndProc(TMessage& message) override;

protected:
  friend class TPopupWindow;
  // The popup, made by a descendant's constructor; the edit frees it.
  void SetPopup(TPopupWindow* popup) { popup_ = popup; }
  // Before the popup shows: hands it the edit's value, sizes it.
  virtual void PopupDropDown() {}
  // After an accepting close: takes the popup's value.
  virtual void AcceptValue() {}
  void ButtonClick() override;
  void Change() override;

private:
  // The popup lost the activation: it hides, nothing is taken.
  void PopupDeactivated();
  TPopupWindow* popup_ = nullptr;
  bool closing_ = false, accepting_ = false;
  // When the popup closed because the button was pressed, the click that
  // follows must not drop it down again.
  DWORD closedOnButtonAt_ = 0;
  bool closedOnButton_ = false;
};

}  // namespace lv
