/*
 * Paints skin sections into 32-bit bitmaps. A section's look for the state (colour, transparency,
 * image and gradient shares, gradient stops) is layered as texture, gradient and tint over the
 * backdrop. PaintSectionItem then adds corners and a border mask, while PaintSectionItemWithMask
 * adds only a border. The backdrop comes from a parent reference: a cached bitmap read at an
 * offset, or a fill colour, with KeyColor meaning unknown. Textures come from the manager's mask
 * and pattern tables and are drawn by PaintImageMask and PaintTextureMask; BlitNineSlice cuts a
 * source into corners, sides and centre.
 */
#include "SkinSectionPaint.h"

#include <algorithm>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "SkinGradients.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"

namespace lv {

namespace {

// The flat look of a section in a state: the normal members in state 0, the
// hot ones otherwise.
struct TLook {
  TColor Color = 0;
  int Transparency = 0, ImagePercent = 0, GradientPercent = 0;
  // Points into the section data that LookOf was given, so it is valid only while that section is.
  const TsGradArray* Stops = nullptr;
};

TLook LookOf(const TsGeneralData& s, int state) {
  // Every state other than 0 takes the hot members; callers have already clamped state with
  // LimitState.
  if (state == 0) return {s.Color, s.Transparency, s.ImagePercent, s.GradientPercent, &s.GradientArray};
  return {s.HotColor, s.HotTransparency, s.HotImagePercent, s.HotGradientPercent, &s.HotGradientArray};
}

// The texture of an image layer: a mask of the skin, or a background picture.
struct TTexture {
  const TsMaskData* Mask = nullptr;
  const Bitmap32* Picture = nullptr;
  bool Valid() const { return Mask != nullptr || Picture != nullptr; }
};

const TsMaskData* MaskAt(const TsSkinManager& m, int index) {
  // Null for any index the manager rejects, -1 included.
  return m.IsValidMaskIndex(index) ? &m.MaskTable()[size_t(index)] : nullptr;
}

// A passed index is used when it names a plain texture; -1 looks the texture
// up by the state's property; without a mask a background picture is tried.
TTexture ResolveTexture(const TsSkinManager& m, int sectionIndex, const std::string& name, int state,
                        int passedIndex) {
  const char* property = state == 0 ? "PATTERN" : "HOTPATTERN";
  TTexture texture;
  // A passed index counts only when its mask has MaskType 0. Otherwise there is no mask and the
  // pattern lookup below is tried.
  if (passedIndex >= 0) {
    const TsMaskData* mask = MaskAt(m, passedIndex);
    if (mask != nullptr && mask->MaskType == 0) texture.Mask = mask;
  } else {
    texture.Mask = MaskAt(m, m.FindTextureIndex(sectionIndex, name, property));
  }
  // A background picture is looked up only without a mask, and its index is checked against the
  // pattern table.
  if (texture.Mask == nullptr) {
    const int p = m.FindPatternIndex(sectionIndex, name, property);
    if (p >= 0 && size_t(p) < m.PatternTable().size()) texture.Picture = m.PatternTable()[size_t(p)].Image.get();
  }
  return texture;
}

void FillSolid(Bitmap32& bitmap, const PixelRect& rect, TColor color) {
  // The fill is forced opaque.
  bitmap.FillRect(rect, ColorToPixel(ResolveColor(color)) | 0xFF000000u);
}

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// The gradient, or the plain colour without gradient stops.
void PaintGradientOrColor(Bitmap32& bitmap, const PixelRect& rect, const TLook& look) {
  if (look.Stops != nullptr && !look.Stops->empty())
    FillGradientStops(bitmap, rect, *look.Stops);
  else
    FillSolid(bitmap, rect, look.Color);
}

// The first state image of a texture mask: the tile it repeats. A texture
// made from a background picture keeps an empty rectangle: its tile is the
// whole picture.
PixelRect FirstImage(const TsMaskData& mask) {
  // A mask with an empty MaskRect and its own image tiles the whole image.
  if (mask.MaskRect.IsEmpty() && mask.OwnImage) return mask.OwnImage->Bounds();
  return RectOfSize(mask.MaskRect.Left, mask.MaskRect.Top, MaskImageWidth(mask), MaskImageHeight(mask));
}

// The image and gradient layers of a section and its colour share, into r.
void PaintLayers(Bitmap32& bitmap, const PixelRect& r, TLook look, const TTexture& texture,
                 const TParentCacheRef& parent) {
  if (r.IsEmpty()) return;
  // An image percent without any image to show is no image layer.
  if (!texture.Valid()) look.ImagePercent = 0;
  const int i = look.ImagePercent, g = look.GradientPercent;
  const bool hasStops = look.Stops != nullptr && !look.Stops->empty();
  // Fast path: the image and gradient shares sum to exactly 100 with both nonzero, the texture is
  // a plain mask in draw mode 0, and the first stop's mode is below 2. One call then blends
  // gradient and tile at i * 255 / 100, so i = 40 gives 102. Without a source image it falls
  // through to the general path.
  if (i + g == 100 && g > 0 && g < 100 && texture.Mask != nullptr && texture.Mask->DrawMode == 0 && hasStops &&
      look.Stops->front().Mode < 2) {
    if (const Bitmap32* image = MaskSourceImage(*texture.Mask)) {
      FillGradientWithTexture(bitmap, r, *look.Stops, std::uint8_t(Clamp255(i * 255 / 100)),
                              FirstImage(*texture.Mask), *image);
      return;
    }
  }
  bool hasImage = false;
  // i stays above 0 only when the texture is valid, so without a picture the mask is non-null
  // here.
  if (i > 0) {
    PixelRect rest = r;
    if (texture.Picture != nullptr)
      PaintImageMask(bitmap, rest, texture.Picture, 0, TsMaskData{});
    else if (texture.Mask->MaskType > 0)
      PaintTextureMask(bitmap, rest, parent, texture.Mask->DrawMode, *texture.Mask);
    else
      PaintImageMask(bitmap, rest, nullptr, texture.Mask->DrawMode, *texture.Mask);
    // The mask painters shrink rest to what they left uncovered, and that part gets the look's
    // plain colour.
    if (!rest.IsEmpty()) FillSolid(bitmap, rest, look.Color);
    hasImage = true;
  }
  if (g > 0) {
    if (hasImage) {
      // Over an image the gradient is painted into its own layer and blended in rather than drawn
      // over it.
      Bitmap32 layer(r.Width(), r.Height());
      PaintGradientOrColor(layer, layer.Bounds(), look);
      const int keep = i * 255 / 100;
      // The blend value is the image share scaled to 0–255 (i = 60 gives 153). Values above 254
      // become 255 and values below 1 become 0.
      BlendBitmapAt(bitmap, layer, std::uint8_t(keep > 254 ? 255 : keep < 1 ? 0 : keep), r.Left, r.Top,
                    layer.Bounds());
    } else {
      PaintGradientOrColor(bitmap, r, look);
    }
  }
  // Whatever the two shares leave is tinted with the look's colour: no shares gives a solid fill,
  // and for example 30 + 20 tints at 50. The rectangle is passed one pixel in from its right and
  // bottom edges.
  if (i + g == 0)
    FillSolid(bitmap, r, look.Color);
  else if (i + g < 100)
    TintRectPercent(bitmap, {r.Left, r.Top, r.Right - 1, r.Bottom - 1}, std::uint8_t(i + g), look.Color);
}

// What lies behind r: the parent's pixels, or its colour.
void PaintParent(Bitmap32& bitmap, const PixelRect& r, const TParentCacheRef& parent, TPaintPoint at) {
  // Without a cached bitmap the fill colour is used. KeyColor leaves the pixels as they are, and a
  // parent bitmap that is the target itself is not copied.
  if (!parent.Ready) {
    if (parent.FillColor != KeyColor) FillSolid(bitmap, r, parent.FillColor);
  } else if (parent.Bitmap != nullptr && parent.Bitmap != &bitmap) {
    BlitRect(bitmap, r.Left, r.Top, *parent.Bitmap,
             RectOfSize(parent.X + at.X, parent.Y + at.Y, r.Width(), r.Height()));
  }
}

TParentCacheRef Moved(TParentCacheRef ref, TPaintPoint by) {
  ref.X += by.X;
  ref.Y += by.Y;
  return ref;
}

const TsSkinManager* ManagerOr(const TsSkinManager* manager) {
  // The default manager may itself be null; every caller checks.
  return manager != nullptr ? manager : TsSkinManager::Default();
}

// States of 0 or less counts as 1, which forces state 0. With States 3, a state of 5 becomes 2.
int LimitState(const TsGeneralData& s, int state) { return std::clamp(state, 0, std::max(s.States, 1) - 1); }

// The item painters require the rectangle to lie wholly inside the bitmap and paint nothing
// otherwise, while the background painters clip instead.
bool RectFits(const Bitmap32& bitmap, const PixelRect& rect) {
  return !rect.IsEmpty() && rect.Left >= 0 && rect.Top >= 0 && rect.Right <= bitmap.Width() &&
         rect.Bottom <= bitmap.Height();
}

// The common body of both background painters.
void PaintBackground(const TLook& look, const TTexture& texture, const TParentCacheRef& parent, Bitmap32& bitmap,
                     TPaintPoint offset, const PixelRect& rect) {
  const PixelRect r = rect.Intersect(bitmap.Bounds());
  if (r.IsEmpty()) return;
  // A clipped rectangle still reads the parent at its own place.
  const TPaintPoint at{offset.X + r.Left - rect.Left, offset.Y + r.Top - rect.Top};
  const int t = look.Transparency;
  // Transparency is ignored when the backdrop is unknown, since there is nothing to show through.
  const bool unknown = !parent.Ready && parent.FillColor == KeyColor;
  const TParentCacheRef layersParent = Moved(parent, offset);
  if (unknown || t <= 0) {
    PaintLayers(bitmap, r, look, texture, layersParent);
  } else if (t >= 100) {
    // At 100% transparency only the backdrop is painted.
    PaintParent(bitmap, r, parent, at);
  } else if (parent.Ready || look.ImagePercent + look.GradientPercent != 0) {
    // With a backdrop bitmap or any layer share, the layers go into a scratch bitmap and are
    // blended over the backdrop at t * 255 / 100 (25 gives 63).
    Bitmap32 layers(r.Width(), r.Height());
    PaintLayers(layers, layers.Bounds(), look, texture, layersParent);
    PaintParent(bitmap, r, parent, at);
    BlendBitmapAt(bitmap, layers, std::uint8_t(Clamp255(t * 255 / 100)), r.Left, r.Top, layers.Bounds());
  } else {
    // Otherwise both sides are flat colours, so a single mixed colour at t / 100 is enough.
    FillSolid(bitmap, r, MixColors(ResolveColor(parent.FillColor), look.Color, t / 100.0));
  }
}

}  // namespace

void PaintSectionBackground(int sectionIndex, const std::string& sectionName, const TParentCacheRef& parent,
                            TColor customColor, int hotTextureIndex, int textureIndex, const TsSkinManager* manager,
                            Bitmap32& bitmap, TPaintPoint offset, const PixelRect& rect, int state) {
  const TsSkinManager* m = ManagerOr(manager);
  if (m == nullptr || !m->IsValidSectionIndex(sectionIndex)) return;
  const TsGeneralData& section = m->SectionTable()[size_t(sectionIndex)];
  state = LimitState(section, state);
  TLook look;
  TTexture texture;
  // KeyColor selects the section's own look. Any other colour paints that colour with zero shares
  // and no transparency, so PaintLayers fills it solid.
  if (customColor == KeyColor) {
    look = LookOf(section, state);
    // A fully transparent look drops its shares, so no texture is looked up.
    if (look.Transparency == 100) {
      look.ImagePercent = look.GradientPercent = 0;
    } else if (look.ImagePercent > 0) {
      texture = ResolveTexture(*m, sectionIndex, sectionName, state, state == 0 ? textureIndex : hotTextureIndex);
    }
  } else {
    look.Color = customColor;
  }
  PaintBackground(look, texture, parent, bitmap, offset, rect);
  // A texture that draws whole tiles only goes over the result once more.
  if (state == 0) {
    // Uses textureIndex, or hotTextureIndex when textureIndex is negative, and only for texture
    // masks in draw mode 10.
    const TsMaskData* mask = MaskAt(*m, textureIndex >= 0 ? textureIndex : hotTextureIndex);
    if (mask != nullptr && mask->MaskType > 0 && mask->DrawMode == 10) {
      PixelRect r = rect.Intersect(bitmap.Bounds());
      PaintTextureMask(bitmap, r, Moved(parent, offset), 10, *mask);
    }
  }
}

void PaintSectionItem(int sectionIndex, const std::string& sectionName, const TParentCacheRef& parent,
                      int hotTextureIndex, int textureIndex, const TsSkinManager* manager, Bitmap32& bitmap,
                      TPaintPoint offset, const PixelRect& rect, int state) {
  const TsSkinManager* m = ManagerOr(manager);
  if (m == nullptr || !RectFits(bitmap, rect) || !m->IsValidSectionIndex(sectionIndex)) return;
  const TsGeneralData& section = m->SectionTable()[size_t(sectionIndex)];
  state = LimitState(section, state);
  PaintSectionBackground(sectionIndex, sectionName, parent, KeyColor, hotTextureIndex, textureIndex, m, bitmap,
                         offset, rect, state);
  // Corners go over the background, and the border mask is drawn last so it lies on top of both.
  PaintSectionCorners(*m, sectionIndex, bitmap, rect, state);
  if (const TsMaskData* border = MaskAt(*m, section.BordersMaskIndex))
    PaintMaskNineSlice(bitmap, rect, true, state, *border, Moved(parent, offset));
}

void PaintSectionCorners(const TsSkinManager& manager, int sectionIndex, Bitmap32& bitmap, const PixelRect& rect,
                         int state) {
  if (!manager.IsValidSectionIndex(sectionIndex)) return;
  const TsGeneralData& section = manager.SectionTable()[size_t(sectionIndex)];
  // Key pixels of a corner keep what is painted under it.
  const TParentCacheRef self = MakeCacheInfo(&bitmap, 0, 0);
  // Slots 0 to 3 are top-left, top-right, bottom-left and bottom-right. A corner 8 wide on a
  // rectangle whose right edge is 100 starts at x 92.
  for (size_t k = 0; k < section.CornerIndexes.size(); ++k) {
    const TsMaskData* corner = MaskAt(manager, section.CornerIndexes[k]);
    if (corner == nullptr) continue;
    const int w = MaskImageWidth(*corner), h = MaskImageHeight(*corner);
    const int x = (k == 1 || k == 3) ? rect.Right - w : rect.Left;
    const int y = (k >= 2) ? rect.Bottom - h : rect.Top;
    PaintMaskStateFrame(bitmap, x, y, state, self, *corner, 1);
  }
}

void PaintSectionBackgroundWithMask(int sectionIndex, TPaintPoint offset, int textureIndex, int hotTextureIndex,
                                    const TsSkinManager* manager, Bitmap32& bitmap, const PixelRect& rect, int state,
                                    const TParentCacheRef& parent) {
  const TsSkinManager* m = ManagerOr(manager);
  if (m == nullptr || !RectFits(bitmap, rect) || !m->IsValidSectionIndex(sectionIndex)) return;
  const TsGeneralData& section = m->SectionTable()[size_t(sectionIndex)];
  state = LimitState(section, state);
  TLook look = LookOf(section, state);
  TTexture texture;
  // The texture is the passed mask for the state, with no MaskType check and no pattern fallback.
  texture.Mask = MaskAt(*m, state == 0 ? textureIndex : hotTextureIndex);
  if (look.Transparency == 100) look.ImagePercent = look.GradientPercent = 0;
  PaintBackground(look, texture, parent, bitmap, offset, rect);
}

void PaintSectionItemWithMask(int sectionIndex, TPaintPoint offset, int textureIndex, int hotTextureIndex,
                              const TsSkinManager* manager, Bitmap32& bitmap, const PixelRect& rect, int state,
                              const TParentCacheRef& parent, const std::string& sectionName, int borderMaskIndex) {
  (void)sectionName;
  const TsSkinManager* m = ManagerOr(manager);
  if (m == nullptr || !RectFits(bitmap, rect) || !m->IsValidSectionIndex(sectionIndex)) return;
  state = LimitState(m->SectionTable()[size_t(sectionIndex)], state);
  // Gets the already clamped state; it clamps again to the same value.
  PaintSectionBackgroundWithMask(sectionIndex, offset, textureIndex, hotTextureIndex, m, bitmap, rect, state, parent);
  if (const TsMaskData* border = MaskAt(*m, borderMaskIndex))
    PaintMaskNineSlice(bitmap, rect, true, state, *border, Moved(parent, offset));
}

int PaintSectionByName(Bitmap32& bitmap, const std::string& sectionName, const std::string& fallbackName,
                       TColor fillColor, const TsSkinManager* manager, int state) {
  const TsSkinManager* m = ManagerOr(manager);
  if (m == nullptr) return -1;
  int index = m->FindSectionIndex(sectionName);
  // The fallback name is tried only when the first is missing. The result is the painted section's
  // index, or -1.
  if (index < 0) index = m->FindSectionIndex(fallbackName);
  if (index < 0) return -1;
  TParentCacheRef parent;
  // Only the fill colour is set on a default parent reference.
  parent.FillColor = fillColor;
  PaintSectionItem(index, m->SectionTable()[size_t(index)].SectionName, parent, -1, -1, m, bitmap, {},
                   bitmap.Bounds(), state);
  return index;
}

void TileGraphic(Bitmap32& bitmap, const PixelRect& rect, const Bitmap32& picture) {
  TileRect(bitmap, rect, picture, picture.Bounds());
}

// rect is in and out: on return it holds the part left unpainted for the caller to fill, or is
// empty. It is unchanged when there is no image or the tile has no pixels.
void PaintImageMask(Bitmap32& bitmap, PixelRect& rect, const Bitmap32* picture, int drawMode, const TsMaskData& mask) {
  const Bitmap32* image = picture != nullptr ? picture : MaskSourceImage(mask);
  if (image == nullptr || rect.IsEmpty()) return;
  const PixelRect src = picture != nullptr ? picture->Bounds() : FirstImage(mask);
  const int w = src.Width(), h = src.Height();
  if (w <= 0 || h <= 0) return;  // nothing to repeat: the caller fills the whole rectangle
  PixelRect& r = rect;
  // A picture is tiled over the whole rectangle, so nothing is left.
  if (picture != nullptr) {
    TileGraphic(bitmap, r, *picture);
    r = {};
    return;
  }
  if (drawMode == 0 || drawMode == 1 || drawMode == 10) {
    PixelRect area = r;
    // Example: r 50 high with h 16 paints rows down to Top + 48. The last 2 rows are not painted,
    // yet rect is still emptied.
    if (drawMode == 10) area.Bottom = r.Top + r.Height() / h * h;  // whole rows only
    if (drawMode == 1)
      StretchRect(bitmap, area, *image, src);
    else
      TileRect(bitmap, area, *image, src);
    r = {};
    return;
  }
  // One band along an edge (2, 4 top; 3, 5 left; 6 bottom; others right), 4 and 5 stretched.
  PixelRect band = r;
  // The band is capped at the rectangle: mode 2 with h 16 on rows 0 to 50 paints rows 0 to 16 and
  // hands rows 16 to 50 back.
  switch (drawMode) {
    case 2:
    case 4: band.Bottom = r.Top = std::min(r.Top + h, r.Bottom); break;
    case 3:
    case 5: band.Right = r.Left = std::min(r.Left + w, r.Right); break;
    case 6: band.Top = r.Bottom = std::max(r.Bottom - h, r.Top); break;
    default: band.Left = r.Right = std::max(r.Right - w, r.Left); break;
  }
  if (drawMode == 4 || drawMode == 5)
    StretchRect(bitmap, band, *image, src);
  else
    TileRect(bitmap, band, *image, src);
  // A band that used everything leaves rect normalised to empty.
  if (r.IsEmpty()) r = {};
}

void PaintTextureMask(Bitmap32& bitmap, PixelRect& rect, const TParentCacheRef& parent, int drawMode,
                      const TsMaskData& mask) {
  // Only modes 0 and 10 paint; any other mode leaves rect unchanged. Tiles are MaskRect's width
  // over ImageCount and half its height, so 60x40 with 3 images gives 20x20.
  if (mask.ImageCount <= 0 || (drawMode != 0 && drawMode != 10)) return;
  const int tw = mask.MaskRect.Width() / mask.ImageCount, th = mask.MaskRect.Height() / 2;
  const PixelRect r = rect.Intersect(bitmap.Bounds());
  if (tw <= 0 || th <= 0) return;  // tiles of no pixels: the caller fills the rectangle
  // Once tiles are usable, rect is emptied even when the clip is empty.
  rect = {};
  if (r.IsEmpty()) return;
  const PixelRect tile = RectOfSize(mask.MaskRect.Left, mask.MaskRect.Top, tw, th);
  const bool whole = drawMode == 10;
  // Mode 10 paints whole tiles only: width 50 with tw 20 stops at Left + 40. Mode 0 clips the last
  // tiles instead.
  const int right = whole ? r.Left + r.Width() / tw * tw : r.Right;
  const int bottom = whole ? r.Top + r.Height() / th * th : r.Bottom;
  for (int y = r.Top; y < bottom; y += th)
    for (int x = r.Left; x < right; x += tw)
      TileMaskTexture(RectOfSize(x, y, std::min(tw, right - x), std::min(th, bottom - y)), tile, bitmap, mask, parent);
  if (!whole) return;
  // In mode 10 the strip right of the tiles (full height) and the strip under them get the
  // backdrop, or stay as they are when it is unknown.
  for (const PixelRect strip :
       {PixelRect{right, r.Top, r.Right, r.Bottom}, PixelRect{r.Left, bottom, right, r.Bottom}}) {
    if (strip.IsEmpty()) continue;
    if (parent.Ready && parent.Bitmap != nullptr && parent.Bitmap != &bitmap)
      BlitRect(bitmap, strip.Left, strip.Top, *parent.Bitmap,
               RectOfSize(strip.Left + parent.X, strip.Top + parent.Y, strip.Width(), strip.Height()));
    else if (!parent.Ready && parent.FillColor != KeyColor)
      FillSolid(bitmap, strip, parent.FillColor);
  }
}

// Margins, clamped at 0, are the source borders; limits cap how thick each border is drawn. With L
// = T = 10 and limits of 4, the centre starts 4 in, the top side is 4 high, and the top-left
// corner copies a 10x4 strip with a 4x6 piece below it. Mode 1 stretches a side and any other mode
// tiles it. Corners are copied last, over sides and centre.
void BlitNineSlice(Bitmap32& target, const Bitmap32& source, const PixelRect& targetRect, bool fillCentre,
                   const TNineSliceModes& modes, const PixelRect& limits, const PixelRect& margins,
                   const PixelRect& sourceRect) {
  const PixelRect& D = targetRect;
  const PixelRect& S = sourceRect;
  if (D.IsEmpty() || S.IsEmpty()) return;
  const int L = std::max(margins.Left, 0), T = std::max(margins.Top, 0);
  const int R = std::max(margins.Right, 0), B = std::max(margins.Bottom, 0);
  const int lL = std::min(L, limits.Left), lT = std::min(T, limits.Top);
  const int lR = std::min(R, limits.Right), lB = std::min(B, limits.Bottom);
  const auto copy = [&](int dx, int dy, int sx, int sy, int w, int h) {
    if (w > 0 && h > 0) BlitRect(target, dx, dy, source, RectOfSize(sx, sy, w, h));
  };
  const auto side = [&](const PixelRect& dest, const PixelRect& src, int mode) {
    if (dest.IsEmpty() || src.IsEmpty()) return;
    if (mode == 1)
      StretchRect(target, dest, source, src);
    else
      TileRect(target, dest, source, src);
  };
  // The middle part that sides and centre repeat (never of negative size).
  const int midL = S.Left + L, midT = S.Top + T;
  // Margins wider than the source give an empty middle, which side() skips.
  const int midR = std::max(S.Right - R, midL), midB = std::max(S.Bottom - B, midT);
  if (fillCentre)
    side({D.Left + lL, D.Top + lT, D.Right - lR, D.Bottom - lB}, {midL, midT, midR, midB}, modes.Centre);
  side({D.Left + L, D.Top, D.Right - R, D.Top + lT}, {midL, S.Top, midR, S.Top + lT}, modes.Top);
  side({D.Left + L, D.Bottom - lB, D.Right - R, D.Bottom}, {midL, S.Bottom - lB, midR, S.Bottom}, modes.Bottom);
  side({D.Left, D.Top + T, D.Left + lL, D.Bottom - B}, {S.Left, midT, S.Left + lL, midB}, modes.Left);
  side({D.Right - lR, D.Top + T, D.Right, D.Bottom - B}, {S.Right - lR, midT, S.Right, midB}, modes.Right);
  // Corners, L-shaped: the full margin along the outer band, the limited size along the side.
  copy(D.Left, D.Top, S.Left, S.Top, L, lT);
  copy(D.Left, D.Top + lT, S.Left, S.Top + lT, lL, T - lT);
  copy(D.Right - R, D.Top, S.Right - R, S.Top, R, lT);
  copy(D.Right - lR, D.Top + lT, S.Right - lR, S.Top + lT, lR, T - lT);
  copy(D.Left, D.Bottom - lB, S.Left, S.Bottom - lB, L, lB);
  copy(D.Left, D.Bottom - B, S.Left, S.Bottom - B, lL, B - lB);
  copy(D.Right - R, D.Bottom - lB, S.Right - R, S.Bottom - lB, R, lB);
  copy(D.Right - lR, D.Bottom - B, S.Right - lR, S.Bottom - B, lR, B - lB);
}

}  // namespace lv
