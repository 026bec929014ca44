// The preview's push-source filter in a DirectShow graph of the system's
// filter graph manager, its pins connected to test sinks that take every
// sample at once (the graph runs without a clock, so a 20 s timeline plays in
// well under a second).
#include <windows.h>
#include <control.h>
#include <strmif.h>
#include <amvideo.h>
#include <mmreg.h>
#include <uuids.h>
#include <vfwmsgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "FakeAviSynth.h"
#include "PushSource.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "TestSinkFilter.h"
#include "TextWin32.h"
#include "avlib.h"

namespace lv {
namespace {

constexpr REFERENCE_TIME kSecond = 10000000;

double Seconds(REFERENCE_TIME t) { return static_cast<double>(t) / kSecond; }

// The pictures that leave the filter, as the OnBuffer event sees them.
struct TPictureSizes {
  std::mutex lock;
  std::vector<SIZE> sizes;
  TFFOnBufferEvent Recorder() {
    return [this](IBaseFilter*, const void*, int width, int height) {
      std::lock_guard<std::mutex> guard(lock);
      sizes.push_back(SIZE{width, height});
    };
  }
  int Count(int width, int height) {
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(std::count_if(sizes.begin(), sizes.end(),
                                          [&](const SIZE& s) { return s.cx == width && s.cy == height; }));
  }
};

class PushSourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::QuietMainThread();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph_)));
    source_ = new TFFPushSource();
    video_ = new test::TTestSinkFilter();
    audio_ = new test::TTestSinkFilter();
  }
  void TearDown() override {
    if (control_ != nullptr) {
      control_->Stop();
      control_->Release();
    }
    graph_->Release();
    source_->Release();
    video_->Release();
    audio_->Release();
    CoUninitialize();
  }

  // Loads name into the source and connects the pins that have a sink.
  void Open(const std::string& name, bool withVideo, bool withAudio) {
    ASSERT_EQ(S_OK, source_->Load(Utf8ToWide(test::MediaPath(name)).c_str(), nullptr));
    ASSERT_EQ(S_OK, graph_->AddFilter(source_, L"source"));
    if (withVideo) {
      ASSERT_EQ(S_OK, graph_->AddFilter(video_, L"video"));
      ASSERT_EQ(S_OK, graph_->ConnectDirect(source_->VideoPin(), video_->InputPin(), nullptr));
    }
    if (withAudio) {
      ASSERT_EQ(S_OK, graph_->AddFilter(audio_, L"audio"));
      ASSERT_EQ(S_OK, graph_->ConnectDirect(source_->AudioPin(), audio_->InputPin(), nullptr));
    }
    IMediaFilter* filter = nullptr;
    graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
    filter->SetSyncSource(nullptr);
    filter->Release();
    graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  }

  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  TFFPushSource* source_ = nullptr;
  test::TTestSinkFilter* video_ = nullptr;
  test::TTestSinkFilter* audio_ = nullptr;
  // Outlives the graph, which TearDown stops.
  TPictureSizes pictures_;
};

TEST_F(PushSourceTest, LoopCountTwoPlaysTheFileTwiceOnOneTimeline) {
  ASSERT_EQ(S_OK, source_->SetLoopCount(2));
  Open("ten.mkv", true, true);
  LONGLONG duration = 0, stop = 0;
  source_->GetDuration(&duration);
  source_->GetStopPosition(&stop);
  EXPECT_NEAR(Seconds(duration), 20.0, 0.1);
  EXPECT_EQ(duration, stop);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  ASSERT_TRUE(audio_->WaitForEndOfStream(60000));

  const std::vector<test::TSinkSample> pictures = video_->Samples();
  ASSERT_NEAR(static_cast<double>(pictures.size()), 500.0, 2.0);
  EXPECT_TRUE(pictures.front().discontinuity);
  EXPECT_NEAR(Seconds(pictures.front().start), 0.0, 0.05);
  EXPECT_NEAR(Seconds(pictures.back().stop), 20.0, 0.05);
  // The pictures come 40 ms apart, except where the second pass begins: at
  // the file's length (its audio lasts a little longer than its video).
  int jumps = 0;
  for (size_t i = 1; i < pictures.size(); ++i) {
    if (std::abs(Seconds(pictures[i].start - pictures[i - 1].start) - 0.04) < 0.005) continue;
    ++jumps;
    EXPECT_NEAR(Seconds(pictures[i].start), Seconds(duration) / 2, 0.01);
  }
  EXPECT_EQ(1, jumps);

  const std::vector<test::TSinkSample> sound = audio_->Samples();
  ASSERT_FALSE(sound.empty());
  EXPECT_NEAR(Seconds(sound.back().stop), 20.0, 0.1);
  for (size_t i = 1; i < sound.size(); ++i) ASSERT_EQ(sound[i - 1].stop, sound[i].start) << i;  // back to back
}

