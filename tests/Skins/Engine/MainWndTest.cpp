#include "SkinEngineTestSupport.h"
#include "MainWnd.h"

#include "ControlTree.h"
#include "DibCanvas.h"
#include "Forms.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lv;

constexpr UINT kProbe = WM_APP + 41;

// What one window saw: the probes and its WM_DESTROY, counted by its own
// procedure.
struct TWindowLog {
  int Probes = 0;
  int Destroys = 0;
  int SetTexts = 0;
  int UiStates = 0;
};

// A handler that counts the probes it sees into a record outside itself,
// then lets the message go on.
class TCountingHandler : public TacMainWnd {
public:
  TCountingHandler(HWND window, TsCommonData* data, TsSkinManager* manager, const std::string& section, bool repaint,
                   int* probes)
      : TacMainWnd(window, data, manager, section, repaint), probes_(probes) {}
  LV_CLASS(TCountingHandler, TacMainWnd)
  void HandleMessage(TMessage& message) override {
    if (message.Msg == kProbe) ++*probes_;
    TacMainWnd::HandleMessage(message);
  }

private:
  int* probes_;
};

// A handler whose own work on the probe fails, before or after it handed
// the probe on.
class TFailingHandler : public TacMainWnd {
public:
  TFailingHandler(HWND window, TsCommonData* data, TsSkinManager* manager, const std::string& section, bool repaint,
                  bool passFirst)
      : TacMainWnd(window, data, manager, section, repaint), passFirst_(passFirst) {}
  LV_CLASS(TFailingHandler, TacMainWnd)
  void HandleMessage(TMessage& message) override {
    if (message.Msg == kProbe) {
      if (passFirst_) message.Result = CallOldProc(message);
      throw std::runtime_error("the skin failed");
    }
    TacMainWnd::HandleMessage(message);
  }

private:
  bool passFirst_;
};

// A bare window of a class of its own whose procedure keeps a log.
LRESULT CALLBACK LoggingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* log = reinterpret_cast<TWindowLog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (log != nullptr) {
    if (msg == kProbe) ++log->Probes;
    if (msg == WM_DESTROY) ++log->Destroys;
    if (msg == WM_SETTEXT) ++log->SetTexts;
    if (msg == WM_UPDATEUISTATE) ++log->UiStates;
  }
  if (msg == kProbe) return 5;
  return DefWindowProcW(window, msg, wParam, lParam);
}

HWND MakeBareWindow(TWindowLog& log) {
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LvHandlerTestWindow";
    return RegisterClassW(&wc);
  }();
  EXPECT_NE(atom, 0);
  HWND window = CreateWindowExW(0, L"LvHandlerTestWindow", L"bare", WS_OVERLAPPED, 0, 0, 100, 80, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
  return window;
}

// A framework control whose own procedure keeps a log.
class TLoggingPanel : public TPanel {
public:
  TLoggingPanel(TComponent* owner, TWindowLog& log) : TPanel(owner), log_(log) {}
  ~TLoggingPanel() override { Destroying(); }
  LV_CLASS(TLoggingPanel, TPanel)
  void WndProc(TMessage& message) override {
    if (message.Msg == kProbe) {
      ++log_.Probes;
      message.Result = 5;
      return;
    }
    if (message.Msg == WM_DESTROY) ++log_.Destroys;
    if (message.Msg == WM_SETTEXT) ++log_.SetTexts;
    if (message.Msg == WM_UPDATEUISTATE) ++log_.UiStates;
    TPanel::WndProc(message);
  }

private:
  TWindowLog& log_;
};

class MainWndTest : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinName(kInternalSkinName);
    MakeWindow();
  }
  // The window under test, bare or a framework control on a form.
  void MakeWindow() {
    if (Bare()) {
      window_ = MakeBareWindow(log_);
    } else {
      form_ = std::make_unique<TForm>(nullptr);
      panel_ = new TLoggingPanel(form_.get(), log_);
      panel_->SetParent(form_.get());
      panel_->SetBounds(0, 0, 60, 40);
      form_->HandleNeeded();
      window_ = panel_->Handle();
      panelData_ = std::make_unique<TsCommonData>(panel_, true);
    }
  }
  void TearDown() override {
    if (Bare() && IsWindow(window_)) DestroyWindow(window_);
    form_.reset();
    panelData_.reset();
  }
  bool Bare() const { return GetParam(); }

  TCountingHandler* Handler(int& probes, TsCommonData* data = nullptr) {
    if (data == nullptr && !Bare()) data = panelData_.get();
    return TacMainWnd::Create<TCountingHandler>(window_, data, &manager_, "PANEL", false, &probes);
  }
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return Bare() ? SendMessageW(window_, msg, wParam, lParam) : panel_->Perform(msg, wParam, lParam);
  }

  TsSkinManager manager_;
  TWindowLog log_;
  HWND window_ = nullptr;
  std::unique_ptr<TForm> form_;
  TLoggingPanel* panel_ = nullptr;
  std::unique_ptr<TsCommonData> panelData_;
};

