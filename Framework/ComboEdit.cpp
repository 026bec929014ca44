#include "ComboEdit.h"

#include <algorithm>

#include "Forms.h"

namespace lv {

namespace {

// Sets a flag for the time of a scope.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
};

// The drop-down arrow of the button (a character that the fonts for
// Chinese text all have).
constexpr char kArrowGlyph[] = "▼";

}  // namespace

// ---- TPopupWindow

TPopupWindow::TPopupWindow(TCustomComboEdit* edit) : TCustomControl(nullptr), edit_(edit) {
  SetVisible(false);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

void TPopupWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.Style = WS_POPUP | WS_BORDER | WS_CLIPCHILDREN;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  params.WndParent = ownerWindow_;
  params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

void TPopupWindow::FocusPopup() {
  if (HandleAllocated()) ::SetFocus(Handle());
}

void TPopupWindow::CloseUp(bool accept) {
  if (edit_ != nullptr) edit_->CloseUp(accept);
}

void TPopupWindow::WndProc(TMessage& message) {
  if (message.Msg == WM_ACTIVATE) OnActivate(message);
  if (message.Msg == WM_CLOSE) {
    // Alt+F4 while it has the keys closes the drop-down, never its window.
    CloseUp(false);
    message.Result = 0;
    return;
  }
  TCustomControl::WndProc(message);
}

void TPopupWindow::OnActivate(TMessage& message) {
  if (LOWORD(message.WParam) != WA_INACTIVE) {
    // The form keeps its active caption while its drop-down has the keys.
    if (ownerWindow_ != nullptr) SendMessageW(ownerWindow_, WM_NCACTIVATE, TRUE, 0);
    return;
  }
  const auto next = reinterpret_cast<HWND>(message.LParam);
  if (ownerWindow_ != nullptr && next != ownerWindow_) SendMessageW(ownerWindow_, WM_NCACTIVATE, FALSE, 0);
  if (edit_ != nullptr) edit_->PopupDeactivated();
}

// ---- TCustomComboEdit

TCustomComboEdit::TCustomComboEdit(TComponent* owner) : TButtonEdit(owner) {
  Button()->SetCaption(kArrowGlyph);
}

TCustomComboEdit::~TCustomComboEdit() {
  if (popup_ != nullptr) {
    popup_->edit_ = nullptr;
    delete popup_;
    popup_ = nullptr;
  }
}

bool TCustomComboEdit::PopupVisible() const { return popup_ != nullptr && popup_->Visible(); }

void TCustomComboEdit::DropDown() {
  if (popup_ == nullptr || PopupVisible() || !CanFocus()) return;
  TCustomForm* form = GetParentForm(this);
  HWND owner = form != nullptr ? form->Handle() : GetAncestor(Handle(), GA_ROOT);
  if (popup_->ownerWindow_ != owner) {
    popup_->ownerWindow_ = owner;
    if (popup_->HandleAllocated()) popup_->RecreateWnd();
  }
  popup_->Font().Assign(Font());
  PopupDropDown();

  // Below the edit, or above it where the screen ends first.
  RECT edit{};
  GetWindowRect(Handle(), &edit);
  const int width = popup_->Width(), height = popup_->Height();
  int left = edit.left, top = edit.bottom;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(MonitorFromRect(&edit, MONITOR_DEFAULTTONEAREST), &info) != 0) {
    const RECT& work = info.rcWork;
    if (top + height > work.bottom && edit.top - height >= work.top) top = edit.top - height;
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
  }
  popup_->SetBounds(left, top, width, height);
  popup_->SetVisible(true);
  SetWindowPos(popup_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  popup_->FocusPopup();
}

void TCustomComboEdit::CloseUp(bool accept) {
  if (!PopupVisible() || closing_) return;
  {
    TFlagScope closing(closing_);
    // The focus comes back first, so that the form is the active window
    // again when the popup goes.
    if (CanFocus()) SetFocus();
    popup_->SetVisible(false);
  }
  if (!accept) return;
  {
    TFlagScope accepting(accepting_);
    AcceptValue();
  }
  if (OnChange) OnChange(popup_);
}

void TCustomComboEdit::PopupDeactivated() {
  if (!PopupVisible() || closing_) return;
  // A press on the button took the activation away: the click that follows
  // it only closes.
  POINT cursor{};
  GetCursorPos(&cursor);
  closedOnButton_ = Button()->HandleAllocated() && WindowFromPoint(cursor) == Button()->Handle();
  closedOnButtonAt_ = GetTickCount();
  TFlagScope closing(closing_);
  popup_->SetVisible(false);
}

void TCustomComboEdit::ButtonClick() {
  const bool justClosed = closedOnButton_ && GetTickCount() - closedOnButtonAt_ < GetDoubleClickTime();
  closedOnButton_ = false;
  if (justClosed) return;
  if (PopupVisible())
    CloseUp(false);
  else
    DropDown();
}

void TCustomComboEdit::Change() {
  // An accepted value tells its change once, from the popup.
  if (!accepting_) TButtonEdit::Change();
}

void TCustomComboEdit::WndProc(TMessage& message) {
  if ((message.Msg == WM_KEYDOWN && message.WParam == VK_F4) ||
      (message.Msg == WM_SYSKEYDOWN && message.WParam == VK_DOWN)) {
    DropDown();
    return;
  }
  TButtonEdit::WndProc(message);
}

}  // namespace lv
