/*
 * Tests the helpers for a taskbar minimize and restore animation and a fade: fitting a thumbnail,
 * finding the taskbar's screen edge and the point the image heads for, reading tool bar button
 * records for 4- or 8-byte pointers, and stepping a TMinimizeState. PrepareMinimize fills the
 * state, then StepTowardsTaskbar or StepTowardsForm advance it one call at a time and return true
 * on arrival. Preparing again at or on the way to the taskbar turns the image back from where it
 * is. MinimizeFrameOf turns the image rectangle into a frame to draw, and BlendDecrement with
 * NextBlendAlpha drive a separate fade.
 */
#include "TaskbarGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lv;

// The scale is the smaller of the two ratios: 300x200 into 150x150 uses 150 / 300 = 0.5 and gives
// 150x100. A zero or negative size on either side, or a side that rounds to 0, gives no thumbnail.
TEST(TaskbarGeometry, ThumbnailKeepsTheAspectRatio) {
  const struct {
    TThumbnailSize source, max;
    std::optional<TThumbnailSize> expected;
  } cases[] = {
      {{400, 400}, {200, 100}, TThumbnailSize{100, 100}},
      {{400, 400}, {100, 200}, TThumbnailSize{100, 100}},
      {{300, 200}, {150, 150}, TThumbnailSize{150, 100}},
      {{5, 4}, {4, 2}, TThumbnailSize{2, 2}},  // 2.5 wide: halves go to even
      {{4, 3}, {2, 2}, TThumbnailSize{2, 2}},  // 1.5 high
      {{4, 1}, {2, 2}, std::nullopt},          // 0.5 high rounds to nothing
      {{1000, 1}, {10, 10}, std::nullopt},
      {{0, 100}, {10, 10}, std::nullopt},
      {{100, 100}, {0, 10}, std::nullopt},
      {{100, 100}, {10, -1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto fit = FitThumbnail(c.source, c.max);
    // ASSERT ends the test on a mismatch, so the dereference of expected below is reached only
    // when both sides have a value.
    ASSERT_EQ(fit.has_value(), c.expected.has_value()) << c.source.Width << "x" << c.source.Height;
    if (fit) {
      EXPECT_EQ(*fit, *c.expected) << c.source.Width << "x" << c.source.Height;
    }
  }
}

TEST(TaskbarGeometry, EdgeAndTargetOfTheTaskbar) {
  const int cx = 700, cy = 400;  // the form's centre
  const struct {
    PixelRect taskbar;
    TTaskbarEdge edge;
    PixelRect target;
  } cases[] = {
      {{0, 1040, 1920, 1080}, tbeBottom, {cx, 1040, cx, 1040}},
      {{-2, 1040, 1922, 1082}, tbeBottom, {cx, 1040, cx, 1040}},
      {{-5, 1040, 1922, 1082}, tbeRight, {-5, cy, -5, cy}},
      {{1860, 0, 1920, 1080}, tbeRight, {1860, cy, 1860, cy}},
      {{1860, 8, 1920, 1080}, tbeRight, {1860, cy, 1860, cy}},
      {{0, 0, 1920, 40}, tbeTop, {cx, 40, cx, 40}},
      {{0, 0, 60, 1080}, tbeLeft, {60, cy, 60, cy}},
      {{0, 0, 50, 50}, tbeLeft, {50, cy, 50, cy}},
  };
  for (const auto& c : cases) {
    // The first three rows differ only in how far the bar overhangs the screen; at -5 the edge
    // found changes from bottom to right.
    const TTaskbarEdge edge = TaskbarEdgeOf(c.taskbar);
    EXPECT_EQ(edge, c.edge) << c.taskbar.Left << "," << c.taskbar.Top;
    // The target is a point held as an empty rectangle: the form's centre along the bar and the
    // bar's inner edge across it, so a bottom bar with top 1040 gives (700, 1040) and a right bar
    // with left 1860 gives (1860, 400).
    const PixelRect target = TaskbarEdgeTarget(c.taskbar, edge, cx, cy);
    EXPECT_EQ(target, c.target) << c.taskbar.Left << "," << c.taskbar.Top;
    EXPECT_TRUE(target.IsEmpty());
  }
}

// A TB_GETBUTTON record as the shell's tool bar writes it for pointers of
// the given size.
std::vector<std::uint8_t> ButtonRecord(std::size_t pointerSize, std::uint8_t state, std::uint8_t style,
                                       std::uint64_t data) {
  // The record is 8 bytes, then state, style and zeroed padding up to 8 + pointerSize, then the
  // data field, then a last pointer-sized field left with the fill byte; 8-byte pointers give 32
  // bytes and 4-byte ones 20.
  std::vector<std::uint8_t> bytes(8 + 3 * pointerSize, 0xCC);
  for (int i = 0; i < 8; ++i) bytes[std::size_t(i)] = std::uint8_t(i + 1);  // image index, command
  bytes[8] = state;
  bytes[9] = style;
  for (std::size_t i = 10; i < 8 + pointerSize; ++i) bytes[i] = 0;  // reserved
  // The data is stored low byte first and cut to pointerSize bytes.
  for (std::size_t i = 0; i < pointerSize; ++i) bytes[8 + pointerSize + i] = std::uint8_t(data >> (8 * i));
  return bytes;
}

TEST(TaskbarGeometry, ButtonRecordOfEachPointerSize) {
  const struct {
    std::size_t pointerSize;
    std::size_t recordSize;
    std::uint64_t data;
  } cases[] = {{8, 32, 0x00007FF612345678ull}, {8, 32, 0x0000000000ABCDEFull}, {4, 20, 0x12345678ull}};
  for (const auto& c : cases) {
    EXPECT_EQ(TaskbarButtonRecordSize(c.pointerSize), c.recordSize);
    const auto bytes = ButtonRecord(c.pointerSize, 0x04, 0x00, c.data);
    const auto button = ParseTaskbarButton(bytes.data(), bytes.size(), c.pointerSize);
    ASSERT_TRUE(button) << c.pointerSize;
    EXPECT_EQ(button->State, 0x04);
    EXPECT_EQ(button->Style, 0x00);
    EXPECT_EQ(button->Data, c.data) << c.pointerSize;
    // One byte short of a full record is refused.
    EXPECT_FALSE(ParseTaskbarButton(bytes.data(), bytes.size() - 1, c.pointerSize)) << "short record";
  }
  const auto bytes = ButtonRecord(8, 0, 0, 1);
  // A pointer size of 2 and a null buffer are both refused.
  EXPECT_FALSE(ParseTaskbarButton(bytes.data(), bytes.size(), 2));
  EXPECT_FALSE(ParseTaskbarButton(nullptr, 32, 8));

  const std::uint8_t handle[8] = {0x34, 0x12, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00};
  // The bytes are read low first: all 8 give 0x100061234, while a size of 4 keeps only the low
  // four, 0x61234.
  EXPECT_EQ(ReadTaskbarPointer(handle, 8), 0x100061234ull);
  EXPECT_EQ(ReadTaskbarPointer(handle, 4), 0x61234ull);
}

TEST(TaskbarGeometry, ButtonsThatStandForNoWindow) {
  const struct {
    std::uint8_t state, style;
    bool standsForWindow;
  } cases[] = {{0x04, 0x00, true},  {0x04, 0x10, true},  {0x04, 0x01, false}, {0x04, 0x04, false},
               {0x04, 0x08, false}, {0x0C, 0x00, false}, {0x00, 0x20, true}};
  // The third field is the data, set to 1 so only state and style decide each row.
  for (const auto& c : cases)
    EXPECT_EQ(TaskbarButtonStandsForWindow({c.state, c.style, 1}), c.standsForWindow)
        << int(c.state) << "/" << int(c.style);
}

// The form is 400x300 with its centre at (300, 250); the target is a single point.
const PixelRect kForm{100, 100, 500, 400};
const PixelRect kTarget{960, 1040, 960, 1040};

// The lambda ignores its arguments and always returns kTarget.
TMinimizeState Prepared(unsigned time, std::uint8_t fullAlpha) {
  TMinimizeState s;
  PrepareMinimize(s, fullAlpha, time, kForm, [](int, int) { return kTarget; });
  return s;
}

// Records the alpha after every step, the last included, and stops after 300 steps so a state that
// never arrives ends the test instead of hanging.
std::vector<int> AlphasToTaskbar(TMinimizeState& s) {
  std::vector<int> alphas;
  for (int i = 0; i < 300; ++i) {
    const bool gone = StepTowardsTaskbar(s);
    alphas.push_back(s.ImageAlpha);
    if (gone) break;
  }
  return alphas;
}

TEST(TaskbarGeometry, MinimizeStepsAndAlpha) {
  const struct {
    unsigned time;
    std::uint8_t fullAlpha;
    int stepTotal;
    std::vector<int> alphas;
  } cases[] = {
      {200, 255, 16, {238, 221, 204, 187, 170, 153, 136, 119, 102, 85, 68, 51, 34, 17, 0}},
      {11, 255, 1, {0}},
      {0, 255, 1, {0}},
      {36, 255, 3, {128, 0}},  // 127.5 rounds to even
      {200, 200, 16, {187, 174, 161, 148, 135, 122, 109, 96, 83, 70, 57, 44, 31, 18, 5, 0}},
  };
  for (const auto& c : cases) {
    // The step totals fit time / 12 truncated with a minimum of 1. Each step lowers alpha by full
    // / (StepTotal - 1) rounded: 255 / 15 = 17 reaches 0 in 15 steps, while 200 / 15 becomes 13,
    // so the 15th step leaves 5 and the 16th ends at 0.
    TMinimizeState s = Prepared(c.time, c.fullAlpha);
    EXPECT_EQ(s.StepTotal, c.stepTotal) << c.time;
    EXPECT_EQ(s.ImageAlpha, c.fullAlpha);
    EXPECT_EQ(AlphasToTaskbar(s), c.alphas) << c.time << "/" << int(c.fullAlpha);
    EXPECT_TRUE(s.AtTaskbar);
  }
}

TEST(TaskbarGeometry, MinimizeMovesTheImageToTheTarget) {
  TMinimizeState s = Prepared(200, 255);
  EXPECT_EQ(s.StartCentreX, 300);
  EXPECT_EQ(s.StartCentreY, 250);
  EXPECT_EQ(s.TargetCentreX, 960);
  EXPECT_EQ(s.TargetCentreY, 1040);
  // The centre moves (960 - 300) / 16 a step while each side shrinks by half the width over the 16
  // steps, so the left edge gains 41.25 + 12.5 = 53.75 a step and lands on 960.
  EXPECT_DOUBLE_EQ(s.StepDX, 660.0 / 16);
  EXPECT_DOUBLE_EQ(s.ShrinkW, 400.0 / 32);
  EXPECT_DOUBLE_EQ(s.ShrinkH, 300.0 / 32);
  // After all the steps the rectangle would be the target point itself.
  for (int i = 0; i < s.StepTotal; ++i) StepTowardsTaskbar(s);
  EXPECT_NEAR(s.ImageLeft, 960, 1e-9);
  EXPECT_NEAR(s.ImageRight, 960, 1e-9);
  EXPECT_NEAR(s.ImageTop, 1040, 1e-9);
  EXPECT_NEAR(s.ImageBottom, 1040, 1e-9);
}

TEST(TaskbarGeometry, RestoreGrowsBackToTheFormsAlpha) {
  const struct {
    std::uint8_t full;
    int steps;
    int lastAlpha;
  } cases[] = {{255, 15, 255}, {200, 16, 208}};  // 200 / 15 a step: the last one passes 200
  for (const auto& c : cases) {
    TMinimizeState s = Prepared(200, c.full);
    AlphasToTaskbar(s);
    ASSERT_TRUE(s.AtTaskbar);
    // Prepared again at the taskbar: the image starts from the target.
    PrepareMinimize(s, c.full, 200, PixelRect{0, 0, 10, 10}, [](int, int) { return PixelRect{}; });
    EXPECT_EQ(s.StartBounds, kForm);
    EXPECT_DOUBLE_EQ(s.ImageLeft, kTarget.Left);
    int steps = 1;
    while (!StepTowardsForm(s) && steps < 300) ++steps;
    EXPECT_EQ(steps, c.steps) << int(c.full);
    EXPECT_EQ(s.ImageAlpha, c.lastAlpha);
    EXPECT_EQ(s.RestoreAlpha, c.full);
    EXPECT_FALSE(s.AtTaskbar);
    // The restore stops once alpha is full, not when the rectangle arrives: with 255 the 15 steps
    // leave ImageLeft at 960 - 15 * 53.75 = 153.75, one step short of the form's 100.
    EXPECT_NEAR(s.ImageLeft, kTarget.Left - c.steps * (s.StepDX + s.ShrinkW), 1e-9) << int(c.full);
  }
}

TEST(TaskbarGeometry, RestoreHalfWayTurnsBackFromWhereTheImageIs) {
  TMinimizeState s = Prepared(200, 255);
  for (int i = 0; i < 5; ++i) StepTowardsTaskbar(s);
  const double left = s.ImageLeft, top = s.ImageTop;
  // Five steps at 17 each take alpha from 255 to 170.
  EXPECT_EQ(s.ImageAlpha, 170);
  // A restore now keeps the rectangle and the alpha, whatever the form's bounds say.
  PrepareMinimize(s, 255, 200, PixelRect{0, 0, 10, 10}, [](int, int) { return PixelRect{}; });
  EXPECT_DOUBLE_EQ(s.ImageLeft, left);
  EXPECT_DOUBLE_EQ(s.ImageTop, top);
  EXPECT_EQ(s.ImageAlpha, 170);
  int steps = 1;
  while (!StepTowardsForm(s)) ++steps;
  // The restore retraces the 5 steps taken and ends exactly on the form's bounds.
  EXPECT_EQ(steps, 5);
  EXPECT_NEAR(s.ImageLeft, kForm.Left, 1e-9);
  EXPECT_NEAR(s.ImageBottom, kForm.Bottom, 1e-9);
}

TEST(TaskbarGeometry, FrameOfAStep) {
  const struct {
    PixelRect image;
    TMinimizeFrame expected;
  } cases[] = {
      {{100, 100, 500, 400}, {{0, 0, 400, 300}, 100, 100}},
      {{200, 175, 400, 325}, {{100, 75, 300, 225}, 100, 100}},
      {{960, 1040, 960, 1040}, {{200, 150, 200, 150}, 760, 890}},
      {{600, 600, 500, 500}, {{200, 150, 200, 150}, 400, 450}},  // turned inside out: nothing drawn
  };
  for (const auto& c : cases) {
    TMinimizeState s;
    s.SetImageRect(c.image);
    // The frame's Image is a rectangle of the image's size centred in a 400x300 bitmap, and X, Y
    // put that bitmap where the image is: 200x150 at (200, 175) gives {100, 75, 300, 225} drawn
    // from (100, 100).
    EXPECT_EQ(MinimizeFrameOf(s, 400, 300), c.expected) << c.image.Left;
  }
  TMinimizeState s;
  s.ImageLeft = 100.25;
  s.ImageRight = 102.75;  // 2.5 wide: 2 when rounded, (400 - 2.5 -> 398) / 2
  s.ImageTop = 0;
  s.ImageBottom = 3;
  const TMinimizeFrame f = MinimizeFrameOf(s, 400, 300);
  EXPECT_EQ(f.Image.Left, 199);
  EXPECT_EQ(f.Image.Width(), 2);
  EXPECT_EQ(f.X, 102 - 200);  // 1.25 + 100.25 = 101.5 -> 102
}

TEST(TaskbarGeometry, BlendOnMovingFade) {
  const struct {
    std::uint8_t target;
    unsigned time;
    std::uint8_t decrement;
    int ticks;
    int endAlpha;
  } cases[] = {
      {170, 1000, 1, 85, 170}, {170, 12, 85, 1, 170}, {170, 0, 85, 1, 170},
      {0, 500, 6, 43, 0},  // 6 does not divide 255: the last tick stops at 0
      {255, 1000, 0, 0, 255}, {100, 120, 16, 10, 95},
  };
  for (const auto& c : cases) {
    // The decrement spreads 255 - target over the ticks and rounds: 1000 ms toward 170 gives 1 and
    // 85 ticks, and 12 or 0 ms give one tick of 85.
    const std::uint8_t decrement = BlendDecrement(c.target, c.time);
    EXPECT_EQ(decrement, c.decrement) << int(c.target) << "/" << c.time;
    std::uint8_t alpha = 255;
    int ticks = 0;
    // Counts ticks until NextBlendAlpha returns the alpha unchanged, with a cap of 1000 so a fade
    // that never settles still ends the test.
    for (std::uint8_t next = NextBlendAlpha(alpha, c.target, decrement); next != alpha && ticks < 1000;
         next = NextBlendAlpha(alpha, c.target, decrement)) {
      alpha = next;
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << int(c.target) << "/" << c.time;
    EXPECT_EQ(alpha, c.endAlpha) << int(c.target) << "/" << c.time;
  }
}

}  // namespace
