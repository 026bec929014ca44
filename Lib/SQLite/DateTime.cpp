#include "DateTime.h"

#include <algorithm>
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

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
  // with it; an empty word is never taken.
  bool TakeWord(std::string_view word) {
    if (word.empty() || text_.size() - at_ < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (UpperAscii(text_[at_ + i]) != UpperAscii(word[i])) return false;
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

constexpr char kYearMark[] = "\xE5\xB9\xB4";   // 年
constexpr char kMonthMark[] = "\xE6\x9C\x88";  // 月
constexpr char kDayMark[] = "\xE6\x97\xA5";    // 日

// A date with its year first ("2011-03-18", "2011/3/18", "2011年3月18日") or
// last: month first after slashes ("3/18/2011") unless the first number
// cannot be a month ("18/03/2011"), day first after dots or dashes
// ("18.03.2011", "18-03-2011").
bool ReadDate(Scanner& in, int& year, int& month, int& day) {
  int first = 0, second = 0, third = 0;
  const size_t start = in.Position();
  if (!in.Number(1, 4, first)) return false;
  const bool yearFirst = in.Position() - start > 2;
  if (yearFirst && in.TakeWord(kYearMark)) {
    year = first;
    return in.Number(1, 2, month) && in.TakeWord(kMonthMark) && in.Number(1, 2, day) && in.TakeWord(kDayMark);
  }
  const char separator = in.Peek();
  if ((separator != '-' && separator != '/' && separator != '.') || !in.Take(separator) ||
      !in.Number(1, 2, second) || !in.Take(separator) || !in.Number(1, yearFirst ? 2 : 4, third))
    return false;
  if (yearFirst) {
    year = first, month = second, day = third;
    return separator != '.';
  }
  year = third;
  if (separator == '/' && first <= 12)
    month = first, day = second;
  else
    day = first, month = second;
  return true;
}

// The fields a locale's picture (TLocaleDateFormats) read; -1 where the
// picture has none.
struct PictureFields {
  int year = -1, month = -1, day = -1;
  int hour = -1, minute = -1, second = 0;
  int half = 0;  // the marker of the 12-hour clock: 0 none, 1 am, 2 pm
};

// The first character (UTF-8) of a marker of the 12-hour clock.
std::string_view FirstCharacter(std::string_view text) {
  size_t length = text.empty() ? 0 : 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  return text.substr(0, length);
}

// The marker of the 12-hour clock, whole or (firstOnly) its first character.
int TakeLocaleHalfOfDay(Scanner& in, const TLocaleDateFormats& locale, bool firstOnly) {
  auto head = [firstOnly](std::string_view marker) { return firstOnly ? FirstCharacter(marker) : marker; };
  if (in.TakeWord(head(locale.am))) return 1;
  if (in.TakeWord(head(locale.pm))) return 2;
  return 0;
}

// The text quoted in picture from the quote at at on; two quotes stand for
// one. at moves past the closing quote.
std::string QuotedText(std::string_view picture, size_t& at) {
  std::string quoted;
  size_t next = at + 1;
  for (; next < picture.size(); ++next) {
    if (picture[next] != '\'') {
      quoted += picture[next];
    } else if (next + 1 < picture.size() && picture[next + 1] == '\'') {
      quoted += '\'';
      ++next;
    } else {
      break;
    }
  }
  at = next + 1;
  return quoted;
}

// Reads text that follows picture; false where it does not, or where the
// picture holds a field that is not read (names of days or months, eras).
bool ReadPicture(Scanner& in, std::string_view picture, const TLocaleDateFormats& locale, PictureFields& fields) {
  size_t at = 0;
  while (at < picture.size()) {
    const char c = picture[at];
    if (c == '\'') {
      const std::string quoted = QuotedText(picture, at);
      if (!quoted.empty() && !in.TakeWord(quoted)) return false;
      continue;
    }
    size_t run = 1;
    while (at + run < picture.size() && picture[at + run] == c) ++run;
    at += run;
    bool read = true;
    switch (c) {
      case 'd':
        read = run <= 2 && in.Number(1, 2, fields.day);
        break;
      case 'M':
        read = run <= 2 && in.Number(1, 2, fields.month);
        break;
      case 'y': {
        const size_t start = in.Position();
        read = run <= 4 && in.Number(1, 4, fields.year);
        if (read && in.Position() - start <= 2) fields.year += fields.year < 50 ? 2000 : 1900;
        break;
      }
      case 'H':
      case 'h':
        read = run <= 2 && in.Number(1, 2, fields.hour);
        break;
      case 'm':
        read = run <= 2 && in.Number(1, 2, fields.minute);
        break;
      case 's':
        read = run <= 2 && in.Number(1, 2, fields.second);
        break;
      case 't':
        // A marker the text leaves out leaves the hour as it is.
        fields.half = TakeLocaleHalfOfDay(in, locale, run == 1);
        break;
      case ' ':
        in.SkipBlanks();
        break;
      case 'g':
        read = false;
        break;
      default:
        for (size_t i = 0; i < run && read; ++i) read = in.Take(c);
        break;
    }
    if (!read) return false;
  }
  return true;
}

// Writes the fields of p that picture shows; nothing where the picture is
// empty or holds a field that is not written (names of days or months, eras).
std::optional<std::string> WritePicture(std::string_view picture, const TDateTimeParts& p,
                                        const TLocaleDateFormats& locale) {
  if (picture.empty()) return std::nullopt;
  std::string text;
  const auto number = [&text](int value, size_t run) {
    char digits[16];
    std::snprintf(digits, sizeof digits, run >= 2 ? "%02d" : "%d", value);
    text += digits;
  };
  size_t at = 0;
  while (at < picture.size()) {
    const char c = picture[at];
    if (c == '\'') {
      text += QuotedText(picture, at);
      continue;
    }
    size_t run = 1;
    while (at + run < picture.size() && picture[at + run] == c) ++run;
    at += run;
    switch (c) {
      case 'd':
        if (run > 2) return std::nullopt;
        number(p.day, run);
        break;
      case 'M':
        if (run > 2) return std::nullopt;
        number(p.month, run);
        break;
      case 'y':
        if (run > 2)
          number(p.year, 1);
        else
          number(p.year % 100, run);
        break;
      case 'H':
        number(p.hour, std::min<size_t>(run, 2));
        break;
      case 'h':
        number(p.hour % 12 == 0 ? 12 : p.hour % 12, std::min<size_t>(run, 2));
        break;
      case 'm':
        number(p.minute, std::min<size_t>(run, 2));
        break;
      case 's':
        number(p.second, std::min<size_t>(run, 2));
        break;
      case 't': {
        const std::string& marker = p.hour < 12 ? locale.am : locale.pm;
        text += run == 1 ? std::string(FirstCharacter(marker)) : marker;
        break;
      }
      case 'g':
        return std::nullopt;
      default:
        text.append(run, c);
        break;
    }
  }
  return text;
}

// A time of day in the locale's form up to the end of the text.
std::optional<double> ReadLocaleTime(Scanner in, const TLocaleDateFormats& locale) {
  PictureFields fields;
  if (locale.time.empty() || !ReadPicture(in, locale.time, locale, fields)) return std::nullopt;
  in.SkipBlanks();
  if (!in.AtEnd() || fields.hour < 0 || fields.minute < 0) return std::nullopt;
  if (fields.half != 0) {
    if (fields.hour < 1 || fields.hour > 12) return std::nullopt;
    fields.hour = fields.hour % 12 + (fields.half == 2 ? 12 : 0);
  }
  if (!ValidTime(fields.hour, fields.minute, fields.second, 0)) return std::nullopt;
  return TimeValue(fields.hour, fields.minute, fields.second, 0);
}

// A time of day in the common forms up to the end of the text.
std::optional<double> ReadCommonTime(Scanner in) {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!ReadTime(in, hour, minute, second, millisecond)) return std::nullopt;
  in.SkipBlanks();
  if (!in.AtEnd()) return std::nullopt;
  return TimeValue(hour, minute, second, millisecond);
}

// A date in the locale's form, alone or followed by a time in the locale's
// or a common form.
std::optional<TDateTime> ReadLocaleDateTime(std::string_view text, const TLocaleDateFormats& locale) {
  Scanner in(text);
  in.SkipBlanks();
  PictureFields fields;
  if (locale.shortDate.empty() || !ReadPicture(in, locale.shortDate, locale, fields) || fields.year < 0 ||
      fields.month < 0 || fields.day < 0 || !ValidDate(fields.year, fields.month, fields.day))
    return std::nullopt;
  const double date = DateValue(fields.year, fields.month, fields.day);
  in.SkipBlanks();
  if (in.AtEnd()) return TDateTime(date);
  std::optional<double> time = ReadLocaleTime(in, locale);
  if (!time) time = ReadCommonTime(in);
  if (!time) return std::nullopt;
  return TDateTime(date + *time);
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

std::string DateTimeToLocaleText(TDateTime value, const TLocaleDateFormats& locale) {
  const TDateTimeParts parts = DecodeDateTime(value);
  return WritePicture(locale.shortDate, parts, locale).value_or(DateToText(value)) + " " +
         WritePicture(locale.time, parts, locale).value_or(TimeToText(value));
}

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

std::optional<TDateTime> TextToDateTime(std::string_view text, const TLocaleDateFormats& locale) {
  if (std::optional<TDateTime> value = ReadLocaleDateTime(text, locale)) return value;
  Scanner in(text);
  in.SkipBlanks();
  if (std::optional<double> time = ReadLocaleTime(in, locale)) return TDateTime(*time);
  return TextToDateTime(text);
}

}  // namespace lv
