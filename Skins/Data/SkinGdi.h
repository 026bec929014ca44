// Bridges between the skin's 32-bit bitmaps and GDI: framework bitmaps, device
// contexts, key-colour regions, icons, system colours and layered windows.
#pragma once

#include <windows.h>

#include <string>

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
// Copies the part source of the bitmap onto the device context at (x, y)
// (what lies outside the bitmap is left out).
void DrawBitmapPart(HDC dc, int x, int y, const Bitmap32& bitmap, const PixelRect& source);

// Draws a picture into a rectangle of a device context: a 32-bit picture is
// blended with its alpha over what is there (stretched first when the sizes
// differ: its colours block-wise, its alpha channel on its own with GDI's
// halftone averaging), any other picture is copied, stretched to the
// rectangle.
void DrawPicture(HDC dc, const RECT& rect, const Bitmap32& picture);

// Draws text in a colour into a rectangle of the bitmap: the text is drawn
// black on white with the font and DrawTextW's format, and each pixel of it
// that is not white takes the colour by its darkness m: ((d - c) * m + c *
// 256) >> 8, alpha 255. Parts of the rectangle outside the bitmap are left out.
void DrawTextWithEffectsCore(Bitmap32& bitmap, const std::wstring& text, TColor color, UINT format,
                             const PixelRect& rect, HFONT font);

// A text colour and its contour colours (-1: none).
struct TTextEffectColors {
  TColor Text = 0;
  TColor Left = -1, Top = -1, Right = -1, Bottom = -1;
};
// With contour set, each contour colour given is drawn first, one pixel to its
// side (left, top, right, bottom in that order); then the text itself.
void DrawTextWithContours(Bitmap32& bitmap, const std::wstring& text, const TTextEffectColors& colors, bool contour,
                          UINT format, const PixelRect& rect, HFONT font);

class TsSkinManager;
// A text in the colours of a skin section: the hot state's when hot is set
// and the section has states, with its contours when contour is set. With a
// section the manager does not have, the text takes fontColor and no
// contours. Nothing for an empty text, or with no manager and no default one.
void DrawTextWithSectionEffects(Bitmap32& bitmap, const std::wstring& text, bool contour,
                                const TsSkinManager* manager, bool hot, int section, UINT format,
                                const PixelRect& rect, HFONT font, TColor fontColor);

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
// Hands the picture (straight alpha) to the layered window through the
// function above, premultiplied as the system wants it, at its place and
// with the constant alpha; screen may be null (the screen's DC is taken).
// False when the system has no layered windows or nothing was handed on.
bool UpdateLayeredPicture(HWND window, HDC screen, const Bitmap32& picture, std::uint8_t alpha);
// Puts another function in the place of the system's (tests look at the
// bitmaps handed to it, which no screen without a compositor shows); returns
// the one it replaced, to be put back.
UpdateLayeredWindowProc ReplaceLayeredUpdate(UpdateLayeredWindowProc replacement);
SetLayeredWindowAttributesProc ReplaceLayeredAttributes(SetLayeredWindowAttributesProc replacement);

}  // namespace lv
