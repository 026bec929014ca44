// The task database on a real "av.cfg" in a folder of the test's own.
#include "PersistentManager.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SQLiteTestFolder.h"
#include "PropertyXml.h"
#include "SQLiteError.h"

namespace lv {
namespace {

using PM = TPersistentManager;

// Passed to Open as the root category's path. The first-start test expects the root row to hold
// exactly this text, with parent -1.
constexpr char kRootFolder[] = "C:\\Conversion";

// `db` (of SQLiteTestFolder) looks at the file from outside; `tasks` is the
// program's connection.
class TaskDatabase : public test::SQLiteTestFolder {
protected:
  // PM's database pointer is cleared before the connection closes, so PM never holds a closed
  // connection. The folder's own teardown runs last, after the program has let go of the file.
  void TearDown() override {
    PM::SetDatabase(nullptr);
    tasks.Close();
    SQLiteTestFolder::TearDown();
  }

  // Opens the test folder's file as the program does and registers it as the database that the
  // static PM calls use. Every PM call in a test needs this first: OperationsNeedADatabase shows
  // that calls made without a database throw EPersistentAssertion.
  void OpenTasks() {
    tasks.Open(Folder(), kRootFolder);
    PM::SetDatabase(&tasks);
  }

  // Opens the fixture's second connection `db` on the program's file name. Value and Row then read
  // raw SQL results without going through the program's connection.
  void ConnectOutside() { Connect(TTaskDatabase::kFileName); }

  // A row of "conversions" as SQLite holds it, values quoted.
  std::string Row(std::int64_t id) {
    // The id is bound as a large integer. quote() prints NULL bare and text in single quotes, so a
    // new task reads "1,NULL,NULL,NULL" and a finished one reads like "0,'2024-03-05
    // 14:07:09',5,'first\r\nsecond\r\n'".
    TParams params;
    params.Add(TParam("", ftLargeint, id));
    return db.QueryFirstValue(
        "select quote(Converting)||','||quote(ConvertedDate)||','||quote(CategoryId)||','||quote(Log)"
        " from conversions where ID=?",
        &params);
  }

  // Settings told apart by their source file.
  static std::string Settings(const std::string& source, int category = 0) {
    // Returns the XML text that PM makes for settings with only a source file and a category set.
    // Tests insert this text raw and later tell the rows apart by their source through Sources.
    TConversionSettings settings;
    settings.SetSourceFile(source);
    settings.SetCategoryId(category);
    return PM::GetConvertSettings(settings);
  }

  // A finished task's row as an older program wrote it.
  void InsertFinished(const std::string& settingsXml, const std::string& date, int category) {
    // Writes straight through `db`, past PM, with Converting 0 and Log NULL, so dates can be given
    // in any text form. The three parameters bind by position to :0, :1 and :2.
    TParams params;
    params.Add(TParam("", ftWideString, settingsXml));
    params.Add(TParam("", ftWideString, date));
    params.Add(TParam("", ftInteger, std::int64_t{category}));
    db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, ConvertedDate, CategoryId, Log)"
                  " values(0, :0, :1, :2, NULL)",
                  &params);
  }

  // Gives each task's source file in list order. Tests use it to check both the ordering and which
  // rows survived.
  static std::vector<std::string> Sources(const std::vector<TStoredTask>& list) {
    std::vector<std::string> sources;
    for (const TStoredTask& task : list) sources.push_back(task.settings->SourceFile());
    return sources;
  }

  // The program's own connection. It is a fixture member so that TearDown can close it after each
  // test.
  TTaskDatabase tasks;
};

