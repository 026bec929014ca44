/*
 * Converts a field value into each plain type, with one std::visit visitor per target. The value
 * holds nothing, an integer, a double, a Boolean, text, a TDateTime or bytes. Text is parsed with
 * std::from_chars, which ignores the locale, after spaces are trimmed, and the whole remainder
 * must parse; otherwise ESQLiteError with kLayerError is thrown naming the text. Bytes are read as
 * text made of the same bytes. ValueForType picks a conversion by the group a field type falls in.
 */
#include "FieldValue.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "SQLiteError.h"

namespace lv {

namespace {

// Only the space character is trimmed; a tab or line break stays and then makes parsing fail.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

[[noreturn]] void NotA(const std::string& text, const char* kind) {
  throw ESQLiteError("'" + text + "' is not a valid " + kind, ESQLiteError::kLayerError);
}

std::int64_t TextToInteger(const std::string& text) {
  const std::string_view digits = Trimmed(text);
  std::int64_t result = 0;
  // from_chars takes no leading '+' and reports out-of-range values as errors, so "+5", "" and
  // "99999999999999999999" throw. "  42 " gives 42, and "4 2" stops at the blank and throws.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (error != std::errc{} || end != digits.data() + digits.size()) NotA(text, "integer value");
  return result;
}

double TextToFloat(const std::string& text) {
  const std::string_view digits = Trimmed(text);
  double result = 0;
  // Same rule as for integers, with the decimal point always '.': " 2.5 " gives 2.5, and "2,5"
  // throws.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
  if (error != std::errc{} || end != digits.data() + digits.size()) NotA(text, "floating point value");
  return result;
}

// Only a is lowered, so b must already be lower-case ASCII; "TRUE" matches "true".
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

std::string FloatToText(double value) {
  char text[32];
  // to_chars with no format writes the shortest text that reads back to the same double: 0.1 gives
  // "0.1", and 1e20 gives "1e+20".
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string BytesToText(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

const char* FieldTypeName(TFieldType type) {
  static const char* const kNames[] = {
      "Unknown",  "String",   "Smallint",   "Integer",  "Word",
      "Boolean",  "Float",    "Currency",   "Date",     "Time",
      "DateTime", "Blob",     "Memo",       "Graphic",  "LargeInt",
      "WideString", "WideMemo", "Guid",     "Byte",     "Variant",
  };
  // Ties the table to the last enumerator, ftVariant; a type outside ftUnknown to ftVariant gets
  // "Unknown".
  static_assert(sizeof kNames / sizeof kNames[0] == ftVariant + 1);
  return type >= ftUnknown && type <= ftVariant ? kNames[type] : "Unknown";
}

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftMemo || type == ftGuid || type == ftWideString || type == ftWideMemo;
}

bool IsIntegerType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftByte || type == ftLargeint;
}

bool IsDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }

bool IsBlobType(TFieldType type) { return type == ftBlob || type == ftGraphic || type == ftVariant; }

std::string ValueAsString(const TFieldValue& value, TFieldType type) {
  struct Visitor {
    TFieldType type;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return FloatToText(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(TDateTime v) const {
      // The field's type picks the text: the date alone, the time alone, or both joined by a blank
      // for any other type.
      if (type == ftDate) return DateToText(v);
      if (type == ftTime) return TimeToText(v);
      return DateTimeToText(v);
    }
    std::string operator()(const TBytes& v) const { return BytesToText(v); }
  };
  return std::visit(Visitor{type}, value);
}

std::int64_t ValueAsInteger(const TFieldValue& value) {
  struct Visitor {
    std::int64_t operator()(std::monostate) const { return 0; }
    std::int64_t operator()(std::int64_t v) const { return v; }
    // llround rounds halves away from zero: 2.5 gives 3, and -2.5 gives -3.
    std::int64_t operator()(double v) const { return std::llround(v); }
    std::int64_t operator()(bool v) const { return v ? 1 : 0; }
    std::int64_t operator()(const std::string& v) const { return TextToInteger(v); }
    // Whole days, floored so a value before the epoch counts its own day: -0.25 gives -1.
    std::int64_t operator()(TDateTime v) const { return static_cast<std::int64_t>(std::floor(v.value)); }
    std::int64_t operator()(const TBytes& v) const { return TextToInteger(BytesToText(v)); }
  };
  return std::visit(Visitor{}, value);
}

double ValueAsFloat(const TFieldValue& value) {
  struct Visitor {
    double operator()(std::monostate) const { return 0; }
    double operator()(std::int64_t v) const { return static_cast<double>(v); }
    double operator()(double v) const { return v; }
    double operator()(bool v) const { return v ? 1 : 0; }
    double operator()(const std::string& v) const { return TextToFloat(v); }
    double operator()(TDateTime v) const { return v.value; }
    double operator()(const TBytes& v) const { return TextToFloat(BytesToText(v)); }
  };
  return std::visit(Visitor{}, value);
}

bool ValueAsBoolean(const TFieldValue& value) {
  struct Visitor {
    bool operator()(std::monostate) const { return false; }
    bool operator()(std::int64_t v) const { return v != 0; }
    bool operator()(double v) const { return v != 0; }
    bool operator()(bool v) const { return v; }
    bool operator()(const std::string& v) const {
      const std::string_view word = Trimmed(v);
      // Either word in any letter case after trimming, otherwise a whole number where only 0 is
      // false: " 2 " is true, and "yes" throws.
      if (SameLetters(word, "true")) return true;
      if (SameLetters(word, "false")) return false;
      std::int64_t number = 0;
      const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
      if (error != std::errc{} || end != word.data() + word.size()) NotA(v, "Boolean value");
      return number != 0;
    }
    bool operator()(TDateTime v) const { return v.value != 0; }
    bool operator()(const TBytes& v) const { return (*this)(BytesToText(v)); }
  };
  return std::visit(Visitor{}, value);
}

TDateTime ValueAsDateTime(const TFieldValue& value) {
  struct Visitor {
    TDateTime operator()(std::monostate) const { return TDateTime(); }
    TDateTime operator()(std::int64_t v) const { return TDateTime(static_cast<double>(v)); }
    TDateTime operator()(double v) const { return TDateTime(v); }
    TDateTime operator()(bool v) const { return TDateTime(v ? 1 : 0); }
    TDateTime operator()(const std::string& v) const {
      // Read only in the fixed and common forms, never in a locale's form.
      const std::optional<TDateTime> result = TextToDateTime(v);
      if (!result) NotA(v, "date and time");
      return *result;
    }
    TDateTime operator()(TDateTime v) const { return v; }
    TDateTime operator()(const TBytes& v) const { return (*this)(BytesToText(v)); }
  };
  return std::visit(Visitor{}, value);
}

TFieldValue ValueForType(TFieldType type, const TFieldValue& value, const std::string& fieldName) {
  // A Null value passes through whatever the type, even a type that would otherwise throw below.
  if (IsNullValue(value)) return value;
  // Text fields use ValueAsString with ftDateTime, so a TDateTime becomes "YYYY-MM-DD HH:MM:SS"
  // even at midnight, and an integer 5 becomes "5".
  if (IsTextType(type)) return ValueAsString(value, ftDateTime);
  // Every integer type gets a 64-bit value; no narrower range is checked here.
  if (IsIntegerType(type)) return ValueAsInteger(value);
  if (IsDateType(type)) return ValueAsDateTime(value);
  if (IsBlobType(type)) {
    // Bytes are kept as they are; anything else is stored as the bytes of its text.
    if (const TBytes* bytes = std::get_if<TBytes>(&value)) return *bytes;
    const std::string text = ValueAsString(value, ftDateTime);
    return TBytes(text.begin(), text.end());
  }
  switch (type) {
    case ftBoolean:
      return ValueAsBoolean(value);
    case ftFloat:
    case ftCurrency:
      return ValueAsFloat(value);
    default:
      // Any type in none of the groups, ftUnknown among them, throws naming the type and the
      // field.
      throw ESQLiteError(std::string("Unsupported field type (") + FieldTypeName(type) + ") in field " + fieldName,
                         ESQLiteError::kLayerError);
  }
}

std::string LimitCharacters(std::string text, int characters) {
  // A limit of zero or below keeps the text whole.
  if (characters <= 0) return text;
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == characters) {
      text.resize(i);
      break;
    }
  }
  return text;
}

}  // namespace lv
