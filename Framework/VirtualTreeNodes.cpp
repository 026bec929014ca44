// The virtual tree's structure: nodes, expanding, selection and focus.
#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "VirtualTreeParts.h"

namespace lv {

using namespace vtree;

// ---- The tree: structure

TVirtualStringTree::TVirtualStringTree(TComponent* owner) : TCustomControl(owner), header_(*this) {
  // The root starts expanded, so its children are visible rows.
  rootNode_.States = vsExpanded;
  controlStyle_ |= csOpaque | csDoubleClicks;
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 200, 100);
}

TVirtualStringTree::~TVirtualStringTree() {
  Destroying();
  // The program hears of every node that goes (OnFreeNode), also now; a
  // failing handler is reported and the other nodes still go.
  while (root_->LastChild != nullptr) {
    // FreeSubtree unlinks the node before a handler can throw and deletes it anyway, so each pass
    // removes a node and the loop ends.
    try {
      FreeSubtree(root_->LastChild);
    } catch (...) {
      if (Application != nullptr) Application->HandleException(this);
    }
  }
}

// A null parent means the root; the node becomes its last child, and ChildCount and totalCount_
// grow by one.
PVirtualNode TVirtualStringTree::AddChild(PVirtualNode parent, void* data) {
  if (parent == nullptr) parent = root_;
  auto* node = new TVirtualNode;
  node->Data = data;
  node->Parent = parent;
  node->PrevSibling = parent->LastChild;
  if (parent->LastChild != nullptr) parent->LastChild->NextSibling = node;
  else parent->FirstChild = node;
  parent->LastChild = node;
  ++parent->ChildCount;
  ++totalCount_;
  // The row table is extended in place only when it is valid and the node will be shown.
  if (rowsValid_ && IsVisible(node)) {
    // A node that comes last in display order extends the table; anywhere
    // else it makes the table stale.
    bool last = true;
    // The node is last in display order only when its parent and each ancestor up to the root are
    // last children: with top-level A and B, a child added under A makes the table stale.
    for (PVirtualNode up = parent; up != root_ && last; up = up->Parent) last = up->Parent->LastChild == up;
    if (last) {
      // The row equals the table's size before the push; the stamp marks that row as current for
      // this table.
      node->row_ = static_cast<int>(rows_.size());
      node->rowStamp_ = rowStamp_;
      rows_.push_back(node);
    } else {
      rowsValid_ = false;
    }
  }
  // A parent's first child gives it a button.
  if (parent != root_ && parent->ChildCount == 1) InvalidateNode(parent);
  StructureChanged();
  return node;
}

// Depth first: children go last to first, then the node is unlinked, the counts, focus, anchor and
// row table are updated, OnFreeNode runs and the node is deleted. A throwing handler still sees
// the node deleted before the exception goes on.
void TVirtualStringTree::FreeSubtree(PVirtualNode node) {
  while (node->LastChild != nullptr) FreeSubtree(node->LastChild);
  PVirtualNode parent = node->Parent;
  if (node->PrevSibling != nullptr) node->PrevSibling->NextSibling = node->NextSibling;
  else parent->FirstChild = node->NextSibling;
  if (node->NextSibling != nullptr) node->NextSibling->PrevSibling = node->PrevSibling;
  else parent->LastChild = node->PrevSibling;
  --parent->ChildCount;
  --totalCount_;
  if ((node->States & vsSelected) != 0) --selectedCount_;
  if (node == focused_) focused_ = nullptr;
  if (node == anchor_) anchor_ = nullptr;
  rowsValid_ = false;
  try {
    if (OnFreeNode) OnFreeNode(this, node);
  } catch (...) {
    delete node;
    throw;
  }
  delete node;
}

// True when top is node itself or one of its ancestors; the root never counts.
bool TVirtualStringTree::InSubtree(PVirtualNode node, PVirtualNode top) const {
  for (; node != nullptr && node != root_; node = node->Parent)
    if (node == top) return true;
  return false;
}

