// Run-time binding to the SQLite library.
//
// SQLite is not linked to the program: each connection loads the library by
// file name when it connects and binds its entry points by name into its own
// table, so that a missing or incomplete library is an error message instead
// of a program that does not start. The layer calls SQLite only through such
// a table. Each connection has a table of its own, bound from the library it
// loaded itself, so a connection that releases or changes its library never
// pulls the entry points from under another one.
//
// To call a further function, add one line to a list below; the table entry
// gets the function's own type from sqlite3.h.
#pragma once

#include <sqlite3.h>

#include <string>

namespace lv {

class SharedLibrary;

// The file name the library is loaded by when a connection names none.
#ifdef _WIN32
inline constexpr char kDefaultSQLiteLibrary[] = "SQLite3.dll";
#else
inline constexpr char kDefaultSQLiteLibrary[] = "libsqlite3.so.0";
#endif

// X(name, message) per entry point a library must export; binding fails with
// the message (code -1) at the first one that is missing.
#define LV_SQLITE_REQUIRED_FUNCTIONS(X)                                             \
  X(sqlite3_open, "DLL::SQlite3Open not found")                                     \
  X(sqlite3_close, "DLL::SQlite3Close not found")                                   \
  X(sqlite3_exec, "DLL::SQlite3Exe not found")                                      \
  X(sqlite3_libversion, "DLL::SQliteLibversion not found")                          \
  X(sqlite3_errmsg16, "DLL::SQlite3ErrorStringnot found")                           \
  X(sqlite3_get_table, "DLL::SQlite3GetTable not found")                            \
  X(sqlite3_free_table, "DLL::SQlite3FreeTable not found")                          \
  X(sqlite3_free, "DLL::SQlite3FreeMem not found")                                  \
  X(sqlite3_complete, "DLL::SQlite3Complete not found")                             \
  X(sqlite3_last_insert_rowid, "DLL::SQlite3LastInsertRow not found")               \
  X(sqlite3_interrupt, "DLL::SQlite3Cancel not found")                              \
  X(sqlite3_busy_timeout, "DLL::SQlite3Busytimeout not found")                      \
  X(sqlite3_busy_handler, "DLL::SQlite3BusyHandler not found")                      \
  X(sqlite3_changes, "DLL::SQlite3Changes not found")                               \
  X(sqlite3_prepare_v2, "DLL::SQlite3Prepare not found")                            \
  X(sqlite3_prepare16_v2, "DLL::SQlite3Prepare16 not found")                        \
  X(sqlite3_finalize, "DLL::SQlite3Finalize not found")                             \
  X(sqlite3_reset, "DLL::SQlite3Reset not found")                                   \
  X(sqlite3_step, "DLL::SQlite3Step not found")                                     \
  X(sqlite3_column_blob, "DLL::SQlite3ColumnBlob not found")                        \
  X(sqlite3_column_bytes, "DLL::SQlite3ColumnBytes16 not found")                    \
  X(sqlite3_column_count, "DLL::SQlite3ColumnCount not found")                      \
  X(sqlite3_column_decltype16, "DLL::SQlite3ColumnDeclType not found")              \
  X(sqlite3_column_double, "DLL::SQlite3ColumnDouble not found")                    \
  X(sqlite3_column_int, "DLL::SQlite3ColumnInt not found")                          \
  X(sqlite3_column_int64, "DLL::SQlite3ColumnInt64 not found")                      \
  X(sqlite3_column_name, "DLL::SQlite3ColumnName not found")                        \
  X(sqlite3_column_name16, "DLL::SQlite3ColumnName16 not found")                    \
  X(sqlite3_column_text, "DLL::SQlite3ColumnText not found")                        \
  X(sqlite3_column_text16, "DLL::SQlite3ColumnText16 not found")                    \
  X(sqlite3_column_type, "DLL::SQlite3COlumnTypenot found")                         \
  X(sqlite3_bind_blob, "DLL::SQlite3BindBlob not found")                            \
  X(sqlite3_bind_value, "DLL::SQlite3BindValue not found")                          \
  X(sqlite3_bind_int, "DLL::SQlite3BindInt not found")                              \
  X(sqlite3_bind_int64, "DLL::SQlite3BindInt64 not found")                          \
  X(sqlite3_bind_double, "DLL::SQlite3BindDouble not found")                        \
  X(sqlite3_bind_null, "DLL::SQlite3BindNull not found")                            \
  X(sqlite3_bind_text, "DLL::SQlite3BindText not found")                            \
  X(sqlite3_bind_text16, "DLL::SQlite3BindText16 not found")                        \
  X(sqlite3_bind_parameter_count, "DLL::SQlite3BindParameterCount not found")       \
  X(sqlite3_bind_parameter_name, "DLL::SQlite3BindParameterName not found")         \
  X(sqlite3_create_collation, "DLL::SQlite3CreateCollation not found")              \
  X(sqlite3_get_autocommit, "DLL::SQlite3GetAutocommit not found")                  \
  X(sqlite3_profile, "DLL::SQlite3Profile not found")                               \
  X(sqlite3_progress_handler, "DLL::SQlite3ProgressHandler not found")              \
  X(sqlite3_backup_init, "DLL::SQLite3_backup_init not found")

// X(name) per entry point that may be missing (its entry stays nullptr).
#define LV_SQLITE_OPTIONAL_FUNCTIONS(X)                                                        \
  X(sqlite3_open16) X(sqlite3_enable_load_extension) X(sqlite3_errcode) X(sqlite3_backup_step) \
  X(sqlite3_backup_finish) X(sqlite3_backup_remaining) X(sqlite3_backup_pagecount) X(sqlite3_sleep)

// Optional entry points of encrypting builds, which sqlite3.h does not declare.
#define LV_SQLITE_UNTYPED_FUNCTIONS(X) X(sqlite3_rekey) X(sqlite3_genfkey)

using SQLiteUntypedEntry = void (*)();

// One library's entry points: empty until bound, and again after Clear.
struct TSQLiteApi {
#define LV_SQLITE_REQUIRED_ENTRY(name, message) decltype(&::name) name = nullptr;
#define LV_SQLITE_OPTIONAL_ENTRY(name) decltype(&::name) name = nullptr;
#define LV_SQLITE_UNTYPED_ENTRY(name) SQLiteUntypedEntry name = nullptr;
  LV_SQLITE_REQUIRED_FUNCTIONS(LV_SQLITE_REQUIRED_ENTRY)
  LV_SQLITE_OPTIONAL_FUNCTIONS(LV_SQLITE_OPTIONAL_ENTRY)
  LV_SQLITE_UNTYPED_FUNCTIONS(LV_SQLITE_UNTYPED_ENTRY)
#undef LV_SQLITE_REQUIRED_ENTRY
#undef LV_SQLITE_OPTIONAL_ENTRY
#undef LV_SQLITE_UNTYPED_ENTRY

  // Looks every entry point up in library. Throws ESQLiteError (code -1) with
  // the message of the first required entry point that is missing, leaving
  // the table cleared.
  void Bind(const SharedLibrary& library);
  void Clear();
  bool IsBound() const { return sqlite3_open != nullptr; }
};

// A zero-terminated UTF-16 text from SQLite (error messages, declared types)
// as UTF-8; nullptr gives "".
std::string Utf16ToUtf8(const void* text);

}  // namespace lv
