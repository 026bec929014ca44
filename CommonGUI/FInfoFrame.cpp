/*
 * Builds the information pane, along with the menu item type its log menu uses. The constructor
 * makes a Clear Log action and its popup menu, then a page control holding a task info tree (its
 * tab hidden) and a log list box, and opens the log page. Navigate hands the pane to the object's
 * LoadTaskInfo, which fills it through SetColumns and ShowLog; the pane then keeps the object only
 * if it is a task. Forget drops that pointer and the shown lines.
 */
#include "FInfoFrame.h"

namespace lv {

TCaptionedMenuItem::TCaptionedMenuItem(TComponent* owner, std::string caption, TBasicAction* action)
    : TMenuItem(owner), ownCaption_(std::move(caption)) {
  SetAction(action);
  // Without a caption of its own the item shows its action's.
  if (!ownCaption_.empty()) SetCaption(ownCaption_);
}

void TCaptionedMenuItem::ActionChanged(TAction& action) {
  TMenuItem::ActionChanged(action);
  // The base may copy the action's caption over the item's, so the item's own caption is set back;
  // comparing first avoids a needless set.
  if (!ownCaption_.empty() && Caption() != ownCaption_) SetCaption(ownCaption_);
}

TFrameInfo::TFrameInfo(TComponent* owner) : TFrame(owner) {
  actlstInfo = new TActionList(this);
  actClearLog = new TAction(this);
  actClearLog->SetName("actClearLog");
  actClearLog->SetCaption("Clear Log");
  actClearLog->SetActionList(actlstInfo);
  actClearLog->OnExecute = [this](TObject* sender) { actClearLogExecute(sender); };
  actClearLog->OnUpdate = [this](TObject* sender) { actClearLogUpdate(sender); };

  pmLog = new TPopupMenu(this);
  pmLog->SetName("pmLog");
  pmLog->Items().Add(new TCaptionedMenuItem(pmLog, "清除LOG记录", actClearLog));

  pgcTaskInfo = new TPageControl(this);
  pgcTaskInfo->SetName("pgcTaskInfo");
  pgcTaskInfo->SetParent(this);
  pgcTaskInfo->SetAlign(TAlign::alClient);

  tsTaskInfo = new TTabSheet(this);
  tsTaskInfo->SetName("tsTaskInfo");
  tsTaskInfo->SetCaption("Task Info");
  tsTaskInfo->SetPageControl(pgcTaskInfo);
  tsTaskInfo->SetTabVisible(false);
  vstTaskInfo = new TVirtualStringTree(this);
  vstTaskInfo->SetName("vstTaskInfo");
  vstTaskInfo->SetParent(tsTaskInfo);
  vstTaskInfo->SetAlign(TAlign::alClient);
  vstTaskInfo->Header().SetOptions(hoColumnResize | hoVisible);

  tsLogs = new TTabSheet(this);
  tsLogs->SetName("tsLogs");
  tsLogs->SetCaption("Logs");
  tsLogs->SetPageControl(pgcTaskInfo);
  lstLog = new TListBox(this);
  lstLog->SetName("lstLog");
  lstLog->SetParent(tsLogs);
  lstLog->SetAlign(TAlign::alClient);
  lstLog->SetPopupMenu(pmLog);

  pgcTaskInfo->SetActivePage(tsLogs);
}

TFrameInfo::~TFrameInfo() = default;

void TFrameInfo::Navigate(TNodeObject* object) {
  if (object == nullptr) return;
  object->LoadTaskInfo(this);
  // The kept pointer is replaced only after LoadTaskInfo. For a node that is not a task it becomes
  // nullptr, and Clear Log then empties only the list box.
  FData = dynamic_cast<TAVTask*>(object);
}

void TFrameInfo::SetColumns(const std::vector<TListColumn>& columns) {
  TVirtualTreeColumns& header = vstTaskInfo->Header().Columns();
  // The old columns are removed first, so the header holds exactly the columns given, in their
  // order.
  header.Clear();
  for (const TListColumn& column : columns) {
    TVirtualTreeColumn* added = header.Add();
    added->SetText(column.caption);
    added->SetWidth(column.width);
  }
}

void TFrameInfo::ShowLog(const std::vector<std::string>& lines) {
  TControlItems& items = lstLog->Items();
  items.BeginUpdate();
  items.Assign(lines);
  items.EndUpdate();
  // With 120 lines the top index becomes 119, bringing the newest line into view; an empty log is
  // not scrolled.
  if (items.Count() > 0) lstLog->SetTopIndex(items.Count() - 1);
}

void TFrameInfo::Forget(const TAVTask& task) {
  if (FData != &task) return;
  FData = nullptr;
  lstLog->Clear();
}

void TFrameInfo::actClearLogExecute(TObject*) {
  // A task's log is cleared through the task itself rather than through the list box.
  if (FData != nullptr) FData->ClearLog();
  else lstLog->Clear();  // a node's lines
}

// Enabled only while the list box holds lines.
void TFrameInfo::actClearLogUpdate(TObject*) { actClearLog->SetEnabled(lstLog->Items().Count() > 0); }

}  // namespace lv
