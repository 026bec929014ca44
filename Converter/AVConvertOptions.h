// The option set of one conversion: which streams to take, which codecs and
// formats to use, sizes, rates, qualities, time range, filters and library
// options.
//
// TAVConvertOptions is a tree: the root owns six groups (video, audio,
// subtitle, muxer, capture, filter) and four string lists, and the video group
// owns its frame rate and four lists of its own. Profiles and the wizard fill
// a task's option set, which is stored with the task and copied into the
// converter's own set with Assign before every conversion.
//
// Two kinds of values live here:
// - the persisted properties, which Assign copies (through their setters, so
//   the setters' checks run on the copy as well);
// - engine options of the root and of the video group, which are neither
//   persisted nor copied by the root's Assign: every conversion starts with
//   their defaults, and the engine writes some of them itself (the input's
//   pixel format, the byte counters). The video group's Assign does copy
//   FramePixFormat, VideoDiscard and FixedFrameRate.
//
// Groups and lists are owned and never shared: the accessors hand out
// references into the set, and Set<Group>/Set<List> copy with Assign. Classes
// that own other objects cannot be copied by value, so that
// `auto video = options.VideoOptions();` cannot silently edit a copy.
//
// Threads: an option set is filled on the main thread before its conversion
// starts and is then read by the conversion's worker; only the two byte
// counters are written while the worker runs, and they are atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Published.h"
#include "Strings.h"

namespace lv {

// Output sample format; sfU8..sfDBL are the library's sample formats 0 to 4 in
// this order, sfAuto keeps the input's.
enum TAVAudioSampleFormat { sfAuto, sfU8, sfS16, sfS32, sfFLT, sfDBL };

// Timestamp scale factor of one input stream.
struct TInputTSScale {
  int fileIndex;
  int streamIndex;
  double factor;
};

// A frame rate as numerator and denominator.
class TRational {
public:
  static constexpr int kDefaultNum = 25;
  static constexpr int kDefaultDen = 1;

  int num() const { return num_; }
  int den() const { return den_; }
  void SetNum(int value) { num_ = value; }
  void SetDen(int value) { den_ = value; }

  void Assign(const TRational& source);

private:
  int num_ = kDefaultNum;
  int den_ = kDefaultDen;
};

class TAudioOptions {
public:
  static constexpr int kDefaultMaxFrames = std::numeric_limits<int>::max();
  // AudioQScale at or below this value means "no fixed audio quality".
  static constexpr float kNoQScale = -99999.0f;

  // Output channel count and sample rate; 0 keeps the input's.
  int AudioChannels() const { return audioChannels_; }
  void SetAudioChannels(int value) { audioChannels_ = value; }
  int AudioSampleRate() const { return audioSampleRate_; }
  void SetAudioSampleRate(int value) { audioSampleRate_ = value; }
  // Volume factor in 1/256: 256 leaves the samples unchanged.
  int AudioVolume() const { return audioVolume_; }
  void SetAudioVolume(int value) { audioVolume_ = value; }
  // 0: none; 1: drop or insert samples; 2 and more: also let the resampler
  // compensate at most this many samples per second.
  int AudioSyncMethod() const { return audioSyncMethod_; }
  void SetAudioSyncMethod(int value) { audioSyncMethod_ = value; }
  bool AudioDisable() const { return audioDisable_; }
  void SetAudioDisable(bool value) { audioDisable_ = value; }
  TAVAudioSampleFormat AudioSampleFmt() const { return audioSampleFmt_; }
  void SetAudioSampleFmt(TAVAudioSampleFormat value) { audioSampleFmt_ = value; }
  bool AudioStreamCopy() const { return audioStreamCopy_; }
  void SetAudioStreamCopy(bool value) { audioStreamCopy_ = value; }
  // Encoder name ("libmp3lame"); empty: the output format's default.
  std::string EncoderAudioCodecName() const { return encoderAudioCodecName_; }
  void SetEncoderAudioCodecName(std::string value) { encoderAudioCodecName_ = std::move(value); }
  std::string DecoderAudioCodecName() const { return decoderAudioCodecName_; }
  void SetDecoderAudioCodecName(std::string value) { decoderAudioCodecName_ = std::move(value); }
  // FourCC of the output stream; 0: the format's.
  int AudioCodecTag() const { return audioCodecTag_; }
  void SetAudioCodecTag(int value) { audioCodecTag_ = value; }
  std::string AudioLanguage() const { return audioLanguage_; }
  void SetAudioLanguage(std::string value) { audioLanguage_ = std::move(value); }
  float AudioQScale() const { return audioQScale_; }
  void SetAudioQScale(float value) { audioQScale_ = value; }
  // Seconds of drift beyond which samples are dropped or inserted.
  float AudioDriftThreshold() const { return audioDriftThreshold_; }
  void SetAudioDriftThreshold(float value) { audioDriftThreshold_ = value; }
  // Bits per second, passed to the encoder as "ab" when not 0.
  int Bitrate() const { return bitrate_; }
  void SetBitrate(int value) { bitrate_ = value; }
  // The conversion ends when an audio output has written this many frames.
  int MaxFrames() const { return maxFrames_; }
  void SetMaxFrames(int value) { maxFrames_ = value; }

