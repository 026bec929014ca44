#include "SkinShadows.h"

#include <algorithm>
#include <cmath>

namespace lv {

namespace {

// The bands of the pictures: the light comes from above, so the top band is
// the narrowest.
constexpr PixelRect kBands{11, 7, 11, 11};
// The picture's size: room for the bands and for the corners that frame
// painters take with the skin's form offset added.
constexpr int kSize = 64;
// The alpha along the window's edge.
constexpr unsigned kActiveAlpha = 96, kInactiveAlpha = 56;

Bitmap32 MakeShadow(unsigned edgeAlpha) {
  Bitmap32 picture(kSize, kSize);
  const PixelRect window{kBands.Left, kBands.Top, kSize - kBands.Right, kSize - kBands.Bottom};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // How far out into the band the pixel lies, 0 at the window's edge and
      // 1 at the picture's, measured against the band of its side.
      const double dx = x < window.Left    ? double(window.Left - x) / kBands.Left
                        : x >= window.Right ? double(x - window.Right + 1) / kBands.Right
                                            : 0.0;
      const double dy = y < window.Top     ? double(window.Top - y) / kBands.Top
                        : y >= window.Bottom ? double(y - window.Bottom + 1) / kBands.Bottom
                                             : 0.0;
      const double reach = std::min(1.0, std::sqrt(dx * dx + dy * dy));
      const double fade = (1.0 - reach) * (1.0 - reach);
      const auto alpha = static_cast<unsigned>(std::lround(edgeAlpha * fade));
      picture.SetPixel(x, y, MakePixel(0, 0, 0, alpha));
    }
  }
  return picture;
}

}  // namespace

PixelRect BuiltInShadowMargins(bool composition) {
  const int extra = composition ? 1 : 0;
  return {kBands.Left + extra, kBands.Top + extra, kBands.Right + extra, kBands.Bottom + extra};
}

std::shared_ptr<Bitmap32> BuiltInShadowImage(bool active) {
  static const Bitmap32 activePicture = MakeShadow(kActiveAlpha);
  static const Bitmap32 inactivePicture = MakeShadow(kInactiveAlpha);
  return std::make_shared<Bitmap32>(active ? activePicture : inactivePicture);
}

}  // namespace lv
