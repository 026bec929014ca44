// The task model running real conversions of the test media, with a task
// database in a folder of the test's own and doubles of the windows and of
// the shell.
#include "AVNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Configuration.h"
#include "DataModule.h"
#include "MainThread.h"
#include "QuietMainThread.h"
#include "PersistentManager.h"
#include "ShellDoubles.h"
#include "TestMedia.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace lv {
namespace {

using test::MediaPath;
using test::TempPath;
using test::Utf8Path;

// Every test shares one quiet main-thread queue, and WaitFor hands over to its WaitFor. The
// default of 120 seconds is the time a real conversion of the test media gets to end, and the
// tests assert on the result.
lv::CallQueueMainThread& Queue() { return lv::test::QuietMainThread(); }

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  return Queue().WaitFor(done, timeout);
}

// ---- doubles of the windows -------------------------------------------------------

class ListDouble : public ITaskListView {
public:
  // Records what the model asks of a task list, so tests can compare rows by task address.
  void Clear() override { rows.clear(); }
  void SetColumns(const std::vector<TListColumn>& value) override { columns = value; }
  void AddRow(TAVTask& task) override { rows.push_back(&task); }
  // std::erase removes every copy of the pointer, so a task added twice would leave no row.
  void DeleteRow(TAVTask& task) override { std::erase(rows, &task); }
  // Every refresh is counted. A refresh of a task with no row here is also counted in
  // strayRefreshes, which tests expect to stay 0.
  void RefreshRow(TAVTask& task) override {
    ++refreshes;
    if (std::find(rows.begin(), rows.end(), &task) == rows.end()) ++strayRefreshes;
  }

  std::vector<TListColumn> columns;
  std::vector<TAVTask*> rows;
  int refreshes = 0;
  int strayRefreshes = 0;  // of a task that has no row here
};

class InfoDouble : public ITaskInfoView {
public:
  void SetColumns(const std::vector<TListColumn>& value) override { columns = value; }
  void ShowLog(const std::vector<std::string>& lines) override { log = lines; }
  // Shows compares by address. Forget clears shown only for the task shown, so shown turning
  // nullptr proves the model called Forget for that very task.
  bool Shows(const TAVTask& task) const override { return shown == &task; }
  void Forget(const TAVTask& task) override {
    if (shown == &task) shown = nullptr;
  }

  const TAVTask* shown = nullptr;
  std::vector<TListColumn> columns;
  std::vector<std::string> log;
};

class TreeDouble : public ICategoryTree {
public:
  // One selected node stands for the tree's selection and focus.
  bool IsSelected(const TNodeObject& object) const override { return selected == &object; }
  TNodeObject* FocusedObject() const override { return selected; }
  // A node missing from parents has no parent (nullptr), as has one mapped to nullptr.
  TNodeObject* ParentObject(const TNodeObject& object) const override {
    const auto found = parents.find(&object);
    return found == parents.end() ? nullptr : found->second;
  }
  std::vector<TNodeObject*> Subtree(const TNodeObject& object) const override {
    // Breadth-first: the vector grows while it is walked, so an index is used, not iterators. With
    // parents {B:A, C:B}, Subtree(A) gives A, B, C.
    std::vector<TNodeObject*> objects{const_cast<TNodeObject*>(&object)};
    for (size_t i = 0; i < objects.size(); ++i)
      for (const auto& [child, parent] : parents)
        if (parent == objects[i]) objects.push_back(const_cast<TNodeObject*>(child));
    return objects;
  }

  TNodeObject* selected = nullptr;
  std::map<const TNodeObject*, TNodeObject*> parents;
};

// ---- fixture ----------------------------------------------------------------------

class TaskModel : public ::testing::Test {
protected:
  void SetUp() override {
    // Called first so the shared queue exists before the program opens.
    Queue();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder named after the test, emptied and made again, so no earlier run's database is
    // opened. The trailing separator lets later code join file names by plain concatenation, as in
    // folder_ + "same.avi".
    folder_ =
        TempPath(std::string("tasks-") + info->name()) + static_cast<char>(std::filesystem::path::preferred_separator);
    std::filesystem::remove_all(Utf8Path(folder_));
    std::filesystem::create_directories(Utf8Path(folder_));
    // Alerts are on and shutdown is off for every test; tests that count shutdown requests switch
    // it on themselves.
    AVConfiguration().SetShowAlert(true);
    AVConfiguration().SetShutdownWhenDone(false);
    OpenProgram();
  }
  void TearDown() override {
    // The program closes first, then tasks it released are freed.
    CloseProgram();
    FreeReleasedTasks(true);
  }

