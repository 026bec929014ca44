/*
 * Runs whole conversions through the converter and checks the results by reading the written files
 * back with the media libraries. Each test fills a TAVConverter with input files, output files and
 * options, and attaches an Events record that counts the converter's callbacks and keeps its log.
 * It then calls Convert and pumps the shared call-queue main thread until Running() turns false.
 * ReadBack reopens the output and lists its format, streams, chapters, title and per-stream packet
 * counts. Queue() installs that main thread and must run before any converter is built, so each
 * test calls it first, directly or through SetUp.
 */
#include "AVConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVInput.h"
#include "MainThread.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

using lv::TAVConverter;
using lv::TAVConvertOptions;
using lv::test::MediaPath;
using lv::test::TempPath;

// Built once, on first use, by the static initialiser and never deleted, so it outlives every
// converter. The failure test reads the error boxes it keeps through ErrorMessages().
lv::CallQueueMainThread& Queue() {
  static lv::CallQueueMainThread* queue = [] {
    auto* made = new lv::CallQueueMainThread;
    made->SetQuiet(true);
    lv::SetMainThread(made);
    return made;
  }();
  return *queue;
}

// Building the path from a u8string makes std::filesystem take the bytes as UTF-8, which the test
// with Chinese file names relies on.
std::filesystem::path Utf8Path(const std::string& name) { return std::filesystem::path(std::u8string(name.begin(), name.end())); }

// Opening at the end (std::ios::ate) lets tellg give the size in one step. A file that cannot be
// opened gives "", the same as an empty file.
std::string FileBytes(const std::string& name) {
  std::ifstream in(Utf8Path(name), std::ios::binary | std::ios::ate);
  if (!in) return "";
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// The error_code overload keeps this from throwing; a path whose state cannot be read counts as
// absent.
bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(Utf8Path(name), ignored);
}

// What the events of one conversion said.
struct Events {
  // One counter per callback kind; a finished conversion should raise exactly one of complete,
  // stopped or failed, which Endings sums.
  int progress = 0, complete = 0, stopped = 0, failed = 0;
  std::string failure;
  std::string log;
  // Lets a test act from inside the progress callback, for example to pause or stop the converter
  // there.
  std::function<void(TAVConverter&)> onProgress;

  // The lambdas capture this, so an Events must stay at the same address for as long as the
  // converter can call back. The parallel test sizes its vector before attaching and never grows
  // it, which keeps the addresses fixed.
  void Attach(TAVConverter& converter) {
    converter.OnProgress = [this](TAVConverter& sender) {
      ++progress;
      if (onProgress) onProgress(sender);
    };
    converter.OnComplete = [this](TAVConverter&) { ++complete; };
    converter.OnStopped = [this](TAVConverter&) { ++stopped; };
    converter.OnFailed = [this](TAVConverter&, const std::string& message) {
      ++failed;
      failure = message;
    };
    // The log level is ignored; each line ends with "\n", so the failure test can search the whole
    // log for the failure message.
    converter.OnLog = [this](TAVConverter&, int, const std::string& text) { log += text + "\n"; };
  }
  int Endings() const { return complete + stopped + failed; }
};

// Returns false only when the timeout passes with the converter still running. The events are then
// not checked at all.
bool ConvertAndWait(TAVConverter& converter, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  converter.Convert();
  return Queue().WaitFor([&converter] { return !converter.Running(); }, timeout);
}

// An output read back: its streams and whether every packet could be read.
struct StreamInfo {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  std::string codec;
  int width = 0, height = 0, channels = 0, sampleRate = 0;
  // Zero wherever the field does not apply, such as width for an audio stream. packets is filled
  // by ReadBack's read loop.
  int64_t packets = 0;
};

struct MediaInfo {
  // True only when the read loop reached AVERROR_EOF, that is, when every packet could be read.
  bool readable = false;
  std::string format;
  double duration = 0;
  std::vector<StreamInfo> streams;
  std::vector<std::pair<double, std::string>> chapters;  // start seconds, title
  std::string title;

