// One run of a program of the bin folder, for the benchmarks that time whole
// programs: started, its main window (class "TFormMain") waited for until it
// is shown and answers messages, closed when the run ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace lv::bench {

// The folder of the running benchmark, with its trailing separator.
inline std::wstring BinFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring program(path, length);
  return program.substr(0, program.find_last_of(L"\\/") + 1);
}

inline BOOL CALLBACK FindMainWindow(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  auto* target = reinterpret_cast<std::pair<DWORD, HWND>*>(found);
  if (process == target->first && std::wstring(name) == L"TFormMain" && IsWindowVisible(window)) {
    target->second = window;
    return FALSE;
  }
  return TRUE;
}

class TProgramRun {
public:
  using Clock = std::chrono::steady_clock;

  explicit TProgramRun(const std::wstring& program) {
    std::wstring commandLine = L"\"" + BinFolder() + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const auto start = Clock::now();
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process_) == 0) {
      std::fprintf(stderr, "%ls does not start\n", program.c_str());
      return;
    }
    started_ = true;
    std::pair<DWORD, HWND> found{process_.dwProcessId, nullptr};
    DWORD_PTR answer = 0;
    while (Clock::now() - start < std::chrono::seconds(60)) {
      found.second = nullptr;
      EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&found));
      if (found.second != nullptr &&
          SendMessageTimeoutW(found.second, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0)
        break;
      Sleep(2);
    }
    startMs_ = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    window_ = found.second;
    if (window_ == nullptr) std::fprintf(stderr, "no main window of %ls appeared\n", program.c_str());
  }
  ~TProgramRun() {
    if (!started_) return;
    if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  // The main window, or nullptr when the program did not start or show it.
  HWND Window() const { return window_; }
  // Milliseconds from starting the program to its usable main window.
  double StartMs() const { return startMs_; }

private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
  HWND window_ = nullptr;
  double startMs_ = 0;
};

}  // namespace lv::bench
