#include "AVConverter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "AVInput.h"
#include "MainThread.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "ThreadName.h"
#include "avlib.h"

#ifdef __linux__
#include <sys/mount.h>
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

using lv::TAVConverter;
using lv::TAVConvertOptions;
using lv::test::MediaPath;
using lv::test::TempPath;

lv::CallQueueMainThread& Queue() { return lv::test::QuietMainThread(); }

using lv::test::Utf8Path;
std::string FileBytes(const std::string& name) { return lv::test::ReadFileBytes(name); }

bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(Utf8Path(name), ignored);
}

// What the events of one conversion said.
struct Events {
  int progress = 0, complete = 0, stopped = 0, failed = 0;
  std::string failure;
  std::string log;
  std::function<void(TAVConverter&)> onProgress;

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
    converter.OnLog = [this](TAVConverter&, int, const std::string& text) { log += text + "\n"; };
  }
  int Endings() const { return complete + stopped + failed; }
};

bool ConvertAndWait(TAVConverter& converter, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  converter.Convert();
  return Queue().WaitFor([&converter] { return !converter.Running(); }, timeout);
}

// An output read back: its streams and whether every packet could be read.
struct StreamInfo {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  std::string codec;
  int width = 0, height = 0, channels = 0, sampleRate = 0;
  int pixelFormat = -1;
  uint32_t tag = 0;
  int64_t packets = 0;
};

struct MediaInfo {
  bool readable = false;
  std::string format;
  double duration = 0;
  std::vector<StreamInfo> streams;
  std::vector<std::pair<double, std::string>> chapters;  // start seconds, title
  std::string title;

  const StreamInfo* Find(AVMediaType type) const {
    for (const StreamInfo& stream : streams)
      if (stream.type == type) return &stream;
    return nullptr;
  }
};

MediaInfo ReadBack(const std::string& name);

// The video stream of a file read back; an empty one when it has none.
StreamInfo VideoOf(const std::string& name) {
  const MediaInfo info = ReadBack(name);
  const StreamInfo* video = info.Find(AVMEDIA_TYPE_VIDEO);
  return video != nullptr ? *video : StreamInfo{};
}

MediaInfo ReadBack(const std::string& name) {
  MediaInfo info;
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return info;
  if (lv::AV.avformat_find_stream_info(context, nullptr) >= 0) {
    info.format = context->iformat->name;
    info.duration = context->duration != AV_NOPTS_VALUE ? static_cast<double>(context->duration) / 1e6 : 0;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
      const AVCodecParameters* parameters = context->streams[i]->codecpar;
      StreamInfo stream;
      stream.type = parameters->codec_type;
      stream.codec = lv::AV.avcodec_get_name(parameters->codec_id);
      stream.width = parameters->width;
      stream.height = parameters->height;
      stream.pixelFormat = parameters->format;
      stream.channels = parameters->ch_layout.nb_channels;
      stream.sampleRate = parameters->sample_rate;
      stream.tag = parameters->codec_tag;
      info.streams.push_back(stream);
    }
    for (unsigned i = 0; i < context->nb_chapters; ++i) {
      const AVChapter* chapter = context->chapters[i];
      const AVDictionaryEntry* title = lv::AV.av_dict_get(chapter->metadata, "title", nullptr, 0);
      info.chapters.emplace_back(static_cast<double>(chapter->start) * lv::RationalToDouble(chapter->time_base),
                                 title != nullptr ? title->value : "");
    }
    if (const AVDictionaryEntry* title = lv::AV.av_dict_get(context->metadata, "title", nullptr, 0))
      info.title = title->value;
    AVPacket* packet = lv::AV.av_packet_alloc();
    int result = 0;
    while ((result = lv::AV.av_read_frame(context, packet)) >= 0) {
      if (packet->stream_index < static_cast<int>(info.streams.size()))
        ++info.streams[static_cast<size_t>(packet->stream_index)].packets;
      lv::AV.av_packet_unref(packet);
    }
    lv::AV.av_packet_free(&packet);
    info.readable = result == AVERROR_EOF;
  }
  lv::CloseAVInput(&context);
  return info;
}

// An input read through a stream object of ours, in small pieces. It can
// hold its reader at one read, as a stalled disc would, until released.
class HeldStream : public lv::TAVStream {
public:
  HeldStream(const std::string& path, int holdAt) : bytes_(FileBytes(path)), holdAt_(holdAt) {}
  ~HeldStream() override { Release(); }
  HeldStream(const HeldStream&) = delete;
  HeldStream& operator=(const HeldStream&) = delete;

  int Read(uint8_t* buffer, int size) override {
    if (++reads == holdAt_) {
      std::unique_lock<std::mutex> lock(lock_);
      released_.wait_for(lock, std::chrono::seconds(30), [this] { return free_; });
    }
    const size_t count = std::min({static_cast<size_t>(size), size_t{512}, bytes_.size() - position_});
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<int>(count);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const auto size = static_cast<int64_t>(bytes_.size());
    if (whence == AVSEEK_SIZE) return size;
    const int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<int64_t>(position_) + offset
                                                                            : size + offset;
    if (target < 0 || target > size) return -1;
    position_ = static_cast<size_t>(target);
    return target;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      free_ = true;
    }
    released_.notify_all();
  }
  // The input name that reads this stream while it is registered.
  std::string Name(const char* extension) const { return "stream:" + std::to_string(id_) + extension; }
  void Register() { id_ = lv::RegisterAVStream(this); }
  void Unregister() { lv::UnregisterAVStream(id_); }

  std::atomic<int> reads{0};

private:
  std::string bytes_;
  size_t position_ = 0;
  int holdAt_;
  int id_ = 0;
  std::mutex lock_;
  std::condition_variable released_;
  bool free_ = false;
};

class AVConverterTest : public ::testing::Test {
protected:
  void SetUp() override {
    Queue();
    converter = std::make_unique<TAVConverter>();
    events.Attach(*converter);
  }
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
  const char* format;  // as the libraries name it when reading back
  const char* videoCodec;  // "" = no video stream
  const char* audioCodec;  // "" = no audio stream
  int width, height;
  double minDuration, maxDuration;
};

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
      {"the XviD stand-in in MP4", "clip.avi", "xvid.mp4",
       [](TAVConvertOptions& o) { o.VideoOptions().SetEncoderVideoCodecName("libxvid"); },
       "mov,mp4,m4a,3gp,3g2,mj2", "mpeg4", "aac", 320, 240, 1.8, 2.3},
      {"Motion JPEG", "clip.avi", "mjpeg.avi",
       [](TAVConvertOptions& o) { o.VideoOptions().SetEncoderVideoCodecName("mjpeg"); }, "avi", "mjpeg", "mp3",
       320, 240, 1.8, 2.3},
      {"H.264 and AAC in MP4, scaled, the index moved to the front", "clip.avi", "h264.mp4",
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetEncoderVideoCodecName("libx264");
         o.VideoOptions().SetFrameWidth(160);
         o.VideoOptions().SetFrameHeight(120);
         o.AudioOptions().SetEncoderAudioCodecName("libfaac");
         o.SetAdvancedOption("g", "25");
         o.SetAdvancedOption("movflags", "+faststart");
       },
       "mov,mp4,m4a,3gp,3g2,mj2", "h264", "aac", 160, 120, 1.8, 2.3},
      {"audio only", "tone.wav", "tone.mp3",
       [](TAVConvertOptions& o) { o.AudioOptions().SetEncoderAudioCodecName("libmp3lame"); }, "mp3", "", "mp3", 0,
       0, 1.8, 2.3},
      {"a time range", "clip.avi", "range.mp4",
       [](TAVConvertOptions& o) {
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
      EXPECT_NEAR(static_cast<double>(video->packets), info.duration * 25, 3);
    }
    if (audio != nullptr) {
      EXPECT_EQ(audio->codec, c.audioCodec);
      EXPECT_EQ(audio->channels, 2);
      EXPECT_GT(audio->packets, 10);
    }
    if (std::string(c.output) == "xvid.avi") {
      // The XviD tag, from the XviD encoder ("xvid") or its native stand-in ("XVID").
      std::string tag;
      for (int shift = 0; shift < 32; shift += 8) tag += static_cast<char>(std::toupper((video->tag >> shift) & 0xFF));
      EXPECT_EQ(tag, "XVID");
    }
    if (std::string(c.output) == "copy.mkv") {
      EXPECT_EQ(info.title, "Lumivarta");
      EXPECT_EQ(video->packets, ReadBack(MediaPath(c.input)).Find(AVMEDIA_TYPE_VIDEO)->packets);
    }
  }
}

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

  // The sequence read back, once and in a loop, up to seven pictures.
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looped" : "once");
    TAVConverter again;
    Events seen;
    seen.Attach(again);
    const std::string pattern = TempPath(loop ? "looped%03d.png" : "once%03d.png");
    again.InputFiles().Add(TempPath("frame%03d.png"));
    again.OutputFiles().Add(pattern);
    again.ConvertOptions().SetLoopInput(loop);
    again.ConvertOptions().VideoOptions().SetMaxFrames(7);
    ASSERT_TRUE(ConvertAndWait(again));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    EXPECT_TRUE(Exists(TempPath(loop ? "looped005.png" : "once005.png")));
    EXPECT_EQ(Exists(TempPath(loop ? "looped007.png" : "once007.png")), loop);
  }
}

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

