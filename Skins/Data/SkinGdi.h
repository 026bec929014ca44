// Bridges between the skin's 32-bit bitmaps and GDI: framework bitmaps, device
// contexts, key-colour regions, icons, system colours and layered windows.
#pragma once

#include <windows.h>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "Graphics.h"

namespace lv {

// The pixels of a bitmap into a framework bitmap of its size, and back.
void CopyToTBitmap(const Bitmap32& source, TBitmap& target);
Bitmap32 FromTBitmap(TBitmap& source);
// What a device context shows in the rectangle (x, y, width, height).
Bitmap32 CopyFromDC(HDC dc, int x, int y, int width, int height);
// Copies the bitmap's colours onto the device context at (x, y), opaque.
void DrawToDC(HDC dc, int x, int y, const Bitmap32& bitmap);

// The bitmap's rectangle without its key-colour pixels; the caller owns it.
HRGN CreateRegionFromKeyColor(const Bitmap32& bitmap, TColor key);

// An icon of a picture: with its alpha (a picture without alpha of its own
// becomes transparent where it is KeyPixel, opaque elsewhere).
HICON CreateAlphaIconFromPng(const Bitmap32& image);
// An icon whose mask is transparent where a pixel equals the top-left one
// (pictures without alpha, or every picture with forceKey).
HICON CreateIconFromPng(const Bitmap32& image, bool forceKey);
// The pixels of an icon, straight alpha (taken from the mask for icons
// without alpha); an empty bitmap when there is none.
Bitmap32 IconToBitmap(HICON icon);

// Lets the platform-free colour code resolve system colours (GetSysColor).
void InstallSystemColorResolver();

// The layered-window functions of user32.dll, looked up once; null where the
// system lacks them.
using UpdateLayeredWindowProc = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using SetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
UpdateLayeredWindowProc LayeredUpdate();
SetLayeredWindowAttributesProc LayeredAttributes();
bool LayeredWindowsAvailable();

}  // namespace lv