  // Gives the first stream of that type, or nullptr when the file has none.
  const StreamInfo* Find(AVMediaType type) const {
    for (const StreamInfo& stream : streams)
      if (stream.type == type) return &stream;
    return nullptr;
  }
};

// If the open fails, the default info comes back with readable false. If stream probing fails, the
// context is still closed and readable stays false.
MediaInfo ReadBack(const std::string& name) {
  MediaInfo info;
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return info;
  if (lv::AV.avformat_find_stream_info(context, nullptr) >= 0) {
    info.format = context->iformat->name;
    // The container duration is in microseconds, so 2,000,000 gives 2.0 s; an unknown duration
    // gives 0.
    info.duration = context->duration != AV_NOPTS_VALUE ? static_cast<double>(context->duration) / 1e6 : 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
      const AVCodecParameters* parameters = context->streams[i]->codecpar;
      StreamInfo stream;
      stream.type = parameters->codec_type;
      stream.codec = lv::AV.avcodec_get_name(parameters->codec_id);
      stream.width = parameters->width;
      stream.height = parameters->height;
      stream.channels = parameters->ch_layout.nb_channels;
      stream.sampleRate = parameters->sample_rate;
      info.streams.push_back(stream);
    }
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
      const AVChapter* chapter = context->chapters[i];
      const AVDictionaryEntry* title = lv::AV.av_dict_get(chapter->metadata, "title", nullptr, 0);
      // The start is scaled by the chapter's own time base. With a time base of 1/1000, a start of
      // 1000 gives 1.0 s.
      info.chapters.emplace_back(static_cast<double>(chapter->start) * lv::RationalToDouble(chapter->time_base),
                                 title != nullptr ? title->value : "");
    }
    if (const AVDictionaryEntry* title = lv::AV.av_dict_get(context->metadata, "title", nullptr, 0))
      info.title = title->value;
    AVPacket* packet = lv::AV.av_packet_alloc();
    int result = 0;
    while ((result = lv::AV.av_read_frame(context, packet)) >= 0) {
      // Packets whose stream index lies beyond the streams listed above are read but not counted.
      if (packet->stream_index < static_cast<int>(info.streams.size()))
        ++info.streams[static_cast<size_t>(packet->stream_index)].packets;
      lv::AV.av_packet_unref(packet);
    }
    lv::AV.av_packet_free(&packet);
    // Any read error other than end of file leaves readable false.
    info.readable = result == AVERROR_EOF;
  }
  lv::CloseAVInput(&context);
  return info;
}

class AVConverterTest : public ::testing::Test {
protected:
  // Calls Queue() before the converter is built so that the main thread already exists.
  void SetUp() override {
    Queue();
    converter = std::make_unique<TAVConverter>();
    events.Attach(*converter);
  }
  // Only the input goes through MediaPath; callers pass outputs already resolved with TempPath.
  void Setup(const std::string& input, const std::string& output) {
    converter->InputFiles().Add(MediaPath(input));
    converter->OutputFiles().Add(output);
  }
  TAVConvertOptions& Options() { return converter->ConvertOptions(); }

  std::unique_ptr<TAVConverter> converter;
  Events events;
};

// ---- conversions end to end --------------------------------------------------------

struct ConversionCase {
  const char* name;
  const char* input;
  const char* output;
  std::function<void(TAVConvertOptions&)> options;
  // The demuxer's name as ReadBack reports it, which for MP4 is the whole comma-separated family
  // list.
  const char* format;  // as the libraries name it when reading back
  const char* videoCodec;  // "" = no video stream
  const char* audioCodec;  // "" = no audio stream
  // Checked only when the output has a video stream.
  int width, height;
  // Bounds in seconds on the read-back container duration.
  double minDuration, maxDuration;
};

