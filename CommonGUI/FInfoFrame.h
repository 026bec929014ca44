// The information pane: the log of the task selected in the task list on its
// "Logs" page (the "Task Info" page beside it keeps its tab hidden); after a
// node of the category tree was selected, that node's load log. The pane
// forgets a task before the task is freed.
#pragma once

#include "ActnList.h"
#include "AVNodes.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "VirtualTrees.h"

namespace lv {

// A menu item that keeps its own caption when linked to an action whose
// caption differs (the menus and tool bars show Chinese captions for
// actions named in English).
class TCaptionedMenuItem : public TMenuItem {
public:
  TCaptionedMenuItem(TComponent* owner, std::string caption, TBasicAction* action);
  LV_CLASS_IS_A(TCaptionedMenuItem, TMenuItem, TMenuItem)
  void ActionChanged(TAction& action) override;

private:
  std::string ownCaption_;
};

class TFrameInfo : public TFrame, public ITaskInfoView {
public:
  explicit TFrameInfo(TComponent* owner);
  ~TFrameInfo() override;
  LV_CLASS(TFrameInfo, TFrame)

  TPageControl* pgcTaskInfo;
  TTabSheet* tsTaskInfo;
  TVirtualStringTree* vstTaskInfo;
  TTabSheet* tsLogs;
  TListBox* lstLog;
  TPopupMenu* pmLog;
  TActionList* actlstInfo;
  TAction* actClearLog;

  // Shows object's information and log, and keeps it as the shown task.
  void Navigate(TNodeObject* object);
  TAVTask* Data() const { return FData; }

  // ITaskInfoView
  void SetColumns(const std::vector<TListColumn>& columns) override;
  void ShowLog(const std::vector<std::string>& lines) override;
  bool Shows(const TAVTask& task) const override { return FData == &task; }
  void Forget(const TAVTask& task) override;

private:
  void actClearLogExecute(TObject* sender);
  void actClearLogUpdate(TObject* sender);

  TAVTask* FData = nullptr;
};

}  // namespace lv
