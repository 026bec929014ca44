#include "RouterState.h"

#include "BorderForm.h"
#include "DarkSkinCopy.h"
#include "FormAnimations.h"
#include "SkinGdi.h"
#include "SkinToolBar.h"
#include "SkinnedFormFixture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

// Counts the windows the thread creates while it lives.
class CreationCounter {
public:
  CreationCounter() {
    count_ = 0;
    hook_ = SetWindowsHookExW(WH_CBT, &Proc, nullptr, GetCurrentThreadId());
  }
  ~CreationCounter() { UnhookWindowsHookEx(hook_); }
  CreationCounter(const CreationCounter&) = delete;
  CreationCounter& operator=(const CreationCounter&) = delete;
  int Count() const { return count_; }

private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) ++count_;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int count_ = 0;
  HHOOK hook_ = nullptr;
};

TEST_F(SkinnedFormTest, MaximizeFillsTheWorkAreaAndRestoreBringsTheRectangleBack) {
  form_->Show();
  const RECT before = WindowRect();
  SendMessageW(Window(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(IsZoomed(Window()));
  // The frame beyond the work area is the system's sizing border (and, with
  // an extended border, the title's offset): what remains is the work area.
  const RECT work = WorkAreaOf(Window());
  const RECT max = WindowRect();
  const int side = provider_->FrameBorderWidth(false);
  EXPECT_EQ(max.left + side, work.left);
  EXPECT_EQ(max.right - side, work.right);
  EXPECT_EQ(max.bottom - side, work.bottom);
  EXPECT_LE(max.top, work.top - side);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(Window()));
  const RECT after = WindowRect();
  EXPECT_TRUE(EqualRect(&before, &after)) << after.left << "," << after.top << " " << after.right << "," << after.bottom;
}

TEST_F(SkinnedFormTest, DraggedFormSnapsToTheWorkAreaEdge) {
  provider_->ScreenSnap = true;
  form_->Show();
  const RECT work = WorkAreaOf(Window());
  struct Case {
    int dx;
    bool snaps;
  };
  for (const Case c : {Case{9, true}, Case{10, false}}) {
    SetWindowPos(Window(), nullptr, work.left + c.dx, work.top + 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect().left, c.snaps ? work.left : work.left + c.dx) << c.dx;
  }
}

TEST_F(SkinnedFormTest, StretchedFormMovedSidewaysGoesBackToItsTop) {
  form_->Show();
  // Stretched by its extended border to the full height from top 200, height 300.
  SetWindowPos(Window(), nullptr, 300, 20, 420, 900, SWP_NOZORDER | SWP_NOACTIVATE);
  provider_->StretchRestoreBounds = RECT{300, 200, 420, 300};  // left, top, width, height
  provider_->FrameStateBits |= fsbStretchedHeight;
  SetWindowPos(Window(), nullptr, 350, 20, 420, 900, SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT r = WindowRect();
  EXPECT_EQ(r.left, 350);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom, 920) << "the bottom edge stays";
  EXPECT_EQ(provider_->FrameStateBits & fsbStretchedHeight, 0u);
}

// A form dragged by its caption while its extended border keeps it stretched
// to the full height gets its own height back where it is let go.
TEST_F(SkinnedFormTest, StretchedFormDraggedByItsCaptionGetsItsHeightBack) {
  form_->Show();
  SetWindowPos(Window(), nullptr, 300, 20, 420, 900, SWP_NOZORDER | SWP_NOACTIVATE);
  provider_->StretchRestoreBounds = RECT{300, 200, 420, 300};  // left, top, width, height
  provider_->FrameStateBits |= fsbStretchedHeight;
  SetWindowPos(Window(), nullptr, 340, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT r = WindowRect();
  EXPECT_EQ(r.left, 340);
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.right - r.left, 420);
  EXPECT_EQ(r.bottom - r.top, 300);
  EXPECT_EQ(provider_->FrameStateBits & fsbStretchedHeight, 0u);
}

// Fills a window's client area with black, as no skin paints it.
void Blacken(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
}
bool StillBlack(HWND window) {
  HDC dc = GetDC(window);
  const bool black = GetPixel(dc, 3, 3) == RGB(0, 0, 0);
  ReleaseDC(window, dc);
  return black;
}

// A resize of the form repaints the controls that still wait for the end of
// an update, and those that show the form's background where it changed
// (however deep they lie); a control the resize leaves alone is not painted
// again.
TEST_F(SkinnedFormTest, AResizeRepaintsOnlyTheControlsThatNeedIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-router-gradient";
  // The form's background runs from top to bottom: it follows the height.
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Graded", {{"[FORM]", "GRADIENTPERCENT=100\r\nGRADIENTDATA=16777215;0;100;0;0\r\n"}}));
  manager_.SetSkinDirectory(dir.string());
  manager_.SetSkinName("Graded");
  ASSERT_EQ(manager_.SkinName(), "Graded");
  const auto bar = [this](TWinControl* parent, int x, int y) {
    auto* made = new TsToolBar(form_.get());
    made->SetParent(parent);
    made->SetAlign(TAlign::alNone);
    made->SetBounds(x, y, 120, 30);
    return made;
  };
  auto* plain = new TPanel(form_.get());
  plain->SetParent(form_.get());
  plain->SetBounds(10, 10, 120, 60);
  TsToolBar* waiting = bar(form_.get(), 150, 10);
  auto* container = new TPanel(form_.get());
  container->SetParent(form_.get());
  container->SetBounds(10, 90, 200, 80);
  TsToolBar* inside = bar(container, 40, 40);
  form_->Show();
  engine_test::PumpRounds(5);
  ASSERT_NE(provider_->SkinData->BackgroundKind & 2, 0);
  for (TWinControl* control : std::initializer_list<TWinControl*>{plain, waiting, container, inside})
    Blacken(control->Handle());
  waiting->SkinData()->PaintLocked = true;  // it waits for the end of an update
  SetWindowPos(Window(), nullptr, 0, 0, form_->Width() + 40, form_->Height() + 60,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  engine_test::PumpRounds(5);
  EXPECT_FALSE(StillBlack(waiting->Handle())) << "the control that waited";
  EXPECT_FALSE(StillBlack(inside->Handle())) << "the control inside a plain container";
  EXPECT_TRUE(StillBlack(plain->Handle())) << "a control the resize left alone";
  EXPECT_TRUE(StillBlack(container->Handle())) << "the plain container";
  manager_.SetSkinName(kInternalSkinName);
}

// The items of the menu open now, as its window shows them.
std::vector<std::wstring> g_openMenuTexts;
void CALLBACK ReadAndCloseOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  g_openMenuTexts.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 255, MF_BYPOSITION);
    g_openMenuTexts.emplace_back(text);
  }
  EndMenu();
}

