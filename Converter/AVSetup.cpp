// Before anything is transcoded: library options are routed into the
// converter's option templates, forced formats are resolved, every input is
// opened and read for its stream parameters, and every output file is created
// with its streams and encoder settings.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "AVConversion.h"
#include "AVInput.h"
#include "MainThread.h"

namespace lv {

namespace {

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// Microseconds since 1970 as "2010-01-31T12:00:00.000000Z".
std::string TimestampText(int64_t value) {
  using namespace std::chrono;
  const sys_time<microseconds> at{microseconds(value)};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<std::chrono::microseconds> time{at - day};
  return Format("%04d-%02u-%02uT%02d:%02d:%02d.%06dZ", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                static_cast<int>(time.subseconds().count()));
}

// The framework's integer conversion, with its message.
int StrToInt(const std::string& text) {
  const std::string trimmed = Trim(text);
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(trimmed.c_str(), &end, 10);
  if (trimmed.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
    throw EAVError("'" + text + "' is not a valid integer value");
  return static_cast<int>(value);
}

// Option flags of the media types 0 (video) to 4 (attachment): an option
// belongs to a type's template when it has all of the type's flags.
constexpr int kTypeOptionFlags[5] = {AV_OPT_FLAG_VIDEO_PARAM, AV_OPT_FLAG_AUDIO_PARAM, 0,
                                     AV_OPT_FLAG_SUBTITLE_PARAM, 0};

// A flags value that adds or removes named flags ("+loop-mbtree") keeps only
// the flags the libraries know: the ones that are gone are left out (and
// named in dropped), as options the libraries no longer have are.
std::string KnownFlags(void* object, const AVOption& option, const std::string& value, std::string& dropped) {
  if (option.type != AV_OPT_TYPE_FLAGS || option.unit == nullptr || value.empty() ||
      (value[0] != '+' && value[0] != '-'))
    return value;
  std::string kept;
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find_first_of("+-", start + 1);
    if (end == std::string::npos) end = value.size();
    const std::string flag = value.substr(start + 1, end - start - 1);
    if (!flag.empty() && AV.av_opt_find(object, flag.c_str(), option.unit, 0, 0) != nullptr)
      kept += value.substr(start, end - start);
    else
      dropped += value.substr(start, end - start);
    start = end;
  }
  return kept;
}

// Sets name on object when the object has it; kept is the value to keep
// for the real contexts (empty: nothing of it is known).
bool TrySetOption(void* object, const std::string& name, const std::string& value, int flags, int& result,
                  std::string& kept, std::string& dropped) {
  const AVOption* option = AV.av_opt_find(object, name.c_str(), nullptr, flags, 0);
  if (option == nullptr) return false;
  dropped.clear();
  kept = KnownFlags(object, *option, value, dropped);
  result = kept.empty() ? 0 : AV.av_opt_set(object, name.c_str(), kept.c_str(), 0);
  return true;
}

// ---- names of the libraries of old

// Settings that the codec context's flags carried in the libraries of old
// and that are options of one encoder today (libx264's, MPEG-2's scan
// offset): the flag, the option, its value when the flag is set and when it
// is cleared.
struct TFlagOption {
  const char* flag;
  const char* option;
  const char* set;
  const char* cleared;
};
constexpr TFlagOption kFlagOptions[] = {
    {"mixed_refs", "mixed-refs", "1", "0"}, {"wpred", "weightb", "1", "0"},   {"dct8x8", "8x8dct", "1", "0"},
    {"fastpskip", "fast-pskip", "1", "0"},  {"mbtree", "mbtree", "1", "0"},    {"bpyramid", "b-pyramid", "normal", "none"},
    {"aud", "aud", "1", "0"},               {"psy", "psy", "1", "0"},          {"ssim", "ssim", "1", "0"},
    {"scan_offset", "scan_offset", "1", "0"}};

// The partition flags of old as the names of libx264's list.
constexpr std::pair<const char*, const char*> kPartitions[] = {
    {"parti4x4", "i4x4"}, {"parti8x8", "i8x8"}, {"partp4x4", "p4x4"}, {"partp8x8", "p8x8"}, {"partb8x8", "b8x8"}};

// Options that only changed their names.
constexpr std::pair<const char*, const char*> kRenamedOptions[] = {{"directpred", "direct-pred"}, {"cqp", "qp"}};

using TOptionList = std::vector<std::pair<std::string, std::string>>;

// Calls each("+" or "-", name) for the flags of "+a-b".
template <class Each>
void ForEachFlag(const std::string& value, Each each) {
  size_t start = 0;
  while (start < value.size()) {
    size_t end = value.find_first_of("+-", start + 1);
    if (end == std::string::npos) end = value.size();
    each(value[start], value.substr(start + 1, end - start - 1));
    start = end;
  }
}

// What an option of the libraries of old is today: itself, or the options
// of today that carry its settings.
TOptionList TodaysOptions(const std::string& name, const std::string& value) {
  for (const auto& [old, today] : kRenamedOptions)
    if (name == old) return {{today, value}};
  const bool flagList = !value.empty() && (value[0] == '+' || value[0] == '-');
  if (name == "partitions" && flagList) {
    std::string list;
    ForEachFlag(value, [&list](char sign, const std::string& flag) {
      for (const auto& [old, today] : kPartitions)
        if (sign == '+' && flag == old) list += (list.empty() ? "" : ",") + std::string(today);
    });
    return {{"partitions", list.empty() ? "none" : list}};
  }
  if ((name == "flags" || name == "flags2") && flagList) {
    TOptionList options;
    std::string rest;
    ForEachFlag(value, [&](char sign, const std::string& flag) {
      for (const TFlagOption& entry : kFlagOptions)
        if (flag == entry.flag) {
          options.emplace_back(entry.option, sign == '+' ? entry.set : entry.cleared);
          return;
        }
      rest += sign + flag;
    });
    if (!rest.empty()) options.insert(options.begin(), {name, rest});
    return options;
  }
  return {{name, value}};
}

}  // namespace

// ---- option routing -----------------------------------------------------------

// Each option is tried on a scratch object of the class it would be used
// with, so that a bad value is refused now, and is then kept by name in the
// templates it belongs to; SetContextOptions hands the kept options to the
// contexts as they are opened.
int TAVConverter::SetOption(const std::string& name, const std::string& value) {
  int result = 0;
  for (const auto& [today, todaysValue] : TodaysOptions(name, value))
    if (SetTodaysOption(today, todaysValue) < 0) result = -1;
  return result;
}

int TAVConverter::SetTodaysOption(const std::string& name, const std::string& value) {
  bool found = false;
  int result = 0;
  std::string kept, dropped;
  AVCodecContext* scratch = AV.avcodec_alloc_context3(nullptr);
  if (scratch == nullptr) return -1;
  for (int type = 0; type < 5; ++type) {
    // "b" was the video bit rate alone (audio has "ab"); today's libraries
    // would let it set the audio bit rate too.
    if (name == "b" && type != AVMEDIA_TYPE_VIDEO) continue;
    if (!TrySetOption(scratch, name, value, kTypeOptionFlags[type], result, kept, dropped)) continue;
    found = true;
    if (result < 0) break;
    if (!kept.empty()) AV.av_dict_set(&templates_[type], name.c_str(), kept.c_str(), 0);
  }
  if (!found) {
    AVFormatContext* format = AV.avformat_alloc_context();
    if (format != nullptr && TrySetOption(format, name, value, 0, result, kept, dropped)) {
      found = true;
      if (result >= 0 && !kept.empty()) AV.av_dict_set(&templates_[kFormatTemplate], name.c_str(), kept.c_str(), 0);
    }
    AV.avformat_free_context(format);
  }
  if (!found) {
    SwsContext* scaler = AV.sws_getContext(16, 16, AV_PIX_FMT_YUV420P, 16, 16, AV_PIX_FMT_YUV420P,
                                           options_.SwsFlags(), nullptr, nullptr, nullptr);
    if (scaler != nullptr && TrySetOption(scaler, name, value, 0, result, kept, dropped)) {
      found = true;
      if (result >= 0 && !kept.empty()) AV.av_dict_set(&templates_[kScalerTemplate], name.c_str(), kept.c_str(), 0);
    }
    AV.sws_freeContext(scaler);
  }
  if (!found && name.size() > 1 && (name[0] == 'a' || name[0] == 'v' || name[0] == 's')) {
    const int type = name[0] == 'a' ? AVMEDIA_TYPE_AUDIO : name[0] == 'v' ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_SUBTITLE;
    const std::string rest = name.substr(1);
    if (TrySetOption(scratch, rest, value, 0, result, kept, dropped)) {
      found = true;
      if (result >= 0 && !kept.empty()) AV.av_dict_set(&templates_[type], rest.c_str(), kept.c_str(), 0);
    }
  }
  AV.avcodec_free_context(&scratch);
  if (!found) {
    // An option of one encoder or muxer: the contexts that have it take it
    // when they are opened, and the run logs it when none does.
    AV.av_dict_set(&templates_[kPrivateTemplate], name.c_str(), value.c_str(), 0);
    if (optNames_.IndexOf(name) < 0) optNames_.Add(name);
    return 0;
  }
  if (!dropped.empty())
    QueueLog(AV_LOG_WARNING, Format("Option %s: the flags %s are not known to the libraries and are left out\n",
                                    name.c_str(), dropped.c_str()));
  if (result < 0) {
    OnMainThread([] { MainThread().ShowErrorMessage("Invalid value for Option!"); });
    return -1;
  }
  if (optNames_.IndexOf(name) < 0) optNames_.Add(name);
  return 0;
}

void TAVConverter::SetContextOptions(AVDictionary** target, int templateIndex, int flags) const {
  const AVClass* codecClass = AV.avcodec_get_class();
  const AVClass* formatClass = AV.avformat_get_class();
  const AVClass** objectClass = templateIndex == kFormatTemplate ? &formatClass : &codecClass;
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = AV.av_dict_get(templates_[templateIndex], "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    if (templateIndex != kScalerTemplate) {
      const AVOption* option = AV.av_opt_find(objectClass, entry->key, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
      if (option == nullptr || (option->flags & flags) != flags) continue;
    }
    AV.av_dict_set(target, entry->key, entry->value, 0);
  }
}

void TAVConverter::FreeOptionTemplates() {
  if (!AVLibrariesLoaded()) return;
  for (AVDictionary*& entries : templates_) AV.av_dict_free(&entries);
}

// ---- the run ----------------------------------------------------------------------

TConversion::TConversion(TAVConverter& converter) : converter_(converter), options_(converter.options_) {
  packet_ = AV.av_packet_alloc();
  encoded_ = AV.av_packet_alloc();
  if (packet_ == nullptr || encoded_ == nullptr) {
    AV.av_packet_free(&packet_);
    AV.av_packet_free(&encoded_);
    throw EAVError("Out of memory");
  }
}

TConversion::~TConversion() {
  try {
    Close(true);
  } catch (...) {
  }
}

void TConversion::Fail(const std::string& message, int code) {
  if (code < 0) detail_ = AVErrorText(code);
  throw EAVError(message);
}

// Only lines the converter logs at all (its LogLevel or lower) reach OnLog.
void TConversion::Log(int level, const std::string& text) { converter_.QueueLog(level, text); }

void TAVConverter::QueueLog(int level, const std::string& text) {
  if (level > LogLevel()) return;
  std::lock_guard<std::mutex> guard(logLock_);
  pendingLog_.emplace_back(level, text);
}

// The options of one encoder or muxer that its private data (an encoder's
// or a muxer's, not yet opened) has are set there; a value it refuses is
// shown as the routing shows one, and the conversion goes on without it.
void TConversion::TakePrivateOptions(void* privateData) {
  if (privateData == nullptr) return;
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = AV.av_dict_get(converter_.templates_[TAVConverter::kPrivateTemplate], "", entry,
                                 AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    if (AV.av_opt_find(privateData, entry->key, nullptr, 0, 0) == nullptr) continue;
    privateTaken_.insert(entry->key);
    if (AV.av_opt_set(privateData, entry->key, entry->value, 0) < 0)
      converter_.OnMainThread([] { MainThread().ShowErrorMessage("Invalid value for Option!"); });
  }
}

void TConversion::LogUntakenOptions() {
  const AVDictionaryEntry* entry = nullptr;
  while ((entry = AV.av_dict_get(converter_.templates_[TAVConverter::kPrivateTemplate], "", entry,
                                 AV_DICT_IGNORE_SUFFIX)) != nullptr)
    if (privateTaken_.count(entry->key) == 0)
      Log(AV_LOG_WARNING, Format("Option %s=%s is left out: no encoder or muxer of this conversion has it\n",
                                 entry->key, entry->value));
}

void TConversion::CheckStop() {
  if (!converter_.StopRequested()) return;
  stopped_ = true;
  throw EAVError("Stopped");
}

// A Stop is looked at between the steps; the slow ones (opening and reading
// an input for its parameters) are interrupted by it.
void TConversion::Prepare() {
  CheckTargetsAreNotSources();
  ParseStreamMaps();
  const int audioBitrate = options_.AudioOptions().Bitrate();
  const int videoBitrate = options_.VideoOptions().Bitrate();
  if (audioBitrate != 0) converter_.SetOption("ab", std::to_string(audioBitrate));
  if (videoBitrate != 0) converter_.SetOption("b", std::to_string(videoBitrate));
  const TStrings& codecOptions = options_.CodecOptions();
  for (int i = 0; i < codecOptions.Count(); ++i)
    converter_.SetOption(codecOptions.Names(i), codecOptions.ValueFromIndex(i));
  ResolveFormats();
  requestedPixFormat_ = options_.VideoOptions().FramePixFormat();
  for (int i = 0; i < converter_.inputFiles_.Count(); ++i) {
    CheckStop();
    OpenInputFile(i);
  }
  CheckStop();
  for (const TInputTSScale& scale : options_.InputTSScale()) {
    if (scale.fileIndex < 0 || scale.fileIndex >= static_cast<int>(inputs_.size())) continue;
    std::vector<double>& scales = inputs_[static_cast<size_t>(scale.fileIndex)].tsScale;
    if (scale.streamIndex >= 0 && scale.streamIndex < static_cast<int>(scales.size()))
      scales[static_cast<size_t>(scale.streamIndex)] = scale.factor;
  }
  for (int i = 0; i < converter_.outputFiles_.Count(); ++i) OpenOutputFile(i);
}

// Writing over a source would destroy it before it is read.
void TConversion::CheckTargetsAreNotSources() {
  const TStrings& sources = converter_.inputFiles_;
  const TStrings& targets = converter_.outputFiles_;
  for (int t = 0; t < targets.Count(); ++t)
    for (int s = 0; s < sources.Count(); ++s)
      if (SameFile(targets[t], sources[s]))
      {
        detail_ = "a conversion never writes over its source; choose another target name";
        throw EAVError("The target file is the source file: " + targets[t]);
      }
}

void TConversion::ParseStreamMaps() {
  const TStrings& maps = options_.StreamMaps();
  for (int i = 0; i < maps.Count(); ++i)
    streamMaps_.emplace_back(StrToInt(maps.Names(i)), StrToInt(maps.ValueFromIndex(i)));
}

void TConversion::ResolveFormats() {
  const std::string input = options_.InputFormat();
  const std::string output = options_.OutputFormat();
  // The capture inputs are ours, not the libraries'.
  if (IsCaptureFormat(input)) captureFormat_ = input;
  if (!input.empty() || !output.empty()) {
    const AVInputFormat* inputFormat =
        input.empty() || !captureFormat_.empty() ? nullptr : AV.av_find_input_format(input.c_str());
    const AVOutputFormat* outputFormat = output.empty() ? nullptr : AV.av_guess_format(output.c_str(), nullptr, nullptr);
    if (inputFormat == nullptr && outputFormat == nullptr && captureFormat_.empty())
      throw EAVError(Format("Unknown input %s or Output format %s", input.c_str(), output.c_str()));
    converter_.forcedInputFormat_ = inputFormat;
    converter_.forcedOutputFormat_ = outputFormat;
  }
  inputFormat_ = static_cast<const AVInputFormat*>(converter_.forcedInputFormat_);
  outputFormat_ = static_cast<const AVOutputFormat*>(converter_.forcedOutputFormat_);
}

namespace {

const AVCodec* FindDecoder(const std::string& name, AVMediaType type, std::string& detail) {
  if (name.empty()) return nullptr;
  const AVCodec* codec = AV.avcodec_find_decoder_by_name(name.c_str());
  if (codec == nullptr) {
    detail = "no decoder named " + name;
    throw EAVError("Unknown Codec Name");
  }
  if (codec->type != type) {
    detail = name + " decodes " + AV.av_get_media_type_string(codec->type);
    throw EAVError("Invalid codec type");
  }
  return codec;
}

}  // namespace

void TConversion::OpenInputFile(int index) {
  const std::string name = converter_.inputFiles_[index];
  TVideoOptions& video = options_.VideoOptions();
  const TAudioOptions& audio = options_.AudioOptions();
  const AVCodec* videoDecoder = FindDecoder(video.DecoderVideoCodecName(), AVMEDIA_TYPE_VIDEO, detail_);
  const AVCodec* audioDecoder = FindDecoder(audio.DecoderAudioCodecName(), AVMEDIA_TYPE_AUDIO, detail_);
  const AVCodec* subtitleDecoder =
      FindDecoder(options_.SubtitleOptions().SubtitleCodecName(), AVMEDIA_TYPE_SUBTITLE, detail_);

  AVDictionary* formatOptions = nullptr;
  converter_.SetContextOptions(&formatOptions, TAVConverter::kFormatTemplate, AV_OPT_FLAG_DECODING_PARAM);
  // Looping an input is the picture-sequence reader's own option.
  if (options_.LoopInput()) AV.av_dict_set(&formatOptions, "loop", "1", 0);
  if (inputFormat_ != nullptr) SetForcedInputOptions(&formatOptions);
  // A Stop interrupts the library's reading, however slow the input is.
  AVFormatContext* context = AV.avformat_alloc_context();
  if (context == nullptr) throw EAVError("Out of memory");
  // A device with nothing to give yet says so instead of holding the worker
  // (the main loop looks again shortly).
  context->flags |= AVFMT_FLAG_NONBLOCK;
  context->interrupt_callback.callback = [](void* converter) {
    return static_cast<const TAVConverter*>(converter)->stopRequested_.load() ? 1 : 0;
  };
  context->interrupt_callback.opaque = &converter_;
  TCaptureParameters capture;
  capture.sampleRate = audio.AudioSampleRate();
  capture.channels = audio.AudioChannels();
  capture.frameRate = AVRational{video.FrameRate().num(), video.FrameRate().den()};
  const int opened = captureFormat_.empty()
                         ? OpenAVInput(&context, name, inputFormat_, &formatOptions)
                         : OpenCaptureInput(&context, captureFormat_, name, capture, &formatOptions);
  AV.av_dict_free(&formatOptions);
  if (opened < 0) {
    CheckStop();
    Fail(Format("Could not open file:%s error(%d)!", name.c_str(), opened), opened);
  }
  TInputFile file;
  file.context = context;
  file.name = name;
  inputs_.push_back(file);
  TInputFile& input = inputs_.back();
  CheckStop();
  if (videoDecoder != nullptr) {
    context->video_codec = videoDecoder;
    context->video_codec_id = videoDecoder->id;
  }
  if (audioDecoder != nullptr) {
    context->audio_codec = audioDecoder;
    context->audio_codec_id = audioDecoder->id;
  }
  if (subtitleDecoder != nullptr) {
    context->subtitle_codec = subtitleDecoder;
    context->subtitle_codec_id = subtitleDecoder->id;
  }
  // Formats without a header only show their streams by their packets.
  if (context->ctx_flags & AVFMTCTX_NOHEADER) {
    context->probesize *= 10;
    context->max_analyze_duration *= 10;
  }

  // Only the streams of the chosen program are read. Demuxers may find more
  // streams while probing, so the choice is made again afterwards.
  const int program = options_.ProgramID();
  const auto chooseProgram = [context, program] {
    bool found = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) context->streams[i]->discard = AVDISCARD_ALL;
    for (unsigned p = 0; p < context->nb_programs; ++p) {
      AVProgram* entry = context->programs[p];
      if (entry->id != program) {
        entry->discard = AVDISCARD_ALL;
        continue;
      }
      found = true;
      entry->discard = AVDISCARD_DEFAULT;
      for (unsigned s = 0; s < entry->nb_stream_indexes; ++s)
        context->streams[entry->stream_index[s]]->discard = AVDISCARD_DEFAULT;
    }
    return found;
  };
  if (program != 0) chooseProgram();

