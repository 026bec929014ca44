// The system's recording device through the multimedia wave-in functions.
#include <windows.h>
#include <mmsystem.h>

#include <array>

#include "TextWin32.h"
#include "wavcap.h"

namespace lv {

namespace {

// Wraps one wave-in handle whose buffers are the caller's memory, tracked by index in headers_ and
// prepared_. The destructor closes the device.
class TSystemWaveIn : public TWaveInDevice {
public:
  ~TSystemWaveIn() override { Close(); }

  int Open(const TWaveFormat& format, FilledHandler filled) override {
    filled_ = std::move(filled);
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<WORD>(format.channels);
    wave.nSamplesPerSec = static_cast<DWORD>(format.sampleRate);
    wave.wBitsPerSample = 16;
    wave.nBlockAlign = static_cast<WORD>(format.BlockAlign());
    wave.nAvgBytesPerSec = static_cast<DWORD>(format.BytesPerSecond());
    // Callback finds this object through the instance value, so the object must outlive the open
    // device.
    return static_cast<int>(waveInOpen(&device_, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(&Callback),
                                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION));
  }
  int Prepare(int index, uint8_t* data, int size) override {
    // at() throws std::out_of_range for an index outside kBufferCount.
    WAVEHDR& header = headers_.at(static_cast<size_t>(index));
    // Resetting the header drops flags from an earlier use. dwUser carries the index back to
    // Callback.
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<LPSTR>(data);
    header.dwBufferLength = static_cast<DWORD>(size);
    header.dwUser = static_cast<DWORD_PTR>(index);
    const MMRESULT result = waveInPrepareHeader(device_, &header, sizeof header);
    // Only headers prepared successfully are unprepared in Close.
    if (result == MMSYSERR_NOERROR) prepared_[static_cast<size_t>(index)] = true;
    return static_cast<int>(result);
  }
  int AddBuffer(int index) override {
    WAVEHDR& header = headers_.at(static_cast<size_t>(index));
    header.dwBytesRecorded = 0;
    return static_cast<int>(waveInAddBuffer(device_, &header, sizeof header));
  }
  int Start() override { return static_cast<int>(waveInStart(device_)); }
  void Stop() override {
    // Stop and Close do nothing before Open or after Close.
    if (device_ == nullptr) return;
    waveInStop(device_);
    waveInReset(device_);  // hands back the buffers still queued
  }
  void Close() override {
    if (device_ == nullptr) return;
    // Reset comes first: it returns every queued buffer as done, so each header can then be
    // unprepared.
    waveInReset(device_);
    for (size_t i = 0; i < headers_.size(); ++i)
      if (prepared_[i]) waveInUnprepareHeader(device_, &headers_[i], sizeof headers_[i]);
    prepared_.fill(false);
    waveInClose(device_);
    device_ = nullptr;
  }
  // Falls back to "error" followed by the number when the system has no text for the code.
  std::string ErrorText(int code) const override {
    wchar_t text[MAXERRORLENGTH] = {};
    if (waveInGetErrorTextW(static_cast<MMRESULT>(code), text, MAXERRORLENGTH) != MMSYSERR_NOERROR)
      return "error " + std::to_string(code);
    return WideToUtf8(text);
  }

private:
  static void CALLBACK Callback(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR first, DWORD_PTR) {
    // Open and close messages are ignored. With WIM_DATA, the first parameter is the finished
    // WAVEHDR, whose dwUser holds the index set in Prepare.
    if (message != WIM_DATA) return;
    const auto* header = reinterpret_cast<const WAVEHDR*>(first);
    reinterpret_cast<TSystemWaveIn*>(instance)->filled_(static_cast<int>(header->dwUser),
                                                          static_cast<int>(header->dwBytesRecorded));
  }

  HWAVEIN device_ = nullptr;
  FilledHandler filled_;
  std::array<WAVEHDR, TWaveCapture::kBufferCount> headers_{};
  std::array<bool, TWaveCapture::kBufferCount> prepared_{};
};

}  // namespace

// Each call makes a new, unopened device.
std::unique_ptr<TWaveInDevice> CreateSystemWaveIn() { return std::make_unique<TSystemWaveIn>(); }

}  // namespace lv
