// The skin commands a form answers, what the router does while the form is
// not skinned, and the notifications and outside requests of a skinned form.
//
// A form goes between the skinned and the unskinned state without an event of
// its own: each message asks SkinData anew. The skin manager drives the two
// transitions: SkinCmdRefresh reaches an unskinned form and sets its frame up
// again, SkinCmdSetNewSkin reaches it skinned and repaints it; SkinCmdRemoveSkin
// takes it back to the system's look (standard colours, the system menu style,
// no region, no extended border, no adapter).
#include "RouterCommands.h"

#include <algorithm>

#include "BorderForm.h"
#include "ControlTree.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FormTaskbar.h"
#include "FrameGeometry.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "MdiForm.h"
#include "RouterState.h"
#include "SkinAppHook.h"
#include "SkinBoundary.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMenuPainter.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

// Framework notifications beyond those Messages.h names.
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_SKIPPED_76 = CM_BASE + 76;
// The region probe UpdateFormRegion sends; a skinned form answers it with 0.
constexpr UINT kRegionProbe = 0xBC4D;
// A tab control's selection change (TCN_SELCHANGE).
constexpr int kTabSelectionChanged = -551;
// The skin state bit of a menu change that waits for the end of an update.
constexpr std::uint16_t sbMenuChangeDeferred = 0x0400;

TsSkinManager* ManagerOf(LPARAM lParam) { return reinterpret_cast<TsSkinManager*>(lParam); }
bool IsFormManager(const TsSkinProvider& p, LPARAM lParam) {
  return p.Manager() != nullptr && p.Manager() == ManagerOf(lParam);
}
TSkinCommand CommandOf(const TMessage& m) { return static_cast<TSkinCommand>(m.WParam >> 16); }

// The updating flag (what SkinCmdSetUpdating sets): not the state bit of
// BeginUpdate, which only BeginUpdate and EndUpdate move.
void SetUpdating(TsSkinProvider& p, bool on) { p.SkinData->PaintLocked = on; }
bool Updating(const TsSkinProvider& p) { return p.SkinData->PaintLocked; }

bool FormLoading(const TsSkinProvider& p) {
  return (p.HostForm->ComponentState() & csLoading) != 0 || (p.ComponentState() & csLoading) != 0;
}

// The skin message to every control on the form (the control trees take it
// further down themselves).
void SendToChildControls(TCustomForm& form, const TMessage& message) {
  for (int i = 0; i < form.ControlCount(); ++i)
    if (TControl* child = form.Controls(i)) child->Perform(message.Msg, message.WParam, message.LParam);
}

// The popup menus' border records of the old skin go (the skinned menus keep
// them; without those menus there are none).
void ClearMenuInfoList() {
  if (const auto& clear = FormMenuServices().ClearMenuInfoList) clear();
}

// The MDI client window of an MDI parent form, or none.
HWND MdiClientOf(const TsSkinProvider& p) {
  return p.HostForm->FormStyle() == TFormStyle::fsMDIForm ? p.HostForm->ClientHandle() : nullptr;
}

bool IsMdiParent(const TsSkinProvider& p) { return p.HostForm->FormStyle() == TFormStyle::fsMDIForm; }

bool FormBackgroundVaries(const TsSkinProvider& p) {
  const TsSkinManager* manager = p.Manager();
  if (manager == nullptr || !manager->IsValidSectionIndex(p.SkinData->SectionIndex)) return false;
  const TsGeneralData& section = manager->SectionTable()[size_t(p.SkinData->SectionIndex)];
  return section.GradientPercent + section.ImagePercent > 0;
}

void ApplyGlobalColor(TsSkinProvider& p) {
  if (p.UseGlobalColor() && !p.SkinData->CustomColor() && p.Manager() != nullptr)
    p.HostForm->SetColor(p.Manager()->GetGlobalColor());
}

