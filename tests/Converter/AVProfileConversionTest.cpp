// Every built-in profile converts a clip with sound at 25 and at 29.97 fps,
// and the file it makes has the container, codecs, frame size, frame rate and
// sample rate the profile asks for. Several conversions run at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AVConverter.h"
#include "AVInput.h"
#include "AVProbe.h"
#include "AVProfile.h"
#include "MainThread.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

using namespace lv;

lv::CallQueueMainThread& Queue() { return lv::test::QuietMainThread(); }

// The inputs: 640x360, H.264 and AAC stereo 44100 Hz, at a PAL and an NTSC
// rate.
constexpr int kInputWidth = 640, kInputHeight = 360, kInputSampleRate = 44100;
struct Source {
  const char* file;
  const char* suffix;  // of the output names
  double frameRate;
};
const Source kSources[] = {{"clip.mp4", "", 25.0}, {"clip-ntsc.mp4", "-ntsc", 30000.0 / 1001}};

// What a profile's output must look like when read back; "" or 0: no check.
struct Expected {
  std::string container;  // the demuxer's name
  std::string videoCodec, audioCodec;  // codec names; "" = no such stream
  int width = 0, height = 0, sampleRate = 0;
  double frameRate = 0;
};

// A disc or tape system's frame rate; DV has no film system, so film on DV
// is NTSC.
double TargetRate(TAVTarget target, bool dv) {
  if (target == TAVTarget::pal) return 25.0;
  if (target == TAVTarget::film && !dv) return 24000.0 / 1001;
  return 30000.0 / 1001;
}

const char* kMov = "mov,mp4,m4a,3gp,3g2,mj2";

std::string ContainerOf(TCustomAVFormat format, const std::string& extension) {
  switch (format) {
    case TCustomAVFormat::F_MP4: case TCustomAVFormat::F_PSP: case TCustomAVFormat::F_IPOD:
    case TCustomAVFormat::F_3GP: case TCustomAVFormat::F_3GP2: case TCustomAVFormat::F_MOV:
      return kMov;
    case TCustomAVFormat::F_AVI: return "avi";
    case TCustomAVFormat::F_ASF: return "asf";
    case TCustomAVFormat::F_FLV: return "flv";
    case TCustomAVFormat::F_DVD: case TCustomAVFormat::F_VOB: case TCustomAVFormat::F_SVCD: case TCustomAVFormat::F_VCD:
      return "mpeg";
    case TCustomAVFormat::F_AC3: return "ac3";
    case TCustomAVFormat::F_MKV: return "matroska,webm";
    case TCustomAVFormat::F_RM: return "rm";
    case TCustomAVFormat::F_WEBM: return "matroska,webm";
    case TCustomAVFormat::F_NONE: break;
  }
  static const std::pair<const char*, const char*> kByExtension[] = {
      {".mp4", kMov},  {".m4v", kMov},   {".m4a", kMov},   {".mov", kMov},          {".3gp", kMov},
      {".3g2", kMov},  {".wmv", "asf"},  {".wma", "asf"},  {".asf", "asf"},         {".mpg", "mpeg"},
      {".vob", "mpeg"}, {".ts", "mpegts"}, {".m2ts", "mpegts"}, {".mts", "mpegts"}, {".mkv", "matroska,webm"},
      {".mka", "matroska,webm"}, {".flv", "flv"}, {".swf", "swf"}, {".mp3", "mp3"}, {".mp2", "mp3"},
      {".amr", "amr"}, {".ac3", "ac3"}, {".avi", "avi"}};
  for (const auto& [ext, container] : kByExtension)
    if (extension == ext) return container;
  return "?" + extension;
}

