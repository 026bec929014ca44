#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"

namespace lv {

namespace {

constexpr int kMargin = 4;        // left of a row's first content
constexpr int kTextMargin = 4;    // around a cell's text
constexpr int kButtonSize = 9;    // the expand button's square
constexpr int kDividerGrip = 3;   // pixels either side of a header divider that grab it

int Clamp(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// Fills with a colour without touching a canvas's brush.
void FillColor(HDC dc, const RECT& rect, TColor color) {
  SetDCBrushColor(dc, ColorToRGB(color));
  ::FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void FrameColor(HDC dc, const RECT& rect, TColor color) {
  SetDCBrushColor(dc, ColorToRGB(color));
  ::FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

UINT TextFormat(TAlignment alignment) {
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  if (alignment == TAlignment::taRightJustify) format |= DT_RIGHT;
  if (alignment == TAlignment::taCenter) format |= DT_CENTER;
  return format;
}

unsigned ShiftFromKeyboard() {
  unsigned shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= scAlt;
  return shift;
}

// Paints into a memory bitmap the size of rect and copies it to dc when done,
// so that a repainted row never flickers.
class TBufferedPaint {
public:
  TBufferedPaint(HDC dc, const RECT& rect) : target_(dc), rect_(rect) {
    memory_ = CreateCompatibleDC(dc);
    bitmap_ = CreateCompatibleBitmap(dc, std::max(1L, rect.right - rect.left), std::max(1L, rect.bottom - rect.top));
    old_ = SelectObject(memory_, bitmap_);
    SetViewportOrgEx(memory_, -rect.left, -rect.top, nullptr);
  }
  ~TBufferedPaint() {
    SetViewportOrgEx(memory_, 0, 0, nullptr);
    BitBlt(target_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, memory_, 0, 0,
           SRCCOPY);
    SelectObject(memory_, old_);
    DeleteObject(bitmap_);
    DeleteDC(memory_);
  }
  TBufferedPaint(const TBufferedPaint&) = delete;
  TBufferedPaint& operator=(const TBufferedPaint&) = delete;
  HDC Dc() const { return memory_; }

private:
  HDC target_;
  RECT rect_;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

}  // namespace

// ---- Columns and header

void TVirtualTreeColumn::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  owner_.Changed();
}

void TVirtualTreeColumn::SetWidth(int width) {
  width = Clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
  if (width == width_) return;
  width_ = width;
  owner_.Changed();
}

void TVirtualTreeColumn::SetMinWidth(int value) {
  minWidth_ = std::max(0, value);
  SetWidth(width_);
}

void TVirtualTreeColumn::SetMaxWidth(int value) {
  maxWidth_ = std::max(0, value);
  SetWidth(width_);
}

void TVirtualTreeColumn::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  owner_.Changed();
}

int TVirtualTreeColumn::Position() const {
  const auto& order = owner_.order_;
  return static_cast<int>(std::find(order.begin(), order.end(), index_) - order.begin());
}

void TVirtualTreeColumn::SetPosition(int position) {
  auto& order = owner_.order_;
  position = Clamp(position, 0, static_cast<int>(order.size()) - 1);
  if (position == Position()) return;
  order.erase(order.begin() + Position());
  order.insert(order.begin() + position, index_);
  owner_.Changed();
}

int TVirtualTreeColumn::Left() const {
  int left = 0;
  for (TColumnIndex index : owner_.order_) {
    if (index == index_) break;
    left += owner_.Items(index)->Width();
  }
  return left;
}

TVirtualTreeColumn* TVirtualTreeColumns::Add() {
  auto* column = new TVirtualTreeColumn(*this);
  column->index_ = Count();
  columns_.emplace_back(column);
  order_.push_back(column->index_);
  Changed();
  return column;
}

void TVirtualTreeColumns::Clear() {
  if (columns_.empty()) return;
  header_.tree_.pressedColumn_ = NoColumn;
  header_.tree_.resizeColumn_ = NoColumn;
  header_.tree_.dragging_ = false;
  columns_.clear();
  order_.clear();
  Changed();
}

int TVirtualTreeColumns::TotalWidth() const {
  int total = 0;
  for (const auto& column : columns_) total += column->Width();
  return total;
}

void TVirtualTreeColumns::Changed() { header_.Changed(false); }

TVTHeader::TVTHeader(TVirtualStringTree& tree) : tree_(tree), columns_(*this) {
  font_.OnChange = [this](TObject*) { Changed(false); };
}

void TVTHeader::SetOptions(TVTHeaderOptions options) {
  if (options == options_) return;
  bool frame = ((options ^ options_) & hoVisible) != 0;
  options_ = options;
  Changed(frame);
}

void TVTHeader::SetHeight(int height) {
  if (height == height_) return;
  height_ = std::max(0, height);
  Changed((options_ & hoVisible) != 0);
}

void TVTHeader::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed(false);
}

void TVTHeader::SetMainColumn(TColumnIndex column) {
  if (column == mainColumn_) return;
  mainColumn_ = column;
  Changed(false);
}

void TVTHeader::Changed(bool frame) {
  if (!tree_.HandleAllocated() || (tree_.ComponentState() & csDestroying) != 0) return;
  if (frame) {
    // The header's height is part of the window's frame.
    SetWindowPos(tree_.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  tree_.scrollBarsStale_ = true;
  tree_.UpdateScrollBars();
  tree_.InvalidateHeader();
  tree_.Invalidate();
}

// ---- The tree: structure

TVirtualStringTree::TVirtualStringTree(TComponent* owner) : TCustomControl(owner), header_(*this) {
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
    try {
      FreeSubtree(root_->LastChild);
    } catch (...) {
      if (Application != nullptr) Application->HandleException(this);
    }
  }
}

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
  if (rowsValid_ && IsVisible(node)) {
    // A node that comes last in display order extends the table; anywhere
    // else it makes the table stale.
    bool last = true;
    for (PVirtualNode up = parent; up != root_ && last; up = up->Parent) last = up->Parent->LastChild == up;
    if (last) {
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

bool TVirtualStringTree::InSubtree(PVirtualNode node, PVirtualNode top) const {
  for (; node != nullptr && node != root_; node = node->Parent)
    if (node == top) return true;
  return false;
}

void TVirtualStringTree::DeleteNode(PVirtualNode node) {
  if (node == nullptr || node == root_) return;
  // The focus goes to the row that takes the deleted rows' place, else to
  // the row above them.
  PVirtualNode newFocus = focused_;
  bool focusGoes = focused_ != nullptr && InSubtree(focused_, node);
  if (focusGoes) {
    newFocus = NextAfterSubtree(node);
    if (newFocus == nullptr) newFocus = GetPreviousVisible(node);
  }
  unsigned selectedBefore = selectedCount_;
  PVirtualNode parent = node->Parent;
  FreeSubtree(node);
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
  bool hadSelection = selectedCount_ > 0;
  bool hadFocus = focused_ != nullptr;
  while (root_->LastChild != nullptr) FreeSubtree(root_->LastChild);
  rows_.clear();
  rowsValid_ = true;
  ++rowStamp_;
  offsetX_ = offsetY_ = 0;
  StructureChanged();
  if (hadFocus && OnFocusChanged) OnFocusChanged(this, nullptr, MainColumnIndex());
  if (hadSelection) DoChange(nullptr);
}

void TVirtualStringTree::SetRootNodeCount(unsigned count) {
  while (root_->ChildCount < count) AddChild(nullptr);
  while (root_->ChildCount > count) DeleteNode(root_->LastChild);
}

PVirtualNode TVirtualStringTree::NodeParent(PVirtualNode node) const {
  return node == nullptr || node->Parent == root_ ? nullptr : node->Parent;
}

unsigned TVirtualStringTree::GetNodeLevel(PVirtualNode node) const {
  unsigned level = 0;
  for (PVirtualNode up = node->Parent; up != nullptr && up != root_; up = up->Parent) ++level;
  return level;
}

PVirtualNode TVirtualStringTree::GetNext(PVirtualNode node) const {
  if (node->FirstChild != nullptr) return node->FirstChild;
  for (; node != root_; node = node->Parent)
    if (node->NextSibling != nullptr) return node->NextSibling;
  return nullptr;
}

PVirtualNode TVirtualStringTree::NextAfterSubtree(PVirtualNode node) const {
  for (; node != root_; node = node->Parent)
    if (node->NextSibling != nullptr) return node->NextSibling;
  return nullptr;
}

PVirtualNode TVirtualStringTree::GetLast() const {
  PVirtualNode node = root_->LastChild;
  while (node != nullptr && node->LastChild != nullptr) node = node->LastChild;
  return node;
}

PVirtualNode TVirtualStringTree::GetNextVisible(PVirtualNode node) const {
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
  if (node->PrevSibling != nullptr) return LastVisibleIn(node->PrevSibling);
  return node->Parent == root_ ? nullptr : node->Parent;
}

bool TVirtualStringTree::IsVisible(PVirtualNode node) const {
  for (PVirtualNode up = node->Parent; up != nullptr && up != root_; up = up->Parent)
    if (!Expanded(up)) return false;
  return true;
}

unsigned TVirtualStringTree::VisibleCount() {
  ValidateRows();
  return static_cast<unsigned>(rows_.size());
}

// ---- Expanding

void TVirtualStringTree::SetExpanded(PVirtualNode node, bool expanded) {
  if (node == nullptr || Expanded(node) == expanded) return;
  if (expanded) node->States |= vsExpanded;
  else node->States &= ~static_cast<unsigned>(vsExpanded);
  if (node->FirstChild == nullptr) return;
  rowsValid_ = false;
  // The focus never hides in a collapsed branch.
  if (!expanded && focused_ != nullptr && focused_ != node && InSubtree(focused_, node)) ChangeFocus(node);
  StructureChanged();
}

void TVirtualStringTree::FullExpand(PVirtualNode node) {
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
  if ((ComponentState() & csDestroying) != 0) return;
  if (OnChange) OnChange(this, node);
}

void TVirtualStringTree::SetSelected(PVirtualNode node, bool selected) {
  if (node == nullptr) return;
  bool changed = false;
  if (selected && (selectionOptions_ & toMultiSelect) == 0) changed = SelectOnly(node);
  else changed = SetSelectedFlag(node, selected);
  if (changed) DoChange(selected ? node : nullptr);
}

bool TVirtualStringTree::SelectOnly(PVirtualNode node) {
  bool changed = false;
  if (selectedCount_ > (node != nullptr && Selected(node) ? 1u : 0u)) {
    for (PVirtualNode n = GetFirst(); n != nullptr && selectedCount_ > 0; n = GetNext(n))
      if (n != node) changed |= SetSelectedFlag(n, false);
  }
  if (node != nullptr) changed |= SetSelectedFlag(node, true);
  return changed;
}

void TVirtualStringTree::SelectAll() {
  if ((selectionOptions_ & toMultiSelect) == 0) return;
  bool changed = false;
  for (PVirtualNode n = GetFirst(); n != nullptr; n = GetNext(n)) changed |= SetSelectedFlag(n, true);
  if (changed) DoChange(nullptr);
}

void TVirtualStringTree::ClearSelection() {
  if (selectedCount_ == 0) return;
  SelectOnly(nullptr);
  DoChange(nullptr);
}

PVirtualNode TVirtualStringTree::GetFirstSelected() const {
  if (selectedCount_ == 0) return nullptr;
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
  for (PVirtualNode n = GetFirstSelected(); n != nullptr && list.size() < selectedCount_; n = GetNextSelected(n))
    list.push_back(n);
  return list;
}

void TVirtualStringTree::ChangeFocus(PVirtualNode node) {
  if (node == focused_) return;
  if (focused_ != nullptr) InvalidateNode(focused_);
  focused_ = node;
  if (node != nullptr) InvalidateNode(node);
  if (OnFocusChanged) OnFocusChanged(this, node, MainColumnIndex());
}

void TVirtualStringTree::SetFocusedNode(PVirtualNode node) {
  if (node != nullptr) MakeVisible(node);
  ChangeFocus(node);
  if (node != nullptr && anchor_ == nullptr) anchor_ = node;
}

bool TVirtualStringTree::SelectRange(PVirtualNode from, PVirtualNode to, bool keepOthers) {
  ValidateRows();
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
  for (int row = a; row <= b; ++row) changed |= SetSelectedFlag(rows_[static_cast<size_t>(row)], true);
  return changed;
}

void TVirtualStringTree::ClickNode(PVirtualNode node, bool ctrl, bool shift) {
  bool multi = (selectionOptions_ & toMultiSelect) != 0;
  if (node == nullptr) {
    if (!ctrl) ClearSelection();
    return;
  }
  PVirtualNode changedNode = node;
  bool changed;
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
  ChangeFocus(node);
  if (changed) DoChange(changedNode);
}

void TVirtualStringTree::MoveFocusByKey(PVirtualNode target, bool ctrl, bool shift) {
  if (target == nullptr) return;
  bool multi = (selectionOptions_ & toMultiSelect) != 0;
  if (ctrl && multi && !shift) {
    ChangeFocus(target);  // Ctrl moves the focus only; Ctrl+Space selects
  } else {
    ClickNode(target, false, shift && multi);
  }
  ScrollIntoView(target);
}

// ---- Rows and scrolling

void TVirtualStringTree::ValidateRows() {
  if (rowsValid_) return;
  rows_.clear();
  rows_.reserve(totalCount_);
  ++rowStamp_;
  for (PVirtualNode n = GetFirstVisible(); n != nullptr; n = GetNextVisible(n)) {
    n->row_ = static_cast<int>(rows_.size());
    n->rowStamp_ = rowStamp_;
    rows_.push_back(n);
  }
  rowsValid_ = true;
}

int TVirtualStringTree::RowOf(PVirtualNode node) const {
  return node != nullptr && rowsValid_ && node->rowStamp_ == rowStamp_ ? node->row_ : -1;
}

void TVirtualStringTree::StructureChanged() {
  if ((ComponentState() & csDestroying) != 0) return;
  scrollBarsStale_ = true;
  // One repaint for any number of changes; the scroll bars follow then.
  if (!invalidatePending_ && HandleAllocated() && updateCount_ == 0) {
    invalidatePending_ = true;
    Invalidate();
  }
}

void TVirtualStringTree::EndUpdate() {
  if (updateCount_ == 0 || --updateCount_ > 0) return;
  scrollBarsStale_ = true;
  UpdateScrollBars();
  Invalidate();
}

int TVirtualStringTree::ContentHeight() {
  ValidateRows();
  return static_cast<int>(rows_.size()) * nodeHeight_;
}

int TVirtualStringTree::ContentWidth() { return header_.Columns().TotalWidth(); }

void TVirtualStringTree::UpdateScrollBars() {
  if (!HandleAllocated() || updateCount_ > 0 || settingScrollBars_) return;
  settingScrollBars_ = true;
  scrollBarsStale_ = false;
  int height = ContentHeight(), width = ContentWidth();
  // Showing one bar narrows the client area, which may call for the other.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client;
    GetClientRect(Handle(), &client);
    offsetY_ = Clamp(offsetY_, 0, std::max(0, height - static_cast<int>(client.bottom)));
    offsetX_ = Clamp(offsetX_, 0, std::max(0, width - static_cast<int>(client.right)));
    SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, height - 1),
                    static_cast<UINT>(std::max(0L, client.bottom)), offsetY_, 0};
    SetScrollInfo(Handle(), SB_VERT, &info, TRUE);
    info.nMax = std::max(0, width - 1);
    info.nPage = static_cast<UINT>(std::max(0L, client.right));
    info.nPos = offsetX_;
    SetScrollInfo(Handle(), SB_HORZ, &info, TRUE);
  }
  settingScrollBars_ = false;
}

void TVirtualStringTree::SetOffsetY(int value) {
  RECT client = ClientRect();
  value = Clamp(value, 0, std::max(0, ContentHeight() - static_cast<int>(client.bottom)));
  if (value == offsetY_) return;
  offsetY_ = value;
  if (!HandleAllocated()) return;
  SetScrollPos(Handle(), SB_VERT, value, TRUE);
  Invalidate();
}

void TVirtualStringTree::SetOffsetX(int value) {
  RECT client = ClientRect();
  value = Clamp(value, 0, std::max(0, ContentWidth() - static_cast<int>(client.right)));
  if (value == offsetX_) return;
  offsetX_ = value;
  if (!HandleAllocated()) return;
  SetScrollPos(Handle(), SB_HORZ, value, TRUE);
  InvalidateHeader();
  Invalidate();
}

void TVirtualStringTree::ScrollIntoView(PVirtualNode node, bool center) {
  if (node == nullptr) return;
  MakeVisible(node);
  ValidateRows();
  if (scrollBarsStale_) UpdateScrollBars();
  int top = RowOf(node) * nodeHeight_;
  int height = static_cast<int>(ClientRect().bottom);
  if (center) SetOffsetY(top - (height - nodeHeight_) / 2);
  else if (top < offsetY_) SetOffsetY(top);
  else if (top + nodeHeight_ > offsetY_ + height) SetOffsetY(top + nodeHeight_ - height);
}

PVirtualNode TVirtualStringTree::GetNodeAt(int x, int y) {
  RECT client = ClientRect();
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return nullptr;
  ValidateRows();
  size_t row = static_cast<size_t>((y + offsetY_) / nodeHeight_);
  return row < rows_.size() ? rows_[row] : nullptr;
}

RECT TVirtualStringTree::GetDisplayRect(PVirtualNode node) {
  ValidateRows();
  int row = RowOf(node);
  if (row < 0) return {0, 0, 0, 0};
  int top = row * nodeHeight_ - offsetY_;
  int right = std::max(static_cast<int>(ClientRect().right), ContentWidth() - offsetX_);
  return {0, top, right, top + nodeHeight_};
}

void TVirtualStringTree::InvalidateNode(PVirtualNode node) {
  if (node == nullptr || !HandleAllocated() || updateCount_ > 0 || invalidatePending_) return;
  int row = RowOf(node);
  if (row < 0) {
    if (!rowsValid_) Invalidate();
    return;
  }
  RECT rect{0, row * nodeHeight_ - offsetY_, 0, 0};
  rect.bottom = rect.top + nodeHeight_;
  RECT client;
  GetClientRect(Handle(), &client);
  rect.right = client.right;
  if (rect.bottom <= 0 || rect.top >= client.bottom) return;
  InvalidateRect(Handle(), &rect, FALSE);
}

void TVirtualStringTree::SetDefaultNodeHeight(int value) {
  value = std::max(1, value);
  if (value == nodeHeight_) return;
  nodeHeight_ = value;
  StructureChanged();
}

void TVirtualStringTree::SetIndent(int value) {
  indent_ = std::max(0, value);
  Invalidate();
}

void TVirtualStringTree::SetPaintOptions(TVTPaintOptions options) {
  paintOptions_ = options;
  Invalidate();
}

void TVirtualStringTree::SetSelectionOptions(TVTSelectionOptions options) {
  selectionOptions_ = options;
  if ((options & toMultiSelect) == 0 && selectedCount_ > 1) {
    PVirtualNode keep = focused_ != nullptr && Selected(focused_) ? focused_ : GetFirstSelected();
    SelectOnly(keep);
    DoChange(keep);
  }
  Invalidate();
}

void TVirtualStringTree::SetImages(HIMAGELIST images) {
  images_ = images;
  Invalidate();
}

void TVirtualStringTree::SetStateImages(HIMAGELIST images) {
  stateImages_ = images;
  Invalidate();
}

// ---- Layout of a row

TColumnIndex TVirtualStringTree::MainColumnIndex() const {
  int count = header_.Columns().Count();
  if (count == 0) return NoColumn;
  return Clamp(header_.MainColumn(), 0, count - 1);
}

std::vector<TVirtualStringTree::TColumnSpan> TVirtualStringTree::ColumnSpans() {
  std::vector<TColumnSpan> spans;
  TVirtualTreeColumns& columns = header_.Columns();
  if (columns.Count() == 0) {
    RECT client = ClientRect();
    spans.push_back({NoColumn, -offsetX_, std::max(static_cast<int>(client.right), 0) - offsetX_});
    return spans;
  }
  int x = -offsetX_;
  for (int position = 0; position < columns.Count(); ++position) {
    TVirtualTreeColumn* column = columns.ColumnAtPosition(position);
    spans.push_back({column->Index(), x, x + column->Width()});
    x += column->Width();
  }
  return spans;
}

// Where the node's own content starts in its main cell, relative to the cell.
int TVirtualStringTree::NodeIndentX(PVirtualNode node) const {
  int steps = static_cast<int>(GetNodeLevel(node)) + ((paintOptions_ & toShowRoot) != 0 ? 1 : 0);
  return kMargin + steps * indent_;
}

bool TVirtualStringTree::ButtonHit(PVirtualNode node, int x) {
  if ((paintOptions_ & toShowButtons) == 0 || node->FirstChild == nullptr) return false;
  int slot = NodeIndentX(node) - indent_;
  if (slot < kMargin) return false;  // a top-level node without toShowRoot has no button
  for (const TColumnSpan& span : ColumnSpans()) {
    if (span.index != MainColumnIndex()) continue;
    int left = span.left + slot;
    return x >= left && x < left + indent_;
  }
  return false;
}

// ---- Painting

void TVirtualStringTree::PaintWindow(HDC dc) {
  RECT area;
  if (GetClipBox(dc, &area) == NULLREGION || updateCount_ > 0) return;
  RECT client = ClientRect();
  if (!IntersectRect(&area, &area, &client)) return;
  TBufferedPaint buffer(dc, area);
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(Font());
  TCanvasDCScope scope(canvas, buffer.Dc());
  PaintRows(canvas, area);
}

void TVirtualStringTree::PaintRows(TCanvas& canvas, const RECT& area) {
  ValidateRows();
  std::vector<TColumnSpan> spans = ColumnSpans();
  // Rows fill their own background; the canvas only writes text and lines.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.Pen().SetColor(clWindowText);
  int first = std::max(0, (static_cast<int>(area.top) + offsetY_) / nodeHeight_);
  int last = std::min(static_cast<int>(rows_.size()) - 1, (static_cast<int>(area.bottom) - 1 + offsetY_) / nodeHeight_);
  for (int row = first; row <= last; ++row) {
    int top = row * nodeHeight_ - offsetY_;
    PaintNode(canvas, rows_[static_cast<size_t>(row)], {area.left, top, area.right, top + nodeHeight_}, spans);
  }
  RECT below{area.left, std::max(static_cast<int>(area.top), (last + 1) * nodeHeight_ - offsetY_), area.right,
             area.bottom};
  if (below.top < below.bottom) FillColor(canvas.Handle(), below, Color());
}

void TVirtualStringTree::PaintNode(TCanvas& canvas, PVirtualNode node, const RECT& row,
                                   const std::vector<TColumnSpan>& spans) {
  const bool focusedWindow = Focused();
  const bool selected = Selected(node);
  const bool fullRow = (selectionOptions_ & toFullRowSelect) != 0;
  const TColor selectionColor = focusedWindow ? clHighlight : clBtnFace;
  const TColor selectionText = focusedWindow ? clHighlightText : clWindowText;
  const TColumnIndex mainColumn = MainColumnIndex();
  HDC dc = canvas.Handle();
  FillColor(dc, row, Color());
  RECT focusRect{0, 0, 0, 0};
  if (fullRow) {
    focusRect = {spans.front().left, row.top, spans.back().right, row.bottom};
    if (selected) FillColor(dc, focusRect, selectionColor);
  }

  for (const TColumnSpan& span : spans) {
    if (span.right <= row.left || span.left >= row.right) continue;
    RECT cell{span.left, row.top, span.right, row.bottom};
    const bool main = span.index == mainColumn;
    // Text clips itself; buttons and images are clipped to their cell. The
    // canvas lets go of the context around the clipping, so that the saved
    // state holds none of its tools.
    const bool clip = main || images_ != nullptr || stateImages_ != nullptr;
    int saved = 0;
    if (clip) {
      canvas.SetHandle(nullptr);
      saved = SaveDC(dc);
      IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
      canvas.SetHandle(dc);
    }
    int x = cell.left + kMargin;
    if (main) {
      x = cell.left + NodeIndentX(node);
      int slot = x - indent_;
      if ((paintOptions_ & toShowButtons) != 0 && node->FirstChild != nullptr && slot >= cell.left + kMargin) {
        int cx = slot + indent_ / 2, cy = (row.top + row.bottom) / 2;
        RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
        FillColor(dc, box, clWindow);
        FrameColor(dc, box, clGray);
        canvas.MoveTo(cx - 2, cy);
        canvas.LineTo(cx + 3, cy);
        if (!Expanded(node)) {
          canvas.MoveTo(cx, cy - 2);
          canvas.LineTo(cx, cy + 3);
        }
      }
    }
    // Images: the state image, then the normal one.
    for (auto [list, kind] : {std::pair{stateImages_, TVTImageKind::ikState},
                              std::pair{images_, TVTImageKind::ikNormal}}) {
      if (list == nullptr) continue;
      int index = -1;
      bool ghosted = false;
      if (OnGetImageIndex) OnGetImageIndex(this, node, kind, span.index, ghosted, index);
      if (index < 0 && !main) continue;
      int width = 0, height = 0;
      ImageList_GetIconSize(list, &width, &height);
      if (index >= 0)
        ImageList_Draw(list, index, dc, x, (row.top + row.bottom - height) / 2,
                       ILD_TRANSPARENT | (ghosted ? ILD_BLEND50 : 0));
      x += width + 2;
    }
    std::string text;
    if (OnGetText) OnGetText(this, node, span.index, text);
    if (main && !fullRow) {
      // Without full-row selection only the main cell's text is marked.
      SIZE extent = text.empty() ? SIZE{0, 0} : canvas.TextExtent(text);
      focusRect = {x, row.top, std::min(static_cast<LONG>(x + extent.cx + 2 * kTextMargin), cell.right), row.bottom};
      if (selected) FillColor(dc, focusRect, selectionColor);
    }
    if (!text.empty()) {
      RECT textRect{x + kTextMargin, row.top, cell.right - kTextMargin, row.bottom};
      TAlignment alignment = span.index >= 0 ? header_.Columns()[span.index]->Alignment() : TAlignment::taLeftJustify;
      canvas.Font().SetColor(selected && (fullRow || main) ? selectionText : Font().Color());
      canvas.DrawText(text, textRect, TextFormat(alignment));
    }
    if (clip) {
      canvas.SetHandle(nullptr);
      RestoreDC(dc, saved);
      canvas.SetHandle(dc);
    }
  }
  if (node == focused_ && focusedWindow && focusRect.right > focusRect.left) DrawFocusRect(dc, &focusRect);
}

RECT TVirtualStringTree::HeaderRectInWindow() {
  RECT window;
  GetWindowRect(Handle(), &window);
  POINT client{0, 0};
  ::ClientToScreen(Handle(), &client);
  int left = client.x - window.left, top = client.y - window.top;
  return {left, top - header_.Height(), window.right - window.left - left, top};
}

void TVirtualStringTree::InvalidateHeader() {
  if (HandleAllocated() && (header_.Options() & hoVisible) != 0)
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE);
}

void TVirtualStringTree::PaintHeader(HDC dc, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  TBufferedPaint buffer(dc, rect);
  TCanvas& canvas = headerCanvas_;
  canvas.Font().Assign(header_.Font());
  TCanvasDCScope scope(canvas, buffer.Dc());
  const bool ownerDraw = (header_.Options() & hoOwnerDraw) != 0 && OnAdvancedHeaderDraw && OnHeaderDrawQueryElements;
  TVirtualTreeColumns& columns = header_.Columns();
  int x = static_cast<int>(rect.left) - offsetX_;
  // A dragged column goes before the column at the drop position, or after
  // it when it comes from its left.
  int dropX = -1;
  bool dropMarkTheirs = false;
  const int fromPosition = dragging_ && pressedColumn_ != NoColumn ? columns[pressedColumn_]->Position() : -1;
  for (int position = 0; position <= columns.Count(); ++position) {
    TVirtualTreeColumn* column = position < columns.Count() ? columns.ColumnAtPosition(position) : nullptr;
    int right = column != nullptr ? x + column->Width() : std::max(static_cast<int>(rect.right), x);
    if (dragging_ && position == dropPosition_) dropX = dropPosition_ > fromPosition ? right : x;
    if (right > x && right > rect.left && x < rect.right) {
      THeaderPaintInfo info;
      info.TargetCanvas = &canvas;
      info.Column = column;
      info.PaintRectangle = {x, rect.top, right, rect.bottom};
      info.TextRectangle = {x + kTextMargin, rect.top, right - kTextMargin, rect.bottom};
      info.IsDownIndex = column != nullptr && column->Index() == pressedColumn_;
      THeaderPaintElements theirs = 0;
      if (ownerDraw) {
        OnHeaderDrawQueryElements(&header_, info, theirs);
        if (theirs != 0) OnAdvancedHeaderDraw(&header_, info, theirs);
        if (dragging_ && position == dropPosition_ && (theirs & hpeDropMark) != 0) dropMarkTheirs = true;
      }
      if ((theirs & hpeBackground) == 0) {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(header_.Color());
        canvas.FillRect(info.PaintRectangle);
        RECT edge = info.PaintRectangle;
        DrawEdge(canvas.Handle(), &edge, info.IsDownIndex ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      if (column != nullptr && (theirs & hpeText) == 0 && !column->Text().empty()) {
        RECT text = info.TextRectangle;
        if (info.IsDownIndex) OffsetRect(&text, 1, 1);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.DrawText(column->Text(), text, TextFormat(column->Alignment()));
      }
    }
    x = right;
  }
  if (dropX >= 0 && !dropMarkTheirs)
    FillColor(canvas.Handle(), {dropX - 1, rect.top, dropX + 1, rect.bottom}, clHighlight);
}

// ---- Messages

void TVirtualStringTree::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TVirtualStringTree::CreateWnd() {
  TCustomControl::CreateWnd();
  scrollBarsStale_ = true;
  UpdateScrollBars();
}

void TVirtualStringTree::Resize() {
  if (HandleAllocated()) UpdateScrollBars();
  TCustomControl::Resize();
}

void TVirtualStringTree::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE: OnNcCalcSize(message); return;
    case WM_NCPAINT: OnNcPaint(message); return;
    case WM_NCHITTEST: OnNcHitTest(message); return;
    case WM_SETCURSOR: OnSetCursor(message); if (message.Result != 0) return; break;
    case WM_PRINT: OnPrintMessage(message); return;
    case WM_PAINT:
      invalidatePending_ = false;
      if (scrollBarsStale_) UpdateScrollBars();
      break;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDOWN: OnLeftButtonDown(message); break;
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDown(message);
      if (GET_Y_LPARAM(message.LParam) >= 0 && OnDblClick) OnDblClick(this);
      break;
    case WM_RBUTTONDOWN: OnRightButtonDown(message); break;
    case WM_MOUSEMOVE: OnMouseMove(message); break;
    case WM_LBUTTONUP: OnLeftButtonUp(message); break;
    case WM_CAPTURECHANGED:
      if (resizeColumn_ != NoColumn || pressedColumn_ != NoColumn) {
        resizeColumn_ = pressedColumn_ = NoColumn;
        dragging_ = false;
        dropPosition_ = -1;
        InvalidateHeader();
      }
      break;
    case WM_KEYDOWN: OnKeyDownMessage(message); return;
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(message); return;
    case WM_MOUSEWHEEL: OnMouseWheel(message); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_CONTEXTMENU: OnContextMenuMessage(message); if (message.Result != 0) return; break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

void TVirtualStringTree::OnNcCalcSize(TMessage& message) {
  DefaultHandler(message);
  if ((header_.Options() & hoVisible) == 0) return;
  // The header takes the top of what would be the client area.
  auto* rect = reinterpret_cast<RECT*>(message.LParam);  // rgrc[0] of NCCALCSIZE_PARAMS too
  rect->top = std::min(rect->top + header_.Height(), rect->bottom);
}

void TVirtualStringTree::OnNcPaint(TMessage& message) {
  DefaultHandler(message);
  if ((header_.Options() & hoVisible) == 0) return;
  TWindowDCScope dc(Handle());
  PaintHeader(dc.Handle(), HeaderRectInWindow());
}

void TVirtualStringTree::OnNcHitTest(TMessage& message) {
  if ((header_.Options() & hoVisible) != 0) {
    RECT window;
    GetWindowRect(Handle(), &window);
    POINT at{GET_X_LPARAM(message.LParam) - window.left, GET_Y_LPARAM(message.LParam) - window.top};
    RECT header = HeaderRectInWindow();
    if (PtInRect(&header, at)) {
      message.Result = HTCLIENT;  // header clicks come as client messages with y < 0
      return;
    }
  }
  DefaultHandler(message);
}

void TVirtualStringTree::OnSetCursor(TMessage& message) {
  if (LOWORD(message.LParam) != HTCLIENT || reinterpret_cast<HWND>(message.WParam) != Handle()) return;
  POINT at;
  GetCursorPos(&at);
  ::ScreenToClient(Handle(), &at);
  if (resizeColumn_ != NoColumn || (at.y < 0 && HeaderDividerAt(at.x) != NoColumn)) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE)));
    message.Result = TRUE;
  }
}

