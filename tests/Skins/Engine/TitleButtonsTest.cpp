#include "TitleButtons.h"

#include "BorderForm.h"
#include "DarkSkinCopy.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "Forms.h"
#include "GlowWindows.h"
#include "PngWriter.h"
#include "SkinEngineTestSupport.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TestFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace lv;

constexpr std::uint32_t kBackground = 0xFF336699u;

using engine_test::TShownPicture;

BOOL WINAPI AcceptLayered(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD) { return TRUE; }

class TitleButtonsTest : public ::testing::Test {
protected:
  void SetUp() override {
    PrepareProgramSkinManager(manager_);
    manager_.SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
    manager_.SetSkinName("Lumivarta Dark");
    ASSERT_EQ(manager_.SkinName(), "Lumivarta Dark");
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 40, 420, 260);
    form_->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    provider_ = new TsSkinProvider(form_.get());
    form_->HandleNeeded();
    // The frame as the provider prepares it: its system menu made and the
    // system menu style taken over, the title-button masks found.
    InitSkinFrame(*provider_);
    ASSERT_TRUE(provider_->SysMenu && provider_->SysMenu->VisibleClose());
  }
  void TearDown() override {
    TacSBAnimation::ManualTicks = false;
    form_.reset();
  }

  // The frame cache as tall as the title bar, in one colour, with the buttons painted.
  Bitmap32& Paint() {
    Bitmap32& cache = *provider_->SkinData->CacheBitmap;
    cache.SetSize(FrameCacheWidth(*provider_), 60);
    cache.Fill(kBackground);
    PaintFormTitleButtons(*provider_);
    return cache;
  }
  // A mask's state image as the painter draws it over the background.
  Bitmap32 Expected(int maskIndex, int state, int mode) const {
    const TsMaskData& mask = manager_.MaskTable()[size_t(maskIndex)];
    Bitmap32 picture(MaskImageWidth(mask), MaskImageHeight(mask));
    picture.Fill(kBackground);
    PaintMaskStateFrame(picture, 0, 0, state, TParentCacheRef{}, mask, mode);
    return picture;
  }
  // Whether the cache shows the picture at the rectangle (as far as the
  // rectangle lies in the cache: a title bar lower than the buttons cuts them).
  static testing::AssertionResult Shows(const Bitmap32& cache, const RECT& at, const Bitmap32& picture) {
    if (at.right - at.left != picture.Width() || at.bottom - at.top != picture.Height())
      return testing::AssertionFailure() << "size " << at.right - at.left << "x" << at.bottom - at.top;
    int compared = 0;
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        if (!cache.Contains(at.left + x, at.top + y))
          continue;
        else if (++compared, cache.Pixel(at.left + x, at.top + y) != picture.Pixel(x, y))
          return testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                             << cache.Pixel(at.left + x, at.top + y) << " not " << picture.Pixel(x, y);
    if (compared < picture.Width() * picture.Height() / 2) return testing::AssertionFailure() << "mostly outside";
    return testing::AssertionSuccess();
  }

  TsSkinManager manager_;
  std::unique_ptr<TForm> form_;
  TsSkinProvider* provider_ = nullptr;
};