  const int info = AV.avformat_find_stream_info(context, nullptr);
  CheckStop();
  if (info < 0) Fail(Format("Could not find codec parameters:%d!", info), info);
  if (program != 0 && !chooseProgram()) {
    std::string ids;
    for (unsigned p = 0; p < context->nb_programs; ++p)
      ids += (p == 0 ? "" : ", ") + std::to_string(context->programs[p]->id);
    detail_ = ids.empty() ? name + " has no programs" : name + " has the programs " + ids;
    throw EAVError("Specified program id not found");
  }

  int64_t timestamp = options_.StartTime();
  if (context->start_time != AV_NOPTS_VALUE) timestamp += context->start_time;
  if (options_.StartTime() != 0) AV.av_seek_frame(context, -1, timestamp, AVSEEK_FLAG_BACKWARD);
  if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
    converter_.SetDuration(static_cast<double>(context->duration) / 1e6);

  // The parameters that the outputs start from are those of the stream that
  // the transcoding stage will take, not of whichever came last.
  const int fileIndex = static_cast<int>(inputs_.size()) - 1;
  const int audioSource = ParameterStream(fileIndex, context, AVMEDIA_TYPE_AUDIO);
  const int videoSource = ParameterStream(fileIndex, context, AVMEDIA_TYPE_VIDEO);
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    const AVCodecParameters* parameters = stream->codecpar;
    const bool source = static_cast<int>(i) == (parameters->codec_type == AVMEDIA_TYPE_VIDEO ? videoSource : audioSource);
    switch (parameters->codec_type) {
      case AVMEDIA_TYPE_AUDIO:
        if (source) {
          audioChannels_ = parameters->ch_layout.nb_channels;
          audioSampleRate_ = parameters->sample_rate;
          audioSampleFmt_ = parameters->format;
        }
        if (audio.AudioDisable()) stream->discard = AVDISCARD_ALL;
        break;
      case AVMEDIA_TYPE_VIDEO: {
        const AVRational rate = StreamFrameRate(context, stream);
        LogFrameRateDifference(*stream, rate);
        if (video.VideoDisable())
          stream->discard = AVDISCARD_ALL;
        else if (video.VideoDiscard() != 0)
          stream->discard = static_cast<AVDiscard>(video.VideoDiscard());
        if (!source) break;
        frameWidth_ = parameters->width;
        frameHeight_ = parameters->height;
        AVRational aspect = stream->sample_aspect_ratio.num != 0 ? stream->sample_aspect_ratio
                                                                  : parameters->sample_aspect_ratio;
        if (aspect.num == 0) aspect = AVRational{1, 1};
        if (parameters->height > 0)
          video.SetFrameAspectRatio(static_cast<float>(RationalToDouble(aspect) * parameters->width / parameters->height));
        video.SetFramePixFormat(parameters->format);
        if (rate.num > 0 && rate.den > 0 && !video.FixedFrameRate()) {
          video.FrameRate().SetNum(rate.num);
          video.FrameRate().SetDen(rate.den);
        }
        break;
      }
      case AVMEDIA_TYPE_SUBTITLE:
        if (options_.SubtitleOptions().SubtitleDisable()) stream->discard = AVDISCARD_ALL;
        break;
      default:
        break;
    }
  }
  input.tsScale.assign(context->nb_streams, 0.0);
  input.tsOffset = options_.CopyTS() ? options_.InputTSOffset() : options_.InputTSOffset() - timestamp;
}

