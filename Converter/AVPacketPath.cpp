// A packet's way from the demuxer to the muxer: copied unchanged, or decoded
// (send/receive), passed through the video filter graph or the resampler and
// audio FIFO, encoded (send/receive) and written through the stream's
// bitstream filters. Called with no packet, it drains the decoder.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "AVConversion.h"

namespace lv {

namespace {

// Scales samples by volume / 256, clipping where the format has limits.
void ApplyVolume(AVFrame* frame, int count, int volume) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = AV.av_sample_fmt_is_planar(format) != 0;
  const int channels = frame->ch_layout.nb_channels;
  const int planes = planar ? channels : 1;
  // Planar audio keeps one plane per channel with count values each; packed audio keeps every
  // channel in plane 0, so stereo with 1024 samples is one plane of 2048 values.
  const int perPlane = planar ? count : count * channels;
  const double factor = volume / 256.0;
  for (int p = 0; p < planes; ++p) {
    uint8_t* data = frame->extended_data[p];
    switch (format) {
      case AV_SAMPLE_FMT_S16:
      case AV_SAMPLE_FMT_S16P: {
        auto* s = reinterpret_cast<int16_t*>(data);
        // The +128 rounds to the nearest value before the shift divides by 256. With volume 512
        // and a sample of 20000, (10240000 + 128) >> 8 gives 40000, which clips to 32767.
        for (int i = 0; i < perPlane; ++i) s[i] = static_cast<int16_t>(ClampInt((s[i] * volume + 128) >> 8, -32768, 32767));
        break;
      }
      case AV_SAMPLE_FMT_S32:
      case AV_SAMPLE_FMT_S32P: {
        auto* s = reinterpret_cast<int32_t*>(data);
        for (int i = 0; i < perPlane; ++i)
          s[i] = static_cast<int32_t>(std::clamp<int64_t>((int64_t{s[i]} * volume + 128) >> 8, INT32_MIN, INT32_MAX));
        break;
      }
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_FLTP: {
        auto* s = reinterpret_cast<float*>(data);
        // Floating-point samples are scaled without clipping, since these formats have no fixed
        // limits.
        for (int i = 0; i < perPlane; ++i) s[i] = static_cast<float>(s[i] * factor);
        break;
      }
      case AV_SAMPLE_FMT_DBL:
      case AV_SAMPLE_FMT_DBLP: {
        auto* s = reinterpret_cast<double*>(data);
        for (int i = 0; i < perPlane; ++i) s[i] *= factor;
        break;
      }
      // Sample formats not listed here, such as unsigned 8-bit, pass through unchanged.
      default:
        break;
    }
  }
}

// Makes frame hold at least count samples of the encoder's format.
bool ReserveSamples(AVFrame* frame, const AVCodecContext* encoder, int count) {
  // A frame that already holds enough samples is reused as it is. Its nb_samples is its capacity,
  // and callers pass that capacity to swr_convert.
  if (frame->data[0] != nullptr && frame->nb_samples >= count) return true;
  AV.av_frame_unref(frame);
  frame->format = encoder->sample_fmt;
  frame->sample_rate = encoder->sample_rate;
  // At least 1024 samples are allocated, so a run of small requests does not reallocate each time.
  frame->nb_samples = std::max(count, 1024);
  if (AV.av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0) return false;
  return AV.av_frame_get_buffer(frame, 0) >= 0;
}

}  // namespace

