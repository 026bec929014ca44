/*
 * Skins a frame by hooking its window messages. Each message goes to HandleMessage, which first
 * answers the skin commands that need no skin state. It then sends the rest either down the
 * unskinned path (a child refresh on visibility changes, then the frame's saved procedure) or to
 * the skinned command and message handlers. WM_PAINT and WM_ERASEBKGND lead to PaintWindow and
 * PaintBackground, which copy the cached skin image (rebuilt by RepaintCache while
 * BackgroundChanged is set) or, for a section needing no background check, fill a plain colour
 * inside the section border. SkinData holds the shared flags PaintLocked, BackgroundChanged and
 * PartlyVisible, set by messages and read by the painters; once FrameFreed clears Frame,
 * HandleMessage does nothing.
 */
#include "FrameAdapter.h"

#include <stdexcept>
#include <utility>

#include "ControlTree.h"
#include "DibCanvas.h"
#include "FrameAdapterGeometry.h"
#include "Forms.h"
#include "Menus.h"
#include "ScrollWnd.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"

namespace lv {

namespace {

// A synchronous repaint of the frame, its non-client area and all children, used after a skin is
// added or taken off so borders and children change at once.
constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;
// As kRedrawAll but without RDW_FRAME; used when a paint lock is lifted and only the client parts
// need painting again.
constexpr UINT kRedrawAfterUpdate = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;
// Used after WM_SETREDRAW turns drawing back on; it has no RDW_ERASE, so no erase message is asked
// for.
constexpr UINT kRedrawUnlocked = RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME;

// Packs the command into the high word and low into the low word, which the handlers read back
// with HIWORD and LOWORD. For example, SkinCmdRefresh with low 1 gives (SkinCmdRefresh << 16) | 1.
// low must fit in 16 bits or it runs into the command bits.
TMessage SkinCommandMessage(TSkinCommand command, unsigned low, LPARAM lParam) {
  TMessage message{};
  message.Msg = SkinMessage();
  message.WParam = (WPARAM(command) << 16) | low;
  message.LParam = lParam;
  return message;
}

// True once the component is in csDestroying; painting and the skinned path are refused from then
// on.
bool IsGoing(const TComponent& component) { return (component.ComponentState() & csDestroying) != 0; }

}  // namespace

// The hook is attached only after Frame is set: HandleMessage returns at once while Frame is
// nullptr.
TsFrameAdapter::TsFrameAdapter(TComponent* owner) : TComponent(owner) {
  auto* frame = dynamic_cast<TFrame*>(owner);
  // Thrown before anything is allocated or hooked, so a wrong owner leaves nothing behind.
  if (frame == nullptr) throw std::runtime_error("TsFrameAdapter adapter must be placed on the handled frame");
  SkinData = std::make_unique<TsCommonData>(frame, true);
  if (SkinData->SkinSection().empty() || SkinData->SkinSection() == "TsFrameAdapter") SkinData->SetSkinSection("GROUPBOX");
  SkinData->ControlKind = kFrameControlKind;
  Frame = frame;
  hook_.Attach(frame);
  // From here on the frame answers that it is skinned (or has no window yet).
  SkinData->UpdateSkinIndexes();
}

// Destroying comes first so that SkinnedNow is false for any message sent during teardown. The
// scroll handler is freed while the window may still exist, the hook is detached only if
// FrameFreed has not already cleared Frame, and SkinData goes last because the steps before it
// read it.
TsFrameAdapter::~TsFrameAdapter() {
  Destroying();
  FreeScrollHandler();
  if (Frame != nullptr) hook_.Detach();
  Frame = nullptr;
  SkinData.reset();
}

// Called from the hook's ControlFreed. HostControl is cleared so the skin state does not keep
// pointing at the freed frame.
void TsFrameAdapter::FrameFreed() {
  // The hook is off the frame already; its window is going.
  Frame = nullptr;
  if (SkinData) SkinData->HostControl = nullptr;
}

// Proceeds only when the frame answers SkinCmdIsSkinned with nonzero, which HandleCommandFirst
// does once the hook is in place. Popup menus and child skinning wait for an active skin.
void TsFrameAdapter::Loaded() {
  TComponent::Loaded();
  TsSkinManager* manager = Manager();
  if (Frame == nullptr || manager == nullptr || SendSkinCommand(*Frame, SkinCmdIsSkinned) == 0) return;
  SkinData->UpdateSkinIndexes();
  if (!manager->LoadedSkin().SkinActive) return;
  HookPopupMenus();
  if (SkinData->Skinned()) AskFormToSkinChildren();
}

// nullptr when Frame is gone or has no window yet; every window call in this file goes through it
// and skips on nullptr.
HWND TsFrameAdapter::FrameWindow() const {
  return Frame != nullptr && Frame->HandleAllocated() ? Frame->Handle() : nullptr;
}

TsSkinManager* TsFrameAdapter::Manager() const { return SkinData ? SkinData->GetSkinManager() : nullptr; }

// With a window, the handler is given to DetachScrollHook together with that window; without one,
// it is deleted here and the field is set to nullptr.
void TsFrameAdapter::FreeScrollHandler() {
  if (ScrollHandler == nullptr) return;
  if (HWND window = FrameWindow())
    DetachScrollHook(window, true, false, ScrollHandler);
  else
    delete std::exchange(ScrollHandler, nullptr);
}

// Walks the components the frame owns, not its child controls, and passes each TPopupMenu to the
// registered menu hook. It does so only when the manager skins popups and a hook is set.
void TsFrameAdapter::HookPopupMenus() {
  TsSkinManager* manager = Manager();
  const auto& hook = SkinMenuHook();
  if (Frame == nullptr || manager == nullptr || !manager->SkinnedPopups() || !hook) return;
  for (int i = 0; i < Frame->ComponentCount(); ++i)
    if (auto* menu = dynamic_cast<TPopupMenu*>(Frame->Components(i))) hook(*manager, *menu, true);
}

// The parent form is asked to skin the frame's children only when the manager's rules include
// srThirdParty.
void TsFrameAdapter::AskFormToSkinChildren() {
  const TsSkinManager* manager = Manager();
  if (Frame != nullptr && manager != nullptr && (manager->SkinningRules() & srThirdParty) != 0)
    AskParentFormToSkin(*Frame);
}

// Chooses the skinned path over the unskinned one. False while the adapter or frame is going, the
// frame is gone, the state is not skinned, or there is no manager or active skin.
bool TsFrameAdapter::SkinnedNow() const {
  if (IsGoing(*this) || Frame == nullptr || IsGoing(*Frame) || !SkinData->Skinned()) return false;
  const TsSkinManager* manager = Manager();
  return manager != nullptr && manager->LoadedSkin().SkinActive;
}

void TsFrameAdapter::HandleMessage(TMessage& message) {
  if (Frame == nullptr) return;
  // The != 0 test keeps message 0 from counting as a skin command when SkinMessage() is 0. Stage 1
  // runs even unskinned, so IsSkinned and skin removal are answered in every skin state.
  if (message.Msg == SkinMessage() && message.Msg != 0 && HandleCommandFirst(message)) return;
  if (!SkinnedNow()) {
    HandleUnskinned(message);
    return;
  }
  if (message.Msg == SkinMessage() && message.Msg != 0)
    HandleSkinnedCommand(message);
  else
    HandleSkinnedMessage(message);
}

bool TsFrameAdapter::HandleCommandFirst(TMessage& message) {
  TsSkinManager* manager = Manager();
  // Refresh, remove and new-skin commands from a different manager return false and fall through
  // to the later stages.
  const bool ownManager = message.LParam == reinterpret_cast<LPARAM>(manager);
  switch (HIWORD(message.WParam)) {
    case SkinCmdRefresh:
      if (!ownManager) return false;
      // Children refresh first, then the frame's own state, then the popups are handed to the menu
      // hook again.
      BroadcastToControls(*Frame, message);
      SkinData->HandleControlMessage(message);
      if (manager != nullptr) HookPopupMenus();
      return true;
    case SkinCmdRemoveSkin:
      if (!ownManager) return false;
      // The scroll handler is freed before the state drops its skin. SWP_FRAMECHANGED then makes
      // the frame's non-client area be computed again without the skin.
      FreeScrollHandler();
      SkinData->HandleControlMessage(message);
      BroadcastToControls(*Frame, message);
      if (HWND window = FrameWindow()) {
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_NOZORDER);
        RedrawWindow(window, nullptr, nullptr, kRedrawAll);
      }
      return true;
    case SkinCmdSetNewSkin:
      if (!ownManager) return false;
      // The state and its section indexes are updated before the children are told, so children
      // that ask the frame get the new section.
      SkinData->HandleControlMessage(message);
      SkinData->UpdateSkinIndexes();
      if (manager != nullptr) {
        BroadcastToControls(*Frame, message);
        if (HWND window = FrameWindow()) RedrawWindow(window, nullptr, nullptr, kRedrawAll);
        RefreshScrollHandler(*SkinData, ScrollHandler);
      }
      return true;
    // Every IsSkinned query is answered 1, which is what Loaded tests for.
    case SkinCmdIsSkinned: message.Result = 1; return true;
    // Returns false, so after the broadcast the command also reaches the later stages.
    case SkinCmdBeforeNewSkin: BroadcastToControls(*Frame, message); return false;
    case SkinCmdGetSection:
      // Fills the section record the sender holds; the answer stays 0.
      SkinData->HandleSkinCommand(message);
      message.Result = 0;
      return true;
    case SkinCmdLockRedraw:
    case SkinCmdUnlockRedraw: {
      // Drawing is turned off and on only for a frame with a complex background (answered by
      // HandleSkinnedCommand) or one that needs a parent refresh. The false return passes the
      // command on to the later stages as well.
      HWND window = FrameWindow();
      if (window == nullptr ||
          !(QueryControlSkinCommand(*Frame, SkinCmdGetComplexBackground) || SkinData->NeedsParentRefresh()))
        return false;
      const bool unlock = HIWORD(message.WParam) == SkinCmdUnlockRedraw;
      SendMessageW(window, WM_SETREDRAW, unlock ? 1 : 0, 0);
      if (unlock) RedrawWindow(window, nullptr, nullptr, kRedrawUnlocked);
      return false;
    }
    case SkinCmdGetApplication: message.Result = reinterpret_cast<LRESULT>(Application); return true;
    default: return false;
  }
}

