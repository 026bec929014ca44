// Statement parameters: a name, a type and a value each.
//
// A query makes one parameter per parameter of its SQL text, in order, and
// binds them by position; the connection binds a parameter named ":n" from
// item n of a list. Every value reaches SQLite as a bound parameter, never
// as part of the SQL text, in the form its type gives (TASQLite3DB::BindValue).
#pragma once

#include <string>
#include <vector>

#include "FieldValue.h"

namespace lv {

class TParam {
public:
  TParam() = default;
  explicit TParam(std::string name) : name_(std::move(name)) {}
  TParam(std::string name, TFieldType dataType, TFieldValue value)
      : name_(std::move(name)), dataType_(dataType), value_(std::move(value)) {}

  // The SQL parameter's name without its first character (":id" gives "id",
  // a bare "?" gives "").
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  TFieldType DataType() const { return dataType_; }
  const TFieldValue& Value() const { return value_; }
  bool IsNull() const { return IsNullValue(value_); }

  void Clear() { value_ = std::monostate{}; }
  void SetAsString(const std::string& value) { Set(ftWideString, value); }
  void SetAsInteger(std::int64_t value) { Set(ftLargeint, value); }
  void SetAsFloat(double value) { Set(ftFloat, value); }
  void SetAsBoolean(bool value) { Set(ftBoolean, value); }
  void SetAsDateTime(TDateTime value) { Set(ftDateTime, value); }
  void SetAsBlob(const TBytes& value) { Set(ftBlob, value); }

  std::string AsString() const { return ValueAsString(value_, dataType_); }

private:
  template <typename T>
  void Set(TFieldType type, const T& value) {
    dataType_ = type;
    value_.emplace<T>(value);
  }

  std::string name_;
  TFieldType dataType_ = ftUnknown;
  TFieldValue value_;
};

class TParams {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  // ESQLiteError "List index out of bounds (<index>)" outside 0 .. Count() - 1.
  TParam& operator[](int index);
  const TParam& operator[](int index) const;
  TParam& Add(TParam param);
  void Clear() { items_.clear(); }
  // Count() parameters named names, in this order; those that were there
  // before keep their values.
  void Resize(const std::vector<std::string>& names);

private:
  std::vector<TParam> items_;
};

}  // namespace lv
