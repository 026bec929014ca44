// A skinned MDI parent: its client window shows the skin's "MDIAREA" from the
// form's frame cache through the client's handler, tiling and cascading
// make the form paint again, and the Window menu lists the children as the
// skin shows them.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ControlTree.h"
#include "FormPicture.h"
#include "CreationHook.h"
#include "DarkSkinCopy.h"
#include "FormMenuLine.h"
#include "FramePaint.h"
#include "FrameworkTestSupport.h"
#include "MdiForm.h"
#include "MdiMenuLine.h"
#include "MdiWnd.h"
#include "Menus.h"
#include "RouterState.h"
#include "SkinCommonData.h"
#include "SkinEngineTestSupport.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "SkinableMenus.h"
#include "StdCtrls.h"
#include "SystemMenu.h"
#include "TextWin32.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

constexpr std::uint32_t kDarkMdiArea = 0x1A1A1A;  // the dark skin's MDIAREA colour

using engine_test::RgbAt;

// How many pixels of the rectangle (window coordinates) have the colour.
int PixelsOf(const RgbaImage& image, const RECT& r, std::uint32_t colour) {
  int count = 0;
  for (int y = std::max(0L, r.top); y < std::min<long>(image.height, r.bottom); ++y)
    for (int x = std::max(0L, r.left); x < std::min<long>(image.width, r.right); ++x)
      if (RgbAt(image, x, y) == colour) ++count;
  return count;
}

std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    auto* item = reinterpret_cast<TMenuItem*>(info.dwItemData);
    std::string text = item != nullptr ? item->Caption() : "<system>";
    if ((info.fType & MFT_SEPARATOR) != 0) text = "-";
    texts.push_back(((info.fState & MFS_CHECKED) != 0 ? "*" : "") + text);
  }
  return texts;
}

class MdiFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager_ = std::make_unique<TsSkinManager>();
    manager_->SetIsDefault(true);
    engine_test::PrepareManager(*manager_, "Lumivarta Dark");
    ASSERT_TRUE(manager_->LoadedSkin().SkinActive);
    RegisterMdiClientHandler();
    frame_ = new TForm(nullptr);
    Application->SetMainForm(frame_);
    frame_->SetFormStyle(TFormStyle::fsMDIForm);
    frame_->SetCaption("报告窗口");
    frame_->SetBounds(30, 30, 640, 460);
    auto* menu = new TMainMenu(frame_);
    windowItem_ = new TMenuItem(menu);
    windowItem_->SetCaption("窗口(&W)");
    menu->Items().Add(windowItem_);
    auto* cascade = new TMenuItem(menu);
    cascade->SetCaption("层叠");
    windowItem_->Add(cascade);
    frame_->SetMenu(menu);
    frame_->SetWindowMenu(windowItem_);
    frame_->HandleNeeded();
    provider_ = new TsSkinProvider(frame_);
    frame_->Show();
    for (const char* caption : {"第一个", "第二个"}) {
      auto* child = new TForm(nullptr);
      child->SetFormStyle(TFormStyle::fsMDIChild);
      child->SetCaption(caption);
      child->SetBounds(0, 0, 180, 120);
      child->Show();
      children_.push_back(child);
    }
    framework_test::Pump();
  }
  void TearDown() override {
    for (TForm* child : children_) delete child;
    Application->SetMainForm(nullptr);
    delete frame_;
    MdiClientHandlerFactory() = nullptr;
    manager_.reset();
  }
  HWND Client() const { return frame_->ClientHandle(); }
  // The client's inner area in the frame's window picture, its children's
  // corner left out.
  RECT FreeClientArea() const {
    RECT client{}, frame{};
    GetWindowRect(Client(), &client);
    GetWindowRect(frame_->Handle(), &frame);
    OffsetRect(&client, -frame.left, -frame.top);
    InflateRect(&client, -3, -3);
    client.left = std::max(client.left, client.right - 120);
    client.top = std::max(client.top, client.bottom - 80);
    return client;
  }
  RgbaImage Shot(const std::string& name) {
    RedrawWindow(frame_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                                                         RDW_UPDATENOW);
    framework_test::Pump();
    CreateDirectoryW(L"shots", nullptr);
    CaptureWindowToPng(frame_->Handle(), "shots/" + name + ".png");
    return CaptureWindow(frame_->Handle());
  }

  std::unique_ptr<TsSkinManager> manager_;
  TForm* frame_ = nullptr;
  TMenuItem* windowItem_ = nullptr;
  TsSkinProvider* provider_ = nullptr;
  std::vector<TForm*> children_;
};

TEST_F(MdiFormTest, TheClientShowsTheSkinsMdiAreaWhileSkinned) {
  ASSERT_TRUE(provider_->MdiClientSkinner);
  ASSERT_NE(provider_->MdiClientSkinner->ClientHandler, nullptr);
  EXPECT_EQ(provider_->MdiClientSkinner->ClientHandler->Wnd, Client());
  EXPECT_EQ(ProviderGlobals().MDISkinProvider, provider_);
  EXPECT_EQ(SendSkinCommandToWnd(Client(), SkinCmdIsSkinned), 1);
  // Connecting again keeps the one handler.
  TacMainWnd* handler = provider_->MdiClientSkinner->ClientHandler;
  provider_->MdiClientSkinner->ConnectToClient();
  EXPECT_EQ(provider_->MdiClientSkinner->ClientHandler, handler);

  const RECT area = FreeClientArea();
  const int size = (area.right - area.left) * (area.bottom - area.top);
  ASSERT_GT(size, 1000);
  RgbaImage skinned = Shot("mdi-parent-dark");
  EXPECT_GT(PixelsOf(skinned, area, kDarkMdiArea), size * 9 / 10);

  // Unskinned, the system's colour is back.
  UpdateMdiClientSkinner(*provider_, false);
  EXPECT_FALSE(provider_->MdiClientSkinner);
  EXPECT_NE(SendSkinCommandToWnd(Client(), SkinCmdIsSkinned), 1);
  RgbaImage plain = Shot("mdi-parent-unskinned");
  EXPECT_LT(PixelsOf(plain, area, kDarkMdiArea), size / 10);
  // And on again.
  UpdateMdiClientSkinner(*provider_, true);
  ASSERT_TRUE(provider_->MdiClientSkinner);
  EXPECT_GT(PixelsOf(Shot("mdi-parent-dark-again"), area, kDarkMdiArea), size * 9 / 10);
}

