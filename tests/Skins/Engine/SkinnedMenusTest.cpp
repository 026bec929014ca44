#include "SkinableMenus.h"

#include "ControlTree.h"
#include "CreationHook.h"
#include "DibCanvas.h"
#include "Forms.h"
#include "HandlerFactories.h"
#include "MenuBorders.h"
#include "MenuWindowHandler.h"
#include "SkinAppHook.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinProvider.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinToolBar.h"
#include "SkinWindows.h"
#include "TextWin32.h"
#include "WindowCapture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace lv;

using engine_test::Pump;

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

// The width of text in the screen's menu font, in its own character set or
// in charset.
int TextWidth(const std::wstring& text, int charset = -1) {
  HDC dc = GetDC(nullptr);
  LOGFONTW log{};
  GetObjectW(Screen->MenuFont().Handle(), sizeof(log), &log);
  log.lfWeight = FW_NORMAL;
  if (charset >= 0) log.lfCharSet = static_cast<BYTE>(charset);
  HFONT font = CreateFontIndirectW(&log);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, 1, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return r.right - r.left;
}

bool NearBytes(std::uint32_t rgb, const std::uint8_t* p, int tolerance) {
  return std::abs(int(rgb & 0xFF) - p[0]) <= tolerance && std::abs(int((rgb >> 8) & 0xFF) - p[1]) <= tolerance &&
         std::abs(int((rgb >> 16) & 0xFF) - p[2]) <= tolerance;
}

// A menu window's handler whose picture cannot be made.
class TFailingMenuWnd : public TacMnuWnd {
public:
  using TacMnuWnd::TacMnuWnd;
  LV_CLASS(TFailingMenuWnd, TacMnuWnd)
  void PaintCache(Bitmap32&) override { throw std::runtime_error("no picture"); }
};

int gOwnErases = 0;
LRESULT CALLBACK CountErases(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    ++gOwnErases;
    return 7;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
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

// The items are written in the screen's menu font in the character set of
// the font of the form that owns the menu.
TEST_F(SkinnedMenusTest, ItemsTakeTheCharacterSetOfTheirFormsFont) {
  auto* bar = new TMainMenu(owner_.get());
  auto* file = new TMenuItem(owner_.get());
  file->SetCaption("File");
  bar->Items().Add(file);
  menus_->HookMainMenu(*bar, true);
  const std::wstring popupText = L"\u65B0\u5EFA\u7B5B\u9009Ctrl+N";
  ASSERT_NE(TextWidth(L"File", SYMBOL_CHARSET), TextWidth(L"File")) << "the set changes nothing here";
  ASSERT_NE(TextWidth(popupText, SYMBOL_CHARSET), TextWidth(popupText));
  owner_->Font().SetCharset(SYMBOL_CHARSET);
  EXPECT_EQ(Measure(Item(0)).cx, 46 + TextWidth(popupText, SYMBOL_CHARSET));
  EXPECT_EQ(Measure(*file).cx, TextWidth(L"File", SYMBOL_CHARSET));
}

// A popup the skin draws opens without the system's slide: its window shows
// at once with the skin's frame and shape. Unhooked it slides again.
TEST_F(SkinnedMenusTest, AHookedPopupOpensWithoutTheSystemsSlide) {
  EXPECT_EQ(popup_->MenuAnimation(), TMenuAnimation(maNone));
  menus_->HookMenu(*popup_, false);
  EXPECT_EQ(popup_->MenuAnimation(), TMenuAnimation(0));
  popup_->SetMenuAnimation(maTopToBottom);
  menus_->HookMenu(*popup_, true);
  EXPECT_EQ(popup_->MenuAnimation(), TMenuAnimation(maTopToBottom | maNone));
  menus_->HookMenu(*popup_, false);
  EXPECT_EQ(popup_->MenuAnimation(), TMenuAnimation(maTopToBottom));
}

// A control's popup menu made after the skin was applied is handed to the
// painter as the control is about to show it, and opens drawn by the skin.
TEST_F(SkinnedMenusTest, AContextMenuMadeAfterTheSkinOpensSkinned) {
  manager_->SetSkinName("Lumivarta Dark");
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(60, 60, 360, 240);
  auto* bar = new TsToolBar(form.get());
  bar->SetParent(form.get());
  bar->SetHeight(40);
  form->Show();
  Pump();
  auto* menu = new TPopupMenu(form.get());
  auto* item = new TMenuItem(form.get());
  item->SetCaption(WideToUtf8(L"\u6E05\u9664LOG\u8BB0\u5F55"));  // Clear the log
  menu->Items().Add(item);
  bar->SetPopupMenu(menu);
  const std::uint32_t text = static_cast<std::uint32_t>(ColorToRGB(
      manager_->SectionTable()[static_cast<size_t>(manager_->FindSectionIndex("MENUITEM"))].FontColor[0]));
  SetCursorPos(2, 2);
  RgbaImage shot;
  RECT itemRect{};
  gWhileOpen = [&](HWND popup) {
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    RECT bounds{};
    GetWindowRect(popup, &bounds);
    GetMenuItemRect(nullptr, menu->Handle(), 0, &itemRect);
    OffsetRect(&itemRect, -bounds.left, -bounds.top);
    shot = CaptureScreenOver(popup);
  };
  gOpenPopup = nullptr;
  SetTimer(nullptr, 0, 50, WhileOpen);
  SendMessageW(bar->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar->Handle()), MAKELPARAM(200, 200));
  gWhileOpen = nullptr;
  ASSERT_NE(gOpenPopup, nullptr);
  ASSERT_GT(shot.width, 0);
  // The caption in the skin's light colour for items stands out of the
  // item's dark background (the system's look is dark text on a light
  // background).
  int textPixels = 0, area = 0;
  for (int y = itemRect.top; y < itemRect.bottom; ++y)
    for (int x = itemRect.left; x < itemRect.right; ++x, ++area)
      textPixels += NearBytes(text, &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4], 24) ? 1 : 0;
  EXPECT_GT(textPixels, 20);
  EXPECT_LT(textPixels, area / 4);
}

