// The 32-bit pictures that skins are painted into (rows of blue, green, red,
// alpha bytes, straight alpha), the colour values and the rectangles they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv {

// A colour value: red in bits 0-7, green 8-15, blue 16-23; bits 24-31 carried
// along (a system colour has the top byte set). Same type as the framework's.
using TColor = std::int32_t;

// The key colour that marks pixels that are not part of an image, and the
// value that means "no colour".
constexpr TColor KeyColor = 0xFF00FF;
constexpr TColor NoColor = 0x1FFFFFFF;
// The key colour as a pixel with alpha 0 (the whole-pixel key test).
constexpr std::uint32_t KeyPixel = 0x00FF00FF;

// Exchanges bytes 0 and 2: a colour value becomes a pixel and back; bytes 1
// and 3 stay.
constexpr std::uint32_t PixelSwapRB(std::uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}
constexpr std::uint32_t ColorToPixel(TColor color) { return PixelSwapRB(static_cast<std::uint32_t>(color)); }
constexpr TColor PixelToColor(std::uint32_t pixel) { return static_cast<TColor>(PixelSwapRB(pixel)); }

// A pixel from its four bytes, and the bytes of a pixel.
constexpr std::uint32_t MakePixel(unsigned b, unsigned g, unsigned r, unsigned a) {
  return (b & 0xFFu) | ((g & 0xFFu) << 8) | ((r & 0xFFu) << 16) | ((a & 0xFFu) << 24);
}
constexpr unsigned PixelB(std::uint32_t p) { return p & 0xFFu; }
constexpr unsigned PixelG(std::uint32_t p) { return (p >> 8) & 0xFFu; }
constexpr unsigned PixelR(std::uint32_t p) { return (p >> 16) & 0xFFu; }
constexpr unsigned PixelA(std::uint32_t p) { return p >> 24; }

// A rectangle of pixels: Left and Top inside, Right and Bottom just outside.
struct PixelRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  // The common part of both (empty when they do not meet).
  constexpr PixelRect Intersect(const PixelRect& o) const {
    PixelRect r{Left > o.Left ? Left : o.Left, Top > o.Top ? Top : o.Top, Right < o.Right ? Right : o.Right,
                Bottom < o.Bottom ? Bottom : o.Bottom};
    if (r.IsEmpty()) return {};
    return r;
  }
  constexpr PixelRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};
constexpr PixelRect RectOfSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// How a picture was stored where it came from: a paletted or 24-bit picture
// is held as 32-bit pixels too, with alpha 0, and only pf32bit pictures carry
// alpha of their own.
enum class TPixelFormat : std::uint8_t {
  pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom
};

// A picture could not be read, or a bitmap could not be made: the message
// says why.
class PictureError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A 32-bit bitmap, rows top to bottom, pixels 0xAARRGGBB (bytes B, G, R, A).
// Every access by coordinates is clipped: reads outside give 0, writes outside
// are dropped. Sizes are limited so that width * height * 4 never overflows
// and no bitmap takes more than MaxPixels pixels.
class Bitmap32 {
public:
  static constexpr int MaxSide = 65535;
  static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;  // 256 MB of pixels

  Bitmap32() = default;
  Bitmap32(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  PixelRect Bounds() const { return {0, 0, width_, height_}; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // A new size; every pixel becomes 0. A negative side counts as 0; a side
  // above MaxSide or more than MaxPixels pixels throws PictureError.
  void SetSize(int width, int height);
  // The same size, pixels, format and transparent colour as source.
  void Assign(const Bitmap32& source) { *this = source; }

  // Row y (width pixels), or nullptr when y is outside.
  std::uint32_t* Row(int y) { return y >= 0 && y < height_ ? pixels_.data() + std::size_t(y) * width_ : nullptr; }
  const std::uint32_t* Row(int y) const {
    return y >= 0 && y < height_ ? pixels_.data() + std::size_t(y) * width_ : nullptr;
  }
  // All pixels, row after row (width * height of them).
  std::uint32_t* Data() { return pixels_.data(); }
  const std::uint32_t* Data() const { return pixels_.data(); }
  std::size_t PixelCount() const { return pixels_.size(); }

  // The pixel at (x, y); 0 outside the bitmap.
  std::uint32_t Pixel(int x, int y) const { return Contains(x, y) ? pixels_[std::size_t(y) * width_ + x] : 0; }
  // Writes the pixel at (x, y); nothing outside the bitmap.
  void SetPixel(int x, int y, std::uint32_t value) {
    if (Contains(x, y)) pixels_[std::size_t(y) * width_ + x] = value;
  }
  // Writes value into every pixel, or into the part of rect inside the bitmap.
  void Fill(std::uint32_t value);
  void FillRect(const PixelRect& rect, std::uint32_t value);

  // How the picture was stored (see TPixelFormat); SetSize keeps it.
  TPixelFormat PixelFormat = TPixelFormat::pf32bit;
  // The colour drawn as transparent for pictures without alpha, or NoColor.
  TColor TransparentColor = NoColor;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace lv
