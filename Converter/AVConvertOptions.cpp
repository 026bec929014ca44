/*
 * Implements the option groups' checked setters, their Assign copies and the tables that publish
 * their properties by name. The pass setter and the two matrix setters check what they are given.
 * On a bad value they show a message through ShowErrorMessage and keep what was set before. Each
 * Assign copies a group property by property through the setters, so a copy runs the same checks
 * as any other assignment. Each Published<T> specialisation builds its table once and pairs every
 * property's name with its getter, setter and, for some, a declared default.
 */
#include "AVConvertOptions.h"

#include <charconv>

#include "MainThread.h"

namespace lv {

namespace {

// The texts shown to the user when SetPass or a matrix setter refuses a value.
constexpr char kPassMessage[] = "pass number can be only 0, 1 or 2";
constexpr char kMatrixCountMessage[] = "matrix element count should be equal 64";
constexpr char kMatrixElementMessage[] = "Invalid matrix element";

// One matrix line: a decimal integer, optionally signed and padded with
// blanks. Entries must fit 16 bits and must not be 0: encoders divide by
// them when they build their quantiser tables.
bool ParseMatrixElement(const std::string& line, uint16_t& value) {
  const size_t first = line.find_first_not_of(" \t");
  // An empty line, or one of blanks only, is not an element.
  if (first == std::string::npos) return false;
  const size_t last = line.find_last_not_of(" \t");
  const char* begin = line.data() + first;
  const char* end = line.data() + last + 1;
  // std::from_chars takes a leading minus but no plus, so one plus is stepped over here. A minus
  // is left to from_chars, and the range check then refuses the negative number.
  if (*begin == '+') ++begin;
  long long number = 0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // stop != end refuses trailing characters such as "12x" and inner blanks such as "1 2"; outer
  // blanks were trimmed above. A number too large for long long fails through error. For example,
  // " +16 " gives 16, while "0" and "65536" are refused.
  if (error != std::errc() || stop != end || number < 1 || number > 0xFFFF) return false;
  value = static_cast<uint16_t>(number);
  return true;
}

// Parses a matrix list into values. An empty list is valid and leaves values
// alone (the encoder then uses its own matrix). A refused list leaves values
// alone too, so that they keep matching the list that stays in force.
bool ParseMatrix(const TStrings& lines, TVideoOptions::Matrix& values) {
  // An empty list is accepted without touching values, so the caller stores the empty list.
  if (lines.Empty()) return true;
  // The count is checked before any element, so a 63-line list is refused with the count message
  // alone.
  if (lines.Count() != TVideoOptions::kMatrixSize) {
    ShowErrorMessage(kMatrixCountMessage);
    return false;
  }
  // Elements go into a local copy, so a bad element halfway through leaves the caller's table as
  // it was.
  TVideoOptions::Matrix parsed{};
  for (int i = 0; i < TVideoOptions::kMatrixSize; ++i) {
    // Parsing stops at the first bad element, so one message is shown whatever the number of bad
    // lines.
    if (!ParseMatrixElement(lines[i], parsed[static_cast<size_t>(i)])) {
      ShowErrorMessage(kMatrixElementMessage);
      return false;
    }
  }
  values = parsed;
  return true;
}

}  // namespace

void TRational::Assign(const TRational& source) {
  SetNum(source.num());
  SetDen(source.den());
}

// Copies each property through its setter rather than field by field, so any check a setter makes
// runs on the copy too.
void TAudioOptions::Assign(const TAudioOptions& source) {
  SetAudioChannels(source.AudioChannels());
  SetAudioSampleRate(source.AudioSampleRate());
  SetAudioVolume(source.AudioVolume());
  SetAudioSyncMethod(source.AudioSyncMethod());
  SetAudioDisable(source.AudioDisable());
  SetAudioSampleFmt(source.AudioSampleFmt());
  SetAudioStreamCopy(source.AudioStreamCopy());
  SetEncoderAudioCodecName(source.EncoderAudioCodecName());
  SetDecoderAudioCodecName(source.DecoderAudioCodecName());
  SetAudioCodecTag(source.AudioCodecTag());
  SetAudioLanguage(source.AudioLanguage());
  SetAudioQScale(source.AudioQScale());
  SetAudioDriftThreshold(source.AudioDriftThreshold());
  SetBitrate(source.Bitrate());
  SetMaxFrames(source.MaxFrames());
}

void TSubtitleOptions::Assign(const TSubtitleOptions& source) {
  SetSubtitleLanguage(source.SubtitleLanguage());
  SetSubtitleCodecName(source.SubtitleCodecName());
  SetSubtitleDisable(source.SubtitleDisable());
  SetSubtitleStreamCopy(source.SubtitleStreamCopy());
  SetSubtitleCodecTag(source.SubtitleCodecTag());
}

void TVideoOptions::SetPass(int value) {
  // An out-of-range value, such as 3, shows the message and leaves pass_ as it was.
  if (value < 0 || value > 2) {
    ShowErrorMessage(kPassMessage);
    return;
  }
  pass_ = value;
}

void TVideoOptions::SetIntraMatrix(const TStrings& value) {
  // The list is stored only after it parses, which keeps intraMatrix_ and intraMatrixValues_
  // describing the same matrix.
  if (ParseMatrix(value, intraMatrixValues_)) intraMatrix_.Assign(value);
}

void TVideoOptions::SetInterMatrix(const TStrings& value) {
  if (ParseMatrix(value, interMatrixValues_)) interMatrix_.Assign(value);
}

// The matrix setters parse the source's lists again and rebuild the numeric tables from them
// rather than copying those tables. SetPass also checks the source's pass again.
void TVideoOptions::Assign(const TVideoOptions& source) {
  SetFrameWidth(source.FrameWidth());
  SetFrameHeight(source.FrameHeight());
  SetEncoderVideoCodecName(source.EncoderVideoCodecName());
  SetDecoderVideoCodecName(source.DecoderVideoCodecName());
  SetVideoDisable(source.VideoDisable());
  SetVideoStreamCopy(source.VideoStreamCopy());
  SetVideoCodecTag(source.VideoCodecTag());
  SetVideoLanguage(source.VideoLanguage());
  SetVideoGlobalHeader(source.VideoGlobalHeader());
  SetIntraOnly(source.IntraOnly());
  SetVideoQscale(source.VideoQscale());
  SetSameQuality(source.SameQuality());
  SetVideoRcOverrideString(source.VideoRcOverrideString());
  SetIntraDcPrecision(source.IntraDcPrecision());
  SetVideoSyncMethod(source.VideoSyncMethod());
  SetTopFieldFirst(source.TopFieldFirst());
  SetForceFPS(source.ForceFPS());
  SetInterMatrix(source.InterMatrix());
  SetIntraMatrix(source.IntraMatrix());
  SetFrameRate(source.FrameRate());
  SetFrameAspectRatio(source.FrameAspectRatio());
  SetMeThreshold(source.MeThreshold());
  SetDeinterlace(source.Deinterlace());
  SetPass(source.Pass());
  SetMaxFrames(source.MaxFrames());
  SetBitrate(source.Bitrate());
  SetForceKeyFrames(source.ForceKeyFrames());
  SetFramePixFormat(source.FramePixFormat());
  SetVideoDiscard(source.VideoDiscard());
  SetFixedFrameRate(source.FixedFrameRate());
}

void TMuxerOptions::Assign(const TMuxerOptions& source) {
  SetMuxPreload(source.MuxPreload());
  SetMuxMaxDelay(source.MuxMaxDelay());
  SetAudioBitstreamFilters(source.AudioBitstreamFilters());
  SetSubtitleBitstreamFilters(source.SubtitleBitstreamFilters());
  SetVideoBitstreamFilters(source.VideoBitstreamFilters());
}

void TGrabOptions::Assign(const TGrabOptions& source) {
  SetVideoChannel(source.VideoChannel());
  SetVideoStandard(source.VideoStandard());
  SetInputSync(source.InputSync());
}

void TFilterOptions::Assign(const TFilterOptions& source) { SetVideoFilters(source.VideoFilters()); }

void TAVConvertOptions::SetAdvancedOption(const std::string& key, const std::string& value) {
  // TStrings::SetValue adds no line for an empty value; a new key is listed
  // all the same, as "key=".
  if (codecOptions_.IndexOfName(key) < 0)
    codecOptions_.Add(key + "=" + value);
  else
    codecOptions_.SetValue(key, value);
}

// The six option groups are copied first through their group setters, then the top-level
// properties.
void TAVConvertOptions::Assign(const TAVConvertOptions& source) {
  SetAudioOptions(source.AudioOptions());
  SetSubtitleOptions(source.SubtitleOptions());
  SetVideoOptions(source.VideoOptions());
  SetMuxerOptions(source.MuxerOptions());
  SetGrabOptions(source.GrabOptions());
  SetFilterOptions(source.FilterOptions());
  SetMetaData(source.MetaData());
  SetCodecOptions(source.CodecOptions());
  SetInputFormat(source.InputFormat());
  SetOutputFormat(source.OutputFormat());
  SetStartTime(source.StartTime());
  SetRecordingTime(source.RecordingTime());
  SetThreadCount(source.ThreadCount());
  SetStreamMaps(source.StreamMaps());
}

// ---- published properties ---------------------------------------------------
// In the order they are written; the declared defaults are the only values
// left out of the XML form besides zero numbers and empty texts.

namespace {
// The names of AudioSampleFmt's values given to EnumProperty, six in all, starting with sfAuto.
constexpr const char* kSampleFormatNames[] = {"sfAuto", "sfU8", "sfS16", "sfS32", "sfFLT", "sfDBL"};
}  // namespace

template <>
const TPublishedClass& Published<TRational>() {
  using C = TRational;
  // A function-local static: the table is built on the first call and the same one is returned
  // every time after. A fourth argument is the property's declared default.
  static const TPublishedClass table{"TRational", {
      IntegerProperty("num", &C::num, &C::SetNum, C::kDefaultNum),
      IntegerProperty("den", &C::den, &C::SetDen, C::kDefaultDen),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TAudioOptions>() {
  using C = TAudioOptions;
  // Properties given no fourth argument have no declared default, so only a zero number or an
  // empty text of theirs is left out of the written form.
  static const TPublishedClass table{"TAudioOptions", {
      IntegerProperty("AudioChannels", &C::AudioChannels, &C::SetAudioChannels),
      IntegerProperty("AudioSampleRate", &C::AudioSampleRate, &C::SetAudioSampleRate),
      IntegerProperty("AudioVolume", &C::AudioVolume, &C::SetAudioVolume),
      IntegerProperty("AudioSyncMethod", &C::AudioSyncMethod, &C::SetAudioSyncMethod),
      BooleanProperty("AudioDisable", &C::AudioDisable, &C::SetAudioDisable),
      EnumProperty("AudioSampleFmt", &C::AudioSampleFmt, &C::SetAudioSampleFmt, kSampleFormatNames),
      BooleanProperty("AudioStreamCopy", &C::AudioStreamCopy, &C::SetAudioStreamCopy),
      StringProperty("EncoderAudioCodecName", &C::EncoderAudioCodecName, &C::SetEncoderAudioCodecName),
      StringProperty("DecoderAudioCodecName", &C::DecoderAudioCodecName, &C::SetDecoderAudioCodecName),
      IntegerProperty("AudioCodecTag", &C::AudioCodecTag, &C::SetAudioCodecTag),
      StringProperty("AudioLanguage", &C::AudioLanguage, &C::SetAudioLanguage),
      FloatProperty("AudioQScale", &C::AudioQScale, &C::SetAudioQScale),
      FloatProperty("AudioDriftThreshold", &C::AudioDriftThreshold, &C::SetAudioDriftThreshold),
      IntegerProperty("Bitrate", &C::Bitrate, &C::SetBitrate),
      IntegerProperty("MaxFrames", &C::MaxFrames, &C::SetMaxFrames, C::kDefaultMaxFrames),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TSubtitleOptions>() {
  using C = TSubtitleOptions;
  static const TPublishedClass table{"TSubtitleOptions", {
      StringProperty("SubtitleLanguage", &C::SubtitleLanguage, &C::SetSubtitleLanguage),
      StringProperty("SubtitleCodecName", &C::SubtitleCodecName, &C::SetSubtitleCodecName),
      BooleanProperty("SubtitleDisable", &C::SubtitleDisable, &C::SetSubtitleDisable),
      BooleanProperty("SubtitleStreamCopy", &C::SubtitleStreamCopy, &C::SetSubtitleStreamCopy),
      IntegerProperty("SubtitleCodecTag", &C::SubtitleCodecTag, &C::SetSubtitleCodecTag),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TVideoOptions>() {
  using C = TVideoOptions;
  // Pass and the two matrices are listed with their checking setters. FrameRate is an object
  // property that is given only its getter. FramePixFormat, VideoDiscard and FixedFrameRate are
  // copied by Assign but have no entry here.
  static const TPublishedClass table{"TVideoOptions", {
      IntegerProperty("FrameWidth", &C::FrameWidth, &C::SetFrameWidth),
      IntegerProperty("FrameHeight", &C::FrameHeight, &C::SetFrameHeight),
      StringProperty("EncoderVideoCodecName", &C::EncoderVideoCodecName, &C::SetEncoderVideoCodecName),
      StringProperty("DecoderVideoCodecName", &C::DecoderVideoCodecName, &C::SetDecoderVideoCodecName),
      BooleanProperty("VideoDisable", &C::VideoDisable, &C::SetVideoDisable),
      BooleanProperty("VideoStreamCopy", &C::VideoStreamCopy, &C::SetVideoStreamCopy),
      IntegerProperty("VideoCodecTag", &C::VideoCodecTag, &C::SetVideoCodecTag),
      StringProperty("VideoLanguage", &C::VideoLanguage, &C::SetVideoLanguage),
      IntegerProperty("VideoGlobalHeader", &C::VideoGlobalHeader, &C::SetVideoGlobalHeader),
      BooleanProperty("IntraOnly", &C::IntraOnly, &C::SetIntraOnly),
      FloatProperty("VideoQscale", &C::VideoQscale, &C::SetVideoQscale),
      BooleanProperty("SameQuality", &C::SameQuality, &C::SetSameQuality),
      StringProperty("VideoRcOverrideString", &C::VideoRcOverrideString, &C::SetVideoRcOverrideString),
      IntegerProperty("IntraDcPrecision", &C::IntraDcPrecision, &C::SetIntraDcPrecision, C::kDefaultIntraDcPrecision),
      IntegerProperty("VideoSyncMethod", &C::VideoSyncMethod, &C::SetVideoSyncMethod),
      IntegerProperty("TopFieldFirst", &C::TopFieldFirst, &C::SetTopFieldFirst),
      BooleanProperty("ForceFPS", &C::ForceFPS, &C::SetForceFPS),
      StringListProperty("IntraMatrix", &C::IntraMatrix, &C::SetIntraMatrix),
      StringListProperty("InterMatrix", &C::InterMatrix, &C::SetInterMatrix),
      ObjectProperty("FrameRate", &C::FrameRate),
      FloatProperty("FrameAspectRatio", &C::FrameAspectRatio, &C::SetFrameAspectRatio),
      IntegerProperty("MeThreshold", &C::MeThreshold, &C::SetMeThreshold),
      BooleanProperty("Deinterlace", &C::Deinterlace, &C::SetDeinterlace),
      IntegerProperty("Pass", &C::Pass, &C::SetPass),
      IntegerProperty("MaxFrames", &C::MaxFrames, &C::SetMaxFrames),
      IntegerProperty("Bitrate", &C::Bitrate, &C::SetBitrate),
      StringListProperty("ForceKeyFrames", &C::ForceKeyFrames, &C::SetForceKeyFrames),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TMuxerOptions>() {
  using C = TMuxerOptions;
  // The muxer's delays are floats, and each kind of stream has its own list of bitstream filters.
  static const TPublishedClass table{"TMuxerOptions", {
      FloatProperty("MuxPreload", &C::MuxPreload, &C::SetMuxPreload),
      FloatProperty("MuxMaxDelay", &C::MuxMaxDelay, &C::SetMuxMaxDelay),
      StringListProperty("AudioBitstreamFilters", &C::AudioBitstreamFilters, &C::SetAudioBitstreamFilters),
      StringListProperty("SubtitleBitstreamFilters", &C::SubtitleBitstreamFilters, &C::SetSubtitleBitstreamFilters),
      StringListProperty("VideoBitstreamFilters", &C::VideoBitstreamFilters, &C::SetVideoBitstreamFilters),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TGrabOptions>() {
  using C = TGrabOptions;
  static const TPublishedClass table{"TGrabOptions", {
      IntegerProperty("VideoChannel", &C::VideoChannel, &C::SetVideoChannel),
      StringProperty("VideoStandard", &C::VideoStandard, &C::SetVideoStandard),
      BooleanProperty("InputSync", &C::InputSync, &C::SetInputSync),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TFilterOptions>() {
  using C = TFilterOptions;
  // The video filters are a single string property.
  static const TPublishedClass table{"TFilterOptions", {
      StringProperty("VideoFilters", &C::VideoFilters, &C::SetVideoFilters),
  }};
  return table;
}

template <>
const TPublishedClass& Published<TAVConvertOptions>() {
  using C = TAVConvertOptions;
  // The six groups are object properties given only a getter, so the group objects are reached
  // through it and not replaced. OutputFormat is listed before InputFormat, the reverse of the
  // order Assign uses. StartTime and RecordingTime are 64-bit, and ThreadCount alone here has a
  // declared default.
  static const TPublishedClass table{"TAVConvertOptions", {
      ObjectProperty("AudioOptions", &C::AudioOptions),
      ObjectProperty("SubtitleOptions", &C::SubtitleOptions),
      ObjectProperty("VideoOptions", &C::VideoOptions),
      ObjectProperty("MuxerOptions", &C::MuxerOptions),
      ObjectProperty("GrabOptions", &C::GrabOptions),
      ObjectProperty("FilterOptions", &C::FilterOptions),
      StringListProperty("MetaData", &C::MetaData, &C::SetMetaData),
      StringListProperty("CodecOptions", &C::CodecOptions, &C::SetCodecOptions),
      StringProperty("OutputFormat", &C::OutputFormat, &C::SetOutputFormat),
      StringProperty("InputFormat", &C::InputFormat, &C::SetInputFormat),
      Int64Property("StartTime", &C::StartTime, &C::SetStartTime),
      Int64Property("RecordingTime", &C::RecordingTime, &C::SetRecordingTime),
      IntegerProperty("ThreadCount", &C::ThreadCount, &C::SetThreadCount, C::kDefaultThreadCount),
      StringListProperty("StreamMaps", &C::StreamMaps, &C::SetStreamMaps),
  }};
  return table;
}

}  // namespace lv
