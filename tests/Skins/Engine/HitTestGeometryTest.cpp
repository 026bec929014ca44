/*
 * Checks the non-client hit testing of skinned forms against hand-built frames. FormFrame fills a
 * HitTestFrame for each border style with fixed metrics. The tests pass it, sometimes altered
 * field by field, to NcHitTestFrame, TitleButtonAtPoint and TitleButtonHitCode, and compare the
 * hit code and hot-change answer for chosen points. Most points sit a pixel either side of a
 * boundary derived from the frame's numbers, so a one-pixel shift in a rule fails a case. The last
 * test checks how SizeOutline clamps a dragged outline to a minimum size.
 */
#include "HitTestGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lv;

// A 300 x 200 form with the frame of its border style, metrics as a system
// with 4-pixel sizing frames, 3-pixel dialog frames, a 19-pixel caption and a
// 15-pixel small caption would give, and its title buttons laid out from the
// right as the last paint left them (25 x 18, 2 pixels apart).
enum class Style { Sizeable, Single, Dialog, ToolWindow, SizeToolWin };

HitTestFrame FormFrame(Style style) {
  HitTestFrame f;
  f.Width = 300;
  f.Height = 200;
  // Sizeable and sizeable tool window are the two sizing styles and get 4-pixel borders; the other
  // three get 3.
  const bool sizing = style == Style::Sizeable || style == Style::SizeToolWin;
  const bool tool = style == Style::ToolWindow || style == Style::SizeToolWin;
  f.SizingFrame = sizing;
  f.FrameBorder = f.TopBorder = f.TopBorderExt = sizing ? 4 : 3;
  // Tool styles get the 15-pixel small caption, so their caption band ends at row 3 + 15 = 18
  // instead of 4 + 19 = 23.
  f.SysCaption = f.CaptionHeight = tool ? 15 : 19;
  f.VisibleClose = true;
  // Only sizeable and single forms show and enable maximise and minimise; dialogs and tool windows
  // keep close alone.
  f.VisibleMax = f.VisibleMin = f.EnabledMax = f.EnabledMin =
      style == Style::Sizeable || style == Style::Single;
  f.IconRect = tool || style == Style::Dialog ? PixelRect{} : RectOfSize(f.FrameBorder + 2, 5, 16, 16);
  // Buttons are placed leftward from Width - FrameBorder - 2, each 25 wide with a 27-pixel step.
  // For a sizeable form x starts at 294, giving close 269..294, maximise 242..267 and minimise
  // 215..240, so x 268 falls in the gap between two buttons.
  int x = f.Width - f.FrameBorder - 2;
  for (PixelRect* r : {&f.CloseRect, &f.MaxRect, &f.MinRect}) {
    *r = RectOfSize(x - 25, 3, 25, 18);
    x -= 27;
  }
  // Both rects are cleared together because VisibleMin equals VisibleMax in every style here;
  // close has already taken its place at the right.
  if (!f.VisibleMax) f.MaxRect = f.MinRect = {};
  return f;
}

const char* StyleName(Style s) {
  switch (s) {
    case Style::Sizeable: return "sizeable";
    case Style::Single: return "single";
    case Style::Dialog: return "dialog";
    case Style::ToolWindow: return "tool window";
    case Style::SizeToolWin: return "sizeable tool window";
  }
  // Reached only for a value outside the enumeration, so a failure message stays printable.
  return "?";
}

