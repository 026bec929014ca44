// The transcoding stage: maps input streams to output streams, opens the
// decoders and encoders, writes the headers, runs the main loop that reads
// packets (honouring pause and stop and reporting progress), and at the end
// drains decoders, filters and encoders and writes the trailers, so that a
// stopped conversion still leaves a complete, shorter file.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <thread>

#include "AVConversion.h"
#include "AVInput.h"
#include "MainThread.h"

namespace lv {

namespace {

bool InProgram(const AVFormatContext* context, int streamIndex, int programId) {
  for (unsigned p = 0; p < context->nb_programs; ++p) {
    const AVProgram* program = context->programs[p];
    if (program->id != programId) continue;
    for (unsigned s = 0; s < program->nb_stream_indexes; ++s)
      if (static_cast<int>(program->stream_index[s]) == streamIndex) return true;
  }
  return false;
}

// A size that names one side only (320 wide, 0 high) keeps the picture's
// shape: the other side follows the source's display aspect, rounded to an
// even number of pixels as the common encoders want.
void KeepAspectOfOneSide(int askedWidth, int askedHeight, const AVCodecContext& decoder, AVRational sar,
                         int& width, int& height) {
  if ((askedWidth == 0) == (askedHeight == 0) || decoder.width <= 0 || decoder.height <= 0) return;
  const double pixelAspect = sar.num > 0 && sar.den > 0 ? static_cast<double>(sar.num) / sar.den : 1.0;
  const double displayAspect = pixelAspect * decoder.width / decoder.height;
  if (askedHeight == 0)
    height = std::max(2, 2 * static_cast<int>(std::lround(askedWidth / displayAspect / 2)));
  else
    width = std::max(2, 2 * static_cast<int>(std::lround(askedHeight * displayAspect / 2)));
}

// Encoders that take only picture sides of a multiple of some pixels; 0:
// of the chroma subsampling of the pixel format they are given.
struct TSizeStep {
  const char* encoder;
  int step;
};
constexpr TSizeStep kSizeSteps[] = {{"libx264", 0}, {"libx264rgb", 0}, {"wmv1", 2}, {"wmv2", 2}, {"h263p", 4}};

// A size kept from the source that the encoder cannot take (853x480 for
// H.264 in 4:2:0) becomes the nearest one it takes, as the side computed for
// a size of one given side does. Whether it changed.
bool RoundKeptSize(const AVCodec& codec, int format, int& width, int& height) {
  for (const TSizeStep& entry : kSizeSteps) {
    if (std::strcmp(codec.name, entry.encoder) != 0) continue;
    int stepX = entry.step, stepY = entry.step;
    if (entry.step == 0) {
      const AVPixFmtDescriptor* layout = AV.av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
      if (layout == nullptr) return false;
      stepX = 1 << layout->log2_chroma_w;
      stepY = 1 << layout->log2_chroma_h;
    }
    const auto nearest = [](int side, int step) {
      return std::max(step, step * static_cast<int>(std::lround(static_cast<double>(side) / step)));
    };
    const int oldWidth = width, oldHeight = height;
    width = nearest(width, stepX);
    height = nearest(height, stepY);
    return width != oldWidth || height != oldHeight;
  }
  return false;
}

const char* PixelFormatName(int format) {
  const char* name = AV.av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
  return name != nullptr ? name : "an unknown format";
}

// The pixel format that players of an output take where its encoder could
// write others: H.264 as devices play it (and as the libx264 of old alone
// wrote it), and MPEG video on VCD, SVCD and DVD: 8-bit 4:2:0. -1: the
// source's, as the encoder takes it.
int PlayedPixelFormat(const AVCodec& codec, const AVOutputFormat& muxer) {
  if (std::strcmp(codec.name, "libx264") == 0) return AV_PIX_FMT_YUV420P;
  for (const char* disc : {"vcd", "svcd", "dvd", "vob"})
    if (std::strcmp(muxer.name, disc) == 0) return AV_PIX_FMT_YUV420P;
  return -1;
}

}  // namespace

// ---- choosing streams ------------------------------------------------------------

bool HasUsableParameters(const AVStream& stream) {
  const AVCodecParameters& parameters = *stream.codecpar;
  if (parameters.codec_id == AV_CODEC_ID_NONE) return false;
  switch (parameters.codec_type) {
    case AVMEDIA_TYPE_VIDEO:
      return parameters.width > 0 && parameters.height > 0 && parameters.format != AV_PIX_FMT_NONE;
    case AVMEDIA_TYPE_AUDIO:
      return parameters.sample_rate > 0 && parameters.ch_layout.nb_channels > 0 &&
             parameters.format != AV_SAMPLE_FMT_NONE;
    default:
      return true;
  }
}

double StreamFrameCount(const AVFormatContext& context, const AVStream& stream) {
  if (stream.nb_frames > 0) return static_cast<double>(stream.nb_frames);
  double seconds = 0;
  if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
    seconds = static_cast<double>(stream.duration) * RationalToDouble(stream.time_base);
  else if (context.duration != AV_NOPTS_VALUE && context.duration > 0)
    seconds = static_cast<double>(context.duration) / 1e6;
  const AVCodecParameters& parameters = *stream.codecpar;
  if (parameters.codec_type == AVMEDIA_TYPE_VIDEO) {
    const AVRational rate = stream.avg_frame_rate.num > 0 && stream.avg_frame_rate.den > 0 ? stream.avg_frame_rate
                                                                                          : stream.r_frame_rate;
    return rate.num > 0 && rate.den > 0 ? seconds * RationalToDouble(rate) : 0;
  }
  if (parameters.codec_type == AVMEDIA_TYPE_AUDIO && parameters.sample_rate > 0)
    return seconds * parameters.sample_rate / (parameters.frame_size > 0 ? parameters.frame_size : 1024);
  return 0;
}

bool RanksAbove(const AVFormatContext& contextA, const AVStream& a, const AVFormatContext& contextB,
                const AVStream& b) {
  const bool usableA = HasUsableParameters(a), usableB = HasUsableParameters(b);
  if (usableA != usableB) return usableA;
  return StreamFrameCount(contextA, a) > StreamFrameCount(contextB, b);
}

// Rates beyond a thousand pictures a second are the ticks of a container's
// clock (an empty track's time base, say), not pictures: no encoder should be
// asked for them.
AVRational StreamFrameRate(AVFormatContext* context, AVStream* stream) {
  constexpr double kHighestFrameRate = 1000;
  for (const AVRational rate : {AV.av_guess_frame_rate(context, stream, nullptr), stream->avg_frame_rate,
                                stream->r_frame_rate})
    if (rate.num > 0 && rate.den > 0 && RationalToDouble(rate) <= kHighestFrameRate) return rate;
  return AVRational{0, 1};
}

void TConversion::Transcode() {
  converter_.timerStart_.store(0);
  converter_.lastTime_.store(0);
  converter_.usedTime_.store(0);
  converter_.pausedTime_ = 0;
  {
    // A Pause that came while preparing holds the conversion from the start.
    std::lock_guard<std::mutex> guard(converter_.pauseLock_);
    converter_.state_.store(converter_.stopRequested_.load()  ? csStopped
                            : converter_.pauseRequested_.exchange(false) ? csPaused
                                                                         : csRunning);
  }
  transcoding_ = true;

  inputStreams_.reserve(inputStreams_.size() + 64);
  for (size_t f = 0; f < inputs_.size(); ++f) {
    TInputFile& file = inputs_[f];
    file.firstStream = static_cast<int>(inputStreams_.size());
    file.streamCount = static_cast<int>(file.context->nb_streams);
    AVFormatContext* context = file.context;
    for (unsigned s = 0; s < context->nb_streams; ++s) {
      TInputStream ist;
      ist.file = static_cast<int>(f);
      ist.index = static_cast<int>(s);
      ist.stream = context->streams[s];
      ist.discarded = ist.stream->discard == AVDISCARD_ALL;
      if (options_.RateEmu()) ist.startClock = AV.av_gettime();
      inputStreams_.push_back(ist);
    }
  }

  for (const TOutputFile& file : outputs_)
    if (file.context->nb_streams == 0 && !(file.context->oformat->flags & AVFMT_NOSTREAMS))
      throw EAVError("Output file does not contain any stream");
  if (!streamMaps_.empty() && streamMaps_.size() != outputStreams_.size()) {
    detail_ = Format("%d stream maps for %d output streams", static_cast<int>(streamMaps_.size()),
                     static_cast<int>(outputStreams_.size()));
    throw EAVError("Number of stream maps must match number of output streams");
  }
  for (const auto& [file, stream] : streamMaps_) {
    if (file < 0 || file >= static_cast<int>(inputs_.size())) {
      detail_ = Format("there are %d input files", static_cast<int>(inputs_.size()));
      throw EAVError(Format("Could not find input stream #%d.%d", file, stream));
    }
    const int count = inputs_[static_cast<size_t>(file)].streamCount;
    if (stream < 0 || stream >= count) {
      detail_ = Format("input file %d has %d streams", file, count);
      throw EAVError(Format("Could not find input stream #%d.%d", file, stream));
    }
  }
  MapStreams();
  SetTimeZero();
  for (TOutputStream* ost : outputStreams_) PrepareOutputStream(*ost);

  for (TInputFile& input : inputs_) {
    if (input.context->nb_chapters == 0) continue;
    for (TOutputFile& output : outputs_)
      if (CopyChapters(input, output) < 0) throw EAVError("Copy chapters failed");
  }
  CheckStop();
  OpenOutputTargets();
  ReportTemporaryFiles();
  for (TOutputFile& output : outputs_) {
    AVDictionary* formatOptions = nullptr;
    converter_.SetContextOptions(&formatOptions, TAVConverter::kFormatTemplate, AV_OPT_FLAG_ENCODING_PARAM);
    const float preload = options_.MuxerOptions().MuxPreload();
    if (preload > 0) AV.av_dict_set_int(&formatOptions, "preload", std::llround(preload * 1e6), 0);
    // The loop count of animated pictures: GIF calls it "loop", APNG "plays";
    // -1 leaves the muxer's own default.
    if (const int loop = options_.LoopOutput(); loop != -1) {
      auto* muxer = const_cast<AVClass**>(&output.context->oformat->priv_class);
      for (const char* name : {"loop", "plays"}) {
        if (*muxer == nullptr || AV.av_opt_find(muxer, name, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) == nullptr) continue;
        AV.av_dict_set_int(&formatOptions, name, loop, 0);
        break;
      }
    }
    TakePrivateOptions(output.context->priv_data);
    const int result = AV.avformat_write_header(output.context, &formatOptions);
    AV.av_dict_free(&formatOptions);
    if (result < 0) Fail("Could not write header for output file  (incorrect codec parameters ?)", result);
    output.headerWritten = true;
    NameWrittenFile(output);
  }
  headersWritten_ = true;
  LogUntakenOptions();
  converter_.timerStart_.store(AV.av_gettime());

  MainLoop();
  Finish();
  CheckEverythingWasConverted();
}

// Without maps each output stream takes, among the input streams of its type
// that no other output took, the one with usable parameters and the most
// frames (the first of equals), whatever the streams' default flags say: a
// preview or an empty track marked as the default is not the main video.
void TConversion::MapStreams() {
  for (size_t k = 0; k < outputStreams_.size(); ++k) {
    TOutputStream& ost = *outputStreams_[k];
    TInputStream* chosen = nullptr;
    TInputStream* sync = nullptr;
    if (!streamMaps_.empty()) {
      const auto [file, stream] = streamMaps_[k];
      chosen = &inputStreams_[static_cast<size_t>(inputs_[static_cast<size_t>(file)].firstStream + stream)];
      if (chosen->stream->codecpar->codec_type != ost.type) {
        detail_ = Format("input stream #%d.%d is %s, output stream #%d.%d is %s", file, stream,
                         AV.av_get_media_type_string(chosen->stream->codecpar->codec_type), ost.file, ost.index,
                         AV.av_get_media_type_string(ost.type));
        throw EAVError(Format("Codec type mismatch for mapping #%d.%d -> #%d.%d", file, stream, ost.file, ost.index));
      }
      sync = chosen;
    } else {
      const int program = options_.ProgramID();
      auto usable = [&](const TInputStream& ist) {
        return ist.stream->codecpar->codec_type == ost.type && !ist.taken && !ist.discarded &&
               (program == 0 || InProgram(inputs_[static_cast<size_t>(ist.file)].context, ist.index, program));
      };
      auto contextOf = [this](const TInputStream& ist) -> const AVFormatContext& {
        return *inputs_[static_cast<size_t>(ist.file)].context;
      };
      for (TInputStream& ist : inputStreams_)
        if (usable(ist) && (chosen == nullptr || RanksAbove(contextOf(ist), *ist.stream, contextOf(*chosen), *chosen->stream)))
          chosen = &ist;
      if (chosen == nullptr && program == 0) {
        for (TInputStream& ist : inputStreams_)
          if (ist.stream->codecpar->codec_type == ost.type && !ist.discarded) chosen = &ist;
      }
      if (chosen == nullptr)
        throw EAVError(Format("Could not find input stream matching output stream #%d.%d", ost.file, ost.index));
      sync = chosen;
    }
    chosen->taken = true;
    ost.source = chosen;
    ost.sync = sync;
    chosen->outputs.push_back(&ost);
  }
}

// An input's time zero is the earliest start among the streams converted:
// the container's start also counts streams left out (a data stream, a
// subtitle line well before the pictures), which would put a lead of
// repeated pictures or silence in front of the output.
void TConversion::SetTimeZero() {
  if (options_.CopyTS()) return;
  for (TInputFile& file : inputs_) {
    if (file.context->start_time == AV_NOPTS_VALUE) continue;
    // A DVD title read from a chapter on (a registered stream) begins at the
    // chapter's first picture: sound read before it belongs to the chapter
    // before and is cut.
    const bool fromPicture = file.name.rfind("stream:", 0) == 0;
    int64_t earliest = INT64_MAX, firstPicture = INT64_MAX;
    for (int s = 0; s < file.streamCount; ++s) {
      const TInputStream& ist = inputStreams_[static_cast<size_t>(file.firstStream + s)];
      if (ist.outputs.empty() || ist.stream->start_time == AV_NOPTS_VALUE) continue;
      const int64_t start = AV.av_rescale_q(ist.stream->start_time, ist.stream->time_base, MicrosecondTimeBase);
      earliest = std::min(earliest, start);
      if (ist.stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) firstPicture = std::min(firstPicture, start);
    }
    if (fromPicture && firstPicture != INT64_MAX) earliest = firstPicture;
    if (earliest != INT64_MAX && earliest > file.context->start_time) file.tsOffset -= earliest - file.context->start_time;
  }
}

void TConversion::OpenDecoder(TInputStream& ist) {
  if (ist.decoder != nullptr) return;
  AVStream* stream = ist.stream;
  const AVFormatContext* context = inputs_[static_cast<size_t>(ist.file)].context;
  const AVCodec* codec = nullptr;
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) codec = context->video_codec;
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) codec = context->audio_codec;
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) codec = context->subtitle_codec;
  if (codec == nullptr) codec = AV.avcodec_find_decoder(stream->codecpar->codec_id);
  const std::string where = Format("#%d.%d", ist.file, ist.index);
  if (codec == nullptr) {
    const uint32_t tag = stream->codecpar->codec_tag;
    detail_ = Format("no decoder for %s (tag %c%c%c%c) in %s", AV.avcodec_get_name(stream->codecpar->codec_id),
                     static_cast<char>(tag & 0xFF), static_cast<char>((tag >> 8) & 0xFF),
                     static_cast<char>((tag >> 16) & 0xFF), static_cast<char>((tag >> 24) & 0xFF),
                     inputs_[static_cast<size_t>(ist.file)].name.c_str());
    throw EAVError("Unsupported codec for input stream " + where);
  }
  ist.decoder = AV.avcodec_alloc_context3(codec);
  if (ist.decoder == nullptr || AV.avcodec_parameters_to_context(ist.decoder, stream->codecpar) < 0)
    throw EAVError("Error while opening codec for input stream " + where);
  ist.decoder->pkt_timebase = stream->time_base;
  ist.decoder->thread_count = codec->id == AV_CODEC_ID_SVQ3 ? 1 : options_.ThreadCount();
  // With a motion-estimation threshold the decoder hands out its motion vectors.
  if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && options_.VideoOptions().MeThreshold() != 0)
    ist.decoder->flags2 |= AV_CODEC_FLAG2_EXPORT_MVS;
  AVDictionary* decoderOptions = nullptr;
  const AVMediaType type = stream->codecpar->codec_type;
  if (type == AVMEDIA_TYPE_VIDEO)
    converter_.SetContextOptions(&decoderOptions, type, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
  else if (type == AVMEDIA_TYPE_AUDIO)
    converter_.SetContextOptions(&decoderOptions, type, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
  const int result = AV.avcodec_open2(ist.decoder, codec, &decoderOptions);
  AV.av_dict_free(&decoderOptions);
  if (result < 0) Fail("Error while opening codec for input stream " + where, result);
  ist.frame = AV.av_frame_alloc();
  if (ist.frame == nullptr) throw EAVError("Out of memory");
  ist.decoding = true;
  // Pictures that a B-frame delay holds back start before 0.
  const AVRational rate = stream->avg_frame_rate;
  ist.pts = rate.num != 0 && rate.den != 0
                ? -std::llrint(ist.decoder->has_b_frames * 1e6 / RationalToDouble(rate))
                : 0;
  ist.nextPts = AV_NOPTS_VALUE;
}

namespace {

// wanted when an encoder's list (ended by end) holds it or there is no list,
// else the list's first entry.
template <class T>
int ListedOrFirst(const T* list, T end, int wanted) {
  if (list == nullptr) return wanted;
  for (const T* entry = list; *entry != end; ++entry)
    if (*entry == wanted) return wanted;
  return list[0];
}

// The encoder's sample format for wanted: wanted when the encoder lists it,
// else the same samples laid out the other way (decoders and encoders of
// today differ in packed and planar layouts), else the list's first entry.
int ChooseSampleFormat(const AVSampleFormat* list, int wanted) {
  if (list == nullptr) return wanted;
  const auto listed = [list](int format) {
    for (const AVSampleFormat* entry = list; *entry != AV_SAMPLE_FMT_NONE; ++entry)
      if (*entry == format) return true;
    return false;
  };
  if (listed(wanted)) return wanted;
  const auto format = static_cast<AVSampleFormat>(wanted);
  const int other = AV.av_get_alt_sample_fmt(format, AV.av_sample_fmt_is_planar(format) == 0);
  return listed(other) ? other : list[0];
}

bool MissesParameters(const AVCodecContext& decoder) {
  if (decoder.codec_type == AVMEDIA_TYPE_VIDEO)
    return decoder.width <= 0 || decoder.height <= 0 || decoder.pix_fmt == AV_PIX_FMT_NONE;
  if (decoder.codec_type == AVMEDIA_TYPE_AUDIO)
    return decoder.sample_rate <= 0 || decoder.ch_layout.nb_channels <= 0 || decoder.sample_fmt == AV_SAMPLE_FMT_NONE;
  return false;
}

// Takes what the first decoded frame tells; false while none came out.
bool TakeParametersOfFrame(AVCodecContext* scout, AVFrame* frame, AVCodecContext* decoder) {
  bool taken = false;
  while (!taken && AV.avcodec_receive_frame(scout, frame) >= 0) {
    if (decoder->codec_type == AVMEDIA_TYPE_VIDEO && frame->width > 0 && frame->height > 0 && frame->format >= 0) {
      decoder->width = frame->width;
      decoder->height = frame->height;
      decoder->pix_fmt = static_cast<AVPixelFormat>(frame->format);
      if (frame->sample_aspect_ratio.num > 0) decoder->sample_aspect_ratio = frame->sample_aspect_ratio;
      taken = true;
    } else if (decoder->codec_type == AVMEDIA_TYPE_AUDIO && frame->sample_rate > 0 &&
               frame->ch_layout.nb_channels > 0 && frame->format >= 0) {
      decoder->sample_rate = frame->sample_rate;
      decoder->sample_fmt = static_cast<AVSampleFormat>(frame->format);
      AV.av_channel_layout_uninit(&decoder->ch_layout);
      AV.av_channel_layout_copy(&decoder->ch_layout, &frame->ch_layout);
      taken = true;
    }
    AV.av_frame_unref(frame);
  }
  return taken;
}

}  // namespace

// The probe can stop before a stream showed its picture size or pixel format
// (a very short file, a late first key frame, a small probe). As the command
// line does, the first frame that decodes tells them: the input is read on,
// into its queue of pending packets that the main loop takes first, and a
// decoder of its own decodes the stream's packets until a frame comes out.
// The look-ahead stops at the end of the input or after kLookAheadBytes.
void TConversion::LearnParametersByDecoding(TInputStream& ist) {
  constexpr int64_t kLookAheadBytes = 64 << 20;
  if (ist.decoder == nullptr || !MissesParameters(*ist.decoder)) return;
  TInputFile& file = inputs_[static_cast<size_t>(ist.file)];
  // Freed however the look-ahead ends (a Stop ends it with an exception).
  struct Scout {
    AVCodecContext* decoder;
    AVFrame* frame = AV.av_frame_alloc();
    ~Scout() {
      AV.av_frame_free(&frame);
      AV.avcodec_free_context(&decoder);
    }
  } const owned{AV.avcodec_alloc_context3(ist.decoder->codec)};
  AVCodecContext* scout = owned.decoder;
  AVFrame* frame = owned.frame;
  bool found = false;
  if (scout != nullptr && frame != nullptr && AV.avcodec_parameters_to_context(scout, ist.stream->codecpar) >= 0) {
    scout->pkt_timebase = ist.stream->time_base;
    if (AV.avcodec_open2(scout, ist.decoder->codec, nullptr) >= 0) {
      size_t next = 0;
      int64_t bytes = 0;
      while (!found) {
        if (next == file.pending.size()) {
          CheckStop();
          if (bytes > kLookAheadBytes) break;
          AVPacket* packet = AV.av_packet_alloc();
          if (packet == nullptr) break;
          const int result = AV.av_read_frame(file.context, packet);
          if (result == AVERROR(EAGAIN)) {
            AV.av_packet_free(&packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
          }
          if (result < 0) {
            // A Stop interrupts the read; else the end: what the decoder
            // still holds may be the frame.
            AV.av_packet_free(&packet);
            CheckStop();
            AV.avcodec_send_packet(scout, nullptr);
            found = TakeParametersOfFrame(scout, frame, ist.decoder);
            break;
          }
          bytes += packet->size;
          file.pending.push_back(packet);
        }
        const AVPacket* packet = file.pending[next++];
        if (packet->stream_index != ist.index) continue;
        // A packet the decoder refuses (no key frame yet) is passed over.
        AV.avcodec_send_packet(scout, packet);
        found = TakeParametersOfFrame(scout, frame, ist.decoder);
      }
    }
  }
  if (!found) return;
  AVCodecParameters* parameters = ist.stream->codecpar;
  if (ist.decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
    parameters->width = ist.decoder->width;
    parameters->height = ist.decoder->height;
    parameters->format = ist.decoder->pix_fmt;
  } else {
    parameters->sample_rate = ist.decoder->sample_rate;
    parameters->format = ist.decoder->sample_fmt;
  }
}

// The packets read ahead come first. A capture's packets take the time of
// their capture.
int TConversion::ReadPacket(TInputFile& file, AVPacket* packet) {
  int result = 0;
  if (file.pending.empty()) {
    result = AV.av_read_frame(file.context, packet);
  } else {
    AVPacket* next = file.pending.front();
    file.pending.pop_front();
    result = AV.av_packet_ref(packet, next);
    AV.av_packet_free(&next);
  }
  if (result >= 0 && !captureFormat_.empty()) {
    const int completed = CompleteCapturePacket(file.context, packet);
    if (completed < 0) {
      AV.av_packet_unref(packet);
      return completed;
    }
  }
  return result;
}

void TConversion::PrepareOutputStream(TOutputStream& ost) {
  TInputStream& ist = *ost.source;
  AVStream* in = ist.stream;
  AVStream* out = ost.stream;
  const std::string where = Format("#%d.%d", ost.file, ost.index);
  AV.av_dict_copy(&out->metadata, in->metadata, AV_DICT_DONT_OVERWRITE);
  out->disposition = in->disposition;

  if (ost.copy) {
    const uint32_t tag = out->codecpar->codec_tag;
    if (AV.avcodec_parameters_copy(out->codecpar, in->codecpar) < 0) throw EAVError("failed to allocate extradata");
    // The muxer picks the tag for the codec unless the options named one.
    out->codecpar->codec_tag = tag;
    out->time_base = in->time_base;
    out->sample_aspect_ratio = in->sample_aspect_ratio;
    out->avg_frame_rate = in->avg_frame_rate;
    out->r_frame_rate = in->r_frame_rate;
    switch (in->codecpar->codec_type) {
      case AVMEDIA_TYPE_AUDIO:
        if (options_.AudioOptions().AudioVolume() != 256)
          throw EAVError("-acodec copy and -vol are incompatible (frames are not decoded)");
        if ((out->codecpar->block_align == 1 && out->codecpar->codec_id == AV_CODEC_ID_MP3) ||
            out->codecpar->codec_id == AV_CODEC_ID_AC3)
          out->codecpar->block_align = 0;
        break;
      case AVMEDIA_TYPE_VIDEO:
      case AVMEDIA_TYPE_SUBTITLE:
        break;
      default:
        throw EAVError("unknown codec type");
    }
  } else {
    if (ost.codec == nullptr) throw EAVError("Unsupported codec for output stream " + where);
    OpenDecoder(ist);
    LearnParametersByDecoding(ist);
    AVCodecContext* decoder = ist.decoder;
    AVCodecContext* encoder = ost.encoder;
    if (ost.type == AVMEDIA_TYPE_VIDEO) {
      const TVideoOptions& video = options_.VideoOptions();
      int format = ost.fixedFormat >= 0 ? ost.fixedFormat : video.FramePixFormat();
      if (format < 0) format = decoder->pix_fmt;
      if (format < 0 || decoder->width <= 0 || decoder->height <= 0)
        throw EAVError("Video pixel format is unknown, stream can not be decoded");
      // The JPEG encoders take studio-range YUV only when told to be lax;
      // otherwise the full-range twin of the same layout.
      if (ost.codec->id == AV_CODEC_ID_MJPEG || ost.codec->id == AV_CODEC_ID_LJPEG) {
        if (const AVDictionaryEntry* strict = AV.av_dict_get(ost.encoderOptions, "strict", nullptr, 0))
          AV.av_opt_set(encoder, "strict", strict->value, 0);
        if (encoder->strict_std_compliance > FF_COMPLIANCE_UNOFFICIAL) {
          if (format == AV_PIX_FMT_YUV420P) format = AV_PIX_FMT_YUVJ420P;
          if (format == AV_PIX_FMT_YUV422P) format = AV_PIX_FMT_YUVJ422P;
          if (format == AV_PIX_FMT_YUV444P) format = AV_PIX_FMT_YUVJ444P;
        }
      }
      if (const int played = PlayedPixelFormat(*ost.codec, *outputs_[static_cast<size_t>(ost.file)].context->oformat);
          ost.fixedFormat < 0 && played >= 0 && format != played) {
        Log(AV_LOG_WARNING, Format("The pictures of input stream #%d.%d are converted from %s to %s, which the "
                                   "players of this output take\n",
                                   ist.file, ist.index, PixelFormatName(format), PixelFormatName(played)));
        format = played;
      }
      format = ListedOrFirst(ost.codec->pix_fmts, AV_PIX_FMT_NONE, format);
      encoder->pix_fmt = static_cast<AVPixelFormat>(format);
      AVRational sar = in->sample_aspect_ratio.num != 0 ? in->sample_aspect_ratio : decoder->sample_aspect_ratio;
      encoder->width = ost.fixedWidth != 0 ? ost.fixedWidth : video.FrameWidth() != 0 ? video.FrameWidth() : decoder->width;
      encoder->height =
          ost.fixedHeight != 0 ? ost.fixedHeight : video.FrameHeight() != 0 ? video.FrameHeight() : decoder->height;
      if (ost.fixedWidth == 0 && ost.fixedHeight == 0)
        KeepAspectOfOneSide(video.FrameWidth(), video.FrameHeight(), *decoder, sar, encoder->width, encoder->height);
      if (ost.fixedWidth == 0 && ost.fixedHeight == 0 && video.FrameWidth() == 0 && video.FrameHeight() == 0 &&
          RoundKeptSize(*ost.codec, format, encoder->width, encoder->height))
        Log(AV_LOG_INFO, Format("The picture size %dx%d is scaled to %dx%d, which %s takes\n", decoder->width,
                                decoder->height, encoder->width, encoder->height, ost.codec->name));
      // The source's bit depth holds only for pictures that keep their size
      // and format; where its chroma samples sit holds for all.
      const bool resampled = encoder->width != decoder->width || encoder->height != decoder->height ||
                             encoder->pix_fmt != decoder->pix_fmt;
      const AVPixFmtDescriptor* layout = AV.av_pix_fmt_desc_get(encoder->pix_fmt);
      encoder->bits_per_raw_sample =
          resampled || layout == nullptr ? 0 : std::min(decoder->bits_per_raw_sample, layout->comp[0].depth);
      encoder->chroma_sample_location = decoder->chroma_sample_location;
      ConfigureVideoFilters(ost, decoder->width, decoder->height, decoder->pix_fmt, sar);
    } else if (ost.type == AVMEDIA_TYPE_AUDIO) {
      const TAudioOptions& audio = options_.AudioOptions();
      // The DV muxer takes stereo at 48 kHz, or at 32 kHz beside 25 or 50 fps.
      const bool dv = std::strcmp(outputs_[static_cast<size_t>(ost.file)].context->oformat->name, "dv") == 0;
      // A stream that never showed its parameters (it carries no packet)
      // gets an empty stream of stereo 44.1 kHz.
      const int sourceChannels = decoder->ch_layout.nb_channels > 0 ? decoder->ch_layout.nb_channels : 2;
      const int channels = dv ? 2 : audio.AudioChannels() != 0 ? audio.AudioChannels() : sourceChannels;
      if (channels == decoder->ch_layout.nb_channels && decoder->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        AV.av_channel_layout_copy(&encoder->ch_layout, &decoder->ch_layout);
      else
        AV.av_channel_layout_default(&encoder->ch_layout, channels);
      if (const AVChannelLayout* layouts = ost.codec->ch_layouts; layouts != nullptr) {
        // An encoder with a fixed set of layouts gets the widest one that
        // does not add channels (or its first).
        const AVChannelLayout* pick = nullptr;
        for (const AVChannelLayout* l = layouts; l->nb_channels != 0; ++l) {
          if (AV.av_channel_layout_compare(l, &encoder->ch_layout) == 0) {
            pick = nullptr;
            break;
          }
          if (l->nb_channels <= channels && (pick == nullptr || l->nb_channels > pick->nb_channels)) pick = l;
          if (pick == nullptr && l == layouts) pick = l;
        }
        if (pick != nullptr) {
          AV.av_channel_layout_uninit(&encoder->ch_layout);
          AV.av_channel_layout_copy(&encoder->ch_layout, pick);
        }
      }
      int sampleFormat = audio.AudioSampleFmt() != sfAuto ? static_cast<int>(audio.AudioSampleFmt()) - 1
                                                          : decoder->sample_fmt;
      if (sampleFormat < 0) sampleFormat = AV_SAMPLE_FMT_S16;
      sampleFormat = ChooseSampleFormat(ost.codec->sample_fmts, sampleFormat);
      encoder->sample_fmt = static_cast<AVSampleFormat>(sampleFormat);
      // The source's bit depth, as far as the encoder's samples hold it.
      encoder->bits_per_raw_sample =
          std::min(decoder->bits_per_raw_sample, AV.av_get_bytes_per_sample(encoder->sample_fmt) * 8);
      int rate = audio.AudioSampleRate() != 0 ? audio.AudioSampleRate()
                 : decoder->sample_rate > 0      ? decoder->sample_rate
                                                 : 44100;
      if (const int* rates = ost.codec->supported_samplerates; rates != nullptr && rates[0] != 0) {
        int best = rates[0];
        for (const int* r = rates; *r != 0; ++r)
          if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
        if (best != rate) {
          AV.av_log(nullptr, AV_LOG_WARNING, "Requested sampling rate unsupported using closest supported (%d)\n", best);
          rate = best;
        }
      }
      if (dv && rate != 48000) {
        bool fiftyHz = false;
        for (const TOutputStream* other : outputStreams_)
          if (other->file == ost.file && other->type == AVMEDIA_TYPE_VIDEO && other->encoder != nullptr)
            fiftyHz = other->encoder->framerate.den == 1 && (other->encoder->framerate.num == 25 ||
                                                            other->encoder->framerate.num == 50);
        if (rate != 32000 || !fiftyHz) rate = 48000;
      }
      encoder->sample_rate = rate;
      encoder->time_base = AVRational{1, rate};
    } else {
      encoder->time_base = AVRational{1, 1000};
      encoder->width = decoder->width;
      encoder->height = decoder->height;
      if (decoder->subtitle_header != nullptr) {
        encoder->subtitle_header = static_cast<uint8_t*>(AV.av_mallocz(static_cast<size_t>(decoder->subtitle_header_size) + 1));
        if (encoder->subtitle_header == nullptr) throw EAVError("can not alloc subtitle header");
        std::memcpy(encoder->subtitle_header, decoder->subtitle_header, static_cast<size_t>(decoder->subtitle_header_size));
        encoder->subtitle_header_size = decoder->subtitle_header_size;
      }
    }
    SetupTwoPass(ost);
    OpenEncoder(ost);
  }

  // Bitstream filters see the stream as the encoder (or the source) made it
  // and hand the muxer what they make of it.
  const AVCodecParameters* parameters = out->codecpar;
  AVRational timeBase = ost.encoder != nullptr ? ost.encoder->time_base : in->time_base;
  for (AVBSFContext* filter : ost.bitstreamFilters) {
    if (AV.avcodec_parameters_copy(filter->par_in, parameters) < 0) throw EAVError("Out of memory");
    filter->time_base_in = timeBase;
    const int result = AV.av_bsf_init(filter);
    if (result < 0) Fail("Error initializing bitstream filter " + std::string(filter->filter->name), result);
    parameters = filter->par_out;
    timeBase = filter->time_base_out;
  }
  if (!ost.bitstreamFilters.empty()) {
    const uint32_t tag = out->codecpar->codec_tag;
    AV.avcodec_parameters_copy(out->codecpar, parameters);
    out->codecpar->codec_tag = tag;
    out->time_base = timeBase;
  }
}

void TConversion::OpenEncoder(TOutputStream& ost) {
  AVCodecContext* encoder = ost.encoder;
  const std::string where = Format("#%d.%d", ost.file, ost.index);
  TakePrivateOptions(encoder->priv_data);
  const int result = AV.avcodec_open2(encoder, ost.codec, &ost.encoderOptions);
  if (result < 0)
    Fail("Error while opening codec for output stream " + where +
             " - maybe incorrect parameters such as bit_rate, rate, width or height",
         result);
  if (AV.avcodec_parameters_from_context(ost.stream->codecpar, encoder) < 0) throw EAVError("Out of memory");
  // What the encoder tells the muxer beside its packets: its buffer size and
  // rates (an MPEG program stream sizes its buffers and mux rate from them).
  for (int i = 0; i < encoder->nb_coded_side_data; ++i) {
    const AVPacketSideData& data = encoder->coded_side_data[i];
    uint8_t* copy = AV.av_stream_new_side_data(ost.stream, data.type, data.size);
    if (copy == nullptr) throw EAVError("Out of memory");
    std::memcpy(copy, data.data, data.size);
  }
  ost.stream->time_base = encoder->time_base;
  if (ost.type == AVMEDIA_TYPE_VIDEO) {
    ost.stream->avg_frame_rate = encoder->framerate;
    ost.stream->sample_aspect_ratio = encoder->sample_aspect_ratio;
    ost.filtered = AV.av_frame_alloc();
    if (ost.filtered == nullptr) throw EAVError("Out of memory");
  } else if (ost.type == AVMEDIA_TYPE_AUDIO) {
    ost.fifo = AV.av_audio_fifo_alloc(encoder->sample_fmt, encoder->ch_layout.nb_channels, 1024);
    ost.converted = AV.av_frame_alloc();
    if (ost.fifo == nullptr || ost.converted == nullptr) throw EAVError("no memory");
  }
}

// Two-pass statistics live in "ffmpeg2pass-<output stream>.log" in the
// current folder: written in pass 1, read back in pass 2.
void TConversion::SetupTwoPass(TOutputStream& ost) {
  AVCodecContext* encoder = ost.encoder;
  if (!(encoder->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2))) return;
  const std::string name = Format("ffmpeg2pass-%d.log", ost.globalIndex);
  if (encoder->flags & AV_CODEC_FLAG_PASS1) {
    ost.passLog = std::fopen(name.c_str(), "wb");
    if (ost.passLog == nullptr) throw EAVError("Cannot write file " + name);
    return;
  }
  std::FILE* log = std::fopen(name.c_str(), "rb");
  if (log == nullptr) throw EAVError("Cannot open file " + name);
  std::fseek(log, 0, SEEK_END);
  const long size = std::ftell(log);
  std::fseek(log, 0, SEEK_SET);
  char* buffer = size >= 0 ? static_cast<char*>(AV.av_malloc(static_cast<size_t>(size) + 1)) : nullptr;
  if (buffer == nullptr) {
    std::fclose(log);
    throw EAVError("Could not allocate log buffer");
  }
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size), log);
  std::fclose(log);
  buffer[read] = '\0';
  encoder->stats_in = buffer;
}

