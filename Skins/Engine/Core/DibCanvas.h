// A 32-bit device-independent bitmap with a memory device context on it,
// holding a copy of a Bitmap32's pixels, for the GDI drawing (text, icons,
// controls printing themselves) done into a skin bitmap; CopyBack writes the
// pixels back. DC() is nullptr when the bitmap could not be made (or is
// empty): draw nothing then.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "Bitmap32.h"
#include "Graphics.h"

namespace lv {

class TDibCanvas {
public:
  explicit TDibCanvas(const Bitmap32& source) : width_(source.Width()), height_(source.Height()) {
    if (source.Empty()) return;
    BITMAPINFO info = TopDownDibInfo(width_, height_);
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (dc_ == nullptr || bitmap_ == nullptr || bits_ == nullptr) return;
    old_ = SelectObject(dc_, bitmap_);
    std::memcpy(bits_, source.Data(), source.PixelCount() * sizeof(std::uint32_t));
  }
  ~TDibCanvas() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  TDibCanvas(const TDibCanvas&) = delete;
  TDibCanvas& operator=(const TDibCanvas&) = delete;

  HDC DC() const { return old_ != nullptr ? dc_ : nullptr; }
  void CopyBack(Bitmap32& target) const {
    if (DC() == nullptr || target.Width() != width_ || target.Height() != height_) return;
    GdiFlush();
    std::memcpy(target.Data(), bits_, target.PixelCount() * sizeof(std::uint32_t));
  }

private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace lv
