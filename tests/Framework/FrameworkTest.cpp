// The framework under Windows: messages and WindowProc, window creation seen
// from a creation hook, showing and layout, modal forms, actions on idle,
// menus and threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "MainThread.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Threads.h"

namespace {

using namespace lv;
using framework_test::Pump;

// Filled by the application's exception reporting, which the global environment below points at
// this list.
std::vector<std::string> g_errors;

// Registered at static initialisation; gtest owns the environment and sets it up before any test
// runs.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment(&g_errors));

// Records the messages a control's WindowProc sees and passes them on, the
// way an outside component (a skin handler) hooks a control.
class MessageSpy : public TObject {
public:
  // Takes the control's current procedure as its own previous one, so spies stack and the newest
  // sees each message first.
  MessageSpy(TControl& control, std::vector<std::pair<std::string, UINT>>& log) : control_(control), log_(log) {
    previous_ = control.WindowProc;
    control.WindowProc = TWndMethod::Of(this, &MessageSpy::Handle);
  }
  // Only a spy that is still current restores its predecessor; an older spy that goes first leaves
  // the newer one in place.
  ~MessageSpy() override {
    // Put the previous procedure back only while ours is the current one.
    if (control_.WindowProc == TWndMethod::Of(this, &MessageSpy::Handle)) control_.WindowProc = previous_;
  }
  std::string ClassName() const override { return "MessageSpy"; }
  // Logs every message under the control's name, then either answers the swallowed one with 77 or
  // passes the message on.
  void Handle(TMessage& message) {
    log_.emplace_back(control_.Name(), message.Msg);
    if (message.Msg == swallow_) {
      message.Result = 77;
      return;
    }
    previous_(message);
  }
  // The message to answer without passing it on.
  void Swallow(UINT msg) { swallow_ = msg; }
  TWndMethod Previous() const { return previous_; }

private:
  // Held by reference, so a spy must be destroyed before its control; the tests declare their
  // spies after the controls they watch.
  TControl& control_;
  std::vector<std::pair<std::string, UINT>>& log_;
  // The procedure that was current when this spy was installed; messages go on to it.
  TWndMethod previous_;
  // The message the spy answers itself.
  UINT swallow_ = 0;
};

// True when any entry matches both the name and the message; unnamed controls are logged under an
// empty name.
bool Logged(const std::vector<std::pair<std::string, UINT>>& log, const std::string& name, UINT msg) {
  for (const auto& entry : log)
    if (entry.first == name && entry.second == msg) return true;
  return false;
}

class TFormMain : public TForm {
public:
  // A form of a distinct class for the tests.
  explicit TFormMain(TComponent* owner) : TForm(owner) {}
  // The tests expect this name as the window's class name and when looking forms up by class.
  std::string ClassName() const override { return "TFormMain"; }
};

// Ends a form made by a test, whatever happens.
template <class T>
using Owned = std::unique_ptr<T>;

TEST(Components, OwnerFreesComponentsAndTellsThemAboutInsertAndRemove) {
  // Records each notification after the base handling, in the order received.
  struct Watcher : TComponent {
    explicit Watcher(TComponent* owner) : TComponent(owner) {}
    std::vector<std::pair<TComponent*, TOperation>> seen;
    void Notification(TComponent* component, TOperation operation) override {
      TComponent::Notification(component, operation);
      seen.emplace_back(component, operation);
    }
  };
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* watcher = new Watcher(owner.get());
  auto* other = new TComponent(owner.get());
  other->SetName("Other");
  // The lookup finds "Other" under a different case, so names compare without regard to case.
  EXPECT_EQ(owner->FindComponent("other"), other);
  // A second component named "Other" is refused; the new component stays owned even though its
  // name was not set.
  EXPECT_THROW((new TComponent(owner.get()))->SetName("Other"), EComponentError);
  ASSERT_FALSE(watcher->seen.empty());
  // The first notification the watcher sees is the insert of the component made after it.
  EXPECT_EQ(watcher->seen.front(), std::make_pair(other, TOperation::opInsert));
  delete other;
  // Deleting an owned component tells the other owned components it is gone.
  EXPECT_EQ(watcher->seen.back(), std::make_pair(other, TOperation::opRemove));
  // Two left: the watcher and the component whose SetName failed.
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->ComponentState() & csDesigning, 0u);

  struct Loading : TComponent {
    explicit Loading(TComponent* owner) : TComponent(owner) {}
    bool loadedWhileLoading = false;
    // Records whether csLoading was still set when Loaded ran.
    void Loaded() override { loadedWhileLoading = (ComponentState() & csLoading) != 0; }
  };
  auto* loading = new Loading(owner.get());
  // BeginLoading sets csLoading on the owner's components, and EndLoading clears it.
  owner->BeginLoading();
  EXPECT_NE(loading->ComponentState() & csLoading, 0u);
  owner->EndLoading();
  EXPECT_EQ(loading->ComponentState() & csLoading, 0u);
  // Loaded runs only after the loading flag has been cleared.
  EXPECT_FALSE(loading->loadedWhileLoading);

  // A component that asked to be told forgets one that is freed elsewhere.
  auto outsider = std::make_unique<TComponent>(nullptr);
  auto* listener = new Watcher(nullptr);
  // Asks to be told when a component it does not own is freed.
  outsider->FreeNotification(listener);
  outsider.reset();
  // The outsider's destruction reaches the listener as a remove.
  EXPECT_EQ(listener->seen.back().second, TOperation::opRemove);
  // The listener has no owner, so it is freed here.
  delete listener;
}

TEST(WindowProc, ReplacedProcedureSeesMessagesAndIsRestoredOnlyWhileCurrent) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* button = new TButton(form.get());
  button->SetName("Button");
  button->SetParent(form.get());
  std::vector<std::pair<std::string, UINT>> log;
  // The default procedure is the control's WndProc bound to the control itself.
  const TWndMethod original = button->WindowProc;
  EXPECT_EQ(original, TWndMethod::Of<TControl>(button, &TControl::WndProc));

  // outer goes in first and inner on top of it, so inner sees messages first.
  auto outer = std::make_unique<MessageSpy>(*button, log);
  auto inner = std::make_unique<MessageSpy>(*button, log);
  inner->Swallow(CM_MOUSEENTER);
  // Perform goes through the WindowProc chain without a window, so inner's answer of 77 comes back
  // and no window is made.
  EXPECT_EQ(button->Perform(CM_MOUSEENTER), 77);  // without a window
  EXPECT_FALSE(button->HandleAllocated());

  // Window messages and reflected notifications take the same road.
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  log.clear();
  // BM_CLICK sends the button a press and a release, and the parent reflects the resulting command
  // back as CN_COMMAND; both reach the spies.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Logged(log, "Button", CN_COMMAND));
  EXPECT_TRUE(Logged(log, "Button", WM_LBUTTONDOWN));
  // The notification names the button as its sender, so the form reflects it to the button as
  // CN_NOTIFY.
  NMHDR notify{button->Handle(), 1, static_cast<UINT>(-2)};  // NM_CLICK
  SendMessageW(form->Handle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&notify));
  EXPECT_TRUE(Logged(log, "Button", CN_NOTIFY));

  // The first hook goes while the second is current: it must not cut the
  // second out; the second then restores what the first had found.
  outer.reset();
  EXPECT_EQ(button->WindowProc, TWndMethod::Of(inner.get(), &MessageSpy::Handle));
  // inner restores the procedure it found, which is outer's, and outer no longer exists.
  inner.reset();
  EXPECT_NE(button->WindowProc, original);  // still the first hook's, which is gone
  // The default procedure is put back by hand before any other message arrives.
  button->WindowProc = original;
  log.clear();
  // The default procedure answers 0, and no spy logs anything.
  EXPECT_EQ(button->Perform(CM_MOUSEENTER), 0);
  EXPECT_TRUE(log.empty());
}