// A start time cuts the pictures exactly where it cuts the sound: the picture
// just before the start is not kept (clip.mp4 has 50 pictures, 0 to 1.96 s).
TEST_F(AVConverterTest, AStartTimeCutsThePicturesExactly) {
  struct Case {
    int64_t start;  // microseconds
    int64_t pictures;
  } const cases[] = {{500000, 37}, {1000000, 25}, {1020000, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath("start-" + std::to_string(c.start) + ".avi");
    one.InputFiles().Add(MediaPath("clip.mp4"));
    one.OutputFiles().Add(output);
    one.ConvertOptions().SetStartTime(c.start);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const MediaInfo info = ReadBack(output);
    ASSERT_NE(info.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->packets, c.pictures);
  }
}

TEST_F(AVConverterTest, TakesTheVideoStreamWithMostFramesAndWorksWithChinesePaths) {
  const std::string output = TempPath("输出 文件.avi");
  Setup("two-video.mkv", output);
  converter->InputFiles().Set(0, MediaPath("测试 视频.avi"));
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.complete, 1) << events.failure;
  EXPECT_TRUE(ReadBack(output).readable);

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
  // The user learns why the pictures look scaled from some point on.
  EXPECT_NE(events.log.find("Input stream #0.0 frame size changed to 160x120, yuv420p"), std::string::npos)
      << events.log;
}

// One conversion on a converter of its own.
struct OneConversion {
  TAVConverter converter;
  Events seen;

  OneConversion(const std::string& input, const std::string& output,
                const std::function<void(TAVConvertOptions&)>& options = {}) {
    seen.Attach(converter);
    converter.InputFiles().Add(input);
    converter.OutputFiles().Add(output);
    if (options) options(converter.ConvertOptions());
  }
  bool Run() { return ConvertAndWait(converter); }
  // Runs it to its end: a success when it completed.
  ::testing::AssertionResult Completes() {
    if (!Run()) return ::testing::AssertionFailure() << "the conversion did not end";
    if (seen.complete != 1) return ::testing::AssertionFailure() << seen.failure << seen.log;
    return ::testing::AssertionSuccess();
  }
};

// The output's video is the 320x240 main picture, in least to most packets.
void ExpectMainPicture(const std::string& output, int64_t least, int64_t most) {
  const MediaInfo info = ReadBack(output);
  const StreamInfo* video = info.Find(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 240);
  EXPECT_GE(video->packets, least);
  EXPECT_LE(video->packets, most);
}

// Neither the default flag nor the order of the streams makes a stream the
// main one: a preview flagged as the default, or a track without a single
// picture (whose clock would make up a rate of 12800 pictures a second), is
// passed over for the stream with usable parameters and the most pictures,
// whose picture rate the output takes.
TEST_F(AVConverterTest, TakesTheMainVideoStreamWhateverItsFlagsAndPlace) {
  struct Case {
    const char* input;
    int64_t packets;  // 25 a second
  } const cases[] = {
      {"preview-first.mp4", 50},
      {"empty-track.mp4", 25},
      {"empty-track-first.mp4", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string output = TempPath(std::string("main-of-") + c.input + ".avi");
    OneConversion one(MediaPath(c.input), output);
    EXPECT_TRUE(one.Completes());
    ExpectMainPicture(output, c.packets - 2, c.packets + 2);
  }
}

// A stream whose pictures come at another average rate than its timestamps'
// base rate gets a line in the task's log; it is not the conversion's error.
TEST_F(AVConverterTest, AFrameRateDifferenceIsLogged) {
  struct Case {
    const char* input;
    const char* line;  // "" = none of its kind
  } const cases[] = {
      {"vfr.mp4", "Seems stream 0 codec frame rate differs from container frame rate: 18.88 (925/49) -> 25.00 (25/1)\n"},
      {"clip.avi", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    OneConversion one(MediaPath(c.input), TempPath(std::string("rate-of-") + c.input + ".avi"));
    ASSERT_TRUE(one.Completes());
    if (*c.line != '\0')
      EXPECT_NE(one.seen.log.find(c.line), std::string::npos) << one.seen.log;
    else
      EXPECT_EQ(one.seen.log.find("Seems stream"), std::string::npos) << one.seen.log;
    EXPECT_EQ(one.converter.LastErrorMessage().find("Seems stream"), std::string::npos);
  }
}

// When the probe stops before the first key picture (here a small probe on a
// stream that starts in the middle of a group), the picture size and format
// come from the first picture that decodes, as the command line takes them.
TEST_F(AVConverterTest, ParametersThatTheProbeMissedComeFromTheFirstDecodedPicture) {
  const std::string output = TempPath("late-keyframe.avi");
  OneConversion one(MediaPath("late-keyframe.ts"), output,
                    [](TAVConvertOptions& o) { o.SetAdvancedOption("probesize", "32"); });
  ASSERT_TRUE(one.Completes());
  ExpectMainPicture(output, 2, 4);
}


// ---- progress, times, pause and stop -----------------------------------------------

TEST_F(AVConverterTest, ReportsProgressTimesAndSizes) {
  const std::string output = TempPath("progress.avi");
  Setup("clip.mp4", output);
  converter->SetProgressInterval(0);
  std::vector<int> seen;
  events.onProgress = [&seen](TAVConverter& sender) { seen.push_back(sender.Progress()); };
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  EXPECT_GT(seen.size(), 20u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(converter->Progress(), 100);
  EXPECT_NEAR(converter->Duration(), 2.0, 0.1);
  EXPECT_EQ(converter->TargetFileSize(), static_cast<int64_t>(FileBytes(output).size()));
  EXPECT_EQ(converter->SourceFileSize(), static_cast<int64_t>(FileBytes(MediaPath("clip.mp4")).size()));
  EXPECT_GT(converter->Bitrate(), 10);
  EXPECT_GE(converter->LastTime(), converter->StartTime());
  EXPECT_GT(converter->StartTime(), 0);
  EXPECT_EQ(converter->GetLeftTime(), 0);
  EXPECT_EQ(converter->State(), lv::csNone);
}

// When one stream ends early, progress and bit rate follow the stream that
// still runs: 6 s of video beside 2 s of sound.
TEST_F(AVConverterTest, ProgressAndBitrateFollowTheStreamStillRunning) {
  const std::string output = TempPath("short-audio.avi");
  Setup("short-audio.mkv", output);
  converter->SetProgressInterval(0);
  std::vector<int> seen;
  events.onProgress = [&seen](TAVConverter& sender) { seen.push_back(sender.Progress()); };
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int p) { return p >= 45 && p <= 85; }))
      << "no report between a third and the end";
  const double kbits = static_cast<double>(FileBytes(output).size()) * 8 / 1000;
  EXPECT_NEAR(converter->Bitrate(), kbits / 6, kbits / 6 * 0.1);
}

// A file of the target's name gives way to what a conversion wrote, and only
// to that: a conversion stopped before its first packet leaves it as it was.
// Nothing temporary is left either way. The temporary file is named to the
// owner while it exists and before anything is written to it.
TEST_F(AVConverterTest, AnExistingTargetGivesWayOnlyToWrittenOutput) {
  for (const bool stopAtOnce : {false, true}) {
    SCOPED_TRACE(stopAtOnce ? "stopped before the first packet" : "complete");
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(stopAtOnce ? "kept.avi" : "replaced.avi");
    const std::string earlier = "a file that was there before";
    std::ofstream(Utf8Path(output), std::ios::binary) << earlier;
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.OutputFiles().Add(output);
    one.SetProgressInterval(0);
    // The first report comes before the first packet is read.
    seen.onProgress = [stopAtOnce](TAVConverter& sender) {
      if (stopAtOnce) sender.Stop();
    };
    std::vector<std::string> named;
    bool namedFileExisted = false;
    int64_t writtenWhenNamed = -1;
    one.OnWriting = [&](TAVConverter& sender, const std::vector<std::string>& names) {
      named = names;
      namedFileExisted = !names.empty() && Exists(names[0]);
      writtenWhenNamed = namedFileExisted ? static_cast<int64_t>(FileBytes(names[0]).size()) : -1;
      if (stopAtOnce) sender.Stop();
    };
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_FALSE(Exists(output + ".part"));
    EXPECT_EQ(named, std::vector<std::string>{output + ".part"});
    EXPECT_TRUE(namedFileExisted);
    EXPECT_EQ(writtenWhenNamed, 0);
    EXPECT_EQ(one.TargetWritten(), !stopAtOnce);
    if (stopAtOnce) {
      EXPECT_EQ(seen.stopped, 1);
      EXPECT_TRUE(FileBytes(output) == earlier) << "the target was replaced";
    } else {
      EXPECT_EQ(seen.complete, 1) << seen.failure;
      EXPECT_TRUE(ReadBack(output).readable);
      EXPECT_EQ(one.TargetFileSize(), static_cast<int64_t>(FileBytes(output).size()));
    }
  }
}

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

double ProcessCpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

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
  converter->Pause();  // before the stage begins: nothing
  EXPECT_EQ(converter->State(), lv::csNone);
  converter->Convert();
  ASSERT_TRUE(Queue().WaitFor([&paused] { return paused; }, std::chrono::seconds(60)));
  EXPECT_EQ(converter->State(), lv::csPaused);
  const double at = converter->ConvertedDuration();
  const double cpu = ProcessCpuSeconds();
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

// The used time (and the left time estimated from it) counts the time spent
// converting, not the time the task stood paused.
TEST_F(AVConverterTest, UsedTimeLeavesOutThePause) {
  Setup("clip.mp4", TempPath("paused-long.avi"));
  converter->SetProgressInterval(0);
  using Clock = std::chrono::steady_clock;
  Clock::time_point pausedAt{};
  events.onProgress = [&pausedAt](TAVConverter& sender) {
    if (pausedAt == Clock::time_point{} && sender.ConvertedDuration() > 0.3) {
      sender.Pause();
      pausedAt = Clock::now();
    }
  };
  const Clock::time_point start = Clock::now();
  converter->Convert();
  ASSERT_TRUE(Queue().WaitFor([&pausedAt] { return pausedAt != Clock::time_point{}; }, std::chrono::seconds(60)));
  Queue().WaitFor([] { return false; }, std::chrono::milliseconds(2500));
  const auto paused = Clock::now() - pausedAt;
  converter->Resume();
  ASSERT_TRUE(Queue().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60)));
  ASSERT_EQ(events.complete, 1) << events.failure;
  const double working = std::chrono::duration<double>(Clock::now() - start - paused).count();
  EXPECT_LE(static_cast<double>(converter->GetUsedTime()), working + 0.5);  // whole seconds
  EXPECT_GE(converter->LastTime() - converter->StartTime(), 2500000);  // the clock itself ran on
}

// The report clock moves only with the reports of the main loop: the final
// report leaves it, and the used time with it, where the loop's last report
// put it.
TEST_F(AVConverterTest, TheFinalReportLeavesTheClockOfTheLastReport) {
  Setup("clip.mp4", TempPath("final-report.avi"));
  converter->SetProgressInterval(0);
  std::vector<std::pair<int64_t, int64_t>> seen;  // last time, used time
  events.onProgress = [&seen](TAVConverter& sender) { seen.emplace_back(sender.LastTime(), sender.GetUsedTime()); };
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  ASSERT_GE(seen.size(), 2u);
  const auto& loopEnd = seen[seen.size() - 2];  // the final report comes after it
  EXPECT_NE(loopEnd.first, 0);
  EXPECT_EQ(converter->LastTime(), loopEnd.first);
  EXPECT_EQ(converter->GetUsedTime(), loopEnd.second);
}

// A packet that could not be decoded gives no report: with nothing but
// undecodable sound to convert, the report clock never starts.
TEST_F(AVConverterTest, APacketThatFailsToDecodeGivesNoReport) {
  Setup("bad-audio.ts", TempPath("bad-audio-only.mp4"));
  Options().VideoOptions().SetVideoDisable(true);
  converter->SetProgressInterval(0);
  std::vector<int64_t> clocks;
  events.onProgress = [&clocks](TAVConverter& sender) { clocks.push_back(sender.LastTime()); };
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.failed, 1);
  EXPECT_GT(clocks.size(), 10u);
  EXPECT_EQ(std::count(clocks.begin(), clocks.end(), int64_t{0}), static_cast<std::ptrdiff_t>(clocks.size()));
}

// The program's main thread runs a worker's call as soon as it comes, even
// while window messages wait (its idle wait wakes for the call alone). This
// one does the same: messages posted to it are handled only by
// ProcessMessages, while the test waits on the calls alone.
class PostingMainThread : public lv::CallQueueMainThread {
public:
  PostingMainThread() { SetQuiet(true); }
  void Post(std::function<void()> message) { posted_.push_back(std::move(message)); }
  void ProcessMessages() override {
    std::vector<std::function<void()>> messages;
    messages.swap(posted_);
    for (const auto& message : messages) message();
    CallQueueMainThread::ProcessMessages();
  }
  bool RunCallsUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      CallQueueMainThread::ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

private:
  std::vector<std::function<void()>> posted_;  // main thread only
};

// What the last reports left waiting is handled before OnComplete, so that
// the owner hears of the end after all that the reports caused.
TEST(AVConverterCompletion, WhatTheReportsLeftWaitingComesBeforeOnComplete) {
  Queue();
  PostingMainThread mainThread;
  struct Restore {
    ~Restore() { lv::SetMainThread(&Queue()); }
  } restore;
  lv::SetMainThread(&mainThread);
  TAVConverter one;
  one.InputFiles().Add(MediaPath("tone.wav"));
  one.OutputFiles().Add(TempPath("posted.wav"));
  int posted = 0, handled = 0, completes = 0, waitingAtComplete = -1;
  one.OnProgress = [&](TAVConverter&) {
    ++posted;
    mainThread.Post([&handled] { ++handled; });
  };
  one.OnComplete = [&](TAVConverter&) {
    ++completes;
    waitingAtComplete = posted - handled;
  };
  one.Convert();
  ASSERT_TRUE(mainThread.RunCallsUntil([&one] { return !one.Running(); }));
  ASSERT_EQ(completes, 1);
  EXPECT_GT(posted, 0);
  EXPECT_EQ(waitingAtComplete, 0);
}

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

// A conversion whose input holds the worker at its third read, while it
// still prepares, until released.
struct HeldConversion {
  HeldConversion(const char* input, const char* extension, const std::string& output) : stream(MediaPath(input), 3) {
    stream.Register();
    seen.Attach(converter);
    converter.InputFiles().Add(stream.Name(extension));
    converter.OutputFiles().Add(output);
  }
  ~HeldConversion() { stream.Unregister(); }
  HeldConversion(const HeldConversion&) = delete;
  HeldConversion& operator=(const HeldConversion&) = delete;

  bool ConvertUntilHeld() {
    converter.Convert();
    return Queue().WaitFor([this] { return stream.reads >= 3; }, std::chrono::seconds(60));
  }
  bool WaitFor(const std::function<bool()>& done) { return Queue().WaitFor(done, std::chrono::seconds(60)); }

  HeldStream stream;  // outlives the converter's worker
  TAVConverter converter;
  Events seen;
};

TEST_F(AVConverterTest, StopWhilePreparingInterruptsTheInputAndWritesNothing) {
  const std::string output = TempPath("early.avi");
  HeldConversion held("two-programs.ts", ".ts", output);
  TAVConverter& one = held.converter;
  ASSERT_TRUE(held.ConvertUntilHeld());
  one.Stop();
  const int readsAtStop = held.stream.reads;
  held.stream.Release();
  ASSERT_TRUE(held.WaitFor([&one] { return !one.Running(); }));
  EXPECT_EQ(held.seen.stopped, 1);
  EXPECT_EQ(held.seen.complete + held.seen.failed, 0) << held.seen.failure;
  // Reading the input for its parameters takes hundreds of reads.
  EXPECT_LT(held.stream.reads - readsAtStop, 20);
  EXPECT_FALSE(Exists(output));
  // The converter can convert again afterwards.
  one.InputFiles().Set(0, MediaPath("clip.mp4"));
  ASSERT_TRUE(ConvertAndWait(one));
  EXPECT_EQ(held.seen.complete, 1) << held.seen.failure;
}

TEST_F(AVConverterTest, PauseWhilePreparingHoldsTheConversionFromItsStart) {
  // The input is a stream object of ours, read to the end once resumed.
  const std::string output = TempPath("paused-early.avi");
  HeldConversion held("clip.avi", ".avi", output);
  TAVConverter& one = held.converter;
  ASSERT_TRUE(held.ConvertUntilHeld());
  one.Pause();
  held.stream.Release();
  ASSERT_TRUE(held.WaitFor([&one] { return one.State() == lv::csPaused || !one.Running(); }));
  EXPECT_EQ(one.State(), lv::csPaused);
  Queue().WaitFor([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(one.ConvertedDuration(), 0);
  EXPECT_EQ(held.seen.Endings(), 0);
  one.Resume();
  ASSERT_TRUE(held.WaitFor([&one] { return !one.Running(); }));
  EXPECT_EQ(held.seen.complete, 1) << held.seen.failure << held.seen.log;
  const MediaInfo info = ReadBack(output);
  EXPECT_TRUE(info.readable);
  ASSERT_NE(info.Find(AVMEDIA_TYPE_VIDEO), nullptr);
  EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->packets, 50);
}

TEST_F(AVConverterTest, AStopAfterTheLastPacketLeavesTheConversionComplete) {
  Setup("clip.avi", TempPath("late-stop.avi"));
  // Progress goes out at the first packet and once more at the very end,
  // after the trailer.
  converter->SetProgressInterval(1000000);
  events.onProgress = [this](TAVConverter& sender) {
    if (events.progress == 2) sender.Stop();
  };
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.progress, 2);
  EXPECT_EQ(events.complete, 1);
  EXPECT_EQ(events.Endings(), 1);
}

