/*
 * Keeps a process-wide list of registered forms and runs the skin-change steps over them. Each
 * step works on a copy of the forms taken before it starts, so a form that goes away mid-step is
 * skipped rather than reached through a dangling entry. The animation flag and the host hooks live
 * in function-local statics or globals shared by all managers. An unset hook reads as "not
 * minimised", "no composition" or "nothing to send".
 */
#include "SkinForms.h"

#include <algorithm>

#include "SkinManager.h"

namespace lv {

namespace {

// Plain pointers the registry does not own. Register does not check for duplicates, so one form
// can sit here more than once.
std::vector<ISkinnedForm*> gSkinnedForms;

// A host without the hook counts as not minimised, so the skin-change steps run.
bool ApplicationMinimized() {
  const auto& minimized = SkinFormsHost().ApplicationMinimized;
  return minimized && minimized();
}

// The forms that take part in a skin change of this manager: visible
// top-level forms (not MDI children) whose provider uses it.
bool TakesPart(const ISkinnedForm& form, const TsSkinManager& manager) {
  return !form.Destroying() && form.Visible() && !form.MdiChild() && !form.HasParent() &&
         form.ProviderManager() == &manager;
}

// The forms of one step, taken before the step runs: a form may go away (or
// register another) while it is being redrawn.
std::vector<ISkinnedForm*> Participants(const TsSkinManager& manager, bool skipMinimized) {
  std::vector<ISkinnedForm*> forms;
  for (ISkinnedForm* form : gSkinnedForms)
    if (TakesPart(*form, manager) && !(skipMinimized && form->Minimized())) forms.push_back(form);
  return forms;
}

// A linear search that skips forms unregistered while an earlier form of the same step was
// handled.
bool StillRegistered(const ISkinnedForm* form) {
  return std::find(gSkinnedForms.begin(), gSkinnedForms.end(), form) != gSkinnedForms.end();
}

// The flag goes on only for the default manager and only with the skin-change animation active.
// FinishSkinChange clears it for the default manager whatever the setting.
void FlagOnForDefault(const TsSkinManager& manager) {
  if (manager.IsDefault() && manager.AnimEffects().SkinChanging.Active) AnimationInProgress = true;
}

}  // namespace

TSkinSystemCaps& SkinSystemCaps() {
  static TSkinSystemCaps caps;
  return caps;
}

std::function<bool()>& DesktopCompositionQuery() {
  static std::function<bool()> query;
  return query;
}

bool DesktopCompositionOn() {
  const auto& query = DesktopCompositionQuery();
  return query && query();
}

bool AnimationInProgress = false;

bool SkinAnimationInProgress() { return AnimationInProgress; }
void SetSkinAnimationInProgress(bool on) { AnimationInProgress = on; }

TSkinFormsHost& SkinFormsHost() {
  static TSkinFormsHost host;
  return host;
}

void CloseAllSkinGlows() {
  if (const auto& close = SkinFormsHost().CloseAllGlows) close();
}

void RegisterSkinnedForm(ISkinnedForm* form) {
  if (form != nullptr) gSkinnedForms.push_back(form);
}

// Order is not kept. The search restarts from the front after each removal until no entry of the
// form is left, so duplicates go too.
void UnregisterSkinnedForm(ISkinnedForm* form) {
  // The last entry takes the place of the one that goes.
  for (auto found = std::find(gSkinnedForms.begin(), gSkinnedForms.end(), form); found != gSkinnedForms.end();
       found = std::find(gSkinnedForms.begin(), gSkinnedForms.end(), form)) {
    *found = gSkinnedForms.back();
    gSkinnedForms.pop_back();
  }
}

const std::vector<ISkinnedForm*>& SkinnedForms() { return gSkinnedForms; }

void BroadcastToSkinnedForms(const TSkinMessage& message) {
  // A copy, so a Send that registers or unregisters forms cannot disturb the walk. Forms
  // registered during the walk are not reached.
  const std::vector<ISkinnedForm*> forms = gSkinnedForms;
  for (ISkinnedForm* form : forms)
    if (StillRegistered(form) && !form->Destroying()) form->Send(message);
  if (SkinFormsHost().SendToAttachedProviders) SkinFormsHost().SendToAttachedProviders(message);
}

void PrepareSkinChange(const TsSkinManager& manager) {
  // A manager still loading gets no cover images or animation marks.
  if (ApplicationMinimized() || manager.Loading()) return;
  FlagOnForDefault(manager);
  for (ISkinnedForm* form : Participants(manager, true)) {
    if (form->HasBorderForm()) {
      form->SetStateBit(sfsSnapshotShown, true);
      // Taken anew each time: a cover left from a change that ended without
      // its fade (a failed load) shows an older look.
      form->MakeCoverImage();
    }
    form->SetInAnimation(true);
  }
}

void FreezeSkinnedForms(const TsSkinManager& manager) {
  if (ApplicationMinimized()) return;
  FlagOnForDefault(manager);
  for (ISkinnedForm* form : Participants(manager, true)) {
    form->SetInAnimation(true);
    if (form->HasBorderForm()) form->ShowCoverInBorder(form->BlendValue());
    form->SetRedraw(false);
  }
}

void FinishSkinChange(const TsSkinManager& manager, bool animate) {
  if (ApplicationMinimized()) return;
  if (manager.IsDefault()) AnimationInProgress = false;
  // Minimised forms are taken here, so they get their redraw back, but the loop below skips them.
  const std::vector<ISkinnedForm*> forms = Participants(manager, false);
  for (ISkinnedForm* form : forms) form->SetRedraw(true);
  const TacSkinChanging& changing = manager.AnimEffects().SkinChanging;
  for (ISkinnedForm* form : forms) {
    if (!StillRegistered(form) || form->Minimized()) continue;
    if (!animate) {
      form->SetStateBit(sfsSnapshotShown, false);
      form->SetInAnimation(false);
      form->SetRedraw(true);
      continue;
    }
    if (changing.Active) {
      // Forms that draw their own frame fade with the configured time, blend and mode. Others
      // reappear at once: 0 ms, fully opaque.
      if (form->DrawsNonClient())
        form->AnimateReappear(changing.Time, form->BlendValue(), changing.Mode);
      else
        form->AnimateReappear(0, 255, TacAnimType::atFading);
    }
    form->SetStateBit(sfsSnapshotShown, false);
    if (form->HasBorderWindow() && form->Maximized()) form->ReshowMaximized();
    form->SetInAnimation(false);
    if (form->DrawsNonClient()) {
      form->RefreshFormRegion();
      form->Redraw(false);
      if (form->HasBorderWindow()) form->UpdateBorder();
    } else {
      form->Redraw(true);
    }
  }
}

}  // namespace lv
