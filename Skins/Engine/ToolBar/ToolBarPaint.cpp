/*
 * Paints one tool bar button off screen, then copies it to the bar. The steps run in this order:
 * the bar's cached background, the "TOOLBUTTON" section and its border mask, the caption, the
 * image, the drop-down arrow part and the disabled effect. Each step draws over the previous one
 * in a single Bitmap32. The cache is in window coordinates, so every read from it is shifted by
 * the client area's offset in the window.
 */
#include "ToolBarPaint.h"

#include <string>

#include "BitmapUtils.h"
#include "Forms.h"
#include "Graphics.h"
#include "ImgList.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "TextWin32.h"
#include "ToolBarGeometry.h"
#include "ToolBarGlyph.h"

namespace lv {

void PaintBarButton(const TBarButtonPainter& painter, TToolButton& button, unsigned state, HDC dc) {
  TToolBar& bar = *painter.Bar;
  const int index = button.Index();
  const RECT r = bar.ButtonRect(index);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const TsSkinManager* manager = painter.Manager;
  // The checks come after ButtonRect, so a button with an empty rectangle returns before any
  // bitmap is made.
  if (dc == nullptr || w <= 0 || h <= 0 || manager == nullptr) return;
  const Bitmap32* cache = painter.Cache;
  const RECT client = painter.ClientInWindow;
  // The bar's cache as the background: a point of the client area lies at
  // that point plus the client's offset.
  const TParentCacheRef background{cache, client.left, client.top, KeyColor, cache != nullptr};
  // A copy of the background reference, moved to the button's top-left. Mask painting done in the
  // bitmap's own coordinates then reads the matching cache pixels.
  TParentCacheRef under = background;
  under.X += r.left;
  under.Y += r.top;

  // The hot bit is added before the frame is chosen, so on a bar that tracks hot buttons the lit
  // button gets frame 1.
  state = BarButtonDrawState(state, painter.TracksHot, index == painter.HotIndex);
  const int stateIndex = BarButtonStateIndex(state, button.Marked(), button.Indeterminate());
  const int section = manager->FindSectionIndex("TOOLBUTTON");
  Bitmap32 bitmap(w, h);
  // Seeds the bitmap with the bar's cached pixels at the button's place, shifted by the client
  // offset because the cache covers the whole window.
  if (cache != nullptr) BlitRect(bitmap, 0, 0, *cache, RectOfSize(r.left + client.left, r.top + client.top, w, h));
  PaintSectionBackground(section, "TOOLBUTTON", background, KeyColor, -1, -1, manager, bitmap, TPaintPoint{r.left, r.top},
                         bitmap.Bounds(), stateIndex);
  const bool dropDown = button.Style() == TToolButtonStyle::tbsDropDown;
  // The arrow part is two pixels narrower than a vertical scroll bar. For example, a scroll bar
  // width of 17 gives an arrow part of 15.
  const int arrowWidth = dropDown ? GetSystemMetrics(SM_CXVSCROLL) - 2 : 0;
  const int borderMask = manager->FindMaskIndex(section, "TOOLBUTTON", "BORDERSMASK");
  // The border mask covers only the part left of the arrow. The arrow part gets its own border, in
  // its own state, further down.
  if (manager->IsValidMaskIndex(borderMask))
    PaintMaskNineSlice(bitmap, PixelRect{0, 0, w - arrowWidth, h}, true, stateIndex,
                       manager->MaskTable()[size_t(borderMask)], under);

  TCustomImageList* images = bar.Images();
  if (bar.ShowCaptions()) {
    const std::wstring caption = Utf8ToWide(button.Caption());
    TBitmap work;
    // The caption is written through a TBitmap canvas so that GDI text and the bar's font can be
    // used. The result is copied back at the end of this block, so the image drawn later lies over
    // the caption.
    CopyToTBitmap(bitmap, work);
    HDC textDC = work.Canvas().Handle();
    HGDIOBJ oldFont = SelectObject(textDC, bar.Font().Handle());
    TBarButtonFacts facts;
    facts.Width = w;
    facts.Height = h;
    facts.ArrowWidth = arrowWidth;
    facts.List = bar.List();
    facts.HasImages = images != nullptr;
    facts.ImageWidth = images != nullptr ? images->Width() : 0;
    facts.ImageHeight = images != nullptr ? images->Height() : 0;
    facts.ImageIndex = button.ImageIndex();
    facts.CaptionWidth = DCTextExtent(textDC, caption).cx;
    facts.LineHeight = DCTextExtent(textDC, L"A").cy;
    facts.StateIndex = stateIndex;
    const PixelRect place = BarCaptionRect(facts);
    const int textSection = FindOpaqueParentSection(button, section, manager);
    // Text state 1 is used for both hot and pressed frames, and 0 only for normal.
    WriteSectionText(textDC, caption, button.Enabled(), manager, stateIndex > 0 ? 1 : 0, textSection,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, RECT{place.Left, place.Top, place.Right, place.Bottom});
    SelectObject(textDC, oldFont);
    bitmap = FromTBitmap(work);
  }

  if (images != nullptr && button.ImageIndex() >= 0 && button.ImageIndex() < images->Count()) {
    TBarGlyphJob job;
    job.Images = images;
    job.HotImages = bar.HotImages();
    // A standard tool bar's glyph never uses the disabled list.
    job.DisabledImages = painter.StandardGlyph ? nullptr : bar.DisabledImages();
    job.ImageIndex = button.ImageIndex();
    job.Enabled = button.Enabled();
    job.DrawState = state;
    job.ButtonWidth = w;
    job.ButtonHeight = h;
    job.List = bar.List();
    job.DropDown = dropDown;
    job.ShowCaptions = bar.ShowCaptions();
    // The line height is measured on a screen context with the bar's font, because the text
    // context exists only when captions are shown.
    HDC screen = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(screen, bar.Font().Handle());
    job.LineHeight = DCTextExtent(screen, L"A").cy;
    SelectObject(screen, oldFont);
    ReleaseDC(nullptr, screen);
    if (painter.StandardGlyph) {
      DrawStandardBarButtonGlyph(job, bitmap);
    } else {
      DrawBarButtonGlyph(job, bitmap);
    }
  }

  if (dropDown) {
    const int glyphMask =
        manager->FindMaskIndex(manager->FindSectionIndex("SCROLLBTNBOTTOM"), "SCROLLBTNBOTTOM", "GLYPHMASK");
    if (manager->IsValidMaskIndex(glyphMask)) {
      // The arrow counts as dropped only for the painter's dropped button, and only if it still
      // has a drop-down menu.
      const bool dropped = &button == painter.Dropped && button.DropdownMenu() != nullptr;
      const int arrowState = BarArrowState(dropped, button.Down(), state);
      // The arrow part reuses the button's border mask, but in the arrow's state. This lets the
      // arrow look pressed while its menu is open, even when the button is not.
      if (manager->IsValidMaskIndex(borderMask))
        PaintMaskNineSlice(bitmap, PixelRect{w - arrowWidth, 0, w, h}, true, arrowState,
                           manager->MaskTable()[size_t(borderMask)], under);
      const TsMaskData& glyph = manager->MaskTable()[size_t(glyphMask)];
      // The vertical centring uses the bar's button height rather than this button's rectangle
      // height.
      const TPixelPoint at = BarArrowGlyphPlace(w, arrowWidth, bar.ButtonHeight(), MaskImageWidth(glyph),
                                                MaskImageHeight(glyph));
      PaintMaskStateFrame(bitmap, at.X, at.Y, arrowState, under, glyph, 1);
    }
  }

  // The effect applies to disabled or indeterminate buttons. An effect of 0 leaves them looking
  // the same as the others.
  if ((!button.Enabled() || button.Indeterminate()) && painter.DisabledEffect != 0) {
    const TParentCacheRef whole{cache, 0, 0, KeyColor, cache != nullptr};
    // This reference starts at the cache's origin, so the button's place is passed in window
    // coordinates: button offset plus client offset.
    ApplyBackgroundEffect(bitmap, static_cast<std::uint8_t>(painter.DisabledEffect), bar.Color(),
                          r.left + client.left, r.top + client.top, whole);
  }
  DrawToDC(dc, r.left, r.top, bitmap);
}

}  // namespace lv