TEST(HitTestGeometry, PointsOfEachBorderStyle) {
  struct Case {
    Style style;
    FramePoint point;
    int code;
    THotChange hot;
    // Compared only when hot is Set: -1 on a sizing border, 0 on the client, the button's own code
    // on a button.
    int hotCode;
  };
  const auto K = THotChange::Keep;
  const auto S = THotChange::Set;
  // A sizeable caption band ends at row 4 + 19 = 23, so 23 is its menu row and 24 client. Single
  // forms start x at 295, putting close at 270..295 and minimise at 216..241, hence 281 and 228. A
  // tool window's band ends at 18.
  const Case cases[] = {
      // Sizeable: buttons, caption, icon, every border and corner, client.
      {Style::Sizeable, {280, 10}, htClose, S, htClose},
      {Style::Sizeable, {253, 10}, htMaxButton, S, htMaxButton},
      {Style::Sizeable, {226, 10}, htMinButton, S, htMinButton},
      {Style::Sizeable, {150, 10}, htCaption, K, 0},
      {Style::Sizeable, {10, 10}, htSysMenu, K, 0},
      {Style::Sizeable, {150, 1}, htTop, S, -1},
      {Style::Sizeable, {0, 0}, htTopLeft, S, -1},
      {Style::Sizeable, {299, 0}, htTopRight, S, -1},
      {Style::Sizeable, {1, 100}, htLeft, S, -1},
      {Style::Sizeable, {297, 100}, htRight, S, -1},
      {Style::Sizeable, {296, 100}, htClient, S, 0},
      {Style::Sizeable, {150, 197}, htBottom, S, -1},
      {Style::Sizeable, {150, 196}, htClient, S, 0},
      {Style::Sizeable, {0, 199}, htBottomLeft, S, -1},
      {Style::Sizeable, {299, 199}, htBottomRight, S, -1},
      {Style::Sizeable, {150, 100}, htClient, S, 0},
      // The gap between two buttons is caption.
      {Style::Sizeable, {268, 10}, htCaption, K, 0},
      // The last line of the caption band counts as the menu line.
      {Style::Sizeable, {150, 23}, htMenu, K, 0},
      {Style::Sizeable, {150, 24}, htClient, S, 0},
      // Single: no sizing borders, the same buttons.
      {Style::Single, {1, 100}, htClient, S, 0},
      {Style::Single, {150, 199}, htClient, S, 0},
      {Style::Single, {0, 0}, htCaption, K, 0},
      {Style::Single, {281, 10}, htClose, S, htClose},
      {Style::Single, {228, 10}, htMinButton, S, htMinButton},
      {Style::Single, {10, 10}, htSysMenu, K, 0},
      // Dialog: close alone, no icon.
      {Style::Dialog, {281, 10}, htClose, S, htClose},
      {Style::Dialog, {254, 10}, htCaption, K, 0},
      {Style::Dialog, {10, 10}, htCaption, K, 0},
      // Tool windows: the small caption.
      {Style::ToolWindow, {281, 10}, htClose, S, htClose},
      {Style::ToolWindow, {150, 17}, htCaption, K, 0},
      {Style::ToolWindow, {150, 18}, htMenu, K, 0},
      {Style::ToolWindow, {150, 19}, htClient, S, 0},
      {Style::SizeToolWin, {280, 10}, htClose, S, htClose},
      {Style::SizeToolWin, {150, 2}, htTop, S, -1},
      {Style::SizeToolWin, {298, 199}, htBottomRight, S, -1},
      {Style::SizeToolWin, {150, 100}, htClient, S, 0},
  };
  for (const auto& c : cases) {
    const NcHitAnswer a = NcHitTestFrame(FormFrame(c.style), c.point);
    // Names style and point in each failure message, since one test runs every case.
    const std::string where = std::string(StyleName(c.style)) + " at " + std::to_string(c.point.X) + "," +
                              std::to_string(c.point.Y);
    EXPECT_EQ(a.Code, c.code) << where;
    EXPECT_EQ(a.Hot, c.hot) << where;
    // With Keep the answer leaves the hot element as it was, so HotCode carries nothing to
    // compare.
    if (c.hot == THotChange::Set) {
      EXPECT_EQ(a.HotCode, c.hotCode) << where;
    }
  }
}

TEST(HitTestGeometry, MaximisedAndExtendedBorderFormsHaveNoSizingBorders) {
  HitTestFrame f = FormFrame(Style::Sizeable);
  // A maximised form keeps its caption but loses its borders, so the top row answers caption
  // rather than top.
  f.Maximized = true;
  EXPECT_EQ(NcHitTestFrame(f, {1, 100}).Code, htClient);
  EXPECT_EQ(NcHitTestFrame(f, {150, 1}).Code, htCaption);

  HitTestFrame e = FormFrame(Style::Sizeable);
  // ExtBorder drops the sizing borders too, and TitleButtonAtPoint then finds no button, answering
  // ordinal 0.
  e.ExtBorder = true;
  EXPECT_EQ(NcHitTestFrame(e, {1, 100}).Code, htClient);
  // The extended border's window answers for the title buttons.
  EXPECT_EQ(TitleButtonAtPoint(e, {280, 10}), 0);
  EXPECT_EQ(NcHitTestFrame(e, {280, 10}).Code, htCaption);
}

