// The shell services on Win32. Every text reaches the system through the wide
// ("W") functions, so Chinese folder and file names arrive whole.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <vector>

#include "ShellServices.h"
#include "TextWin32.h"

namespace lv {

namespace {

class TWin32SpecialFolders : public ISpecialFolders {
public:
  std::string GetSpecialFolder(int folderId) override {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, folderId & 0x7F, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    std::wstring folder(path);
    if (folder.empty()) return {};
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return WideToUtf8(folder) + "\\";
  }
};

// Starts a command line in a normal window and lets it run on its own.
void RunCommandLine(const std::string& commandLine) {
  std::wstring text = Utf8ToWide(commandLine);
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

class TWin32ExplorerShell : public IExplorerShell {
public:
  void OpenFolderInExplorer(const std::string& folder, bool treePane) override {
    RunCommandLine(ExplorerFolderCommand(folder, treePane));
  }
  void SelectInExplorer(const std::string& file, bool treePane) override {
    RunCommandLine(ExplorerSelectCommand(file, treePane));
  }
  void ShellOpen(const std::string& target) override {
    ShellExecuteW(nullptr, L"open", Utf8ToWide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
};

class TWin32SystemShutdown : public ISystemShutdown {
public:
  void Shutdown() override {
    // A process may shut the system down only with the shutdown privilege
    // enabled in its token.
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
      TOKEN_PRIVILEGES privileges{};
      privileges.PrivilegeCount = 1;
      privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
      if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
      CloseHandle(token);
    }
    ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_FLAG_PLANNED);
  }
};

}  // namespace

TWin32ShellServices MakeWin32ShellServices() {
  TWin32ShellServices made;
  made.folders = std::make_unique<TWin32SpecialFolders>();
  made.explorer = std::make_unique<TWin32ExplorerShell>();
  made.shutdown = std::make_unique<TWin32SystemShutdown>();
  return made;
}

}  // namespace lv
