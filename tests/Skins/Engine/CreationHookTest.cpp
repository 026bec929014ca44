#include "CreationHook.h"

#include "AdapterFactory.h"
#include "ControlTree.h"
#include "Dialogs.h"
#include "Forms.h"
#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "Threads.h"
#include "WindowHooks.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lv;

using engine_test::Pump;

// Stands for a form's skin provider: owned by the form, it makes the form
// answer that it is skinned, as the real one does.
class TStandInProvider : public TComponent {
public:
  explicit TStandInProvider(TCustomForm& form) : TComponent(&form) { hook_.Attach(&form); }
  LV_CLASS(TStandInProvider, TComponent)

private:
  class THook : public TWindowHook {
  protected:
    void HookProc(TMessage& message) override {
      if (message.Msg == SkinMessage() && HIWORD(message.WParam) == SkinCmdIsSkinned) {
        message.Result = 1;
        return;
      }
      CallPrevious(message);
    }
  };
  THook hook_;
};

class CreationHookTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(TsSkinManager::Default(), &manager_);
    saved_ = SkinAttachFactories();
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinName(kInternalSkinName);
    SetFormProviderFactory([this](TCustomForm& form, bool) -> TComponent* {
      if (throwing_) throw std::runtime_error("no provider");
      attached_.push_back(&form);
      return new TStandInProvider(form);
    });
  }
  void TearDown() override {
    RemoveCBTHook(manager_);
    SkinAttachFactories() = saved_;
  }

  int TimesAttached(const TCustomForm* form) const {
    return int(std::count(attached_.begin(), attached_.end(), form));
  }
  // Shows the form, makes another window active and the form again.
  void ShowAndActivateTwice(TCustomForm& form) {
    form.Show();
    Pump();
    if (!other_) other_ = std::make_unique<TForm>(nullptr);
    other_->Show();
    Pump();
    SetActiveWindow(form.Handle());
    Pump();
  }

  TsSkinManager manager_;
  TSkinAttachFactories saved_;
  std::vector<TCustomForm*> attached_;
  bool throwing_ = false;
  std::unique_ptr<TForm> other_;
};

TEST_F(CreationHookTest, TheDefaultManagerInstallsItWithItsSkin) {
  EXPECT_TRUE(CBTHookInstalled());
  manager_.SetActive(false);
  EXPECT_FALSE(CBTHookInstalled());
  manager_.SetActive(true);
  EXPECT_TRUE(CBTHookInstalled());
  TsSkinManager second;
  RemoveCBTHook(second);
  EXPECT_TRUE(CBTHookInstalled()) << "only the manager that installed it removes it";
}

// A form the framework made and the framework's message form get one
// provider each, however often they are shown and activated.
TEST_F(CreationHookTest, FormsAreAttachedOnce) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  ShowAndActivateTwice(*form);
  EXPECT_EQ(TimesAttached(form.get()), 1);
  EXPECT_TRUE(QueryWndSkinCommand(form->Handle(), SkinCmdIsSkinned));

  auto message = std::make_unique<TMessageForm>(nullptr);
  message->SetMessage("已完成");
  ShowAndActivateTwice(*message);
  EXPECT_EQ(TimesAttached(message.get()), 1);
  EXPECT_EQ(TimesAttached(other_.get()), 1);
}

