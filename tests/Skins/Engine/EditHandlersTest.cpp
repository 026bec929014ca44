#include "SkinEngineTestSupport.h"
#include "EditHandlers.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DarkSkinCopy.h"
#include "Forms.h"
#include "Graphics.h"
#include "HandlerFactories.h"
#include "PngWriter.h"
#include "Published.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "StdCtrls.h"
#include "ChoiceCtrls.h"
#include "AdapterFactory.h"
#include "BitmapUtils.h"
#include "ComboHandlers.h"
#include "ControlTree.h"
#include "ControlAdapter.h"
#include "EditCtrls.h"
#include "SettingsTree.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "WindowCapture.h"
#include "WindowHooks.h"

using engine_test::PumpFor;

namespace {

using namespace lv;

// What a painter drew into a device context of the given size, as a picture
// (also written to /tmp for a look).
template <class Paint>
RgbaImage PaintToPicture(int width, int height, const std::string& name, Paint&& paint) {
  BITMAPINFO info = TopDownDibInfo(width, height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, magenta);
  DeleteObject(magenta);
  paint(dc);
  GdiFlush();
  RgbaImage picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(size_t(width) * size_t(height) * 4);
  const auto* source = static_cast<const std::uint8_t*>(bits);
  for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
    picture.pixels[i * 4 + 0] = source[i * 4 + 2];
    picture.pixels[i * 4 + 1] = source[i * 4 + 1];
    picture.pixels[i * 4 + 2] = source[i * 4 + 0];
    picture.pixels[i * 4 + 3] = 255;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  WritePng(picture, "/tmp/i25-edits-" + name + ".png");
  return picture;
}

COLORREF ColorRefAt(const RgbaImage& picture, int x, int y) {
  const size_t i = (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
  return RGB(picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]);
}

// How many pixels of the rectangle have exactly that colour.
int CountColor(const RgbaImage& picture, const RECT& rect, COLORREF color) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) count += ColorRefAt(picture, x, y) == color ? 1 : 0;
  return count;
}

using engine_test::HostProc;

// A bare top-level window holding the common control under test.
class BareControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&init);
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = HostProc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"LvEditHandlersHost";
      return RegisterClassW(&wc);
    }();
    ASSERT_NE(atom, 0);
    engine_test::PrepareManager(manager_);
    host_ = CreateWindowExW(0, L"LvEditHandlersHost", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 420, 320, nullptr,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    if (handler_ != nullptr) {
      TacScrollWnd* doomed = handler_;
      DetachScrollHook(control_, true, false, doomed);
    }
    if (host_ != nullptr) DestroyWindow(host_);
  }

  HWND MakeControl(const wchar_t* className, DWORD style, int width = 300, int height = 200) {
    control_ = CreateWindowExW(WS_EX_CLIENTEDGE, className, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height,
                               host_, nullptr, GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(control_, nullptr);
    return control_;
  }

  TsSkinManager manager_;
  HWND host_ = nullptr;
  HWND control_ = nullptr;
  TacScrollWnd* handler_ = nullptr;
};

