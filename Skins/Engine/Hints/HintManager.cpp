/*
 * Connects the hint geometry to the application's hint machinery. The manager takes over the
 * application's show-hint event, chooses which window class the application builds hints from, and
 * becomes the active manager whose look every drawn hint window reads. A window measures its text
 * as plain text, as HTML or as a frame's size, and sizes itself through HintWindowSize. It then
 * places itself by PlaceHint on the monitor and either pushes a per-pixel-alpha image, with an
 * optional fade-in, or captures the screen under itself and blends its body over that capture when
 * painted. Each picture comes either from the skin's section, when UsesSkinData holds, or from the
 * look's own shapes. The position the show-hint event reports waits in PendingHintPos for the next
 * activation, which marks it used with x = -1.
 */
#include "HintManager.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "ControlTree.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinHtml.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinSectionPaint.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace lv {

namespace {

// The manager whose look the drawn hint windows read. SetHintClass sets it for a drawn style and
// clears it when this manager moves to another style; the destructor also clears it. Windows find
// no manager while it is null: CalcHintRect then gives an empty rect and ActivateHint shows
// nothing.
TsHintManager* g_activeHintManager = nullptr;

PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The border mask of the hint's skin section; nullptr when the skin has none.
const TsMaskData* HintBorderMask(const TsSkinManager& skin, const std::string& section) {
  // IsValidMaskIndex rejects a negative or out-of-range index before MaskTable is indexed.
  const int index = skin.FindMaskIndexByName(section, "BORDERSMASK");
  return skin.IsValidMaskIndex(index) ? &skin.MaskTable()[std::size_t(index)] : nullptr;
}

// The maker stored in the application's HintWindowClass builds a Window for the given owner, so
// swapping it changes the class of every hint window made afterwards.
template <class Window>
THintWindowClass::Maker MakerOf() {
  return [](TComponent* owner) -> THintWindow* { return new Window(owner); };
}

}  // namespace

TsHintManager* ActiveHintManager() { return g_activeHintManager; }

// One slot for the whole program. The OnShowHint handler may put a frame here to be shown in place
// of text, and PaintFrame empties the slot when it draws the frame.
TFrame*& HintFrame() {
  static TFrame* frame = nullptr;
  return frame;
}

// ---- TsHintKind

TsHintKind::TsHintKind(TsHintManager* manager) : manager_(manager) {}

// The style also picks the window class through the manager, so the next hint is built with the
// new shape.
void TsHintKind::SetStyle(TsHintStyle style) {
  Style = style;
  if (manager_ != nullptr) manager_->SetHintClass(style);
}

// A hint drawn from the skin never gets the look's shadow, even while ShadowEnabled is set.
bool TsHintKind::GetShadowEnabled() const {
  return ShadowEnabled && !(manager_ != nullptr && manager_->UsesSkinData());
}

// ---- TsHintManager

TsHintManager::TsHintManager(TComponent* owner) : TComponent(owner) {
  // The show-hint lambda captures this, so the destructor resets OnShowHint before the manager is
  // gone.
  if (Application != nullptr) {
    Application->SetHintPause(500);
    Application->SetHintShortPause(200);
    Application->OnShowHint = [this](std::string& hintStr, bool& canShow, THintInfo& info) {
      ShowHintHandler(hintStr, canShow, info);
    };
  }
  SetHintClass(HintKind.Style);
}

TsHintManager::~TsHintManager() {
  // The global is cleared first so that no window reads a destroyed manager. The framework's plain
  // hint window class is then put back.
  if (g_activeHintManager == this) g_activeHintManager = nullptr;
  if (Application != nullptr) {
    Application->HintWindowClass = MakerOf<THintWindow>();
    Application->OnShowHint = nullptr;
  }
}

void TsHintManager::Loaded() {
  TComponent::Loaded();
  // SetPauseHide skips a value equal to the stored one, so a hide pause left at its default would
  // otherwise never reach the application.
  if (Application != nullptr) Application->SetHintHidePause(pauseHide_);
  if (SkinSection.empty()) SkinSection = "HINT";
  SetHintClass(HintKind.Style);
  // Every preset except shCustom overwrites the streamed look here.
  ApplyHintPreset();
}