TEST_F(CreationHookTest, TagsAndRulesDecide) {
  struct Case {
    bool messageForm;
    std::int64_t tag;
    unsigned rules;
    bool attached;
  };
  const Case cases[] = {
      {false, 0, srStdForms | srStdDialogs, true},  {false, 98, srStdForms, true},
      {false, -99, srStdForms, true},               {false, -100, srStdForms, true},
      {false, -98, srStdForms, false},              {false, -97, srStdForms, false},
      {false, -1, srStdForms, false},               {false, -2, srStdForms, false},
      {false, 0, srStdDialogs, false},              {true, 0, srStdDialogs, true},
      {true, 0, srStdForms, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.messageForm ? "TMessageForm" : "TForm") + std::string(" tag ") + std::to_string(c.tag) +
                 " rules " + std::to_string(c.rules));
    manager_.SetSkinningRules(c.rules);
    attached_.clear();  // a new form may take the place of a freed one
    std::unique_ptr<TForm> form = c.messageForm ? std::make_unique<TMessageForm>(nullptr) : std::make_unique<TForm>(nullptr);
    form->SetTag(c.tag);
    form->SetBounds(50, 50, 200, 120);
    form->Show();
    Pump();
    EXPECT_EQ(TimesAttached(form.get()), c.attached ? 1 : 0);
  }
}

HWND g_box = nullptr;

BOOL CALLBACK CloseVisibleDialog(HWND window, LPARAM) {
  if (GetWndClassName(window) == "#32770" && IsWindowVisible(window)) {
    g_box = window;
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CloseVisibleDialog, 0);
}

INT_PTR CALLBACK EmptyDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The system's message box owned by a form keeps the system's look; a
// dialog without parent or owner is taken for skinning.
TEST_F(CreationHookTest, OwnedMessageBoxStaysNative) {
  static std::vector<HWND> dialogs;
  dialogs.clear();
  SkinAttachFactories().DialogHandler = [](HWND dialog, TacProvider&) -> TacMainWnd* {
    dialogs.push_back(dialog);
    return nullptr;
  };
  auto form = std::make_unique<TForm>(nullptr);
  form->Show();
  Pump();

  // The box is closed once it is up (its own modal loop runs the timer).
  g_box = nullptr;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMessageBox);
  MessageBoxW(form->Handle(), L"系统的消息框", L"Lumivarta", MB_OK);
  KillTimer(nullptr, timer);
  ASSERT_NE(g_box, nullptr);
  EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), g_box), 0);

  struct alignas(4) {
    DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 120, 60};
    WORD menu = 0, windowClass = 0, title = 0;
  } empty;
  HWND parentless = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.head, nullptr,
                                               EmptyDialogProc, 0);
  ASSERT_NE(parentless, nullptr);
  ShowWindow(parentless, SW_SHOW);
  Pump();
  EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), parentless), 1);
  DestroyWindow(parentless);
}

// The windows that were asked whether they are skinned while the hook ran.
std::vector<HWND> g_asked;
HHOOK g_listen = nullptr;
LRESULT CALLBACK NoteSkinQueries(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->message == SkinMessage() && HIWORD(sent->wParam) == SkinCmdIsSkinned)
    g_asked.push_back(sent->hwnd);
  return CallNextHookEx(g_listen, code, wParam, lParam);
}

// The framework's utility windows are passed by at creation without a
// question; another window of the same styles is asked.
TEST_F(CreationHookTest, UtilityWindowsAreNotAskedAtCreation) {
  WNDCLASSW type{};
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"LvOtherUtility";
  RegisterClassW(&type);
  struct Case {
    const char* what;
    std::function<HWND()> make;
    bool asked;
  };
  const Case cases[] = {
      {"TPUtilWindow", [] { return AllocateHWnd(nullptr); }, false},
      {"another class",
       [] {
         return CreateWindowExW(WS_EX_TOOLWINDOW, L"LvOtherUtility", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_asked.clear();
    g_listen = SetWindowsHookExW(WH_CALLWNDPROC, NoteSkinQueries, nullptr, GetCurrentThreadId());
    HWND window = c.make();
    UnhookWindowsHookEx(g_listen);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::count(g_asked.begin(), g_asked.end(), window) > 0, c.asked);
    EXPECT_EQ(FindDialogProvider(window), nullptr);
    if (c.asked) DestroyWindow(window);
    else DeallocateHWnd(window);
  }
  UnregisterClassW(L"LvOtherUtility", GetModuleHandleW(nullptr));
}

// A popup without a border (a form of BorderStyle bsNone) never gets a
// provider, neither when it is made nor when it is activated.
TEST_F(CreationHookTest, ABorderlessPopupIsNeverAttached) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(120, 120, 200, 100);
  ShowAndActivateTwice(*form);
  ASSERT_TRUE((GetWindowLongW(form->Handle(), GWL_STYLE) & WS_POPUP) != 0);
  EXPECT_EQ(TimesAttached(form.get()), 0);
  EXPECT_FALSE(QueryWndSkinCommand(form->Handle(), SkinCmdIsSkinned));
}

using engine_test::TStandInDialogWnd;

// A parentless dialog from a template, shown at x (with a native tool bar in
// it when asked).
HWND ShowParentlessDialog(int x, bool toolBar) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  struct alignas(4) {
    DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 120, 60};
    WORD menu = 0, windowClass = 0, title = 0;
  } empty;
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.head, nullptr, EmptyDialogProc, 0);
  if (dialog == nullptr) return dialog;
  if (toolBar)
    CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 24, dialog, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(dialog, nullptr, x, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  return dialog;
}

