/*
 * Tests the frame geometry behind show and hide animations with fixed numbers. They cover the
 * rounding, the alpha of each fading step, the rectangles of the aero look and the old image's
 * fade. They also cover how frames are composed into a work bitmap, the pause after each frame
 * (timed by a stepped clock) and swapping the global animation clock.
 */
#include "AnimationGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "SteppedClock.h"

namespace {

using namespace lv;
using std::chrono::milliseconds;

// Collects the frames' alphas in order, so that a whole sequence is checked in one comparison.
std::vector<int> Alphas(const std::vector<TAnimFrame>& frames) {
  std::vector<int> alphas;
  for (const TAnimFrame& f : frames) alphas.push_back(f.Alpha);
  return alphas;
}

// Exact halves go to the even neighbour, so 126.5 gives 126 and -0.5 gives 0. A value far out of
// range comes back as 2000000000 instead of overflowing.
TEST(AnimationGeometry, RoundsHalvesToEven) {
  const struct {
    double x;
    int expected;
  } cases[] = {{127.5, 128}, {126.5, 126}, {0.5, 0}, {1.5, 2}, {84.9, 85}, {-0.5, 0}, {1e300, 2000000000}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.expected) << c.x;
}

// Each list has steps + 1 entries, the last repeating the final alpha, and 0 steps gives none. A
// plain show reaches alpha * k / steps (255 / 8 = 31.875 gives 32). A dialog divides by steps + 1,
// giving 85 and 170. Hiding counts down, so 255 * 3 / 4 = 191.25 gives 191.
TEST(AnimationGeometry, AlphaOfEveryFrame) {
  const struct {
    int steps;
    int alpha;
    bool dialog;
    bool hide;
    std::vector<int> expected;
  } cases[] = {
      {0, 255, false, false, {}},
      {2, 255, false, false, {128, 255, 255}},  // 127.5 becomes 128
      {2, 255, true, false, {85, 170, 255}},
      {8, 255, false, false, {32, 64, 96, 128, 159, 191, 223, 255, 255}},
      {2, 200, false, false, {100, 200, 200}},
      {4, 255, false, true, {191, 128, 64, 0, 0}},
      {1, 255, false, true, {0, 0}},
      {0, 255, false, true, {}},
  };
  for (const auto& c : cases) {
    const auto frames = c.hide ? HideFrames(c.steps, std::uint8_t(c.alpha), TacAnimType::atFading, 40, 20)
                               : ShowFrames(c.steps, std::uint8_t(c.alpha), TacAnimType::atFading, 40, 20, c.dialog);
    EXPECT_EQ(Alphas(frames), c.expected) << c.steps << (c.hide ? " hide" : " show");
    for (const TAnimFrame& f : frames) EXPECT_FALSE(f.Stretched);
  }
}

// Aero starts at three quarters of the size, centred: 120 x 60 at (20, 10) in 160 x 80. Only the
// full-size end frame is drawn unstretched.
TEST(AnimationGeometry, AeroGrowsOnShowingAndShrinksOnHiding) {
  const auto show = ShowFrames(4, 255, TacAnimType::atAero, 160, 80, false);
  ASSERT_EQ(show.size(), 5u);
  EXPECT_TRUE(show[0].Stretched);
  EXPECT_EQ(show[0].Image, (PixelRect{20, 10, 140, 70}));
  EXPECT_EQ(show[2].Image, (PixelRect{10, 5, 150, 75}));
  EXPECT_FALSE(show[4].Stretched);
  EXPECT_EQ(show[4].Image, (PixelRect{0, 0, 160, 80}));

  const auto hide = HideFrames(4, 255, TacAnimType::atAero, 160, 80);
  ASSERT_EQ(hide.size(), 5u);
  EXPECT_FALSE(hide[0].Stretched);
  EXPECT_EQ(hide[0].Image, (PixelRect{0, 0, 160, 80}));
  EXPECT_EQ(hide[1].Image, (PixelRect{5, 2, 155, 77}));  // 2.5 rounds to 2, the size 150 x 75 from there
  EXPECT_EQ(hide[4].Image, (PixelRect{20, 10, 140, 70}));
}

// The old image stays opaque until the new alpha comes within 85 of its final value. Then it falls
// in proportion: 171 is 84 short of 255, and 255 * 84 / 85 = 252. A new alpha past the final gives
// 0.
TEST(AnimationGeometry, OldImageStaysOpaqueUntilTheNewIsWithin85) {
  const struct {
    int final, now, expected;
  } cases[] = {{255, 0, 255}, {255, 170, 255}, {255, 171, 252}, {255, 230, 75}, {255, 255, 0}, {200, 250, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(OldImageAlpha(std::uint8_t(c.final), std::uint8_t(c.now)), c.expected) << c.final << " " << c.now;
}

// The last argument decides whether the work bitmap is cleared first. A shrinking hide frame with
// it set leaves the corners at 0, even though the full show frame had filled them before.
TEST(AnimationGeometry, ComposedFramesGrowOverEarlierOnesAndShrinkOnAClearedBitmap) {
  Bitmap32 snapshot(16, 8);
  std::fill_n(snapshot.Data(), snapshot.PixelCount(), 0xFF112233u);
  Bitmap32 work(16, 8);
  const auto show = ShowFrames(2, 255, TacAnimType::atAero, 16, 8, false);
  ComposeFrame(work, snapshot, show[0], false);
  EXPECT_EQ(work.Pixel(0, 0), 0u);
  EXPECT_EQ(work.Pixel(8, 4), 0xFF112233u);
  ComposeFrame(work, snapshot, show[2], false);
  EXPECT_EQ(work.Pixel(0, 0), 0xFF112233u);

  const auto hide = HideFrames(2, 255, TacAnimType::atAero, 16, 8);
  ComposeFrame(work, snapshot, hide[2], true);
  EXPECT_EQ(work.Pixel(0, 0), 0u);
  EXPECT_EQ(work.Pixel(15, 7), 0u);
  EXPECT_EQ(work.Pixel(8, 4), 0xFF112233u);
}

// A clock that moves only when slept on or when a frame's work is counted.
struct TSteppedClock : engine_test::TSteppedClock {
  // The stepped clock starts at 1000 ms.
  TSteppedClock() : engine_test::TSteppedClock(milliseconds{1000}) {}
};

// Each sleep target lies one work time plus one tick after the previous one. The pause is counted
// from the end of the frame's work, so even 500 ms of work does not shorten it.
TEST(AnimationGeometry, EveryFrameIsFollowedByA12MsPauseHoweverLongItsWorkTakes) {
  for (const int work : {0, 5, 30, 500}) {
    TSteppedClock clock;
    const milliseconds start = clock.now;
    for (int frame = 0; frame <= 8; ++frame) {
      clock.now += milliseconds(work);
      PauseAfterFrame(clock);
    }
    ASSERT_EQ(clock.sleeps.size(), 9u) << work;
    for (std::size_t k = 0; k < clock.sleeps.size(); ++k)
      EXPECT_EQ((clock.sleeps[k] - start).count(), std::int64_t(k + 1) * (work + AnimationTick)) << work;
  }
}

// Replacing returns what was installed before, with nullptr meaning the default clock. Putting
// nullptr back restores the default clock, which really waits.
TEST(AnimationGeometry, ClockCanBeReplacedAndPutBack) {
  TSteppedClock clock;
  EXPECT_EQ(ReplaceAnimationClock(&clock), nullptr);
  EXPECT_EQ(AnimationClock().Now(), milliseconds(1000));
  EXPECT_EQ(ReplaceAnimationClock(nullptr), &clock);
  const milliseconds a = AnimationClock().Now();
  AnimationClock().SleepUntil(a + milliseconds(2));
  EXPECT_GE(AnimationClock().Now() - a, milliseconds(2));
}

}  // namespace
