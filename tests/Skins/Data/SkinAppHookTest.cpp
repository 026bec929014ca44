/*
 * Tests TSkinApplicationHook and the skin functions around it against real Win32 windows: skin
 * data sent from another process by WM_COPYDATA, the application window's system commands, theme
 * changes and menu shaping, minimise and restore decided by effects, desktop composition and the
 * main form, taskbar picture requests, form repaints after skin changes, and the bounded wait for
 * a skin animation. The process-wide hooks SkinWindowServices() and DesktopCompositionQuery() are
 * replaced by recording lambdas and reset afterwards so later tests see the defaults. Each test
 * creates the TApplication with new and deletes it only after the manager and hook scope closes,
 * so the hook never outlives the application it refers to.
 */
#include "SkinAppHook.h"

#include "EditedSkin.h"
#include "Forms.h"
#include "LiveSkin.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "TextWin32.h"
#include "WindowHooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace lv;

// Records the commands the manager broadcasts and the errors it shows, so a test can check that
// nothing happened or that exactly these commands came.
struct Notices : ISkinNotices {
  std::vector<unsigned> commands;
  std::vector<std::string> errors;
  void Broadcast(TSkinCommand command, TsSkinManager&) override { commands.push_back(command); }
  void ShowSkinError(const std::string& text) override { errors.push_back(text); }
};

// The window procedure gets no context pointer, so it reaches the manager through this global;
// while it is null every message goes to DefWindowProcW.
TsSkinManager* gReceiver = nullptr;

LRESULT CALLBACK ReceiverProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  // When HandleSkinEditorCopyData takes the message, its Result goes back to the sender; otherwise
  // the default handling applies.
  if (gReceiver != nullptr && HandleSkinEditorCopyData(message, *gReceiver)) return message.Result;
  return DefWindowProcW(window, msg, wParam, lParam);
}

// Runs the sender and lets this thread's messages run until it exits; its
// exit code is the answer it got.
DWORD RunSender(HWND window, const std::string& what, const std::string& directory, const std::string& options) {
  // Arguments: the receiver window's handle as a decimal number, the kind of message to send, the
  // skin folder, the skin name "Edited" and the options file.
  std::wstring command = L"\"" + Utf8ToWide(ProgramFolder()) + L"LiveSkinSender.exe\" " +
                         std::to_wstring(reinterpret_cast<std::uintptr_t>(window)) + L" " + Utf8ToWide(what) +
                         L" \"" + Utf8ToWide(directory) + L"\" Edited \"" + Utf8ToWide(options) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start the sender";
    return 999;
  }
  const DWORD start = GetTickCount();
  // Messages sent to this thread from another process are delivered only while it retrieves
  // messages, so the loop pumps them until the sender exits; without this the sender would block.
  // After 60 seconds the wait stops and the exit code read is STILL_ACTIVE.
  while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (GetTickCount() - start > 60000) break;
  }
  DWORD code = 999;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// Each malformed message must be answered with 0 and change nothing: no skin, no broadcast,
// preview mode off. The whole message is answered with 1, loads "Edited" with its global colour,
// turns preview mode on and broadcasts three commands in this order.
TEST(SkinAppHook, LiveSkinFromAnotherProcessWithMalformedSizes) {
  const fs::path dir = fs::temp_directory_path() / "lv-live-skin-win";
  const std::string options = lv_test::MakeEditedSkin(ProgramFolder() + "Skins\\Lumivarta Dark", dir);
  ASSERT_FALSE(options.empty());
  const std::string optionsFile = (dir / "sent.dat").string();
  WriteWholeFile(optionsFile, std::vector<uint8_t>(options.begin(), options.end()));

  WNDCLASSW wc{};
  wc.lpfnWndProc = ReceiverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"LvLiveSkinReceiver";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  Notices notices;
  TsSkinManager manager(&notices);
  gReceiver = &manager;
  SetSkinPreviewMode(false);

  for (const char* malformed : {"short", "tiny", "empty", "code", "wparam"}) {
    SCOPED_TRACE(malformed);
    EXPECT_EQ(RunSender(window, malformed, dir.string(), optionsFile), 0u);
    EXPECT_EQ(manager.SkinName(), "");
    EXPECT_TRUE(notices.commands.empty());
    EXPECT_FALSE(SkinPreviewMode());
  }
  EXPECT_EQ(RunSender(window, "whole", dir.string(), optionsFile), 1u);
  EXPECT_TRUE(notices.errors.empty());
  EXPECT_EQ(manager.SkinName(), "Edited");
  EXPECT_EQ(manager.GetGlobalColor(), 0x123456);
  EXPECT_TRUE(SkinPreviewMode());
  EXPECT_EQ(notices.commands, (std::vector<unsigned>{1, 16, 3}));

  gReceiver = nullptr;
  SetSkinPreviewMode(false);
  DestroyWindow(window);
  fs::remove_all(dir);
}

