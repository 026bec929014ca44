// The desktop alert: a small popup that fades in at the bottom-right corner
// of the work area, shows a header, a message and an image, stays for a
// while and fades out again.
//
// Alerts shown while others are open stack upwards; an open alert keeps its
// place when another one closes. While the mouse pointer is over an alert it
// stays, also after its display time, until the pointer leaves. The alert's
// window takes child controls (buttons) like any form, and never takes the
// focus from the window the user works in.
#pragma once

#include <string>

#include "Forms.h"
#include "Threads.h"

namespace lv {

class TDesktopAlert;

enum TDesktopAlertOption : unsigned {
  daoCanClick = 1,         // a click on the message raises OnMessageClick
  daoCanMove = 2,          // the alert can be dragged by its header
  daoCanMoveAnywhere = 4,  // ... or by any point of it
  daoCanClose = 8,         // a close box in the header
};
using TDesktopAlertOptions = unsigned;

// How the alert comes and goes: fade-in time, display time and fade-out time,
// in milliseconds. A fade time of 0 skips the fade; a display time of 0 keeps
// the alert until it is closed.
class TDesktopAlertFadeStyle : public TObject {
public:
  LV_CLASS(TDesktopAlertFadeStyle, TObject)
  unsigned StartInterval() const { return startInterval_; }
  void SetStartInterval(unsigned ms) { startInterval_ = ms; }
  unsigned DisplayDuration() const { return displayDuration_; }
  void SetDisplayDuration(unsigned ms) { displayDuration_ = ms; }
  unsigned EndInterval() const { return endInterval_; }
  void SetEndInterval(unsigned ms) { endInterval_ = ms; }

private:
  unsigned startInterval_ = 250;
  unsigned displayDuration_ = 5000;
  unsigned endInterval_ = 400;
};

// The alert's window.
class TDesktopAlertForm : public TCustomForm {
public:
  TDesktopAlertForm(TDesktopAlert* alert);
  LV_CLASS(TDesktopAlertForm, TCustomForm)
  TDesktopAlert* Alert() const { return alert_; }
  // Where the parts are drawn, in client coordinates.
  RECT HeaderRect();
  RECT CloseBoxRect();
  RECT ImageRect();
  RECT MessageRect();
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void OnShowingChanged(TMessage& message) override;
  void Paint() override;

private:
  void EndHandling();
  void OnMouseDown(TMessage& message);
  void OnMouseMove(TMessage& message);
  void OnMouseUp(TMessage& message);

  TDesktopAlert* alert_;
  bool pressed_ = false, dragging_ = false, movable_ = false;
  POINT pressedAt_{0, 0};  // screen
  RECT pressedBounds_{};
};

class TDesktopAlert : public TComponent {
public:
  explicit TDesktopAlert(TComponent* owner);
  ~TDesktopAlert() override;
  LV_CLASS(TDesktopAlert, TComponent)

  const std::string& HeaderText() const { return headerText_; }
  void SetHeaderText(const std::string& text);
  const std::string& MessageText() const { return messageText_; }
  void SetMessageText(const std::string& text);
  // The picture at the left of the message (32-bit, alpha kept); empty: none.
  TBitmap& Image() { return image_; }
  TDesktopAlertOptions Options() const { return options_; }
  void SetOptions(TDesktopAlertOptions options) { options_ = options; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);
  TDesktopAlertFadeStyle& StyleHandler() { return style_; }
  // Frees the alert once it has closed, and never while a message of its
  // window (a click on it or on one of its buttons) is being handled.
  bool AutoFree() const { return autoFree_; }
  void SetAutoFree(bool value) { autoFree_ = value; }

  // Shows the alert at its place in the stack; false when it shows already.
  virtual bool Execute();
  bool Showing() const { return state_ != TState::Closed; }
  // Starts the fade-out (at once when EndInterval is 0).
  void Close();
  bool MouseInWindow() const;
  // The alert's window, for controls of its own (made by the alert).
  TDesktopAlertForm* Window() const { return form_; }

  TNotifyEvent OnMessageClick;
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TDesktopAlertForm;
  enum class TState { Closed, FadingIn, Displaying, FadingOut };
  void Tick();
  void Enter(TState state, unsigned timerMs);
  void Finish();
  void PlaceInStack();
  void LeaveStack();

  std::string headerText_, messageText_;
  TBitmap image_;
  TDesktopAlertOptions options_ = daoCanClick | daoCanMove | daoCanClose;
  int width_ = 270, height_ = 110;
  TDesktopAlertFadeStyle style_;
  bool autoFree_ = false;
  TDesktopAlertForm* form_ = nullptr;
  TTimer* timer_ = nullptr;
  TState state_ = TState::Closed;
  DWORD stateStart_ = 0;
  bool inStack_ = false;
  int handling_ = 0;             // messages of the window being handled, nested
  bool releaseWaiting_ = false;  // freed once the outermost of them returns
};

// The name the program's own alert derives from.
using TJvDesktopAlert = TDesktopAlert;

}  // namespace lv
