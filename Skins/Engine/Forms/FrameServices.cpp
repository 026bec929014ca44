// The small services of a skinned form's frame that the painters, the title
// buttons and the routers share: what the frame shows (menu line, grip,
// title icon), the caption cover, redraw locks and the immediate repaint of
// the non-client area.
#include "FrameServices.h"

#include <windows.h>

#include <algorithm>

#include "AdapterFactory.h"
#include "FrameLayoutGeometry.h"
#include "FramePaint.h"
#include "FormMenuLine.h"
#include "Menus.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinMasks.h"
#include "SkinWindows.h"

namespace lv {

namespace {

// Set as the Tag of the caption cover form that ShowCaptionCover creates.
constexpr int kEngineWindowTag = -98;

// Returns 0 for a missing window, so any style-bit test on it reads as not set.
LONG WindowStyle(HWND window) { return window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0; }

// The cover over the caption: a borderless form that paints nothing, so the
// screen keeps the pixels that were there while it stands.
class TCaptionCoverForm : public TForm {
public:
  // The cover keeps only a reference to its provider, so the provider has to outlive it;
  // HideCaptionCover deletes the cover.
  TCaptionCoverForm(TComponent* owner, TsSkinProvider& provider) : TForm(owner), provider_(provider) {}
  // ShowCaptionCover installs this as the cover's WindowProc, so every message the cover gets is
  // passed to CaptionCoverWndProc together with the provider.
  void CoverProc(TMessage& message) { CaptionCoverWndProc(provider_, message); }

private:
  TsSkinProvider& provider_;
};

// The window DC of a form, saved and restored around a frame copy.
void PaintFrameToWindow(TsSkinProvider& provider) {
  // GetWindowDC gives a DC over the whole window, non-client area included. SaveDC and RestoreDC
  // undo any state PaintFrameToDC leaves selected before the DC is released. Nothing is painted
  // when there is no handle or no DC.
  HWND window = provider.FormWindow();
  HDC dc = window != nullptr ? GetWindowDC(window) : nullptr;
  if (dc == nullptr) return;
  const int saved = SaveDC(dc);
  PaintFrameToDC(provider, dc);
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
}

}  // namespace

// An icon drawn into the frame cache at the rectangle's top-left: pixels the
// icon left alone keep their own alpha, the ones it drew become opaque.
void DrawIconIntoCache(Bitmap32& cache, const RECT& rect, HICON icon, int width, int height) {
  // The target is the rectangle, grown to at least the icon's size and clipped to the cache. For
  // example, rect (4,4,20,20) with a 32x32 icon gives (4,4,36,36) before clipping.
  const PixelRect area = PixelRect{rect.left, rect.top, rect.left + std::max<int>(width, rect.right - rect.left),
                                   rect.top + std::max<int>(height, rect.bottom - rect.top)}
                             .Intersect(cache.Bounds());
  // A null icon, or an area wholly outside the cache, leaves the cache untouched.
  if (icon == nullptr || area.IsEmpty()) return;
  // The cache's own pixels are copied into the work bitmap first, so the icon is drawn over the
  // real background and its edges blend into it.
  TBitmap work(area.Width(), area.Height());
  for (int y = 0; y < area.Height(); ++y) {
    std::uint32_t* row = work.ScanLine(y);
    for (int x = 0; x < area.Width(); ++x) row[x] = cache.Pixel(area.Left + x, area.Top + y);
  }
  // The offset places the icon at rect's top-left. It is non-zero only when clipping moved the
  // area's corner.
  DrawIconEx(work.Canvas().Handle(), rect.left - area.Left, rect.top - area.Top, icon, width, height, 0, nullptr,
             DI_NORMAL);
  // Pending GDI drawing is flushed before ScanLine reads the pixels back.
  GdiFlush();
  for (int y = 0; y < area.Height(); ++y) {
    const std::uint32_t* row = work.ScanLine(y);
    for (int x = 0; x < area.Width(); ++x) {
      const std::uint32_t saved = cache.Pixel(area.Left + x, area.Top + y);
      // Only the colour channels are compared. A pixel the icon drew in exactly the background
      // colour therefore counts as untouched and keeps the saved alpha.
      if ((row[x] & 0x00FFFFFFu) != (saved & 0x00FFFFFFu))
        cache.SetPixel(area.Left + x, area.Top + y, row[x] | 0xFF000000u);
    }
  }
}

bool ShowsSkinnedMainMenu(const TsSkinProvider& provider) { return lv::ShowsSkinnedMainMenu(MenuLineFormOf(provider)); }

// Only bsSingle and bsSizeable count as normal; every other style, bsNone included, gives false.
bool IsNormalBorderStyle(const TsSkinProvider& provider) {
  const TFormBorderStyle style = provider.HostForm->BorderStyle();
  return style == TFormBorderStyle::bsSingle || style == TFormBorderStyle::bsSizeable;
}

// A negative or unknown mask index counts as single-image too, so callers need no separate
// validity check.
bool IsSingleImageMask(int index, const TsSkinManager& manager) {
  return index < 0 || !manager.IsValidMaskIndex(index) ||
         manager.MaskTable()[static_cast<size_t>(index)].ImageCount == 1;
}

// The grip shows only in gmRightBottom mode, on a window that exists, is not maximized and has a
// sizing frame.
bool GripShown(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  return provider.GripMode == TsGripMode::gmRightBottom && window != nullptr && !IsZoomed(window) &&
         (WindowStyle(window) & WS_THICKFRAME) != 0;
}

bool IsTransitionRunning(const TsSkinProvider& provider) { return provider.TransitionRunning != 0; }

void PaintFormGrip(HDC dc, TsSkinProvider& provider) {
  Bitmap32 grip;
  POINT at{};
  // Nothing is drawn when the skin has no grip image or there is no cache.
  if (MakeGripImage(provider, grip, at)) DrawToDC(dc, at.x, at.y, grip);
}

void ShowCaptionCover(TsSkinProvider& provider, bool fullHeight) {
  TCustomForm& form = *provider.HostForm;
  HWND window = provider.FormWindow();
  // There is no cover while the frame is not skin-drawn, during a transition, under a redraw lock,
  // during a blended move, or for an extended-border form that has no menu.
  if (window == nullptr || !provider.DrawNonClientArea() || provider.TransitionRunning ||
      provider.RedrawLockDepth > 0 || (provider.ExtBorder && form.Menu() == nullptr) ||
      (provider.FrameStateBits & fsbBlendMoving) != 0)
    return;
  const TsSkinProvider* mdiParent = ProviderGlobals().MDISkinProvider;
  // An MDI child gets no cover while its MDI parent's redraws are locked.
  if (form.FormStyle() == TFormStyle::fsMDIChild && mdiParent != nullptr && mdiParent->RedrawLockDepth > 0) return;
  // The cover is created once and then reused. Its original WindowProc is saved so
  // HideCaptionCover can put it back before deleting the cover.
  if (provider.CaptionCover == nullptr) {
    auto* cover = new TCaptionCoverForm(Application, provider);
    cover->SetTag(kEngineWindowTag);
    cover->OnPaint = [](TObject*) {};
    cover->SetBorderStyle(TFormBorderStyle::bsNone);
    provider.CaptionCoverSavedProc = cover->WindowProc;
    cover->WindowProc = TWndMethod::Of(cover, &TCaptionCoverForm::CoverProc);
    provider.CaptionCover = cover;
  }
  TForm& cover = *provider.CaptionCover;
  // The cover needs a handle for SetWindowPos, and it is hidden before it is moved.
  cover.HandleNeeded();
  ShowWindow(cover.Handle(), SW_HIDE);
  RECT bounds{};
  GetWindowRect(window, &bounds);
  TCaptionCoverInput in;
  in.Left = bounds.left;
  in.Top = bounds.top;
  in.Width = bounds.right - bounds.left;
  in.Height = bounds.bottom - bounds.top;
  in.ExtBorder = provider.ExtBorder != nullptr;
  in.FrameWidth = provider.FrameBorderWidth(false);
  in.MenuLineHeight = MenuLineHeight(provider);
  in.MenuLineCount = GetMenuLineCount(provider);
  in.ClientOffsetY = ClientOffsetY(provider);
  in.MarginTop = GetExtBorderMargins(provider).top;
  in.ExtTitleExtra = ExtTitleExtra(provider.ExtBorder.get());
  in.TopFrameHeight = TopFrameHeight(provider);
  in.FullHeight = fullHeight;
  // CaptionCoverRect turns these inputs into the cover's screen rectangle.
  PixelRect r = CaptionCoverRect(in);
  if (form.FormStyle() == TFormStyle::fsMDIChild) {
    // The child's place inside its parent's client area, on the screen.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // For example, a client origin of (300,200) with frame width 4, caption 22 and top border 4
    // puts the cover at (298,176), at the window's width and the top frame's height.
    r = RectOfSize(origin.x - provider.FrameBorderWidth(true) + 2,
                   origin.y - provider.CaptionHeight(true) - provider.TopBorderWidth(true) + 2, in.Width,
                   in.TopFrameHeight);
    SetWindowPos(cover.Handle(), nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    return;
  }
  // The cover goes into the z-order just above the form: after the window that precedes the form,
  // or into the topmost band for a topmost form.
  HWND after = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? HWND_TOPMOST : GetWindow(window, GW_HWNDPREV);
  // SWP_NOREDRAW together with the empty OnPaint means the screen keeps the old caption pixels
  // under the cover.
  SetWindowPos(cover.Handle(), after, r.Left, r.Top, r.Width(), r.Height(),
               SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void HideCaptionCover(TsSkinProvider& provider) {
  TForm* cover = provider.CaptionCover;
  if (cover == nullptr) return;
  // The saved WindowProc is restored and the provider's fields are cleared before the delete, so
  // the cover's destruction no longer reaches CaptionCoverWndProc. Calling this without a cover
  // does nothing.
  cover->WindowProc = provider.CaptionCoverSavedProc;
  provider.CaptionCover = nullptr;
  provider.CaptionCoverSavedProc = {};
  delete cover;
}

void UpdateScrollHandler(TsSkinProvider& provider, TacScrollWnd*& scrollHandler) {
  TCustomForm& form = *provider.HostForm;
  const TFormScrollBars& bars = FormScrollBars();
  // Nothing happens while the provider is being destroyed, without a form handle, without
  // AutoScroll, or when the Create or Free service is missing.
  if (provider.Destroying() || !form.HandleAllocated() || !form.AutoScroll() || !bars.Create || !bars.Free)
    return;
  HWND window = form.Handle();
  if (provider.SkinData && provider.SkinData->Skinned()) {
    if (bars.FlatBars) bars.FlatBars(window, false);
    // A handler that reports itself unhooked is freed. A new one is created only while the pointer
    // is null.
    if (scrollHandler != nullptr && bars.Unhooked && bars.Unhooked(*scrollHandler)) bars.Free(scrollHandler, false);
    if (scrollHandler == nullptr) scrollHandler = bars.Create(window, *provider.SkinData);
  } else {
    // An unskinned form frees its handler with a frame redraw and gets flat bars back.
    bars.Free(scrollHandler, true);
    if (bars.FlatBars) bars.FlatBars(window, true);
  }
}

void FreeScrollHandler(TsSkinProvider& provider, bool redrawFrame) {
  if (provider.ScrollHandler == nullptr) return;
  // The pointer is cleared even when no Free service exists.
  if (const auto& free = FormScrollBars().Free) {
    free(provider.ScrollHandler, redrawFrame);
  }
  provider.ScrollHandler = nullptr;
}

SIZE ShownSkinnedScrollBars(const TsSkinProvider& provider) {
  const auto& shown = FormScrollBars().ShownBars;
  // Gives {0,0} when there is no handler or no ShownBars service.
  if (provider.ScrollHandler == nullptr || !shown) return SIZE{0, 0};
  return shown(*provider.ScrollHandler);
}

bool SkinnedScrollBarShown(const TsSkinProvider& provider) {
  const SIZE shown = ShownSkinnedScrollBars(provider);
  return shown.cx != 0 || shown.cy != 0;
}

bool SkinnedScrollBarRects(const TsSkinProvider& provider, RECT& horizontal, RECT& vertical) {
  const auto& rects = FormScrollBars().BothBarRects;
  // Gives false, leaving both rectangles as they were, when the handler or the BothBarRects
  // service is missing.
  return provider.ScrollHandler != nullptr && rects && rects(*provider.ScrollHandler, horizontal, vertical);
}

void RefreshScrollBars(TsSkinProvider& provider) {
  const auto& update = FormScrollBars().UpdateScrollInfo;
  if (provider.ScrollHandler != nullptr && update) update(*provider.ScrollHandler, true);
}

// This must be paired with UnlockFormRedraw, passing the same alsoMdiParent. The MDI parent is
// locked too only when this form is an MDI child and a different provider. SkinData must not be
// null.
void LockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent) {
  provider.SkinData->BeginUpdate();
  if (HWND window = provider.FormWindow()) SendMessageW(window, WM_SETREDRAW, 0, 0);
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (alsoMdiParent && parent != nullptr && parent != &provider &&
      provider.HostForm->FormStyle() == TFormStyle::fsMDIChild) {
    parent->SkinData->BeginUpdate();
    if (HWND window = parent->FormWindow()) SendMessageW(window, WM_SETREDRAW, 0, 0);
  }
}

void UnlockFormRedraw(TsSkinProvider& provider, bool alsoMdiParent) {
  // EndUpdate(false) and WM_SETREDRAW 1 switch drawing back on without invalidating anything, so
  // callers repaint themselves.
  provider.SkinData->EndUpdate(false);
  if (HWND window = provider.FormWindow()) SendMessageW(window, WM_SETREDRAW, 1, 0);
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (alsoMdiParent && parent != nullptr && parent != &provider &&
      provider.HostForm->FormStyle() == TFormStyle::fsMDIChild) {
    parent->SkinData->EndUpdate(false);
    if (HWND window = parent->FormWindow()) SendMessageW(window, WM_SETREDRAW, 1, 0);
  }
}

void RepaintFrameNow(TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  // An immediate repaint is skipped during transitions, for hidden or handle-destroying forms, and
  // when the frame is not skin-drawn.
  if (provider.TransitionRunning || window == nullptr || !IsWindowVisible(window) || !provider.DrawNonClientArea() ||
      (provider.HostForm->ControlState() & csDestroyingHandle) != 0 || !provider.SkinData->Skinned())
    return;
  TProviderGlobals& globals = ProviderGlobals();
  // A maximized MDI child's frame is drawn as part of its parent's frame, so the parent is
  // repainted instead.
  if (provider.HostForm->FormStyle() == TFormStyle::fsMDIChild && IsZoomed(window) &&
      globals.MDISkinProvider != nullptr) {
    TsSkinProvider& parent = *globals.MDISkinProvider;
    parent.SkinData->BackgroundChanged = true;
    PaintFrameToWindow(parent);
    return;
  }
  // With an extended border, both caption glows are dropped so they are rebuilt, and UpdateBorder
  // repaints. No frame copy is done here.
  if (provider.ExtBorder) {
    provider.ActiveCaptionGlow.reset();
    provider.InactiveCaptionGlow.reset();
    provider.SkinData->BackgroundChanged = true;
    provider.UpdateBorder();
    return;
  }
  provider.SkinData->BackgroundChanged = true;
  const Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  // With no cache, the extended-border setting is applied again from the manager before painting.
  if (cache == nullptr || cache->Empty()) {
    const TsSkinManager* manager = provider.Manager();
    SetExtBorderEnabled(provider, manager != nullptr && manager->ExtendedBorders());
  }
  PaintFrameToWindow(provider);
}

int TitleIconWidth(const TsSkinProvider& provider) {
  // TitleIconExtent works out the size from visibility, the title icon's own width and the caption
  // height.
  return TitleIconExtent(TitleIconVisible(provider), provider.TitleIcon->Width, provider.CaptionHeight(true));
}

int TitleIconHeight(const TsSkinProvider& provider) {
  return TitleIconExtent(TitleIconVisible(provider), provider.TitleIcon->Height, provider.CaptionHeight(true));
}

void PaintTitleIcon(TsSkinProvider& provider) {
  Bitmap32* cache = provider.SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty() || !TitleIconVisible(provider)) return;
  const RECT rect = GetIconRect(provider);
  TsTitleIcon& own = *provider.TitleIcon;
  // The title icon's own glyph comes first. Then the form's icon, the application window's small
  // icon, the program file's icons and the system application icon are tried, in that order.
  if (!own.Glyph.Empty()) {
    // A glyph without a stated size fills a square fitted to the top frame height minus 2.
    const int side = TitleIconSize(TopFrameHeight(provider) - 2);
    const int width = own.Width != 0 ? own.Width : side, height = own.Height != 0 ? own.Height : side;
    Bitmap32 glyph = FromTBitmap(own.Glyph);
    bool hasAlpha = false;
    // A glyph with any non-zero alpha is treated as 32-bit.
    for (std::size_t i = 0; i < glyph.PixelCount() && !hasAlpha; ++i) hasAlpha = PixelA(glyph.Data()[i]) != 0;
    if (hasAlpha) {
      // A 32-bit glyph is blended at its own size.
      for (int y = 0; y < glyph.Height(); ++y)
        for (int x = 0; x < glyph.Width(); ++x) {
          const std::uint32_t s = glyph.Pixel(x, y), d = cache->Pixel(rect.left + x, rect.top + y);
          const unsigned a = PixelA(s);
          // Rounded blend: with a=128, sc=255 and dc=0 this gives (32640+127)/255 = 128.
          auto mix = [a](unsigned sc, unsigned dc) { return (sc * a + dc * (255 - a) + 127) / 255; };
          cache->SetPixel(rect.left + x, rect.top + y,
                          MakePixel(mix(PixelB(s), PixelB(d)), mix(PixelG(s), PixelG(d)), mix(PixelR(s), PixelR(d)),
                                    std::max(a, PixelA(d))));
        }
    } else {
      // Any other glyph is stretched over its place, the key colour left out.
      Bitmap32 scaled(width, height);
      StretchRect(scaled, scaled.Bounds(), glyph, glyph.Bounds());
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::uint32_t p = scaled.Pixel(x, y);
          // Key-coloured pixels are skipped, and every other pixel is written opaque.
          if ((p & 0x00FFFFFFu) != (KeyPixel & 0x00FFFFFFu)) cache->SetPixel(rect.left + x, rect.top + y, p | 0xFF000000u);
        }
    }
    return;
  }
  const int width = TitleIconWidth(provider), height = TitleIconHeight(provider);
  if (HICON icon = provider.HostForm->Icon()) {
    DrawIconIntoCache(*cache, rect, icon, width, height);
    return;
  }
  HWND application = Application != nullptr ? Application->Handle() : nullptr;
  if (application != nullptr) {
    // WM_GETICON with ICON_SMALL2 asks the application window for its small icon.
    if (auto icon = reinterpret_cast<HICON>(SendMessageW(application, WM_GETICON, ICON_SMALL2, 0))) {
      DrawIconIntoCache(*cache, rect, icon, width, height);
      return;
    }
  }
  // The program file's own icon, else the system's application icon.
  const int w = own.Width != 0 ? own.Width : provider.CaptionHeight(true) - rect.top;
  const int h = own.Height != 0 ? own.Height : provider.CaptionHeight(true) - rect.top;
  const TProgramIcons& icons = ProgramIcons();
  // The large program icon is used only when the wanted height exceeds 16.
  if (h > 16 && icons.Large != nullptr) {
    DrawIconIntoCache(*cache, rect, static_cast<HICON>(icons.Large), w, h);
  } else if (icons.Small != nullptr) {
    DrawIconIntoCache(*cache, rect, static_cast<HICON>(icons.Small), w, h);
  } else {
    // The system icon is sized from TitleIconWidth and TitleIconHeight rather than from w and h.
    DrawIconIntoCache(*cache, rect, LoadIconW(nullptr, IDI_APPLICATION), width, height);
  }
}

}  // namespace lv
