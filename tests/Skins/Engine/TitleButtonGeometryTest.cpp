/*
 * Tests the title-button geometry functions with plain inputs and hand-worked numbers. It covers
 * which skin masks a frame's buttons use, button sizes taken from one image of a mask, the row
 * laid out leftwards from the frame's right edge, and the buttons' top. It also covers paint mode
 * and state, the MDI child buttons in the menu line, the glow's fade steps, where glow windows go,
 * and how glow pictures are painted. Table-driven tests wrap each case in SCOPED_TRACE so a
 * failure names it. The glow picture tests call Prepare, PaintMaskStateFrame and Finish, in that
 * order.
 */
#include "TitleButtonGeometry.h"

#include "SkinMaskPaint.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

using lv::PixelRect;
using lv::RectOfSize;

// ---- Masks chosen after a skin change.

struct MaskCase {
  const char* name;
  // bigFrame prefers the BICON masks; closeWithOthers false lets such a frame take BICLOSEALONE
  // when the skin has it; mdi also asks for the MDI child buttons.
  bool bigFrame, closeWithOthers, mdi;
  std::set<std::string> skin;  // GLOBALINFO masks the skin has
  // Expected mask names, with "" where none is found.
  const char *close, *min, *max, *help;
  // big is expected for close, minimise and maximise alike, while help has its own flag.
  bool big, helpBig;
  const char *mdiMin, *mdiMax, *mdiClose;
  bool mdiBig;
};

const std::set<std::string> kBothSets{"BICONCLOSE", "BICONMIN",   "BICONMAX",   "BICONHELP",
                                      "SICONCLOSE", "SICONMIN",   "SICONMAX",   "SICONHELP",
                                      "BICLOSEALONE", "TITLEBUTTON"};

