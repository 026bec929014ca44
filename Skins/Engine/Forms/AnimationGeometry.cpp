/*
 * Turns an animation's step count into per-frame numbers and pixels. ShowFrames and HideFrames
 * step a constant alpha and, for atAero, an inset rectangle, and pass each step's values through
 * Frame, which rounds them to pixels and decides between a stretched and an unscaled image.
 * ComposeFrame then builds a frame's work bitmap from the window snapshot. The pacing clock is the
 * steady-clock one until ReplaceAnimationClock puts another in gClock, and PauseAfterFrame sleeps
 * one AnimationTick on whichever clock it is given.
 */
#include "AnimationGeometry.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "SkinMaskPaint.h"

namespace lv {
namespace {

std::uint8_t AlphaByte(double alpha) { return static_cast<std::uint8_t>(std::clamp(RoundHalfEven(alpha), 0, 255)); }

// Width and height are rounded from the differences, not from the right and bottom edges, so equal
// sizes give equal pixel sizes wherever they lie: left 2.5, right 13.5 gives l = 2 and width 11
// (right 13), where rounding the edges would give 12.
PixelRect RectOf(double left, double top, double right, double bottom) {
  const int l = RoundHalfEven(left), t = RoundHalfEven(top);
  return PixelRect{l, t, l + RoundHalfEven(right - left), t + RoundHalfEven(bottom - top)};
}

// A frame of an image placed at (left, top, right, bottom): stretched there
// while the place lies inside the bitmap, else the whole image unscaled.
TAnimFrame Frame(double alpha, TacAnimType mode, int width, int height, double left, double top, double right,
                 double bottom) {
  TAnimFrame frame;
  frame.Alpha = AlphaByte(alpha);
  // A side a rounding error below 0 counts as lying at 0.
  constexpr double kSlack = 1e-6;
  if (mode == TacAnimType::atAero && left >= -kSlack && top >= -kSlack) {
    frame.Image = RectOf(std::max(left, 0.0), std::max(top, 0.0), right, bottom);
    frame.Stretched = !(frame.Image == PixelRect{0, 0, width, height});
  }
  // An inset that has grown out to exactly the bitmap's size counts as unscaled too, so the last
  // aero show frame and the first aero hide frame are plain copies.
  if (!frame.Stretched) frame.Image = PixelRect{0, 0, width, height};
  return frame;
}

class TSystemClock : public IAnimationClock {
public:
  std::chrono::milliseconds Now() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
  void SleepUntil(std::chrono::milliseconds when) override {
    const std::chrono::milliseconds now = Now();
    // A time already reached returns at once, without sleeping.
    if (when > now) std::this_thread::sleep_for(when - now);
  }
};

TSystemClock gSystemClock;
IAnimationClock* gClock = nullptr;

}  // namespace

int RoundHalfEven(double x) {
  // NaN and infinities give 0; the clamp keeps the cast inside int, and nearbyint rounds halves to
  // even under the default rounding mode.
  if (!std::isfinite(x)) return 0;
  return static_cast<int>(std::nearbyint(std::clamp(x, -2.0e9, 2.0e9)));
}

std::vector<TAnimFrame> ShowFrames(int steps, std::uint8_t finalAlpha, TacAnimType mode, int width, int height,
                                   bool dialog) {
  std::vector<TAnimFrame> frames;
  if (steps < 1) return frames;
  // The alpha is raised before each frame is stored, so frame 0 already has one step. With steps 4
  // and finalAlpha 200 the alphas are 50, 100, 150, 200, 200; a dialog divides by 5, giving 40 to
  // 200.
  const double step = double(finalAlpha) / (dialog ? steps + 1 : steps);
  const bool aero = mode == TacAnimType::atAero;
  // With aero, 160 x 80 and steps 4: dx 5, dy 2.5, the rectangle starts at (20, 10, 140, 70) and
  // reaches (0, 0, 160, 80) at frame 4.
  const double dx = aero ? double(width) / (8.0 * steps) : 0, dy = aero ? double(height) / (8.0 * steps) : 0;
  double left = aero ? width / 8.0 : 0, top = aero ? height / 8.0 : 0;
  double right = width - left, bottom = height - top;
  double alpha = 0;
  frames.reserve(std::size_t(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    alpha = std::min(alpha + step, double(finalAlpha));
    frames.push_back(Frame(alpha, mode, width, height, left, top, right, bottom));
    left -= dx, top -= dy, right += dx, bottom += dy;
  }
  return frames;
}

std::vector<TAnimFrame> HideFrames(int steps, std::uint8_t startAlpha, TacAnimType mode, int width, int height) {
  std::vector<TAnimFrame> frames;
  if (steps < 1) return frames;
  const double step = double(startAlpha) / steps;
  const bool aero = mode == TacAnimType::atAero;
  const double dx = aero ? double(width) / (8.0 * steps) : 0, dy = aero ? double(height) / (8.0 * steps) : 0;
  double left = 0, top = 0, right = width, bottom = height;
  double alpha = startAlpha;
  frames.reserve(std::size_t(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    // steps 4 from 200 gives 150, 100, 50, 0, 0.
    alpha = std::max(alpha - step, 0.0);
    frames.push_back(Frame(alpha, mode, width, height, left, top, right, bottom));
    left += dx, top += dy, right -= dx, bottom -= dy;
  }
  return frames;
}

std::uint8_t OldImageAlpha(std::uint8_t finalAlpha, std::uint8_t newAlpha) {
  // With finalAlpha 255: newAlpha 170 gives 255, 200 gives 165 and 255 gives 0.
  return static_cast<std::uint8_t>(std::clamp(3 * (int(finalAlpha) - int(newAlpha)), 0, 255));
}

void ComposeFrame(Bitmap32& work, const Bitmap32& snapshot, const TAnimFrame& frame, bool clearFirst) {
  // A work bitmap of another size is resized to the snapshot's first.
  if (work.Width() != snapshot.Width() || work.Height() != snapshot.Height()) work.SetSize(snapshot.Width(), snapshot.Height());
  if (!frame.Stretched) {
    BlitRect(work, 0, 0, snapshot, snapshot.Bounds());
    return;
  }
  // Without the clear, whatever earlier frames left outside frame.Image stays visible.
  if (clearFirst) std::fill_n(work.Data(), work.PixelCount(), 0u);
  StretchRect(work, frame.Image, snapshot, snapshot.Bounds());
}

IAnimationClock& AnimationClock() { return gClock != nullptr ? *gClock : gSystemClock; }

IAnimationClock* ReplaceAnimationClock(IAnimationClock* clock) {
  IAnimationClock* old = gClock;
  gClock = clock;
  return old;
}

void PauseAfterFrame(IAnimationClock& clock) {
  clock.SleepUntil(clock.Now() + std::chrono::milliseconds(AnimationTick));
}

}  // namespace lv