// Reached when the frame is unskinned but a skin is active. When the frame becomes visible or
// showing and has a window, its children get SkinCmdRefresh with low word 1 and this manager. The
// saved procedure always runs afterwards.
void TsFrameAdapter::HandleUnskinned(TMessage& message) {
  TsSkinManager* manager = Manager();
  if (manager != nullptr && manager->LoadedSkin().SkinActive &&
      (message.Msg == CM_VISIBLECHANGED || message.Msg == CM_SHOWINGCHANGED) && Frame->HandleAllocated()) {
    SkinData->UpdateSkinIndexes();
    BroadcastToControls(*Frame, SkinCommandMessage(SkinCmdRefresh, 1, reinterpret_cast<LPARAM>(manager)));
  }
  CallSaved(message);
}

void TsFrameAdapter::HandleSkinnedCommand(TMessage& message) {
  TsCommonData& data = *SkinData;
  const TsSkinManager* manager = Manager();
  switch (HIWORD(message.WParam)) {
    case SkinCmdRepaintAfterUpdate:
      // Not in the middle of a new window or of laying out the children.
      if (data.PaintLocked && (Frame->ControlState() & (csRecreating | csAligning)) == 0) {
        data.PaintLocked = false;
        if (HWND window = FrameWindow()) RedrawWindow(window, nullptr, nullptr, kRedrawAfterUpdate);
      }
      break;
    case SkinCmdSetUpdating:
      // Low word 1 locks and any other value unlocks. The same message then goes on to every child
      // control.
      data.PaintLocked = LOWORD(message.WParam) == 1;
      // Index by index, the count read again: a child may go meanwhile.
      for (int i = 0; i < Frame->ControlCount(); ++i)
        Frame->Controls(i)->Perform(message.Msg, message.WParam, message.LParam);
      break;
    case SkinCmdGetUpdating:
      // A plain container never reports that it is updating, even while locked.
      message.Result = data.PaintLocked && (data.StateBits & sbPlainContainer) == 0 ? 1 : 0;
      break;
    case SkinCmdGetComplexBackground: {
      LRESULT answer = 0;
      // Complex when the section's gradient and image percents add up to more than 0. For example,
      // 0 + 30 gives 1 and 0 + 0 gives 0 unless a parent refresh is needed. A negative or invalid
      // index answers 0; the answer goes in both Result and LParam.
      if (data.SectionIndex >= 0 && manager != nullptr && manager->IsValidSectionIndex(data.SectionIndex)) {
        const TsGeneralData& section = manager->SectionTable()[size_t(data.SectionIndex)];
        answer = section.GradientPercent + section.ImagePercent > 0 || data.NeedsParentRefresh() ? 1 : 0;
      }
      message.Result = answer;
      message.LParam = answer;
      break;
    }
    // Unskinned: the frame's own colour as RGB. Background check needed: KeyColor. Otherwise the
    // skin state answers.
    case SkinCmdGetColor:
      if (!data.Skinned())
        message.Result = LRESULT(std::uint32_t(ColorToRGB(Frame->Color())));
      else if (data.NeedsBackgroundCheck())
        message.Result = LRESULT(std::uint32_t(KeyColor));
      else
        data.HandleSkinCommand(message);  // the section colour over the parent's
      break;
    default: data.HandleControlMessage(message); break;
  }
}

