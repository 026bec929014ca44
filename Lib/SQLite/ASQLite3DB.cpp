/*
 * A connection to an SQLite library loaded at run time. Connect resolves the database path, loads
 * the library and binds its functions, opens the database, and installs progress and profile
 * callbacks. Statements are prepared one by one from a script, with parameters bound by type. Text
 * goes to SQLite as UTF-8, or converted to the code page when the mapper's encoding is ANSI.
 * Disconnect first tells the attached datasets, then closes the handle, clears the bound functions
 * and releases the library. Dates are formatted and parsed according to the mapper's settings.
 */
#include "ASQLite3DB.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "CodePage.h"
#include "SQLite3CustomDataset.h"
#include "SQLiteError.h"

namespace lv {

namespace {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
// On Windows either slash is read as a separator, but only the backslash is ever written.
bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char kPathSeparator = '/';
bool IsPathSeparator(char c) { return c == '/'; }
#endif

constexpr char kMemoryDatabase[] = ":memory:";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters only; other bytes pass through unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), LowerAscii);
  return text;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

// Strips blanks, tabs, CR and LF from both ends; text made only of these gives "".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsMemoryName(const std::string& name) { return Lower(name) == kMemoryDatabase; }

// A dot counts only when no separator follows it. "dir.v1/db" has no extension, while "db.sqb" and
// even "db." have one.
bool HasExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    if (IsPathSeparator(name[i])) return false;
  }
  return true;
}

// std::filesystem takes narrow strings in the ANSI code page on Windows; our
// strings are UTF-8.
std::filesystem::path PathFromUtf8(const std::string& text) {
  // The bytes are copied into a u8string so that the path reads them as UTF-8 whatever the code
  // page is.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A decimal number: a declared type's size or precision, or the number of a
// parameter named ":n".
int DeclaredNumber(const std::string& text) {
  const std::string digits = Trim(text);
  int value = 0;
  // The whole trimmed text must be digits, with an optional '-'. " 12 " gives 12, while "12a",
  // "+5", "" and values beyond int all throw.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
    throw ESQLiteError("'" + text + "' is not a valid integer value", ESQLiteError::kLayerError);
  return value;
}

}  // namespace

std::vector<TProfileListener*>& TProfileListeners::List() {
  // One list for the whole process, shared by every connection and created on first use.
  static std::vector<TProfileListener*> listeners;
  return listeners;
}

void TProfileListeners::Add(TProfileListener* listener) { List().push_back(listener); }

// std::erase removes every entry of this pointer, duplicates included.
void TProfileListeners::Remove(TProfileListener* listener) { std::erase(List(), listener); }

TASQLite3DB::~TASQLite3DB() {
  // What the events would reach may be gone already.
  BeforeDisconnect = AfterDisconnect = nullptr;
  // Datasets get ConnectionClosing inside Disconnect, then ConnectionGone here, since this object
  // is going away.
  Disconnect();
  for (TSQLite3CustomDataset* dataset : datasets_) dataset->ConnectionGone();
}

void TASQLite3DB::SetDatabase(const std::string& value) {
  database_ = Trim(value);
  // With defaultExt_ ".sqb", " data " becomes "data.sqb", while "data.db" and ":MEMORY:" stay as
  // they are.
  if (!database_.empty() && !HasExtension(database_) && !IsMemoryName(database_)) database_ += defaultExt_;
}

const std::string& TASQLite3DB::DefaultExt() {
  if (defaultExt_.empty()) defaultExt_ = ".sqb";
  return defaultExt_;
}

const std::string& TASQLite3DB::DriverDLL() {
  if (driverDll_.empty()) driverDll_ = kDefaultSQLiteLibrary;
  return driverDll_;
}

void TASQLite3DB::SetConnected(bool value) {
  if (value)
    Connect();
  else
    Disconnect();
}

std::string TASQLite3DB::DatabasePath() {
  // The in-memory name never gets a directory.
  if (IsMemoryName(database_)) return database_;
  if (!defaultDir_.empty()) {
    // The separator is appended to defaultDir_ itself. "C:\db" with "x.sqb" gives "C:\db\x.sqb".
    // defaultDir_ comes first even when database_ holds a path of its own.
    if (!IsPathSeparator(defaultDir_.back())) defaultDir_ += kPathSeparator;
    return defaultDir_ + database_;
  }
  // A name with any separator is used as given, whether relative or absolute; a bare name is
  // joined to the current directory.
  if (std::any_of(database_.begin(), database_.end(), IsPathSeparator)) return database_;
  return Utf8FromPath(std::filesystem::current_path()) + kPathSeparator + database_;
}

