/*
 * Colour helpers work on TColor values, with red in the low byte and blue in byte 2, and the
 * bitmap routines apply them per pixel through PixelToColor and ColorToPixel. The rectangle
 * routines first run ClipCopy, or ClipPair for two rectangles of different sizes, so that their
 * inner loops can index rows without further bounds checks. When a parent cache is ready, KeyPixel
 * source pixels act as holes: they are skipped or filled from the cache bitmap at the cache offset
 * plus the target position. SmoothResample builds one tap table per axis and runs a horizontal
 * pass into a work bitmap, then a vertical pass. The region helpers turn runs of key-colour pixels
 * into one-row rectangles.
 */
#include "BitmapUtils.h"

#include "RoundHalfEven.h"
#include "SkinManager.h"
#include "SkinMasks.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

std::uint8_t RoundByte(double v) { return static_cast<std::uint8_t>(std::clamp(RoundHalfEven(v), 0.0, 255.0)); }

// Only the three colour bytes are compared; alpha plays no part.
bool IsGrey(std::uint32_t p) { return PixelB(p) == PixelG(p) && PixelG(p) == PixelR(p); }
// Only the low 24 bits are compared, so a key colour with any alpha still counts as the key.
bool IsKey24(std::uint32_t p) { return (p & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu); }

// Clips a copy of sourceRect to (x, y) of the target: afterwards the rectangle
// lies inside the source, its copy at (x, y) inside the target, and both move
// together. False when nothing is left.
bool ClipCopy(int& x, int& y, PixelRect& s, const Bitmap32& target, const Bitmap32& source) {
  // The 64-bit values keep x - Left and Left + (width - tx) from overflowing int on extreme
  // inputs. Example: x = -3, s = {0,0,10,5}, target width 6 gives l = 3, tx = 0, r = min(10, 3 +
  // 6) = 9, so source columns 3..8 land on target columns 0..5.
  std::int64_t tx = x, ty = y, l = s.Left, t = s.Top, r = s.Right, b = s.Bottom;
  // A negative source edge moves the target point by the same amount, which keeps source and
  // target paired.
  if (l < 0) tx -= l, l = 0;
  if (t < 0) ty -= t, t = 0;
  r = std::min<std::int64_t>(r, source.Width());
  b = std::min<std::int64_t>(b, source.Height());
  // In the same way, a target point above or left of the target drops the matching source rows or
  // columns.
  if (tx < 0) l -= tx, tx = 0;
  if (ty < 0) t -= ty, ty = 0;
  // The columns left in the target from tx, counted from the already-clipped l.
  r = std::min<std::int64_t>(r, l + (target.Width() - tx));
  b = std::min<std::int64_t>(b, t + (target.Height() - ty));
  // On failure x, y and s stay untouched. This also covers a point beyond the target, where r
  // falls below l.
  if (r <= l || b <= t) return false;
  x = int(tx), y = int(ty);
  s = {int(l), int(t), int(r), int(b)};
  return true;
}

// The common part of two rectangles of possibly different sizes: both cut to
// the smaller width and height, then clipped to their bitmaps.
bool ClipPair(const PixelRect& targetRect, const PixelRect& sourceRect, const Bitmap32& target,
              const Bitmap32& source, int& x, int& y, PixelRect& s) {
  // Only the common size is used: the larger rectangle is cut at its right and bottom, not scaled.
  // Example: a 10x4 target at (2,3) and a 6x8 source at (0,0) give a 6x4 copy from (0,0) to (2,3).
  const int w = std::min(targetRect.Width(), sourceRect.Width());
  const int h = std::min(targetRect.Height(), sourceRect.Height());
  if (w <= 0 || h <= 0) return false;
  x = targetRect.Left, y = targetRect.Top;
  s = RectOfSize(sourceRect.Left, sourceRect.Top, w, h);
  return ClipCopy(x, y, s, target, source);
}

// a = 0 gives d and a = 256 gives s. The shifted value equals s*a + d*(256 - a), which is never
// negative for a up to 256. Example: s=200, d=100, a=128 gives (12800 + 25600) >> 8 = 150.
unsigned Lerp256(int s, int d, unsigned a) {  // ((s - d) * a + d * 256) >> 8
  return static_cast<unsigned>(((s - d) * int(a) + d * 256) >> 8);
}