bool TConversion::OutputPacket(TInputStream& ist, const AVPacket* packet) {
  const AVRational timeBase = ist.stream->time_base;
  // On the first call nextPts is seeded from pts. Both values are kept in microseconds.
  if (ist.nextPts == AV_NOPTS_VALUE) ist.nextPts = ist.pts;
  if (packet != nullptr) {
    // A packet's dts, when present, resets both the current and the next timestamp of the input.
    if (packet->dts != AV_NOPTS_VALUE) ist.pts = ist.nextPts = AV.av_rescale_q(packet->dts, timeBase, MicrosecondTimeBase);
    if (options_.RateEmu()) {
      const int64_t elapsed = AV.av_gettime() - ist.startClock;
      // Rate emulation sleeps until the wall clock since startClock catches up with the packet's
      // time. The wait is truncated to whole milliseconds, so 2,345,678 µs ahead sleeps 2,345,000
      // µs.
      if (ist.pts > elapsed) std::this_thread::sleep_for(std::chrono::microseconds((ist.pts - elapsed) / 1000 * 1000));
    }
    // Stream copies are written before decoding, so the same packet can feed both a copy and an
    // encoder.
    for (TOutputStream* ost : ist.outputs)
      if (ost->copy) CopyPacket(*ost, ist, packet);
  }
  // On a decoded input the timestamps are advanced by HandleFrame for each frame that comes out,
  // not here.
  if (ist.decoding) return DecodeSend(ist, packet);
  if (packet == nullptr) return true;
  // Not decoded: the next timestamp follows from the packet's length.
  int64_t duration = 0;
  if (packet->duration > 0) {
    duration = AV.av_rescale_q(packet->duration, timeBase, MicrosecondTimeBase);
  } else if (ist.stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ist.stream->codecpar->sample_rate > 0) {
    // Without a packet duration, an audio packet is taken as one codec frame: 1152 samples at
    // 44100 Hz give 26122 µs. A frame_size of 0 gives 0.
    duration = int64_t{1000000} * ist.stream->codecpar->frame_size / ist.stream->codecpar->sample_rate;
  } else if (ist.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && ist.stream->avg_frame_rate.num > 0) {
    // One frame at the average rate: 25/1 gives 40000 µs.
    duration = AV.av_rescale_q(1, AVRational{ist.stream->avg_frame_rate.den, ist.stream->avg_frame_rate.num},
                               MicrosecondTimeBase);
  }
  ist.nextPts += duration;
  return true;
}

void TConversion::CopyPacket(TOutputStream& ost, TInputStream& ist, const AVPacket* packet) {
  if (ost.finished || LimitReached(ost)) return;
  // Until a key frame has been written, other packets are dropped unless the options keep initial
  // non-key frames, so a copy does not start mid-picture.
  if (!ost.wroteKeyFrame && !(packet->flags & AV_PKT_FLAG_KEY) && !options_.CopyInitialNonkeyframes()) return;
  const AVRational in = ist.stream->time_base;
  const AVRational out = ost.stream->time_base;
  // The cut uses the packet's pts in microseconds, or the input's current time when the packet has
  // none. It is not made relative to the start offset.
  const int64_t start = packet->pts != AV_NOPTS_VALUE ? AV.av_rescale_q(packet->pts, in, MicrosecondTimeBase) : ist.pts;
  if (start >= options_.RecordingTime()) return;
  if (AV.av_packet_ref(encoded_, packet) < 0) throw EAVError("Out of memory");
  encoded_->pts = packet->pts != AV_NOPTS_VALUE ? AV.av_rescale_q(packet->pts, in, out) : AV_NOPTS_VALUE;
  // A packet without dts takes the input's current time.
  encoded_->dts = packet->dts != AV_NOPTS_VALUE ? AV.av_rescale_q(packet->dts, in, out)
                                                : AV.av_rescale_q(ist.pts, MicrosecondTimeBase, out);
  encoded_->duration = AV.av_rescale_q(packet->duration, in, out);
  // A byte position in the input file means nothing in the output.
  encoded_->pos = -1;
  if (ost.type == AVMEDIA_TYPE_AUDIO) options_.SetAudioSize(options_.AudioSize() + encoded_->size);
  ost.wroteKeyFrame = true;
  ++ost.frameNumber;
  // The stream's position moves to the packet's end and never backwards. A dts of 3600 plus a
  // duration of 3600 in 1/90000 gives 80000 µs.
  const int64_t end = AV.av_rescale_q(encoded_->dts + encoded_->duration, out, MicrosecondTimeBase);
  ost.position = std::max(ost.position, end);
  WriteFrame(ost, encoded_);
}