Expected ExpectedOf(const TAVProfile& profile, const Source& source) {
  Expected e;
  static const char* const kVideoCodecs[] = {"h263", "h264", "mpeg4", "wmv2", "mpeg2video",
                                             "msmpeg4v3", "rv20", "mpeg4", "flv1"};
  static const char* const kAudioCodecs[] = {"aac", "wmav2", "ac3", "mp2", "mp3", "pcm_s16le", "ra_144", "amr_nb"};
  if (const auto* custom = dynamic_cast<const TAVCustomAudioProfile*>(&profile)) {
    e.container = ContainerOf(custom->Format(), custom->Extension());
    e.audioCodec = kAudioCodecs[static_cast<int>(custom->AudioEncoder())];
    e.sampleRate = custom->SampleRate();
    if (const auto* video = dynamic_cast<const TAVCustomVideoProfile*>(custom)) {
      e.videoCodec = kVideoCodecs[static_cast<int>(video->VideoEncoder())];
      e.width = video->FrameWidth() > 0 ? video->FrameWidth() : kInputWidth;
      e.height = video->FrameHeight() > 0 ? video->FrameHeight() : kInputHeight;
      // One side named alone: the other keeps the picture's shape.
      if (video->FrameWidth() > 0 && video->FrameHeight() == 0) e.height = e.width * kInputHeight / kInputWidth;
      if (video->FrameHeight() > 0 && video->FrameWidth() == 0) e.width = e.height * kInputWidth / kInputHeight;
      // The profile's own rate gives way to the source's.
      e.frameRate = source.frameRate;
    }
    return e;
  }
  const auto* target = dynamic_cast<const TAVTargetProfile*>(&profile);
  const TAVTarget system = target != nullptr ? target->Target() : TAVTarget::pal;
  const bool pal = system == TAVTarget::pal;
  const double disc = TargetRate(system, false), tape = TargetRate(system, true);
  if (dynamic_cast<const TAVVcdProfile*>(&profile) != nullptr)
    return {"mpeg", "mpeg1video", "mp2", 352, pal ? 288 : 240, 44100, disc};
  if (dynamic_cast<const TAVSVcdProfile*>(&profile) != nullptr)
    return {"mpeg", "mpeg2video", "mp2", 480, pal ? 576 : 480, 44100, disc};
  if (dynamic_cast<const TAVDvdProfile*>(&profile) != nullptr)
    return {"mpeg", "mpeg2video", "ac3", 720, pal ? 576 : 480, 48000, disc};
  if (dynamic_cast<const TAVDvProfile*>(&profile) != nullptr)
    return {"dv", "dvvideo", "pcm_s16le", 720, pal ? 576 : 480, 48000, tape};
  if (dynamic_cast<const TAVDv50Profile*>(&profile) != nullptr)
    return {"dv", "dvvideo", "pcm_s16le", 720, pal ? 576 : 480, 48000, tape};
  // Image sequences: the first picture of the sequence.
  const std::string& extension = profile.Extension();
  const std::string type = extension.substr(extension.rfind('.') + 1);
  const std::string codec = type == "jpg" ? "mjpeg" : type == "tif" ? "tiff" : type;
  return {"", codec, "", kInputWidth, kInputHeight, 0};
}

struct Found {
  bool opened = false;
  std::string container, videoCodec, audioCodec;
  int width = 0, height = 0, sampleRate = 0;
  double frameRate = 0;
};

std::string CodecNameOfDecoder(const std::string& decoder) {
  if (decoder.empty()) return "";
  const AVCodec* codec = AV.avcodec_find_decoder_by_name(decoder.c_str());
  return codec != nullptr ? AV.avcodec_get_name(codec->id) : "?" + decoder;
}

Found ReadBack(const std::string& name) {
  Found found;
  TAVProbe probe;
  probe.SetFileName(name);
  try {
    probe.SetActive(true);
  } catch (const EAVError& error) {
    found.container = std::string("probe failed: ") + error.what();
    return found;
  }
  if (!probe.Active()) return found;
  found.opened = true;
  if (probe.HasVideo()) {
    found.videoCodec = CodecNameOfDecoder(probe.VideoCodecName());
    found.width = probe.VideoWidth();
    found.height = probe.VideoHeight();
    found.frameRate = probe.FrameRate();
  }
  if (probe.HasAudio()) {
    found.audioCodec = CodecNameOfDecoder(probe.AudioCodecName());
    found.sampleRate = probe.SampleRate();
  }
  probe.SetActive(false);
  // The probe does not tell the container.
  AVFormatContext* context = nullptr;
  if (OpenAVInput(&context, name, nullptr, nullptr) >= 0) {
    found.container = context->iformat->name;
    CloseAVInput(&context);
  }
  return found;
}

// This build of the libraries has the encoder a profile asks for (the
// libraries stand in for "libfaac" and "libxvid" themselves).
bool HasEncoder(const std::string& name) {
  if (name.empty() || name == "libfaac" || name == "libxvid") return true;
  return AV.avcodec_find_encoder_by_name(name.c_str()) != nullptr;
}