void TASQLite3DB::LoadSQLiteLibrary() {
  if (!library_.Load(DriverDLL()))
    throw ESQLiteError("Could not load SQLite library(" + DriverDLL() + ")", ESQLiteError::kLayerError);
  try {
    // Bind throws ESQLiteError when the library lacks the functions it needs.
    api_.Bind(library_);
  } catch (const ESQLiteError&) {
    // Released again, so that the next connect tries the library afresh.
    library_.Free();
    throw;
  }
}

void TASQLite3DB::Connect() {
  if (Connected()) return;
  if (database_.empty()) throw ESQLiteError("Missing database property", ESQLiteError::kLayerError);
  const std::string path = DatabasePath();
  const bool memory = IsMemoryName(database_);
  std::error_code ignored;
  // Only when mustExist_ is set. A filesystem error counts as "does not exist".
  if (!memory && mustExist_ && !std::filesystem::exists(PathFromUtf8(path), ignored))
    throw ESQLiteError("Database " + path + " does not exist", ESQLiteError::kLayerError);
  if (!api_.IsBound()) LoadSQLiteLibrary();
  version_ = api_.sqlite3_libversion();
  // BeforeConnect runs after the library is bound but before the database is opened.
  if (BeforeConnect) BeforeConnect(*this);

  // SQLite takes only the lower-case name as the in-memory database.
  sqlite3* handle = nullptr;
  const int result = api_.sqlite3_open(memory ? kMemoryDatabase : path.c_str(), &handle);
  if (result != SQLITE_OK) {
    // sqlite3_open can hand back a handle even when it fails, and that handle still has to be
    // closed.
    if (handle != nullptr) api_.sqlite3_close(handle);
    throw ESQLiteError("Can not open Database " + path, ESQLiteError::kLayerError);
  }
  handle_ = handle;
  try {
    if (AfterConnect) AfterConnect(*this);
    if (!password_.empty())
      ExecuteSQL((hexPassword_ ? "Pragma hexkey=" : "Pragma key=") + QuoteSQL(password_, '\''));
    static constexpr const char* kEncodingNames[] = {"", "UTF-8", "UTF-16", "UTF-16le", "UTF-16be"};
    if (encoding_ != ecAnsi) ExecuteSQL(std::string("PRAGMA encoding = \"") + kEncodingNames[encoding_] + "\"");
    // Loading extensions stays off (SQLite's default; sqlite3_enable_load_extension
    // is never called): a statement could otherwise load any library into the
    // program with load_extension(), and nothing here needs one.

  } catch (...) {
    // A failure in AfterConnect, the key or the encoding closes the handle so that Connected() is
    // false again. The library stays loaded.
    api_.sqlite3_close(handle_);
    handle_ = nullptr;
    throw;
  }
  // SQLite calls this every kProgressSteps virtual machine steps. When OnProgress sets abort to a
  // nonzero value, SQLite interrupts the running statement. The handler holds this, so the handle
  // must be closed before the object dies, which the destructor's Disconnect does.
  api_.sqlite3_progress_handler(
      handle_, kProgressSteps,
      [](void* connection) {
        auto& db = *static_cast<TASQLite3DB*>(connection);
        int abort = 0;
        if (db.OnProgress) db.OnProgress(db, abort);
        return abort;
      },
      this);
  // SQLite calls this with each finished statement's text and its run time in nanoseconds. A null
  // text reaches listeners as "".
  api_.sqlite3_profile(
      handle_,
      [](void* connection, const char* sql, sqlite3_uint64 nanoseconds) {
        auto& db = *static_cast<TASQLite3DB*>(connection);
        // A copy: a listener may register or remove listeners.
        const std::vector<TProfileListener*> listeners = TProfileListeners::List();
        for (TProfileListener* listener : listeners) {
          if (listener->OnProfile) listener->OnProfile(db, sql != nullptr ? sql : "", nanoseconds);
        }
      },
      this);
}

void TASQLite3DB::Disconnect() {
  if (!Connected()) return;
  // The order is BeforeDisconnect, then datasets, close, unbind, release and AfterDisconnect. The
  // datasets must finalize while the library is still loaded.
  if (BeforeDisconnect) BeforeDisconnect(*this);
  // Statements still prepared would keep the database open and point into
  // the library released below.
  for (TSQLite3CustomDataset* dataset : datasets_) dataset->ConnectionClosing();
  api_.sqlite3_close(handle_);
  handle_ = nullptr;
  api_.Clear();
  library_.Free();
  if (AfterDisconnect) AfterDisconnect(*this);
}

