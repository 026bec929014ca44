#include "SkinEngineTestSupport.h"
#include "FormRouter.h"
#include "FrameServices.h"

#include "Forms.h"
#include "Menus.h"
#include "SkinableMenus.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "ThreadedTimer.h"
#include "TitleButtons.h"
#include "WindowHooks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lv;

using engine_test::Pump;

// A shown form with its provider, and a log of the messages that reached the
// form's own procedure behind the router.
class SkinnedForm : public TObject {
public:
  SkinnedForm(TFormBorderStyle style, TBorderIcons icons) {
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinName(kInternalSkinName);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBorderStyle(style);
    form_->SetBorderIcons(icons);
    form_->SetPosition(TPosition::poDesigned);
    form_->SetBounds(120, 100, 420, 300);
    form_->SetCaption("Router");
    // Takes the place of a provider the creation hook may have given the form.
    provider_ = TsSkinProvider::CreateForForm(form_.get());
    // The form's own procedure, behind the router.
    saved_ = form_->WindowProc;
    form_->WindowProc = TWndMethod::Of(this, &SkinnedForm::Behind);
    form_->Show();
    Pump();
  }
  ~SkinnedForm() override {
    if (form_->WindowProc == TWndMethod::Of(this, &SkinnedForm::Behind)) form_->WindowProc = saved_;
  }
  LV_CLASS(SkinnedForm, TObject)

  TForm& Form() { return *form_; }
  TsSkinProvider& Provider() { return *provider_; }
  HWND Window() { return form_->Handle(); }
  bool Reached(UINT msg) const { return std::count(seen_.begin(), seen_.end(), msg) > 0; }
  int TimesReached(UINT msg) const { return int(std::count(seen_.begin(), seen_.end(), msg)); }
  UINT FailOn = 0;  // a message the form's own procedure throws on
  UINT KeepFromSystem = 0;  // a message the form's own procedure keeps from the system
  void Forget() { seen_.clear(); }

  // A frame point as the screen point that a mouse message carries.
  LPARAM ScreenPoint(int x, int y) {
    RECT r{};
    GetWindowRect(Window(), &r);
    return MAKELPARAM(r.left + x, r.top + y);
  }
  LRESULT HitTest(int x, int y) { return SendMessageW(Window(), WM_NCHITTEST, 0, ScreenPoint(x, y)); }

  // The title buttons where the last frame paint put them; placed from the
  // right as a paint would when there has been none.
  void EnsureButtonRects() {
    TsSkinProvider& p = *provider_;
    if (!IsRectEmpty(&p.CloseButton.Rect)) return;
    RECT window{};
    GetWindowRect(Window(), &window);
    int right = window.right - window.left - p.FrameBorderWidth(false) - 2;
    const int top = p.TopBorderWidth(false) + 1;
    for (TitleButtonData* b : {&p.CloseButton, &p.MaxButton, &p.MinButton}) {
      b->Rect = RECT{right - 18, top, right, top + 14};
      right -= 20;
    }
  }
  static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

private:
  void Behind(TMessage& message) {
    seen_.push_back(message.Msg);
    if (message.Msg == FailOn) throw std::runtime_error("the form failed");
    if (message.Msg == KeepFromSystem) return;
    saved_(message);
  }

  TsSkinManager manager_;  // the program's, with the internal skin; outlives the form
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
  TWndMethod saved_;
  std::vector<UINT> seen_;
};

const TBorderIcons kAllIcons = biSystemMenu | biMinimize | biMaximize;

