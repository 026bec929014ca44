/*
 * Skins panels, tab controls, page controls with their pages, and a listed combo box by replacing
 * their painting while other messages go on to TacMainWnd. Each HandleMessage first answers skin
 * commands, which come as SkinMessage with the command in WParam's high word and the sending
 * manager in LParam. When the window is skinned, it then draws on the paint messages. A picture is
 * built in SkinData's cache bitmap over the parent's cached picture and then copied to the DC,
 * with ReadGeometry refreshing the window's size and place first. Page handlers live in one
 * process-wide list that page controls fill as their pages appear.
 */
#include "PanelHandlers.h"

#include <commctrl.h>

#include <algorithm>

#include "AlphaGraph.h"
#include "Bitmap32.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "ControlTree.h"
#include "DibCanvas.h"
#include "FormAnimations.h"
#include "Forms.h"
#include "HandlerFactories.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinUtils.h"
#include "SmallPaint.h"
#include "StdCtrls.h"
#include "TextWin32.h"

namespace lv {

namespace {

// The part of source at (sourceX, sourceY), of target's size or of size
// (width, height), into target at (x, y); clipped to both bitmaps.
void CopyBitmapPart(Bitmap32& target, int x, int y, const Bitmap32& source, int sourceX, int sourceY, int width,
                    int height) {
  // Each row and column outside either bitmap is skipped, so only the overlap is copied; e.g. x =
  // -2 and width 5 write target columns 0..2 from source columns sourceX+2..sourceX+4.
  for (int row = 0; row < height; ++row) {
    const int ty = y + row, sy = sourceY + row;
    if (ty < 0 || ty >= target.Height() || sy < 0 || sy >= source.Height()) continue;
    for (int col = 0; col < width; ++col) {
      const int tx = x + col, sx = sourceX + col;
      if (tx < 0 || tx >= target.Width() || sx < 0 || sx >= source.Width()) continue;
      target.Row(ty)[tx] = source.Row(sy)[sx];
    }
  }
}

Bitmap32 BitmapPart(const Bitmap32& source, const PixelRect& rect) {
  // A negative width or height gives an empty bitmap instead of a negative size; any part of rect
  // outside source keeps the pixels the new bitmap was made with.
  Bitmap32 part(std::max(rect.Width(), 0), std::max(rect.Height(), 0));
  CopyBitmapPart(part, 0, 0, source, rect.Left, rect.Top, part.Width(), part.Height());
  return part;
}

PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const PixelRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

bool OwnManager(const TMessage& message, const TsSkinManager* manager) {
  // True only when the command came from this handler's manager, judged by address alone.
  return reinterpret_cast<const TsSkinManager*>(message.LParam) == manager;  // compared, never read
}

void PassOn(TsCommonData* data, HWND window, const TMessage& message) {
  // A handler whose skin data has a windowed host control sends the message to that control's
  // controls; otherwise it goes to the window's child windows.
  if (auto* container = dynamic_cast<TWinControl*>(data != nullptr ? data->HostControl : nullptr))
    BroadcastToControls(*container, message);
  else
    BroadcastToChildWindows(window, message);
}

// The window's rectangle, size and place in its parent's client area.
void ReadGeometry(TacMainWnd& handler) {
  // The painting code reads these fields afterwards, so it runs before each paint. Without a
  // parent, PosInParent stays the screen position and ParentRect keeps its previous value.
  GetWindowRect(handler.Wnd, &handler.WindowRect);
  handler.WindowSize = {handler.WindowRect.right - handler.WindowRect.left,
                        handler.WindowRect.bottom - handler.WindowRect.top};
  handler.ParentWnd = GetParent(handler.Wnd);
  POINT origin{handler.WindowRect.left, handler.WindowRect.top};
  if (handler.ParentWnd != nullptr) {
    ScreenToClient(handler.ParentWnd, &origin);
    GetWindowRect(handler.ParentWnd, &handler.ParentRect);
  }
  handler.PosInParent = origin;
}

void FreeHandler(TacMainWnd*& handler) {
  if (handler == nullptr) return;
  // A null handler is ignored; otherwise the handler's hook on its own window is taken off through
  // DetachMessageHook.
  DetachMessageHook(handler->Wnd, true, false, handler);
}

}  // namespace

// ---- Panel

TacPanelWnd::TacPanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                         bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {
  // Only an empty section on a panel host is replaced: the section name then comes from the outer
  // and inner bevels and from whether the panel has no border.
  auto* panel = dynamic_cast<TPanel*>(SkinData->HostControl);
  if (panel != nullptr && section.empty()) {
    SkinData->SetSkinSection(PanelSectionName(static_cast<int>(panel->BevelOuter()),
                                              static_cast<int>(panel->BevelInner()),
                                              panel->BorderStyle() == TBorderStyle::bsNone));
  }
}

// Only hosts that accept child controls get this handler's painting; any other window is passed
// whole to the base handler.
bool TacPanelWnd::OwnsPainting() const {
  return SkinData != nullptr && SkinData->HostControl != nullptr &&
         (SkinData->HostControl->ControlStyle() & csAcceptsControls) != 0;
}

void TacPanelWnd::HandleMessage(TMessage& message) {
  if (!OwnsPainting()) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  auto& container = static_cast<TWinControl&>(*SkinData->HostControl);
  // A SkinMessage of zero is never treated as a skin command.
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdRefresh:
        // The base handling passes a refresh of its own manager on itself.
        TacMainWnd::HandleMessage(message);
        // Only a refresh from another manager is broadcast here, so no control gets an own-manager
        // refresh twice.
        if (!OwnManager(message, SkinManager)) BroadcastToControls(container, message);
        return;
      case SkinCmdSetNewSkin:
        TacMainWnd::HandleMessage(message);
        BroadcastToControls(container, message);
        return;
      case SkinCmdRemoveSkin:
        // The section index and the opaque style are dropped before the base handler takes the
        // skin off.
        SkinData->SectionIndex = -1;
        container.SetControlStyle(container.ControlStyle() & ~TControlStyle(csOpaque));
        TacMainWnd::HandleMessage(message);
        return;
      case SkinCmdRepaintAfterUpdate:
        // Painting locked during an update is unlocked, and the frame and client are redrawn with
        // erase.
        SkinData->PaintLocked = false;
        RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE);
        return;
      case SkinCmdIsSkinned: message.Result = 1; return;
      case SkinCmdPaintCache: message.Result = 0; return;
      case SkinCmdGetApplication: message.Result = reinterpret_cast<LRESULT>(Application); return;
      default: TacMainWnd::HandleMessage(message); return;
    }
  }
  if (SkinData->Skinned()) {
    switch (message.Msg) {
      case WM_SETTEXT:
        // While a visible panel's text changes, redraw is off, so the default caption drawing
        // never shows. Afterwards the background is marked changed, so the next paint rebuilds the
        // cache with the new caption.
        if (IsWindowVisible(Wnd)) {
          SendMessageW(Wnd, WM_SETREDRAW, 0, 0);
          TacMainWnd::HandleMessage(message);
          SendMessageW(Wnd, WM_SETREDRAW, 1, 0);
          SkinData->BackgroundChanged = true;
          RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
          return;
        }
        break;
      case WM_PAINT: {
        // After invalidating with erase, BeginPaint sends WM_ERASEBKGND, and the panel is painted
        // there; WM_PAINT itself only validates.
        InvalidateRect(Wnd, nullptr, TRUE);
        PAINTSTRUCT ps;
        BeginPaint(Wnd, &ps);
        EndPaint(Wnd, &ps);
        message.Result = 0;
        return;
      }
      case WM_ERASEBKGND:
        PaintWindow(reinterpret_cast<HDC>(message.WParam));
        message.Result = 1;
        return;
      case WM_UPDATEUISTATE: message.Result = 1; return;
      case WM_NCPAINT:
        PaintBorder(nullptr);
        message.Result = 0;
        return;
      case WM_PRINT:
        PaintPrint(reinterpret_cast<HDC>(message.WParam));
        return;
      case WM_PARENTNOTIFY:
        TacMainWnd::HandleMessage(message);
        // A newly created child window makes AskParentFormToSkin run for the container.
        if (LOWORD(message.WParam) == WM_CREATE) AskParentFormToSkin(container);
        return;
      case CM_SHOWINGCHANGED:
        // A panel that becomes visible sends its controls a refresh and then a new-skin command,
        // both from its own manager.
        if (container.Visible()) {
          AskParentFormToSkin(container);
          const TMessage refresh{SkinMessage(), WPARAM(SkinCmdRefresh) << 16, reinterpret_cast<LPARAM>(SkinManager), 0};
          const TMessage newSkin{SkinMessage(), WPARAM(SkinCmdSetNewSkin) << 16, reinterpret_cast<LPARAM>(SkinManager),
                                 0};
          BroadcastToControls(container, refresh);
          BroadcastToControls(container, newSkin);
        }
        break;
      default: break;
    }
  }
  TacMainWnd::HandleMessage(message);
  // After the base handling, each WM_WINDOWPOSCHANGING on a skinned panel redraws its frame.
  if (message.Msg == WM_WINDOWPOSCHANGING && SkinData != nullptr && SkinData->Skinned())
    SendMessageW(Wnd, WM_NCPAINT, 0, 0);
}