TEST(WindowProc, AReplacedProcedureIsToldWhenTheControlsWindowGoesWithTheObject) {
  // A skin handler hooked into the control learns that the window is gone
  // and stops touching the control; nothing else of the destruction reaches it.
  struct Handler : TObject {
    // Each message is recorded and passed on to the procedure that was current before this one.
    TWndMethod previous;
    std::vector<UINT> seen;
    void Handle(TMessage& message) {
      seen.push_back(message.Msg);
      previous(message);
    }
  };
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  form->Show();
  HWND window = edit->Handle();
  Handler handler;
  handler.previous = edit->WindowProc;
  // Installed after the window exists, so only messages of the destruction can reach it.
  edit->WindowProc = TWndMethod::Of(&handler, &Handler::Handle);
  // Deleting the control destroys its window; the handler sees WM_DESTROY and WM_NCDESTROY and
  // nothing else of the teardown.
  delete edit;
  EXPECT_FALSE(IsWindow(window));
  const std::vector<UINT> expected = {WM_DESTROY, WM_NCDESTROY};
  EXPECT_EQ(handler.seen, expected);
  // The window no longer maps to any control.
  EXPECT_EQ(TWinControl::FindControl(window), nullptr);
}

TEST(WindowProc, AReflectedMessageNobodyHandlesGetsWhatTheParentWouldHaveAnswered) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  form->Show();
  // A device context of the panel's own window, released after the call.
  HDC dc = GetDC(panel->Handle());
  // The default colouring of a scroll bar: a brush, not 0.
  EXPECT_NE(panel->Perform(CN_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(panel->Handle())), 0);
  // The context is released on the same window it came from.
  ReleaseDC(panel->Handle(), dc);
}

TEST(Perform, ReachesAGraphicControlWithoutAnyWindow) {
  TLabel label(nullptr);
  label.SetName("Label");
  label.SetCaption("图片尺寸");
  // The caption has 4 characters; the length is counted in characters, not in its 12 UTF-8 bytes.
  EXPECT_EQ(label.Perform(WM_GETTEXTLENGTH), 4);
  std::vector<std::pair<std::string, UINT>> log;
  // Installed on a control that has no window, so it shows that property changes arrive as
  // messages anyway.
  MessageSpy spy(label, log);
  label.SetVisible(false);
  label.SetEnabled(false);
  // Changing the font directly ends the control's use of its parent's font.
  label.Font().SetStyle(fsBold);
  EXPECT_TRUE(Logged(log, "Label", CM_VISIBLECHANGED));
  EXPECT_TRUE(Logged(log, "Label", CM_ENABLEDCHANGED));
  EXPECT_TRUE(Logged(log, "Label", CM_FONTCHANGED));
  EXPECT_FALSE(label.ParentFont());
  // Hidden and without a parent, the label is not showing.
  EXPECT_FALSE(label.Showing());
}

TEST(Mouse, GraphicControlsGetEnterLeaveAndClicksFromTheirParent) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* label = new TLabel(form.get());
  label->SetName("Label");
  label->SetParent(form.get());
  // With AutoSize off the bounds stay as given, so the clicks below land where expected.
  label->SetAutoSize(false);
  label->SetBounds(20, 20, 80, 20);
  int clicks = 0;
  label->OnClick = [&clicks](TObject*) { ++clicks; };
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*label, log);
  form->Show();
  HWND window = form->Handle();
  // The point 30, 25 lies inside the label's 20..100 by 20..40.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(30, 25));
  EXPECT_TRUE(Logged(log, "Label", CM_MOUSEENTER));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 25));
  // Released inside the label, a pixel from the press, so it counts as a click.
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(31, 26));
  EXPECT_EQ(clicks, 1);
  // Pressed on the label, released outside it: no click.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 25));
  // Pressed on the label but released outside it: no click.
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
  EXPECT_EQ(clicks, 1);
  // Moving outside the label makes it leave.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
  EXPECT_TRUE(Logged(log, "Label", CM_MOUSELEAVE));
}

TEST(Mouse, SpeedButtonsOfAGroupStayDownOneAtATime) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  // Both buttons share group 1, so at most one of them is down.
  auto make = [&](int x) {
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(x, 10, 40, 24);
    button->SetGroupIndex(1);
    return button;
  };
  TSpeedButton* list = make(10);
  TSpeedButton* icons = make(60);
  form->Show();
  // The move comes first so the button knows the mouse is in it before the press.
  auto click = [&](int x) {
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
    SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 20));
    SendMessageW(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 20));
  };
  // x = 20 lies on the first button, which spans 10..50.
  click(20);
  EXPECT_TRUE(list->Down());
  EXPECT_TRUE(list->MouseInControl());
  // x = 70 lies on the second button, 60..100; the first comes up and the mouse has left it.
  click(70);
  EXPECT_FALSE(list->Down());
  EXPECT_TRUE(icons->Down());
  EXPECT_FALSE(list->MouseInControl());
  // Without AllowAllUp the only button down in its group stays down when clicked again.
  click(70);  // the last one down of its group stays down
  EXPECT_TRUE(icons->Down());
  icons->SetAllowAllUp(true);
  // With AllowAllUp a click brings the last button of the group up.
  click(70);
  EXPECT_FALSE(icons->Down());
}