void TsFrameAdapter::HandleSkinnedMessage(TMessage& message) {
  TsCommonData& data = *SkinData;
  switch (message.Msg) {
    case WM_MOVE:
    case WM_SIZE:
      // The flag is latched: it stays set until RepaintCache clears it. WM_SIZE always sets it;
      // WM_MOVE sets it only when the frame shows its parent through.
      data.BackgroundChanged = data.BackgroundChanged || message.Msg == WM_SIZE || data.NeedsParentRefresh();
      if (data.BackgroundChanged) {
        // To the children in index order, up to the first that answers.
        const TMessage changed = SkinCommandMessage(SkinCmdBackgroundChanged, 1, 0);
        for (int i = 0; i < Frame->ControlCount(); ++i)
          if (Frame->Controls(i)->Perform(changed.Msg, changed.WParam, changed.LParam) != 0) break;
      }
      if (message.Msg == WM_SIZE)
        if (HWND window = FrameWindow()) InvalidateRect(window, nullptr, TRUE);
      CallSaved(message);
      return;
    case WM_PAINT:
      // Without a parent, or while the adapter is going, the break hands WM_PAINT to the saved
      // procedure.
      if (Frame->Parent() == nullptr || IsGoing(*this)) break;
      PaintWindow(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0;
      return;
    case WM_ERASEBKGND:
      if (!Frame->Showing()) break;
      message.Result = 0;
      // A form animation or a skin change paints the whole picture itself.
      if (SkinAnimationInProgress()) return;
      data.PaintLocked = data.IsUpdating();
      // Plain sections are painted here every time. A skin-image section whose background changed
      // is left to the paint that follows, where PaintBackground rebuilds the cache first.
      if (!data.PaintLocked && (!data.NeedsBackgroundCheck() || !data.BackgroundChanged))
        PaintBackground(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    // Only the lock flag is refreshed. The saved procedure is not called, so no system border is
    // drawn.
    case WM_NCPAINT:
      data.PaintLocked = data.IsUpdating();
      message.Result = 0;
      return;
    case WM_PARENTNOTIFY: {
      const unsigned event = LOWORD(message.WParam);
      // Only a child's creation or destruction after loading and outside the frame's own creation
      // is handled. On creation, indexes are updated and the form is asked to skin the children;
      // the scroll info is read again after the saved procedure.
      if ((event != WM_CREATE && event != WM_DESTROY) || (ComponentState() & csLoading) != 0 ||
          (Frame->ControlState() & csCreating) != 0)
        break;
      if (event == WM_CREATE) {
        if (Frame->HandleAllocated()) data.UpdateSkinIndexes();
        AskFormToSkinChildren();
      }
      CallSaved(message);
      if (ScrollHandler != nullptr) ScrollHandler->UpdateScrollInfo(false);
      return;
    }
    case WM_PRINT: {
      // The lock is cleared first so the printed picture is not skipped. Background and non-client
      // scroll bars go into the DC in WParam, and the saved procedure is not called.
      data.PaintLocked = false;
      const auto dc = reinterpret_cast<HDC>(message.WParam);
      if (ControlIsReady(Frame)) {
        PaintBackground(dc);
        PaintNonClientScrollBars(ScrollHandler, FrameWindow(), dc, -1);
      }
      return;
    }
    case CM_VISIBLECHANGED: {
      // After the saved procedure, the frame sends itself SkinCmdSetNewSkin with its own manager.
      // This reaches HandleCommandFirst's new-skin branch, which redraws everything and refreshes
      // the scroll handler.
      data.BackgroundChanged = true;
      CallSaved(message);
      TsSkinManager* manager = Manager();
      if (HWND window = FrameWindow(); window != nullptr && manager != nullptr)
        SendSkinCommand(window, SkinCmdSetNewSkin, reinterpret_cast<LPARAM>(manager));
      return;
    }
    case CM_MOUSEENTER:
      // No control of the program tracks the mouse for the skin on its own,
      // so there is no other hovered child to tell it left.
      CallSaved(message);
      // The default manager is given the frame's window as the hovered control; this is nullptr if
      // the frame has no window yet.
      if (TsSkinManager* manager = TsSkinManager::Default(); manager != nullptr && Frame != nullptr)
        manager->SetHoveredControl(FrameWindow());
      return;
    case CM_SHOWINGCHANGED:
      CallSaved(message);
      // Frame is checked again because FrameFreed can clear it while the saved procedure runs.
      if (Frame == nullptr) return;
      RefreshScrollHandler(data, ScrollHandler);
      AskFormToSkinChildren();
      return;
    default: break;
  }
  CallSaved(message);
}

// Once there is a window, BeginPaint and EndPaint are always paired, so the update region is
// validated even when nothing is drawn. A nonzero dc, such as a WM_PAINT WParam, is painted
// instead of BeginPaint's DC.
void TsFrameAdapter::PaintWindow(HDC dc) {
  HWND window = FrameWindow();
  if (window == nullptr) return;
  TsCommonData& data = *SkinData;
  // A plain background is painted by the erase message this brings.
  if (!IsGoing(*Frame) && Frame->Parent() != nullptr && !data.NeedsBackgroundCheck())
    InvalidateRect(window, nullptr, TRUE);
  PAINTSTRUCT paint{};
  HDC painted = BeginPaint(window, &paint);
  if (dc == nullptr) dc = painted;
  if (dc != nullptr) {
    // SaveDC and RestoreDC keep PaintBackground's clip and object changes out of the caller's DC.
    const int saved = SaveDC(dc);
    if (data.NeedsBackgroundCheck()) {
      data.PaintLocked = data.IsUpdating();
      if (!data.PaintLocked) PaintBackground(dc);
    }
    RestoreDC(dc, saved);
  }
  EndPaint(window, &paint);
}

void TsFrameAdapter::PaintBackground(HDC dc) {
  if (dc == nullptr || Frame == nullptr) return;
  TsCommonData& data = *SkinData;
  // During a form animation or skin change, only the print target DC is painted.
  if (SkinAnimationInProgress() && dc != data.PrintTargetDC) return;
  if (!data.NeedsBackgroundCheck()) {
    PaintPlainBackground(dc);
    return;
  }
  const int saved = SaveDC(dc);
  data.PaintLocked = data.IsUpdating();
  if (!data.PaintLocked) {
    // A frame that was half visible at the last paint counts as changed, so its cache is rebuilt
    // at each paint.
    data.BackgroundChanged = data.BackgroundChanged || data.PartlyVisible;
    TWinControl* parent = Frame->Parent();
    bool half = false;
    // Half visibility is worked out only when a parent refresh is needed and the parent has a
    // window; otherwise it is false. Example: bounds {10,10,110,60} in a parent client of
    // {0,0,100,200} put the bottom-right test point (109,59) outside, so half is true.
    if (data.NeedsParentRefresh() && parent != nullptr && parent->HandleAllocated()) {
      RECT client{};
      GetClientRect(parent->Handle(), &client);
      half = FrameHalfVisible({Frame->Left(), Frame->Top(), Frame->Left() + Frame->Width(), Frame->Top() + Frame->Height()},
                              {client.left, client.top, client.right, client.bottom});
    }
    data.PartlyVisible = half;
    const bool changed = data.BackgroundChanged;
    // PaintUrgently skips the rebuild, but BackgroundChanged stays set, so a later paint rebuilds
    // the cache.
    if (changed && !data.PaintUrgently) RepaintCache();
    const RECT whole{0, 0, Frame->Width(), Frame->Height()};
    // The cache covers the whole frame; windowless graphic controls are drawn over it, then the
    // child windows are repainted.
    PaintControlCacheToDC(*Frame, data, whole, 0, 0, false, dc, whole);
    PaintGraphicControls(dc, *Frame, POINT{0, 0}, true);
    RepaintChildControlsAfterUpdate(*Frame);
  }
  RestoreDC(dc, saved);
}

void TsFrameAdapter::PaintPlainBackground(HDC dc) {
  TsCommonData& data = *SkinData;
  data.PaintLocked = false;
  // b is the section's widest border. With b 0 no border is drawn and no cache bitmap is made.
  const int b = data.MaxBorderWidth();
  const int width = Frame->Width(), height = Frame->Height();
  const RECT whole{0, 0, width, height};
  const int saved = SaveDC(dc);
  // Child windows are clipped out so the fill does not paint over them.
  ExcludeChildControlsClip(dc, *Frame, 0, 0);
  RECT inner = whole;
  if (b > 0) {
    if (!data.CacheBitmap) data.CacheBitmap = std::make_unique<Bitmap32>();
    data.CacheBitmap->SetSize(width, height);
    // inner starts as the whole frame and is passed to PaintControlBorders before being filled
    // with the background colour.
    PaintControlBorders(dc, whole, b, inner, 0, data);
  }
  FillRectSolid(dc, inner, data.GetBackgroundColor(0));
  RestoreDC(dc, saved);
  if (b > 0 && data.CacheBitmap) {
    TDibCanvas canvas(*data.CacheBitmap);
    // CopyBorderStrips is given dc and a canvas on the frame-sized cache bitmap, with strips b
    // pixels wide.
    if (canvas.DC() != nullptr) CopyBorderStrips(dc, 0, 0, width, height, canvas.DC(), 0, 0, b);
  }
  PaintGraphicControls(dc, *Frame, POINT{0, 0}, true);
  // A plain frame keeps no picture between paints.
  data.CacheBitmap.reset();
}

// The section item is painted into the prepared cache at the frame's position in its parent, using
// the parent's cache info. BackgroundChanged is cleared in every case, even for a plain section or
// when no bitmap was made.
void TsFrameAdapter::RepaintCache() {
  TsCommonData& data = *SkinData;
  if (Frame != nullptr && data.NeedsBackgroundCheck()) {
    data.PrepareCacheBitmap();
    if (data.CacheBitmap) {
      const TParentCacheRef parent = data.GetParentCacheInfo();
      PaintControlItem(data, parent, 0, *data.CacheBitmap, Frame->Left(), Frame->Top(),
                       PixelRect{0, 0, Frame->Width(), Frame->Height()}, false);
    }
  }
  data.BackgroundChanged = false;
}

}  // namespace lv
