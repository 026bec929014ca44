/*
 * Skinned handlers for combo boxes and their lists, a listed combo box and a virtual tree. The
 * combo box handler keeps the section picture of the whole window in SkinData's cache bitmap. It
 * rebuilds that picture when BackgroundChanged is set or the window's size differs, and clears the
 * flag once it has painted. The frame strips and the drop-down button are then drawn from that
 * picture onto the window. The list window first shows up in a WM_CTLCOLORLISTBOX request, where a
 * TacComboListWnd handler is made for it; that handler paints the list's frame and skinned bars
 * itself. The tree handler installs header events and prints its rows below the header, which the
 * tree keeps in its frame.
 */
#include "ComboHandlers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "BitmapDCScope.h"
#include "BitmapUtils.h"
#include "ChoiceCtrls.h"
#include "ComboGeometry.h"
#include "ControlTree.h"
#include "HandlerFactories.h"
#include "MainWnd.h"
#include "Messages.h"
#include "Published.h"
#include "SkinBoundary.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinProps.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"
#include "SkinUtils.h"
#include "TextWin32.h"
#include "VirtualTrees.h"

// Combo boxes with their drop-down lists, the MDI client and the virtual
// tree painted from the skin.

namespace lv {

namespace {

constexpr UINT kListStartTracking = 0x1AE;  // the combo box's start-tracking message to its list
constexpr UINT kListEndTracking = 0x1AF;

// Falls back to the process-wide default manager when the handler has none; every caller still
// tests the result for nullptr before using it.
const TsSkinManager* ManagerOf(const TacMainWnd& handler) {
  if (handler.SkinManager != nullptr) return handler.SkinManager;
  return TsSkinManager::Default();
}

// Read afresh on each call, so a style changed after the window was hooked is seen at once; window
// styles are 32-bit values, so the cast keeps every bit.
std::uint32_t StyleOf(HWND window) { return std::uint32_t(GetWindowLongPtrW(window, GWL_STYLE)); }
std::uint32_t ExStyleOf(HWND window) { return std::uint32_t(GetWindowLongPtrW(window, GWL_EXSTYLE)); }

// A skin state the handler made for itself follows the handler's manager.
void UseOwnManager(TacMainWnd& handler) {
  // Only a state this handler made is pointed at its manager; a state passed in by the caller
  // keeps the manager it already has. The indexes are refreshed because they index the current
  // manager's section and mask tables.
  if (!handler.OwnsSkinData || handler.SkinManager == nullptr || handler.SkinData == nullptr) return;
  handler.SkinData->SetSkinManager(handler.SkinManager);
  handler.SkinData->UpdateSkinIndexes();
}

void ReadHandlerGeometry(TacMainWnd& handler) {
  GetWindowGeometry(handler.Wnd, handler.ParentWnd, handler.WindowRect, handler.PosInParent, handler.WindowSize,
                    handler.ParentRect);
  // The size is taken again from WindowRect and clamped at zero, so an inverted rectangle gives an
  // empty size, never a negative one for SetSize and the later width tests.
  handler.WindowSize.cx = std::max<LONG>(handler.WindowRect.right - handler.WindowRect.left, 0);
  handler.WindowSize.cy = std::max<LONG>(handler.WindowRect.bottom - handler.WindowRect.top, 0);
}

// The window's section painted over its parent's background into the cache
// (the whole window, frame included), in the state.
void PaintSectionCache(TacMainWnd& handler, int state) {
  TsCommonData& data = *handler.SkinData;
  const int w = handler.WindowSize.cx, h = handler.WindowSize.cy;
  // The cache is made on first use and resized before the size test, so a window of zero width or
  // height leaves an empty cache rather than an old picture.
  if (!data.CacheBitmap) data.CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *data.CacheBitmap;
  cache.SetSize(w, h);
  if (w <= 0 || h <= 0) return;
  const TParentCacheRef parent = GetWindowParentCacheInfo(handler.Wnd);
  // The key colour means the parent gives no fill colour, and the system window colour is used
  // instead; the fill shows wherever the section's picture lets the background through.
  cache.Fill(ColorToPixel(ResolveColor(parent.FillColor == KeyColor ? clWindow : parent.FillColor)));
  // A negative section index means no section was found, and the cache stays the plain fill.
  if (data.SectionIndex >= 0)
    PaintControlItem(data, parent, state, cache, handler.PosInParent.x, handler.PosInParent.y, PixelRect{0, 0, w, h},
                     true);
  ApplyDisabledLook(data, handler.Wnd, cache, handler.PosInParent);
  // Cleared last, so the next paint reuses this picture until something sets the flag again.
  data.BackgroundChanged = false;
}

// The frame strips of width from the cache into dc (window coordinates).
void CopyFrameFromCache(const Bitmap32& cache, HDC dc, int width) {
  if (cache.Empty() || dc == nullptr) return;
  TBitmapDCScope source(cache);
  // Only the border strips width pixels deep are copied, so the client area that the control
  // painted itself is left as it is.
  if (source.Ok()) CopyBorderStrips(dc, 0, 0, cache.Width(), cache.Height(), source.DC(), 0, 0, width);
}

bool SectionValid(const TsSkinManager* manager, int index) {
  // Every section lookup in this file goes through this check; a negative index means no section
  // was found.
  return manager != nullptr && index >= 0 && index < int(manager->SectionTable().size());
}

// Published colour properties of the tree, in the same order as savedVetColors_; the keep, apply
// and restore steps walk both in step.
constexpr const char* kVetColorNames[] = {"CompressedTextColor", "FileTextColor", "FolderTextColor"};

}  // namespace

// ---- Combo box

TacComboBoxWnd::TacComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                               bool repaint)
    : TacComboBaseWnd(window, skinData, manager, section, repaint) {
  UseOwnManager(*this);
}

TacComboBoxWnd::~TacComboBoxWnd() {
  // The list's hook goes first; the brush handed out in the list's colour answers lives until here
  // or until the next colour change.
  DropList();
  if (listBrush_ != nullptr) DeleteObject(listBrush_);
}

void TacComboBoxWnd::DropList() {
  // ListHandler is cleared before the detach, so this handler never points at a handler that
  // DetachScrollHook is letting go of; ListWnd is cleared even when no handler was made.
  if (ListHandler != nullptr) {
    TacScrollWnd* handler = ListHandler;
    ListHandler = nullptr;
    DetachScrollHook(ListWnd, true, false, handler);
  }
  ListWnd = nullptr;
}

