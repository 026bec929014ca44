// The category explorer: a tree with the running-tasks root "正在转换" and
// the categories of finished conversions below it, read from the task
// database. The tree owns the objects of its nodes (the task model's
// TConvertingNode and TConvertedNode) and frees them with their nodes; it is
// the ICategoryTree the model asks which node is selected.
#pragma once

#include <vector>

#include "AVNodes.h"
#include "Forms.h"
#include "VirtualTrees.h"

namespace lv {

class TPopupMenu;

class TFrameExplorer : public TFrame, public ICategoryTree {
public:
  // Option bits.
  static constexpr unsigned kNoRunningRoot = 1;
  static constexpr unsigned kNoMenuNoEdit = 2;

  explicit TFrameExplorer(TComponent* owner);
  ~TFrameExplorer() override;
  LV_CLASS(TFrameExplorer, TFrame)

  TVirtualStringTree* vstExplorer;

  void SetOptions(unsigned options) { FFrameOptions = options; }
  unsigned Options() const { return FFrameOptions; }
  // The context menu of a category (the data module's); none when unset.
  void SetCategoryMenu(TPopupMenu* menu) { categoryMenu_ = menu; }

  // The running-tasks root (unless kNoRunningRoot), then every category,
  // depth first, fully expanded. Once the categories have been read from the
  // database (with the root category, ID 1, or without it), a second call
  // does nothing.
  void LoadTree();
  // Adds the categories whose parent has categoryId under parent, each with
  // its own children.
  void LoadChildNodes(int categoryId, PVirtualNode parent);
  // Shows, selects and focuses the first node whose category has this ID.
  void SelectNodeByID(int categoryId);
  // Adds a node for object under parent (top level when nullptr); the tree
  // takes the object.
  PVirtualNode AddNode(TNodeObject* object, PVirtualNode parent);
  // Selects, focuses and scrolls to node.
  void SelectNode(PVirtualNode node);

  TConvertingNode* ConvertingNode() const { return FConvertingNode; }
  TConvertedNode* RootCategory() const { return FRootCategory; }
  TNodeObject* NodeObject(PVirtualNode node) const;

  // ICategoryTree
  bool IsSelected(const TNodeObject& object) const override;
  TNodeObject* FocusedObject() const override;
  TNodeObject* ParentObject(const TNodeObject& object) const override;
  std::vector<TNodeObject*> Subtree(const TNodeObject& object) const override;

private:
  void vstExplorerGetText(TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column, std::string& text);
  void vstExplorerGetImageIndex(TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind,
                                TColumnIndex column, bool& ghosted, int& imageIndex);
  void vstExplorerFreeNode(TVirtualStringTree* sender, PVirtualNode node);
  void vstExplorerContextPopup(TObject* sender, POINT mousePos, bool& handled);
  void vstExplorerDblClick(TObject* sender);
  // A right-click on a node focuses and selects it (the category menu acts
  // on the focused node), as a right-click on a row of the task list does; a
  // right-click beside the nodes changes nothing.
  void TreeWndProc(TMessage& message);
  bool Owns(const TNodeObject& object) const;

  TConvertingNode* FConvertingNode = nullptr;
  TConvertedNode* FRootCategory = nullptr;
  // The categories have been read.
  bool loaded_ = false;
  unsigned FFrameOptions = 0;
  TPopupMenu* categoryMenu_ = nullptr;
  TWndMethod treeWndProc_;
};

}  // namespace lv
