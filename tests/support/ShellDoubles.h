// Doubles of the shell services (ShellServices.h) that record what they were
// asked, for tests of the task model, the start-up and the windows.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ShellServices.h"

namespace lv::test {

// The application-data folder is a folder of the test's choosing.
class TFoldersDouble : public ISpecialFolders {
public:
  explicit TFoldersDouble(std::string appData) : appData_(std::move(appData)) {}
  std::string GetSpecialFolder(int folderId) override {
    if (folderId != kAppDataFolderId || appData_.empty()) return {};
    return appData_ + static_cast<char>(std::filesystem::path::preferred_separator);
  }

private:
  std::string appData_;
};

class TExplorerDouble : public IExplorerShell {
public:
  void OpenFolderInExplorer(const std::string& folder, bool treePane) override {
    commands.push_back(ExplorerFolderCommand(folder, treePane));
  }
  void SelectInExplorer(const std::string& file, bool treePane) override {
    commands.push_back(ExplorerSelectCommand(file, treePane));
  }
  void ShellOpen(const std::string& target) override { opened.push_back(target); }

  std::vector<std::string> commands;
  std::vector<std::string> opened;
};

class TShutdownDouble : public ISystemShutdown {
public:
  void Shutdown() override { ++requests; }
  int requests = 0;
};

class TMessagesDouble : public IUserMessages {
public:
  bool ConfirmBox(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void ErrorBox(const std::string& text) override { errors.push_back(text); }

  bool answer = true;
  std::vector<std::string> questions;
  std::vector<std::string> errors;
};

class TAlertDouble : public IDesktopAlert {
public:
  struct Shown {
    std::string header, message, fileName;
  };
  void Show(const std::string& header, const std::string& message, const std::string& fileName) override {
    shown.push_back({header, message, fileName});
  }
  std::vector<Shown> shown;
};

// Every double, set as the program's shell services while it lives.
class TShellDoubles {
public:
  explicit TShellDoubles(std::string appData = {}) : folders(std::move(appData)) {
    SetShellServices({&folders, &explorer, &shutdown, &messages, &alert});
  }
  ~TShellDoubles() { SetShellServices({}); }
  TShellDoubles(const TShellDoubles&) = delete;
  TShellDoubles& operator=(const TShellDoubles&) = delete;

  TFoldersDouble folders;
  TExplorerDouble explorer;
  TShutdownDouble shutdown;
  TMessagesDouble messages;
  TAlertDouble alert;
};

}  // namespace lv::test