void TacComboBoxWnd::ReadGeometry() { ReadHandlerGeometry(*this); }

RECT TacComboBoxWnd::GetButtonRect() {
  ReadGeometry();
  // Recomputed from the current styles and size on each call; e.g. a 150×21 drop-down with a
  // 17-pixel scroll-bar width gives left 150 - 17 - 2 = 131 and {131, 2, 148, 19}.
  const PixelRect r = ComboButtonRect(StyleOf(Wnd), ExStyleOf(Wnd), WindowSize.cx, WindowSize.cy,
                                      GetSystemMetrics(SM_CXVSCROLL));
  return RECT{r.Left, r.Top, r.Right, r.Bottom};
}

void TacComboBoxWnd::PaintComboCache() {
  ReadGeometry();
  Bitmap32* cache = SkinData->CacheBitmap.get();
  // The cache is reused unless it was marked stale or its size no longer matches the window's; a
  // changed size forces a fresh picture even when the flag is clear.
  if (!SkinData->BackgroundChanged && cache != nullptr && cache->Width() == WindowSize.cx &&
      cache->Height() == WindowSize.cy)
    return;
  // State 1 when the skin data reports the active look or the window holds the keyboard focus,
  // else 0.
  PaintSectionCache(*this, SkinData->IsActiveState() || GetFocus() == Wnd ? 1 : 0);
}

void TacComboBoxWnd::PaintComboButton(HDC dc) {
  const TsSkinManager* manager = ManagerOf(*this);
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  if (manager == nullptr || cache == nullptr || cache->Empty() || dc == nullptr) return;
  const RECT button = GetButtonRect();
  const PixelRect place{button.left, button.top, button.right, button.bottom};
  if (place.IsEmpty()) return;
  // A simple combo box shows its list all the time, so its list never counts as open; only a
  // visible drop-down list shows the button pressed.
  const bool listOpen = ListWnd != nullptr && IsWindowVisible(ListWnd) && !IsSimpleCombo(StyleOf(Wnd));
  // Hover is taken from either the skin data's flag or the manager's hovered window, so either one
  // lights the button.
  const bool hovered = SkinData->Hovered || manager->HoveredWnd() == Wnd;
  const int state = ComboButtonState(listOpen, SkinData->IsActiveState() || GetFocus() == Wnd, hovered);
  // The button is composed on a copy of the whole cache, so its section and glyph blend with the
  // frame under them; the cache itself stays without the button, for later paints to reuse.
  Bitmap32 image = *cache;
  const TCommonMaskIndexes& common = manager->CommonMasks();
  // The cache serves as the parent picture at offset 0,0, so the button's transparent parts show
  // the frame under them.
  const TParentCacheRef under{cache, 0, 0, KeyColor, true};
  if (SectionValid(manager, common.ComboButton.Section))
    PaintSectionItem(common.ComboButton.Section, "COMBOBTN", under, common.ComboButton.HotPattern,
                     common.ComboButton.Pattern, manager, image, {place.Left, place.Top}, place, state);
  if (manager->IsValidMaskIndex(common.ComboGlyph)) {
    const TsMaskData& glyph = manager->MaskTable()[size_t(common.ComboGlyph)];
    // With the button {131, 2, 148, 19} in a 21-high window, a glyph frame 9 wide and 16 high
    // lands at x 131 + (17 - 9) / 2 = 135, y (21 - 16) / 2 = 2.
    const TGlyphPlace at = ComboGlyphPlace(place, MaskImageWidth(glyph), ComboGlyphHeight(&glyph), WindowSize.cy);
    PaintMaskStateFrame(image, at.X, at.Y, state, under, glyph, 1);
  }
  // Only the button's rectangle is cut from the composed image and drawn, so the rest of the
  // window is not overdrawn.
  Bitmap32 part(place.Width(), place.Height());
  BlitRect(part, 0, 0, image, place);
  DrawToDC(dc, place.Left, place.Top, part);
}

void TacComboBoxWnd::RepaintComboButton() {
  // Paints straight onto the window DC outside WM_PAINT; it is called after hover, focus,
  // button-up and close-up changes. A hidden window is skipped.
  if (!IsWindowVisible(Wnd)) return;
  PaintComboCache();
  HDC dc = GetWindowDC(Wnd);
  if (dc == nullptr) return;
  PaintComboButton(dc);
  ReleaseDC(Wnd, dc);
}

void TacComboBoxWnd::PaintSimpleCombo() {
  ReadGeometry();
  const LRESULT itemHeight = SendMessageW(Wnd, CB_GETITEMHEIGHT, WPARAM(-1), 0);
  // Only the edit part is painted: one item's height plus 8 pixels, never more than the window.
  // E.g. an item height of 15 in a 100-high box gives 23. CB_ERR or any negative answer is clamped
  // to 0, leaving 8.
  const int h = std::min<int>(WindowSize.cy, int(std::max<LRESULT>(itemHeight, 0)) + 8);
  const TsSkinManager* manager = ManagerOf(*this);
  const TColor border = manager != nullptr ? manager->LoadedSkin().BorderColor : KeyColor;
  // In a dialog whose skin has a border colour, the edit part gets a one-pixel frame of that
  // colour around the window colour instead of the section picture.
  if (InDialog && border != KeyColor) {
    if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
    Bitmap32& cache = *SkinData->CacheBitmap;
    cache.SetSize(WindowSize.cx, h);
    cache.Fill(ColorToPixel(ResolveColor(clWindow)));
    FillFrameBands(cache, cache.Bounds(), 1, 1, 1, 1, ResolveColor(border));
    SkinData->BackgroundChanged = false;
    return;
  }
  // WindowSize is shrunk only while PaintSectionCache sizes the cache from it, and then put back,
  // so later geometry users see the whole window.
  const SIZE whole = WindowSize;
  WindowSize.cy = h;
  PaintSectionCache(*this, SkinData->IsActiveState() ? 1 : 0);
  WindowSize = whole;
}

