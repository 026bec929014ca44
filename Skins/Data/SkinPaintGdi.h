// The GDI side of section painting: the gradient mesh through msimg32's
// GradientFill, and the small fills and frames that window painters draw
// into device contexts.
#pragma once

#include <windows.h>

#include "AlphaGraph.h"
#include "Bitmap32.h"

namespace lv {

// Looks GradientFill up in msimg32.dll (once; the library stays loaded) and
// lets FillGradientStops paint mode 2 with it. False when the system lacks it.
bool InstallTriangleGradientPainter();

void FillRectSolid(HDC dc, const RECT& rect, TColor color);
// The top band (full width), the left band below it, the bottom band right of
// the left band, the right band between top and bottom bands.
void FillRectBorder(HDC dc, const RECT& rect, int left, TColor color, int top, int right, int bottom);
// The four strips of the rectangle (x, y, width, height), stripWidth wide,
// copied from the source DC at (sourceX, sourceY) to the same places.
void CopyBorderStrips(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      int stripWidth);
// count frames inward from rect: top-left lines in color, bottom-right in color2.
void DrawNestedFrames(HDC dc, const RECT& rect, TColor color, int count, TColor color2);
// Every third pixel of the edges color2, the pixel before it color1.
void DrawDottedFrame(HDC dc, const RECT& rect, TColor color1, TColor color2);

}  // namespace lv