// x / 255 for 0 <= x <= 255 * 255, without a division.
constexpr std::uint32_t Div255(std::uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Each colour byte ((s - d) * a + d * 256) >> 8, that is (s * a + d * (256 - a))
// >> 8, two bytes at a time; the alpha grows by a * (255 - alpha) / 255.
inline std::uint32_t BlendPixel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  // With a at most 255 the target keeps at least 1/256 of its colour.
  const std::uint32_t keep = 256 - a;
  // Red and blue share one word in separate 16-bit lanes. Each product sum is at most 255 * 256,
  // so it fits its lane and never carries into the other, and the mask drops the bits shifted down
  // from the upper lane.
  const std::uint32_t rb = (((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep) >> 8) & 0x00FF00FFu;
  const std::uint32_t g = (((s & 0x0000FF00u) * a + (d & 0x0000FF00u) * keep) >> 8) & 0x0000FF00u;
  // The source's own alpha byte is ignored; only a weighs the colour.
  const std::uint32_t da = d >> 24;
  // Example: da = 0, a = 128 gives alpha 128; da = 255 stays 255. For a up to 255 the sum never
  // passes 255.
  return rb | g | ((da + Div255(a * (255 - da))) << 24);
}

// The shared loop of BlendAlphaBitmap and BlendImageStretch; effect turns a
// source pixel into (colour pixel, alpha).
template <typename Effect>
void BlendLoop(Bitmap32& target, int x, int y, const PixelRect& s, bool fromCache, const TParentCacheRef& cache,
               const Bitmap32& source, Effect effect) {
  // The rows of s pair with target rows from y. Both were clipped by the caller, so no bounds
  // checks follow.
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
    std::uint32_t* dst = target.Row(y + row) + x;
    for (int col = 0; col < s.Width(); ++col) {
      const std::uint32_t p = src[col];
      // Key pixels are holes only when the cache is ready; otherwise they pass through effect like
      // any other pixel.
      if (cache.Ready && p == KeyPixel) {
        if (fromCache && cache.Bitmap != nullptr) {
          // The cache is addressed by the target position shifted by the cache's X and Y.
          const int cx = cache.X + x + col, cy = cache.Y + y + row;
          if (cache.Bitmap->Contains(cx, cy)) dst[col] = cache.Bitmap->Pixel(cx, cy) | 0xFF000000u;
        }
        // Without fromCache a hole leaves the target pixel as it was.
        continue;
      }
      unsigned a = 0;
      // effect stores the weight in a and returns the colour to blend.
      const std::uint32_t colour = effect(p, a);
      dst[col] = BlendPixel(colour, dst[col], a);
    }
  }
}

}  // namespace

Bitmap32 NewBitmap32(int width, int height) { return Bitmap32(width, height); }

TColor MixColors(TColor color1, TColor color2, double factor) {
  // Byte 3 of the result comes from color1 alone; the loop covers the three low bytes. Example:
  // factor 0.25, 200 against 100 gives 50 + 75 = 125.
  const auto c1 = static_cast<std::uint32_t>(color1), c2 = static_cast<std::uint32_t>(color2);
  std::uint32_t result = c1 & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    result |= std::uint32_t{RoundByte(factor * a + (1 - factor) * b)} << shift;
  }
  return static_cast<TColor>(result);
}

// This is an HSV round trip: v is the largest channel and sat is delta / v. Black and greys (delta
// 0) and offset 0 return the input.
TColor ShiftColorHue(int offset, TColor color) {
  if (offset == 0) return color;
  const auto c = static_cast<std::uint32_t>(color);
  const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const double v = std::max({r, g, b}), delta = v - std::min({r, g, b});
  const double sat = v == 0 ? 0 : delta / v;
  if (sat == 0) return color;
  double hue;
  if (r == v) hue = 60 * (g - b) / delta;
  else if (g == v) hue = 120 + 60 * (b - r) / delta;
  else hue = 240 + 60 * (r - g) / delta;
  if (hue < 0) hue += 360;
  // The sum is rounded to a whole degree. % keeps the sign, so a negative offset is wrapped at
  // 119. Example: pure red (255,0,0) with offset 120 gives h = 120, i = 2, f = 0, so nr = p = 0,
  // ng = 255, nb = t = 0: pure green.
  int h = static_cast<int>(std::nearbyint(offset + hue)) % 360;
  if (h < 0) h += 360;
  // i is the 60-degree sector 0..5, and f is the position inside it.
  const int i = h / 60;
  const double f = h / 60.0 - i;
  const auto limit = [](double x) { return std::clamp(x, 0.0, 255.0); };
  const double p = limit(v * (1 - sat)), q = limit(v * (1 - sat * f)), t = limit(v * (1 - sat * (1 - f)));
  double nr, ng, nb;
  // default takes sector 5.
  switch (i) {
    case 0: nr = v, ng = t, nb = p; break;
    case 1: nr = q, ng = v, nb = p; break;
    case 2: nr = p, ng = v, nb = t; break;
    case 3: nr = p, ng = q, nb = v; break;
    case 4: nr = t, ng = p, nb = v; break;
    default: nr = v, ng = p, nb = q; break;
  }
  // The alpha byte of the input is kept.
  return static_cast<TColor>((c & 0xFF000000u) | RoundByte(nr) | (std::uint32_t{RoundByte(ng)} << 8) |
                             (std::uint32_t{RoundByte(nb)} << 16));
}

TColor ChangeColorSaturation(TColor color, int percent) {
  if (percent == 0) return color;
  const auto c = static_cast<std::uint32_t>(color);
  const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  const double grey = (r + g + b) / 3;
  // Each channel moves away from the mean by percent of its distance to it. Example: (200,100,0),
  // grey 100, percent 50 gives 250, 100 and -50, which clamps to 0. Percent -100 lands every
  // channel on grey.
  const auto move = [&](double x) { return RoundByte(x - (grey - x) * percent / 100.0); };
  return static_cast<TColor>((c & 0xFF000000u) | move(r) | (std::uint32_t{move(g)} << 8) |
                             (std::uint32_t{move(b)} << 16));
}

