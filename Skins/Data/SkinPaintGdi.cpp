/*
 * Paints through GDI in two ways. A five-point gradient mesh is rendered by msimg32's GradientFill
 * into a temporary top-down 32-bit DIB section and copied into a Bitmap32. Solid fills, border
 * bands, strip copies and line frames are drawn straight into a device context.
 * InstallTriangleGradientPainter must succeed before any mesh is painted: it resolves GradientFill
 * once and registers PaintMesh with SetTriangleGradientPainter, and PaintMesh returns without
 * painting while the entry is unresolved. Each routine that creates or selects GDI objects
 * restores the DC and deletes them before it returns.
 */
#include "SkinPaintGdi.h"

#include <algorithm>

#include "SkinGdi.h"
#include "SkinGradients.h"

namespace lv {

namespace {

using GradientFillProc = BOOL(WINAPI*)(HDC, TRIVERTEX*, ULONG, void*, ULONG, ULONG);
// Null until InstallTriangleGradientPainter resolves the entry point; PaintMesh checks it on every
// call.
GradientFillProc g_gradientFill = nullptr;

// Only the low 24 bits of the resolved colour are kept, so any high byte is dropped before GDI
// sees the value.
COLORREF Ref(TColor color) { return COLORREF(ResolveColor(color) & 0xFFFFFF); }

// The mesh painted by the system into a DIB section, then taken back.
void PaintMesh(Bitmap32& bitmap, const PixelRect& r, const TGradientMesh& colors) {
  if (g_gradientFill == nullptr || r.IsEmpty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = r.Width();
  // A negative height makes the DIB top-down, so row y of the bits is row y of r, which the index
  // y * w + x below relies on.
  info.bmiHeader.biHeight = -r.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr || bits == nullptr) {
    DeleteDC(dc);
    return;
  }
  HGDIOBJ old = SelectObject(dc, dib);
  const int w = r.Width(), h = r.Height();
  // Vertex k takes colours[k]: 0 is top-left, 1 the centre, 2 top-right, 3 bottom-right and 4
  // bottom-left.
  const POINT at[5] = {{0, 0}, {w / 2, h / 2}, {w, 0}, {w, h}, {0, h}};
  TRIVERTEX vertices[5];
  for (int k = 0; k < 5; ++k) {
    // The colour's low byte goes to Red. TRIVERTEX channels are 16-bit, so each 8-bit value is
    // shifted up by 8 (0x80 becomes 0x8000), and alpha is full.
    const auto c = std::uint32_t(colors[size_t(k)]);
    vertices[k] = {at[k].x, at[k].y, COLOR16((c & 0xFF) << 8), COLOR16(((c >> 8) & 0xFF) << 8),
                   COLOR16(((c >> 16) & 0xFF) << 8), COLOR16(0xFF00)};
  }
  // Four triangles share the centre: top (0,1,2), right (1,2,3), left (0,1,4) and bottom (4,1,3).
  GRADIENT_TRIANGLE triangles[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
  g_gradientFill(dc, vertices, 5, triangles, 4, GRADIENT_FILL_TRIANGLE);
  // Flushes batched GDI drawing so the DIB bits hold the mesh before they are read.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bitmap.SetPixel(r.Left + x, r.Top + y, pixels[size_t(y) * size_t(w) + size_t(x)] | 0xFF000000u);
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
}

}  // namespace

bool InstallTriangleGradientPainter() {
  // The static initialiser runs once, so the library is loaded and looked up once, and later calls
  // return the cached result, false included. The library is never freed, which keeps
  // g_gradientFill valid.
  static const bool installed = [] {
    HMODULE library = LoadLibraryW(L"msimg32.dll");
    if (library == nullptr) return false;
    g_gradientFill = reinterpret_cast<GradientFillProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "GradientFill")));
    if (g_gradientFill == nullptr) return false;
    SetTriangleGradientPainter(PaintMesh);
    return true;
  }();
  return installed;
}

