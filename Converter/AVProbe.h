// A quick look into a media file: which streams it has and what their codecs
// and main properties are. The new-conversion wizard uses it to accept or
// refuse a source before a conversion is set up.
//
// Only the first video stream and the first audio stream are looked at. The
// probe does not load the media libraries; its caller has loaded them (the
// wizard owns a converter, which loads them). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ffmpeg.h"

namespace lv {

class TAVProbe {
public:
  TAVProbe() = default;
  ~TAVProbe();
  TAVProbe(const TAVProbe&) = delete;
  TAVProbe& operator=(const TAVProbe&) = delete;

  // The input name (UTF-8): a file, or "stream:<id>" (AVInput.h). Setting it
  // opens nothing and leaves an open input open.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  // True opens the input and reads the stream properties; false closes it.
  // Activating when the input does not exist does nothing: the probe stays
  // inactive and raises nothing. Opening failures throw EAVError with
  // "Error Opening File!", "Can not find stream information",
  // "Unsupported codec(id=%d) for input stream %d" or
  // "Error while opening codec for input stream %d"; the probe then stays
  // inactive with nothing left open.
  bool Active() const { return context_ != nullptr; }
  void SetActive(bool active);

  // Read when activated; kept after closing until the next activation.
  bool HasVideo() const { return hasVideo_; }
  bool HasAudio() const { return hasAudio_; }
  // The names of the decoders found for the streams ("h264", "aac").
  const std::string& VideoCodecName() const { return videoCodecName_; }
  const std::string& AudioCodecName() const { return audioCodecName_; }
  int VideoWidth() const { return videoWidth_; }
  int VideoHeight() const { return videoHeight_; }
  // bit/s; 0 when the file does not tell.
  int64_t VideoBitrate() const { return videoBitrate_; }
  // The real frame rate in frames per second; 0 when unknown.
  double FrameRate() const { return frameRate_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  // bit/s: rate x channels x bits per sample for codecs with a fixed sample
  // size (PCM), otherwise what the file tells (0 when nothing).
  int64_t AudioBitrate() const { return audioBitrate_; }

private:
  void Open();
  void Close();
  void ClearProperties();
  AVCodecContext* OpenDecoder(int streamIndex);
  void ReadVideo(int streamIndex);
  void ReadAudio(int streamIndex);

  std::string fileName_;
  AVFormatContext* context_ = nullptr;
  // Decoders opened on the first video and audio streams while active.
  AVCodecContext* videoCodec_ = nullptr;
  AVCodecContext* audioCodec_ = nullptr;

  bool hasVideo_ = false;
  bool hasAudio_ = false;
  std::string videoCodecName_;
  std::string audioCodecName_;
  int videoWidth_ = 0;
  int videoHeight_ = 0;
  int64_t videoBitrate_ = 0;
  double frameRate_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
  int64_t audioBitrate_ = 0;
};

}  // namespace lv
