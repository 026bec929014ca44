/*
 * Tests TDvdStream, which reads a chapter range of one DVD title as a byte stream with Read and
 * Seek. The constructor takes the drive, the last chapter, the first chapter, a fourth value kept
 * at 1 here, the title and optionally a reader factory. A fake disc checks seeking, range bounds,
 * refusals and a reader that stalls. The fixture disc checks the bytes against the title's VOB
 * file, including seeks after reading to the end. The last tests register a stream, convert it
 * with TAVConverter and check the result's length and first picture.
 */
#include "dvd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVConverter.h"
#include "AVInput.h"
#include "FakeDvdReader.h"
#include "MediaReadBack.h"
#include "QuietMainThread.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

using lv::TDvdStream;
using lv::test::FakeDvd;
using lv::test::MediaPath;
using lv::test::TempPath;
using lv::test::DurationOf;
using lv::test::FirstPicture;
using lv::test::TFakeDisc;

// Ten blocks make 20,480 bytes, so one block is 2,048 bytes.
constexpr int kBlock = TDvdStream::kBlockSize;

std::string Disc() { return MediaPath("dvd"); }
std::string TitleOneVob() { return lv::test::ReadFileBytes(MediaPath("dvd/VIDEO_TS/VTS_01_1.VOB")); }

// Everything the stream delivers from where it stands, in reads of piece bytes.
std::string ReadToEnd(TDvdStream& stream, int piece = 3000) {
  // Reads until Read returns 0 or less. An exception from Read passes through to the caller, which
  // the stall test relies on.
  std::string all;
  std::vector<uint8_t> buffer(static_cast<size_t>(piece));
  for (int n; (n = stream.Read(buffer.data(), piece)) > 0;)
    all.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(n));
  return all;
}

// The next bytes the stream gives (up to 16); "" at its end.
std::string NextBytes(TDvdStream& stream) {
  // At the end Read returns 0, giving an empty string.
  char bytes[16];
  const int n = stream.Read(reinterpret_cast<uint8_t*>(bytes), 16);
  return std::string(bytes, static_cast<size_t>(n));
}

// ---- seeking and the range, on a made-up disc of 3 chapters x 10 blocks -------------

struct SeekCase {
  const char* name;
  int readFirst;  // bytes read before the seek
  int64_t offset;
  // SEEK_SET, SEEK_CUR, SEEK_END, or AVSEEK_SIZE for a size query.
  int whence;
  // Makes the fake reader refuse its block seek.
  bool seekFails;
  // Seek's return value: the new position, the range size for AVSEEK_SIZE, or -1 when refused.
  int64_t result;
  int64_t next;          // the position in the range the next bytes come from; -1: the end
  int64_t blockSought;   // the reader's last block seek; -1: none
};