TEST(Showing, FormShowSendsVisibleThenChildrenShowingThenFormShowing) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetName("Form");
  auto* panel = new TPanel(form.get());
  panel->SetName("Panel");
  panel->SetParent(form.get());
  auto* label = new TLabel(form.get());
  label->SetName("Label");
  label->SetParent(panel);
  std::vector<std::pair<std::string, UINT>> log;
  // Both spies log into the same list, so the order across form and panel is kept.
  MessageSpy formSpy(*form, log), panelSpy(*panel, log);
  bool showingFlagSeen = false;
  TFormMain* raw = form.get();
  // Records whether fsShowing is set while OnShow runs.
  form->OnShow = [&](TObject*) { showingFlagSeen = (raw->FormState() & fsShowing) != 0; };

  EXPECT_FALSE(label->Showing());
  form->Show();
  std::vector<std::pair<std::string, UINT>> framework;
  // Only the visibility and showing messages are kept; everything else the spies logged is left
  // out.
  for (const auto& entry : log)
    if (entry.second == CM_VISIBLECHANGED || entry.second == CM_SHOWINGCHANGED) framework.push_back(entry);
  // The form is made visible first, then its child panel is showing, then the form itself.
  const std::vector<std::pair<std::string, UINT>> expected = {
      {"Form", CM_VISIBLECHANGED}, {"Panel", CM_SHOWINGCHANGED}, {"Form", CM_SHOWINGCHANGED}};
  EXPECT_EQ(framework, expected);
  EXPECT_TRUE(showingFlagSeen);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsWindowVisible(panel->Handle()));
  EXPECT_TRUE(label->Showing());

  // Hiding the panel ends the showing of the label on it as well.
  panel->Hide();
  EXPECT_FALSE(panel->Showing());
  EXPECT_FALSE(label->Showing());
  EXPECT_FALSE(IsWindowVisible(panel->Handle()));
}

// The creation hook of the skinning engine: it asks the new window something
// first, then looks the form up among the screen's forms.
struct CreationHookResult {
  HWND window = nullptr;
  std::wstring className;
  TCustomForm* form = nullptr;
  TWinControl* control = nullptr;
};
// Globals, because a Windows hook procedure gets no context pointer.
CreationHookResult g_hooked;
HHOOK g_hook = nullptr;
// A message registered by name, so its number cannot clash with any other message.
const UINT kQueryMessage = RegisterWindowMessageW(L"LumivartaTestQuery");

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // The next hook is called first and its result is always returned, so this hook only watches.
  LRESULT result = CallNextHookEx(g_hook, code, wParam, lParam);
  // Only creation of a window with a handle is of interest.
  if (code != HCBT_CREATEWND || wParam == 0) return result;
  auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
  // A class given as an atom arrives as a value below 0x10000, not as a pointer, and is not read.
  if (reinterpret_cast<ULONG_PTR>(create->lpcs->lpszClass) < 0x10000) return result;
  HWND window = reinterpret_cast<HWND>(wParam);
  // Skips child windows and windows made without styles, so only top-level forms are looked at.
  if (create->lpcs->dwExStyle == 0 || create->lpcs->style == 0 || GetParent(window) != nullptr) return result;
  // Sent before the window has had any other message; the test checks it reaches the form's
  // WindowProc, which needs the window tied to its object already.
  SendMessageW(window, kQueryMessage, 0, 0);  // the first message the window gets
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  // Searched from the newest form, and matched by handle, which has to be the window being made
  // and not a second one.
  for (int i = Screen->CustomFormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->CustomForms(i);
    if (form != nullptr && form->Handle() == window) {
      g_hooked = {window, name, form, TWinControl::FindControl(window)};
    }
  }
  return result;
}

// The hook must find the form through its handle while the window is still being created.
TEST(CreationHook, FindsTheFormByHandleAndClassNameWhileItsWindowIsCreated) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  std::vector<std::pair<std::string, UINT>> log;
  form->SetName("Form");
  MessageSpy spy(*form, log);
  g_hooked = {};
  // A CBT hook on this thread only, removed as soon as the window exists.
  g_hook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  form->HandleNeeded();
  UnhookWindowsHookEx(g_hook);
  EXPECT_EQ(g_hooked.window, form->Handle());
  // The window class is named after the form's class.
  EXPECT_EQ(g_hooked.className, L"TFormMain");
  EXPECT_EQ(g_hooked.form, form.get());
  EXPECT_EQ(g_hooked.control, form.get());
  ASSERT_FALSE(log.empty());
  // The first message logged is the hook's query, sent before any creation message.
  EXPECT_EQ(log.front().second, kQueryMessage);  // it reached the form's WindowProc
}

// A creation hook that, before the new form's window has had any message,
// reads the handles of the screen's forms; one of them has none yet, so its
// window is made inside the hook.
HHOOK g_nestingHook = nullptr;
HWND g_handleWhileCreating = nullptr;

LRESULT CALLBACK NestingCreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // Reading a form's handle inside the hook can create that form's window, which fires this hook
  // again; the flag stops that nesting.
  static bool busy = false;
  LRESULT result = CallNextHookEx(g_nestingHook, code, wParam, lParam);
  if (code != HCBT_CREATEWND || busy) return result;
  wchar_t name[64] = {};
  GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
  // Only creation of a TFormMain window triggers the reads.
  if (std::wstring(name) != L"TFormMain") return result;
  busy = true;
  for (int i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    // For a form with no window yet this creates one here, inside the hook; for the form being
    // created it has to give back no window.
    HWND handle = form->Handle();
    // The value recorded is the one read for the form whose window is being made.
    if (form->ClassName() == "TFormMain") g_handleWhileCreating = handle;
  }
  busy = false;
  return result;
}

TEST(CreationHook, HandlesReadDuringCreationNeitherRecurseNorLoseTheOuterWindow) {
  Owned<TFormMain> outer(new TFormMain(nullptr));
  Owned<TForm> inner(new TForm(nullptr));
  std::vector<std::pair<std::string, UINT>> log;
  outer->SetName("Outer");
  inner->SetName("Inner");
  MessageSpy outerSpy(*outer, log), innerSpy(*inner, log);
  // Set to a value no read can give back, so the check below proves the hook ran and wrote over
  // it.
  g_handleWhileCreating = reinterpret_cast<HWND>(1);
  g_nestingHook = SetWindowsHookExW(WH_CBT, NestingCreationHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_nestingHook, nullptr);
  outer->HandleNeeded();
  UnhookWindowsHookEx(g_nestingHook);
  // The outer form's handle read during its own creation is null: its window was neither known yet
  // nor made a second time.
  EXPECT_EQ(g_handleWhileCreating, nullptr);  // not there yet, and not made twice
  ASSERT_TRUE(inner->HandleAllocated());
  // The window made inside the hook belongs to the inner form.
  EXPECT_EQ(TWinControl::FindControl(inner->Handle()), inner.get());
  EXPECT_EQ(TWinControl::FindControl(outer->Handle()), outer.get());
  // Both windows' creation messages reached their own objects.
  EXPECT_TRUE(Logged(log, "Inner", WM_CREATE));
  EXPECT_TRUE(Logged(log, "Outer", WM_NCCREATE));
  EXPECT_TRUE(Logged(log, "Outer", WM_CREATE));
  // Exactly two WM_CREATE messages: one for each window, none made twice.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& entry) { return entry.second == WM_CREATE; }), 2);
}

