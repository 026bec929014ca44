/*
 * Drives the hint manager end to end through real hint windows. SetUp swaps the layered-window
 * update for RecordHintPictures, so each picture a hint window hands over is kept in shown_ with
 * its size and alpha. Show then creates the window chosen by Application->HintWindowClass, gives
 * the manager the pointed-at position and activates the text, and each test reads the window's
 * state and the recorded pictures. The tests cover preset shapes, fading, placement near the
 * screen's edges, style switches and the manager's teardown, tagged text, frames shown in place of
 * text, painting without layered windows, a missing screen DC and skin-derived looks.
 */
#include "HintManager.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DarkSkinCopy.h"
#include "Forms.h"
#include "PngWriter.h"
#include "SkinEngineTestSupport.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "StdCtrls.h"

namespace {

using namespace lv;

// "Start the selected conversion tasks" with a Latin word, in UTF-8.
const std::string kHintText = "\xE5\xBC\x80\xE5\xA7\x8B\xE8\xBD\xAC\xE6\x8D\xA2\xE9\x80\x89\xE4\xB8\xAD\xE7\x9A\x84"
                              "\xE4\xBB\xBB\xE5\x8A\xA1 (MP4)";

using engine_test::TShownPicture;

// Keeps what the hint windows hand to the system (no compositor shows it here).
BOOL WINAPI RecordHintPictures(HWND window, HDC, POINT*, SIZE* size, HDC source, POINT*, COLORREF,
                               BLENDFUNCTION* blend, DWORD) {
  // Each call is stored through engine_test::gShownPictures, which SetUp points at shown_. TRUE is
  // the success value of this callback's signature.
  engine_test::KeepShownPicture(L"TsCustomHintWindow", window, size, source, blend);
  return TRUE;
}

// The picture as the screen would show it over white (premultiplied colours).
void SaveOverWhite(const Bitmap32& picture, const std::string& name) {
  // Blends the premultiplied picture over white by adding the missing coverage (255 - alpha) to
  // every channel. For example, the shadow pixel (0, 0, 0, alpha 155) becomes grey 100, an opaque
  // pixel keeps its colour, and a fully transparent pixel becomes white.
  RgbaImage image;
  image.width = picture.Width();
  image.height = picture.Height();
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      const unsigned rest = 255 - PixelA(p);
      image.pixels.insert(image.pixels.end(), {std::uint8_t(PixelR(p) + rest), std::uint8_t(PixelG(p) + rest),
                                               std::uint8_t(PixelB(p) + rest), 255});
    }
  }
  WritePng(image, name + ".png");
}

// Every test gets a fresh manager that is not animated, so one activation normally records exactly
// one picture.
class HintManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The recording target is set before the hook is installed, so that the first recorded call
    // already has somewhere to go.
    engine_test::gShownPictures = &shown_;
    // The previous update procedure is kept in saved_ so that TearDown can put it back.
    saved_ = ReplaceLayeredUpdate(RecordHintPictures);
    manager_ = std::make_unique<TsHintManager>(nullptr);
    manager_->Animated = false;
  }
  void TearDown() override {
    // The hint window is released before the manager. The hook is then restored, and
    // gShownPictures is cleared so that it does not point at this fixture's shown_ after the
    // fixture is destroyed.
    window_.reset();
    manager_.reset();
    ReplaceLayeredUpdate(saved_);
    engine_test::gShownPictures = nullptr;
  }
  // A hint window of the manager's style showing text, pointed at (x, y).
  TsCustomHintWindow* Show(int x, int y, const std::string& text = kHintText) {
    // Each call replaces window_, which destroys the previous hint window. The dynamic_cast yields
    // nullptr when the current style makes HintWindowClass return a window that is not a
    // TsCustomHintWindow, so callers assert on the result.
    window_.reset(Application->HintWindowClass(nullptr));
    auto* hint = dynamic_cast<TsCustomHintWindow*>(window_.get());
    if (hint == nullptr) return nullptr;
    // The position is set before ActivateHint. The placement test shows that it decides where the
    // window goes and which way its tail turns.
    manager_->PendingHintPos = {x, y};
    hint->ActivateHint(hint->CalcHintRect(0, text, nullptr), text);
    return hint;
  }
  void Preset(TsHintsPredefinitions preset) {
    manager_->Predefinitions = preset;
    manager_->ApplyHintPreset();
  }

  std::vector<TShownPicture> shown_;
  UpdateLayeredWindowProc saved_ = nullptr;
  std::unique_ptr<TsHintManager> manager_;
  std::unique_ptr<THintWindow> window_;
};

