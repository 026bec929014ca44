// One prepared SQLite statement, finalized when the object goes.
#pragma once

#include <string>

#include "SQLiteApi.h"

namespace lv {

// text between two quote characters, each quote inside doubled, so that
// SQL reads it whole as one string ('\'') or one identifier ('"').
std::string QuoteSQL(const std::string& text, char quote);

class TSQLiteStatement {
public:
  TSQLiteStatement() = default;
  // Takes over handle (which may be nullptr), finalized through api. ansi:
  // the statement's names are in the system code page (CodePage.h).
  TSQLiteStatement(const TSQLiteApi& api, sqlite3_stmt* handle, bool ansi = false)
      : api_(&api), handle_(handle), ansi_(ansi) {}
  ~TSQLiteStatement() { Finalize(); }
  TSQLiteStatement(TSQLiteStatement&& other) noexcept;
  TSQLiteStatement& operator=(TSQLiteStatement&& other) noexcept;
  TSQLiteStatement(const TSQLiteStatement&) = delete;
  TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  sqlite3_stmt* Handle() const { return handle_; }

  // Resets and finalizes the statement; SQLite's result of the finalize (the
  // error of a failed last step), SQLITE_OK when nothing was prepared.
  int Finalize();

  int Step() const { return api_->sqlite3_step(handle_); }
  int ParameterCount() const { return api_->sqlite3_bind_parameter_count(handle_); }
  // The name of parameter position (1-based) without its first character
  // (":3" gives "3"); "" for a bare "?".
  std::string ParameterName(int position) const;
  int ColumnCount() const { return api_->sqlite3_column_count(handle_); }
  std::string ColumnName(int column) const;
  // The column's declared type; "" for a column that has none (an expression).
  std::string ColumnDeclType(int column) const;

private:
  const TSQLiteApi* api_ = nullptr;
  sqlite3_stmt* handle_ = nullptr;
  bool ansi_ = false;
};

}  // namespace lv
