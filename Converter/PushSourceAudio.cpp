/*
 * Turns decoded audio frames into interleaved 16-bit PCM at a fixed channel count and rate, using
 * a resampler that is rebuilt whenever a frame's sample format, rate or channel layout differs
 * from the input it was made for. Convert asks MadeFor whether the current resampler fits the
 * frame. If it does not, MakeResampler builds a new one, and the old one is drained into the front
 * of the output buffer before it is freed. inLayout_, inFormat_ and inRate_ record that input, and
 * Free (and so Reset) clears them so the next frame builds afresh.
 */
#include "PushSourceAudio.h"

#include <algorithm>

#include "avlib.h"

namespace lv {

TPcmConverter::TPcmConverter(int channels, int sampleRate) : channels_(channels), sampleRate_(sampleRate) {}

TPcmConverter::~TPcmConverter() { Free(); }

void TPcmConverter::Free() {
  if (resampler_ != nullptr) AV.swr_free(&resampler_);
  AV.av_channel_layout_uninit(&inLayout_);
  inFormat_ = -1;
  inRate_ = 0;
}

void TPcmConverter::Reset() { Free(); }

AVChannelLayout TPcmConverter::LayoutOf(const AVFrame& frame) {
  AVChannelLayout layout{};
  // A frame with an unspecified order carries only a channel count, so the default layout for that
  // count stands in, keeping MadeFor's comparison and the resampler's input consistent; the caller
  // must uninit the result.
  if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
    AV.av_channel_layout_copy(&layout, &frame.ch_layout);
  else
    AV.av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
  return layout;
}

int TPcmConverter::RateOf(const AVFrame& frame, int fallback) {
  // A frame at sample_rate 0 on a 48000 pin counts as 48000.
  return frame.sample_rate > 0 ? frame.sample_rate : fallback;
}

bool TPcmConverter::MadeFor(const AVFrame& frame) const {
  // The cheap field checks run first; the layout comparison needs a temporary layout that is
  // released again.
  if (resampler_ == nullptr || frame.format != inFormat_ || RateOf(frame, sampleRate_) != inRate_) return false;
  AVChannelLayout layout = LayoutOf(frame);
  const bool same = AV.av_channel_layout_compare(&layout, &inLayout_) == 0;
  AV.av_channel_layout_uninit(&layout);
  return same;
}

SwrContext* TPcmConverter::MakeResampler(const AVFrame& frame) const {
  AVChannelLayout in = LayoutOf(frame), out{};
  AV.av_channel_layout_default(&out, channels_);
  SwrContext* resampler = nullptr;
  AV.swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, sampleRate_, &in,
                         static_cast<AVSampleFormat>(frame.format), RateOf(frame, sampleRate_), 0, nullptr);
  AV.av_channel_layout_uninit(&in);
  AV.av_channel_layout_uninit(&out);
  // A resampler that fails to initialise is freed and null returned, which makes Convert give
  // nullptr and 0 bytes.
  if (resampler != nullptr && AV.swr_init(resampler) < 0) AV.swr_free(&resampler);
  return resampler;
}

uint8_t* TPcmConverter::Convert(const AVFrame& frame, int& bytes) {
  bytes = 0;
  if (frame.nb_samples <= 0 || frame.ch_layout.nb_channels <= 0 || frame.format < 0) return nullptr;
  // A frame of another format: the old resampler gives up what it holds,
  // the new one takes the frame.
  SwrContext* previous = nullptr;
  if (!MadeFor(frame)) {
    SwrContext* made = MakeResampler(frame);
    // On failure the old resampler and its recorded input stay unchanged.
    if (made == nullptr) return nullptr;
    previous = resampler_;
    resampler_ = made;
    AV.av_channel_layout_uninit(&inLayout_);
    inLayout_ = LayoutOf(frame);
    inFormat_ = frame.format;
    inRate_ = RateOf(frame, sampleRate_);
  }
  // Samples the old resampler still buffers are flushed first, so they come out ahead of the new
  // frame's samples.
  const int held = previous != nullptr ? std::max(0, AV.swr_get_out_samples(previous, 0)) : 0;
  // For example, 100 held plus an estimate of 1124 gives 1224 samples, which is 4896 bytes for
  // stereo.
  const int capacity = held + AV.swr_get_out_samples(resampler_, frame.nb_samples);
  // Two bytes per channel per sample in packed S16.
  const int frameBytes = channels_ * 2;
  uint8_t* buffer = capacity > 0 ? static_cast<uint8_t*>(AV.av_malloc(static_cast<size_t>(capacity) * frameBytes))
                                 : nullptr;
  int samples = 0;
  if (buffer != nullptr && held > 0) {
    uint8_t* outputs[1] = {buffer};
    // A null input with 0 samples makes swr_convert flush what the old resampler holds.
    samples = std::max(0, AV.swr_convert(previous, outputs, held, nullptr, 0));
  }
  // The old resampler is freed even when allocation failed, so it never leaks.
  if (previous != nullptr) AV.swr_free(&previous);
  if (buffer == nullptr) return nullptr;
  uint8_t* outputs[1] = {buffer + static_cast<ptrdiff_t>(samples) * frameBytes};
  const int converted = AV.swr_convert(resampler_, outputs, capacity - samples,
                                       const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
  if (converted > 0) samples += converted;
  // The buffer is freed here so the caller owns a buffer only when bytes is above 0.
  if (samples <= 0) {
    AV.av_free(buffer);
    return nullptr;
  }
  bytes = samples * frameBytes;
  return buffer;
}

}  // namespace lv
