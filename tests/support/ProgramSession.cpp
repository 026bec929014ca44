/*
 * Builds and tears down the program's application, shell services, task database and main window
 * for tests that drive the whole program. The constructor empties a folder under the temporary
 * folder and points the configuration and the data module at it. It routes application exceptions
 * and skin errors into errors_. MakeMainForm builds the window side lazily. The destructor stops
 * tasks and deletes the form, windows, data and application in that order.
 */
#include "ProgramSession.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "AVNodes.h"
#include "Configuration.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "FMain.h"
#include "Forms.h"
#include "SkinManager.h"
#include "TextWin32.h"

namespace lv {

TProgramSession::TProgramSession(const std::string& folderName) {
  application_ = new TApplication;
  application_->SetMainFormOnTaskBar(true);
  application_->SetTitle(TFormMain::kTitle);
  application_->OnException = [this](TObject*, const std::string& message) { errors_.push_back(message); };

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  folder_ = WideToUtf8(temp) + folderName;
  // Removed first, so files from an earlier run with the same folder name do not carry over.
  std::filesystem::remove_all(Utf8ToWide(folder_));
  std::filesystem::create_directories(Utf8ToWide(folder_));
  system_ = MakeWin32ShellServices();
  // The explorer and shutdown slots stay empty; only folders, message boxes and alerts are real.
  SetShellServices({system_.folders.get(), nullptr, nullptr, &messages_, &alerts_});
  AVConfiguration().SetOutputFolder(folder_);
  data_ = std::make_unique<TdmGlobal>();
  data_->Create(folder_ + "\\", folder_);
  // Only reported here; callers check DataOpen.
  if (!data_->DatabaseOpen()) std::fprintf(stderr, "no task database in %s\n", folder_.c_str());

  notices_.OnError = [this](const std::string& text) { errors_.push_back("skin: " + text); };
  notices_.OnNotice = [](const std::string&) {};
}

TProgramSession::~TProgramSession() {
  // Tasks are stopped before the form is deleted, and released tasks are freed after it; none of
  // this runs when MakeMainForm never ran.
  if (form_ != nullptr) {
    form_->StopAllTasks();
    delete form_;
    FreeReleasedTasks(true);
  }
  delete windows_;
  // Closed only after the form and windows, which were built on *data_, are gone.
  data_->Close();
  SetShellServices({});
  delete application_;
}

bool TProgramSession::DataOpen() const { return data_->DatabaseOpen(); }

TFormMain& TProgramSession::MakeMainForm() {
  if (form_ == nullptr) {
    windows_ = new TdmGlobalWindows(application_, *data_);
    form_ = application_->CreateForm<TFormMain>(*windows_);
    form_->sSkinManager1->SetNotices(&notices_);
  }
  return *form_;
}

void TProgramSession::PrintErrors() const {
  for (const std::string& error : errors_) std::fprintf(stderr, "error: %s\n", error.c_str());
}

}  // namespace lv