TEST_P(MainWndTest, BindingNamesTheHandlerAndAnswersSkinned) {
  int probes = 0;
  TacMainWnd* handler = Handler(probes);
  EXPECT_EQ(GetMessageHook(window_), handler);
  EXPECT_EQ(handler->BoundToControl(), !Bare());
  EXPECT_EQ(SendSkinCommand(window_, SkinCmdIsSkinned), 1);
  EXPECT_EQ(Send(kProbe), 5);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(log_.Probes, 1);

  DetachMessageHook(window_, true, false, handler);
  EXPECT_EQ(handler, nullptr);
  EXPECT_EQ(GetMessageHook(window_), nullptr);
  EXPECT_EQ(SendSkinCommand(window_, SkinCmdIsSkinned), 0);
  EXPECT_EQ(Send(kProbe), 5);
  EXPECT_EQ(log_.Probes, 2);
}

// Two handlers on one window are unbound and freed in every order: each
// step leaves the other handler and the window's own procedure working, and
// nothing calls a handler that has gone.
TEST_P(MainWndTest, HandlersUnboundAndFreedInAnyOrder) {
  const WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC));
  struct Step {
    bool firstGoesFirst;
    bool freeOnly;  // freed without an explicit unbinding
  };
  for (const Step step : {Step{true, false}, Step{false, false}, Step{true, true}, Step{false, true}}) {
    SCOPED_TRACE(std::string(step.firstGoesFirst ? "older first" : "newer first") +
                 (step.freeOnly ? ", freed" : ", unbound"));
    int probes[2] = {0, 0};
    TacMainWnd* handlers[2] = {Handler(probes[0]), Handler(probes[1])};
    const int before = log_.Probes;
    Send(kProbe);
    EXPECT_EQ(probes[0], 1);
    EXPECT_EQ(probes[1], 1);

    const int gone = step.firstGoesFirst ? 0 : 1, kept = 1 - gone;
    if (step.freeOnly) {
      delete handlers[gone];
      handlers[gone] = nullptr;
    } else {
      DetachMessageHook(window_, false, false, handlers[gone]);
      EXPECT_TRUE(handlers[gone]->Unhooked);
    }
    EXPECT_EQ(Send(kProbe), 5);
    EXPECT_EQ(probes[gone], 1);
    EXPECT_EQ(probes[kept], 2);
    EXPECT_EQ(SendSkinCommand(window_, SkinCmdIsSkinned), 1);

    DetachMessageHook(window_, true, false, handlers[kept]);
    delete handlers[gone];
    Send(kProbe);
    EXPECT_EQ(probes[0] + probes[1], 3);
    EXPECT_EQ(log_.Probes, before + 3);
    EXPECT_EQ(GetMessageHook(window_), nullptr);
    if (!Bare()) {
      EXPECT_TRUE(panel_->Hooks().empty());
    }
  }
  // Every subclass is off again: the window has its own procedure back.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window_, GWLP_WNDPROC)), original);
}

// A window destroyed under two handlers: its own procedure sees WM_DESTROY
// once, both handlers let go of it, and freeing them afterwards is safe.
TEST_P(MainWndTest, WindowFreedUnderTwoHandlers) {
  int probes[2] = {0, 0};
  TacMainWnd* first = Handler(probes[0]);
  TacMainWnd* second = Handler(probes[1]);
  if (Bare()) {
    DestroyWindow(window_);
  } else {
    delete panel_;
    panel_ = nullptr;
  }
  EXPECT_EQ(log_.Destroys, 1);
  EXPECT_TRUE(first->Unhooked);
  EXPECT_TRUE(second->Unhooked);
  EXPECT_FALSE(first->Bound());
  EXPECT_FALSE(second->Bound());
  delete first;
  delete second;
}

TEST_P(MainWndTest, SetTextReachesTheWindowOnceAndUpdatesTheCaption) {
  int probes = 0;
  TacMainWnd* handler = Handler(probes);
  SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"新的标题"));
  EXPECT_EQ(log_.SetTexts, 1);
  EXPECT_EQ(handler->Caption, "新的标题");
  SendMessageW(window_, WM_UPDATEUISTATE, 0, 0);
  EXPECT_EQ(log_.UiStates, 0);
  delete handler;
}

// Without an active manager every command goes to the window's own
// procedure, which knows none of them.
TEST_P(MainWndTest, InactiveManagerPassesCommandsOn) {
  int probes = 0;
  TacMainWnd* handler = Handler(probes);
  struct Case {
    bool active;
    LRESULT skinned;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    manager_.SetActive(c.active);
    EXPECT_EQ(SendSkinCommand(window_, SkinCmdIsSkinned), c.skinned) << "active " << c.active;
  }
  delete handler;
}

INSTANTIATE_TEST_SUITE_P(Windows, MainWndTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "BareWindow" : "FrameworkControl";
                         });