TEST(DvdStreamTest, SeeksFromTheStartOnlyAndLandsOnTheByteAsked) {
  // Chapter 2 of 3: blocks 10 .. 19, 20,480 bytes.
  const std::vector<SeekCase> cases = {
      {"a new stream starts at the range's first byte", 0, 0, AVSEEK_SIZE, false, 20480, 0, -1},
      {"back to the start after reading", 3000, 0, SEEK_SET, false, 0, 0, -1},
      {"into the third block before any size query", 0, 5000, SEEK_SET, false, 5000, 5000, 12},
      {"to a block's first byte", 0, 4096, SEEK_SET, false, 4096, 4096, 12},
      {"beyond the end, clamped to it", 0, 30000, SEEK_SET, false, 20480, -1, -1},
      {"from the current position refused", 3000, 0, SEEK_CUR, false, -1, 3000, -1},
      {"from the end refused", 3000, -10, SEEK_END, false, -1, 3000, -1},
      {"before the start refused", 3000, -1, SEEK_SET, false, -1, 3000, -1},
      {"a block seek the reader refuses", 3000, 5000, SEEK_SET, true, -1, 3000, 12},
      {"a size query in between", 3000, 0, AVSEEK_SIZE, false, 20480, 3000, -1},
  };
  // Worked seek: 5000 / 2048 is 2 with 904 left over, so the reader seeks to block 10 + 2 = 12 and
  // the next bytes start 904 bytes into it. A refused seek returns -1 and leaves the stream at
  // 3000. SEEK_SET 0 and the size query record no block seek.
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeDisc disc;
    disc.seekFails = c.seekFails;
    // The fake disc's bytes for blocks 10..19, which is chapter 2.
    const std::string range = disc.BlockBytes(10, 10);
    TDvdStream stream("d", 2, 2, 1, 1, FakeDvd(disc));
    // Sized one byte more than readFirst, so the zero-length case still has a buffer.
    std::vector<uint8_t> first(static_cast<size_t>(c.readFirst) + 1);
    ASSERT_EQ(stream.Read(first.data(), c.readFirst), c.readFirst);
    EXPECT_EQ(stream.Seek(c.offset, c.whence), c.result);
    EXPECT_EQ(disc.calls->lastSeek, c.blockSought);
    // The next 16 bytes must match the range at c.next. For -1 nothing may come, because the
    // clamped seek left the stream at its end.
    EXPECT_EQ(NextBytes(stream), c.next < 0 ? std::string() : range.substr(static_cast<size_t>(c.next), 16));
  }
}

struct RangeCase {
  int chapter, through;
};

TEST(DvdStreamTest, AChapterRangeGivesExactlyItsBlocksThenTheEnd) {
  for (const RangeCase& c : std::vector<RangeCase>{{1, 1}, {2, 2}, {3, 3}, {1, 3}, {2, 3}, {1, 2}}) {
    SCOPED_TRACE(std::to_string(c.chapter) + ".." + std::to_string(c.through));
    TFakeDisc disc;
    TDvdStream stream("d", c.through, c.chapter, 1, 1, FakeDvd(disc));
    // For example, chapters 2..3 cover 2 × blocksPerChapter blocks, starting at block (2 - 1) ×
    // blocksPerChapter.
    const int blocks = (c.through - c.chapter + 1) * disc.blocksPerChapter;
    // The size query answers before any read: the range's blocks times kBlock.
    EXPECT_EQ(stream.Seek(0, AVSEEK_SIZE), int64_t{blocks} * kBlock);
    const std::string expected = disc.BlockBytes((c.chapter - 1) * disc.blocksPerChapter, blocks);
    EXPECT_EQ(ReadToEnd(stream), expected);
    uint8_t byte = 0;
    // Past the end, a further read keeps returning 0.
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    // And again from the start.
    EXPECT_EQ(stream.Seek(0, SEEK_SET), 0);
    // The 70,000-byte reads exceed even the full 1..3 range of 30 blocks (61,440 bytes).
    EXPECT_EQ(ReadToEnd(stream, 70000), expected);
  }
}

struct RefusedCase {
  const char* name;
  int chapter, through, title;
  bool noDisc;
  const char* message;
};

