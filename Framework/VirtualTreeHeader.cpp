// The virtual tree's columns and its header.
#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "VirtualTreeParts.h"

namespace lv {

using namespace vtree;

// ---- Columns and header

void TVirtualTreeColumn::SetText(const std::string& text) {
  // Any change reaches the header through the column collection and repaints the tree.
  if (text == text_) return;
  text_ = text;
  owner_.Changed();
}

void TVirtualTreeColumn::SetWidth(int width) {
  // The upper bound is never below minWidth_, so a max below the min cannot shrink the range under
  // the min.
  width = Clamp(width, minWidth_, std::max(minWidth_, maxWidth_));
  if (width == width_) return;
  width_ = width;
  owner_.Changed();
}

void TVirtualTreeColumn::SetMinWidth(int value) {
  minWidth_ = std::max(0, value);
  // Re-applies the bounds to the current width, which may notify a change.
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

// The index of this column in the display order; order_.size() when it is not there.
int TVirtualTreeColumn::Position() const {
  const auto& order = owner_.order_;
  return static_cast<int>(std::find(order.begin(), order.end(), index_) - order.begin());
}

void TVirtualTreeColumn::SetPosition(int position) {
  auto& order = owner_.order_;
  // Erase then insert: order {0,1,2} with column 0 moved to position 2 gives {1,2} and then
  // {1,2,0}.
  position = Clamp(position, 0, static_cast<int>(order.size()) - 1);
  if (position == Position()) return;
  order.erase(order.begin() + Position());
  order.insert(order.begin() + position, index_);
  owner_.Changed();
}

// Sums the widths of the columns shown before this one in display order.
int TVirtualTreeColumn::Left() const {
  int left = 0;
  for (TColumnIndex index : owner_.order_) {
    if (index == index_) break;
    left += owner_.Items(index)->Width();
  }
  return left;
}

// The index is the count before adding, so indexes run 0 to n-1, and the new column is shown last.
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
  // The tree's pressed, resizing and dragging state is reset first, so no column index is left
  // pointing at a removed column.
  header_.tree_.pressedColumn_ = NoColumn;
  header_.tree_.resizeColumn_ = NoColumn;
  header_.tree_.dragging_ = false;
  columns_.clear();
  order_.clear();
  Changed();
}

// All columns, in any order.
int TVirtualTreeColumns::TotalWidth() const {
  int total = 0;
  for (const auto& column : columns_) total += column->Width();
  return total;
}

void TVirtualTreeColumns::Changed() { header_.Changed(false); }

TVTHeader::TVTHeader(TVirtualStringTree& tree) : tree_(tree), columns_(*this) {
  // Font changes repaint without recalculating the frame.
  font_.OnChange = [this](TObject*) { Changed(false); };
}

void TVTHeader::SetOptions(TVTHeaderOptions options) {
  if (options == options_) return;
  // The frame is recalculated only when the hoVisible bit flips.
  bool frame = ((options ^ options_) & hoVisible) != 0;
  options_ = options;
  Changed(frame);
}

void TVTHeader::SetHeight(int height) {
  if (height == height_) return;
  height_ = std::max(0, height);
  // Negative heights become 0; the frame changes only while the header is shown.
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

void TVTHeader::SetSortColumn(TColumnIndex column) {
  if (column == sortColumn_) return;
  sortColumn_ = column;
  Changed(false);
}

void TVTHeader::SetSortDirection(TSortDirection direction) {
  if (direction == sortDirection_) return;
  sortDirection_ = direction;
  Changed(false);
}

void TVTHeader::Changed(bool frame) {
  // Nothing is done without a window or while the tree is being destroyed.
  if (!tree_.HandleAllocated() || (tree_.ComponentState() & csDestroying) != 0) return;
  if (frame) {
    // The header's height is part of the window's frame.
    SetWindowPos(tree_.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Scroll bars are marked stale first so UpdateScrollBars recomputes them.
  tree_.scrollBarsStale_ = true;
  tree_.UpdateScrollBars();
  tree_.InvalidateHeader();
  tree_.Invalidate();
}

}  // namespace lv