TEST(FormRouter, HitTestsOfEachBorderStyle) {
  struct Case {
    const char* name;
    TFormBorderStyle style;
    bool sizing, minMax, hasCaption;
  };
  const Case cases[] = {
      {"sizeable", TFormBorderStyle::bsSizeable, true, true, true},
      {"single", TFormBorderStyle::bsSingle, false, true, true},
      {"dialog", TFormBorderStyle::bsDialog, false, false, true},
      {"tool window", TFormBorderStyle::bsToolWindow, false, false, true},
      {"sizeable tool window", TFormBorderStyle::bsSizeToolWin, true, false, true},
      {"none", TFormBorderStyle::bsNone, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkinnedForm f(c.style, kAllIcons);
    TsSkinProvider& p = f.Provider();
    RECT window{};
    GetWindowRect(f.Window(), &window);
    const int width = window.right - window.left, height = window.bottom - window.top;

    if (!c.hasCaption) {
      // No caption of the skin's: the form answers everything itself.
      f.Forget();
      EXPECT_EQ(f.HitTest(width / 2, height / 2), HTCLIENT);
      EXPECT_TRUE(f.Reached(WM_NCHITTEST));
      continue;
    }
    ASSERT_TRUE(p.SysMenu) << "the first hit test prepares the frame";
    f.EnsureButtonRects();

    // The caption: the form's own answer, no button left hot.
    f.Forget();
    EXPECT_EQ(f.HitTest(width / 3, p.TopBorderWidth(false) + p.CaptionHeight(false) / 2), HTCAPTION);
    EXPECT_TRUE(f.Reached(WM_NCHITTEST));

    // The close button: the skin's answer, the form is not asked.
    f.Forget();
    const POINT close = SkinnedForm::Centre(p.CloseButton.Rect);
    EXPECT_EQ(f.HitTest(close.x, close.y), HTCLOSE);
    EXPECT_FALSE(f.Reached(WM_NCHITTEST));
    if (c.minMax) {
      const POINT max = SkinnedForm::Centre(p.MaxButton.Rect);
      const POINT min = SkinnedForm::Centre(p.MinButton.Rect);
      EXPECT_EQ(f.HitTest(max.x, max.y), HTMAXBUTTON);
      EXPECT_EQ(f.HitTest(min.x, min.y), HTMINBUTTON);
    }

    // The left border: sizing only where the frame sizes.
    f.Forget();
    const LRESULT left = f.HitTest(0, height / 2);
    if (c.sizing) {
      EXPECT_EQ(left, HTLEFT);
      EXPECT_FALSE(f.Reached(WM_NCHITTEST));
      EXPECT_EQ(f.HitTest(width - 1, height - 1), HTBOTTOMRIGHT);
    } else {
      EXPECT_NE(left, HTLEFT);
      EXPECT_TRUE(f.Reached(WM_NCHITTEST));
    }
  }
}

// A click on a title button: down and up at its centre, as the mouse sends them.
void Click(SkinnedForm& f, const RECT& button, int code) {
  const POINT c = SkinnedForm::Centre(button);
  f.HitTest(c.x, c.y);
  SendMessageW(f.Window(), WM_NCLBUTTONDOWN, code, f.ScreenPoint(c.x, c.y));
  SendMessageW(f.Window(), WM_NCLBUTTONUP, code, f.ScreenPoint(c.x, c.y));
  Pump();
}

TEST(FormRouter, TitleButtonClicks) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  f.EnsureButtonRects();
  TsSkinProvider& p = f.Provider();
  RECT before{};
  GetWindowRect(f.Window(), &before);

  // The press is the skin's alone: the button goes down, the form hears nothing.
  const POINT close = SkinnedForm::Centre(p.CloseButton.Rect);
  f.HitTest(close.x, close.y);
  f.Forget();
  SendMessageW(f.Window(), WM_NCLBUTTONDOWN, HTCLOSE, f.ScreenPoint(close.x, close.y));
  EXPECT_EQ(p.CloseButton.State, 2);
  EXPECT_FALSE(f.Reached(WM_NCLBUTTONDOWN));
  // Dragged off the button and let go elsewhere: nothing happens.
  f.HitTest(150, p.TopBorderWidth(false) + 5);
  SendMessageW(f.Window(), WM_NCLBUTTONUP, HTCAPTION, f.ScreenPoint(150, p.TopBorderWidth(false) + 5));
  SendMessageW(f.Window(), WM_NCLBUTTONUP, HTCLOSE, f.ScreenPoint(close.x, close.y));
  Pump();
  EXPECT_TRUE(IsWindowVisible(f.Window()));

  Click(f, p.MaxButton.Rect, HTMAXBUTTON);
  EXPECT_TRUE(IsZoomed(f.Window()));
  f.EnsureButtonRects();
  Click(f, p.MaxButton.Rect, HTMAXBUTTON);
  EXPECT_FALSE(IsZoomed(f.Window()));
  RECT restored{};
  GetWindowRect(f.Window(), &restored);
  EXPECT_TRUE(EqualRect(&before, &restored));

  Click(f, p.MinButton.Rect, HTMINBUTTON);
  EXPECT_TRUE(IsIconic(f.Window()));
  ShowWindow(f.Window(), SW_RESTORE);
  Pump();

  f.EnsureButtonRects();
  Click(f, p.CloseButton.Rect, HTCLOSE);
  EXPECT_FALSE(IsWindowVisible(f.Window())) << "the close button closes the form";
}

