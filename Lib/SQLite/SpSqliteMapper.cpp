/*
 * Maps declared column types to field types through an ordered list of mappings, and supplies the
 * program's default list. MapDeclType scans the list in order, skipping disabled items and names
 * that differ beyond case. Under emAnsi it narrows the wide text types.
 */
#include "SpSqliteMapper.h"

#include "LocaleDates.h"

namespace lv {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded, so any other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// The locale forms are read once here; only SetLocaleFormats changes them later.
TSpSqliteMapper::TSpSqliteMapper() : localeFormats_(UserLocaleDateFormats()) {}

void TSpSqliteMapper::AddMapping(const std::string& dataType, TFieldType fieldType, bool enabled) {
  // The mapping is appended, so an earlier enabled mapping of the same name still wins.
  mappings_.push_back(TMapItem{dataType, fieldType, enabled});
}

TFieldType TSpSqliteMapper::DefaultFieldType() const { return encoding_ == emAnsi ? ftString : ftWideString; }

TFieldType TSpSqliteMapper::MapDeclType(const std::string& name) const {
  for (const TMapItem& item : mappings_) {
    if (!item.Enabled || !SameIgnoringCase(item.DataType, name)) continue;
    // Under emAnsi a "varchar" mapped to ftWideString gives ftString.
    if (encoding_ == emAnsi && item.FieldType == ftWideString) return ftString;
    if (encoding_ == emAnsi && item.FieldType == ftWideMemo) return ftMemo;
    return item.FieldType;
  }
  // This also covers an empty name and a list in which every mapping is disabled.
  return DefaultFieldType();
}

std::vector<TMapItem> ProgramTypeMappings() {
  return {
      {"Boolean", ftBoolean, true},  {"integer", ftInteger, true}, {"varchar", ftWideString, true},
      {"datetime", ftDateTime, true}, {"blob", ftBlob, true},      {"memo", ftBlob, true},
  };
}

}  // namespace lv
