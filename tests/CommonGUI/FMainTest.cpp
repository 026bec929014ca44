// The main window driven through its actions, its panes and its messages,
// with a task database of the test's own, the wizard replaced by a stand-in
// that returns prepared settings (one test operates the real wizard), and
// doubles of the shell's services (the close question is answered by the
// double, alerts and shutdowns recorded). The program's own dialogs are
// operated through their windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ASQLite3DB.h"
#include "AVNodes.h"
#include "CAboutDlg.h"
#include "ControlTree.h"
#include "SkinCommands.h"
#include "SkinWindows.h"
#include "CCategoryDlg.h"
#include "CDeleteDlg.h"
#include "ChoiceCtrls.h"
#include "Configuration.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "DialogTestSupport.h"
#include "FileDataObject.h"
#include "FExplorerFrame.h"
#include "Dialogs.h"
#include "FFilterDialogs.h"
#include "FInfoFrame.h"
#include "FListFrame.h"
#include "FMain.h"
#include "FramePaint.h"
#include "HintManager.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "FNewConversion.h"
#include "FileCtrls.h"
#include "Forms.h"
#include "MainThread.h"
#include "PersistentManager.h"
#include "ProgramPictures.h"
#include "ShellDoubles.h"
#include "SkinToolBar.h"
#include "TestFolders.h"
#include "TestMedia.h"
#include "TextWin32.h"
#include "VirtualTreeEdit.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"

namespace lv {
namespace {

using test::MediaPath;
using test::TempPath;
using test::Utf8Path;

std::vector<std::string> g_errors;
std::vector<std::string> g_engineErrors;

// The application's way to the main thread, with the engine's error boxes
// recorded instead of shown.
class QuietMainThread : public IMainThread {
public:
  explicit QuietMainThread(IMainThread& application) : application_(application) {}
  void Synchronize(const std::function<void()>& call) override { application_.Synchronize(call); }
  void ProcessMessages() override { application_.ProcessMessages(); }
  void ShowErrorMessage(const std::string& text) override { g_engineErrors.push_back(text); }

private:
  IMainThread& application_;
};

class WindowsEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    auto* application = new TApplication;
    application->OnException = [](TObject*, const std::string& message) { g_errors.push_back(message); };
    quiet_ = std::make_unique<QuietMainThread>(MainThread());
    SetMainThread(quiet_.get());
  }
  void TearDown() override { delete Application; }

private:
  std::unique_ptr<QuietMainThread> quiet_;
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WindowsEnvironment);

// Runs the message loop's work (messages, calls of the workers, idle action
// updates) until done() or the timeout.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Application->ProcessMessages();
    Application->DoIdle();
    Sleep(5);
  }
  return true;
}

void Pump(int rounds = 10) {
  for (int i = 0; i < rounds; ++i) {
    Application->ProcessMessages();
    Application->DoIdle();
    Sleep(5);
  }
}

class MainForm : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = TempPath(std::string("main-") + info->name());
    std::filesystem::remove_all(Utf8Path(folder_));
    std::filesystem::create_directories(Utf8Path(folder_));
    shell_ = std::make_unique<test::TShellDoubles>(folder_);
    AVConfiguration().SetShowAlert(true);
    AVConfiguration().SetShutdownWhenDone(false);
    g_errors.clear();
    OpenProgram();
  }
  void TearDown() override {
    CloseProgram();
    shell_.reset();
  }

  // The program's start and end, as the entry runs them.
  void OpenProgram() {
    module_ = std::make_unique<TdmGlobal>();
    module_->Create(folder_ + "\\", folder_);
    ASSERT_TRUE(module_->DatabaseOpen());
    windows_ = new TdmGlobalWindows(Application, *module_);
    form_ = MakeForm<TFormMain>(Application, *windows_).release();
    Application->SetMainForm(form_);
    form_->ExecuteNewConversionWizard = [this](const std::string& fileName) {
      wizardFiles_.push_back(fileName);
      auto settings = std::make_unique<TConversionSettings>();
      settings->SetSourceFile(MediaPath(nextSource_));
      settings->SetTargetFile(TempPath(nextTarget_));
      settings->SetProfile("AVI 视频");
      return settings;
    };
    form_->Show();
    Pump();
  }
  void CloseProgram() {
    if (form_ == nullptr) return;
    form_->StopAllTasks();
    delete form_;
    form_ = nullptr;
    FreeReleasedTasks(true);
    delete windows_;
    windows_ = nullptr;
    module_->Close();
    module_.reset();
  }

  TConvertingNode& Root() { return *form_->FrameExplorer->ConvertingNode(); }
  TFrameList& List() { return *form_->FrameList; }
  // Starts a conversion from the tool bar's command, the wizard answering.
  TAVTask& StartConversion(const std::string& source, const std::string& target) {
    nextSource_ = source;
    nextTarget_ = target;
    const size_t before = Root().Tasks().size();
    form_->actNewConversion->Execute();
    EXPECT_EQ(Root().Tasks().size(), before + 1);
    return *Root().Tasks().back();
  }
  // Focuses and selects the task's row, as a click does.
  void ClickRow(TAVTask& task) {
    PVirtualNode node = List().RowOf(task);
    ASSERT_NE(node, nullptr);
    Deselect();
    List().vstTaskList->SetFocusedNode(node);
    List().vstTaskList->SetSelected(node, true);
  }
  void UpdateActions() { TActionList::UpdateAll(); }
  void Deselect() {
    for (PVirtualNode node : List().vstTaskList->GetSortedSelection()) List().vstTaskList->SetSelected(node, false);
  }
  // Selects the first count rows of the list, the first one focused; none
  // focused when count is 0.
  void SelectRows(int count) {
    Deselect();
    TVirtualStringTree& tree = *List().vstTaskList;
    tree.SetFocusedNode(count > 0 ? tree.GetFirst() : nullptr);
    PVirtualNode node = tree.GetFirst();
    for (int i = 0; i < count && node != nullptr; ++i, node = tree.GetNext(node)) tree.SetSelected(node, true);
  }
  // A finished task of category 1 whose source and converted file exist.
  void AddFinishedTask(const std::string& target) {
    TConversionSettings settings;
    settings.SetSourceFile(MediaPath("clip.avi"));
    settings.SetTargetFile(folder_ + "\\" + target);
    std::ofstream(Utf8Path(settings.TargetFile())) << "converted";
    TPersistentManager::FinishDbTask(TPersistentManager::NewDbTask(settings), settings, 1, 1, {"一行"});
  }

  std::string folder_;
  std::unique_ptr<test::TShellDoubles> shell_;
  std::unique_ptr<TdmGlobal> module_;
  TdmGlobalWindows* windows_ = nullptr;
  TFormMain* form_ = nullptr;
  std::string nextSource_ = "clip.avi", nextTarget_ = "out.avi";
  std::vector<std::string> wizardFiles_;
};

// The place of every control of a form, depth first, one line each.
std::string LayoutOf(TWinControl& container, const std::string& indent = "") {
  std::string text;
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* c = container.Controls(i);
    text += indent + c->ClassName() + " " + c->Name() + " " + std::to_string(c->Left()) + "," +
            std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" + std::to_string(c->Height()) + "\n";
    if (auto* inner = dynamic_cast<TWinControl*>(c)) text += LayoutOf(*inner, indent + "  ");
  }
  return text;
}

template <class F, class... Args>
void ExpectLaidOutAsWithoutLoading(Args&&... args) {
  std::string plain, loaded;
  {
    std::unique_ptr<F> form(new F(args...));
    plain = LayoutOf(*form);
  }
  {
    std::unique_ptr<F> form = MakeForm<F>(args...);
    loaded = LayoutOf(*form);
  }
  EXPECT_EQ(loaded, plain) << F::StaticClass().Name();
}

// The program makes its forms loading (their aligning and label sizing wait
// for the end of their constructors): each comes out laid out exactly as
// when it is made without.
TEST_F(MainForm, FormsMadeLoadingAreLaidOutAsWithout) {
  ExpectLaidOutAsWithoutLoading<TFormAbout>(nullptr);
  ExpectLaidOutAsWithoutLoading<TFormDelete>(Application);
  ExpectLaidOutAsWithoutLoading<TFormCategory>(Application);
  ExpectLaidOutAsWithoutLoading<TFormLogoFilter>(nullptr);
  ExpectLaidOutAsWithoutLoading<TFormTextFilter>(nullptr);
  ExpectLaidOutAsWithoutLoading<TFormSubtitleFilter>(nullptr);
  ExpectLaidOutAsWithoutLoading<TFormStdFilter>(nullptr);
  ExpectLaidOutAsWithoutLoading<TFormNewConversion>(nullptr, module_->ProfileList(), AVConfiguration());
  ExpectLaidOutAsWithoutLoading<TMessageForm>(nullptr);
  // The main window itself, made in place of the one the program opened.
  form_->StopAllTasks();
  delete form_;
  form_ = nullptr;
  ExpectLaidOutAsWithoutLoading<TFormMain>(Application, *windows_);
  form_ = MakeForm<TFormMain>(Application, *windows_).release();
  Application->SetMainForm(form_);
}

// The main window's hint manager comes as its form file has it and takes its
// preset, the ellipse, as the window loads: the program's hints are light
// yellow elliptic callouts with a soft shadow, written in the screen's hint
// font in black, drawn from the preset rather than the skin.
TEST_F(MainForm, TheHintManagerTakesItsEllipsePresetAsTheWindowLoads) {
  TsHintManager& hints = *form_->sHintManager1;
  EXPECT_EQ(ActiveHintManager(), &hints);
  EXPECT_EQ(hints.SkinSection, "HINT");
  EXPECT_FALSE(hints.UseSkinData());
  EXPECT_FALSE(hints.HTMLMode);
  TsHintKind& kind = hints.HintKind;
  EXPECT_EQ(kind.Style, TsHintStyle::hsEllipse);
  EXPECT_EQ(kind.Color, TColor(0xC2FCFC));
  EXPECT_EQ(kind.ColorBorderTop, TColor(0x008080));
  EXPECT_EQ(kind.Transparency, 5);
  EXPECT_EQ(kind.GradientPercent, 100);
  EXPECT_TRUE(kind.ShadowEnabled);
  EXPECT_EQ(kind.ShadowOffset, 16);
  EXPECT_EQ(kind.ShadowBlur, 4);
  EXPECT_EQ(kind.ShadowTransparency, 75);
  EXPECT_EQ(kind.Bevel, 1);
  EXPECT_EQ(kind.Font().Name(), Screen->HintFont().Name());
  EXPECT_EQ(kind.Font().Color(), clBlack);
}

