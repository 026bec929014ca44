/*
 * Turns stored profile settings into conversion options and keeps them in an owning list. Custom
 * audio and video profiles save and load their fields under keys that end in the profile's index,
 * and when applied they write encoder names, format, size, bitrates and name=value advanced
 * options into a TAVConvertOptions. Target profiles (VCD, SVCD, DVD, DV) set fixed sizes, rates
 * and bitrates for pal or another system. The x264 profile fills encoder options from a preset
 * table. Each profile holds a back pointer to the TAVProfileList that owns it, which Index,
 * SetIndex and Extract use and keep up to date.
 */
#include "AVProfile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "AVConvertOptions.h"
#include "AVConverter.h"
#include "IniFile.h"
#include "ffmpeg.h"

namespace lv {

// A custom profile's video encoder ordinal indexes these labels. The table's size (9) is also the
// bound that InTable checks before kVideoCodecs in ApplyTo is indexed in the same order.
const std::array<const char*, 9> kVideoEncoderLabels = {"H263",       "H264",     "MPEG4", "WMV2", "MPEG2VIDEO",
                                                        "MSMPEGV3",   "RV20",     "XVID",  "FLV"};
// Same ordinals as kAudioCodecs in TAVCustomAudioProfile::ApplyTo; the size (8) bounds the audio
// encoder check.
const std::array<const char*, 8> kAudioEncoderLabels = {"AAC", "WMAV2",     "AC3", "MP2",
                                                        "MP3", "PCM_S16LE", "RA1", "AMR_NB"};
// Ordinal 0 (NONE) makes ApplyTo set no output format; the other 17 pair with kFormats by
// position.
const std::array<const char*, 18> kFormatLabels = {"NONE", "RM",  "MP4", "ASF",  "AVI", "3GP",  "3GP2", "FLV", "MOV",
                                                   "PSP",  "IPOD", "SVCD", "VCD", "VOB", "DVD", "WEBM", "AC3", "MKV"};
// Same ordinals as kRates in FrameRateFraction and kValues in FrameRateValue; "Original" keeps the
// source rate.
const std::array<const char*, 8> kFrameRateLabels = {"Original", "14.99", "20", "23.97", "24", "25", "29.97", "30"};
// ApplyTo gives 1 channel for mono1 and 2 for any other value.
const std::array<const char*, 2> kChannelLabels = {"mono", "stereo"};

// An entry's position is its TAVFrameSize ordinal, as FrameSize returns it; "Original" is 0x0.
// 852x480 appears twice, and FrameSize finds the wvga entry first.
const std::array<TFrameSizeEntry, 39> kFrameSizes = {{
    {"Original", 0, 0},
    {"ntsc(720x480)", 720, 480},
    {"pal(720x576)", 720, 576},
    {"352x240", 352, 240},
    {"240x240)", 240, 240},
    {"368x208", 368, 208},
    {"spal(768x576)", 768, 576},
    {"720x406", 720, 406},
    {"480x320", 480, 320},
    {"sqcif(128x96)", 128, 96},
    {"qcif(176x144)", 176, 144},
    {"cif(352x288)", 352, 288},
    {"4cif(704x576)", 704, 576},
    {"16cif(1408x1152)", 1408, 1152},
    {"qqvga(160x120)", 160, 120},
    {"qvga(320x240)", 320, 240},
    {"vga(640x480)", 640, 480},
    {"svga(800x600)", 800, 600},
    {"xga(1024x768)", 1024, 768},
    {"uxga(1600x1200)", 1600, 1200},
    {"qxga(2048x1536)", 2048, 1536},
    {"sxga(1280x1024)", 1280, 1024},
    {"qsxga(2560x2048)", 2560, 2048},
    {"hsxga(5120x4096)", 5120, 4096},
    {"wvga(852x480)", 852, 480},
    {"wxga(1366x678)", 1366, 768},
    {"wsxga(1600x1024)", 1600, 1024},
    {"wuxga(1920x1200)", 1920, 1200},
    {"woxga(2560x1600)", 2560, 1600},
    {"wqsxga(3200x2048)", 3200, 2048},
    {"wquxga(3840x2400)", 3840, 2400},
    {"whsxga(6400x4096)", 6400, 4096},
    {"whuxga(7680x4800)", 7680, 4800},
    {"cga(320x200)", 320, 200},
    {"ega(640x350)", 640, 350},
    {"hd480(852x480)", 852, 480},
    {"hd720(1280x720)", 1280, 720},
    {"hd1080(1920x1080)", 1920, 1080},
    {"1440x1080", 1440, 1080},
}};

namespace {

// The array is used only for its size N: the check passes for ordinals 0 to N-1, so with the 9
// video labels ordinal 9 or -1 fails.
template <typename Enum, size_t N>
bool InTable(Enum value, const std::array<const char*, N>&) {
  const int ordinal = static_cast<int>(value);
  return ordinal >= 0 && ordinal < static_cast<int>(N);
}

// Ordinals outside an enumeration can only come from a damaged Profiles.ini.
[[noreturn]] void OrdinalOutOfRange(const char* what, int ordinal) {
  // For example: "Assertion failed (AVProfile): format ordinal 20 out of range".
  throw std::logic_error(std::string("Assertion failed (AVProfile): ") + what + " ordinal " +
                         std::to_string(ordinal) + " out of range");
}

// Lines as one comma-separated text; a line holding a comma, a quote, a space
// or another control character, or an empty line, is quoted with inner
// quotes doubled.
std::string CommaText(const TStrings& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    // The byte is compared as unsigned, so bytes above 127 need no quotes. For example, a b
    // becomes "a b" and say "hi" becomes "say ""hi""".
    const bool quote = line.empty() || std::any_of(line.begin(), line.end(), [](char c) {
                         return static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',';
                       });
    // A comma goes before every item but the first, so an empty list gives an empty text.
    if (i > 0) text += ',';
    if (!quote) {
      text += line;
      continue;
    }
    text += '"';
    for (char c : line) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }
  return text;
}

// The reverse: items are separated by commas or by unquoted spaces; a quoted
// item may hold both.
TStrings FromCommaText(const std::string& text) {
  TStrings lines;
  // A NUL byte is not blank, so it stays inside an unquoted item.
  const auto isBlank = [](char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && isBlank(text[i])) ++i;
  while (i < n) {
    std::string item;
    // A doubled quote adds one quote to the item and the next quote ends it. Without a closing
    // quote the item runs to the end of the text.
    if (text[i] == '"') {
      ++i;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != ',' && !isBlank(text[i])) item += text[i++];
    }
    // Items can be empty: "a,,b" gives a, an empty item and b. A trailing comma adds nothing, so
    // "a," gives only a.
    lines.Add(item);
    while (i < n && isBlank(text[i])) ++i;
    // Only one comma is taken between items; a second comma starts an empty item on the next pass.
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && isBlank(text[i])) ++i;
    }
  }
  return lines;
}