void TacComboBoxWnd::PaintComboText() {
  Bitmap32* cache = SkinData->CacheBitmap.get();
  // Writes the selected item's text, or the window text when nothing is selected, into the cache;
  // it needs a cache already painted.
  if (cache == nullptr || cache->Empty()) return;
  const std::uint32_t style = StyleOf(Wnd);
  const PixelRect button = [this] {
    const RECT r = GetButtonRect();
    return PixelRect{r.left, r.top, r.right, r.bottom};
  }();
  const PixelRect textRect = ComboTextRect(ExStyleOf(Wnd), WindowSize.cx, WindowSize.cy, button);
  if (textRect.IsEmpty()) return;
  std::wstring text;
  const LRESULT selected = SendMessageW(Wnd, CB_GETCURSEL, 0, 0);
  if (selected != CB_ERR) {
    const LRESULT length = SendMessageW(Wnd, CB_GETLBTEXTLEN, WPARAM(selected), 0);
    if (length > 0) {
      // The buffer holds the length plus the terminating zero. The text is then cut to what was
      // copied, never past the reported length, and to empty when the copy returns CB_ERR or
      // nothing.
      text.assign(size_t(length) + 1, L'\0');
      const LRESULT got = SendMessageW(Wnd, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(text.data()));
      text.resize(got > 0 ? std::min(size_t(got), size_t(length)) : 0);
    }
  } else {
    const LRESULT length = SendMessageW(Wnd, WM_GETTEXTLENGTH, 0, 0);
    if (length > 0) {
      text.assign(size_t(length) + 1, L'\0');
      const LRESULT got = SendMessageW(Wnd, WM_GETTEXT, WPARAM(length + 1), reinterpret_cast<LPARAM>(text.data()));
      text.resize(got > 0 ? std::min(size_t(got), size_t(length)) : 0);
    }
  }
  const bool dropDownList = IsDropDownListCombo(style);
  // Only a drop-down list draws the highlight and focus rectangle, and only while it holds the
  // focus.
  const bool focused = dropDownList && GetFocus() == Wnd;
  TBitmapDCScope scope(*cache);
  if (!scope.Ok()) return;
  HDC dc = scope.DC();
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  RECT r{textRect.Left, textRect.Top, textRect.Right, textRect.Bottom};
  const TsSkinManager* manager = ManagerOf(*this);
  TColor textColor = ResolveColor(clWindowText);
  // The section's normal font colour (index 0) is used when the section exists, else the system
  // window text colour.
  if (SectionValid(manager, SkinData->SectionIndex))
    textColor = ResolveColor(manager->SectionTable()[size_t(SkinData->SectionIndex)].FontColor[0]);
  if (focused) {
    FillRectSolid(dc, r, clHighlight);
    textColor = ResolveColor(clHighlightText);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColor);
  RECT textAt = r;
  // A drop-down list's text is set one pixel right and down inside its highlight.
  if (dropDownList) OffsetRect(&textAt, 1, 1);
  DrawTextToDC(dc, text, textAt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (focused) DrawFocusRect(dc, &r);
  SelectObject(dc, oldFont);
  scope.Commit(*cache);
}

void TacComboBoxWnd::PaintFrameAndButton(HDC dc) {
  // A simple combo box has no button, so it gets only its frame strips. Other styles have their
  // cache rebuilt every time, since BackgroundChanged is set first, and then get the frame strips
  // and the button.
  if (IsSimpleCombo(StyleOf(Wnd))) {
    PaintSimpleCombo();
    if (SkinData->CacheBitmap) CopyFrameFromCache(*SkinData->CacheBitmap, dc, 3);
    return;
  }
  SkinData->BackgroundChanged = true;
  PaintComboCache();
  if (SkinData->CacheBitmap) CopyFrameFromCache(*SkinData->CacheBitmap, dc, 3);
  PaintComboButton(dc);
}

void TacComboBoxWnd::AnswerListColors(TMessage& message) {
  // A colour request that comes in while one is being answered, for instance while the list
  // handler is being made, goes only to the base handler.
  if (ListOpening) {
    TacComboBaseWnd::HandleMessage(message);
    return;
  }
  // Sets ListOpening for this answer and clears it on every exit, whether the answer returns or
  // throws.
  struct TGuard {
    bool& flag;
    explicit TGuard(bool& f) : flag(f) { flag = true; }
    ~TGuard() { flag = false; }
  } guard(ListOpening);
  TacComboBaseWnd::HandleMessage(message);
  if (ListWnd == nullptr) {
    ListWnd = reinterpret_cast<HWND>(message.LParam);
    if (ListHandler == nullptr && ListWnd != nullptr && IsWindow(ListWnd)) {
      const bool saved = InitializingDialogControls;
      // While the list handler is made, InitializingDialogControls follows InDialog only when
      // there is no framework host control. It is put back afterwards even when creation throws.
      if (SkinData->HostControl == nullptr) InitializingDialogControls = InDialog;
      try {
        // The list gets the EDIT section, and repaint only when the combo box holds items; an
        // empty list is made without repaint and keeps the system's styles.
        ListHandler = TacComboListWnd::CreateList(ListWnd, IsSimpleCombo(StyleOf(Wnd)), nullptr, SkinManager, "EDIT",
                                                  SendMessageW(Wnd, CB_GETCOUNT, 0, 0) > 0);
      } catch (...) {
        InitializingDialogControls = saved;
        throw;
      }
      InitializingDialogControls = saved;
    }
  }
  // In a dialog the base handler's answer stands; elsewhere the list's own section colours and a
  // brush replace it.
  if (ListWnd == nullptr || InDialog) return;
  TacSectionInfo info;
  SendSkinCommand(ListWnd, SkinCmdGetSection, 0, &info);
  const TsSkinManager* manager = ManagerOf(*this);
  if (!SectionValid(manager, info.SectionIndex)) return;
  const TsGeneralData& section = manager->SectionTable()[size_t(info.SectionIndex)];
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  const TColor font = section.FontColor[0];
  // Only a font colour with its top byte clear is set; any other leaves the text colour the base
  // handler chose.
  if ((std::uint32_t(font) & 0xFF000000u) == 0) SetTextColor(dc, COLORREF(ResolveColor(font)));
  const TColor background = ResolveColor(section.Color);
  SetBkColor(dc, COLORREF(background));
  // One brush serves every answer while the colour holds; the list only
  // paints with it, so it is freed with the handler or at the next colour.
  if (listBrush_ == nullptr || listBrushColor_ != background) {
    if (listBrush_ != nullptr) DeleteObject(listBrush_);
    listBrush_ = CreateSolidBrush(COLORREF(background));
    listBrushColor_ = background;
  }
  message.Result = reinterpret_cast<LRESULT>(listBrush_);
}

void TacComboBoxWnd::HandleMessage(TMessage& message) {
  // Without skin data, a manager or an active skin, every message goes to the base handler
  // unchanged.
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active()) {
    TacComboBaseWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    const unsigned command = HIWORD(message.WParam);
    const bool own = reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinManager;  // compared, never read
    // When the removal names this handler's manager, the base handler unskins the window first. A
    // drop-down list then gets a thin border back in place of the thick frame, and its handler is
    // dropped.
    if (command == SkinCmdRemoveSkin && own) {
      TacComboBaseWnd::HandleMessage(message);
      if (ListWnd != nullptr && IsWindow(ListWnd) && !IsSimpleCombo(StyleOf(Wnd))) {
        const LONG_PTR style = GetWindowLongPtrW(ListWnd, GWL_STYLE);
        SetWindowLongPtrW(ListWnd, GWL_STYLE, (style & ~LONG_PTR(WS_THICKFRAME)) | WS_BORDER);
      }
      DropList();
      return;
    }
    // Entering or leaving with the mouse changes only the button, so only the button is repainted.
    if (command == SkinCmdMouseEnter || command == SkinCmdMouseLeave) {
      TacComboBaseWnd::HandleMessage(message);
      RepaintComboButton();
      return;
    }
    TacComboBaseWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_LBUTTONUP:
      TacComboBaseWnd::HandleMessage(message);
      // Focus and button-up change the state the button and frame show, so the cache is marked
      // stale before the button is repainted.
      SkinData->BackgroundChanged = true;
      RepaintComboButton();
      return;
    case WM_PAINT: {
      if (!ColorsApplied) ApplySkinColors();
      ReadGeometry();
      // painting_ tells the WM_DRAWITEM case that the base handler is painting, so the frame is
      // not put back halfway through. It is cleared again even when the base handler throws.
      painting_ = true;
      try {
        TacComboBaseWnd::HandleMessage(message);
      } catch (...) {
        painting_ = false;
        throw;
      }
      painting_ = false;
      HDC given = reinterpret_cast<HDC>(message.WParam);
      // WParam may carry a DC to paint into; otherwise the window DC is borrowed and released
      // here, and a DC that was passed in is never released.
      HDC dc = given != nullptr ? given : GetWindowDC(Wnd);
      if (dc == nullptr) return;
      PaintFrameAndButton(dc);
      if (given == nullptr) ReleaseDC(Wnd, dc);
      return;
    }
    // Erasing is reported as done without drawing, since the frame and face come from the cache.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_DRAWITEM:
      TacComboBaseWnd::HandleMessage(message);
      // An item drawn over the face may have covered the skinned frame:
      // the frame and the button are put back straight away. Nothing is
      // invalidated: a repaint asked for from here would draw the items
      // again, which would bring this message back.
      if (!painting_ && IsWindowVisible(Wnd)) {
        if (HDC dc = GetWindowDC(Wnd); dc != nullptr) {
          PaintFrameAndButton(dc);
          ReleaseDC(Wnd, dc);
        }
      }
      return;
    case WM_NCCALCSIZE:
      TacComboBaseWnd::HandleMessage(message);
      // After the base handler computes the client area, the frame width is set to 3, the depth of
      // the strips copied from the cache.
      LeftEdge = 3;
      return;
    case WM_COMMAND:
    case CN_COMMAND:
      // On close-up the button leaves its pressed look: a reflected CN_COMMAND always repaints it,
      // a plain WM_COMMAND only for a combo box with a drop-down list.
      if (HIWORD(message.WParam) == CBN_CLOSEUP && (message.Msg == CN_COMMAND || !IsSimpleCombo(StyleOf(Wnd)))) {
        SkinData->BackgroundChanged = true;
        RepaintComboButton();
      }
      TacComboBaseWnd::HandleMessage(message);
      return;
    case WM_CTLCOLORLISTBOX: AnswerListColors(message); return;
    case WM_PRINT: {
      ReadGeometry();
      // The colours are applied while PaintLocked is set; a handler that is already unhooked stops
      // there.
      SkinData->PaintLocked = true;
      if (!ColorsApplied) ApplySkinColors();
      SkinData->PaintLocked = false;
      if (Unhooked) return;
      // The cache is rebuilt, prepared, given its text and the parent's corners, then drawn whole,
      // with the button painted over it in its current state.
      SkinData->BackgroundChanged = true;
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      if (IsSimpleCombo(StyleOf(Wnd)))
        PaintSimpleCombo();
      else
        PaintComboCache();
      PrepareHandlerCache(SkinData, Wnd, false);
      PaintComboText();
      FillMaskCornersFromParent(SkinData, 0, *this);
      if (dc != nullptr && SkinData->CacheBitmap) {
        DrawToDC(dc, 0, 0, *SkinData->CacheBitmap);
        PaintComboButton(dc);
      }
      message.Result = 0;
      return;
    }
    default:
      if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE) {
        // The flag the button and frame read is set from whether the mouse entered or left, and
        // the cache is marked stale.
        SkinData->Hovered = message.Msg == CM_MOUSEENTER;
        SkinData->BackgroundChanged = true;
        TacComboBaseWnd::HandleMessage(message);
        // The whole frame takes the hot look, not the button alone.
        if (!Unhooked && SkinData->HostControl != nullptr) {
          InvalidateRect(Wnd, nullptr, TRUE);
          UpdateWindow(Wnd);
        }
        return;
      }
      break;
  }
  TacComboBaseWnd::HandleMessage(message);
}