TEST_F(TaskDatabase, FirstStartCreatesTheFileWithTablesAndRootCategory) {
  // The file must be absent, so everything checked below was made by Open itself.
  ASSERT_FALSE(std::filesystem::exists(test::PathFromUtf8(Folder()) / "av.cfg"));
  OpenTasks();
  ConnectOutside();
  EXPECT_EQ(Value("select sql from sqlite_master where name='conversions'"),
            "CREATE TABLE conversions(ID integer primary key, Converting Boolean, ConvertSettings varchar,"
            " ConvertedDate datetime, CategoryId integer, Log varchar)");
  EXPECT_EQ(Value("select sql from sqlite_master where name='categories'"),
            "CREATE TABLE categories(ID integer primary key, Category varchar, Path varchar, Parent integer)");
  // group_concat over the whole table must give exactly one row: id 1, the root name, kRootFolder
  // and parent -1.
  EXPECT_EQ(Value("select group_concat(ID||'|'||Category||'|'||Path||'|'||Parent) from categories"),
            std::string("1|") + TTaskDatabase::kRootCategoryName + "|C:\\Conversion|-1");

  // The columns read as the fields the program expects.
  tasks.qryConfig.SetSQL("select * from conversions");
  // The declared column types must map to the expected field types: "Boolean" reads as ftBoolean,
  // "datetime" as ftDateTime and "varchar" as ftWideString.
  const std::vector<std::pair<const char*, TFieldType>> fields = {
      {"ID", ftInteger}, {"Converting", ftBoolean}, {"ConvertSettings", ftWideString},
      {"ConvertedDate", ftDateTime}, {"CategoryId", ftInteger}, {"Log", ftWideString}};
  for (const auto& [name, type] : fields) EXPECT_EQ(tasks.qryConfig.FieldByName(name).DataType(), type) << name;

  // The root category is there at once for a new user.
  std::vector<TCategoryRow> top;
  // Parent -1 selects the top-level categories. On a fresh file the root is the only one.
  PM::LoadConvertedNodes(-1, top);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].id, 1);
  EXPECT_EQ(top[0].folder, kRootFolder);
}

TEST_F(TaskDatabase, FirstStartMakesTheFolderThatHoldsTheFile) {
  // Two folder levels that do not exist yet, one with a non-ASCII name. Open has to create both
  // before it creates the file.
  const std::string folder = Folder() + "/\u7528\u6237/Ombrilux";
  tasks.Open(folder, kRootFolder);
  EXPECT_TRUE(std::filesystem::is_regular_file(test::PathFromUtf8(folder) / "av.cfg"));
}

