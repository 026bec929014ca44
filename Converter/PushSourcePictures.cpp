/*
 * Keeps bitmap subtitles in a bounded queue, picks the one to draw on each picture, blends its
 * palette-indexed rectangles into BGRA or planar 4:2:0 pictures, and deinterlaces 8-bit planar YUV
 * pictures in place. TFFSubtitle owns its AVSubtitle, and a move leaves the source empty, so each
 * subtitle's contents are freed once. PaletteToYuv has to run before YUV420 blending, because that
 * blend reads palette bytes as alpha, Y, U, V. Place clamps every rectangle into the picture
 * before any pixel is touched.
 */
#include "PushSourcePictures.h"

#include <cstring>
#include <utility>
#include <vector>

#include "avlib.h"

namespace lv {

// ---- TFFSubtitle

TFFSubtitle::TFFSubtitle(TFFSubtitle&& other) noexcept
    : subtitle(std::exchange(other.subtitle, AVSubtitle{})), displayTime(other.displayTime) {}

// Without the self-check, Free would destroy the contents that are about to be taken.
TFFSubtitle& TFFSubtitle::operator=(TFFSubtitle&& other) noexcept {
  if (this != &other) {
    Free();
    // Exchanging with an empty AVSubtitle keeps other's destructor from freeing the rectangles
    // taken here.
    subtitle = std::exchange(other.subtitle, AVSubtitle{});
    displayTime = other.displayTime;
  }
  return *this;
}

TFFSubtitle::~TFFSubtitle() { Free(); }

void TFFSubtitle::Free() {
  // A default AVSubtitle has no rects and a count of 0, so an emptied or moved-from object frees
  // nothing.
  if (subtitle.rects != nullptr || subtitle.num_rects != 0) AV.avsubtitle_free(&subtitle);
  subtitle = AVSubtitle{};
}

void QueueSubtitle(std::deque<TFFSubtitle>& queue, TFFSubtitle&& subtitle) {
  while (queue.size() >= kSubtitleQueueLimit) queue.pop_front();
  queue.push_back(std::move(subtitle));
}

const TFFSubtitle* SubtitleFor(std::deque<TFFSubtitle>& queue, double pictureStart) {
  while (!queue.empty()) {
    const TFFSubtitle& first = queue.front();
    // Both ends are inclusive: a window of 10.0 to 12.5 matches pictures at 10.0 and at 12.5.
    if (first.WindowStart() <= pictureStart && pictureStart <= first.WindowEnd()) return &first;
    if (first.WindowEnd() >= pictureStart) return nullptr;  // ahead
    queue.pop_front();                                       // expired
  }
  return nullptr;
}

// ---- Palettes and blending

namespace {

bool IsBitmap(const AVSubtitleRect& rect) {
  // Requiring linesize[0] >= w keeps every row's w indexes inside that row.
  return rect.type == SUBTITLE_BITMAP && rect.data[0] != nullptr && rect.data[1] != nullptr && rect.w > 0 &&
         rect.h > 0 && rect.linesize[0] >= rect.w;
}

uint32_t PaletteEntry(const AVSubtitleRect& rect, int index) {
  uint32_t entry;
  // memcpy reads the 4 bytes without needing alignment, as a host-order value.
  std::memcpy(&entry, rect.data[1] + static_cast<ptrdiff_t>(index) * 4, sizeof entry);
  return entry;
}

// The palette entry of the rectangle's pixel (col, row); 0 (transparent) for
// an index outside the palette.
uint32_t PixelEntry(const AVSubtitleRect& rect, int col, int row) {
  const int index = rect.data[0][static_cast<ptrdiff_t>(row) * rect.linesize[0] + col];
  return index < rect.nb_colors ? PaletteEntry(rect, index) : 0;
}

int Byte(uint32_t entry, int shift) { return static_cast<int>((entry >> shift) & 0xFF); }

// old and new weighed by alpha a (0..255); new holds the sum of 2^s values.
uint8_t AlphaBlend(int a, int oldValue, int newValue, int s) {
  // With s = 2, old 100, four new values summing to 800 and a = 128: (400*127 + 800*128) / 1020 =
  // 150, the midpoint.
  return static_cast<uint8_t>(((oldValue << s) * (255 - a) + newValue * a) / (255 << s));
}

// Where the rectangle lands in a width x height picture.
struct TPlacement {
  int x, y, w, h;
};
TPlacement Place(const AVSubtitleRect& rect, int width, int height) {
  TPlacement place{};
  place.w = ClampInt(rect.w, 0, width);
  place.h = ClampInt(rect.h, 0, height);
  // A rectangle at x 700 with w 100 in a 720-wide picture moves to x 620; one 800 wide is cut to
  // 720 at x 0.
  place.x = ClampInt(rect.x, 0, width - place.w);
  place.y = ClampInt(rect.y, 0, height - place.h);
  return place;
}

}  // namespace

void PaletteToYuv(AVSubtitle& subtitle) {
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    AVSubtitleRect& rect = *subtitle.rects[i];
    if (!IsBitmap(rect)) continue;
    for (int index = 0; index < rect.nb_colors; ++index) {
      const uint32_t entry = PaletteEntry(rect, index);
      const int r = Byte(entry, 16), g = Byte(entry, 8), b = Byte(entry, 0);
      // Alpha stays in the top byte; Y, U, V take the bytes where red, green, blue were, which is
      // where BlendSubtitleYUV420 reads them.
      const uint32_t yuv = (entry & 0xFF000000u) | static_cast<uint32_t>(RgbToY(r, g, b)) << 16 |
                           static_cast<uint32_t>(RgbToU(r, g, b, 0)) << 8 | static_cast<uint32_t>(RgbToV(r, g, b, 0));
      std::memcpy(rect.data[1] + static_cast<ptrdiff_t>(index) * 4, &yuv, sizeof yuv);
    }
  }
}

