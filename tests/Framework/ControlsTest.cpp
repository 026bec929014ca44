// Controls under Windows: messages and WindowProc, window creation seen from
// a creation hook, showing, handles and layout. Its program's application is
// made here for the framework's tests of the other classes too.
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
using framework_test::Logged;
using framework_test::MessageSpy;
using framework_test::Owned;
using framework_test::TFormMain;

// The shared error list from the support code is passed in, so every file's tests report into the
// same list.
const auto* const g_environment =
    ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment(&framework_test::Errors()));

TEST(WindowProc, ReplacedProcedureSeesMessagesAndIsRestoredOnlyWhileCurrent) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* button = new TButton(form.get());
  button->SetName("Button");
  button->SetParent(form.get());
  std::vector<std::pair<std::string, UINT>> log;
  // The default WindowProc is the control's own WndProc bound to this button.
  const TWndMethod original = button->WindowProc;
  EXPECT_EQ(original, TWndMethod::Of<TControl>(button, &TControl::WndProc));

  // Two spies in turn: inner is installed last, so it runs first and passes messages on to outer.
  auto outer = std::make_unique<MessageSpy>(*button, log);
  auto inner = std::make_unique<MessageSpy>(*button, log);
  inner->Swallow(CM_MOUSEENTER);
  // Perform calls WindowProc directly; inner swallows CM_MOUSEENTER, the test expects 77 back, and
  // no window is made for it.
  EXPECT_EQ(button->Perform(CM_MOUSEENTER), 77);  // without a window
  EXPECT_FALSE(button->HandleAllocated());

  // Window messages and reflected notifications take the same road.
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  // The log is cleared after Show, so the messages of window creation are not counted.
  log.clear();
  // BM_CLICK makes the button press itself; the command it sends to the parent has to come back to
  // the button as CN_COMMAND.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Logged(log, "Button", CN_COMMAND));
  EXPECT_TRUE(Logged(log, "Button", WM_LBUTTONDOWN));
  // NMHDR is hwndFrom, idFrom, code; sent to the parent form, it has to reach the button as
  // CN_NOTIFY.
  NMHDR notify{button->Handle(), 1, static_cast<UINT>(-2)};  // NM_CLICK
  SendMessageW(form->Handle(), WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&notify));
  EXPECT_TRUE(Logged(log, "Button", CN_NOTIFY));

  // The first hook goes while the second is current: it must not cut the
  // second out; the second then restores what the first had found.
  outer.reset();
  // Removing outer while inner is current leaves inner in place.
  EXPECT_EQ(button->WindowProc, TWndMethod::Of(inner.get(), &MessageSpy::Handle));
  inner.reset();
  // Inner puts back what it found when it was installed, which is outer's now-dead method, so the
  // test restores the original by hand before calling Perform.
  EXPECT_NE(button->WindowProc, original);  // still the first hook's, which is gone
  button->WindowProc = original;
  log.clear();
  // With only the original procedure left, CM_MOUSEENTER answers 0 and no spy logs anything.
  EXPECT_EQ(button->Perform(CM_MOUSEENTER), 0);
  EXPECT_TRUE(log.empty());
}