// ---- Drop-down list

TacComboListWnd::TacComboListWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                 const std::string& section, bool repaint, bool simpleBox)
    : TacComboBaseWnd(window, skinData, manager, section, repaint), SimpleBox(simpleBox) {
  // A list made without repaint (an empty one) keeps the system's styles.
  if (!repaint) KeepVisualStyles(window);
  UseOwnManager(*this);
  // The rectangle is read at once because CreateList sizes a drop-down list from it straight after
  // construction.
  GetWindowRect(window, &WindowRect);
}

TacComboListWnd::~TacComboListWnd() = default;

TacComboListWnd* TacComboListWnd::CreateList(HWND window, bool simpleBox, TsCommonData* skinData,
                                             TsSkinManager* manager, const std::string& section, bool repaint) {
  auto* handler = TacMainWnd::Create<TacComboListWnd>(window, skinData, manager, section, repaint, simpleBox);
  // A drop-down list has its frame computed again at once, a pixel wider.
  if (!simpleBox) {
    const RECT& r = handler->WindowRect;
    // E.g. a 120×200 list becomes 121×200; SWP_FRAMECHANGED makes the list compute its frame
    // again.
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left + 1, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                     SWP_NOSENDCHANGING | SWP_NOACTIVATE);
  }
  return handler;
}