// With two skinned dialogs on the screen, a third is skinned only when it
// holds a native tool bar (as the system's file dialogs do).
TEST_F(CreationHookTest, AThirdDialogIsSkinnedOnlyWithAToolBar) {
  static std::vector<HWND> dialogs;
  dialogs.clear();
  SkinAttachFactories().DialogHandler = [](HWND dialog, TacProvider&) -> TacMainWnd* {
    dialogs.push_back(dialog);
    return TacMainWnd::Create<TStandInDialogWnd>(dialog, nullptr, TsSkinManager::Default(), "DIALOG", false);
  };
  SkinAttachFactories().DialogDestroyed = [](TacMainWnd& handler) { return handler.Unhooked; };
  auto make = ShowParentlessDialog;
  HWND first = make(40, false), second = make(240, false);
  ASSERT_EQ(dialogs, (std::vector<HWND>{first, second}));
  ASSERT_EQ(CountVisibleDialogs(), 2);
  struct Case {
    const char* what;
    bool toolBar;
    bool skinned;
  };
  const Case cases[] = {{"a plain third dialog", false, false}, {"a third dialog with a tool bar", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND third = make(440, c.toolBar);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), third), c.skinned ? 1 : 0);
    DestroyWindow(third);
    Pump();
  }
  DestroyWindow(first);
  DestroyWindow(second);
  Pump();
}

// A parentless dialog is taken for skinning only when the rules hold the
// standard dialogs.
TEST_F(CreationHookTest, ParentlessDialogsFollowTheDialogRule) {
  static std::vector<HWND> dialogs;
  SkinAttachFactories().DialogHandler = [](HWND dialog, TacProvider&) -> TacMainWnd* {
    dialogs.push_back(dialog);
    return TacMainWnd::Create<TStandInDialogWnd>(dialog, nullptr, TsSkinManager::Default(), "DIALOG", false);
  };
  SkinAttachFactories().DialogDestroyed = [](TacMainWnd& handler) { return handler.Unhooked; };
  struct Case {
    unsigned rules;
    bool skinned;
  };
  const Case cases[] = {{srStdDialogs, true}, {srStdForms, false}, {srStdForms | srStdDialogs, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("rules " + std::to_string(c.rules));
    manager_.SetSkinningRules(c.rules);
    dialogs.clear();
    HWND dialog = ShowParentlessDialog(40, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), dialog), c.skinned ? 1 : 0);
    EXPECT_EQ(QueryWndSkinCommand(dialog, SkinCmdIsSkinned), c.skinned);
    DestroyWindow(dialog);
    Pump();
  }
}

