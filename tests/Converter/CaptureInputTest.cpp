// The capture inputs end to end: a bitmap drawn picture by picture, and a
// recording device, converted by the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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

// A solid colour of one drawn picture, each channel from 0 to 255.
struct Rgb {
  int r, g, b;
};
// A picture's index in this array is the number that PicturesOf reports for it. The bitmap test
// expects indices 0 to 5 in this order, so kPictureCount must stay equal to the array's length.
const Rgb kPictures[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 0}};
constexpr int kPictureCount = 6;
// Both sizes are even, so the 4:2:0 chroma planes have exactly half the width and half the height.
constexpr int kWidth = 64, kHeight = 48;

// A bitmap whose owner draws the next picture of kPictures after every
// second copy, as a program drawing at half the frame rate would.
class SequenceBitmap : public lv::TCaptureBitmap {
public:
  // The first picture is drawn before any copy, so the first two copies show picture 0.
  SequenceBitmap() {
#ifdef _WIN32
    gdi_.SetSize(kWidth, kHeight);
    inner_ = lv::CaptureBitmapOfHandle(gdi_.Handle());
#else
    // Each row is 64 * 3 = 192 bytes, a multiple of four, so rows need no padding. The buffer
    // holds 192 * 48 = 9216 bytes.
    pixels_.resize(kWidth * 3 * kHeight);
#endif
    Draw(kPictures[0]);
  }
  bool Describe(lv::TCaptureBitmapInfo& info) const override {
#ifdef _WIN32
    return inner_->Describe(info);
#else
    // The fields are width, height, 24 bits per pixel, compression 0 and the image size. Every
    // picture is a single colour, so the direction of the rows does not matter.
    info = {kWidth, kHeight, 24, 0, static_cast<int>(pixels_.size())};
    return true;
#endif
  }
  bool CopyPixels(uint8_t* pixels, int size) const override {
#ifdef _WIN32
    const bool copied = inner_->CopyPixels(pixels, size);
#else
    // A buffer that is too small is refused without copying, but the copy is still counted below,
    // so the sequence advances anyway.
    const bool copied = size >= static_cast<int>(pixels_.size());
    if (copied) std::memcpy(pixels, pixels_.data(), pixels_.size());
#endif
    // The count is raised before halving. After copy 1, next is 0 and picture 0 is redrawn. After
    // copy 2, next is 1. So copies 1 and 2 show picture 0, copies 3 and 4 show picture 1, and so
    // on up to copies 11 and 12, which show picture 5. From copy 12 onward next is 6 or more, so
    // nothing is drawn and picture 5 stays.
    const int next = ++copies_ / 2;
    if (next < kPictureCount) const_cast<SequenceBitmap*>(this)->Draw(kPictures[next]);
    return copied;
  }

private:
  // Pixels are stored blue first. On Windows each 32-bit pixel puts blue in its lowest byte.
  // Elsewhere each 24-bit pixel is stored as B, G, R.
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
  // This member is mutable because the const CopyPixels counts copies.
  mutable int copies_ = 0;
};