// Sends packet (nullptr: drain) and hands on every frame that comes out.
// A packet the decoder refuses is skipped and counted: its error reaches the
// log.
bool TConversion::DecodeSend(TInputStream& ist, const AVPacket* packet) {
  AVCodecContext* decoder = ist.decoder;
  // The count of logged error lines is taken before decoding, so DecodeFailed can tell whether the
  // decoder logged anything during this call.
  const int errorLines = converter_.errorLines_.load();
  if (decoder->codec_type == AVMEDIA_TYPE_SUBTITLE) {
    // Subtitles are decoded one packet at a time through the older API and have nothing to drain.
    if (packet == nullptr) return true;
    AVSubtitle subtitle{};
    int got = 0;
    const int decoded = AV.avcodec_decode_subtitle2(decoder, &subtitle, &got, const_cast<AVPacket*>(packet));
    if (decoded < 0) return DecodeFailed(ist, decoded, errorLines);
    if (got) {
      ++ist.decodedFrames;
      const int64_t pts = packet->pts != AV_NOPTS_VALUE
                              ? AV.av_rescale_q(packet->pts, ist.stream->time_base, MicrosecondTimeBase)
                              : AV_NOPTS_VALUE;
      // The subtitle is freed both when DoSubtitleOut throws and after a normal return.
      try {
        for (TOutputStream* ost : ist.outputs)
          if (ost->encoding) DoSubtitleOut(*ost, subtitle, pts);
      } catch (...) {
        AV.avsubtitle_free(&subtitle);
        throw;
      }
      AV.avsubtitle_free(&subtitle);
    }
    return true;
  }
  const int sent = AV.avcodec_send_packet(decoder, packet);
  // AVERROR_EOF is not counted as a failure; the loop below then finds no frames left.
  if (sent < 0 && sent != AVERROR_EOF) return DecodeFailed(ist, sent, errorLines);
  for (;;) {
    const int result = AV.avcodec_receive_frame(decoder, ist.frame);
    // EAGAIN means the decoder wants more input. EOF comes after a drain has emptied it. Neither
    // is an error.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) return DecodeFailed(ist, result, errorLines);
    ++ist.decodedFrames;
    HandleFrame(ist, ist.frame);
    // The frame is unreferenced so the next receive fills it from scratch.
    AV.av_frame_unref(ist.frame);
  }
  return true;
}

// Counts a failed decode and keeps what the decoder said about it.
bool TConversion::DecodeFailed(TInputStream& ist, int code, int errorLinesBefore) {
  ++ist.decodeErrors;
  // The decoder's own logged message is used only if a line was logged since errorLinesBefore.
  // Otherwise the library's text for code is used. Trailing line breaks are stripped either way.
  std::string text = converter_.errorLines_.load() != errorLinesBefore ? converter_.LastErrorMessage() : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  ist.decodeError = text.empty() ? AVErrorText(code) : text;
  return false;
}

void TConversion::HandleFrame(TInputStream& ist, AVFrame* frame) {
  const AVRational timeBase = ist.stream->time_base;
  const int64_t timestamp = frame->best_effort_timestamp;
  // A frame without a timestamp is placed where the previous frame ended.
  ist.pts = timestamp != AV_NOPTS_VALUE ? AV.av_rescale_q(timestamp, timeBase, MicrosecondTimeBase) : ist.nextPts;
  int64_t duration = 0;
  if (ist.decoder->codec_type == AVMEDIA_TYPE_AUDIO) {
    if (frame->sample_rate > 0) duration = int64_t{frame->nb_samples} * 1000000 / frame->sample_rate;
  } else {
    // The frame rate is taken from the decoder, else the stream's average rate, else its real base
    // rate. With none of these the duration stays 0.
    AVRational rate = ist.decoder->framerate.num > 0 ? ist.decoder->framerate : ist.stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) rate = ist.stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
      duration = std::llrint(1e6 * rate.den / rate.num * (1 + frame->repeat_pict / 2.0));
  }
  ist.nextPts = ist.pts + duration;
  // The frame's pts is rewritten in the stream's time base from the chosen microsecond time, so
  // the filters and encoders see it even when the decoder gave none.
  frame->pts = AV.av_rescale_q(ist.pts, MicrosecondTimeBase, timeBase);
  for (TOutputStream* ost : ist.outputs) {
    if (!ost->encoding || ost->finished) continue;
    if (ost->type == AVMEDIA_TYPE_VIDEO)
      FeedFilterGraph(*ost, frame);
    else if (ost->type == AVMEDIA_TYPE_AUDIO)
      DoAudioOut(*ost, frame);
  }
}

