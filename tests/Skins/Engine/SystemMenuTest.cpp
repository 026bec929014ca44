#include "SystemMenu.h"

#include "CreationHook.h"
#include "Forms.h"
#include "MenuWindowHandler.h"
#include "Menus.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinAppHook.h"
#include "SkinWindows.h"
#include "SkinableMenus.h"
#include "TextWin32.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

using engine_test::PumpRounds;

// What the open popup menu shows: its items' texts (wide, from the menu
// itself) and the menu handle, read while the menu loop runs.
struct OpenMenu {
  HMENU Menu = nullptr;
  std::vector<std::wstring> Texts;
  std::vector<std::wstring> SubTexts;  // of the first item's sub-menu
  std::vector<bool> SubChecked;
  std::vector<bool> Enabled;  // of the six standard commands, by command
  std::vector<bool> ItemEnabled;  // by position
};
OpenMenu gSeen;
int gOpened = 0;

std::vector<std::wstring> TextsOf(HMENU menu, std::vector<bool>* checked = nullptr) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t buffer[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), buffer, 255, MF_BYPOSITION);
    texts.emplace_back(buffer);
    if (checked != nullptr) checked->push_back((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0);
  }
  return texts;
}

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, id);
  ++gOpened;
  gSeen.Menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  gSeen.Texts = TextsOf(gSeen.Menu);
  if (HMENU sub = GetSubMenu(gSeen.Menu, 0)) gSeen.SubTexts = TextsOf(sub, &gSeen.SubChecked);
  for (int i = 0; i < GetMenuItemCount(gSeen.Menu); ++i)
    gSeen.ItemEnabled.push_back(
        (GetMenuState(gSeen.Menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) == 0);
  for (UINT command : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
    gSeen.Enabled.push_back((GetMenuState(gSeen.Menu, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0);
  EndMenu();
}

// Runs open (which opens the system menu) with a timer that reads the menu
// and closes it.
void OpenAndRead(const std::function<void()>& open) {
  gSeen = OpenMenu{};
  gOpened = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndCloseMenu);
  open();
  KillTimer(nullptr, timer);
  PumpRounds(10);
}

std::uint32_t WindowPixelAt(HWND window, int x, int y) {
  const RgbaImage image = CaptureWindow(window);
  if (x >= image.width || y >= image.height) return 0;
  const std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  return p[0] | (p[1] << 8) | (p[2] << 16);
}

class SystemMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(TsSkinManager::Default(), nullptr);
    savedFactories_ = SkinAttachFactories();
    RegisterSkinnedMenus();
    RegisterMenuWindowHandler();
    RegisterCreationHook();
    manager_ = std::make_unique<TsSkinManager>();
    engine_test::PrepareManager(*manager_);
    manager_->SetIsDefault(true);
    ASSERT_TRUE(manager_->SkinnedPopups());
    for (int i = 0; i < 2; ++i) {
      auto form = std::make_unique<TForm>(nullptr);
      form->SetCaption(WideToUtf8(i == 0 ? L"\u4E3B\u7A97\u53E3" : L"\u5411\u5BFC"));  // main window, wizard
      form->SetBounds(60 + 440 * i, 60, 420, 260);
      form->HandleNeeded();
      auto* provider = new TsSkinProvider(form.get());
      provider->MakeSkinMenu = true;
      form->Show();
      providers_.push_back(provider);
      forms_.push_back(std::move(form));
    }
    PumpRounds(10);
  }
  void TearDown() override {
    forms_.clear();
    manager_.reset();
    PumpRounds(10);
    SkinAttachFactories() = savedFactories_;
  }
  HWND Window(int i) { return forms_[static_cast<size_t>(i)]->Handle(); }
  TsSystemMenu& Menu(int i) { return *providers_[static_cast<size_t>(i)]->SysMenu; }

  TSkinAttachFactories savedFactories_;
  std::unique_ptr<TsSkinManager> manager_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<TsSkinProvider*> providers_;
};