void GrayscaleBitmap(Bitmap32& bitmap) {
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    // An integer average, truncated: (10,11,12) gives 11. Alpha is kept.
    const unsigned v = (PixelB(p[i]) + PixelG(p[i]) + PixelR(p[i])) / 3;
    p[i] = MakePixel(v, v, v, PixelA(p[i]));
  }
}

void ShiftBitmapHue(Bitmap32& bitmap, int offset) {
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    // Key and grey pixels are skipped. Greys have no hue, and a changed saturation would only move
    // them by rounding.
    if (!IsKey24(p[i]) && !IsGrey(p[i])) p[i] = ColorToPixel(ShiftColorHue(offset, PixelToColor(p[i])));
  }
}

void ChangeBitmapSaturation(Bitmap32& bitmap, int percent) {
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    if (!IsKey24(p[i]) && !IsGrey(p[i])) p[i] = ColorToPixel(ChangeColorSaturation(PixelToColor(p[i]), percent));
  }
}

void BlendBitmapAt(Bitmap32& target, const Bitmap32& source, std::uint8_t keep, int x, int y,
                   const PixelRect& sourceRect) {
  PixelRect s = sourceRect;
  // The rectangle is clipped before TacFastSum32 sees it, so DstRect below has the clipped size at
  // the shifted point.
  if (!ClipCopy(x, y, s, target, source)) return;
  TacFastSum32 sum;
  // If Attach fails, nothing is drawn and no error is reported.
  if (!sum.Attach(source, target)) return;
  sum.Alpha = keep;
  // Alpha and both rectangles are set before BlendRect runs.
  sum.SrcRect = s;
  sum.DstRect = RectOfSize(x, y, s.Width(), s.Height());
  sum.BlendRect();
}

void BlendAlphaBitmap(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target, bool fromCache,
                      const TParentCacheRef& cache, const Bitmap32& source) {
  int x, y;
  PixelRect s;
  if (!ClipPair(targetRect, sourceRect, target, source, x, y, s)) return;
  // Without a ready cache there is no key test at all: key pixels blend by their own alpha like
  // the rest.
  if (!cache.Ready) {
    for (int row = 0; row < s.Height(); ++row) {
      const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
      std::uint32_t* dst = target.Row(y + row) + x;
      for (int col = 0, n = s.Width(); col < n; ++col) {
        const std::uint32_t p = src[col];
        // p >> 24 is the alpha byte, and passing p whole is fine because BlendPixel masks the
        // source's alpha out.
        dst[col] = BlendPixel(p, dst[col], p >> 24);
      }
    }
    return;
  }
  // With a ready cache, BlendLoop handles the holes and the effect passes each pixel with its own
  // alpha.
  BlendLoop(target, x, y, s, fromCache, cache, source, [](std::uint32_t p, unsigned& a) {
    a = PixelA(p);
    return p;
  });
}

void BlendImageStretch(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target, bool reflection,
                       int transparency, TColor tint, bool fromCache, const TParentCacheRef& cache,
                       const Bitmap32& source) {
  int x, y;
  PixelRect s;
  if (!ClipPair(targetRect, sourceRect, target, source, x, y, s)) return;
  // Transparency is clamped to 0..100 first, so opacity stays in 0..100.
  const int opacity = 100 - std::clamp(transparency, 0, 100);
  const bool tinted = tint != NoColor;
  const std::uint32_t t = ColorToPixel(ResolveColor(tinted ? tint : 0));
  const auto colourOf = [&](std::uint32_t p) {
    if (!tinted) return p;
    // A tinted pixel is its grey scaled by each tint channel / 255. Example: grey 200, tint red
    // 255, green 128, blue 0 gives R 200, G 100, B 0, with the pixel's alpha kept.
    const unsigned grey = (PixelB(p) + PixelG(p) + PixelR(p)) / 3;
    return MakePixel(RoundByte(grey * PixelB(t) / 255.0), RoundByte(grey * PixelG(t) / 255.0),
                     RoundByte(grey * PixelR(t) / 255.0), PixelA(p));
  };
  BlendLoop(target, x, y, s, fromCache, cache, source, [&](std::uint32_t p, unsigned& a) {
    // Example: opacity 60 and alpha 200 give a weight of 120.
    a = unsigned(opacity) * PixelA(p) / 100;
    return colourOf(p);
  });
  if (!reflection) return;
  // Under the image: the image upside down, fading out over half its height.
  const int half = s.Height() / 2;
  if (half == 0) return;
  // Fade falls linearly over half rows. Example: a height of 20 gives half 10 and step 25, so fade
  // runs 255, 230, … 30.
  const int fadeStep = 255 / half;
  int fade = 255;
  for (int row = 0; row < half && fade > 0; ++row, fade -= fadeStep) {
    // The reflection rows lie below the clipped rectangle, which ClipPair never checked; a null
    // row ends the loop.
    std::uint32_t* dst = target.Row(y + s.Height() + row);
    if (dst == nullptr) break;
    // Source rows are read from the bottom of s upwards, which mirrors the image.
    const std::uint32_t* src = source.Row(s.Bottom - 1 - row) + s.Left;
    for (int col = 0; col < s.Width(); ++col) {
      const std::uint32_t p = src[col];
      // Here key pixels are skipped whatever the cache state, unlike the main pass.
      if (p == KeyPixel) continue;
      // The reflection starts at a third of the pixel's weight. Example: alpha 255 with no
      // transparency gives 85, and at fade 128 that becomes 85 * 128 / 255 = 42.
      const unsigned start = transparency == 0 ? PixelA(p) / 3 : unsigned(opacity) * PixelA(p) / 300;
      dst[x + col] = BlendPixel(colourOf(p), dst[x + col], start * unsigned(fade) / 255);
    }
  }
}

