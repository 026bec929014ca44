/*
 * Paints real skinned forms through the lv skin engine and compares the resulting frame cache,
 * pixel by pixel, with what the skin's sections give on their own. The fixture builds a fresh skin
 * manager for a named skin from the shipped skins folder. MakeForm creates a hidden form with a
 * skin provider whose title uses another section, and PaintFormNonClient fills the provider's
 * cache. The tests then read that cache, copy parts of it into device contexts, or change the
 * provider and paint again. A parameterised suite repeats the per-style checks for three skins,
 * and colours are compared without their top byte.
 */
#include "SkinEngineTestSupport.h"
#include "FramePaint.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>

#include "FrameLayoutGeometry.h"
#include "BorderForm.h"
#include "FrameServices.h"
#include "PngWriter.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"
#include "SkinWindows.h"
#include "TestFolders.h"
#include "TitleButtons.h"

namespace {

using namespace lv;

// Copies the cache into RGBA bytes row by row. Alpha is written as 255 unless withAlpha is set, so
// the saved picture shows colours without transparency.
void SaveCache(const Bitmap32& cache, const std::string& path, bool withAlpha = false) {
  RgbaImage image;
  image.width = cache.Width();
  image.height = cache.Height();
  for (int y = 0; y < cache.Height(); ++y)
    for (int x = 0; x < cache.Width(); ++x) {
      const std::uint32_t p = cache.Pixel(x, y);
      image.pixels.insert(image.pixels.end(), {std::uint8_t(PixelR(p)), std::uint8_t(PixelG(p)),
                                               std::uint8_t(PixelB(p)), std::uint8_t(withAlpha ? PixelA(p) : 255)});
    }
  WritePng(image, path);
}

// Only the low 24 bits are compared, so two pixels that differ only in their top byte count as the
// same colour.
bool SameColour(std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); }

// A form of the given border style with its skin provider, not shown; its
// frame cache is painted at once.
class FramePaintTest : public ::testing::Test {
protected:
  void SetUp() override { LoadSkin(kInternalSkinName); }
  // Each call replaces the manager, so a test can load another skin after SetUp. The final ASSERT
  // ends the calling test if the named skin did not become the manager's skin.
  void LoadSkin(const std::string& skin) {
    manager_ = std::make_unique<TsSkinManager>();
    PrepareProgramSkinManager(*manager_);
    manager_->SetIsDefault(true);
    InstallTriangleGradientPainter();
    manager_->SetSkinDirectory(std::string(lv::test::SkinsFolder()) + "/Shipped");
    manager_->SetSkinName(skin);
    ASSERT_EQ(manager_->SkinName(), skin);
  }
  // The form is deleted before the manager is released. Tests that delete form_ themselves set it
  // to null, which makes this delete a no-op.
  void TearDown() override {
    delete form_;
    form_ = nullptr;
    manager_.reset();
  }

  // The title drawn from another section than the form's, so that the
  // title band can be told from the form below it.
  TsSkinProvider& MakeForm(TFormBorderStyle style, const std::string& caption,
                           const std::string& titleSkin = "BUTTON") {
    // HandleNeeded gives the form a window without showing it, and the cache size checks compare
    // against that window.
    form_ = new TForm(nullptr);
    form_->SetBorderStyle(style);
    form_->SetCaption(caption);
    form_->SetBounds(40, 40, 360, 220);
    form_->HandleNeeded();
    auto* provider = new TsSkinProvider(form_);
    provider->SetTitleSkin(titleSkin);
    // BackgroundChanged makes the paint below redraw the cache. Without it, PaintFormNonClient
    // leaves an existing cache untouched, as CleanCacheIsNotRepainted shows.
    provider->SkinData->BackgroundChanged = true;
    PaintFormNonClient(*provider);
    return *provider;
  }

  // The title section alone over the title band, as the frame should show it
  // where no icon, caption or button lies.
  Bitmap32 TitleReference(TsSkinProvider& provider, int width, int titleBottom) {
    // The section is painted over a bitmap the size of the title band. It uses state 1 when the
    // section has more than one state, otherwise state 0.
    Bitmap32 reference(width, titleBottom);
    const int index = GetTitleSectionIndex(provider);
    const int states = manager_->SectionTable()[size_t(index)].States;
    PaintSectionItem(index, GetTitleSectionName(provider), MakeCacheInfo(&reference, 0, 0), -1, -1, manager_.get(),
                     reference, {}, reference.Bounds(), std::min(1, states - 1));
    return reference;
  }

