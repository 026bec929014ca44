// What the framework's test programs share: the application their tests run
// under, handling the messages a test's actions left pending, a spy on a
// control's messages and a plain form.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Forms.h"

namespace framework_test {

// Where the application of a program keeps the messages of the exceptions it
// caught, when its environment is made with it.
inline std::vector<std::string>& Errors() {
  static std::vector<std::string> errors;
  return errors;
}

// Makes the application before the first test and frees it after the last.
// Given errors, the messages of the exceptions the application catches are
// kept there instead of being shown.
class ApplicationEnvironment : public ::testing::Environment {
public:
  explicit ApplicationEnvironment(std::vector<std::string>* errors = nullptr) : errors_(errors) {}
  void SetUp() override {
    auto* application = new lv::TApplication;
    if (errors_ != nullptr) {
      application->OnException = [errors = errors_](lv::TObject*, const std::string& message) {
        errors->push_back(message);
      };
    }
  }
  void TearDown() override { delete lv::Application; }

private:
  std::vector<std::string>* errors_;
};

// Handles what is pending a few times over, so posted work and repaints are done.
inline void Pump() {
  for (int i = 0; i < 5; ++i) {
    lv::Application->ProcessMessages();
    Sleep(10);
  }
}

// Records the messages a control's WindowProc sees and passes them on, the
// way an outside component (a skin handler) hooks a control.
class MessageSpy : public lv::TObject {
public:
  MessageSpy(lv::TControl& control, std::vector<std::pair<std::string, UINT>>& log) : control_(control), log_(log) {
    previous_ = control.WindowProc;
    control.WindowProc = lv::TWndMethod::Of(this, &MessageSpy::Handle);
  }
  ~MessageSpy() override {
    // Put the previous procedure back only while ours is the current one.
    if (control_.WindowProc == lv::TWndMethod::Of(this, &MessageSpy::Handle)) control_.WindowProc = previous_;
  }
  LV_CLASS(MessageSpy, lv::TObject)
  void Handle(lv::TMessage& message) {
    log_.emplace_back(control_.Name(), message.Msg);
    if (message.Msg == swallow_) {
      message.Result = 77;
      return;
    }
    previous_(message);
  }
  void Swallow(UINT msg) { swallow_ = msg; }
  lv::TWndMethod Previous() const { return previous_; }

private:
  lv::TControl& control_;
  std::vector<std::pair<std::string, UINT>>& log_;
  lv::TWndMethod previous_;
  UINT swallow_ = 0;
};

inline bool Logged(const std::vector<std::pair<std::string, UINT>>& log, const std::string& name, UINT msg) {
  for (const auto& entry : log)
    if (entry.first == name && entry.second == msg) return true;
  return false;
}

class TFormMain : public lv::TForm {
public:
  explicit TFormMain(lv::TComponent* owner) : lv::TForm(owner) {}
  LV_CLASS(TFormMain, lv::TForm)
};

// Ends a form made by a test, whatever happens.
template <class T>
using Owned = std::unique_ptr<T>;

// Handles messages until done() or timeoutMs; false on timeout.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    lv::Application->ProcessMessages();
    Sleep(5);
  }
  return true;
}

// Tells whether the component it watches has been freed.
class FreeWatcher : public lv::TComponent {
public:
  explicit FreeWatcher(lv::TComponent* watched) : lv::TComponent(nullptr) { watched->FreeNotification(this); }
  bool freed = false;

protected:
  void Notification(lv::TComponent* component, lv::TOperation operation) override {
    lv::TComponent::Notification(component, operation);
    if (operation == lv::TOperation::opRemove) freed = true;
  }
};

}  // namespace framework_test
