/*
 * A desktop alert that puts Folder and Close buttons on its window after the base alert is shown,
 * and the service that makes one self-freeing alert per Show. Clicking the message or Folder runs
 * OpenFolder, which selects the file in Explorer or reports a missing file through the shell
 * services. Close zeroes the style handler's end interval and closes at once. The service
 * remembers the last alert it made and forgets it when that alert closes.
 */
#include "AVDesktopAlert.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "ProgramImages.h"

namespace lv {

namespace {

constexpr int kButtonWidth = 60, kButtonHeight = 23, kButtonBottomGap = 8;
constexpr int kFolderLeft = 105, kCloseLeft = 195;

// An empty name never counts as a file; the error_code overload does not throw, so a path that
// cannot be checked counts as missing.
bool FileExists(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() &&
         std::filesystem::is_regular_file(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())),
                                          error);
}

}  // namespace

TAVDesktopAlert::TAVDesktopAlert(TComponent* owner) : TJvDesktopAlert(owner) {
  OnMessageClick = [this](TObject* sender) { MessageClick(sender); };
}

bool TAVDesktopAlert::Execute() {
  const bool shown = TJvDesktopAlert::Execute();
  // Buttons are added once: a failed show, a missing window or buttons already placed return the
  // result unchanged.
  if (!shown || Window() == nullptr || folderButton_ != nullptr) return shown;
  // With the service's height of 150 the buttons' top is 150 - 23 - 8 = 119.
  const int top = Height() - kButtonHeight - kButtonBottomGap;
  auto place = [this, top](int left, int tag, const char* caption, void (TAVDesktopAlert::*handler)(TObject*)) {
    auto* button = new TButton(Window());
    button->SetParent(Window());
    button->SetBounds(left, top, kButtonWidth, kButtonHeight);
    button->SetCaption(caption);
    button->SetTag(tag);
    button->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
    return button;
  };
  folderButton_ = place(kFolderLeft, kFolderTag, "Folder", &TAVDesktopAlert::ButtonClick);
  closeButton_ = place(kCloseLeft, kCloseTag, "Close", &TAVDesktopAlert::CloseClick);
  return shown;
}

void TAVDesktopAlert::ButtonClick(TObject* sender) {
  auto* button = dynamic_cast<TComponent*>(sender);
  // The end interval is zeroed while OpenFolder runs and restored on both the normal and the
  // exception path.
  const unsigned endInterval = StyleHandler().EndInterval();
  StyleHandler().SetEndInterval(0);
  try {
    if (button == nullptr || button->Tag() != kFolderTag)
      throw std::logic_error("Assertion failed (DesktopAlert): a button without its action");
    OpenFolder();
  } catch (...) {
    StyleHandler().SetEndInterval(endInterval);
    throw;
  }
  StyleHandler().SetEndInterval(endInterval);
  // The alert stays while the mouse is over its window.
  if (!MouseInWindow()) Close();
}

void TAVDesktopAlert::CloseClick(TObject*) {
  // Closes at once and frees itself.
  SetAutoFree(true);
  StyleHandler().SetEndInterval(0);
  Close();
}

void TAVDesktopAlert::MessageClick(TObject*) { OpenFolder(); }

void TAVDesktopAlert::OpenFolder() {
  const TShellServices& shell = ShellServices();
  if (FileExists(fileName_)) {
    if (shell.explorer != nullptr) shell.explorer->SelectInExplorer(fileName_, true);
  } else if (shell.messages != nullptr) {
    shell.messages->ErrorBox(fileName_ + " does not exists.");
  }
}

void TAlertService::Show(const std::string& header, const std::string& message, const std::string& fileName) {
  auto* alert = new TAVDesktopAlert(nullptr);
  alert->SetHeaderText(header);
  alert->SetMessageText(message);
  PaintProgramImage(TProgramImage::AlertPicture, 32, alert->Image());
  alert->SetOptions(daoCanClick | daoCanMove | daoCanMoveAnywhere | daoCanClose);
  alert->SetSize(kWidth, kHeight);
  alert->StyleHandler().SetDisplayDuration(kDisplayMs);
  alert->SetAutoFree(true);
  alert->SetFileName(fileName);
  alert->OnClose = [this, alert](TObject*) {
    // Only clears last_ when it still points at this alert, so a newer alert stays remembered when
    // an older one closes.
    if (last_ == alert) last_ = nullptr;
  };
  // Set before Execute, so LastAlert already gives the alert while it is being shown.
  last_ = alert;
  alert->Execute();
}

}  // namespace lv
