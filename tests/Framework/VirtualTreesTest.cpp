// The virtual tree under Windows: texts asked only for the rows in view,
// selection with Ctrl and Shift through mouse and key messages, the header's
// column resizing through mouse messages, the focus when nodes are deleted,
// expanding, and a list of 10,000 rows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "VirtualTrees.h"

namespace {

using namespace lv;
using framework_test::Pump;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new framework_test::ApplicationEnvironment);

class TFormTree : public TForm {
public:
  explicit TFormTree(TComponent* owner) : TForm(owner) {}
  LV_CLASS(TFormTree, TForm)
};

// A shown form holding one tree that fills it; node data is the row number.
struct TreeFixture {
  std::unique_ptr<TFormTree> form{new TFormTree(nullptr)};
  TVirtualStringTree* tree = new TVirtualStringTree(form.get());

  explicit TreeFixture(int rows, int clientHeight = 200) {
    form->SetClientSize(300, clientHeight);
    tree->SetParent(form.get());
    tree->SetAlign(TAlign::alClient);
    for (int i = 0; i < rows; ++i) tree->AddChild(nullptr, Data(i));
    form->Show();
    Pump();
  }
  static void* Data(int row) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(row)); }
  static int RowNumber(PVirtualNode node) {
    return node == nullptr ? -1 : static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data));
  }
  PVirtualNode Node(int row) const {
    PVirtualNode node = tree->GetFirst();
    for (int i = 0; i < row; ++i) node = tree->GetNext(node);
    return node;
  }
  std::set<int> Selection() const {
    std::set<int> rows;
    for (PVirtualNode node : tree->GetSortedSelection()) rows.insert(RowNumber(node));
    return rows;
  }
  void Click(int row, WPARAM keys) const {
    int y = row * tree->DefaultNodeHeight() - tree->OffsetY() + tree->DefaultNodeHeight() / 2;
    // Right of any indent and expand button.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | keys, 150, y);
    Mouse(WM_LBUTTONUP, keys, 150, y);
  }
  void Mouse(UINT msg, WPARAM keys, int x, int y) const {
    SendMessageW(tree->Handle(), msg, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  }
  void Key(WORD key, bool shift = false) const {
    BYTE state[256] = {};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    SendMessageW(tree->Handle(), WM_KEYDOWN, key, 0);
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
  }
};

TEST(VirtualTree, PaintingAsksTheTextsOfTheRowsInViewOnly) {
  TreeFixture f(0);
  f.tree->Header().Columns().Add()->SetText("文件");
  f.tree->Header().Columns().Add()->SetText("大小");
  f.tree->Header().SetOptions(hoVisible | hoColumnResize);
  std::set<int> asked;
  std::set<TColumnIndex> columns;
  f.tree->OnGetText = [&](TVirtualStringTree*, PVirtualNode node, TColumnIndex column, std::string& text) {
    asked.insert(TreeFixture::RowNumber(node));
    columns.insert(column);
    text = "row " + std::to_string(TreeFixture::RowNumber(node));
  };
  for (int i = 0; i < 10000; ++i) f.tree->AddChild(nullptr, TreeFixture::Data(i));
  EXPECT_TRUE(asked.empty()) << "adding rows paints nothing by itself";
  f.tree->Repaint();

  const int inView = f.tree->ClientHeight() / f.tree->DefaultNodeHeight() + 1;
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(*asked.begin(), 0);
  EXPECT_LE(*asked.rbegin(), inView);
  EXPECT_EQ(columns, (std::set<TColumnIndex>{0, 1}));

  // At the end of the list only the last rows are asked.
  asked.clear();
  f.tree->ScrollIntoView(f.tree->GetLast());
  f.tree->Repaint();
  ASSERT_FALSE(asked.empty());
  EXPECT_GE(*asked.begin(), 10000 - inView - 1);
  EXPECT_EQ(*asked.rbegin(), 9999);

  // Repainting one row asks that row; a row out of view asks nothing.
  asked.clear();
  f.tree->InvalidateNode(f.tree->GetLast());
  f.tree->InvalidateNode(f.tree->GetFirst());
  f.tree->Update();
  EXPECT_EQ(asked, (std::set<int>{9999}));
}