TEST_F(PushSourceTest, SeekToFifteenSecondsPlaysTheLastFiveSecondsOfTheSecondPass) {
  ASSERT_EQ(S_OK, source_->SetLoopCount(2));
  Open("ten.mkv", true, false);
  ASSERT_EQ(S_OK, control_->Pause());
  LONGLONG position = 15 * kSecond;
  video_->ResetEndOfStream();
  ASSERT_EQ(S_OK, source_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));

  EXPECT_EQ(15 * kSecond, video_->SegmentStart());
  const std::vector<test::TSinkSample> pictures = video_->Samples();
  ASSERT_FALSE(pictures.empty());
  EXPECT_TRUE(pictures.front().discontinuity);
  // The file's key pictures are 0.4 s apart: the first picture is the key
  // picture next to the new start; DirectShow times count from that start.
  EXPECT_NEAR(Seconds(pictures.front().start), 0.0, 0.45);
  EXPECT_NEAR(Seconds(pictures.back().stop), 5.0, 0.05);
}

// The pictures a seek queues again go into the buffers the emptied queue
// held: they must be the pictures a filter that never played shows from the
// same position, each in a buffer of its own.
TEST_F(PushSourceTest, PicturesAfterASeekAreThoseOfAFreshStartThere) {
  struct TPictures {
    std::mutex lock;
    std::vector<uint64_t> hashes;
    TFFOnBufferEvent Recorder() {
      return [this](IBaseFilter*, const void* buffer, int width, int height) {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a of the whole picture
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        for (int i = 0; i < PictureBytes(false, width, height); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
        std::lock_guard<std::mutex> guard(lock);
        hashes.push_back(hash);
      };
    }
    // The pictures since the last new segment of the sink.
    std::vector<uint64_t> Last(size_t count) {
      std::lock_guard<std::mutex> guard(lock);
      return std::vector<uint64_t>(hashes.end() - static_cast<ptrdiff_t>(std::min(count, hashes.size())), hashes.end());
    }
  };
  LONGLONG position = 5 * kSecond;

  // Played from the start, paused once the read-ahead is queued, then seeks.
  TPictures played;
  ASSERT_EQ(S_OK, source_->SetOnBuffer(played.Recorder()));
  Open("ten.mkv", true, false);
  ASSERT_EQ(S_OK, control_->Pause());
  for (int i = 0; i < 500 && source_->VideoPin()->QueuedSamples() < kQueueSoftLimit; ++i) Sleep(10);
  video_->ResetEndOfStream();
  ASSERT_EQ(S_OK, source_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  const size_t count = video_->Samples().size();
  ASSERT_GT(count, 100u);
  const std::vector<uint64_t> afterSeek = played.Last(count);

  // A second filter, positioned before it decodes anything.
  TPictures fresh;
  TFFPushSource* other = new TFFPushSource();
  auto* sink = new test::TTestSinkFilter();
  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)));
  ASSERT_EQ(S_OK, other->SetOnBuffer(fresh.Recorder()));
  ASSERT_EQ(S_OK, other->Load(Utf8ToWide(test::MediaPath("ten.mkv")).c_str(), nullptr));
  graph->AddFilter(other, L"source");
  graph->AddFilter(sink, L"video");
  ASSERT_EQ(S_OK, graph->ConnectDirect(other->VideoPin(), sink->InputPin(), nullptr));
  ASSERT_EQ(S_OK, other->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  IMediaFilter* filter = nullptr;
  graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
  filter->SetSyncSource(nullptr);
  filter->Release();
  IMediaControl* control = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  ASSERT_EQ(S_OK, control->Run());
  EXPECT_TRUE(sink->WaitForEndOfStream(60000));
  control->Stop();
  control->Release();
  EXPECT_EQ(count, sink->Samples().size());
  EXPECT_EQ(afterSeek, fresh.Last(count));
  graph->Release();
  other->Release();
  sink->Release();
}