TEST_F(MdiFormTest, TilingAndCascadingRepaintTheFormAndLeaveTheAreaSkinned) {
  const std::vector<std::pair<std::string, std::function<void()>>> arrangements{
      {"tile", [this] { frame_->Tile(); }}, {"cascade", [this] { frame_->Cascade(); }}};
  for (const auto& [name, arrange] : arrangements) {
    framework_test::Pump();
    provider_->SkinData->BackgroundChanged = false;
    provider_->MenuLineCount = 3;
    const RECT before = children_[0]->BoundsRect();
    arrange();
    // The menu line is counted again: either flagged for the next frame
    // paint or already repainted by it (its count is the real one).
    EXPECT_NE(provider_->MenuLineCount, 3) << name;
    const RECT after = children_[0]->BoundsRect();
    if (name == "tile") {
      EXPECT_FALSE(EqualRect(&before, &after));
    }
    RgbaImage shot = Shot("mdi-parent-" + name);
    // What the children leave free of the client keeps the skin's colour.
    RECT client{}, frame{};
    GetWindowRect(Client(), &client);
    GetWindowRect(frame_->Handle(), &frame);
    OffsetRect(&client, -frame.left, -frame.top);
    InflateRect(&client, -3, -3);
    int free = 0, dark = 0;
    for (int y = client.top; y < client.bottom; y += 4)
      for (int x = client.left; x < client.right; x += 4) {
        POINT screen{frame.left + x, frame.top + y};
        HWND under = WindowFromPoint(screen);
        if (under != Client()) continue;
        ++free;
        if (RgbAt(shot, x, y) == kDarkMdiArea) ++dark;
      }
    if (name == "cascade") {
      EXPECT_GT(free, 0);  // tiled children cover it all
    }
    EXPECT_GE(dark, free * 9 / 10) << name;
  }
}

TEST_F(MdiFormTest, OpeningTheWindowMenuTwiceListsEachChildOnceWithTheActiveOneChecked) {
  HMENU popup = windowItem_->Handle();
  const std::vector<std::string> expected{"层叠", "-", "*第二个", "第一个"};
  for (int round = 0; round < 2; ++round) {
    SendMessageW(frame_->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(MenuTexts(popup), expected) << round;
  }
  ASSERT_EQ(provider_->MdiClientSkinner->WindowListItems.size(), 3u);
  // Its item for the other child makes that one active through the frame.
  TMenuItem* first = provider_->MdiClientSkinner->WindowListItems.back().get();
  SendMessageW(frame_->Handle(), WM_COMMAND, first->Command(), 0);
  EXPECT_EQ(frame_->ActiveMDIChild(), children_[0]);
  SendMessageW(frame_->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(MenuTexts(popup), (std::vector<std::string>{"层叠", "-", "*第一个", "第二个"}));
  // A child gone is gone from the list.
  delete children_[1];
  children_.pop_back();
  SendMessageW(frame_->Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(MenuTexts(popup), (std::vector<std::string>{"层叠", "-", "*第一个"}));
}

}  // namespace

namespace {

// Where the child's window is in its client's coordinates.
POINT PlaceInClient(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(child), &p);
  return p;
}

// The thumb of the client's skinned bar dragged to one end: the children stay
// while it moves and move by a pixel a position when it is let go.
TEST_F(MdiFormTest, AThumbDraggedOnTheClientsBarMovesTheChildrenOnlyWhenLetGo) {
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(Client()));
  ASSERT_NE(handler, nullptr);
  struct Case {
    int bar;
    int position;  // where the bar stands before the drag
    bool toEnd;    // dragged to the end of the track, else to its start
    int moved;     // the children's move along the bar
  };
  // Range 10 .. 400, page 50: the thumb's last position is 341 from the
  // minimum.
  for (const Case& c : {Case{SB_VERT, 20, true, -(341 - 10)}, Case{SB_HORZ, 20, true, -(341 - 10)},
                        Case{SB_VERT, 200, false, 190}}) {
    SCOPED_TRACE(std::to_string(c.bar) + " from " + std::to_string(c.position));
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
    info.nMin = 10;
    info.nMax = 400;
    info.nPage = 50;
    info.nPos = c.position;
    // (No message is pumped: the client would set its range from its
    // children again.)
    SetScrollInfo(Client(), c.bar, &info, TRUE);
    handler->UpdateScrollInfo(false);
    TacScrollBar* bar = GetScrollBarOfWindow(Client(), c.bar);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Shown);
    RECT rect{};
    GetScrollBarRect(*handler, c.bar, Client(), rect);
    int length = 0, start = 0;
    GetThumbGeometry(*bar, rect, length, start);
    const bool vertical = c.bar == SB_VERT;
    const int across = vertical ? (rect.left + rect.right) / 2 : (rect.top + rect.bottom) / 2;
    auto at = [&](int along) { return vertical ? POINT{across, along} : POINT{along, across}; };
    const POINT thumb = at(start + length / 2);
    const POINT target = at(c.toEnd ? (vertical ? rect.bottom : rect.right) - 1 : (vertical ? rect.top : rect.left));
    POINT client = target;
    ScreenToClient(Client(), &client);

    HWND child = children_[0]->Handle();
    const POINT before = PlaceInClient(child);
    SendMessageW(Client(), WM_NCLBUTTONDOWN, vertical ? HTVSCROLL : HTHSCROLL, MAKELPARAM(thumb.x, thumb.y));
    SendMessageW(Client(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(short(client.x), short(client.y)));
    const POINT dragged = PlaceInClient(child);
    EXPECT_EQ(dragged.x, before.x);
    EXPECT_EQ(dragged.y, before.y);
    SendMessageW(Client(), WM_LBUTTONUP, 0, MAKELPARAM(short(client.x), short(client.y)));
    const POINT after = PlaceInClient(child);
    EXPECT_EQ(vertical ? after.y - before.y : after.x - before.x, c.moved);
    EXPECT_EQ(vertical ? after.x - before.x : after.y - before.y, 0);
    // Back where it was for the next case.
    SetWindowPos(child, nullptr, before.x, before.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The client's skinned bar pressed at `press` (screen), the mouse moved to
// `to` and let go there.
void DragOnClientBar(HWND client, int kind, POINT press, POINT to) {
  POINT at = to;
  ScreenToClient(client, &at);
  SendMessageW(client, WM_NCLBUTTONDOWN, kind == SB_VERT ? HTVSCROLL : HTHSCROLL, MAKELPARAM(press.x, press.y));
  SendMessageW(client, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(short(at.x), short(at.y)));
  SendMessageW(client, WM_LBUTTONUP, 0, MAKELPARAM(short(at.x), short(at.y)));
  framework_test::Pump();
}

// A child lying beyond the client's right (bottom) edge, the client's range
// computed by the system from its children (in pixels): the thumb of the
// client's skinned bar dragged to the end of its track brings the child's far
// edge to the client's edge, every child moving with it, and the bar then
// stands at its end.
TEST_F(MdiFormTest, ADraggedThumbBringsAChildBeyondTheEdgeIntoView) {
  using CalcChildScrollProc = void(WINAPI*)(HWND, INT);
  const auto calcChildScroll = reinterpret_cast<CalcChildScrollProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "CalcChildScroll")));
  ASSERT_NE(calcChildScroll, nullptr);
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(Client()));
  ASSERT_NE(handler, nullptr);
  HWND first = children_[0]->Handle();
  HWND outlier = children_[1]->Handle();
  RECT area{}, size{};
  GetClientRect(Client(), &area);
  GetWindowRect(outlier, &size);
  const SIZE extent{size.right - size.left, size.bottom - size.top};
  for (int kind : {SB_HORZ, SB_VERT}) {
    const bool vertical = kind == SB_VERT;
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    SetWindowPos(first, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(outlier, nullptr, vertical ? 60 : area.right + 150, vertical ? area.bottom + 120 : 60, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Wine computes no range for bars that are hidden: they are shown first.
    ShowScrollBar(Client(), SB_BOTH, TRUE);
    calcChildScroll(Client(), SB_BOTH);
    framework_test::Pump();
    handler->UpdateScrollInfo(false);
    TacScrollBar* bar = GetScrollBarOfWindow(Client(), kind);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Shown);
    ASSERT_GT(bar->Info.nMax, bar->Info.nMin);
    GetClientRect(Client(), &area);
    const POINT before = PlaceInClient(outlier);
    const POINT nearBefore = PlaceInClient(first);

    RECT rect{};
    GetScrollBarRect(*handler, kind, Client(), rect);
    int length = 0, start = 0;
    GetThumbGeometry(*bar, rect, length, start);
    const int across = vertical ? (rect.left + rect.right) / 2 : (rect.top + rect.bottom) / 2;
    auto at = [&](int along) { return vertical ? POINT{across, along} : POINT{along, across}; };
    DragOnClientBar(Client(), kind, at(start + length / 2), at((vertical ? rect.bottom : rect.right) - 1));

    const POINT after = PlaceInClient(outlier);
    if (vertical) {
      EXPECT_EQ(after.y + extent.cy, area.bottom) << "from " << before.y;
      EXPECT_EQ(after.x, before.x);
    } else {
      EXPECT_EQ(after.x + extent.cx, area.right) << "from " << before.x;
      EXPECT_EQ(after.y, before.y);
    }
    const POINT nearAfter = PlaceInClient(first);
    EXPECT_EQ(nearAfter.x - nearBefore.x, after.x - before.x);
    EXPECT_EQ(nearAfter.y - nearBefore.y, after.y - before.y);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Client(), kind, &info);
    EXPECT_EQ(info.nPos, info.nMax - std::max(int(info.nPage), 1) + 1) << "the bar is not at its end";
    Shot(std::string("mdi-client-dragged-") + (vertical ? "down" : "right"));
  }
}

}  // namespace