  // The program's start: the database, and the running-tasks root shown.
  void OpenProgram() {
    module_.Create(folder_, folder_);
    // The message after << is built only on failure, so front() is never read from an empty
    // problem list when the database opens.
    ASSERT_TRUE(module_.DatabaseOpen()) << module_.Problems().front();
    root_ = std::make_unique<TConvertingNode>();
    // The tree is set and the root selected before its list loads. After a restart, unfinished
    // tasks from the database then appear as rows in list_.
    root_->SetTreeView(&tree_);
    tree_.selected = root_.get();
    root_->LoadTaskList(&list_);
  }
  // The program's end: running conversions stop, tasks are freed.
  void CloseProgram() {
    // The root and its tasks go while the database is still open, and the database closes last.
    root_.reset();
    module_.Close();
  }

  std::unique_ptr<TConversionSettings> Settings(const std::string& source, const std::string& target,
                                                int categoryId = 0) {
    auto settings = std::make_unique<TConversionSettings>();
    settings->SetSourceFile(MediaPath(source));
    settings->SetTargetFile(TempPath(target));
    settings->SetProfile("AVI");
    settings->SetCategoryId(categoryId);
    return settings;
  }

  static std::vector<std::string> Lines(const std::vector<TStoredTask>& tasks, size_t index) {
    return index < tasks.size() ? tasks[index].log : std::vector<std::string>{};
  }
  // A substring match on any line, not an equal line.
  static bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  test::TShellDoubles shell_;
  std::string folder_;
  TdmGlobal module_;
  TreeDouble tree_;
  ListDouble list_;
  InfoDouble info_;
  std::unique_ptr<TConvertingNode> root_;
};

// ---- conversions ------------------------------------------------------------------

TEST_F(TaskModel, AConversionRunsToItsEndAndIsStoredAsFinishedWithItsLog) {
  const std::string target = TempPath("完成 task.avi");
  // NewConversion starts at once: the task is running, has a row, and is stored as unfinished with
  // an ID above 0.
  TAVTask& task = root_->NewConversion(Settings("clip.avi", "完成 task.avi"));
  EXPECT_EQ(task.Status(), stRunning);
  EXPECT_EQ(list_.rows, std::vector<TAVTask*>{&task});
  const std::int64_t id = task.ID();
  EXPECT_GT(id, 0);
  EXPECT_EQ(TPersistentManager::LoadConvertingTask().size(), 1u);
  info_.shown = &task;
  task.LoadTaskInfo(&info_);
  // A padded line is logged by hand; it must come back trimmed and first in the stored log.
  task.Converter().OnLog(task.Converter(), 24, "  a line of the libraries  ");

  // A finished task leaves the running root, so an empty Tasks() marks the end of the conversion.
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));
  EXPECT_TRUE(list_.rows.empty());
  EXPECT_EQ(info_.shown, nullptr);  // the pane let go of the task
  ASSERT_EQ(shell_.alert.shown.size(), 1u);
  EXPECT_EQ(shell_.alert.shown[0].header, "转换完成");
  // The alert names the target file, and no shutdown is asked since that option is off.
  EXPECT_EQ(shell_.alert.shown[0].message, target + " 点我打开文件目录.");
  EXPECT_EQ(shell_.alert.shown[0].fileName, target);
  EXPECT_EQ(shell_.shutdown.requests, 0);
  EXPECT_EQ(list_.strayRefreshes, 0);
  EXPECT_GT(test::ReadFileBytes(target).size(), 1000u);

  EXPECT_TRUE(TPersistentManager::LoadConvertingTask().empty());
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);  // settings' category 0
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_EQ(finished[0].settings->TargetFile(), target);
  // The stored duration is the media's, about two seconds.
  EXPECT_NEAR(finished[0].settings->Duration(), 2.0, 0.2);
  EXPECT_TRUE(Contains(finished[0].log, "a line of the libraries"));
  EXPECT_EQ(finished[0].log.front(), "a line of the libraries");  // trimmed
  // Waits until no released task is left to free.
  EXPECT_TRUE(WaitFor([] { return FreeReleasedTasks() == 0; }, std::chrono::seconds(30)));
}

