// The form's message router: the order in which a skinned form's messages are
// answered, and the non-client messages.
//
// Every message of the form passes FormMessageRouter first. A message is
// "passed on" when the router hands it to the form's own procedure
// (SavedWindowProc, whose result then stands) and "swallowed" when the router
// answers it alone. The order:
//   1. The skin message goes to the skin commands (RouterCommands.cpp), which
//      run the early commands, then the unskinned or the skinned command table.
//   2. A form being destroyed, or one whose SkinData is not skinned with an
//      active manager, is in the unskinned state (RouterCommands.cpp).
//   3. Otherwise the non-client messages below answer, then the window states
//      (RouterState.cpp), then the notifications (RouterCommands.cpp); what
//      none of them takes is passed on.
// A failure of the skin's side of a message never reaches the user: the
// message is then passed on unskinned. What the form's own procedure throws
// goes up unchanged, as it would without the skin.
#include "FormRouter.h"

#include <windowsx.h>

#include <algorithm>

#include "BorderForm.h"
#include "ControlTree.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FormTaskbar.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "HitTestGeometry.h"
#include "MdiMenuLine.h"
#include "Menus.h"
#include "RouterCommands.h"
#include "RouterState.h"
#include "SkinBoundary.h"
#include "SkinManager.h"
#include "SkinMenuPainter.h"
#include "SkinGdi.h"
#include "SkinPaintGdi.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

constexpr unsigned kDeferredMenuChange = 0x0400;
constexpr UINT kShellSystemMenu = 0x0313;
constexpr WPARAM kMoveByCaption = 0xF012;
constexpr int kLeftButton = 0;

TProviderGlobals& G() { return ProviderGlobals(); }

void PassOn(TsSkinProvider& p, TMessage& m) { p.CallSavedWindowProc(m); }

// Raised while a press on the frame of an rmBorder form starts its outline.
bool gOutlinePress = false;
class TOutlinePress {
public:
  TOutlinePress() { gOutlinePress = true; }
  ~TOutlinePress() { gOutlinePress = false; }
  TOutlinePress(const TOutlinePress&) = delete;
  TOutlinePress& operator=(const TOutlinePress&) = delete;
};

TCustomForm& Form(TsSkinProvider& p) { return *p.HostForm; }
HWND Window(TsSkinProvider& p) { return p.FormWindow(); }
bool IsMdiChild(TsSkinProvider& p) { return Form(p).FormStyle() == TFormStyle::fsMDIChild; }
bool IsMdiForm(TsSkinProvider& p) { return Form(p).FormStyle() == TFormStyle::fsMDIForm; }
bool Iconic(TsSkinProvider& p) { return Window(p) != nullptr && IsIconic(Window(p)); }
bool Zoomed(TsSkinProvider& p) { return Window(p) != nullptr && IsZoomed(Window(p)); }
bool FormDestroying(TsSkinProvider& p) {
  return (Form(p).ComponentState() & csDestroying) != 0 || (p.ComponentState() & csDestroying) != 0;
}
bool FormCreating(TsSkinProvider& p) { return (Form(p).ControlState() & csCreating) != 0; }
bool ProviderLoading(TsSkinProvider& p) { return (p.ComponentState() & csLoading) != 0; }

bool VisibleClose(TsSkinProvider& p) { return p.SysMenu && p.SysMenu->VisibleClose(); }
bool EnabledMax(TsSkinProvider& p) { return p.SysMenu && p.SysMenu->EnabledMax(); }
bool EnabledRestore(TsSkinProvider& p) { return p.SysMenu && p.SysMenu->EnabledRestore(); }
void UpdateSysMenuItems(TsSkinProvider& p) {
  if (p.SysMenu) p.SysMenu->UpdateItems();
}

POINT MessagePoint(const TMessage& m) { return {GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)}; }

int UserButtonCount(TsSkinProvider& p) { return p.TitleButtons().Count(); }
bool IsUserButton(TsSkinProvider& p, int code) {
  return code >= htUserButton && code - htUserButton < UserButtonCount(p);
}
TsTitleButton& UserButton(TsSkinProvider& p, int code) { return p.TitleButtons().GetItem(code - htUserButton); }

// The mouse is on the form itself: no skinned control is hovered any more.
void ClearHoveredControl(TsSkinManager* manager) {
  if (manager != nullptr && manager->HoveredWnd() != nullptr) manager->SetHoveredControl(nullptr);
}

// The skinned system menu of a maximised child whose icon starts the MDI
// parent's menu line, opened below that icon. The icon sits where the system
// keeps the child's system menu in the parent's bar: its first position,
// which holds none of the form's own items. A point, when given, must lie on
// the icon.
bool OpenMdiChildSystemMenu(TsSkinProvider& p, const POINT* at) {
  if (!IsMdiForm(p)) return false;
  TCustomForm* child = MdiChildWithIconInLine(p);
  auto* childProvider =
      child != nullptr && child->HandleAllocated() ? dynamic_cast<TsSkinProvider*>(GetFormSkinProvider(child->Handle()))
                                                   : nullptr;
  HWND window = Window(p);
  HMENU bar = GetMenu(window);
  if (childProvider == nullptr || bar == nullptr) return false;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_DATA;
  RECT icon{};
  if (!GetMenuItemInfoW(bar, 0, TRUE, &info) || info.dwItemData != 0 || !GetMenuItemRect(window, bar, 0, &icon) ||
      (at != nullptr && !PtInRect(&icon, *at)))
    return false;
  childProvider->ShowSystemMenu(icon.left, icon.bottom);
  return true;
}

// A hit code -1 from the extended-border window is asked of that window.
void ResolveBorderHitCode(TsSkinProvider& p, TMessage& m) {
  if (p.ExtBorder && static_cast<int>(m.WParam) == -1) {
    TMessage hit{WM_NCHITTEST, 0, m.LParam, 0};
    p.ExtBorder->HitTest(hit);
    m.WParam = static_cast<WPARAM>(hit.Result);
  }
}

