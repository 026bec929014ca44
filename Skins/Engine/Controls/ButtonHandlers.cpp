/*
 * Paints push-button windows from the skin: TacBtnWnd serves any button window, TacButtonWnd adds
 * a framework button's image list, and TacBitBtnWnd adds a bitmap button's glyph or a bare
 * window's bitmap. For each paint the handler reads the window's geometry, draws the section for
 * the current state into SkinData's cache, then the caption, the focus dots and the glyph, fades
 * the result when disabled, and copies the cache to the device context. The placement arithmetic
 * comes from ButtonGeometry, and the subclasses supply their own glyph size, caption width,
 * caption rectangle and glyph painting. HandleMessage keeps the system button from drawing and
 * tracks the hovered window through the default skin manager.
 */
#include "ButtonHandlers.h"

#include <algorithm>

#include "AlphaGraph.h"
#include "AlphaImageList.h"
#include "BitmapUtils.h"
#include "ButtonGeometry.h"
#include "ControlTree.h"
#include "DibCanvas.h"
#include "FormAnimations.h"
#include "GlowWindows.h"
#include "HandlerFactories.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinTextGdi.h"
#include "StdCtrls.h"
#include "ToolGlyphs.h"

namespace lv {

namespace {

// The section's record, or nullptr.
const TsGeneralData* SectionOf(const TsSkinManager* manager, int index) {
  // A negative or out-of-range SectionIndex (-1 before the indexes are resolved) yields nullptr
  // instead of indexing past the table.
  if (manager == nullptr || index < 0 || static_cast<size_t>(index) >= manager->SectionTable().size()) return nullptr;
  return &manager->SectionTable()[static_cast<size_t>(index)];
}

// A memory device context holding a font, for measuring text.
class TMeasureDC {
public:
  // The previous object is kept so the font can be deselected before DeleteDC; a null font leaves
  // the context's default font in place.
  explicit TMeasureDC(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ != nullptr && font != nullptr) old_ = SelectObject(dc_, font);
  }
  ~TMeasureDC() {
    if (dc_ == nullptr) return;
    if (old_ != nullptr) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  TMeasureDC(const TMeasureDC&) = delete;
  TMeasureDC& operator=(const TMeasureDC&) = delete;
  HDC Get() const { return dc_; }

private:
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Every third pixel of the rectangle's outline black, the pixel before it in
// the button face colour.
void DrawDottedFrameInto(Bitmap32& bitmap, const PixelRect& rect) {
  const std::uint32_t face = ColorToPixel(ResolveColor(clBtnFace)) | 0xFF000000u;
  const std::uint32_t black = MakePixel(0, 0, 0, 255);
  // n counts every position on the outline, clipped ones too, so the pattern stays aligned:
  // positions 2, 5, 8… turn black, 1, 4, 7… get the face colour, and 0, 3, 6… are left untouched.
  int n = 0;
  auto dot = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height()) {
      if (n % 3 == 2) bitmap.SetPixel(x, y, black);
      else if (n % 3 == 1) bitmap.SetPixel(x, y, face);
    }
    ++n;
  };
  // The walk goes clockwise, taking each corner once: for a 4x3 rectangle that is 4 + 2 + 3 + 1 =
  // 10 positions.
  if (rect.IsEmpty()) return;
  for (int x = rect.Left; x < rect.Right; ++x) dot(x, rect.Top);
  for (int y = rect.Top + 1; y < rect.Bottom; ++y) dot(rect.Right - 1, y);
  for (int x = rect.Right - 2; x >= rect.Left; --x) dot(x, rect.Bottom - 1);
  for (int y = rect.Bottom - 2; y > rect.Top; --y) dot(rect.Left, y);
}

// The pixels of a button's bitmap. A 32-bit DIB section is read where it
// lies (its owner may hold it selected into a context of its own); any other
// bitmap through a memory context.
Bitmap32 GlyphPicture(HBITMAP glyph, SIZE size) {
  DIBSECTION dib{};
  // GetObjectW returns the size of a DIBSECTION only for a DIB section, so any other bitmap goes
  // through the memory-context copy below.
  if (GetObjectW(glyph, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBits != nullptr &&
      dib.dsBm.bmBitsPixel == 32) {
    Bitmap32 picture(size.cx, size.cy);
    const auto* bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
    // A positive biHeight means the rows are stored bottom-up, so row y is read from row cy-1-y,
    // stepping by the padded stride bmWidthBytes.
    const bool bottomUp = dib.dsBmih.biHeight > 0;
    for (int y = 0; y < size.cy; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          bits + static_cast<size_t>(bottomUp ? size.cy - 1 - y : y) * static_cast<size_t>(dib.dsBm.bmWidthBytes));
      for (int x = 0; x < size.cx; ++x) picture.SetPixel(x, y, row[x] | 0xFF000000u);
    }
    return picture;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return {};
  HGDIOBJ old = SelectObject(dc, glyph);
  // SelectObject fails while the bitmap is selected into another context, and the picture then
  // stays empty.
  Bitmap32 picture = old != nullptr ? CopyFromDC(dc, 0, 0, size.cx, size.cy) : Bitmap32();
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return picture;
}

PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRect(const PixelRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

// ---- TacBtnWnd

TacBtnWnd::TacBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                     bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {
  // A handler created without a section falls back to the skin's "BUTTON" section.
  if (SkinData->SkinSection().empty()) SkinData->SetSkinSection("BUTTON");
}

std::wstring TacBtnWnd::CaptionText() const {
  const int length = Wnd != nullptr ? GetWindowTextLengthW(Wnd) : 0;
  if (length <= 0) return {};
  // One extra character for the terminating null that GetWindowTextW writes; the string is then
  // cut to the count actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(Wnd, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return text;
}

// Stores the window rectangle, size, parent and position inside the parent's client area;
// PaintButton needs PosInParent to find the button's place in the parent's cached picture. If
// GetWindowRect fails, the previous values stay.
void TacBtnWnd::ReadGeometry() {
  if (Wnd == nullptr || !GetWindowRect(Wnd, &WindowRect)) return;
  WindowSize = {WindowRect.right - WindowRect.left, WindowRect.bottom - WindowRect.top};
  ParentWnd = GetParent(Wnd);
  POINT at{WindowRect.left, WindowRect.top};
  // Without a parent, PosInParent keeps the screen position and ParentRect is left unchanged.
  if (ParentWnd != nullptr) {
    ScreenToClient(ParentWnd, &at);
    GetWindowRect(ParentWnd, &ParentRect);
  }
  PosInParent = at;
}

HFONT TacBtnWnd::CaptionFont() const {
  // WM_GETFONT returns null while the button draws with the system font; the stock GUI font is
  // used instead for both measuring and drawing.
  auto font = reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0));
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool TacBtnWnd::IsPressed() const { return (SendMessageW(Wnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

int TacBtnWnd::GetState() {
  TButtonStateInput in;
  in.Pressed = IsPressed();
  // Any glow windows are closed as soon as the button is seen pressed.
  if (in.Pressed) CloseAllGlows();
  in.Enabled = IsWindowEnabled(Wnd) != FALSE;
  const TsSkinManager* manager = TsSkinManager::Default();
  // Focused covers keyboard focus and being the default manager's hovered window; the default test
  // takes the framework path when SkinData has a HostControl.
  in.Focused = GetFocus() == Wnd || (manager != nullptr && manager->HoveredWnd() == Wnd);
  in.IsDefault = ButtonIsDefault(static_cast<std::uint32_t>(GetWindowLongW(Wnd, GWL_STYLE)),
                                 SkinData->HostControl != nullptr);
  return ButtonStateIndex(in);
}

unsigned TacBtnWnd::CaptionFormat() const {
  return ButtonCaptionFormat(static_cast<std::uint32_t>(GetWindowLongW(Wnd, GWL_EXSTYLE)));
}

int TacBtnWnd::GetMaxCaptionWidth() {
  // Example: a 75-wide button without a glyph measures its caption up to 73 pixels wide.
  return ButtonMaxCaptionWidth(Width(), GetGlyphSize().cx, CaptionText().empty());
}

SIZE TacBtnWnd::GetCaptionSize() {
  const std::wstring text = CaptionText();
  if (text.empty()) return {0, 0};
  TMeasureDC dc(CaptionFont());
  RECT r{0, 0, GetMaxCaptionWidth(), 0};
  // The caption is measured with its drawing format plus btfCalcRect, so the size matches what
  // DrawCaptionText draws; the max width is where word breaking wraps it. If the context cannot be
  // made, r stays empty and the size is 0x0.
  if (dc.Get() != nullptr) DrawTextToDC(dc.Get(), text, r, CaptionFormat() | btfCalcRect);
  return {std::max(0L, r.right - r.left), std::max(0L, r.bottom - r.top)};
}

RECT TacBtnWnd::GetCaptionRect() {
  const SIZE size = GetCaptionSize();
  return ToRect(ButtonCaptionRect(Width(), Height(), size.cx, size.cy, IsPressed()));
}

void TacBtnWnd::DrawCaptionText(const RECT& rect, unsigned format) {
  Bitmap32* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr) return;
  // Colour comes from the section's first FontColor, or the system button text colour when there
  // is no section; GetState() != 0 tells the text effects whether the button is in a non-normal
  // state.
  const TsSkinManager* manager = SkinManager != nullptr ? SkinManager : SkinData->GetSkinManager();
  const TsGeneralData* section = SectionOf(manager, SkinData->SectionIndex);
  const TColor color = section != nullptr ? section->FontColor[0] : ResolveColor(clBtnText);
  DrawTextWithSectionEffects(*cache, CaptionText(), true, manager, GetState() != 0, SkinData->SectionIndex, format,
                             ToPixelRect(rect), CaptionFont(), color);
}

void TacBtnWnd::PaintCaption() {
  RECT rect = GetCaptionRect();
  DrawCaptionText(rect, CaptionFormat());
  const TsSkinManager* manager = SkinManager != nullptr ? SkinManager : SkinData->GetSkinManager();
  const TsGeneralData* section = SectionOf(manager, SkinData->SectionIndex);
  // The dots need all of: an enabled window, BST_FOCUS in the button state, a non-empty caption,
  // the section's ShowFocus and a cache. They go one pixel outside the caption and are drawn after
  // it, so they lie on top.
  if (IsWindowEnabled(Wnd) && (SendMessageW(Wnd, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0 && !CaptionText().empty() &&
      section != nullptr && section->ShowFocus && SkinData->CacheBitmap) {
    InflateRect(&rect, 1, 1);
    DrawDottedFrameInto(*SkinData->CacheBitmap, ToPixelRect(rect));
  }
}

void TacBtnWnd::PaintButton() {
  // Geometry is read first because the size and PosInParent decide the cache size and the piece of
  // the parent's picture behind the button.
  ReadGeometry();
  const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  const int w = std::max(0, Width()), h = std::max(0, Height());
  if (cache.Width() != w || cache.Height() != h) cache.SetSize(w, h);
  // A window of zero width or height only has its cache resized and is not painted.
  if (w == 0 || h == 0) return;
  // Section indexes are resolved on the first paint that finds them unset.
  if (SkinData->SectionIndex < 0) SkinData->UpdateSkinIndexes();
  PaintControlItem(*SkinData, parent, GetState(), cache, PosInParent.x, PosInParent.y, {0, 0, w, h}, true);
  PaintCaption();
  PaintGlyph();
  // The fade runs last so it covers the background, caption and glyph alike; it blends with factor
  // 0.4 toward the parent's cached pixels at the button's place when that picture is ready, else
  // toward the parent's fill colour, leaving KeyPixel pixels alone.
  if (!IsWindowEnabled(Wnd)) {
    // Faded toward what lies behind the button.
    if (parent.Ready && parent.Bitmap != nullptr)
      BlendRectExceptKey(cache, 0, 0, KeyPixel, 0.4,
                         RectOfSize(PosInParent.x + parent.X, PosInParent.y + parent.Y, w, h), *parent.Bitmap);
    else
      MixColorExceptKey(cache, parent.FillColor, 0.4);
  }
  // Cleared once the cache matches the button's current look.
  SkinData->BackgroundChanged = false;
}

void TacBtnWnd::PaintWindow(HDC dc) {
  ReadGeometry();
  PAINTSTRUCT ps{};
  // BeginPaint is paired with EndPaint on every path, including a skipped paint and a throw from
  // PaintButton, so the update region is validated and WM_PAINT is not sent again for it.
  HDC painting = BeginPaint(Wnd, &ps);
  // Printing (a target context given, or the printing state bit) paints even while an animation
  // runs.
  const bool printing = SkinData->PrintTargetDC != nullptr || (SkinData->StateBits & sbPrinting) != 0;
  // A paint held back while updating is noted, so that the end of the update
  // repaints the button (SkinCmdRepaintAfterUpdate).
  if (!AnimationInProgress || printing) SkinData->PaintLocked = SkinData->IsUpdating() && !AnimationInProgress;
  if ((!AnimationInProgress || printing) && !SkinData->PaintLocked) {
    // The target is the caller's context, else the BeginPaint context, else a window context
    // fetched here and released on both the normal and the exception path.
    HDC target = dc != nullptr ? dc : painting;
    const bool own = target == nullptr;
    if (own) target = GetDC(Wnd);
    try {
      SkinData->BackgroundChanged = true;
      PaintButton();
      if (target != nullptr && SkinData->CacheBitmap) DrawToDC(target, 0, 0, *SkinData->CacheBitmap);
    } catch (...) {
      if (own && target != nullptr) ReleaseDC(Wnd, target);
      EndPaint(Wnd, &ps);
      throw;
    }
    if (own && target != nullptr) ReleaseDC(Wnd, target);
  }
  EndPaint(Wnd, &ps);
}

// RDW_UPDATENOW paints at once, so the new state is on screen before the caller goes on.
void TacBtnWnd::Repaint() { RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// A picture that cannot be made (a window too large for a cache, no memory)
// stays at the boundary of the handler (TacMainWnd), which reports nothing;
// the paint that failed has been validated by then, so it is not asked for
// again and again. What the button's own procedure throws (the program's
// click handler) goes on to the program as it would without the skin.
void TacBtnWnd::HandleMessage(TMessage& message) {
  // Hover is kept by the default manager, which can be a different object from this handler's
  // SkinManager.
  TsSkinManager* hoverManager = TsSkinManager::Default();
  const bool skinned = SkinData != nullptr && SkinManager != nullptr && SkinManager->Active();
  // With no active skin, or once unhooked, every message goes to the base handler unchanged.
  if (!skinned || Unhooked) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  // Skin commands arrive as the registered skin message, with the command in the high word of
  // wParam.
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdMouseEnter:
        // The enter command counts only when the manager already names this window as hovered and
        // the cursor is really inside; otherwise it returns without reaching the base handler.
        if (!SkinData->Hovered && hoverManager != nullptr && hoverManager->HoveredWnd() == Wnd) {
          POINT cursor{};
          RECT r{};
          GetCursorPos(&cursor);
          GetWindowRect(Wnd, &r);
          if (!PtInRect(&r, cursor)) return;
          SkinData->Hovered = true;
          SkinData->BackgroundChanged = true;
          SkinData->PaintLocked = false;
          Repaint();
          SkinData->UpdateGlow(false, Wnd);
        }
        break;
      case SkinCmdMouseLeave:
        // Glows are closed before the repaint, so none is left showing over the normal look.
        if (SkinData->Hovered) {
          CloseAllGlows();
          SkinData->Hovered = false;
          SkinData->BackgroundChanged = true;
          Repaint();
        }
        break;
      default: break;
    }
    TacMainWnd::HandleMessage(message);
    return;
  }
  // Messages the system's button answers by painting at once: its painting
  // is held back and the skin paints instead.
  auto withoutSystemPaint = [&](auto&& work) {
    // Redraw is turned off for the length of work and back on in the destructor, also when work
    // throws, so the system button's own immediate drawing is held back.
    struct TRedrawOff {
      HWND Window;
      explicit TRedrawOff(HWND window) : Window(window) { SendMessageW(Window, WM_SETREDRAW, 0, 0); }
      ~TRedrawOff() { SendMessageW(Window, WM_SETREDRAW, 1, 0); }
      TRedrawOff(const TRedrawOff&) = delete;
      TRedrawOff& operator=(const TRedrawOff&) = delete;
    } off(Wnd);
    work();
  };
  switch (message.Msg) {
    case WM_PAINT:
      // An invisible window is painted here only while printing; otherwise WM_PAINT goes on to the
      // base handler.
      if (IsWindowVisible(Wnd) || (SkinData->StateBits & sbPrinting) != 0) {
        // Skin colours are applied once, on the first paint that finds them unapplied.
        if (!ColorsApplied) ApplySkinColors();
        PaintWindow(reinterpret_cast<HDC>(message.WParam));
        message.Result = 0;
        return;
      }
      break;
    case WM_PRINT:
      // WM_PRINT repaints the cache whether or not the window is visible, and copies it only when
      // wParam carries a context.
      if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
      SkinData->BackgroundChanged = true;
      PaintButton();
      if (message.WParam != 0) DrawToDC(reinterpret_cast<HDC>(message.WParam), 0, 0, *SkinData->CacheBitmap);
      message.Result = 0;
      return;
    case WM_ERASEBKGND:
    case WM_NCPAINT:
    // Answered with 1 and not passed on, so the system's erasing, frame and UI-state drawing do
    // not run over the skin.
    case WM_UPDATEUISTATE: message.Result = 1; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (IsWindowEnabled(Wnd)) {
        withoutSystemPaint([&] { TacMainWnd::HandleMessage(message); });
        // The base handler can unhook this handler while it runs; the method stops here when it
        // has.
        if (Unhooked) return;
        SkinData->HasFocus = message.Msg == WM_SETFOCUS;
        SkinData->BackgroundChanged = true;
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
        return;
      }
      break;
    case WM_ENABLE:
    case WM_SETTEXT:
      if (IsWindowVisible(Wnd)) {
        withoutSystemPaint([&] { TacMainWnd::HandleMessage(message); });
        if (Unhooked) return;
        SkinData->BackgroundChanged = true;
        Repaint();
        return;
      }
      break;
    case BM_SETSTATE:
      if (IsWindowVisible(Wnd)) {
        // BM_SETSTATE goes straight to the button's own procedure rather than through the base
        // handler, and its result is kept as the message's result.
        withoutSystemPaint([&] { message.Result = CallOldProc(message); });
        SkinData->BackgroundChanged = true;
        Repaint();
        return;
      }
      break;
    case WM_MOVE:
      // Only a translucent section (Transparency, or HotTransparency while active) shows the
      // parent through it, so only then does a move need a repaint.
      if (const TsGeneralData* section = SectionOf(SkinManager, SkinData->SectionIndex);
          section != nullptr &&
          (section->Transparency > 0 || (section->HotTransparency > 0 && SkinData->IsActiveState()))) {
        SkinData->BackgroundChanged = true;
        Repaint();
      }
      break;
    case WM_MOUSEHOVER:
      // Hover becomes a skin command to this window, handled by the SkinCmdMouseEnter branch
      // above.
      SendSkinCommandToWnd(Wnd, SkinCmdMouseEnter, reinterpret_cast<LPARAM>(SkinManager));
      break;
    case WM_MOUSELEAVE:
      if (hoverManager != nullptr && hoverManager->HoveredWnd() == Wnd) hoverManager->SetHoveredControl(nullptr);
      break;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  // After the base handler has run, the hovered window is matched to the cursor, tested against
  // the window rectangle in screen coordinates.
  if (message.Msg == WM_MOUSEMOVE && !Unhooked && hoverManager != nullptr && IsWindowEnabled(Wnd)) {
    POINT cursor{};
    RECT r{};
    GetCursorPos(&cursor);
    GetWindowRect(Wnd, &r);
    const bool inside = PtInRect(&r, cursor) != FALSE;
    // A bare window (a dialog's button) has no framework control asking for
    // WM_MOUSELEAVE: without asking, it would stay hot after the mouse left.
    if (inside && SkinData->HostControl == nullptr) {
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Wnd, 0};
      TrackMouseEvent(&track);
    }
    if (inside && hoverManager->HoveredWnd() != Wnd)
      hoverManager->SetHoveredControl(Wnd);
    else if (!inside && hoverManager->HoveredWnd() == Wnd)
      hoverManager->SetHoveredControl(nullptr);
  }
}

// ---- TacButtonWnd

TacButtonWnd::TacButtonWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                           bool repaint)
    : TacBtnWnd(window, skinData, manager, section, repaint) {
  // Button is the host control as given; FrameworkButton casts it and returns nullptr for a bare
  // window or a host that is not a TButton.
  Button = SkinData->HostControl;
}

TButton* TacButtonWnd::FrameworkButton() const { return dynamic_cast<TButton*>(Button); }

namespace {

// The button's image list while its ImageIndex lies inside it, else nullptr.
TCustomImageList* ShownImages(const TButton* button) {
  // An ImageIndex outside 0..Count-1 counts as having no images, so the glyph size is 0x0 and the
  // caption is centred both ways.
  TCustomImageList* images = button != nullptr ? button->Images() : nullptr;
  if (images == nullptr || button->ImageIndex() < 0 || button->ImageIndex() >= images->Count()) return nullptr;
  return images;
}

}  // namespace

bool TacButtonWnd::HasImages() const { return ShownImages(FrameworkButton()) != nullptr; }

SIZE TacButtonWnd::GetGlyphSize() {
  const TCustomImageList* images = ShownImages(FrameworkButton());
  if (images == nullptr) return {0, 0};
  return {images->Width(), images->Height()};
}

// Returns -1 without a framework button or image list; otherwise the state's index, falling back
// to ImageIndex when the chosen one lies outside the list.
int TacButtonWnd::GetImageIndex() {
  const TButton* button = FrameworkButton();
  if (button == nullptr || button->Images() == nullptr) return -1;
  TButtonImageIndexes indexes;
  indexes.Normal = button->ImageIndex();
  indexes.Hot = button->HotImageIndex();
  indexes.Pressed = button->PressedImageIndex();
  indexes.Selected = button->SelectedImageIndex();
  indexes.Disabled = button->DisabledImageIndex();
  TButtonImageState state;
  state.Enabled = IsWindowEnabled(Wnd) != FALSE;
  state.Pressed = IsPressed();
  state.Focused = GetFocus() == Wnd;
  state.StateIndex = GetState();
  return ButtonImageIndex(indexes, button->Images()->Count(), state);
}

// The framework button supplies its own Width, Height, margins and alignment; a bare window gets
// its window size, zero margins and biaLeft. Pressed means state 2.
TButtonImagePlace TacButtonWnd::ImagePlace() {
  TButtonImagePlace place;
  const TButton* button = FrameworkButton();
  if (button != nullptr) {
    place.Width = button->Width();
    place.Height = button->Height();
    const TImageMargins& margins = button->ImageMargins();
    place.MarginLeft = margins.Left, place.MarginTop = margins.Top;
    place.MarginRight = margins.Right, place.MarginBottom = margins.Bottom;
    place.Alignment = static_cast<TButtonImageAlignment>(button->ImageAlignment());
  } else {
    place.Width = Width(), place.Height = Height();
  }
  place.HasImages = HasImages();
  const SIZE image = GetGlyphSize();
  place.ImageWidth = image.cx, place.ImageHeight = image.cy;
  place.Pressed = GetState() == 2;
  return place;
}

RECT TacButtonWnd::GetImageRect() { return ToRect(ButtonImageRect(ImagePlace())); }

RECT TacButtonWnd::GetCaptionRect() {
  const SIZE caption = GetCaptionSize();
  return ToRect(ButtonImageCaptionRect(ImagePlace(), caption.cx, caption.cy));
}

void TacButtonWnd::PaintGlyph() {
  TCustomImageList* shown = ShownImages(FrameworkButton());
  if (shown == nullptr || !SkinData->CacheBitmap) return;
  TCustomImageList& images = *shown;
  Bitmap32& cache = *SkinData->CacheBitmap;
  const RECT place = GetImageRect();
  const int index = GetImageIndex();
  // An alpha image list draws straight into the cache; any other list draws through a DIB made
  // from the cache, with a canvas on its context that is detached before the pixels are copied
  // back.
  if (auto* alpha = dynamic_cast<TsAlphaImageList*>(&images)) {
    alpha->DrawItemToBitmap(cache, place.left, place.top, index);
    return;
  }
  TDibCanvas dib(cache);
  if (dib.DC() == nullptr) return;
  TCanvas canvas;
  canvas.SetHandle(dib.DC());
  images.Draw(canvas, place.left, place.top, index, true);
  canvas.SetHandle(nullptr);
  dib.CopyBack(cache);
}

// ---- TacBitBtnWnd

TacBitBtnWnd::TacBitBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                           bool repaint)
    : TacBtnWnd(window, skinData, manager, section, repaint) {}

// A framework bitmap button's own glyph; a bare window's bitmap.
HBITMAP TacBitBtnWnd::Glyph() const {
  // An empty framework glyph counts as none; a bare window is asked for its bitmap with
  // BM_GETIMAGE.
  if (TBitBtn* framework = FrameworkButton()) return framework->Glyph().Empty() ? nullptr : framework->Glyph().Handle();
  return reinterpret_cast<HBITMAP>(SendMessageW(Wnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

TBitBtn* TacBitBtnWnd::FrameworkButton() const {
  return dynamic_cast<TBitBtn*>(SkinData != nullptr ? SkinData->HostControl : nullptr);
}

namespace {

TButtonLayout LayoutOf(const TBitBtn& button) { return static_cast<TButtonLayout>(button.Layout()); }

// A framework glyph's pixels: with its own alpha (a 32-bit glyph), or as
// opaque colours.
Bitmap32 FrameworkGlyphPicture(TBitmap& glyph, bool keepAlpha) {
  Bitmap32 picture = FromTBitmap(glyph);
  // Opaque mode sets the top byte of each pixel to 0xFF; PixelFormat records which of the two
  // modes was used.
  if (!keepAlpha)
    for (int y = 0; y < picture.Height(); ++y) {
      std::uint32_t* row = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x) row[x] |= 0xFF000000u;
    }
  picture.PixelFormat = keepAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  return picture;
}

}  // namespace

SIZE TacBitBtnWnd::GetGlyphSize() {
  if (TBitBtn* framework = FrameworkButton()) {
    TBitmap& glyph = framework->Glyph();
    if (glyph.Empty()) return {0, 0};
    // One strip image is the glyph's width divided by NumGlyphs (at least 1): a 64x16 glyph of 4
    // images gives 16x16.
    return {glyph.Width() / std::max(1, framework->NumGlyphs()), glyph.Height()};
  }
  // The bitmap's own size (its "dimension" is only what someone set).
  BITMAP info{};
  HBITMAP glyph = Glyph();
  if (glyph == nullptr || GetObjectW(glyph, sizeof(info), &info) == 0) return {0, 0};
  // bmHeight is negative for a top-down DIB, hence the absolute value.
  return {info.bmWidth, std::abs(info.bmHeight)};
}

int TacBitBtnWnd::GetMaxCaptionWidth() {
  TBitBtn* framework = FrameworkButton();
  // A bare window keeps the base limit; a framework button takes off its margins and a glyph
  // beside the caption.
  if (framework == nullptr) return TacBtnWnd::GetMaxCaptionWidth();
  const SIZE glyph = GetGlyphSize();
  return BitBtnMaxCaptionWidth(Width(), framework->Margin(), framework->Spacing(), LayoutOf(*framework), glyph.cx,
                               glyph.cy, CaptionText().empty());
}

RECT TacBitBtnWnd::GetCaptionRect() {
  TBitBtn* framework = FrameworkButton();
  // A bare window: the base's centred caption shifted right by half the glyph plus one, 9 pixels
  // for a 16-wide glyph.
  if (framework == nullptr)
    return ToRect(BareGlyphCaptionRect(ToPixelRect(TacBtnWnd::GetCaptionRect()), GetGlyphSize().cx));
  const SIZE glyph = GetGlyphSize(), caption = GetCaptionSize();
  TBitBtnPlace place;
  place.Width = Width(), place.Height = Height();
  place.GlyphWidth = glyph.cx, place.GlyphHeight = glyph.cy;
  place.CaptionWidth = caption.cx, place.CaptionHeight = caption.cy;
  place.Layout = LayoutOf(*framework);
  place.Pressed = GetState() == 2;
  return ToRect(BitBtnCaptionRect(place));
}

RECT TacBitBtnWnd::GetGlyphRect() {
  const SIZE glyph = GetGlyphSize();
  TBitBtn* framework = FrameworkButton();
  if (framework == nullptr)
    return ToRect(BareGlyphRect(ToPixelRect(GetCaptionRect()), Height(), glyph.cx, glyph.cy, IsPressed()));
  const SIZE caption = GetCaptionSize();
  TBitBtnPlace place;
  place.Width = Width(), place.Height = Height();
  place.GlyphWidth = glyph.cx, place.GlyphHeight = glyph.cy;
  place.CaptionWidth = caption.cx, place.CaptionHeight = caption.cy;
  place.EmptyCaption = CaptionText().empty();
  place.Spacing = framework->Spacing();
  place.Layout = LayoutOf(*framework);
  place.Pressed = GetState() == 2;
  return ToRect(BitBtnGlyphRect(place));
}

void TacBitBtnWnd::PaintGlyph() {
  const SIZE size = GetGlyphSize();
  if (size.cx <= 0 || size.cy <= 0 || !SkinData->CacheBitmap) return;
  Bitmap32& cache = *SkinData->CacheBitmap;
  const PixelRect rect = ToPixelRect(GetGlyphRect());
  TStateGlyphStyle style;
  style.Enabled = IsWindowEnabled(Wnd) != FALSE;
  if (TBitBtn* framework = FrameworkButton()) {
    // The framework's bitmaps are device-independent already.
    TBitmap& glyph = framework->Glyph();
    if (glyph.Empty()) return;
    // A single 32-bit glyph is alpha-blended as it is, with no disabled or pressed look applied.
    if (framework->NumGlyphs() == 1 && glyph.PixelFormat() == TBitmap::TPixelFormat::pf32bit) {
      const Bitmap32 picture = FrameworkGlyphPicture(glyph, true);
      BlendAlphaBitmap(RectOfSize(rect.Left, rect.Top, picture.Width(), picture.Height()), picture.Bounds(), cache,
                       false, TParentCacheRef{}, picture);
      return;
    }
    // The strip's image for the button's state, drawn as it is (the
    // disabled image is the disabled look); a single image is drawn in the
    // disabled look when the button is disabled.
    const Bitmap32 strip = FrameworkGlyphPicture(glyph, false);
    const int state = GetState();
    const int image = BitBtnGlyphImage(framework->NumGlyphs(), style.Enabled, state == 2);
    // Copies the columns of the chosen image: with 16-wide images, image 1 starts at x = 16 of the
    // strip.
    Bitmap32 picture(size.cx, size.cy);
    for (int y = 0; y < size.cy; ++y)
      for (int x = 0; x < size.cx; ++x) picture.SetPixel(x, y, strip.Pixel(image * size.cx + x, y));
    style.Enabled = style.Enabled || framework->NumGlyphs() > 1;
    DrawStateGlyph(picture, cache, rect, state, style);
    return;
  }
  // A bare window's bitmap is read directly or through a memory context; an empty picture means it
  // could not be read.
  HBITMAP glyph = Glyph();
  if (glyph == nullptr) return;
  const Bitmap32 picture = GlyphPicture(glyph, size);
  if (picture.Width() == 0) return;
  DrawStateGlyph(picture, cache, rect, GetState(), style);
}

// ---- Makers

TacMainWnd* MakeBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // Each maker returns nullptr for a null window, else a handler of its kind made through
  // TacMainWnd::Create with repaint set.
  if (window == nullptr) return nullptr;
  return TacMainWnd::Create<TacBtnWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeButtonWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  if (window == nullptr) return nullptr;
  return TacMainWnd::Create<TacButtonWnd>(window, skinData, manager, section, true);
}

TacMainWnd* MakeBitBtnWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  if (window == nullptr) return nullptr;
  return TacMainWnd::Create<TacBitBtnWnd>(window, skinData, manager, section, true);
}

}  // namespace lv
