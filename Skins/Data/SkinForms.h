// The skinned forms and the skin change they go through together.
//
// Every form with a skin provider registers itself here for its provider's
// life. When the skin changes the manager runs, around its load:
//   PrepareSkinChange  (optional; extended borders) each form's current look
//                      is kept as a cover image
//   load               the new tables (SkinManager.cpp)
//   FreezeSkinnedForms each form stops redrawing, the cover is shown in its
//                      extended-border window
//   broadcast          SkinCmdRefresh, SkinCmdBeforeNewSkin, SkinCmdSetNewSkin
//   FinishSkinChange   redrawing on again, the new look faded in
// For the default manager the engine-wide animation flag (SkinEffects.h) is
// on from the first step to the last. A minimised application skips the
// three steps (its windows still hear the broadcast).
//
// The forms are seen through ISkinnedForm, which the form provider of the
// skinning engine implements; nothing here touches a window itself. Main
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "SkinEffects.h"

namespace lv {

class TsSkinManager;

struct TSkinMessage {
  unsigned Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
};

// Provider state bits read and set by the skin change.
enum TSkinFormState : unsigned { sfsHiddenByAnimation = 0x200, sfsSnapshotShown = 0x1000 };

// A skinned form and its provider, as the skin change sees them.
class ISkinnedForm {
public:
  virtual ~ISkinnedForm() = default;
  virtual bool Destroying() const = 0;
  virtual bool Visible() const = 0;
  virtual bool Minimized() const = 0;
  virtual bool Maximized() const = 0;
  virtual bool MdiChild() const = 0;
  virtual bool HasParent() const = 0;
  // The manager its provider uses (SkinCmdGetProvider); nullptr without one.
  virtual const TsSkinManager* ProviderManager() const = 0;
  virtual bool DrawsNonClient() const = 0;
  virtual bool HasBorderWindow() const = 0;      // an extended-border window
  virtual bool HasBorderForm() const = 0;        // ... that has its form
  virtual std::uint8_t BlendValue() const = 0;   // the form's alpha blend value, 255 without blending
  virtual void SetStateBit(unsigned bit, bool on) = 0;
  virtual void SetInAnimation(bool on) = 0;
  virtual bool HasCoverImage() const = 0;
  // A new cover of its cache image's size holding the form's current look,
  // its frame with the client area and child windows painted in.
  virtual void MakeCoverImage() = 0;
  // Shows the cover (when there is one) in the extended-border window and
  // gives that window its region again, without redraw.
  virtual void ShowCoverInBorder(std::uint8_t alpha) = 0;
  virtual void SetRedraw(bool on) = 0;
  virtual void AnimateReappear(unsigned milliseconds, std::uint8_t blend, TacAnimType mode) = 0;
  // Shows a maximised form again without the system's animation, keeping the
  // active window.
  virtual void ReshowMaximized() = 0;
  // The region of a form whose provider draws the frame, built again.
  virtual void RefreshFormRegion() = 0;
  // Invalidates, erases and updates the form and all its children (frame too).
  virtual void Redraw(bool frame) = 0;
  // Positions and repaints the extended border, shown, opaque.
  virtual void UpdateBorder() = 0;
  // The message to the form's window, its controls and its MDI client.
  virtual void Send(const TSkinMessage& message) = 0;
};

void RegisterSkinnedForm(ISkinnedForm* form);
// Takes every entry of the form out; nothing for a form not registered (or
// an empty registry).
void UnregisterSkinnedForm(ISkinnedForm* form);
const std::vector<ISkinnedForm*>& SkinnedForms();

// What the skin change asks of the application: whether it is minimised, and
// where the windows of the attached providers are told (both may be unset).
struct TSkinFormsHost {
  std::function<bool()> ApplicationMinimized;
  std::function<void(const TSkinMessage&)> SendToAttachedProviders;
  // Closes every glow window of the engine (before a skin is refreshed or removed).
  std::function<void()> CloseAllGlows;
};
// Closes every glow window through the host (nothing while it is unset).
void CloseAllSkinGlows();
TSkinFormsHost& SkinFormsHost();

// Every registered form not being destroyed, then the visible windows of the
// attached providers.
void BroadcastToSkinnedForms(const TSkinMessage& message);

void PrepareSkinChange(const TsSkinManager& manager);
void FreezeSkinnedForms(const TsSkinManager& manager);
// Without animate the forms only redraw again and leave the change (used when
// a load ends without a new skin).
void FinishSkinChange(const TsSkinManager& manager, bool animate);

}  // namespace lv