void BlendRectExceptKey(Bitmap32& target, int x, int y, std::uint32_t keyPixel, double factor,
                        const PixelRect& sourceRect, const Bitmap32& source) {
  PixelRect s = sourceRect;
  if (!ClipCopy(x, y, s, target, source)) return;
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
    std::uint32_t* dst = target.Row(y + row) + x;
    for (int col = 0; col < s.Width(); ++col) {
      const std::uint32_t sp = src[col], dp = dst[col];
      // The whole 32-bit pixel is compared, alpha included.
      if (sp == keyPixel) continue;
      // Factor 0 copies the source colour and factor 1 keeps the target; the target's alpha stays.
      // Example: s = 200, d = 100, factor 0.4 gives 160.
      const auto mix = [factor](double sv, double dv) { return RoundByte(sv - (sv - dv) * factor); };
      dst[col] = MakePixel(mix(PixelB(sp), PixelB(dp)), mix(PixelG(sp), PixelG(dp)), mix(PixelR(sp), PixelR(dp)),
                           PixelA(dp));
    }
  }
}

void MixColorExceptKey(Bitmap32& bitmap, TColor color, double factor) {
  const std::uint32_t c = ColorToPixel(ResolveColor(color));
  // Factor 1 keeps the pixel and factor 0 gives the colour. Example: p = 200, k = 0, factor 0.25
  // gives 50.
  const auto mix = [factor](double p, double k) { return RoundByte(factor * (p - k) + k); };
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    if (p[i] == KeyPixel) continue;
    p[i] = MakePixel(mix(PixelB(p[i]), PixelB(c)), mix(PixelG(p[i]), PixelG(c)), mix(PixelR(p[i]), PixelR(c)),
                     PixelA(p[i]));
  }
}

void BlendColorByMask(Bitmap32& bitmap, const Bitmap32& mask, TColor color) {
  // Each pixel pairs with the mask pixel at the same index, which is why the sizes must match.
  if (bitmap.Width() != mask.Width() || bitmap.Height() != mask.Height()) return;
  const std::uint32_t c = ColorToPixel(ResolveColor(color));
  std::uint32_t* p = bitmap.Data();
  const std::uint32_t* m = mask.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i) {
    // Each channel has its own mask byte. A mask byte of 0 gives the colour and 255 leaves nearly
    // the pixel. Example: p = 200, c = 0, m = 128 gives 100.
    p[i] = MakePixel(Lerp256(PixelB(p[i]), PixelB(c), PixelB(m[i])), Lerp256(PixelG(p[i]), PixelG(c), PixelG(m[i])),
                     Lerp256(PixelR(p[i]), PixelR(c), PixelR(m[i])), PixelA(p[i]));
  }
}

void CrossFadeBitmaps(Bitmap32& target, const Bitmap32& a, const Bitmap32& b, std::uint8_t factor,
                      const Bitmap32* mask) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return;
  // The mask must cover A, since it is read at A's coordinates.
  if (mask != nullptr && (mask->Width() < a.Width() || mask->Height() < a.Height())) return;
  // The area written is the part of A (and so of B) that also lies inside the target.
  const int w = std::min(a.Width(), target.Width()), h = std::min(a.Height(), target.Height());
  for (int y = 0; y < h; ++y) {
    const std::uint32_t *pa = a.Row(y), *pb = b.Row(y), *pm = mask != nullptr ? mask->Row(y) : nullptr;
    std::uint32_t* pt = target.Row(y);
    for (int x = 0; x < w; ++x) {
      // Without a mask, factor fills all four bytes, so every channel gets one weight: 255 leaves
      // nearly A, 0 gives B.
      const std::uint32_t wm = pm != nullptr ? pm[x] : 0x01010101u * factor;
      pt[x] = MakePixel(Lerp256(PixelB(pa[x]), PixelB(pb[x]), PixelB(wm)),
                        Lerp256(PixelG(pa[x]), PixelG(pb[x]), PixelG(wm)),
                        Lerp256(PixelR(pa[x]), PixelR(pb[x]), PixelR(wm)), PixelA(pt[x]));
    }
  }
}

void BlendBitmapsByMask(Bitmap32& p, const Bitmap32& q, const Bitmap32& m, const PixelRect& rect) {
  // Intersecting with all three bounds lets the loops index rows directly; pixels of P outside
  // rect are untouched.
  const PixelRect r = rect.Intersect(p.Bounds()).Intersect(q.Bounds()).Intersect(m.Bounds());
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* pp = p.Row(y);
    const std::uint32_t *pq = q.Row(y), *pm = m.Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      // A mask byte of 0 gives Q and 255 keeps nearly P; P's alpha is kept.
      pp[x] = MakePixel(Lerp256(PixelB(pp[x]), PixelB(pq[x]), PixelB(pm[x])),
                        Lerp256(PixelG(pp[x]), PixelG(pq[x]), PixelG(pm[x])),
                        Lerp256(PixelR(pp[x]), PixelR(pq[x]), PixelR(pm[x])), PixelA(pp[x]));
    }
  }
}

