// The part of the source a conversion takes: the range the user marks in the
// preview, in seconds, becomes the option set's start time and length.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lv {

class TAVConvertOptions;

// A range whose end does not lie after its start.
class ETimeRangeError : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// StartTime := startSeconds; when endSeconds is greater than 0, RecordingTime
// := the length from start to end, at most maxRecordingTime (without an end
// RecordingTime stays as it is). An end at or before the start is refused
// with ETimeRangeError and leaves the options unchanged.
void SetTimeRange(TAVConvertOptions& options, double startSeconds, double endSeconds, int64_t maxRecordingTime);

// The reason a conversion with these options would take nothing (a length of
// 0 or less, as a hand-made range leaves); "" when the range is sound.
std::string TimeRangeProblem(const TAVConvertOptions& options);

}  // namespace lv
