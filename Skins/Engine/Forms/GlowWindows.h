// Glow windows: soft halos drawn from a skin's glow masks with per-pixel
// alpha, shown in borderless layered windows just above their owner window
// that let every mouse message through.
//
// Control glows (OpenGlowWindow) live in one process-wide list; a glow is
// known by a number that no other glow is ever given, so that a number still
// held after its glow was closed (one by one or all together) reaches no
// other glow. Skins/Data's controls reach them through
// GlowWindowHost (SkinCommonData.h), the skin manager closes them all before
// every skin change through SkinFormsHost (SkinForms.h); InstallGlowWindowHosts
// connects both.
//
// A title button's glow (TacSBAnimation) fades in while the button is hot and
// out when it is left, one step each 12 ms (the steps are in
// TitleButtonGeometry.h). Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Bitmap32.h"
#include "SkinProvider.h"
#include "Threads.h"
#include "TitleButtonGeometry.h"

namespace lv {

class TsSkinManager;

// The Tag of the engine's own windows, which are never skinned.
constexpr int kEngineWindowTag = -98;

// Opens a glow around controlRect (screen) from the mask maskName + "0" of
// sectionName; visibleRect is the control's visible part in its own
// coordinates. The glow's number, or -1 (no layered windows, no such mask).
// alpha is not used (the mask's own alpha shows).
int OpenGlowWindow(const RECT& controlRect, const RECT& visibleRect, const std::string& sectionName,
                   const std::string& maskName, int margin, std::uint8_t alpha, HWND parentWindow,
                   TsSkinManager* manager);
// Frees the glow of that number (a number of no open glow does nothing).
void CloseGlowWindow(int id);
// Frees every glow and empties the list.
void CloseAllGlows();
// The window of the glow of that number, nullptr when there is none.
HWND GlowWindowHandle(int id);
// Sends the message to the window of every open glow.
void SendToOpenGlowWindows(UINT message, WPARAM wParam, LPARAM lParam);
// Connects Skins/Data's glow seams to the functions above.
void InstallGlowWindowHosts();

// A layered window of the engine's own: no activation, mouse through.
class TacGlowWindow {
public:
  explicit TacGlowWindow(bool topmost);
  ~TacGlowWindow();
  TacGlowWindow(const TacGlowWindow&) = delete;
  TacGlowWindow& operator=(const TacGlowWindow&) = delete;
  HWND Handle() const { return handle_; }
  // Shows the picture (straight alpha) at (x, y) with the constant alpha,
  // inserted after insertAfter.
  void Show(const Bitmap32& picture, int x, int y, std::uint8_t alpha, HWND insertAfter);

private:
  HWND handle_ = nullptr;
};

// The window a glow should lie just above: the window above owner, owner itself
// when none is, or HWND_TOPMOST for a topmost owner.
HWND GlowInsertAfter(HWND owner);

// The glow fade of one title button.
class TacSBAnimation {
public:
  // owner: the form's or dialog's window; border: its extended border window
  // (nullptr without one).
  TacSBAnimation(TitleButtonData& button, HWND owner, HWND border, TsSkinManager* manager,
                 TsSkinProvider* provider);
  ~TacSBAnimation();
  TacSBAnimation(const TacSBAnimation&) = delete;
  TacSBAnimation& operator=(const TacSBAnimation&) = delete;

  void SetGlowState(int newState, bool rising);
  // A new course for a running fade (StartTitleButtonGlow).
  void Restart(int newState, int levelCount, bool rising);
  void ShowGlowAlpha(int alpha);
  // The owner's title buttons moved into or out of its extended border
  // window (border, nullptr without one): a glow showing is shown again, at
  // the strength it had, over its button's new place.
  void FollowBorder(HWND border);
  // One step of the fade (the timer's; tests call it themselves).
  void GlowTick();
  bool Enabled() const { return fade_.Running; }
  const GlowFade& Fade() const { return fade_; }
  HWND GlowWindow() const { return window_ ? window_->Handle() : nullptr; }
  const Bitmap32* GlowImage() const { return image_.get(); }

  TitleButtonData* ButtonData = nullptr;
  HWND GlowOwnerWindow = nullptr;
  HWND GlowBorderWindow = nullptr;
  TsSkinManager* GlowManager = nullptr;
  TsSkinProvider* GlowProvider = nullptr;

  // Tests step the fades themselves: no timer runs while this is set.
  static bool ManualTicks;

private:
  void Apply(const GlowStep& step);
  void FreeGlow();
  void CheckMouseLeave();
  int ButtonGlowMargin() const;
  int ButtonMaskIndex() const;
  int GlowMaskIndex() const;  // the button mask's "GLOW0" partner, -1 none
  PixelRect GlowRect() const;
  PixelRect OwnerScreenRect() const;
  void PaintGlowImage();
  void UpdateTimer();

  GlowFade fade_;
  bool begun_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<TacGlowWindow> window_;
  std::unique_ptr<Bitmap32> image_;
  std::unique_ptr<TTimer> timer_;
  int shownAlpha_ = -1;  // the strength last shown
};

// A title button changed its state: starts or redirects its glow fade (hot:
// levelCount 10 rising; pressed: 1 rising; normal: 10 falling). The button
// belongs to the form of provider, or else to the skinned dialog whose
// handler (a TExtBorderClient) is dialogHandler; with neither nothing happens.
void StartTitleButtonGlow(TitleButtonData& button, int newState, int levelCount, TObject* dialogHandler,
                          TsSkinProvider* provider, bool rising);

}  // namespace lv
