// TVirtualStringTree: a tree and list control that keeps no texts of its own.
//
// The tree holds nodes (TVirtualNode), each with one pointer of the
// program's data; whatever a row shows is asked from the program while the
// row is painted (OnGetText, OnGetImageIndex), so a program changes a row by
// changing its data and repainting the row (InvalidateNode). Only the rows in
// view are painted, and so only their texts are asked.
//
// The rows in view are found through a flat table of the visible nodes (the
// nodes whose parents are all expanded), in display order. Appending a node
// at the end of that order extends the table; other changes of the structure
// mark it stale and it is made again, once, when it is next needed.
//
// The header sits above the client area, in the window's non-client part, the
// way it is painted and printed (WM_NCPAINT, WM_PRINT); the mouse reaches it
// as client messages with negative y (WM_NCHITTEST answers HTCLIENT there).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Controls.h"
#include "StdCtrls.h"

namespace lv {

class TVirtualStringTree;
class TVTHeader;
class TVirtualTreeColumns;

enum TVirtualNodeStateFlag : unsigned { vsExpanded = 1, vsSelected = 2 };

// One node. The tree makes, links and frees nodes; the program reads the
// links and keeps its pointer in Data.
struct TVirtualNode {
  TVirtualNode* Parent = nullptr;  // the tree's hidden root for top-level nodes
  TVirtualNode* PrevSibling = nullptr;
  TVirtualNode* NextSibling = nullptr;
  TVirtualNode* FirstChild = nullptr;
  TVirtualNode* LastChild = nullptr;
  unsigned ChildCount = 0;
  unsigned States = 0;
  void* Data = nullptr;

private:
  friend class TVirtualStringTree;
  int row_ = -1;          // place in the table of visible nodes ...
  unsigned rowStamp_ = 0;  // ... when this equals the table's stamp
};
using PVirtualNode = TVirtualNode*;

using TColumnIndex = int;
constexpr TColumnIndex NoColumn = -1;

// coWrapCaption: the header caption breaks into lines where it is too wide.
enum TVTColumnOptionFlag : unsigned { coAllowClick = 1, coResizable = 2, coWrapCaption = 4 };
using TVTColumnOptions = unsigned;

class TVirtualTreeColumn : public TObject {
public:
  LV_CLASS(TVirtualTreeColumn, TObject)
  TColumnIndex Index() const { return index_; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int Width() const { return width_; }
  void SetWidth(int width);
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int value);
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TVTColumnOptions Options() const { return options_; }
  void SetOptions(TVTColumnOptions value) { options_ = value; }
  // Place of the column among the shown columns, from the left; the column
  // keeps its Index (the program's column number) wherever it is shown.
  int Position() const;
  void SetPosition(int position);
  // Left edge of the column in the header, not scrolled.
  int Left() const;

private:
  friend class TVirtualTreeColumns;
  explicit TVirtualTreeColumn(TVirtualTreeColumns& owner) : owner_(owner) {}
  TVirtualTreeColumns& owner_;
  TColumnIndex index_ = 0;
  std::string text_;
  int width_ = 50, minWidth_ = 10, maxWidth_ = 10000;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  TVTColumnOptions options_ = coAllowClick | coResizable;
};

class TVirtualTreeColumns {
public:
  explicit TVirtualTreeColumns(TVTHeader& header) : header_(header) {}
  TVirtualTreeColumn* Add();
  void Clear();
  int Count() const { return static_cast<int>(columns_.size()); }
  TVirtualTreeColumn* Items(TColumnIndex index) const { return columns_.at(static_cast<size_t>(index)).get(); }
  TVirtualTreeColumn* operator[](TColumnIndex index) const { return Items(index); }
  // The column shown at a position, from the left.
  TVirtualTreeColumn* ColumnAtPosition(int position) const { return Items(order_.at(static_cast<size_t>(position))); }
  int TotalWidth() const;
  TVTHeader& Header() const { return header_; }

private:
  friend class TVirtualTreeColumn;
  void Changed();
  TVTHeader& header_;
  std::vector<std::unique_ptr<TVirtualTreeColumn>> columns_;
  std::vector<TColumnIndex> order_;  // column indexes by position
};

enum TVTHeaderOptionFlag : unsigned { hoColumnResize = 1, hoOwnerDraw = 2, hoVisible = 4, hoDrag = 8 };
using TVTHeaderOptions = unsigned;

// Header parts an owner-draw handler paints itself (OnHeaderDrawQueryElements).
enum THeaderPaintElement : unsigned { hpeBackground = 1, hpeDropMark = 2, hpeHeaderGlyph = 4, hpeSortGlyph = 8,
                                      hpeText = 16 };
using THeaderPaintElements = unsigned;

struct THeaderPaintInfo {
  TCanvas* TargetCanvas = nullptr;
  TVirtualTreeColumn* Column = nullptr;  // nullptr: the header beyond the last column
  RECT PaintRectangle{};
  RECT TextRectangle{};
  bool IsHoverIndex = false;
  bool IsDownIndex = false;
  bool ShowSortGlyph = false;  // the column is the header's sort column
  int SortGlyphPos = 0;        // the sort glyph's left edge (x, on the target canvas)
};

enum class TSortDirection { sdAscending = 0, sdDescending = 1 };

class TVTHeader : public TObject {
public:
  explicit TVTHeader(TVirtualStringTree& tree);
  LV_CLASS(TVTHeader, TObject)
  TVirtualStringTree& Treeview() const { return tree_; }
  TVirtualTreeColumns& Columns() { return columns_; }
  const TVirtualTreeColumns& Columns() const { return columns_; }
  TVTHeaderOptions Options() const { return options_; }
  void SetOptions(TVTHeaderOptions options);
  int Height() const { return height_; }
  void SetHeight(int height);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont& Font() { return font_; }
  // The column that holds the tree's indents and expand buttons.
  TColumnIndex MainColumn() const { return mainColumn_; }
  void SetMainColumn(TColumnIndex column);
  // The column whose header shows the sort glyph (NoColumn: none) and the
  // direction the glyph shows.
  TColumnIndex SortColumn() const { return sortColumn_; }
  void SetSortColumn(TColumnIndex column);
  TSortDirection SortDirection() const { return sortDirection_; }
  void SetSortDirection(TSortDirection direction);

private:
  friend class TVirtualTreeColumns;
  friend class TVirtualStringTree;
  void Changed(bool frame);
  TVirtualStringTree& tree_;
  TVirtualTreeColumns columns_;
  TVTHeaderOptions options_ = hoColumnResize;
  int height_ = 20;
  TColor color_ = clBtnFace;
  TFont font_;
  TColumnIndex mainColumn_ = 0;
  TColumnIndex sortColumn_ = NoColumn;
  TSortDirection sortDirection_ = TSortDirection::sdAscending;
};

// The text colours an explorer-style tree gives compressed files, plain
// files and folders; a skin sets them to the text colour it shows the tree in.
class TVETColors {
public:
  TColor CompressedTextColor() const { return compressed_; }
  void SetCompressedTextColor(TColor color) { compressed_ = color; }
  TColor FileTextColor() const { return file_; }
  void SetFileTextColor(TColor color) { file_ = color; }
  TColor FolderTextColor() const { return folder_; }
  void SetFolderTextColor(TColor color) { folder_ = color; }

private:
  TColor compressed_ = clBlue;
  TColor file_ = clWindowText;
  TColor folder_ = clWindowText;
};
template <>
const TPublishedClass& Published<TVETColors>();

// The look of the information column an explorer-style tree paints beside
// its nodes: its colour and its style (0 flat in the tree's colour, 1 in its
// own colour).
class TVTPaintInfoColumn {
public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  int Style() const { return style_; }
  void SetStyle(int style) { style_ = style; }

private:
  TColor color_ = clBtnFace;
  int style_ = 0;
};
template <>
const TPublishedClass& Published<TVTPaintInfoColumn>();

enum TVTPaintOptionFlag : unsigned { toShowButtons = 1, toShowRoot = 2 };
enum TVTSelectionOptionFlag : unsigned { toFullRowSelect = 1, toMultiSelect = 2, toRightClickSelect = 4 };
using TVTPaintOptions = unsigned;
using TVTSelectionOptions = unsigned;

enum class TVTImageKind { ikNormal, ikState };

class TVirtualStringTree : public TCustomControl {
public:
  explicit TVirtualStringTree(TComponent* owner);
  ~TVirtualStringTree() override;
  LV_CLASS_PUBLISHED(TVirtualStringTree, TCustomControl)
  void WndProc(TMessage& message) override;

