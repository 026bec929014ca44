// The program's desktop alert: the framework's alert with two buttons,
// "Folder" and "Close", that refers to one file. Clicking the message or
// "Folder" selects the file in Explorer (with the folder tree); a file that
// is gone is told in an "Error" box and the alert stays.
//
// The completion alert of a conversion is made by TAlertService (Show of the
// shell's IDesktopAlert): header, message and file as the task model gives
// them, the program's alert picture, bottom right, 270 x 150, fading in and
// out, shown for 40 seconds, freed when it has closed.
#pragma once

#include <string>

#include "DesktopAlert.h"
#include "ShellServices.h"
#include "StdCtrls.h"

namespace lv {

class TAVDesktopAlert : public TJvDesktopAlert {
public:
  static constexpr int kFolderTag = 1;
  static constexpr int kCloseTag = 2;

  explicit TAVDesktopAlert(TComponent* owner);
  LV_CLASS(TAVDesktopAlert, TJvDesktopAlert)

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  // Shows the alert, then puts the two buttons on its window.
  bool Execute() override;
  // The buttons once the alert has been shown; nullptr before.
  TButton* FolderButton() const { return folderButton_; }
  TButton* CloseButton() const { return closeButton_; }

private:
  void ButtonClick(TObject* sender);
  void CloseClick(TObject* sender);
  void MessageClick(TObject* sender);
  void OpenFolder();

  std::string fileName_;
  TButton* folderButton_ = nullptr;
  TButton* closeButton_ = nullptr;
};

// The shell's alert service on the desktop: every Show makes a completion
// alert of its own, which frees itself.
class TAlertService : public IDesktopAlert {
public:
  static constexpr int kWidth = 270, kHeight = 150;
  static constexpr unsigned kDisplayMs = 40000;

  void Show(const std::string& header, const std::string& message, const std::string& fileName) override;
  // The alert the last Show made (it may have freed itself since); for tests.
  TAVDesktopAlert* LastAlert() const { return last_; }

private:
  TAVDesktopAlert* last_ = nullptr;
};

}  // namespace lv
