/*
 * Tests a capture reader against a fake recording device. FakeWaveIn plays the system device: it
 * holds the queue of buffers the capture has handed it, and returns each one through the capture's
 * filled handler when the test calls Fill or Stop. The fixture wires the fake's shared State and a
 * test-driven clock into a TWaveCapture. Each test can make one opening step fail, record chosen
 * byte values and move time, then check what Read returns, in what order and with what timestamp.
 * After every test, TearDown checks that no buffer was handed back to the device from inside the
 * callback.
 */
#include "wavcap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "avlib.h"

namespace {

using lv::TWaveCapture;
using lv::TWaveFormat;
using lv::TWaveInDevice;

// A recording device driven by the test: Fill records into the oldest buffer
// the device holds and hands it back through the callback, on the calling
// thread, as the system's device does on its own.
class FakeWaveIn : public TWaveInDevice {
public:
  // Selects the device call a test makes refuse; kNone lets every call succeed.
  enum Step { kNone, kOpen, kPrepare, kAdd, kStart };

  // Lives in the fixture rather than the device, so the test can still read and change it after
  // the capture has taken ownership of the device. lock guards queued, data, sizes and addsLeft,
  // which the recorder thread and the reader both touch in the threaded test.
  struct State {
    std::mutex lock;
    std::deque<int> queued;
    // Indexed by buffer index, data and sizes keep what Prepare was given, so Fill writes straight
    // into the capture's own memory.
    std::vector<uint8_t*> data;
    std::vector<int> sizes;
    bool opened = false, closed = false;
    Step failing = kNone;
    int addsLeft = -1;  // >= 0: AddBuffer fails once this many have passed
    std::atomic<std::thread::id> inCallback{};  // the thread in the callback
    // Counts AddBuffer calls made on the thread currently inside the callback; TearDown expects
    // zero.
    std::atomic<int> addsInCallback{0};
  };

  explicit FakeWaveIn(State& state) : state_(state) {}

  // Keeps the handler and sets opened only on success, so a refused Open leaves opened false,
  // which the refusal test compares with closed.
  int Open(const TWaveFormat&, FilledHandler filled) override {
    if (state_.failing == kOpen) return 2;
    filled_ = std::move(filled);
    state_.opened = true;
    return 0;
  }
  // Grows data and sizes to index + 1, so buffers may be prepared in any order.
  int Prepare(int index, uint8_t* data, int size) override {
    if (state_.failing == kPrepare) return 11;
    std::lock_guard<std::mutex> guard(state_.lock);
    state_.data.resize(static_cast<size_t>(index) + 1);
    state_.sizes.resize(static_cast<size_t>(index) + 1);
    state_.data[static_cast<size_t>(index)] = data;
    state_.sizes[static_cast<size_t>(index)] = size;
    return 0;
  }
  int AddBuffer(int index) override {
    // The system forbids this inside its callback: it can deadlock there.
    if (state_.inCallback.load() == std::this_thread::get_id()) ++state_.addsInCallback;
    std::lock_guard<std::mutex> guard(state_.lock);
    // Once addsLeft reaches 0, every later call fails and queues nothing, so buffers the capture
    // returns never reach the device again.
    if (state_.failing == kAdd || state_.addsLeft == 0) return 5;
    // -1 never counts down, so it sets no limit.
    if (state_.addsLeft > 0) --state_.addsLeft;
    state_.queued.push_back(index);
    return 0;
  }
  int Start() override { return state_.failing == kStart ? 7 : 0; }
  // Returns every buffer still queued, oldest first, with 0 bytes recorded. The queue is swapped
  // out under the lock and handed back outside it, so the handler can call into the device without
  // blocking on the mutex.
  void Stop() override {
    std::deque<int> handed;
    {
      std::lock_guard<std::mutex> guard(state_.lock);
      handed.swap(state_.queued);
    }
    for (int index : handed) Callback(index, 0);
  }
  void Close() override { state_.closed = true; }
  std::string ErrorText(int code) const override { return "device error " + std::to_string(code); }

  // Records bytes of value into the oldest queued buffer; false when the
  // device holds none (the sound is lost).
  bool Fill(int bytes, uint8_t value) {
    int index = -1;
    {
      std::lock_guard<std::mutex> guard(state_.lock);
      if (state_.queued.empty()) return false;
      index = state_.queued.front();
      state_.queued.pop_front();
      // Writes only the first bytes bytes, and the handler is told that count, e.g. 4000 of 8820
      // in the stop test.
      std::memset(state_.data[static_cast<size_t>(index)], value, static_cast<size_t>(bytes));
    }
    // Called after the lock is released, so a handler that calls back into the device does not
    // block here.
    Callback(index, bytes);
    return true;
  }
  size_t Queued() {
    std::lock_guard<std::mutex> guard(state_.lock);
    return state_.queued.size();
  }

private:
  void Callback(int index, int bytes) {
    // Marks this thread as inside the callback while the handler runs, so AddBuffer can spot a
    // call made from within; a default-constructed id matches no running thread.
    state_.inCallback = std::this_thread::get_id();
    filled_(index, bytes);
    state_.inCallback = std::thread::id();
  }

