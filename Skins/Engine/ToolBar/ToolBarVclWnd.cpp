#include "ToolBarVclWnd.h"

#include <commctrl.h>

#include "AdapterFactory.h"
#include "ControlTree.h"
#include "Forms.h"
#include "Graphics.h"
#include "SkinBoundary.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "ToolBarGeometry.h"
#include "ToolBarPaint.h"

namespace lv {

namespace {

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

bool IsSeparator(const TToolButton& button) {
  return button.Style() == TToolButtonStyle::tbsSeparator || button.Style() == TToolButtonStyle::tbsDivider;
}

}  // namespace

TacToolBarVCLWnd::TacToolBarVCLWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                   const std::string& section, bool repaint)
    : TacMainWnd(window, skinData, manager, section.empty() ? "TOOLBAR" : section, repaint) {
  ToolBarControl = dynamic_cast<TToolBar*>(SkinData != nullptr ? SkinData->HostControl : nullptr);
  if (Skinned()) AssignDrawEvents();
}

TacToolBarVCLWnd::~TacToolBarVCLWnd() {
  ClearDrawEvents();
  DroppedButton = nullptr;
}

// A bar freed before its handler: the handler writes into it no more.
void TacToolBarVCLWnd::ControlGone() {
  ToolBarControl = nullptr;
  DroppedButton = nullptr;
  HotButtonIndex = -1;
}

bool TacToolBarVCLWnd::Skinned() const {
  return ToolBarControl != nullptr && SkinData != nullptr && SkinManager != nullptr && SkinManager->Active() &&
         SkinData->Skinned();
}

// The events run inside the bar's own procedure, but they are the skin's:
// when the skin's drawing fails, nobody hears of it and the bar draws itself.
void TacToolBarVCLWnd::AssignDrawEvents() {
  if (ToolBarControl == nullptr) return;
  ToolBarControl->OnAdvancedCustomDraw = [this](TToolBar*, const RECT& rect, TCustomDrawStage stage,
                                                bool& defaultDraw) {
    RunBehindSkinBoundary(
        this, [&] { CustomDrawBackground(rect, stage, defaultDraw); }, [&] { defaultDraw = true; });
  };
  ToolBarControl->OnAdvancedCustomDrawButton = [this](TToolBar*, TToolButton* button, TCustomDrawState state,
                                                      TCustomDrawStage stage, TTBCustomDrawFlags& flags,
                                                      bool& defaultDraw) {
    if (button == nullptr) return;
    RunBehindSkinBoundary(
        this, [&] { CustomDrawButton(*button, state, stage, flags, defaultDraw); }, [&] { defaultDraw = true; });
  };
}

void TacToolBarVCLWnd::ClearDrawEvents() {
  if (ToolBarControl == nullptr) return;
  ToolBarControl->OnAdvancedCustomDraw = nullptr;
  ToolBarControl->OnAdvancedCustomDrawButton = nullptr;
}

int TacToolBarVCLWnd::ButtonAtPoint(POINT point) {
  for (int i = 0; ToolBarControl != nullptr && i < ToolBarControl->ButtonCount(); ++i) {
    TToolButton* button = ToolBarControl->Buttons(i);
    if (button == nullptr || !button->Visible()) continue;
    const RECT r = ToolBarControl->ButtonRect(i);
    if (PtInRect(&r, point) != 0) return i;
  }
  return -1;
}

// ---- Painting

bool TacToolBarVCLWnd::CacheStale() const {
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  return SkinData->BackgroundChanged || cache == nullptr || cache->Width() != ToolBarControl->Width() ||
         cache->Height() != ToolBarControl->Height();
}

void TacToolBarVCLWnd::PaintToolBarCache() {
  SkinData->PrepareCacheBitmap();
  Bitmap32* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  const TParentCacheRef parent = SkinData->GetParentCacheInfo();
  PaintControlItem(*SkinData, parent, 0, *cache, ToolBarControl->Left(), ToolBarControl->Top(), cache->Bounds(),
                   false);
  SkinData->BackgroundChanged = false;
}

