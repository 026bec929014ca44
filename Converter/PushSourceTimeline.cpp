/*
 * Turns the library's microsecond durations into 100-ns timeline lengths, maps a timeline start to
 * a pass index and a bounded microsecond seek, applies seeking flags to the stored positions,
 * converts seconds into relative reference times, and decides whether the decode thread reads on.
 * The functions share no state. FileSeekFor divides by the one-pass length, so it may only be
 * called once OnePassDuration has given a value above 0.
 */
#include "PushSourceTimeline.h"

#include <cmath>
#include <limits>

namespace lv {

int64_t OnePassDuration(int64_t libraryDurationUs) {
  // The bound keeps the multiplication by 10 at or below kUnknownDuration; for example, 2,500,000
  // us gives 25,000,000.
  if (libraryDurationUs <= 0 || libraryDurationUs > kUnknownDuration / 10) return 0;
  return libraryDurationUs * 10;
}

int64_t LoopedDuration(int64_t onePass, int loopCount) {
  if (onePass <= 0) return kUnknownDuration;
  if (loopCount < 1) loopCount = 1;
  // Dividing, not multiplying, tests for overflow without causing it.
  if (onePass > kUnknownDuration / loopCount) return kUnknownDuration;
  return onePass * loopCount;
}

TFileSeek FileSeekFor(int64_t start, int64_t previousStart, int64_t onePass, int64_t fileStartUs) {
  TFileSeek seek;
  if (start < 0) start = 0;
  if (previousStart < 0) previousStart = 0;
  // Example: with onePass 100,000,000 and start 250,000,000, loopIndex is 2 and target is
  // 50,000,000, so ts is 5,000,000 plus fileStartUs. With previousStart 230,000,000, p is
  // 3,000,000 and min is 3,000,002 plus fileStartUs.
  seek.loopIndex = static_cast<int>(start / onePass);
  const int64_t target = start % onePass;
  const int64_t previous = previousStart % onePass;
  const int64_t p = previous / 10;
  if (fileStartUs == std::numeric_limits<int64_t>::min()) fileStartUs = 0;  // no start time
  seek.ts = target / 10 + fileStartUs;
  // Both positions are compared within one pass. Going from 9 s into pass 0 to 1 s into pass 1 is
  // therefore a backward seek in the file.
  if (target > previous) {
    seek.min = p + 2 + fileStartUs;
    seek.max = std::numeric_limits<int64_t>::max();
  } else if (target < previous) {
    seek.min = std::numeric_limits<int64_t>::min();
    seek.max = p - 2 + fileStartUs;
  } else {
    // At the same offset, the library may land up to 2 us to either side.
    seek.min = p - 2 + fileStartUs;
    seek.max = p + 2 + fileStartUs;
  }
  return seek;
}

unsigned ApplySetPositions(TSeekPositions& positions, int64_t current, unsigned currentFlags, int64_t stop,
                           unsigned stopFlags) {
  constexpr unsigned kPositioning = 3, kAbsolute = 1, kRelative = 2, kIncremental = 3;
  const unsigned startBits = currentFlags & kPositioning;
  const unsigned stopBits = stopFlags & kPositioning;
  // Stop flags with any bit outside the positioning bits are refused. Current flags have only
  // their positioning bits checked, and incremental is refused for the start.
  if (stopFlags != 0 && (stopFlags & ~kPositioning) != 0) return scInvalid;
  if (currentFlags != 0 && startBits != kAbsolute && startBits != kRelative) return scInvalid;
  unsigned changed = scNone;
  if (startBits == kAbsolute || startBits == kRelative) {
    // The old start is kept in previousStart even when the new start equals it.
    positions.previousStart = positions.start;
    positions.start = startBits == kAbsolute ? current : positions.start + current;
    changed |= scStart;
  }
  if (stopBits == kAbsolute)
    positions.stop = stop;
  else if (stopBits == kIncremental)
    positions.stop = positions.start + stop;
  else if (stopBits == kRelative)
    positions.stop += stop;
  if (stopBits != 0) changed |= scStop;
  return changed;
}

int64_t ReferenceTimeFrom(double seconds, double baseSeconds) {
  // Example: seconds 1.5 with base 1.0 gives 5,000,000.
  return static_cast<int64_t>(std::nearbyint((seconds - baseSeconds) * 10000000.0));
}

bool ShouldReadAhead(const TQueueState& video, const TQueueState& audio) {
  // Example: video counted at 40 with audio counted at 10 reads on, because audio is below 30.
  // Video at 120 stops reading regardless of audio.
  if (!video.counted && !audio.counted) return false;
  if ((video.counted && video.samples >= kQueueHardLimit) || (audio.counted && audio.samples >= kQueueHardLimit))
    return false;
  return (video.counted && video.samples < kQueueSoftLimit) || (audio.counted && audio.samples < kQueueSoftLimit);
}

}  // namespace lv