TEST(Handles, RecreateWndMakesNewWindowsForTheControlAndItsChildren) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  auto* edit = new TEdit(form.get());
  edit->SetParent(panel);
  edit->SetText("kept");
  form->Show();
  HWND oldPanel = panel->Handle();
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*panel, log);
  // Destroys the panel's window and makes a new one, children included.
  panel->RecreateWnd();
  // The panel has no name, so its messages are logged under an empty name.
  EXPECT_TRUE(Logged(log, "", CM_RECREATEWND));
  EXPECT_FALSE(IsWindow(oldPanel));
  ASSERT_TRUE(panel->HandleAllocated());
  EXPECT_EQ(TWinControl::FindControl(panel->Handle()), panel);
  ASSERT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(GetParent(edit->Handle()), panel->Handle());
  // The edit's text survives its window being made again.
  EXPECT_EQ(edit->Text(), "kept");
  EXPECT_TRUE(IsWindowVisible(edit->Handle()));
}

TEST(Handles, NewWindowsTakeTheirControlsPlaceInTheZOrder) {
  // Three panels over the same place, the first brought to front before any
  // window exists; one made again later keeps its place.
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetBounds(0, 0, 300, 200);
  std::vector<TPanel*> panels;
  // Three panels over the same place, so their order decides which one is on top.
  for (int i = 0; i < 3; ++i) {
    panels.push_back(new TPanel(form.get()));
    panels.back()->SetParent(form.get());
    panels.back()->SetBounds(10, 10, 100, 50);
  }
  // Brought to front before any window exists, so the order must be applied when the windows are
  // made.
  panels[0]->BringToFront();
  form->Show();
  // The visible child on top at the point 20, 20.
  auto topmost = [&form] { return ChildWindowFromPointEx(form->Handle(), {20, 20}, CWP_SKIPINVISIBLE); };
  EXPECT_EQ(topmost(), panels[0]->Handle());
  // Below the first panel come the others in reverse order of making: panels[2] over panels[1].
  EXPECT_EQ(GetWindow(panels[0]->Handle(), GW_HWNDNEXT), panels[2]->Handle());
  // Made again, the panel keeps its place between the other two.
  panels[2]->RecreateWnd();
  EXPECT_EQ(GetWindow(panels[0]->Handle(), GW_HWNDNEXT), panels[2]->Handle());
  EXPECT_EQ(GetWindow(panels[2]->Handle(), GW_HWNDNEXT), panels[1]->Handle());
  panels[1]->BringToFront();
  EXPECT_EQ(topmost(), panels[1]->Handle());
}