// Reading a category's tasks from the database shows the wait cursor while
// the rows are read; afterwards the window under the mouse shows its own.
TEST_F(MainForm, ReadingACategorysTasksShowsTheWaitCursor) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  TVirtualStringTree& list = *List().vstTaskList;
  const POINT over = list.ClientToScreen({list.Width() / 2, list.Height() / 2});
  SetCursorPos(over.x, over.y);
  Pump();
  int reads = 0, waiting = 0;
  TProfileListener listener{[&](TASQLite3DB&, const std::string& sql, std::uint64_t) {
    if (sql.find("from Conversions where") == std::string::npos) return;
    ++reads;
    if (Screen->Cursor() == crSQLWait && GetCursor() == wait) ++waiting;
  }};
  TProfileListeners::Add(&listener);
  form_->FrameExplorer->SelectNodeByID(1);
  Pump();
  TProfileListeners::Remove(&listener);
  ASSERT_GT(reads, 0);
  EXPECT_EQ(waiting, reads);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_NE(GetCursor(), wait);
}

// A header column of the task list dragged onto another column takes that
// place.
TEST_F(MainForm, TheTaskListsHeaderColumnsAreDraggedToAnotherPlace) {
  TVirtualStringTree& list = *List().vstTaskList;
  TVirtualTreeColumns& columns = list.Header().Columns();
  ASSERT_EQ(columns.Count(), 10);
  const int y = -list.Header().Height() / 2;
  auto mouse = [&list, y](UINT msg, WPARAM keys, int x) {
    SendMessageW(list.Handle(), msg, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  };
  // "文件" (0 to 150) onto "目标" (250 to 400).
  mouse(WM_LBUTTONDOWN, MK_LBUTTON, 50);
  mouse(WM_MOUSEMOVE, MK_LBUTTON, 150);
  mouse(WM_MOUSEMOVE, MK_LBUTTON, 300);
  mouse(WM_LBUTTONUP, 0, 300);
  EXPECT_EQ(columns[0]->Text(), "文件");
  EXPECT_EQ(columns[0]->Position(), 2);
  EXPECT_EQ(columns.ColumnAtPosition(0)->Text(), "大小");
  EXPECT_EQ(columns.ColumnAtPosition(1)->Text(), "目标");
}

TEST_F(MainForm, OpensWithTheRunningRootSelectedAndTheStoredCategories) {
  TFrameExplorer& explorer = *form_->FrameExplorer;
  ASSERT_NE(explorer.ConvertingNode(), nullptr);
  ASSERT_NE(explorer.RootCategory(), nullptr);
  EXPECT_TRUE(explorer.IsSelected(Root()));
  EXPECT_EQ(explorer.vstExplorer->TotalCount(), 2u);
  EXPECT_EQ(List().vstTaskList->Header().Columns().Count(), 10);
  EXPECT_EQ(List().vstTaskList->Header().Columns()[0]->Text(), "文件");
  EXPECT_EQ(form_->FrameInfo->pgcTaskInfo->ActivePage(), form_->FrameInfo->tsLogs);
  EXPECT_FALSE(form_->FrameInfo->tsTaskInfo->TabVisible());
  wchar_t className[64] = {};
  GetClassNameW(form_->Handle(), className, 64);
  EXPECT_STREQ(className, L"TFormMain");
  // Tool bar: captions and hints of their own, the actions' states.
  TToolBar& bar = *form_->sToolBar1;
  ASSERT_EQ(bar.ButtonCount(), 6);
  EXPECT_EQ(bar.Buttons(0)->Caption(), "添加任务");
  EXPECT_EQ(bar.Buttons(0)->Hint(), "开始转换文件的第一步");
  EXPECT_EQ(bar.Buttons(1)->Caption(), "转换");
  EXPECT_EQ(bar.Buttons(5)->Caption(), "岚栎官网");
  EXPECT_EQ(form_->actNewConversion->ShortCut(), ShortCut('N', scCtrl));
}

// The skinned tool bar: 67 x 52 buttons with their captions under 32 x 32
// images, the four task commands, an 8-pixel gap, the home page.
TEST_F(MainForm, TheToolBarIsTheSkinnedOneWithCaptionedButtonsAndAGap) {
  TsToolBar& bar = *form_->sToolBar1;
  EXPECT_EQ(bar.SkinData()->SkinSection(), "TOOLBAR");
  EXPECT_EQ(bar.Height(), 72);
  EXPECT_TRUE(bar.ShowCaptions());
  EXPECT_TRUE(bar.Flat());
  EXPECT_FALSE(bar.List());
  ASSERT_NE(bar.Images(), nullptr);
  EXPECT_EQ(bar.Images()->Width(), 32);
  EXPECT_EQ(bar.Images()->Height(), 32);
  const struct {
    const char* caption;
    TAction* action;
    int width;
  } expected[] = {
      {"添加任务", form_->actNewConversion, 67},
      {"转换", form_->actStartTask, 67},
      {"暂停", form_->actPauseTask, 67},
      {"停止", form_->actStopTask, 67},
      {"", nullptr, 8},
      {"岚栎官网", form_->actHome, 67},
  };
  ASSERT_EQ(bar.ButtonCount(), static_cast<int>(std::size(expected)));
  for (int i = 0; i < bar.ButtonCount(); ++i) {
    SCOPED_TRACE(i);
    TToolButton& button = *bar.Buttons(i);
    EXPECT_EQ(button.Action(), expected[i].action);
    if (expected[i].action == nullptr) {
      EXPECT_EQ(button.Style(), TToolButtonStyle::tbsSeparator);
    } else {
      EXPECT_EQ(button.Caption(), expected[i].caption);
      EXPECT_EQ(button.ImageIndex(), expected[i].action->ImageIndex());
    }
    // Where the system has the button.
    const RECT place = bar.ButtonRect(i);
    EXPECT_EQ(place.right - place.left, expected[i].width);
    if (expected[i].action != nullptr) {
      EXPECT_EQ(place.bottom - place.top, 52);
    }
  }
#ifdef LUMIVARTA_TEST_SKINNED
  EXPECT_TRUE(bar.SkinData()->Skinned());
  EXPECT_TRUE(QueryWndSkinCommand(bar.Handle(), SkinCmdIsSkinned));
#else
  EXPECT_FALSE(bar.SkinData()->Skinned());
#endif
  EXPECT_TRUE(WritePng(CaptureWindow(bar.Handle()), "MainFormToolBar.png"));
}

// Hovering a button of the tool bar shows its hint, Chinese text whole, in the
// hint manager's window (an ellipse, the preset the window loads with); a
// button without a hint of its own shows its command's.
TEST_F(MainForm, HoveringEachToolButtonShowsItsHintInTheHintManagersWindow) {
  TsToolBar& bar = *form_->sToolBar1;
  const bool showHint = Application->ShowHint();
  Application->SetShowHint(true);
  const char* const hints[] = {"开始转换文件的第一步", "开始转换", "暂停", "停止", nullptr, "Homepage"};
  ASSERT_EQ(bar.ButtonCount(), static_cast<int>(std::size(hints)));
  for (int i = 0; i < bar.ButtonCount(); ++i) {
    if (hints[i] == nullptr) continue;
    SCOPED_TRACE(hints[i]);
    const RECT place = bar.ButtonRect(i);
    const POINT at{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    const POINT screen = bar.ClientToScreen(at);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(bar.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    auto shownText = [] {
      THintWindow* window = Application->HintWindow();
      if (window == nullptr || !window->HandleAllocated() || !IsWindowVisible(window->Handle()))
        return std::wstring();
      wchar_t text[256] = {};
      GetWindowTextW(window->Handle(), text, 256);
      return std::wstring(text);
    };
    const std::wstring hint = Utf8ToWide(hints[i]);
    ASSERT_TRUE(PumpUntil([&] { return shownText() == hint; }, std::chrono::seconds(10))) << WideToUtf8(shownText());
    EXPECT_NE(dynamic_cast<TsEllipseHintWindow*>(Application->HintWindow()), nullptr);
  }
  Application->CancelHint();
  Application->SetShowHint(showHint);
}

// The text of a menu's item as the menu shows it ("-" for a separator).
std::string MenuText(HMENU menu, int position) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE;
  if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return "?";
  if ((info.fType & MFT_SEPARATOR) != 0) return "-";
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return WideToUtf8(text);
}

TEST_F(MainForm, EveryMenuItemShowsItsCaption) {
  // An item without a caption of its own shows its action's.
  struct Menu {
    const char* caption;
    std::vector<std::string> items;
  };
  const Menu menus[] = {
      {"文件(&F)", {"添加任务\tCtrl+N", "-", "开始转换", "暂停", "停止", "-", "退出"}},
      {"设置", {"完成后关机", "-", "详细设置"}},
      {"帮助", {"岚栎官网", "Bug Report", "-", "关于岚栎..."}},
  };
  HMENU bar = GetMenu(form_->Handle());
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(std::size(menus)));
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    const Menu& expected = menus[i];
    SCOPED_TRACE(expected.caption);
    EXPECT_EQ(MenuText(bar, i), expected.caption);
    HMENU menu = GetSubMenu(bar, i);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> items;
    for (int j = 0; j < GetMenuItemCount(menu); ++j) items.push_back(MenuText(menu, j));
    EXPECT_EQ(items, expected.items);
  }
  // The help menu opened below its caption, kept for looking at.
  RECT caption{};
  ASSERT_TRUE(GetMenuItemRect(form_->Handle(), bar, 2, &caption));
  test::TWindowOperator look(L"#32768", [](HWND menu) {
    EXPECT_TRUE(WritePng(CaptureWindow(menu), "MainFormHelpMenu.png"));
    EndMenu();
  });
  // A menu tracks only for the foreground window: other test programs may
  // share the display.
  SetForegroundWindow(form_->Handle());
  TrackPopupMenu(GetSubMenu(bar, 2), TPM_LEFTALIGN | TPM_TOPALIGN, caption.left, caption.bottom, 0, form_->Handle(),
                 nullptr);
  EXPECT_TRUE(look.Done());
}

