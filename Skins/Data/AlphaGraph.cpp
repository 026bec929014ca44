/*
 * Pixel-level painting on Bitmap32 pictures: colour values resolved through an installable hook, a
 * clipped accessor of one bitmap, a constant-alpha blend between two bitmaps, and fills of
 * rectangles, frames, alpha bytes and tints. TacFast32 and TacFastSum32 hold only the pointers
 * that Attach sets, so each bitmap must outlive its use through them. A failed Attach clears those
 * pointers, and every later call then does nothing. FillBitmapRect32 goes through TacFast32 and so
 * keeps its 2 x 2 minimum, while FillAlphaByte and TintRectPercent work on the bitmap directly.
 */
#include "AlphaGraph.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

// Null until SetSystemColorResolver installs one; every ResolveColor call shares it.
SystemColorResolver g_resolver = nullptr;

}  // namespace

void SetSystemColorResolver(SystemColorResolver resolver) { g_resolver = resolver; }

TColor ResolveColor(TColor color) {
  // Only values with bit 31 set (negative as TColor) go to the resolver. Its result and every
  // other value lose their top byte, so 0x12345678 comes back as 0x345678.
  if (color < 0 && g_resolver != nullptr) return g_resolver(color) & 0xFFFFFF;
  return color & 0xFFFFFF;
}

bool TacFast32::Attach(Bitmap32& bitmap) {
  if (bitmap.Width() < 2 || bitmap.Height() < 2) {
    bitmap_ = nullptr;
    width_ = height_ = 0;
    return false;
  }
  bitmap_ = &bitmap;
  width_ = bitmap.Width();
  height_ = bitmap.Height();
  return true;
}

TColor TacFast32::GetPixel(int x, int y) const {
  return bitmap_ != nullptr ? PixelToColor(bitmap_->Pixel(x, y)) : 0;
}

// The colour's top byte becomes the alpha byte, so a plain 24-bit colour is written with alpha 0.
void TacFast32::SetPixel(int x, int y, TColor color) {
  if (bitmap_ != nullptr) bitmap_->SetPixel(x, y, ColorToPixel(color));
}

void TacFast32::FillRect(const PixelRect& rect, std::uint32_t pixel) {
  if (bitmap_ != nullptr) bitmap_->FillRect(rect, pixel | 0xFF000000u);
}

bool TacFastSum32::Attach(const Bitmap32& source, Bitmap32& destination) {
  if (source.Width() < 2 || source.Height() < 2 || destination.Width() < 2 || destination.Height() < 2) {
    source_ = nullptr;
    destination_ = nullptr;
    return false;
  }
  source_ = &source;
  destination_ = &destination;
  return true;
}

void TacFastSum32::BlendRect() {
  if (source_ == nullptr) return;
  // Destination row y reads source row y - DstRect.Bottom + SrcRect.Bottom,
  // column x reads x - DstRect.Left + SrcRect.Left; both must be inside their
  // rectangle and bitmap.
  const int dy = SrcRect.Bottom - DstRect.Bottom, dx = SrcRect.Left - DstRect.Left;
  // For DstRect {0,0,10,10} and SrcRect {5,20,15,30}, dx is 5 and dy is 20: destination row 9
  // reads source row 29, and destination column 0 reads source column 5.
  const PixelRect source = SrcRect.Intersect(source_->Bounds()).Offset(-dx, -dy);
  const PixelRect r = DstRect.Intersect(destination_->Bounds()).Intersect(source);
  // Alpha weights the destination, and all four bytes, alpha included, are mixed. With Alpha 128,
  // d 200 and s 100: (25600 + 12700 + 127) >> 8 gives 150.
  const unsigned keep = Alpha, take = 255u - Alpha;
  for (int y = r.Bottom - 1; y >= r.Top; --y) {
    auto* d = reinterpret_cast<std::uint8_t*>(destination_->Row(y) + r.Left);
    const auto* s = reinterpret_cast<const std::uint8_t*>(source_->Row(y + dy) + r.Left + dx);
    for (int i = 0, n = 4 * r.Width(); i < n; ++i)
      d[i] = static_cast<std::uint8_t>((d[i] * keep + s[i] * take + 127) >> 8);
  }
}

void FillBitmapRect32(Bitmap32& bitmap, const PixelRect& rect, TColor color) {
  TacFast32 fast;
  if (fast.Attach(bitmap)) fast.FillRect(rect, ColorToPixel(color));
}

// The bands do not overlap. For r {0,0,10,10} with left 1, top 2, right 3 and bottom 4 they are
// {0,0,10,2}, {0,2,1,10}, {1,6,10,10} and {7,2,10,6}.
void FillFrameBands(Bitmap32& bitmap, const PixelRect& r, int left, int top, int right, int bottom, TColor color) {
  FillBitmapRect32(bitmap, {r.Left, r.Top, r.Right, r.Top + top}, color);
  FillBitmapRect32(bitmap, {r.Left, r.Top + top, r.Left + left, r.Bottom}, color);
  FillBitmapRect32(bitmap, {r.Left + left, r.Bottom - bottom, r.Right, r.Bottom}, color);
  FillBitmapRect32(bitmap, {r.Right - right, r.Top + top, r.Right, r.Bottom - bottom}, color);
}

void FillAlphaByte(Bitmap32& bitmap, const PixelRect& rect, std::uint8_t alpha, bool skipKey) {
  const PixelRect r = rect.Intersect(bitmap.Bounds());
  const std::uint32_t a = std::uint32_t{alpha} << 24;
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      // The test is on the whole pixel, so a key-coloured pixel whose alpha is not 0 still gets
      // the new alpha.
      if (skipKey && row[x] == KeyPixel) continue;
      row[x] = (row[x] & 0x00FFFFFFu) | a;
    }
  }
}

void TintRectPercent(Bitmap32& bitmap, const PixelRect& rect, std::uint8_t percent, TColor color) {
  // Right and Bottom count as inclusive. On a bitmap 10 pixels wide, Right 4 covers column 4, and
  // Right 20 stops at column 9.
  const PixelRect r{std::max(rect.Left, 0), std::max(rect.Top, 0), std::min(rect.Right, bitmap.Width() - 1) + 1,
                    std::min(rect.Bottom, bitmap.Height() - 1) + 1};
  if (r.IsEmpty()) return;
  const std::uint32_t c = ColorToPixel(ResolveColor(color));
  // e weights the pixel and f the colour. A percent above 100 makes f negative, and the clamp
  // keeps each byte in 0 to 255. Percent 25 on byte 200 with colour byte 0 gives 50.
  const double e = percent / 100.0, f = 1.0 - e;
  const auto mix = [e, f](unsigned p, unsigned k) {
    return static_cast<unsigned>(std::clamp(std::nearbyint(e * p + f * k), 0.0, 255.0));
  };
  for (int y = r.Top; y < r.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
    for (int x = r.Left; x < r.Right; ++x) {
      const std::uint32_t p = row[x];
      row[x] = MakePixel(mix(PixelB(p), PixelB(c)), mix(PixelG(p), PixelG(c)), mix(PixelR(p), PixelR(c)), PixelA(p));
    }
  }
}

}  // namespace lv