// SkinCmdRemoveSkin: the form goes back to the system's look.
void RemoveSkin(TsSkinProvider& p, TMessage& m) {
  if (!IsFormManager(p, m.LParam)) {
    SendToChildControls(*p.HostForm, m);
    return;
  }
  FreeScrollHandler(p, true);
  // The system's own show and hide transitions come back with its look.
  if (HWND window = p.FormWindow()) DisableDwmTransitions(window, false);
  p.SkinData->HandleSkinCommand(m);
  p.MenuLineCount = p.TitleSectionIndex = p.CaptionSectionIndex = -1;
  SendToChildControls(*p.HostForm, m);
  ReleaseAdapter(p);
  if (p.Manager() != nullptr) ClearMenuInfoList();
  HWND window = p.FormWindow();
  if (window == nullptr || p.Destroying()) return;
  if (p.Manager() != nullptr) {
    PrepareFormMenus(p, false);
    AdjustSysMenuStyle(p, false);
    if (IsMdiParent(p) && p.MdiClientSkinner != nullptr) UpdateMdiClientSkinner(p, false);
    if (HasFormFrame(p) && !p.InMenuLoop) SetWindowRgn(window, nullptr, TRUE);
    RemeasureMainMenu(p);
    if (HWND client = MdiClientOf(p))
      RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    SetExtBorderEnabled(p, false);
  }
  for (int i = 0; i < p.HostForm->ComponentCount(); ++i) {
    auto* label = dynamic_cast<TCustomLabel*>(p.HostForm->Components(i));
    if (label == nullptr) continue;
    // Its opacity stays as it is: a label is transparent exactly while it is
    // not opaque, so one that is not transparent is opaque already.
    label->Font().SetColor(clWindowText);
  }
  if (p.UseGlobalColor() && !p.SkinData->CustomColor()) p.HostForm->SetColor(clBtnFace);
  p.SkinData->CacheBitmap.reset();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void AnswerBackground(TsSkinProvider& p, TMessage& m) {
  TBackgroundQuery* query = LiveBackgroundQuery(m.LParam);
  if (query == nullptr) return;
  query->X = query->Y = 0;
  if (p.SkinData->BackgroundChanged && (!p.SkinData->IsUpdating() || p.TransitionRunning) &&
      p.SkinData->NeedsBackgroundCheck())
    PaintFormNonClient(p);
  if (query->PleaseDraw) {
    query->X += ClientOffsetX(p);
    query->Y += ClientOffsetY(p);
  }
  int state = 0;
  if (const TsSkinManager* manager = p.Manager(); manager != nullptr && manager->IsValidSectionIndex(p.SkinData->SectionIndex))
    state = std::max(0, std::min<int>(p.FrameActive, manager->SectionTable()[size_t(p.SkinData->SectionIndex)].States - 1));
  p.SkinData->FillBackgroundInfo(*query, state, p.FormWindow());
  if (query->Kind == 2 && query->Bitmap == nullptr && !query->PleaseDraw) {
    PaintFormNonClient(p);
    query->Bitmap = p.SkinData->CacheBitmap.get();
  }
  query->X += ClientOffsetX(p);
  query->Y += ClientOffsetY(p);
}

// The commands every provider answers, skinned or not. True when the message
// ends here.
bool EarlyCommand(TsSkinProvider& p, TMessage& m) {
  switch (CommandOf(m)) {
    case SkinCmdRefresh:
      if (!p.Destroying() && IsFormManager(p, m.LParam) && !p.SysMenu) InitSkinFrame(p);
      return false;
    case SkinCmdRemoveSkin: RemoveSkin(p, m); return true;
    case SkinCmdIsSkinned: m.Result = 1; return true;
    case SkinCmdEndUpdate:
      // EndUpdate sends 32 (SkinCmdEndUpdate): a menu change held back while
      // the form was updating is replayed now.
      if ((p.SkinData->StateBits & sbMenuChangeDeferred) != 0) {
        p.SkinData->StateBits &= std::uint16_t(~sbMenuChangeDeferred);
        p.HostForm->Perform(CM_MENUCHANGED, 0, 0);
      }
      return false;
    case SkinCmdGetBackground: AnswerBackground(p, m); return true;
    case SkinCmdGetContainerState: m.Result = p.SkinData->StateBits; return true;
    case SkinCmdGetApplication: m.Result = reinterpret_cast<LRESULT>(Application); return true;
    case SkinCmdGetClientOffset:
      m.Result = LRESULT((ClientOffsetY(p) << 16) | (ClientOffsetX(p) & 0xFFFF));
      return true;
    default: return false;
  }
}

// SkinCmdRefresh to an unskinned form: its frame is set up anew for the skin.
void RefreshUnskinned(TsSkinProvider& p) {
  FreeTitleButtonTimers(p);
  ClearMenuInfoList();
  p.SkinData->UpdateSkinIndexes();
  p.TitleSectionIndex = GetTitleSectionIndex(p);
  if (TsSkinManager* manager = p.Manager()) {
    p.CaptionSectionIndex = manager->FindSectionIndex("CAPTION");
    const bool zoomed = p.FormWindow() != nullptr && IsZoomed(p.FormWindow());
    const int maxTitle = manager->LoadedSkin().ExtMaxTitleHeight;
    const int title = manager->LoadedSkin().ExtTitleHeight;
    p.UseSystemCaptionHeight =
        p.ExtBorder && UsesSystemCaptionHeight(zoomed, maxTitle, title, SysCaptionHeight(*p.HostForm)) ? 1 : 0;
    p.FindTitleButtonMasks();
    AdjustSysMenuStyle(p, true);
    // An MDI parent whose active child is the active form shows itself active.
    if (IsMdiParent(p) && Screen != nullptr && Screen->ActiveForm() != nullptr &&
        p.HostForm->ActiveMDIChild() == Screen->ActiveForm())
      p.FrameActive = 1;
    if (!manager->Loading()) PrepareFormMenus(p);
    p.SkinData->BackgroundChanged = true;
    p.MenuLineCount = -1;
    if (IsMdiParent(p)) UpdateMdiClientSkinner(p, true);
    ApplyGlobalColor(p);
    if (HWND window = p.FormWindow()) DisableDwmTransitions(window);
  }
  p.CreateAdapter();
}

// SkinCmdRefresh to a skinned form.
void RefreshSkinned(TsSkinProvider& p) {
  ClearMenuInfoList();
  p.SkinData->UpdateSkinIndexes();
  p.TitleSectionIndex = GetTitleSectionIndex(p);
  TsSkinManager* manager = p.Manager();
  if (manager == nullptr) return;
  p.CaptionSectionIndex = manager->FindSectionIndex("CAPTION");
  p.FindTitleButtonMasks();
  AdjustSysMenuStyle(p, p.DrawNonClientArea());
  if (ISkinMenuPainter* menus = manager->MenuPainter()) menus->UpdateActive();
  p.SkinData->BackgroundChanged = true;
  p.MenuLineCount = -1;
  if (HWND window = p.FormWindow()) SendMessageW(window, WM_NCPAINT, 1, 0);
  if (IsMdiParent(p)) UpdateMdiClientSkinner(p, true);
}

// SkinCmdSetNewSkin to a skinned form: a new skin is in place.
void SetNewSkin(TsSkinProvider& p, TMessage& m) {
  p.CreateAdapter();
  if (p.DrawNonClientArea()) UpdateScrollHandler(p, p.ScrollHandler);
  if (p.HostForm->Parent() != nullptr && !p.MdiChild()) p.SkinData->StateBits &= std::uint16_t(~sbPlainContainer);
  p.MenuLineCount = -1;
  TsSkinManager* manager = p.Manager();
  if (manager != nullptr && !manager->Loading()) {
    RemeasureMainMenu(p);
    PrepareFormMenus(p);
  }
  if (HasFormFrame(p)) p.RegionDirty = 1;
  HWND window = p.FormWindow();
  if (window == nullptr || !p.HostForm->Visible()) return;
  p.SkinData->BackgroundChanged = true;
  SetExtBorderEnabled(p, manager != nullptr && manager->ExtendedBorders());
  if (!AnimationInProgress) {
    HWND client = MdiClientOf(p);
    TForm* child = client != nullptr ? p.HostForm->ActiveMDIChild() : nullptr;
    if (child != nullptr && child->HandleAllocated() && IsZoomed(child->Handle())) {
      SendMessageW(window, WM_NCPAINT, 1, 0);
      InvalidateRect(child->Handle(), nullptr, TRUE);
    } else {
      constexpr UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW | RDW_FRAME;
      RedrawWindow(window, nullptr, nullptr, flags);
      if (client != nullptr) RedrawWindow(client, nullptr, nullptr, flags);
    }
  }
  ApplyGlobalColor(p);
  if (p.MdiClientSkinner != nullptr) p.MdiClientSkinner->ConnectToClient();
  SetUpdating(p, false);
  SendToAdapter(p, m);
  if (p.ExtBorder) p.ExtBorder->UpdateExBorder(true, 255);
}

// The commands of a skinned form; every other command is swallowed.
void SkinnedCommand(TsSkinProvider& p, TMessage& m) {
  HWND window = p.FormWindow();
  switch (CommandOf(m)) {
    case SkinCmdRefresh:
      if (IsFormManager(p, m.LParam)) RefreshSkinned(p);
      break;
    case SkinCmdSetNewSkin:
      if (IsFormManager(p, m.LParam)) SetNewSkin(p, m);
      break;
    case SkinCmdGetProvider: m.Result = reinterpret_cast<LRESULT>(&p); break;
    case SkinCmdRepaintAfterUpdate:
      if (Updating(p)) {
        SetUpdating(p, false);
        if (window != nullptr) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
      }
      break;
    case SkinCmdSetUpdating:
      SetUpdating(p, (m.WParam & 0xFFFF) == 1);
      if (p.SkinData->IsUpdating()) p.SkinData->BackgroundChanged = true;
      break;
    case SkinCmdUrgentPainting:
      p.SkinData->HandleControlMessage(m);
      if (p.SkinData->PaintUrgently) PaintFormNonClient(p);
      break;
    case SkinCmdGetUpdating:
      m.Result = !AnimationInProgress && p.SkinData->NeedsBackgroundCheck() && Updating(p) ? 1 : 0;
      break;
    case SkinCmdBackgroundChanged: p.SkinData->BackgroundChanged = true; break;
    case SkinCmdGetComplexBackground:
      // Only a gradient or an image makes the form's background vary.
      m.Result = m.LParam = FormBackgroundVaries(p) ? 1 : 0;
      break;
    case SkinCmdGetColor: m.Result = LRESULT(p.SkinData->GetBackgroundColor(0, window)); break;
    case SkinCmdSkinChildren:
      // The control adapter skins the children of the control in lParam, or
      // of the form.
      if (!FormLoading(p)) {
        TWinControl* parent = p.HostForm;
        if (m.LParam != 0) parent = dynamic_cast<TWinControl*>(reinterpret_cast<TControl*>(m.LParam));
        if (parent != nullptr) AddAllAdapterItems(p, parent);
      }
      break;
    case SkinCmdLockRedraw:
      if (window != nullptr && p.SkinData->NeedsParentRefresh()) SendMessageW(window, WM_SETREDRAW, 0, 0);
      break;
    case SkinCmdUnlockRedraw:
      if (window != nullptr && p.SkinData->NeedsParentRefresh()) {
        SendMessageW(window, WM_SETREDRAW, 1, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        if (const TsSkinProvider* parent = ProviderGlobals().MDISkinProvider; parent == &p)
          if (HWND client = MdiClientOf(p))
            RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      }
      break;
    default: break;
  }
}

// An MDI child's window has gone: the skinned MDI parent's menu line loses
// its buttons, and its client repaints when no child is left active.
void MdiChildGone() {
  TsSkinProvider* parent = ProviderGlobals().MDISkinProvider;
  if (parent == nullptr || parent->MdiClientSkinner == nullptr || parent->Destroying() ||
      !parent->SkinData->Skinned())
    return;
  InvalidateMenuLine(*parent);
  HWND window = parent->FormWindow();
  HWND client = window != nullptr ? FindWindowExW(window, nullptr, L"MDIClient", nullptr) : nullptr;
  if (client != nullptr && SendMessageW(client, WM_MDIGETACTIVE, 0, 0) == 0)
    RedrawWindow(client, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
}

// After a message passed on while the form is not skinned: a hiding form
// still fades out when the hide animation has steps, an MDI child's end
// reaches its parent, and the wheel goes on to the control under the mouse.
void AfterUnskinnedMessage(TsSkinProvider& p, TMessage& m) {
  if (m.Msg == WM_NCDESTROY && p.MdiChild()) MdiChildGone();
  if (m.Msg == CM_MOUSEWHEEL) ForwardMouseWheel(p, m);
  if (m.Msg != WM_WINDOWPOSCHANGED) return;
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
  TsSkinManager* manager = p.Manager();
  HWND window = p.FormWindow();
  if (pos == nullptr || (pos->flags & SWP_HIDEWINDOW) == 0 || manager == nullptr || !manager->Active() ||
      !LayeredWindowsAvailable() || !p.DrawNonClientArea() || window == nullptr || IsIconic(window) ||
      p.SuppressAnimation || !HideAnimates(manager->AnimEffects().FormHide))
    return;
  p.SuppressAnimation = 1;
  AnimateFormVanish(p);
  PrepareLayeredAnimation(window, false);
  p.SuppressAnimation = 0;
}

}  // namespace

bool FormSkinnedNow(const TsSkinProvider& p) {
  return !p.Destroying() && p.SkinData != nullptr && p.SkinData->Skinned(true);
}

bool RouteSkinCommand(TsSkinProvider& p, TMessage& m) {
  if (m.Msg != SkinMessage() || SkinMessage() == 0 || p.SkinData == nullptr) return false;
  if (EarlyCommand(p, m)) return true;
  if (FormSkinnedNow(p)) {
    SkinnedCommand(p, m);
    return true;
  }
  switch (CommandOf(m)) {
    case SkinCmdRefresh:
      if (p.Destroying()) return false;
      if (IsFormManager(p, m.LParam)) RefreshUnskinned(p);
      return true;
    case SkinCmdGetProvider: m.Result = reinterpret_cast<LRESULT>(&p); return true;
    default: return false;
  }
}

bool RouteUnskinnedMessage(TsSkinProvider& p, TMessage& m) {
  p.CallSavedWindowProc(m);
  if (ProviderAlive(&p)) AfterUnskinnedMessage(p, m);
  return true;
}

bool RouteNotification(TsSkinProvider& p, TMessage& m) {
  switch (m.Msg) {
    case CM_VISIBLECHANGED:
      if (p.InitPending && m.WParam == 1) {
        InitSkinnedForm(p);
        p.InitPending = 0;
        SetExtBorderEnabled(p, p.Manager() != nullptr && p.Manager()->ExtendedBorders());
      }
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p)) return true;
      if (m.WParam == 0) {
        if (!p.Destroying() && p.SkinData->CacheBitmap) *p.SkinData->CacheBitmap = Bitmap32(0, 0);
        FreeTitleButtonTimers(p);
      } else if (p.HostForm->Parent() != nullptr) {
        RepaintChildControlsAfterUpdate(*p.HostForm);
      }
      return true;
    case CM_ENABLEDCHANGED:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && p.DrawNonClientArea()) {
        p.SkinData->BackgroundChanged = true;
        if (HWND window = p.FormWindow()) SendMessageW(window, WM_NCPAINT, 1, 0);
      }
      return true;
    case CM_CONTROLLISTCHANGE:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && m.WParam != 0) {
        // The control adapter takes new windowed children; each control works
        // its container state out again.
        auto* control = reinterpret_cast<TControl*>(m.WParam);
        if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed != nullptr && p.ControlAdapter != nullptr)
          p.ControlAdapter->AddItem(windowed);
        if (!ProviderAlive(&p)) return true;
        if (auto* windowed = dynamic_cast<TWinControl*>(control))
          for (int i = 0; i < windowed->ControlCount(); ++i)
            PerformSkinCommand(*windowed->Controls(i), SkinCmdGetContainerState, 1);
        PerformSkinCommand(*control, SkinCmdGetContainerState, 1);
      }
      return true;
    case CM_RECREATEWND:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p) && ProviderGlobals().PreviewWindow != nullptr && p.FormWindow() != nullptr)
        NotifySkinEditorPreview(p.FormWindow());
      return true;
    case CM_FLOAT:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p)) {
        FreeScrollHandler(p, true);
        SendSkinCommand(p.FormWindow(), SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(p.Manager()));
      }
      return true;
    case CM_MOUSEWHEEL:
      p.CallSavedWindowProc(m);
      if (ProviderAlive(&p)) ForwardMouseWheel(p, m);
      return true;
    case CM_SKIPPED_76:
    case kRegionProbe: m.Result = 0; return true;
    case WM_PARENTNOTIFY: {
      const unsigned event = LOWORD(m.WParam);
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p) || FormLoading(p) || (event != WM_CREATE && event != WM_DESTROY)) return true;
      if (event == WM_CREATE) p.CreateAdapter();
      SendToChildControls(*p.HostForm, TMessage{SkinMessage(), WPARAM(SkinCmdGetContainerState) << 16, 1, 0});
      // A child that came or went may change the ranges of the skinned bars.
      if (p.DrawNonClientArea()) RefreshScrollBars(p);
      return true;
    }
    case WM_NOTIFY:
      p.CallSavedWindowProc(m);
      // A tab's page change shows new children; the control adapter adds
      // them then.
      if (ProviderAlive(&p) && m.LParam != 0 &&
          reinterpret_cast<const NMHDR*>(m.LParam)->code == static_cast<UINT>(kTabSelectionChanged))
        AddAllAdapterItems(p, nullptr);
      return true;
    case kSkinEditorMessage:
      switch (m.WParam) {
        case 1: RunProgramCode([&] { p.HostForm->Close(); }); break;
        case 3: p.CallSavedWindowProc(m); break;
        case 4: m.Result = 1; break;
        default: break;
      }
      return true;
    case WM_COPYDATA: {
      p.CallSavedWindowProc(m);
      if (!ProviderAlive(&p)) return true;
      TProviderGlobals& globals = ProviderGlobals();
      if (m.Result == 0 && p.FormWindow() != nullptr && p.FormWindow() == globals.PreviewWindow &&
          !globals.CopyDataBusy && m.LParam != 0 && p.Manager() != nullptr) {
        // Busy only while this skin is applied, however its apply ends.
        struct TBusy {
          bool& flag;
          explicit TBusy(bool& f) : flag(f) { flag = true; }
          ~TBusy() { flag = false; }
          TBusy(const TBusy&) = delete;
          TBusy& operator=(const TBusy&) = delete;
        } busy(globals.CopyDataBusy);
        HandleSkinEditorCopyData(m, *p.Manager());
      }
      return true;
    }
    case WM_DWMSENDICONICTHUMBNAIL:
      // High word: the largest width; low word: the largest height.
      if (IconicThumbnailsOn && HIWORD(m.LParam) != 0 && LOWORD(m.LParam) != 0)
        m.Result = SetIconicThumbnail(p.FormWindow(), p, HIWORD(m.LParam), LOWORD(m.LParam));
      return true;
    case WM_DWMSENDICONICLIVEPREVIEWBITMAP:
      if (IconicThumbnailsOn) m.Result = SetIconicLivePreview(p.FormWindow(), p) ? 1 : 0;
      return true;
    default: return false;
  }
}

}  // namespace lv