// One case for each shaped preset. Each case checks the recorded picture against the window's
// rectangle, the body, the shadow and the width of the drawn text.
TEST_F(HintManagerTest, EachShapeIsShownWithItsShadowAndWholeChineseText) {
  struct Case {
    const char* name;
    TsHintsPredefinitions preset;
    TsHintStyle style;
  };
  const Case cases[] = {
      {"simply", TsHintsPredefinitions::shSimply, TsHintStyle::hsSimply},
      {"comics", TsHintsPredefinitions::shComicsGradient, TsHintStyle::hsComics},
      {"ellipse", TsHintsPredefinitions::shEllipse, TsHintStyle::hsEllipse},
      {"balloon", TsHintsPredefinitions::shBalloon, TsHintStyle::hsBalloon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Preset(c.preset);
    // Cleared for each case, so shown_ holds exactly this activation's picture.
    shown_.clear();
    TsCustomHintWindow* hint = Show(300, 300);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Shape(), c.style);
    EXPECT_EQ(hint->TailCorner(), 0);
    EXPECT_TRUE(IsWindowVisible(hint->Handle()));
    EXPECT_EQ(hint->Caption(), kHintText);
    ASSERT_EQ(shown_.size(), 1u);
    const Bitmap32& picture = shown_.back().Picture;
    RECT bounds{};
    GetWindowRect(hint->Handle(), &bounds);
    const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    ASSERT_EQ(picture.Width(), w);
    ASSERT_EQ(picture.Height(), h);
    // The recorded alpha must equal HintAlpha of the look's transparency, because no fade is
    // running.
    EXPECT_EQ(shown_.back().Alpha, HintAlpha(manager_->HintKind.Transparency));
    SaveOverWhite(picture, std::string("hint-") + c.name);

    const THintLook& look = manager_->HintKind;
    const int s = look.ShadowOffset;
    THintLook styled = look;
    styled.Style = c.style;
    // The body rectangle is computed the way the window lays it out: shadow offset s, tail corner
    // 0, and false as the last argument.
    const PixelRect shapeBody = HintBodyRect(styled, w, h, s, 0, false);
    const int cx = (shapeBody.Left + shapeBody.Right) / 2, cy = (shapeBody.Top + shapeBody.Bottom) / 2;
    // The body is opaque, the far corner away from the tail transparent, and
    // the shadow below and right of the body partly opaque black.
    EXPECT_EQ(PixelA(picture.Pixel(cx, cy)), 255u);
    // Only the rectangle preset is expected to show the plain tooltip colour; the other presets
    // paint their own colours or gradients.
    if (c.style == TsHintStyle::hsSimply) {  // the system's tooltip colour, plain
      EXPECT_EQ(PixelToColor(picture.Pixel(shapeBody.Left + 3, shapeBody.Top + 3) & 0xFFFFFFu),
                static_cast<TColor>(ColorToRGB(clInfoBk)));
    }
    EXPECT_EQ(PixelA(picture.Pixel(w - 1, 0)), 0u);
    // std::min keeps the sample inside the picture when half the shadow offset would reach past
    // its last row. Premultiplied black shadow means colour channels of 0 with an alpha between 0
    // and 255.
    const std::uint32_t shadow = picture.Pixel(cx, std::min(shapeBody.Bottom + s / 2, h - 1));
    EXPECT_GT(PixelA(shadow), 0u);
    EXPECT_LT(PixelA(shadow), 255u);
    EXPECT_EQ(shadow & 0xFFFFFFu, 0u);
    // The text: dark pixels across the middle of the body, as wide as the
    // whole text needs (the Chinese characters were not lost on the way).
    const Bitmap32 mask = hint->MakeShapeMask();
    int dark = 0, left = w, right = 0;
    for (int y = shapeBody.Top; y < shapeBody.Bottom; ++y) {
      for (int x = shapeBody.Left + 2; x < shapeBody.Right - 2; ++x) {
        const std::uint32_t p = picture.Pixel(x, y);
        // Only opaque pixels whose channel sum is at most 150 count as text. This skips the light
        // background and the partly opaque shadow.
        if (PixelA(p) != 255 || PixelR(p) + PixelG(p) + PixelB(p) > 150) continue;
        if (mask.Pixel(x - 1, y) == 0xFFFFFFFFu || mask.Pixel(x + 1, y) == 0xFFFFFFFFu) continue;  // the border
        ++dark;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // More than 60 dark pixels, spread over more than 90 columns, show that the whole line was
    // drawn and not just the Latin part.
    EXPECT_GT(dark, 60);
    EXPECT_GT(right - left, 90);
  }
}

// With animation on, the first activation records 32 pictures: the first at alpha 0, then never
// decreasing, ending at the alpha for transparency 5.
TEST_F(HintManagerTest, FadesInOnceToTheHintsAlpha) {
  Preset(TsHintsPredefinitions::shEllipse);
  manager_->Animated = true;
  TsCustomHintWindow* hint = Show(200, 200);
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(shown_.size(), 32u);
  EXPECT_EQ(shown_.front().Alpha, 0);
  for (size_t i = 1; i < shown_.size(); ++i) EXPECT_GE(shown_[i].Alpha, shown_[i - 1].Alpha);
  EXPECT_EQ(shown_.back().Alpha, HintAlpha(5));
  // A new text while the hint shows: straight to the hint's alpha.
  shown_.clear();
  // A window that is already visible takes new text without fading again, so exactly one picture
  // is recorded, already at the final alpha.
  hint->ActivateHint(hint->CalcHintRect(0, "second", nullptr), "second");
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_.back().Alpha, HintAlpha(5));
}

TEST_F(HintManagerTest, NearTheMonitorsEdgesTheHintTurnsItsTail) {
  Preset(TsHintsPredefinitions::shEllipse);
  // The whole screen serves as the monitor. Each point lies 5 pixels from the bottom edge, the
  // right edge or both, which gives tail corners 1, 2 and 3.
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    int x, y, tail;
  };
  for (const Case& c : {Case{100, screenH - 5, 1}, Case{screenW - 5, 100, 2}, Case{screenW - 5, screenH - 5, 3}}) {
    SCOPED_TRACE(c.tail);
    TsCustomHintWindow* hint = Show(c.x, c.y);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->TailCorner(), c.tail);
    RECT bounds{};
    GetWindowRect(hint->Handle(), &bounds);
    EXPECT_LE(bounds.bottom, screenH);
    EXPECT_LE(bounds.right, screenW);
    // When the hint turns above the point, its bottom edge sits exactly on the point. For example,
    // y = screenH - 5 gives bounds.bottom = screenH - 5.
    if (c.tail == 1 || c.tail == 3) {
      EXPECT_EQ(bounds.bottom, c.y);
    }
    if (c.tail == 2 || c.tail == 3) {
      EXPECT_EQ(bounds.right, c.x);
    }
  }
}