TEST_F(AVConverterTest, EveryWayOutOfTheWorkerEndsWithOneEvent) {
  // A handler that throws what is no std::exception ends the worker's run.
  Setup("clip.avi", TempPath("thrown.avi"));
  events.onProgress = [](TAVConverter&) { throw 42; };
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.failed, 1);
  EXPECT_EQ(events.Endings(), 1);
}

TEST_F(AVConverterTest, DestroyingARunningConverterCallsNoHandler) {
  int calls = 0;
  {
    TAVConverter one;
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.OutputFiles().Add(TempPath("destroyed.avi"));
    const auto count = [&calls](TAVConverter&) { ++calls; };
    one.OnProgress = count;
    one.OnStopped = count;
    one.OnComplete = count;
    one.OnFailed = [&calls](TAVConverter&, const std::string&) { ++calls; };
    one.OnLog = [&calls](TAVConverter&, int, const std::string&) { ++calls; };
    one.Convert();
  }
  EXPECT_EQ(calls, 0);
}

// Options that no context of the run takes, and flags the libraries no
// longer know, are named in the log; the conversion goes on without them.
// An option of one muxer reaches that muxer.
TEST_F(AVConverterTest, OptionsThatNothingTakesAreLogged) {
  const std::string output = TempPath("left-out.mpg");
  Setup("clip.avi", output);
  Options().SetOutputFormat("vcd");
  Options().SetAdvancedOption("no_such_option", "1");
  Options().SetAdvancedOption("flags", "+no_such_flag+psnr");
  Options().SetAdvancedOption("muxrate", "1411200");
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.complete, 1) << events.failure;
  EXPECT_NE(events.log.find("Option no_such_option=1 is left out"), std::string::npos) << events.log;
  EXPECT_NE(events.log.find("Option flags: the flags +no_such_flag are not known to the libraries"), std::string::npos)
      << events.log;
  EXPECT_EQ(events.log.find("muxrate"), std::string::npos) << events.log;
  EXPECT_TRUE(ReadBack(output).readable);
}

TEST_F(AVConverterTest, ABadOptionValueIsShownAndTheConversionGoesOn) {
  // An option of every encoder, and one of the MPEG-PS muxer alone.
  for (const auto& [name, value, target] : {std::tuple{"g", "many", "bad-option.avi"},
                                            std::tuple{"muxrate", "fast", "bad-option.vob"}}) {
    SCOPED_TRACE(name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(target);
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.OutputFiles().Add(output);
    one.ConvertOptions().SetAdvancedOption(name, value);
    const size_t boxes = Queue().ErrorMessages().size();
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_EQ(seen.complete, 1) << seen.failure;
    const std::vector<std::string> shown = Queue().ErrorMessages();
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back(), "Invalid value for Option!");
    EXPECT_TRUE(ReadBack(output).readable);
  }
}

// Writes that fail part-way through a conversion, as on a disk that fills
// up, with the reason the system gives: a folder on a file system of 64 KiB,
// or, where the process may not mount one, a limit on the size of the files
// it writes. (Wine has neither, and does not hold writes to a locked range.)
#ifdef __linux__
class FailingWrites {
public:
  explicit FailingWrites(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(Utf8Path(folder));
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (mounted_) {
      reason_ = std::generic_category().message(ENOSPC);
      return;
    }
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    reason_ = std::generic_category().message(EFBIG);
  }
  ~FailingWrites() {
    if (mounted_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    } else {
      ::setrlimit(RLIMIT_FSIZE, &saved_);
      std::signal(SIGXFSZ, previous_);
    }
  }
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;
  const std::string& Reason() const { return reason_; }

private:
  std::string folder_, reason_;
  bool mounted_ = false;
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// A disk that fills up: the message names the file and the system's reason,
// the file that was at the target path stays as it was, and nothing
// temporary is left.
TEST_F(AVConverterTest, AFullDiskNamesTheCauseAndKeepsTheTarget) {
  const std::string folder = TempPath("small-disk");
  const FailingWrites disk(folder);
  const std::string output = folder + "/full.avi";
  const std::string earlier = "a file that was there before";
  std::ofstream(Utf8Path(output), std::ios::binary) << earlier;
  Setup("clip.avi", output);
  Options().VideoOptions().SetEncoderVideoCodecName("mjpeg");  // far more than 64 KiB
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.failed, 1);
  EXPECT_NE(events.failure.find(output), std::string::npos) << events.failure;
  EXPECT_NE(events.failure.find(disk.Reason()), std::string::npos) << events.failure;
  EXPECT_TRUE(FileBytes(output) == earlier) << "the target was replaced";
  EXPECT_FALSE(Exists(output + ".part")) << "a temporary file is left";
}
#endif

// When the finished output cannot take the target's place, it is kept under
// its temporary name, and the message names the files and the reason.
TEST_F(AVConverterTest, AnOutputThatCannotTakeTheTargetsPlaceIsKept) {
  const std::string output = TempPath("blocked.avi");
  Setup("clip.avi", output);
  converter->SetProgressInterval(0);
  // While the output is written, a folder with a file in it takes the name.
  events.onProgress = [&output](TAVConverter&) {
    std::error_code ignored;
    if (std::filesystem::create_directory(Utf8Path(output), ignored))
      std::ofstream(Utf8Path(output + "/inside")) << "in the way";
  };
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.failed, 1);
  const std::string kept = output + ".part";
  const std::string& failure = events.failure;
  EXPECT_EQ(failure.rfind("Could not replace the target file " + output + ": ", 0), 0u) << failure;
  const size_t reason = failure.find(": ") + 2;
  EXPECT_TRUE(reason < failure.size() && failure[reason] != ';') << "no reason in: " << failure;
  EXPECT_NE(failure.find(kept), std::string::npos) << failure;
  EXPECT_TRUE(ReadBack(kept).readable);
}

// A target that cannot be opened is named with the system's reason.
TEST_F(AVConverterTest, ATargetThatCannotBeOpenedIsNamedWithTheReason) {
  std::ofstream(Utf8Path(TempPath("plain-file"))) << "not a folder";
  std::filesystem::create_directories(Utf8Path(TempPath("a-folder.avi")));
  for (const std::string& output : {TempPath("plain-file") + "/sub/x.avi", TempPath("a-folder.avi")}) {
    SCOPED_TRACE(output);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.OutputFiles().Add(output);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.failed, 1);
    const std::string start = "Could not open file:" + output + ": ";
    EXPECT_EQ(seen.failure.rfind(start, 0), 0u) << seen.failure;
    EXPECT_GT(seen.failure.size(), start.size()) << "no reason given";
  }
}

