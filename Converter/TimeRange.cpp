/*
 * Checks a user-marked range in seconds and stores it in the options as a microsecond start and
 * length. It also reports when a stored length is not positive.
 */
#include "TimeRange.h"

#include <cmath>
#include <string>

#include "AVConvertOptions.h"
#include "Strings.h"

namespace lv {

namespace {

std::string Seconds(double seconds) {
  return FormatSecondsHMS(static_cast<int64_t>(std::floor(seconds)));
}

}  // namespace

void SetTimeRange(TAVConvertOptions& options, double startSeconds, double endSeconds, int64_t maxRecordingTime) {
  if (startSeconds < 0) startSeconds = 0;
  // An end of 0 or less means there is no end, so only a positive end is compared with the clamped
  // start. For example, a start of -3 becomes 0 and an end of 0 passes.
  if (endSeconds > 0 && endSeconds <= startSeconds)
    throw ETimeRangeError("The end of the time range (" + Seconds(endSeconds) + ") must lie after its start (" +
                          Seconds(startSeconds) + ").");
  options.SetStartTime(static_cast<int64_t>(std::llround(startSeconds * 1e6)));
  if (endSeconds > 0) {
    const double length = (endSeconds - startSeconds) * 1e6;
    // The comparison is done in double, so a length beyond maxRecordingTime is never converted to
    // an integer.
    options.SetRecordingTime(length < static_cast<double>(maxRecordingTime) ? static_cast<int64_t>(std::llround(length))
                                                                            : maxRecordingTime);
  }
}

std::string TimeRangeProblem(const TAVConvertOptions& options) {
  if (options.RecordingTime() > 0) return {};
  return "The time range to convert is empty: its end lies at or before its start.";
}

}  // namespace lv