void TacToolBarVCLWnd::PaintClientFromCache(HDC dc, const RECT& rect) {
  if (dc == nullptr || SkinData->CacheBitmap == nullptr || SkinData->CacheBitmap->Empty()) return;
  // The key-colour corners of the bar's border take what lies behind it.
  FillTransparentCorners(*SkinData, 0);
  const Bitmap32& cache = *SkinData->CacheBitmap;
  const RECT client = GetClientRectInWindow(Wnd);
  const bool designing = (ToolBarControl->ComponentState() & csDesigning) != 0;
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // What paints itself over the bar keeps its place: opaque windowed
  // children and the graphic controls, the tool buttons among them (their
  // painter fills their place from the cache); a separator has no painter
  // of its own here and keeps the bar's background.
  for (int i = 0; i < ToolBarControl->ControlCount(); ++i) {
    TControl* child = ToolBarControl->Controls(i);
    if (child == nullptr || !child->Visible()) continue;
    auto* toolButton = dynamic_cast<TToolButton*>(child);
    if (toolButton != nullptr && (designing || IsSeparator(*toolButton))) continue;
    const bool paintsItself =
        dynamic_cast<TWinControl*>(child) == nullptr || (child->ControlStyle() & csOpaque) != 0 || designing;
    if (!paintsItself) continue;
    const RECT bounds = child->BoundsRect();
    RECT common{};
    if (IntersectRect(&common, &bounds, &rect) != 0)
      ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
  }
  DrawBitmapPart(dc, rect.left, rect.top, cache,
                 PixelRect{rect.left, rect.top, rect.right, rect.bottom}.Offset(client.left, client.top));
  RestoreDC(dc, saved);
}

void TacToolBarVCLWnd::CustomDrawBackground(const RECT& rect, TCustomDrawStage stage, bool& defaultDraw) {
  if (!Skinned()) {
    defaultDraw = true;
    return;
  }
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (stage != TCustomDrawStage::cdPrePaint) {
    defaultDraw = false;
    return;
  }
  // While the bar is updating nothing is painted; the end of the update
  // repaints it (SkinCmdRepaintAfterUpdate).
  if (SkinData->PaintLocked) return;
  if (CacheStale()) PaintToolBarCache();
  HDC dc = ToolBarControl->Canvas().Handle();
  // The system names only its buttons' bounds when it paints into a context
  // it was given (as the framework gives it): the background goes wherever
  // the context lets it, the whole client area.
  RECT area{};
  GetClientRect(Wnd, &area);
  UnionRect(&area, &area, &rect);
  PaintClientFromCache(dc, area);
  PaintGraphicControls(dc, *ToolBarControl, POINT{0, 0}, true);
  RepaintChildControlsAfterUpdate(*ToolBarControl);
  const RECT client = GetClientRectInWindow(Wnd);
  if (client.left != 0 || client.top != 0 || RectWidth(client) != ToolBarControl->Width() ||
      RectHeight(client) != ToolBarControl->Height())
    PaintNonClient(nullptr);
  // The system goes on to draw the buttons, each through CustomDrawButton.
  defaultDraw = true;
}

void TacToolBarVCLWnd::CustomDrawButton(TToolButton& button, TCustomDrawState state, TCustomDrawStage stage,
                                        TTBCustomDrawFlags& flags, bool& defaultDraw) {
  if (!Skinned()) {
    defaultDraw = true;
    return;
  }
  defaultDraw = false;
  if (stage != TCustomDrawStage::cdPrePaint) return;
  flags |= tbNoEdges | tbNoEtchedEffect;
  PaintButton(button, state, ToolBarControl->Canvas().Handle());
}

void TacToolBarVCLWnd::PaintButton(TToolButton& button, TCustomDrawState state, HDC dc) {
  if (dc == nullptr) return;
  if (CacheStale()) PaintToolBarCache();
  TBarButtonPainter painter;
  painter.Bar = ToolBarControl;
  painter.Manager = SkinData->GetSkinManager();
  painter.Cache = SkinData->CacheBitmap.get();
  painter.ClientInWindow = GetClientRectInWindow(Wnd);
  painter.TracksHot = !ToolBarControl->Flat();
  painter.HotIndex = HotButtonIndex;
  painter.Dropped = DroppedButton;
  // A framework bar's disabled buttons are always blended with the bar.
  painter.DisabledEffect = 1;
  painter.StandardGlyph = true;
  PaintBarButton(painter, button, state, dc);
}