// Frame duplication and dropping keep a constant output rate: each output
// picture takes the next slot of the encoder's time base.
void TConversion::DoVideoOut(TOutputStream& ost, AVFrame* picture, AVRational timeBase) {
  AVCodecContext* encoder = ost.encoder;
  // A picture without pts takes the next free output slot.
  double syncIpts = static_cast<double>(ost.syncOpts);
  if (picture->pts != AV_NOPTS_VALUE) {
    // The time is relative to the start offset.
    const int64_t at = AV.av_rescale_q(picture->pts, timeBase, MicrosecondTimeBase) - StartOffset();
    // A start time cuts the pictures where it cuts the sound: a seek lands
    // on the key picture before it, and what lies before the start goes.
    if (at < 0 && options_.StartTime() > 0 && !options_.CopyTS()) return;
    // Past the recording time: the stream is done, which ends a live input
    // (a capture) as its end ends a file.
    if (at >= options_.RecordingTime()) {
      ost.finished = true;
      return;
    }
    // Microseconds become encoder time-base slots: 2,000,000 µs at 1/25 gives slot 50.
    syncIpts = static_cast<double>(at) / 1e6 / RationalToDouble(encoder->time_base);
  }
  int64_t nb = 1;
  const int method = options_.VideoOptions().VideoSyncMethod();
  if (method == 0) {
    // Method 0 passes timestamps through but never lets the slot counter go backwards.
    ost.syncOpts = std::max<int64_t>(ost.syncOpts, std::llrint(syncIpts));
  } else {
    // With syncIpts 50 and syncOpts 48, vdelta is 2. Method 1 then sends the picture twice to fill
    // the gap. Method 2 instead jumps syncOpts to 50 and sends it once.
    const double vdelta = syncIpts - static_cast<double>(ost.syncOpts);
    if (vdelta < -1.1) {
      // A picture more than 1.1 slots behind is dropped by every method except 0.
      nb = 0;
    } else if (method == 2) {
      if (vdelta <= -0.6)
        nb = 0;
      else if (vdelta > 0.6)
        ost.syncOpts = std::llrint(syncIpts);
    } else if (vdelta > 1.1) {
      nb = std::llrint(vdelta);
    }
  }
  // The count is capped so that the total never passes MaxFrames. A zero or negative cap drops the
  // picture.
  nb = std::min<int64_t>(nb, options_.VideoOptions().MaxFrames() - ost.frameNumber);
  if (nb <= 0) return;
  const int topFieldFirst = options_.VideoOptions().TopFieldFirst();
  for (int64_t i = 0; i < nb; ++i) {
    // Each copy of the picture takes the next consecutive slot.
    picture->pts = ost.syncOpts;
    // With a motion-estimation threshold the encoder follows the source's
    // picture types; otherwise it chooses its own.
    if (options_.VideoOptions().MeThreshold() == 0) picture->pict_type = AV_PICTURE_TYPE_NONE;
    if ((encoder->flags & (AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME)) && topFieldFirst != -1)
      picture->top_field_first = topFieldFirst;
    // Unless same quality is asked for, the source's quality value is cleared so the encoder's own
    // rate control decides.
    if (!options_.VideoOptions().SameQuality()) picture->quality = 0;
    Encode(ost, picture);
    ++ost.syncOpts;
    ++ost.frameNumber;
  }
  // The position is the end of the last slot sent.
  ost.position = AV.av_rescale_q(ost.syncOpts, encoder->time_base, MicrosecondTimeBase);
}