// What the program's own handlers throw reaches the program, as it would
// without the skin, and the form goes on working.
TEST(FormRouter, AUserButtonsFailureReachesTheProgram) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  TsTitleButton& button = f.Provider().TitleButtons().Add();
  button.OnMouseUp = [](TsTitleButton&, int, unsigned, int, int) { throw std::runtime_error("user button failed"); };
  std::vector<std::string> errors;
  const auto previous = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  SendMessageW(f.Window(), WM_NCLBUTTONDOWN, 1000, f.ScreenPoint(60, 10));
  SendMessageW(f.Window(), WM_NCLBUTTONUP, 1000, f.ScreenPoint(60, 10));
  Application->OnException = previous;
  EXPECT_EQ(errors, std::vector<std::string>{"user button failed"});
  f.EnsureButtonRects();
  const POINT close = SkinnedForm::Centre(f.Provider().CloseButton.Rect);
  EXPECT_EQ(f.HitTest(close.x, close.y), HTCLOSE);
}

// The skin editor closes the form: what the program's own handlers throw on
// the way reaches the program, as any close of theirs would.
TEST(FormRouter, TheEditorsCloseLetsTheProgramsFailureThrough) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  f.Form().OnCloseQuery = [](TObject*, bool&) { throw std::runtime_error("the close failed"); };
  std::vector<std::string> errors;
  const auto previous = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  SendMessageW(f.Window(), kSkinEditorMessage, 1, 0);
  Application->OnException = previous;
  f.Form().OnCloseQuery = nullptr;
  EXPECT_EQ(errors, std::vector<std::string>{"the close failed"});
}

// What the form's own procedure throws on a message that the skin hands on
// reaches the program once, and the form had the message once.
TEST(FormRouter, AFailureOfTheFormsOwnProcedureReachesTheProgramOnce) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  std::vector<std::string> errors;
  const auto previous = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  f.Forget();
  f.FailOn = WM_SIZE;
  SendMessageW(f.Window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
  f.FailOn = 0;
  Application->OnException = previous;
  EXPECT_EQ(f.TimesReached(WM_SIZE), 1);
  EXPECT_EQ(errors, std::vector<std::string>{"the form failed"});
}

