#include "rotatefilter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

using lv::TPlanes;
using lv::TRotateFilter;

// A planar YUV picture in three vectors of exactly the planes' sizes, its
// chroma planes subsampled by the shifts (4:2:0 unless told otherwise).
struct Picture {
  Picture(int w, int h, uint8_t y, uint8_t u, uint8_t v, int hshift = 1, int vshift = 1)
      : width(w), height(h), chromaWidth(-((-w) >> hshift)), chromaHeight(-((-h) >> vshift)),
        planes{std::vector<uint8_t>(static_cast<size_t>(w * h), y),
               std::vector<uint8_t>(static_cast<size_t>(chromaWidth * chromaHeight), u),
               std::vector<uint8_t>(static_cast<size_t>(chromaWidth * chromaHeight), v)} {}
  TPlanes View() {
    TPlanes view;
    for (int i = 0; i < 3; ++i) {
      view.data[i] = planes[i].data();
      view.linesize[i] = i == 0 ? width : chromaWidth;
    }
    return view;
  }
  uint8_t& Y(int row, int x) { return planes[0][static_cast<size_t>(row * width + x)]; }
  uint8_t& C(int plane, int row, int x) { return planes[plane][static_cast<size_t>(row * chromaWidth + x)]; }
  int width, height, chromaWidth, chromaHeight;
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

// Every subsampling the filter takes, on pictures whose sizes are not whole
// multiples of the chroma blocks too: the chroma it reads stays within the
// input's planes (AddressSanitizer watches the exactly sized vectors), and
// with no turn each chroma sample is drawn from itself.
TEST(RotateFilterTest, EverySubsamplingIsDrawnWithinItsPlanes) {
  struct Case {
    const char* name;
    int hshift, vshift;
  };
  static constexpr Case kCases[] = {{"4:4:4", 0, 0}, {"4:2:2", 1, 0}, {"4:2:0", 1, 1},
                                    {"4:1:1", 2, 0}, {"4:1:0", 2, 2}, {"4:4:0", 0, 1}};
  for (const Case& c : kCases)
    for (auto [width, height] : {std::pair{64, 48}, std::pair{61, 47}}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << width << "x" << height);
      Picture in(width, height, 100, 0, 0, c.hshift, c.vshift);
      for (int row = 0; row < in.chromaHeight; ++row)
        for (int x = 0; x < in.chromaWidth; ++x) {
          in.C(1, row, x) = static_cast<uint8_t>(row);
          in.C(2, row, x) = static_cast<uint8_t>(x);
        }
      for (int angle : {0, 30, 90, -135, 180}) {
        TRotateFilter filter(std::to_string(angle));
        filter.ConfigureInput(c.hshift, c.vshift);
        filter.ConfigureOutput(width, height);
        Picture out(filter.OutputWidth(), filter.OutputHeight(), 1, 1, 1, c.hshift, c.vshift);
        filter.DrawSlice(in.View(), width, 0, height, out.View());
        if (angle != 0) continue;
        ASSERT_EQ(out.chromaWidth, in.chromaWidth);
        ASSERT_EQ(out.chromaHeight, in.chromaHeight);
        EXPECT_EQ(out.planes[0], in.planes[0]);
        EXPECT_EQ(out.planes[1], in.planes[1]);
        EXPECT_EQ(out.planes[2], in.planes[2]);
      }
    }
}

}  // namespace