void TConversion::DoAudioOut(TOutputStream& ost, AVFrame* samples) {
  AVCodecContext* encoder = ost.encoder;
  const TAudioOptions& audio = options_.AudioOptions();
  const int inRate = samples->sample_rate;
  const int outRate = encoder->sample_rate;
  // The input's pts, set by HandleFrame for this frame, relative to the start offset.
  const int64_t at = ost.source->pts - StartOffset();
  int count = samples->nb_samples;
  int skip = 0;
  // Samples before the start position (a seek lands before it) and beyond
  // the recording time are not converted.
  if (!options_.CopyTS() && at < 0) skip = static_cast<int>(std::min<int64_t>(count, -at * inRate / 1000000));
  if (options_.RecordingTime() != TAVConvertOptions::kNoRecordingLimit) {
    if (at >= options_.RecordingTime()) {
      ost.finished = true;
      return;
    }
    // Only the samples before the recording limit are kept: a limit of 5,000,000 µs with at =
    // 4,990,000 at 48000 Hz keeps 480.
    const int64_t allowed = (options_.RecordingTime() - at) * inRate / 1000000;
    count = static_cast<int>(std::clamp<int64_t>(allowed, 0, count));
  }
  if (count <= skip) return;

  // The resampler is built on first use and rebuilt whenever the input's sample format, rate or
  // channel layout differs from what it was built for.
  if (ost.resampler == nullptr || ost.resampleFormat != samples->format || ost.resampleRate != inRate ||
      AV.av_channel_layout_compare(&ost.resampleLayout, &samples->ch_layout) != 0) {
    AV.swr_free(&ost.resampler);
    AV.av_channel_layout_uninit(&ost.resampleLayout);
    int result = AV.swr_alloc_set_opts2(&ost.resampler, &encoder->ch_layout, encoder->sample_fmt, outRate,
                                        &samples->ch_layout, static_cast<AVSampleFormat>(samples->format), inRate, 0,
                                        nullptr);
    if (result >= 0) result = AV.swr_init(ost.resampler);
    if (result < 0) {
      char text[200];
      std::snprintf(text, sizeof text, "Can not resample %d channels @ %d Hz to %d channels @ %d Hz",
                    samples->ch_layout.nb_channels, inRate, encoder->ch_layout.nb_channels, outRate);
      Fail(text, result);
    }
    ost.resampleFormat = samples->format;
    ost.resampleRate = inRate;
    AV.av_channel_layout_copy(&ost.resampleLayout, &samples->ch_layout);
  }

  // Each sample goes where its timestamp puts it, whatever the sync method:
  // the start offset and gaps longer than the drift threshold are filled
  // with silence, overlaps are cut. Method 2 and above also stretch smaller
  // drifts away.
  const int method = audio.AudioSyncMethod();
  // Expected is the output sample index where the first kept input sample belongs: at 1,000,000 µs
  // with outRate 48000 and no skip, that is 48000.
  const double expected = (static_cast<double>(at) + skip * 1e6 / inRate) * outRate / 1e6;
  // The output samples accounted for so far: those already encoded (syncOpts), those waiting in
  // the FIFO, and those still held inside the resampler.
  const double have = static_cast<double>(ost.syncOpts + AV.av_audio_fifo_size(ost.fifo) +
                                          AV.swr_get_delay(ost.resampler, outRate));
  const double delta = expected - have;
  // Differences of up to 50 samples are tolerated.
  if (std::fabs(delta) > 50) {
    // On the first audio any larger difference is corrected at once, which is how a start offset
    // becomes silence. After that only a drift beyond the threshold, given in seconds, is
    // corrected this way.
    if (ost.audioStart || std::fabs(delta) > audio.AudioDriftThreshold() * outRate) {
      if (delta < 0) {
        // Surplus output is removed by dropping input samples, counted at the input rate: a delta
        // of -960 at 48000 Hz out and 44100 Hz in drops 882.
        skip += static_cast<int>(std::min<double>(std::llrint(-delta * inRate / outRate), count));
        if (skip >= count) return;
      } else {
        WriteSilence(ost, std::llrint(delta));
      }
    } else if (method >= 2) {
      // Smaller drifts are stretched away by at most method samples per outRate output samples:
      // method 4 with a delta of 100 compensates by 4.
      const int compensation = static_cast<int>(std::clamp<double>(delta, -method, method));
      AV.swr_set_compensation(ost.resampler, compensation, outRate);
    }
  }
  ost.audioStart = false;

  const uint8_t* input[AV_NUM_DATA_POINTERS] = {};
  const int bytes = AV.av_get_bytes_per_sample(static_cast<AVSampleFormat>(samples->format));
  const bool planar = AV.av_sample_fmt_is_planar(static_cast<AVSampleFormat>(samples->format)) != 0;
  const int channels = samples->ch_layout.nb_channels;
  const int planes = planar ? channels : 1;
  if (planes > AV_NUM_DATA_POINTERS) throw EAVError("Too many audio channels");
  for (int p = 0; p < planes; ++p)
    input[p] = samples->extended_data[p] + static_cast<size_t>(skip) * bytes * (planar ? 1 : channels);
  const int inCount = count - skip;
  // swr_get_out_samples also counts samples still buffered in the resampler, so the output frame
  // is reserved large enough for all of them.
  const int room = AV.swr_get_out_samples(ost.resampler, inCount);
  if (room < 0 || !ReserveSamples(ost.converted, encoder, room)) throw EAVError("Out of memory in do_audio_out");
  const int converted = AV.swr_convert(ost.resampler, ost.converted->extended_data, ost.converted->nb_samples,
                                       input, inCount);
  if (converted < 0) Fail("av_audio_convert() failed", converted);
  // A volume of 256 is unity and skips the scaling.
  if (audio.AudioVolume() != 256) ApplyVolume(ost.converted, converted, audio.AudioVolume());
  if (AV.av_audio_fifo_write(ost.fifo, reinterpret_cast<void**>(ost.converted->extended_data), converted) < converted)
    throw EAVError("av_fifo_realloc2() failed");
  EncodeAudioFromFifo(ost, false);
}