  std::unique_ptr<TsSkinManager> manager_;
  TForm* form_ = nullptr;
};

// Each border style with each of the program's skins.
class FramePaintSkinTest : public FramePaintTest, public ::testing::WithParamInterface<const char*> {
protected:
  // Loads the parameter's skin in place of the internal one.
  void SetUp() override { LoadSkin(GetParam()); }
};

TEST_P(FramePaintSkinTest, FrameCacheOfEachBorderStyle) {
  struct Case {
    TFormBorderStyle style;
    const char* name;
    int captionMetric;  // 0: no caption
    bool icon;
  };
  const Case cases[] = {
      {TFormBorderStyle::bsSizeable, "sizeable", SM_CYCAPTION, true},
      {TFormBorderStyle::bsSingle, "single", SM_CYCAPTION, true},
      {TFormBorderStyle::bsDialog, "dialog", SM_CYCAPTION, false},
      {TFormBorderStyle::bsToolWindow, "toolwindow", SM_CYSMCAPTION, false},
      {TFormBorderStyle::bsSizeToolWin, "sizetoolwin", SM_CYSMCAPTION, false},
      {TFormBorderStyle::bsNone, "none", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TsSkinProvider& provider = MakeForm(c.style, "Frame 标题");
    HWND window = form_->Handle();
    // After MakeForm's single paint, FramePainted is expected to be 1 and BackgroundChanged to be
    // cleared.
    const Bitmap32* cache = provider.SkinData->CacheBitmap.get();
    ASSERT_NE(cache, nullptr);
    std::string skinName = GetParam();
    // Spaces in skin names become underscores for the PNG file name.
    std::replace(skinName.begin(), skinName.end(), ' ', '_');
    SaveCache(*cache, "FramePaint-" + skinName + "-" + c.name + ".png");
    EXPECT_EQ(cache->Width(), WindowWidthOf(window));
    EXPECT_EQ(cache->Height(), WindowHeightOf(window));
    EXPECT_EQ(provider.FramePainted, 1);
    EXPECT_FALSE(provider.SkinData->BackgroundChanged);

    // The title band is as high as the system's caption of the style plus the
    // top frame, and holds the title section where nothing else is drawn.
    const int border = provider.TopBorderWidth(false);
    // Styles without a caption metric must have a caption height of 0 and no icon, and they skip
    // the pixel checks below.
    const int caption = c.captionMetric != 0 ? GetSystemMetrics(c.captionMetric) : 0;
    EXPECT_EQ(provider.CaptionHeight(true), caption);
    const int titleBottom = border + caption;
    if (caption == 0) {
      EXPECT_FALSE(TitleIconVisible(provider));
      delete form_;
      form_ = nullptr;
      continue;
    }
    const Bitmap32 title = TitleReference(provider, cache->Width(), titleBottom);
    const RECT icon = GetIconRect(provider);
    // Every row of the band in this column must match the title reference.
    const int plainX = cache->Width() - TitleButtonsWidth(provider) - 14;  // right of the caption text
    for (int y = 0; y < titleBottom; ++y)
      EXPECT_TRUE(SameColour(cache->Pixel(plainX, y), title.Pixel(plainX, y))) << "row " << y;
    // Below the title the form's background.
    EXPECT_FALSE(SameColour(cache->Pixel(plainX, titleBottom + 1), title.Pixel(plainX, titleBottom / 2)));
    EXPECT_TRUE(SameColour(cache->Pixel(plainX, titleBottom + 1), cache->Pixel(plainX, titleBottom + 20)));

    // The caption: drawn pixels right of the icon, within the title band.
    const int textLeft = border + (TitleIconVisible(provider) ? icon.right - icon.left : 0) + 4;
    int firstX = -1, top = titleBottom, bottom = -1;
    for (int x = textLeft; x < plainX; ++x)
      for (int y = border; y < titleBottom; ++y)
        if (!SameColour(cache->Pixel(x, y), title.Pixel(x, y))) {
          if (firstX < 0) firstX = x;
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(firstX, 0) << "no caption text";
    EXPECT_LE(firstX, textLeft + 12);  // left-aligned, next to the icon
    // The text must not touch the border's last row or the band's last row.
    EXPECT_GT(top, border);
    EXPECT_LT(bottom, titleBottom - 1);
    // Comparing sums avoids halving: a sum within 6 of border + titleBottom puts the text's
    // midpoint within 3 pixels of the band's midpoint.
    EXPECT_LE(std::abs((top + bottom) - (border + titleBottom)), 6);  // centred in the caption

    // The icon of a normal window with a system menu, nothing elsewhere.
    EXPECT_EQ(TitleIconVisible(provider), c.icon);
    if (c.icon) {
      EXPECT_EQ(icon.right - icon.left, 16);
      int drawn = 0;
      for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x)
          if (!SameColour(cache->Pixel(x, y), title.Pixel(x, y))) ++drawn;
      // More than 16 changed pixels, more than one row of the icon, shows the icon was actually
      // drawn and not just given space.
      EXPECT_GT(drawn, 16);
    }
    // The form is deleted and nulled each round, so MakeForm starts from a new form and TearDown
    // does not delete it twice.
    delete form_;
    form_ = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, FramePaintSkinTest,
                         ::testing::Values(kInternalSkinName, "Lumivarta Dark", "Lumivarta Teal"));

TEST_F(FramePaintTest, ExtendedBorderCacheHoldsTheShadowAroundTheWindow) {
  LoadSkin("Lumivarta Dark");
  manager_->SetExtendedBorders(true);
  // The skin must provide a shadow table, otherwise there is nothing to draw in the margins.
  ASSERT_NE(manager_->Tables().ShadowActive, nullptr);
  form_ = new TForm(nullptr);
  form_->SetCaption("Extended 边框");
  form_->SetBounds(40, 40, 360, 220);
  form_->Show();
  auto* provider = new TsSkinProvider(form_);
  // ExtBorder is checked as non-null before the dereferences below.
  SetExtBorderEnabled(*provider, true);
  ASSERT_NE(provider->ExtBorder, nullptr);
  provider->SkinData->BackgroundChanged = true;
  PaintFormNonClient(*provider);
  const Bitmap32& cache = *provider->SkinData->CacheBitmap;
  SaveCache(cache, "FramePaint-extended.png", true);
  const RECT m = GetExtBorderMargins(*provider);
  const PixelRect& skinMargins = manager_->ExtBorderMargins();
  EXPECT_EQ(m.left, skinMargins.Left);
  EXPECT_EQ(m.bottom, skinMargins.Bottom);
  const int extra = ExtBorderExtra(provider->ExtBorder.get());
  // The side extra is added on both sides and the vertical extra once, with the title extra on top
  // of it, so the cache is larger than the 360 × 220 window.
  EXPECT_EQ(cache.Width(), 360 + 2 * extra + m.left + m.right);
  EXPECT_EQ(cache.Height(), 220 + extra + ExtTitleExtra(provider->ExtBorder.get()) + m.top + m.bottom);
  // The shadow fades out in the margins: see-through at the outer edge,
  // denser next to the window.
  const int midY = cache.Height() / 2;
  // On the middle row, alpha at x = 0 must be below alpha at m.left − 1, the pixel just outside
  // the window.
  EXPECT_LT(PixelA(cache.Pixel(0, midY)), PixelA(cache.Pixel(m.left - 1, midY)));
  EXPECT_LT(PixelA(cache.Pixel(0, midY)), 255u);
  // The window's part is opaque and holds the title and the client background.
  EXPECT_EQ(PixelA(cache.Pixel(m.left + 10, midY)), 255u);
  // The client starts below the caption plus the top shadow margin, with no top border added.
  EXPECT_EQ(ClientOffsetY(*provider), provider->CaptionHeight(true) + m.top);
  form_->Hide();
}

TEST_F(FramePaintTest, StripsCopiedToTheWindowDC) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Strips");
  const Bitmap32& cache = *provider.SkinData->CacheBitmap;
  TBitmap target(cache.Width(), cache.Height());
  // The marker 0x00123456 fills every pixel, so any pixel the paint leaves alone can be
  // recognised.
  for (int y = 0; y < cache.Height(); ++y) std::fill_n(target.ScanLine(y), cache.Width(), 0x00123456u);
  PaintFrameToDC(provider, target.Canvas().Handle());
  // GDI may batch drawing calls, so it is flushed before ScanLine is read.
  GdiFlush();
  const int top = TopFrameHeight(provider), side = provider.FrameBorderWidth(true);
  // The sample points are the top row, the last row of the top frame, the left and right edges,
  // and the bottom row, and each lies in a frame strip.
  auto at = [&](int x, int y) { return target.ScanLine(y)[x]; };
  // The frame strips come from the cache, the client area is left alone.
  for (const POINT p : {POINT{cache.Width() / 2, 1}, POINT{cache.Width() / 2, top - 1}, POINT{0, cache.Height() / 2},
                        POINT{cache.Width() - 1, cache.Height() / 2}, POINT{cache.Width() / 2, cache.Height() - 1}})
    EXPECT_TRUE(SameColour(at(p.x, p.y), cache.Pixel(p.x, p.y))) << p.x << "," << p.y;
  // The centre and the first pixel inside the frame's corner still hold the marker, which shows
  // the client area is not copied.
  EXPECT_EQ(at(cache.Width() / 2, cache.Height() / 2) & 0xFFFFFFu, 0x123456u);
  EXPECT_EQ(at(side + 1, top + 1) & 0xFFFFFFu, 0x123456u);
}

TEST_F(FramePaintTest, ClientBackgroundComesFromTheCache) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Client");
  const Bitmap32& cache = *provider.SkinData->CacheBitmap;
  const RECT client = form_->ClientRect();
  // The engine's client offsets must equal the client's real place, measured from the window's
  // screen rectangle.
  const int cx = ClientOffsetX(provider), cy = ClientOffsetY(provider);
  RECT inWindow = client;
  MapWindowPoints(form_->Handle(), nullptr, reinterpret_cast<POINT*>(&inWindow), 2);
  RECT bounds{};
  GetWindowRect(form_->Handle(), &bounds);
  EXPECT_EQ(cx, inWindow.left - bounds.left);
  EXPECT_EQ(cy, inWindow.top - bounds.top);
  TBitmap target(client.right, client.bottom);
  // Client pixel (x, y) is compared with cache pixel (cx + x, cy + y).
  PaintClientArea(provider, target.Canvas().Handle(), false);
  GdiFlush();
  for (const POINT p : {POINT{0, 0}, POINT{client.right - 1, client.bottom - 1}, POINT{client.right / 2, 3}})
    EXPECT_TRUE(SameColour(target.ScanLine(p.y)[p.x], cache.Pixel(cx + p.x, cy + p.y))) << p.x << "," << p.y;
  // Painting the client is expected to leave ChildrenDirty at 0.
  EXPECT_EQ(provider.ChildrenDirty, 0);
}

