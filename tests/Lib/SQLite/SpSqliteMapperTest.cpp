/*
 * Tests check how declared SQLite column types become field types. The mapper resolves a type name
 * through its enabled mappings and falls back to a default type. The connection's ParseDeclType
 * also reads a size and a precision from the parenthesised part. An opened query then gives each
 * field its mapped type. Mappings must be set on the mapper before parsing, and switching to ANSI
 * encoding narrows the wide types.
 */
#include "SpSqliteMapper.h"

#include <gtest/gtest.h>

#include "ASQLite3Query.h"
#include "SQLiteError.h"
#include "SQLiteTestFolder.h"

namespace {

using lv::TDeclType;

TEST(SpSqliteMapper, MapsNamesByTheFirstEnabledMapping) {
  lv::TSpSqliteMapper mapper;
  EXPECT_EQ(mapper.MapDeclType("integer"), lv::ftWideString);  // no mappings: the default
  mapper.SetMappings(lv::ProgramTypeMappings());
  EXPECT_EQ(mapper.MapDeclType("INTEGER"), lv::ftInteger);
  EXPECT_EQ(mapper.MapDeclType("boolean"), lv::ftBoolean);

  // The entry with false is disabled. Matching ignores case, so the enabled "Integer" entry wins
  // and gives ftSmallint.
  std::vector<lv::TMapItem> mappings = {{"integer", lv::ftLargeint, false}, {"Integer", lv::ftSmallint}};
  mapper.SetMappings(mappings);
  EXPECT_EQ(mapper.MapDeclType("integer"), lv::ftSmallint);
  // With both entries disabled, nothing matches and the default type is returned.
  mappings[1].Enabled = false;
  mapper.SetMappings(mappings);
  EXPECT_EQ(mapper.MapDeclType("integer"), lv::ftWideString);

  mapper.SetMappings({{"varchar", lv::ftWideString}, {"notes", lv::ftWideMemo}});
  // Under ANSI, the default and each wide type turn into their narrow forms: ftWideString becomes
  // ftString and ftWideMemo becomes ftMemo.
  mapper.SetEncoding(lv::emAnsi);
  EXPECT_EQ(mapper.DefaultFieldType(), lv::ftString);
  EXPECT_EQ(mapper.MapDeclType("varchar"), lv::ftString);
  EXPECT_EQ(mapper.MapDeclType("notes"), lv::ftMemo);
}

class SpSqliteMapperWithConnection : public lv::test::SQLiteTestFolder {};

TEST_F(SpSqliteMapperWithConnection, DeclaredTypesGiveTypeSizeAndPrecision) {
  struct Case {
    const char* declared;
    TDeclType parsed;
  };
  // A size in parentheses sets Size, and a comma or a dot separates the precision. Names without a
  // mapping get the default type. Text types without a size take the maximum string size, 8192
  // here. An unclosed parenthesis leaves the size at 0.
  const Case cases[] = {
      {"INTEGER", {lv::ftInteger, 0, 0}},
      {"Boolean", {lv::ftBoolean, 0, 0}},
      {"memo", {lv::ftBlob, 0, 0}},
      {"BLOB", {lv::ftBlob, 0, 0}},
      {"datetime", {lv::ftDateTime, 24, 0}},
      {"text", {lv::ftWideString, 8192, 0}},
      {"string", {lv::ftWideString, 8192, 0}},
      {"varchar(255)", {lv::ftWideString, 255, 0}},
      {"numeric(10,2)", {lv::ftWideString, 10, 2}},
      {"decimal(10.4)", {lv::ftWideString, 10, 4}},
      {"integer(4)", {lv::ftInteger, 4, 0}},
      {"varchar (30)", {lv::ftWideString, 30, 0}},  // the blank is part of the name: the default type
      {"varchar(30", {lv::ftWideString, 0, 0}},
  };
  mapper.SetMappings(lv::ProgramTypeMappings());
  for (const Case& c : cases) EXPECT_EQ(db.ParseDeclType(c.declared), c.parsed) << c.declared;

  // Added types carry their own sizes. A largeint gets 12 even when 20 is declared, while
  // "integer(4)" keeps its 4.
  mapper.AddMapping("double", lv::ftFloat);
  mapper.AddMapping("money", lv::ftCurrency);
  mapper.AddMapping("bigint", lv::ftLargeint);
  EXPECT_EQ(db.ParseDeclType("double"), (TDeclType{lv::ftFloat, 12, 0}));
  EXPECT_EQ(db.ParseDeclType("money"), (TDeclType{lv::ftCurrency, 10, 0}));
  EXPECT_EQ(db.ParseDeclType("bigint(20)"), (TDeclType{lv::ftLargeint, 12, 0}));
  // Text types take the new maximum, so "text" now gets size 100.
  db.SetMaxStringSize(100);
  EXPECT_EQ(db.ParseDeclType("text"), (TDeclType{lv::ftWideString, 100, 0}));

  // A size that is not a number raises ESQLiteError rather than falling back.
  try {
    db.ParseDeclType("varchar(long)");
    FAIL() << "parsed";
  } catch (const lv::ESQLiteError& error) {
    EXPECT_EQ(std::string(error.what()), "'long' is not a valid integer value");
  }
}

TEST_F(SpSqliteMapperWithConnection, FieldsOfATableTakeTheMappedTypes) {
  Connect();
  db.ExecuteSQL(
      "create table conversions(ID integer primary key, Converting Boolean, ConvertSettings varchar,"
      " ConvertedDate datetime, CategoryId integer, Log memo, Rate numeric(10,3), Name varchar(40));"
      "insert into conversions values(5, 1, 'x', '2010-11-12 13:14:15', 2, 'log', 2.5, 'n')");
  lv::TASQLite3Query query(db);
  // The count(*) column has no declared type, so it gets the default type; this gives the ninth
  // field.
  query.SetSQL("select *, count(*) as Total from conversions");
  query.Open();
  struct Case {
    const char* field;
    lv::TFieldType type;
    int size;
    const char* text;
  };
  const Case cases[] = {
      {"ID", lv::ftInteger, 0, "5"},
      {"Converting", lv::ftBoolean, 0, "True"},
      {"ConvertSettings", lv::ftWideString, 0, "x"},
      {"ConvertedDate", lv::ftDateTime, 0, "2010-11-12 13:14:15"},
      {"CategoryId", lv::ftInteger, 0, "2"},
      {"Log", lv::ftBlob, 0, "log"},
      {"Rate", lv::ftWideString, 10, "2.5"},
      {"Name", lv::ftWideString, 40, "n"},
      {"Total", lv::ftWideString, 0, "1"},  // no declared type: read as "string"
  };
  ASSERT_EQ(query.FieldCount(), static_cast<int>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const lv::TField& field = query.FieldByName(c.field);
    EXPECT_EQ(field.DataType(), c.type);
    EXPECT_EQ(field.Size(), c.size);
    EXPECT_EQ(field.AsString(), c.text);
  }
  // Values read through the default or datetime types still convert: "1" becomes 1, and the stored
  // text becomes a date-time value.
  EXPECT_EQ(query.FieldByName("Total").AsInteger(), 1);
  EXPECT_EQ(query.FieldByName("ConvertedDate").AsDateTime(), lv::EncodeDateTime({2010, 11, 12, 13, 14, 15}));
}

}  // namespace
