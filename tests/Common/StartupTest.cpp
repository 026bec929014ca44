// The start of the program without its windows: the folder of its files, the
// configuration, the task database and the user's profiles.
#include "Startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IniFile.h"
#include "ShellDoubles.h"
#include "TestMedia.h"

namespace lv {
namespace {

// text with count bytes from offset set to value. Out of line: inlined into
// the cases below, GCC's bounds check took the file's copy for a short string.
[[gnu::noinline]] std::string Overwrite(std::string text, size_t offset, size_t count, char value) {
  for (size_t i = offset; i < offset + count && i < text.size(); ++i) text[i] = value;
  return text;
}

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
  std::filesystem::remove(Utf8Path(File("av.cfg")));
  std::filesystem::create_directories(Utf8Path(File("av.cfg")));  // a folder: no database can be opened there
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

// A damaged task database is kept aside as it was, and the program goes on
// with a new one holding every row that could still be read from it.
TEST_F(ShellStart, ADamagedDatabaseIsKeptAsideAndWhatReadsIsCarriedOver) {
  // The fixture: categories and enough finished tasks, with long logs, to
  // fill pages of their own, and an unfinished task at the end.
  constexpr int kTasks = 200;
  std::filesystem::create_directories(Utf8Path(folder_));
  std::map<std::int64_t, std::string> sources;  // of every task stored
  int films = 0, kids = 0;
  {
    TdmGlobal module;
    module.Create(folder_, "C:\\Conversion");
    ASSERT_TRUE(module.DatabaseOpen());
    films = TPersistentManager::NewCategory("影片", "D:\\影片", -1);
    kids = TPersistentManager::NewCategory("儿童", "D:\\影片\\儿童", films);
    for (int i = 0; i < kTasks; ++i) {
      TConversionSettings settings;
      settings.SetSourceFile("源 " + std::to_string(i) + ".avi");
      const std::int64_t id = TPersistentManager::NewDbTask(settings);
      const int category = i % 3 == 0 ? 1 : i % 3 == 1 ? films : kids;
      TPersistentManager::FinishDbTask(id, settings, 1, category, {std::string(2000, 'a' + i % 26)});
      sources[id] = settings.SourceFile();
    }
    TConversionSettings running;
    running.SetSourceFile("未完成.avi");
    sources[TPersistentManager::NewDbTask(running)] = running.SourceFile();
    module.Close();
  }
  const std::string sound = ReadFileBytes(File("av.cfg"));
  const size_t page = 4096, pages = sound.size() / page;
  ASSERT_GT(pages, 100u);
  const std::string today = [] {
    const TDateTimeParts now = DecodeDateTime(TPersistentManager::LocalNow());
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
    return std::string(text);
  }();

  const struct {
    const char* name;
    std::function<std::string(std::string)> damage;
    size_t atLeastTasks;  // of kTasks + 1
    int categories;       // read back, the root among them
  } cases[] = {
      {"cut to a quarter", [&](std::string b) { return b.substr(0, b.size() / 4); }, kTasks / 8, 3},
      {"cut in half, inside a page", [&](std::string b) { return b.substr(0, b.size() / 2 + 1234); }, kTasks / 3, 3},
      {"last page lost", [&](std::string b) { return b.substr(0, b.size() - page); }, kTasks - 10, 3},
      {"a middle page written over",
       [&](std::string b) { return Overwrite(std::move(b), (pages / 2) * page, page, '\xA5'); },
       kTasks - 5, 3},
      {"three pages written over with zeros",
       [&](std::string b) { return Overwrite(std::move(b), (pages / 3) * page, 3 * page, '\0'); },
       kTasks - 15, 3},
      {"the first page written over", [&](std::string b) { return Overwrite(std::move(b), 0, page, 'x'); }, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(Utf8Path(folder_)))
      if (entry.path().filename().u8string().starts_with(u8"av.cfg")) std::filesystem::remove_all(entry.path());
    const std::string damaged = c.damage(sound);
    Write(File("av.cfg"), damaged);
    Write(File("av.cfg.damaged-" + today), "an earlier one");  // never written over

    TdmGlobal module;
    module.Create(folder_, "C:\\Conversion");
    ASSERT_TRUE(module.DatabaseOpen());
    const std::string keptAs = File("av.cfg.damaged-" + today + "-2");
    EXPECT_EQ(ReadFileBytes(keptAs), damaged);
    EXPECT_EQ(ReadFileBytes(File("av.cfg.damaged-" + today)), "an earlier one");
    ASSERT_EQ(module.Problems().size(), 1u);
    const std::string& told = module.Problems()[0];
    EXPECT_NE(told.find("已损坏"), std::string::npos) << told;
    EXPECT_NE(told.find(keptAs), std::string::npos) << told;

    // What came back is what was stored, each row where the tree shows it.
    std::vector<TCategoryRow> categories;
    TPersistentManager::LoadConvertedNodes(-1, categories);
    for (size_t i = 0; i < categories.size(); ++i) TPersistentManager::LoadConvertedNodes(categories[i].id, categories);
    EXPECT_EQ(static_cast<int>(categories.size()), c.categories) << told;
    size_t tasks = 0, unreadable = 0;
    auto check = [&](const std::vector<TStoredTask>& list) {
      for (const TStoredTask& task : list) {
        ++tasks;
        ASSERT_TRUE(sources.contains(task.id)) << task.id;
        // A row on the page where the file was cut may have lost its
        // settings: it is listed as an error, to be deleted.
        if (!task.settingsProblem.empty()) ++unreadable;
        else EXPECT_EQ(task.settings->SourceFile(), sources[task.id]);
      }
    };
    for (const TCategoryRow& category : categories) check(TPersistentManager::LoadConvertedTask(category.id));
    check(TPersistentManager::LoadConvertingTask());
    EXPECT_GE(tasks - unreadable, c.atLeastTasks);
    EXPECT_LE(unreadable, 1u);
    EXPECT_NE(told.find(" " + std::to_string(tasks) + " 个任务"), std::string::npos) << told;
    module.Close();

    // The new file is sound: the next start has nothing to tell.
    TdmGlobal next;
    next.Create(folder_, "C:\\Conversion");
    EXPECT_EQ(next.Problems(), std::vector<std::string>{});
    EXPECT_EQ(TPersistentManager::LoadConvertingTask().size() + TPersistentManager::LoadConvertedTask(1).size() > 0,
              tasks > 0);
  }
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