void BlendSubtitleRGB32(uint8_t* picture, int stride, int width, int height, const AVSubtitleRect& rect) {
  if (!IsBitmap(rect)) return;
  const TPlacement place = Place(rect, width, height);
  for (int row = 0; row < place.h; ++row) {
    uint8_t* pixel = picture + static_cast<ptrdiff_t>(place.y + row) * stride + static_cast<ptrdiff_t>(place.x) * 4;
    for (int col = 0; col < place.w; ++col, pixel += 4) {
      const uint32_t entry = PixelEntry(rect, col, row);
      const int a = Byte(entry, 24);
      // Fully transparent pixels are skipped; pixel[3] is never written.
      if (a == 0) continue;
      // The palette's low byte goes to pixel[0], matching BGRA byte order.
      pixel[0] = AlphaBlend(a, pixel[0], Byte(entry, 0), 0);
      pixel[1] = AlphaBlend(a, pixel[1], Byte(entry, 8), 0);
      pixel[2] = AlphaBlend(a, pixel[2], Byte(entry, 16), 0);
    }
  }
}

void BlendSubtitleYUV420(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int chromaStride, int width, int height,
                         const AVSubtitleRect& rect) {
  if (!IsBitmap(rect)) return;
  const TPlacement place = Place(rect, width, height);
  if (place.w == 0 || place.h == 0) return;
  for (int row = 0; row < place.h; ++row) {
    uint8_t* luma = y + static_cast<ptrdiff_t>(place.y + row) * yStride + place.x;
    for (int col = 0; col < place.w; ++col) {
      const uint32_t entry = PixelEntry(rect, col, row);
      // Alpha 0 leaves the sample as it was, so no skip is needed.
      luma[col] = AlphaBlend(Byte(entry, 24), luma[col], Byte(entry, 16), 0);
    }
  }
  // Each chroma sample: the covered pixels of its 2 x 2 block (4, 2 or 1 of
  // them), their alphas summed and divided by four, their values summed.
  const int chromaWidth = width / 2, chromaHeight = height / 2;
  const int right = place.x + place.w, bottom = place.y + place.h;
  // The chroma rows touched run from place.y / 2 to (bottom - 1) / 2: place.y 3 and h 4 give rows
  // 1 to 3.
  for (int cy = place.y / 2; cy <= (bottom - 1) / 2 && cy < chromaHeight; ++cy) {
    for (int cx = place.x / 2; cx <= (right - 1) / 2 && cx < chromaWidth; ++cx) {
      int alpha = 0, sumU = 0, sumV = 0, count = 0;
      for (int py = 2 * cy; py < 2 * cy + 2; ++py) {
        for (int px = 2 * cx; px < 2 * cx + 2; ++px) {
          if (px < place.x || px >= right || py < place.y || py >= bottom) continue;
          const uint32_t entry = PixelEntry(rect, px - place.x, py - place.y);
          alpha += Byte(entry, 24);
          sumU += Byte(entry, 8);
          sumV += Byte(entry, 0);
          ++count;
        }
      }
      // The overlap of a rectangle with a 2 x 2 block covers 4, 2 or 1 pixels, so s is log2 of
      // count. alpha >> 2 makes a half-covered block of opaque pixels blend at 127.
      const int s = count == 4 ? 2 : (count == 2 ? 1 : 0);
      const ptrdiff_t at = static_cast<ptrdiff_t>(cy) * chromaStride + cx;
      u[at] = AlphaBlend(alpha >> 2, u[at], sumU, s);
      v[at] = AlphaBlend(alpha >> 2, v[at], sumV, s);
    }
  }
}