TEST(Layout, AlignedChildrenFillTheClientAreaAndAnchorsFollowResizing) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  // A 400 by 300 client area is the basis of every expected rectangle below.
  form->SetClientSize(400, 300);
  auto make = [&](TAlign align, int size) {
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, size, size);
    panel->SetAlign(align);
    panel->SetParent(form.get());
    return panel;
  };
  TPanel* top = make(TAlign::alTop, 40);
  TPanel* bottom = make(TAlign::alBottom, 30);
  TPanel* left = make(TAlign::alLeft, 100);
  TPanel* client = make(TAlign::alClient, 10);
  auto* button = new TButton(form.get());
  button->SetParent(client);
  // Inside the client panel, 100 from its right edge and 65 from its bottom.
  button->SetBounds(200, 180, 75, 25);
  button->SetAnchors(akRight | akBottom);
  form->Show();

  struct Case {
    TControl* control;
    RECT expected400x300;
    RECT expected500x400;
  };
  // Top takes 40 rows, bottom the last 30 (270 to 300), left 100 columns between them, client the
  // rest; after 100 more each way the anchored button moves from 200,180 to 300,280.
  const Case cases[] = {
      {top, {0, 0, 400, 40}, {0, 0, 500, 40}},
      {bottom, {0, 270, 400, 300}, {0, 370, 500, 400}},
      {left, {0, 40, 100, 270}, {0, 40, 100, 370}},
      {client, {100, 40, 400, 270}, {100, 40, 500, 370}},
      {button, {200, 180, 275, 205}, {300, 280, 375, 305}},
  };
  auto check = [&](bool larger) {
    for (const Case& c : cases) {
      RECT expected = larger ? c.expected500x400 : c.expected400x300;
      RECT got = c.control->BoundsRect();
      EXPECT_TRUE(EqualRect(&got, &expected) != 0)
          << c.control->ClassName() << " at " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
  };
  check(false);
  // The user resizes the window: the layout follows the window's new size.
  RECT window;
  GetWindowRect(form->Handle(), &window);
  // Resizing the window as the user would: 100 more in each direction gives 100 more client area
  // each way.
  SetWindowPos(form->Handle(), nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 100,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(form->ClientWidth(), 500);
  check(true);
  RECT real;
  GetWindowRect(button->Handle(), &real);
  // The window's real place in the client panel's coordinates, checking that the window moved and
  // not only the stored bounds.
  MapWindowPoints(nullptr, client->Handle(), reinterpret_cast<POINT*>(&real), 2);
  EXPECT_EQ(real.left, 300);
}

TEST(Forms, ShowModalReturnsTheButtonsResultAndLeavesTheFormToRead) {
  // A shown owner, so the test can see it disabled while the dialog is modal and enabled again
  // after.
  Owned<TFormMain> owner(new TFormMain(nullptr));
  owner->Show();
  auto* dialog = new TForm(nullptr);
  dialog->SetPosition(TPosition::poScreenCenter);
  auto* edit = new TEdit(dialog);
  edit->SetParent(dialog);
  auto* ok = new TButton(dialog);
  ok->SetParent(dialog);
  ok->SetModalResult(mrOk);
  bool ownerDisabled = false;
  TFormMain* ownerForm = owner.get();
  // Posting the click lets the modal loop handle it once the dialog is showing.
  dialog->OnShow = [&](TObject*) {
    edit->SetText("h264");
    PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  };
  // Read while the dialog is active inside the modal loop.
  dialog->OnActivate = [&](TObject*) { ownerDisabled = !IsWindowEnabled(ownerForm->Handle()); };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  // ShowModal only hides the dialog, so its edit can still be read below.
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(edit->Text(), "h264");
  // Freed by hand after reading it.
  delete dialog;
  // ShowModal refuses a form that is already visible.
  EXPECT_THROW(owner->ShowModal(), EComponentError);  // already visible
}

TEST(Forms, ReleaseFreesTheFormAfterPendingMessagesAndCloseHidesOthers) {
  bool freed = false;
  struct Watched : TForm {
    explicit Watched(bool& freed) : TForm(nullptr), freed_(freed) {}
    ~Watched() override { freed_ = true; }
    bool& freed_;
  };
  auto* form = new Watched(freed);
  form->Show();
  // Without an OnClose handler, Close only hides the form.
  form->Close();
  EXPECT_FALSE(form->Visible());
  form->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
  form->Show();
  // With caFree the form is freed later, not during Close.
  form->Close();
  EXPECT_FALSE(freed);
  // Handles the queued messages, and the deferred free with them.
  Pump();
  EXPECT_TRUE(freed);
}

TEST(Application, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  // Thrown from inside the button's window procedure.
  button->OnClick = [](TObject*) { throw std::runtime_error("转换失败"); };
  form->Show();
  g_errors.clear();
  // Sent, so the exception is caught and reported before SendMessageW returns.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "转换失败");
  // The form goes on living after the failed handler.
  EXPECT_TRUE(IsWindow(form->Handle()));
}

TEST(Application, AnExceptionInTheMessageLoopIsReportedAndAModalDialogStaysUsable) {
  // A shortcut runs its action from the message loop itself, outside any
  // window procedure.
  auto* dialog = new TFormMain(nullptr);
  Owned<TFormMain> owned(dialog);
  auto* list = new TActionList(dialog);
  auto* action = new TAction(dialog);
  action->SetActionList(list);
  // A shortcut is run by the message loop before the key reaches a window.
  action->SetShortCut(VK_F5);
  action->OnExecute = [](TObject*) { throw std::runtime_error("快捷键失败"); };
  int closeQueries = 0;
  // Only the first close query throws; the second lets the dialog close.
  dialog->OnCloseQuery = [&closeQueries](TObject*, bool&) {
    if (++closeQueries == 1) throw std::runtime_error("not yet");
  };
  // Both key presses are queued before ModalResult is set, so the modal loop handles them while
  // the first close fails.
  dialog->OnShow = [dialog](TObject*) {
    PostMessageW(dialog->Handle(), WM_KEYDOWN, VK_F5, 0);
    PostMessageW(dialog->Handle(), WM_KEYDOWN, VK_F5, 0);
    dialog->SetModalResult(mrOk);
  };
  g_errors.clear();
  bool timerSet = false;
  // The first close fails; a second try, a moment later, closes the dialog.
  auto* timer = new TTimer(dialog);
  timer->SetInterval(50);
  timer->OnTimer = [&](TObject*) {
    // The flag makes the timer try the close only once, after the first query has failed.
    if (closeQueries == 1 && !timerSet) {
      timerSet = true;
      dialog->SetModalResult(mrOk);
    }
  };
  // The retry through the timer ends the loop with mrOk.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(closeQueries, 2);
  EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
  EXPECT_EQ(dialog->FormState() & fsModal, 0u);
  // Lets any queued message still to be handled report before comparing.
  Pump();
  std::vector<std::string> expected = {"not yet", "快捷键失败", "快捷键失败"};
  // Sorted on both sides, because the order of the three reports is not fixed.
  std::sort(expected.begin(), expected.end());
  std::sort(g_errors.begin(), g_errors.end());
  EXPECT_EQ(g_errors, expected);
}

TEST(Application, FreesAFormThatAnotherFormOwnsOnce) {
  // The application is made again around the test; the tests after it use
  // the new one.
  TExceptionEvent onException = Application->OnException;
  auto restart = [&onException] {
    // The new object is reached only through the global Application, which the next line uses.
    delete Application;
    new TApplication;
    Application->OnException = onException;
  };
  restart();
  // Static, because a local class cannot use the function's automatic variables.
  static int freed = 0;
  struct Counted : TForm {
    explicit Counted(TComponent* owner) : TForm(owner) {}
    ~Counted() override { ++freed; }
  };
  // Owned by nobody, so only the application's teardown frees it.
  auto* outer = new TForm(nullptr);
  // Owned by the outer form; it must be freed exactly once, by its owner.
  new Counted(outer);
  outer->Show();
  // Tearing the application down frees the outer form and the one it owns.
  restart();
  EXPECT_EQ(freed, 1);
}

TEST(Actions, IdleRunsUpdatesThatReachLinkedButtonsAndMenuItems) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* list = new TActionList(form.get());
  auto* action = new TAction(form.get());
  action->SetActionList(list);
  action->SetCaption("开始");
  bool canStart = false;
  int executed = 0;
  // The update handler decides enabled from canStart each time updates run.
  action->OnUpdate = [&](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(canStart); };
  action->OnExecute = [&](TObject*) { ++executed; };
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  // Linking the action gives the button the action's caption and state.
  button->SetAction(action);
  auto* menu = new TMainMenu(form.get());
  auto* item = new TMenuItem(form.get());
  // The menu item takes the action's caption and state in the same way.
  item->SetAction(action);
  menu->Items().Add(item);
  form->SetMenu(menu);
  form->Show();
  EXPECT_EQ(button->Caption(), "开始");
  EXPECT_EQ(item->Caption(), "开始");

  // DoIdle is where action updates run, so each call applies the current canStart.
  auto idle = [] { Application->DoIdle(); };
  idle();
  EXPECT_FALSE(IsWindowEnabled(button->Handle()));
  EXPECT_FALSE(item->Enabled());
  // The menu's command for a disabled action runs nothing.
  SendMessageW(form->Handle(), WM_COMMAND, item->Command(), 0);
  EXPECT_EQ(executed, 0);
  canStart = true;
  idle();
  EXPECT_TRUE(IsWindowEnabled(button->Handle()));
  // Once enabled, the button click and the menu command each run the action once, giving 2.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  SendMessageW(form->Handle(), WM_COMMAND, item->Command(), 0);
  EXPECT_EQ(executed, 2);
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_STATE;
  // FALSE looks the item up by command id; the item must not be grayed.
  ASSERT_TRUE(GetMenuItemInfoW(GetMenu(form->Handle()), item->Command(), FALSE, &info));
  EXPECT_EQ(info.fState & MFS_GRAYED, 0u);
  // Deleting the action makes the button and the menu item drop their links to it.
  delete action;  // the clients forget it
  EXPECT_EQ(button->Action(), nullptr);
  EXPECT_EQ(item->Action(), nullptr);
}