// A closed dialog's provider is freed at a later window's end; its slot stays
// empty, and counting and lookups pass such slots by.
TEST_F(CreationHookTest, ClosedDialogsLeaveOnlyEmptySlots) {
  SkinAttachFactories().DialogHandler = [](HWND dialog, TacProvider&) -> TacMainWnd* {
    return TacMainWnd::Create<TStandInDialogWnd>(dialog, nullptr, TsSkinManager::Default(), "DIALOG", false);
  };
  SkinAttachFactories().DialogDestroyed = [](TacMainWnd& handler) { return handler.Unhooked; };
  const std::size_t before = ProviderList().size();
  std::vector<HWND> closed;
  for (int i = 0; i < 3; ++i) {
    HWND dialog = ShowParentlessDialog(40 + 150 * i, false);
    ASSERT_NE(FindDialogProvider(dialog), nullptr);
    EXPECT_EQ(CountVisibleDialogs(), 1);
    DestroyWindow(dialog);
    Pump();
    closed.push_back(dialog);
  }
  DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
  ASSERT_GE(ProviderList().size(), before + closed.size());
  for (std::size_t i = before; i < ProviderList().size(); ++i) EXPECT_EQ(ProviderList()[i], nullptr) << "slot " << i;
  for (HWND dialog : closed) EXPECT_EQ(FindDialogProvider(dialog), nullptr);
  EXPECT_EQ(CountVisibleDialogs(), 0);
  HWND next = ShowParentlessDialog(40, false);
  EXPECT_NE(FindDialogProvider(next), nullptr);
  EXPECT_EQ(CountVisibleDialogs(), 1);
  DestroyWindow(next);
  Pump();
}

// The skin paints a skinned dialog's scroll bars: the system's flat bars are
// taken off the dialog before its handler is made.
TEST_F(CreationHookTest, ADialogLosesTheFlatBarsBeforeItsHandlerIsMade) {
  static std::vector<std::string> steps;
  steps.clear();
  SkinAttachFactories().DialogHandler = [](HWND dialog, TacProvider&) -> TacMainWnd* {
    steps.push_back("handler " + std::to_string(reinterpret_cast<std::uintptr_t>(dialog)));
    return nullptr;
  };
  const auto savedFlatBars = FormScrollBars().FlatBars;
  FormScrollBars().FlatBars = [](HWND window, bool on) {
    const std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(window));
    steps.push_back((on ? "flat on " : "flat off ") + id);
  };
  struct alignas(4) {
    DLGTEMPLATE head{WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 120, 60};
    WORD menu = 0, windowClass = 0, title = 0;
  } empty;
  HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &empty.head, nullptr, EmptyDialogProc, 0);
  FormScrollBars().FlatBars = savedFlatBars;
  ASSERT_NE(dialog, nullptr);
  const std::string id = std::to_string(reinterpret_cast<std::uintptr_t>(dialog));
  EXPECT_EQ(steps, (std::vector<std::string>{"flat off " + id, "handler " + id}));
  DestroyWindow(dialog);
}