class ListViewHandlerTest : public BareControlTest {
protected:
  void SetUp() override {
    BareControlTest::SetUp();
    MakeControl(WC_LISTVIEWW, LVS_REPORT | WS_VSCROLL | WS_HSCROLL);
    const wchar_t* captions[] = {L"名称", L"大小", L"这是一个很长很长的状态标题"};
    const int widths[] = {110, 70, 60};
    for (int i = 0; i < 3; ++i) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.fmt = i == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
      column.cx = widths[i];
      column.pszText = const_cast<wchar_t*>(captions[i]);
      SendMessageW(control_, LVM_INSERTCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&column));
    }
    handler_ = static_cast<TacListViewWnd*>(MakeListViewWnd(control_, nullptr, &manager_, ""));
    ASSERT_NE(handler_, nullptr);
  }
  TacListViewWnd& List() { return *static_cast<TacListViewWnd*>(handler_); }

  void InsertRows(int count) {
    for (int i = 0; i < count; ++i) {
      std::wstring text = L"任务 " + std::to_wstring(i);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = text.data();
      SendMessageW(control_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  SCROLLINFO WindowBar(int kind) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(control_, kind, &info);
    return info;
  }
};

TEST_F(ListViewHandlerTest, SkinnedBarsFollowWideInsertsAndDeletes) {
  ASSERT_NE(List().HeaderWnd(), nullptr);
  InsertRows(60);
  const SCROLLINFO filled = WindowBar(SB_VERT);
  ASSERT_GT(filled.nMax, 0) << "the list did not grow a range";
  EXPECT_EQ(List().VBar->Info.nMax, filled.nMax);
  EXPECT_EQ(List().VBar->Info.nPage, filled.nPage);

  SendMessageW(control_, LVM_DELETEALLITEMS, 0, 0);
  const SCROLLINFO emptied = WindowBar(SB_VERT);
  EXPECT_EQ(List().VBar->Info.nMax, emptied.nMax);
  EXPECT_EQ(List().VBar->Info.nPage, emptied.nPage);
}

TEST_F(ListViewHandlerTest, DraggedThumbScrollsByWholeRows) {
  InsertRows(60);
  struct Step {
    int position, top;
  };
  for (const Step step : {Step{5, 5}, Step{9, 9}, Step{2, 2}, Step{2, 2}}) {
    SendMessageW(control_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), step.position);
    EXPECT_EQ(SendMessageW(control_, LVM_GETTOPINDEX, 0, 0), step.top) << "thumb at " << step.position;
  }
  // A drag ends; the next one starts from where the list stands.
  SendMessageW(control_, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  List().UpdateScrollInfo(false);
  SendMessageW(control_, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 4);
  EXPECT_EQ(SendMessageW(control_, LVM_GETTOPINDEX, 0, 0), 4);
}

// In list style the horizontal bar counts columns: a thumb dragged by some
// positions shows that column first, and the list view's own bar stands
// there too.
TEST_F(BareControlTest, ListStyleThumbDragScrollsByWholeColumns) {
  MakeControl(WC_LISTVIEWW, LVS_LIST | WS_HSCROLL, 300, 140);
  for (int row = 0; row < 120; ++row) {
    std::wstring text = L"\x6587\x4ef6 " + std::to_wstring(row);  // "文件 n"
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    SendMessageW(control_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Items per column: those left of the second column.
  POINT first{}, at{};
  SendMessageW(control_, LVM_GETITEMPOSITION, 0, reinterpret_cast<LPARAM>(&first));
  int perColumn = 1;
  while (perColumn < 120 && SendMessageW(control_, LVM_GETITEMPOSITION, WPARAM(perColumn), reinterpret_cast<LPARAM>(&at)) &&
         at.x == first.x)
    ++perColumn;
  ASSERT_LT(perColumn, 40);
  handler_ = static_cast<TacScrollWnd*>(MakeListViewWnd(control_, nullptr, &manager_, ""));
  ASSERT_NE(handler_, nullptr);
  handler_->UpdateScrollInfo(false);
  for (int position : {3, 1, 5}) {
    SendMessageW(control_, WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), position);
    EXPECT_EQ(SendMessageW(control_, LVM_GETTOPINDEX, 0, 0), position * perColumn) << "thumb at " << position;
    EXPECT_EQ(GetScrollPos(control_, SB_HORZ), position) << "thumb at " << position;
  }
}

// The horizontal thumb of a list-style list view dragged along its track,
// through the system's own bar of one list and the skinned bar of the same
// list beside it: both lists end showing the same first item.
TEST_F(BareControlTest, ListStyleThumbDragEndsAtTheSystemsFirstItem) {
  HWND lists[2] = {};
  for (int i = 0; i < 2; ++i) {
    lists[i] = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_LIST | WS_HSCROLL,
                               10, 10 + 150 * i, 300, 140, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int row = 0; row < 120; ++row) {
      std::wstring text = L"\x6587\x4ef6 " + std::to_wstring(row);  // "文件 n"
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = text.data();
      SendMessageW(lists[i], LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  HWND& plain = lists[0];
  control_ = lists[1];
  handler_ = static_cast<TacScrollWnd*>(MakeListViewWnd(control_, nullptr, &manager_, ""));
  ASSERT_NE(handler_, nullptr);
  handler_->UpdateScrollInfo(false);
  PumpFor(30);

  // Where a fraction of the track lies on each bar (screen), and where the
  // thumb's middle is.
  struct TTrack {
    RECT Bar;
    int Arrow, ThumbStart, ThumbLength;
  };
  auto trackOf = [&](HWND list) {
    TTrack t{};
    if (list == plain) {
      SCROLLBARINFO info{};
      info.cbSize = sizeof(info);
      EXPECT_TRUE(GetScrollBarInfo(list, OBJID_HSCROLL, &info));
      t = {info.rcScrollBar, info.dxyLineButton, int(info.rcScrollBar.left) + info.xyThumbTop,
           info.xyThumbBottom - info.xyThumbTop};
    } else {
      GetHScrollBarRect(*handler_, list, t.Bar);
      TacScrollBar* bar = GetScrollBarOfWindow(list, SB_HORZ);
      bar->ReadInfo();
      t.Arrow = GetBarMetric(*bar, 0, false);
      GetThumbGeometry(*bar, t.Bar, t.ThumbLength, t.ThumbStart);
    }
    return t;
  };
  auto drag = [&](HWND list, int percent) {
    const TTrack t = trackOf(list);
    const int y = (t.Bar.top + t.Bar.bottom) / 2;
    const POINT press{t.ThumbStart + t.ThumbLength / 2, y};
    const int track = t.Bar.right - t.Bar.left - 2 * t.Arrow - t.ThumbLength;
    // The ends of the track are passed: the thumb stops there.
    POINT to{percent == 0     ? t.Bar.left
             : percent == 100 ? t.Bar.right - 1
                              : t.Bar.left + t.Arrow + t.ThumbLength / 2 + track * percent / 100,
             y};
    ScreenToClient(list, &to);
    // The system's bar takes the move and the release from the queue in its
    // own loop inside the press: they are posted first.
    SetCursorPos(press.x, press.y);
    PostMessageW(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(short(to.x), short(to.y)));
    PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(short(to.x), short(to.y)));
    SendMessageW(list, WM_NCLBUTTONDOWN, HTHSCROLL, MAKELPARAM(press.x, press.y));
    PumpFor(60);
  };
  for (int percent : {100, 40, 0, 70}) {
    for (HWND list : lists) drag(list, percent);
    const LRESULT system = SendMessageW(plain, LVM_GETTOPINDEX, 0, 0);
    EXPECT_EQ(SendMessageW(control_, LVM_GETTOPINDEX, 0, 0), system) << "dragged to " << percent << "%";
    EXPECT_EQ(GetScrollPos(control_, SB_HORZ), GetScrollPos(plain, SB_HORZ)) << "dragged to " << percent << "%";
    if (percent == 100) {
      EXPECT_GT(system, 0) << "the system's drag did not scroll";
    }
  }
  DestroyWindow(plain);
}

TEST_F(ListViewHandlerTest, SortedColumnShowsTheSkinsArrow) {
  HWND header = List().HeaderWnd();
  ASSERT_NE(header, nullptr);
  RECT client{}, first{};
  GetClientRect(header, &client);
  Header_GetItemRect(header, 0, &first);
  auto paint = [&](int sort, const std::string& name) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, 0, &item);
    item.fmt = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | sort;
    Header_SetItem(header, 0, &item);
    return PaintToPicture(client.right, client.bottom, name, [&](HDC dc) { List().PaintHeader(dc); });
  };
  const RgbaImage plain = paint(0, "header-unsorted");
  const RgbaImage down = paint(HDF_SORTDOWN, "header-sort-down");
  const RgbaImage up = paint(HDF_SORTUP, "header-sort-up");
  auto differing = [&](const RgbaImage& a, const RgbaImage& b, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += ColorRefAt(a, x, y) != ColorRefAt(b, x, y) ? 1 : 0;
    return n;
  };
  const RECT inFirst{first.left, 0, first.right, client.bottom};
  const RECT rest{first.right, 0, client.right, client.bottom};
  EXPECT_GT(differing(plain, down, inFirst), 6) << "no arrow";
  EXPECT_GT(differing(down, up, inFirst), 6) << "the same arrow both ways";
  EXPECT_EQ(differing(plain, up, rest), 0);
}

// On the screen too, the header item shows the arrow its format asks for, one
// for each direction.
TEST_F(ListViewHandlerTest, TheHeaderOnScreenShowsTheSortArrowItsItemAsksFor) {
  HWND header = List().HeaderWnd();
  ASSERT_NE(header, nullptr);
  RECT first{};
  Header_GetItemRect(header, 0, &first);
  auto shot = [&](int sort, const char* name) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, 0, &item);
    item.fmt = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | sort;
    Header_SetItem(header, 0, &item);
    RedrawWindow(header, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpFor(100);
    RgbaImage picture = CaptureScreenOver(header);
    WritePng(picture, std::string("/tmp/i25-edits-screen-") + name + ".png");
    return picture;
  };
  const RgbaImage plain = shot(0, "unsorted");
  const RgbaImage down = shot(HDF_SORTDOWN, "sort-down");
  const RgbaImage up = shot(HDF_SORTUP, "sort-up");
  ASSERT_GE(plain.width, first.right);
  auto differing = [&](const RgbaImage& a, const RgbaImage& b) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = first.left; x < first.right; ++x) n += ColorRefAt(a, x, y) != ColorRefAt(b, x, y) ? 1 : 0;
    return n;
  };
  EXPECT_GT(differing(plain, down), 6) << "no arrow";
  EXPECT_GT(differing(down, up), 6) << "the same arrow both ways";
}

