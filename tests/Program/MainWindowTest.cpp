// The program starts under Windows, shows its main window and ends cleanly.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TextWin32.h"
#include "WindowCapture.h"

namespace {

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// A running Lumivarta.exe, ended when the test is over.
class RunningProgram {
public:
  RunningProgram() {
    std::wstring commandLine = L"\"" + ProgramFolder() + L"Lumivarta.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &startup, &process_) != 0;
  }
  ~RunningProgram() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return started_; }
  // The exit code once the program has ended within timeoutMs, else -1.
  long WaitForExit(DWORD timeoutMs) const {
    if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }

private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

TEST(MainWindow, OpensTitledLumivartaAndClosesCleanly) {
  RunningProgram program;
  ASSERT_TRUE(program.Started()) << lv::SystemErrorText(GetLastError());

  // The title names the program and the maker's forum.
  HWND window = lv::WaitForTopLevelWindow(L"Lumivarta - \u8BA8\u8BBA\u533A https://forum.example.com/lumivarta/", 30000);
  ASSERT_NE(window, nullptr) << "no main window of Lumivarta appeared";

  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  EXPECT_STREQ(className, L"TFormMain");

  RECT bounds;
  ASSERT_TRUE(GetWindowRect(window, &bounds));
  EXPECT_GT(bounds.right - bounds.left, 200);
  EXPECT_GT(bounds.bottom - bounds.top, 150);

  // What a person would see, kept for looking at.
  // The main window opens maximized: the capture holds what the screen
  // shows of it.
  RECT seen;
  ASSERT_TRUE(lv::CapturedBounds(window, seen));
  lv::RgbaImage picture = lv::CaptureWindow(window);
  ASSERT_EQ(picture.width, seen.right - seen.left);
  ASSERT_EQ(picture.height, seen.bottom - seen.top);
  ASSERT_TRUE(lv::WritePng(picture, "MainWindow.png"));
  std::FILE* file = std::fopen("MainWindow.png", "rb");
  ASSERT_NE(file, nullptr);
  unsigned char signature[8] = {};
  EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
  std::fclose(file);
  EXPECT_EQ(signature[1], 'P');

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(15000), 0);
}

// Windows ending the session (a log-off, or the shut-down the program asks
// for when its conversions are done) ends the process as soon as the main
// window has handled WM_ENDSESSION: the settings are saved by then, and
// nothing is asked on the way.
TEST(MainWindow, WhenTheSessionEndsTheSettingsAreSavedFirst) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0u);
  const std::wstring config = std::wstring(appData) + L"\\Velquarinth\\Ombrilux\\Config.Xml";
  RunningProgram program;
  ASSERT_TRUE(program.Started()) << lv::SystemErrorText(GetLastError());
  HWND window = lv::WaitForTopLevelWindow(L"Lumivarta - \u8BA8\u8BBA\u533A https://forum.example.com/lumivarta/", 30000);
  ASSERT_NE(window, nullptr) << "no main window of Lumivarta appeared";
  // The start has written the file; it is taken away, for the end to write again.
  ASSERT_TRUE(DeleteFileW(config.c_str())) << lv::SystemErrorText(GetLastError());

  DWORD_PTR answer = 0;
  ASSERT_NE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer), 0);
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  ASSERT_NE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer), 0);
  EXPECT_NE(GetFileAttributesW(config.c_str()), INVALID_FILE_ATTRIBUTES) << "the settings were not saved";
  // Windows would end the process now; the test's end does.
}

}  // namespace
