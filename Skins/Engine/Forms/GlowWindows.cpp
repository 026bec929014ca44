/*
 * Keeps the process-wide list of control glows and the fade of each title button's glow; both are
 * shown through TacGlowWindow, a layered popup that answers hit tests with HTTRANSPARENT and never
 * activates. OpenGlowWindow paints a mask nine-slice at full size, keeps only the visible cut, and
 * files the window under a fresh number. CloseGlowWindow, GlowWindowHandle and
 * SendToOpenGlowWindows reach a glow only through that number. The unit's static start runs
 * InstallGlowWindowHosts, so the hosts' Open, Close and CloseAllGlows point here before any
 * control asks. TacSBAnimation turns each GlowStep of the fade helpers into a rebuild, a
 * mouse-leave check, a shown alpha or a release, and its timer drives the steps while a fade runs.
 */
#include "GlowWindows.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "BitmapUtils.h"
#include "BorderForm.h"
#include "ExtBorderClient.h"
#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinForms.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "TitleButtons.h"

namespace lv {

namespace {

constexpr wchar_t kGlowClass[] = L"LvGlowWindow";

LRESULT CALLBACK GlowWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Every mouse message goes through to what lies below.
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  // A click on the glow never activates it; with WS_EX_NOACTIVATE from the constructor the owner
  // keeps the focus.
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, msg, wParam, lParam);
}

void RegisterGlowClass() {
  // The lambda runs once per process. A failed registration makes CreateWindowExW fail, which
  // leaves handle_ nullptr; Show and the destructor both check for that.
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GlowWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kGlowClass;
    return RegisterClassExW(&wc) != 0;
  }();
  (void)registered;
}

// Edges are copied one to one, with no normalising of a reversed rectangle.
PixelRect ToPixelRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// One control glow of the list.
struct TacGlowEffect {
  // Stays -1 until OpenGlowWindow has painted the picture and takes a number.
  int Id = -1;
  TsSkinManager* GlowManager = nullptr;
  int GlowMaskIndex = -1;
  int GlowMargin = 0;
  // Owns the window, so destroying the effect destroys the glow's window through ~TacGlowWindow.
  std::unique_ptr<TacGlowWindow> GlowForm;
};

// A function-local static, so the list exists on first use even when that use comes from another
// unit's static start.
std::vector<std::unique_ptr<TacGlowEffect>>& GlowEffects() {
  static std::vector<std::unique_ptr<TacGlowEffect>> effects;
  return effects;
}

// A glow's number is never given again (not even after CloseAllGlows), so
// that a number a control still holds from before can only miss.
int NewGlowId() {
  static int last = -1;
  // The first number is 0. Past INT_MAX the counter goes back to 0 instead of overflowing.
  last = last == INT_MAX ? 0 : last + 1;
  return last;
}

// A linear search by number; it gives end() when no open glow has that number.
std::vector<std::unique_ptr<TacGlowEffect>>::iterator FindGlow(int id) {
  auto& effects = GlowEffects();
  return std::find_if(effects.begin(), effects.end(), [id](const auto& effect) { return effect->Id == id; });
}

// The glows are closed when the program ends. The list is made first, so
// that it outlives this unit's end.
struct GlowUnit {
  // Statics are destroyed in reverse order of construction, so touching the list here makes it
  // outlive kGlowUnit.
  GlowUnit() {
    GlowEffects();
    InstallGlowWindowHosts();
  }
  // Clearing destroys each effect and, with it, each glow window.
  ~GlowUnit() { GlowEffects().clear(); }
} const kGlowUnit;