// Switching SkinnedPopups while the skin is on gives the program's popup
// menus to the system and back to the skin.
TEST_F(SkinnedMenusTest, SkinnedPopupsSwitchesThePopupsOfTheProgram) {
  auto form = std::make_unique<TForm>(Application);
  auto* menu = new TPopupMenu(form.get());
  auto* item = new TMenuItem(form.get());
  item->SetCaption(WideToUtf8(L"\u5220\u9664\u4EFB\u52A1"));  // Delete task
  menu->Items().Add(item);
  for (const bool skinned : {false, true, false}) {
    SCOPED_TRACE(skinned ? "skinned popups" : "system popups");
    manager_->SetSkinnedPopups(skinned);
    EXPECT_EQ(HasSkinnedMenuEvents(*item), skinned);
    EXPECT_EQ(menu->OwnerDraw(), skinned);
  }
  manager_->SetSkinnedPopups(true);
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
        if (!NearBytes(text, p, 24)) continue;
        if (x < 3 + 28) ++leftOfColumn;
        else ++textPixels;
      }
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(leftOfColumn, 0);
    // After the popup closed its record is gone.
    EXPECT_TRUE(MenuInfoArray().empty());
  }
}

// A region request for a popup's items shapes only a popup menu's window: a
// window lying over the popup's first item keeps its own shape.
TEST_F(SkinnedMenusTest, ARegionRequestShapesOnlyAPopupMenusWindow) {
  HWND cover = nullptr;
  bool coverShaped = false;
  OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
    RECT item{};
    if (!GetMenuItemRect(nullptr, popup_->Handle(), 0, &item)) return;
    // Owned by the popup, it lies above it; it answers the mouse (SS_NOTIFY).
    cover = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_NOTIFY,
                            item.left, item.top, item.right - item.left, item.bottom - item.top, popup, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    TSkinApplicationHook hook(*manager_, *Application);
    SendMessageW(Application->Handle(), kShapeMenuFromItem, 0, static_cast<LPARAM>(Item(0).Command()));
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    coverShaped = GetWindowRgn(cover, region) != ERROR;
    DeleteObject(region);
  });
  ASSERT_NE(gOpenPopup, nullptr);
  ASSERT_NE(cover, nullptr);
  DestroyWindow(cover);
  EXPECT_FALSE(coverShaped);
}

// The picture a window gives when asked to print itself, frame and all.
RgbaImage PrintedWindow(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  RgbaImage picture;
  picture.width = bounds.right - bounds.left;
  picture.height = bounds.bottom - bounds.top;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return {};
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
  GdiFlush();
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height) * 4);
  const auto* source = static_cast<const std::uint8_t*>(bits);
  for (size_t i = 0; i < picture.pixels.size(); i += 4) {
    picture.pixels[i] = source[i + 2];
    picture.pixels[i + 1] = source[i + 1];
    picture.pixels[i + 2] = source[i];
    picture.pixels[i + 3] = 255;
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return picture;
}

// An open popup asked to print itself (as a screen reader or a capture tool
// asks it) gives the picture it shows on the screen, frame and items.
TEST_F(SkinnedMenusTest, AnOpenPopupPrintsThePictureItShows) {
  RgbaImage shown, printed;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  bool shaped = false;
  OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    shown = CaptureScreenOver(popup);
    printed = PrintedWindow(popup);
    shaped = GetWindowRgn(popup, region) != ERROR;
  });
  ASSERT_NE(gOpenPopup, nullptr);
  ASSERT_GT(shown.width, 0);
  ASSERT_EQ(printed.width, shown.width);
  ASSERT_EQ(printed.height, shown.height);
  int differing = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      // The cut corners show the screen below them.
      const bool corner = (x < 8 || x >= shown.width - 8) && (y < 8 || y >= shown.height - 8);
      if (corner || (shaped && !PtInRegion(region, x, y))) continue;
      const size_t at = (size_t(y) * size_t(shown.width) + size_t(x)) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(shown.pixels[at + c]) - int(printed.pixels[at + c])) > 8) {
          ++differing;
          break;
        }
    }
  DeleteObject(region);
  EXPECT_EQ(differing, 0);
}

// The largest difference of one colour byte between the shot and the popup's
// border bitmap over a rectangle of the window.
struct TAgainstBorder {
  int MaxDifference = 0;
  int Differing = 0;  // pixels differing by more than 8 in some byte
};
TAgainstBorder CompareWithBorder(const RgbaImage& shot, const Bitmap32& border, const RECT& r) {
  TAgainstBorder result;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const std::uint8_t* p = &shot.pixels[(static_cast<size_t>(y) * shot.width + x) * 4];
      const std::uint32_t b = border.Pixel(x, y);
      const int d = std::max({std::abs(int(PixelR(b)) - p[0]), std::abs(int(PixelG(b)) - p[1]),
                              std::abs(int(PixelB(b)) - p[2])});
      result.MaxDifference = std::max(result.MaxDifference, d);
      result.Differing += d > 8 ? 1 : 0;
    }
  return result;
}

