/*
 * Checks the conversion option set: the defaults of a fresh set, which values Assign copies and
 * which it leaves alone, the refusal of a pass outside 0 to 2, the checks on the two 64-entry
 * matrices, and codec options kept as one line per key. Two tables of Option records, built by
 * macros from a getter name, a default text and a value other than the default, drive the default
 * and Assign tests. Each getter turns its value into text with the Show overloads, so values of
 * every type compare as strings. Each test installs its own call queue as the main thread; it
 * gathers the error messages the setters show, and NewErrors hands out only the ones not yet seen.
 */
#include "AVConvertOptions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "MainThread.h"

namespace {

using lv::TAVConvertOptions;
using lv::TStrings;
using lv::TVideoOptions;

// Compared whole against what the main thread gathered, so any change in wording fails the tests.
constexpr char kPassMessage[] = "pass number can be only 0, 1 or 2";
constexpr char kCountMessage[] = "matrix element count should be equal 64";
constexpr char kElementMessage[] = "Invalid matrix element";

// Joins the lines with "|" inside brackets: {"a", "b"} gives "[a|b]" and an empty list gives "[]",
// which is the default text of every list option in the tables.
std::string Show(const TStrings& lines) {
  std::string text;
  for (const std::string& line : lines.Lines()) text += (text.empty() ? "" : "|") + line;
  return "[" + text + "]";
}

// A 30000/1001 rate shows as "30000/1001"; a fresh set's rate shows as "25/1".
std::string Show(const lv::TRational& rate) { return std::to_string(rate.num()) + "/" + std::to_string(rate.den()); }

// Each scale is written as file:stream*factor followed by ";", so {0, 1, 2.0} gives
// "0:1*2.000000;" because std::to_string prints six decimals. An empty vector gives "", the
// default text of InputTSScale.
std::string Show(const std::vector<lv::TInputTSScale>& scales) {
  std::string text;
  for (const lv::TInputTSScale& scale : scales)
    text += std::to_string(scale.fileIndex) + ":" + std::to_string(scale.streamIndex) + "*" +
            std::to_string(scale.factor) + ";";
  return text;
}

template <typename T>
std::string Show(const T& value) {
  // bool must be tested before is_integral, which is also true for bool; otherwise a flag would
  // print as "1" rather than "true".
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    // Enums show as their int value, so sfS16 is compared by number.
    return std::to_string(static_cast<int>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_floating_point_v<T>) {
    // %g keeps six significant digits and drops trailing zeros: 0.1f prints as "0.1", -99999 as
    // "-99999" and 3.5f as "3.5", matching the default texts.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  } else {
    // Any other type must convert to std::string; a type that cannot does not compile.
    return value;
  }
}

// A matrix list, and whether the parsed values the encoder would get agree
// with it.
std::string ShowMatrix(const TStrings& lines, const TVideoOptions::Matrix& values) {
  // Only as many values as there are lines are checked, so an empty list passes whatever the
  // values hold. Each value is printed with std::to_string, so a line written as "01" would count
  // as differing.
  for (int i = 0; i < lines.Count(); ++i)
    if (std::to_string(values[static_cast<size_t>(i)]) != lines[i]) return Show(lines) + " (values differ)";
  return Show(lines);
}

// 64 matrix lines counting up from first.
TStrings Numbers(int first) {
  TStrings lines;
  // Numbers(1) gives "1" to "64" and Numbers(101) gives "101" to "164".
  for (int i = 0; i < TVideoOptions::kMatrixSize; ++i) lines.Add(std::to_string(first + i));
  return lines;
}

lv::TRational Rational(int num, int den) {
  lv::TRational rate;
  rate.SetNum(num);
  rate.SetDen(den);
  return rate;
}

// One option: its default as text, a setter to a value other than the
// default, and its current value as text.
struct Option {
  const char* name;
  std::string defaultText;
  // Must move the value away from its default; the Assign test checks this before copying.
  std::function<void(TAVConvertOptions&)> set;
  std::function<std::string(const TAVConvertOptions&)> get;
};

// #name becomes the label and Set##name the setter. Values that contain commas are wrapped in
// parentheses so the macro sees them as one argument.
#define LV_ROOT(name, defaultText, value)                                        \
  Option{#name, defaultText, [](TAVConvertOptions& o) { o.Set##name(value); }, \
         [](const TAVConvertOptions& o) { return Show(o.name()); }}
// The label becomes "Group.Name", and the value is read through the group accessor on both sides.
#define LV_GROUP(group, name, defaultText, value)                                                    \
  Option{#group "." #name, defaultText, [](TAVConvertOptions& o) { o.group().Set##name(value); }, \
         [](const TAVConvertOptions& o) { return Show(o.group().name()); }}
// An unset matrix has no lines, so its default text is "[]". The getter also checks that the
// parsed values agree with the lines.
#define LV_MATRIX(name, first)                                                                     \
  Option{"VideoOptions." #name, "[]", [](TAVConvertOptions& o) { o.VideoOptions().Set##name(Numbers(first)); }, \
         [](const TAVConvertOptions& o) {                                                          \
           return ShowMatrix(o.VideoOptions().name(), o.VideoOptions().name##Values());            \
         }}

// What Assign copies: the persisted values, and the video group's pixel
// format, discard level and fixed frame rate.
const std::vector<Option> kCopied = {
    LV_ROOT(MetaData, "[]", (TStrings{"title=Clip", "author=Me"})),
    LV_ROOT(CodecOptions, "[]", (TStrings{"g=250"})),
    LV_ROOT(OutputFormat, "", "mp4"),
    LV_ROOT(InputFormat, "", "avi"),
    LV_ROOT(StartTime, "0", 1500000),
    LV_ROOT(RecordingTime, "9223372036854775807", 60000000),
    LV_ROOT(ThreadCount, "1", 4),
    LV_ROOT(StreamMaps, "[]", (TStrings{"0=1", "0=0"})),
    LV_GROUP(AudioOptions, AudioChannels, "0", 2),
    LV_GROUP(AudioOptions, AudioSampleRate, "0", 44100),
    LV_GROUP(AudioOptions, AudioVolume, "256", 512),
    LV_GROUP(AudioOptions, AudioSyncMethod, "0", 1),
    LV_GROUP(AudioOptions, AudioDisable, "false", true),
    LV_GROUP(AudioOptions, AudioSampleFmt, "0", lv::sfS16),
    LV_GROUP(AudioOptions, AudioStreamCopy, "false", true),
    LV_GROUP(AudioOptions, EncoderAudioCodecName, "", "libmp3lame"),
    LV_GROUP(AudioOptions, DecoderAudioCodecName, "", "mp3"),
    LV_GROUP(AudioOptions, AudioCodecTag, "0", 0x55),
    LV_GROUP(AudioOptions, AudioLanguage, "", "chi"),
    LV_GROUP(AudioOptions, AudioQScale, "-99999", 3.5f),
    LV_GROUP(AudioOptions, AudioDriftThreshold, "0.1", 0.25f),
    LV_GROUP(AudioOptions, Bitrate, "0", 128000),
    LV_GROUP(AudioOptions, MaxFrames, "2147483647", 1000),
    LV_GROUP(SubtitleOptions, SubtitleLanguage, "", "eng"),
    LV_GROUP(SubtitleOptions, SubtitleCodecName, "", "mov_text"),
    LV_GROUP(SubtitleOptions, SubtitleDisable, "false", true),
    LV_GROUP(SubtitleOptions, SubtitleStreamCopy, "false", true),
    LV_GROUP(SubtitleOptions, SubtitleCodecTag, "0", 7),
    LV_GROUP(VideoOptions, FrameWidth, "0", 640),
    LV_GROUP(VideoOptions, FrameHeight, "0", 480),
    LV_GROUP(VideoOptions, EncoderVideoCodecName, "", "libx264"),
    LV_GROUP(VideoOptions, DecoderVideoCodecName, "", "h264"),
    LV_GROUP(VideoOptions, VideoDisable, "false", true),
    LV_GROUP(VideoOptions, VideoStreamCopy, "false", true),
    LV_GROUP(VideoOptions, VideoCodecTag, "0", 0x44495658),
    LV_GROUP(VideoOptions, VideoLanguage, "", "jpn"),
    LV_GROUP(VideoOptions, VideoGlobalHeader, "0", 3),
    LV_GROUP(VideoOptions, IntraOnly, "false", true),
    LV_GROUP(VideoOptions, VideoQscale, "0", 2.5f),
    LV_GROUP(VideoOptions, SameQuality, "false", true),
    LV_GROUP(VideoOptions, VideoRcOverrideString, "", "0,100,-2"),
    LV_GROUP(VideoOptions, IntraDcPrecision, "8", 10),
    LV_GROUP(VideoOptions, VideoSyncMethod, "-1", 2),
    LV_GROUP(VideoOptions, TopFieldFirst, "-1", 1),
    LV_GROUP(VideoOptions, ForceFPS, "false", true),
    LV_MATRIX(IntraMatrix, 1),
    LV_MATRIX(InterMatrix, 100),
    LV_GROUP(VideoOptions, FrameRate, "25/1", Rational(30000, 1001)),
    LV_GROUP(VideoOptions, FrameAspectRatio, "0", 1.75f),
    LV_GROUP(VideoOptions, MeThreshold, "0", 5),
    LV_GROUP(VideoOptions, Deinterlace, "false", true),
    LV_GROUP(VideoOptions, Pass, "0", 2),
    LV_GROUP(VideoOptions, MaxFrames, "2147483647", 300),
    LV_GROUP(VideoOptions, Bitrate, "0", 800000),
    LV_GROUP(VideoOptions, ForceKeyFrames, "[]", (TStrings{"0", "10"})),
    LV_GROUP(VideoOptions, FramePixFormat, "-1", 0),
    LV_GROUP(VideoOptions, VideoDiscard, "0", 8),
    LV_GROUP(VideoOptions, FixedFrameRate, "false", true),
    LV_GROUP(MuxerOptions, MuxPreload, "0.5", 0.2f),
    LV_GROUP(MuxerOptions, MuxMaxDelay, "0.7", 1.5f),
    LV_GROUP(MuxerOptions, AudioBitstreamFilters, "[]", (TStrings{"aac_adtstoasc"})),
    LV_GROUP(MuxerOptions, SubtitleBitstreamFilters, "[]", (TStrings{"mov2textsub"})),
    LV_GROUP(MuxerOptions, VideoBitstreamFilters, "[]", (TStrings{"h264_mp4toannexb", "dump_extra"})),
    LV_GROUP(GrabOptions, VideoChannel, "0", 3),
    LV_GROUP(GrabOptions, VideoStandard, "", "PAL"),
    LV_GROUP(GrabOptions, InputSync, "false", true),
    LV_GROUP(FilterOptions, VideoFilters, "", "hflip"),
};

// The root's engine options: Assign leaves them as they are.
const std::vector<Option> kKept = {
    LV_ROOT(ProgramID, "0", 3),
    LV_ROOT(LoopInput, "false", true),
    LV_ROOT(RateEmu, "false", true),
    LV_ROOT(DoPSNR, "false", true),
    LV_ROOT(LoopOutput, "-1", 0),
    LV_ROOT(DtsDeltaThreshold, "50", 10.0f),
    LV_ROOT(SwsFlags, "4", 1),
    LV_ROOT(RecTimestamp, "0", 1234),
    LV_ROOT(LimitFileSize, "0", 1 << 20),
    LV_ROOT(ShortTest, "false", true),
    LV_ROOT(MaxDataFrames, "2147483647", 10),
    LV_ROOT(CopyInitialNonkeyframes, "false", true),
    LV_ROOT(InputTSOffset, "0", -500),
    LV_ROOT(CopyTS, "false", true),
    LV_ROOT(InputTSScale, "", (std::vector<lv::TInputTSScale>{{0, 1, 2.0}})),
    LV_ROOT(AudioSize, "0", 4096),
    LV_ROOT(VideoSize, "0", int64_t{5} << 32),
};

#undef LV_ROOT
#undef LV_GROUP
#undef LV_MATRIX

// Each test owns the main thread it installs, and TearDown clears it again so no later code points
// at this destroyed member.
class AVConvertOptions : public ::testing::Test {
protected:
  void SetUp() override {
    mainThread_.SetQuiet(true);
    lv::SetMainThread(&mainThread_);
  }
  void TearDown() override { lv::SetMainThread(nullptr); }
  // The error messages shown since the last call.
  std::vector<std::string> NewErrors() {
    // The queue keeps every message. seen_ counts those already returned, so with three messages
    // and seen_ at 1 the call returns the last two and sets seen_ to 3.
    std::vector<std::string> all = mainThread_.ErrorMessages();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  lv::CallQueueMainThread mainThread_;
  size_t seen_ = 0;
};

TEST_F(AVConvertOptions, FreshSetHasTheDefaults) {
  const TAVConvertOptions options;
  // Every default text must match exactly, including limits such as 9223372036854775807 and
  // 2147483647.
  for (const std::vector<Option>* table : {&kCopied, &kKept})
    for (const Option& option : *table) EXPECT_EQ(option.get(options), option.defaultText) << option.name;
}

TEST_F(AVConvertOptions, AssignCopiesEveryPersistedValueAndKeepsTheEngineOptions) {
  TAVConvertOptions source;
  for (const Option& option : kCopied) {
    option.set(source);
    // Without this check, an option whose setter left the default in place would make the copy
    // check below pass without testing anything.
    ASSERT_NE(option.get(source), option.defaultText) << option.name << " is set to its default";
  }
  TAVConvertOptions receiver;
  // The kept options are moved off their defaults and their values saved first, so the check can
  // tell "left alone" apart from "reset".
  for (const Option& option : kKept) option.set(receiver);
  std::vector<std::string> kept;
  for (const Option& option : kKept) kept.push_back(option.get(receiver));

  receiver.Assign(source);

  for (const Option& option : kCopied) EXPECT_EQ(option.get(receiver), option.get(source)) << option.name;
  for (size_t i = 0; i < kKept.size(); ++i) EXPECT_EQ(kKept[i].get(receiver), kept[i]) << kKept[i].name;
  // Assign must copy the values without going through any setter that would show an error.
  EXPECT_TRUE(NewErrors().empty());
}

TEST_F(AVConvertOptions, PassOutsideZeroToTwoIsRefusedAndTheOldValueStays) {
  TVideoOptions video;
  video.SetPass(1);
  // 3 and -1 are each refused with one message, and the 1 set before stays in force.
  video.SetPass(3);
  video.SetPass(-1);
  EXPECT_EQ(video.Pass(), 1);
  EXPECT_EQ(NewErrors(), (std::vector<std::string>{kPassMessage, kPassMessage}));
}

// Pointers to members let one loop run the same checks on the intra and the inter matrix.
struct MatrixSide {
  const char* name;
  void (TVideoOptions::*set)(const TStrings&);
  const TStrings& (TVideoOptions::*lines)() const;
  const TVideoOptions::Matrix& (TVideoOptions::*values)() const;
};

const MatrixSide kMatrices[] = {
    {"intra", &TVideoOptions::SetIntraMatrix, &TVideoOptions::IntraMatrix, &TVideoOptions::IntraMatrixValues},
    {"inter", &TVideoOptions::SetInterMatrix, &TVideoOptions::InterMatrix, &TVideoOptions::InterMatrixValues},
};

TEST_F(AVConvertOptions, MatrixNeeds64Numbers) {
  for (const MatrixSide& side : kMatrices) {
    SCOPED_TRACE(side.name);
    TVideoOptions video;
    TStrings short63 = Numbers(1);
    short63.Delete(63);
    TStrings long65 = Numbers(1);
    long65.Add("65");
    (video.*side.set)(short63);
    (video.*side.set)(long65);
    // Both the 63-line and the 65-line list are refused, so with nothing set before, the lines
    // stay empty.
    EXPECT_TRUE((video.*side.lines)().Empty());
    EXPECT_EQ(NewErrors(), (std::vector<std::string>{kCountMessage, kCountMessage}));

    (video.*side.set)(Numbers(1));
    EXPECT_EQ(ShowMatrix((video.*side.lines)(), (video.*side.values)()), Show(Numbers(1)));
    (video.*side.set)(short63);
    EXPECT_EQ(ShowMatrix((video.*side.lines)(), (video.*side.values)()), Show(Numbers(1)));
    EXPECT_EQ(NewErrors(), (std::vector<std::string>{kCountMessage}));
  }
}

TEST_F(AVConvertOptions, MatrixWithABadNumberIsRefusedAndTheOneInForceStaysWhole) {
  for (const MatrixSide& side : kMatrices) {
    TVideoOptions video;
    (video.*side.set)(Numbers(1));
    // Non-integers, an empty line, letters, trailing letters, zero, a negative number and a value
    // above 65535 are each refused.
    for (const char* bad : {"1.5", "", "x", "12a", "0", "-3", "65536"}) {
      SCOPED_TRACE(std::string(side.name) + " '" + bad + "'");
      TStrings refused = Numbers(101);
      refused.Set(9, bad);
      (video.*side.set)(refused);
      EXPECT_EQ(NewErrors(), (std::vector<std::string>{kElementMessage}));
      // The values of the first nine lines must not leak into the matrix
      // the encoder still gets.
      EXPECT_EQ(ShowMatrix((video.*side.lines)(), (video.*side.values)()), Show(Numbers(1)));
    }

    TStrings padded = Numbers(101);
    // Surrounding spaces and a plus sign are accepted, and 65535 is the largest value the test
    // accepts.
    padded.Set(9, " +65535 ");
    (video.*side.set)(padded);
    EXPECT_EQ((video.*side.values)()[9], 65535);
    // Index 10 holds 101 + 10 = 111, showing that the whole list past the padded entry was parsed.
    EXPECT_EQ((video.*side.values)()[10], 111);
    (video.*side.set)(TStrings{});  // no custom matrix
    EXPECT_TRUE((video.*side.lines)().Empty());
    EXPECT_TRUE(NewErrors().empty());
  }
}

TEST_F(AVConvertOptions, AdvancedOptionSetsOneLinePerKey) {
  TAVConvertOptions options;
  options.SetAdvancedOption("mbd", "rd");
  options.SetAdvancedOption("level", "40");
  // A key that is set again keeps its place: "level=41" replaces "level=40" as the second line. A
  // new key with an empty value is added as "flags=".
  options.SetAdvancedOption("level", "41");
  options.SetAdvancedOption("flags", "");
  EXPECT_EQ(options.CodecOptions(), (TStrings{"mbd=rd", "level=41", "flags="}));
  // An empty value for a key that is already present removes its line.
  options.SetAdvancedOption("mbd", "");
  EXPECT_EQ(options.CodecOptions(), (TStrings{"level=41", "flags="}));
}

}  // namespace