TEST_F(TaskModel, AConversionThatFailsEndsAsAnErrorRowWithItsMessage) {
  // Shutdown is on for all three cases, so the request count at the end shows which failures ended
  // a conversion.
  AVConfiguration().SetShutdownWhenDone(true);
  struct Case {
    const char* name;
    const char* source;
    std::function<void(TConversionSettings&)> change;
    const char* message;  // in the log
  } cases[] = {
      {"not media (a dropped file)", "notmedia.txt", nullptr, "Could not open file"},
      {"data ends early", "truncated.mp4", nullptr, "Error while reading"},
      {"end of the range before its start", "clip.avi",
       [](TConversionSettings& s) { s.ConvertOptions().SetRecordingTime(-1000000); }, "time range"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Settings(c.source, "failed-" + std::to_string(++n) + ".avi");
    if (c.change) c.change(*settings);
    TAVTask& task = root_->NewConversion(std::move(settings));
    // Both the error status and a stopped worker are awaited, so the log and the stored row are
    // final.
    ASSERT_TRUE(WaitFor([&task] { return task.Status() == stError && !task.Converter().Running(); }));
    EXPECT_TRUE(Contains(task.Log(), c.message));
    EXPECT_NE(std::find(list_.rows.begin(), list_.rows.end(), &task), list_.rows.end());
    // 2 is the value of stError, since the image index follows the status.
    EXPECT_EQ(task.GetImageIndex(), 2);
    const std::vector<TStoredTask> unfinished = TPersistentManager::LoadConvertingTask();
    // Each failed task stays stored as unfinished, so the count grows by one per case.
    ASSERT_EQ(unfinished.size(), static_cast<size_t>(n));
    EXPECT_EQ(unfinished.back().id, task.ID());
    EXPECT_TRUE(Contains(unfinished.back().log, c.message));  // also when the start was refused
  }
  EXPECT_EQ(root_->Tasks().size(), 3u);
  EXPECT_TRUE(TPersistentManager::LoadConvertedTask(1).empty());
  EXPECT_TRUE(shell_.alert.shown.empty());
  // Each of the two conversions that ran was the last to end; the refused
  // start ended no conversion.
  EXPECT_EQ(shell_.shutdown.requests, 2);
  ASSERT_EQ(shell_.messages.errors.size(), 1u);  // the refused range; the engine shows its own failures
  EXPECT_NE(shell_.messages.errors[0].find("time range"), std::string::npos);
}

TEST_F(TaskModel, UnfinishedTasksComeBackAfterARestartAndCanBeStartedAgain) {
  // Stop right after the start makes the task an error at once, before its worker has ended.
  TAVTask& first = root_->NewConversion(Settings("clip.mp4", "restarted.avi"));
  const std::int64_t id = first.ID();
  first.Stop();
  EXPECT_EQ(first.Status(), stError);
  // Started again while the stopped worker is still ending: refused.
  EXPECT_FALSE(first.Start());
  EXPECT_EQ(first.Status(), stError);
  // The refused start told the user once.
  EXPECT_EQ(shell_.messages.errors.size(), 1u);
  ASSERT_TRUE(WaitFor([&first] { return !first.Converter().Running(); }));

  // A restart: the root lists the unfinished task again from the database.
  CloseProgram();
  OpenProgram();
  ASSERT_EQ(root_->Tasks().size(), 1u);
  TAVTask& restored = *root_->Tasks()[0];
  EXPECT_EQ(list_.rows, std::vector<TAVTask*>{&restored});
  // A running list has 10 columns; a finished category's list, further down, has 7.
  EXPECT_EQ(list_.columns.size(), 10u);
  EXPECT_EQ(restored.Status(), stError);
  EXPECT_EQ(restored.ID(), id);
  EXPECT_EQ(restored.Settings().SourceFile(), MediaPath("clip.mp4"));
  EXPECT_EQ(restored.GetCaption(0), "clip.mp4");

  // The first run is stopped and awaited, and the second runs to the end. Each start has one input
  // and one output file, so a second start does not add to them.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(restored.Start());
    EXPECT_EQ(restored.Converter().InputFiles().Count(), 1);
    EXPECT_EQ(restored.Converter().OutputFiles().Count(), 1);
    if (run == 0) {
      restored.Stop();
      ASSERT_TRUE(WaitFor([&restored] { return !restored.Converter().Running(); }));
    }
  }
  // The task finishes under the same ID it was stored with before the restart.
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_TRUE(TPersistentManager::LoadConvertingTask().empty());
}