void TsHintManager::SetPauseHide(int ms) {
  if (ms == pauseHide_) return;
  pauseHide_ = ms;
  if (Application != nullptr) Application->SetHintHidePause(ms);
}

// Turning skin data on only stores the flag, because UsesSkinData is asked again at each measure
// and paint. Turning it off restores the class and preset of the look.
void TsHintManager::SetUseSkinData(bool value) {
  useSkinData_ = value;
  if (value) return;
  SetHintClass(HintKind.Style);
  ApplyHintPreset();
}

void TsHintManager::SetHintClass(TsHintStyle style) {
  THintWindowClass::Maker maker;
  switch (style) {
    case TsHintStyle::hsSimply:
    // hsNone still gets a drawn window class, but hsNone is not a drawn style, so the global is
    // cleared below and ActivateHint shows nothing.
    case TsHintStyle::hsNone: maker = MakerOf<TsSimplyHintWindow>(); break;
    case TsHintStyle::hsComics: maker = MakerOf<TsComicsHintWindow>(); break;
    case TsHintStyle::hsEllipse: maker = MakerOf<TsEllipseHintWindow>(); break;
    case TsHintStyle::hsBalloon: maker = MakerOf<TsBalloonHintWindow>(); break;
    case TsHintStyle::hsStandard: maker = MakerOf<THintWindow>(); break;
  }
  // Only the drawn styles register this manager. hsStandard leaves hints entirely to the
  // framework's window.
  if (IsDrawnHintStyle(style))
    g_activeHintManager = this;
  else if (g_activeHintManager == this)
    g_activeHintManager = nullptr;
  if (Application != nullptr) Application->HintWindowClass = std::move(maker);
}

void TsHintManager::ApplyHintPreset() {
  // The return value is true only for the drawn presets, whose font is reset to the system hint
  // font, black, with no style.
  if (ApplyHintPresetValues(HintKind, Predefinitions)) {
    if (Screen != nullptr) HintKind.Font().Assign(Screen->HintFont());
    HintKind.Font().SetStyle(0);
    HintKind.Font().SetColor(clBlack);
  }
  // A preset can change the style, so the class is chosen again for every preset but shCustom.
  if (Predefinitions != TsHintsPredefinitions::shCustom) SetHintClass(HintKind.Style);
}

bool TsHintManager::UsesSkinData() const {
  // This manager's own flag is combined with the active manager's section. The result is true only
  // when a default skin manager exists and is active, the flag is on, and that section name is
  // non-empty and present in the skin.
  const TsHintManager* active = g_activeHintManager;
  const TsSkinManager* skin = TsSkinManager::Default();
  return active != nullptr && skin != nullptr && useSkinData_ && skin->Active() && !active->SkinSection.empty() &&
         skin->FindSectionIndex(active->SkinSection) >= 0;
}

void TsHintManager::ShowHintHandler(std::string& hintStr, bool& canShow, THintInfo& info) {
  // Stored before the user handler runs, so with no handler the position the event reports is used
  // as is.
  PendingHintPos = info.HintPos;
  if (!OnShowHint) return;
  OnShowHint(hintStr, canShow, info, HintFrame());
  // The handler's position replaces the stored one only when both coordinates changed. For
  // example, a move from (100,200) to (100,250) keeps (100,200).
  if (info.HintPos.x != PendingHintPos.x && info.HintPos.y != PendingHintPos.y) PendingHintPos = info.HintPos;
}

// ---- TsCustomHintWindow

TsCustomHintWindow::TsCustomHintWindow(TComponent* owner, TsHintStyle shape) : THintWindow(owner), shape_(shape) {}

// Marks the component as destroying, which the fade-in loop in ShowLayered checks on each step.
TsCustomHintWindow::~TsCustomHintWindow() { Destroying(); }