TEST_F(PushSourceTest, AudioOnlyFilePlaysWithoutVideoPin) {
  Open("tone.mp3", false, true);
  EXPECT_FALSE(source_->HasVideo());
  EXPECT_TRUE(source_->HasAudio());
  AM_MEDIA_TYPE type{};
  EXPECT_EQ(VFW_S_NO_MORE_ITEMS, source_->VideoPin()->GetMediaType(0, &type));
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(audio_->WaitForEndOfStream(60000));
  long bytes = 0;
  for (const test::TSinkSample& sample : audio_->Samples()) {
    EXPECT_LE(sample.length, 16384);
    bytes += sample.length;
  }
  EXPECT_NEAR(static_cast<double>(bytes), 2.0 * 44100 * 4, 0.05 * 44100 * 4);
}

// Audio that changes its layout and rate in the middle (5.1 at 48 kHz, then
// stereo at 32 kHz) plays to its end in the pin's one format: its bytes at the
// pin's rate last as long as the file.
TEST_F(PushSourceTest, AudioThatChangesLayoutAndRateMidFilePlaysAtItsLength) {
  Open("layout-change.ts", false, true);
  LONGLONG duration = 0;
  source_->GetDuration(&duration);
  ASSERT_NEAR(Seconds(duration), 2.03, 0.05);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(audio_->WaitForEndOfStream(60000));
  const auto* format = reinterpret_cast<const WAVEFORMATEX*>(audio_->Type().pbFormat);
  ASSERT_NE(format, nullptr);
  const std::vector<test::TSinkSample> sound = audio_->Samples();
  ASSERT_FALSE(sound.empty());
  long bytes = 0;
  for (const test::TSinkSample& sample : sound) bytes += sample.length;
  EXPECT_NEAR(static_cast<double>(bytes) / format->nAvgBytesPerSec, Seconds(duration), 0.05);
  EXPECT_NEAR(Seconds(sound.back().stop), Seconds(duration), 0.05);
}

// Audio at 44.1 kHz stereo goes out in five buffers of 16384 bytes; each
// sample lasts its byte count at 176400 bytes a second and begins where the
// one before it ended. The MP3 decodes to floating point, which arrives as
// 16-bit samples: half the bytes.
class PushSourceAudioTest : public PushSourceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PushSourceAudioTest, SamplesAreStampedBackToBackByTheirBytes) {
  Open(GetParam(), false, true);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(audio_->WaitForEndOfStream(60000));
  EXPECT_EQ(5, audio_->Allocator().cBuffers);
  EXPECT_EQ(16384, audio_->Allocator().cbBuffer);
  const std::vector<test::TSinkSample> sound = audio_->Samples();
  ASSERT_FALSE(sound.empty());
  EXPECT_NEAR(Seconds(sound.front().start), 0.0, 0.001);
  long bytes = 0;
  for (size_t i = 0; i < sound.size(); ++i) {
    const test::TSinkSample& sample = sound[i];
    ASSERT_GT(sample.length, 0) << i;
    ASSERT_LE(sample.length, 16384) << i;
    ASSERT_NEAR(static_cast<double>(sample.stop - sample.start), sample.length * 1e7 / 176400, 1.0) << i;
    if (i > 0) {
      ASSERT_EQ(sound[i - 1].stop, sample.start) << i;
    }
    bytes += sample.length;
  }
  EXPECT_NEAR(static_cast<double>(bytes), 2.0 * 176400, 0.02 * 176400);
}

INSTANTIATE_TEST_SUITE_P(PcmAndFloat, PushSourceAudioTest, ::testing::Values("tone.wav", "tone.mp3"));

