// The connection to one SQLite database file.
//
// Connecting loads the SQLite library by file name (DriverDLL) and binds its
// entry points (SQLiteApi.h), then opens the database; disconnecting closes
// the data sets that use the connection, closes the database and releases the
// library, so the next connect loads it again. The destructor disconnects.
//
// Every statement runs with its values bound as parameters: ExecuteSQL binds
// a parameter named ":n" from item n of a list, QueryFirstValue and the data
// sets bind by position.
//
// Main thread only; nothing is locked. Data sets keep a pointer to their
// connection, which tells them when it closes or goes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DateTime.h"
#include "FieldValue.h"
#include "Params.h"
#include "SQLiteApi.h"
#include "SQLiteStatement.h"
#include "SharedLibrary.h"
#include "SpSqliteMapper.h"

namespace lv {

class TSQLite3CustomDataset;

// A declared column type as a field type, a size and a precision
// (TASQLite3DB::ParseDeclType).
struct TDeclType {
  TFieldType type = ftUnknown;
  int size = 0;
  int precision = 0;
  bool operator==(const TDeclType&) const = default;
};

class TASQLite3DB;

// Notifications of a connection: Sender is the connection.
using TASQLite3NotifyEvent = std::function<void(TASQLite3DB& sender)>;
// Called while SQLite works on a statement; leaving abort non-zero
// interrupts the statement, which then fails with SQLITE_INTERRUPT.
using TASQLite3ProgressEvent = std::function<void(TASQLite3DB& sender, int& abort)>;

// A listener for every statement that finishes on any connection of the
// process: the connection, the statement's text and the time it took in
// nanoseconds. Listeners register with TProfileListeners::Add and are told
// in the order they registered; one that goes must Remove itself.
struct TProfileListener {
  std::function<void(TASQLite3DB& sender, const std::string& sql, std::uint64_t nanoseconds)> OnProfile;
};

class TProfileListeners {
public:
  static void Add(TProfileListener* listener);
  static void Remove(TProfileListener* listener);

private:
  friend class TASQLite3DB;
  static std::vector<TProfileListener*>& List();
};

// The text encoding a connection asks SQLite for right after opening a
// database (PRAGMA encoding); ecAnsi asks for none. SQLite takes it only
// for a new database.
enum TDatabaseEncoding { ecAnsi, ecUtf8, ecUtf16, ecUtf16le, ecUtf16be };

class TASQLite3DB {
public:
  static constexpr int kDefaultMaxStringSize = 8192;

  TASQLite3DB() = default;
  ~TASQLite3DB();
  TASQLite3DB(const TASQLite3DB&) = delete;
  TASQLite3DB& operator=(const TASQLite3DB&) = delete;

  // "DEFAULT", "DEFERRED", "IMMEDIATE" or "EXCLUSIVE": the kind of
  // transaction StartTransaction begins when it is given none.
  const std::string& TransactionType() const { return transactionType_; }
  void SetTransactionType(const std::string& value) { transactionType_ = value; }

  // The database file name, or ":memory:" (in any case). Assigning trims the
  // name and appends the DefaultExt text as stored (nothing while it was
  // never set or read) to a name without an extension.
  const std::string& Database() const { return database_; }
  void SetDatabase(const std::string& value);
  // Reads ".sqb" while empty, storing it.
  const std::string& DefaultExt();
  void SetDefaultExt(const std::string& value) { defaultExt_ = value; }
  // The folder of Database; connecting appends a path separator when it has none.
  const std::string& DefaultDir() const { return defaultDir_; }
  void SetDefaultDir(const std::string& value) { defaultDir_ = value; }
  // The library's file name; reads kDefaultSQLiteLibrary while empty, storing it.
  const std::string& DriverDLL();
  void SetDriverDLL(const std::string& value) { driverDll_ = value; }
  // Connecting fails when the database file does not exist (instead of
  // creating it).
  bool MustExist() const { return mustExist_; }
  void SetMustExist(bool value) { mustExist_ = value; }

  bool Connected() const { return handle_ != nullptr; }
  // Connects or disconnects (see above); connecting fails with ESQLiteError
  // (code -1): "Missing database property", "Database <path> does not
  // exist", "Could not load SQLite library(<DriverDLL>)", the message of a
  // missing entry point, or "Can not open Database <path>".
  void SetConnected(bool value);

  // The assigned mapper, or the connection's own one while none is assigned.
  // An assigned mapper must outlive its use by the connection.
  TSpSqliteMapper& Mapper() { return mapper_ != nullptr ? *mapper_ : ownMapper_; }
  void SetMapper(TSpSqliteMapper* mapper) { mapper_ = mapper; }

  // The size ParseDeclType gives string types declared without a size.
  int MaxStringSize() const { return maxStringSize_; }
  void SetMaxStringSize(int value) { maxStringSize_ = value; }

  // Sent to SQLite right after opening as "Pragma key='...'" (or "Pragma
  // hexkey='...'" with HexPassword), the text quoted as an SQL string, for
  // libraries that encrypt; SQLite itself ignores both. Empty: none is sent.
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& value) { password_ = value; }
  bool HexPassword() const { return hexPassword_; }
  void SetHexPassword(bool value) { hexPassword_ = value; }

  TDatabaseEncoding Encoding() const { return encoding_; }
  void SetEncoding(TDatabaseEncoding value) { encoding_ = value; }

