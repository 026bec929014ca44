// Points in time as the data sets hold them, and their texts.
//
// A TDateTime counts days since 1899-12-30 00:00 as a double, the time of day
// being the fraction (0.5 is noon). Days before that date are negative, and
// the fraction still counts forward from the day's midnight, so every value
// splits into floor(value) days and a time of day.
//
// Dates are stored in the database as texts of one fixed form, independent
// of the user's locale: "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" and "HH:MM:SS".
// Such texts read back whatever the locale, and their text order is their
// time order, so "order by" on a date column sorts by time. Texts that
// other programs wrote in their locale's short forms are read in the user's
// locale forms first (TLocaleDateFormats), then in the fixed and common
// forms.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace lv {

struct TDateTime {
  double value = 0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double days) : value(days) {}
  friend constexpr auto operator<=>(const TDateTime&, const TDateTime&) = default;
};

struct TDateTimeParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// Throw std::invalid_argument for a date or time of day that does not exist
// (years 1 to 9999).
TDateTime EncodeDateTime(const TDateTimeParts& parts);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);

// The value's calendar date and time of day, rounded to the millisecond.
TDateTimeParts DecodeDateTime(TDateTime value);

// "YYYY-MM-DD", "HH:MM:SS" and "YYYY-MM-DD HH:MM:SS" (milliseconds dropped).
std::string DateToText(TDateTime value);
std::string TimeToText(TDateTime value);
std::string DateTimeToText(TDateTime value);

// Reads a date, a date and time, or a time of day alone (which lies on day
// 0): the date as year, month and day separated by '-' or '/', the time as
// H:MM, H:MM:SS or H:MM:SS.fff after a blank or a 'T'. Surrounding blanks are
// ignored. Databases written elsewhere hold the dates in their locale's
// short forms, which read too: the year last, month first after slashes
// ("3/18/2011") unless the first number cannot be a month ("18/03/2011"),
// day first after dots or dashes ("18.03.2011"), the Chinese year, month and
// day ("2011年3月18日"), and the 12-hour clock with its marker before or
// after the time ("8:48:03 PM", "下午 8:48:03"). Nothing for any other text,
// or for a date or time that does not exist. Where the order of day and
// month matters ("03/04/2011"), the locale's form below decides.
std::optional<TDateTime> TextToDateTime(std::string_view text);

// A locale's short forms of dates and times, in the pictures of the
// platform's locale settings: d and dd the day, M and MM the month, y, yy and
// yyyy the year (two digits read as 1950 to 2049), H and HH the hour of the
// 24-hour clock, h and hh of the 12-hour clock, m and mm the minutes, s and ss
// the seconds, t and tt the marker of the 12-hour clock (am or pm, or their
// first character); text in single quotes, and any other character, stands
// for itself ("dd/MM/yyyy", "yyyy'年'M'月'd'日'", "tt h:mm:ss"). A picture
// holding anything else (names of days or months, eras) reads nothing.
struct TLocaleDateFormats {
  std::string shortDate;
  std::string time;
  std::string am = "AM";
  std::string pm = "PM";
};

// Reads text in the locale's forms first (its date, its date and time, or its
// time alone), then as the fixed and common forms above; a day or month of one
// or two digits, whatever the picture asks for.
std::optional<TDateTime> TextToDateTime(std::string_view text, const TLocaleDateFormats& locale);

// The value in the locale's short date form, a blank and its time form, as
// the platform writes them ("dd.MM.yyyy" and "tt h:mm:ss" give "02.11.2010
// AM 8:05:09"); y and yy write the year's last two digits, three or more
// the whole year. A form that is empty or holds a field not written here
// (names of days or months, eras) gives the fixed form of that part.
std::string DateTimeToLocaleText(TDateTime value, const TLocaleDateFormats& locale);

}  // namespace lv