// The picture of kPictures nearest to each decoded picture's middle.
std::vector<int> PicturesOf(const std::string& name) {
  // For each decoded picture, the pixel at its centre is matched to the nearest drawn colour by
  // squared distance in Y, U and V.
  std::vector<int> seen;
  lv::test::DecodePictures(name, [&seen](const AVFrame& frame) {
    EXPECT_EQ(frame.format, AV_PIX_FMT_YUV420P);
    // Plane reads below assume the YUV420P layout, so any other format is reported and skipped.
    if (frame.format != AV_PIX_FMT_YUV420P) return true;
    const int x = frame.width / 2, y = frame.height / 2;
    const int Y = frame.data[0][y * frame.linesize[0] + x];
    // Chroma has half the resolution, so for the centre (32, 24) the chroma sample is read at (16,
    // 12).
    const int U = frame.data[1][y / 2 * frame.linesize[1] + x / 2];
    const int V = frame.data[2][y / 2 * frame.linesize[2] + x / 2];
    // The distance starts very large, so the first candidate always becomes the best so far.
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
    // A limit of 3 * 12 * 12 = 432 allows roughly 12 levels of error in each of the three
    // components.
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
  // The handler is stored and is later called on the recorder thread. A result of 0 means success,
  // and ErrorText formats any other code.
  int Open(const lv::TWaveFormat&, FilledHandler filled) override {
    filled_ = std::move(filled);
    return 0;
  }
  // Only the caller's pointer and size are kept. The memory stays the caller's and is filled in
  // place.
  int Prepare(int index, uint8_t* data, int size) override {
    buffers_.resize(static_cast<size_t>(index) + 1);
    buffers_[static_cast<size_t>(index)] = {data, size};
    return 0;
  }
  // The lock is needed because the recorder thread removes indices from the same queue.
  int AddBuffer(int index) override {
    std::lock_guard<std::mutex> guard(lock_);
    queued_.push_back(index);
    return 0;
  }
  int Start() override {
    // Every 50 ms the loop takes the oldest queued buffer. If no buffer is queued, that tick's
    // sound is simply lost, as with a real device whose buffers are full. Each filled buffer is
    // then reported through the stored handler.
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
        // Samples are 16-bit values that rise and wrap at 65536, continuing from one buffer to the
        // next. An odd last byte is left untouched.
        for (int i = 0; i + 1 < size; i += 2, ++sample) std::memcpy(data + i, &sample, 2);
        filled_(index, size);
      }
    });
    return 0;
  }
  // Stopping waits at most about one 50 ms sleep for the thread to end. A second call finds
  // nothing joinable, so the destructor can call Stop again.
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
    // A failure stores its message; "(none)" remains only if OnFailed never fired.
    converter->OnFailed = [this](lv::TAVConverter&, const std::string& message) { failure = message; };
  }
  // The factory is reset so that a test which installs TimedWaveIn does not leave it in place for
  // the next test. The no-device test depends on this.
  void TearDown() override { lv::SetWaveInDeviceFactory(nullptr); }
  bool Convert() {
    converter->Convert();
    // A true result means only that the conversion stopped within 60 seconds. Whether it succeeded
    // is read from failure.
    return lv::test::QuietMainThread().WaitFor([this] { return !converter->Running(); }, std::chrono::seconds(60));
  }

  std::unique_ptr<lv::TAVConverter> converter;
  std::string failure = "(none)";
};

TEST_F(CaptureInputTest, ASequenceOfBitmapsBecomesAVideoOfThePictures) {
  SequenceBitmap bitmap;
  // The bitmap is addressed by its registration id, given to the converter as a decimal string in
  // place of an input file.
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
  // Twelve frames are enough for two of each of the six pictures.
  options.VideoOptions().SetMaxFrames(2 * kPictureCount);
  ASSERT_TRUE(Convert());
  // Unregistering happens only after the conversion has stopped reading.
  lv::UnregisterCaptureBitmap(id);
  EXPECT_EQ(failure, "(none)");

  const std::vector<int> seen = PicturesOf(target);
  std::vector<int> order;  // each picture once, in the order shown
  // Runs of the same picture collapse into one entry, so 0,0,1,1,2,2,... becomes 0,1,2,...
  for (int picture : seen)
    if (order.empty() || order.back() != picture) order.push_back(picture);
  ASSERT_EQ(order.size(), size_t{kPictureCount}) << "frames: " << seen.size();
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i));
  EXPECT_GE(seen.size(), size_t{2 * kPictureCount});
}

// A bitmap of some layout whose upper half is red and lower half blue: its
// header, its bytes and its colour table.
struct BitmapLayout {
  // The layout's name labels failures through SCOPED_TRACE.
  const char* name;
  lv::TCaptureBitmapInfo info;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> colours;  // blue, green, red from the lowest byte
};

// Rows of a bottom-up bitmap (or top-down, for a FOURCC): the upper half's
// row is red, the lower half's blue.
std::vector<uint8_t> Rows(const lv::TCaptureBitmapInfo& info, const std::vector<uint8_t>& red,
                          const std::vector<uint8_t>& blue) {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < info.height; ++row) {
    // Compression above 3 marks a FOURCC layout, whose rows are stored top-down, so the first half
    // of the rows is red. Other layouts store rows bottom-up, so with height 48, stored rows 24 to
    // 47 are the red upper half.
    const bool upper = info.compression > 3 ? row < info.height / 2 : row >= info.height / 2;
    bytes.insert(bytes.end(), (upper ? red : blue).begin(), (upper ? red : blue).end());
  }
  return bytes;
}

