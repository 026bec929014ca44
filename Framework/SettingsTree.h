// A settings tree driving a page list: the tree on the left of an options
// dialog, each of whose nodes shows one page of the page list on the right.
//
// TPageList holds pages that fill it, one showing at a time, without tabs.
// TSettingsTreeView is the system's tree view control; its nodes are kept by
// the control (so a re-created window gets them back) and each may name the
// page it shows when it is selected.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Controls.h"
#include "Graphics.h"

namespace lv {

class TPageList;

class TPageListPage : public TCustomControl {
public:
  explicit TPageListPage(TComponent* owner);
  ~TPageListPage() override;
  LV_CLASS(TPageListPage, TCustomControl)
  TPageList* PageList() const { return pageList_; }
  // Puts the page at the end of list's pages (nullptr takes it out).
  void SetPageList(TPageList* list);
  int PageIndex() const;

private:
  friend class TPageList;
  TPageList* pageList_ = nullptr;
};

class TPageList : public TCustomControl {
public:
  explicit TPageList(TComponent* owner);
  ~TPageList() override;
  LV_CLASS(TPageList, TCustomControl)
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TPageListPage* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
  TPageListPage* ActivePage() const { return activePage_; }
  void SetActivePage(TPageListPage* page);
  int ActivePageIndex() const { return activePage_ != nullptr ? activePage_->PageIndex() : -1; }
  TNotifyEvent OnChange;

private:
  friend class TPageListPage;
  void InsertPage(TPageListPage* page);
  void RemovePage(TPageListPage* page);
  std::vector<TPageListPage*> pages_;
  TPageListPage* activePage_ = nullptr;
};

class TSettingsTreeView;

class TSettingsTreeNode {
public:
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // The page the node shows when selected; nullptr leaves the page list alone.
  TPageListPage* Page() const { return page_; }
  void SetPage(TPageListPage* page);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int index);
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool value);
  TSettingsTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TSettingsTreeNode* Item(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
  TSettingsTreeView* TreeView() const { return tree_; }
  HTREEITEM ItemId() const { return item_; }

private:
  friend class TSettingsTreeView;
  void UpdateItem(UINT mask);
  TSettingsTreeView* tree_ = nullptr;
  TSettingsTreeNode* parent_ = nullptr;
  std::vector<std::unique_ptr<TSettingsTreeNode>> children_;
  std::string text_;
  TPageListPage* page_ = nullptr;
  int imageIndex_ = -1, selectedIndex_ = -1;
  bool expanded_ = true;
  HTREEITEM item_ = nullptr;
};

class TSettingsTreeView : public TWinControl {
public:
  explicit TSettingsTreeView(TComponent* owner);
  ~TSettingsTreeView() override;
  LV_CLASS(TSettingsTreeView, TWinControl)

  // Adds a node at the end of parent's children (nullptr: a root node).
  TSettingsTreeNode* Add(TSettingsTreeNode* parent, const std::string& text, TPageListPage* page = nullptr);
  void Clear();
  int Count() const { return root_.Count(); }
  TSettingsTreeNode* Item(int index) const { return root_.Item(index); }

  TSettingsTreeNode* Selected() const { return selected_; }
  void SetSelected(TSettingsTreeNode* node);
  TPageList* PageList() const { return pageList_; }
  void SetPageList(TPageList* list);
  // The images of the nodes (an image list's handle, owned by the caller).
  void SetImages(HIMAGELIST images);

  // The selection moved to another node (its page already shows).
  TNotifyEvent OnChange;
  // The tree's own drawing, before and after the system draws it, in the
  // tree's client coordinates on Canvas; defaultDraw false leaves the rest
  // of that stage out.
  std::function<void(TSettingsTreeView* sender, const RECT& rect, TCustomDrawStage stage, bool& defaultDraw)>
      OnAdvancedCustomDraw;
  TCanvas& Canvas() { return canvas_; }
  void WndProc(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  void DestroyWnd() override;
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TSettingsTreeNode;
  void InsertItem(TSettingsTreeNode* node);
  void SelectionChanged(TSettingsTreeNode* node);
  void ForgetItems(TSettingsTreeNode& node);
  bool Contains(const TSettingsTreeNode* node) const;
  void OnCustomDrawMessage(TMessage& message);

  TSettingsTreeNode root_;
  TSettingsTreeNode* selected_ = nullptr;
  TPageList* pageList_ = nullptr;
  HIMAGELIST images_ = nullptr;
  bool inserting_ = false;
  TCanvas canvas_;
};

}  // namespace lv