namespace {

// Copies sourceRect to (x, y), clipped, leaving out pixels whose colour is the
// key; alphaBits are set in every copied pixel.
void CopyExceptKey(Bitmap32& target, const Bitmap32& source, int x, int y, PixelRect s, TColor key,
                   std::uint32_t alphaBits) {
  // s is a by-value copy, so clipping it leaves the caller's rectangle alone.
  if (!ClipCopy(x, y, s, target, source)) return;
  const std::uint32_t k = ColorToPixel(key) & 0xFFFFFFu;
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
    std::uint32_t* dst = target.Row(y + row) + x;
    for (int col = 0; col < s.Width(); ++col) {
      // alphaBits of 0xFF000000 makes copied pixels opaque; 0 keeps the source alpha.
      if ((src[col] & 0xFFFFFFu) != k) dst[col] = src[col] | alphaBits;
    }
  }
}

}  // namespace

void CopyBitmapExceptKey(Bitmap32& target, const Bitmap32& source, int x, TColor key, int y) {
  // The whole source is copied, and copied pixels become opaque.
  CopyExceptKey(target, source, x, y, source.Bounds(), key, 0xFF000000u);
}

void CopyGlyphExceptKey(Bitmap32& target, const Bitmap32& source, int x, TColor key, const PixelRect& sourceRect,
                        int y) {
  // alphaBits 0 keeps each glyph pixel's own alpha.
  CopyExceptKey(target, source, x, y, sourceRect, key, 0);
}

void CopyMaskPart(Bitmap32& target, const Bitmap32& source, int x, bool fromCache, const TParentCacheRef& cache,
                  TColor key, const PixelRect& sourceRect, int y) {
  PixelRect s = sourceRect;
  if (!ClipCopy(x, y, s, target, source)) return;
  const std::uint32_t k = ColorToPixel(key) & 0xFFFFFFu;
  // When the target is the cache bitmap, key pixels are not read back from it; they are simply
  // left out.
  const bool intoCache = cache.Bitmap == &target;
  // The fill colour is made opaque; only the not-ready branch uses it.
  const std::uint32_t fill = ColorToPixel(ResolveColor(cache.FillColor)) | 0xFF000000u;
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
    std::uint32_t* dst = target.Row(y + row) + x;
    for (int col = 0; col < s.Width(); ++col) {
      const std::uint32_t p = src[col];
      const bool isKey = (p & 0xFFFFFFu) == k;
      // The first match wins. With no ready cache, key pixels take the fill and other pixels keep
      // their alpha. If the cache is ready but fromCache is off, key pixels are left out. With
      // fromCache, copied pixels are made opaque and key pixels come from the cache, unless the
      // target is the cache.
      if (!cache.Ready) {
        dst[col] = isKey ? fill : p;
      } else if (!fromCache) {
        if (!isKey) dst[col] = p;
      } else if (intoCache) {
        if (!isKey) dst[col] = p | 0xFF000000u;
      } else if (!isKey) {
        dst[col] = p | 0xFF000000u;
      } else if (cache.Bitmap != nullptr) {
        // The cache coordinate is the target position plus the cache offset, as in BlendLoop.
        const int cx = x + col + cache.X, cy = y + row + cache.Y;
        if (cache.Bitmap->Contains(cx, cy)) dst[col] = cache.Bitmap->Pixel(cx, cy) | 0xFF000000u;
      }
    }
  }
}

void PaintMaskPartsAlpha(const PixelRect& targetRect, const PixelRect& sourceRect, Bitmap32& target,
                         const TsMaskData& mask, bool fromCache, const TParentCacheRef& cache, const Bitmap32& source) {
  int x, y;
  PixelRect s;
  if (!ClipPair(targetRect, sourceRect, target, source, x, y, s)) return;
  // The weight for a row sits half the mask rectangle's height below it in the same source.
  const int half = mask.MaskRect.Height() / 2;
  // The cache is read only when all three conditions hold; otherwise key pixels stay untouched.
  const bool takeCache = fromCache && cache.Ready && cache.Bitmap != nullptr;
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* src = source.Row(s.Top + row) + s.Left;
    std::uint32_t* dst = target.Row(y + row) + x;
    for (int col = 0; col < s.Width(); ++col) {
      const std::uint32_t p = src[col];
      if (IsKey24(p)) {
        const int cx = x + col + cache.X, cy = y + row + cache.Y;
        if (takeCache && cache.Bitmap->Contains(cx, cy)) dst[col] = cache.Bitmap->Pixel(cx, cy) | 0xFF000000u;
        continue;
      }
      // A weight outside the image reads as 0: the source shows.
      const unsigned w = PixelB(source.Pixel(s.Left + col, s.Top + row + half));
      const std::uint32_t d = dst[col];
      // A weight of 0 gives the source colour and 255 keeps nearly the target; the alpha is always
      // 255.
      dst[col] = MakePixel(Lerp256(int(PixelB(d)), int(PixelB(p)), w), Lerp256(int(PixelG(d)), int(PixelG(p)), w),
                           Lerp256(int(PixelR(d)), int(PixelR(p)), w), 255);
    }
  }
}

