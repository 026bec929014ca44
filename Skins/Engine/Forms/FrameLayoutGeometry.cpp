/*
 * Turns a form's measurements and the skin's title values into sizes and rectangles inside the
 * frame cache. These cover the cache's size, where the form, client area, title icon, caption text
 * and added title sit, the frame strips and bands to copy, the button and MDI areas and the grip
 * strips. Each function only computes from its arguments and returns a value, except
 * CorrectFrameAlpha, which rewrites the cache's pixels in place.
 */
#include "FrameLayoutGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lv {

namespace {

// A MaxHeight of 0 means the skin gives no separate maximized title, so the normal title height
// stands in.
int EffectiveMaxHeight(const TTitleSkinValues& skin) { return skin.MaxHeight != 0 ? skin.MaxHeight : skin.TitleHeight; }

int MenuRows(const TFrameLayoutInput& in) { return in.MenuLineCount * in.MenuLineHeight; }

}  // namespace

int FrameCacheWidth(const TFrameLayoutInput& in, int iconicWindowWidth) {
  // An extended border adds its extra on both sides, and the margins are always added; e.g. width
  // 400, extra 6, margins 10 and 10 give 432.
  const int width = in.IconicNotMain ? iconicWindowWidth : in.Width + (in.ExtBorder ? 2 * in.ExtBorderExtra : 0);
  return width + in.Margins.Left + in.Margins.Right;
}

int FrameCacheHeight(const TFrameLayoutInput& in) {
  // Height grows by the extra only once, unlike the width, plus the title extra, both vertical
  // margins and one row when menu lines have height.
  int height = in.IconicNotMain ? in.TopBorder + in.CaptionHeight + 2 : in.Height;
  if (in.ExtBorder) {
    height += in.ExtBorderExtra + in.ExtTitleExtra + in.Margins.Top + in.Margins.Bottom;
    if (in.MenuLineHeight > 0) ++height;
  }
  return height;
}

int TitleBottom(const TFrameLayoutInput& in) { return in.TopBorder + in.CaptionHeight + in.Margins.Top; }

PixelRect FormRectInCache(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight) {
  return {in.Margins.Left, in.Margins.Top, cacheWidth - in.Margins.Right, cacheHeight - in.Margins.Bottom};
}

int ClientOffsetX(const TFrameLayoutInput& in) {
  if (in.ExtBorder) return in.BorderWidth + in.FormBorderWidth + in.Margins.Left;
  // The gap beyond the client and the vertical scrollbar is halved with integer division; e.g.
  // width 417, client 400, no scrollbar give 8.
  return (in.Width - in.ClientWidth - in.VScrollWidth) / 2;
}

int ClientOffsetY(const TFrameLayoutInput& in) {
  if (in.ExtBorder) {
    return in.CaptionHeight + MenuRows(in) + in.FormBorderWidth + in.Margins.Top + (in.MenuLineHeight != 0 ? 1 : 0);
  }
  // The bottom border is taken off only with WsBorder, and the horizontal scrollbar always.
  return in.Height - in.ClientHeight - (in.WsBorder ? in.BorderWidth + in.FormBorderWidth : 0) - in.HScrollHeight;
}

int TopFrameHeight(const TFrameLayoutInput& in) {
  int height;
  if (in.ExtBorder) {
    height = in.TopBorder + in.CaptionHeight;
  } else if (in.CaptionHeight != 0) {
    height = in.Height - in.ClientHeight - (in.TopBorder + in.FormBorderWidth);
  } else {
    height = in.Height - in.ClientHeight - (in.WsBorder ? in.TopBorder + in.FormBorderWidth : 0);
  }
  // The clamp comes before the iconic top border and the scrollbar, so the result can still be
  // negative.
  height = std::max(height, 0);
  if (in.Iconic) height += in.TopBorder;
  return height - in.HScrollHeight;
}

int TitleIconSize(int value) {
  // Example: caption 22 gives 16, caption 12 gives 8, and values below -100 also give 16.
  if (value >= -100 && value <= 8) return 1;
  if (value >= 9 && value <= 16) return 8;
  return 16;
}

int TitleIconExtent(bool visible, int ownSize, int captionHeight) {
  if (!visible) return 0;
  return ownSize != 0 ? ownSize : TitleIconSize(captionHeight);
}

PixelRect TitleIconRect(const TFrameLayoutInput& in, const TTitleSkinValues& skin, int iconWidth, int iconHeight) {
  PixelRect r;
  r.Left = in.BorderWidth + skin.IconLeft + in.Margins.Left;
  r.Right = r.Left + iconWidth;
  const int top0 = in.SysBorderWidth / 2 + in.Margins.Top - 1;
  // Centers the icon between top0 and the title bottom; e.g. system border 4, margin 0, top border
  // 4, caption 22, icon 16: top0 1, top 1 + 9/2 = 5.
  r.Top = top0 + (in.TopBorder + in.CaptionHeight + in.Margins.Top - top0 - iconHeight) / 2;
  r.Bottom = r.Top + iconHeight;
  if (in.ExtBorder) {
    int dy = skin.CenterOffset;
    const int maxHeight = EffectiveMaxHeight(skin);
    // Example: titles 30 and 22 move the icon down by 4 - 2 = 2.
    if (in.Zoomed && skin.TitleHeight != maxHeight) dy += (skin.TitleHeight - maxHeight) / 2 - 2;
    r = r.Offset(0, dy);
  }
  return r;
}

