// The shell services' platform-free parts, the time range of a conversion,
// and (on Windows) the system's application-data folder.
#include "ShellServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AVConvertOptions.h"
#include "ShellDoubles.h"
#include "TestMedia.h"
#include "TimeRange.h"

namespace lv {
namespace {

// Each case calls the select or the folder form by its select flag. Every expected command quotes
// the path whole, so a space or non-ASCII text stays inside one argument, and "/e," comes first
// only when treePane is set.
TEST(ShellServices, ExplorerCommandLinesKeepTheNameInOnePiece) {
  struct Case {
    bool select, treePane;
    const char* name;
    const char* command;
  } cases[] = {
      {false, true, "C:\\My Videos", "EXPLORER.EXE /e, \"C:\\My Videos\""},
      {false, false, "C:\\My Videos", "EXPLORER.EXE \"C:\\My Videos\""},
      {true, true, "C:\\转换 文件\\视频 1.avi", "EXPLORER.EXE /e, /select, \"C:\\转换 文件\\视频 1.avi\""},
      {true, false, "C:\\a.avi", "EXPLORER.EXE /select, \"C:\\a.avi\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.select ? ExplorerSelectCommand(c.name, c.treePane) : ExplorerFolderCommand(c.name, c.treePane),
              c.command);
  }
}

TEST(ShellServices, FileSizeIsZeroForAMissingFileAndTheSizeOtherwise) {
  // The name holds a space and non-ASCII text, so both the writer and GetFileSize64 go through the
  // UTF-8 path.
  const std::string file = test::TempPath("大小 size.bin");
  std::ofstream(test::Utf8Path(file), std::ios::binary) << std::string(5000, 'x');
  EXPECT_EQ(GetFileSize64(file), 5000);
  // A file that does not exist reads as size 0; no exception is expected.
  EXPECT_EQ(GetFileSize64(test::TempPath("no-such-file.bin")), 0);
}

TEST(ShellServices, TheProgramFolderLiesUnderTheApplicationDataFolder) {
  // The expected path is joined with the platform's preferred separator and ends in one, so the
  // same case holds on Windows and elsewhere.
  const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
  test::TFoldersDouble folders("/data/user");
  EXPECT_EQ(GetAppDataFolder(folders), std::string("/data/user") + sep + "Velquarinth" + sep + "Ombrilux" + sep);
  // An empty base folder gives an empty result, not a path made of separators and folder names.
  test::TFoldersDouble none("");
  EXPECT_EQ(GetAppDataFolder(none), "");
}

#ifdef _WIN32
TEST(ShellServices, TheSystemsApplicationDataFolderEndsInOneBackslash) {
  TWin32ShellServices services = MakeWin32ShellServices();
  const std::string folder = services.folders->GetSpecialFolder(kAppDataFolderId);
  // At least four characters, so folder[size() - 2] below is in range; the folder must end in one
  // backslash, not two, and must exist.
  ASSERT_GE(folder.size(), 4u);
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_NE(folder[folder.size() - 2], '\\');
  EXPECT_TRUE(std::filesystem::is_directory(test::Utf8Path(folder)));
}
#endif

TEST(TimeRange, SetsStartAndLengthAndRefusesAnEndBeforeTheStart) {
  // Cases are in seconds and the expected times are in millionths of a second: start 10 and end 70
  // give start 10000000 and length 60000000. With end 0 the length keeps kNoRecordingLimit. With a
  // maximum of 20000000, a 30-second range is cut to 20000000.
  constexpr int64_t kMax = TAVConvertOptions::kNoRecordingLimit;
  struct Case {
    double start, end;
    int64_t maxRecording;
    bool refused;
    int64_t startTime, recordingTime;
  } cases[] = {
      {10, 70, kMax, false, 10000000, 60000000},
      {5, 0, kMax, false, 5000000, kMax},  // no end: the length stays
      {0, 30, 20000000, false, 0, 20000000},  // at most the longest length
      {70, 10, kMax, true, 0, kMax},
      {12, 12, kMax, true, 0, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    TAVConvertOptions options;
    // A refused range must throw ETimeRangeError whose text contains the "must lie after its
    // start" wording. The checks after the branch then confirm options kept start 0 and length
    // kMax, its defaults.
    if (c.refused) {
      try {
        SetTimeRange(options, c.start, c.end, c.maxRecording);
        ADD_FAILURE() << "not refused";
      } catch (const ETimeRangeError& error) {
        EXPECT_NE(std::string(error.what()).find("must lie after its start"), std::string::npos) << error.what();
      }
    } else {
      SetTimeRange(options, c.start, c.end, c.maxRecording);
    }
    EXPECT_EQ(options.StartTime(), c.startTime);
    EXPECT_EQ(options.RecordingTime(), c.recordingTime);
    // Every case, refused or not, leaves options that TimeRangeProblem finds nothing wrong with.
    EXPECT_EQ(TimeRangeProblem(options).empty(), true);
  }
  TAVConvertOptions handMade;
  // A negative length set directly, not through SetTimeRange, is reported as a problem.
  handMade.SetRecordingTime(-5000000);
  EXPECT_FALSE(TimeRangeProblem(handMade).empty());
}

}  // namespace
}  // namespace lv
