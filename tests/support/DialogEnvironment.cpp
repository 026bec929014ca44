// The program's application object, for every test of the dialogs.
#include <gtest/gtest.h>

#include "Forms.h"

namespace {

class Environment : public ::testing::Environment {
public:
  void SetUp() override { new lv::TApplication; }
  void TearDown() override { delete lv::Application; }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace
