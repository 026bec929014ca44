/*
 * Computes the shape and pixels of the custom-drawn hint windows without any window: preset looks,
 * the window's size around its text, its place on the monitor, the body rectangle and tail, grey
 * shape masks, shadows, borders, the background, the layered image and the fade-in alphas. Masks
 * are white bitmaps with the hint's shape filled in a grey. Pure white means outside and anything
 * darker means inside. The shadow darkening, border tracing and layered composition all read masks
 * that way. Every mask, shadow and border finds the body through ShapeBody, so a shape's width,
 * height and tail corner must match those the window was sized and placed with.
 */
#include "HintGeometry.h"

#include <algorithm>
#include <cmath>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "SkinGradients.h"
#include "SkinPack.h"
#include "SkinSectionPaint.h"
#include "SkinSections.h"
#include "SkinUtils.h"

namespace lv {

namespace {

// The system's tooltip background (a system colour value, resolved when painted).
constexpr TColor kInfoBk = static_cast<TColor>(0xFF000018);

// Opaque white: the outside value of every mask, and the value DarkenByMask leaves untouched.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::uint32_t GreyPixel(int grey) {
  const unsigned g = unsigned(std::clamp(grey, 0, 255));
  return MakePixel(g, g, g, 255);
}

// Truncates toward zero after clamping, so 12.7 becomes 12 and a negative size becomes 0.
int ClampExtent(double value) { return int(std::clamp(value, 0.0, double(kHintMaxExtent))); }

// The pixels whose centres lie in the ellipse inscribed in the box [left,
// right) x [top, bottom), clipped to the bitmap.
void FillEllipse(Bitmap32& bitmap, int left, int top, int right, int bottom, std::uint32_t pixel) {
  // An empty or inverted box draws nothing, which also keeps the radii below from being zero
  // divisors.
  if (right <= left || bottom <= top) return;
  const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  const PixelRect area = PixelRect{left, top, right, bottom}.Intersect(bitmap.Bounds());
  for (int y = area.Top; y < area.Bottom; ++y) {
    // Tests the pixel's centre in coordinates normalised by the radii. In a box 0..4 wide, pixel 0
    // has centre 0.5 and dx = -0.75.
    const double dy = (y + 0.5 - cy) / ry;
    std::uint32_t* row = bitmap.Row(y);
    for (int x = area.Left; x < area.Right; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      if (dx * dx + dy * dy <= 1.0) row[x] = pixel;
    }
  }
}

// The pixels whose centres lie in the triangle, clipped to the bitmap.
void FillTriangle(Bitmap32& bitmap, THintPoint a, THintPoint b, THintPoint c, std::uint32_t pixel) {
  // The maximum vertex is included, hence the +1 on the exclusive right and bottom.
  const PixelRect box = PixelRect{std::min({a.X, b.X, c.X}), std::min({a.Y, b.Y, c.Y}),
                                  std::max({a.X, b.X, c.X}) + 1, std::max({a.Y, b.Y, c.Y}) + 1}
                            .Intersect(bitmap.Bounds());
  // The sign of this cross product tells on which side of the edge p to q the point lies.
  auto side = [](THintPoint p, THintPoint q, double x, double y) {
    return (double(q.X) - p.X) * (y - p.Y) - (double(q.Y) - p.Y) * (x - p.X);
  };
  for (int y = box.Top; y < box.Bottom; ++y) {
    std::uint32_t* row = bitmap.Row(y);
    for (int x = box.Left; x < box.Right; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double d1 = side(a, b, px, py), d2 = side(b, c, px, py), d3 = side(c, a, px, py);
      // A point is inside when no two edges disagree in sign, so the triangle fills whichever way
      // its vertices wind, and points exactly on an edge count as inside.
      const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(negative && positive)) row[x] = pixel;
    }
  }
}

// Corners 0 and 2 are the ones PlaceHint uses for a window below its point, with the tail at the
// top.
bool TailAtTop(int tailCorner) { return tailCorner == 0 || tailCorner == 2; }

// The tail from the tip to the middle of the body, m pixels to each side of
// the centre line cx.
void FillTail(Bitmap32& bitmap, const PixelRect& body, THintPoint tip, int cx, int m, int tailCorner,
              std::uint32_t pixel) {
  // The tail's base sits at the body's vertical middle, so the triangle overlaps the body and no
  // gap shows. For an odd height, a top tail's base row lies one above a bottom tail's: with Top
  // 10 and Bottom 21 the rows are 15 and 16.
  const int yc = TailAtTop(tailCorner) ? body.Top + body.Height() / 2 : body.Bottom - body.Height() / 2;
  FillTriangle(bitmap, tip, {cx - m, yc}, {cx + m, yc}, pixel);
}

// Caps the number of blur rings, and so the loops that draw them, at 128.
int Rings(int shadowBlur) { return std::clamp(shadowBlur, 0, 128); }

// The look's colours as pixels (alpha 255).
std::uint32_t ColorPixel(TColor color) { return ColorToPixel(ResolveColor(color)) | 0xFF000000u; }

void SetColorKeepAlpha(std::uint32_t& pixel, TColor rgb) {
  pixel = (pixel & 0xFF000000u) | (ColorToPixel(rgb) & 0xFFFFFFu);
}

// Every pixel p of the bitmap becomes p x grey / 256 by the mask's grey; a
// white mask pixel leaves it alone (so that outside the shadow nothing is
// dimmed). Nothing when the sizes differ.
void DarkenByMask(Bitmap32& bitmap, const Bitmap32& mask) {
  if (bitmap.Width() != mask.Width() || bitmap.Height() != mask.Height()) return;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint32_t* row = bitmap.Row(y);
    const std::uint32_t* m = mask.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Masks are grey, so the blue channel stands for the whole mask pixel.
      const unsigned g = PixelB(m[x]);
      if (g == 255) continue;
      const std::uint32_t p = row[x];
      // Example: a channel of 200 under grey 128 becomes 200 * 128 >> 8 = 100. Alpha is kept.
      row[x] = MakePixel(PixelB(p) * g >> 8, PixelG(p) * g >> 8, PixelR(p) * g >> 8, PixelA(p));
    }
  }
}

// Only pure white (255 * 3 = 765) is outside; even grey 254 counts as inside.
bool IsInside(std::uint32_t pixel) { return PixelR(pixel) + PixelG(pixel) + PixelB(pixel) < 765; }

}  // namespace

// Returns true only when a preset row was applied. Standard and none set just the style, and any
// preset without a row leaves the look as it was.
bool ApplyHintPresetValues(THintLook& look, TsHintsPredefinitions preset) {
  using enum TsHintsPredefinitions;
  struct Row {
    TsHintsPredefinitions Preset;
    TsHintStyle Style;
    // An ExOffset or Radius of -1 leaves the look's own value in place.
    int BevelWidth, ExOffset, MarginH, MarginV, MaxWidth, Radius;  // -1: unchanged (ExOffset, Radius)
    TColor Color;
    int Transparency;
    TColor ColorBorderTop, ColorBorderBottom;
    int GradientPercent, ShadowBlur, ShadowOffset, ShadowTransparency;
    const char* GradientData;
  };
  using enum TsHintStyle;
  static const Row kPresets[] = {
      {shSimply, hsSimply, 1, -1, 4, 2, 240, -1, kInfoBk, 0, 0, 0, 0, 3, 6, 40, ""},
      {shGradient, hsSimply, 1, -1, 6, 3, 240, -1, 0xB6FCFA, 10, 0xFFFFFF, 0x008080, 100, 5, 6, 50,
       "167827;6865090;24;2;0;6865090;6865090;24;2;0;6865090;15400959;24;2;0;15400959;6865090;24;2;0;"
       "6865090;6865090;0;2;0"},
      {shTransparent, hsSimply, 0, -1, 13, 5, 240, -1, 0xB6FCFA, 20, 0xFFFFFF, 0x008080, 0, 3, 10, 70, ""},
      {shEllipse, hsEllipse, 1, 16, 6, 12, 240, -1, 0xC2FCFC, 5, 0x008080, 0, 100, 4, 16, 75,
       "7728127;16777215;99;0;0;16777215;16777215;0;0;0"},
      {shBalloon, hsBalloon, 6, 18, 6, 6, 240, -1, 0xC2FCFC, 10, 0x408080, 0x408080, 0, 6, 8, 70, ""},
      {shComicsGradient, hsComics, 1, 24, 15, 7, 180, 21, 0xFFB44F, 8, 0x400000, 0x400000, 100, 10, 7, 28,
       "16753188;16777215;99;0;0;16777215;16777215;0;0;0"},
      {shComicsTransparent, hsComics, 1, 19, 15, 8, 180, 13, 0xC2FCFC, 10, 0, 0, 0, 4, 7, 45, ""},
  };
  // These two presets draw no custom shape, so only the style changes.
  if (preset == shStandard || preset == shNone) {
    look.Style = preset == shStandard ? hsStandard : hsNone;
    return false;
  }
  for (const Row& row : kPresets) {
    if (row.Preset != preset) continue;
    look.Style = row.Style;
    look.BevelWidth = row.BevelWidth;
    if (row.ExOffset >= 0) look.ExOffset = row.ExOffset;
    look.MarginH = row.MarginH;
    look.MarginV = row.MarginV;
    look.MaxWidth = row.MaxWidth;
    if (row.Radius >= 0) look.Radius = row.Radius;
    look.Color = row.Color;
    look.Transparency = row.Transparency;
    look.ColorBorderTop = row.ColorBorderTop;
    look.ColorBorderBottom = row.ColorBorderBottom;
    look.GradientPercent = row.GradientPercent;
    look.ShadowBlur = row.ShadowBlur;
    look.ShadowOffset = row.ShadowOffset;
    look.ShadowTransparency = row.ShadowTransparency;
    look.GradientData = row.GradientData;
    // Every row turns the shadow on and sets Bevel 1, whatever the row holds.
    look.ShadowEnabled = true;
    look.Bevel = 1;
    return true;
  }
  return false;  // shCustom
}

// A skin-drawn hint and a hint without a shadow reserve no room for one.
int HintShadowSize(const THintLook& look, bool fromSkin) {
  return look.ShadowEnabled && !fromSkin ? std::clamp(look.ShadowOffset, 0, kHintMaxExtent) : 0;
}

// A shadow seen through a partly transparent hint grows more transparent: shadow 40 and hint 20
// give 40 + 60 * 20 / 100 = 52.
int EffectiveShadowTransparency(const THintLook& look) {
  const double shadow = std::clamp(look.ShadowTransparency, 0, 100);
  const double hint = std::clamp(look.Transparency, 0, 100);
  return int(std::lround(shadow + (100 - shadow) * hint / 100));
}

// Side is 0 left, 1 top, 2 right, 3 bottom. A border width wins over everything, then that side's
// own margin, and otherwise a third of one image's width or of one row's height.
int SkinContentMargin(const TsMaskData* mask, int side) {
  if (mask == nullptr) return 0;
  if (mask->BorderWidth >= 1) return mask->BorderWidth;
  const int margins[4] = {mask->MarginLeft, mask->MarginTop, mask->MarginRight, mask->MarginBottom};
  const int s = std::clamp(side, 0, 3);
  if (margins[s] >= 1) return margins[s];
  // A mask without its counts read counts as one image of one row.
  if (s == 0 || s == 2) return std::max(mask->MaskRect.Width(), 0) / (std::max<int>(mask->ImageCount, 1) * 3);
  return std::max(mask->MaskRect.Height(), 0) / (std::max(mask->MaskType + 1, 1) * 3);
}

THintSize HintWindowSize(const THintLook& look, const THintSizeInput& input) {
  const double s = HintShadowSize(look, input.FromSkin);
  double w = std::max(input.TextWidth, 0), h = std::max(input.TextHeight, 0);
  const bool elliptic = look.Style == TsHintStyle::hsEllipse || look.Style == TsHintStyle::hsBalloon;
  // A framed hint takes the text size as it is, without margins or the minimum ellipse width.
  if (!input.Frame) {
    if (elliptic && w < 50) w = 50;
    if (input.FromSkin) {
      const auto& m = input.SkinMargins;
      // A skin-drawn hint is padded by the skin's four margins plus 8 in each direction.
      w += double(m[0]) + m[2] + 8;
      h += double(m[1]) + m[3] + 8;
    } else {
      // Example: text 100 wide, MarginH 4 and BevelWidth 1 give 100 + 2 * (4 + 1) = 110.
      w += 2.0 * (double(look.MarginH) + look.BevelWidth);
      h += 2.0 * (double(look.MarginV) + look.BevelWidth);
    }
  }
  THintSize size;
  size.Width = ClampExtent(w + s);
  size.Height = ClampExtent(h + s);
  // A skin-drawn window gets no tail strip and no ellipse growth.
  if (input.FromSkin) return size;
  // Callout styles add ExOffset for the tail strip that HintBodyRect takes off again.
  if (IsCalloutHintStyle(look.Style)) size.Height = ClampExtent(double(size.Height) + look.ExOffset);
  // The text's rectangle fits inside the ellipse drawn around the window:
  // both sides grow along the diagonal. A window of no width or height
  // (nothing to fit) grows by nothing.
  if (elliptic && !input.Frame && size.Width > 0 && size.Height > 0) {
    const double W = size.Width, H = size.Height;
    // d is how much the diagonal exceeds the width. For 100 by 50: d = 11.80, so the extra width
    // is round(23.6) = 24, the extra height is round(5.9) = 6, and the window becomes 124 by 56.
    const double d = std::sqrt(W * W + H * H) - W;
    size.ExtraWidth = ClampExtent(std::round(W * d / H));
    size.ExtraHeight = ClampExtent(std::round(d * H / W));
    size.Width = ClampExtent(W + size.ExtraWidth);
    size.Height = ClampExtent(H + size.ExtraHeight);
  }
  return size;
}

// The corner names where the tail sits: 0 top-left puts the window below and right of the origin,
// 1 bottom-left above and right, 2 top-right below and left, 3 bottom-right above and left.
THintPlacement PlaceHint(TsHintStyle style, TsMousePosition preferred, int originX, int originY, int width,
                         int height, const PixelRect& monitor) {
  const int W = std::clamp(width, 0, kHintMaxExtent), H = std::clamp(height, 0, kHintMaxExtent);
  const bool callout = IsCalloutHintStyle(style);
  int corner = std::clamp(int(preferred), 0, 3);
  bool top = corner == 0 || corner == 2, left = corner == 0 || corner == 1;
  int x = originX, y = originY;
  if (corner == 1 || corner == 3) y -= H;
  if (corner == 2 || corner == 3) x -= W;
  bool moved = false;
  // At the bottom edge a callout flips above its point and any other style is pushed up. Either
  // way the tail moves to the bottom.
  if (y + H > monitor.Bottom) {
    y = callout ? originY - H : monitor.Bottom - H;  // a callout flips above the point
    top = false;
    moved = true;
  }
  // Checked after the bottom, so a window taller than the monitor ends up at the monitor's top.
  if (y < monitor.Top) {
    y = monitor.Top;
    top = true;
    moved = true;
  }
  // Only a callout at corner 0 flips to the left of its point; any other case is pushed back
  // inside the right edge.
  if (x + W > monitor.Right) {
    left = false;
    if (!callout || corner != 0) {
      x = monitor.Right - W;
    } else {
      corner = 2;
      x = originX - W;
    }
    moved = true;
  }
  if (x < monitor.Left) {
    x = monitor.Left;
    left = true;
    moved = true;
  }
  // The corner is rebuilt from the flags only after a move. Example: corner 0 for a callout that
  // overflows the bottom becomes corner 1.
  if (moved) corner = top ? (left ? 0 : 2) : (left ? 1 : 3);
  return {RectOfSize(x, y, W, H), corner};
}

// The body leaves a shadow strip at the right and bottom, and for callouts a strip of ExOffset at
// the tail's side. Example: 124 by 80, shadow 6, ExOffset 16, tail corner 1 gives a body of 0, 0,
// 118, 58.
PixelRect HintBodyRect(const THintLook& look, int width, int height, int shadowSize, int tailCorner,
                       bool fromSkin) {
  PixelRect body{0, 0, width - shadowSize, height - shadowSize};
  if (!fromSkin && IsCalloutHintStyle(look.Style)) {
    const int tail = std::clamp(look.ExOffset, -kHintMaxExtent, kHintMaxExtent);
    if (TailAtTop(tailCorner))
      body.Top = tail;
    else
      body.Bottom = height - shadowSize - tail;
  }
  // A negative ExOffset could push an ellipse's body past the window, so it is cut back to it.
  if (look.Style == TsHintStyle::hsEllipse) {
    body.Top = std::max(body.Top, 0);
    body.Bottom = std::min(body.Bottom, height);
  }
  return body;
}

// The tip sits 3 pixels in from the tail's corner. Any corner other than 1 to 3 gets the top-left
// tip.
THintPoint HintTailPoint(int tailCorner, int width, int height) {
  switch (tailCorner) {
    case 1: return {3, height - 3};
    case 2: return {width - 3, 3};
    case 3: return {width - 3, height - 3};
    default: return {3, 3};
  }
}

namespace {

// A layered window gets its transparency from per-pixel alpha, so its mask ignores transparency.
int MaskTransparency(int transparency, bool layered) { return layered ? 0 : std::clamp(transparency, 0, 100); }

}  // namespace

// Comics and ellipse shapes stay black below 50 % transparency; at 75 %, b = 191 gives grey 127.
// Balloons scale directly, so 50 % gives 128. Any other style is always black.
int HintMaskGrey(TsHintStyle style, int transparency, bool layered) {
  const int a = MaskTransparency(transparency, layered);
  const int b = a * 255 / 100;
  switch (style) {
    case TsHintStyle::hsComics:
    case TsHintStyle::hsEllipse: return std::clamp(2 * b - 255, 0, 255);
    case TsHintStyle::hsBalloon: return std::min(a * 256 / 100, 255);
    default: return 0;
  }
}

namespace {

Bitmap32 WhiteBitmap(int width, int height) {
  Bitmap32 bitmap(std::clamp(width, 0, kHintMaxExtent), std::clamp(height, 0, kHintMaxExtent));
  bitmap.Fill(kWhite);
  return bitmap;
}

// Shapes are always custom-drawn, so the body is taken as not from the skin.
PixelRect ShapeBody(const THintShape& shape) {
  return HintBodyRect(shape.Look, shape.Width, shape.Height, HintShadowSize(shape.Look, false), shape.TailCorner,
                      false);
}

}  // namespace

// Draws the balloon's body ellipse and a trail of shrinking bubbles toward the tail's corner. In
// shadow mode it draws concentric rings instead of one flat grey.
Bitmap32 MakeBalloonMask(const THintShape& shape, bool shadowMode) {
  Bitmap32 mask = WhiteBitmap(shape.Width, shape.Height);
  const PixelRect body = ShapeBody(shape);
  const int L = body.Left, T = body.Top, R = body.Right, B = body.Bottom;
  const int BW = body.Width(), BH = body.Height();
  const int W = shape.Width, H = shape.Height;
  const int off = std::clamp(shape.Look.ShadowOffset, -kHintMaxExtent, kHintMaxExtent);
  const int n = kBalloonBubbleCount, k = kBalloonBubbleDivisor;
  const int cx = L + BW / 2, q = BW / k, hq = BH / k;
  const int e = shadowMode ? EffectiveShadowTransparency(shape.Look) * 256 / 100
                           : std::min(MaskTransparency(shape.Look.Transparency, shape.Layered) * 256 / 100, 255);
  const int rings = shadowMode ? Rings(shape.Look.ShadowBlur) : 0;
  // Outer rings are drawn first and inner rings overwrite their centres, so the grey rises toward
  // the edge. With e 100 and 4 rings, the step is 31 and the rings go 224, 193, 162, 131, 100.
  const double step = (255.0 - e) / (rings + 1);
  for (int h = 0; h <= rings; ++h) {
    const std::uint32_t pixel = GreyPixel(e + int(std::lround((rings - h) * step)));
    FillEllipse(mask, L + h, T + h, R - h, B - h, pixel);
    int sx = 0, sy = 0, x = 0, y = 0;
    // The tail corner picks the first bubble's start (x, y) and the per-bubble step (sx, sy). Each
    // bubble moves by -sx, -sy from the one before.
    switch (shape.TailCorner) {
      case 1:
        sx = (BW / 2 - q) / (n - 1);
        sy = (B - H) / (n - 1);
        x = cx - sx / 2;
        y = B + sy + sy / 2;
        break;
      case 2:
        sx = ((q - (off + BW) / 2) / n) * 2;
        sy = (BH / 6 + T - hq) / (n + 1);
        x = cx + sx;
        y = BH / 6 + T - hq;
        break;
      case 3:
        sx = (q / 2 - (off + W - cx)) / (n - 1);
        sy = (hq - off - B - BH / 6) / (n - 1);
        x = sx / 2 + cx;
        y = B + sy + sy / 2;
        break;
      default:
        sx = (BW / 2 - q) / (n + 1);
        sy = (BH / 6 + T - hq) / (n + 1);
        x = cx - q;
        y = BH / 6 + T - hq;
        break;
    }
    for (int i = 1; i <= n; ++i) {
      // Bubble i measures 1 / (i * k) of the body, so the bubbles shrink along the trail. A ring
      // is drawn into a bubble only while its inset still leaves room, so small bubbles get fewer
      // rings.
      const int bw = BW / (i * k), bh = BH / (i * k);
      x -= sx;
      y -= sy;
      if (2 * h < bw && 2 * h < bh) FillEllipse(mask, x + h, y + h, x + bw - h, y + bh - h, pixel);
    }
  }
  return mask;
}

