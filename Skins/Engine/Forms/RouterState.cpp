// The router's messages that change a form's state: system commands,
// activation, creation, showing and hiding with their animations, moving
// with screen snapping, sizing, the extended border's stretch, MDI parents
// and children, and the redraw lock.
//
// Passing a message on may free the form (and the provider with it: an
// OnClose that frees the form, CM_RELEASE), so after every pass on the
// provider is asked whether it still serves before anything of it is read.
#include "RouterState.h"

#include <algorithm>

#include "BorderForm.h"
#include "ControlTree.h"
#include "CreationHook.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FormRouter.h"
#include "FormTaskbar.h"
#include "FrameGeometry.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "GlowWindows.h"
#include "SkinCommonData.h"
#include "SkinForms.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

// Compared with the whole WParam in OnSysCommand: a form that is not an MDI child repaints itself
// before this command goes on, and the command then takes the generic path.
constexpr WPARAM kMoveByCaption = 0xF012;

bool Showing(const TsSkinProvider& p) { return p.HostForm->Showing(); }
bool IsMdiParent(const TsSkinProvider& p) { return p.HostForm->FormStyle() == TFormStyle::fsMDIForm; }
bool IsMainForm(const TsSkinProvider& p) {
  return Application != nullptr && Application->MainForm() == p.HostForm;
}
bool NoOrThisMainForm(const TsSkinProvider& p) {
  return Application == nullptr || Application->MainForm() == nullptr || IsMainForm(p);
}
// True while either the form or the provider still has csLoading set, so a form whose properties
// are still being read takes the plain pass-on paths in OnWindowPosChanging and OnSetIcon.
bool Loading(const TsSkinProvider& p) {
  return (p.HostForm->ComponentState() & csLoading) != 0 || (p.ComponentState() & csLoading) != 0;
}
bool Terminating() { return Application != nullptr && Application->Terminated(); }
// The application window is minimised (the main form goes with it).
bool ApplicationMinimizing() {
  return Application != nullptr && Application->Handle() != nullptr && IsIconic(Application->Handle());
}

// The updating flag (what SkinCmdSetUpdating sets): not the state bit of
// BeginUpdate, which only BeginUpdate and EndUpdate move.
void SetUpdating(TsSkinProvider& p, bool on) { p.SkinData->PaintLocked = on; }

// Null when the provider has no manager, so every caller checks the pointer before it reads an
// effect.
const TacAnimEffects* Effects(const TsSkinProvider& p) {
  const TsSkinManager* manager = p.Manager();
  return manager != nullptr ? &manager->AnimEffects() : nullptr;
}

// Null unless the extended border exists, has a border window and that window's handle is
// allocated, so callers can hand the result straight to Windows calls after one null test.
HWND BorderWindowOf(const TsSkinProvider& p) {
  if (!p.ExtBorder || p.ExtBorder->BorderWindow == nullptr || !p.ExtBorder->BorderWindow->HandleAllocated())
    return nullptr;
  return p.ExtBorder->BorderWindow->Handle();
}

// Passes the message on with the system's minimize animation off, as it was
// before afterwards.
void PassWithoutMinimizeAnimation(TsSkinProvider& p, TMessage& m) {
  // The state is read first, so only a setting that was on is switched off and back on; a system
  // with the animation off keeps it off.
  const bool was = IsMinimizeAnimationOn();
  if (was) SetMinimizeAnimation(false);
  p.CallSavedWindowProc(m);
  if (was) SetMinimizeAnimation(true);
}

// The dynamic cast drops graphic (non-windowed) controls, and hidden children are skipped. Only
// the form's direct controls get the message; WParam 1 turns redrawing on and 0 turns it off.
void SetChildrenRedraw(TCustomForm& form, bool on) {
  for (int i = 0; i < form.ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(form.Controls(i));
    if (child != nullptr && child->Visible()) child->Perform(WM_SETREDRAW, on ? 1 : 0, 0);
  }
}

// ---- System commands --------------------------------------------------------

// SC_RESTORE of a form that is not an MDI child; true when it is done.
bool RestoreCommand(TsSkinProvider& p, TMessage& m) {
  // A restore after a hide animation: the flag and the border's Showing are cleared so the live
  // frame is drawn again instead of the captured image.
  if ((p.FrameStateBits & fsbHiddenByAnimation) != 0) {
    p.FrameStateBits &= ~unsigned(fsbHiddenByAnimation);
    if (p.ExtBorder) p.ExtBorder->Showing = false;
    PassWithoutMinimizeAnimation(p, m);
    return true;
  }
  // Every form that is not the main form ends here: it passes on and reports done.
  if (!IsMainForm(p)) {
    PassWithoutMinimizeAnimation(p, m);
    return true;
  }
  HWND window = p.FormWindow();
  // Only an iconic, parentless main form shown on the taskbar by itself takes the two special
  // paths below; any other restore returns false.
  if (Application->MainFormOnTaskBar() && window != nullptr && IsIconic(window) && p.HostForm->Parent() == nullptr) {
    // With an animation timer, the restore is sent to the application's window and the form's own
    // procedure never sees this message.
    if (p.AnimationTimer) {
      SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, m.LParam);
      return true;
    }
    // Without an extended border under DWM composition, the restore passes on and then the frame,
    // the children and the erased client area are all invalidated.
    if (!p.ExtBorder && DwmCompositionEnabled()) {
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && p.FormWindow() != nullptr) {
        RedrawWindow(p.FormWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
        InvalidateRect(p.FormWindow(), nullptr, TRUE);
      }
      return true;
    }
  }
  // False lets OnSysCommand go on to the outline check and the generic paths, and those pass the
  // message on themselves.
  return false;
}