// Encoders the libraries may lack here: the program's own build has every
// encoder; Debian's libraries, which the host build runs on, have no AMR
// encoder.
bool MayLack(const std::string& encoder) {
#ifdef _WIN32
  (void)encoder;
  return false;
#else
  return encoder == "libopencore_amrnb";
#endif
}

struct Job {
  int row = 0;  // 1-based, as the catalogue lists them
  const TAVProfile* profile = nullptr;
  const Source* source = nullptr;
  std::string output, firstFile, secondFile;  // the pictures of a sequence
  std::unique_ptr<TAVConverter> converter;
  int completes = 0, failures = 0, stops = 0;
  std::string failure;
};

TEST(AVProfileConversionTest, EveryBuiltInProfileConverts) {
  Queue();
  TAVProfileList list;
  LoadBuiltInProfiles(list);
  TAVConverter loader;  // loads the libraries for the checks below

  std::vector<Job> jobs;
  std::vector<std::string> skipped;
  for (int i = 0; i < list.Count(); ++i) {
    Job job;
    job.row = i + 1;
    job.profile = &list.Profile(i);
    TAVConvertOptions probeOptions;
    job.profile->ApplyTo(probeOptions);
    bool lacking = false;
    for (const std::string& encoder : {probeOptions.AudioOptions().EncoderAudioCodecName(),
                                       probeOptions.VideoOptions().EncoderVideoCodecName()}) {
      if (HasEncoder(encoder)) continue;
      lacking = true;
      if (!MayLack(encoder))
        ADD_FAILURE() << "row " << job.row << " \"" << job.profile->Description() << "\": no encoder " << encoder;
    }
    if (lacking) {
      skipped.push_back(std::to_string(job.row) + " " + job.profile->Description());
      continue;
    }
    for (const Source& source : kSources) {
      Job sourced;
      sourced.row = job.row;
      sourced.profile = job.profile;
      sourced.source = &source;
      const std::string& extension = job.profile->Extension();
      // An extension without a dot is a file-name tail ("%d.jpg").
      const std::string stem =
          "row" + std::to_string(job.row) + source.suffix + (extension.starts_with(".") ? "" : "-");
      sourced.output = test::TempPath(stem + extension);
      sourced.firstFile = sourced.output;
      if (const size_t number = sourced.firstFile.find("%d"); number != std::string::npos) {
        sourced.secondFile = sourced.firstFile;
        sourced.firstFile.replace(number, 2, "1");
        sourced.secondFile.replace(number, 2, "2");
      }
      jobs.push_back(std::move(sourced));
    }
  }
  for (const std::string& name : skipped)
    std::printf("skipped, this build has no encoder for it: %s\n", name.c_str());

  const size_t parallel = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
  std::vector<Job*> running;
  size_t next = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(9);
  while ((next < jobs.size() || !running.empty()) && std::chrono::steady_clock::now() < deadline) {
    while (running.size() < parallel && next < jobs.size()) {
      Job& job = jobs[next++];
      job.converter = std::make_unique<TAVConverter>();
      TAVConverter& converter = *job.converter;
      converter.InputFiles().Add(test::MediaPath(job.source->file));
      converter.OutputFiles().Add(job.output);
      job.profile->ApplyTo(converter);
      converter.OnComplete = [&job](TAVConverter&) { ++job.completes; };
      converter.OnStopped = [&job](TAVConverter&) { ++job.stops; };
      converter.OnFailed = [&job](TAVConverter&, const std::string& message) {
        ++job.failures;
        job.failure = message;
      };
      converter.Convert();
      running.push_back(&job);
    }
    Queue().WaitFor(
        [&running] {
          return std::any_of(running.begin(), running.end(), [](Job* job) { return !job->converter->Running(); });
        },
        std::chrono::minutes(5));
    std::erase_if(running, [](Job* job) {
      if (job->converter->Running()) return false;
      if (job->failure.empty() && job->completes == 0) job->failure = job->converter->ErrorMessage();
      if (const std::string last = job->converter->LastErrorMessage(); !last.empty()) job->failure += " / " + last;
      job->converter.reset();
      return true;
    });
  }
  ASSERT_TRUE(running.empty()) << "conversions still running at the deadline";
  ASSERT_EQ(next, jobs.size()) << "not all conversions started before the deadline";
  // No built-in profile makes the user click away an error box: options the
  // libraries no longer have are left out, not refused.
  EXPECT_EQ(Queue().ErrorMessages(), std::vector<std::string>{});

  for (const Job& job : jobs) {
    const std::string what = "row " + std::to_string(job.row) + " \"" + job.profile->Description() + "\" from " +
                             job.source->file;
    const bool converted = job.completes == 1 && job.failures == 0;
    if (!converted) {
      ADD_FAILURE() << what << " did not convert: " << job.failure;
      continue;
    }
    const Expected e = ExpectedOf(*job.profile, *job.source);
    const Found f = ReadBack(job.firstFile);
    if (!f.opened) {
      ADD_FAILURE() << what << ": output unreadable " << f.container;
      continue;
    }
    if (!e.container.empty()) {
      EXPECT_EQ(f.container, e.container) << what;
    }
    EXPECT_EQ(f.videoCodec, e.videoCodec) << what;
    EXPECT_EQ(f.audioCodec, e.audioCodec) << what;
    if (e.width > 0) {
      EXPECT_EQ(f.width, e.width) << what;
      EXPECT_EQ(f.height, e.height) << what;
    }
    if (e.sampleRate > 0) {
      EXPECT_EQ(f.sampleRate, e.sampleRate) << what;
    }
    // Containers with millisecond timestamps give the rate only roughly;
    // the rates told apart here differ by 4 % and more.
    if (e.frameRate > 0) {
      EXPECT_NEAR(f.frameRate, e.frameRate, e.frameRate * 0.02) << what;
    }
    if (!job.secondFile.empty()) {
      EXPECT_TRUE(ReadBack(job.secondFile).opened) << what << ": the sequence stops at its first picture";
    }
  }
}

