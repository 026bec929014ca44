#include "SkinToolBar.h"

#include <commctrl.h>

#include <string>

#include "BitmapUtils.h"
#include "ControlTree.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "SkinBoundary.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "TextWin32.h"
#include "ToolBarGeometry.h"
#include "ToolBarPaint.h"

namespace lv {

namespace {

// Posted to the bar for what must not happen inside the message that asked
// for it: a new layout (asked while the system paints the buttons) and a new
// window (asked inside a skin command the bar is answering).
UINT DeferredMessage() {
  static const UINT message = RegisterWindowMessageW(L"Lumivarta.SkinnedToolBar.Deferred");
  return message;
}

bool IsSeparator(const TToolButton& button) {
  return button.Style() == TToolButtonStyle::tbsSeparator || button.Style() == TToolButtonStyle::tbsDivider;
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// The bar's cache as the background of things painted on its client area:
// a point (x, y) of the client area lies at (x, y) + the client's offset.
TParentCacheRef ClientBackground(const Bitmap32* cache, const RECT& clientInWindow) {
  return TParentCacheRef{cache, clientInWindow.left, clientInWindow.top, KeyColor, cache != nullptr};
}

// Turns a visible parent's drawing off for as long as the scope lives.
class TParentRedrawOff {
public:
  explicit TParentRedrawOff(HWND parent)
      : parent_(parent != nullptr && (GetWindowLongPtrW(parent, GWL_STYLE) & WS_VISIBLE) != 0 ? parent : nullptr) {
    if (parent_ != nullptr) SendMessageW(parent_, WM_SETREDRAW, FALSE, 0);
  }
  ~TParentRedrawOff() {
    if (parent_ != nullptr) SendMessageW(parent_, WM_SETREDRAW, TRUE, 0);
  }
  TParentRedrawOff(const TParentRedrawOff&) = delete;
  TParentRedrawOff& operator=(const TParentRedrawOff&) = delete;

private:
  HWND parent_;
};

}  // namespace

TsToolBar::TsToolBar(TComponent* owner) : TToolBar(owner) {
  skinData_ = std::make_unique<TsCommonData>(this, true);
  skinData_->ControlKind = kControlKind;
  skinData_->ApplyAfterLoad();
  UpdateDrawHandlers();
}

TsToolBar::~TsToolBar() {
  Destroying();
  OnAdvancedCustomDraw = nullptr;
  OnAdvancedCustomDrawButton = nullptr;
  droppedButton_ = nullptr;
  skinData_.reset();
}

void TsToolBar::Loaded() {
  TToolBar::Loaded();
  skinData_->ApplyAfterLoad();
  UpdateDrawHandlers();
}

void TsToolBar::SetBtnDisabledKind(TsDisabledKind value) {
  if (value == btnDisabledKind_) return;
  btnDisabledKind_ = value;
  if (HandleAllocated()) Invalidate();
}

bool TsToolBar::UpdateDrawHandlers() {
  const bool skinned = skinData_ != nullptr && skinData_->Skinned();
  if (skinned) {
    // The events run inside the bar's own handling, but they are the
    // skin's: a drawing the skin fails is left to the bar, unreported.
    OnAdvancedCustomDraw = [this](TToolBar*, const RECT& rect, TCustomDrawStage stage, bool& defaultDraw) {
      RunBehindSkinBoundary(
          this, [&] { CustomDrawBackground(rect, stage, defaultDraw); }, [&] { defaultDraw = true; });
    };
    if (!Designing())
      OnAdvancedCustomDrawButton = [this](TToolBar*, TToolButton* button, TCustomDrawState state,
                                          TCustomDrawStage stage, TTBCustomDrawFlags& flags, bool& defaultDraw) {
        if (button == nullptr) return;
        RunBehindSkinBoundary(
            this, [&] { CustomDrawButton(*button, state, stage, flags, defaultDraw); },
            [&] { defaultDraw = true; });
      };
  } else {
    OnAdvancedCustomDraw = nullptr;
    if (!Designing()) OnAdvancedCustomDrawButton = nullptr;
  }
  return skinned;
}

int TsToolBar::ButtonAtPoint(POINT point) {
  for (int i = 0; i < ButtonCount(); ++i) {
    TToolButton* button = Buttons(i);
    if (button == nullptr || !button->Visible()) continue;
    const RECT r = ButtonRect(i);
    if (PtInRect(&r, point) != 0) return i;
  }
  return -1;
}

// ---- Painting

void TsToolBar::PaintToolBarCache() {
  skinData_->PrepareCacheBitmap();
  Bitmap32* cache = skinData_->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  const TParentCacheRef parent = skinData_->GetParentCacheInfo();
  PaintControlItem(*skinData_, parent, 0, *cache, Left(), Top(), PixelRect{0, 0, Width(), Height()}, true);
  skinData_->BackgroundChanged = false;
}

namespace {

bool CacheStale(const TsCommonData& data, int width, int height) {
  const Bitmap32* cache = data.CacheBitmap.get();
  return data.BackgroundChanged || cache == nullptr || cache->Width() != width || cache->Height() != height;
}

}  // namespace

void TsToolBar::PaintClientFromCache(HDC dc, const RECT& rect) {
  const Bitmap32* cache = skinData_->CacheBitmap.get();
  if (dc == nullptr || cache == nullptr || cache->Empty()) return;
  const RECT client = GetClientRectInWindow(Handle());
  const TSavedDC saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // Controls that paint themselves over the bar keep their place; the tool
  // buttons are painted over the background by the system's drawing.
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (child == nullptr || !child->Visible() || dynamic_cast<TToolButton*>(child) != nullptr) continue;
    const bool paintsItself = dynamic_cast<TWinControl*>(child) == nullptr || (child->ControlStyle() & csOpaque) != 0;
    if (!paintsItself) continue;
    const RECT bounds = child->BoundsRect();
    RECT common{};
    if (IntersectRect(&common, &bounds, &rect) != 0)
      ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  DrawBitmapPart(dc, rect.left, rect.top, *cache,
                 PixelRect{rect.left, rect.top, rect.right, rect.bottom}.Offset(client.left, client.top));
}

void TsToolBar::CustomDrawBackground(const RECT& rect, TCustomDrawStage stage, bool& defaultDraw) {
  if (!skinData_->Skinned()) {
    defaultDraw = true;
    return;
  }
  const bool wasUpdating = skinData_->PaintLocked;
  skinData_->PaintLocked = skinData_->IsUpdating();
  if (stage != TCustomDrawStage::cdPrePaint) {
    defaultDraw = false;
    return;
  }
  if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
  HDC dc = Canvas().Handle();
  // The system names only its buttons' bounds when it paints into a context
  // it was given (as the framework gives it): the background goes wherever
  // the context lets it, the whole client area.
  RECT area{};
  GetClientRect(Handle(), &area);
  UnionRect(&area, &area, &rect);
  PaintClientFromCache(dc, area);
  PaintGraphicControls(dc, *this, POINT{0, 0}, true);
  if (wasUpdating && !skinData_->PaintLocked) RepaintChildControlsAfterUpdate(*this);
  const RECT client = GetClientRectInWindow(Handle());
  if (client.left != 0 || client.top != 0 || RectWidth(client) != Width() || RectHeight(client) != Height())
    PaintNonClient();
  // The system goes on to draw the buttons, each through CustomDrawButton.
  defaultDraw = true;
}

void TsToolBar::CustomDrawButton(TToolButton& button, TCustomDrawState state, TCustomDrawStage stage,
                                 TTBCustomDrawFlags& flags, bool& defaultDraw) {
  if (!skinData_->Skinned()) {
    defaultDraw = true;
    return;
  }
  defaultDraw = false;
  if (stage != TCustomDrawStage::cdPrePaint) return;
  flags |= tbNoEdges | tbNoEtchedEffect;
  PaintButton(button, state, Canvas().Handle());
}

void TsToolBar::PaintButton(TToolButton& button, TCustomDrawState state, HDC dc) {
  const int index = button.Index();
  const RECT r = ButtonRect(index);
  // The button is painted where the system has it. When the framework's
  // place of the button differs, the bar is laid out again after this
  // painting: changing the buttons now would change them under the system's
  // drawing.
  if (RectWidth(r) > 0 && RectWidth(r) != button.Width()) Defer(true, false);
  if (dc == nullptr || RectWidth(r) <= 0 || RectHeight(r) <= 0) return;
  if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
  TBarButtonPainter painter;
  painter.Bar = this;
  painter.Manager = skinData_->GetSkinManager();
  painter.Cache = skinData_->CacheBitmap.get();
  painter.ClientInWindow = GetClientRectInWindow(Handle());
  painter.TracksHot = !Flat() && !Designing();
  painter.HotIndex = hotButtonIndex_;
  painter.Dropped = droppedButton_;
  // A bar with images of its own for disabled buttons shows them as they are.
  painter.DisabledEffect = DisabledImages() == nullptr ? (btnDisabledKind_ & (dkBlended | dkGrayed)) : 0;
  PaintBarButton(painter, button, state, dc);
}

void TsToolBar::RepaintButton(int index) {
  if (index < 0 || index >= ButtonCount() || !HandleAllocated() || !skinData_->Skinned()) return;
  TToolButton* button = Buttons(index);
  if (button == nullptr || !button->Visible() || IsSeparator(*button)) return;
  // The client area's context, given back on every way out.
  const TPaintDC dc(Handle(), nullptr, true);
  PaintButton(*button, 0, dc.DC());
}

void TsToolBar::PaintDivider(HDC dc, TToolButton& button) {
  const TsSkinManager* manager = skinData_->GetSkinManager();
  const RECT bounds = ButtonRect(button.Index());
  const int w = RectWidth(bounds), h = RectHeight(bounds);
  if (manager == nullptr || w <= 0 || h <= 0) return;
  const Bitmap32* cache = skinData_->CacheBitmap.get();
  const RECT client = GetClientRectInWindow(Handle());
  Bitmap32 bitmap(w, h);
  if (cache != nullptr)
    BlitRect(bitmap, 0, 0, *cache, RectOfSize(bounds.left + client.left, bounds.top + client.top, w, h));
  if (Flat() || button.Style() == TToolButtonStyle::tbsDivider) {
    const int divider = manager->FindSectionIndex("DIVIDER");
    PaintSectionItem(divider, "DIVIDER", ClientBackground(cache, client), -1, -1, manager, bitmap,
                     TPaintPoint{bounds.left, bounds.top}, BarDividerRect(w, h), 0);
  }
  DrawToDC(dc, bounds.left, bounds.top, bitmap);
}

void TsToolBar::PaintDividers(HDC dc) {
  const TsSkinManager* manager = skinData_->GetSkinManager();
  if (manager == nullptr) return;
  const int divider = manager->FindSectionIndex("DIVIDER");
  if (divider < 0 || !manager->IsValidMaskIndex(manager->FindMaskIndex(divider, "DIVIDER", "BORDERSMASK"))) return;
  if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
  for (int i = 0; i < ButtonCount(); ++i) {
    TToolButton* button = Buttons(i);
    if (button != nullptr && IsSeparator(*button) && button->Visible() && !button->Wrap()) PaintDivider(dc, *button);
  }
}

void TsToolBar::CopyBorderStrips(HDC dc) {
  const Bitmap32* cache = skinData_->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  const RECT client = GetClientRectInWindow(Handle());
  const TSavedDC saved(dc);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  DrawToDC(dc, 0, 0, *cache);
}

void TsToolBar::PaintNonClient() {
  skinData_->PaintLocked = skinData_->IsUpdating();
  if (skinData_->PaintLocked || (ComponentState() & csDestroying) != 0 || !HandleAllocated()) return;
  if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
  const TPaintDC dc(Handle(), nullptr, false);
  if (dc.DC() != nullptr) CopyBorderStrips(dc.DC());
}

void TsToolBar::PaintPrint(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  message.Result = 0;
  if (dc == nullptr) return;
  skinData_->PaintLocked = false;
  if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
  CopyBorderStrips(dc);
  const RECT client = GetClientRectInWindow(Handle());
  const TSavedDC saved(dc);
  OffsetViewportOrgEx(dc, client.left, client.top, nullptr);
  IntersectClipRect(dc, 0, 0, RectWidth(client), RectHeight(client));
  {
    // The parent draws nothing while the bar paints into the picture. A
    // hidden parent is left alone: turning its drawing on would show it.
    const TParentRedrawOff parentOff(GetParent(Handle()));
    SendMessageW(Handle(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
  // The dividers belong to the picture also while an animation holds the
  // bar's own painting back.
  PaintDividers(dc);
}

// ---- Messages

void TsToolBar::SwitchTheme(bool off) {
  if (Designing() || !HandleAllocated()) return;
  if (TSetWindowTheme setTheme = SetWindowThemeProc())
    setTheme(Handle(), off ? L" " : nullptr, off ? L" " : nullptr);
}

void TsToolBar::Defer(bool relayout, bool recreate) {
  if (!HandleAllocated()) return;
  relayoutPending_ = relayoutPending_ || relayout;
  recreatePending_ = recreatePending_ || recreate;
  if (deferredTo_ == Handle()) return;  // one message already waits
  deferredTo_ = Handle();
  PostMessageW(deferredTo_, DeferredMessage(), 0, 0);
}

void TsToolBar::RunDeferred() {
  deferredTo_ = nullptr;
  const bool recreate = recreatePending_, relayout = relayoutPending_;
  recreatePending_ = relayoutPending_ = false;
  if ((ComponentState() & csDestroying) != 0) return;
  if (recreate) {
    RecreateWnd();  // lays the new window's buttons out as well
  } else if (relayout) {
    Realign();
  }
}

void TsToolBar::CreateWnd() {
  TToolBar::CreateWnd();
  // A message posted to the window before lies lost with it; the new window
  // has what a re-creation would give, the layout may still be due.
  deferredTo_ = nullptr;
  recreatePending_ = false;
  if (relayoutPending_) Defer(true, false);
}

bool TsToolBar::HandleSkinCommand(TMessage& message) {
  const auto command = static_cast<TSkinCommand>(HIWORD(message.WParam));
  const bool ours = reinterpret_cast<TsSkinManager*>(message.LParam) == skinData_->GetSkinManager();
  switch (command) {
    case SkinCmdRefresh:
      if (!ours) return false;
      SwitchTheme(true);
      BroadcastToControls(*this, message);
      skinData_->HandleControlMessage(message);
      UpdateDrawHandlers();
      return true;
    case SkinCmdRemoveSkin:
      if (!ours) return false;
      droppedButton_ = nullptr;
      hotButtonIndex_ = -1;
      skinData_->HandleControlMessage(message);
      SwitchTheme(false);
      BroadcastToControls(*this, message);
      UpdateDrawHandlers();
      if (HandleAllocated()) {
        Repaint();
        SendMessageW(Handle(), WM_NCPAINT, 1, 0);
      }
      return true;
    case SkinCmdSetNewSkin:
      if (!ours) return false;
      droppedButton_ = nullptr;
      hotButtonIndex_ = -1;
      skinData_->HandleControlMessage(message);
      BroadcastToControls(*this, message);
      UpdateDrawHandlers();
      skinData_->BackgroundChanged = true;
      if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
      // The window is made anew for the new skin once this command has
      // returned: destroying it now would pull it from under its own message.
      Defer(false, true);
      return true;
    case SkinCmdRepaintAfterUpdate:
      if (!skinData_->IsUpdating()) return false;
      skinData_->PaintLocked = false;
      skinData_->BackgroundChanged = true;
      if (HandleAllocated())
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
      return true;
    case SkinCmdIsSkinned:
      message.Result = 1;
      return true;
    case SkinCmdGetApplication:
      message.Result = reinterpret_cast<LRESULT>(Application);
      return true;
    default:
      return false;
  }
}

void TsToolBar::OnNotifyBeforeInherited(TMessage& message) {
  const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
  if (header == nullptr) return;
  if (header->code == TBN_DELETINGBUTTON) {
    if (hotButtonIndex_ >= ButtonCount()) hotButtonIndex_ = -1;
  } else if (header->code == TBN_DROPDOWN) {
    const auto* notify = reinterpret_cast<const NMTOOLBARW*>(message.LParam);
    const auto index = static_cast<int>(SendMessageW(Handle(), TB_COMMANDTOINDEX, WPARAM(notify->iItem), 0));
    TBBUTTON native{};
    if (index < 0 || index >= ButtonCount() ||
        SendMessageW(Handle(), TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&native)) == 0)
      return;
    // The item's data names its button; it is taken only when it is that
    // button of the bar.
    TToolButton* button = Buttons(index);
    if (button == nullptr || reinterpret_cast<TToolButton*>(native.dwData) != button) return;
    // Only a menu that opens now closes again (CN_DROPDOWNCLOSED) and lets
    // go of the button.
    if (button->DropdownMenu() == nullptr) return;
    droppedButton_ = button;
    RepaintButton(index);
  }
}

bool TsToolBar::HandleSkinnedMessage(TMessage& message) {
  if (message.Msg == SkinMessage() && HIWORD(message.WParam) == SkinCmdGetBackground) {
    if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam)) {
      if (CacheStale(*skinData_, Width(), Height())) PaintToolBarCache();
      query->X = query->Y = 0;
      skinData_->FillBackgroundInfo(*query, 0, Handle());
      const RECT client = GetClientRectInWindow(Handle());
      query->X += client.left;
      query->Y += client.top;
    }
    message.Result = 0;
    return true;
  }
  switch (message.Msg) {
    case WM_PAINT:
      if (!SkinAnimationInProgress() || skinData_->PrintTargetDC != nullptr) return false;
      // Held back while an animation shows the window's picture.
      ValidateRect(Handle(), nullptr);
      message.Result = 0;
      return true;
    case WM_ERASEBKGND:
      if (Designing()) return false;
      skinData_->PaintLocked = skinData_->IsUpdating();
      message.Result = 1;
      return true;
    case WM_NCPAINT:
      PaintNonClient();
      message.Result = 0;
      return true;
    case WM_PRINT:
      PaintPrint(message);
      return true;
    case CM_COLORCHANGED:
      return true;
    case CM_TEXTCHANGED:
      Repaint();
      return true;
    case CN_NOTIFY:
      OnNotifyBeforeInherited(message);
      return false;
    default:
      return false;
  }
}

void TsToolBar::TrackHotButton(int at) {
  const bool enabled = at >= 0 && Buttons(at) != nullptr && Buttons(at)->Enabled();
  const int next = NextHotButton(hotButtonIndex_, at, enabled);
  if (next == hotButtonIndex_) return;
  const int previous = hotButtonIndex_;
  hotButtonIndex_ = next;
  for (int index : {previous, next})
    if (index >= 0 && index < ButtonCount() && Buttons(index) != nullptr && !Buttons(index)->Down())
      RepaintButton(index);
}

void TsToolBar::AfterInherited(TMessage& message) {
  switch (message.Msg) {
    case WM_SIZE:
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
      skinData_->BackgroundChanged = true;
      if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
      return;
    case WM_PAINT: {
      if (SkinAnimationInProgress() || !HandleAllocated()) return;
      const TPaintDC dc(Handle(), reinterpret_cast<HDC>(message.WParam), true);
      if (dc.DC() != nullptr) PaintDividers(dc.DC());
      return;
    }
    default:
      break;
  }
  if (Flat() || Designing()) {
    if (message.Msg == CN_DROPDOWNCLOSED && droppedButton_ != nullptr) {
      TToolButton* button = droppedButton_;
      droppedButton_ = nullptr;
      RepaintButton(button->Index());
    }
    return;
  }
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      TrackHotButton(ButtonAtPoint(POINT{static_cast<short>(LOWORD(message.LParam)),
                                         static_cast<short>(HIWORD(message.LParam))}));
      break;
    case CM_MOUSELEAVE: {
      const int previous = hotButtonIndex_;
      hotButtonIndex_ = -1;
      if (previous >= 0 && previous < ButtonCount() && Buttons(previous) != nullptr && !Buttons(previous)->Down())
        RepaintButton(previous);
      break;
    }
    case CN_DROPDOWNCLOSED:
      if (droppedButton_ != nullptr) {
        TToolButton* button = droppedButton_;
        hotButtonIndex_ = -1;
        droppedButton_ = nullptr;
        RepaintButton(button->Index());
      }
      break;
    default:
      break;
  }
}

void TsToolBar::WndProc(TMessage& message) {
  if (message.Msg == DeferredMessage() && message.Msg != 0) {
    RunDeferred();
    message.Result = 0;
    return;
  }
  // A button leaving the bar is no longer the lit or the dropped one.
  if (message.Msg == CM_CONTROLLISTCHANGE && message.LParam == 0) {
    auto* leaving = reinterpret_cast<TControl*>(message.WParam);
    if (leaving != nullptr && leaving == droppedButton_) droppedButton_ = nullptr;
    hotButtonIndex_ = -1;
  }
  if (skinData_ == nullptr) {
    TToolBar::WndProc(message);
    return;
  }
  // What the skin fails on a message is reported to nobody, and the bar
  // answers it itself; what the bar's own handling throws (the program's
  // button handlers among it) goes on as it would without the skin.
  const LRESULT before = message.Result;
  RunBehindSkinBoundary(
      this, [&] { SkinnedWndProc(message); },
      [&] {
        message.Result = before;
        Inherited(message);
      });
}

void TsToolBar::Inherited(TMessage& message) {
  PassToWindow(this, [&] { TToolBar::WndProc(message); });
}

void TsToolBar::SkinnedWndProc(TMessage& message) {
  if (message.Msg == SkinMessage() && message.Msg != 0 && HandleSkinCommand(message)) return;
  if (!ControlIsReady(this) || !skinData_->Skinned()) {
    Inherited(message);
    return;
  }
  if (HandleSkinnedMessage(message)) return;
  if (skinData_->HandleControlMessage(message)) return;
  Inherited(message);
  AfterInherited(message);
}

void TsToolBar::Notification(TComponent* component, TOperation operation) {
  TToolBar::Notification(component, operation);
  if (operation == TOperation::opRemove && component == droppedButton_) droppedButton_ = nullptr;
  if (Designing() || skinData_ == nullptr || !skinData_->Skinned()) return;
  auto* menu = dynamic_cast<TPopupMenu*>(component);
  TsSkinManager* manager = TsSkinManager::Default();
  if (menu == nullptr || manager == nullptr || !SkinMenuHook()) return;
  SkinMenuHook()(*manager, *menu, operation == TOperation::opInsert);
}

}  // namespace lv