TEST_F(ListViewHandlerTest, HeaderIsPaintedFromTheSkinWithHotAndPressedItems) {
  HWND header = List().HeaderWnd();
  ASSERT_NE(header, nullptr);
  RECT client{};
  GetClientRect(header, &client);
  const int width = client.right, height = client.bottom;
  ASSERT_GT(height, 4);

  auto paint = [&](const std::string& name) {
    return PaintToPicture(width, height, name, [&](HDC dc) { List().PaintHeader(dc); });
  };
  const RgbaImage normal = paint("header-normal");

  // What the section paints for one item in each state, the same size as the
  // empty rest right of the last column (240 .. width).
  const TsGeneralData* section = nullptr;
  int index = manager_.FindSectionIndex("COLHEADER");
  if (!manager_.IsValidSectionIndex(index)) index = manager_.FindSectionIndex("BUTTON");
  ASSERT_TRUE(manager_.IsValidSectionIndex(index));
  section = &manager_.SectionTable()[size_t(index)];
  ASSERT_GT(width, 250);

  // Nothing of the key colour is left: every pixel was painted.
  EXPECT_EQ(CountColor(normal, client, RGB(255, 0, 255)), 0);
  // The empty rest is the section's normal face (the middle of its first
  // column of pixels past the last item matches the painted section).
  Bitmap32 rest(width - 240, height);
  PaintSectionByName(rest, "COLHEADER", "BUTTON", clWindow, &manager_, 0);
  const std::uint32_t restPixel = rest.Pixel((width - 240) / 2, height / 2);
  EXPECT_EQ(ColorRefAt(normal, 240 + (width - 240) / 2, height / 2),
            RGB((restPixel >> 16) & 0xFF, (restPixel >> 8) & 0xFF, restPixel & 0xFF));

  // Captions are written in the section's font colour inside their item
  // and stop short of its right edge (the long one is cut with an ellipsis).
  const COLORREF font = ColorToRGB(section->FontColor[0]);
  EXPECT_GT(CountColor(normal, RECT{4, 0, 106, height}, font), 5) << "first caption";
  EXPECT_GT(CountColor(normal, RECT{180, 0, 236, height}, font), 5) << "long caption";
  EXPECT_EQ(CountColor(normal, RECT{237, 0, 240, height}, font), 0) << "long caption runs over its item";

  // The hot item (the mouse over the second column) is painted in the hot
  // state, the others stay as they were.
  RECT second{};
  Header_GetItemRect(header, 1, &second);
  POINT over{(second.left + second.right) / 2, height / 2};
  ClientToScreen(header, &over);
  SendMessageW(header, WM_NCHITTEST, 0, MAKELPARAM(over.x, over.y));
  EXPECT_EQ(List().HotColumn, 1);
  List().PressedColumn = -1;
  const RgbaImage hot = paint("header-hot");
  int changedInSecond = 0, changedElsewhere = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool differs = ColorRefAt(hot, x, y) != ColorRefAt(normal, x, y);
      (x >= second.left && x < second.right ? changedInSecond : changedElsewhere) += differs ? 1 : 0;
    }
  if (section->States > 1) {
    EXPECT_GT(changedInSecond, 0);
  }
  EXPECT_EQ(changedElsewhere, 0);

  // Pressing it moves its caption by one pixel down and right.
  List().PressedColumn = 1;
  const RgbaImage pressed = paint("header-pressed");
  int pressedFont = 0;
  for (int y = 0; y < height; ++y)
    for (int x = second.left; x < second.right; ++x) pressedFont += ColorRefAt(pressed, x, y) != ColorRefAt(hot, x, y);
  EXPECT_GT(pressedFont, 0);

  // A mouse moving over the list itself leaves no header item hot.
  SendMessageW(control_, WM_NCHITTEST, 0, 0);
  EXPECT_EQ(List().HotColumn, -1);
  EXPECT_EQ(List().PressedColumn, -1);
}

// A list view printed whole (as the animations print windows) holds the
// skin's frame and, inside it, the header as the skin draws it.
// A header item wider than any picture the skin can make: the skin's failure
// is reported to nobody, the header's paint is over (not asked for again)
// and the header keeps its skin for the next paint.
TEST_F(ListViewHandlerTest, AHeaderTheSkinCannotPaintReportsNothing) {
  HWND header = List().HeaderWnd();
  ASSERT_NE(header, nullptr);
  HDITEMW wide{};
  wide.mask = HDI_WIDTH;
  wide.cxy = 70000;
  SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&wide));
  RECT item{};
  SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  ASSERT_GT(item.right - item.left, Bitmap32::MaxSide);
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  InvalidateRect(header, nullptr, FALSE);
  SendMessageW(header, WM_PAINT, 0, 0);
  Application->OnException = saved;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FALSE(GetUpdateRect(header, nullptr, FALSE)) << "the paint is asked for again";
  EXPECT_EQ(List().HeaderWnd(), header);
}