void BlendSubtitle(const AVSubtitle& subtitle, uint8_t* picture, bool rgb, int width, int height) {
  // V directly follows Y, and U follows V, each (width / 2) x (height / 2), as PictureBytes counts
  // them.
  uint8_t* v = picture + static_cast<ptrdiff_t>(width) * height;
  uint8_t* u = v + static_cast<ptrdiff_t>(width / 2) * (height / 2);
  for (unsigned i = 0; i < subtitle.num_rects; ++i) {
    if (rgb)
      BlendSubtitleRGB32(picture, width * 4, width, height, *subtitle.rects[i]);
    else
      BlendSubtitleYUV420(picture, width, u, v, width / 2, width, height, *subtitle.rects[i]);
  }
}

// ---- Deinterlacing

void DeinterlacePlane(uint8_t* data, int stride, int width, int height) {
  // A plane of fewer than 2 lines has no odd line.
  if (width <= 0 || height < 2) return;
  // The original of the bottom-field line above the current one (already
  // replaced in the plane), and of the current line.
  std::vector<uint8_t> above(static_cast<size_t>(width)), current(static_cast<size_t>(width));
  // A line index past the end clamps to the last line.
  const auto line = [&](int y) { return data + static_cast<ptrdiff_t>(y < height ? y : height - 1) * stride; };
  for (int y = 1; y < height; y += 2) {
    uint8_t* target = line(y);
    std::memcpy(current.data(), target, static_cast<size_t>(width));
    const uint8_t* m2 = y >= 3 ? above.data() : line(0);
    const uint8_t* m1 = line(y - 1);
    // On the last line, the missing lines below repeat the current line's original.
    const uint8_t* p1 = y + 1 < height ? line(y + 1) : current.data();
    const uint8_t* p2 = y + 2 < height ? line(y + 2) : p1;
    for (int x = 0; x < width; ++x) {
      // A flat area of 100 gives -100 + 400 + 200 + 400 - 100 = 800, and (804) >> 3 = 100,
      // unchanged.
      const int sum = -m2[x] + 4 * m1[x] + 2 * current[x] + 4 * p1[x] - p2[x];
      target[x] = static_cast<uint8_t>(ClampInt((sum + 4) >> 3, 0, 255));
    }
    // The current original becomes line y - 2 for the next odd line.
    std::swap(above, current);
  }
}

namespace {

struct TPlanar {
  AVPixelFormat format;
  int shiftX, shiftY;  // chroma subsampling, log2
};
constexpr TPlanar kPlanarFormats[] = {
    {AV_PIX_FMT_YUV420P, 1, 1}, {AV_PIX_FMT_YUVJ420P, 1, 1}, {AV_PIX_FMT_YUV422P, 1, 0},
    {AV_PIX_FMT_YUVJ422P, 1, 0}, {AV_PIX_FMT_YUV444P, 0, 0}, {AV_PIX_FMT_YUVJ444P, 0, 0},
    {AV_PIX_FMT_YUV411P, 2, 0}, {AV_PIX_FMT_YUVJ411P, 2, 0},
};

}  // namespace

bool CanDeinterlace(int format) {
  for (const TPlanar& planar : kPlanarFormats)
    if (planar.format == format) return true;
  return false;
}

bool DeinterlacePicture(uint8_t* const data[], const int linesize[], int format, int width, int height) {
  for (const TPlanar& planar : kPlanarFormats) {
    if (planar.format != format) continue;
    DeinterlacePlane(data[0], linesize[0], width, height);
    // Chroma sizes round up: width 721 with shift 1 gives 361.
    const int chromaWidth = (width + (1 << planar.shiftX) - 1) >> planar.shiftX;
    const int chromaHeight = (height + (1 << planar.shiftY) - 1) >> planar.shiftY;
    DeinterlacePlane(data[1], linesize[1], chromaWidth, chromaHeight);
    DeinterlacePlane(data[2], linesize[2], chromaWidth, chromaHeight);
    return true;
  }
  return false;
}

}  // namespace lv