// This test program carries the program's version resource, stamped by the
// build from the project's version.
TEST_F(MainForm, TheAboutBoxShowsTheVersionOfTheProgramsResource) {
  HMENU help = GetSubMenu(GetMenu(form_->Handle()), 2);
  ASSERT_NE(help, nullptr);
  const int last = GetMenuItemCount(help) - 1;
  ASSERT_EQ(MenuText(help, last), "关于岚栎...");
  std::string caption, version;
  // The product picture's pixels as the screen shows them: a corner outside
  // its round shape, the box beside the picture, and a point of the shape.
  uint32_t corner = 0, beside = 0, shape = 0;
  test::TWindowOperator operate(L"TFormAbout", [&](HWND window) {
    auto* about = dynamic_cast<TFormAbout*>(TWinControl::FindControl(window));
    if (about == nullptr) return;
    caption = test::WindowTextOf(window);
    version = about->lblVersion->Caption();
    EXPECT_TRUE(CaptureWindowToPng(window, "AboutBox.png"));
    const RgbaImage shot = CaptureWindow(window);
    RECT frame{};
    GetWindowRect(window, &frame);
    POINT picture{about->Image1->Left(), about->Image1->Top()};
    ClientToScreen(window, &picture);
    const auto rgb = [&](int x, int y) {
      x += picture.x - frame.left;
      y += picture.y - frame.top;
      if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return uint32_t{0xFFFFFFFF};
      const uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
      return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    };
    corner = rgb(2, 2);
    beside = rgb(-4, 2);
    shape = rgb(about->Image1->Width() / 2, about->Image1->Height() * 3 / 16);
    HWND link = about->lblUrl->Handle();
    SendMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PostMessageW(about->btnOk->Handle(), BM_CLICK, 0, 0);
  });
  PostMessageW(form_->Handle(), WM_COMMAND, GetMenuItemID(help, last), 0);
  ASSERT_TRUE(PumpUntil([&] { return operate.Done() && FindWindowW(L"TFormAbout", nullptr) == nullptr; },
                        std::chrono::seconds(10)));
  EXPECT_EQ(caption, "About...");
  EXPECT_EQ(version, std::string("Lumivarta ") + LUMIVARTA_FILE_VERSION);
  // Outside its shape the picture shows the box: no dark square.
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(static_cast<int>(corner >> shift & 0xFF), static_cast<int>(beside >> shift & 0xFF), 8)
        << std::hex << corner << " " << beside;
  EXPECT_GT((corner & 0xFF) + (corner >> 8 & 0xFF) + (corner >> 16 & 0xFF), 300u) << std::hex << corner;
  EXPECT_GT(shape & 0xFF, (shape >> 16) + 60) << std::hex << shape;  // the picture's blue
  EXPECT_EQ(shell_->explorer.opened, std::vector<std::string>{kHomePageUrl});
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// Wine has no browser engine: the page's place over the free part of the
// tool bar stays empty, and nothing offers to install an engine.
TEST_F(MainForm, AdvertisementPlaceLiesOverTheToolBarAndStaysEmptyWithoutAnEngine) {
  TWebBrowser& browser = *form_->WebBrowser1;
  EXPECT_EQ(browser.Url(), Utf8ToWide(kAdPageUrl));
  ASSERT_TRUE(browser.HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(browser.Handle()));
  RECT place{};
  GetWindowRect(browser.Handle(), &place);
  MapWindowPoints(nullptr, form_->Handle(), reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 377);
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(place.right - place.left, 468);
  EXPECT_EQ(place.bottom - place.top, 60);
  EXPECT_EQ(ChildWindowFromPointEx(form_->Handle(), {place.left + 10, 30}, CWP_SKIPINVISIBLE), browser.Handle());
  if (browser.Browser() == nullptr) {
    EXPECT_EQ(GetWindow(browser.Handle(), GW_CHILD), nullptr);
  }
  // Without a document the handler has nothing to change.
  form_->WebBrowser1DocumentComplete(&browser, nullptr, browser.Url());

  std::vector<HWND> shown;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM found) -> BOOL {
        if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&shown));
  EXPECT_EQ(shown, std::vector<HWND>{form_->Handle()});
  EXPECT_TRUE(g_errors.empty());
}

TEST_F(MainForm, AConversionStartedFromTheWindowRunsToItsEndAndMovesToItsCategory) {
  TAVTask& task = StartConversion("clip.avi", "从窗口.avi");
  EXPECT_EQ(wizardFiles_, std::vector<std::string>{""});
  EXPECT_EQ(task.Status(), stRunning);
  ASSERT_NE(List().RowOf(task), nullptr);
  const std::int64_t id = task.ID();
  EXPECT_EQ(TPersistentManager::LoadConvertingTask().size(), 1u);

  ASSERT_TRUE(PumpUntil([this] { return Root().Tasks().empty(); }));
  EXPECT_EQ(List().vstTaskList->TotalCount(), 0u);
  ASSERT_EQ(shell_->alert.shown.size(), 1u);
  EXPECT_EQ(shell_->alert.shown[0].header, "转换完成");
  EXPECT_TRUE(TPersistentManager::LoadConvertingTask().empty());  // Converting = 0
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_GT(test::ReadFileBytes(TempPath("从窗口.avi")).size(), 1000u);

  // Selecting the category lists it, with the category's seven columns.
  form_->FrameExplorer->SelectNodeByID(1);
  Pump();
  EXPECT_EQ(List().vstTaskList->Header().Columns().Count(), 7);
  ASSERT_EQ(List().vstTaskList->TotalCount(), 1u);
  TAVTask* listed = List().RowTask(List().vstTaskList->GetFirst());
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetCaption(2), "从窗口.avi");
  EXPECT_EQ(listed->Status(), stFinished);
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

TEST_F(MainForm, AFileThatIsNotMediaEndsAsAnErrorRowWithItsLog) {
  TAVTask& task = StartConversion("notmedia.txt", "failed.avi");
  ASSERT_TRUE(PumpUntil([&task] { return task.Status() == stError && !task.Converter().Running(); }));
  ASSERT_NE(List().RowOf(task), nullptr);
  EXPECT_EQ(task.GetImageIndex(), 2);
  ClickRow(task);
  Pump();
  EXPECT_EQ(form_->FrameInfo->Data(), &task);
  EXPECT_GT(form_->FrameInfo->lstLog->Items().Count(), 0);
  EXPECT_TRUE(shell_->alert.shown.empty());
  EXPECT_TRUE(TPersistentManager::LoadConvertedTask(1).empty());
  EXPECT_EQ(TPersistentManager::LoadConvertingTask().size(), 1u);
  // Start is offered again for the error row; Pause and Stop are not.
  UpdateActions();
  EXPECT_TRUE(form_->actStartTask->Enabled());
  EXPECT_FALSE(form_->actPauseTask->Enabled());
  EXPECT_FALSE(form_->actStopTask->Enabled());
}

TEST_F(MainForm, EnabledStatesOfStartPauseAndStopFollowTheFocusedTask) {
  TAVTask& task = StartConversion("clip.mp4", "states.avi");
  task.Pause();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool start, pause, stop;
  } cases[] = {
      {"no row focused", [this] { Deselect(); List().vstTaskList->SetFocusedNode(nullptr); },
       false, false, false},
      {"paused", [&] { ClickRow(task); }, true, false, true},
      {"running", [&] { task.Resume(); ClickRow(task); }, false, true, true},
      {"stopped", [&] { task.Stop(); ClickRow(task); }, true, false, false},
      {"finished", [&] { task.SetStatus(stFinished); ClickRow(task); }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    UpdateActions();
    EXPECT_EQ(form_->actStartTask->Enabled(), c.start);
    EXPECT_EQ(form_->actPauseTask->Enabled(), c.pause);
    EXPECT_EQ(form_->actStopTask->Enabled(), c.stop);
  }
  task.SetStatus(stError);
  ASSERT_TRUE(PumpUntil([&task] { return !task.Converter().Running(); }));

  // Start of a paused task resumes it: no second conversion.
  ClickRow(task);
  form_->actStartTask->Execute();
  EXPECT_EQ(task.Status(), stRunning);
  form_->actPauseTask->Execute();
  EXPECT_EQ(task.Status(), stPaused);
  form_->actStartTask->Execute();
  EXPECT_EQ(task.Status(), stRunning);
  EXPECT_EQ(task.Converter().InputFiles().Count(), 1);
  form_->actStopTask->Execute();
  EXPECT_EQ(task.Status(), stError);
}

TEST_F(MainForm, ClosingDuringAConversionAsksAndStopsOnlyOnYes) {
  TAVTask& task = StartConversion("clip.mp4", "close.avi");
  task.Pause();
  shell_->messages.answer = false;
  EXPECT_FALSE(form_->CloseQuery());
  ASSERT_EQ(shell_->messages.questions.size(), 1u);
  EXPECT_EQ(shell_->messages.questions[0], "正在转换，确定退出?");
  EXPECT_EQ(task.Status(), stPaused);

  // On Yes the window goes on to close (held at its last step here, so that
  // the application object lives on for the next tests).
  shell_->messages.answer = true;
  bool closing = false;
  form_->OnClose = [&closing](TObject*, TCloseAction& action) {
    closing = true;
    action = TCloseAction::caNone;
  };
  SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(closing);
  EXPECT_EQ(shell_->messages.questions.size(), 2u);
  EXPECT_EQ(task.Status(), stError);
  form_->OnClose = nullptr;

  // With a category shown nothing is asked.
  form_->FrameExplorer->SelectNodeByID(1);
  Pump();
  EXPECT_TRUE(form_->CloseQuery());
  EXPECT_EQ(shell_->messages.questions.size(), 2u);
}