void TVirtualStringTree::DeleteNode(PVirtualNode node) {
  // Null and the root are ignored.
  if (node == nullptr || node == root_) return;
  // The focus goes to the row that takes the deleted rows' place, else to
  // the row above them.
  PVirtualNode newFocus = focused_;
  // The focus moves only when it lies in the subtree: deleting a last child that has focus, with
  // nothing after it, sends focus to the row above.
  bool focusGoes = focused_ != nullptr && InSubtree(focused_, node);
  if (focusGoes) {
    newFocus = NextAfterSubtree(node);
    if (newFocus == nullptr) newFocus = GetPreviousVisible(node);
  }
  // Compared afterwards so OnChange fires only when selected nodes were removed.
  unsigned selectedBefore = selectedCount_;
  PVirtualNode parent = node->Parent;
  FreeSubtree(node);
  // A parent left without children loses its expanded flag.
  if (parent != root_ && parent->ChildCount == 0) parent->States &= ~static_cast<unsigned>(vsExpanded);
  StructureChanged();
  if (focusGoes) {
    focused_ = newFocus;
    if (anchor_ == nullptr) anchor_ = newFocus;
    if (OnFocusChanged) OnFocusChanged(this, newFocus, MainColumnIndex());
  }
  if (selectedCount_ != selectedBefore) DoChange(nullptr);
}

void TVirtualStringTree::Clear() {
  // Focus and selection are noted before freeing, since FreeSubtree clears them.
  bool hadSelection = selectedCount_ > 0;
  bool hadFocus = focused_ != nullptr;
  while (root_->LastChild != nullptr) FreeSubtree(root_->LastChild);
  rows_.clear();
  rowsValid_ = true;
  // A new stamp makes the row indexes stored in nodes stale for the empty table.
  ++rowStamp_;
  offsetX_ = offsetY_ = 0;
  StructureChanged();
  if (hadFocus && OnFocusChanged) OnFocusChanged(this, nullptr, MainColumnIndex());
  if (hadSelection) DoChange(nullptr);
}

// Grows or shrinks at the end of the top level; shrinking goes through DeleteNode and its events.
void TVirtualStringTree::SetRootNodeCount(unsigned count) {
  while (root_->ChildCount < count) AddChild(nullptr);
  while (root_->ChildCount > count) DeleteNode(root_->LastChild);
}

PVirtualNode TVirtualStringTree::NodeParent(PVirtualNode node) const {
  // Top-level nodes report no parent.
  return node == nullptr || node->Parent == root_ ? nullptr : node->Parent;
}

// Top-level nodes are level 0.
unsigned TVirtualStringTree::GetNodeLevel(PVirtualNode node) const {
  unsigned level = 0;
  for (PVirtualNode up = node->Parent; up != nullptr && up != root_; up = up->Parent) ++level;
  return level;
}

// Pre-order over all nodes, expanded or not; nullptr after the last.
PVirtualNode TVirtualStringTree::GetNext(PVirtualNode node) const {
  if (node->FirstChild != nullptr) return node->FirstChild;
  for (; node != root_; node = node->Parent)
    if (node->NextSibling != nullptr) return node->NextSibling;
  return nullptr;
}

// The next sibling of the node or of its nearest ancestor that has one, skipping the node's
// descendants.
PVirtualNode TVirtualStringTree::NextAfterSubtree(PVirtualNode node) const {
  for (; node != root_; node = node->Parent)
    if (node->NextSibling != nullptr) return node->NextSibling;
  return nullptr;
}

// The deepest last descendant, the last node in pre-order, or nullptr when empty.
PVirtualNode TVirtualStringTree::GetLast() const {
  PVirtualNode node = root_->LastChild;
  while (node != nullptr && node->LastChild != nullptr) node = node->LastChild;
  return node;
}

PVirtualNode TVirtualStringTree::GetNextVisible(PVirtualNode node) const {
  // Like GetNext, but descends only into expanded nodes.
  if (node->FirstChild != nullptr && Expanded(node)) return node->FirstChild;
  for (; node != root_; node = node->Parent)
    if (node->NextSibling != nullptr) return node->NextSibling;
  return nullptr;
}

PVirtualNode TVirtualStringTree::LastVisibleIn(PVirtualNode node) const {
  while (node->LastChild != nullptr && Expanded(node)) node = node->LastChild;
  return node;
}

PVirtualNode TVirtualStringTree::GetPreviousVisible(PVirtualNode node) const {
  // The previous row: the previous sibling's last shown descendant, else the parent; nullptr above
  // the first top-level node.
  if (node->PrevSibling != nullptr) return LastVisibleIn(node->PrevSibling);
  return node->Parent == root_ ? nullptr : node->Parent;
}

// Shown when every ancestor below the root is expanded; the node's own state does not matter.
bool TVirtualStringTree::IsVisible(PVirtualNode node) const {
  for (PVirtualNode up = node->Parent; up != nullptr && up != root_; up = up->Parent)
    if (!Expanded(up)) return false;
  return true;
}

unsigned TVirtualStringTree::VisibleCount() {
  // Rebuilds the row table first when it is stale.
  ValidateRows();
  return static_cast<unsigned>(rows_.size());
}

// ---- Expanding

