#include "DateTime.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace lv {

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

const std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second, int millisecond) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && millisecond >= 0 &&
         millisecond < 1000;
}

double DateValue(int year, int month, int day) { return static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays); }

double TimeValue(int hour, int minute, int second, int millisecond) {
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) /
         static_cast<double>(kMillisecondsPerDay);
}

// A small reader over the text being parsed.
class Scanner {
public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  bool Take(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  void SkipBlanks() {
    while (Peek() == ' ') ++at_;
  }
  // A number of minDigits to maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    while (digits < maxDigits && Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (text_[at_++] - '0');
      ++digits;
    }
    return digits >= minDigits;
  }
  // Digits after a decimal point, as milliseconds (".5" is 500); digits
  // beyond the third are dropped.
  bool Fraction(int& milliseconds) {
    int digits = 0;
    milliseconds = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      if (digits < 3) milliseconds = milliseconds * 10 + (text_[at_] - '0');
      ++at_;
      ++digits;
    }
    for (int i = digits; i < 3; ++i) milliseconds *= 10;
    return digits > 0;
  }
  bool Has(char c) const { return text_.find(c, at_) != std::string_view::npos; }

private:
  std::string_view text_;
  size_t at_ = 0;
};

bool ReadTime(Scanner& in, int& hour, int& minute, int& second, int& millisecond) {
  second = 0;
  millisecond = 0;
  if (!in.Number(1, 2, hour) || !in.Take(':') || !in.Number(2, 2, minute)) return false;
  if (in.Take(':')) {
    if (!in.Number(2, 2, second)) return false;
    if (in.Take('.') && !in.Fraction(millisecond)) return false;
  }
  return ValidTime(hour, minute, second, millisecond);
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  if (!ValidDate(year, month, day)) throw std::invalid_argument("Invalid argument to date encode");
  return TDateTime(DateValue(year, month, day));
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  if (!ValidTime(hour, minute, second, millisecond)) throw std::invalid_argument("Invalid argument to time encode");
  return TDateTime(TimeValue(hour, minute, second, millisecond));
}

TDateTime EncodeDateTime(const TDateTimeParts& parts) {
  return TDateTime(EncodeDate(parts.year, parts.month, parts.day).value +
                   EncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond).value);
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  const auto total = static_cast<std::int64_t>(std::llround(value.value * static_cast<double>(kMillisecondsPerDay)));
  std::int64_t days = total / kMillisecondsPerDay;
  std::int64_t ofDay = total % kMillisecondsPerDay;
  if (ofDay < 0) {
    ofDay += kMillisecondsPerDay;
    --days;
  }
  TDateTimeParts parts;
  CivilFromDays(days + kEpochDays, parts.year, parts.month, parts.day);
  parts.millisecond = static_cast<int>(ofDay % 1000);
  parts.second = static_cast<int>(ofDay / 1000 % 60);
  parts.minute = static_cast<int>(ofDay / 60000 % 60);
  parts.hour = static_cast<int>(ofDay / 3600000);
  return parts;
}

std::string DateToText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
  return text;
}

std::string TimeToText(TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", p.hour, p.minute, p.second);
  return text;
}

std::string DateTimeToText(TDateTime value) { return DateToText(value) + " " + TimeToText(value); }

std::optional<TDateTime> TextToDateTime(std::string_view text) {
  Scanner in(text);
  in.SkipBlanks();
  double result = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (in.Has('-') || in.Has('/')) {
    int year = 0, month = 0, day = 0;
    if (!in.Number(1, 4, year)) return std::nullopt;
    const char separator = in.Peek();
    if ((separator != '-' && separator != '/') || !in.Take(separator) || !in.Number(1, 2, month) ||
        !in.Take(separator) || !in.Number(1, 2, day) || !ValidDate(year, month, day))
      return std::nullopt;
    result = DateValue(year, month, day);
    if (!in.Take('T')) in.SkipBlanks();
    if (in.AtEnd()) return TDateTime(result);
  }
  if (!ReadTime(in, hour, minute, second, millisecond)) return std::nullopt;
  in.SkipBlanks();
  if (!in.AtEnd()) return std::nullopt;
  return TDateTime(result + TimeValue(hour, minute, second, millisecond));
}

}  // namespace lv
