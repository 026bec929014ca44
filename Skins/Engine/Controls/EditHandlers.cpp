/*
 * Skin handlers for edit boxes, list boxes, list views with their column header, grids and tree
 * views. TacBaseWnd passes every message straight to the scrolling base while the handler is
 * inactive; when active, it marks the cache stale on size changes and refreshes the skinned bars
 * after scrolling. TacEditWnd copies the frame strips of the handler cache at WM_NCPAINT, pushes
 * the skin's colours into the framework control before painting, and can save and restore the
 * control's own colours. Subclasses add their own colour properties and messages; the list view
 * handler also subclasses its header window and draws every column itself, keeping the hot and
 * pressed column. The Make functions at the end create each handler kind.
 */
#include "EditHandlers.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "BitmapUtils.h"
#include "ChoiceCtrls.h"
#include "ControlTree.h"
#include "Controls.h"
#include "Forms.h"
#include "HandlerFactories.h"
#include "Published.h"
#include "SettingsTree.h"
#include "SkinBoundary.h"
#include "SkinCommonData.h"
#include "SkinEffects.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinPaintGdi.h"
#include "SkinProps.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinWindows.h"
#include "SmallPaint.h"

namespace lv {

namespace {

constexpr UINT kReflectedKeyDown = 0x2100;  // OCM_KEYDOWN: the control answers it itself
constexpr UINT_PTR kHeaderSubclassId = 0x4C564844;  // "LVHD"

// Skin commands carry the sending manager in LParam. A new-skin command from another manager is
// therefore not answered by the new-skin branches and goes on to the ordinary handling.
bool OwnManager(const TMessage& message, const TsSkinManager* manager) {
  return reinterpret_cast<const TsSkinManager*>(message.LParam) == manager;  // compared, never read
}

// Returns nullptr when there is no manager or when the index is outside the section table, so
// callers test one pointer before reading section colours.
const TsGeneralData* SectionOf(const TsSkinManager* manager, int index) {
  if (manager == nullptr || !manager->IsValidSectionIndex(index)) return nullptr;
  return &manager->SectionTable()[size_t(index)];
}

// The hot font colour is used only when the section sets one (not TColor(-1)); otherwise the
// normal colour is used even in the hot state.
TColor SectionFontColor(const TsGeneralData& section, bool hot) {
  if (hot && section.HotFontColor[0] != TColor(-1)) return section.HotFontColor[0];
  return section.FontColor[0];
}

// True when nothing of the DC is drawable; the paint handlers then return without drawing.
bool ClipBoxEmpty(HDC dc) {
  RECT box{};
  return GetClipBox(dc, &box) == NULLREGION;
}

// Returns nullopt when the published path does not resolve on this control, so only colours the
// control really has are saved.
std::optional<TColor> GetSubColor(TObject& owner, std::string_view objectName, std::string_view name) {
  const TPublishedValue value = PublishedValue(owner, objectName, name);
  if (!value.Ok()) return std::nullopt;
  return TColor(value.Get());
}

void SetSubColor(TObject& owner, std::string_view objectName, std::string_view name, TColor value) {
  PublishedValue(owner, objectName, name).Set(int64_t(value));
}

// Hands a header message on to the header's own procedure.
LRESULT PassHeaderMessageOn(HWND header, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // DefSubclassProc calls the next procedure in the header's subclass chain, which ends at the
  // header's own procedure.
  PassToWindow(header, [&] { result = DefSubclassProc(header, msg, wParam, lParam); });
  return result;
}

// refData is the list view handler that HookHeader registered. The subclass is removed at the
// header's WM_NCDESTROY and in UnhookHeader, which the handler's destructor calls.
LRESULT CALLBACK HeaderSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                                    DWORD_PTR refData) {
  auto* handler = reinterpret_cast<TacListViewWnd*>(refData);
  LRESULT result = 0;
  try {
    // The skin's failure stays with the skin; the header then answers the
    // message as it would unskinned.
    RunBehindSkinBoundary(
        window, [&] { result = handler->HeaderWndProc(msg, wParam, lParam); },
        [&] { result = PassHeaderMessageOn(window, msg, wParam, lParam); });
  } catch (...) {
    // What the header's own procedure threw is reported where the message
    // entered the window, as the framework reports it.
    if (Application != nullptr) Application->HandleException(nullptr);
  }
  // After a reported exception the result stays 0.
  return result;
}

// A memory device context holding a bitmap of one size, freed with it.
class TMemoryDC {
public:
  // The bitmap is selected at once, and the DC's previous object is kept so that the destructor
  // can select it back; a bitmap still selected into a DC cannot be deleted.
  TMemoryDC(HDC like, int width, int height)
      : dc_(CreateCompatibleDC(like)), bitmap_(CreateCompatibleBitmap(like, width, height)) {
    old_ = SelectObject(dc_, bitmap_);
  }
  // The order matters: deselect first, then delete the bitmap, then the DC.
  ~TMemoryDC() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;
  HDC Handle() const { return dc_; }

private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

}  // namespace

// ---- TacBaseWnd --------------------------------------------------------------

bool TacBaseWnd::Active() const { return !Unhooked && SkinData != nullptr && SkinData->Skinned(); }

// The order of steps is: skin commands, then messages answered without the base, then the base
// itself, then follow-up work that needs the base's result.
void TacBaseWnd::HandleMessage(TMessage& message) {
  if (!Active()) {
    TacScrollWnd::HandleMessage(message);
    return;
  }
  // When no skin message is registered, SkinMessage() is 0; the second test keeps message number 0
  // from being read as a skin command.
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdSetNewSkin:
        if (!OwnManager(message, SkinManager)) break;
        TacScrollWnd::HandleMessage(message);
        // The frame is repainted at once in the new skin; a WM_NCPAINT wParam of 1 means the whole
        // frame.
        if (IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_NCPAINT, 1, 0);
        return;
      // The cache is rebuilt, and the message still goes on to the base below.
      case SkinCmdPaintCache: PrepareHandlerCache(SkinData, Wnd, false); break;
      default: break;
    }
  }
  switch (message.Msg) {
    case WM_SIZE:
    // The cache is marked stale, so the next frame paint rebuilds it at the new size.
    case WM_EXITSIZEMOVE: SkinData->BackgroundChanged = true; break;
    // Cursor requests go only to the window's previous procedure, past the scrolling base.
    case WM_SETCURSOR: CallOldProcInto(message); return;
    // The reflected key-down is swallowed here; the base never sees it.
    case kReflectedKeyDown: return;
    default: break;
  }
  // These are taken before the base runs, because the base may unhook the handler or move it to
  // another window. After that, no follow-up may touch Wnd.
  const UINT msg = message.Msg;
  const HWND window = Wnd;
  TacScrollWnd::HandleMessage(message);
  if (Unhooked || Wnd != window) return;
  switch (msg) {
    case WM_SIZE:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // This is skipped while the handler's own timed scroll runs, because the bars follow that
      // scroll themselves.
      if (!TimerScrolling) UpdateScrollInfo(true);
      break;
    case WM_ENABLE:
    case CM_ENABLEDCHANGED:
      // The disabled look is painted into the cache.
      SkinData->BackgroundChanged = true;
      if (IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      break;
    default: break;
  }
}

