/*
 * Paints skin masks into 32-bit bitmaps: block copies, nearest-neighbour stretches and tiles,
 * nine-slice frames, state glyphs, textures and the key-colour corners of windows. A mask's pixels
 * come from its own image when it has one, else from its manager's master image. Its states lie
 * side by side in MaskRect, each MaskImageWidth wide. Key-colour masks (MaskType 0) treat the key
 * pixel as a hole that the cache reference's background or fill colour may fill. Masks with
 * MaskType above 0 keep a band of weights below the picture, whose red byte says how much of the
 * destination shows through.
 */
#include "SkinMaskPaint.h"

#include <algorithm>
#include <cstdint>

#include "BitmapUtils.h"
#include "SkinManager.h"
#include "SkinUtils.h"

namespace lv {

namespace {

// The window corners test the key colour in any alpha; glyphs, textures and
// border corners only the key pixel itself, so that a magenta of a 32-bit
// picture that is not transparent is drawn.
bool IsKey24(std::uint32_t p) { return (p & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu); }
bool IsKey32(std::uint32_t p) { return p == KeyPixel; }

// Clips a copy of the w x h block at (sx, sy) of the source to (dx, dy) of the
// target: afterwards both origins moved together and the block inside both
// bitmaps. False when nothing is left.
bool ClipBlock(int& dx, int& dy, int& sx, int& sy, int& w, int& h, const Bitmap32& target, const Bitmap32& source) {
  // Per axis, a negative start on either side moves both starts by the same amount and shortens
  // the block; then the length is cut at both bitmaps' far edges. E.g. d=-3, s=5, n=10 with sizes
  // 20 and 12 gives d=0, s=8, n=4.
  const auto clipAxis = [](int& d, int& s, int& n, int targetSize, int sourceSize) {
    if (d < 0) s -= d, n += d, d = 0;
    if (s < 0) d -= s, n += s, s = 0;
    n = std::min({n, targetSize - d, sourceSize - s});
    return n > 0;
  };
  return clipAxis(dx, sx, w, target.Width(), source.Width()) && clipAxis(dy, sy, h, target.Height(), source.Height());
}

// Each colour byte ((d - s) * m + s * 256) >> 8, clamped.
unsigned MaskMix(unsigned d, unsigned s, unsigned m) {
  // m is the destination's weight out of 256: m=0 gives the source byte and 255 almost the
  // destination; e.g. d=200, s=100, m=128 gives 150.
  return static_cast<unsigned>(ClampByte(((int(d) - int(s)) * int(m) + int(s) * 256) >> 8));
}

// A reference that leaves key pixels of a part alone when nothing is known of
// the background (rather than writing the key colour itself).
TParentCacheRef KnownOrKeep(const TParentCacheRef& cache) {
  // A reference that is ready or has a real fill colour passes unchanged; otherwise a fresh
  // default reference marked ready is returned.
  if (cache.Ready || cache.FillColor != KeyColor) return cache;
  TParentCacheRef keep;
  keep.Ready = true;
  return keep;
}

// Runs part(pos, length) over [from, to) in steps of `step`, the last piece
// cut; with a step of 0 or less only one piece of the whole length is made.
template <class Part>
void TileAlong(int from, int to, int step, Part part) {
  // E.g. from 0 to 10 in steps of 4 gives the pieces (0,4), (4,4) and (8,2); an empty range gives
  // none.
  int pos = from;
  if (step > 0)
    for (; pos + step <= to; pos += step) part(pos, step);
  if (pos < to) part(pos, to - pos);
}

}  // namespace

void BlitRect(Bitmap32& target, int x, int y, const Bitmap32& source, const PixelRect& sourceRect) {
  int sx = sourceRect.Left, sy = sourceRect.Top, w = sourceRect.Width(), h = sourceRect.Height();
  // A plain copy, alpha included, with no key test; both origins are clipped together, so the
  // block keeps its alignment.
  if (!ClipBlock(x, y, sx, sy, w, h, target, source)) return;
  for (int row = 0; row < h; ++row)
    std::copy_n(source.Row(sy + row) + sx, w, target.Row(y + row) + x);
}

void StretchRect(Bitmap32& target, const PixelRect& targetRect, const Bitmap32& source, const PixelRect& sourceRect) {
  // Nearest neighbour: each visible target pixel takes the source pixel at the same fraction of
  // sourceRect, computed in 64 bits so that the products cannot overflow int. E.g. a 10-row target
  // from a 5-row source reads source row 3 for target row 7.
  if (sourceRect.Intersect(source.Bounds()).IsEmpty() || targetRect.IsEmpty()) return;
  const PixelRect d = targetRect.Intersect(target.Bounds());
  if (d.IsEmpty()) return;
  const std::int64_t tw = targetRect.Width(), th = targetRect.Height();
  for (int y = d.Top; y < d.Bottom; ++y) {
    const int sy = sourceRect.Top + int((std::int64_t(y - targetRect.Top) * sourceRect.Height()) / th);
    const std::uint32_t* src = source.Row(sy);
    // Target pixels that map outside the source bitmap are left as they were.
    if (src == nullptr) continue;
    std::uint32_t* dst = target.Row(y);
    for (int x = d.Left; x < d.Right; ++x) {
      const int sx = sourceRect.Left + int((std::int64_t(x - targetRect.Left) * sourceRect.Width()) / tw);
      if (sx >= 0 && sx < source.Width()) dst[x] = src[sx];
    }
  }
}

void TileRect(Bitmap32& target, const PixelRect& targetRect, const Bitmap32& source, const PixelRect& sourceRect,
              bool keyed) {
  const int w = sourceRect.Width(), h = sourceRect.Height();
  if (w <= 0 || h <= 0 || targetRect.IsEmpty()) return;
  // Only the tiles that meet the target bitmap are drawn.
  const PixelRect visible = targetRect.Intersect(target.Bounds());
  if (visible.IsEmpty()) return;
  // The first tile is the last one starting at or above the visible top, which keeps the grid
  // anchored at targetRect; e.g. a top of -25, h 10 and a visible top of 0 give -5.
  const int firstRow = targetRect.Top + (visible.Top - targetRect.Top) / h * h;
  const int firstCol = targetRect.Left + (visible.Left - targetRect.Left) / w * w;
  for (int y = firstRow; y < visible.Bottom; y += h) {
    // The last row and column of tiles are cut at targetRect, and every tile starts at
    // sourceRect's top-left.
    const int ch = std::min(h, targetRect.Bottom - y);
    for (int x = firstCol; x < visible.Right; x += w) {
      const PixelRect part = RectOfSize(sourceRect.Left, sourceRect.Top, std::min(w, targetRect.Right - x), ch);
      if (keyed)
        CopyGlyphExceptKey(target, source, x, KeyColor, part, y);
      else
        BlitRect(target, x, y, source, part);
    }
  }
}

const Bitmap32* MaskSourceImage(const TsMaskData& mask) {
  if (mask.OwnImage) return mask.OwnImage.get();
  // Without a manager there is no master image, so a mask without its own image gives nullptr.
  return mask.Manager != nullptr ? mask.Manager->MasterImage() : nullptr;
}

void PaintMaskNineSlice(Bitmap32& bitmap, const PixelRect& rect, bool updateCorners, int state,
                        const TsMaskData& mask, const TParentCacheRef& cache) {
  // State 0 draws nothing when DrawMode has bit 2. A rect under 2 pixels in either direction, or a
  // mask without a manager, draws nothing either.
  if ((state == 0 && (mask.DrawMode & 2) != 0) || rect.Width() < 2 || rect.Height() < 2 || mask.Manager == nullptr)
    return;
  int L = mask.MarginLeft, T = mask.MarginTop, R = mask.MarginRight, B = mask.MarginBottom;
  // When the margins are wider than the size, both lose half the excess, b loses one more for an
  // odd size, and neither goes below 0; e.g. size 7 with margins 6 and 6 gives 4 and 3.
  const auto shrink = [](int size, int& a, int& b) {
    if (size >= a + b) return;
    const int d = (a + b - size) / 2;
    a -= d;
    b -= d;
    if (size % 2 != 0) --b;
    a = std::max(a, 0);
    b = std::max(b, 0);
  };
  shrink(rect.Width(), L, R);
  shrink(rect.Height(), T, B);
  if (mask.ImageCount <= 0) return;
  const int st = std::clamp(state, 0, mask.ImageCount - 1);
  const int IW = MaskImageWidth(mask), IH = MaskImageHeight(mask);
  // The centre is measured with the shrunk margins, so a small rect reads a wider centre of the
  // state's image.
  const int CW = IW - L - R, CH = IH - T - B;
  if (CW < 0 || CH < 0) return;
  const Bitmap32* source = MaskSourceImage(mask);
  if (source == nullptr) return;
  // The state was clamped into 0..ImageCount-1; its image starts st widths right of MaskRect's
  // left.
  const int X0 = mask.MaskRect.Left + st * IW, Y0 = mask.MaskRect.Top;
  const int left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
  const int cx = X0 + L + CW;     // source column of the right parts
  const int by = Y0 + IH - B;     // source row of the bottom parts
  const TParentCacheRef none;
  // What a piece of an edge may read of the state's image: a piece is never
  // longer than the centre, except where the centre has no pixels, and then
  // it stops at the image's edge rather than read the next state's image.
  const auto rightOfLeft = [&](int n) { return std::min(n, IW - L); };
  const auto downFromTop = [&](int n) { return std::min(n, IH - T); };

  if (mask.MaskType != 0) {
    // Every part through the mask image; corners may take the background.
    const auto part = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh, bool corner) {
      PaintMaskPartsAlpha(RectOfSize(x, y, w, h), RectOfSize(sx, sy, sw, sh), bitmap, mask,
                          corner && updateCorners, corner ? cache : none, *source);
    };
    // An edge down from top + T tiled by CH, or right from left + L tiled by
    // CW; a centre of no pixels leaves one piece per edge.
    const auto vertical = [&](int x, int w, int sx) {
      TileAlong(top + T, bottom - B, CH, [&](int y, int n) { part(x, y, w, n, sx, Y0 + T, w, downFromTop(n), false); });
    };
    const auto horizontal = [&](int y, int h, int sy) {
      TileAlong(left + L, right - R, CW, [&](int x, int n) { part(x, y, n, h, X0 + L, sy, rightOfLeft(n), h, false); });
    };
    // Order: top-left corner, left edge, top edge, bottom-left corner, bottom edge, bottom-right
    // corner, top-right corner and right edge. Only the corners get updateCorners and the cache;
    // edges get an empty reference.
    part(left, top, L, T, X0, Y0, L, T, true);
    vertical(left, L, X0);
    horizontal(top, T, Y0);
    part(left, bottom - B, L, B, X0, by, L, B, true);
    horizontal(bottom - B, B, by);
    part(right - R, bottom - B, R, B, cx, by, R, B, true);
    part(right - R, top, R, T, cx, Y0, R, T, true);
    vertical(right - R, R, cx);
    // A centre without pixels in either direction is skipped, since a step of 0 would make one
    // piece larger than the source's centre.
    if ((mask.DrawMode & 4) != 0 && CW > 0 && CH > 0)
      TileAlong(top + T, bottom - B, CH, [&](int y, int h) {
        TileAlong(left + L, right - R, CW, [&](int x, int w) { part(x, y, w, h, X0 + L, Y0 + T, w, h, false); });
      });
    return;
  }

