#include "Bitmap32.h"

#include <algorithm>

namespace lv {

void CheckBitmapSize(int& width, int& height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > Bitmap32::MaxSide || height > Bitmap32::MaxSide || std::int64_t{width} * height > Bitmap32::MaxPixels) {
    throw PictureError("Bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " is too large.");
  }
}

void Bitmap32::SetSize(int width, int height) {
  CheckBitmapSize(width, height);
  // A bitmap given a new size again and again (a window's cache while the
  // window is resized) keeps its memory when it gets smaller and takes room
  // to spare when it grows, so that a window pulled larger step by step does
  // not allocate, fault in and free its cache anew at every step.
  const std::size_t count = std::size_t(width) * std::size_t(height);
  if (!pixels_.empty() && count > pixels_.capacity())
    pixels_.reserve(std::max(count, std::min(pixels_.capacity() / 2 * 3, std::size_t(MaxPixels))));
  pixels_.assign(count, 0);
  width_ = width;
  height_ = height;
}

void Bitmap8::SetSize(int width, int height) {
  CheckBitmapSize(width, height);
  bytes_.assign(std::size_t(width) * std::size_t(height), 0);
  width_ = width;
  height_ = height;
}

void Bitmap32::Fill(std::uint32_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

void Bitmap32::FillRect(const PixelRect& rect, std::uint32_t value) {
  const PixelRect r = rect.Intersect(Bounds());
  for (int y = r.Top; y < r.Bottom; ++y) std::fill(Row(y) + r.Left, Row(y) + r.Right, value);
}

}  // namespace lv