// ---- TacEditWnd --------------------------------------------------------------

TacEditWnd::TacEditWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool repaint)
    : TacBaseWnd(window, skinData, manager, section.empty() ? std::string("EDIT") : section, repaint) {
  // A handler that owns its skin state gives the state the handler's manager first, so that the
  // section set next is indexed against that manager.
  if (OwnsSkinData && SkinManager != nullptr) SkinData->SetSkinManager(SkinManager);
  // An empty section name means "EDIT", both here and in the base constructor.
  SkinData->SetSkinSection(section.empty() ? std::string("EDIT") : section);
  SkinData->UpdateSkinIndexes();
  // Controls of kind 10 keep their visual styles while the desktop composes.
  if (SkinData->ControlKind == 10 && DesktopCompositionOn()) KeepVisualStyles(window);
}

// Calling SetWindowTheme with both names null drops any theme association set earlier, so the
// window draws with its default visual style. Nothing happens when no procedure is found or the
// window is gone.
void KeepVisualStyles(HWND window) {
  if (TSetWindowTheme setTheme = SetWindowThemeProc(); setTheme != nullptr && window != nullptr && IsWindow(window))
    setTheme(window, nullptr, nullptr);
}

// Painting is locked while ApplySkinColors sets colours or while a skin update is pending. The
// paint handlers then only validate.
bool TacEditWnd::Updating() const { return SkinData != nullptr && SkinData->PaintLocked; }

// ApplySkinColors sets ColorsApplied, so after the first call later paints do not set properties
// again.
void TacEditWnd::ApplyColorsOnce() {
  if (!ColorsApplied) ApplySkinColors();
}

// These values are what RestoreOriginalColors writes back. Without a host control nothing is
// saved, and the restore then does nothing either.
void TacEditWnd::KeepOriginalColors() {
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control == nullptr) return;
  SavedColor = control->Color();
  SavedFontColor = control->Font().Color();
  if (HasProperty(*control, "FocusColor")) SavedFocusColor = TColor(GetOrdProperty(*control, "FocusColor"));
}

void TacEditWnd::RestoreOriginalColors() {
  // SWP_FRAMECHANGED makes the system recompute and redraw the frame, which the control then draws
  // in its own colours.
  if (Wnd != nullptr && IsWindowVisible(Wnd))
    SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  // A control that is being destroyed is not given its colours back.
  if (control == nullptr || (control->ComponentState() & csDestroying) != 0) return;
  control->SetColor(SavedColor);
  control->Font().SetColor(SavedFontColor);
  if (HasProperty(*control, "FocusColor")) SetOrdProperty(*control, "FocusColor", SavedFocusColor);
}

// PreventStyleChange keeps this routine from running again inside itself. While it is set, the
// WM_PAINT, WM_NCPAINT and WM_ERASEBKGND branches also pass straight to the base.
void TacEditWnd::ApplySkinColors() {
  if (PreventStyleChange || SkinData == nullptr) return;
  TsCommonData* data = SkinData;
  data->PaintLocked = true;
  PreventStyleChange = true;
  ColorsApplied = true;
  // However the routine ends (setting a colour can unhook the handler), the
  // skin state is left not updating: an updating state never paints again.
  struct TFinish {
    TsCommonData* Data;
    bool& Prevent;
    ~TFinish() {
      Data->BackgroundChanged = true;
      Data->PaintLocked = false;
      Prevent = false;
    }
  } finish{data, PreventStyleChange};

  const TsGeneralData* section = SectionOf(SkinManager, data->SectionIndex);
  if (TControl* control = data->HostControl; control != nullptr) {
    // The hot look is used only when the section has more than one state.
    const bool hot = data->IsActiveState() && section != nullptr && section->States > 1;
    if (!data->CustomColor()) {
      const TColor color = data->GetBackgroundColor(hot ? 1 : 0, Wnd);
      // FocusColor is always set to the skin colour, so the control does not change colour when it
      // gets the focus.
      if (HasProperty(*control, "FocusColor")) {
        if (control->Color() != color) control->SetColor(color);
        SetOrdProperty(*control, "FocusColor", color);
      } else if (control->Color() != color) {
        control->SetColor(color);
      }
    }
    if (!data->CustomFont() && section != nullptr) {
      const TColor font = SectionFontColor(*section, hot);
      if (control->Font().Color() != font) {
        control->Font().SetColor(font);
        // Setting the font colour can unhook the handler; the destructor of finish still clears
        // the locks on this return.
        if (Unhooked) return;
      }
    }
  } else {
    // Without a host control, the handler's own colours are set: the window colour in a dialog or
    // without a section, otherwise the section colour.
    Color = !InDialog && section != nullptr ? section->Color : clWindow;
    FrameColor = 0;
  }
}