// ---- hit testing and frame painting ---------------------------------------

void OnNcHitTest(TsSkinProvider& p, TMessage& m) {
  if (p.InitPending) {
    p.InitPending = 0;
    InitSkinnedForm(p);
  }
  if (p.CaptionHeight(true) == 0 || !p.DrawNonClientArea()) return PassOn(p, m);
  m.Result = NcHitTest(p, m);
  switch (m.Result) {
    case HTNOWHERE:
    case HTCLIENT:
    case HTCAPTION:
    case HTMENU:
      // The form's own answer stands for these.
      PassOn(p, m);
      SetHotTitleButton(p, 0, true);
      return;
    default:
      break;
  }
  if (p.ResizeMode == TsResizeMode::rmBorder && G().OutlineHitCode == 0 && Form(p).Enabled() &&
      IsSizingBorderCode(static_cast<int>(m.Result)))
    G().OutlineHitCode = static_cast<int>(m.Result);
}

bool MainMenuWithoutHandle(TsSkinProvider& p) {
  if (!ShowsSkinnedMainMenu(p)) return false;
  TMainMenu* menu = Form(p).Menu();
  return menu == nullptr || menu->Handle() == nullptr;
}

// Where the skin does not paint the menu line (popups left to the system),
// the form's menu bar is the system's: the frame paint leaves its place alone
// and the system draws it there, with the paint clipped to the bar.
void LetSystemDrawMenuBar(TsSkinProvider& p) {
  HWND window = Window(p);
  if (window == nullptr || GetMenu(window) == nullptr || MenuLinePaintedBySkin(p)) return;
  MENUBARINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMenuBarInfo(window, OBJID_MENU, 0, &info) || IsRectEmpty(&info.rcBar)) return;
  HRGN bar = CreateRectRgnIndirect(&info.rcBar);
  if (bar == nullptr) return;
  TMessage paint{WM_NCPAINT, reinterpret_cast<WPARAM>(bar), 0, 0};
  try {
    PassOn(p, paint);
  } catch (...) {
    DeleteObject(bar);
    throw;
  }
  DeleteObject(bar);
}

void OnNcPaint(TsSkinProvider& p, TMessage& m) {
  TsCommonData& data = *p.SkinData;
  if ((data.StateBits & sbUpdating) != 0 || (data.StateBits & kDeferredMenuChange) != 0) return;
  if (MainMenuWithoutHandle(p)) return;
  if (p.InitPending) {
    p.InitPending = 0;
    InitSkinnedForm(p);
  }
  if (Form(p).Parent() != nullptr) {
    data.PaintLocked = data.IsUpdating();
    if (data.PaintLocked) return;
  }
  if (!p.DrawNonClientArea() || (AnimationInProgress && IsMdiChild(p))) return PassOn(p, m);
  if (Iconic(p)) data.BackgroundChanged = true;
  if (p.AnimationRunning || !Form(p).Showing() || ProviderLoading(p) ||
      (Form(p).ControlState() & csDestroyingHandle) != 0 || !p.SysMenu)
    return;
  if (p.ControlAdapter == nullptr) p.CreateAdapter();
  if (!data.CacheBitmap) {
    TsSkinManager* manager = p.Manager();
    SetExtBorderEnabled(p, manager != nullptr && manager->ExtendedBorders());
  }
  PaintFrame(p);
  LetSystemDrawMenuBar(p);
  m.Result = 0;
}

// The main form kept minimised on the taskbar for another form: the redraw
// is left alone then.
bool MayFreezeForActivation(TsSkinProvider& p) {
  if (p.ExtBorder) return false;
  TCustomForm* mainForm = Application != nullptr ? Application->MainForm() : nullptr;
  if (Application == nullptr || !Application->MainFormOnTaskBar() || mainForm == nullptr ||
      mainForm == p.HostForm)
    return true;
  return !(mainForm->HandleAllocated() && IsIconic(mainForm->Handle()));
}

void OnNcActivate(TsSkinProvider& p, TMessage& m) {
  if (p.Designing()) return PassOn(p, m);
  TsCommonData& data = *p.SkinData;
  HWND window = Window(p);
  p.FrameStateBits |= fsbNcActivate;
  p.FrameActive = m.WParam != 0;
  data.BackgroundChanged = true;
  data.PaintLocked = false;

  const bool showing = Form(p).Showing();
  const bool composition = DwmCompositionEnabled();
  const bool freeze = composition && MayFreezeForActivation(p);
  bool coverShown = false;
  if (showing) {
    if (composition) {
      if (freeze) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    } else if (p.AnimationRunning || p.InitPending) {
      SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    } else if ((!p.ExtBorder || ShowsSkinnedMainMenu(p)) && !Form(p).OnPaint) {
      ShowCaptionCover(p, false);
      coverShown = true;
    }
    if (p.ExtBorder && !p.AnimationRunning && !composition) p.UpdateFormRegion(false);
  }
  try {
    PassOn(p, m);
  } catch (...) {
    // The form's own procedure failed: the title bar is left as the message
    // found it, redraw on and no cover over it.
    if (showing) {
      if (composition ? freeze : (p.AnimationRunning || p.InitPending))
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
      else if (coverShown)
        HideCaptionCover(p);
    }
    p.FrameStateBits &= ~unsigned(fsbNcActivate);
    throw;
  }
  const LRESULT result = m.Result;
  if (showing) {
    if (composition) {
      if (freeze) {
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      }
    } else if (p.AnimationRunning || p.InitPending) {
      SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    } else if (coverShown) {
      HideCaptionCover(p);
    }
    if (p.InitPending) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  TsSkinProvider* mdiParent = G().MDISkinProvider;
  const TFormState formState = Form(p).FormState();
  if (IsMdiChild(p) && Form(p).Visible() && (formState & fsCreatedMDIChild) != 0 && (formState & fsShowing) != 0 &&
      mdiParent != nullptr && mdiParent->MdiClientSkinner != nullptr) {
    if (!p.SysMenu) InitSkinFrame(p);
    mdiParent->SkinData->BackgroundChanged = true;
    mdiParent->MenuLineCount = -1;
    InvalidateMenuLine(*mdiParent);
    if (HWND parentWindow = mdiParent->FormWindow()) {
      SendMessageW(parentWindow, WM_NCPAINT, 0, 0);
      if (HWND client = FindWindowExW(parentWindow, nullptr, L"MDICLIENT", nullptr))
        SendMessageW(client, WM_NCPAINT, 0, 0);
    }
  }
  if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0 && !p.AnimationTimer)
    SendMessageW(window, WM_NCPAINT, 0, 0);
  if (FormCreating(p)) {
    p.FrameStateBits &= ~unsigned(fsbNcActivate);
    m.Result = result;
    return;
  }
  if (HasFormFrame(p)) {
    if (IsMdiForm(p) && MdiChildButtonsShown(p)) {
      TsSkinProvider* child = G().MaxMdiChildProvider;
      const bool childActive = child != nullptr && child->HostForm != nullptr && child->FrameActive;
      p.FrameActive = m.WParam != 0 || childActive;
      if (!(m.WParam == 0 && !childActive)) p.MenuLineCount = -1;
    } else if ((m.WParam != 0) != (p.FrameActive != 0)) {
      p.FrameActive = m.WParam != 0;
      p.MenuLineCount = -1;
    }
  }
  // A minimize timer stays with the form after its animation: only a running
  // one paints the frame itself.
  const auto* timer = dynamic_cast<const TacThreadedTimer*>(p.AnimationTimer.get());
  if (timer == nullptr || !timer->Enabled()) {
    SendMessageW(window, WM_NCPAINT, 0, 0);
    if (p.ExtBorder) p.ExtBorder->UpdateExBorder(true, 255);
  }
  if (!p.Designing()) {
    PrepareFormMenus(p);
    if (!p.MenusPrepared && RemeasureMainMenu(p)) p.MenusPrepared = 1;
    if (data.Skinned() && p.ControlAdapter == nullptr) p.CreateAdapter();
  }
  p.FrameStateBits &= ~unsigned(fsbNcActivate);
  m.Result = result;
}