TEST(TitleButtonGeometryTest, MasksFollowTheFrameAndWhatTheSkinHas) {
  // A skin without BICLOSEALONE falls back to BICONCLOSE, and a dialog without the small set takes
  // the big one and marks it big. An MDI parent missing SICONMIN takes all three MDI buttons from
  // the big set, even though SICONCLOSE exists.
  const MaskCase cases[] = {
      {"sizeable form", true, true, false, kBothSets, "BICONCLOSE", "BICONMIN", "BICONMAX", "BICONHELP", true, false,
       "", "", "", false},
      {"single form with close alone", true, false, false, kBothSets, "BICLOSEALONE", "BICONMIN", "BICONMAX",
       "BICONHELP", true, false, "", "", "", false},
      {"close alone, skin without it", true, false, false, {"BICONCLOSE", "BICONMIN"}, "BICONCLOSE", "BICONMIN", "",
       "", true, false, "", "", "", false},
      {"dialog", false, false, false, kBothSets, "SICONCLOSE", "SICONMIN", "SICONMAX", "SICONHELP", false, false, "",
       "", "", false},
      {"dialog, help from the big set", false, false, false, {"SICONCLOSE", "BICONHELP"}, "SICONCLOSE", "", "",
       "BICONHELP", false, false, "", "", "", false},
      {"dialog, skin without the small set", false, false, false, {"BICONCLOSE", "BICONMIN", "BICONMAX", "BICONHELP"},
       "BICONCLOSE", "BICONMIN", "BICONMAX", "BICONHELP", true, true, "", "", "", false},
      {"MDI parent, small set", true, true, true, kBothSets, "BICONCLOSE", "BICONMIN", "BICONMAX", "BICONHELP", true,
       false, "SICONMIN", "SICONMAX", "SICONCLOSE", false},
      {"MDI parent, no small minimise", true, true, true, {"BICONCLOSE", "BICONMIN", "BICONMAX", "SICONCLOSE"},
       "BICONCLOSE", "BICONMIN", "BICONMAX", "", true, false, "BICONMIN", "BICONMAX", "BICONCLOSE", true},
      {"MDI tool window, big set only", false, true, true, {"BICONCLOSE", "BICONMIN", "BICONMAX"}, "BICONCLOSE",
       "BICONMIN", "BICONMAX", "", true, true, "BICONMIN", "BICONMAX", "BICONCLOSE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> index;
    std::map<int, std::string> names{{-1, ""}};
    for (const auto& n : c.skin) {
      // Since C++17 the right side of = is evaluated first, so index.size() is read before
      // index[n] inserts the key: both maps use the same number, 0 for the first name in set
      // order.
      names[int(index.size())] = n;
      index[n] = int(index.size());
    }
    // The lookup returns each name's index, or -1 when the skin lacks it, which names maps back to
    // "".
    const auto m = lv::ChooseTitleButtonMasks(c.bigFrame, c.closeWithOthers, c.mdi, [&](const std::string& n) {
      const auto it = index.find(n);
      return it == index.end() ? -1 : it->second;
    });
    EXPECT_EQ(names[m.Close], c.close);
    EXPECT_EQ(names[m.Min], c.min);
    EXPECT_EQ(names[m.Max], c.max);
    EXPECT_EQ(names[m.Help], c.help);
    EXPECT_EQ(m.CloseBig, c.big);
    EXPECT_EQ(m.MinBig, c.big);
    EXPECT_EQ(m.MaxBig, c.big);
    EXPECT_EQ(m.HelpBig, c.helpBig);
    EXPECT_EQ(names[m.MdiMin], c.mdiMin);
    EXPECT_EQ(names[m.MdiMax], c.mdiMax);
    EXPECT_EQ(names[m.MdiClose], c.mdiClose);
    EXPECT_EQ(m.MdiBig, c.mdiBig);
    // TITLEBUTTON is expected whenever the skin has it, whatever the frame.
    EXPECT_EQ(names[m.UserButton], c.skin.count("TITLEBUTTON") ? "TITLEBUTTON" : "");
  }
}

// ---- Sizes.

lv::TsMaskData MasterMask(PixelRect rect, int count, int type) {
  lv::TsMaskData m;
  m.MaskRect = rect;
  m.ImageCount = std::int16_t(count);
  m.MaskType = std::int16_t(type);
  return m;
}

TEST(TitleButtonGeometryTest, ButtonSizesComeFromOneImageOfTheMask) {
  const auto strip = MasterMask({10, 10, 70, 50}, 3, 1);  // three 20 x 40 images, two rows each
  auto own = MasterMask({0, 0, 30, 20}, 3, 0);            // its own bitmap says more than its rectangle
  own.OwnImage = std::make_shared<lv::Bitmap32>(90, 32);
  auto glyphMask = MasterMask({0, 0, 63, 21}, 3, 0);

  // No mask gives 21 both ways. The strip's 60-pixel rectangle over 3 images is 20 wide, and its
  // 40 rows over 2 are 20 high. For own, the width is a third of its 90-pixel bitmap, 30, not a
  // third of its 30-pixel rectangle.
  EXPECT_EQ(lv::StandardTitleButtonWidth(nullptr), 21);
  EXPECT_EQ(lv::StandardTitleButtonWidth(&strip), 20);
  EXPECT_EQ(lv::StandardTitleButtonWidth(&own), 30);
  EXPECT_EQ(lv::TitleButtonHeightOf(nullptr), 21);
  EXPECT_EQ(lv::TitleButtonHeightOf(&strip), 20);

  // The user width is the mask's 63 / 3 = 21 unless the glyph plus a pixel on each side is wider:
  // 16 + 2 fits in 21, while 30 + 2 gives 32.
  EXPECT_EQ(lv::UserTitleButtonWidth(nullptr, 0), 21);
  EXPECT_EQ(lv::UserTitleButtonWidth(&glyphMask, 16), 21);
  EXPECT_EQ(lv::UserTitleButtonWidth(&glyphMask, 30), 32);  // the glyph and a pixel each side

  // Without a mask the MDI buttons are 16 x 16.
  EXPECT_EQ(lv::MdiTitleButtonWidth(nullptr), 16);
  EXPECT_EQ(lv::MdiTitleButtonHeight(nullptr), 16);
  EXPECT_EQ(lv::MdiTitleButtonWidth(&own), 30);   // own bitmap: a third of its width
  EXPECT_EQ(lv::MdiTitleButtonHeight(&own), 16);  // ... and half its height
  EXPECT_EQ(lv::MdiTitleButtonWidth(&strip), 20);
  EXPECT_EQ(lv::MdiTitleButtonHeight(&strip), 20);
  auto empty = MasterMask({0, 0, 30, 20}, 0, -1);  // no images, no rows: no division by zero
  // With 0 images the width falls back to the whole 30-pixel rectangle, and type -1 gives a height
  // of 0.
  EXPECT_EQ(lv::MdiTitleButtonWidth(&empty), 30);
  EXPECT_EQ(lv::MdiTitleButtonHeight(&empty), 0);
}

// ---- The row of buttons.

struct Span {
  int left, right;  // -1, -1: not drawn
};

struct RowCase {
  const char* name;
  lv::TitleButtonRowInput in;
  std::array<Span, 4> standard;  // close, max, min, help
  std::vector<Span> users;
  // The room TitleButtonsWidth reserves for the whole row.
  int width;
};

// A 400-pixel frame with right margin 2 and border 4, so the first button ends at 394. Close is 24
// wide and the others 20, in the order close, max, min, help; masks flags whether each button has
// a picture.
lv::TitleButtonRowInput Row(int spacing, bool close, bool max, bool min, bool help, std::array<bool, 4> masks,
                            std::vector<lv::TitleButtonRowInput::User> users = {}) {
  lv::TitleButtonRowInput in;
  in.FrameWidth = 400;
  in.RightMargin = 2;
  in.ExtRight = 0;
  in.BorderWidth = 4;
  in.Spacing = spacing;
  in.CloseVisible = close;
  in.MaxVisible = max;
  in.MinVisible = min;
  in.HelpVisible = help;
  in.Widths = {24, 20, 20, 20};
  in.HasMask = masks;
  in.Users = std::move(users);
  return in;
}

// With spacing 3, close spans 370 to 394, maximise ends 3 to its left at 367 and starts at 347,
// and minimise spans 324 to 344. The reserve 2 + 24 + 23 + 23 counts the margin, close, and each
// other button with its spacing.
TEST(TitleButtonGeometryTest, ButtonsAreLaidOutFromTheRightWithTheSkinsSpacing) {
  constexpr Span no{-1, -1};
  const bool all[4] = {true, true, true, true};
  const std::array<bool, 4> masks{all[0], all[1], all[2], all[3]};
  // The right edge of the first button: 400 - BIRIGHT 2 - border 4.
  const RowCase cases[] = {
      {"sizeable, BISPACE 3", Row(3, true, true, true, false, masks), {{{370, 394}, {347, 367}, {324, 344}, no}}, {},
       2 + 24 + 23 + 23},
      {"tool window: the buttons touch", Row(0, true, true, true, false, masks),
       {{{370, 394}, {350, 370}, {330, 350}, no}}, {}, 2 + 24 + 20 + 20},
      {"with help", Row(0, true, false, false, true, masks), {{{370, 394}, no, no, {350, 370}}}, {}, 2 + 24 + 20},
      {"a missing maximise mask takes no room but keeps its width in the reserve",
       Row(0, true, true, true, false, {true, false, true, true}), {{{370, 394}, no, {350, 370}, no}}, {},
       2 + 24 + 20 + 20},
      {"no system menu: only the user buttons", Row(3, false, true, true, true, masks, {{true, 21}}),
       {{no, no, no, no}}, {{365, 386}}, 2 + 8 + 24},
      {"a hidden user button is not drawn but widens the reserve",
       Row(0, true, false, false, false, masks, {{false, 21}, {true, 30}}), {{{370, 394}, no, no, no}},
       {no, {332, 362}}, 2 + 24 + 8 + 21 + 30},
  };
  // User buttons start 8 pixels left of where the standard buttons end: 394 - 8 = 386 with no
  // close, and 370 - 8 = 362 after it. The reserve counts that 8. A hidden user button keeps its
  // width in the reserve but does not push the next one left, and a missing mask frees its slot,
  // so minimise moves to 350.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto row = lv::LayOutTitleButtons(c.in);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(row.Standard[i].Drawn, c.standard[i].left >= 0);
      if (c.standard[i].left >= 0) {
        EXPECT_EQ(row.Standard[i].Left, c.standard[i].left);
        EXPECT_EQ(row.Standard[i].Right, c.standard[i].right);
      }
    }
    ASSERT_EQ(row.Users.size(), c.users.size());
    for (size_t i = 0; i < c.users.size(); ++i) {
      EXPECT_EQ(row.Users[i].Drawn, c.users[i].left >= 0);
      if (c.users[i].left >= 0) {
        EXPECT_EQ(row.Users[i].Left, c.users[i].left);
        EXPECT_EQ(row.Users[i].Right, c.users[i].right);
      }
    }
    EXPECT_EQ(lv::TitleButtonsWidth(c.in), c.width);
  }
}