void TacPanelWnd::PaintWindow(HDC dc) {
  if (!OwnsPainting()) return;
  auto& container = static_cast<TWinControl&>(*SkinData->HostControl);
  // Nothing is drawn while the host is being destroyed or while its parent is still being created.
  if ((container.ComponentState() & csDestroying) != 0) return;
  if (container.Parent() != nullptr && (container.Parent()->ControlState() & csCreating) != 0) return;
  // The window's own context when none is given, given back on every way out.
  const TPaintDC scope(Wnd, dc, true);
  dc = scope.DC();
  if (dc == nullptr) return;
  const TSavedDC state(dc);
  // While the skin data reports an update, painting stays locked and nothing is drawn;
  // SkinCmdRepaintAfterUpdate unlocks it.
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (!SkinData->PaintLocked) {
    ReadGeometry(*this);
    if (SkinData->NeedsParentRefresh()) {
      RECT clip{};
      GetClipBox(dc, &clip);
      // When a parent refresh is needed, a clip box smaller than the control marks it partly
      // visible, and that forces a new background.
      SkinData->PartlyVisible =
          clip.right - clip.left != container.Width() || clip.bottom - clip.top != container.Height();
    } else {
      SkinData->PartlyVisible = false;
    }
    // The cache is rebuilt only when the panel is partly visible, its background is marked changed
    // or there is no cache; otherwise the last picture is reused.
    if (SkinData->PartlyVisible || SkinData->BackgroundChanged || SkinData->CacheBitmap == nullptr) PaintBackground();
    RECT client{};
    GetClientRect(Wnd, &client);
    // The cache holds the whole window, and only its part inside the frame goes to the DC's
    // origin; e.g. b = 2 and a 100 x 50 window copy cache pixels 2..98 x 2..48 to 0..96 x 0..46.
    const int b = PanelBorderWidth(WindowSize.cx, client.right - client.left);
    const RECT source{b, b, WindowSize.cx - b, WindowSize.cy - b};
    const RECT target{0, 0, WindowSize.cx - 2 * b, WindowSize.cy - 2 * b};
    PaintControlCacheToDC(container, *SkinData, source, 0, 0, false, dc, target);
    // The host's graphic controls are painted over the cached picture, and then its child controls
    // are repainted after the update.
    PaintGraphicControls(dc, container, POINT{0, 0}, true);
    RepaintChildControlsAfterUpdate(container);
  }
}

void TacPanelWnd::PaintPrint(HDC dc) {
  if (dc == nullptr) return;
  {
    // The picture holds the whole window: the client area lies inside the
    // frame.
    const RECT client = GetClientRectInWindow(Wnd);
    const TSavedDC state(dc);
    // The DC is shifted by the client area's place inside the window, so PaintWindow's client
    // picture lands inside the frame.
    OffsetViewportOrgEx(dc, client.left, client.top, nullptr);
    PaintWindow(dc);
  }
  // The frame is drawn after the saved state is restored, so it uses the DC's unshifted origin.
  PaintBorder(dc);
}

