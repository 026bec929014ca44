// The numbers of a form's taskbar pictures and of its minimize, restore and
// blended-move animations, free of any window: the thumbnail's size, the
// taskbar's edge and the point the image shrinks to, every step of the
// image's rectangle and alpha on its way to the taskbar and back, the fade of
// a blended move, and the layout of one taskbar button as the shell's tool
// bar hands it out (FormTaskbar.cpp does the windows).
//
// Rounding is to the nearest integer with halves to even throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Bitmap32.h"

namespace lv {

// ---- Taskbar pictures ----------------------------------------------------------

struct TThumbnailSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TThumbnailSize&, const TThumbnailSize&) = default;
};

// The source fitted into max keeping its aspect ratio; nothing for a zero or
// negative size on either side, or when a side of the fit rounds to 0.
std::optional<TThumbnailSize> FitThumbnail(TThumbnailSize source, TThumbnailSize max);

// ---- The taskbar -------------------------------------------------------------

enum TTaskbarEdge : int { tbeLeft = 1, tbeTop = 2, tbeRight = 4, tbeBottom = 8 };

// Which screen edge the taskbar with this rectangle stands at.
TTaskbarEdge TaskbarEdgeOf(const PixelRect& taskbar);
// The point (an empty rectangle) on the taskbar's inner side towards which a
// form whose centre is startCentre shrinks.
PixelRect TaskbarEdgeTarget(const PixelRect& taskbar, TTaskbarEdge edge, int startCentreX, int startCentreY);

// One button of the taskbar's tool bar as TB_GETBUTTON writes it: the layout
// of a TBBUTTON for a process with pointers of pointerSize bytes (4 or 8):
// two 32-bit integers, state and style bytes, padding up to the pointer's
// alignment, then the data and string pointers.
struct TTaskbarButton {
  std::uint8_t State = 0;
  std::uint8_t Style = 0;
  std::uint64_t Data = 0;
};
// The size of that record (20 with 4-byte pointers, 32 with 8-byte ones).
std::size_t TaskbarButtonRecordSize(std::size_t pointerSize);
// Nothing when the bytes are fewer than the record or the pointer size is
// neither 4 nor 8.
std::optional<TTaskbarButton> ParseTaskbarButton(const std::uint8_t* bytes, std::size_t count,
                                                 std::size_t pointerSize);
// Separators, groups, drop-downs and hidden buttons stand for no window.
bool TaskbarButtonStandsForWindow(const TTaskbarButton& button);
// A pointer-sized value read from the other process (little-endian).
std::uint64_t ReadTaskbarPointer(const std::uint8_t* bytes, std::size_t pointerSize);

// ---- Minimize and restore ----------------------------------------------------------

// Steps of an animation of time milliseconds (12 ms each), at least 1.
int MinimizeStepTotal(unsigned time);

// The image's way between the form and the taskbar: its rectangle (as real
// numbers), the shift of its centre and the shrink of each side per step,
// and its alpha.
struct TMinimizeState {
  PixelRect StartBounds, TargetBounds;
  double ImageLeft = 0, ImageTop = 0, ImageRight = 0, ImageBottom = 0;
  double StepDX = 0, StepDY = 0, ShrinkW = 0, ShrinkH = 0;
  int StartCentreX = 0, StartCentreY = 0, TargetCentreX = 0, TargetCentreY = 0;
  std::uint8_t FullAlpha = 255, RestoreAlpha = 255, EndAlpha = 0, ImageAlpha = 255;
  double AlphaDecrement = 0;
  int StepTotal = 1;
  bool AtTaskbar = false;
  bool Prepared = false;  // the first preparation has been made

  void SetImageRect(const PixelRect& r);
};

// Makes the state ready for a minimize or restore that starts now: the form's
// alpha (fullAlpha), the animation's time, the form's bounds (used only when
// the image is at rest: the start) and the target (TargetFor is asked with
// the new start centre only then). An image at the taskbar stays at the
// target; an image half-way stays where it is (the animation turns back).
template <typename TargetFor>
void PrepareMinimize(TMinimizeState& s, std::uint8_t fullAlpha, unsigned time, const PixelRect& formBounds,
                     TargetFor&& targetFor);
// The target and the per-step shift and shrink towards it.
void ComputeMinimizeTarget(TMinimizeState& s, const PixelRect& target);
// One step towards the taskbar; true when the image has vanished (alpha 0).
bool StepTowardsTaskbar(TMinimizeState& s);
// One step back towards the form; true when the image is whole again
// (alpha at FullAlpha or above).
bool StepTowardsForm(TMinimizeState& s);

// Where one step's picture goes: the image scaled to Image inside a frame of
// the start size, and that frame shown at the window position (X, Y).
struct TMinimizeFrame {
  PixelRect Image;
  int X = 0, Y = 0;
  friend bool operator==(const TMinimizeFrame&, const TMinimizeFrame&) = default;
};
TMinimizeFrame MinimizeFrameOf(const TMinimizeState& s, int frameWidth, int frameHeight);

// ---- Blend on moving --------------------------------------------------------

// The alpha taken off per tick of a blended move that fades to target in time
// milliseconds (at once for 12 ms and less).
std::uint8_t BlendDecrement(std::uint8_t target, unsigned time);
// The alpha after one tick: lower by decrement while above target, never below 0.
std::uint8_t NextBlendAlpha(std::uint8_t now, std::uint8_t target, std::uint8_t decrement);

// ---- Inline ---------------------------------------------------------------------

template <typename TargetFor>
void PrepareMinimize(TMinimizeState& s, std::uint8_t fullAlpha, unsigned time, const PixelRect& formBounds,
                     TargetFor&& targetFor) {
  s.FullAlpha = fullAlpha;
  s.StepTotal = MinimizeStepTotal(time);
  s.RestoreAlpha = fullAlpha;
  if (!s.Prepared) {
    s.ImageAlpha = fullAlpha;
    s.Prepared = true;
  }
  if (s.ImageAlpha == 0 && s.AtTaskbar) {
    s.SetImageRect(s.TargetBounds);
  } else if (s.ImageAlpha >= s.FullAlpha) {
    s.StartBounds = formBounds;
    s.StartCentreX = formBounds.Left + formBounds.Width() / 2;
    s.StartCentreY = formBounds.Top + formBounds.Height() / 2;
    ComputeMinimizeTarget(s, targetFor(s.StartCentreX, s.StartCentreY));
    s.SetImageRect(s.StartBounds);
  }
  const int divisor = s.StepTotal - 1 > 1 ? s.StepTotal - 1 : 1;
  s.AlphaDecrement = double(s.FullAlpha - s.EndAlpha) / divisor;
}

}  // namespace lv