void TacEditWnd::PaintFrame(HDC dc) {
  // Without a given DC, the window DC is used and released at the end.
  HDC target = dc != nullptr ? dc : GetWindowDC(Wnd);
  if (target == nullptr) return;
  // A stale cache is rebuilt from fresh window geometry before it is copied.
  if (SkinData->BackgroundChanged) {
    ApplyColorsOnce();
    GetWindowGeometry(Wnd, ParentWnd, WindowRect, PosInParent, WindowSize, ParentRect);
    PrepareHandlerCache(SkinData, Wnd, InDialog);
  }
  const int saved = SaveDC(target);
  // Without a cache or a frame, nothing is copied, but the bars below are still painted.
  if (const Bitmap32* cache = SkinData->CacheBitmap.get(); cache != nullptr && cache->Width() > 0 && FrameWidth() > 0) {
    // The frame strips of the cache; the client and the bars stay out.
    const int w = cache->Width(), h = cache->Height();
    // For example, a 120×30 cache with a frame of 2 excludes 2,2..118,28, so only the 2-pixel
    // strips are drawn. max keeps the rectangle from turning inside out when the cache is narrower
    // than two frames.
    ExcludeClipRect(target, FrameWidth(), FrameWidth(), std::max(FrameWidth(), w - FrameWidth()),
                    std::max(FrameWidth(), h - FrameWidth()));
    DrawToDC(target, 0, 0, *cache);
  }
  RestoreDC(target, saved);
  // The bars are painted after RestoreDC, so the frame exclusion does not clip them.
  PaintNonClientScrollBars(this, Wnd, target, -1);
  if (dc == nullptr) ReleaseDC(Wnd, target);
}

// Runs paint with the DC's origin at the client's top-left inside the whole-window picture,
// clipped to PrintedClientClip, so client drawing lands inside the frame and not over the bars.
// Without a cache the window size is used.
template <class F>
void TacEditWnd::WithClientOrigin(HDC dc, F&& paint) {
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  const int vertical = VBar != nullptr && VBar->Shown ? GetBarMetric(*VBar, 1, false) : 0;
  const int horizontal = HBar != nullptr && HBar->Shown ? GetBarMetric(*HBar, 1, false) : 0;
  const PixelRect clip = PrintedClientClip(cache != nullptr ? cache->Width() : WindowSize.cx,
                                           cache != nullptr ? cache->Height() : WindowSize.cy, FrameWidth(), vertical,
                                           horizontal);
  const int saved = SaveDC(dc);
  POINT old{};
  // With the window origin at −FrameWidth, logical 0,0 maps to device FrameWidth,FrameWidth.
  OffsetWindowOrgEx(dc, -FrameWidth(), -FrameWidth(), &old);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);  // logical: the client's own
  paint();
  // RestoreDC puts back the origin and the clip together.
  RestoreDC(dc, saved);
}

// Draws the whole skinned control into a print DC: it rebuilds the cache from fresh geometry,
// paints the frame, then lets the control draw its client through its own erase, paint and
// print-client messages inside the client clip.
void TacEditWnd::PrintWindowInto(HDC dc) {
  GetWindowGeometry(Wnd, ParentWnd, WindowRect, PosInParent, WindowSize, ParentRect);
  // The lock is cleared so that Updating() does not stop this paint, and the cache is marked stale
  // so it is rebuilt.
  SkinData->PaintLocked = false;
  SkinData->BackgroundChanged = true;
  ApplyColorsOnce();
  PrepareHandlerCache(SkinData, Wnd, InDialog);
  if (!InDialog) FillMaskCornersFromParent(SkinData, 0, *this);
  PaintFrame(dc);
  WithClientOrigin(dc, [&] {
    SendMessageW(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(Wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_OWNED);
  });
}

// Result 0 marks the message answered. During an animation or an update the frame is left as it
// is.
void TacEditWnd::OnNcPaint(TMessage& message) {
  message.Result = 0;
  if (SkinAnimationInProgress() || Updating()) return;
  HDC dc = GetWindowDC(Wnd);
  if (dc == nullptr) return;
  // The print target DC is painted even when its clip box is empty.
  if (dc == SkinData->PrintTargetDC || !ClipBoxEmpty(dc)) PaintFrame(dc);
  ReleaseDC(Wnd, dc);
}

void TacEditWnd::OnPaint(TMessage& message) {
  HDC given = reinterpret_cast<HDC>(message.WParam);
  if (given != nullptr && ClipBoxEmpty(given)) return;
  // BeginPaint and EndPaint validate the update region without drawing, so the window is not sent
  // WM_PAINT again for the same area.
  if (Updating() || (SkinAnimationInProgress() && (given == nullptr || given != SkinData->PrintTargetDC))) {
    PAINTSTRUCT ps;
    BeginPaint(Wnd, &ps);
    EndPaint(Wnd, &ps);
    return;
  }
  // A client DC handed in a WM_PAINT has no room for the bars: they go to
  // the window DC unless it is the printing DC.
  PaintNonClientScrollBars(this, Wnd, given != nullptr && given == SkinData->PrintTargetDC ? given : nullptr, -1);
  ApplyColorsOnce();
  TacBaseWnd::HandleMessage(message);
}

void TacEditWnd::OnEraseBackground(TMessage& message) {
  HDC given = reinterpret_cast<HDC>(message.WParam);
  if (given != nullptr && ClipBoxEmpty(given)) return;
  if (Updating()) return;
  ApplyColorsOnce();
  // The low byte of GetVersion is the system's major version. From 6 on, an erase during a skin
  // animation is reported done (1) without drawing, except into the print target.
  if (LOBYTE(LOWORD(GetVersion())) >= 6 && SkinAnimationInProgress() && given != SkinData->PrintTargetDC) {
    message.Result = 1;
    return;
  }
  TacBaseWnd::HandleMessage(message);
}

void TacEditWnd::HandleMessage(TMessage& message) {
  if (!Active()) {
    TacBaseWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdSetNewSkin:
        if (!OwnManager(message, SkinManager)) break;
        TacBaseWnd::HandleMessage(message);
        if (!Unhooked) ApplySkinColors();
        return;
      case SkinCmdRepaintAfterUpdate:
        // Clears the lock, then sets it again if the skin state still reports an update. Only once
        // it is truly unlocked is the whole window, with its children and frame, redrawn at once.
        if (SkinData->PaintLocked) {
          SkinData->PaintLocked = false;
          SkinData->PaintLocked = SkinData->IsUpdating();
          if (!SkinData->PaintLocked)
            RedrawWindow(Wnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        }
        break;
      // Answers 1, so the sender knows this window is skinned.
      case SkinCmdIsSkinned: message.Result = 1; return;
      case SkinCmdPaintCache:
        // Rebuilds the cache and its corners. The base never sees this command.
        GetWindowGeometry(Wnd, ParentWnd, WindowRect, PosInParent, WindowSize, ParentRect);
        PrepareHandlerCache(SkinData, Wnd, InDialog);
        FillMaskCornersFromParent(SkinData, 0, *this);
        return;
      case SkinCmdGetSection: SkinData->HandleSkinCommand(message); return;
      case SkinCmdGetApplication: message.Result = reinterpret_cast<LRESULT>(Application); return;
      default: break;
    }
  }
  const bool visible = IsWindowVisible(Wnd) != FALSE;
  switch (message.Msg) {
    case WM_NCPAINT:
      // While the window is hidden or colours are being set, the message goes to the base below.
      if (!visible || PreventStyleChange) break;
      OnNcPaint(message);
      return;
    case WM_PAINT:
      if (!visible || PreventStyleChange) break;
      OnPaint(message);
      // The follow-ups run here because this branch returns before the general call to AfterBase.
      AfterBase(message);
      return;
    case WM_ERASEBKGND:
      if (!visible || PreventStyleChange) break;
      OnEraseBackground(message);
      return;
    case WM_PRINT:
      message.Result = CallOldProc(message);
      if (message.Result == 2) return;
      PrintWindowInto(reinterpret_cast<HDC>(message.WParam));
      return;
    case CM_FONTCHANGED:
      // A font change redraws the frame and the erased client, unless painting is locked.
      if (!Updating()) RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
      break;
    default: break;
  }
  // The same guard as in TacBaseWnd: follow-ups run only when the handler is still bound to the
  // same window.
  const HWND window = Wnd;
  TacBaseWnd::HandleMessage(message);
  if (!Unhooked && Wnd == window) AfterBase(message);
}

void TacEditWnd::AfterBase(TMessage& message) {
  if (Unhooked || SkinData == nullptr) return;
  switch (message.Msg) {
    case WM_SIZE:
      // A size change moves the frame strips, so the frame is repainted.
      if (IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      auto* control = dynamic_cast<TWinControl*>(SkinData->HostControl);
      // Focus repaints the frame only when the skin has state images and the control takes focus
      // by tab; HasFocus selects the look.
      if (HasStateImages(SkinData) && control != nullptr && control->CanFocus() && control->TabStop()) {
        SkinData->BackgroundChanged = true;
        SkinData->HasFocus = message.Msg == WM_SETFOCUS;
        SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      }
      return;
    }
    case WM_MOUSEMOVE:
      // The scrolling base hands the move straight to the window, past the
      // hover step of every handler: the window becomes the hovered one here.
      if (TsSkinManager* manager = TsSkinManager::Default();
          manager != nullptr && IsWindowEnabled(Wnd) && manager->HoveredWnd() != Wnd) {
        manager->SetHoveredControl(Wnd);
        if (Unhooked) return;
      }
      if (!Updating() && GetCapture() != nullptr) UpdateScrollInfo(true);  // a drag selection scrolls
      return;
    case LB_GETTOPINDEX:
      // A framework list box without items has no top item.
      if (auto* list = dynamic_cast<TCustomListBox*>(SkinData->HostControl);
          message.Result == 0 && list != nullptr && list->Items().Count() == 0)
        message.Result = -1;
      return;
    default: break;
  }
  // Every other message is decided by EditMessageMovesScroll.
  if (EditMessageMovesScroll(message.Msg, TimerScrolling)) UpdateScrollInfo(true);
}

// ---- TacListViewWnd ----------------------------------------------------------

TacListViewWnd::TacListViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                               const std::string& section, bool repaint)
    : TacEditWnd(window, skinData, manager, section, repaint) {
  // The header may not exist yet; a header created later is picked up at WM_PARENTNOTIFY.
  HookHeader(FindWindowExW(window, nullptr, L"SysHeader32", nullptr));
}