// A DVD bitmap subtitle, a white box at (100, 200) from 0.5 s to 1 s of a
// black video, shows in the delivered pictures during its cue only: in YV12
// pictures (the Y plane, black 16) and in bottom-up RGB32 ones (black 0).
class PushSourceSubtitleTest : public PushSourceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PushSourceSubtitleTest, BitmapSubtitleShowsDuringItsCueOnly) {
  const bool rgb = GetParam();
  const int width = 352, height = 240, x = 120, y = 210;
  source_->SetRGBOutput(rgb ? TRUE : FALSE);
  video_->SetProbeOffset(rgb ? ((height - 1 - y) * width + x) * 4 : y * width + x);
  Open("dvd-subtitle.mpg", true, false);
  EXPECT_TRUE(source_->HasSubtitle());
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));

  const int black = rgb ? 0 : 16;
  const std::vector<test::TSinkSample> pictures = video_->Samples();
  ASSERT_NEAR(static_cast<double>(pictures.size()), 60.0, 2.0);
  int shown = 0;
  for (const test::TSinkSample& picture : pictures) {
    const double start = Seconds(picture.start);
    if (start > 0.51 && start < 0.99) {
      EXPECT_GE(picture.probe, 200) << start;
      ++shown;
    } else if (start < 0.49 || start > 1.01) {
      EXPECT_NEAR(picture.probe, black, 3) << start;
    }
  }
  EXPECT_GE(shown, 13);
}

INSTANTIATE_TEST_SUITE_P(Yv12AndRgb, PushSourceSubtitleTest, ::testing::Bool());

// Lines of white (even) and black (odd): pictures that send the bottom field
// first are deinterlaced, so line 3 becomes (-16 + 4 * 235 + 2 * 16 + 4 * 235
// - 16) / 8 = 235; pictures that send the top field first keep their lines.
struct TFieldsCase {
  const char* file;
  int line3;
};
class PushSourceFieldsTest : public PushSourceTest, public ::testing::WithParamInterface<TFieldsCase> {};

TEST_P(PushSourceFieldsTest, BottomFieldFirstPicturesAreDeinterlaced) {
  const int width = 64, x = 10;
  video_->SetProbeOffset(3 * width + x);
  Open(GetParam().file, true, false);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  const std::vector<test::TSinkSample> pictures = video_->Samples();
  ASSERT_EQ(10u, pictures.size());
  for (const test::TSinkSample& picture : pictures) EXPECT_NEAR(picture.probe, GetParam().line3, 4) << picture.start;
}

INSTANTIATE_TEST_SUITE_P(FieldOrders, PushSourceFieldsTest,
                         ::testing::Values(TFieldsCase{"fields-bottom-first.ts", 235},
                                           TFieldsCase{"fields-top-first.ts", 16}));

// The renderer agreed a wider row than the picture's: the copy reads the
// picture's own rows and writes them at the agreed stride.
TEST_F(PushSourceTest, WiderAgreedStrideCopiesThePictureRowByRow) {
  source_->SetRGBOutput(TRUE);
  std::vector<BYTE> picture;
  source_->SetOnBuffer([&picture](IBaseFilter*, const void* buffer, int width, int height) {
    if (picture.empty())
      picture.assign(static_cast<const BYTE*>(buffer), static_cast<const BYTE*>(buffer) + width * height * 4);
  });
  ASSERT_EQ(S_OK, source_->Load(Utf8ToWide(test::MediaPath("ten.mkv")).c_str(), nullptr));
  ASSERT_EQ(S_OK, graph_->AddFilter(source_, L"source"));
  ASSERT_EQ(S_OK, graph_->AddFilter(video_, L"video"));
  AM_MEDIA_TYPE type{};
  ASSERT_EQ(S_OK, source_->VideoPin()->GetMediaType(0, &type));
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat);
  const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight, wide = width + 32;
  info->bmiHeader.biWidth = wide;
  info->bmiHeader.biHeight = -height;  // top-down
  info->bmiHeader.biSizeImage = static_cast<DWORD>(wide * 4 * height);
  type.lSampleSize = info->bmiHeader.biSizeImage;
  ASSERT_EQ(S_OK, graph_->ConnectDirect(source_->VideoPin(), video_->InputPin(), &type));
  FreeMediaTypeContents(type);
  IMediaFilter* filter = nullptr;
  graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter));
  filter->SetSyncSource(nullptr);
  filter->Release();
  graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_));
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));

  const std::vector<BYTE> sample = video_->FirstSampleBytes();
  ASSERT_EQ(static_cast<size_t>(wide * 4 * height), sample.size());
  ASSERT_EQ(static_cast<size_t>(width * 4 * height), picture.size());
  for (int y = 0; y < height; ++y)
    ASSERT_EQ(0, std::memcmp(&sample[static_cast<size_t>(y * wide * 4)], &picture[static_cast<size_t>(y * width * 4)],
                             static_cast<size_t>(width * 4)))
        << "row " << y;
}