// Every other MDI child of the parent: a maximised one goes back to normal,
// each is redrawn.
void SetOtherMdiChildrenNormal(const TsSkinProvider& p) {
  // Nothing happens without a registered MDI parent provider.
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (parent == nullptr || parent->HostForm == nullptr) return;
  TCustomForm& frame = *parent->HostForm;
  for (int i = 0; i < frame.MDIChildCount(); ++i) {
    TForm* child = frame.MDIChildren(i);
    // The child that sent the command is skipped, and so is any child without a handle, because
    // IsZoomed and RedrawWindow need one.
    if (child == nullptr || child == p.HostForm || !child->HandleAllocated()) continue;
    if (IsZoomed(child->Handle())) child->SetWindowState(TWindowState::wsNormal);
    RedrawWindow(child->Handle(), nullptr, nullptr, RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
  }
}

void UpdateSysMenuItems(TsSkinProvider& p) {
  if (p.SysMenu) p.SysMenu->UpdateItems(true);
}

// The MDI child's system commands. The parent's menu line shows a maximised
// child's icon and buttons, so the parent's frame is held still while the
// child changes and painted once after it. Every step that touches the
// parent is skipped without a skinned MDI parent.
void MdiChildCommand(TsSkinProvider& p, TMessage& m) {
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  // The low four bits of a system command carry extra system data, so they are masked off:
  // SC_MAXIMIZE | 2 compares as SC_MAXIMIZE.
  const unsigned command = unsigned(m.WParam & 0xFFF0);
  HWND window = p.FormWindow();
  const bool zoomed = window != nullptr && IsZoomed(window);
  bool max = zoomed && command != SC_MAXIMIZE;
  if (command == SC_RESTORE && window != nullptr && IsIconic(window)) max = true;
  // While PrepareMdiChild has set MdiAttachPending, the restore is dropped without passing on.
  // This happens before BeginUpdate, so there is no parent update to end.
  if (command == SC_RESTORE && ProviderGlobals().MdiAttachPending) return;
  // The parent's BeginUpdate is called only when max is true. Each later path calls
  // endParentUpdate or RefreshMdiParentFrame.
  if (max && parent != nullptr) parent->SkinData->BeginUpdate();
  // The parent is looked up in the registry again after each pass-on, because that pass-on may
  // have freed it along with the child.
  const auto parentAlive = [&parent] { return parent != nullptr && ProviderAlive(parent); };
  const auto endParentUpdate = [&] {
    if (parentAlive()) parent->SkinData->EndUpdate(false);
  };
  switch (command) {
    case SC_MINIMIZE:
      p.CallSavedWindowProc(m);
      // The child is gone: only the parent's update is ended, and nothing of p is read after that.
      if (!ProviderAlive(&p)) return endParentUpdate();
      if (max) RefreshMdiParentFrame(true);
      UpdateSysMenuItems(p);
      p.SkinData->BackgroundChanged = true;
      RefreshMdiParentFrame(true);
      return;
    case SC_MAXIMIZE: {
      // p is recorded as the maximised child before the command goes on.
      ProviderGlobals().MaxMdiChildProvider = &p;
      // Maximised unseen, then shown once in its new place.
      const LONG style = window != nullptr ? GetWindowLongW(window, GWL_STYLE) : 0;
      if ((style & WS_VISIBLE) != 0) SetWindowLongW(window, GWL_STYLE, style & ~WS_VISIBLE);
      p.CallSavedWindowProc(m);
      // The handle is read again after the pass-on, and the command stops if the provider or its
      // window is gone.
      if (!ProviderAlive(&p) || (window = p.FormWindow()) == nullptr) return;
      if ((style & WS_VISIBLE) != 0) SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | WS_VISIBLE);
      RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INTERNALPAINT);
      // The parent's frame is refreshed here only when the parent has an MDI client skinner.
      if (parentAlive() && parent->MdiClientSkinner != nullptr) RefreshMdiParentFrame(true);
      UpdateSysMenuItems(p);
      return;
    }
    case SC_CLOSE: {
      const bool skinner = parentAlive() && parent->MdiClientSkinner != nullptr;
      if (max && skinner) RefreshMdiParentFrame(true);
      else if (max) endParentUpdate();
      // The parent's menu line is left alone while the child goes.
      if (parentAlive()) parent->InMenuLoop = 1;
      p.CallSavedWindowProc(m);
      // The hot title button is cleared only for a child that survived the close and is not being
      // destroyed.
      if (ProviderAlive(&p) && !p.Destroying()) SetHotTitleButton(p, 0, false);
      if (parentAlive()) parent->InMenuLoop = 0;
      if (max && parentAlive()) RefreshMdiParentFrame(true);
      return;
    }
    case SC_RESTORE:
      // Redrawing stays locked across the restore. WS_SYSMENU is then cleared from the child's
      // style before the lock ends and the frame is redrawn.
      LockFormRedraw(p, true);
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p)) return endParentUpdate();
      p.SkinData->BackgroundChanged = true;
      if ((window = p.FormWindow()) != nullptr)
        SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_SYSMENU);
      UnlockFormRedraw(p, true);
      if (window != nullptr) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
      // After a restore, every other child is made normal, so no sibling stays maximised.
      SetOtherMdiChildrenNormal(p);
      if (max) RefreshMdiParentFrame(true);
      UpdateSysMenuItems(p);
      return;
    case SC_KEYMENU:
      // Never goes on: the system would open its own menu. The child's
      // system menu key (Alt+-, which reaches the child as this command with
      // a space) opens the skinned one.
      endParentUpdate();
      if (m.LParam == ' ' && p.SysMenu && p.SysMenu->VisibleClose()) ShowSystemMenuBelowIcon(p);
      return;
    default:
      // Every other command passes on unchanged, and then the parent's update is ended.
      p.CallSavedWindowProc(m);
      endParentUpdate();
      return;
  }
}

