/*
 * Tests date-time values kept as days since 1899-12-30, with the time of day as a fraction. The
 * tests cover encoding and decoding, reading texts in fixed and locale forms, and writing in a
 * locale's forms. On Windows, results are compared with what the system writes for real locales.
 * The last tests cover SQLite-side date texts and how the mapper stores date columns, with
 * TextToDateTime returning an empty optional for text it cannot read.
 */
#include "DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

#include "ASQLite3Table.h"
#include "LocaleDates.h"
#include "SQLiteTestFolder.h"

#ifdef _WIN32
#include <windows.h>

#include "TextWin32.h"
#endif

namespace {

using lv::EncodeDateTime;
using lv::TDateTime;

TEST(DateTime, CountsDaysSince18991230) {
  // 1899-12-30 is day 0, the 31st is 1 and 1900-01-01 is 2. Noon adds 0.5.
  EXPECT_EQ(lv::EncodeDate(1899, 12, 30).value, 0);
  EXPECT_EQ(lv::EncodeDate(1900, 1, 1).value, 2);
  EXPECT_EQ(lv::EncodeDate(2000, 1, 1).value, 36526);
  EXPECT_EQ(EncodeDateTime({2000, 1, 1, 12}).value, 36526.5);
  // Before day 0 the day counts down while the time counts up: the 29th is -1 and 06:00 adds 0.25,
  // giving -0.75. Decoding rounds back down to the 29th.
  EXPECT_EQ(EncodeDateTime({1899, 12, 29, 6}).value, -0.75);
  // 2011 has no 29 February, and hour 24 is out of range.
  EXPECT_THROW(lv::EncodeDate(2011, 2, 29), std::invalid_argument);
  EXPECT_THROW(lv::EncodeTime(24, 0, 0), std::invalid_argument);

  // A leap day with 999 milliseconds survives the double without rounding up.
  const lv::TDateTimeParts p = lv::DecodeDateTime(EncodeDateTime({2012, 2, 29, 23, 59, 58, 999}));
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond),
            std::make_tuple(2012, 2, 29, 23, 59, 58, 999));
  EXPECT_EQ(lv::DecodeDateTime(TDateTime(-0.75)).day, 29);
}

TEST(DateTime, TextsReadBackAsTheirValue) {
  const TDateTime value = EncodeDateTime({2010, 11, 2, 8, 5, 9});
  // Written texts put the year first, pad with zeros, use a 24-hour clock and have no fraction.
  EXPECT_EQ(lv::DateTimeToText(value), "2010-11-02 08:05:09");
  EXPECT_EQ(lv::DateToText(value), "2010-11-02");
  EXPECT_EQ(lv::TimeToText(value), "08:05:09");
  EXPECT_EQ(lv::TextToDateTime(lv::DateTimeToText(value)), value);
  // A date alone reads as midnight, and a time alone as day 0.
  EXPECT_EQ(lv::TextToDateTime(lv::DateToText(value)), lv::EncodeDate(2010, 11, 2));
  EXPECT_EQ(lv::TextToDateTime(lv::TimeToText(value)), lv::EncodeTime(8, 5, 9));

  struct Case {
    const char* text;
    std::optional<TDateTime> value;
  };
  // Blanks around the text are ignored, and fractions give milliseconds (.25 is 250, .050 is 50).
  // A 12 with the morning marker is hour 0.
  const Case cases[] = {
      {" 2010/1/2 3:04:05 ", EncodeDateTime({2010, 1, 2, 3, 4, 5})},
      {"2010-11-12T13:14", EncodeDateTime({2010, 11, 12, 13, 14})},
      {"2010-11-12 13:14:15.25", EncodeDateTime({2010, 11, 12, 13, 14, 15, 250})},
      {"13:14:15.050", lv::EncodeTime(13, 14, 15, 50)},
      {"3/18/2011 8:48:03 PM", EncodeDateTime({2011, 3, 18, 20, 48, 3})},
      {"18.03.2011 20:48:03", EncodeDateTime({2011, 3, 18, 20, 48, 3})},
      {"18-03-2011", lv::EncodeDate(2011, 3, 18)},
      {"2011/3/18 \u4E0A\u5348 12:05:00", EncodeDateTime({2011, 3, 18, 0, 5})},
      {"12:30 am", lv::EncodeTime(0, 30, 0)},
      {"13:30 PM", std::nullopt},
      {"2010.11.12", std::nullopt},
      {"2010-02-30", std::nullopt},
      {"2010-11-12 13:60", std::nullopt},
      {"2010-11-12 13:14:15x", std::nullopt},
      {"2010-11/12", std::nullopt},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
  };
  // Cases with nullopt must fail: hour 13 with PM, a dotted year-first date, 30 February, minute
  // 60, trailing characters, mixed separators, the empty text and a word.
  for (const Case& c : cases) EXPECT_EQ(lv::TextToDateTime(c.text), c.value) << c.text;
}