TEST(WindowProc, AReplacedProcedureIsToldWhenTheControlsWindowGoesWithTheObject) {
  // A skin handler hooked into the control learns that the window is gone
  // and stops touching the control; nothing else of the destruction reaches it.
  struct Handler : TObject {
    TWndMethod previous;
    std::vector<UINT> seen;
    void Handle(TMessage& message) {
      seen.push_back(message.Msg);
      // The handler passes every message on, so the edit still goes through its own destruction.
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
  edit->WindowProc = TWndMethod::Of(&handler, &Handler::Handle);
  // While the edit is freed, the handler sees only WM_DESTROY and then WM_NCDESTROY, and the
  // window is really destroyed.
  delete edit;
  EXPECT_FALSE(IsWindow(window));
  const std::vector<UINT> expected = {WM_DESTROY, WM_NCDESTROY};
  EXPECT_EQ(handler.seen, expected);
  // Once destroyed, the handle no longer maps back to any control.
  EXPECT_EQ(TWinControl::FindControl(window), nullptr);
}

TEST(WindowProc, AReflectedMessageNobodyHandlesGetsWhatTheParentWouldHaveAnswered) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  form->Show();
  HDC dc = GetDC(panel->Handle());
  // The default colouring of a scroll bar: a brush, not 0.
  EXPECT_NE(panel->Perform(CN_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(panel->Handle())), 0);
  // The DC taken for the message is given back.
  ReleaseDC(panel->Handle(), dc);
}

TEST(Perform, ReachesAGraphicControlWithoutAnyWindow) {
  TLabel label(nullptr);
  label.SetName("Label");
  label.SetCaption("图片尺寸");
  // The length counts the caption's four characters in UTF-16 units, not the 12 bytes the caption
  // takes in UTF-8.
  EXPECT_EQ(label.Perform(WM_GETTEXTLENGTH), 4);
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(label, log);
  label.SetVisible(false);
  label.SetEnabled(false);
  // Setting a font style of its own turns ParentFont off, and each change arrives as a CM_
  // message, although the label has no window.
  label.Font().SetStyle(fsBold);
  EXPECT_TRUE(Logged(log, "Label", CM_VISIBLECHANGED));
  EXPECT_TRUE(Logged(log, "Label", CM_ENABLEDCHANGED));
  EXPECT_TRUE(Logged(log, "Label", CM_FONTCHANGED));
  EXPECT_FALSE(label.ParentFont());
  EXPECT_FALSE(label.Showing());
}

TEST(Mouse, GraphicControlsGetEnterLeaveAndClicksFromTheirParent) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* label = new TLabel(form.get());
  label->SetName("Label");
  label->SetParent(form.get());
  label->SetAutoSize(false);
  // AutoSize is off so the bounds stay fixed: the label covers x 20 to 99 and y 20 to 39.
  label->SetBounds(20, 20, 80, 20);
  int clicks = 0;
  label->OnClick = [&clicks](TObject*) { ++clicks; };
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*label, log);
  form->Show();
  HWND window = form->Handle();
  // The form's window gets the mouse messages and passes them to the label under the point.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(30, 25));
  EXPECT_TRUE(Logged(log, "Label", CM_MOUSEENTER));
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 25));
  // Pressed at 30,25 and released at 31,26, both inside the label, so it is a click.
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(31, 26));
  EXPECT_EQ(clicks, 1);
  // Pressed on the label, released outside it: no click.
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 25));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(200, 150));
  EXPECT_EQ(clicks, 1);
  // Moving out to 200,150 makes the label leave.
  SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(200, 150));
  EXPECT_TRUE(Logged(log, "Label", CM_MOUSELEAVE));
}

TEST(Mouse, SpeedButtonsOfAGroupStayDownOneAtATime) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto make = [&](int x) {
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(x, 10, 40, 24);
    // Group index 1 makes the two buttons take turns being down.
    button->SetGroupIndex(1);
    return button;
  };
  TSpeedButton* list = make(10);
  TSpeedButton* icons = make(60);
  form->Show();
  auto click = [&](int x) {
    // The move comes first so that the buttons' MouseInControl follows the pointer.
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 20));
    SendMessageW(form->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 20));
    SendMessageW(form->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, 20));
  };
  // x 20 lies on list (10 to 49) and x 70 on icons (60 to 99).
  click(20);
  EXPECT_TRUE(list->Down());
  EXPECT_TRUE(list->MouseInControl());
  click(70);
  EXPECT_FALSE(list->Down());
  EXPECT_TRUE(icons->Down());
  EXPECT_FALSE(list->MouseInControl());
  // With AllowAllUp false, clicking the only down button of the group does not release it.
  click(70);  // the last one down of its group stays down
  EXPECT_TRUE(icons->Down());
  icons->SetAllowAllUp(true);
  click(70);
  EXPECT_FALSE(icons->Down());
}