TEST_F(HintManagerTest, StylesChooseTheWindowAndTheManagerLetsGo) {
  // The manager registers itself as active on construction. Style hsNone unregisters it, and
  // HintWindowClass then returns a TsSimplyHintWindow that neither becomes visible nor records a
  // picture.
  EXPECT_EQ(ActiveHintManager(), manager_.get());
  manager_->HintKind.SetStyle(TsHintStyle::hsNone);
  EXPECT_EQ(ActiveHintManager(), nullptr);
  {
    std::unique_ptr<THintWindow> none(Application->HintWindowClass(nullptr));
    ASSERT_NE(dynamic_cast<TsSimplyHintWindow*>(none.get()), nullptr);
    none->ActivateHint(none->CalcHintRect(0, kHintText, nullptr), kHintText);
    EXPECT_FALSE(none->HandleAllocated() && IsWindowVisible(none->Handle()));
    EXPECT_TRUE(shown_.empty());
  }
  // Under hsStandard the window class is not a TsCustomHintWindow, although the manager is not
  // checked as released here.
  manager_->HintKind.SetStyle(TsHintStyle::hsStandard);
  {
    std::unique_ptr<THintWindow> standard(Application->HintWindowClass(nullptr));
    EXPECT_EQ(dynamic_cast<TsCustomHintWindow*>(standard.get()), nullptr);
  }
  // Switching back to a drawn style makes the manager active again, and SetPauseHide passes its
  // value straight to the application.
  manager_->HintKind.SetStyle(TsHintStyle::hsBalloon);
  EXPECT_EQ(ActiveHintManager(), manager_.get());
  manager_->SetPauseHide(1234);
  EXPECT_EQ(Application->HintHidePause(), 1234);

  // Destroying the manager unregisters it, clears Application->OnShowHint and leaves the plain
  // window class.
  manager_.reset();
  EXPECT_EQ(ActiveHintManager(), nullptr);
  EXPECT_FALSE(Application->OnShowHint);
  std::unique_ptr<THintWindow> plain(Application->HintWindowClass(nullptr));
  EXPECT_EQ(dynamic_cast<TsCustomHintWindow*>(plain.get()), nullptr);
}