TEST_F(FramePaintTest, StripBehindTheTitleButtonsIsKeptAndPutBack) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Buttons");
  Bitmap32& cache = *provider.SkinData->CacheBitmap;
  // A copy taken before the cache is overwritten, to compare the restored pixels against.
  const Bitmap32 painted = cache;
  ASSERT_TRUE(provider.ButtonAreaBackup && !provider.ButtonAreaBackup->Empty());
  const int width = provider.ButtonAreaBackup->Width();
  const int left = cache.Width() - width - 1, titleHeight = provider.TopBorderWidth(false) + provider.CaptionHeight(true);
  // Covers a full-height column band from the backup's left edge with one colour, including the
  // frame below the title.
  cache.FillRect({left, 0, left + width, cache.Height()}, 0xFF0000FFu);
  // With false, only the title's rows come back; with true, row titleHeight is restored as well.
  RestoreButtonArea(provider, false);
  for (const POINT p : {POINT{left, 0}, POINT{left + width - 1, titleHeight - 1}})
    EXPECT_EQ(cache.Pixel(p.x, p.y), painted.Pixel(p.x, p.y)) << p.x << "," << p.y;
  EXPECT_EQ(cache.Pixel(left, titleHeight), 0xFF0000FFu);  // only the title's rows
  // The column just left of the backup was never covered, so it must be unchanged.
  EXPECT_EQ(cache.Pixel(left - 1, 0), painted.Pixel(left - 1, 0));
  RestoreButtonArea(provider, true);
  EXPECT_EQ(cache.Pixel(left, titleHeight), painted.Pixel(left, titleHeight));
}