bool TConversion::LimitReached(const TOutputStream& ost) const {
  switch (ost.type) {
    case AVMEDIA_TYPE_VIDEO:
      return ost.frameNumber >= options_.VideoOptions().MaxFrames();
    case AVMEDIA_TYPE_AUDIO:
      return ost.frameNumber >= options_.AudioOptions().MaxFrames();
    case AVMEDIA_TYPE_DATA:
      return ost.frameNumber >= options_.MaxDataFrames();
    default:
      return false;
  }
}

void TConversion::AdjustTimestamps(TInputFile& file, TInputStream& ist, AVPacket* packet) {
  const AVRational timeBase = ist.stream->time_base;
  const int64_t offset = AV.av_rescale_q(file.tsOffset, MicrosecondTimeBase, timeBase);
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += offset;
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += offset;
  const double scale = file.tsScale[static_cast<size_t>(ist.index)];
  if (scale != 0) {
    if (packet->pts != AV_NOPTS_VALUE) packet->pts = std::llrint(static_cast<double>(packet->pts) * scale);
    if (packet->dts != AV_NOPTS_VALUE) packet->dts = std::llrint(static_cast<double>(packet->dts) * scale);
  }
  if (packet->dts != AV_NOPTS_VALUE && ist.nextPts != AV_NOPTS_VALUE &&
      (file.context->iformat->flags & AVFMT_TS_DISCONT) && !options_.CopyTS()) {
    const int64_t dts = AV.av_rescale_q(packet->dts, timeBase, MicrosecondTimeBase);
    const int64_t delta = dts - ist.nextPts;
    if (std::llabs(delta) > static_cast<int64_t>(options_.DtsDeltaThreshold() * 1e6) || dts + 1 < ist.pts) {
      file.tsOffset -= delta;
      const int64_t shift = AV.av_rescale_q(delta, MicrosecondTimeBase, timeBase);
      packet->dts -= shift;
      if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
    }
  }
}

