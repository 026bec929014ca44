#include "DataModule.h"

#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>

#include "IniFile.h"

namespace lv {

namespace {

std::filesystem::path PathOf(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

bool FileExists(const std::string& fileName) {
  std::error_code error;
  return std::filesystem::exists(PathOf(fileName), error);
}

// How many of the first "ProfileCount" profiles the file holds: profiles are
// read from index 0 on for as long as some key of the profile section ends
// with the next index. Every saved profile writes keys of its own, so a count
// beyond that, or a stray key with a large index, can only come from a damaged
// file; neither is followed into building profiles without end.
int SavedProfileCount(const TIniFile& ini, int count) {
  std::unordered_set<int> indexes;
  for (const std::string& key : ini.ReadSection(kProfileSection)) {
    size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
    if (digits == key.size() || digits == 0) continue;
    int index = 0;
    const auto [end, error] = std::from_chars(key.data() + digits, key.data() + key.size(), index);
    if (error == std::errc()) indexes.insert(index);
  }
  int held = 0;
  while (held < count && indexes.contains(held)) ++held;
  return held;
}

}  // namespace

std::string PutFileAside(const std::string& file) {
  for (int n = 1; n < 100; ++n) {
    const std::string aside = file + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
    std::error_code error;
    if (std::filesystem::exists(PathOf(aside), error)) continue;
    std::filesystem::rename(PathOf(file), PathOf(aside), error);
    return error ? std::string() : aside;
  }
  return {};
}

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
  const int count = SavedProfileCount(ini, ini.ReadInteger(kProfileSection, kProfileCountKey, 0));
  for (int i = 0; i < count; ++i) loaded.push_back(ReadCustomProfile(ini, i));
  // Only a file read whole replaces what the list holds.
  profileList_.ClearCustomProfiles();
  for (std::unique_ptr<TAVProfile>& profile : loaded) profileList_.Add(std::move(profile));
  profilesReadable_ = true;
}

std::string TdmGlobal::SaveProfiles() {
  std::string keptAs;
  if (!profilesReadable_ && FileExists(ProfilesFile())) {
    keptAs = PutFileAside(ProfilesFile());
    if (keptAs.empty())
      throw EProfilesError("The profiles are not saved: \"" + ProfilesFile() +
                           "\" could not be read, and saving would replace the profiles in it.");
  }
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
  profilesReadable_ = true;
  return keptAs;
}

}  // namespace lv