bool IsTopmost(HWND window) {
  // A null window counts as not topmost.
  return window != nullptr && (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

}  // namespace

TacGlowWindow::TacGlowWindow(bool topmost) {
  RegisterGlowClass();
  // WS_EX_TRANSPARENT with WS_EX_LAYERED lets the mouse pass through. The window has no owner and
  // is 0 x 0 until Show sizes it to its picture.
  handle_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT |
                                (topmost ? WS_EX_TOPMOST : 0),
                            kGlowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
}

TacGlowWindow::~TacGlowWindow() {
  if (handle_ != nullptr) DestroyWindow(handle_);
}

void TacGlowWindow::Show(const Bitmap32& picture, int x, int y, std::uint8_t alpha, HWND insertAfter) {
  if (handle_ == nullptr) return;
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER;
  // Inserting a window after itself would be meaningless, so its z-order is left as it is.
  if (insertAfter == handle_) flags |= SWP_NOZORDER;
  SetWindowPos(handle_, insertAfter, x, y, picture.Width(), picture.Height(), flags);
  // The position and size are set first, then the layered pixels, then the window is shown without
  // activation.
  UpdateLayeredPicture(handle_, nullptr, picture, alpha);
  ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

HWND GlowInsertAfter(HWND owner) {
  // With no owner the glow goes on top of the non-topmost windows.
  if (owner == nullptr) return HWND_TOP;
  if (IsTopmost(owner)) return HWND_TOPMOST;
  // Just above the owner: below the window that lies above it, or on top
  // when nothing does (inserting after the owner would put it underneath).
  HWND above = GetWindow(owner, GW_HWNDPREV);
  return above != nullptr ? above : HWND_TOP;
}

int OpenGlowWindow(const RECT& controlRect, const RECT& visibleRect, const std::string& sectionName,
                   const std::string& maskName, int margin, std::uint8_t alpha, HWND parentWindow,
                   TsSkinManager* manager) {
  (void)alpha;
  try {
    if (!LayeredWindowsAvailable()) return -1;
    TsSkinManager* glowManager = manager != nullptr ? manager : TsSkinManager::Default();
    if (glowManager == nullptr) return -1;
    // The host passes "GLOW", so the lookup is for "GLOW0".
    const int maskIndex = glowManager->FindMaskIndexByName(sectionName, maskName + "0");
    if (maskIndex < 0) return -1;
    const TsMaskData& mask = glowManager->MaskTable()[size_t(maskIndex)];
    const PixelRect margins{glowManager->MaskMarginLeft(maskIndex), glowManager->MaskMarginTop(maskIndex),
                            glowManager->MaskMarginRight(maskIndex), glowManager->MaskMarginBottom(maskIndex)};
    // PlaceControlGlow gives the full picture size, the window's screen rectangle, and how much of
    // the picture is cut off at its left and top.
    const ControlGlowPlacement place =
        PlaceControlGlow(ToPixelRect(controlRect), ToPixelRect(visibleRect), margins, margin);
    // A glow with nothing to show fails before a number is taken.
    if (place.PictureWidth <= 0 || place.PictureHeight <= 0 || place.Window.IsEmpty()) return -1;

    Bitmap32 picture(place.PictureWidth, place.PictureHeight);
    PaintMaskNineSlice(picture, picture.Bounds(), false, 0, mask, TParentCacheRef{});
    Bitmap32 shown(place.Window.Width(), place.Window.Height());
    // Only the window-sized part from (CutLeft, CutTop) is kept, so a control that is partly
    // hidden gets just the matching part of its halo.
    BlitRect(shown, 0, 0, picture, RectOfSize(place.CutLeft, place.CutTop, shown.Width(), shown.Height()));

    auto effect = std::make_unique<TacGlowEffect>();
    effect->Id = NewGlowId();
    effect->GlowManager = glowManager;
    effect->GlowMaskIndex = maskIndex;
    effect->GlowMargin = margin;
    // The glow is topmost when its parent is, so it can lie above it.
    effect->GlowForm = std::make_unique<TacGlowWindow>(IsTopmost(parentWindow));
    // Constant alpha 255: the mask's own per-pixel alpha is all that shows.
    effect->GlowForm->Show(shown, place.Window.Left, place.Window.Top, 255, GlowInsertAfter(parentWindow));
    const int id = effect->Id;
    GlowEffects().push_back(std::move(effect));
    return id;
  } catch (...) {
    // No glow is no failure the user should hear of.
    return -1;
  }
}

void CloseGlowWindow(int id) {
  const auto found = FindGlow(id);
  if (found == GlowEffects().end()) return;
  // Out of the list before its window goes, whatever that window's end sends.
  const std::unique_ptr<TacGlowEffect> effect = std::move(*found);
  GlowEffects().erase(found);
}

void CloseAllGlows() {
  // Swapping empties the list first; the windows are destroyed when the local goes out of scope.
  std::vector<std::unique_ptr<TacGlowEffect>> closed;
  closed.swap(GlowEffects());
}

HWND GlowWindowHandle(int id) {
  const auto found = FindGlow(id);
  if (found == GlowEffects().end()) return nullptr;
  // An effect without a window gives nullptr.
  return (*found)->GlowForm ? (*found)->GlowForm->Handle() : nullptr;
}

void SendToOpenGlowWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  // A receiver may close glows: each is looked for anew before it is sent to.
  std::vector<int> ids;
  // The numbers are copied first so that a receiver that closes glows cannot invalidate the loop.
  for (const auto& effect : GlowEffects()) ids.push_back(effect->Id);
  for (const int id : ids)
    if (HWND window = GlowWindowHandle(id)) SendMessageW(window, message, wParam, lParam);
}

void InstallGlowWindowHosts() {
  GlowWindowHost().Open = [](const RECT& control, const RECT& visible, const std::string& section, int margin,
                             HWND parent, TsSkinManager* manager) {
    // Control glows always use the mask family "GLOW" and constant alpha 255.
    return OpenGlowWindow(control, visible, section, "GLOW", margin, 255, parent, manager);
  };
  GlowWindowHost().Close = CloseGlowWindow;
  SkinFormsHost().CloseAllGlows = CloseAllGlows;
}

// ---- The glow of a title button.

bool TacSBAnimation::ManualTicks = false;

TacSBAnimation::TacSBAnimation(TitleButtonData& button, HWND owner, HWND border, TsSkinManager* manager,
                               TsSkinProvider* provider)
    : ButtonData(&button), GlowOwnerWindow(owner), GlowBorderWindow(border), GlowManager(manager),
      GlowProvider(provider) {
  // Registering as the button's GlowTimer lets StartTitleButtonGlow find this fade again and
  // redirect it. The timer stays off until a fade runs.
  button.GlowTimer = this;
  timer_ = std::make_unique<TTimer>(nullptr);
  timer_->SetEnabled(false);
  timer_->SetInterval(12);
  // The lambda captures this, so the destructor resets timer_ before anything else of this object
  // is freed.
  timer_->OnTimer = [this](TObject*) {
    try {
      GlowTick();
    } catch (...) {
      // A failed step ends the fade; the button itself keeps working.
      fade_.Running = false;
      UpdateTimer();
    }
  };
}

TacSBAnimation::~TacSBAnimation() {
  *alive_ = false;
  timer_.reset();
  FreeGlow();
  if (ButtonData != nullptr && ButtonData->GlowTimer == this) ButtonData->GlowTimer = nullptr;
}

void TacSBAnimation::UpdateTimer() {
  // The timer runs only while the fade runs and tests are not stepping it themselves.
  if (timer_) timer_->SetEnabled(fade_.Running && !ManualTicks);
}

void TacSBAnimation::FreeGlow() {
  window_.reset();
  image_.reset();
}

// The order is rebuild, mouse-leave check, alpha, and then release on Ended, so an ending step
// still shows its last alpha before the glow goes.
void TacSBAnimation::Apply(const GlowStep& step) {
  if (step.Rebuild) FreeGlow();
  if (step.CheckMouseLeave) {
    // The form hears that the mouse left and may free this fade meanwhile.
    const std::shared_ptr<bool> alive = alive_;
    // The check may send WM_MOUSELEAVE synchronously, and its handler may delete this fade.
    CheckMouseLeave();
    if (!*alive) return;
  }
  if (step.Alpha >= 0) ShowGlowAlpha(step.Alpha);
  if (step.Ended) FreeGlow();
  UpdateTimer();
}

void TacSBAnimation::SetGlowState(int newState, bool rising) { Apply(SetGlowFadeState(fade_, newState, rising)); }

void TacSBAnimation::Restart(int newState, int levelCount, bool rising) {
  // begun_ tells StartGlowFade whether a fade ran before; it turns true after the first Restart.
  Apply(StartGlowFade(fade_, begun_, newState, levelCount, rising));
  begun_ = true;
}

void TacSBAnimation::GlowTick() { Apply(GlowFadeTick(fade_)); }

PixelRect TacSBAnimation::OwnerScreenRect() const {
  RECT r{};
  // The button's rectangle is relative to the border window when there is one, so that window's
  // screen rectangle is used.
  GetWindowRect(GlowBorderWindow != nullptr ? GlowBorderWindow : GlowOwnerWindow, &r);
  return ToPixelRect(r);
}

void TacSBAnimation::CheckMouseLeave() {
  POINT cursor{};
  GetCursorPos(&cursor);
  const PixelRect owner = OwnerScreenRect();
  const RECT& b = ButtonData->Rect;
  // The cursor is converted into the owner's window coordinates. While it is still over the
  // button, the fade goes on.
  if (PixelRect{b.left, b.top, b.right, b.bottom}.Contains(cursor.x - owner.Left, cursor.y - owner.Top)) return;
  fade_.Running = false;
  UpdateTimer();
  if (GlowOwnerWindow != nullptr) SendMessageW(GlowOwnerWindow, WM_MOUSELEAVE, 0, 0);
}

int TacSBAnimation::ButtonMaskIndex() const {
  // The minimise button of a minimised form takes the BICONNORM mask when the skin has it.
  if (ButtonData->HitCode == htMinButton && GlowProvider != nullptr && GlowOwnerWindow != nullptr &&
      IsIconic(GlowOwnerWindow) && GlowManager != nullptr) {
    const int normal = GlowManager->FindMaskIndexByName("GLOBALINFO", "BICONNORM");
    if (normal >= 0) return normal;
  }
  return ButtonData->MaskIndex;
}

int TacSBAnimation::GlowMaskIndex() const {
  const int mask = ButtonMaskIndex();
  if (GlowManager == nullptr || !GlowManager->IsValidMaskIndex(mask)) return -1;
  // For example, a button mask with PropertyName "X" is paired with the GLOBALINFO mask "XGLOW0".
  return GlowManager->FindMaskIndexByName("GLOBALINFO",
                                          GlowManager->MaskTable()[size_t(mask)].PropertyName + "GLOW0");
}

int TacSBAnimation::ButtonGlowMargin() const {
  // There is a margin only while the button is hot (State 1), glowing is allowed, and the button
  // is minimise, maximise or close.
  if (GlowManager == nullptr || !GlowManager->Effects().GetAllowGlowing() || fade_.State != 1) return 0;
  const TsSkinData& skin = GlowManager->LoadedSkin();
  switch (ButtonData->HitCode) {
    case htMinButton: return skin.MinGlowMargin;
    case htMaxButton: return skin.MaxGlowMargin;
    case htClose: return skin.CloseGlowMargin;
    default: return 0;
  }
}

PixelRect TacSBAnimation::GlowRect() const {
  const RECT& b = ButtonData->Rect;
  const int margin = ButtonGlowMargin();
  int w = 0, h = 0;
  // w and h stay 0 without a margin or without a glow mask.
  if (const int glow = GlowMaskIndex(); margin != 0 && glow >= 0) {
    const PixelRect& r = GlowManager->MaskTable()[size_t(glow)].MaskRect;
    w = r.Width();
    h = r.Height();
  }
  return TitleButtonGlowRect(OwnerScreenRect(), {b.left, b.top, b.right, b.bottom}, margin, w, h);
}

void TacSBAnimation::PaintGlowImage() {
  if (GlowManager == nullptr) return;
  const int maskIndex = ButtonMaskIndex();
  const int hit = ButtonData->HitCode;
  // The glow mask's picture is used only for a hot minimise, maximise or close button while
  // glowing is allowed. Otherwise the button's own mask is drawn for its state, or a transparent
  // picture when there is none.
  const bool glowing = GlowManager->Effects().GetAllowGlowing() && fade_.State == 1 &&
                       (hit == htMinButton || hit == htMaxButton || hit == htClose);
  const int glowMask = glowing ? GlowMaskIndex() : -1;
  const PixelRect rect = GlowRect();
  // A negative width or height is clamped to 0. The bitmap is made again only when its size
  // changes.
  const int width = std::max(rect.Width(), 0), height = std::max(rect.Height(), 0);
  if (!image_ || image_->Width() != width || image_->Height() != height)
    image_ = std::make_unique<Bitmap32>(width, height);
  if (glowMask >= 0) {
    const TsMaskData& mask = GlowManager->MaskTable()[size_t(glowMask)];
    image_->Fill(0);
    if (const Bitmap32* source = MaskSourceImage(mask)) BlitRect(*image_, 0, 0, *source, mask.MaskRect);
  } else if (GlowManager->IsValidMaskIndex(maskIndex)) {
    const TsMaskData& mask = GlowManager->MaskTable()[size_t(maskIndex)];
    const bool plain = mask.MaskType == 0;
    PrepareTitleButtonGlowImage(*image_, plain);
    PaintMaskStateFrame(*image_, 0, 0, ButtonData->State, TParentCacheRef{}, mask, 1);
    FinishTitleButtonGlowImage(*image_, plain, GlowBorderWindow != nullptr);
  } else {
    image_->Fill(0);
  }
  // A user button's glyph over its picture.
  if (GlowProvider != nullptr && hit >= htUserButton && hit - htUserButton < GlowProvider->TitleButtons().Count()) {
    TsTitleButton& user = GlowProvider->TitleButtons().GetItem(hit - htUserButton);
    if (!user.Glyph.Empty()) {
      const Bitmap32 glyph = FromTBitmap(user.Glyph);
      const int shift = ButtonData->State == 2 ? 1 : 0;
      // A glyph with any non-zero alpha is blended with its own alpha. Otherwise its bottom-left
      // pixel's colour is treated as transparent.
      const bool ownAlpha = std::any_of(glyph.Data(), glyph.Data() + glyph.PixelCount(),
                                        [](std::uint32_t p) { return PixelA(p) != 0; });
      if (ownAlpha) {
        // Centred in the picture.
        const int x = (image_->Width() - glyph.Width()) / 2 + shift, y = (image_->Height() - glyph.Height()) / 2 + shift;
        BlendAlphaBitmap(RectOfSize(x, y, glyph.Width(), glyph.Height()), glyph.Bounds(), *image_, false,
                         TParentCacheRef{}, glyph);
      } else {
        const RECT& b = ButtonData->Rect;
        // Centred in the button's rectangle.
        const int x = (b.right - b.left - glyph.Width()) / 2 + shift, y = (b.bottom - b.top - glyph.Height()) / 2 + shift;
        CopyBitmapExceptKey(*image_, glyph, x, PixelToColor(glyph.Pixel(0, glyph.Height() - 1)) & 0xFFFFFF, y);
      }
    }
  }
}

void TacSBAnimation::ShowGlowAlpha(int alpha) {
  // The window is made on the first step that shows something, topmost like the border window.
  if (!window_) window_ = std::make_unique<TacGlowWindow>(IsTopmost(GlowBorderWindow));
  // The picture follows the button's state while the glow shows one: a
  // button released over itself fades in hot, not pressed.
  if (!image_ || fade_.State != 0) PaintGlowImage();
  // Without a picture or a window, nothing is shown and shownAlpha_ keeps its old value.
  if (!image_ || image_->Empty() || window_->Handle() == nullptr) return;
  // CentreGlowRect places the picture's size within GlowRect.
  const PixelRect rect = CentreGlowRect(GlowRect(), image_->Width(), image_->Height());
  shownAlpha_ = alpha;
  window_->Show(*image_, rect.Left, rect.Top, std::uint8_t(std::clamp(alpha, 0, 255)),
                GlowInsertAfter(GlowBorderWindow != nullptr ? GlowBorderWindow : GlowOwnerWindow));
}

void TacSBAnimation::FollowBorder(HWND border) {
  GlowBorderWindow = border;
  // When nothing is showing, only the new border is kept.
  if (!window_ || !image_ || shownAlpha_ < 0) return;
  // The picture is made for a button with or without the border.
  image_.reset();
  ShowGlowAlpha(shownAlpha_);
}

void StartTitleButtonGlow(TitleButtonData& button, int newState, int levelCount, TObject* dialogHandler,
                          TsSkinProvider* provider, bool rising) {
  if (button.GlowTimer != nullptr) {
    button.GlowTimer->Restart(newState, levelCount, rising);
    return;
  }
  // Without layered windows no fade is made and the button gets no glow.
  if (!LayeredWindowsAvailable()) return;
  TacSBAnimation* glow = nullptr;
  if (provider != nullptr) {
    HWND border = nullptr;
    // The border window counts only once its handle exists.
    if (provider->ExtBorder && provider->ExtBorder->BorderWindow != nullptr &&
        provider->ExtBorder->BorderWindow->HandleAllocated())
      border = provider->ExtBorder->BorderWindow->Handle();
    glow = new TacSBAnimation(button, provider->FormWindow(), border, provider->Manager(), provider);
  } else if (auto* dialog = dynamic_cast<TExtBorderClient*>(dialogHandler)) {
    // A skinned dialog: its window, its border window and its handler's manager.
    auto* handler = dynamic_cast<TacMainWnd*>(dialogHandler);
    TsSkinManager* manager = handler != nullptr ? handler->SkinManager : nullptr;
    if (manager == nullptr) manager = TsSkinManager::Default();
    glow = new TacSBAnimation(button, dialog->BorderClientWindow(), dialog->BorderClientBorderWindow(), manager,
                              nullptr);
  }
  // The new fade has already registered itself as button.GlowTimer in its constructor.
  if (glow != nullptr) glow->Restart(newState, levelCount, rising);
}

}  // namespace lv
