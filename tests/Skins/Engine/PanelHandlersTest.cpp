/*
 * Tests the tab-control, page-control, combo-box and panel skin handlers. Each test builds native
 * or framework windows under a popup host and attaches a handler through a factory function. It
 * then prints the window through WM_PRINT into a DIB and compares pixels with the same skin
 * section painted alone, and sometimes with a screen capture. Page handlers are kept in a shared
 * list, PageHandlers, that outlives a single handler. Tests clear it first, detach their handlers
 * before their windows go, and check that FinalizeSkinHandlers empties it.
 */
#include "SkinEngineTestSupport.h"
#include "PanelHandlers.h"

#include <commctrl.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Bitmap32.h"
#include "ChoiceCtrls.h"
#include "BarHandlers.h"
#include "ComCtrls.h"
#include "CreationHook.h"
#include "DarkSkinCopy.h"
#include "ControlTree.h"
#include "Forms.h"
#include "Graphics.h"
#include "HandlerFactories.h"
#include "PngWriter.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "StdCtrls.h"
#include "WindowCapture.h"

namespace {

using namespace lv;

// What a window paints for WM_PRINT, read back as pixels.
Bitmap32 PrintWindowPixels(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  Bitmap32 result(w, h);
  // A window of no size still gets WM_PRINT, with no device context, so the handler's paint path
  // runs. The result stays an empty bitmap.
  if (w <= 0 || h <= 0) {
    SendMessageW(window, WM_PRINT, 0, PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
    return result;
  }
  BITMAPINFO info = TopDownDibInfo(w, h);
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  // GDI may batch drawing, so it is flushed before the section's bits are copied. Without this the
  // copy could miss the last strokes.
  GdiFlush();
  // The copy takes the DIB's rows straight as Bitmap32's pixels, so both must share one row order
  // and one 32-bit pixel size.
  std::memcpy(result.Data(), bits, result.PixelCount() * sizeof(std::uint32_t));
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return result;
}

void SavePng(const Bitmap32& bitmap, const std::string& name) {
  RgbaImage image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t p = bitmap.Pixel(x, y);
      image.pixels.insert(image.pixels.end(), {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)),
                                               std::uint8_t(PixelB(p)), 255});
    }
  }
  // The directory may already exist; the result is not checked, and WritePng then writes into it.
  CreateDirectoryW(L"shots", nullptr);
  WritePng(image, "shots/" + name + ".png");
}

using engine_test::Rgb;

// Counts pure magenta pixels. Every test that saves a shot expects none left in it.
int KeyColourPixels(const Bitmap32& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += Rgb(b.Pixel(x, y)) == 0xFF00FFu ? 1 : 0;
  return n;
}

// Pixels of rect in a that differ from b at the same place of b's origin.
int DifferingPixelsIn(const Bitmap32& a, const PixelRect& rect, const Bitmap32& b) {
  // b is read from its own origin, so it must be at least rect's size; SectionAlone makes it
  // exactly that size.
  int n = 0;
  for (int y = rect.Top; y < rect.Bottom; ++y)
    for (int x = rect.Left; x < rect.Right; ++x) n += Rgb(a.Pixel(x, y)) != Rgb(b.Pixel(x - rect.Left, y - rect.Top));
  return n;
}

// The section painted alone over the background of the tab control's parent:
// what the skin says a part of that size looks like.
Bitmap32 SectionAlone(const TsSkinManager& manager, const std::string& section, const PixelRect& rect, int state,
                      HWND control) {
  // The bitmap has the part's size, and the section is painted over the cached background of
  // control's parent, at the origin of b.
  Bitmap32 b(rect.Width(), rect.Height());
  const int index = manager.FindSectionIndex(section);
  const TParentCacheRef parent = GetWindowParentCacheInfo(control);
  PaintSectionItem(index, section, parent, -1, -1, &manager, b, TPaintPoint{}, b.Bounds(), state);
  return b;
}