TEST(Menus, ARemovedItemKeepsNoSubMenuHandleTheMenuDestroyed) {
  TMainMenu menu(nullptr);
  auto* file = new TMenuItem(nullptr);
  file->SetCaption("File");
  file->Add(new TMenuItem(nullptr));
  menu.Items().Add(file);
  // Reading the handle builds the bar and the File item's sub-menu into it.
  ASSERT_NE(menu.Handle(), nullptr);  // builds the sub-menu into the bar
  ASSERT_TRUE(IsMenu(file->Handle()));
  // Removing the item rebuilds the bar; the old bar goes with the sub-menu it held.
  menu.Items().Remove(file);
  // The item's handle afterwards is a sub-menu of its own, not the destroyed one.
  HMENU own = file->Handle();
  EXPECT_TRUE(IsMenu(own));  // a new one, not the one destroyed with the old bar
  menu.Items().Add(file);
  EXPECT_TRUE(IsMenu(menu.Handle()));
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_SUBMENU;
  // TRUE looks the item up by position: the first item in the bar must carry a valid sub-menu.
  ASSERT_TRUE(GetMenuItemInfoW(menu.Handle(), 0, TRUE, &info));
  EXPECT_TRUE(IsMenu(info.hSubMenu));
}

TEST(Menus, OwnerDrawnMenuBarIsMeasuredAndDrawnThroughTheItemsEvents) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* menu = new TMainMenu(form.get());
  menu->SetOwnerDraw(true);
  auto* file = new TMenuItem(form.get());
  file->SetCaption("文件");
  menu->Items().Add(file);
  auto* open = new TMenuItem(form.get());
  open->SetCaption("打开");
  open->SetShortCut(ShortCut('O', scCtrl));
  file->Add(open);
  int measured = 0, drawn = 0;
  // Measuring gives the bar item 60 by 20 pixels.
  file->OnMeasureItem = [&](TObject*, TCanvas&, int& width, int& height) {
    ++measured;
    width = 60;
    height = 20;
  };
  // Drawing fills the item's rectangle in yellow through the canvas it is handed.
  file->OnAdvancedDrawItem = [&](TObject*, TCanvas& canvas, RECT rect, TOwnerDrawState) {
    ++drawn;
    canvas.Brush().SetColor(clYellow);
    canvas.FillRect(rect);
  };
  int opened = 0;
  open->OnClick = [&](TObject*) { ++opened; };
  form->SetMenu(menu);
  form->Show();
  // Redraws the bar and the frame it sits in, so the owner-drawn item is measured and drawn before
  // the checks.
  DrawMenuBar(form->Handle());
  RedrawWindow(form->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  EXPECT_GT(measured, 0);
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(ShortCutToText(open->ShortCut()), "Ctrl+O");
  // IsShortCut runs the matching item as well as answering, which is why opened is 1 next.
  EXPECT_TRUE(menu->IsShortCut(ShortCut('O', scCtrl)));
  EXPECT_EQ(opened, 1);
  // A change of the items builds the bar again and tells the form.
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*form, log);
  // Disabling an item rebuilds the bar and sends the form CM_MENUCHANGED; the form is unnamed,
  // hence the empty name.
  open->SetEnabled(false);
  EXPECT_TRUE(Logged(log, "", CM_MENUCHANGED));
  // A disabled item's shortcut no longer matches.
  EXPECT_FALSE(menu->IsShortCut(ShortCut('O', scCtrl)));
}

// A hint window of the program's own kind, as the skinning engine installs.
class RecordingHintWindow : public THintWindow {
public:
  explicit RecordingHintWindow(TComponent* owner) : THintWindow(owner) {}
  // The tests expect the window class of the hint window to carry this name.
  std::string ClassName() const override { return "RecordingHintWindow"; }
  RECT CalcHintRect(int maxWidth, const std::string& text, void* data) override {
    // Counts measurements, so the test can see the text is sized once.
    ++measured;
    return THintWindow::CalcHintRect(maxWidth, text, data);
  }
  void ActivateHint(RECT rect, const std::string& text) override {
    // Records the text after OnShowHint has edited it.
    shown.push_back(text);
    THintWindow::ActivateHint(rect, text);
  }
  int measured = 0;
  std::vector<std::string> shown;
};

TEST(Hints, ControlHintShowsInTheReplaceableHintWindowAfterThePause) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 120, 30);
  button->SetHint("开始转换所选任务");
  button->SetShowHint(true);
  form->Show();
  RecordingHintWindow* window = nullptr;
  THintWindowClass::Maker oldClass = Application->HintWindowClass.Get();
  // The maker stores every window it makes in the test's pointer.
  Application->HintWindowClass = [&window](TComponent* owner) { return window = new RecordingHintWindow(owner); };
  Application->OnShowHint = [](std::string& text, bool&, THintInfo& info) {
    EXPECT_NE(info.HintControl, nullptr);
    text += "!";
  };
  // A short show pause and a long hide pause, so the hint appears fast and stays.
  Application->SetHintPause(20);
  Application->SetHintHidePause(60000);

  POINT inButton{20, 20};
  PostMessageW(button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(inButton.x, inButton.y));
  // Up to about half a second for the hint to appear.
  for (int i = 0; i < 50 && (window == nullptr || window->shown.empty()); ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->shown.size(), 1u);
  EXPECT_EQ(window->shown[0], "开始转换所选任务!");
  EXPECT_EQ(window->measured, 1);
  wchar_t className[64] = {};
  GetClassNameW(window->Handle(), className, 64);
  EXPECT_STREQ(className, L"RecordingHintWindow");
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  // A click takes the hint away.
  PostMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inButton.x, inButton.y));
  PostMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(inButton.x, inButton.y));
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(window->Handle()));

  // A control that answers CM_HINTSHOW with non-zero shows none.
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*button, log);
  // A non-zero answer to CM_HINTSHOW cancels the hint.
  spy.Swallow(CM_HINTSHOW);
  POINT screen = button->ClientToScreen(inButton);
  Application->ActivateHint(screen);
  EXPECT_EQ(window->shown.size(), 1u);
  // Lets CM_HINTSHOW through again.
  spy.Swallow(0);

  // Another kind of hint window replaces the one made already, and hints
  // switched off keep none.
  HWND recorded = window->Handle();
  // Restoring the old maker destroys the recording window.
  Application->HintWindowClass = oldClass;
  EXPECT_EQ(Application->HintWindow(), nullptr);
  EXPECT_FALSE(IsWindow(recorded));
  Application->ActivateHint(screen);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->ClassName(), "THintWindow");
  // Hints off leave no hint window.
  Application->SetShowHint(false);
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Application->SetShowHint(true);
  Application->OnShowHint = nullptr;
}

