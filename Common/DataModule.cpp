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
    if (TTaskDatabase::IsDamage(error)) OpenRescuedDatabase(outputFolder, error.what());
    else problems_.push_back(error.what());
  }
  if (FileExists(ProfilesFile())) {
    try {
      LoadProfiles();
    } catch (const std::exception& error) {
      problems_.push_back(error.what());
    }
  }
}

// The user is told what became of the history and where the damaged file
// is, so that nothing is lost from view without a word.
void TdmGlobal::OpenRescuedDatabase(const std::string& outputFolder, const std::string& damage) {
  const std::string fileName = appDataFolder_ + TTaskDatabase::kFileName;
  try {
    const TTaskDatabase::TRescue rescue = database_.OpenRescued(appDataFolder_, outputFolder);
    TPersistentManager::SetDatabase(&database_);
    databaseOpen_ = true;
    problems_.push_back("任务数据库“" + fileName + "”已损坏（" + damage + "）。损坏的文件已原样保存为“" +
                        rescue.keptAs + "”。程序已建立新的任务数据库，并从损坏的文件中找回了 " +
                        std::to_string(rescue.categories) + " 个分类和 " + std::to_string(rescue.tasks) +
                        " 个任务。");
  } catch (const std::exception& error) {
    database_.Close();
    problems_.push_back("任务数据库“" + fileName + "”已损坏（" + damage + "），但无法另存（" + error.what() +
                        "）。该文件保持原样；本次运行不保存任务。");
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