void TsCustomHintWindow::CreateParams(TCreateParams& params) {
  THintWindow::CreateParams(params);
  // With no border the client rect is the whole window, so the shape bitmaps sized from the client
  // rect cover every pixel of it.
  params.Style &= ~DWORD(WS_BORDER);
  // The class starts without a drop shadow; ActivateHint turns it on only for skinned layered
  // hints.
  params.WindowClass.style &= ~UINT(CS_DROPSHADOW);
  // A class of its own: the drop shadow of the class is switched for
  // skinned hints, which must not change the framework's hint windows.
  params.WinClassName = L"TsCustomHintWindow";
}

// A snapshot for one drawing. The style comes from this window's shape_, not from the manager's
// style, and the size from the current client rect. With no handle the size is 0x0 and nothing is
// drawn.
THintShape TsCustomHintWindow::ShapeNow() const {
  THintShape shape;
  const TsHintManager* manager = ActiveHintManager();
  if (manager != nullptr) shape.Look = manager->HintKind;
  // System colours (the tooltip's background of the plain preset) as RGB.
  for (TColor* color : {&shape.Look.Color, &shape.Look.ColorBorderTop, &shape.Look.ColorBorderBottom})
    *color = static_cast<TColor>(ColorToRGB(*color));
  shape.Look.Style = shape_;
  // The shadow setting is read through GetShadowEnabled, so it drops out while the skin is in use.
  shape.Look.ShadowEnabled = manager != nullptr && manager->HintKind.GetShadowEnabled();
  RECT client{};
  if (HandleAllocated()) GetClientRect(const_cast<TsCustomHintWindow*>(this)->Handle(), &client);
  shape.Width = client.right;
  shape.Height = client.bottom;
  shape.TailCorner = tailCorner_;
  shape.Layered = LayeredWindowsAvailable();
  return shape;
}

// Measures the caption and returns the window size for it. The extra room the elliptic styles add
// is kept for PaintContent. Any exception yields an empty rect.
RECT TsCustomHintWindow::CalcHintRect(int, const std::string& text, void*) {
  try {
    TsHintManager* manager = ActiveHintManager();
    if (manager == nullptr) return {0, 0, 0, 0};
    const bool fromSkin = manager->UsesSkinData();
    TFont& font = fromSkin && Screen != nullptr ? Screen->HintFont() : manager->HintKind.Font();
    const std::wstring wide = Utf8ToWide(text);
    // The measuring width is limited to 0..4096. DT_CALCRECT with DT_WORDBREAK keeps that width as
    // a bound and sets the height the wrapped text needs.
    RECT measured{0, 0, std::clamp(manager->HintKind.MaxWidth, 0, kHintMaxExtent), 0};
    TFrame* frame = HintFrame();
    if (frame != nullptr) {
      // A frame's own size stands in for the text; HintWindowSize then adds only the shadow.
      measured = {0, 0, frame->Width(), frame->Height()};
    } else if (manager->HTMLMode) {
      TBitmap scratch;
      // The HTML renderer measures on a scratch canvas carrying the same font, and Render returns
      // the rectangle the text took.
      scratch.Canvas().Font().Assign(font);
      TsHtml html;
      html.Init(&scratch, wide, {0, 0, 0, 0});
      measured = html.Render();
    } else {
      // A memory DC with the hint font selected gives the same metrics as painting does. The old
      // font is selected back before the DC is deleted.
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, font.Handle());
      DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measured,
                DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    THintLook look = manager->HintKind;
    look.Style = shape_;
    look.ShadowEnabled = manager->HintKind.GetShadowEnabled();
    THintSizeInput input;
    input.TextWidth = measured.right - measured.left;
    input.TextHeight = measured.bottom - measured.top;
    input.FromSkin = fromSkin;
    input.Frame = frame != nullptr;
    if (fromSkin) {
      // Default() is non-null here because fromSkin required it.
      const TsMaskData* mask = HintBorderMask(*TsSkinManager::Default(), manager->SkinSection);
      for (int side = 0; side < 4; ++side) input.SkinMargins[std::size_t(side)] = SkinContentMargin(mask, side);
    }
    const THintSize size = HintWindowSize(look, input);
    // PaintContent insets the text by half of each of these on both sides, so they must come from
    // the same look.
    extraWidth_ = size.ExtraWidth;
    extraHeight_ = size.ExtraHeight;
    return {0, 0, size.Width, size.Height};
  } catch (const std::exception&) {
    return {0, 0, 0, 0};
  }
}

