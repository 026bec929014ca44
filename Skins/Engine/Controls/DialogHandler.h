// A parentless standard dialog ("#32770" with neither parent nor owner)
// skinned whole. The creation hook gives such a dialog a TacProvider, which
// makes the dialog's own handler (TacDialogWnd) and one handler per child
// control (InitDialogControls, by the child's window class and style) through
// the factories RegisterDialogSkinning puts in place.
//
// TacDialogWnd paints the dialog's frame, title bar, icon, caption and title
// buttons from the skin into its frame cache (the cache bitmap of its skin
// state) and copies the frame strips to the window at WM_NCPAINT; the client
// background comes from the same cache, so the children that ask their parent
// for its background see one continuous skin. It answers the title bar's hit
// tests, lights and presses its own title buttons, shows the dialog's system
// menu (TacSystemMenu) and answers the skin commands of its children. The
// system draws no buttons or system menu of its own: WS_SYSMENU is taken off
// the window while the handler is bound and given back when it lets go.
//
// The arithmetic and the decisions are in DialogGeometry.h. Main thread only.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "Bitmap32.h"
#include "DialogGeometry.h"
#include "ScrollWnd.h"
#include "SystemMenu.h"

namespace lv {

class TacProvider;
class TacDialogWnd;

// The system menu of a skinned dialog: which title buttons exist and work
// (the six queries), and the menu shown by the icon and the caption.
class TacSystemMenu : public TsCustomSysMenu {
public:
  explicit TacSystemMenu(TacDialogWnd& owner);
  ~TacSystemMenu() override;
  TacSystemMenu(const TacSystemMenu&) = delete;
  TacSystemMenu& operator=(const TacSystemMenu&) = delete;

  bool VisibleClose() const override;
  bool VisibleMax() const override { return false; }
  bool VisibleMin() const override { return false; }
  bool EnabledMax() const override { return false; }
  bool EnabledMin() const override { return false; }
  bool EnabledRestore() const override { return false; }

  // Shows and enables the items as the dialog's style and state allow.
  void UpdateItems();
  // Pops the menu up at the screen point and sends the chosen command.
  void Popup(int x, int y);

  HMENU Menu = nullptr;
  TacDialogWnd& Owner;
};

// One title button of the dialog.
struct TDialogTitleButton {
  int State = 0;       // 0 normal, 1 hot, 2 pressed
  int MaskIndex = -1;  // in the manager's mask table
  PixelRect Rect;      // in the frame cache
  bool Big = false;
  int HitCode = 0;
};

class TacDialogWnd : public TacScrollWnd {
public:
  TacDialogWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  ~TacDialogWnd() override;
  LV_CLASS(TacDialogWnd, TacScrollWnd)

  void HandleMessage(TMessage& message) override;

  // Reads the styles, the frame kind, the icon and the button masks, and
  // takes WS_SYSMENU off the window.
  void InitDialogFrame();
  void FindTitleButtonMasks();
  // Repaints the frame cache (when its background changed).
  void PaintNonClient();
  int ClientOffsetX() const;
  int ClientOffsetY() const;
  TDialogWindowState WindowState() const;

  std::vector<PixelRect> Cutouts;
  int HotItem = 0;
  bool Active = true;
  bool SuppressClientPaint = false;
  int CaptionSection = -1;
  bool ChildrenAttached = false;
  std::array<TDialogTitleButton, 4> Buttons;  // by TDialogButton
  RECT LastClientRect{};
  HICON Icon = nullptr;
  std::uint32_t Style = 0, ExStyle = 0;
  bool FrameDirty = true;
  int FrameKind = dfkNotRead;
  Bitmap32 ButtonAreaBackup;
  std::unique_ptr<TacSystemMenu> SystemMenu;
  TacProvider* Provider = nullptr;
  bool Updating = true;
  // The frame cache's client area holds the dialog's look on the screen,
  // taken as a command closes it, for its hide animation.
  bool ClientCaptured = false;

private:
  friend class TacMainWnd;  // binds the handler it makes
  TDialogFrameInput FrameInput() const;
  void PaintTitle(Bitmap32& cache, const TDialogFrameInput& in);
  void PaintTitleButtons(Bitmap32& cache, const TDialogFrameInput& in);
  void PaintFrame();
  void CopyFrame(HDC dc);
  void UpdateRegion(bool redraw);
  void PaintClient(HDC dc);
  TDialogHit HitTest(POINT screen) const;
  void SetHotItem(int code);
  void SetPressedItem(int code);
  void RepaintButton(int code);
  TDialogTitleButton* ButtonByCode(int code);
  bool NcButtonDown(TMessage& message);
  void NcButtonUp(TMessage& message);
  void ShowSystemMenu(int x, int y);
  void Repaint();
  bool HandleSkinCommand(TMessage& message);
  void HandleSize(TMessage& message);
  void HandleShowWindow(TMessage& message);
  void HandleCommand(TMessage& message);
  void HandleWindowPosChanged(TMessage& message);
  HBRUSH DialogBrush();
  void AttachChildren();

  HBRUSH brush_ = nullptr;
  TColor brushColor_ = 0;
  bool trackingLeave_ = false;
};

// The handlers of one child control of a skinned dialog, appended to
// handlers; false only without a window.
bool InitDialogControls(HWND child, std::vector<TacMainWnd*>& handlers);

// Puts the dialog's handler, its destruction test and the child attachment
// in the creation hook's factories (the program calls this at start).
void RegisterDialogSkinning();

}  // namespace lv