void TacPanelWnd::PaintBackground() {
  if (SkinData == nullptr || SkinData->HostControl == nullptr) return;
  TControl& control = *SkinData->HostControl;
  // The control's section is painted into the cache over its parent's cached picture at the
  // control's position, then the caption goes on top.
  SkinData->PrepareCacheBitmap();
  Bitmap32& cache = *SkinData->CacheBitmap;
  const TParentCacheRef parent = SkinData->GetParentCacheInfo();
  PaintControlItem(*SkinData, parent, 0, cache, control.Left(), control.Top(),
                   PixelRect{0, 0, control.Width(), control.Height()}, false);
  int bevels = 0, bevelWidth = 0, borderWidth = 0;
  if (auto* panel = dynamic_cast<TPanel*>(&control)) {
    // bevels counts the outer and inner bevels that are not none, from 0 to 2; a host that is not
    // a panel keeps 0 for bevels and both widths.
    bevels = (panel->BevelOuter() != TBevelCut::bvNone ? 1 : 0) + (panel->BevelInner() != TBevelCut::bvNone ? 1 : 0);
    bevelWidth = panel->BevelWidth();
    borderWidth = panel->BorderWidth();
  }
  RECT client{};
  GetClientRect(Wnd, &client);
  TDibCanvas canvas(cache);
  if (HDC dc = canvas.DC(); dc != nullptr) {
    HGDIOBJ oldFont = SelectObject(dc, control.Font().Handle());
    SIZE w{};
    // The height of a "W" in the host's font is the text height PanelCaptionRect gets.
    GetTextExtentPoint32W(dc, L"W", 1, &w);
    const PixelRect caption = PanelCaptionRect(ToPixelRect(client), bevelWidth, bevels, borderWidth, w.cy);
    SelectObject(dc, oldFont);
    PaintCaption(ToRect(caption), dc);
    // The caption drawn on the canvas is copied back into the cache bitmap.
    canvas.CopyBack(cache);
  }
  // Cleared so that the next PaintWindow reuses this cache.
  SkinData->BackgroundChanged = false;
}

void TacPanelWnd::PaintCaption(const RECT& rect, HDC dc) {
  // The caption is UTF-8 and is converted to wide text; an empty caption draws nothing.
  const std::wstring text = Utf8ToWide(Caption);
  if (text.empty() || SkinData == nullptr) return;
  TControl* control = SkinData->HostControl;
  HGDIOBJ oldFont = control != nullptr ? SelectObject(dc, control->Font().Handle()) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = control == nullptr || control->Enabled();
  // The text uses the section's font colours; with no host control the text counts as enabled.
  WriteSectionText(dc, text, enabled, SkinManager, 0, SkinData->SectionIndex, DT_CENTER | DT_VCENTER, rect);
  if (oldFont != nullptr) SelectObject(dc, oldFont);
}

void TacPanelWnd::PaintBorder(HDC dc) {
  ReadGeometry(*this);
  RECT client{};
  GetClientRect(Wnd, &client);
  // The window is asked for its cache before the frame strips are taken from it.
  SendSkinCommand(Wnd, SkinCmdPaintCache);
  const int b = PanelBorderWidth(WindowSize.cx, client.right - client.left);
  // With no frame (b of 0 or less), no skin data or no cache, there is nothing to copy.
  if (b <= 0 || SkinData == nullptr || SkinData->CacheBitmap == nullptr) return;
  const TPaintDC scope(Wnd, dc, false);
  if (scope.DC() == nullptr) return;
  TDibCanvas canvas(*SkinData->CacheBitmap);
  // Only frame strips of width b are copied from the cache; the client area is left to
  // PaintWindow.
  if (canvas.DC() != nullptr) CopyBorderStrips(scope.DC(), 0, 0, WindowSize.cx, WindowSize.cy, canvas.DC(), 0, 0, b);
}

// ---- Tab control

TacTabControlWnd::TacTabControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                   const std::string& section, bool repaint)
    : TacMainWnd(window, skinData, manager, section.empty() ? std::string("PAGECONTROL") : section, repaint) {}

// Takes the up-down handler's hook off.
TacTabControlWnd::~TacTabControlWnd() { FreeHandler(UpDownHandler); }

int TacTabControlWnd::TabCount() const { return static_cast<int>(SendMessageW(Wnd, TCM_GETITEMCOUNT, 0, 0)); }

int TacTabControlWnd::SelectedTab() const { return static_cast<int>(SendMessageW(Wnd, TCM_GETCURSEL, 0, 0)); }

TTabPosition TacTabControlWnd::TabPosition() const {
  return TabPositionOfStyle(static_cast<std::uint32_t>(GetWindowLongPtrW(Wnd, GWL_STYLE)));
}

TTabStyle TacTabControlWnd::TabStyle() const {
  return TabStyleOfStyle(static_cast<std::uint32_t>(GetWindowLongPtrW(Wnd, GWL_STYLE)));
}

void TacTabControlWnd::RefreshGeometry() { ReadGeometry(*this); }

// TCM_ADJUSTRECT with wParam 0 shrinks the whole window's rectangle to the display area, which
// TabPageRect then adjusts.
PixelRect TacTabControlWnd::GetPageRect() {
  RECT r{0, 0, WindowSize.cx, WindowSize.cy};
  SendMessageW(Wnd, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&r));
  return TabPageRect(ToPixelRect(r));
}

PixelRect TacTabControlWnd::GetFrameRect() {
  return TabFrameRect(WindowSize.cx, WindowSize.cy, TabCount(), GetPageRect(), TabPosition());
}

PixelRect TacTabControlWnd::GetTabRowRect() {
  return TabRowRect(WindowSize.cx, WindowSize.cy, TabCount(), GetPageRect(), TabPosition());
}

