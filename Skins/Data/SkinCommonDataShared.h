// Small helpers shared by the three files of the skin state of controls
// (SkinCommonData.cpp, SkinBackgroundQuery.cpp, SkinControlCache.cpp); not
// for use elsewhere.
#pragma once

#include <windows.h>

#include "Bitmap32.h"
#include "Controls.h"
#include "SkinGdi.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"

namespace lv::skin_common_detail {

inline TWinControl* AsWindowed(TControl* control) { return dynamic_cast<TWinControl*>(control); }

// The colour a control shows as its own background, RGB.
inline TColor ControlColorRGB(TControl& control) { return ResolveColor(control.Color()); }

// A part of a bitmap drawn into a device context at rect; what the part
// takes from outside the bitmap shows black.
inline void DrawBitmapPart(HDC dc, const RECT& rect, const Bitmap32& bitmap, int x, int y) {
  const PixelRect source = RectOfSize(x, y, rect.right - rect.left, rect.bottom - rect.top);
  if (source.Intersect(bitmap.Bounds()) == source) {
    // Drawn from where its rows lie: a copy of a window-sized cache on every
    // paint costs more than the drawing.
    lv::DrawBitmapPart(dc, rect.left, rect.top, bitmap, source);
    return;
  }
  Bitmap32 part(rect.right - rect.left, rect.bottom - rect.top);
  BlitRect(part, 0, 0, bitmap, RectOfSize(x, y, part.Width(), part.Height()));
  DrawToDC(dc, rect.left, rect.top, part);
}

}  // namespace lv::skin_common_detail