// Alt+Space and a click on the title icon both open the skinned menu: the
// skin list on top, the standard commands, an item the application added
// with its short cut, Close last; captions stay whole Chinese text.
TEST_F(SystemMenuTest, KeyAndIconOpenTheSkinnedMenuWithTheSkinList) {
  HMENU system = GetSystemMenu(Window(0), FALSE);
  ASSERT_NE(system, nullptr);
  const std::wstring added = L"\u5173\u4E8E(&A)\tCtrl+F1";  // About
  InsertMenuW(system, 0, MF_BYPOSITION | MF_STRING, 0x120, added.c_str());
  Menu(0).UpdateItems(true);

  const std::vector<std::function<void()>> openers = {
      [&] { SendMessageW(Window(0), WM_SYSCOMMAND, SC_KEYMENU, ' '); },
      [&] {
        RECT r{};
        GetWindowRect(Window(0), &r);
        const POINT icon{r.left + 12, r.top + 12};
        ASSERT_EQ(SendMessageW(Window(0), WM_NCHITTEST, 0, MAKELPARAM(icon.x, icon.y)), HTSYSMENU);
        SendMessageW(Window(0), WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
      },
  };
  for (const auto& open : openers) {
    OpenAndRead(open);
    ASSERT_EQ(gOpened, 1);
    EXPECT_EQ(gSeen.Menu, Menu(0).Menu().Handle()) << "the skinned menu, not the system's";

    ASSERT_GE(gSeen.Texts.size(), 6u);
    EXPECT_EQ(gSeen.Texts[0], L"Available skins");
    EXPECT_EQ(gSeen.Texts.end()[-3], L"\u5173\u4E8E(&A)\tCtrl+F1");
    EXPECT_EQ(gSeen.Texts.back().substr(gSeen.Texts.back().find(L'\t')), L"\tAlt+F4");
    const std::vector<std::wstring> skins = {L"Lumivarta Dark", L"Lumivarta Light (internal)", L"Lumivarta Teal"};
    EXPECT_EQ(gSeen.SubTexts, skins);
    EXPECT_EQ(gSeen.SubChecked, (std::vector<bool>{false, true, false}));
    // Showing it again leaves one skin list and one separator after it.
    EXPECT_EQ(std::count(gSeen.Texts.begin(), gSeen.Texts.end(), L"Available skins"), 1);
    EXPECT_NE(gSeen.Texts[2], L"");
  }

  // The added item posts its own command.
  TMenuItem* about = nullptr;
  for (int i = 0; i < Menu(0).Menu().Items().Count(); ++i)
    if (Menu(0).Menu().Items().Items(i)->Tag() == 0x120) about = Menu(0).Menu().Items().Items(i);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->ShortCut(), ShortCut(VK_F1, scCtrl));
  about->Click();
  MSG posted{};
  EXPECT_TRUE(PeekMessageW(&posted, Window(0), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, 0x120u);
}

// An item the application added with an identifier past 0x7FFFFFFF (below
// 0 when read signed) is listed as well, and posts that identifier.
TEST_F(SystemMenuTest, AnAddedItemWithAHighIdentifierIsListedAndPostsIt) {
  const std::wstring added = L"\u7F6E\u9876";  // keep on top
  constexpr UINT id = 0xFFFFFF10u;
  InsertMenuW(GetSystemMenu(Window(0), FALSE), 0, MF_BYPOSITION | MF_STRING, id, added.c_str());
  Menu(0).UpdateItems(true);
  EXPECT_EQ(Menu(0).CopiedItemCount, 1);
  TMenuItem* item = nullptr;
  for (int i = 0; i < Menu(0).Menu().Items().Count(); ++i)
    if (Menu(0).Menu().Items().Items(i)->Caption() == WideToUtf8(added)) item = Menu(0).Menu().Items().Items(i);
  ASSERT_NE(item, nullptr);
  item->Click();
  MSG posted{};
  ASSERT_TRUE(PeekMessageW(&posted, Window(0), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, WPARAM(id));
}

// The menu-loop messages of the form's window.
class MenuLoopSpy : public TWindowHook {
public:
  std::vector<UINT> seen;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == WM_ENTERMENULOOP || message.Msg == WM_EXITMENULOOP || message.Msg == WM_INITMENUPOPUP)
      seen.push_back(message.Msg);
    CallPrevious(message);
  }
};