// An index outside 0..count-1 gives an empty rect, and PaintTab and PaintTabToDC treat that as
// nothing to paint.
PixelRect TacTabControlWnd::GetTabRect(int index, bool selected) {
  const int count = TabCount();
  if (index < 0 || index >= count) return {};
  RECT item{};
  SendMessageW(Wnd, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  return TabPaintRect(index, count, ToPixelRect(item), selected, TabStyle(), TabPosition());
}

// Rows are numbered as lv::TabRowOf answers; PaintUnselectedTabs asks for rows from 1 up to the
// row count.
int TacTabControlWnd::TabRowOf(int index) {
  const int rows = static_cast<int>(SendMessageW(Wnd, TCM_GETROWCOUNT, 0, 0));
  RECT item{};
  SendMessageW(Wnd, TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&item));
  return lv::TabRowOf(ToPixelRect(item), GetTabRowRect(), rows, TabPosition());
}

// A page control host's own image list wins over the one the window reports.
HIMAGELIST TacTabControlWnd::TabImages() const {
  if (auto* pages = dynamic_cast<TPageControl*>(SkinData != nullptr ? SkinData->HostControl : nullptr);
      pages != nullptr && pages->Images() != nullptr)
    return pages->Images()->Handle();
  return reinterpret_cast<HIMAGELIST>(SendMessageW(Wnd, TCM_GETIMAGELIST, 0, 0));
}

void TacTabControlWnd::PaintTabControl(const TMessage& message) {
  RefreshGeometry();
  // Nothing is painted while the skin data reports an update or when there is no manager.
  SkinData->PaintLocked = SkinData->IsUpdating();
  if (SkinData->PaintLocked || SkinManager == nullptr) return;
  // A print request always carries the DC to draw into.
  HDC dc = nullptr;
  // The DC is taken from WParam for WM_PRINT, for an LParam of 1, during an animation or while the
  // skin data is printing; otherwise the window's own DC is used.
  const bool messageDC = message.Msg == WM_PRINT || message.LParam == 1 || AnimationInProgress ||
                         (SkinData->StateBits & sbPrinting) != 0;
  if (messageDC) dc = reinterpret_cast<HDC>(message.WParam);
  // The window's own context when none is given, given back on every way out.
  const TPaintDC scope(Wnd, dc, true);
  dc = scope.DC();
  if (dc == nullptr) return;
  const TSavedDC state(dc);

  const int count = TabCount();
  // The section depends on the tab count, the skin section and the tab position, and it is looked
  // up again on every paint.
  const std::string section = TabControlSectionName(count, SkinData->SkinSection(), TabPosition());
  SkinData->SectionIndex = SkinManager->FindSectionIndex(section);
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  if (SkinData->CacheBitmap == nullptr) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  // The cache always takes the window's current size.
  cache.SetSize(WindowSize.cx, WindowSize.cy);
  // Unselected tabs go into the cache first and the frame section is painted after them, so the
  // frame lies over them where they meet.
  if (count > 0) PaintUnselectedTabs(parent);
  const PixelRect frame = GetFrameRect().Intersect(cache.Bounds());
  PaintSectionItem(SkinData->SectionIndex, section, parent, -1, -1, SkinManager, cache,
                   TPaintPoint{PosInParent.x, PosInParent.y}, frame, 0);
  SkinData->BackgroundChanged = false;

  const int selected = count > 0 ? SelectedTab() : -1;
  if (selected >= 0) {
    const PixelRect tab = GetTabRect(selected, true);
    // The selected tab's rectangle is clipped out while the cache is drawn and is then drawn alone
    // in state 2, so the cache never paints over it.
    const int inner = SaveDC(dc);
    ExcludeClipRect(dc, tab.Left, tab.Top, tab.Right, tab.Bottom);
    DrawToDC(dc, 0, 0, cache);
    RestoreDC(dc, inner);
    PaintTabToDC(selected, 2, dc);
  } else {
    DrawToDC(dc, 0, 0, cache);
  }
  // The host's graphic controls are drawn last, over the tabs and frame.
  if (auto* container = dynamic_cast<TWinControl*>(SkinData->HostControl))
    PaintGraphicControls(dc, *container, POINT{0, 0}, true);
}

void TacTabControlWnd::PaintUnselectedTabs(const TParentCacheRef& parent) {
  Bitmap32& cache = *SkinData->CacheBitmap;
  const PixelRect row = GetTabRowRect().Intersect(cache.Bounds());
  // With a ready parent cache, the tab row copies the parent's pixels at the control's place;
  // otherwise it is filled, fully opaque, with the parent's colour.
  if (parent.Bitmap != nullptr && parent.Ready) {
    CopyBitmapPart(cache, row.Left, row.Top, *parent.Bitmap, parent.X + PosInParent.x + row.Left,
                   parent.Y + PosInParent.y + row.Top, row.Width(), row.Height());
  } else {
    cache.FillRect(row, ColorToPixel(ResolveColor(parent.FillColor)) | 0xFF000000u);
  }
  const int rows = static_cast<int>(SendMessageW(Wnd, TCM_GETROWCOUNT, 0, 0));
  const int count = TabCount();
  const int selected = SelectedTab();
  // Rows are painted from 1 upward, with at least one row even when the control reports 0. A later
  // row covers an earlier one where they overlap. The selected tab is left to PaintTabControl.
  for (int r = 1; r <= std::max(rows, 1); ++r) {
    for (int i = 0; i < count; ++i) {
      if (i != selected && TabRowOf(i) == r) PaintTab(i, 0, POINT{0, 0}, cache);
    }
  }
}

void TacTabControlWnd::PaintTabToDC(int index, int state, HDC dc) {
  if (index < 0) return;
  // The tab is painted into a bitmap of its own size, shifted by minus r's corner, and drawn at r,
  // so only its rectangle reaches the DC.
  const PixelRect r = GetTabRect(index, state == 2);
  if (r.IsEmpty()) return;
  Bitmap32 tab(r.Width(), r.Height());
  PaintTab(index, state, POINT{-r.Left, -r.Top}, tab);
  DrawToDC(dc, r.Left, r.Top, tab);
}