class PanelHandlersTest : public ::testing::Test {
protected:
  // This is virtual so that the parameterised suite can load another skin. SetUp runs after
  // construction, so the override is the one called.
  virtual std::string Skin() const { return kInternalSkinName; }
  void SetUp() override {
    engine_test::PrepareManager(manager_, Skin());
    ASSERT_TRUE(manager_.Active());
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_TAB_CLASSES};
    InitCommonControlsEx(&init);
    host_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
  }
  void TearDown() override {
    // Only handler_ is detached here. Tests that make other handlers detach them themselves, and
    // tests that detach handler_ early set it to null.
    if (handler_ != nullptr) DetachMessageHook(handler_->Wnd, true, false, handler_);
    if (host_ != nullptr) DestroyWindow(host_);
  }

  // Each control sits at 10, 10 in the host, an offset that the screen comparison depends on. Tabs
  // are captioned from 1 upward.
  HWND MakeTabControl(DWORD style, int tabs, int width, int height) {
    HWND tab = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 10, 10, width,
                               height, host_, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    for (int i = 0; i < tabs; ++i) {
      std::wstring text = L"页面 " + std::to_wstring(i + 1);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text.data();
      SendMessageW(tab, TCM_INSERTITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    return tab;
  }

  // A page of a bare tab control: a static over its display area.
  HWND AddPage(HWND tab, bool shown) {
    return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | (shown ? WS_VISIBLE : 0), 4, 30, 250, 120, tab, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  // The handler under test taken off, and the page handlers it made.
  void EndPageHandlers() {
    // The handler comes off before the page handlers it made are cleared.
    DetachMessageHook(handler_->Wnd, true, false, handler_);
    ClearPageHandlers();
  }

  RECT ItemRect(HWND tab, int index) {
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }

  TsSkinManager manager_;
  HWND host_ = nullptr;
  TacMainWnd* handler_ = nullptr;
};

// The same tab control with each of the program's skins.
class TabControlSkinsTest : public PanelHandlersTest, public ::testing::WithParamInterface<const char*> {
protected:
  std::string Skin() const override { return GetParam(); }
};

TEST_P(TabControlSkinsTest, RowsPaintFrameAndEveryTabFromTheSkin) {
  ASSERT_EQ(manager_.SkinName(), GetParam());
  ASSERT_TRUE(manager_.LoadedSkin().SkinActive);
  // Twelve multi-line tabs in 300 pixels need at least two rows, as the check on the row count
  // below requires.
  HWND tab = MakeTabControl(TCS_MULTILINE, 12, 300, 220);
  SendMessageW(tab, TCM_SETCURSEL, 4, 0);
  handler_ = MakeTabControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(handler_, nullptr);
  auto* tabs = dynamic_cast<TacTabControlWnd*>(handler_);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(SendSkinCommandToWnd(tab, SkinCmdIsSkinned), 1);
  const int rows = static_cast<int>(SendMessageW(tab, TCM_GETROWCOUNT, 0, 0));
  ASSERT_GE(rows, 2);

  const Bitmap32 shot = PrintWindowPixels(tab);
  std::string shotName = std::string("tab-control-rows-") + GetParam();
  // The skin name becomes part of a file name, so spaces and dots become dashes.
  for (char& ch : shotName)
    if (ch == ' ' || ch == '.') ch = '-';
  SavePng(shot, shotName);
  EXPECT_EQ(KeyColourPixels(shot), 0);

  // The page frame: the control's section, as the skin paints it.
  const PixelRect frame = tabs->GetFrameRect();
  const Bitmap32 frameAlone = SectionAlone(manager_, "PAGECONTROL", frame, 0, tab);
  // The middle half of the frame, well away from its edges and from the tab rows.
  const PixelRect inside{frame.Left + frame.Width() / 4, frame.Top + frame.Height() / 4,
                         frame.Right - frame.Width() / 4, frame.Bottom - frame.Height() / 4};
  EXPECT_EQ(Rgb(shot.Pixel(inside.Left, inside.Top)), Rgb(frameAlone.Pixel(inside.Left - frame.Left,
                                                                           inside.Top - frame.Top)));

  // Every tab: its top edge from the tab section (each row's tops stay in
  // sight: nearer rows are painted later, over the lower edges of farther
  // ones), its caption drawn inside it.
  const int selected = 4;
  // A skin without "TABTOP" is only checked for captions, not for the tab's top edge.
  const bool hasTabs = manager_.FindSectionIndex("TABTOP") >= 0;
  for (int i = 0; i < 12; ++i) {
    const bool isSelected = i == selected;
    const PixelRect r = tabs->GetTabRect(i, isSelected);
    ASSERT_FALSE(r.IsEmpty()) << "tab " << i;
    // State 2 paints the selected tab and 0 the others, as the control paints them.
    const Bitmap32 alone = SectionAlone(manager_, "TABTOP", r, isSelected ? 2 : 0, tab);
    const int x = r.Width() / 2;
    if (hasTabs) {
      EXPECT_EQ(Rgb(shot.Pixel(r.Left + x, r.Top + 1)), Rgb(alone.Pixel(x, 1))) << "tab " << i;
    }
    // The caption: pixels that the bare section does not have, in the
    // middle of the native rectangle and none at its sides.
    const RECT item = ItemRect(tab, i);
    // Inset 4 pixels at the sides and 3 at top and bottom so the tab's own edges are left out.
    // More than 10 differing pixels counts as a caption.
    const PixelRect middle{item.left + 4, item.top + 3, item.right - 4, item.bottom - 3};
    const Bitmap32 aloneMiddle = SectionAlone(manager_, "TABTOP", middle, isSelected ? 2 : 0, tab);
    EXPECT_GT(DifferingPixelsIn(shot, middle, aloneMiddle), 10) << "tab " << i << " shows no caption";
  }
}

// The same test runs once for each of the three skins.
INSTANTIATE_TEST_SUITE_P(ProgramSkins, TabControlSkinsTest,
                         ::testing::Values(kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"));

// The frame section comes from the tab position. When a skin lacks that section, the handler's
// index must be -1.
TEST_F(PanelHandlersTest, TabsAtTheBottomAndSidesTakeTheirOwnSections) {
  struct Case {
    DWORD style;
    const char* frameSection;
    const char* tabSection;
  };
  const Case cases[] = {
      {TCS_BOTTOM, "PAGECONTROLBOTTOM", "TABBOTTOM"},
      {TCS_VERTICAL | TCS_MULTILINE, "PAGECONTROLLEFT", "TABLEFT"},
      {TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE, "PAGECONTROLRIGHT", "TABRIGHT"},
  };
  for (const auto& c : cases) {
    HWND tab = MakeTabControl(c.style, 3, 260, 180);
    TacMainWnd* handler = MakeTabControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
    auto* tabs = dynamic_cast<TacTabControlWnd*>(handler);
    ASSERT_NE(tabs, nullptr);
    const Bitmap32 shot = PrintWindowPixels(tab);
    SavePng(shot, std::string("tab-control-") + c.frameSection);
    EXPECT_EQ(KeyColourPixels(shot), 0) << c.frameSection;
    const int frameIndex = manager_.FindSectionIndex(c.frameSection);
    const int expected = frameIndex >= 0 ? frameIndex : -1;
    EXPECT_EQ(handler->SkinData->SectionIndex, expected) << c.frameSection;
    // An unselected tab's outer edge comes from its position's section.
    const PixelRect r = tabs->GetTabRect(1, false);
    const Bitmap32 alone = SectionAlone(manager_, c.tabSection, r, 0, tab);
    const bool bottom = (c.style & TCS_VERTICAL) == 0;
    const bool right = (c.style & TCS_RIGHT) != 0 && !bottom;
    // The sample sits on the tab's outer edge. Bottom tabs use the middle column 2 pixels above
    // their bottom, right tabs 2 pixels in from their right side at mid height, and left tabs
    // column 1.
    const int x = bottom ? r.Width() / 2 : right ? r.Width() - 2 : 1;
    const int y = bottom ? r.Height() - 2 : r.Height() / 2;
    if (manager_.FindSectionIndex(c.tabSection) >= 0) {
      EXPECT_EQ(Rgb(shot.Pixel(r.Left + x, r.Top + y)), Rgb(alone.Pixel(x, y))) << c.tabSection;
    }
    // These handlers are not in handler_, so each case detaches its own before destroying the
    // window.
    DetachMessageHook(tab, true, false, handler);
    DestroyWindow(tab);
  }
}

// Button tabs are painted from "BUTTON" and flat button tabs from
// "TOOLBUTTON" by a skin that has tab sections; a skin without "TABTOP"
// paints no tab of any style, and the selected button shows the tab row's
// background under its caption.
TEST_F(PanelHandlersTest, ButtonTabsTakeTheSkinOnlyFromASkinWithTabSections) {
  namespace fs = std::filesystem;
  // Two copies of the dark skin. In the second, the 8-character header "[TABTOP]" is renamed so
  // the skin has no such section.
  const fs::path dir = fs::temp_directory_path() / "lv-button-tabs";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "Tabs", {}));
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "NoTabs", {}));
  {
    const fs::path options = dir / "NoTabs" / "Options.dat";
    std::ostringstream read;
    read << std::ifstream(options, std::ios::binary).rdbuf();
    std::string text = read.str();
    const size_t at = text.find("[TABTOP]");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "[TABTOP_UNUSED]");
    std::ofstream(options, std::ios::binary | std::ios::trunc) << text;
  }
  manager_.SetSkinDirectory(dir.string());
  struct Case {
    const char* skin;
    DWORD style;
    const char* section;
    bool painted;
  };
  const Case cases[] = {
      {"Tabs", TCS_BUTTONS, "BUTTON", true},
      {"Tabs", TCS_BUTTONS | TCS_FLATBUTTONS, "TOOLBUTTON", true},
      {"NoTabs", TCS_BUTTONS, "BUTTON", false},
      {"NoTabs", TCS_BUTTONS | TCS_FLATBUTTONS, "TOOLBUTTON", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " " + c.section);
    // The manager now loads skins from the temporary directory, so switching the name switches
    // between the two copies.
    manager_.SetSkinName(c.skin);
    ASSERT_EQ(manager_.SkinName(), c.skin);
    ASSERT_EQ(manager_.FindSectionIndex("TABTOP") >= 0, c.painted);
    HWND tab = MakeTabControl(c.style, 2, 300, 160);
    SendMessageW(tab, TCM_SETCURSEL, 0, 0);
    TacMainWnd* handler = MakeTabControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
    auto* tabs = dynamic_cast<TacTabControlWnd*>(handler);
    ASSERT_NE(tabs, nullptr);
    const Bitmap32 shot = PrintWindowPixels(tab);
    const PixelRect r = tabs->GetTabRect(0, true);
    ASSERT_FALSE(r.IsEmpty());
    // The middle of the selected button's top edge, and the row beside the
    // buttons at that height.
    const int x = r.Width() / 2, y = 1;
    const std::uint32_t skinned = Rgb(SectionAlone(manager_, c.section, r, 2, tab).Pixel(x, y));
    // The row colour is taken 4 pixels in from the control's right side, beside the buttons and at
    // the same height. The ASSERT_NE makes sure the two expected outcomes can be told apart.
    const std::uint32_t row = Rgb(shot.Pixel(shot.Width() - 4, r.Top + y));
    ASSERT_NE(skinned, row);
    EXPECT_EQ(Rgb(shot.Pixel(r.Left + x, r.Top + y)), c.painted ? skinned : row);
    DetachMessageHook(tab, true, false, handler);
    DestroyWindow(tab);
  }
}