TEST_F(SkinnedFormTest, AltSpaceOpensTheSystemMenuOnce) {
  form_->Show();
  SetForegroundWindow(Window());
  g_openMenuTexts.clear();
  engine_test::MenuWindowCounter menus;
  // The menu runs its own loop; a timer inside it reads the menu and closes
  // it, and would close a second one too.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndCloseOpenMenu);
  SendMessageW(Window(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
  KillTimer(nullptr, timer);
  EXPECT_EQ(menus.Count(), 1) << "one menu window opens";
  // It shows the window's own commands, as the system names them, with Close
  // and its short cut after a separator.
  HMENU system = GetSystemMenu(Window(), FALSE);
  ASSERT_NE(system, nullptr);
  const auto text = [system](UINT command, bool whole) {
    wchar_t buffer[256] = {};
    GetMenuStringW(system, command, buffer, 255, MF_BYCOMMAND);
    const std::wstring all = buffer;
    return whole ? all : all.substr(0, all.find(L'\t'));
  };
  const std::vector<std::wstring> expected = {text(SC_RESTORE, false),  text(SC_MOVE, false),
                                              text(SC_SIZE, false),     text(SC_MINIMIZE, false),
                                              text(SC_MAXIMIZE, false), L"",
                                              text(SC_CLOSE, true)};
  // Wine adds its own "About Wine" after Close to some system menus (not on
  // Windows): it may follow, after a separator.
  ASSERT_GE(g_openMenuTexts.size(), expected.size());
  const std::vector<std::wstring> rest(g_openMenuTexts.begin() + std::ptrdiff_t(expected.size()), g_openMenuTexts.end());
  g_openMenuTexts.resize(expected.size());
  EXPECT_EQ(g_openMenuTexts, expected);
  EXPECT_TRUE(rest.empty() || rest == std::vector<std::wstring>({L"", L"&About Wine"}));
}

TEST_F(SkinnedFormTest, RefusedCloseLeavesTheFormAsItWas) {
  manager_.AnimEffects().FormHide.Time = 200;  // a hide that would fade: the close captures the form's image
  form_->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  form_->Show();
  const RECT before = WindowRect();
  const unsigned bits = provider_->FrameStateBits;
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(Window()));
  const RECT after = WindowRect();
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(provider_->FrameStateBits, bits) << "the hiding capture stays after a refused close";
}

// Whether a hiding form's picture was kept for its hide animation, seen as
// its position change arrives, before the routers.
class HidingCaptureSpy : public TWindowHook {
public:
  HidingCaptureSpy(TForm& form, const TsSkinProvider& provider) : provider_(provider) { Attach(&form); }
  bool Captured = false;

protected:
  void HookProc(TMessage& m) override {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
    if (m.Msg == WM_WINDOWPOSCHANGED && pos != nullptr && (pos->flags & SWP_HIDEWINDOW) != 0)
      Captured = (provider_.FrameStateBits & fsbHiddenByAnimation) != 0;
    CallPrevious(m);
  }

private:
  const TsSkinProvider& provider_;
};

// A form hidden while the application is being minimised (as the manager's
// hook of the application window saw it) goes with the application: no
// picture is kept for a hide animation of its own.
TEST_F(SkinnedFormTest, AFormHiddenWhileTheApplicationIsMinimisedKeepsNoHidingPicture) {
  manager_.AnimEffects().FormHide.Time = 24;
  struct Case {
    unsigned appState;  // 2 minimising, 1 restoring, 0 anything else
    bool captured;
  };
  for (const Case c : {Case{2, false}, Case{1, true}}) {
    form_->Show();
    manager_.SetAppMinimizeState(c.appState);
    HidingCaptureSpy spy(*form_, *provider_);
    form_->Hide();
    EXPECT_EQ(spy.Captured, c.captured) << c.appState;
  }
  manager_.SetAppMinimizeState(0);
}

TEST_F(SkinnedFormTest, HidingWithoutAnimationStepsMakesNoCover) {
  manager_.AnimEffects().FormHide.Time = 0;  // the program's setting
  form_->Show();
  CreationCounter created;
  form_->Hide();
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_EQ(created.Count(), 0) << "a cover was made for a hide without steps";
  EXPECT_FALSE(AnimationInProgress);
  form_->Show();
  EXPECT_TRUE(IsWindowVisible(Window()));
}

// Showing, with and without the show animation, holds the frame back only
// until it is painted: afterwards the form neither counts as updating nor
// carries the mark of an update in progress, which keeps its frame unpainted.
TEST_F(SkinnedFormTest, ShownFormIsNoLongerUpdating) {
  for (const bool animate : {true, false}) {
    SCOPED_TRACE(animate ? "animated" : "not animated");
    manager_.AnimEffects().FormShow.Active = animate;
    form_->Hide();
    provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(form_->Width(), form_->Height());
    form_->Show();
    ASSERT_TRUE(IsWindowVisible(Window()));
    EXPECT_FALSE(provider_->SkinData->IsUpdating());
    EXPECT_EQ(provider_->SkinData->StateBits & sbUpdating, 0);
    EXPECT_EQ(SendSkinCommand(Window(), SkinCmdGetUpdating), 0);
  }
}

TEST_F(SkinnedFormTest, ShowAnimationThatCannotCoverStillShowsTheForm) {
  form_->Show();
  // As the router leaves a form for its show animation: not drawing, and its
  // style without WS_VISIBLE; no frame cache to make a cover of.
  SendMessageW(Window(), WM_SETREDRAW, 0, 0);
  SetWindowLongW(Window(), GWL_STYLE, GetWindowLongW(Window(), GWL_STYLE) & ~WS_VISIBLE);
  provider_->SkinData->CacheBitmap.reset();
  provider_->TransitionRunning = 1;
  AnimateFormAppear(*provider_, 0, 255, TacAnimType::atAero);
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_EQ(provider_->TransitionRunning, 0);
  EXPECT_FALSE(AnimationInProgress);
}


// What the layered-window function was handed.
struct AppearLayeredCall {
  SIZE Size{};
  BYTE Alpha = 0;
  DWORD CentreAlpha = 0;  // of the bitmap handed over
};
std::vector<AppearLayeredCall> g_layeredCalls;

BOOL WINAPI RecordLayeredUpdate(HWND, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF, BLENDFUNCTION* blend,
                                DWORD) {
  AppearLayeredCall call;
  if (size != nullptr) call.Size = *size;
  if (blend != nullptr) call.Alpha = blend->SourceConstantAlpha;
  if (source != nullptr && size != nullptr) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size->cx, -size->cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(size_t(size->cx) * size->cy);
    auto* bitmap = static_cast<HBITMAP>(GetCurrentObject(source, OBJ_BITMAP));
    if (GetDIBits(source, bitmap, 0, UINT(size->cy), pixels.data(), &info, DIB_RGB_COLORS) != 0)
      call.CentreAlpha = pixels[size_t(size->cy / 2) * size->cx + size->cx / 2] >> 24;
  }
  g_layeredCalls.push_back(call);
  return TRUE;
}