void TacTabControlWnd::PaintTab(int index, int state, POINT offset, Bitmap32& target) {
  if (index < 0 || SkinData == nullptr || SkinData->CacheBitmap == nullptr || SkinManager == nullptr) return;
  // A tab counts as selected only in state 2 and only when it is the current selection.
  const bool selected = state == 2 && index == SelectedTab();
  const PixelRect r = GetTabRect(index, selected);
  if (r.IsEmpty()) return;
  const Bitmap32& cache = *SkinData->CacheBitmap;

  // What lies under the tab: the row's background, and for the selected tab
  // the frame it reaches over.
  Bitmap32 tab = BitmapPart(cache, r);
  // under keeps the untouched background, which the section painting uses as its parent picture.
  const Bitmap32 under = tab;
  int textSection = SkinData->SectionIndex;
  const TTabStyle style = TabStyle();
  const std::string name = TabSectionName(style, TabPosition());
  int sectionIndex = -1, maskIndex = -1;
  const auto& tabs = SkinManager->CommonMasks().Tabs;
  // Tab parts are used only when the skin's top tab part is usable. The Tabs style takes the part
  // stored for the current position, and other styles look up the section and mask by name.
  if (TabSkinPartUsable(tabs[TCommonMaskIndexes::TabTop].Section)) {
    if (style == TTabStyle::Tabs) {
      const auto& part = tabs[static_cast<size_t>(TabPosition())];
      sectionIndex = part.Section;
      maskIndex = part.Borders;
    } else {
      sectionIndex = SkinManager->FindSectionIndex(name);
      maskIndex = SkinManager->FindMaskIndexByName(name, "BORDERSMASK");
    }
  }
  if (sectionIndex >= 0 && SkinManager->IsValidMaskIndex(maskIndex)) {
    const auto& sections = SkinManager->SectionTable();
    const int states = sectionIndex < static_cast<int>(sections.size()) ? sections[size_t(sectionIndex)].States : 1;
    // The state is capped at the section's last state; e.g. a 2-state section paints state 2 as 1,
    // and a section index outside the table counts as one state and paints 0.
    const int paintState = std::min(state, std::max(states - 1, 0));
    PaintSectionItem(sectionIndex, name, MakeCacheInfo(&under, 0, 0), -1, -1, SkinManager, tab,
                     TPaintPoint{0, 0}, tab.Bounds(), paintState);
    // With a tab section in use, the caption takes that section's colours instead of the
    // control's.
    textSection = sectionIndex;
  }
  {
    TDibCanvas canvas(tab);
    if (canvas.DC() != nullptr) {
      PaintTabFace(index, state, textSection, tab.Bounds(), canvas.DC());
      canvas.CopyBack(tab);
    }
  }
  // Unselected top and left tabs stay out of the page frame, which covers
  // their lower edge anyway.
  PixelRect place = r.Offset(offset.x, offset.y);
  PixelRect visible = place;
  if (!selected) {
    const PixelRect frame = GetFrameRect().Offset(offset.x, offset.y);
    // Example: an unselected top tab whose bottom is 24, under a frame whose top is 22, has only
    // its rows above 22 copied.
    if (TabPosition() == TTabPosition::Top) visible.Bottom = std::min(visible.Bottom, frame.Top);
    if (TabPosition() == TTabPosition::Left) visible.Right = std::min(visible.Right, frame.Left);
  }
  // The source starts at the visible part's offset inside the tab bitmap.
  CopyBitmapPart(target, visible.Left, visible.Top, tab, visible.Left - place.Left, visible.Top - place.Top,
                 visible.Width(), visible.Height());
}

void TacTabControlWnd::PaintTabFace(int index, int state, int section, const PixelRect& rect, HDC dc) {
  // The buffer holds 4097 zeroed characters while the control is allowed 4096, so the text always
  // ends in a zero.
  wchar_t text[4097] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  item.pszText = text;
  item.cchTextMax = 4096;
  // When TCM_GETITEMW fails, the tab face is left blank.
  if (SendMessageW(Wnd, TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)) == 0) return;
  const std::wstring caption(text);
  HIMAGELIST images = TabImages();
  // Sizes of -1 mean no image, and they tell the placement functions there is no icon.
  int iconWidth = -1, iconHeight = -1;
  if (images != nullptr && item.iImage >= 0) ImageList_GetIconSize(images, &iconWidth, &iconHeight);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0));
  // When the window has no font set, the stock GUI font is used.
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(Wnd) != FALSE;
  const TTabPosition position = TabPosition();
  if (position == TTabPosition::Top || position == TTabPosition::Bottom) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    const TabFacePlacement face = PlaceHorizontalTabFace(rect, extent.cx, iconWidth, iconHeight);
    if (iconWidth >= 0) ImageList_Draw(images, item.iImage, dc, face.IconX, face.IconY, ILD_TRANSPARENT);
    // Any state other than 0 writes the text in text state 1.
    WriteSectionText(dc, caption, enabled, SkinManager, state != 0 ? 1 : 0, section,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE, ToRect(face.TextRect));
  } else {
    const bool right = position == TTabPosition::Right;
    LOGFONTW lf{};
    GetObjectW(font, sizeof(lf), &lf);
    // Side tabs use a rotated copy of the font, with its direction from VerticalTabEscapement,
    // normal weight and the face VerticalTabFontFace gives.
    lf.lfEscapement = lf.lfOrientation = VerticalTabEscapement(right);
    lf.lfWeight = FW_NORMAL;
    const std::wstring face = VerticalTabFontFace(lf.lfFaceName);
    // At most LF_FACESIZE - 1 characters are copied, and the face name is always terminated.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    HFONT rotated = CreateFontIndirectW(&lf);
    SelectObject(dc, rotated);
    TColor color = 0;
    const auto& sections = SkinManager->SectionTable();
    if (section >= 0 && section < static_cast<int>(sections.size())) {
      const TsGeneralData& s = sections[size_t(section)];
      // A non-zero state uses the hot font colour when the section has more than one state;
      // otherwise the normal colour is used, and colour 0 when there is no section.
      color = state != 0 && s.States > 1 ? s.HotFontColor[0] : s.FontColor[0];
    }
    // Only the RGB bits are kept for SetTextColor.
    SetTextColor(dc, ResolveColor(color) & 0xFFFFFF);
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    const VerticalTabFace place =
        PlaceVerticalTabFace(rect, right, state == 2, extent.cx, extent.cy, iconWidth, iconHeight);
    if (place.HasIcon) ImageList_Draw(images, item.iImage, dc, place.IconX, place.IconY, ILD_TRANSPARENT);
    const RECT clip = ToRect(place.Rect);
    ExtTextOutW(dc, place.TextX, place.TextY, ETO_CLIPPED, &clip, caption.c_str(), static_cast<UINT>(caption.size()),
                nullptr);
    // The original font is selected back before the rotated one is deleted, because a GDI object
    // must not be deleted while selected into a DC.
    SelectObject(dc, font);
    DeleteObject(rotated);
  }
  SelectObject(dc, oldFont);
}

