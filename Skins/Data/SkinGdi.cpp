/*
 * Moves pixels between the skin's 32-bit bitmaps and GDI: row copies to and from framework bitmaps
 * and device contexts, pictures copied or alpha-blended into a device context, text rendered black
 * on white and then recoloured, key-colour regions, icons, and layered-window updates. Pixel data
 * goes to GDI through top-down 32-bit headers from TopDownDibInfo, so memory rows run in screen
 * order. The text routines form a chain: section colours are resolved, DrawTextWithContours draws
 * the offset contour passes, and DrawTextWithEffectsCore paints each pass. The layered-window
 * functions sit in one static holder that the getters read and the Replace functions swap.
 */
#include "SkinGdi.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "ImgList.h"
#include "SharedLibrary.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"

namespace lv {

// Resizes the target first, then copies Width * 4 bytes per row, so both bitmaps must use 32-bit
// pixels with rows in the same order.
void CopyToTBitmap(const Bitmap32& source, TBitmap& target) {
  target.SetSize(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y) {
    std::memcpy(target.ScanLine(y), source.Row(y), std::size_t(source.Width()) * 4);
  }
}

Bitmap32 FromTBitmap(TBitmap& source) {
  Bitmap32 result(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y) {
    std::memcpy(result.Row(y), source.ScanLine(y), std::size_t(source.Width()) * 4);
  }
  return result;
}

Bitmap32 CopyFromDC(HDC dc, int x, int y, int width, int height) {
  // A non-positive size yields an empty bitmap before any work bitmap is made.
  if (width <= 0 || height <= 0) return {};
  TBitmap work(width, height);
  BitBlt(work.Canvas().Handle(), 0, 0, width, height, dc, x, y, SRCCOPY);
  return FromTBitmap(work);
}

void DrawToDC(HDC dc, int x, int y, const Bitmap32& bitmap) {
  if (bitmap.Empty()) return;
  BITMAPINFO info = TopDownDibInfo(bitmap.Width(), bitmap.Height());
  // The whole bitmap is sent in one call: start scan 0 and Height scans, read from the top-down
  // data.
  SetDIBitsToDevice(dc, x, y, DWORD(bitmap.Width()), DWORD(bitmap.Height()), 0, 0, 0, UINT(bitmap.Height()),
                    bitmap.Data(), &info, DIB_RGB_COLORS);
}

void DrawBitmapPart(HDC dc, int x, int y, const Bitmap32& bitmap, const PixelRect& source) {
  const PixelRect part = source.Intersect(bitmap.Bounds());
  if (part.IsEmpty()) return;
  // The part's rows are read where they lie: a picture as wide as the bitmap
  // that starts at the part's first row, of which the part's columns go out.
  BITMAPINFO info = TopDownDibInfo(bitmap.Width(), part.Height());
  // The destination moves by as much as clipping trimmed the source: for source Left -3, part Left
  // is 0, so the part lands 3 pixels right of x. The bits start at row part.Top, so the source y
  // is 0 while the source x stays part.Left.
  SetDIBitsToDevice(dc, x + part.Left - source.Left, y + part.Top - source.Top, DWORD(part.Width()),
                    DWORD(part.Height()), part.Left, 0, 0, UINT(part.Height()), bitmap.Row(part.Top), &info,
                    DIB_RGB_COLORS);
}

namespace {

// An 8-bit top-down device-independent bitmap with a grey palette, so that a
// stretch of its values averages the values themselves.
struct GreyDibInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};
// A negative biHeight makes the bitmap top-down. Palette entry i is grey level i, so a HALFTONE
// stretch averages the stored values themselves.
GreyDibInfo MakeGreyDibInfo(int width, int height) {
  GreyDibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  info.header.biClrUsed = 256;
  for (int i = 0; i < 256; ++i) {
    const BYTE level = static_cast<BYTE>(i);
    info.colours[i] = RGBQUAD{level, level, level, 0};
  }
  return info;
}

// The rows of an 8-bit bitmap padded to whole double words, as GDI wants them.
std::size_t DibStride8(int width) { return (std::size_t(width) + 3) & ~std::size_t(3); }

// The picture at width x height: its colours stretched block-wise
// (COLORONCOLOR), its alpha on its own as grey values with HALFTONE.
Bitmap32 StretchPicture(const Bitmap32& picture, int width, int height) {
  // The colour pass comes first. COLORONCOLOR keeps whole source pixels, and the device context's
  // old mode is restored afterwards.
  const int pw = picture.Width(), ph = picture.Height();
  TBitmap colours(width, height);
  HDC colourDC = colours.Canvas().Handle();
  const BITMAPINFO pictureInfo = TopDownDibInfo(pw, ph);
  const int oldMode = SetStretchBltMode(colourDC, COLORONCOLOR);
  StretchDIBits(colourDC, 0, 0, width, height, 0, 0, pw, ph, picture.Data(), &pictureInfo, DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(colourDC, oldMode);
  Bitmap32 result = FromTBitmap(colours);

  // Channel 3 is copied out of a copy of the picture into an 8-bit plane, and later written back
  // into the result with the flag false.
  Bitmap32 source = picture;
  Bitmap8 alpha(pw, ph);
  CopyByteChannel(source, alpha, 3, true);
  // Each 8-bit row is padded to a multiple of 4 bytes for GDI. For example, pw = 5 gives a stride
  // of 8, so 3 bytes of each row are padding.
  std::vector<std::uint8_t> padded(DibStride8(pw) * std::size_t(ph));
  for (int y = 0; y < ph; ++y) std::copy_n(alpha.Row(y), pw, padded.data() + DibStride8(pw) * std::size_t(y));
  const GreyDibInfo sourceInfo = MakeGreyDibInfo(pw, ph), targetInfo = MakeGreyDibInfo(width, height);
  void* bits = nullptr;
  // The DIB section exposes its pixels through bits, so the stretched alpha can be read back
  // directly without GetDIBits.
  HBITMAP target = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&targetInfo), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  HDC alphaDC = CreateCompatibleDC(nullptr);
  // If any of the three GDI objects could not be made, the alpha stretch is skipped and the result
  // keeps the alpha bytes that the colour copy produced.
  if (target != nullptr && bits != nullptr && alphaDC != nullptr) {
    HGDIOBJ old = SelectObject(alphaDC, target);
    SetStretchBltMode(alphaDC, HALFTONE);
    // HALFTONE stretching depends on the brush origin, so the origin is reset after the mode is
    // set.
    SetBrushOrgEx(alphaDC, 0, 0, nullptr);
    StretchDIBits(alphaDC, 0, 0, width, height, 0, 0, pw, ph, padded.data(),
                  reinterpret_cast<const BITMAPINFO*>(&sourceInfo), DIB_RGB_COLORS, SRCCOPY);
    // Flushes pending GDI drawing so that the stretched values are in the section's memory before
    // they are read.
    GdiFlush();
    Bitmap8 stretched(width, height);
    const auto* rows = static_cast<const std::uint8_t*>(bits);
    // Rows are read with the target's own padded stride, not with width.
    for (int y = 0; y < height; ++y) std::copy_n(rows + DibStride8(width) * std::size_t(y), width, stretched.Row(y));
    CopyByteChannel(result, stretched, 3, false);
    // The section is deselected before the device context and bitmap are deleted below.
    SelectObject(alphaDC, old);
  }
  if (alphaDC != nullptr) DeleteDC(alphaDC);
  if (target != nullptr) DeleteObject(target);
  // Marks the result as 32-bit, so later code treats its alpha as real.
  result.PixelFormat = TPixelFormat::pf32bit;
  return result;
}

}  // namespace