// MP4 muxers for players that go by the extension (.m4a, .m4v) see the
// target's name, not the temporary one, and the index moved to the front is
// read back from what was written.
TEST_F(AVConverterTest, TheMuxerSeesTheTargetsName) {
  for (const char* name : {"named.m4a", "named.m4v"}) {
    SCOPED_TRACE(name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    one.InputFiles().Add(MediaPath("clip.mp4"));
    one.OutputFiles().Add(TempPath(name));
    one.ConvertOptions().SetAdvancedOption("movflags", "+faststart");
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_EQ(seen.complete, 1) << seen.failure;
    EXPECT_EQ(seen.log.find("extension is not"), std::string::npos) << seen.log;
    EXPECT_TRUE(ReadBack(TempPath(name)).readable);
  }
}

// A source of odd width and height keeps its size where no size is given,
// rounded to the nearest the encoder takes (H.264 in 4:2:0, WMV: even sides).
TEST_F(AVConverterTest, AnOddSourceSizeIsRoundedForEncodersThatTakeOnlyEvenSides) {
  const std::string odd = TempPath("odd-size.avi");
  Setup("clip.avi", odd);
  Options().VideoOptions().SetFrameWidth(161);
  Options().VideoOptions().SetFrameHeight(121);
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  ASSERT_EQ(VideoOf(odd).width, 161);
  for (const auto& [encoder, name] : {std::pair{"libx264", "odd-size.mp4"}, std::pair{"wmv2", "odd-size.wmv"}}) {
    SCOPED_TRACE(encoder);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    one.InputFiles().Add(odd);
    one.OutputFiles().Add(TempPath(name));
    one.ConvertOptions().VideoOptions().SetEncoderVideoCodecName(encoder);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure;
    const StreamInfo video = VideoOf(TempPath(name));
    EXPECT_EQ(video.width, 162);
    EXPECT_EQ(video.height, 122);
  }
}

// H.264 outputs and disc targets are 8-bit 4:2:0 pictures, which their
// players take, whatever the source's (a camera's 4:2:2, 10-bit video); the
// log says so when the source's format changes.
TEST_F(AVConverterTest, H264AndDiscOutputsArePicturesTheirPlayersTake) {
  struct Source {
    const char* encoder;
    const char* name;
    AVPixelFormat format;  // what the encoder makes of the clip
  };
  const Source sources[] = {{"huffyuv", "camera-422.avi", AV_PIX_FMT_YUV422P},
                            {"prores", "ten-bit-422.mov", AV_PIX_FMT_YUV422P10LE}};
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    const std::string input = TempPath(source.name);
    {
      TAVConverter maker;
      Events made;
      made.Attach(maker);
      maker.InputFiles().Add(MediaPath("clip.avi"));
      maker.OutputFiles().Add(input);
      maker.ConvertOptions().VideoOptions().SetEncoderVideoCodecName(source.encoder);
      maker.ConvertOptions().SetRecordingTime(500000);
      ASSERT_TRUE(ConvertAndWait(maker));
      ASSERT_EQ(made.complete, 1) << made.failure;
      ASSERT_EQ(VideoOf(input).pixelFormat, source.format);
    }
    for (const char* target : {"h264.mp4", "disc.vob"}) {
      SCOPED_TRACE(target);
      TAVConverter one;
      Events seen;
      seen.Attach(one);
      const std::string output = TempPath(std::string(source.name) + "-" + target);
      one.InputFiles().Add(input);
      one.OutputFiles().Add(output);
      if (std::strcmp(target, "h264.mp4") == 0) one.ConvertOptions().VideoOptions().SetEncoderVideoCodecName("libx264");
      ASSERT_TRUE(ConvertAndWait(one));
      ASSERT_EQ(seen.complete, 1) << seen.failure;
      EXPECT_EQ(VideoOf(output).pixelFormat, AV_PIX_FMT_YUV420P);
      const std::string line = std::string("converted from ") + lv::AV.av_get_pix_fmt_name(source.format) + " to yuv420p";
      EXPECT_NE(seen.log.find(line), std::string::npos) << seen.log;
    }
  }
}

// A stream's parameters as its container gives them, without decoding.
AVCodecParameters HeaderOf(const std::string& name, AVMediaType type) {
  AVCodecParameters header{};
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return header;
  for (unsigned i = 0; i < context->nb_streams; ++i)
    if (context->streams[i]->codecpar->codec_type == type) {
      header = *context->streams[i]->codecpar;
      header.extradata = nullptr;
      header.extradata_size = 0;
      header.ch_layout = AVChannelLayout{};
      break;
    }
  lv::CloseAVInput(&context);
  return header;
}

// An encoder takes where the source's chroma samples sit and its bit depth:
// Matroska records the siting of MPEG-4 pictures, and sound keeps its bits
// in WavPack (whose encoder takes planar samples only, 8-bit ones first).
TEST_F(AVConverterTest, EncodersKeepTheSourcesChromaSitingAndBitDepth) {
  const std::string pictures = TempPath("siting.mkv");
  OneConversion toMatroska(MediaPath("clip.avi"), pictures);
  ASSERT_TRUE(toMatroska.Completes());
  EXPECT_EQ(HeaderOf(pictures, AVMEDIA_TYPE_VIDEO).chroma_location, AVCHROMA_LOC_LEFT);

  const std::string wide = TempPath("tone-32.wav");
  OneConversion widen(MediaPath("tone.wav"), wide,
                      [](TAVConvertOptions& o) { o.AudioOptions().SetEncoderAudioCodecName("pcm_s32le"); });
  ASSERT_TRUE(widen.Completes());
  for (const auto& [source, bits] : {std::pair{MediaPath("tone.wav"), 16}, std::pair{wide, 32}}) {
    SCOPED_TRACE(source);
    const std::string packed = TempPath("packed-" + std::to_string(bits) + ".wv");
    OneConversion pack(source, packed);
    ASSERT_TRUE(pack.Completes());
    EXPECT_EQ(HeaderOf(packed, AVMEDIA_TYPE_AUDIO).bits_per_coded_sample, bits);
  }
}

// A raw input is read with the size, pixel format and rate of the options:
// ten red 64x48 RGB pictures at 10 a second last a second.
TEST_F(AVConverterTest, ARawInputIsReadWithTheSizeFormatAndRateOfTheOptions) {
  const std::string raw = TempPath("red.rgb");
  {
    std::ofstream out(Utf8Path(raw), std::ios::binary);
    for (int i = 0; i < 64 * 48 * 10; ++i) out.write("\xff\0\0", 3);
  }
  const std::string output = TempPath("from-raw.avi");
  OneConversion one(raw, output, [](TAVConvertOptions& o) {
    o.SetInputFormat("rawvideo");
    o.VideoOptions().SetFrameWidth(64);
    o.VideoOptions().SetFrameHeight(48);
    o.VideoOptions().SetFramePixFormat(AV_PIX_FMT_RGB24);
    o.VideoOptions().FrameRate().SetNum(10);
    o.VideoOptions().FrameRate().SetDen(1);
    o.VideoOptions().SetEncoderVideoCodecName("mpeg4");
  });
  ASSERT_TRUE(one.Completes());
  const MediaInfo info = ReadBack(output);
  const StreamInfo* video = info.Find(AVMEDIA_TYPE_VIDEO);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->width, 64);
  EXPECT_EQ(video->height, 48);
  EXPECT_EQ(video->packets, 10);
  EXPECT_NEAR(info.duration, 1.0, 0.15);
  EXPECT_EQ(lv::test::FirstPicture(output).Name(), "red");
}

// ---- failures -------------------------------------------------------------------------

struct FailureCase {
  const char* name;
  const char* input;
  std::string output;
  std::function<void(TAVConvertOptions&)> options;
  const char* message;  // the start of the failure message
  bool keepsTarget = false;  // fails before writing: a file of the target's name stays as it was
};