// LastSysCommand records 2 for minimise, 1 for restore and 0 for any other system command.
TEST(SkinAppHook, ApplicationWindowMessages) {
  auto* application = new TApplication;
  {
    TsSkinManager manager;
    PrepareProgramSkinManager(manager);
    manager.SetSkinName(kInternalSkinName);
    ASSERT_TRUE(manager.LoadedSkin().SkinActive);
    TSkinApplicationHook hook(manager, *application);

    // Theme changes are swallowed; other commands of the system menu are
    // noted; a minimise without a skinned main form is left to the system.
    EXPECT_EQ(SendMessageW(application->Handle(), WM_THEMECHANGED, 0, 0), 0);
    TMessage message{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0};
    bool handled = false;
    hook.ApplicationWindowHook(message, handled);
    EXPECT_EQ(hook.LastSysCommand(), 2u);
    EXPECT_FALSE(handled);
    message.WParam = SC_RESTORE;
    hook.ApplicationWindowHook(message, handled);
    EXPECT_EQ(hook.LastSysCommand(), 1u);
    message.WParam = SC_MOVE;
    hook.ApplicationWindowHook(message, handled);
    EXPECT_EQ(hook.LastSysCommand(), 0u);
    EXPECT_FALSE(handled);
    message = {WM_THEMECHANGED, 0, 0, 0};
    hook.ApplicationWindowHook(message, handled);
    EXPECT_TRUE(handled);

    // Menu shapes go to the menu skinning when there is one.
    std::vector<UINT> shaped;
    // The menu-shaping message is handled only through this service; it is reset afterwards for
    // later tests.
    SkinWindowServices().ShapeMenuWindow = [&](UINT msg, LPARAM) { shaped.push_back(msg); };
    message = {kShapeMenuWindow, 0, 0, 0};
    handled = false;
    hook.ApplicationWindowHook(message, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(shaped, (std::vector<UINT>{kShapeMenuWindow}));
    SkinWindowServices() = {};
  }
  delete application;
}

// Minimising and restoring the application: what the hook leaves to the
// system, what it does itself (with the system's animation off) and what it
// asks of the main form's skin provider, by the effect settings, desktop
// composition and the main form's state.
TEST(SkinAppHook, MinimiseAndRestoreOfTheApplication) {
  // Each case first puts the form into the opposite state, minimised for restores, so the effect
  // of the command can be seen. handled tells whether the system is kept from acting; iconicAfter
  // is the form's state once the hook returns; calls lists which services the hook used, in order.
  struct Case {
    const char* what;
    WPARAM command;
    bool minimizeAnimation, composition, provider, hidden, onTaskBar, startsRestore;
    bool handled, iconicAfter;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"minimise, composition off", SC_MINIMIZE, true, false, true, false, true, false, true, true, {"minimize"}},
      {"minimise, composition on", SC_MINIMIZE, true, true, true, false, true, false, false, false, {"minimize"}},
      {"minimise, no animation", SC_MINIMIZE, false, false, true, false, true, false, false, false, {}},
      {"minimise, no provider", SC_MINIMIZE, true, false, false, false, true, false, true, true, {}},
      {"restore of a form its animation hid", SC_RESTORE, false, false, true, true, true, false, true, false,
       {"leave hidden"}},
      {"restore, composition on, off the task bar", SC_RESTORE, false, true, true, false, false, false, true, false,
       {}},
      {"restore, composition on, on the task bar", SC_RESTORE, false, true, true, false, true, false, false, true, {}},
      {"restore, composition off", SC_RESTORE, false, false, true, false, true, false, true, false, {}},
      {"restore, animation refused", SC_RESTORE, true, true, true, false, true, false, false, false,
       {"restore", "cover"}},
      {"restore, animation started", SC_RESTORE, true, true, true, false, true, true, false, true, {"restore"}},
      {"restore, no provider", SC_RESTORE, true, false, false, false, true, false, false, true, {}},
      {"minimise with extra bits", SC_MINIMIZE | 2, true, false, true, false, true, false, false, false, {}},
  };
  auto* application = new TApplication;
  auto* form = application->CreateForm<TForm>();
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  {
    TsSkinManager manager;
    PrepareProgramSkinManager(manager);
    manager.SetSkinName(kInternalSkinName);
    ASSERT_TRUE(manager.LoadedSkin().SkinActive);
    TSkinApplicationHook hook(manager, *application);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      ShowWindow(form->Handle(), c.command == SC_RESTORE ? SW_MINIMIZE : SW_RESTORE);
      ASSERT_EQ(IsIconic(form->Handle()) != FALSE, c.command == SC_RESTORE);
      manager.AnimEffects().Minimizing.Active = c.minimizeAnimation;
      DesktopCompositionQuery() = [&] { return c.composition; };
      application->SetMainFormOnTaskBar(c.onTaskBar);
      std::vector<std::string> calls;
      TSkinWindowServices& services = SkinWindowServices();
      // The provider flag answers both the provider and non-client questions, so a case has either
      // full skinning of the main form or none.
      services.MainFormHasProvider = [&] { return c.provider; };
      services.MainFormDrawsNonClient = [&] { return c.provider; };
      services.MainFormHiddenByAnimation = [&] { return c.hidden; };
      services.LeaveHiddenByAnimation = [&] { calls.push_back("leave hidden"); };
      services.StartMinimizeAnimation = [&] { calls.push_back("minimize"); };
      services.StartRestoreAnimation = [&] {
        calls.push_back("restore");
        return c.startsRestore;
      };
      services.ReleaseMainFormCover = [&] {
        calls.push_back("cover");
        return false;
      };
      TMessage message{WM_SYSCOMMAND, c.command, 0, 0};
      bool handled = false;
      hook.ApplicationWindowHook(message, handled);
      EXPECT_EQ(handled, c.handled);
      EXPECT_EQ(IsIconic(form->Handle()) != FALSE, c.iconicAfter);
      EXPECT_EQ(calls, c.calls);
      // Only an exact SC_MINIMIZE or SC_RESTORE is recorded; SC_MINIMIZE with extra low bits
      // counts as another command, with state 0 and no calls.
      EXPECT_EQ(manager.AppMinimizeState(), c.command == SC_MINIMIZE ? 2u : c.command == SC_RESTORE ? 1u : 0u);
    }
    SkinWindowServices() = {};
    DesktopCompositionQuery() = nullptr;
  }
  delete application;
}

