// The web browser control: without an HTML engine (Wine here has none) it is
// an empty area that asks for nothing; with the system's browser control in
// place, our container lodges its window inside the control and lets it go.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "WebBrowser.h"

namespace {

using namespace lv;
using framework_test::Pump;

std::vector<std::string> g_errors;

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment(&g_errors));

// The control, with the question whether the system has an HTML engine
// answered by the test when it says so.
class TTestBrowser : public TWebBrowser {
public:
  explicit TTestBrowser(TComponent* owner, bool assumeEngine = false)
      : TWebBrowser(owner), assumeEngine_(assumeEngine) {}
  bool SystemEngine() { return TWebBrowser::EngineAvailable(); }

protected:
  bool EngineAvailable() override { return assumeEngine_ || TWebBrowser::EngineAvailable(); }

private:
  bool assumeEngine_;
};

std::set<HWND> VisibleTopLevelWindows() {
  std::set<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window))
          reinterpret_cast<std::set<HWND>*>(found)->insert(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

struct BrowserForm {
  explicit BrowserForm(bool assumeEngine) : form(new TForm(nullptr)) {
    form->SetBounds(40, 40, 600, 200);
    browser = new TTestBrowser(form.get(), assumeEngine);
    browser->SetParent(form.get());
    browser->SetBounds(20, 10, 468, 60);
    browser->OnDocumentComplete = [this](TObject*, IDispatch*, const std::wstring&) { ++documents; };
  }
  std::unique_ptr<TForm> form;
  TTestBrowser* browser;
  int documents = 0;
};

TEST(WebBrowser, WithoutEngineStaysAnEmptyAreaAndOpensNoWindow) {
  g_errors.clear();
  BrowserForm host(false);
  if (host.browser->SystemEngine()) GTEST_SKIP() << "this system has an HTML engine";
  const std::set<HWND> before = VisibleTopLevelWindows();
  host.browser->Navigate(L"https://www.example.com/lumivarta/ad.html");  // before the window exists
  host.form->Show();
  Pump();
  host.browser->Navigate(L"about:blank");
  Pump();

  ASSERT_TRUE(host.browser->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(host.browser->Handle()));
  EXPECT_EQ(GetWindow(host.browser->Handle(), GW_CHILD), nullptr);
  EXPECT_EQ(host.browser->Browser(), nullptr);
  EXPECT_FALSE(host.browser->Document());
  EXPECT_EQ(host.browser->Url(), L"about:blank");
  EXPECT_EQ(host.documents, 0);
  std::set<HWND> after = VisibleTopLevelWindows();
  after.erase(host.form->Handle());
  EXPECT_EQ(after, before);
  // The window can be made again, still empty.
  host.browser->RecreateWnd();
  Pump();
  EXPECT_EQ(host.browser->Browser(), nullptr);
  EXPECT_TRUE(g_errors.empty());
}

TEST(WebBrowser, ContainerLodgesTheBrowserWindowInsideTheControlAndClosesIt) {
  g_errors.clear();
  const std::set<HWND> before = VisibleTopLevelWindows();
  BrowserForm host(true);
  host.form->Show();
  Pump();
  if (host.browser->Browser() == nullptr) GTEST_SKIP() << "this system has no web browser control";

  // The browser's window lives in ours and covers it.
  HWND control = host.browser->Handle();
  HWND inner = GetWindow(control, GW_CHILD);
  ASSERT_NE(inner, nullptr);
  auto innerSize = [&inner] {
    RECT rect{};
    GetWindowRect(inner, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
  };
  EXPECT_EQ(innerSize().cx, 468);
  EXPECT_EQ(innerSize().cy, 60);
  host.browser->SetBounds(20, 10, 300, 40);
  Pump();
  EXPECT_EQ(innerSize().cx, 300);
  EXPECT_EQ(innerSize().cy, 40);

  host.browser->Navigate(L"about:blank");
  Pump();
  std::set<HWND> after = VisibleTopLevelWindows();
  after.erase(host.form->Handle());
  EXPECT_EQ(after, before);

  // A new window of the control gets the browser back; the old one is gone.
  host.browser->RecreateWnd();
  Pump();
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_NE(host.browser->Browser(), nullptr);
  EXPECT_NE(GetWindow(host.browser->Handle(), GW_CHILD), nullptr);
  inner = GetWindow(host.browser->Handle(), GW_CHILD);
  delete host.browser;
  Pump();
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_TRUE(g_errors.empty());
}

}  // namespace
