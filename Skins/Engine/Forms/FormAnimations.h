// The show and hide animations of a skinned form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "AnimationGeometry.h"
#include "SkinEffects.h"
#include "SkinProvider.h"
#include "ThreadedTimer.h"

namespace lv {

// Hands the frames of one animation to UpdateLayeredWindow through one
// premultiplied bitmap kept while it lives: a frame whose picture did not
// change (changed false) only sets the new constant alpha.
class TLayeredPresenter {
public:
  TLayeredPresenter() = default;
  ~TLayeredPresenter();
  TLayeredPresenter(const TLayeredPresenter&) = delete;
  TLayeredPresenter& operator=(const TLayeredPresenter&) = delete;
  // The image (straight alpha) in the layered window at a constant alpha;
  // moved to position (screen) when given.
  void Present(HWND window, const Bitmap32& image, std::uint8_t alpha, bool changed = true,
               const POINT* position = nullptr);
  void Release();

private:
  bool Prepare(int width, int height);
  HDC memory_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  bool filled_ = false;
};

// Sets AnimationInProgress (SkinEffects.h) for the time of one animation.
class TAnimationScope {
public:
  TAnimationScope();
  ~TAnimationScope();
  TAnimationScope(const TAnimationScope&) = delete;
  TAnimationScope& operator=(const TAnimationScope&) = delete;

private:
  static void Set(bool on);
};

// How far left of and above the form's window an extended border's window
// lies while the form is animated ((0, 0) without one).
POINT AnimationBorderOffset(const TsSkinProvider& provider);

// A borderless window of the engine's own (never skinned, never activated)
// that shows only what is presented in it.
std::unique_ptr<TForm> MakeAnimationCover(TComponent* owner);
// Steps a shown cover through every frame of a show, each followed by
// afterFrame (when set) with its alpha and a 12 ms pause on the animation
// clock.
void RunShowStepping(TLayeredPresenter& presenter, HWND cover, const Bitmap32& snapshot,
                     const std::vector<TAnimFrame>& frames, const std::function<void(std::uint8_t)>& afterFrame = {});

// Shows the form; alpha is its final constant alpha.
void AnimateFormAppear(TsSkinProvider& provider, unsigned time, std::uint8_t alpha, TacAnimType mode);
// The skin change of one form: its look in the new skin fades in over the old
// one in a layered cover over it, in time div 12 steps up to alpha, while an
// extended border's old image (the provider's cover image) fades out once the
// new look is within 85 of alpha; then the form is redrawn and the cover goes.
// Without steps the form is only redrawn. Without layered windows the old
// look (the screen's picture of the form) and the new one are mixed in
// software, step by step, in an output window over the form.
void AnimateReappearAfterSkinChange(TsSkinProvider& provider, unsigned time, std::uint8_t alpha, TacAnimType mode);

// The cover of a skin change without layered windows: a window that paints
// nothing of its own (no background, no frame), only what the change blits
// into its window DC. Without a parent it is a popup of the application
// window, topmost when its owner's window is.
class TOutputWindow : public TCustomControl {
public:
  explicit TOutputWindow(TComponent* owner);
  LV_CLASS(TOutputWindow, TCustomControl)
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
};

// The running skin change's cover without layered windows, and the screen's
// picture of the form it fades from; nullptr outside such a change.
extern TWinControl* SkinChangeCover;
extern std::unique_ptr<Bitmap32> SkinChangeCapture;
// Takes the screen's picture of the form into SkinChangeCapture and puts a
// TOutputWindow (SkinChangeCover) over it: among the form's siblings right
// after it, or for a top-level form at its window rectangle.
void CreateSkinChangeCover(TCustomForm& form);
// Puts the control right after the form among the children of the control's
// parent (just above it); nothing when the form is not among them.
void PlaceAfterInChildOrder(TWinControl& control, TCustomForm& form);

// Hides the form: with hide steps its image fades out in a cover of its own,
// on a hide timer of its own, while the form goes at once.
void AnimateFormVanish(TsSkinProvider& provider);

// Registers the main form's closing fade with the skin manager's hook of the
// application window (the program ends while its main form shows); called
// once at start-up.
void RegisterFormAnimations();

// The timer of one hide fade: steps the fading cover on the main thread every
// 12 ms and, after the last frame, frees the cover, its pictures and itself.
class TacHideTimer : public TacThreadedTimer {
public:
  // Owned by the application object (its end frees a timer still fading).
  TacHideTimer();
  ~TacHideTimer() override;
  LV_CLASS(TacHideTimer, TacThreadedTimer)
  TacHideTimer(const TacHideTimer&) = delete;
  TacHideTimer& operator=(const TacHideTimer&) = delete;

  // Shows the window's first frame and starts stepping; a fade running on
  // this timer ends first. The window becomes the fade's.
  void StartFade(std::unique_ptr<TForm> window, Bitmap32 snapshot, int steps, TacAnimType mode,
                 std::uint8_t startAlpha);
  // Ends the fade at once: its window and pictures go, no further frame.
  void EndFade();
  bool Fading() const { return FadeWindow != nullptr; }

  std::unique_ptr<TForm> FadeWindow;
  std::unique_ptr<Bitmap32> FadeSource;
  std::unique_ptr<Bitmap32> FadeFrame;
  int FadeStepIndex = 0;  // the next frame; past FadeStepCount: the fade is over
  int FadeStepCount = 0;
  std::uint8_t FadeStartAlpha = 255;
  TacAnimType FadeMode = TacAnimType::atFading;

protected:
  // Runs the step itself rather than through OnTimer: the step that ends the
  // fade frees the timer.
  void FireTimer() override;

private:
  // Presents the next frame; false when the fade is over (nothing presented).
  bool Step();
  std::vector<TAnimFrame> frames_;
  std::unique_ptr<TLayeredPresenter> presenter_;
};

// The timer the next hide fade runs on (nullptr: a new one is made). A form's
// hide resets it so that its fade runs on a timer of its own.
extern TacHideTimer* HideFadeTimer;

// Fades the window (showing snapshot, placed where the window is) out from
// startAlpha over time div 12 steps; without steps (or layered windows) the
// window and snapshot go at once.
void AnimateHide(std::unique_ptr<TForm> window, Bitmap32 snapshot, unsigned time, TacAnimType mode,
                 std::uint8_t startAlpha);

// The hide timers alive, each with its worker thread: one for every fade that
// runs (a timer goes when its fade ends).
std::size_t HideTimersAlive();

}  // namespace lv
