// The capture inputs end to end: a bitmap drawn picture by picture, and a
// recording device, converted by the engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AVConverter.h"
#include "AVInput.h"
#include "BitmapCap.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "avlib.h"
#include "wavcap.h"

#ifdef _WIN32
#include <windows.h>

#include "Graphics.h"
#endif

namespace {

using lv::AV;

struct Rgb {
  int r, g, b;
};
const Rgb kPictures[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}};
constexpr int kPictureCount = 6;
constexpr int kWidth = 64, kHeight = 48;

// A bitmap whose owner draws the next picture of kPictures after every
// second copy, as a program drawing at half the frame rate would.
class SequenceBitmap : public lv::TCaptureBitmap {
public:
  SequenceBitmap() {
#ifdef _WIN32
    gdi_.SetSize(kWidth, kHeight);
    inner_ = lv::CaptureBitmapOfHandle(gdi_.Handle());
#else
    pixels_.resize(kWidth * 3 * kHeight);
#endif
    Draw(kPictures[0]);
  }
  bool Describe(lv::TCaptureBitmapInfo& info) const override {
#ifdef _WIN32
    return inner_->Describe(info);
#else
    info = {kWidth, kHeight, 24, 0, static_cast<int>(pixels_.size())};
    return true;
#endif
  }
  bool CopyPixels(uint8_t* pixels, int size) const override {
#ifdef _WIN32
    const bool copied = inner_->CopyPixels(pixels, size);
#else
    const bool copied = size >= static_cast<int>(pixels_.size());
    if (copied) std::memcpy(pixels, pixels_.data(), pixels_.size());
#endif
    const int next = ++copies_ / 2;
    if (next < kPictureCount) const_cast<SequenceBitmap*>(this)->Draw(kPictures[next]);
    return copied;
  }

private:
  void Draw(const Rgb& colour) {
#ifdef _WIN32
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        gdi_.ScanLine(y)[x] = static_cast<uint32_t>(colour.b | colour.g << 8 | colour.r << 16);
#else
    for (size_t i = 0; i < pixels_.size(); i += 3) {
      pixels_[i] = static_cast<uint8_t>(colour.b);
      pixels_[i + 1] = static_cast<uint8_t>(colour.g);
      pixels_[i + 2] = static_cast<uint8_t>(colour.r);
    }
#endif
  }
#ifdef _WIN32
  lv::TBitmap gdi_;
  std::unique_ptr<lv::TCaptureBitmap> inner_;
#else
  std::vector<uint8_t> pixels_;
#endif
  mutable int copies_ = 0;
};

// The picture of kPictures nearest to each decoded picture's middle.
std::vector<int> PicturesOf(const std::string& name) {
  std::vector<int> seen;
  lv::test::DecodePictures(name, [&seen](const AVFrame& frame) {
    EXPECT_EQ(frame.format, AV_PIX_FMT_YUV420P);
    if (frame.format != AV_PIX_FMT_YUV420P) return true;
    const int x = frame.width / 2, y = frame.height / 2;
    const int Y = frame.data[0][y * frame.linesize[0] + x];
    const int U = frame.data[1][y / 2 * frame.linesize[1] + x / 2];
    const int V = frame.data[2][y / 2 * frame.linesize[2] + x / 2];
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < kPictureCount; ++i) {
      const Rgb& c = kPictures[i];
      const int dy = Y - lv::RgbToY(c.r, c.g, c.b), du = U - lv::RgbToU(c.r, c.g, c.b, 0),
                dv = V - lv::RgbToV(c.r, c.g, c.b, 0);
      if (dy * dy + du * du + dv * dv < bestDistance) {
        bestDistance = dy * dy + du * du + dv * dv;
        best = i;
      }
    }
    EXPECT_LT(bestDistance, 3 * 12 * 12) << "a picture that is none of the drawn ones";
    seen.push_back(best);
    return true;
  });
  return seen;
}

// A recording device that records a buffer of rising samples every 50 ms
// on its own thread until it is stopped.
class TimedWaveIn : public lv::TWaveInDevice {
public:
  ~TimedWaveIn() override { Stop(); }
  int Open(const lv::TWaveFormat&, FilledHandler filled) override {
    filled_ = std::move(filled);
    return 0;
  }
  int Prepare(int index, uint8_t* data, int size) override {
    buffers_.resize(static_cast<size_t>(index) + 1);
    buffers_[static_cast<size_t>(index)] = {data, size};
    return 0;
  }
  int AddBuffer(int index) override {
    std::lock_guard<std::mutex> guard(lock_);
    queued_.push_back(index);
    return 0;
  }
  int Start() override {
    recorder_ = std::thread([this] {
      uint16_t sample = 0;
      while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int index = -1;
        {
          std::lock_guard<std::mutex> guard(lock_);
          if (queued_.empty()) continue;
          index = queued_.front();
          queued_.erase(queued_.begin());
        }
        auto [data, size] = buffers_[static_cast<size_t>(index)];
        for (int i = 0; i + 1 < size; i += 2, ++sample) std::memcpy(data + i, &sample, 2);
        filled_(index, size);
      }
    });
    return 0;
  }
  void Stop() override {
    stop_ = true;
    if (recorder_.joinable()) recorder_.join();
  }
  void Close() override {}
  std::string ErrorText(int code) const override { return "error " + std::to_string(code); }

