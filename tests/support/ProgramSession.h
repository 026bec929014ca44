// The program's main window made as the program makes it, for the programs
// that drive the program whole (the skin tour, the skin-change bench): the
// application with the program's title, the shell services (the real folders,
// message boxes and alerts), a task database of its own in an emptied folder
// of the temporary folder, the window side of the data module and the main
// window with the program's own skin manager. The skin's errors are told
// instead of shown (a box would wait for a click nobody gives); they and the
// application's exceptions are collected in Errors(). The end takes it all
// down in the program's order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AVDesktopAlert.h"
#include "MessageBoxes.h"
#include "ShellServices.h"
#include "SkinWindows.h"

namespace lv {

class TApplication;
class TdmGlobal;
class TdmGlobalWindows;
class TFormMain;

class TProgramSession {
public:
  // folderName: the session's folder below the temporary folder.
  explicit TProgramSession(const std::string& folderName);
  ~TProgramSession();
  TProgramSession(const TProgramSession&) = delete;
  TProgramSession& operator=(const TProgramSession&) = delete;

  // Whether the task database opened (said on stderr when not).
  bool DataOpen() const;
  // Makes the window side of the data module and the main window (once).
  TFormMain& MakeMainForm();

  const std::string& Folder() const { return folder_; }
  TdmGlobal& Data() { return *data_; }
  TdmGlobalWindows& Windows() { return *windows_; }
  TAlertService& Alerts() { return alerts_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  // Each error on stderr, a line each ("error: ...").
  void PrintErrors() const;

private:
  std::vector<std::string> errors_;
  std::string folder_;
  TWin32ShellServices system_;
  TMessageBoxService messages_;
  TAlertService alerts_;
  std::unique_ptr<TdmGlobal> data_;
  TWindowSkinNotices notices_;
  TApplication* application_ = nullptr;
  TdmGlobalWindows* windows_ = nullptr;
  TFormMain* form_ = nullptr;
};

}  // namespace lv