// What a forced input format cannot learn from its data (raw pictures: their
// size, pixel format and rate) or takes from the user (a capture device's
// channel and video standard), each given where the format has the option.
void TConversion::SetForcedInputOptions(AVDictionary** options) const {
  const AVClass* const* format = &inputFormat_->priv_class;
  if (*format == nullptr) return;
  const auto has = [format](const char* name) {
    return AV.av_opt_find(const_cast<AVClass**>(format), name, nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
  };
  const TVideoOptions& video = options_.VideoOptions();
  // The size an earlier input left, else the one asked for: the first input
  // of a run has no earlier size, and raw pictures cannot be read without one.
  const int width = frameWidth_ > 0 ? frameWidth_ : video.FrameWidth();
  const int height = frameHeight_ > 0 ? frameHeight_ : video.FrameHeight();
  if (width > 0 && height > 0 && has("video_size"))
    AV.av_dict_set(options, "video_size", Format("%dx%d", width, height).c_str(), 0);
  const char* pixelFormat =
      video.FramePixFormat() >= 0 ? AV.av_get_pix_fmt_name(static_cast<AVPixelFormat>(video.FramePixFormat())) : nullptr;
  if (pixelFormat != nullptr && has("pixel_format")) AV.av_dict_set(options, "pixel_format", pixelFormat, 0);
  const TRational& rate = video.FrameRate();
  if (rate.num() > 0 && rate.den() > 0 && has("framerate"))
    AV.av_dict_set(options, "framerate", Format("%d/%d", rate.num(), rate.den()).c_str(), 0);
  const TGrabOptions& grab = options_.GrabOptions();
  if (has("channel")) AV.av_dict_set_int(options, "channel", grab.VideoChannel(), 0);
  if (!grab.VideoStandard().empty() && has("standard"))
    AV.av_dict_set(options, "standard", grab.VideoStandard().c_str(), 0);
}

// The stream of a type whose parameters the outputs start from: the first
// one a stream map names, else the best one (as the transcoding stage takes
// them without maps); -1 when the file has none.
int TConversion::ParameterStream(int fileIndex, const AVFormatContext* context, AVMediaType type) const {
  for (const auto& [file, stream] : streamMaps_)
    if (file == fileIndex && stream >= 0 && stream < static_cast<int>(context->nb_streams) &&
        context->streams[stream]->codecpar->codec_type == type)
      return stream;
  int best = -1;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    if (stream->codecpar->codec_type != type || stream->discard == AVDISCARD_ALL) continue;
    if (best < 0 || RanksAbove(*context, *stream, *context, *context->streams[best])) best = static_cast<int>(i);
  }
  return best;
}