// The subclass is removed before the handler goes, so the header procedure never reaches a
// destroyed handler.
TacListViewWnd::~TacListViewWnd() { UnhookHeader(); }

// The framework control's ViewStyle property is preferred. Without it, the list view's LVM_GETVIEW
// answer is mapped.
TListViewStyle TacListViewWnd::ViewStyle() const {
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (control != nullptr && HasProperty(*control, "ViewStyle"))
    return static_cast<TListViewStyle>(GetOrdProperty(*control, "ViewStyle"));
  return ListViewStyleOfView(std::uint32_t(SendMessageW(Wnd, LVM_GETVIEW, 0, 0)));
}

void TacListViewWnd::HookHeader(HWND header) {
  // Only one header is held at a time; a second hook is ignored.
  if (header == nullptr || header_ != nullptr) return;
  // header_ is set only when the subclass was installed.
  if (SetWindowSubclass(header, HeaderSubclassProc, kHeaderSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    header_ = header;
}

void TacListViewWnd::UnhookHeader() {
  if (header_ == nullptr) return;
  // The header may already be destroyed; only the handle is then forgotten.
  if (IsWindow(header_)) RemoveWindowSubclass(header_, HeaderSubclassProc, kHeaderSubclassId);
  header_ = nullptr;
  // No column stays hot or pressed once the header is let go.
  HotColumn = PressedColumn = -1;
}

void TacListViewWnd::KeepOriginalColors() {
  TacEditWnd::KeepOriginalColors();
  // The list view's own colours are kept beside the framework ones, for RestoreOriginalColors.
  savedBackground_ = TColor(SendMessageW(Wnd, LVM_GETBKCOLOR, 0, 0));
  savedText_ = TColor(SendMessageW(Wnd, LVM_GETTEXTCOLOR, 0, 0));
  savedListColors_ = true;
}

void TacListViewWnd::ApplySkinColors() {
  TacEditWnd::ApplySkinColors();
  if (Unhooked) return;
  // Set only when they differ: this runs before every paint, and a colour
  // set anew may repaint the list.
  auto set = [this](UINT get, UINT put, COLORREF color) {
    if (COLORREF(SendMessageW(Wnd, get, 0, 0)) != color) SendMessageW(Wnd, put, 0, LPARAM(color));
  };
  // In a dialog, the system window colours are used instead of the section's.
  if (InDialog) {
    set(LVM_GETBKCOLOR, LVM_SETBKCOLOR, ColorToRGB(clWindow));
    set(LVM_GETTEXTBKCOLOR, LVM_SETTEXTBKCOLOR, ColorToRGB(clWindow));
    set(LVM_GETTEXTCOLOR, LVM_SETTEXTCOLOR, ColorToRGB(clWindowText));
  } else if (const TsGeneralData* section = SectionOf(SkinManager, SkinData->SectionIndex)) {
    set(LVM_GETBKCOLOR, LVM_SETBKCOLOR, ColorToRGB(section->Color));
    set(LVM_GETTEXTBKCOLOR, LVM_SETTEXTBKCOLOR, ColorToRGB(section->Color));
    set(LVM_GETTEXTCOLOR, LVM_SETTEXTCOLOR, ColorToRGB(section->FontColor[0]));
  }
}

void TacListViewWnd::RestoreOriginalColors() {
  // The list colours are written back only when KeepOriginalColors saved them.
  if (savedListColors_ && Wnd != nullptr && IsWindow(Wnd)) {
    SendMessageW(Wnd, LVM_SETBKCOLOR, 0, LPARAM(savedBackground_));
    SendMessageW(Wnd, LVM_SETTEXTBKCOLOR, 0, LPARAM(savedBackground_));
    SendMessageW(Wnd, LVM_SETTEXTCOLOR, 0, LPARAM(savedText_));
  }
  // The header is let go before the base restore runs.
  UnhookHeader();
  TacEditWnd::RestoreOriginalColors();
}

// lastThumb_ holds the last position sent, [0] horizontal and [1] vertical, with -1 meaning no
// drag in progress. For example, a report list whose bar stood at 10, dragged to 13 with rows 17
// high, receives LVM_SCROLL dy = 51.
void TacListViewWnd::TrackThumb(const TMessage& message, bool vertical) {
  const int position = ThumbTrackPosition(message.LParam, message.WParam);
  int& last = lastThumb_[vertical ? 1 : 0];
  if (last < 0) {
    // The first step of a drag: the list stands where its bar was.
    TacScrollBar* bar = vertical ? VBar.get() : HBar.get();
    // Without a bar the first delta is 0, because last equals position.
    last = bar != nullptr ? bar->Info.nPos : position;
  }
  const TListViewStyle style = ViewStyle();
  int extent = 0;
  if (vertical && style == lvsReport) {
    RECT item{LVIR_BOUNDS, 0, 0, 0};
    // The height of item 0 is the row height. With no items the extent stays 0, so the delta is 0
    // and nothing scrolls.
    if (SendMessageW(Wnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) extent = item.bottom - item.top;
  }
  const int delta = ListViewThumbDelta(vertical, position, last, style, extent);
  if (delta != 0) SendMessageW(Wnd, LVM_SCROLL, vertical ? 0 : delta, vertical ? delta : 0);
  // last follows the thumb even when no scroll was sent.
  last = position;
}

void TacListViewWnd::HandleMessage(TMessage& message) {
  if (!Active()) {
    TacEditWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdSetNewSkin:
        if (!OwnManager(message, SkinManager)) break;
        TacEditWnd::HandleMessage(message);
        if (header_ != nullptr) InvalidateRect(header_, nullptr, TRUE);
        return;
      case SkinCmdLockRedraw: message.Result = 1; return;
      default: break;
    }
  }
  switch (message.Msg) {
    case WM_PAINT: ApplySkinColors(); break;
    // The mouse is over the list and not over the header, so any hot or pressed column is cleared.
    case WM_NCHITTEST:
      if (HotColumn != -1 || PressedColumn != -1) {
        HotColumn = PressedColumn = -1;
        if (header_ != nullptr) InvalidateRect(header_, nullptr, FALSE);
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const bool vertical = message.Msg == WM_VSCROLL;
      // Thumb tracking is answered here and never reaches the list view's own procedure.
      if (LOWORD(message.WParam) == SB_THUMBTRACK) {
        TrackThumb(message, vertical);
        return;
      }
      // Any other scroll code ends the drag.
      lastThumb_[vertical ? 1 : 0] = -1;
      TMessage plain = message;
      // A non-zero lParam in a scroll message names a scroll bar control; clearing it makes the
      // list view take the request for its own window bar.
      plain.LParam = 0;
      message.Result = CallOldProc(plain);
      return;
    }
    default: break;
  }
  // Kept before the base runs, for the follow-ups below.
  const UINT msg = message.Msg;
  const WPARAM wParam = message.WParam;
  const LPARAM lParam = message.LParam;
  const HWND window = Wnd;
  TacEditWnd::HandleMessage(message);
  if (Unhooked || Wnd != window) return;
  // After items or the style change, the skinned bars take the new range.
  if (ListViewMessageChangesRange(msg) && !Updating()) UpdateScrollInfo(true);
  switch (msg) {
    case WM_LBUTTONUP: ReleaseCapture(); break;
    case WM_PARENTNOTIFY:
      // A header created later is hooked. When one is already held, it is unhooked instead, and
      // the new one is not hooked here.
      if (LOWORD(wParam) == WM_CREATE) {
        wchar_t name[97] = {};
        HWND child = reinterpret_cast<HWND>(lParam);
        // The buffer holds 96 characters plus the terminating nul.
        GetClassNameW(child, name, 96);
        if (lstrcmpiW(name, L"SysHeader32") == 0) {
          if (header_ != nullptr)
            UnhookHeader();
          else
            HookHeader(child);
        }
      }
      break;
    case WM_PRINT:
      // In report style, the header is drawn over the printed picture in client coordinates.
      if (ViewStyle() == lvsReport && header_ != nullptr) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        WithClientOrigin(dc, [&] { PaintHeader(dc); });
      }
      break;
    default: break;
  }
}

// With HDS_FULLDRAG, the position is mapped through the order array. For example, with order {2,
// 0, 1}, position 0 is item 2. A position outside the array is used as an index as it is. The
// return value is false with an empty rect when there is no header or the query fails.
bool TacListViewWnd::GetHeaderItemRect(int position, RECT& rect) const {
  rect = RECT{};
  if (header_ == nullptr) return false;
  int index = position;
  if ((GetWindowLongW(header_, GWL_STYLE) & HDS_FULLDRAG) != 0) {
    const int count = int(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
    if (count > 0) {
      std::vector<int> order(size_t(count), 0);
      if (SendMessageW(header_, HDM_GETORDERARRAY, WPARAM(count), reinterpret_cast<LPARAM>(order.data())) &&
          position >= 0 && position < count)
        index = order[size_t(position)];
    }
  }
  return SendMessageW(header_, HDM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

// Returns the display position of the item under the screen point, or -2 when none is under it or
// there is no header.
int TacListViewWnd::HeaderHitTestAt(POINT screen) const {
  if (header_ == nullptr) return -2;
  POINT point = screen;
  ScreenToClient(header_, &point);
  const int count = int(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  std::vector<PixelRect> items;
  for (int i = 0; i < count; ++i) {
    RECT r{};
    GetHeaderItemRect(i, r);
    items.push_back({r.left, r.top, r.right, r.bottom});
  }
  return HeaderHitTest(items, point.x, point.y);
}

void TacListViewWnd::PaintHeader(HDC dc) {
  if (header_ == nullptr || ViewStyle() != lvsReport) return;
  // The header's own paint when no context is given, ended on every way out.
  std::optional<TPaintScope> painting;
  HDC target = dc;
  // The painting scope lives until the function returns and ends the header's paint on every way
  // out.
  if (target == nullptr) target = painting.emplace(header_).DC();
  const int count = int(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0));
  int right = 0;
  for (int position = 0; position < count; ++position) {
    RECT item{};
    if (!GetHeaderItemRect(position, item) || IsRectEmpty(&item)) continue;
    // The position is mapped to the column index, which is what PressedColumn and HotColumn and
    // the item text use.
    PaintHeaderSection(item, int(SendMessageW(header_, HDM_ORDERTOINDEX, WPARAM(position), 0)), target);
    right = std::max(right, int(item.right));
  }
  RECT client{};
  GetClientRect(header_, &client);
  // The space right of the last item is painted as column -2, with no text.
  if (right < client.right) PaintHeaderSection(RECT{right, 0, client.right, client.bottom}, -2, target);
}

// The item is built in three layers: the skin section and the sort arrow in a Bitmap32, then text
// and image in a memory DC, then one BitBlt, so the screen gets the finished item in a single
// copy.
void TacListViewWnd::PaintHeaderSection(const RECT& rect, int columnIndex, HDC dc) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || header_ == nullptr) return;
  const int state = HeaderItemState(columnIndex, PressedColumn, HotColumn);
  Bitmap32 image(width, height);
  TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr;
  const TColor base = control != nullptr ? control->Color() : clWindow;
  const int section = PaintSectionByName(image, "COLHEADER", "BUTTON", base, SkinManager, state);

  const TPaintDC scope(header_, dc, true);
  HDC screen = scope.DC();
  {
    // The memory DC sits in its own block, so it is freed before the paint scope ends.
    TMemoryDC memory(screen, width, height);
    HDC mem = memory.Handle();
    HGDIOBJ oldFont = SelectObject(mem, reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0)));
    SetBkMode(mem, TRANSPARENT);
    const PixelRect textRect{4, 1, width - 4, height - 1};
    std::wstring text;
    HIMAGELIST images = nullptr;
    int imageIndex = -1, imageOffset = 0, arrowMask = -1, arrowWidth = 0, arrowHeight = 0;
    // This layout is used for the empty rest, which draws no text or image.
    THeaderItemLayout layout{textRect.Left, textRect.Left, textRect.Left, textRect.Left};
    if (columnIndex >= 0) {
      wchar_t buffer[258] = {};
      HDITEMW item{};
      item.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
      item.pszText = buffer;
      item.cchTextMax = 258;
      SendMessageW(header_, HDM_GETITEMW, WPARAM(columnIndex), reinterpret_cast<LPARAM>(&item));
      text = buffer;
      images = reinterpret_cast<HIMAGELIST>(SendMessageW(Wnd, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
      // An image is reserved only with a small image list and an item formatted for an image or
      // for owner drawing.
      if (images != nullptr && (item.fmt & (HDF_IMAGE | HDF_OWNERDRAW)) != 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(images, &cx, &cy);
        imageOffset = cx + 4;
        imageIndex = item.iImage;
      }
      if (SkinManager != nullptr) {
        const auto& scrolls = SkinManager->CommonMasks().Scrolls;
        if ((item.fmt & HDF_SORTDOWN) != 0) arrowMask = scrolls[TCommonMaskIndexes::BtnBottom].Glyph;
        // Sort-up is tested last, so it wins when both bits are set.
        if ((item.fmt & HDF_SORTUP) != 0) arrowMask = scrolls[TCommonMaskIndexes::BtnTop].Glyph;
        // An invalid mask index means no arrow.
        if (!SkinManager->IsValidMaskIndex(arrowMask)) arrowMask = -1;
      }
      if (arrowMask >= 0) {
        const TsMaskData& mask = SkinManager->MaskTable()[size_t(arrowMask)];
        arrowWidth = MaskImageWidth(mask) + 6;
        arrowHeight = MaskImageHeight(mask);
      }
      SIZE extent{};
      GetTextExtentPoint32W(mem, text.c_str(), int(text.size()), &extent);
      const THeaderAlign align = (item.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? THeaderAlign::Right
                                 : (item.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? THeaderAlign::Center
                                                                              : THeaderAlign::Left;
      layout = LayoutHeaderItem(textRect, extent.cx + 5, imageOffset, arrowWidth, align);
      if (arrowMask >= 0 && SkinManager != nullptr) {
        const int top = (height - arrowHeight) / 2;
        // The arrow box is the glyph's own width (arrowWidth less 6), centred vertically.
        const RECT arrow{layout.ArrowLeft, top, layout.ArrowLeft + arrowWidth - 6, top + arrowHeight};
        PaintCenteredGlyph(image, arrowMask, state, arrow, *SkinManager);
      }
    }
    DrawToDC(mem, 0, 0, image);
    if (!text.empty()) {
      RECT textBox{layout.TextLeft, textRect.Top, layout.TextRight, textRect.Bottom};
      // Pressed items shift the text, and the image below, by one pixel.
      if (state == 2) OffsetRect(&textBox, 1, 1);
      // Hot and pressed both use the hot font colour (1).
      WriteSectionText(mem, text, IsWindowEnabled(Wnd) != FALSE, SkinManager, state != 0 ? 1 : 0, section,
                       DT_END_ELLIPSIS | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER, textBox);
    }
    if (images != nullptr && imageIndex >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(images, &cx, &cy);
      ImageList_DrawEx(images, imageIndex, mem, layout.ImageLeft, (height - cy) / 2 + (state == 2 ? 1 : 0), 0, 0,
                       CLR_NONE, CLR_NONE, IsWindowEnabled(Wnd) ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
    }
    BitBlt(screen, rect.left, rect.top, width, height, mem, 0, 0, SRCCOPY);
    // The font is selected back before the memory DC is freed.
    SelectObject(mem, oldFont);
  }
}

LRESULT TacListViewWnd::HeaderWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // header_ is copied because it is cleared during WM_NCDESTROY and may change while the header's
  // own procedure runs.
  HWND header = header_;
  if (header == nullptr) return 0;
  // The subclass and the column states are dropped before the header handles its last message.
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(header, HeaderSubclassProc, kHeaderSubclassId);
    header_ = nullptr;
    HotColumn = PressedColumn = -1;
    return PassHeaderMessageOn(header, msg, wParam, lParam);
  }
  // An inactive handler or a view other than report leaves the header its own look.
  if (!Active() || ViewStyle() != lvsReport) return PassHeaderMessageOn(header, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: PaintHeader(reinterpret_cast<HDC>(wParam)); return 0;
    // The erase is swallowed, because PaintHeader covers the whole client, including the empty
    // rest.
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGED:
      // A moved or resized header changes the list's frame, so the list frame is repainted.
      if (IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_NCPAINT, 1, 0);
      return PassHeaderMessageOn(header, msg, wParam, lParam);
    case WM_NCHITTEST: {
      // The header answers first; WM_NCHITTEST's lParam holds screen coordinates, which
      // HeaderHitTestAt expects.
      const LRESULT result = PassHeaderMessageOn(header, msg, wParam, lParam);
      const int position = HeaderHitTestAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      const int column = position >= 0 ? int(SendMessageW(header, HDM_ORDERTOINDEX, WPARAM(position), 0)) : -1;
      if (column != HotColumn) {
        HotColumn = column;
        InvalidateRect(header, nullptr, FALSE);
      }
      return result;
    }
    case WM_LBUTTONUP:
      PressedColumn = -1;
      InvalidateRect(header, nullptr, FALSE);
      return PassHeaderMessageOn(header, msg, wParam, lParam);
    case WM_LBUTTONDOWN: {
      const LRESULT result = PassHeaderMessageOn(header, msg, wParam, lParam);
      // The header's own procedure may have let the header go; the press is then not recorded.
      if (header_ == nullptr) return result;
      HDHITTESTINFO hit{};
      hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      // A click on a divider starts a resize and presses no column.
      PressedColumn = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0 ? -1 : hit.iItem;
      InvalidateRect(header, nullptr, FALSE);
      return result;
    }
    default: return PassHeaderMessageOn(header, msg, wParam, lParam);
  }
}

// ---- TacGridWnd --------------------------------------------------------------

namespace {

// The names are indexed by the saved-colour slots. The slot at TitleFontColor is nullptr, because
// that colour belongs to the TitleFont object.
constexpr const char* kGridColorNames[] = {"FixedColor",          "FooterColor",       "FooterCellColor",
                                           nullptr /* title font */, "TitleColor",      "IndicatorIconColor",
                                           "SelectionColor",      "SelectionTextColor", "GridLineColor",
                                           "GridFixedLineColor",  "FixedGradientFrom",  "FixedGradientTo",
                                           "FixedGradientMirrorFrom", "FixedGradientMirrorTo"};

}  // namespace

TacGridWnd::TacGridWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool repaint)
    : TacEditWnd(window, skinData, manager, section, repaint) {
  // Grids keep their visual styles whether or not the desktop composes.
  KeepVisualStyles(window);
}

void TacGridWnd::KeepOriginalColors() {
  TacEditWnd::KeepOriginalColors();
  // Flags are cleared so that only colours read now are written back later.
  has_.fill(false);
  TControl* grid = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (grid == nullptr) return;
  const bool look = HasProperty(*grid, "ControlLook");
  for (int i = 0; i < SavedCount; ++i) {
    // The selection and gradient colours exist only on grids with ControlLook.
    const bool lookOnly = i == SelectionColor || i == SelectionTextColor || i >= FixedGradientFrom;
    if (lookOnly && !look) continue;
    if (i == TitleFontColor) {
      std::optional<TColor> color = GetSubColor(*grid, "TitleFont", "Color");
      // With ControlLook, the FixedFont colour (as RGB) is saved in place of the TitleFont colour.
      if (look) {
        if (auto fixed = GetSubColor(*grid, "FixedFont", "Color")) color = TColor(ColorToRGB(*fixed));
      }
      if (color) saved_[size_t(i)] = *color, has_[size_t(i)] = true;
      continue;
    }
    if (i >= FixedGradientFrom) {
      if (auto color = GetSubColor(*grid, "ControlLook", kGridColorNames[i])) {
        // A gradient colour of clNone is saved as clBtnFace.
        saved_[size_t(i)] = *color == clNone ? clBtnFace : *color;
        has_[size_t(i)] = true;
      }
      continue;
    }
    if (HasProperty(*grid, kGridColorNames[i])) {
      saved_[size_t(i)] = TColor(GetOrdProperty(*grid, kGridColorNames[i]));
      has_[size_t(i)] = true;
    }
  }
}

void TacGridWnd::ApplySkinColors() {
  TacEditWnd::ApplySkinColors();
  TControl* grid = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (Unhooked || grid == nullptr || SkinManager == nullptr) return;
  TsSkinManager& m = *SkinManager;
  const TColor global = m.GetGlobalColor();
  const TColor globalFont = m.GetGlobalFontColor();
  const TColor globalHot = m.GetGlobalHotColor();
  auto set = [&](const char* name, TColor value) {
    if (HasProperty(*grid, name)) SetOrdProperty(*grid, name, value);
  };
  set("FixedColor", global);
  SetSubColor(*grid, "TitleFont", "Color", globalFont);
  if (HasProperty(*grid, "ControlLook")) {
    SetSubColor(*grid, "FixedFont", "Color", globalFont);
    set("GridFixedLineColor", m.LoadedSkin().BorderColor);
    set("GridLineColor", MixColors(globalHot, m.GetEditTextColor(), 0.7));
    SetSubColor(*grid, "ControlLook", "FixedGradientFrom", MixColors(global, globalHot, 0.5));
    SetSubColor(*grid, "ControlLook", "FixedGradientTo", global);
    SetSubColor(*grid, "ControlLook", "FixedGradientMirrorFrom", MixColors(global, 0, 0.95));
    SetSubColor(*grid, "ControlLook", "FixedGradientMirrorTo", MixColors(global, 0xFFFFFF, 0.9));
    // The selection colours follow the active state of the skin.
    const bool hot = SkinData->IsActiveState();
    set("SelectionColor", m.GetHighlightColor(hot));
    set("SelectionTextColor", m.GetHighlightTextColor(hot));
  }
  set("FooterColor", global);
  set("FooterCellColor", global);
  set("TitleColor", global);
  if (const TsGeneralData* section = SectionOf(SkinManager, SkinData->SectionIndex))
    set("IndicatorIconColor", section->FontColor[0]);
}

void TacGridWnd::RestoreOriginalColors() {
  TacEditWnd::RestoreOriginalColors();
  TControl* grid = SkinData != nullptr ? SkinData->HostControl : nullptr;
  if (grid == nullptr || (grid->ComponentState() & csDestroying) != 0) return;
  for (int i = 0; i < SavedCount; ++i) {
    if (!has_[size_t(i)]) continue;
    const TColor value = saved_[size_t(i)];
    // The one saved title colour goes back to both font objects.
    if (i == TitleFontColor) {
      SetSubColor(*grid, "TitleFont", "Color", value);
      SetSubColor(*grid, "FixedFont", "Color", value);
    } else if (i >= FixedGradientFrom) {
      SetSubColor(*grid, "ControlLook", kGridColorNames[i], value);
    } else {
      // This slot was flagged only when HasProperty found the property.
      SetOrdProperty(*grid, kGridColorNames[i], value);
    }
  }
}

void TacGridWnd::HandleMessage(TMessage& message) {
  if (!Active()) {
    TacEditWnd::HandleMessage(message);
    return;
  }
  TControl* grid = SkinData->HostControl;
  switch (message.Msg) {
    // The erase is swallowed; it only refreshes PaintLocked from the skin state's update flag.
    case WM_ERASEBKGND: SkinData->PaintLocked = SkinData->IsUpdating(); return;
    case WM_VSCROLL:
      // For a data-bound grid, the track position becomes the bar position during a drag. At
      // end-scroll, a thumb-position request carries the track position, except for the grid class
      // tested here.
      if (grid != nullptr && HasProperty(*grid, "DataSource")) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(Wnd, SB_VERT, &info);
        const int code = LOWORD(message.WParam);
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
          info.fMask = SIF_POS;
          info.nPos = info.nTrackPos;
          SetScrollInfo(Wnd, SB_VERT, &info, FALSE);
        } else if (code == SB_ENDSCROLL && grid->ClassName() != "TwwDBGrid") {
          SendScrollRequest(Wnd, WM_VSCROLL, SB_THUMBPOSITION, info.nTrackPos);
        }
      }
      break;
    case WM_PRINT: {
      // The base answers first; then the grid paints its client into the print DC within the
      // client clip.
      TacEditWnd::HandleMessage(message);
      if (Unhooked) return;
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      WithClientOrigin(dc, [&] { SendMessageW(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0); });
      return;
    }
    default: break;
  }
  const UINT msg = message.Msg;
  TacEditWnd::HandleMessage(message);
  if (Unhooked) return;
  // Each paint may change the grid's rows, so the bars are refreshed after it.
  if (msg == WM_PAINT) UpdateScrollInfo(true);
  if (msg == WM_WINDOWPOSCHANGED && IsWindowVisible(Wnd)) SendMessageW(Wnd, WM_NCPAINT, 1, 0);
}