void TVirtualStringTree::OnPrintMessage(TMessage& message) {
  // Printing draws the frame, the header at its place in the window (also
  // when no part is named), and the rows below it.
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  LPARAM flags = message.LParam;
  if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(Handle())) return;
  if ((flags & PRF_NONCLIENT) != 0) {
    TMessage frame{WM_PRINT, message.WParam, PRF_NONCLIENT, 0};
    DefaultHandler(frame);
  }
  if (((flags & PRF_NONCLIENT) != 0 || flags == 0) && (header_.Options() & hoVisible) != 0)
    PaintHeader(dc, HeaderRectInWindow());
  if ((flags & PRF_CLIENT) != 0) {
    int saved = SaveDC(dc);
    if ((flags & PRF_NONCLIENT) != 0) {
      RECT header = HeaderRectInWindow();
      POINT origin;
      GetViewportOrgEx(dc, &origin);
      SetViewportOrgEx(dc, origin.x + header.left, origin.y + header.bottom, nullptr);
    }
    RECT client = ClientRect();
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    SendMessageW(Handle(), WM_PRINTCLIENT, message.WParam, flags & ~static_cast<LPARAM>(PRF_NONCLIENT));
    RestoreDC(dc, saved);
  }
}

TColumnIndex TVirtualStringTree::HeaderDividerAt(int x) {
  if ((header_.Options() & hoColumnResize) == 0) return NoColumn;
  TColumnIndex found = NoColumn;
  for (const TColumnSpan& span : ColumnSpans()) {
    // The right edge of a column grabs it; the last one of several wins.
    if ((header_.Columns()[span.index]->Options() & coResizable) != 0 && x >= span.right - kDividerGrip &&
        x <= span.right + kDividerGrip)
      found = span.index;
  }
  return found;
}

