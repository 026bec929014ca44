/*
 * Skin handlers for status bars, speed buttons, sunken-edge picture statics and track bars, plus
 * the factories that create them. While Painting holds, each window handler takes over the paint
 * messages. It renders the whole control into the skin data's CacheBitmap: first the background
 * from the parent's cache, then panels and text, or the channel, ticks and thumb. It then copies
 * that bitmap to the device context; otherwise messages go to the base handler. A speed button has
 * no window, so its handler hooks the control's message chain through THook. THook sends failed
 * messages back to the control and clears the handler's control pointer when the control is freed.
 */
#include "BarHandlers.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "BarGeometry.h"
#include "BitmapUtils.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "ControlTree.h"
#include "ScrollWnd.h"
#include "PanelHandlers.h"
#include "CreationHook.h"
#include "HandlerFactories.h"
#include "SkinBoundary.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinMasks.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"
#include "SmallPaint.h"
#include "StdCtrls.h"
#include "WindowHooks.h"
#include "SpeedButtonGlyph.h"
#include "TextWin32.h"

namespace lv {

namespace {

std::uint32_t StyleOf(HWND window) { return static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE)); }

// Painting requires skin data, an active manager and a skinned control; without all of them the
// handlers here leave every message to their base class.
bool Painting(const TacMainWnd& handler) {
  return handler.SkinData != nullptr && handler.SkinManager != nullptr && handler.SkinManager->Active() &&
         handler.SkinData->Skinned();
}

const TsMaskData* MaskAt(const TsSkinManager* manager, int index) {
  // An index the manager rejects gives null, so callers test only the returned pointer.
  if (manager == nullptr || !manager->IsValidMaskIndex(index)) return nullptr;
  return &manager->MaskTable()[std::size_t(index)];
}

SmallSize ImageSize(const TsMaskData& mask) { return {MaskImageWidth(mask), MaskImageHeight(mask)}; }

PixelRect ToPixel(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const PixelRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// The size comes from WindowSize, so callers read the handler's geometry before asking for the
// cache.
Bitmap32& SizedCache(TacMainWnd& handler) {
  if (!handler.SkinData->CacheBitmap) handler.SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *handler.SkinData->CacheBitmap;
  if (cache.Width() != handler.WindowSize.cx || cache.Height() != handler.WindowSize.cy)
    cache.SetSize(handler.WindowSize.cx, handler.WindowSize.cy);
  return cache;
}

// Mirrors a bitmap left to right (vertical track bars) or top to bottom.
void Mirror(Bitmap32& bitmap, bool leftToRight) {
  const int w = bitmap.Width(), h = bitmap.Height();
  if (leftToRight) {
    for (int y = 0; y < h; ++y) std::reverse(bitmap.Row(y), bitmap.Row(y) + w);
  } else {
    // Only half the rows are swapped; with an odd height the middle row stays where it is.
    for (int y = 0; y < h / 2; ++y) std::swap_ranges(bitmap.Row(y), bitmap.Row(y) + w, bitmap.Row(h - 1 - y));
  }
}

// Any layout not named here maps to glyph-left.
TSpeedButtonLayout LayoutOf(const TSpeedButton& button) {
  switch (button.Layout()) {
    case TBitBtnLayout::blGlyphRight: return TSpeedButtonLayout::blGlyphRight;
    case TBitBtnLayout::blGlyphTop: return TSpeedButtonLayout::blGlyphTop;
    case TBitBtnLayout::blGlyphBottom: return TSpeedButtonLayout::blGlyphBottom;
    case TBitBtnLayout::blGlyphLeft: break;
  }
  return TSpeedButtonLayout::blGlyphLeft;
}

}  // namespace

// ---- Status bars

TacStatusBarWnd::TacStatusBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                 const std::string& section, bool repaint)
    : TacMainWnd(window, skinData, manager, section.empty() ? "STATUSBAR" : section, repaint) {
  // This is null when the host is not a framework TStatusBar. Panel texts outside simple mode,
  // owner drawing and the border then do not come from it.
  StatusBarControl = dynamic_cast<TStatusBar*>(SkinData->HostControl);
}

bool TacStatusBarWnd::IsSimple() const { return SendMessageW(Wnd, SB_ISSIMPLE, 0, 0) != 0; }

int TacStatusBarWnd::PartCount() const { return static_cast<int>(SendMessageW(Wnd, SB_GETPARTS, 0, 0)); }

