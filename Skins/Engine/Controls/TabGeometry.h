// The arithmetic of the container handlers, free of any window: where a tab
// control's tabs, tab rows and page frame lie, which row a tab sits in, which
// skin sections paint them, where a tab's icon and text go; a panel's section
// by its bevels and its caption rectangle; a page's border strip; and the
// drop-down button of a listed combo box.
//
// All rectangles are in the control's window coordinates; every division by
// two drops the remainder toward zero, as the native controls' own layout
// does.
#pragma once

#include <cstdint>
#include <string>

#include "Bitmap32.h"

namespace lv {

// Where a tab control's tabs stand, read from its window style.
enum class TTabPosition { Top = 0, Bottom = 1, Left = 2, Right = 3 };
// How a tab control draws its tabs, read from its window style.
enum class TTabStyle { Tabs = 0, Buttons = 1, FlatButtons = 2 };

// The tab control styles these read (the values of commctrl.h).
constexpr std::uint32_t kTcsBottom = 0x0002;   // also TCS_RIGHT with TCS_VERTICAL
constexpr std::uint32_t kTcsFlatButtons = 0x0008;
constexpr std::uint32_t kTcsVertical = 0x0080;
constexpr std::uint32_t kTcsButtons = 0x0100;
constexpr std::uint32_t kTcsOwnerDrawFixed = 0x2000;

TTabPosition TabPositionOfStyle(std::uint32_t style);
TTabStyle TabStyleOfStyle(std::uint32_t style);

// The page rectangle: the native control's display area (the window's
// rectangle passed through TCM_ADJUSTRECT) with its top two pixels lower.
PixelRect TabPageRect(const PixelRect& adjusted);

// The page frame (the part the control's own section paints) and the tab row
// beside it, for a window of width x height whose page rectangle is page.
// Without tabs both are the whole window.
PixelRect TabFrameRect(int width, int height, int tabCount, const PixelRect& page, TTabPosition position);
PixelRect TabRowRect(int width, int height, int tabCount, const PixelRect& page, TTabPosition position);

// The painted rectangle of tab index (of count) whose native rectangle is
// item: a selected tab reaches two pixels over the page frame's edge, others
// reach into the frame on the tab side, where the frame later covers them.
// Empty for an index outside the tabs; buttons and a tab without width keep
// the native rectangle.
PixelRect TabPaintRect(int index, int count, const PixelRect& item, bool selected, TTabStyle style,
                       TTabPosition position);

// The row a tab lies in, counted from 1 for the row farthest from the pages
// to rows for the row next to them, from its native rectangle item and the
// tab row rectangle. A tab without width or height (a control too small to
// show it) and a single row count as row 1; the answer always lies in
// 1 .. rows, so every tab is painted in some row.
int TabRowOf(const PixelRect& item, const PixelRect& tabRow, int rows, TTabPosition position);

// The section that paints the page frame: "CHECKBOX" without tabs, the
// control's own section when it is not "PAGECONTROL", else the page control
// section of the tab position.
std::string TabControlSectionName(int tabCount, const std::string& ownSection, TTabPosition position);

// The section of one tab: "BUTTON" and "TOOLBUTTON" for the button styles,
// else "TABTOP", "TABBOTTOM", "TABLEFT" or "TABRIGHT" by position.
std::string TabSectionName(TTabStyle style, TTabPosition position);

// Whether the skin paints tabs of any style (button tabs too): its "TABTOP"
// section was found (any index from 0 on is a section).
constexpr bool TabSkinPartUsable(int tabTopSectionIndex) { return tabTopSectionIndex >= 0; }

// The icon and text of a top or bottom tab painted in rect: the group of
// icon, an 8-pixel gap and text is centred; the text is then centred in what
// is right of the icon's width. Without an icon (iconWidth < 0) the text has
// the whole rectangle.
struct TabFacePlacement {
  int IconX = 0, IconY = 0;
  PixelRect TextRect;
};
TabFacePlacement PlaceHorizontalTabFace(const PixelRect& rect, int textWidth, int iconWidth, int iconHeight);

// The icon and rotated text of a left or right tab painted in rect (a right
// tab's rectangle first moves by (-2, -1), a selected tab with an icon two
// pixels right). The text's
// extent is textWidth along the tab and textHeight across it; TextX, TextY is
// the text's origin for the rotated font (reading upward on left tabs,
// downward on right ones).
struct VerticalTabFace {
  bool HasIcon = false;
  int IconX = 0, IconY = 0;
  int TextX = 0, TextY = 0;
  PixelRect Rect;  // the tab's rectangle after the moves, the text's clip
};
VerticalTabFace PlaceVerticalTabFace(const PixelRect& rect, bool rightSide, bool selected, int textWidth,
                                     int textHeight, int iconWidth, int iconHeight);

// The escapement of the rotated font of left (2700) and right (900) tabs, in
// tenths of a degree as a font takes it (negative), and its face: "MS Sans
// Serif" cannot be rotated and becomes "Arial".
constexpr int VerticalTabEscapement(bool rightSide) { return rightSide ? -900 : -2700; }
std::wstring VerticalTabFontFace(const std::wstring& face);

// A framework panel's section by its bevels (bvNone 0, bvLowered 1,
// bvRaised 2, bvSpace 3) and border style.
std::string PanelSectionName(int bevelOuter, int bevelInner, bool borderNone);

// The border a panel's non-client area takes: half of what its window is
// wider than its client area.
constexpr int PanelBorderWidth(int windowWidth, int clientWidth) {
  return (windowWidth - clientWidth) / 2;
}

// The panel's caption: the client rectangle shrunk by the bevels that are
// not bvNone and by the border width, then one line of textHeight centred
// vertically in it.
PixelRect PanelCaptionRect(const PixelRect& client, int bevelWidth, int bevelCount, int borderWidth,
                           int textHeight);

// The three-pixel strip of a page along its tab control's tab side, in the
// page's coordinates.
PixelRect PageTabStripRect(int width, int height, TTabPosition position);

// The drop-down button of a listed combo box of width x height: buttonWidth
// (the scroll bar's arrow width) wide when the button is shown, 2 pixels in
// from the right edge, or from the left one for right-to-left reading.
PixelRect ListedComboButtonRect(int width, int height, bool buttonShown, int buttonWidth, bool rightToLeft);

}  // namespace lv