// What the pack headers and the first system header of an MPEG program
// stream say: the mux rate and the video stream's buffer size, and whether
// the video carries the SVCD scan offset's place.
struct ProgramStreamFacts {
  int64_t muxRate = 0;      // bit/s
  int videoBuffer = 0;      // bytes
  bool scanOffset = false;
};

ProgramStreamFacts ReadProgramStream(const std::string& name) {
  const std::string data = test::ReadFileBytes(name);
  const auto byte = [&data](size_t at) { return at < data.size() ? static_cast<uint8_t>(data[at]) : 0u; };
  ProgramStreamFacts facts;
  const size_t pack = data.find(std::string("\0\0\1\xba", 4));
  if (pack != std::string::npos) {
    const size_t b = pack + 4;
    const bool mpeg2 = (byte(b) >> 6) == 1;
    const int64_t units = mpeg2 ? (byte(b + 6) << 14) | (byte(b + 7) << 6) | (byte(b + 8) >> 2)
                                : ((byte(b + 5) & 0x7f) << 15) | (byte(b + 6) << 7) | (byte(b + 7) >> 1);
    facts.muxRate = units * 50 * 8;
  }
  // VCD gives each stream a system header of its own.
  for (size_t header = data.find(std::string("\0\0\1\xbb", 4)); header != std::string::npos && facts.videoBuffer == 0;
       header = data.find(std::string("\0\0\1\xbb", 4), header + 4)) {
    const size_t end = header + 6 + ((byte(header + 4) << 8) | byte(header + 5));
    for (size_t k = header + 12; k + 2 < end; k += 3)
      if (byte(k) == 0xe0 || byte(k) == 0xb9)  // the first video stream, or all of them (DVD)
        facts.videoBuffer = ((byte(k + 1) & 0x1f) << 8 | byte(k + 2)) * ((byte(k + 1) & 0x20) ? 1024 : 128);
  }
  facts.scanOffset = data.find(std::string("\0\0\1\xb2\x10\x0e", 6)) != std::string::npos;
  return facts;
}

// What a converter tells while it runs: its log, its failure and how often
// it completed.
struct ConverterReports {
  explicit ConverterReports(TAVConverter& converter) {
    converter.OnLog = [this](TAVConverter&, int, const std::string& text) { log += text + "\n"; };
    converter.OnComplete = [this](TAVConverter&) { ++completes; };
    converter.OnFailed = [this](TAVConverter&, const std::string& message) { failure = message; };
  }
  std::string log, failure;
  int completes = 0;
};

