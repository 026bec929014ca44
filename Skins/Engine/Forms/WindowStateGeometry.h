// The arithmetic of a skinned form's window states, free of any window: where
// a dragged form snaps to the work area's edges, where a form stretched by its
// extended border goes back to, and how the show and hide animations count
// their steps (whether a zoomed form keeps the system caption height is in
// FrameGeometry.h). The state router (RouterState.cpp) and the animations
// (FormAnimations.cpp) feed it numbers from the window and the skin.
#pragma once

#include <cstdint>

#include "Bitmap32.h"
#include "SkinEffects.h"

namespace lv {

// Moves coordinate onto edge - extent when coordinate + extent lies closer to
// the edge than distance (strictly).
void SnapCoordinate(int& coordinate, int edge, int distance, int extent);

struct TFormPlacement {
  int X = 0, Y = 0;
  friend constexpr bool operator==(const TFormPlacement&, const TFormPlacement&) = default;
};
struct TFormExtent {
  int Width = 0, Height = 0;
};
// How far a snapped form stays from the edges, for the extended border around
// it: Side from the left, right and bottom (the border's width and the skin's
// align offset), Top from the top (the extended title's extra and the align
// offset). Both 0 without an extended border.
struct TSnapMargins {
  int Side = 0, Top = 0;
};

// The position a form dragged to `proposed` takes when it snaps to the edges
// of workArea: right and bottom first, then left and top, so that left and
// top win where a narrow work area brings both sides within reach.
TFormPlacement SnapToWorkArea(TFormPlacement proposed, TFormExtent form, const PixelRect& workArea, int buffer,
                              TSnapMargins margins);

// Flags the extended border sets on a form it stretched to the full height or
// width of the work area.
enum TStretchBits : std::uint32_t { StretchedHeight = 0x2000, StretchedWidth = 0x4000 };

// The vertical part of a move or resize that a stretched form takes instead
// of the one it was given.
struct TVerticalMove {
  int Y = 0, Height = 0;
  friend constexpr bool operator==(const TVerticalMove&, const TVerticalMove&) = default;
};
// A form stretched to the full height goes back to the height it had before:
// when its top stays where it is, to its saved top with its bottom edge kept;
// when it moves up or down, to its saved height at the new place.
TVerticalMove UnstretchHeight(TVerticalMove proposed, int currentTop, int savedTop, int savedHeight);

// Every animation ticks every 12 ms; one of `milliseconds` has that many
// whole ticks (0 for less than 12: no steps, the final picture at once).
constexpr int AnimationTick = 12;
constexpr int AnimationSteps(unsigned milliseconds) { return static_cast<int>(milliseconds / AnimationTick); }

// Whether hiding a form runs the vanish animation: only an active one that
// has at least one step. Without steps the form just goes, and no image of it
// is captured or shown.
bool HideAnimates(const TacFormAnimation& hide);

}  // namespace lv