void TVirtualStringTree::SetExpanded(PVirtualNode node, bool expanded) {
  if (node == nullptr || Expanded(node) == expanded) return;
  if (expanded) node->States |= vsExpanded;
  else node->States &= ~static_cast<unsigned>(vsExpanded);
  // The flag is kept even without children, but rows change only when there are some.
  if (node->FirstChild == nullptr) return;
  rowsValid_ = false;
  // The focus never hides in a collapsed branch.
  if (!expanded && focused_ != nullptr && focused_ != node && InSubtree(focused_, node)) ChangeFocus(node);
  StructureChanged();
}

void TVirtualStringTree::FullExpand(PVirtualNode node) {
  // A null node means the whole tree; the walk ends at the first node after the subtree, and only
  // nodes with children get the flag.
  PVirtualNode top = node != nullptr ? node : root_;
  PVirtualNode end = node != nullptr ? NextAfterSubtree(node) : nullptr;
  if (node != nullptr && node->FirstChild != nullptr) node->States |= vsExpanded;
  for (PVirtualNode n = top->FirstChild; n != nullptr && n != end; n = GetNext(n))
    if (n->FirstChild != nullptr) n->States |= vsExpanded;
  rowsValid_ = false;
  StructureChanged();
}

void TVirtualStringTree::FullCollapse(PVirtualNode node) {
  PVirtualNode top = node != nullptr ? node : root_;
  PVirtualNode end = node != nullptr ? NextAfterSubtree(node) : nullptr;
  // Unlike FullExpand, the flag is cleared on every node, childless or not.
  if (node != nullptr) node->States &= ~static_cast<unsigned>(vsExpanded);
  for (PVirtualNode n = top->FirstChild; n != nullptr && n != end; n = GetNext(n))
    n->States &= ~static_cast<unsigned>(vsExpanded);
  rowsValid_ = false;
  if (focused_ != nullptr && !IsVisible(focused_)) {
    PVirtualNode up = focused_;
    while (!IsVisible(up)) up = up->Parent;
    ChangeFocus(up);
  }
  StructureChanged();
}

void TVirtualStringTree::MakeVisible(PVirtualNode node) {
  bool changed = false;
  // Expands every collapsed ancestor; the node's own state is left alone.
  for (PVirtualNode up = node->Parent; up != nullptr && up != root_; up = up->Parent) {
    if (!Expanded(up)) {
      up->States |= vsExpanded;
      changed = true;
    }
  }
  if (!changed) return;
  rowsValid_ = false;
  StructureChanged();
}

// ---- Selection and focus

bool TVirtualStringTree::SetSelectedFlag(PVirtualNode node, bool selected) {
  // Sets the flag, keeps selectedCount_ in step and repaints, with no event; the return value
  // tells callers whether to fire OnChange.
  if (Selected(node) == selected) return false;
  if (selected) {
    node->States |= vsSelected;
    ++selectedCount_;
  } else {
    node->States &= ~static_cast<unsigned>(vsSelected);
    --selectedCount_;
  }
  InvalidateNode(node);
  return true;
}

void TVirtualStringTree::DoChange(PVirtualNode node) {
  // No OnChange while the tree is being destroyed.
  if ((ComponentState() & csDestroying) != 0) return;
  if (OnChange) OnChange(this, node);
}

void TVirtualStringTree::SetSelected(PVirtualNode node, bool selected) {
  if (node == nullptr) return;
  bool changed = false;
  // Without multi-select, selecting a node clears all others; OnChange carries the node when
  // selecting and nullptr when deselecting.
  if (selected && (selectionOptions_ & toMultiSelect) == 0) changed = SelectOnly(node);
  else changed = SetSelectedFlag(node, selected);
  if (changed) DoChange(selected ? node : nullptr);
}

bool TVirtualStringTree::SelectOnly(PVirtualNode node) {
  bool changed = false;
  // The scan is skipped when nothing but node is selected, and it stops once the count reaches
  // zero.
  if (selectedCount_ > (node != nullptr && Selected(node) ? 1u : 0u)) {
    for (PVirtualNode n = GetFirst(); n != nullptr && selectedCount_ > 0; n = GetNext(n))
      if (n != node) changed |= SetSelectedFlag(n, false);
  }
  if (node != nullptr) changed |= SetSelectedFlag(node, true);
  return changed;
}

void TVirtualStringTree::SelectAll() {
  // Ignored without multi-select; hidden nodes are selected too.
  if ((selectionOptions_ & toMultiSelect) == 0) return;
  bool changed = false;
  for (PVirtualNode n = GetFirst(); n != nullptr; n = GetNext(n)) changed |= SetSelectedFlag(n, true);
  if (changed) DoChange(nullptr);
}