// How many pixels of two shots of one size differ by more than 8 in some
// colour byte, the cut corners left out.
int DifferingInnerPixels(const RgbaImage& a, const RgbaImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if ((x < 8 || x >= a.width - 8) && (y < 8 || y >= a.height - 8)) continue;
      const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(a.pixels[at + c]) - int(b.pixels[at + c])) > 8) {
          ++differing;
          break;
        }
    }
  return differing;
}

// A popup open while the skin changes shows the new skin at once, frame and
// items, as a popup opened afterwards shows it.
TEST_F(SkinnedMenusTest, APopupOpenDuringASkinChangeShowsTheNewSkin) {
  TWindowSkinNotices notices;  // as the program's manager tells its windows
  manager_->SetNotices(&notices);
  RgbaImage before, during, after;
  OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    before = CaptureScreenOver(popup);
    manager_->SetSkinName("Lumivarta Dark");
    // What the change asked to be painted, and nothing more.
    RedrawWindow(popup, nullptr, nullptr, RDW_UPDATENOW);
    during = CaptureScreenOver(popup);
  });
  OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
    RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    after = CaptureScreenOver(popup);
  });
  manager_->SetNotices(nullptr);
  WritePng(during, "skinned-popup-during-skin-change.png");
  ASSERT_GT(before.width, 0);
  ASSERT_EQ(during.width, after.width);
  ASSERT_EQ(during.height, after.height);
  ASSERT_GT(DifferingInnerPixels(before, after), before.width * before.height / 2) << "the skins look alike";
  EXPECT_EQ(DifferingInnerPixels(during, after), 0);
}