  State& state_;
  FilledHandler filled_;
};

class WaveCaptureTest : public testing::Test {
protected:
  void TearDown() override { EXPECT_EQ(state.addsInCallback.load(), 0) << "a buffer was given back inside the callback"; }

  // A capture at 44100 Hz stereo (buffers of 8,820 bytes: 50 ms) whose clock
  // stands at now.
  TWaveCapture& Open(int sampleRate = 44100, int channels = 2) {
    // The capture owns the device; device is a raw pointer that is valid only while capture lives.
    // Calling Open again destroys the previous capture together with its device.
    auto fake = std::make_unique<FakeWaveIn>(state);
    device = fake.get();
    // The capture's clock reads now, so a test moves capture time by adding to now. The expected
    // times treat it as microseconds: one 50 ms buffer spans 50'000.
    capture = std::make_unique<TWaveCapture>(std::move(fake), [this] { return now.load(); });
    result = capture->Open(sampleRate, channels);
    return *capture;
  }
  // Reads one buffer's worth: the bytes and the time of the first.
  std::vector<uint8_t> Read(int size, int64_t& time) {
    // A negative count, such as AVERROR_EXIT, or 0 gives an empty vector, so callers can loop
    // until the result is empty.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int count = capture->Read(bytes.data(), size, time);
    bytes.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return bytes;
  }

