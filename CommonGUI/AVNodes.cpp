#include "AVNodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <source_location>
#include <system_error>

#include "Configuration.h"
#include "DvdSource.h"
#include "LocaleDates.h"
#include "PersistentManager.h"
#include "ShellServices.h"
#include "Strings.h"
#include "TimeRange.h"
#include "avlib.h"

namespace lv {

namespace {

void Check(bool condition, std::source_location where = std::source_location::current()) {
  if (!condition)
    throw ETaskModelAssertion("Assertion failed (AVNodes, line " + std::to_string(where.line()) + ")");
}

std::filesystem::path PathOf(const std::string& fileName) {
  return std::filesystem::path(std::u8string(fileName.begin(), fileName.end()));
}

bool FileExists(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() && std::filesystem::is_regular_file(PathOf(fileName), error);
}

std::string Kilobytes(std::int64_t bytes) { return std::to_string(bytes / 1024) + "KB"; }

std::string Seconds(double seconds) { return FormatSecondsHMS(static_cast<int64_t>(std::llround(seconds))); }

void ShowError(const std::string& text) {
  if (IUserMessages* messages = ShellServices().messages) messages->ErrorBox(text);
}

std::vector<std::unique_ptr<TAVTask>>& Released() {
  static std::vector<std::unique_ptr<TAVTask>> released;
  return released;
}

}  // namespace

std::string FormatBitrate(double kbits) {
  const long long hundredths = std::llround(std::fabs(kbits) * 100);
  const long long whole = hundredths / 100;
  const int fraction = static_cast<int>(hundredths % 100);
  std::string digits = whole == 0 ? std::string() : std::to_string(whole);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  char decimals[4];
  if (fraction % 10 == 0)
    std::snprintf(decimals, sizeof decimals, "%d", fraction / 10);
  else
    std::snprintf(decimals, sizeof decimals, "%02d", fraction);
  return (kbits < 0 && hundredths != 0 ? "-" : "") + grouped + "." + decimals;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Where the frame number "%d" of an image-sequence target stands: just before
// the extension of the file name, or at its end. npos for other targets.
size_t FrameNumberAt(const std::string& target) {
  const size_t nameStart = target.size() - FileNameOf(target).size();
  size_t end = target.rfind('.');
  if (end == std::string::npos || end < nameStart) end = target.size();
  if (end < nameStart + 2 || target.compare(end - 2, 2, "%d") != 0) return std::string::npos;
  return end - 2;
}

}  // namespace

std::string SequencePicture(const std::string& target, int number) {
  const size_t at = FrameNumberAt(target);
  if (at == std::string::npos) return {};
  return target.substr(0, at) + std::to_string(number) + target.substr(at + 2);
}

std::string FirstTargetFile(const std::string& target) {
  if (FrameNumberAt(target) == std::string::npos || FileExists(target)) return target;
  return SequencePicture(target, 1);
}

// ---- TNodeObject ----------------------------------------------------------------

TNodeObject::~TNodeObject() {
  while (!tasks_.empty()) tasks_.pop_back();
}

void TNodeObject::AppendTask(std::unique_ptr<TAVTask> task) { tasks_.push_back(std::move(task)); }

std::unique_ptr<TAVTask> TNodeObject::ExtractTask(TAVTask& task) {
  const auto found =
      std::find_if(tasks_.begin(), tasks_.end(), [&task](const auto& held) { return held.get() == &task; });
  if (found == tasks_.end()) return nullptr;
  std::unique_ptr<TAVTask> taken = std::move(*found);
  tasks_.erase(found);
  return taken;
}

void TNodeObject::ClearTasks() {
  while (!tasks_.empty()) {
    std::unique_ptr<TAVTask> task = std::move(tasks_.back());
    tasks_.pop_back();
    ReleaseTask(std::move(task));
  }
}

void TNodeObject::LoadTaskInfo(ITaskInfoView* info) {
  infoView_ = info;
  if (info != nullptr) info->ShowLog(loadLog_);
}

void TNodeObject::StartTaskList(ITaskListView* list, const std::vector<TListColumn>& columns) {
  TNodeObject::LoadTaskList(list);
  if (list == nullptr) return;
  list->Clear();
  list->SetColumns(columns);
}

std::unique_ptr<TAVTask> TNodeObject::StoredTask(TStoredTask& stored, ITaskListView* list) {
  auto task = std::make_unique<TConvertingTask>(std::move(stored.settings), list);
  task->SetID(stored.id);
  task->SetLog(std::move(stored.log));
  task->SetStatus(stored.status);
  task->SetSettingsProblem(std::move(stored.settingsProblem));
  task->SetCategory(this);
  return task;
}

void TNodeObject::ListTasks(ITaskListView* list) {
  if (list == nullptr) return;
  for (const auto& task : tasks_) {
    task->SetListView(list);
    list->AddRow(*task);
  }
}

TNodeObject* TNodeObject::GetParentObject() const {
  Check(treeView_ != nullptr && node_ != nullptr);
  return treeView_->ParentObject(*this);
}

bool TNodeObject::IsSelected() const { return treeView_ != nullptr && treeView_->IsSelected(*this); }

// ---- TConvertingNode ------------------------------------------------------------

const std::vector<TListColumn>& TConvertingNode::Columns() {
  static const std::vector<TListColumn> columns{
      {"文件", 150},
      {"大小", 100},
      {"目标", 150},
      {"目标大小", 100},
      {"目标输出配置", 100},
      {"时长", 60},
      {"进度", 70},
      {"比特率(kbs)", 70},
      {"剩余时间", 70},
      {"已用时间", 70},
  };
  return columns;
}

std::string TConvertingNode::GetCaption(int) { return kCaption; }

void TConvertingNode::LoadTaskList(ITaskListView* list) {
  StartTaskList(list, Columns());
  if (!loaded_) {
    if (TPersistentManager::HasDatabase()) {
      loadLog_.clear();
      for (TStoredTask& stored : TPersistentManager::LoadConvertingTask(KeepLoadLog())) {
        auto task = StoredTask(stored, list);
        task->SetCategoryId(task->Settings().CategoryId());
        task->SetRestored(true);
        AppendTask(std::move(task));
      }
    }
    loaded_ = true;
  }
  ListTasks(list);
}

TAVTask& TConvertingNode::NewConversion(std::unique_ptr<TConversionSettings> settings) {
  auto made = std::make_unique<TConvertingTask>(std::move(settings), listView_);
  TAVTask& task = *made;
  if (listView_ != nullptr && IsSelected()) listView_->AddRow(task);
  AppendTask(std::move(made));
  task.SetCategory(this);
  task.SetCategoryId(task.Settings().CategoryId());
  if (!task.Start()) {
    // Listed as a task that did not start, so that it can be deleted or
    // started again.
    task.SetStatus(stError);
    // The reason it did not start is kept for the next run too.
    if (TPersistentManager::HasDatabase() && task.ID() != 0) {
      try {
        TPersistentManager::UpdateTaskLog(task.ID(), task.Settings(), 0, task.Log());
      } catch (const std::exception& error) {
        ShowError(error.what());
      }
    }
  }
  return task;
}

bool TConvertingNode::AnyRunningTask() const {
  return std::any_of(tasks_.begin(), tasks_.end(), [](const auto& task) { return task->Status() == stRunning; });
}

// ---- TConvertedNode -------------------------------------------------------------

const std::vector<TListColumn>& TConvertedNode::Columns() {
  static const std::vector<TListColumn> columns{
      {"文件", 150},
      {"大小", 100},
      {"目标", 150},
      {"目标大小", 100},
      {"目标输出配置", 100},
      {"时长", 60},
      {"日期", 120},
  };
  return columns;
}

std::string TConvertedNode::GetCaption(int) { return category_; }

void TConvertedNode::LoadTaskList(ITaskListView* list) {
  StartTaskList(list, Columns());
  ClearTasks();
  loadLog_.clear();
  if (TPersistentManager::HasDatabase()) {
    for (TStoredTask& stored : TPersistentManager::LoadConvertedTask(categoryId_, KeepLoadLog())) {
      auto task = StoredTask(stored, list);
      task->SetDate(stored.date);
      task->SetCategoryId(categoryId_);
      task->SetIsConverted(true);
      AppendTask(std::move(task));
    }
  }
  ListTasks(list);
}

void TConvertedNode::DeleteChildrens() {
  Check(treeView_ != nullptr);
  std::vector<int> ids;
  for (TNodeObject* object : treeView_->Subtree(*this))
    if (auto* category = dynamic_cast<TConvertedNode*>(object)) ids.push_back(category->categoryId_);
  TPersistentManager::DeleteCategories(ids);
}

// ---- TAVTask --------------------------------------------------------------------

TAVTask::TAVTask(std::unique_ptr<TConversionSettings> settings, ITaskListView* list) : settings_(std::move(settings)) {
  Check(settings_ != nullptr);
  listView_ = list;
}

TAVTask::~TAVTask() {
  // However the task goes (a category node freed with its tasks, the program's
  // end), the information pane must not keep showing it.
  if (infoView_ != nullptr && infoView_->Shows(*this)) infoView_->Forget(*this);
  if (converter_) {
    // A conversion still running at the end is stopped by the converter;
    // its last reports must not reach a task being destroyed.
    converter_->OnLog = nullptr;
    converter_->OnProgress = nullptr;
    converter_->OnComplete = nullptr;
    converter_->OnStopped = nullptr;
    converter_->OnFailed = nullptr;
    converter_->OnWriting = nullptr;
    converter_.reset();
  }
}

TAVConverter& TAVTask::Converter() {
  if (!converter_) {
    converter_ = std::make_unique<TAVConverter>();
    converter_->OnProgress = [this](TAVConverter&) { HandleConvertProgress(); };
    converter_->OnComplete = [this](TAVConverter&) { HandleConvertComplete(); };
    converter_->OnLog = [this](TAVConverter&, int level, const std::string& line) { HandleConvertLog(level, line); };
    converter_->OnFailed = [this](TAVConverter&, const std::string& message) { HandleConvertFailed(message); };
    converter_->OnStopped = [this](TAVConverter&) { HandleConvertStopped(); };
    converter_->OnWriting = [this](TAVConverter&, const std::vector<std::string>& names) {
      HandleConvertWriting(names);
    };
  }
  return *converter_;
}

int TAVTask::GetImageIndex() const {
  Check(status_ >= stRunning && status_ <= stFinished);
  return static_cast<int>(status_);
}

void TAVTask::LoadTaskInfo(ITaskInfoView* info) {
  Check(info != nullptr);
  TNodeObject::LoadTaskInfo(info);
  info->SetColumns({{"Category", 100}, {"Property", 150}, {"Value", 150}});
  info->ShowLog(log_);
}

std::string TAVTask::StartProblem() {
  if (!settingsProblem_.empty()) return "The settings of this task cannot be read; it can only be deleted.";
  if (converter_ && converter_->Running())
    return "The last conversion of this task is still ending; start it again in a moment.";
  // A DVD task read back from the database names a stream of an earlier run:
  // its disc is opened again from the task's DVD fields.
  if (settings_->SourceType() == stDvd && !settings_->SourceStream()) {
    try {
      ReopenDvdSource(*settings_);
    } catch (const EAVError& error) {
      return error.what();
    }
  }
  return TimeRangeProblem(settings_->ConvertOptions());
}

std::string TAVTask::StoreNewRow() {
  if (id_ != 0 || !TPersistentManager::HasDatabase()) return {};
  try {
    id_ = TPersistentManager::NewDbTask(*settings_);
  } catch (const std::exception& error) {
    return std::string("任务无法保存到数据库，转换没有开始（") + error.what() + "）。";
  }
  return {};
}

bool TAVTask::Start() {
  // A conversion runs only once its row is stored: its end must find it.
  std::string problem = StoreNewRow();
  if (problem.empty()) problem = StartProblem();
  if (problem.empty()) {
    try {
      Converter();
    } catch (const std::exception& error) {
      problem = error.what();  // the media libraries cannot be loaded
    }
  }
  if (!problem.empty()) {
    AppendLog(problem);
    RefreshRow();
    ShowError(problem);
    return false;
  }
  TAVConverter& converter = Converter();
  RemoveTemporaryFile();
  status_ = stRunning;
  ResetLog();
  converter.InputFiles().Clear();
  converter.InputFiles().Add(settings_->SourceFile());
  converter.OutputFiles().Clear();
  converter.OutputFiles().Add(settings_->TargetFile());
  converter.SetConvertOptions(settings_->ConvertOptions());
  converter.Convert();
  RefreshRow();
  return true;
}

// The target goes only when it holds what the task wrote: a task that failed
// before it wrote anything (its target may be the user's file, even its own
// source, which the conversion refused to write over) leaves it alone.
void TAVTask::Delete(bool deleteSource, bool deleteTarget) {
  if (TPersistentManager::HasDatabase()) TPersistentManager::DeleteTask(id_);
  // A conversion still running settles its temporary file itself when it is
  // stopped.
  if (!converter_ || !converter_->Running()) RemoveTemporaryFile();
  std::error_code error;
  if (deleteSource && FileExists(settings_->SourceFile()))
    std::filesystem::remove(PathOf(settings_->SourceFile()), error);
  if (deleteTarget && WroteTarget()) {
    const std::string target = ConvertedFile();
    if (FileExists(target)) std::filesystem::remove(PathOf(target), error);
    // The further pictures of an image sequence.
    if (target != settings_->TargetFile())
      for (int number = 2; FileExists(SequencePicture(settings_->TargetFile(), number)); ++number)
        std::filesystem::remove(PathOf(SequencePicture(settings_->TargetFile(), number)), error);
  }
  TNodeObject* category = category_;
  std::unique_ptr<TAVTask> self = category != nullptr ? category->ExtractTask(*this) : nullptr;
  if (category != nullptr && category->ListView() != nullptr && category->IsSelected())
    category->ListView()->DeleteRow(*this);
  if (self) ReleaseTask(std::move(self));
}

void TAVTask::ClearLog() {
  log_.clear();
  if (infoView_ != nullptr && infoView_->Shows(*this)) infoView_->ShowLog(log_);
  if (TPersistentManager::HasDatabase()) TPersistentManager::ClearLog(id_);
}

std::string TAVTask::ConvertedFile() const { return FirstTargetFile(settings_->TargetFile()); }

bool TAVTask::ConvertedIsValid() const { return isConverted_ && FileExists(ConvertedFile()); }

bool TAVTask::CanOpenSource() const { return FileExists(settings_->SourceFile()); }

bool TAVTask::WroteTarget() const { return status_ == stFinished || isConverted_ || wroteTarget_; }

// Only a name the conversion itself gives its temporary file (the target's
// name followed by ".part", or by a number and ".part") is ever removed, so
// that a stored name can never point the task at a file of the user's.
void TAVTask::RemoveTemporaryFile() {
  const std::string name = settings_->TemporaryFile();
  settings_->SetTemporaryFile("");
  const std::string target = settings_->TargetFile();
  if (target.empty() || name.size() < target.size() + 5 || name.compare(0, target.size(), target) != 0 ||
      !name.ends_with(".part"))
    return;
  const std::string number = name.substr(target.size(), name.size() - target.size() - 5);
  if (!number.empty() && (number.size() < 2 || number[0] != '.' ||
                          number.find_first_not_of("0123456789", 1) != std::string::npos))
    return;
  std::error_code error;
  if (FileExists(name)) std::filesystem::remove(PathOf(name), error);
}

void TAVTask::ConversionEnded() {
  settings_->SetTemporaryFile("");
  if (converter_ && converter_->TargetWritten()) wroteTarget_ = true;
}

void TAVTask::StoreSettings() {
  if (!TPersistentManager::HasDatabase() || id_ == 0) return;
  try {
    TPersistentManager::UpdateTaskSettings(id_, *settings_);
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void TAVTask::RefreshRow() {
  if (listView_ != nullptr && category_ != nullptr && category_->IsSelected()) listView_->RefreshRow(*this);
}

void TAVTask::ResetLog() {
  log_.clear();
  if (infoView_ != nullptr && infoView_->Shows(*this)) infoView_->ShowLog(log_);
}

void TAVTask::AppendLog(const std::string& line) {
  while (static_cast<int>(log_.size()) > kMaxLogLines) log_.erase(log_.begin());
  const size_t first = line.find_first_not_of(" \t\r\n");
  const size_t last = line.find_last_not_of(" \t\r\n");
  log_.push_back(first == std::string::npos ? std::string() : line.substr(first, last - first + 1));
  if (infoView_ != nullptr && infoView_->Shows(*this)) infoView_->ShowLog(log_);
}

void TAVTask::HandleConvertProgress() {
  if (!released_) RefreshRow();
}

void TAVTask::HandleConvertLog(int, const std::string& line) {
  if (!released_) AppendLog(line);
}

// The conversion names its temporary file before it writes to it; the name
// is stored at once, so that a run cut short still leaves it in the row.
void TAVTask::HandleConvertWriting(const std::vector<std::string>& names) {
  if (released_ || names.empty()) return;
  settings_->SetTemporaryFile(names.front());
  StoreSettings();
}

void TAVTask::HandleConvertComplete() {
  if (released_) return;
  TNodeObject* root = category_;
  ConversionEnded();
  status_ = stFinished;
  // A finished task reads its DVD no more.
  settings_->SetSourceStream(nullptr);
  // What its row in a category shows, kept with it: the source's size (taken
  // otherwise only when the running row is painted) and the time it ended.
  if (settings_->SourceFileSize() == 0) settings_->SetSourceFileSize(converter_->SourceFileSize());
  date_ = TPersistentManager::LocalNow();
  RefreshRow();
  if (TPersistentManager::HasDatabase()) {
    try {
      TPersistentManager::FinishDbTask(id_, *settings_, converter_->Duration(), categoryId_, log_, date_);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  std::unique_ptr<TAVTask> self = root != nullptr ? root->ExtractTask(*this) : nullptr;
  const TAVConfiguration& configuration = AVConfiguration();
  if (configuration.ShowAlert()) {
    if (IDesktopAlert* alert = ShellServices().alert)
      alert->Show("转换完成", settings_->TargetFile() + " 点我打开文件目录.", ConvertedFile());
  }
  if (root != nullptr && root->IsSelected()) {
    if (listView_ != nullptr) listView_->DeleteRow(*this);
    if (self) ReleaseTask(std::move(self));
  } else {
    auto* shown = root != nullptr && root->TreeView() != nullptr
                      ? dynamic_cast<TConvertedNode*>(root->TreeView()->FocusedObject())
                      : nullptr;
    if (shown != nullptr && shown->CategoryId() == categoryId_ && self) {
      isConverted_ = true;
      category_ = shown;
      listView_ = shown->ListView();
      shown->AppendTask(std::move(self));
      if (listView_ != nullptr) listView_->AddRow(*this);
    } else if (self) {
      ReleaseTask(std::move(self));
    }
  }
  ShutDownWhenAllEnded(root);
}

// "Shut down when finished" ends the session once no task of the running
// list is still converting, whether the last one to end succeeded or failed.
void TAVTask::ShutDownWhenAllEnded(TNodeObject* root) {
  auto* running = dynamic_cast<TConvertingNode*>(root);
  if (AVConfiguration().ShutdownWhenDone() && running != nullptr && !running->AnyRunningTask()) {
    if (ISystemShutdown* shutdown = ShellServices().shutdown) shutdown->Shutdown();
  }
}

// A conversion that could not be prepared or failed on the way stays in the
// running list as an error row, its failure in its log (the converter has
// logged it); its database row stays unfinished, with the log, so that it
// can be started again, also after a restart.
void TAVTask::HandleConvertFailed(const std::string&) {
  if (released_) return;
  const bool wasWriting = !settings_->TemporaryFile().empty();
  ConversionEnded();
  status_ = stError;
  RefreshRow();
  if (TPersistentManager::HasDatabase() && id_ != 0) {
    try {
      TPersistentManager::UpdateTaskLog(id_, *settings_, converter_->Duration(), log_);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  if (wasWriting) StoreSettings();
  ShutDownWhenAllEnded(category_);
}

// A stopped conversion has put what it wrote under the target's name or
// removed it: its temporary file is no more.
void TAVTask::HandleConvertStopped() {
  if (released_) return;
  const bool wasWriting = !settings_->TemporaryFile().empty();
  ConversionEnded();
  if (wasWriting) StoreSettings();
}

// ---- TConvertingTask ------------------------------------------------------------

std::string TConvertingTask::GetCaption(int column) {
  const TConversionSettings& settings = *settings_;
  switch (column) {
    case 0:
      if (!settingsProblem_.empty()) return kUnknownSource;
      if (settings.SourceType() == stDvd) {
        char text[512];
        std::snprintf(text, sizeof text, "dvd[%s:title%d]", settings.DvdVolume().c_str(), settings.DvdTitle());
        return text;
      }
      return FileNameOf(settings.SourceFile());
    case 1:
      if (!isConverted_ && settings_->SourceFileSize() == 0 && converter_)
        settings_->SetSourceFileSize(converter_->SourceFileSize());
      return Kilobytes(settings.SourceFileSize());
    case 2:
      return FileNameOf(settings.TargetFile());
    case 3:
      if (isConverted_) return Kilobytes(GetFileSize64(ConvertedFile()));
      return Kilobytes(converter_ ? converter_->TargetFileSize() : 0);
    case 4:
      return settings.Profile();
    case 5:
      return Seconds(isConverted_ ? settings.Duration() : converter_ ? converter_->Duration() : 0.0);
    default:
      break;
  }
  // The date in the user's short date and time forms, read at each paint so
  // that a change of the system's settings shows at once.
  if (isConverted_) return column == 6 ? DateTimeToLocaleText(date_, UserLocaleDateFormats()) : std::string();
  switch (column) {
    case 6:
      return std::to_string(converter_ ? converter_->Progress() : 0) + "%";
    case 7:
      return FormatBitrate(converter_ ? converter_->Bitrate() : 0.0);
    case 8:
      return FormatSecondsHMS(converter_ ? converter_->GetLeftTime() : TAVConverter::kUnknownLeftTime);
    case 9:
      return FormatSecondsHMS(converter_ ? converter_->GetUsedTime() : 0);
    default:
      return {};
  }
}

void TConvertingTask::Pause() {
  TAVTask::Pause();
  Converter().Pause();
  RefreshRow();
}

void TConvertingTask::Resume() {
  TAVTask::Resume();
  Converter().Resume();
  RefreshRow();
}

void TConvertingTask::Stop() {
  TAVTask::Stop();
  if (converter_) converter_->Stop();
  RefreshRow();
}

// ---- release --------------------------------------------------------------------

void ReleaseTask(std::unique_ptr<TAVTask> task) {
  if (!task) return;
  task->released_ = true;
  if (task->infoView_ != nullptr && task->infoView_->Shows(*task)) task->infoView_->Forget(*task);
  // Freed later, maybe after the pane itself.
  task->infoView_ = nullptr;
  if (task->converter_ && task->converter_->Running()) task->converter_->Stop();
  Released().push_back(std::move(task));
}

int FreeReleasedTasks(bool all) {
  std::vector<std::unique_ptr<TAVTask>>& released = Released();
  // Freeing a task may run main-thread calls of other workers (the
  // converter's destructor waits for its worker): take the list first.
  std::vector<std::unique_ptr<TAVTask>> pending;
  pending.swap(released);
  for (std::unique_ptr<TAVTask>& task : pending) {
    if (all || !task->HasConverter() || !task->Converter().Running()) task.reset();
  }
  for (std::unique_ptr<TAVTask>& task : pending)
    if (task) released.push_back(std::move(task));
  return static_cast<int>(released.size());
}

}  // namespace lv