void TASQLite3DB::Attach(TSQLite3CustomDataset* dataset) { datasets_.push_back(dataset); }

void TASQLite3DB::Detach(TSQLite3CustomDataset* dataset) { std::erase(datasets_, dataset); }

// SQLite reports autocommit as 0 while a transaction is open.
bool TASQLite3DB::InTransaction() const { return Connected() && api_.sqlite3_get_autocommit(handle_) == 0; }

void TASQLite3DB::CheckConnected() const {
  if (!Connected()) throw ESQLiteError("Database is not connected", ESQLiteError::kLayerError);
}

void TASQLite3DB::RaiseError(int result) const {
  // The message is read as UTF-16 and converted. The extended code from sqlite3_errcode is
  // preferred when it is bound; otherwise the step's own result code is used.
  std::string message = Utf16ToUtf8(api_.sqlite3_errmsg16(handle_));
  const int code = api_.sqlite3_errcode != nullptr ? api_.sqlite3_errcode(handle_) : result;
  throw ESQLiteError(message, code);
}

bool TASQLite3DB::Ansi() { return Mapper().Encoding() == emAnsi; }

std::string TASQLite3DB::ColumnText(const std::string& text) { return Ansi() ? AnsiToUtf8(text) : text; }

// Prepares the statement that starts at byte offset of sql and moves offset past it. Calling this
// in a loop walks a script statement by statement; offset reaches sql.size() once only blanks or
// comments remain.
TSQLiteStatement TASQLite3DB::PrepareSQL(const std::string& sql, size_t& offset) {
  CheckConnected();
  const bool ansi = Ansi();
  // In ANSI mode only the rest of the text is converted, so SQLite's tail is measured in code-page
  // bytes.
  const std::string rest = ansi ? Utf8ToAnsi(sql.substr(offset)) : std::string();
  const char* start = ansi ? rest.c_str() : sql.c_str() + offset;
  const int length = static_cast<int>(ansi ? rest.size() : sql.size() - offset);
  const char* tail = nullptr;
  sqlite3_stmt* handle = nullptr;
  const int result = api_.sqlite3_prepare_v2(handle_, start, length, &handle, &tail);
  if (result != SQLITE_OK) RaiseError(result);
  // A null handle means only blanks or comments were left, so offset jumps to the end.
  if (handle == nullptr || tail == nullptr) {
    offset = sql.size();
  } else if (!ansi) {
    offset += static_cast<size_t>(tail - start);
  } else {
    // The statement's length in the code page, counted back in UTF-8
    // characters, each converted on its own.
    const auto used = static_cast<size_t>(tail - start);
    size_t converted = 0;
    while (offset < sql.size() && converted < used) {
      size_t next = offset + 1;
      while (next < sql.size() && (static_cast<unsigned char>(sql[next]) & 0xC0) == 0x80) ++next;
      converted += Utf8ToAnsi(sql.substr(offset, next - offset)).size();
      offset = next;
    }
  }
  return TSQLiteStatement(api_, handle, ansi);
}

// Runs each statement of sql in turn. A named parameter's name is read as a decimal index into
// values; parameters with no name, or with no values given, stay unbound, and SQLite treats them
// as NULL.
int TASQLite3DB::ExecuteSQL(const std::string& sql, const TParams* values) {
  CheckConnected();
  size_t offset = 0;
  while (offset < sql.size()) {
    TSQLiteStatement statement = PrepareSQL(sql, offset);
    if (!statement) break;  // only blanks or comments were left
    for (int position = 1, count = statement.ParameterCount(); position <= count; ++position) {
      const std::string name = statement.ParameterName(position);
      if (name.empty() || values == nullptr) continue;
      const TParam& value = (*values)[DeclaredNumber(name)];
      BindValue(statement, position, value.DataType(), value.Value(), value.Name());
    }
    int result = statement.Step();
    while (result == SQLITE_ROW) result = statement.Step();
    if (result != SQLITE_DONE) RaiseError(result);
    result = statement.Finalize();
    if (result != SQLITE_OK) RaiseError(result);
  }
  // Errors are thrown, so a return always means SQLITE_OK.
  return SQLITE_OK;
}

void TASQLite3DB::StartTransaction(const std::string& type) {
  if (!Connected()) Connect();
  // The kind is matched without regard to case. Any other kind gives a plain "begin", which SQLite
  // runs as deferred.
  const std::string kind = Upper(type.empty() ? transactionType_ : type);
  if (kind == "DEFERRED")
    ExecuteSQL("begin deferred transaction");
  else if (kind == "IMMEDIATE")
    ExecuteSQL("begin immediate transaction");
  else if (kind == "EXCLUSIVE")
    ExecuteSQL("begin exclusive transaction");
  else
    ExecuteSQL("begin transaction");
}

