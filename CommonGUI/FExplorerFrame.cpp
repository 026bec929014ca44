/*
 * Builds the category explorer frame on a virtual string tree. The constructor routes the tree's
 * text, icon, free, popup and double-click events to this frame, and puts TreeWndProc in front of
 * the tree's window procedure to catch right-clicks. AddNode stores each model object in its
 * node's Data and tells the object its node and tree; NodeObject reads that pointer back, and
 * every ICategoryTree query goes through it. LoadTree fills the tree once, from the running root
 * and the database categories. When a node is freed, vstExplorerFreeNode deletes its object and
 * resets the cached running-root and root-category pointers that refer to it.
 */
#include "FExplorerFrame.h"

#include <windowsx.h>

#include "Menus.h"
#include "PersistentManager.h"
#include "ShellServices.h"

namespace lv {

TFrameExplorer::TFrameExplorer(TComponent* owner) : TFrame(owner) {
  vstExplorer = new TVirtualStringTree(this);
  vstExplorer->SetName("vstExplorer");
  vstExplorer->SetParent(this);
  vstExplorer->SetAlign(TAlign::alClient);
  // Only the hoVisible bit is cleared, so the header is hidden while its other options keep their
  // values.
  vstExplorer->Header().SetOptions(vstExplorer->Header().Options() & ~static_cast<unsigned>(hoVisible));
  vstExplorer->OnGetText = [this](TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column,
                                  std::string& text) { vstExplorerGetText(sender, node, column, text); };
  vstExplorer->OnGetImageIndex = [this](TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind,
                                        TColumnIndex column, bool& ghosted, int& imageIndex) {
    vstExplorerGetImageIndex(sender, node, kind, column, ghosted, imageIndex);
  };
  vstExplorer->OnFreeNode = [this](TVirtualStringTree* sender, PVirtualNode node) {
    vstExplorerFreeNode(sender, node);
  };
  vstExplorer->OnContextPopup = [this](TObject* sender, POINT mousePos, bool& handled) {
    vstExplorerContextPopup(sender, mousePos, handled);
  };
  vstExplorer->OnDblClick = [this](TObject* sender) { vstExplorerDblClick(sender); };
  // The tree's own procedure is kept so that TreeWndProc can pass every message on, and so the
  // destructor can put it back.
  treeWndProc_ = vstExplorer->WindowProc;
  vstExplorer->WindowProc = TWndMethod::Of(this, &TFrameExplorer::TreeWndProc);
}

TFrameExplorer::~TFrameExplorer() {
  // The nodes, and with them their objects, go while this frame still
  // answers the model's questions.
  vstExplorer->OnChange = nullptr;
  vstExplorer->Clear();
  // The saved procedure goes back only after the nodes are gone, leaving the tree as it was before
  // this frame subclassed it.
  vstExplorer->WindowProc = treeWndProc_;
}

void TFrameExplorer::TreeWndProc(TMessage& message) {
  // The node is selected before the tree handles the button itself, so when the context popup
  // event asks FocusedObject, the clicked node is the focused one. GetNodeAt gives nullptr beside
  // the nodes, and SelectNode ignores that.
  if (message.Msg == WM_RBUTTONDOWN && (FFrameOptions & kNoMenuNoEdit) == 0)
    SelectNode(vstExplorer->GetNodeAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)));
  treeWndProc_(message);
}

TNodeObject* TFrameExplorer::NodeObject(PVirtualNode node) const {
  // Data holds the object pointer that AddNode passed to AddChild; a null node gives nullptr.
  return node != nullptr ? static_cast<TNodeObject*>(node->Data) : nullptr;
}

PVirtualNode TFrameExplorer::AddNode(TNodeObject* object, PVirtualNode parent) {
  PVirtualNode node = vstExplorer->AddChild(parent, object);
  object->SetNode(node);
  object->SetTreeView(this);
  // The whole tree is expanded again after each addition, so it stays fully open while it is
  // built.
  vstExplorer->FullExpand();
  return node;
}

void TFrameExplorer::LoadTree() {
  if (loaded_) return;
  vstExplorer->BeginUpdate();
  try {
    // At most one running root is made per frame, so a second call made after a failed database
    // read keeps the root it already has.
    if ((FFrameOptions & kNoRunningRoot) == 0 && FConvertingNode == nullptr) {
      FConvertingNode = new TConvertingNode;
      AddNode(FConvertingNode, nullptr);
    }
    // -1 asks for the top-level categories; each level then recurses with its own row's ID as the
    // parent ID.
    LoadChildNodes(-1, nullptr);
    // Read once, whether or not the root category was among the rows: a
    // database without it would otherwise get every category added again.
    loaded_ = TPersistentManager::HasDatabase();
  } catch (...) {
    // EndUpdate must balance BeginUpdate even when loading throws, or the tree would stay frozen;
    // the exception is then passed on.
    vstExplorer->EndUpdate();
    throw;
  }
  vstExplorer->EndUpdate();
}

void TFrameExplorer::LoadChildNodes(int categoryId, PVirtualNode parent) {
  // Without a database nothing is read and only the running root is shown; LoadTree then leaves
  // loaded_ false, so a later call tries again.
  if (!TPersistentManager::HasDatabase()) return;
  std::vector<TCategoryRow> rows;
  TPersistentManager::LoadConvertedNodes(categoryId, rows);
  for (const TCategoryRow& row : rows) {
    auto* category = new TConvertedNode(row.id, row.name, row.folder);
    PVirtualNode node = AddNode(category, parent);
    // Depth first: a category's children are added under its node before its next sibling. For
    // example, top-level rows 2 and 3 give 2, 2's children, then 3.
    LoadChildNodes(row.id, node);
    // The root category is looked for at every level; if several rows carry that ID, the last one
    // read is kept.
    if (category->CategoryId() == TConvertedNode::kRootCategoryId) FRootCategory = category;
  }
}

