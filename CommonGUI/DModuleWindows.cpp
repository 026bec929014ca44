/*
 * Holds the program-wide Windows resources: image lists painted from program images, the task and
 * category actions, and two popup menus bound to those actions. Constructing TdmGlobalWindows
 * installs a DB screen that maps data-set cursors onto the program's mouse pointer, keeping the
 * previous screen, and publishes the instance through dmGlobalWindows. The destructor undoes each
 * of these only if it still points at this instance. Task actions act on FormMain's list frame and
 * category actions on the focused node of its explorer frame, both through shell services that may
 * be absent. Category changes reach TPersistentManager before the tree changes.
 */
#include "DModuleWindows.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "CCategoryDlg.h"
#include "FExplorerFrame.h"
#include "FInfoFrame.h"
#include "FListFrame.h"
#include "FMain.h"
#include "PersistentManager.h"
#include "ProgramImages.h"
#include "ShellServices.h"

namespace lv {

// Set at the end of the constructor and cleared by the destructor; it is null while no instance
// exists.
TdmGlobalWindows* dmGlobalWindows = nullptr;

namespace {

// Images are added in the order given, so each image's index in the list is its position in
// images.
void FillImages(TImageList& list, int size, std::initializer_list<TProgramImage> images) {
  list.SetSize(size, size);
  for (TProgramImage image : images) {
    TBitmap picture;
    PaintProgramImage(image, size, picture);
    list.Add(picture);
  }
}

// category: the group the action is listed under ("Task", "Category").
TAction* MakeAction(TActionList* list, const char* name, const char* category, const char* caption) {
  // The action is created with the list's owner as its owner, so it is freed with that owner;
  // SetActionList only registers it with the list.
  auto* action = new TAction(list->Owner());
  action->SetName(name);
  action->SetCategory(category);
  action->SetCaption(caption);
  action->SetActionList(list);
  return action;
}

void AddItem(TPopupMenu* menu, const char* caption, TAction* action) {
  menu->Items().Add(new TCaptionedMenuItem(menu, caption, action));
}

void AddLine(TPopupMenu* menu) {
  auto* line = new TMenuItem(menu);
  // A caption of "-" makes the item a separator line.
  line->SetCaption("-");
  menu->Items().Add(line);
}

// This may return null, and every caller checks for that before using it.
IExplorerShell* Explorer() { return ShellServices().explorer; }

}  // namespace

// The data sets' cursors shown as the program's mouse pointer (Screen's).
class TdmGlobalWindows::TWindowsDBScreen : public TCustomDBScreen {
public:
  TDBScreenCursor Cursor() const override {
    // With no Screen the cursor is reported as the default. Any cursor other than these three is
    // reported as dcrOther.
    switch (Screen != nullptr ? Screen->Cursor() : crDefault) {
      case crDefault: return TDBScreenCursor::dcrDefault;
      case crHourGlass: return TDBScreenCursor::dcrHourGlass;
      case crSQLWait: return TDBScreenCursor::dcrSQLWait;
    }
    return TDBScreenCursor::dcrOther;
  }
  void SetCursor(TDBScreenCursor cursor) override {
    if (Screen == nullptr) return;
    switch (cursor) {
      case TDBScreenCursor::dcrDefault: Screen->SetCursor(crDefault); break;
      case TDBScreenCursor::dcrHourGlass: Screen->SetCursor(crHourGlass); break;
      case TDBScreenCursor::dcrSQLWait: Screen->SetCursor(crSQLWait); break;
      case TDBScreenCursor::dcrOther: break;  // a cursor of the program's own, left as it is
    }
  }
};

TdmGlobalWindows::TdmGlobalWindows(TComponent* owner, TdmGlobal& data)
    : TComponent(owner), data_(data), dbScreen_(std::make_unique<TWindowsDBScreen>()) {
  SetName("dmGlobal");
  // The screen that was installed before is kept so that the destructor can put it back.
  previousDBScreen_ = SetDBScreen(dbScreen_.get());
  ilExplorer = new TImageList(this);
  FillImages(*ilExplorer, 16, {TProgramImage::RunningRoot, TProgramImage::Category});
  ilList = new TImageList(this);
  FillImages(*ilList, 16,
             {TProgramImage::TaskRunning, TProgramImage::TaskPaused, TProgramImage::TaskError,
              TProgramImage::TaskFinished});
  ilToolbar = new TImageList(this);
  // 0 to 5 the main window's, 7 to 9 the profile editor's (which also
  // deletes with 3).
  FillImages(*ilToolbar, 32,
             {TProgramImage::NewConversion, TProgramImage::StartTask, TProgramImage::PauseTask,
              TProgramImage::StopTask, TProgramImage::Blank, TProgramImage::Homepage, TProgramImage::Blank,
              TProgramImage::NewAudioProfile, TProgramImage::NewVideoProfile, TProgramImage::SaveProfiles});
  ilImages = new TImageList(this);
  FillImages(*ilImages, 32, {TProgramImage::AlertPicture});

  actlstExplorer = new TActionList(this);
  actDelTask = MakeAction(actlstExplorer, "actDelTask", "Task", "Delete Task(s)");
  actOpenSource = MakeAction(actlstExplorer, "actOpenSource", "Task", "Open Source File");
  actOpenConverted = MakeAction(actlstExplorer, "actOpenConverted", "Task", "Open Converted File");
  actRename = MakeAction(actlstExplorer, "actRename", "Task", "Rename");
  actExploreFile = MakeAction(actlstExplorer, "actExploreFile", "Task", "Explore The File");
  actOpenFolder = MakeAction(actlstExplorer, "actOpenFolder", "Category", "Open Folder");
  actNewCategory = MakeAction(actlstExplorer, "actNewCategory", "Category", "New Category");
  actDelCategory = MakeAction(actlstExplorer, "actDelCategory", "Category", "Delete");
  actCategoryProp = MakeAction(actlstExplorer, "actCategoryProp", "Category", "Properties");

  actDelTask->OnExecute = [this](TObject* sender) { actDelTaskExecute(sender); };
  actOpenSource->OnExecute = [this](TObject* sender) { actOpenSourceExecute(sender); };
  actOpenConverted->OnExecute = [this](TObject* sender) { actOpenConvertedExecute(sender); };
  actRename->OnExecute = [](TObject*) {};  // offered, does nothing
  actExploreFile->OnExecute = [this](TObject* sender) { actExploreFileExecute(sender); };
  actOpenFolder->OnExecute = [this](TObject* sender) { actOpenFolderExecute(sender); };
  actNewCategory->OnExecute = [this](TObject* sender) { actNewCategoryExecute(sender); };
  actDelCategory->OnExecute = [this](TObject* sender) { actDelCategoryExecute(sender); };
  actCategoryProp->OnExecute = [this](TObject* sender) { actCategoryPropExecute(sender); };
  // One update handler serves all five task actions and tells them apart by the sender.
  for (TAction* action : {actDelTask, actOpenSource, actOpenConverted, actRename, actExploreFile})
    action->OnUpdate = [this](TObject* sender) { TaskActionsUpdate(sender); };
  actDelCategory->OnUpdate = [this](TObject* sender) { actDelCategoryUpdate(sender); };

  pmConverted = new TPopupMenu(this);
  pmConverted->SetName("pmConverted");
  AddItem(pmConverted, "打开文件夹", actOpenFolder);
  AddLine(pmConverted);
  AddItem(pmConverted, "新建分类", actNewCategory);
  AddItem(pmConverted, "删除", actDelCategory);
  AddLine(pmConverted);
  AddItem(pmConverted, "属性", actCategoryProp);

  pmTask = new TPopupMenu(this);
  pmTask->SetName("pmTask");
  AddItem(pmTask, "删除任务(&d)", actDelTask);
  AddLine(pmTask);
  AddItem(pmTask, "打开原文件", actOpenSource);
  AddItem(pmTask, "打开已经转换完成的文件", actOpenConverted);
  AddItem(pmTask, "打开已完成文件夹", actExploreFile);

  // The instance is published last, so the global is set only once everything above exists.
  dmGlobalWindows = this;
}

TdmGlobalWindows::~TdmGlobalWindows() {
  if (dmGlobalWindows == this) dmGlobalWindows = nullptr;
  // The previous screen is restored only if no other screen has been installed since; otherwise
  // the later one stays.
  if (&DBScreen() == dbScreen_.get()) SetDBScreen(previousDBScreen_);
}

TConvertedNode* TdmGlobalWindows::GetConvertedNode() const {
  if (FormMain == nullptr) return nullptr;
  // Null when there is no main form or when the focused object is not a category node.
  return dynamic_cast<TConvertedNode*>(FormMain->FrameExplorer->FocusedObject());
}

TConvertedNode& TdmGlobalWindows::CurrentCategory() const {
  TConvertedNode* category = GetConvertedNode();
  // Category actions throw logic_error when run with no category focused; of those actions, only
  // actDelCategory's enabling checks for one.
  if (category == nullptr) throw std::logic_error("Assertion failed (DModule): no current category");
  return *category;
}

void TdmGlobalWindows::TaskActionsUpdate(TObject* sender) {
  auto* action = static_cast<TAction*>(sender);
  TFrameList* list = FormMain != nullptr ? FormMain->FrameList : nullptr;
  bool enabled = false;
  if (list != nullptr) {
    if (action == actDelTask) enabled = list->HasSelection();
    else if (action == actOpenSource) enabled = list->CanOpenSelectedSource();
    else if (action == actRename) enabled = list->CanRenameSelected();
    else enabled = list->CanOpenConverted();
  }
  action->SetEnabled(enabled);
}

void TdmGlobalWindows::actDelCategoryUpdate(TObject*) {
  TConvertedNode* category = GetConvertedNode();
  // Disabled for the root category and when no category is focused.
  actDelCategory->SetEnabled(category != nullptr && !category->IsRoot());
}

void TdmGlobalWindows::actDelTaskExecute(TObject*) {
  // Deleting the selected tasks is left entirely to the list frame.
  if (FormMain != nullptr) FormMain->FrameList->DeleteSelectedTasks();
}

void TdmGlobalWindows::actOpenSourceExecute(TObject*) {
  TAVTask* task = FormMain != nullptr ? FormMain->FrameList->CurrentTask() : nullptr;
  // With no current task or no explorer service, nothing happens.
  if (task != nullptr && Explorer() != nullptr) Explorer()->ShellOpen(task->Settings().SourceFile());
}

void TdmGlobalWindows::actOpenConvertedExecute(TObject*) {
  TAVTask* task = FormMain != nullptr ? FormMain->FrameList->CurrentTask() : nullptr;
  if (task != nullptr && Explorer() != nullptr) Explorer()->ShellOpen(task->ConvertedFile());
}

void TdmGlobalWindows::actExploreFileExecute(TObject*) {
  TAVTask* task = FormMain != nullptr ? FormMain->FrameList->CurrentTask() : nullptr;
  if (task != nullptr && Explorer() != nullptr) Explorer()->SelectInExplorer(task->ConvertedFile(), true);
}

void TdmGlobalWindows::actOpenFolderExecute(TObject*) {
  TConvertedNode& category = CurrentCategory();
  if (Explorer() != nullptr) Explorer()->OpenFolderInExplorer(category.Folder(), true);
}

void TdmGlobalWindows::actNewCategoryExecute(TObject*) {
  TConvertedNode& parent = CurrentCategory();
  std::string name, folder;
  // Cancelling creates nothing. Otherwise the row is written first, under the focused category's
  // id, and the id it returns goes to the new node.
  if (!ExecuteCategoryDialog(name, folder, true)) return;
  const int id = TPersistentManager::NewCategory(name, folder, parent.CategoryId());
  auto* category = new TConvertedNode(id, name, folder);
  // FormMain is not null here, because CurrentCategory would have thrown without it.
  FormMain->FrameExplorer->AddNode(category, static_cast<PVirtualNode>(parent.Node()));
}

void TdmGlobalWindows::actCategoryPropExecute(TObject*) {
  TConvertedNode& category = CurrentCategory();
  std::string name = category.Category(), folder = category.Folder();
  if (!ExecuteCategoryDialog(name, folder, false)) return;
  std::error_code error;
  // The folder and any missing parents are created before saving. Its bytes are taken as UTF-8,
  // and because failures go to error, the update below runs either way.
  std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
  // The tree shows what the database holds: the node changes once the row has.
  TPersistentManager::UpdateCategory(category.CategoryId(), name, folder);
  category.SetCategory(name);
  category.SetFolder(folder);
  // Repaints the node so that the tree shows the new name.
  FormMain->FrameExplorer->vstExplorer->InvalidateNode(static_cast<PVirtualNode>(category.Node()));
}

void TdmGlobalWindows::actDelCategoryExecute(TObject*) {
  TConvertedNode& category = CurrentCategory();
  IUserMessages* messages = ShellServices().messages;
  // Without a message service, or without the user's confirmation, nothing is deleted.
  if (messages == nullptr || !messages->ConfirmBox("Do you want to delete the selected category?")) return;
  // The category and those below it leave the tree only once their rows
  // have left the database.
  category.DeleteChildrens();
  TFrameExplorer& explorer = *FormMain->FrameExplorer;
  auto node = static_cast<PVirtualNode>(category.Node());
  // The parent is looked up before the node is deleted, and a node without one is treated as a
  // broken tree.
  PVirtualNode parent = explorer.vstExplorer->NodeParent(node);
  if (parent == nullptr) throw std::logic_error("Assertion failed (DModule): a category without its parent");
  // Selection moves to the parent first, so that it no longer rests on the node being deleted.
  explorer.SelectNode(parent);
  explorer.vstExplorer->DeleteNode(node);
}

}  // namespace lv