TEST_F(TitleButtonsTest, ButtonsAreLaidOutFromTheSkinsValuesAndDrawnInEachState) {
  const TsSkinProvider& p = *provider_;
  const int width = MaskImageWidth(manager_.MaskTable()[size_t(p.CloseButton.MaskIndex)]);
  const int height = MaskImageHeight(manager_.MaskTable()[size_t(p.CloseButton.MaskIndex)]);
  ASSERT_GT(width, 0);
  Bitmap32& cache = Paint();
  const TsSkinData& skin = manager_.LoadedSkin();
  // From the right: BIRIGHT, the border, then close, maximise and minimise BISPACE apart.
  EXPECT_EQ(p.CloseButton.Rect.right, FrameCacheWidth(p) - skin.TitleButtonRightMargin - p.FrameBorderWidth(true));
  EXPECT_EQ(p.CloseButton.Rect.right - p.CloseButton.Rect.left, width);
  EXPECT_EQ(p.CloseButton.Rect.bottom - p.CloseButton.Rect.top, height);
  EXPECT_EQ(p.MaxButton.Rect.right, p.CloseButton.Rect.left - skin.TitleButtonSpacing);
  EXPECT_EQ(p.MinButton.Rect.right, p.MaxButton.Rect.left - skin.TitleButtonSpacing);
  EXPECT_EQ(p.CloseButton.Rect.top, (p.TopBorderWidth(false) + p.CaptionHeight() - height) / 2);

  RgbaImage shot{cache.Width(), cache.Height() * 4, {}};
  for (int state = 0; state <= 2; ++state) {
    SCOPED_TRACE(state);
    provider_->CloseButton.State = provider_->MinButton.State = state;
    Paint();
    EXPECT_TRUE(Shows(cache, p.CloseButton.Rect, Expected(p.CloseButton.MaskIndex, state, 1)));
    EXPECT_TRUE(Shows(cache, p.MinButton.Rect, Expected(p.MinButton.MaskIndex, state, 1)));
    EXPECT_TRUE(Shows(cache, p.MaxButton.Rect, Expected(p.MaxButton.MaskIndex, 0, 1)));
    for (int y = 0; y < cache.Height(); ++y)
      for (int x = 0; x < cache.Width(); ++x) {
        const std::uint32_t px = cache.Pixel(x, y);
        shot.pixels.insert(shot.pixels.end(), {std::uint8_t(PixelR(px)), std::uint8_t(PixelG(px)),
                                               std::uint8_t(PixelB(px)), 255});
      }
  }
  EXPECT_FALSE(Shows(cache, p.CloseButton.Rect, Expected(p.CloseButton.MaskIndex, 0, 1)));  // states differ
  // An inactive frame fades its normal buttons, but not a hot one.
  provider_->FrameActive = 0;
  provider_->CloseButton.State = 0;
  provider_->MinButton.State = 1;
  Paint();
  EXPECT_TRUE(Shows(cache, p.CloseButton.Rect, Expected(p.CloseButton.MaskIndex, 0, 2)));
  EXPECT_TRUE(Shows(cache, p.MinButton.Rect, Expected(p.MinButton.MaskIndex, 1, 1)));
  for (int y = 0; y < cache.Height(); ++y)
    for (int x = 0; x < cache.Width(); ++x) {
      const std::uint32_t px = cache.Pixel(x, y);
      shot.pixels.insert(shot.pixels.end(), {std::uint8_t(PixelR(px)), std::uint8_t(PixelG(px)),
                                             std::uint8_t(PixelB(px)), 255});
    }
  WritePng(shot, "title-buttons-states.png");
}

TEST_F(TitleButtonsTest, UserButtonsFollowAfterAGapAndHiddenOnesOnlyTakeTheirReserve) {
  TsTitleButton& hidden = provider_->TitleButtons().Add();
  hidden.Visible = false;
  TsTitleButton& shown = provider_->TitleButtons().Add();
  shown.Glyph.SetSize(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) shown.Glyph.ScanLine(y)[x] = (x == 0 && y == 9) ? 0x00FF00FFu : 0x00CC2200u;
  shown.Glyph.ScanLine(0)[0] = 0x00FF00FFu;  // the key colour (its bottom-left pixel's) stays out
  const int before = TitleButtonsWidth(*provider_);
  Bitmap32& cache = Paint();
  const TsSkinProvider& p = *provider_;
  EXPECT_EQ(shown.Data.Rect.right, p.MinButton.Rect.left - manager_.LoadedSkin().TitleButtonSpacing - 8);
  EXPECT_EQ(shown.Data.Rect.right - shown.Data.Rect.left, UserButtonWidth(p, shown));
  EXPECT_EQ(shown.Data.HitCode, 1001);
  EXPECT_EQ(hidden.Data.Rect.right, 0);  // never placed
  const int gx = shown.Data.Rect.left + (UserButtonWidth(p, shown) - 10) / 2;
  const int gy = shown.Data.Rect.top + (p.TitleButtonHeight() - 10) / 2;
  EXPECT_EQ(cache.Pixel(gx + 5, gy + 5) & 0xFFFFFFu, 0xCC2200u);
  EXPECT_NE(cache.Pixel(gx, gy) & 0xFFFFFFu, 0xFF00FFu);
  // Repainted alone under the mouse (no glow), the glyph is drawn the same way.
  manager_.Effects().AllowGlowing = false;
  shown.Data.State = 1;
  cache.SetPixel(gx + 5, gy + 5, kBackground);
  provider_->UpdateTitleButtonGlow(shown.Data.HitCode);
  EXPECT_EQ(cache.Pixel(gx + 5, gy + 5) & 0xFFFFFFu, 0xCC2200u);
  EXPECT_NE(cache.Pixel(gx, gy) & 0xFFFFFFu, 0xFF00FFu);
  // Both count in the reserve, the hidden one too.
  const int shownWidth = UserButtonWidth(p, shown);
  provider_->TitleButtons().Items.pop_back();
  EXPECT_EQ(before - TitleButtonsWidth(*provider_), shownWidth + manager_.LoadedSkin().TitleButtonSpacing);
  provider_->TitleButtons().Items.pop_back();
  EXPECT_EQ(before - TitleButtonsWidth(*provider_), 8 + 2 * (shownWidth + manager_.LoadedSkin().TitleButtonSpacing));
}