TEST_F(TaskDatabase, AFileThatCannotBeOpenedIsReportedAndLeftAlone) {
  // A folder where the file should be: neither an existing database nor a
  // place to create one.
  std::filesystem::create_directory(test::PathFromUtf8(Folder()) / "av.cfg");
  // Open must throw ESQLiteError with "Can not open Database" in its text. The directory check
  // afterwards shows Open neither removed nor replaced the directory.
  try {
    tasks.Open(Folder(), kRootFolder);
    FAIL() << "opened a folder as the database";
  } catch (const ESQLiteError& error) {
    EXPECT_NE(std::string(error.what()).find("Can not open Database"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory(test::PathFromUtf8(Folder()) / "av.cfg"));
}

TEST_F(TaskDatabase, AnExistingFileIsOpenedAsItIs) {
  ConnectOutside();
  // These tables use "text" where Open would declare "varchar", and the categories table has no
  // root row. The file's shape therefore differs from what a first start makes.
  db.ExecuteSQL("create table conversions(ID integer primary key, Converting Boolean, ConvertSettings text,"
                " ConvertedDate datetime, CategoryId integer, Log text)");
  db.ExecuteSQL("create table categories(ID integer primary key, Category text, Path text, Parent integer)");
  // The whole schema text is captured, so it can be compared after the two Opens below.
  const std::string shape = Value("select group_concat(sql, ';') from sqlite_master");

  OpenTasks();
  // A task is added, then the connection is closed and opened again. The second Open therefore
  // meets a file that already holds a row.
  const std::int64_t id = PM::NewDbTask(TConversionSettings());
  tasks.Close();
  OpenTasks();

  EXPECT_EQ(Value("select group_concat(sql, ';') from sqlite_master"), shape);
  // Open adds no root category to an existing file: the count stays 0.
  EXPECT_EQ(Value("select count(*) from categories"), "0");
  EXPECT_EQ(Value("select count(*) from conversions"), "1");
  EXPECT_EQ(PM::LoadConvertingTask().at(0).id, id);
}

// A check of the file that cannot tell it is there, as a failing look at the
// file answers, must not cost what the file holds: whatever is there is opened
// as it is or reported, never deleted or changed.
TEST_F(TaskDatabase, AFileThatIsThereIsKeptWhenItsCheckFails) {
  const std::filesystem::path file = test::PathFromUtf8(Folder()) / "av.cfg";
  // Returns the whole file as bytes, or an empty string when its size cannot be read. Each case
  // compares the result before and after the program opens the file.
  auto readFile = [&file] {
    std::error_code error;
    std::string bytes(static_cast<size_t>(std::filesystem::file_size(file, error)), '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return error ? std::string() : bytes;
  };
  // make builds the file for the case. opens says whether Open must succeed, and tasks is the
  // number of unfinished tasks expected after it does.
  struct Case {
    const char* name;
    std::function<void()> make;
    bool opens;
    size_t tasks = 0;  // read back when it opens
  };
  const Case cases[] = {
      {"the program's database with a task",
       [this] {
         // The file is written by the program itself. Both PM and the connection let go of it
         // before the case goes on.
         OpenTasks();
         PM::NewDbTask(TConversionSettings());
         PM::SetDatabase(nullptr);
         tasks.Close();
       },
       true, 1},
      {"tables of an older shape without a root category",
       [this] {
         ConnectOutside();
         db.ExecuteSQL("create table conversions(ID integer primary key, Converting Boolean, ConvertSettings text,"
                       " ConvertedDate datetime, CategoryId integer, Log text);"
                       "create table categories(ID integer primary key, Category text, Path text, Parent integer)");
         // The outside connection is dropped so it does not hold the file while the program opens
         // it.
         db.SetConnected(false);
       },
       true},
      {"another program's database",
       [this] {
         ConnectOutside();
         db.ExecuteSQL("create table notes(a text); insert into notes values('keep me')");
         db.SetConnected(false);
       },
       false},
      {"a file that is no database", [&file] { std::ofstream(file, std::ios::binary) << std::string(3000, 'x'); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no file, so an earlier case cannot leak into the next.
    std::filesystem::remove(file);
    c.make();
    const std::string before = readFile();
    // A non-empty file is required, so that the final comparison has something to protect.
    ASSERT_FALSE(before.empty());
    {
      // The inner block ends the program's life before the file is read again.
      TTaskDatabase program;
      // The check always answers that the file is absent, so Open goes down its first-start path
      // while a file is really there. The byte comparison below shows that this path neither
      // overwrote nor changed the file.
      program.FileExists = [](const std::string&) { return false; };
      bool opened = true;
      try {
        program.Open(Folder(), kRootFolder);
      } catch (const ESQLiteError&) {
        opened = false;
      }
      EXPECT_EQ(opened, c.opens);
      if (opened) {
        PM::SetDatabase(&program);
        EXPECT_EQ(PM::LoadConvertingTask().size(), c.tasks);
        PM::SetDatabase(nullptr);
      }
    }
    // A byte-for-byte comparison of the whole file.
    EXPECT_TRUE(readFile() == before);
  }
}

// Two copies of the program started at once on a first start make one
// database between them, and both open it.
TEST_F(TaskDatabase, ProgramsStartingAtOnceShareOneNewFile) {
  // Three programs race, and the race is repeated for eight rounds, each in a fresh folder of its
  // own.
  constexpr int kPrograms = 3;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const std::string folder = Folder() + test::kSeparator + "round" + std::to_string(round);
    std::array<TTaskDatabase, kPrograms> programs;
    std::array<std::string, kPrograms> failures;
    // Each thread counts itself down and then spins until all threads have done so. The three
    // Opens therefore start as close together as the scheduler allows.
    std::atomic<int> waiting{kPrograms};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPrograms; ++i) {
      // i is captured by value so each thread keeps its own index; the rest is shared by
      // reference.
      threads.emplace_back([&, i] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        try {
          programs[i].Open(folder, kRootFolder);
        } catch (const std::exception& error) {
          // Errors are stored per thread and checked on the main thread once all threads have
          // joined.
          failures[i] = error.what();
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "");
    for (TTaskDatabase& program : programs) program.Close();
    // `db` is pointed at the round's folder directly, because Connect would open the fixture's
    // folder instead.
    db.SetDefaultDir(folder);
    db.SetDatabase(TTaskDatabase::kFileName);
    db.SetConnected(true);
    // Exactly two tables and the single root id 1 show that no second program created the tables
    // or a root row again.
    EXPECT_EQ(Value("select count(*) from sqlite_master where type='table'"), "2");
    EXPECT_EQ(Value("select group_concat(ID) from categories"), "1");
    db.SetConnected(false);
  }
}

TEST_F(TaskDatabase, TaskRowFromStartToDeletion) {
  OpenTasks();
  ConnectOutside();
  // A new category under the root, whose id is 1.
  const int category = PM::NewCategory("Films", "D:\\Films", 1);

  TConversionSettings settings;
  settings.SetSourceFile("C:\\in\\clip.avi");
  settings.SetCategoryId(category);
  const std::int64_t id = PM::NewDbTask(settings);
  // A new task row holds Converting 1 and NULL everywhere else.
  EXPECT_EQ(Row(id), "1,NULL,NULL,NULL");
  // The stored settings are exactly the text that GetConvertSettings produces.
  EXPECT_EQ(Value("select ConvertSettings from conversions"), PM::GetConvertSettings(settings));

  // Unfinished: restored with status stError and the category of its settings.
  std::vector<TStoredTask> running = PM::LoadConvertingTask();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].id, id);
  // A task still marked Converting when loaded comes back as stError. Its category is taken from
  // its settings.
  EXPECT_EQ(running[0].status, stError);
  EXPECT_EQ(running[0].categoryId, category);
  EXPECT_EQ(running[0].settings->SourceFile(), "C:\\in\\clip.avi");
  EXPECT_TRUE(running[0].log.empty());

  // A fixed finish time keeps the row text predictable.
  const TDateTime finished = EncodeDateTime({2024, 3, 5, 14, 7, 9, 0});
  // FinishDbTask also writes the duration into settings. The row gets Converting 0, the date as
  // 'YYYY-MM-DD hh:mm:ss', the category, and each log line followed by \r\n.
  PM::FinishDbTask(id, settings, 61.5, category, {"first", "second"}, finished);
  EXPECT_EQ(settings.Duration(), 61.5);
  EXPECT_EQ(Row(id), "0,'2024-03-05 14:07:09'," + std::to_string(category) + ",'first\r\nsecond\r\n'");
  EXPECT_TRUE(PM::LoadConvertingTask().empty());

  std::vector<TStoredTask> done = PM::LoadConvertedTask(category);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].id, id);
  EXPECT_EQ(done[0].status, stFinished);
  EXPECT_TRUE(done[0].isConverted);
  EXPECT_EQ(done[0].date, finished);
  EXPECT_EQ(done[0].settings->Duration(), 61.5);
  EXPECT_EQ(done[0].log, (std::vector<std::string>{"first", "second"}));

  // UpdateTaskLog replaces the log and the duration but leaves the date and the category alone.
  PM::UpdateTaskLog(id, settings, 70, {"again"});
  EXPECT_EQ(settings.Duration(), 70);
  EXPECT_EQ(Row(id), "0,'2024-03-05 14:07:09'," + std::to_string(category) + ",'again\r\n'");
  // ClearLog stores NULL, while an empty list given to UpdateTaskLog stores ''. These are two
  // different states of the row.
  PM::ClearLog(id);
  EXPECT_EQ(Row(id), "0,'2024-03-05 14:07:09'," + std::to_string(category) + ",NULL");
  PM::UpdateTaskLog(id, settings, 70, {});
  EXPECT_EQ(Row(id), "0,'2024-03-05 14:07:09'," + std::to_string(category) + ",''");

  PM::DeleteTask(id);
  EXPECT_EQ(Value("select count(*) from conversions"), "0");
}

TEST_F(TaskDatabase, FinishedTaskWithoutItsCategoryGoesToTheRoot) {
  OpenTasks();
  ConnectOutside();
  // The category is created and deleted at once, so its id exists nowhere.
  const int gone = PM::NewCategory("Gone", "D:\\Gone", 1);
  PM::DeleteCategory(gone);
  // Both category 0 and the deleted id end up under root 1, and an empty log is stored as ''.
  for (const int category : {0, gone}) {
    TConversionSettings settings;
    const std::int64_t id = PM::NewDbTask(settings);
    PM::FinishDbTask(id, settings, 1, category, {});
    EXPECT_EQ(Value("select CategoryId from conversions where ID=" + std::to_string(id)), "1") << category;
    EXPECT_EQ(Value("select quote(Log) from conversions where ID=" + std::to_string(id)), "''");
  }
  // Stamped with the local time of finishing.
  const TDateTime date = PM::LoadConvertedTask(1).at(0).date;
  // The date must lie within one minute of LocalNow: 1/24/60 of a day.
  EXPECT_LT(std::abs(date.value - PM::LocalNow().value), 1.0 / 24 / 60);

  // When the categories cannot even be looked at, the task is still
  // recorded as finished, under the root category.
  const int films = PM::NewCategory("Films", "D:\\Films", 1);
  // After the rename, any lookup of categories fails on the program's connection.
  db.ExecuteSQL("alter table categories rename to categories_away");
  TConversionSettings settings;
  const std::int64_t id = PM::NewDbTask(settings);
  PM::FinishDbTask(id, settings, 1, films, {"done"});
  // Row's first field is Converting, so "0," shows the task was still recorded as finished despite
  // the failed lookup.
  EXPECT_EQ(Row(id).substr(0, 2), "0,");
  EXPECT_EQ(Value("select CategoryId from conversions where ID=" + std::to_string(id)), "1");
}

TEST_F(TaskDatabase, CategoriesAreStoredRenamedAndDeletedWithTheirTasks) {
  OpenTasks();
  ConnectOutside();
  // Parent -1 makes Films top-level next to the root. The top-level list below therefore has the
  // root at [0] and Films at [1].
  const int films = PM::NewCategory("Films", "D:\\Films", -1);
  const int kids = PM::NewCategory("儿童", "D:\\Films\\儿童", films);

  std::vector<TCategoryRow> top;
  PM::LoadConvertedNodes(-1, top);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[1].id, films);
  EXPECT_EQ(top[1].name, "Films");
  std::vector<TCategoryRow> below;
  PM::LoadConvertedNodes(films, below);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_EQ(below[0].id, kids);
  EXPECT_EQ(below[0].parent, films);

  // The name and the path change in place, and the id stays the same.
  PM::UpdateCategory(kids, "Cartoons", "E:\\Cartoons");
  EXPECT_EQ(Value("select Category||'|'||Path from categories where ID=" + std::to_string(kids)),
            "Cartoons|E:\\Cartoons");

  // One finished task per category, plus one running task whose settings carry category 0.
  InsertFinished(Settings("kept"), "2024-01-01 00:00:00", films);
  InsertFinished(Settings("dropped"), "2024-01-01 00:00:00", kids);
  const std::int64_t running = PM::NewDbTask(TConversionSettings());
  // Deleting kids removes its row and its finished task. The task in films and the running task
  // are left.
  PM::DeleteCategory(kids);
  EXPECT_EQ(Value("select count(*) from categories where ID=" + std::to_string(kids)), "0");
  EXPECT_EQ(Sources(PM::LoadConvertedTask(films)), std::vector<std::string>{"kept"});
  EXPECT_EQ(Value("select count(*) from conversions where CategoryId=" + std::to_string(kids)), "0");
  EXPECT_EQ(PM::LoadConvertingTask().at(0).id, running);

  // The root, id 1, cannot be deleted: the call throws EPersistentAssertion and the row stays.
  EXPECT_THROW(PM::DeleteCategory(1), EPersistentAssertion);
  EXPECT_EQ(Value("select count(*) from categories where ID=1"), "1");
}