// The taskbar asks the application window for the main form's pictures; the
// form skinning answers them, and only a picture it set counts as handled.
TEST(SkinAppHook, TaskbarPictureRequestsGoToTheMainForm) {
  // MAKELPARAM(90, 120) puts 90 in the low word and 120 in the high word; the thumbnail service
  // gets width 120 and height 90, so width comes from the high word. A zero side skips the service
  // and leaves the message unhandled.
  struct Case {
    const char* what;
    UINT msg;
    LPARAM lParam;
    bool answer, handled;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"thumbnail", kIconicThumbnailRequest, MAKELPARAM(90, 120), true, true, {"thumbnail 120x90"}},
      {"thumbnail refused", kIconicThumbnailRequest, MAKELPARAM(90, 120), false, false, {"thumbnail 120x90"}},
      {"thumbnail of no width", kIconicThumbnailRequest, MAKELPARAM(90, 0), true, false, {}},
      {"thumbnail of no height", kIconicThumbnailRequest, MAKELPARAM(0, 120), true, false, {}},
      {"live preview", kIconicLivePreviewRequest, 0, true, true, {"preview"}},
      {"live preview refused", kIconicLivePreviewRequest, 0, false, false, {"preview"}},
  };
  auto* application = new TApplication;
  application->CreateForm<TForm>();
  {
    TsSkinManager manager;
    PrepareProgramSkinManager(manager);
    manager.SetSkinName(kInternalSkinName);
    TSkinApplicationHook hook(manager, *application);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::string> calls;
      TSkinWindowServices& services = SkinWindowServices();
      services.SetIconicThumbnail = [&](HWND window, int width, int height) {
        EXPECT_EQ(window, application->Handle());
        calls.push_back("thumbnail " + std::to_string(width) + "x" + std::to_string(height));
        return c.answer;
      };
      services.SetIconicLivePreview = [&](HWND window) {
        EXPECT_EQ(window, application->Handle());
        calls.push_back("preview");
        return c.answer;
      };
      // Result starts at 77 so the test can see it set to 0 when handled and left untouched
      // otherwise.
      TMessage message{c.msg, 0, c.lParam, 77};
      bool handled = false;
      hook.ApplicationWindowHook(message, handled);
      EXPECT_EQ(handled, c.handled);
      EXPECT_EQ(message.Result, c.handled ? 0 : 77);
      EXPECT_EQ(calls, c.calls);
    }
    SkinWindowServices() = {};
  }
  delete application;
}