// The form's own procedure failing on a caption message leaves no cover over
// the title bar, redraw on and the activation over; the failure reaches the
// application.
TEST(FormRouter, AFormFailingOnItsCaptionLeavesTheTitleBarAsItWas) {
  for (const UINT msg : {UINT(WM_SETTEXT), UINT(WM_NCACTIVATE)}) {
    SCOPED_TRACE(msg);
    SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
    std::vector<std::string> errors;
    const auto previous = Application->OnException;
    Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
    f.FailOn = msg;
    if (msg == WM_SETTEXT)
      SendMessageW(f.Window(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Renamed"));
    else
      SendMessageW(f.Window(), WM_NCACTIVATE, FALSE, 0);
    f.FailOn = 0;
    Application->OnException = previous;
    EXPECT_EQ(errors, std::vector<std::string>{"the form failed"});
    EXPECT_EQ(f.Provider().CaptionCover, nullptr);
    EXPECT_EQ(f.Provider().FrameStateBits & unsigned(fsbNcActivate), 0u);
    EXPECT_TRUE(IsWindowVisible(f.Window())) << "redraw is on again";
  }
}

// A caption cover goes with its form; nothing is left to reach the freed provider.
TEST(FormRouter, TheCaptionCoverGoesWithItsForm) {
  auto f = std::make_unique<SkinnedForm>(TFormBorderStyle::bsSizeable, kAllIcons);
  ShowCaptionCover(f->Provider(), false);
  ASSERT_NE(f->Provider().CaptionCover, nullptr);
  HWND cover = f->Provider().CaptionCover->Handle();
  f.reset();
  EXPECT_FALSE(IsWindow(cover));
}

// A move or size command of a form sized through an outline takes the mouse
// and waits for its first move before it draws the outline.
TEST(FormRouter, MoveAndSizeCommandsOfAnOutlineFormTakeTheMouseFirst) {
  for (const WPARAM command : {WPARAM(SC_SIZE), WPARAM(SC_MOVE)}) {
    SCOPED_TRACE(command);
    SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
    f.Provider().ResizeMode = TsResizeMode::rmBorder;
    f.KeepFromSystem = WM_SYSCOMMAND;  // no modal move or size loop of the system's
    TProviderGlobals& g = ProviderGlobals();
    g.OutlineHitCode = HTLEFT;
    SendMessageW(f.Window(), WM_SYSCOMMAND, command, 0);
    EXPECT_EQ(GetCapture(), f.Window());
    EXPECT_FALSE(g.OutlineDragActive);
    EXPECT_TRUE(g.OutlineFirstMove);
    EXPECT_EQ(g.OutlineMoving, command == SC_MOVE);
    if (command == SC_SIZE) {
      EXPECT_EQ(g.OutlineHitCode, 0);
    }
    EndOutlineDrag(f.Provider());
    ReleaseCapture();
    g.OutlineHitCode = 0;
  }
}

// Input as the mouse and keyboard give it, sent from a thread of its own so
// that a modal loop of the form's thread cannot stop it.
void SendMouse(DWORD flags, POINT at = {}) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  if ((flags & MOUSEEVENTF_MOVE) != 0) {
    input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
  }
  SendInput(1, &input, sizeof(input));
}
void SendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof(input));
}

// A strip of the screen as it shows now.
Bitmap32 ScreenPart(const RECT& r) {
  HDC screen = GetDC(nullptr);
  Bitmap32 part = CopyFromDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  return part;
}

// Windows drawn whole while dragged (the outline of rmBorder needs it), for
// the scope of one test.
class FullDragWindows {
public:
  FullDragWindows() {
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &saved_, 0);
    SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  }
  ~FullDragWindows() { SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, saved_, nullptr, 0); }
  FullDragWindows(const FullDragWindows&) = delete;
  FullDragWindows& operator=(const FullDragWindows&) = delete;

private:
  BOOL saved_ = FALSE;
};

// A drag with the left button from a screen point by shift, in two moves,
// released with key held (0 none); look runs while the button is still down
// after the second move. An Escape follows that ends any move or size loop
// of the system's.
void DragWithTheMouse(POINT from, POINT shift, WORD key, const std::function<void()>& look) {
  SetCursorPos(from.x, from.y);
  Pump();
  HANDLE moved = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE looked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread input([&] {
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(300);
    SendMouse(MOUSEEVENTF_MOVE, {from.x + shift.x / 2, from.y + shift.y / 2});
    Sleep(200);
    SendMouse(MOUSEEVENTF_MOVE, {from.x + shift.x, from.y + shift.y});
    Sleep(300);
    SetEvent(moved);
    WaitForSingleObject(looked, 5000);
    if (key != 0) SendKey(key, true);
    SendMouse(MOUSEEVENTF_LEFTUP);
    if (key != 0) SendKey(key, false);
    Sleep(300);
    SendKey(VK_ESCAPE, true);
    SendKey(VK_ESCAPE, false);
  });
  engine_test::PumpUntil([&] { return WaitForSingleObject(moved, 0) == WAIT_OBJECT_0; }, 5000);
  look();
  SetEvent(looked);
  engine_test::PumpUntil([] { return false; }, 800);
  input.join();
  CloseHandle(moved);
  CloseHandle(looked);
}

