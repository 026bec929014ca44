// The virtual tree's rows: scrolling, and the layout of a row.
#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "VirtualTreeParts.h"

namespace lv {

using namespace vtree;

// ---- Rows and scrolling

void TVirtualStringTree::ValidateRows() {
  // Bumping rowStamp_ makes every earlier row_ stale at once, including those of nodes no longer
  // visible, without touching them. RowOf trusts row_ only when the stamps match.
  if (rowsValid_) return;
  rows_.clear();
  rows_.reserve(totalCount_);
  ++rowStamp_;
  // The visible nodes are walked in display order, so a node's row index is its position in rows_.
  for (PVirtualNode n = GetFirstVisible(); n != nullptr; n = GetNextVisible(n)) {
    n->row_ = static_cast<int>(rows_.size());
    n->rowStamp_ = rowStamp_;
    rows_.push_back(n);
  }
  rowsValid_ = true;
}

int TVirtualStringTree::RowOf(PVirtualNode node) const {
  // RowOf does not rebuild. It returns -1 for null, for a node not in the current rows, or while
  // the rows are invalid.
  return node != nullptr && rowsValid_ && node->rowStamp_ == rowStamp_ ? node->row_ : -1;
}

void TVirtualStringTree::StructureChanged() {
  if ((ComponentState() & csDestroying) != 0) return;
  // The scroll bars are brought up to date in WM_PAINT, which also clears invalidatePending_ so
  // the next change can invalidate again.
  scrollBarsStale_ = true;
  // One repaint for any number of changes; the scroll bars follow then.
  if (!invalidatePending_ && HandleAllocated() && updateCount_ == 0) {
    invalidatePending_ = true;
    Invalidate();
  }
}

void TVirtualStringTree::EndUpdate() {
  // A call with the count already at zero is ignored. Only the call that ends the last update
  // refreshes the scroll bars and repaints.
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
  // Showing or hiding a bar resizes the client area, and Resize calls UpdateScrollBars again. This
  // flag makes any such nested call return at once.
  settingScrollBars_ = true;
  scrollBarsStale_ = false;
  int height = ContentHeight(), width = ContentWidth();
  // Showing one bar narrows the client area, which may call for the other.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client;
    GetClientRect(Handle(), &client);
    // Offsets are clamped to the content size minus the client size. For 50 rows of 18 (900
    // pixels) in a 300-pixel client, offsetY_ stays within 0..600.
    offsetY_ = Clamp(offsetY_, 0, std::max(0, height - static_cast<int>(client.bottom)));
    offsetX_ = Clamp(offsetX_, 0, std::max(0, width - static_cast<int>(client.right)));
    // nMax is the content size minus one and nPage is the client size, so the thumb fills the bar
    // when the content fits.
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
  // The header lives in the non-client area, so a sideways scroll must also repaint it.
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
  // With top 360, client height 300 and rows of 18, centring sets the offset to 360-141 = 219. The
  // other two branches scroll only as far as needed to show the row's top or bottom edge.
  if (center) SetOffsetY(top - (height - nodeHeight_) / 2);
  else if (top < offsetY_) SetOffsetY(top);
  else if (top + nodeHeight_ > offsetY_ + height) SetOffsetY(top + nodeHeight_ - height);
}

PVirtualNode TVirtualStringTree::GetNodeAt(int x, int y) {
  RECT client = ClientRect();
  if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return nullptr;
  ValidateRows();
  // Points in the header or off the client area were rejected above. Below the last row, the
  // computed index runs past rows_ and null is returned.
  size_t row = static_cast<size_t>((y + offsetY_) / nodeHeight_);
  return row < rows_.size() ? rows_[row] : nullptr;
}

RECT TVirtualStringTree::GetDisplayRect(PVirtualNode node) {
  ValidateRows();
  int row = RowOf(node);
  if (row < 0) return {0, 0, 0, 0};
  int top = row * nodeHeight_ - offsetY_;
  // The display rect spans the wider of the client area and the columns, as seen after horizontal
  // scrolling.
  int right = std::max(static_cast<int>(ClientRect().right), ContentWidth() - offsetX_);
  return {0, top, right, top + nodeHeight_};
}

void TVirtualStringTree::InvalidateNode(PVirtualNode node) {
  // Nothing is done while a full repaint is already pending, since it will cover this row.
  if (node == nullptr || !HandleAllocated() || updateCount_ > 0 || invalidatePending_) return;
  int row = RowOf(node);
  if (row < 0) {
    // While the rows are stale the node's row is unknown, so the whole window is invalidated
    // instead.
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
    // The focused node is kept when it is selected; otherwise the first selected node is kept.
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
  // The header's main column is clamped into 0..count-1, so an out-of-range setting still names a
  // real column.
  return Clamp(header_.MainColumn(), 0, count - 1);
}

std::vector<TVirtualStringTree::TColumnSpan> TVirtualStringTree::ColumnSpans() {
  std::vector<TColumnSpan> spans;
  TVirtualTreeColumns& columns = header_.Columns();
  if (columns.Count() == 0) {
    RECT client = ClientRect();
    // Without columns, one span with NoColumn covers the client width, shifted by offsetX_.
    spans.push_back({NoColumn, -offsetX_, std::max(static_cast<int>(client.right), 0) - offsetX_});
    return spans;
  }
  int x = -offsetX_;
  // Spans follow display position, not column index, and each starts where the one before ends.
  for (int position = 0; position < columns.Count(); ++position) {
    TVirtualTreeColumn* column = columns.ColumnAtPosition(position);
    spans.push_back({column->Index(), x, x + column->Width()});
    x += column->Width();
  }
  return spans;
}

// Where the node's own content starts in its main cell, relative to the cell.
int TVirtualStringTree::NodeIndentX(PVirtualNode node) const {
  // Take level 2 with toShowRoot: there are 3 steps, so content starts at 4+3*indent_.
  int steps = static_cast<int>(GetNodeLevel(node)) + ((paintOptions_ & toShowRoot) != 0 ? 1 : 0);
  return kMargin + steps * indent_;
}

bool TVirtualStringTree::ButtonHit(PVirtualNode node, int x) {
  if ((paintOptions_ & toShowButtons) == 0 || node->FirstChild == nullptr) return false;
  int slot = NodeIndentX(node) - indent_;
  if (slot < kMargin) return false;  // a top-level node without toShowRoot has no button
  for (const TColumnSpan& span : ColumnSpans()) {
    // The button can only be hit in the main column, in the indent_-wide slot just left of the
    // node's content.
    if (span.index != MainColumnIndex()) continue;
    int left = span.left + slot;
    return x >= left && x < left + indent_;
  }
  return false;
}

}  // namespace lv