void TacComboListWnd::PaintListFrame() {
  ReadHandlerGeometry(*this);
  // A simple box's list is painted like any sectioned window. A drop-down list gets a flat fill
  // with a one-pixel frame band: the section colour outside dialogs, the window colour in them.
  if (SimpleBox) {
    PaintSectionCache(*this, 0);
    return;
  }
  // The indexes are refreshed before the section colour is read from them.
  SkinData->UpdateSkinIndexes();
  if (!ColorsApplied) ApplySkinColors();
  const TsSkinManager* manager = ManagerOf(*this);
  TColor fill = clWindow;
  if (!InDialog && SectionValid(manager, SkinData->SectionIndex))
    fill = manager->SectionTable()[size_t(SkinData->SectionIndex)].Color;
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  cache.SetSize(WindowSize.cx, WindowSize.cy);
  cache.Fill(ColorToPixel(ResolveColor(fill)));
  FillFrameBands(cache, cache.Bounds(), 1, 1, 1, 1, 0);
  SkinData->BackgroundChanged = false;
}

void TacComboListWnd::PaintNonClient(HDC dc) {
  PaintListFrame();
  if (!InDialog) FillMaskCornersFromParent(SkinData, 0, *this);
  // The DC state is saved around the frame and the bars, so whatever the bar painting selects or
  // clips goes no further than this call.
  const int saved = SaveDC(dc);
  if (SkinData->CacheBitmap) CopyFrameFromCache(*SkinData->CacheBitmap, dc, 2);
  PaintNonClientScrollBars(this, Wnd, dc, -1);
  RestoreDC(dc, saved);
  if (SimpleBox) PaintBelowList();
}

void TacComboListWnd::PaintBelowList() {
  // A simple combo box is taller than its edit and list when its height is
  // not a whole number of items: what is left below the list shows what
  // lies behind the combo box, its image or its colour (nothing else paints
  // there: the combo box's erasing is the handler's).
  HWND combo = GetParent(Wnd);
  HWND behind = combo != nullptr ? GetParent(combo) : nullptr;
  if (behind == nullptr) return;
  TBackgroundQuery query;
  QueryWindowBackground(query, behind, false);
  RECT list{}, box{};
  GetWindowRect(Wnd, &list);
  GetWindowRect(combo, &box);
  // There is nothing to paint when the list reaches the combo box's bottom.
  if (list.bottom >= box.bottom) return;
  HDC dc = GetWindowDC(combo);
  if (dc == nullptr) return;
  if (query.Kind == 2 && query.Bitmap != nullptr) {
    // The strip's top-left is turned from screen into the parent's client coordinates and offset
    // by the query's origin in its bitmap. E.g. a box whose top is 100 and bottom is 185, with a
    // list ending at 180, gets a 5-high strip drawn 80 pixels down.
    POINT at{box.left, list.bottom};
    ScreenToClient(behind, &at);
    const PixelRect source =
        RectOfSize(query.X + at.x, query.Y + at.y, box.right - box.left, box.bottom - list.bottom);
    DrawBitmapPart(dc, 0, list.bottom - box.top, *query.Bitmap, source);
  } else {
    FillRectSolid(dc, RECT{0, list.bottom - box.top, box.right - box.left, box.bottom - box.top}, query.Color);
  }
  ReleaseDC(combo, dc);
}

bool TacComboListWnd::KeepsCaptureAfterPress() const {
  // True only for a drop-down list whose skin data has no framework host control.
  return !SimpleBox && (SkinData == nullptr || SkinData->HostControl == nullptr);
}

void TacComboListWnd::HandleMessage(TMessage& message) {
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active()) {
    TacComboBaseWnd::HandleMessage(message);
    return;
  }
  // Only the section query is answered by the skin data itself; other skin commands go on to the
  // base handler.
  if (message.Msg == SkinMessage() && SkinMessage() != 0 && HIWORD(message.WParam) == SkinCmdGetSection) {
    SkinData->HandleSkinCommand(message);
    return;
  }
  switch (message.Msg) {
    case WM_ERASEBKGND:
    case WM_HSCROLL:
    // These go straight to the list box's own procedure, past the base handler.
    case WM_VSCROLL: message.Result = CallOldProc(message); return;
    case WM_NCPAINT: {
      // While a timer scroll runs, the non-client paint is left to the base handler.
      if (TimerScrolling) break;
      HDC dc = GetWindowDC(Wnd);
      if (dc == nullptr) return;
      PaintNonClient(dc);
      ReleaseDC(Wnd, dc);
      message.Result = 0;
      return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      // The list box computes the code of a click on its frame with the
      // system's bar sizes: the skinned frame answers instead.
      TMessage hit{WM_NCHITTEST, 0, message.LParam, 0};
      message.WParam = WPARAM(NcHitTest(hit));
      // Only a press on a bar is handed to Press; a press anywhere else on the frame is dropped,
      // with Result 0.
      if (message.WParam == HTHSCROLL || message.WParam == HTVSCROLL) Press(message);
      message.Result = 0;
      return;
    }
    case WM_LBUTTONUP:
      // The release of a press of the skinned bars ends it and stays here:
      // the list box never saw the press, and its button-up would make a
      // simple box's list jump back to the chosen item or a drop-down list
      // take the item under the mouse for a choice. Any other release is
      // the list box's own.
      if (EndPress(true))
        message.Result = 0;
      else
        message.Result = CallOldProc(message);
      // A simple box's list lets go of the mouse; a drop-down list keeps it
      // while it is open (its capture closes it on a click outside).
      if (GetCapture() == Wnd && (SimpleBox || !IsWindowVisible(Wnd))) ReleaseCapture();
      return;
    // Tracking holds while the user chooses along the list; when it ends, the cache is marked
    // stale so the frame is drawn fresh.
    case kListStartTracking: Tracking = true; break;
    case kListEndTracking:
      Tracking = false;
      SkinData->BackgroundChanged = true;
      break;
    case WM_PRINT:
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      // Nothing is printed into a missing DC or for a hidden list, and the result is 0.
      if (dc == nullptr || !IsWindowVisible(Wnd)) {
        message.Result = 0;
        return;
      }
      // The frame picture is made before the list box prints, so the strips copied afterwards go
      // over the list box's own frame.
      PaintListFrame();
      message.Result = CallOldProc(message);
      // The printed items are framed three pixels deep, unless the user is
      // pressing a bar or choosing along the list.
      if (message.Msg == WM_PRINT && SendMessageW(Wnd, LB_GETCOUNT, 0, 0) >= 1 && !Tracking && !BarPressed() &&
          SkinData->CacheBitmap)
        CopyFrameFromCache(*SkinData->CacheBitmap, dc, 3);
      PaintNonClientScrollBars(this, Wnd, dc, -1);
      return;
    }
    case WM_WINDOWPOSCHANGED:
      TacComboBaseWnd::HandleMessage(message);
      // A move or a resize changes the bars' geometry, so the scroll information is read again.
      UpdateScrollInfo(true);
      return;
    default: break;
  }
  TacComboBaseWnd::HandleMessage(message);
}

