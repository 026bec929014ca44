// What the taskbar shows of a skinned form, and the form's minimize, restore
// and blended-move animations; with them the desktop window manager's and
// layered-window helpers that the rest of the engine shares.
//
// The system draws none of this for a skinned form: its thumbnail and live
// preview are taken from the frame cache (SetIconicThumbnail,
// SetIconicLivePreview), minimizing shows the form's image shrinking and
// fading into its taskbar button and restoring grows it back (TacMinTimer,
// kept in the provider's AnimationTimer), and a caption drag can show the
// form translucent (TacMoveTimer for the time of the drag). The steps tick on
// threaded timers, every tick on the main thread. The arithmetic is in
// TaskbarGeometry.h.
//
// The functions of DWMAPI.DLL are looked up by name on first use; a missing
// one is asked for again next time and, meanwhile, answers that nothing was
// done (E_NOTIMPL, 0, false). Tests put stand-ins in their place
// (ReplaceDwmFunctions), and a stand-in for the shell's taskbar window
// (ReplaceShellTrayFinder), since the test machine has neither.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "FormAnimations.h"
#include "FormPicture.h"
#include "SkinProvider.h"
#include "TaskbarGeometry.h"
#include "ThreadedTimer.h"

namespace lv {

// ---- The desktop window manager ---------------------------------------------------

struct TDwmFunctions {
  using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  using IsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
  using SetIconicThumbnailFn = HRESULT(WINAPI*)(HWND, HBITMAP, DWORD);
  using SetIconicLivePreviewBitmapFn = HRESULT(WINAPI*)(HWND, HBITMAP, POINT*, DWORD);
  using InvalidateIconicBitmapsFn = HRESULT(WINAPI*)(HWND);
  SetWindowAttributeFn SetWindowAttribute = nullptr;
  IsCompositionEnabledFn IsCompositionEnabled = nullptr;
  SetIconicThumbnailFn SetIconicThumbnail = nullptr;
  SetIconicLivePreviewBitmapFn SetIconicLivePreviewBitmap = nullptr;
  InvalidateIconicBitmapsFn InvalidateIconicBitmaps = nullptr;
};
// Stand-ins for the system's functions (a null member: the function is
// missing); nullptr puts the system's back.
void ReplaceDwmFunctions(const TDwmFunctions* standIns);

inline constexpr DWORD kDwmTransitionsForceDisabled = 3;  // DWMWA_TRANSITIONS_FORCEDISABLED
inline constexpr DWORD kDwmForceIconicRepresentation = 7;
inline constexpr DWORD kDwmHasIconicBitmap = 10;
inline constexpr DWORD kDwmDisplayFrame = 1;  // DWM_SIT_DISPLAYFRAME
inline constexpr HRESULT kNotImplemented = HRESULT(0x80004001L);

// The system's DwmSetWindowAttribute, or E_NOTIMPL without it.
HRESULT CallDwmSetWindowAttribute(HWND window, DWORD attribute, const void* value, DWORD size);
// Whether desktop composition is on: DwmCompositionEnabled (SkinWindows.h),
// which answers through the stand-ins while they are in place.
// With composition on: the system's open and close transitions of the window off (or on again).
void DisableDwmTransitions(HWND window, bool disabled = true);
// Asks the system for new taskbar pictures of the window (only once DWMAPI.DLL is loaded).
void InvalidateIconicBitmaps(HWND window);

// Whether the taskbar asks the program itself for its windows' pictures;
// nothing in the program sets it.
extern bool IconicThumbnailsOn;
// With IconicThumbnailsOn: the window's taskbar pictures come from the program
// (on) or the system (off).
void EnableIconicThumbnails(HWND window, bool on);
// Answers WM_DWMSENDICONICTHUMBNAIL: the form's image fitted into the size; 1
// when a thumbnail was set.
int SetIconicThumbnail(HWND window, TsSkinProvider& provider, int maxWidth, int maxHeight);
// Answers WM_DWMSENDICONICLIVEPREVIEWBITMAP; true when the preview was set.
bool SetIconicLivePreview(HWND window, TsSkinProvider& provider);

// ---- Layered windows and covers ---------------------------------------------------

// Shows the bitmap (straight alpha; nullptr: a transparent one of the
// window's size) in the window, made layered, at the constant alpha; at
// position (screen) or where the window is.
void ShowLayeredBitmap(HWND window, const Bitmap32* bitmap, std::uint8_t alpha, const POINT* position = nullptr);
inline void ShowLayeredBitmap(HWND window, const Bitmap32& bitmap, std::uint8_t alpha) {
  ShowLayeredBitmap(window, &bitmap, alpha, nullptr);
}
// A still picture of the window over it (its pixels and region), topmost and
// never activated; the caller owns it. Null without a window.
TForm* CreateImageCover(HWND window);
inline TForm* CreateImageCover(TsSkinProvider& provider) { return CreateImageCover(provider.FormWindow()); }
// CopyFormImage: FormPicture.h.

// ---- The taskbar -------------------------------------------------------------------

// The shell's taskbar window ("Shell_TrayWnd"), null when there is none.
HWND FindShellTrayWindow();
using ShellTrayFinder = HWND (*)();
// Puts a finder of a stand-in tray in place of the system's (nullptr: the
// system's again); returns the one it replaced.
ShellTrayFinder ReplaceShellTrayFinder(ShellTrayFinder finder);
// The window that stands for the form on the taskbar.
HWND TaskbarWindowOf(const TsSkinProvider& provider);
// The application's own taskbar window: the main form when the application
// shows it on the taskbar, else the application window.
HWND ApplicationTaskbarWindow();
// The screen rectangle of the taskbar button that stands for window, read out
// of the taskbar's process; empty when any piece is missing.
RECT FindTaskbarButtonRect(HWND window);
inline RECT FindTaskbarButtonRect() { return FindTaskbarButtonRect(ApplicationTaskbarWindow()); }

// ---- Minimize and restore ---------------------------------------------------------

// The minimize/restore animation of one form: its image shrinking and fading
// towards the taskbar, and growing back. Made by the first animated minimize
// of the form, kept in its provider's AnimationTimer.
class TacMinTimer : public TacThreadedTimer {
public:
  explicit TacMinTimer(TsSkinProvider& provider);
  ~TacMinTimer() override;
  LV_CLASS(TacMinTimer, TacThreadedTimer)
  TacMinTimer(const TacMinTimer&) = delete;
  TacMinTimer& operator=(const TacMinTimer&) = delete;