std::vector<BitmapLayout> Layouts() {
  std::vector<BitmapLayout> layouts;
  const auto add = [&layouts](const char* name, lv::TCaptureBitmapInfo info, std::vector<uint8_t> red,
                              std::vector<uint8_t> blue, std::vector<uint32_t> colours) {
    // The image size is row bytes times height. For example, the 8-bit layout gives 64 * 48 = 3072
    // bytes.
    info.imageSize = static_cast<int>(red.size()) * info.height;
    layouts.push_back({name, info, Rows(info, red, blue), std::move(colours)});
  };
  // Palette rows: index 1 (red) and 0 (blue), padded to four bytes.
  add("8-bit palette", {64, 48, 8, 0, 0, 0, 0, 0}, std::vector<uint8_t>(64, 1), std::vector<uint8_t>(64, 0),
      {0x0000FF, 0xFF0000});
  // 63 pixels at 4 bits need 32 bytes, already a multiple of four. Each 0x11 byte is two pixels of
  // index 1, which is red.
  add("4-bit palette, 63 wide", {63, 48, 4, 0, 0, 0, 0, 0}, std::vector<uint8_t>(32, 0x11),
      std::vector<uint8_t>(32, 0x00), {0x0000FF, 0xFF0000});
  // 64 pixels at one bit fill 8 bytes. 0xFF sets every pixel to index 1, which is red.
  add("1-bit palette", {64, 48, 1, 0, 0, 0, 0, 0}, std::vector<uint8_t>(8, 0xFF), std::vector<uint8_t>(8, 0x00),
      {0x0000FF, 0xFF0000});
  std::vector<uint8_t> red565, blue565, red0, blue0;
  for (int x = 0; x < 64; ++x) {
    // The 5-6-5 values are stored little-endian: red 0xF800 as 00 F8 and blue 0x001F as 1F 00.
    red565.insert(red565.end(), {0x00, 0xF8});
    blue565.insert(blue565.end(), {0x1F, 0x00});
    // The red mask is the lowest byte and the blue mask the third byte, so red is FF 00 00 00 and
    // blue is 00 00 FF 00.
    red0.insert(red0.end(), {0xFF, 0x00, 0x00, 0x00});
    blue0.insert(blue0.end(), {0x00, 0x00, 0xFF, 0x00});
  }
  // Compression 3 selects bit fields, so the three masks alone define the colours and no palette
  // is given.
  add("5-6-5 bit fields", {64, 48, 16, 3, 0, 0xF800, 0x07E0, 0x001F}, red565, blue565, {});
  add("red-first bit fields", {64, 48, 32, 3, 0, 0x0000FF, 0x00FF00, 0xFF0000}, red0, blue0, {});
  // YUY2 (top-down rows): Y U Y V of two pixels, studio-range red and blue.
  std::vector<uint8_t> redYuy2, blueYuy2;
  for (int x = 0; x < 64; x += 2) {
    // Each four-byte group covers two pixels, which is why x advances by two.
    redYuy2.insert(redYuy2.end(), {81, 90, 81, 240});
    blueYuy2.insert(blueYuy2.end(), {41, 240, 41, 110});
  }
  // MKTAG gives a value far above 3, so Rows writes these rows top-down.
  add("YUY2", {64, 48, 16, MKTAG('Y', 'U', 'Y', '2'), 0, 0, 0, 0}, redYuy2, blueYuy2, {});
  return layouts;
}