// The caption cover over a call of the form's own procedure; it goes also
// when that procedure throws.
class TCaptionCoverScope {
public:
  explicit TCaptionCoverScope(TsSkinProvider& p) : p_(p) { ShowCaptionCover(p_, false); }
  ~TCaptionCoverScope() { HideCaptionCover(p_); }
  TCaptionCoverScope(const TCaptionCoverScope&) = delete;
  TCaptionCoverScope& operator=(const TCaptionCoverScope&) = delete;

private:
  TsSkinProvider& p_;
};

void OnSetText(TsSkinProvider& p, TMessage& m) {
  if (!Form(p).Showing() || FormCreating(p) || !p.DrawNonClientArea()) return PassOn(p, m);
  TsSkinProvider* mdiParent = G().MDISkinProvider;
  if (IsMdiChild(p) && Zoomed(p) && mdiParent != nullptr) {
    mdiParent->SkinData->BackgroundChanged = true;
    TCaptionCoverScope cover(*mdiParent);
    PassOn(p, m);
  } else if (DwmCompositionEnabled()) {
    PassOn(p, m);
    RepaintFrameNow(p);
  } else {
    p.SkinData->BackgroundChanged = true;
    {
      TCaptionCoverScope cover(p);
      PassOn(p, m);
    }
    if (Form(p).AlphaBlend()) SendMessageW(Window(p), WM_NCPAINT, 0, 0);
  }
  if (p.ExtBorder) p.ExtBorder->UpdateExBorder(true, 255);
}

// ---- non-client mouse input -------------------------------------------------

bool IsStandardButtonCode(int code) {
  switch (code) {
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
    case HTHELP:
    case htMdiClose:
    case htMdiRestore:
    case htMdiMinimize:
      return true;
    default:
      return false;
  }
}

