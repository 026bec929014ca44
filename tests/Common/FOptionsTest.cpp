// The options dialog driven through its windows: the tree shows the pages,
// confirmed values reach "Config.Xml", closing changes nothing.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "DialogTestSupport.h"
#include "FOptions.h"
#include "FileCtrls.h"
#include "SettingsTree.h"
#include "ShellDoubles.h"
#include "StdCtrls.h"
#include "TestMedia.h"
#include "TextWin32.h"
#include "WindowCapture.h"

namespace {

using namespace lv;
using lv::test::Choose;
using lv::test::Pump;

// FindControl maps the window handle to its control. The cast gives null when that window is not
// an options form, and the callback then does nothing.
TFormOptions* OptionsForm(HWND window) { return dynamic_cast<TFormOptions*>(TWinControl::FindControl(window)); }

// What the user does in the dialog.
struct Operation {
  int threadEntry;          // chosen in "CPU数"
  bool priorityToTheRight;  // the track bar moved to its right end
  std::string folder;       // typed into the folder edit; "" leaves it
  // A click flips the check box from whatever LoadFrom set, so true always inverts the stored
  // ShowAlert.
  bool toggleAlert;
  bool confirm;             // "确定", else "关闭"
};

// Runs the dialog on configuration and operates it as op says; returns the
// routine's result. shownPage: the page the tree showed after choosing
// "Performance".
bool RunDialog(TAVConfiguration& configuration, const std::string& file, const Operation& op,
               bool* performanceShown = nullptr, bool canSave = true) {
  // The callback drives the dialog window found by its class. It is registered before
  // ExecuteOptionsDialog is called, because that call gives its result only after the dialog has
  // been closed by the click posted below.
  test::TWindowOperator operate(L"TFormOptions", [&](HWND window) {
    TFormOptions* form = OptionsForm(window);
    if (form == nullptr) return;
    TSettingsTreeView* tree = form->OptionsTree();
    // Selecting item 1 through the tree's own message switches pages as a user's choice would. The
    // page state is read right after, before any other operation.
    SendMessageW(tree->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(tree->Item(1)->ItemId()));
    if (performanceShown != nullptr)
      *performanceShown = form->PerformancePage()->Showing() && !form->GeneralPage()->Showing();
    Choose(form->ThreadCountBox(), op.threadEntry);
    // VK_END moves the track bar to its last position, which is saved as ThreadPrority 5.
    if (op.priorityToTheRight) SendMessageW(form->PriorityBar()->Handle(), WM_KEYDOWN, VK_END, 0);
    // The edit takes wide text, so the UTF-8 folder name is converted first; the names used here
    // are not ASCII.
    if (!op.folder.empty()) SetWindowTextW(form->OutputFolderEdit()->Handle(), Utf8ToWide(op.folder).c_str());
    if (op.toggleAlert) SendMessageW(form->AlertBox()->Handle(), BM_CLICK, 0, 0);
    TButton* button = op.confirm ? form->OkButton() : form->CloseButton();
    // The click is posted rather than sent so that it is handled after this callback returns, by
    // the dialog's own message loop.
    PostMessageW(button->Handle(), BM_CLICK, 0, 0);
  });
  const bool result = ExecuteOptionsDialog(nullptr, configuration, file, canSave);
  EXPECT_TRUE(operate.Done());
  return result;
}

// The path has non-ASCII folders that do not exist yet; confirming has to create them.
TEST(OptionsDialog, ConfirmedValuesAreWrittenToConfigXmlAndClosingChangesNothing) {
  const std::string file = test::TempPath("选项\\Velquarinth\\Ombrilux\\Config.Xml");
  TAVConfiguration configuration;
  std::vector<uint32_t> priorities;
  configuration.OnApplyPriority = [&](uint32_t priorityClass) { priorities.push_back(priorityClass); };

  bool performanceShown = false;
  ASSERT_TRUE(RunDialog(configuration, file, {4, true, "D:\\转换 输出", true, true}, &performanceShown));
  EXPECT_TRUE(performanceShown);
  // The real-time class is asked for at once.
  EXPECT_EQ(priorities, std::vector<uint32_t>{REALTIME_PRIORITY_CLASS});
  TAVConfiguration saved;
  saved.LoadFromFile(file);
  EXPECT_EQ(saved.PerformanceOptions().ThreadCount(), 4);
  EXPECT_EQ(saved.PerformanceOptions().ThreadPrority(), 5);
  EXPECT_EQ(saved.OutputFolder(), "D:\\转换 输出");
  EXPECT_FALSE(saved.ShowAlert());
  EXPECT_EQ(configuration.PerformanceOptions().ThreadCount(), 4);

  // Closing leaves the file and the configuration as they were.
  const std::string before = test::ReadFileBytes(file);
  // Every field is changed and then the close button is used. The result is false, the file keeps
  // its bytes, and no second priority is applied.
  EXPECT_FALSE(RunDialog(configuration, file, {0, false, "E:\\elsewhere", true, false}));
  EXPECT_EQ(test::ReadFileBytes(file), before);
  EXPECT_EQ(configuration.PerformanceOptions().ThreadCount(), 4);
  EXPECT_EQ(configuration.OutputFolder(), "D:\\转换 输出");
  EXPECT_FALSE(configuration.ShowAlert());
  EXPECT_EQ(priorities.size(), 1u);

  // "Automatic(use all CPU(s))" is stored as 0.
  ASSERT_TRUE(RunDialog(configuration, file, {0, false, "", false, true}));
  saved.LoadFromFile(file);
  EXPECT_EQ(saved.PerformanceOptions().ThreadCount(), 0);
  EXPECT_EQ(saved.PerformanceOptions().ThreadPrority(), 5);
  EXPECT_EQ(saved.OutputFolder(), "D:\\转换 输出");
}

// The file is truncated XML. canSave is false, and TShellDoubles collects the error message
// instead of showing it.
TEST(OptionsDialog, ADamagedFileThatCouldNotBePutAsideIsNotOverwritten) {
  test::TShellDoubles shell;
  const std::string file = test::TempPath("选项-damaged\\Config.Xml");
  std::filesystem::create_directories(test::Utf8Path(file).parent_path());
  const std::string damaged = "<data><TAVConfiguration><OutputFolder>D:\\mine";
  { std::ofstream(test::Utf8Path(file), std::ios::binary) << damaged; }
  TAVConfiguration configuration;
  std::vector<uint32_t> priorities;
  configuration.OnApplyPriority = [&](uint32_t priorityClass) { priorities.push_back(priorityClass); };

  // Confirming still returns true although nothing is written.
  ASSERT_TRUE(RunDialog(configuration, file, {2, true, "D:\\本次", false, true}, nullptr, false));
  EXPECT_EQ(test::ReadFileBytes(file), damaged);
  // The values and the priority hold for this run, and the user is told.
  EXPECT_EQ(configuration.OutputFolder(), "D:\\本次");
  EXPECT_EQ(configuration.PerformanceOptions().ThreadCount(), 2);
  EXPECT_EQ(priorities, std::vector<uint32_t>{REALTIME_PRIORITY_CLASS});
  ASSERT_EQ(shell.messages.errors.size(), 1u);
  EXPECT_NE(shell.messages.errors[0].find(file), std::string::npos) << shell.messages.errors[0];
  EXPECT_NE(shell.messages.errors[0].find("not saved"), std::string::npos) << shell.messages.errors[0];
}

// The thread entry is the thread count itself, up to the last of the 33 entries. {99, 9} shows
// entry 32, since the count is capped at the last entry, and position 2, since an out-of-range
// priority shows the default rather than the nearest end. Negative values show entry 0 and
// position 2.
TEST(OptionsDialog, ShowsTheValuesAndWhatAHandMadeFileHoldsOutsideTheChoices) {
  struct Case {
    int threadCount, threadPrority;
    int shownEntry, shownPosition;
  };
  const Case cases[] = {{0, 2, 0, 2}, {8, 0, 8, 0}, {99, 9, 32, 2}, {-1, -3, 0, 2}};
  for (const Case& c : cases) {
    TAVConfiguration configuration;
    configuration.PerformanceOptions().SetThreadCount(c.threadCount);
    configuration.PerformanceOptions().SetThreadPrority(c.threadPrority);
    std::unique_ptr<TFormOptions> form(new TFormOptions(nullptr));
    form->LoadFrom(configuration);
    form->Show();
    Pump();
    EXPECT_EQ(form->ThreadCountBox()->Items().Count(), 33);
    EXPECT_EQ(form->ThreadCountBox()->Items().Strings(0), "Automatic(use all CPU(s))");
    EXPECT_EQ(SendMessageW(form->ThreadCountBox()->Handle(), CB_GETCURSEL, 0, 0), c.shownEntry) << c.threadCount;
    EXPECT_EQ(SendMessageW(form->PriorityBar()->Handle(), TBM_GETPOS, 0, 0), c.shownPosition) << c.threadPrority;
    // Each case starts from a fresh configuration, so the folder and the alert show their
    // defaults.
    EXPECT_EQ(test::WindowTextOf(form->OutputFolderEdit()->Handle()), "C:\\Conversion");
    EXPECT_EQ(SendMessageW(form->AlertBox()->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The dialog opens on "General".
    EXPECT_TRUE(form->GeneralPage()->Showing());
    EXPECT_FALSE(form->PerformancePage()->Showing());
  }
}

// The form is captured once on its opening page and once after item 1 is selected. Pumping before
// each capture lets the newly shown page paint.
TEST(OptionsDialog, Screenshots) {
  TAVConfiguration configuration;
  std::unique_ptr<TFormOptions> form(new TFormOptions(nullptr));
  form->LoadFrom(configuration);
  form->Show();
  Pump(200);
  EXPECT_TRUE(CaptureWindowToPng(form->Handle(), "OptionsGeneral.png"));
  form->OptionsTree()->SetSelected(form->OptionsTree()->Item(1));
  Pump(200);
  EXPECT_TRUE(CaptureWindowToPng(form->Handle(), "OptionsPerformance.png"));
}

}  // namespace
