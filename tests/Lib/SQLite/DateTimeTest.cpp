#include "DateTime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>

#include "ASQLite3Table.h"
#include "SQLiteTestFolder.h"

namespace {

using lv::EncodeDateTime;
using lv::TDateTime;

TEST(DateTime, CountsDaysSince18991230) {
  EXPECT_EQ(lv::EncodeDate(1899, 12, 30).value, 0);
  EXPECT_EQ(lv::EncodeDate(1900, 1, 1).value, 2);
  EXPECT_EQ(lv::EncodeDate(2000, 1, 1).value, 36526);
  EXPECT_EQ(EncodeDateTime({2000, 1, 1, 12}).value, 36526.5);
  EXPECT_EQ(EncodeDateTime({1899, 12, 29, 6}).value, -0.75);
  EXPECT_THROW(lv::EncodeDate(2011, 2, 29), std::invalid_argument);
  EXPECT_THROW(lv::EncodeTime(24, 0, 0), std::invalid_argument);

  const lv::TDateTimeParts p = lv::DecodeDateTime(EncodeDateTime({2012, 2, 29, 23, 59, 58, 999}));
  EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond),
            std::make_tuple(2012, 2, 29, 23, 59, 58, 999));
  EXPECT_EQ(lv::DecodeDateTime(TDateTime(-0.75)).day, 29);
}

TEST(DateTime, TextsReadBackAsTheirValue) {
  const TDateTime value = EncodeDateTime({2010, 11, 2, 8, 5, 9});
  EXPECT_EQ(lv::DateTimeToText(value), "2010-11-02 08:05:09");
  EXPECT_EQ(lv::DateToText(value), "2010-11-02");
  EXPECT_EQ(lv::TimeToText(value), "08:05:09");
  EXPECT_EQ(lv::TextToDateTime(lv::DateTimeToText(value)), value);
  EXPECT_EQ(lv::TextToDateTime(lv::DateToText(value)), lv::EncodeDate(2010, 11, 2));
  EXPECT_EQ(lv::TextToDateTime(lv::TimeToText(value)), lv::EncodeTime(8, 5, 9));

  struct Case {
    const char* text;
    std::optional<TDateTime> value;
  };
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
  for (const Case& c : cases) EXPECT_EQ(lv::TextToDateTime(c.text), c.value) << c.text;
}

class DateTimeInDatabase : public lv::test::SQLiteTestFolder {
protected:
  void SetUp() override {
    SQLiteTestFolder::SetUp();
    db.SetDatabase(":memory:");
    db.SetConnected(true);
  }
};

TEST_F(DateTimeInDatabase, FormatsTheSQLiteDateTexts) {
  const TDateTime value = EncodeDateTime({2010, 11, 12, 13, 14, 15, 50});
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
  for (const auto& [operation, text, expected] : cases) EXPECT_EQ((db.*operation)(text), expected) << text;
}

TEST_F(DateTimeInDatabase, DateColumnsAreWrittenAndReadInTheMappersForm) {
  db.ExecuteSQL("create table t(ID integer primary key, Finished datetime, Day date, Note varchar)");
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
  EXPECT_EQ(table.FieldByName("Finished").AsDateTime(), TDateTime());
}

}  // namespace