// A menu window without a border picture of the skinned menus paints its
// own section, and the see-through corners of the section's border show what
// lies behind: the window it belongs to, never the key colour.
TEST_F(SkinnedMenusTest, AMenuWindowPaintsItsOwnSectionWithTheCornersFilledFromBehind) {
  WNDCLASSW type{};
  type.lpfnWndProc = DefWindowProcW;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"LvMenuPictureTest";
  RegisterClassW(&type);
  const bool measured = MenuMeasured;
  for (const char* skin : {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"}) {
    SCOPED_TRACE(skin);
    manager_->SetSkinName(skin);
    // The window the popups belong to, skinned in a plain section of another
    // colour than the menu's.
    const TColor menuColour = manager_->SectionTable()[size_t(manager_->FindSectionIndex("MAINMENU"))].Color;
    std::string plain;
    for (const TsGeneralData& s : manager_->SectionTable())
      if (s.Transparency == 0 && s.GradientPercent == 0 && s.ImagePercent == 0 && s.Props[0].Transparency == 0 &&
          s.Color != menuColour) {
        plain = s.SectionName;
        break;
      }
    ASSERT_FALSE(plain.empty());
    HWND owner = CreateWindowExW(0, L"LvMenuPictureTest", L"", WS_POPUP, 250, 250, 300, 300, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    TacMainWnd* ownerHandler = TacMainWnd::Create<TacMainWnd>(owner, nullptr, manager_.get(), plain, false);
    // What the owner shows behind the popup, as it draws it when asked.
    std::uint32_t behind = 0;
    {
      Bitmap32 drawn(300, 300);
      TDibCanvas canvas(drawn);
      TBackgroundQuery query;
      query.Rect = {0, 0, 300, 300};
      query.DC = canvas.DC();
      QueryWindowBackground(query, owner, true);
      canvas.CopyBack(drawn);
      behind = drawn.Pixel(50, 50) & 0xFFFFFF;
    }
    std::vector<RgbaImage> pictures;
    for (const char* section : {"MAINMENU", "BUTTON"}) {
      SCOPED_TRACE(section);
      HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"LvMenuPictureTest", L"", WS_POPUP, 300, 300, 160, 120, owner,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
      TacMainWnd* handler = MakeMnuWnd(window, nullptr, manager_.get(), section);
      MenuMeasured = true;  // the window's own destruction clears it
      pictures.push_back(PrintedWindow(window));
      DestroyWindow(window);
      delete handler;
    }
    // The button section's border has see-through corners.
    const RgbaImage& button = pictures[1];
    ASSERT_EQ(button.width, 160);
    const std::uint32_t corner =
        std::uint32_t(button.pixels[0]) << 16 | std::uint32_t(button.pixels[1]) << 8 | button.pixels[2];
    EXPECT_EQ(corner, behind);
    EXPECT_GT(DifferingInnerPixels(pictures[0], pictures[1]), 160) << "each its own section, its frame at least";
    DetachMessageHook(owner, true, false, ownerHandler);
    DestroyWindow(owner);
  }
  MenuMeasured = measured;
  UnregisterClassW(L"LvMenuPictureTest", GetModuleHandleW(nullptr));
}

TEST_F(SkinnedMenusTest, EachKindOfItemShowsItsLookInAnOpenPopup) {
  const char* skins[] = {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(skins[n]);
    manager_->SetSkinName(skins[n]);
    ASSERT_EQ(manager_->SkinName(), skins[n]);
    const int toolbar = manager_->FindSectionIndex("TOOLBAR");
    ASSERT_GE(toolbar, 0);
    const std::uint32_t titleColour =
        static_cast<std::uint32_t>(ColorToRGB(manager_->SectionTable()[size_t(toolbar)].FontColor[0]));
    SetCursorPos(2, 2);  // no item under the mouse
    RgbaImage shot;
    std::shared_ptr<Bitmap32> border;
    RECT items[5]{};
    OpenAndCheck(*popup_, 200, 200, [&](HWND popup) {
      RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
      RECT bounds{};
      GetWindowRect(popup, &bounds);
      for (int i = 0; i < 5; ++i) {
        GetMenuItemRect(nullptr, popup_->Handle(), static_cast<UINT>(i), &items[i]);
        OffsetRect(&items[i], -bounds.left, -bounds.top);
      }
      if (!MenuInfoArray().empty()) border = MenuInfoArray().front().Bitmap;
      shot = CaptureScreenOver(popup);
    });
    ASSERT_TRUE(border);
    ASSERT_EQ(shot.width, border->Width());
    ASSERT_EQ(shot.height, border->Height());
    WritePng(shot, "popup-item-kinds-" + std::to_string(n) + ".png");
    const int width = shot.width;
    const RECT normal = items[0], separator = items[1], heading = items[2], disabled = items[3], checked = items[4];
    ASSERT_EQ(separator.bottom - separator.top, 2);

    // The separator: a line across the item right of the glyph column; the
    // column itself shows the menu's background.
    const int lineLeft = separator.left + IconLineWidth + 2;
    EXPECT_GT(CompareWithBorder(shot, *border, {lineLeft, separator.top, separator.right - 4, separator.bottom})
                  .Differing,
              (separator.right - 4 - lineLeft) / 2);
    EXPECT_EQ(CompareWithBorder(shot, *border, {separator.left, separator.top, separator.left + 16, separator.bottom})
                  .Differing,
              0);

    // The heading: its title without the dashes, in the tool bar's font
    // colour, in the middle of the item.
    int left = width, right = 0, ink = 0;
    for (int y = heading.top; y < heading.bottom; ++y)
      for (int x = heading.left; x < heading.right; ++x)
        if (NearBytes(titleColour, &shot.pixels[(static_cast<size_t>(y) * width + x) * 4], 24)) {
          ++ink;
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
    EXPECT_GT(ink, 10);
    EXPECT_LE(std::abs((left + right) / 2 - (heading.left + heading.right) / 2), 4) << left << ".." << right;
    EXPECT_LT(right - left, TextWidth(L"-\u4EFB\u52A1-")) << "drawn without its dashes";

    // The check glyph: the checked item's glyph column differs from the
    // unchecked normal item's.
    int glyphDifference = 0;
    for (int y = 0; y < normal.bottom - normal.top; ++y)
      for (int x = 0; x < 3 + 16 + 4; ++x) {
        const std::uint8_t* a = &shot.pixels[(static_cast<size_t>(normal.top + y) * width + normal.left + x) * 4];
        const std::uint8_t* b = &shot.pixels[(static_cast<size_t>(checked.top + y) * width + checked.left + x) * 4];
        glyphDifference += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30 ? 1 : 0;
      }
    EXPECT_GT(glyphDifference, 10);

    // The disabled item: its caption shows, faded to 40 % over the menu's
    // background, where an enabled caption stands out in full.
    const TAgainstBorder enabledLook = CompareWithBorder(shot, *border, normal);
    const TAgainstBorder disabledLook = CompareWithBorder(shot, *border, disabled);
    ASSERT_GT(enabledLook.MaxDifference, 110);
    EXPECT_LE(disabledLook.MaxDifference, 104);
    EXPECT_GT(disabledLook.Differing, 10);
  }
}

// One item painted alone into a memory picture of width x height.
Bitmap32 DrawItemAlone(TsSkinableMenus& menus, TMenuItem& item, int width, int height, TOwnerDrawState state = 0) {
  HDC memory = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
  HGDIOBJ old = SelectObject(memory, bitmap);
  TCanvas canvas;
  canvas.SetHandle(memory);
  menus.DrawMenuItem(item, canvas, RECT{0, 0, width, height}, state);
  canvas.SetHandle(nullptr);
  Bitmap32 picture = CopyFromDC(memory, 0, 0, width, height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return picture;
}

// Drops the region requests the items drawn off-screen left behind.
void DropRegionRequests() {
  MSG stale{};
  while (PeekMessageW(&stale, Application->Handle(), kShapeMenuFromItem, kShapeMenuWindow, PM_REMOVE)) {
  }
}

// Fills picture with one BGRA pixel value, as a 32-bit picture with alpha
// or as an opaque one.
void FillPicture(TBitmap& picture, int width, int height, std::uint32_t pixel, bool withAlpha) {
  picture.SetSize(width, height);
  picture.SetPixelFormat(withAlpha ? TBitmap::TPixelFormat::pf32bit : TBitmap::TPixelFormat::pf24bit);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.ScanLine(y)[x] = pixel;
}

// An item's own picture takes the glyph column's place: it sets the column's
// size before the sub-item pictures its parent gives and the menu's, stands
// on the pressed button look instead of a check mark when checked, and a
// 32-bit one blends with its alpha.
TEST_F(SkinnedMenusTest, AnItemsOwnPictureTakesTheGlyphColumn) {
  TMenuItem& item = Item(0);
  auto* subImages = new TImageList(owner_.get());
  subImages->SetSize(24, 24);
  auto* menuImages = new TImageList(owner_.get());
  menuImages->SetSize(20, 20);
  const int base = Measure(item).cx;  // the 16-pixel column of an item without any
  struct SizeCase {
    const char* what;
    int bitmap;  // 0: none
    bool sub, menu;
    int glyph;
  };
  const SizeCase sizes[] = {{"the menu's pictures", 0, false, true, 20},
                            {"the parent's sub-item pictures", 0, true, true, 24},
                            {"the item's own picture", 10, true, true, 10}};
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.what);
    if (c.bitmap > 0) FillPicture(item.Bitmap(), c.bitmap, c.bitmap, 0xFF00FF00u, false);
    popup_->Items().SetSubMenuImages(c.sub ? subImages : nullptr);
    popup_->SetImages(c.menu ? menuImages : nullptr);
    EXPECT_EQ(Measure(item).cx, base + 2 * (c.glyph - 16));
    item.Bitmap().SetSize(0, 0);
  }
  popup_->Items().SetSubMenuImages(nullptr);
  popup_->SetImages(nullptr);
  delete subImages;  // the item forgets the freed list
  EXPECT_EQ(popup_->Items().SubMenuImages(), nullptr);

  const int width = 180, height = 22, side = 12, top = (height - side) / 2;
  const char* skins[] = {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"};
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(skins[n]);
    manager_->SetSkinName(skins[n]);
    const Bitmap32 plain = DrawItemAlone(*menus_, item, width, height);
    // Half-transparent red blends with what lies under it.
    FillPicture(item.Bitmap(), side, side, 0x80FF0000u, true);
    const Bitmap32 blended = DrawItemAlone(*menus_, item, width, height);
    for (const POINT p : {POINT{top, top}, POINT{top + side - 1, top + side / 2}}) {
      const std::uint32_t under = plain.Pixel(p.x, p.y), shown = blended.Pixel(p.x, p.y);
      EXPECT_NEAR(int(PixelR(shown)), (int(PixelR(under)) + 255) / 2, 3);
      EXPECT_NEAR(int(PixelG(shown)), int(PixelG(under)) / 2, 3);
      EXPECT_NEAR(int(PixelB(shown)), int(PixelB(under)) / 2, 3);
    }
    // Checked: the pressed button look behind the picture, no check mark.
    FillPicture(item.Bitmap(), side, side, 0xFF00C000u, false);
    const Bitmap32 unchecked = DrawItemAlone(*menus_, item, width, height);
    const Bitmap32 checked = DrawItemAlone(*menus_, item, width, height, odChecked);
    Bitmap32 expected = unchecked;
    const int pressed = manager_->FindSectionIndex("SPEEDBUTTON_SMALL");
    if (manager_->IsValidSectionIndex(pressed)) {
      const PixelRect frame{top - 1, top - 1, top + side + 1, top + side + 1};
      PaintSectionItem(pressed, "SPEEDBUTTON_SMALL", TParentCacheRef{&plain, 0, 0, KeyColor, true}, -1, -1,
                       manager_.get(), expected, {frame.Left, frame.Top}, frame, 2);
      for (int y = top; y < top + side; ++y)
        for (int x = top; x < top + side; ++x) expected.SetPixel(x, y, unchecked.Pixel(x, y));
    }
    int differing = 0, ring = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        differing += (checked.Pixel(x, y) & 0xFFFFFF) != (expected.Pixel(x, y) & 0xFFFFFF);
        ring += (checked.Pixel(x, y) & 0xFFFFFF) != (unchecked.Pixel(x, y) & 0xFFFFFF);
      }
    EXPECT_EQ(differing, 0);
    if (manager_->IsValidSectionIndex(pressed)) {
      EXPECT_GT(ring, 0) << "the pressed look shows";
    }
    // The item's own drawing comes last, over the skin's, on the item's place.
    RECT drawnAt{};
    bool drawnSelected = false;
    item.OnDrawItem = [&](TObject* sender, TCanvas& canvas, RECT rect, bool selected) {
      EXPECT_EQ(sender, &item);
      drawnAt = rect;
      drawnSelected = selected;
      canvas.Brush().SetColor(static_cast<TColor>(0x00FF8000));
      canvas.FillRect(rect);
    };
    const Bitmap32 own = DrawItemAlone(*menus_, item, width, height, odSelected);
    item.OnDrawItem = nullptr;
    item.Bitmap().SetSize(0, 0);
    EXPECT_TRUE(drawnAt.left == 0 && drawnAt.top == 0 && drawnAt.right == width && drawnAt.bottom == height);
    EXPECT_TRUE(drawnSelected);
    for (const POINT p : {POINT{1, 1}, POINT{top + 2, top + 2}, POINT{width / 3, height / 2}, POINT{width - 2, 1}})
      EXPECT_EQ(own.Pixel(p.x, p.y) & 0xFFFFFF, 0x0080FFu) << p.x << "," << p.y;
    if (n == 1) {
      const Bitmap32 shots[] = {plain, blended, checked};
      Bitmap32 sheet(width, 3 * height);
      for (int i = 0; i < 3; ++i) BlitRect(sheet, 0, i * height, shots[i], shots[i].Bounds());
      engine_test::SaveOpaquePng(sheet, "popup-item-own-picture.png");
    }
    DropRegionRequests();
    ClearMenuInfoList();
  }
}

// A top item of a main menu with a picture of its own is wider by the
// picture and shows it left of its caption (a disabled one at the top); in
// a right-to-left menu right of it.
TEST_F(SkinnedMenusTest, AMainMenuItemsOwnPictureWidensItAndShows) {
  auto* bar = new TMainMenu(owner_.get());
  auto* file = new TMenuItem(owner_.get());
  file->SetCaption(WideToUtf8(L"\u6587\u4EF6"));
  bar->Items().Add(file);
  menus_->HookMainMenu(*bar, true);
  const SIZE plain = Measure(*file);
  FillPicture(file->Bitmap(), 14, 12, 0xFF0000FFu, false);
  EXPECT_EQ(Measure(*file).cx, plain.cx + 14 + 6);
  const int width = plain.cx + 20, height = plain.cy;
  struct Case {
    bool enabled, rightToLeft;
  };
  for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
    const bool enabled = c.enabled;
    SCOPED_TRACE(std::string(enabled ? "enabled" : "disabled") + (c.rightToLeft ? ", right to left" : ""));
    file->SetEnabled(enabled);
    bar->SetBiDiMode(c.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownDib(width, height, &bits);
    HGDIOBJ old = SelectObject(memory, bitmap);
    TCanvas canvas;
    canvas.SetHandle(memory);
    menus_->DrawMainMenuItem(*file, canvas, RECT{0, 0, width, height}, 0);
    canvas.SetHandle(nullptr);
    const Bitmap32 picture = CopyFromDC(memory, 0, 0, width, height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    const int top = enabled ? (height - 12) / 2 : 1;
    if (c.rightToLeft) {
      const int left = width - 3 - 14;
      EXPECT_EQ(picture.Pixel(left, top) & 0xFFFFFF, 0x0000FFu);
      EXPECT_EQ(picture.Pixel(left + 13, top + 11) & 0xFFFFFF, 0x0000FFu);
      EXPECT_NE(picture.Pixel(left + 14, top) & 0xFFFFFF, 0x0000FFu);
      EXPECT_NE(picture.Pixel(3, top) & 0xFFFFFF, 0x0000FFu);
    } else if (enabled) {
      EXPECT_EQ(picture.Pixel(3, top) & 0xFFFFFF, 0x0000FFu);
      EXPECT_EQ(picture.Pixel(3 + 13, top + 11) & 0xFFFFFF, 0x0000FFu);
      EXPECT_NE(picture.Pixel(2, top) & 0xFFFFFF, 0x0000FFu);
    } else {
      // Faded into the line, but blue at its place.
      const std::uint32_t p = picture.Pixel(3 + 7, top + 5);
      EXPECT_GT(int(PixelB(p)), int(PixelR(p)) + 40);
    }
  }
}

TEST_F(SkinnedMenusTest, SystemMenuItemsShowTheirCommandsSymbol) {
  auto* system = new TPopupMenu(owner_.get());
  system->SetName("SysMenu");
  const std::int64_t commands[] = {SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE, SC_CLOSE, SC_MOVE};
  for (std::int64_t command : commands) {
    auto* item = new TMenuItem(owner_.get());
    item->SetCaption(WideToUtf8(L"\u9879\u76EE"));
    item->SetTag(command);
    system->Items().Add(item);
  }
  menus_->HookMenu(*system, true);
  std::vector<Bitmap32> columns;
  for (int i = 0; i < 5; ++i) {
    const Bitmap32 picture = DrawItemAlone(*menus_, *system->Items().Items(i), 180, 22);
    Bitmap32 column(28, 22);
    BlitRect(column, 0, 0, picture, {0, 0, 28, 22});
    columns.push_back(column);
  }
  DropRegionRequests();
  ClearMenuInfoList();
  auto differing = [](const Bitmap32& a, const Bitmap32& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += (a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    return n;
  };
  // A command without a symbol leaves the glyph column empty; each of the
  // four symbols is drawn there, and no two alike.
  const Bitmap32& none = columns[4];
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(differing(columns[i], none), 8);
    for (int j = 0; j < i; ++j) EXPECT_GT(differing(columns[i], columns[j]), 4) << "like symbol " << j;
  }
  // The font the symbols are written in has each of them: a missing one
  // would show as the font's empty box.
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW log{};
  log.lfHeight = -13;
  log.lfCharSet = SYMBOL_CHARSET;
  wcscpy_s(log.lfFaceName, L"Webdings");
  HFONT font = CreateFontIndirectW(&log);
  HGDIOBJ old = SelectObject(dc, font);
  const wchar_t symbols[] = L"01r2";
  WORD glyphs[4]{};
  ASSERT_EQ(GetGlyphIndicesW(dc, symbols, 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 4u);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  for (int i = 0; i < 4; ++i) EXPECT_NE(glyphs[i], 0xFFFF) << "no symbol \"" << char(symbols[i]) << "\"";
  // The same items in a menu that is not the system menu show no symbol.
  system->SetName("OtherMenu");
  const Bitmap32 plain = DrawItemAlone(*menus_, *system->Items().Items(0), 180, 22);
  DropRegionRequests();
  ClearMenuInfoList();
  Bitmap32 plainColumn(28, 22);
  BlitRect(plainColumn, 0, 0, plain, {0, 0, 28, 22});
  EXPECT_EQ(differing(plainColumn, none), 0);
}

// A checked item without a picture shows the skin's check mark, one frame of
// its mask, at the item's margin and centred in height: a radio item the
// skin's radio mark, another the plain check mark or, in a skin without one,
// the check box's mark.
TEST_F(SkinnedMenusTest, ACheckedItemShowsTheSkinsMarkOfItsKind) {
  struct Case {
    const char* what;
    bool radio;
    const char* marks[2];  // the first of these the skin has
  };
  const Case cases[] = {{"a plain item", false, {"CHECK", "BOXCHECKED"}},
                        {"a radio item", true, {"RADIOCHECKED", "BOXCHECKED"}}};
  const char* skins[] = {kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"};
  TMenuItem& item = Item(4);
  const int width = 180, height = 22;
  for (const char* skin : skins) {
    manager_->SetSkinName(skin);
    ASSERT_EQ(manager_->SkinName(), skin);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(skin) + ": " + c.what);
      item.SetRadioItem(c.radio);
      int mask = manager_->FindMaskIndexByName("GLOBALINFO", c.marks[0]);
      if (!manager_->IsValidMaskIndex(mask)) mask = manager_->FindMaskIndexByName("GLOBALINFO", c.marks[1]);
      ASSERT_TRUE(manager_->IsValidMaskIndex(mask));
      const TsMaskData& data = manager_->MaskTable()[static_cast<size_t>(mask)];
      Bitmap32 expected = DrawItemAlone(*menus_, item, width, height);
      PaintMaskStateFrame(expected, 2, (height - MaskImageHeight(data)) / 2, 0, TParentCacheRef{}, data, 1);
      const Bitmap32 checked = DrawItemAlone(*menus_, item, width, height, odChecked);
      DropRegionRequests();
      ClearMenuInfoList();
      int differing = 0, marked = 0;
      const Bitmap32 plain = DrawItemAlone(*menus_, item, width, height);
      DropRegionRequests();
      ClearMenuInfoList();
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          differing += (checked.Pixel(x, y) & 0xFFFFFF) != (expected.Pixel(x, y) & 0xFFFFFF);
          marked += (checked.Pixel(x, y) & 0xFFFFFF) != (plain.Pixel(x, y) & 0xFFFFFF);
        }
      EXPECT_GT(marked, 10) << "a mark shows";
      EXPECT_EQ(differing, 0);
    }
  }
  item.SetRadioItem(false);
}

TEST_F(SkinnedMenusTest, ARightToLeftMenuHasNoGlyphColumnStrip) {
  manager_->MenuSupport().IcoLineSkin = "ICOLINE";
  ASSERT_TRUE(manager_->IsValidSectionIndex(manager_->FindSectionIndex("ICOLINE")));
  HWND rightToLeft = CreateWindowExW(WS_EX_RIGHT, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(rightToLeft, nullptr);
  struct Case {
    const char* what;
    HWND window;
  };
  const Case cases[] = {{"left to right", nullptr}, {"right to left", rightToLeft}};
  std::vector<std::shared_ptr<Bitmap32>> borders;
  for (const Case& c : cases) {
    popup_->SetWindowHandle(c.window);
    TacMenuInfo info;
    GetMenuInfo(*menus_, &Item(0), 160, 120, nullptr, info);
    ASSERT_TRUE(info.Bitmap);
    borders.push_back(info.Bitmap);
    ClearMenuInfoList();
  }
  popup_->SetWindowHandle(nullptr);
  DestroyWindow(rightToLeft);
  // The strip lies behind the glyph column, inside the border.
  int strip = 0;
  for (int y = 10; y < 110; ++y)
    for (int x = 4; x < 3 + IconLineWidth; ++x) strip += borders[0]->Pixel(x, y) != borders[1]->Pixel(x, y) ? 1 : 0;
  EXPECT_GT(strip, 100) << "the strip is painted left to right only";
  // Right of the column both are the menu's background.
  EXPECT_EQ(borders[0]->Pixel(100, 60), borders[1]->Pixel(100, 60));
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

// The timers a window's own procedure saw, by identifier.
std::vector<UINT_PTR> gOwnTimers;
LRESULT CALLBACK CountTimers(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) gOwnTimers.push_back(wParam);
  return DefWindowProcW(window, msg, wParam, lParam);
}

TEST_F(SkinnedMenusTest, AMenuWindowsTimersReachItOnceAndTheScrollBarsTimersTheirHandler) {
  WNDCLASSW type{};
  type.lpfnWndProc = CountTimers;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"LvMenuTimerTest";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, L"LvMenuTimerTest", L"", WS_POPUP, 10, 10, 120, 80, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  TacMainWnd* handler = MakeMnuWnd(window, nullptr, manager_.get(), "MAINMENU");
  ASSERT_NE(handler, nullptr);
  struct Case {
    const char* what;
    UINT_PTR id;
    bool stopped;  // the scroll bars' repeat timer stops without a press
  };
  const Case cases[] = {{"the menu's own timer", 7, false}, {"the scroll bars' repeat timer", 0xFFFE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gOwnTimers.clear();
    ASSERT_NE(SetTimer(window, c.id, 60000, nullptr), 0u);
    SendMessageW(window, WM_TIMER, c.id, 0);
    EXPECT_EQ(gOwnTimers, std::vector<UINT_PTR>{c.id});
    EXPECT_EQ(KillTimer(window, c.id) == FALSE, c.stopped);
  }
  DestroyWindow(window);
  Pump();
  EXPECT_TRUE(handler->Unhooked);
  delete handler;
  UnregisterClassW(L"LvMenuTimerTest", GetModuleHandleW(nullptr));
}

// Runs step on every tick of the open popup's menu loop until it answers
// false, then closes the menu.
std::function<bool(HWND popup)> gEachTick;
void CALLBACK EachTick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup == nullptr || !IsWindowVisible(popup)) return;
  gOpenPopup = popup;
  if (gEachTick && gEachTick(popup)) return;
  KillTimer(nullptr, id);
  EndMenu();
}

void SendMouseMoveTo(POINT point) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(input));
}