  // Key-colour masks: corners without their key pixels, edges and centre opaque.
  const TParentCacheRef cornerCache = KnownOrKeep(cache);
  // Corners without pixels are skipped; CopyMaskPart gets the key colour, so key pixels take
  // whatever background the reference holds.
  const auto corner = [&](int x, int y, int sx, int sy, int w, int h) {
    if (w > 0 && h > 0)
      CopyMaskPart(bitmap, *source, x, updateCorners, cornerCache, KeyColor, RectOfSize(sx, sy, w, h), y);
  };
  // DrawMode bit 1 stretches the edges and the centre instead of tiling them.
  const bool stretch = (mask.DrawMode & 1) != 0;
  const auto edge = [&](const PixelRect& dest, int sx, int sy, bool alongX) {
    if (dest.IsEmpty()) return;
    // An edge's source is the centre's width along X (or its height along Y), and the edge's own
    // thickness across.
    const int sw = alongX ? CW : dest.Width(), sh = alongX ? dest.Height() : CH;
    if (stretch) {
      StretchRect(bitmap, dest, *source, RectOfSize(sx, sy, sw, sh));
      return;
    }
    // Whole tiles while they fit, then one copy of what remains from the same origin.
    const int step = alongX ? (CW >= 1 ? CW : 0) : (CH > 0 ? CH : 0);
    // E.g. a top edge 25 wide with CW 10 copies 10, 10 and 5 columns, each one from X0 + L.
    TileAlong(alongX ? dest.Left : dest.Top, alongX ? dest.Right : dest.Bottom, step, [&](int pos, int n) {
      if (alongX)
        BlitRect(bitmap, pos, dest.Top, *source, RectOfSize(sx, sy, rightOfLeft(n), dest.Height()));
      else
        BlitRect(bitmap, dest.Left, pos, *source, RectOfSize(sx, sy, dest.Width(), downFromTop(n)));
    });
  };
  // Corners and edges go round anticlockwise from the top-left; the centre follows only with
  // DrawMode bit 4.
  corner(left, top, X0, Y0, L, T);
  edge({left, top + T, left + L, bottom - B}, X0, Y0 + T, false);
  corner(left, bottom - B, X0, by, L, B);
  edge({left + L, bottom - B, right - R, bottom}, X0 + L, by, true);
  corner(right - R, bottom - B, cx, by, R, B);
  edge({right - R, top + T, right, bottom - B}, cx, Y0 + T, false);
  corner(right - R, top, cx, Y0, R, T);
  edge({left + L, top, right - R, top + T}, X0 + L, Y0, true);
  if ((mask.DrawMode & 4) != 0) {
    const PixelRect centre{left + L, top + T, right - R, bottom - B};
    if (stretch)
      StretchRect(bitmap, centre, *source, RectOfSize(X0 + L, Y0 + T, CW, CH));
    else
      TileRect(bitmap, centre, *source, RectOfSize(X0 + L, Y0 + T, CW, CH));
  }
}