POINT TsCustomHintWindow::GetHintOrigin() {
  const TsHintManager* manager = ActiveHintManager();
  // A position still pending from the show-hint event wins over the cursor; -1 marks it already
  // used.
  if (manager != nullptr && manager->PendingHintPos.x != -1) return manager->PendingHintPos;
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  return cursor;
}

POINT TsSimplyHintWindow::GetHintOrigin() {
  POINT origin = TsCustomHintWindow::GetHintOrigin();
  const TsHintManager* manager = ActiveHintManager();
  // A hint drawn by the look is moved 16 pixels down so that it opens below the pointer; a skinned
  // one keeps the exact origin.
  if (manager == nullptr || !manager->UsesSkinData()) origin.y += 16;
  return origin;
}

void TsCustomHintWindow::ActivateHint(RECT rect, const std::string& text) {
  try {
    TsHintManager* manager = ActiveHintManager();
    if (manager == nullptr || manager->HintKind.Style == TsHintStyle::hsNone) return;
    HWND window = Handle();
    const bool wasVisible = IsWindowVisible(window) != 0;
    const bool fromSkin = manager->UsesSkinData();
    const ULONG_PTR classStyle = GetClassLongPtrW(window, GCL_STYLE);
    // CS_DROPSHADOW is a class style and is shared by every window of the class, which is why
    // these windows register a class name of their own.
    const ULONG_PTR wanted = fromSkin && LayeredWindowsAvailable() ? classStyle | CS_DROPSHADOW
                                                                   : classStyle & ~ULONG_PTR(CS_DROPSHADOW);
    if (wanted != classStyle) SetClassLongPtrW(window, GCL_STYLE, static_cast<LONG_PTR>(wanted));
    SetCaption(text);
    const POINT origin = GetHintOrigin();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The top-left corner the window would have at the preferred corner, used only to find the
    // monitor. For example, mpRightBottom with origin (500,400) and a 200x100 hint gives
    // (300,300).
    POINT corner = origin;
    const int preferred = manager->DefaultMousePos;
    if (preferred == mpLeftBottom || preferred == mpRightBottom) corner.y -= height;
    if (preferred == mpRightTop || preferred == mpRightBottom) corner.x -= width;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The primary screen's size is kept if the monitor lookup fails.
    PixelRect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoW(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &monitor) != 0)
      area = ToPixelRect(monitor.rcMonitor);
    const THintPlacement place = PlaceHint(shape_, manager->DefaultMousePos, origin.x, origin.y, width, height, area);
    // The corner PlaceHint chose is kept for ShapeNow, so the tail and body are drawn to match the
    // final placement.
    tailCorner_ = place.TailCorner;
    const RECT bounds{place.Bounds.Left, place.Bounds.Top, place.Bounds.Right, place.Bounds.Bottom};
    SetBounds(bounds.left, bounds.top, place.Bounds.Width(), place.Bounds.Height());
    if (LayeredWindowsAvailable())
      ShowLayered(bounds, wasVisible);
    else
      ShowOverScreen(bounds);
    // Marks the pending position used, so the next hint falls back to the cursor unless the
    // show-hint event sets a new one.
    manager->PendingHintPos.x = -1;
  } catch (const std::exception&) {
    // A hint that cannot be drawn is not shown.
  }
}

bool TsCustomHintWindow::UpdateLayered(HDC screen, const Bitmap32& image, BYTE alpha) {
  return UpdateLayeredPicture(Handle(), screen, image, alpha);
}

