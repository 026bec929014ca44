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
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "Forms.h"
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
  return 0;
}