void DrawMaskGlyphAlpha(const PixelRect& destRect, const PixelRect& sourceRect, Bitmap32& dest,
                        const TsMaskData& mask, int mode, const Bitmap32& source) {
  int dx = destRect.Left, dy = destRect.Top, sx = sourceRect.Left, sy = sourceRect.Top;
  // The block is the smaller of both rectangles in each direction.
  int w = std::min(destRect.Width(), sourceRect.Width()), h = std::min(destRect.Height(), sourceRect.Height());
  // Key-colour masks copy every pixel except the key ones and ignore mode.
  if (mask.MaskType == 0) {
    if (w > 0 && h > 0) CopyGlyphExceptKey(dest, source, dx, KeyColor, RectOfSize(sx, sy, w, h), dy);
    return;
  }
  if (mask.MaskType < 0 || !ClipBlock(dx, dy, sx, sy, w, h, dest, source)) return;
  // The weights lie hr rows below the picture, because MaskRect's height holds MaskType + 1 bands;
  // e.g. MaskType 1 and a height of 40 give 20.
  const int hr = mask.MaskRect.Height() / (mask.MaskType + 1);
  if (sy + h + hr > source.Height()) return;  // the mask image must be there for every row
  for (int row = 0; row < h; ++row) {
    const std::uint32_t* src = source.Row(sy + row) + sx;
    const std::uint32_t* weights = source.Row(sy + row + hr) + sx;
    std::uint32_t* dst = dest.Row(dy + row) + dx;
    for (int col = 0; col < w; ++col) {
      const std::uint32_t s = src[col];
      // The red byte of the weight pixel is how much of the destination shows; 255 keeps the
      // destination untouched.
      const unsigned m = PixelR(weights[col]);
      if (IsKey32(s) || m == 255) continue;
      // Any mode other than 1 raises the weight by 100, capped at 255, so the glyph shows fainter;
      // e.g. a weight of 0 becomes 100 and keeps about 39% of the destination.
      const unsigned mm = mode == 1 ? m : std::min(m + 100u, 255u);
      const std::uint32_t d = dst[col];
      // Alpha uses the unraised weight: a destination of alpha 0 under a weight of 0 becomes fully
      // opaque.
      const unsigned a = PixelA(d) + (255 - PixelA(d)) * (255 - m) / 255;
      dst[col] = MakePixel(MaskMix(PixelB(d), PixelB(s), mm), MaskMix(PixelG(d), PixelG(s), mm),
                           MaskMix(PixelR(d), PixelR(s), mm), a);
    }
  }
}