void OnNcLButtonDown(TsSkinProvider& p, TMessage& m) {
  if (!p.DrawNonClientArea()) {
    if (m.WParam != HTSYSMENU) return PassOn(p, m);
    SetHotTitleButton(p, 0, true);
    const POINT origin = GetFormScreenOrigin(p);
    const RECT icon = GetIconRect(p);
    if (IsMdiChild(p))
      p.ShowSystemMenu(origin.x, origin.y + p.CaptionHeight(true) + 4);
    else
      p.ShowSystemMenu(origin.x + p.FrameBorderWidth(true),
                       origin.y + p.TopFrameInset() + (icon.bottom - icon.top) + p.TopBorderWidth(false));
    return;
  }
  if (p.ExtBorder) {
    if (m.WParam == HTOBJECT) return PassOn(p, m);
    ResolveBorderHitCode(p, m);
  }
  const int code = static_cast<int>(m.WParam);
  if (IsStandardButtonCode(code)) {
    TsSkinProvider* child = G().MaxMdiChildProvider;
    if (child != nullptr && child->SysMenu) {
      if (code == htMdiMinimize && !child->SysMenu->EnabledMin()) return;
      if (code == htMdiRestore && !child->SysMenu->EnabledRestore()) return;
    }
    SetPressedTitleButton(p, code);
    return;
  }
  if (code == HTSYSMENU) {
    m.Result = 0;
    PassOn(p, m);
    if (m.Result != 0 || !ProviderAlive(&p)) return;
    SetHotTitleButton(p, 0, true);
    TsSkinManager* manager = p.Manager();
    if (manager == nullptr || !manager->SkinnedPopups()) {
      // The messages let through may free the form.
      ProcessMessagesFor(200);
      if (!ProviderAlive(&p) || p.SkinData->PaintLocked) return;
    }
    ShowSystemMenuBelowIcon(p);
    return;
  }
  if (code == HTMENU) {
    if (const POINT at = MessagePoint(m); OpenMdiChildSystemMenu(p, &at)) return;
    return PassOn(p, m);
  }
  if (IsUserButton(p, code)) {
    SetPressedTitleButton(p, code);
    const POINT at = MessagePoint(m);
    RunProgramCode([&] { UserButton(p, code).DoMouseDown(kLeftButton, 0, at.x, at.y); });
    return;
  }
  if (Iconic(p)) {
    Form(p).Perform(WM_SYSCOMMAND, kMoveByCaption, 0);
    return;
  }
  SetHotTitleButton(p, 0, true);
  if (Zoomed(p)) {
    const POINT frame = ScreenToFrame(p, MessagePoint(m));
    if (frame.y <= p.TopBorderWidth(false) + p.CaptionHeight(true)) {
      // A maximised form is only activated by its caption.
      if (GetActiveWindow() != Window(p)) Form(p).SetFocus();
      return;
    }
  }
  BOOL fullDrag = TRUE;
  SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0);
  if (!fullDrag) return PassOn(p, m);
  if (p.ResizeMode == TsResizeMode::rmBorder && Form(p).Enabled() && code != HTMENU) {
    {
      // The move or size commands of this press are the outline's: the
      // system's own move loop must not take the mouse from it.
      TOutlinePress press;
      if (code == HTCAPTION) PassOn(p, m);
      if (!ProviderAlive(&p)) return;
      G().OutlineMoving = !IsSizingBorderCode(code);
      SendMessageW(Window(p), WM_SYSCOMMAND, G().OutlineMoving ? SC_MOVE : SC_SIZE, 0);
    }
    if (!ProviderAlive(&p)) return;
    // The size command forgets the grabbed border (as it must for a size
    // from the keyboard); the outline sizes from the border pressed.
    if (!G().OutlineMoving) G().OutlineHitCode = code;
    const POINT at = MessagePoint(m);
    BeginOutlineDrag(p, at.x, at.y);
    return;
  }
  TsSkinManager* manager = p.Manager();
  if (code == HTCAPTION && !IsMdiChild(p) && manager != nullptr) {
    const TacBlendOnMoving& blend = manager->AnimEffects().BlendOnMoving;
    if (blend.Active && blend.BlendValue != 255 && !Iconic(p) && p.AllowBlendOnMoving) {
      if (!p.FrameActive) {
        p.FrameActive = 1;
        p.SkinData->BackgroundChanged = true;
        RepaintFrameNow(p);
      }
      SetFocus(Window(p));
      if (StartBlendMove(p)) return;
    }
  }
  PassOn(p, m);
}

void ClickMaxButton(TsSkinProvider& p, TMessage& m, bool pressed) {
  if (!(EnabledMax(p) || (Zoomed(p) && EnabledRestore(p)))) return;
  if (!pressed) {
    SetHotTitleButton(p, 0, true);
    return PassOn(p, m);
  }
  TsSkinProvider* mdiParent = IsMdiChild(p) ? G().MDISkinProvider : nullptr;
  if (mdiParent != nullptr) mdiParent->SkinData->BeginUpdate();
  SetHotTitleButton(p, 0, true);
  HWND window = Window(p);
  if (Zoomed(p)) {
    if (IsMdiChild(p)) {
      G().MaxMdiChildProvider = nullptr;
    } else {
      Form(p).SetWindowState(TWindowState::wsNormal);
    }
    SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    Form(p).Repaint();
  } else {
    if (IsMdiChild(p)) G().MaxMdiChildProvider = nullptr;
    SendMessageW(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  }
  // The child's command ends the parent's update where it refreshes the
  // parent's frame, which it does not for a parent without its MDI client
  // skinner: what is still held here is let go.
  if (mdiParent != nullptr && ProviderAlive(mdiParent) && (mdiParent->SkinData->StateBits & sbUpdating) != 0)
    mdiParent->SkinData->EndUpdate(false);
  UpdateSysMenuItems(p);
}

void ClickMinButton(TsSkinProvider& p, TMessage& m, bool pressed) {
  POINT frame = ScreenToFrame(p, MessagePoint(m));
  if (p.ExtBorder && p.ExtBorder->BorderWindow != nullptr && p.ExtBorder->BorderWindow->HandleAllocated()) {
    RECT border{};
    GetWindowRect(p.ExtBorder->BorderWindow->Handle(), &border);
    const POINT screen = MessagePoint(m);
    frame = {screen.x - border.left, screen.y - border.top};
  }
  if (!pressed || !PtInRect(&p.MinButton.Rect, frame)) {
    if (!pressed) SetHotTitleButton(p, 0, true);
    return PassOn(p, m);
  }
  SetHotTitleButton(p, 0, true);
  HWND window = Window(p);
  if (Application != nullptr && Application->MainForm() == p.HostForm) {
    p.SuppressAnimation = 1;
    SendMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    p.SuppressAnimation = 0;
  } else {
    SendMessageW(window, WM_SYSCOMMAND, Iconic(p) ? SC_RESTORE : SC_MINIMIZE, 0);
  }
  p.SkinData->BackgroundChanged = true;
}

HWND ActiveMdiChild(TsSkinProvider& p) {
  HWND client = FindWindowExW(Window(p), nullptr, L"MDICLIENT", nullptr);
  if (client == nullptr) return nullptr;
  return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0));
}