TEST(VirtualTree, MouseClicksWithCtrlAndShiftSelectAndTellTheChange) {
  TreeFixture f(10);
  f.tree->SetSelectionOptions(toMultiSelect | toFullRowSelect);
  std::vector<int> changes;
  f.tree->OnChange = [&](TVirtualStringTree*, PVirtualNode node) { changes.push_back(TreeFixture::RowNumber(node)); };

  struct Step {
    int row;
    WPARAM keys;
    std::set<int> selected;
    int changed;  // the node OnChange names; -1: none named
  };
  const Step steps[] = {
      {2, 0, {2}, 2},
      {5, MK_CONTROL, {2, 5}, 5},
      {8, MK_SHIFT, {5, 6, 7, 8}, -1},                         // a range from the last plain or Ctrl click
      {0, MK_SHIFT | MK_CONTROL, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -1},  // Ctrl keeps the rest
      {3, MK_CONTROL, {0, 1, 2, 4, 5, 6, 7, 8}, -1},          // Ctrl on a selected row unselects it
      {9, 0, {9}, 9},
  };
  for (const Step& step : steps) {
    changes.clear();
    f.Click(step.row, step.keys);
    EXPECT_EQ(f.Selection(), step.selected) << "click on row " << step.row;
    EXPECT_EQ(TreeFixture::RowNumber(f.tree->FocusedNode()), step.row);
    EXPECT_EQ(changes, std::vector<int>{step.changed}) << "click on row " << step.row;
  }
  EXPECT_EQ(f.tree->SelectedCount(), 1u);
  // The clicked tree has the keyboard: its selected row shows in the
  // highlight colour, the others in the window colour.
  EXPECT_TRUE(f.tree->Focused());
  TBitmap picture(f.tree->ClientWidth(), f.tree->ClientHeight());
  SendMessageW(f.tree->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.Canvas().Handle()), PRF_CLIENT);
  const int rowHeight = f.tree->DefaultNodeHeight();
  EXPECT_EQ(picture.Canvas().Pixel(250, 9 * rowHeight + 2), ColorToRGB(clHighlight));
  EXPECT_EQ(picture.Canvas().Pixel(250, 8 * rowHeight + 2), ColorToRGB(clWindow));

  // Keys: Shift+Up extends from the anchor, a plain Down selects one row.
  f.Key(VK_UP, true);
  f.Key(VK_UP, true);
  EXPECT_EQ(f.Selection(), (std::set<int>{7, 8, 9}));
  f.Key(VK_DOWN);
  EXPECT_EQ(f.Selection(), (std::set<int>{8}));

  // A click below the last row clears the selection.
  changes.clear();
  f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 30, 10 * f.tree->DefaultNodeHeight() + 5);
  EXPECT_EQ(f.tree->SelectedCount(), 0u);
  EXPECT_EQ(changes, std::vector<int>{-1});

  // Without multi-select, Ctrl and Shift clicks select one row.
  f.tree->SetSelectionOptions(toFullRowSelect);
  f.Click(1, 0);
  f.Click(4, MK_CONTROL);
  f.Click(6, MK_SHIFT);
  EXPECT_EQ(f.Selection(), (std::set<int>{6}));
}

TEST(VirtualTree, ClearSelectionUnselectsEveryRowAndTellsTheChangeOnce) {
  TreeFixture f(6);
  f.tree->SetSelectionOptions(toMultiSelect | toFullRowSelect);
  f.Click(2, 0);
  f.Click(5, MK_CONTROL);
  std::vector<int> changes;
  f.tree->OnChange = [&](TVirtualStringTree*, PVirtualNode node) { changes.push_back(TreeFixture::RowNumber(node)); };
  f.tree->ClearSelection();
  EXPECT_TRUE(f.Selection().empty());
  EXPECT_EQ(f.tree->GetFirstSelected(), nullptr);
  EXPECT_EQ(changes, std::vector<int>{-1});
  f.tree->ClearSelection();
  EXPECT_EQ(changes.size(), 1u);
  f.Click(1, 0);
  EXPECT_EQ(f.Selection(), std::set<int>{1});
}