// Each case uses its own converter and Events rather than the fixture's, so the counts start at
// zero every time.
TEST_F(AVConverterTest, ConvertsWithEachOptionSet) {
  const ConversionCase cases[] = {
      {"MPEG-4 and MP3 in AVI", "clip.mp4", "xvid.avi",
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetEncoderVideoCodecName("libxvid");
         o.VideoOptions().SetBitrate(800000);
         o.AudioOptions().SetEncoderAudioCodecName("libmp3lame");
         o.AudioOptions().SetBitrate(128000);
       },
       "avi", "mpeg4", "mp3", 640, 360, 1.8, 2.3},
      {"H.264 and AAC in MP4, scaled", "clip.avi", "h264.mp4",
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetEncoderVideoCodecName("libx264");
         o.VideoOptions().SetFrameWidth(160);
         o.VideoOptions().SetFrameHeight(120);
         o.AudioOptions().SetEncoderAudioCodecName("libfaac");
         o.SetAdvancedOption("g", "25");
       },
       "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 160, 120, 1.8, 2.3},
      {"audio only", "tone.wav", "tone.mp3",
       [](TAVConvertOptions& o) { o.AudioOptions().SetEncoderAudioCodecName("libmp3lame"); }, "mp3", "", "mp3", 0,
       0, 1.8, 2.3},
      {"a time range", "clip.avi", "range.mp4",
       [](TAVConvertOptions& o) {
         // Times are in microseconds: start 0.5 s into the clip and keep 1 s, so the expected
         // duration is 0.85 to 1.15 s.
         o.SetStartTime(500000);
         o.SetRecordingTime(1000000);
       },
       "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 320, 240, 0.85, 1.15},
      {"a filter text", "clip.avi", "crop.avi",
       [](TAVConvertOptions& o) { o.FilterOptions().SetVideoFilters("crop=160:100:0:0,hflip"); }, "avi", "mpeg4",
       "mp3", 160, 100, 1.8, 2.3},
      {"stream copy with metadata", "clip.mp4", "copy.mkv",
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetVideoStreamCopy(true);
         o.AudioOptions().SetAudioStreamCopy(true);
         o.MetaData().Add("title=Lumivarta");
       },
       "matroska,webm", "h264", "aac", 640, 360, 1.8, 2.3},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(c.output);
    one.InputFiles().Add(MediaPath(c.input));
    one.OutputFiles().Add(output);
    c.options(one.ConvertOptions());
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_EQ(seen.complete, 1) << seen.failure << seen.log;
    EXPECT_EQ(seen.Endings(), 1);
    const MediaInfo info = ReadBack(output);
    EXPECT_TRUE(info.readable);
    EXPECT_EQ(info.format, c.format);
    EXPECT_GE(info.duration, c.minDuration);
    EXPECT_LE(info.duration, c.maxDuration);
    const StreamInfo* video = info.Find(AVMEDIA_TYPE_VIDEO);
    const StreamInfo* audio = info.Find(AVMEDIA_TYPE_AUDIO);
    ASSERT_EQ(video != nullptr, *c.videoCodec != '\0');
    ASSERT_EQ(audio != nullptr, *c.audioCodec != '\0');
    if (video != nullptr) {
      EXPECT_EQ(video->codec, c.videoCodec);
      EXPECT_EQ(video->width, c.width);
      EXPECT_EQ(video->height, c.height);
      // Expects about 25 video packets per second: a 2.0 s output should hold 50 packets, give or
      // take 3.
      EXPECT_NEAR(static_cast<double>(video->packets), info.duration * 25, 3);
    }
    if (audio != nullptr) {
      EXPECT_EQ(audio->codec, c.audioCodec);
      EXPECT_EQ(audio->channels, 2);
      EXPECT_GT(audio->packets, 10);
    }
    // Only the stream copy case checks the title and that copying kept exactly as many video
    // packets as the source has.
    if (std::string(c.output) == "copy.mkv") {
      EXPECT_EQ(info.title, "Lumivarta");
      EXPECT_EQ(video->packets, ReadBack(MediaPath(c.input)).Find(AVMEDIA_TYPE_VIDEO)->packets);
    }
  }
}