  // Structure. A nullptr parent is the top level.
  PVirtualNode AddChild(PVirtualNode parent, void* data = nullptr);
  void DeleteNode(PVirtualNode node);
  void Clear();
  unsigned RootNodeCount() const { return root_->ChildCount; }
  void SetRootNodeCount(unsigned count);
  unsigned TotalCount() const { return totalCount_; }
  void* GetNodeData(PVirtualNode node) const { return node != nullptr ? node->Data : nullptr; }
  void SetNodeData(PVirtualNode node, void* data) { node->Data = data; }
  // The parent of a node; nullptr for a top-level node.
  PVirtualNode NodeParent(PVirtualNode node) const;
  unsigned GetNodeLevel(PVirtualNode node) const;
  bool HasChildren(PVirtualNode node) const { return node->FirstChild != nullptr; }

  // Walking: every node in tree order, or only the visible ones.
  PVirtualNode GetFirst() const { return root_->FirstChild; }
  PVirtualNode GetNext(PVirtualNode node) const;
  PVirtualNode GetLast() const;
  PVirtualNode GetFirstChild(PVirtualNode node) const { return (node != nullptr ? node : root_)->FirstChild; }
  PVirtualNode GetNextSibling(PVirtualNode node) const { return node->NextSibling; }
  PVirtualNode GetFirstVisible() const { return root_->FirstChild; }
  PVirtualNode GetNextVisible(PVirtualNode node) const;
  PVirtualNode GetPreviousVisible(PVirtualNode node) const;
  unsigned VisibleCount();