// A bare window on a see-through section (a dialog's control) asked to draw
// its background draws what lies behind it: the skinned window it lies on.
TEST(MainWndBackgroundTest, ASeeThroughBareWindowDrawsTheWindowBehindIt) {
  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  manager.SetSkinName(kInternalSkinName);
  manager.SetIsDefault(true);
  std::string seeThrough;
  for (const TsGeneralData& section : manager.SectionTable())
    if (section.Transparency == 100 && section.Props[0].Transparency == 100) {
      seeThrough = section.SectionName;
      break;
    }
  ASSERT_FALSE(seeThrough.empty());
  HWND host = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, host, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  TacMainWnd* hostHandler = TacMainWnd::Create<TacMainWnd>(host, nullptr, &manager, "DIALOG", false);
  TacMainWnd* handler = TacMainWnd::Create<TacMainWnd>(child, nullptr, &manager, seeThrough, false);
  // The background each window draws into a black picture when asked.
  const auto drawn = [](HWND window) {
    Bitmap32 picture(50, 30);
    picture.Fill(0xFF000000u);
    TDibCanvas canvas(picture);
    TBackgroundQuery query;
    query.Rect = {0, 0, 50, 30};
    query.DC = canvas.DC();
    QueryWindowBackground(query, window, true);
    canvas.CopyBack(picture);
    return picture.Pixel(25, 15) & 0xFFFFFF;
  };
  const std::uint32_t behind = drawn(host);
  EXPECT_NE(behind, 0u);
  EXPECT_EQ(drawn(child), behind);

  DetachMessageHook(child, true, false, handler);
  DetachMessageHook(host, true, false, hostHandler);
  DestroyWindow(host);
  manager.SetIsDefault(false);
}

WNDPROC g_below = nullptr;
int g_foreignProbes = 0;

// Someone else's procedure put over the window's after its handler was bound.
LRESULT CALLBACK ForeignProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kProbe) ++g_foreignProbes;
  return CallWindowProcW(g_below, window, msg, wParam, lParam);
}

// What the skin itself throws is reported to nobody, on a framework control
// as on a bare window, and the window has the message once all the same:
// unskinned when the handler failed before handing it on.
TEST_P(MainWndTest, TheSkinsOwnFailureReachesNobodyAndTheWindowHasTheMessageOnce) {
  std::vector<std::string> errors;
  const auto previous = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  for (const bool passFirst : {false, true}) {
    SCOPED_TRACE(passFirst ? "failed after handing on" : "failed before handing on");
    TsCommonData* data = Bare() ? nullptr : panelData_.get();
    TacMainWnd* handler = TacMainWnd::Create<TFailingHandler>(window_, data, &manager_, "PANEL", false, passFirst);
    const int before = log_.Probes;
    EXPECT_EQ(Send(kProbe), 5);
    EXPECT_EQ(log_.Probes, before + 1);
    DetachMessageHook(window_, true, false, handler);
  }
  Application->OnException = previous;
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The glow of a control closes once when its window is destroyed; a glow
// that fails to close is the skin's failure, reported to nobody.
TEST_P(MainWndTest, AGlowClosesWithItsWindow) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the glow fails to close" : "the glow closes");
    if (!IsWindow(window_)) MakeWindow();
    std::vector<int> closed;
    std::vector<std::string> errors;
    const auto saved = GlowWindowHost().Close;
    const auto savedReport = Application->OnException;
    GlowWindowHost().Close = [&](int index) {
      closed.push_back(index);
      if (fails) throw std::runtime_error("no glow to close");
    };
    Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
    int probes = 0;
    TacMainWnd* handler = Handler(probes);
    handler->SkinData->GlowIndex = 3;
    if (Bare())
      DestroyWindow(window_);
    else
      form_.reset();
    GlowWindowHost().Close = saved;
    Application->OnException = savedReport;
    EXPECT_EQ(closed, std::vector<int>{3});
    EXPECT_TRUE(errors.empty()) << errors.front();
    delete handler;
    panelData_.reset();
  }
}

// A bare window subclassed by someone else after its handler was bound: the
// handler is freed, and the messages still pass the other's procedure and
// reach the window's own, never the freed handler.
TEST(MainWndChainTest, HandlerFreedUnderAForeignSubclass) {
  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  manager.SetSkinName(kInternalSkinName);
  TWindowLog log;
  HWND window = MakeBareWindow(log);
  int probes = 0;
  TacMainWnd* handler = TacMainWnd::Create<TCountingHandler>(window, nullptr, &manager, "PANEL", false, &probes);

  g_foreignProbes = 0;
  g_below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ForeignProc)));
  SendMessageW(window, kProbe, 0, 0);
  EXPECT_EQ(probes, 1);

  DetachMessageHook(window, true, false, handler);
  EXPECT_EQ(SendMessageW(window, kProbe, 0, 0), 5);
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(g_foreignProbes, 2);
  EXPECT_EQ(log.Probes, 2);
  DestroyWindow(window);
  EXPECT_EQ(log.Destroys, 1);
}

}  // namespace