TEST(DvdStreamTest, RefusesWhatIsNotOnTheDisc) {
  // Chapter 0, a last chapter past the title's 3, or a reversed range each fail with "Can not
  // start chapter". Title 5 of 2 and the unscannable title 2 fail with "Can not open title".
  const std::vector<RefusedCase> cases = {
      {"last chapter after the title's", 1, 4, 1, false, "Can not start chapter"},
      {"first chapter 0", 0, 1, 1, false, "Can not start chapter"},
      {"range that ends before it begins", 3, 2, 1, false, "Can not start chapter"},
      {"both beyond the title", 4, 4, 1, false, "Can not start chapter"},
      {"no such title", 1, 1, 5, false, "Can not open title"},
      {"a title that does not scan", 1, 1, 2, false, "Can not open title"},
      {"no disc", 1, 1, 1, true, "Can not open DVD"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeDisc disc;
    disc.titles = 2;
    disc.unreadableTitle = 2;
    // A factory that returns an empty pointer means no disc, and construction must throw "Can not
    // open DVD".
    const lv::TDvdReaderFactory none = [](const std::string&) { return std::unique_ptr<lv::IDvdReader>(); };
    try {
      TDvdStream stream("d", c.through, c.chapter, 1, c.title, c.noDisc ? none : FakeDvd(disc));
      ADD_FAILURE() << "opened";
    } catch (const lv::EAVError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(DvdStreamTest, AReaderThatDeliversNothingEndsTheReadWithAnError) {
  TFakeDisc disc;
  // The fake stops giving data after stallAfter. Reading on must throw EAVError, and do so within
  // 20 seconds.
  disc.stallAfter = 5;
  TDvdStream stream("d", 3, 1, 1, 1, FakeDvd(disc));
  std::vector<uint8_t> buffer(65536);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(ReadToEnd(stream, 65536), lv::EAVError);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// ---- the fixture disc -----------------------------------------------------------------

TEST(DvdStreamTest, ATitleStreamDeliversTheTitlesBlocksAsOnTheDisc) {
  const std::string vob = TitleOneVob();
  ASSERT_FALSE(vob.empty());
  TDvdStream whole(Disc(), 2, 1, 1, 1);
  // Chapters 1..2 of title 1 make up the whole VTS_01_1.VOB file.
  EXPECT_EQ(whole.GetSize(), static_cast<int64_t>(vob.size()));
  ASSERT_EQ(whole.Seek(0, SEEK_SET), 0);
  // == inside EXPECT_TRUE keeps a mismatch from printing the full byte strings.
  EXPECT_TRUE(ReadToEnd(whole) == vob);

  TDvdStream first(Disc(), 1, 1, 1, 1), second(Disc(), 2, 2, 1, 1);
  // Chapter 1 and chapter 2 split the file with no gap and no overlap: their sizes add up and
  // their bytes join into it.
  EXPECT_EQ(first.GetSize() + second.GetSize(), static_cast<int64_t>(vob.size()));
  EXPECT_GT(first.GetSize(), 0);
  EXPECT_GT(second.GetSize(), 0);
  EXPECT_TRUE(ReadToEnd(first) + ReadToEnd(second) == vob);
}

TEST(DvdStreamTest, SeeksOnTheDiscLandOnTheByteAsked) {
  const std::string vob = TitleOneVob();
  TDvdStream whole(Disc(), 2, 1, 1, 1);
  const auto size = static_cast<int64_t>(vob.size());
  // The offsets are not block aligned and include backward moves, such as 0 after size - 3000.
  for (int64_t offset : {int64_t{5000}, size / 2 + 123, size - 3000, int64_t{0}, size / 3}) {
    SCOPED_TRACE(offset);
    ASSERT_EQ(whole.Seek(offset, SEEK_SET), offset);
    char bytes[2000];
    ASSERT_EQ(whole.Read(reinterpret_cast<uint8_t*>(bytes), 2000), 2000);
    EXPECT_TRUE(std::string(bytes, 2000) == vob.substr(static_cast<size_t>(offset), 2000));
  }
}

// Reading a whole title stops the disc's navigation at the title's end (the
// preview plays to the end, then the user drags back): a seek then must
// read as it does before the end.
TEST(DvdStreamTest, SeeksAfterATitleWasReadToItsEndReadTheDiscAgain) {
  const std::string vob = TitleOneVob();
  const auto size = static_cast<int64_t>(vob.size());
  TDvdStream whole(Disc(), 2, 1, 1, 1);
  for (int64_t offset : {size / 2 + 123, int64_t{5000}, int64_t{0}, size - 3000}) {
    SCOPED_TRACE(offset);
    // Each round first reads to the end and then seeks backward into the title.
    ReadToEnd(whole);
    ASSERT_EQ(whole.Seek(offset, SEEK_SET), offset);
    char bytes[2000];
    ASSERT_EQ(whole.Read(reinterpret_cast<uint8_t*>(bytes), 2000), 2000);
    EXPECT_TRUE(std::string(bytes, 2000) == vob.substr(static_cast<size_t>(offset), 2000));
  }
  // Also after a seek to the end itself.
  ASSERT_EQ(whole.Seek(size, SEEK_SET), size);
  ASSERT_EQ(whole.Seek(size / 3, SEEK_SET), size / 3);
  EXPECT_TRUE(ReadToEnd(whole) == vob.substr(static_cast<size_t>(size / 3)));
}

// ---- converting chapter ranges ----------------------------------------------------------

lv::CallQueueMainThread& Queue() { return lv::test::QuietMainThread(); }

struct Converted {
  bool ended = false;
  int complete = 0, failed = 0;
  std::string failure;
};

Converted Convert(lv::TAVStream& stream, const std::string& target) {
  // The converter opens the stream as "stream:<id>". The id is unregistered once the wait ends,
  // finished or not.
  const int id = lv::RegisterAVStream(&stream);
  lv::TAVConverter converter;
  Converted result;
  // Counts the callbacks and keeps the last failure message for the test's failure output.
  converter.OnComplete = [&result](lv::TAVConverter&) { ++result.complete; };
  converter.OnFailed = [&result](lv::TAVConverter&, const std::string& message) {
    ++result.failed;
    result.failure = message;
  };
  converter.InputFiles().Add("stream:" + std::to_string(id));
  converter.OutputFiles().Add(target);
  lv::test::SetSmallOutput(converter.ConvertOptions());
  converter.Convert();
  // Waits at most 120 seconds for Running() to turn false. ended is false only when time ran out.
  result.ended = Queue().WaitFor([&converter] { return !converter.Running(); }, std::chrono::seconds(120));
  lv::UnregisterAVStream(id);
  return result;
}

struct ConvertCase {
  int title, chapter, through;
  double seconds;
  const char* picture;
};

TEST(DvdStreamTest, AChapterRangeConvertsToItsLengthAndPictures) {
  Queue();
  // The cases match the fixture disc: title 1 lasts 4 seconds in two 2-second chapters, red then
  // blue, and title 2 is 2 seconds of green.
  const std::vector<ConvertCase> cases = {
      {1, 2, 2, 2.0, "blue"},
      {1, 1, 1, 2.0, "red"},
      {1, 1, 2, 4.0, "red"},
      {2, 1, 1, 2.0, "green"},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE("title " + std::to_string(c.title) + " chapters " + std::to_string(c.chapter) + ".." +
                 std::to_string(c.through));
    TDvdStream stream(Disc(), c.through, c.chapter, 1, c.title);
    const std::string target =
        TempPath("dvd-" + std::to_string(c.title) + "-" + std::to_string(c.chapter) + std::to_string(c.through) + ".avi");
    const Converted result = Convert(stream, target);
    ASSERT_TRUE(result.ended);
    EXPECT_EQ(result.complete, 1) << result.failure;
    // LastsAbout allows some tolerance around the expected length, in seconds.
    EXPECT_TRUE(lv::test::LastsAbout(DurationOf(target), c.seconds)) << DurationOf(target);
    EXPECT_EQ(FirstPicture(target).Name(), c.picture);
  }
}

// A disc that stops giving data in the middle of a title: the conversion
// ends with an error instead of waiting for ever.
TEST(DvdStreamTest, AConversionOfADiscThatStopsDeliveringFails) {
  Queue();
  TFakeDisc disc;
  // The fake serves the real title bytes as one chapter but stalls after 60. The conversion must
  // end within the wait with one OnFailed and no OnComplete.
  disc.bytes = TitleOneVob();
  disc.chapters = 1;
  disc.stallAfter = 60;
  TDvdStream stream("d", 1, 1, 1, 1, FakeDvd(disc));
  const Converted result = Convert(stream, TempPath("dvd-stalled.avi"));
  ASSERT_TRUE(result.ended);
  EXPECT_EQ(result.complete, 0);
  EXPECT_EQ(result.failed, 1);
}

}  // namespace
