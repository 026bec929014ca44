// What the shell of the program asks of the system and of its windows,
// behind small interfaces, so that the task model, the data module and the
// start-up need no windows and can be tested on any platform:
//
//   ISpecialFolders  the per-user folders of the system (application data)
//   IExplorerShell   Explorer on a folder or a file, files and addresses
//                    opened with their programs
//   ISystemShutdown  shutting the computer down
//   IUserMessages    the "Warning" question box and the "Error" box
//   IDesktopAlert    the alert at the bottom right of the screen
//
// The first three have Win32 implementations (ShellServicesWin32.cpp,
// MakeWin32ShellServices); the last two belong to the windows. The program
// sets the services once at start-up (SetShellServices); tests set doubles.
// All of it runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace lv {

// Folder ids of the shell; only the per-user application-data folder is used.
inline constexpr int kAppDataFolderId = 26;

class ISpecialFolders {
public:
  virtual ~ISpecialFolders() = default;
  // The folder's path followed by exactly one path separator; "" when the
  // system has none.
  virtual std::string GetSpecialFolder(int folderId) = 0;
};

class IExplorerShell {
public:
  virtual ~IExplorerShell() = default;
  // Start Explorer with ExplorerFolderCommand / ExplorerSelectCommand. What
  // Explorer does with it is not examined.
  virtual void OpenFolderInExplorer(const std::string& folder, bool treePane) = 0;
  virtual void SelectInExplorer(const std::string& file, bool treePane) = 0;
  // Opens a file or an address with its associated program ("open").
  virtual void ShellOpen(const std::string& target) = 0;
};

class ISystemShutdown {
public:
  virtual ~ISystemShutdown() = default;
  // Asks the system to shut the computer down.
  virtual void Shutdown() = 0;
};

class IUserMessages {
public:
  virtual ~IUserMessages() = default;
  // "Warning" box with Yes and No; true for Yes.
  virtual bool ConfirmBox(const std::string& text) = 0;
  // "Error" box with OK.
  virtual void ErrorBox(const std::string& text) = 0;
};

class IDesktopAlert {
public:
  virtual ~IDesktopAlert() = default;
  // Shows an alert with header and message that refers to fileName (clicking
  // it selects the file in Explorer).
  virtual void Show(const std::string& header, const std::string& message, const std::string& fileName) = 0;
};

struct TShellServices {
  ISpecialFolders* folders = nullptr;
  IExplorerShell* explorer = nullptr;
  ISystemShutdown* shutdown = nullptr;
  IUserMessages* messages = nullptr;
  IDesktopAlert* alert = nullptr;
};

// Set once at start-up; a service left null is simply not used (no alert,
// no shutdown, no message).
void SetShellServices(const TShellServices& services);
const TShellServices& ShellServices();

// The Explorer command lines; the name is quoted so that blanks in it stay
// in one argument.
//   ExplorerFolderCommand:  EXPLORER.EXE /e, "<folder>"  or  EXPLORER.EXE "<folder>"
//   ExplorerSelectCommand:  EXPLORER.EXE /e, /select, "<file>"  or  EXPLORER.EXE /select, "<file>"
std::string ExplorerFolderCommand(const std::string& folder, bool treePane);
std::string ExplorerSelectCommand(const std::string& file, bool treePane);

// The size of a file in bytes, 64-bit; 0 when there is no such file.
std::int64_t GetFileSize64(const std::string& fileName);

// The program's per-user data folder: the application-data folder followed
// by "Velquarinth\Ombrilux\" (with the platform's separators), ending in a
// separator; "" when the system gives no application-data folder.
std::string GetAppDataFolder(ISpecialFolders& folders);

#ifdef _WIN32
// The Win32 implementations of folders, explorer and shutdown; messages and
// alert are the windows'.
struct TWin32ShellServices {
  std::unique_ptr<ISpecialFolders> folders;
  std::unique_ptr<IExplorerShell> explorer;
  std::unique_ptr<ISystemShutdown> shutdown;
};
TWin32ShellServices MakeWin32ShellServices();
#endif

}  // namespace lv