// A category goes with its sub-categories and all their tasks, or, when a
// write fails on the way, nothing of it goes.
TEST_F(TaskDatabase, CategoriesAreDeletedAllOrNothing) {
  OpenTasks();
  ConnectOutside();
  const int films = PM::NewCategory("Films", "D:\\Films", 1);
  const int kids = PM::NewCategory("儿童", "D:\\Films\\儿童", films);
  InsertFinished(Settings("film"), "2024-01-01 00:00:00", films);
  InsertFinished(Settings("cartoon"), "2024-01-01 00:00:00", kids);
  InsertFinished(Settings("root"), "2024-01-01 00:00:00", 1);
  // Counts as "categories/conversions": root, films and kids, with one finished task in each.
  const std::string before = Value("select count(*) from categories") + "/" + Value("select count(*) from conversions");
  ASSERT_EQ(before, "3/3");

  // The last statement fails, as a full disk or a locked file makes it.
  db.ExecuteSQL("create trigger fail before delete on conversions when old.CategoryId=" + std::to_string(kids) +
                " begin select raise(abort, 'disk I/O error'); end");
  EXPECT_THROW(PM::DeleteCategories({films, kids}), ESQLiteError);
  EXPECT_EQ(Value("select count(*) from categories") + "/" + Value("select count(*) from conversions"), before);
  // A list that contains the root throws, and nothing goes, although films comes first in the
  // list.
  EXPECT_THROW(PM::DeleteCategories({films, 1}), EPersistentAssertion);
  EXPECT_EQ(Value("select count(*) from categories") + "/" + Value("select count(*) from conversions"), before);

  db.ExecuteSQL("drop trigger fail");
  // Without the trigger, both categories and their tasks go, and only the root's task remains.
  PM::DeleteCategories({films, kids});
  EXPECT_EQ(Value("select group_concat(ID) from categories"), "1");
  EXPECT_EQ(Sources(PM::LoadConvertedTask(1)), std::vector<std::string>{"root"});
  EXPECT_EQ(Value("select count(*) from conversions"), "1");
}