namespace {

TEST_F(MdiFormTest, TheActiveChildsItemsArePaintedInPlaceOfTheParentsByGroup) {
  TMainMenu& bar = *static_cast<TMainMenu*>(windowItem_->GetParentMenu());
  auto* file = new TMenuItem(&bar);
  file->SetCaption("文件");
  bar.Items().Insert(0, file);
  windowItem_->SetGroupIndex(9);
  // The child's menu, drawn by the skin (its items owner-drawn).
  TForm* child = children_[1];
  auto* menu = new TMainMenu(child);
  for (auto [caption, group] : {std::pair{"文档", 0}, std::pair{"编辑", 1}}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetGroupIndex(static_cast<BYTE>(group));
    item->OnMeasureItem = [](TObject*, TCanvas&, int& w, int& h) { w = 40, h = 18; };
    item->OnAdvancedDrawItem = [](TObject*, TCanvas&, RECT, TOwnerDrawState) {};
    menu->Items().Add(item);
  }
  child->SetMenu(menu);
  SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  DrawMenuBar(frame_->Handle());
  ASSERT_EQ(bar.Merged(), menu);

  // The menu line's loop over the parent's items: 文件 (group 0), 窗口 (9).
  struct Call {
    int group;
    bool parentHasMore;
    bool replaced;
    std::vector<std::string> drawn;
    int position;  // after the call
  };
  const std::vector<Call> calls{{0, true, true, {"文档"}, 1}, {9, false, false, {"编辑"}, 2}, {INT_MAX, false, false, {}, 3}};
  TMdiMenuLineState state;
  state.RowLeft = state.X = 4;
  state.RowRight = 600;
  state.RowHeight = 19;
  for (const Call& call : calls) {
    std::vector<std::string> drawn;
    int lastRight = state.X;
    const bool replaced =
        PaintMdiChildMenuItems(*provider_, state, call.group, call.parentHasMore, [&](TMenuItem& item, const RECT& r) {
          drawn.push_back(item.Caption());
          EXPECT_EQ(r.left, lastRight);
          EXPECT_GT(r.right, r.left);
          EXPECT_EQ(r.bottom - r.top, 19);
          lastRight = r.right;
        });
    EXPECT_EQ(replaced, call.replaced) << call.group;
    EXPECT_EQ(drawn, call.drawn) << call.group;
    EXPECT_EQ(state.Position, call.position) << call.group;
    if (call.group == 9) ++state.Position;  // the loop paints 窗口 itself (文件 was left out)
  }
  // Without a menu on the active child nothing is painted.
  SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(children_[0]->Handle()), 0);
  TMdiMenuLineState fresh;
  EXPECT_FALSE(PaintMdiChildMenuItems(*provider_, fresh, 0, true, nullptr));
  EXPECT_EQ(fresh.Position, 0);
}