TColumnIndex TVirtualStringTree::HeaderColumnAt(int x) {
  if (header_.Columns().Count() == 0) return NoColumn;
  for (const TColumnSpan& span : ColumnSpans())
    if (x >= span.left && x < span.right) return span.index;
  return NoColumn;
}

// The position a column dropped at x takes: that of the column under x, the
// last one beyond the right end.
int TVirtualStringTree::DropPositionAt(int x) {
  TColumnIndex column = HeaderColumnAt(x);
  if (column != NoColumn) return header_.Columns()[column]->Position();
  return x < 0 ? 0 : header_.Columns().Count() - 1;
}

void TVirtualStringTree::OnLeftButtonDown(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
  if (CanFocus() && !Focused()) ::SetFocus(Handle());
  if (y < 0) {
    if ((header_.Options() & hoVisible) == 0) return;
    resizeColumn_ = HeaderDividerAt(x);
    if (resizeColumn_ != NoColumn) {
      resizeStartX_ = x;
      resizeStartWidth_ = header_.Columns()[resizeColumn_]->Width();
    } else {
      TColumnIndex column = HeaderColumnAt(x);
      if (column != NoColumn && ((header_.Columns()[column]->Options() & coAllowClick) != 0 ||
                                 (header_.Options() & hoDrag) != 0)) {
        pressedColumn_ = column;
        pressX_ = x;
        dragging_ = false;
      }
      InvalidateHeader();
    }
    if (resizeColumn_ != NoColumn || pressedColumn_ != NoColumn) SetCapture(Handle());
    return;
  }
  PVirtualNode node = GetNodeAt(x, y);
  if (node != nullptr && ButtonHit(node, x)) {
    SetExpanded(node, !Expanded(node));
    return;
  }
  ClickNode(node, (message.WParam & MK_CONTROL) != 0, (message.WParam & MK_SHIFT) != 0);
}

