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

TSkinWindowServices& SkinWindowServices() {
  static TSkinWindowServices services;
  return services;
}

bool WaitForSkinAnimationEnd(unsigned timeoutMs) {
  const DWORD start = GetTickCount();
  while (SkinAnimationInProgress()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (SkinAnimationInProgress()) Sleep(1);
  }
  return true;
}

TSkinApplicationHook::TSkinApplicationHook(TsSkinManager& manager, TApplication& application)
    : manager_(manager), application_(application) {
  application_.HookMainWindow(TApplicationHook::Of(this, &TSkinApplicationHook::ApplicationWindowHook));
}

TSkinApplicationHook::~TSkinApplicationHook() {
  application_.UnhookMainWindow(TApplicationHook::Of(this, &TSkinApplicationHook::ApplicationWindowHook));
}

namespace {

bool Has(const std::function<bool()>& query) { return query && query(); }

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
      if (manager_.LoadedSkin().SkinActive) OnSysCommand(message, handled);
      return;
    case kTaskBarSystemMenu:
      if (application_.MainFormOnTaskBar() && Has(services.MainFormHasProvider) && services.ShowSystemMenu) {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        services.ShowSystemMenu(cursor);
        handled = true;
      }
      return;
    case WM_THEMECHANGED:
      handled = true;
      return;
    case kApplicationActivated:
      if (Screen != nullptr) {
        for (int i = Screen->FormCount() - 1; i >= 0; --i) {
          TCustomForm* form = Screen->Forms(i);
          if (form->HandleAllocated()) SendSkinCommand(form->Handle(), SkinCmdRepaintControl);
        }
      }
      return;
    case kShapeMenuFromItem:
    case kShapeMenuWindow:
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
  const TSkinWindowServices& services = SkinWindowServices();
  const TacMinimizing& minimizing = manager_.AnimEffects().Minimizing;
  switch (message.WParam & 0xFFF0) {
    case SC_MINIMIZE:
      lastSysCommand_ = 2;
      if (minimizing.Active && !ApplicationMinimized(application_) && MainFormVisible(application_) &&
          Has(services.MainFormDrawsNonClient) && services.StartMinimizeAnimation) {
        services.StartMinimizeAnimation();
        // The skin's animation stands in for the system's.
        const bool systemAnimation = IsMinimizeAnimationOn();
        if (systemAnimation) SetMinimizeAnimation(false);
        ShowWindow(application_.MainForm()->Handle(), SW_MINIMIZE);
        if (systemAnimation) SetMinimizeAnimation(true);
        handled = true;
      }
      return;
    case SC_RESTORE:
      lastSysCommand_ = 1;
      if (minimizing.Active && Has(services.MainFormHasProvider) && services.StartRestoreAnimation) {
        if (services.StartRestoreAnimation()) handled = true;
      }
      return;
    default:
      lastSysCommand_ = 0;
      return;
  }
}

namespace {

std::string SystemCodePageToUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return WideToUtf8(wide);
}

}  // namespace

bool HandleSkinEditorCopyData(TMessage& message, TsSkinManager& manager) {
  if (message.Msg != WM_COPYDATA || message.WParam != kLiveSkinCopyDataId || message.LParam == 0) return false;
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
  const auto skin = ParseLiveSkinRecord(data->lpData, data->cbData, SystemCodePageToUtf8);
  if (!skin) return false;
  ApplyLiveSkin(manager, *skin);
  message.Result = 1;
  return true;
}

}  // namespace lv
