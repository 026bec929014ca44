/*
 * Shared helpers for the small-control handlers. They read a handler's window and parent geometry
 * and paint the skinned background into the skin data's cache. They also copy or fill from the
 * parent's cache, fade disabled content, read window text and font, and build text-drawing info.
 * ReadHandlerGeometry sets WindowSize and PosInParent, which PaintHandlerBackground relies on, so
 * it runs first.
 */
#include "SmallPaint.h"

#include <algorithm>
#include <vector>

#include "BitmapUtils.h"
#include "Graphics.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinMaskPaint.h"
#include "SkinManager.h"

namespace lv {

void ReadHandlerGeometry(TacMainWnd& handler) {
  HWND window = handler.Wnd;
  RECT r{};
  // With a null window or a failed GetWindowRect, the handler keeps its previous geometry.
  if (window == nullptr || !GetWindowRect(window, &r)) return;
  handler.WindowRect = r;
  // A negative width or height clamps to zero.
  handler.WindowSize = {std::max<LONG>(r.right - r.left, 0), std::max<LONG>(r.bottom - r.top, 0)};
  handler.ParentWnd = GetParent(window);
  POINT p{r.left, r.top};
  // PosInParent ends up in the parent's client coordinates; with no parent it stays in screen
  // coordinates and ParentRect is zeroed.
  if (handler.ParentWnd != nullptr) {
    GetWindowRect(handler.ParentWnd, &handler.ParentRect);
    ScreenToClient(handler.ParentWnd, &p);
  } else {
    handler.ParentRect = {};
  }
  handler.PosInParent = p;
}

Bitmap32& PaintHandlerBackground(TacMainWnd& handler, int state, bool force) {
  TsCommonData& data = *handler.SkinData;
  if (!data.CacheBitmap) data.CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *data.CacheBitmap;
  const int w = handler.WindowSize.cx, h = handler.WindowSize.cy;
  // A size change reallocates the cache and forces a repaint, because the old pixels no longer
  // fit.
  if (cache.Width() != w || cache.Height() != h) {
    cache.SetSize(w, h);
    force = true;
  }
  // Otherwise the background is repainted only when BackgroundChanged is set, and the flag is
  // cleared afterwards.
  if (force || data.BackgroundChanged) {
    PaintControlItem(data, GetWindowParentCacheInfo(handler.Wnd), state, cache, handler.PosInParent.x,
                     handler.PosInParent.y, RectOfSize(0, 0, w, h), true);
    data.BackgroundChanged = false;
  }
  return cache;
}

void FillFromParent(Bitmap32& bitmap, const TParentCacheRef& parent, const PixelRect& rect, POINT place) {
  if (rect.IsEmpty()) return;
  // Copies the parent's pixels under place, offset by parent.X/Y. Without a parent bitmap it fills
  // opaquely with the parent's colour, unless that colour is the key colour, which leaves the
  // pixels untouched.
  if (parent.Ready && parent.Bitmap != nullptr) {
    BlitRect(bitmap, rect.Left, rect.Top, *parent.Bitmap,
             RectOfSize(parent.X + place.x, parent.Y + place.y, rect.Width(), rect.Height()));
  } else if (parent.FillColor != KeyColor) {
    bitmap.FillRect(rect, ColorToPixel(ResolveColor(parent.FillColor)) | 0xFF000000u);
  }
}

void FadeDisabled(Bitmap32& bitmap, const TParentCacheRef& parent, POINT place) {
  // Key-coloured pixels keep their colour; the rest are blended at 0.4 with the parent's pixels or
  // fill colour.
  if (parent.Ready && parent.Bitmap != nullptr)
    BlendRectExceptKey(bitmap, 0, 0, ColorToPixel(KeyColor), 0.4,
                       RectOfSize(parent.X + place.x, parent.Y + place.y, bitmap.Width(), bitmap.Height()),
                       *parent.Bitmap);
  else if (parent.FillColor != KeyColor)
    MixColorExceptKey(bitmap, ResolveColor(parent.FillColor), 0.4);
}

std::wstring WindowTextW(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // Buffer holds the terminator; the result is trimmed to the count actually read.
  if (length <= 0) return {};
  std::vector<wchar_t> buffer(std::size_t(length) + 1);
  const int read = GetWindowTextW(window, buffer.data(), length + 1);
  return std::wstring(buffer.data(), std::size_t(std::max(read, 0)));
}

TControlTextInfo HandlerTextInfo(const TsCommonData& data, Bitmap32* cache, bool lendsParentColors) {
  TControlTextInfo info;
  info.Manager = data.GetSkinManager();
  info.SkinIndex = data.SectionIndex;
  TControl* host = data.HostControl;
  // Parent font colours are taken only when the host uses its parent's font and has a parent; the
  // section lookup is deferred in a lambda.
  if (host != nullptr && (lendsParentColors || dynamic_cast<TGraphicControl*>(host) != nullptr) &&
      host->ParentFont() && host->Parent() != nullptr) {
    info.TakesParentFontColors = true;
    const TsSkinManager* manager = info.Manager;
    const int section = data.SectionIndex;
    info.FindOpaqueParentSection = [host, section, manager] { return FindOpaqueParentSection(*host, section, manager); };
  }
  info.SkinSection = data.SkinSection();
  info.Skinned = data.Skinned();
  info.CustomFont = data.CustomFont();
  info.HueOffset = data.ControlHueOffset;
  info.Saturation = data.ControlSaturation;
  info.CacheBitmap = cache;
  return info;
}

HFONT WindowFont(HWND window) {
  auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  // Falls back to the stock GUI font, which callers must not delete.
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace lv
