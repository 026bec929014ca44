// A memory device context over a part of a 32-bit bitmap, for the GDI calls
// (text, image lists, a form's own painting) that the control handlers and
// the form's frame draw with: the part (clipped to the bitmap) is copied into
// a DIB section when the scope opens and written back by Commit. An empty
// part opens no context (Ok false).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "Bitmap32.h"
#include "Graphics.h"

namespace lv {

class TBitmapDCScope {
public:
  TBitmapDCScope(const Bitmap32& source, const PixelRect& rect) : rect_(rect.Intersect(source.Bounds())) {
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr || rect_.IsEmpty()) return;
    BITMAPINFO info = TopDownDibInfo(rect_.Width(), rect_.Height());
    dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    if (dib_ == nullptr || bits_ == nullptr) return;
    old_ = SelectObject(dc_, dib_);
    for (int y = 0; y < rect_.Height(); ++y)
      std::copy_n(source.Row(rect_.Top + y) + rect_.Left, rect_.Width(), bits_ + std::size_t(y) * rect_.Width());
  }
  explicit TBitmapDCScope(const Bitmap32& source) : TBitmapDCScope(source, source.Bounds()) {}
  ~TBitmapDCScope() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (dib_ != nullptr) DeleteObject(dib_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  TBitmapDCScope(const TBitmapDCScope&) = delete;
  TBitmapDCScope& operator=(const TBitmapDCScope&) = delete;

  bool Ok() const { return old_ != nullptr; }
  HDC DC() const { return dc_; }
  // Writes what was drawn back into the bitmap's part.
  void Commit(Bitmap32& target) const { WriteBack(target, false); }
  // The same, each pixel keeping the bitmap's own alpha: GDI leaves the alpha
  // byte of what it draws at 0.
  void CommitKeepingAlpha(Bitmap32& target) const { WriteBack(target, true); }

private:
  void WriteBack(Bitmap32& target, bool keepAlpha) const {
    if (!Ok()) return;
    GdiFlush();
    for (int y = 0; y < rect_.Height(); ++y) {
      std::uint32_t* row = target.Row(rect_.Top + y);
      if (row == nullptr || rect_.Right > target.Width()) continue;
      const std::uint32_t* drawn = bits_ + std::size_t(y) * rect_.Width();
      if (!keepAlpha) {
        std::copy_n(drawn, rect_.Width(), row + rect_.Left);
        continue;
      }
      for (int x = 0; x < rect_.Width(); ++x)
        row[rect_.Left + x] = (drawn[x] & 0x00FFFFFFu) | (row[rect_.Left + x] & 0xFF000000u);
    }
  }

  PixelRect rect_;
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

}  // namespace lv