void TsCustomHintWindow::ShowLayered(const RECT& bounds, bool wasVisible) {
  HWND window = Handle();
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  // The window is sized before any picture is made because ShapeNow reads its size from the client
  // rect.
  SetWindowPos(window, HWND_TOPMOST, bounds.left, bounds.top, width, height, SWP_NOACTIVATE);
  const TsHintManager* manager = ActiveHintManager();
  const Bitmap32 mask = MakeShapeMask();
  UpdateRegion(mask);
  const Bitmap32 body = PaintHintImage();
  // The shadow is painted on white, which ComposeLayeredHint turns into alpha outside the shape.
  Bitmap32 scratch(width, height);
  scratch.Fill(0xFFFFFFFFu);
  PaintShadow(scratch);
  const Bitmap32 image = ComposeLayeredHint(body, mask, scratch);
  HDC screen = GetDC(nullptr);
  SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  layered_ = true;
  // Fades in only a window that was hidden: it is shown at alpha 0 and then stepped through 31
  // alphas 8 ms apart, roughly 250 ms spent in this call. A skinned hint fades to its section's
  // transparency.
  if (manager->Animated && !wasVisible) {
    int transparency = manager->HintKind.Transparency;
    if (manager->UsesSkinData()) {
      const TsSkinManager* skin = TsSkinManager::Default();
      transparency = skin->SectionTable()[std::size_t(skin->FindSectionIndex(manager->SkinSection))].Transparency;
    }
    UpdateLayered(screen, image, 0);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_NOERASE);
    for (std::uint8_t alpha : HintFadeSteps(transparency)) {
      if ((ComponentState() & csDestroying) != 0) break;
      UpdateLayered(screen, image, alpha);
      Sleep(8);
    }
  } else {
    // Without a fade, the alpha comes from the look's transparency even for a skinned hint.
    UpdateLayered(screen, image, HintAlpha(manager->HintKind.Transparency));
    ShowWindow(window, SW_SHOWNOACTIVATE);
  }
  ReleaseDC(nullptr, screen);
}

THintScreenDC& HintScreenDC() {
  // The static holds a callable, not a DC: each call fetches a new screen DC, which ShowOverScreen
  // releases after its capture.
  static THintScreenDC source = [] { return GetDC(nullptr); };
  return source;
}

void TsCustomHintWindow::ShowOverScreen(const RECT& bounds) {
  HWND window = Handle();
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  if (layered_) {
    // A window that showed a layered hint before must drop WS_EX_LAYERED, or normal painting would
    // not reach the screen.
    SetWindowLongPtrW(window, GWL_EXSTYLE, GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYERED));
    layered_ = false;
  }
  HDC screen = HintScreenDC()();
  // Hidden before the capture so that the old hint does not appear in the new picture of the
  // screen.
  ShowWindow(window, SW_HIDE);
  // Out of resources: no hint, and no earlier one left standing in its place.
  if (screen == nullptr) {
    ShowSkinError("GDI error (out of resources)");
    return;
  }
  screenCapture_ = CopyFromDC(screen, bounds.left, bounds.top, width, height);
  ReleaseDC(nullptr, screen);
  // Paint blends into scratch_, so it starts as the clean capture.
  scratch_ = screenCapture_;
  SetWindowPos(window, HWND_TOPMOST, bounds.left, bounds.top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Paint then composes the visible picture.
  InvalidateRect(window, nullptr, FALSE);
}

void TsCustomHintWindow::Paint() {
  try {
    const TsHintManager* manager = ActiveHintManager();
    // A layered window already holds its whole picture, so painting does nothing there.
    if (manager == nullptr || layered_) return;
    const RECT client = ClientRect();
    // If the capture does not match the client size, the paint starts from white instead of the
    // screen.
    if (scratch_.Width() != client.right || scratch_.Height() != client.bottom) {
      scratch_.SetSize(client.right, client.bottom);
      scratch_.Fill(0xFFFFFFFFu);
    }
    // The shadow darkens the screen copy itself, which is why scratch_ is reset from the capture
    // after every paint.
    if (manager->HintKind.GetShadowEnabled()) PaintShadow(scratch_);
    const Bitmap32 body = PaintHintImage();
    const Bitmap32 mask = MakeShapeMask();
    UpdateRegion(mask);
    // Only when the sizes match is the body blended by the mask; otherwise only the screen copy,
    // with any shadow, is drawn.
    if (scratch_.Width() == body.Width() && scratch_.Height() == body.Height())
      BlendBitmapsByMask(scratch_, body, mask, scratch_.Bounds());
    DrawToDC(Canvas().Handle(), 0, 0, scratch_);
    scratch_ = screenCapture_;  // the next paint starts from the screen again
  } catch (const std::exception&) {
  }
}

