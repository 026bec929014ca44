#include "DataModule.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "IniFile.h"

namespace lv {

namespace {

bool FileExists(const std::string& fileName) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), error);
}

// How many profiles the file can hold: one past the highest index that ends
// a key of the profile section. Every saved profile writes keys of its own,
// so a larger "ProfileCount" can only come from a damaged file, and is not
// followed into building profiles until memory runs out.
int SavedProfileSlots(const TIniFile& ini) {
  int slots = 0;
  for (const std::string& key : ini.ReadSection(kProfileSection)) {
    size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
    if (digits == key.size() || digits == 0) continue;
    int index = 0;
    const auto [end, error] = std::from_chars(key.data() + digits, key.data() + key.size(), index);
    if (error == std::errc() && index < std::numeric_limits<int>::max()) slots = std::max(slots, index + 1);
  }
  return slots;
}

}  // namespace

TdmGlobal::TdmGlobal() { LoadBuiltInProfiles(profileList_); }

TdmGlobal::~TdmGlobal() { Close(); }

void TdmGlobal::Create(const std::string& appDataFolder, const std::string& outputFolder) {
  appDataFolder_ = appDataFolder;
  problems_.clear();
  try {
    database_.Open(appDataFolder_, outputFolder);
    TPersistentManager::SetDatabase(&database_);
    databaseOpen_ = true;
  } catch (const std::exception& error) {
    database_.Close();
    problems_.push_back(error.what());
  }
  if (FileExists(ProfilesFile())) {
    try {
      LoadProfiles();
    } catch (const std::exception& error) {
      problems_.push_back(error.what());
    }
  }
}

void TdmGlobal::Close() {
  if (databaseOpen_) TPersistentManager::SetDatabase(nullptr);
  databaseOpen_ = false;
  database_.Close();
}

void TdmGlobal::LoadProfiles() {
  profilesReadable_ = false;
  const TIniFile ini(ProfilesFile());
  std::vector<std::unique_ptr<TAVProfile>> loaded;
  const int count = std::min(ini.ReadInteger(kProfileSection, kProfileCountKey, 0), SavedProfileSlots(ini));
  for (int i = 0; i < count; ++i) loaded.push_back(ReadCustomProfile(ini, i));
  // Only a file read whole replaces what the list holds.
  profileList_.ClearCustomProfiles();
  for (std::unique_ptr<TAVProfile>& profile : loaded) profileList_.Add(std::move(profile));
  profilesReadable_ = true;
}

void TdmGlobal::SaveProfiles() {
  if (!profilesReadable_)
    throw EProfilesError("The profiles are not saved: \"" + ProfilesFile() +
                         "\" could not be read, and saving would replace the profiles in it.");
  TIniFile ini(ProfilesFile());
  int count = 0;
  for (int i = 0; i < profileList_.Count(); ++i) {
    const TAVProfile& profile = profileList_.Profile(i);
    if (dynamic_cast<const TAVCustomAudioProfile*>(&profile) == nullptr) continue;
    profile.SaveToIni(ini, count);
    ++count;
  }
  ini.WriteInteger(kProfileSection, kProfileCountKey, count);
  ini.UpdateFile();
}

}  // namespace lv