void TFrameExplorer::SelectNode(PVirtualNode node) {
  if (node == nullptr) return;
  // MakeVisible expands any collapsed ancestors first, so a node inside a closed branch can be
  // focused and scrolled to.
  vstExplorer->MakeVisible(node);
  vstExplorer->SetFocusedNode(node);
  vstExplorer->ScrollIntoView(node);
  vstExplorer->SetSelected(node, true);
}

void TFrameExplorer::SelectNodeByID(int categoryId) {
  // GetFirst and GetNext walk the whole tree depth first, so the first match in that order is
  // selected; an unknown ID selects nothing.
  for (PVirtualNode node = vstExplorer->GetFirst(); node != nullptr; node = vstExplorer->GetNext(node)) {
    auto* category = dynamic_cast<TConvertedNode*>(NodeObject(node));
    if (category != nullptr && category->CategoryId() == categoryId) {
      SelectNode(node);
      return;
    }
  }
}

bool TFrameExplorer::Owns(const TNodeObject& object) const {
  // ParentObject and Subtree answer nothing for an object that belongs to another tree or whose
  // node link has been cleared.
  return object.TreeView() == this && object.Node() != nullptr;
}

bool TFrameExplorer::IsSelected(const TNodeObject& object) const {
  return Owns(object) && vstExplorer->Selected(static_cast<PVirtualNode>(object.Node()));
}

TNodeObject* TFrameExplorer::FocusedObject() const { return NodeObject(vstExplorer->FocusedNode()); }

TNodeObject* TFrameExplorer::ParentObject(const TNodeObject& object) const {
  if (!Owns(object)) return nullptr;
  return NodeObject(vstExplorer->NodeParent(static_cast<PVirtualNode>(object.Node())));
}

// The object comes first, then its descendants in walk order. Because GetNext leaves a subtree
// only after visiting all of it, the walk stops at the first node without top among its ancestors.
// For example, a category with children A and B gives [category, A, A's children, B].
std::vector<TNodeObject*> TFrameExplorer::Subtree(const TNodeObject& object) const {
  std::vector<TNodeObject*> objects;
  if (!Owns(object)) return objects;
  auto top = static_cast<PVirtualNode>(object.Node());
  objects.push_back(NodeObject(top));
  for (PVirtualNode node = vstExplorer->GetNext(top); node != nullptr; node = vstExplorer->GetNext(node)) {
    bool inside = false;
    // Climbs from the node's parent toward the top level and stops as soon as top is met.
    for (PVirtualNode up = vstExplorer->NodeParent(node); up != nullptr && !inside; up = vstExplorer->NodeParent(up))
      inside = up == top;
    if (!inside) break;
    objects.push_back(NodeObject(node));
  }
  return objects;
}

void TFrameExplorer::vstExplorerGetText(TVirtualStringTree*, PVirtualNode node, TColumnIndex column,
                                        std::string& text) {
  TNodeObject* object = NodeObject(node);
  text = object != nullptr ? object->GetCaption(column) : std::string();
}

void TFrameExplorer::vstExplorerGetImageIndex(TVirtualStringTree*, PVirtualNode node, TVTImageKind kind,
                                              TColumnIndex, bool&, int& imageIndex) {
  // Only normal icons are set; for other kinds, and for objects that answer -1, imageIndex keeps
  // the value the tree passed in.
  if (kind != TVTImageKind::ikNormal) return;
  TNodeObject* object = NodeObject(node);
  if (object != nullptr && object->GetImageIndex() != -1) imageIndex = object->GetImageIndex();
}

void TFrameExplorer::vstExplorerFreeNode(TVirtualStringTree*, PVirtualNode node) {
  if (node == nullptr || node->Data == nullptr) return;
  auto* object = static_cast<TNodeObject*>(node->Data);
  // Data is cleared and the cached pointers are reset before the delete, so nothing reachable from
  // the frame or the node still points at the object.
  node->Data = nullptr;
  if (object == FConvertingNode) FConvertingNode = nullptr;
  if (object == FRootCategory) FRootCategory = nullptr;
  object->SetNode(nullptr);
  delete object;
}

void TFrameExplorer::vstExplorerContextPopup(TObject*, POINT, bool& handled) {
  // With kNoMenuNoEdit set, the event is marked handled, so no menu opens.
  if ((FFrameOptions & kNoMenuNoEdit) != 0) {
    handled = true;
    return;
  }
  TNodeObject* object = FocusedObject();
  if (object == nullptr) return;
  auto* category = dynamic_cast<TConvertedNode*>(object);
  // Only categories get a menu. For the running root and any other object the tree's menu is
  // unset, so nothing opens; the menu's tag carries the category pointer as an integer.
  TPopupMenu* menu = category != nullptr ? categoryMenu_ : nullptr;
  if (menu != nullptr) menu->SetTag(reinterpret_cast<int64_t>(category));
  vstExplorer->SetPopupMenu(menu);
}

void TFrameExplorer::vstExplorerDblClick(TObject*) {
  if ((FFrameOptions & kNoMenuNoEdit) != 0) return;
  TNodeObject* object = FocusedObject();
  if (object == nullptr) return;
  try {
    // Errors from Edit are shown in an error box when a message service exists, and are otherwise
    // dropped; exceptions not derived from std::exception are not caught here.
    object->Edit();
  } catch (const std::exception& error) {
    if (IUserMessages* messages = ShellServices().messages) messages->ErrorBox(std::string("ERROR:") + error.what());
  }
}

}  // namespace lv