// The %03d pattern numbers the frames from 1, so a limit of 5 frames writes frame001 to frame005
// and no frame006.
TEST_F(AVConverterTest, WritesAnImageSequence) {
  Setup("clip.avi", TempPath("frame%03d.png"));
  Options().VideoOptions().SetMaxFrames(5);
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.complete, 1) << events.failure;
  for (const char* name : {"frame001.png", "frame005.png"}) {
    const MediaInfo info = ReadBack(TempPath(name));
    ASSERT_TRUE(info.readable) << name;
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->codec, "png");
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->width, 320);
  }
  EXPECT_FALSE(Exists(TempPath("frame006.png")));
}

// With a 1 s start, the chapter named "Two" should begin the output at 0 and the next chapter at
// 1.0 s. An earlier chapter must not reach the output, and the output should last about 2 s.
TEST_F(AVConverterTest, ChaptersFollowTheStartOffset) {
  const std::string output = TempPath("chapters.mkv");
  Setup("chapters.mkv", output);
  Options().SetStartTime(1000000);
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  const MediaInfo info = ReadBack(output);
  ASSERT_EQ(info.chapters.size(), 2u);
  EXPECT_NEAR(info.chapters[0].first, 0.0, 0.01);
  EXPECT_EQ(info.chapters[0].second, "Two");
  EXPECT_NEAR(info.chapters[1].first, 1.0, 0.01);
  EXPECT_NEAR(info.duration, 2.0, 0.2);
}

TEST_F(AVConverterTest, TakesTheVideoStreamWithMostFramesAndWorksWithChinesePaths) {
  const std::string output = TempPath("输出 文件.avi");
  Setup("two-video.mkv", output);
  // Replaces the first input with a file whose name holds Chinese characters and spaces, so both
  // ends of the conversion use such paths.
  converter->InputFiles().Set(0, MediaPath("测试 视频.avi"));
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.complete, 1) << events.failure;
  EXPECT_TRUE(ReadBack(output).readable);

  // A second converter on the file with two video streams; the stream it should pick is the one
  // 320 pixels wide.
  TAVConverter picker;
  Events seen;
  seen.Attach(picker);
  const std::string picked = TempPath("picked.avi");
  picker.InputFiles().Add(MediaPath("two-video.mkv"));
  picker.OutputFiles().Add(picked);
  ASSERT_TRUE(ConvertAndWait(picker));
  ASSERT_EQ(seen.complete, 1) << seen.failure;
  const MediaInfo info = ReadBack(picked);
  ASSERT_NE(info.Find(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->width, 320);
}

// The source changes picture size partway through; the output should keep 320x240 and still hold
// at least 45 packets.
TEST_F(AVConverterTest, APictureSizeChangeKeepsTheOutputSize) {
  const std::string output = TempPath("sizechange.avi");
  Setup("sizechange.ts", output);
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure << events.log;
  const MediaInfo info = ReadBack(output);
  ASSERT_TRUE(info.readable);
  const StreamInfo* video = info.Find(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 240);
  EXPECT_GE(video->packets, 45);
}

// ---- progress, times, pause and stop -----------------------------------------------