// Hears the skin commands a form gets that ask it to repaint its graphic
// controls.
class TRepaintListener : public TWindowHook {
public:
  // heard is kept by reference and must outlive the listener.
  TRepaintListener(TForm* form, std::string name, std::vector<std::string>& heard)
      : name_(std::move(name)), heard_(heard) {
    Attach(form);
  }

protected:
  void HookProc(TMessage& message) override {
    // Only skin messages whose command, in the high word of WParam, asks for a control repaint are
    // noted; every message is then passed on so the form's own handling still runs.
    if (message.Msg == SkinMessage() && HIWORD(message.WParam) == SkinCmdRepaintControl) heard_.push_back(name_);
    CallPrevious(message);
  }

private:
  std::string name_;
  std::vector<std::string>& heard_;
};

// When a skin change has reached every window, the default manager's hook
// has every form of the screen, the last one first, repaint its graphic
// controls; taking the skin off asks for nothing.
TEST(SkinAppHook, FormsRepaintTheirGraphicControlsAfterEachSkinChange) {
  auto* application = new TApplication;
  auto* first = application->CreateForm<TForm>();
  auto* second = application->CreateForm<TForm>();
  first->HandleNeeded();
  second->HandleNeeded();
  std::vector<std::string> heard;
  {
    // The listeners are declared before the manager and hook, so they are destroyed after them, at
    // the end of the scope.
    TRepaintListener a(first, "first", heard), b(second, "second", heard);
    TWindowSkinNotices notices;
    TsSkinManager manager(&notices);
    PrepareProgramSkinManager(manager);
    TSkinApplicationHook hook(manager, *application);
    // The form created last is asked first.
    const std::vector<std::string> both{"second", "first"};
    manager.SetSkinName(kInternalSkinName);
    ASSERT_TRUE(manager.LoadedSkin().SkinActive);
    EXPECT_EQ(heard, both);
    heard.clear();
    manager.SetHueOffset(30);
    EXPECT_EQ(heard, both);
    heard.clear();
    manager.RefreshAllSkinnedWindows(false);
    EXPECT_EQ(heard, both);
    heard.clear();
    manager.SetActive(false);
    EXPECT_TRUE(heard.empty());
  }
  delete application;
}

// With no animation running the wait returns true; with one that never ends it gives up after
// about the timeout and returns false. The lower bound of 190 ms allows for GetTickCount's coarse
// resolution, and the flag is cleared at the end so later tests do not wait.
TEST(SkinAppHook, WaitingForTheAnimationIsBounded) {
  SetSkinAnimationInProgress(false);
  EXPECT_TRUE(WaitForSkinAnimationEnd(1000));
  SetSkinAnimationInProgress(true);  // an animation that never ends
  const DWORD start = GetTickCount();
  EXPECT_FALSE(WaitForSkinAnimationEnd(200));
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 190u);
  EXPECT_LT(waited, 5000u);
  SetSkinAnimationInProgress(false);
}

}  // namespace
