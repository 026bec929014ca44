// Field types and the values that fields and parameters hold.
//
// A value is Null or one typed value. Each field type keeps its values in one
// form: texts as UTF-8 std::string, the integer types as int64, Boolean as
// bool, Float and Currency as double, the date types as TDateTime and the blob
// types as bytes. Reading a value as another kind converts it; a text that
// does not read as the kind asked for fails with ESQLiteError (code -1).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "DateTime.h"

namespace lv {

// The field types that declared column types map to, by the framework's
// names. ftString and ftWideString, and ftMemo and ftWideMemo, both hold
// UTF-8 text here; the pairs differ only in their names.
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftLargeint,
  ftWideString,
  ftWideMemo,
  ftGuid,
  ftByte,
  ftVariant,
};

// The type's display name ("WideString" for ftWideString).
const char* FieldTypeName(TFieldType type);

using TBytes = std::vector<std::uint8_t>;

// std::monostate is Null.
using TFieldValue = std::variant<std::monostate, std::int64_t, double, bool, std::string, TDateTime, TBytes>;

inline bool IsNullValue(const TFieldValue& value) { return std::holds_alternative<std::monostate>(value); }

bool IsTextType(TFieldType type);     // ftString, ftMemo, ftGuid, ftWideString, ftWideMemo
bool IsIntegerType(TFieldType type);  // ftSmallint, ftInteger, ftWord, ftByte, ftLargeint
bool IsDateType(TFieldType type);     // ftDate, ftTime, ftDateTime
bool IsBlobType(TFieldType type);     // ftBlob, ftGraphic, ftVariant

// Conversions of a value to one kind. Null reads as "", 0, 0.0, false and
// day 0. The type decides the text of a date (DateToText for ftDate,
// TimeToText for ftTime, DateTimeToText otherwise); Booleans read as "True"
// and "False", blobs as their bytes.
std::string ValueAsString(const TFieldValue& value, TFieldType type);
std::int64_t ValueAsInteger(const TFieldValue& value);
double ValueAsFloat(const TFieldValue& value);
bool ValueAsBoolean(const TFieldValue& value);
TDateTime ValueAsDateTime(const TFieldValue& value);

// value in the form that fields of type hold (Null stays Null). ftUnknown
// holds nothing: ESQLiteError "Unsupported field type (Unknown) in field
// <fieldName>".
TFieldValue ValueForType(TFieldType type, const TFieldValue& value, const std::string& fieldName);

// text cut to at most characters UTF-8 characters; 0 keeps it whole.
std::string LimitCharacters(std::string text, int characters);

}  // namespace lv