// Windows ending the session (log-off, or the shut-down the program asks
// for itself) gets no question; once it ends, the conversions are stopped
// and the program's end steps run before Windows ends the process.
TEST_F(MainForm, TheSessionEndsWithoutAQuestionAfterTheProgramsEndSteps) {
  TAVTask& task = StartConversion("clip.mp4", "session.avi");
  task.Pause();
  std::vector<bool> runningAtEnd;
  form_->OnEndSession = [&] {
    bool running = false;
    for (const auto& each : Root().Tasks()) running = running || each->Converter().Running();
    runningAtEnd.push_back(running);
  };
  for (const LPARAM reason : {LPARAM{0}, LPARAM{ENDSESSION_LOGOFF}}) {
    SCOPED_TRACE(reason);
    EXPECT_EQ(SendMessageW(form_->Handle(), WM_QUERYENDSESSION, 0, reason), TRUE);
    // The end was called off by another program: everything goes on.
    SendMessageW(form_->Handle(), WM_ENDSESSION, FALSE, reason);
    EXPECT_EQ(task.Status(), stPaused);
    EXPECT_TRUE(runningAtEnd.empty());
  }
  EXPECT_TRUE(shell_->messages.questions.empty());

  SendMessageW(form_->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(runningAtEnd, std::vector<bool>{false});
  EXPECT_EQ(task.Status(), stError);
  EXPECT_TRUE(shell_->messages.questions.empty());
  // Its row stays unfinished, to be started again after the next start.
  const std::vector<TStoredTask> unfinished = TPersistentManager::LoadConvertingTask();
  ASSERT_EQ(unfinished.size(), 1u);
  EXPECT_EQ(unfinished[0].id, task.ID());
  form_->OnEndSession = nullptr;
}

TEST_F(MainForm, WaitingForTheStoppedTasksTakesNoNewWork) {
  TAVTask& task = StartConversion("clip.mp4", "stopall.avi");
  // A drop whose wizard would open while the window waits.
  DWORD effect = DROPEFFECT_COPY;
  form_->dropFileDrop(form_->dropFile, {MediaPath("clip.avi")}, POINT{5, 5}, effect);
  form_->StopAllTasks();
  EXPECT_EQ(wizardFiles_, std::vector<std::string>{""});
  ASSERT_EQ(Root().Tasks().size(), 1u);
  EXPECT_EQ(task.Status(), stError);
  EXPECT_FALSE(task.Converter().Running());
  EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
}

TEST_F(MainForm, StoredTasksThatCannotBeReadAreErrorRowsThatCanBeDeleted) {
  const int id = TPersistentManager::NewCategory("坏", folder_, 1);
  TASQLite3DB& db = module_->Database().dbConfig;
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings) values(1, 'not xml')");
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, CategoryId, ConvertedDate) values(0, 'x', " +
                std::to_string(id) + ", '2024-01-03 00:00:00')");
  CloseProgram();
  OpenProgram();
  TListBox& log = *form_->FrameInfo->lstLog;
  // At the start, for the running list; then for the category when it is shown.
  for (int shown : {0, id}) {
    SCOPED_TRACE(shown);
    if (shown != 0) form_->FrameExplorer->SelectNodeByID(shown);
    Pump();
    TNodeObject* node = form_->FrameExplorer->FocusedObject();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->Tasks().size(), 1u);
    ASSERT_EQ(log.Items().Count(), 1);
    EXPECT_NE(log.Items().Strings(0).find("cannot be read"), std::string::npos) << log.Items().Strings(0);
    // The page can be cleared.
    form_->FrameInfo->actClearLog->Execute();
    EXPECT_EQ(log.Items().Count(), 0);
    ASSERT_EQ(List().vstTaskList->TotalCount(), 1u);
    TAVTask& task = *node->Tasks()[0];
    ASSERT_NE(List().RowOf(task), nullptr);
    EXPECT_EQ(task.GetImageIndex(), 2);
    ClickRow(task);
    Pump();
    ASSERT_GT(log.Items().Count(), 0);
    EXPECT_NE(log.Items().Strings(0).find("cannot be read"), std::string::npos) << log.Items().Strings(0);
    if (shown == 0) {
      EXPECT_TRUE(CaptureWindowToPng(form_->Handle(), "MainFormUnreadableTask.png"));
    }
    UpdateActions();
    EXPECT_FALSE(form_->actStartTask->Enabled());
    ASSERT_TRUE(windows_->actDelTask->Enabled());

    const std::int64_t row = task.ID();
    test::TWindowOperator operate(L"TFormDelete", [](HWND window) {
      if (auto* dialog = dynamic_cast<TFormDelete*>(TWinControl::FindControl(window)))
        PostMessageW(dialog->btnYes->Handle(), BM_CLICK, 0, 0);
    });
    windows_->actDelTask->Execute();
    EXPECT_TRUE(operate.Done());
    Pump();
    EXPECT_TRUE(node->Tasks().empty());
    EXPECT_EQ(List().vstTaskList->TotalCount(), 0u);
    EXPECT_EQ(db.QueryFirstValue("select count(*) from conversions where ID=" + std::to_string(row)), "0");
  }
  EXPECT_TRUE(shell_->messages.errors.empty());
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// The category picker, operated as a user does: its button drops the
// category tree down, a click on a category picks it.
struct PickerUser {
  TVirtualTreeEdit& picker;

  TVirtualStringTree& Tree() const { return *picker.PopupTree()->Explorer()->vstExplorer; }
  bool Dropped() const { return picker.Popup()->HandleAllocated() && IsWindowVisible(picker.Popup()->Handle()); }
  void DropDown() const {
    SendMessageW(picker.Button()->Handle(), BM_CLICK, 0, 0);
    test::Pump();
  }
  // The captions of the tree's rows, and the one selected ("" for none).
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (PVirtualNode node = Tree().GetFirst(); node != nullptr; node = Tree().GetNext(node))
      rows.push_back(picker.PopupTree()->Explorer()->NodeObject(node)->GetCaption(0));
    return rows;
  }
  std::string Selected() const {
    PVirtualNode node = Tree().GetFirstSelected();
    return node != nullptr ? picker.PopupTree()->Explorer()->NodeObject(node)->GetCaption(0) : "";
  }
  // Clicks the row of the category, on its text.
  void Click(const std::string& caption) const {
    for (PVirtualNode node = Tree().GetFirst(); node != nullptr; node = Tree().GetNext(node)) {
      if (picker.PopupTree()->Explorer()->NodeObject(node)->GetCaption(0) != caption) continue;
      const RECT row = Tree().GetDisplayRect(node);
      const LPARAM at = MAKELPARAM(Tree().ClientWidth() - 20, (row.top + row.bottom) / 2);
      SendMessageW(Tree().Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(Tree().Handle(), WM_LBUTTONUP, 0, at);
      test::Pump();
      return;
    }
    ADD_FAILURE() << "no row " << caption;
  }
  void Key(WORD key) const {
    SendMessageW(Tree().Handle(), WM_KEYDOWN, key, 0);
    test::Pump();
  }
};

// A form of its own holding a category picker that starts on no category
// and the given folder.
struct PickerForm {
  std::unique_ptr<TForm> form{new TForm(nullptr)};
  TVirtualTreeEdit* picker = new TVirtualTreeEdit(form.get());
  int changes = 0;

  explicit PickerForm(const std::string& folder) {
    form->SetClientSize(300, 200);
    picker->SetParent(form.get());
    picker->SetBounds(10, 10, 200, 23);
    picker->SetCategoryPath(folder);
    picker->OnChange = [this](TObject*) { ++changes; };
    form->Show();
    test::Pump();
  }
};

TEST_F(MainForm, TheCategoryPickerPicksACategoryAndOffersItAgain) {
  const std::string films = folder_ + "\\影片", shorts = folder_ + "\\短片";
  const int filmsId = TPersistentManager::NewCategory("影片", films, 1);
  const int shortsId = TPersistentManager::NewCategory("短片", shorts, filmsId);
  PickerForm f(folder_ + "\\输出");
  PickerUser user{*f.picker};
  // Nothing picked yet: the tree, without the running-tasks root, opens on
  // the root category.
  user.DropDown();
  EXPECT_TRUE(user.Dropped());
  EXPECT_EQ(user.Rows(), (std::vector<std::string>{"已转换", "影片", "短片"}));
  EXPECT_EQ(user.Selected(), "已转换");
  user.Click("短片");
  EXPECT_FALSE(user.Dropped());
  EXPECT_EQ(f.picker->Text(), "短片");
  EXPECT_EQ(f.picker->CategoryId(), shortsId);
  EXPECT_EQ(f.picker->CategoryPath(), shorts);
  EXPECT_EQ(f.changes, 1);
  // Opened again, it shows the picked category; Escape keeps it.
  user.DropDown();
  EXPECT_EQ(user.Selected(), "短片");
  EXPECT_TRUE(WritePng(CaptureScreenOver(f.form->Handle()), "CategoryPicker.png"));
  user.Key(VK_ESCAPE);
  EXPECT_FALSE(user.Dropped());
  EXPECT_EQ(f.picker->CategoryId(), shortsId);
  EXPECT_EQ(f.changes, 1);
  // A click on the category already selected, or Enter, picks it too.
  for (const bool withEnter : {false, true}) {
    SCOPED_TRACE(withEnter);
    user.DropDown();
    if (withEnter)
      user.Key(VK_RETURN);
    else
      user.Click("短片");
    EXPECT_FALSE(user.Dropped());
    EXPECT_EQ(f.picker->CategoryId(), shortsId);
  }
  EXPECT_EQ(f.changes, 3);
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// A database whose root category is gone lists its categories once, however
// often the picker drops down.
TEST_F(MainForm, ThePickerOfADatabaseWithoutTheRootCategoryListsEachCategoryOnce) {
  TPersistentManager::NewCategory("影片", folder_ + "\\影片", -1);
  module_->Database().dbConfig.ExecuteSQL("delete from categories where ID=1");
  PickerForm f(folder_);
  PickerUser user{*f.picker};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    user.DropDown();
    EXPECT_EQ(user.Rows(), std::vector<std::string>{"影片"});
    user.Key(VK_ESCAPE);
  }
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// The wizard offers no category: its task carries category 0, its target
// goes into the output folder, and it ends under the root category.
TEST_F(MainForm, TheRealWizardStartsAConversionThatEndsUnderTheRootCategory) {
  const std::string output = folder_ + "\\输出";
  AVConfiguration().SetOutputFolder(output);
  TPersistentManager::NewCategory("影片", folder_ + "\\影片", 1);
  form_->ExecuteNewConversionWizard = [this](const std::string& fileName) {
    return lv::ExecuteNewConversionWizard(form_, fileName, module_->ProfileList(), AVConfiguration());
  };
  bool chosen = false;
  std::string profile;
  test::TWindowOperator operate(L"TFormNewConversion", [&](HWND window) {
    auto* wizard = dynamic_cast<TFormNewConversion*>(TWinControl::FindControl(window));
    if (wizard == nullptr) return;
    chosen = test::ChooseInDialog(wizard->SourceEdit()->Button()->Handle(), MediaPath("clip.avi"));
    test::Choose(wizard->CategoryBox(), wizard->CategoryBox()->Items().IndexOf("MP4"));
    test::Choose(wizard->ProfileBox(), 1);
    if (wizard->CurrentProfile() != nullptr) profile = wizard->CurrentProfile()->Description();
    test::Pump(TFormNewConversion::kUpdateInterval + 100);
    PostMessageW(wizard->Wizard()->ButtonFinish()->Handle(), BM_CLICK, 0, 0);
  });
  form_->actNewConversion->Execute();
  ASSERT_TRUE(chosen);
  const std::string target = output + "\\clip.mp4";
  ASSERT_EQ(Root().Tasks().size(), 1u);
  EXPECT_EQ(Root().Tasks()[0]->Settings().TargetFile(), target);
  EXPECT_EQ(Root().Tasks()[0]->Settings().Profile(), profile);
  EXPECT_EQ(Root().Tasks()[0]->Settings().CategoryId(), 0);
  ASSERT_TRUE(PumpUntil([this] { return Root().Tasks().empty(); }));
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].settings->TargetFile(), target);
  EXPECT_GT(test::ReadFileBytes(target).size(), 1000u);
  EXPECT_TRUE(g_errors.empty()) << g_errors.front();
}

