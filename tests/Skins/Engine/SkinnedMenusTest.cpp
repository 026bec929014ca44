#include "SkinableMenus.h"

#include "ControlTree.h"
#include "CreationHook.h"
#include "Forms.h"
#include "MenuBorders.h"
#include "MenuWindowHandler.h"
#include "SkinAppHook.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "SkinTextGdi.h"
#include "SkinWindows.h"
#include "TextWin32.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new engine_test::Environment);

void Pump() { engine_test::PumpRounds(5); }

// What runs inside the menu loop of the popup that is open.
std::function<void(HWND popup)> gWhileOpen;
HWND gOpenPopup = nullptr;

void CALLBACK WhileOpen(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, id);
  gOpenPopup = popup;
  if (gWhileOpen) gWhileOpen(popup);
  EndMenu();
}

// Opens the menu at (x, y), runs check while it shows, and closes it.
void OpenAndCheck(TPopupMenu& menu, int x, int y, std::function<void(HWND popup)> check) {
  gWhileOpen = std::move(check);
  gOpenPopup = nullptr;
  SetTimer(nullptr, 0, 50, WhileOpen);
  menu.Popup(x, y);
  gWhileOpen = nullptr;
}

int TextWidth(const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  LOGFONTW log{};
  GetObjectW(Screen->MenuFont().Handle(), sizeof(log), &log);
  log.lfWeight = FW_NORMAL;
  HFONT font = CreateFontIndirectW(&log);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 1, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return r.right - r.left;
}

bool Near(std::uint32_t rgb, const std::uint8_t* p, int tolerance) {
  return std::abs(int(rgb & 0xFF) - p[0]) <= tolerance && std::abs(int((rgb >> 8) & 0xFF) - p[1]) <= tolerance &&
         std::abs(int((rgb >> 16) & 0xFF) - p[2]) <= tolerance;
}

class SkinnedMenusTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(TsSkinManager::Default(), nullptr);
    savedFactories_ = SkinAttachFactories();
    RegisterSkinnedMenus();
    RegisterMenuWindowHandler();
    RegisterCreationHook();
    manager_ = std::make_unique<TsSkinManager>();
    engine_test::PrepareManager(*manager_);
    menus_ = DefaultMenuPainter();
    ASSERT_NE(menus_, nullptr);
    ASSERT_TRUE(menus_->Active());
    owner_ = std::make_unique<TForm>(nullptr);
    popup_ = new TPopupMenu(owner_.get());
    Add(L"\u65B0\u5EFA\u7B5B\u9009", ShortCut('N', scCtrl));  // New Filter
    Add(L"-");
    Add(L"-\u4EFB\u52A1-");                                     // a heading: Tasks
    Add(L"\u5220\u9664")->SetEnabled(false);                  // Delete, disabled
    Add(L"\u6682\u505C")->SetChecked(true);                   // Pause, checked
    menus_->HookMenu(*popup_, true);
  }
  void TearDown() override {
    owner_.reset();
    manager_.reset();
    Pump();
    SkinAttachFactories() = savedFactories_;
  }
  TMenuItem* Add(const std::wstring& caption, TShortCut shortCut = 0) {
    auto* item = new TMenuItem(owner_.get());
    item->SetCaption(WideToUtf8(caption));
    item->SetShortCut(shortCut);
    popup_->Items().Add(item);
    return item;
  }
  TMenuItem& Item(int index) { return *popup_->Items().Items(index); }
  SIZE Measure(TMenuItem& item) {
    HDC dc = GetDC(nullptr);
    TCanvas canvas;
    canvas.SetHandle(dc);
    int width = 0, height = 0;
    item.MeasureItem(canvas, width, height);
    canvas.SetHandle(nullptr);
    ReleaseDC(nullptr, dc);
    return SIZE{width, height};
  }

  TSkinAttachFactories savedFactories_;
  std::unique_ptr<TsSkinManager> manager_;
  TsSkinableMenus* menus_ = nullptr;
  std::unique_ptr<TForm> owner_;
  TPopupMenu* popup_ = nullptr;
};