// A worker that calls the main thread while the main thread waits for it.
class SyncWorker : public TThread {
public:
  // The thread that ran the synchronized calls; the test expects the main thread's id.
  DWORD ranOn = 0;
  int calls = 0;
  std::string failure;

protected:
  // Each Synchronize blocks the worker until the main thread has run the call.
  void Execute() override {
    for (int i = 0; i < 20; ++i) Synchronize([this] { ranOn = GetCurrentThreadId(); ++calls; });
    try {
      // An exception thrown by the call on the main thread comes back to the worker through
      // Synchronize.
      Synchronize([] { throw std::runtime_error("main thread refused"); });
    } catch (const std::exception& error) {
      failure = error.what();
    }
    // Becomes the result of WaitFor.
    SetReturnValue(7);
  }
};

TEST(Threads, SynchronizeIsServedWhileTheMainThreadWaitsForTheWorker) {
  SyncWorker worker;
  int terminated = 0;
  // Records the thread OnTerminate runs on; the test expects the main thread.
  worker.OnTerminate = [&terminated](TObject*) { terminated = static_cast<int>(GetCurrentThreadId()); };
  worker.Start();
  // WaitFor runs the worker's synchronized calls while it waits; without that, the worker and the
  // main thread would wait on each other.
  EXPECT_EQ(worker.WaitFor(), 7);
  EXPECT_EQ(worker.calls, 20);
  EXPECT_EQ(worker.ranOn, GetCurrentThreadId());
  EXPECT_EQ(worker.failure, "main thread refused");
  EXPECT_EQ(terminated, static_cast<int>(GetCurrentThreadId()));
}

TEST(Threads, EngineCallsReachTheMainThreadThroughTheMessageLoopAndModalLoops) {
  // The engine's workers use lv::MainThread(), which the application provides.
  std::atomic<DWORD> ranOn{0};
  // A plain std::thread outside the framework, reaching the main thread through MainThread().
  std::thread engine([&] { MainThread().Synchronize([&] { ranOn = GetCurrentThreadId(); }); });
  // The call is made by the main thread itself, inside HandleMessage.
  while (ranOn == 0) Application->HandleMessage();
  engine.join();
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());

  // A modal form's loop serves the worker, and the worker closes the form.
  auto* dialog = new TForm(nullptr);
  std::atomic<bool> go{false};
  // Waits for the dialog to be shown, then asks the main thread to set its modal result.
  std::thread closer([&] {
    while (!go) Sleep(5);
    MainThread().Synchronize([&] { dialog->SetModalResult(mrRetry); });
  });
  // Set only once the modal loop is running, so the call has to be served by that loop.
  dialog->OnShow = [&](TObject*) { go = true; };
  // The worker's result ends the modal loop.
  EXPECT_EQ(dialog->ShowModal(), mrRetry);
  closer.join();
  delete dialog;
}

TEST(Threads, FreeOnTerminateWorkerFreesItselfAndTimersTick) {
  // Static, because a local class cannot use the function's automatic variables.
  static std::atomic<bool> destroyed{false};
  struct Quick : TThread {
    ~Quick() override { destroyed = true; }
    void Execute() override {}
  };
  auto* quick = new Quick;
  // The thread deletes itself once Execute returns, so nothing here deletes it.
  quick->SetFreeOnTerminate(true);
  quick->Start();
  // Up to 200 rounds of 5 ms, about a second, for the thread to free itself.
  for (int i = 0; i < 200 && !destroyed; ++i) Sleep(5);
  EXPECT_TRUE(destroyed);

  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(10);
  timer.OnTimer = [&ticks](TObject*) { ++ticks; };
  // Ticks arrive only as timer messages, so the test keeps processing messages for up to half a
  // second.
  for (int i = 0; i < 50 && ticks < 2; ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
  EXPECT_GE(ticks, 2);
}

TEST(Screen, KnowsTheFormsFontsAndMonitorWorkAreas) {
  // Counted relative to forms left by other tests.
  const int before = Screen->CustomFormCount();
  {
    Owned<TFormMain> form(new TFormMain(nullptr));
    EXPECT_EQ(Screen->CustomFormCount(), before + 1);
    EXPECT_EQ(Screen->CustomForms(before), form.get());
  }
  EXPECT_EQ(Screen->CustomFormCount(), before);
  std::vector<std::string> fonts = Screen->Fonts();
  ASSERT_FALSE(fonts.empty());
  // The font list comes back sorted.
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  std::vector<TMonitorInfo> monitors = Screen->Monitors();
  ASSERT_FALSE(monitors.empty());
  RECT work = Screen->WorkAreaRect();
  bool primaryMatches = false;
  for (const TMonitorInfo& monitor : monitors)
    if (monitor.Primary) primaryMatches = EqualRect(&monitor.WorkareaRect, &work) != 0;
  EXPECT_TRUE(primaryMatches);
  // The menu and hint fonts are the system's.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  LOGFONTW menu{}, hint{};
  // A return of 0 would mean the handle is not a font.
  ASSERT_NE(GetObjectW(Screen->MenuFont().Handle(), sizeof(menu), &menu), 0);
  ASSERT_NE(GetObjectW(Screen->HintFont().Handle(), sizeof(hint), &hint), 0);
  EXPECT_STREQ(menu.lfFaceName, metrics.lfMenuFont.lfFaceName);
  EXPECT_EQ(menu.lfHeight, metrics.lfMenuFont.lfHeight);
  // The hint font follows the system's status font.
  EXPECT_STREQ(hint.lfFaceName, metrics.lfStatusFont.lfFaceName);
  EXPECT_EQ(hint.lfHeight, metrics.lfStatusFont.lfHeight);
}

TEST(ObjectInstance, GivesABareWindowAnObjectsMethodAsItsProcedure) {
  // Two handlers hook a window the framework did not make, one over the
  // other, the way the skinning engine hooks a dialog's child windows.
  static const UINT kPing = WM_APP + 7, kFail = WM_APP + 8;
  struct Handler : TObject {
    HWND window = nullptr;
    WNDPROC own = nullptr, previous = nullptr;
    LRESULT add = 0;
    // kFail throws; any other message goes to the previous procedure, and a ping's answer becomes
    // answer × 10 + add.
    void Handle(TMessage& message) {
      if (message.Msg == kFail) throw std::runtime_error("handler failed");
      message.Result = CallWindowProcW(previous, window, message.Msg, message.WParam, message.LParam);
      if (message.Msg == kPing) message.Result = message.Result * 10 + add;
    }
  };
  // A window the framework did not make, of a standard Windows class.
  HWND window = CreateWindowExW(0, L"STATIC", L"bare", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  Handler first, second;
  first.add = 1;
  second.add = 2;
  // Each handler gets its own thunk and installs it over what was there, so the second sits over
  // the first.
  for (Handler* handler : {&first, &second}) {
    handler->window = window;
    handler->own = MakeObjectInstance(TWndMethod::Of(handler, &Handler::Handle));
    handler->previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(handler->own)));
  }
  EXPECT_NE(first.own, second.own);
  // The first handler's predecessor is the window class's procedure, the second's is the first's
  // thunk.
  EXPECT_EQ(first.previous, reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)));
  EXPECT_EQ(second.previous, first.own);
  // A ping no one handles comes back as 0 from the standard procedure; the first makes 0 × 10 + 1
  // = 1 and the second 1 × 10 + 2 = 12.
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 12);  // the second handler, then the first
  wchar_t text[16] = {};
  // Other messages pass through both handlers unchanged and reach the window's own procedure.
  GetWindowTextW(window, text, 16);
  EXPECT_STREQ(text, L"bare");
  g_errors.clear();
  // An exception in the handler is reported and the message is answered 0.
  EXPECT_EQ(SendMessageW(window, kFail, 0, 0), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "handler failed");
  // Taken off in reverse order, then freed.
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(second.previous));
  FreeObjectInstance(second.own);
  // With only the first handler left, a ping gives 0 × 10 + 1 = 1.
  EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 1);
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(first.previous));
  FreeObjectInstance(first.own);
  DestroyWindow(window);
}

