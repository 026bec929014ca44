// The arithmetic of the preview's push-source filter, free of the platform:
// its looped timeline, the seeking positions and the read-ahead rule.
//
// Positions are DirectShow reference times (100-ns units); the media
// libraries count in microseconds. A looped file plays its passes one after
// the other on one timeline: pass k covers [k * D, (k + 1) * D), D being the
// one-pass duration.
#pragma once

#include <cstdint>

namespace lv {

// Duration and stop of a filter that has no file, or whose file's length is
// not known.
inline constexpr int64_t kUnknownDuration = 0x3FFFFFFFFFFFFFFF;

// The one-pass duration (100-ns) of a file whose length the library gives
// in microseconds; 0 when the length is not known (no timestamp, negative, or
// too large to be counted in 100-ns units).
int64_t OnePassDuration(int64_t libraryDurationUs);

// The length of loopCount passes; kUnknownDuration when one pass has no
// known length, capped there when the product would not fit.
int64_t LoopedDuration(int64_t onePass, int loopCount);

// Where the file is sought for a start position on the looped timeline.
struct TFileSeek {
  int loopIndex = 0;
  int64_t ts = 0, min = 0, max = 0;  // microseconds, for the library's seek
};
// The seek for start, after previousStart (both on the timeline), with the
// file's own start time in microseconds. The bounds keep the library from
// landing on the wrong side of where the user was: forward seeks land after
// the previous position, backward seeks before it. onePass must be above 0.
TFileSeek FileSeekFor(int64_t start, int64_t previousStart, int64_t onePass, int64_t fileStartUs);

// The stored positions of the seeking interface.
struct TSeekPositions {
  int64_t start = 0;
  int64_t previousStart = 0;
  int64_t stop = kUnknownDuration;
  int64_t duration = kUnknownDuration;
};

// What SetPositions changed.
enum TSeekChange : unsigned { scNone = 0, scStart = 1, scStop = 2, scInvalid = 4 };

// Applies IMediaSeeking::SetPositions' arguments (flags of the
// AM_SEEKING_ kind: positioning in the low two bits). scInvalid leaves the
// positions as they were.
unsigned ApplySetPositions(TSeekPositions& positions, int64_t current, unsigned currentFlags, int64_t stop,
                           unsigned stopFlags);

// A time in seconds on the timeline as a DirectShow time relative to base
// (seconds): rounded to the nearest 100 ns, halves to even.
int64_t ReferenceTimeFrom(double seconds, double baseSeconds);

// The read-ahead rule of the decode thread. A queue counts when its stream
// is present and its pin connected (nobody takes from the others: their
// packets are dropped). The thread reads on while some counted queue is below
// the soft limit, and never while any counted queue has reached the hard
// limit: a stalled or failed stream cannot make the other queue grow without
// bound.
struct TQueueState {
  bool counted = false;
  int samples = 0;
};
inline constexpr int kQueueSoftLimit = 30;
inline constexpr int kQueueHardLimit = 120;
bool ShouldReadAhead(const TQueueState& video, const TQueueState& audio);

}  // namespace lv