// Keeps UpDownHandler matched to the tab control's up-down child. The handler is freed when there
// is no child, kept while it is still hooked to that same window, and otherwise replaced unless
// the window already reports being skinned.
void TacTabControlWnd::UpdateSpinButton() {
  if (SkinData == nullptr || !SkinData->Skinned()) return;
  HWND spin = FindWindowExW(Wnd, nullptr, L"msctls_updown32", nullptr);
  if (spin == nullptr) {
    FreeHandler(UpDownHandler);
    return;
  }
  // A handler still bound to that very window is the one a new one would be.
  if (UpDownHandler != nullptr && UpDownHandler->Wnd == spin && !UpDownHandler->Unhooked) return;
  FreeHandler(UpDownHandler);
  // Arrows skinned already (a dialog gives its up-downs handlers of their
  // own) keep their one handler.
  if (QueryWndSkinCommand(spin, SkinCmdIsSkinned)) return;
  // The new handler has no skin data and uses the "UPDOWNBTN" section.
  UpDownHandler = MakeSpinWnd(spin, nullptr, SkinManager, "UPDOWNBTN");
}

// Only commands from the handler's own manager change this control's skin data. Refresh, remove
// and new-skin commands from any manager are passed on to the host's controls or child windows.
void TacTabControlWnd::HandleSkinCommand(TMessage& message) {
  const bool own = OwnManager(message, SkinManager);
  const bool skinned = SkinData->Skinned();
  switch (HIWORD(message.WParam)) {
    case SkinCmdRefresh:
      if (own) SkinData->HandleControlMessage(message);
      PassOn(SkinData, Wnd, message);
      return;
    case SkinCmdRemoveSkin:
      if (own) {
        SkinData->HandleControlMessage(message);
        UpdateSpinButton();
        PassOn(SkinData, Wnd, message);
        InvalidateRect(Wnd, nullptr, TRUE);
        RedrawWindow(Wnd, nullptr, nullptr, 0x787);
      } else {
        PassOn(SkinData, Wnd, message);
      }
      return;
    case SkinCmdSetNewSkin:
      if (own) {
        SkinData->HandleControlMessage(message);
        InvalidateRect(Wnd, nullptr, TRUE);
        UpdateSpinButton();
      }
      PassOn(SkinData, Wnd, message);
      return;
    case SkinCmdRepaintAfterUpdate:
      // Commands that need a skinned control fall through to the base handler when the control is
      // unskinned.
      if (!skinned) break;
      SkinData->PaintLocked = false;
      InvalidateRect(Wnd, nullptr, TRUE);
      return;
    case SkinCmdIsSkinned: message.Result = 1; return;
    case SkinCmdGetUpdating:
      if (!skinned) break;
      message.Result = SkinData->PaintLocked ? 1 : 0;
      return;
    case SkinCmdGetSkinManager: message.Result = reinterpret_cast<LRESULT>(SkinManager); return;
    case SkinCmdGetBackground:
      if (!skinned) break;
      SkinData->HandleControlMessage(message);
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
}

void TacTabControlWnd::HandleMessage(TMessage& message) { HandleTabMessage(message); }

// Shared by the tab and page control handlers: the page control handles its own cases first and
// then calls this.
void TacTabControlWnd::HandleTabMessage(TMessage& message) {
  if (SkinData == nullptr) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    HandleSkinCommand(message);
    return;
  }
  const bool skinned = SkinData->Skinned();
  if (skinned) {
    switch (message.Msg) {
      case WM_PAINT: {
        // BeginPaint sends the erase that does the actual painting; WM_PAINT itself only
        // validates.
        InvalidateRect(Wnd, nullptr, TRUE);
        PAINTSTRUCT ps;
        BeginPaint(Wnd, &ps);
        EndPaint(Wnd, &ps);
        message.Result = 0;
        return;
      }
      case WM_ERASEBKGND:
        if (!IsWindowVisible(Wnd)) break;
        // During an animation nothing is painted, but the up-down handler is still kept current.
        if (!AnimationInProgress) PaintTabControl(message);
        UpdateSpinButton();
        message.Result = 0;
        return;
      // While skinned, the system never draws the frame.
      case WM_NCPAINT: message.Result = 0; return;
      case WM_PRINT:
        UpdateSpinButton();
        PaintTabControl(message);
        return;
      case TCM_SETCURSEL:
        // Redraw is off while the base handler moves the selection, so the control's own drawing
        // of the change never shows.
        SendMessageW(Wnd, WM_SETREDRAW, 0, 0);
        TacMainWnd::HandleMessage(message);
        SendMessageW(Wnd, WM_SETREDRAW, 1, 0);
        // Redraw was off while the selection moved: show the new one.
        InvalidateRect(Wnd, nullptr, TRUE);
        return;
      default: break;
    }
  }
  // The size before the base handling is kept, so a shrink can be seen afterwards.
  const SIZE before = WindowSize;
  TacMainWnd::HandleMessage(message);
  // The base handling can unhook this handler, and then nothing more is done.
  if (!skinned || SkinData == nullptr || Unhooked) return;
  if (message.Msg == WM_SIZE) {
    UpdateSpinButton();
    RefreshGeometry();
    // The window is redrawn at once only when its width or height got smaller.
    if (WindowSize.cx < before.cx || WindowSize.cy < before.cy) RedrawWindow(Wnd, nullptr, nullptr, 0x471);
  } else if (message.Msg == CM_CONTROLLISTCHANGE) {
    UpdateSpinButton();
  }
}

// ---- Page control