  void Assign(const TAudioOptions& source);

private:
  int audioChannels_ = 0;
  int audioSampleRate_ = 0;
  int audioVolume_ = 256;
  int audioSyncMethod_ = 0;
  bool audioDisable_ = false;
  TAVAudioSampleFormat audioSampleFmt_ = sfAuto;
  bool audioStreamCopy_ = false;
  std::string encoderAudioCodecName_;
  std::string decoderAudioCodecName_;
  int audioCodecTag_ = 0;
  std::string audioLanguage_;
  float audioQScale_ = kNoQScale;
  float audioDriftThreshold_ = 0.1f;
  int bitrate_ = 0;
  int maxFrames_ = kDefaultMaxFrames;
};

class TSubtitleOptions {
public:
  std::string SubtitleLanguage() const { return subtitleLanguage_; }
  void SetSubtitleLanguage(std::string value) { subtitleLanguage_ = std::move(value); }
  // Encoder name; empty: the output format's default.
  std::string SubtitleCodecName() const { return subtitleCodecName_; }
  void SetSubtitleCodecName(std::string value) { subtitleCodecName_ = std::move(value); }
  bool SubtitleDisable() const { return subtitleDisable_; }
  void SetSubtitleDisable(bool value) { subtitleDisable_ = value; }
  bool SubtitleStreamCopy() const { return subtitleStreamCopy_; }
  void SetSubtitleStreamCopy(bool value) { subtitleStreamCopy_ = value; }
  int SubtitleCodecTag() const { return subtitleCodecTag_; }
  void SetSubtitleCodecTag(int value) { subtitleCodecTag_ = value; }

  void Assign(const TSubtitleOptions& source);

private:
  std::string subtitleLanguage_;
  std::string subtitleCodecName_;
  bool subtitleDisable_ = false;
  bool subtitleStreamCopy_ = false;
  int subtitleCodecTag_ = 0;
};

class TVideoOptions {
public:
  static constexpr int kDefaultIntraDcPrecision = 8;
  static constexpr int kMatrixSize = 64;
  using Matrix = std::array<uint16_t, kMatrixSize>;

  TVideoOptions() = default;
  TVideoOptions(const TVideoOptions&) = delete;
  TVideoOptions& operator=(const TVideoOptions&) = delete;

