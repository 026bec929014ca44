// The task database on a real "av.cfg" in a folder of the test's own.
#include "PersistentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SQLiteTestFolder.h"
#include "PropertyXml.h"
#include "SQLiteError.h"

namespace lv {
namespace {

using PM = TPersistentManager;

constexpr char kRootFolder[] = "C:\\Conversion";

// `db` (of SQLiteTestFolder) looks at the file from outside; `tasks` is the
// program's connection.
class TaskDatabase : public test::SQLiteTestFolder {
protected:
  void TearDown() override {
    PM::SetDatabase(nullptr);
    tasks.Close();
    SQLiteTestFolder::TearDown();
  }

  void OpenTasks() {
    tasks.Open(Folder(), kRootFolder);
    PM::SetDatabase(&tasks);
  }

  void ConnectOutside() { Connect(TTaskDatabase::kFileName); }

  // A row of "conversions" as SQLite holds it, values quoted.
  std::string Row(std::int64_t id) {
    TParams params;
    params.Add(TParam("", ftLargeint, id));
    return db.QueryFirstValue(
        "select quote(Converting)||','||quote(ConvertedDate)||','||quote(CategoryId)||','||quote(Log)"
        " from conversions where ID=?",
        &params);
  }

  // Settings told apart by their source file.
  static std::string Settings(const std::string& source, int category = 0) {
    TConversionSettings settings;
    settings.SetSourceFile(source);
    settings.SetCategoryId(category);
    return PM::GetConvertSettings(settings);
  }

  // A finished task's row as an older program wrote it.
  void InsertFinished(const std::string& settingsXml, const std::string& date, int category) {
    TParams params;
    params.Add(TParam("", ftWideString, settingsXml));
    params.Add(TParam("", ftWideString, date));
    params.Add(TParam("", ftInteger, std::int64_t{category}));
    db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, ConvertedDate, CategoryId, Log)"
                  " values(0, :0, :1, :2, NULL)",
                  &params);
  }

  static std::vector<std::string> Sources(const std::vector<TStoredTask>& list) {
    std::vector<std::string> sources;
    for (const TStoredTask& task : list) sources.push_back(task.settings->SourceFile());
    return sources;
  }

  TTaskDatabase tasks;
};

TEST_F(TaskDatabase, FirstStartCreatesTheFileWithTablesAndRootCategory) {
  ASSERT_FALSE(std::filesystem::exists(test::PathFromUtf8(Folder()) / "av.cfg"));
  OpenTasks();
  ConnectOutside();
  EXPECT_EQ(Value("select sql from sqlite_master where name='conversions'"),
            "CREATE TABLE conversions(ID integer primary key, Converting Boolean, ConvertSettings varchar,"
            " ConvertedDate datetime, CategoryId integer, Log varchar)");
  EXPECT_EQ(Value("select sql from sqlite_master where name='categories'"),
            "CREATE TABLE categories(ID integer primary key, Category varchar, Path varchar, Parent integer)");
  EXPECT_EQ(Value("select group_concat(ID||'|'||Category||'|'||Path||'|'||Parent) from categories"),
            std::string("1|") + TTaskDatabase::kRootCategoryName + "|C:\\Conversion|-1");

  // The columns read as the fields the program expects.
  tasks.qryConfig.SetSQL("select * from conversions");
  const std::vector<std::pair<const char*, TFieldType>> fields = {
      {"ID", ftInteger}, {"Converting", ftBoolean}, {"ConvertSettings", ftWideString},
      {"ConvertedDate", ftDateTime}, {"CategoryId", ftInteger}, {"Log", ftWideString}};
  for (const auto& [name, type] : fields) EXPECT_EQ(tasks.qryConfig.FieldByName(name).DataType(), type) << name;

  // The root category is there at once for a new user.
  std::vector<TCategoryRow> top;
  PM::LoadConvertedNodes(-1, top);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].id, 1);
  EXPECT_EQ(top[0].folder, kRootFolder);
}

TEST_F(TaskDatabase, FirstStartMakesTheFolderThatHoldsTheFile) {
  const std::string folder = Folder() + "/\u7528\u6237/Ombrilux";
  tasks.Open(folder, kRootFolder);
  EXPECT_TRUE(std::filesystem::is_regular_file(test::PathFromUtf8(folder) / "av.cfg"));
}

TEST_F(TaskDatabase, AFileThatCannotBeOpenedIsReportedAndLeftAlone) {
  // A folder where the file should be: neither an existing database nor a
  // place to create one.
  std::filesystem::create_directory(test::PathFromUtf8(Folder()) / "av.cfg");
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
  db.ExecuteSQL("create table conversions(ID integer primary key, Converting Boolean, ConvertSettings text,"
                " ConvertedDate datetime, CategoryId integer, Log text)");
  db.ExecuteSQL("create table categories(ID integer primary key, Category text, Path text, Parent integer)");
  const std::string shape = Value("select group_concat(sql, ';') from sqlite_master");

  OpenTasks();
  const std::int64_t id = PM::NewDbTask(TConversionSettings());
  tasks.Close();
  OpenTasks();

  EXPECT_EQ(Value("select group_concat(sql, ';') from sqlite_master"), shape);
  EXPECT_EQ(Value("select count(*) from categories"), "0");
  EXPECT_EQ(Value("select count(*) from conversions"), "1");
  EXPECT_EQ(PM::LoadConvertingTask().at(0).id, id);
}

