// The "rotated" video filter: turns each picture by a whole number of
// degrees onto a canvas just large enough to hold it, the uncovered corners
// filled black (Y 16, U and V 128). The engine keeps it ready but does not
// offer it to filter texts: the rotation that the wizard offers is the
// libraries' own "rotate".
#pragma once

#include <cstdint>
#include <string>

namespace lv {

// The three planes of a planar YUV picture.
struct TPlanes {
  uint8_t* data[3] = {};
  int linesize[3] = {};
};

class TRotateFilter {
public:
  // The angle in degrees: 45, or the number at the start of arguments.
  explicit TRotateFilter(const std::string& arguments = "");

  int Angle() const { return angle_; }
  // Whether the filter takes pictures of pixelFormat (the libraries' number
  // of a planar YUV layout).
  static bool TakesFormat(int pixelFormat);
  // The chroma planes' subsampling: a shift of 1 halves a dimension.
  void ConfigureInput(int horizontalShift, int verticalShift);
  // Fixes the output size for input pictures of width by height.
  void ConfigureOutput(int width, int height);
  int OutputWidth() const { return outputWidth_; }
  int OutputHeight() const { return outputHeight_; }

  // Draws the whole output picture from the input rows y .. y + h - 1 of a
  // picture inputWidth wide; output pixels from other rows are filled.
  void DrawSlice(const TPlanes& input, int inputWidth, int y, int h, const TPlanes& output) const;

private:
  int angle_ = 45;
  int hshift_ = 0, vshift_ = 0;
  float tx_ = 0, ty_ = 0, sine_ = 0, cosine_ = 0;
  int outputHeight_ = 0, outputWidth_ = 0;
  int fill_[3] = {16, 128, 128};
};

}  // namespace lv