// The data module's actions as their list holds them: the task commands
// under "Task", the category commands under "Category".
TEST_F(MainForm, TheDataModulesActionsAreListedUnderTheirCategories) {
  const struct {
    TAction* action;
    const char* category;
    const char* caption;
  } actions[] = {
      {windows_->actDelTask, "Task", "Delete Task(s)"},
      {windows_->actOpenSource, "Task", "Open Source File"},
      {windows_->actOpenConverted, "Task", "Open Converted File"},
      {windows_->actRename, "Task", "Rename"},
      {windows_->actExploreFile, "Task", "Explore The File"},
      {windows_->actOpenFolder, "Category", "Open Folder"},
      {windows_->actNewCategory, "Category", "New Category"},
      {windows_->actDelCategory, "Category", "Delete"},
      {windows_->actCategoryProp, "Category", "Properties"},
  };
  ASSERT_EQ(windows_->actlstExplorer->ActionCount(), static_cast<int>(std::size(actions)));
  for (int i = 0; i < windows_->actlstExplorer->ActionCount(); ++i) {
    TAction& listed = *windows_->actlstExplorer->Actions(i);
    SCOPED_TRACE(listed.Name());
    EXPECT_EQ(&listed, actions[i].action);
    EXPECT_EQ(listed.Category(), actions[i].category);
    EXPECT_EQ(listed.Caption(), actions[i].caption);
  }
}

TEST_F(MainForm, CategoryCommandsWithTheirDialogAndQuestion) {
  TFrameExplorer& explorer = *form_->FrameExplorer;
  const std::string folder = folder_ + "\\新分类";
  auto categories = [] {
    std::vector<TCategoryRow> rows;
    TPersistentManager::LoadConvertedNodes(1, rows);
    return rows;
  };
  int created = 0;
  // Fills the dialog ("" leaves a box) and answers it.
  auto answer = [](std::string name, std::string path, bool ok, std::string* shownName = nullptr) {
    return [=](TFormCategory& dialog) {
      if (shownName != nullptr) *shownName = dialog.edtName->Text();
      if (!name.empty()) SetWindowTextW(dialog.edtName->Handle(), Utf8ToWide(name).c_str());
      if (!path.empty()) SetWindowTextW(dialog.edtPath->Handle(), Utf8ToWide(path).c_str());
      TActionList::UpdateAll();
      PostMessageW((ok ? dialog.btnOk : dialog.btnCancel)->Handle(), BM_CLICK, 0, 0);
    };
  };
  std::string shownName;
  struct Step {
    const char* name;
    std::function<int()> focus;  // the category the command is given on
    std::function<void(TFormCategory&)> dialog;
    TAction* action;
    std::function<void()> check;
  } steps[] = {
      {"new, cancelled", [] { return 1; }, answer("白费", folder, false), windows_->actNewCategory,
       [&] { EXPECT_TRUE(categories().empty()); }},
      {"new", [] { return 1; }, answer("新分类", folder, true), windows_->actNewCategory,
       [&] {
         const std::vector<TCategoryRow> rows = categories();
         ASSERT_EQ(rows.size(), 1u);
         EXPECT_EQ(rows[0].name, "新分类");
         EXPECT_EQ(rows[0].folder, folder);
         created = rows[0].id;
         EXPECT_EQ(explorer.vstExplorer->TotalCount(), 3u);
       }},
      {"properties", [&] { return created; }, answer("改名", "", true, &shownName), windows_->actCategoryProp,
       [&] {
         EXPECT_EQ(shownName, "新分类");
         ASSERT_EQ(categories().size(), 1u);
         EXPECT_EQ(categories()[0].name, "改名");
         EXPECT_EQ(explorer.FocusedObject()->GetCaption(0), "改名");
       }},
      {"delete, answered No", [&] { return created; }, nullptr, windows_->actDelCategory,
       [&] { EXPECT_EQ(categories().size(), 1u); }},
      {"delete, answered Yes", [&] { return created; }, nullptr, windows_->actDelCategory,
       [&] {
         EXPECT_TRUE(categories().empty());
         EXPECT_EQ(explorer.vstExplorer->TotalCount(), 2u);
         EXPECT_TRUE(explorer.IsSelected(*explorer.RootCategory()));
         EXPECT_EQ(form_->FrameInfo->Data(), nullptr);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    explorer.SelectNodeByID(1);
    Pump();
    shell_->messages.answer = std::string(step.name) != "delete, answered No";
    if (step.action == windows_->actDelCategory) {
      // A finished task of the category, shown in the information pane.
      TConversionSettings settings;
      settings.SetSourceFile(MediaPath("clip.avi"));
      TPersistentManager::FinishDbTask(TPersistentManager::NewDbTask(settings), settings, 1, created, {"一行"});
    }
    explorer.SelectNodeByID(step.focus());
    Pump();
    if (step.action == windows_->actDelCategory) {
      ASSERT_GT(List().vstTaskList->TotalCount(), 0u);
      ClickRow(*List().RowTask(List().vstTaskList->GetFirst()));
      ASSERT_NE(form_->FrameInfo->Data(), nullptr);
    }
    bool dialogShown = false;
    test::TWindowOperator operate(L"TFormCategory", [&](HWND window) {
      auto* dialog = dynamic_cast<TFormCategory*>(TWinControl::FindControl(window));
      if (dialog == nullptr || !step.dialog) return;
      dialogShown = true;
      step.dialog(*dialog);
    });
    const size_t questions = shell_->messages.questions.size();
    step.action->Execute();
    Pump();
    EXPECT_EQ(dialogShown, static_cast<bool>(step.dialog));
    if (step.action == windows_->actDelCategory) {
      ASSERT_EQ(shell_->messages.questions.size(), questions + 1);
      EXPECT_EQ(shell_->messages.questions.back(), "Do you want to delete the selected category?");
    }
    step.check();
  }
}

// The category menu's commands act on the focused category: a right-click
// focuses and selects the category clicked, as the task list does with its
// rows, so that "删除" never deletes the category that had the focus before.
TEST_F(MainForm, ARightClickOnACategoryFocusesItForItsMenu) {
  const int a = TPersistentManager::NewCategory("甲", folder_, 1);
  const int b = TPersistentManager::NewCategory("乙", folder_, 1);
  CloseProgram();
  OpenProgram();
  TFrameExplorer& explorer = *form_->FrameExplorer;
  TVirtualStringTree& tree = *explorer.vstExplorer;
  explorer.SelectNodeByID(a);
  Pump();
  PVirtualNode clicked = nullptr;
  for (PVirtualNode node = tree.GetFirst(); node != nullptr; node = tree.GetNext(node)) {
    auto* category = dynamic_cast<TConvertedNode*>(explorer.NodeObject(node));
    if (category != nullptr && category->CategoryId() == b) clicked = node;
  }
  ASSERT_NE(clicked, nullptr);
  const RECT row = tree.GetDisplayRect(clicked);
  SendMessageW(tree.Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(row.left + 30, (row.top + row.bottom) / 2));
  Pump();
  EXPECT_EQ(tree.FocusedNode(), clicked);
  EXPECT_TRUE(tree.Selected(clicked));
  ASSERT_NE(explorer.FocusedObject(), nullptr);
  EXPECT_EQ(explorer.FocusedObject()->GetCaption(0), "乙");

  shell_->messages.answer = true;
  UpdateActions();
  ASSERT_TRUE(windows_->actDelCategory->Enabled());
  windows_->actDelCategory->Execute();
  Pump();
  std::vector<TCategoryRow> left;
  TPersistentManager::LoadConvertedNodes(1, left);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].id, a);
}

