#include "PersistentManager.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <ctime>
#include <filesystem>
#include <source_location>
#include <system_error>

#include "FileReplace.h"
#include "PropertyXml.h"
#include "SQLiteError.h"
#include "SQLiteTransaction.h"

namespace lv {

namespace {

TTaskDatabase* database = nullptr;

void Check(bool condition, std::source_location where = std::source_location::current()) {
  if (!condition)
    throw EPersistentAssertion("Assertion failed (PersistentManager, line " + std::to_string(where.line()) + ")");
}

TTaskDatabase& Db(std::source_location where = std::source_location::current()) {
  Check(database != nullptr, where);
  return *database;
}

std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Whether the file is there; true when the file system cannot tell.
bool FileIsThere(const std::string& fileName) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(fileName), error);
  if (status.type() == std::filesystem::file_type::not_found) return false;
  return !error || status.type() != std::filesystem::file_type::none;
}

// The number of tables of the database; SQLite's failure (a file that is no
// database) is reported.
int TableCount(TASQLite3DB& db) {
  size_t offset = 0;
  TSQLiteStatement statement = db.PrepareSQL("select count(*) from sqlite_master where type='table'", offset);
  const int result = statement.Step();
  if (result != SQLITE_ROW) db.RaiseError(result);
  return db.Api().sqlite3_column_int(statement.Handle(), 0);
}

// Reads every page of the database (PRAGMA quick_check) and fails with
// SQLITE_CORRUPT when one does not read: a file cut short or written over
// would otherwise open and fail later, at the first look at its lost part.
void CheckIntact(TASQLite3DB& db) {
  size_t offset = 0;
  TSQLiteStatement statement = db.PrepareSQL("PRAGMA quick_check(1)", offset);
  const int result = statement.Step();
  if (result != SQLITE_ROW) db.RaiseError(result);
  const auto* text = reinterpret_cast<const char*>(db.Api().sqlite3_column_text(statement.Handle(), 0));
  const std::string answer = text != nullptr ? text : "";
  if (answer != "ok") throw ESQLiteError("database disk image is malformed (" + answer + ")", SQLITE_CORRUPT);
}

// The tables of "av.cfg" with the columns a rescue carries over, the row id
// first.
struct TTableColumns {
  const char* table;
  const char* columns;
  int count;
};
constexpr TTableColumns kConversionsColumns{
    "conversions", "ID, Converting, ConvertSettings, ConvertedDate, CategoryId, Log", 6};
constexpr TTableColumns kCategoriesColumns{"categories", "ID, Category, Path, Parent", 4};

// Copies the rows of one table of a damaged database that can be read into
// the same table of a sound one, keeping their IDs. The rows are read in
// order from the start and from the end, each run up to the first that
// fails; the IDs between are then looked up one by one, so that rows behind
// a damaged page are found too. The looking up ends at the rows read from
// the end, or, when those are lost as well, kProbeGap IDs past the last row
// found. Returns the number of rows copied.
class TRowRescue {
public:
  static constexpr std::int64_t kProbeGap = 10000;

  TRowRescue(TASQLite3DB& from, TASQLite3DB& to, const TTableColumns& table) : from_(from), to_(to), table_(table) {
    std::string marks = "?";
    for (int i = 1; i < table.count; ++i) marks += ", ?";
    size_t offset = 0;
    insert_ = to_.PrepareSQL(std::string("insert or replace into ") + table.table + "(" + table.columns +
                                 ") values(" + marks + ")",
                             offset);
  }

  int Run() {
    const std::string select = std::string("select ") + table_.columns + " from " + table_.table;
    const TScan head = Scan(select + " order by ID");
    if (head.whole) return static_cast<int>(copied_.size());
    const TScan tail = Scan(select + " order by ID desc");
    const std::int64_t end = tail.lastId > head.lastId ? tail.lastId : std::numeric_limits<std::int64_t>::max();
    std::int64_t found = head.lastId;
    try {
      size_t offset = 0;
      TSQLiteStatement probe = from_.PrepareSQL(select + " where ID=?", offset);
      const TSQLiteApi& api = from_.Api();
      for (std::int64_t id = head.lastId + 1; id < end && id - found <= kProbeGap; ++id) {
        api.sqlite3_bind_int64(probe.Handle(), 1, id);
        if (api.sqlite3_step(probe.Handle()) == SQLITE_ROW && Copy(probe)) found = id;
        api.sqlite3_reset(probe.Handle());
      }
    } catch (const ESQLiteError&) {
      // Not even the table's definition reads: nothing more to find.
    }
    return static_cast<int>(copied_.size());
  }

private:
  struct TScan {
    // The ID of the last row read in order (0 when none was).
    std::int64_t lastId = 0;
    // The statement ran to its end.
    bool whole = false;
  };