void TConversion::MainLoop() {
  int noPacketCount = 0;
  const bool inputSync = options_.GrabOptions().InputSync();
  const double recordingLimit = static_cast<double>(options_.RecordingTime()) / 1e6;
  int64_t lastEvent = 0;
  for (;;) {
    const int interval = converter_.ProgressInterval();
    const int64_t now = AV.av_gettime_relative();
    if (interval <= 0 || lastEvent == 0 || now - lastEvent >= int64_t{interval} * 1000) {
      lastEvent = now;
      converter_.OnMainThread([this] {
        if (converter_.OnProgress) converter_.OnProgress(converter_);
      });
    } else {
      converter_.FlushLog();
    }
    if (!converter_.WaitWhilePaused()) {
      stopped_ = true;
      break;
    }

    // The next packet comes from the file furthest behind; the progress is
    // that of the stream furthest on (one that ended early holds nothing up).
    double optsMin = 1e100, iptsMin = 1e100, optsMax = 0;
    int fileIndex = -1;
    for (TOutputStream* ost : outputStreams_) {
      const TInputStream& ist = *ost->source;
      const TInputFile& file = inputs_[static_cast<size_t>(ist.file)];
      if (!file.noPacket && !file.eof && !ost->finished) {
        const double opts = static_cast<double>(ost->position) / 1e6;
        const double ipts = static_cast<double>(ist.pts) / 1e6;
        optsMax = std::max(optsMax, opts);
        if (ipts < iptsMin) {
          iptsMin = ipts;
          if (inputSync) fileIndex = ist.file;
        }
        if (opts < optsMin) {
          optsMin = opts;
          if (!inputSync) fileIndex = ist.file;
        }
      }
      if (LimitReached(*ost)) {
        fileIndex = -1;
        break;
      }
    }
    if (fileIndex < 0) {
      if (noPacketCount == 0) break;
      noPacketCount = 0;
      for (TInputFile& file : inputs_) file.noPacket = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    converter_.SetConvertedDuration(std::max(optsMax, converter_.ConvertedDuration()));
    if (optsMin >= recordingLimit) break;
    const TOutputFile& first = outputs_.front();
    if (first.limitFileSize != 0 && first.context->pb != nullptr && AV.avio_seek(first.context->pb, 0, SEEK_CUR) >= first.limitFileSize)
      break;

    TInputFile& file = inputs_[static_cast<size_t>(fileIndex)];
    const int errorsBefore = converter_.errorLines_.load();
    const int result = ReadPacket(file, packet_);
    if (result == AVERROR(EAGAIN)) {
      file.noPacket = true;
      ++noPacketCount;
      continue;
    }
    if (result == AVERROR_EXIT && converter_.StopRequested()) {
      // A Stop interrupted the read: what was read so far is written out.
      stopped_ = true;
      break;
    }
    if (result < 0) {
      file.eof = true;
      // Some demuxers end a damaged file as if it were complete and only say
      // so in the log.
      if (result != AVERROR_EOF || converter_.errorLines_.load() != errorsBefore) {
        file.readFailed = true;
        file.readError = result;
        file.readErrorText = converter_.LastErrorMessage();
      }
      if (options_.ShortTest()) break;
      continue;
    }
    noPacketCount = 0;
    for (TInputFile& input : inputs_) input.noPacket = false;

    if (packet_->stream_index < 0 || packet_->stream_index >= file.streamCount) {
      AV.av_packet_unref(packet_);
      continue;
    }
    TInputStream& ist = inputStreams_[static_cast<size_t>(file.firstStream + packet_->stream_index)];
    if (ist.outputs.empty()) {
      AV.av_packet_unref(packet_);
      continue;
    }
    AdjustTimestamps(file, ist, packet_);
    const bool handled = OutputPacket(ist, packet_);
    AV.av_packet_unref(packet_);
    // A packet that could not be decoded changed nothing to report.
    if (handled) PrintReport(false);
  }
}

void TConversion::Finish() {
  for (TInputStream& ist : inputStreams_)
    if (ist.decoding) OutputPacket(ist, nullptr);
  for (TOutputStream* ost : outputStreams_) FlushStream(*ost);
  for (TOutputFile& output : outputs_) {
    if (!output.headerWritten) continue;
    output.headerWritten = false;  // the trailer is tried once, whatever comes of it
    const int result = AV.av_write_trailer(output.context);
    if (result < 0) FailWriting(output, "av_write_trailer() ", result);
  }
  PrintReport(true);
  converter_.OnMainThread([this] {
    if (converter_.OnProgress) converter_.OnProgress(converter_);
  });
}

// A run that could not decode more than two thirds of the frames it read
// failed, as one that wrote no frame at all or left empty a stream whose
// source failed to decode: the file it leaves is written completely, but it
// is no conversion of the input. A stream whose source simply has nothing in
// the range converted (sound that ends before the start time, a stream that
// carries no packet) stays empty, and the log says so. A stop, and an input
// that could not be read to its end (its own failure), are reported as such.
void TConversion::CheckEverythingWasConverted() {
  if (stopped_ || !ReadFailure().empty()) return;
  int64_t decoded = 0, failed = 0;
  const TInputStream* worst = nullptr;
  for (const TInputStream& ist : inputStreams_) {
    decoded += ist.decodedFrames;
    failed += ist.decodeErrors;
    if (ist.decodeErrors > 0 && (worst == nullptr || ist.decodeErrors > worst->decodeErrors)) worst = &ist;
  }
  if (worst != nullptr && failed * 3 > (decoded + failed) * 2) FailDecoding(*worst);
  std::vector<const TOutputStream*> empty;
  for (const TOutputStream* ost : outputStreams_) {
    if (ost->frameNumber > 0 || ost->type == AVMEDIA_TYPE_SUBTITLE || LimitReached(*ost)) continue;
    if (ost->source->decodeErrors > 0) FailDecoding(*ost->source);
    empty.push_back(ost);
  }
  if (empty.empty()) return;
  if (empty.size() == outputStreams_.size()) {
    const int64_t start = options_.StartTime();
    const double length = converter_.Duration();
    if (start > 0 && (length <= 0 || static_cast<double>(start) >= length * 1e6)) {
      detail_ = length > 0 ? Format("the start time is %.3f s, the input is %.3f s long", start / 1e6, length)
                           : Format("the input has nothing from %.3f s on", start / 1e6);
      throw EAVError("The start time lies beyond the end of the input");
    }
    const TOutputStream* ost = empty.front();
    detail_ = Format("input stream #%d.%d gave no frame to write", ost->source->file, ost->source->index);
    throw EAVError(Format("Nothing was written to output stream #%d.%d", ost->file, ost->index));
  }
  for (const TOutputStream* ost : empty)
    Log(AV_LOG_WARNING, Format("Output stream #%d.%d is empty: input stream #%d.%d has nothing in the range converted",
                               ost->file, ost->index, ost->source->file, ost->source->index));
}

void TConversion::FailDecoding(const TInputStream& ist) {
  detail_ = Format("%" PRId64 " of %" PRId64 " frames of input stream #%d.%d could not be decoded", ist.decodeErrors,
                   ist.decodeErrors + ist.decodedFrames, ist.file, ist.index);
  throw EAVError(Format("Error while decoding input stream #%d.%d: %s", ist.file, ist.index, ist.decodeError.c_str()));
}

void TConversion::PrintReport(bool final) {
  // The clock moves only with the reports during the loop; the final report
  // leaves it where the last of them put it.
  if (!final) {
    const int64_t now = AV.av_gettime();
    const int64_t last = converter_.lastTime_.load();
    if (last == 0) {
      converter_.lastTime_.store(now);
      return;
    }
    if (now - last < 500000) return;
    converter_.lastTime_.store(now);
    converter_.usedTime_.store(now - converter_.timerStart_.load() - converter_.pausedTime_);
  }
  AVIOContext* out = outputs_.empty() ? nullptr : outputs_.front().context->pb;
  if (out != nullptr) {
    int64_t size = AV.avio_size(out);
    if (size < 0) size = AV.avio_seek(out, 0, SEEK_CUR);
    converter_.targetFileSize_.store(size);
  }
  AVIOContext* in = inputs_.empty() ? nullptr : inputs_.front().context->pb;
  if (in != nullptr) converter_.sourceFileSize_.store(AV.avio_size(in));
  // The bit rate over the time written so far: that of the stream furthest on.
  double longest = 0;
  for (const TOutputStream* ost : outputStreams_)
    longest = std::max(longest, static_cast<double>(ost->position) / 1e6);
  const double t = std::max(longest, 0.01);
  converter_.SetBitrate(static_cast<double>(converter_.targetFileSize_.load()) * 8 / t / 1000);
  if (final && longest > 0) converter_.SetConvertedDuration(longest);
}

std::string TConversion::ReadFailure() const {
  for (const TInputFile& file : inputs_)
    if (file.readFailed) {
      std::string reason = file.readErrorText;
      while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
      if (reason.empty()) reason = AVErrorText(file.readError);
      return "Error while reading " + file.name + " (the file may be damaged or incomplete): " + reason;
    }
  return "";
}

void TConversion::Close(bool failed) {
  for (TOutputStream* ost : outputStreams_) {
    FreeFilterGraph(ost->graph);
    if (ost->encoder != nullptr) AV.av_freep(&ost->encoder->stats_in);
    AV.avcodec_free_context(&ost->encoder);
    AV.av_dict_free(&ost->encoderOptions);
    for (AVBSFContext*& filter : ost->bitstreamFilters) AV.av_bsf_free(&filter);
    AV.av_frame_free(&ost->filtered);
    AV.av_frame_free(&ost->converted);
    AV.swr_free(&ost->resampler);
    AV.av_channel_layout_uninit(&ost->resampleLayout);
    if (ost->fifo != nullptr) AV.av_audio_fifo_free(ost->fifo);
    if (ost->passLog != nullptr) std::fclose(ost->passLog);
    delete ost;
  }
  outputStreams_.clear();
  for (TInputStream& ist : inputStreams_) {
    AV.avcodec_free_context(&ist.decoder);
    AV.av_frame_free(&ist.frame);
  }
  inputStreams_.clear();
  std::string closeError, replaceError;
  for (TOutputFile& output : outputs_) {
    // A failure after the headers still ends a file that stays (one written
    // in the target's own place) properly, so that what was converted can be
    // played; a temporary file that goes anyway is not ended.
    const bool temporary = output.ownsFile && output.writtenName != output.name;
    if (output.headerWritten && !(failed && temporary)) AV.av_write_trailer(output.context);
    // A file that could not be closed lacks what was still buffered: it
    // failed.
    bool closeFailed = false;
    if (output.ownsFile && output.context->pb != nullptr) {
      const int result = AV.avio_closep(&output.context->pb);
      closeFailed = result < 0;
      if (closeFailed && closeError.empty()) closeError = output.name + ": " + AVErrorText(result);
    }
    const bool settleFailed = failed || closeFailed;
    const std::string problem = SettleTarget(output, settleFailed);
    if (!problem.empty() && replaceError.empty()) replaceError = problem;
    if (problem.empty() && HoldsWhatWasWritten(output, settleFailed)) converter_.targetWritten_.store(true);
    AV.avformat_free_context(output.context);
  }
  outputs_.clear();
  for (TInputFile& input : inputs_) {
    for (AVPacket*& packet : input.pending) AV.av_packet_free(&packet);
    input.pending.clear();
    CloseAVInput(&input.context);
  }
  inputs_.clear();
  AV.av_packet_free(&packet_);
  AV.av_packet_free(&encoded_);
  if (!closeError.empty() && !failed) {
    detail_ = closeError;
    throw EAVError("Could not close file " + closeError);
  }
  if (!replaceError.empty() && !failed) {
    detail_ = replaceError;
    throw EAVError("Could not replace the target file " + replaceError);
  }
}

}  // namespace lv