TEST(TitleButtonGeometryTest, ButtonTopFollowsAlignmentBorderAndWindowState) {
  struct Case {
    const char* name;
    lv::TitleButtonTopInput in;
    int top;
  };
  // Base input: caption 26 and title 30 high with 18-pixel buttons. Centred gives (30 - 18) / 2 =
  // 6, and 14-pixel buttons on a big frame give (30 - 14) / 2 + 2 = 10.
  const auto centred = [] {
    lv::TitleButtonTopInput in;
    in.TopBorder = 4;
    in.CaptionHeight = 26;
    in.ButtonHeight = 18;
    in.TitleHeight = 30;
    return in;
  };
  auto plain = centred();
  auto smallOnBig = centred();
  smallOnBig.BigFrame = true;
  smallOnBig.ButtonHeight = 14;
  auto topAligned = centred();
  topAligned.UsesBigMask = true;
  topAligned.VAlign = 1;
  auto topAlignedZoomed = topAligned;
  topAlignedZoomed.Zoomed = true;
  auto topAlignedSmall = topAligned;
  topAlignedSmall.UsesBigMask = false;
  auto extTop = topAligned;
  extTop.ExtBorder = true;
  extTop.ExtTop = 10;
  extTop.BiTop = 2;
  auto extTopZoomed = extTop;
  extTopZoomed.Zoomed = true;
  extTopZoomed.UseSystemCaptionHeight = true;
  extTopZoomed.ExtTitleExtra = 4;
  extTopZoomed.SysBorderWidth = 8;
  extTopZoomed.MaximizedTitleOffset = 1;
  auto extTopZoomedNoComposition = extTopZoomed;
  extTopZoomedNoComposition.Composition = false;
  auto extTopZoomedOffset = extTopZoomed;
  extTopZoomedOffset.UseSystemCaptionHeight = false;
  extTopZoomedOffset.BorderOffsetY = 5;
  auto extCentred = centred();
  extCentred.ExtBorder = true;
  extCentred.TopBorder = 0;
  extCentred.CaptionHeight = 30;
  extCentred.ButtonHeight = 20;
  extCentred.ExtTop = 10;
  extCentred.CenterOffset = 2;
  auto extCentredZoomed = extCentred;
  extCentredZoomed.Zoomed = true;
  extCentredZoomed.SysBorderWidth = 8;
  auto extCentredZoomedLower = extCentredZoomed;
  extCentredZoomedLower.MaxHeight = 20;

  // Top alignment needs UsesBigMask: without it the same input centres to 6. In an extended border
  // the top-aligned top is ExtTop 10 + BiTop 2 = 12, and centring adds (30 - 20) / 2 = 5 to ExtTop
  // 10 and CenterOffset 2. The zoomed sums start from SysBorderWidth 8 and MaximizedTitleOffset 1,
  // with BorderOffsetY 5 taking the rest when the system caption height is not used.
  const Case cases[] = {
      {"centred", plain, 6},
      {"small buttons on a big frame move down by 2", smallOnBig, 10},
      {"top aligned", topAligned, 0},
      {"top aligned, zoomed", topAlignedZoomed, 3},
      {"top alignment is only for big buttons", topAlignedSmall, 6},
      {"top aligned in an extended border", extTop, 12},
      {"... zoomed, system caption height", extTopZoomed, 8 + 1 + 10 + 4 + 4},
      {"... without composition one higher", extTopZoomedNoComposition, 8 + 1 + 10 + 4 + 4 - 1},
      {"... zoomed, the border window's offset", extTopZoomedOffset, 8 + 1 + 5},
      {"centred in an extended border", extCentred, 5 + 10 + 2},
      {"... zoomed", extCentredZoomed, 5 + 10 + 2 - 2 + 4},
      {"... zoomed with a lower maximised title", extCentredZoomedLower, 5 + 10 + 2 - 2 + (30 - 20 - 2) / 2 - 2 + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lv::TitleButtonTop(c.in), c.top);
  }
}

