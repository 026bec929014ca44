// VirtualTreeBench: the virtual tree as the task list uses it (10 columns,
// texts asked when rows are painted) with 10,000 rows, against the system's
// list view in report mode with the same rows and columns, its texts also
// asked when painted (LPSTR_TEXTCALLBACK), in one run on one display.
//
//   VirtualTreeBench [ROWS]
//
// Prints, per step, the milliseconds of the tree and of the list view and the
// ratio list view / tree (above 1: the tree is faster):
//   fill        adding the rows to a shown control
//   first paint the paint that follows
//   repaint     a whole repaint, average of 50, at the top of the list
//   repaint end the same at the end of the list
//   row repaint one row invalidated and painted, average of 1000
//   clear       removing every row
//
// Then the same tree scrolled through its scroll bars, with the skin's bars
// (the internal skin) against the system's own, and the ratio skinned /
// system (1: as fast; above 1: the skinned bars cost that much more):
//   line clicks 200 clicks on the down arrow, each scroll painted
//   page clicks 100 clicks on the track below the thumb
//   thumb drag  the thumb dragged down the track in 100 steps and back
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Forms.h"
#include "ScrollWnd.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "VirtualTrees.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kColumns = 10;
constexpr int kClientWidth = 800, kClientHeight = 600;

double Milliseconds(const std::function<void()>& step, int times = 1) {
  auto start = Clock::now();
  for (int i = 0; i < times; ++i) step();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / times;
}

// The text of a cell, made when asked, as the task list does.
std::string CellText(int row, int column) {
  char text[64];
  switch (column) {
    case 0: std::snprintf(text, sizeof(text), "movie_%05d.avi", row); break;
    case 1: std::snprintf(text, sizeof(text), "%dKB", row * 37 % 100000); break;
    case 6: std::snprintf(text, sizeof(text), "%d%%", row % 101); break;
    default: std::snprintf(text, sizeof(text), "%d:%d:%d", row / 3600, row / 60 % 60, row % 60); break;
  }
  return text;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

struct Figures {
  double fill = 0, firstPaint = 0, repaint = 0, repaintEnd = 0, rowRepaint = 0, clear = 0;
};

class TFormBench : public lv::TForm {
public:
  explicit TFormBench(lv::TComponent* owner) : TForm(owner) {}
  LV_CLASS(TFormBench, lv::TForm)
};

Figures MeasureTree(int rows) {
  using namespace lv;
  Figures figures;
  TFormBench form(nullptr);
  form.SetCaption("virtual tree");
  form.SetClientSize(kClientWidth, kClientHeight);
  auto* tree = new TVirtualStringTree(&form);
  tree->SetParent(&form);
  tree->SetAlign(TAlign::alClient);
  tree->SetPaintOptions(0);
  tree->SetSelectionOptions(toFullRowSelect | toMultiSelect);
  for (int c = 0; c < kColumns; ++c) tree->Header().Columns().Add()->SetWidth(c == 0 ? 150 : 75);
  tree->Header().SetOptions(hoVisible | hoColumnResize);
  tree->OnGetText = [](TVirtualStringTree*, PVirtualNode node, TColumnIndex column, std::string& text) {
    text = CellText(static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data)), column);
  };
  form.Show();
  Pump();
  figures.fill = Milliseconds([&] {
    for (int i = 0; i < rows; ++i) tree->AddChild(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
  });
  figures.firstPaint = Milliseconds([&] { tree->Update(); });
  figures.repaint = Milliseconds([&] { tree->Repaint(); }, 50);
  tree->ScrollIntoView(tree->GetLast());
  tree->Update();
  figures.repaintEnd = Milliseconds([&] { tree->Repaint(); }, 50);
  PVirtualNode last = tree->GetLast();
  figures.rowRepaint = Milliseconds(
      [&] {
        tree->InvalidateNode(last);
        tree->Update();
      },
      1000);
  figures.clear = Milliseconds([&] { tree->Clear(); });
  return figures;
}

LRESULT CALLBACK ListHostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
    if (info->hdr.code == LVN_GETDISPINFOW && (info->item.mask & LVIF_TEXT) != 0) {
      std::string narrow = CellText(info->item.iItem, info->item.iSubItem);
      std::wstring text(narrow.begin(), narrow.end());
      lstrcpynW(info->item.pszText, text.c_str(), info->item.cchTextMax);
    }
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

