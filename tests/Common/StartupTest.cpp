// The start of the program without its windows: the folder of its files, the
// configuration, the task database and the user's profiles.
#include "Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IniFile.h"
#include "ShellDoubles.h"
#include "TestMedia.h"

namespace lv {
namespace {

using test::ReadFileBytes;
using test::Utf8Path;

class ShellStart : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    appData_ = test::TempPath(std::string("数据 ") + info->name());
    std::filesystem::remove_all(Utf8Path(appData_));
    std::filesystem::create_directories(Utf8Path(appData_));
    shell_ = std::make_unique<test::TShellDoubles>(appData_);
    folder_ = GetAppDataFolder(shell_->folders);
  }
  void TearDown() override {
    TPersistentManager::SetDatabase(nullptr);
    shell_.reset();
  }

  std::string File(const std::string& name) const { return folder_ + name; }
  static void Write(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories(Utf8Path(file).parent_path());
    std::ofstream(Utf8Path(file), std::ios::binary) << bytes;
  }
  static std::vector<std::string> CustomProfiles(TdmGlobal& module) {
    std::vector<std::string> names;
    for (int i = 0; i < module.ProfileList().Count(); ++i) {
      const TAVProfile& profile = module.ProfileList().Profile(i);
      if (dynamic_cast<const TAVCustomAudioProfile*>(&profile) != nullptr) names.push_back(profile.Description());
    }
    return names;
  }
  // The user's profile file, as a save of the profile editor leaves it.
  void WriteUserProfiles(const std::vector<std::string>& descriptions) {
    std::filesystem::create_directories(Utf8Path(folder_));
    TdmGlobal module;
    module.Create(folder_, "C:\\Conversion");
    module.ProfileList().ClearCustomProfiles();
    for (const std::string& description : descriptions)
      module.ProfileList().Add<TAVCustomVideoProfile>().SetDescription(description);
    module.SaveProfiles();
    module.Close();
  }

  std::string appData_, folder_;
  std::unique_ptr<test::TShellDoubles> shell_;
};

TEST_F(ShellStart, AFirstStartWritesTheConfigurationAndTheDatabase) {
  TAVConfiguration configuration;
  TdmGlobal module;
  const TShellStart start = StartShell(shell_->folders, configuration, module);
  EXPECT_EQ(start.problems, std::vector<std::string>{});
  EXPECT_EQ(start.configFile, File("Config.Xml"));
  EXPECT_NE(ReadFileBytes(File("Config.Xml")).find("<OutputFolder>C:\\Conversion</OutputFolder>"), std::string::npos);
  EXPECT_TRUE(module.DatabaseOpen());
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(File("av.cfg"))));
  EXPECT_FALSE(CustomProfiles(module).empty());  // the built-in custom profiles
  configuration.SetShutdownWhenDone(true);
  EXPECT_EQ(EndShell(start, configuration, module), "");
  EXPECT_FALSE(TPersistentManager::HasDatabase());
  EXPECT_NE(ReadFileBytes(File("Config.Xml")).find("<ShutdownWhenDone>1</ShutdownWhenDone>"), std::string::npos);
}

TEST_F(ShellStart, ADamagedConfigurationIsPutAsideAndTheDefaultsAreUsed) {
  const std::string damaged = "<data PropFormat=\"node\"><TAVConfiguration><OutputFolder>D:\\x";
  Write(File("Config.Xml"), damaged);
  Write(File("Config.Xml.damaged"), "an earlier one");
  TAVConfiguration configuration;
  TdmGlobal module;
  const TShellStart start = StartShell(shell_->folders, configuration, module);
  ASSERT_EQ(start.problems.size(), 1u);
  EXPECT_NE(start.problems[0].find("default settings"), std::string::npos) << start.problems[0];
  EXPECT_NE(start.problems[0].find("Config.Xml.damaged-2"), std::string::npos) << start.problems[0];
  EXPECT_EQ(ReadFileBytes(File("Config.Xml.damaged-2")), damaged);
  EXPECT_EQ(ReadFileBytes(File("Config.Xml.damaged")), "an earlier one");
  EXPECT_EQ(configuration.OutputFolder(), "C:\\Conversion");
  EXPECT_TRUE(module.DatabaseOpen());  // the start went on
  TAVConfiguration again;
  again.LoadFromFile(File("Config.Xml"));  // a sound file with the defaults
  EXPECT_EQ(again.OutputFolder(), "C:\\Conversion");
  EndShell(start, configuration, module);
}

