#include "DataModule.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "IniFile.h"

namespace lv {

namespace {

bool FileExists(const std::string& fileName) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(std::u8string(fileName.begin(), fileName.end())), error);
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
  const int count = ini.ReadInteger(kProfileSection, kProfileCountKey, 0);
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