  // Expanding.
  bool Expanded(PVirtualNode node) const { return (node->States & vsExpanded) != 0; }
  void SetExpanded(PVirtualNode node, bool expanded);
  void FullExpand(PVirtualNode node = nullptr);
  void FullCollapse(PVirtualNode node = nullptr);
  // Whether every parent of the node is expanded.
  bool IsVisible(PVirtualNode node) const;
  // Expands every parent of the node.
  void MakeVisible(PVirtualNode node);

  // Selection and focus. OnChange gets the node that a click, a key or
  // SetSelected selected, or nullptr when several rows changed at once.
  bool Selected(PVirtualNode node) const { return (node->States & vsSelected) != 0; }
  void SetSelected(PVirtualNode node, bool selected);
  unsigned SelectedCount() const { return selectedCount_; }
  void SelectAll();
  void ClearSelection();
  PVirtualNode GetFirstSelected() const;
  PVirtualNode GetNextSelected(PVirtualNode node) const;
  // The selected nodes in tree order.
  std::vector<PVirtualNode> GetSortedSelection() const;
  PVirtualNode FocusedNode() const { return focused_; }
  void SetFocusedNode(PVirtualNode node);

  // Geometry, in client coordinates.
  PVirtualNode GetNodeAt(int x, int y);
  RECT GetDisplayRect(PVirtualNode node);
  void ScrollIntoView(PVirtualNode node, bool center = false);
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  void SetOffsetX(int value);
  void SetOffsetY(int value);
  int DefaultNodeHeight() const { return nodeHeight_; }
  void SetDefaultNodeHeight(int value);
  int Indent() const { return indent_; }
  void SetIndent(int value);

  // Painting.
  void InvalidateNode(PVirtualNode node);
  // Between BeginUpdate and EndUpdate the tree neither paints nor updates its
  // scroll bars.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  TVTHeader& Header() { return header_; }
  // Whether the tree follows the system's visual styles; a skin that draws
  // the tree switches this off. Published with the explorer colours and the
  // information column, so that a skin finds them by name.
  bool Themed() const { return themed_; }
  void SetThemed(bool themed) { themed_ = themed; }
  TVETColors& VETColors() { return vetColors_; }
  TVTPaintInfoColumn& PaintInfoColumn() { return paintInfoColumn_; }
  TVTPaintOptions PaintOptions() const { return paintOptions_; }
  void SetPaintOptions(TVTPaintOptions options);
  TVTSelectionOptions SelectionOptions() const { return selectionOptions_; }
  void SetSelectionOptions(TVTSelectionOptions options);
  // Image lists the tree draws from; the program keeps them alive.
  HIMAGELIST Images() const { return images_; }
  void SetImages(HIMAGELIST images);
  HIMAGELIST StateImages() const { return stateImages_; }
  void SetStateImages(HIMAGELIST images);

  std::function<void(TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column, std::string& cellText)>
      OnGetText;
  std::function<void(TVirtualStringTree* sender, PVirtualNode node, TVTImageKind kind, TColumnIndex column,
                     bool& ghosted, int& imageIndex)>
      OnGetImageIndex;
  std::function<void(TVirtualStringTree* sender, PVirtualNode node)> OnChange;
  std::function<void(TVirtualStringTree* sender, PVirtualNode node, TColumnIndex column)> OnFocusChanged;
  // Called for every node that is freed, children before their parent.
  std::function<void(TVirtualStringTree* sender, PVirtualNode node)> OnFreeNode;
  TNotifyEvent OnDblClick;
  // shift: scShift, scCtrl and scAlt (Menus.h). Setting key to 0 stops the
  // tree's own handling of the key.
  std::function<void(TObject* sender, WORD& key, unsigned shift)> OnKeyDown;
  // Before the popup menu shows; handled = true shows none.
  std::function<void(TObject* sender, POINT mousePos, bool& handled)> OnContextPopup;
  std::function<void(TVTHeader* sender, TColumnIndex column)> OnHeaderClick;
  std::function<void(TVTHeader* sender, TColumnIndex column)> OnColumnResize;
  // A column dragged to another place (hoDrag).
  std::function<void(TVTHeader* sender, TColumnIndex column, int oldPosition)> OnHeaderDragged;
  // Owner-drawn header (hoOwnerDraw): the elements the handler paints itself
  // are asked first; the tree paints the others.
  std::function<void(TVTHeader* sender, THeaderPaintInfo& paintInfo, THeaderPaintElements elements)>
      OnAdvancedHeaderDraw;
  std::function<void(TVTHeader* sender, THeaderPaintInfo& paintInfo, THeaderPaintElements& elements)>
      OnHeaderDrawQueryElements;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  void Resize() override;

private:
  friend class TVTHeader;
  friend class TVirtualTreeColumns;
  // Message handlers.
  void OnNcCalcSize(TMessage& message);
  void OnNcPaint(TMessage& message);
  void OnNcHitTest(TMessage& message);
  void OnSetCursor(TMessage& message);
  void OnPrintMessage(TMessage& message);
  void OnLeftButtonDown(TMessage& message);
  void OnRightButtonDown(TMessage& message);
  void OnMouseMove(TMessage& message);
  // The column header under the mouse, shown hot by an owner-draw header.
  void SetHotColumn(TColumnIndex column);
  void OnLeftButtonUp(TMessage& message);
  void OnKeyDownMessage(TMessage& message);
  void OnScroll(TMessage& message);
  void OnMouseWheel(TMessage& message);
  void OnContextMenuMessage(TMessage& message);

