// The new-conversion wizard shown for a test, with the built-in profiles,
// the output folder "C:\\Conversion" and three codec threads.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "AVProfile.h"
#include "ChoiceCtrls.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "FNewConversion.h"
#include "FileCtrls.h"
#include "ShellDoubles.h"
#include "WizardCtrls.h"

#include <gtest/gtest.h>

namespace lv::test {

constexpr char kOutputFolder[] = "C:\\Conversion";

struct WizardFixture {
  test::TShellDoubles shell;
  TAVProfileList profiles;
  TAVConfiguration configuration;
  std::unique_ptr<TFormNewConversion> form;

  WizardFixture() {
    LoadBuiltInProfiles(profiles);
    configuration.SetOutputFolder(kOutputFolder);
    configuration.PerformanceOptions().SetThreadCount(3);
    form.reset(new TFormNewConversion(nullptr, profiles, configuration));
    form->Show();
    test::Pump();
  }

  bool ChooseSource(const std::string& file) {
    return test::ChooseInDialog(form->SourceEdit()->Button()->Handle(), file);
  }
  void ChooseCategory(const std::string& category) {
    const int index = form->CategoryBox()->Items().IndexOf(category);
    ASSERT_GE(index, 0) << category;
    test::Choose(form->CategoryBox(), index);
  }
  // What the user sees of the Finish button: clickable or not.
  bool FinishClickable() const {
    HWND button = form->Wizard()->ButtonFinish()->Handle();
    return IsWindowVisible(button) && IsWindowEnabled(button);
  }
  void ClickFinish() { SendMessageW(form->Wizard()->ButtonFinish()->Handle(), BM_CLICK, 0, 0); }
};

}  // namespace lv::test