// A stream whose frames come at another rate on average than the rate that
// its timestamps give (variable rate, dropped or doubled pictures) is worth a
// line in the task's log: the output takes the latter.
void TConversion::LogFrameRateDifference(const AVStream& stream, AVRational rate) {
  const AVRational average = stream.avg_frame_rate;
  if (average.num <= 0 || average.den <= 0 || rate.num <= 0 || rate.den <= 0) return;
  const double codecRate = RationalToDouble(average), containerRate = RationalToDouble(rate);
  if (std::abs(codecRate - containerRate) <= containerRate * 0.001) return;
  Log(AV_LOG_ERROR, Format("Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> %2.2f (%d/%d)\n",
                           stream.index, codecRate, average.num, average.den, containerRate, rate.num, rate.den));
}

// ---- outputs ----------------------------------------------------------------------

void TConversion::OpenOutputFile(int index) {
  const std::string name = converter_.outputFiles_[index];
  const TVideoOptions& video = options_.VideoOptions();
  const TAudioOptions& audio = options_.AudioOptions();
  const TSubtitleOptions& subtitle = options_.SubtitleOptions();

  if (audio.AudioChannels() != 0) audioChannels_ = audio.AudioChannels();
  if (audio.AudioSampleRate() != 0) audioSampleRate_ = audio.AudioSampleRate();
  if (video.FrameWidth() != 0) frameWidth_ = video.FrameWidth();
  if (video.FrameHeight() != 0) frameHeight_ = video.FrameHeight();
  if (audio.AudioSampleFmt() != sfAuto) audioSampleFmt_ = static_cast<int>(audio.AudioSampleFmt()) - 1;
  if (frameWidth_ < 0 || frameHeight_ < 0)
    converter_.OnMainThread(
        [] { MainThread().ShowErrorMessage("crop dimensions are outside the range of the original image."); });

  const AVOutputFormat* format = outputFormat_;
  if (format == nullptr) format = AV.av_guess_format(nullptr, name.c_str(), nullptr);
  if (format == nullptr) throw EAVError(Format("Unable to find a suitable output format for %s", name.c_str()));
  AVFormatContext* context = nullptr;
  const int allocated = AV.avformat_alloc_output_context2(&context, format, nullptr, name.c_str());
  if (allocated < 0 || context == nullptr) Fail("Could not alloc output context", allocated);
  outputs_.emplace_back();
  outputs_.back().context = context;
  outputs_.back().name = name;

  bool useVideo = format->video_codec != AV_CODEC_ID_NONE || video.VideoStreamCopy() ||
                  !video.EncoderVideoCodecName().empty();
  bool useAudio = format->audio_codec != AV_CODEC_ID_NONE || audio.AudioStreamCopy() ||
                  !audio.EncoderAudioCodecName().empty();
  bool useSubtitle = format->subtitle_codec != AV_CODEC_ID_NONE || subtitle.SubtitleStreamCopy() ||
                     !subtitle.SubtitleCodecName().empty();
  if (!inputs_.empty()) {
    bool hasVideo = false, hasAudio = false, hasSubtitle = false;
    for (const TInputFile& input : inputs_)
      for (unsigned i = 0; i < input.context->nb_streams; ++i) {
        // Streams outside the chosen program are not there for the output.
        if (input.context->streams[i]->discard == AVDISCARD_ALL && options_.ProgramID() != 0) continue;
        const AVMediaType type = input.context->streams[i]->codecpar->codec_type;
        hasVideo |= type == AVMEDIA_TYPE_VIDEO;
        hasAudio |= type == AVMEDIA_TYPE_AUDIO;
        hasSubtitle |= type == AVMEDIA_TYPE_SUBTITLE;
      }
    useVideo &= hasVideo;
    useAudio &= hasAudio;
    useSubtitle &= hasSubtitle;
  }
  useVideo &= !video.VideoDisable();
  useAudio &= !audio.AudioDisable();
  useSubtitle &= !subtitle.SubtitleDisable();
  TOutputFile& output = outputs_.back();
  if (useVideo) NewStream(output, AVMEDIA_TYPE_VIDEO);
  if (useAudio) NewStream(output, AVMEDIA_TYPE_AUDIO);
  if (useSubtitle) NewStream(output, AVMEDIA_TYPE_SUBTITLE);

  // The recording time, as the muxers that keep one read it; a MetaData line
  // of the same name wins.
  if (const int64_t recorded = options_.RecTimestamp(); recorded != 0)
    AV.av_dict_set(&context->metadata, "creation_time", TimestampText(recorded).c_str(), 0);
  const TStrings& metadata = options_.MetaData();
  for (int i = 0; i < metadata.Count(); ++i)
    AV.av_dict_set(&context->metadata, metadata.Names(i).c_str(), metadata.ValueFromIndex(i).c_str(), 0);

  if ((format->flags & AVFMT_NEEDNUMBER) && !AV.av_filename_number_test(name.c_str())) {
    detail_ = "the file name needs a frame number such as %03d: " + name;
    throw EAVError("unexpected error");
  }
  context->max_delay = static_cast<int>(std::nearbyint(options_.MuxerOptions().MuxMaxDelay() * 1e6));
  context->flags |= AVFMT_FLAG_NONBLOCK;
  output.limitFileSize = options_.LimitFileSize();
}