TEST_F(AVConverterTest, ReportsProgressTimesAndSizes) {
  const std::string output = TempPath("progress.avi");
  Setup("clip.mp4", output);
  // An interval of 0 makes the converter report every step, which gives the test more than 20
  // progress values to check.
  converter->SetProgressInterval(0);
  std::vector<int> seen;
  events.onProgress = [&seen](TAVConverter& sender) { seen.push_back(sender.Progress()); };
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  EXPECT_GT(seen.size(), 20u);
  // The values must never go down and must end at exactly 100.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(converter->Progress(), 100);
  EXPECT_NEAR(converter->Duration(), 2.0, 0.1);
  EXPECT_EQ(converter->TargetFileSize(), static_cast<int64_t>(FileBytes(output).size()));
  EXPECT_EQ(converter->SourceFileSize(), static_cast<int64_t>(FileBytes(MediaPath("clip.mp4")).size()));
  EXPECT_GT(converter->Bitrate(), 10);
  EXPECT_GE(converter->LastTime(), converter->StartTime());
  EXPECT_GT(converter->StartTime(), 0);
  // After completion no time is left and the state is back to csNone.
  EXPECT_EQ(converter->GetLeftTime(), 0);
  EXPECT_EQ(converter->State(), lv::csNone);
}

// Progress is the converted duration over the window from the start time to the end of the source,
// or over the recording time when one is set. A 10 s start in a 60 s source leaves 50 s, so 25 s
// converted gives 50. A 20 s recording with 5 s converted gives 25. A window of zero or less gives
// 0 with an unknown left time, and 61 s of 60 s is capped at 100.
TEST(AVConverterProgress, ArithmeticOfTheTimeWindow) {
  Queue();
  struct Case {
    int64_t start, recording;
    double duration, converted;
    int progress;
    int64_t left;
  } const cases[] = {
      {0, TAVConvertOptions::kNoRecordingLimit, 0, 0, 0, TAVConverter::kUnknownLeftTime},  // nothing known
      {0, TAVConvertOptions::kNoRecordingLimit, 60, 15, 25, 0},
      {10000000, TAVConvertOptions::kNoRecordingLimit, 60, 25, 50, 0},  // a 50 s window
      {0, 20000000, 60, 5, 25, 0},                                       // the recording time is the window
      {60000000, TAVConvertOptions::kNoRecordingLimit, 60, 1, 0, TAVConverter::kUnknownLeftTime},  // empty window
      {70000000, TAVConvertOptions::kNoRecordingLimit, 60, 1, 0, TAVConverter::kUnknownLeftTime},  // negative one
      {0, TAVConvertOptions::kNoRecordingLimit, 60, 61, 100, 0},
  };
  for (const Case& c : cases) {
    TAVConverter converter;
    converter.ConvertOptions().SetStartTime(c.start);
    converter.ConvertOptions().SetRecordingTime(c.recording);
    converter.SetDuration(c.duration);
    converter.SetConvertedDuration(c.converted);
    EXPECT_EQ(converter.Progress(), c.progress) << c.start << " " << c.duration << " " << c.converted;
    EXPECT_EQ(converter.GetLeftTime(), c.left);
  }
}

// clock() counts process CPU time on POSIX systems but wall time on Windows, so the CPU check
// below runs only off Windows.
double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Pauses from inside the progress callback once 0.3 s has been converted. It then checks that the
// paused conversion neither advances nor spins the CPU, and that resuming lets it finish with
// exactly one ending.
TEST_F(AVConverterTest, PauseWaitsIdleAndResumeFinishes) {
  Setup("clip.mp4", TempPath("paused.avi"));
  converter->SetProgressInterval(0);
  bool paused = false;
  events.onProgress = [&paused](TAVConverter& sender) {
    if (!paused && sender.ConvertedDuration() > 0.3) {
      sender.Pause();
      paused = true;
    }
  };
  // A pause before Convert must leave the state at csNone.
  converter->Pause();  // before the stage begins: nothing
  EXPECT_EQ(converter->State(), lv::csNone);
  converter->Convert();
  ASSERT_TRUE(Queue().WaitFor([&paused] { return paused; }, std::chrono::seconds(60)));
  EXPECT_EQ(converter->State(), lv::csPaused);
  const double at = converter->ConvertedDuration();
  const double cpu = ProcessCpuSeconds();
  // The predicate never holds, so this just pumps the queue for 500 ms.
  Queue().WaitFor([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(converter->ConvertedDuration(), at);
#ifndef _WIN32
  EXPECT_LT(ProcessCpuSeconds() - cpu, 0.2);  // no busy wait
#else
  (void)cpu;
#endif
  converter->Resume();
  converter->Resume();  // while running: nothing
  ASSERT_TRUE(Queue().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60)));
  EXPECT_EQ(events.complete, 1) << events.failure;
  EXPECT_EQ(events.Endings(), 1);
}