TEST(VirtualTree, DraggingAHeaderDividerResizesTheColumnAndAClickIsReported) {
  TreeFixture f(3);
  TVirtualTreeColumn* first = f.tree->Header().Columns().Add();
  first->SetWidth(100);
  first->SetMinWidth(30);
  f.tree->Header().Columns().Add()->SetWidth(80);
  f.tree->Header().SetColor(clRed);
  f.tree->Header().SetOptions(hoVisible | hoColumnResize);
  std::vector<TColumnIndex> resized, clicked;
  f.tree->OnColumnResize = [&](TVTHeader*, TColumnIndex column) { resized.push_back(column); };
  f.tree->OnHeaderClick = [&](TVTHeader*, TColumnIndex column) { clicked.push_back(column); };
  const int header = f.tree->Header().Height();

  // The header lies above the client area, and the mouse reaches it there.
  POINT inHeader = f.tree->ClientToScreen({50, -header / 2});
  EXPECT_EQ(SendMessageW(f.tree->Handle(), WM_NCHITTEST, 0, MAKELPARAM(inHeader.x, inHeader.y)), HTCLIENT);

  struct Drag {
    int from, to, expectedWidth;
  };
  for (const Drag& drag : {Drag{100, 140, 140}, Drag{141, 0, 30}}) {
    f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, drag.from, -header / 2);
    f.Mouse(WM_MOUSEMOVE, MK_LBUTTON, drag.to, -header / 2);
    f.Mouse(WM_LBUTTONUP, 0, drag.to, -header / 2);
    EXPECT_EQ(first->Width(), drag.expectedWidth);
  }
  EXPECT_EQ(resized, (std::vector<TColumnIndex>{0, 0}));
  EXPECT_EQ(f.tree->Header().Columns()[1]->Left(), 30);
  EXPECT_TRUE(clicked.empty());

  f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 60, -header / 2);
  f.Mouse(WM_LBUTTONUP, 0, 60, -header / 2);
  EXPECT_EQ(clicked, std::vector<TColumnIndex>{1});
  EXPECT_EQ(f.tree->SelectedCount(), 0u);

  // A printed picture of the tree has the header above the rows.
  TBitmap picture(f.tree->Width(), f.tree->Height());
  f.tree->PaintTo(picture.Canvas().Handle(), 0, 0);
  EXPECT_EQ(picture.Canvas().Pixel(60, 2 + header / 2), RGB(255, 0, 0));
  EXPECT_EQ(picture.Canvas().Pixel(250, f.tree->Height() - 10), ColorToRGB(clWindow));
}