  // Output size; 0 keeps the input's.
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int value) { frameWidth_ = value; }
  int FrameHeight() const { return frameHeight_; }
  void SetFrameHeight(int value) { frameHeight_ = value; }
  // Encoder name ("libx264"); empty: the output format's default.
  std::string EncoderVideoCodecName() const { return encoderVideoCodecName_; }
  void SetEncoderVideoCodecName(std::string value) { encoderVideoCodecName_ = std::move(value); }
  std::string DecoderVideoCodecName() const { return decoderVideoCodecName_; }
  void SetDecoderVideoCodecName(std::string value) { decoderVideoCodecName_ = std::move(value); }
  bool VideoDisable() const { return videoDisable_; }
  void SetVideoDisable(bool value) { videoDisable_ = value; }
  bool VideoStreamCopy() const { return videoStreamCopy_; }
  void SetVideoStreamCopy(bool value) { videoStreamCopy_ = value; }
  int VideoCodecTag() const { return videoCodecTag_; }
  void SetVideoCodecTag(int value) { videoCodecTag_ = value; }
  std::string VideoLanguage() const { return videoLanguage_; }
  void SetVideoLanguage(std::string value) { videoLanguage_ = std::move(value); }
  // Bit 0: global headers in the encoder (0: when the format asks for them);
  // bit 1: local headers in every key frame.
  int VideoGlobalHeader() const { return videoGlobalHeader_; }
  void SetVideoGlobalHeader(int value) { videoGlobalHeader_ = value; }
  bool IntraOnly() const { return intraOnly_; }
  void SetIntraOnly(bool value) { intraOnly_ = value; }
  // Fixed quantizer when not 0.
  float VideoQscale() const { return videoQscale_; }
  void SetVideoQscale(float value) { videoQscale_ = value; }
  bool SameQuality() const { return sameQuality_; }
  void SetSameQuality(bool value) { sameQuality_ = value; }
  // Kept with the settings; the engine does not use it.
  std::string VideoRcOverrideString() const { return videoRcOverrideString_; }
  void SetVideoRcOverrideString(std::string value) { videoRcOverrideString_ = std::move(value); }
  // In bits; the encoder gets the value minus 8.
  int IntraDcPrecision() const { return intraDcPrecision_; }
  void SetIntraDcPrecision(int value) { intraDcPrecision_ = value; }
  // 0: timestamps pass through; 2: drop frames only; any other value:
  // duplicate and drop frames to keep a constant rate.
  int VideoSyncMethod() const { return videoSyncMethod_; }
  void SetVideoSyncMethod(int value) { videoSyncMethod_ = value; }
  // Field order of interlaced encodes; -1: the input frame's.
  int TopFieldFirst() const { return topFieldFirst_; }
  void SetTopFieldFirst(int value) { topFieldFirst_ = value; }
  // The frame rate is used as it is, not snapped to the encoder's rates.
  bool ForceFPS() const { return forceFPS_; }
  void SetForceFPS(bool value) { forceFPS_ = value; }

  // Custom quantiser matrices: empty, or 64 integers one a line. The setters
  // refuse anything else with an error message and keep the old matrix; the
  // parsed values are what the encoder gets while the list has lines. The
  // lists are read-only from outside so that list and values stay in step.
  const TStrings& IntraMatrix() const { return intraMatrix_; }
  void SetIntraMatrix(const TStrings& value);
  const TStrings& InterMatrix() const { return interMatrix_; }
  void SetInterMatrix(const TStrings& value);
  const Matrix& IntraMatrixValues() const { return intraMatrixValues_; }
  const Matrix& InterMatrixValues() const { return interMatrixValues_; }

  // Replaced by the input's frame rate when the input is opened, unless
  // FixedFrameRate.
  TRational& FrameRate() { return frameRate_; }
  const TRational& FrameRate() const { return frameRate_; }
  void SetFrameRate(const TRational& value) { frameRate_.Assign(value); }
  // Display aspect ratio; replaced by the input's when it is opened.
  float FrameAspectRatio() const { return frameAspectRatio_; }
  void SetFrameAspectRatio(float value) { frameAspectRatio_ = value; }
  // Motion-estimation threshold of the encoder; non-zero also makes the
  // decoder export motion vectors.
  int MeThreshold() const { return meThreshold_; }
  void SetMeThreshold(int value) { meThreshold_ = value; }
  bool Deinterlace() const { return deinterlace_; }
  void SetDeinterlace(bool value) { deinterlace_ = value; }
  // 0: one pass; 1: first pass; 2: second pass. Other values are refused
  // with an error message and the old value stays.
  int Pass() const { return pass_; }
  void SetPass(int value);
  // Frame limit of video outputs.
  int MaxFrames() const { return maxFrames_; }
  void SetMaxFrames(int value) { maxFrames_ = value; }
  // Bits per second, passed to the encoder as "b" when not 0.
  int Bitrate() const { return bitrate_; }
  void SetBitrate(int value) { bitrate_ = value; }
  // Kept with the settings; the engine does not use it.
  TStrings& ForceKeyFrames() { return forceKeyFrames_; }
  const TStrings& ForceKeyFrames() const { return forceKeyFrames_; }
  void SetForceKeyFrames(const TStrings& value) { forceKeyFrames_.Assign(value); }

  // Engine options, not persisted (but copied by this group's Assign).
  // Output pixel format, a library pixel format (-1: none); replaced by the
  // input's when it is opened.
  int FramePixFormat() const { return framePixFormat_; }
  void SetFramePixFormat(int value) { framePixFormat_ = value; }
  // Discard level of input video streams, applied when not 0.
  int VideoDiscard() const { return videoDiscard_; }
  void SetVideoDiscard(int value) { videoDiscard_ = value; }
  // The frame rate is the output's own (a disc or tape system's): opening an
  // input does not replace it.
  bool FixedFrameRate() const { return fixedFrameRate_; }
  void SetFixedFrameRate(bool value) { fixedFrameRate_ = value; }

