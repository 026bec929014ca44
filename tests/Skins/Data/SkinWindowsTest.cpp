/*
 * Exercises the window side of the skin manager on real Win32 windows. A test window class records
 * each registered skin message it gets, with the command taken from the high word of wParam, so
 * the tests can see which commands reach which window when the manager changes skin, fails to load
 * one or turns off. Other tests check the registered message number, the program folder and its
 * shipped skins, the caption font, the composition query, the cached program icons, and how
 * ProcessMessagesFor pumps messages and treats WM_QUIT. The recorded messages go into one global
 * vector, which each step clears before the messages it checks.
 */
#include "SkinWindows.h"

#include "Forms.h"
#include "SkinCommonData.h"
#include "SkinUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// One skin message as a window got it: its command from the high word of wParam, and its lParam.
struct Received {
  HWND window;
  unsigned command;
  LPARAM lParam;
};
// Shared by all tests. Each test clears it before the step it checks.
std::vector<Received> gReceived;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == lv::SkinMessage()) {
    // This command is not recorded, so gReceived holds only the notices the tests check.
    if ((wParam >> 16) == 7) return 0;  // "are you skinned?": no
    gReceived.push_back({window, static_cast<unsigned>(wParam >> 16), lParam});
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(HWND parent) {
  // The static initializer registers the class once per process; later calls reuse its atom.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LvSkinRecorder";
    return RegisterClassW(&wc);
  }();
  EXPECT_NE(atom, 0);
  // Windows given a parent are created WS_CHILD, so the three windows form one tree of a top-level
  // window, a child and a grandchild.
  return CreateWindowExW(0, L"LvSkinRecorder", L"", parent ? WS_CHILD : WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(SkinWindows, SkinChangeReachesEveryWindowOfTheThread) {
  HWND form = MakeWindow(nullptr);
  HWND child = MakeWindow(form);
  HWND grandChild = MakeWindow(child);
  ASSERT_TRUE(form && child && grandChild);
  lv::TWindowSkinNotices notices;
  std::vector<std::string> errors;
  // Errors from the manager are collected here instead of being shown.
  notices.OnError = [&](const std::string& text) { errors.push_back(text); };
  lv::TsSkinManager manager(&notices);
  lv::PrepareProgramSkinManager(manager);
  ASSERT_EQ(manager.InternalSkins().Count(), 1);
  EXPECT_EQ(manager.InternalSkins()[0].Name, lv::kInternalSkinName);

  gReceived.clear();
  // The fallback to the internal skin raises no error.
  manager.SetSkinName("No such skin");  // falls back to the internal skin
  EXPECT_EQ(manager.SkinName(), lv::kInternalSkinName);
  EXPECT_TRUE(errors.empty());
  EXPECT_GE(manager.FindSectionIndex("BUTTON"), 0);
  for (HWND window : {form, child, grandChild}) {
    std::vector<unsigned> commands;
    for (const auto& r : gReceived)
      if (r.window == window) {
        commands.push_back(r.command);
        EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(&manager));
      }
    // Every window, at every depth, gets commands 1, 16 and 3 in that order, each carrying the
    // manager's address as lParam.
    EXPECT_EQ(commands, (std::vector<unsigned>{1, 16, 3}));
  }

  // A damaged packed skin: reported, and no window hears of it.
  const auto folder = std::filesystem::temp_directory_path() / "lv-skin-windows";
  std::filesystem::create_directories(folder);
  // The load rejects this eight-byte packed file: the name stays the internal skin, one error is
  // reported, and no window receives a message.
  lv::WriteWholeFile((folder / "Broken.asz").string(), {'A', 'S', 'z', 'f', 9, 0, 0, 0});
  manager.SetSkinDirectory(folder.string());
  gReceived.clear();
  manager.SetSkinName("Broken");
  EXPECT_EQ(manager.SkinName(), lv::kInternalSkinName);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(gReceived.empty());
  std::filesystem::remove_all(folder);

  gReceived.clear();
  manager.SetActive(false);
  ASSERT_FALSE(gReceived.empty());
  // Turning the skin off sends command 2 first.
  EXPECT_EQ(gReceived.front().command, 2u);
  DestroyWindow(form);
}

TEST(SkinWindows, ProgramAndSystemQueries) {
  // A registered number (0xC000 and up), not one of the WM_APP range that any program may send.
  EXPECT_GE(lv::SkinMessage(), 0xC000u);
  EXPECT_NE(lv::SkinMessage(), 0xA100u);
  // Registering the same name returns the same number, which makes the message shared by every
  // process that registers it.
  EXPECT_EQ(lv::SkinMessage(), RegisterWindowMessageW(L"Lumivarta.SkinCommand"));
  const std::string folder = lv::ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(lv::FileExists(folder + "SkinWindowsTests.exe"));
  // The shipped skins lie in the program's skins folder.
  EXPECT_TRUE(lv::FileExists(folder + "Skins\\Lumivarta Teal.asz"));
  EXPECT_TRUE(lv::FileExists(folder + "Skins\\Lumivarta Dark\\Options.dat"));
  EXPECT_EQ(lv::GetFileIcon(folder + "no such file.txt", 0), nullptr);
  EXPECT_TRUE(lv::IsXPOrNewer());
  // The test process must not run as a 32-bit process on 64-bit Windows.
  EXPECT_FALSE(lv::IsWow64());
}

// The title bars' font: the face and height the system gives for captions.
TEST(SkinWindows, CaptionFontIsTheSystemsCaptionFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  ASSERT_NE(metrics.lfCaptionFont.lfHeight, 0);
  // The raw LOGFONT height is compared, sign included.
  EXPECT_EQ(lv::GetCaptionFontHeight(), metrics.lfCaptionFont.lfHeight);
  auto* font = static_cast<HFONT>(lv::CreateCaptionFont());
  ASSERT_NE(font, nullptr);
  LOGFONTW made{};
  ASSERT_EQ(GetObjectW(font, sizeof made, &made), int(sizeof made));
  EXPECT_EQ(made.lfHeight, metrics.lfCaptionFont.lfHeight);
  EXPECT_STREQ(made.lfFaceName, metrics.lfCaptionFont.lfFaceName);
  DeleteObject(font);
}

// Composition as dwmapi.dll tells it (off where it has no such function).
TEST(SkinWindows, CompositionIsWhatTheSystemSays) {
  using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
  HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
  const auto isEnabled =
      dwm != nullptr ? reinterpret_cast<IsEnabledFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")))
                     : nullptr;
  BOOL enabled = FALSE;
  // Expected true only when the function exists, succeeds and reports composition on. A failing
  // HRESULT counts as off.
  const bool expected = isEnabled != nullptr && SUCCEEDED(isEnabled(&enabled)) && enabled;
  EXPECT_EQ(lv::DwmCompositionEnabled(), expected);
  if (dwm != nullptr) FreeLibrary(dwm);
}

// The program's icons are taken once, at the sizes of small and large icons.
TEST(SkinWindows, ProgramIconsAreTakenOnceAtTheirSizes) {
  const lv::TProgramIcons& icons = lv::ProgramIcons();
  // A copy taken now. Later calls must return the same object and the same handles.
  const lv::TProgramIcons first = icons;
  EXPECT_EQ(&lv::ProgramIcons(), &icons);
  EXPECT_EQ(lv::ProgramIcons().Small, first.Small);
  EXPECT_EQ(lv::ProgramIcons().Large, first.Large);
  const std::pair<void*, int> expected[] = {{icons.Small, GetSystemMetrics(SM_CXSMICON)},
                                            {icons.Large, GetSystemMetrics(SM_CXICON)}};
  for (const auto& [icon, size] : expected) {
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
    BITMAP shape{};
    // Only the width is compared, so an icon with only a mask, whose mask bitmap is twice as tall,
    // still measures right.
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, size);
    // GetIconInfo creates these bitmaps, and the caller must delete them.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
}

// Messages waiting for the thread run while it waits, and the wait lasts its time.
TEST(SkinWindows, ProcessMessagesForRunsTheMessagesForItsTime) {
  HWND window = MakeWindow(nullptr);
  ASSERT_NE(window, nullptr);
  gReceived.clear();
  // The message is posted rather than sent, so the window gets it only when ProcessMessagesFor
  // pumps the queue. The command 5 is in the high word of wParam.
  PostMessageW(window, lv::SkinMessage(), WPARAM{5} << 16, 42);
  const DWORD start = GetTickCount();
  lv::ProcessMessagesFor(60);
  // The unsigned subtraction stays right across a GetTickCount wraparound.
  EXPECT_GE(GetTickCount() - start, 60u);
  ASSERT_EQ(gReceived.size(), 1u);
  EXPECT_EQ(gReceived[0].window, window);
  EXPECT_EQ(gReceived[0].command, 5u);
  EXPECT_EQ(gReceived[0].lParam, 42);
  DestroyWindow(window);
}

// A wait of no time still runs what is waiting once; a WM_QUIT reaches the
// application's loop, or without an application stays in the queue.
TEST(SkinWindows, ProcessMessagesForRunsOnceAndKeepsTheQuit) {
  HWND window = MakeWindow(nullptr);
  ASSERT_NE(window, nullptr);
  for (const bool withApplication : {true, false}) {
    SCOPED_TRACE(withApplication ? "application" : "no application");
    auto* application = withApplication ? new lv::TApplication : nullptr;
    gReceived.clear();
    PostMessageW(window, lv::SkinMessage(), WPARAM{5} << 16, 1);
    // The quit is queued after the skin message, so the skin message runs before the quit is seen.
    PostQuitMessage(3);
    lv::ProcessMessagesFor(0);
    EXPECT_EQ(gReceived.size(), 1u);
    MSG quit{};
    if (application != nullptr) {
      // With an application, the WM_QUIT is taken off the queue and marks the application
      // Terminated.
      EXPECT_TRUE(application->Terminated());
      EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    } else {
      // Without one, the quit stays queued with its exit code 3.
      ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
      EXPECT_EQ(quit.wParam, 3u);
    }
    delete application;
  }
  DestroyWindow(window);
}

}  // namespace