void TacToolBarVCLWnd::RepaintButton(int index) {
  if (ToolBarControl == nullptr || index < 0 || index >= ToolBarControl->ButtonCount() || !Skinned()) return;
  TToolButton* button = ToolBarControl->Buttons(index);
  if (button == nullptr || !button->Visible() || IsSeparator(*button)) return;
  const TPaintDC dc(Wnd, nullptr, true);
  PaintButton(*button, 0, dc.DC());
}

void TacToolBarVCLWnd::CopyBorderStrips(HDC dc) {
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  if (dc == nullptr || cache == nullptr || cache->Empty()) return;
  const RECT client = GetClientRectInWindow(Wnd);
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  DrawToDC(dc, 0, 0, *cache);
  RestoreDC(dc, saved);
}

void TacToolBarVCLWnd::PaintNonClient(HDC given) {
  const RECT client = GetClientRectInWindow(Wnd);
  // A bar whose client area is the whole window has no border to paint.
  if (client.left == 0 && client.top == 0 && RectWidth(client) == ToolBarControl->Width() &&
      RectHeight(client) == ToolBarControl->Height())
    return;
  if (CacheStale()) PaintToolBarCache();
  // The window's context when none is given, given back on every way out.
  const TPaintDC dc(Wnd, given, false);
  CopyBorderStrips(dc.DC());
}

void TacToolBarVCLWnd::PaintPrint(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  message.Result = 0;
  if (dc == nullptr) return;
  SkinData->PaintLocked = false;
  if (CacheStale()) PaintToolBarCache();
  CopyBorderStrips(dc);
  const RECT client = GetClientRectInWindow(Wnd);
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, client.left, client.top, nullptr);
  IntersectClipRect(dc, 0, 0, RectWidth(client), RectHeight(client));
  SendMessageW(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  RestoreDC(dc, saved);
}

// ---- Messages

bool TacToolBarVCLWnd::HandleSkinCommand(TMessage& message) {
  const bool ours = reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinManager;  // compared, never read
  switch (HIWORD(message.WParam)) {
    case SkinCmdRefresh:
      if (Skinned()) AssignDrawEvents();
      return false;
    case SkinCmdRemoveSkin:
      if (!ours) return false;
      ClearDrawEvents();
      DroppedButton = nullptr;
      HotButtonIndex = -1;
      return false;
    case SkinCmdSetNewSkin:
      if (!ours) return false;
      DroppedButton = nullptr;
      HotButtonIndex = -1;
      return false;
    case SkinCmdGetBackground:
      if (!Skinned()) return false;
      if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam)) {
        if (CacheStale()) PaintToolBarCache();
        query->X = query->Y = 0;
        SkinData->FillBackgroundInfo(*query, 0, Wnd);
        const RECT client = GetClientRectInWindow(Wnd);
        query->X += client.left;
        query->Y += client.top;
      }
      message.Result = 0;
      return true;
    default: return false;
  }
}

void TacToolBarVCLWnd::OnNotify(TMessage& message) {
  const auto* header = reinterpret_cast<const NMHDR*>(message.LParam);
  if (header == nullptr || ToolBarControl == nullptr) return;
  if (header->code == TBN_DELETINGBUTTON) {
    if (HotButtonIndex >= ToolBarControl->ButtonCount()) HotButtonIndex = -1;
  } else if (header->code == TBN_DROPDOWN) {
    const auto* notify = reinterpret_cast<const NMTOOLBARW*>(message.LParam);
    const auto index = static_cast<int>(SendMessageW(Wnd, TB_COMMANDTOINDEX, WPARAM(notify->iItem), 0));
    TBBUTTON native{};
    if (index < 0 || index >= ToolBarControl->ButtonCount() ||
        SendMessageW(Wnd, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&native)) == 0)
      return;
    // The item's data names its button; it is taken only when it is that
    // button of the bar, and only when a menu opens (and closes again).
    TToolButton* button = ToolBarControl->Buttons(index);
    if (button == nullptr || reinterpret_cast<TToolButton*>(native.dwData) != button ||
        button->DropdownMenu() == nullptr)
      return;
    DroppedButton = button;
    RepaintButton(index);
  }
}