TEST(Graphics, PaintToDrawsChildWindowsAndGraphicControlsIntoABitmap) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  // With no border the window's origin is the client area's origin, so bitmap points map directly
  // to client points.
  form->SetBorderStyle(TFormBorderStyle::bsNone);
  form->SetBounds(0, 0, 200, 100);
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBevelOuter(TBevelCut::bvNone);
  // The red panel takes the right half, x 100 to 200.
  panel->SetBounds(100, 0, 100, 100);
  panel->SetColor(clRed);
  auto* painted = new TPanel(form.get());
  painted->SetParent(panel);
  painted->SetBevelOuter(TBevelCut::bvNone);
  painted->SetColor(clBlue);
  // In panel coordinates 50..100, that is form x 150..200 and y 50..100, so 190, 90 lies on the
  // blue panel.
  painted->SetBounds(50, 50, 50, 50);
  auto* label = new TLabel(form.get());
  label->SetParent(form.get());
  label->SetAutoSize(false);
  // The green label covers 0..50 by 0..50.
  label->SetBounds(0, 0, 50, 50);
  label->SetColor(clGreen);
  form->Show();
  TBitmap picture(200, 100);
  // Paints the form, its child windows and graphic controls into the bitmap at 0, 0.
  form->PaintTo(picture.Canvas().Handle(), 0, 0);
  EXPECT_EQ(picture.Canvas().Pixel(10, 10), RGB(0, 128, 0));    // the label
  EXPECT_EQ(picture.Canvas().Pixel(120, 10), RGB(255, 0, 0));   // the panel
  EXPECT_EQ(picture.Canvas().Pixel(190, 90), RGB(0, 0, 255));   // the panel on the panel
  // 70, 70 lies outside every control, so it shows the form's own colour.
  EXPECT_EQ(picture.Canvas().Pixel(70, 70), ColorToRGB(clBtnFace));
}

TEST(Graphics, BitmapIsA32BitPictureThatTheCanvasDrawsOn) {
  TBitmap bitmap(20, 10);
  bitmap.Canvas().Brush().SetColor(clBlue);
  bitmap.Canvas().FillRect({0, 0, 20, 10});
  bitmap.Canvas().Pen().SetColor(clRed);
  bitmap.Canvas().MoveTo(0, 5);
  bitmap.Canvas().LineTo(20, 5);
  // Row 0, pixel 3 as a 32-bit value; the mask drops the alpha byte, leaving blue in the lowest
  // byte.
  EXPECT_EQ(bitmap.ScanLine(0)[3] & 0xFFFFFF, 0x0000FFu);  // blue in BGRA
  // Row 5 is the red line drawn across the bitmap.
  EXPECT_EQ(bitmap.ScanLine(5)[3] & 0xFFFFFF, 0xFF0000u);  // red
  TBitmap copy(40, 20);
  // Stretched to double size; a corner pixel keeps the blue fill.
  copy.Canvas().StretchDraw({0, 0, 40, 20}, bitmap);
  EXPECT_EQ(copy.Canvas().Pixel(2, 2), RGB(0, 0, 255));
  // Rows run 0 to 9, so row 10 is out of range.
  EXPECT_THROW(bitmap.ScanLine(10), std::out_of_range);
  TFont font;
  font.SetSize(12);
  EXPECT_EQ(font.Size(), 12);
  EXPECT_NE(font.Handle(), nullptr);
}

TEST(Graphics, ACanvasLetsGoOfAToolBeforeTheToolDeletesItsOldHandle) {
  // Windows refuses to delete an object selected into a context: it would
  // leak at every paint that changes a tool.
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  struct Tool {
    TGraphicsObject* object;
    UINT type;
    std::function<void()> change;
  };
  // Each entry pairs a canvas tool with its GDI object type and a change that makes the tool
  // replace its handle.
  const Tool tools[] = {
      {&canvas.Font(), OBJ_FONT, [&canvas] { canvas.Font().SetSize(canvas.Font().Size() + 3); }},
      {&canvas.Pen(), OBJ_PEN, [&canvas] { canvas.Pen().SetWidth(3); }},
      {&canvas.Brush(), OBJ_BRUSH, [&canvas] { canvas.Brush().SetColor(clRed); }},
  };
  for (const Tool& tool : tools) {
    // Drawing text selects every tool into the context, so the old handle is in use when the
    // change comes.
    canvas.TextOut(0, 0, "x");  // selects every tool
    HDC dc = canvas.Handle();
    // The handle selected now, the one the change replaces.
    HGDIOBJ old = GetCurrentObject(dc, tool.type);
    bool checked = false;
    TNotifyEvent previous = tool.object->OnChanging;
    // Runs as the change starts: the canvas must already have let go of the old handle, and the
    // handle must still exist.
    tool.object->OnChanging = [&](TObject* sender) {
      if (previous) previous(sender);
      checked = true;
      EXPECT_NE(GetCurrentObject(dc, tool.type), old) << tool.type;
      EXPECT_NE(GetObjectType(old), 0u) << tool.type;
    };
    tool.change();
    // The previous handler is put back, so the canvas's own handling keeps working.
    tool.object->OnChanging = previous;
    EXPECT_TRUE(checked) << tool.type;
    // After the change the old handle is deleted, not left for later.
    EXPECT_EQ(GetObjectType(old), 0u) << tool.type;  // deleted, not kept for later
    canvas.TextOut(0, 0, "x");
    // The next drawing selects the new handle.
    EXPECT_NE(GetCurrentObject(dc, tool.type), old) << tool.type;
  }
}

}  // namespace