// Mode 2 is expected only for state 0 while inactive or disabled, and for a glowing hot button
// while inactive. A hot or pressed button without glow, and an active one with glow, get 1.
TEST(TitleButtonGeometryTest, InactiveOrDisabledButtonsAreFadedOnlyWhileNormalOrGlowing) {
  struct Case {
    bool active, enabled;
    int state;
    bool glow;
    int mode;
  };
  const Case cases[] = {
      {true, true, 0, false, 1},  {false, true, 0, false, 2}, {true, false, 0, false, 2},
      {false, true, 1, false, 1}, {true, false, 2, false, 1}, {false, true, 1, true, 2},
      {true, true, 1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.active << c.enabled << c.state << c.glow);
    EXPECT_EQ(lv::TitleButtonPaintMode(c.active, c.enabled, c.state, c.glow), c.mode);
  }
  // With the second argument true, state 2 is painted as 0; with false it stays 2.
  EXPECT_EQ(lv::TitleButtonPaintState(2, false), 2);
  EXPECT_EQ(lv::TitleButtonPaintState(2, true), 0);
}

TEST(TitleButtonGeometryTest, MdiChildButtonsSitInTheLastMenuLine) {
  lv::MdiButtonInput in;
  in.FrameWidth = 500;
  in.BorderWidth = 4;
  in.TopBorder = 4;
  in.CaptionHeight = 22;
  in.MenuLineHeight = 19;
  in.MenuLineCount = 2;
  in.Width = 16;
  in.Height = 14;
  const auto r = lv::LayOutMdiButtons(in);
  // Top border 4 and caption 22, then (19 - 14) / 2 = 2 to centre in a menu line, plus 19 to reach
  // the second and last line.
  const int y = 4 + 22 + (19 - 14) / 2 + 19;
  // From the right edge at 500 - 4 = 496 the buttons step left by 17, their 16-pixel width plus 1,
  // with close rightmost.
  EXPECT_EQ(r.Min, RectOfSize(496 - 51, y, 16, 14));
  EXPECT_EQ(r.Restore, RectOfSize(496 - 34, y, 16, 14));
  EXPECT_EQ(r.Close, RectOfSize(496 - 17, y, 16, 14));
}