// A category command whose write fails (a full disk, a locked file) leaves
// the tree showing what the database holds, and the database whole.
TEST_F(MainForm, ACategoryChangeThatCannotBeStoredLeavesTreeAndDatabaseAgreeing) {
  const int films = TPersistentManager::NewCategory("影片", folder_, 1);
  const int kids = TPersistentManager::NewCategory("儿童", folder_, films);
  for (const int category : {films, kids}) {
    TConversionSettings settings;
    settings.SetSourceFile(MediaPath("clip.avi"));
    TPersistentManager::FinishDbTask(TPersistentManager::NewDbTask(settings), settings, 1, category, {"一行"});
  }
  CloseProgram();
  OpenProgram();
  TFrameExplorer& explorer = *form_->FrameExplorer;
  const unsigned nodes = explorer.vstExplorer->TotalCount();
  TASQLite3DB& db = module_->Database().dbConfig;
  auto stored = [&db] {
    return db.QueryFirstValue("select group_concat(ID||':'||Category, ' ') from categories") + " / " +
           db.QueryFirstValue("select count(*) from conversions");
  };
  const std::string before = stored();
  db.ExecuteSQL("create trigger noupdate before update on categories begin select raise(abort, 'disk I/O error'); end");
  db.ExecuteSQL("create trigger nodelete before delete on conversions when old.CategoryId=" + std::to_string(kids) +
                " begin select raise(abort, 'disk I/O error'); end");
  shell_->messages.answer = true;
  test::TWindowOperator operate(L"TFormCategory", [&](HWND window) {
    auto* dialog = dynamic_cast<TFormCategory*>(TWinControl::FindControl(window));
    if (dialog == nullptr) return;
    SetWindowTextW(dialog->edtName->Handle(), L"改名");
    TActionList::UpdateAll();
    PostMessageW(dialog->btnOk->Handle(), BM_CLICK, 0, 0);
  });
  for (TAction* action : {windows_->actCategoryProp, windows_->actDelCategory}) {
    SCOPED_TRACE(action->Name());
    explorer.SelectNodeByID(films);
    Pump();
    const size_t errors = g_errors.size();
    try {
      action->Execute();
    } catch (const std::exception& error) {
      g_errors.push_back(error.what());
    }
    Pump();
    ASSERT_EQ(g_errors.size(), errors + 1);  // the failure is told
    EXPECT_NE(g_errors.back().find("disk I/O error"), std::string::npos) << g_errors.back();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(explorer.vstExplorer->TotalCount(), nodes);
    explorer.SelectNodeByID(films);
    Pump();
    ASSERT_NE(explorer.FocusedObject(), nullptr);
    EXPECT_EQ(explorer.FocusedObject()->GetCaption(0), "影片");
  }
  g_errors.clear();
}

TEST_F(MainForm, TheContextCommandsFollowTheSelectionAndTheFocusedNode) {
  const int sub = TPersistentManager::NewCategory("子分类", folder_, 1);
  CloseProgram();
  OpenProgram();
  AddFinishedTask("a.avi");
  AddFinishedTask("b.avi");
  struct Case {
    const char* name;
    int category;  // 0: the running-tasks root
    int rows;      // selected from the first
    bool openSource, openConverted, rename, deleteTask, deleteCategory;
  } cases[] = {
      {"running list", 0, 0, false, false, false, false, false},
      {"root category, nothing selected", 1, 0, false, false, false, false, false},
      {"root category, one row", 1, 1, true, true, true, true, false},
      {"root category, two rows", 1, 2, false, false, false, true, false},
      {"sub-category", sub, 0, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.category == 0) form_->FrameExplorer->SelectNode(static_cast<PVirtualNode>(Root().Node()));
    else form_->FrameExplorer->SelectNodeByID(c.category);
    Pump();
    SelectRows(c.rows);
    UpdateActions();
    EXPECT_EQ(windows_->actOpenSource->Enabled(), c.openSource);
    EXPECT_EQ(windows_->actOpenConverted->Enabled(), c.openConverted);
    EXPECT_EQ(windows_->actRename->Enabled(), c.rename);
    EXPECT_EQ(windows_->actDelTask->Enabled(), c.deleteTask);
    EXPECT_EQ(windows_->actDelCategory->Enabled(), c.deleteCategory);
    // Rename changes nothing, whatever is selected.
    const size_t rows = List().vstTaskList->TotalCount();
    windows_->actRename->Execute();
    Pump();
    EXPECT_EQ(List().vstTaskList->TotalCount(), rows);
    EXPECT_TRUE(shell_->explorer.opened.empty());
    EXPECT_TRUE(shell_->explorer.commands.empty());
    EXPECT_EQ(TPersistentManager::LoadConvertedTask(1).size(), 2u);
  }
}

TEST_F(MainForm, TheDeleteKeyDeletesTheSelectedRowsAndNothingWithoutASelection) {
  AddFinishedTask("a.avi");
  form_->FrameExplorer->SelectNodeByID(1);
  Pump();
  ASSERT_EQ(List().vstTaskList->TotalCount(), 1u);
  struct Case {
    const char* name;
    int rows;
    bool asked;
    size_t left;
  } cases[] = {{"nothing selected", 0, false, 1}, {"one row selected", 1, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectRows(c.rows);
    test::TWindowOperator operate(L"TFormDelete", [](HWND window) {
      if (auto* dialog = dynamic_cast<TFormDelete*>(TWinControl::FindControl(window)))
        PostMessageW(dialog->btnYes->Handle(), BM_CLICK, 0, 0);
    });
    SendMessageW(List().vstTaskList->Handle(), WM_KEYDOWN, VK_DELETE, 0);
    Pump();
    EXPECT_EQ(operate.Done(), c.asked);
    EXPECT_EQ(TPersistentManager::LoadConvertedTask(1).size(), c.left);
    EXPECT_EQ(List().vstTaskList->TotalCount(), c.left);
  }
}

TEST_F(MainForm, TheCategoryDialogRefusesBlankNamesAndFolders) {
  const std::string folder = folder_ + "\\分类";
  struct Case {
    std::string name, folder;
    bool accepted;
  } cases[] = {
      {"", folder, false},        {"   ", folder, false}, {"名称", "", false},
      {"名称", "   ", false}, {"  名称 ", " " + folder + " ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\", \"" + c.folder + "\"");
    bool offered = !c.accepted;
    test::TWindowOperator operate(L"TFormCategory", [&offered](HWND window) {
      auto* dialog = dynamic_cast<TFormCategory*>(TWinControl::FindControl(window));
      if (dialog == nullptr) return;
      TActionList::UpdateAll();
      offered = dialog->actOk->Enabled() && IsWindowEnabled(dialog->btnOk->Handle());
      PostMessageW((offered ? dialog->btnOk : dialog->btnCancel)->Handle(), BM_CLICK, 0, 0);
    });
    std::string name = c.name, path = c.folder;
    const bool accepted = ExecuteCategoryDialog(name, path, false);
    ASSERT_TRUE(operate.Done());
    EXPECT_EQ(offered, c.accepted);
    EXPECT_EQ(accepted, c.accepted);
    if (c.accepted) {
      EXPECT_EQ(name, "名称");
      EXPECT_EQ(path, folder);
    }
  }
}

TEST_F(MainForm, TheDeleteDialogStopsActiveTasksDeletesTheOthersOrCancels) {
  // Tasks of the running list in the two states, without a conversion.
  auto add = [this](TAVTaskStatus status, const std::string& target) -> TAVTask& {
    auto settings = std::make_unique<TConversionSettings>();
    settings->SetSourceFile(MediaPath("clip.avi"));
    settings->SetTargetFile(TempPath(target));
    std::ofstream(Utf8Path(settings->TargetFile())) << "partial";
    auto made = std::make_unique<TConvertingTask>(std::move(settings), &List());
    TAVTask& task = *made;
    task.SetID(TPersistentManager::NewDbTask(task.Settings()));
    task.SetStatus(status);
    task.SetCategory(&Root());
    Root().AppendTask(std::move(made));
    List().AddRow(task);
    return task;
  };
  TAVTask& active = add(stPaused, "del-active.avi");
  // A conversion that wrote its target and failed: the source ends early.
  TAVTask& ended = StartConversion("truncated.mp4", "del-ended.avi");
  ASSERT_TRUE(PumpUntil([&ended] { return ended.Status() == stError && !ended.Converter().Running(); }));
  const std::string endedTarget = ended.Settings().TargetFile();
  ASSERT_TRUE(std::filesystem::exists(Utf8Path(endedTarget)));
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "cancel");
    List().vstTaskList->SelectAll();
    bool source = true, target = false;
    test::TWindowOperator operate(L"TFormDelete", [&](HWND window) {
      auto* dialog = dynamic_cast<TFormDelete*>(TWinControl::FindControl(window));
      if (dialog == nullptr) return;
      source = dialog->chkSource->Checked();
      target = dialog->chkTarget->Checked();
      PostMessageW((yes ? dialog->btnYes : dialog->btnNo)->Handle(), BM_CLICK, 0, 0);
    });
    windows_->actDelTask->Execute();
    EXPECT_TRUE(operate.Done());
    EXPECT_FALSE(source);
    EXPECT_TRUE(target);
    if (!yes) {
      EXPECT_EQ(Root().Tasks().size(), 2u);
      EXPECT_EQ(active.Status(), stPaused);
      EXPECT_TRUE(std::filesystem::exists(Utf8Path(endedTarget)));
    }
  }
  // The paused task was stopped and stays; the failed one is gone with the
  // target it wrote, not its source.
  ASSERT_EQ(Root().Tasks().size(), 1u);
  EXPECT_EQ(Root().Tasks()[0].get(), &active);
  EXPECT_EQ(active.Status(), stError);
  EXPECT_EQ(List().vstTaskList->TotalCount(), 1u);
  const std::vector<TStoredTask> unfinished = TPersistentManager::LoadConvertingTask();
  ASSERT_EQ(unfinished.size(), 1u);
  EXPECT_EQ(unfinished[0].id, active.ID());
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(endedTarget)));
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(active.Settings().TargetFile())));
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(MediaPath("clip.avi"))));
}

TEST_F(MainForm, UnfinishedTasksComeBackAfterARestart) {
  TAVTask& task = StartConversion("clip.mp4", "restart.avi");
  const std::int64_t id = task.ID();
  task.Stop();
  CloseProgram();
  OpenProgram();
  ASSERT_EQ(Root().Tasks().size(), 1u);
  TAVTask& restored = *Root().Tasks()[0];
  EXPECT_EQ(restored.ID(), id);
  EXPECT_EQ(restored.Status(), stError);
  ASSERT_NE(List().RowOf(restored), nullptr);
  ClickRow(restored);
  UpdateActions();
  ASSERT_TRUE(form_->actStartTask->Enabled());
  form_->actStartTask->Execute();
  ASSERT_TRUE(PumpUntil([this] { return Root().Tasks().empty(); }));
  EXPECT_EQ(TPersistentManager::LoadConvertedTask(1).size(), 1u);
}

#ifdef LUMIVARTA_TEST_SKINNED
// This test program holds the internal skin, as the program does.
TEST_F(MainForm, TheInternalSkinIsOnAndTheWindowAndItsDialogsAreSkinned) {
  ASSERT_NE(form_->sSkinManager1, nullptr);
  EXPECT_TRUE(form_->sSkinManager1->IsDefault());
  EXPECT_TRUE(form_->sSkinManager1->Active());
  EXPECT_EQ(form_->sSkinManager1->SkinName(), kInternalSkinName);
  EXPECT_EQ(form_->SkinStatus(), "");
  EXPECT_TRUE(QueryWndSkinCommand(form_->Handle(), SkinCmdIsSkinned));
  // A dialog made later is skinned by the creation hook, without a word in it.
  auto about = MakeForm<TFormAbout>(Application);
  about->Show();
  Application->ProcessMessages();
  EXPECT_TRUE(QueryWndSkinCommand(about->Handle(), SkinCmdIsSkinned));
  about->Hide();
}