TEST(VirtualTree, DraggingAHeaderColumnMovesItAndAShortMoveStaysAClick) {
  TreeFixture f(1);
  for (int width : {100, 80, 60}) f.tree->Header().Columns().Add()->SetWidth(width);
  f.tree->Header().SetOptions(hoVisible | hoColumnResize | hoDrag);
  std::vector<std::pair<TColumnIndex, int>> dragged;
  std::vector<TColumnIndex> clicked;
  f.tree->OnHeaderDragged = [&](TVTHeader*, TColumnIndex column, int oldPosition) {
    dragged.emplace_back(column, oldPosition);
  };
  f.tree->OnHeaderClick = [&](TVTHeader*, TColumnIndex column) { clicked.push_back(column); };
  std::set<TColumnIndex> asked;
  f.tree->OnGetText = [&](TVirtualStringTree*, PVirtualNode, TColumnIndex column, std::string&) {
    asked.insert(column);
  };
  const int y = -f.tree->Header().Height() / 2;
  auto drag = [&](int from, int to) {
    f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from, y);
    f.Mouse(WM_MOUSEMOVE, MK_LBUTTON, (from + to) / 2, y);
    f.Mouse(WM_MOUSEMOVE, MK_LBUTTON, to, y);
    f.Mouse(WM_LBUTTONUP, 0, to, y);
  };
  drag(50, 200);  // the first column onto the third
  TVirtualTreeColumns& columns = f.tree->Header().Columns();
  EXPECT_EQ(columns[0]->Position(), 2);
  EXPECT_EQ(columns[0]->Left(), 140);
  EXPECT_EQ(columns.ColumnAtPosition(0), columns[1]);
  EXPECT_EQ(dragged, (std::vector<std::pair<TColumnIndex, int>>{{0, 0}}));
  EXPECT_TRUE(clicked.empty());
  drag(150, 151);
  EXPECT_EQ(clicked, std::vector<TColumnIndex>{0});
  EXPECT_EQ(dragged.size(), 1u);
  // Rows still ask every column by its own number.
  f.tree->Repaint();
  EXPECT_EQ(asked, (std::set<TColumnIndex>{0, 1, 2}));
}

TEST(VirtualTree, OwnerDrawnHeaderPaintsTheElementsItClaims) {
  TreeFixture f(1);
  f.tree->Header().Columns().Add()->SetWidth(100);
  f.tree->Header().SetColor(clRed);
  f.tree->Header().SetOptions(hoVisible | hoOwnerDraw);
  std::vector<TVirtualTreeColumn*> drawn;
  std::vector<THeaderPaintElements> asked;
  f.tree->OnHeaderDrawQueryElements = [](TVTHeader*, THeaderPaintInfo&, THeaderPaintElements& elements) {
    elements = hpeBackground | hpeText;
  };
  f.tree->OnAdvancedHeaderDraw = [&](TVTHeader*, THeaderPaintInfo& info, THeaderPaintElements elements) {
    asked.push_back(elements);
    if (elements != hpeBackground) return;
    drawn.push_back(info.Column);
    info.TargetCanvas->Brush().SetColor(clBlue);
    info.TargetCanvas->FillRect(info.PaintRectangle);
  };
  TBitmap picture(f.tree->Width(), f.tree->Height());
  f.tree->PaintTo(picture.Canvas().Handle(), 0, 0);
  // The column, then the header beyond the last column: each background
  // first, then what lies on it.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0], f.tree->Header().Columns()[0]);
  EXPECT_EQ(drawn[1], nullptr);
  EXPECT_EQ(asked, (std::vector<THeaderPaintElements>{hpeBackground, hpeText, hpeBackground, hpeText}));
  EXPECT_EQ(picture.Canvas().Pixel(50, 2 + f.tree->Header().Height() / 2), RGB(0, 0, 255));

  // Without the option the tree paints its header itself.
  drawn.clear();
  f.tree->Header().SetOptions(hoVisible);
  f.tree->PaintTo(picture.Canvas().Handle(), 0, 0);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(picture.Canvas().Pixel(50, 2 + f.tree->Header().Height() / 2), RGB(255, 0, 0));
}

TEST(VirtualTree, RightClickSelectsTheRowTheMenuIsFor) {
  TreeFixture f(5);
  f.tree->SetSelectionOptions(toMultiSelect | toRightClickSelect);
  f.Click(1, 0);
  f.Click(2, MK_CONTROL);
  std::vector<POINT> asked;
  f.tree->OnContextPopup = [&](TObject*, POINT at, bool& handled) {
    asked.push_back(at);
    handled = true;  // no menu shows
  };
  int doubleClicks = 0;
  f.tree->OnDblClick = [&](TObject*) { ++doubleClicks; };
  const int rowHeight = f.tree->DefaultNodeHeight();

  // On a selected row the selection stays; on another row it moves there.
  for (int row : {1, 4}) {
    f.Mouse(WM_RBUTTONDOWN, MK_RBUTTON, 150, row * rowHeight + 2);
    EXPECT_EQ(TreeFixture::RowNumber(f.tree->FocusedNode()), row);
  }
  EXPECT_EQ(f.Selection(), (std::set<int>{4}));
  POINT screen = f.tree->ClientToScreen({150, 4 * rowHeight + 2});
  SendMessageW(f.tree->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(f.tree->Handle()),
               MAKELPARAM(screen.x, screen.y));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].y, 4 * rowHeight + 2);

  f.Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 150, 3 * rowHeight + 2);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(TreeFixture::RowNumber(f.tree->FocusedNode()), 3);
}