  // Called around opening and closing: BeforeConnect once the library is
  // loaded, AfterConnect once the database is open (before the password and
  // encoding are sent); BeforeDisconnect before the data sets close,
  // AfterDisconnect once the library is released.
  TASQLite3NotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  // Called every kProgressSteps virtual-machine steps of a statement.
  TASQLite3ProgressEvent OnProgress;
  static constexpr int kProgressSteps = 5;
  // Stored only: the progress event always comes every kProgressSteps steps.
  int ProgressCallbackSteps() const { return progressCallbackSteps_; }
  void SetProgressCallbackSteps(int value) { progressCallbackSteps_ = value; }

  // SQLite's version text, read on every connect.
  const std::string& Version() const { return version_; }
  // True while a transaction is open on the database.
  bool InTransaction() const;

  // What follows needs an open connection: ESQLiteError "Database is not
  // connected" (code -1) otherwise. SQLite's failures are ESQLiteError with
  // SQLite's message and code.

  // Runs every statement of sql, discarding rows. A parameter named ":n"
  // (or "?n", "@n", "$n") takes item n of values, 0-based; a bare "?" stays
  // NULL, and so do all parameters when values is nullptr. Returns SQLITE_OK.
  int ExecuteSQL(const std::string& sql, const TParams* values = nullptr);

  // Begins a transaction of type (TransactionType when empty); commits or
  // rolls it back. Each connects first when the connection is closed.
  void StartTransaction(const std::string& type = "");
  void Commit();
  void Rollback();

  // The first column of the first row of a query, with params bound by
  // position, as text; "" when there is no row, the value is NULL or the
  // query fails (it is not reported). Connects first when the connection is
  // closed; a failure to connect is reported.
  std::string QueryFirstValue(const std::string& sql, const TParams* params = nullptr);

  std::int64_t LastInsertRowId() const;

  // A text read from SQLite as UTF-8: as it is, or from the system code
  // page (CodePage.h) when the mapper's Encoding is emAnsi.
  std::string ColumnText(const std::string& text);

  // Prepares the statement that starts at offset in sql and moves offset to
  // the text after it. The statement is empty when only blanks or comments
  // are left.
  TSQLiteStatement PrepareSQL(const std::string& sql, size_t& offset);

  // Binds value at position (1-based) in the form its type gives: NULL for
  // Null; text for the text types; an integer for the integer types and
  // Boolean (1 or 0); a double for ftFloat and ftCurrency; the date text of
  // the mapper (DateToSQL) for the date types; bytes for the blob types.
  // ESQLiteError "Unsupported field type (%s) in field %s" for ftUnknown.
  void BindValue(const TSQLiteStatement& statement, int position, TFieldType type, const TFieldValue& value,
                 const std::string& name);

  // The field type, size and precision of a declared column type, from the
  // mapper: "varchar(255)" gives (ftWideString, 255, 0) with the program's
  // mappings, "numeric(10,2)" (default type, 10, 2), "text" (ftWideString,
  // MaxStringSize, 0). A size that is not a number fails with ESQLiteError
  // "'<text>' is not a valid integer value".
  TDeclType ParseDeclType(const std::string& declType);

  // value in one of the texts of TOutputDateFormat; dof11 fails with
  // std::invalid_argument, dof12 asks SQLite for the Julian day number.
  std::string FormatSQLiteDateTime(TOutputDateFormat format, TDateTime value);
  // SQLite's own forms of a date text: the answers of its date(), time(),
  // datetime() and julianday() for text, "" when SQLite cannot read it.
  std::string SQLiteDate(const std::string& text) { return DateFunction("date", text); }
  std::string SQLiteTime(const std::string& text) { return DateFunction("time", text); }
  std::string SQLiteDateTime(const std::string& text) { return DateFunction("datetime", text); }
  std::string SQLiteJulianDay(const std::string& text) { return DateFunction("julianday", text); }
  // The text a value of a date type is stored as, and the value such a
  // text reads as (0 when it does not read), under the mapper's SQLiteDateFormat.
  std::string DateToSQL(TFieldType type, TDateTime value);
  TDateTime DateFromSQL(TFieldType type, const std::string& text);

  // The open database and the bound entry points, for the data sets.
  sqlite3* Handle() const { return handle_; }
  const TSQLiteApi& Api() const { return api_; }
  void CheckConnected() const;
  // Throws ESQLiteError with SQLite's current message and code (result when
  // the library cannot tell the code).
  [[noreturn]] void RaiseError(int result) const;

private:
  friend class TSQLite3CustomDataset;
  void Attach(TSQLite3CustomDataset* dataset);
  void Detach(TSQLite3CustomDataset* dataset);

  void Connect();
  void Disconnect();
  // The mapper's Encoding is emAnsi: statements, texts bound and read, and
  // names are in the system code page.
  bool Ansi();
  void LoadSQLiteLibrary();
  // "select <function>(?)" with text bound.
  std::string DateFunction(const char* function, const std::string& text);
  // The path Database stands for; adds the separator to DefaultDir.
  std::string DatabasePath();

  std::string transactionType_;
  std::string database_;
  std::string defaultExt_;
  std::string defaultDir_;
  std::string driverDll_;
  bool mustExist_ = false;
  TSpSqliteMapper ownMapper_;
  TSpSqliteMapper* mapper_ = nullptr;
  int maxStringSize_ = kDefaultMaxStringSize;
  std::string password_;
  bool hexPassword_ = false;
  TDatabaseEncoding encoding_ = ecAnsi;
  int progressCallbackSteps_ = 100;
  std::string version_;

  SharedLibrary library_;
  TSQLiteApi api_;
  sqlite3* handle_ = nullptr;
  std::vector<TSQLite3CustomDataset*> datasets_;
};

}  // namespace lv
