#include "rotatefilter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace lv {

TRotateFilter::TRotateFilter(const std::string& arguments) {
  int angle = 0;
  if (!arguments.empty() && std::sscanf(arguments.c_str(), "%d", &angle) == 1) angle_ = angle;
}

bool TRotateFilter::TakesFormat(int pixelFormat) {
  static constexpr AVPixelFormat kFormats[] = {AV_PIX_FMT_YUV444P,  AV_PIX_FMT_YUV422P,  AV_PIX_FMT_YUV420P,
                                               AV_PIX_FMT_YUV411P,  AV_PIX_FMT_YUV410P,  AV_PIX_FMT_YUVJ444P,
                                               AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV440P,
                                               AV_PIX_FMT_YUVJ440P};
  return std::find(std::begin(kFormats), std::end(kFormats), pixelFormat) != std::end(kFormats);
}

void TRotateFilter::ConfigureInput(int horizontalShift, int verticalShift) {
  hshift_ = horizontalShift;
  vshift_ = verticalShift;
  fill_[0] = 16;
  fill_[1] = fill_[2] = 128;
}

void TRotateFilter::ConfigureOutput(int width, int height) {
  const double radians = angle_ * std::numbers::pi / 180;
  sine_ = static_cast<float>(std::sin(radians));
  cosine_ = static_cast<float>(std::cos(radians));
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  tx_ = std::max(0.0f, h * sine_) + std::max(0.0f, -w * cosine_);
  ty_ = std::max(0.0f, -h * cosine_) + std::max(0.0f, -w * sine_);
  outputWidth_ = static_cast<int>(tx_ + std::max(0.0f, w * cosine_) + std::max(0.0f, -h * sine_));
  outputHeight_ = static_cast<int>(ty_ + std::max(0.0f, h * cosine_) + std::max(0.0f, w * sine_));
}

void TRotateFilter::DrawSlice(const TPlanes& input, int inputWidth, int y, int h, const TPlanes& output) const {
  // The input pixel (row, position) that output pixel (i, j) shows: row
  // "column" at position "line", both in luma coordinates.
  const auto source = [this](int i, int j, int& line, int& column) {
    const float di = static_cast<float>(i) - ty_, dj = static_cast<float>(j) - tx_;
    line = static_cast<int>(di * sine_ + dj * cosine_ + 0.5f);
    column = static_cast<int>(di * cosine_ - dj * sine_ + 0.5f);
  };
  for (int i = 0; i < outputHeight_; ++i) {
    uint8_t* row = output.data[0] + static_cast<std::ptrdiff_t>(i) * output.linesize[0];
    for (int j = 0; j < outputWidth_; ++j) {
      int line = 0, column = 0;
      source(i, j, line, column);
      row[j] = line < 0 || line >= inputWidth || column < y || column >= y + h
                   ? static_cast<uint8_t>(fill_[0])
                   : input.data[0][static_cast<std::ptrdiff_t>(column) * input.linesize[0] + line];
    }
  }
  // A chroma sample covers a block of 1 << shift luma pixels each way; it is
  // drawn from the input block that holds the luma point at its centre
  // (rounded down), so an input point within the picture always names a
  // chroma sample within the input's planes. The output planes are rounded
  // up: a picture whose size is not a whole number of blocks has a last,
  // partly covered row or column of blocks, drawn from its last point within
  // the picture.
  const int chromaHeight = -((-outputHeight_) >> vshift_), chromaWidth = -((-outputWidth_) >> hshift_);
  const int centreRow = ((1 << vshift_) - 1) / 2, centreColumn = ((1 << hshift_) - 1) / 2;
  for (int plane = 1; plane < 3; ++plane)
    for (int i = 0; i < chromaHeight; ++i) {
      uint8_t* row = output.data[plane] + static_cast<std::ptrdiff_t>(i) * output.linesize[plane];
      for (int j = 0; j < chromaWidth; ++j) {
        int line = 0, column = 0;
        source(std::min((i << vshift_) + centreRow, outputHeight_ - 1),
               std::min((j << hshift_) + centreColumn, outputWidth_ - 1), line, column);
        row[j] = line < 0 || line >= inputWidth || column < y || column >= y + h
                     ? static_cast<uint8_t>(fill_[plane])
                     : input.data[plane][static_cast<std::ptrdiff_t>(column >> vshift_) * input.linesize[plane] +
                                         (line >> hshift_)];
      }
    }
}

}  // namespace lv
