// The numbers of the form and dialog animations, free of any window: the
// constant alpha and the place of the image in every frame of a show, a hide
// fade and a skin change, the work bitmap of each frame, and the clock that
// paces the frames (FormAnimations.cpp presents them in layered windows).
//
// Pacing: every frame of an animation is presented, each followed by a pause
// of 12 ms, so an animation of n steps shows all of its n + 1 frames and
// pauses n + 1 times, however long the presenting takes. Tests put a clock of
// their own in place of the system's and step it.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "Bitmap32.h"
#include "SkinEffects.h"
#include "WindowStateGeometry.h"

namespace lv {

// x to the nearest integer, halves to even (127.5 gives 128, 126.5 gives 126).
int RoundHalfEven(double x);

// One frame: the constant alpha it is presented with, and where the image
// lies in the frame's work bitmap (Stretched: scaled into Image; otherwise
// copied unscaled at the origin).
struct TAnimFrame {
  std::uint8_t Alpha = 0;
  PixelRect Image;
  bool Stretched = false;
  friend bool operator==(const TAnimFrame&, const TAnimFrame&) = default;
};

// The steps + 1 frames of a show (steps >= 1) of a width x height image up to
// finalAlpha: frame i has alpha (i + 1) * A / steps (a dialog's divides by
// steps + 1), clamped to A; atAero grows the image from an inset of an eighth
// of its size on each side to the full size at the last frame. No frame for
// steps < 1.
std::vector<TAnimFrame> ShowFrames(int steps, std::uint8_t finalAlpha, TacAnimType mode, int width, int height,
                                   bool dialog);

// The steps + 1 frames of a hide fade from startAlpha: frame i has alpha
// S * (steps - i - 1) / steps, clamped at 0 (the last two frames 0); atAero
// shrinks the image from its full size to an inset of an eighth on each side.
std::vector<TAnimFrame> HideFrames(int steps, std::uint8_t startAlpha, TacAnimType mode, int width, int height);

// The alpha of the old image during a skin change while the new one shows at
// newAlpha on its way to finalAlpha: opaque until the new image is within 85
// of its end, then fading out with it, 0 at the end.
std::uint8_t OldImageAlpha(std::uint8_t finalAlpha, std::uint8_t newAlpha);

// Builds the work bitmap of a frame from the snapshot: a stretched image is
// drawn into its place over what earlier frames left (a grown image covers a
// smaller one); cleared first when clearFirst (the hide fade, whose image
// shrinks); an unscaled one is the snapshot's copy. work must have the
// snapshot's size.
void ComposeFrame(Bitmap32& work, const Bitmap32& snapshot, const TAnimFrame& frame, bool clearFirst);

// The time the animations run by.
class IAnimationClock {
public:
  virtual ~IAnimationClock() = default;
  virtual std::chrono::milliseconds Now() = 0;
  // Returns once Now() has reached when (at once when it has).
  virtual void SleepUntil(std::chrono::milliseconds when) = 0;
};
// The clock in use: the system's steady clock unless one was put in place.
IAnimationClock& AnimationClock();
// Puts clock in place (nullptr: the system's again); returns the one replaced
// (nullptr for the system's). Main thread.
IAnimationClock* ReplaceAnimationClock(IAnimationClock* clock);

// The pause after a presented frame: one animation tick (12 ms) on the clock.
void PauseAfterFrame(IAnimationClock& clock);

}  // namespace lv