TEST_F(TaskDatabase, TaskRowFromStartToDeletion) {
  OpenTasks();
  ConnectOutside();
  const int category = PM::NewCategory("Films", "D:\\Films", 1);

  TConversionSettings settings;
  settings.SetSourceFile("C:\\in\\clip.avi");
  settings.SetCategoryId(category);
  const std::int64_t id = PM::NewDbTask(settings);
  EXPECT_EQ(Row(id), "1,NULL,NULL,NULL");
  EXPECT_EQ(Value("select ConvertSettings from conversions"), PM::GetConvertSettings(settings));

  // Unfinished: restored with status stError and the category of its settings.
  std::vector<TStoredTask> running = PM::LoadConvertingTask();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].id, id);
  EXPECT_EQ(running[0].status, stError);
  EXPECT_EQ(running[0].categoryId, category);
  EXPECT_EQ(running[0].settings->SourceFile(), "C:\\in\\clip.avi");
  EXPECT_TRUE(running[0].log.empty());

  const TDateTime finished = EncodeDateTime({2024, 3, 5, 14, 7, 9, 0});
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

  PM::UpdateTaskLog(id, settings, 70, {"again"});
  EXPECT_EQ(settings.Duration(), 70);
  EXPECT_EQ(Row(id), "0,'2024-03-05 14:07:09'," + std::to_string(category) + ",'again\r\n'");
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
  const int gone = PM::NewCategory("Gone", "D:\\Gone", 1);
  PM::DeleteCategory(gone);
  for (const int category : {0, gone}) {
    TConversionSettings settings;
    const std::int64_t id = PM::NewDbTask(settings);
    PM::FinishDbTask(id, settings, 1, category, {});
    EXPECT_EQ(Value("select CategoryId from conversions where ID=" + std::to_string(id)), "1") << category;
    EXPECT_EQ(Value("select quote(Log) from conversions where ID=" + std::to_string(id)), "''");
  }
  // Stamped with the local time of finishing.
  const TDateTime date = PM::LoadConvertedTask(1).at(0).date;
  EXPECT_LT(std::abs(date.value - PM::LocalNow().value), 1.0 / 24 / 60);
}

TEST_F(TaskDatabase, CategoriesAreStoredRenamedAndDeletedWithTheirTasks) {
  OpenTasks();
  ConnectOutside();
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

  PM::UpdateCategory(kids, "Cartoons", "E:\\Cartoons");
  EXPECT_EQ(Value("select Category||'|'||Path from categories where ID=" + std::to_string(kids)),
            "Cartoons|E:\\Cartoons");

  InsertFinished(Settings("kept"), "2024-01-01 00:00:00", films);
  InsertFinished(Settings("dropped"), "2024-01-01 00:00:00", kids);
  const std::int64_t running = PM::NewDbTask(TConversionSettings());
  PM::DeleteCategory(kids);
  EXPECT_EQ(Value("select count(*) from categories where ID=" + std::to_string(kids)), "0");
  EXPECT_EQ(Sources(PM::LoadConvertedTask(films)), std::vector<std::string>{"kept"});
  EXPECT_EQ(Value("select count(*) from conversions where CategoryId=" + std::to_string(kids)), "0");
  EXPECT_EQ(PM::LoadConvertingTask().at(0).id, running);

  EXPECT_THROW(PM::DeleteCategory(1), EPersistentAssertion);
  EXPECT_EQ(Value("select count(*) from categories where ID=1"), "1");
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
  PM::FinishDbTask(PM::NewDbTask(settings), settings, 1, 1, {}, EncodeDateTime({2024, 10, 2, 9, 30, 0, 0}));
  InsertFinished(Settings("other-category"), "2025-1-1 0:00:00", 2);

  const std::vector<TStoredTask> list = PM::LoadConvertedTask(1);
  EXPECT_EQ(Sources(list), (std::vector<std::string>{"oct2-slash", "oct2-ours", "oct2", "sep30", "dec31"}));
  EXPECT_EQ(list[3].date, EncodeDateTime({2024, 9, 30, 8, 0, 0, 0}));
}

TEST_F(TaskDatabase, ADamagedSettingsRowCostsOnlyThatTask) {
  OpenTasks();
  ConnectOutside();
  InsertFinished(Settings("before"), "2024-01-02 00:00:00", 1);
  InsertFinished("<data PropFormat=\"node\"><TConversionSettings><DvdTitle>x", "2024-01-03 00:00:00", 1);
  InsertFinished(Settings("after"), "2024-01-01 00:00:00", 1);
  PM::NewDbTask(TConversionSettings());
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings) values(1, 'not xml')");
  const std::string damagedFinished = Value("select ID from conversions where ConvertedDate like '2024-01-03%'");
  const std::string damagedRunning = Value("select ID from conversions where ConvertSettings='not xml'");

  std::vector<std::string> messages;
  const TDbLogProc log = [&](const std::string& line) { messages.push_back(line); };
  EXPECT_EQ(Sources(PM::LoadConvertedTask(1, log)), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(PM::LoadConvertingTask(log).size(), 1u);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].rfind("Task " + damagedFinished + " is left out: its settings cannot be read (", 0), 0u)
      << messages[0];
  EXPECT_EQ(messages[1].rfind("Task " + damagedRunning + " is left out", 0), 0u) << messages[1];
}

TEST_F(TaskDatabase, OperationsNeedADatabase) {
  EXPECT_THROW(PM::NewDbTask(TConversionSettings()), EPersistentAssertion);
  EXPECT_THROW(PM::DeleteTask(1), EPersistentAssertion);
}

}  // namespace
}  // namespace lv