// ---- The glow's fade.

std::vector<int> Ticks(lv::GlowFade& fade, int n, bool* ended = nullptr) {
  // Collects each tick's Alpha and sets *ended if any tick reported Ended.
  std::vector<int> alphas;
  for (int i = 0; i < n; ++i) {
    const auto step = lv::GlowFadeTick(fade);
    alphas.push_back(step.Alpha);
    if (ended != nullptr && step.Ended) *ended = true;
  }
  return alphas;
}

TEST(TitleButtonGeometryTest, HoveredGlowRisesInTenStepsAndFallsInTen) {
  // The step is 255 / 10 = 25 rounded down, all of 255 for a single level, and 0 for zero or
  // negative levels.
  EXPECT_EQ(lv::GlowLevelStep(10), 25);
  EXPECT_EQ(lv::GlowLevelStep(1), 255);
  EXPECT_EQ(lv::GlowLevelStep(-1), 0);
  EXPECT_EQ(lv::GlowLevelStep(0), 0);

  lv::GlowFade fade;
  auto step = lv::StartGlowFade(fade, false, 1, 10, true);
  EXPECT_EQ(step.Alpha, 25);
  EXPECT_TRUE(fade.Running);
  // While rising, alpha is level times 25 up to level 9, and the tenth level shows 255.
  EXPECT_EQ(Ticks(fade, 9), (std::vector<int>{50, 75, 100, 125, 150, 175, 200, 225, 255}));
  step = lv::GlowFadeTick(fade);  // full: the timer only watches the mouse
  EXPECT_EQ(step.Alpha, -1);
  EXPECT_TRUE(step.CheckMouseLeave);
  EXPECT_EQ(fade.Level, 10);

  step = lv::StartGlowFade(fade, true, 0, 10, false);
  EXPECT_EQ(step.Alpha, -1);
  bool ended = false;
  // The fall from level 10 starts at 10 x 25 = 250, and only the tick after the one that shows 25
  // reports Ended.
  EXPECT_EQ(Ticks(fade, 10, &ended), (std::vector<int>{250, 225, 200, 175, 150, 125, 100, 75, 50, 25}));
  EXPECT_FALSE(ended);
  step = lv::GlowFadeTick(fade);
  EXPECT_TRUE(step.Ended);
  EXPECT_EQ(fade.State, -1);
  EXPECT_FALSE(fade.Running);
  EXPECT_EQ(lv::GlowFadeTick(fade).Alpha, -1);  // a stopped timer does nothing
}