// Runs after a form that is neither an MDI child nor an MDI parent passed its command on. WParam
// is compared whole here, so a command with low bits set falls to the default case.
void OtherFormAfterCommand(TsSkinProvider& p, const TMessage& m) {
  HWND window = p.FormWindow();
  if (window == nullptr) return;
  switch (m.WParam) {
    case SC_MINIMIZE:
      // Minimising swaps the frame cache for an empty 0 x 0 bitmap.
      if (p.SkinData->CacheBitmap) *p.SkinData->CacheBitmap = Bitmap32(0, 0);
      break;
    case SC_MAXIMIZE:
    case SC_RESTORE:
      // The maximise button becomes the hot hit code when the system menu shows it, before the
      // title buttons are reset with SetHotTitleButton.
      if (p.SysMenu && p.SysMenu->VisibleMax()) p.HotHitCode = HTMAXBUTTON;
      SetHotTitleButton(p, 0, true);
      if (m.WParam != SC_RESTORE) break;
      p.SkinData->BackgroundChanged = true;
      // A framed form redraws its frame and children, and its extended border is refreshed at full
      // alpha 255. A frameless form has its window region removed instead.
      if (HasFormFrame(p)) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
        if (p.ExtBorder) p.ExtBorder->UpdateExBorder(true, 255);
      } else {
        SetWindowRgn(window, nullptr, TRUE);
      }
      break;
    case SC_KEYMENU:
      // Alt+Space. While the form keeps WS_SYSMENU the system has just shown
      // its own menu; otherwise the provider shows it under the title icon.
      if (m.LParam == ' ' && p.SysMenu && p.SysMenu->VisibleClose() && HasFormFrame(p) &&
          (GetWindowLongW(window, GWL_STYLE) & WS_SYSMENU) == 0) {
        // Example: origin (100, 50), border width 8, top inset 30 and an icon 16 pixels high put
        // the menu at (108, 96).
        const POINT origin = GetFormScreenOrigin(p);
        const RECT icon = GetIconRect(p);
        p.ShowSystemMenu(origin.x + p.FrameBorderWidth(true), origin.y + p.TopFrameInset() + (icon.bottom - icon.top));
      }
      break;
    default: break;
  }
}

void OnSysCommand(TsSkinProvider& p, TMessage& m) {
  const bool mdiChild = p.MdiChild();
  if (!mdiChild) {
    if (m.WParam == kMoveByCaption) {
      // Repaint draws the form at once, before the system's caption move begins.
      p.HostForm->Repaint();
    } else if (m.WParam == SC_RESTORE) {
      if (RestoreCommand(p, m)) return;
    } else if (m.WParam == SC_MAXIMIZE && p.HostForm->Parent() == nullptr) {
      // A form whose image sits at the taskbar grows back from there.
      if (auto* timer = dynamic_cast<TacMinTimer*>(p.AnimationTimer.get()); timer != nullptr && timer->AtTaskbar()) {
        const bool was = IsMinimizeAnimationOn();
        if (was) SetMinimizeAnimation(false);
        p.StartRestoreAnimation();
        p.CallSavedWindowProc(m);
        if (was) SetMinimizeAnimation(true);
        return;
      }
    }
  }
  // An outline move or size takes the mouse here; the outline itself is
  // drawn from the first move on (the router's mouse handling). The commands
  // of a press that starts the outline stay with it.
  if (p.ResizeMode == TsResizeMode::rmBorder && BeginOutlineCapture(p, m.WParam)) return;

  if (mdiChild) {
    MdiChildCommand(p, m);
  } else if (IsMdiParent(p)) {
    // The child's system menu key reaching the parent while a maximised
    // child's icon starts its menu line: that child's skinned menu.
    if ((m.WParam & 0xFFF0) == SC_KEYMENU && m.LParam == '-' && OpenMaximisedChildSystemMenu(p)) return;
    p.CallSavedWindowProc(m);
    if (!ProviderAlive(&p)) return;
    TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
    // Only the exact minimise, maximise and restore values refresh the parent: background marked,
    // menu line count reset to -1, and the whole frame repainted through WM_NCPAINT with WParam 1.
    if (parent != nullptr && (m.WParam == SC_MINIMIZE || m.WParam == SC_MAXIMIZE || m.WParam == SC_RESTORE)) {
      parent->SkinData->BackgroundChanged = true;
      parent->MenuLineCount = -1;
      if (HWND window = parent->FormWindow()) SendMessageW(window, WM_NCPAINT, 1, 0);
    }
  } else {
    p.CallSavedWindowProc(m);
    if (!ProviderAlive(&p)) return;
    OtherFormAfterCommand(p, m);
  }
  // The common tail runs for MDI children and for other forms alike, so the provider is checked
  // once more before it is read.
  if (!ProviderAlive(&p)) return;
  if (LOWORD(m.WParam) == SC_MINIMIZE) {
    if (const TacAnimEffects* effects = Effects(p); effects != nullptr && effects->Minimizing.Active)
      p.AnimationRunning = 0;
    if (HWND border = BorderWindowOf(p)) ShowWindow(border, SW_HIDE);
  }
}

// ---- Activation, creation, redraw lock -------------------------------------

// An MDI child being made: its MDI parent (the main form) gets a provider
// first, and the child waits to be maximised when the active child is.
void PrepareMdiChild(TsSkinProvider& p) {
  // The MDI parent is taken to be the application's main form. It gets a provider only when none
  // is registered yet and its handle exists.
  TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  if (ProviderGlobals().MDISkinProvider == nullptr && main != nullptr && main->HandleAllocated())
    AttachProviderToWindow(main->Handle());
  BOOL maximized = FALSE;
  // An MDI child's parent window is the MDI client, and that window answers WM_MDIGETACTIVE.
  HWND client = p.FormWindow() != nullptr ? GetParent(p.FormWindow()) : nullptr;  // the MDI client
  const bool active = client != nullptr &&
                      SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)) != 0;
  // Pending only when an active child exists and is maximised. MdiChildCommand drops SC_RESTORE
  // while this flag is set.
  ProviderGlobals().MdiAttachPending = active && maximized;
}

