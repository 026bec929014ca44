// The section painting pipeline: everything a skinned control shows is first
// painted into a 32-bit bitmap from one section of the loaded skin and one
// state (0 normal, else hot; border and corner masks also know pressed and
// disabled images), in this order:
//
//   background   the section colour, its image layer (a texture mask or a
//                background picture), its gradient layer, and its
//                transparency over what lies behind (the parent reference)
//   corners      the four corner images of the section
//   border       the section's border mask as nine parts
//
// The normal members of a section are used in state 0, the hot ones in any
// other state. The parent reference (AlphaGraph.h) says what lies behind the
// rectangle: a ready bitmap with the rectangle's place in it, or a colour
// (the key colour: nothing known). Nothing here draws to the screen: the
// Windows part copies the bitmap (SkinSectionPaintGdi.h).
#pragma once

#include <string>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "SkinMasks.h"

namespace lv {

class TsSkinManager;

struct TPaintPoint {
  int X = 0, Y = 0;
};

// The background of a section into rect of the bitmap. customColor KeyColor:
// the section's own look; any other colour is painted plain and opaque.
// textureIndex / hotTextureIndex: the masks resolved before (-1: looked up by
// "PATTERN" / "HOTPATTERN"). offset: rect's place in the parent bitmap.
// Without a manager the default one is used; an invalid section paints
// nothing.
void PaintSectionBackground(int sectionIndex, const std::string& sectionName, const TParentCacheRef& parent,
                            TColor customColor, int hotTextureIndex, int textureIndex, const TsSkinManager* manager,
                            Bitmap32& bitmap, TPaintPoint offset, const PixelRect& rect, int state);

// Background, corner images and border mask. Nothing for a rectangle that is
// empty, starts at a negative coordinate or leaves the bitmap.
void PaintSectionItem(int sectionIndex, const std::string& sectionName, const TParentCacheRef& parent,
                      int hotTextureIndex, int textureIndex, const TsSkinManager* manager, Bitmap32& bitmap,
                      TPaintPoint offset, const PixelRect& rect, int state);

// The section's four corner images at the corners of rect, for the state.
void PaintSectionCorners(const TsSkinManager& manager, int sectionIndex, Bitmap32& bitmap, const PixelRect& rect,
                         int state);

// Background with the texture indexes as given and a border mask chosen by
// the caller (scroll-bar parts, hint frames).
void PaintSectionBackgroundWithMask(int sectionIndex, TPaintPoint offset, int textureIndex, int hotTextureIndex,
                                    const TsSkinManager* manager, Bitmap32& bitmap, const PixelRect& rect, int state,
                                    const TParentCacheRef& parent);
void PaintSectionItemWithMask(int sectionIndex, TPaintPoint offset, int textureIndex, int hotTextureIndex,
                              const TsSkinManager* manager, Bitmap32& bitmap, const PixelRect& rect, int state,
                              const TParentCacheRef& parent, const std::string& sectionName, int borderMaskIndex);

// The section by name, else by the fallback name, over the whole bitmap with
// fillColor behind it. The section's index; -1 and nothing painted when
// neither exists.
int PaintSectionByName(Bitmap32& bitmap, const std::string& sectionName, const std::string& fallbackName,
                       TColor fillColor, const TsSkinManager* manager, int state);

// How PaintImageMask fills a rectangle from a texture (see the table in the
// implementation); the rectangle it leaves is returned in rect.
// picture: a background picture instead of the mask's image (always tiled).
void PaintImageMask(Bitmap32& bitmap, PixelRect& rect, const Bitmap32* picture, int drawMode, const TsMaskData& mask);
// A texture mask with states, tiled (draw mode 0) or in whole tiles with the
// rest taken from the parent (draw mode 10), each tile through its mask image.
void PaintTextureMask(Bitmap32& bitmap, PixelRect& rect, const TParentCacheRef& parent, int drawMode,
                      const TsMaskData& mask);
// The picture repeated over rect from its top-left.
void TileGraphic(Bitmap32& bitmap, const PixelRect& rect, const Bitmap32& picture);

// Side and centre modes of BlitNineSlice: 0 tile, 1 stretch.
struct TNineSliceModes {
  int Left = 0, Top = 0, Right = 0, Bottom = 0, Centre = 0;
};
// The source rectangle drawn over the target rectangle in nine parts:
// corners copied as they are (L-shaped where limits are below the margins),
// sides tiled or stretched, the centre only with fillCentre. margins and
// limits hold the left, top, right and bottom sizes in Left..Bottom.
void BlitNineSlice(Bitmap32& target, const Bitmap32& source, const PixelRect& targetRect, bool fillCentre,
                   const TNineSliceModes& modes, const PixelRect& limits, const PixelRect& margins,
                   const PixelRect& sourceRect);

}  // namespace lv