Bitmap32 MakeHintShapeMask(const THintShape& shape) {
  const THintLook& look = shape.Look;
  if (look.Style == TsHintStyle::hsBalloon) return MakeBalloonMask(shape, false);
  Bitmap32 mask = WhiteBitmap(shape.Width, shape.Height);
  const PixelRect body = ShapeBody(shape);
  const std::uint32_t pixel = GreyPixel(HintMaskGrey(look.Style, look.Transparency, shape.Layered));
  if (look.Style == TsHintStyle::hsComics)
    FillRoundRect(mask, body, std::clamp(look.Radius, 0, kHintMaxExtent), pixel);
  else if (look.Style == TsHintStyle::hsEllipse)
    FillEllipse(mask, body.Left, body.Top, body.Right, body.Bottom, pixel);
  else
    mask.FillRect(body, pixel);
  if (look.Style == TsHintStyle::hsComics || look.Style == TsHintStyle::hsEllipse) {
    // The tail's base is a quarter of the body's width, centred under the body.
    FillTail(mask, body, HintTailPoint(shape.TailCorner, shape.Width, shape.Height),
             body.Left + body.Width() / 2, std::max(0, body.Width() / 8), shape.TailCorner, pixel);
  }
  return mask;
}

void PaintHintShadow(Bitmap32& bitmap, const THintShape& shape) {
  const THintLook& look = shape.Look;
  // Darkens the already painted bitmap in place. Nothing happens without a shadow or without
  // pixels.
  if (!look.ShadowEnabled || bitmap.Empty()) return;
  const int s = HintShadowSize(look, false), W = bitmap.Width(), H = bitmap.Height();
  switch (look.Style) {
    case TsHintStyle::hsComics:
    case TsHintStyle::hsEllipse: {
      const int t = EffectiveShadowTransparency(look) * 255 / 100;
      const int rings = Rings(look.ShadowBlur);
      Bitmap32 mask = WhiteBitmap(W, H);
      const PixelRect body = ShapeBody(shape).Offset(s, s);
      const THintPoint tip = HintTailPoint(shape.TailCorner, shape.Width, shape.Height);
      const int width = body.Width(), height = body.Height();
      const double step = (255.0 - t) / (rings + 1);
      double k = 0;
      // k sets how much narrower each inner ring's tail becomes, from the tail strip's depth. The
      // tests avoid a zero divisor.
      if (TailAtTop(shape.TailCorner)) {
        if (body.Top + 1 != 0) k = (height / 2.0 + body.Top) / (body.Top + 1);
      } else if (H - body.Bottom + 1 != 0) {
        k = (H - (body.Bottom - height / 2.0)) / (H - body.Bottom + 1);
      }
      for (int e = 0; e <= rings; ++e) {
        const std::uint32_t pixel = GreyPixel(t + int(std::lround((rings - e) * step)));
        const PixelRect ring{body.Left + e, body.Top + e, body.Right - e, body.Bottom - e};
        if (look.Style == TsHintStyle::hsComics)
          FillRoundRect(mask, ring, std::clamp(look.Radius, 0, kHintMaxExtent), pixel);
        else
          FillEllipse(mask, ring.Left, ring.Top, ring.Right, ring.Bottom, pixel);
        // Ring 0 keeps the full tail width of width / 8. Each inner ring narrows by 2e * k, never
        // below zero.
        const double narrowing = e == 0 ? 0.0 : 2.0 * e * std::clamp(k, -1e6, 1e6);
        const int m = std::max(0, width / 8 - int(std::lround(narrowing)));
        FillTail(mask, body, tip, body.Left + width / 2 + rings, m, shape.TailCorner, pixel);
      }
      DarkenByMask(bitmap, mask);
      break;
    }
    case TsHintStyle::hsBalloon: {
      const Bitmap32 rings = MakeBalloonMask(shape, true);
      Bitmap32 mask = WhiteBitmap(W, H);
      // The balloon's rings are shifted down and right by the shadow size with alpha forced
      // opaque. The top and left strips of that width stay white and are not darkened.
      for (int y = 0; y + s < H; ++y) {
        for (int x = 0; x + s < W; ++x) mask.SetPixel(x + s, y + s, rings.Pixel(x, y) | 0xFF000000u);
      }
      DarkenByMask(bitmap, mask);
      break;
    }
    default:
      // Every other style gets a rounded rectangular shadow from (s, s) to the bitmap's corner.
      PaintRoundedShadow(bitmap, {s, s, W, H}, EffectiveShadowTransparency(look), 0, Rings(look.ShadowBlur), 0);
      break;
  }
}