// Every MDI child of a shown MDI parent that is not skinned yet gets a provider.
void AttachMdiChildren(TsSkinProvider& p) {
  HWND window = p.FormWindow();
  // Looks for the first child window of class MDIClient and walks its child list in Z order.
  HWND client = window != nullptr ? FindWindowExW(window, nullptr, L"MDIClient", nullptr) : nullptr;
  // A child that does not answer SkinCmdIsSkinned with 1 gets a provider, so children that already
  // have one are not attached twice.
  for (HWND child = client != nullptr ? GetWindow(client, GW_CHILD) : nullptr; child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    if (SendSkinCommand(child, SkinCmdIsSkinned) != 1) AttachProviderToWindow(child);
}

void OnActivate(TsSkinProvider& p, TMessage& m) {
  p.CallSavedWindowProc(m);
  // A form freed by the pass-on, or one not showing, stops here.
  if (!ProviderAlive(&p) || !Showing(p)) return;
  // The scroll handler is made only once, and only when the provider draws the non-client area.
  if (p.ScrollHandler == nullptr && p.DrawNonClientArea()) UpdateScrollHandler(p, p.ScrollHandler);
  // A form still in csCreating stops here, before the menu line count is reset.
  if ((p.HostForm->ControlState() & csCreating) != 0) return;
  p.MenuLineCount = -1;
  // Only WA_ACTIVE goes on; WA_CLICKACTIVE (2) and WA_INACTIVE (0) stop after the reset.
  if (LOWORD(m.WParam) != WA_ACTIVE) return;
  if (!p.Designing()) PrepareFormMenus(p);
  if (p.SysMenu) p.SysMenu->UpdateItems();
  if (p.HostForm->BorderStyle() == TFormBorderStyle::bsNone) RepaintChildControlsAfterUpdate(*p.HostForm);
}

// ---- Showing ----------------------------------------------------------------

void OnShowingChanged(TsSkinProvider& p, TMessage& m) {
  HWND window = p.FormWindow();
  // A provider that does not draw the non-client area only passes on, and then repaints all
  // children under DWM composition.
  if (!p.DrawNonClientArea()) {
    p.CallSavedWindowProc(m);
    if (ProviderAlive(&p) && DwmCompositionEnabled() && p.FormWindow() != nullptr)
      RedrawWindow(p.FormWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return;
  }
  // Hiding, or a form without a handle, passes on untouched.
  if (!Showing(p) || window == nullptr) {
    p.CallSavedWindowProc(m);
    return;
  }
  TsSkinProvider* mdiParent = ProviderGlobals().MDISkinProvider;
  // An MDI child waits for a registered parent that is not in a transition; otherwise it shows
  // without any of the steps below.
  if (p.MdiChild() && (mdiParent == nullptr || mdiParent->TransitionRunning)) {
    p.CallSavedWindowProc(m);
    return;
  }
  if (IsMdiParent(p)) UpdateMdiClientSkinner(p, true);
  p.FrameStateBits &= ~unsigned(fsbHiddenByAnimation);
  if (p.ExtBorder) p.ExtBorder->Showing = false;
  // A minimize timer's saved image goes with it (not from inside its own step).
  if (auto* timer = dynamic_cast<TacMinTimer*>(p.AnimationTimer.get()); timer != nullptr && !timer->StepRunning)
    p.AnimationTimer.reset();
  if (ProviderGlobals().PreviewMode && NoOrThisMainForm(p)) NotifySkinEditorPreview(window);
  PrepareFormMenus(p);
  p.CreateAdapter();

  const TacAnimEffects* effects = Effects(p);
  // The preview window never animates.
  const bool animate = effects != nullptr && effects->FormShow.Active && window != ProviderGlobals().PreviewWindow;
  p.AnimationRunning = animate ? 1 : 0;
  std::uint8_t alpha = 255;
  bool layered = false;
  // Before showing, the flag PaintLocked is set and a transition is marked. A layered window has
  // its region set and RegionUpdating cleared; otherwise the form's alpha is saved and set to 0,
  // so it appears invisible.
  if (animate) {
    SetUpdating(p, true);
    p.TransitionRunning = 1;
    layered = PrepareLayeredAnimation(window, true);
    if (layered) {
      p.UpdateFormRegion(false);
      p.RegionUpdating = 0;
    } else {
      alpha = p.HostForm->AlphaBlendValue();
      p.HostForm->SetAlphaBlendValue(0);
    }
    SetChildrenRedraw(*p.HostForm, false);
  } else {
    SetUpdating(p, false);
  }
  // The extended border is switched on or off from the manager's setting before the form is shown.
  SetExtBorderEnabled(p, p.Manager() != nullptr && p.Manager()->ExtendedBorders());
  p.CallSavedWindowProc(m);
  if (!ProviderAlive(&p)) return;
  window = p.FormWindow();
  if (window == nullptr) return;

  if (p.SkinData->Skinned() || !animate) {
    UpdateScrollHandler(p, p.ScrollHandler);
    if (animate) {
      SetChildrenRedraw(*p.HostForm, true);
      if (layered) PrepareLayeredAnimation(window, false);
      p.AnimationRunning = 0;
      // AnimateFormAppear is given the saved alpha. A form freed during the animation stops before
      // RegionUpdating is touched.
      AnimateFormAppear(p, effects->FormShow.Time, alpha, effects->FormShow.Mode);
      if (!ProviderAlive(&p)) return;
      p.RegionUpdating = 0;
    } else {
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    // A maximised MDI child's icon and buttons live on the parent's menu line, so the parent's
    // frame is refreshed.
    if (p.MdiChild() && IsZoomed(window)) RefreshMdiParentFrame(true);
  } else {
    SetChildrenRedraw(*p.HostForm, true);
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    if (!layered) p.HostForm->SetAlphaBlendValue(alpha);
    p.AnimationRunning = 0;
    p.TransitionRunning = 0;
    SetUpdating(p, false);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    p.RegionUpdating = 0;
  }
}

void OnShowWindow(TsSkinProvider& p, TMessage& m) {
  HWND window = p.FormWindow();
  if (!p.MdiChild() && window != nullptr) {
    // WParam 1 means the window is being shown. Under DWM the whole window is invalidated before
    // the pass-on, unless an animation runs or the window is layered.
    if (m.WParam == 1 && DwmCompositionEnabled() && !AnimationInProgress &&
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0)
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
    const TacAnimEffects* effects = Effects(p);
    // SW_PARENTOPENING for the main form while a minimize effect is active passes on and skips all
    // the steps after it.
    if (m.LParam == SW_PARENTOPENING && effects != nullptr && effects->Minimizing.Active && IsMainForm(p)) {
      p.CallSavedWindowProc(m);
      return;
    }
  }
  p.CallSavedWindowProc(m);
  // The steps below run only for a showing form (WParam 1) that survived the pass-on.
  if (!ProviderAlive(&p) || m.WParam != 1) return;
  if (p.MdiChild() && p.FormWindow() != nullptr && IsZoomed(p.FormWindow())) {
    if (TsSkinProvider* parent = ProviderGlobals().MDISkinProvider) InvalidateMenuLine(*parent);
  }
  if (IsMdiParent(p)) AttachMdiChildren(p);
  // A parented form that is not an MDI child loses sbPlainContainer and gets its background
  // rebuilt.
  if (p.HostForm->Parent() != nullptr && !p.MdiChild()) {
    p.SkinData->StateBits &= std::uint16_t(~sbPlainContainer);
    p.SkinData->BackgroundChanged = true;
  }
}

// ---- Hiding and closing -------------------------------------------------------

// Keeps the form's last look for the hide animation: in the frame cache, and
// shown in the extended border's window while the form goes.
void CaptureForHiding(TsSkinProvider& p) {
  // The flag is set first; OnClose, OnWindowPosChanging and UndoHidingCapture test or clear it.
  p.FrameStateBits |= fsbHiddenByAnimation;
  if (p.SkinData->CacheBitmap) CopyFormImage(p, *p.SkinData->CacheBitmap);
  if (HWND border = BorderWindowOf(p)) {
    p.ExtBorder->Showing = true;
    // The border window gets a region from CreateBorderRegion(0, 0) and shows the cached image
    // with the form's blend value.
    SetWindowRgn(border, p.ExtBorder->CreateBorderRegion(0, 0), FALSE);
    if (p.SkinData->CacheBitmap) ShowLayeredBitmap(border, *p.SkinData->CacheBitmap, p.BlendValue());
    // The border is shown in place without moving, sizing, activating, redrawing or a Z-order
    // change.
    SetWindowPos(border, nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  }
}

// The capture is undone when the form stays: its border shows the live frame
// again and the next hide captures anew.
void UndoHidingCapture(TsSkinProvider& p) {
  p.FrameStateBits &= ~unsigned(fsbHiddenByAnimation);
  p.SkinData->BackgroundChanged = true;
  if (p.ExtBorder) {
    p.ExtBorder->Showing = false;
    p.ExtBorder->UpdateExBorder(true, 255);
  }
}

bool HideAnimationWanted(const TsSkinProvider& p) {
  const TacAnimEffects* effects = Effects(p);
  return effects != nullptr && HideAnimates(effects->FormHide);
}

void OnClose(TsSkinProvider& p, TMessage& m) {
  // The image is captured only when a hide animation is wanted, the frame is drawn by the provider
  // and no capture is already pending.
  const bool capture =
      HideAnimationWanted(p) && p.DrawNonClientArea() && (p.FrameStateBits & fsbHiddenByAnimation) == 0;
  if (capture) CaptureForHiding(p);
  p.CallSavedWindowProc(m);
  // A refused close (or one that hides the form later) leaves the form on
  // screen: it must look and behave as before.
  if (capture && ProviderAlive(&p) && (p.FrameStateBits & fsbHiddenByAnimation) != 0 && p.FormWindow() != nullptr &&
      IsWindowVisible(p.FormWindow()))
    UndoHidingCapture(p);
}

bool LayeredHiding(const TsSkinProvider& p) {
  // LayeredHiding is false while SuppressAnimation is set, so hides made during AnimateFormVanish
  // are not captured again.
  return p.Manager() != nullptr && LayeredWindowsAvailable() && p.DrawNonClientArea() && !p.SuppressAnimation;
}

void OnWindowPosChanging(TsSkinProvider& p, TMessage& m) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(m.LParam);
  HWND window = p.FormWindow();
  // Without WINDOWPOS data or a handle, during a region update or while loading, the message only
  // passes on.
  if (pos == nullptr || window == nullptr || p.RegionUpdating || Loading(p)) {
    p.CallSavedWindowProc(m);
    return;
  }
  // Snapping and unstretching apply only to an unzoomed form that is really moving and whose
  // target is not exactly (0, 0).
  if (!IsZoomed(window) && (pos->flags & SWP_NOMOVE) == 0 && !(pos->x == 0 && pos->y == 0)) {
    if (p.ScreenSnap && Showing(p)) {
      const RECT r = GetFormWorkArea(*p.HostForm);
      TSnapMargins margins;
      if (p.ExtBorder) {
        // With an extended border, the margins grow by its extra sizes plus the skin's align
        // offset: border extra 10, title extra 20 and offset 2 give {12, 22}. Without a border the
        // margins are default-constructed.
        const int align = p.Manager() != nullptr ? p.Manager()->LoadedSkin().ExtAlignOffset : 0;
        margins = {ExtBorderExtra(p.ExtBorder.get()) + align, ExtTitleExtra(p.ExtBorder.get()) + align};
      }
      const TFormPlacement snapped =
          SnapToWorkArea({pos->x, pos->y}, {p.HostForm->Width(), p.HostForm->Height()},
                         PixelRect{r.left, r.top, r.right, r.bottom}, p.SnapBuffer, margins);
      pos->x = snapped.X;
      pos->y = snapped.Y;
    }
    if ((p.FrameStateBits & (fsbStretchedHeight | fsbStretchedWidth)) != 0) {
      if ((p.FrameStateBits & fsbStretchedHeight) != 0) {
        // A drag by the caption only moves: the height comes back with it.
        if ((pos->flags & SWP_NOSIZE) != 0) {
          pos->cx = WindowWidthOf(window);
          pos->cy = WindowHeightOf(window);
          pos->flags &= ~UINT(SWP_NOSIZE);
        }
        const TVerticalMove back = UnstretchHeight({pos->y, pos->cy}, p.HostForm->Top(), p.StretchRestoreBounds.top,
                                                   p.StretchRestoreBounds.bottom);
        pos->y = back.Y;
        pos->cy = back.Height;
      }
      // Both stretch flags are cleared and Result is set to 0. The saved procedure never sees this
      // change.
      p.FrameStateBits &= ~unsigned(fsbStretchedHeight | fsbStretchedWidth);
      m.Result = 0;
      return;
    }
  } else if (LayeredHiding(p)) {
    // A hide of a window that is not minimised, while the application is not minimising, captures
    // the form's image. Without an extended border, a separate image cover is made as well.
    if ((pos->flags & SWP_HIDEWINDOW) != 0 && p.SkinData->CacheBitmap && !IsIconic(window) &&
        !ApplicationMinimizing() && HideAnimationWanted(p) && (p.FrameStateBits & fsbHiddenByAnimation) == 0) {
      CaptureForHiding(p);
      if (!p.ExtBorder) p.VanishCover.reset(CreateImageCover(p));
    } else if (HWND border = BorderWindowOf(p); border != nullptr && pos->cx != 0 && pos->cy != 0 &&
                                                (pos->flags & SWP_NOACTIVATE) != 0 &&
                                                (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) == 0 &&
                                                (pos->cx < p.PrevClientRect.right || pos->cy < p.PrevClientRect.bottom) &&
                                                !SkinnedScrollBarShown(p)) {
      // The border keeps its larger picture until the form has its new
      // size: the form goes directly above it meanwhile.
      p.FrameStateBits |= fsbMovingBorder;
      // Set only around these calls: the border gets a region for the new size. The form is then
      // moved into the slot directly above the border unless it is already there, or to HWND_TOP
      // when nothing is above.
      SetWindowRgn(border, p.ExtBorder->CreateBorderRegion(pos->cx, pos->cy), FALSE);
      if (HWND above = GetWindow(border, GW_HWNDPREV); above != window)
        SetWindowPos(window, above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
      p.FrameStateBits &= ~unsigned(fsbMovingBorder);
    }
  }
  // Every branch that reaches here passes the possibly changed WINDOWPOS on.
  p.CallSavedWindowProc(m);
}

void OnWindowPosChanged(TsSkinProvider& p, TMessage& m) {
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  HWND window = p.FormWindow();
  TsSkinManager* manager = p.Manager();
  // Without WINDOWPOS data, a handle, a manager, layered windows or a provider-drawn frame, the
  // message only passes on.
  if (pos == nullptr || window == nullptr || manager == nullptr || !LayeredWindowsAvailable() ||
      !p.DrawNonClientArea()) {
    p.CallSavedWindowProc(m);
    return;
  }
  // Set to 1 or 0 on each position change from UsesSystemCaptionHeight. A form without an extended
  // border always gets 0.
  p.UseSystemCaptionHeight =
      p.ExtBorder && UsesSystemCaptionHeight(IsZoomed(window) != 0, manager->LoadedSkin().ExtMaxTitleHeight,
                                             manager->LoadedSkin().ExtTitleHeight, SysCaptionHeight(*p.HostForm))
          ? 1
          : 0;
  const TacAnimEffects& effects = manager->AnimEffects();
  // Only a hide of a form that is not iconic, has a cache and is not already vanishing takes the
  // animated paths.
  if ((pos->flags & SWP_HIDEWINDOW) != 0 && !p.SuppressAnimation && p.SkinData->CacheBitmap && !IsIconic(window)) {
    // A main form going down with the application's minimise only passes on and clears
    // AnimationRunning.
    if (ApplicationMinimizing() && IsMainForm(p) && effects.Minimizing.Active) {
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p)) p.AnimationRunning = 0;
      return;
    }
    if (HideAnimates(effects.FormHide)) {
      const bool composition = DwmCompositionEnabled();
      if (composition) PrepareLayeredAnimation(window, true);
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p)) return;
      p.SuppressAnimation = 1;
      AnimateFormVanish(p);
      if (Terminating()) return;
      if (composition && p.FormWindow() != nullptr) PrepareLayeredAnimation(p.FormWindow(), false);
      p.SuppressAnimation = 0;
      return;
    }
    // Without steps there is nothing to fade: the form goes at once, and so
    // does its extended border.
    p.CallSavedWindowProc(m);
    if (ProviderAlive(&p) && effects.FormHide.Active) AnimateFormVanish(p);
    return;
  }
  p.CallSavedWindowProc(m);
  if (!ProviderAlive(&p)) return;
  // The extended border follows a visible form's change unless the change has SWP_NOREDRAW or
  // SWP_FRAMECHANGED, or a blend move is running.
  if (p.ExtBorder && p.HostForm->Visible() && (pos->flags & (SWP_NOREDRAW | SWP_FRAMECHANGED)) == 0 &&
      (p.FrameStateBits & fsbBlendMoving) == 0)
    p.ExtBorder->UpdateExBorder(false, 255);
}