// A speed button with a strip of two images (up, disabled) shows one image,
// the one of its state, where Margin puts it.
TEST(Painting, SpeedButtonShowsTheImageOfItsStateFromItsStrip) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* button = new TSpeedButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 60, 24);
  TBitmap& glyph = button->Glyph();
  // A 32 x 16 strip: the left 16 columns (red) are the up image and the right 16 (blue) the
  // disabled one.
  glyph.SetSize(32, 16);
  glyph.SetPixelFormat(TBitmap::TPixelFormat::pf32bit);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) glyph.ScanLine(y)[x] = x < 16 ? 0xFFFF0000u : 0xFF0000FFu;  // red, blue
  button->SetNumGlyphs(2);
  // The glyph starts 3 pixels in from the button's left edge.
  button->SetMargin(3);
  form->Show();
  // The colours of the button's row through the glyph, as the form paints it.
  const auto row = [&] {
    // The form is painted into a 100 x 50 memory bitmap, and y 22 from x 10 to 69 is read, so
    // index 0 is the button's left edge.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 50);
    HGDIOBJ old = SelectObject(dc, bitmap);
    form->PaintTo(dc, 0, 0);
    std::vector<COLORREF> colours;
    for (int x = 10; x < 70; ++x) colours.push_back(GetPixel(dc, x, 22));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colours;
  };
  // Gives the index of the first pixel of that colour, or -1 if it is absent, and how many pixels
  // have it.
  const auto span = [](const std::vector<COLORREF>& colours, COLORREF colour) {
    const auto first = std::find(colours.begin(), colours.end(), colour);
    const auto count = std::count(colours.begin(), colours.end(), colour);
    return std::make_pair(first == colours.end() ? -1 : int(first - colours.begin()), int(count));
  };
  auto colours = row();
  // Red starts at index 3, the Margin, and is exactly 16 pixels wide: one image of the strip, not
  // both.
  EXPECT_EQ(span(colours, RGB(255, 0, 0)), std::make_pair(3, 16)) << "the up image, 3 pixels in";
  EXPECT_EQ(span(colours, RGB(0, 0, 255)).second, 0) << "the disabled image beside it";
  button->SetEnabled(false);
  colours = row();
  EXPECT_EQ(span(colours, RGB(0, 0, 255)), std::make_pair(3, 16)) << "the disabled image";
  EXPECT_EQ(span(colours, RGB(255, 0, 0)).second, 0);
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
  MessageSpy formSpy(*form, log), panelSpy(*panel, log);
  bool showingFlagSeen = false;
  TFormMain* raw = form.get();
  // OnShow records whether fsShowing is already set when it runs.
  form->OnShow = [&](TObject*) { showingFlagSeen = (raw->FormState() & fsShowing) != 0; };

  EXPECT_FALSE(label->Showing());
  form->Show();
  std::vector<std::pair<std::string, UINT>> framework;
  // Only the visibility messages are kept, so other traffic during Show cannot spoil the order.
  for (const auto& entry : log)
    if (entry.second == CM_VISIBLECHANGED || entry.second == CM_SHOWINGCHANGED) framework.push_back(entry);
  // Form visible first, then the panel showing, then the form showing last; the label has no spy,
  // so it is not in the log.
  const std::vector<std::pair<std::string, UINT>> expected = {
      {"Form", CM_VISIBLECHANGED}, {"Panel", CM_SHOWINGCHANGED}, {"Form", CM_SHOWINGCHANGED}};
  EXPECT_EQ(framework, expected);
  EXPECT_TRUE(showingFlagSeen);
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(IsWindowVisible(panel->Handle()));
  EXPECT_TRUE(label->Showing());

  // Hiding the panel also takes away Showing from the label inside it.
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
CreationHookResult g_hooked;
HHOOK g_hook = nullptr;
// The registered message is the probe the hook sends to a window that is still being created.
const UINT kQueryMessage = RegisterWindowMessageW(L"LumivartaTestQuery");

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // The next hook runs first, so this hook does not change the chain's result.
  LRESULT result = CallNextHookEx(g_hook, code, wParam, lParam);
  if (code != HCBT_CREATEWND || wParam == 0) return result;
  auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
  // A class given as an atom is a value below 0x10000 rather than a pointer, so those windows are
  // skipped.
  if (reinterpret_cast<ULONG_PTR>(create->lpcs->lpszClass) < 0x10000) return result;
  HWND window = reinterpret_cast<HWND>(wParam);
  // Only top-level windows with both style words set are probed.
  if (create->lpcs->dwExStyle == 0 || create->lpcs->style == 0 || GetParent(window) != nullptr) return result;
  // Sending before creation has finished shows whether the form's WindowProc is already attached.
  SendMessageW(window, kQueryMessage, 0, 0);  // the first message the window gets
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  for (int i = Screen->CustomFormCount() - 1; i >= 0; --i) {
    TCustomForm* form = Screen->CustomForms(i);
    // Reading Handle() while the window is being created has to return this window and not make
    // another.
    if (form != nullptr && form->Handle() == window) {
      g_hooked = {window, name, form, TWinControl::FindControl(window)};
    }
  }
  return result;
}