TEST_F(ShellStart, WithoutTheDatabaseTheUsersProfilesAreLoadedAndSavedUnchanged) {
  WriteUserProfiles({"我的 MP4", "Mine 2"});
  Write(File("av.cfg"), std::string(4096, 'x'));  // not a database
  TAVConfiguration configuration;
  TdmGlobal module;
  const TShellStart start = StartShell(shell_->folders, configuration, module);
  ASSERT_EQ(start.problems.size(), 1u);
  EXPECT_FALSE(module.DatabaseOpen());
  EXPECT_FALSE(TPersistentManager::HasDatabase());
  EXPECT_EQ(CustomProfiles(module), (std::vector<std::string>{"我的 MP4", "Mine 2"}));
  module.SaveProfiles();
  TdmGlobal next;
  next.Create(folder_, "C:\\Conversion");
  EXPECT_EQ(CustomProfiles(next), (std::vector<std::string>{"我的 MP4", "Mine 2"}));
  EndShell(start, configuration, module);
}

TEST_F(ShellStart, AProfileFileThatCannotBeReadIsKeptAsideNotSavedOver) {
  std::filesystem::create_directories(Utf8Path(File("Profiles.ini")));  // cannot be read as a file
  Write(File("Profiles.ini") + "/inside.txt", "the user's");
  TAVConfiguration configuration;
  TdmGlobal module;
  const TShellStart start = StartShell(shell_->folders, configuration, module);
  ASSERT_EQ(start.problems.size(), 1u);
  EXPECT_NE(start.problems[0].find("Profiles.ini"), std::string::npos) << start.problems[0];
  EXPECT_TRUE(module.DatabaseOpen());
  EXPECT_FALSE(CustomProfiles(module).empty());  // the built-in ones in memory
  module.ProfileList().Add<TAVCustomAudioProfile>().SetDescription("新的");
  // Saving puts the unreadable file aside, whole, and writes a new one.
  EXPECT_EQ(module.SaveProfiles(), File("Profiles.ini.damaged"));
  EXPECT_EQ(ReadFileBytes(File("Profiles.ini.damaged/inside.txt")), "the user's");
  TdmGlobal next;
  next.Create(folder_, "C:\\Conversion");
  EXPECT_EQ(next.Problems(), std::vector<std::string>{});
  EXPECT_EQ(CustomProfiles(next), CustomProfiles(module));
  EXPECT_EQ(module.SaveProfiles(), "");  // once is enough
  EndShell(start, configuration, module);
}

TEST_F(ShellStart, AProfileSaveThatFailsLeavesTheOldFileWhole) {
  WriteUserProfiles({"我的 MP4", "Mine 2"});
  const std::string before = ReadFileBytes(File("Profiles.ini"));
  TdmGlobal module;
  module.Create(folder_, "C:\\Conversion");
  module.ProfileList().ClearCustomProfiles();
  module.ProfileList().Add<TAVCustomAudioProfile>().SetDescription("Other");
  // The temporary file cannot be written: a folder holds its name.
  std::filesystem::create_directories(Utf8Path(File("Profiles.ini.partial")));
  EXPECT_THROW(module.SaveProfiles(), std::runtime_error);
  EXPECT_EQ(ReadFileBytes(File("Profiles.ini")), before);
  TdmGlobal next;
  next.Create(folder_, "C:\\Conversion");
  EXPECT_EQ(CustomProfiles(next), (std::vector<std::string>{"我的 MP4", "Mine 2"}));
}

TEST_F(ShellStart, AProfileCountOfZeroLeavesNoCustomProfile) {
  WriteUserProfiles({});
  TdmGlobal module;
  module.Create(folder_, "C:\\Conversion");
  EXPECT_EQ(module.Problems(), std::vector<std::string>{});
  EXPECT_EQ(CustomProfiles(module), std::vector<std::string>{});
  EXPECT_GT(module.ProfileList().Count(), 0);  // target and image profiles stay
}


// "ProfileCount" is followed only as far as the file holds profiles: a
// damaged count must not make the start build profiles without end.
TEST_F(ShellStart, AProfileCountIsFollowedOnlyAsFarAsTheFileHoldsProfiles) {
  const struct {
    const char* count;
    const char* strayKey;  // a key of a damaged file, with an index no profile has
    std::vector<std::string> loaded;
  } cases[] = {
      {"1", "", {"A"}},
      {"2", "", {"A", "B"}},
      {"1000", "", {"A", "B"}},
      {"2147483647", "", {"A", "B"}},
      {"1000", "A80000", {"A", "B"}},
      {"2147483647", "Description2147483647", {"A", "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    SCOPED_TRACE(c.strayKey);
    WriteUserProfiles({"A", "B"});
    TIniFile ini(File("Profiles.ini"));
    ini.WriteString(kProfileSection, kProfileCountKey, c.count);
    if (*c.strayKey != '\0') ini.WriteString(kProfileSection, c.strayKey, "1");
    ini.UpdateFile();
    TdmGlobal module;
    module.Create(folder_, "C:\\Conversion");
    EXPECT_EQ(CustomProfiles(module), c.loaded);
  }
}
}  // namespace
}  // namespace lv