// Painted in the parent's line, the active child's items follow each other
// from the line's left end, one row of the line high, and an item that would
// pass the frame's right side starts the next row.
TEST_F(MdiFormTest, TheActiveChildsItemsAreLaidOutInRowsAcrossTheParentsLine) {
  RegisterSkinnedMenus();
  ASSERT_NE(manager_->MenuPainter(), nullptr);
  windowItem_->SetGroupIndex(9);
  TForm* child = children_[1];
  auto* menu = new TMainMenu(child);
  // Kept by the items' events, which may still draw while the test ends.
  const auto recorded = std::make_shared<std::vector<RECT>>();
  std::vector<RECT>& drawn = *recorded;
  for (int i = 0; i < 6; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption("项目" + std::to_string(i));
    item->OnMeasureItem = [](TObject*, TCanvas&, int& w, int& h) { w = 150, h = 18; };
    item->OnAdvancedDrawItem = [recorded](TObject*, TCanvas&, RECT r, TOwnerDrawState) { recorded->push_back(r); };
    menu->Items().Add(item);
  }
  child->SetMenu(menu);
  SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  DrawMenuBar(frame_->Handle());
  framework_test::Pump();
  drawn.clear();
  provider_->SkinData->BackgroundChanged = true;
  PaintFormNonClient(*provider_);
  ASSERT_EQ(drawn.size(), 6u);
  const int side = provider_->FrameBorderWidth(true), row = MenuLineHeight(*provider_);
  const int right = frame_->Width() - 2 * side;
  int x = side, y = provider_->TopBorderWidth(false) + provider_->CaptionHeight(true);
  for (const RECT& r : drawn) {
    const int width = r.right - r.left;
    EXPECT_GT(width, 0);
    if (x + width > right) x = side, y += row;
    EXPECT_EQ(r.left, x);
    EXPECT_EQ(r.top, y);
    EXPECT_EQ(r.bottom, y + row);
    x += width;
  }
  EXPECT_GT(drawn.back().top, drawn.front().top) << "the six items take two rows";
}

TEST_F(MdiFormTest, AMaximisedActiveChildShowsItsButtonsInTheParentsLine) {
  struct Case {
    bool maximized;
    bool maxChildKnown;
    TBorderIcons icons;
    bool shown;
  };
  const Case cases[] = {{true, true, biSystemMenu | biMinimize | biMaximize, true},
                        {false, true, biSystemMenu | biMinimize | biMaximize, false},
                        {true, false, biSystemMenu | biMinimize | biMaximize, false},
                        {true, true, biMinimize | biMaximize, false}};
  TForm* child = children_[1];
  for (const Case& c : cases) {
    child->SetBorderIcons(c.icons);
    SendMessageW(Client(), c.maximized ? WM_MDIMAXIMIZE : WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    ProviderGlobals().MaxMdiChildProvider = c.maxChildKnown ? provider_ : nullptr;
    EXPECT_EQ(MdiChildButtonsShown(*provider_), c.shown) << c.maximized << c.maxChildKnown << c.icons;
  }
  ProviderGlobals().MaxMdiChildProvider = nullptr;
  SendMessageW(Client(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->Handle()), 0);
}

// The parent's picture (its taskbar previews, its show, hide and minimise
// animations) shows its MDI children where they are, the topmost over the
// one below it.
TEST_F(MdiFormTest, TheParentsPictureShowsItsChildrenWhereTheyAre) {
  const std::uint32_t pixels[] = {0xE05030, 0x30B040};  // as RGB
  const TColor colours[] = {TColor(0x3050E0), TColor(0x40B030)};
  const POINT places[] = {{10, 10}, {110, 60}};
  std::vector<TPanel*> panels;
  for (int i = 0; i < 2; ++i) {
    TForm* child = children_[size_t(i)];
    child->SetBounds(places[i].x, places[i].y, 200, 140);
    auto* panel = new TPanel(child);
    panel->SetParent(child);
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetAlign(TAlign::alClient);
    panel->SetColor(colours[i]);
    panels.push_back(panel);
  }
  BringWindowToTop(children_[1]->Handle());
  framework_test::Pump();
  ASSERT_EQ(frame_->MDIChildren(0), children_[1]);

  Bitmap32 picture;
  ASSERT_TRUE(CopyFormImage(*provider_, picture));
  ASSERT_FALSE(provider_->ExtBorder);
  CreateDirectoryW(L"shots", nullptr);
  engine_test::SaveOpaquePng(picture, "shots/mdi-parent-picture.png");
  RECT frame{};
  GetWindowRect(frame_->Handle(), &frame);
  const auto inPicture = [&](HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
  };
  const auto count = [&](const RECT& r, std::uint32_t rgb) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += (picture.Pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
  };
  // The top child's panel whole, the lower one's where the top child leaves it.
  const RECT top = inPicture(panels[1]->Handle());
  EXPECT_EQ(count(top, pixels[1]), (top.right - top.left) * (top.bottom - top.top));
  const RECT topChild = inPicture(children_[1]->Handle());
  RECT lower = inPicture(panels[0]->Handle());
  lower.right = std::min(lower.right, topChild.left);
  ASSERT_GT(lower.right - lower.left, 20);
  EXPECT_EQ(count(lower, pixels[0]), (lower.right - lower.left) * (lower.bottom - lower.top));
  EXPECT_EQ(count(top, pixels[0]), 0) << "covered by the top child";
}

}  // namespace

namespace {

TsSkinProvider* ProviderOf(TCustomForm& form) {
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* provider = dynamic_cast<TsSkinProvider*>(form.Components(i))) return provider;
  return nullptr;
}