// A conversion whose row cannot be written (another program holds the file
// locked) would end with nothing to update: it does not start, the user is
// told, and it stays listed until a start can store it.
TEST_F(TaskModel, ATaskWhoseRowCannotBeStoredDoesNotStart) {
  // A second connection takes an exclusive lock on the task database, so the model cannot write
  // the new task's row.
  TASQLite3DB other;
  other.SetDefaultDir(folder_);
  other.SetDatabase(TTaskDatabase::kFileName);
  other.SetConnected(true);
  other.ExecuteSQL("begin exclusive");
  const std::string target = TempPath("unstored.avi");
  std::filesystem::remove(Utf8Path(target));
  TAVTask* task = nullptr;
  // The failed write must not throw out of NewConversion. The task is an error row with ID 0, and
  // the message names the database.
  ASSERT_NO_THROW(task = &root_->NewConversion(Settings("clip.avi", "unstored.avi")));
  EXPECT_EQ(task->Status(), stError);
  EXPECT_EQ(task->ID(), 0);
  EXPECT_EQ(list_.rows, std::vector<TAVTask*>{task});
  ASSERT_EQ(shell_.messages.errors.size(), 1u);
  EXPECT_NE(shell_.messages.errors[0].find("数据库"), std::string::npos) << shell_.messages.errors[0];
  EXPECT_TRUE(Contains(task->Log(), shell_.messages.errors[0]));
  // A wait of one second on a condition never true gives a wrongly started worker time to create
  // the target, which must not exist.
  Queue().WaitFor([] { return false; }, std::chrono::seconds(1));
  EXPECT_FALSE(std::filesystem::exists(Utf8Path(target)));

  // Once the file is free, starting it again stores it and converts.
  other.ExecuteSQL("rollback");
  other.SetConnected(false);
  // Once the lock is released and the connection closed, Start stores the row, gives it an ID, and
  // converts.
  ASSERT_TRUE(task->Start());
  EXPECT_GT(task->ID(), 0);
  const std::int64_t id = task->ID();
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_GT(test::ReadFileBytes(target).size(), 1000u);
}

TEST_F(TaskModel, TheComputerIsShutDownOnlyWhenNoOtherTaskIsStillRunning) {
  struct Case {
    const char* name;
    bool option;
    bool hasOther;
    TAVTaskStatus other;
    int requests;
    // tone.wav converts; with "notmedia.txt" the conversion fails.
    const char* source = "tone.wav";  // "notmedia.txt": the conversion fails
  } cases[] = {
      {"alone", true, false, stRunning, 1},
      {"another paused", true, true, stPaused, 1},
      {"another stopped", true, true, stError, 1},
      {"another running", true, true, stRunning, 0},
      {"option off", false, false, stRunning, 0},
      {"the last one fails", true, true, stPaused, 1, "notmedia.txt"},
      {"one fails, another running", true, true, stRunning, 0, "notmedia.txt"},
      {"one fails, option off", false, false, stRunning, 0, "notmedia.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Tasks of earlier cases are cleared, so only this case's other task can count as still
    // running.
    root_->ClearTasks();
    shell_.shutdown.requests = 0;
    AVConfiguration().SetShutdownWhenDone(c.option);
    if (c.hasOther) {
      // The other task is made by hand and appended with the chosen status, so it never runs a
      // converter.
      auto other = std::make_unique<TConvertingTask>(Settings("clip.avi", "other.avi"), &list_);
      other->SetStatus(c.other);
      other->SetCategory(root_.get());
      root_->AppendTask(std::move(other));
    }
    TAVTask& task = root_->NewConversion(Settings(c.source, "shutdown.wav"));
    // A success or a failure with its worker stopped both end the wait. One request is expected
    // only with the option on and no other task running; paused and error tasks do not hold it
    // back.
    ASSERT_TRUE(WaitFor([&task] {
      return task.Status() == stFinished || (task.Status() == stError && !task.Converter().Running());
    }));
    EXPECT_EQ(shell_.shutdown.requests, c.requests);
  }
}

TEST_F(TaskModel, ATaskFinishingWhileItsCategoryIsShownJoinsThatList) {
  // Two categories under category 1, both roots of the double tree.
  const int id = TPersistentManager::NewCategory("音乐", folder_, 1);
  TConvertedNode music(id, "音乐", folder_);
  TConvertedNode other(TPersistentManager::NewCategory("Other", folder_, 1), "Other", folder_);
  for (TConvertedNode* node : {&music, &other}) {
    node->SetTreeView(&tree_);
    tree_.parents[node] = nullptr;
  }
  ListDouble musicList;
  TAVTask& toMusic = root_->NewConversion(Settings("tone.wav", "music.wav", id));
  TAVTask& toRoot = root_->NewConversion(Settings("tone.mp3", "root.wav", 0));
  // The category is selected and listed after both conversions started, so toMusic must join
  // musicList when it finishes.
  tree_.selected = &music;
  music.LoadTaskList(&musicList);
  EXPECT_EQ(musicList.columns.size(), 7u);
  EXPECT_TRUE(musicList.rows.empty());
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));

  ASSERT_EQ(musicList.rows, std::vector<TAVTask*>{&toMusic});
  EXPECT_TRUE(toMusic.IsConverted());
  EXPECT_EQ(toMusic.Category(), &music);
  EXPECT_EQ(music.Tasks().size(), 1u);
  // Its date and its source's size, although its running row was never
  // painted (the category was shown all the time).
  const TDateTime now = TPersistentManager::LocalNow();
  // The finish date lies no later than now and less than 1.0/24 before it.
  EXPECT_GT(toMusic.Date().value, now.value - 1.0 / 24);
  EXPECT_LE(toMusic.Date().value, now.value);
  const std::string joinedDate = toMusic.GetCaption(6);
  // Sizes are bytes divided by 1024 with the remainder dropped, then "KB": 2048 * 1024 + 5 bytes
  // shows "2048KB" further down.
  const std::string sourceSize =
      std::to_string(std::filesystem::file_size(Utf8Path(MediaPath("tone.wav"))) / 1024) + "KB";
  EXPECT_EQ(toMusic.GetCaption(1), sourceSize);
  (void)toRoot;  // released: filed under category 1, not shown
  EXPECT_EQ(TPersistentManager::LoadConvertedTask(1).size(), 1u);

  // Selecting the category again lists it from the database, as it was shown.
  music.LoadTaskList(&musicList);
  ASSERT_EQ(musicList.rows.size(), 1u);
  EXPECT_EQ(musicList.rows[0]->Status(), stFinished);
  EXPECT_EQ(musicList.rows[0]->GetCaption(2), "music.wav");
  EXPECT_EQ(musicList.rows[0]->GetCaption(6), joinedDate);
  EXPECT_EQ(musicList.rows[0]->GetCaption(1), sourceSize);

  // Deleting the category deletes its finished rows, not the files.
  tree_.parents[&other] = &music;
  music.DeleteChildrens();
  std::vector<TCategoryRow> left;
  TPersistentManager::LoadConvertedNodes(1, left);
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(TPersistentManager::LoadConvertedTask(id).empty());
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(TempPath("music.wav"))));
  music.ClearTasks();
}

