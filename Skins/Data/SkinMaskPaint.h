// The painters of skin masks into 32-bit bitmaps: a border mask as nine parts
// (PaintMaskNineSlice), one state image of a glyph or corner mask
// (PaintMaskStateFrame, DrawMaskGlyphAlpha), one tile of a texture mask
// (TileMaskTexture), the key-colour parts of border corners filled from what
// lies behind (FillCornerFromParent...), and the key-masked copy used for
// window corners (CopyPixelsUnderKeyMask). Plus the opaque block copies the
// painters share, the bitmap counterparts of BitBlt and of StretchBlt in
// COLORONCOLOR mode.
//
// Masks (SkinMasks.h) hold one image per state side by side; a mask whose
// MaskType is not 0 has, one image height below each state image, a mask image
// of the same size (0: the skin image alone, 255: what lies below alone). A
// mask of MaskType 0 marks its see-through pixels with the key colour.
//
// Every painter clips to the destination and to the source image, and draws
// nothing for a mask without manager, an image count of 0, a rectangle below
// 2 pixels or a negative centre; none of them divides by a size of 0 or loops
// without end.
#pragma once

#include <cstdint>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "SkinMasks.h"

namespace lv {

// Opaque copy of sourceRect to (x, y), clipped to both bitmaps.
void BlitRect(Bitmap32& target, int x, int y, const Bitmap32& source, const PixelRect& sourceRect);
// Opaque copy of sourceRect stretched over targetRect (nearest pixel, as
// COLORONCOLOR), clipped to the target; nothing for an empty source part.
void StretchRect(Bitmap32& target, const PixelRect& targetRect, const Bitmap32& source, const PixelRect& sourceRect);
// sourceRect repeated over targetRect from its top-left, the last column and
// row of tiles cut; opaque (keyed: key pixels left out).
void TileRect(Bitmap32& target, const PixelRect& targetRect, const Bitmap32& source, const PixelRect& sourceRect,
              bool keyed = false);

// The picture a mask reads: its own image, else its manager's master image;
// nullptr when it has neither.
const Bitmap32* MaskSourceImage(const TsMaskData& mask);

// Paints the mask into rect as nine parts for the state (the last image when
// the state is beyond the image count). Margins shrink evenly when rect is
// narrower or lower than they are; edges and centre are tiled (draw-mode bit
// 0: stretched), the centre only with draw-mode bit 2, nothing in state 0
// with bit 1; a centre of no pixels leaves one piece per edge, read no
// further than the state's own image. Corners take the cache's pixels at
// their key pixels when updateCorners is set.
void PaintMaskNineSlice(Bitmap32& bitmap, const PixelRect& rect, bool updateCorners, int state,
                        const TsMaskData& mask, const TParentCacheRef& cache);

// Draws one state image of the mask with its top-left at (x, y). mode 1: as it
// is; any other mode: faded (for inactive title bars).
void PaintMaskStateFrame(Bitmap32& bitmap, int x, int y, int state, const TParentCacheRef& cache,
                         const TsMaskData& mask, int mode);
// Draws sourceRect of the source (a state image of the mask) at destRect
// through its mask image: each colour byte ((d - s) * m + s * 256) >> 8, m the
// mask's red byte (in modes other than 1 raised by 100), alpha growing with the
// coverage; key pixels (KeyPixel itself, alpha 0) and pixels of mask 255 left
// alone. Masks of type 0 are copied without their key pixels.
void DrawMaskGlyphAlpha(const PixelRect& destRect, const PixelRect& sourceRect, Bitmap32& dest,
                        const TsMaskData& mask, int mode, const Bitmap32& source);
// One tile of a texture mask: sourceRect drawn at destRect through the mask
// image half the mask rectangle below it; key pixels (KeyPixel itself) take
// the cache's pixel (ready), its fill colour, or are left alone.
void TileMaskTexture(const PixelRect& destRect, const PixelRect& sourceRect, Bitmap32& dest, const TsMaskData& mask,
                     const TParentCacheRef& cache);

// Copies source pixels into the destination wherever the test pixel has the
// key colour (in any alpha): the destination pixel itself (maskIndex -1), or the pixel of
// the mask's image at the origin that the corner code (13 top-left, 14 top-
// right, 16 bottom-left, 17 bottom-right) chooses. Clipped to both bitmaps and
// to the mask image.
class TsSkinManager;
void CopyPixelsUnderKeyMask(Bitmap32& dest, const Bitmap32& source, const PixelRect& destRect, int corner,
                            const TsSkinManager& manager, int maskIndex, int sourceX, int sourceY);

// What lies behind a control, as its parent answered (see the background
// query): a colour, or a bitmap with the control's top-left at (X, Y).
struct TCornerBackground {
  bool IsImage = false;
  TColor Color = KeyColor;
  const Bitmap32* Bitmap = nullptr;
  int X = 0, Y = 0;
};
// Fills with the background the pixels of a control's cache bitmap in the
// four corners where the border mask (for the state) is KeyPixel itself. Nothing for an
// empty cache or a mask without images.
void FillCornersFromBackground(Bitmap32& cache, const TsMaskData& borderMask, int state,
                               const TCornerBackground& background);

}  // namespace lv