Bitmap32 TsCustomHintWindow::MakeShapeMask() const {
  const TsHintManager* manager = ActiveHintManager();
  const THintShape shape = ShapeNow();
  if (manager == nullptr || !manager->UsesSkinData()) return MakeHintShapeMask(shape);
  // From the skin: the section over a colour no skin uses; what keeps that
  // colour is outside.
  const TsSkinManager* skin = TsSkinManager::Default();
  Bitmap32 picture(shape.Width, shape.Height);
  // The section is painted over this key colour with alpha 255 so that pixels the section leaves
  // untouched can be found.
  const std::uint32_t background = ColorToPixel(0xFF00FE) | 0xFF000000u;
  picture.Fill(background);
  // What lies behind the section (its see-through corners show it) is a
  // plain picture of its own: the one painted on has the section's colour
  // by the time its border is drawn.
  Bitmap32 behind(shape.Width, shape.Height);
  behind.Fill(background);
  TParentCacheRef cache;
  cache.Bitmap = &behind;
  cache.Ready = true;
  const int section = skin->FindSectionIndex(manager->SkinSection);
  PaintSectionItemWithMask(section, {0, 0}, skin->FindTextureIndex(section, manager->SkinSection, "PATTERN"), -1,
                           skin, picture, picture.Bounds(), 0, cache, manager->SkinSection,
                           skin->FindMaskIndexByName(manager->SkinSection, "BORDERSMASK"));
  // The result is two-level: outside becomes white and the inside opaque black, with no grey for
  // transparency.
  for (std::size_t i = 0; i < picture.PixelCount(); ++i) {
    std::uint32_t& p = picture.Data()[i];
    p = (p & 0xFFFFFFu) == (background & 0xFFFFFFu) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return picture;
}

void TsCustomHintWindow::UpdateRegion(const Bitmap32& mask) {
  if (!HandleAllocated()) return;
  const TsHintManager* manager = ActiveHintManager();
  // Only skinned hints clip the window to a region, keyed on white in the mask. For drawn styles
  // any earlier region is removed once, and shaped_ records whether one is set.
  if (manager != nullptr && manager->UsesSkinData() && !mask.Empty()) {
    HRGN region = CreateRegionFromKeyColor(mask, 0xFFFFFF);
    // The window owns the region from here on.
    if (region != nullptr && SetWindowRgn(Handle(), region, FALSE) == 0) DeleteObject(region);
    shaped_ = region != nullptr;
  } else if (shaped_) {
    SetWindowRgn(Handle(), nullptr, FALSE);
    shaped_ = false;
  }
}

void TsCustomHintWindow::PaintShadow(Bitmap32& bitmap) const {
  const TsHintManager* manager = ActiveHintManager();
  // A hint drawn from the skin has no shadow of the look.
  if (manager == nullptr || manager->UsesSkinData()) return;
  PaintHintShadow(bitmap, ShapeNow());
}

Bitmap32 TsCustomHintWindow::PaintHintImage() {
  const THintShape shape = ShapeNow();
  Bitmap32 image(shape.Width, shape.Height);
  TsHintManager* manager = ActiveHintManager();
  if (manager == nullptr) return image;
  if (manager->UsesSkinData()) {
    const TsSkinManager* skin = TsSkinManager::Default();
    TParentCacheRef cache;
    // Only the non-layered path has a capture. The section's see-through parts then show the
    // screen behind them; otherwise no parent background is given.
    if (!screenCapture_.Empty()) {
      cache.Bitmap = &screenCapture_;
      cache.Ready = true;
    }
    const int section = skin->FindSectionIndex(manager->SkinSection);
    PaintSectionItemWithMask(section, {0, 0}, skin->FindTextureIndex(section, manager->SkinSection, "PATTERN"), -1,
                             skin, image, image.Bounds(), 0, cache, manager->SkinSection,
                             skin->FindMaskIndexByName(manager->SkinSection, "BORDERSMASK"));
    PaintContent(image);
    return image;
  }
  const PixelRect body = HintBodyRect(shape.Look, shape.Width, shape.Height, HintShadowSize(shape.Look, false),
                                      shape.TailCorner, false);
  // Painted on a copy of the look: PaintHintBackground may set the copy's gradient percent to 0,
  // and the comparison below carries that back to the manager.
  THintLook look = shape.Look;
  // hsSimply fills only the body; the other styles fill the whole window and leave the mask to cut
  // the shape.
  PaintHintBackground(image, shape_ == TsHintStyle::hsSimply ? body : image.Bounds(), look,
                      &manager->HintKind.Texture);
  // A gradient text without a stop is given up for good.
  if (look.GradientPercent != manager->HintKind.GradientPercent) manager->HintKind.GradientPercent = 0;
  PaintContent(image);
  // The border is drawn last so that the text never covers it.
  PaintHintBorder(image, shape);
  return image;
}

// The manager is used without a check; PaintHintImage returns early when there is none.
void TsCustomHintWindow::PaintContent(Bitmap32& bitmap) {
  TsHintManager* manager = ActiveHintManager();
  const THintShape shape = ShapeNow();
  const bool fromSkin = manager->UsesSkinData();
  PixelRect r = HintBodyRect(shape.Look, shape.Width, shape.Height, HintShadowSize(shape.Look, fromSkin),
                             shape.TailCorner, fromSkin);
  // A frame fills the body from its corner; only text keeps its margins.
  if (HintFrame() != nullptr) {
    PaintFrame(bitmap, r);
    return;
  }
  int section = -1;
  const TsSkinManager* skin = TsSkinManager::Default();
  if (fromSkin) {
    section = skin->FindSectionIndex(manager->SkinSection);
    const TsMaskData* mask = HintBorderMask(*skin, manager->SkinSection);
    // Skinned text keeps the border mask's margin plus 4 pixels from each side of the body.
    r = {r.Left + SkinContentMargin(mask, 0) + 4, r.Top + SkinContentMargin(mask, 1) + 4,
         r.Right - SkinContentMargin(mask, 2) - 4, r.Bottom - SkinContentMargin(mask, 3) - 4};
  } else {
    const THintLook& look = shape.Look;
    // For example, MarginH 15, BevelWidth 1 and an extraWidth_ of 20 move each side in by 26
    // pixels.
    const int dx = look.MarginH + look.BevelWidth + extraWidth_ / 2;
    const int dy = look.MarginV + look.BevelWidth + extraHeight_ / 2;
    r = {r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy};
  }
  TFont& font = fromSkin && Screen != nullptr ? Screen->HintFont() : manager->HintKind.Font();
  const std::wstring text = Utf8ToWide(Caption());
  if (manager->HTMLMode) {
    TBitmap canvas;
    // HTML is rendered on a framework bitmap holding a copy of the picture. Only the colour is
    // copied back, and each pixel keeps the alpha it had.
    CopyToTBitmap(bitmap, canvas);
    canvas.Canvas().Font().Assign(font);
    if (fromSkin) canvas.Canvas().Font().SetColor(skin->SectionTable()[std::size_t(section)].FontColor[0]);
    canvas.Canvas().Brush().SetStyle(TBrushStyle::bsClear);
    TsHtml html;
    html.Init(&canvas, text, {r.Left, r.Top, r.Right, r.Bottom});
    html.Render();
    const Bitmap32 written = FromTBitmap(canvas);
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x)
        bitmap.SetPixel(x, y, (written.Pixel(x, y) & 0xFFFFFFu) | (bitmap.Pixel(x, y) & 0xFF000000u));
    }
    return;
  }
  if (fromSkin) {
    DrawTextWithSectionEffects(bitmap, text, true, skin, false, section, DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS, r,
                               font.Handle(), static_cast<TColor>(ColorToRGB(font.Color())));
    return;
  }
  DrawTextWithEffectsCore(bitmap, text, static_cast<TColor>(ColorToRGB(font.Color())), DT_CENTER | DT_WORDBREAK | DT_NOPREFIX, r,
                          font.Handle());
}