// A glyph is drawn by its pixel format, which a glyph set on a button keeps:
// a 32-bit one by its own alpha, any other without the colour of its
// bottom-left pixel, whatever its fourth bytes hold.
TEST_F(TitleButtonsTest, AGlyphIsDrawnByItsPixelFormat) {
  const struct {
    const char* name;
    TBitmap::TPixelFormat format;
    std::uint32_t around;  // every pixel but the 4 x 4 in the middle
  } cases[] = {
      {"device picture with opaque fourth bytes", TBitmap::TPixelFormat::pfDevice, 0xFFFF00FFu},
      {"32-bit picture", TBitmap::TPixelFormat::pf32bit, 0x00000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap glyph(10, 10);
    glyph.SetPixelFormat(c.format);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x)
        glyph.ScanLine(y)[x] = x >= 3 && x < 7 && y >= 3 && y < 7 ? 0xFFCC2200u : c.around;
    TsTitleButton& user = provider_->TitleButtons().Add();
    user.UseSkinData = false;
    user.SetGlyph(glyph);
    EXPECT_EQ(user.Glyph.PixelFormat(), c.format);
    const Bitmap32& cache = Paint();
    const TsSkinProvider& p = *provider_;
    const int gx = user.Data.Rect.left + (UserButtonWidth(p, user) - 10) / 2;
    const int gy = user.Data.Rect.top + (p.TitleButtonHeight() - 10) / 2;
    int inner = 0, around = 0;
    for (int y = gy; y < gy + 10; ++y)
      for (int x = gx; x < gx + 10; ++x) {
        const std::uint32_t shown = cache.Pixel(x, y) & 0xFFFFFFu;
        // A blend of an opaque pixel may miss its colour by one.
        inner += std::abs(int(PixelR(shown)) - 0xCC) <= 1 && std::abs(int(PixelG(shown)) - 0x22) <= 1 &&
                         PixelB(shown) <= 1
                     ? 1
                     : 0;
        around += shown == (c.around & 0xFFFFFFu) ? 1 : 0;
      }
    EXPECT_EQ(inner, 16);
    EXPECT_EQ(around, 0) << "the glyph's surroundings stay out";
    provider_->TitleButtons().Items.pop_back();
  }
}

TEST_F(TitleButtonsTest, AssignedButtonsCopyAllButWhetherTheyShow) {
  TsTitleButtons source(nullptr);
  TsTitleButton& b = source.Add();
  b.Visible = false;
  b.Enabled = false;
  b.UseSkinData = false;
  b.Hint = "帮助";
  b.Name = "Help";
  int downs = 0;
  b.OnMouseDown = [&](TsTitleButton&, int, unsigned, int, int) { ++downs; };
  b.Glyph.SetSize(4, 3);
  b.Glyph.ScanLine(2)[3] = 0x00123456u;
  provider_->SetTitleButtons(source);
  ASSERT_EQ(provider_->TitleButtons().Count(), 1);
  TsTitleButton& copy = provider_->TitleButtons().GetItem(0);
  EXPECT_TRUE(copy.Visible);
  EXPECT_FALSE(copy.Enabled);
  EXPECT_FALSE(copy.UseSkinData);
  EXPECT_EQ(copy.Hint, "帮助");
  EXPECT_EQ(copy.Name, "Help");
  ASSERT_EQ(copy.Glyph.Width(), 4);
  EXPECT_EQ(copy.Glyph.ScanLine(2)[3], 0x00123456u);
  copy.DoMouseDown(0, 0, 1, 2);
  EXPECT_EQ(downs, 1);
}