  void Assign(const TVideoOptions& source);

private:
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::string encoderVideoCodecName_;
  std::string decoderVideoCodecName_;
  bool videoDisable_ = false;
  bool videoStreamCopy_ = false;
  int videoCodecTag_ = 0;
  std::string videoLanguage_;
  int videoGlobalHeader_ = 0;
  bool intraOnly_ = false;
  float videoQscale_ = 0.0f;
  bool sameQuality_ = false;
  std::string videoRcOverrideString_;
  int intraDcPrecision_ = kDefaultIntraDcPrecision;
  int videoSyncMethod_ = -1;
  int topFieldFirst_ = -1;
  bool forceFPS_ = false;
  TStrings intraMatrix_;
  TStrings interMatrix_;
  Matrix intraMatrixValues_{};
  Matrix interMatrixValues_{};
  TRational frameRate_;
  float frameAspectRatio_ = 0.0f;
  int meThreshold_ = 0;
  bool deinterlace_ = false;
  int pass_ = 0;
  int maxFrames_ = std::numeric_limits<int>::max();
  int bitrate_ = 0;
  TStrings forceKeyFrames_;
  int framePixFormat_ = -1;
  int videoDiscard_ = 0;
  bool fixedFrameRate_ = false;
};

class TMuxerOptions {
public:
  TMuxerOptions() = default;
  TMuxerOptions(const TMuxerOptions&) = delete;
  TMuxerOptions& operator=(const TMuxerOptions&) = delete;

  // Seconds.
  float MuxPreload() const { return muxPreload_; }
  void SetMuxPreload(float value) { muxPreload_ = value; }
  float MuxMaxDelay() const { return muxMaxDelay_; }
  void SetMuxMaxDelay(float value) { muxMaxDelay_ = value; }
  // Bitstream filter names, one a line, applied in list order.
  TStrings& AudioBitstreamFilters() { return audioBitstreamFilters_; }
  const TStrings& AudioBitstreamFilters() const { return audioBitstreamFilters_; }
  void SetAudioBitstreamFilters(const TStrings& value) { audioBitstreamFilters_.Assign(value); }
  TStrings& SubtitleBitstreamFilters() { return subtitleBitstreamFilters_; }
  const TStrings& SubtitleBitstreamFilters() const { return subtitleBitstreamFilters_; }
  void SetSubtitleBitstreamFilters(const TStrings& value) { subtitleBitstreamFilters_.Assign(value); }
  TStrings& VideoBitstreamFilters() { return videoBitstreamFilters_; }
  const TStrings& VideoBitstreamFilters() const { return videoBitstreamFilters_; }
  void SetVideoBitstreamFilters(const TStrings& value) { videoBitstreamFilters_.Assign(value); }

  void Assign(const TMuxerOptions& source);

private:
  float muxPreload_ = 0.5f;
  float muxMaxDelay_ = 0.7f;
  TStrings audioBitstreamFilters_;
  TStrings subtitleBitstreamFilters_;
  TStrings videoBitstreamFilters_;
};

// Capture device settings.
class TGrabOptions {
public:
  int VideoChannel() const { return videoChannel_; }
  void SetVideoChannel(int value) { videoChannel_ = value; }
  std::string VideoStandard() const { return videoStandard_; }
  void SetVideoStandard(std::string value) { videoStandard_ = std::move(value); }
  // The main loop picks the next input by input timestamps instead of output
  // timestamps.
  bool InputSync() const { return inputSync_; }
  void SetInputSync(bool value) { inputSync_ = value; }

  void Assign(const TGrabOptions& source);

private:
  int videoChannel_ = 0;
  std::string videoStandard_;
  bool inputSync_ = false;
};

class TFilterOptions {
public:
  // A filter graph description put between the decoder and the encoder of
  // every re-encoded video stream; empty: none.
  std::string VideoFilters() const { return videoFilters_; }
  void SetVideoFilters(std::string value) { videoFilters_ = std::move(value); }

  void Assign(const TFilterOptions& source);

private:
  std::string videoFilters_;
};