// The outline of a form that moves through one (ResizeMode rmBorder) follows
// the mouse from where it was pressed on the caption: the screen shows one
// outline, where the form will go, and none where it was before; the
// release puts the form there, also with Ctrl or Shift held.
TEST(FormRouter, AnOutlineMoveFollowsTheMouseAndPutsTheFormWhereItWasLetGo) {
  FullDragWindows fullDrag;
  for (const WORD key : {WORD(0), WORD(VK_CONTROL), WORD(VK_SHIFT)}) {
    SCOPED_TRACE(key);
    SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
    TsSkinProvider& p = f.Provider();
    ASSERT_FALSE(p.ExtBorder);
    p.ResizeMode = TsResizeMode::rmBorder;
    SetForegroundWindow(f.Window());
    Pump();
    RECT before{};
    GetWindowRect(f.Window(), &before);
    const POINT press{before.left + 150, before.top + p.TopBorderWidth(false) + 6};
    SetCursorPos(press.x, press.y);
    Pump();
    const Bitmap32 shownBefore = ScreenPart(before);
    const POINT shift{60, 45};
    Bitmap32 shownMoved;
    DragWithTheMouse(press, shift, key, [&] { shownMoved = ScreenPart(before); });

    // The caption row of the form as it was: its left part lies outside the
    // moved outline and shows what it showed; the moved outline's top row
    // shows it inverted.
    const int width = before.right - before.left, height = before.bottom - before.top;
    int kept = 0, inverted = 0;
    for (int x = 4; x < shift.x - 4; ++x)
      kept += shownMoved.Pixel(x, 0) == shownBefore.Pixel(x, 0) ? 1 : 0;
    for (int x = shift.x + 4; x < width - 4; ++x)
      inverted += (shownMoved.Pixel(x, shift.y) & 0xFFFFFF) == (~shownBefore.Pixel(x, shift.y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(kept, shift.x - 8) << "the outline where the form was is erased";
    EXPECT_EQ(inverted, width - shift.x - 8) << "one outline where the form goes";
    RECT after{};
    GetWindowRect(f.Window(), &after);
    EXPECT_EQ(after.left, before.left + shift.x);
    EXPECT_EQ(after.top, before.top + shift.y);
    EXPECT_EQ(after.right - after.left, width);
    EXPECT_EQ(after.bottom - after.top, height);
    EXPECT_FALSE(ProviderGlobals().OutlineDragActive);
    EXPECT_NE(GetCapture(), f.Window());
    if (ProviderGlobals().OutlineDragActive) EndOutlineDrag(p);
  }
}

// Sizing through an outline from the border the mouse went down on: the
// form takes the outline's rectangle when the button goes up.
TEST(FormRouter, AnOutlineSizeFromTheLeftBorderMovesOnlyThatEdge) {
  FullDragWindows fullDrag;
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  TsSkinProvider& p = f.Provider();
  ASSERT_FALSE(p.ExtBorder);
  p.ResizeMode = TsResizeMode::rmBorder;
  SetForegroundWindow(f.Window());
  Pump();
  RECT before{};
  GetWindowRect(f.Window(), &before);
  const POINT press{before.left + 1, (before.top + before.bottom) / 2};
  ASSERT_EQ(SendMessageW(f.Window(), WM_NCHITTEST, 0, MAKELPARAM(press.x, press.y)), HTLEFT);
  DragWithTheMouse(press, {-50, 20}, 0, [] {});
  RECT after{};
  GetWindowRect(f.Window(), &after);
  EXPECT_EQ(after.left, before.left - 50);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  EXPECT_FALSE(ProviderGlobals().OutlineDragActive);
  if (ProviderGlobals().OutlineDragActive) EndOutlineDrag(p);
}

// Until the skin draws a menu line, a form's menu bar is the system's: a
// frame repaint shows it again, not what lay there before.
TEST(FormRouter, TheFramePaintLetsTheSystemDrawTheMenuBar) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 1, L"文件");
  ASSERT_TRUE(SetMenu(f.Window(), bar));
  Pump();
  MENUBARINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMenuBarInfo(f.Window(), OBJID_MENU, 0, &info));
  RECT window{};
  GetWindowRect(f.Window(), &window);
  RECT place = info.rcBar;
  OffsetRect(&place, -window.left, -window.top);
  ASSERT_FALSE(IsRectEmpty(&place));
  const POINT probe{place.right - 4, (place.top + place.bottom) / 2};  // past the items
  HDC dc = GetWindowDC(f.Window());
  FillRect(dc, &place, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_EQ(GetPixel(dc, probe.x, probe.y), RGB(0, 0, 0));
  ReleaseDC(f.Window(), dc);
  SendMessageW(f.Window(), WM_NCPAINT, 1, 0);
  dc = GetWindowDC(f.Window());
  const COLORREF shown = GetPixel(dc, probe.x, probe.y);
  ReleaseDC(f.Window(), dc);
  EXPECT_NE(shown, RGB(0, 0, 0));
  SetMenu(f.Window(), nullptr);
  DestroyMenu(bar);
}

