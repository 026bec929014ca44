/*
 * Skins the system's small controls, one handler class each: static texts, link windows, picture
 * statics, size grips, see-through panes, group boxes, check and radio buttons, and up-down
 * controls. Each HandleMessage first asks Painting; without an active skin and section, every
 * message goes to the base handler unchanged. While painting, a handler takes over paint, erase
 * and non-client paint messages. It builds the window's image in SkinData->CacheBitmap: the
 * parent's background or a skin section first, then text and glyphs, then the finished bitmap onto
 * the DC. Messages that change text, state or position set BackgroundChanged, so the next paint
 * rebuilds the cache. Geometry comes from SmallGeometry.
 */
#include "SmallHandlers.h"

#include <commctrl.h>

#include <algorithm>

#include "ControlTree.h"
#include "CreationHook.h"
#include "HandlerFactories.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinMasks.h"
#include "SkinPaintGdi.h"
#include "SkinUtils.h"
#include "SmallGeometry.h"
#include "SmallPaint.h"

namespace lv {

// Set by TacCheckBoxWnd::PaintWindow to the style of the box it is about to paint, after the lock
// and owner-drawn checks.
std::uint32_t PaintedCheckBoxStyle = 0;

namespace {

std::uint32_t StyleOf(HWND window) { return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE)); }
std::uint32_t ExStyleOf(HWND window) { return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_EXSTYLE)); }

// Whether the handler paints: a skin is on and its section is in it.
bool Painting(const TacMainWnd& handler) {
  // All four conditions must hold; a missing SkinData or manager means the handler passes
  // everything through.
  return handler.SkinData != nullptr && handler.SkinManager != nullptr && handler.SkinManager->Active() &&
         handler.SkinData->Skinned();
}

bool IsSkinCommand(const TMessage& message, TSkinCommand command) {
  // The skin message must be registered (non-zero), and the command rides in the high word of
  // WParam.
  return message.Msg == SkinMessage() && SkinMessage() != 0 && HIWORD(message.WParam) == command;
}

// A "GLOBALINFO" mask of the manager, -1 when the skin lacks it.
int GlobalMask(const TsSkinManager* manager, const std::string& name) {
  if (manager == nullptr) return -1;
  return manager->FindMaskIndex(manager->GlobalInfoIndex(), "GLOBALINFO", name);
}

const TsMaskData* MaskAt(const TsSkinManager* manager, int index) {
  // An invalid index, including the -1 from GlobalMask, gives nullptr rather than an out-of-range
  // element.
  if (manager == nullptr || !manager->IsValidMaskIndex(index)) return nullptr;
  return &manager->MaskTable()[std::size_t(index)];
}

void SetRedraw(HWND window, bool on) { SendMessageW(window, WM_SETREDRAW, on ? TRUE : FALSE, 0); }

HWND HoveredWindow() {
  TsSkinManager* manager = TsSkinManager::Default();
  return manager != nullptr ? static_cast<HWND>(manager->HoveredWnd()) : nullptr;
}

void SetHovered(HWND window) {
  if (TsSkinManager* manager = TsSkinManager::Default(); manager != nullptr) manager->SetHoveredControl(window);
}

// The text measured in the window's font: DrawText with DT_CALCRECT and the
// flags in a rectangle width wide.
SmallSize MeasureText(HWND window, const std::wstring& text, int width, UINT flags) {
  // Empty text measures 0 x 0 without touching GDI; a negative width is clamped to 0 before
  // DT_CALCRECT grows the rectangle.
  if (text.empty()) return {};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, WindowFont(window));
  RECT r{0, 0, std::max(width, 0), 0};
  DrawTextToDC(dc, text, r, flags | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  return {r.right - r.left, r.bottom - r.top};
}

// Writes a control's text into the cache in its section's colours (those of
// the nearest opaque parent for a see-through section of a control that
// lendsParentColors, HandlerTextInfo).
void WriteText(Bitmap32& cache, const TsCommonData& data, HFONT font, const std::wstring& text, bool enabled,
               bool active, UINT flags, const RECT& rect, bool lendsParentColors = false) {
  TBitmapDCScope dc(cache);
  // When no DC can be made over the cache, the text is skipped silently.
  if (!dc.Ok()) return;
  HGDIOBJ old = SelectObject(dc.DC(), font);
  SetBkMode(dc.DC(), TRANSPARENT);
  WriteControlText(dc.DC(), text, enabled, active, HandlerTextInfo(data, &cache, lendsParentColors), flags, rect);
  SelectObject(dc.DC(), old);
  dc.CommitKeepingAlpha(cache);
}

}  // namespace

