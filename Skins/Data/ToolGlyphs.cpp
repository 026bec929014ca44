/*
 * Layout and drawing of button glyphs. CalcGlyphCaptionLayout places a glyph and a caption inside
 * a button rectangle. The toolbar helpers turn custom-draw state bits into an image state, choose
 * the image list and place the image. StateGlyphFrame picks the frame of a multi-frame glyph strip
 * for DrawStateGlyph, which copies or blends that frame onto a target, skipping its key colour.
 * BlendGlyphByAlpha composites a glyph by its per-pixel alpha.
 */
#include "ToolGlyphs.h"

#include <algorithm>

#include "BitmapUtils.h"

namespace lv {

// Works in button-local coordinates and offsets at the end. A margin or spacing of -1 is computed:
// for width 100, glyph 16, caption 40 and both -1, the free space 44 gives 14 each.
TGlyphCaptionPlace CalcGlyphCaptionLayout(const PixelRect& button, int gw, int gh, int cw, int ch, unsigned flags,
                                          int spacing, int margin, TButtonAlignment alignment,
                                          TButtonLayout layout) {
  const int w = button.Width(), h = button.Height();
  // Right-to-left swaps only the left and right layouts; top and bottom stay.
  if ((flags & kLayoutRightToLeft) != 0 && (layout == blGlyphLeft || layout == blGlyphRight))
    layout = layout == blGlyphLeft ? blGlyphRight : blGlyphLeft;
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;

  TGlyphCaptionPlace place;
  place.Caption = {0, 0, cw, ch};
  if (horizontal) {
    // Centred, rounding up: h 21 and gh 16 give (5 + 1) / 2 = 3.
    place.GlyphY = (h - gh + 1) / 2;
    place.Caption = RectOfSize(0, (h - ch + 1) / 2, cw, ch);
  } else {
    place.GlyphX = (w - gw + 1) / 2;
    place.Caption = RectOfSize((w - cw + 1) / 2, 0, cw, ch);
  }

  // No gap when either the caption or the glyph has no width.
  if (cw == 0 || gw == 0) spacing = 0;
  const int freeSpace = horizontal ? w - cw - gw : h - ch - gh;
  if (margin == -1 && spacing == -1) {
    margin = spacing = freeSpace / 3;
  } else if (margin == -1) {
    // With only the margin automatic, centre alignment splits what spacing leaves; other
    // alignments use 2.
    margin = alignment == baCenter ? (freeSpace - spacing) / 2 : 2;
  } else if (spacing == -1) {
    spacing = (freeSpace - margin) / 2;
  }

  const auto placeCaptionX = [&](int left) { place.Caption = RectOfSize(left, place.Caption.Top, cw, ch); };
  const auto placeCaptionY = [&](int top) { place.Caption = RectOfSize(place.Caption.Left, top, cw, ch); };
  switch (layout) {
    case blGlyphLeft:
      if (alignment == baLeft) {
        place.GlyphX = margin;
        placeCaptionX(margin + gw + spacing);
        // The caption is clipped at the margin, never to a negative width: w 100, margin 4, left
        // 60 and cw 50 give a right edge of 96.
        place.Caption.Right = place.Caption.Left + std::max(0, std::min(cw, w - margin - place.Caption.Left));
      } else if (alignment == baRight) {
        placeCaptionX(w - margin - cw);
        place.GlyphX = place.Caption.Left - spacing - gw;
      } else {
        // The centred group never starts closer than the margin to the left edge.
        place.GlyphX = std::max(margin, (w - cw - gw - spacing) / 2);
        placeCaptionX(place.GlyphX + gw + spacing);
      }
      break;
    case blGlyphRight:
      if (alignment == baLeft) {
        placeCaptionX(margin);
        place.GlyphX = margin + cw + spacing;
      } else if (alignment == baRight) {
        place.GlyphX = w - margin - gw;
        placeCaptionX(place.GlyphX - spacing - cw);
      } else {
        placeCaptionX(std::max(margin, (w - cw - gw - spacing) / 2));
        place.GlyphX = place.Caption.Right + spacing;
      }
      break;
    case blGlyphTop: {
      // Glyph, spacing and caption are centred as one block; alignment is ignored, and X keeps its
      // earlier centring.
      const int top = (h - gh - spacing - ch) / 2;
      place.GlyphY = top;
      placeCaptionY(top + gh + spacing);
      break;
    }
    case blGlyphBottom: {
      const int top = (h - gh - spacing - ch) / 2;
      placeCaptionY(top);
      place.GlyphY = top + ch + spacing;
      break;
    }
  }
  place.Caption = place.Caption.Offset(button.Left, button.Top);
  place.GlyphX += button.Left;
  place.GlyphY += button.Top;
  return place;
}

int ToolButtonImageState(unsigned state) {
  // 0 when no bit but cdsDisabled is set, 2 when selected or checked, 1 for any other state.
  if ((state & ~unsigned{cdsDisabled}) == 0) return 0;
  if ((state & (cdsSelected | cdsChecked)) != 0) return 2;
  return 1;
}

TToolImageList ChooseToolButtonList(const TToolBarLists& lists, bool buttonEnabled, int state, int imageIndex) {
  if (!buttonEnabled && lists.HasDisabled) return TToolImageList::DisabledImages;
  // The hot list only when the toolbar has one and the index lies below HotCount; a disabled
  // button without a disabled list uses the normal list.
  if (state != 0 && lists.HasHot && imageIndex < lists.HotCount) return TToolImageList::HotImages;
  return TToolImageList::Images;
}

PixelRect ToolButtonImageRect(const TToolButtonGeometry& g, int state) {
  int left, top;
  if (g.ListStyle) {
    left = 5;
    top = (g.ButtonHeight - g.ImageHeight) / 2;
  } else {
    // Button 39, image 16 with a drop-down: 23 / 2 = 11, minus 8 plus 1, gives 4.
    left = (g.ButtonWidth - g.ImageWidth) / 2 - (g.DropDown ? 8 : 0) + 1;
    // Reserves the caption line plus 3 pixels below the image.
    top = (g.ButtonHeight - g.ImageHeight - (g.ShowCaptions ? g.CaptionLineHeight + 3 : 0)) / 2;
  }
  const PixelRect rect = RectOfSize(left, top, g.ImageWidth, g.ImageHeight);
  // The pressed state shifts the image one pixel right and down.
  return state == 2 ? rect.Offset(1, 1) : rect;
}

int StateGlyphFrame(int state, int glyphMode, bool enabled, int n, bool sixteenColours) {
  if (!enabled || glyphMode == 0) return 0;
  if (glyphMode == 1) return sixteenColours ? 0 : 1;
  // Frames past the strip fall back: with n 4, state 1 gives frame 3, but state 2 gives min(3, 1)
  // = 1, or 0 for 16 colours.
  const int frame = state + 2;
  if (frame < n) return frame;
  return sixteenColours ? 0 : std::min(n - 1, 1);
}

namespace {

// Pixels of the colour key (whatever their alpha byte) become the exact key
// pixel, which the whole-pixel key tests of the blends look for.
void NormaliseKey(Bitmap32& bitmap, std::uint32_t keyRgb) {
  std::uint32_t* p = bitmap.Data();
  for (std::size_t i = 0, n = bitmap.PixelCount(); i < n; ++i)
    if ((p[i] & 0xFFFFFFu) == keyRgb) p[i] = keyRgb;
}

TColor KeyOf(std::uint32_t pixel) { return PixelToColor(pixel) & 0xFFFFFF; }

}  // namespace

void DrawStateGlyph(const Bitmap32& glyph, Bitmap32& target, const PixelRect& rect, int state,
                    const TStateGlyphStyle& style) {
  // Nothing is drawn for an empty bitmap or no states.
  if (glyph.Empty() || target.Empty() || style.StateCount < 1) return;
  // A working copy, so key normalising and greying leave the caller's glyph as it is.
  Bitmap32 work = glyph;
  const double factor = style.BlendPercent / 100.0;
  const int x = rect.Left, y = rect.Top;
  if (style.StateCount == 1) {
    // The key colour is the bottom-left pixel.
    std::uint32_t key = work.Pixel(0, work.Height() - 1);
    if (style.Enabled) {
      if (style.GlyphMode != 0 || style.BlendPercent < 1) {
        CopyBitmapExceptKey(target, work, x, KeyOf(key), y);
      } else {
        NormaliseKey(work, KeyPixel);
        BlendRectExceptKey(target, x, y, KeyPixel, factor, work.Bounds(), work);
      }
      return;
    }
    // DisabledFlags bit 2 greys the glyph, and the key is read again because greying changed that
    // pixel. Bit 1 then blends at half strength, otherwise the glyph is copied.
    if ((style.DisabledFlags & 2) != 0) {
      GrayscaleBitmap(work);
      key = work.Pixel(0, work.Height() - 1);
    }
    if ((style.DisabledFlags & 1) != 0) {
      NormaliseKey(work, key & 0xFFFFFFu);
      BlendRectExceptKey(target, x, y, key & 0xFFFFFFu, 0.5, work.Bounds(), work);
    } else {
      CopyBitmapExceptKey(target, work, x, KeyOf(key), y);
    }
    return;
  }
  // Integer division drops any remainder of the width; a strip narrower than its state count draws
  // nothing.
  const int frameWidth = work.Width() / style.StateCount;
  if (frameWidth <= 0) return;
  const bool sixteen = glyph.PixelFormat == TPixelFormat::pf4bit;
  const int frame = StateGlyphFrame(state, style.GlyphMode, style.Enabled, style.StateCount, sixteen);
  const PixelRect source = RectOfSize(frame * frameWidth, 0, frameWidth, work.Height());
  if (!style.Enabled && style.GlyphMode == 0 && style.BlendPercent > 0) {
    NormaliseKey(work, KeyPixel);
    BlendRectExceptKey(target, x, y, KeyPixel, factor, source, work);
    return;
  }
  // Enabled frames take the key from the frame's own bottom-left pixel, disabled ones from the
  // strip's first column.
  const int keyColumn = style.Enabled ? source.Left : 0;
  CopyGlyphExceptKey(target, work, x, KeyOf(work.Pixel(keyColumn, work.Height() - 1)), source, y);
}

void BlendGlyphByAlpha(Bitmap32& target, const Bitmap32& glyph, int x, int y, std::uint32_t skipRgb) {
  for (int row = 0; row < glyph.Height(); ++row)
    for (int column = 0; column < glyph.Width(); ++column) {
      const std::uint32_t p = glyph.Pixel(column, row);
      const std::uint32_t a = p >> 24;
      if (a == 0 || (p & 0xFFFFFFu) == skipRgb || !target.Contains(x + column, y + row)) continue;
      const std::uint32_t d = target.Pixel(x + column, y + row);
      const std::uint32_t da = d >> 24;
      // Alpha combines as "over": a 128 onto da 0 gives 128. Each channel mixes by a: 200 over 100
      // at a 128 gives (25600 + 12700 + 127) / 255 = 150.
      std::uint32_t out = (da + (a * (255 - da) + 127) / 255) << 24;
      for (int shift = 0; shift < 24; shift += 8)
        out |= ((((p >> shift) & 0xFFu) * a + ((d >> shift) & 0xFFu) * (255 - a) + 127) / 255) << shift;
      target.SetPixel(x + column, y + row, out);
    }
}

}  // namespace lv
