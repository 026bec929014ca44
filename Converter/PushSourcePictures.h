// The picture work of the preview's push-source filter, free of the
// platform: bitmap subtitles (their queue, their palettes, their blending
// into a picture) and the deinterlacing of decoded pictures.
//
//   decode thread: subtitle packet -> TFFSubtitle (palette to YUV in YV12
//                  mode) -> the video pin's subtitle queue
//   streaming thread: picture -> SubtitleFor (expired ones freed) ->
//                  BlendSubtitleRGB32 / BlendSubtitleYUV420 -> sample
//
// Subtitle rectangles hold palette indexes (data[0], linesize[0]) and a
// palette of 32-bit entries (data[1]): alpha, red, green, blue from the high
// to the low byte, or alpha, Y, U, V once converted. Indexes at or above the
// rectangle's colour count are transparent.
#pragma once

#include <cstdint>
#include <deque>

#include "ffmpeg.h"

namespace lv {

// The bytes of one queued picture: BGRA rows, or the Y plane followed by the
// V and the U plane of (width / 2) x (height / 2) samples each.
inline int PictureBytes(bool rgb, int width, int height) {
  return rgb ? width * height * 4 : width * height + 2 * (width / 2) * (height / 2);
}

// One decoded bitmap subtitle and the time (seconds, on the filter's looped
// timeline) its display times count from. Owns the subtitle's contents.
class TFFSubtitle {
public:
  TFFSubtitle() = default;
  TFFSubtitle(const TFFSubtitle&) = delete;
  TFFSubtitle& operator=(const TFFSubtitle&) = delete;
  TFFSubtitle(TFFSubtitle&& other) noexcept;
  TFFSubtitle& operator=(TFFSubtitle&& other) noexcept;
  ~TFFSubtitle();

  AVSubtitle subtitle{};
  double displayTime = 0;

  // The window in which it is drawn, seconds on the timeline.
  double WindowStart() const { return displayTime + subtitle.start_display_time / 1000.0; }
  double WindowEnd() const { return displayTime + subtitle.end_display_time / 1000.0; }

private:
  void Free();
};

// The subtitles the video pin keeps at most. A file that floods subtitles
// (more than this within the decoder's read-ahead) loses its oldest queued
// ones: the newest are the ones still to come.
inline constexpr size_t kSubtitleQueueLimit = 64;

// Appends subtitle, freeing the oldest queued ones beyond the limit.
void QueueSubtitle(std::deque<TFFSubtitle>& queue, TFFSubtitle&& subtitle);

// The subtitle to draw on a picture that starts at pictureStart (seconds):
// the head of the queue when its window holds that time (it stays queued for
// the following pictures). Subtitles whose window ended before it are freed
// on the way; one whose window lies ahead stops the walk. nullptr: nothing to
// draw.
const TFFSubtitle* SubtitleFor(std::deque<TFFSubtitle>& queue, double pictureStart);

// Turns the palettes of every bitmap rectangle from alpha, red, green, blue
// into alpha, Y, U, V (BT.601 studio range), for blending into YV12 pictures.
void PaletteToYuv(AVSubtitle& subtitle);

// Blends one bitmap rectangle into a BGRA picture of width x height pixels
// (stride bytes a row); the picture's alpha bytes are kept. A rectangle that
// reaches past the picture is moved inside it, one larger than the picture is
// cut at its right and bottom.
void BlendSubtitleRGB32(uint8_t* picture, int stride, int width, int height, const AVSubtitleRect& rect);

// The same into a 4:2:0 picture of width x height luma samples with an
// alpha, Y, U, V palette: y, u and v are the planes with their strides (the
// chroma planes width / 2 x height / 2). A chroma sample takes the pixels of
// its 2 x 2 block that the rectangle covers.
void BlendSubtitleYUV420(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int chromaStride, int width, int height,
                         const AVSubtitleRect& rect);

// Blends every bitmap rectangle of subtitle into a queued picture (the
// layout of PictureBytes) of width x height pixels.
void BlendSubtitle(const AVSubtitle& subtitle, uint8_t* picture, bool rgb, int width, int height);

// Replaces every line of the bottom field (the odd lines) of one 8-bit plane
// by a vertical low-pass over its neighbours: (-1, 4, 2, 4, -1) / 8 over
// lines y - 2 .. y + 2, rounded, clipped to 0..255, where lines outside the
// plane repeat the nearest edge line. The filter reads the original lines.
void DeinterlacePlane(uint8_t* data, int stride, int width, int height);

// Whether DeinterlacePicture takes pictures of this pixel format.
bool CanDeinterlace(int format);

// Deinterlaces a picture of an 8-bit planar YUV format (4:2:0, 4:2:2,
// 4:4:4, 4:1:1, also their full-range variants) in place, each plane at its
// own size. False, with the picture unchanged, for any other format.
bool DeinterlacePicture(uint8_t* const data[], const int linesize[], int format, int width, int height);

}  // namespace lv
