// The program's desktop alert: its Folder and Close buttons, a click on its
// message, and the error box when the file it refers to is gone, also while
// the alert closes in every way it can.
#include "AVDesktopAlert.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "FrameworkTestSupport.h"
#include "MessageBoxes.h"
#include "ShellDoubles.h"
#include "StdCtrls.h"

namespace {

using namespace lv;
using framework_test::FreeWatcher;
using framework_test::PumpUntil;
using lv::test::Pump;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment);

// A shown alert on a file, freeing itself once it has closed, with the pointer
// away from it; the shell's services are doubles while it lives.
class AVDesktopAlertTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCursorPos(0, 0);
    const std::string temp = std::filesystem::temp_directory_path().string();
    existing_ = temp + "\\lv-alert-" + std::to_string(GetCurrentProcessId()) + ".mp4";
    std::ofstream(existing_) << "x";
    gone_ = temp + "\\lv-alert-gone.mp4";
  }
  void TearDown() override {
    if (alert_ != nullptr && !watcher_->freed) delete alert_;
    watcher_.reset();
    std::filesystem::remove(existing_);
  }

  void Show(const std::string& file) {
    alert_ = new TAVDesktopAlert(nullptr);
    alert_->SetHeaderText("转换完成");
    alert_->SetMessageText(file + " 点我打开文件目录.");
    alert_->SetOptions(daoCanClick | daoCanMove | daoCanMoveAnywhere | daoCanClose);
    alert_->SetSize(TAlertService::kWidth, TAlertService::kHeight);
    alert_->StyleHandler().SetStartInterval(0);
    alert_->StyleHandler().SetDisplayDuration(0);
    alert_->StyleHandler().SetEndInterval(60);
    alert_->SetAutoFree(true);
    alert_->SetFileName(file);
    alert_->OnClose = [this](TObject*) { closed_ = true; };
    watcher_ = std::make_unique<FreeWatcher>(alert_);
    ASSERT_TRUE(alert_->Execute());
    ASSERT_NE(alert_->FolderButton(), nullptr);
    ASSERT_NE(alert_->CloseButton(), nullptr);
  }
  void ClickMessage() {
    TDesktopAlertForm* window = alert_->Window();
    const RECT text = window->MessageRect();
    const LPARAM at = MAKELPARAM((text.left + text.right) / 2, text.top + 5);
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window->Handle(), WM_LBUTTONUP, 0, at);
  }

  test::TShellDoubles shell_;
  std::string existing_, gone_;
  TAVDesktopAlert* alert_ = nullptr;
  std::unique_ptr<FreeWatcher> watcher_;
  bool closed_ = false;
};

TEST_F(AVDesktopAlertTest, ShowsAFolderAndACloseButtonAtTheBottom) {
  Show(existing_);
  HWND window = alert_->Window()->Handle();
  struct Case {
    TButton* button;
    const char* caption;
    int tag, left;
  } cases[] = {{alert_->FolderButton(), "Folder", TAVDesktopAlert::kFolderTag, 105},
               {alert_->CloseButton(), "Close", TAVDesktopAlert::kCloseTag, 195}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(GetParent(c.button->Handle()), window);
    EXPECT_TRUE(IsWindowVisible(c.button->Handle()));
    wchar_t text[32] = {};
    GetWindowTextW(c.button->Handle(), text, 32);
    EXPECT_STREQ(text, std::wstring(c.caption, c.caption + std::strlen(c.caption)).c_str());
    EXPECT_EQ(c.button->Tag(), c.tag);
    RECT rect{};
    GetWindowRect(c.button->Handle(), &rect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_EQ(rect.left, c.left);
    EXPECT_EQ(rect.right - rect.left, 60);
    EXPECT_EQ(rect.bottom - rect.top, 23);
    EXPECT_LE(rect.bottom, TAlertService::kHeight);
    EXPECT_GT(rect.top, TAlertService::kHeight / 2);
  }
  // Shown once: no second pair of buttons.
  TButton* folder = alert_->FolderButton();
  EXPECT_FALSE(alert_->Execute());
  EXPECT_EQ(alert_->FolderButton(), folder);
}

// Folder selects the file in Explorer with the folder tree, or tells that it
// is gone; either way the alert then ends and frees itself.
TEST_F(AVDesktopAlertTest, FolderSelectsTheFileOrTellsItIsGoneThenTheAlertEnds) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "file there" : "file gone");
    shell_.explorer.commands.clear();
    shell_.messages.errors.clear();
    closed_ = false;
    const std::string file = exists ? existing_ : gone_;
    Show(file);
    SendMessageW(alert_->FolderButton()->Handle(), BM_CLICK, 0, 0);
    if (exists) {
      EXPECT_EQ(shell_.explorer.commands, std::vector<std::string>{ExplorerSelectCommand(file, true)});
      EXPECT_TRUE(shell_.messages.errors.empty());
    } else {
      EXPECT_TRUE(shell_.explorer.commands.empty());
      EXPECT_EQ(shell_.messages.errors, std::vector<std::string>{file + " does not exists."});
    }
    EXPECT_TRUE(PumpUntil([&] { return watcher_->freed; }, 5000));
    EXPECT_TRUE(closed_);
  }
}

