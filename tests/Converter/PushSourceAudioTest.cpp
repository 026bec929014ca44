#include "PushSourceAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "avlib.h"

namespace lv {
namespace {

// A stretch of decoded audio as a decoder hands it out: frames of 1024
// samples of one format, each channel a constant level.
struct TPiece {
  int channels;
  int rate;
  AVSampleFormat format;
  double seconds;
};

// One frame of piece, every sample of every channel at level (-1 .. 1).
AVFrame* MakeFrame(const TPiece& piece, int samples, float level) {
  AVFrame* frame = AV.av_frame_alloc();
  AV.av_channel_layout_default(&frame->ch_layout, piece.channels);
  frame->sample_rate = piece.rate;
  frame->format = piece.format;
  frame->nb_samples = samples;
  EXPECT_EQ(0, AV.av_frame_get_buffer(frame, 0));
  const bool planar = AV.av_sample_fmt_is_planar(piece.format) != 0;
  const int planes = planar ? piece.channels : 1;
  const int perPlane = planar ? samples : samples * piece.channels;
  for (int p = 0; p < planes; ++p) {
    for (int i = 0; i < perPlane; ++i) {
      if (piece.format == AV_SAMPLE_FMT_FLTP || piece.format == AV_SAMPLE_FMT_FLT)
        reinterpret_cast<float*>(frame->extended_data[p])[i] = level;
      else
        reinterpret_cast<int16_t*>(frame->extended_data[p])[i] = static_cast<int16_t>(level * 32767);
    }
  }
  return frame;
}

struct TConvertCase {
  const char* name;
  int pinChannels, pinRate;
  std::vector<TPiece> pieces;
};

// Whatever the layout, rate and sample format of the pieces, and however
// they change, the pin gets each piece's length at its own rate, and the
// level of the sound carries over.
TEST(PushSourceAudioTest, PiecesOfAnyFormatComeOutAtThePinsRateAndLength) {
  LoadAVLibraries();
  const std::vector<TConvertCase> cases = {
      {"5.1 to stereo at a programme break, and back", 2, 48000,
       {{6, 48000, AV_SAMPLE_FMT_FLTP, 0.5}, {2, 48000, AV_SAMPLE_FMT_FLTP, 0.5}, {6, 48000, AV_SAMPLE_FMT_FLTP, 0.5}}},
      {"a lower rate in the middle", 2, 48000,
       {{2, 48000, AV_SAMPLE_FMT_FLTP, 0.5}, {2, 22050, AV_SAMPLE_FMT_FLTP, 0.5}, {2, 48000, AV_SAMPLE_FMT_FLTP, 0.5}}},
      {"layout and rate at once", 2, 44100,
       {{6, 44100, AV_SAMPLE_FMT_FLTP, 0.5}, {2, 32000, AV_SAMPLE_FMT_FLTP, 0.5}}},
      {"mono to stereo and another sample format", 1, 22050,
       {{1, 22050, AV_SAMPLE_FMT_S16, 0.5}, {2, 44100, AV_SAMPLE_FMT_FLTP, 0.5}, {1, 22050, AV_SAMPLE_FMT_FLT, 0.5}}},
  };
  for (const TConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPcmConverter converter(c.pinChannels, c.pinRate);
    double seconds = 0;
    int64_t samples = 0;
    for (const TPiece& piece : c.pieces) {
      const int frames = static_cast<int>(std::lround(piece.seconds * piece.rate / 1024));
      seconds += frames * 1024.0 / piece.rate;
      int16_t last = 0;
      for (int f = 0; f < frames; ++f) {
        AVFrame* frame = MakeFrame(piece, 1024, 0.25f);
        int bytes = 0;
        uint8_t* pcm = converter.Convert(*frame, bytes);
        AV.av_frame_free(&frame);
        ASSERT_NE(pcm, nullptr);
        ASSERT_EQ(bytes % (2 * c.pinChannels), 0);
        samples += bytes / (2 * c.pinChannels);
        last = reinterpret_cast<int16_t*>(pcm)[bytes / 2 - 1];
        AV.av_free(pcm);
      }
      // Every piece so far at the pin's rate, short of the few samples the
      // resampler holds back.
      EXPECT_NEAR(static_cast<double>(samples), seconds * c.pinRate, 0.01 * c.pinRate) << piece.rate;
      EXPECT_GT(last, 0.1 * 32767) << piece.channels;
    }
  }
}

TEST(PushSourceAudioTest, AFrameThatCannotBeConvertedGivesNothing) {
  LoadAVLibraries();
  TPcmConverter converter(2, 44100);
  AVFrame* frame = MakeFrame({2, 44100, AV_SAMPLE_FMT_S16, 0}, 64, 0.5f);
  int bytes = -1;
  frame->nb_samples = 0;
  EXPECT_EQ(converter.Convert(*frame, bytes), nullptr);
  EXPECT_EQ(bytes, 0);
  frame->nb_samples = 64;
  uint8_t* pcm = converter.Convert(*frame, bytes);
  ASSERT_NE(pcm, nullptr);
  EXPECT_GT(bytes, 0);
  AV.av_free(pcm);
  AV.av_frame_free(&frame);
}

}  // namespace
}  // namespace lv