class LayoutBitmap : public lv::TCaptureBitmap {
public:
  explicit LayoutBitmap(const BitmapLayout& layout) : layout_(layout) {}
  bool Describe(lv::TCaptureBitmapInfo& info) const override {
    info = layout_.info;
    return true;
  }
  bool CopyPixels(uint8_t* pixels, int size) const override {
    // A buffer smaller than the stored bytes is refused and left unwritten.
    if (size < static_cast<int>(layout_.bytes.size())) return false;
    std::memcpy(pixels, layout_.bytes.data(), layout_.bytes.size());
    return true;
  }
  void CopyPalette(lv::TCapturePalette& palette) const override {
    // Only the layout's colours are copied. For layouts without a palette the list is empty and
    // nothing is written.
    std::copy(layout_.colours.begin(), layout_.colours.end(), palette);
  }

private:
  const BitmapLayout& layout_;
};

#ifdef _WIN32
// The same bitmap as a DIB section of the system, read through its handle.
class SectionBitmap : public lv::TCaptureBitmap {
public:
  explicit SectionBitmap(const BitmapLayout& layout) {
    struct {
      BITMAPINFOHEADER header;
      DWORD table[256];
    } request{};
    const lv::TCaptureBitmapInfo& info = layout.info;
    request.header = {sizeof(BITMAPINFOHEADER), info.width, info.height, 1, static_cast<WORD>(info.bitsPerPixel),
                      info.compression, 0, 0, 0, 0, 0};
    // For bit fields, the three masks take the place where a colour table would start.
    if (info.compression == BI_BITFIELDS) {
      request.table[0] = info.redMask;
      request.table[1] = info.greenMask;
      request.table[2] = info.blueMask;
    }
    // Palette colours overwrite the start of the table. Bit-field layouts have no colours, so
    // their masks stay.
    std::copy(layout.colours.begin(), layout.colours.end(), request.table);
    void* bits = nullptr;
    handle_ = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&request), DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the section could not be made, nothing is copied and Made reports the failure.
    if (handle_ != nullptr) std::memcpy(bits, layout.bytes.data(), layout.bytes.size());
    inner_ = lv::CaptureBitmapOfHandle(handle_);
  }
  ~SectionBitmap() override {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  // Copying is deleted because each copy would delete the same handle.
  SectionBitmap(const SectionBitmap&) = delete;
  SectionBitmap& operator=(const SectionBitmap&) = delete;
  bool Made() const { return handle_ != nullptr; }
  bool Describe(lv::TCaptureBitmapInfo& info) const override { return inner_->Describe(info); }
  bool CopyPixels(uint8_t* pixels, int size) const override { return inner_->CopyPixels(pixels, size); }
  void CopyPalette(lv::TCapturePalette& palette) const override { inner_->CopyPalette(palette); }

private:
  HBITMAP handle_ = nullptr;
  std::unique_ptr<lv::TCaptureBitmap> inner_;
};
#endif

// Palette, bit-field and FOURCC bitmaps are read as their headers say: each
// gives pictures whose upper half is red and lower half blue.
TEST_F(CaptureInputTest, BitmapsOfEveryLayoutGiveTheirPictures) {
  for (const BitmapLayout& layout : Layouts()) {
    std::vector<std::pair<std::string, std::unique_ptr<lv::TCaptureBitmap>>> bitmaps;
    bitmaps.emplace_back("", std::make_unique<LayoutBitmap>(layout));
#ifdef _WIN32
    // Only layouts with compression up to bit fields are also made as DIB sections, so YUY2 is
    // read only through LayoutBitmap.
    if (layout.info.compression <= BI_BITFIELDS) {
      auto section = std::make_unique<SectionBitmap>(layout);
      ASSERT_TRUE(section->Made()) << layout.name;
      bitmaps.emplace_back(", a DIB section", std::move(section));
    }
#endif
    for (auto& [kind, bitmap] : bitmaps) {
      SCOPED_TRACE(layout.name + kind);
      const int id = lv::RegisterCaptureBitmap(bitmap.get());
      // Every case writes the same file, replacing the previous one.
      const std::string target = lv::test::TempPath("layout.avi");
      lv::TAVConverter one;
      std::string failed = "(none)";
      one.OnFailed = [&failed](lv::TAVConverter&, const std::string& message) { failed = message; };
      one.InputFiles().Add(std::to_string(id));
      one.OutputFiles().Add(target);
      lv::TAVConvertOptions& options = one.ConvertOptions();
      options.SetInputFormat("bmpcap");
      options.VideoOptions().SetEncoderVideoCodecName("mpeg4");
      // The output size is fixed at 64 by 48, so the 63-wide layout is also expected to come out
      // 64 wide.
      options.VideoOptions().SetFrameWidth(64);
      options.VideoOptions().SetFrameHeight(48);
      options.VideoOptions().SetVideoSyncMethod(0);
      options.VideoOptions().SetMaxFrames(2);
      one.Convert();
      ASSERT_TRUE(lv::test::QuietMainThread().WaitFor([&one] { return !one.Running(); }, std::chrono::seconds(60)));
      lv::UnregisterCaptureBitmap(id);
      EXPECT_EQ(failed, "(none)");
      const lv::test::Picture picture = lv::test::PictureAt(target, 0);
      ASSERT_EQ(picture.width, 64);
      // Rows 8 and 40 lie well inside the red and blue halves, away from the boundary at row 24.
      const lv::test::Colour upper{picture.Y(32, 8), picture.U(32, 8), picture.V(32, 8)};
      const lv::test::Colour lower{picture.Y(32, 40), picture.U(32, 40), picture.V(32, 40)};
      EXPECT_EQ(upper.Name(), "red");
      EXPECT_EQ(lower.Name(), "blue");
    }
  }
}