TEST_F(TaskModel, ATaskShownInTheInformationPaneLeavesItWhenItsCategoryIsFreed) {
  const int id = TPersistentManager::NewCategory("X", folder_, 1);
  TConversionSettings settings;
  settings.SetSourceFile(MediaPath("clip.avi"));
  // A finished task with one log line is stored directly, without a conversion.
  TPersistentManager::FinishDbTask(TPersistentManager::NewDbTask(settings), settings, 1, id, {"a line"});
  auto category = std::make_unique<TConvertedNode>(id, "X", folder_);
  ListDouble list;
  category->LoadTaskList(&list);
  ASSERT_EQ(category->Tasks().size(), 1u);
  TAVTask& task = *category->Tasks()[0];
  info_.shown = &task;
  task.LoadTaskInfo(&info_);
  EXPECT_EQ(info_.log, std::vector<std::string>{"a line"});
  category.reset();  // the tree frees a deleted category's node with its tasks
  // Freeing the category with its tasks made the task call Forget on the pane.
  EXPECT_EQ(info_.shown, nullptr);
}

// Stored tasks whose settings do not read are listed as error rows, with an
// unknown source and the reason in their log, and can be deleted (an
// unfinished one would otherwise stay unfinished in the database for ever).
TEST_F(TaskModel, StoredTasksWhoseSettingsDoNotReadAreErrorRowsThatCanBeDeleted) {
  const int id = TPersistentManager::NewCategory("坏", folder_, 1);
  TASQLite3DB& db = module_.Database().dbConfig;
  // Two rows with unreadable settings, written in SQL directly: one unfinished, one finished in
  // the new category.
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings) values(1, 'not xml')");
  db.ExecuteSQL("insert into conversions(Converting, ConvertSettings, CategoryId, ConvertedDate) values(0, 'not xml', " +
                std::to_string(id) + ", '2024-01-03 00:00:00')");
  // The restart makes the running root load the unfinished row.
  CloseProgram();
  OpenProgram();
  TConvertedNode category(id, "坏", folder_);
  category.SetTreeView(&tree_);
  ListDouble categoryList;
  category.LoadTaskList(&categoryList);
  // Listed again: told again, not twice.
  category.LoadTaskList(&categoryList);
  // The same checks run on the running root and on the category, each with its own list.
  const std::pair<TNodeObject*, ListDouble*> shown[] = {{root_.get(), &list_}, {&category, &categoryList}};
  for (const auto& [node, list] : shown) {
    SCOPED_TRACE(node->GetCaption(0));
    ASSERT_EQ(node->Tasks().size(), 1u);
    TAVTask& task = *node->Tasks()[0];
    EXPECT_EQ(list->rows, std::vector<TAVTask*>{&task});
    EXPECT_EQ(task.GetImageIndex(), static_cast<int>(stError));
    EXPECT_FALSE(task.SettingsProblem().empty());
    EXPECT_EQ(task.GetCaption(0), "\u672A\u77E5");  // unknown
    ASSERT_FALSE(task.Log().empty());
    EXPECT_TRUE(Contains({task.Log()[0]}, "cannot be read")) << task.Log()[0];
    // One message, although the category was listed twice.
    ASSERT_EQ(node->LoadLog().size(), 1u);
    EXPECT_TRUE(Contains(node->LoadLog(), "cannot be read")) << node->LoadLog()[0];
    node->LoadTaskInfo(&info_);
    EXPECT_EQ(info_.log, node->LoadLog());

    // It cannot be started, only deleted.
    const size_t errors = shell_.messages.errors.size();
    // Start is refused with one more error message and makes no converter.
    EXPECT_FALSE(task.Start());
    EXPECT_EQ(task.Status(), stError);
    EXPECT_FALSE(task.HasConverter());
    EXPECT_EQ(shell_.messages.errors.size(), errors + 1);
    const std::int64_t row = task.ID();
    tree_.selected = node;
    // Deleting removes the task, its row in the list and its row in the database.
    task.Delete(false, false);
    EXPECT_TRUE(node->Tasks().empty());
    EXPECT_TRUE(list->rows.empty());
    EXPECT_EQ(db.QueryFirstValue("select count(*) from conversions where ID=" + std::to_string(row)), "0");
  }
}