RECT TacStatusBarWnd::GetPartRect(int index) const {
  RECT r{};
  SendMessageW(Wnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return r;
}

std::wstring TacStatusBarWnd::GetPanelText(int index) const {
  // A bar with no parts has no text.
  if (PartCount() <= 0) return {};
  if (IsSimple()) {
    // The window's text is that of the first part, not the simple one.
    if (StatusBarControl != nullptr) return Utf8ToWide(StatusBarControl->SimpleText());
    return WindowTextW(Wnd);
  }
  if (StatusBarControl == nullptr) return {};
  TStatusPanels& panels = StatusBarControl->Panels();
  // A framework bar without panels shows its simple text.
  if (panels.Count() == 0) return Utf8ToWide(StatusBarControl->SimpleText());
  if (!IsPanelIndex(index, panels.Count())) return {};
  return Utf8ToWide(panels[index]->Text());
}

void TacStatusBarWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT: {
      // The invalidation sets the erase flag, so the paint scope's begin-paint sends
      // WM_ERASEBKGND, and the actual drawing happens there.
      InvalidateRect(Wnd, nullptr, TRUE);
      TPaintScope paint(Wnd);
      message.Result = 0;
      return;
    }
    case WM_ERASEBKGND:
    case WM_PRINT:
      // Both messages carry the target device context in WParam.
      PaintToDC(reinterpret_cast<HDC>(message.WParam));
      message.Result = 1;
      return;
    case WM_NCPAINT:
      // The frame is not drawn while a skin animation runs.
      if (!SkinAnimationInProgress()) PaintNonClient(nullptr);
      message.Result = 0;
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  // After a resize the whole bar is invalidated and erased, so the panels are repainted at their
  // new places.
  if (message.Msg == WM_SIZE && Painting(*this)) RedrawWindow(Wnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
}

void TacStatusBarWnd::PaintToDC(HDC given) {
  ReadHandlerGeometry(*this);
  if (WindowSize.cx <= 0 || WindowSize.cy <= 0) return;
  TPaintDC dc(Wnd, given, false);
  if (dc.DC() == nullptr) return;
  PaintStatusBarCache();
  // PaintToDC always rebuilds the cache before drawing it.
  DrawToDC(dc.DC(), 0, 0, *SkinData->CacheBitmap);
}

void TacStatusBarWnd::PaintNonClient(HDC given) {
  // Only the framework's status bar keeps a border round its client area.
  if (StatusBarControl == nullptr) return;
  const int border = StatusBarControl->BorderWidth();
  ReadHandlerGeometry(*this);
  const int w = WindowSize.cx, h = WindowSize.cy;
  if (w <= 0 || h <= 0) return;
  // The cache is rebuilt only when its background changed or its size is wrong; otherwise the
  // frame is copied from it as it stands.
  if (SkinData->BackgroundChanged || !SkinData->CacheBitmap || SkinData->CacheBitmap->Width() != w ||
      SkinData->CacheBitmap->Height() != h)
    PaintStatusBarCache();
  if (border <= 0) return;
  TPaintDC dc(Wnd, given, false);
  if (dc.DC() == nullptr) return;
  const Bitmap32& cache = *SkinData->CacheBitmap;
  // These are the top, left, bottom and right strips, each border wide; the side strips leave out
  // the corners that the top and bottom strips cover.
  const PixelRect strips[] = {{0, 0, w, border},
                              {0, border, border, h - border},
                              {0, h - border, w, h},
                              {w - border, border, w, h - border}};
  for (const PixelRect& strip : strips)
    if (!strip.IsEmpty()) DrawBitmapPart(dc.DC(), strip.Left, strip.Top, cache, strip);
}

void TacStatusBarWnd::PaintStatusBarCache() {
  Bitmap32& cache = SizedCache(*this);
  // A framework-hosted bar gets the parent's cache through its skin data; a bare window looks it
  // up by its handle.
  const TParentCacheRef parent =
      SkinData->HostControl != nullptr ? SkinData->GetParentCacheInfo() : GetWindowParentCacheInfo(Wnd);
  // The background is painted first and the panels over it. BackgroundChanged is cleared last, so
  // PaintNonClient treats the cache as current.
  PaintControlItem(*SkinData, parent, 0, cache, PosInParent.x, PosInParent.y, cache.Bounds(), false);
  PaintPanels(cache);
  SkinData->BackgroundChanged = false;
}

void TacStatusBarWnd::PaintPanels(Bitmap32& cache) {
  if (IsSimple()) {
    // In simple mode, one panel of index -1 covers the bar, inset by one pixel at the top, right
    // and bottom.
    PaintPanel(cache, -1, {0, 1, WindowSize.cx - 1, WindowSize.cy - 1});
    return;
  }
  const int count = PartCount();
  for (int i = 0; i < count; ++i) PaintPanel(cache, i, PanelInset(ToPixel(GetPartRect(i))));
}

void TacStatusBarWnd::PaintPanel(Bitmap32& cache, int index, const PixelRect& rect) {
  TsSkinManager* manager = SkinData->GetSkinManager();
  if (manager == nullptr) return;
  const bool simple = IsSimple();
  const bool sectionValid = manager->IsValidSectionIndex(SkinData->SectionIndex);
  const TsMaskData* panelMask =
      MaskAt(manager, manager->FindMaskIndex(SkinData->SectionIndex, SkinData->SkinSection(), "STATUSPANELMASK"));
  // A STATUSPANELMASK frames each panel, or the whole cache in simple mode. Without it, a DIVIDER
  // section image is drawn at the right edge of every part but the last.
  if (sectionValid && panelMask != nullptr) {
    PaintMaskNineSlice(cache, simple ? cache.Bounds() : rect, false, 0, *panelMask, TParentCacheRef{});
  } else if (sectionValid && PanelGetsDivider(index, PartCount(), simple)) {
    const int divider = manager->FindSectionIndex("DIVIDER");
    const TsMaskData* borders = MaskAt(manager, manager->FindMaskIndex(divider, "DIVIDER", "BORDERSMASK"));
    if (manager->IsValidSectionIndex(divider) && borders != nullptr) {
      // The divider is one pixel narrower than the border mask's image and two pixels shorter than
      // the bar.
      const int width = MaskImageWidth(*borders) - 1, height = WindowSize.cy - 2;
      if (width > 0 && height > 0) {
        Bitmap32 piece;
        piece.SetSize(width, height);
        // The strip under the divider is copied out, so the section paints over the real
        // background. The result is copied back with its top at row 1.
        BlitRect(piece, 0, 0, cache, RectOfSize(rect.Right - width, rect.Top, width, height));
        PaintSectionItem(divider, "DIVIDER", MakeCacheInfo(&cache, rect.Right - width, 1), -1, -1, manager, piece,
                         {0, 0}, piece.Bounds(), 0);
        BlitRect(cache, rect.Right - width, 1, piece, piece.Bounds());
      }
    }
  }

  TStatusBar* bar = StatusBarControl;
  const bool isPanel = bar != nullptr && IsPanelIndex(index, bar->Panels().Count());
  // An owner-draw panel with an OnDrawPanel handler is drawn by that handler through the bar's
  // canvas on the cache's DC, and the skin's own text is skipped.
  if (isPanel && bar->Panels()[index]->Style() == TStatusPanelStyle::psOwnerDraw && bar->OnDrawPanel) {
    TBitmapDCScope dc(cache);
    if (!dc.Ok()) return;
    {
      TCanvasDCScope scope(bar->Canvas(), dc.DC());
      bar->OnDrawPanel(bar, bar->Panels()[index], ToRect(rect));
    }
    // The canvas scope is closed before the commit, so the canvas has let go of the DC when its
    // pixels go back into the cache.
    dc.CommitKeepingAlpha(cache);
    return;
  }
  if (bar == nullptr) return;
  const PixelRect t = PanelTextRect(rect);
  std::wstring text = GetPanelText(index);
  if (text.empty() || t.IsEmpty()) return;
  TBitmapDCScope dc(cache);
  if (!dc.Ok()) return;
  HGDIOBJ old = SelectObject(dc.DC(), bar->Font().Handle());
  // The text is cut with an ellipsis to the text rectangle's width, measured in the bar's font
  // selected above.
  text = CutTextWithEllipsis(dc.DC(), text, t.Width());
  const TAlignment alignment =
      bar->SimplePanel() || !isPanel ? TAlignment::taLeftJustify : bar->Panels()[index]->Alignment();
  const UINT flags = AlignmentToDrawTextFlags(static_cast<int>(alignment)) | DT_VCENTER | DT_SINGLELINE;
  SetBkMode(dc.DC(), TRANSPARENT);
  WriteControlText(dc.DC(), text, bar->Enabled(), false, HandlerTextInfo(*SkinData, &cache), flags, ToRect(t));
  SelectObject(dc.DC(), old);
  dc.CommitKeepingAlpha(cache);
}

// ---- Speed buttons

class TacSpeedButtonHandler::THook : public TWindowHook {
public:
  explicit THook(TacSpeedButtonHandler& owner) : owner_(owner) {}
  // Hands the message on to the control: from here on it is the control's,
  // and what the control throws goes up as it came.
  void Pass(TMessage& message) {
    PassToWindow(&owner_, [&] { CallPrevious(message); });
  }

protected:
  // What the skin fails on a message is reported to nobody, and the control
  // then answers it itself, unless it has had it already.
  void HookProc(TMessage& message) override {
    // The result is saved, so after a failure the control gets the message with the result it came
    // with.
    const LRESULT before = message.Result;
    RunBehindSkinBoundary(
        &owner_, [&] { owner_.HandleMessage(message); },
        [&] {
          message.Result = before;
          Pass(message);
        });
  }
  void ControlFreed() override {
    // With Control null, HandleMessage passes every message straight on and Repaint does nothing.
    owner_.Control = nullptr;
    owner_.Detached = true;
  }

private:
  TacSpeedButtonHandler& owner_;
};

TacSpeedButtonHandler::TacSpeedButtonHandler(TControl& control, const std::string& section, TsSkinManager* manager,
                                             TsCommonData* skinData)
    : Control(&control), Manager(manager), ButtonSkinData(skinData), hook_(std::make_unique<THook>(*this)) {
  // Without an explicit manager, the one from the skin data is used.
  if (Manager == nullptr && ButtonSkinData != nullptr) Manager = ButtonSkinData->GetSkinManager();
  // A section already set on the skin data is kept; the given one only fills an empty one.
  if (ButtonSkinData != nullptr && ButtonSkinData->SkinSection().empty()) ButtonSkinData->SetSkinSection(section);
  // The hook is attached last, after every field it reads has been set.
  hook_->Attach(&control);
}

TacSpeedButtonHandler::~TacSpeedButtonHandler() {
  Manager = nullptr;
  hook_->Detach();
}

// The handler object stays alive after Release; SpeedButtonHandlerDetached then reports it as
// detached.
void TacSpeedButtonHandler::Release() {
  hook_->Detach();
  Detached = true;
}

void TacSpeedButtonHandler::Repaint() {
  if (Control != nullptr && Control->Visible()) Control->Repaint();
}

int TacSpeedButtonHandler::ButtonState() const {
  auto* button = dynamic_cast<TSpeedButton*>(Control);
  // A speed button held Down is always pressed (2). Otherwise, in the active state it is pressed
  // while the left button is down over it and hot (1) when not.
  if (button != nullptr && button->Down()) return 2;
  if (ButtonSkinData == nullptr) return 0;
  if (ButtonSkinData->IsActiveState()) {
    // The left button held over the control presses it.
    return (GetKeyState(VK_LBUTTON) & 0x8000) != 0 && button != nullptr && button->MouseInControl() ? 2 : 1;
  }
  return 0;
}

void TacSpeedButtonHandler::HandleMessage(TMessage& message) {
  if (Control == nullptr || ButtonSkinData == nullptr) {
    hook_->Pass(message);
    return;
  }
  // A SkinMessage() of 0 means none is registered, so message 0 must not match it.
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    // LParam names the manager that sent the command. Refresh, removal and a new skin are acted on
    // only when it is this button's own manager.
    const bool own = reinterpret_cast<const TsSkinManager*>(message.LParam) == ButtonSkinData->GetSkinManager();
    switch (HIWORD(message.WParam)) {
      case SkinCmdRefresh:
        if (!own) break;
        ButtonSkinData->HandleControlMessage(message);
        return;
      case SkinCmdRemoveSkin:
        // For a control being destroyed, the removal is neither repainted nor released here; the
        // message goes on to the control.
        if (!own || (Control->ComponentState() & csDestroying) != 0) break;
        ButtonSkinData->HandleControlMessage(message);
        Repaint();
        // The handler detaches only after the removal's repaint has been asked for.
        Release();
        return;
      case SkinCmdSetNewSkin:
        if (!own) break;
        ButtonSkinData->HandleControlMessage(message);
        Repaint();
        return;
      case SkinCmdRepaintAfterUpdate:
        if (!ButtonSkinData->IsUpdating()) break;
        ButtonSkinData->PaintLocked = false;
        Repaint();
        return;
      case SkinCmdIsSkinned: message.Result = 1; return;
      case SkinCmdGetApplication: message.Result = reinterpret_cast<LRESULT>(Application); return;
      case SkinCmdRepaintControl:
        ButtonSkinData->PaintLocked = false;
        ButtonSkinData->BackgroundChanged = true;
        Repaint();
        // This command ends in break rather than return, so after marking the background changed
        // the message also reaches the control.
        break;
      default: break;
    }
    hook_->Pass(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT:
      if (ButtonSkinData->Skinned()) {
        PaintToDC(message);
        return;
      }
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // Hover is tracked from the framework's enter and leave messages, and the background is
      // marked stale. Both messages still reach the control.
      ButtonSkinData->Hovered = message.Msg == CM_MOUSEENTER;
      ButtonSkinData->BackgroundChanged = true;
      break;
    default: break;
  }
  hook_->Pass(message);
}

void TacSpeedButtonHandler::PaintToDC(TMessage& message) {
  auto dc = reinterpret_cast<HDC>(message.WParam);
  // A WM_PAINT without a DC draws nothing, and HandleMessage does not pass it on to the control
  // either.
  if (dc == nullptr || Control == nullptr || Control->Width() <= 0 || Control->Height() <= 0) return;
  const TSavedDC saved(dc);
  PaintButtonCache();
  if (ButtonSkinData->CacheBitmap) DrawToDC(dc, 0, 0, *ButtonSkinData->CacheBitmap);
}

void TacSpeedButtonHandler::PaintButtonCache() {
  TControl& control = *Control;
  TsCommonData& data = *ButtonSkinData;
  if (!data.CacheBitmap) data.CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *data.CacheBitmap;
  if (cache.Width() != control.Width() || cache.Height() != control.Height())
    cache.SetSize(control.Width(), control.Height());
  TParentCacheRef parent;
  if (TWinControl* owner = control.Parent(); owner != nullptr) {
    TBackgroundQuery query;
    QueryControlBackground(query, *owner, false);
    parent = BackgroundToCacheInfo(query);
    // A parent whose background is ready but empty (width 0) leaves the button unpainted for now.
    if (parent.Ready && parent.Bitmap != nullptr && parent.Bitmap->Width() == 0) return;
  }
  const int state = ButtonState();
  PaintControlItem(data, parent, state, cache, control.Left(), control.Top(), cache.Bounds(), true);
  FillTransparentCorners(data, state);

  auto* button = dynamic_cast<TSpeedButton*>(&control);
  const std::wstring text = Utf8ToWide(control.Caption());
  HFONT font = control.Font().Handle();
  SpeedButtonLayoutInput layout;
  layout.Width = control.Width();
  layout.Height = control.Height();
  layout.Pressed = state == 2;
  if (button != nullptr && !button->Glyph().Empty()) {
    // The glyph is a strip of NumGlyphs frames side by side, and one frame's width is used, with a
    // divisor of at least 1. Example: a strip 64 wide with 4 frames gives 16.
    layout.Glyph = {button->Glyph().Width() / std::max(1, button->NumGlyphs()), button->Glyph().Height()};
    layout.Layout = LayoutOf(*button);
    layout.Margin = button->Margin();
    layout.Spacing = button->Spacing();
  }
  if (!text.empty()) {
    // The caption is measured word-wrapped within 255 pixels, in a memory DC holding the control's
    // font; the DC and the selection are released before the layout.
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(measure, font);
    RECT r{0, 0, 255, 0};
    DrawTextToDC(measure, text, r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    SelectObject(measure, old);
    DeleteDC(measure);
    layout.Text = {r.right - r.left, r.bottom - r.top};
  }
  const SpeedButtonLayout places = LayOutSpeedButton(layout);
  if (!text.empty()) {
    TBitmapDCScope dc(cache);
    if (dc.Ok()) {
      HGDIOBJ old = SelectObject(dc.DC(), font);
      SetBkMode(dc.DC(), TRANSPARENT);
      // Single-line is cleared so the caption wraps the way it was measured.
      const UINT flags =
          (AlignmentToDrawTextFlags(static_cast<int>(TAlignment::taLeftJustify)) | DT_WORDBREAK | DT_EXPANDTABS) &
          ~UINT(DT_SINGLELINE);
      // state != 0 tells the text writer whether the button is hot or pressed.
      WriteControlText(dc.DC(), text, control.Enabled(), state != 0, HandlerTextInfo(data, &cache), flags,
                       ToRect(places.Text));
      SelectObject(dc.DC(), old);
      dc.CommitKeepingAlpha(cache);
    }
  }
  // The glyph goes after the caption and before the disabled fading, so the fading covers both.
  if (button != nullptr) DrawSpeedButtonGlyph(cache, *button, places.Glyph, state);
  if (!control.Enabled()) FadeDisabled(cache, data.GetParentCacheInfo(), {control.Left(), control.Top()});
  data.BackgroundChanged = false;
}

// ---- Picture statics with a sunken edge

void TacEdgeWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT: {
      // The control's own WM_PAINT runs first. The skin then paints over it with a fresh message
      // that carries the same DC.
      message.Result = CallOldProc(message);
      TMessage paint{};
      paint.Msg = WM_PAINT;
      paint.WParam = message.WParam;
      PaintToDC(paint);
      return;
    }
    // Erasing is suppressed; the background comes from the cache in PaintToDC.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    default: break;
  }
  TacStaticWnd::HandleMessage(message);
}

