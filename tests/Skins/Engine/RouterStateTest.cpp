#include "RouterState.h"

#include "FormAnimations.h"
#include "SkinnedFormFixture.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using namespace lv;
using skinned_form_test::SkinnedFormTest;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new skinned_form_test::Environment);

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

}  // namespace
