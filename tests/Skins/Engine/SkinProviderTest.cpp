#include "SkinProvider.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "FrameworkTestSupport.h"
#include "SkinEngineTestSupport.h"

namespace {

using namespace lv;

int ProvidersOf(TCustomForm& form) {
  int count = 0;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (dynamic_cast<TsSkinProvider*>(form.Components(i)) != nullptr) ++count;
  return count;
}

bool Registered(const TsSkinProvider* provider) {
  const auto& forms = SkinnedForms();
  return std::count(forms.begin(), forms.end(), static_cast<const ISkinnedForm*>(provider)) == 1;
}

class SkinProviderTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::EnsureApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 40, 320, 240);
    form_->HandleNeeded();
  }
  std::unique_ptr<TForm> form_;
};

TEST_F(SkinProviderTest, OnlyFormsCanCarryAProvider) {
  TComponent plain(nullptr);
  try {
    new TsSkinProvider(&plain);
    FAIL() << "a provider was made for a component that is not a form";
  } catch (const EAbort& error) {
    EXPECT_STREQ(error.what(), "TsSkinProvider component may be used with forms only!");
  }
  EXPECT_EQ(plain.ComponentCount(), 0);
}

TEST_F(SkinProviderTest, ASecondProviderIsRedundantAndLeavesTheFirstInCharge) {
  auto* first = new TsSkinProvider(form_.get());
  auto* second = new TsSkinProvider(form_.get());
  EXPECT_FALSE(first->Redundant);
  EXPECT_TRUE(second->Redundant);
  EXPECT_TRUE(first->RouterInstalled());
  EXPECT_FALSE(second->RouterInstalled());
  EXPECT_FALSE(Registered(second));

  delete second;
  EXPECT_TRUE(first->RouterInstalled());
  EXPECT_TRUE(Registered(first));
  EXPECT_EQ(ProvidersOf(*form_), 1);
}

TEST_F(SkinProviderTest, AProviderMadeByTheHookGivesWayToANewOne) {
  TsSkinProvider* hooked = TsSkinProvider::CreateForForm(form_.get());
  EXPECT_TRUE(hooked->InitPending);
  framework_test::FreeWatcher watcher(hooked);

  auto* placed = new TsSkinProvider(form_.get());
  EXPECT_TRUE(watcher.freed);
  EXPECT_FALSE(placed->Redundant);
  EXPECT_TRUE(placed->RouterInstalled());
  EXPECT_TRUE(Registered(placed));
  EXPECT_EQ(ProvidersOf(*form_), 1);
  // Messages still reach the form through the new provider.
  form_->SetCaption("after");
  EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 5);
}

TEST_F(SkinProviderTest, AFreedProviderLeavesNoProcedureBehindForALaterSubclass) {
  auto* provider = new TsSkinProvider(form_.get());
  const void* gone = provider;
  std::vector<std::pair<std::string, UINT>> log;
  {
    // Something subclasses the form after the provider, then the provider goes first.
    framework_test::MessageSpy spy(*form_, log);
    delete provider;
    form_->SetCaption("still here");
    EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 10);
  }
  EXPECT_NE(static_cast<const void*>(form_->WindowProc.Data), gone);
  EXPECT_FALSE(Registered(static_cast<const TsSkinProvider*>(gone)));
  form_->SetCaption("and after");
  EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 9);
}

TEST_F(SkinProviderTest, AFormFreedWithItsProviderLeavesTheRegistryClean) {
  auto* provider = new TsSkinProvider(form_.get());
  const void* gone = provider;
  form_.reset();
  EXPECT_FALSE(Registered(static_cast<const TsSkinProvider*>(gone)));
}

}  // namespace
