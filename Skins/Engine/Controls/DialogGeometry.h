// The decisions and arithmetic of a skinned standard dialog, free of any
// window: which handler each child control gets by its class and style, the
// dialog's frame kind, the masks of its title buttons, where its client area,
// title, icon, caption text and title buttons lie in the frame cache, what a
// point of its title bar hits, and which items of its system menu show and
// work. DialogHandler.cpp gathers the numbers from the window and paints.
//
// Frame coordinates are those of the frame cache; with an extended border the
// window lies inside it at the border's margins (M).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Bitmap32.h"

namespace lv {

// ---- The handler a dialog's child control gets.

enum class TDialogChildHandler : std::uint8_t {
  None,        // the control keeps the system's look
  Edge,        // TacEdgeWnd
  Icon,        // TacIconWnd
  Static,      // TacStaticWnd
  TransPanel,  // TacTransPanelWnd
  Panel,       // TacPanelWnd (a framework panel)
  SilentPanel, // TacPanelWnd of a silently painted panel
  Edit,        // TacEditWnd (edits, list boxes, a combo box's list)
  GroupBox,    // TacGroupBoxWnd
  CheckBox,    // TacCheckBoxWnd (check boxes and radio buttons)
  Button,      // TacBtnWnd
  ComboBox,    // TacComboBoxWnd
  Sizer,       // TacSizerWnd
  TabControl,  // TacTabControlWnd
  ListView,    // TacListViewWnd
  Spin,        // TacSpinWnd
  Track,       // TacTrackWnd
  Link,        // TacLinkWnd
  ToolBar,     // TacToolBarWnd
  TreeView,    // TacTreeViewWnd
};

struct TDialogChildChoice {
  TDialogChildHandler Handler = TDialogChildHandler::None;
  std::string Section;           // the skin section the handler is made with
  bool ClearsSuppressPaint = false;  // the dialog's own WM_PAINT must paint (edits, lists, combos)
  int SpinButtonOffset = 0;      // a spin's arrow buttons start this far from the left
};

// The button type of a button's style (BS_TYPEMASK): the low four bits hold
// one type, not flags.
constexpr std::uint32_t ButtonType(std::uint32_t style) { return style & 0xF; }

// lowerClass: the child's window class in lower case; style and exStyle its
// GWL_STYLE and GWL_EXSTYLE; visible: it has WS_VISIBLE.
TDialogChildChoice ChooseDialogChildHandler(const std::string& lowerClass, std::uint32_t style, std::uint32_t exStyle,
                                            bool visible);

// ---- Frame kind and title buttons.

// 1 before the styles are read; 3 a standard frame, 2 a popup without the
// whole caption, 0 a modal frame without a sizing frame.
enum : int { dfkModal = 0, dfkNotRead = 1, dfkPopup = 2, dfkStandard = 3 };
int DialogFrameKind(std::uint32_t style);
inline bool DialogHasBigFrame(int frameKind) { return frameKind == dfkNotRead || frameKind == dfkStandard; }

// The masks of the title buttons in "GLOBALINFO" (-1: none), and whether each
// is of the big set.
struct TDialogButtonMasks {
  int Close = -1, Max = -1, Min = -1, Help = -1;
  bool CloseBig = false, MaxBig = false, MinBig = false, HelpBig = false;
};
// minOrMaxBox: the dialog has WS_MINIMIZEBOX or WS_MAXIMIZEBOX. globalMask
// answers a "GLOBALINFO" mask's index by name, -1 when the skin lacks it.
TDialogButtonMasks ChooseDialogButtonMasks(int frameKind, bool minOrMaxBox,
                                           const std::function<int(const std::string&)>& globalMask);

// A title button whose mask is missing still takes this much room.
constexpr int kDialogDefaultButtonSize = 21;

enum TDialogButton { dbClose = 0, dbMax = 1, dbMin = 2, dbHelp = 3 };

// Which title buttons a dialog shows, by its stored style.
struct TDialogButtonsPresent {
  bool SysMenu = false;   // WS_SYSMENU: without it there are no buttons at all
  bool MaxBox = false;    // WS_MAXIMIZEBOX
  bool MinBox = false;    // WS_MINIMIZEBOX
  bool ContextHelp = false;  // WS_EX_CONTEXTHELP
  bool Iconic = false;
};

// The room the buttons take: 0 without a system menu, else the close width
// and the widths of the maximize, minimize and help buttons present (no gaps).
int DialogButtonsWidth(const TDialogButtonsPresent& present, const std::array<int, 4>& widths);

// The row of buttons laid out from right to left in the frame cache.
struct TDialogButtonRowInput {
  int CacheWidth = 0;
  int BiRight = 0;       // "BIRIGHT"
  int MarginRight = 0;   // M.Right
  int BorderWidth = 0;   // F
  int Gap = 0;           // DialogButtonGap
  TDialogButtonsPresent Present;
  std::array<int, 4> Widths{kDialogDefaultButtonSize, kDialogDefaultButtonSize, kDialogDefaultButtonSize,
                            kDialogDefaultButtonSize};
  bool CloseHasMask = false, HelpHasMask = false;
};
struct TDialogButtonSpan {
  bool Placed = false;
  int Left = 0, Right = 0;
};
std::array<TDialogButtonSpan, 4> LayOutDialogButtons(const TDialogButtonRowInput& in);
// The gap between buttons: "BISPACING" for a big frame or when the close
// button uses the big "BICONCLOSE" mask, else 0.
inline int DialogButtonGap(int frameKind, bool closeIsBigIconClose, int biSpacing) {
  return DialogHasBigFrame(frameKind) || closeIsBigIconClose ? biSpacing : 0;
}

struct TDialogButtonTopInput {
  bool Big = false, Help = false;
  int VAlign = 0;        // "BIVALIGN"
  bool ExtBorder = false, Zoomed = false, ExDraw = false;
  int MarginTop = 0;     // M.Top
  int BiTop = 0;         // "BITOP"
  int CaptionHeight = 0; // CH
  int ButtonHeight = kDialogDefaultButtonSize;
  int TopBorderExt = 0;  // Tx
  int SysBorderWidth = 0;  // F0
  int CenterOffset = 0;  // the extended centre offset
};
int DialogButtonTop(const TDialogButtonTopInput& in);

// ---- The frame cache.

struct TDialogFrameInput {
  int Width = 0, Height = 0;              // W, H
  int ClientWidth = 0, ClientHeight = 0;
  bool Iconic = false, Zoomed = false;
  bool ExtBorder = false;
  PixelRect Margins;                      // M (all 0 without an extended border)
  int BorderWidth = 0;                    // F
  int SysBorderWidth = 0;                 // F0
  int TopBorder = 0;                      // T0
  int TopBorderExt = 0;                   // Tx
  int CaptionHeight = 0;                  // CH
  int ExtBorderExtra = 0, ExtTitleExtra = 0;  // XW, XH
  bool ExDraw = false;
  int CenterOffset = 0;                   // the extended centre offset
  int BiLeft = 0;                         // "BILEFT"
  int SmallIconWidth = 16, SmallIconHeight = 16;
};

// CH: 0 without the whole caption unless iconic; else the skin's title height
// when it gives one, else the system's.
int DialogCaptionHeight(bool fullCaption, bool iconic, int skinTitleHeight, int systemCaptionHeight);
int DialogClientOffsetX(const TDialogFrameInput& in);
int DialogClientOffsetY(const TDialogFrameInput& in);
int DialogTitleHeight(const TDialogFrameInput& in);
int DialogCacheWidth(const TDialogFrameInput& in);
int DialogCacheHeight(const TDialogFrameInput& in);
int DialogTitleBottom(const TDialogFrameInput& in);
PixelRect DialogFrameRect(const TDialogFrameInput& in);
PixelRect DialogIconRect(const TDialogFrameInput& in);
// The band the caption is written in, before it is centred on the text's
// height (empty: no caption).
PixelRect DialogCaptionArea(const TDialogFrameInput& in, bool hasIcon, int buttonsWidth);
// The caption's rectangle in its band for a text of that height.
PixelRect CentreDialogCaption(const PixelRect& area, int textHeight);

// One strip of the cache copied into the window: the window's rectangle
// (X, Y, Width, Height) from the cache at (SourceX, SourceY).
struct TDialogStrip {
  int X = 0, Y = 0, Width = 0, Height = 0, SourceX = 0, SourceY = 0;
};
// The title band, the left, bottom and right strips.
std::array<TDialogStrip, 4> DialogFrameStrips(const TDialogFrameInput& in);

// ---- Hit testing of the title bar.

struct TDialogHitInput {
  int X = 0, Y = 0;          // the point relative to the window
  int Width = 0, Height = 0; // W, H
  int CaptionHeight = 0;     // CH
  int TopBorderExt = 0;      // Tx
  int BorderWidth = 0;       // F
  int SmallIconWidth = 16;
  int CloseHeight = kDialogDefaultButtonSize;
  TDialogButtonsPresent Present;
  bool Zoomed = false;
  bool CanMaximize = false, CanRestore = false, CanMinimize = false;
  // The buttons' left and right edges in window coordinates (by TDialogButton).
  std::array<TDialogButtonSpan, 4> Buttons;
};
struct TDialogHit {
  int Code = 0;         // the answer (HT... code, 0 or -1)
  bool SetsHot = false; // the hot item changes
  int Hot = 0;          // the new hot item when it does
};
TDialogHit DialogHitTest(const TDialogHitInput& in);

// ---- The system menu.

struct TDialogWindowState {
  int FrameKind = dfkStandard;
  bool SysMenu = false, MinBox = false, MaxBox = false;
  bool Zoomed = false, Iconic = false;
};
bool CanRestoreDialog(const TDialogWindowState& s);
bool CanMaximizeDialog(const TDialogWindowState& s);
bool CanMinimizeDialog(const TDialogWindowState& s);

// Restore, Move, Size, Minimize, Maximize, Close.
enum TDialogMenuItem { dmiRestore = 0, dmiMove, dmiSize, dmiMinimize, dmiMaximize, dmiClose, dmiCount };
struct TDialogMenuItems {
  std::array<bool, dmiCount> Visible{};
  std::array<bool, dmiCount> Enabled{};
};
TDialogMenuItems DialogSystemMenuItems(const TDialogWindowState& s);

}  // namespace lv
