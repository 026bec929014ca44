// What the small controls' and the bar handlers' painting shares: the
// handler's geometry read afresh, its skinned background painted into its
// cache, a GDI device context over a part of the cache (for text, icons and
// frames), the text colours of its skin state and its window text kept wide.
#pragma once

#include <windows.h>

#include <string>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "BitmapDCScope.h"
#include "MainWnd.h"
#include "SkinTextGdi.h"

namespace lv {

class TsCommonData;

// Reads the window's rectangle, size (negative sides as 0), parent, the
// parent's rectangle and the window's place in the parent's client area into
// the handler.
void ReadHandlerGeometry(TacMainWnd& handler);
// The handler's cache sized to its window; when its background changed (or
// always with force) the skinned background is painted into it over the
// parent's background in the state. Answers the cache.
Bitmap32& PaintHandlerBackground(TacMainWnd& handler, int state, bool force);
// The parent's background (as GetWindowParentCacheInfo answers it) copied
// into rect of the bitmap; place: where rect's top-left lies in the parent's
// client area.
void FillFromParent(Bitmap32& bitmap, const TParentCacheRef& parent, const PixelRect& rect, POINT place);
// A disabled control's look: every pixel keeps 40 % of its colour and takes
// 60 % from the parent's background (the background's key pixels leave it
// alone). place: the bitmap's top-left in the parent's client area.
void FadeDisabled(Bitmap32& bitmap, const TParentCacheRef& parent, POINT place);
// The window's text as the window holds it (wide).
std::wstring WindowTextW(HWND window);
// The colours of a control's text as its skin state gives them. A graphic
// control, or a control that lendsParentColors (a check box, radio button or
// group box), that takes its parent's font writes a see-through section's
// text in the colours of the nearest opaque parent.
TControlTextInfo HandlerTextInfo(const TsCommonData& data, Bitmap32* cache, bool lendsParentColors = false);
// The window's font (WM_GETFONT), or the system's default GUI font.
HFONT WindowFont(HWND window);

// BeginPaint and EndPaint around a paint, also on an exception.
class TPaintScope {
public:
  explicit TPaintScope(HWND window) : window_(window) { BeginPaint(window, &ps_); }
  ~TPaintScope() { EndPaint(window_, &ps_); }
  TPaintScope(const TPaintScope&) = delete;
  TPaintScope& operator=(const TPaintScope&) = delete;
  HDC DC() const { return ps_.hdc; }

private:
  HWND window_;
  PAINTSTRUCT ps_{};
};

}  // namespace lv