// The application frees the hint windows it owns at its end: a button whose
// hint went that way does not free it again.
TEST_F(TitleButtonsTest, AHintTheApplicationFreedIsNotFreedAgainByItsButton) {
  TsTitleButton& user = provider_->TitleButtons().Add();
  user.Hint = "转换设置";
  SetHotTitleButton(*provider_, 1000, false);
  THintWindow* hint = user.HintWindow;
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(hint->Owner(), Application);
  delete hint;  // as the application frees its components
  EXPECT_EQ(user.HintWindow, nullptr);
  SetHotTitleButton(*provider_, 0, false);
  provider_->TitleButtons().Items.pop_back();
}

TEST_F(TitleButtonsTest, HoverAndPressMoveOneButtonAtATime) {
  TsSkinProvider& p = *provider_;
  SetHotTitleButton(p, HTCLOSE, false);
  EXPECT_EQ(p.HotHitCode, HTCLOSE);
  EXPECT_EQ(p.CloseButton.State, 1);
  SetHotTitleButton(p, HTMINBUTTON, false);
  EXPECT_EQ(p.CloseButton.State, 0);
  EXPECT_EQ(p.MinButton.State, 1);
  SetPressedTitleButton(p, HTMINBUTTON);
  EXPECT_EQ(p.MinButton.State, 2);
  EXPECT_TRUE(ProviderGlobals().TitleButtonPressed);
  SetPressedTitleButton(p, HTCLOSE);
  EXPECT_EQ(p.MinButton.State, 0);
  EXPECT_EQ(p.CloseButton.State, 2);
  SetHotTitleButton(p, 0, false);
  EXPECT_EQ(p.CloseButton.State, 0);
  EXPECT_FALSE(ProviderGlobals().TitleButtonPressed);
  // A user button shows its hint while hot.
  TsTitleButton& user = p.TitleButtons().Add();
  user.Hint = "转换设置";
  SetHotTitleButton(p, 1000, false);
  EXPECT_EQ(user.Data.State, 1);
  ASSERT_NE(user.HintWindow, nullptr);
  ASSERT_TRUE(user.HintWindow->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(user.HintWindow->Handle()));
  wchar_t caption[32] = {};
  GetWindowTextW(user.HintWindow->Handle(), caption, 32);
  EXPECT_EQ(std::wstring(caption), L"转换设置");
  SetHotTitleButton(p, HTCLOSE, false);
  EXPECT_EQ(user.HintWindow, nullptr);
  EXPECT_EQ(user.Data.State, 0);
  SetHotTitleButton(p, 1001, false);  // no such user button: nothing is hot
  EXPECT_EQ(p.CloseButton.State, 0);
  SetHotTitleButton(p, 0, false);

  // After a sizing border (-1) the mouse leaving changes nothing.
  p.HotHitCode = -1;
  SetHotTitleButton(p, 0, false);
  EXPECT_EQ(p.HotHitCode, -1);

  // Maximise that does not work is not pressed.
  p.HotHitCode = 0;
  form_->SetBorderIcons(biSystemMenu | biMinimize);
  ASSERT_FALSE(p.SysMenu->EnabledMax());
  SetPressedTitleButton(p, HTMAXBUTTON);
  EXPECT_EQ(p.HotHitCode, 0);
  EXPECT_EQ(p.MaxButton.State, 0);
  form_->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  HWND window = form_->Handle();
  SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_MAXIMIZEBOX);
  ASSERT_TRUE(p.SysMenu->EnabledMax());
  SetPressedTitleButton(p, HTMAXBUTTON);
  EXPECT_EQ(p.MaxButton.State, 2);
}

