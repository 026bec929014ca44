// The task list: the tasks of the object selected in the category explorer,
// one row each, with the columns that object sets. Row texts and icons are
// asked from the task while the row is painted, so a progress report only
// repaints its row. The list does not own the tasks of its rows.
#pragma once

#include <unordered_map>

#include "AVNodes.h"
#include "Forms.h"
#include "VirtualTrees.h"

namespace lv {

class TPopupMenu;

class TFrameList : public TFrame, public ITaskListView {
public:
  explicit TFrameList(TComponent* owner);
  ~TFrameList() override;
  LV_CLASS(TFrameList, TFrame)

  TVirtualStringTree* vstTaskList;

  // The task of the focused row; nullptr when no row is focused.
  TAVTask* CurrentTask() const;
  bool HasSelection() const { return vstTaskList->SelectedCount() > 0; }
  // Exactly one row selected and the current task's converted file exists.
  bool CanOpenConverted() const;
  bool CanRenameSelected() const { return CanOpenConverted(); }
  // Exactly one row selected and the current task's source exists.
  bool CanOpenSelectedSource() const;
  // A selected row's task is running or paused.
  bool AnySelectedActive() const;
  // A row of the whole list holds a running or paused task.
  bool AnyActiveTask() const;
  // The object fills the list (its LoadTaskList).
  void ShowNodeTasks(TNodeObject* object);
  // Stops every selected running or paused task, last selected first.
  void StopSelectedTasks();
  // Asks with the delete dialog; on OK deletes every selected finished or
  // stopped task (with the files chosen) and stops the running and paused
  // ones, last selected first.
  void DeleteSelectedTasks();

  TAVTask* RowTask(PVirtualNode node) const;
  PVirtualNode RowOf(const TAVTask& task) const;

  // ITaskListView
  void Clear() override;
  void SetColumns(const std::vector<TListColumn>& columns) override;
  void AddRow(TAVTask& task) override;
  void DeleteRow(TAVTask& task) override;
  void RefreshRow(TAVTask& task) override;

private:
  void vstTaskListGetText(TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column, std::string& text);
  void vstTaskListGetImageIndex(TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind,
                                TColumnIndex column, bool& ghosted, int& imageIndex);
  void vstTaskListKeyDown(TObject* sender, WORD& key, unsigned shift);
  std::vector<TAVTask*> SelectedTasksLastFirst() const;

  std::unordered_map<const TAVTask*, PVirtualNode> rows_;
};

}  // namespace lv