void TVirtualStringTree::OnRightButtonDown(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
  if (CanFocus() && !Focused()) ::SetFocus(Handle());
  if ((selectionOptions_ & toRightClickSelect) == 0 || y < 0) return;
  PVirtualNode node = GetNodeAt(x, y);
  // A click on a selected row keeps the selection the menu is meant for.
  if (node != nullptr && Selected(node)) ChangeFocus(node);
  else ClickNode(node, false, false);
}

void TVirtualStringTree::OnMouseMove(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam);
  if (pressedColumn_ != NoColumn && (header_.Options() & hoDrag) != 0) {
    // A pressed column that the mouse takes a few pixels away is dragged.
    if (!dragging_ && std::abs(x - pressX_) > GetSystemMetrics(SM_CXDRAG)) dragging_ = true;
    if (dragging_ && DropPositionAt(x) != dropPosition_) {
      dropPosition_ = DropPositionAt(x);
      InvalidateHeader();
    }
    return;
  }
  if (resizeColumn_ == NoColumn) return;
  header_.Columns()[resizeColumn_]->SetWidth(resizeStartWidth_ + x - resizeStartX_);
  if (HandleAllocated()) UpdateWindow(Handle());
}

void TVirtualStringTree::OnLeftButtonUp(TMessage& message) {
  TColumnIndex resized = resizeColumn_, pressed = pressedColumn_;
  if (resized == NoColumn && pressed == NoColumn) return;
  const bool dragged = dragging_;
  resizeColumn_ = pressedColumn_ = NoColumn;
  dragging_ = false;
  dropPosition_ = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  InvalidateHeader();
  if (resized != NoColumn) {
    if (OnColumnResize) OnColumnResize(&header_, resized);
  } else if (dragged) {
    TVirtualTreeColumn* column = header_.Columns()[pressed];
    int oldPosition = column->Position();
    column->SetPosition(DropPositionAt(GET_X_LPARAM(message.LParam)));
    if (column->Position() != oldPosition && OnHeaderDragged) OnHeaderDragged(&header_, pressed, oldPosition);
  } else if ((header_.Columns()[pressed]->Options() & coAllowClick) != 0 && GET_Y_LPARAM(message.LParam) < 0 &&
             HeaderColumnAt(GET_X_LPARAM(message.LParam)) == pressed) {
    if (OnHeaderClick) OnHeaderClick(&header_, pressed);
  }
}