// Silence into the FIFO, a piece at a time so that a long gap takes no more
// memory than a short one.
void TConversion::WriteSilence(TOutputStream& ost, int64_t samples) {
  constexpr int kPiece = 16384;
  AVCodecContext* encoder = ost.encoder;
  // The loop also stops once the stream finishes, which EncodeAudioFromFifo marks when the output
  // limit is reached. 40000 samples go in as 16384, 16384 and 7232.
  while (samples > 0 && !ost.finished) {
    const int piece = static_cast<int>(std::min<int64_t>(samples, kPiece));
    if (!ReserveSamples(ost.converted, encoder, piece)) throw EAVError("Out of memory in do_audio_out");
    AV.av_samples_set_silence(ost.converted->extended_data, 0, piece, encoder->ch_layout.nb_channels,
                              encoder->sample_fmt);
    if (AV.av_audio_fifo_write(ost.fifo, reinterpret_cast<void**>(ost.converted->extended_data), piece) < piece)
      throw EAVError("av_fifo_realloc2() failed");
    samples -= piece;
    EncodeAudioFromFifo(ost, false);
  }
}

// Encoders with a fixed frame size get exactly that many samples a frame;
// the last, shorter frame only when final.
void TConversion::EncodeAudioFromFifo(TOutputStream& ost, bool final) {
  AVCodecContext* encoder = ost.encoder;
  // Encoders without a fixed frame size take up to 4096 samples per frame.
  const bool variable = encoder->frame_size <= 1 || (ost.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
  const int frameSize = variable ? 4096 : encoder->frame_size;
  for (;;) {
    const int available = AV.av_audio_fifo_size(ost.fifo);
    // A fixed-size encoder waits for a full frame unless final: with frame_size 1152 and 1000
    // samples queued, nothing is encoded yet.
    if (available <= 0 || (available < frameSize && !final && !variable)) break;
    if (LimitReached(ost)) {
      ost.finished = true;
      break;
    }
    const int count = std::min(available, frameSize);
    AVFrame* frame = AV.av_frame_alloc();
    if (frame == nullptr) throw EAVError("Out of memory in do_audio_out");
    frame->nb_samples = count;
    frame->format = encoder->sample_fmt;
    frame->sample_rate = encoder->sample_rate;
    if (AV.av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout) < 0 || AV.av_frame_get_buffer(frame, 0) < 0) {
      AV.av_frame_free(&frame);
      throw EAVError("Out of memory in do_audio_out");
    }
    AV.av_audio_fifo_read(ost.fifo, reinterpret_cast<void**>(frame->extended_data), count);
    // syncOpts counts the output samples sent so far. It is the frame's pts and advances by count.
    frame->pts = ost.syncOpts;
    ost.syncOpts += count;
    ++ost.frameNumber;
    try {
      Encode(ost, frame);
    } catch (...) {
      AV.av_frame_free(&frame);
      throw;
    }
    AV.av_frame_free(&frame);
    ost.position = AV.av_rescale_q(ost.syncOpts, encoder->time_base, MicrosecondTimeBase);
  }
}

