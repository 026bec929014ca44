/*
 * Keeps two kinds of hook on a window's messages. Framework hooks sit in the control's hooks_
 * vector, where Attach appends and CallPrevious hands a message to the entry before its own, down
 * to the control's WindowProc. Foreign hooks use the system's window subclassing, with the hook's
 * own address as the subclass id, so SubclassProc can find the object each message belongs to.
 */
#include "WindowHooks.h"

#include <commctrl.h>

#include <algorithm>

#include "Controls.h"
#include "Forms.h"

namespace lv {

// ---- TWindowHook

TWindowHook::~TWindowHook() { Detach(); }

void TWindowHook::Attach(TControl* control) {
  Detach();
  if (control == nullptr) return;
  control->hooks_.push_back(this);
  control_ = control;
}

void TWindowHook::Detach() {
  if (control_ == nullptr) return;
  auto& hooks = control_->hooks_;
  hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
  control_ = nullptr;
}

void TWindowHook::CallPrevious(TMessage& message) {
  TControl* control = control_;
  if (control == nullptr) return;
  const auto& hooks = control->hooks_;
  // hooks_ runs bottom to top, so the entry before this one is the hook attached just earlier; the
  // first entry passes the message on to WindowProc instead.
  auto self = std::find(hooks.begin(), hooks.end(), this);
  if (self != hooks.begin()) {
    (*(self - 1))->HookProc(message);
    return;
  }
  try {
    control->WindowProc(message);
  } catch (const TControlFailure&) {
    throw;
  } catch (...) {
    throw TControlFailure{std::current_exception()};
  }
}

// ---- TForeignWindowHook

TForeignWindowHook::~TForeignWindowHook() { Detach(); }

bool TForeignWindowHook::Attach(HWND window) {
  Detach();
  if (window == nullptr) return false;
  if (SetWindowSubclass(window, SubclassProc, reinterpret_cast<UINT_PTR>(this), 0) == FALSE) return false;
  window_ = window;
  return true;
}

void TForeignWindowHook::Detach() {
  if (window_ == nullptr) return;
  RemoveWindowSubclass(window_, SubclassProc, reinterpret_cast<UINT_PTR>(this));
  window_ = nullptr;
}

void TForeignWindowHook::CallPrevious(TMessage& message) {
  if (window_ == nullptr) return;
  message.Result = DefSubclassProc(window_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TForeignWindowHook::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                  DWORD_PTR) {
  auto* hook = reinterpret_cast<TForeignWindowHook*>(id);
  // The subclass comes off before WindowDestroyed runs, and WM_NCDESTROY still reaches the
  // procedures below through DefSubclassProc.
  if (msg == WM_NCDESTROY) {
    hook->Detach();
    try {
      hook->WindowDestroyed();
    } catch (...) {
      if (Application != nullptr) Application->HandleException(nullptr);
    }
    return DefSubclassProc(window, msg, wParam, lParam);
  }
  TMessage message{msg, wParam, lParam, 0};
  try {
    hook->HookProc(message);
  } catch (...) {
    if (Application != nullptr) Application->HandleException(nullptr);
  }
  return message.Result;
}

}  // namespace lv