TEST_F(HintManagerTest, TaggedTextsAreMeasuredAndWrittenAsTheyAreLaidOut) {
  Preset(TsHintsPredefinitions::shSimply);
  // The shadow is switched off, so the only dark pixels in the picture are text. The inset is
  // margin plus bevel on each side, so the count is limited to the text area.
  manager_->HintKind.ShadowEnabled = false;
  manager_->HTMLMode = true;
  const std::string tagged = "<B>" + kHintText + "</B><BR><FONT SIZE=+8 COLOR=#FF0000>MP4</FONT>";
  TsCustomHintWindow* hint = Show(300, 300, tagged);
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  const Bitmap32& picture = shown_.back().Picture;
  SaveOverWhite(picture, "hint-tagged");
  // Two lines, the second in big red letters, all of it inside the window's
  // text area; no tag is written as text.
  const THintLook& look = manager_->HintKind;
  const int insetX = look.MarginH + look.BevelWidth, insetY = look.MarginV + look.BevelWidth;
  // lowestDark ends as the last row that holds a dark pixel. Keeping it in the upper half proves
  // that the black text stays on the first line while the second line is red.
  int red = 0, dark = 0, lowestDark = 0;
  for (int y = insetY; y < picture.Height() - insetY; ++y) {
    for (int x = insetX; x < picture.Width() - insetX; ++x) {
      const std::uint32_t p = picture.Pixel(x, y);
      if (PixelR(p) > 200 && PixelG(p) < 60 && PixelB(p) < 60) ++red;
      if (PixelR(p) + PixelG(p) + PixelB(p) < 150) {
        ++dark;
        lowestDark = y;
      }
    }
  }
  EXPECT_GT(red, 40);
  EXPECT_GT(dark, 60);
  EXPECT_LT(lowestDark, picture.Height() / 2);  // the black text is the first line only
  EXPECT_GT(picture.Height(), 40);
  // The caption keeps the tags; only the drawing interprets them.
  EXPECT_EQ(hint->Caption(), tagged);
}

