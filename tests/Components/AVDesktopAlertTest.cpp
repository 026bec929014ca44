// The program's completion alert, driven through its windows: its "Folder"
// button and its message with a file that is gone, told in the real "Error"
// box while the alert closes in every way it can.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AVDesktopAlert.h"
#include "DialogTestSupport.h"
#include "MessageBoxes.h"
#include "ShellDoubles.h"

namespace {

using namespace lv;
using lv::test::Pump;

// Tells when a component is freed.
class FreeWatcher : public TComponent {
public:
  explicit FreeWatcher(TComponent* watched) : TComponent(nullptr) { watched->FreeNotification(this); }
  bool freed = false;

protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove) freed = true;
  }
};

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Pump(20);
  }
  return true;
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