TacPageControlWnd::TacPageControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                     const std::string& section, bool repaint)
    : TacTabControlWnd(window, skinData, manager, section, repaint) {
  // Pages that exist when the handler is made get their handlers at once.
  AttachPageHandlers();
}

// A process-wide list that owns every page handler, made on first use.
std::vector<std::unique_ptr<TacPageWnd>>& PageHandlers() {
  static std::vector<std::unique_ptr<TacPageWnd>> handlers;
  return handlers;
}

void ClearPageHandlers() {
  // The list is moved out and emptied before detaching. Each handler is released, so the vector no
  // longer owns it, and is handed to DetachMessageHook.
  auto handlers = std::move(PageHandlers());
  PageHandlers().clear();
  for (auto& handler : handlers) {
    TacMainWnd* raw = handler.release();
    DetachMessageHook(raw->Wnd, true, false, raw);
  }
}

namespace {

// Handlers whose page window is gone serve nobody: they are freed before a
// new one is added, so a page control made again and again (a dialog opened
// many times) does not leave a handler behind for every page it ever had.
void DropHandlersOfGonePages() {
  auto& handlers = PageHandlers();
  // Only handlers that are already unhooked and whose window no longer exists are dropped.
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [](const std::unique_ptr<TacPageWnd>& h) { return h->Unhooked && !IsWindow(h->Wnd); }),
                 handlers.end());
}

void AddPageHandler(HWND page, TsSkinManager* manager, TTabSheet* sheet) {
  DropHandlersOfGonePages();
  // Each page handler has no skin data, uses the "CHECKBOX" section and has repaint set.
  TacPageWnd* handler = TacMainWnd::Create<TacPageWnd>(page, nullptr, manager, "CHECKBOX", true);
  handler->Sheet = sheet;
  PageHandlers().emplace_back(handler);
}

struct TPageWalk {
  HWND TabControl;
  TsSkinManager* Manager;
};

BOOL CALLBACK AttachPageOf(HWND child, LPARAM lParam) {
  auto& walk = *reinterpret_cast<TPageWalk*>(lParam);
  // EnumChildWindows also visits deeper descendants, so only direct children of the tab control
  // are taken.
  if (GetParent(child) != walk.TabControl) return TRUE;
  wchar_t className[32] = {};
  // A class name longer than 31 characters is cut short, but the up-down class name still fits.
  GetClassNameW(child, className, 32);
  // The control's scroll arrows have a handler of their own.
  if (_wcsicmp(className, UPDOWN_CLASSW) == 0) return TRUE;
  // A window that already answers as skinned is left alone, so no page gets a second handler.
  if (!QueryWndSkinCommand(child, SkinCmdIsSkinned)) AddPageHandler(child, walk.Manager, nullptr);
  return TRUE;
}

}  // namespace

void TacPageControlWnd::AttachPageHandlers() {
  // With a page control host, each sheet that has a window gets a handler tied to that sheet.
  // Otherwise the child windows are walked, using the manager the window itself reports.
  if (auto* pages = dynamic_cast<TPageControl*>(SkinData != nullptr ? SkinData->HostControl : nullptr)) {
    for (int i = 0; i < pages->PageCount(); ++i) {
      TTabSheet* sheet = pages->Pages(i);
      if (sheet == nullptr || !sheet->HandleAllocated()) continue;
      if (!QueryWndSkinCommand(sheet->Handle(), SkinCmdIsSkinned)) AddPageHandler(sheet->Handle(), SkinManager, sheet);
    }
    return;
  }
  auto* manager = reinterpret_cast<TsSkinManager*>(SendSkinCommand(Wnd, SkinCmdGetSkinManager));
  if (manager == nullptr) return;
  TPageWalk walk{Wnd, manager};
  EnumChildWindows(Wnd, AttachPageOf, reinterpret_cast<LPARAM>(&walk));
}

void TacPageControlWnd::HandleMessage(TMessage& message) {
  // Page-control cases for a skinned window come first. Every skin command and all other messages
  // go to HandleTabMessage.
  if (SkinData != nullptr && SkinData->Skinned() && message.Msg != SkinMessage()) {
    switch (message.Msg) {
      case WM_ERASEBKGND:
        if (!IsWindowVisible(Wnd)) break;
        if (!AnimationInProgress) PaintTabControl(message);
        // Unlike the tab control's handling, the erase here reports 1.
        message.Result = 1;
        return;
      case WM_NCPAINT:
        // Each frame paint, child creation or child destruction attaches handlers to any pages
        // that do not have one yet.
        AttachPageHandlers();
        message.Result = 0;
        return;
      case WM_PARENTNOTIFY:
        if (LOWORD(message.WParam) == WM_CREATE || LOWORD(message.WParam) == WM_DESTROY) AttachPageHandlers();
        break;
      case WM_PRINT:
        UpdateSpinButton();
        AttachPageHandlers();
        PaintTabControl(message);
        return;
      case TCM_SETCURSEL:
        if (SkinData->HostControl != nullptr) AskParentFormToSkin(*SkinData->HostControl);
        break;
      default: break;
    }
  }
  HandleTabMessage(message);
}

// ---- Page

TacPageWnd::TacPageWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                       bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {}

// The position comes from the parent's style; a missing parent reads as style 0.
TTabPosition TacPageWnd::GetParentTabPosition() const {
  HWND parent = GetParent(Wnd);
  return TabPositionOfStyle(parent != nullptr ? static_cast<std::uint32_t>(GetWindowLongPtrW(parent, GWL_STYLE)) : 0);
}

