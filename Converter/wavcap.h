// The "wavcap" capture input: the system's recording device (the wave-in
// device's default, the wave mapper) as a live stream of 16-bit PCM sound.
//
// Threads and buffers. The device fills a small ring of buffers, one after
// the other, on its own thread, and tells us of each filled one through its
// callback. The callback only hands the buffer's number over (under the
// capture's lock) and wakes the reader: the system forbids wave calls inside
// that callback, so it never calls the device. The reading thread (the
// conversion's worker) copies the sound out of the filled buffers and gives
// each buffer back to the device once it is read. While the reader is behind,
// the buffers still with the device keep recording; only when all of them
// are full does the device pause, and the next buffer's time shows the gap.
//
// Device calls are never made while the lock is held, so the device's thread
// can always finish a callback. After a stop (or when no buffer is left with
// the device) the reader gets what was recorded and then the end of the data.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AVInput.h"

namespace lv {

inline constexpr const char* kWaveCaptureName = "wavcap";

struct TWaveFormat {
  int sampleRate = 0;
  int channels = 0;  // 16 bits a sample
  int BlockAlign() const { return channels * 2; }
  int BytesPerSecond() const { return sampleRate * BlockAlign(); }
};

// The recording device as the capture sees it: the system's wave-in device,
// or a test's. Results are 0 or the device's error code.
class TWaveInDevice {
public:
  // Called on the device's thread when buffer index holds bytes recorded
  // bytes (fewer than its size after a Stop). It must not call the device.
  using FilledHandler = std::function<void(int index, int bytes)>;

  virtual ~TWaveInDevice() = default;
  virtual int Open(const TWaveFormat& format, FilledHandler filled) = 0;
  // Makes buffer index (data, size bytes) known to the device, once.
  virtual int Prepare(int index, uint8_t* data, int size) = 0;
  // Hands a prepared buffer to the device to be filled.
  virtual int AddBuffer(int index) = 0;
  virtual int Start() = 0;
  // Stops recording and hands back every buffer still with the device
  // (through the callback, possibly before this returns).
  virtual void Stop() = 0;
  // Forgets the buffers and closes the device; after Stop.
  virtual void Close() = 0;
  virtual std::string ErrorText(int code) const = 0;
};

// The system's recording device; where a system has none, a device that
// fails to open.
std::unique_ptr<TWaveInDevice> CreateSystemWaveIn();

// For tests: the devices that "wavcap" inputs open from now on (nullptr:
// the system's again).
void SetWaveInDeviceFactory(std::function<std::unique_ptr<TWaveInDevice>()> factory);

// Microseconds of a steady clock.
int64_t SteadyMicroseconds();

class TWaveCapture {
public:
  static constexpr int kBufferCount = 8;

  // clock: microseconds, the time at which a filled buffer is taken in.
  explicit TWaveCapture(std::unique_ptr<TWaveInDevice> device, std::function<int64_t()> clock = SteadyMicroseconds);
  ~TWaveCapture();
  TWaveCapture(const TWaveCapture&) = delete;
  TWaveCapture& operator=(const TWaveCapture&) = delete;

  // Opens the device for 16-bit sound and starts recording: 0; -1 without a
  // sample rate or channel count (no device is opened); AVError(5) when the
  // device refuses, with the reason in LastError() and the log.
  int Open(int sampleRate, int channels);
  // Copies up to size recorded bytes into buffer, waiting for them: the
  // number of bytes (whole sample frames), 0 at the end after a stop,
  // AVERROR_EXIT when interrupted() says so while waiting. time: when the
  // first byte given was recorded (clock microseconds).
  int Read(uint8_t* buffer, int size, int64_t& time, const std::function<bool()>& interrupted = {});
  // Ends the recording; what was recorded can still be read. Any thread.
  void Stop();
  // Stops and closes the device (on the reading thread).
  void Close();

  const TWaveFormat& Format() const { return format_; }
  int BufferSize() const { return bufferSize_; }
  const std::string& LastError() const { return lastError_; }

private:
  struct Filled {
    int index, bytes;
    int64_t time;  // of the buffer's first byte
  };
  void OnFilled(int index, int bytes);
  void Report(const char* prefix, int code);
  int Refuse(const char* prefix, int code);
  void GiveBack(int index);

  std::unique_ptr<TWaveInDevice> device_;
  std::function<int64_t()> clock_;
  TWaveFormat format_;
  int bufferSize_ = 0;
  std::vector<std::vector<uint8_t>> buffers_;
  bool opened_ = false;
  std::string lastError_;

  std::mutex lock_;
  std::condition_variable filledOne_;
  std::deque<Filled> filled_;  // in recording order
  int withDevice_ = 0;         // buffers the device holds
  bool recording_ = false;

  // The reading thread's own: the buffer being read and how far.
  Filled current_{-1, 0, 0};
  int currentRead_ = 0;
};

// The "wavcap" input's stream over a capture of the system's (or the
// factory's) device; nullptr with error set when it cannot start.
std::unique_ptr<TCaptureStream> OpenWaveCapture(const TCaptureParameters& parameters, int& error);

}  // namespace lv
