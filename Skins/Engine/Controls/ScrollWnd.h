// Skinned scroll bars (TacScrollWnd) and the small services every control
// handler shares.
//
// A window whose handler is a TacScrollWnd (or one of its descendants: the
// edit, list, grid, tree, combo and dialog handlers) gets its standard
// horizontal and vertical scroll bars drawn from the skin. The handler lets
// the procedure below compute the frame as if the window had no bars,
// reserves their room itself, paints both bars and the corner box, hit-tests
// them, follows the mouse (hot parts, pressed parts, auto-repeat, thumb
// dragging) and sends the window exactly the WM_HSCROLL / WM_VSCROLL requests
// the system's bars would send. The scroll state stays with the window: the
// handler reads it with GetScrollInfo and writes only the position while a
// thumb is dragged. The pure arithmetic (thumb size and place, hit codes,
// drag positions) lives in ScrollGeometry.
//
// Main thread only. The press and hover state is one set for the process
// (there is one mouse).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "MainWnd.h"
#include "ScrollGeometry.h"

namespace lv {

class Bitmap32;
class TControl;
class TsCommonData;
class TsSkinManager;
class TacScrollWnd;

// The state of one bar of one window.
class TacScrollBar : public TObject {
public:
  explicit TacScrollBar(TacScrollWnd* owner, int kind);
  LV_CLASS(TacScrollBar, TObject)

  // The owning handler's window (nullptr without owner).
  HWND Window() const;
  // Reads the window's scroll information for this bar.
  void ReadInfo();

  // 8 when the window style holds this bar's style bit, else 0.
  std::uint16_t StyleFlags = 0;
  // The last WM_NCCALCSIZE found the style bit and room for the bar.
  bool Shown = false;
  SCROLLINFO Info{};
  // Pixels when 0 or more; -n means n times the default length.
  int ArrowLength = -1;
  // Pixels when 0 or more; -n means n times the system metric.
  int Thickness = -1;
  // When switched on, the bar is shortened by these at its start and end.
  int InsetBefore = 0;
  int InsetAfter = 0;
  bool UseInsetBefore = false;
  bool UseInsetAfter = false;
  int Kind = SB_HORZ;  // SB_HORZ (0) or SB_VERT (1)
  int MinThumbLength = 10;
  TacScrollWnd* Owner = nullptr;  // cleared before the bar is freed
};

// The scrolling handler: a TacMainWnd that skins the window's scroll bars.
// Made with TacMainWnd::Create<TacScrollWnd>(...) (or a descendant's type).
class TacScrollWnd : public TacMainWnd {
public:
  TacScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  ~TacScrollWnd() override;
  LV_CLASS(TacScrollWnd, TacMainWnd)

  void HandleMessage(TMessage& message) override;
  // Re-reads both bars' scroll information and, with repaint, repaints them:
  // how changes the control makes with SetScrollInfo reach the skinned bars.
  void UpdateScrollInfo(bool repaint);

  std::unique_ptr<TacScrollBar> HBar;
  std::unique_ptr<TacScrollBar> VBar;
  bool ThumbTracking = false;
  bool LeftScrollBar = false;  // WS_EX_LEFTSCROLLBAR: the vertical bar on the left
  // The non-client frame without scroll bars, as the procedure below
  // computed it in the last WM_NCCALCSIZE.
  int LeftEdge = 0;
  int RightEdge = 0;
  int TopEdge = 0;
  int BottomEdge = 0;
  // Set while the handler itself changes the window style in WM_NCCALCSIZE.
  bool PreventStyleChange = false;

  // Ends this window's press: timers stopped, capture let go; with notify
  // the window hears the end of the scroll (the thumb's last position first
  // when one was dragged). False when the window held no press.
  bool EndPress(bool notify);
  // Ends this window's hover.
  void EndHover();
  // Whether a bar of this window is pressed just now.
  bool BarPressed() const;
  // Whether the window keeps the mouse capture when a press of its bars
  // ends (a combo box's drop-down list, whose capture closes it on a click
  // outside).
  virtual bool KeepsCaptureAfterPress() const { return false; }
  // Whether the corner box shows the size grip.
  bool ShowsSizeGrip() const;
  // A tick of the scroll bars' own timers (hover, repeat) handled; false for
  // any other timer, which is left alone.
  bool ScrollBarTimer(TMessage& message);