// ---- TacTreeViewWnd ----------------------------------------------------------

void TacTreeViewWnd::ApplySkinColors() {
  // ColorsApplied is set first, so ApplyColorsOnce does not call again even after an early return.
  ColorsApplied = true;
  if (SkinData == nullptr) return;
  const TsGeneralData* section = SectionOf(SkinManager, SkinData->SectionIndex);
  const bool hot = section != nullptr && section->States > 1 && SkinData->IsActiveState();
  if (InDialog || section == nullptr)
    Color = clWindow;
  else
    Color = hot ? section->HotColor : section->Color;
  TControl* control = SkinData->HostControl;
  if (control != nullptr) {
    if (!SkinData->CustomFont() && section != nullptr) control->Font().SetColor(SectionFontColor(*section, hot));
    // TVM_SETBKCOLOR is skipped for a custom colour, an unhooked handler, or a control already in
    // this colour. Without a host control it is always sent.
    if (Unhooked || SkinData->CustomColor() || control->Color() == Color) return;
  }
  SendMessageW(Wnd, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color)));
}

void TacTreeViewWnd::RestoreOriginalColors() {
  TacEditWnd::RestoreOriginalColors();
  // The window colour is restored only while the tree is visible.
  if (Wnd != nullptr && IsWindowVisible(Wnd)) SendMessageW(Wnd, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(clWindow)));
}

