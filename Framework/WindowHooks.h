// Hooks into the message road of a window, each removable in any order:
//   TWindowHook         on a control of the framework: sees every message the
//                       control gets (from Windows or through Perform) before
//                       the control's WindowProc does
//   TForeignWindowHook  on a window the framework did not make (a system
//                       dialog, a message box, a menu's window), through the
//                       system's subclassing
// A hook passes on what it does not handle with CallPrevious. It learns that
// its control or window is gone before the window's WM_NCDESTROY, and is off
// it by then. What a hook throws is reported by the application where the
// message entered (Perform, or the window procedure), and the control goes on;
// what the control's own WindowProc throws passes through the hooks unchanged.
#pragma once

#include <windows.h>

#include <exception>

#include "Messages.h"

namespace lv {

class TControl;

// What the control's own WindowProc threw, on its way up through the hooks
// above it; the control unwraps it where the message entered.
struct TControlFailure {
  std::exception_ptr error;
};

class TWindowHook {
public:
  TWindowHook() = default;
  TWindowHook(const TWindowHook&) = delete;
  TWindowHook& operator=(const TWindowHook&) = delete;
  virtual ~TWindowHook();

  // Puts the hook on top of control's hooks (off any control it was on).
  void Attach(TControl* control);
  // Takes the hook off its control; the other hooks stay as they are.
  void Detach();
  TControl* Control() const { return control_; }

protected:
  // A message for the control; what the hook leaves alone it passes on.
  virtual void HookProc(TMessage& message) { CallPrevious(message); }
  // Hands message to the hook below this one, or to the control's
  // WindowProc. Does nothing once the hook is off its control (the control
  // may have been freed by the message).
  void CallPrevious(TMessage& message);
  // The control is being freed: the hook is off it already.
  virtual void ControlFreed() {}

private:
  friend class TControl;
  TControl* control_ = nullptr;
};

class TForeignWindowHook {
public:
  TForeignWindowHook() = default;
  TForeignWindowHook(const TForeignWindowHook&) = delete;
  TForeignWindowHook& operator=(const TForeignWindowHook&) = delete;
  virtual ~TForeignWindowHook();

  // Hooks window (off any window it was on); false when the system refuses.
  bool Attach(HWND window);
  void Detach();
  HWND Window() const { return window_; }

protected:
  virtual void HookProc(TMessage& message) { CallPrevious(message); }
  // Hands message to the procedures below this hook.
  void CallPrevious(TMessage& message);
  // The window is being destroyed (its WM_NCDESTROY follows): the hook is off it.
  virtual void WindowDestroyed() {}

private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR data);
  HWND window_ = nullptr;
};

}  // namespace lv
