/*
 * Tests a skin provider attached to a form. They cover the system-menu style and window region it
 * takes and gives back as the skinned frame is switched, the main menu's drawing, and which title
 * buttons show and work. They also cover the maximized size, outline resizing, the form's colour,
 * wheel forwarding, layered animation and the handshake with an external skin editor. SetUp builds
 * a form with a live window, each test attaches a provider through Attach, and TearDown destroys
 * the form. ProviderGlobals outlives every test, so tests set the shared fields they rely on
 * before using them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Menus.h"
#include "SkinEngineTestSupport.h"
#include "SkinableMenus.h"
#include "SkinGdi.h"
#include "SkinProvider.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace {

using namespace lv;

class ProviderSetupTest : public ::testing::Test {
protected:
  // The application and the fixture's manager are prepared before the form exists; HandleNeeded
  // creates the window now, so tests can read its style and region without showing it.
  void SetUp() override {
    engine_test::EnsureApplication();
    engine_test::PrepareManager(manager_);
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(60, 60, 420, 320);
    form_->HandleNeeded();
  }
  void TearDown() override { form_.reset(); }
  // The provider is made with new for the current form and only a raw pointer is kept; tests that
  // replace form_ call Attach again for the new window.
  TsSkinProvider& Attach() {
    provider_ = new TsSkinProvider(form_.get());
    return *provider_;
  }
  // Reads the live window style, so tests see exactly what the provider changed on the window.
  LONG Style() const { return GetWindowLongW(form_->Handle(), GWL_STYLE); }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

// Attaching clears WS_SYSMENU and, once shown, sets a window region. Switching the skinned frame
// off restores the style, drops the region and hides the close button. Switching it on again
// clears the style and shows the close button once more.
TEST_F(ProviderSetupTest, TheSkinnedFrameTakesTheSystemMenuStyleAndGivesItBack) {
  ASSERT_NE(Style() & WS_SYSMENU, 0);
  TsSkinProvider& provider = Attach();
  EXPECT_EQ(Style() & WS_SYSMENU, 0) << "the skinned frame draws its own title buttons";
  ASSERT_TRUE(provider.SysMenu);
  EXPECT_TRUE(provider.SysMenu->VisibleClose());
  form_->Show();
  provider.UpdateFormRegion(false);
  // An empty region only receives a copy of the window's region; GetWindowRgn returns ERROR when
  // the window has none.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form_->Handle(), region), ERROR);

  provider.SetDrawNonClientArea(false);
  EXPECT_NE(Style() & WS_SYSMENU, 0);
  EXPECT_EQ(GetWindowRgn(form_->Handle(), region), ERROR) << "the region goes with the skinned frame";
  EXPECT_FALSE(provider.SysMenu->VisibleClose());

  provider.SetDrawNonClientArea(true);
  EXPECT_EQ(Style() & WS_SYSMENU, 0);
  EXPECT_TRUE(provider.SysMenu->VisibleClose());
  DeleteObject(region);
}

// The main menu's items are drawn by the skin in the frame only while the
// provider draws the frame, switched at once with it.
TEST_F(ProviderSetupTest, DrawingTheFrameTakesTheMainMenuAlongAtOnce) {
  // Registered before the menu is built, and the manager must be the default one, so that the
  // later check finds a menu painter on the manager the provider uses.
  RegisterSkinnedMenus();
  ASSERT_EQ(TsSkinManager::Default(), &manager_);
  auto* menu = new TMainMenu(form_.get());
  auto* file = new TMenuItem(form_.get());
  file->SetCaption("文件");
  menu->Items().Add(file);
  form_->SetMenu(menu);
  TsSkinProvider& provider = Attach();
  form_->Show();
  ASSERT_NE(manager_.MenuPainter(), nullptr);
  // Off, on, off: each switch must flip the menu's owner-draw flag and the item's draw handler
  // together, and the last off shows the handler is removed again, not only set once.
  for (const bool draw : {false, true, false}) {
    provider.SetDrawNonClientArea(draw);
    EXPECT_EQ(menu->OwnerDraw(), draw) << draw;
    EXPECT_EQ(static_cast<bool>(file->OnAdvancedDrawItem), draw) << draw;
  }
  provider.SetDrawNonClientArea(true);
  form_->SetMenu(nullptr);
}

TEST_F(ProviderSetupTest, AFormWithoutSystemMenuHasNoStandardTitleButtons) {
  form_->SetBorderIcons(0);
  // Called again after the border icons change, before the provider is attached.
  form_->HandleNeeded();
  TsSkinProvider& provider = Attach();
  ASSERT_TRUE(provider.SysMenu);
  EXPECT_FALSE(provider.SysMenu->VisibleClose());
  EXPECT_FALSE(provider.SysMenu->VisibleMax());
  EXPECT_EQ(provider.VisibleTitleButtonCount(), 0);
}

// Each case builds a fresh form with one border style and icon set and shows it in one state. For
// example, a sizeable form shown maximized has Max disabled and Restore enabled. Shown minimized,
// it has Min disabled and Restore enabled. Close is expected visible in every case.
TEST_F(ProviderSetupTest, WhichTitleButtonsShowAndWorkByBorderStyleAndState) {
  struct Case {
    TFormBorderStyle style;
    TBorderIcons icons;
    int show;  // SW_ state
    bool visibleMax, visibleMin, enabledMax, enabledMin, enabledRestore;
  };
  const Case cases[] = {
      {TFormBorderStyle::bsSizeable, biSystemMenu | biMinimize | biMaximize, SW_SHOWNORMAL, true, true, true, true,
       false},
      {TFormBorderStyle::bsSizeable, biSystemMenu | biMinimize | biMaximize, SW_SHOWMAXIMIZED, true, true, false, true,
       true},
      {TFormBorderStyle::bsSizeable, biSystemMenu | biMinimize | biMaximize, SW_SHOWMINIMIZED, true, true, true,
       false, true},
      {TFormBorderStyle::bsSingle, biSystemMenu | biMinimize, SW_SHOWNORMAL, false, true, false, true, false},
      {TFormBorderStyle::bsDialog, biSystemMenu | biMinimize | biMaximize, SW_SHOWNORMAL, false, false, false, true,
       false},
      {TFormBorderStyle::bsToolWindow, biSystemMenu | biMaximize, SW_SHOWNORMAL, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // Replacing form_ destroys the previous case's form, so each case gets a window of its own.
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBorderStyle(c.style);
    form_->SetBorderIcons(c.icons);
    form_->SetBounds(60, 60, 420, 320);
    form_->HandleNeeded();
    TsSkinProvider& provider = Attach();
    ShowWindow(form_->Handle(), c.show);
    const TsSystemMenu& menu = *provider.SysMenu;
    // Names the case by style value and show code so a failing row can be found.
    const std::string what = "style " + std::to_string(static_cast<int>(c.style)) + " show " + std::to_string(c.show);
    EXPECT_TRUE(menu.VisibleClose()) << what;
    EXPECT_EQ(menu.VisibleMax(), c.visibleMax) << what;
    EXPECT_EQ(menu.VisibleMin(), c.visibleMin) << what;
    EXPECT_EQ(menu.EnabledMax(), c.enabledMax) << what;
    EXPECT_EQ(menu.EnabledMin(), c.enabledMin) << what;
    EXPECT_EQ(menu.EnabledRestore(), c.enabledRestore) << what;
  }
}

// After each show-state change PrepareNativeMenu runs, and the window's real system menu is read
// back. An item counts as enabled only if neither MF_GRAYED nor MF_DISABLED is set.
TEST_F(ProviderSetupTest, TheSystemsMenuShowsItsItemsAsTheTitleButtonsAre) {
  TsSkinProvider& provider = Attach();
  HWND window = form_->Handle();
  // With FALSE this returns the menu the window currently uses instead of reverting it to the
  // default.
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const auto enabled = [menu](UINT command) {
    return (GetMenuState(menu, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
  };
  ShowWindow(window, SW_SHOWNORMAL);
  provider.SysMenu->PrepareNativeMenu(menu);
  EXPECT_FALSE(enabled(SC_RESTORE));
  EXPECT_TRUE(enabled(SC_MAXIMIZE));
  EXPECT_TRUE(enabled(SC_SIZE));
  EXPECT_TRUE(enabled(SC_CLOSE));
  ShowWindow(window, SW_SHOWMAXIMIZED);
  provider.SysMenu->PrepareNativeMenu(menu);
  EXPECT_TRUE(enabled(SC_RESTORE));
  EXPECT_FALSE(enabled(SC_MAXIMIZE));
  EXPECT_FALSE(enabled(SC_MOVE));
  EXPECT_TRUE(enabled(SC_MINIMIZE));
}

// The maximized rectangle starts one SM_CXFRAME width above and left of the origin and adds two
// widths to each side. With a frame of 4 and a 1920×1040 work area, the position is (-4,-4) and
// the size is 1928×1048, which puts the system frame outside the work area.
TEST_F(ProviderSetupTest, TheMaximizedSizeHidesTheSystemFrameOutsideTheWorkArea) {
  TsSkinProvider& provider = Attach();
  MINMAXINFO info{};
  // lParam carries the MINMAXINFO for the handler to fill, as the real message does.
  TMessage message{WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), 0};
  HandleGetMinMaxInfo(provider, message);
  const RECT work = GetFormWorkArea(*form_);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(info.ptMaxPosition.x, -frame);
  EXPECT_EQ(info.ptMaxPosition.y, -frame);
  EXPECT_EQ(info.ptMaxSize.x, work.right - work.left + 2 * frame);
  EXPECT_EQ(info.ptMaxSize.y, work.bottom - work.top + 2 * frame);
}

// Two drags are checked. One that ends without any move leaves the window at 420×320. One whose
// outline was moved to 500×350 resizes the window to that size.
TEST_F(ProviderSetupTest, AnOutlineResizeWithoutMouseMoveKeepsTheSize) {
  TsSkinProvider& provider = Attach();
  provider.ResizeMode = TsResizeMode::rmBorder;
  TProviderGlobals& g = ProviderGlobals();
  // These flags live in ProviderGlobals, shared across tests, so they are set explicitly before
  // the drag begins.
  g.OutlineMoving = false;
  g.OutlineFirstMove = true;
  BeginOutlineDrag(provider, 100, 100);
  ASSERT_TRUE(g.OutlineDragActive);
  EndOutlineDrag(provider);
  EXPECT_FALSE(g.OutlineDragActive);
  EXPECT_EQ(g.OutlineDC, nullptr) << "the desktop DC is given back";
  EXPECT_EQ(WindowWidthOf(form_->Handle()), 420);
  EXPECT_EQ(WindowHeightOf(form_->Handle()), 320);

  g.OutlineFirstMove = true;
  BeginOutlineDrag(provider, 100, 100);
  // Clearing OutlineFirstMove marks that a move took place, so ending the drag takes the outline's
  // size rather than keeping the window's.
  g.OutlineFirstMove = false;
  g.OutlineRect.right = g.OutlineRect.left + 500;
  g.OutlineRect.bottom = g.OutlineRect.top + 350;
  DrawDragOutline(provider, g.OutlineRect.right, g.OutlineRect.bottom);
  EndOutlineDrag(provider);
  EXPECT_EQ(WindowWidthOf(form_->Handle()), 500);
  EXPECT_EQ(WindowHeightOf(form_->Handle()), 350);
}

// The mask the manager finds for GLOBALINFO/TITLEBUTTON goes only to the button that uses skin
// data; the other keeps -1. The form takes the manager's global colour and falls back to clBtnFace
// when the global colour is turned off.
TEST_F(ProviderSetupTest, SetUpGivesUserButtonsTheSkinsMaskAndColoursTheForm) {
  TsSkinProvider& provider = Attach();
  TsTitleButtons buttons(nullptr);
  buttons.Add().UseSkinData = true;
  buttons.Add().UseSkinData = false;
  provider.SetTitleButtons(buttons);
  InitSkinnedForm(provider);
  const int mask = manager_.FindMaskIndexByName("GLOBALINFO", "TITLEBUTTON");
  EXPECT_EQ(provider.TitleButtons().GetItem(0).Data.MaskIndex, mask);
  EXPECT_EQ(provider.TitleButtons().GetItem(1).Data.MaskIndex, -1);
  EXPECT_EQ(form_->Color(), manager_.GetGlobalColor());
  provider.SetUseGlobalColor(false);
  EXPECT_EQ(form_->Color(), clBtnFace);
}

// The form's own colour, clWindow here, must survive both the creation hook's provider and
// InitSkinnedForm while the global colour is off. It must also come back after the global colour
// is turned on and off again.
TEST_F(ProviderSetupTest, AFormKeepsItsOwnColourWhenTheGlobalColourIsOff) {
  form_->SetColor(clWindow);
  // The creation hook's provider starts with the global colour off.
  TsSkinProvider* hooked = TsSkinProvider::CreateForForm(form_.get());
  hooked->SetUseGlobalColor(false);
  EXPECT_EQ(form_->Color(), clWindow);
  InitSkinnedForm(*hooked);
  EXPECT_EQ(form_->Color(), clWindow);
  // A provider that gave the form the skin's colour gives its own back.
  hooked->SetUseGlobalColor(true);
  EXPECT_EQ(form_->Color(), manager_.GetGlobalColor());
  hooked->SetUseGlobalColor(false);
  EXPECT_EQ(form_->Color(), clWindow);
}

TEST_F(ProviderSetupTest, AWheelMessageTheFormLeftAloneStaysUnhandled) {
  TsSkinProvider& provider = Attach();
  // One notch of WHEEL_DELTA in the high word of wParam and a point in lParam; since the form does
  // not handle it, Result must stay 0.
  TMessage wheel{WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100), 0};
  ForwardMouseWheel(provider, wheel);
  EXPECT_EQ(wheel.Result, 0);
}

// The alpha from the most recent call into the replacement below.
BYTE gAttributeAlpha = 0;
// Put in place of the layered-attributes call; it leaves the window alone and reports success, so
// the test sees only the alpha asked for.
BOOL WINAPI KeepLastAttributeAlpha(HWND, COLORREF, BYTE alpha, DWORD) {
  gAttributeAlpha = alpha;
  return TRUE;
}

// Starting makes the window layered at alpha 1. A second start on a layered window returns false.
// Ending removes the layered style and leaves the window hidden. The previous function is put back
// at the end for later tests.
TEST_F(ProviderSetupTest, ALayeredAnimationStartsWithAnInvisibleWindowAndEndsUnlayered) {
  HWND window = form_->Handle();
  form_->Show();
  const SetLayeredWindowAttributesProc previous = ReplaceLayeredAttributes(&KeepLastAttributeAlpha);
  EXPECT_TRUE(PrepareLayeredAnimation(window, true));
  EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(gAttributeAlpha, 1);
  EXPECT_FALSE(PrepareLayeredAnimation(window, true)) << "already layered: nothing changes";
  EXPECT_FALSE(PrepareLayeredAnimation(window, false));
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE, 0);
  ReplaceLayeredAttributes(previous);
}

// Only an exact, case-sensitive "/acpreview" as the first argument counts; upper case, a later
// position or no arguments give false.
TEST(SkinEditorPreview, OnlyTheExactFirstArgumentAsksForIt) {
  EXPECT_TRUE(PreviewRequested({"/acpreview"}));
  EXPECT_TRUE(PreviewRequested({"/acpreview", "more"}));
  EXPECT_FALSE(PreviewRequested({"/ACPREVIEW"}));
  EXPECT_FALSE(PreviewRequested({"file.mp4", "/acpreview"}));
  EXPECT_FALSE(PreviewRequested({}));
}

// A stand-in for the external skin editor: it takes the announced window.
HWND gAnnounced = nullptr;
// Handles only kSkinEditorMessage with wParam 3, keeping lParam as the announced window and
// returning 1; everything else goes to DefWindowProcW.
LRESULT CALLBACK EditorProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kSkinEditorMessage && wParam == 3) {
    gAnnounced = reinterpret_cast<HWND>(lParam);
    return 1;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

// With PreviewMode set, the notice is tried once. With no editor window it still records the form
// and clears PreviewMode, so a call after the editor appears announces nothing. Only after
// PreviewMode is set and PreviewWindow cleared again does the editor receive the form.
TEST(SkinEditorPreview, TheEditorIsToldTheFormOnceAndAnAbsentOneIsNotAskedAgain) {
  engine_test::EnsureApplication();
  TProviderGlobals& g = ProviderGlobals();
  gAnnounced = nullptr;
  // A plain STATIC window serves as the form; only its handle is passed on.
  HWND form = CreateWindowExW(0, L"STATIC", L"form", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  g.PreviewMode = true;
  g.PreviewWindow = nullptr;
  NotifySkinEditorPreview(form);  // no editor running
  EXPECT_EQ(g.PreviewWindow, form);
  EXPECT_FALSE(g.PreviewMode);

  WNDCLASSW cls{};
  cls.lpfnWndProc = EditorProc;
  cls.lpszClassName = L"LvSkinEditorStandIn";
  RegisterClassW(&cls);
  // Made only after the first notice, titled kSkinEditorTitle and run by EditorProc, so the first
  // call ran with no such window present.
  HWND editor = CreateWindowExW(0, cls.lpszClassName, kSkinEditorTitle, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  NotifySkinEditorPreview(form);
  EXPECT_EQ(gAnnounced, nullptr) << "the handshake is tried once";

  g.PreviewMode = true;
  g.PreviewWindow = nullptr;
  NotifySkinEditorPreview(form);
  EXPECT_EQ(gAnnounced, form);
  DestroyWindow(editor);
  DestroyWindow(form);
  // Cleared because ProviderGlobals outlives this test.
  g.PreviewWindow = nullptr;
}

}  // namespace