// ---- Listed combo box

// The list box may be gone already: its handler then let go of it by itself,
// and nothing of the list box is touched here.
TacWWComboBoxWnd::~TacWWComboBoxWnd() { DetachScrollHook(nullptr, true, false, DropListHandler); }

// Each list box among the host's children gets a fresh skin state with the EDIT section and an
// edit handler, after the previous handler is detached. With several list boxes, only the last one
// stays skinned.
void TacWWComboBoxWnd::SkinDropList() {
  auto* container = dynamic_cast<TWinControl*>(SkinData->HostControl);
  if (container == nullptr) return;
  for (int i = 0; i < container->ControlCount(); ++i) {
    auto* list = dynamic_cast<TCustomListBox*>(container->Controls(i));
    if (list == nullptr) continue;
    // The handler of an earlier list (and its skin state) goes before the
    // state it points at is made anew.
    DetachScrollHook(nullptr, true, false, DropListHandler);
    DropListBox = list;
    // Assigning frees the previous state, after the detach above has let go of the handler that
    // used it.
    DropListSkinData = std::make_unique<TsCommonData>(list, true);
    if (SkinManager != nullptr) DropListSkinData->SetSkinManager(SkinManager);
    DropListSkinData->SetSkinSection("EDIT");
    RefreshEditHandler(*DropListSkinData, DropListHandler);
    // A handler that comes back already unhooked is deleted and made once more for the same state.
    if (DropListHandler != nullptr && DropListHandler->Unhooked) {
      TacScrollWnd* doomed = DropListHandler;
      DropListHandler = nullptr;
      delete doomed;
      RefreshEditHandler(*DropListSkinData, DropListHandler);
    }
  }
}

void TacWWComboBoxWnd::HandleMessage(TMessage& message) {
  // Static colour requests skip the combo box handler and go to the window's original procedure.
  if (message.Msg == WM_CTLCOLORSTATIC) {
    message.Result = CallOldProc(message);
    return;
  }
  TacComboBoxWnd::HandleMessage(message);
  // After the combo box has handled it, the creation of a child under a framework host sends the
  // handler to look for the list box and skin it.
  if (message.Msg == WM_PARENTNOTIFY && LOWORD(message.WParam) == WM_CREATE && !Unhooked && SkinData != nullptr &&
      SkinData->HostControl != nullptr)
    SkinDropList();
}

// ---- Virtual tree

TacVirtualTreeViewWnd::TacVirtualTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                             const std::string& section, bool repaint)
    : TacComboBaseWnd(window, skinData, manager, section, repaint) {
  UseOwnManager(*this);
}

TacVirtualTreeViewWnd::~TacVirtualTreeViewWnd() {
  // The tree must not keep calling a handler that is gone; once the tree
  // itself went (unhooked by its freeing) there is nothing to give back.
  if (!Unhooked) ReleaseHeaderEvents();
}

// The tree is the skin data's host control when that control is a TVirtualStringTree; every tree
// step below returns early on nullptr.
TVirtualStringTree* TacVirtualTreeViewWnd::Tree() const {
  return SkinData != nullptr ? dynamic_cast<TVirtualStringTree*>(SkinData->HostControl) : nullptr;
}

void TacVirtualTreeViewWnd::KeepOriginalColors() {
  TacComboBaseWnd::KeepOriginalColors();
  if (TVirtualStringTree* tree = Tree()) {
    savedOwnerDraw_ = (tree->Header().Options() & hoOwnerDraw) != 0;
    savedHeaderColor_ = tree->Header().Color();
    savedHeaderFontColor_ = tree->Header().Font().Color();
    // A published value is saved only when the tree has it; one it lacks keeps the member's
    // initial value. colorsKept_ later tells RestoreOriginalColors that there is something to give
    // back.
    for (size_t i = 0; i < savedVetColors_.size(); ++i)
      if (const TPublishedValue v = PublishedValue(*tree, "VETColors", kVetColorNames[i]); v.Ok())
        savedVetColors_[i] = TColor(v.Get());
    if (const TPublishedValue v = PublishedValue(*tree, "PaintInfoColumn", "Color"); v.Ok())
      savedInfoColor_ = TColor(v.Get());
    if (const TPublishedValue v = PublishedValue(*tree, "PaintInfoColumn", "Style"); v.Ok())
      savedInfoStyle_ = int(v.Get());
    if (HasProperty(*tree, "Themed")) savedThemed_ = GetOrdProperty(*tree, "Themed") != 0;
    colorsKept_ = true;
  }
}