void TacTreeViewWnd::HandleMessage(TMessage& message) {
  // Only WM_ERASEBKGND is handled here. Every other message goes to the edit handler, with capture
  // released after a button-up.
  if (SkinData == nullptr || !Active() || message.Msg != WM_ERASEBKGND) {
    const UINT msg = message.Msg;
    TacEditWnd::HandleMessage(message);
    if (msg == WM_LBUTTONUP && !Unhooked) ReleaseCapture();
    return;
  }
  // A tree that draws itself (its advanced custom drawing is assigned) keeps
  // its own erasing.
  if (auto* tree = dynamic_cast<TSettingsTreeView*>(SkinData->HostControl);
      tree != nullptr && tree->OnAdvancedCustomDraw) {
    CallOldProcInto(message);
    return;
  }
  // The erase is answered here, filling the client with the window colour in a dialog or without a
  // section, otherwise with the section colour.
  message.Result = 0;
  if (Updating()) return;
  if (SkinData->BackgroundChanged) {
    GetWindowGeometry(Wnd, ParentWnd, WindowRect, PosInParent, WindowSize, ParentRect);
    PrepareHandlerCache(SkinData, Wnd, InDialog);
  }
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  HDC target = dc != nullptr ? dc : GetWindowDC(Wnd);
  const TsGeneralData* section = SectionOf(SkinManager, SkinData->SectionIndex);
  RECT client{};
  GetClientRect(Wnd, &client);
  FillRectSolid(target, client, InDialog || section == nullptr ? clWindow : section->Color);
  if (dc == nullptr) ReleaseDC(Wnd, target);
}

// ---- Factories ---------------------------------------------------------------

TacMainWnd* MakeEditWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // Each factory creates its handler kind with repaint set to true.
  return TacMainWnd::Create<TacEditWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeListViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacListViewWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeGridWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacGridWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeGridEhWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacGridEhWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacTreeViewWnd>(window, skinData, manager, section, true);
}

}  // namespace lv
