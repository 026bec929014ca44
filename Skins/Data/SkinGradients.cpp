#include "SkinGradients.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace lv {

namespace {

std::atomic<TriangleGradientPainter> g_trianglePainter{nullptr};

constexpr std::uint32_t kNoPixel = 0;  // a line entry no band painted (painted pixels have alpha 255)

std::uint32_t OpaquePixel(TColor color) { return ColorToPixel(color) | 0xFF000000u; }

// One band from `from` to `to` (inclusive) of the line: each channel grows
// from the first colour by equal single-precision steps, rounded half to even.
void FillBand(std::vector<std::uint32_t>& line, int from, int to, TColor c1, TColor c2) {
  if (c1 == c2) {
    std::fill(line.begin() + from, line.begin() + to + 1, OpaquePixel(c1));
    return;
  }
  const std::uint32_t p1 = ColorToPixel(c1), p2 = ColorToPixel(c2);
  const float n = static_cast<float>(to - from);
  float b = float(PixelB(p1)), g = float(PixelG(p1)), r = float(PixelR(p1));
  const float db = (float(PixelB(p2)) - b) / n, dg = (float(PixelG(p2)) - g) / n, dr = (float(PixelR(p2)) - r) / n;
  const auto byte = [](float v) { return static_cast<unsigned>(std::clamp(std::nearbyint(v), 0.0f, 255.0f)); };
  for (int i = from; i <= to; ++i) {
    line[size_t(i)] = MakePixel(byte(b), byte(g), byte(r), 255);
    b += db;
    g += dg;
    r += dr;
  }
}

// The colours along the gradient's direction for a rectangle `length` pixels
// long in it (rows for mode 0, columns for mode 1), index 0 at its start.
// Entries no band reaches stay kNoPixel.
std::vector<std::uint32_t> GradientLine(const TsGradArray& stops, int length) {
  std::vector<std::uint32_t> line(size_t(std::max(length, 0)), kNoPixel);
  if (length <= 0 || stops.empty()) return line;
  const bool vertical = stops.front().Mode == 0;
  const int last = length - 1;
  int start = 0;
  for (size_t k = 0; k < stops.size(); ++k) {
    const TsGradPie& stop = stops[k];
    int end;
    if (k + 1 == stops.size())
      end = last;
    else if (vertical)
      end = std::min(start + length * stop.Percent / 100, last);
    else
      end = std::min(static_cast<int>(std::nearbyint(stop.Percent * double(length) / 100.0 + start)), last);
    if (end - start <= 0) continue;
    FillBand(line, start, end, stop.Color1, stop.Color2);
    start = end;  // the next band paints over this one's last entry
  }
  return line;
}

PixelRect ClipToBitmap(const PixelRect& rect, const Bitmap32& bitmap) { return rect.Intersect(bitmap.Bounds()); }

}  // namespace

void SetTriangleGradientPainter(TriangleGradientPainter painter) { g_trianglePainter = painter; }

TGradientMesh GradientMeshColors(const TsGradArray& stops) {
  TGradientMesh colors{};
  for (size_t k = 0; k < colors.size(); ++k)
    colors[k] = k < stops.size() ? stops[k].Color1 : (k == 0 ? 0 : colors[k - 1]);
  return colors;
}

void FillGradientStops(Bitmap32& bitmap, const PixelRect& rect, const TsGradArray& stops) {
  const PixelRect r = ClipToBitmap(rect, bitmap);
  if (r.IsEmpty() || stops.empty()) return;
  switch (stops.front().Mode) {
    case 0: {
      const auto line = GradientLine(stops, r.Height());
      for (int y = r.Top; y < r.Bottom; ++y)
        if (const std::uint32_t p = line[size_t(y - r.Top)]; p != kNoPixel)
          std::fill(bitmap.Row(y) + r.Left, bitmap.Row(y) + r.Right, p);
      break;
    }
    case 1: {
      const auto line = GradientLine(stops, r.Width());
      std::uint32_t* top = bitmap.Row(r.Top);
      for (int x = r.Left; x < r.Right; ++x)
        if (const std::uint32_t p = line[size_t(x - r.Left)]; p != kNoPixel) top[x] = p;
      for (int y = r.Top + 1; y < r.Bottom; ++y) std::copy(top + r.Left, top + r.Right, bitmap.Row(y) + r.Left);
      break;
    }
    case 2:
      if (const TriangleGradientPainter painter = g_trianglePainter) painter(bitmap, r, GradientMeshColors(stops));
      break;
    default:
      break;
  }
}

void FillGradientWithTexture(Bitmap32& bitmap, const PixelRect& rect, const TsGradArray& stops, std::uint8_t factor,
                             const PixelRect& textureRect, const Bitmap32& texture) {
  const PixelRect r = ClipToBitmap(rect, bitmap);
  if (r.IsEmpty() || stops.empty() || stops.front().Mode > 1 || stops.front().Mode < 0) return;
  // The tile stays inside the texture; a tile of no pixels paints nothing.
  const PixelRect tile = (textureRect.IsEmpty() ? texture.Bounds() : textureRect).Intersect(texture.Bounds());
  if (tile.IsEmpty()) return;
  const bool vertical = stops.front().Mode == 0;
  const auto line = GradientLine(stops, vertical ? r.Height() : r.Width());
  const int k = factor;
  const auto mix = [k](unsigned t, unsigned g) {
    return static_cast<unsigned>((k * (int(t) - int(g)) + int(g) * 256) >> 8);
  };
  const auto paintRow = [&](int y) {
    std::uint32_t* row = bitmap.Row(y);
    const std::uint32_t* texels = texture.Row(tile.Top + (y - r.Top) % tile.Height());
    for (int x = r.Left; x < r.Right; ++x) {
      const std::uint32_t g = line[size_t(vertical ? y - r.Top : x - r.Left)];
      if (g == kNoPixel) continue;
      const std::uint32_t t = texels[tile.Left + (x - r.Left) % tile.Width()];
      row[x] = MakePixel(mix(PixelB(t), PixelB(g)), mix(PixelG(t), PixelG(g)), mix(PixelR(t), PixelR(g)), 255);
    }
  };
  if (vertical) {
    for (int y = r.Top; y < r.Bottom; ++y) paintRow(y);
    return;
  }
  // Horizontal bands repeat every tile height: one block is computed and copied down.
  const int block = std::min(tile.Height(), r.Height());
  for (int y = r.Top; y < r.Top + block; ++y) paintRow(y);
  for (int y = r.Top + block; y < r.Bottom; ++y)
    std::copy(bitmap.Row(y - block) + r.Left, bitmap.Row(y - block) + r.Right, bitmap.Row(y) + r.Left);
}

}  // namespace lv