TEST_F(FramePaintTest, OwnTitleIconGlyph) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Glyph");
  // A picture without alpha: stretched over the icon's place, the key colour
  // left out.
  provider.TitleIcon->Width = provider.TitleIcon->Height = 12;
  provider.TitleIcon->Glyph.SetSize(6, 6);
  for (int y = 0; y < 6; ++y) std::fill_n(provider.TitleIcon->Glyph.ScanLine(y), 6, 0x000000FFu);
  // The top-left glyph pixel holds the key colour, so the top-left pixel of the icon must not show
  // it.
  provider.TitleIcon->Glyph.ScanLine(0)[0] = 0x00FF00FFu;
  provider.SkinData->BackgroundChanged = true;
  PaintFormNonClient(provider);
  const Bitmap32& cache = *provider.SkinData->CacheBitmap;
  const RECT icon = GetIconRect(provider);
  EXPECT_EQ(icon.right - icon.left, 12);
  // The cache pixel holds the glyph's colour with top byte 0xFF.
  EXPECT_EQ(cache.Pixel(icon.left + 11, icon.top + 11), 0xFF0000FFu);
  EXPECT_EQ(cache.Pixel(icon.left + 6, icon.top + 6), 0xFF0000FFu);
  EXPECT_NE(cache.Pixel(icon.left, icon.top) & 0xFFFFFFu, 0xFF00FFu);
  // Column 12 lies past the 12-pixel icon, so it must not carry the glyph colour.
  EXPECT_NE(cache.Pixel(icon.left + 12, icon.top + 6), 0xFF0000FFu);
}

