/*
 * Computes, without any window, the taskbar thumbnail's size, the taskbar's edge and target point,
 * the per-step numbers of the minimize, restore and blended-move animations, and the fields of one
 * taskbar button record copied from the shell's tool bar. The minimize animation runs through one
 * shared TMinimizeState. PrepareMinimize (in the header) sets it up and calls
 * ComputeMinimizeTarget. Each 12 ms tick then calls StepTowardsTaskbar or StepTowardsForm, and
 * MinimizeFrameOf places that step's picture. Rounding uses RoundHalfEven throughout.
 */
#include "TaskbarGeometry.h"

#include <algorithm>

#include "AnimationGeometry.h"

namespace lv {

// Keeps the full max on the limiting side. A 400×200 source fitted into 100×100 has the wider
// ratio, so Width stays 100 and Height becomes 100·200/400 = 50.
std::optional<TThumbnailSize> FitThumbnail(TThumbnailSize source, TThumbnailSize max) {
  if (source.Width <= 0 || source.Height <= 0 || max.Width <= 0 || max.Height <= 0) return std::nullopt;
  TThumbnailSize fit = max;
  if (double(max.Width) / max.Height > double(source.Width) / source.Height)
    fit.Width = RoundHalfEven(double(max.Height) * source.Width / source.Height);
  else
    fit.Height = RoundHalfEven(double(max.Width) * source.Height / source.Width);
  if (fit.Width <= 0 || fit.Height <= 0) return std::nullopt;
  return fit;
}

// A rectangle not at the screen's top counts as the bottom when its left lies between -4 and 0,
// otherwise as the right. One at the top with a non-zero left is the right. One at the top-left
// corner is the top when wider than tall, otherwise the left.
TTaskbarEdge TaskbarEdgeOf(const PixelRect& r) {
  if (r.Top != 0) return r.Left >= -4 && r.Left <= 0 ? tbeBottom : tbeRight;
  if (r.Left != 0) return tbeRight;
  return r.Width() > r.Height() ? tbeTop : tbeLeft;
}

// Returns an empty rectangle on the taskbar's side facing the screen. It keeps the form's centre
// coordinate along the bar, so the image shrinks straight across towards it.
PixelRect TaskbarEdgeTarget(const PixelRect& r, TTaskbarEdge edge, int startCentreX, int startCentreY) {
  switch (edge) {
    case tbeLeft: return {r.Right, startCentreY, r.Right, startCentreY};
    case tbeRight: return {r.Left, startCentreY, r.Left, startCentreY};
    case tbeTop: return {startCentreX, r.Bottom, startCentreX, r.Bottom};
    case tbeBottom: return {startCentreX, r.Top, startCentreX, r.Top};
  }
  return {};
}

namespace {

constexpr std::uint8_t kStyleNoWindow = 0x0D;  // TBSTYLE_SEP | TBSTYLE_GROUP | TBSTYLE_DROPDOWN
constexpr std::uint8_t kStateHidden = 0x08;    // TBSTATE_HIDDEN

bool KnownPointerSize(std::size_t size) { return size == 4 || size == 8; }

}  // namespace

// Two 32-bit integers, then state and style padded to one pointer's width, then two pointers: 8 +
// 3·4 = 20 or 8 + 3·8 = 32 bytes.
std::size_t TaskbarButtonRecordSize(std::size_t pointerSize) { return 8 + 3 * pointerSize; }

std::uint64_t ReadTaskbarPointer(const std::uint8_t* bytes, std::size_t pointerSize) {
  std::uint64_t value = 0;
  // Bytes are assembled little-endian, and reading stops at 8 bytes so the shift never reaches 64
  // bits.
  for (std::size_t i = 0; i < pointerSize && i < 8; ++i) value |= std::uint64_t(bytes[i]) << (8 * i);
  return value;
}

std::optional<TTaskbarButton> ParseTaskbarButton(const std::uint8_t* bytes, std::size_t count,
                                                 std::size_t pointerSize) {
  if (bytes == nullptr || !KnownPointerSize(pointerSize) || count < TaskbarButtonRecordSize(pointerSize))
    return std::nullopt;
  TTaskbarButton button;
  // State and style sit right after the two 32-bit integers, at offsets 8 and 9.
  button.State = bytes[8];
  button.Style = bytes[9];
  // The reserved bytes pad the state and style up to the data pointer's alignment.
  button.Data = ReadTaskbarPointer(bytes + 8 + pointerSize, pointerSize);
  return button;
}

bool TaskbarButtonStandsForWindow(const TTaskbarButton& button) {
  return (button.Style & kStyleNoWindow) == 0 && (button.State & kStateHidden) == 0;
}

// Integer division means 250 ms gives 20 steps, and anything below 24 ms gives 1, so later
// divisions by StepTotal never divide by zero.
int MinimizeStepTotal(unsigned time) { return std::max(1, int(time / 12)); }

void TMinimizeState::SetImageRect(const PixelRect& r) {
  ImageLeft = r.Left;
  ImageTop = r.Top;
  ImageRight = r.Right;
  ImageBottom = r.Bottom;
}

// Spreads the centre's move and the size change evenly over StepTotal steps. Each side takes half
// the size change, hence the factor 2: an 800-wide start shrinking to width 0 in 20 steps gives
// ShrinkW = 800/40 = 20 per side per step.
void ComputeMinimizeTarget(TMinimizeState& s, const PixelRect& target) {
  s.TargetBounds = target;
  s.TargetCentreX = target.Left + target.Width() / 2;
  s.TargetCentreY = target.Top + target.Height() / 2;
  s.StepDX = double(s.TargetCentreX - s.StartCentreX) / s.StepTotal;
  s.StepDY = double(s.TargetCentreY - s.StartCentreY) / s.StepTotal;
  s.ShrinkW = double(s.StartBounds.Width() - target.Width()) / (2.0 * s.StepTotal);
  s.ShrinkH = double(s.StartBounds.Height() - target.Height()) / (2.0 * s.StepTotal);
  s.EndAlpha = 0;
}

// Left and top move with the centre plus the shrink, and right and bottom with the centre minus
// it, so the rectangle narrows by 2·ShrinkW per step. Alpha falls by AlphaDecrement, clamped to
// 0..255. Only alpha reaching 0 ends the way; the step count is not checked.
bool StepTowardsTaskbar(TMinimizeState& s) {
  s.ImageLeft += s.StepDX + s.ShrinkW;
  s.ImageRight += s.StepDX - s.ShrinkW;
  s.ImageTop += s.StepDY + s.ShrinkH;
  s.ImageBottom += s.StepDY - s.ShrinkH;
  s.ImageAlpha = std::uint8_t(std::clamp(RoundHalfEven(s.ImageAlpha - s.AlphaDecrement), 0, 255));
  if (s.ImageAlpha != 0) return false;
  s.AtTaskbar = true;
  return true;
}

// Undoes one step towards the taskbar: the centre moves back by StepDX and StepDY, and each side
// grows by ShrinkW and ShrinkH. Alpha rises until it reaches FullAlpha.
bool StepTowardsForm(TMinimizeState& s) {
  s.ImageLeft -= s.StepDX + s.ShrinkW;
  s.ImageRight += s.ShrinkW - s.StepDX;
  s.ImageTop -= s.StepDY + s.ShrinkH;
  s.ImageBottom += s.ShrinkH - s.StepDY;
  s.ImageAlpha = std::uint8_t(std::clamp(RoundHalfEven(s.ImageAlpha + s.AlphaDecrement), 0, 255));
  if (s.ImageAlpha < s.FullAlpha) return false;
  s.AtTaskbar = false;
  return true;
}

// Negative widths and heights count as 0. The scaled image is centred in a frame of
// frameWidth×frameHeight, and the frame is placed so its centre lies on the image's centre. An
// image 100 wide at left 500 in a 400-wide frame gives Image from 150 to 250 and X = 550 − 200 =
// 350.
TMinimizeFrame MinimizeFrameOf(const TMinimizeState& s, int frameWidth, int frameHeight) {
  const double w = std::max(0.0, s.ImageRight - s.ImageLeft);
  const double h = std::max(0.0, s.ImageBottom - s.ImageTop);
  TMinimizeFrame frame;
  const int left = RoundHalfEven(frameWidth - w) / 2, top = RoundHalfEven(frameHeight - h) / 2;
  frame.Image = {left, top, left + RoundHalfEven(w), top + RoundHalfEven(h)};
  frame.X = RoundHalfEven(w / 2 + s.ImageLeft) - frameWidth / 2;
  frame.Y = RoundHalfEven(h / 2 + s.ImageTop) - frameHeight / 2;
  return frame;
}

// Spreads the fade from 255 down to target over time/12 ticks: target 55 over 120 ms takes 200/10
// = 20 per tick.
std::uint8_t BlendDecrement(std::uint8_t target, unsigned time) {
  const int fade = 255 - target;
  if (time < 13) return std::uint8_t(fade);
  return std::uint8_t(std::clamp(RoundHalfEven(fade / (time / 12.0)), 0, 255));
}

// An alpha already at or under target stays as it is. Otherwise one decrement is taken, bounded
// only by 0, not by target.
std::uint8_t NextBlendAlpha(std::uint8_t now, std::uint8_t target, std::uint8_t decrement) {
  if (now <= target) return now;
  return std::uint8_t(std::max(0, int(now) - int(decrement)));
}

}  // namespace lv
