// Painting a skin section's gradient (its stops parsed by ParseGradientData,
// SkinSections.h) into a 32-bit bitmap: vertical bands (mode 0), horizontal
// bands (mode 1) and a five-point triangle mesh (mode 2), and the one-pass
// fill of a band gradient mixed with a tiled texture.
//
// Only the first stop's mode counts. Every routine clips to the bitmap; an
// empty rectangle, no stops or a texture tile of size 0 paint nothing. The
// mesh is drawn by the system (GradientFill): the Windows part installs its
// painter, and without one mode 2 paints nothing.
#pragma once

#include <array>
#include <cstdint>

#include "Bitmap32.h"
#include "SkinSections.h"

namespace lv {

// Paints the gradient into rect of the bitmap, opaque (alpha 255).
void FillGradientStops(Bitmap32& bitmap, const PixelRect& rect, const TsGradArray& stops);

// The gradient of modes 0 and 1 mixed with the texture: each colour byte
// becomes (factor * (texel - g) + g * 256) >> 8, g the gradient's value, the
// texel taken from textureRect (the whole texture when it is empty) repeated
// from the rectangle's top-left. Other modes paint nothing.
void FillGradientWithTexture(Bitmap32& bitmap, const PixelRect& rect, const TsGradArray& stops, std::uint8_t factor,
                             const PixelRect& textureRect, const Bitmap32& texture);

// The mesh's corners and centre: top-left, centre, top-right, bottom-right,
// bottom-left, each a colour value (red in the low byte).
using TGradientMesh = std::array<TColor, 5>;
// The colours of the five mesh points: stop k's first colour, a missing stop
// repeating the point before it.
TGradientMesh GradientMeshColors(const TsGradArray& stops);
// Paints the four triangles (0, 1, 2), (1, 2, 3), (0, 1, 4), (4, 1, 3) of the
// mesh over rect (already clipped to the bitmap).
using TriangleGradientPainter = void (*)(Bitmap32& bitmap, const PixelRect& rect, const TGradientMesh& colors);
void SetTriangleGradientPainter(TriangleGradientPainter painter);

}  // namespace lv