// A user button shown or hidden takes its place in the title bar or leaves
// it at once, on the screen too.
TEST_F(TitleButtonsTest, AButtonShownOrHiddenChangesTheTitleBarAtOnce) {
  TsTitleButton& user = provider_->TitleButtons().Add();
  user.Glyph.SetSize(10, 10);
  for (int y = 0; y < 10; ++y) std::fill_n(user.Glyph.ScanLine(y), 10, 0x0022CC00u);
  user.Glyph.ScanLine(9)[0] = 0x00FF00FFu;  // the key colour
  form_->Show();
  RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  const RECT at = user.Data.Rect;
  ASSERT_GT(at.right, at.left);
  const auto glyphShown = [&] {
    HDC dc = GetWindowDC(form_->Handle());
    const COLORREF c = GetPixel(dc, (at.left + at.right) / 2, (at.top + at.bottom) / 2);
    ReleaseDC(form_->Handle(), dc);
    return c == RGB(0x22, 0xCC, 0x00);
  };
  ASSERT_TRUE(glyphShown());
  user.SetVisible(false);
  EXPECT_FALSE(glyphShown());
  user.SetVisible(true);
  EXPECT_TRUE(glyphShown());
}

// The button's hint lies in the work area of the form's monitor, also when
// the mouse is at the area's far corner, and keeps there the size it has
// elsewhere.
TEST_F(TitleButtonsTest, AHintKeepsToTheWorkAreaOfTheFormsMonitor) {
  TsTitleButton& user = provider_->TitleButtons().Add();
  user.Hint = "转换设置：视频与音频的格式";
  form_->Show();
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(form_->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT work = monitor.rcWork;
  POINT saved{};
  GetCursorPos(&saved);
  const auto hintAt = [&](int x, int y) {
    SetCursorPos(x, y);
    SetHotTitleButton(*provider_, 1000, false);
    RECT hint{};
    if (user.HintWindow != nullptr) GetWindowRect(user.HintWindow->Handle(), &hint);
    SetHotTitleButton(*provider_, 0, false);
    return hint;
  };
  const RECT free = hintAt((work.left + work.right) / 2, (work.top + work.bottom) / 2);
  const RECT hint = hintAt(work.right - 2, work.bottom - 2);
  SetCursorPos(saved.x, saved.y);
  EXPECT_GT(hint.right - hint.left, 20);
  EXPECT_EQ(hint.right - hint.left, free.right - free.left);
  EXPECT_EQ(hint.bottom - hint.top, free.bottom - free.top);
  EXPECT_LE(hint.right, work.right);
  EXPECT_LE(hint.bottom, work.bottom);
  EXPECT_GE(hint.left, work.left);
  EXPECT_GE(hint.top, work.top);
  provider_->TitleButtons().Items.pop_back();
}

// A new glyph ends the button's glow, so that it is drawn with the new picture.
TEST_F(TitleButtonsTest, ANewGlyphEndsTheButtonsGlow) {
  TacSBAnimation::ManualTicks = true;
  const auto saved = ReplaceLayeredUpdate(&AcceptLayered);
  TsTitleButton& user = provider_->TitleButtons().Add();
  TBitmap glyph;
  glyph.SetSize(10, 10);
  for (int y = 0; y < 10; ++y) std::fill_n(glyph.ScanLine(y), 10, 0x00CC2200u);
  user.SetGlyph(glyph);
  form_->Show();
  StartTitleButtonGlow(user.Data, 1, 10, nullptr, provider_, true);
  ASSERT_NE(user.Data.GlowTimer, nullptr);
  user.SetGlyph(glyph);
  EXPECT_EQ(user.Data.GlowTimer, nullptr);
  ReplaceLayeredUpdate(saved);
}

// Top-aligned big buttons ("BIVALIGN" 1) of a maximised form with an extended
// border keep to the top of the form's window, lifted only by what the
// skin's title is taller than the system's caption: the shadow margin of the
// border window around it does not move them.
TEST_F(TitleButtonsTest, TopAlignedButtonsOfAMaximisedFormKeepToTheFormsTop) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-title-valign";
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(dir, "TopAligned", {{"[GLOBALINFO]", "BIVALIGN=1\r\n"}}));
  manager_.SetSkinDirectory(dir.string());
  manager_.SetSkinName("TopAligned");
  ASSERT_EQ(manager_.LoadedSkin().TitleButtonVAlign, 1);
  ASSERT_EQ(manager_.LoadedSkin().ExtTitleHeight, 30);
  manager_.SetExtendedBorders(true);
  form_->Show();
  ShowWindow(form_->Handle(), SW_MAXIMIZE);
  SetExtBorderEnabled(*provider_, true);
  ASSERT_NE(provider_->ExtBorder, nullptr);
  ASSERT_TRUE(IsZoomed(form_->Handle()));
  ASSERT_EQ(provider_->UseSystemCaptionHeight, 0);
  ASSERT_GT(manager_.ExtBorderMargins().Top, 0);
  provider_->SkinData->BackgroundChanged = true;
  provider_->ExtBorder->UpdateExBorder(true, 255);
  RECT form{}, border{};
  GetWindowRect(form_->Handle(), &form);
  GetWindowRect(provider_->ExtBorder->Window(), &border);
  const int lift = std::max(0, 30 - (GetSystemMetrics(SM_CYCAPTION) + 4));
  const int withoutComposition = DwmCompositionEnabled() ? 0 : 1;
  EXPECT_EQ(border.top + provider_->CloseButton.Rect.top,
            form.top + GetSystemMetrics(SM_CXFRAME) - lift - withoutComposition);
  SetExtBorderEnabled(*provider_, false);
  manager_.SetExtendedBorders(false);
}

