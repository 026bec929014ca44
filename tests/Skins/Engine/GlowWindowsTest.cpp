#include "GlowWindows.h"

#include "DarkSkinCopy.h"
#include "FramePaint.h"
#include "Forms.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SystemMenu.h"
#include "TestFolders.h"
#include "TitleButtons.h"
#include "SkinManager.h"
#include "SkinUtils.h"
#include "SkinWindows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

using engine_test::TShownPicture;

// The dark skin with a glow for buttons: one 24 x 24 image of its button
// border (margins 6) with its mask image below.
class GlowWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "lv-glow-windows";
    fs::remove_all(dir);
    // The close button's glow: a 40 x 30 picture reaching 6 pixels beyond the button.
    ASSERT_TRUE(lv::test::CopyDarkSkinWith(
        dir, "Glowing",
        {{"[BUTTON]", "GLOW0=^0000^0000^0024^0048^0006^0006^0006^0006^1^1^4^0\r\n"},
         {"[GLOBALINFO]", "BICONCLOSEGLOW0=@0000@0000@0040@0030@1@0\r\nBICONCLOSEGLOWMARGIN=6\r\n"}}));
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinDirectory(dir.string());
    manager_.SetSkinName("Glowing");
    ASSERT_EQ(manager_.SkinName(), "Glowing");
    engine_test::gShownPictures = &shown_;
    saved_ = ReplaceLayeredUpdate(engine_test::RecordGlowPictures);
  }
  void TearDown() override {
    CloseAllGlows();
    ReplaceLayeredUpdate(saved_);
    engine_test::gShownPictures = nullptr;
  }
  int Open(RECT control, RECT visible, HWND parent = nullptr, const char* section = "BUTTON") {
    return OpenGlowWindow(control, visible, section, "GLOW", 2, 255, parent, &manager_);
  }

  TsSkinManager manager_;
  std::vector<TShownPicture> shown_;
  UpdateLayeredWindowProc saved_ = nullptr;
};

TEST_F(GlowWindowsTest, AGlowSurroundsItsControlByTheMaskMarginsLessItsMargin) {
  struct Case {
    const char* name;
    RECT visible;
    RECT window;
  };
  // 200 x 30 at (100, 100); margins 6, glow margin 2: 208 x 38 from (96, 96).
  const Case cases[] = {
      {"fully visible", {0, 0, 200, 30}, {96, 96, 304, 134}},
      {"10 rows scrolled out at the top", {0, 10, 200, 30}, {96, 96 + 14, 304, 134}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shown_.clear();
    const int index = Open({100, 100, 300, 130}, c.visible);
    ASSERT_GE(index, 0);
    const HWND window = GlowWindowHandle(index);
    ASSERT_NE(window, nullptr);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_TRUE(EqualRect(&r, &c.window)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].Window, window);
    EXPECT_EQ(shown_[0].Size.cx, c.window.right - c.window.left);
    EXPECT_EQ(shown_[0].Size.cy, c.window.bottom - c.window.top);
    // The halo shows at the edges and lets the mouse through.
    const Bitmap32& picture = shown_[0].Picture;
    EXPECT_TRUE(std::any_of(picture.Data(), picture.Data() + picture.PixelCount(),
                            [](std::uint32_t p) { return PixelA(p) != 0; }));
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    CloseGlowWindow(index);
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(GlowWindowsTest, ClosingAGlowKeepsTheOthersNumbers) {
  const RECT control{10, 10, 60, 40}, all{0, 0, 50, 30};
  const int first = Open(control, all);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Open(control, all), first + 1);
  EXPECT_EQ(Open(control, all), first + 2);
  const HWND second = GlowWindowHandle(first + 1);
  CloseGlowWindow(first);
  CloseGlowWindow(first);       // closed already: nothing
  CloseGlowWindow(first + 17);  // no such glow: nothing
  EXPECT_EQ(GlowWindowHandle(first), nullptr);
  EXPECT_EQ(GlowWindowHandle(first + 1), second);
  EXPECT_TRUE(IsWindow(second));
  EXPECT_EQ(Open(control, all), first + 3);
  CloseAllGlows();
  EXPECT_FALSE(IsWindow(second));
}

// A control still holding the number of a glow closed with all the others
// (a skin change, a form hidden) neither closes nor reaches the glow another
// control opens afterwards.
TEST_F(GlowWindowsTest, AStaleGlowNumberReachesNoNewerGlow) {
  const RECT control{10, 10, 60, 40}, all{0, 0, 50, 30};
  const int stale = Open(control, all);
  ASSERT_GE(stale, 0);
  CloseAllGlows();
  const int fresh = Open(control, all);
  ASSERT_GE(fresh, 0);
  const HWND window = GlowWindowHandle(fresh);
  ASSERT_NE(window, nullptr);
  EXPECT_NE(fresh, stale);
  EXPECT_EQ(GlowWindowHandle(stale), nullptr);
  CloseGlowWindow(stale);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(GlowWindowHandle(fresh), window);
}

TEST_F(GlowWindowsTest, NoGlowWithoutItsMaskOrLayeredWindows) {
  const RECT control{10, 10, 60, 40}, all{0, 0, 50, 30};
  EXPECT_EQ(Open(control, all, nullptr, "EDIT"), -1);
  ReplaceLayeredUpdate(nullptr);
  EXPECT_EQ(Open(control, all), -1);
  ReplaceLayeredUpdate(engine_test::RecordGlowPictures);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(GlowWindowsTest, AGlowLiesJustAboveItsOwner) {
  const HWND owner = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 50,
                                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  const int index = Open({10, 10, 60, 40}, {0, 0, 50, 30}, owner);
  ASSERT_GE(index, 0);
  EXPECT_NE(GetWindowLongW(GlowWindowHandle(index), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);  // a topmost owner
  DestroyWindow(owner);
}

// A hot close button shows the skin's glow picture for it, reaching by the
// skin's margin beyond the button; pressed, it shows its pressed image.
TEST_F(GlowWindowsTest, AHotCloseButtonGlowsWithTheSkinsGlowPicture) {
  ASSERT_EQ(manager_.LoadedSkin().CloseGlowMargin, 6);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(60, 50, 400, 240);
  auto* provider = new TsSkinProvider(form.get());
  form->Show();
  InitSkinFrame(*provider);
  ASSERT_TRUE(provider->SysMenu && provider->SysMenu->VisibleClose());
  provider->SkinData->CacheBitmap->SetSize(FrameCacheWidth(*provider), 60);
  PaintFormTitleButtons(*provider);
  TitleButtonData& close = provider->CloseButton;
  ASSERT_GT(close.Rect.right, close.Rect.left);
  TacSBAnimation::ManualTicks = true;

  close.State = 1;
  StartTitleButtonGlow(close, 1, 10, nullptr, provider, true);
  ASSERT_NE(close.GlowTimer, nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].Size.cx, 40);
  EXPECT_EQ(shown_[0].Size.cy, 30);
  RECT glow, frame;
  GetWindowRect(close.GlowTimer->GlowWindow(), &glow);
  GetWindowRect(form->Handle(), &frame);
  EXPECT_EQ(glow.left, frame.left + close.Rect.left - 6);
  EXPECT_EQ(glow.top, frame.top + close.Rect.top - 6);

  close.State = 2;
  StartTitleButtonGlow(close, 2, 1, nullptr, provider, true);
  close.GlowTimer->GlowTick();
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[1].Alpha, 255);
  EXPECT_EQ(shown_[1].Size.cx, close.Rect.right - close.Rect.left);  // the button's own picture now
  TacSBAnimation::ManualTicks = false;
  form.reset();  // frees the provider and with it the fade
}

// The skin commands a glow window hears.
std::vector<unsigned> gGlowCommands;
WNDPROC gGlowProc = nullptr;
LRESULT CALLBACK NotingGlowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SkinMessage()) gGlowCommands.push_back(unsigned(wParam >> 16));
  return CallWindowProcW(gGlowProc, window, msg, wParam, lParam);
}

