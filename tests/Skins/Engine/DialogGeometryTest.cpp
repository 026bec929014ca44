/*
 * Tests the pure geometry and choice functions behind dialog skinning: which handler and skin
 * section a child control gets, the frame kind, the title-button masks and layout, the frame
 * cache's sizes, strips and caption area, hit testing and the system menu's items. Each test fills
 * plain input structs and compares the results with numbers worked out by hand, so no window or
 * skin is needed. Tables of cases run under SCOPED_TRACE so that a failing expectation names its
 * row.
 */
#include "DialogGeometry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using lv::PixelRect;
using H = lv::TDialogChildHandler;

// ---- The handler a child control gets.

struct ChildCase {
  // Row label shown by SCOPED_TRACE when an expectation of the row fails.
  const char* name;
  // Window class name, lower case as the rows pass it.
  const char* cls;
  std::uint32_t style, exStyle;
  bool visible;
  H handler;
  // Expected skin section; empty exactly where the expected handler is H::None.
  const char* section;
  // Expected ClearsSuppressPaint. The hidden edit row shows it can be true even when no handler is
  // chosen.
  bool clears;
};

TEST(DialogGeometryTest, ChildControlsGetTheHandlerOfTheirClassAndStyle) {
  // These are the values of WS_TABSTOP, WS_CHILD and WS_VISIBLE. Rows OR them into the type bits
  // to show that they change neither the handler nor the section.
  constexpr std::uint32_t tab = 0x10000, child = 0x40000000, visible = 0x10000000;
  // The low style bits carry each class's control type, as each row's name says; exStyle 0x20000
  // is WS_EX_STATICEDGE, which turns an icon static into an Edge handler with the EDIT section.
  const ChildCase cases[] = {
      {"text", "static", 0, 0, true, H::Static, "CHECKBOX", false},
      {"centred text", "static", 1 | child, 0, true, H::Static, "CHECKBOX", false},
      {"icon", "static", 3, 0, true, H::Icon, "CHECKBOX", false},
      {"bitmap", "static", 0xE, 0, true, H::Icon, "CHECKBOX", false},
      {"icon with a static edge", "static", 3, 0x20000, true, H::Edge, "EDIT", false},
      {"black frame", "static", 7, 0, true, H::Icon, "CHECKBOX", false},
      {"owner-drawn static", "static", 0xD, 0, true, H::None, "", false},
      {"grey rectangle", "static", 5, 0, true, H::None, "", false},
      {"white rectangle", "static", 6, 0, true, H::None, "", false},
      {"nested dialog", "#32770", child, 0, true, H::TransPanel, "CHECKBOX", false},
      {"framework panel", "tpanel", 0, 0, true, H::Panel, "CHECKBOX", false},
      {"silent panel", "tsilentpaintpanel", 0, 0, true, H::SilentPanel, "GROUPBOX", false},
      {"edit", "edit", visible, 0, true, H::Edit, "EDIT", true},
      {"hidden edit still lets the dialog paint", "edit", 0, 0, false, H::None, "", true},
      {"push button", "button", 0 | tab, 0, true, H::Button, "BUTTON", false},
      {"default button", "button", 1 | tab, 0, true, H::Button, "BUTTON", false},
      {"check box", "button", 2, 0, true, H::CheckBox, "CHECKBOX", false},
      {"auto check box, text left", "button", 3 | 0x20 | tab, 0, true, H::CheckBox, "CHECKBOX", false},
      {"radio", "button", 4, 0, true, H::CheckBox, "CHECKBOX", false},
      {"three-state", "button", 5, 0, true, H::CheckBox, "CHECKBOX", false},
      {"auto three-state", "button", 6, 0, true, H::CheckBox, "CHECKBOX", false},
      {"group box", "button", 7 | child, 0, true, H::GroupBox, "GROUPBOX", false},
      {"auto radio", "button", 9 | tab, 0, true, H::CheckBox, "CHECKBOX", false},
      // Types whose bits overlap a check box's or a group box's are buttons.
      {"push box", "button", 0xA, 0, true, H::Button, "BUTTON", false},
      {"owner-drawn button", "button", 0xB, 0, true, H::Button, "BUTTON", false},
      {"split button", "button", 0xC, 0, true, H::Button, "BUTTON", false},
      {"default split button", "button", 0xD, 0, true, H::Button, "BUTTON", false},
      {"command link", "button", 0xE, 0, true, H::Button, "BUTTON", false},
      {"default command link", "button", 0xF | tab, 0, true, H::Button, "BUTTON", false},
      {"image push button", "button", 0x40 | 0x80, 0, true, H::Button, "BUTTON", false},
      {"combo box", "combobox", 0, 0, true, H::ComboBox, "COMBOBOX", true},
      {"combo box's list", "combolbox", 0, 0, true, H::Edit, "COMBOBOX", true},
      {"extended combo box", "comboboxex32", 0, 0, true, H::ComboBox, "COMBOBOX", true},
      {"size grip", "scrollbar", 0x10, 0, true, H::Sizer, "CHECKBOX", false},
      {"scroll bar", "scrollbar", 1, 0, true, H::None, "", false},
      {"tab control", "systabcontrol32", 0, 0, true, H::TabControl, "PAGECONTROL", false},
      {"owner-drawn tab control", "systabcontrol32", 0x2000, 0, true, H::None, "", false},
      {"list view", "syslistview32", 0, 0, true, H::ListView, "EDIT", false},
      {"track bar", "msctls_trackbar32", 0, 0, true, H::Track, "TRACKBAR", false},
      {"list box", "listbox", 0, 0, true, H::Edit, "EDIT", true},
      {"link", "syslink", 0, 0, true, H::Link, "CHECKBOX", false},
      {"old link", "link window", 0, 0, true, H::Link, "CHECKBOX", false},
      {"wrapping tool bar", "toolbarwindow32", 0x200, 0, true, H::ToolBar, "BAR", false},
      {"tool bar", "toolbarwindow32", 0, 0, true, H::ToolBar, "CHECKBOX", false},
      {"tree view", "systreeview32", 0, 0, true, H::TreeView, "EDIT", false},
      {"folder browser", "shbrowseforfolder", 0, 0, true, H::TransPanel, "CHECKBOX", false},
      {"unknown class", "richedit20w", 0, 0, true, H::None, "", false},
  };
  for (const ChildCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each call is independent: the choice depends only on the four arguments.
    const lv::TDialogChildChoice choice = lv::ChooseDialogChildHandler(c.cls, c.style, c.exStyle, c.visible);
    EXPECT_EQ(choice.Handler, c.handler);
    EXPECT_EQ(choice.Section, c.section);
    EXPECT_EQ(choice.ClearsSuppressPaint, c.clears);
    // Every tabled class gets a zero spin offset; only the up-down control below gets one.
    EXPECT_EQ(choice.SpinButtonOffset, 0);
  }
  // The up-down gets an offset of 2, so its arrow buttons leave its two left columns to its
  // buddy's border.
  const lv::TDialogChildChoice spin = lv::ChooseDialogChildHandler("msctls_updown32", 0, 0, true);
  EXPECT_EQ(spin.Handler, H::Spin);
  EXPECT_EQ(spin.Section, "SPEEDBUTTON_SMALL");
  EXPECT_EQ(spin.SpinButtonOffset, 2);
}

