// The arithmetic of a skinned form's title buttons and of their glows, free of
// any window: which masks of the skin's "GLOBALINFO" the buttons use, their
// sizes, their places in the title bar from right to left, the mode they are
// drawn in, the steps of the glow fade, where a glow window lies and how the
// picture of a glowing button is made ready for a layered window.
//
// Frame coordinates are those of the frame cache (with an extended border the
// window lies inside it at the border's margins).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "FrameGeometry.h"
#include "HitTestGeometry.h"
#include "SkinMasks.h"

namespace lv {

// The size of an MDI child's button whose mask the skin lacks (a standard
// button's is kDefaultTitleButtonSize).
constexpr int kDefaultMdiButtonSize = 16;
// The gap between the standard buttons and the user buttons.
constexpr int kUserButtonGap = 8;

// The masks chosen for the buttons after a skin change (-1: none).
struct TitleButtonMasks {
  int Min = -1, Max = -1, Close = -1, Help = -1;
  bool MinBig = false, MaxBig = false, CloseBig = false, HelpBig = false;
  int MdiMin = -1, MdiMax = -1, MdiClose = -1;
  bool MdiBig = false;
  int UserButton = -1;  // "TITLEBUTTON"
};

// Chooses the masks. bigFrame: a bsSingle or bsSizeable form (the big set,
// "BICON..."); others take the small set ("SICON..."). closeWithOthers: the
// form has a system menu that shows maximise or minimise (otherwise a big
// frame's close button is "BICLOSEALONE" when the skin has it). globalMask
// answers the index of a mask of "GLOBALINFO" by its name, -1 when none.
TitleButtonMasks ChooseTitleButtonMasks(bool bigFrame, bool closeWithOthers, bool mdiParent,
                                        const std::function<int(const std::string&)>& globalMask);

// One image's width of a standard button's mask (its own bitmap divided by the
// image count when it has one); 21 without a mask.
int StandardTitleButtonWidth(const TsMaskData* mask);
// One state image's height of the close button's mask; 21 without it.
int TitleButtonHeightOf(const TsMaskData* closeMask);
// A user button: one image of "TITLEBUTTON" (21 without it), at least the
// glyph's width + 2 (glyphWidth 0: no glyph).
int UserTitleButtonWidth(const TsMaskData* titleButtonMask, int glyphWidth);
// The maximised MDI child's buttons, from the MDI minimise mask; 16 x 16 without it.
int MdiTitleButtonWidth(const TsMaskData* mdiMinMask);
int MdiTitleButtonHeight(const TsMaskData* mdiMinMask);

// The gap between standard buttons: the skin's "BISPACE" on a bsSingle or
// bsSizeable form, none on the others.
inline int TitleButtonSpacing(bool bigFrame, int biSpace) { return bigFrame ? biSpace : 0; }

// What the row of buttons needs to be measured and laid out.
struct TitleButtonRowInput {
  int FrameWidth = 0;   // width of the frame cache
  int RightMargin = 0;  // "BIRIGHT"
  int ExtRight = 0;     // the extended border's right margin (0 without one)
  int BorderWidth = 0;  // the frame's border width, the extended border's taken into account
  int Spacing = 0;      // TitleButtonSpacing
  bool CloseVisible = false;  // a system menu that shows close: the standard buttons exist
  bool MaxVisible = false, MinVisible = false, HelpVisible = false;
  // Widths of close, maximise, minimise and help, and whether each has its
  // mask (a button without one is neither drawn nor given room).
  std::array<int, 4> Widths{kDefaultTitleButtonSize, kDefaultTitleButtonSize, kDefaultTitleButtonSize,
                            kDefaultTitleButtonSize};
  std::array<bool, 4> HasMask{false, false, false, false};
  struct User {
    bool Visible = true;
    int Width = kDefaultTitleButtonSize;
  };
  std::vector<User> Users;  // in collection order
};
enum TStandardTitleButton { tbClose = 0, tbMax = 1, tbMin = 2, tbHelp = 3 };

// The room the buttons take at the right of the title bar: "BIRIGHT", then
// (with close visible) the close width and each further visible standard
// button's width + spacing, then (with any user button) 8 and every user
// button's width + spacing, hidden ones too. Counts the width of a button
// whose mask is missing as well, so the caption keeps its place.
int TitleButtonsWidth(const TitleButtonRowInput& row);

// Left and right edge of each button laid out from right to left; a button
// that is not drawn has Drawn false and takes no room.
struct TitleButtonSpan {
  bool Drawn = false;
  int Left = 0, Right = 0;
};
struct TitleButtonRow {
  std::array<TitleButtonSpan, 4> Standard;  // by TStandardTitleButton
  std::vector<TitleButtonSpan> Users;       // by collection index
};
TitleButtonRow LayOutTitleButtons(const TitleButtonRowInput& row);

// What decides a button's top.
struct TitleButtonTopInput {
  bool UsesBigMask = false;
  int VAlign = 0;               // "BIVALIGN": 1 aligns big buttons to the top
  bool ExtBorder = false;
  bool Zoomed = false;          // the window is zoomed (maximised)
  bool UseSystemCaptionHeight = false;
  int ExtTop = 0;               // the extended border's top margin
  int ExtTitleExtra = 0;
  int BorderOffsetY = 0;        // the border window's vertical offset
  int SysBorderWidth = 0;       // the system frame's border width alone
  int MaximizedTitleOffset = 0;
  bool Composition = true;      // desktop composition is on
  int BiTop = 0;                // "BITOP"
  int TopBorder = 0;            // top border of the system frame (0 with an extended border)
  int CaptionHeight = 0;
  int ButtonHeight = kDefaultTitleButtonSize;
  int CenterOffset = 0;         // "CENTEROFFSET"
  int TitleHeight = 0;          // "TITLEHEIGHT"
  int MaxHeight = 0;            // "MAXHEIGHT" (0: as TITLEHEIGHT)
  bool BigFrame = false;        // bsSingle or bsSizeable
};
int TitleButtonTop(const TitleButtonTopInput& in);

// The mode a button's mask is drawn in: 2 (half opaque) for an inactive form
// or a disabled button while it is normal or its glow runs, else 1.
int TitleButtonPaintMode(bool formActive, bool enabled, int state, bool glowRunning);
// The state image drawn: the button's state, or 0 while its glow runs.
inline int TitleButtonPaintState(int state, bool glowRunning) { return glowRunning ? 0 : state; }

// The maximised MDI child's three buttons in the menu line.
struct MdiButtonRects {
  PixelRect Min, Restore, Close;
};
struct MdiButtonInput {
  int FrameWidth = 0, BorderWidth = 0, ExtRight = 0, ExtTop = 0;
  int TopBorder = 0, CaptionHeight = 0, MenuLineHeight = 0, MenuLineCount = 1;
  int Width = kDefaultMdiButtonSize, Height = kDefaultMdiButtonSize;
};
MdiButtonRects LayOutMdiButtons(const MdiButtonInput& in);

// ---- Glow of a title button: the fade, 12 ms a step.

// The alpha added at each level: 255 div levelCount, 0 when that is not positive.
int GlowLevelStep(int levelCount);
// The alpha shown at a level: level × step, 255 above 254, 0 when not positive.
int GlowLevelAlpha(int levelCount, int level);

// The fade of one button's glow.
struct GlowFade {
  int Level = 0;
  int LevelCount = 0;  // -1 once the glow has reached full strength
  int State = 0;       // the state shown, -1 when the fade has ended
  bool Rising = false;
  bool Running = false;  // the timer is enabled
};
// What a step asks of the window side.
struct GlowStep {
  int Alpha = -1;               // show the glow at this alpha (-1: leave it)
  bool CheckMouseLeave = false;  // stop when the mouse left the button
  bool Ended = false;           // the fade is over: free the window and picture
  bool Rebuild = false;         // free the picture and window to make them anew (pressed)
};
// A new state for the button's glow (nothing when it is the state shown).
GlowStep SetGlowFadeState(GlowFade& fade, int newState, bool rising);
// A button changes state (hot: levelCount 10, rising; pressed: 1, rising;
// normal: 10, falling). hasTimer: the button's fade already has its timer,
// which then takes the new course; else the fade starts anew.
GlowStep StartGlowFade(GlowFade& fade, bool hasTimer, int newState, int levelCount, bool rising);
// One tick of the timer.
GlowStep GlowFadeTick(GlowFade& fade);

// ---- Glow windows.

// Where the glow window of a control lies and which part of its picture it
// shows. W and H are the picture's size before the cut; the cuts remove the
// parts of the picture over the control's hidden part.
struct ControlGlowPlacement {
  int PictureWidth = 0, PictureHeight = 0;  // whole picture
  int CutLeft = 0, CutTop = 0, CutRight = 0, CutBottom = 0;
  PixelRect Window;  // screen rectangle of the glow window (the cut picture)
};
// control: the control's screen rectangle; visible: its visible part in its
// own coordinates; margins of the glow mask; glowMargin: how far inside the
// picture the control's edge lies.
ControlGlowPlacement PlaceControlGlow(const PixelRect& control, const PixelRect& visible, const PixelRect& maskMargins,
                                      int glowMargin);

// The screen rectangle of a title button's glow: owner is the screen rectangle
// of the extended border window (or of the form), button the button's frame
// rectangle. With a glow margin and a glow mask the rectangle moves up and
// left by the margin and takes the mask's size; otherwise the button's.
PixelRect TitleButtonGlowRect(const PixelRect& owner, const PixelRect& button, int glowMargin, int glowMaskWidth,
                              int glowMaskHeight);
// The glow rectangle centred on a picture of another width: inflated by half
// the difference on each side.
PixelRect CentreGlowRect(const PixelRect& rect, int pictureWidth, int pictureHeight);

// The picture of a glowing button, made ready for a layered window in two
// steps around drawing the button's state image into it. Prepare fills it:
// with the key pixel for a plain mask (mask type 0, which marks its
// see-through pixels with the key colour and is drawn without them), else with
// transparent black (masks of other types blend over it by their coverage).
// Finish turns the key pixels left into transparent black (0) and, for a plain
// mask drawn without an extended border, makes every other pixel opaque.
void PrepareTitleButtonGlowImage(Bitmap32& image, bool plainMask);
void FinishTitleButtonGlowImage(Bitmap32& image, bool plainMask, bool extBorder);

}  // namespace lv