TEST_F(FramePaintTest, AddedTitleShownWithOrWithoutTheCaption) {
  struct Case {
    const char* name;
    bool showMainCaption;
    const char* caption;
  };
  // The second case has an empty caption, so the added title alone must appear.
  for (const Case c : {Case{"after the caption", true, "Main"}, Case{"in the caption's place", false, ""}}) {
    SCOPED_TRACE(c.name);
    TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, c.caption);
    // Copied before the change, so the two paints can be compared.
    const Bitmap32 without = *provider.SkinData->CacheBitmap;
    provider.AddedTitle->SetShowMainCaption(c.showMainCaption);
    provider.AddedTitle->SetText("Added 附加");
    provider.SkinData->BackgroundChanged = true;
    PaintFormNonClient(provider);
    const Bitmap32& with = *provider.SkinData->CacheBitmap;
    const int titleBottom = provider.TopBorderWidth(false) + provider.CaptionHeight(true);
    int drawn = 0;
    for (int y = 0; y < titleBottom; ++y)
      for (int x = 0; x < with.Width(); ++x)
        if (!SameColour(with.Pixel(x, y), without.Pixel(x, y))) ++drawn;
    // More than 20 changed pixels in the title band counts as text being drawn.
    EXPECT_GT(drawn, 20);
    delete form_;
    form_ = nullptr;
  }
}