// ---- Sizing -------------------------------------------------------------------

RECT BottomRightBox(const RECT& area, int width, int height) {
  // Example: area {0, 0, 300, 200} with a 16 x 16 box gives {284, 184, 300, 200}.
  return RECT{area.right - width, area.bottom - height, area.right, area.bottom};
}

void InvalidateMaskCorner(TsSkinProvider& p, HWND window, int maskIndex, const RECT& area, bool erase) {
  const TsSkinManager* manager = p.Manager();
  // An invalid mask index, such as the result of a failed lookup, invalidates nothing.
  if (manager == nullptr || !manager->IsValidMaskIndex(maskIndex)) return;
  const TsMaskData& mask = manager->MaskTable()[size_t(maskIndex)];
  const RECT box = BottomRightBox(area, MaskImageWidth(mask), MaskImageHeight(mask));
  InvalidateRect(window, &box, erase ? TRUE : FALSE);
}

void OnSize(TsSkinProvider& p, TMessage& m) {
  // During an update, only the background is marked and the message goes on. PrevClientRect is not
  // updated on this path.
  if (p.SkinData->IsUpdating()) {
    p.SkinData->BackgroundChanged = true;
    p.CallSavedWindowProc(m);
    return;
  }
  HWND window = p.FormWindow();
  TsSkinManager* manager = p.Manager();
  RECT client{};
  if (window != nullptr) GetClientRect(window, &client);
  const RECT prev = p.PrevClientRect;
  // prevEmpty is true before the first completed size, while PrevClientRect is still zero. grew
  // and shrank can both be true, as when the form gets wider but lower.
  const bool prevEmpty = prev.right <= prev.left || prev.bottom <= prev.top;
  const bool grew = client.right > prev.right || client.bottom > prev.bottom;
  const bool shrank = client.right < prev.right || client.bottom < prev.bottom;
  const bool plain = !p.SkinData->NeedsBackgroundCheck();
  if (window != nullptr && manager != nullptr) {
    const int grip = manager->FindMaskIndexByName("GLOBALINFO", "GRIPIMAGE");
    if (GripShown(p) && manager->IsValidMaskIndex(grip)) {
      // Growth erases the grip where the old corner was, but only on a plain background with a
      // previous size. Shrinking invalidates the new corner and erases it only when the background
      // is plain.
      if (grew && plain && !prevEmpty) InvalidateMaskCorner(p, window, grip, prev, true);
      if (shrank) InvalidateMaskCorner(p, window, grip, client, plain);
    }
    // The section's top-right and bottom-right corner images are invalidated at the old rectangle.
    if (shrank || prevEmpty) {
      const int section = p.SkinData->SectionIndex;
      const std::string name = p.SkinData->SkinSection();
      for (const char* corner : {"IMGTOPRIGHT", "IMGBTMRIGHT"})
        InvalidateMaskCorner(p, window, manager->FindMaskIndex(section, name, corner), prev, plain);
    }
  }
  p.MenuLineCount = -1;
  if (p.HostForm->Parent() != nullptr) {
    p.CallSavedWindowProc(m);
  } else {
    // A parentless form holds PaintLocked on during the pass-on, then restores the earlier value
    // rather than clearing it.
    const bool was = p.SkinData->PaintLocked;
    SetUpdating(p, true);
    p.CallSavedWindowProc(m);
    if (ProviderAlive(&p)) SetUpdating(p, was);
  }
  if (!ProviderAlive(&p) || (window = p.FormWindow()) == nullptr) return;

  // Nothing here runs while AnimationInProgress is set.
  if (!AnimationInProgress) {
    if (!Showing(p)) {
      p.SkinData->BackgroundChanged = true;
    } else if (!p.FrameCacheOutdated() || (IsIconic(window) && p.CompositionPainting)) {
      if (IsMdiParent(p) && p.SkinData->NeedsBackgroundCheck()) SendMessageW(window, WM_NCPAINT, 1, 0);
      TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
      if (p.MdiChild() && m.WParam == SIZE_MAXIMIZED && IsZoomed(window) && parent != nullptr) {
        // The parent's menu line takes the maximised child's icon and buttons.
        parent->SkinData->BackgroundChanged = true;
        parent->MenuLineChanged = 1;
        RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
      }
    } else {
      // The region and background are marked for rebuilding. shrunk compares the form's size with
      // the cached bitmap's size.
      p.RegionDirty = 1;
      p.SkinData->BackgroundChanged = true;
      const Bitmap32* cache = p.SkinData->CacheBitmap.get();
      const bool shrunk = cache != nullptr && p.SkinData->NeedsBackgroundCheck() &&
                          (p.HostForm->Width() < cache->Width() || p.HostForm->Height() < cache->Height());
      if (p.DrawNonClientArea()) {
        if (p.ExtBorder) {
          // In rmStandard with no skinned scroll bar, fsbMovingBorder is set only for the duration
          // of the border update.
          const bool flag = p.ResizeMode == TsResizeMode::rmStandard && !SkinnedScrollBarShown(p);
          if (flag) p.FrameStateBits |= fsbMovingBorder;
          p.ExtBorder->UpdateExBorder(true, 255);
          if (flag) p.FrameStateBits &= ~unsigned(fsbMovingBorder);
        }
        SendMessageW(window, WM_NCPAINT, 1, 0);
        if (!ProviderAlive(&p)) return;
        if (!p.SkinData->IsUpdating()) {
          const bool heightChanged = client.bottom != prev.bottom, widthChanged = client.right != prev.right;
          // Controls that show the form's background through them, however
          // deep, see another part of it now; the others repaint only when
          // they still wait for the end of an update.
          if (((p.SkinData->BackgroundKind & 2) != 0 && heightChanged) ||
              ((p.SkinData->BackgroundKind & 1) != 0 && widthChanged))
            BroadcastToControls(*p.HostForm, TMessage{SkinMessage(), WPARAM(SkinCmdRefreshBackground) << 16 | 1, 0, 0});
          RepaintChildControlsAfterUpdate(*p.HostForm);
          RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW | RDW_NOFRAME);
          // Passing the form as the insert-after window places the border directly below the form.
          if (HWND border = BorderWindowOf(p); border != nullptr && !SkinnedScrollBarShown(p))
            SetWindowPos(border, window, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
        }
      }
      // InvalidateRect with erase FALSE covers the whole client area when the form is smaller than
      // its cache.
      if (shrunk && !p.CompositionPainting) InvalidateRect(window, nullptr, FALSE);
    }
  }
  p.PrevClientRect = RECT{0, 0, ClientWidthOf(window), ClientHeightOf(window)};
}