// 32-bit pictures are blended over a copy of what the device context already shows, and the
// blended copy is written back. Pictures in any other format are simply stretched over the
// rectangle.
void DrawPicture(HDC dc, const RECT& rect, const Bitmap32& picture) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (picture.Empty() || width <= 0 || height <= 0) return;
  if (picture.PixelFormat != TPixelFormat::pf32bit) {
    BITMAPINFO info = TopDownDibInfo(picture.Width(), picture.Height());
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, rect.left, rect.top, width, height, 0, 0, picture.Width(), picture.Height(), picture.Data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    return;
  }
  Bitmap32 under = CopyFromDC(dc, rect.left, rect.top, width, height);
  const bool sameSize = picture.Width() == width && picture.Height() == height;
  // When the sizes match, scaled stays empty and image refers to the picture itself, so no stretch
  // or copy is made.
  const Bitmap32 scaled = sameSize ? Bitmap32() : StretchPicture(picture, width, height);
  const Bitmap32& image = sameSize ? picture : scaled;
  BlendImageStretch(under.Bounds(), image.Bounds(), under, false, 0, NoColor, false, {}, image);
  DrawToDC(dc, rect.left, rect.top, under);
}

void DrawTextWithEffectsCore(Bitmap32& bitmap, const std::wstring& text, TColor color, UINT format,
                             const PixelRect& rect, HFONT font) {
  const int width = rect.Width(), height = rect.Height();
  if (text.empty() || width <= 0 || height <= 0) return;
  // The text is rendered black on a white work bitmap. The grey level of each rendered pixel then
  // says how far the target pixel moves toward the colour.
  TBitmap work(width, height);
  HDC dc = work.Canvas().Handle();
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A null font falls back to the stock GUI font; the old font is selected back once the text is
  // drawn.
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), int(text.size()), &all, format);
  SelectObject(dc, oldFont);
  const std::uint32_t c = ColorToPixel(ResolveColor(color));
  // With m = 0 (full ink) the result is k. With m near 255 it stays near d. For example, d = 200,
  // k = 0 and m = 128 give (200 * 128) >> 8 = 100.
  const auto mix = [](unsigned d, unsigned k, unsigned m) {
    return unsigned(((int(d) - int(k)) * int(m) + int(k) * 256) >> 8);
  };
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = bitmap.Row(rect.Top + y);
    // Rows outside the bitmap are skipped here; columns are checked one by one below.
    if (out == nullptr) continue;
    const std::uint32_t* in = work.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      if (!bitmap.Contains(rect.Left + x, rect.Top + y)) continue;
      // The top byte of the work pixel is masked off, so only its colour decides. Pure white is
      // untouched background and leaves the target pixel as it was.
      const std::uint32_t w = in[x] & 0xFFFFFFu;
      if (w == 0xFFFFFFu) continue;
      const unsigned m = (PixelB(w) + PixelG(w) + PixelR(w)) / 3;
      std::uint32_t& d = out[rect.Left + x];
      d = MakePixel(mix(PixelB(d), PixelB(c), m), mix(PixelG(d), PixelG(c), m), mix(PixelR(d), PixelR(c), m), 255);
    }
  }
}

