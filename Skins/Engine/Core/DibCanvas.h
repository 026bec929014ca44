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

// The last four large 32-bit top-down DIB sections let go are kept for the
// next of their size (a form printed whole for its snapshot, the frames of
// its fade): fresh memory of a window's size costs more than the drawing.
// What a taken bitmap holds is undefined. Per thread, deleted when the
// thread ends.
namespace dib_spares_detail {
struct TSpare {
  HBITMAP Bitmap = nullptr;
  void* Bits = nullptr;
  int Width = 0, Height = 0;
};
constexpr int kSpareCount = 4;
struct TSpares {
  TSpare Items[kSpareCount];
  TSpares() = default;
  TSpares(const TSpares&) = delete;
  TSpares& operator=(const TSpares&) = delete;
  ~TSpares() {
    for (TSpare& spare : Items)
      if (spare.Bitmap != nullptr) DeleteObject(spare.Bitmap);
  }
};
inline TSpare* Spares() {
  thread_local TSpares spares;
  return spares.Items;
}
}  // namespace dib_spares_detail

// A kept bitmap of the size (its pixels in *bits), or nullptr.
inline HBITMAP TakeSpareDib(int width, int height, void** bits) {
  dib_spares_detail::TSpare* spares = dib_spares_detail::Spares();
  for (int i = 0; i < dib_spares_detail::kSpareCount; ++i) {
    dib_spares_detail::TSpare& spare = spares[i];
    if (spare.Bitmap == nullptr || spare.Width != width || spare.Height != height) continue;
    HBITMAP bitmap = spare.Bitmap;
    *bits = spare.Bits;
    spare = {};
    return bitmap;
  }
  return nullptr;
}

// Keeps a bitmap (selected into no DC) for TakeSpareDib, or deletes it when
// it is small; the oldest kept one goes.
inline void KeepSpareDib(HBITMAP bitmap, void* bits, int width, int height) {
  constexpr std::int64_t kLarge = 256 * 1024;
  if (bits == nullptr || std::int64_t{width} * height < kLarge) {
    DeleteObject(bitmap);
    return;
  }
  dib_spares_detail::TSpare* spares = dib_spares_detail::Spares();
  constexpr int last = dib_spares_detail::kSpareCount - 1;
  if (spares[last].Bitmap != nullptr) DeleteObject(spares[last].Bitmap);
  for (int i = last; i > 0; --i) spares[i] = spares[i - 1];
  spares[0] = {bitmap, bits, width, height};
}

class TDibCanvas {
public:
  explicit TDibCanvas(const Bitmap32& source) : width_(source.Width()), height_(source.Height()) {
    if (source.Empty()) return;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = TakeSpareDib(width_, height_, &bits_);
    if (bitmap_ == nullptr) {
      BITMAPINFO info = TopDownDibInfo(width_, height_);
      bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    }
    if (dc_ == nullptr || bitmap_ == nullptr || bits_ == nullptr) return;
    old_ = SelectObject(dc_, bitmap_);
    std::memcpy(bits_, source.Data(), source.PixelCount() * sizeof(std::uint32_t));
  }
  ~TDibCanvas() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (dc_ != nullptr) DeleteDC(dc_);
    if (bitmap_ != nullptr) KeepSpareDib(bitmap_, bits_, width_, height_);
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