// A glyph drawn on in place (through its canvas) ends the button's glow as
// a new one does: hovered again, the button's glow fades in anew with it.
TEST_F(TitleButtonsTest, AGlyphChangedInPlaceFadesInAnewWithTheButtonsNextGlow) {
  engine_test::TGlowRecording recording;
  std::vector<TShownPicture>& calls = recording.Calls;
  TacSBAnimation::ManualTicks = true;
  TsTitleButton& user = provider_->TitleButtons().Add();
  TBitmap glyph(12, 12);
  glyph.Canvas().Brush().SetColor(clWhite);
  glyph.Canvas().FillRect(RECT{0, 0, 12, 12});
  glyph.Canvas().Brush().SetColor(clRed);
  glyph.Canvas().FillRect(RECT{3, 3, 9, 9});
  user.SetGlyph(glyph);
  form_->Show();
  Paint();
  const auto hover = [&] {
    user.Data.State = 1;
    StartTitleButtonGlow(user.Data, 1, 10, nullptr, provider_, true);
  };
  hover();
  ASSERT_NE(user.Data.GlowTimer, nullptr);
  user.Data.GlowTimer->GlowTick();
  user.Glyph.Canvas().Brush().SetColor(clBlue);
  user.Glyph.Canvas().FillRect(RECT{3, 3, 9, 9});
  calls.clear();
  hover();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().Alpha, 25) << "the fade starts again";
  const Bitmap32* image = user.Data.GlowTimer->GlowImage();
  ASSERT_NE(image, nullptr);
  const auto count = [&](std::uint32_t colour) {
    return std::count_if(image->Data(), image->Data() + image->PixelCount(),
                         [&](std::uint32_t p) { return (p & 0xFFFFFFu) == colour; });
  };
  EXPECT_EQ(count(0x0000FFu), 36) << "the new glyph";
  EXPECT_EQ(count(0xFF0000u), 0) << "not the old one";
  FreeTitleButtonTimers(*provider_);
  provider_->TitleButtons().Items.pop_back();
}

// A button pressed and released over itself glows hot again: the glow shows
// the hot picture, not the pressed one.
TEST_F(TitleButtonsTest, AButtonReleasedOverItselfGlowsWithItsHotPicture) {
  engine_test::TGlowRecording recording;
  TacSBAnimation::ManualTicks = true;
  form_->Show();
  Paint();
  TitleButtonData& close = provider_->CloseButton;
  const auto to = [&](int state, int levels, bool rising) {
    close.State = state;
    StartTitleButtonGlow(close, state, levels, nullptr, provider_, rising);
    ASSERT_NE(close.GlowTimer, nullptr);
    close.GlowTimer->GlowTick();
  };
  to(1, 10, true);
  to(2, 1, true);
  to(1, 10, true);
  const TsMaskData& mask = manager_.MaskTable()[size_t(close.MaskIndex)];
  Bitmap32 hot(MaskImageWidth(mask), MaskImageHeight(mask)), pressed(hot.Width(), hot.Height());
  PaintMaskStateFrame(hot, 0, 0, 1, TParentCacheRef{}, mask, 1);
  PaintMaskStateFrame(pressed, 0, 0, 2, TParentCacheRef{}, mask, 1);
  ASSERT_FALSE(std::equal(hot.Data(), hot.Data() + hot.PixelCount(), pressed.Data()));
  const Bitmap32& image = *close.GlowTimer->GlowImage();
  ASSERT_EQ(image.Width(), hot.Width());
  EXPECT_TRUE(std::equal(hot.Data(), hot.Data() + hot.PixelCount(), image.Data()));
  FreeTitleButtonTimers(*provider_);
}