// ---- the files a task deletes -----------------------------------------------------

void WriteFile(const std::string& name, const std::string& bytes) {
  // Binary mode, so the bytes are written as given.
  std::ofstream(Utf8Path(name), std::ios::binary) << bytes;
}

bool Exists(const std::string& name) { return std::filesystem::exists(Utf8Path(name)); }

// "Delete the converted file" removes the target only when the task wrote it:
// a conversion that was refused or failed before writing leaves the file of
// the target's name as the user had it, even when it is the task's source.
TEST_F(TaskModel, DeletingATaskRemovesItsTargetOnlyWhenTheTaskWroteIt) {
  const std::string sameFile = folder_ + "same.avi";
  // A copy of the media, used as both the source and the target of the first case.
  WriteFile(sameFile, test::ReadFileBytes(MediaPath("clip.avi")));
  const std::string usersFile = folder_ + "user's.avi";
  WriteFile(usersFile, "the user's own file");
  struct Case {
    const char* name;
    std::string source, target;
    bool removed;
  } cases[] = {
      {"the target is the source", sameFile, sameFile, false},
      {"a file of the user's, the source unreadable", MediaPath("notmedia.txt"), usersFile, false},
      {"written, then the source ended early", MediaPath("truncated.mp4"), folder_ + "partial.avi", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = std::make_unique<TConversionSettings>();
    settings->SetSourceFile(c.source);
    settings->SetTargetFile(c.target);
    // The content before the run, to check that a target the task did not write is left as it was.
    const std::string before = Exists(c.target) ? test::ReadFileBytes(c.target) : "";
    TAVTask& task = root_->NewConversion(std::move(settings));
    ASSERT_TRUE(WaitFor([&task] { return task.Status() == stError && !task.Converter().Running(); }));
    ASSERT_TRUE(Exists(c.target));
    // WroteTarget is set only when the conversion wrote the target, which here is the truncated
    // source.
    EXPECT_EQ(task.WroteTarget(), c.removed);
    // The second argument asks for the converted file to go too; it goes only where WroteTarget is
    // set.
    task.Delete(false, true);
    EXPECT_EQ(Exists(c.target), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(test::ReadFileBytes(c.target), before);
    }
  }
  EXPECT_TRUE(root_->Tasks().empty());
}

// A conversion names its temporary file in its row before writing to it; the
// row of a run cut short (a crash, a kill) still names it, and the file goes
// when the task starts again or is deleted. No other file goes with it.
TEST_F(TaskModel, TheTemporaryFileOfARunCutShortGoesWhenItsTaskStartsAgainOrIsDeleted) {
  auto settings = Settings("clip.avi", "x");
  const std::string paused = folder_ + "paused.avi";
  settings->SetTargetFile(paused);
  TAVTask& task = root_->NewConversion(std::move(settings));
  task.Pause();  // held before its first packet
  // The row names paused + ".part" and that file exists while the task is held, so a crash at this
  // point would leave its name stored.
  ASSERT_TRUE(WaitFor([&paused] {
    const std::vector<TStoredTask> rows = TPersistentManager::LoadConvertingTask();
    return rows.size() == 1 && rows[0].settings->TemporaryFile() == paused + ".part" && Exists(paused + ".part");
  }));
  task.Resume();
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));
  const std::vector<TStoredTask> finished = TPersistentManager::LoadConvertedTask(1);
  ASSERT_EQ(finished.size(), 1u);
  // A finished row names no temporary file, and the file is gone.
  EXPECT_EQ(finished[0].settings->TemporaryFile(), "");
  EXPECT_FALSE(Exists(paused + ".part"));

  // Rows as a killed run leaves them, each naming the temporary file that
  // run wrote.
  struct Row {
    // A plain ".part" name, a numbered ".3.part" name, and a file no conversion would name.
    std::string target, stored;
  } rows[] = {
      {folder_ + "again.avi", folder_ + "again.avi.part"},
      {folder_ + "deleted.avi", folder_ + "deleted.avi.3.part"},
      {folder_ + "odd.avi", folder_ + "user's.txt"},  // not a name a conversion gives
  };
  // Shares the prefix of deleted.avi's target but is named by no row, so it must survive.
  const std::string neighbour = folder_ + "deleted.avi.part";  // named by no task
  for (const Row& row : rows) {
    auto stored = Settings("clip.avi", "x");
    stored->SetTargetFile(row.target);
    stored->SetTemporaryFile(row.stored);
    // Stored straight into the database as unfinished tasks, as a killed run leaves them.
    TPersistentManager::NewDbTask(*stored);
    WriteFile(row.stored, "left by a killed run");
  }
  WriteFile(neighbour, "another file");
  CloseProgram();
  OpenProgram();
  // The reloaded tasks are taken by index in the order they were stored.
  ASSERT_EQ(root_->Tasks().size(), 3u);
  TAVTask& again = *root_->Tasks()[0];
  TAVTask& deleted = *root_->Tasks()[1];
  TAVTask& odd = *root_->Tasks()[2];
  ASSERT_EQ(again.Settings().TargetFile(), rows[0].target);
  deleted.Delete(false, false);
  EXPECT_FALSE(Exists(rows[1].stored));
  EXPECT_TRUE(Exists(neighbour));
  odd.Delete(false, false);
  // A stored name that is not a conversion's temporary name is not deleted.
  EXPECT_TRUE(Exists(rows[2].stored));
  // Starting again removes the stale ".part" file, and the run then writes the target.
  ASSERT_TRUE(again.Start());
  ASSERT_TRUE(WaitFor([this] { return root_->Tasks().empty(); }));
  EXPECT_FALSE(Exists(rows[0].stored));
  EXPECT_GT(test::ReadFileBytes(rows[0].target).size(), 1000u);
}

