#include "AVProbe.h"

#include <cstdio>

#include "AVConversion.h"
#include "AVInput.h"
#include "avlib.h"

namespace lv {

TAVProbe::~TAVProbe() { Close(); }

void TAVProbe::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    // Closing does not look at the name: the file may be gone by now, and
    // what is open must be released all the same.
    Close();
    return;
  }
  if (!AVInputExists(fileName_)) return;
  try {
    Open();
  } catch (...) {
    // A file that could not be read shows nothing of what was read of it.
    Close();
    ClearProperties();
    throw;
  }
}

void TAVProbe::Open() {
  ClearProperties();
  if (OpenAVInput(&context_, fileName_, nullptr, nullptr) < 0) throw EAVError("Error Opening File!");
  if (AV.avformat_find_stream_info(context_, nullptr) < 0) throw EAVError("Can not find stream information");
  // The first stream of each kind, passing over one whose parameters the
  // probe could not find (an empty track) while another of its kind has them,
  // as a conversion does.
  int video = -1, audio = -1;
  for (unsigned i = 0; i < context_->nb_streams; ++i) {
    const AVStream* stream = context_->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
    int& first = type == AVMEDIA_TYPE_VIDEO ? video : audio;
    if (first < 0 || (!HasUsableParameters(*context_->streams[first]) && HasUsableParameters(*stream)))
      first = static_cast<int>(i);
  }
  for (int i = 0; i < static_cast<int>(context_->nb_streams); ++i) {
    if (i == video) {
      ReadVideo(i);
      hasVideo_ = true;
    } else if (i == audio) {
      ReadAudio(i);
      hasAudio_ = true;
    }
  }
}

// Nothing to release (and perhaps no libraries loaded) unless something is open.
void TAVProbe::Close() {
  if (videoCodec_ != nullptr) AV.avcodec_free_context(&videoCodec_);
  if (audioCodec_ != nullptr) AV.avcodec_free_context(&audioCodec_);
  CloseAVInput(&context_);
}

// A new file must not show what an earlier one had.
void TAVProbe::ClearProperties() {
  hasVideo_ = hasAudio_ = false;
  videoCodecName_.clear();
  audioCodecName_.clear();
  videoWidth_ = videoHeight_ = 0;
  videoBitrate_ = 0;
  frameRate_ = 0;
  sampleRate_ = channels_ = 0;
  audioBitrate_ = 0;
}

// A decoder of our own on the stream's parameters: the stream itself carries
// no codec context to open.
AVCodecContext* TAVProbe::OpenDecoder(int streamIndex) {
  const AVCodecParameters* parameters = context_->streams[streamIndex]->codecpar;
  const AVCodec* decoder = AV.avcodec_find_decoder(parameters->codec_id);
  if (decoder == nullptr) {
    char message[100];
    std::snprintf(message, sizeof message, "Unsupported codec(id=%d) for input stream %d",
                  static_cast<int>(parameters->codec_id), streamIndex);
    throw EAVError(message);
  }
  AVCodecContext* codec = AV.avcodec_alloc_context3(decoder);
  if (codec == nullptr || AV.avcodec_parameters_to_context(codec, parameters) < 0 ||
      AV.avcodec_open2(codec, decoder, nullptr) < 0) {
    AV.avcodec_free_context(&codec);
    char message[100];
    std::snprintf(message, sizeof message, "Error while opening codec for input stream %d", streamIndex);
    throw EAVError(message);
  }
  return codec;
}

void TAVProbe::ReadVideo(int streamIndex) {
  videoCodec_ = OpenDecoder(streamIndex);
  videoCodecName_ = videoCodec_->codec->name;
  videoWidth_ = videoCodec_->width;
  videoHeight_ = videoCodec_->height;
  videoBitrate_ = videoCodec_->bit_rate;
  const AVRational rate = StreamFrameRate(context_, context_->streams[streamIndex]);
  frameRate_ = rate.num > 0 && rate.den > 0 ? RationalToDouble(rate) : 0;
}

void TAVProbe::ReadAudio(int streamIndex) {
  audioCodec_ = OpenDecoder(streamIndex);
  audioCodecName_ = audioCodec_->codec->name;
  sampleRate_ = audioCodec_->sample_rate;
  channels_ = audioCodec_->ch_layout.nb_channels;
  int bits = AV.av_get_bits_per_sample(audioCodec_->codec_id);
  audioBitrate_ = bits != 0 ? int64_t{sampleRate_} * channels_ * bits : audioCodec_->bit_rate;
}

}  // namespace lv