TEST_F(SkinnedMenusTest, ItemsAreMeasuredByTheirWideCaptions) {
  EXPECT_TRUE(popup_->OwnerDraw());
  ASSERT_TRUE(HasSkinnedMenuEvents(Item(0)));
  // Two glyph columns of 16, three margins of 2 and the spacing of 8 around
  // the caption directly followed by its shortcut.
  const SIZE first = Measure(Item(0));
  EXPECT_EQ(first.cx, 46 + TextWidth(L"\u65B0\u5EFA\u7B5B\u9009Ctrl+N"));
  EXPECT_GT(TextWidth(L"\u65B0\u5EFA\u7B5B\u9009"), TextWidth(L"????"));
  EXPECT_EQ(Measure(Item(1)).cy, 2);
  EXPECT_EQ(Measure(Item(2)).cx, 46 + TextWidth(L"--\u4EFB\u52A1--"));
  EXPECT_EQ(Measure(Item(3)).cy, first.cy);
  EXPECT_GE(first.cy, 16 + 4);

  // Unhooking leaves an event the program set meanwhile alone.
  bool own = false;
  Item(4).OnMeasureItem = [&own](TObject*, TCanvas&, int&, int&) { own = true; };
  menus_->HookMenu(*popup_, false);
  EXPECT_FALSE(HasSkinnedMenuEvents(Item(0)));
  EXPECT_TRUE(static_cast<bool>(Item(4).OnMeasureItem));
  EXPECT_FALSE(popup_->OwnerDraw());
}

TEST_F(SkinnedMenusTest, MenusOfAFormMadeAfterTheSkinAreSkinnedWhenItShows) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(60, 60, 360, 240);
  auto* main = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("文件(&F)");
  main->Items().Add(file);
  auto* quit = new TMenuItem(form.get());
  quit->SetCaption("退出");
  file->Add(quit);
  auto* context = new TPopupMenu(form.get());
  auto* remove = new TMenuItem(form.get());
  remove->SetCaption("删除任务");
  context->Items().Add(remove);
  form->SetMenu(main);
  ASSERT_FALSE(HasSkinnedMenuEvents(*quit));
  new TsSkinProvider(form.get());  // owned by the form
  form->Show();
  Pump();
  // The drop-down's items and the context menu are drawn by the skin.
  EXPECT_TRUE(HasSkinnedMenuEvents(*quit));
  EXPECT_TRUE(HasSkinnedMenuEvents(*remove));
  EXPECT_TRUE(context->OwnerDraw());
  // Taking the skin off gives them back to the system.
  SendSkinCommandToWnd(form->Handle(), SkinCmdRemoveSkin, reinterpret_cast<LPARAM>(manager_.get()));
  EXPECT_FALSE(HasSkinnedMenuEvents(*quit));
  EXPECT_FALSE(HasSkinnedMenuEvents(*remove));
}

TEST_F(SkinnedMenusTest, ItemsThatOutliveThePainterAreLeftToTheFramework) {
  const SIZE skinned = Measure(Item(0));
  manager_.reset();  // the painter goes with its manager; the menu stays
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  canvas.SetHandle(dc);
  const SIZE text = canvas.TextExtent(Item(0).Caption() + "    " + ShortCutToText(Item(0).ShortCut()));
  canvas.SetHandle(nullptr);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(Measure(Item(0)).cx, text.cx + 24);
  EXPECT_NE(Measure(Item(0)).cx, skinned.cx);
}