// The target files are opened only when the encoders have taken their
// parameters. A plain file is written under a temporary name beside the
// target and takes the target's place when the conversion ends (Close), so
// that a conversion that fails leaves a file of the target's name as it was.
// A target that cannot be written fails here, naming the file and the
// system's reason. The muxer keeps the target's name until its header is
// written (WriteHeaders): muxers judge the name's extension there.
void TConversion::OpenOutputTargets() {
  for (TOutputFile& output : outputs_) {
    AVFormatContext* context = output.context;
    if ((context->oformat->flags & AVFMT_NOFILE) || context->pb != nullptr) continue;
    CreateFolderOf(output.name);
    const bool beside = IsReplaceableFile(output.name);
    if (beside) {
      if (const std::string problem = WriteProblemOfExisting(output.name); !problem.empty()) {
        detail_ = problem;
        throw EAVError("Could not open file:" + output.name + ": " + problem);
      }
    }
    output.writtenName = beside ? TemporaryNameFor(output.name) : output.name;
    int result = AV.avio_open(&context->pb, output.writtenName.c_str(), AVIO_FLAG_WRITE);
    // A folder that takes no new file may still let its files be written.
    if (result < 0 && beside) {
      output.writtenName = output.name;
      result = AV.avio_open(&context->pb, output.writtenName.c_str(), AVIO_FLAG_WRITE);
    }
    if (result < 0) {
      detail_ = AVErrorText(result);
      throw EAVError("Could not open file:" + output.name + ": " + detail_);
    }
    output.ownsFile = true;
  }
}

