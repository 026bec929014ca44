// The base layer of skin painting on 32-bit bitmaps: the pixel accessors, the
// constant-alpha blend, rectangle and frame fills, alpha bytes and tints.
#pragma once

#include <cstdint>

#include "Bitmap32.h"

namespace lv {

// Where a control's parent cache shows through: the cache bitmap (may be
// null), the control's place in it, the colour to use without a cache, and
// whether the reference may be used at all.
struct TParentCacheRef {
  const Bitmap32* Bitmap = nullptr;
  int X = 0, Y = 0;
  TColor FillColor = KeyColor;
  bool Ready = false;
};

// The RGB value of a colour: system colours (top byte set) go through the
// resolver that the windowing layer installs; without one, and for any other
// colour, the low 24 bits.
using SystemColorResolver = TColor (*)(TColor);
void SetSystemColorResolver(SystemColorResolver resolver);
TColor ResolveColor(TColor color);

// An accessor of one 32-bit bitmap, attached per use. Every access is clipped
// to the bitmap: reads outside give 0, writes outside are dropped.
class TacFast32 {
public:
  // False (and Width() 0) for a bitmap below 2 x 2 pixels. A Bitmap32 always
  // holds 32-bit pixels, so no other format can be attached.
  bool Attach(Bitmap32& bitmap);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixel as a colour value (red and blue exchanged, top byte = alpha).
  TColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);
  // Writes pixel (its alpha made 255) into the part of rect inside the bitmap.
  void FillRect(const PixelRect& rect, std::uint32_t pixel);

private:
  Bitmap32* bitmap_ = nullptr;
  int width_ = 0, height_ = 0;
};

// A constant-alpha blend of a source rectangle into a destination rectangle:
// each byte d := (d * Alpha + s * (255 - Alpha) + 127) >> 8, rows aligned at
// the bottom edges, columns at the left edges, clipped to both bitmaps.
class TacFastSum32 {
public:
  bool Attach(const Bitmap32& source, Bitmap32& destination);
  void BlendRect();

  std::uint8_t Alpha = 0;
  PixelRect DstRect, SrcRect;

private:
  const Bitmap32* source_ = nullptr;
  Bitmap32* destination_ = nullptr;
};

// Fills the rectangle with the colour (alpha 255); nothing for a bitmap below 2 x 2.
void FillBitmapRect32(Bitmap32& bitmap, const PixelRect& rect, TColor color);
// Fills the frame between rect and rect inset by the four widths: top band,
// left band, bottom band, right band.
void FillFrameBands(Bitmap32& bitmap, const PixelRect& rect, int left, int top, int right, int bottom, TColor color);
// Writes alpha into every pixel of rect; with skipKey, pixels equal to
// KeyPixel (alpha 0) are left alone.
void FillAlphaByte(Bitmap32& bitmap, const PixelRect& rect, std::uint8_t alpha, bool skipKey);
// Keeps percent per cent of each pixel's colour in rect (Right and Bottom
// inclusive, clamped to the bitmap) and mixes in the colour; alpha stays.
void TintRectPercent(Bitmap32& bitmap, const PixelRect& rect, std::uint8_t percent, TColor color);

}  // namespace lv