// The disc profiles' muxer settings reach the muxer: the pack rate, the
// video buffer that the encoder's buffer size gives, and the SVCD scan
// offset, as the ffmpeg command line's "-target" makes them.
TEST(AVProfileConversionTest, DiscProfilesMuxAsTheirStandardsSay) {
  Queue();
  struct Case {
    std::unique_ptr<TAVProfile> profile;
    ProgramStreamFacts expected;
  };
  Case cases[] = {{std::make_unique<TAVVcdProfile>(), {1411200, 47104, false}},
                  {std::make_unique<TAVSVcdProfile>(), {2887200, 235520, true}},
                  {std::make_unique<TAVDvdProfile>(), {10080000, 235520, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile->Description());
    TAVConverter converter;
    const ConverterReports reports(converter);
    const std::string &log = reports.log, &failure = reports.failure;
    const int& completes = reports.completes;
    const std::string output = test::TempPath("disc-" + c.profile->Description() + ".mpg");
    converter.InputFiles().Add(test::MediaPath("clip.mp4"));
    converter.OutputFiles().Add(output);
    c.profile->ApplyTo(converter);
    converter.ConvertOptions().SetRecordingTime(1000000);
    converter.Convert();
    ASSERT_TRUE(Queue().WaitFor([&converter] { return !converter.Running(); }, std::chrono::minutes(2)));
    ASSERT_EQ(completes, 1) << failure;
    EXPECT_EQ(log.find("VBV buffer size not set"), std::string::npos) << log;
    const ProgramStreamFacts found = ReadProgramStream(output);
    EXPECT_EQ(found.muxRate, c.expected.muxRate);
    EXPECT_EQ(found.videoBuffer, c.expected.videoBuffer);
    EXPECT_EQ(found.scanOffset, c.expected.scanOffset);
  }
}

// The x264 presets' settings reach libx264 under the names it has today:
// the encoder writes the settings it ran with into the stream.
TEST(AVProfileConversionTest, X264PresetsReachTheEncoder) {
  Queue();
  struct Case {
    TPreset preset;
    std::vector<std::string> settings;  // as libx264 writes them
  };
  const Case cases[] = {
      {TPreset::FastFirstPass,
       {" analyse=0x1:0 ", " me=dia ", " subme=2 ", " ref=1 ", " direct=3 ", " weightb=0 ", " mixed_ref=0 ",
        " 8x8dct=0 ", " b_pyramid=0 ", " weightp=2 ", " scenecut=40 ", "cabac=1 "}},
      {TPreset::Best,
       {" analyse=0x3:0x133 ", " me=tesa ", " subme=10 ", " me_range=24 ", " ref=16 ", " mixed_ref=1 ",
        " fast_pskip=0 ", " b_adapt=2 ", " trellis=2 "}},
      // The partitions name the inter ones today; the intra ones follow 8x8dct.
      {TPreset::LosslessFast, {" analyse=0x3:0x11 ", " me=hex ", " subme=3 ", " weightp=0 ", " rc=cqp ", " qp=0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.preset));
    TAVConverter converter;
    const ConverterReports reports(converter);
    const std::string &log = reports.log, &failure = reports.failure;
    const int& completes = reports.completes;
    const std::string output = test::TempPath("preset-" + std::to_string(static_cast<int>(c.preset)) + ".h264");
    converter.InputFiles().Add(test::MediaPath("clip.mp4"));
    converter.OutputFiles().Add(output);
    TAVX264Profile profile;
    profile.SetPreset(c.preset);
    profile.ApplyTo(converter);
    converter.ConvertOptions().VideoOptions().SetEncoderVideoCodecName("libx264");
    converter.ConvertOptions().SetRecordingTime(400000);
    converter.Convert();
    ASSERT_TRUE(Queue().WaitFor([&converter] { return !converter.Running(); }, std::chrono::minutes(2)));
    ASSERT_EQ(completes, 1) << failure;
    EXPECT_EQ(log.find("left out"), std::string::npos) << log;
    const std::string stream = test::ReadFileBytes(output);
    const size_t start = stream.find("options: ");
    ASSERT_NE(start, std::string::npos);
    const std::string written = stream.substr(start, stream.find('\0', start) - start) + " ";
    for (const std::string& setting : c.settings) EXPECT_NE(written.find(setting), std::string::npos) << setting << " in " << written;
  }
}

}  // namespace