// Which command each title button stands for, by the system menu's state.
TEST(HitTestGeometry, ButtonCodesFollowTheSystemMenu) {
  struct Case {
    const char* what;
    bool visibleMax, visibleMin, enabledMax, enabledMin, enabledRestore, help, iconic;
    int codes[4];  // ordinals 1 to 4
  };
  // Ordinals 1 to 4 are close, maximise, minimise and help, with hidden ones closing up: help
  // alone takes ordinal 2. A shown but disabled maximise or minimise answers caption, and an
  // ordinal past the shown buttons answers client. The restore state enables maximise on a
  // maximised form and minimise on an iconic one.
  const Case cases[] = {
      {"all enabled", true, true, true, true, false, false, false, {htClose, htMaxButton, htMinButton, htClient}},
      {"with help", true, true, true, true, false, true, false, {htClose, htMaxButton, htMinButton, htHelp}},
      {"help alone", false, false, false, false, false, true, false, {htClose, htHelp, htClient, htClient}},
      {"minimise and help", false, true, false, true, false, true, false, {htClose, htMinButton, htHelp, htClient}},
      {"maximise disabled", true, true, false, true, false, false, false, {htClose, htCaption, htMinButton, htClient}},
      {"maximised, restore enabled", true, true, false, true, true, false, false,
       {htClose, htMaxButton, htMinButton, htClient}},
      {"iconic, restore enabled", true, true, false, false, true, false, true,
       {htClose, htCaption, htMinButton, htClient}},
      {"minimise disabled", true, true, true, false, false, false, false, {htClose, htMaxButton, htCaption, htClient}},
      {"iconic without minimise", false, false, false, false, false, false, true,
       {htClose, htCaption, htClient, htClient}},
  };
  for (const auto& c : cases) {
    HitTestFrame f;
    f.VisibleClose = true;
    f.VisibleMax = c.visibleMax;
    f.VisibleMin = c.visibleMin;
    f.EnabledMax = c.enabledMax;
    f.EnabledMin = c.enabledMin;
    f.EnabledRestore = c.enabledRestore;
    f.HelpButton = c.help;
    f.Iconic = c.iconic;
    for (int ordinal = 1; ordinal <= 4; ++ordinal)
      EXPECT_EQ(TitleButtonHitCode(f, ordinal), c.codes[ordinal - 1]) << c.what << ", button " << ordinal;
  }
  HitTestFrame noClose;
  noClose.VisibleMax = true;
  // Without a visible close, ordinal 1 is the first user button even though maximise is visible.
  noClose.UserButtons.resize(1);
  EXPECT_EQ(TitleButtonHitCode(noClose, 1), htUserButton) << "without close the ordinals are user buttons";
}

TEST(HitTestGeometry, UserButtons) {
  HitTestFrame f = FormFrame(Style::Sizeable);
  // Left of the minimise button: a hidden one, an enabled one, a disabled one.
  f.UserButtons = {{RectOfSize(150, 3, 20, 18), false, true},
                   {RectOfSize(170, 3, 20, 18), true, true},
                   {RectOfSize(120, 3, 20, 18), true, false}};
  // Ordinal 5 is the second user button, with the hidden first one keeping 4. Its code is
  // htUserButton plus its index 1 in UserButtons.
  EXPECT_EQ(TitleButtonAtPoint(f, {175, 10}), 5) << "the hidden button still takes its ordinal";
  const NcHitAnswer enabled = NcHitTestFrame(f, {175, 10});
  EXPECT_EQ(enabled.Code, htUserButton + 1);
  EXPECT_EQ(enabled.HotCode, htUserButton + 1);
  EXPECT_EQ(NcHitTestFrame(f, {155, 10}).Code, htCaption) << "a hidden button is not hit";
  // The disabled button is found by point and its code is client, while the full hit test expects
  // caption there.
  EXPECT_EQ(TitleButtonHitCode(f, TitleButtonAtPoint(f, {125, 10})), htClient);
  EXPECT_EQ(NcHitTestFrame(f, {125, 10}).Code, htCaption) << "a disabled button leaves the caption";

  // A user button lying over the close button wins over it.
  f.UserButtons = {{RectOfSize(270, 3, 20, 18), true, true}};
  // The user button spans 270..290 inside close's 269..294, so 280 hits it and 292 reaches only
  // close.
  EXPECT_EQ(NcHitTestFrame(f, {280, 10}).Code, htUserButton);
  EXPECT_EQ(NcHitTestFrame(f, {292, 10}).Code, htClose);
}