Figures MeasureListView(int rows) {
  Figures figures;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ListHostProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VirtualTreeBenchHost";
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&windowClass);
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND host = CreateWindowW(L"VirtualTreeBenchHost", L"list view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance,
                            nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0,
                              kClientWidth, kClientHeight, host, nullptr, windowClass.hInstance, nullptr);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int c = 0; c < kColumns; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = c == 0 ? 150 : 75;
    column.pszText = const_cast<wchar_t*>(L"");
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  Pump();
  figures.fill = Milliseconds([&] {
    // As a program fills it: room made first, drawing off while filling.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), 0);
    for (int i = 0; i < rows; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = LPSTR_TEXTCALLBACKW;
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
  });
  figures.firstPaint = Milliseconds([&] { UpdateWindow(list); });
  figures.repaint = Milliseconds(
      [&] {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
      },
      50);
  SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
  UpdateWindow(list);
  figures.repaintEnd = Milliseconds(
      [&] {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
      },
      50);
  figures.rowRepaint = Milliseconds(
      [&] {
        SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(rows - 1), static_cast<LPARAM>(rows - 1));
        UpdateWindow(list);
      },
      1000);
  figures.clear = Milliseconds([&] { SendMessageW(list, LVM_DELETEALLITEMS, 0, 0); });
  DestroyWindow(host);
  return figures;
}

struct ScrollFigures {
  double lines = 0, pages = 0, drag = 0;
  int afterLines = 0, afterPages = 0;  // where each step left the bar: both bars must have scrolled alike
};

// Points along the vertical bar of the tree's window, in screen coordinates.
struct BarPlaces {
  POINT downArrow{}, below{};
  int across = 0, trackTop = 0, trackBottom = 0, thumbMiddle = 0;
};

BarPlaces PlacesOf(HWND window, lv::TacScrollWnd* skinned) {
  BarPlaces places;
  RECT bar{};
  int arrow = 0, thumbTop = 0, thumbBottom = 0;
  if (skinned != nullptr) {
    lv::GetVScrollBarRect(*skinned, window, bar);
    lv::TacScrollBar* scrollBar = lv::GetScrollBarOfWindow(window, SB_VERT);
    scrollBar->ReadInfo();
    arrow = lv::GetBarMetric(*scrollBar, 0, false);
    int length = 0, start = 0;
    lv::GetThumbGeometry(*scrollBar, bar, length, start);
    thumbTop = start;
    thumbBottom = start + length;
  } else {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    GetScrollBarInfo(window, OBJID_VSCROLL, &info);
    bar = info.rcScrollBar;
    arrow = info.dxyLineButton;
    thumbTop = bar.top + info.xyThumbTop;
    thumbBottom = bar.top + info.xyThumbBottom;
  }
  places.across = (bar.left + bar.right) / 2;
  places.downArrow = {places.across, bar.bottom - arrow / 2 - 1};
  places.below = {places.across, (thumbBottom + bar.bottom - arrow) / 2};
  places.trackTop = bar.top + arrow;
  places.trackBottom = bar.bottom - arrow - 1;
  places.thumbMiddle = (thumbTop + thumbBottom) / 2;
  return places;
}

LPARAM ClientPoint(HWND window, POINT screen) {
  ScreenToClient(window, &screen);
  return MAKELPARAM(static_cast<short>(screen.x), static_cast<short>(screen.y));
}

// One press on the bar and what follows it. The system's bar runs its own
// loop inside the press and takes the moves and the release from the queue,
// so they are posted first; the skinned bar answers each at once.
void Gesture(HWND window, bool skinned, POINT press, const std::vector<POINT>& moves, POINT release) {
  if (!skinned) {
    for (POINT move : moves) PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(window, move));
    PostMessageW(window, WM_LBUTTONUP, 0, ClientPoint(window, release));
  }
  SendMessageW(window, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(static_cast<short>(press.x), static_cast<short>(press.y)));
  if (skinned) {
    for (POINT move : moves) {
      SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(window, move));
      UpdateWindow(window);
    }
    SendMessageW(window, WM_LBUTTONUP, 0, ClientPoint(window, release));
  }
  UpdateWindow(window);
}