class TAVConvertOptions {
public:
  static constexpr int kDefaultThreadCount = 1;
  // RecordingTime's default: no limit.
  static constexpr int64_t kNoRecordingLimit = std::numeric_limits<int64_t>::max();

  TAVConvertOptions() = default;
  TAVConvertOptions(const TAVConvertOptions&) = delete;
  TAVConvertOptions& operator=(const TAVConvertOptions&) = delete;

  TAudioOptions& AudioOptions() { return audioOptions_; }
  const TAudioOptions& AudioOptions() const { return audioOptions_; }
  void SetAudioOptions(const TAudioOptions& value) { audioOptions_.Assign(value); }
  TSubtitleOptions& SubtitleOptions() { return subtitleOptions_; }
  const TSubtitleOptions& SubtitleOptions() const { return subtitleOptions_; }
  void SetSubtitleOptions(const TSubtitleOptions& value) { subtitleOptions_.Assign(value); }
  TVideoOptions& VideoOptions() { return videoOptions_; }
  const TVideoOptions& VideoOptions() const { return videoOptions_; }
  void SetVideoOptions(const TVideoOptions& value) { videoOptions_.Assign(value); }
  TMuxerOptions& MuxerOptions() { return muxerOptions_; }
  const TMuxerOptions& MuxerOptions() const { return muxerOptions_; }
  void SetMuxerOptions(const TMuxerOptions& value) { muxerOptions_.Assign(value); }
  TGrabOptions& GrabOptions() { return grabOptions_; }
  const TGrabOptions& GrabOptions() const { return grabOptions_; }
  void SetGrabOptions(const TGrabOptions& value) { grabOptions_.Assign(value); }
  TFilterOptions& FilterOptions() { return filterOptions_; }
  const TFilterOptions& FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(const TFilterOptions& value) { filterOptions_.Assign(value); }

  // "name=value" lines: a metadata tag of every output file each.
  TStrings& MetaData() { return metaData_; }
  const TStrings& MetaData() const { return metaData_; }
  void SetMetaData(const TStrings& value) { metaData_.Assign(value); }
  // "name=value" lines: library options set at the start of the conversion.
  TStrings& CodecOptions() { return codecOptions_; }
  const TStrings& CodecOptions() const { return codecOptions_; }
  void SetCodecOptions(const TStrings& value) { codecOptions_.Assign(value); }
  // Short name of a forced output format; empty: guessed from the file name.
  std::string OutputFormat() const { return outputFormat_; }
  void SetOutputFormat(std::string value) { outputFormat_ = std::move(value); }
  // Short name of a forced input format; empty: probed.
  std::string InputFormat() const { return inputFormat_; }
  void SetInputFormat(std::string value) { inputFormat_ = std::move(value); }
  // Microseconds: where the inputs are sought to, and how much to convert.
  int64_t StartTime() const { return startTime_; }
  void SetStartTime(int64_t value) { startTime_ = value; }
  int64_t RecordingTime() const { return recordingTime_; }
  void SetRecordingTime(int64_t value) { recordingTime_ = value; }
  // Codec threads of every decoder and encoder.
  int ThreadCount() const { return threadCount_; }
  void SetThreadCount(int value) { threadCount_ = value; }
  // "file=stream" lines: explicit stream mapping.
  TStrings& StreamMaps() { return streamMaps_; }
  const TStrings& StreamMaps() const { return streamMaps_; }
  void SetStreamMaps(const TStrings& value) { streamMaps_.Assign(value); }

  // Sets library option key in CodecOptions, adding "key=value" when there is
  // no line named key (even for an empty value); an empty value removes an
  // existing line.
  void SetAdvancedOption(const std::string& key, const std::string& value);

  // ---- engine options: not persisted, not copied by Assign -----------------