// A dialog's handler asked for again is kept while its window lives, made
// anew once it reports its window gone, and given up when the skin is off,
// the dialog then having the system's flat scroll bars again.
TEST_F(CreationHookTest, TheDialogHandlerFollowsTheSkinAndItsWindow) {
  SkinAttachFactories().DialogHandler = nullptr;
  HWND dialog = ShowParentlessDialog(40, false);
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(FindDialogProvider(dialog), nullptr);
  static int made;
  made = 0;
  SkinAttachFactories().DialogHandler = [](HWND window, TacProvider&) -> TacMainWnd* {
    ++made;
    return TacMainWnd::Create<TStandInDialogWnd>(window, nullptr, TsSkinManager::Default(), "DIALOG", false);
  };
  SkinAttachFactories().DialogDestroyed = [](TacMainWnd& handler) { return handler.Unhooked; };
  static std::vector<bool> flatBarsOn;
  flatBarsOn.clear();
  const auto savedFlatBars = FormScrollBars().FlatBars;
  FormScrollBars().FlatBars = [](HWND, bool on) { flatBarsOn.push_back(on); };
  {
    TacProvider provider(nullptr);
    provider.DialogWindow = dialog;
    provider.CreateDialogHandler(dialog);
    TacMainWnd* first = provider.DialogHandler;
    ASSERT_NE(first, nullptr);
    provider.CreateDialogHandler(dialog);
    EXPECT_EQ(provider.DialogHandler, first);
    EXPECT_EQ(made, 1);
    // The handler lets go of its window, as it does when the window goes.
    TacMainWnd* unbound = first;
    DetachMessageHook(dialog, false, false, unbound);
    ASSERT_TRUE(first->Unhooked);
    provider.CreateDialogHandler(dialog);
    EXPECT_EQ(made, 2);
    ASSERT_NE(provider.DialogHandler, nullptr);
    EXPECT_EQ(GetMessageHook(dialog), provider.DialogHandler);
    manager_.SetActive(false);
    provider.CreateDialogHandler(dialog);
    EXPECT_EQ(provider.DialogHandler, nullptr);
    EXPECT_FALSE(QueryWndSkinCommand(dialog, SkinCmdIsSkinned));
  }
  FormScrollBars().FlatBars = savedFlatBars;
  EXPECT_EQ(flatBarsOn, (std::vector<bool>{false, false, false, true}));
  DestroyWindow(dialog);
}

// A popup menu's window gets a menu-window handler only while the skin
// paints popups.
TEST_F(CreationHookTest, MenuWindowsAreTakenOnlyWithSkinnedPopups) {
  static std::vector<HWND> taken;
  SkinAttachFactories().MenuWindowHandler = [](HWND window, TsSkinManager&) -> TacMainWnd* {
    taken.push_back(window);
    return nullptr;
  };
  auto form = std::make_unique<TForm>(nullptr);
  form->Show();
  Pump();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, L"打开");
  const bool saved = manager_.SkinnedPopups();
  for (const bool skinned : {true, false}) {
    SCOPED_TRACE(skinned ? "skinned popups" : "native popups");
    manager_.SetSkinnedPopups(skinned);
    taken.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, form->Handle(), nullptr);
    KillTimer(nullptr, timer);
    EXPECT_EQ(taken.empty(), !skinned);
  }
  manager_.SetSkinnedPopups(saved);
  DestroyMenu(menu);
}

// A provider that cannot be made leaves the form as the system draws it,
// and nothing thrown reaches the system.
TEST_F(CreationHookTest, AFailingProviderLeavesTheFormWorking) {
  throwing_ = true;
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(60, 60, 200, 120);
  ShowAndActivateTwice(*form);
  // No attachment is kept for a provider that was never made, however often
  // the form is activated.
  EXPECT_EQ(std::count_if(ProviderList().begin(), ProviderList().end(),
                          [&](TacProvider* p) { return p != nullptr && p->Owner() == form.get(); }),
            0);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(QueryWndSkinCommand(form->Handle(), SkinCmdIsSkinned));
  form->SetCaption("依然可用");
  EXPECT_EQ(GetWndText(form->Handle()), "依然可用");
}

// A form's skin provider that another takes the place of is freed with the
// form still there: the form's attachment forgets it.
TEST_F(CreationHookTest, AReplacedProviderIsForgotten) {
  auto form = std::make_unique<TForm>(nullptr);
  form->Show();
  Pump();
  ASSERT_EQ(TimesAttached(form.get()), 1);
  TacProvider* attachment = nullptr;
  for (TacProvider* provider : ProviderList())
    if (provider != nullptr && provider->Owner() == form.get()) attachment = provider;
  ASSERT_NE(attachment, nullptr);
  ASSERT_NE(attachment->FormProvider, nullptr);
  delete attachment->FormProvider;
  EXPECT_EQ(attachment->FormProvider, nullptr);
}

}  // namespace