// One bitmap handed to the layered-window function: a cover of a form in a
// skin change's cross-fade.
struct LayeredFrame {
  HWND Window = nullptr;
  int Alpha = 0;
  SIZE Size{};
};
std::vector<LayeredFrame> g_layeredFrames;
BOOL WINAPI RecordLayeredFrame(HWND window, HDC, POINT*, SIZE* size, HDC, POINT*, COLORREF, BLENDFUNCTION* blend,
                               DWORD) {
  g_layeredFrames.push_back({window, blend != nullptr ? blend->SourceConstantAlpha : -1,
                             size != nullptr ? *size : SIZE{}});
  return TRUE;
}

// Keys typed into the next menu that opens: the first item's sub-menu, then
// down it by steps, then Enter.
int g_skinSteps = 0;
void CALLBACK ChooseInSkinList(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, timer);
  std::vector<WPARAM> keys = {VK_DOWN, VK_RIGHT};
  keys.insert(keys.end(), static_cast<size_t>(g_skinSteps), VK_DOWN);
  keys.push_back(VK_RETURN);
  for (WPARAM key : keys) PostMessageW(popup, WM_KEYDOWN, key, 0);
}

// The title bar's picture: the top rows of the window.
std::vector<std::uint8_t> TitlePicture(HWND window) {
  const RgbaImage image = CaptureWindow(window);
  const size_t rows = std::min<size_t>(static_cast<size_t>(image.height), 20);
  return std::vector<std::uint8_t>(image.pixels.begin(),
                                   image.pixels.begin() + static_cast<std::ptrdiff_t>(rows * image.width * 4));
}

// A skin picked in the main window's system menu re-skins the main window
// and the open wizard, each fading its new look in over the old; the internal
// skin picked there brings the first look back.
TEST_F(MainForm, ASkinPickedInTheSystemMenuReskinsEveryOpenWindow) {
  TsSkinManager& manager = *form_->sSkinManager1;
  manager.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
  manager.AnimEffects().SkinChanging.Active = true;
  manager.AnimEffects().SkinChanging.Time = 96;
  auto* provider = reinterpret_cast<TsSkinProvider*>(SendSkinCommandToWnd(form_->Handle(), SkinCmdGetProvider));
  ASSERT_NE(provider, nullptr);
  provider->MakeSkinMenu = true;
  std::unique_ptr<TFormNewConversion> wizard(
      new TFormNewConversion(nullptr, module_->ProfileList(), AVConfiguration()));
  wizard->Show();
  Pump(30);
  const HWND windows[] = {form_->Handle(), wizard->Handle()};
  std::vector<std::uint8_t> first[2];
  for (int i = 0; i < 2; ++i) first[i] = TitlePicture(windows[i]);
  const UpdateLayeredWindowProc saved = ReplaceLayeredUpdate(&RecordLayeredFrame);
  // The list: Lumivarta Dark, Lumivarta Light (internal), Lumivarta Teal.
  const auto pick = [&](int steps) {
    g_layeredFrames.clear();
    SetForegroundWindow(form_->Handle());
    g_skinSteps = steps;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ChooseInSkinList);
    SendMessageW(form_->Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
    KillTimer(nullptr, timer);
    Pump(30);
  };
  pick(2);
  EXPECT_EQ(manager.SkinName(), "Lumivarta Teal");
  CaptureWindowToPng(form_->Handle(), "SkinPickedMainWindow.png");
  CaptureWindowToPng(wizard->Handle(), "SkinPickedWizard.png");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "main window" : "wizard");
    EXPECT_NE(TitlePicture(windows[i]), first[i]) << "the frame kept the old skin";
    // The window's cover, its size, faded in from nothing to opaque.
    RECT r{};
    GetWindowRect(windows[i], &r);
    std::vector<int> alphas;
    for (const LayeredFrame& f : g_layeredFrames)
      if (f.Size.cx == r.right - r.left && f.Size.cy == r.bottom - r.top) alphas.push_back(f.Alpha);
    ASSERT_GE(alphas.size(), 3u);
    EXPECT_EQ(alphas.front(), 0);
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
  }
  pick(1);
  ReplaceLayeredUpdate(saved);
  EXPECT_EQ(manager.SkinName(), kInternalSkinName);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(TitlePicture(windows[i]), first[i]) << (i == 0 ? "main window" : "wizard");
  wizard->Hide();
}

// The pixels of icon drawn at side x side over white, BGRA (blue in the low
// byte), top row first.
std::vector<std::uint32_t> IconOverWhite(HICON icon, int side) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = side;
  format.bmiHeader.biHeight = -side;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<std::uint32_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0xFFFFFFFFu);
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
  GdiFlush();
  std::copy_n(static_cast<const std::uint32_t*>(bits), pixels.size(), pixels.begin());
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return pixels;
}

// How many pixels of icon drawn at side x side over white differ from the
// About box's product picture painted at that size.
size_t DifferingFromProductPicture(HICON icon, int side) {
  const std::vector<std::uint32_t> drawn = IconOverWhite(icon, side);
  const std::vector<std::uint32_t> painted = PaintProgramPixels(TProgramImage::ProductPicture, side);
  size_t differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    const unsigned a = painted[i] >> 24;
    for (int shift : {0, 8, 16}) {
      const int expected = static_cast<int>(((painted[i] >> shift & 0xFF) * a + 255 * (255 - a)) / 255);
      if (std::abs(static_cast<int>(drawn[i] >> shift & 0xFF) - expected) > 3) {
        ++differing;
        break;
      }
    }
  }
  return differing;
}

// The program file's icon (its first icon resource) is the About box's
// product picture, 32-bit with alpha, at the small and the large size.
TEST_F(MainForm, TheProgramsIconIsTheProductPictureOfTheAboutBox) {
  for (int side : {16, 32, 48}) {
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << side;
    EXPECT_EQ(DifferingFromProductPicture(icon, side), 0u) << side << " x " << side;
    DestroyIcon(icon);
  }
}

// The skin's icons of the program, taken from its file at start, are the
// program's own, small and large.
TEST_F(MainForm, TheSkinsProgramIconsAreThoseOfTheProgramFile) {
  const TProgramIcons& icons = ProgramIcons();
  const std::pair<void*, int> expected[] = {{icons.Small, GetSystemMetrics(SM_CXSMICON)},
                                            {icons.Large, GetSystemMetrics(SM_CXICON)}};
  for (const auto& [icon, side] : expected) {
    ASSERT_NE(icon, nullptr) << side;
    EXPECT_EQ(DifferingFromProductPicture(static_cast<HICON>(icon), side), 0u) << side << " x " << side;
  }
}

// Where the product picture at 16 x 16 (the program's small icon) lies in
// picture within area, found by its opaque pixels (its soft edge blends with
// the title under it); {-1, -1} when it is nowhere there.
POINT FindSmallProductPicture(const RgbaImage& picture, const RECT& area) {
  constexpr int kSide = 16;
  const std::vector<std::uint32_t> painted = PaintProgramPixels(TProgramImage::ProductPicture, kSide);
  for (int top = std::max<int>(area.top, 0); top + kSide <= std::min<int>(area.bottom, picture.height); ++top)
    for (int left = std::max<int>(area.left, 0); left + kSide <= std::min<int>(area.right, picture.width); ++left) {
      bool same = true;
      for (int i = 0; i < kSide * kSide && same; ++i) {
        const std::uint32_t p = painted[static_cast<size_t>(i)];
        if (p >> 24 != 0xFF) continue;
        const size_t at = (static_cast<size_t>(top + i / kSide) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(left + i % kSide)) * 4;
        const int seen[] = {picture.pixels[at + 2], picture.pixels[at + 1], picture.pixels[at]};  // B G R
        for (int c = 0; c < 3 && same; ++c) same = std::abs(seen[c] - static_cast<int>(p >> (8 * c) & 0xFF)) <= 8;
      }
      if (same) return {left, top};
    }
  return {-1, -1};
}

// The main window's skinned title bar shows the program's icon at its
// top-left, in the place of the title icon, as the screen shows it: in a
// window of its own size and maximized, as the program opens.
TEST_F(MainForm, TheMainWindowsTitleBarShowsTheProgramsIconAtItsTopLeft) {
  auto* provider = reinterpret_cast<TsSkinProvider*>(SendSkinCommandToWnd(form_->Handle(), SkinCmdGetProvider));
  ASSERT_NE(provider, nullptr);
  for (int show : {SW_RESTORE, SW_MAXIMIZE}) {
    SCOPED_TRACE(show == SW_RESTORE ? "restored" : "maximized");
    ShowWindow(form_->Handle(), show);
    Pump(20);
    ASSERT_TRUE(TitleIconVisible(*provider));
    const RECT place = GetIconRect(*provider);  // from the window's top-left
    EXPECT_EQ(place.right - place.left, 16);
    EXPECT_EQ(place.bottom - place.top, 16);
    RECT window{}, seen{};
    GetWindowRect(form_->Handle(), &window);
    ASSERT_TRUE(CapturedBounds(form_->Handle(), seen));
    const RgbaImage picture = CaptureWindow(form_->Handle());
    ASSERT_GT(picture.width, 0);
    // The picture's top-left is that of what is seen of the window.
    const POINT expected{window.left + place.left - seen.left, window.top + place.top - seen.top};
    const int titleBottom = window.top - seen.top + provider->CaptionHeight(true) + 8;
    const POINT found = FindSmallProductPicture(picture, {0, 0, picture.width / 4, titleBottom});
    EXPECT_EQ(found.x, expected.x);
    EXPECT_EQ(found.y, expected.y);
    // At the left end, inside the title band.
    EXPECT_GE(expected.x, 0);
    EXPECT_LT(expected.x, 16);
    EXPECT_GE(expected.y, 0);
    EXPECT_LE(expected.y + 16, titleBottom);
    if (show == SW_MAXIMIZE) CaptureWindowToPng(form_->Handle(), "MainWindowTitleIcon.png");
  }
  ShowWindow(form_->Handle(), SW_RESTORE);
}