  // The table of visible nodes.
  void ValidateRows();
  int RowOf(PVirtualNode node) const;
  void StructureChanged();
  void UpdateScrollBars();
  int ContentHeight();
  int ContentWidth();

  // Selection steps; each answers whether anything changed.
  bool SelectOnly(PVirtualNode node);
  bool SelectRange(PVirtualNode from, PVirtualNode to, bool keepOthers);
  bool SetSelectedFlag(PVirtualNode node, bool selected);
  void DoChange(PVirtualNode node);
  void ChangeFocus(PVirtualNode node);
  void ClickNode(PVirtualNode node, bool ctrl, bool shift);
  void MoveFocusByKey(PVirtualNode target, bool ctrl, bool shift);
  void FreeSubtree(PVirtualNode node);
  bool InSubtree(PVirtualNode node, PVirtualNode top) const;
  PVirtualNode LastVisibleIn(PVirtualNode node) const;
  // The node that follows the node's subtree in tree order.
  PVirtualNode NextAfterSubtree(PVirtualNode node) const;

  // Layout of a row's main cell.
  struct TColumnSpan {
    TColumnIndex index;
    int left, right;  // client x
  };
  std::vector<TColumnSpan> ColumnSpans();
  TColumnIndex MainColumnIndex() const;
  int NodeIndentX(PVirtualNode node) const;
  bool ButtonHit(PVirtualNode node, int x);

  // Painting.
  void PaintRows(TCanvas& canvas, const RECT& area);
  void PaintNode(TCanvas& canvas, PVirtualNode node, const RECT& row, const std::vector<TColumnSpan>& spans);
  RECT HeaderRectInWindow();
  void PaintHeader(HDC dc, const RECT& rect);
  void InvalidateHeader();
  TColumnIndex HeaderDividerAt(int x);
  TColumnIndex HeaderColumnAt(int x);
  int DropPositionAt(int x);

  TVirtualNode rootNode_;
  PVirtualNode root_ = &rootNode_;
  unsigned totalCount_ = 0;
  std::vector<PVirtualNode> rows_;
  bool rowsValid_ = true;
  unsigned rowStamp_ = 1;
  unsigned selectedCount_ = 0;
  PVirtualNode focused_ = nullptr;
  PVirtualNode anchor_ = nullptr;

  TVTHeader header_;
  TCanvas headerCanvas_;
  TVTPaintOptions paintOptions_ = toShowButtons | toShowRoot;
  bool themed_ = true;
  TVETColors vetColors_;
  TVTPaintInfoColumn paintInfoColumn_;
  TVTSelectionOptions selectionOptions_ = 0;
  HIMAGELIST images_ = nullptr;
  HIMAGELIST stateImages_ = nullptr;
  int nodeHeight_ = 18;
  int indent_ = 18;
  int offsetX_ = 0, offsetY_ = 0;
  int updateCount_ = 0;
  bool scrollBarsStale_ = false;
  bool invalidatePending_ = false;
  bool settingScrollBars_ = false;

  // Header mouse state.
  TColumnIndex resizeColumn_ = NoColumn;
  int resizeStartX_ = 0, resizeStartWidth_ = 0;
  TColumnIndex pressedColumn_ = NoColumn;
  TColumnIndex hotColumn_ = NoColumn;  // the column header under the mouse
  int pressX_ = 0;
  bool dragging_ = false;
  int dropPosition_ = -1;  // where a dragged column would go
};

}  // namespace lv