// ---- image sequences --------------------------------------------------------------

TEST_F(TaskModel, AnImageSequenceTargetIsFoundByItsFirstPicture) {
  const std::pair<const char*, const char*> names[] = {
      {"C:\\out\\movie%d.jpg", "C:\\out\\movie1.jpg"},
      {"C:\\out\\%d.png", "C:\\out\\1.png"},
      {"C:\\out\\movie%d", "C:\\out\\movie1"},
      {"C:\\out\\movie.avi", "C:\\out\\movie.avi"},
      {"C:\\100%done.avi", "C:\\100%done.avi"},
      {"C:\\a%d\\movie.avi", "C:\\a%d\\movie.avi"},
  };
  // Only a %d that ends the file name's stem, before its extension or at the very end, becomes 1.
  // "%done" and a %d in a folder name stay as they are.
  for (const auto& [target, first] : names) EXPECT_EQ(FirstTargetFile(target), first) << target;

  // Pictures 1 to 3 exist, the first 3000 bytes long and the others 10.
  const std::string pattern = folder_ + "seq%d.jpg";
  for (int number = 1; number <= 3; ++number) {
    std::ofstream picture(Utf8Path(folder_ + "seq" + std::to_string(number) + ".jpg"), std::ios::binary);
    picture << std::string(number == 1 ? 3000 : 10, 'x');
  }
  auto settings = std::make_unique<TConversionSettings>();
  settings->SetSourceFile(MediaPath("clip.avi"));
  settings->SetTargetFile(pattern);
  TConvertingTask task(std::move(settings), &list_);
  task.SetIsConverted(true);
  EXPECT_EQ(task.ConvertedFile(), folder_ + "seq1.jpg");
  EXPECT_TRUE(task.ConvertedIsValid());
  // The size shown is the first picture's: 3000 / 1024 gives 2, so "2KB".
  EXPECT_EQ(task.GetCaption(3), "2KB");
  // Deleting with the target deletes every picture, and nothing else.
  std::ofstream(Utf8Path(folder_ + "seq5.jpg")) << "x";
  task.Delete(false, true);
  for (int number = 1; number <= 3; ++number)
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(folder_ + "seq" + std::to_string(number) + ".jpg"))) << number;
  // seq5 fits the pattern, with seq4 missing between, and still stays, as does the source.
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(folder_ + "seq5.jpg")));
  EXPECT_TRUE(std::filesystem::exists(Utf8Path(MediaPath("clip.avi"))));
}