  // Ready for a minimize or restore that starts now (the image window, the
  // steps, the start and the target).
  void Prepare();
  // The target on the taskbar and the steps towards it.
  void ComputeTarget();
  // One tick (the timer's step).
  void MinimizeAnimationStep();

  TMinimizeState State;
  TTaskbarEdge TaskbarEdge = tbeBottom;
  TsSkinProvider* MinProvider = nullptr;
  TacBorderForm* MinBorder = nullptr;
  HWND MinWindow = nullptr;
  Bitmap32 FormImage;   // the form's complete image, taken at the start
  Bitmap32 FrameImage;  // the picture of one step, of the start size
  TForm* ImageWindow = nullptr;
  bool OwnsImageWindow = false;
  bool AtTaskbar() const { return State.AtTaskbar; }

protected:
  void TimerStep() override { MinimizeAnimationStep(); }

private:
  void FreeImageWindow();
  HWND ImageHandle() const;
  void EndMinimize();
  void EndRestore();
  void DrawStep();
  std::unique_ptr<TLayeredPresenter> presenter_;
};

// The point or button on the taskbar that the timer's image shrinks to: the
// empty rectangle without a taskbar; the form's button when composition is
// off and it is found; else a point on the taskbar's inner edge (the timer's
// TaskbarEdge is set).
RECT TaskbarTargetRect(TacMinTimer& timer);

// Registers the animations with the skin manager's hook of the application
// window (minimizing and restoring the main form); called once at start-up.
void RegisterTaskbarAnimations();

// ---- Blend on moving ---------------------------------------------------------------

// Fades the form (or its extended border's picture) while it is dragged by
// its caption, for the time of one drag.
class TacMoveTimer : public TacThreadedTimer {
public:
  explicit TacMoveTimer(TsSkinProvider& provider);
  // For a window without a provider (a skinned dialog), with its border
  // window (nullptr: none), whose owner's frame cache it shows.
  TacMoveTimer(HWND window, TacBorderForm* border);
  ~TacMoveTimer() override;
  LV_CLASS(TacMoveTimer, TacThreadedTimer)
  void BlendStep();

  std::uint8_t BlendTarget = 255;
  std::uint8_t BlendNow = 255;
  std::uint8_t BlendDecrement = 0;
  TsSkinProvider* BlendProvider = nullptr;
  TacBorderForm* BlendBorder = nullptr;
  HWND BlendWindow = nullptr;

protected:
  void TimerStep() override { BlendStep(); }
};

// The drag itself (StartBlendMove, EndBlendMove): FormPicture.h.
// The system's move loop of a caption drag; tests put their own in place (nullptr: the system's again).
using BlendMoveLoop = void (*)(HWND window);
BlendMoveLoop ReplaceBlendMoveLoop(BlendMoveLoop loop);
// Runs the move loop of a caption drag of window (the tests' when in place).
void RunBlendMoveLoop(HWND window);

}  // namespace lv