void FillRectSolid(HDC dc, const RECT& rect, TColor color) {
  const int saved = SaveDC(dc);
  HBRUSH brush = CreateSolidBrush(Ref(color));
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  RestoreDC(dc, saved);
}

void FillRectBorder(HDC dc, const RECT& rect, int left, TColor color, int top, int right, int bottom) {
  // Example: rect (0,0,100,50) with left 2, top 3, right 4 and bottom 5 gives top (0,0,100,3),
  // left (0,3,2,50), bottom (2,45,100,50) and right (96,3,100,45).
  const RECT bands[4] = {{rect.left, rect.top, rect.right, rect.top + top},
                         {rect.left, rect.top + top, rect.left + left, rect.bottom},
                         {rect.left + left, rect.bottom - bottom, rect.right, rect.bottom},
                         {rect.right - right, rect.top + top, rect.right, rect.bottom - bottom}};
  // Bands of zero or inverted size are skipped, so zero widths, or widths larger than the
  // rectangle, fill nothing.
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRectSolid(dc, band, color);
}

void CopyBorderStrips(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      int stripWidth) {
  if (stripWidth <= 0 || width <= 0 || height <= 0) return;
  // The strip is capped at the smaller side, so a 10-wide strip on a rectangle 6 high copies 6,
  // and the top and bottom strips then cover it all.
  const int s = std::min({stripWidth, width, height});
  BitBlt(target, x, y, s, height, source, sourceX, sourceY, SRCCOPY);
  BitBlt(target, x, y, width, s, source, sourceX, sourceY, SRCCOPY);
  BitBlt(target, x + width - s, y, s, height, source, sourceX + width - s, sourceY, SRCCOPY);
  BitBlt(target, x, y + height - s, width, s, source, sourceX, sourceY + height - s, SRCCOPY);
}

void DrawNestedFrames(HDC dc, const RECT& rect, TColor color, int count, TColor color2) {
  const int saved = SaveDC(dc);
  HPEN first = CreatePen(PS_SOLID, 1, Ref(color)), second = CreatePen(PS_SOLID, 1, Ref(color2));
  RECT r = rect;
  // Stops after count frames, or once the rectangle is no more than one pixel wide or high. Each
  // pass moves one pixel in on every side.
  for (int i = 0; i < count && r.right - r.left > 1 && r.bottom - r.top > 1; ++i) {
    SelectObject(dc, first);
    const POINT topLeft[3] = {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}};
    Polyline(dc, topLeft, 3);
    SelectObject(dc, second);
    // Polyline leaves out its last point, so ending at r.left - 1 lets the bottom line reach
    // r.left.
    const POINT bottomRight[3] = {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}};
    Polyline(dc, bottomRight, 3);
    InflateRect(&r, -1, -1);
  }
  // RestoreDC deselects the pens before they are deleted.
  RestoreDC(dc, saved);
  DeleteObject(first);
  DeleteObject(second);
}

void DrawDottedFrame(HDC dc, const RECT& rect, TColor color1, TColor color2) {
  const COLORREF c1 = Ref(color1), c2 = Ref(color2);
  // Positions along an edge cycle modulo 3: 0 is left untouched, 1 gets color1 and 2 gets color2.
  // Offsets 0 to 5 give skip, c1, c2, skip, c1, c2, and the count restarts at each edge's start.
  const auto dot = [&](int x, int y, int i) {
    if (i % 3 == 2) SetPixel(dc, x, y, c2);
    else if (i % 3 == 1) SetPixel(dc, x, y, c1);
  };
  for (int x = rect.left; x < rect.right; ++x) {
    dot(x, rect.top, x - rect.left);
    dot(x, rect.bottom - 1, x - rect.left);
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    dot(rect.left, y, y - rect.top);
    dot(rect.right - 1, y, y - rect.top);
  }
}

}  // namespace lv