void OnNcLButtonUp(TsSkinProvider& p, TMessage& m) {
  if (!p.DrawNonClientArea()) return PassOn(p, m);
  // A client release carries the keys held (MK_SHIFT, MK_CONTROL...), not a
  // hit code: it is never a title button's.
  const bool client = m.Msg == WM_LBUTTONUP;
  if (p.ExtBorder && !client) ResolveBorderHitCode(p, m);
  const int code = client ? HTNOWHERE : static_cast<int>(m.WParam);
  const bool pressed = G().TitleButtonPressed;
  HWND window = Window(p);
  switch (code) {
    case HTCLOSE:
      if (pressed) {
        p.CloseButton.State = 0;
        SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        // The form (and this provider with it) may be gone by now.
        if (!IsWindow(window)) return;
        FreeTitleButtonTimers(p);
        if (IsWindowVisible(window)) SetHotTitleButton(p, 0, true);
      }
      return;
    case HTMAXBUTTON:
      ClickMaxButton(p, m, pressed);
      return;
    case HTMINBUTTON:
      ClickMinButton(p, m, pressed);
      return;
    case HTHELP:
      if (pressed) {
        SendMessageW(window, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
        SetHotTitleButton(p, 0, true);
        UpdateSysMenuItems(p);
        Form(p).Perform(WM_NCPAINT, 0, 0);
      } else {
        SetHotTitleButton(p, 0, true);
      }
      return;
    case htMdiClose:
      if (pressed)
        if (HWND child = ActiveMdiChild(p)) SendMessageW(child, WM_SYSCOMMAND, SC_CLOSE, 0);
      SetHotTitleButton(p, 0, false);
      return;
    case htMdiRestore:
      if (pressed)
        if (HWND child = ActiveMdiChild(p)) SendMessageW(child, WM_SYSCOMMAND, SC_RESTORE, 0);
      SetHotTitleButton(p, 0, false);
      return;
    case htMdiMinimize:
      if (pressed) {
        if (G().MDISkinProvider != nullptr) G().MDISkinProvider->SkinData->BeginUpdate();
        if (HWND child = ActiveMdiChild(p)) SendMessageW(child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      }
      SetHotTitleButton(p, 0, true);
      return;
    default:
      break;
  }
  if (IsUserButton(p, code)) {
    if (pressed) {
      const POINT at = MessagePoint(m);
      RunProgramCode([&] { UserButton(p, code).DoMouseUp(kLeftButton, 0, at.x, at.y); });
    }
    SetHotTitleButton(p, 0, true);
    return;
  }
  if (Iconic(p)) {
    if (G().MDISkinProvider != nullptr) {
      POINT cursor{};
      GetCursorPos(&cursor);
      p.ShowSystemMenu(GetFormScreenOrigin(p).x + cursor.x, cursor.y);
      return;
    }
    return PassOn(p, m);
  }
  if (p.ResizeMode == TsResizeMode::rmBorder && Form(p).Enabled() && !Zoomed(p) && G().OutlineDragActive) {
    EndOutlineDrag(p);
    ReleaseCapture();
    return;
  }
  PassOn(p, m);
}

void OnNcLButtonDblClk(TsSkinProvider& p, TMessage& m) {
  if (G().OutlineDragActive) {
    EndOutlineDrag(p);
    ReleaseCapture();
    G().OutlineDragActive = false;
  }
  HWND window = Window(p);
  if (m.WParam == HTCAPTION) {
    const bool toggles = (VisibleClose(p) && (EnabledMax(p) || EnabledRestore(p))) || (!HasFormFrame(p) && Iconic(p));
    if (toggles) {
      SendMessageW(window, WM_SYSCOMMAND, Zoomed(p) || Iconic(p) ? SC_RESTORE : SC_MAXIMIZE, 0);
      UpdateSysMenuItems(p);
    } else if (Iconic(p)) {
      SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      UpdateSysMenuItems(p);
    }
  } else if (m.WParam == HTSYSMENU) {
    TsSkinManager* manager = p.Manager();
    if (manager == nullptr || !manager->SkinnedPopups()) p.SkinData->PaintLocked = true;
    RunProgramCode([&] { Form(p).Close(); });
  }
  m.WParam = 0;
}

void OnNcRButtonUp(TsSkinProvider& p, TMessage& m) {
  if (!HasFormFrame(p)) return PassOn(p, m);
  int code = 0;
  if (p.ExtBorder && static_cast<int>(m.WParam) == -1) {
    TMessage hit{WM_NCHITTEST, 0, m.LParam, 0};
    p.ExtBorder->HitTest(hit);
    code = static_cast<int>(hit.Result);
  } else {
    TMessage hit{WM_NCHITTEST, 0, m.LParam, 0};
    code = NcHitTest(p, hit);
  }
  if (code == HTCAPTION || code == HTSYSMENU) {
    SetHotTitleButton(p, 0, true);
    const POINT at = MessagePoint(m);
    p.ShowSystemMenu(at.x, at.y);
  }
}

// ---- hover and the outline ------------------------------------------------

// Moves or sizes the outline with the mouse, keeping the form's minimum size.
// Each step erases the outline where it was drawn last and draws it anew.
void TrackOutline(TsSkinProvider& p, const TMessage& m) {
  TProviderGlobals& g = G();
  if (!Form(p).Enabled()) return;
  POINT at = MessagePoint(m);
  ClientToScreen(Window(p), &at);
  RECT& r = g.OutlineRect;
  if (g.OutlineMoving) {
    g.OutlineFirstMove = false;
    if (!g.OutlineDragActive) return;
    DrawDragOutline(p, r.left, r.top);
    OffsetRect(&r, at.x - g.OutlineOffset.x, at.y - g.OutlineOffset.y);
    g.OutlineOffset = at;
    DrawDragOutline(p, r.left, r.top);
    return;
  }
  if (g.OutlineFirstMove) {
    // Without a press that started the outline, it sizes from here.
    if (!g.OutlineDragActive) g.OutlineOffset = at;
    g.OutlineFirstMove = false;
  }
  if (!g.OutlineDragActive) return;
  DrawDragOutline(p, r.left, r.top);
  // The form's own place (an MDI child's in its parent's client area), as
  // the outline is kept.
  TCustomForm& form = Form(p);
  const PixelRect bounds{form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
  const PixelRect moved = SizeOutline({r.left, r.top, r.right, r.bottom}, bounds, g.OutlineHitCode,
                                      at.x - g.OutlineOffset.x, at.y - g.OutlineOffset.y, g.OutlineMinWidth,
                                      g.OutlineMinHeight);
  r = RECT{moved.Left, moved.Top, moved.Right, moved.Bottom};
  DrawDragOutline(p, r.left, r.top);
}

void OnMouseMove(TsSkinProvider& p, TMessage& m) {
  PassOn(p, m);
  if (!ProviderAlive(&p)) return;
  if (!p.Designing()) ClearHoveredControl(TsSkinManager::Default());
  if (p.ResizeMode == TsResizeMode::rmBorder) TrackOutline(p, m);
}

void OnMouseLeave(TsSkinProvider& p, TMessage& m) {
  SetHotTitleButton(p, 0, true);
  ClearHoveredControl(p.Manager());
  PassOn(p, m);
}

// ---- client painting --------------------------------------------------------

// A part of the bitmap as a bitmap of its own (outside pixels are 0).
Bitmap32 CopyPart(const Bitmap32& source, int x, int y, int width, int height) {
  Bitmap32 part(std::max(width, 0), std::max(height, 0));
  for (int row = 0; row < part.Height(); ++row)
    for (int col = 0; col < part.Width(); ++col) part.SetPixel(col, row, source.Pixel(x + col, y + row));
  return part;
}

// Keeps the top rows of the bitmap.
void TrimHeight(Bitmap32& bitmap, int height) {
  Bitmap32 top(bitmap.Width(), std::max(height, 0));
  for (int y = 0; y < top.Height(); ++y) std::copy_n(bitmap.Row(y), bitmap.Width(), top.Row(y));
  top.PixelFormat = bitmap.PixelFormat;
  top.TransparentColor = bitmap.TransparentColor;
  bitmap = std::move(top);
}

bool ActiveMdiChildMaximized(TsSkinProvider& p) {
  HWND child = ActiveMdiChild(p);
  return child != nullptr && IsZoomed(child);
}

// An MDI child lies wholly inside its MDI parent's client area (its frame
// cache then only needs the rows of its frame above the client).
bool InsideMdiClient(TsSkinProvider& p) {
  HWND window = Window(p);
  HWND client = window != nullptr ? GetParent(window) : nullptr;
  RECT area{}, bounds{};
  if (client == nullptr || !GetClientRect(client, &area) || !GetWindowRect(window, &bounds)) return false;
  MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&bounds), 2);
  return bounds.left >= area.left && bounds.top >= area.top && bounds.right <= area.right &&
         bounds.bottom <= area.bottom;
}

void OnEraseBkgnd(TsSkinProvider& p, TMessage& m) {
  if (!Form(p).Showing()) return PassOn(p, m);
  TsCommonData& data = *p.SkinData;
  if ((data.StateBits & sbUpdating) != 0 || data.PaintLocked) return;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  const int width = Form(p).Width(), height = Form(p).Height();
  // A see-through child (a flat native tool bar) asks its parent to erase
  // into the child's own device context: it gets the form's background from
  // the cache too, or it shows whatever the context held.
  const bool childsDC = dc != nullptr && WindowFromDC(dc) != nullptr && WindowFromDC(dc) != Window(p);
  if ((Form(p).ControlState() & csPaintCopy) != 0 || static_cast<LPARAM>(m.WParam) == m.LParam || childsDC) {
    // A plain form's colour does not wait for a changed cache to be painted.
    const bool plain = !data.NeedsBackgroundCheck();
    if (dc != nullptr && (!data.BackgroundChanged || plain)) {
      if (!plain && data.CacheBitmap) {
        DrawToDC(dc, 0, 0, CopyPart(*data.CacheBitmap, ClientOffsetX(p), ClientOffsetY(p), width, height));
      } else {
        const RECT client{0, 0, width, height};
        FillRectSolid(dc, client, data.GetBackgroundColor(0, Window(p)));
      }
    }
    m.Result = 1;
    return;
  }
  if (data.NeedsBackgroundCheck() && !(IsMdiForm(p) && ActiveMdiChildMaximized(p))) {
    RECT clip{};
    const bool emptyClip = dc == nullptr || GetClipBox(dc, &clip) == NULLREGION || IsRectEmpty(&clip);
    if (data.PaintLocked || !emptyClip)
      m.Result = 1;
    else
      RepaintChildControlsAfterUpdate(Form(p));
    return;
  }
  if (IsMdiChild(p) && data.CacheBitmap && InsideMdiClient(p)) {
    const int limit = p.TopBorderWidth(false) + p.CaptionHeight(true) + p.MenuLineCount * MenuLineHeight(p) + 1;
    if (data.CacheBitmap->Height() > limit) {
      TrimHeight(*data.CacheBitmap, limit);
      data.BackgroundChanged = true;
    }
  }
  PaintClientDirect(p, dc);
  if (G().MdiAttachPending) {
    G().MdiAttachPending = false;
    if (IsMdiChild(p)) G().MaxMdiChildProvider = &p;
  }
  m.Result = 1;
}

void CallOnPaint(TsSkinProvider& p) {
  if (!p.TransitionRunning && Form(p).OnPaint) RunProgramCode([&] { Form(p).OnPaint(p.HostForm); });
}

void OnPaint(TsSkinProvider& p, TMessage& m) {
  if ((Form(p).ControlState() & csPaintCopy) != 0) return;
  if (p.ExtBorder && !p.TransitionRunning) {
    TForm* border = p.ExtBorder->BorderWindow;
    if (border == nullptr || !border->HandleAllocated() || !IsWindowVisible(border->Handle()))
      p.ExtBorder->UpdateExBorder(false, 255);
  }
  TsCommonData& data = *p.SkinData;
  const bool showing = Form(p).Showing();
  if (data.NeedsBackgroundCheck()) {
    if (!showing) return PassOn(p, m);
    HandleClientPaint(p, m);
    if (G().MdiAttachPending) {
      G().MdiAttachPending = false;
      if (IsMdiChild(p)) SendMessageW(Window(p), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    }
    if (IsMdiForm(p)) {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      HDC own = dc == nullptr ? GetWindowDC(Window(p)) : nullptr;
      PaintGraphicControls(dc != nullptr ? dc : own, Form(p), POINT{0, 0}, true);
      if (own != nullptr) ReleaseDC(Window(p), own);
    }
    m.Result = 0;
  } else {
    if (!showing) return PassOn(p, m);
    if (data.BackgroundChanged && (p.ComponentState() & csDestroying) == 0)
      InvalidateRect(Window(p), nullptr, TRUE);
    PAINTSTRUCT ps{};
    BeginPaint(Window(p), &ps);
    EndPaint(Window(p), &ps);
    m.Result = 0;
  }
  CallOnPaint(p);
}

// The printed client: a plain form fills it with its colour and draws its
// graphic controls over it.
void PrintClient(TsSkinProvider& p, HDC dc, bool visibleOnly) {
  if ((p.SkinData->StateBits & sbPlainContainer) == 0) {
    PaintClientArea(p, dc, true);
    return;
  }
  const int inner = SaveDC(dc);
  ExcludeChildControlsClip(dc, Form(p), 0, 0);
  PaintClientArea(p, dc, true);
  RestoreDC(dc, inner);
  if (!IsMdiForm(p)) PaintGraphicControls(dc, Form(p), POINT{0, 0}, visibleOnly);
}

void OnPrint(TsSkinProvider& p, TMessage& m) {
  if (ProviderLoading(p) || FormCreating(p) || FormDestroying(p)) return;
  if (IsMdiChild(p) && !(Zoomed(p) && G().MaxMdiChildProvider == &p)) return;
  HDC dc = reinterpret_cast<HDC>(m.WParam);
  HWND window = Window(p);
  DisableDwmTransitions(window);
  if (!p.MenusPrepared && RemeasureMainMenu(p)) p.MenusPrepared = 1;
  TsCommonData& data = *p.SkinData;
  data.PaintLocked = false;
  const int clientWidth = ClientWidthOf(window), clientHeight = ClientHeightOf(window);
  const bool visibleOnly = (p.FrameStateBits & fsbHiddenByAnimation) == 0;
  const int saved = SaveDC(dc);
  const auto toClient = [&] {
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, origin.x + ClientOffsetX(p), origin.y + ClientOffsetY(p), nullptr);
    IntersectClipRect(dc, 0, 0, clientWidth, clientHeight);
  };
  if (p.ExtBorder) {
    // The picture with the extended border is the whole frame cache: frame,
    // shadow and the client's background; the graphic controls go over it.
    if (data.BackgroundChanged || !data.CacheBitmap) PaintFormNonClient(p);
    if (data.CacheBitmap) DrawToDC(dc, 0, 0, *data.CacheBitmap);
    toClient();
    if (!IsMdiForm(p)) PaintGraphicControls(dc, Form(p), POINT{0, 0}, visibleOnly);
  } else {
    if (p.DrawNonClientArea()) {
      // A frameless form with a sizing frame is printed with the bands the
      // screen shows of it.
      if (HasFormFrame(p) || !HasSizingFrame(window))
        PaintFrameToDC(p, dc);
      else
        PaintThickFrameToDC(p, dc);
    }
    toClient();
    PrintClient(p, dc, visibleOnly);
  }
  if (IsMdiForm(p))
    if (HWND client = FindWindowExW(window, nullptr, L"MDICLIENT", nullptr))
      SendMessageW(client, WM_PRINT, m.WParam, m.LParam);
  if (Form(p).OnPaint) {
    TCanvas& canvas = Form(p).Canvas();
    HDC own = canvas.HandleAllocated() ? canvas.Handle() : nullptr;
    canvas.SetHandle(dc);
    try {
      RunProgramCode([&] { Form(p).OnPaint(p.HostForm); });
    } catch (...) {
      canvas.SetHandle(own);
      RestoreDC(dc, saved);
      throw;
    }
    canvas.SetHandle(own);
  }
  RestoreDC(dc, saved);
}

// ---- menus ------------------------------------------------------------------

TForm*& MdiIconsCover() {
  static TForm* cover = nullptr;
  return cover;
}

void OnEnterMenuLoop(TsSkinProvider& p, TMessage& m) {
  if (IsMdiForm(p) && ActiveMdiChildMaximized(p) && !p.InMenuLoop) {
    p.InMenuLoop = 1;
    TForm*& cover = MdiIconsCover();
    if (cover == nullptr) {
      cover = new TForm(nullptr);
      cover->SetBorderStyle(TFormBorderStyle::bsNone);
      cover->SetTag(-98);
      cover->SetName("acMDIIcons");
      TsSkinProvider* owner = &p;
      cover->OnPaint = [owner](TObject*) { PaintMdiIconsCover(*owner); };
    }
    RECT form{};
    GetWindowRect(Window(p), &form);
    const int frame = p.FrameBorderWidth(false);
    SetWindowPos(cover->Handle(), HWND_TOP, form.right - frame - 60, form.top + frame + SysCaptionHeight(Form(p)), 60,
                 GetSystemMetrics(SM_CYMENU) + 3, SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
  }
  PassOn(p, m);
}

void OnExitMenuLoop(TsSkinProvider& p, TMessage& m) {
  p.InMenuLoop = 0;
  delete MdiIconsCover();
  MdiIconsCover() = nullptr;
  PassOn(p, m);
}

// The system is about to measure a menu item: an item of the form's own main
// menu gets the skinned menus' measuring first.
void OnMeasureItem(TsSkinProvider& p, TMessage& m) {
  const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(m.LParam);
  const auto& hook = FormMenuServices().HookSingleItem;
  if (measure != nullptr && measure->CtlType == ODT_MENU && hook && p.Manager() != nullptr &&
      ShowsSkinnedMainMenu(p))
    if (TMenuItem* item = TMenuItem::FindByCommand(measure->itemID);
        item != nullptr && item->GetParentMenu() == Form(p).Menu())
      hook(*item, true);
  PassOn(p, m);
}

// The form's popup menu is about to open: the skinned menus draw it.
void OnContextMenu(TsSkinProvider& p, TMessage& m) {
  TsSkinManager* manager = p.Manager();
  if (TPopupMenu* popup = Form(p).PopupMenu(); popup != nullptr && manager != nullptr)
    if (ISkinMenuPainter* menus = manager->MenuPainter()) menus->HookPopupMenu(*popup, manager->SkinnedPopups());
  PassOn(p, m);
}

void OnMenuChanged(TsSkinProvider& p, TMessage& m) {
  if (FormCreating(p) || !Form(p).Visible() || p.TransitionRunning) return PassOn(p, m);
  TsCommonData& data = *p.SkinData;
  if ((data.StateBits & sbUpdating) != 0) {
    data.StateBits |= kDeferredMenuChange;
    return;
  }
  p.MenuLineCount = -1;
  p.MenuLineChanged = 1;
  data.BackgroundChanged = true;
  PassOn(p, m);
}

// ---- the skinned state ------------------------------------------------------

bool RouteNonClientMessage(TsSkinProvider& p, TMessage& m) {
  switch (m.Msg) {
    case WM_NCHITTEST: OnNcHitTest(p, m); return true;
    case WM_NCPAINT: OnNcPaint(p, m); return true;
    case WM_NCACTIVATE: OnNcActivate(p, m); return true;
    case WM_SETTEXT: OnSetText(p, m); return true;
    case WM_NCLBUTTONDOWN: OnNcLButtonDown(p, m); return true;
    case WM_NCLBUTTONUP:
    case WM_LBUTTONUP: OnNcLButtonUp(p, m); return true;
    case WM_NCLBUTTONDBLCLK: OnNcLButtonDblClk(p, m); return true;
    case WM_NCRBUTTONDOWN:
      if (m.WParam != HTCAPTION && m.WParam != HTSYSMENU) PassOn(p, m);
      return true;
    case WM_NCRBUTTONUP: OnNcRButtonUp(p, m); return true;
    case kShellSystemMenu: {
      POINT cursor{};
      GetCursorPos(&cursor);
      p.ShowSystemMenu(cursor.x, cursor.y);
      return true;
    }
    case WM_MOUSEMOVE: OnMouseMove(p, m); return true;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE: OnMouseLeave(p, m); return true;
    case WM_ERASEBKGND: OnEraseBkgnd(p, m); return true;
    case WM_PAINT: OnPaint(p, m); return true;
    case WM_PRINT: OnPrint(p, m); return true;
    case WM_PRINTCLIENT: return true;
    case WM_ENTERMENULOOP: OnEnterMenuLoop(p, m); return true;
    case WM_EXITMENULOOP: OnExitMenuLoop(p, m); return true;
    case WM_INITMENUPOPUP:
      if (!RebuildMdiWindowMenu(p, m)) PassOn(p, m);
      return true;
    case WM_MEASUREITEM: OnMeasureItem(p, m); return true;
    case WM_CONTEXTMENU: OnContextMenu(p, m); return true;
    case CM_MENUCHANGED: OnMenuChanged(p, m); return true;
    case WM_SYSCOLORCHANGE: PassOn(p, m); RemeasureMainMenu(p); return true;
    case WM_ENTERIDLE: m.Result = 0; return true;
    default: return false;
  }
}

void Route(TsSkinProvider& p, TMessage& m) {
  if (m.Msg == SkinMessage()) {
    if (!RouteSkinCommand(p, m)) PassOn(p, m);
    return;
  }
  const bool skinned = !FormDestroying(p) && p.SkinData && p.SkinData->Skinned(true);
  if (!skinned) {
    if (!RouteUnskinnedMessage(p, m)) PassOn(p, m);
    return;
  }
  if (RouteNonClientMessage(p, m)) return;
  if (RouteStateMessage(p, m)) return;
  if (RouteNotification(p, m)) return;
  PassOn(p, m);
}

}  // namespace

bool OpenMaximisedChildSystemMenu(TsSkinProvider& parent) { return OpenMdiChildSystemMenu(parent, nullptr); }

void ShowSystemMenuBelowIcon(TsSkinProvider& p) {
  if (IsMdiChild(p)) {
    TsSkinProvider* parent = G().MDISkinProvider;
    if (parent == nullptr) return;
    // A maximised child's icon is at the start of its parent's menu line.
    if (Zoomed(p) && parent->HostForm != nullptr && MdiChildWithIconInLine(*parent) == p.HostForm) {
      OpenMaximisedChildSystemMenu(*parent);
      return;
    }
    const POINT origin = GetFormScreenOrigin(p);
    p.ShowSystemMenu(origin.x, origin.y + SysCaptionHeight(Form(p)) + 4);
    return;
  }
  const POINT origin = GetFormScreenOrigin(p);
  const RECT icon = GetIconRect(p);
  p.ShowSystemMenu(origin.x + p.FrameBorderWidth(false),
                   origin.y + p.TopFrameInset() + (icon.bottom - icon.top) + p.TopBorderWidth(false));
}

bool BeginOutlineCapture(TsSkinProvider& provider, WPARAM command) {
  TProviderGlobals& g = ProviderGlobals();
  const WPARAM kind = command & 0xFFF0;
  if ((kind != SC_MOVE && kind != SC_SIZE) || provider.HostForm == nullptr || !provider.HostForm->Enabled() ||
      g.OutlineDragActive)
    return false;
  SetCapture(provider.FormWindow());
  g.OutlineFirstMove = true;
  g.OutlineMoving = kind == SC_MOVE;
  if (kind == SC_SIZE) g.OutlineHitCode = 0;
  return gOutlinePress;
}

void TsSkinProvider::CallSavedWindowProc(TMessage& message) {
  // The form has the message now: a failure after this point is not the
  // skin's, and what the form throws goes up as the form's own. Every
  // hand-on goes through here, whichever part of the router hands it on.
  PassToWindow(this, [&] { router_.CallPrevious(message); });
}

void TsSkinProvider::FormMessageRouter(TMessage& message) {
  const LRESULT before = message.Result;
  // When the skin fails on a message the form answers it unskinned, once.
  RunBehindSkinBoundary(
      this, [&] { Route(*this, message); },
      [&] {
        if (HostForm == nullptr) return;
        message.Result = before;
        CallSavedWindowProc(message);
      });
}

}  // namespace lv