private:
  FilledHandler filled_;
  std::vector<std::pair<uint8_t*, int>> buffers_;
  std::mutex lock_;
  std::vector<int> queued_;
  std::thread recorder_;
  std::atomic<bool> stop_{false};
};

class CaptureInputTest : public testing::Test {
protected:
  void SetUp() override {
    lv::test::QuietMainThread();
    converter = std::make_unique<lv::TAVConverter>();
    converter->OnFailed = [this](lv::TAVConverter&, const std::string& message) { failure = message; };
  }
  void TearDown() override { lv::SetWaveInDeviceFactory(nullptr); }
  bool Convert() {
    converter->Convert();
    return lv::test::QuietMainThread().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60));
  }

  std::unique_ptr<lv::TAVConverter> converter;
  std::string failure = "(none)";
};

TEST_F(CaptureInputTest, ASequenceOfBitmapsBecomesAVideoOfThePictures) {
  SequenceBitmap bitmap;
  const int id = lv::RegisterCaptureBitmap(&bitmap);
  const std::string target = lv::test::TempPath("bitmaps.avi");
  converter->InputFiles().Add(std::to_string(id));
  converter->OutputFiles().Add(target);
  lv::TAVConvertOptions& options = converter->ConvertOptions();
  options.SetInputFormat("bmpcap");
  options.VideoOptions().SetEncoderVideoCodecName("mpeg4");
  // Every copy becomes one frame, however late it comes (a slow machine may
  // take long to start encoding after the first copy): two of each picture.
  options.VideoOptions().SetVideoSyncMethod(0);
  options.VideoOptions().SetMaxFrames(2 * kPictureCount);
  ASSERT_TRUE(Convert());
  lv::UnregisterCaptureBitmap(id);
  EXPECT_EQ(failure, "(none)");

  const std::vector<int> seen = PicturesOf(target);
  std::vector<int> order;  // each picture once, in the order shown
  for (int picture : seen)
    if (order.empty() || order.back() != picture) order.push_back(picture);
  ASSERT_EQ(order.size(), size_t{kPictureCount}) << "frames: " << seen.size();
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
  EXPECT_GE(seen.size(), size_t{2 * kPictureCount});
}

TEST_F(CaptureInputTest, BitmapInputsThatCannotBeReadDoNotOpen) {
  lv::LoadAVLibraries();
  AVFormatContext* context = nullptr;
  EXPECT_EQ(lv::OpenCaptureInput(&context, "bmpcap", "999999", {}, nullptr), lv::AVError(2));
  EXPECT_EQ(context, nullptr);
#ifdef _WIN32
  // A device-dependent bitmap has no pixel layout of its own to read.
  HDC screen = GetDC(nullptr);
  HBITMAP device = CreateCompatibleBitmap(screen, 32, 32);
  ReleaseDC(nullptr, screen);
  std::unique_ptr<lv::TCaptureBitmap> bitmap = lv::CaptureBitmapOfHandle(device);
  const int id = lv::RegisterCaptureBitmap(bitmap.get());
  EXPECT_EQ(lv::OpenCaptureInput(&context, "bmpcap", std::to_string(id), {}, nullptr), lv::AVError(4));
  EXPECT_EQ(context, nullptr);
  lv::UnregisterCaptureBitmap(id);
  DeleteObject(device);
#endif
}

TEST_F(CaptureInputTest, RecordedSoundBecomesASoundFileOfTheRecordingTime) {
  lv::SetWaveInDeviceFactory([] { return std::make_unique<TimedWaveIn>(); });
  const std::string target = lv::test::TempPath("recorded.wav");
  converter->InputFiles().Add("default");
  converter->OutputFiles().Add(target);
  lv::TAVConvertOptions& options = converter->ConvertOptions();
  options.SetInputFormat("wavcap");
  options.AudioOptions().SetAudioSampleRate(44100);
  options.AudioOptions().SetAudioChannels(2);
  options.SetRecordingTime(1'000'000);
  ASSERT_TRUE(Convert());
  EXPECT_EQ(failure, "(none)");
  // The sound of the recording time, less what a slow start lets the
  // device lose once its ring of buffers is full.
  const double seconds = lv::test::DurationOf(target);
  EXPECT_GE(seconds, 0.6);
  EXPECT_LE(seconds, 1.1);
}

// Here (and under Wine) there is no recording device: the conversion fails
// at once with the device's reason.
TEST_F(CaptureInputTest, WithoutARecordingDeviceTheConversionFailsWithTheReason) {
  converter->InputFiles().Add("default");
  converter->OutputFiles().Add(lv::test::TempPath("nothing.wav"));
  lv::TAVConvertOptions& options = converter->ConvertOptions();
  options.SetInputFormat("wavcap");
  options.AudioOptions().SetAudioSampleRate(44100);
  options.AudioOptions().SetAudioChannels(2);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Convert());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(failure, "(none)");
  EXPECT_EQ(converter->LastErrorMessage().rfind("wave capture error:", 0), 0u) << converter->LastErrorMessage();
}

}  // namespace
