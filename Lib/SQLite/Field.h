// One column of a data set: its name, type and size, and the current
// record's value of it.
//
// Fields are made by their data set when it prepares its statement. They stay
// valid while the statement's columns stay the same (a data set prepares
// again on Open, and when its SQL or table name changes). Reading gives the value of the current row, or of the record
// being edited or inserted; writing is allowed only while editing or
// inserting, and converts the value to the field's type.
#pragma once

#include <cstdint>
#include <string>

#include "FieldValue.h"

namespace lv {

class TSQLite3CustomDataset;

class TField {
public:
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  const std::string& FieldName() const { return name_; }
  TFieldType DataType() const { return type_; }
  // The declared length of a text field in characters, which its values are
  // cut to; 0 when the declaration names none, and the text is kept whole.
  int Size() const { return size_; }
  int Precision() const { return precision_; }
  // The position in the data set's field list.
  int Index() const { return index_; }

  // A required field must not be Null when a table posts: ESQLiteError
  // "<name> is required." (code -1). A read-only field opens no blob stream
  // for writing.
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }

  TSQLite3CustomDataset& DataSet() const { return dataset_; }

  const TFieldValue& Value() const;
  bool IsNull() const { return IsNullValue(Value()); }
  std::string AsString() const { return ValueAsString(Value(), type_); }
  std::int64_t AsInteger() const { return ValueAsInteger(Value()); }
  bool AsBoolean() const { return ValueAsBoolean(Value()); }
  TDateTime AsDateTime() const { return ValueAsDateTime(Value()); }
  double AsFloat() const { return ValueAsFloat(Value()); }

  // ESQLiteError "Dataset not in edit or insert mode" unless the data set is
  // editing or inserting.
  void SetValue(const TFieldValue& value);
  void SetAsString(const std::string& value) { SetValue(TFieldValue(std::in_place_type<std::string>, value)); }
  void SetAsInteger(std::int64_t value) { SetValue(TFieldValue(std::in_place_type<std::int64_t>, value)); }
  void SetAsBoolean(bool value) { SetValue(TFieldValue(std::in_place_type<bool>, value)); }
  void SetAsDateTime(TDateTime value) { SetValue(TFieldValue(std::in_place_type<TDateTime>, value)); }
  void SetAsFloat(double value) { SetValue(TFieldValue(std::in_place_type<double>, value)); }
  void Clear() { SetValue(TFieldValue()); }

private:
  friend class TSQLite3CustomDataset;
  TField(TSQLite3CustomDataset& dataset, int index, std::string name, TFieldType type, int size, int precision)
      : dataset_(dataset), index_(index), name_(std::move(name)), type_(type), size_(size), precision_(precision) {}

  TSQLite3CustomDataset& dataset_;
  int index_;
  std::string name_;
  TFieldType type_;
  int size_;
  int precision_;
  bool required_ = false;
  bool readOnly_ = false;
};

}  // namespace lv