// Each contour colour other than -1 is drawn at a one-pixel offset before the main pass, so the
// text itself ends up on top.
void DrawTextWithContours(Bitmap32& bitmap, const std::wstring& text, const TTextEffectColors& colors, bool contour,
                          UINT format, const PixelRect& rect, HFONT font) {
  if (text.empty()) return;
  if (contour) {
    const struct {
      TColor color;
      int dx, dy;
    } sides[] = {{colors.Left, -1, 0}, {colors.Top, 0, -1}, {colors.Right, 1, 0}, {colors.Bottom, 0, 1}};
    for (const auto& side : sides) {
      if (side.color != -1)
        DrawTextWithEffectsCore(bitmap, text, side.color, format, rect.Offset(side.dx, side.dy), font);
    }
  }
  DrawTextWithEffectsCore(bitmap, text, colors.Text, format, rect, font);
}

void DrawTextWithSectionEffects(Bitmap32& bitmap, const std::wstring& text, bool contour,
                                const TsSkinManager* manager, bool hot, int section, UINT format,
                                const PixelRect& rect, HFONT font, TColor fontColor) {
  if (text.empty()) return;
  // Without a manager, the default one is used. If there is no default either, nothing is drawn.
  if (manager == nullptr) manager = TsSkinManager::Default();
  if (manager == nullptr) return;
  if (!manager->IsValidSectionIndex(section)) {
    DrawTextWithContours(bitmap, text, TTextEffectColors{fontColor}, false, format, rect, font);
    return;
  }
  const TsGeneralData& data = manager->SectionTable()[static_cast<size_t>(section)];
  // Props index 1 is the hot state and is used only when the section has states; otherwise index 0
  // is used. The five font colours fill Text, Left, Top, Right and Bottom in that order.
  const auto& colors = data.Props[hot && data.States > 0 ? 1 : 0].FontColor;
  // -1 passes through unchanged so that it still means no contour; every other value goes through
  // SkinColorToRGB.
  const auto resolved = [](TColor color) { return color == -1 ? color : SkinColorToRGB(color); };
  const TTextEffectColors effect{resolved(colors[0]), resolved(colors[1]), resolved(colors[2]), resolved(colors[3]),
                                 resolved(colors[4])};
  DrawTextWithContours(bitmap, text, effect, contour, format, rect, font);
}

