// Bitmaps of the system's drawing interface as capture bitmaps.
#include <windows.h>

#include "BitmapCap.h"

namespace lv {

namespace {

class TGdiCaptureBitmap : public TCaptureBitmap {
public:
  explicit TGdiCaptureBitmap(HBITMAP bitmap) : bitmap_(bitmap) {}

  bool Describe(TCaptureBitmapInfo& info) const override {
    DIBSECTION section{};
    // Only a device-independent bitmap answers with its whole section.
    if (GetObjectW(bitmap_, sizeof section, &section) != sizeof section) return false;
    const BITMAPINFOHEADER& header = section.dsBmih;
    info.width = header.biWidth;
    info.height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    info.bitsPerPixel = header.biBitCount;
    info.compression = header.biCompression;
    info.imageSize = (info.width * info.bitsPerPixel + 31) / 32 * 4 * info.height;
    return true;
  }

  bool CopyPixels(uint8_t* pixels, int size) const override {
    TCaptureBitmapInfo info;
    if (!Describe(info) || size < info.imageSize) return false;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.width;
    header.bmiHeader.biHeight = info.height;  // bottom-up rows
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = static_cast<WORD>(info.bitsPerPixel);
    header.bmiHeader.biCompression = BI_RGB;
    GdiFlush();
    HDC context = CreateCompatibleDC(nullptr);
    if (context == nullptr) return false;
    const int rows = GetDIBits(context, bitmap_, 0, static_cast<UINT>(info.height), pixels, &header, DIB_RGB_COLORS);
    DeleteDC(context);
    return rows == info.height;
  }

private:
  HBITMAP bitmap_;
};

}  // namespace

std::unique_ptr<TCaptureBitmap> CaptureBitmapOfHandle(void* bitmap) {
  return std::make_unique<TGdiCaptureBitmap>(static_cast<HBITMAP>(bitmap));
}

}  // namespace lv