void CopyByteChannel(Bitmap32& bitmap32, Bitmap8& bitmap8, int n, bool toBytes) {
  if (n < 0 || n > 3) return;
  const int shift = 8 * n;
  // keep clears byte n: for n = 3 it is 0x00FFFFFF, so writing back replaces alpha only.
  const std::uint32_t keep = ~(0xFFu << shift);
  // Only the overlap of the two bitmaps is touched; rows of a larger one keep their pixels.
  const int width = std::min(bitmap32.Width(), bitmap8.Width());
  const int height = std::min(bitmap32.Height(), bitmap8.Height());
  for (int y = 0; y < height; ++y) {
    std::uint32_t* wide = bitmap32.Row(y);
    std::uint8_t* bytes = bitmap8.Row(y);
    for (int x = 0; x < width; ++x) {
      if (toBytes)
        bytes[x] = std::uint8_t(wide[x] >> shift);
      else
        wide[x] = (wide[x] & keep) | (std::uint32_t{bytes[x]} << shift);
    }
  }
}

void FillRoundRect(Bitmap32& bitmap, const PixelRect& rect, int cornerSize, std::uint32_t pixel) {
  const PixelRect r = rect.Intersect(bitmap.Bounds());
  // A negative cornerSize gives radius 0, and then the test at 424 never skips a pixel.
  const double radius = std::max(cornerSize, 0) / 2.0;
  // The edges come from the unclipped rect, so a clipped rectangle keeps its corners in place.
  const double left = rect.Left + radius, right = rect.Right - radius;
  const double top = rect.Top + radius, bottom = rect.Bottom - radius;
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
    const double cy = y + 0.5;
    for (int x = r.Left; x < r.Right; ++x) {
      const double cx = x + 0.5;
      // In a corner square: inside only within the corner's ellipse.
      const double dx = cx < left ? left - cx : cx > right ? cx - right : 0;
      const double dy = cy < top ? top - cy : cy > bottom ? cy - bottom : 0;
      // Distances are measured from pixel centres. Example: rect 0..10 and cornerSize 4 give
      // radius 2. Pixel (0,0) has dx = dy = 1.5, and 4.5 > 4, so it is skipped. Pixel (1,0) has
      // 0.25 + 2.25 ≤ 4, so it is filled.
      if (dx > 0 && dy > 0 && dx * dx + dy * dy > radius * radius) continue;
      row[x] = pixel;
    }
  }
}

void PaintRoundedShadow(Bitmap32& bitmap, const PixelRect& rect, int strength, int cornerRadius, int depth,
                        TColor color) {
  const PixelRect area = rect.Intersect(bitmap.Bounds());
  const int width = area.Width(), height = area.Height();
  if (width <= 0 || height <= 0) return;
  Bitmap32 work(width, height), mask(width, height);
  // The area is copied out, so the mask and blend work at origin 0 and only the clipped area
  // changes.
  for (int y = 0; y < height; ++y) std::copy_n(bitmap.Row(area.Top + y) + area.Left, width, work.Row(y));
  // A white mask keeps the pixels nearly as they are wherever no rounded rectangle reaches.
  mask.Fill(0xFFFFFFFFu);
  // Capping at half the smaller side keeps the nested rectangles from turning inside out.
  const int steps = std::max(std::min({width / 2, height / 2, depth}), 0);
  const int radius = std::max(std::min({width / 2, height / 2, cornerRadius}), 0);
  const unsigned a = unsigned(std::clamp(strength, 0, 100) * 255 / 100) & 0xFF;
  unsigned grey = 255;
  for (int i = 0; i <= steps; ++i) {
    FillRoundRect(mask, {i, i, width - i, height - i}, radius, MakePixel(grey, grey, grey, 255));
    grey = a + unsigned(std::nearbyint((255.0 - a) / (steps + 1) * (steps - i)));
  }
  // The innermost rectangle is painted again with grey = a, the strength level.
  FillRoundRect(mask, {steps, steps, width - steps, height - steps}, radius, MakePixel(grey, grey, grey, 255));
  // Mask 255 keeps nearly the pixel, and lower greys pull it towards the colour.
  BlendColorByMask(work, mask, color);
  for (int y = 0; y < height; ++y) std::copy_n(work.Row(y), width, bitmap.Row(area.Top + y) + area.Left);
}