TEST_F(ListViewHandlerTest, PrintedListViewHoldsTheSkinnedFrameAndHeader) {
  InsertRows(60);
  RECT window{};
  GetWindowRect(control_, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const RgbaImage printed = PaintToPicture(width, height, "list-printed", [&](HDC dc) {
    SendMessageW(control_, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_OWNED);
  });
  RECT all{0, 0, width, height};
  EXPECT_EQ(CountColor(printed, all, RGB(255, 0, 255)), 0) << "parts left unpainted";

  RECT header{};
  GetWindowRect(List().HeaderWnd(), &header);
  const int headerHeight = header.bottom - header.top;
  ASSERT_GT(headerHeight, 4);
  const RgbaImage alone = PaintToPicture(header.right - header.left, headerHeight, "header-alone",
                                         [&](HDC dc) { List().PaintHeader(dc); });
  // The header's picture sits at its place inside the printed frame.
  const int dx = header.left - window.left, dy = header.top - window.top;
  int differ = 0;
  for (int y = 0; y < headerHeight; ++y)
    for (int x = 0; x < alone.width; ++x) differ += ColorRefAt(printed, dx + x, dy + y) != ColorRefAt(alone, x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

TEST_F(BareControlTest, TreeViewErasesInTheSectionColourOrTheWindowColourInDialogs) {
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "in a dialog" : "on its own");
    MakeControl(WC_TREEVIEWW, WS_VSCROLL, 120, 90);
    InitializingDialogControls = dialog;
    handler_ = static_cast<TacScrollWnd*>(MakeTreeViewWnd(control_, nullptr, &manager_, ""));
    InitializingDialogControls = false;
    ASSERT_NE(handler_, nullptr);
    const int index = manager_.FindSectionIndex("EDIT");
    ASSERT_TRUE(manager_.IsValidSectionIndex(index));
    const COLORREF expected =
        dialog ? ColorToRGB(clWindow) : ColorToRGB(manager_.SectionTable()[size_t(index)].Color);
    RECT client{};
    GetClientRect(control_, &client);
    const RgbaImage erased = PaintToPicture(client.right, client.bottom, dialog ? "tree-dialog" : "tree", [&](HDC dc) {
      SendMessageW(control_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    });
    EXPECT_EQ(CountColor(erased, client, expected), client.right * client.bottom);
    TacScrollWnd* doomed = handler_;
    handler_ = nullptr;
    DetachScrollHook(control_, true, false, doomed);
    DestroyWindow(control_);
  }
}

// Text put into a bare list box or multi-line edit reaches the skinned bar at
// once, as the control's own bar shows it.
TEST_F(BareControlTest, ListBoxAndEditChangesReachTheSkinnedBar) {
  std::wstring many;
  for (int i = 0; i < 40; ++i) many += L"第 " + std::to_wstring(i) + L" 行\r\n";
  struct Step {
    const char* name;
    UINT message;
    WPARAM wParam;
    const wchar_t* text;  // lParam
    int repeat;
  };
  struct Case {
    const wchar_t* className;
    DWORD style;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {L"LISTBOX", LBS_NOTIFY | WS_VSCROLL,
       {{"added", LB_ADDSTRING, 0, L"任务", 40},
        {"scrolled", LB_SETTOPINDEX, 25, nullptr, 1},
        {"one deleted", LB_DELETESTRING, 0, nullptr, 1},
        {"emptied", LB_RESETCONTENT, 0, nullptr, 1}}},
      {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL,
       {{"text set", WM_SETTEXT, 0, many.c_str(), 1},
        {"text replaced", EM_REPLACESEL, FALSE, L"第一行\r\n第二行\r\n", 10},
        {"text cleared", WM_SETTEXT, 0, L"", 1}}},
  };
  for (const Case& c : cases) {
    MakeControl(c.className, c.style, 200, 120);
    handler_ = static_cast<TacScrollWnd*>(MakeEditWnd(control_, nullptr, &manager_, ""));
    ASSERT_NE(handler_, nullptr);
    for (const Step& step : c.steps) {
      for (int i = 0; i < step.repeat; ++i)
        SendMessageW(control_, step.message, step.wParam, reinterpret_cast<LPARAM>(step.text));
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      GetScrollInfo(control_, SB_VERT, &info);
      EXPECT_EQ(handler_->VBar->Info.nMax, info.nMax) << step.name;
      EXPECT_EQ(handler_->VBar->Info.nPage, info.nPage) << step.name;
      EXPECT_EQ(handler_->VBar->Info.nPos, info.nPos) << step.name;
    }
    TacScrollWnd* doomed = handler_;
    handler_ = nullptr;
    DetachScrollHook(control_, true, false, doomed);
    DestroyWindow(control_);
  }
}

// An edit of the framework on a form.
class EditHandlerTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_test::PrepareManager(manager_);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(0, 0, 300, 200);
    edit_ = new TEdit(form_.get());
    edit_->SetParent(form_.get());
    edit_->SetBounds(10, 10, 160, 24);
    edit_->SetColor(clWindow);
    edit_->Font().SetColor(clWindowText);
    form_->Show();
    data_ = std::make_unique<TsCommonData>(edit_, true);
    data_->SetSkinManager(&manager_);
  }
  void TearDown() override {
    if (handler_ != nullptr) DetachScrollHook(edit_->Handle(), true, false, handler_);
    form_.reset();
  }
  TacEditWnd& Make() {
    handler_ = static_cast<TacScrollWnd*>(MakeEditWnd(edit_->Handle(), data_.get(), &manager_, ""));
    EXPECT_NE(handler_, nullptr);
    return *static_cast<TacEditWnd*>(handler_);
  }
  const TsGeneralData& Edit() {
    const int index = manager_.FindSectionIndex("EDIT");
    EXPECT_TRUE(manager_.IsValidSectionIndex(index));
    return manager_.SectionTable()[size_t(index)];
  }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TEdit* edit_ = nullptr;
  std::unique_ptr<TsCommonData> data_;
  TacScrollWnd* handler_ = nullptr;
};

TEST_F(EditHandlerTest, TakesTheSectionColoursAndGivesThemBack) {
  TacEditWnd& handler = Make();
  EXPECT_EQ(data_->SkinSection(), "EDIT");
  handler.ApplySkinColors();
  EXPECT_EQ(edit_->Color(), data_->GetBackgroundColor(0, edit_->Handle()));
  EXPECT_EQ(edit_->Font().Color(), Edit().FontColor[0]);
  EXPECT_FALSE(data_->PaintLocked);
  EXPECT_FALSE(handler.PreventStyleChange);

  handler.RestoreOriginalColors();
  EXPECT_EQ(edit_->Color(), clWindow);
  EXPECT_EQ(edit_->Font().Color(), clWindowText);
}

