// The shadow that the extended border draws around a form when the skin has
// no shadow picture of its own (no EXBORDER mask): two pictures made by the
// program, for an active and an inactive frame, and the widths of their
// shadow bands.
//
// A picture is a black 32-bit image whose alpha (premultiplied, so black
// stays black) is strongest along the edge of the window rectangle, which
// lies inside it by the band widths, and fades to 0 at the picture's edge.
// Frame painters stretch it around the form in nine parts: the bands become
// the sides, and the window's corners show it where the frame's border mask
// is transparent.
#pragma once

#include <memory>

#include "Bitmap32.h"

namespace lv {

// The band widths (left, top, right, bottom); each one pixel wider under
// desktop composition, as the system's own frame then is.
PixelRect BuiltInShadowMargins(bool composition);
// A new copy of the built-in picture of an active or inactive frame.
std::shared_ptr<Bitmap32> BuiltInShadowImage(bool active);

}  // namespace lv
