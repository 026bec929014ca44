/*
 * Hooks the application's hidden window for the default skin manager: the constructor installs
 * ApplicationWindowHook and the destructor removes the same bound method, so the hook lives
 * exactly as long as the object. The hook sorts messages by code; system commands go to
 * OnSysCommand, which stores 2, 1 or 0 in the manager and then hands minimise and restore to
 * OnMinimize and OnRestore. Each call into the form skinning goes through the single
 * SkinWindowServices table, and each member is tested before use because an unset one means the
 * service is absent. HandleSkinEditorCopyData stands apart: it turns the editor's WM_COPYDATA into
 * a live skin applied to the manager.
 */
#include "SkinAppHook.h"

#include "Forms.h"
#include "LiveSkin.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace lv {

// One table for the whole process, built on first use; the engine fills it when it registers, and
// the hook only reads it.
TSkinWindowServices& SkinWindowServices() {
  static TSkinWindowServices services;
  return services;
}

// Messages are pumped while waiting because the animation advances on this thread's messages; a
// plain sleep would leave the flag set until the timeout. The unsigned subtraction stays correct
// when the tick count wraps around. With timeoutMs 1500 and a start tick of 1000, the function
// returns false once the tick reaches 2500.
bool WaitForSkinAnimationEnd(unsigned timeoutMs) {
  const DWORD start = GetTickCount();
  while (SkinAnimationInProgress()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Sleeps only while the animation still runs, so the loop does not spin at full speed.
    if (SkinAnimationInProgress()) Sleep(1);
  }
  return true;
}

TSkinApplicationHook::TSkinApplicationHook(TsSkinManager& manager, TApplication& application)
    : manager_(manager), application_(application) {
  application_.HookMainWindow(TApplicationHook::Of(this, &TSkinApplicationHook::ApplicationWindowHook));
}

unsigned TSkinApplicationHook::LastSysCommand() const { return manager_.AppMinimizeState(); }

TSkinApplicationHook::~TSkinApplicationHook() {
  application_.UnhookMainWindow(TApplicationHook::Of(this, &TSkinApplicationHook::ApplicationWindowHook));
}

namespace {

// An unset query counts as "no".
bool Has(const std::function<bool()>& query) { return query && query(); }

// HandleAllocated is checked first, so a main form without a window counts as not visible.
bool MainFormVisible(TApplication& application) {
  TCustomForm* form = application.MainForm();
  return form != nullptr && form->HandleAllocated() && IsWindowVisible(form->Handle());
}

bool ApplicationMinimized(TApplication& application) {
  TCustomForm* form = application.MainForm();
  return form != nullptr && form->HandleAllocated() && IsIconic(form->Handle());
}

}  // namespace

void TSkinApplicationHook::ApplicationWindowHook(TMessage& message, bool& handled) {
  const TSkinWindowServices& services = SkinWindowServices();
  switch (message.Msg) {
    case WM_WINDOWPOSCHANGED: {
      // The vanish animation runs only while the application is terminating, the main form is
      // still shown and not minimised, layered windows exist, the hide effect is active with a
      // nonzero time, and the provider draws the frame. handled stays false, so the application
      // still processes the message after the wait.
      const auto* position = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      const TacFormHide& hide = manager_.AnimEffects().FormHide;
      if (position != nullptr && (position->flags & SWP_HIDEWINDOW) != 0 && LayeredWindowsAvailable() &&
          hide.Active && hide.Time != 0 && !ApplicationMinimized(application_) && application_.Terminated() &&
          MainFormVisible(application_) && Has(services.MainFormDrawsNonClient) && services.AnimateMainFormVanish) {
        services.AnimateMainFormVanish();
        // The animation clears the flag when it is done; a closing program
        // never waits on it for ever.
        WaitForSkinAnimationEnd(hide.Time + kAnimationWaitSlackMs);
      }
      return;
    }
    case WM_SYSCOMMAND:
      // Minimise and restore are only reworked while a skin is active.
      if (manager_.LoadedSkin().SkinActive) OnSysCommand(message, handled);
      return;
    case kTaskBarSystemMenu:
      // handled is set only when the menu was shown, so without a provider the default handling
      // runs.
      if (application_.MainFormOnTaskBar() && Has(services.MainFormHasProvider) && services.ShowSystemMenu) {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        services.ShowSystemMenu(cursor);
        handled = true;
      }
      return;
    case kIconicThumbnailRequest: {
      // High word: the largest width; low word: the largest height.
      const int width = HIWORD(message.LParam), height = LOWORD(message.LParam);
      // A zero width or height is skipped; Result 0 and handled are set only when the service
      // actually set the thumbnail.
      if (application_.MainForm() != nullptr && services.SetIconicThumbnail && width != 0 && height != 0 &&
          services.SetIconicThumbnail(application_.Handle(), width, height)) {
        message.Result = 0;
        handled = true;
      }
      return;
    }
    case kIconicLivePreviewRequest:
      if (application_.MainForm() != nullptr && services.SetIconicLivePreview &&
          services.SetIconicLivePreview(application_.Handle())) {
        message.Result = 0;
        handled = true;
      }
      return;
    case WM_THEMECHANGED:
      handled = true;
      return;
    case kSkinChangeDone:
      if (Screen != nullptr) {
        for (int i = Screen->FormCount() - 1; i >= 0; --i) {
          TCustomForm* form = Screen->Forms(i);
          // Only forms that already have a window get the repaint command; the others are skipped.
          if (form->HandleAllocated()) SendSkinCommand(form->Handle(), SkinCmdRepaintControl);
        }
      }
      return;
    case kShapeMenuFromItem:
    case kShapeMenuWindow:
      // Menus are shaped only while popups are skinned; otherwise the message passes on.
      if (manager_.SkinnedPopups() && services.ShapeMenuWindow) {
        services.ShapeMenuWindow(message.Msg, message.LParam);
        handled = true;
      }
      return;
    default:
      return;
  }
}