void TConversion::DoSubtitleOut(TOutputStream& ost, AVSubtitle& subtitle, int64_t pts) {
  if (pts == AV_NOPTS_VALUE) throw EAVError("Subtitle packets must have a pts");
  // The 1 MiB encoding buffer is allocated on first use and then reused.
  if (subtitleOut_.empty()) subtitleOut_.resize(1 << 20);
  AVCodecContext* encoder = ost.encoder;
  const bool dvb = encoder->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
  const int encodings = dvb ? 2 : 1;
  // The start display delay (ms) is folded into the pts (µs) and removed from the end time: pts
  // 10,000,000 with start 500 and end 3000 becomes 10,500,000 with end 2500.
  subtitle.pts = pts + int64_t{subtitle.start_display_time} * 1000;
  subtitle.end_display_time -= subtitle.start_display_time;
  subtitle.start_display_time = 0;
  for (int i = 0; i < encodings; ++i) {
    // The second DVB packet clears the picture.
    const unsigned rects = subtitle.num_rects;
    // The clearing packet is encoded with no rectangles, and the count is restored afterwards so
    // the caller's free still finds them all.
    if (i == 1) subtitle.num_rects = 0;
    const int size = AV.avcodec_encode_subtitle(encoder, subtitleOut_.data(), static_cast<int>(subtitleOut_.size()), &subtitle);
    if (i == 1) subtitle.num_rects = rects;
    if (size < 0) Fail("Subtitle encoding failed", size);
    if (AV.av_new_packet(encoded_, size) < 0) throw EAVError("Out of memory");
    std::memcpy(encoded_->data, subtitleOut_.data(), static_cast<size_t>(size));
    encoded_->pts = AV.av_rescale_q(subtitle.pts, MicrosecondTimeBase, ost.stream->time_base);
    encoded_->duration = AV.av_rescale_q(subtitle.end_display_time, AVRational{1, 1000}, ost.stream->time_base);
    // The first DVB packet adds the start time, which is now 0. The clearing packet adds the
    // display length, so it lands where the subtitle ends, 2500 ms later in the example.
    if (dvb)
      encoded_->pts += AV.av_rescale_q(i == 0 ? subtitle.start_display_time : subtitle.end_display_time,
                                       AVRational{1, 1000}, ost.stream->time_base);
    encoded_->dts = encoded_->pts;
    ++ost.frameNumber;
    ost.position = std::max<int64_t>(ost.position, subtitle.pts);
    WriteFrame(ost, encoded_);
  }
}

// Sends frame (nullptr: drain) and writes every packet that comes out. A
// negative result is an error, never a packet.
void TConversion::Encode(TOutputStream& ost, AVFrame* frame) {
  AVCodecContext* encoder = ost.encoder;
  const char* failure = ost.type == AVMEDIA_TYPE_VIDEO ? "Video encoding failed" : "Audio encoding failed";
  const int sent = AV.avcodec_send_frame(encoder, frame);
  // An EOF reply to a drain is tolerated because the encoder was already drained.
  if (sent < 0 && !(frame == nullptr && sent == AVERROR_EOF)) Fail(failure, sent);
  for (;;) {
    const int result = AV.avcodec_receive_packet(encoder, encoded_);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) Fail(failure, result);
    // In a two-pass first pass, the encoder's statistics for each packet go to the pass log.
    if (ost.passLog != nullptr && encoder->stats_out != nullptr) std::fputs(encoder->stats_out, ost.passLog);
    if (ost.type == AVMEDIA_TYPE_VIDEO)
      options_.SetVideoSize(options_.VideoSize() + encoded_->size);
    else if (ost.type == AVMEDIA_TYPE_AUDIO)
      options_.SetAudioSize(options_.AudioSize() + encoded_->size);
    // Packets come out in the encoder's time base and are rescaled to the output stream's before
    // writing.
    AV.av_packet_rescale_ts(encoded_, encoder->time_base, ost.stream->time_base);
    WriteFrame(ost, encoded_);
  }
}

