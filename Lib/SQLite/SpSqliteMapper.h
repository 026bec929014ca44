// Which field type a declared column type gives, and in which text forms
// dates and times are written to and read from SQLite.
//
// SQLite columns carry only the declared type text of their table. The
// mapper turns its name ("integer", "varchar", ...) into a field type: the
// first enabled mapping of the same name, compared without regard to case,
// wins; a name no mapping knows gets the default type, a Unicode string.
#pragma once

#include <string>
#include <vector>

#include "DateTime.h"
#include "FieldValue.h"

namespace lv {

// emUnicode: text fields are Unicode strings (ftWideString, ftWideMemo),
// and every text reaches SQLite as UTF-8. emAnsi: the same mappings give
// ftString and ftMemo, and statements, the texts bound and read, and the
// names of columns and parameters are in the system code page (CodePage.h),
// as databases written by programs of that code page hold them.
enum TEncodingMap { emUnicode, emAnsi };

// sdfStandard: dates and times are written in the fixed forms of DateTime.h
// and read in the user's locale forms first (LocaleFormats), then in those
// fixed forms. sdfSQLite: they are written in the Output*Format forms below
// and read after SQLite has normalised them (date(), time(), datetime()).
enum TSQLiteDateFormat { sdfStandard, sdfSQLite };

// The texts of dates and times under sdfSQLite:
//   dof1 YYYY-MM-DD             dof5 YYYY-MM-DDTHH:MM        dof8  HH:MM
//   dof2 YYYY-MM-DD HH:MM       dof6 YYYY-MM-DDTHH:MM:SS     dof9  HH:MM:SS
//   dof3 YYYY-MM-DD HH:MM:SS    dof7 YYYY-MM-DDTHH:MM:SS.zzz dof10 HH:MM:SS.zzz
//   dof4 YYYY-MM-DD HH:MM:SS.zzz
//   dof11 is not supported; dof12 is SQLite's Julian day number of the dof4 text.
enum TOutputDateFormat { dof1, dof2, dof3, dof4, dof5, dof6, dof7, dof8, dof9, dof10, dof11, dof12 };

struct TMapItem {
  std::string DataType;  // the declared type name
  TFieldType FieldType = ftUnknown;
  bool Enabled = true;
};

class TSpSqliteMapper {
public:
  // Takes the forms of the user's locale (LocaleDates.h).
  TSpSqliteMapper();

  const std::vector<TMapItem>& Mappings() const { return mappings_; }
  void SetMappings(std::vector<TMapItem> mappings) { mappings_ = std::move(mappings); }
  void AddMapping(const std::string& dataType, TFieldType fieldType, bool enabled = true);

  TEncodingMap Encoding() const { return encoding_; }
  void SetEncoding(TEncodingMap value) { encoding_ = value; }
  TSQLiteDateFormat SQLiteDateFormat() const { return dateFormat_; }
  void SetSQLiteDateFormat(TSQLiteDateFormat value) { dateFormat_ = value; }
  TOutputDateFormat OutputDateTimeFormat() const { return outputDateTime_; }
  void SetOutputDateTimeFormat(TOutputDateFormat value) { outputDateTime_ = value; }
  TOutputDateFormat OutputDateFormat() const { return outputDate_; }
  void SetOutputDateFormat(TOutputDateFormat value) { outputDate_ = value; }
  TOutputDateFormat OutputTimeFormat() const { return outputTime_; }
  void SetOutputTimeFormat(TOutputDateFormat value) { outputTime_ = value; }

  // The forms of the user's locale in which dates and times are read
  // first: taken when the mapper is made (LocaleDates.h).
  const TLocaleDateFormats& LocaleFormats() const { return localeFormats_; }
  void SetLocaleFormats(TLocaleDateFormats value) { localeFormats_ = std::move(value); }

  // ftWideString under emUnicode, ftString under emAnsi.
  TFieldType DefaultFieldType() const;
  // The field type of a declared type name (see above).
  TFieldType MapDeclType(const std::string& name) const;

private:
  std::vector<TMapItem> mappings_;
  TEncodingMap encoding_ = emUnicode;
  TSQLiteDateFormat dateFormat_ = sdfStandard;
  TOutputDateFormat outputDateTime_ = dof1;
  TOutputDateFormat outputDate_ = dof1;
  TOutputDateFormat outputTime_ = dof1;
  TLocaleDateFormats localeFormats_;
};

// The program's mappings, in this order: "Boolean" Boolean, "integer"
// Integer, "varchar" WideString, "datetime" DateTime, "blob" Blob, "memo"
// Blob. The task database declares its columns with these names.
std::vector<TMapItem> ProgramTypeMappings();

}  // namespace lv