void TVirtualStringTree::OnKeyDownMessage(TMessage& message) {
  WORD key = static_cast<WORD>(message.WParam);
  unsigned shift = ShiftFromKeyboard();
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0) return;
  const bool ctrl = (shift & scCtrl) != 0, withShift = (shift & scShift) != 0;
  ValidateRows();
  if (rows_.empty()) return;
  PVirtualNode focused = focused_;
  int row = RowOf(focused);
  int page = std::max(1, static_cast<int>(ClientRect().bottom) / nodeHeight_);
  int last = static_cast<int>(rows_.size()) - 1;
  auto rowNode = [this, last](int r) { return rows_[static_cast<size_t>(Clamp(r, 0, last))]; };
  switch (key) {
    case VK_UP: MoveFocusByKey(row < 0 ? rowNode(0) : rowNode(row - 1), ctrl, withShift); break;
    case VK_DOWN: MoveFocusByKey(row < 0 ? rowNode(0) : rowNode(row + 1), ctrl, withShift); break;
    case VK_PRIOR: MoveFocusByKey(rowNode(row - page), ctrl, withShift); break;
    case VK_NEXT: MoveFocusByKey(rowNode(std::max(row, 0) + page), ctrl, withShift); break;
    case VK_HOME: MoveFocusByKey(rowNode(0), ctrl, withShift); break;
    case VK_END: MoveFocusByKey(rowNode(last), ctrl, withShift); break;
    case VK_LEFT:
      if (focused == nullptr) break;
      if (focused->FirstChild != nullptr && Expanded(focused)) SetExpanded(focused, false);
      else if (NodeParent(focused) != nullptr) MoveFocusByKey(focused->Parent, false, false);
      break;
    case VK_RIGHT:
      if (focused == nullptr || focused->FirstChild == nullptr) break;
      if (!Expanded(focused)) SetExpanded(focused, true);
      else MoveFocusByKey(focused->FirstChild, false, false);
      break;
    case VK_SPACE:
      if (focused != nullptr && ctrl) ClickNode(focused, true, false);
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    default: break;
  }
}

void TVirtualStringTree::OnScroll(TMessage& message) {
  const bool vertical = message.Msg == WM_VSCROLL;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(Handle(), bar, &info);
  const int line = vertical ? nodeHeight_ : 16;
  const int page = static_cast<int>(info.nPage);
  int position = vertical ? offsetY_ : offsetX_;
  switch (LOWORD(message.WParam)) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;  // 32 bits, unlike the message's
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  if (vertical) SetOffsetY(position);
  else SetOffsetX(position);
}

void TVirtualStringTree::OnMouseWheel(TMessage& message) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
  SetOffsetY(offsetY_ - delta * static_cast<int>(lines) * nodeHeight_ / WHEEL_DELTA);
}

void TVirtualStringTree::OnContextMenuMessage(TMessage& message) {
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: under the focused row.
    RECT rect = focused_ != nullptr ? GetDisplayRect(focused_) : RECT{0, 0, 0, 0};
    at = ClientToScreen({rect.left + kMargin, std::max(0L, rect.bottom)});
    message.LParam = MAKELPARAM(at.x, at.y);
  }
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(at), handled);
  if (handled) message.Result = 1;
}

}  // namespace lv
