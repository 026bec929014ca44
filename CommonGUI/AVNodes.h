// The task model: the objects behind the rows of the category tree and of the
// task list.
//
//   TNodeObject            a row of the tree or of the list
//     TConvertingNode      the running-tasks root "正在转换"
//     TConvertedNode       a category of finished conversions
//     TAVTask              one conversion task
//       TConvertingTask    every task object, running or finished
//
// The model has no windows of its own. It paints into the views the windows
// give it through three small interfaces: ITaskListView (the task list),
// ITaskInfoView (the information pane with its log) and ICategoryTree (the
// category tree, which knows which node is selected and focused). It reaches
// the system through the shell services (ShellServices.h: the completion
// alert, the shutdown) and stores its tasks through TPersistentManager.
//
// Ownership: the category tree owns its node objects; a node owns the tasks
// of its Tasks(); a task owns its settings, converter and log. Views never own
// the objects they show.
//
// Threads: everything here runs on the main thread. A task's converter works
// on a worker thread of its own and reports progress, log lines, completion
// and failure through calls that it makes run on the main thread.
//
// A task is never freed inside its converter's report: a task that leaves the
// model is handed to ReleaseTask and freed by FreeReleasedTasks once its
// worker has ended (the windows call it when idle).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "AVConverter.h"
#include "ConversionSettings.h"
#include "DateTime.h"

namespace lv {

class TNodeObject;
class TAVTask;
class TConvertingNode;
struct TStoredTask;

struct TListColumn {
  std::string caption;
  int width = 0;
  bool operator==(const TListColumn&) const = default;
};

// The task list.
class ITaskListView {
public:
  virtual ~ITaskListView() = default;
  // Removes every row.
  virtual void Clear() = 0;
  // Replaces the header columns.
  virtual void SetColumns(const std::vector<TListColumn>& columns) = 0;
  // Appends a row for task, at the end.
  virtual void AddRow(TAVTask& task) = 0;
  virtual void DeleteRow(TAVTask& task) = 0;
  // Repaints the task's row; its texts come from GetCaption.
  virtual void RefreshRow(TAVTask& task) = 0;
};

// The information pane: an information tree and the log list box.
class ITaskInfoView {
public:
  virtual ~ITaskInfoView() = default;
  virtual void SetColumns(const std::vector<TListColumn>& columns) = 0;
  virtual void ShowLog(const std::vector<std::string>& lines) = 0;
  // The pane shows this task (its row is the selected one).
  virtual bool Shows(const TAVTask& task) const = 0;
  // The task is about to be freed: the pane stops showing it.
  virtual void Forget(const TAVTask& task) = 0;
};

// The category tree.
class ICategoryTree {
public:
  virtual ~ICategoryTree() = default;
  // The object's node is the selected one (its task list is shown).
  virtual bool IsSelected(const TNodeObject& object) const = 0;
  // The object of the focused node; nullptr when none.
  virtual TNodeObject* FocusedObject() const = 0;
  // The object of the parent of the object's node; nullptr at the top.
  virtual TNodeObject* ParentObject(const TNodeObject& object) const = 0;
  // The object's node and every node below it: their objects, the object
  // itself first.
  virtual std::vector<TNodeObject*> Subtree(const TNodeObject& object) const = 0;
};

// A broken precondition of the model (a status outside the four, a node
// without its tree).
class ETaskModelAssertion : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

class TNodeObject {
public:
  TNodeObject() = default;
  virtual ~TNodeObject();
  TNodeObject(const TNodeObject&) = delete;
  TNodeObject& operator=(const TNodeObject&) = delete;

  // Nothing to edit; kept for the tree's edit command.
  virtual void Edit() {}
  // Extra information about the object; none.
  virtual std::string GetInformation() const { return {}; }
  // The text of a column of the object's row; "" outside the columns.
  virtual std::string GetCaption(int column) = 0;
  virtual int GetImageIndex() const { return -1; }
  // Fills list with the object's tasks (and remembers it).
  virtual void LoadTaskList(ITaskListView* list) { listView_ = list; }
  // Shows the object in the information pane (and remembers it): for a
  // node, its load log.
  virtual void LoadTaskInfo(ITaskInfoView* info);

  // The views last given to the object; the tree is set by whoever adds the
  // object's node, the node itself is the tree's to keep.
  ITaskListView* ListView() const { return listView_; }
  void SetListView(ITaskListView* list) { listView_ = list; }
  ITaskInfoView* InfoView() const { return infoView_; }
  ICategoryTree* TreeView() const { return treeView_; }
  void SetTreeView(ICategoryTree* tree) { treeView_ = tree; }
  void* Node() const { return node_; }
  void SetNode(void* node) { node_ = node; }

  // The tasks this object holds, in list order.
  const std::vector<std::unique_ptr<TAVTask>>& Tasks() const { return tasks_; }
  void AppendTask(std::unique_ptr<TAVTask> task);
  // Takes task out of Tasks() and hands it over; nullptr when it is not there.
  std::unique_ptr<TAVTask> ExtractTask(TAVTask& task);
  // Frees every task, last first; an information pane showing one forgets it
  // first.
  void ClearTasks();