// A see-through child (as a flat native tool bar does) asks the form to erase
// into the child's own device context: it gets the form's background, not
// whatever the context held.
TEST(FormRouter, AChildErasingThroughTheFormGetsTheFormsBackground) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 30, f.Window(), nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(child, nullptr);
  Pump();
  HDC dc = GetDC(child);
  const RECT all{0, 0, 60, 30};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  SendMessageW(f.Window(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_NE(GetPixel(dc, 5, 5), RGB(0, 0, 0));
  ReleaseDC(child, dc);
  DestroyWindow(child);
}

// A button repainted normal again shows just what the frame paint left.
TEST(FormRouter, ARepaintedButtonGetsItsOwnBackgroundBack) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  TsSkinProvider& p = f.Provider();
  SendMessageW(f.Window(), WM_NCPAINT, 1, 0);
  ASSERT_TRUE(p.SkinData->CacheBitmap);
  const Bitmap32 before = *p.SkinData->CacheBitmap;
  const RECT r = p.MaxButton.Rect;
  ASSERT_FALSE(IsRectEmpty(&r));
  p.FrameStateBits |= fsbTaskbarImage;  // repainted at once, without the glow's fade
  p.MaxButton.State = 1;
  p.UpdateTitleButtonGlow(HTMAXBUTTON);
  p.MaxButton.State = 0;
  p.UpdateTitleButtonGlow(HTMAXBUTTON);
  p.FrameStateBits &= ~unsigned(fsbTaskbarImage);
  const Bitmap32& after = *p.SkinData->CacheBitmap;
  int differing = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) differing += before.Pixel(x, y) != after.Pixel(x, y) ? 1 : 0;
  EXPECT_EQ(differing, 0);
}

// What the screen shows of a shown form's title bar is its frame cache.
TEST(FormRouter, AShownFormShowsItsSkinnedTitleBar) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  TsSkinProvider& p = f.Provider();
  ASSERT_TRUE(p.SkinData->CacheBitmap);
  const Bitmap32& cache = *p.SkinData->CacheBitmap;
  RECT r{};
  GetWindowRect(f.Window(), &r);
  HDC screen = GetDC(nullptr);
  const Bitmap32 shown = CopyFromDC(screen, r.left, r.top, r.right - r.left, p.TopBorderWidth(false) + 10);
  ReleaseDC(nullptr, screen);
  int differing = 0;
  for (int x = 40; x < shown.Width() / 2; ++x)
    differing += (shown.Pixel(x, shown.Height() - 2) & 0xFFFFFFu) != (cache.Pixel(x, shown.Height() - 2) & 0xFFFFFFu);
  EXPECT_EQ(differing, 0);
}

