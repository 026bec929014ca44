// The task database "av.cfg": conversion tasks and the categories they are
// filed under.
//
// Table "conversions": ID (the row id), Converting (1 while the task is
// unfinished), ConvertSettings (the task's settings in their XML form,
// PropertyXml.h), ConvertedDate (when the task finished), CategoryId (the
// category it is filed under) and Log (its log lines, each followed by CR LF).
// Table "categories": ID (1 is the root category, never deleted), Category
// (the name), Path (the folder its conversions go to) and Parent (-1 at the
// top).
//
// TTaskDatabase is the connection and the two data sets the statements run
// on; TPersistentManager issues every statement, always with the values bound
// as parameters. Main thread only; nothing is locked.
//
//   TTaskDatabase db;
//   db.Open(appDataFolder, configuration.OutputFolder());
//   TPersistentManager::SetDatabase(&db);
//   const std::int64_t id = TPersistentManager::NewDbTask(settings);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ASQLite3DB.h"
#include "ASQLite3Query.h"
#include "ASQLite3Table.h"
#include "ConversionSettings.h"
#include "DateTime.h"
#include "SpSqliteMapper.h"

namespace lv {

// The connection to "av.cfg" and its data sets: tblConfig on "Conversions"
// (inserts of new tasks), qryConfig for every other statement.
class TTaskDatabase {
public:
  static constexpr char kFileName[] = "av.cfg";
  static constexpr int kRootCategoryId = 1;
  static constexpr char kRootCategoryName[] = "已转换";

  TTaskDatabase();
  TTaskDatabase(const TTaskDatabase&) = delete;
  TTaskDatabase& operator=(const TTaskDatabase&) = delete;

  // Opens folder's "av.cfg" and the table data set. On a first start, when
  // the file does not exist, makes the folder and the file, and gives the
  // file both tables and the root category, whose folder is rootFolder, in
  // one transaction (a copy of the program starting at the same moment finds
  // them made). A file that holds any table is used as it is; no file is
  // ever removed. Failures of the database layer as ESQLiteError, the
  // connection left closed.
  // A file that opens but whose pages do not read whole fails with code
  // SQLITE_CORRUPT.
  void Open(const std::string& folder, const std::string& rootFolder);
  void Close();

  // Open failed because the file is damaged (it is no database, or its pages
  // do not read), rather than because it cannot be reached (locked, a
  // folder in its place, no SQLite library).
  static bool IsDamage(const std::exception& error);
  // What OpenRescued did with a damaged file.
  struct TRescue {
    // Where the damaged file is kept, as it was.
    std::string keptAs;
    // The rows carried over into the new file.
    int categories = 0;
    int tasks = 0;
  };
  // For a file Open found damaged: renames folder's "av.cfg" (with SQLite's
  // journal beside it) to "av.cfg.damaged-<date>" (a counter added when that
  // is taken), opens a new "av.cfg" as on a first start, and copies into it
  // every row of the damaged file that can still be read. A category whose
  // parent was lost is put under the root category, and so is a finished
  // task whose category was lost, so that both can be seen. Throws
  // ESQLiteError, the connection closed, when the file cannot be put aside
  // (it then stays where it was) or the new file cannot be made (it then
  // stays aside).
  TRescue OpenRescued(const std::string& folder, const std::string& rootFolder);

  // Tells Open whether the file (a UTF-8 path) is there: the file system's
  // answer unless a test puts another check in its place.
  std::function<bool(const std::string& fileName)> FileExists;

  TSpSqliteMapper mapSqlite;
  TASQLite3DB dbConfig;
  TASQLite3Table tblConfig{dbConfig};
  TASQLite3Query qryConfig{dbConfig};

private:
  void CreateTables(const std::string& rootFolder);
};

// A category row.
struct TCategoryRow {
  int id = 0;
  std::string name;
  std::string folder;
  int parent = -1;
};

// A task row read back: what the task model needs to make its task object.
struct TStoredTask {
  std::int64_t id = 0;
  std::unique_ptr<TConversionSettings> settings;
  std::vector<std::string> log;
  // When it finished; 0 for unfinished tasks and dates that do not read.
  TDateTime date;
  int categoryId = 0;
  TAVTaskStatus status = stError;
  bool isConverted = false;
  // Why the stored settings cannot be read; "" when they can. Such a task
  // has empty settings (its source is unknown), status stError and the
  // reason as the first line of its log: it can only be deleted.
  std::string settingsProblem;
};

// Receives the lines the loading writes to the program's log.
using TDbLogProc = std::function<void(const std::string&)>;

// A broken precondition of the class (a wrong parameter count, deleting the
// root category, no database): the message names the unit and the line.
class EPersistentAssertion : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

class TPersistentManager {
public:
  TPersistentManager() = delete;

  // The database the operations work on (the data module's); nullptr
  // detaches. Every operation below fails with EPersistentAssertion while
  // none is set.
  static void SetDatabase(TTaskDatabase* database);
  // A database is set (it failed to open at start-up when not).
  static bool HasDatabase();

  // Stores a task that has just started (Converting 1, its settings; no
  // date, category or log) and returns its ID.
  static std::int64_t NewDbTask(const TConversionSettings& settings);
  // Records the task as finished: settings take duration, the row gets the
  // settings, the date finished, categoryId (the root category when that
  // category no longer exists) and the log lines.
  static void FinishDbTask(std::int64_t id, TConversionSettings& settings, double duration, int categoryId,
                           const std::vector<std::string>& log, TDateTime finished = LocalNow());
  static void DeleteTask(std::int64_t id);
  // Sets the log to NULL.
  static void ClearLog(std::int64_t id);
  // Settings take duration; the row's log is replaced by the lines.
  static void UpdateTaskLog(std::int64_t id, TConversionSettings& settings, double duration,
                            const std::vector<std::string>& log);
  // The row gets the settings as they are now.
  static void UpdateTaskSettings(std::int64_t id, const TConversionSettings& settings);
  // The settings in their XML form, without line breaks.
  static std::string GetConvertSettings(const TConversionSettings& settings);

  // The unfinished tasks (status stError, category of their settings), in
  // the order SQLite gives them. A task whose settings do not read comes
  // with its settingsProblem, and a line to log.
  static std::vector<TStoredTask> LoadConvertingTask(const TDbLogProc& log = {});
  // The finished tasks of a category (status stFinished, converted), newest
  // first; settings that do not read as above, with status stError.
  static std::vector<TStoredTask> LoadConvertedTask(int categoryId, const TDbLogProc& log = {});
  // Appends the categories under parentId to list.
  static void LoadConvertedNodes(int parentId, std::vector<TCategoryRow>& list);

  // Stores a new category and returns its ID.
  static int NewCategory(const std::string& name, const std::string& folder, int parentId);
  static void UpdateCategory(int id, const std::string& name, const std::string& folder);
  // Deletes the category's row and the rows of its tasks; sub-categories are
  // the caller's. The root category cannot be deleted (EPersistentAssertion).
  static void DeleteCategory(int id);
  // Deletes the rows of the categories and of their tasks in one
  // transaction: all of them, or (when a statement fails) none. Fails with
  // EPersistentAssertion, deleting nothing, when the root is among them.
  static void DeleteCategories(const std::vector<int>& ids);

  // The current local date and time.
  static TDateTime LocalNow();
};

}  // namespace lv
