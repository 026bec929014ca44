// Hit testing of a skinned form's frame, as pure decisions: which title
// button lies under a point and which hit code the frame answers there. The
// form side (HitTest.cpp) fills a HitTestFrame from the provider, the system
// menu and the frame metrics, calls these and applies the hot-button change
// they ask for. Points are in frame coordinates (relative to the window's
// top-left corner); rectangles are those of the last frame paint.
#pragma once

#include <vector>

#include "Bitmap32.h"

namespace lv {

// The system's hit codes (the values of WM_NCHITTEST answers) and the
// engine's own: the buttons of a maximised MDI child in the menu line, and
// 1000 + n for user title button n.
enum TNcHitCode : int {
  htError = -2, htNowhere = 0, htClient = 1, htCaption = 2, htSysMenu = 3, htGrowBox = 4, htMenu = 5,
  htMinButton = 8, htMaxButton = 9, htLeft = 10, htRight = 11, htTop = 12, htTopLeft = 13, htTopRight = 14,
  htBottom = 15, htBottomLeft = 16, htBottomRight = 17, htBorder = 18, htObject = 19, htClose = 20, htHelp = 21,
  htMdiClose = 101, htMdiRestore = 102, htMdiMinimize = 103, htUserButton = 1000
};

constexpr bool IsSizingBorderCode(int code) { return code >= htLeft && code <= htBottomRight; }
constexpr bool IsUserButtonCode(int code) { return code >= htUserButton; }

struct FramePoint {
  int X = 0, Y = 0;
};

struct UserTitleButtonHit {
  PixelRect Rect;
  bool Visible = true;
  bool Enabled = true;
};

// What hit testing needs to know of one form, gathered by the caller.
struct HitTestFrame {
  // The system menu's queries and the form's state.
  bool VisibleClose = false, VisibleMax = false, VisibleMin = false;
  bool EnabledMax = false, EnabledMin = false, EnabledRestore = false;
  bool HelpButton = false;     // biHelp in the form's BorderIcons
  bool Iconic = false, Maximized = false;
  bool SizingFrame = false;    // the window has WS_THICKFRAME
  bool ExtBorder = false;      // an extended-border window does this work
  PixelRect CloseRect, MaxRect, MinRect, HelpRect;
  std::vector<UserTitleButtonHit> UserButtons;

  // The form's window size and its frame metrics.
  int Width = 0, Height = 0;
  int FrameBorder = 0;         // side border, extended border included
  int TopBorder = 0;           // top border, without the extended border
  int TopBorderExt = 0;        // top border, extended border included
  int SysCaption = 0;          // the system's caption height
  int CaptionHeight = 0;       // the skinned caption height, without the extended title
  PixelRect IconRect;          // the title icon

  // The menu line and a maximised MDI child's buttons in it.
  int MenuLineHeight = 0, MenuLineCount = 0;
  bool MdiButtonsShown = false;
  FramePoint MdiButtonOffset;  // from frame to cache coordinates (extended border's extras and margins)
  PixelRect MdiCloseRect, MdiRestoreRect, MdiMinRect;

  // The size grip, or the corner between both skinned scroll bars, and the
  // grip image's top-left corner (already moved into frame coordinates).
  bool GripArea = false;
  bool GripImageValid = false;
  FramePoint GripOrigin;
  // With both skinned scroll bars shown: the corner box between them (from
  // the horizontal bar's right end to the vertical bar's right edge, as high
  // as the horizontal bar), in frame coordinates; it counts as grip area.
  bool ScrollCorner = false;
  PixelRect ScrollCornerBox;
};

// How the answer changes the hot title button.
enum class THotChange { Keep, Set };

struct NcHitAnswer {
  int Code = htClient;
  THotChange Hot = THotChange::Keep;
  int HotCode = 0;  // the code to make hot when Hot is Set
};

// The ordinal of the title button under the point, counted close, maximise,
// minimise, help, then user buttons; 0 for none (always with an extended
// border, whose window answers for the buttons).
int TitleButtonAtPoint(const HitTestFrame& frame, FramePoint point);

// The hit code a title button's ordinal stands for: a disabled maximise or
// minimise command gives htCaption, a disabled or missing user button
// htClient.
int TitleButtonHitCode(const HitTestFrame& frame, int ordinal);

// The frame's answer for a point: title buttons, sizing borders, caption
// band, menu line, size grip, else the client area.
NcHitAnswer NcHitTestFrame(const HitTestFrame& frame, FramePoint point);

// The outline of an outline sizing (the form drawn as an XOR rectangle while
// its border is dragged): the edges that the grabbed border moves follow the
// mouse's way since the drag began (dx, dy); the form's own rectangle is where
// they start. A moved edge keeps the form's minimum width and height; a top or
// left edge is held against the outline's opposite edge, a bottom or right one
// against the form's. Any code but a side or corner moves the bottom-right
// corner.
PixelRect SizeOutline(const PixelRect& outline, const PixelRect& form, int hitCode, int dx, int dy, int minWidth,
                      int minHeight);

}  // namespace lv