// Databases written under other locales hold their dates in the short forms
// of those locales: the user's forms are read first, then the fixed ones.
TEST(DateTime, TextsReadInTheUsersLocaleFormsFirst) {
  // none has no forms, so a slash date reads month first.
  const lv::TLocaleDateFormats none;
  const lv::TLocaleDateFormats dayFirst{"dd/MM/yyyy", "HH:mm:ss"};
  const lv::TLocaleDateFormats monthFirst{"M/d/yyyy", "h:mm:ss tt"};
  // Quoted parts of a form are literal characters in the text.
  const lv::TLocaleDateFormats chinese{"yyyy'\u5E74'M'\u6708'd'\u65E5'", "H:mm:ss"};
  // The last two fields are the morning and afternoon markers that tt stands for.
  const lv::TLocaleDateFormats chineseClock{"yyyy/M/d", "tt h:mm:ss", "\u4E0A\u5348", "\u4E0B\u5348"};
  const lv::TLocaleDateFormats shortYear{"dd.MM.yy", "HH:mm"};
  const lv::TLocaleDateFormats withNames{"ddd dd/MM/yyyy", "HH:mm:ss"};
  const TDateTime evening = EncodeDateTime({2011, 3, 18, 20, 48, 3});
  struct Case {
    const lv::TLocaleDateFormats& locale;
    const char* text;
    std::optional<TDateTime> value;
  };
  // 03/04/2011 reads as 3 April under dayFirst but as 4 March under monthFirst, none and
  // withNames. Under dd and HH, single digits and a PM marker are still read, year-first text
  // reads in any locale and yy gives 2011 for 11 and 1999 for 99.
  const Case cases[] = {
      {dayFirst, "18/03/2011 20:48:03", evening},
      {dayFirst, "03/04/2011", lv::EncodeDate(2011, 4, 3)},
      {dayFirst, "3/4/2011 8:05:00", EncodeDateTime({2011, 4, 3, 8, 5})},
      {dayFirst, "03/04/2011 8:48:03 PM", EncodeDateTime({2011, 4, 3, 20, 48, 3})},
      {dayFirst, "2011-03-18 20:48:03", evening},
      {dayFirst, "31/02/2011", std::nullopt},
      {monthFirst, "03/04/2011", lv::EncodeDate(2011, 3, 4)},
      {monthFirst, "3/18/2011 8:48:03 PM", evening},
      {none, "03/04/2011", lv::EncodeDate(2011, 3, 4)},
      {none, "18/03/2011 20:48:03", evening},
      {chinese, "2011\u5E743\u670818\u65E5 20:48:03", evening},
      {none, "2011\u5E743\u670818\u65E5 20:48:03", evening},
      {none, "2011\u5E7413\u670818\u65E5", std::nullopt},
      {chineseClock, "2011/3/18 \u4E0B\u5348 8:48:03", evening},
      {shortYear, "18.03.11 20:48", EncodeDateTime({2011, 3, 18, 20, 48})},
      {shortYear, "18.03.99", lv::EncodeDate(1999, 3, 18)},
      {withNames, "03/04/2011", lv::EncodeDate(2011, 3, 4)},
      {dayFirst, "20:48:03", lv::EncodeTime(20, 48, 3)},
      {dayFirst, "18/03/2011 soon", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lv::TextToDateTime(c.text, c.locale), c.value) << c.text << " in " << c.locale.shortDate;
}

// A point in time as a locale writes it: its short date, a blank, its time.
TEST(DateTime, WrittenInTheLocalesForms) {
  const lv::TLocaleDateFormats none;
  const lv::TLocaleDateFormats dayFirst{"dd.MM.yyyy", "HH:mm:ss"};
  const lv::TLocaleDateFormats monthFirst{"M/d/yyyy", "h:mm:ss tt"};
  const lv::TLocaleDateFormats chinese{"yyyy'\u5E74'M'\u6708'd'\u65E5'", "tt h:mm:ss", "\u4E0A\u5348", "\u4E0B\u5348"};
  // t writes one letter of the marker, and single-letter codes drop the zero padding.
  const lv::TLocaleDateFormats shortForms{"d-M-yy", "H.m.s t"};
  // A doubled quote inside quotes gives one quote, yyy still writes four digits, and hh writes
  // 13:00 as 01.
  const lv::TLocaleDateFormats quoted{"'It''s' yyy/MM/dd", "hh 'h' mm"};
  // The last case shows this locale written entirely in the fixed form.
  const lv::TLocaleDateFormats withNames{"ddd dd/MM/yyyy", "gg HH:mm:ss"};
  const TDateTime morning = EncodeDateTime({2010, 11, 2, 8, 5, 9});
  const TDateTime afternoon = EncodeDateTime({2003, 4, 5, 13, 0, 7});
  const TDateTime midnight = lv::EncodeDate(2003, 4, 5);
  struct Case {
    const lv::TLocaleDateFormats& locale;
    TDateTime value;
    const char* text;
  };
  const Case cases[] = {
      {none, morning, "2010-11-02 08:05:09"},
      {dayFirst, morning, "02.11.2010 08:05:09"},
      {monthFirst, morning, "11/2/2010 8:05:09 AM"},
      {monthFirst, afternoon, "4/5/2003 1:00:07 PM"},
      {monthFirst, midnight, "4/5/2003 12:00:00 AM"},
      {chinese, afternoon, "2003\u5E744\u67085\u65E5 \u4E0B\u5348 1:00:07"},
      {shortForms, afternoon, "5-4-03 13.0.7 P"},
      {shortForms, morning, "2-11-10 8.5.9 A"},
      {quoted, afternoon, "It's 2003/04/05 01 h 00"},
      {withNames, morning, "2010-11-02 08:05:09"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lv::DateTimeToLocaleText(c.value, c.locale), c.text) << c.locale.shortDate << " " << c.locale.time;
}

#ifdef _WIN32
// What Windows writes for a date and time in a locale's short forms reads
// back with the forms that locale's settings give, day and month in their
// order.
TEST(DateTime, TextsOfWindowsLocalesReadBackWithTheirSettings) {
  const TDateTime value = EncodeDateTime({2011, 4, 3, 20, 48, 3});
  // Every field is zeroed first, so day of week and milliseconds stay 0.
  SYSTEMTIME time{};
  time.wYear = 2011;
  time.wMonth = 4;
  time.wDay = 3;
  time.wHour = 20;
  time.wMinute = 48;
  time.wSecond = 3;
  // locale: nullptr for the user's.
  auto written = [&time](const wchar_t* locale) {
    // Each part fits in 128 wide characters. The date and time are joined with a blank, as
    // DateTimeToLocaleText joins them.
    wchar_t date[128] = {}, clock[128] = {};
    GetDateFormatEx(locale, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
    GetTimeFormatEx(locale, 0, &time, nullptr, clock, 128);
    return lv::WideToUtf8(date) + " " + lv::WideToUtf8(clock);
  };
  // Day 3 and month 4 differ, so reading them in the wrong order gives 4 March and fails.
  for (const char* name : {"en-US", "en-GB", "de-DE", "fr-FR", "nl-NL", "ru-RU", "zh-CN", "zh-TW", "ja-JP", "ko-KR"}) {
    const std::string text = written(lv::Utf8ToWide(name).c_str());
    EXPECT_EQ(lv::TextToDateTime(text, lv::LocaleDateFormats(name)), value) << name << ": " << text;
  }
  const std::string users = written(LOCALE_NAME_USER_DEFAULT);
  EXPECT_EQ(lv::TextToDateTime(users, lv::UserLocaleDateFormats()), value) << users;

  // A default mapper takes the user's locale forms, which the test expects to be non-empty.
  EXPECT_EQ(lv::TSpSqliteMapper().LocaleFormats().shortDate, lv::UserLocaleDateFormats().shortDate);
  EXPECT_FALSE(lv::UserLocaleDateFormats().shortDate.empty());
}

// The forms a locale's settings give write a date and time as Windows writes
// them in that locale, mornings and afternoons alike.
TEST(DateTime, TextsWrittenWithTheSettingsOfWindowsLocalesAreWindowsOwn) {
  // The fields follow SYSTEMTIME order: year, month, day of week, day, hour, minute, second,
  // milliseconds. One time is in the evening and one in the morning, so both markers are written.
  for (const SYSTEMTIME& time : {SYSTEMTIME{2011, 4, 0, 3, 20, 48, 3, 0}, SYSTEMTIME{2009, 12, 0, 31, 9, 5, 7, 0}}) {
    const TDateTime value =
        EncodeDateTime({time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond});
    // locale: nullptr for the user's.
    auto written = [&time](const wchar_t* locale) {
      wchar_t date[128] = {}, clock[128] = {};
      GetDateFormatEx(locale, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr);
      GetTimeFormatEx(locale, 0, &time, nullptr, clock, 128);
      return lv::WideToUtf8(date) + " " + lv::WideToUtf8(clock);
    };
    for (const char* name : {"en-US", "en-GB", "de-DE", "fr-FR", "nl-NL", "ru-RU", "zh-CN", "zh-TW", "ja-JP", "ko-KR"})
      EXPECT_EQ(lv::DateTimeToLocaleText(value, lv::LocaleDateFormats(name)), written(lv::Utf8ToWide(name).c_str()))
          << name;
    EXPECT_EQ(lv::DateTimeToLocaleText(value, lv::UserLocaleDateFormats()), written(LOCALE_NAME_USER_DEFAULT));
  }
}
#endif

class DateTimeInDatabase : public lv::test::SQLiteTestFolder {
protected:
  void SetUp() override {
    SQLiteTestFolder::SetUp();
    // Each test uses a new in-memory database.
    db.SetDatabase(":memory:");
    db.SetConnected(true);
  }
};

TEST_F(DateTimeInDatabase, FormatsTheSQLiteDateTexts) {
  const TDateTime value = EncodeDateTime({2010, 11, 12, 13, 14, 15, 50});
  // dof4, dof7 and dof10 write three-digit milliseconds, so 50 ms is .050. dof12 is the Julian
  // day, which begins at noon, so 13:14:15.050 is 2455513 plus about 0.0516.
  const std::pair<lv::TOutputDateFormat, const char*> cases[] = {
      {lv::dof1, "2010-11-12"},          {lv::dof2, "2010-11-12 13:14"},
      {lv::dof3, "2010-11-12 13:14:15"}, {lv::dof4, "2010-11-12 13:14:15.050"},
      {lv::dof5, "2010-11-12T13:14"},    {lv::dof6, "2010-11-12T13:14:15"},
      {lv::dof7, "2010-11-12T13:14:15.050"}, {lv::dof8, "13:14"},
      {lv::dof9, "13:14:15"},            {lv::dof10, "13:14:15.050"},
      {lv::dof12, "2455513.05156308"},
  };
  for (const auto& [format, text] : cases) EXPECT_EQ(db.FormatSQLiteDateTime(format, value), text) << format;
  EXPECT_THROW(db.FormatSQLiteDateTime(lv::dof11, value), std::invalid_argument);
}

TEST_F(DateTimeInDatabase, SQLiteGivesItsOwnFormsOfDateTexts) {
  using Operation = std::string (lv::TASQLite3DB::*)(const std::string&);
  const std::tuple<Operation, const char*, const char*> cases[] = {
      {&lv::TASQLite3DB::SQLiteDate, "2010-11-12T13:14:15", "2010-11-12"},
      {&lv::TASQLite3DB::SQLiteTime, "2010-11-12 13:14:15.250", "13:14:15"},
      {&lv::TASQLite3DB::SQLiteDateTime, "2010-11-12T13:14", "2010-11-12 13:14:00"},
      {&lv::TASQLite3DB::SQLiteJulianDay, "2000-01-01 12:00", "2451545.0"},
      {&lv::TASQLite3DB::SQLiteDate, "'); drop table x; --", ""},
  };
  // The time form drops the fraction and the datetime form adds :00 seconds. The last case gives
  // empty text for a text that is no date, with the quote and semicolon read as part of the value.
  for (const auto& [operation, text, expected] : cases) EXPECT_EQ((db.*operation)(text), expected) << text;
}

TEST_F(DateTimeInDatabase, DateColumnsAreWrittenAndReadInTheMappersForm) {
  db.ExecuteSQL("create table t(ID integer primary key, Finished datetime, Day date, Note varchar)");
  // The declared type date maps to ftDate, so Day holds only a date.
  mapper.AddMapping("date", lv::ftDate);
  lv::TASQLite3Table table(db);
  table.SetTableName("t");
  const TDateTime value = EncodeDateTime({2010, 11, 12, 13, 14, 15, 250});

  struct Case {
    lv::TSQLiteDateFormat format;
    const char* stored;
    TDateTime read;
  };
  const Case cases[] = {
      {lv::sdfStandard, "2010-11-12 13:14:15|2010-11-12", EncodeDateTime({2010, 11, 12, 13, 14, 15})},
      {lv::sdfSQLite, "2010-11-12 13:14:15.250|2010-11-12", EncodeDateTime({2010, 11, 12, 13, 14, 15})},
  };
  // dof4 includes milliseconds, but only sdfSQLite stores them (.250), while sdfStandard stores
  // whole seconds. In both cases the value read back has no milliseconds.
  mapper.SetOutputDateTimeFormat(lv::dof4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    mapper.SetSQLiteDateFormat(c.format);
    db.ExecuteSQL("delete from t");
    table.Open();
    table.Insert();
    table.FieldByName("Finished").SetAsDateTime(value);
    table.FieldByName("Day").SetAsDateTime(value);
    table.Post();
    EXPECT_EQ(Value("select Finished||'|'||Day from t"), c.stored);
    table.Close();
    table.Open();
    EXPECT_EQ(table.FieldByName("Finished").AsDateTime(), c.read);
    EXPECT_EQ(table.FieldByName("Day").AsDateTime(), lv::EncodeDate(2010, 11, 12));
    EXPECT_EQ(table.FieldByName("Day").AsString(), "2010-11-12");
    table.Close();
  }

  // A text that is no date reads as day 0.
  db.ExecuteSQL("update t set Finished='soon'");
  table.Open();
  // TDateTime() is day 0, midnight of 1899-12-30.
  EXPECT_EQ(table.FieldByName("Finished").AsDateTime(), TDateTime());
  table.Close();

  // A date written under a day-first locale reads as that locale meant it.
  mapper.SetSQLiteDateFormat(lv::sdfStandard);
  // With day-first locale forms, 03/04/2011 in both columns reads as 3 April.
  mapper.SetLocaleFormats({"dd/MM/yyyy", "HH:mm:ss"});
  db.ExecuteSQL("update t set Finished='03/04/2011 20:48:03', Day='03/04/2011'");
  table.Open();
  EXPECT_EQ(table.FieldByName("Finished").AsDateTime(), EncodeDateTime({2011, 4, 3, 20, 48, 3}));
  EXPECT_EQ(table.FieldByName("Day").AsDateTime(), lv::EncodeDate(2011, 4, 3));
}

}  // namespace
