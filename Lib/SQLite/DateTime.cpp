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
  size_t Position() const { return at_; }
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
  // Takes word (ASCII letters compared without case) when the text goes on
  // with it.
  bool TakeWord(std::string_view word) {
    if (text_.size() - at_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char c = text_[at_ + i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    at_ += word.size();
    return true;
  }

private:
  std::string_view text_;
  size_t at_ = 0;
};

// A marker of the 12-hour clock: 0 for none, 1 before noon, 2 after.
int TakeHalfOfDay(Scanner& in) {
  if (in.TakeWord("AM") || in.TakeWord("\xE4\xB8\x8A\xE5\x8D\x88")) return 1;  // 上午
  if (in.TakeWord("PM") || in.TakeWord("\xE4\xB8\x8B\xE5\x8D\x88")) return 2;  // 下午
  return 0;
}

// A time of day, on the 24-hour clock or on the 12-hour clock with its
// marker before or after it ("8:48:03 PM", "下午 8:48:03").
bool ReadTime(Scanner& in, int& hour, int& minute, int& second, int& millisecond) {
  second = 0;
  millisecond = 0;
  int half = TakeHalfOfDay(in);
  in.SkipBlanks();
  if (!in.Number(1, 2, hour) || !in.Take(':') || !in.Number(2, 2, minute)) return false;
  if (in.Take(':')) {
    if (!in.Number(2, 2, second)) return false;
    if (in.Take('.') && !in.Fraction(millisecond)) return false;
  }
  if (half == 0) {
    in.SkipBlanks();
    half = TakeHalfOfDay(in);
  }
  if (half != 0) {
    if (hour < 1 || hour > 12) return false;
    hour = hour % 12 + (half == 2 ? 12 : 0);
  }
  return ValidTime(hour, minute, second, millisecond);
}

// A date with its year first ("2011-03-18", "2011/3/18") or last: month
// first after slashes ("3/18/2011"), day first after dots or dashes
// ("18.03.2011", "18-03-2011").
bool ReadDate(Scanner& in, int& year, int& month, int& day) {
  int first = 0, second = 0, third = 0;
  const size_t start = in.Position();
  if (!in.Number(1, 4, first)) return false;
  const bool yearFirst = in.Position() - start > 2;
  const char separator = in.Peek();
  if ((separator != '-' && separator != '/' && separator != '.') || !in.Take(separator) ||
      !in.Number(1, 2, second) || !in.Take(separator) || !in.Number(1, yearFirst ? 2 : 4, third))
    return false;
  if (yearFirst) {
    year = first, month = second, day = third;
    return separator != '.';
  }
  year = third;
  if (separator == '/')
    month = first, day = second;
  else
    day = first, month = second;
  return true;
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
  int year = 0, month = 0, day = 0;
  if (Scanner date = in; ReadDate(date, year, month, day)) {
    in = date;
    if (!ValidDate(year, month, day)) return std::nullopt;
    result = DateValue(year, month, day);
    if (!in.Take('T')) in.SkipBlanks();
    if (in.AtEnd()) return TDateTime(result);
  }
  if (!ReadTime(in, hour, minute, second, millisecond)) return std::nullopt;
  in.SkipBlanks();
  if (!in.AtEnd()) return std::nullopt;
  return TDateTime(result + TimeValue(hour, minute, second, millisecond));
}

std::optional<TDateTime> TextToDateTime(std::string_view text, const TLocaleDateFormats&) {
  return TextToDateTime(text);
}

}  // namespace lv