// ---- what a row shows -------------------------------------------------------------

TEST_F(TaskModel, TheLogKeepsItsLast51Lines) {
  TConvertingTask task(Settings("clip.avi", "log.avi"), &list_);
  for (int i = 0; i < 60; ++i) task.Converter().OnLog(task.Converter(), 24, "line " + std::to_string(i));
  ASSERT_EQ(task.Log().size(), 51u);
  EXPECT_EQ(task.Log().front(), "line 9");
  EXPECT_EQ(task.Log().back(), "line 59");
}

#ifdef _WIN32
// A setting of the user's locale for the length of a test.
class TaskRowLocaleSetting {
public:
  // The user's value is read into a 128-character buffer before the new one is set. The destructor
  // puts it back, and copying is deleted so it is put back only once.
  TaskRowLocaleSetting(LCTYPE type, const wchar_t* value) : type_(type) {
    wchar_t old[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, old, 128);
    old_ = old;
    SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value);
  }
  ~TaskRowLocaleSetting() { SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, old_.c_str()); }
  TaskRowLocaleSetting(const TaskRowLocaleSetting&) = delete;
  TaskRowLocaleSetting& operator=(const TaskRowLocaleSetting&) = delete;

private:
  LCTYPE type_;
  std::wstring old_;
};
#endif

TEST_F(TaskModel, RowTextsOfRunningAndFinishedTasks) {
  auto settings = std::make_unique<TConversionSettings>();
  settings->SetSourceFile("C:\\视频\\a b.avi");
  settings->SetTargetFile("D:\\out\\a.mp4");
  // 2048 * 1024 + 5 bytes shows "2048KB"; the target does not exist, so it shows "0KB".
  settings->SetSourceFileSize(2048 * 1024 + 5);
  settings->SetProfile("MP4 视频");
  settings->SetDuration(3725.4);
  TConvertingTask task(std::move(settings), &list_);
  // Before the task is converted, column 5 shows "0:0:0" despite the set duration; there is no
  // progress yet, and the bitrate is ".0".
  const std::vector<std::string> running = {"a b.avi", "2048KB", "a.mp4", "0KB", "MP4 视频", "0:0:0", "0%", ".0"};
  for (int column = 0; column < static_cast<int>(running.size()); ++column)
    EXPECT_EQ(task.GetCaption(column), running[static_cast<size_t>(column)]) << column;
  // A column past the last gives an empty caption.
  EXPECT_EQ(task.GetCaption(10), "");

  task.SetIsConverted(true);
  task.SetDate(EncodeDateTime({2024, 9, 30, 14, 5, 6, 0}));
  EXPECT_EQ(task.GetCaption(3), "0KB");  // the target is gone
  // 3725.4 seconds is 1 hour, 2 minutes and 5 seconds, shown without zero padding and with the
  // fraction dropped.
  EXPECT_EQ(task.GetCaption(5), "1:2:5");
#ifdef _WIN32
  // The date in the user's short date and time forms.
  const TaskRowLocaleSetting date(LOCALE_SSHORTDATE, L"dd.MM.yyyy");
  const TaskRowLocaleSetting time(LOCALE_STIMEFORMAT, L"tt h:mm:ss");
  // LOCALE_S2359 is the afternoon designator; the expected date uses the three forms set here.
  const TaskRowLocaleSetting afternoon(LOCALE_S2359, L"\u4E0B\u5348");
  EXPECT_EQ(task.GetCaption(6), "30.09.2024 \u4E0B\u5348 2:05:06");
#else
  // No locale settings here: the fixed forms.
  EXPECT_EQ(task.GetCaption(6), "2024-09-30 14:05:06");
#endif
  EXPECT_EQ(task.GetCaption(7), "");

  task.Settings().SetSourceType(stDvd);
  task.Settings().SetDvdVolume("MY_DISC");
  task.Settings().SetDvdTitle(3);
  // A DVD source is shown by volume and title number instead of its file name.
  EXPECT_EQ(task.GetCaption(0), "dvd[MY_DISC:title3]");

  for (TAVTaskStatus status : {stRunning, stPaused, stError, stFinished}) {
    task.SetStatus(status);
    // The image index equals the status value for each of the four statuses.
    EXPECT_EQ(task.GetImageIndex(), static_cast<int>(status));
  }
  const std::pair<double, const char*> bitrates[] = {
      {0, ".0"}, {0.05, ".05"}, {128, "128.0"}, {1234.5, "1,234.5"}, {1234567.891, "1,234,567.89"}};
  for (const auto& [value, text] : bitrates) EXPECT_EQ(FormatBitrate(value), text) << value;
}

}  // namespace
}  // namespace lv