int MaximizedTitleOffset(const TTitleSkinValues& skin, int captionHeight, int sysCaptionHeight) {
  const int offset =
      skin.BorderMode == 1 ? std::max(0, skin.TitleHeight - EffectiveMaxHeight(skin)) + skin.IconTop : 0;
  return offset - std::max(0, captionHeight - (sysCaptionHeight + 4));
}

PixelRect CaptionTextArea(const TFrameLayoutInput& in, const TTitleSkinValues& skin, int cacheWidth, int iconWidth,
                          bool hasCaptionSection, int titleButtonsWidth) {
  PixelRect r;
  r.Left = in.BorderWidth + iconWidth + 4 + skin.IconLeft + in.Margins.Left + (hasCaptionSection ? 2 : 0);
  r.Right = cacheWidth - titleButtonsWidth - 12 - in.Margins.Right;
  r.Bottom = TitleBottom(in);
  if (!in.Zoomed) r.Top = in.Margins.Top + 2;
  else r.Top = in.ExtBorder ? in.Margins.Top + 1 : 3;
  if (in.ExtBorder) {
    int dy = skin.CenterOffset;
    // Unlike the icon, a MaxHeight of 0 adds nothing here and there is no 2-pixel correction.
    if (in.Zoomed && skin.MaxHeight != 0 && skin.TitleHeight != skin.MaxHeight) {
      dy += (skin.TitleHeight - skin.MaxHeight) / 2;
    }
    r = r.Offset(0, dy);
  }
  // Any empty area comes back as a default rectangle.
  if (r.IsEmpty()) return {};
  return r;
}

PixelRect PlaceCaption(const PixelRect& area, int captionWidth, int addedWidth, int textHeight,
                       TCaptionAlignment alignment, bool rightToLeft) {
  PixelRect r = area;
  r.Top += (r.Height() - textHeight) / 2;
  r.Bottom = r.Top + textHeight;
  // Right-to-left swaps left and right alignment; centered stays as it is.
  if (rightToLeft && alignment != TCaptionAlignment::Center) {
    alignment = alignment == TCaptionAlignment::Left ? TCaptionAlignment::Right : TCaptionAlignment::Left;
  }
  // Left alignment keeps the area; right alignment moves the left edge only when the whole fits.
  // Centered example: area 0..200, caption 100, added 0 give whole 104, left 48, right 148.
  const int whole = captionWidth + addedWidth + 4;
  if (alignment == TCaptionAlignment::Right) {
    if (whole < r.Width()) r.Left = r.Right - whole;
  } else if (alignment == TCaptionAlignment::Center) {
    r.Left = std::max(r.Left, r.Left + (r.Width() - whole) / 2);
    r.Right = std::min(r.Right, r.Left + captionWidth);
  }
  return r;
}

PixelRect AddedTitleRect(const PixelRect& area, int captionRight, int addedWidth) {
  PixelRect r = area;
  r.Left = captionRight + 4;
  r.Right = r.Left + addedWidth + 4;
  // This holds exactly when addedWidth is 4 or less, so such an added title counts as absent.
  if (r.Right <= r.Left + 8) return {};
  return r;
}

PixelRect TitleBarPlateRect(int cacheWidth, int maskImageWidth, int titleButtonsWidth, int titleBottom) {
  // Reaches left from the cache's right edge over the title buttons and two mask widths, down to
  // the title bottom.
  return {cacheWidth - (2 * maskImageWidth + titleButtonsWidth), 0, cacheWidth, titleBottom};
}

std::array<TFrameBand, 4> FrameStrips(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight,
                                      bool menuLineVisible) {
  const int bottomWidth = in.TopBorder + in.FormBorderWidth;
  // Without the full caption the top strip is only as high as the bottom border.
  const int top = in.FullCaption ? TopFrameHeight(in) : bottomWidth;
  const int left = in.BorderWidth + in.FormBorderWidth;
  // Source rows skip the title, the visible menu rows plus one, the form border and one more row
  // when iconic.
  const int sourceY = (in.Iconic ? 1 : 0) + in.TopBorder + in.CaptionHeight +
                      (menuLineVisible ? MenuRows(in) + 1 : 0) + in.FormBorderWidth;
  return {{
      {0, 0, cacheWidth, top, 0, 0},
      {0, top, left, cacheHeight - top, 0, sourceY},
      {left, in.Height - bottomWidth, cacheWidth - left, bottomWidth, in.BorderWidth + in.FormBorderWidth,
       in.Height - bottomWidth},
      {cacheWidth - left, top, bottomWidth, cacheHeight - bottomWidth, cacheWidth - left, sourceY},
  }};
}