TEST(TitleButtonGeometryTest, PressedGlowShowsAtFullStrength) {
  lv::GlowFade fresh;
  // Pressing with one step shows 255 at once, so no timer runs.
  auto step = lv::StartGlowFade(fresh, false, 2, 1, true);
  EXPECT_EQ(step.Alpha, 255);  // at once, without ticking
  EXPECT_FALSE(fresh.Running);

  lv::GlowFade hovered;
  lv::StartGlowFade(hovered, false, 1, 10, true);
  Ticks(hovered, 3);
  // Changing from hover to pressed in mid-fade asks for the picture to be rebuilt.
  step = lv::StartGlowFade(hovered, true, 2, 1, true);
  EXPECT_TRUE(step.Rebuild);  // the pressed picture is drawn anew
  step = lv::GlowFadeTick(hovered);
  EXPECT_EQ(step.Alpha, 255);  // ... and reaches full strength on the next tick

  lv::GlowFade same;
  lv::StartGlowFade(same, false, 1, 10, true);
  EXPECT_EQ(lv::SetGlowFadeState(same, 1, true).Alpha, -1);  // the state shown: nothing
}

// ---- Glow windows.

TEST(TitleButtonGeometryTest, ControlGlowIsPlacedByTheMaskMarginsAndCutToTheVisiblePart) {
  // The last argument, 2, is taken off each margin: the picture starts 10 - 2 = 8 left of and 8 -
  // 2 = 6 above the control.
  const PixelRect control = RectOfSize(100, 50, 60, 20);
  const PixelRect margins{10, 8, 12, 6};
  struct Case {
    const char* name;
    PixelRect visible;
    PixelRect window;
    int cutLeft, cutTop, cutRight, cutBottom;
  };
  // Whole picture: 60 + 22 - 4 = 78 by 20 + 14 - 4 = 30, at (100 + 2 - 10, 50 + 2 - 8).
  const Case cases[] = {
      {"fully visible", {0, 0, 60, 20}, RectOfSize(92, 44, 78, 30), 0, 0, 0, 0},
      {"5 rows scrolled out at the top", {0, 5, 60, 20}, RectOfSize(92, 44 + 11, 78, 30 - 11), 0, 8 + 5 - 2, 0, 0},
      {"20 columns hidden at the right", {0, 0, 40, 20}, RectOfSize(92, 44, 78 - 30, 30), 0, 0, 60 + 12 - 40 - 2, 0},
      {"10 columns hidden at the left", {10, 0, 60, 20}, RectOfSize(92 + 18, 44, 78 - 18, 30), 10 + 10 - 2, 0, 0, 0},
  };
  // Hidden parts cut the window. 5 rows out at the top move it down by 8 + 5 - 2 = 11, and 10
  // columns out at the left move it right by 10 + 10 - 2 = 18. 20 columns out at the right take 60
  // + 12 - 40 - 2 = 30 off its width. The picture's own size stays 78 x 30.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto p = lv::PlaceControlGlow(control, c.visible, margins, 2);
    EXPECT_EQ(p.PictureWidth, 78);
    EXPECT_EQ(p.PictureHeight, 30);
    EXPECT_EQ(p.Window, c.window);
    EXPECT_EQ(p.CutLeft, c.cutLeft);
    EXPECT_EQ(p.CutTop, c.cutTop);
    EXPECT_EQ(p.CutRight, c.cutRight);
    EXPECT_EQ(p.CutBottom, c.cutBottom);
  }
}

TEST(TitleButtonGeometryTest, ButtonGlowTakesTheGlowMasksSizeUpAndLeftByItsMargin) {
  const PixelRect owner = RectOfSize(200, 100, 640, 480);
  const PixelRect button{300, 5, 325, 26};
  // The button, at (300, 5) to (325, 26) in an owner at (200, 100), is 25 x 21 at (500, 105) on
  // screen. A 40 x 30 glow with margin 6 starts 6 up and 6 left, at (494, 99). A zero margin or a
  // zero glow size gives the button's own rectangle.
  EXPECT_EQ(lv::TitleButtonGlowRect(owner, button, 6, 40, 30), RectOfSize(494, 99, 40, 30));
  EXPECT_EQ(lv::TitleButtonGlowRect(owner, button, 0, 40, 30), RectOfSize(500, 105, 25, 21));
  EXPECT_EQ(lv::TitleButtonGlowRect(owner, button, 6, 0, 0), RectOfSize(500, 105, 25, 21));
  // A 25 x 30 glow, no wider than the button, leaves the rectangle as it is; a 35 x 31 one is
  // centred on it, 5 out on each side.
  EXPECT_EQ(lv::CentreGlowRect(RectOfSize(500, 105, 25, 21), 25, 30), RectOfSize(500, 105, 25, 21));
  EXPECT_EQ(lv::CentreGlowRect(RectOfSize(500, 105, 25, 21), 35, 31), PixelRect(495, 100, 530, 131));
}