  // Copies the rows of select up to the first that fails.
  TScan Scan(const std::string& select) {
    TScan scan;
    try {
      size_t offset = 0;
      TSQLiteStatement statement = from_.PrepareSQL(select, offset);
      int result = SQLITE_ROW;
      while ((result = statement.Step()) == SQLITE_ROW) {
        if (!Copy(statement)) break;
        scan.lastId = from_.Api().sqlite3_column_int64(statement.Handle(), 0);
      }
      scan.whole = result == SQLITE_DONE;
    } catch (const ESQLiteError&) {
      // The table's definition does not read.
    }
    return scan;
  }

  // Writes the current row of statement; false for a row without an ID.
  bool Copy(const TSQLiteStatement& statement) {
    const TSQLiteApi& in = from_.Api();
    const TSQLiteApi& out = to_.Api();
    sqlite3_stmt* row = statement.Handle();
    if (in.sqlite3_column_type(row, 0) != SQLITE_INTEGER) return false;
    const std::int64_t id = in.sqlite3_column_int64(row, 0);
    if (!copied_.insert(id).second) return true;
    sqlite3_stmt* insert = insert_.Handle();
    for (int column = 0; column < table_.count; ++column) {
      const int position = column + 1;
      switch (in.sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
          out.sqlite3_bind_int64(insert, position, in.sqlite3_column_int64(row, column));
          break;
        case SQLITE_FLOAT:
          out.sqlite3_bind_double(insert, position, in.sqlite3_column_double(row, column));
          break;
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(in.sqlite3_column_text(row, column));
          out.sqlite3_bind_text(insert, position, text, in.sqlite3_column_bytes(row, column), SQLITE_TRANSIENT);
          break;
        }
        case SQLITE_BLOB: {
          const void* bytes = in.sqlite3_column_blob(row, column);
          out.sqlite3_bind_blob(insert, position, bytes, in.sqlite3_column_bytes(row, column), SQLITE_TRANSIENT);
          break;
        }
        default:
          out.sqlite3_bind_null(insert, position);
      }
    }
    const int result = out.sqlite3_step(insert);
    out.sqlite3_reset(insert);
    if (result != SQLITE_DONE) to_.RaiseError(result);
    return true;
  }

  TASQLite3DB& from_;
  TASQLite3DB& to_;
  const TTableColumns& table_;
  TSQLiteStatement insert_;
  std::set<std::int64_t> copied_;
};

// "YYYY-MM-DD" of the local date.
std::string Today() {
  const TDateTimeParts now = DecodeDateTime(TPersistentManager::LocalNow());
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
  return text;
}

// Closes the query, prepares sql and checks that it has count parameters.
TASQLite3Query& Prepare(const std::string& sql, int count,
                        std::source_location where = std::source_location::current()) {
  TASQLite3Query& query = Db(where).qryConfig;
  query.Close();
  query.SetSQL(sql);
  Check(query.ParamCount() == count, where);
  return query;
}