void PaintMaskStateFrame(Bitmap32& bitmap, int x, int y, int state, const TParentCacheRef& cache,
                         const TsMaskData& mask, int mode) {
  if (mask.ImageCount <= 0) return;
  const int IW = MaskImageWidth(mask), IH = MaskImageHeight(mask);
  const int offset = IW * std::clamp(state, 0, mask.ImageCount - 1);
  // A negative x or y drops the columns or rows that would lie left of or above the bitmap from
  // the source's start, so the glyph keeps its place.
  const int gx = x < 0 ? -x : 0, gy = y < 0 ? -y : 0;
  const PixelRect src = RectOfSize(mask.MaskRect.Left + offset + gx, mask.MaskRect.Top + gy, IW - gx, IH - gy);
  const PixelRect dst = RectOfSize(x + gx, y + gy, src.Width(), src.Height());
  if (src.IsEmpty()) return;
  if (mask.OwnImage) {
    const Bitmap32& own = *mask.OwnImage;
    // An own image is drawn only when it covers the whole MaskRect. It always goes through
    // DrawMaskGlyphAlpha, which also handles key-colour masks.
    if (own.Width() >= mask.MaskRect.Right && own.Height() >= mask.MaskRect.Bottom)
      DrawMaskGlyphAlpha(dst, src, bitmap, mask, mode, own);
    return;
  }
  const Bitmap32* master = mask.Manager != nullptr ? mask.Manager->MasterImage() : nullptr;
  if (master == nullptr) return;
  // From the master image, masks with weights blend by them. Key-colour masks copy with the
  // background in mode 1; in any other mode they blend half and half, key pixels excepted.
  if (mask.MaskType > 0)
    DrawMaskGlyphAlpha(dst, src, bitmap, mask, mode, *master);
  else if (mode == 1)
    CopyMaskPart(bitmap, *master, dst.Left, true, KnownOrKeep(cache), KeyColor, src, dst.Top);
  else
    BlendRectExceptKey(bitmap, dst.Left, dst.Top, KeyPixel, 0.5, src, *master);
}