TEST(FormRouter, DoubleClickOnTheCaptionMaximisesAndRestores) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  RECT before{};
  GetWindowRect(f.Window(), &before);
  const LPARAM caption = f.ScreenPoint(100, f.Provider().TopBorderWidth(false) + 5);
  f.Forget();
  SendMessageW(f.Window(), WM_NCLBUTTONDBLCLK, HTCAPTION, caption);
  Pump();
  EXPECT_TRUE(IsZoomed(f.Window()));
  EXPECT_FALSE(f.Reached(WM_NCLBUTTONDBLCLK)) << "the skin answers the double click alone";

  SendMessageW(f.Window(), WM_NCLBUTTONDBLCLK, HTCAPTION, caption);
  Pump();
  EXPECT_FALSE(IsZoomed(f.Window()));
  RECT after{};
  GetWindowRect(f.Window(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST(FormRouter, DoubleClickLeavesAFormWithoutSystemMenuAsItIs) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, 0);
  SendMessageW(f.Window(), WM_NCLBUTTONDBLCLK, HTCAPTION, f.ScreenPoint(100, 10));
  Pump();
  EXPECT_FALSE(IsZoomed(f.Window()));
}

// The system menu's window, seen from inside its loop, then closed.
bool g_menuSeen = false;
void CALLBACK CloseMenuWhenShown(HWND, UINT, UINT_PTR id, DWORD) {
  HWND menu = FindWindowW(L"#32768", nullptr);
  if (menu != nullptr && IsWindowVisible(menu)) {
    g_menuSeen = true;
    KillTimer(nullptr, id);
    EndMenu();
  }
}

TEST(FormRouter, AltSpaceOpensTheSystemMenu) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  SetForegroundWindow(f.Window());
  g_menuSeen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseMenuWhenShown);
  SendMessageW(f.Window(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
  KillTimer(nullptr, timer);
  Pump();
  EXPECT_TRUE(g_menuSeen);
  EXPECT_TRUE(IsWindowVisible(f.Window()));
}

TEST(FormRouter, PrintClientNeverReachesTheForm) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  f.Forget();
  SendMessageW(f.Window(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EXPECT_FALSE(f.Reached(WM_PRINTCLIENT));
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

// The mouse on the form itself: the control the manager took for hovered is
// hovered no more (the manager tells it the mouse left), by a move over the
// form or the mouse leaving it.
TEST(FormRouter, TheMouseOnTheFormItselfEndsTheHoverOfAControl) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  TsSkinManager* manager = f.Provider().Manager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager, TsSkinManager::Default());
  HWND control = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 30, f.Window(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(control, nullptr);
  for (const UINT message : {UINT(WM_MOUSEMOVE), UINT(WM_MOUSELEAVE), UINT(CM_MOUSELEAVE)}) {
    manager->SetHoveredControl(control);
    ASSERT_EQ(manager->HoveredWnd(), control);
    SendMessageW(f.Window(), message, 0, MAKELPARAM(200, 150));
    EXPECT_EQ(manager->HoveredWnd(), nullptr) << message;
  }
  DestroyWindow(control);
}

// The skinned menus get an item of the form's main menu just before the
// system measures it, and the form's popup menu just before it opens.
TEST(FormRouter, MenusMeasuredOrOpenedThroughTheFormAreSkinnedFirst) {
  RegisterSkinnedMenus();
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  ASSERT_NE(f.Provider().Manager()->MenuPainter(), nullptr);
  auto* menu = new TMainMenu(&f.Form());
  auto* file = new TMenuItem(&f.Form());
  file->SetCaption("文件");
  menu->Items().Add(file);
  f.Form().SetMenu(menu);
  auto* popup = new TPopupMenu(&f.Form());
  auto* open = new TMenuItem(&f.Form());
  open->SetCaption("打开");
  popup->Items().Add(open);
  f.Form().SetPopupMenu(popup);
  Pump();

  file->OnMeasureItem = nullptr;
  file->OnAdvancedDrawItem = nullptr;
  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = file->Command();
  SendMessageW(f.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
  EXPECT_TRUE(static_cast<bool>(file->OnMeasureItem));
  EXPECT_TRUE(static_cast<bool>(file->OnAdvancedDrawItem));
  EXPECT_TRUE(f.Reached(WM_MEASUREITEM));

  popup->SetOwnerDraw(false);
  open->OnAdvancedDrawItem = nullptr;
  f.KeepFromSystem = WM_CONTEXTMENU;  // the menu is not opened here
  SendMessageW(f.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.Window()), MAKELPARAM(-1, -1));
  EXPECT_TRUE(popup->OwnerDraw());
  EXPECT_TRUE(static_cast<bool>(open->OnAdvancedDrawItem));
  f.Form().SetPopupMenu(nullptr);
  f.Form().SetMenu(nullptr);
}

// The main menu counts as prepared only once the system has measured it: a
// form without a menu to measure is not marked.
TEST(FormRouter, AFormWithoutAMenuToMeasureIsNotMarkedPrepared) {
  SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
  ASSERT_EQ(f.Form().Menu(), nullptr);
  f.Provider().MenusPrepared = 0;
  SendMessageW(f.Window(), WM_NCACTIVATE, 1, 0);
  EXPECT_EQ(f.Provider().MenusPrepared, 0);
}

// Counts the frame paints a form is asked for, seen before its router.
class NcPaintSpy : public TWindowHook {
public:
  explicit NcPaintSpy(TControl* form) { Attach(form); }
  int Count = 0;

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == WM_NCPAINT) ++Count;
    CallPrevious(message);
  }
};