void TASQLite3DB::Commit() {
  if (!Connected()) Connect();
  ExecuteSQL("commit transaction");
}

void TASQLite3DB::Rollback() {
  if (!Connected()) Connect();
  ExecuteSQL("rollback transaction");
}

std::string TASQLite3DB::QueryFirstValue(const std::string& sql, const TParams* params) {
  // Connect is outside the try, so a failed connect still throws.
  if (!Connected()) Connect();
  try {
    size_t offset = 0;
    TSQLiteStatement statement = PrepareSQL(sql, offset);
    if (!statement) return {};
    // Parameters bind by position, up to the smaller of the two counts; extra values are ignored.
    for (int i = 0; params != nullptr && i < params->Count() && i < statement.ParameterCount(); ++i)
      BindValue(statement, i + 1, (*params)[i].DataType(), (*params)[i].Value(), (*params)[i].Name());
    // No row, no column, a NULL value or any ESQLiteError all give "".
    if (statement.Step() != SQLITE_ROW || statement.ColumnCount() == 0) return {};
    const auto* text = api_.sqlite3_column_text(statement.Handle(), 0);
    if (text == nullptr) return {};
    // sqlite3_column_bytes is called after sqlite3_column_text, so the length matches the text
    // just fetched.
    return ColumnText(std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(api_.sqlite3_column_bytes(statement.Handle(), 0))));
  } catch (const ESQLiteError&) {
    // A query that fails finds nothing; its callers ask "is there one?".
    return {};
  }
}

std::int64_t TASQLite3DB::LastInsertRowId() const {
  CheckConnected();
  return api_.sqlite3_last_insert_rowid(handle_);
}