// The owner learns the temporary names before anything is written to them.
void TConversion::ReportTemporaryFiles() {
  std::vector<std::string> names;
  for (const TOutputFile& output : outputs_)
    if (output.ownsFile && output.writtenName != output.name) names.push_back(output.writtenName);
  if (!names.empty()) converter_.OnMainThread([this, &names] { converter_.DoWriting(names); });
}

// After SettleTarget: the target's name holds what this conversion wrote. A
// file opened under the target's own name was emptied when it was opened; a
// muxer that writes its files itself (picture sequences) wrote them with its
// packets.
bool TConversion::HoldsWhatWasWritten(const TOutputFile& output, bool failed) const {
  if (!output.ownsFile) return output.wrotePacket;
  if (output.writtenName == output.name) return true;
  return !(failed || (stopped_ && !output.wrotePacket));
}

// Muxers that read back what they wrote (MP4's "faststart" in its trailer)
// open the context's name: from the header on it is the written file's.
void TConversion::NameWrittenFile(TOutputFile& output) {
  AVFormatContext* context = output.context;
  if (!output.ownsFile || output.writtenName == output.name) return;
  char* written = AV.av_strdup(output.writtenName.c_str());
  if (written == nullptr) throw EAVError("Out of memory");
  AV.av_freep(&context->url);
  context->url = written;
}

// A write that failed in the file itself (a full disk, a drive that went
// away) names the file and the system's reason; any other failure of the
// muxer gives the library's reason after the call's name.
void TConversion::FailWriting(const TOutputFile& output, const std::string& call, int code) {
  const AVIOContext* file = output.context->pb;
  if (file != nullptr && file->error < 0) {
    detail_ = AVErrorText(file->error);
    throw EAVError(call + "could not write " + output.name + ": " + detail_);
  }
  detail_ = AVErrorText(code);
  throw EAVError(call + detail_);
}

// A conversion that completes, or is stopped after it gave the muxer a
// packet, leaves what it wrote under the target's name; a failed one, or one
// stopped before its first packet, removes its temporary file and leaves the
// target as it was. A written file that cannot take the target's place is
// kept under its own name: "" or the reason, naming both files.
std::string TConversion::SettleTarget(const TOutputFile& output, bool failed) {
  if (!output.ownsFile || output.writtenName == output.name) return "";
  if (failed || (stopped_ && !output.wrotePacket)) {
    RemoveFile(output.writtenName);
    return "";
  }
  const std::string problem = ReplaceFile(output.writtenName, output.name);
  if (problem.empty()) return "";
  return output.name + ": " + problem + "; the converted file is kept as " + output.writtenName;
}

// "libfaac" is gone from the libraries: the native AAC encoder stands in.
// Builds without "libxvid" use the native MPEG-4 encoder with the XviD tag.
const AVCodec* TConversion::FindEncoder(const std::string& name, AVMediaType type, bool& tagXvid) {
  std::string wanted = name;
  tagXvid = false;
  if (wanted == "libfaac") wanted = "aac";
  const AVCodec* codec = AV.avcodec_find_encoder_by_name(wanted.c_str());
  if (codec == nullptr && wanted == "libxvid") {
    codec = AV.avcodec_find_encoder_by_name("mpeg4");
    tagXvid = true;
  }
  if (codec == nullptr) {
    detail_ = "no encoder named " + name;
    throw EAVError("Unknown Codec Name");
  }
  if (codec->type != type) {
    detail_ = name + " encodes " + AV.av_get_media_type_string(codec->type);
    throw EAVError("Invalid codec type");
  }
  return codec;
}