void OnSetIcon(TsSkinProvider& p, TMessage& m) {
  // During loading, with no icon handle, during an animation or while hidden, the message only
  // passes on.
  if (Loading(p) || m.LParam == 0 || AnimationInProgress || !Showing(p)) {
    p.CallSavedWindowProc(m);
    return;
  }
  HWND window = p.FormWindow();
  const bool composition = DwmCompositionEnabled();
  // Without composition, the window draws nothing while the icon changes; RepaintFrameNow then
  // paints the frame once.
  if (!composition) SendMessageW(window, WM_SETREDRAW, 0, 0);
  p.CallSavedWindowProc(m);
  if (!ProviderAlive(&p)) return;
  if (!composition) SendMessageW(window, WM_SETREDRAW, 1, 0);
  RepaintFrameNow(p);
}

// WM_MDIDESTROY comes here too.
void OnMdiActivate(TsSkinProvider& p, TMessage& m) {
  p.CallSavedWindowProc(m);
  if (!ProviderAlive(&p) || !p.MdiChild()) return;
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (parent != nullptr && !parent->Destroying()) {
    HWND parentWindow = parent->FormWindow();
    // A maximised child refreshes the parent's frame. Otherwise the child's menus are marked
    // unprepared, and the parent's menu line and background are marked and repainted.
    if (p.FormWindow() != nullptr && IsZoomed(p.FormWindow())) {
      parent->SkinData->BackgroundChanged = true;
      if (parentWindow != nullptr) SendMessageW(parentWindow, WM_NCPAINT, 1, 0);
      RefreshMdiParentFrame(true);
    } else {
      p.MenusPrepared = 0;
      parent->MenuLineChanged = 1;
      parent->SkinData->BackgroundChanged = true;
      parent->MenuLineCount = -1;
      if (parentWindow != nullptr) SendMessageW(parentWindow, WM_NCPAINT, 1, 0);
    }
  }
  // Set for every MDI child that gets here, zoomed or not.
  ProviderGlobals().MaxMdiChildProvider = &p;
}

}  // namespace