// Switching skins recolours the edit from the new skin's section; taking the
// skin off gives the edit its own colours back.
TEST_F(EditHandlerTest, ANewSkinRecoloursAndRemovingTheSkinGivesColoursBack) {
  TacEditWnd& handler = Make();
  handler.ApplySkinColors();
  const TColor internalFont = edit_->Font().Color();
  manager_.SetSkinName("Lumivarta Dark");
  ASSERT_EQ(manager_.SkinName(), "Lumivarta Dark");
  ASSERT_NE(Edit().FontColor[0], internalFont) << "the two skins' edits look alike";
  SendSkinCommand(edit_->Handle(), SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_EQ(edit_->Font().Color(), Edit().FontColor[0]);
  EXPECT_EQ(edit_->Color(), data_->GetBackgroundColor(0, edit_->Handle()));

  SendSkinCommand(edit_->Handle(), SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(&manager_));
  EXPECT_EQ(edit_->Color(), clWindow);
  EXPECT_EQ(edit_->Font().Color(), clWindowText);
}

// A hook that unbinds the edit's handler as soon as the edit's font changes,
// as a control whose font change recreates or unskins it does.
class TUnhookOnFontChange : public TWindowHook {
public:
  explicit TUnhookOnFontChange(TacScrollWnd*& handler) : handler_(handler) {}

protected:
  void HookProc(TMessage& message) override {
    if (message.Msg == CM_FONTCHANGED && handler_ != nullptr && !handler_->Unhooked) {
      TacScrollWnd* keep = handler_;
      DetachScrollHook(keep->Wnd, false, false, keep);
    }
    CallPrevious(message);
  }

private:
  TacScrollWnd*& handler_;
};

TEST_F(EditHandlerTest, HandlerUnhookedWhileColouringLeavesTheControlPainting) {
  TacEditWnd& handler = Make();
  edit_->Font().SetColor(clWindowText);  // the skin's colour is yet to come
  TUnhookOnFontChange unhook(handler_);
  unhook.Attach(edit_);
  handler.ApplySkinColors();
  EXPECT_TRUE(handler.Unhooked);
  // The control's skin state is not left updating (it would never paint
  // again) and the handler is not left refusing its next colouring.
  EXPECT_FALSE(data_->PaintLocked);
  EXPECT_FALSE(handler.PreventStyleChange);
  unhook.Detach();
}

// Pixels of the captured control: how many are the key colour, how many
// differ from its unskinned twin in the frame ring and in the vertical bar,
// and how many dark text pixels its client shows.
struct TShotCompare {
  int Key = 0, FrameDiffers = 0, BarDiffers = 0, Text = 0;
};

TShotCompare CompareShots(const RgbaImage& skinned, const RgbaImage& plain, int frame, int bar) {
  TShotCompare c;
  const int w = std::min(skinned.width, plain.width), h = std::min(skinned.height, plain.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF p = ColorRefAt(skinned, x, y);
      c.Key += p == RGB(255, 0, 255) ? 1 : 0;
      const bool differs = p != ColorRefAt(plain, x, y);
      const bool ring = x < frame || y < frame || x >= w - frame || y >= h - frame;
      if (ring) c.FrameDiffers += differs ? 1 : 0;
      if (!ring && x >= w - frame - bar && y < h - frame - bar) c.BarDiffers += differs ? 1 : 0;
      if (!ring && x < w - frame - bar && GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 96) ++c.Text;
    }
  return c;
}

// Framework controls skinned on a form of the test's size.
using EditHandlersPaintTest = engine_test::FormControlsTest;
using EditHandlersOnFormsTest = engine_test::FormControlsTest;

// A framework memo on a form and a bare list view, each beside an unskinned
// twin: the skinned one shows the skin's frame and bar, never the key
// colour, and its text as before.
TEST_F(EditHandlersPaintTest, SkinnedControlsShowTheSkinsFrameAndBarsAndTheirText) {
  form_.SetBounds(0, 0, 480, 300);
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += "\xE7\xAC\xAC " + std::to_string(i) + " \xE8\xA1\x8C\r\n";  // "第 n 行"
  TMemo* memos[2] = {new TMemo(&form_), new TMemo(&form_)};
  for (int i = 0; i < 2; ++i) {
    memos[i]->SetParent(&form_);
    memos[i]->SetBounds(10 + 230 * i, 10, 200, 120);
    memos[i]->SetScrollBars(TScrollStyle::ssVertical);
    memos[i]->SetText(lines);
  }
  form_.Show();
  HWND lists[2] = {};
  for (int i = 0; i < 2; ++i) {
    lists[i] = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | WS_VSCROLL,
                               10 + 230 * i, 140, 200, 120, form_.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 150;
    column.pszText = const_cast<wchar_t*>(L"任务");
    SendMessageW(lists[i], LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int row = 0; row < 30; ++row) {
      std::wstring text = L"第 " + std::to_wstring(row) + L" 个文件";
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = text.data();
      SendMessageW(lists[i], LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  TacMainWnd* memoHandler = skinned_.Skin(*memos[0], MakeEditWnd);
  TacMainWnd* listHandler = MakeListViewWnd(lists[0], nullptr, &manager_, "");
  ASSERT_NE(memoHandler, nullptr);
  ASSERT_NE(listHandler, nullptr);
  RedrawWindow(form_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(200);

  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  struct Pair {
    const char* name;
    HWND skinned, plain;
  };
  for (const Pair pair : {Pair{"memo", memos[0]->Handle(), memos[1]->Handle()}, Pair{"list", lists[0], lists[1]}}) {
    SCOPED_TRACE(pair.name);
    const RgbaImage skinned = CaptureWindow(pair.skinned);
    const RgbaImage plain = CaptureWindow(pair.plain);
    ASSERT_GT(skinned.width, 0);
    WritePng(skinned, std::string("/tmp/i25-edits-") + pair.name + "-skinned.png");
    WritePng(plain, std::string("/tmp/i25-edits-") + pair.name + "-plain.png");
    const TShotCompare c = CompareShots(skinned, plain, 2, bar);
    const TShotCompare twin = CompareShots(plain, plain, 2, bar);
    EXPECT_EQ(c.Key, 0);
    EXPECT_GT(c.FrameDiffers, 0) << "the frame is the system's";
    EXPECT_GT(c.BarDiffers, 0) << "the bar is the system's";
    EXPECT_GT(c.Text, twin.Text / 2) << "the text is gone";
  }
  auto* doomed = static_cast<TacScrollWnd*>(listHandler);
  DetachScrollHook(lists[0], true, false, doomed);
}

// On a skinned form whose manager lists the framework's edits, memos and
// list boxes, the control adapter gives each an edit handler, and each takes
// its section's colours and shows the skin's frame.
TEST(EditHandlersOnForms, ListedFrameworkControlsGetEditHandlers) {
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  RegisterControlAdapter();
  TWindowSkinNotices notices;
  TsSkinManager manager(&notices);
  engine_test::PrepareManager(manager);
  manager.SetIsDefault(true);
  manager.SetThirdParty(TThirdPartyKind::Edits, "TEdit\nTMemo\nTListBox");
  {
    TForm form(nullptr);
    form.SetBounds(0, 0, 420, 260);
    auto* edit = new TEdit(&form);
    auto* memo = new TMemo(&form);
    auto* list = new TListBox(&form);
    TWinControl* controls[] = {edit, memo, list};
    for (int i = 0; i < 3; ++i) {
      controls[i]->SetParent(&form);
      controls[i]->SetBounds(10 + 135 * i, 10, 125, i == 0 ? 24 : 150);
    }
    edit->SetText("\xE6\x96\x87\xE4\xBB\xB6");  // "文件"
    memo->SetScrollBars(TScrollStyle::ssVertical);
    for (int i = 0; i < 30; ++i) list->Items().Add("\xE4\xBB\xBB\xE5\x8A\xA1 " + std::to_string(i));  // "任务 n"
    form.Show();
    form.HandleNeeded();
    auto* provider = new TsSkinProvider(&form);
    provider->CreateAdapter();
    PumpFor(200);
    const int index = manager.FindSectionIndex("EDIT");
    ASSERT_TRUE(manager.IsValidSectionIndex(index));
    for (TWinControl* control : controls) {
      SCOPED_TRACE(control->ClassName());
      TacMainWnd* handler = GetMessageHook(control->Handle());
      ASSERT_NE(handler, nullptr);
      EXPECT_EQ(std::string(handler->ClassName()), "TacEditWnd");
      EXPECT_EQ(control->Font().Color(), manager.SectionTable()[size_t(index)].FontColor[0]);
    }
    RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(100);
    const RgbaImage shot = CaptureWindow(form.Handle());
    WritePng(shot, "/tmp/i25-edits-form.png");
    RECT all{0, 0, shot.width, shot.height};
    EXPECT_EQ(CountColor(shot, all, RGB(255, 0, 255)), 0);
  }
  manager.SetIsDefault(false);
  ControlAdapterFactory() = savedFactory;
}

// A grid of the kind the grid handler colours: it publishes the grid
// colours by name (no ControlLook group) and a DataSource.
class TTestGrid : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  LV_CLASS_PUBLISHED(TTestGrid, TCustomControl)
  TColor FixedColor() const { return fixed_; }
  void SetFixedColor(TColor value) { fixed_ = value; }
  TColor FooterColor() const { return footer_; }
  void SetFooterColor(TColor value) { footer_ = value; }
  TColor TitleColor() const { return title_; }
  void SetTitleColor(TColor value) { title_ = value; }
  TColor GridLineColor() const { return line_; }
  void SetGridLineColor(TColor value) { line_ = value; }
  TFont& TitleFont() { return titleFont_; }
  int DataSource() const { return 1; }
  void SetDataSource(int) {}
  std::vector<int> VerticalRequests;

protected:
  void WndProc(TMessage& message) override {
    if (message.Msg == WM_VSCROLL) VerticalRequests.push_back(LOWORD(message.WParam));
    TCustomControl::WndProc(message);
  }

private:
  TColor fixed_ = clBtnFace, footer_ = 0x123456, title_ = 0x654321, line_ = 0x0A0B0C;
  TFont titleFont_;
};

std::vector<TPublishedProperty> TTestGrid::PublishedProperties() {
  return {IntegerProperty("FixedColor", &TTestGrid::FixedColor, &TTestGrid::SetFixedColor),
          IntegerProperty("FooterColor", &TTestGrid::FooterColor, &TTestGrid::SetFooterColor),
          IntegerProperty("TitleColor", &TTestGrid::TitleColor, &TTestGrid::SetTitleColor),
          IntegerProperty("GridLineColor", &TTestGrid::GridLineColor, &TTestGrid::SetGridLineColor),
          ObjectProperty("TitleFont", &TTestGrid::TitleFont),
          IntegerProperty("DataSource", &TTestGrid::DataSource, &TTestGrid::SetDataSource)};
}

TEST_F(EditHandlersOnFormsTest, GridTakesTheSkinsColoursByNameAndHearsWhereAScrollEnded) {
  form_.SetBounds(0, 0, 300, 200);
  auto* grid = new TTestGrid(&form_);
  grid->SetParent(&form_);
  grid->SetBounds(10, 10, 200, 120);
  grid->TitleFont().SetColor(0x00AA00);
  form_.Show();
  TacMainWnd* made = skinned_.Skin(*grid, MakeGridWnd);
  ASSERT_NE(made, nullptr);
  made->ApplySkinColors();
  EXPECT_EQ(grid->FixedColor(), manager_.GetGlobalColor());
  EXPECT_EQ(grid->FooterColor(), manager_.GetGlobalColor());
  EXPECT_EQ(grid->TitleColor(), manager_.GetGlobalColor());
  EXPECT_EQ(grid->TitleFont().Color(), manager_.GetGlobalFontColor());
  EXPECT_EQ(grid->GridLineColor(), 0x0A0B0C) << "line colours belong to the ControlLook group";

  // A data-aware grid hears where a vertical scroll ended.
  SendMessageW(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_EQ(grid->VerticalRequests, (std::vector<int>{SB_THUMBPOSITION, SB_ENDSCROLL}));

  made->RestoreOriginalColors();
  EXPECT_EQ(grid->FixedColor(), clBtnFace);
  EXPECT_EQ(grid->FooterColor(), 0x123456);
  EXPECT_EQ(grid->TitleColor(), 0x654321);
  EXPECT_EQ(grid->TitleFont().Color(), 0x00AA00);
}

TEST_F(EditHandlersOnFormsTest, EmptyFrameworkListBoxHasNoTopItem) {
  auto* list = new TListBox(&form_);
  list->SetParent(&form_);
  list->SetBounds(10, 10, 120, 100);
  form_.Show();
  ASSERT_NE(skinned_.Skin(*list, MakeEditWnd), nullptr);
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETTOPINDEX, 0, 0), -1);
  list->Items().Add("a");
  EXPECT_EQ(SendMessageW(list->Handle(), LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace

namespace {

// An edit, a list box or a tree view that has the focus shows its section's
// hot frame; once the focus moves on to the next control of its kind, that
// one is hot and the first looks as before.
TEST(EditHandlersPaint, TheFocusedControlShowsTheHotFrame) {
  struct Case {
    const char* name;
    std::function<TWinControl*(TForm&)> make;
    TacMainWnd* (*handler)(HWND, TsCommonData*, TsSkinManager*, const std::string&);
  };
  const Case cases[] = {
      {"edit",
       [](TForm& form) {
         auto* edit = new TEdit(&form);
         edit->SetParent(&form);
         edit->SetText("\xE6\x96\x87\xE4\xBB\xB6");  // "文件"
         return edit;
       },
       MakeEditWnd},
      {"list box",
       [](TForm& form) {
         auto* list = new TListBox(&form);
         list->SetParent(&form);
         list->Items().Add("\xE7\xAC\xAC 1 \xE9\xA1\xB9");  // "第 1 项"
         return list;
       },
       MakeEditWnd},
      {"tree view",
       [](TForm& form) {
         auto* tree = new TSettingsTreeView(&form);
         tree->SetParent(&form);
         tree->SetTabStop(true);
         tree->Add(nullptr, "\xE8\xA7\x86\xE9\xA2\x91");  // "视频"
         return tree;
       },
       MakeTreeViewWnd},
  };
  TsSkinManager manager;
  engine_test::PrepareManager(manager);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 420, 120);
    TWinControl* controls[] = {c.make(form), c.make(form)};
    for (int i = 0; i < 2; ++i) controls[i]->SetBounds(10 + 200 * i, 10, 180, 60);
    form.Show();
    std::vector<std::unique_ptr<TsCommonData>> data;
    std::vector<TacMainWnd*> handlers;
    for (TWinControl* control : controls) {
      data.push_back(std::make_unique<TsCommonData>(control, true));
      data.back()->SetSkinManager(&manager);
      handlers.push_back(c.handler(control->Handle(), data.back().get(), &manager, ""));
      ASSERT_NE(handlers.back(), nullptr);
    }
    ASSERT_TRUE(HasStateImages(data[0].get())) << "the skin's section has a hot look";
    // The form is shot whole (a child shot alone would take the focus away).
    auto shoot = [&](const std::string& name) {
      PumpFor(100);
      const RgbaImage shot = CaptureWindow(form.Handle());
      WritePng(shot, std::string("focus-") + c.name + "-" + name + ".png");
      return shot;
    };
    // Whether a pixel of the control's frame ring (2 pixels wide, its
    // rounded corners left out) differs between two shots.
    auto frameDiffers = [&](const RgbaImage& a, const RgbaImage& b, TWinControl* control) {
      RECT formRect{}, r{};
      GetWindowRect(form.Handle(), &formRect);
      GetWindowRect(control->Handle(), &r);
      OffsetRect(&r, -formRect.left, -formRect.top);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          const bool ring = x < r.left + 2 || y < r.top + 2 || x >= r.right - 2 || y >= r.bottom - 2;
          const bool corner = (x < r.left + 4 || x >= r.right - 4) && (y < r.top + 4 || y >= r.bottom - 4);
          if (ring && !corner && ColorRefAt(a, x, y) != ColorRefAt(b, x, y)) return true;
        }
      return false;
    };
    SetFocus(nullptr);
    // The first look the handlers paint, frame and all.
    RedrawWindow(form.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const RgbaImage cold = shoot("cold");
    ASSERT_GT(cold.width, 0);
    controls[0]->SetFocus();
    const RgbaImage first = shoot("first-focused");
    controls[1]->SetFocus();
    ASSERT_EQ(GetFocus(), controls[1]->Handle());
    const RgbaImage second = shoot("second-focused");
    EXPECT_TRUE(frameDiffers(first, cold, controls[0])) << "the focused control's frame is not hot";
    EXPECT_FALSE(frameDiffers(first, cold, controls[1]));
    EXPECT_TRUE(frameDiffers(second, cold, controls[1])) << "the focused control's frame is not hot";
    EXPECT_FALSE(frameDiffers(second, cold, controls[0])) << "the control left stays hot";
    for (size_t i = 0; i < handlers.size(); ++i) {
      auto* doomed = static_cast<TacScrollWnd*>(handlers[i]);
      DetachScrollHook(controls[i]->Handle(), true, false, doomed);
    }
  }
}

// A framework edit and list box, and a bare tree view and list view, disabled
// show the skin's frame faded toward what lies behind them, and their own
// frame again once enabled.
TEST_F(EditHandlersPaintTest, DisabledControlsShowTheDisabledLook) {
  form_.SetBounds(0, 0, 420, 400);
  auto* edit = new TEdit(&form_);
  auto* list = new TListBox(&form_);
  TWinControl* controls[] = {edit, list};
  for (int i = 0; i < 2; ++i) {
    controls[i]->SetParent(&form_);
    controls[i]->SetBounds(10 + 200 * i, 10, 180, i == 0 ? 24 : 150);
  }
  edit->SetText("\xE6\x96\x87\xE4\xBB\xB6");  // "文件"
  for (int i = 0; i < 30; ++i) list->Items().Add("\xE7\xAC\xAC " + std::to_string(i) + " \xE9\xA1\xB9");  // "第 n 项"
  form_.Show();
  for (TWinControl* control : controls) ASSERT_NE(skinned_.Skin(*control, MakeEditWnd), nullptr);
  INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&init);
  auto bare = [&](const wchar_t* className, DWORD style, int left) {
    return CreateWindowExW(WS_EX_CLIENTEDGE, className, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | style, left, 180,
                           180, 150, form_.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
  };
  HWND tree = bare(WC_TREEVIEWW, TVS_HASLINES | TVS_HASBUTTONS, 10);
  HWND view = bare(WC_LISTVIEWW, LVS_REPORT, 210);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(view, nullptr);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.cx = 140;
  column.pszText = const_cast<wchar_t*>(L"任务");
  SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  for (int i = 0; i < 30; ++i) {
    std::wstring text = L"第 " + std::to_wstring(i) + L" 项";
    TVINSERTSTRUCTW node{};
    node.hParent = TVI_ROOT;
    node.hInsertAfter = TVI_LAST;
    node.item.mask = TVIF_TEXT;
    node.item.pszText = text.data();
    SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&node));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = text.data();
    SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  TacMainWnd* bareHandlers[] = {MakeTreeViewWnd(tree, nullptr, &manager_, ""),
                                MakeListViewWnd(view, nullptr, &manager_, "")};
  for (TacMainWnd* handler : bareHandlers) ASSERT_NE(handler, nullptr);
  auto shoot = [&](HWND window, const std::string& name) {
    RedrawWindow(form_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(150);
    const RgbaImage shot = CaptureWindow(window);
    WritePng(shot, "edits-disabled-" + name + ".png");
    return shot;
  };
  struct Case {
    const char* name;
    HWND window;
    std::function<void(bool)> enable;
  };
  const Case cases[] = {
      {"edit", edit->Handle(), [&](bool on) { edit->SetEnabled(on); }},
      {"list", list->Handle(), [&](bool on) { list->SetEnabled(on); }},
      {"tree", tree, [&](bool on) { EnableWindow(tree, on); }},
      {"list-view", view, [&](bool on) { EnableWindow(view, on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const int bar = c.window == edit->Handle() ? 0 : GetSystemMetrics(SM_CXVSCROLL);
    const RgbaImage enabled = shoot(c.window, name + "-enabled");
    c.enable(false);
    const RgbaImage disabled = shoot(c.window, name + "-disabled");
    c.enable(true);
    const RgbaImage again = shoot(c.window, name + "-enabled-again");
    ASSERT_GT(enabled.width, 0);
    const TShotCompare faded = CompareShots(disabled, enabled, 2, bar);
    const TShotCompare back = CompareShots(again, enabled, 2, bar);
    EXPECT_EQ(faded.Key, 0);
    // Most of the frame ring changes (the corners may show the parent in both).
    const int ring = 2 * 2 * (enabled.width + enabled.height) - 16;
    EXPECT_GT(faded.FrameDiffers, ring / 2) << "the frame keeps its enabled look";
    EXPECT_EQ(back.FrameDiffers, 0) << "enabled again, the frame stays faded";
  }
  for (TacMainWnd* handler : bareHandlers) {
    auto* doomed = static_cast<TacScrollWnd*>(handler);
    DetachScrollHook(doomed->Wnd, true, false, doomed);
  }
}

// A framework tree that draws itself (its advanced custom drawing assigned)
// keeps its own erasing, in its own colour; any other is erased by the skin.
TEST_F(EditHandlersPaintTest, ATreeThatDrawsItselfKeepsItsOwnErasing) {
  form_.SetBounds(0, 0, 300, 200);
  auto* tree = new TSettingsTreeView(&form_);
  tree->SetParent(&form_);
  tree->SetBounds(10, 10, 160, 120);
  tree->Add(nullptr, "\xE8\xA7\x86\xE9\xA2\x91");  // "视频"
  form_.Show();
  TacMainWnd* handler = skinned_.Skin(*tree, MakeTreeViewWnd);
  ASSERT_NE(handler, nullptr);
  const int index = manager_.FindSectionIndex("EDIT");
  ASSERT_TRUE(manager_.IsValidSectionIndex(index));
  const COLORREF own = RGB(0, 0, 200);
  for (const bool drawsItself : {true, false}) {
    SCOPED_TRACE(drawsItself ? "draws itself" : "drawn by the system");
    tree->OnAdvancedCustomDraw = nullptr;
    if (drawsItself) tree->OnAdvancedCustomDraw = [](TSettingsTreeView*, const RECT&, TCustomDrawStage, bool&) {};
    handler->ApplySkinColors();
    SendMessageW(tree->Handle(), TVM_SETBKCOLOR, 0, LPARAM(own));
    RECT client{};
    GetClientRect(tree->Handle(), &client);
    const RgbaImage erased = PaintToPicture(client.right, client.bottom, "tree-erase", [&](HDC dc) {
      SendMessageW(tree->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    });
    const COLORREF expected = drawsItself ? own : ColorToRGB(manager_.SectionTable()[size_t(index)].Color);
    EXPECT_EQ(CountColor(erased, client, expected), client.right * client.bottom);
  }
}

// A panel whose background is a picture of its own: its answer to the
// background question of the controls on it.
class TPicturePanel : public TPanel {
public:
  using TPanel::TPanel;
  Bitmap32 Picture;
  void WndProc(TMessage& message) override {
    if (message.Msg == SkinMessage() && HIWORD(message.WParam) == SkinCmdGetBackground) {
      if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam)) {
        query->Kind = 2;
        query->Bitmap = &Picture;
        query->X = query->Y = 0;
      }
      return;
    }
    TPanel::WndProc(message);
  }
};

// SkinCmdPaintCache makes a handler that leaves it to the base paint the
// window's skinned background into the cache: its section (here see-through
// inside its frame) over what lies behind it where the control stands, in the
// control's own hue, and faded once the control is disabled.
TEST_F(EditHandlersPaintTest, PaintCacheCommandPaintsTheSkinnedBackground) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "lv-paint-cache";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(folder, "Clear Edit",
                                         {{"[EDIT]", "TRANSPARENCY=100\r\nHOTTRANSPARENCY=100\r\n"
                                                    "BORDERSMASK=^0146^0000^0194^0048^0006^0006^0006^0006^2^1^0^0\r\n"}}));
  manager_.SetSkinDirectory(folder.string());
  manager_.SetSkinName("Clear Edit");
  ASSERT_EQ(manager_.SkinName(), "Clear Edit");
  const TControlAdapterFactory savedFactory = ControlAdapterFactory();
  const THandlerCachePainter savedPainter = HandlerCachePainter();
  RegisterControlAdapter();
  form_.SetBounds(0, 0, 300, 200);
  auto* behind = new TPicturePanel(&form_);
  behind->SetParent(&form_);
  behind->SetBounds(10, 10, 200, 120);
  auto* panel = new TPanel(&form_);
  panel->SetParent(behind);
  panel->SetBounds(30, 20, 100, 50);
  form_.Show();
  TacMainWnd* handler = skinned_.Skin(*panel, MakeTransPanelWnd);
  ASSERT_NE(handler, nullptr);
  TsCommonData& data = *handler->SkinData;
  data.SetSkinSection("EDIT");
  ASSERT_TRUE(manager_.IsValidSectionIndex(data.SectionIndex));
  auto paintCache = [&] {
    data.BackgroundChanged = true;
    data.CacheBitmap.reset();
    SendSkinCommandToWnd(panel->Handle(), SkinCmdPaintCache, 0);
    EXPECT_FALSE(data.BackgroundChanged);
    return data.CacheBitmap ? *data.CacheBitmap : Bitmap32{};
  };
  // Inside the section's frame (its margins are 6 pixels).
  const RECT inside{8, 8, 92, 42};
  auto rgb = [](std::uint32_t pixel) { return std::array<int, 3>{int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)}; };

  // Every pixel of the picture tells where it lies.
  behind->Picture = NewBitmap32(200, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) behind->Picture.SetPixel(x, y, 0xFF000000u | std::uint32_t(x) << 16 | std::uint32_t(y * 2) << 8 | 0x40);
  const Bitmap32 placed = paintCache();
  ASSERT_EQ(placed.Width(), 100);
  int misplaced = 0;
  for (int y = inside.top; y < inside.bottom; ++y)
    for (int x = inside.left; x < inside.right; ++x)
      misplaced += (placed.Pixel(x, y) & 0xFFFFFF) != (behind->Picture.Pixel(30 + x, 20 + y) & 0xFFFFFF) ? 1 : 0;
  EXPECT_EQ(misplaced, 0) << "the cache does not show what lies behind the control where it stands";

  // A control turned a third of the way round the colour wheel shows red
  // behind it as green.
  behind->Picture.Fill(0xFFFF0000u);
  data.ControlHueOffset = 120;
  const std::array<int, 3> turned = rgb(paintCache().Pixel(50, 25));
  data.ControlHueOffset = 0;
  EXPECT_GT(turned[1], 200) << turned[0] << "," << turned[1] << "," << turned[2];
  EXPECT_LT(turned[0], 60);

  const Bitmap32 enabled = paintCache();
  panel->SetEnabled(false);
  const Bitmap32 disabled = paintCache();
  EXPECT_EQ(disabled.Width(), 100);
  EXPECT_NE(disabled.Pixel(3, 25) & 0xFFFFFF, enabled.Pixel(3, 25) & 0xFFFFFF) << "the disabled look is missing";
  panel->SetEnabled(true);
  ControlAdapterFactory() = savedFactory;
  HandlerCachePainter() = savedPainter;
}

}  // namespace

namespace {

// Whether the window's visual styles are switched off (the system keeps the
// class list " " a handler set as a property of the window).
bool StylesOff(HWND window) { return GetPropW(window, L"ux_subidlst") != nullptr; }

// Edits lose the system's visual styles to the skin; a grid, a control
// painted as the dialog, the list of a combo box made without repaint and,
// while the desktop composes, a control of kind 10 keep them.
TEST_F(BareControlTest, GridsEmptyComboListsAndKind10UnderCompositionKeepTheirVisualStyles) {
  struct Case {
    const char* name;
    bool kept;
    std::function<TacMainWnd*(HWND)> make;
    bool composition = false;
  };
  TsCommonData kind10(nullptr, true);
  kind10.ControlKind = 10;
  kind10.SetSkinManager(&manager_);
  const auto makeKind10 = [&](HWND w) { return MakeEditWnd(w, &kind10, &manager_, ""); };
  const std::function<bool()> savedQuery = DesktopCompositionQuery();
  const Case cases[] = {
      {"edit while the desktop composes", false, [&](HWND w) { return MakeEditWnd(w, nullptr, &manager_, ""); }, true},
      {"kind 10 while the desktop composes", true, makeKind10, true},
      {"kind 10 without composition", false, makeKind10, false},
      {"edit", false, [&](HWND w) { return MakeEditWnd(w, nullptr, &manager_, ""); }},
      {"grid", true, [&](HWND w) { return MakeGridWnd(w, nullptr, &manager_, ""); }},
      {"dialog section", true, [&](HWND w) { return MakeEditWnd(w, nullptr, &manager_, "DIALOG"); }},
      {"combo list made with repaint", false,
       [&](HWND w) { return TacComboListWnd::CreateList(w, true, nullptr, &manager_, "EDIT", true); }},
      {"combo list made without repaint", true,
       [&](HWND w) { return TacComboListWnd::CreateList(w, true, nullptr, &manager_, "EDIT", false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopCompositionQuery() = [composition = c.composition] { return composition; };
    HWND window = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 200,
                                  120, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_FALSE(StylesOff(window));
    TacMainWnd* handler = c.make(window);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(StylesOff(window), !c.kept);
    DetachMessageHook(window, true, false, handler);
    DestroyWindow(window);
  }
  DesktopCompositionQuery() = savedQuery;
}

}  // namespace
