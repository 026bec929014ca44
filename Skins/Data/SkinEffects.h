// The effect settings that the skin manager publishes: the animations of
// forms and dialogs, of the skin change and of minimising, the button events
// that animate, and whether glow windows are allowed. Each member starts at
// the value the manager stores as its default.
#pragma once

#include <cstdint>
#include <functional>

namespace lv {

class TsSkinManager;

enum class TacAnimType : std::uint8_t { atFading = 0, atAero = 1 };

// The base of the animation settings.
struct TacFormAnimation {
  bool Active = true;
  std::uint16_t Time = 0;  // milliseconds
  TacAnimType Mode = TacAnimType::atAero;
};
struct TacFormShow : TacFormAnimation {};
struct TacFormHide : TacFormAnimation {};
struct TacPageChange : TacFormAnimation {};
struct TacDialogShow : TacFormAnimation {};
struct TacSkinChanging : TacFormAnimation {
  TacSkinChanging() {
    Time = 100;
    Mode = TacAnimType::atFading;
  }
};
struct TacMinimizing : TacFormAnimation {
  TacMinimizing() { Time = 200; }
};
struct TacBlendOnMoving : TacFormAnimation {
  TacBlendOnMoving() {
    Active = false;
    Time = 1000;
  }
  std::uint8_t BlendValue = 170;
};

enum TacBtnEvent : unsigned { beMouseEnter = 1u << 0, beMouseLeave = 1u << 1, beMouseDown = 1u << 2, beMouseUp = 1u << 3 };
using TacBtnEvents = unsigned;

struct TacBtnEffects {
  TacBtnEvents Events = beMouseEnter | beMouseLeave | beMouseDown | beMouseUp;
  TsSkinManager* Manager = nullptr;
};

struct TacAnimEffects {
  TacBlendOnMoving BlendOnMoving;
  TacBtnEffects Buttons;
  TacDialogShow DialogShow;
  TacFormShow FormShow;
  TacFormHide FormHide;
  TacFormHide DialogHide;
  TacMinimizing Minimizing;
  TacPageChange PageChange;
  TacSkinChanging SkinChanging;
  TsSkinManager* Manager = nullptr;
};

// What the system allows of the effects; the Windows part fills it at start.
struct TSkinSystemCaps {
  bool LayeredWindows = false;  // UpdateLayeredWindow is there
  bool GlowOff = false;         // a 32-bit program on a 64-bit system without desktop composition
};
TSkinSystemCaps& SkinSystemCaps();

// Whether desktop composition is on now: the Windows part asks the system,
// tests give their own answer. Unset: off.
std::function<bool()>& DesktopCompositionQuery();
bool DesktopCompositionOn();

struct TacSkinEffects {
  bool AllowGlowing = true;
  TsSkinManager* Manager = nullptr;
  // The stored value, where the system can show glows at all.
  bool GetAllowGlowing() const {
    return AllowGlowing && SkinSystemCaps().LayeredWindows && !SkinSystemCaps().GlowOff;
  }
};

// The engine-wide flag that a form or dialog animation or a skin change is
// running: the skin change of the skin manager and the animations of the
// engine set it, the form routers and the control painters read it (painters
// hold back, skinned controls repaint their backgrounds fully). One flag; the
// two routines below read and set the same.
extern bool AnimationInProgress;
bool SkinAnimationInProgress();
void SetSkinAnimationInProgress(bool on);

}  // namespace lv