ScrollFigures MeasureScrolling(int rows, bool skinned) {
  using namespace lv;
  ScrollFigures figures;
  TsSkinManager manager;
  if (skinned) {
    PrepareProgramSkinManager(manager);
    manager.SetSkinName(kInternalSkinName);
    manager.SetActive(true);
  }
  TFormBench form(nullptr);
  form.SetCaption(skinned ? "skinned bars" : "system bars");
  form.SetClientSize(kClientWidth, kClientHeight);
  auto* tree = new TVirtualStringTree(&form);
  tree->SetParent(&form);
  tree->SetAlign(TAlign::alClient);
  for (int c = 0; c < kColumns; ++c) tree->Header().Columns().Add()->SetWidth(c == 0 ? 150 : 75);
  tree->Header().SetOptions(hoVisible | hoColumnResize);
  tree->OnGetText = [](TVirtualStringTree*, PVirtualNode node, TColumnIndex column, std::string& text) {
    text = CellText(static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data)), column);
  };
  form.Show();
  for (int i = 0; i < rows; ++i) tree->AddChild(nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(i)));
  tree->Update();
  Pump();
  HWND window = tree->Handle();
  TsCommonData data(tree, true);
  data.SetSkinManager(&manager);
  data.SetSkinSection("EDIT");
  TacScrollWnd* handler =
      skinned ? TacMainWnd::Create<TacScrollWnd>(window, &data, &manager, "EDIT", true) : nullptr;
  Pump();
  tree->Update();

  const BarPlaces start = PlacesOf(window, handler);
  figures.lines = Milliseconds([&] { Gesture(window, skinned, start.downArrow, {}, start.downArrow); }, 200);
  figures.afterLines = GetScrollPos(window, SB_VERT);
  figures.pages = Milliseconds(
      [&] {
        const POINT below = PlacesOf(window, handler).below;
        Gesture(window, skinned, below, {}, below);
      },
      100);
  figures.afterPages = GetScrollPos(window, SB_VERT);
  const BarPlaces beforeDrag = PlacesOf(window, handler);
  std::vector<POINT> moves;
  const int span = beforeDrag.trackBottom - beforeDrag.thumbMiddle;
  for (int i = 1; i <= 100; ++i) moves.push_back({beforeDrag.across, beforeDrag.thumbMiddle + span * i / 100});
  for (int i = 99; i >= 0; --i) moves.push_back({beforeDrag.across, beforeDrag.thumbMiddle + span * i / 100});
  figures.drag = Milliseconds([&] {
    Gesture(window, skinned, {beforeDrag.across, beforeDrag.thumbMiddle}, moves, moves.back());
  });
  if (handler != nullptr) DetachScrollHook(window, true, false, handler);
  Pump();
  return figures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rows = argc > 1 ? _wtoi(argv[1]) : 10000;
  if (rows <= 0) {
    std::fprintf(stderr, "usage: VirtualTreeBench [ROWS]\n");
    return 2;
  }
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  lv::TApplication application;
  Figures tree = MeasureTree(rows);
  Figures list = MeasureListView(rows);
  std::printf("%d rows, %d columns, client %dx%d; milliseconds\n", rows, kColumns, kClientWidth, kClientHeight);
  std::printf("%-22s %12s %12s %8s\n", "step", "tree", "list view", "ratio");
  auto line = [](const char* name, double ours, double reference) {
    std::printf("%-22s %12.3f %12.3f %8.2f\n", name, ours, reference, ours > 0 ? reference / ours : 0.0);
  };
  line("fill", tree.fill, list.fill);
  line("first paint", tree.firstPaint, list.firstPaint);
  line("repaint (avg of 50)", tree.repaint, list.repaint);
  line("repaint end (avg 50)", tree.repaintEnd, list.repaintEnd);
  line("row repaint (avg 1000)", tree.rowRepaint, list.rowRepaint);
  line("clear", tree.clear, list.clear);

  const ScrollFigures system = MeasureScrolling(rows, false);
  const ScrollFigures skinned = MeasureScrolling(rows, true);
  std::printf("\nthe tree scrolled through its bars; milliseconds\n");
  std::printf("%-22s %12s %12s %8s\n", "step", "skinned", "system", "ratio");
  auto scrollLine = [](const char* name, double ours, double reference) {
    std::printf("%-22s %12.3f %12.3f %8.2f\n", name, ours, reference, reference > 0 ? ours / reference : 0.0);
  };
  scrollLine("line click (avg 200)", skinned.lines, system.lines);
  scrollLine("page click (avg 100)", skinned.pages, system.pages);
  scrollLine("thumb drag (200 moves)", skinned.drag, system.drag);
  std::printf("positions after the clicks: skinned %d, %d; system %d, %d\n", skinned.afterLines, skinned.afterPages,
              system.afterLines, system.afterPages);
  return 0;
}