void TacPageWnd::PaintPage(TMessage& message) {
  ReadGeometry(*this);
  // The window's own context when none is given, given back on every way out.
  const TPaintDC scope(Wnd, reinterpret_cast<HDC>(message.WParam), true);
  if (HDC dc = scope.DC(); dc != nullptr) {
    TBackgroundQuery query;
    // The background is asked from the parent. With kind 2 and a bitmap, the page copies the
    // parent's picture at its own place. Otherwise it fills with the colour and copies only the
    // tab strip from any bitmap.
    if (ParentWnd != nullptr) QueryWindowBackground(query, ParentWnd, false);
    const int w = WindowSize.cx, h = WindowSize.cy;
    if (query.Kind == 2 && query.Bitmap != nullptr) {
      DrawToDC(dc, 0, 0,
               BitmapPart(*query.Bitmap, RectOfSize(PosInParent.x + query.X, PosInParent.y + query.Y, w, h)));
    } else {
      FillRectSolid(dc, RECT{0, 0, w, h}, query.Color);
      if (query.Bitmap != nullptr) {
        const PixelRect strip = PageTabStripRect(w, h, GetParentTabPosition());
        DrawToDC(dc, strip.Left, strip.Top,
                 BitmapPart(*query.Bitmap, strip.Offset(PosInParent.x, PosInParent.y)));
      }
    }
    if (Sheet != nullptr) {
      PaintGraphicControls(dc, *Sheet, POINT{0, 0}, true);
      RepaintChildControlsAfterUpdate(*Sheet);
    }
  }
  // The erase is reported as done.
  message.Result = 1;
}

void TacPageWnd::HandleMessage(TMessage& message) {
  if (SkinData == nullptr) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    const bool own = OwnManager(message, SkinManager);
    switch (HIWORD(message.WParam)) {
      case SkinCmdRefresh:
        // Refresh is passed on before the page's own skin data handles it.
        PassOn(SkinData, Wnd, message);
        if (own) SkinData->HandleControlMessage(message);
        return;
      case SkinCmdRemoveSkin:
      case SkinCmdSetNewSkin:
        if (own) {
          SkinData->HandleControlMessage(message);
          InvalidateRect(Wnd, nullptr, TRUE);
        }
        PassOn(SkinData, Wnd, message);
        // Of the two commands, only remove-skin also reaches the base handler.
        if (HIWORD(message.WParam) == SkinCmdRemoveSkin) TacMainWnd::HandleMessage(message);
        return;
      case SkinCmdRepaintAfterUpdate:
        // Only a page whose painting was locked gets unlocked and invalidated.
        if (SkinData->PaintLocked) {
          SkinData->PaintLocked = false;
          InvalidateRect(Wnd, nullptr, TRUE);
        }
        return;
      case SkinCmdIsSkinned: message.Result = 1; return;
      case SkinCmdGetUpdating: message.Result = SkinData->PaintLocked ? 1 : 0; return;
      case SkinCmdGetBackground:
        // The parent answers the query, and the page shifts it by its own place in the parent;
        // e.g. a page at (4, 30) turns an answered X of 10 into 14.
        if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam); query != nullptr && GetParent(Wnd) != nullptr) {
          ReadGeometry(*this);
          QueryWindowBackground(*query, GetParent(Wnd), query->PleaseDraw != 0);
          query->X += PosInParent.x;
          query->Y += PosInParent.y;
        }
        return;
      default: TacMainWnd::HandleMessage(message); return;
    }
  }
  if (SkinData->Skinned()) {
    switch (message.Msg) {
      case WM_PAINT:
        if (IsWindowVisible(Wnd)) {
          PAINTSTRUCT ps;
          HDC dc = BeginPaint(Wnd, &ps);
          // A WM_PAINT message that carries BeginPaint's DC is built, so PaintPage draws into that
          // DC.
          TMessage paint{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
          PaintPage(paint);
          EndPaint(Wnd, &ps);
          message.Result = 0;
          return;
        }
        break;
      case WM_ERASEBKGND:
        if (IsWindowVisible(Wnd)) {
          PaintPage(message);
          return;
        }
        break;
      case WM_NCPAINT: message.Result = 0; return;
      case WM_PRINT:
        PaintPage(message);
        // After the background, WM_PAINT is sent with the same WParam and LParam so the page's
        // contents follow.
        SendMessageW(Wnd, WM_PAINT, message.WParam, message.LParam);
        return;
      default: break;
    }
  }
  TacMainWnd::HandleMessage(message);
  // A new child window makes the top parent skin its children, unless this handler was unhooked
  // meanwhile.
  if (message.Msg == WM_PARENTNOTIFY && LOWORD(message.WParam) == WM_CREATE && !Unhooked)
    SendSkinCommand(GetTopParentWnd(Wnd), SkinCmdSkinChildren, 0);
}

// ---- Listed combo box

TacWWComboBoxWnd::TacWWComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                   const std::string& section, bool repaint)
    : TacComboBoxWnd(window, skinData, manager, section, repaint),
      ButtonShown(ShowsButton(SkinData != nullptr ? SkinData->HostControl : nullptr)) {}

// A host that is not a combo box shows a button; a combo box shows one only in the drop-down and
// drop-down-list styles.
bool TacWWComboBoxWnd::ShowsButton(const TControl* control) {
  const auto* combo = dynamic_cast<const TCustomComboBox*>(control);
  if (combo == nullptr) return true;
  return combo->Style() == TComboBoxStyle::csDropDown || combo->Style() == TComboBoxStyle::csDropDownList;
}

RECT TacWWComboBoxWnd::GetButtonRect() {
  RECT window{};
  GetWindowRect(Wnd, &window);
  // The window's size, the system scroll bar width and the right-to-left reading flag are what
  // ListedComboButtonRect gets.
  const bool rightToLeft = (GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0;
  return ToRect(ListedComboButtonRect(window.right - window.left, window.bottom - window.top, ButtonShown,
                                      GetSystemMetrics(SM_CXVSCROLL), rightToLeft));
}

// ---- Makers

TacMainWnd* MakePanelWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // A null window, or one that no longer exists, gives no handler.
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacPanelWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeTabControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacTabControlWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakePageControlWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                               const std::string& section) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacPageControlWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeWWComboBoxWnd(TControl& control, TsCommonData* skinData, TsSkinManager* manager,
                              const std::string& section) {
  // Only windowed controls get a handler, and an empty section falls back to "COMBOBOX".
  auto* windowed = dynamic_cast<TWinControl*>(&control);
  if (windowed == nullptr) return nullptr;
  HWND window = windowed->Handle();
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacWWComboBoxWnd>(window, skinData, manager, section.empty() ? "COMBOBOX" : section,
                                              true);
}

}  // namespace lv