// As the program would have it: every form attached by the creation hook.
TEST(MdiFormUnderTheHook, AnMdiParentAndItsChildrenAreSkinnedTogether) {
  engine_test::EnsureApplication();
  const TSkinAttachFactories saved = SkinAttachFactories();
  TsSkinManager manager;
  ASSERT_EQ(TsSkinManager::Default(), &manager);
  engine_test::PrepareManager(manager, "Lumivarta Dark");
  RegisterMdiClientHandler();
  RegisterFormProviderFactory();
  ASSERT_TRUE(CBTHookInstalled());

  auto* frame = new TForm(nullptr);
  Application->SetMainForm(frame);
  frame->SetFormStyle(TFormStyle::fsMDIForm);
  frame->SetCaption("MDI 主窗口");
  frame->SetBounds(40, 40, 600, 420);
  auto* menu = new TMainMenu(frame);
  auto* fileItem = new TMenuItem(menu);
  fileItem->SetCaption("文件(&F)");
  menu->Items().Add(fileItem);
  frame->SetMenu(menu);
  frame->HandleNeeded();
  // The children are there when the parent shows: it attaches them then.
  std::vector<TForm*> children;
  for (const char* caption : {"子窗口一", "子窗口二"}) {
    auto* child = new TForm(nullptr);
    child->SetFormStyle(TFormStyle::fsMDIChild);
    child->SetCaption(caption);
    child->SetBounds(0, 0, 220, 140);
    child->Show();
    children.push_back(child);
  }
  frame->Show();
  frame->Cascade();
  // The providers made by the hook finish their set-up at the first hit test.
  for (TCustomForm* form : std::vector<TCustomForm*>{frame, children[0], children[1]})
    SendMessageW(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(0, 0));
  framework_test::Pump();
  RedrawWindow(frame->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN |
                                                      RDW_UPDATENOW);
  framework_test::Pump();

  TsSkinProvider* provider = ProviderOf(*frame);
  ASSERT_NE(provider, nullptr);
  ASSERT_TRUE(provider->MdiClientSkinner);
  EXPECT_NE(provider->MdiClientSkinner->ClientHandler, nullptr);
  for (TForm* child : children) {
    EXPECT_NE(ProviderOf(*child), nullptr) << child->Caption();
    EXPECT_EQ(SendSkinCommandToWnd(child->Handle(), SkinCmdIsSkinned), 1) << child->Caption();
  }
  CreateDirectoryW(L"shots", nullptr);
  CaptureWindowToPng(frame->Handle(), "shots/mdi-parent-hooked-dark.png");
  const RgbaImage shot = CaptureWindow(frame->Handle());
  // The client's bottom-right corner, which the cascaded children leave free.
  RECT client{}, window{};
  GetWindowRect(frame->ClientHandle(), &client);
  GetWindowRect(frame->Handle(), &window);
  OffsetRect(&client, -window.left, -window.top);
  const RECT corner{client.right - 100, client.bottom - 60, client.right - 4, client.bottom - 4};
  EXPECT_GT(PixelsOf(shot, corner, kDarkMdiArea), 96 * 56 * 9 / 10);

  // A child made while the parent is up is skinned as it is made, and when
  // maximised its buttons go to the parent's menu line.
  auto* late = new TForm(nullptr);
  late->SetFormStyle(TFormStyle::fsMDIChild);
  late->SetCaption("后来的子窗口");
  late->SetBounds(20, 20, 220, 140);
  late->Show();
  children.push_back(late);
  framework_test::Pump();
  TsSkinProvider* lateProvider = ProviderOf(*late);
  EXPECT_NE(lateProvider, nullptr);
  EXPECT_EQ(SendSkinCommandToWnd(late->Handle(), SkinCmdIsSkinned), 1);
  EXPECT_EQ(GetWindowLongW(late->Handle(), GWL_STYLE) & WS_SYSMENU, 0) << "the skin draws its title buttons";
  SendMessageW(late->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  framework_test::Pump();
  EXPECT_TRUE(IsZoomed(late->Handle()));
  EXPECT_EQ(ProviderGlobals().MaxMdiChildProvider, lateProvider);
  EXPECT_TRUE(lateProvider != nullptr && MdiChildButtonsShown(*provider));
  CaptureWindowToPng(frame->Handle(), "shots/mdi-parent-hooked-late-child-dark.png");
  SendMessageW(late->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ProviderGlobals().MaxMdiChildProvider = nullptr;

  for (TForm* child : children) delete child;
  Application->SetMainForm(nullptr);
  delete frame;
  RemoveCBTHook(manager);
  SkinAttachFactories() = saved;
  MdiClientHandlerFactory() = nullptr;
}

}  // namespace

namespace {

// A 16 x 16 icon of one colour, wholly opaque.
HICON SolidIcon(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP colourBitmap = CreateCompatibleBitmap(screen, 16, 16);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, colourBitmap);
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT all{0, 0, 16, 16};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const std::vector<std::uint8_t> zeros(16 * 16 / 8, 0);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, zeros.data());
  ICONINFO info{TRUE, 0, 0, mask, colourBitmap};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colourBitmap);
  return icon;
}