// Starts from the full bitmap rectangle and subtracts each key-colour run found by KeyColorRuns.
// Each temporary run region is deleted straight after the subtraction.
HRGN CreateRegionFromKeyColor(const Bitmap32& bitmap, TColor key) {
  HRGN region = CreateRectRgn(0, 0, bitmap.Width(), bitmap.Height());
  for (const PixelRect& run : KeyColorRuns(bitmap, key)) {
    HRGN cut = CreateRectRgn(run.Left, run.Top, run.Right, run.Bottom);
    CombineRgn(region, region, cut, RGN_DIFF);
    DeleteObject(cut);
  }
  return region;
}

namespace {

// An icon from colour pixels and a mask set where transparent.
HICON MakeIcon(const Bitmap32& colour, const std::vector<bool>& transparent) {
  TBitmap dib;
  CopyToTBitmap(colour, dib);
  const int width = colour.Width(), height = colour.Height();
  // Monochrome mask rows are padded to whole 16-bit words. For example, width 20 gives (35 / 16) *
  // 2 = 4 bytes per row.
  const int stride = ((width + 15) / 16) * 2;
  std::vector<unsigned char> bits(std::size_t(stride) * std::size_t(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (transparent[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
        // The leftmost pixel of each byte is its highest bit, and a set bit marks a transparent
        // pixel. The transparent vector must hold Width * Height flags in row order.
        bits[std::size_t(y * stride + x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    }
  }
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = dib.Handle();
  info.hbmMask = CreateBitmap(width, height, 1, 1, bits.data());
  HICON icon = CreateIconIndirect(&info);
  // The mask bitmap is deleted once the icon exists; the icon keeps its own copy of the mask.
  DeleteObject(info.hbmMask);
  return icon;
}

}  // namespace

// Pictures in other formats get alpha from the key: KeyPixel becomes 0 (fully transparent), and
// every other pixel is forced opaque. The mask is then set wherever alpha is 0.
HICON CreateAlphaIconFromPng(const Bitmap32& image) {
  if (image.Empty()) return nullptr;
  Bitmap32 colour = image;
  if (image.PixelFormat != TPixelFormat::pf32bit) {
    std::uint32_t* p = colour.Data();
    for (std::size_t i = 0; i < colour.PixelCount(); ++i) p[i] = p[i] == KeyPixel ? 0 : p[i] | 0xFF000000u;
  }
  std::vector<bool> transparent(colour.PixelCount());
  for (std::size_t i = 0; i < colour.PixelCount(); ++i) transparent[i] = PixelA(colour.Data()[i]) == 0;
  return MakeIcon(colour, transparent);
}

// The key is the top-left pixel. A 32-bit picture without forceKey gets a mask with no transparent
// bits.
HICON CreateIconFromPng(const Bitmap32& image, bool forceKey) {
  if (image.Empty()) return nullptr;
  std::vector<bool> transparent(image.PixelCount(), false);
  if (image.PixelFormat != TPixelFormat::pf32bit || forceKey) {
    const std::uint32_t key = image.Pixel(0, 0);
    for (std::size_t i = 0; i < image.PixelCount(); ++i) transparent[i] = image.Data()[i] == key;
  }
  return MakeIcon(image, transparent);
}

Bitmap32 IconToBitmap(HICON icon) {
  TIcon holder;
  // The holder takes a copy of the icon, so the caller's icon is neither changed nor destroyed.
  holder.SetHandle(CopyIcon(icon));
  const int width = holder.Width(), height = holder.Height();
  if (width <= 0 || height <= 0) return {};
  // DrawIconEx would premultiply; the icon's own colour and mask bitmaps keep
  // straight alpha.
  ICONINFO info{};
  Bitmap32 result(width, height);
  // GetIconInfo creates a colour bitmap and a mask bitmap for the caller, and both are deleted
  // below.
  if (GetIconInfo(holder.Handle(), &info) != 0) {
    BITMAPINFO header = TopDownDibInfo(width, height);
    HDC screen = GetDC(nullptr);
    if (info.hbmColor != nullptr) {
      GetDIBits(screen, info.hbmColor, 0, UINT(height), result.Data(), &header, DIB_RGB_COLORS);
    }
    bool hasAlpha = false;
    // An icon counts as having alpha if any pixel has a non-zero alpha byte. Otherwise its opacity
    // comes from the mask, where black (0) marks an opaque pixel.
    for (std::size_t i = 0; i < result.PixelCount() && !hasAlpha; ++i) hasAlpha = PixelA(result.Data()[i]) != 0;
    if (!hasAlpha && info.hbmMask != nullptr) {
      Bitmap32 mask(width, height);
      GetDIBits(screen, info.hbmMask, 0, UINT(height), mask.Data(), &header, DIB_RGB_COLORS);
      for (std::size_t i = 0; i < result.PixelCount(); ++i) {
        if ((mask.Data()[i] & 0xFFFFFFu) == 0) result.Data()[i] |= 0xFF000000u;
      }
    }
    ReleaseDC(nullptr, screen);
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  }
  return result;
}

namespace {

TColor SystemColor(TColor color) { return static_cast<TColor>(ColorToRGB(color)); }

// Looks up the layered-window functions by name. Each pointer stays null if user32.dll does not
// load or lacks that symbol.
struct LayeredFunctions {
  SharedLibrary user32;
  UpdateLayeredWindowProc update = nullptr;
  SetLayeredWindowAttributesProc attributes = nullptr;
  LayeredFunctions() {
    if (!user32.Load("user32.dll")) return;
    update = reinterpret_cast<UpdateLayeredWindowProc>(user32.Symbol("UpdateLayeredWindow"));
    attributes = reinterpret_cast<SetLayeredWindowAttributesProc>(user32.Symbol("SetLayeredWindowAttributes"));
  }
};

LayeredFunctions& Layered() {
  // A function-local static, built on first use and shared by the getters and the Replace
  // functions.
  static LayeredFunctions functions;
  return functions;
}

}  // namespace

void InstallSystemColorResolver() { SetSystemColorResolver(&SystemColor); }

UpdateLayeredWindowProc LayeredUpdate() { return Layered().update; }
SetLayeredWindowAttributesProc LayeredAttributes() { return Layered().attributes; }

// Each channel is premultiplied by the pixel's alpha. For example, blue 200 at alpha 128 becomes
// 200 * 128 / 255 = 100.
bool UpdateLayeredPicture(HWND window, HDC screen, const Bitmap32& picture, std::uint8_t alpha) {
  const UpdateLayeredWindowProc update = LayeredUpdate();
  if (update == nullptr || picture.Empty()) return false;
  void* bits = nullptr;
  HBITMAP dib = CreateTopDownDib(picture.Width(), picture.Height(), &bits);
  if (dib == nullptr) return false;
  auto* out = static_cast<std::uint32_t*>(bits);
  const std::uint32_t* in = picture.Data();
  for (std::size_t i = 0, n = picture.PixelCount(); i < n; ++i) {
    const std::uint32_t p = in[i];
    const unsigned a = PixelA(p);
    out[i] = MakePixel(PixelB(p) * a / 255, PixelG(p) * a / 255, PixelR(p) * a / 255, a);
  }
  // A device context taken here for the screen is released here. One passed in by the caller stays
  // the caller's.
  HDC screenDC = screen != nullptr ? screen : GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screenDC);
  HGDIOBJ old = SelectObject(memory, dib);
  SIZE size{picture.Width(), picture.Height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  // A null destination point keeps the window where it is; only its size and contents change.
  update(window, screenDC, nullptr, &size, memory, &source, 0x1FFFFFFF, &blend, ULW_ALPHA);
  SelectObject(memory, old);
  DeleteDC(memory);
  if (screen == nullptr) ReleaseDC(nullptr, screenDC);
  DeleteObject(dib);
  return true;
}

// Returns the previous pointer so that the caller can restore it later.
UpdateLayeredWindowProc ReplaceLayeredUpdate(UpdateLayeredWindowProc replacement) {
  return std::exchange(Layered().update, replacement);
}

SetLayeredWindowAttributesProc ReplaceLayeredAttributes(SetLayeredWindowAttributesProc replacement) {
  return std::exchange(Layered().attributes, replacement);
}
bool LayeredWindowsAvailable() { return LayeredUpdate() != nullptr; }

}  // namespace lv