void TileMaskTexture(const PixelRect& destRect, const PixelRect& sourceRect, Bitmap32& dest, const TsMaskData& mask,
                     const TParentCacheRef& cache) {
  // A texture of an image file of its own is read from that image: its
  // rectangle says nothing about the master image.
  const Bitmap32* source = MaskSourceImage(mask);
  if (mask.Manager == nullptr || source == nullptr) return;
  int dx = destRect.Left, dy = destRect.Top, sx = sourceRect.Left, sy = sourceRect.Top;
  int w = std::min(destRect.Width(), sourceRect.Width()), h = std::min(destRect.Height(), sourceRect.Height());
  // One block is drawn, the smaller of both rectangles, clipped to both bitmaps; it is not
  // repeated.
  if (!ClipBlock(dx, dy, sx, sy, w, h, dest, *source)) return;
  // The weights lie in MaskRect's lower half, half its height below each texture pixel.
  const int half = mask.MaskRect.Height() / 2;
  // The fill colour, made opaque, is used only for key pixels when no background is ready.
  const std::uint32_t fill = ColorToPixel(ResolveColor(cache.FillColor)) | 0xFF000000u;
  for (int row = 0; row < h; ++row) {
    const std::uint32_t* src = source->Row(sy + row) + sx;
    std::uint32_t* dst = dest.Row(dy + row) + dx;
    for (int col = 0; col < w; ++col) {
      const std::uint32_t s = src[col];
      if (!IsKey32(s)) {
        const unsigned m = PixelR(source->Pixel(sx + col, sy + row + half));
        const std::uint32_t d = dst[col];
        // The destination keeps its alpha.
        dst[col] = MakePixel(MaskMix(PixelB(d), PixelB(s), m), MaskMix(PixelG(d), PixelG(s), m),
                             MaskMix(PixelR(d), PixelR(s), m), PixelA(d));
      } else if (cache.Ready) {
        // A ready reference without a bitmap leaves key pixels as they are.
        if (cache.Bitmap == nullptr) continue;
        const int cx = dx + col + cache.X, cy = dy + row + cache.Y;
        if (cx >= cache.Bitmap->Width()) break;  // the rest of the row lies right of the background
        if (cache.Bitmap->Contains(cx, cy)) dst[col] = cache.Bitmap->Pixel(cx, cy);
      } else if (cache.FillColor != KeyColor) {
        dst[col] = fill;
      }
    }
  }
}