TEST_F(SkinnedMenusTest, MainMenuTopItemsAreMeasuredForTheMenuLine) {
  auto* bar = new TMainMenu(owner_.get());
  auto* file = new TMenuItem(owner_.get());
  file->SetCaption(WideToUtf8(L"\u6587\u4EF6(&F)"));
  bar->Items().Add(file);
  auto* open = new TMenuItem(owner_.get());
  open->SetCaption(WideToUtf8(L"\u6253\u5F00"));
  file->Add(open);
  // With popups left to the system nothing changes, owner drawing included.
  manager_->SetSkinnedPopups(false);
  menus_->HookMainMenu(*bar, true);
  EXPECT_FALSE(HasSkinnedMenuEvents(*file));
  EXPECT_FALSE(bar->OwnerDraw());
  manager_->SetSkinnedPopups(true);
  menus_->HookMainMenu(*bar, true);
  menus_->HookItem(*file, true);
  EXPECT_TRUE(bar->OwnerDraw());
  ASSERT_TRUE(HasSkinnedMenuEvents(*file));
  EXPECT_TRUE(HasSkinnedMenuEvents(*open));
  const SIZE top = Measure(*file);
  EXPECT_EQ(top.cy, GetSystemMetrics(SM_CYMENU) - 1);
  EXPECT_EQ(top.cx, TextWidth(L"\u6587\u4EF6(F)"));
  menus_->HookMainMenu(*bar, false);
  EXPECT_FALSE(HasSkinnedMenuEvents(*file));
}

TEST_F(SkinnedMenusTest, AnOpenPopupIsPaintedFromTheSkin) {
  const char* skins[] = {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(skins[n]);
    manager_->SetSkinName(skins[n]);
    ASSERT_EQ(manager_->SkinName(), skins[n]);
    const TsGeneralData& itemSection =
        manager_->SectionTable()[static_cast<size_t>(manager_->FindSectionIndex("MENUITEM"))];
    bool skinned = false, shaped = false, cornerCut = false, middleKept = false;
    size_t records = 0;
    RgbaImage shot;
    RECT bounds{};
    int firstItemHeight = 0;
    OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
      skinned = QueryWndSkinCommand(popup, SkinCmdIsSkinned);
      RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      shaped = GetWindowRgn(popup, region) != ERROR;
      cornerCut = shaped && !PtInRegion(region, 0, 0);
      middleKept = shaped && PtInRegion(region, 20, 20);
      DeleteObject(region);
      records = MenuInfoArray().size();
      GetWindowRect(popup, &bounds);
      RECT itemRect{};
      if (GetMenuItemRect(nullptr, popup_->Handle(), 0, &itemRect)) firstItemHeight = itemRect.bottom - itemRect.top;
      shot = CaptureScreenOver(popup);
    });
    ASSERT_NE(gOpenPopup, nullptr);
    EXPECT_TRUE(skinned);
    EXPECT_EQ(records, 1u);
    // The window takes the border mask's shape: its top-left corner is cut.
    EXPECT_TRUE(shaped);
    EXPECT_TRUE(cornerCut);
    EXPECT_TRUE(middleKept);
    ASSERT_GT(shot.width, 0);
    int keyPixels = 0;
    for (size_t i = 0; i + 3 < shot.pixels.size(); i += 4)
      keyPixels += shot.pixels[i] == 255 && shot.pixels[i + 1] == 0 && shot.pixels[i + 2] == 255;
    EXPECT_EQ(keyPixels, 0);
    WritePng(shot, "skinned-popup-menu-" + std::to_string(n) + ".png");
    ASSERT_EQ(shot.width, bounds.right - bounds.left);
    ASSERT_GT(firstItemHeight, 0);
    // The first item's caption is written in the item section's font colour,
    // right of the glyph column.
    const std::uint32_t text = static_cast<std::uint32_t>(ColorToRGB(itemSection.FontColor[0]));
    int textPixels = 0, leftOfColumn = 0;
    for (int y = 3; y < 3 + firstItemHeight; ++y)
      for (int x = 3; x < shot.width - 3; ++x) {
        const std::uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
        if (!Near(text, p, 24)) continue;
        if (x < 3 + 28) ++leftOfColumn;
        else ++textPixels;
      }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(leftOfColumn, 0);
    // After the popup closed its record is gone.
    EXPECT_TRUE(MenuInfoArray().empty());
  }
}