// A click on the message does what Folder does, but the alert stays.
TEST_F(AVDesktopAlertTest, AClickOnTheMessageOpensTheFolderAndTheAlertStays) {
  Show(gone_);
  ClickMessage();
  EXPECT_EQ(shell_.messages.errors, std::vector<std::string>{gone_ + " does not exists."});
  alert_->SetFileName(existing_);
  ClickMessage();
  EXPECT_EQ(shell_.explorer.commands, std::vector<std::string>{ExplorerSelectCommand(existing_, true)});
  framework_test::Pump();
  EXPECT_TRUE(alert_->Showing());
  EXPECT_FALSE(closed_);
}

TEST_F(AVDesktopAlertTest, CloseClosesTheAlertAtOnceAndFreesIt) {
  Show(existing_);
  alert_->SetAutoFree(false);  // Close makes it free itself all the same
  HWND window = alert_->Window()->Handle();
  SendMessageW(alert_->CloseButton()->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return watcher_->freed; }, 5000));
  EXPECT_TRUE(closed_);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(shell_.explorer.commands.empty());
  EXPECT_TRUE(shell_.messages.errors.empty());
}

void Click(HWND window, POINT at) {
  const LPARAM where = MAKELPARAM(at.x, at.y);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
  SendMessageW(window, WM_LBUTTONUP, 0, where);
}

POINT Middle(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// While the "Error" box that tells of a missing file is shown, the alert
// closes (its Close button, its close box, or its display time running out)
// and its release comes: the alert is freed only once the click that showed
// the box has been handled, and then it is.
TEST(AVDesktopAlert, AnAlertClosedWhileItsErrorBoxShowsIsFreedAfterTheClick) {
  enum class Opener { FolderButton, Message };
  enum class Closer { CloseButton, CloseBox, DisplayTime };
  const struct {
    const char* name;
    Opener opener;
    Closer closer;
  } cases[] = {
      {"Folder, then Close", Opener::FolderButton, Closer::CloseButton},
      {"Folder, then the close box", Opener::FolderButton, Closer::CloseBox},
      {"Folder, then the time", Opener::FolderButton, Closer::DisplayTime},
      {"message, then Close", Opener::Message, Closer::CloseButton},
      {"message, then the close box", Opener::Message, Closer::CloseBox},
      {"message, then the time", Opener::Message, Closer::DisplayTime},
  };
  test::TShellDoubles doubles;
  TMessageBoxService boxes;
  TAlertService alerts;
  SetShellServices({&doubles.folders, &doubles.explorer, &doubles.shutdown, &boxes, &alerts});
  SetCursorPos(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.Show("转换完成", "C:\\gone\\clip.mp4 点我打开文件目录.", "C:\\gone\\clip.mp4");
    TAVDesktopAlert* alert = alerts.LastAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->FolderButton(), nullptr);
    FreeWatcher watcher(alert);
    ASSERT_TRUE(PumpUntil([&] { return alert->Window()->AlphaBlendValue() == 255; }, 3000));
    HWND window = alert->Window()->Handle();
    HWND closeButton = alert->CloseButton()->Handle();
    const POINT closeBox = Middle(alert->Window()->CloseBoxRect());

    bool boxShown = false, freedInBox = true, closedInBox = false;
    std::string boxText;
    test::TWindowOperator operate(L"#32770", [&](HWND box) {
      boxShown = true;
      boxText = test::WindowTextOf(box);
      switch (c.closer) {
        case Closer::CloseButton: SendMessageW(closeButton, BM_CLICK, 0, 0); break;
        case Closer::CloseBox: Click(window, closeBox); break;
        case Closer::DisplayTime: alert->StyleHandler().SetDisplayDuration(50); break;
      }
      closedInBox = PumpUntil([&] { return watcher.freed || !alert->Showing(); }, 3000);
      Pump(300);  // the release, when it comes at once
      freedInBox = watcher.freed;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    if (c.opener == Opener::FolderButton) SendMessageW(alert->FolderButton()->Handle(), BM_CLICK, 0, 0);
    else Click(window, Middle(alert->Window()->MessageRect()));
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(boxText, "Error");
    EXPECT_TRUE(closedInBox);
    EXPECT_FALSE(freedInBox) << "freed while its click was still being handled";
    EXPECT_TRUE(PumpUntil([&] { return watcher.freed; }, 3000)) << "never freed";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(doubles.explorer.commands.empty());
    if (watcher.freed) continue;
    // Not freed: leave the next case a clean desktop.
    delete alert;
  }
  SetShellServices({});
  EXPECT_EQ(alerts.LastAlert(), nullptr);
}

}  // namespace
