/*
 * Shows small stay-on-top popups that stack upwards from the bottom-right of the work area. A
 * TDesktopAlert owns its window and a timer, and each Tick moves it through Closed, FadingIn,
 * Displaying, FadingOut and back to Closed. The window's alpha is set from the time spent in the
 * current state. The form draws the alert and turns presses into drags, close-box clicks or
 * message clicks. A shared list of open alerts decides each new alert's place. An auto-freed alert
 * is deleted by a message posted to its own window, and the delete is held back while any message
 * of that window is still being handled.
 */
#include "DesktopAlert.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace lv {

namespace {

// The timer period while fading: alpha comes from elapsed time, so this only sets how smooth the
// fade looks.
constexpr unsigned kFadeStepMs = 15;
constexpr unsigned kHoldPollMs = 100;  // how often a shown alert looks at the time and the mouse
// Client pixels: the header band ends at y 24, the body starts at y 30, and the close box is 14
// pixels square.
constexpr int kMargin = 8, kHeaderBottom = 24, kBodyTop = 30, kCloseBox = 14;

// Posted to an alert's window to free the alert once its last message is done.
UINT ReleaseMessage() {
  // Registered once per process. RegisterWindowMessageW returns 0 on failure, which WndProc checks
  // for.
  static const UINT message = RegisterWindowMessageW(L"LvDesktopAlertRelease");
  return message;
}

// The open alerts, in the order they were shown.
std::vector<TDesktopAlert*>& OpenAlerts() {
  // The list does not own the alerts. Each alert adds itself in PlaceInStack and removes itself in
  // LeaveStack.
  static std::vector<TDesktopAlert*> alerts;
  return alerts;
}

RECT WorkArea() {
  // Without the framework's Screen, it asks the system. The full screen is the value kept if
  // SystemParametersInfoW fails.
  if (Screen != nullptr) return Screen->WorkAreaRect();
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

}  // namespace

// ---- TDesktopAlertForm

TDesktopAlertForm::TDesktopAlertForm(TDesktopAlert* alert) : TCustomForm(alert), alert_(alert) {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetPosition(TPosition::poDesigned);
  SetColor(clWindow);
}

void TDesktopAlertForm::CreateParams(TCreateParams& params) {
  TCustomForm::CreateParams(params);
  // The style is replaced rather than combined, so the window has no caption or border.
  // WS_EX_TOOLWINDOW keeps it off the taskbar, and WS_EX_NOACTIVATE keeps the focus where it was.
  params.Style = WS_POPUP | WS_CLIPCHILDREN;
  params.ExStyle &= ~static_cast<DWORD>(WS_EX_APPWINDOW);
  params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  // Not owned by the main form: the alert stays when that is minimised.
  params.WndParent = nullptr;
}

// Does not call the base handler. The window is shown with SWP_NOACTIVATE, so showing an alert
// never activates it.
void TDesktopAlertForm::OnShowingChanged(TMessage&) {
  if (Showing()) {
    DoShow();
    SetWindowPos(Handle(), HWND_TOPMOST, Left(), Top(), TControl::Width(), TControl::Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  } else {
    DoHide();
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

RECT TDesktopAlertForm::HeaderRect() {
  // Ends 4 pixels left of the close box. At width 270 this gives {8,4,244,24}, and the close box
  // is {248,7,262,21}.
  return {kMargin, 4, TControl::Width() - kMargin - kCloseBox - 4, kHeaderBottom};
}

RECT TDesktopAlertForm::CloseBoxRect() {
  const int right = TControl::Width() - kMargin;
  return {right - kCloseBox, 7, right, 7 + kCloseBox};
}

RECT TDesktopAlertForm::ImageRect() {
  TBitmap& image = alert_->Image();
  // With no image the rectangle has zero width, which MessageRect detects in order to start the
  // text at the margin.
  if (image.Empty()) return {kMargin, kBodyTop, kMargin, kBodyTop};
  return {kMargin, kBodyTop, kMargin + image.Width(), kBodyTop + image.Height()};
}

RECT TDesktopAlertForm::MessageRect() {
  RECT image = ImageRect();
  // A 32-pixel image ends at x 40, so the text starts at 48. At 270x110 the text rectangle is
  // {48,30,262,102}.
  int left = image.right > image.left ? image.right + kMargin : kMargin;
  return {left, kBodyTop, TControl::Width() - kMargin, TControl::Height() - kMargin};
}

void TDesktopAlertForm::Paint() {
  TCanvas& canvas = Canvas();
  const int width = TControl::Width(), height = TControl::Height();
  // A light vertical gradient inside a thin frame.
  COLORREF top = RGB(255, 255, 255), bottom = RGB(214, 228, 245);
  // TRIVERTEX takes 16-bit channels, so each 8-bit value is shifted up by 8: 214 becomes 0xD600.
  TRIVERTEX vertices[2] = {
      {0, 0, static_cast<COLOR16>(GetRValue(top) << 8), static_cast<COLOR16>(GetGValue(top) << 8),
       static_cast<COLOR16>(GetBValue(top) << 8), 0},
      {width, height, static_cast<COLOR16>(GetRValue(bottom) << 8), static_cast<COLOR16>(GetGValue(bottom) << 8),
       static_cast<COLOR16>(GetBValue(bottom) << 8), 0}};
  // Joins vertex 0 (top left) to vertex 1 (bottom right), and the fill runs top to bottom.
  GRADIENT_RECT gradient{0, 1};
  GradientFill(canvas.Handle(), vertices, 2, &gradient, 1, GRADIENT_FILL_RECT_V);
  canvas.Brush().SetColor(RGB(120, 140, 170));
  RECT frame{0, 0, width, height};
  canvas.FrameRect(frame);
  RECT line{1, kHeaderBottom + 1, width - 1, kHeaderBottom + 2};
  canvas.Brush().SetColor(RGB(190, 205, 225));
  canvas.FillRect(line);

  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.Font().SetColor(clWindowText);
  canvas.Font().SetStyle(fsBold);
  RECT header = HeaderRect();
  canvas.DrawText(alert_->HeaderText(), header, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  canvas.Font().SetStyle(0);
  if ((alert_->Options() & daoCanClose) != 0) {
    RECT box = CloseBoxRect();
    // The cross is drawn 3 pixels inside the box.
    InflateRect(&box, -3, -3);
    canvas.Pen().SetColor(RGB(80, 90, 110));
    canvas.Pen().SetWidth(2);
    canvas.MoveTo(box.left, box.top);
    canvas.LineTo(box.right, box.bottom);
    canvas.MoveTo(box.right, box.top);
    canvas.LineTo(box.left, box.bottom);
    canvas.Pen().SetWidth(1);
  }
  TBitmap& image = alert_->Image();
  if (!image.Empty()) {
    RECT at = ImageRect();
    // The constant alpha is 255 and AC_SRC_ALPHA is set, so only the bitmap's own per-pixel alpha
    // blends it.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(canvas.Handle(), at.left, at.top, image.Width(), image.Height(), image.Canvas().Handle(), 0, 0,
               image.Width(), image.Height(), blend);
  }
  RECT text = MessageRect();
  canvas.DrawText(alert_->MessageText(), text, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// The messages of an alert's window being handled are counted, so that a
// release that arrives in a modal loop one of them runs (a message box of a
// click handler) waits until the outermost has returned, and comes again then.
void TDesktopAlertForm::EndHandling() {
  // Runs from TEnd's destructor inside WndProc, so the release is posted again rather than the
  // alert being deleted here.
  if (--alert_->handling_ == 0 && alert_->releaseWaiting_ && HandleAllocated()) {
    alert_->releaseWaiting_ = false;
    PostMessageW(Handle(), ReleaseMessage(), 0, 0);
  }
}

void TDesktopAlertForm::WndProc(TMessage& message) {
  // A 0 id would mean registration failed, and it must never match an ordinary message.
  if (message.Msg == ReleaseMessage() && message.Msg != 0) {
    // A release arriving inside a nested loop (a modal box opened by a handler) is only
    // remembered.
    if (alert_->handling_ > 0) {
      alert_->releaseWaiting_ = true;
      return;
    }
    delete alert_;  // frees this window too: nothing of this object may be touched after this
    return;
  }
  // TEnd lowers the count on every way out of this method, including the early returns below.
  ++alert_->handling_;
  struct TEnd {
    TDesktopAlertForm* form;
    ~TEnd() { form->EndHandling(); }
  };
  const TEnd end{this};
  switch (message.Msg) {
    // Clicks never activate the alert. WM_CLOSE goes through Close so the fade-out still runs.
    // Button-up is not passed to the base handler.
    case WM_MOUSEACTIVATE: message.Result = MA_NOACTIVATE; return;
    case WM_CLOSE: alert_->Close(); return;
    case WM_LBUTTONDOWN: OnMouseDown(message); break;
    case WM_MOUSEMOVE: OnMouseMove(message); break;
    case WM_LBUTTONUP: OnMouseUp(message); return;
    default: break;
  }
  TCustomForm::WndProc(message);
}

void TDesktopAlertForm::OnMouseDown(TMessage& message) {
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  pressed_ = true;
  dragging_ = false;
  RECT header = HeaderRect();
  const TDesktopAlertOptions options = alert_->Options();
  // Decided once per press: either any point may move the alert, or a press in the header does
  // with daoCanMove set.
  movable_ = (options & daoCanMoveAnywhere) != 0 || ((options & daoCanMove) != 0 && PtInRect(&header, at) != 0);
  // Kept in screen coordinates because the window moves under the pointer while dragging.
  pressedAt_ = at;
  ::ClientToScreen(Handle(), &pressedAt_);
  pressedBounds_ = BoundsRect();
  // Captures the mouse so the moves and the release still arrive after the pointer leaves the
  // window.
  SetCapture(Handle());
}

void TDesktopAlertForm::OnMouseMove(TMessage& message) {
  if (!pressed_ || !movable_) return;
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  ::ClientToScreen(Handle(), &at);
  const int dx = at.x - pressedAt_.x, dy = at.y - pressedAt_.y;
  // Until a drag starts, moves smaller than the system drag size on both axes are ignored. With a
  // drag size of 4, dx 3 and dy 2 do nothing.
  if (!dragging_ && std::abs(dx) < GetSystemMetrics(SM_CXDRAG) && std::abs(dy) < GetSystemMetrics(SM_CYDRAG)) return;
  dragging_ = true;
  // Places the window at the bounds at press time plus the total offset, so the position does not
  // drift.
  SetBounds(pressedBounds_.left + dx, pressedBounds_.top + dy, TControl::Width(), TControl::Height());
}

void TDesktopAlertForm::OnMouseUp(TMessage& message) {
  if (!pressed_) return;
  pressed_ = false;
  if (GetCapture() == Handle()) ReleaseCapture();
  // A press that became a drag is not a click. The close box is tested before the message.
  if (dragging_) return;
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  RECT close = CloseBoxRect(), text = MessageRect();
  const TDesktopAlertOptions options = alert_->Options();
  if ((options & daoCanClose) != 0 && PtInRect(&close, at) != 0) {
    alert_->Close();
  } else if ((options & daoCanClick) != 0 && PtInRect(&text, at) != 0 && alert_->OnMessageClick) {
    alert_->OnMessageClick(alert_);
  }
}

// ---- TDesktopAlert

TDesktopAlert::TDesktopAlert(TComponent* owner) : TComponent(owner) {
  // The alert owns the timer and the form, so DestroyComponents frees them and Notification clears
  // the pointers. The timer stays idle until Enter.
  timer_ = new TTimer(this);
  timer_->SetEnabled(false);
  timer_->OnTimer = [this](TObject*) { Tick(); };
  form_ = new TDesktopAlertForm(this);
  form_->SetBounds(0, 0, width_, height_);
}

TDesktopAlert::~TDesktopAlert() {
  Destroying();
  // Removed from the shared list before its parts go, so the list never keeps a pointer to a freed
  // alert.
  LeaveStack();
  DestroyComponents();
}

void TDesktopAlert::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == timer_) timer_ = nullptr;
  // A form freed from elsewhere ends the alert and frees its place in the stack.
  if (component == form_) {
    form_ = nullptr;
    state_ = TState::Closed;
    LeaveStack();
  }
}

void TDesktopAlert::SetHeaderText(const std::string& text) {
  headerText_ = text;
  if (form_ != nullptr) form_->Invalidate();
}

void TDesktopAlert::SetMessageText(const std::string& text) {
  messageText_ = text;
  if (form_ != nullptr) form_->Invalidate();
}

void TDesktopAlert::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  if (form_ != nullptr) form_->SetBounds(form_->Left(), form_->Top(), width, height);
}

bool TDesktopAlert::Execute() {
  // Refuses while the alert is showing, or once its timer or window is gone.
  if (state_ != TState::Closed || form_ == nullptr || timer_ == nullptr) return false;
  PlaceInStack();
  const bool fade = style_.StartInterval() > 0;
  form_->SetAlphaBlend(true);
  // Starts fully transparent when there is a fade-in, opaque otherwise.
  form_->SetAlphaBlendValue(fade ? 0 : 255);
  form_->Show();
  if (fade) Enter(TState::FadingIn, kFadeStepMs);
  else Enter(TState::Displaying, kHoldPollMs);
  if (OnShow) OnShow(this);
  return true;
}

void TDesktopAlert::PlaceInStack() {
  // Above the highest alert still open; back at the bottom when there is no
  // room left above it.
  const RECT area = WorkArea();
  // Every other open alert counts, not only the most recent. Example: a work area bottom of 1040
  // and another alert at top 930 put an alert of height 110 at 820.
  int bottom = area.bottom;
  for (TDesktopAlert* other : OpenAlerts())
    if (other != this && other->form_ != nullptr) bottom = std::min(bottom, other->form_->Top());
  int top = bottom - height_;
  // With no room above, the alert wraps back to the bottom edge, over whatever is there.
  if (top < area.top) top = area.bottom - height_;
  form_->SetBounds(area.right - width_, top, width_, height_);
  OpenAlerts().push_back(this);
  inStack_ = true;
}

void TDesktopAlert::LeaveStack() {
  if (!inStack_) return;
  auto& alerts = OpenAlerts();
  alerts.erase(std::remove(alerts.begin(), alerts.end(), this), alerts.end());
  inStack_ = false;
}

void TDesktopAlert::Enter(TState state, unsigned timerMs) {
  state_ = state;
  // Each state measures its time from entry. Tick's unsigned subtraction stays right across
  // GetTickCount's wrap.
  stateStart_ = GetTickCount();
  if (timer_ == nullptr) return;
  timer_->SetInterval(timerMs);
  timer_->SetEnabled(true);
}

bool TDesktopAlert::MouseInWindow() const {
  // A hidden window or one with no handle counts as not under the pointer.
  if (form_ == nullptr || !form_->HandleAllocated() || !IsWindowVisible(form_->Handle())) return false;
  POINT cursor;
  RECT bounds;
  if (GetCursorPos(&cursor) == 0 || GetWindowRect(form_->Handle(), &bounds) == 0) return false;
  return PtInRect(&bounds, cursor) != 0;
}

void TDesktopAlert::Close() {
  // Ignored when the alert is already closed or closing, so a fade-out is never restarted.
  if (state_ == TState::Closed || state_ == TState::FadingOut) return;
  if (style_.EndInterval() == 0) {
    Finish();
    return;
  }
  // The fade-out alpha is computed down from 255 even if a fade-in was still running.
  Enter(TState::FadingOut, kFadeStepMs);
}

void TDesktopAlert::Tick() {
  const DWORD elapsed = GetTickCount() - stateStart_;
  switch (state_) {
    case TState::FadingIn: {
      const unsigned interval = style_.StartInterval();
      if (elapsed >= interval) {
        form_->SetAlphaBlendValue(255);
        Enter(TState::Displaying, kHoldPollMs);
      } else {
        // Example: 100 ms into a 250 ms fade gives 255*100/250 = 102.
        form_->SetAlphaBlendValue(static_cast<BYTE>(255u * elapsed / interval));
      }
      break;
    }
    case TState::Displaying:
      // A display time of 0 keeps the alert until it is closed.
      if (style_.DisplayDuration() > 0 && elapsed >= style_.DisplayDuration() && !MouseInWindow()) Close();
      break;
    case TState::FadingOut: {
      const unsigned interval = style_.EndInterval();
      if (elapsed >= interval) Finish();
      else form_->SetAlphaBlendValue(static_cast<BYTE>(255u - 255u * elapsed / interval));
      break;
    }
    case TState::Closed: break;
  }
}

void TDesktopAlert::Finish() {
  // Leaves the stack before OnClose runs, so an alert shown from that handler can take this
  // alert's place.
  if (timer_ != nullptr) timer_->SetEnabled(false);
  state_ = TState::Closed;
  LeaveStack();
  if (form_ != nullptr) form_->Hide();
  if (OnClose) OnClose(this);
  // Freed from the window's own message queue, never inside a handler of
  // this alert that is still running (one that shows a modal box waits for
  // it: TDesktopAlertForm::EndHandling).
  if (autoFree_ && form_ != nullptr && form_->HandleAllocated())
    PostMessageW(form_->Handle(), ReleaseMessage(), 0, 0);
}

}  // namespace lv