TEST_F(PanelHandlersTest, TheScreenShowsWhatTheTabControlPrints) {
  HWND tab = MakeTabControl(TCS_MULTILINE, 7, 260, 160);
  SendMessageW(tab, TCM_SETCURSEL, 2, 0);
  handler_ = MakeTabControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(handler_, nullptr);
  const Bitmap32 printed = PrintWindowPixels(tab);
  // The host is captured, so each printed pixel is looked up 10 pixels right and down. At least
  // 270 by 170 is needed to cover the 260 by 160 control at that offset.
  const RgbaImage screen = CaptureWindow(host_);
  ASSERT_GE(screen.width, 270);
  ASSERT_GE(screen.height, 170);
  int differing = 0;
  for (int y = 0; y < printed.Height(); ++y) {
    for (int x = 0; x < printed.Width(); ++x) {
      const std::uint8_t* s = &screen.pixels[(size_t(y + 10) * size_t(screen.width) + size_t(x + 10)) * 4];
      const std::uint32_t p = printed.Pixel(x, y);
      differing += s[0] != PixelR(p) || s[1] != PixelG(p) || s[2] != PixelB(p) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(PanelHandlersTest, EmptyAndZeroSizedTabControlsStayWhole) {
  // No tabs: the whole window in the "CHECKBOX" section.
  HWND empty = MakeTabControl(0, 0, 200, 120);
  // With no tabs the handler takes the "CHECKBOX" section for the whole window, as the index check
  // confirms.
  handler_ = MakeTabControlWnd(empty, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(handler_, nullptr);
  const Bitmap32 shot = PrintWindowPixels(empty);
  const Bitmap32 alone = SectionAlone(manager_, "CHECKBOX", PixelRect{0, 0, 200, 120}, 0, empty);
  EXPECT_EQ(Rgb(shot.Pixel(100, 60)), Rgb(alone.Pixel(100, 60)));
  EXPECT_EQ(handler_->SkinData->SectionIndex, manager_.FindSectionIndex("CHECKBOX"));

  // Tabs in a control of no size, or of one pixel, with tabs of no size:
  // painting goes on and the handler keeps answering.
  HWND tiny = MakeTabControl(TCS_MULTILINE | TCS_FIXEDWIDTH, 6, 0, 0);
  SendMessageW(tiny, TCM_SETITEMSIZE, 0, MAKELPARAM(0, 0));
  TacMainWnd* tinyHandler = MakeTabControlWnd(tiny, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(tinyHandler, nullptr);
  // The control is resized to 0 by 0, 1 by 1 and 40 by 0. After each size it is printed and
  // repainted, and the handler must still report the window as skinned.
  for (SIZE size : {SIZE{0, 0}, SIZE{1, 1}, SIZE{40, 0}}) {
    SetWindowPos(tiny, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    PrintWindowPixels(tiny);
    RedrawWindow(tiny, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(SendSkinCommandToWnd(tiny, SkinCmdIsSkinned), 1) << size.cx << "x" << size.cy;
  }
  DetachMessageHook(tiny, true, false, tinyHandler);
}

TEST_F(PanelHandlersTest, PagesShowTheirPageControlsFrameBehindThem) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 300);
  auto* pages = new TPageControl(&form);
  pages->SetParent(&form);
  pages->SetBounds(10, 10, 380, 240);
  for (int i = 0; i < 3; ++i) {
    auto* sheet = new TTabSheet(&form);
    sheet->SetPageControl(pages);
    sheet->SetCaption("第 " + std::to_string(i + 1) + " 页");
  }
  pages->SetActivePageIndex(1);
  form.HandleNeeded();
  form.Show();
  TsCommonData data(pages, true);
  // An empty section name lets the handler choose one; for a page control that is "PAGECONTROL".
  handler_ = MakePageControlWnd(pages->Handle(), &data, &manager_, "");
  ASSERT_NE(handler_, nullptr);
  EXPECT_EQ(data.SkinSection(), "PAGECONTROL");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(SendSkinCommandToWnd(pages->Pages(i)->Handle(), SkinCmdIsSkinned), 1) << "page " << i;
  // Each shown sheet has its own handler in the shared list. Attaching again must not add to it.
  const size_t made = PageHandlers().size();
  // A page skinned already gets no second handler.
  dynamic_cast<TacPageControlWnd*>(handler_)->AttachPageHandlers();
  EXPECT_EQ(PageHandlers().size(), made);

  const Bitmap32 control = PrintWindowPixels(pages->Handle());
  SavePng(control, "page-control");
  EXPECT_EQ(KeyColourPixels(control), 0);
  HWND active = pages->Pages(1)->Handle();
  const Bitmap32 page = PrintWindowPixels(active);
  ASSERT_FALSE(page.Empty());
  RECT pageRect{};
  GetWindowRect(active, &pageRect);
  // Screen coordinates become the page control's client coordinates. These are then read as
  // positions in the control's printed bitmap.
  MapWindowPoints(nullptr, pages->Handle(), reinterpret_cast<POINT*>(&pageRect), 2);
  // The page is the frame behind it, pixel for pixel.
  for (const POINT p : {POINT{page.Width() / 2, page.Height() / 2}, POINT{2, 2}, POINT{page.Width() - 3, 5}}) {
    EXPECT_EQ(Rgb(page.Pixel(p.x, p.y)), Rgb(control.Pixel(pageRect.left + p.x, pageRect.top + p.y)))
        << p.x << "," << p.y;
  }
  EndPageHandlers();
}

TEST_F(PanelHandlersTest, BareTabControlsPagesAreSkinnedButNotItsScrollArrows) {
  // The shared list is cleared first so that only this control's pages are in it.
  ClearPageHandlers();
  HWND tab = MakeTabControl(0, 2, 260, 160);
  HWND page1 = AddPage(tab, true);
  HWND page2 = AddPage(tab, false);
  HWND arrows = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 220, 2, 36, 20, tab, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  handler_ = MakePageControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(handler_, nullptr);
  // The skin command returns the manager pointer, which must be the fixture's manager.
  EXPECT_EQ(reinterpret_cast<TsSkinManager*>(SendSkinCommandToWnd(tab, SkinCmdGetSkinManager)), &manager_);
  PrintWindowPixels(tab);
  EXPECT_EQ(SendSkinCommandToWnd(page1, SkinCmdIsSkinned), 1);
  EXPECT_EQ(SendSkinCommandToWnd(page2, SkinCmdIsSkinned), 1);
  // The up-down window is a child of the tab control too, but it must get no page handler.
  for (const auto& page : PageHandlers()) EXPECT_NE(page->Wnd, arrows);
  // Asked again, no page gets a second handler.
  const size_t made = PageHandlers().size();
  PrintWindowPixels(tab);
  EXPECT_EQ(PageHandlers().size(), made);
  EndPageHandlers();
}

// The end of the run frees the page handlers (their pages go back to the
// system) and the popup-menu windows' handlers, and lets go of the provider
// list; a second end does nothing.
TEST_F(PanelHandlersTest, TheEndOfTheRunFreesThePageHandlers) {
  ClearPageHandlers();
  HWND tab = MakeTabControl(0, 2, 260, 160);
  HWND page = AddPage(tab, true);
  handler_ = MakePageControlWnd(tab, nullptr, &manager_, "PAGECONTROL");
  ASSERT_NE(handler_, nullptr);
  // The page handlers are made during painting, so the list is only filled after this print.
  PrintWindowPixels(tab);  // a bare tab control's pages are found as it paints
  ASSERT_FALSE(PageHandlers().empty());
  ASSERT_EQ(SendSkinCommandToWnd(page, SkinCmdIsSkinned), 1);
  FinalizeSkinHandlers();
  EXPECT_TRUE(PageHandlers().empty());
  // After finalizing, the page answers 0, so it is no longer skinned.
  EXPECT_EQ(SendSkinCommandToWnd(page, SkinCmdIsSkinned), 0);
  EXPECT_TRUE(MenuWndHandlers().empty());
  EXPECT_TRUE(ProviderList().empty());
  // A second call must leave the emptied lists as they are.
  FinalizeSkinHandlers();
  EndPageHandlers();
}

TEST_F(PanelHandlersTest, PageControlsMadeAgainLeaveNoHandlersOfGonePages) {
  ClearPageHandlers();
  // In each round the form and its windows are made and destroyed again. The list must then hold
  // only the current round's pages, with no handlers left from earlier rounds.
  for (int round = 0; round < 3; ++round) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* pages = new TPageControl(form.get());
    pages->SetParent(form.get());
    pages->SetBounds(10, 10, 260, 160);
    for (int i = 0; i < 3; ++i) {
      auto* sheet = new TTabSheet(form.get());
      sheet->SetPageControl(pages);
      sheet->SetCaption("第 " + std::to_string(i + 1) + " 页");
    }
    form->HandleNeeded();
    TsCommonData data(pages, true);
    TacMainWnd* handler = MakePageControlWnd(pages->Handle(), &data, &manager_, "");
    ASSERT_NE(handler, nullptr);
    // Only the page windows that exist now have handlers.
    size_t windows = 0;
    for (int i = 0; i < pages->PageCount(); ++i) windows += pages->Pages(i)->HandleAllocated() ? 1 : 0;
    ASSERT_GT(windows, 0u);
    EXPECT_EQ(PageHandlers().size(), windows) << "round " << round;
    // The handler comes off before the form destroys its window.
    DetachMessageHook(handler->Wnd, true, false, handler);
    form.reset();
  }
  ClearPageHandlers();
}

TEST_F(PanelHandlersTest, ListedComboBoxPlacesItsButtonByStyleAndReading) {
  struct Case {
    TComboBoxStyle style;
    bool rightToLeft;
    bool shown;
  };
  const Case cases[] = {
      {TComboBoxStyle::csDropDown, false, true},
      {TComboBoxStyle::csDropDownList, true, true},
      {TComboBoxStyle::csSimple, false, false},
  };
  // The button is as wide as a vertical scroll bar. With a 160-pixel window and a 17-pixel arrow
  // it spans 141..158. Right-to-left reading puts it at 2..19.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  for (const auto& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* combo = new TComboBox(&form);
    combo->SetParent(&form);
    combo->SetStyle(c.style);
    combo->SetBounds(10, 10, 160, 24);
    form.HandleNeeded();
    HWND window = combo->Handle();
    if (c.rightToLeft) SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_RTLREADING);
    TsCommonData data(combo, true);
    TacMainWnd* handler = MakeWWComboBoxWnd(*combo, &data, &manager_, "");
    auto* listed = dynamic_cast<TacWWComboBoxWnd*>(handler);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ButtonShown, c.shown);
    EXPECT_EQ(listed->DropListBox, nullptr);
    RECT w{};
    GetWindowRect(window, &w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    const RECT button = listed->GetButtonRect();
    // csSimple has no button, so the rectangle has no width and lies 2 pixels in from the right
    // side.
    const int a = c.shown ? arrow : 0;
    const int left = c.rightToLeft ? 2 : width - a - 2;
    EXPECT_EQ(button.left, left);
    EXPECT_EQ(button.right, left + a);
    EXPECT_EQ(button.top, 2);
    EXPECT_EQ(button.bottom, height - 2);
    TacScrollWnd* scrolling = listed;
    // The handler is removed through its scroll-window base with the scroll hook's detach
    // function.
    DetachScrollHook(window, true, false, scrolling);
  }
}

TEST_F(PanelHandlersTest, PanelTakesItsSectionByBevelsAndWritesItsCaption) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  panel->SetBounds(10, 10, 200, 80);
  panel->SetCaption("面板 Panel");
  form.HandleNeeded();
  form.Show();
  TsCommonData data(panel, true);
  handler_ = MakePanelWnd(panel->Handle(), &data, &manager_, "");
  ASSERT_NE(handler_, nullptr);
  // Raised outside, nothing inside.
  EXPECT_EQ(data.SkinSection(), "PANEL");

  const Bitmap32 shot = PrintWindowPixels(panel->Handle());
  SavePng(shot, "panel");
  EXPECT_EQ(KeyColourPixels(shot), 0);
  const Bitmap32 alone = SectionAlone(manager_, "PANEL", PixelRect{0, 0, 200, 80}, 0, panel->Handle());
  EXPECT_EQ(Rgb(shot.Pixel(10, 10)), Rgb(alone.Pixel(10, 10)));
  // The caption lies in the middle, not cut at the panel's sides.
  EXPECT_GT(DifferingPixelsIn(shot, PixelRect{40, 30, 160, 50}, SectionAlone(manager_, "PANEL", {40, 30, 160, 50}, 0,
                                                                          panel->Handle())),
            20);
  // A strip 8 pixels wide at the left side, at the caption's height, matches the section. So the
  // caption is centred and not cut at the side.
  EXPECT_EQ(DifferingPixelsIn(shot, PixelRect{0, 30, 8, 50}, SectionAlone(manager_, "PANEL", {0, 30, 8, 50}, 0,
                                                                       panel->Handle())),
            0);
}

// A panel's section follows its bevels and its border style; a panel with a
// single border shows the section's own border in its frame and the section's
// inside within it, on the screen as in print.
TEST_F(PanelHandlersTest, PanelSectionFollowsItsBorderStyleAndItsFrameShowsTheSkin) {
  const struct {
    TBevelCut outer, inner;
    TBorderStyle border;
    const char* section;
  } cases[] = {
      {TBevelCut::bvNone, TBevelCut::bvNone, TBorderStyle::bsSingle, "PANEL_LOW"},
      {TBevelCut::bvNone, TBevelCut::bvNone, TBorderStyle::bsNone, "CHECKBOX"},
      {TBevelCut::bvRaised, TBevelCut::bvLowered, TBorderStyle::bsSingle, "GROUPBOX"},
      {TBevelCut::bvLowered, TBevelCut::bvNone, TBorderStyle::bsNone, "PANEL_LOW"},
  };
  for (const auto& c : cases) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 200, 80);
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    panel->SetBorderStyle(c.border);
    form.HandleNeeded();
    form.Show();
    TsCommonData data(panel, true);
    handler_ = MakePanelWnd(panel->Handle(), &data, &manager_, "");
    ASSERT_NE(handler_, nullptr);
    EXPECT_EQ(data.SkinSection(), c.section);
    // Only a single border without an outer bevel is checked pixel by pixel. Its frame is 2 pixels
    // on each side, so the client is 196 wide.
    if (c.border == TBorderStyle::bsSingle && c.outer == TBevelCut::bvNone) {
      RECT client{};
      GetClientRect(panel->Handle(), &client);
      ASSERT_EQ(client.right, 200 - 4) << "a frame 2 pixels wide";
      RedrawWindow(panel->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
      const Bitmap32 printed = PrintWindowPixels(panel->Handle());
      SavePng(printed, "panel-single-border");
      const RgbaImage screen = CaptureWindow(panel->Handle());
      ASSERT_EQ(screen.width, 200);
      const Bitmap32 alone = SectionAlone(manager_, c.section, PixelRect{0, 0, 200, 80}, 0, panel->Handle());
      int differing = 0, onScreen = 0;
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
          differing += Rgb(printed.Pixel(x, y)) != Rgb(alone.Pixel(x, y)) ? 1 : 0;
          const std::uint8_t* p = &screen.pixels[(size_t(y) * 200 + size_t(x)) * 4];
          // The captured pixel is packed as 0xRRGGBB so that it can be compared with Rgb.
          onScreen += (std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]) != Rgb(alone.Pixel(x, y)) ? 1 : 0;
        }
      EXPECT_EQ(differing, 0) << "printed";
      EXPECT_EQ(onScreen, 0) << "on the screen";
    }
    DetachMessageHook(handler_->Wnd, true, false, handler_);
    // Reset after each case so that TearDown does not detach a handler whose form is gone.
    handler_ = nullptr;
  }
}

}  // namespace