  // What the last LoadTaskList has to tell: a line per stored task whose
  // settings do not read (it is listed as an error row).
  const std::vector<std::string>& LoadLog() const { return loadLog_; }

  // The object of the parent node (tree and node must be set).
  TNodeObject* GetParentObject() const;
  // The object's node is selected in its tree.
  bool IsSelected() const;

protected:
  // The two ends of filling a list: remembering it, emptied, with the
  // columns given; and listing the object's tasks in it. Either does
  // nothing more than remember when list is nullptr.
  void StartTaskList(ITaskListView* list, const std::vector<TListColumn>& columns);
  void ListTasks(ITaskListView* list);
  // A task object for a task read back from the database, in this object,
  // its row going into list.
  std::unique_ptr<TAVTask> StoredTask(TStoredTask& stored, ITaskListView* list);

  // Appends the lines it is given to LoadLog().
  std::function<void(const std::string&)> KeepLoadLog() {
    return [this](const std::string& line) { loadLog_.push_back(line); };
  }

  ITaskListView* listView_ = nullptr;
  ITaskInfoView* infoView_ = nullptr;
  ICategoryTree* treeView_ = nullptr;
  void* node_ = nullptr;
  std::vector<std::unique_ptr<TAVTask>> tasks_;
  std::vector<std::string> loadLog_;
};

// The running-tasks root.
class TConvertingNode : public TNodeObject {
public:
  static constexpr char kCaption[] = "正在转换";

  std::string GetCaption(int column) override;
  int GetImageIndex() const override { return 0; }
  // Ten columns, a row per task; on the first call the unfinished tasks of
  // the database come back first, with status stError.
  void LoadTaskList(ITaskListView* list) override;
  bool Loaded() const { return loaded_; }

  // Makes a task of settings, shows its row when the root is selected and
  // starts it, its row stored in the database first (Start). The new task;
  // one that did not start is listed with status stError.
  TAVTask& NewConversion(std::unique_ptr<TConversionSettings> settings);
  // A task of the root is still converting (status stRunning).
  bool AnyRunningTask() const;

  static const std::vector<TListColumn>& Columns();

private:
  bool loaded_ = false;
};

// A category of finished conversions.
class TConvertedNode : public TNodeObject {
public:
  static constexpr int kRootCategoryId = 1;

  TConvertedNode(int categoryId, std::string category, std::string folder)
      : folder_(std::move(folder)), categoryId_(categoryId), category_(std::move(category)) {}

  std::string GetCaption(int column) override;
  int GetImageIndex() const override { return 1; }
  // Seven columns; the category's finished tasks, read again from the
  // database, newest first.
  void LoadTaskList(ITaskListView* list) override;

  const std::string& Folder() const { return folder_; }
  void SetFolder(std::string value) { folder_ = std::move(value); }
  int CategoryId() const { return categoryId_; }
  void SetCategoryId(int value) { categoryId_ = value; }
  const std::string& Category() const { return category_; }
  void SetCategory(std::string value) { category_ = std::move(value); }
  bool IsRoot() const { return categoryId_ == kRootCategoryId; }

  // Deletes from the database this category and every category below it in
  // the tree, each with its conversions, in one transaction: when it fails
  // (the exception goes on), the database holds them all as before.
  void DeleteChildrens();

  static const std::vector<TListColumn>& Columns();

private:
  std::string folder_;
  int categoryId_;
  std::string category_;
};

// One conversion task.
class TAVTask : public TNodeObject {
public:
  static constexpr int kMaxLogLines = 50;

  // Takes the settings; list is the task list its row goes into.
  TAVTask(std::unique_ptr<TConversionSettings> settings, ITaskListView* list);
  ~TAVTask() override;

  int GetImageIndex() const override;
  // Stores info, gives it its three columns and copies the log into it.
  void LoadTaskInfo(ITaskInfoView* info) override;

  // Starts the conversion: status stRunning, an empty log, the converter
  // given the source, the target and the options. A task without a row in
  // the database gets it first (StoreNewRow). A DVD title of an earlier run
  // opens its disc again. False, with the reason in the log and an "Error"
  // box, when the task cannot start now (its row cannot be written, its
  // previous conversion is still ending, its DVD is not in the drive, or its
  // time range is empty); its status is then left as it was.
  virtual bool Start();
  virtual void Pause() { status_ = stPaused; }
  virtual void Resume() { status_ = stRunning; }
  virtual void Stop() { status_ = stError; }
  // Deletes the task's row from the database, the files asked for when they
  // exist, the temporary file a run cut short left behind, and the task
  // itself (it leaves its category, and its row leaves the list when the
  // category is shown). The target is deleted only when the task wrote it
  // (WroteTarget). The task is released: do not use it afterwards.
  void Delete(bool deleteSource, bool deleteTarget);
  // Empties the log, the shown log and the stored log.
  void ClearLog();

