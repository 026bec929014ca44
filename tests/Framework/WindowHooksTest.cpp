// Hooks on controls and on windows the framework did not make: the order
// they see messages in, taking them off in any order, and what they learn
// when their control or window goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Forms.h"
#include "StdCtrls.h"
#include "WindowHooks.h"

namespace {

using namespace lv;

constexpr UINT kPing = WM_APP + 21;

// Writes its name to a shared log for each message, passes it on, and
// counts a ping's answer up by its digit on the way back.
class LoggingHook : public TWindowHook {
public:
  LoggingHook(std::string name, int digit, std::vector<std::string>& log) : name_(std::move(name)), digit_(digit), log_(log) {}
  std::function<void(TMessage&)> before;  // runs first, in place of nothing
  bool freed = false;
  bool controlGoneAfterwards = false;

protected:
  void HookProc(TMessage& message) override {
    log_.push_back(name_ + ":" + std::to_string(message.Msg));
    if (before) before(message);
    CallPrevious(message);
    if (message.Msg == kPing) message.Result = message.Result * 10 + digit_;
    controlGoneAfterwards = Control() == nullptr;
  }
  void ControlFreed() override {
    freed = true;
    log_.push_back(name_ + " freed");
  }

private:
  std::string name_;
  int digit_;
  std::vector<std::string>& log_;
};

std::string Ping(const std::string& name) { return name + ":" + std::to_string(kPing); }

TEST(WindowHooks, NewestFirstAndTakenOffInAnyOrder) {
  TButton button(nullptr);
  const TWndMethod original = button.WindowProc;
  std::vector<std::string> log;
  auto a = std::make_unique<LoggingHook>("a", 1, log);
  auto b = std::make_unique<LoggingHook>("b", 2, log);
  auto c = std::make_unique<LoggingHook>("c", 3, log);
  a->Attach(&button);
  b->Attach(&button);
  c->Attach(&button);
  EXPECT_EQ(button.Perform(kPing), 123);  // c, then b, then a, then the control (0)
  EXPECT_EQ(log, (std::vector<std::string>{Ping("c"), Ping("b"), Ping("a")}));

  // The middle one, the oldest, then the last: each time the others stay.
  b->Detach();
  EXPECT_EQ(button.Perform(kPing), 13);
  a.reset();
  EXPECT_EQ(button.Perform(kPing), 3);
  EXPECT_EQ(c->Control(), &button);
  c->Detach();
  EXPECT_EQ(button.Perform(kPing), 0);
  EXPECT_TRUE(button.Hooks().empty());
  EXPECT_EQ(button.WindowProc, original);
  // Put on again, on another control: off the first.
  TButton other(nullptr);
  c->Attach(&button);
  c->Attach(&other);
  EXPECT_TRUE(button.Hooks().empty());
  EXPECT_EQ(other.Perform(kPing), 3);
}

TEST(WindowHooks, AControlFreedUnderTwoHooksShowsThemItsWindowGoingThenTellsThem) {
  auto form = std::make_unique<TForm>(nullptr);
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  form->Show();
  HWND window = edit->Handle();
  std::vector<std::string> log;
  LoggingHook first("first", 1, log), second("second", 2, log);
  first.Attach(edit);
  second.Attach(edit);
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 12);
  log.clear();
  delete edit;
  EXPECT_FALSE(IsWindow(window));
  // Both see the window's WM_DESTROY, newest first, while the control is
  // whole; then they learn it goes, newest first, and are off it.
  const std::string destroy = std::to_string(WM_DESTROY);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "second:" + destroy);
  EXPECT_EQ(log[1], "first:" + destroy);
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"second freed", "first freed"}));
  EXPECT_EQ(first.Control(), nullptr);
  EXPECT_EQ(second.Control(), nullptr);
}

// A button that fails in its own WindowProc on request.
class FailingButton : public TButton {
public:
  using TButton::TButton;

protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == kPing + 2) throw std::logic_error("the control failed");
    TButton::WndProc(message);
  }
};

// Throws on the first ping of its kind.
class ThrowingHook : public TWindowHook {
protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == kPing + 1) throw std::runtime_error("hook failed");
    CallPrevious(message);
  }
};

TEST(WindowHooks, AHookThatThrowsIsReportedWhereTheMessageEnteredAndTheControlGoesOn) {
  std::vector<std::string> errors;
  auto keep = Application->OnException;
  Application->OnException = [&errors](TObject*, const std::string& message) { errors.push_back(message); };
  TForm form(nullptr);
  FailingButton button(&form);
  button.SetParent(&form);
  std::vector<std::string> log;
  LoggingHook below("below", 1, log);
  ThrowingHook thrower;
  below.Attach(&button);
  thrower.Attach(&button);
  // Through Perform and through the window procedure alike.
  EXPECT_NO_THROW(button.Perform(kPing + 1));
  EXPECT_EQ(SendMessageW(button.Handle(), kPing + 1, 0, 0), 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"hook failed", "hook failed"}));
  EXPECT_EQ(button.Perform(kPing), 1);
  // What the control itself throws passes through the hooks as it was.
  EXPECT_THROW(button.Perform(kPing + 2), std::logic_error);
  EXPECT_EQ(errors.size(), 2u);
  Application->OnException = keep;
}

TEST(WindowHooks, AFormFreedInsideItsOwnMessageLeavesTheHooksAboveItSafe) {
  auto* form = new TForm(nullptr);
  form->Show();
  std::vector<std::string> log;
  LoggingHook lower("lower", 1, log), upper("upper", 2, log);
  lower.Attach(form);
  upper.Attach(form);
  // The lower hook frees the form while the message is on its way.
  lower.before = [&lower](TMessage& message) {
    if (message.Msg == kPing) delete lower.Control();
  };
  HWND window = form->Handle();
  SendMessageW(window, kPing, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(lower.freed);
  EXPECT_TRUE(upper.freed);
  EXPECT_TRUE(upper.controlGoneAfterwards);
}

// A foreign window's hook: answers pings and fails on request.
class ForeignHook : public TForeignWindowHook {
public:
  explicit ForeignHook(int digit) : digit_(digit) {}
  bool destroyed = false;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == kPing + 1) throw std::runtime_error("handler failed");
    CallPrevious(message);
    if (message.Msg == kPing) message.Result = message.Result * 10 + digit_;
  }
  void WindowDestroyed() override { destroyed = true; }

private:
  int digit_;
};

TEST(ForeignWindowHooks, ChainOnAWindowTheFrameworkDidNotMakeAndComeOffInAnyOrder) {
  std::vector<std::string> errors;
  auto keep = Application->OnException;
  Application->OnException = [&errors](TObject*, const std::string& message) { errors.push_back(message); };
  HWND window = CreateWindowExW(0, L"STATIC", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ForeignHook first(1), second(2), third(3);
  for (ForeignHook* hook : {&first, &second, &third}) ASSERT_TRUE(hook->Attach(window));
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 123);  // the newest first
  wchar_t text[16] = {};
  GetWindowTextW(window, text, 16);
  EXPECT_STREQ(text, L"bare");
  EXPECT_EQ(SendMessageW(window, kPing + 1, 0, 0), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "handler failed");
  second.Detach();
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 13);
  first.Detach();
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 3);
  // The one left learns that the window goes, and is off it by then.
  DestroyWindow(window);
  EXPECT_TRUE(third.destroyed);
  EXPECT_EQ(third.Window(), nullptr);
  EXPECT_FALSE(first.destroyed);
  Application->OnException = keep;
}

}  // namespace
