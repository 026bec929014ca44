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
#include "ExtBorderClient.h"
#include "ScrollWnd.h"
#include "SkinProvider.h"
#include "SystemMenu.h"

namespace lv {

class TacProvider;
class TacDialogWnd;
class TacBorderForm;
class TacMoveTimer;
class TPopupMenu;
class TForm;
class TMenuItem;

// The system menu of a skinned dialog: which title buttons exist and work
// (the six queries), and the menu shown by the icon and the caption, drawn by
// the skinned menus when the manager skins popups.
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
  // Pops the menu up at the screen point; the chosen item's command is sent
  // to the dialog before it returns.
  void Popup(int x, int y);

  TPopupMenu& Menu() { return *menu_; }
  // Restore, Move, Size, Minimize, Maximize and Close (by TDialogMenuItem).
  std::array<TMenuItem*, 6> Items{};
  TacDialogWnd& Owner;

private:
  void SendCommand(UINT command, bool thenUpdate);
  std::unique_ptr<TPopupMenu> menu_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One title button of the dialog (its Rect in the frame cache).
using TDialogTitleButton = TitleButtonData;

class TacDialogWnd : public TacScrollWnd, public TExtBorderClient {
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
  // The font the caption is written in: the system's caption font in the
  // character set of the main form's font.
  HFONT TitleFont() const;
  int ClientOffsetX() const;
  int ClientOffsetY() const;
  TDialogWindowState WindowState() const;

  // Makes (on) or frees (off) the extended border window.
  void SetDialogExBorder(bool on);
  // The caption drag with the dialog faded (blend on moving); returns when
  // the drag is over.
  void StartDialogBlendMoving();
  void EndDialogBlendMoving();
  // A title button changed its state: its glow follows, or without glowing
  // the button is repainted.
  void UpdateDialogButtonGlow(int code);
  // Frees the title buttons' glow fades.
  void FreeGlowTimers();

  // The extended border's questions.
  HWND BorderClientWindow() const override { return Wnd; }
  HWND BorderClientBorderWindow() const override;
  POINT BorderClientOffset() const override;
  void PaintBorderPicture() override { PaintNonClient(); }
  RECT BorderClientContent(int pendingWidth, int pendingHeight) const override;
  bool BorderClientSizing() const override { return (MovingFlags & kSizingBorder) != 0; }
  void CopyClientIntoPicture() override;
  LRESULT BorderClientHitTest(POINT screen) override;
  bool BorderShowsWholePicture() const override { return (MovingFlags & kBlendMoving) != 0 || BorderShowing; }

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
  std::unique_ptr<TacBorderForm> ExtBorder;
  std::unique_ptr<TacMoveTimer> MoveTimer;
  static constexpr std::uint32_t kBlendMoving = 0x80;
  // The border window follows a size change of the dialog. No message of the
  // dialog sets it: the border is updated after each size change instead.
  static constexpr std::uint32_t kSizingBorder = 0x01;
  std::uint32_t MovingFlags = 0;
  bool BorderShowing = false;  // the border window shows the closing dialog whole
  // The frame cache's client area holds the dialog's look on the screen,
  // taken as a command closes it, for its hide animation.
  bool ClientCaptured = false;
  // The dialog's picture over it while a command closes it (without a border
  // window), until its hide animation takes over.
  std::unique_ptr<TForm> CoverForm;

private:
  friend class TacMainWnd;  // binds the handler it makes
  TDialogFrameInput FrameInput() const;
  void PaintShadow(Bitmap32& cache, const TDialogFrameInput& in);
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
  int GlobalOrOwnMask(const char* name) const;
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
  void HandleNcPaint();
  void AfterInherited(const TMessage& message);
  void UpdateBorder(bool repaint);
  HBRUSH DialogBrush();
  void AttachChildren();

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  HBRUSH brush_ = nullptr;
  TColor brushColor_ = 0;
  bool trackingLeave_ = false;
  bool inFramePaint_ = false;  // the frame paint is setting the focus
};

// The handlers of one child control of a skinned dialog, appended to
// handlers; false only without a window.
bool InitDialogControls(HWND child, std::vector<TacMainWnd*>& handlers);

// Puts the dialog's handler, its destruction test and the child attachment
// in the creation hook's factories (the program calls this at start).
void RegisterDialogSkinning();

}  // namespace lv