namespace {

// The filter's reach in source pixels at scale 1; triangle, Hermite and any other kind reach 1.0.
double FilterSupport(int kind) {
  switch (kind) {
    case rfBox: return 0.51;
    case rfBell: return 1.5;
    case rfBSpline:
    case rfMitchell: return 2.0;
    default: return 1.0;
  }
}

// This is called only with |d| below the support; the box filter is handled in WeightTable
// instead.
double FilterValue(int kind, double x) {
  switch (kind) {
    case rfHermite: return (2 * x - 3) * x * x + 1;
    case rfBell: return x < 0.5 ? 0.75 - x * x : 0.5 * (x - 1.5) * (x - 1.5);
    case rfBSpline: return x < 1 ? x * x * (x / 2 - 1) + 2.0 / 3 : (2 - x) * (2 - x) * (2 - x) / 6;
    case rfMitchell:
      return x < 1 ? x * x * (7.0 / 6 * x - 2) + 8.0 / 9 : x * x * (-7.0 / 18 * x + 2) - 10.0 / 3 * x + 16.0 / 9;
    default: return 1 - x;  // triangle
  }
}

struct Tap {
  int index;
  // In 16.16 fixed point, 65536 means weight 1.0.
  int weight;  // 16.16
};

// For each target position, the source positions and weights that make it.
std::vector<std::vector<Tap>> WeightTable(int sourceSize, int targetSize, int kind) {
  // When shrinking, c < 1 widens the reach by 1/c and scales each weight by c. Example: 100 to 50
  // gives c = 0.5, so a triangle reaches 2 source pixels.
  const double c = targetSize < sourceSize ? double(targetSize) / sourceSize : 1.0;
  const double support = FilterSupport(kind), radius = support / c;
  std::vector<std::vector<Tap>> table(targetSize);
  for (int i = 0; i < targetSize; ++i) {
    // Target position i maps to source position f without a half-pixel offset. Example: 100 to 50,
    // i = 10 gives f = 20.
    const double f = double(sourceSize) * i / targetSize;
    for (int j = int(std::floor(f - radius)); j <= int(std::ceil(f + radius)); ++j) {
      const double d = (f - j) * c;
      double w;
      if (kind == rfBox) {
        // The box takes the half-open interval (-0.5, 0.5], so a tap on the boundary counts once.
        w = d > -0.5 && d <= 0.5 ? 1 : 0;
      } else {
        w = std::fabs(d) < support ? FilterValue(kind, std::fabs(d)) : 0;
      }
      // Zero-weight taps are dropped, so each list holds only contributing pixels.
      if (w == 0) continue;
      // Taps outside the picture are mirrored back into it; a wide filter on a
      // small picture can reach past the mirror too, so the result is clamped.
      int k = j < 0 ? -j : j;
      // Example: size 5 maps j = -2 to 2 and j = 6 to 2*5 - 1 - 6 = 3.
      if (k >= sourceSize) k = 2 * sourceSize - 1 - k;
      k = std::clamp(k, 0, sourceSize - 1);
      table[i].push_back({k, int(std::lround(w * c * 65536))});
    }
  }
  return table;
}

// Negative sums from filters with negative lobes give 0, and anything from 255.0 up gives 255.
// Example: 0x800000 gives 128.
std::uint8_t Clamp16(int v) { return v < 0 ? 0 : v >= 0xFF0001 ? 255 : std::uint8_t(v >> 16); }

// One pass: count lines of length sourceLength become lines of targetLength;
// read(line, position) and write(line, position) address the pixels.
template <typename Read, typename Write>
void ResamplePass(const std::vector<std::vector<Tap>>& table, int lines, bool alpha, Read read, Write write) {
  for (int line = 0; line < lines; ++line) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      int b = 0, g = 0, r = 0, a = 0;
      for (const Tap& t : table[i]) {
        const std::uint32_t p = read(line, t.index);
        b += t.weight * int(PixelB(p)), g += t.weight * int(PixelG(p)), r += t.weight * int(PixelR(p));
        if (alpha) a += t.weight * int(PixelA(p));
      }
      // Without alpha, each written pixel gets alpha 0.
      write(line, int(i), MakePixel(Clamp16(b), Clamp16(g), Clamp16(r), alpha ? Clamp16(a) : 0));
    }
  }
}

}  // namespace

void SmoothResample(const Bitmap32& source, Bitmap32& target, int newWidth, int filter, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0) return;
  if (source.Width() < 2 || source.Height() < 2) throw PictureError("Source bitmap is too small");
  if (newWidth == source.Width() && newHeight == source.Height()) {
    // At the same size the source is copied, or left alone when target is source.
    if (&target != &source) target.Assign(source);
    return;
  }
  // Alpha is weighed only for a 32-bit source; the result's PixelFormat says which case applied.
  const bool alpha = source.PixelFormat == TPixelFormat::pf32bit;
  // The horizontal pass runs first, into a bitmap newWidth wide and as high as the source.
  Bitmap32 work(newWidth, source.Height());
  const auto horizontal = WeightTable(source.Width(), newWidth, filter);
  ResamplePass(
      horizontal, source.Height(), alpha, [&](int y, int x) { return source.Row(y)[x]; },
      [&](int y, int x, std::uint32_t p) { work.Row(y)[x] = p; });
  Bitmap32 result(newWidth, newHeight);
  const auto vertical = WeightTable(source.Height(), newHeight, filter);
  // In the vertical pass a line is a column x and a position is a row y.
  ResamplePass(
      vertical, newWidth, alpha, [&](int x, int y) { return work.Row(y)[x]; },
      [&](int x, int y, std::uint32_t p) { result.Row(y)[x] = p; });
  result.PixelFormat = alpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  // The result is built apart and moved in last, so target may be the source itself.
  target = std::move(result);
}