void TacVirtualTreeViewWnd::ApplySkinColors() {
  TacComboBaseWnd::ApplySkinColors();
  TVirtualStringTree* tree = Tree();
  const TsSkinManager* manager = ManagerOf(*this);
  if (tree == nullptr || manager == nullptr) return;
  // The header events run inside the tree's own painting, but they are the
  // skin's: a part the skin fails to draw is reported to nobody.
  if (!tree->OnAdvancedHeaderDraw) {
    // Each event is taken only when the tree has none, and the own flag records it, so releasing
    // clears only the events this handler set.
    tree->OnAdvancedHeaderDraw = [this](TVTHeader*, THeaderPaintInfo& info, THeaderPaintElements elements) {
      RunBehindSkinBoundary(this, [&] { AdvancedHeaderDraw(info, elements); }, [] {});
    };
    ownsHeaderDraw_ = true;
  }
  if (!tree->OnHeaderDrawQueryElements) {
    tree->OnHeaderDrawQueryElements = [this](TVTHeader*, THeaderPaintInfo&, THeaderPaintElements& elements) {
      RunBehindSkinBoundary(this, [&] { QueryHeaderElements(elements); }, [&] { elements = 0; });
    };
    ownsHeaderQuery_ = true;
  }
  // An explorer-style tree writes its file and folder names in the tree's
  // text colour.
  if (SectionValid(manager, SkinData->SectionIndex)) {
    const TColor text = manager->SectionTable()[size_t(SkinData->SectionIndex)].FontColor[0];
    for (const char* name : kVetColorNames) PublishedValue(*tree, "VETColors", name).Set(text);
  }
  TVTHeader& header = tree->Header();
  header.SetOptions(header.Options() | hoOwnerDraw);
  const int global = manager->GlobalInfoIndex();
  const TPublishedValue infoColor = PublishedValue(*tree, "PaintInfoColumn", "Color");
  // Only when the tree publishes the info column's colour does the global info section colour it.
  // The same section then gives the header's background (HotColor) and font, the window is redrawn
  // with its frame, and Themed is switched off.
  if (infoColor.Ok() && SectionValid(manager, global)) {
    const TsGeneralData& info = manager->SectionTable()[size_t(global)];
    infoColor.Set(info.Color);
    PublishedValue(*tree, "PaintInfoColumn", "Style").Set(1);
    header.SetColor(info.HotColor);
    header.Font().SetColor(info.FontColor[0]);
    if (IsWindow(Wnd)) RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    if (HasProperty(*tree, "Themed")) SetOrdProperty(*tree, "Themed", 0);
  }
}

// A header event the application set itself is never cleared here; only the ones flagged as this
// handler's are.
void TacVirtualTreeViewWnd::ReleaseHeaderEvents() {
  TVirtualStringTree* tree = Tree();
  if (tree == nullptr) return;
  if (ownsHeaderDraw_) tree->OnAdvancedHeaderDraw = nullptr;
  if (ownsHeaderQuery_) tree->OnHeaderDrawQueryElements = nullptr;
  ownsHeaderDraw_ = ownsHeaderQuery_ = false;
}

void TacVirtualTreeViewWnd::RestoreOriginalColors() {
  TacComboBaseWnd::RestoreOriginalColors();
  TVirtualStringTree* tree = Tree();
  if (tree == nullptr) return;
  ReleaseHeaderEvents();
  if (!colorsKept_) return;
  TVTHeader& header = tree->Header();
  // The owner-draw bit goes back to what it was when the colours were kept, and the other header
  // bits stay as they are now.
  header.SetOptions(savedOwnerDraw_ ? header.Options() | hoOwnerDraw : header.Options() & ~unsigned(hoOwnerDraw));
  header.SetColor(savedHeaderColor_);
  header.Font().SetColor(savedHeaderFontColor_);
  for (size_t i = 0; i < savedVetColors_.size(); ++i)
    PublishedValue(*tree, "VETColors", kVetColorNames[i]).Set(savedVetColors_[i]);
  PublishedValue(*tree, "PaintInfoColumn", "Color").Set(savedInfoColor_);
  PublishedValue(*tree, "PaintInfoColumn", "Style").Set(savedInfoStyle_);
  if (HasProperty(*tree, "Themed")) SetOrdProperty(*tree, "Themed", savedThemed_ ? 1 : 0);
}

