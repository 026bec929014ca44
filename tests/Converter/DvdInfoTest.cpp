/*
 * Tests TDvdInfo, which lists a disc's titles with their chapter, angle, audio and subtitle counts
 * and their length. It runs on the fixture disc folder and on a fake reader that cannot scan one
 * title, and it checks that folders holding no disc throw. Rows flattens each title into a
 * TitleRow, so a whole listing compares with one EXPECT_EQ.
 */
#include "dvd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeDvdReader.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

using lv::TDvdInfo;
using lv::test::MediaPath;

struct TitleRow {
  int index, chapters, angles, audio, subtitles, hours, minutes, seconds;
  // The defaulted == compares every field, which EXPECT_EQ on the row vectors relies on.
  bool operator==(const TitleRow&) const = default;
};

std::vector<TitleRow> Rows(const TDvdInfo& info) {
  std::vector<TitleRow> rows;
  for (int i = 0; i < info.GetTitleCount(); ++i) {
    const lv::TDvdTitle& t = info.GetTitle(i);
    rows.push_back({t.GetIndex(), t.GetChapterCount(), t.GetAngleCount(), t.GetAudioCount(), t.GetSubtitleCount(),
                    t.GetHours(), t.GetMinutes(), t.GetSeconds()});
  }
  return rows;
}

// gtest finds this PrintTo by argument-dependent lookup, so a failed comparison prints readable
// rows instead of raw bytes.
void PrintTo(const TitleRow& r, std::ostream* out) {
  *out << "title " << r.index << ": " << r.chapters << " chapters, " << r.angles << " angles, " << r.audio
       << " audio, " << r.subtitles << " subtitles, " << r.hours << ":" << r.minutes << ":" << r.seconds;
}

TEST(DvdInfoTest, ListsTheTitlesOfTheDisc) {
  const TDvdInfo info(MediaPath("dvd"));
  // Title 1: 4 s in two chapters; title 2: 2 s in one; one AC-3 track each.
  const std::vector<TitleRow> expected = {{1, 2, 1, 1, 0, 0, 0, 4}, {2, 1, 1, 1, 0, 0, 0, 2}};
  EXPECT_EQ(Rows(info), expected);
}

TEST(DvdInfoTest, AFolderThatHoldsNoDiscCanNotBeOpened) {
  // Both the media root folder itself and a missing folder must throw EAVError with "Can not open
  // DVD".
  for (const std::string& drive : {MediaPath(""), MediaPath("no-such-folder")}) {
    SCOPED_TRACE(drive);
    try {
      TDvdInfo info(drive);
      ADD_FAILURE() << "opened";
    } catch (const lv::EAVError& error) {
      EXPECT_STREQ(error.what(), "Can not open DVD");
    }
  }
}

TEST(DvdInfoTest, TitlesThatDoNotScanAreLeftOutAndTheOthersKeepTheirNumbers) {
  lv::test::TFakeDisc disc;
  disc.titles = 3;
  disc.unreadableTitle = 2;
  // The listing has two rows numbered 1 and 3, so a title's index is its number on the disc, not
  // its place in the list.
  const TDvdInfo info("d", lv::test::FakeDvd(disc));
  const std::vector<TitleRow> expected = {{1, 3, 1, 2, 1, 0, 1, 0}, {3, 3, 1, 2, 1, 0, 1, 0}};
  EXPECT_EQ(Rows(info), expected);
}

}  // namespace