TEST_F(HintManagerTest, AFrameHandedOverIsShownOnceInPlaceOfTheText) {
  Preset(TsHintsPredefinitions::shSimply);
  auto* frame = new TFrame(nullptr);
  frame->SetBounds(0, 0, 120, 40);
  auto* button = new TButton(frame);
  button->SetParent(frame);
  button->SetBounds(10, 5, 100, 30);
  button->SetCaption("OK");
  // HintFrame() hands the frame to the next activation, which takes it and resets the slot to
  // nullptr.
  HintFrame() = frame;
  TsCustomHintWindow* hint = Show(300, 300, "text");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(HintFrame(), nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  const Bitmap32& picture = shown_.back().Picture;
  SaveOverWhite(picture, "hint-frame");
  const int s = manager_->HintKind.ShadowOffset;
  // The picture is the frame's size plus the shadow offset on each axis, with no text margins.
  EXPECT_EQ(picture.Width(), 120 + s);
  EXPECT_EQ(picture.Height(), 40 + s);
  // The button's face and frame, drawn where it sits on the frame.
  const std::uint32_t background = picture.Pixel(3, 3);
  int drawn = 0;
  for (int y = 5; y < 35; ++y) {
    for (int x = 10; x < 110; ++x) drawn += picture.Pixel(x, y) != background ? 1 : 0;
  }
  EXPECT_GT(drawn, 200);
  // The frame's controls learn their background from the hint: its picture.
  EXPECT_EQ(SendSkinCommand(hint->Handle(), SkinCmdGetComplexBackground), 1);
  TBackgroundQuery query;
  SendSkinCommand(hint->Handle(), SkinCmdGetBackground, 0, &query);
  EXPECT_EQ(query.Kind, 2);
  ASSERT_NE(query.Bitmap, nullptr);
  EXPECT_EQ(query.Bitmap->Pixel(3, 3) & 0xFFFFFFu, background & 0xFFFFFFu);
  // The next hint shows its text again.
  shown_.clear();
  // The frame is used once only, so the next text is measured again and the picture is no longer
  // 120 + s wide.
  hint->ActivateHint(hint->CalcHintRect(0, kHintText, nullptr), kHintText);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_.back().Picture.Width(), 120 + s);

  // A frame far larger than any screen: the hint is as large as a hint may
  // be, drawn in bounded memory, and the frame is freed all the same.
  auto* huge = new TFrame(nullptr);
  // 60000 by 60000 pixels exceeds kHintMaxExtent. The recorded width must be clamped to it, and
  // the slot must still be emptied.
  huge->SetBounds(0, 0, 60000, 60000);
  HintFrame() = huge;
  shown_.clear();
  hint->ActivateHint(hint->CalcHintRect(0, "text", nullptr), "text");
  EXPECT_EQ(HintFrame(), nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_.back().Size.cx, kHintMaxExtent);
}