void TacEdgeWnd::PaintToDC(TMessage& message) {
  ReadHandlerGeometry(*this);
  if (WindowSize.cx <= 0 || WindowSize.cy <= 0) return;
  TPaintDC dc(Wnd, reinterpret_cast<HDC>(message.WParam), false);
  if (dc.DC() == nullptr) return;
  const TSavedDC saved(dc.DC());
  // The background is marked changed, so it is rebuilt on every paint.
  SkinData->BackgroundChanged = true;
  Bitmap32& cache = PaintHandlerBackground(*this, 0, true);
  TacStaticWnd::PaintText();
  TBitmapDCScope source(cache);
  // Only strips 2 pixels wide along the edges are copied from the cache to the DC.
  if (source.Ok())
    CopyBorderStrips(dc.DC(), 0, 0, WindowSize.cx, WindowSize.cy, source.DC(), 0, 0, 2);
}

// ---- Track bars

TacTrackWnd::TacTrackWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                         bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {}

bool TacTrackWnd::IsVertical() const { return TrackIsVertical(StyleOf(Wnd)); }

void TacTrackWnd::HandleMessage(TMessage& message) {
  if (!Painting(*this)) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    // Paint draws the whole control, so erasing and the non-client area are suppressed.
    case WM_PAINT: Paint(message); message.Result = 0; return;
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    // ThumbPressed follows the left button anywhere in the control, not only on the thumb; the
    // message still reaches the control.
    case WM_LBUTTONDOWN: ThumbPressed = true; break;
    case WM_LBUTTONUP: ThumbPressed = false; break;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
}