void CopyPixelsUnderKeyMask(Bitmap32& dest, const Bitmap32& source, const PixelRect& destRect, int corner,
                            const TsSkinManager& manager, int maskIndex, int sourceX, int sourceY) {
  // Only a valid index gives a mask: -1 means none, and any other invalid index draws nothing.
  const TsMaskData* mask = manager.IsValidMaskIndex(maskIndex) ? &manager.MaskTable()[size_t(maskIndex)] : nullptr;
  const Bitmap32* maskImage = nullptr;
  int mx = 0, my = 0;
  if (mask != nullptr) {
    maskImage = mask->OwnImage ? mask->OwnImage.get() : manager.MasterImage();
    if (maskImage == nullptr) return;
    mx = mask->MaskRect.Left;
    my = mask->MaskRect.Top;
    // Corners 14 and 17 read the mask from its right margin's columns, and 16 and 17 from its
    // bottom margin's rows. Any other value reads from MaskRect's top-left, always in the first
    // state's image.
    if (corner == 14 || corner == 17) mx += MaskImageWidth(*mask) - mask->MarginRight;
    if (corner == 16 || corner == 17) my += MaskImageHeight(*mask) - mask->MarginBottom;
  } else if (maskIndex != -1) {
    return;
  }
  int dx = destRect.Left, dy = destRect.Top, sx = sourceX, sy = sourceY;
  int w = destRect.Width(), h = destRect.Height();
  // The unclipped origin is kept so that clipping moves the read position in the mask image by the
  // same amount.
  const int ox = dx, oy = dy;
  if (!ClipBlock(dx, dy, sx, sy, w, h, dest, source)) return;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      std::uint32_t& d = dest.Row(dy + row)[dx + col];
      // Without a mask the destination pixel itself is tested. A key colour in any alpha takes the
      // source pixel.
      const std::uint32_t test =
          maskImage != nullptr ? maskImage->Pixel(mx + dx - ox + col, my + dy - oy + row) : d;
      // Positions that fall outside the mask image copy nothing.
      const bool inside = maskImage == nullptr || maskImage->Contains(mx + dx - ox + col, my + dy - oy + row);
      if (inside && IsKey24(test)) d = source.Row(sy + row)[sx + col];
    }
  }
}

void FillCornersFromBackground(Bitmap32& cache, const TsMaskData& borderMask, int state,
                               const TCornerBackground& background) {
  TsMaskData mask = borderMask;
  // A border with its own image and no state count is read as three states with weights, spanning
  // the whole image.
  if (mask.ImageCount == 0 && mask.OwnImage) {
    mask.MaskType = 1;
    mask.ImageCount = 3;
    mask.MaskRect = mask.OwnImage->Bounds();
  }
  const Bitmap32* source = MaskSourceImage(mask);
  if (source == nullptr || mask.ImageCount <= 0 || cache.Empty()) return;
  if (!background.IsImage && background.Color == KeyColor) return;  // nothing known to fill with
  const int L = mask.MarginLeft, T = mask.MarginTop, R = mask.MarginRight, B = mask.MarginBottom;
  // The margins are used unshrunk, and the corners sit at the cache bitmap's own corners.
  const int IW = MaskImageWidth(mask), IH = MaskImageHeight(mask), CW = IW - L - R;
  const int sx0 = mask.MaskRect.Left + IW * std::clamp(state, 0, mask.ImageCount - 1), sy0 = mask.MaskRect.Top;
  const bool withMaskImage = mask.MaskType != 0;
  // Red and blue are swapped to turn the colour into the pixel layout.
  const std::uint32_t colorPixel = PixelSwapRB(static_cast<std::uint32_t>(background.Color));
  const auto corner = [&](int sx, int sy, int w, int h, int cx, int cy) {
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        const int x = cx + col, y = cy + row;
        if (!cache.Contains(x, y) || !source->Contains(sx + col, sy + row)) continue;
        // Only the exact key pixels of the state's border corners are replaced.
        if (!IsKey32(source->Pixel(sx + col, sy + row))) continue;
        std::uint32_t& p = cache.Row(y)[x];
        // Without a background image, or without a bitmap for it, the colour fills the pixel.
        if (!background.IsImage || background.Bitmap == nullptr) {
          p = colorPixel;
          continue;
        }
        const int bx = x + background.X, by = y + background.Y;
        if (!background.Bitmap->Contains(bx, by)) continue;
        const std::uint32_t b = background.Bitmap->Pixel(bx, by);
        // With a weight mask the cache pixel keeps its alpha; otherwise it gets the background's
        // colour bytes with alpha 0.
        p = withMaskImage ? (b & 0xFFFFFFu) | (p & 0xFF000000u) : (b & 0xFFFFFFu);
      }
    }
  };
  const int W = cache.Width(), H = cache.Height();
  corner(sx0, sy0, L, T, 0, 0);
  corner(sx0, sy0 + IH - B, L, B, 0, H - B);
  corner(sx0 + L + CW, sy0 + IH - B, R, B, W - R, H - B);
  corner(sx0 + L + CW, sy0, R, T, W - R, 0);
}

}  // namespace lv