TEST_F(AVConverterTest, FailuresAreReportedAndLeaveTheSourceAlone) {
  std::ofstream(Utf8Path(TempPath("a-file"))) << "not a folder";
  const auto none = [](TAVConvertOptions&) {};
  std::vector<FailureCase> cases = {
      {"missing file", "no-such-file.avi", TempPath("f1.avi"), none, "Could not open file:"},
      {"not media", "notmedia.txt", TempPath("f2.avi"), none, "Could not open file:"},
      {"truncated", "truncated.mp4", TempPath("f3.avi"), none, "Error while reading"},
      {"unknown encoder", "clip.avi", TempPath("f4.avi"),
       [](TAVConvertOptions& o) { o.VideoOptions().SetEncoderVideoCodecName("no-such-encoder"); },
       "Unknown Codec Name", true},
      // (libx264 refuses it too, but leaks on the way out.)
      {"odd size for yuv420p", "clip.avi", TempPath("f5.avi"),
       [](TAVConvertOptions& o) {
         o.VideoOptions().SetEncoderVideoCodecName("h263");
         o.VideoOptions().SetFrameWidth(161);
         o.VideoOptions().SetFrameHeight(121);
       },
       "Error while opening codec for output stream", true},
      {"undecodable input", "unknown-codec.avi", TempPath("f6.avi"), none, "Unsupported codec for input stream",
       true},
      {"target is the source", "clip.avi", MediaPath("clip.avi"), none, "The target file is the source file"},
      {"target is the source by another path", "clip.avi", MediaPath("./clip.avi"), none,
       "The target file is the source file"},
#ifdef _WIN32
      {"target is the source in other letters", "clip.avi", MediaPath("CLIP.AVI"), none,
       "The target file is the source file"},
#endif
      {"bad filter text", "clip.avi", TempPath("f12.avi"),
       [](TAVConvertOptions& o) { o.FilterOptions().SetVideoFilters("no_such_filter=1"); }, "Error opening filters!",
       true},
      {"unwritable folder", "clip.avi", TempPath("a-file") + "/sub/f7.avi", none, "Could not open file"},
      {"too few stream maps", "clip.avi", TempPath("f8.avi"), [](TAVConvertOptions& o) { o.StreamMaps().Add("0=0"); },
       "Number of stream maps must match number of output streams"},
      {"map of a missing stream", "clip.avi", TempPath("f9.avi"),
       [](TAVConvertOptions& o) { o.StreamMaps().SetText("0=0\n0=5"); }, "Could not find input stream #0.5", true},
      {"map of another type", "clip.avi", TempPath("f10.avi"),
       [](TAVConvertOptions& o) { o.StreamMaps().SetText("0=1\n0=0"); },
       "Codec type mismatch for mapping #0.1 -> #0.0"},
      {"unknown program", "two-programs.ts", TempPath("f11.avi"), [](TAVConvertOptions& o) { o.SetProgramID(7); },
       "Specified program id not found"},
      {"header refused", "clip.avi", TempPath("f13.flv"),
       [](TAVConvertOptions& o) { o.AudioOptions().SetEncoderAudioCodecName("ac3"); },
       "Could not write header for output file", true},
      // Every audio frame fails to decode: beside little video, and beside much.
      {"audio that does not decode", "bad-audio.ts", TempPath("f14.mp4"), none,
       "Error while decoding input stream #0.1: "},
      {"no audio frame decodes", "bad-audio-50fps.ts", TempPath("f15.mp4"), none,
       "Error while decoding input stream #0.1: "},
      // The subtitle codec name also names the input's subtitle decoder.
      {"subtitle name that no decoder has", "subtitles.mkv", TempPath("f16.mkv"),
       [](TAVConvertOptions& o) { o.SubtitleOptions().SetSubtitleCodecName("ttml"); }, "Unknown Codec Name", true},
      {"no picture ever decodes", "no-keyframe.ts", TempPath("f17.avi"),
       [](TAVConvertOptions& o) { o.SetAdvancedOption("probesize", "32"); },
       "Video pixel format is unknown, stream can not be decoded", true},
      {"start past the end", "clip.avi", TempPath("f18.avi"), [](TAVConvertOptions& o) { o.SetStartTime(10000000); },
       "The start time lies beyond the end of the input", true},
#ifndef _WIN32
      {"full disk", "clip.avi", "/dev/full", [](TAVConvertOptions& o) { o.SetOutputFormat("avi"); }, ""},
#endif
  };
  int boxes = static_cast<int>(Queue().ErrorMessages().size());
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string source = MediaPath(c.input);
    const std::string before = FileBytes(source);
    const std::string earlier = "a file that was there before";
    if (c.keepsTarget) std::ofstream(Utf8Path(c.output), std::ios::binary) << earlier;
    one.InputFiles().Add(source);
    one.OutputFiles().Add(c.output);
    c.options(one.ConvertOptions());
    ASSERT_TRUE(ConvertAndWait(one));
    EXPECT_EQ(seen.failed, 1);
    EXPECT_EQ(seen.complete + seen.stopped, 0);
    EXPECT_EQ(seen.failure.rfind(c.message, 0), 0u) << seen.failure;
    EXPECT_EQ(one.ErrorMessage(), seen.failure);
    EXPECT_NE(seen.log.find(seen.failure), std::string::npos) << seen.log;
    const std::vector<std::string> shown = Queue().ErrorMessages();
    ASSERT_EQ(static_cast<int>(shown.size()), boxes + 1);
    EXPECT_EQ(shown.back(), seen.failure + ":" + one.LastErrorMessage());
    // Something readable after the message itself.
    EXPECT_FALSE(one.LastErrorMessage().empty());
    ++boxes;
    EXPECT_EQ(FileBytes(source), before);
    if (c.keepsTarget) {
      EXPECT_EQ(FileBytes(c.output), earlier);
      EXPECT_FALSE(one.TargetWritten());
    }
    EXPECT_FALSE(Exists(c.output + ".part")) << "a temporary file is left";
    EXPECT_EQ(one.State(), lv::csNone);
  }
}

// A stream that has nothing in the range converted stays empty and the
// conversion completes, saying so in the log: sound that ends before the
// start time, an audio stream of a transport stream that carries no packet
// (with the settings a profile gives, and with none).
TEST_F(AVConverterTest, AStreamWithNothingInTheRangeStaysEmpty) {
  struct Case {
    const char* input;
    const char* output;
    std::function<void(TAVConvertOptions&)> options;
    int64_t pictures;
  } const cases[] = {
      {"short-audio.mkv", ".avi",
       [](TAVConvertOptions& o) {
         o.SetStartTime(3000000);
         o.SetRecordingTime(2000000);
       },
       50},
      {"silent-pid.ts", ".mp4",
       [](TAVConvertOptions& o) {
         o.AudioOptions().SetAudioChannels(2);
         o.AudioOptions().SetAudioSampleRate(44100);
       },
       50},
      {"silent-pid.ts", ".avi", [](TAVConvertOptions&) {}, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + c.output);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(std::string("empty-stream-") + c.input + c.output);
    one.InputFiles().Add(MediaPath(c.input));
    one.OutputFiles().Add(output);
    c.options(one.ConvertOptions());
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const MediaInfo info = ReadBack(output);
    ASSERT_TRUE(info.readable);
    ASSERT_NE(info.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_NEAR(info.Find(AVMEDIA_TYPE_VIDEO)->packets, c.pictures, 1);
    EXPECT_NE(seen.log.find("Output stream #0.1 is empty: input stream #0.1 has nothing in the range converted"),
              std::string::npos)
        << seen.log;
  }
}

// ---- several at once ------------------------------------------------------------------

TEST(AVConverterParallel, EachConversionGetsOnlyItsOwnLogLines) {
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
    EXPECT_EQ(ReadBack(TempPath("parallel-" + std::to_string(i) + ".m4a")).Find(AVMEDIA_TYPE_AUDIO)->sampleRate,
              std::stoi(std::string(closest[i]).substr(1)));
  }
  EXPECT_EQ(lv::RegisteredConverterThreads(), 0);
}

}  // namespace

