// The category picker: an edit whose text cannot be typed, only picked from
// its drop-down, a second, reduced category explorer (the categories of the
// task database without the running-tasks root, no context menu and no
// double-click action). A picked category shows its name and gives its ID
// (CategoryId) and its folder (CategoryPath).
//
//   auto* picker = new TVirtualTreeEdit(form);
//   picker->SetParent(page);
//   picker->OnChange = [](TObject* sender) { ... picker->CategoryPath() ... };
//
// Dropping down selects the category of CategoryId, the root category (ID
// 1) while none has been picked or when that category is not there (any
// more). A click on a category, Enter, or a move of the selection with the
// arrow keys picks; Escape or a click elsewhere closes without picking.
//
// Main thread only; the database is the one TPersistentManager has.
#pragma once

#include <memory>
#include <string>

#include "ComboEdit.h"
#include "FExplorerFrame.h"
#include "WindowHooks.h"

namespace lv {

class TPopVirtualTree : public TPopupWindow {
public:
  static constexpr int kHeight = 120;

  explicit TPopVirtualTree(TCustomComboEdit* edit);
  ~TPopVirtualTree() override;
  LV_CLASS(TPopVirtualTree, TPopupWindow)
  TFrameExplorer* Explorer() const { return explorer_; }
  // Loads the explorer (once) and selects the category categoryId; the root
  // category when categoryId is 0 (none) or not in the tree.
  void SetValue(int categoryId);

protected:
  void FocusPopup() override;

private:
  void TreeChange(TVirtualStringTree* sender, PVirtualNode node);
  void TreeKeyDown(TObject* sender, WORD& key, unsigned shift);

  // Sees the tree's clicks before the tree does (a hook, so that others may
  // hook the tree too and come off in any order).
  class TTreeHook : public TWindowHook {
  public:
    explicit TTreeHook(TPopVirtualTree& popup) : popup_(popup) {}

  protected:
    void HookProc(TMessage& message) override;

  private:
    TPopVirtualTree& popup_;
  };

  TFrameExplorer* explorer_;
  std::unique_ptr<TTreeHook> treeHook_;
  bool settingValue_ = false;
  // The node a press of the left button was on, and whether it was expanded.
  PVirtualNode pressed_ = nullptr;
  bool pressedExpanded_ = false;
};

class TVirtualTreeEdit : public TCustomComboEdit {
public:
  explicit TVirtualTreeEdit(TComponent* owner);
  LV_CLASS_PUBLISHED(TVirtualTreeEdit, TCustomComboEdit)
  // The picked category; 0 while none has been picked.
  int CategoryId() const { return categoryId_; }
  void SetCategoryId(int value) { categoryId_ = value; }
  // The folder of the picked category (what the owner put in before).
  const std::string& CategoryPath() const { return categoryPath_; }
  void SetCategoryPath(const std::string& value) { categoryPath_ = value; }
  TPopVirtualTree* PopupTree() const;

protected:
  void PopupDropDown() override;
  void AcceptValue() override;

private:
  int categoryId_ = 0;
  std::string categoryPath_;
};

}  // namespace lv
