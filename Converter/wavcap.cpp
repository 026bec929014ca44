/*
 * Records sound from a wave-in device into kBufferCount buffers and serves it as an s16le stream
 * input. Open prepares the buffers, queues each of them with the device and starts it. On the
 * device's thread, OnFilled queues each returned buffer with the time its first sample was
 * recorded. Read copies from the front buffer and gives it back to the device once it is drained.
 * lock_ guards filled_, withDevice_ and recording_, which both threads use; filledOne_ wakes a
 * waiting reader. A factory set by SetWaveInDeviceFactory comes before the system device.
 */
#include "wavcap.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "avlib.h"

namespace lv {

namespace {

// Guards deviceFactory for both setting and calling.
std::mutex factoryLock;
std::function<std::unique_ptr<TWaveInDevice>()> deviceFactory;

// How long a waiting read sleeps before it looks at its interrupt again.
constexpr std::chrono::milliseconds kInterruptPoll(50);

void LogCaptureError(const std::string& line) {
  // Logs only when av_log has been loaded.
  if (AV.av_log != nullptr) AV.av_log(nullptr, AV_LOG_ERROR, "%s\n", line.c_str());
}

}  // namespace

void SetWaveInDeviceFactory(std::function<std::unique_ptr<TWaveInDevice>()> factory) {
  std::lock_guard<std::mutex> guard(factoryLock);
  deviceFactory = std::move(factory);
}

// A steady clock, which clock adjustments do not move.
int64_t SteadyMicroseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TWaveCapture::TWaveCapture(std::unique_ptr<TWaveInDevice> device, std::function<int64_t()> clock)
    : device_(std::move(device)), clock_(std::move(clock)) {}

TWaveCapture::~TWaveCapture() { Close(); }

// The system's text for a device error, up to 128 characters, after prefix.
void TWaveCapture::Report(const char* prefix, int code) {
  // The text is kept in lastError_ as well as logged.
  lastError_ = prefix + device_->ErrorText(code).substr(0, 128);
  LogCaptureError(lastError_);
}

// Used once the device is open: Close stops and closes it again.
int TWaveCapture::Refuse(const char* prefix, int code) {
  Report(prefix, code);
  Close();
  return AVError(5);
}

int TWaveCapture::Open(int sampleRate, int channels) {
  // Refuses a zero or negative rate or channel count with -1, and touches no device.
  if (sampleRate <= 0 || channels <= 0) return -1;
  format_.sampleRate = sampleRate;
  format_.channels = channels;
  // A twentieth of a second a buffer (at least 4 KB), so the ring holds
  // nearly half a second while the reader is busy elsewhere.
  const int block = format_.BlockAlign();
  // Rounded down to whole blocks. With 176,400 bytes a second and a block of 4, this gives 8,820
  // bytes; with 16,000 a second, the 4,096 floor holds.
  bufferSize_ = std::max(4096, format_.BytesPerSecond() / 20) / block * block;
  // Only a block larger than 4,096 bytes and a twentieth of a second can round to 0. One block is
  // then used.
  if (bufferSize_ <= 0) bufferSize_ = block;

  // The callback runs on the device's thread.
  int result = device_->Open(format_, [this](int index, int bytes) { OnFilled(index, bytes); });
  if (result != 0) {
    Report("wave capture error:", result);
    return AVError(5);
  }
  opened_ = true;
  buffers_.assign(kBufferCount, std::vector<uint8_t>(static_cast<size_t>(bufferSize_)));
  {
    std::lock_guard<std::mutex> guard(lock_);
    recording_ = true;  // before the first buffer can come back
  }
  for (int i = 0; i < kBufferCount; ++i) {
    result = device_->Prepare(i, buffers_[static_cast<size_t>(i)].data(), bufferSize_);
    if (result != 0) return Refuse("wave waveInPrepareHeader error:", result);
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Counted before AddBuffer, because OnFilled ignores a buffer while withDevice_ is 0, and
      // the device may return one at once.
      ++withDevice_;
    }
    result = device_->AddBuffer(i);
    if (result != 0) return Refuse("wave waveInAddBuffer error:", result);
  }
  result = device_->Start();
  if (result != 0) return Refuse("waveInStart error:", result);
  return 0;
}

// The device's thread: nothing here may call the device.
void TWaveCapture::OnFilled(int index, int bytes) {
  const int64_t now = clock_();
  std::lock_guard<std::mutex> guard(lock_);
  // Indexes out of range, or a call with no buffer counted at the device, are ignored.
  if (index < 0 || index >= kBufferCount || withDevice_ == 0) return;
  --withDevice_;
  // Such a buffer is neither queued nor given back. The reader wakes to see whether any sound is
  // left.
  if (!recording_ || bytes <= 0) {
    filledOne_.notify_all();  // a reader may be waiting for the last buffer
    return;
  }
  // The buffer's first sample came this long before the callback: 8,820 bytes at 176,400 a second
  // are 50,000 µs.
  const int64_t duration = int64_t{bytes} * 1000000 / format_.BytesPerSecond();
  filled_.push_back(Filled{index, std::min(bytes, bufferSize_), now - duration});
  filledOne_.notify_all();
}