void TConversion::NewStream(TOutputFile& file, AVMediaType type) {
  AVFormatContext* context = file.context;
  AVStream* stream = AV.avformat_new_stream(context, nullptr);
  if (stream == nullptr) throw EAVError("Could not alloc stream");
  auto* ost = new TOutputStream;
  outputStreams_.push_back(ost);
  ost->file = static_cast<int>(&file - outputs_.data());
  ost->index = stream->index;
  ost->globalIndex = static_cast<int>(outputStreams_.size()) - 1;
  ost->type = type;
  ost->stream = stream;

  const TVideoOptions& video = options_.VideoOptions();
  const TAudioOptions& audio = options_.AudioOptions();
  const TSubtitleOptions& subtitle = options_.SubtitleOptions();
  const TMuxerOptions& muxer = options_.MuxerOptions();
  std::string encoderName;
  int codecTag = 0;
  std::string language;
  switch (type) {
    case AVMEDIA_TYPE_VIDEO:
      ost->copy = video.VideoStreamCopy();
      encoderName = video.EncoderVideoCodecName();
      codecTag = video.VideoCodecTag();
      language = video.VideoLanguage();
      break;
    case AVMEDIA_TYPE_AUDIO:
      ost->copy = audio.AudioStreamCopy();
      encoderName = audio.EncoderAudioCodecName();
      codecTag = audio.AudioCodecTag();
      language = audio.AudioLanguage();
      break;
    default:
      ost->copy = subtitle.SubtitleStreamCopy();
      encoderName = subtitle.SubtitleCodecName();
      codecTag = subtitle.SubtitleCodecTag();
      language = subtitle.SubtitleLanguage();
      break;
  }

  bool tagXvid = false;
  if (!ost->copy) {
    if (encoderName.empty()) {
      const AVCodecID id = AV.av_guess_codec(context->oformat, nullptr, context->url, nullptr, type);
      ost->codec = AV.avcodec_find_encoder(id);
    } else {
      ost->codec = FindEncoder(encoderName, type, tagXvid);
    }
    ost->encoder = AV.avcodec_alloc_context3(ost->codec);
    if (ost->encoder == nullptr) throw EAVError("Could not alloc stream");
    ost->encoding = true;
  }
  const TStrings& filters = type == AVMEDIA_TYPE_VIDEO   ? muxer.VideoBitstreamFilters()
                            : type == AVMEDIA_TYPE_AUDIO ? muxer.AudioBitstreamFilters()
                                                         : muxer.SubtitleBitstreamFilters();
  SetupBitstreamFilters(*ost, filters);
  // Only where the container knows the tag as MPEG-4 (AVI, not MP4).
  if (codecTag == 0 && tagXvid && context->oformat->codec_tag != nullptr &&
      AV.av_codec_get_id(context->oformat->codec_tag, MKTAG('X', 'V', 'I', 'D')) == AV_CODEC_ID_MPEG4)
    codecTag = MKTAG('X', 'V', 'I', 'D');
  stream->codecpar->codec_tag = static_cast<unsigned>(codecTag);

  if (ost->encoder != nullptr) {
    AVCodecContext* encoder = ost->encoder;
    encoder->codec_tag = static_cast<unsigned>(codecTag);
    encoder->thread_count = options_.ThreadCount();
    const bool formatWantsGlobal = (context->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    if (type == AVMEDIA_TYPE_VIDEO) {
      const int globalHeader = video.VideoGlobalHeader();
      if ((formatWantsGlobal && globalHeader == 0) || (globalHeader & 1))
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if (globalHeader & 2) encoder->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
      SetupVideoEncoder(*ost);
    } else if (type == AVMEDIA_TYPE_AUDIO) {
      if (formatWantsGlobal) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      SetupAudioEncoder(*ost);
    } else {
      if (formatWantsGlobal) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      converter_.SetContextOptions(&ost->encoderOptions, AVMEDIA_TYPE_SUBTITLE,
                                   AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
    }
  }
  if (!Trim(language).empty()) AV.av_dict_set(&stream->metadata, "language", Trim(language).c_str(), 0);
}

void TConversion::SetupVideoEncoder(TOutputStream& ost) {
  const TVideoOptions& video = options_.VideoOptions();
  AVCodecContext* encoder = ost.encoder;
  converter_.SetContextOptions(&ost.encoderOptions, AVMEDIA_TYPE_VIDEO,
                               AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
  AVRational rate{video.FrameRate().num(), video.FrameRate().den()};
  if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
  if (ost.codec != nullptr && ost.codec->supported_framerates != nullptr && !video.ForceFPS())
    rate = ost.codec->supported_framerates[AV.av_find_nearest_q_idx(rate, ost.codec->supported_framerates)];
  // MPEG-4 part 2 cannot code a time base finer than 1/65535.
  if (ost.codec != nullptr && ost.codec->id == AV_CODEC_ID_MPEG4 && rate.num > 65535)
    AV.av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
  encoder->framerate = rate;
  encoder->time_base = AVRational{rate.den, rate.num};
  encoder->width = frameWidth_;
  encoder->height = frameHeight_;
  encoder->pix_fmt = static_cast<AVPixelFormat>(video.FramePixFormat());
  if (ost.codec != nullptr && ost.codec->id == AV_CODEC_ID_DVVIDEO) FitDvSystem(ost, rate);
  if (video.IntraOnly()) encoder->gop_size = 0;
  if (video.VideoQscale() != 0 || video.SameQuality()) {
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = static_cast<int>(std::nearbyint(FF_QP2LAMBDA * video.VideoQscale()));
  }
  const auto copyMatrix = [](const TVideoOptions::Matrix& values) {
    auto* matrix = static_cast<uint16_t*>(AV.av_malloc(sizeof(uint16_t) * 64));
    if (matrix != nullptr) std::copy(values.begin(), values.end(), matrix);
    return matrix;
  };
  if (!video.IntraMatrix().Empty()) encoder->intra_matrix = copyMatrix(video.IntraMatrixValues());
  if (!video.InterMatrix().Empty()) encoder->inter_matrix = copyMatrix(video.InterMatrixValues());
  encoder->intra_dc_precision = video.IntraDcPrecision() - 8;
  // The encoders of today keep no motion-estimation threshold of that name;
  // the nearest is the score below which the zero vector ends the search.
  if (video.MeThreshold() != 0) encoder->mv0_threshold = video.MeThreshold();
  if (options_.DoPSNR()) encoder->flags |= AV_CODEC_FLAG_PSNR;
  if (video.Pass() == 1) encoder->flags |= AV_CODEC_FLAG_PASS1;
  if (video.Pass() == 2) encoder->flags |= AV_CODEC_FLAG_PASS2;
  // The rate control's buffer starts three quarters full unless an option
  // says otherwise: avcodec_open2 sets that once the options, the buffer size
  // among them, are in.
}

namespace {

// A DV system has one frame size and rate and one pixel format; a size may
// have several systems, told apart by their pixel formats.
constexpr AVPixelFormat kDvFormats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV411P, AV_PIX_FMT_YUV422P};
// The standard-definition sizes, for outputs that name none.
constexpr int kDvSizes[][2] = {{720, 576}, {720, 480}};

double RateDistance(const AVDVProfile* system, AVRational rate) {
  return std::abs(RationalToDouble(AVRational{system->time_base.den, system->time_base.num}) - RationalToDouble(rate));
}

// The system of a frame size: the one in the pixel format asked for, else
// the one whose frame rate is nearest to `rate` (the first of equals); null
// when DV has no such size.
const AVDVProfile* DvSystemOfSize(int width, int height, int format, AVRational rate) {
  if (format >= 0)
    if (const AVDVProfile* system = AV.av_dv_codec_profile2(width, height, static_cast<AVPixelFormat>(format), rate))
      return system;
  const AVDVProfile* best = nullptr;
  for (const AVPixelFormat candidate : kDvFormats) {
    const AVDVProfile* system = AV.av_dv_codec_profile2(width, height, candidate, rate);
    if (system != nullptr && (best == nullptr || RateDistance(system, rate) < RateDistance(best, rate))) best = system;
  }
  return best;
}

}  // namespace

// The DV encoder takes only its systems' pictures: the system that fits the
// frame size asked for (or, with none asked, the one nearest to the source's
// frame rate) sets the encoder's size, rate and pixel format. The filter
// graph scales and converts to them and the video sync fits the rate. A size
// that no system has is left for the encoder to refuse.
void TConversion::FitDvSystem(TOutputStream& ost, AVRational rate) {
  const TVideoOptions& video = options_.VideoOptions();
  const AVDVProfile* system = nullptr;
  if (video.FrameWidth() != 0 && video.FrameHeight() != 0) {
    system = DvSystemOfSize(frameWidth_, frameHeight_, requestedPixFormat_, rate);
  } else {
    for (const auto& size : kDvSizes) {
      const AVDVProfile* candidate = DvSystemOfSize(size[0], size[1], requestedPixFormat_, rate);
      if (candidate != nullptr && (system == nullptr || RateDistance(candidate, rate) < RateDistance(system, rate)))
        system = candidate;
    }
  }
  if (system == nullptr) return;
  AVCodecContext* encoder = ost.encoder;
  encoder->time_base = system->time_base;
  encoder->framerate = AVRational{system->time_base.den, system->time_base.num};
  encoder->width = ost.fixedWidth = system->width;
  encoder->height = ost.fixedHeight = system->height;
  encoder->pix_fmt = system->pix_fmt;
  ost.fixedFormat = system->pix_fmt;
}

void TConversion::SetupAudioEncoder(TOutputStream& ost) {
  const TAudioOptions& audio = options_.AudioOptions();
  AVCodecContext* encoder = ost.encoder;
  converter_.SetContextOptions(&ost.encoderOptions, AVMEDIA_TYPE_AUDIO,
                               AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
  if (audio.AudioQScale() > TAudioOptions::kNoQScale) {
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = static_cast<int>(std::nearbyint(FF_QP2LAMBDA * audio.AudioQScale()));
  }
}

void TConversion::SetupBitstreamFilters(TOutputStream& ost, const TStrings& names) {
  for (int i = 0; i < names.Count(); ++i) {
    const std::string name = Trim(names[i]);
    const AVBitStreamFilter* filter = name.empty() ? nullptr : AV.av_bsf_get_by_name(name.c_str());
    AVBSFContext* context = nullptr;
    if (filter == nullptr || AV.av_bsf_alloc(filter, &context) < 0) {
      converter_.OnMainThread([name] { MainThread().ShowErrorMessage("Invalid BitstreamFilter " + name); });
      continue;
    }
    ost.bitstreamFilters.push_back(context);
  }
}

// The chapters that overlap the converted range, moved by the start offset.
int TConversion::CopyChapters(TInputFile& input, TOutputFile& output) {
  AVFormatContext* source = input.context;
  AVFormatContext* target = output.context;
  for (unsigned i = 0; i < source->nb_chapters; ++i) {
    const AVChapter* chapter = source->chapters[i];
    // Inputs start at 0 after the start offset; chapters keep absolute times.
    const int64_t offset = AV.av_rescale_q(-input.tsOffset, MicrosecondTimeBase, chapter->time_base);
    const bool limited = options_.RecordingTime() != TAVConvertOptions::kNoRecordingLimit;
    const int64_t limit = limited ? AV.av_rescale_q(options_.RecordingTime(), MicrosecondTimeBase, chapter->time_base)
                                  : INT64_MAX;
    if (chapter->end <= offset) continue;  // nothing of it is left
    if (limited && chapter->start > limit + offset) break;
    auto* copy = static_cast<AVChapter*>(AV.av_mallocz(sizeof(AVChapter)));
    if (copy == nullptr) return AVERROR(ENOMEM);
    copy->id = chapter->id;
    copy->time_base = chapter->time_base;
    copy->start = std::max<int64_t>(0, chapter->start - offset);
    copy->end = std::min(limit, chapter->end - offset);
    AV.av_dict_copy(&copy->metadata, chapter->metadata, 0);
    auto* chapters = static_cast<AVChapter**>(
        AV.av_realloc(target->chapters, sizeof(AVChapter*) * (target->nb_chapters + 1)));
    if (chapters == nullptr) {
      AV.av_dict_free(&copy->metadata);
      AV.av_free(copy);
      return AVERROR(ENOMEM);
    }
    target->chapters = chapters;
    target->chapters[target->nb_chapters++] = copy;
  }
  return 0;
}

// ---- files --------------------------------------------------------------------------

bool SameFile(const std::string& a, const std::string& b) {
  if (a.rfind("stream:", 0) == 0 || b.rfind("stream:", 0) == 0) return a == b;
  std::error_code error;
  const std::filesystem::path first = PathOf(a), second = PathOf(b);
  if (std::filesystem::exists(first, error) && std::filesystem::exists(second, error) &&
      std::filesystem::equivalent(first, second, error))
    return true;
  auto normal = [](const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ignored), ignored);
    std::u8string text = full.lexically_normal().u8string();
#ifdef _WIN32
    for (char8_t& c : text)
      if (c >= u8'A' && c <= u8'Z') c = static_cast<char8_t>(c - u8'A' + u8'a');
#endif
    return text;
  };
  return normal(first) == normal(second);
}

bool CreateFolderOf(const std::string& name) {
  const std::filesystem::path folder = PathOf(name).parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error;
}

void RemoveFile(const std::string& name) {
  std::error_code error;
  std::filesystem::remove(PathOf(name), error);
}

bool IsReplaceableFile(const std::string& name) {
  // "scheme:rest" names a protocol; a single letter before the colon is a
  // drive.
  const size_t colon = name.find(':');
  if (colon != std::string::npos && colon > 1 &&
      std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
      }))
    return false;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathOf(name), error);
  return status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular;
}

std::string WriteProblemOfExisting(const std::string& name) {
  std::error_code error;
  if (!std::filesystem::exists(PathOf(name), error)) return "";
  // Opened for writing without emptying it.
  errno = 0;
#ifdef _WIN32
  std::FILE* file = _wfopen(PathOf(name).c_str(), L"r+b");
#else
  std::FILE* file = std::fopen(PathOf(name).c_str(), "r+b");
#endif
  if (file == nullptr) return std::generic_category().message(errno != 0 ? errno : EACCES);
  std::fclose(file);
  return "";
}

std::string TemporaryNameFor(const std::string& name) {
  for (int n = 0;; ++n) {
    const std::string candidate = name + (n == 0 ? "" : "." + std::to_string(n)) + ".part";
    std::error_code error;  // a name that cannot be looked at fails when opened
    if (!std::filesystem::exists(PathOf(candidate), error)) return candidate;
  }
}

std::string ReplaceFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(PathOf(from), PathOf(to), error);
  return error ? error.message() : "";
}

}  // namespace lv