TEST_F(TaskDatabase, LongSettingsAndLogsAreKeptWhole) {
  OpenTasks();
  std::string source;
  while (source.size() < 40000) source += "视频\\长的名字-";
  std::vector<std::string> log;
  for (int i = 0; i < 2000; ++i) log.push_back("frame=" + std::to_string(i) + " 日志行");

  TConversionSettings settings;
  settings.SetSourceFile(source);
  const std::int64_t id = PM::NewDbTask(settings);
  const std::vector<TStoredTask> running = PM::LoadConvertingTask();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].settings->SourceFile(), source);

  // The task is finished under category 1, so the root's list holds it.
  PM::FinishDbTask(id, settings, 1, 1, log);
  const std::vector<TStoredTask> done = PM::LoadConvertedTask(1);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].settings->SourceFile(), source);
  EXPECT_EQ(done[0].log, log);
}

TEST_F(TaskDatabase, CategoryListsNewestFirstByDate) {
  OpenTasks();
  ConnectOutside();
  // Dates in a locale's form, whose text order is not their time order.
  InsertFinished(Settings("sep30"), "2024-9-30 8:00:00", 1);
  InsertFinished(Settings("dec31"), "2023-12-31 23:59:59", 1);
  InsertFinished(Settings("oct2-slash"), "2024/10/2 10:00:00", 1);
  InsertFinished(Settings("oct2"), "2024-10-2 9:15:00", 1);
  TConversionSettings settings;
  settings.SetSourceFile("oct2-ours");
  // Written by FinishDbTask at 9:30, between oct2 at 9:15 and oct2-slash at 10:00.
  PM::FinishDbTask(PM::NewDbTask(settings), settings, 1, 1, {}, EncodeDateTime({2024, 10, 2, 9, 30, 0, 0}));
  // The newest row of all, but in category 2, so it is not in category 1's list.
  InsertFinished(Settings("other-category"), "2025-1-1 0:00:00", 2);

  const std::vector<TStoredTask> list = PM::LoadConvertedTask(1);
  EXPECT_EQ(Sources(list), (std::vector<std::string>{"oct2-slash", "oct2-ours", "oct2", "sep30", "dec31"}));
  // list[3] is sep30, parsed as 8:00 on 30 September.
  EXPECT_EQ(list[3].date, EncodeDateTime({2024, 9, 30, 8, 0, 0, 0}));
}

