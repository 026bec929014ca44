/*
 * Quotes SQL text and owns one prepared statement handle at a time. A move takes the handle and
 * leaves nullptr behind, so only one object finalizes it. Names come back as UTF-8, converted from
 * the system code page when ansi_ is set.
 */
#include "SQLiteStatement.h"

#include <utility>

#include "CodePage.h"

namespace lv {

std::string QuoteSQL(const std::string& text, char quote) {
  std::string quoted(1, quote);
  for (char c : text) {
    quoted += c;
    // Each quote inside the text is doubled: QuoteSQL("it's", '\'') gives 'it''s'.
    if (c == quote) quoted += quote;
  }
  return quoted + quote;
}

TSQLiteStatement::TSQLiteStatement(TSQLiteStatement&& other) noexcept
    : api_(other.api_), handle_(std::exchange(other.handle_, nullptr)), ansi_(other.ansi_) {}

TSQLiteStatement& TSQLiteStatement::operator=(TSQLiteStatement&& other) noexcept {
  if (this != &other) {
    // The statement held now is finalized before the other one's handle is taken over.
    Finalize();
    api_ = other.api_;
    handle_ = std::exchange(other.handle_, nullptr);
    ansi_ = other.ansi_;
  }
  return *this;
}

int TSQLiteStatement::Finalize() {
  if (handle_ == nullptr) return SQLITE_OK;
  api_->sqlite3_reset(handle_);
  // The handle is set to nullptr as it is passed on, so a second Finalize, or the destructor's,
  // returns SQLITE_OK without calling SQLite.
  return api_->sqlite3_finalize(std::exchange(handle_, nullptr));
}

std::string TSQLiteStatement::ParameterName(int position) const {
  const char* name = api_->sqlite3_bind_parameter_name(handle_, position);
  if (name == nullptr || name[0] == '\0') return {};
  // name + 1 drops the prefix character, so ":id" gives "id".
  return ansi_ ? AnsiToUtf8(name + 1) : std::string(name + 1);
}

std::string TSQLiteStatement::ColumnName(int column) const {
  // In Unicode mode the UTF-16 name is read and converted.
  if (!ansi_) return Utf16ToUtf8(api_->sqlite3_column_name16(handle_, column));
  const char* name = api_->sqlite3_column_name(handle_, column);
  return name != nullptr ? AnsiToUtf8(name) : std::string();
}

std::string TSQLiteStatement::ColumnDeclType(int column) const {
  return Utf16ToUtf8(api_->sqlite3_column_decltype16(handle_, column));
}

}  // namespace lv