// When a form with an extended border has been moved or sized, every open
// glow window is told to repaint.
TEST_F(GlowWindowsTest, TheEndOfASizeOrMoveRepaintsTheOpenGlows) {
  manager_.SetExtendedBorders(true);
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(60, 50, 400, 240);
  auto* provider = new TsSkinProvider(form.get());
  form->Show();
  ASSERT_TRUE(provider->ExtBorder);
  const int index = Open({10, 10, 60, 40}, {0, 0, 50, 30});
  ASSERT_GE(index, 0);
  HWND glow = GlowWindowHandle(index);
  gGlowCommands.clear();
  gGlowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(glow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NotingGlowProc)));
  SendMessageW(form->Handle(), WM_EXITSIZEMOVE, 0, 0);
  EXPECT_EQ(gGlowCommands, std::vector<unsigned>{unsigned(SkinCmdRepaintControl)});
  SetWindowLongPtrW(glow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gGlowProc));
  form.reset();
  manager_.SetExtendedBorders(false);
}

// The form may free a button's fade when it hears that the mouse left; the
// fade's step then ends there instead of going on in freed memory.
TacSBAnimation* gFreedOnLeave = nullptr;
LRESULT CALLBACK FreeingOwnerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSELEAVE && gFreedOnLeave != nullptr) {
    TacSBAnimation* fade = gFreedOnLeave;
    gFreedOnLeave = nullptr;
    delete fade;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

TEST_F(GlowWindowsTest, AFadeFreedWhenTheMouseLeftStopsThere) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = FreeingOwnerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"LvGlowTestOwner";
  RegisterClassW(&wc);
  const HWND owner = CreateWindowExW(0, L"LvGlowTestOwner", L"", WS_POPUP | WS_VISIBLE, 300, 300, 200, 100, nullptr,
                                     nullptr, wc.hInstance, nullptr);
  ASSERT_NE(owner, nullptr);
  TacSBAnimation::ManualTicks = true;
  TitleButtonData button;
  button.HitCode = HTCLOSE;
  button.MaskIndex = manager_.FindMaskIndex(manager_.GlobalInfoIndex(), "GLOBALINFO", "BICONCLOSE");
  button.State = 1;
  button.Rect = {0, 0, 0, 0};  // the mouse is never on it
  auto* fade = new TacSBAnimation(button, owner, nullptr, &manager_, nullptr);
  fade->Restart(1, 2, true);  // two levels: the next tick watches the mouse
  gFreedOnLeave = fade;
  fade->GlowTick();
  EXPECT_EQ(gFreedOnLeave, nullptr);  // freed by the form
  EXPECT_EQ(button.GlowTimer, nullptr);
  TacSBAnimation::ManualTicks = false;
  DestroyWindow(owner);
}

}  // namespace