void TacToolBarVCLWnd::TrackHotButton(int at) {
  const bool enabled = at >= 0 && ToolBarControl->Buttons(at) != nullptr && ToolBarControl->Buttons(at)->Enabled();
  const int next = NextHotButton(HotButtonIndex, at, enabled);
  if (next == HotButtonIndex) return;
  const int previous = HotButtonIndex;
  HotButtonIndex = next;
  for (int index : {previous, next})
    if (index >= 0 && index < ToolBarControl->ButtonCount() && ToolBarControl->Buttons(index) != nullptr &&
        !ToolBarControl->Buttons(index)->Down())
      RepaintButton(index);
}

void TacToolBarVCLWnd::AfterBase(TMessage& message) {
  if (!Skinned()) return;
  switch (message.Msg) {
    case WM_SIZE:
      SkinData->BackgroundChanged = true;
      RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE);
      return;
    case WM_MOUSEMOVE:
      if (!ToolBarControl->Flat())
        TrackHotButton(ButtonAtPoint(POINT{static_cast<short>(LOWORD(message.LParam)),
                                           static_cast<short>(HIWORD(message.LParam))}));
      return;
    case CM_MOUSELEAVE: {
      if (ToolBarControl->Flat()) return;
      const int previous = HotButtonIndex;
      HotButtonIndex = -1;
      if (previous >= 0 && previous < ToolBarControl->ButtonCount() && ToolBarControl->Buttons(previous) != nullptr &&
          !ToolBarControl->Buttons(previous)->Down())
        RepaintButton(previous);
      return;
    }
    case CN_DROPDOWNCLOSED:
      if (DroppedButton != nullptr) {
        TToolButton* button = DroppedButton;
        if (!ToolBarControl->Flat()) HotButtonIndex = -1;
        DroppedButton = nullptr;
        RepaintButton(button->Index());
      }
      return;
    default: return;
  }
}

void TacToolBarVCLWnd::HandleMessage(TMessage& message) {
  if (SkinData == nullptr || ToolBarControl == nullptr) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  // The handler lets go of a window being destroyed (its bar going, or its
  // window made anew): the bar's events are given back while the bar is
  // still there, and the handler touches the bar no more.
  if (message.Msg == WM_DESTROY || message.Msg == WM_NCDESTROY) {
    TacMainWnd::HandleMessage(message);
    if (Unhooked) {
      ClearDrawEvents();
      ControlGone();
    }
    return;
  }
  // A button leaving the bar is no longer the lit or the dropped one.
  if (message.Msg == CM_CONTROLLISTCHANGE && message.LParam == 0) {
    if (reinterpret_cast<TControl*>(message.WParam) == DroppedButton) DroppedButton = nullptr;
    HotButtonIndex = -1;
  }
  if (message.Msg == SkinMessage() && message.Msg != 0 && HandleSkinCommand(message)) return;
  if (Skinned()) {
    switch (message.Msg) {
      case WM_ERASEBKGND: message.Result = 1; return;
      case WM_NCPAINT:
        if (!AnimationInProgress) PaintNonClient(nullptr);
        message.Result = 0;
        return;
      case WM_PRINT: PaintPrint(message); return;
      case CN_NOTIFY: OnNotify(message); break;
      default: break;
    }
  }
  if (SkinData->HandleControlMessage(message)) return;
  TacMainWnd::HandleMessage(message);
  AfterBase(message);
}

TacMainWnd* MakeToolBarVclWnd(TWinControl& control, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section) {
  if (dynamic_cast<TToolBar*>(&control) == nullptr || !control.HandleAllocated()) return nullptr;
  return TacMainWnd::Create<TacToolBarVCLWnd>(control.Handle(), skinData, manager, section, false);
}

void RegisterToolBarHandler() { ToolBarHandlerFactory() = &MakeToolBarVclWnd; }

}  // namespace lv
