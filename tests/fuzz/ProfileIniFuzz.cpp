// "Profiles.ini" as the data module reads it at start-up, and the profiles
// it gives as the wizard uses them.
//
// Whatever the file holds, loading ends normally, every loaded profile
// applies itself to a converter's options or refuses with the internal error
// of an ordinal outside its table, and the profiles saved, loaded and saved
// again give the same file.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AVConvertOptions.h"
#include "AVProfile.h"
#include "DataModule.h"
#include "FuzzSupport.h"

namespace {

std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

lv::TdmGlobal& Module() {
  static lv::TdmGlobal* module = [] {
    auto* made = new lv::TdmGlobal;
    made->Create(lv::fuzz::TempFolder(), lv::fuzz::TempFolder() + "out");
    return made;
  }();
  return *module;
}

void UseProfiles(lv::TAVProfileList& list) {
  for (int i = 0; i < list.Count(); ++i) {
    auto* audio = dynamic_cast<lv::TAVCustomAudioProfile*>(&list.Profile(i));
    if (audio == nullptr) continue;
    lv::TAVConvertOptions options;
    try {
      audio->ApplyTo(options);
    } catch (const std::logic_error&) {
      // An encoder or format ordinal outside its table: refused by design.
    }
    (void)lv::AudioEncoderName(*audio);
    if (auto* video = dynamic_cast<lv::TAVCustomVideoProfile*>(audio)) {
      (void)lv::VideoEncoderName(*video);
      (void)lv::FrameRateValue(*video);
      (void)video->FrameSize();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lv::fuzz::UseQuietMainThread();
  lv::TdmGlobal& module = Module();
  const std::string file = module.ProfilesFile();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                               static_cast<std::streamsize>(size));
  module.LoadProfiles();
  UseProfiles(module.ProfileList());
  module.SaveProfiles();
  const std::string saved = ReadFile(file);
  module.LoadProfiles();
  module.SaveProfiles();
  const std::string again = ReadFile(file);
  if (again != saved) lv::fuzz::Fail("saved profiles read back differently", saved + "\n----\n" + again);
  return 0;
}