// ---- Frame kind, masks and the row of title buttons.

TEST(DialogGeometryTest, FrameKindFollowsTheStyles) {
  // The rows show a popup with caption and modal frame is modal, a thick frame makes it standard,
  // a popup without caption is a popup even with the modal-frame bit, and a caption alone is
  // standard.
  struct Case {
    std::uint32_t style;
    int kind;
  } const cases[] = {
      {0x80000000u | 0x00C00000u | 0x80u, lv::dfkModal},     // a message box
      {0x80000000u | 0x00C00000u | 0x40000u, lv::dfkStandard},  // sizeable
      {0x80000000u | 0x00800000u, lv::dfkPopup},             // popup with a border only
      {0x80000000u | 0x80u, lv::dfkPopup},                   // captionless popup
      {0x00C00000u, lv::dfkStandard},                        // overlapped with caption
  };
  // std::hex makes a failure print the style as hex bits.
  for (const Case& c : cases) EXPECT_EQ(lv::DialogFrameKind(c.style), c.kind) << std::hex << c.style;
}

TEST(DialogGeometryTest, MasksFollowTheFrameKindAndWhatTheSkinHas) {
  // A skin with both the small (S) and the big (B) title icons.
  const std::set<std::string> all{"SICONCLOSE", "SICONMIN",   "SICONMAX",  "SICONHELP", "BICONCLOSE",
                                  "BICONMIN",   "BICONMAX",   "BICONHELP", "BICLOSEALONE"};
  // A skin with only the big icons, so every small lookup fails.
  const std::set<std::string> bigOnly{"BICONCLOSE", "BICONMIN", "BICONMAX", "BICONHELP", "BICLOSEALONE"};
  struct Case {
    const char* name;
    int kind;
    bool minOrMax;
    // Names the skin has; lookup answers -1 for any other name.
    const std::set<std::string>* skin;
    const char *close, *help;
    bool big;
  } const cases[] = {
      {"message box, small set", lv::dfkModal, false, &all, "SICONCLOSE", "SICONHELP", false},
      {"message box, skin without small set", lv::dfkModal, false, &bigOnly, "BICLOSEALONE", "BICONHELP", true},
      {"standard with boxes", lv::dfkStandard, true, &all, "BICONCLOSE", "BICONHELP", true},
      {"standard close alone", lv::dfkStandard, false, &all, "BICLOSEALONE", "BICONHELP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, int> index;
    int n = 0;
    // std::set iterates in sorted order, so each name gets a distinct index from 0 up.
    for (const std::string& name : *c.skin) index[name] = n++;
    // Stands in for the skin's image lookup that ChooseDialogButtonMasks is given.
    const auto lookup = [&](const std::string& name) {
      auto it = index.find(name);
      return it == index.end() ? -1 : it->second;
    };
    // Rows: a message box takes the small close and help when the skin has them and falls back to
    // BICLOSEALONE and BICONHELP otherwise; a standard frame takes BICONCLOSE with min or max
    // boxes and BICLOSEALONE without.
    const lv::TDialogButtonMasks m = lv::ChooseDialogButtonMasks(c.kind, c.minOrMax, lookup);
    EXPECT_EQ(m.Close, lookup(c.close));
    EXPECT_EQ(m.Help, lookup(c.help));
    EXPECT_EQ(m.CloseBig, c.big);
  }
  // A skin with no title images at all leaves every mask at -1.
  const auto none = [](const std::string&) { return -1; };
  const lv::TDialogButtonMasks empty = lv::ChooseDialogButtonMasks(lv::dfkModal, false, none);
  EXPECT_EQ(empty.Close, -1);
  EXPECT_EQ(empty.Min, -1);
}

TEST(DialogGeometryTest, ButtonsAreLaidOutFromTheRightAndMissingMasksKeepTheirRoom) {
  lv::TDialogButtonRowInput in;
  in.CacheWidth = 400;
  in.BiRight = 4;
  in.BorderWidth = 3;
  in.Gap = 2;
  in.Present = {true, true, true, true, false};
  in.Widths = {30, 25, 20, 18};
  in.CloseHasMask = true;
  in.HelpHasMask = true;
  auto row = lv::LayOutDialogButtons(in);
  // Close's right edge is CacheWidth - BiRight - BorderWidth: 400 - 4 - 3 = 393; its left is 393 -
  // 30 = 363.
  EXPECT_EQ(row[lv::dbClose].Right, 393);
  EXPECT_EQ(row[lv::dbClose].Left, 363);
  // Each next button ends Gap to the left of the previous: 363 - 2 = 361 for max, whose width is
  // 25.
  EXPECT_EQ(row[lv::dbMax].Right, 361);
  EXPECT_EQ(row[lv::dbMin].Left, 361 - 25 - 2 - 20);
  EXPECT_EQ(row[lv::dbHelp].Right, row[lv::dbMin].Left - 2);
  // The total width sums the four widths only, without gaps or borders: 93.
  EXPECT_EQ(lv::DialogButtonsWidth(in.Present, in.Widths), 30 + 25 + 20 + 18);

  // No close mask: the others start at the right; no help mask: no help.
  in.CloseHasMask = false;
  in.HelpHasMask = false;
  // Without a close mask the max button takes the right edge 393 that close had.
  row = lv::LayOutDialogButtons(in);
  EXPECT_FALSE(row[lv::dbClose].Placed);
  EXPECT_EQ(row[lv::dbMax].Right, 393);
  EXPECT_FALSE(row[lv::dbHelp].Placed);

  // Without a system menu nothing is placed and nothing takes room.
  in.Present.SysMenu = false;
  // SysMenu off hides every button and frees all their room.
  row = lv::LayOutDialogButtons(in);
  for (const auto& span : row) EXPECT_FALSE(span.Placed);
  EXPECT_EQ(lv::DialogButtonsWidth(in.Present, in.Widths), 0);
}

TEST(DialogGeometryTest, ButtonTopIsCentredOrAlignedToTheTop) {
  lv::TDialogButtonTopInput in;
  in.CaptionHeight = 24;
  in.ButtonHeight = 18;
  in.TopBorderExt = 4;
  // 5 equals (CaptionHeight + TopBorderExt - ButtonHeight) / 2 = (24 + 4 - 18) / 2.
  EXPECT_EQ(lv::DialogButtonTop(in), 5);
  in.Big = true;
  in.VAlign = 1;
  // A big button with VAlign 1 sits at the very top.
  EXPECT_EQ(lv::DialogButtonTop(in), 0);
  in.Help = true;  // help is always centred
  EXPECT_EQ(lv::DialogButtonTop(in), 5);
  in.Help = false;
  in.ExtBorder = true;
  in.MarginTop = 10;
  in.BiTop = 2;
  in.Zoomed = true;
  // In the extended border, zoomed, the top margin 10 and BiTop enter the result.
  EXPECT_EQ(lv::DialogButtonTop(in), 15);
}

// ---- The frame cache.

lv::TDialogFrameInput PlainDialog() {
  // Client 294 x 171 is the window less two borders of 3 across and less 26 of title plus 3 of
  // bottom border down.
  lv::TDialogFrameInput in;
  in.Width = 300;
  in.Height = 200;
  in.ClientWidth = 294;
  in.ClientHeight = 171;
  in.BorderWidth = in.SysBorderWidth = in.TopBorder = in.TopBorderExt = 3;
  in.CaptionHeight = 23;
  in.BiLeft = 2;
  return in;
}

TEST(DialogGeometryTest, FrameLayoutWithoutAndWithExtendedBorder) {
  lv::TDialogFrameInput in = PlainDialog();
  // X is the border 3; Y is caption 23 plus top border 3.
  EXPECT_EQ(lv::DialogClientOffsetX(in), 3);
  EXPECT_EQ(lv::DialogClientOffsetY(in), 26);
  EXPECT_EQ(lv::DialogTitleHeight(in), 26);
  EXPECT_EQ(lv::DialogCacheWidth(in), 300);
  EXPECT_EQ(lv::DialogCacheHeight(in), 200);
  EXPECT_EQ(lv::DialogFrameRect(in), (PixelRect{0, 0, 300, 200}));
  // A 16-pixel square icon, 5 in from the top-left corner.
  EXPECT_EQ(lv::DialogIconRect(in), (PixelRect{5, 5, 21, 21}));
  const PixelRect area = lv::DialogCaptionArea(in, true, 21);
  // The caption starts right of the icon at 25 and ends left of the 21 pixels of buttons and 6
  // more: 273.
  EXPECT_EQ(area, (PixelRect{25, 2, 300 - 21 - 6, 26}));
  // A 14-pixel text in the band 2..26 gets (24 - 14) / 2 = 5 above it: top 7, bottom 21.
  EXPECT_EQ(lv::CentreDialogCaption(area, 14), (PixelRect{25, 7, 273, 21}));
  // Without an icon the caption starts at 9.
  EXPECT_EQ(lv::DialogCaptionArea(in, false, 0).Left, 9);

  // Strips of the window: title band, left, bottom, right, all inside the cache.
  const auto strips = lv::DialogFrameStrips(in);
  EXPECT_EQ(strips[0].Height, 26);
  EXPECT_EQ(strips[1].Y, 26);
  EXPECT_EQ(strips[1].Y + strips[1].Height, 200);
  // Bottom and right strips start one border width in from the far edges (200 - 3, 300 - 3), and
  // since the cache is the window's size, source and target coincide.
  EXPECT_EQ(strips[2].Y, 197);
  EXPECT_EQ(strips[2].SourceY, 197);
  EXPECT_EQ(strips[3].X, 297);
  EXPECT_EQ(strips[3].SourceX, 297);

  in.ExtBorder = true;
  in.Margins = {10, 8, 12, 14};
  in.TopBorder = 0;
  in.ExtBorderExtra = 2;
  in.ExtTitleExtra = 5;
  // Width adds ExtBorderExtra on both sides (4) and the left and right margins (10 + 12).
  EXPECT_EQ(lv::DialogCacheWidth(in), 300 + 4 + 22);
  // Height adds ExtTitleExtra 5, ExtBorderExtra 2 once, and the top and bottom margins 8 + 14.
  EXPECT_EQ(lv::DialogCacheHeight(in), 200 + 5 + 2 + 22);
  EXPECT_EQ(lv::DialogClientOffsetX(in), 3 + 2 + 10);
  EXPECT_EQ(lv::DialogClientOffsetY(in), 26 + 8 + 5);
  // With TopBorder 0 the title ends at caption 23 plus the top margin 8.
  EXPECT_EQ(lv::DialogTitleBottom(in), 23 + 8);
  // The frame is the cache inset by the margins: 326 x 229 less 10, 8, 12, 14.
  EXPECT_EQ(lv::DialogFrameRect(in), (PixelRect{10, 8, 326 - 12, 229 - 14}));
  in.Iconic = true;
  // An iconic dialog takes none of the extended width.
  EXPECT_EQ(lv::DialogCacheWidth(in), 300);
  // An iconic frame's bottom is built from the title bottom 31 plus one, less the bottom margin.
  EXPECT_EQ(lv::DialogFrameRect(in).Bottom, 31 + 1 - 14);
}

TEST(DialogGeometryTest, CaptionHeightAndEmptyCaption) {
  // Rows: a zero skin height falls back to the system's 23, a set one wins, no caption gives 0
  // whatever the skin says, and the second flag brings back 23 without a caption.
  EXPECT_EQ(lv::DialogCaptionHeight(true, false, 0, 23), 23);
  EXPECT_EQ(lv::DialogCaptionHeight(true, false, 30, 23), 30);
  EXPECT_EQ(lv::DialogCaptionHeight(false, false, 30, 23), 0);
  EXPECT_EQ(lv::DialogCaptionHeight(false, true, 0, 23), 23);
  lv::TDialogFrameInput in = PlainDialog();
  in.CaptionHeight = 0;
  EXPECT_TRUE(lv::DialogCaptionArea(in, true, 0).IsEmpty());
  in = PlainDialog();
  in.Width = 40;  // the buttons take all the room
  // 63 pixels of buttons in a 40-wide window leave no caption room, so the area is empty, not
  // inverted.
  EXPECT_TRUE(lv::DialogCaptionArea(in, true, 63).IsEmpty());
  // Centring an empty area keeps it empty.
  EXPECT_TRUE(lv::CentreDialogCaption({}, 14).IsEmpty());
}

// ---- Hit testing.

lv::TDialogHitInput HitDialog() {
  // The button spans touch (270-295, 245-270, 220-245); which button owns a shared edge is left to
  // DialogHitTest.
  lv::TDialogHitInput in;
  in.Width = 300;
  in.Height = 200;
  in.CaptionHeight = 23;
  in.TopBorderExt = 3;
  in.BorderWidth = 3;
  in.CloseHeight = 19;  // band 3..22
  in.Present = {true, true, true, false, false};
  in.CanMaximize = true;
  in.CanMinimize = true;
  in.Buttons[lv::dbClose] = {true, 270, 295};
  in.Buttons[lv::dbMax] = {true, 245, 270};
  in.Buttons[lv::dbMin] = {true, 220, 245};
  return in;
}

// Codes are the Win32 hit-test values: 3 HTSYSMENU, 20 HTCLOSE, 9 HTMAXBUTTON, 8 HTMINBUTTON, 2
// HTCAPTION, 0 HTNOWHERE, -1 HTERROR.
TEST(DialogGeometryTest, HitTestFindsIconButtonsAndCaption) {
  struct Case {
    const char* name;
    int x, y;
    bool canMax, canMin, zoomed;
    int code;
    bool setsHot;
    int hot;
  } const cases[] = {
      {"icon area", 10, 10, true, true, false, 3, true, 3},
      {"close", 280, 10, true, true, false, 20, true, 20},
      {"maximize", 250, 10, true, true, false, 9, true, 9},
      {"maximize that cannot", 250, 10, false, true, false, 2, true, 2},
      {"minimize", 230, 22, true, true, false, 8, true, 8},
      {"minimize that cannot", 230, 10, true, false, false, 2, true, 2},
      {"caption", 100, 10, true, true, false, 2, false, 0},
      {"above the band", 100, 2, true, true, false, 0, false, 0},
      {"client", 100, 100, true, true, false, 0, false, 0},
      {"zoomed outer edge", 299, 100, true, true, true, -1, true, 0},
      {"zoomed inside", 100, 100, true, true, true, 0, false, 0},
  };
  // A button that cannot act answers HTCAPTION; y 22 still lies in the band 3..22, y 2 above it
  // does not; a zoomed dialog's outer edge answers HTERROR and sets the hot item to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lv::TDialogHitInput in = HitDialog();
    in.X = c.x;
    in.Y = c.y;
    in.CanMaximize = c.canMax;
    in.CanMinimize = c.canMin;
    in.Zoomed = c.zoomed;
    const lv::TDialogHit hit = lv::DialogHitTest(in);
    EXPECT_EQ(hit.Code, c.code);
    EXPECT_EQ(hit.SetsHot, c.setsHot);
    if (c.setsHot) {
      EXPECT_EQ(hit.Hot, c.hot);
    }
  }
  // A dialog without a caption has no title band.
  lv::TDialogHitInput in = HitDialog();
  // With no caption the icon's place is no longer HTSYSMENU.
  in.CaptionHeight = 0;
  in.X = 10;
  in.Y = 5;
  EXPECT_EQ(lv::DialogHitTest(in).Code, 0);
}

