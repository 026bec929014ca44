// What the framework's test programs share: the application their tests run
// under, and handling the messages a test's actions left pending.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Forms.h"

namespace framework_test {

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

}  // namespace framework_test
