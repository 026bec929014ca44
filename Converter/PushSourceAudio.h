// The audio work of the preview's push-source filter, free of the platform:
// decoded audio of any sample format, channel layout and rate becomes the
// audio pin's one format, 16-bit PCM of its channels at its rate.
//
// A stream may change its layout or its rate in the middle (a TV recording
// goes from 5.1 to stereo at a programme break): the resampler is made for
// the format of the frames it gets and made again whenever a frame comes in
// another one, and it always resamples to the pin's rate, so that what the
// pin delivers plays at the right speed. Used by the decode thread alone.
#pragma once

#include <cstdint>

#include "ffmpeg.h"

namespace lv {

class TPcmConverter {
public:
  // The pin's format: channels (1 or 2) and sample rate.
  TPcmConverter(int channels, int sampleRate);
  ~TPcmConverter();
  TPcmConverter(const TPcmConverter&) = delete;
  TPcmConverter& operator=(const TPcmConverter&) = delete;

  // The frame's samples in the pin's format, in a buffer of av_malloc that
  // the caller owns (with the samples the resampler still held of the
  // previous format in front); nullptr and 0 bytes when nothing came out or
  // the frame cannot be converted.
  uint8_t* Convert(const AVFrame& frame, int& bytes);
  // Forgets what the resampler holds (after a seek).
  void Reset();

  int Channels() const { return channels_; }
  int SampleRate() const { return sampleRate_; }
  int BytesPerSecond() const { return sampleRate_ * channels_ * 2; }

private:
  // The frame's layout, a default one when the frame gives only a count.
  static AVChannelLayout LayoutOf(const AVFrame& frame);
  static int RateOf(const AVFrame& frame, int fallback);
  bool MadeFor(const AVFrame& frame) const;
  SwrContext* MakeResampler(const AVFrame& frame) const;
  void Free();

  const int channels_, sampleRate_;
  SwrContext* resampler_ = nullptr;
  // The input format resampler_ was made for.
  AVChannelLayout inLayout_{};
  int inFormat_ = -1;
  int inRate_ = 0;
};

}  // namespace lv