TEST_F(SkinnedFormTest, ShowingPresentsTheFinalLookOnceAndLeavesTheFormVisible) {
  struct Case {
    const char* name;
    bool layeredWindows, alphaBlend;
    BYTE blendValue;
  };
  const Case cases[] = {
      {"opaque form", true, false, 255},
      {"translucent form", true, true, 200},
      {"no layered windows", false, false, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form_->Hide();
    form_->SetAlphaBlend(c.alphaBlend);
    form_->SetAlphaBlendValue(c.blendValue);
    g_layeredCalls.clear();
    const UpdateLayeredWindowProc saved = ReplaceLayeredUpdate(c.layeredWindows ? &RecordLayeredUpdate : nullptr);
    // The frame cache the show makes its cover from, the window's size.
    provider_->SkinData->CacheBitmap = std::make_unique<Bitmap32>(form_->Width(), form_->Height());
    form_->Show();
    ReplaceLayeredUpdate(saved);
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(form_->AlphaBlendValue(), c.blendValue);
    EXPECT_EQ((GetWindowLongW(Window(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.alphaBlend);
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(provider_->TransitionRunning, 0);
    if (!c.layeredWindows) continue;
    // Time 0: one frame of the cover, at the final alpha, opaque inside.
    ASSERT_EQ(g_layeredCalls.size(), 1u);
    EXPECT_EQ(g_layeredCalls[0].Size.cx, form_->Width());
    EXPECT_EQ(g_layeredCalls[0].Size.cy, form_->Height());
    EXPECT_EQ(g_layeredCalls[0].Alpha, c.blendValue);
    EXPECT_EQ(g_layeredCalls[0].CentreAlpha, 255u);
  }
}

// The extended border shows the picture of a form that is going only until
// the form comes back: a restore or a new show ends it.
TEST_F(SkinnedFormTest, TheBorderStopsShowingTheHidingPictureWhenTheFormComesBack) {
  manager_.SetExtendedBorders(true);
  form_->Show();
  ASSERT_TRUE(provider_->ExtBorder);
  const std::vector<std::pair<std::string, std::function<void()>>> comebacks{
      {"restore", [this] { SendMessageW(Window(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
      {"show", [this] {
         form_->Hide();
         form_->Show();
       }}};
  for (const auto& [name, comeBack] : comebacks) {
    provider_->FrameStateBits |= fsbHiddenByAnimation;
    comeBack();
    ASSERT_TRUE(provider_->ExtBorder) << name;
    EXPECT_EQ(provider_->FrameStateBits & fsbHiddenByAnimation, 0u) << name;
  }
  manager_.SetExtendedBorders(false);
}

}  // namespace
