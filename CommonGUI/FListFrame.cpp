/*
 * Builds the task list frame on a virtual string tree set up as a flat list with multi-selection.
 * Each row's Data is a task pointer, and rows_ maps every task back to its row, so the model's
 * ITaskListView calls (AddRow, DeleteRow, RefreshRow, Clear) find rows without a walk.
 * ShowNodeTasks lets a category-tree object fill the list inside one update. The selection queries
 * drive the enabling of commands, while stop and delete walk a copy of the selection.
 */
#include "FListFrame.h"

#include <stdexcept>

#include "CDeleteDlg.h"

namespace lv {

TFrameList::TFrameList(TComponent* owner) : TFrame(owner) {
  vstTaskList = new TVirtualStringTree(this);
  vstTaskList->SetName("vstTaskList");
  vstTaskList->SetParent(this);
  vstTaskList->SetAlign(TAlign::alClient);
  vstTaskList->Header().SetOptions(hoColumnResize | hoVisible | hoDrag);
  vstTaskList->SetPaintOptions(0);  // a list: no buttons, no root lines
  // toRightClickSelect selects the row under a right-click, so the task menu acts on it.
  vstTaskList->SetSelectionOptions(toFullRowSelect | toMultiSelect | toRightClickSelect);
  vstTaskList->OnGetText = [this](TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column,
                                  std::string& text) { vstTaskListGetText(sender, node, column, text); };
  vstTaskList->OnGetImageIndex = [this](TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind,
                                        TColumnIndex column, bool& ghosted, int& imageIndex) {
    vstTaskListGetImageIndex(sender, node, kind, column, ghosted, imageIndex);
  };
  vstTaskList->OnKeyDown = [this](TObject* sender, WORD& key, unsigned shift) {
    vstTaskListKeyDown(sender, key, shift);
  };
}

TFrameList::~TFrameList() {
  // The main window's handlers are detached so that destroying the tree does not call back into a
  // window being torn down.
  vstTaskList->OnChange = nullptr;
  vstTaskList->OnFocusChanged = nullptr;
}

TAVTask* TFrameList::RowTask(PVirtualNode node) const {
  return node != nullptr ? static_cast<TAVTask*>(node->Data) : nullptr;
}

PVirtualNode TFrameList::RowOf(const TAVTask& task) const {
  // Looked up by address; a task that has no row gives nullptr.
  const auto found = rows_.find(&task);
  return found == rows_.end() ? nullptr : found->second;
}

TAVTask* TFrameList::CurrentTask() const { return RowTask(vstTaskList->FocusedNode()); }

bool TFrameList::CanOpenConverted() const {
  TAVTask* task = CurrentTask();
  // The count is checked too, because with several rows selected the focused row alone must not
  // enable a single-file command.
  return vstTaskList->SelectedCount() == 1 && task != nullptr && task->ConvertedIsValid();
}

bool TFrameList::CanOpenSelectedSource() const {
  TAVTask* task = CurrentTask();
  return vstTaskList->SelectedCount() == 1 && task != nullptr && task->CanOpenSource();
}

namespace {

bool Active(const TAVTask* task) {
  // Running and paused tasks are the ones that are stopped rather than deleted.
  return task != nullptr && (task->Status() == stRunning || task->Status() == stPaused);
}

}  // namespace

bool TFrameList::AnySelectedActive() const {
  for (PVirtualNode node : vstTaskList->GetSortedSelection())
    if (Active(RowTask(node))) return true;
  return false;
}

bool TFrameList::AnyActiveTask() const {
  for (PVirtualNode node = vstTaskList->GetFirst(); node != nullptr; node = vstTaskList->GetNext(node))
    if (Active(RowTask(node))) return true;
  return false;
}

void TFrameList::ShowNodeTasks(TNodeObject* object) {
  if (object == nullptr) return;
  vstTaskList->BeginUpdate();
  try {
    // Filling happens inside one update, so the tree repaints once; on an exception EndUpdate
    // still runs before the exception goes on.
    object->LoadTaskList(this);
  } catch (...) {
    vstTaskList->EndUpdate();
    throw;
  }
  vstTaskList->EndUpdate();
}

std::vector<TAVTask*> TFrameList::SelectedTasksLastFirst() const {
  std::vector<TAVTask*> tasks;
  const std::vector<PVirtualNode> selection = vstTaskList->GetSortedSelection();
  // The tasks are collected before any is stopped or deleted, so rows removed during the caller's
  // loop do not disturb it; the order runs from the last of the sorted selection to the first.
  for (auto node = selection.rbegin(); node != selection.rend(); ++node) {
    TAVTask* task = RowTask(*node);
    // A row without a task throws before the caller touches any task, because the whole selection
    // is collected first.
    if (task == nullptr) throw std::logic_error("Assertion failed (FListFrame): a row without its task");
    tasks.push_back(task);
  }
  return tasks;
}

void TFrameList::StopSelectedTasks() {
  for (TAVTask* task : SelectedTasksLastFirst())
    if (Active(task)) task->Stop();
}

void TFrameList::DeleteSelectedTasks() {
  // The dialog starts from these choices (keep the source, delete the target); when it returns
  // false, nothing is done.
  bool deleteSource = false, deleteTarget = true;
  if (!ExecuteDeleteDialog(deleteSource, deleteTarget)) return;
  for (TAVTask* task : SelectedTasksLastFirst()) {
    // Active tasks are only stopped in this pass; they are not deleted.
    if (Active(task))
      task->Stop();
    else
      task->Delete(deleteSource, deleteTarget);  // the task is gone afterwards
  }
}

void TFrameList::Clear() {
  // The map is emptied before the tree, so no entry is left pointing at a freed node.
  rows_.clear();
  vstTaskList->Clear();
}

void TFrameList::SetColumns(const std::vector<TListColumn>& columns) {
  TVirtualTreeColumns& header = vstTaskList->Header().Columns();
  header.Clear();
  for (const TListColumn& column : columns) {
    TVirtualTreeColumn* added = header.Add();
    added->SetText(column.caption);
    added->SetWidth(column.width);
  }
}

void TFrameList::AddRow(TAVTask& task) {
  // A task that is already shown is not added a second time.
  if (rows_.contains(&task)) return;
  rows_[&task] = vstTaskList->AddChild(nullptr, &task);
}

void TFrameList::DeleteRow(TAVTask& task) {
  const auto found = rows_.find(&task);
  if (found == rows_.end()) return;
  PVirtualNode node = found->second;
  // The entry is erased before its node is deleted, so the map does not hold a freed node.
  rows_.erase(found);
  vstTaskList->DeleteNode(node);
}

void TFrameList::RefreshRow(TAVTask& task) {
  // Invalidating only repaints; the texts and icon are asked from the task again through the paint
  // handlers.
  if (PVirtualNode node = RowOf(task)) vstTaskList->InvalidateNode(node);
}

void TFrameList::vstTaskListGetText(TVirtualStringTree*, PVirtualNode node, TColumnIndex column, std::string& text) {
  TAVTask* task = RowTask(node);
  text = task != nullptr ? task->GetCaption(column) : std::string();
}

void TFrameList::vstTaskListGetImageIndex(TVirtualStringTree*, PVirtualNode node, TVTImageKind kind,
                                          TColumnIndex column, bool&, int& imageIndex) {
  // Icons go only in the first column; column indexes of 0 or below pass this test.
  if (kind != TVTImageKind::ikNormal || column > 0) return;
  TAVTask* task = RowTask(node);
  if (task != nullptr && task->GetImageIndex() != -1) imageIndex = task->GetImageIndex();
}

void TFrameList::vstTaskListKeyDown(TObject*, WORD& key, unsigned) {
  if (key == VK_DELETE && HasSelection()) {
    // Setting key to 0 keeps the tree from handling the Delete key itself.
    key = 0;
    DeleteSelectedTasks();
  }
}

}  // namespace lv