// Stopping at 0.5 s should end with one stopped event and a readable output between 0.4 and 1.5 s
// long.
TEST_F(AVConverterTest, StopLeavesAShorterCompleteFile) {
  const std::string output = TempPath("stopped.mp4");
  Setup("clip.avi", output);
  converter->SetProgressInterval(0);
  events.onProgress = [](TAVConverter& sender) {
    if (sender.ConvertedDuration() > 0.5) {
      sender.Pause();
      sender.Stop();  // a stop while paused ends the conversion
    }
  };
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.stopped, 1);
  EXPECT_EQ(events.complete, 0);
  EXPECT_EQ(events.failed, 0) << events.failure;
  const MediaInfo info = ReadBack(output);
  EXPECT_TRUE(info.readable);
  EXPECT_GT(info.duration, 0.4);
  EXPECT_LT(info.duration, 1.5);
}

// A Stop issued straight after Convert must still be honoured; the output, if any, stays shorter
// than 0.5 s.
TEST_F(AVConverterTest, StopWhilePreparingIsHonoured) {
  const std::string output = TempPath("early.avi");
  Setup("clip.mp4", output);
  converter->Convert();
  converter->Stop();
  ASSERT_TRUE(Queue().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60)));
  EXPECT_EQ(events.stopped, 1);
  EXPECT_EQ(events.complete + events.failed, 0) << events.failure;
  EXPECT_LT(ReadBack(output).duration, 0.5);
  // The converter can convert again afterwards.
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.complete, 1) << events.failure;
}

// ---- failures -------------------------------------------------------------------------

struct FailureCase {
  // The output is a std::string because some cases build it by concatenation.
  const char* name;
  const char* input;
  std::string output;
  std::function<void(TAVConvertOptions&)> options;
  // Compared as a prefix; the empty message of the full-disk case matches any text.
  const char* message;  // the start of the failure message
};