// Activation repaints the frame unless an animation runs; a minimize timer
// left at rest after its animation does not keep the frame unpainted.
TEST(FormRouter, ActivationRepaintsTheFrameUnlessAnAnimationRuns) {
  struct Case {
    const char* name;
    bool timer, running, paints;
  };
  const Case cases[] = {
      {"no timer", false, false, true},
      {"a timer at rest", true, false, true},
      {"a running timer", true, true, false},
  };
  for (const Case& c : cases) {
    SkinnedForm f(TFormBorderStyle::bsSizeable, kAllIcons);
    TsSkinProvider& p = f.Provider();
    if (c.timer) {
      auto timer = std::make_unique<TacThreadedTimer>(nullptr);
      timer->SetEnabled(c.running);  // never ticks: no OnTimer
      p.AnimationTimer = std::move(timer);
    }
    NcPaintSpy spy(&f.Form());
    SendMessageW(f.Window(), WM_NCACTIVATE, p.FrameActive ? FALSE : TRUE, 0);
    EXPECT_EQ(spy.Count > 0, c.paints) << c.name;
    p.AnimationTimer.reset();
  }
}

// Without skinned popups a click on the title icon lets the queued messages
// through before the menu opens; a form they free opens no menu.
TEST(FormRouter, AFormFreedWhileItsIconClickWaitsOpensNoMenu) {
  TsSkinManager manager;
  PrepareProgramSkinManager(manager);
  manager.SetSkinName(kInternalSkinName);
  manager.SetSkinnedPopups(false);
  auto* form = new TForm(nullptr);
  form->SetBounds(120, 100, 420, 300);
  form->SetCaption("Freed");
  TsSkinProvider::CreateForForm(form);
  form->Show();
  Pump();
  HWND window = form->Handle();
  RECT r{};
  GetWindowRect(window, &r);
  engine_test::MenuWindowCounter menus;
  form->Release();  // frees the form once its message comes through
  SendMessageW(window, WM_NCLBUTTONDOWN, HTSYSMENU, MAKELPARAM(r.left + 10, r.top + 10));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(menus.Count(), 0);
}

}  // namespace