std::array<TFrameBand, 4> ThickFrameBands(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight) {
  // Every thick band is the border plus the form border plus 3 pixels.
  const int b = in.BorderWidth + in.FormBorderWidth + 3;
  return {{
      {0, 0, in.Width, b, 0, 0},
      {0, b, b, cacheHeight, 0, b},
      {b, in.Height - b, in.Width - b, b, b, in.Height - b},
      {cacheWidth - b, b, b, cacheHeight, cacheWidth - b, b},
  }};
}

PixelRect ButtonAreaRect(const TFrameLayoutInput& in, int frameCacheWidth, int titleButtonsWidth, bool full) {
  const int width = in.BorderWidth + titleButtonsWidth + in.Margins.Right + 10;
  const int height = full ? in.TopBorder + in.CaptionHeight + in.SysBorderWidth + in.MenuLineHeight + in.Margins.Top
                          : in.TopBorder + in.CaptionHeight;
  // The area ends one pixel short of the cache's right edge.
  const int x = frameCacheWidth - width - 1;
  return {x, 0, x + width, height};
}

PixelRect MdiAreaRect(const TFrameLayoutInput& in, int cacheWidth, int cacheHeight, const TAlignedSizes& aligned,
                      bool menuLineVisible) {
  const int side = in.BorderWidth + in.FormBorderWidth;
  // Inset by the frame sides, margins and aligned sizes; the top also skips the title, visible
  // menu rows and one row when menu lines have height.
  return {aligned.Left + side + in.Margins.Left,
          aligned.Top + (menuLineVisible ? MenuRows(in) : 0) + TitleBottom(in) + in.FormBorderWidth +
              (in.MenuLineHeight != 0 ? 1 : 0),
          cacheWidth - side - aligned.Right - in.Margins.Right,
          cacheHeight - side - aligned.Bottom - in.Margins.Bottom};
}

TGripStrips GripFrameStrips(int gripWidth, int gripHeight, int maskRight, int maskBottom, int frameWidth,
                            int cacheWidth, int cacheHeight, const PixelRect& margins) {
  TGripStrips strips;
  // When the mask reaches no further than the frame on either axis, FromFrame stays false and both
  // strips keep their defaults.
  if (maskRight <= frameWidth || maskBottom <= frameWidth) return strips;
  strips.FromFrame = true;
  strips.Right = {gripWidth - (maskRight - frameWidth), 0, maskRight - frameWidth, gripHeight,
                  cacheWidth - maskRight - margins.Right, cacheHeight - frameWidth - gripHeight - margins.Bottom};
  strips.Bottom = {0, gripHeight - (maskBottom - frameWidth), gripWidth, maskBottom - frameWidth,
                   cacheWidth - frameWidth - gripWidth - margins.Right, cacheHeight - maskBottom - margins.Bottom};
  return strips;
}

void CorrectFrameAlpha(Bitmap32& cache) {
  std::uint32_t* p = cache.Data();
  for (std::size_t i = 0, n = cache.PixelCount(); i < n; ++i) {
    const unsigned a = PixelA(p[i]);
    // Opaque pixels are skipped, and so are gray ones, whose channel spread d is 0.
    if (a >= 255) continue;
    const int r = static_cast<int>(PixelR(p[i])), g = static_cast<int>(PixelG(p[i])),
              b = static_cast<int>(PixelB(p[i]));
    const int d = std::max({std::abs(r - g), std::abs(b - g), std::abs(r - b)});
    if (d == 0) continue;
    // Alpha rises with the spread; e.g. alpha 100 and d 16 give round(310 / 3.99 + 100) = 178, and
    // each channel loses a sixteenth.
    const double alpha = std::round(2.0 * (255 - a) / std::sqrt(255.0 / d) + a);
    p[i] = MakePixel(static_cast<unsigned>(b - (b >> 4)), static_cast<unsigned>(g - (g >> 4)),
                     static_cast<unsigned>(r - (r >> 4)), static_cast<unsigned>(std::min(alpha, 255.0)));
  }
}

PixelRect CaptionCoverRect(const TCaptionCoverInput& in) {
  if (in.ExtBorder) {
    // With an extended border the cover is a strip of the menu rows plus 2, placed above the
    // client offset between the frame sides.
    const int d = in.MenuLineHeight * in.MenuLineCount + 1;
    const int top = in.Top + in.ClientOffsetY - d - in.MarginTop - in.ExtTitleExtra;
    return RectOfSize(in.Left + in.FrameWidth, top, in.Width - 2 * in.FrameWidth, d + 1);
  }
  // Otherwise it covers the whole form with FullHeight, else only its top frame.
  return RectOfSize(in.Left, in.Top, in.Width, in.FullHeight ? in.Height : in.TopFrameHeight);
}

}  // namespace lv