TEST_F(TaskDatabase, DatesWrittenUnderADayFirstLocaleListInTheirOrder) {
  OpenTasks();
  ConnectOutside();
  // With a day-first locale, "03/04/2011" must read as 3 April and not as 4 March.
  tasks.mapSqlite.SetLocaleFormats({"dd/MM/yyyy", "HH:mm:ss"});
  InsertFinished(Settings("mar4"), "2011-03-04 00:00:00", 1);
  InsertFinished(Settings("apr3"), "03/04/2011 09:00:00", 1);
  InsertFinished(Settings("mar18"), "18/03/2011 20:48:03", 1);
  // An ISO date, two day-first slash dates and another written form. The expected order apr3,
  // mar19, mar18, mar4 holds only if each is read as the day its source names.
  InsertFinished(Settings("mar19"), "2011\u5E743\u670819\u65E5 08:00:00", 1);

  const std::vector<TStoredTask> list = PM::LoadConvertedTask(1);
  EXPECT_EQ(Sources(list), (std::vector<std::string>{"apr3", "mar19", "mar18", "mar4"}));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].date, EncodeDateTime({2011, 4, 3, 9, 0, 0, 0}));
  EXPECT_EQ(list[2].date, EncodeDateTime({2011, 3, 18, 20, 48, 3, 0}));
}

