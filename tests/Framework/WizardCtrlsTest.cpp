// The framework's dialog pieces under Windows: the wizard and its buttons,
// the settings tree showing pages, the desktop alert, the file drop target
// and the version resource.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "DesktopAlert.h"
#include "DropTarget.h"
#include "Forms.h"
#include "FileDataObject.h"
#include "FrameworkTestSupport.h"
#include "SettingsTree.h"
#include "StdCtrls.h"
#include "TextWin32.h"
#include "VersionInfo.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"

namespace {

using namespace lv;
using framework_test::FreeWatcher;
using framework_test::PumpUntil;

// Collects errors reported through the shared application environment; the drop target test
// expects it to stay empty, so anything the framework reports during that test fails it.
std::vector<std::string> g_errors;

const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment(&g_errors));

// Runs the message loop for the whole of ms: the predicate never holds, so PumpUntil only stops at
// its time limit.
void Pump(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// ---- Wizard

// The new-conversion wizard's shape: a settings page with Next, Finish and
// Cancel, and a filter page with Back, Finish and Cancel.
struct WizardFixture {
  // Members are built in declaration order, so the form exists before the wizard and pages take
  // form.get() as their owner; only the form is held by the unique_ptr.
  std::unique_ptr<TForm> form{new TForm(nullptr)};
  TWizard* wizard = new TWizard(form.get());
  TWizardPage* settings = new TWizardPage(form.get());
  TWizardPage* filters = new TWizardPage(form.get());
  std::vector<std::string> events;

  // The event lambdas capture this, so a WizardFixture must stay where it was built; a copy or
  // move would leave them writing to the old object.
  WizardFixture() {
    form->SetClientSize(480, 360);
    wizard->SetParent(form.get());
    wizard->SetAlign(TAlign::alClient);
    wizard->ButtonBack()->SetCaption("< 返回");
    wizard->ButtonNext()->SetCaption("更多设置");
    wizard->ButtonFinish()->SetCaption("开始转换(&s)");
    wizard->ButtonFinish()->SetModalResult(mrOk);
    wizard->ButtonCancel()->SetCaption("放弃");
    wizard->ButtonCancel()->SetModalResult(mrCancel);
    settings->SetWizard(wizard);
    settings->SetTitle("转换向导");
    settings->SetVisibleButtons(bkNext | bkFinish | bkCancel);
    filters->SetWizard(wizard);
    filters->SetTitle("高级设置");
    filters->SetVisibleButtons(bkBack | bkFinish | bkCancel);
    for (TWizardPage* page : {settings, filters}) {
      const std::string name = page == settings ? "settings" : "filters";
      // name is captured by value because the loop's string dies at the end of each pass.
      page->OnEnterPage = [this, name](TObject*, TWizardPage*) { events.push_back("enter " + name); };
      page->OnExitPage = [this, name](TObject*, TWizardPage*) { events.push_back("exit " + name); };
      page->OnFinishButtonClick = [this, name](TObject*, bool&) { events.push_back("finish " + name); };
    }
    wizard->OnActivePageChanged = [this](TObject*) { events.push_back("changed"); };
    form->Show();
  }

  // What the user sees of a button: shown, and clickable.
  bool Shows(TWizardButtonKind kind) const { return IsWindowVisible(wizard->Button(kind)->Handle()) != 0; }
  // A button counts as clickable only when its window is both visible and enabled; a hidden but
  // enabled button is not.
  bool Clickable(TWizardButtonKind kind) const {
    return Shows(kind) && IsWindowEnabled(wizard->Button(kind)->Handle()) != 0;
  }
  // BM_CLICK goes through the button's window as a user's click would, so the wizard's own click
  // handling and the buttons' modal results are exercised.
  void Click(TWizardButtonKind kind) { SendMessageW(wizard->Button(kind)->Handle(), BM_CLICK, 0, 0); }
};

TEST(Wizard, ButtonsFollowThePageAndNextAndBackMoveBetweenPages) {
  WizardFixture f;
  ASSERT_EQ(f.wizard->ActivePage(), f.settings);
  EXPECT_TRUE(f.settings->Showing());
  EXPECT_FALSE(f.filters->Showing());
  EXPECT_GT(f.settings->Top(), 0);  // below the header
  EXPECT_FALSE(f.Shows(bkBack));
  EXPECT_TRUE(f.Clickable(bkNext));
  EXPECT_TRUE(f.Clickable(bkFinish));
  EXPECT_TRUE(f.Clickable(bkCancel));
  // A caption wider than a button widens it, and the others make room.
  f.wizard->ButtonCancel()->SetCaption("A caption much wider than a button");
  EXPECT_GT(f.wizard->ButtonCancel()->Width(), 75);
  // After Cancel widens, Finish's right edge must not pass Cancel's left edge, so the row is laid
  // out again rather than overlapping.
  EXPECT_LE(f.wizard->ButtonFinish()->Left() + f.wizard->ButtonFinish()->Width(), f.wizard->ButtonCancel()->Left());

  // The page turns Next and Finish off while it is not ready.
  f.settings->EnableButtons(bkNext | bkFinish, false);
  EXPECT_FALSE(f.Clickable(bkNext));
  EXPECT_FALSE(f.Clickable(bkFinish));
  EXPECT_TRUE(f.Clickable(bkCancel));
  // With Next disabled, asking the wizard directly for the next page still leaves the settings
  // page active.
  f.wizard->SelectNextPage();
  EXPECT_EQ(f.wizard->ActivePage(), f.settings);
  f.settings->EnableButtons(bkNext | bkFinish, true);

  f.Click(bkNext);
  ASSERT_EQ(f.wizard->ActivePage(), f.filters);
  // One page change logs the old page's exit, then the new page's enter, then the wizard's changed
  // event, in that order.
  EXPECT_EQ(f.events, (std::vector<std::string>{"exit settings", "enter filters", "changed"}));
  EXPECT_TRUE(f.filters->Showing());
  EXPECT_FALSE(f.settings->Showing());
  EXPECT_TRUE(f.Clickable(bkBack));
  EXPECT_FALSE(f.Shows(bkNext));
  // Next shows on the last page only to be disabled: there is nowhere to go.
  f.filters->SetVisibleButtons(bkAllButtons);
  EXPECT_TRUE(f.Shows(bkNext));
  EXPECT_FALSE(f.Clickable(bkNext));

  // A refused change keeps the page.
  f.wizard->OnActivePageChanging = [](TObject*, TWizardPage*, bool& allow) { allow = false; };
  f.Click(bkBack);
  EXPECT_EQ(f.wizard->ActivePage(), f.filters);
  f.wizard->OnActivePageChanging = nullptr;
  f.Click(bkBack);
  EXPECT_EQ(f.wizard->ActivePage(), f.settings);
}

TEST(Wizard, FinishAndCancelAskTheActivePageThenCloseTheFormWithTheirResult) {
  struct Case {
    TWizardButtonKind button;
    bool onFilterPage;
    bool stop;
    TModalResult result;
    std::vector<std::string> events;
  };
  // Each case gives the button, the page to start on, what the filter page's finish handler sets
  // stop to, the form's expected modal result and the events logged; the third case shows
  // stop=true leaves mrNone.
  const Case cases[] = {
      {bkFinish, false, false, mrOk, {"finish settings"}},
      {bkFinish, true, false, mrOk, {"finish filters"}},  // not the settings page's handler
      {bkFinish, true, true, mrNone, {"finish filters"}},  // stopped: the form stays open
      {bkCancel, true, false, mrCancel, {"cancel"}},
  };
  WizardFixture f;
  for (const Case& c : cases) {
    // The fixture is shared by all cases, so the modal result is reset each pass; otherwise an
    // earlier mrOk would hide a case that sets nothing.
    f.form->SetModalResult(mrNone);
    f.wizard->SetActivePage(c.onFilterPage ? f.filters : f.settings);
    f.events.clear();
    // Replaces the fixture's filter handler each pass; c is taken by reference and stays valid
    // while this pass runs.
    f.filters->OnFinishButtonClick = [&f, &c](TObject*, bool& stop) {
      f.events.push_back("finish filters");
      stop = c.stop;
    };
    f.wizard->OnCancelButtonClick = [&f](TObject*, bool&) { f.events.push_back("cancel"); };
    f.Click(c.button);
    // The extra output names the button and page of a failing case.
    EXPECT_EQ(f.form->ModalResult(), c.result) << c.button << " " << c.onFilterPage;
    EXPECT_EQ(f.events, c.events);
  }

  // Shown modally, Finish ends the dialog with OK.
  f.wizard->SetActivePage(f.settings);
  // The form is hidden so ShowModal can show it again; the click is posted, not sent, so it waits
  // in the queue and runs inside ShowModal's own loop.
  f.form->Hide();
  PostMessageW(f.wizard->ButtonFinish()->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(f.form->ShowModal(), mrOk);
}

// ---- Settings tree and page list

TEST(SettingsTree, SelectingANodeShowsItsPageAlsoAfterTheWindowIsMadeAgain) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetClientSize(400, 240);
  auto* tree = new TSettingsTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetAlign(TAlign::alLeft);
  auto* pages = new TPageList(form.get());
  pages->SetParent(form.get());
  pages->SetAlign(TAlign::alClient);
  auto* general = new TPageListPage(form.get());
  general->SetPageList(pages);
  auto* performance = new TPageListPage(form.get());
  performance->SetPageList(pages);
  tree->SetPageList(pages);
  TSettingsTreeNode* generalNode = tree->Add(nullptr, "General", general);
  TSettingsTreeNode* performanceNode = tree->Add(nullptr, "Performance", performance);
  // A child node with no page, used to show that selecting it leaves the page list unchanged.
  TSettingsTreeNode* child = tree->Add(performanceNode, "线程", nullptr);
  int changes = 0;
  tree->OnChange = [&changes](TObject*) { ++changes; };

  // Selecting before the tree has a window already switches the page list, so selection does not
  // wait for the window.
  tree->SetSelected(performanceNode);  // before the tree has a window
  EXPECT_EQ(pages->ActivePage(), performance);
  form->Show();
  EXPECT_TRUE(performance->Showing());
  EXPECT_FALSE(general->Showing());
  // Three items: the two top nodes and the child under Performance.
  EXPECT_EQ(SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 3);

  // The user's selection, as the tree control makes it.
  SendMessageW(tree->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(generalNode->ItemId()));
  EXPECT_EQ(tree->Selected(), generalNode);
  EXPECT_EQ(pages->ActivePage(), general);
  EXPECT_TRUE(general->Showing());
  EXPECT_FALSE(performance->Showing());
  EXPECT_EQ(changes, 2);

  // A node without a page leaves the page shown.
  tree->SetSelected(child);
  EXPECT_EQ(pages->ActivePage(), general);

  // Remaking the tree's window rebuilds its three items, and ItemId then gives the new items the
  // control accepts.
  tree->RecreateWnd();
  EXPECT_EQ(SendMessageW(tree->Handle(), TVM_GETCOUNT, 0, 0), 3);
  SendMessageW(tree->Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(performanceNode->ItemId()));
  EXPECT_EQ(pages->ActivePage(), performance);

  // A page that goes is forgotten by its node.
  delete general;
  EXPECT_EQ(generalNode->Page(), nullptr);
  tree->SetSelected(generalNode);
  EXPECT_EQ(pages->ActivePage(), performance);
}

// The tree's own drawing hears each stage of the tree's paint on the tree's
// canvas; an event that leaves out the default drawing leaves the tree to it.
TEST(SettingsTree, AdvancedCustomDrawPaintsTheTreeInsteadOfTheSystem) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->SetClientSize(300, 200);
  auto* tree = new TSettingsTreeView(form.get());
  tree->SetParent(form.get());
  tree->SetBounds(10, 10, 200, 150);
  for (const char* text : {"视频", "音频", "字幕"}) tree->Add(nullptr, text, nullptr);
  std::vector<TCustomDrawStage> stages;
  tree->OnAdvancedCustomDraw = [&](TSettingsTreeView* sender, const RECT& rect, TCustomDrawStage stage,
                                   bool& defaultDraw) {
    stages.push_back(stage);
    // Only the pre-paint stage fills; later stages are only recorded.
    if (stage != TCustomDrawStage::cdPrePaint) return;
    HBRUSH brush = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(sender->Canvas().Handle(), &rect, brush);
    DeleteObject(brush);
    // Clearing defaultDraw at pre-paint asks the tree not to draw its items over the green fill.
    defaultDraw = false;
  };
  form->Show();
  RedrawWindow(tree->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  framework_test::Pump();
  ASSERT_FALSE(stages.empty());
  EXPECT_EQ(stages.front(), TCustomDrawStage::cdPrePaint);
  const RgbaImage shot = CaptureWindow(tree->Handle());
  RECT client{};
  GetClientRect(tree->Handle(), &client);
  // A point half way across the client area, 8 pixels down, mapped to screen coordinates at 612.
  POINT inside{client.right / 2, 8};
  MapWindowPoints(tree->Handle(), nullptr, &inside, 1);
  RECT window{};
  GetWindowRect(tree->Handle(), &window);
  // The capture covers the whole window, borders included, so the screen point is made relative to
  // the window rectangle; each pixel takes 4 bytes, read as red, green, blue in that order.
  const std::uint8_t* p = &shot.pixels[(size_t(inside.y - window.top) * shot.width + (inside.x - window.left)) * 4];
  EXPECT_EQ(RGB(p[0], p[1], p[2]), RGB(0, 160, 0)) << "the system drew the tree's items over the event's drawing";
}

// ---- Desktop alert

TDesktopAlert* MakeAlert(unsigned displayMs) {
  // No owner: the caller frees the alert, or sets AutoFree as the timing test does.
  auto* alert = new TDesktopAlert(nullptr);
  alert->SetHeaderText("转换完成");
  alert->SetMessageText("C:\\Conversion\\clip.mp4 点我打开文件目录.");
  alert->SetOptions(daoCanClick | daoCanMove | daoCanMoveAnywhere | daoCanClose);
  alert->SetSize(270, 150);
  // Fade in and fade out each last 60 ms; displayMs sets the time shown in between, and tests that
  // keep an alert on screen pass 0.
  alert->StyleHandler().SetStartInterval(60);
  alert->StyleHandler().SetDisplayDuration(displayMs);
  alert->StyleHandler().SetEndInterval(60);
  alert->Image().SetSize(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) alert->Image().ScanLine(y)[x] = 0xFF2060C0u;
  return alert;
}

RECT WindowRect(TDesktopAlert* alert) {
  RECT rect{};
  GetWindowRect(alert->Window()->Handle(), &rect);
  return rect;
}

TEST(DesktopAlert, ShowsInTheBottomRightCornerStacksAndLeavesTheFocusAlone) {
  // The pointer is moved out of the way because a pointer over an alert holds it open.
  SetCursorPos(0, 0);
  std::unique_ptr<TForm> form(new TForm(nullptr));
  form->Show();
  // The form is made active so 659 can check that showing an alert does not take activation from
  // it.
  SetActiveWindow(form->Handle());
  const RECT area = Screen->WorkAreaRect();
  std::unique_ptr<TDesktopAlert> first(MakeAlert(0)), second(MakeAlert(0));
  ASSERT_TRUE(first->Execute());
  EXPECT_FALSE(first->Execute());  // it shows already
  // The alert fades in; its window is fully opaque when AlphaBlendValue reaches 255.
  ASSERT_TRUE(PumpUntil([&] { return first->Window()->AlphaBlendValue() == 255; }, 3000));
  RECT one = WindowRect(first.get());
  EXPECT_EQ(one.right, area.right);
  EXPECT_EQ(one.bottom, area.bottom);
  EXPECT_EQ(one.right - one.left, 270);
  EXPECT_EQ(one.bottom - one.top, 150);
  EXPECT_TRUE(IsWindowVisible(first->Window()->Handle()));
  EXPECT_NE(GetWindowLongW(first->Window()->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(GetActiveWindow(), form->Handle());

  ASSERT_TRUE(second->Execute());
  RECT two = WindowRect(second.get());
  EXPECT_EQ(two.right, area.right);
  // The second alert stacks directly above the first: its bottom edge is the first one's top edge.
  EXPECT_EQ(two.bottom, one.top);

  // The program adds its buttons to the alert's window.
  auto* folder = new TButton(second->Window());
  folder->SetParent(second->Window());
  folder->SetBounds(105, 118, 60, 23);
  folder->SetCaption("Folder");
  EXPECT_TRUE(IsWindowVisible(folder->Handle()));
  Pump(200);
  CaptureWindowToPng(second->Window()->Handle(), "DesktopAlert.png");

  // The first closes; the second keeps its place, and a third takes the
  // place above it.
  first->StyleHandler().SetEndInterval(0);
  first->Close();
  EXPECT_FALSE(first->Showing());
  EXPECT_FALSE(IsWindowVisible(first->Window()->Handle()));
  std::unique_ptr<TDesktopAlert> third(MakeAlert(0));
  third->Execute();
  // The second alert does not slide down into the freed corner, and the third takes the slot above
  // the second, not the empty one at the bottom.
  EXPECT_EQ(WindowRect(second.get()).bottom, one.top);
  EXPECT_EQ(WindowRect(third.get()).bottom, two.top);
}

TEST(DesktopAlert, AClickOnTheMessageRaisesTheEventWhenClicksAreOn) {
  for (bool canClick : {true, false}) {
    std::unique_ptr<TDesktopAlert> alert(MakeAlert(0));
    // Only daoCanClose is left, which removes moving as well as clicking, so 706 expects the
    // window to stay put.
    if (!canClick) alert->SetOptions(daoCanClose);
    int clicks = 0;
    alert->OnMessageClick = [&clicks](TObject*) { ++clicks; };
    alert->Execute();
    TDesktopAlertForm* window = alert->Window();
    RECT text = window->MessageRect();
    // Mouse messages carry client coordinates: the middle of the message rectangle, 5 pixels below
    // its top.
    LPARAM at = MAKELPARAM((text.left + text.right) / 2, text.top + 5);
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(clicks, canClick ? 1 : 0);
    // A drag is not a click, and moves the alert.
    RECT before = WindowRect(alert.get());
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    // Dragging 40 pixels left moves the window left by 40 when moving is allowed, and ends without
    // a click.
    SendMessageW(window->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((text.left + text.right) / 2 - 40, text.top));
    SendMessageW(window->Handle(), WM_LBUTTONUP, 0, MAKELPARAM((text.left + text.right) / 2 - 40, text.top));
    EXPECT_EQ(clicks, canClick ? 1 : 0);
    EXPECT_EQ(WindowRect(alert.get()).left, canClick ? before.left - 40 : before.left);
    // The close box closes it.
    RECT box = window->CloseBoxRect();
    LPARAM boxAt = MAKELPARAM((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, boxAt);
    SendMessageW(window->Handle(), WM_LBUTTONUP, 0, boxAt);
    // The close box starts the 60 ms fade-out, so the alert is awaited rather than checked at
    // once.
    EXPECT_TRUE(PumpUntil([&] { return !alert->Showing(); }, 3000));
  }
}

TEST(DesktopAlert, ClosesByItselfAfterItsTimeButNotWhileThePointerIsOverIt) {
  SetCursorPos(0, 0);
  TDesktopAlert* alert = MakeAlert(150);
  // With AutoFree the alert frees itself after closing; FreeWatcher reports that, and the raw
  // pointer is not used after 739.
  alert->SetAutoFree(true);
  bool closed = false;
  alert->OnClose = [&closed](TObject*) { closed = true; };
  FreeWatcher watcher(alert);
  ASSERT_TRUE(alert->Execute());
  HWND window = alert->Window()->Handle();

  // The pointer over the alert holds it after its display time.
  ASSERT_TRUE(PumpUntil([&] { return alert->Window()->AlphaBlendValue() == 255; }, 3000));
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  POINT cursor{};
  GetCursorPos(&cursor);
  // Some desktops refuse SetCursorPos; the hold is only checked when the pointer really moved.
  if (cursor.x == (rect.left + rect.right) / 2) {
    // 500 ms is well past the 150 ms display time, so the alert staying open comes from the
    // pointer over it.
    Pump(500);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(alert->MouseInWindow());
  }
  SetCursorPos(0, 0);
  ASSERT_TRUE(PumpUntil([&] { return watcher.freed; }, 5000));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(IsWindow(window));
}

// ---- Drop target

TEST(DropTarget, FilesDroppedOnTheControlReachOnDropWithTheEffectTheHandlerChose) {
  std::unique_ptr<TForm> form(new TForm(nullptr));
  auto* list = new TPanel(form.get());
  list->SetParent(form.get());
  list->SetBounds(10, 10, 200, 150);
  auto* drop = new TDropFileTarget(form.get());
  drop->SetTarget(list);
  // The shell's rule: one file at a time, linked.
  drop->OnDragOver = [drop](TObject*, DWORD, POINT, DWORD& effect) {
    effect = drop->Files().size() < 2 ? DROPEFFECT_LINK : DROPEFFECT_NONE;
  };
  std::vector<std::string> dropped;
  POINT droppedAt{};
  drop->OnDrop = [&](TObject*, const std::vector<std::string>& files, POINT at, DWORD&) {
    dropped = files;
    droppedAt = at;
  };
  form->Show();
  ASSERT_TRUE(drop->Registered());
  IDropTarget* other = drop->DropTarget();
  // A second registration on the panel's window fails as already registered, which proves the drop
  // target holds it.
  EXPECT_EQ(RegisterDragDrop(list->Handle(), other), DRAGDROP_E_ALREADYREGISTERED);

  const std::wstring clip = L"C:\\视频 文件\\片段.avi";
  test::FileDataObject one({clip}), two({clip, L"C:\\b.avi"});
  // IDropTarget receives screen coordinates; OnDrop gets back the client point (20, 30), as 800
  // and 801 check.
  POINT origin = list->ClientToScreen({20, 30});
  POINTL at{origin.x, origin.y};
  IDropTarget* target = drop->DropTarget();
  struct Case {
    test::FileDataObject* data;
    DWORD offered;
    DWORD expected;
  };
  // The chosen effect is limited to what the source offers: the third case offers only copy, so
  // link is refused and the result is none.
  const Case cases[] = {
      {&one, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_LINK},
      {&two, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_NONE},
      {&one, DROPEFFECT_COPY, DROPEFFECT_NONE},  // the source does not offer a link
  };
  for (const Case& c : cases) {
    DWORD effect = c.offered;
    EXPECT_EQ(target->DragEnter(c.data, 0, at, &effect), S_OK);
    EXPECT_EQ(effect, c.expected);
    // DragEnter wrote into effect, so the offer is restored before DragOver.
    effect = c.offered;
    target->DragOver(0, at, &effect);
    EXPECT_EQ(effect, c.expected);
    // Each case ends with DragLeave, so none of them reaches OnDrop, as 792 checks.
    target->DragLeave();
  }
  EXPECT_TRUE(dropped.empty());

  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  target->DragEnter(&one, 0, at, &effect);
  target->Drop(&one, 0, at, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
  ASSERT_EQ(dropped.size(), 1u);
  // The dropped path reaches OnDrop converted from UTF-16 to UTF-8.
  EXPECT_EQ(dropped[0], WideToUtf8(clip));
  EXPECT_EQ(droppedAt.x, 20);
  EXPECT_EQ(droppedAt.y, 30);

  // A new window of the control is registered again.
  HWND before = list->Handle();
  // The panel's window is remade; the drop target must register the new handle, as 807 and 808
  // check.
  list->RecreateWnd();
  ASSERT_NE(list->Handle(), before);
  EXPECT_TRUE(drop->Registered());
  EXPECT_EQ(RegisterDragDrop(list->Handle(), other), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_TRUE(g_errors.empty());
}

// ---- Version resource

TEST(VersionInfo, ReadsTheStringsOfTheProgramsOwnResource) {
  // With no module the program's own version resource is read.
  TVersionInfo info(nullptr);
  // Two tables: the one read last answers; keys are found in any case.
  EXPECT_EQ(info.Value("FileVersion"), "2.5.0.7 中文");
  const TVersionStringValue* version = info.Find("fileversion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->Language(), 0x0804);
  EXPECT_EQ(version->CodePage(), 0x04B0);
  EXPECT_EQ(info.Value("Comments"), "");
  // LegalCopyright exists only in the first table, and lookups use only the table read last, so
  // Find returns null for it.
  EXPECT_EQ(info.Find("LegalCopyright"), nullptr);  // only in the first table
  try {
    // An absent key throws EVersionInfoError, while an empty value such as Comments returns an
    // empty string.
    info.Value("NoSuchKey");
    ADD_FAILURE() << "no exception";
  } catch (const EVersionInfoError& error) {
    EXPECT_STREQ(error.what(), "Key not found");
  }
  ASSERT_NE(info.FixedFileInfo(), nullptr);
  // The fixed info packs two parts per 32-bit word: 0x00020005 is 2 and 5, 0x00000007 is 0 and 7,
  // matching the string 2.5.0.7.
  EXPECT_EQ(info.FixedFileInfo()->dwFileVersionMS, 0x00020005u);
  EXPECT_EQ(info.FixedFileInfo()->dwFileVersionLS, 0x00000007u);
  // Each translation holds the code page in its high 16 bits and the language in its low 16;
  // 0x04B00804 matches the Language and CodePage of the table that answers.
  EXPECT_EQ(info.Translations(), (std::vector<std::uint32_t>{0x04B00409u, 0x04B00804u}));
  EXPECT_EQ(GetFileVersionString(), "2.5.0.7 中文");
}

TEST(VersionInfo, TheProgramCarriesItsVersion) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program = path;
  // The main program's executable is expected in the same folder as this test executable.
  program = program.substr(0, program.find_last_of(L'\\') + 1) + L"Lumivarta.exe";
  // Loaded as a data file only: its resources can be read without running any of its code.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  {
    TVersionInfo info(module);
    EXPECT_EQ(info.Value("FileVersion"), LUMIVARTA_FILE_VERSION);
    EXPECT_EQ(info.Value("ProductName"), "Lumivarta");
  }
  FreeLibrary(module);
}

}  // namespace