void TWaveCapture::GiveBack(int index) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!recording_) return;
    // Counted before AddBuffer for the same reason as in Open. After Stop, the buffer simply stays
    // unused.
    ++withDevice_;
  }
  const int result = device_->AddBuffer(index);
  if (result == 0) return;
  Report("wave waveInAddBuffer error:", result);
  std::lock_guard<std::mutex> guard(lock_);
  // The count is undone and the reader woken, so that it does not wait for a buffer that will not
  // come.
  --withDevice_;
  filledOne_.notify_all();
}

// A read returns at most the rest of one buffer, and 0 once nothing is queued and no sound can
// come.
int TWaveCapture::Read(uint8_t* buffer, int size, int64_t& time, const std::function<bool()>& interrupted) {
  if (size <= 0 || !opened_) return 0;
  if (current_.index < 0) {
    std::unique_lock<std::mutex> lock(lock_);
    // Sound still to come: recording, with a buffer at the device.
    while (filled_.empty() && recording_ && withDevice_ > 0) {
      // The wait is cut into 50 ms steps so that an interrupt is seen. AVERROR_EXIT is returned
      // then.
      if (interrupted && interrupted()) return AVERROR_EXIT;
      filledOne_.wait_for(lock, kInterruptPoll);
    }
    if (filled_.empty()) return 0;
    current_ = filled_.front();
    filled_.pop_front();
    currentRead_ = 0;
  }
  const int count = std::min(size, current_.bytes - currentRead_);
  std::memcpy(buffer, buffers_[static_cast<size_t>(current_.index)].data() + currentRead_, static_cast<size_t>(count));
  // The time of the first byte returned: the buffer's time plus the bytes already read from it.
  time = current_.time + int64_t{currentRead_} * 1000000 / format_.BytesPerSecond();
  currentRead_ += count;
  if (currentRead_ == current_.bytes) {
    const int index = current_.index;
    current_.index = -1;
    GiveBack(index);
  }
  return count;
}

void TWaveCapture::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!recording_) return;
  }
  // The buffers the device hands back now still count: their sound is read.
  if (opened_) device_->Stop();
  std::lock_guard<std::mutex> guard(lock_);
  recording_ = false;
  filledOne_.notify_all();
}

void TWaveCapture::Close() {
  if (!opened_) return;
  Stop();
  // Once stopped, the device is closed. The queue and counts are then cleared, and Read returns 0
  // because opened_ is false.
  device_->Close();
  opened_ = false;
  std::lock_guard<std::mutex> guard(lock_);
  filled_.clear();
  withDevice_ = 0;
  current_.index = -1;
}

// ---- the input's stream --------------------------------------------------------------

namespace {

class TWaveCaptureStream : public TCaptureStream {
public:
  explicit TWaveCaptureStream(std::unique_ptr<TWaveInDevice> device) : capture_(std::move(device)) {}
  ~TWaveCaptureStream() override { capture_.Close(); }

  TWaveCapture& Capture() { return capture_; }

  int Read(uint8_t* buffer, int size) override {
    int64_t time = 0;
    const int count = capture_.Read(buffer, size, time, [this] { return Interrupted(); });
    if (count > 0) {
      // Each read notes its byte position and capture time before the position moves on.
      NoteCapture(position_, time, capture_.Format().BytesPerSecond());
      position_ += count;
    }
    return count;
  }
  const char* ReaderName() const override { return "s16le"; }
  void ReaderOptions(AVDictionary** options) const override {
    const TWaveFormat& format = capture_.Format();
    AV.av_dict_set_int(options, "sample_rate", format.sampleRate, 0);
    AVChannelLayout layout{};
    // The default layout for the channel count is passed as its text name.
    AV.av_channel_layout_default(&layout, format.channels);
    char text[64] = {};
    AV.av_channel_layout_describe(&layout, text, sizeof text);
    AV.av_channel_layout_uninit(&layout);
    AV.av_dict_set(options, "ch_layout", text, 0);
  }

private:
  TWaveCapture capture_;
  int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<TCaptureStream> OpenWaveCapture(const TCaptureParameters& parameters, int& error) {
  std::unique_ptr<TWaveInDevice> device;
  {
    std::lock_guard<std::mutex> guard(factoryLock);
    // A factory that returns null falls back to the system device, as does no factory at all.
    if (deviceFactory) device = deviceFactory();
  }
  if (device == nullptr) device = CreateSystemWaveIn();
  auto stream = std::make_unique<TWaveCaptureStream>(std::move(device));
  error = stream->Capture().Open(parameters.sampleRate, parameters.channels);
  // On failure, error keeps Open's result. The stream's destructor closes the capture.
  if (error != 0) return nullptr;
  return stream;
}

}  // namespace lv