TEST(HitTestGeometry, MenuLineAndMdiChildButtons) {
  HitTestFrame f = FormFrame(Style::Sizeable);
  // One 18-pixel menu line below the 23-row caption band spans rows 24 to 41. So 30 is menu, with
  // hot Set unlike the caption band's last row, and 42 is client.
  f.MenuLineHeight = 18;
  f.MenuLineCount = 1;
  EXPECT_EQ(NcHitTestFrame(f, {150, 30}).Code, htMenu);
  EXPECT_EQ(NcHitTestFrame(f, {150, 30}).Hot, THotChange::Set);
  EXPECT_EQ(NcHitTestFrame(f, {150, 42}).Code, htClient);

  f.MdiButtonsShown = true;
  f.MdiButtonOffset = {10, 20};  // cache coordinates of an extended border
  // Less the offset, minimise covers 230..246 by rows 27..41, restore 247..263 and close 264..280.
  // So 232, 250 and 266 each hit one button, and 100 stays on the menu.
  f.MdiMinRect = RectOfSize(240, 47, 16, 14);
  f.MdiRestoreRect = RectOfSize(257, 47, 16, 14);
  f.MdiCloseRect = RectOfSize(274, 47, 16, 14);
  const struct {
    FramePoint p;
    int code;
  } points[] = {{{232, 30}, htMdiMinimize}, {{250, 30}, htMdiRestore}, {{266, 30}, htMdiClose}, {{100, 30}, htMenu}};
  for (const auto& c : points) {
    const NcHitAnswer a = NcHitTestFrame(f, c.p);
    EXPECT_EQ(a.Code, c.code) << c.p.X;
    EXPECT_EQ(a.HotCode, c.code) << c.p.X;
  }
}

TEST(HitTestGeometry, SizeGripCorner) {
  HitTestFrame f = FormFrame(Style::Sizeable);
  f.GripArea = true;
  f.GripImageValid = true;
  // The grip takes points past the origin on both axes: 285,185 sizes the form, while a point on
  // the origin's own column or row stays client.
  f.GripOrigin = {280, 180};
  EXPECT_EQ(NcHitTestFrame(f, {285, 185}).Code, htBottomRight);
  EXPECT_EQ(NcHitTestFrame(f, {280, 185}).Code, htClient);
  EXPECT_EQ(NcHitTestFrame(f, {285, 180}).Code, htClient);
  f.GripImageValid = false;
  EXPECT_EQ(NcHitTestFrame(f, {285, 185}).Code, htClient) << "no grip without the skin's grip image";
}

// Without the size grip, the corner box between both skinned scroll bars is
// the grip: a point in it past the grip image's corner sizes the form.
TEST(HitTestGeometry, TheCornerBetweenTheSkinnedScrollBarsSizesTheForm) {
  HitTestFrame f = FormFrame(Style::Sizeable);
  f.GripImageValid = true;
  f.GripOrigin = {280, 180};
  f.ScrollCorner = true;
  // The grip image's corner 280,180 bounds the area from above-left, and the box's exclusive edges
  // 294,194 bound it from below-right. So 281,178 is above the corner, 270,185 is left of the box
  // and 285,194 is on its bottom edge, all client.
  f.ScrollCornerBox = PixelRect{276, 176, 294, 194};
  const struct {
    FramePoint p;
    int code;
  } points[] = {{{285, 185}, htBottomRight}, {{293, 193}, htBottomRight}, {{281, 178}, htClient},
                {{270, 185}, htClient},      {{285, 194}, htClient}};
  for (const auto& c : points) EXPECT_EQ(NcHitTestFrame(f, c.p).Code, c.code) << c.p.X << "," << c.p.Y;
  f.ScrollCorner = false;
  EXPECT_EQ(NcHitTestFrame(f, {285, 185}).Code, htClient) << "no corner without both bars";
}

TEST(HitTestGeometry, OutlineSizingKeepsTheMinimumSize) {
  // The outline never gets narrower than 150 or lower than 100. Dragging the top down by 150 stops
  // at 300 - 100 = 200, and dragging the left right by 300 stops at 400 - 150 = 250. Code 0 moves
  // the bottom-right corner, so -400,-400 stops at 250,200.
  const PixelRect form{100, 100, 400, 300};  // min 150 x 100
  struct Case {
    int code, dx, dy;
    PixelRect outline;
  };
  const Case cases[] = {
      {htTop, 0, -20, {100, 80, 400, 300}},
      {htTop, 0, 150, {100, 200, 400, 300}},
      {htLeft, 300, 0, {250, 100, 400, 300}},
      {htTopLeft, 500, 500, {250, 200, 400, 300}},
      {htTopLeft, -10, -20, {90, 80, 400, 300}},
      {htBottom, 0, -150, {100, 100, 400, 200}},
      {htRight, -250, 0, {100, 100, 250, 300}},
      {htTopRight, 10, -10, {100, 90, 410, 300}},
      {htBottomLeft, -10, 10, {90, 100, 400, 310}},
      {htBottomRight, 10, 20, {100, 100, 410, 320}},
      {0, -400, -400, {100, 100, 250, 200}},  // after a keyboard size: the bottom-right corner
  };
  for (const auto& c : cases)
    EXPECT_EQ(SizeOutline(form, form, c.code, c.dx, c.dy, 150, 100), c.outline) << c.code << " by " << c.dx << "," << c.dy;
}

}  // namespace
