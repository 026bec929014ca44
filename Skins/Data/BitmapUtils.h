// Colour arithmetic (mixing, hue, saturation, grey) and the blending, key-colour
// copy, cross-fade and resampling routines shared by the skin painters.
#pragma once

#include <cstdint>
#include <vector>

#include "AlphaGraph.h"
#include "Bitmap32.h"

namespace lv {

struct TsMaskData;

Bitmap32 NewBitmap32(int width, int height);

// Per colour byte round(f * c1 + (1 - f) * c2), ties to even; byte 3 from c1.
TColor MixColors(TColor color1, TColor color2, double factor);
// Rotates the HSV hue by offset degrees; greys and offset 0 stay.
TColor ShiftColorHue(int offset, TColor color);
// Moves each channel away from (positive) or towards (negative) the grey of
// the three; -100 gives the grey, 0 leaves the colour.
TColor ChangeColorSaturation(TColor color, int percent);

// Each pixel's blue, green and red := their average.
void GrayscaleBitmap(Bitmap32& bitmap);
// ShiftColorHue / ChangeColorSaturation on every pixel that is neither the key
// colour nor grey.
void ShiftBitmapHue(Bitmap32& bitmap, int offset);
void ChangeBitmapSaturation(Bitmap32& bitmap, int percent);

// Blends the source rectangle onto the target at point, keeping keep/255 of
// the target: (t * keep + s * (255 - keep) + 127) >> 8 on all four bytes.
// Clipped to both bitmaps; a negative point moves the source rectangle.
void BlendBitmapAt(Bitmap32& target, const Bitmap32& source, std::uint8_t keep, int x, int y,
                   const PixelRect& sourceRect);
// Draws the source rectangle over the target rectangle with each source
// pixel's alpha; the target alpha grows by a * (255 - alpha) / 255. With a
// ready cache, key pixels take the cache pixel (fromCache) or are left out.
void BlendAlphaBitmap(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target, bool fromCache,
                      const TParentCacheRef& cache, const Bitmap32& source);
// BlendAlphaBitmap with an opacity (100 - transparency per cent), a tint
// colour (NoColor for none) and a fading reflection under the image.
void BlendImageStretch(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target, bool reflection,
                       int transparency, TColor tint, bool fromCache, const TParentCacheRef& cache,
                       const Bitmap32& source);
// Source pixels other than key (whole pixel): round(s - (s - d) * factor).
void BlendRectExceptKey(Bitmap32& target, int x, int y, std::uint32_t keyPixel, double factor,
                        const PixelRect& sourceRect, const Bitmap32& source);
// Pixels other than KeyPixel: round(factor * (p - c) + c) per colour byte.
void MixColorExceptKey(Bitmap32& bitmap, TColor color, double factor);
// (c * 256 + (p - c) * m) >> 8 per colour byte, m the mask's byte; nothing
// when the sizes differ.
void BlendColorByMask(Bitmap32& bitmap, const Bitmap32& mask, TColor color);
// target := ((A - B) * w + B * 256) >> 8 per colour byte, w = factor or the
// mask's byte; nothing unless A and B have one size. Alpha bytes stay.
void CrossFadeBitmaps(Bitmap32& target, const Bitmap32& a, const Bitmap32& b, std::uint8_t factor,
                      const Bitmap32* mask);
// Inside rect: P := ((P - Q) * M + Q * 256) >> 8 per colour byte.
void BlendBitmapsByMask(Bitmap32& p, const Bitmap32& q, const Bitmap32& m, const PixelRect& rect);
// Copies the source to (x, y), leaving out pixels of the key colour; copied
// pixels get alpha 255.
void CopyBitmapExceptKey(Bitmap32& target, const Bitmap32& source, int x, TColor key, int y);
// Copies the source rectangle to (x, y), leaving out key pixels; alpha kept.
void CopyGlyphExceptKey(Bitmap32& target, const Bitmap32& source, int x, TColor key, const PixelRect& sourceRect,
                        int y);
// Copies a mask part to (x, y); key pixels are replaced by the cache, by the
// cache's fill colour or left out (see the implementation).
void CopyMaskPart(Bitmap32& target, const Bitmap32& source, int x, bool fromCache, const TParentCacheRef& cache,
                  TColor key, const PixelRect& sourceRect, int y);

// Copies a part of a mask's image through the mask's lower half: the weight
// of each pixel sits as many rows below it as the mask rectangle is half high
// (its blue byte; 0 shows the source, 255 keeps the target):
// target := ((target - source) * weight + source * 256) >> 8 per colour byte,
// alpha 255. Key pixels take the cache pixel (fromCache with a ready cache)
// or are left out. Clipped like BlendAlphaBitmap.
void PaintMaskPartsAlpha(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target,
                         const TsMaskData& mask, bool fromCache, const TParentCacheRef& cache, const Bitmap32& source);

// Copies byte n (0 blue .. 3 alpha) of every pixel of the 32-bit bitmap into
// the 8-bit bitmap (toBytes), or the bytes back into byte n (!toBytes), over
// the part both bitmaps cover; nothing for n outside 0..3.
void CopyByteChannel(Bitmap32& bitmap32, Bitmap8& bitmap8, int n, bool toBytes);

// Fills the rectangle with rounded corners (ellipses of cornerSize across)
// with pixel, clipped to the bitmap.
void FillRoundRect(Bitmap32& bitmap, const PixelRect& rect, int cornerSize, std::uint32_t pixel);
// Darkens the rectangle towards the colour through a mask of nested rounded
// rectangles: depth steps from its edge inwards, the inside at strength per
// cent of 255 (0: the colour itself).
void PaintRoundedShadow(Bitmap32& bitmap, const PixelRect& rect, int strength, int cornerRadius, int depth,
                        TColor color);

// Filter kinds of SmoothResample.
enum TResampleFilter : int { rfBox = 0, rfTriangle = 1, rfHermite = 2, rfBell = 3, rfBSpline = 4, rfMitchell = 6 };
// Resizes the source into the target (newWidth x newHeight) with the filter.
// Nothing for a new width or height of 0 or below; a source below 2 x 2
// throws PictureError "Source bitmap is too small".
void SmoothResample(const Bitmap32& source, Bitmap32& target, int newWidth, int filter, int newHeight);
// A picture brought to width x height for painting, never throwing: a copy at
// its own size, SmoothResample from 2 x 2 up, a plain nearest-pixel scale for
// a picture of one row or column; an empty bitmap for an empty picture or size.
Bitmap32 FitPicture(const Bitmap32& source, int width, int height, int filter);

// The disabled and semi-transparent looks of a control's cache bitmap: flag 2
// turns it grey; flag 1 shows the parent through it: with a ready cache, 60
// per cent of the cache at (cache X and Y + offset) over it (the cache's key
// pixels left out), otherwise a 50 per cent tint with the cache's fill colour,
// or with parentColor (the parent's background) when that is the key colour.
void ApplyBackgroundEffect(Bitmap32& bitmap, std::uint8_t flags, TColor parentColor, int offsetX, int offsetY,
                           const TParentCacheRef& cache);

// A picture without any alpha gets it: alpha 255 on every pixel whose colour
// differs from the bottom-left pixel's, 0 on the others. A picture with alpha
// somewhere is left alone.
void FixMissingAlpha(Bitmap32& bitmap);

// The one-row runs of key-colour pixels (low 24 bits), row by row: what a
// window region leaves out of the bitmap's rectangle.
std::vector<PixelRect> KeyColorRuns(const Bitmap32& bitmap, TColor key);

// The key-colour runs in the corners of a border mask's first frame, for a
// window region width pixels wide: the top margin rows (bottom: the bottom
// margin rows), within the left margin columns at their place and within the
// right margin columns moved to the window's right edge; each run becomes a
// one-row rectangle, its row counted from the first row read plus rowOffset.
// Nothing when the mask's image (its own, else the master image) is shorter
// than the rows needed.
void CollectMaskCornerRects(std::vector<PixelRect>& rects, int width, const TsMaskData& mask, bool bottom,
                            int rowOffset);

}  // namespace lv
