#include "PushSourcePictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "avlib.h"

namespace lv {
namespace {

// A bitmap rectangle over caller-owned indexes and palette.
AVSubtitleRect MakeRect(int x, int y, int w, int h, std::vector<uint8_t>& indexes, std::vector<uint32_t>& palette) {
  AVSubtitleRect rect{};
  rect.type = SUBTITLE_BITMAP;
  rect.x = x;
  rect.y = y;
  rect.w = w;
  rect.h = h;
  rect.nb_colors = static_cast<int>(palette.size());
  rect.data[0] = indexes.data();
  rect.linesize[0] = w;
  rect.data[1] = reinterpret_cast<uint8_t*>(palette.data());
  return rect;
}

// A queued subtitle of one library-allocated rectangle, as the decoder makes
// them, shown from start to end seconds.
TFFSubtitle MakeSubtitle(double start, double end) {
  TFFSubtitle subtitle;
  subtitle.displayTime = start;
  subtitle.subtitle.end_display_time = static_cast<uint32_t>((end - start) * 1000 + 0.5);
  subtitle.subtitle.num_rects = 1;
  subtitle.subtitle.rects = static_cast<AVSubtitleRect**>(AV.av_mallocz(sizeof(AVSubtitleRect*)));
  subtitle.subtitle.rects[0] = static_cast<AVSubtitleRect*>(AV.av_mallocz(sizeof(AVSubtitleRect)));
  subtitle.subtitle.rects[0]->data[0] = static_cast<uint8_t*>(AV.av_mallocz(16));
  return subtitle;
}

TEST(PushSourcePicturesTest, BlendingIntoBgraReplacesTheColourByAlphaAndKeepsThePictureAlpha) {
  // Palette: 0 transparent white, 1 opaque (r 0x10, g 0x20, b 0x30), 2 half
  // white; index 3 lies outside the palette.
  std::vector<uint32_t> palette = {0x00FFFFFF, 0xFF102030, 0x80FFFFFF};
  struct Case {
    int x, y, w, h;
    uint8_t index;
    int firstColumn, lastColumn;  // the columns of row 0 that change
    uint8_t b, g, r;
  };
  const Case cases[] = {
      {0, 0, 2, 1, 0, -1, -2, 0, 0, 0},        // alpha 0: nothing changes
      {1, 0, 2, 1, 1, 1, 2, 0x30, 0x20, 0x10},  // opaque: the colour replaced
      {0, 0, 1, 1, 2, 0, 0, 132, 137, 142},     // (old * 127 + 255 * 128) / 255
      {5, 0, 3, 1, 1, 3, 5, 0x30, 0x20, 0x10},  // past the right edge: moved inside
      {0, 0, 8, 1, 1, 0, 5, 0x30, 0x20, 0x10},  // wider than the picture: cut
      {0, 0, 2, 1, 3, -1, -2, 0, 0, 0},         // an index outside the palette
  };
  const int width = 6, height = 2, stride = width * 4 + 8;
  for (const Case& c : cases) {
    std::vector<uint8_t> picture(static_cast<size_t>(stride * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) std::memcpy(&picture[static_cast<size_t>(y * stride + x * 4)], "\x0A\x14\x1E\x63", 4);
    const std::vector<uint8_t> before = picture;
    std::vector<uint8_t> indexes(static_cast<size_t>(c.w * c.h), c.index);
    BlendSubtitleRGB32(picture.data(), stride, width, height, MakeRect(c.x, c.y, c.w, c.h, indexes, palette));
    for (int x = 0; x < width; ++x) {
      const uint8_t* pixel = &picture[static_cast<size_t>(x * 4)];
      const bool changed = x >= c.firstColumn && x <= c.lastColumn;
      EXPECT_EQ(pixel[0], changed ? c.b : 0x0A) << c.x << "," << c.w << " column " << x;
      EXPECT_EQ(pixel[1], changed ? c.g : 0x14) << c.x << "," << c.w << " column " << x;
      EXPECT_EQ(pixel[2], changed ? c.r : 0x1E) << c.x << "," << c.w << " column " << x;
      EXPECT_EQ(pixel[3], 0x63);
    }
    // Row 1 and the bytes past each row stay.
    EXPECT_EQ(0, std::memcmp(&picture[static_cast<size_t>(width * 4)], &before[static_cast<size_t>(width * 4)],
                             picture.size() - static_cast<size_t>(width * 4)));
  }
}

TEST(PushSourcePicturesTest, BlendingIntoYv12TakesTheCoveredPixelsOfEachChromaBlock) {
  // A 4 x 4 picture of Y 50, U 100, V 150; palette entry 1 is opaque Y 200,
  // U 200, V 50, entry 0 transparent.
  std::vector<uint32_t> palette = {0x00000000, 0xFFC8C832};
  struct Case {
    int x, y, w, h;
    uint8_t index;
    std::vector<uint8_t> luma, u, v;  // the planes afterwards
  };
  const std::vector<uint8_t> flatU = {100, 100, 100, 100}, flatV = {150, 150, 150, 150};
  const Case cases[] = {
      // Alpha 0 leaves the picture.
      {0, 0, 4, 4, 0, std::vector<uint8_t>(16, 50), flatU, flatV},
      // A whole 2 x 2 block: the luma and the chroma sample replaced.
      {0, 0, 2, 2, 1, {200, 200, 50, 50, 200, 200, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
       {200, 100, 100, 100}, {50, 150, 150, 150}},
      // Two blocks cut to two pixels each: weight 510 >> 2 = 127, s = 1:
      // U (200 * 2 * 128 + 400 * 127) / 510 = 149, V (300 * 128 + 100 * 127) / 510 = 100.
      {1, 0, 2, 2, 1, {50, 200, 200, 50, 50, 200, 200, 50, 50, 50, 50, 50, 50, 50, 50, 50},
       {149, 149, 100, 100}, {100, 100, 150, 150}},
      // One pixel: weight 255 >> 2 = 63, s = 0: U (100 * 192 + 200 * 63) / 255 = 124,
      // V (150 * 192 + 50 * 63) / 255 = 125.
      {1, 1, 1, 1, 1, {50, 50, 50, 50, 50, 200, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50},
       {124, 100, 100, 100}, {125, 150, 150, 150}},
      // Past the bottom right corner: moved inside, onto the last block.
      {3, 3, 2, 2, 1, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 200, 200, 50, 50, 200, 200},
       {100, 100, 100, 200}, {150, 150, 150, 50}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> y(16, 50), u = flatU, v = flatV;
    std::vector<uint8_t> indexes(static_cast<size_t>(c.w * c.h), c.index);
    BlendSubtitleYUV420(y.data(), 4, u.data(), v.data(), 2, 4, 4, MakeRect(c.x, c.y, c.w, c.h, indexes, palette));
    EXPECT_EQ(c.luma, y) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(c.u, u) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    EXPECT_EQ(c.v, v) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

// A queued YV12 picture (Y, then V, then U) gets a subtitle whose palette
// was turned into YUV: white becomes Y 235, U and V 128.
TEST(PushSourcePicturesTest, SubtitleWithYuvPaletteLandsInTheQueuedYv12Picture) {
  LoadAVLibraries();
  std::vector<uint32_t> palette = {0x00000000, 0xFFFFFFFF};
  std::vector<uint8_t> indexes = {1, 1, 1, 1};
  AVSubtitleRect rect = MakeRect(2, 0, 2, 2, indexes, palette);
  AVSubtitleRect* rects[] = {&rect};
  AVSubtitle subtitle{};
  subtitle.num_rects = 1;
  subtitle.rects = rects;
  PaletteToYuv(subtitle);
  EXPECT_EQ(0x00108080u, palette[0]);
  EXPECT_EQ(0xFFEB8080u, palette[1]);

  const int width = 4, height = 2;
  std::vector<uint8_t> picture(static_cast<size_t>(PictureBytes(false, width, height)), 16);
  BlendSubtitle(subtitle, picture.data(), false, width, height);
  const std::vector<uint8_t> expected = {16, 16, 235, 235, 16, 16, 235, 235, /* V */ 16, 128, /* U */ 16, 128};
  EXPECT_EQ(expected, picture);
}

TEST(PushSourcePicturesTest, SubtitleQueueFreesExpiredKeepsAheadAndDrawsTheCurrentOne) {
  LoadAVLibraries();
  std::deque<TFFSubtitle> queue;
  QueueSubtitle(queue, MakeSubtitle(0.0, 0.5));
  QueueSubtitle(queue, MakeSubtitle(1.0, 1.5));
  QueueSubtitle(queue, MakeSubtitle(3.0, 4.0));
  struct Step {
    double pictureStart;
    double drawn;  // display time of the subtitle drawn, -1 for none
    size_t left;
  };
  const Step steps[] = {
      {0.0, 0.0, 3},   // the window's first instant
      {0.5, 0.0, 3},   // and its last: still drawn, still queued
      {0.7, -1, 2},    // the first has expired, the second lies ahead
      {1.2, 1.0, 2},
      {5.0, -1, 0},    // past them all
  };
  for (const Step& step : steps) {
    const TFFSubtitle* drawn = SubtitleFor(queue, step.pictureStart);
    if (step.drawn < 0)
      EXPECT_EQ(nullptr, drawn) << step.pictureStart;
    else
      EXPECT_TRUE(drawn != nullptr && drawn->displayTime == step.drawn) << step.pictureStart;
    EXPECT_EQ(step.left, queue.size()) << step.pictureStart;
  }
}

TEST(PushSourcePicturesTest, SubtitleFloodKeepsTheNewestWithinTheLimit) {
  LoadAVLibraries();
  std::deque<TFFSubtitle> queue;
  for (size_t i = 0; i < kSubtitleQueueLimit + 10; ++i)
    QueueSubtitle(queue, MakeSubtitle(static_cast<double>(i), static_cast<double>(i) + 0.5));
  ASSERT_EQ(kSubtitleQueueLimit, queue.size());
  EXPECT_EQ(10.0, queue.front().displayTime);
  EXPECT_EQ(static_cast<double>(kSubtitleQueueLimit + 9), queue.back().displayTime);
}

// Bottom-field lines become (-1, 4, 2, 4, -1) / 8 of lines y - 2 .. y + 2 of
// the original plane, rounded and clipped; edge lines repeat.
TEST(PushSourcePicturesTest, DeinterlacingFiltersTheBottomFieldFromTheOriginalLines) {
  const int width = 3, height = 6, stride = 4;
  // Three columns of six lines; the fourth byte of each row is padding.
  const uint8_t columns[3][height] = {
      {10, 200, 30, 220, 50, 60}, {0, 255, 0, 0, 0, 255}, {255, 255, 255, 0, 255, 0}};
  // Column 0, line 1: (-10 + 40 + 400 + 120 - 220 + 4) >> 3 = 41; line 3 reads
  // the original line 1: (-200 + 120 + 440 + 200 - 60 + 4) >> 3 = 63; line 5
  // repeats itself below: (-220 + 200 + 120 + 240 - 60 + 4) >> 3 = 35.
  // Column 1, line 3: -510 clips to 0. Column 2, line 1: 2295 clips to 255.
  const uint8_t expected[3][height] = {
      {10, 41, 30, 63, 50, 35}, {0, 64, 0, 0, 0, 159}, {255, 255, 255, 223, 255, 128}};
  std::vector<uint8_t> plane(static_cast<size_t>(stride * height), 77);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y) plane[static_cast<size_t>(y * stride + x)] = columns[x][y];
  DeinterlacePlane(plane.data(), stride, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(expected[x][y], plane[static_cast<size_t>(y * stride + x)]) << x << "," << y;
    EXPECT_EQ(77, plane[static_cast<size_t>(y * stride + 3)]);
  }
}

// Each plane at its own height: rows of 0 and 80 become 0, 10, 0, 40 in a
// plane of four rows and 0, 50 in one of two. The planes are exactly their
// size, so a plane taken too large reads or writes past its end.
TEST(PushSourcePicturesTest, DeinterlacingTakesPlanarYuvFormatsEachPlaneAtItsSize) {
  struct Case {
    AVPixelFormat format;
    int chromaWidth, chromaHeight;
    bool taken;
  };
  const Case cases[] = {
      {AV_PIX_FMT_YUV420P, 4, 2, true},  {AV_PIX_FMT_YUVJ420P, 4, 2, true}, {AV_PIX_FMT_YUV422P, 4, 4, true},
      {AV_PIX_FMT_YUVJ422P, 4, 4, true}, {AV_PIX_FMT_YUV444P, 8, 4, true},  {AV_PIX_FMT_YUVJ444P, 8, 4, true},
      {AV_PIX_FMT_YUV411P, 2, 4, true},  {AV_PIX_FMT_YUVJ411P, 2, 4, true}, {AV_PIX_FMT_NV12, 4, 2, false},
      {AV_PIX_FMT_YUV420P10LE, 4, 2, false},
  };
  const auto rows = [](int width, int height, const std::vector<uint8_t>& values) {
    std::vector<uint8_t> plane;
    for (int y = 0; y < height; ++y) plane.insert(plane.end(), static_cast<size_t>(width), values[static_cast<size_t>(y)]);
    return plane;
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> luma = rows(8, 4, {0, 80, 0, 80});
    std::vector<uint8_t> u = rows(c.chromaWidth, c.chromaHeight, {0, 80, 0, 80});
    std::vector<uint8_t> v = u;
    uint8_t* data[] = {luma.data(), u.data(), v.data()};
    const int linesize[] = {8, c.chromaWidth, c.chromaWidth};
    EXPECT_EQ(c.taken, CanDeinterlace(c.format));
    EXPECT_EQ(c.taken, DeinterlacePicture(data, linesize, c.format, 8, 4));
    const std::vector<uint8_t> chroma = c.chromaHeight == 4 ? std::vector<uint8_t>{0, 10, 0, 40} : std::vector<uint8_t>{0, 50};
    EXPECT_EQ(rows(8, 4, c.taken ? std::vector<uint8_t>{0, 10, 0, 40} : std::vector<uint8_t>{0, 80, 0, 80}), luma)
        << c.format;
    EXPECT_EQ(rows(c.chromaWidth, c.chromaHeight, c.taken ? chroma : std::vector<uint8_t>{0, 80, 0, 80}), u)
        << c.format;
    EXPECT_EQ(u, v);
  }
}

}  // namespace
}  // namespace lv