std::string JoinLog(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> SplitLog(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// The date a task finished: a date column reads through the connection's
// date texts; a column declared otherwise holds the same texts.
TDateTime ReadDate(const TField& field, const TLocaleDateFormats& locale) {
  if (IsDateType(field.DataType())) return field.AsDateTime();
  return TextToDateTime(field.AsString(), locale).value_or(TDateTime());
}

// The task of the query's current row. Settings that do not read leave the
// task with empty settings and the reason, first in its log and in a line
// to log: it is listed as an error, so that it can be deleted.
TStoredTask ReadTask(const TASQLite3Query& query, const TDbLogProc& log) {
  TStoredTask task;
  task.id = query.FieldByName("ID").AsInteger();
  task.settings = std::make_unique<TConversionSettings>();
  try {
    ReadPropertiesFromText(*task.settings, query.FieldByName("ConvertSettings").AsString());
  } catch (const std::exception& error) {
    task.settings = std::make_unique<TConversionSettings>();
    task.settingsProblem = error.what();
    task.log.push_back("The settings of this task cannot be read (" + task.settingsProblem +
                       "); it can only be deleted.");
    if (log)
      log("Task " + std::to_string(task.id) + ": the settings cannot be read (" + task.settingsProblem +
          "); it is listed as an error.");
  }
  for (std::string& line : SplitLog(query.FieldByName("Log").AsString())) task.log.push_back(std::move(line));
  return task;
}

}  // namespace

// ---------------------------------------------------------------------------

TTaskDatabase::TTaskDatabase() {
  mapSqlite.SetEncoding(emUnicode);
  mapSqlite.SetSQLiteDateFormat(sdfStandard);
  mapSqlite.SetOutputDateTimeFormat(dof1);
  mapSqlite.SetOutputDateFormat(dof1);
  mapSqlite.SetOutputTimeFormat(dof1);
  mapSqlite.SetMappings(ProgramTypeMappings());
  dbConfig.SetDefaultExt(".cfg");
  dbConfig.SetDatabase(kFileName);
  dbConfig.SetMapper(&mapSqlite);
  tblConfig.SetPrimaryAutoInc(true);
  tblConfig.SetReadOnly(false);
  tblConfig.SetRecordOffset(0);
}

void TTaskDatabase::Open(const std::string& folder, const std::string& rootFolder) {
  Close();
  dbConfig.SetDefaultDir(folder);
  const std::string fileName = Utf8FromPath(PathFromUtf8(folder) / kFileName);
  // The check only spares a start the making of the folder: a file it
  // misses (a look at the file that failed, another copy of the program
  // that has just made it) is found below and used as it is.
  const bool missing = FileExists ? !FileExists(fileName) : !FileIsThere(fileName);
  std::error_code error;
  if (missing) std::filesystem::create_directories(PathFromUtf8(folder), error);
  dbConfig.SetMustExist(!missing);
  try {
    dbConfig.SetConnected(true);
    // Listing a category of thousands of tasks reads most of the file and
    // sorts it: the file's pages are read through a mapping rather than one
    // read call each, and the sort is kept in memory rather than spilled to a
    // temporary file (under Wine every file call is costly).
    dbConfig.ExecuteSQL("PRAGMA mmap_size=268435456");
    dbConfig.ExecuteSQL("PRAGMA temp_store=MEMORY");
    // While another copy of the program makes the file, opening waits for
    // it a little while; afterwards no statement waits.
    dbConfig.ExecuteSQL("PRAGMA busy_timeout=10000");
    if (TableCount(dbConfig) == 0) CreateTables(rootFolder);
    CheckIntact(dbConfig);
    tblConfig.SetTableName("Conversions");
    tblConfig.Open();
    dbConfig.ExecuteSQL("PRAGMA busy_timeout=0");
  } catch (...) {
    dbConfig.SetMustExist(true);
    Close();
    throw;
  }
  dbConfig.SetMustExist(true);
}

// A database without any table (a file just made, by this start or by
// another copy of the program starting at the same moment, or left empty by
// a start that failed) gets the tables and the root category, all or
// nothing. The write lock is taken before looking again, so that of two
// copies starting at once one makes the tables and the other finds them.
// A database that holds any table is never changed here, and no file is
// ever removed.
void TTaskDatabase::CreateTables(const std::string& rootFolder) {
  TSQLiteTransaction transaction(dbConfig, "IMMEDIATE");
  if (TableCount(dbConfig) == 0) {
    dbConfig.ExecuteSQL(
        "CREATE TABLE conversions(ID integer primary key, Converting Boolean, ConvertSettings varchar,"
        " ConvertedDate datetime, CategoryId integer, Log varchar)");
    dbConfig.ExecuteSQL("CREATE TABLE categories(ID integer primary key, Category varchar, Path varchar,"
                        " Parent integer)");
    TParams root;
    root.Add(TParam("", ftInteger, std::int64_t{kRootCategoryId}));
    root.Add(TParam("", ftWideString, std::string(kRootCategoryName)));
    root.Add(TParam("", ftWideString, rootFolder));
    root.Add(TParam("", ftInteger, std::int64_t{-1}));
    dbConfig.ExecuteSQL("insert into categories(ID, Category, Path, Parent) values(:0, :1, :2, :3)", &root);
  }
  transaction.Commit();
}

void TTaskDatabase::Close() { dbConfig.SetConnected(false); }

bool TTaskDatabase::IsDamage(const std::exception& error) {
  const auto* sqlite = dynamic_cast<const ESQLiteError*>(&error);
  return sqlite != nullptr && (sqlite->ErrorCode() == SQLITE_CORRUPT || sqlite->ErrorCode() == SQLITE_NOTADB);
}

TTaskDatabase::TRescue TTaskDatabase::OpenRescued(const std::string& folder, const std::string& rootFolder) {
  Close();
  const std::string fileName = Utf8FromPath(PathFromUtf8(folder) / kFileName);
  TRescue rescue;
  rescue.keptAs = PutFileAside(fileName, ".damaged-" + Today());
  if (rescue.keptAs.empty())
    throw ESQLiteError("The damaged database \"" + fileName + "\" cannot be renamed.", ESQLiteError::kLayerError);
  // SQLite's journal belongs to the damaged file: beside a new file it would
  // be played back into it.
  for (const char* sidecar : {"-journal", "-wal", "-shm"}) {
    std::error_code error;
    if (FileIsThere(fileName + sidecar))
      std::filesystem::rename(PathFromUtf8(fileName + sidecar), PathFromUtf8(rescue.keptAs + sidecar), error);
  }
  Open(folder, rootFolder);

  // The rows are read from a copy: SQLite may write to a file it reads (to
  // play its journal back), and the kept file stays as it was.
  const std::string reading = rescue.keptAs + ".reading";
  std::error_code error;
  for (const char* sidecar : {"", "-journal", "-wal"})
    if (FileIsThere(rescue.keptAs + sidecar))
      std::filesystem::copy_file(PathFromUtf8(rescue.keptAs + sidecar), PathFromUtf8(reading + sidecar),
                                 std::filesystem::copy_options::overwrite_existing, error);
  try {
    TASQLite3DB damaged;
    damaged.SetMapper(&mapSqlite);
    damaged.SetDefaultDir(folder);
    damaged.SetDatabase(Utf8FromPath(PathFromUtf8(reading).filename()));
    damaged.SetMustExist(true);
    damaged.SetConnected(true);
    // A file cut short is shorter than its header says: SQLite then refuses
    // it whole, unless told to read the pages that are there.
    damaged.ExecuteSQL("PRAGMA writable_schema=ON");
    TSQLiteTransaction transaction(dbConfig);
    rescue.categories = TRowRescue(damaged, dbConfig, kCategoriesColumns).Run();
    rescue.tasks = TRowRescue(damaged, dbConfig, kConversionsColumns).Run();
    dbConfig.ExecuteSQL("update categories set Parent=" + std::to_string(kRootCategoryId) + " where ID<>" +
                        std::to_string(kRootCategoryId) +
                        " and Parent<>-1 and (Parent is null or Parent not in (select ID from categories))");
    dbConfig.ExecuteSQL("update conversions set CategoryId=" + std::to_string(kRootCategoryId) +
                        " where Converting=0 and"
                        " (CategoryId is null or CategoryId not in (select ID from categories))");
    transaction.Commit();
  } catch (const ESQLiteError&) {
    // Nothing of the damaged file reads (it is no database at all), or the
    // rows could not be written: the new file starts empty.
    rescue.categories = rescue.tasks = 0;
  }
  for (const char* sidecar : {"", "-journal", "-wal"}) std::filesystem::remove(PathFromUtf8(reading + sidecar), error);
  return rescue;
}

// ---------------------------------------------------------------------------

void TPersistentManager::SetDatabase(TTaskDatabase* value) { database = value; }

bool TPersistentManager::HasDatabase() { return database != nullptr; }

std::string TPersistentManager::GetConvertSettings(const TConversionSettings& settings) {
  return WritePropertiesToText(settings);
}

std::int64_t TPersistentManager::NewDbTask(const TConversionSettings& settings) {
  TASQLite3Table& table = Db().tblConfig;
  table.Close();
  table.Open();
  table.Insert();
  table.FieldByName("Converting").SetAsBoolean(true);
  table.FieldByName("ConvertSettings").SetAsString(GetConvertSettings(settings));
  table.Post();
  return table.FieldByName("ID").AsInteger();
}

void TPersistentManager::FinishDbTask(std::int64_t id, TConversionSettings& settings, double duration,
                                      int categoryId, const std::vector<std::string>& log, TDateTime finished) {
  settings.SetDuration(duration);
  TASQLite3Query& query = Prepare(
      "update conversions set Converting=0, ConvertSettings=?, ConvertedDate=?, CategoryId=?, Log=? where ID=?", 5);
  query.Params()[0].SetAsString(GetConvertSettings(settings));
  query.Params()[1].SetAsDateTime(finished);
  TParams category;
  category.Add(TParam("", ftInteger, std::int64_t{categoryId}));
  const bool exists = !Db().dbConfig.QueryFirstValue("select ID from Categories where ID=?", &category).empty();
  query.Params()[2].SetAsInteger(exists ? categoryId : TTaskDatabase::kRootCategoryId);
  query.Params()[3].SetAsString(JoinLog(log));
  query.Params()[4].SetAsInteger(id);
  query.Open();
}

void TPersistentManager::DeleteTask(std::int64_t id) {
  TASQLite3Query& query = Prepare("delete from conversions where ID=?", 1);
  query.Params()[0].SetAsInteger(id);
  query.Open();
}

void TPersistentManager::ClearLog(std::int64_t id) {
  TASQLite3Query& query = Prepare("update conversions set Log=NULL where ID=?", 1);
  query.Params()[0].SetAsInteger(id);
  query.Open();
}

void TPersistentManager::UpdateTaskLog(std::int64_t id, TConversionSettings& settings, double duration,
                                       const std::vector<std::string>& log) {
  settings.SetDuration(duration);
  TASQLite3Query& query = Prepare("update conversions set Log=? where ID=?", 2);
  query.Params()[0].SetAsString(JoinLog(log));
  query.Params()[1].SetAsInteger(id);
  query.Open();
}

void TPersistentManager::UpdateTaskSettings(std::int64_t id, const TConversionSettings& settings) {
  TASQLite3Query& query = Prepare("update conversions set ConvertSettings=? where ID=?", 2);
  query.Params()[0].SetAsString(GetConvertSettings(settings));
  query.Params()[1].SetAsInteger(id);
  query.Open();
}

std::vector<TStoredTask> TPersistentManager::LoadConvertingTask(const TDbLogProc& log) {
  TASQLite3Query& query = Prepare("select * from Conversions where Converting=1", 0);
  query.Open();
  std::vector<TStoredTask> tasks;
  for (; !query.Eof(); query.Next()) {
    TStoredTask task = ReadTask(query, log);
    task.status = stError;
    task.categoryId = task.settings->CategoryId();
    tasks.push_back(std::move(task));
  }
  return tasks;
}

std::vector<TStoredTask> TPersistentManager::LoadConvertedTask(int categoryId, const TDbLogProc& log) {
  TASQLite3Query& query =
      Prepare("select * from Conversions where Converting=0 and CategoryId=? order by ConvertedDate desc", 1);
  query.Params()[0].SetAsInteger(categoryId);
  query.Open();
  std::vector<TStoredTask> tasks;
  for (; !query.Eof(); query.Next()) {
    TStoredTask task = ReadTask(query, log);
    task.date = ReadDate(query.FieldByName("ConvertedDate"), Db().mapSqlite.LocaleFormats());
    task.categoryId = categoryId;
    task.status = task.settingsProblem.empty() ? stFinished : stError;
    task.isConverted = true;
    tasks.push_back(std::move(task));
  }
  // Dates written in a locale's form do not sort as text ("2024-10-2" comes
  // before "2024-9-30"): newest first by the dates themselves.
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const TStoredTask& a, const TStoredTask& b) { return a.date > b.date; });
  return tasks;
}

