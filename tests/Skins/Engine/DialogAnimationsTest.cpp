#include "DialogAnimations.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimationGeometry.h"
#include "CreationHook.h"
#include "DialogHandler.h"
#include "FormAnimations.h"
#include "PngWriter.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SteppedClock.h"
#include "TestDialog.h"
#include "WindowCapture.h"

namespace {

using namespace lv;
using std::chrono::milliseconds;

using engine_test::TLayeredFrame;
std::vector<TLayeredFrame> g_dialogFrames;

std::vector<int> RecordedAlphas() {
  std::vector<int> alphas;
  for (const TLayeredFrame& f : g_dialogFrames) alphas.push_back(f.Alpha);
  return alphas;
}

using engine_test::TSteppedClock;

using engine_test::DispatchRounds;

using engine_test::PumpUntil;

using engine_test::Near;
using engine_test::RgbAt;

void Save(const TLayeredFrame& frame, const std::string& name) {
  RgbaImage png;
  png.width = frame.Size.cx;
  png.height = frame.Size.cy;
  for (DWORD p : frame.Pixels) png.pixels.insert(png.pixels.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8),
                                                                    std::uint8_t(p), std::uint8_t(p >> 24)});
  WritePng(png, "DialogAnimation-" + name + ".png");
}

class DialogAnimationsTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = SkinAttachFactories();
    RegisterDialogSkinning();
    manager_ = std::make_unique<TsSkinManager>();
    manager_->SetIsDefault(true);
    engine_test::PrepareManager(*manager_, kInternalSkinName);
    RegisterCreationHook();
    ASSERT_TRUE(CBTHookInstalled());
    engine_test::gLayeredFrames = &g_dialogFrames;
    savedUpdate_ = ReplaceLayeredUpdate(&engine_test::RecordLayeredFrames);
    ReplaceAnimationClock(&clock_);
    engine_test::ParkCursor();
    g_dialogFrames.clear();
  }
  void TearDown() override {
    engine_test::TestDialogObserver() = nullptr;
    PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
    for (HWND dialog : dialogs_)
      if (IsWindow(dialog)) DestroyWindow(dialog);
    ReplaceAnimationClock(nullptr);
    ReplaceLayeredUpdate(savedUpdate_);
    engine_test::gLayeredFrames = nullptr;
    RemoveCBTHook(*manager_);
    manager_.reset();
    SkinAttachFactories() = saved_;
  }
  HWND Open() {
    HWND dialog = engine_test::CreateTestDialog();
    EXPECT_NE(dialog, nullptr);
    dialogs_.push_back(dialog);
    DispatchRounds(8);
    return dialog;
  }
  TacAnimEffects& Effects() { return manager_->AnimEffects(); }

  std::unique_ptr<TsSkinManager> manager_;
  TSkinAttachFactories saved_;
  UpdateLayeredWindowProc savedUpdate_ = nullptr;
  TSteppedClock clock_;
  std::vector<HWND> dialogs_;
};