void TASQLite3DB::BindValue(const TSQLiteStatement& statement, int position, TFieldType type,
                            const TFieldValue& value, const std::string& name) {
  sqlite3_stmt* handle = statement.Handle();
  auto bindText = [&](const std::string& utf8) {
    const std::string text = Ansi() ? Utf8ToAnsi(utf8) : utf8;
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because text is destroyed when
    // the lambda returns.
    return api_.sqlite3_bind_text(handle, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  };
  int result = SQLITE_OK;
  // Null is checked first, so a null value binds NULL whatever its field type.
  if (IsNullValue(value)) {
    result = api_.sqlite3_bind_null(handle, position);
  } else if (IsTextType(type)) {
    result = bindText(ValueAsString(value, type));
  } else if (IsIntegerType(type)) {
    result = api_.sqlite3_bind_int64(handle, position, ValueAsInteger(value));
  } else if (type == ftBoolean) {
    result = api_.sqlite3_bind_int(handle, position, ValueAsBoolean(value) ? 1 : 0);
  } else if (type == ftFloat || type == ftCurrency) {
    result = api_.sqlite3_bind_double(handle, position, ValueAsFloat(value));
  } else if (IsDateType(type)) {
    // Dates are bound as text in the form DateToSQL picks from the mapper.
    result = bindText(DateToSQL(type, ValueAsDateTime(value)));
  } else if (IsBlobType(type)) {
    const TFieldValue bytes = ValueForType(type, value, name);
    const TBytes& data = std::get<TBytes>(bytes);
    // An empty blob needs a non-null pointer, or SQLite stores NULL.
    static const std::uint8_t kNothing = 0;
    result = api_.sqlite3_bind_blob(handle, position, data.empty() ? &kNothing : data.data(),
                                    static_cast<int>(data.size()), SQLITE_TRANSIENT);
  } else {
    // Any other field type throws, naming the type and the field.
    throw ESQLiteError(std::string("Unsupported field type (") + FieldTypeName(type) + ") in field " + name,
                       ESQLiteError::kLayerError);
  }
  if (result != SQLITE_OK) RaiseError(result);
}

// "varchar(20)" maps "varchar" with size 20. "numeric(10,2)" and "numeric(10.2)" give size 10 and
// precision 2. Without parentheses the size comes from the type alone. Names are lowered before
// the lookup.
TDeclType TASQLite3DB::ParseDeclType(const std::string& declType) {
  const TSpSqliteMapper& mapper = Mapper();
  TDeclType result{mapper.DefaultFieldType(), 0, 0};
  const size_t open = declType.find('(');
  if (open == std::string::npos) {
    result.type = mapper.MapDeclType(Lower(declType));
    switch (result.type) {
      case ftString:
      case ftWideString:
        result.size = maxStringSize_;
        break;
      case ftFloat:
      case ftLargeint:
        result.size = 12;
        break;
      case ftCurrency:
        result.size = 10;
        break;
      case ftDateTime:
        result.size = 24;
        break;
      default:
        break;
    }
    return result;
  }
  const size_t close = declType.find(')', open);
  // An unclosed "(" keeps the mapper's default type with size and precision 0.
  if (close == std::string::npos) return result;
  const std::string inside = declType.substr(open + 1, close - open - 1);
  size_t separator = inside.find('.');
  // '.' is looked for first, then ','.
  if (separator == std::string::npos) separator = inside.find(',');
  if (separator != std::string::npos) {
    result.size = DeclaredNumber(inside.substr(0, separator));
    result.precision = DeclaredNumber(inside.substr(separator + 1));
  } else {
    result.size = DeclaredNumber(inside);
  }
  // The name is looked up as written before "(", blanks included.
  result.type = mapper.MapDeclType(Lower(declType.substr(0, open)));
  // ftLargeint is always given size 12, whatever size was declared.
  if (result.type == ftLargeint) result.size = 12;
  return result;
}

std::string TASQLite3DB::FormatSQLiteDateTime(TOutputDateFormat format, TDateTime value) {
  const TDateTimeParts p = DecodeDateTime(value);
  char date[48], hm[32], hms[48], hmsz[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.year, p.month, p.day);
  std::snprintf(hm, sizeof hm, "%02d:%02d", p.hour, p.minute);
  std::snprintf(hms, sizeof hms, "%s:%02d", hm, p.second);
  // Three digits always: SQLite reads ".05" as 500 ms.
  std::snprintf(hmsz, sizeof hmsz, "%s.%03d", hms, p.millisecond);
  // dof1 is the date only; dof2 to dof4 join date and time with a space; dof5 to dof7 join them
  // with "T"; dof8 to dof10 are time only. The time part grows from minutes to seconds to
  // milliseconds, so 9:05:03.007 under dof10 gives "09:05:03.007".
  switch (format) {
    case dof1:
      return date;
    case dof2:
      return std::string(date) + " " + hm;
    case dof3:
      return std::string(date) + " " + hms;
    case dof4:
      return std::string(date) + " " + hmsz;
    case dof5:
      return std::string(date) + "T" + hm;
    case dof6:
      return std::string(date) + "T" + hms;
    case dof7:
      return std::string(date) + "T" + hmsz;
    case dof8:
      return hm;
    case dof9:
      return hms;
    case dof10:
      return hmsz;
    case dof12:
      // The full date and time text is handed to SQLiteJulianDay.
      return SQLiteJulianDay(std::string(date) + " " + hmsz);
    case dof11:
      break;
  }
  // dof11, and any value not listed above, ends up here.
  throw std::invalid_argument("date format dof11 is not supported");
}

std::string TASQLite3DB::DateToSQL(TFieldType type, TDateTime value) {
  const TSpSqliteMapper& mapper = Mapper();
  // The sdfSQLite setting uses the mapper's three output formats; any other setting uses the plain
  // text conversions.
  if (mapper.SQLiteDateFormat() == sdfSQLite) {
    if (type == ftDate) return FormatSQLiteDateTime(mapper.OutputDateFormat(), value);
    if (type == ftTime) return FormatSQLiteDateTime(mapper.OutputTimeFormat(), value);
    return FormatSQLiteDateTime(mapper.OutputDateTimeFormat(), value);
  }
  if (type == ftDate) return DateToText(value);
  if (type == ftTime) return TimeToText(value);
  return DateTimeToText(value);
}

std::string TASQLite3DB::DateFunction(const char* function, const std::string& text) {
  TParams params;
  params.Add(TParam("", ftWideString, text));
  // The text is bound as a single wide-string parameter. When the query fails, the result is ""
  // through QueryFirstValue.
  return QueryFirstValue(std::string("select ") + function + "(?)", &params);
}

TDateTime TASQLite3DB::DateFromSQL(TFieldType type, const std::string& text) {
  std::string normal = text;
  if (Mapper().SQLiteDateFormat() == sdfSQLite)
    normal = type == ftDate ? SQLiteDate(text) : type == ftTime ? SQLiteTime(text) : SQLiteDateTime(text);
  return TextToDateTime(normal, Mapper().LocaleFormats()).value_or(TDateTime());
}

}  // namespace lv