  // The file the target names on disk: the target, or for an image sequence
  // ("movie%d.jpg") its first picture ("movie1.jpg").
  std::string ConvertedFile() const;
  bool ConvertedIsValid() const;
  bool CanOpenSource() const;
  // The target holds what the task wrote: the task finished, or a conversion
  // of it in this run of the program put its output, whole or cut short,
  // under the target's name.
  bool WroteTarget() const;
  std::string GetTargetProfileText() const { return settings_->Profile(); }

  TConversionSettings& Settings() { return *settings_; }
  const TConversionSettings& Settings() const { return *settings_; }
  // Made on first use (a finished task listed in a category needs none).
  TAVConverter& Converter();
  bool HasConverter() const { return converter_ != nullptr; }

  TDateTime Date() const { return date_; }
  void SetDate(TDateTime value) { date_ = value; }
  TAVTaskStatus Status() const { return status_; }
  void SetStatus(TAVTaskStatus value) { status_ = value; }
  std::int64_t ID() const { return id_; }
  void SetID(std::int64_t value) { id_ = value; }
  int CategoryId() const { return categoryId_; }
  void SetCategoryId(int value) { categoryId_ = value; }
  bool IsConverted() const { return isConverted_; }
  void SetIsConverted(bool value) { isConverted_ = value; }
  const std::vector<std::string>& Log() const { return log_; }
  void SetLog(std::vector<std::string> lines) { log_ = std::move(lines); }
  // The object whose Tasks() holds the task.
  TNodeObject* Category() const { return category_; }
  void SetCategory(TNodeObject* value) { category_ = value; }
  // Why the stored settings could not be read; "" when they could. Such a
  // task cannot be started, only deleted.
  const std::string& SettingsProblem() const { return settingsProblem_; }
  void SetSettingsProblem(std::string value) { settingsProblem_ = std::move(value); }
  // Read back from the database's unfinished tasks.
  bool Restored() const { return restored_; }
  void SetRestored(bool value) { restored_ = value; }
  bool Released() const { return released_; }

protected:
  // Repaints the task's row when its category's list is shown.
  void RefreshRow();
  void ResetLog();
  void AppendLog(const std::string& line);
  // The reason the task cannot start now; "" when it can.
  std::string StartProblem();
  // Gives a task that has no row yet its row in the database, so that its
  // end has a row to update. The reason for the user when it cannot be
  // written; "" when it is written, or there is no database to write it to.
  std::string StoreNewRow();

  void HandleConvertProgress();
  void HandleConvertLog(int level, const std::string& line);
  void HandleConvertComplete();
  void HandleConvertFailed(const std::string& message);
  void HandleConvertStopped();
  void HandleConvertWriting(const std::vector<std::string>& names);
  // The conversion has settled its files: no temporary file is left, and
  // the target may now hold what it wrote.
  void ConversionEnded();
  // Removes the temporary file the settings name, as a run cut short left
  // it, and forgets the name.
  void RemoveTemporaryFile();
  // Writes the settings into the task's row.
  void StoreSettings();
  // Asks the system to shut down when that is wanted and no task of root (the
  // running list) is converting any more.
  static void ShutDownWhenAllEnded(TNodeObject* root);

  std::unique_ptr<TAVConverter> converter_;
  std::unique_ptr<TConversionSettings> settings_;
  TDateTime date_;
  TAVTaskStatus status_ = stRunning;
  std::int64_t id_ = 0;
  int categoryId_ = 0;
  bool isConverted_ = false;
  std::vector<std::string> log_;
  TNodeObject* category_ = nullptr;
  bool restored_ = false;
  bool released_ = false;
  bool wroteTarget_ = false;
  std::string settingsProblem_;

  friend void ReleaseTask(std::unique_ptr<TAVTask> task);
};

class TConvertingTask : public TAVTask {
public:
  // The file column of a task whose stored settings cannot be read.
  static constexpr char kUnknownSource[] = "未知";

  using TAVTask::TAVTask;

  std::string GetCaption(int column) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
};

// Hands a task that has left the model over to be freed once its converter's
// worker has ended (a running conversion is stopped first); an information
// pane showing it forgets it at once.
void ReleaseTask(std::unique_ptr<TAVTask> task);
// Frees the released tasks whose worker has ended; with all, every released
// task, waiting for the workers (at the end of the program). The number of
// tasks still waiting.
int FreeReleasedTasks(bool all = false);

// The file a target names on disk: target itself when it exists or has no
// frame number; for an image sequence, whose file name ends in "%d" before
// its extension ("movie%d.jpg"), the first picture ("movie1.jpg").
std::string FirstTargetFile(const std::string& target);
// For an image-sequence target, the name of picture number (from 1); "" for
// any other target.
std::string SequencePicture(const std::string& target, int number);

// "###,###.0#": thousands grouped, one or two decimals, no leading zero.
std::string FormatBitrate(double kbits);
// A path's file name: what follows its last '\', '/' or ':'.
std::string FileNameOf(const std::string& path);

}  // namespace lv