  FakeWaveIn::State state;
  FakeWaveIn* device = nullptr;
  std::unique_ptr<TWaveCapture> capture;
  std::atomic<int64_t> now{10'000'000};
  int result = 0;
  // Destination for reads whose bytes are not checked.
  uint8_t first_[8820] = {};
};

TEST_F(WaveCaptureTest, OpeningWithoutSampleRateOrChannelsOpensNoDevice) {
  // A zero or negative rate, or zero channels, must be refused before the device is touched.
  for (auto [rate, channels] : {std::pair{0, 2}, std::pair{44100, 0}, std::pair{-1, 1}}) {
    Open(rate, channels);
    EXPECT_EQ(result, -1) << rate << "/" << channels;
    EXPECT_FALSE(state.opened);
  }
}

TEST_F(WaveCaptureTest, ADeviceThatRefusesGivesItsMessageAndIsClosed) {
  const struct {
    FakeWaveIn::Step step;
    const char* message;
  } cases[] = {
      {FakeWaveIn::kOpen, "wave capture error:device error 2"},
      {FakeWaveIn::kPrepare, "wave waveInPrepareHeader error:device error 11"},
      {FakeWaveIn::kAdd, "wave waveInAddBuffer error:device error 5"},
      {FakeWaveIn::kStart, "waveInStart error:device error 7"},
  };
  for (const auto& refusal : cases) {
    // Reset before each case because the fixture's State is shared across the loop.
    state.opened = state.closed = false;
    state.failing = refusal.step;
    Open();
    EXPECT_EQ(result, lv::AVError(5)) << refusal.message;
    EXPECT_EQ(capture->LastError(), refusal.message);
    // opened is set only when Open succeeds. For kOpen both stay false; for the later steps the
    // device must have been closed.
    EXPECT_EQ(state.closed, state.opened) << refusal.message << ": an opened device is closed again";
    int64_t time = 0;
    EXPECT_TRUE(Read(100, time).empty()) << "a capture that did not start has nothing to read";
  }
}

TEST_F(WaveCaptureTest, SoundIsReadInOrderWithTheTimeItWasRecorded) {
  Open();
  ASSERT_EQ(result, 0);
  // 44100 frames/s × 2 channels × 2 bytes × 0.05 s = 8820 bytes.
  EXPECT_EQ(capture->BufferSize(), 8820);
  EXPECT_EQ(device->Queued(), size_t{TWaveCapture::kBufferCount});
  ASSERT_TRUE(device->Fill(8820, 1));
  now += 50'000;
  ASSERT_TRUE(device->Fill(8820, 2));

  // Taken in at 10 s: its 50 ms of sound began 50 ms before.
  int64_t time = 0;
  std::vector<uint8_t> first = Read(8000, time);
  EXPECT_EQ(first.size(), 8000u);
  // 8820 bytes are 2205 frames, 50'000 µs at 44100 Hz, so the first byte was recorded at
  // 10'000'000 − 50'000 = 9'950'000.
  EXPECT_EQ(time, 10'000'000 - 50'000);
  EXPECT_EQ(first.front(), 1);
  // The rest of the buffer, 8000 bytes (2000 sample frames) later.
  std::vector<uint8_t> rest = Read(8820, time);
  EXPECT_EQ(rest.size(), 820u);
  // 2000 × 1'000'000 / 44100 is 45351 in integer division, so the rest starts at 9'995'351.
  EXPECT_EQ(time, 10'000'000 - 50'000 + 2000 * 1'000'000 / 44100);
  // Two buffers left the device, and only the first, now read to its end, has come back.
  EXPECT_EQ(device->Queued(), size_t{TWaveCapture::kBufferCount - 1}) << "the read buffer went back to the device";
  std::vector<uint8_t> second = Read(8820, time);
  EXPECT_EQ(second.size(), 8820u);
  EXPECT_EQ(second.back(), 2);
  // Filled at 10'050'000, so its sound began 50 ms earlier.
  EXPECT_EQ(time, 10'000'000);
}

TEST_F(WaveCaptureTest, AReaderBehindLosesNothingWhileTheRingLasts) {
  Open();
  ASSERT_EQ(result, 0);
  for (int i = 0; i < TWaveCapture::kBufferCount; ++i) ASSERT_TRUE(device->Fill(8820, static_cast<uint8_t>(i + 1)));
  // Fill finds nothing queued, because the capture returns a buffer only after it has been read.
  EXPECT_FALSE(device->Fill(8820, 99)) << "a full ring takes no more";
  for (int i = 0; i < TWaveCapture::kBufferCount; ++i) {
    int64_t time = 0;
    std::vector<uint8_t> bytes = Read(8820, time);
    ASSERT_EQ(bytes.size(), 8820u);
    EXPECT_EQ(bytes.front(), i + 1);
  }
  // Every buffer that was read in full was handed back, so the device holds all of them again.
  EXPECT_EQ(device->Queued(), size_t{TWaveCapture::kBufferCount});
}

TEST_F(WaveCaptureTest, AfterAStopTheRecordedRestIsReadAndThenTheEnd) {
  Open();
  ASSERT_EQ(result, 0);
  ASSERT_TRUE(device->Fill(8820, 1));
  ASSERT_TRUE(device->Fill(4000, 2));
  // The fake's Stop returns the remaining buffers with 0 bytes, which must add nothing to what is
  // read.
  capture->Stop();
  int64_t time = 0;
  EXPECT_EQ(Read(8820, time).size(), 8820u);
  EXPECT_EQ(Read(8820, time).size(), 4000u);
  // After the end, each further Read returns 0 at once instead of waiting.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(capture->Read(first_, 8820, time), 0) << "the end, every time, at once";
}

TEST_F(WaveCaptureTest, AStopOrAnInterruptEndsAWaitingRead) {
  Open();
  ASSERT_EQ(result, 0);
  std::atomic<bool> stop{false};
  int64_t time = 0;
  uint8_t buffer[64];
  std::thread interrupter([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop = true;
  });
  // No sound was recorded, so Read waits until the interrupt check turns true after about 100 ms,
  // then returns AVERROR_EXIT.
  EXPECT_EQ(capture->Read(buffer, 64, time, [&stop] { return stop.load(); }), AVERROR_EXIT);
  interrupter.join();

  std::thread stopper([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    capture->Stop();
  });
  // Without an interrupt check, only Stop from another thread ends the wait, and Read returns 0.
  EXPECT_EQ(capture->Read(buffer, 64, time), 0);
  stopper.join();
}

TEST_F(WaveCaptureTest, WhenTheDeviceTakesNoBufferBackTheReadsEnd) {
  Open();
  ASSERT_EQ(result, 0);
  // Set after Open, so the first buffers are queued; every buffer returned after a read is
  // refused.
  state.addsLeft = 0;
  for (int i = 0; i < TWaveCapture::kBufferCount; ++i) ASSERT_TRUE(device->Fill(8820, 1));
  int64_t time = 0;
  int total = 0;
  // The total shows that every recorded byte still came through before the reads ended.
  for (int count = 0; (count = static_cast<int>(Read(8820, time).size())) > 0;) total += count;
  EXPECT_EQ(total, 8820 * TWaveCapture::kBufferCount);
  EXPECT_EQ(capture->LastError(), "wave waveInAddBuffer error:device error 5");
}

// The device records on a thread of its own while the reader reads: every
// byte arrives once and in order.
TEST_F(WaveCaptureTest, SoundRecordedWhileReadingArrivesWholeAndInOrder) {
  Open(8000, 1);  // buffers of 4,096 bytes
  ASSERT_EQ(result, 0);
  constexpr int kBuffers = 200;
  std::thread recorder([this] {
    for (int i = 0; i < kBuffers;) {
      // i advances only on a successful Fill, so buffer i holds value i (0 to 199, within a byte).
      // While the reader holds every buffer, Fill fails and the thread yields.
      if (device->Fill(capture->BufferSize(), static_cast<uint8_t>(i))) ++i;
      else std::this_thread::yield();
    }
    capture->Stop();
  });
  std::vector<uint8_t> all;
  // 3000 does not divide 4096, so reads cross buffer boundaries.
  uint8_t buffer[3000];
  int64_t time = 0;
  for (int count = 0; (count = capture->Read(buffer, sizeof buffer, time)) > 0;) all.insert(all.end(), buffer, buffer + count);
  recorder.join();
  ASSERT_EQ(all.size(), size_t{kBuffers} * 4096);
  // Checks the first byte of each 4096-byte span against that buffer's fill value, i / 4096.
  for (size_t i = 0; i < all.size(); i += 4096) ASSERT_EQ(all[i], static_cast<uint8_t>(i / 4096)) << i;
}

}  // namespace