TEST(VirtualTree, DeletingNodesLeavesTheFocusOnALiveRow) {
  // Made before the tree, whose handlers fill them until it is freed.
  std::vector<int> focusChanges, freed;
  // Rows 0..4; row 1 has the children 10 and 11.
  TreeFixture f(5);
  PVirtualNode parent = f.Node(1);
  f.tree->AddChild(parent, TreeFixture::Data(10));
  f.tree->AddChild(parent, TreeFixture::Data(11));
  f.tree->FullExpand();
  f.tree->SetSelectionOptions(toMultiSelect);
  f.tree->OnFocusChanged = [&](TVirtualStringTree*, PVirtualNode node, TColumnIndex) {
    focusChanges.push_back(TreeFixture::RowNumber(node));
  };
  f.tree->OnFreeNode = [&](TVirtualStringTree*, PVirtualNode node) { freed.push_back(TreeFixture::RowNumber(node)); };
  auto find = [&](int number) {
    for (PVirtualNode n = f.tree->GetFirst(); n != nullptr; n = f.tree->GetNext(n))
      if (TreeFixture::RowNumber(n) == number) return n;
    return static_cast<PVirtualNode>(nullptr);
  };

  struct Case {
    int focus, remove;
    int expectedFocus;  // -1: no focused node
    std::vector<int> expectedFreed;
  };
  const Case cases[] = {
      {3, 2, 3, {2}},          // another row goes: the focus stays
      {11, 1, 3, {11, 10, 1}},  // the focused child's parent goes: the row after the branch
      {3, 3, 4, {3}},          // the focused row goes: the row that takes its place
      {4, 4, 0, {4}},          // the last row goes: the row above
      {0, 0, -1, {0}},         // the only row goes: no focus
  };
  for (const Case& c : cases) {
    f.tree->SetFocusedNode(find(c.focus));
    f.tree->SetSelected(find(c.focus), true);
    focusChanges.clear();
    freed.clear();
    f.tree->DeleteNode(find(c.remove));
    EXPECT_EQ(TreeFixture::RowNumber(f.tree->FocusedNode()), c.expectedFocus) << "deleting " << c.remove;
    EXPECT_EQ(freed, c.expectedFreed) << "deleting " << c.remove;
    if (c.focus != c.expectedFocus) {
      EXPECT_EQ(focusChanges, std::vector<int>{c.expectedFocus});
    }
    EXPECT_EQ(f.tree->SelectedCount(), f.tree->GetSortedSelection().size());
  }
  EXPECT_EQ(f.tree->TotalCount(), 0u);
  EXPECT_EQ(f.tree->VisibleCount(), 0u);

  // A Shift click whose anchor was deleted selects from the row that took
  // the focus.
  for (int i = 0; i < 4; ++i) f.tree->AddChild(nullptr, TreeFixture::Data(i));
  f.Click(1, 0);
  f.tree->DeleteNode(f.Node(1));
  f.Click(2, MK_SHIFT);
  EXPECT_EQ(f.Selection(), (std::set<int>{2, 3}));
  Pump();
}

