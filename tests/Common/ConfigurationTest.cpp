// The program's configuration and its file "Config.Xml".
#include "Configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PropertyXml.h"

namespace lv {
namespace {

// Each test gets its own folder under the system's temporary directory, named after the test, and
// empties it both before and after. A folder left by an earlier, failed run therefore cannot turn
// a first load into the reading of an existing file.
class ConfigurationFile : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() / ("lv-config-" + std::string(info->name()));
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Only joins the path and creates nothing. The tests that load or save through it rely on the
  // configuration to make the missing folders; the tests that call Write create the folder
  // themselves first.
  std::string File(const std::string& relative) const { return (folder_ / relative).string(); }
  // Reads in binary so the comparisons see the exact bytes, line ends included.
  static std::string Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Write(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  std::filesystem::path folder_;
};

// The file and its two parent folders do not exist yet. Load has to create them and write the
// defaults.
TEST_F(ConfigurationFile, FirstLoadWritesTheDefaultsWithItsFolders) {
  const std::string file = File("Velquarinth/Ombrilux/Config.Xml");
  TAVConfiguration config;
  std::vector<uint32_t> priorities;
  config.OnApplyPriority = [&](uint32_t priorityClass) { priorities.push_back(priorityClass); };
  config.Load(file);
  EXPECT_EQ(Read(file),
            "<?xml version=\"1.0\"?>\n"
            "<data PropFormat=\"node\">\n"
            "  <TAVConfiguration>\n"
            "    <PerformanceOptions>\n"
            "      <ThreadCount>0</ThreadCount>\n"
            "      <ThreadPrority>2</ThreadPrority>\n"
            "    </PerformanceOptions>\n"
            "    <OutputFolder>C:\\Conversion</OutputFolder>\n"
            "  </TAVConfiguration>\n"
            "</data>\n");
  // The default ThreadPrority is 2, and PriorityClass(2) is 0x20, so the first load applies
  // exactly one priority.
  EXPECT_EQ(priorities, std::vector<uint32_t>{0x20});
  EXPECT_TRUE(config.ShowAlert());
  EXPECT_FALSE(config.ShutdownWhenDone());
  EXPECT_EQ(config.OutputFolder(), "C:\\Conversion");

  // An existing file is read, not rewritten, and sets no priority.
  config.SetShowAlert(false);
  config.Load(file);
  // ShowAlert is not among the written defaults, yet it reads back as true. An absent boolean
  // takes its declared default, and the in-memory false is overwritten.
  EXPECT_TRUE(config.ShowAlert());
  EXPECT_EQ(priorities.size(), 1u);
}

// Every field is moved away from its default so that the reload proves each one was written, not
// just defaulted.
TEST_F(ConfigurationFile, SavedValuesComeBack) {
  const std::string file = File("Config.Xml");
  TAVConfiguration config;
  config.PerformanceOptions().SetThreadCount(4);
  config.PerformanceOptions().SetThreadPrority(5);
  config.SetShutdownWhenDone(true);
  config.SetShowAlert(false);
  config.SetOutputFolder("D:\\\xE8\xA7\x86\xE9\xA2\x91");
  uint32_t applied = 0;
  config.OnApplyPriority = [&](uint32_t priorityClass) { applied = priorityClass; };
  config.Save(file);
  // Save applies the chosen priority as well: ThreadPrority 5 gives PriorityClass(5) = 0x100.
  EXPECT_EQ(applied, 0x100u);  // real time
  const std::string text = Read(file);
  // Booleans are written as 1 and 0.
  EXPECT_NE(text.find("<ShutdownWhenDone>1</ShutdownWhenDone>"), std::string::npos) << text;
  EXPECT_NE(text.find("<ShowAlert>0</ShowAlert>"), std::string::npos) << text;

  TAVConfiguration back;
  back.Load(file);
  EXPECT_EQ(back.PerformanceOptions().ThreadCount(), 4);
  EXPECT_EQ(back.PerformanceOptions().ThreadPrority(), 5);
  EXPECT_TRUE(back.ShutdownWhenDone());
  EXPECT_FALSE(back.ShowAlert());
  EXPECT_EQ(back.OutputFolder(), config.OutputFolder());
}

// A save replaces the file only once the new one is written whole: a save
// that fails leaves the old settings to be read at the next start.
TEST_F(ConfigurationFile, ASaveThatFailsLeavesTheOldFileWhole) {
  const std::string file = File("Config.Xml");
  TAVConfiguration config;
  config.SetOutputFolder("D:\\Old");
  config.Save(file);
  const std::string before = Read(file);
  EXPECT_FALSE(std::filesystem::exists(file + ".partial"));  // nothing left beside it

  // The temporary file cannot be written: a folder holds its name.
  std::filesystem::create_directories(file + ".partial");
  config.SetOutputFolder("D:\\New");
  // The write to the ".partial" name fails, so the exception escapes Save before the real file is
  // touched.
  EXPECT_THROW(config.Save(file), EPropertyXmlError);
  EXPECT_EQ(Read(file), before);
  TAVConfiguration back;
  back.Load(file);
  EXPECT_EQ(back.OutputFolder(), "D:\\Old");

  // With the blocking folder gone, the same configuration saves normally, so the failure left no
  // lasting state behind.
  std::filesystem::remove(file + ".partial");
  config.Save(file);
  back.Load(file);
  EXPECT_EQ(back.OutputFolder(), "D:\\New");
}

// LoadFromFile reads an existing file only. The files here are written by hand, with element names
// in the wrong case and fields left out.
TEST_F(ConfigurationFile, AbsentBooleansReadAsTheirDeclaredDefaults) {
  std::filesystem::create_directories(folder_);
  const std::string file = File("Config.Xml");
  Write(file, "<data PropFormat=\"node\"><TAVConfiguration><showalert>0</showalert></TAVConfiguration></data>");
  TAVConfiguration config;
  config.SetShutdownWhenDone(true);
  config.LoadFromFile(file);
  EXPECT_FALSE(config.ShowAlert());  // matched ignoring case
  // ShutdownWhenDone was set to true beforehand, but it is absent from the file and comes back as
  // its default, false: a load does not keep earlier values.
  EXPECT_FALSE(config.ShutdownWhenDone());

  Write(file, "<data PropFormat=\"node\"><TAVConfiguration/></data>");
  config.LoadFromFile(file);
  EXPECT_TRUE(config.ShowAlert());
  // The missing-file defaults use "C:\Conversion", but an absent OutputFolder element inside an
  // existing file reads as empty.
  EXPECT_EQ(config.OutputFolder(), "");  // an absent text is empty
  EXPECT_EQ(config.PerformanceOptions().ThreadPrority(), 2);
}

TEST_F(ConfigurationFile, BadFilesFailWithAClearMessage) {
  std::filesystem::create_directories(folder_);
  const std::string file = File("Config.Xml");
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"<data><TAVConfiguration><ShowAlert>yes</ShowAlert></TAVConfiguration></data>", "Invalid boolean value (yes)."},
      {"<data><TAVConfiguration><PerformanceOptions><ThreadCount>four</ThreadCount></PerformanceOptions>"
       "</TAVConfiguration></data>",
       "Invalid integer value (four)."},
      {"<data><TAVConfiguration>", nullptr},
  };
  // Each case uses a fresh configuration, so one case's partial load cannot mask the next. A file
  // that loads without throwing counts as a failure.
  for (const Case& c : cases) {
    Write(file, c.text);
    TAVConfiguration config;
    try {
      config.Load(file);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EPropertyXmlError& error) {
      // The truncated document has no fixed wording to match, so only a non-empty message is
      // required.
      if (c.message)
        EXPECT_STREQ(error.what(), c.message);
      else
        EXPECT_STRNE(error.what(), "");
    }
  }
}

// Indexes 0 to 5 map to the Windows classes from idle up to real time. Anything outside that
// range, here -1 and 6, falls back to 0x20, the same class as the default index 2.
TEST(Configuration, PriorityTableAndOutOfRangeIndexes) {
  const uint32_t expected[] = {0x40, 0x4000, 0x20, 0x8000, 0x80, 0x100};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(TAVConfiguration::PriorityClass(i), expected[i]) << i;
  EXPECT_EQ(TAVConfiguration::PriorityClass(-1), 0x20u);
  EXPECT_EQ(TAVConfiguration::PriorityClass(6), 0x20u);
}

// SetPerformanceOptions stores a copy: changing the caller's object afterwards leaves the
// configuration at 8.
TEST(Configuration, PerformanceOptionsAreCopied) {
  TPerformanceOptions options;
  options.SetThreadCount(8);
  options.SetThreadPrority(1);
  TAVConfiguration config;
  config.SetPerformanceOptions(options);
  options.SetThreadCount(2);
  EXPECT_EQ(config.PerformanceOptions().ThreadCount(), 8);
  EXPECT_EQ(config.PerformanceOptions().ThreadPrority(), 1);
}

}  // namespace
}  // namespace lv
