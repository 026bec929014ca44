// The form's non-client layout and painting. The whole frame (borders, title
// bar with icon and caption, title buttons, the extended border's shadow) is
// painted into one 32-bit bitmap, the frame cache (SkinData's cache bitmap),
// and only when the skin data says the background changed; every WM_NCPAINT
// then copies the four frame strips of the cache into the window. The client
// background is copied from the same cache, so the controls on the form see
// one continuous skin. The arithmetic is in FrameLayoutGeometry.h.
#include "FramePaint.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "BitmapDCScope.h"
#include "BitmapUtils.h"
#include "BorderForm.h"
#include "ControlTree.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FrameLayoutGeometry.h"
#include "FrameServices.h"
#include "MdiForm.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinText.h"
#include "SkinTextGdi.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "TextWin32.h"
#include "TitleButtons.h"

namespace lv {

namespace {

// Caption text stays on one line, centred vertically in its rectangle, with '&' drawn as is and an
// ellipsis when it is too wide; the same flags serve to draw the text and to measure it.
constexpr UINT kCaptionFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;

// Copies the four edges one for one; ToPixelRect below does the reverse, so a rectangle passed
// through both comes back the same.
RECT ToRect(const PixelRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }
PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A missing window reads as style 0, so every style test on it comes out false.
LONG WindowStyle(HWND window) { return window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0; }

// Without an Application object no form counts as the main one.
bool IsMainForm(const TsSkinProvider& provider) {
  return Application != nullptr && Application->MainForm() == provider.HostForm;
}

bool FormLoading(const TsSkinProvider& provider) {
  return (provider.HostForm->ComponentState() & csLoading) != 0;
}

// The provider's own destroying flag counts as well, so painting stops even before the form's
// component state shows it.
bool FormDestroying(const TsSkinProvider& provider) {
  return (provider.HostForm->ComponentState() & csDestroying) != 0 || provider.Destroying();
}

bool IsMdiParent(const TsSkinProvider& provider) { return provider.HostForm->FormStyle() == TFormStyle::fsMDIForm; }

// The MDI parent's active child is maximised and in the middle of its show.
bool MaximisedChildShowing(const TCustomForm& parent) {
  // HandleAllocated is tested before Handle(), so a child without a window is rejected without
  // asking for one.
  TForm* child = parent.ActiveMDIChild();
  return child != nullptr && child->HandleAllocated() && IsZoomed(child->Handle()) &&
         (child->FormState() & fsShowing) != 0;
}

// An MDI child hidden behind another maximised child of its parent.
// The child last activated is not enough: it may be a restored one, and
// the others must then paint as any window does.
bool HiddenMdiChild(const TsSkinProvider& provider) {
  // An MDI child's parent window is the MDI client, which answers WM_MDIGETACTIVE with the active
  // child and writes its maximised flag through lParam.
  if (provider.HostForm->FormStyle() != TFormStyle::fsMDIChild) return false;
  HWND window = provider.FormWindow();
  HWND client = window != nullptr ? GetParent(window) : nullptr;
  BOOL maximized = FALSE;
  const auto active = client != nullptr ? reinterpret_cast<HWND>(SendMessageW(
                                              client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)))
                                        : nullptr;
  // A missing window or client gives a null active child, so the result is false; the child
  // itself, even maximised, is never hidden.
  return active != nullptr && maximized && active != window;
}

// An invalid index, including -1, gives null; callers test the result instead of the index.
const TsGeneralData* SectionAt(const TsSkinManager& manager, int index) {
  return manager.IsValidSectionIndex(index) ? &manager.SectionTable()[static_cast<size_t>(index)] : nullptr;
}

const TsMaskData* MaskAt(const TsSkinManager& manager, int index) {
  return manager.IsValidMaskIndex(index) ? &manager.MaskTable()[static_cast<size_t>(index)] : nullptr;
}

// The state, lowered to the section's state count - 1.
int CappedState(const TsGeneralData* section, int state) {
  // Example: with 2 states a state of 3 gives 1; with 0 states min gives -1 and max lifts it to 0,
  // as a missing section does.
  if (section == nullptr) return 0;
  return std::max(0, std::min(state, section->States - 1));
}

// The title icon's place is read from the skin's title button margins.
TTitleSkinValues TitleValues(const TsSkinManager& manager) {
  const TsSkinData& skin = manager.LoadedSkin();
  TTitleSkinValues values;
  values.TitleHeight = skin.ExtTitleHeight;
  values.MaxHeight = skin.ExtMaxTitleHeight;
  values.CenterOffset = skin.ExtCenterOffset;
  values.BorderMode = skin.ExtBorderMode;
  values.FormOffset = skin.ExtFormOffset;
  values.IconLeft = skin.TitleButtonLeftMargin;
  values.IconTop = skin.TitleButtonTopMargin;
  return values;
}

TTitleSkinValues TitleValues(const TsSkinProvider& provider) {
  const TsSkinManager* manager = provider.Manager();
  // Without a manager the struct's defaults hold (title height 30, form offset 8, the rest 0).
  return manager != nullptr ? TitleValues(*manager) : TTitleSkinValues{};
}

// The numbers of the form that its frame layout is computed from.
TFrameLayoutInput LayoutInput(const TsSkinProvider& provider) {
  TFrameLayoutInput in;
  HWND window = provider.FormWindow();
  const TCustomForm& form = *provider.HostForm;
  const LONG style = WindowStyle(window);
  // A missing window counts as neither iconic nor zoomed, and its sizes fall back to the form's
  // properties.
  in.Iconic = window != nullptr && IsIconic(window);
  in.IconicNotMain = in.Iconic && !IsMainForm(provider);
  in.Zoomed = window != nullptr && IsZoomed(window);
  // An iconic form keeps its restored size; otherwise the window's own.
  in.Width = in.Iconic || window == nullptr ? form.Width() : WindowWidthOf(window);
  in.Height = in.Iconic || window == nullptr ? form.Height() : WindowHeightOf(window);
  // The client size falls back to the form's whole size, not to a client rectangle, when there is
  // no window.
  in.ClientWidth = window != nullptr ? ClientWidthOf(window) : form.Width();
  in.ClientHeight = window != nullptr ? ClientHeightOf(window) : form.Height();
  const TacBorderForm* border = provider.ExtBorder.get();
  in.ExtBorder = border != nullptr;
  // GetExtBorderMargins gives an empty RECT without an extended border or manager, so Margins is
  // all zero then.
  in.Margins = ToPixelRect(GetExtBorderMargins(provider));
  in.CaptionHeight = provider.CaptionHeight(true);
  in.BorderWidth = provider.FrameBorderWidth(true);
  in.SysBorderWidth = provider.FrameBorderWidth(false);
  in.TopBorder = provider.TopBorderWidth(false);
  // Both extras stay 0 without an extended border, so the layout functions can add them
  // unconditionally.
  in.ExtBorderExtra = in.ExtBorder ? ExtBorderExtra(border) : 0;
  in.ExtTitleExtra = in.ExtBorder ? ExtTitleExtra(border) : 0;
  in.FormBorderWidth = provider.FormBorderWidth();
  in.MenuLineHeight = MenuLineHeight(provider);
  // GetMenuLineCount takes a non-const provider, hence the cast.
  in.MenuLineCount = GetMenuLineCount(const_cast<TsSkinProvider&>(provider));
  in.WsBorder = (style & WS_BORDER) != 0;
  // WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so a window with only WS_BORDER is not a
  // full caption.
  in.FullCaption = (style & WS_CAPTION) == WS_CAPTION;
  // Scroll bars lie between the frame and the client area: the skinned ones
  // as thick as their handler shows them, else the system's.
  if (provider.ScrollHandler != nullptr) {
    // cx is the vertical bar's width and cy the horizontal bar's height, each 0 when that bar is
    // hidden.
    const SIZE shown = ShownSkinnedScrollBars(provider);
    in.VScrollWidth = shown.cx;
    in.HScrollHeight = shown.cy;
  } else {
    // Only the style bits decide here, so a bar the style asks for is counted even if it is not
    // shown.
    in.VScrollWidth = (style & WS_VSCROLL) != 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    in.HScrollHeight = (style & WS_HSCROLL) != 0 ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  }
  return in;
}

int CacheWidthOf(const TsSkinProvider& provider, const TFrameLayoutInput& in) {
  // The window's current width is what FrameCacheWidth receives as the iconic width.
  return lv::FrameCacheWidth(in, WindowWidthOf(provider.FormWindow()));
}

// One band of the cache copied into a device context, clipped to the cache.
void CopyCacheBand(HDC dc, const Bitmap32& cache, const TFrameBand& band) {
  DrawBitmapPart(dc, band.X, band.Y, cache, RectOfSize(band.SourceX, band.SourceY, band.Width, band.Height));
}

// The text's extent in a font, measured on a screen-compatible DC.
SIZE TextExtent(const std::wstring& text, HFONT font) {
  SIZE size{0, 0};
  // An empty text measures {0, 0} without creating a DC.
  if (text.empty()) return size;
  HDC dc = CreateCompatibleDC(nullptr);
  // The old object is selected back before DeleteDC, so the caller's font is never left selected
  // in a deleted DC.
  HGDIOBJ old = SelectObject(dc, font);
  size = DCTextExtent(dc, text);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

RECT MeasureText(const std::wstring& text, HFONT font, const RECT& rect, UINT flags) {
  RECT r = rect;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // DT_CALCRECT makes DrawText compute the text's rectangle instead of drawing; with DT_SINGLELINE
  // the right and bottom edges move to fit the text from the given left and top.
  DrawTextToDC(dc, text, r, flags | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  return r;
}

// The system's caption font as it is now.
HFONT CaptionFont() {
  const auto font = static_cast<HFONT>(SystemCaptionFont());
  // Falls back to the stock GUI font when no system caption font is available.
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Text in a section's colours (its contours first) or, with a section the
// manager lacks, in fontColor; greyed for a disabled form.
void WriteCaptionText(Bitmap32& cache, const std::wstring& text, bool enabled, const TsSkinManager& manager,
                      bool active, int section, const PixelRect& rect, HFONT font) {
  // A disabled form with a known section draws without section effects, in the section's disabled
  // text colour; any other case goes through the section's own colours.
  if (!enabled) {
    if (const TsGeneralData* s = SectionAt(manager, section)) {
      DrawTextWithSectionEffects(cache, text, false, &manager, false, -1, kCaptionFlags, rect, font,
                                 DisabledSectionTextColor(*s));
      return;
    }
  }
  DrawTextWithSectionEffects(cache, text, true, &manager, active, section, kCaptionFlags, rect, font, 0);
}

void PaintFormCaption(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache, int cacheWidth) {
  // Nothing is drawn for a form without a caption or whose non-client area the provider leaves to
  // the system.
  if (in.CaptionHeight <= 0 || !provider.DrawNonClientArea()) return;
  const TsSkinManager* manager = provider.Manager();
  if (manager == nullptr) return;
  TCustomForm& form = *provider.HostForm;
  const TTitleSkinValues skin = TitleValues(*manager);
  const RECT iconRect = GetIconRect(provider);
  // A hidden icon takes no room, so the text area starts at the frame.
  const int iconWidth = TitleIconVisible(provider) ? iconRect.right - iconRect.left : 0;
  const TsGeneralData* captionSection = SectionAt(*manager, provider.CaptionSectionIndex);
  const PixelRect area =
      CaptionTextArea(in, skin, cacheWidth, iconWidth, captionSection != nullptr, TitleButtonsWidth(provider));
  // An empty area means the title buttons or icon leave no room for text.
  if (area.IsEmpty()) return;

  TacAddedTitle& added = *provider.AddedTitle;
  const std::wstring addedText = Utf8ToWide(added.Text());
  const std::wstring caption = Utf8ToWide(form.Caption());
  HFONT captionFont = FormCaptionFont(provider);
  HFONT addedFont = added.Font().Handle();
  // captionSize starts as the added title's size: without the main caption the added title is
  // placed as if it were the caption.
  SIZE addedSize = TextExtent(addedText, addedFont);
  SIZE captionSize = addedSize;
  if (added.ShowMainCaption()) {
    // An empty caption is measured as a space so its height is not 0 and the vertical centring
    // still works.
    captionSize = TextExtent(caption.empty() ? std::wstring(L" ") : caption, captionFont);
  } else {
    // Zeroing the added width keeps PlaceCaption from reserving room for the added title twice.
    addedSize.cx = 0;
  }
  const bool rightToLeft = (GetWindowLongW(provider.FormWindow(), GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  TCaptionAlignment alignment = TCaptionAlignment::Left;
  // Any alignment other than right and centre leaves the caption on the left.
  if (provider.CaptionAlignment() == TAlignment::taRightJustify) alignment = TCaptionAlignment::Right;
  if (provider.CaptionAlignment() == TAlignment::taCenter) alignment = TCaptionAlignment::Center;
  PixelRect r = PlaceCaption(area, captionSize.cx, addedSize.cx, captionSize.cy, alignment, rightToLeft);
  const UINT flags = kCaptionFlags | (rightToLeft ? DT_RTLREADING : 0u);
  const bool active = provider.FrameActive != 0;
  const int titleIndex = GetTitleSectionIndex(provider);

  if (added.ShowMainCaption()) {
    // q is the text's measured extent from r's top-left, narrower than r when the text is shorter.
    PixelRect q = ToPixelRect(MeasureText(caption, captionFont, ToRect(r), flags));
    int textSection = titleIndex;
    if (captionSection != nullptr) {
      // The caption plate reaches 4 pixels past the text on each side and 2 above and below.
      q = {q.Left - 4, q.Top - 2, q.Right + 4, q.Bottom + 2};
      // The plate lies over the title as it is painted so far.
      Bitmap32 under(cacheWidth, TitleBottom(in));
      // under holds the title rows as painted so far and is given to the plate as its background,
      // so a see-through plate shows the title beneath it.
      BlitRect(under, 0, 0, cache, under.Bounds());
      const PixelRect plate = q.Intersect(cache.Bounds());
      // The plate is clipped to the cache and painted at its own top-left.
      PaintSectionItem(provider.CaptionSectionIndex, "CAPTION", MakeCacheInfo(&under, 0, 0), -1, -1, manager, cache,
                       {plate.Left, plate.Top}, plate, CappedState(captionSection, provider.FrameActive));
      // Over a plate the text takes the caption section's colours instead of the title's.
      textSection = provider.CaptionSectionIndex;
    }
    const TsGeneralData* text = SectionAt(*manager, textSection);
    // The glow is skipped when the system caps turn it off or when the section sets no glow size
    // for the current state.
    if (text != nullptr && !SkinSystemCaps().GlowOff) {
      const int glowSize = active ? text->HotTextGlowSize : text->TextGlowSize;
      if (glowSize != 0) {
        std::unique_ptr<Bitmap8>& glow = active ? provider.ActiveCaptionGlow : provider.InactiveCaptionGlow;
        // Each state keeps its own glow buffer on the provider, made the first time it is needed
        // and reused after.
        if (!glow) glow = std::make_unique<Bitmap8>();
        DrawGlowingText(cache, caption, r, *glow, active ? text->HotTextGlowColor : text->TextGlowColor, glowSize,
                        gcAll, flags, captionFont);
      }
    }
    WriteCaptionText(cache, caption, form.Enabled(), *manager, active, textSection, r, captionFont);
    // The added title starts where the measured text (or its plate) ends.
    r.Left = q.Right;
  }

  if (addedText.empty()) return;
  // Without the main caption the added title stands in its place.
  const int addedWidth = added.ShowMainCaption() ? addedSize.cx : captionSize.cx;
  // Without the main caption, the added title starts 4 pixels left of the placed rectangle.
  const int start = added.ShowMainCaption() ? r.Left : r.Left - 4;
  const PixelRect addedRect = AddedTitleRect(r, start, addedWidth);
  // An empty rectangle means the remaining room is too narrow for the added title.
  if (addedRect.IsEmpty()) return;
  const TsGeneralData* title = SectionAt(*manager, titleIndex);
  const TColor own = added.Font().Color();
  TColor color = own;
  // An unset colour or the default window text colour takes the title section's font colour (hot
  // when active), or the system caption text colour when there is no title section.
  if (own == TacAddedTitle::kColorNotSet || own == clWindowText) {
    color = title != nullptr ? (active ? title->HotFontColor[0] : title->FontColor[0]) : ResolveColor(clSystemColor | COLOR_CAPTIONTEXT);
  } else if (!active && title != nullptr) {
    // A colour of its own on an inactive form is mixed half and half with the title's inactive
    // font colour; an active form keeps it unmixed.
    color = MixColors(title->FontColor[0], own, 0.5);
  }
  // Section -1 draws the added title in the chosen colour without any section's effects.
  DrawTextWithSectionEffects(cache, addedText, false, manager, active, -1, flags, addedRect, addedFont, color);
}

void PaintFormTitleBar(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache, int cacheWidth,
                       const PixelRect& formRect, bool exDraw) {
  if (in.CaptionHeight <= 0 || !provider.DrawNonClientArea()) return;
  const TsSkinManager* manager = provider.Manager();
  if (manager == nullptr) return;
  const int titleIndex = GetTitleSectionIndex(provider);
  // With exDraw the skin's border picture already holds the title, so only the title section is
  // left out; the icon and button plate are still painted.
  if (const TsGeneralData* title = SectionAt(*manager, titleIndex); title != nullptr && !exDraw) {
    const PixelRect rect =
        in.IconicNotMain ? formRect : PixelRect{formRect.Left, formRect.Top, formRect.Right, TitleBottom(in)};
    PaintSectionItem(titleIndex, GetTitleSectionName(provider), MakeCacheInfo(&cache, 0, 0), -1, -1, manager, cache,
                     {}, rect.Intersect(cache.Bounds()), CappedState(title, provider.FrameActive));
  }
  PaintTitleIcon(provider);
  // The TITLEBAR plate is looked up in the form's own section and painted only when some title
  // button shows.
  if (provider.VisibleTitleButtonCount() > 0) {
    const TsCommonData& data = *provider.SkinData;
    const int plateIndex = manager->FindMaskIndex(data.SectionIndex, data.SkinSection(), "TITLEBAR");
    if (const TsMaskData* plate = MaskAt(*manager, plateIndex)) {
      const PixelRect rect = TitleBarPlateRect(cacheWidth, MaskImageWidth(*plate), TitleButtonsWidth(provider),
                                               in.TopBorder + in.CaptionHeight);
      PaintMaskNineSlice(cache, rect, true, CappedState(SectionAt(*manager, data.SectionIndex), provider.FrameActive),
                         *plate, MakeCacheInfo(&cache, 0, 0));
    }
  }
}

// The extended border's shadow: the manager's shadow image drawn in nine
// stretched parts over the cache, and the see-through corners of the frame
// filled from it.
void PaintExtendedShadow(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache, bool exDraw) {
  // The manager is dereferenced without a test; PaintFormNonClient, the caller, has already
  // returned when it is null.
  const TsSkinManager& manager = *provider.Manager();
  const TSkinTables& tables = manager.Tables();
  const Bitmap32* shadow = provider.FrameActive ? tables.ShadowActive.get() : tables.ShadowInactive.get();
  // The border window gets the chosen template even when it is null.
  provider.ExtBorder->ShadowTemplate = shadow;
  const bool haveShadow = shadow != nullptr && !shadow->Empty();
  const int cacheWidth = cache.Width(), cacheHeight = cache.Height();
  const PixelRect whole = cache.Bounds();
  const TNineSliceModes stretched{1, 1, 1, 1, 1};
  const int side = in.BorderWidth + in.FormBorderWidth;
  const PixelRect& m = in.Margins;
  if (exDraw) {
    // Without the skin's border picture the border is left out, and only it.
    const TsMaskData* mask = MaskAt(manager, manager.CommonMasks().ExBorder);
    if (haveShadow && mask != nullptr) {
      const int ch = in.CaptionHeight;
      // Example: a cache 100 high with a 30-pixel caption caps the top slice at 65 and the bottom
      // at 35, so the two never overlap.
      const int top = std::min<int>(mask->MarginTop, (cacheHeight - ch) / 2 + ch);
      const int bottom = std::min<int>(mask->MarginBottom, (cacheHeight - ch) / 2);
      // Destination margins include the side frame and, at the top, the caption, so the shadow
      // image's border picture frames the whole title.
      BlitNineSlice(cache, *shadow, whole, false, stretched,
                    {side + m.Left, m.Top + ch, side + m.Right, side + m.Bottom},
                    {mask->MarginLeft, top, mask->MarginRight, bottom}, shadow->Bounds());
    }
    // The skin's border picture is the title: the title section stays out.
    PaintFormTitleBar(provider, in, cache, cacheWidth, FormRectInCache(in, cacheWidth, cacheHeight), true);
    PaintFormCaption(provider, in, cache, cacheWidth);
    // Without glow, the frame's translucent pixels are corrected in place (see CorrectFrameAlpha).
    if (SkinSystemCaps().GlowOff) CorrectFrameAlpha(cache);
    // The exDraw path ends here: the shadow is not spread over the margins a second time.
    return;
  }
  if (!haveShadow) return;
  // The whole shadow is stretched into a separate bitmap so that only the margins and the frame's
  // corners are taken from it.
  Bitmap32 spread(cacheWidth, cacheHeight);
  const int offset = TitleValues(manager).FormOffset;
  // The shadow image's margins are FORMOFFSET wider than the cache's margins, so its inner
  // FORMOFFSET pixels fall under the window and are not copied.
  BlitNineSlice(spread, *shadow, whole, true, stretched, m,
                {offset + m.Left, offset + m.Top, offset + m.Right, offset + m.Bottom}, shadow->Bounds());
  // The margins around the window take the shadow as it is.
  const PixelRect window = FormRectInCache(in, cacheWidth, cacheHeight);
  // The four blits cover everything outside the window rectangle with no overlap: full-width bands
  // above and below, then the sides between them.
  BlitRect(cache, 0, 0, spread, {0, 0, cacheWidth, window.Top});
  BlitRect(cache, 0, window.Bottom, spread, {0, window.Bottom, cacheWidth, cacheHeight});
  BlitRect(cache, 0, window.Top, spread, {0, window.Top, window.Left, window.Bottom});
  BlitRect(cache, window.Right, window.Top, spread, {window.Right, window.Top, cacheWidth, window.Bottom});
  // The frame's see-through corners show the shadow below them.
  const TsCommonData& data = *provider.SkinData;
  const TsGeneralData* title = SectionAt(manager, provider.TitleSectionIndex);
  const int titleMask = title != nullptr ? title->BordersMaskIndex : -1;
  // The top corners use the title section's border mask when it has one, else the form's border
  // mask cut to at most 8 by 8 pixels.
  if (const TsMaskData* mask = MaskAt(manager, titleMask)) {
    const PixelRect left = RectOfSize(m.Left, m.Top, mask->MarginLeft, mask->MarginTop);
    const PixelRect right =
        RectOfSize(cacheWidth - m.Right - mask->MarginRight, m.Top, mask->MarginRight, mask->MarginTop);
    // Left corner first, then right, each with the same mask and its own corner code.
    CopyPixelsUnderKeyMask(cache, spread, left, 13, manager, titleMask, left.Left, left.Top);
    CopyPixelsUnderKeyMask(cache, spread, right, 14, manager, titleMask, right.Left, right.Top);
  } else if (const TsMaskData* border = MaskAt(manager, data.BorderMaskIndex)) {
    const int w = std::min<int>(border->MarginLeft, 8), h = std::min<int>(border->MarginTop, 8);
    const int wr = std::min<int>(border->MarginRight, 8);
    CopyPixelsUnderKeyMask(cache, spread, RectOfSize(m.Left, m.Top, w, h), 13, manager, data.BorderMaskIndex, m.Left,
                           m.Top);
    CopyPixelsUnderKeyMask(cache, spread, RectOfSize(cacheWidth - m.Right - wr, m.Top, wr, h), 14, manager,
                           data.BorderMaskIndex, cacheWidth - m.Right - wr, m.Top);
  }
  // The bottom corners always come from the form's border mask, at full margin size.
  if (const TsMaskData* border = MaskAt(manager, data.BorderMaskIndex)) {
    const int b = border->MarginBottom;
    const PixelRect left = RectOfSize(m.Left, cacheHeight - m.Bottom - b, border->MarginLeft, b);
    const PixelRect right =
        RectOfSize(cacheWidth - m.Right - border->MarginRight, cacheHeight - m.Bottom - b, border->MarginRight, b);
    CopyPixelsUnderKeyMask(cache, spread, left, 16, manager, data.BorderMaskIndex, left.Left, left.Top);
    CopyPixelsUnderKeyMask(cache, spread, right, 17, manager, data.BorderMaskIndex, right.Left, right.Top);
  }
}

// The form's background and borders of a section, into the window's part of
// the cache.
void PaintFormBackground(TsSkinProvider& provider, const TFrameLayoutInput& in, Bitmap32& cache,
                         const PixelRect& formRect, const TParentCacheRef& parent, int state, bool exDraw) {
  TsCommonData& data = *provider.SkinData;
  const TsSkinManager* manager = provider.Manager();
  const bool parented = provider.HostForm->Parent() != nullptr;
  // A plain container gets its colour and a border instead of section painting.
  if ((data.StateBits & sbPlainContainer) != 0) {
    const TColor color = FormColor(provider);
    const int width = in.BorderWidth + in.FormBorderWidth;
    const TsMaskData* border = MaskAt(*manager, data.BorderMaskIndex);
    // The client's part too, not only the title band: a child erasing
    // through the form, its picture and its print copy it from the cache.
    FillBitmapRect32(cache, formRect, color);
    // An exDraw extended border brings its own border picture, so the mask or colour bands are not
    // drawn then.
    if (!provider.ExtBorder || !exDraw) {
      if (border != nullptr) PaintMaskNineSlice(cache, formRect, true, state, *border, parent);
      else FillFrameBands(cache, formRect, width, width, width, width, color);
    }
    return;
  }
  if (HasFormFrame(provider) || (parented && !exDraw)) {
    // A parented form's position in its parent is passed so that the parent's cache is sampled
    // where the form lies over it.
    const int x = parented ? provider.HostForm->Left() : 0, y = parented ? provider.HostForm->Top() : 0;
    PaintControlItem(data, parent, state, cache, x, y, formRect, false);
  } else {
    // KeyColor is passed as the fill colour for the section background.
    PaintSectionBackground(data.SectionIndex, data.SkinSection(), parent, KeyColor, -1, -1, manager, cache, {},
                           formRect, state);
  }
}

// Where the skin does not paint the menu line the system draws the form's
// menu bar: the frame strips leave its place alone.
void ExcludeSystemMenuBar(HWND window, HDC dc) {
  // A window without a menu bar leaves the clip untouched.
  if (window == nullptr || GetMenu(window) == nullptr) return;
  MENUBARINFO info{};
  info.cbSize = sizeof(info);
  RECT bounds{};
  // Any failed query leaves the clip as it is, so the strips then cover the bar.
  if (!GetMenuBarInfo(window, OBJID_MENU, 0, &info) || !GetWindowRect(window, &bounds)) return;
  // rcBar is in screen coordinates; subtracting the window's top-left converts it to the window
  // DC's coordinates.
  ExcludeClipRect(dc, info.rcBar.left - bounds.left, info.rcBar.top - bounds.top, info.rcBar.right - bounds.left,
                  info.rcBar.bottom - bounds.top);
}

}  // namespace

// The grip's picture: its background from the frame cache (or the form's
// colour with the frame's strips where the frame reaches into it), the
// GRIPIMAGE mask over it. P is its top-left in frame coordinates.
bool MakeGripImage(TsSkinProvider& provider, Bitmap32& grip, POINT& at) {
  const TsSkinManager* manager = provider.Manager();
  const Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  // False, with grip and at untouched, when there is no manager or cache.
  if (manager == nullptr || cache == nullptr || cache->Empty()) return false;
  const int gripIndex = manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", "GRIPIMAGE");
  const TsMaskData* mask = MaskAt(*manager, gripIndex);
  if (mask == nullptr) return false;
  const int g = MaskImageWidth(*mask), h = MaskImageHeight(*mask);
  // A grip mask with no image gives no grip.
  if (g <= 0 || h <= 0) return false;
  grip.SetSize(g, h);
  at = GetGripOrigin(provider, gripIndex);
  TBackgroundQuery query;
  QueryControlBackground(query, *provider.HostForm, false);
  const TsCommonData& data = *provider.SkinData;
  // Kind 1 from the background query is filled with query.Color, then the frame strips that reach
  // into the grip are copied over it.
  if (query.Kind == 1) {
    FillBitmapRect32(grip, grip.Bounds(), query.Color);
    const TGripStrips strips =
        GripFrameStrips(g, h, manager->MaskMarginRight(data.BorderMaskIndex),
                        manager->MaskMarginBottom(data.BorderMaskIndex), provider.FrameBorderWidth(true),
                        cache->Width(), cache->Height(), ToPixelRect(GetExtBorderMargins(provider)));
    if (strips.FromFrame) {
      for (const TFrameBand& b : {strips.Right, strips.Bottom})
        BlitRect(grip, b.X, b.Y, *cache, RectOfSize(b.SourceX, b.SourceY, b.Width, b.Height));
    }
  } else {
    // Otherwise the grip's background is the cache under it at its own origin.
    BlitRect(grip, 0, 0, *cache, RectOfSize(at.x, at.y, g, h));
  }
  // The GRIPIMAGE mask goes on last, over whichever background was made.
  PaintMaskStateFrame(grip, 0, 0, 0, MakeCacheInfo(&grip, 0, 0), *mask, 1);
  return true;
}

// Each wrapper rebuilds the layout input, so it reads the window's current sizes and styles on
// every call.
int FrameCacheWidth(const TsSkinProvider& provider) { return CacheWidthOf(provider, LayoutInput(provider)); }
int ClientOffsetX(const TsSkinProvider& provider) { return lv::ClientOffsetX(LayoutInput(provider)); }
int ClientOffsetY(const TsSkinProvider& provider) { return lv::ClientOffsetY(LayoutInput(provider)); }
int TopFrameHeight(const TsSkinProvider& provider) { return lv::TopFrameHeight(LayoutInput(provider)); }

RECT GetIconRect(const TsSkinProvider& provider) {
  const TFrameLayoutInput in = LayoutInput(provider);
  // The rectangle is in frame coordinates, as TitleIconRect gives it.
  return ToRect(TitleIconRect(in, TitleValues(provider), TitleIconWidth(provider), TitleIconHeight(provider)));
}

bool TitleIconVisible(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  // The icon shows only with a normal border style, the app icon asked for, a window and a system
  // menu.
  return IsNormalBorderStyle(provider) && provider.ShowAppIcon() && window != nullptr &&
         GetSystemMenu(window, FALSE) != nullptr;
}

RECT GetExtBorderMargins(const TsSkinProvider& provider) {
  const TsSkinManager* manager = provider.Manager();
  // No extended border or no manager gives all-zero margins.
  if (!provider.ExtBorder || manager == nullptr) return RECT{};
  return ToRect(manager->ExtBorderMargins());
}

int MaximizedTitleOffset(const TsSkinProvider& provider) {
  return lv::MaximizedTitleOffset(TitleValues(provider), provider.CaptionHeight(true),
                                  SysCaptionHeight(*provider.HostForm));
}

std::string GetTitleSectionName(const TsSkinProvider& provider) {
  // An empty TitleSkin falls back to the FORMTITLE section.
  return provider.TitleSkin().empty() ? std::string("FORMTITLE") : provider.TitleSkin();
}

int GetTitleSectionIndex(TsSkinProvider& provider) {
  // -1 marks a title index not yet looked up; it stays -1 while there is no manager.
  if (provider.TitleSectionIndex == -1) {
    if (const TsSkinManager* manager = provider.Manager())
      provider.TitleSectionIndex = manager->FindSectionIndex(GetTitleSectionName(provider));
  }
  return provider.TitleSectionIndex;
}

HFONT FormCaptionFont(const TsSkinProvider& provider) {
  HFONT system = CaptionFont();
  if (provider.HostForm == nullptr) return system;
  // The form's character set is applied to the system caption font when the two differ.
  const int charset = provider.HostForm->Font().Charset();
  // One font made at a time, kept while the system's font and the character
  // set asked for stay the same.
  struct TMadeFont {
    HFONT Font = nullptr, From = nullptr;
    int Charset = -1;
    ~TMadeFont() {
      if (Font != nullptr) DeleteObject(Font);
    }
  };
  // A static object: its destructor deletes the last made font at program exit.
  static TMadeFont made;
  // The made font is reused only while the system font handle and the charset are both unchanged.
  if (made.Font != nullptr && made.From == system && made.Charset == charset) return made.Font;
  LOGFONTW font{};
  // A font whose charset already matches is returned as the system's own, and the made font stays
  // cached as it was.
  if (GetObjectW(system, sizeof font, &font) == 0 || font.lfCharSet == charset) return system;
  font.lfCharSet = static_cast<BYTE>(charset);
  HFONT next = CreateFontIndirectW(&font);
  if (next == nullptr) return system;
  // The old font is deleted only after its replacement has been created, so a failed creation
  // keeps the previous font alive.
  if (made.Font != nullptr) DeleteObject(made.Font);
  made.Font = next;
  made.From = system;
  made.Charset = charset;
  return next;
}

TColor FormColor(const TsSkinProvider& provider) {
  const TsCommonData& data = *provider.SkinData;
  const TsSkinManager* manager = provider.Manager();
  // A skinned form without a custom colour takes its section's colour; the hot colour only when
  // the frame is active and the section has more than one state.
  if (manager != nullptr && data.Skinned() && !data.CustomColor()) {
    if (const TsGeneralData* section = SectionAt(*manager, data.SectionIndex))
      return provider.FrameActive && section->States > 1 ? section->HotColor : section->Color;
  }
  // Otherwise, or when the section index is invalid, the form's own colour is resolved.
  return ResolveColor(provider.HostForm->Color());
}

POINT GetFormScreenOrigin(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  if (window == nullptr) return POINT{0, 0};
  // A top-level form's frame origin is simply its window's top-left on the screen.
  if (provider.HostForm->FormStyle() != TFormStyle::fsMDIChild) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.left, r.top};
  }
  // An MDI child is located from its client origin, less the frame width on the left and the top
  // border and caption above (no caption when iconic).
  POINT p{0, 0};
  ClientToScreen(window, &p);
  p.x -= provider.FrameBorderWidth(true);
  p.y -= provider.TopBorderWidth(true) + (IsIconic(window) ? 0 : provider.CaptionHeight(true));
  return p;
}

POINT ScreenToFrame(const TsSkinProvider& provider, POINT screenPoint) {
  const POINT origin = GetFormScreenOrigin(provider);
  // Subtracting the frame origin turns a screen point into frame coordinates.
  return POINT{screenPoint.x - origin.x, screenPoint.y - origin.y};
}

void PaintFormNonClient(TsSkinProvider& provider) {
  TCustomForm* form = provider.HostForm;
  TsSkinManager* manager = provider.Manager();
  if (form == nullptr || manager == nullptr || provider.FormWindow() == nullptr) return;
  TsCommonData& data = *provider.SkinData;
  // No painting while the form is being created, during a blended move, or without a skin section.
  if ((form->ControlState() & csCreating) != 0 || (provider.FrameStateBits & fsbBlendMoving) != 0 ||
      data.SectionIndex < 0)
    return;
  const TFrameLayoutInput in = LayoutInput(provider);
  const int cacheWidth = CacheWidthOf(provider, in);
  const int cacheHeight = FrameCacheHeight(in);
  const TsGeneralData* section = SectionAt(*manager, data.SectionIndex);
  if (section == nullptr) return;
  const int state = CappedState(section, provider.FrameActive);
  // exDraw: an extended border whose skin sets BORDERMODE 1, where the border picture replaces the
  // title section.
  const bool exDraw = provider.ExtBorder && TitleValues(*manager).BorderMode == 1;

  // The first cache is made here, and the controls are told to re-read the container state unless
  // the form is still loading.
  if (!data.CacheBitmap || data.CacheBitmap->Empty()) {
    if (!data.CacheBitmap) data.CacheBitmap = std::make_unique<Bitmap32>();
    data.CacheBitmap->SetSize(std::max(cacheWidth, 0), std::max(cacheHeight, 0));
    data.UpdateContainerState(false);
    if (!FormLoading(provider)) {
      TMessage message{SkinMessage(), WPARAM(SkinCmdGetContainerState) << 16, 1, 0};
      BroadcastToControls(*form, message);
    }
  }
  // An MDI parent whose active child is being shown maximised waits for that
  // show to end: the child repaints the parent's frame then. Only a child in
  // the middle of its show holds the paint back; a maximised child that is
  // already up would hold it for good, as nothing else clears the flag.
  if (IsMdiParent(provider) && provider.MenuLineChanged && MaximisedChildShowing(*form)) return;
  // Nothing changed: the cache is kept as it is and only the paint lock is released.
  if (!data.BackgroundChanged) {
    data.PaintLocked = false;
    return;
  }

  // Repainting the frame marks the window region for rebuilding on the next PaintFrame.
  provider.RegionDirty = 1;
  Bitmap32& cache = *data.CacheBitmap;
  cache.SetSize(std::max(cacheWidth, 0), std::max(cacheHeight, 0));
  const PixelRect formRect = FormRectInCache(in, cacheWidth, cacheHeight);
  // Only a parented form takes its parent's cache as background.
  const TParentCacheRef parent = form->Parent() != nullptr ? data.GetParentCacheInfo() : TParentCacheRef{};
  PaintFormBackground(provider, in, cache, formRect, parent, state, exDraw);
  // A plain form's grip goes into the cache as well: its client part there
  // is the form's picture too.
  if (GripShown(provider)) {
    data.BackgroundChanged = false;
    Bitmap32 grip;
    POINT at{};
    // The grip is copied into the cache at its frame origin.
    if (MakeGripImage(provider, grip, at)) BlitRect(cache, at.x, at.y, grip, grip.Bounds());
  }
  // Order matters: background, title bar, menu line, caption, MDI area, then the extended shadow,
  // which rewrites the margins and the frame's corners over what lies there.
  if (!exDraw) PaintFormTitleBar(provider, in, cache, cacheWidth, formRect, false);
  PaintMenuLine(provider, cache, in, state);
  // With an extended border the caption is painted before the shadow, except in exDraw, where
  // PaintExtendedShadow paints it.
  if (provider.ExtBorder && !exDraw) PaintFormCaption(provider, in, cache, cacheWidth);
  PaintMdiArea(provider, in, cache, MenuLineHeight(provider) > 0);
  if (provider.ExtBorder) PaintExtendedShadow(provider, in, cache, exDraw);
  if (!provider.ExtBorder) PaintFormCaption(provider, in, cache, cacheWidth);
  if (in.CaptionHeight != 0 && provider.DrawNonClientArea()) {
    // The area is saved before the buttons are drawn, so RestoreButtonArea can put back the
    // background under them.
    SaveButtonArea(provider);
    PaintFormTitleButtons(provider);
  }
  provider.MenuLineChanged = 0;
  data.BackgroundChanged = false;

  if (form->OnPaint && data.NeedsBackgroundCheck()) {
    // The form's own painting over its background, in the cache.
    TBitmapDCScope dib(cache);
    if (dib.Ok()) {
      const int saved = SaveDC(dib.DC());
      // A negative window origin moves the form canvas's (0, 0) to the client origin in the cache:
      // with offsets 8 and 31, canvas (0, 0) lands at cache (8, 31).
      SetWindowOrgEx(dib.DC(), -lv::ClientOffsetX(in), -lv::ClientOffsetY(in), nullptr);
      {
        TCanvasDCScope scope(form->Canvas(), dib.DC());
        form->OnPaint(form);
      }
      RestoreDC(dib.DC(), saved);
      // The DIB's pixels are written back into the cache.
      dib.Commit(cache);
    }
  }
  provider.FramePainted = 1;
  data.BackgroundChanged = false;
  data.PaintLocked = false;
}

void PaintFrameToDC(TsSkinProvider& provider, HDC dc) {
  TsCommonData& data = *provider.SkinData;
  const TsSkinManager* manager = provider.Manager();
  if (manager == nullptr || provider.HostForm == nullptr) return;
  TFrameLayoutInput in = LayoutInput(provider);
  // The cache is repainted when the background changed or no background check is needed.
  if (data.BackgroundChanged || !data.NeedsBackgroundCheck()) {
    const Bitmap32* cache = data.CacheBitmap.get();
    const TsMaskData* border = MaskAt(*manager, data.BorderMaskIndex);
    // The cache counts as stale when the menu line changed, it is missing, empty or of the wrong
    // size, the border mask has at most one image, or the form has no frame.
    const bool stale = provider.MenuLineChanged || cache == nullptr || cache->Empty() || border == nullptr ||
                       border->ImageCount <= 1 || cache->Width() != CacheWidthOf(provider, in) ||
                       cache->Height() != in.Height || !HasFormFrame(provider);
    // Stale after a frame was already painted clears ChildrenDirty; stale before the first paint
    // sets it.
    if (stale) provider.ChildrenDirty = provider.FramePainted ? 0 : 1;
    PaintFormNonClient(provider);
    data.BackgroundChanged = false;
    data.PaintLocked = false;
  }
  const Bitmap32* cache = data.CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  // With the system's menu bar, the strips must not paint over it.
  if (!MenuLinePaintedBySkin(provider)) ExcludeSystemMenuBar(provider.FormWindow(), dc);
  // Four strips of the cache (top, left, bottom, right) go to the window DC; the client area is
  // left to the client paint.
  for (const TFrameBand& band : FrameStrips(in, cache->Width(), cache->Height(), in.MenuLineHeight > 0))
    CopyCacheBand(dc, *cache, band);
}

void PaintFrame(TsSkinProvider& provider) {
  TProviderGlobals& globals = ProviderGlobals();
  if (globals.MdiAttachPending || !provider.DrawNonClientArea() || provider.HostForm == nullptr) return;
  if (provider.HostForm->FormStyle() == TFormStyle::fsMDIChild && HiddenMdiChild(provider)) return;
  HWND window = provider.FormWindow();
  if (window == nullptr) return;
  // Resizing by border is replaced with the standard mode while desktop composition is on.
  if (provider.ResizeMode == TsResizeMode::rmBorder && DwmCompositionEnabled())
    provider.ResizeMode = TsResizeMode::rmStandard;
  // The main menu is remeasured until the remeasure reports success, then never again.
  if (!provider.MenusPrepared && RemeasureMainMenu(provider)) provider.MenusPrepared = 1;

  const bool iconic = IsIconic(window) != 0;
  // The region is rebuilt only when marked dirty and no rebuild is already under way.
  if (!provider.RegionUpdating && provider.RegionDirty) {
    if (HasFormFrame(provider) || HasSizingFrame(window) || iconic) {
      provider.CollectRegionCutouts();
      provider.RegionDirty = 0;
      const TFormState state = provider.HostForm->FormState();
      // A form being shown at a non-default position and not zoomed updates its region without
      // redrawing and goes on to paint.
      if ((state & fsShowing) != 0 && provider.HostForm->Position() != TPosition::poDefault && !IsZoomed(window)) {
        provider.UpdateFormRegion(false);
      } else {
        // Otherwise the region update (with a redraw unless an animation runs) ends this call
        // without painting the frame.
        provider.UpdateFormRegion(!AnimationInProgress);
        provider.RegionUpdating = 0;
        return;
      }
    } else {
      // A frameless, non-sizing window loses any region, so it keeps its plain rectangle.
      SetWindowRgn(window, nullptr, FALSE);
    }
  }
  TsCommonData& data = *provider.SkinData;
  data.PaintLocked = false;
  // No cache or a zero-width one forces a full repaint below.
  if (!data.CacheBitmap || data.CacheBitmap->Width() == 0) data.BackgroundChanged = true;

  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  // The DC is restored and released on every return path after this point.
  struct TRelease {
    HWND window;
    HDC dc;
    int saved;
    ~TRelease() {
      RestoreDC(dc, saved);
      ReleaseDC(window, dc);
    }
  } release{window, dc, saved};

  const TFrameLayoutInput in = LayoutInput(provider);
  // With an extended border only the strip below the caption and the form's own border are copied
  // here.
  if (provider.ExtBorder) {
    // Example: 2 menu rows of 20 pixels give menuRows 40, and a shown menu line adds 1 more pixel.
    const int menuRows = in.MenuLineCount * in.MenuLineHeight;
    const int menuExtra = in.MenuLineHeight > 0 ? 1 : 0;
    const int x = in.SysBorderWidth;
    // The top of the copied strip: the system caption height plus the frame, 4 pixels less with
    // the system caption height.
    const int y = provider.CaptionHeight(false) + in.SysBorderWidth - (provider.UseSystemCaptionHeight ? 4 : 0);
    if (data.BackgroundChanged) PaintFormNonClient(provider);
    const Bitmap32* cache = data.CacheBitmap.get();
    if (cache != nullptr && !cache->Empty()) {
      const int fbw = in.FormBorderWidth;
      // The strip spans the cache width less the shadow margins and is taken from the cache just
      // above the client origin.
      CopyCacheBand(dc, *cache,
                    {x, y, cache->Width() - in.Margins.Left - in.Margins.Right, menuRows + menuExtra + fbw,
                     in.BorderWidth + in.Margins.Left, lv::ClientOffsetY(in) - menuRows - fbw - 1});
      // A form BorderWidth of 0 copies no side and bottom bands.
      if (fbw != 0) {
        const int y2 = y + menuRows + menuExtra + fbw;
        const int cx = lv::ClientOffsetX(in), cy = lv::ClientOffsetY(in);
        CopyCacheBand(dc, *cache, {x, y2, fbw, in.Height - x, cx - fbw, cy});
        CopyCacheBand(dc, *cache,
                      {x + fbw, in.Height - fbw - x, in.Width - 2 * fbw - x, fbw, in.BorderWidth + fbw + in.Margins.Left,
                       cache->Height() - (in.BorderWidth + fbw) - in.Margins.Bottom});
        CopyCacheBand(dc, *cache,
                      {in.Width - fbw - x, y2, fbw, cache->Height() - x,
                       cache->Width() - (in.BorderWidth + fbw) - in.Margins.Right, cy});
      }
    }
    TacBorderForm& border = *provider.ExtBorder;
    // A border window that exists but has no handle or is hidden is brought up fully opaque.
    if (border.BorderWindow != nullptr &&
        !(border.BorderWindow->HandleAllocated() && IsWindowVisible(border.BorderWindow->Handle())))
      border.UpdateExBorder(true, 255);
  } else if (HasFormFrame(provider) || !HasSizingFrame(window) || iconic) {
    PaintFrameToDC(provider, dc);
  } else {
    PaintThickFrameToDC(provider, dc);
  }
  provider.RegionUpdating = 0;
}

void PaintThickFrameToDC(TsSkinProvider& provider, HDC dc) {
  TsCommonData& data = *provider.SkinData;
  // The cache is repainted first when the background changed.
  if (data.BackgroundChanged) PaintFormNonClient(provider);
  if (!MenuLinePaintedBySkin(provider)) ExcludeSystemMenuBar(provider.FormWindow(), dc);
  const Bitmap32* cache = data.CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  for (const TFrameBand& band : ThickFrameBands(LayoutInput(provider), cache->Width(), cache->Height()))
    CopyCacheBand(dc, *cache, band);
}

void PaintClientArea(TsSkinProvider& provider, HDC dc, bool repaintChildren) {
  TsCommonData& data = *provider.SkinData;
  TCustomForm& form = *provider.HostForm;
  if ((data.StateBits & sbPlainContainer) == 0) {
    // Kept before PaintFormNonClient clears it, so graphic controls still repaint after a
    // background change.
    const bool changed = data.BackgroundChanged;
    if (!data.PaintUrgently) PaintFormNonClient(provider);
    // An MDI parent's client is not copied from the cache.
    if (!IsMdiParent(provider) && data.CacheBitmap && !data.CacheBitmap->Empty()) {
      const int cx = ClientOffsetX(provider), cy = ClientOffsetY(provider);
      const RECT client = form.ClientRect();
      // The client part of the cache starts at the client offsets and has the client rectangle's
      // size.
      const RECT source{cx, cy, cx + client.right - client.left, cy + client.bottom - client.top};
      PaintControlCacheToDC(form, data, source, 0, 0, false, dc, client);
      PaintGraphicControls(dc, form, POINT{0, 0}, changed || provider.ChildrenDirty);
    }
    // The adapter is told as well, after the child controls.
    if (repaintChildren) {
      RepaintChildControlsAfterUpdate(form);
      TMessage message{SkinMessage(), WPARAM(SkinCmdRepaintAfterUpdate) << 16, 0, 0};
      SendToAdapter(provider, message);
    }
  } else if (!IsMdiParent(provider)) {
    // A plain container just fills its client with the form's colour.
    FillRectSolid(dc, form.ClientRect(), FormColor(provider));
    // Labels and speed buttons have no window: they go over the colour, or
    // a paint that comes without an erase would leave them out.
    PaintGraphicControls(dc, form, POINT{0, 0}, true);
  }
  // Every path ends with the children marked clean.
  provider.ChildrenDirty = 0;
}

void HandleClientPaint(TsSkinProvider& provider, TMessage& message) {
  HWND window = provider.FormWindow();
  if (window == nullptr) return;
  PAINTSTRUCT ps{};
  // During an animation, a DC-less paint in a global animation, or destruction, the update region
  // is only validated.
  if (provider.AnimationRunning || (AnimationInProgress && message.WParam == 0) || FormDestroying(provider)) {
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return;
  }
  // BeginPaint is skipped while any animation runs, so the update region is left as it is then.
  if (!AnimationInProgress) BeginPaint(window, &ps);
  TCustomForm& form = *provider.HostForm;
  // A DC passed in WParam is used as given; one fetched here is released below.
  HDC dc = message.WParam != 0 ? reinterpret_cast<HDC>(message.WParam) : GetDC(window);
  if (dc != nullptr) {
    const int saved = SaveDC(dc);
    {
      TCanvasDCScope scope(form.Canvas(), dc);
      TsCommonData& data = *provider.SkinData;
      // A parented form locks painting while its data reports an update; a top-level one never
      // does.
      data.PaintLocked = form.Parent() != nullptr ? data.IsUpdating() : false;
      // A hidden MDI child paints only while an MDI attach is pending.
      if (!HiddenMdiChild(provider) || ProviderGlobals().MdiAttachPending) PaintClientArea(provider, dc, true);
    }
    RestoreDC(dc, saved);
    if (message.WParam == 0) ReleaseDC(window, dc);
  }
  if (!AnimationInProgress) EndPaint(window, &ps);
}

void PaintClientDirect(TsSkinProvider& provider, HDC dc) {
  HWND window = provider.FormWindow();
  if (window == nullptr) return;
  TsCommonData& data = *provider.SkinData;
  if (provider.CompositionPainting && dc != nullptr) {
    RECT clip{};
    const int kind = GetClipBox(dc, &clip);
    // A given DC with an empty or failing clip box is dropped, and the window's own DC is fetched
    // instead.
    if (kind == NULLREGION || kind == ERROR || clip.right <= clip.left || clip.bottom <= clip.top) dc = nullptr;
  }
  // Only the print target DC is drawn into as given; any other DC is replaced by the window's.
  const bool ownDC = dc == nullptr || dc != data.PrintTargetDC;
  if (ownDC) dc = GetDC(window);
  if (dc == nullptr) return;
  data.PaintLocked = false;
  if (!provider.AnimationRunning && !FormDestroying(provider) && !HiddenMdiChild(provider)) {
    const int saved = SaveDC(dc);
    // Child windows are clipped out so their areas are not painted over.
    ExcludeChildControlsClip(dc, *provider.HostForm, 0, 0);
    PaintClientArea(provider, dc, true);
    if (GripShown(provider)) {
      // Moving the window origin to the client offsets maps frame coordinates onto the client DC,
      // where the grip is painted.
      SetWindowOrgEx(dc, ClientOffsetX(provider), ClientOffsetY(provider), nullptr);
      PaintFormGrip(dc, provider);
    }
    RestoreDC(dc, saved);
    // After RestoreDC the child clip is gone, so graphic controls are painted again over the whole
    // client.
    PaintGraphicControls(dc, *provider.HostForm, POINT{0, 0}, true);
  }
  if (ownDC) ReleaseDC(window, dc);
}

void SaveButtonArea(TsSkinProvider& provider) {
  const Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  const TFrameLayoutInput in = LayoutInput(provider);
  // Always the full height, so a later restore of either height finds its rows in the backup.
  const PixelRect area = ButtonAreaRect(in, CacheWidthOf(provider, in), TitleButtonsWidth(provider), true);
  if (area.IsEmpty()) return;
  if (!provider.ButtonAreaBackup) provider.ButtonAreaBackup = std::make_unique<Bitmap32>();
  // The backup is resized to the area on each save.
  provider.ButtonAreaBackup->SetSize(area.Width(), area.Height());
  BlitRect(*provider.ButtonAreaBackup, 0, 0, *cache, area);
}

void RestoreButtonArea(TsSkinProvider& provider, bool full) {
  Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  const Bitmap32* backup = provider.ButtonAreaBackup.get();
  if (cache == nullptr || backup == nullptr || backup->Empty()) return;
  const TFrameLayoutInput in = LayoutInput(provider);
  const PixelRect area = ButtonAreaRect(in, CacheWidthOf(provider, in), TitleButtonsWidth(provider), full);
  // The copy is cut to the backup's height: a title-only restore reads the backup's top rows, and
  // an area taller than the backup reads no more than it holds.
  BlitRect(*cache, area.Left, area.Top, *backup, {0, 0, area.Width(), std::min(area.Height(), backup->Height())});
}

}  // namespace lv