TEST(VirtualTree, ButtonsAndArrowKeysExpandAndCollapseBranches) {
  TreeFixture f(0);
  PVirtualNode top = f.tree->AddChild(nullptr, TreeFixture::Data(0));
  PVirtualNode child = f.tree->AddChild(top, TreeFixture::Data(1));
  f.tree->AddChild(child, TreeFixture::Data(2));
  f.tree->AddChild(nullptr, TreeFixture::Data(3));
  EXPECT_EQ(f.tree->VisibleCount(), 2u);

  // The button of a top-level node sits in the first indent.
  const int buttonX = 4 + f.tree->Indent() / 2, rowMiddle = f.tree->DefaultNodeHeight() / 2;
  f.Mouse(WM_LBUTTONDOWN, MK_LBUTTON, buttonX, rowMiddle);
  EXPECT_TRUE(f.tree->Expanded(top));
  EXPECT_EQ(f.tree->VisibleCount(), 3u);
  EXPECT_EQ(f.tree->SelectedCount(), 0u) << "a button click selects nothing";

  f.Click(1, 0);
  f.Key(VK_RIGHT);
  EXPECT_EQ(f.tree->VisibleCount(), 4u);
  f.Key(VK_RIGHT);
  EXPECT_EQ(f.tree->FocusedNode(), child->FirstChild);
  // Collapsing a branch that holds the focus moves the focus onto it.
  f.tree->SetExpanded(top, false);
  EXPECT_EQ(f.tree->FocusedNode(), top);
  EXPECT_EQ(f.tree->VisibleCount(), 2u);
  f.Key(VK_LEFT);
  EXPECT_EQ(f.tree->FocusedNode(), top);
  f.tree->FullExpand();
  EXPECT_EQ(f.tree->VisibleCount(), 4u);
  EXPECT_EQ(f.tree->GetNodeLevel(child->FirstChild), 2u);
  EXPECT_EQ(f.tree->NodeParent(child), top);
  EXPECT_EQ(f.tree->NodeParent(top), nullptr);
}

TEST(VirtualTree, TenThousandRowsScrollSelectAndClear) {
  int freed = 0;  // counted until the tree is freed
  TreeFixture f(0);
  f.tree->SetSelectionOptions(toMultiSelect | toFullRowSelect);
  f.tree->OnFreeNode = [&](TVirtualStringTree*, PVirtualNode) { ++freed; };
  f.tree->SetRootNodeCount(10000);
  EXPECT_EQ(f.tree->TotalCount(), 10000u);
  Pump();

  SCROLLINFO info{sizeof(info), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
  GetScrollInfo(f.tree->Handle(), SB_VERT, &info);
  EXPECT_EQ(info.nMax + 1, 10000 * f.tree->DefaultNodeHeight());
  EXPECT_EQ(static_cast<int>(info.nPage), f.tree->ClientHeight());

  f.Click(0, 0);
  f.Key(VK_END);
  EXPECT_EQ(f.tree->FocusedNode(), f.tree->GetLast());
  EXPECT_EQ(f.tree->GetNodeAt(10, f.tree->ClientHeight() - 1), f.tree->GetLast());
  f.Key(VK_PRIOR, true);
  const unsigned page = static_cast<unsigned>(f.tree->ClientHeight() / f.tree->DefaultNodeHeight());
  EXPECT_EQ(f.tree->SelectedCount(), page + 1);

  SendMessageW(f.tree->Handle(), WM_KEYDOWN, 'A', 0);  // without Ctrl: nothing
  EXPECT_EQ(f.tree->SelectedCount(), page + 1);
  f.tree->SelectAll();
  EXPECT_EQ(f.tree->SelectedCount(), 10000u);

  f.tree->SetRootNodeCount(9000);
  EXPECT_EQ(freed, 1000);
  EXPECT_EQ(f.tree->SelectedCount(), 9000u);
  f.tree->Clear();
  EXPECT_EQ(freed, 10000);
  EXPECT_EQ(f.tree->SelectedCount(), 0u);
  EXPECT_EQ(f.tree->FocusedNode(), nullptr);
  EXPECT_EQ(f.tree->OffsetY(), 0);
}

}  // namespace
