#include "PushSourceTimeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lv {
namespace {

constexpr int64_t kSecond = 10000000;
constexpr int64_t kNoTimestamp = std::numeric_limits<int64_t>::min();

TEST(PushSourceTimelineTest, UnknownOrHugeLengthsDoNotOverflow) {
  EXPECT_EQ(10 * kSecond, OnePassDuration(10000000));
  EXPECT_EQ(0, OnePassDuration(kNoTimestamp));
  EXPECT_EQ(0, OnePassDuration(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(20 * kSecond, LoopedDuration(10 * kSecond, 2));
  EXPECT_EQ(kUnknownDuration, LoopedDuration(0, 2));
  EXPECT_EQ(kUnknownDuration, LoopedDuration(kUnknownDuration / 2, 3));
}

TEST(PushSourceTimelineTest, SeekOnTheLoopedTimelineFindsPassAndFilePosition) {
  struct Case {
    int64_t start, previous;
    int loop;
    int64_t ts, min, max;
  };
  const int64_t lowest = std::numeric_limits<int64_t>::min(), highest = std::numeric_limits<int64_t>::max();
  const Case cases[] = {
      {15 * kSecond, 0, 1, 5000000, 2, highest},                    // forward into the second pass
      {12 * kSecond, 18 * kSecond, 1, 2000000, lowest, 7999998},    // backward within it
      {10 * kSecond, 0, 1, 0, -2, 2},                               // the start of the next pass
  };
  for (const Case& c : cases) {
    const TFileSeek seek = FileSeekFor(c.start, c.previous, 10 * kSecond, 0);
    EXPECT_EQ(c.loop, seek.loopIndex);
    EXPECT_EQ(c.ts, seek.ts);
    EXPECT_EQ(c.min, seek.min);
    EXPECT_EQ(c.max, seek.max);
  }
  EXPECT_EQ(5000000 + 1000, FileSeekFor(15 * kSecond, 0, 10 * kSecond, 1000).ts);  // the file's own start
}

TEST(PushSourceTimelineTest, SetPositionsFlags) {
  struct Case {
    unsigned currentFlags, stopFlags, changed;
    int64_t start, stop;
  };
  // current 3 s, stop 4 s, from start 1 s and stop 8 s.
  const Case cases[] = {
      {0, 0, scNone, 1 * kSecond, 8 * kSecond},
      {1 | 0x20, 0, scStart, 3 * kSecond, 8 * kSecond},  // absolute with a key-frame bit
      {2, 0, scStart, 4 * kSecond, 8 * kSecond},         // relative
      {1, 1, scStart | scStop, 3 * kSecond, 4 * kSecond},
      {1, 3, scStart | scStop, 3 * kSecond, 7 * kSecond},  // incremental stop: after the new start
      {0, 2, scStop, 1 * kSecond, 12 * kSecond},
      {0, 1 | 0x20, scInvalid, 1 * kSecond, 8 * kSecond},
      {0x20, 0, scInvalid, 1 * kSecond, 8 * kSecond},
  };
  for (const Case& c : cases) {
    TSeekPositions positions;
    positions.start = kSecond;
    positions.stop = 8 * kSecond;
    EXPECT_EQ(c.changed, ApplySetPositions(positions, 3 * kSecond, c.currentFlags, 4 * kSecond, c.stopFlags));
    EXPECT_EQ(c.start, positions.start);
    EXPECT_EQ(c.stop, positions.stop);
    if ((c.changed & scStart) != 0) {
      EXPECT_EQ(kSecond, positions.previousStart);
    }
  }
}

TEST(PushSourceTimelineTest, TimesRoundHalvesToEven) {
  EXPECT_EQ(0, ReferenceTimeFrom(15.00000000, 15.0));
  EXPECT_EQ(2, ReferenceTimeFrom(0.00000025, 0.0));
  EXPECT_EQ(-4000000, ReferenceTimeFrom(14.6, 15.0));
}

// A stalled or unconnected stream can no longer let the other queue grow
// without bound.
TEST(PushSourceTimelineTest, ReadAheadIsBoundedForEveryQueue) {
  struct Case {
    TQueueState video, audio;
    bool read;
  };
  const Case cases[] = {
      {{true, 0}, {true, 0}, true},
      {{true, 30}, {true, 29}, true},
      {{true, 30}, {true, 30}, false},
      {{true, 119}, {true, 0}, true},
      {{true, 120}, {true, 0}, false},  // video stalled: audio no longer pulls it further
      {{true, 0}, {false, 500}, true},  // an unconnected pin does not count
      {{false, 0}, {false, 0}, false},  // nothing connected: nothing to read for
  };
  for (const Case& c : cases) EXPECT_EQ(c.read, ShouldReadAhead(c.video, c.audio));
}

}  // namespace
}  // namespace lv