// The user makes the title bars' font and height larger, or moves the form to
// a display of another DPI: the skinned form hears of it (a settings or DPI
// change) and paints its title with the system's font and height of now.
TEST_F(FramePaintTest, ATitleFontAndHeightChangedInTheSystemAreFollowed) {
  NONCLIENTMETRICSW before{};
  before.cbSize = sizeof before;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof before, &before, 0));
  // Because the change is system-wide, the original metrics are restored and the remembered
  // caption metrics dropped when the test ends, even after a failed ASSERT.
  struct TRestore {
    NONCLIENTMETRICSW metrics;
    ~TRestore() {
      SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
      ForgetSystemCaptionMetrics();
    }
  } restore{before};
  for (const UINT message : {UINT(WM_SETTINGCHANGE), UINT(WM_DPICHANGED)}) {
    SCOPED_TRACE(message == WM_SETTINGCHANGE ? "settings" : "DPI");
    // Each round starts from the original metrics, because the previous round enlarged them.
    SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof before, &before, 0);
    ForgetSystemCaptionMetrics();
    TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "WWWW 标题");
    HWND window = form_->Handle();
    const Bitmap32& cache = *provider.SkinData->CacheBitmap;
    const int border = provider.TopBorderWidth(false);
    const int plainX = cache.Width() - TitleButtonsWidth(provider) - 14;
    // The rows of the caption's text, told from the title section behind it.
    const auto textRows = [&](int titleBottom) {
      const Bitmap32 title = TitleReference(provider, cache.Width(), titleBottom);
      int top = titleBottom, bottom = -1;
      for (int y = border; y < titleBottom; ++y)
        for (int x = GetIconRect(provider).right + 4; x < plainX; ++x)
          if (!SameColour(cache.Pixel(x, y), title.Pixel(x, y))) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
      return bottom - top + 1;
    };
    const int smallText = textRows(border + GetSystemMetrics(SM_CYCAPTION));

    NONCLIENTMETRICSW larger = before;
    // The caption is made 12 taller and the font height doubled. Doubling keeps lfHeight's sign,
    // so the font grows whichever sign it uses.
    larger.iCaptionHeight += 12;
    larger.lfCaptionFont.lfHeight *= 2;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof larger, &larger, 0));
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // Confirms the system took the new height before the form is asked to follow it.
    ASSERT_GT(caption, before.iCaptionHeight + 10);
    // SWP_FRAMECHANGED makes the window recompute its non-client area without moving or resizing.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT place{};
    GetWindowRect(window, &place);
    // WM_DPICHANGED carries 120 DPI in both halves of wParam and the suggested rectangle in
    // lParam, here the current place. WM_SETTINGCHANGE carries which setting changed.
    SendMessageW(window, message, message == WM_SETTINGCHANGE ? SPI_SETNONCLIENTMETRICS : MAKEWPARAM(120, 120),
                 message == WM_SETTINGCHANGE ? 0 : reinterpret_cast<LPARAM>(&place));
    PaintFormNonClient(provider);

    const int titleBottom = border + caption;
    const Bitmap32 title = TitleReference(provider, cache.Width(), titleBottom);
    int titleRows = 0;
    for (int y = 0; y < titleBottom; ++y) titleRows += SameColour(cache.Pixel(plainX, y), title.Pixel(plainX, y));
    // Every row of the band in the plain column must be title section, which shows the band grew
    // to the new caption height.
    EXPECT_EQ(titleRows, titleBottom) << "the title is as tall as the system's caption now";
    EXPECT_GE(textRows(titleBottom), smallText + 5) << "the caption is written larger";
    delete form_;
    form_ = nullptr;
  }
}

// The caption is written in the system's caption face and size, in the
// character set of the form's own font.
TEST_F(FramePaintTest, TheCaptionFontTakesTheFormFontsCharacterSet) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const LOGFONTW& system = metrics.lfCaptionFont;
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "标题");
  for (const int charset : {GB2312_CHARSET, CHINESEBIG5_CHARSET}) {
    SCOPED_TRACE(charset);
    // The form font's charset changes after the form was painted, and FormCaptionFont must reflect
    // it.
    form_->Font().SetCharset(charset);
    LOGFONTW used{};
    ASSERT_NE(GetObjectW(FormCaptionFont(provider), sizeof used, &used), 0);
    EXPECT_EQ(used.lfCharSet, charset);
    // Face, height and weight must stay those of the system caption font.
    EXPECT_STREQ(used.lfFaceName, system.lfFaceName);
    EXPECT_EQ(used.lfHeight, system.lfHeight);
    EXPECT_EQ(used.lfWeight, system.lfWeight);
  }
}