// 2 s of video, 320x240 for the first second and 160x120 for the second: the
// video pin is reconnected with the new size once the pictures of the old
// one are out, and plays to the end in it.
TEST_F(PushSourceTest, PicturesThatChangeSizeMidStreamPlayToTheEnd) {
  ASSERT_EQ(S_OK, source_->SetOnBuffer(pictures_.Recorder()));
  Open("sizechange.ts", true, false);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));

  EXPECT_NEAR(pictures_.Count(320, 240), 25, 2);
  EXPECT_NEAR(pictures_.Count(160, 120), 25, 2);
  const SIZE agreed = video_->VideoSize();
  EXPECT_EQ(160, agreed.cx);
  EXPECT_EQ(120, agreed.cy);
  EXPECT_EQ(160, source_->GetVideoWidth());
  // What arrived since the reconnection: whole pictures of the new size, up
  // to the end of the clip.
  const std::vector<test::TSinkSample> delivered = video_->Samples();
  ASSERT_FALSE(delivered.empty());
  for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(PictureBytes(false, 160, 120), delivered[i].length) << i;
  EXPECT_NEAR(Seconds(delivered.back().stop), 2.0, 0.05);
}

// The first picture that leaves the filter, as the OnBuffer event sees it
// (YV12: its luma plane first).
struct TFirstPicture {
  std::mutex lock;
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;
  TFFOnBufferEvent Recorder() {
    return [this](IBaseFilter*, const void* buffer, int pictureWidth, int pictureHeight) {
      std::lock_guard<std::mutex> guard(lock);
      if (!bytes.empty()) return;
      const auto* from = static_cast<const uint8_t*>(buffer);
      bytes.assign(from, from + PictureBytes(false, pictureWidth, pictureHeight));
      width = pictureWidth;
      height = pictureHeight;
    };
  }
  int Y(int x, int row) {
    std::lock_guard<std::mutex> guard(lock);
    return bytes[static_cast<size_t>(row * width + x)];
  }
};

// The script filter against the stand-in for AviSynth, which inverts the
// luma.
class PushSourceScriptTest : public PushSourceTest {
protected:
  // Both outlive the filter, which TearDown releases.
  test::FakeAviSynth avisynth_;
  TFirstPicture first_;
};

// halves.avi: 160x120, 1 s at 10 pictures a second, the left half 0x303030
// and the right half 0xC8C8C8.
constexpr int kHalvesDark = 0x30 * 219 / 255 + 16, kHalvesLight = 0xC8 * 219 / 255 + 16;

// A script in the middle of the filters: the pictures show the filters
// before it (a smaller size), the script's and the filters after it (a
// mirror).
TEST_F(PushSourceScriptTest, AScriptAmongTheFiltersRunsOnThePictures) {
  ASSERT_EQ(S_OK, source_->SetOnBuffer(first_.Recorder()));
  ASSERT_EQ(S_OK, source_->SetVideoFilters("scale=80:60,synth=Invert(),hflip"));
  Open("halves.avi", true, false);
  EXPECT_EQ(80, source_->GetVideoWidth());
  EXPECT_EQ(60, source_->GetVideoHeight());
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));

  EXPECT_NEAR(static_cast<double>(video_->Samples().size()), 10.0, 1.0);
  EXPECT_EQ(test::fakeavs::LastScript(), "Invert()");
  ASSERT_EQ(80, first_.width);
  ASSERT_EQ(60, first_.height);
  EXPECT_NEAR(first_.Y(5, 30), 255 - kHalvesLight, 12);
  EXPECT_NEAR(first_.Y(74, 30), 255 - kHalvesDark, 12);
}