// For example, Key("Description", 3) is "Description3".
std::string Key(const char* name, int index) { return name + std::to_string(index); }

// kbit/s as the option set's bit/s, rounded half to even (12.2 kbit/s is
// 12200 bit/s). A damaged Profiles.ini can hold any number: the result is
// held to what the option set holds, and a text that is not a number gives 0.
int BitsPerSecond(double kbits) {
  const double bits = std::nearbyint(kbits * 1000);
  // NaN is tested before the clamp because std::clamp would pass NaN through to the int cast.
  // Infinities clamp to the int limits, as 1e9 kbit/s does.
  if (std::isnan(bits)) return 0;
  return static_cast<int>(std::clamp(bits, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

// Original is {0, 0}, and ApplyTo takes a zero denominator as "keep the source rate". For example,
// 23.97 is 24000/1001. An out-of-range ordinal also gives {0, 0}.
TFrameRateValue FrameRateFraction(TCustomFrameRate rate) {
  static constexpr TFrameRateValue kRates[] = {{0, 0},   {15000, 1001}, {20, 1}, {24000, 1001},
                                               {24, 1},  {25, 1},       {30000, 1001}, {30, 1}};
  const int ordinal = static_cast<int>(rate);
  return ordinal >= 0 && ordinal < 8 ? kRates[ordinal] : TFrameRateValue{0, 0};
}

// ntsc gives 30000/1001 (about 29.97) and film 24000/1001. pal, and any value the switch does not
// name, fall through to 25/1.
TFrameRateValue TargetFrameRate(TAVTarget target) {
  switch (target) {
    case TAVTarget::ntsc: return {30000, 1001};
    case TAVTarget::film: return {24000, 1001};
    case TAVTarget::pal: break;
  }
  return {25, 1};
}

// ---- TAVProfile ------------------------------------------------------------------

bool TAVProfile::ApplyTo(TAVConverter& converter) const { return ApplyTo(converter.ConvertOptions()); }

// Finds the profile by pointer in its owning list; -1 when it belongs to no list.
int TAVProfile::Index() const {
  if (list_ == nullptr) return -1;
  const auto& profiles = list_->profiles_;
  for (size_t i = 0; i < profiles.size(); ++i)
    if (profiles[i].get() == this) return static_cast<int>(i);
  return -1;
}

// Does nothing outside a list. The position is clamped, so in a list of 3, SetIndex(10) moves the
// profile to 2 and SetIndex(-1) to 0. The profile is taken out before it is put back, so the other
// profiles keep their order.
void TAVProfile::SetIndex(int position) {
  const int current = Index();
  if (current < 0) return;
  auto& profiles = list_->profiles_;
  position = std::clamp(position, 0, static_cast<int>(profiles.size()) - 1);
  if (position == current) return;
  std::unique_ptr<TAVProfile> self = std::move(profiles[static_cast<size_t>(current)]);
  profiles.erase(profiles.begin() + current);
  profiles.insert(profiles.begin() + position, std::move(self));
}

// The three keys every profile has. The custom profiles call this first and then write their own
// keys.
void TAVProfile::WriteToIni(TIniFile& ini, int index) const {
  ini.WriteString(kProfileSection, Key("Description", index), description_);
  ini.WriteString(kProfileSection, Key("Extension", index), extension_);
  ini.WriteString(kProfileSection, Key("Category", index), category_);
}

void TAVProfile::ReadFromIni(const TIniFile& ini, int index) {
  // Each current value is the default, so a key missing from the ini leaves its field as it was.
  description_ = ini.ReadString(kProfileSection, Key("Description", index), description_);
  extension_ = ini.ReadString(kProfileSection, Key("Extension", index), extension_);
  category_ = ini.ReadString(kProfileSection, Key("Category", index), category_);
}

// ---- custom audio and video ------------------------------------------------------

bool TAVCustomAudioProfile::ApplyTo(TAVConvertOptions& options) const {
  // An audio profile turns video and subtitles off. The video subclass turns video back on after
  // calling this.
  options.VideoOptions().SetVideoDisable(true);
  options.SubtitleOptions().SetSubtitleDisable(true);
  TAudioOptions& audio = options.AudioOptions();
  // With stream copy, the encoder, format, bitrate, sample rate, channels and advanced options are
  // all left as they were.
  if (audio.AudioStreamCopy()) return true;

  // "libfaac" and "libxvid" are the names profiles have always used; the
  // engine picks the encoders that stand in for them in this build.
  static const char* const kAudioCodecs[] = {"libfaac", "wmav2",     "ac3",      "mp2",
                                             "libmp3lame", "pcm_s16le", "real_144", "libopencore_amrnb"};
  // Checked before kAudioCodecs is indexed, so an ordinal read unchecked from the ini throws
  // instead of reading past the table.
  if (!InTable(audioEncoder_, kAudioEncoderLabels)) OrdinalOutOfRange("audio encoder", static_cast<int>(audioEncoder_));
  // For example, ordinal 4 (MP3) selects "libmp3lame".
  audio.SetEncoderAudioCodecName(kAudioCodecs[static_cast<int>(audioEncoder_)]);

  // Pairs with kFormatLabels by position, so MKV gives "matroska" and 3GP2 gives "3g2".
  static const char* const kFormats[] = {"",     "rm",   "mp4", "asf", "avi", "3gp", "3g2",  "flv", "mov",
                                         "psp",  "ipod", "svcd", "vcd", "vob", "dvd", "webm", "ac3", "matroska"};
  if (!InTable(format_, kFormatLabels)) OrdinalOutOfRange("format", static_cast<int>(format_));
  // F_NONE leaves the format to the target file's extension.
  if (format_ != TCustomAVFormat::F_NONE) options.SetOutputFormat(kFormats[static_cast<int>(format_)]);

  // audioBitrate_ is in kbit/s, so 128 becomes 128000.
  audio.SetBitrate(BitsPerSecond(audioBitrate_));
  audio.SetAudioSampleRate(sampleRate_);
  audio.SetAudioChannels(audioChannels_ == TCustomAudioChannels::mono1 ? 1 : 2);

  // options_ holds name=value lines. They are passed in list order after the fixed settings.
  for (int i = 0; i < options_.Count(); ++i) options.SetAdvancedOption(options_.Names(i), options_.ValueFromIndex(i));
  return true;
}

void TAVCustomAudioProfile::WriteToIni(TIniFile& ini, int index) const {
  TAVProfile::WriteToIni(ini, index);
  // Written as false here. The video subclass writes it again as true after calling this, so that
  // order has to stay.
  ini.WriteBool(kProfileSection, Key("IsVideo", index), false);
  ini.WriteInteger(kProfileSection, Key("SampleRate", index), sampleRate_);
  ini.WriteInteger(kProfileSection, Key("AudioEncoder", index), static_cast<int>(audioEncoder_));
  ini.WriteInteger(kProfileSection, Key("AudioChannels", index), static_cast<int>(audioChannels_));
  // A float, because kbit/s can be fractional (12.2).
  ini.WriteFloat(kProfileSection, Key("AudioBitrate", index), audioBitrate_);
  ini.WriteInteger(kProfileSection, Key("Format", index), static_cast<int>(format_));
  // Stored as one comma text that ReadFromIni splits again with FromCommaText.
  ini.WriteString(kProfileSection, Key("Options", index), CommaText(options_));
}

void TAVCustomAudioProfile::ReadFromIni(const TIniFile& ini, int index) {
  TAVProfile::ReadFromIni(ini, index);
  sampleRate_ = ini.ReadInteger(kProfileSection, Key("SampleRate", index), sampleRate_);
  // Cast without a range check. ApplyTo and the name functions test the ordinal before they use
  // it.
  audioEncoder_ = static_cast<TCustomAudioEncoder>(
      ini.ReadInteger(kProfileSection, Key("AudioEncoder", index), static_cast<int>(audioEncoder_)));
  audioChannels_ = static_cast<TCustomAudioChannels>(
      ini.ReadInteger(kProfileSection, Key("AudioChannels", index), static_cast<int>(audioChannels_)));
  audioBitrate_ = ini.ReadFloat(kProfileSection, Key("AudioBitrate", index), audioBitrate_);
  format_ = static_cast<TCustomAVFormat>(ini.ReadInteger(kProfileSection, Key("Format", index), static_cast<int>(format_)));
  // The default is the current list as comma text, so a missing key keeps the current options.
  options_ = FromCommaText(ini.ReadString(kProfileSection, Key("Options", index), CommaText(options_)));
}

// Looks up the stored width and height. A size that is not in the table, or 0x0, gives fsOriginal.
TAVFrameSize TAVCustomVideoProfile::FrameSize() const {
  for (size_t i = 0; i < kFrameSizes.size(); ++i)
    if (kFrameSizes[i].width == frameWidth_ && kFrameSizes[i].height == frameHeight_)
      return static_cast<TAVFrameSize>(i);
  return TAVFrameSize::fsOriginal;
}

bool TAVCustomVideoProfile::ApplyTo(TAVConvertOptions& options) const {
  // The audio part runs first and turns video off, so video must be turned back on below. The base
  // result is what this returns.
  const bool result = TAVCustomAudioProfile::ApplyTo(options);
  TVideoOptions& video = options.VideoOptions();
  video.SetVideoDisable(false);

  // By position: MSMPEGV3 is "msmpeg4" and XVID is "libxvid".
  static const char* const kVideoCodecs[] = {"h263",     "libx264", "mpeg4",   "wmv2", "mpeg2video",
                                             "msmpeg4",  "rv20",    "libxvid", "flv"};
  if (!InTable(videoEncoder_, kVideoEncoderLabels)) OrdinalOutOfRange("video encoder", static_cast<int>(videoEncoder_));
  video.SetEncoderVideoCodecName(kVideoCodecs[static_cast<int>(videoEncoder_)]);
  switch (videoEncoder_) {
    // H264 first takes the settings of a default TAVX264Profile, then pass 1, rd macroblock
    // decision and level 41.
    case TCustomVideoEncoder::H264: {
      TAVX264Profile x264;
      x264.ApplyTo(options);
      video.SetPass(1);
      options.SetAdvancedOption("mbd", "rd");
      options.SetAdvancedOption("level", "41");
      break;
    }
    // These encoders do not take several threads.
    case TCustomVideoEncoder::H263:
    case TCustomVideoEncoder::WMV2:
    case TCustomVideoEncoder::RV20:
    case TCustomVideoEncoder::FLV:
      options.SetThreadCount(1);
      break;
    default:
      break;
  }

  // A zero (Original) dimension keeps the source's size.
  if (frameWidth_ > 0) video.SetFrameWidth(frameWidth_);
  if (frameHeight_ > 0) video.SetFrameHeight(frameHeight_);
  video.SetBitrate(BitsPerSecond(videoBitrate_));
  // Only AR4_3 sets an aspect; any other value leaves it as it was.
  if (frameAspectRatio_ == TAVAspectRatio::AR4_3) video.SetFrameAspectRatio(4.0f / 3.0f);
  video.SetPass(pass_);
  // Original gives a zero denominator and keeps the source rate. Ordinal 6 (29.97), for example,
  // sets 30000/1001.
  const TFrameRateValue rate = FrameRateFraction(frameRate_);
  if (rate.den != 0) {
    video.FrameRate().SetNum(rate.num);
    video.FrameRate().SetDen(rate.den);
  }
  return result;
}

void TAVCustomVideoProfile::WriteToIni(TIniFile& ini, int index) const {
  TAVCustomAudioProfile::WriteToIni(ini, index);
  // Replaces the false that the audio part has just written.
  ini.WriteBool(kProfileSection, Key("IsVideo", index), true);
  ini.WriteInteger(kProfileSection, Key("FrameWidth", index), frameWidth_);
  ini.WriteInteger(kProfileSection, Key("FrameHeight", index), frameHeight_);
  ini.WriteInteger(kProfileSection, Key("VideoEncoder", index), static_cast<int>(videoEncoder_));
  // Stored as the ordinal of the label table, not as frames per second.
  ini.WriteInteger(kProfileSection, Key("FrameRate", index), static_cast<int>(frameRate_));
  ini.WriteInteger(kProfileSection, Key("VideoBitrate", index), videoBitrate_);
}

void TAVCustomVideoProfile::ReadFromIni(const TIniFile& ini, int index) {
  TAVCustomAudioProfile::ReadFromIni(ini, index);
  frameWidth_ = ini.ReadInteger(kProfileSection, Key("FrameWidth", index), frameWidth_);
  frameHeight_ = ini.ReadInteger(kProfileSection, Key("FrameHeight", index), frameHeight_);
  videoEncoder_ = static_cast<TCustomVideoEncoder>(
      ini.ReadInteger(kProfileSection, Key("VideoEncoder", index), static_cast<int>(videoEncoder_)));
  frameRate_ =
      static_cast<TCustomFrameRate>(ini.ReadInteger(kProfileSection, Key("FrameRate", index), static_cast<int>(frameRate_)));
  videoBitrate_ = ini.ReadInteger(kProfileSection, Key("VideoBitrate", index), videoBitrate_);
}

// ---- target profiles -------------------------------------------------------------

namespace {

// A disc or tape system has one frame rate, whatever the source's.
void SetTargetRate(TVideoOptions& video, TAVTarget target) {
  const TFrameRateValue rate = TargetFrameRate(target);
  video.FrameRate().SetNum(rate.num);
  video.FrameRate().SetDen(rate.den);
  // Fixed, so the rate set here is used instead of the source's.
  video.SetFixedFrameRate(true);
}

// One target's values: sizes for pal and for the other systems, bitrates in bit/s, the sample
// rate, and advanced name/value pairs.
struct TargetSettings {
  const char* videoCodec;
  const char* audioCodec;
  const char* format;
  int palWidth, palHeight, ntscWidth, ntscHeight;
  int videoBitrate, audioBitrate, sampleRate;
  std::vector<std::pair<const char*, const char*>> advanced;
};

// Sets codecs and format, then the size and GOP length for the system, the fixed target rate, the
// bitrates, the advanced options and finally the sample rate.
void ApplyTarget(TAVConvertOptions& options, TAVTarget target, const TargetSettings& settings) {
  TVideoOptions& video = options.VideoOptions();
  TAudioOptions& audio = options.AudioOptions();
  video.SetEncoderVideoCodecName(settings.videoCodec);
  audio.SetEncoderAudioCodecName(settings.audioCodec);
  options.SetOutputFormat(settings.format);
  if (target == TAVTarget::pal) {
    video.SetFrameWidth(settings.palWidth);
    video.SetFrameHeight(settings.palHeight);
    // A GOP of 15 for pal and 18 for ntsc and film. Each call appends a line to the codec options.
    options.CodecOptions().Add("g=15");
  } else {
    video.SetFrameWidth(settings.ntscWidth);
    video.SetFrameHeight(settings.ntscHeight);
    options.CodecOptions().Add("g=18");
  }
  SetTargetRate(video, target);
  video.SetBitrate(settings.videoBitrate);
  audio.SetBitrate(settings.audioBitrate);
  for (const auto& [name, value] : settings.advanced) options.SetAdvancedOption(name, value);
  audio.SetAudioSampleRate(settings.sampleRate);
}

}  // namespace

// VCD: 352x288 for pal and 352x240 otherwise, video at a constant 1150 kbit/s (max and min rates
// equal), and mp2 at 224 kbit/s, 44.1 kHz, stereo.
bool TAVVcdProfile::ApplyTo(TAVConvertOptions& options) const {
  ApplyTarget(options, Target(),
              {"mpeg1video", "mp2", "vcd", 352, 288, 352, 240, 1150000, 224000, 44100,
               {{"maxrate", "1150000"}, {"minrate", "1150000"}, {"bufsize", "327680"}, {"packetsize", "2324"},
                {"muxrate", "1411200"}}});
  options.AudioOptions().SetAudioChannels(2);
  options.MuxerOptions().SetMuxPreload(0.44f);
  return true;
}

// SVCD: 480x576 for pal and 480x480 otherwise, 2040 kbit/s on average with at most 2516 kbit/s.
bool TAVSVcdProfile::ApplyTo(TAVConvertOptions& options) const {
  ApplyTarget(options, Target(),
              {"mpeg2video", "mp2", "svcd", 480, 576, 480, 480, 2040000, 224000, 44100,
               {{"maxrate", "2516000"}, {"minrate", "0"}, {"bufsize", "1835008"}, {"flags", "+scan_offset"},
                {"packetsize", "2324"}}});
  return true;
}

// DVD: 720x576 for pal and 720x480 otherwise, 6 Mbit/s video and ac3 at 448 kbit/s and 48 kHz.
bool TAVDvdProfile::ApplyTo(TAVConvertOptions& options) const {
  ApplyTarget(options, Target(),
              {"mpeg2video", "ac3", "dvd", 720, 576, 720, 480, 6000000, 448000, 48000,
               {{"maxrate", "9000000"}, {"minrate", "0"}, {"bufsize", "1835008"}, {"packetsize", "2048"},
                {"muxrate", "10080000"}}});
  return true;
}

// Sets no encoders, only the dv format, the size, the pixel format (4:2:0 for pal, 4:1:1
// otherwise), 48 kHz stereo and the fixed rate.
bool TAVDvProfile::ApplyTo(TAVConvertOptions& options) const {
  TVideoOptions& video = options.VideoOptions();
  options.SetOutputFormat("dv");
  if (Target() == TAVTarget::pal) {
    video.SetFrameWidth(720);
    video.SetFrameHeight(576);
    video.SetFramePixFormat(AV_PIX_FMT_YUV420P);
  } else {
    video.SetFrameWidth(720);
    video.SetFrameHeight(480);
    video.SetFramePixFormat(AV_PIX_FMT_YUV411P);
  }
  options.AudioOptions().SetAudioSampleRate(48000);
  options.AudioOptions().SetAudioChannels(2);
  SetTargetRate(video, Target());
  return true;
}

// Sets only the 4:2:2 pixel format and the fixed rate; size and format are left as they were.
bool TAVDv50Profile::ApplyTo(TAVConvertOptions& options) const {
  options.VideoOptions().SetFramePixFormat(AV_PIX_FMT_YUV422P);
  SetTargetRate(options.VideoOptions(), Target());
  return true;
}

// Only limits the conversion to one thread.
bool TAVImageProfile::ApplyTo(TAVConvertOptions& options) const {
  options.SetThreadCount(1);
  return true;
}

// ---- x264 ------------------------------------------------------------------------

bool TAVX264Profile::ApplyTo(TAVConvertOptions& options) const {
  // Option values as text; a nullptr field is not set at all.
  struct Preset {
    const char* partitions;
    const char* meMethod;
    const char* subq;
    const char* meRange;
    const char* bStrategy;
    const char* bf;  // nullptr: not set
    const char* refs;
    const char* directpred;
    const char* trellis;
    const char* cqp;
    const char* flags2;
    const char* wpredp;
  };
  // Eleven presets, indexed by preset_. The first six set bf and trellis but not cqp. The last
  // five set cqp to 0 and leave bf and trellis unset, and two of them also leave refs unset.
  static const Preset kPresets[] = {
      {"+parti8x8+parti4x4+partp8x8+partb8x8", "hex", "7", "16", "1", "3", "3", "1", "1", nullptr,
       "+mixed_refs+wpred+dct8x8+fastpskip+mbtree", "2"},
      {"-parti8x8-parti4x4-partp8x8-partp4x4-partb8x8", "dia", "2", "16", "1", "3", "1", "3", "0", nullptr,
       "-bpyramid-wpred-mixed_refs-dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partb8x8", "hex", "6", "16", "2", "3", "1", "3", "0", nullptr,
       "+wpred+dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partb8x8", "hex", "6", "16", "1", "3", "2", "3", "0", nullptr,
       "+wpred+dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partb8x8", "umh", "8", "16", "2", "3", "4", "3", "1", nullptr,
       "+wpred+mixed_refs+dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partp4x4+partb8x8", "tesa", "10", "24", "2", "3", "16", "3", "2", nullptr,
       "+wpred+mixed_refs+dct8x8-fastpskip+mbtree", "2"},
      {"-parti8x8+parti4x4+partp8x8-partp4x4-partb8x8", "hex", "3", "16", "1", nullptr, nullptr, "1", nullptr, "0",
       "+fastpskip+mbtree", "0"},
      {"-parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "hex", "5", "16", "1", nullptr, nullptr, "1", nullptr, "0",
       "+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "umh", "6", "16", "1", nullptr, "2", "1", nullptr, "0",
       "+dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "umh", "8", "16", "1", nullptr, "4", "1", nullptr, "0",
       "+mixed_refs+dct8x8+fastpskip+mbtree", "2"},
      {"+parti8x8+parti4x4+partp8x8+partp4x4-partb8x8", "esa", "8", "16", "1", nullptr, "16", "1", nullptr, "0",
       "+mixed_refs+dct8x8+fastpskip+mbtree", "2"},
  };
  const int ordinal = static_cast<int>(preset_);
  // Range check against the table's 11 entries before it is indexed.
  if (ordinal < 0 || ordinal >= static_cast<int>(std::size(kPresets))) OrdinalOutOfRange("preset", ordinal);
  const Preset& p = kPresets[ordinal];
  // Skips nullptr, so the options a preset leaves unset keep whatever they held.
  const auto set = [&options](const char* name, const char* value) {
    if (value != nullptr) options.SetAdvancedOption(name, value);
  };
  set("coder", "1");
  set("flags", "+loop");
  set("cmp", "+chroma");
  set("partitions", p.partitions);
  set("me_method", p.meMethod);
  set("subq", p.subq);
  set("me_range", p.meRange);
  set("g", "250");
  set("keyint_min", "25");
  set("sc_threshold", "40");
  set("i_qfactor", "0.71");
  set("b_strategy", p.bStrategy);
  set("qcomp", "0.6");
  set("qmin", "10");
  set("qmax", "51");
  set("qdiff", "4");
  set("bf", p.bf);
  set("refs", p.refs);
  set("directpred", p.directpred);
  set("trellis", p.trellis);
  set("cqp", p.cqp);
  set("flags2", p.flags2);
  set("wpredp", p.wpredp);
  return true;
}

// ---- list ------------------------------------------------------------------------

TAVProfileList::~TAVProfileList() { Clear(); }

// The first profile whose description matches exactly; nullptr when none does.
TAVProfile* TAVProfileList::FindByDescription(const std::string& description) const {
  for (const auto& profile : profiles_)
    if (profile->Description() == description) return profile.get();
  return nullptr;
}

// The list takes ownership. The returned reference stays valid while the list holds the profile,
// because the vector moves only the owning pointers.
TAVProfile& TAVProfileList::Add(std::unique_ptr<TAVProfile> profile) {
  if (profile == nullptr) throw std::invalid_argument("TAVProfileList::Add: no profile");
  TAVProfile& added = *profile;
  // The back pointer lets Index and SetIndex find the list.
  profile->list_ = this;
  profiles_.push_back(std::move(profile));
  return added;
}

// Gives ownership back and clears the back pointer, so Index then returns -1. nullptr when the
// profile is not in this list.
std::unique_ptr<TAVProfile> TAVProfileList::Extract(TAVProfile& profile) {
  for (auto it = profiles_.begin(); it != profiles_.end(); ++it) {
    if (it->get() == &profile) {
      std::unique_ptr<TAVProfile> taken = std::move(*it);
      profiles_.erase(it);
      taken->list_ = nullptr;
      return taken;
    }
  }
  return nullptr;
}

void TAVProfileList::ClearCustomProfiles() {
  // Walks from the back so that erasing does not shift entries not yet visited. The dynamic_cast
  // also matches video profiles, which derive from the audio profile.
  for (size_t i = profiles_.size(); i-- > 0;)
    if (dynamic_cast<TAVCustomAudioProfile*>(profiles_[i].get()) != nullptr) profiles_.erase(profiles_.begin() + static_cast<ptrdiff_t>(i));
}

void TAVProfileList::Clear() {
  // Last first, as they were added.
  while (!profiles_.empty()) profiles_.pop_back();
}

// The label for the encoder ordinal, or an empty text when the ordinal is out of range.
std::string VideoEncoderName(const TAVCustomVideoProfile& profile) {
  return InTable(profile.VideoEncoder(), kVideoEncoderLabels) ? kVideoEncoderLabels[static_cast<size_t>(profile.VideoEncoder())] : "";
}

std::string AudioEncoderName(const TAVCustomAudioProfile& profile) {
  return InTable(profile.AudioEncoder(), kAudioEncoderLabels) ? kAudioEncoderLabels[static_cast<size_t>(profile.AudioEncoder())] : "";
}

// For display: Original and out-of-range ordinals give 0.
double FrameRateValue(const TAVCustomVideoProfile& profile) {
  static constexpr double kValues[] = {0, 14.99, 20, 23.97, 24, 25, 29.97, 30};
  const int ordinal = static_cast<int>(profile.FrameRate());
  return ordinal >= 0 && ordinal < 8 ? kValues[ordinal] : 0;
}

// IsVideo chooses the class, and a missing key gives an audio profile, which LoadFromIni then
// fills from the keys at that index.
std::unique_ptr<TAVProfile> ReadCustomProfile(const TIniFile& ini, int index) {
  std::unique_ptr<TAVProfile> profile;
  if (ini.ReadBool(kProfileSection, Key("IsVideo", index), false))
    profile = std::make_unique<TAVCustomVideoProfile>();
  else
    profile = std::make_unique<TAVCustomAudioProfile>();
  profile->LoadFromIni(ini, index);
  return profile;
}

}  // namespace lv