  // Binds through AttachScrollHook (called by TacMainWnd::Create).
  void Bind(bool repaint) override;

protected:
  // The frame's hit code at the message's screen point (lParam).
  LRESULT NcHitTest(TMessage& message);
  // A press of a bar (wParam HTHSCROLL or HTVSCROLL, lParam the screen point).
  void Press(TMessage& message);
  // The button's release (lParam the point in client coordinates).
  void Release(TMessage& message);

private:
  // The skin commands a scrolling handler answers in its own way; false for
  // those it leaves to the base.
  bool ScrollCommand(TMessage& message);
  void NcCalcSize(TMessage& message);
  void NcMouseMove(TMessage& message);
  void EndHoverOfOtherWindow();
  void HoverTick();
  void DragThumb(int kind, POINT screenPoint);
  void MouseMoveWithPress(TMessage& message);
  void FollowPress(POINT screenPoint);
  void Timer(TMessage& message);
};

// The system libraries the scroll bars take functions from (user32.dll for
// GetScrollBarInfo, comctl32.dll for the flat scroll bars): loaded at start
// (RegisterFormScrollBars) or at their first use, released at the end of the
// program once no handler is left; a use after that loads them again.
void LoadScrollBarLibraries();
void ReleaseScrollBarLibraries();
bool ScrollBarLibrariesLoaded();

// ---- Set-up and removal
// Binds handler to window: bars made and read, the window's procedure
// replaced; with redrawFrame the frame is computed again at once.
void AttachScrollHook(TacScrollWnd& handler, HWND window, bool redrawFrame);
// Unbinds handler; with freeHandler also frees it and sets the variable to
// nullptr. Nothing for nullptr.
void DetachScrollHook(HWND window, bool freeHandler, bool redrawFrame, TacScrollWnd*& handler);
// Creates, keeps or drops the scrolling (edit) handler of the control that
// owns data, by whether it is skinned now.
void RefreshScrollHandler(TsCommonData& data, TacScrollWnd*& handler);
// Hands the form skinning the scroll handler of a form with AutoScroll
// (FormScrollBars, AdapterFactory.h).
void RegisterFormScrollBars();
void RefreshEditHandler(TsCommonData& data, TacScrollWnd*& handler);

// ---- Geometry and state
// which 0: arrow length along the bar, 1: thickness. Only the painting of
// arrow buttons asks for the skin's size (useSkin).
int GetBarMetric(const TacScrollBar& bar, int which, bool useSkin);
// Bar rectangles in screen coordinates.
void GetHScrollBarRect(const TacScrollWnd& handler, HWND window, RECT& rect);
void GetVScrollBarRect(const TacScrollWnd& handler, HWND window, RECT& rect);
void GetScrollBarRect(const TacScrollWnd& handler, int kind, HWND window, RECT& rect);
void GetThumbGeometry(const TacScrollBar& bar, const RECT& rect, int& length, int& start);
// A TScrollPart for the point (x, y) in rect's coordinates.
int HitTestH(const TacScrollBar& bar, HWND window, const RECT& rect, int y, int x);
int HitTestV(const TacScrollBar& bar, HWND window, const RECT& rect, int y, int x);
int HitTestScrollBar(const TacScrollBar& bar, HWND window, const RECT& rect, int y, int x);
bool IsScrollBarEnabled(const TacScrollBar& bar);
// which 0 horizontal, 1 vertical, 3 both; false when window has no handler.
bool SetMinThumbSize(HWND window, int which, int value);
int DefaultMinThumbSize();
// The bar of the handler bound to window; nullptr when none or kind is not
// SB_HORZ / SB_VERT.
TacScrollBar* GetScrollBarOfWindow(HWND window, int kind);

// ---- Painting
// Both bars and the corner box; dc nullptr: the window DC; thumbPosition -1:
// from the scroll information.
void PaintNonClientScrollBars(TacScrollWnd* handler, HWND window, HDC dc, int thumbPosition);
// One bar into dc at rect (window coordinates); true when it painted.
bool PaintScrollBarH(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect);
bool PaintScrollBarV(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect);
bool PaintScrollBar(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect);
// One element into the bar image at rect, in state 0 normal, 1 hot, 2 pressed.
void PaintSliderH(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintSliderV(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintArrowUp(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintArrowDown(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintArrowLeft(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintArrowRight(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager);
void PaintCenteredGlyph(Bitmap32& image, int maskIndex, int state, const RECT& rect, TsSkinManager& manager);

// ---- Requests to the window
// One WM_HSCROLL/WM_VSCROLL request between the redraw lock and unlock
// commands; the answer of the unlock.
LRESULT SendScrollRequest(HWND window, UINT message, int code, int position);

// ---- Services every handler shares
// Down the owner control's tree, or to the window's direct children.
void PassToChildren(TControl* ownerControl, HWND window, const TMessage& message);
// Whether the skin state's section or border mask has more than one state.
bool HasStateImages(const TsCommonData* data);
void SetColorProperty(TObject* control, const std::string& propertyName, TColor value);
// As RGB; 0 when control is nullptr or lacks the property.
TColor GetColorProperty(TObject* control, const std::string& propertyName);
void GetWindowGeometry(HWND window, HWND& parent, RECT& windowRect, POINT& positionInParent, SIZE& size,
                       RECT& parentRect);
// Paints the window's skinned background into the cache when it changed.
void PrepareHandlerCache(TsCommonData* data, HWND window, bool plain);
// The cached look of a disabled control (or window without control) faded
// toward what lies behind it where it stands, or as the window asks
// (SkinCmdGetDisabledEffect); nothing while it is enabled.
void ApplyDisabledLook(TsCommonData& data, HWND window, Bitmap32& cache, POINT positionInParent);
// Lets the parent show through the key-coloured border corners of the cache.
void FillMaskCornersFromParent(TsCommonData* data, int state, TacMainWnd& handler);
// Asks the window's top-level form to attach handlers to its controls.
LRESULT AskFormToSkinChildren(HWND window);

}  // namespace lv