TEST(CreationHook, FindsTheFormByHandleAndClassNameWhileItsWindowIsCreated) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  std::vector<std::pair<std::string, UINT>> log;
  form->SetName("Form");
  MessageSpy spy(*form, log);
  g_hooked = {};
  // A CBT hook on this thread only, removed right after HandleNeeded, so other tests never run
  // through it.
  g_hook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  form->HandleNeeded();
  UnhookWindowsHookEx(g_hook);
  EXPECT_EQ(g_hooked.window, form->Handle());
  EXPECT_EQ(g_hooked.className, L"TFormMain");
  EXPECT_EQ(g_hooked.form, form.get());
  EXPECT_EQ(g_hooked.control, form.get());
  ASSERT_FALSE(log.empty());
  // The probe was the first message the spy logged, so the form's WindowProc was in place before
  // creation messages arrived.
  EXPECT_EQ(log.front().second, kQueryMessage);  // it reached the form's WindowProc
}

// A creation hook that, before the new form's window has had any message,
// reads the handles of the screen's forms; one of them has none yet, so its
// window is made inside the hook.
HHOOK g_nestingHook = nullptr;
HWND g_handleWhileCreating = nullptr;

LRESULT CALLBACK NestingCreationHook(int code, WPARAM wParam, LPARAM lParam) {
  // The busy flag stops re-entry: a Handle() call that makes a window fires this hook again.
  static bool busy = false;
  LRESULT result = CallNextHookEx(g_nestingHook, code, wParam, lParam);
  if (code != HCBT_CREATEWND || busy) return result;
  wchar_t name[64] = {};
  GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
  if (std::wstring(name) != L"TFormMain") return result;
  busy = true;
  for (int i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* form = Screen->CustomForms(i);
    // Reading inner's Handle() makes its window inside the hook, while outer's Handle() is
    // expected to give null, since its window is still being made.
    HWND handle = form->Handle();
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
  // A sentinel of 1, so the check can tell that the hook really stored null.
  g_handleWhileCreating = reinterpret_cast<HWND>(1);
  g_nestingHook = SetWindowsHookExW(WH_CBT, NestingCreationHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_nestingHook, nullptr);
  outer->HandleNeeded();
  UnhookWindowsHookEx(g_nestingHook);
  EXPECT_EQ(g_handleWhileCreating, nullptr);  // not there yet, and not made twice
  ASSERT_TRUE(inner->HandleAllocated());
  EXPECT_EQ(TWinControl::FindControl(inner->Handle()), inner.get());
  EXPECT_EQ(TWinControl::FindControl(outer->Handle()), outer.get());
  // Both windows' creation messages reached their own objects.
  EXPECT_TRUE(Logged(log, "Inner", WM_CREATE));
  EXPECT_TRUE(Logged(log, "Outer", WM_NCCREATE));
  EXPECT_TRUE(Logged(log, "Outer", WM_CREATE));
  // Exactly two WM_CREATE messages, one for each window, so neither was made twice.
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
  // RecreateWnd destroys the panel's window and makes a new one; the edit is remade under the new
  // panel and keeps its text and visibility.
  panel->RecreateWnd();
  EXPECT_TRUE(Logged(log, "", CM_RECREATEWND));
  EXPECT_FALSE(IsWindow(oldPanel));
  ASSERT_TRUE(panel->HandleAllocated());
  EXPECT_EQ(TWinControl::FindControl(panel->Handle()), panel);
  ASSERT_TRUE(edit->HandleAllocated());
  EXPECT_EQ(GetParent(edit->Handle()), panel->Handle());
  EXPECT_EQ(edit->Text(), "kept");
  EXPECT_TRUE(IsWindowVisible(edit->Handle()));
}

TEST(Handles, NewWindowsTakeTheirControlsPlaceInTheZOrder) {
  // Three panels over the same place, the first brought to front before any
  // window exists; one made again later keeps its place.
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetBounds(0, 0, 300, 200);
  std::vector<TPanel*> panels;
  for (int i = 0; i < 3; ++i) {
    panels.push_back(new TPanel(form.get()));
    panels.back()->SetParent(form.get());
    panels.back()->SetBounds(10, 10, 100, 50);
  }
  // Brought to front before any window exists, so the order has to be kept until the windows are
  // made.
  panels[0]->BringToFront();
  form->Show();
  auto topmost = [&form] { return ChildWindowFromPointEx(form->Handle(), {20, 20}, CWP_SKIPINVISIBLE); };
  EXPECT_EQ(topmost(), panels[0]->Handle());
  // Below panel 0 comes panel 2, the last added, then panel 1.
  EXPECT_EQ(GetWindow(panels[0]->Handle(), GW_HWNDNEXT), panels[2]->Handle());
  panels[2]->RecreateWnd();
  // The remade panel 2 keeps its place between panel 0 and panel 1.
  EXPECT_EQ(GetWindow(panels[0]->Handle(), GW_HWNDNEXT), panels[2]->Handle());
  EXPECT_EQ(GetWindow(panels[2]->Handle(), GW_HWNDNEXT), panels[1]->Handle());
  panels[1]->BringToFront();
  EXPECT_EQ(topmost(), panels[1]->Handle());
}

TEST(Layout, AlignedChildrenFillTheClientAreaAndAnchorsFollowResizing) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetClientSize(400, 300);
  auto make = [&](TAlign align, int size) {
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, size, size);
    panel->SetAlign(align);
    panel->SetParent(form.get());
    return panel;
  };
  // Top takes 40 pixels of the full width, bottom the last 30 (270 to 300), left 100 between them,
  // and the client panel the remaining 100..400 by 40..270.
  TPanel* top = make(TAlign::alTop, 40);
  TPanel* bottom = make(TAlign::alBottom, 30);
  TPanel* left = make(TAlign::alLeft, 100);
  TPanel* client = make(TAlign::alClient, 10);
  auto* button = new TButton(form.get());
  button->SetParent(client);
  button->SetBounds(200, 180, 75, 25);
  // Anchored right and bottom inside the client panel, the button moves with its bottom-right
  // corner: client grows 100 each way, so 200,180 becomes 300,280.
  button->SetAnchors(akRight | akBottom);
  form->Show();

  struct Case {
    TControl* control;
    RECT expected400x300;
    RECT expected500x400;
  };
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
  // The window grows by 100 each way, so the 400 by 300 client area becomes 500 by 400.
  SetWindowPos(form->Handle(), nullptr, 0, 0, window.right - window.left + 100, window.bottom - window.top + 100,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(form->ClientWidth(), 500);
  check(true);
  RECT real;
  GetWindowRect(button->Handle(), &real);
  // The button's native rect is turned into the client panel's coordinates, to show the real
  // window moved as well, not just the control's bounds.
  MapWindowPoints(nullptr, client->Handle(), reinterpret_cast<POINT*>(&real), 2);
  EXPECT_EQ(real.left, 300);
}

}  // namespace