// A two-state 8 x 4 picture of a title button without alpha of its own: its
// corners are the key colour, its body grey (state 0) or blue (state 1).
lv::TsMaskData PlainButtonMask(std::uint32_t keyAlpha) {
  auto image = std::make_shared<lv::Bitmap32>(16, 4);
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 4; ++y) {
      // A corner is column 0 or 7 of either 8-column state, in row 0 or 3; keyAlpha is or-ed into
      // the key colour so that both a zero and a full alpha byte are tried.
      const bool corner = (x % 8 == 0 || x % 8 == 7) && (y == 0 || y == 3);
      image->SetPixel(x, y, corner ? lv::KeyPixel | keyAlpha : x < 8 ? lv::MakePixel(90, 90, 90, 0)
                                                                     : lv::MakePixel(200, 40, 10, 0));
    }
  lv::TsMaskData m;
  m.OwnImage = image;
  m.MaskRect = image->Bounds();
  // ImageCount 2 splits the 16 columns into two 8-column states.
  m.ImageCount = 2;
  m.MaskType = 0;
  return m;
}

TEST(TitleButtonGeometryTest, GlowPictureOfAPlainMaskIsOpaqueExceptItsKeyColour) {
  // Both key alphas and both border kinds must give the same see-through corners. State 1 is
  // painted, so the sampled body pixel holds the second state's colour, with alpha 255 unless the
  // extended border leaves it at 0.
  for (const std::uint32_t keyAlpha : {0u, 0xFF000000u}) {
    const auto mask = PlainButtonMask(keyAlpha);
    for (const bool extBorder : {false, true}) {
      SCOPED_TRACE(testing::Message() << "key alpha " << keyAlpha << ", extended border " << extBorder);
      lv::Bitmap32 image(8, 4);
      lv::PrepareTitleButtonGlowImage(image, true);
      lv::PaintMaskStateFrame(image, 0, 0, 1, lv::TParentCacheRef{}, mask, 1);
      lv::FinishTitleButtonGlowImage(image, true, extBorder);
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{7, 0}, std::pair{0, 3}, std::pair{7, 3}})
        EXPECT_EQ(image.Pixel(x, y), 0u) << x << "," << y;  // see-through, no key colour left
      EXPECT_EQ(image.Pixel(3, 2), lv::MakePixel(200, 40, 10, extBorder ? 0 : 255));
    }
  }
}

TEST(TitleButtonGeometryTest, GlowPictureOfAMaskedImageKeepsItsCoverage) {
  // Type 1: the image's lower half weighs each pixel (0 the image alone, 255 nothing).
  auto image = std::make_shared<lv::Bitmap32>(4, 4);
  // Row 2 marks column 0 as not covered and the others as covered, and row 3 covers all. The 4 x 2
  // glow takes the upper half, so (0, 0) ends transparent black while (1, 0) keeps the image's 100
  // at full alpha.
  image->Fill(lv::MakePixel(100, 100, 100, 0));
  for (int x = 0; x < 4; ++x) {
    image->SetPixel(x, 2, lv::MakePixel(0, 0, x == 0 ? 255 : 0, 255));
    image->SetPixel(x, 3, lv::MakePixel(0, 0, 0, 255));
  }
  lv::TsMaskData m;
  m.OwnImage = image;
  m.MaskRect = image->Bounds();
  m.ImageCount = 1;
  m.MaskType = 1;
  lv::Bitmap32 glow(4, 2);
  lv::PrepareTitleButtonGlowImage(glow, false);
  lv::PaintMaskStateFrame(glow, 0, 0, 0, lv::TParentCacheRef{}, m, 1);
  lv::FinishTitleButtonGlowImage(glow, false, false);
  EXPECT_EQ(glow.Pixel(0, 0), 0u);  // not covered: transparent black
  EXPECT_EQ(lv::PixelA(glow.Pixel(1, 0)), 255u);
  EXPECT_EQ(lv::PixelR(glow.Pixel(1, 0)), 100u);
}

}  // namespace