// A script that fails on the pictures ends them with its reason: the
// renderer gets the end of the stream rather than waiting for pictures.
TEST_F(PushSourceScriptTest, AScriptThatFailsEndsThePicturesWithItsReason) {
  ASSERT_EQ(S_OK, source_->SetVideoFilters("scale=80:60,synth=Fail(),hflip"));
  Open("halves.avi", true, false);
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  EXPECT_TRUE(video_->Samples().empty());
  const auto reported = [] {
    for (const std::string& message : test::QuietMainThread().ErrorMessages())
      if (message.rfind("synth: the script failed", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(test::QuietMainThread().WaitFor(reported, std::chrono::seconds(10)));
}

TEST_F(PushSourceTest, AScriptFilterWithoutAviSynthIsRefusedWithTheReason) {
  if (AviSynthAvailable()) GTEST_SKIP() << "AviSynth is installed here";
  ASSERT_EQ(S_OK, source_->SetVideoFilters("scale=80:60,synth=Invert(),hflip"));
  try {
    source_->LoadFile(Utf8ToWide(test::MediaPath("halves.avi")));
    ADD_FAILURE() << "the filter text was taken";
  } catch (const EAVError& error) {
    EXPECT_NE(std::string(error.what()).find("synth: AviSynth is not installed"), std::string::npos) << error.what();
  }
}

// A renderer that takes only RGB32 from a filter set to YV12: the pin
// agrees RGB32 while the graph connects, and every picture goes out in it.
TEST_F(PushSourceTest, ARendererThatTakesOnlyRgbGetsRgbPictures) {
  video_->wanted_.majortype = MEDIATYPE_Video;
  video_->wanted_.subtype = MEDIASUBTYPE_RGB32;
  Open("ten.mkv", true, false);
  EXPECT_TRUE(source_->RgbOutput());
  ASSERT_EQ(S_OK, control_->Run());
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  const std::vector<test::TSinkSample> delivered = video_->Samples();
  ASSERT_NEAR(static_cast<double>(delivered.size()), 250.0, 2.0);
  for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(PictureBytes(true, 160, 120), delivered[i].length) << i;
}

// Another video stream chosen while the graph runs: the pin is reconnected
// with the new stream's picture size, and a seek to the start plays that
// stream whole.
TEST_F(PushSourceTest, SwitchingTheVideoStreamWhilePlayingReconnectsThePin) {
  ASSERT_EQ(S_OK, source_->SetOnBuffer(pictures_.Recorder()));
  Open("two-video.mkv", true, false);
  ASSERT_EQ(S_OK, control_->Run());
  for (int i = 0; i < 500 && pictures_.Count(320, 240) == 0; ++i) Sleep(10);
  ASSERT_EQ(S_OK, source_->SetVideoStream(1));
  EXPECT_EQ(160, source_->GetVideoWidth());
  const SIZE agreed = video_->VideoSize();
  EXPECT_EQ(160, agreed.cx);
  EXPECT_EQ(120, agreed.cy);

  LONGLONG position = 0;
  video_->ResetEndOfStream();
  ASSERT_EQ(S_OK, source_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  ASSERT_TRUE(video_->WaitForEndOfStream(60000));
  const std::vector<test::TSinkSample> delivered = video_->Samples();
  // The second stream: 1 s at 15 pictures a second.
  ASSERT_NEAR(static_cast<double>(delivered.size()), 15.0, 1.0);
  for (size_t i = 0; i < delivered.size(); ++i) ASSERT_EQ(PictureBytes(false, 160, 120), delivered[i].length) << i;
}

// Another audio stream chosen while the graph runs, stereo at 44.1 kHz to
// mono at 22.05 kHz: the pin is reconnected in the new format, and a seek to
// the start plays the new stream's 2 s in it.
TEST_F(PushSourceTest, SwitchingTheAudioStreamWhilePlayingReconnectsThePin) {
  Open("two-audio.mkv", false, true);
  ASSERT_EQ(S_OK, control_->Run());
  for (int i = 0; i < 500 && audio_->Samples().empty(); ++i) Sleep(10);
  ASSERT_EQ(S_OK, source_->SetAudioStream(1));
  const auto* format = reinterpret_cast<const WAVEFORMATEX*>(audio_->Type().pbFormat);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(1, format->nChannels);
  EXPECT_EQ(22050u, format->nSamplesPerSec);

  LONGLONG position = 0;
  audio_->ResetEndOfStream();
  ASSERT_EQ(S_OK, source_->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  ASSERT_TRUE(audio_->WaitForEndOfStream(60000));
  long bytes = 0;
  for (const test::TSinkSample& sample : audio_->Samples()) bytes += sample.length;
  EXPECT_NEAR(static_cast<double>(bytes), 2.0 * 44100, 0.02 * 44100);
  EXPECT_NEAR(Seconds(audio_->Samples().back().stop), 2.0, 0.02);
}

TEST_F(PushSourceTest, LoadFailuresAndBadSettingsGiveErrorCodes) {
  EXPECT_EQ(E_POINTER, source_->Load(nullptr, nullptr));
  // A name far longer than MAX_PATH is kept whole; the file does not exist.
  const std::wstring longName = Utf8ToWide(test::MediaPath(std::string(2000, 'x') + ".avi"));
  EXPECT_EQ(E_FAIL, source_->Load(longName.c_str(), nullptr));
  TFFPushSource* other = new TFFPushSource();
  EXPECT_EQ(E_FAIL, other->Load(Utf8ToWide(test::MediaPath("notmedia.txt")).c_str(), nullptr));
  // No decode thread: a seek returns at once.
  LONGLONG position = 5 * kSecond;
  EXPECT_EQ(S_OK, other->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, 0));
  other->Release();

  TFFPushSource* looped = new TFFPushSource();
  EXPECT_EQ(S_OK, looped->SetLoopCount(2));
  EXPECT_EQ(E_INVALIDARG, looped->SetLoopCount(0));  // no exception through the interface; 2 is kept
  LONGLONG duration = 0;
  looped->GetDuration(&duration);
  EXPECT_EQ(kUnknownDuration, duration);
  ASSERT_EQ(S_OK, looped->Load(Utf8ToWide(test::MediaPath("ten.mkv")).c_str(), nullptr));
  looped->GetDuration(&duration);
  EXPECT_NEAR(Seconds(duration), 20.0, 0.1);
  looped->Release();
}

// The handles open in this process, found one by one (Wine keeps no count
// of them for GetProcessHandleCount).
int OpenHandleCount() {
  int count = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

// A filter that cannot load the libraries fails to be made and leaves no
// lock or event behind.
TEST(PushSourceCreation, AFilterWithoutItsLibrariesLeavesNoHandles) {
  UnloadAVLibraries();
  SetAVLibraryDirectory("no-such-folder-4711");
  int refused = 0;
  int before = 0;
  // The first attempt may leave what the system keeps for later loads.
  for (int i = 0; i < 6; ++i) {
    if (i == 1) before = OpenHandleCount();
    try {
      (new TFFPushSource())->Release();
    } catch (const EAVError&) {
      ++refused;
    }
  }
  const int after = OpenHandleCount();
  SetAVLibraryDirectory("");
  LoadAVLibraries();
  EXPECT_EQ(refused, 6);
  EXPECT_GT(before, 0);
  EXPECT_EQ(after, before);
}

TEST_F(PushSourceTest, SeekingInterfaceTakesOnlyMediaTime) {
  const GUID frame = TIME_FORMAT_FRAME;
  EXPECT_EQ(S_FALSE, source_->IsFormatSupported(&frame));
  EXPECT_EQ(E_INVALIDARG, source_->SetTimeFormat(&frame));
  LONGLONG position = kSecond, stop = 2 * kSecond;
  EXPECT_EQ(S_OK, source_->SetPositions(&position, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame,
                                        nullptr, 0));
  EXPECT_EQ(E_INVALIDARG, source_->SetPositions(nullptr, 0, &stop,
                                                AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame));
  LONGLONG current = -1;
  EXPECT_EQ(S_OK, source_->GetPositions(&current, nullptr));
  EXPECT_EQ(kSecond, current);
}

}  // namespace
}  // namespace lv
