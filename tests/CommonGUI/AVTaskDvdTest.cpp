// A DVD task read back from the task database after a restart: its stream
// of the earlier run is gone, so it opens its disc again from its DVD fields,
// or says which disc it wants.
#include "AVNodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AVInput.h"
#include "DvdSource.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "ShellDoubles.h"
#include "TestMedia.h"

namespace lv {
namespace {

using test::MediaPath;
using test::TempPath;

// The drive of the test disc: under Wine a CD-ROM drive, on the host the
// disc's folder; and a drive without it.
#ifdef _WIN32
std::string DiscDrive() { return LUMIVARTA_TEST_DVD_DRIVE; }
std::string EmptyDrive() { return "q"; }
#else
std::string DiscDrive() { return MediaPath("dvd"); }
std::string EmptyDrive() { return MediaPath("no-disc"); }
#endif

struct RestartCase {
  const char* name;
  std::string drive;
  const char* volume;
  bool starts;
};

TEST(AVTaskDvdTest, AStoredDvdTaskOpensItsDiscAgainOrNamesTheDiscItWants) {
  CallQueueMainThread& queue = test::QuietMainThread();
  test::TShellDoubles shell;
  const std::vector<RestartCase> cases = {
      {"its disc in the drive", DiscDrive(), "lvdvd", true},
      {"another disc in the drive", DiscDrive(), "HOLIDAY", false},
      {"no disc in the drive", EmptyDrive(), "LVDVD", false},
  };
  int n = 0;
  for (const RestartCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = std::make_unique<TConversionSettings>();
    settings->SetSourceFile("stream:424242");  // of the earlier run
    settings->SetSourceType(stDvd);
    settings->SetDvdDriver(c.drive);
    settings->SetDvdTitle(1);
    settings->SetDvdChapter(2);
    settings->SetDvdThrough(2);
    settings->SetDvdAngle(1);
    settings->SetDvdVolume(c.volume);
    const std::string target = TempPath("restarted-dvd-" + std::to_string(++n) + ".avi");
    settings->SetTargetFile(target);
    test::SetSmallOutput(settings->ConvertOptions());
    TConvertingTask task(std::move(settings), nullptr);
    task.SetRestored(true);
    task.SetStatus(stError);
    const size_t boxes = shell.messages.errors.size();

    ASSERT_EQ(task.Start(), c.starts);
    if (!c.starts) {
      EXPECT_EQ(task.Status(), stError);
      ASSERT_EQ(shell.messages.errors.size(), boxes + 1);
      EXPECT_NE(shell.messages.errors.back().find(std::string("\"") + c.volume + "\""), std::string::npos)
          << shell.messages.errors.back();
      ASSERT_FALSE(task.Log().empty());
      EXPECT_EQ(task.Log().back(), shell.messages.errors.back());
      continue;
    }
    const std::string input = task.Converter().InputFiles()[0];
    EXPECT_NE(input, "stream:424242");
    EXPECT_TRUE(AVInputExists(input));
    ASSERT_TRUE(queue.WaitFor([&task] { return !task.Converter().Running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(task.Status(), stFinished);
    EXPECT_TRUE(test::LastsAbout(test::DurationOf(target), 2.0)) << test::DurationOf(target);
    EXPECT_EQ(test::FirstPicture(target).Name(), "blue");
    // Done: the task lets go of its disc.
    EXPECT_FALSE(AVInputExists(input));
  }
}

}  // namespace
}  // namespace lv