// Traces a one-pixel outline inside the mask. Inside pixels on the left or top edge, or next to
// outside on the left or above, take the top colour. The rest next to outside on the right or
// below take the bottom colour, so the top colour wins where both apply. Colour changes, alpha is
// kept.
void PaintShapeBorder(Bitmap32& image, const Bitmap32& mask, TColor topColor, TColor bottomColor) {
  if (image.Empty() || image.Width() != mask.Width() || image.Height() != mask.Height()) return;
  const int W = image.Width(), H = image.Height();
  auto outside = [&mask](int x, int y) { return !IsInside(mask.Pixel(x, y)); };
  for (int y = 0; y < H; ++y) {
    std::uint32_t* row = image.Row(y);
    for (int x = 0; x < W; ++x) {
      if (outside(x, y)) continue;
      if (x == 0 || y == 0 || outside(x - 1, y) || outside(x, y - 1))
        SetColorKeepAlpha(row[x], topColor);
      else if (x == W - 1 || y == H - 1 || outside(x + 1, y) || outside(x, y + 1))
        SetColorKeepAlpha(row[x], bottomColor);
    }
  }
}

void PaintHintBorder(Bitmap32& image, const THintShape& shape) {
  const THintLook& look = shape.Look;
  // The bevel width only gates the traced outline of non-simple styles, which is always one pixel.
  // It sets the thickness of the simple style's frame.
  if (look.BevelWidth <= 0) return;
  const TColor top = ResolveColor(look.ColorBorderTop), bottom = ResolveColor(look.ColorBorderBottom);
  if (look.Style != TsHintStyle::hsSimply) {
    PaintShapeBorder(image, MakeHintShapeMask(shape), top, bottom);
    return;
  }
  const std::uint32_t topPixel = ColorPixel(top), bottomPixel = ColorPixel(bottom);
  PixelRect r = ShapeBody(shape);
  // Each pass draws one frame and shrinks the rectangle by a pixel on every side, stopping early
  // once it is empty.
  for (int i = 0; i < look.BevelWidth && !r.IsEmpty(); ++i) {
    const int right = r.Right - 1, lowest = r.Bottom - 1;
    image.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, topPixel);              // left, its bottom pixel too
    image.FillRect({r.Left, r.Top, right, r.Top + 1}, topPixel);                  // top
    image.FillRect({right, r.Top, right + 1, r.Bottom}, bottomPixel);             // right, its top pixel too
    image.FillRect({r.Left + 1, lowest, right + 1, lowest + 1}, bottomPixel);     // bottom
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

// Changes the caller's look: a gradient that yields no stops has its percentage set to 0. The
// order is the base fill (texture or colour), then the gradient, then a tint by the look's colour.
void PaintHintBackground(Bitmap32& bitmap, const PixelRect& rect, THintLook& look, const Bitmap32* texture) {
  TsGradArray stops;
  if (look.GradientPercent > 0) {
    // A gradient text that is not numbers paints like one without a stop:
    // the look comes from the program's forms, and a paint never throws.
    try {
      stops = ParseGradientData(look.GradientData);
    } catch (const ESkinError&) {
      stops.clear();
    }
    if (stops.empty()) look.GradientPercent = 0;
  }
  const std::uint32_t color = ColorPixel(look.Color);
  const PixelRect area = rect.Intersect(bitmap.Bounds());
  bool textured = false;
  if (look.TexturePercent >= 1 && texture != nullptr && !texture->Empty()) {
    TileGraphic(bitmap, rect, *texture);
    FillAlphaByte(bitmap, area, 255, false);  // the body is opaque, whatever alpha the picture holds
    textured = true;
  } else {
    bitmap.FillRect(area, color);
  }
  if (look.GradientPercent > 0 && !area.IsEmpty()) {
    if (textured) {
      Bitmap32 gradient(area.Width(), area.Height());
      FillGradientStops(gradient, gradient.Bounds(), stops);
      // The gradient is mixed over the texture at TexturePercent / 100 of full weight.
      BlendBitmapAt(bitmap, gradient, std::uint8_t(ClampByte(look.TexturePercent * 256 / 100)), area.Left,
                    area.Top, {0, 0, gradient.Width() - 1, gradient.Height()});
    } else {
      FillGradientStops(bitmap, rect, stops);
    }
  }
  // A sum of 1 to 99 tints toward the look's colour by that percentage. Exactly 100 leaves the
  // gradient or texture as it is. Any other sum fills the area with the plain colour.
  const int p = look.GradientPercent + look.TexturePercent;
  if (p >= 1 && p <= 99)
    TintRectPercent(bitmap, rect, std::uint8_t(p), ResolveColor(look.Color));
  else if (p != 100)
    bitmap.FillRect(area, color);
}

// The image takes the mask's size. Inside the mask it takes the body's colour, fully opaque.
// Outside it is black with alpha of 255 minus the scratch's grey, so a white scratch pixel is
// fully transparent and darker shadow greys grow more opaque.
Bitmap32 ComposeLayeredHint(const Bitmap32& body, const Bitmap32& mask, const Bitmap32& scratch) {
  Bitmap32 image(mask.Width(), mask.Height());
  for (int y = 0; y < image.Height(); ++y) {
    std::uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t m = mask.Pixel(x, y);
      if ((m & 0xFFFFFFu) == 0xFFFFFFu)
        row[x] = MakePixel(0, 0, 0, 255 - PixelB(scratch.Pixel(x, y)));
      else
        row[x] = body.Pixel(x, y) | 0xFF000000u;
    }
  }
  return image;
}

// Example: 20 % transparency gives 80 * 2.55 = 204.
std::uint8_t HintAlpha(int transparency) {
  return std::uint8_t(std::lround((100 - std::clamp(transparency, 0, 100)) * 2.55));
}

// Thirty-one alphas rising evenly to the target, the last set to the target exactly. For
// transparency 0 the step is 8.23: 8, 16, 25 and so on up to 255.
std::vector<std::uint8_t> HintFadeSteps(int transparency) {
  const double target = HintAlpha(transparency);
  const double step = target / 31;
  std::vector<std::uint8_t> steps;
  double sum = 0;
  for (int i = 1; i <= 31; ++i) {
    sum += step;
    steps.push_back(std::uint8_t(std::clamp(std::lround(sum), 0L, 255L)));
  }
  steps.back() = std::uint8_t(target);
  return steps;
}

}  // namespace lv