void TPersistentManager::LoadConvertedNodes(int parentId, std::vector<TCategoryRow>& list) {
  TASQLite3Query& query = Prepare("select * from Categories where Parent=?", 1);
  query.Params()[0].SetAsInteger(parentId);
  query.Open();
  for (; !query.Eof(); query.Next()) {
    list.push_back({static_cast<int>(query.FieldByName("ID").AsInteger()), query.FieldByName("Category").AsString(),
                    query.FieldByName("Path").AsString(), parentId});
  }
}

int TPersistentManager::NewCategory(const std::string& name, const std::string& folder, int parentId) {
  TASQLite3Query& query = Prepare("insert into categories(Category, Path, Parent) values(?, ?, ?)", 3);
  query.Params()[0].SetAsString(name);
  query.Params()[1].SetAsString(folder);
  query.Params()[2].SetAsInteger(parentId);
  query.Open();
  return static_cast<int>(Db().dbConfig.LastInsertRowId());
}

void TPersistentManager::UpdateCategory(int id, const std::string& name, const std::string& folder) {
  TASQLite3Query& query = Prepare("update categories set category=?, path=? where ID=?", 3);
  query.Params()[0].SetAsString(name);
  query.Params()[1].SetAsString(folder);
  query.Params()[2].SetAsInteger(id);
  query.Open();
}

void TPersistentManager::DeleteCategory(int id) { DeleteCategories({id}); }

void TPersistentManager::DeleteCategories(const std::vector<int>& ids) {
  for (const int id : ids) Check(id != TTaskDatabase::kRootCategoryId);
  TSQLiteTransaction transaction(Db().dbConfig);
  for (const int id : ids) {
    TASQLite3Query& category = Prepare("delete from categories where ID=?", 1);
    category.Params()[0].SetAsInteger(id);
    category.Open();
    TASQLite3Query& tasks = Prepare("delete from conversions where CategoryID=?", 1);
    tasks.Params()[0].SetAsInteger(id);
    tasks.Open();
  }
  transaction.Commit();
}

TDateTime TPersistentManager::LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         std::min(local.tm_sec, 59), 0});
}

}  // namespace lv