// A row whose settings do not read is listed as an error with the reason in
// its log, so that it can be seen and deleted; the other rows are unharmed.
TEST_F(TaskDatabase, ADamagedSettingsRowIsListedAsAnError) {
  OpenTasks();
  ConnectOutside();
  InsertFinished(Settings("before"), "2024-01-02 00:00:00", 1);
  // Cut-off XML in a finished row dated 2024-01-03. It is the newest row, so it is listed first.
  InsertFinished("<data PropFormat=\"node\"><TConversionSettings><DvdTitle>x", "2024-01-03 00:00:00", 1);
  InsertFinished(Settings("after"), "2024-01-01 00:00:00", 1);
  PM::NewDbTask(TConversionSettings());
  // A running row with non-XML settings and one stored log line.
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, Log) values(1, 'not xml', 'stored line\r\n')");
  const std::string damagedFinished = Value("select ID from conversions where ConvertedDate like '2024-01-03%'");
  const std::string damagedRunning = Value("select ID from conversions where ConvertSettings='not xml'");

  std::vector<std::string> messages;
  const TDbLogProc log = [&](const std::string& line) { messages.push_back(line); };
  // Both loaders get the same callback, and each damaged row sends one message through it.
  const std::vector<TStoredTask> finished = PM::LoadConvertedTask(1, log);
  const std::vector<TStoredTask> running = PM::LoadConvertingTask(log);
  // The damaged row is listed with an empty source, and the other rows keep their date order.
  EXPECT_EQ(Sources(finished), (std::vector<std::string>{"", "before", "after"}));
  ASSERT_EQ(finished.size(), 3u);
  ASSERT_EQ(running.size(), 2u);
  struct Case {
    const TStoredTask& task;
    const std::string& id;
    size_t logLines;
  };
  // The finished row's log holds only the reason. The running row's log holds the reason and then
  // its stored line.
  for (const Case& c : {Case{finished[0], damagedFinished, 1}, Case{running[1], damagedRunning, 2}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::to_string(c.task.id), c.id);
    EXPECT_EQ(c.task.status, stError);
    EXPECT_FALSE(c.task.settingsProblem.empty());
    EXPECT_EQ(c.task.settings->SourceFile(), "");
    ASSERT_EQ(c.task.log.size(), c.logLines);
    // rfind(prefix, 0) == 0 checks that the log line starts with the prefix.
    EXPECT_EQ(c.task.log[0].rfind("The settings of this task cannot be read (", 0), 0u) << c.task.log[0];
  }
  EXPECT_EQ(running[1].log[1], "stored line");
  // The date of a damaged row is still read.
  EXPECT_EQ(finished[0].date, EncodeDate(2024, 1, 3));
  EXPECT_EQ(finished[1].status, stFinished);
  EXPECT_TRUE(finished[1].settingsProblem.empty());
  EXPECT_TRUE(running[0].settingsProblem.empty());

  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Task " + damagedFinished + ": the settings cannot be read (", 0), 0u) << messages[0];
  EXPECT_EQ(messages[1].rfind("Task " + damagedRunning + ": ", 0), 0u) << messages[1];
}

TEST_F(TaskDatabase, OperationsNeedADatabase) {
  // No OpenTasks call, so PM has no database here.
  EXPECT_THROW(PM::NewDbTask(TConversionSettings()), EPersistentAssertion);
  EXPECT_THROW(PM::DeleteTask(1), EPersistentAssertion);
}

}  // namespace
}  // namespace lv