// Through the stream's bitstream filters, in list order, into the muxer.
// packet nullptr flushes the filters.
void TConversion::WriteFrame(TOutputStream& ost, AVPacket* packet) {
  if (packet != nullptr) packet->stream_index = ost.index;
  RunBitstreamFilters(ost, 0, packet);
}

void TConversion::RunBitstreamFilters(TOutputStream& ost, size_t index, AVPacket* packet) {
  // Past the last filter a packet goes to the muxer. A flush (nullptr) has nothing more to write.
  if (index == ost.bitstreamFilters.size()) {
    if (packet != nullptr) WriteFiltered(ost, packet);
    return;
  }
  AVBSFContext* filter = ost.bitstreamFilters[index];
  // A nullptr packet tells this filter that input has ended.
  int result = AV.av_bsf_send_packet(filter, packet);
  if (result < 0) Fail("Error applying bitstream filter " + std::string(filter->filter->name), result);
  AVPacket* out = AV.av_packet_alloc();
  if (out == nullptr) throw EAVError("Out of memory");
  try {
    for (;;) {
      result = AV.av_bsf_receive_packet(filter, out);
      if (result == AVERROR(EAGAIN)) break;
      if (result == AVERROR_EOF) {
        // Once this filter is drained, the flush is passed on so the next filter drains as well.
        RunBitstreamFilters(ost, index + 1, nullptr);
        break;
      }
      if (result < 0) Fail("Error applying bitstream filter " + std::string(filter->filter->name), result);
      out->stream_index = ost.index;
      RunBitstreamFilters(ost, index + 1, out);
      // out is unreferenced after each packet so it can be received into again.
      AV.av_packet_unref(out);
    }
  } catch (...) {
    // out is freed on the exception path too, since Fail may throw out of the loop.
    AV.av_packet_free(&out);
    throw;
  }
  AV.av_packet_free(&out);
}

void TConversion::WriteFiltered(TOutputStream& ost, AVPacket* packet) {
  TOutputFile& output = outputs_[static_cast<size_t>(ost.file)];
  const int result = AV.av_interleaved_write_frame(output.context, packet);
  if (result < 0) FailWriting(output, "av_interleaved_write_frame() ", result);
  // wrotePacket records that this output has been given at least one packet.
  output.wrotePacket = true;
}

void TConversion::FlushStream(TOutputStream& ost) {
  // A copied stream has no coder to drain; only its bitstream filters hold packets.
  if (ost.copy) {
    if (!ost.bitstreamFilters.empty()) WriteFrame(ost, nullptr);
    return;
  }
  // Subtitle encoders are not drained: each subtitle was encoded completely when it arrived.
  if (!ost.encoding || ost.encoder == nullptr || ost.type == AVMEDIA_TYPE_SUBTITLE) return;
  if (ost.type == AVMEDIA_TYPE_VIDEO) {
    if (ost.graph.graph != nullptr) DrainFilterGraph(ost, true);
  } else if (ost.type == AVMEDIA_TYPE_AUDIO && !ost.finished) {
    if (ost.resampler != nullptr) {
      for (;;) {
        if (!ReserveSamples(ost.converted, ost.encoder, 4096)) throw EAVError("Out of memory in do_audio_out");
        // With no input, swr_convert returns the samples still buffered in the resampler. The loop
        // runs until none remain.
        const int rest = AV.swr_convert(ost.resampler, ost.converted->extended_data, ost.converted->nb_samples, nullptr, 0);
        if (rest <= 0) break;
        AV.av_audio_fifo_write(ost.fifo, reinterpret_cast<void**>(ost.converted->extended_data), rest);
      }
    }
    // final lets the last, shorter frame through for fixed-size encoders.
    EncodeAudioFromFifo(ost, true);
  }
  // Draining the encoder writes the packets it still holds. For video this comes after the filter
  // graph has been drained above.
  Encode(ost, nullptr);
  if (!ost.bitstreamFilters.empty()) WriteFrame(ost, nullptr);
}

}  // namespace lv