void TacVirtualTreeViewWnd::AdvancedHeaderDraw(THeaderPaintInfo& info, unsigned elements) {
  const TsSkinManager* manager = ManagerOf(*this);
  // A call with the background element paints only the column's face and returns. Any other call
  // writes the text, sort glyph and drop mark over what the DC already shows.
  if (TimerScrolling || manager == nullptr || SkinData == nullptr || info.TargetCanvas == nullptr) return;
  HDC dc = info.TargetCanvas->Handle();
  const RECT& paint = info.PaintRectangle;
  const int w = paint.right - paint.left, h = paint.bottom - paint.top;
  if (dc == nullptr || w <= 0 || h <= 0) return;
  if (info.Column == nullptr) {
    // The header beyond the last column.
    if (SectionValid(manager, SkinData->SectionIndex))
      FillRectSolid(dc, paint, manager->SectionTable()[size_t(SkinData->SectionIndex)].Color);
    return;
  }
  std::string name = "COLHEADER";
  // COLHEADER is used when the skin has it, else BUTTON; with neither, the face and text are
  // skipped.
  int section = manager->FindSectionIndex(name);
  if (!SectionValid(manager, section)) {
    name = "BUTTON";
    section = manager->FindSectionIndex(name);
  }
  // E.g. a pressed column takes state 2 and its text moves one pixel down and right; a hovered
  // column takes state 1.
  const int state = info.IsDownIndex ? 2 : info.IsHoverIndex ? 1 : 0;
  if ((elements & hpeBackground) != 0) {
    // The background call: the column's face over the tree's own skinned
    // picture (where the face lets it show), nothing over it yet.
    if (!SectionValid(manager, section)) return;
    // A stale or missing cache is rebuilt, so the face blends with the tree's current skinned
    // picture.
    if (SkinData->BackgroundChanged || !SkinData->CacheBitmap || SkinData->CacheBitmap->Empty()) {
      ReadHandlerGeometry(*this);
      PrepareHandlerCache(SkinData, Wnd, false);
    }
    const Bitmap32* cache = SkinData->CacheBitmap.get();
    const TColor behind = ResolveColor(manager->SectionTable()[size_t(section)].Color);
    Bitmap32 image;
    image.SetSize(w, h);
    TParentCacheRef parent{nullptr, 0, 0, behind, false};
    // The part of the cache under the paint rectangle becomes the backdrop; without a cache, the
    // section colour fills it.
    if (cache != nullptr && !cache->Empty()) {
      parent = MakeCacheInfo(cache, 0, 0);
      BlitRect(image, 0, 0, *cache, RectOfSize(paint.left, paint.top, w, h));
    } else {
      image.Fill(ColorToPixel(behind));
    }
    PaintSectionItem(section, name, parent, -1, -1, manager, image, {paint.left, paint.top}, image.Bounds(), state);
    DrawToDC(dc, paint.left, paint.top, image);
    return;
  }
  // Calls other than the background start from what the tree has already drawn on the DC.
  Bitmap32 image = CopyFromDC(dc, paint.left, paint.top, w, h);
  const std::wstring text = Utf8ToWide(info.Column->Text());
  auto write = [&](UINT format) {
    if (text.empty() || !SectionValid(manager, section)) return;
    TBitmapDCScope scope(image);
    if (!scope.Ok()) return;
    HGDIOBJ oldFont = SelectObject(scope.DC(), info.TargetCanvas->Font().Handle());
    RECT r = info.TextRectangle;
    OffsetRect(&r, -paint.left, -paint.top);
    if (state == 2) OffsetRect(&r, 1, 1);
    WriteSectionText(scope.DC(), text, IsWindowEnabled(Wnd) != FALSE, manager, state != 0 ? 1 : 0, section,
                     format | DT_NOPREFIX, r);
    SelectObject(scope.DC(), oldFont);
    scope.Commit(image);
  };
  // With no drop mark asked for, the text goes on before the glyph. Otherwise it is written last,
  // over the glyph, and wraps when the column wraps its caption.
  if ((elements & hpeText) != 0 && (elements & hpeDropMark) == 0)
    write(DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  if ((elements & hpeSortGlyph) != 0 && info.ShowSortGlyph) {
    // Ascending shows the arrow pointing down, as the list view's header does.
    TVirtualStringTree* tree = Tree();
    const bool ascending = tree == nullptr || tree->Header().SortDirection() == TSortDirection::sdAscending;
    const char* arrow = ascending ? "SCROLLBTNBOTTOM" : "SCROLLBTNTOP";
    const int glyph = manager->FindMaskIndex(manager->FindSectionIndex(arrow), arrow, "GLYPHMASK");
    if (manager->IsValidMaskIndex(glyph)) {
      const TsMaskData& mask = manager->MaskTable()[size_t(glyph)];
      // The frame index is limited to the mask's frame count, so a one-frame glyph always uses
      // frame 0; the glyph is centred vertically in the cell.
      const int frames = std::max(1, int(mask.ImageCount));
      PaintMaskStateFrame(image, info.SortGlyphPos - paint.left, (h - MaskImageHeight(mask)) / 2,
                          std::min(state, frames - 1), MakeCacheInfo(&image, 0, 0), mask, 1);
    }
  }
  if ((elements & hpeDropMark) != 0)
    write(DT_END_ELLIPSIS | DT_VCENTER |
          ((info.Column->Options() & coWrapCaption) != 0 ? UINT(DT_WORDBREAK) : UINT(DT_SINGLELINE)));
  DrawToDC(dc, paint.left, paint.top, image);
}

void TacVirtualTreeViewWnd::HandleMessage(TMessage& message) {
  // Without a tree behind it, the handler acts as the base handler does.
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active() || Tree() == nullptr) {
    TacComboBaseWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: {
      // A hidden tree leaves the non-client paint to the base handler.
      if (!IsWindowVisible(Wnd)) break;
      ReadHandlerGeometry(*this);
      // While the skin data is updating, the frame is not painted at all.
      if (SkinData->IsUpdating()) return;
      if (SkinData->BackgroundChanged) {
        if (!ColorsApplied) ApplySkinColors();
        PrepareHandlerCache(SkinData, Wnd, false);
      }
      FillMaskCornersFromParent(SkinData, 0, *this);
      HDC dc = GetWindowDC(Wnd);
      if (dc == nullptr) return;
      const int saved = SaveDC(dc);
      if (SkinData->CacheBitmap && LeftEdge > 0) CopyFrameFromCache(*SkinData->CacheBitmap, dc, LeftEdge);
      // The tree draws its header into the window's frame itself.
      TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(dc), 0, 0};
      CallOldProc(print);
      PaintNonClientScrollBars(this, Wnd, dc, -1);
      RestoreDC(dc, saved);
      ReleaseDC(Wnd, dc);
      message.Result = 0;
      return;
    }
    case WM_PRINT: {
      // The rows lie below the header, which the tree keeps in its frame:
      // they are printed there, then the tree prints its frame and header,
      // and the skin's frame and bars go over that.
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      TVirtualStringTree* tree = Tree();
      if (dc == nullptr || tree == nullptr) break;
      ReadHandlerGeometry(*this);
      SkinData->PaintLocked = false;
      if (SkinData->BackgroundChanged || !SkinData->CacheBitmap) {
        if (!ColorsApplied) ApplySkinColors();
        PrepareHandlerCache(SkinData, Wnd, false);
      }
      TVTHeader& header = tree->Header();
      // E.g. a LeftEdge of 2 and a visible 20-high header put the rows' origin 2 pixels in and 22
      // down.
      const int top = LeftEdge + ((header.Options() & hoVisible) != 0 ? header.Height() : 0);
      const int saved = SaveDC(dc);
      POINT origin{};
      GetViewportOrgEx(dc, &origin);
      SetViewportOrgEx(dc, origin.x + LeftEdge, origin.y + top, nullptr);
      TMessage rows{WM_PRINTCLIENT, message.WParam, 0, 0};
      CallOldProc(rows);
      RestoreDC(dc, saved);
      CallOldProc(message);
      FillMaskCornersFromParent(SkinData, 0, *this);
      if (SkinData->CacheBitmap && LeftEdge > 0) CopyFrameFromCache(*SkinData->CacheBitmap, dc, LeftEdge);
      PaintNonClientScrollBars(this, Wnd, dc, -1);
      message.Result = 0;
      return;
    }
    default: break;
  }
  TacComboBaseWnd::HandleMessage(message);
}

// ---- Makers

TacMainWnd* MakeComboBoxWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // A missing or destroyed window gets no handler, only nullptr.
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacComboBoxWnd>(window, skinData, manager, section.empty() ? "COMBOBOX" : section, true);
}

TacMainWnd* MakeVirtualTreeViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager,
                                   const std::string& section) {
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacVirtualTreeViewWnd>(window, skinData, manager, section.empty() ? "EDIT" : section,
                                                   true);
}

}  // namespace lv