// A short hint fades in when the system fades its tooltips; a long one never.
TEST_F(TitleButtonsTest, OnlyAShortHintFadesIn) {
  BOOL animation = FALSE, fade = FALSE;
  SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
  SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
  EXPECT_EQ(TitleButtonHintFades("转换设置"), animation && fade);
  EXPECT_FALSE(TitleButtonHintFades(std::string(100, 'x')));
  EXPECT_EQ(TitleButtonHintFades(std::string(99, 'x')), animation && fade);
}

TEST_F(TitleButtonsTest, HoveredButtonGlowsInAndOutThroughTheLayeredWindow) {
  engine_test::TGlowRecording recording;
  std::vector<TShownPicture>& calls = recording.Calls;
  TacSBAnimation::ManualTicks = true;
  form_->Show();
  Paint();
  TitleButtonData& close = provider_->CloseButton;
  close.State = 1;
  StartTitleButtonGlow(close, 1, 10, nullptr, provider_, true);
  ASSERT_NE(close.GlowTimer, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Alpha, 25);
  EXPECT_EQ(calls[0].Window, close.GlowTimer->GlowWindow());
  EXPECT_EQ(calls[0].Size.cx, close.Rect.right - close.Rect.left);
  EXPECT_EQ(calls[0].Size.cy, close.Rect.bottom - close.Rect.top);
  // The picture is the hot button over nothing, see-through around it.
  const TsMaskData& mask = manager_.MaskTable()[size_t(close.MaskIndex)];
  Bitmap32 hot(MaskImageWidth(mask), MaskImageHeight(mask));
  PaintMaskStateFrame(hot, 0, 0, 1, TParentCacheRef{}, mask, 1);
  const Bitmap32& image = *close.GlowTimer->GlowImage();
  ASSERT_EQ(image.Width(), hot.Width());
  EXPECT_TRUE(std::equal(hot.Data(), hot.Data() + hot.PixelCount(), image.Data()));
  EXPECT_GT(PixelA(image.Pixel(image.Width() / 2, image.Height() / 2)), 0u);
  RECT glowRect, formRect;
  GetWindowRect(close.GlowTimer->GlowWindow(), &glowRect);
  GetWindowRect(form_->Handle(), &formRect);
  EXPECT_EQ(glowRect.left, formRect.left + close.Rect.left);
  EXPECT_EQ(glowRect.top, formRect.top + close.Rect.top);
  EXPECT_EQ(GetWindowLongW(close.GlowTimer->GlowWindow(), GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            WS_EX_LAYERED | WS_EX_TRANSPARENT);
  EXPECT_EQ(SendMessageW(close.GlowTimer->GlowWindow(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);

  SetCursorPos(formRect.left + close.Rect.left + 2, formRect.top + close.Rect.top + 2);  // stays on the button
  for (int i = 0; i < 10; ++i) close.GlowTimer->GlowTick();
  std::vector<int> alphas;
  for (const auto& c : calls) alphas.push_back(c.Alpha);
  EXPECT_EQ(alphas, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));

  close.State = 0;
  StartTitleButtonGlow(close, 0, 10, nullptr, provider_, false);
  calls.clear();
  for (int i = 0; i < 11; ++i) close.GlowTimer->GlowTick();
  EXPECT_EQ(calls.size(), 10u);
  EXPECT_EQ(calls.front().Alpha, 250);
  EXPECT_EQ(calls.back().Alpha, 25);
  EXPECT_EQ(close.GlowTimer->GlowWindow(), nullptr);  // ended: window and picture freed
  EXPECT_EQ(close.GlowTimer->Fade().State, -1);

  FreeTitleButtonTimers(*provider_);
  EXPECT_EQ(close.GlowTimer, nullptr);
}

}  // namespace
