// Bitmaps of the system's drawing interface as capture bitmaps.
#include <windows.h>

#include <cstring>

#include "BitmapCap.h"

namespace lv {

namespace {

// Reads a drawing-interface bitmap handle as a capture bitmap. Only DIB sections are handled,
// because Describe refuses any bitmap whose GetObjectW result is not a full DIBSECTION.
class TGdiCaptureBitmap : public TCaptureBitmap {
public:
  explicit TGdiCaptureBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}

  bool Describe(TCaptureBitmapInfo& info) const override {
    DIBSECTION section{};
    // Only a device-independent bitmap answers with its whole section.
    if (GetObjectW(bitmap_, sizeof section, &section) != sizeof section) return false;
    const BITMAPINFOHEADER& header = section.dsBmih;
    info = TCaptureBitmapInfo{};
    info.width = header.biWidth;
    // A negative biHeight marks a top-down DIB. The stored height is always positive, and
    // CopyPixels asks for bottom-up rows either way.
    info.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    info.bitsPerPixel = header.biBitCount;
    info.compression = header.biCompression;
    // FOURCC sizes come from the header. Otherwise each row is padded to 4 bytes: width 10 at 24
    // bits gives (240 + 31) / 32 * 4 = 32 bytes a row, so 160 bytes for 5 rows.
    info.imageSize = Fourcc(info) ? static_cast<int>(header.biSizeImage)
                                  : (info.width * info.bitsPerPixel + 31) / 32 * 4 * info.height;
    if (info.compression == BI_BITFIELDS) {
      info.redMask = section.dsBitfields[0];
      info.greenMask = section.dsBitfields[1];
      info.blueMask = section.dsBitfields[2];
    }
    return true;
  }

  bool CopyPixels(uint8_t* pixels, int size) const override {
    TCaptureBitmapInfo info;
    if (!Describe(info) || size < info.imageSize) return false;
    // Drawing still pending on the bitmap is flushed first, so the copied bytes include it.
    GdiFlush();
    // The system converts no FOURCC layout: the section's own bytes go as
    // they are.
    if (Fourcc(info)) {
      DIBSECTION section{};
      if (GetObjectW(bitmap_, sizeof section, &section) != sizeof section || section.dsBm.bmBits == nullptr)
        return false;
      std::memcpy(pixels, section.dsBm.bmBits, static_cast<size_t>(info.imageSize));
      return true;
    }
    // The header with room for a colour table or the three masks behind it.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } request{};
    request.header.biSize = sizeof request.header;
    request.header.biWidth = info.width;
    request.header.biHeight = info.height;  // bottom-up rows
    request.header.biPlanes = 1;
    request.header.biBitCount = static_cast<WORD>(info.bitsPerPixel);
    request.header.biCompression = info.compression;
    // With BI_BITFIELDS the three masks sit where the colour table starts, which is where
    // GetDIBits looks for them.
    if (info.compression == BI_BITFIELDS) {
      const DWORD masks[3] = {info.redMask, info.greenMask, info.blueMask};
      std::memcpy(request.colours, masks, sizeof masks);
    }
    // A memory context compatible with the screen is enough for GetDIBits to convert into the
    // requested layout. The context is deleted before the row count is checked.
    HDC context = CreateCompatibleDC(nullptr);
    if (context == nullptr) return false;
    const int rows = GetDIBits(context, bitmap_, 0, static_cast<UINT>(info.height), pixels,
                               reinterpret_cast<BITMAPINFO*>(&request), DIB_RGB_COLORS);
    DeleteDC(context);
    // For paletted BI_RGB bitmaps GetDIBits has filled the colour table. 2^bitsPerPixel entries
    // are kept for CopyPalette, e.g. 16 for 4 bits.
    if (info.bitsPerPixel <= 8 && info.compression == BI_RGB)
      std::memcpy(palette_, request.colours, sizeof(RGBQUAD) << info.bitsPerPixel);
    return rows == info.height;
  }

  // Returns the palette saved by the last paletted CopyPixels that reached GetDIBits; it is all
  // zero before any.
  void CopyPalette(TCapturePalette& palette) const override { std::memcpy(palette, palette_, sizeof palette_); }

private:
  // Any compression code above BI_BITFIELDS is treated as a FOURCC layout, which the system does
  // not convert.
  static bool Fourcc(const TCaptureBitmapInfo& info) { return info.compression > BI_BITFIELDS; }

  HBITMAP bitmap_;
  mutable TCapturePalette palette_{};  // of the last copy
};

}  // namespace

// The returned object never deletes the handle, so the caller keeps ownership and must keep the
// bitmap alive while the object is in use.
std::unique_ptr<TCaptureBitmap> CaptureBitmapOfHandle(void* bitmap) {
  return std::make_unique<TGdiCaptureBitmap>(static_cast<HBITMAP>(bitmap));
}

}  // namespace lv
