// The window side of the data module: its image lists, the task and category
// commands and the two context menus (of the task list and of a category).
// The commands work on the main window's task list and category explorer.
// While it lives, the data sets' wait cursor (DBScreen.h) is the program's
// mouse pointer. Main thread only.
#pragma once

#include <memory>

#include "ActnList.h"
#include "AVNodes.h"
#include "Classes.h"
#include "DBScreen.h"
#include "DataModule.h"
#include "ImgList.h"
#include "Menus.h"

namespace lv {

class TdmGlobalWindows : public TComponent {
public:
  TdmGlobalWindows(TComponent* owner, TdmGlobal& data);
  ~TdmGlobalWindows() override;
  LV_CLASS(TdmGlobalWindows, TComponent)

  TdmGlobal& Data() { return data_; }

  TImageList* ilExplorer;  // category tree
  TImageList* ilList;      // task rows
  TImageList* ilToolbar;   // tool bar, 32 x 32
  TImageList* ilImages;    // the completion alert's picture, 32 x 32

  TActionList* actlstExplorer;
  TAction* actDelTask;
  TAction* actOpenSource;
  TAction* actOpenConverted;
  TAction* actRename;
  TAction* actExploreFile;
  TAction* actOpenFolder;
  TAction* actNewCategory;
  TAction* actDelCategory;
  TAction* actCategoryProp;

  TPopupMenu* pmConverted;
  TPopupMenu* pmTask;

  // The category of the main window's focused explorer node, or nullptr.
  TConvertedNode* GetConvertedNode() const;

private:
  TConvertedNode& CurrentCategory() const;
  void actDelTaskExecute(TObject* sender);
  void actOpenSourceExecute(TObject* sender);
  void actOpenConvertedExecute(TObject* sender);
  void actExploreFileExecute(TObject* sender);
  void actOpenFolderExecute(TObject* sender);
  void actNewCategoryExecute(TObject* sender);
  void actDelCategoryExecute(TObject* sender);
  void actCategoryPropExecute(TObject* sender);
  void TaskActionsUpdate(TObject* sender);
  void actDelCategoryUpdate(TObject* sender);

  TdmGlobal& data_;
  // While the window side lives, the data sets' wait cursor shows as the
  // mouse pointer.
  class TWindowsDBScreen;
  std::unique_ptr<TWindowsDBScreen> dbScreen_;
  TCustomDBScreen* previousDBScreen_ = nullptr;
};

extern TdmGlobalWindows* dmGlobalWindows;

}  // namespace lv