// The wizard is a dialog: its skinned title has no icon, as the system's own
// dialogs. It stands on the task bar and in Alt+Tab through the main window,
// as the program runs it (the main window on the task bar), and that window
// carries the program's icon, large and small.
TEST_F(MainForm, TheWizardsTitleHasNoIconAndItsTaskBarWindowCarriesTheProgramsIcon) {
  CloseProgram();
  struct OnTaskBar {
    OnTaskBar() { Application->SetMainFormOnTaskBar(true); }
    ~OnTaskBar() { Application->SetMainFormOnTaskBar(false); }
  } onTaskBar;
  OpenProgram();
  std::unique_ptr<TFormNewConversion> wizard(
      new TFormNewConversion(nullptr, module_->ProfileList(), AVConfiguration()));
  wizard->Show();
  Pump(20);
  auto* provider = reinterpret_cast<TsSkinProvider*>(SendSkinCommandToWnd(wizard->Handle(), SkinCmdGetProvider));
  ASSERT_NE(provider, nullptr);
  EXPECT_FALSE(TitleIconVisible(*provider));
  const RgbaImage picture = CaptureWindow(wizard->Handle());
  ASSERT_GT(picture.width, 0);
  const POINT found = FindSmallProductPicture(picture, {0, 0, picture.width, provider->CaptionHeight(true) + 8});
  EXPECT_EQ(found.x, -1) << "an icon at " << found.x << ", " << found.y;

  HWND wizardWindow = wizard->Handle();
  HWND shown = (GetWindowLongW(wizardWindow, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0
                   ? wizardWindow
                   : GetAncestor(wizardWindow, GA_ROOTOWNER);
  EXPECT_EQ(shown, form_->Handle());
  const std::pair<WPARAM, int> icons[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON)},
                                          {ICON_SMALL2, GetSystemMetrics(SM_CXSMICON)}};
  for (const auto& [which, side] : icons) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(shown, WM_GETICON, which, 0));
    ASSERT_NE(icon, nullptr) << side;
    EXPECT_EQ(DifferingFromProductPicture(icon, side), 0u) << side << " x " << side;
  }
  wizard->Hide();
}

// The screen's pixels of a rectangle (screen coordinates) inside window, read
// as the user sees them, nothing raised or repainted for the reading.
std::vector<std::uint8_t> ScreenPixels(HWND window, const RECT& part) {
  std::vector<std::uint8_t> pixels;
  RECT at{};
  GetWindowRect(window, &at);
  const RgbaImage shot = CaptureScreenOver(window);
  RECT in{part.left - at.left, part.top - at.top, part.right - at.left, part.bottom - at.top};
  const RECT all{0, 0, shot.width, shot.height};
  if (!IntersectRect(&in, &in, &all)) return pixels;
  for (int y = in.top; y < in.bottom; ++y) {
    const auto row = shot.pixels.begin() + std::ptrdiff_t((y * shot.width + in.left) * 4);
    pixels.insert(pixels.end(), row, row + std::ptrdiff_t((in.right - in.left) * 4));
  }
  return pixels;
}

// The mouse as the system moves it: the cursor goes to the point and the
// window under it hears of the move.
void MoveMouseTo(POINT at) {
  SetCursorPos(at.x, at.y);
  HWND under = WindowFromPoint(at);
  POINT client = at;
  ScreenToClient(under, &client);
  SendMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
}

// What the skin draws hot in the running main window and wizard: the tool
// bar's button and the wizard's push button (the one control of the wizard
// the skin gives a handler) look hot while the mouse is over them and as
// before once it has moved on to a place of the window that has no hot look.
TEST_F(MainForm, TheHotLookComesAndGoesAsTheMouseMovesInTheMainWindowAndTheWizard) {
  TsSkinManager& manager = *form_->sSkinManager1;
  ASSERT_TRUE(manager.Active());
  // No hint window comes over what is read.
  const bool showHint = Application->ShowHint();
  Application->SetShowHint(false);
  std::unique_ptr<TFormNewConversion> wizard(
      new TFormNewConversion(nullptr, module_->ProfileList(), AVConfiguration()));
  wizard->EditProfile = [](TComponent*, TAVProfile*&) {};
  wizard->Show();
  test::Choose(wizard->CategoryBox(), wizard->CategoryBox()->Items().IndexOf("MP4"));
  TActionList::UpdateAll();
  Pump(30);
  TButton& edit = *wizard->EditProfileButton();
  ASSERT_TRUE(edit.Enabled()) << "a custom profile can be edited";
  ASSERT_TRUE(QueryWndSkinCommand(edit.Handle(), SkinCmdIsSkinned)) << "the skin gives the push button its handler";
  TsToolBar& bar = *form_->sToolBar1;
  const auto screenRect = [](HWND window, RECT r) {
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const auto below = [](HWND window, int dy) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.left + 8, r.bottom + dy};
  };
  struct Case {
    const char* name;
    TCustomForm* window;
    RECT place;    // screen coordinates of what looks hot
    POINT away;    // a place of the same window without a hot look
    HWND hovered;  // the skin manager's hovered window while the mouse is over it, if any
  };
  RECT editRect{};
  GetWindowRect(edit.Handle(), &editRect);
  const Case cases[] = {
      {"wizard's push button", wizard.get(), editRect, below(edit.Handle(), 12), edit.Handle()},
      {"main window's tool button", form_, screenRect(bar.Handle(), bar.ButtonRect(0)), below(bar.Handle(), 40),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.window == form_) wizard->Hide();
    SetForegroundWindow(c.window->Handle());
    MoveMouseTo(c.away);
    Pump(30);
    const std::vector<std::uint8_t> cold = ScreenPixels(c.window->Handle(), c.place);
    ASSERT_FALSE(cold.empty()) << "not on the screen";
    MoveMouseTo(POINT{(c.place.left + c.place.right) / 2, (c.place.top + c.place.bottom) / 2});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixels(c.window->Handle(), c.place) != cold; },
                          std::chrono::seconds(5)))
        << "the mouse is over it and it does not look hot";
    if (c.hovered != nullptr) {
      EXPECT_EQ(manager.HoveredWnd(), c.hovered);
    }
    MoveMouseTo(c.away);
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixels(c.window->Handle(), c.place) == cold; },
                          std::chrono::seconds(5)))
        << "the mouse has left it and it still looks hot";
    if (c.hovered != nullptr) {
      EXPECT_NE(manager.HoveredWnd(), c.hovered);
    }
  }
  SetCursorPos(0, 0);
  Application->SetShowHint(showHint);
}
#else
TEST_F(MainForm, WithoutAnySkinTheWindowRunsUnskinnedAndSaysSo) {
  // This test program holds no internal skin and no skin folder is found.
  ASSERT_NE(form_->sSkinManager1, nullptr);
  EXPECT_TRUE(form_->sSkinManager1->IsDefault());
  EXPECT_FALSE(form_->sSkinManager1->Active());
  EXPECT_FALSE(form_->sSkinManager1->AnimEffects().Minimizing.Active);
  EXPECT_EQ(form_->SkinStatus(), "No skin could be loaded: the program runs unskinned");
  ASSERT_NE(form_->sHintManager1, nullptr);
  EXPECT_EQ(form_->sHintManager1->Name(), "sHintManager1");
  EXPECT_EQ(form_->sHintManager1->SkinSection, "HINT");
  EXPECT_EQ(form_->sHintManager1->HintKind.Style, TsHintStyle::hsEllipse);
  // The window still works: a command of its menu.
  form_->actShutdown->Execute();
  form_->actShutdown->Execute();
}
#endif

TEST_F(MainForm, ShutdownWhenDoneIsMirroredByItsMenuTick) {
  const bool before = AVConfiguration().ShutdownWhenDone();
  for (int i = 1; i <= 2; ++i) {
    form_->actShutdown->Execute();
    EXPECT_EQ(AVConfiguration().ShutdownWhenDone(), i == 1 ? !before : before);
    EXPECT_EQ(form_->mniShutdown->Checked(), AVConfiguration().ShutdownWhenDone());
  }
}

TEST_F(MainForm, ADroppedFileOpensTheWizardOnlyForASingleFile) {
  // While dragging over the task list: one file is taken, two or more are
  // refused.
  IDropTarget* target = form_->dropFile->DropTarget();
  const POINT origin = List().vstTaskList->ClientToScreen({20, 30});
  const POINTL at{origin.x, origin.y};
  test::FileDataObject one({L"C:\\媒体\\a.avi"}), two({L"C:\\a.avi", L"C:\\b.avi"}),
      three({L"C:\\a.avi", L"C:\\b.avi", L"C:\\c.avi"});
  const struct {
    test::FileDataObject* data;
    DWORD effect;
  } drags[] = {{&one, DROPEFFECT_LINK}, {&two, DROPEFFECT_NONE}, {&three, DROPEFFECT_NONE}};
  for (const auto& drag : drags) {
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    EXPECT_EQ(target->DragEnter(drag.data, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, drag.effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    target->DragOver(0, at, &effect);
    EXPECT_EQ(effect, drag.effect);
    target->DragLeave();
  }
  Pump();
  EXPECT_TRUE(wizardFiles_.empty());

  DWORD effect = DROPEFFECT_COPY;
  form_->dropFileDrop(form_->dropFile, {"C:\\媒体\\a.avi"}, POINT{5, 5}, effect);
  Pump();
  ASSERT_EQ(wizardFiles_.size(), 1u);
  EXPECT_EQ(wizardFiles_[0], "C:\\媒体\\a.avi");
  ASSERT_TRUE(PumpUntil([this] { return Root().Tasks().empty() || Root().Tasks()[0]->Status() != stRunning; }));
}

TEST_F(MainForm, ScreenshotWithARunningTask) {
  TAVTask& task = StartConversion("clip.mp4", "shot.avi");
  ClickRow(task);
  Pump(5);
  RgbaImage picture = CaptureWindow(form_->Handle());
  EXPECT_EQ(task.Status(), stRunning);  // still converting when the picture was taken
  ASSERT_GT(picture.width, 400);
  EXPECT_TRUE(WritePng(picture, "MainFormRunningTask.png"));
  ASSERT_TRUE(PumpUntil([this] { return Root().Tasks().empty(); }));
}

}  // namespace
}  // namespace lv