RECT TacTrackWnd::GetChannelRect() const {
  // The rectangle starts as 1 x 1, so a failed query still gives a non-empty rectangle.
  RECT r{0, 0, 1, 1};
  SendMessageW(Wnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
  return ToRect(TrackChannel(ToPixel(r), IsVertical()));
}

RECT TacTrackWnd::GetThumbRect() const {
  RECT r{0, 0, 1, 1};
  SendMessageW(Wnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

int TacTrackWnd::TrackMask(const std::string& name) const {
  const TsSkinManager* manager = SkinData->GetSkinManager();
  // TrackSectionIndex is set by PaintTrackBar; before that, or in a skin without a TRACKBAR
  // section, no mask is found.
  if (manager == nullptr || TrackSectionIndex < 0) return -1;
  return manager->FindMaskIndex(TrackSectionIndex, "TRACKBAR", name);
}

void TacTrackWnd::Paint(TMessage& message) {
  ReadHandlerGeometry(*this);
  TPaintScope paint(Wnd);
  // While the skin data updates, painting is locked and skipped; the paint scope still validates
  // the window.
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (SkinData->PaintLocked) return;
  auto given = reinterpret_cast<HDC>(message.WParam);
  // The parent is told that a track bar is painting before the visibility and size tests.
  if (ParentWnd != nullptr) SendSkinCommandToWnd(ParentWnd, SkinCmdTrackBarPainting, 0);
  // A hidden window is painted only into a device context handed in with the message.
  if (!IsWindowVisible(Wnd) && given == nullptr) return;
  if (WindowSize.cx <= 0 || WindowSize.cy <= 0) return;
  TPaintDC dc(Wnd, given, true);
  if (dc.DC() == nullptr) return;
  Bitmap32& cache = SizedCache(*this);
  PaintTrackBar(cache);
  DrawToDC(dc.DC(), 0, 0, cache);
}

void TacTrackWnd::PaintTrackBar(Bitmap32& cache) {
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  // The whole background takes state 1 while the left button is down.
  PaintControlItem(*SkinData, parent, ThumbPressed ? 1 : 0, cache, PosInParent.x, PosInParent.y, cache.Bounds(),
                   true);
  const TsSkinManager* manager = SkinData->GetSkinManager();
  // The section is looked up on every paint, so a change of skin is picked up.
  TrackSectionIndex = manager != nullptr ? manager->FindSectionIndex("TRACKBAR") : -1;
  if (TrackSectionIndex >= 0) {
    PaintChannel(cache);
    PaintThumb(cache);
  }
  // Fading comes last, over the background, channel and thumb.
  if (!IsWindowEnabled(Wnd)) FadeDisabled(cache, parent, PosInParent);
  SkinData->BackgroundChanged = false;
}

void TacTrackWnd::PaintChannel(Bitmap32& cache) {
  const bool vertical = IsVertical();
  RECT channel = GetChannelRect();
  // With a SLIDERCHANNEL mask, the channel is narrowed and the ticks are measured from the
  // narrowed channel; without one, the reported channel stays.
  if (const TsMaskData* mask = MaskAt(SkinData->GetSkinManager(), TrackMask("SLIDERCHANNEL")); mask != nullptr) {
    const PixelRect narrowed = NarrowTrackChannel(ToPixel(channel), ImageSize(*mask), vertical);
    channel = ToRect(narrowed);
    const bool active = SkinData->IsActiveState() || GetFocus() == Wnd;
    // A copy of the cache is given as the background, so the mask reads pixels that its own
    // painting is not changing. The same holds for the other copies made before painting a mask.
    const Bitmap32 behind = cache;
    PaintMaskNineSlice(cache, narrowed, true, active ? 1 : 0, *mask, MakeCacheInfo(&behind, 0, 0));
  }
  PaintTicks(cache, channel);
}

void TacTrackWnd::PaintTicks(Bitmap32& cache, const RECT& channelRect) {
  const std::uint32_t style = StyleOf(Wnd);
  if (!TrackHasTicks(style)) return;
  const bool vertical = IsVertical();
  const PixelRect channel = ToPixel(channelRect);
  const PixelRect thumb = ToPixel(GetThumbRect());
  const int count = static_cast<int>(SendMessageW(Wnd, TBM_GETNUMTICS, 0, 0));
  // Ticks run along the track: top and height for a vertical bar, left and width for a horizontal
  // one.
  const TrackTicks ticks =
      vertical ? TrackTickPositions(count, channel.Top, channel.Height(), thumb.Height())
               : TrackTickPositions(count, channel.Left, channel.Width(), thumb.Width());
  TickStep = ticks.Step;
  const int side = TrackTickSide(style);
  std::vector<SmallPoint> marks;
  for (int position : ticks.Positions)
    for (const SmallPoint& p : TrackTickMarks(position, channel, thumb, side, TickLength, vertical)) marks.push_back(p);
  if (marks.empty()) return;

  const TsMaskData* mask = MaskAt(SkinData->GetSkinManager(), TrackMask(vertical ? "TICKVERT" : "TICKHORZ"));
  if (mask != nullptr) {
    // With a tick image for the orientation, each mark draws it; PaintTick looks up the same mask
    // again through !vertical.
    for (const SmallPoint& p : marks) PaintTick(cache, p.X, p.Y, !vertical);
    return;
  }
  // Without the skin's tick images each tick is a small raised frame.
  TBitmapDCScope dc(cache);
  // All fallback ticks are drawn on one DC over the cache and committed once.
  if (!dc.Ok()) return;
  for (const SmallPoint& p : marks) {
    // A fallback tick is TickLength across the track and 2 pixels along it.
    const RECT r = vertical ? RECT{p.X, p.Y, p.X + TickLength, p.Y + 2} : RECT{p.X, p.Y, p.X + 2, p.Y + TickLength};
    DrawNestedFrames(dc.DC(), r, ResolveColor(clBtnShadow), 1, ResolveColor(clWhite));
  }
  dc.CommitKeepingAlpha(cache);
}

void TacTrackWnd::PaintTick(Bitmap32& cache, int x, int y, bool horizontal) {
  const TsMaskData* mask = MaskAt(SkinData->GetSkinManager(), TrackMask(horizontal ? "TICKHORZ" : "TICKVERT"));
  if (mask == nullptr) return;
  // The image is moved back by its width (horizontal) or height (vertical), so it ends at the
  // mark's point.
  if (horizontal)
    x -= MaskImageWidth(*mask);
  else
    y -= MaskImageHeight(*mask);
  const Bitmap32 behind = cache;
  PaintMaskStateFrame(cache, x, y, ThumbPressed ? 1 : 0, MakeCacheInfo(&behind, 0, 0), *mask, 1);
}

void TacTrackWnd::PaintThumb(Bitmap32& cache) {
  const bool vertical = IsVertical();
  const TsSkinManager* manager = SkinData->GetSkinManager();
  // A vertical bar uses SLIDERVMASK when the skin has one and falls back to SLIDERMASK.
  const TsMaskData* mask = vertical ? MaskAt(manager, TrackMask("SLIDERVMASK")) : nullptr;
  if (mask == nullptr) mask = MaskAt(manager, TrackMask("SLIDERMASK"));
  if (mask == nullptr) return;
  const SmallSize image = ImageSize(*mask);
  const PixelRect thumb = ToPixel(GetThumbRect());
  if (thumb.IsEmpty() || image.Width <= 0 || image.Height <= 0) return;
  const bool resize = TrackThumbNeedsResize(thumb, image, vertical);
  const int side = TrackTickSide(StyleOf(Wnd));
  const int state = ThumbPressed ? 1 : 0;
  // Simple case: a thumb that needs no scaling, with no ticks on the top or left side alone, gets
  // the image centred on it.
  if (!resize && side != 1) {
    const SmallPoint at = CentreIn(thumb, image);
    const Bitmap32 behind = cache;
    PaintMaskStateFrame(cache, at.X, at.Y, state, MakeCacheInfo(&behind, 0, 0), *mask, 1);
    return;
  }
  // Drawn at the image's own size over what lies under the thumb, turned
  // toward the ticks on the top or left side, then brought to the thumb's size.
  Bitmap32 under;
  under.SetSize(thumb.Width(), thumb.Height());
  BlitRect(under, 0, 0, cache, thumb);
  // The background under the thumb is scaled to the image's size. If scaling fails, the cache's
  // thumb area is left as it is.
  Bitmap32 work = FitPicture(under, image.Width, image.Height, rfMitchell);
  if (work.Width() != image.Width || work.Height() != image.Height) return;
  // The picture is mirrored before and after painting, so the image faces ticks on the top or left
  // while the background keeps its own orientation.
  if (side == 1) Mirror(work, vertical);
  const Bitmap32 behind = work;
  PaintMaskStateFrame(work, 0, 0, state, MakeCacheInfo(&behind, 0, 0), *mask, 1);
  if (side == 1) Mirror(work, vertical);
  const Bitmap32 fitted = FitPicture(work, thumb.Width(), thumb.Height(), rfMitchell);
  BlitRect(cache, thumb.Left, thumb.Top, fitted, fitted.Bounds());
}

// ---- Makers

TacMainWnd* MakeStatusBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                             const std::string& section) {
  return TacMainWnd::Create<TacStatusBarWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeEdgeWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacEdgeWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeTrackWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacTrackWnd>(window, skinData, manager, section, true);
}

TObject* MakeSpeedButtonHandler(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                                const std::string& section) {
  // Without skin data there is no handler; the section defaults to SPEEDBUTTON.
  if (skinData == nullptr) return nullptr;
  return new TacSpeedButtonHandler(control, section.empty() ? "SPEEDBUTTON" : section, manager, skinData);
}

bool SpeedButtonHandlerDetached(const TObject& handler) {
  const auto* speed = dynamic_cast<const TacSpeedButtonHandler*>(&handler);
  // Anything that is not a speed button handler counts as detached.
  return speed == nullptr || speed->Detached;
}

void FinalizeSkinHandlers() {
  ClearMenuWndHandlers();
  ClearPageHandlers();
  FreeAttachedProviders();
  // Last: the handlers freed above may still call into these libraries.
  ReleaseScrollBarLibraries();
}

}  // namespace lv