void TsCustomHintWindow::PaintFrame(Bitmap32& bitmap, const PixelRect& r) {
  // Taken from the global at once: whatever happens below, it is shown once.
  std::unique_ptr<TFrame> frame(std::exchange(HintFrame(), nullptr));
  frame->Hide();
  frame->SetParent(this);
  frame->SetBounds(r.Left, r.Top, frame->Width(), frame->Height());
  // The picture before the frame is drawn; WndProc serves it to skinned controls as their
  // background.
  bodyImage_ = bitmap;
  // Only the part of the frame that the hint shows is drawn (a frame larger
  // than any hint takes no more memory than the hint).
  const int width = std::clamp(frame->Width(), 0, std::max(0, bitmap.Width() - std::max(r.Left, 0)));
  const int height = std::clamp(frame->Height(), 0, std::max(0, bitmap.Height() - std::max(r.Top, 0)));
  // A frame with no visible part draws nothing.
  if (width == 0 || height == 0) return;
  const TsSkinManager* skin = TsSkinManager::Default();
  if (skin != nullptr && skin->Active()) {
    // Under a skin the frame is drawn whole, as it shows itself: its skinned
    // controls take the hint's picture as their background.
    frame->SetVisible(true);
    Bitmap32 whole(width, height);
    BlitRect(whole, 0, 0, bitmap, RectOfSize(r.Left, r.Top, width, height));
    PaintControlToBitmap(whole, *frame, 0, 0);
    for (int y = 0; y < height; ++y) {
      // Alpha is forced to 255 so the frame's pixels count as opaque.
      for (int x = 0; x < width; ++x) bitmap.SetPixel(r.Left + x, r.Top + y, whole.Pixel(x, y) | 0xFF000000u);
    }
    return;
  }
  TBitmap picture;
  picture.SetSize(width, height);
  // The controls are drawn over the hint's own background.
  for (int y = 0; y < height; ++y) {
    std::uint32_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) row[x] = bitmap.Pixel(r.Left + x, r.Top + y);
  }
  HDC dc = picture.Canvas().Handle();
  // Each visible control is drawn at its own position. Windowed controls use PaintTo; the others
  // receive WM_PAINT with the DC origin moved to them and restored afterwards.
  for (int i = 0; i < frame->ControlCount(); ++i) {
    TControl* control = frame->Controls(i);
    if (!control->Visible()) continue;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
      windowed->PaintTo(dc, control->Left(), control->Top());
    } else {
      POINT old{};
      OffsetViewportOrgEx(dc, control->Left(), control->Top(), &old);
      control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
      SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
  }
  const Bitmap32 drawn = FromTBitmap(picture);
  for (int y = 0; y < drawn.Height(); ++y) {
    // Alpha is forced to 255 here as well.
    for (int x = 0; x < drawn.Width(); ++x) bitmap.SetPixel(r.Left + x, r.Top + y, drawn.Pixel(x, y) | 0xFF000000u);
  }
}

void TsCustomHintWindow::WndProc(TMessage& message) {
  // Answers skin queries from controls inside the hint: it reports a complex background and hands
  // out bodyImage_ at offset 0,0 so that they paint over the hint's picture.
  if (message.Msg == SkinMessage()) {
    switch (HIWORD(message.WParam)) {
      case SkinCmdGetComplexBackground: message.Result = 1; return;
      case SkinCmdGetBackground:
        if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam)) {
          query->Bitmap = &bodyImage_;
          query->X = 0;
          query->Y = 0;
          query->Kind = 2;
        }
        return;
      default: break;
    }
  }
  switch (message.Msg) {
    // Erasing is skipped because Paint covers the whole client area.
    case WM_ERASEBKGND:
      message.Result = 1;
      return;
    case WM_NCPAINT:
      if (ActiveHintManager() != nullptr) {
        try {
          // The non-client area has nothing to draw, since the border was removed; only the region
          // is refreshed, and a failure leaves the old region.
          UpdateRegion(MakeShapeMask());
        } catch (const std::exception&) {
        }
      }
      message.Result = 1;
      return;
    default: THintWindow::WndProc(message);
  }
}

}  // namespace lv