TEST_F(DialogAnimationsTest, ShowingStepsACoverUpToFullAlphaBeforeTheDialogShows) {
  struct Case {
    const char* name;
    unsigned time;
    TacAnimType mode;
    std::vector<int> alphas;  // the cover hidden first, frame i at (i + 1) * 255 / (steps + 1), then the end
  };
  const Case cases[] = {
      {"fading, 2 steps", 24, TacAnimType::atFading, {0, 85, 170, 255, 255}},
      {"aero, 4 steps", 48, TacAnimType::atAero, {0, 51, 102, 153, 204, 255, 255}},
      {"no steps", 11, TacAnimType::atFading, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Effects().DialogShow.Time = std::uint16_t(c.time);
    Effects().DialogShow.Mode = c.mode;
    g_dialogFrames.clear();
    const milliseconds start = clock_.now;
    HWND dialog = Open();
    ASSERT_TRUE(IsWindowVisible(dialog));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(RecordedAlphas(), c.alphas);
    const int steps = AnimationSteps(c.time);
    EXPECT_EQ((clock_.now - start).count(), (steps > 0 ? steps + 1 : 0) * AnimationTick) << "a pause after each frame";
    if (g_dialogFrames.empty()) continue;
    RECT place{};
    GetWindowRect(dialog, &place);
    for (const TLayeredFrame& f : g_dialogFrames) {
      EXPECT_NE(f.Window, dialog);
      EXPECT_EQ(f.Size.cx, place.right - place.left);
      EXPECT_EQ(f.Size.cy, place.bottom - place.top);
    }
    // Fading shows the whole image at once; aero grows it from an inset.
    const bool aero = c.mode == TacAnimType::atAero;
    EXPECT_EQ(g_dialogFrames[1].Pixel(0, 0) >> 24, aero ? 0u : 255u);
    const TLayeredFrame& last = g_dialogFrames.back();
    EXPECT_EQ(last.Pixel(0, 0) >> 24, 255u);
    // The last frame is the dialog as the screen then shows it: frame and
    // children (the OK button printed in its place).
    const RgbaImage screen = CaptureWindow(dialog);
    Save(last, aero ? "show-aero" : "show");
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    OffsetRect(&ok, -place.left, -place.top);
    int alike = 0, all = 0;
    for (int y = ok.top + 2; y < ok.bottom - 2; y += 2)
      for (int x = ok.left + 2; x < ok.right - 2; x += 2, ++all)
        alike += Near(last.Pixel(x, y) & 0xFFFFFF, RgbAt(screen, x, y), 24) ? 1 : 0;
    EXPECT_GT(alike * 10, all * 8) << alike << " of " << all;
    const int title = GetSystemMetrics(SM_CYCAPTION) / 2 + 2;
    EXPECT_TRUE(Near(last.Pixel(place.right - place.left - 40, title) & 0xFFFFFF,
                     RgbAt(screen, place.right - place.left - 40, title), 24));
    DestroyWindow(dialog);
    PumpUntil([] { return HideTimersAlive() == 0; }, 3000);
  }
}

// Frames handed to layered windows before the test dialog hid, and whether
// their windows were showing then.
bool g_hid = false;
std::size_t g_framesAtHide = 0;
std::vector<bool> g_shownAtHide;

// OK closes the dialog: its last look, client area as the screen showed it,
// fades out on the hide timer after the window has gone. From the
// moment the window hides until the fade begins a still picture of the
// dialog stands in its place, and goes with the fade.
TEST_F(DialogAnimationsTest, ClosingFadesTheDialogsLastLookAfterTheWindowHasGone) {
  struct Case {
    const char* name;
    unsigned time;
    TacAnimType mode;
    std::vector<int> alphas;  // the first frame whole, then 255 * (n - i - 1) / n down to 0
  };
  const Case cases[] = {
      {"fading, 2 steps", 24, TacAnimType::atFading, {255, 128, 0, 0}},
      {"aero, 4 steps", 48, TacAnimType::atAero, {255, 191, 128, 64, 0, 0}},
      {"no steps", 0, TacAnimType::atFading, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Effects().DialogHide.Time = std::uint16_t(c.time);
    Effects().DialogHide.Mode = c.mode;
    HWND dialog = Open();
    ASSERT_TRUE(IsWindowVisible(dialog));
    SetWindowTextW(GetDlgItem(dialog, engine_test::tdEdit), L"最后的样子");
    DispatchRounds(8);
    const RgbaImage screen = CaptureWindow(dialog);
    RECT place{}, edit{};
    GetWindowRect(dialog, &place);
    GetWindowRect(GetDlgItem(dialog, engine_test::tdEdit), &edit);
    OffsetRect(&edit, -place.left, -place.top);
    g_dialogFrames.clear();
    g_hid = false;
    g_framesAtHide = 0;
    g_shownAtHide.clear();
    engine_test::TestDialogObserver() = [](HWND window, UINT msg, WPARAM) {
      if (msg != WM_WINDOWPOSCHANGED || g_hid || IsWindowVisible(window)) return;
      g_hid = true;
      g_framesAtHide = g_dialogFrames.size();
      for (const TLayeredFrame& f : g_dialogFrames) g_shownAtHide.push_back(IsWindowVisible(f.Window) != FALSE);
    };
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    engine_test::TestDialogObserver() = nullptr;
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(AnimationInProgress);
    EXPECT_EQ(HideTimersAlive(), c.alphas.empty() ? 0u : 1u);
    // The still picture: one, whole, shown as the window hid.
    const std::size_t covers = c.alphas.empty() ? 0 : 1;
    ASSERT_TRUE(g_hid);
    ASSERT_EQ(g_framesAtHide, covers);
    EXPECT_EQ(g_shownAtHide, std::vector<bool>(covers, true));
    ASSERT_TRUE(PumpUntil([] { return HideTimersAlive() == 0; }, 3000));
    if (covers != 0) {
      EXPECT_EQ(g_dialogFrames.front().Alpha, 255);
      EXPECT_FALSE(IsWindow(g_dialogFrames.front().Window)) << "the still picture stayed";
      g_dialogFrames.erase(g_dialogFrames.begin());
    }
    EXPECT_EQ(RecordedAlphas(), c.alphas);
    if (g_dialogFrames.empty()) continue;
    const TLayeredFrame& first = g_dialogFrames.front();
    ASSERT_EQ(first.Size.cx, place.right - place.left);
    ASSERT_EQ(first.Size.cy, place.bottom - place.top);
    Save(first, "hide");
    // The edit's text, as last shown, is in the fading image.
    int alike = 0, all = 0;
    for (int y = edit.top + 1; y < edit.bottom - 1; ++y)
      for (int x = edit.left + 1; x < edit.right - 1; ++x, ++all)
        alike += Near(first.Pixel(x, y) & 0xFFFFFF, RgbAt(screen, x, y), 8) ? 1 : 0;
    EXPECT_EQ(alike, all);
    EXPECT_EQ(first.Pixel(edit.left + 2, edit.top + 2) >> 24, 255u);
  }
}

// A dialog closed while another dialog's image still fades takes the hide
// timer over: the earlier fade ends at once and one fade runs.
TEST_F(DialogAnimationsTest, ADialogClosedWhileAnotherFadesEndsThatFade) {
  Effects().DialogHide.Time = 120;
  HWND first = Open();
  HWND second = Open();
  const auto close = [](HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  };
  close(first);
  ASSERT_NE(HideFadeTimer, nullptr);
  ASSERT_TRUE(HideFadeTimer->Fading());
  HWND firstFade = HideFadeTimer->FadeWindow->Handle();
  close(second);
  EXPECT_FALSE(IsWindow(firstFade));
  EXPECT_EQ(HideTimersAlive(), 1u);
  ASSERT_TRUE(PumpUntil([] { return HideTimersAlive() == 0; }, 3000));
}

}  // namespace