namespace {

// ---- streams and muxer options -------------------------------------------------------

struct Packet {
  double pts = 0;  // seconds
  std::string data;
  bool key = false;
};

// The packets of an output's first stream of type, and that stream's codec.
std::vector<Packet> PacketsOf(const std::string& name, AVMediaType type, std::string* codec = nullptr) {
  std::vector<Packet> packets;
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return packets;
  int index = -1;
  for (unsigned i = 0; i < context->nb_streams && index < 0; ++i)
    if (context->streams[i]->codecpar->codec_type == type) index = static_cast<int>(i);
  if (index >= 0) {
    const AVStream* stream = context->streams[index];
    if (codec != nullptr) *codec = lv::AV.avcodec_get_name(stream->codecpar->codec_id);
    AVPacket* packet = lv::AV.av_packet_alloc();
    while (lv::AV.av_read_frame(context, packet) >= 0) {
      if (packet->stream_index == index)
        packets.push_back({packet->pts == AV_NOPTS_VALUE ? -1 : static_cast<double>(packet->pts) * lv::RationalToDouble(stream->time_base),
                           std::string(reinterpret_cast<const char*>(packet->data), static_cast<size_t>(packet->size)),
                           (packet->flags & AV_PKT_FLAG_KEY) != 0});
      lv::AV.av_packet_unref(packet);
    }
    lv::AV.av_packet_free(&packet);
  }
  lv::CloseAVInput(&context);
  return packets;
}

std::string MetadataOf(const std::string& name, const char* key) {
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return "";
  const AVDictionaryEntry* entry = lv::AV.av_dict_get(context->metadata, key, nullptr, 0);
  std::string value = entry != nullptr ? entry->value : "";
  lv::CloseAVInput(&context);
  return value;
}

TEST_F(AVConverterTest, SubtitlesAreCopiedOrEncoded) {
  for (const bool copy : {true, false}) {
    SCOPED_TRACE(copy ? "copied" : "encoded");
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(copy ? "subtitles-copy.mkv" : "subtitles-ass.mkv");
    one.InputFiles().Add(MediaPath("subtitles.mkv"));
    one.OutputFiles().Add(output);
    one.ConvertOptions().SubtitleOptions().SetSubtitleStreamCopy(copy);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    std::string codec;
    const std::vector<Packet> packets = PacketsOf(output, AVMEDIA_TYPE_SUBTITLE, &codec);
    EXPECT_EQ(codec, copy ? "subrip" : "ass");
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_NEAR(packets[0].pts, 0.2, 0.01);
    EXPECT_NE(packets[0].data.find("First line"), std::string::npos) << packets[0].data;
    EXPECT_NEAR(packets[1].pts, 1.0, 0.01);
    EXPECT_NE(packets[1].data.find("Second line"), std::string::npos) << packets[1].data;
    EXPECT_NE(ReadBack(output).Find(AVMEDIA_TYPE_VIDEO), nullptr);
  }
}

// A motion-estimation threshold changes how the encoder searches (and so
// what it writes); 0 leaves the encoder's own search.
TEST_F(AVConverterTest, AMotionEstimationThresholdTakesEffect) {
  int64_t bytes[2] = {};
  for (const int threshold : {0, 100000}) {
    SCOPED_TRACE(threshold);
    const std::string output = TempPath("me-threshold-" + std::to_string(threshold) + ".avi");
    OneConversion one(MediaPath("clip.avi"), output, [threshold](TAVConvertOptions& o) {
      o.VideoOptions().SetEncoderVideoCodecName("mpeg4");
      o.VideoOptions().SetVideoQscale(4);
      o.VideoOptions().SetMeThreshold(threshold);
    });
    ASSERT_TRUE(one.Completes());
    for (const Packet& packet : PacketsOf(output, AVMEDIA_TYPE_VIDEO))
      bytes[threshold != 0] += static_cast<int64_t>(packet.data.size());
  }
  // Pictures whose blocks keep the zero vector where they moved cost more.
  EXPECT_GT(bytes[1], bytes[0] * 21 / 20) << bytes[0] << " " << bytes[1];
}

// With a motion-estimation threshold the encoder keeps the source's picture
// types: its key pictures fall where the source's do (every tenth picture),
// not where its own group size (12) puts them.
TEST_F(AVConverterTest, AMotionEstimationThresholdKeepsTheSourcesPictureTypes) {
  for (const int threshold : {0, 100000}) {
    SCOPED_TRACE(threshold);
    const std::string output = TempPath("picture-types-" + std::to_string(threshold) + ".avi");
    OneConversion one(MediaPath("ten.mkv"), output, [threshold](TAVConvertOptions& o) {
      o.VideoOptions().SetEncoderVideoCodecName("mpeg4");
      o.VideoOptions().SetMeThreshold(threshold);
      o.SetRecordingTime(2000000);
    });
    ASSERT_TRUE(one.Completes());
    const std::vector<Packet> packets = PacketsOf(output, AVMEDIA_TYPE_VIDEO);
    std::vector<int> keys;
    for (size_t i = 0; i < packets.size(); ++i)
      if (packets[i].key) keys.push_back(static_cast<int>(i));
    const std::vector<int> expected =
        threshold != 0 ? std::vector<int>{0, 10, 20, 30, 40} : std::vector<int>{0, 12, 24, 36, 48};
    EXPECT_EQ(keys, expected);
  }
}

TEST_F(AVConverterTest, BitstreamFiltersApplyAndABadNameIsShownOnce) {
  const std::string output = TempPath("no-headers.avi");
  Setup("clip.avi", output);
  Options().VideoOptions().SetVideoStreamCopy(true);
  Options().AudioOptions().SetAudioStreamCopy(true);
  Options().MuxerOptions().VideoBitstreamFilters().SetText("no_such_filter\nremove_extra");
  const size_t boxes = Queue().ErrorMessages().size();
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure << events.log;
  const std::vector<std::string> shown = Queue().ErrorMessages();
  ASSERT_EQ(shown.size(), boxes + 1);
  EXPECT_EQ(shown.back(), "Invalid BitstreamFilter no_such_filter");
  // The source's first picture starts with the stream headers (00 00 01 B0);
  // the filter took them off, the picture's group header (B3) is first now.
  const std::vector<Packet> source = PacketsOf(MediaPath("clip.avi"), AVMEDIA_TYPE_VIDEO);
  const std::vector<Packet> packets = PacketsOf(output, AVMEDIA_TYPE_VIDEO);
  ASSERT_FALSE(packets.empty());
  EXPECT_EQ(source[0].data.substr(0, 4), std::string("\0\0\1\xB0", 4));
  EXPECT_EQ(packets[0].data.substr(0, 4), std::string("\0\0\1\xB3", 4));
  EXPECT_EQ(packets.size(), source.size());
}

// Runs in a folder of its own and goes back when it ends.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::create_directories(Utf8Path(folder));
    std::filesystem::current_path(Utf8Path(folder));
  }
  ~CurrentFolder() { std::filesystem::current_path(saved_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
  std::filesystem::path saved_;
};

TEST_F(AVConverterTest, TwoPassEncodingKeepsItsStatisticsInTheCurrentFolder) {
  const std::string output = TempPath("twopass.avi");
  {
    CurrentFolder here(TempPath("twopass"));
    for (const int pass : {1, 2}) {
      SCOPED_TRACE(pass);
      TAVConverter one;
      Events seen;
      seen.Attach(one);
      one.InputFiles().Add(MediaPath("clip.avi"));
      one.OutputFiles().Add(output);
      one.ConvertOptions().VideoOptions().SetPass(pass);
      one.ConvertOptions().VideoOptions().SetBitrate(300000);
      ASSERT_TRUE(ConvertAndWait(one));
      ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
      // One line of statistics per picture.
      const std::string log = FileBytes("ffmpeg2pass-0.log");
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 50) << log.substr(0, 200);
    }
    EXPECT_EQ(ReadBack(output).Find(AVMEDIA_TYPE_VIDEO)->packets, 50);
  }
  CurrentFolder elsewhere(TempPath("no-statistics"));
  converter->InputFiles().Add(MediaPath("clip.avi"));
  converter->OutputFiles().Add(TempPath("pass2-alone.avi"));
  Options().VideoOptions().SetPass(2);
  ASSERT_TRUE(ConvertAndWait(*converter));
  EXPECT_EQ(events.failed, 1);
  EXPECT_NE(events.failure.find("ffmpeg2pass-0.log"), std::string::npos) << events.failure;
}

TEST_F(AVConverterTest, StreamMapsAndProgramsChooseTheInputStreams) {
  struct Case {
    const char* name;
    const char* input;
    std::function<void(TAVConvertOptions&)> options;
    int width;
    bool audio;
  } const cases[] = {
      {"maps", "two-video.mkv", [](TAVConvertOptions& o) { o.StreamMaps().SetText("0=1\n0=2"); }, 160, true},
      {"program 2", "two-programs.ts", [](TAVConvertOptions& o) { o.SetProgramID(2); }, 160, true},
      // Program 1 has no audio: the output has none either.
      {"program 1", "two-programs.ts", [](TAVConvertOptions& o) { o.SetProgramID(1); }, 320, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(std::string("chosen-") + c.name + ".avi");
    one.InputFiles().Add(MediaPath(c.input));
    one.OutputFiles().Add(output);
    c.options(one.ConvertOptions());
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const MediaInfo info = ReadBack(output);
    ASSERT_NE(info.Find(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->width, c.width);
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_AUDIO) != nullptr, c.audio);
  }
}

TEST_F(AVConverterTest, TwoInputsWithAndWithoutInputSync) {
  for (const bool inputSync : {false, true}) {
    SCOPED_TRACE(inputSync);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(inputSync ? "sync-input.avi" : "sync-output.avi");
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.InputFiles().Add(MediaPath("tone.wav"));
    one.OutputFiles().Add(output);
    one.ConvertOptions().StreamMaps().SetText("0=0\n1=0");
    one.ConvertOptions().GrabOptions().SetInputSync(inputSync);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const MediaInfo info = ReadBack(output);
    ASSERT_TRUE(info.readable);
    EXPECT_EQ(info.Find(AVMEDIA_TYPE_VIDEO)->packets, 50);
    std::string codec;
    int64_t bytes = 0;
    for (const Packet& packet : PacketsOf(output, AVMEDIA_TYPE_AUDIO, &codec)) bytes += static_cast<int64_t>(packet.data.size());
    EXPECT_EQ(codec, "mp3");
    EXPECT_NEAR(static_cast<double>(bytes) * 8 / 128000, 2.0, 0.15);  // 2 s at 128 kbit/s
  }
}

TEST_F(AVConverterTest, AudioSyncPadsTheStartAndStretchesDrift) {
  struct Case {
    const char* input;
    int method;
    float drift;
    int64_t minSamples, maxSamples;
    const char* output = ".wav";
  } const cases[] = {
      {"late-audio.mkv", 0, 0.1f, 88200 - 1024, 88200 + 1024},     // the sound alone starts at its own start
      // Beside the pictures (from 0 s) silence fills the first 0.5 s.
      {"late-audio.mkv", 1, 0.1f, 110250 - 1024, 110250 + 1024, ".avi"},
      {"late-audio.mkv", 0, 0.1f, 110250 - 1024, 110250 + 1024, ".avi"},
      {"slow-audio.mkv", 1, 1.0f, 88200 - 1024, 88200 + 1024},     // drift below the threshold stays
      {"slow-audio.mkv", 44100, 1.0f, 88200 + 3000, 97020},        // the resampler stretches towards 2.2 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + std::to_string(c.method) + c.output);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath("sync-" + std::to_string(c.method) + "-" + c.input + c.output);
    one.InputFiles().Add(MediaPath(c.input));
    one.OutputFiles().Add(output);
    one.ConvertOptions().AudioOptions().SetEncoderAudioCodecName("pcm_s16le");
    one.ConvertOptions().AudioOptions().SetAudioSyncMethod(c.method);
    one.ConvertOptions().AudioOptions().SetAudioDriftThreshold(c.drift);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    int64_t bytes = 0;
    for (const Packet& packet : PacketsOf(output, AVMEDIA_TYPE_AUDIO)) bytes += static_cast<int64_t>(packet.data.size());
    const int64_t samples = bytes / 4;  // 16-bit stereo
    EXPECT_GE(samples, c.minSamples);
    EXPECT_LE(samples, c.maxSamples);
  }
}