void TSkinApplicationHook::OnSysCommand(TMessage& message, bool& handled) {
  // The whole value counts, as the form skinning reads the state: a command
  // with the system's own low bits set is another command.
  switch (message.WParam) {
    case SC_MINIMIZE:
      manager_.SetAppMinimizeState(2);
      OnMinimize(handled);
      return;
    case SC_RESTORE:
      manager_.SetAppMinimizeState(1);
      OnRestore(handled);
      return;
    default:
      manager_.SetAppMinimizeState(0);
      return;
  }
}

namespace {

// Minimises or restores the main form with the system's minimise animation
// off for the call (the skin animates it, or nothing should); a restore
// leaves a form that is not minimised as it is.
void ShowMainFormQuietly(TApplication& application, int command) {
  TCustomForm* form = application.MainForm();
  if (form == nullptr || !form->HandleAllocated()) return;
  if (command == SW_RESTORE && !IsIconic(form->Handle())) return;
  // The system setting is turned back on only if it was on before, so a user who turned it off
  // keeps it off.
  const bool systemAnimation = IsMinimizeAnimationOn();
  if (systemAnimation) SetMinimizeAnimation(false);
  ShowWindow(form->Handle(), command);
  if (systemAnimation) SetMinimizeAnimation(true);
}

void RedrawMainForm(TApplication& application) {
  TCustomForm* form = application.MainForm();
  if (form != nullptr && form->HandleAllocated())
    RedrawWindow(form->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

void TSkinApplicationHook::OnMinimize(bool& handled) {
  const TSkinWindowServices& services = SkinWindowServices();
  // Does nothing when the effect is off, the application is already minimised or the main form is
  // hidden. With composition on, the message is left for the system to minimise.
  if (!manager_.AnimEffects().Minimizing.Active || ApplicationMinimized(application_) ||
      !MainFormVisible(application_))
    return;
  if (Has(services.MainFormDrawsNonClient) && services.StartMinimizeAnimation) services.StartMinimizeAnimation();
  // Without composition the skin's animation stands in for the system's.
  if (!DesktopCompositionOn()) {
    ShowMainFormQuietly(application_, SW_MINIMIZE);
    handled = true;
  }
}

void TSkinApplicationHook::OnRestore(bool& handled) {
  const TSkinWindowServices& services = SkinWindowServices();
  // Three paths: leave the hidden-by-animation state, replay the restore animation, then decide
  // whether the system or this hook restores the window.
  if (!Has(services.MainFormHasProvider)) return;
  if (Has(services.MainFormHiddenByAnimation)) {
    if (services.LeaveHiddenByAnimation) services.LeaveHiddenByAnimation();
    ShowMainFormQuietly(application_, SW_RESTORE);
    TCustomForm* form = application_.MainForm();
    if (DesktopCompositionOn() && form != nullptr && form->HandleAllocated()) {
      // The picture was shown through the layered form; the form shows itself again.
      const HWND window = form->Handle();
      // Clears WS_EX_LAYERED, then redraws the frame and all children, so the form paints itself
      // again.
      SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYERED));
      RedrawMainForm(application_);
    }
    handled = true;
    return;
  }
  if (manager_.AnimEffects().Minimizing.Active && MainFormVisible(application_)) {
    // started is false when the service is unset, so the cover is released or the window restored
    // directly.
    const bool started = services.StartRestoreAnimation && services.StartRestoreAnimation();
    if (!started) {
      if (!(services.ReleaseMainFormCover && services.ReleaseMainFormCover())) {
        TCustomForm* form = application_.MainForm();
        if (IsIconic(form->Handle())) ShowWindow(form->Handle(), SW_RESTORE);
      }
      RedrawMainForm(application_);
    }
  }
  if (!DesktopCompositionOn()) {
    ShowMainFormQuietly(application_, SW_RESTORE);
    handled = true;
  } else if (!application_.MainFormOnTaskBar()) {
    ShowMainFormQuietly(application_, SW_RESTORE);
    RedrawMainForm(application_);
    handled = true;
  }
}

namespace {

std::string SystemCodePageToUtf8(std::string_view text) {
  if (text.empty()) return {};
  // Two passes: the first asks for the UTF-16 length, the second fills the buffer. The empty case
  // returns earlier, because a zero-length conversion reports failure.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return WideToUtf8(wide);
}

}  // namespace

bool HandleSkinEditorCopyData(TMessage& message, TsSkinManager& manager) {
  // Only the editor's id with a non-null payload is examined. A record that fails to parse leaves
  // the message unhandled, and Result 1 tells the sender the skin was taken.
  if (message.Msg != WM_COPYDATA || message.WParam != kLiveSkinCopyDataId || message.LParam == 0) return false;
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
  const auto skin = ParseLiveSkinRecord(data->lpData, data->cbData, SystemCodePageToUtf8);
  if (!skin) return false;
  ApplyLiveSkin(manager, *skin);
  message.Result = 1;
  return true;
}

}  // namespace lv
