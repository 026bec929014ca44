// The host has no wave-in device: opening it fails as a system without a
// recording device does.
#include "wavcap.h"

namespace lv {

namespace {

class TNoWaveIn : public TWaveInDevice {
public:
  int Open(const TWaveFormat&, FilledHandler) override { return kNoDevice; }
  int Prepare(int, uint8_t*, int) override { return kNoDevice; }
  int AddBuffer(int) override { return kNoDevice; }
  int Start() override { return kNoDevice; }
  void Stop() override {}
  void Close() override {}
  std::string ErrorText(int) const override { return "No recording device is installed on this system."; }

private:
  static constexpr int kNoDevice = 6;  // the wave functions' "no driver"
};

}  // namespace

std::unique_ptr<TWaveInDevice> CreateSystemWaveIn() { return std::make_unique<TNoWaveIn>(); }

}  // namespace lv