// The form hears the menu loop of its skinned system menu, as it does its
// own menus'; afterwards the menu belongs to no window.
TEST_F(SystemMenuTest, TheFormHearsTheMenuLoopOfItsSystemMenu) {
  MenuLoopSpy spy;
  spy.Attach(forms_[0].get());
  OpenAndRead([&] { SendMessageW(Window(0), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
  spy.Detach();
  ASSERT_EQ(gOpened, 1);
  EXPECT_EQ(gSeen.Menu, Menu(0).Menu().Handle());
  ASSERT_GE(spy.seen.size(), 3u);
  EXPECT_EQ(spy.seen.front(), static_cast<UINT>(WM_ENTERMENULOOP));
  EXPECT_EQ(spy.seen[1], static_cast<UINT>(WM_INITMENUPOPUP));
  EXPECT_EQ(spy.seen.back(), static_cast<UINT>(WM_EXITMENULOOP));
  EXPECT_NE(Menu(0).Menu().WindowHandle(), Window(0));
}

// Picking the teal skin in the list re-skins every open window; picking the
// internal one brings the first look back.
TEST_F(SystemMenuTest, SkinPickedFromTheListReskinsEveryWindow) {
  const int x = 200, y = 10;  // on the title bar, clear of icon and buttons
  const std::uint32_t before[2] = {WindowPixelAt(Window(0), x, y), WindowPixelAt(Window(1), x, y)};
  const auto pick = [&](const std::wstring& name) {
    OpenAndRead([&] { SendMessageW(Window(1), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
    TMenuItem* list = Menu(1).SkinSelectItem();
    ASSERT_NE(list, nullptr);
    TMenuItem* chosen = nullptr;
    for (int i = 0; i < list->Count(); ++i)
      if (Utf8ToWide(list->Items(i)->Caption()) == name) chosen = list->Items(i);
    ASSERT_NE(chosen, nullptr);
    chosen->Click();
    PumpRounds(10);
  };
  pick(L"Lumivarta Teal");
  EXPECT_EQ(manager_->SkinName(), "Lumivarta Teal");
  CaptureWindowToPng(Window(0), "/tmp/i26-sysmenu-teal.png");
  for (int i = 0; i < 2; ++i) EXPECT_NE(WindowPixelAt(Window(i), x, y), before[i]) << "window " << i;
  pick(L"Lumivarta Light (internal)");
  EXPECT_EQ(manager_->SkinName(), kInternalSkinName);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(WindowPixelAt(Window(i), x, y), before[i]) << "window " << i;
}

// With skinned popups off the window's own system menu shows, its commands
// enabled as the skinned menu would enable them.
TEST_F(SystemMenuTest, WithoutSkinnedPopupsTheWindowsOwnMenuShowsWithTheSameEnabling) {
  manager_->SetSkinnedPopups(false);
  struct Case {
    UINT state;  // the command that puts the window in its state
    std::vector<bool> enabled;  // restore, move, size, minimize, maximize, close
  };
  const Case cases[] = {
      {SC_RESTORE, {false, true, true, true, true, true}},
      {SC_MAXIMIZE, {true, false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state == SC_MAXIMIZE ? "maximized" : "normal");
    SendMessageW(Window(0), WM_SYSCOMMAND, c.state, 0);
    PumpRounds(10);
    SetForegroundWindow(Window(0));
    OpenAndRead([&] { SendMessageW(Window(0), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
    ASSERT_EQ(gOpened, 1);
    EXPECT_EQ(gSeen.Menu, GetSystemMenu(Window(0), FALSE));
    EXPECT_EQ(gSeen.Enabled, c.enabled);
  }
}

// An item the application adds to the window's system menu later shows once
// the form's frame is set up again.
TEST_F(SystemMenuTest, FrameSetUpAgainRebuildsTheMenuFromTheWindowsSystemMenu) {
  ASSERT_EQ(Menu(0).CopiedItemCount, 0);
  const std::wstring added = L"\u603B\u5728\u6700\u524D";  // always on top
  InsertMenuW(GetSystemMenu(Window(0), FALSE), 0, MF_BYPOSITION | MF_STRING, 0x130, added.c_str());
  InitSkinFrame(*providers_[0]);
  SetForegroundWindow(Window(0));
  OpenAndRead([&] { SendMessageW(Window(0), WM_SYSCOMMAND, SC_KEYMENU, ' '); });
  ASSERT_EQ(gOpened, 1);
  EXPECT_NE(std::find(gSeen.Texts.begin(), gSeen.Texts.end(), added), gSeen.Texts.end());
  EXPECT_EQ(Menu(0).CopiedItemCount, 1);
}

// The skinned menu lists the commands the form's border and state allow,
// greyed where they cannot be used now: a dialog only moves and closes; a
// maximized form restores but neither moves nor maximizes, while Size stays;
// a minimized one restores and maximizes but does not minimize.
TEST_F(SystemMenuTest, SkinnedMenuShowsAndEnablesTheCommandsByBorderAndState) {
  struct Shown {
    UINT command;  // 0: a separator
    bool enabled;
  };
  struct Case {
    const char* name;
    TFormBorderStyle style;
    int show;
    std::vector<Shown> items;
  };
  const std::vector<Case> cases = {
      {"dialog", TFormBorderStyle::bsDialog, SW_SHOWNORMAL, {{SC_MOVE, true}, {0, true}, {SC_CLOSE, true}}},
      {"maximized",
       TFormBorderStyle::bsSizeable,
       SW_SHOWMAXIMIZED,
       {{SC_RESTORE, true},
        {SC_MOVE, false},
        {SC_SIZE, true},
        {SC_MINIMIZE, true},
        {SC_MAXIMIZE, false},
        {0, true},
        {SC_CLOSE, true}}},
      {"minimized",
       TFormBorderStyle::bsSizeable,
       SW_SHOWMINIMIZED,
       {{SC_RESTORE, true},
        {SC_MOVE, true},
        {SC_SIZE, false},
        {SC_MINIMIZE, false},
        {SC_MAXIMIZE, true},
        {0, true},
        {SC_CLOSE, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBorderStyle(c.style);
    form.SetBounds(100, 100, 400, 240);
    form.HandleNeeded();
    auto* provider = new TsSkinProvider(&form);
    form.Show();
    ShowWindow(form.Handle(), c.show);
    PumpRounds(10);
    SetForegroundWindow(form.Handle());
    OpenAndRead([&] { provider->ShowSystemMenu(150, 150); });
    ASSERT_EQ(gOpened, 1);
    HMENU system = GetSystemMenu(form.Handle(), FALSE);
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    for (const Shown& item : c.items) {
      wchar_t text[256] = {};
      if (item.command != 0) GetMenuStringW(system, item.command, text, 255, MF_BYCOMMAND);
      std::wstring caption = text;
      if (item.command != SC_CLOSE) caption = caption.substr(0, caption.find(L'\t'));
      texts.push_back(caption);
      enabled.push_back(item.enabled);
    }
    EXPECT_EQ(gSeen.Texts, texts);
    EXPECT_EQ(gSeen.ItemEnabled, enabled);
  }
}

// The task-bar button's request for the system menu, which reaches the
// application's window, shows the main form's skinned menu.
TEST_F(SystemMenuTest, TaskBarRequestShowsTheMainFormsSkinnedMenu) {
  const TSkinWindowServices savedServices = SkinWindowServices();
  TCustomForm* savedMain = Application->MainForm();
  const bool savedOnTaskBar = Application->MainFormOnTaskBar();
  Application->SetMainForm(forms_[0].get());
  Application->SetMainFormOnTaskBar(true);
  RegisterSystemMenuService();
  {
    TSkinApplicationHook hook(*manager_, *Application);
    SetForegroundWindow(Window(0));
    OpenAndRead([&] { SendMessageW(Application->Handle(), kTaskBarSystemMenu, 0, 0); });
  }
  Application->SetMainForm(savedMain);
  Application->SetMainFormOnTaskBar(savedOnTaskBar);
  SkinWindowServices() = savedServices;
  ASSERT_EQ(gOpened, 1);
  EXPECT_EQ(gSeen.Menu, Menu(0).Menu().Handle());
}

}  // namespace