// ---- The system menu.

TEST(DialogGeometryTest, SystemMenuItemsFitTheStyle) {
  lv::TDialogWindowState box;  // a message box
  // A modal frame's menu shows only Move and Close, not Size, Restore, Minimize or Maximize.
  box.FrameKind = lv::dfkModal;
  box.SysMenu = true;
  auto items = lv::DialogSystemMenuItems(box);
  EXPECT_TRUE(items.Visible[lv::dmiClose]);
  EXPECT_TRUE(items.Visible[lv::dmiMove]);
  EXPECT_FALSE(items.Visible[lv::dmiSize]);
  EXPECT_FALSE(items.Visible[lv::dmiRestore]);
  EXPECT_FALSE(items.Visible[lv::dmiMinimize]);
  EXPECT_FALSE(items.Visible[lv::dmiMaximize]);
  EXPECT_TRUE(items.Enabled[lv::dmiClose]);

  lv::TDialogWindowState sizeable;
  sizeable.SysMenu = sizeable.MinBox = sizeable.MaxBox = true;
  // Zoomed: Restore is enabled, Move and Maximize are not, Minimize still is.
  sizeable.Zoomed = true;
  items = lv::DialogSystemMenuItems(sizeable);
  EXPECT_TRUE(items.Visible[lv::dmiRestore]);
  EXPECT_TRUE(items.Visible[lv::dmiSize]);
  EXPECT_TRUE(items.Enabled[lv::dmiRestore]);
  EXPECT_FALSE(items.Enabled[lv::dmiMove]);
  EXPECT_FALSE(items.Enabled[lv::dmiMaximize]);
  EXPECT_TRUE(items.Enabled[lv::dmiMinimize]);
  sizeable.Zoomed = false;
  // Iconic: Size and Minimize are disabled, Maximize is enabled.
  sizeable.Iconic = true;
  items = lv::DialogSystemMenuItems(sizeable);
  EXPECT_FALSE(items.Enabled[lv::dmiSize]);
  EXPECT_FALSE(items.Enabled[lv::dmiMinimize]);
  EXPECT_TRUE(items.Enabled[lv::dmiMaximize]);
}

}  // namespace