// A popup taller than the screen shows a part of its items between its two
// scroll arrows. Moving down through the items scrolls it item by item until
// the last item shows; there it stops, with the mouse resting on its lower
// arrow too. The items that come into view are painted by the skin.
TEST_F(SkinnedMenusTest, ATallPopupScrollsItemByItemAndStopsAtItsEnd) {
  auto* tall = new TPopupMenu(owner_.get());
  const int count = 2 * GetSystemMetrics(SM_CYSCREEN) / 16;
  for (int i = 0; i < count; ++i) {
    auto* item = new TMenuItem(owner_.get());
    item->SetCaption(WideToUtf8(L"\u9879\u76EE " + std::to_wstring(i)));  // Item i
    tall->Items().Add(item);
  }
  menus_->HookMenu(*tall, true);
  struct TView {
    int top = -1, bottom = -1;  // the items at the top and bottom of the view
  };
  std::vector<TView> views;
  RgbaImage first, last;
  int restingTicks = 0;
  const ULONGLONG deadline = GetTickCount64() + 20000;
  gEachTick = [&](HWND popup) {
    RECT client{};
    GetClientRect(popup, &client);
    POINT top{client.right / 2, 0}, bottom{client.right / 2, client.bottom - 1};
    ClientToScreen(popup, &top);
    ClientToScreen(popup, &bottom);
    // The arrows take the ends of the client area: look past them.
    TView view;
    for (int dy = 0; dy < 40 && view.top < 0; ++dy)
      view.top = MenuItemFromPoint(nullptr, tall->Handle(), POINT{top.x, top.y + dy});
    for (int dy = 0; dy < 40 && view.bottom < 0; ++dy)
      view.bottom = MenuItemFromPoint(nullptr, tall->Handle(), POINT{bottom.x, bottom.y - dy});
    if (views.empty()) first = CaptureScreenOver(popup);
    views.push_back(view);
    if (GetTickCount64() > deadline) return false;
    if (view.bottom < count - 1) {
      for (int i = 0; i < 4; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
      return true;
    }
    if (restingTicks++ == 0) SendMouseMoveTo(POINT{bottom.x, bottom.y - 2});
    if (restingTicks < 20) return true;
    last = CaptureScreenOver(popup);
    return false;
  };
  gOpenPopup = nullptr;
  SetCursorPos(2, 2);
  SetTimer(nullptr, 0, 30, EachTick);
  tall->Popup(300, 0);
  gEachTick = nullptr;
  SendMouseMoveTo(POINT{2, 2});
  ASSERT_NE(gOpenPopup, nullptr);
  ASSERT_GE(views.size(), 2u);
  const int shown = views.front().bottom - views.front().top + 1;
  EXPECT_EQ(views.front().top, 0);
  EXPECT_LT(shown, count) << "the popup shows only a part of its items";
  ASSERT_EQ(views.back().bottom, count - 1) << "the last item came into view";
  EXPECT_EQ(views.back().top, count - shown);
  for (size_t i = 1; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GE(views[i].top, views[i - 1].top) << "never back";
    EXPECT_LE(views[i].top, views[i - 1].top + 4) << "item by item";
    EXPECT_EQ(views[i].bottom - views[i].top, views[i - 1].bottom - views[i - 1].top);
  }
  // The last twenty views, with the mouse on the lower arrow, are the same.
  ASSERT_GE(views.size(), 20u);
  EXPECT_EQ(views[views.size() - 20].top, views.back().top);
  ASSERT_GT(first.width, 0);
  ASSERT_EQ(last.width, first.width);
  ASSERT_EQ(last.height, first.height);
  WritePng(last, "tall-popup-at-its-end.png");
  // The view's captions changed; no key-coloured pixel shows; the frame's
  // sides (the outer three pixels) are the ones it opened with. (The rows of
  // the arrows are the menu's own: where the popup has no frame of its own
  // the system draws them over the ends of the skin's frame.)
  int keyPixels = 0, changed = 0, frameChanged = 0;
  for (int y = 0; y < last.height; ++y)
    for (int x = 0; x < last.width; ++x) {
      const size_t at = (size_t(y) * size_t(last.width) + size_t(x)) * 4;
      const std::uint8_t* p = &last.pixels[at];
      const std::uint8_t* q = &first.pixels[at];
      keyPixels += p[0] == 255 && p[1] == 0 && p[2] == 255;
      const bool differs = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
      const bool frame = x < 3 || y < 3 || x >= last.width - 3 || y >= last.height - 3;
      const bool corner = (x < 8 || x >= last.width - 8) && (y < 8 || y >= last.height - 8);
      if (frame && !corner && y >= 40 && y < last.height - 40) frameChanged += differs;
      else if (!frame) changed += differs;
    }
  EXPECT_EQ(keyPixels, 0);
  EXPECT_GT(changed, 100) << "other captions show";
  EXPECT_EQ(frameChanged, 0);
}

// The skin cannot make a menu window's picture: nobody hears of it, and the
// window answers the message itself, as it would unskinned.
TEST_F(SkinnedMenusTest, AMenuWindowTheSkinCannotPaintAnswersUnskinned) {
  WNDCLASSW type{};
  type.lpfnWndProc = CountErases;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"LvMenuFailureTest";
  RegisterClassW(&type);
  HWND window = CreateWindowExW(0, L"LvMenuFailureTest", L"", WS_POPUP, 10, 10, 120, 80, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  TacMainWnd* handler = TacMainWnd::Create<TFailingMenuWnd>(window, nullptr, manager_.get(), "MAINMENU", false);
  const bool measured = MenuMeasured;
  MenuMeasured = true;
  std::vector<std::string> errors;
  const auto saved = Application->OnException;
  Application->OnException = [&](TObject*, const std::string& message) { errors.push_back(message); };
  gOwnErases = 0;
  HDC dc = GetDC(window);
  const LRESULT answer = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(window, dc);
  Application->OnException = saved;
  MenuMeasured = measured;
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(gOwnErases, 1);
  EXPECT_EQ(answer, 7);
  DestroyWindow(window);
  Pump();
  delete handler;
  UnregisterClassW(L"LvMenuFailureTest", GetModuleHandleW(nullptr));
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