TEST_F(CaptureInputTest, BitmapInputsThatCannotBeReadDoNotOpen) {
  lv::LoadAVLibraries();
  AVFormatContext* context = nullptr;
  // This id is never registered, so opening fails with this code and the context stays null.
  EXPECT_EQ(lv::OpenCaptureInput(&context, "bmpcap", "999999", {}, nullptr), lv::AVError(2));
  EXPECT_EQ(context, nullptr);
#ifdef _WIN32
  // A device-dependent bitmap has no pixel layout of its own to read.
  HDC screen = GetDC(nullptr);
  // A compatible bitmap has the screen's device-dependent format, which the capture input refuses
  // with its own code.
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
  // Every device the conversion opens is a TimedWaveIn, so the test needs no system recording
  // device.
  lv::SetWaveInDeviceFactory([] { return std::make_unique<TimedWaveIn>(); });
  const std::string target = lv::test::TempPath("recorded.wav");
  converter->InputFiles().Add("default");
  converter->OutputFiles().Add(target);
  lv::TAVConvertOptions& options = converter->ConvertOptions();
  options.SetInputFormat("wavcap");
  options.AudioOptions().SetAudioSampleRate(44100);
  options.AudioOptions().SetAudioChannels(2);
  // A recording time of 1'000'000 matches the one-second bounds checked below.
  options.SetRecordingTime(1'000'000);
  ASSERT_TRUE(Convert());
  EXPECT_EQ(failure, "(none)");
  // The sound of the recording time, less what a slow start lets the
  // device lose once its ring of buffers is full.
  const double seconds = lv::test::DurationOf(target);
  // The lower bound leaves room for the ticks that TimedWaveIn drops while no buffer is queued.
  EXPECT_GE(seconds, 0.6);
  EXPECT_LE(seconds, 1.1);
}

// Here (and under Wine) there is no recording device: the conversion fails
// at once with the device's reason.
TEST_F(CaptureInputTest, WithoutARecordingDeviceTheConversionFailsWithTheReason) {
  // No factory is installed, so "default" names the system's own device.
  converter->InputFiles().Add("default");
  converter->OutputFiles().Add(lv::test::TempPath("nothing.wav"));
  lv::TAVConvertOptions& options = converter->ConvertOptions();
  options.SetInputFormat("wavcap");
  options.AudioOptions().SetAudioSampleRate(44100);
  options.AudioOptions().SetAudioChannels(2);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Convert());
  // Twenty seconds is the limit for failing "at once", well under the 60 seconds Convert waits.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(failure, "(none)");
  // The message must begin with the capture input's prefix, showing that the device's failure is
  // what was reported.
  EXPECT_EQ(converter->LastErrorMessage().rfind("wave capture error:", 0), 0u) << converter->LastErrorMessage();
}

}  // namespace