HFONT CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // nullptr when the system metrics cannot be read; otherwise the caller owns the font and must
  // delete it.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

// ---- Static texts

void TacStaticWnd::RedrawAfter(TMessage& message) {
  // Marking the background first makes the synchronous repaint that follows the old procedure
  // rebuild the cache at the new position or enabled state.
  SkinData->BackgroundChanged = true;
  message.Result = CallOldProc(message);
  RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TacStaticWnd::HandleMessage(TMessage& message) {
  // Statics that take focus or have a static edge are left entirely to the base handler.
  if (!Painting(*this) || (StyleOf(Wnd) & WS_TABSTOP) != 0 || (ExStyleOf(Wnd) & WS_EX_STATICEDGE) != 0) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  const bool visible = IsWindowVisible(Wnd) != FALSE;
  switch (message.Msg) {
    case WM_PAINT: {
      // The paint scope validates the window even when it is hidden and nothing is drawn.
      TPaintScope paint(Wnd);
      if (visible) PaintToDC(message);
      message.Result = 0;
      return;
    }
    // WM_PRINT paints into the supplied DC even for a hidden window.
    case WM_PRINT: PaintToDC(message); return;
    case WM_ERASEBKGND:
      if (!visible) break;
      message.Result = 1;
      return;
    case WM_NCPAINT: message.Result = 0; return;
    case WM_MOVE:
    case WM_ENABLE:
      if (!visible) break;
      RedrawAfter(message);
      return;
    case WM_SETTEXT:
      if (!visible) break;
      // Redraw is switched off around the old procedure so the system's own text drawing never
      // shows before the skin repaints.
      SetRedraw(Wnd, false);
      message.Result = CallOldProc(message);
      Caption = GetWndText(Wnd);
      SkinData->BackgroundChanged = true;
      SetRedraw(Wnd, true);
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
}

void TacStaticWnd::PaintToDC(TMessage& message) {
  ReadHandlerGeometry(*this);
  TPaintDC dc(Wnd, reinterpret_cast<HDC>(message.WParam), false);
  if (dc.DC() == nullptr) return;
  TSavedDC saved(dc.DC());
  SkinData->BackgroundChanged = true;
  // The cache is rebuilt from the background, then PaintText writes over it; only a true return
  // puts the cache on screen, so a picture static without an image draws nothing.
  Bitmap32& cache = PaintHandlerBackground(*this, 0, true);
  if (PaintText()) DrawToDC(dc.DC(), 0, 0, cache);
}

bool TacStaticWnd::PaintText() {
  const std::wstring text = WindowTextW(Wnd);
  if (text.empty()) return true;
  const std::uint32_t style = StyleOf(Wnd);
  UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP;
  if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
  // The static's own alignment, and a right-aligned window's.
  const std::uint32_t type = style & SS_TYPEMASK;
  if (type == SS_CENTER) flags |= DT_CENTER;
  if (type == SS_RIGHT || (ExStyleOf(Wnd) & WS_EX_RIGHT) != 0) flags |= DT_RIGHT;
  Bitmap32& cache = *SkinData->CacheBitmap;
  const RECT r{0, 0, WindowSize.cx, WindowSize.cy};
  WriteText(cache, *SkinData, WindowFont(Wnd), text, IsWindowEnabled(Wnd) != FALSE, false, flags, r);
  return true;
}

// ---- Link windows

void TacLinkWnd::HandleMessage(TMessage& message) {
  // Link windows with a static edge fall back to the static handler's rules rather than the base
  // handler.
  if (!Painting(*this) || (ExStyleOf(Wnd) & WS_EX_STATICEDGE) != 0) {
    TacStaticWnd::HandleMessage(message);
    return;
  }
  const bool visible = IsWindowVisible(Wnd) != FALSE;
  switch (message.Msg) {
    // A link does all its painting on erase; WM_PAINT below only validates, so the system never
    // draws the link over the skin.
    case WM_ERASEBKGND:
      if (!visible) break;
      PaintToDC(message);
      message.Result = 1;
      return;
    case WM_PAINT: {
      TPaintScope paint(Wnd);
      message.Result = 0;
      return;
    }
    case WM_NCPAINT: message.Result = 0; return;
    case WM_MOVE:
      SkinData->BackgroundChanged = true;
      message.Result = CallOldProc(message);
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return;
    case WM_SETTEXT:
      message.Result = CallOldProc(message);
      Caption = GetWndText(Wnd);
      SkinData->BackgroundChanged = true;
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
      return;
    default: break;
  }
  TacStaticWnd::HandleMessage(message);
}

bool TacLinkWnd::PaintText() {
  const std::wstring text = StripLinkAnchors(WindowTextW(Wnd));
  if (text.empty()) return true;
  // The underlined font is a copy of the system message font; the base font is deleted at once,
  // and if any step fails the window's own font is used.
  HFONT base = CreateMessageFont();
  LOGFONTW logFont{};
  HFONT font = nullptr;
  if (base != nullptr && GetObjectW(base, sizeof(logFont), &logFont) != 0) {
    logFont.lfUnderline = TRUE;
    font = CreateFontIndirectW(&logFont);
  }
  if (base != nullptr) DeleteObject(base);
  // The rectangle is 4 pixels wider than the window.
  const RECT r{0, 0, WindowSize.cx + 4, WindowSize.cy};
  WriteText(*SkinData->CacheBitmap, *SkinData, font != nullptr ? font : WindowFont(Wnd), text,
            IsWindowEnabled(Wnd) != FALSE, false, DT_WORDBREAK | DT_EXPANDTABS | DT_NOCLIP, r);
  if (font != nullptr) DeleteObject(font);
  return true;
}

// ---- Picture statics

TacIconWnd::TacIconWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool repaint)
    : TacStaticWnd(window, skinData, manager, section, repaint), IsBitmap((StyleOf(window) & 3) != SS_ICON) {}

TacIconWnd::~TacIconWnd() = default;

bool TacIconWnd::PaintText() {
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (!IsBitmap) {
    auto icon = reinterpret_cast<HICON>(SendMessageW(Wnd, STM_GETICON, 0, 0));
    // No icon means false, so PaintToDC leaves the window unpainted.
    if (icon == nullptr) return false;
    TBitmapDCScope dc(cache);
    if (!dc.Ok()) return false;
    DrawIconEx(dc.DC(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    dc.CommitKeepingAlpha(cache);
    return true;
  }
  // The bitmap is copied only while Picture is empty; later paints reuse the copy.
  if (!Picture) {
    // A copy: the window keeps owning its bitmap.
    Picture = std::make_unique<Bitmap32>();
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(Wnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info{};
    if (bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0) {
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bitmap);
      *Picture = CopyFromDC(dc, 0, 0, info.bmWidth, info.bmHeight);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
  }
  // A failed or zero-sized copy returns false, so nothing is drawn.
  if (Picture->Width() == 0 || Picture->Height() == 0) return false;
  // The copy is clipped to whichever is smaller of the window and the picture, always from the
  // top-left corner.
  BlitRect(cache, 0, 0, *Picture,
           RectOfSize(0, 0, std::min<int>(WindowSize.cx, Picture->Width()),
                      std::min<int>(WindowSize.cy, Picture->Height())));
  return true;
}

// ---- Size grips

void TacSizerWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT: PaintGrip(); message.Result = 0; return;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  // After the base handler, every hit test reports the bottom-right sizing corner, so the whole
  // grip resizes its owner.
  if (message.Msg == WM_NCHITTEST) {
    message.Result = HTBOTTOMRIGHT;
    if (IsWindowEnabled(Wnd)) SetHovered(nullptr);
  }
}

void TacSizerWnd::PaintGrip() {
  ReadHandlerGeometry(*this);
  TPaintScope paint(Wnd);
  const TsSkinManager* manager = SkinData->GetSkinManager();
  const TsMaskData* mask = MaskAt(manager, GlobalMask(manager, "GRIPIMAGE"));
  // Without a "GRIPIMAGE" mask or with an empty window nothing is drawn, but the paint scope above
  // has already validated the window.
  if (mask == nullptr || WindowSize.cx <= 0 || WindowSize.cy <= 0) return;
  TPaintDC dc(Wnd, nullptr, true);
  if (dc.DC() == nullptr) return;
  Bitmap32 bitmap;
  bitmap.SetSize(WindowSize.cx, WindowSize.cy);
  // The bitmap starts as the parent's cached image under the grip, so the grip blends into its
  // parent.
  FillFromParent(bitmap, GetWindowParentCacheInfo(Wnd), bitmap.Bounds(), PosInParent);
  const SmallPoint at = GripImagePlace(WindowSize.cx, WindowSize.cy, {MaskImageWidth(*mask), MaskImageHeight(*mask)});
  // The mask reads the background from a separate copy while it writes into the bitmap itself.
  const Bitmap32 behind = bitmap;
  PaintMaskStateFrame(bitmap, at.X, at.Y, 0, MakeCacheInfo(&behind, 0, 0), *mask, 1);
  DrawToDC(dc.DC(), 0, 0, bitmap);
}

// ---- See-through panes

void TacTransPanelWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    // The pane paints during erase and reports the background as erased.
    case WM_ERASEBKGND: PaintWindow(message); message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
}

void TacTransPanelWnd::PaintWindow(TMessage& message) {
  ReadHandlerGeometry(*this);
  TPaintDC dc(Wnd, reinterpret_cast<HDC>(message.WParam), false);
  if (dc.DC() == nullptr) return;
  SkinData->BackgroundChanged = true;
  PaintHandlerBackground(*this, 0, true);
  const RECT r{0, 0, WindowSize.cx, WindowSize.cy};
  PaintWindowCacheToDC(Wnd, *SkinData, r, 0, 0, false, dc.DC(), r);
}

// ---- Group boxes

TacGroupBoxWnd::TacGroupBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                               const std::string& section, bool repaint)
    : TacMainWnd(window, skinData, manager, section.empty() ? "GROUPBOX" : section, repaint) {}

RECT TacGroupBoxWnd::GetCaptionRect() {
  // Measured on one line with width 0, so DT_CALCRECT gives the caption's full natural width.
  const SmallSize text = MeasureText(Wnd, WindowTextW(Wnd), 0, DT_CENTER | DT_SINGLELINE);
  const PixelRect r = GroupCaptionRect(WindowSize.cx, text, (ExStyleOf(Wnd) & WS_EX_RTLREADING) != 0);
  return {r.Left, r.Top, r.Right, r.Bottom};
}

void TacGroupBoxWnd::PaintCache() {
  const int w = WindowSize.cx, h = WindowSize.cy;
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (cache.Width() != w || cache.Height() != h) cache.SetSize(w, h);
  const RECT caption = GetCaptionRect();
  const int captionHeight = caption.bottom - caption.top;
  // Only the caption strip comes from the parent; the frame starts half a caption height down, so
  // a 15-pixel caption gives a frame from y 7 that runs through the caption's middle.
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  FillFromParent(cache, parent, RectOfSize(0, 0, w, captionHeight), PosInParent);
  PaintControlItem(*SkinData, parent, 0, cache, PosInParent.x, PosInParent.y + captionHeight / 2,
                   {0, captionHeight / 2, w, h}, true);
  // An empty caption leaves the frame line unbroken.
  if (!WindowTextW(Wnd).empty()) PaintCaption(caption);
  SkinData->BackgroundChanged = false;
}

void TacGroupBoxWnd::PaintCaption(const RECT& rect) {
  Bitmap32& cache = *SkinData->CacheBitmap;
  const PixelRect r{rect.left, rect.top, rect.right, rect.bottom};
  // The caption rectangle is refilled from the parent so the frame line does not show through the
  // text.
  FillFromParent(cache, GetWindowParentCacheInfo(Wnd), r, {PosInParent.x + r.Left, PosInParent.y + r.Top});
  UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (ExStyleOf(Wnd) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
  WriteText(cache, *SkinData, WindowFont(Wnd), WindowTextW(Wnd), IsWindowEnabled(Wnd) != FALSE, false, flags, rect,
            true);
}

void TacGroupBoxWnd::PaintWindow(TMessage& message) {
  ReadHandlerGeometry(*this);
  // Only a real WM_PAINT opens and closes a paint cycle; EndPaint is matched on both the normal
  // and the throwing path.
  const bool realPaint = message.Msg == WM_PAINT;
  PAINTSTRUCT ps{};
  if (realPaint) BeginPaint(Wnd, &ps);
  try {
    // While the skin data is updating nothing is painted and child windows are not repainted.
    SkinData->PaintLocked = SkinData->IsUpdating();
    if (!SkinData->PaintLocked) {
      // The supplied DC is used only when LParam is 1, which the WM_PRINT branch sets.
      HDC given = message.WParam != 0 && message.LParam == 1 ? reinterpret_cast<HDC>(message.WParam) : nullptr;
      TPaintDC dc(Wnd, given, false);
      if (dc.DC() != nullptr) {
        TSavedDC saved(dc.DC());
        PaintCache();
        const RECT caption = GetCaptionRect();
        // In a dialog the inside, less the mask's left, right and bottom margins and the caption
        // height, is clipped away so only frame and caption are drawn.
        if (InDialog) {
          // The dialog paints the inside; only frame and caption are ours.
          const TsSkinManager* manager = SkinData->GetSkinManager();
          const int mask = SkinData->BorderMaskIndex;
          const bool valid = manager != nullptr && manager->IsValidMaskIndex(mask);
          ExcludeClipRect(dc.DC(), valid ? manager->MaskMarginLeft(mask) : 0, caption.bottom - caption.top,
                          WindowSize.cx - (valid ? manager->MaskMarginRight(mask) : 0),
                          WindowSize.cy - (valid ? manager->MaskMarginBottom(mask) : 0));
        }
        const RECT r{0, 0, WindowSize.cx, WindowSize.cy};
        PaintWindowCacheToDC(Wnd, *SkinData, r, 0, 0, false, dc.DC(), r);
        // Graphic (window-less) controls of the host are drawn onto the same DC after the cache.
        if (auto* box = dynamic_cast<TWinControl*>(SkinData->HostControl); box != nullptr)
          PaintGraphicControls(dc.DC(), *box, {0, 0}, true);
      }
      RepaintChildWindowsAfterUpdate(Wnd);
    }
  } catch (...) {
    if (realPaint) EndPaint(Wnd, &ps);
    throw;
  }
  if (realPaint) EndPaint(Wnd, &ps);
}

void TacGroupBoxWnd::HandleMessage(TMessage& message) {
  // Without the skin the framework paints the box again, and erases behind
  // it first (the skin had made it opaque).
  if (IsSkinCommand(message, SkinCmdRemoveSkin) && SkinData != nullptr && SkinData->HostControl != nullptr)
    SkinData->HostControl->SetControlStyle(SkinData->HostControl->ControlStyle() & ~TControlStyle(csOpaque));
  // The remove-skin step above runs before this check, so it happens whether or not the skin still
  // paints.
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  // This command is answered with the caption's height in Result.
  if (IsSkinCommand(message, SkinCmdGetSkinManager)) {
    ReadHandlerGeometry(*this);
    const RECT caption = GetCaptionRect();
    message.Result = caption.bottom - caption.top;
    return;
  }
  switch (message.Msg) {
    case WM_PAINT:
      // In a dialog too: the system's group box would draw its own frame
      // over the skin's.
      PaintWindow(message);
      message.Result = 0;
      return;
    case WM_PRINT:
      SkinData->BackgroundChanged = true;
      message.LParam = 1;
      PaintWindow(message);
      return;
    case WM_NCPAINT: {
      // Outside a dialog non-client paint goes to the base handler; inside one the box paints with
      // an empty message, so no DC is supplied.
      if (!InDialog) break;
      TMessage empty{};
      PaintWindow(empty);
      message.Result = 1;
      return;
    }
    case WM_ERASEBKGND:
      if (InDialog) break;
      // The box is drawn on erase only when WParam equals LParam; in every case the background
      // counts as erased.
      if (message.WParam == static_cast<WPARAM>(message.LParam)) {
        ReadHandlerGeometry(*this);
        // The cache is rebuilt only when it is missing or its background changed.
        if (SkinData->BackgroundChanged || !SkinData->CacheBitmap) PaintCache();
        auto dc = reinterpret_cast<HDC>(message.WParam);
        // Without a background check the skin image is skipped and the window is filled with its
        // plain background colour.
        if (SkinData->NeedsBackgroundCheck())
          DrawToDC(dc, 0, 0, *SkinData->CacheBitmap);
        else
          FillRectSolid(dc, RECT{0, 0, WindowSize.cx, WindowSize.cy}, GetWndBgColor(Wnd));
      }
      message.Result = 1;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Redraw is off while the base handler reacts to focus, then the whole window including the
      // frame is invalidated for the skin to repaint.
      SetRedraw(Wnd, false);
      TacMainWnd::HandleMessage(message);
      SetRedraw(Wnd, true);
      SkinData->BackgroundChanged = true;
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      return;
    case WM_SETTEXT:
      TacMainWnd::HandleMessage(message);
      SkinData->BackgroundChanged = true;
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
      return;
    case WM_PARENTNOTIFY:
      TacMainWnd::HandleMessage(message);
      // When a child window is created inside the box, the parent form is asked to skin it.
      if (LOWORD(message.WParam) == WM_CREATE && SkinData->HostControl != nullptr)
        AskParentFormToSkin(*SkinData->HostControl);
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
}

// ---- Check boxes and radio buttons

TacCheckBoxWnd::TacCheckBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                               const std::string& section, bool repaint)
    : TacMainWnd(window, skinData, manager, section.empty() ? "CHECKBOX" : section, repaint) {
  // The whole BS_OWNERDRAW value is compared because button types are numbers, not single bits.
  OwnerDrawn = (StyleOf(window) & BS_OWNERDRAW) == BS_OWNERDRAW;
}

bool TacCheckBoxWnd::Active() const {
  if (!IsWindowEnabled(Wnd)) return false;
  // A disabled box is never active; otherwise the skin state, focus or hover makes it active.
  return SkinData->IsActiveState() || GetFocus() == Wnd || HoveredWindow() == Wnd;
}

int TacCheckBoxWnd::GetGlyphMask(int checkState) const {
  return GlobalMask(SkinData->GetSkinManager(), CheckGlyphMaskName(StyleOf(Wnd), checkState));
}

RECT TacCheckBoxWnd::GetCheckedGlyphRect() const {
  const TsMaskData* mask = MaskAt(SkinData->GetSkinManager(), GetGlyphMask(1));
  // Without a checked-glyph mask a 16 x 16 glyph at the origin is assumed.
  if (mask == nullptr) return {0, 0, 16, 16};
  const PixelRect r = CheckGlyphRect(WindowSize.cx, WindowSize.cy, CheckGlyphSize(*mask),
                                     (StyleOf(Wnd) & BS_LEFTTEXT) != 0);
  return {r.Left, r.Top, r.Right, r.Bottom};
}

void TacCheckBoxWnd::PaintText(Bitmap32& cache) {
  const std::wstring text = WindowTextW(Wnd);
  if (text.empty()) return;
  const std::uint32_t style = StyleOf(Wnd);
  const RECT glyph = GetCheckedGlyphRect();
  const int g = glyph.right - glyph.left;
  const bool focused = (SendMessageW(Wnd, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0;
  const bool multiLine = (style & BS_MULTILINE) != 0;
  // The caption is measured in the room beside the glyph, wrapping only for BS_MULTILINE.
  const SmallSize size = MeasureText(Wnd, text, CheckTextRoom(WindowSize.cx, g), multiLine ? DT_WORDBREAK : DT_SINGLELINE);
  const CheckTextPlace place = PlaceCheckText(WindowSize.cx, WindowSize.cy, g, size, multiLine,
                                              (style & BS_LEFTTEXT) != 0, (ExStyleOf(Wnd) & WS_EX_RTLREADING) != 0);
  RECT r{place.Rect.Left, place.Rect.Top, place.Rect.Right, place.Rect.Bottom};
  WriteText(cache, *SkinData, WindowFont(Wnd), text, IsWindowEnabled(Wnd) != FALSE, Active(), place.Flags, r, true);
  if (focused) {
    // The focus frame is one pixel wider on each side than the text rectangle.
    InflateRect(&r, 1, 0);
    TBitmapDCScope dc(cache);
    if (!dc.Ok()) return;
    DrawDottedFrame(dc.DC(), r, GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
    dc.CommitKeepingAlpha(cache);
  }
}

void TacCheckBoxWnd::PaintGlyph(Bitmap32& cache, int maskIndex) {
  const TsMaskData* mask = MaskAt(SkinData->GetSkinManager(), maskIndex);
  if (cache.Width() < 1 || mask == nullptr) return;
  // Glyph state: pushed 2, focused or hovered 1, otherwise 0 (CheckGlyphStateOf).
  const int state = CheckGlyphStateOf(static_cast<std::uint32_t>(SendMessageW(Wnd, BM_GETSTATE, 0, 0)),
                                      HoveredWindow() == Wnd);
  const PixelRect r = CheckGlyphRect(WindowSize.cx, WindowSize.cy, CheckGlyphSize(*mask),
                                     (StyleOf(Wnd) & BS_LEFTTEXT) != 0);
  const Bitmap32 behind = cache;
  PaintMaskStateFrame(cache, r.Left, r.Top, state, MakeCacheInfo(&behind, 0, 0), *mask, 1);
}

void TacCheckBoxWnd::PaintCache() {
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  // Owner-drawn boxes get an empty cache and no skin painting; their owner draws them.
  if (OwnerDrawn) return;
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (cache.Width() != WindowSize.cx || cache.Height() != WindowSize.cy) cache.SetSize(WindowSize.cx, WindowSize.cy);
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  // The background is painted in state 1 while active, so hover and focus change the box's look.
  PaintControlItem(*SkinData, parent, Active() ? 1 : 0, cache, PosInParent.x, PosInParent.y, cache.Bounds(), true);
  PaintText(cache);
  const auto buttonState = static_cast<std::uint32_t>(SendMessageW(Wnd, BM_GETSTATE, 0, 0));
  // The glyph goes on after the text, and fading for a disabled box comes last, over everything.
  PaintGlyph(cache, GetGlyphMask(CheckStateOf(buttonState)));
  if (!IsWindowEnabled(Wnd)) FadeDisabled(cache, parent, PosInParent);
  SkinData->BackgroundChanged = false;
}

void TacCheckBoxWnd::PaintWindow(TMessage& message) {
  ReadHandlerGeometry(*this);
  TPaintScope paint(Wnd);
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (SkinData->PaintLocked || OwnerDrawn) return;
  PaintedCheckBoxStyle = StyleOf(Wnd);
  auto given = reinterpret_cast<HDC>(message.WParam);
  // A hidden box is painted only when a DC is supplied.
  if (!IsWindowVisible(Wnd) && given == nullptr) return;
  TPaintDC dc(Wnd, given, true);
  if (dc.DC() == nullptr) return;
  PaintCache();
  DrawToDC(dc.DC(), 0, 0, *SkinData->CacheBitmap);
}

// WM_PAINT is sent synchronously with WParam 0, so it goes through HandleMessage into PaintWindow
// at once.
void TacCheckBoxWnd::RepaintNow() { SendMessageW(Wnd, WM_PAINT, 0, 0); }

void TacCheckBoxWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  if (IsSkinCommand(message, SkinCmdMouseEnter) || IsSkinCommand(message, SkinCmdMouseLeave)) {
    // Hover changes clear the paint lock so the new state shows immediately.
    SkinData->PaintLocked = false;
    RepaintNow();
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT: PaintWindow(message); message.Result = 0; return;
    case WM_ERASEBKGND:
      // An owner-drawn box gets the parent's background on erase; others erase nothing, because
      // PaintWindow covers the whole window.
      if (OwnerDrawn) {
        ReadHandlerGeometry(*this);
        TPaintDC dc(Wnd, reinterpret_cast<HDC>(message.WParam), true);
        if (dc.DC() != nullptr && WindowSize.cx > 0 && WindowSize.cy > 0) {
          Bitmap32 behind;
          behind.SetSize(WindowSize.cx, WindowSize.cy);
          FillFromParent(behind, GetWindowParentCacheInfo(Wnd), behind.Bounds(), PosInParent);
          DrawToDC(dc.DC(), 0, 0, behind);
        }
      }
      message.Result = 1;
      return;
    case WM_NCPAINT: message.Result = 0; return;
    case WM_ENABLE:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case WM_SETTEXT:
    case CM_TEXTCHANGED:
      // The system's button draws itself at once on these; it is kept from
      // showing until the skin has painted.
      if (!IsWindowVisible(Wnd)) break;
      SetRedraw(Wnd, false);
      TacMainWnd::HandleMessage(message);
      SetRedraw(Wnd, true);
      SkinData->BackgroundChanged = true;
      RepaintNow();
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  // These repaints run after the base handler so the button state it has just changed is read
  // back.
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONUP: RepaintNow(); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (message.WParam == VK_SPACE) RepaintNow();
      break;
    case WM_NCHITTEST:
      // The box makes itself the hovered control on hit testing, once, while enabled.
      if (IsWindowEnabled(Wnd) && HoveredWindow() != Wnd) SetHovered(Wnd);
      break;
    default: break;
  }
}

// ---- Up-down controls

TacSpinWnd::TacSpinWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {
  // A section the skin lacks (or none) paints as the skin's buttons.
  const TsSkinManager* m = SkinData->GetSkinManager();
  // The section is checked against the skin once here and again before each paint.
  if (m != nullptr && m->FindSectionIndex(SkinData->SkinSection()) < 0) SkinData->SetSkinSection("BUTTON");
}

// Vertical unless UDS_HORZ is set.
bool TacSpinWnd::IsVertical() const { return (StyleOf(Wnd) & UDS_HORZ) == 0; }

void TacSpinWnd::PaintWindow(TMessage& message) {
  ReadHandlerGeometry(*this);
  POINT cursor{};
  GetCursorPos(&cursor);
  // The screen cursor is turned into window coordinates through WindowRect.
  const int under = SpinButtonUnder(WindowSize.cx, WindowSize.cy, IsVertical(), cursor.x - WindowRect.left,
                                    cursor.y - WindowRect.top);
  // The button under the cursor gets 1 when hovered and 2 while the left button is down; the other
  // gets 0.
  FirstState = under == 1 ? MouseDown + 1 : 0;
  SecondState = under == 2 ? MouseDown + 1 : 0;
  TPaintScope paint(Wnd);
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (SkinData->PaintLocked) return;
  TPaintDC dc(Wnd, reinterpret_cast<HDC>(message.WParam), true);
  if (dc.DC() == nullptr) return;
  SkinData->BackgroundChanged = true;
  PaintButtons();
  const Bitmap32& cache = *SkinData->CacheBitmap;
  // A vertical control draws only from LeftOffset rightwards, leaving the free strip on its left
  // untouched.
  if (IsVertical())
    DrawBitmapPart(dc.DC(), LeftOffset, 0, cache, {LeftOffset, 0, WindowSize.cx, WindowSize.cy});
  else
    DrawToDC(dc.DC(), 0, 0, cache);
}

void TacSpinWnd::PaintButtons() {
  TsSkinManager* manager = SkinData->GetSkinManager();
  if (manager == nullptr) return;
  if (manager->FindSectionIndex(SkinData->SkinSection()) < 0) SkinData->SetSkinSection("BUTTON");
  const bool vertical = IsVertical();
  const SpinButtonRects rects = SpinButtons(WindowSize.cx, WindowSize.cy, LeftOffset, vertical);
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (cache.Width() != WindowSize.cx || cache.Height() != WindowSize.cy) cache.SetSize(WindowSize.cx, WindowSize.cy);
  using Scroll = TCommonMaskIndexes;
  const auto& scrolls = manager->CommonMasks().Scrolls;
  // The arrows are the skin's scroll-button glyphs: top and bottom for vertical, left and right
  // for horizontal.
  const int glyphs[2] = {scrolls[vertical ? Scroll::BtnTop : Scroll::BtnLeft].Glyph,
                         scrolls[vertical ? Scroll::BtnBottom : Scroll::BtnRight].Glyph};
  const PixelRect buttons[2] = {rects.First, rects.Second};
  const int states[2] = {FirstState, SecondState};
  for (int i = 0; i < 2; ++i) {
    const PixelRect& r = buttons[i];
    // An empty half, as in a window 0 pixels high, is skipped.
    if (r.IsEmpty()) continue;
    PaintControlItem(*SkinData, parent, states[i], cache, PosInParent.x + r.Left, PosInParent.y + r.Top, r, true);
    if (const TsMaskData* glyph = MaskAt(manager, glyphs[i]); glyph != nullptr) {
      const SmallPoint at = CentreIn(r, {MaskImageWidth(*glyph), MaskImageHeight(*glyph)});
      // The glyph mask reads the background from this copy while it paints into the cache.
      const Bitmap32 behind = cache;
      PaintMaskStateFrame(cache, at.X, at.Y, states[i], MakeCacheInfo(&behind, 0, 0), *glyph, 1);
    }
  }
  SkinData->BackgroundChanged = false;
}

void TacSpinWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT: PaintWindow(message); message.Result = 0; return;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    // MouseDown is set before the base handler runs, and the repaint after it shows the pressed or
    // released state.
    case WM_LBUTTONDOWN: MouseDown = 1; break;
    case WM_LBUTTONUP: MouseDown = 0; break;
    // Leaving the control invalidates it, so the next paint recomputes both states from the
    // cursor.
    case WM_MOUSELEAVE: InvalidateRect(Wnd, nullptr, FALSE); break;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: SendMessageW(Wnd, WM_PAINT, 0, 0); break;
    case WM_MOUSEMOVE: {
      TsSkinManager* manager = TsSkinManager::Default();
      if (manager == nullptr || !IsWindowEnabled(Wnd)) break;
      POINT cursor{};
      GetCursorPos(&cursor);
      // WindowRect and the cursor are both in screen coordinates; the first move inside sets the
      // hover, and later moves repaint the hot button.
      if (PtInRect(&WindowRect, cursor)) {
        if (HoveredWindow() == Wnd)
          SendMessageW(Wnd, WM_PAINT, 0, 0);
        else
          SetHovered(Wnd);
      } else if (HoveredWindow() == Wnd) {
        SetHovered(nullptr);
      }
      break;
    }
    default: break;
  }
}

// ---- Makers

TacMainWnd* MakeStaticWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // Every maker passes true for repaint and leaves the choice of section to the handler's
  // constructor.
  return TacMainWnd::Create<TacStaticWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeLinkWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacLinkWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeIconWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacIconWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeGroupBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacGroupBoxWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeCheckBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacCheckBoxWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeSpinWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacSpinWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeSizerWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacSizerWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeTransPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section) {
  return TacMainWnd::Create<TacTransPanelWnd>(window, skinData, manager, section, true);
}

}  // namespace lv