TEST_F(AVConverterTest, FailuresAreReportedAndLeaveTheSourceAlone) {
  // A regular file, so the "unwritable folder" case asks for a folder beneath a file, which cannot
  // be made.
  std::ofstream(Utf8Path(TempPath("a-file"))) << "not a folder";
  const auto none = [](TAVConvertOptions&) {};
  std::vector<FailureCase> cases = {
      {"missing file", "no-such-file.avi", TempPath("f1.avi"), none, "Could not open file:"},
      {"not media", "notmedia.txt", TempPath("f2.avi"), none, "Could not open file:"},
      {"truncated", "truncated.mp4", TempPath("f3.avi"), none, "Error while reading"},
      {"unknown encoder", "clip.avi", TempPath("f4.avi"),
       [](TAVConvertOptions& o) { o.VideoOptions().SetEncoderVideoCodecName("no-such-encoder"); },
       "Unknown Codec Name"},
      // (libx264 refuses it too, but leaks on the way out.)
      {"odd size for yuv420p", "clip.avi", TempPath("f5.avi"),
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetEncoderVideoCodecName("h263");
         o.VideoOptions().SetFrameWidth(161);
         o.VideoOptions().SetFrameHeight(121);
       },
       "Error while opening codec for output stream"},
      {"undecodable input", "unknown-codec.avi", TempPath("f6.avi"), none, "Unsupported codec for input stream"},
      {"target is the source", "clip.avi", MediaPath("clip.avi"), none, "The target file is the source file"},
      {"unwritable folder", "clip.avi", TempPath("a-file") + "/sub/f7.avi", none, "Could not open file"},
#ifndef _WIN32
      {"full disk", "clip.avi", "/dev/full", [](TAVConvertOptions& o) { o.SetOutputFormat("avi"); }, ""},
#endif
  };
  // The number of error boxes kept before the cases run; each failure must add exactly one.
  int boxes = static_cast<int>(Queue().ErrorMessages().size());
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string source = MediaPath(c.input);
    const std::string before = FileBytes(source);
    one.InputFiles().Add(source);
    one.OutputFiles().Add(c.output);
    c.options(one.ConvertOptions());
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_EQ(seen.failed, 1);
    EXPECT_EQ(seen.complete + seen.stopped, 0);
    // rfind with position 0 returns 0 only when the failure starts with the expected message.
    EXPECT_EQ(seen.failure.rfind(c.message, 0), 0u) << seen.failure;
    EXPECT_EQ(one.ErrorMessage(), seen.failure);
    EXPECT_NE(seen.log.find(seen.failure), std::string::npos) << seen.log;
    const std::vector<std::string> shown = Queue().ErrorMessages();
    ASSERT_EQ(static_cast<int>(shown.size()), boxes + 1);
    // The box text is the failure message, a colon, then the converter's last error message.
    EXPECT_EQ(shown.back(), seen.failure + ":" + one.LastErrorMessage());
    // Something readable after the message itself.
    EXPECT_FALSE(one.LastErrorMessage().empty());
    ++boxes;
    // The source must be byte-for-byte unchanged, including when the target names the source
    // itself.
    EXPECT_EQ(FileBytes(source), before);
    EXPECT_EQ(one.State(), lv::csNone);
  }
}

// ---- several at once ------------------------------------------------------------------

TEST(AVConverterParallel, EachConversionGetsOnlyItsOwnLogLines) {
  // Each requested rate is not a standard one, so each converter logs the rate it chose instead:
  // 47000 gives 48000, 45000 gives 44100 and 33000 gives 32000. Each log must name only its own
  // chosen rate, which shows that log lines reach only the converter that wrote them.
  Queue();
  const int rates[] = {47000, 45000, 33000};
  const char* closest[] = {"(48000)", "(44100)", "(32000)"};
  std::vector<std::unique_ptr<TAVConverter>> converters;
  std::vector<Events> events(3);
  for (int i = 0; i < 3; ++i) {
    auto converter = std::make_unique<TAVConverter>();
    events[static_cast<size_t>(i)].Attach(*converter);
    converter->InputFiles().Add(MediaPath("tone.wav"));
    converter->OutputFiles().Add(TempPath("parallel-" + std::to_string(i) + ".m4a"));
    converter->ConvertOptions().AudioOptions().SetAudioSampleRate(rates[i]);
    converters.push_back(std::move(converter));
  }
  // All three start before any waiting, so the conversions run at the same time.
  for (auto& converter : converters) converter->Convert();
  ASSERT_TRUE(Queue().WaitFor(
      [&converters] {
        for (auto& converter : converters)
          if (converter->Running()) return false;
        return true;
      },
      std::chrono::seconds(120)));
  for (int i = 0; i < 3; ++i) {
    const Events& seen = events[static_cast<size_t>(i)];
    EXPECT_EQ(seen.complete, 1) << seen.failure;
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(seen.log.find(closest[j]) != std::string::npos, i == j) << i << ": " << seen.log;
    // substr(1) drops the "(" and stoi stops at ")", so "(48000)" gives 48000.
    EXPECT_EQ(ReadBack(TempPath("parallel-" + std::to_string(i) + ".m4a")).Find(AVMEDIA_TYPE_AUDIO)->sampleRate,
              std::stoi(std::string(closest[i]).substr(1)));
  }
  // Once every conversion has ended, no converter thread may still be registered.
  EXPECT_EQ(lv::RegisteredConverterThreads(), 0);
}

}  // namespace