Bitmap32 FitPicture(const Bitmap32& source, int width, int height, int filter) {
  Bitmap32 result;
  if (width <= 0 || height <= 0 || source.Empty()) return result;
  // From 2x2 upwards, SmoothResample cannot throw; it also handles the same-size copy.
  if (source.Width() >= 2 && source.Height() >= 2) {
    SmoothResample(source, result, width, filter, height);
    return result;
  }
  result.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    // 64-bit products keep y * height from overflowing. Example: a 1x5 source brought to 3x10
    // reads row 3 * 5 / 10 = 1 for y = 3.
    const std::uint32_t* from = source.Row(int(std::int64_t(y) * source.Height() / height));
    for (int x = 0; x < width; ++x) result.Row(y)[x] = from[std::int64_t(x) * source.Width() / width];
  }
  result.PixelFormat = source.PixelFormat;
  return result;
}

void ApplyBackgroundEffect(Bitmap32& bitmap, std::uint8_t flags, TColor parentColor, int offsetX, int offsetY,
                           const TParentCacheRef& cache) {
  // The grey comes before the parent mix, so the parent shows in its own colours.
  if ((flags & 2) != 0) GrayscaleBitmap(bitmap);
  if ((flags & 1) == 0) return;
  if (cache.Ready && cache.Bitmap != nullptr) {
    // The part of the cache under the bitmap is its own bounds moved by the cache offset plus
    // offsetX and offsetY.
    const PixelRect under = bitmap.Bounds().Offset(cache.X + offsetX, cache.Y + offsetY);
    // Factor 0.4 gives 0.6 of the cache plus 0.4 of the bitmap. Cache pixels equal to KeyPixel are
    // left out.
    BlendRectExceptKey(bitmap, 0, 0, KeyPixel, 0.4, under, *cache.Bitmap);
  } else {
    const TColor colour = cache.FillColor == KeyColor ? parentColor : cache.FillColor;
    TintRectPercent(bitmap, bitmap.Bounds(), 50, colour);
  }
}

void FixMissingAlpha(Bitmap32& bitmap) {
  std::uint32_t* p = bitmap.Data();
  const std::size_t n = bitmap.PixelCount();
  // The n == 0 test also keeps the read of row Height() - 1 from running on an empty bitmap.
  if (n == 0 || std::any_of(p, p + n, [](std::uint32_t v) { return PixelA(v) != 0; })) return;
  const std::uint32_t transparent = bitmap.Pixel(0, bitmap.Height() - 1) & 0xFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    // Pixels of the reference colour keep alpha 0, while the others become opaque with unchanged
    // colour.
    if ((p[i] & 0xFFFFFFu) != transparent) p[i] |= 0xFF000000u;
  }
}

std::vector<PixelRect> KeyColorRuns(const Bitmap32& bitmap, TColor key) {
  std::vector<PixelRect> runs;
  const std::uint32_t k = ColorToPixel(key) & 0xFFFFFFu;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint32_t* row = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width();) {
      if ((row[x] & 0xFFFFFFu) != k) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < bitmap.Width() && (row[x] & 0xFFFFFFu) == k) ++x;
      // Each maximal run is one rectangle. Example: key pixels at columns 2..4 of row y give {2,
      // y, 5, y + 1}.
      runs.push_back({start, y, x, y + 1});
    }
  }
  return runs;
}

void CollectMaskCornerRects(std::vector<PixelRect>& rects, int width, const TsMaskData& mask, bool bottom,
                            int rowOffset) {
  const Bitmap32* image = mask.OwnImage ? mask.OwnImage.get() : mask.Manager ? mask.Manager->MasterImage() : nullptr;
  if (image == nullptr) return;
  const int frameWidth = MaskImageWidth(mask), frameHeight = MaskImageHeight(mask);
  // A negative margin counts as 0 rows, and then the function returns.
  const int rows = std::max(0, int(bottom ? mask.MarginBottom : mask.MarginTop));
  // Bottom rows are counted back from the end of the first frame, frameHeight rows below
  // MaskRect.Top.
  const int first = mask.MaskRect.Top + (bottom ? frameHeight - rows : 0);
  // All rows needed must lie inside the image; otherwise nothing is added.
  if (rows == 0 || first < 0 || first + rows > image->Height()) return;
  // Margins are clamped to the frame, so the column reads stay inside it.
  const int left = std::clamp(int(mask.MarginLeft), 0, frameWidth);
  const int right = std::clamp(int(mask.MarginRight), 0, frameWidth);
  const std::uint32_t k = ColorToPixel(KeyColor);
  // The runs of one row between columns from and to of the frame, placed
  // shift columns further.
  const auto collect = [&](int y, int row, int from, int to, int shift) {
    for (int c = from; c < to;) {
      if ((image->Pixel(mask.MaskRect.Left + c, y) & 0xFFFFFFu) != k) {
        ++c;
        continue;
      }
      const int start = c;
      while (c < to && (image->Pixel(mask.MaskRect.Left + c, y) & 0xFFFFFFu) == k) ++c;
      // Rows are numbered from the first row read (0), plus rowOffset.
      rects.push_back({start + shift, row + rowOffset, c + shift, row + rowOffset + 1});
    }
  };
  for (int row = 0; row < rows; ++row) {
    collect(first + row, row, 0, left, 0);
    // The right-margin columns are moved so that they end at the window's width. Example:
    // frameWidth 30, right 5 and width 200 put frame columns 25..29 at 195..199.
    collect(first + row, row, frameWidth - right, frameWidth, width - frameWidth);
  }
}

}  // namespace lv