void TVirtualStringTree::ClearSelection() {
  if (selectedCount_ == 0) return;
  // SelectOnly(nullptr) deselects every node.
  SelectOnly(nullptr);
  DoChange(nullptr);
}

PVirtualNode TVirtualStringTree::GetFirstSelected() const {
  if (selectedCount_ == 0) return nullptr;
  // The first selected node in pre-order.
  for (PVirtualNode n = GetFirst(); n != nullptr; n = GetNext(n))
    if (Selected(n)) return n;
  return nullptr;
}

PVirtualNode TVirtualStringTree::GetNextSelected(PVirtualNode node) const {
  for (PVirtualNode n = GetNext(node); n != nullptr; n = GetNext(n))
    if (Selected(n)) return n;
  return nullptr;
}

std::vector<PVirtualNode> TVirtualStringTree::GetSortedSelection() const {
  std::vector<PVirtualNode> list;
  list.reserve(selectedCount_);
  // In pre-order, stopping once selectedCount_ nodes are collected.
  for (PVirtualNode n = GetFirstSelected(); n != nullptr && list.size() < selectedCount_; n = GetNextSelected(n))
    list.push_back(n);
  return list;
}

// Repaints the old and the new focused rows before OnFocusChanged.
void TVirtualStringTree::ChangeFocus(PVirtualNode node) {
  if (node == focused_) return;
  if (focused_ != nullptr) InvalidateNode(focused_);
  focused_ = node;
  if (node != nullptr) InvalidateNode(node);
  if (OnFocusChanged) OnFocusChanged(this, node, MainColumnIndex());
}

void TVirtualStringTree::SetFocusedNode(PVirtualNode node) {
  // Expands the ancestors so the focused node is shown; the first focus also sets the anchor.
  if (node != nullptr) MakeVisible(node);
  ChangeFocus(node);
  if (node != nullptr && anchor_ == nullptr) anchor_ = node;
}

bool TVirtualStringTree::SelectRange(PVirtualNode from, PVirtualNode to, bool keepOthers) {
  ValidateRows();
  // A negative row for from falls back to to's row; from row 5 to row 2 is swapped and selects
  // rows 2 to 5.
  int a = RowOf(from), b = RowOf(to);
  if (a < 0) a = b;
  if (a > b) std::swap(a, b);
  bool changed = false;
  if (!keepOthers) {
    for (PVirtualNode n = GetFirst(); n != nullptr && selectedCount_ > 0; n = GetNext(n)) {
      int row = RowOf(n);
      if (row < a || row > b) changed |= SetSelectedFlag(n, false);
    }
  }
  // Every row in the span is selected, ends included.
  for (int row = a; row <= b; ++row) changed |= SetSelectedFlag(rows_[static_cast<size_t>(row)], true);
  return changed;
}

void TVirtualStringTree::ClickNode(PVirtualNode node, bool ctrl, bool shift) {
  bool multi = (selectionOptions_ & toMultiSelect) != 0;
  // A click on no node clears the selection unless Ctrl is held.
  if (node == nullptr) {
    if (!ctrl) ClearSelection();
    return;
  }
  PVirtualNode changedNode = node;
  bool changed;
  // A plain click, or any click without multi-select, selects only this node and sets the anchor;
  // Ctrl toggles it; Shift selects from the anchor, keeping others when Ctrl is also held.
  if (!multi || (!ctrl && !shift)) {
    changed = SelectOnly(node);
    anchor_ = node;
  } else if (!shift) {
    changed = SetSelectedFlag(node, !Selected(node));
    if (!Selected(node)) changedNode = nullptr;
    anchor_ = node;
  } else {
    changed = SelectRange(anchor_ != nullptr ? anchor_ : node, node, ctrl);
    changedNode = nullptr;
    if (anchor_ == nullptr) anchor_ = node;
  }
  // The focus moves in every case before the single OnChange.
  ChangeFocus(node);
  if (changed) DoChange(changedNode);
}

void TVirtualStringTree::MoveFocusByKey(PVirtualNode target, bool ctrl, bool shift) {
  if (target == nullptr) return;
  bool multi = (selectionOptions_ & toMultiSelect) != 0;
  // With Ctrl in multi-select mode the focus moves alone; otherwise it acts as a click, Shift
  // extending the range only in multi-select mode.
  if (ctrl && multi && !shift) {
    ChangeFocus(target);  // Ctrl moves the focus only; Ctrl+Space selects
  } else {
    ClickNode(target, false, shift && multi);
  }
  // The target is scrolled into view in every case.
  ScrollIntoView(target);
}

}  // namespace lv
