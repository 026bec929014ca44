#include "rotatefilter.h"

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using lv::TPlanes;
using lv::TRotateFilter;

// A YUV 4:2:0 picture in three vectors.
struct Picture {
  Picture(int w, int h, uint8_t y, uint8_t u, uint8_t v)
      : width(w), height(h), planes{std::vector<uint8_t>(static_cast<size_t>(w * h), y),
                                    std::vector<uint8_t>(static_cast<size_t>(w / 2 * (h / 2)), u),
                                    std::vector<uint8_t>(static_cast<size_t>(w / 2 * (h / 2)), v)} {}
  TPlanes View() {
    TPlanes view;
    for (int i = 0; i < 3; ++i) {
      view.data[i] = planes[i].data();
      view.linesize[i] = i == 0 ? width : width / 2;
    }
    return view;
  }
  uint8_t& Y(int row, int x) { return planes[0][static_cast<size_t>(row * width + x)]; }
  uint8_t& C(int plane, int row, int x) { return planes[plane][static_cast<size_t>(row * (width / 2) + x)]; }
  int width, height;
  std::vector<uint8_t> planes[3];
};

TEST(RotateFilterTest, TheAngleIsFortyFiveUnlessTheArgumentsGiveOne) {
  EXPECT_EQ(TRotateFilter().Angle(), 45);
  EXPECT_EQ(TRotateFilter("90").Angle(), 90);
  EXPECT_EQ(TRotateFilter("-30:x").Angle(), -30);
  EXPECT_EQ(TRotateFilter("none").Angle(), 45);
  EXPECT_TRUE(TRotateFilter::TakesFormat(AV_PIX_FMT_YUVJ420P));
  EXPECT_FALSE(TRotateFilter::TakesFormat(AV_PIX_FMT_RGB24));
}

TEST(RotateFilterTest, AQuarterTurnStandsThePictureUpright) {
  TRotateFilter filter("90");
  filter.ConfigureOutput(640, 480);
  EXPECT_EQ(filter.OutputWidth(), 480);
  EXPECT_EQ(filter.OutputHeight(), 640);

  Picture in(64, 48, 100, 90, 80), out(48, 64, 0, 0, 0);
  in.Y(20, 10) = 250;  // row 20, position 10
  filter.ConfigureInput(1, 1);
  filter.ConfigureOutput(64, 48);
  filter.DrawSlice(in.View(), 64, 0, 48, out.View());
  // Input row r, position x lands on output row x, position 48 - r.
  EXPECT_EQ(out.Y(10, 28), 250);
  EXPECT_EQ(out.Y(30, 20), 100);
  EXPECT_EQ(out.C(1, 15, 10), 90);
  EXPECT_EQ(out.C(2, 15, 10), 80);
}

TEST(RotateFilterTest, AnEighthTurnFillsTheCornersBlack) {
  TRotateFilter filter;
  filter.ConfigureInput(1, 1);
  filter.ConfigureOutput(64, 48);
  // The bounding box of the turned picture: (64 + 48) / sqrt(2) each way.
  EXPECT_EQ(filter.OutputWidth(), 79);
  EXPECT_EQ(filter.OutputHeight(), 79);
  Picture in(64, 48, 200, 60, 70), out(80, 80, 1, 1, 1);
  filter.DrawSlice(in.View(), 64, 0, 48, out.View());
  for (auto [row, x] : {std::pair{0, 0}, std::pair{0, 78}, std::pair{78, 0}, std::pair{78, 78}}) {
    EXPECT_EQ(out.Y(row, x), 16) << row << "," << x;
    EXPECT_EQ(out.C(1, row / 2, x / 2), 128);
    EXPECT_EQ(out.C(2, row / 2, x / 2), 128);
  }
  EXPECT_EQ(out.Y(39, 39), 200);
  EXPECT_EQ(out.C(1, 19, 19), 60);
  EXPECT_EQ(out.C(2, 19, 19), 70);
}

}  // namespace