// The timing of a file's sound and pictures, in seconds from the earliest
// start among its audio and video streams: where each click (a pulse after
// half a second of quiet) begins, and how many pictures there are.
struct Timing {
  std::vector<double> clicks;
  int pictures = 0;
};

double SampleAt(const AVFrame* frame, int channel, int index) {
  const auto format = static_cast<AVSampleFormat>(frame->format);
  const bool planar = lv::AV.av_sample_fmt_is_planar(format) != 0;
  const int channels = frame->ch_layout.nb_channels;
  const uint8_t* plane = frame->extended_data[planar ? channel : 0];
  const int at = planar ? index : index * channels + channel;
  switch (format) {
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(plane)[at] / 32768.0;
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: return reinterpret_cast<const int32_t*>(plane)[at] / 2147483648.0;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(plane)[at];
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: return reinterpret_cast<const double*>(plane)[at];
    default: return 0;
  }
}

Timing TimingOf(const std::string& name) {
  Timing timing;
  AVFormatContext* context = nullptr;
  if (lv::OpenAVInput(&context, name, nullptr, nullptr) < 0) return timing;
  lv::AV.avformat_find_stream_info(context, nullptr);
  int audio = -1;
  int64_t zero = INT64_MAX;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    const AVStream* stream = context->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) continue;
    if (type == AVMEDIA_TYPE_AUDIO && audio < 0) audio = static_cast<int>(i);
    if (stream->start_time != AV_NOPTS_VALUE)
      zero = std::min(zero, lv::AV.av_rescale_q(stream->start_time, stream->time_base, AVRational{1, 1000000}));
  }
  AVCodecContext* decoder = nullptr;
  if (audio >= 0) {
    const AVStream* stream = context->streams[audio];
    decoder = lv::AV.avcodec_alloc_context3(lv::AV.avcodec_find_decoder(stream->codecpar->codec_id));
    lv::AV.avcodec_parameters_to_context(decoder, stream->codecpar);
    decoder->pkt_timebase = stream->time_base;
    lv::AV.avcodec_open2(decoder, decoder->codec, nullptr);
  }
  AVPacket* packet = lv::AV.av_packet_alloc();
  AVFrame* frame = lv::AV.av_frame_alloc();
  double lastLoud = -1e9;
  auto take = [&] {
    while (lv::AV.avcodec_receive_frame(decoder, frame) >= 0) {
      const double start = static_cast<double>(frame->best_effort_timestamp) *
                               lv::RationalToDouble(context->streams[audio]->time_base) -
                           static_cast<double>(zero) / 1e6;
      for (int i = 0; i < frame->nb_samples; ++i) {
        if (std::fabs(SampleAt(frame, 0, i)) < 0.3) continue;
        const double at = start + static_cast<double>(i) / frame->sample_rate;
        if (at - lastLoud > 0.5) timing.clicks.push_back(at);
        lastLoud = at;
      }
      lv::AV.av_frame_unref(frame);
    }
  };
  while (lv::AV.av_read_frame(context, packet) >= 0) {
    if (context->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++timing.pictures;
    if (packet->stream_index == audio) {
      lv::AV.avcodec_send_packet(decoder, packet);
      take();
    }
    lv::AV.av_packet_unref(packet);
  }
  if (decoder != nullptr) {
    lv::AV.avcodec_send_packet(decoder, nullptr);
    take();
  }
  lv::AV.av_frame_free(&frame);
  lv::AV.av_packet_free(&packet);
  lv::AV.avcodec_free_context(&decoder);
  lv::CloseAVInput(&context);
  return timing;
}

// Each stream keeps the timing it has in the source: sound that starts after
// the pictures, and a gap in the timestamps of both, whatever the audio sync
// method. The conversion's time zero is the earliest start among the streams
// it converts, not among those it leaves out (a subtitle line before them).
TEST_F(AVConverterTest, SoundAndPicturesKeepTheirSourceTiming) {
  struct Case {
    const char* input;
    const char* output;
    int method;
  } const cases[] = {
      {"late-clicks.ts", ".mp4", 0},
      {"late-clicks.ts", ".avi", 0},
      {"late-clicks.ts", ".mp4", 1},
      {"gap-clicks.ts", ".mp4", 0},
      {"gap-clicks.ts", ".mp4", 1},
      {"early-cue.mkv", ".mp4", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " to " + c.output + ", audio sync " + std::to_string(c.method));
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath("timing-" + std::to_string(c.method) + "-" + c.input + c.output);
    one.InputFiles().Add(MediaPath(c.input));
    one.OutputFiles().Add(output);
    one.ConvertOptions().VideoOptions().SetEncoderVideoCodecName("mpeg4");
    one.ConvertOptions().AudioOptions().SetEncoderAudioCodecName(std::string(c.output) == ".mp4" ? "aac" : "libmp3lame");
    one.ConvertOptions().AudioOptions().SetAudioSyncMethod(c.method);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const Timing source = TimingOf(MediaPath(c.input)), result = TimingOf(output);
    ASSERT_GE(source.clicks.size(), 2u);
    ASSERT_EQ(result.clicks.size(), source.clicks.size());
    for (size_t i = 0; i < source.clicks.size(); ++i)
      EXPECT_NEAR(result.clicks[i], source.clicks[i], 0.03) << "click " << i;
    if (std::string(c.input) != "gap-clicks.ts") {
      EXPECT_NEAR(result.pictures, source.pictures, 1);
    }
  }
}

TEST_F(AVConverterTest, LoopCountOfAnimatedPictures) {
  struct Case {
    const char* output;
    int loop;
    std::string marker, expected;  // the bytes behind marker
  } const cases[] = {
      {"loop-default.gif", -1, "NETSCAPE2.0", std::string("\3\1\0\0", 4)},  // the muxer's own: for ever
      {"loop-3.gif", 3, "NETSCAPE2.0", std::string("\3\1\3\0", 4)},
      {"plays-2.apng", 2, "acTL", std::string("\0\0\0\5\0\0\0\2", 8)},  // 5 frames, 2 plays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TAVConverter one;
    Events seen;
    seen.Attach(one);
    const std::string output = TempPath(c.output);
    one.InputFiles().Add(MediaPath("clip.avi"));
    one.OutputFiles().Add(output);
    one.ConvertOptions().SetLoopOutput(c.loop);
    one.ConvertOptions().VideoOptions().SetMaxFrames(5);
    one.ConvertOptions().VideoOptions().SetFrameWidth(64);
    one.ConvertOptions().VideoOptions().SetFrameHeight(48);
    ASSERT_TRUE(ConvertAndWait(one));
    ASSERT_EQ(seen.complete, 1) << seen.failure << seen.log;
    const std::string bytes = FileBytes(output);
    const size_t at = bytes.find(c.marker);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at + c.marker.size(), c.expected.size()), c.expected);
  }
}

TEST_F(AVConverterTest, RecordingTimestampBecomesTheCreationTime) {
  const std::string output = TempPath("recorded.mp4");
  Setup("clip.avi", output);
  Options().SetRecTimestamp(1264939200123456);  // 2010-01-31 12:00:00.123456 UTC
  ASSERT_TRUE(ConvertAndWait(*converter));
  ASSERT_EQ(events.complete, 1) << events.failure;
  // MP4 keeps whole seconds.
  EXPECT_EQ(MetadataOf(output, "creation_time"), "2010-01-31T12:00:00.000000Z");
}

TEST_F(AVConverterTest, TheWorkerIsNamedAfterTheFirstInput) {
  std::string name;
  std::thread([&name] {
    lv::SetCurrentThreadName("Converting 测试 视频.avi");
    name = lv::CurrentThreadName();
  }).join();
#ifdef _WIN32
  if (!name.empty()) {  // systems before Windows 10 keep no names
    EXPECT_EQ(name, "Converting 测试 视频.avi");
  }
#else
  EXPECT_EQ(name, "Converting 测");  // 15 bytes, cut before a character that does not fit
#endif
#ifdef __linux__
  Setup("clip.mp4", TempPath("named.avi"));
  converter->SetProgressInterval(0);
  events.onProgress = [](TAVConverter& sender) { sender.Pause(); };
  converter->Convert();
  ASSERT_TRUE(Queue().WaitFor([this] { return converter->State() == lv::csPaused; }, std::chrono::seconds(60)));
  bool found = false;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    found |= comm == MediaPath("clip.mp4").insert(0, "Converting ").substr(0, 15);
  }
  EXPECT_TRUE(found);
  events.onProgress = nullptr;
  converter->Resume();
  ASSERT_TRUE(Queue().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60)));
  EXPECT_EQ(events.complete, 1) << events.failure;
#endif
}

}  // namespace