  // When not 0, only the streams of the input program with this id are read.
  int ProgramID() const { return programID_; }
  void SetProgramID(int value) { programID_ = value; }
  bool LoopInput() const { return loopInput_; }
  void SetLoopInput(bool value) { loopInput_ = value; }
  // Input is read no faster than real time.
  bool RateEmu() const { return rateEmu_; }
  void SetRateEmu(bool value) { rateEmu_ = value; }
  bool DoPSNR() const { return doPSNR_; }
  void SetDoPSNR(bool value) { doPSNR_ = value; }
  // Loop count given to the output format.
  int LoopOutput() const { return loopOutput_; }
  void SetLoopOutput(int value) { loopOutput_ = value; }
  // Seconds of timestamp jump that count as a discontinuity.
  float DtsDeltaThreshold() const { return dtsDeltaThreshold_; }
  void SetDtsDeltaThreshold(float value) { dtsDeltaThreshold_ = value; }
  // Scaler flags (4: bicubic).
  int SwsFlags() const { return swsFlags_; }
  void SetSwsFlags(int value) { swsFlags_ = value; }
  int64_t RecTimestamp() const { return recTimestamp_; }
  void SetRecTimestamp(int64_t value) { recTimestamp_ = value; }
  // Bytes; the conversion ends when the first output reaches it (0: no limit).
  int64_t LimitFileSize() const { return limitFileSize_; }
  void SetLimitFileSize(int64_t value) { limitFileSize_ = value; }
  // The conversion ends when the first input ends.
  bool ShortTest() const { return shortTest_; }
  void SetShortTest(bool value) { shortTest_ = value; }
  int MaxDataFrames() const { return maxDataFrames_; }
  void SetMaxDataFrames(int value) { maxDataFrames_ = value; }
  bool CopyInitialNonkeyframes() const { return copyInitialNonkeyframes_; }
  void SetCopyInitialNonkeyframes(bool value) { copyInitialNonkeyframes_ = value; }
  // Microseconds added to the timestamps of every input.
  int64_t InputTSOffset() const { return inputTSOffset_; }
  void SetInputTSOffset(int64_t value) { inputTSOffset_ = value; }
  // Input timestamps pass unchanged.
  bool CopyTS() const { return copyTS_; }
  void SetCopyTS(bool value) { copyTS_ = value; }
  std::vector<TInputTSScale>& InputTSScale() { return inputTSScale_; }
  const std::vector<TInputTSScale>& InputTSScale() const { return inputTSScale_; }
  void SetInputTSScale(const std::vector<TInputTSScale>& value) { inputTSScale_ = value; }
  // Encoded bytes, counted by the conversion's worker while the main thread
  // may read them.
  int64_t AudioSize() const { return audioSize_.load(); }
  void SetAudioSize(int64_t value) { audioSize_.store(value); }
  int64_t VideoSize() const { return videoSize_.load(); }
  void SetVideoSize(int64_t value) { videoSize_.store(value); }

  // Copies the groups, the lists and the persisted values of source; the
  // engine options stay as they are.
  void Assign(const TAVConvertOptions& source);

private:
  TAudioOptions audioOptions_;
  TSubtitleOptions subtitleOptions_;
  TVideoOptions videoOptions_;
  TMuxerOptions muxerOptions_;
  TGrabOptions grabOptions_;
  TFilterOptions filterOptions_;
  TStrings metaData_;
  TStrings codecOptions_;
  std::string outputFormat_;
  std::string inputFormat_;
  int64_t startTime_ = 0;
  int64_t recordingTime_ = kNoRecordingLimit;
  int threadCount_ = kDefaultThreadCount;
  TStrings streamMaps_;

  int programID_ = 0;
  bool loopInput_ = false;
  bool rateEmu_ = false;
  bool doPSNR_ = false;
  int loopOutput_ = -1;
  float dtsDeltaThreshold_ = 50.0f;
  int swsFlags_ = 4;
  int64_t recTimestamp_ = 0;
  int64_t limitFileSize_ = 0;
  bool shortTest_ = false;
  int maxDataFrames_ = std::numeric_limits<int>::max();
  bool copyInitialNonkeyframes_ = false;
  int64_t inputTSOffset_ = 0;
  bool copyTS_ = false;
  std::vector<TInputTSScale> inputTSScale_;
  std::atomic<int64_t> audioSize_{0};
  std::atomic<int64_t> videoSize_{0};
};

// The published properties of the option classes, the persisted form of an
// option set (AVConvertOptions.cpp). The engine options are not published.
template <>
const TPublishedClass& Published<TRational>();
template <>
const TPublishedClass& Published<TAudioOptions>();
template <>
const TPublishedClass& Published<TSubtitleOptions>();
template <>
const TPublishedClass& Published<TVideoOptions>();
template <>
const TPublishedClass& Published<TMuxerOptions>();
template <>
const TPublishedClass& Published<TGrabOptions>();
template <>
const TPublishedClass& Published<TFilterOptions>();
template <>
const TPublishedClass& Published<TAVConvertOptions>();

}  // namespace lv