TEST_F(SkinnedMenusTest, PopupsGetTheExtraLineUnlessToldOtherwise) {
  const int plainWidth = Measure(Item(0)).cx;
  TacMenuInfo plain;
  GetMenuInfo(*menus_, &Item(0), 160, 120, nullptr, plain);
  ASSERT_TRUE(plain.Bitmap);
  ClearMenuInfoList();
  manager_->MenuSupport().UseExtraLine = true;
  struct Case {
    const char* what;
    std::function<void()> change;
    bool line;
  };
  const Case cases[] = {
      {"without a handler every popup has it", [] {}, true},
      {"a handler can take it away",
       [this] {
         manager_->OnGetMenuExtraLineData = [](TMenuItem&, std::string&, std::string&, std::shared_ptr<Bitmap32>& glyph,
                                               bool& visible) {
           glyph = std::make_shared<Bitmap32>(16, 16);
           visible = false;
         };
       },
       false},
      {"the skin-selection submenu never has it", [this] { Item(0).SetName("SkinSelectItem"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(Measure(Item(0)).cx, plainWidth + (c.line ? 32 : 0));
    TacMenuInfo info;
    GetMenuInfo(*menus_, &Item(0), 160, 120, nullptr, info);
    ASSERT_TRUE(info.Bitmap);
    EXPECT_EQ(info.HaveExtraLine, c.line);
    // The strip along the left edge shows the line (and its caption) only
    // when the popup has it.
    int changed = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 3 + 32; ++x) changed += info.Bitmap->Pixel(x, y) != plain.Bitmap->Pixel(x, y);
    EXPECT_EQ(changed > 0, c.line);
    ClearMenuInfoList();
  }
  manager_->OnGetMenuExtraLineData = nullptr;
}

TEST_F(SkinnedMenusTest, MenuWindowHandlersAreFreedAfterTheirOwnMessages) {
  OpenAndCheck(*popup_, 220, 220, [](HWND) {});
  ASSERT_NE(gOpenPopup, nullptr);
  // The popup is gone, but its handler ran the message that unbound it: it
  // is freed once that message is over, not from inside it.
  ASSERT_FALSE(IsWindow(gOpenPopup) && IsWindowVisible(gOpenPopup));
  ASSERT_FALSE(MenuWndHandlers().empty());
  for (TacMainWnd* handler : MenuWndHandlers()) {
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->Unhooked);
  }
  EXPECT_TRUE(MenuWndHandlersFreeingPending());
  Pump();
  EXPECT_TRUE(MenuWndHandlers().empty());
  EXPECT_FALSE(MenuWndHandlersFreeingPending());
  EXPECT_FALSE(MenuMeasured);
}

TEST_F(SkinnedMenusTest, RegionRequestNamesTheItemByItsCommand) {
  // An item drawn where its popup window is unknown (a memory context) asks
  // the application window for the region by the item's command number.
  MSG stale{};
  while (PeekMessageW(&stale, Application->Handle(), kShapeMenuFromItem, kShapeMenuWindow, PM_REMOVE)) {
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 40);
  HGDIOBJ old = SelectObject(memory, bitmap);
  TCanvas canvas;
  canvas.SetHandle(memory);
  menus_->DrawMenuItem(Item(0), canvas, RECT{0, 0, 150, 20}, 0);
  canvas.SetHandle(nullptr);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  MSG request{};
  ASSERT_TRUE(PeekMessageW(&request, Application->Handle(), kShapeMenuFromItem, kShapeMenuWindow, PM_NOREMOVE));
  EXPECT_EQ(static_cast<UINT>(request.lParam), Item(0).Command());
  // The item goes before the request is handled: the request is dropped.
  delete &Item(0);
  ShapeMenuWindow(*menus_, kShapeMenuFromItem, request.lParam);
  Pump();
  ClearMenuInfoList();
}

}  // namespace