TEST_F(FramePaintTest, CleanCacheIsNotRepainted) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Clean");
  Bitmap32& cache = *provider.SkinData->CacheBitmap;
  cache.SetPixel(5, 5, 0xFF010203u);
  // PaintLocked is set to check that a paint with nothing changed still clears it.
  provider.SkinData->PaintLocked = true;
  PaintFormNonClient(provider);  // the background has not changed
  EXPECT_EQ(cache.Pixel(5, 5), 0xFF010203u);
  EXPECT_FALSE(provider.SkinData->PaintLocked);
  provider.SkinData->BackgroundChanged = true;
  // RegionDirty is reset so that the repaint's increment to 1 can be seen.
  provider.RegionDirty = 0;
  PaintFormNonClient(provider);
  EXPECT_NE(cache.Pixel(5, 5), 0xFF010203u);
  EXPECT_EQ(provider.RegionDirty, 1);
}

TEST_F(FramePaintTest, FrameServices) {
  TsSkinProvider& provider = MakeForm(TFormBorderStyle::bsSizeable, "Services");
  EXPECT_FALSE(GripShown(provider));
  // Setting a grip mode alone turns the grip on for this sizeable, unmaximised form.
  provider.GripMode = TsGripMode::gmRightBottom;
  EXPECT_TRUE(GripShown(provider));
  EXPECT_FALSE(ShowsSkinnedMainMenu(provider));
  EXPECT_TRUE(IsNormalBorderStyle(provider));
  EXPECT_EQ(TitleIconWidth(provider), 16);
  // Hiding the app icon removes the icon's 16 pixels.
  provider.SetShowAppIcon(false);
  EXPECT_EQ(TitleIconWidth(provider), 0);
  EXPECT_TRUE(IsSingleImageMask(-1, *manager_));
  // An active frame uses the section's HotColor; with FrameActive at 0, the plain Color is used.
  EXPECT_EQ(FormColor(provider), manager_->SectionTable()[size_t(provider.SkinData->SectionIndex)].HotColor);
  provider.FrameActive = 0;
  EXPECT_EQ(FormColor(provider), manager_->SectionTable()[size_t(provider.SkinData->SectionIndex)].Color);
}

TEST_F(FramePaintTest, SizeGripInTheBottomRightCorner) {
  // The grip picture is the GRIPIMAGE mask of the skin's GLOBALINFO section, and the test stops
  // here if the skin lacks it.
  const int gripIndex = manager_->FindMaskIndex(manager_->GlobalInfoIndex(), "GLOBALINFO", "GRIPIMAGE");
  ASSERT_GE(gripIndex, 0);
  const TsMaskData& mask = manager_->MaskTable()[size_t(gripIndex)];
  TsSkinProvider& plain = MakeForm(TFormBorderStyle::bsSizeable, "Grip");
  const Bitmap32 without = *plain.SkinData->CacheBitmap;
  plain.GripMode = TsGripMode::gmRightBottom;
  plain.SkinData->BackgroundChanged = true;
  PaintFormNonClient(plain);
  const Bitmap32& with = *plain.SkinData->CacheBitmap;
  SaveCache(with, "FramePaint-grip.png");
  const POINT at = GetGripOrigin(plain, gripIndex);
  // The grip sits the frame width plus one pixel in from the cache's right and bottom edges.
  EXPECT_EQ(at.x, with.Width() - MaskImageWidth(mask) - plain.FrameBorderWidth(true) - 1);
  EXPECT_EQ(at.y, with.Height() - MaskImageHeight(mask) - plain.FrameBorderWidth(true) - 1);
  // Every pixel whose colour changed between the two paints must lie inside the grip's rectangle.
  int changedInside = 0, changedOutside = 0;
  const PixelRect grip = RectOfSize(at.x, at.y, MaskImageWidth(mask), MaskImageHeight(mask));
  for (int y = 0; y < with.Height(); ++y)
    for (int x = 0; x < with.Width(); ++x)
      if (!SameColour(with.Pixel(x, y), without.Pixel(x, y))) ++(grip.Contains(x, y) ? changedInside : changedOutside);
  EXPECT_GT(changedInside, 0);
  EXPECT_EQ(changedOutside, 0);

  // A maximised form shows no grip.
  ShowWindow(form_->Handle(), SW_SHOWMAXIMIZED);
  EXPECT_FALSE(GripShown(plain));
  // The window is hidden again, so the test leaves nothing on screen.
  ShowWindow(form_->Handle(), SW_HIDE);
}

}  // namespace
