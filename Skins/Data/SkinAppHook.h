// What the default skin manager does with messages of the application as a
// whole, which reach the application's hidden window rather than a form:
// minimising and restoring, the closing animation, the task-bar button's
// system menu and pictures, theme changes, the end of a skin change and the
// shaping of skinned popup menus; and the live skin that the external skin editor sends to the main
// window as WM_COPYDATA.
//
// The animations, the providers' system menu and the menu shapes belong to
// the form skinning, a layer above: the hook reaches them through
// TSkinWindowServices, which the engine fills when it is registered; an
// unset member means "no such service".
#pragma once

#include <windows.h>

#include <functional>

#include "Classes.h"
#include "Messages.h"

namespace lv {

class TApplication;
class TsSkinManager;

// Services of the form skinning that the application hook calls.
struct TSkinWindowServices {
  // Whether the main form has a provider (SkinCmdGetProvider), and whether that
  // provider draws the frame.
  std::function<bool()> MainFormHasProvider;
  std::function<bool()> MainFormDrawsNonClient;
  // The closing animation of the main form; it clears the animation flag
  // when it is done (or never sets it).
  std::function<void()> AnimateMainFormVanish;
  std::function<void()> StartMinimizeAnimation;
  std::function<bool()> StartRestoreAnimation;
  // The main form was hidden by its closing or minimising animation (its
  // picture stood in for it); leaving that state drops the picture and lets
  // its extended border follow it again.
  std::function<bool()> MainFormHiddenByAnimation;
  std::function<void()> LeaveHiddenByAnimation;
  // Puts the main form back in front of its still picture and frees the
  // picture; false when it had none.
  std::function<bool()> ReleaseMainFormCover;
  std::function<void(POINT)> ShowSystemMenu;
  // The taskbar's requests for the main form's pictures, answered for the
  // application window while the program draws them itself: the thumbnail
  // within the largest size, the live preview; true when the picture was set.
  std::function<bool(HWND applicationWindow, int maxWidth, int maxHeight)> SetIconicThumbnail;
  std::function<bool(HWND applicationWindow)> SetIconicLivePreview;
  // Gives a popup-menu window its skinned shape ($BCB3: lParam a menu item,
  // $BCB4: the menu window).
  std::function<void(UINT message, LPARAM lParam)> ShapeMenuWindow;
};
TSkinWindowServices& SkinWindowServices();

// Private messages of the application window.
inline constexpr UINT kTaskBarSystemMenu = 0x313;
inline constexpr UINT kIconicThumbnailRequest = 0x323;    // WM_DWMSENDICONICTHUMBNAIL
inline constexpr UINT kIconicLivePreviewRequest = 0x326;  // WM_DWMSENDICONICLIVEPREVIEWBITMAP
// Sent to the application window when a skin change has reached every
// window (TWindowSkinNotices): every form then repaints its graphic controls.
inline constexpr UINT kSkinChangeDone = 0xB000;
inline constexpr UINT kShapeMenuFromItem = 0xBCB3;
inline constexpr UINT kShapeMenuWindow = 0xBCB4;

// The longest the closing animation is waited for beyond its own time.
inline constexpr unsigned kAnimationWaitSlackMs = 1000;
// Lets messages run until the animation flag is clear or the time is over;
// false when the time ran out.
bool WaitForSkinAnimationEnd(unsigned timeoutMs);

// The hook of the default manager on the application's window, from its
// construction to its destruction.
class TSkinApplicationHook : public TObject {
public:
  TSkinApplicationHook(TsSkinManager& manager, TApplication& application);
  ~TSkinApplicationHook() override;
  TSkinApplicationHook(const TSkinApplicationHook&) = delete;
  TSkinApplicationHook& operator=(const TSkinApplicationHook&) = delete;

  // The hook itself: handled means the application does not see the message.
  void ApplicationWindowHook(TMessage& message, bool& handled);
  // 2 after a minimise command, 1 after a restore, 0 after any other (the
  // manager keeps it for the form skinning).
  unsigned LastSysCommand() const;

private:
  void OnSysCommand(TMessage& message, bool& handled);
  void OnMinimize(bool& handled);
  void OnRestore(bool& handled);
  TsSkinManager& manager_;
  TApplication& application_;
};

// The live skin of the skin editor: a WM_COPYDATA with wParam 7 whose data is
// a whole live-skin record (LiveSkin.h) is loaded and answered with 1; any
// other message, size or code is left alone (false).
bool HandleSkinEditorCopyData(TMessage& message, TsSkinManager& manager);

}  // namespace lv