// Searches the registry of skinned forms. The pointer is only compared, never read, so a freed
// provider yields false.
bool ProviderAlive(const TsSkinProvider* provider) {
  const std::vector<ISkinnedForm*>& forms = SkinnedForms();
  return std::find(forms.begin(), forms.end(), static_cast<const ISkinnedForm*>(provider)) != forms.end();
}

TsSkinProvider* MainFormProvider() {
  TCustomForm* form = Application != nullptr ? Application->MainForm() : nullptr;
  if (form == nullptr || !form->HandleAllocated()) return nullptr;
  // The provider pointer comes back as the skin command's result and counts only if the registry
  // holds it.
  auto* provider = reinterpret_cast<TsSkinProvider*>(PerformSkinCommand(*form, SkinCmdGetProvider));
  return ProviderAlive(provider) ? provider : nullptr;
}

// True for every message handled below. False sends the message back to the caller's other routes.
bool RouteStateMessage(TsSkinProvider& p, TMessage& m) {
  switch (m.Msg) {
    case WM_SYSCOMMAND: OnSysCommand(p, m); return true;
    case WM_ACTIVATE: OnActivate(p, m); return true;
    // Both creation messages call InitSkinFrame for a form that is not an MDI child. The MDI
    // preparation runs before WM_CREATE goes on.
    case WM_NCCREATE:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && !p.MdiChild()) InitSkinFrame(p);
      return true;
    case WM_CREATE:
      if (p.MdiChild()) PrepareMdiChild(p);
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && !p.MdiChild()) InitSkinFrame(p);
      return true;
    case WM_MOVE:
      // Title button timers are freed before each move.
      FreeTitleButtonTimers(p);
      p.CallSavedWindowProc(m);
      return true;
    case WM_SETREDRAW:
      // WParam 1 lowers the lock depth and never goes below 0; any other value raises it. Example:
      // depth 0, then off gives 1, on gives 0, and a second on stays 0.
      p.RedrawLockDepth = m.WParam == 1 ? std::max(0, p.RedrawLockDepth - 1) : p.RedrawLockDepth + 1;
      p.CallSavedWindowProc(m);
      return true;
    case CM_SHOWINGCHANGED: OnShowingChanged(p, m); return true;
    case WM_SHOWWINDOW: OnShowWindow(p, m); return true;
    case WM_CLOSE: OnClose(p, m); return true;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(p, m); return true;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(p, m); return true;
    case WM_SIZE: OnSize(p, m); return true;
    case WM_SIZING:
      p.CallSavedWindowProc(m);
      // The extended border follows each sizing step without a full refresh.
      if (ProviderAlive(&p) && p.ExtBorder) p.ExtBorder->UpdateExBorder(false, 255);
      return true;
    case WM_EXITSIZEMOVE:
      // The open glow windows repaint when the sizing ends (they follow the
      // title buttons, which repaint with the frame).
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && p.ExtBorder)
        SendToOpenGlowWindows(SkinMessage(), WPARAM(SkinCmdRepaintControl) << 16, 0);
      return true;
    case WM_GETMINMAXINFO: HandleGetMinMaxInfo(p, m); return true;
    case WM_STYLECHANGED: {
      // The STYLESTRUCT is read before the pass-on. The border is refreshed only when
      // WS_EX_LAYERED actually flipped in the extended style (old XOR new) and no blend move,
      // minimise or restore is running.
      const auto* change = reinterpret_cast<const STYLESTRUCT*>(m.LParam);
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && m.WParam == WPARAM(GWL_EXSTYLE) && change != nullptr &&
          (p.FrameStateBits & (fsbBlendMoving | fsbMinimizing | fsbRestoring)) == 0 &&
          ((change->styleOld ^ change->styleNew) & WS_EX_LAYERED) != 0 && p.ExtBorder)
        p.ExtBorder->UpdateExBorder(true, 255);
      return true;
    }
    case WM_SETICON: OnSetIcon(p, m); return true;
    case WM_SETTINGCHANGE:
      ForgetSystemCaptionMetrics();  // the title's font and height may be others now
      p.SkinData->BackgroundChanged = true;
      // The taskbar moved or changed its size: a minimize timer aims at its new place.
      if (auto* timer = dynamic_cast<TacMinTimer*>(p.AnimationTimer.get()); timer != nullptr && m.WParam == SPI_SETWORKAREA)
        timer->ComputeTarget();
      p.CallSavedWindowProc(m);
      return true;
    case WM_DPICHANGED:
      ForgetSystemCaptionMetrics();
      p.SkinData->BackgroundChanged = true;
      p.CallSavedWindowProc(m);
      // After a DPI change, the frame of a surviving form is invalidated with its new metrics.
      if (ProviderAlive(&p)) RedrawWindow(p.FormWindow(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
      return true;
    // Falls through: a destroyed MDI child is handled like an activation.
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE: OnMdiActivate(p, m); return true;
    case WM_CHILDACTIVATE:
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p)) return true;
      // The main menu is measured again on each child activation, before the parent's menu line is
      // checked.
      RemeasureMainMenu(p);
      // The parent's menu line shows a maximised active child's icon and buttons.
      if (TsSkinProvider* parent = ProviderGlobals().MDISkinProvider; parent != nullptr && parent->HostForm != nullptr) {
        TForm* active = parent->HostForm->ActiveMDIChild();
        if (active != nullptr && active->HandleAllocated() && IsZoomed(active->Handle())) InvalidateMenuLine(*parent);
      }
      return true;
    default: return false;
  }
}

void RefreshMdiParentFrame(bool redrawNow) {
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (parent == nullptr) return;
  // The flags are set between BeginUpdate and EndUpdate(false). The menu line is invalidated only
  // when the parent has an MDI client skinner.
  parent->SkinData->BeginUpdate();
  if (parent->MdiClientSkinner != nullptr) InvalidateMenuLine(*parent);
  parent->SkinData->BackgroundChanged = true;
  parent->MenuLineChanged = 1;
  parent->MenuLineCount = -1;
  parent->SkinData->EndUpdate(false);
  HWND window = parent->FormWindow();
  if (window == nullptr) return;
  // The MDI client is updated at once only when redrawNow is set; the parent's frame is just
  // invalidated. The extended border is refreshed only with redrawNow.
  if (HWND client = parent->HostForm->ClientHandle())
    RedrawWindow(client, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME | (redrawNow ? RDW_UPDATENOW : 0));
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  if (redrawNow && parent->ExtBorder) parent->ExtBorder->UpdateExBorder(true, 255);
}

}  // namespace lv