TEST_F(HintManagerTest, WithoutLayeredWindowsTheHintIsPaintedOverTheScreen) {
  Preset(TsHintsPredefinitions::shEllipse);
  // A null update procedure makes the window skip WS_EX_LAYERED and paint itself, so nothing is
  // recorded in shown_.
  ReplaceLayeredUpdate(nullptr);
  TsCustomHintWindow* hint = Show(400, 400);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(GetWindowLongPtrW(hint->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  // Forces the pending paint before the screen is copied; otherwise the copy could show what lay
  // under the window.
  UpdateWindow(hint->Handle());
  RECT bounds{};
  GetWindowRect(hint->Handle(), &bounds);
  HDC screen = GetDC(nullptr);
  Bitmap32 seen = CopyFromDC(screen, bounds.left, bounds.top, bounds.right - bounds.left,
                             bounds.bottom - bounds.top);
  ReleaseDC(nullptr, screen);
  for (std::size_t i = 0; i < seen.PixelCount(); ++i) seen.Data()[i] |= 0xFF000000u;  // the screen is opaque
  SaveOverWhite(seen, "hint-over-screen");
  const Bitmap32 image = hint->PaintHintImage();
  const Bitmap32 mask = hint->MakeShapeMask();
  ASSERT_EQ(seen.Width(), image.Width());
  // Inside the shape the hint's own picture, outside what lay under it.
  int inside = 0, same = 0;
  for (int y = 0; y < seen.Height(); ++y) {
    for (int x = 0; x < seen.Width(); ++x) {
      // Only pixels the mask marks as inside (opaque black) are compared with the hint's own
      // image. Outside the shape the screen keeps whatever lay beneath.
      if (mask.Pixel(x, y) != 0xFF000000u) continue;
      ++inside;
      if ((seen.Pixel(x, y) & 0xFFFFFFu) == (image.Pixel(x, y) & 0xFFFFFFu)) ++same;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(same, inside);
}

TEST_F(HintManagerTest, WithoutTheScreensDCTheHintStaysHiddenAndTheFailureIsShown) {
  Preset(TsHintsPredefinitions::shEllipse);
  ReplaceLayeredUpdate(nullptr);
  std::vector<std::string> errors;
  // The error box and the screen DC source are swapped with std::exchange and put back straight
  // after Show, before any ASSERT could return early and leave them replaced.
  auto savedBox = std::exchange(SkinErrorBox(), [&](const std::string& text) { errors.push_back(text); });
  const THintScreenDC savedSource = std::exchange(HintScreenDC(), []() -> HDC { return nullptr; });
  TsCustomHintWindow* hint = Show(400, 400);
  HintScreenDC() = savedSource;
  SkinErrorBox() = std::move(savedBox);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(IsWindowVisible(hint->Handle()));
  // A null screen DC must leave the window hidden and report exactly one out-of-resources message.
  EXPECT_EQ(errors, std::vector<std::string>{"GDI error (out of resources)"});
}

TEST_F(HintManagerTest, FromTheSkinTheHintTakesTheSectionsLookAndNoShadowOfItsOwn) {
  TsSkinManager skin;
  engine_test::PrepareManager(skin, "Lumivarta Dark");
  ASSERT_TRUE(skin.Active());
  ASSERT_EQ(TsSkinManager::Default(), &skin);
  Preset(TsHintsPredefinitions::shEllipse);
  // Using skin data turns the look's own shadow off; the test later expects the CS_DROPSHADOW
  // class style instead.
  manager_->SetUseSkinData(true);
  EXPECT_TRUE(manager_->UsesSkinData());
  EXPECT_FALSE(manager_->HintKind.GetShadowEnabled());
  TsCustomHintWindow* hint = Show(300, 300);
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  const Bitmap32& picture = shown_.back().Picture;
  SaveOverWhite(picture, "hint-from-skin");
  // The section's dark colour fills the body and its light font colour writes
  // the text; the system's drop shadow stands in for the hint's own.
  const std::uint32_t middle = picture.Pixel(5, picture.Height() / 2);
  EXPECT_EQ(PixelA(middle), 255u);
  EXPECT_EQ(middle & 0xFFFFFFu, 0x2B2B2Bu);
  int light = 0;
  for (std::size_t i = 0; i < picture.PixelCount(); ++i) light += PixelR(picture.Data()[i]) > 0xC0 ? 1 : 0;
  EXPECT_GT(light, 30);
  EXPECT_NE(GetClassLongPtrW(hint->Handle(), GCL_STYLE) & CS_DROPSHADOW, 0u);
  // Skin data is switched off again so that the manager's look returns to its own settings.
  manager_->SetUseSkinData(false);
  EXPECT_FALSE(manager_->UsesSkinData());
}

// A hint drawn from a skin section with see-through corners has its window
// cut to the picture's shape, which the system's shadow and the mouse
// follow: the window is exactly the picture's opaque pixels.
TEST_F(HintManagerTest, FromTheSkinTheHintsWindowIsCutToItsPicturesShape) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "lv-hint-shape";
  // Copies the dark skin into a temporary directory with the HINT section's border mask line
  // replaced, so that the section has see-through corners.
  ASSERT_TRUE(lv::test::CopyDarkSkinWith(
      dir, "Rounded", {{"[HINT]", "BORDERSMASK=^0195^0000^0219^0048^0008^0008^0008^0008^1^1^0^0\r\n"}}));
  TsSkinManager skin;
  engine_test::PrepareManager(skin, "Lumivarta Dark");
  skin.SetSkinDirectory(dir.string());
  skin.SetSkinName("Rounded");
  ASSERT_EQ(skin.SkinName(), "Rounded");
  Preset(TsHintsPredefinitions::shEllipse);
  manager_->SetUseSkinData(true);
  ASSERT_TRUE(manager_->UsesSkinData());
  TsCustomHintWindow* hint = Show(300, 300);
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(shown_.size(), 1u);
  const Bitmap32& picture = shown_.back().Picture;
  SaveOverWhite(picture, "hint-from-skin-rounded");
  // An empty region is created for GetWindowRgn to fill. ERROR means the window has no region.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(hint->Handle(), region), ERROR) << "no region";
  int outside = 0, mismatched = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const bool opaque = PixelA(picture.Pixel(x, y)) == 255;
      outside += opaque ? 0 : 1;
      // A pixel counts as mismatched when region membership and full opacity disagree, so zero
      // mismatches means the region is exactly the opaque pixels.
      mismatched += (PtInRegion(region, x, y) != FALSE) != opaque ? 1 : 0;
    }
  }
  DeleteObject(region);
  EXPECT_GT(outside, 0) << "the section's corners are see-through";
  EXPECT_EQ(mismatched, 0);
  manager_->SetUseSkinData(false);
}

// Under an active skin a frame handed over is drawn whole, its own colour
// between its controls, from the corner of the hint's body: drawn from the
// skin the hint is just the frame, with no text margins around it.
TEST_F(HintManagerTest, UnderASkinAFrameIsDrawnWholeFromTheBodysCorner) {
  TsSkinManager skin;
  engine_test::PrepareManager(skin, "Lumivarta Dark");
  ASSERT_TRUE(skin.Active());
  Preset(TsHintsPredefinitions::shSimply);
  // Both modes must draw the same frame: from the preset's look and from the skin's section.
  for (const bool fromSkin : {false, true}) {
    SCOPED_TRACE(fromSkin ? "drawn from the skin" : "drawn from the preset");
    manager_->SetUseSkinData(fromSkin);
    ASSERT_EQ(manager_->UsesSkinData(), fromSkin);
    auto* frame = new TFrame(nullptr);
    frame->SetBounds(0, 0, 120, 40);
    frame->SetParentColor(false);
    // TColor 0x0000FF is read as red, as the red lambda's check on the R channel confirms.
    frame->SetColor(TColor(0x0000FF));
    auto* button = new TButton(frame);
    button->SetParent(frame);
    button->SetBounds(30, 8, 60, 24);
    button->SetCaption("OK");
    HintFrame() = frame;
    shown_.clear();
    TsCustomHintWindow* hint = Show(300, 300, "text");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(HintFrame(), nullptr);
    ASSERT_EQ(shown_.size(), 1u);
    const Bitmap32& picture = shown_.back().Picture;
    SaveOverWhite(picture, fromSkin ? "hint-frame-skin" : "hint-frame-skinned-program");
    const auto red = [&](int x, int y) {
      const std::uint32_t p = picture.Pixel(x, y);
      return PixelR(p) > 200 && PixelG(p) < 60 && PixelB(p) < 60;
    };
    // The frame's own colour at its left, top and right edges and between
    // its button and its sides.
    EXPECT_TRUE(red(1, 20));
    EXPECT_TRUE(red(60, 1));
    EXPECT_TRUE(red(118, 20));
    EXPECT_TRUE(red(15, 20));
    EXPECT_FALSE(red(40, 14)) << "the button";
  }
  manager_->SetUseSkinData(false);
}

TEST_F(HintManagerTest, AControlsHintShowsInTheManagersWindow) {
  Preset(TsHintsPredefinitions::shEllipse);
  std::string seen;
  // The callback records the text and appends "!" to it, so the caption shows that the changed
  // text reached the window.
  manager_->OnShowHint = [&seen](std::string& text, bool&, THintInfo&, TFrame*&) {
    seen = text;
    text += "!";
  };
  auto form = MakeForm<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(20, 20, 120, 40);
  button->SetHint(kHintText);
  button->SetShowHint(true);
  form->Show();
  Application->ProcessMessages();
  // The point is converted to screen coordinates over the button, and the cursor is moved there
  // before the hint is activated. Application->HintWindow() must then be the ellipse window that
  // the preset chose.
  POINT inside{60, 30};
  ClientToScreen(button->Handle(), &inside);
  SetCursorPos(inside.x, inside.y);
  Application->ActivateHint(inside);
  auto* hint = dynamic_cast<TsEllipseHintWindow*>(Application->HintWindow());
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(seen, kHintText);
  EXPECT_EQ(hint->Caption(), kHintText + "!");
  EXPECT_TRUE(IsWindowVisible(hint->Handle()));
  ASSERT_FALSE(shown_.empty());
  // The hint is cancelled and the form hidden so that nothing stays shown after the test.
  Application->CancelHint();
  form->Hide();
}

}  // namespace