// A maximised child's icon starts its parent's menu line, where the child's
// system menu is, and the parent's items follow it; a restored child puts
// none there. The child is skinned, as every form of the program is.
TEST_F(MdiFormTest, AMaximisedChildsIconStartsTheParentsMenuLine) {
  RegisterSkinnedMenus();
  ASSERT_NE(manager_->MenuPainter(), nullptr);
  TForm* child = children_[1];
  new TsSkinProvider(child);
  framework_test::Pump();
  HICON icon = SolidIcon(RGB(255, 0, 0));
  child->SetIcon(icon);
  const int side = GetSystemMetrics(SM_CYMENU) - 3;
  struct Line {
    int red = 0;             // pixels of the icon
    int iconRight = -1;      // past its last column
    int textLeft = INT_MAX;  // the first column of light text
  };
  const auto lineOf = [&](const std::string& name) {
    const RgbaImage shot = Shot(name);
    RECT client{}, frame{};
    GetWindowRect(Client(), &client);
    GetWindowRect(frame_->Handle(), &frame);
    // The menu line's row, just above the client window.
    const int bottom = client.top - frame.top;
    Line line;
    for (int y = std::max(0, bottom - side - 3); y < bottom; ++y)
      for (int x = 0; x < std::min(shot.width, 200); ++x) {
        const std::uint32_t pixel = RgbAt(shot, x, y);
        if (pixel == 0xFF0000) {
          ++line.red;
          line.iconRight = std::max(line.iconRight, x + 1);
        } else if ((pixel >> 16) > 0xB0 && ((pixel >> 8) & 0xFF) > 0xB0 && (pixel & 0xFF) > 0xB0) {
          line.textLeft = std::min(line.textLeft, x);
        }
      }
    return line;
  };
  SendMessageW(child->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(IsZoomed(child->Handle()));
  const Line maximised = lineOf("mdi-parent-maximised-child-dark");
  EXPECT_GE(maximised.red, side * side * 3 / 4);
  EXPECT_LE(maximised.iconRight, 4 + side + 4);
  // 窗口(W) is drawn after the icon, not over it.
  EXPECT_NE(maximised.textLeft, INT_MAX);
  EXPECT_GT(maximised.textLeft, maximised.iconRight);
  SendMessageW(child->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_FALSE(IsZoomed(child->Handle()));
  const Line restored = lineOf("mdi-parent-restored-child-dark");
  EXPECT_EQ(restored.red, 0);
  EXPECT_LT(restored.textLeft, maximised.textLeft);
  child->SetIcon(nullptr);
  DestroyIcon(icon);
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

HMENU gOpenMenu = nullptr;

// Notes the popup menu that is open and closes it.
void CALLBACK NoteOpenMenu(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND popup = FindWindowW(L"#32768", nullptr); popup != nullptr && IsWindowVisible(popup)) {
    gOpenMenu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    EndMenu();
  }
}

// A click on that icon opens the child's skinned system menu.
TEST_F(MdiFormTest, AClickOnTheMaximisedChildsIconOpensItsSkinnedSystemMenu) {
  RegisterSkinnedMenus();
  TForm* child = children_[1];
  auto* childProvider = new TsSkinProvider(child);
  framework_test::Pump();
  SendMessageW(child->Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(IsZoomed(child->Handle()));
  framework_test::Pump();
  RECT icon{};
  ASSERT_TRUE(GetMenuItemRect(frame_->Handle(), GetMenu(frame_->Handle()), 0, &icon));
  const POINT at{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
  gOpenMenu = nullptr;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, NoteOpenMenu);
  SendMessageW(frame_->Handle(), WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(at.x, at.y));
  KillTimer(nullptr, timer);
  framework_test::Pump();
  ASSERT_TRUE(childProvider->SysMenu);
  EXPECT_EQ(gOpenMenu, childProvider->SysMenu->Menu().Handle());
  SendMessageW(child->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

// The child's keyboard menu command (Alt+-, which the system turns into the
// child's keyboard menu command with a space) opens no menu, maximised or not.
TEST_F(MdiFormTest, TheChildsKeyboardMenuCommandOpensNoMenu) {
  RegisterSkinnedMenus();
  TForm* child = children_[1];
  new TsSkinProvider(child);
  framework_test::Pump();
  constexpr LPARAM kAltDown = LPARAM(1) << 29;
  struct Case {
    const char* name;
    bool maximised;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  for (const Case& c : {Case{"Alt+- on the maximised child", true, WM_SYSCHAR, '-', kAltDown},
                        Case{"keyboard menu command of the maximised child", true, WM_SYSCOMMAND, SC_KEYMENU, ' '},
                        Case{"Alt+- on a restored child", false, WM_SYSCHAR, '-', kAltDown},
                        Case{"keyboard menu command of a restored child", false, WM_SYSCOMMAND, SC_KEYMENU, ' '}}) {
    SendMessageW(child->Handle(), WM_SYSCOMMAND, c.maximised ? SC_MAXIMIZE : SC_RESTORE, 0);
    framework_test::Pump();
    ASSERT_EQ(IsZoomed(child->Handle()) != 0, c.maximised) << c.name;
    gOpenMenu = nullptr;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, NoteOpenMenu);
    SendMessageW(child->Handle(), c.message, c.wParam, c.lParam);
    KillTimer(nullptr, timer);
    framework_test::Pump();
    EXPECT_EQ(gOpenMenu, nullptr) << c.name;
    EXPECT_EQ(provider_->SkinData->StateBits & sbUpdating, 0) << c.name;
  }
  SendMessageW(child->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

// The child's maximise button holds the parent's frame while the child
// changes and lets it go again, also for a parent without a client skinner.
TEST_F(MdiFormTest, TheChildsMaximiseButtonNeverLeavesTheParentsFrameHeld) {
  TForm* child = children_[1];
  new TsSkinProvider(child);
  framework_test::Pump();
  UpdateMdiClientSkinner(*provider_, false);
  ASSERT_EQ(provider_->MdiClientSkinner, nullptr);
  HWND window = child->Handle();
  SendMessageW(window, WM_NCLBUTTONDOWN, HTMAXBUTTON, 0);
  SendMessageW(window, WM_NCLBUTTONUP, HTMAXBUTTON, 0);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_EQ(provider_->SkinData->StateBits & sbUpdating, 0);
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

// A new skin connects the skinned parent's client window again.
TEST_F(MdiFormTest, ANewSkinConnectsTheClientAgain) {
  ASSERT_TRUE(provider_->MdiClientSkinner);
  provider_->MdiClientSkinner->ReleaseClientHandler();
  ASSERT_EQ(provider_->MdiClientSkinner->ClientHandler, nullptr);
  SendSkinCommand(frame_->Handle(), SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(manager_.get()));
  EXPECT_NE(provider_->MdiClientSkinner->ClientHandler, nullptr);
}

// The system commands of a skinned child: the parent's frame is held while
// the child changes and never left held, a maximised child is the one whose
// buttons the parent's line shows, a restored one draws its own title
// buttons and takes the others back to normal, and a closing one leaves the
// parent's menu line alone while it goes.
TEST_F(MdiFormTest, AChildsSystemCommandsKeepTheParentsFrameInStep) {
  std::vector<TsSkinProvider*> childProviders;
  for (TForm* child : children_) childProviders.push_back(new TsSkinProvider(child));
  framework_test::Pump();
  TForm* child = children_[1];
  HWND window = child->Handle();
  const auto parentHeld = [this] { return (provider_->SkinData->StateBits & sbUpdating) != 0; };

  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(ProviderGlobals().MaxMdiChildProvider, childProviders[1]);
  EXPECT_FALSE(parentHeld());

  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, 'f');
  EXPECT_FALSE(parentHeld());

  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU, 0);
  EXPECT_FALSE(IsZoomed(children_[0]->Handle()));
  EXPECT_FALSE(parentHeld());

  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(parentHeld());
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(parentHeld());

  int menuLoopWhileClosing = -1;
  child->OnClose = [&](TObject*, TCloseAction& action) {
    menuLoopWhileClosing = provider_->InMenuLoop;
    action = TCloseAction::caNone;
  };
  SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(menuLoopWhileClosing, 1);
  EXPECT_EQ(provider_->InMenuLoop, 0);
  EXPECT_FALSE(parentHeld());
  child->OnClose = nullptr;
  SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

}  // namespace

namespace {

// A plain child's erase cuts its frame cache down to the rows of its frame
// above the client only while the child lies wholly inside the MDI client;
// one that reaches out of it keeps the whole cache. The skin's plain form
// makes the child a plain container; the MDI main form, whose client shows
// the MDI area, never is one.
TEST_F(MdiFormTest, AChildsCacheIsCutOnlyWhileWhollyInsideTheClient) {
  TForm* child = children_[0];
  auto* childProvider = new TsSkinProvider(child);
  framework_test::Pump();
  EXPECT_EQ(provider_->SkinData->StateBits & sbPlainContainer, 0);
  struct Case {
    const char* name;
    int left, top;
    bool cut;
  };
  for (const Case& c : {Case{"inside", 10, 10, true}, Case{"out on the left", -40, 10, false},
                        Case{"out at the top", 10, -30, false}}) {
    child->SetBounds(c.left, c.top, 180, 120);
    framework_test::Pump();
    TsCommonData& data = *childProvider->SkinData;
    data.CacheBitmap = std::make_unique<Bitmap32>(child->Width(), child->Height());
    ASSERT_NE(data.StateBits & sbPlainContainer, 0) << c.name;  // the erase paints the client itself
    data.BackgroundChanged = false;
    ASSERT_FALSE(data.NeedsBackgroundCheck()) << c.name;
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(child->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
    ASSERT_TRUE(data.CacheBitmap) << c.name;
    EXPECT_EQ(data.CacheBitmap->Height() < child->Height(), c.cut) << c.name;
  }
}

}  // namespace

namespace {

// The system commands of a skinned MDI child: each leaves the skinned parent
// painting again (not updating, redraw on, out of its menu loop); a
// maximised child is shown in its new place, a restored one keeps the
// skinned title buttons and leaves no other child maximised.
TEST_F(MdiFormTest, AChildsSystemCommandsLeaveTheParentPaintingAndTheChildrenInStep) {
  ASSERT_EQ(ProviderGlobals().MDISkinProvider, provider_);
  std::vector<TsSkinProvider*> providers;
  for (TForm* child : children_) providers.push_back(new TsSkinProvider(child));
  framework_test::Pump();
  TForm* child = children_[1];
  HWND window = child->Handle();
  const auto parentPainting = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_FALSE(provider_->SkinData->PaintLocked);
    EXPECT_EQ(provider_->SkinData->StateBits & sbUpdating, 0);
    EXPECT_TRUE(IsWindowVisible(frame_->Handle())) << "redraw is on";
    EXPECT_EQ(provider_->InMenuLoop, 0);
  };
  const auto command = [&](HWND target, UINT which) {
    SendMessageW(target, WM_SYSCOMMAND, which, 0);
    framework_test::Pump();
  };

  command(window, SC_MAXIMIZE);
  parentPainting("maximize");
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(ProviderGlobals().MaxMdiChildProvider, providers[1]);

  command(window, SC_MINIMIZE);
  parentPainting("minimize of a maximised child");
  EXPECT_TRUE(IsIconic(window));

  command(window, SC_RESTORE);
  parentPainting("restore of a minimised child");
  EXPECT_FALSE(IsIconic(window));

  command(children_[0]->Handle(), SC_MAXIMIZE);
  command(window, SC_RESTORE);
  parentPainting("restore");
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_FALSE(IsZoomed(children_[0]->Handle())) << "no other child stays maximised";
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU, 0) << "the skin draws the title buttons";

  command(window, SC_MAXIMIZE);
  bool closed = false;
  child->OnClose = [&](TObject*, TCloseAction& action) {
    closed = true;
    EXPECT_EQ(provider_->InMenuLoop, 1) << "the parent's menu line is left alone while the child goes";
    action = TCloseAction::caNone;
  };
  command(window, SC_CLOSE);
  EXPECT_TRUE(closed);
  parentPainting("close of a maximised child");
  child->OnClose = nullptr;
}

}  // namespace

namespace {

// Cascading skinned children that are not maximised paints each one's frame
// in its new size, the inactive ones as well: none keeps the outline of its
// old size. With no child maximised the parent's menu line ends with no
// child buttons.
TEST_F(MdiFormTest, CascadedChildrenAreEachShapedToTheirNewSize) {
  RegisterSkinnedMenus();
  for (TForm* child : children_) new TsSkinProvider(child);
  framework_test::Pump();
  for (TForm* child : children_) SendMessageW(Client(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
  framework_test::Pump();
  frame_->Cascade();
  const RgbaImage shot = Shot("mdi-parent-cascaded-skinned-children");
  RECT client{}, frame{};
  GetWindowRect(Client(), &client);
  GetWindowRect(frame_->Handle(), &frame);
  const int row = client.top - frame.top - GetSystemMetrics(SM_CYMENU) / 2;
  const std::uint32_t background = RgbAt(shot, shot.width / 2, row);
  const RECT lineEnd{shot.width - 130, row - 4, shot.width - 8, row + 5};
  EXPECT_EQ(PixelsOf(shot, lineEnd, background), (lineEnd.right - lineEnd.left) * (lineEnd.bottom - lineEnd.top));
  for (TForm* child : children_) {
    RECT window{};
    GetWindowRect(child->Handle(), &window);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(child->Handle(), region);
    RECT box{};
    GetRgnBox(region, &box);
    DeleteObject(region);
    if (kind == ERROR) continue;  // no region: the whole window shows
    EXPECT_EQ(box.right - box.left, window.right - window.left) << child->Caption();
    EXPECT_EQ(box.bottom - box.top, window.bottom - window.top) << child->Caption();
  }
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

}  // namespace

namespace {

// The parent's frame refreshed for a child reaches its MDI client window,
// also when another child window of the parent (a bar at its top) lies above
// the client.
TEST_F(MdiFormTest, TheParentsFrameRefreshReachesTheClientBeneathABar) {
  auto* bar = new TPanel(frame_);
  bar->SetParent(frame_);
  bar->SetAlign(TAlign::alTop);
  bar->SetHeight(24);
  bar->HandleNeeded();
  SetWindowPos(bar->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  framework_test::Pump();
  ASSERT_EQ(GetWindow(frame_->Handle(), GW_CHILD), bar->Handle());
  ValidateRect(Client(), nullptr);
  ASSERT_FALSE(GetUpdateRect(Client(), nullptr, FALSE));
  RefreshMdiParentFrame(false);
  EXPECT_TRUE(GetUpdateRect(Client(), nullptr, FALSE));
  delete bar;
}

}  // namespace

namespace {

// A child's activation repaints the parent's frame only when the child is
// maximised: then the parent's menu line shows its icon and buttons.
TEST_F(MdiFormTest, OnlyAMaximisedChildsActivationRepaintsTheParentsFrame) {
  for (TForm* child : children_) new TsSkinProvider(child);
  framework_test::Pump();
  struct TFramePaints : TWindowHook {
    bool seen = false;
    void HookProc(TMessage& m) override {
      if (m.Msg == WM_NCPAINT) seen = true;
      CallPrevious(m);
    }
  } paints;
  paints.Attach(frame_);
  HWND active = reinterpret_cast<HWND>(SendMessageW(Client(), WM_MDIGETACTIVE, 0, 0));
  ASSERT_NE(active, nullptr);
  for (const bool maximised : {false, true}) {
    if (maximised) SendMessageW(active, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    framework_test::Pump();
    paints.seen = false;
    SendMessageW(active, WM_CHILDACTIVATE, 0, 0);
    EXPECT_EQ(paints.seen, maximised) << (maximised ? "maximised" : "restored");
  }
  SendMessageW(active, WM_SYSCOMMAND, SC_RESTORE, 0);
  paints.Detach();
  ProviderGlobals().MaxMdiChildProvider = nullptr;
}

}  // namespace

namespace {

// The skin taken off an MDI parent lets its client window go back to the
// system's look; the skin put back skins the client again.
TEST_F(MdiFormTest, TheClientFollowsItsParentOutOfTheSkinAndBack) {
  ASSERT_TRUE(provider_->MdiClientSkinner);
  TWindowSkinNotices notices;  // the windows hear the manager's changes
  manager_->SetNotices(&notices);
  manager_->SetActive(false);
  EXPECT_EQ(provider_->MdiClientSkinner, nullptr);
  EXPECT_NE(SendSkinCommand(Client(), SkinCmdIsSkinned), 1);
  manager_->SetActive(true);
  ASSERT_TRUE(provider_->MdiClientSkinner);
  EXPECT_NE(provider_->MdiClientSkinner->ClientHandler, nullptr);
  EXPECT_EQ(SendSkinCommand(Client(), SkinCmdIsSkinned), 1);
  EXPECT_EQ(ProviderGlobals().MDISkinProvider, provider_);
  manager_->SetNotices(nullptr);
}

}  // namespace

namespace {

// Over an MDI area of a gradient the box between the client's two skinned
// bars shows the area as it lies there, as the client shows it without bars.
TEST_F(MdiFormTest, TheCornerBetweenTheClientsBarsShowsTheAreaBehindIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-mdi-gradient";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Gradient Area", {{"[MDIAREA]", "GRADIENTDATA=0;16777215;100;0;0\r\nGRADIENTPERCENT=100\r\n"}}));
  manager_->SetSkinDirectory(dir.string());
  manager_->SetSkinName("Gradient Area");
  ASSERT_EQ(manager_->SkinName(), "Gradient Area");
  // The form hears of the new skin as the program's manager tells it.
  for (TSkinCommand command : {SkinCmdRefresh, SkinCmdSetNewSkin})
    SendSkinCommand(frame_->Handle(), command, reinterpret_cast<LPARAM>(manager_.get()));
  framework_test::Pump();
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(Client()));
  ASSERT_NE(handler, nullptr);
  for (TForm* child : children_) SetWindowPos(child->Handle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  framework_test::Pump();
  ASSERT_FALSE(handler->HBar->Shown || handler->VBar->Shown);
  const RgbaImage plain = Shot("mdi-gradient-no-bars");

  SetWindowPos(children_[1]->Handle(), nullptr, 700, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowScrollBar(Client(), SB_BOTH, TRUE);
  framework_test::Pump();
  handler->UpdateScrollInfo(true);
  ASSERT_TRUE(handler->HBar->Shown && handler->VBar->Shown);
  const RgbaImage barred = Shot("mdi-gradient-bars");
  RECT horizontal{}, vertical{}, frame{};
  GetHScrollBarRect(*handler, Client(), horizontal);
  GetVScrollBarRect(*handler, Client(), vertical);
  GetWindowRect(frame_->Handle(), &frame);
  // The box's top-left part (the size grip lies at its bottom-right).
  const int left = vertical.left - frame.left, top = horizontal.top - frame.top;
  int differ = 0;
  for (int y = top; y < top + 4; ++y)
    for (int x = left; x < left + 4; ++x) differ += RgbAt(barred, x, y) != RgbAt(plain, x, y) ? 1 : 0;
  EXPECT_EQ(differ, 0) << std::hex << RgbAt(barred, left, top) << " where the area shows " << RgbAt(plain, left, top);
}

}  // namespace
