// The show and hide animations of a skinned form.
//
// Showing: the router has kept the form from painting (WM_SETREDRAW off, the
// form's style without WS_VISIBLE, its alpha at 0 or its window layered and
// transparent) and calls AnimateFormAppear, which shows the form's finished
// image in a layered cover over it, steps the cover's alpha up to the final
// one (every 12 ms, Time div 12 steps; the aero mode also grows the image from
// three quarters of its size), turns redraw back on (which makes the form
// visible again), repaints the form and puts the cover away. Whatever stops
// it on the way, the form is made visible and repainted: a form is never left
// hidden by its show animation. The show blocks the main thread while it runs.
//
// Hiding: the form goes at once; its image fades out in a cover of its own
// that a hide timer (TacHideTimer, a threaded timer) steps on the main
// thread. Each form's hide gets a timer of its own, so two forms closing one
// after the other fade side by side; a later hide on the same timer ends the
// fade running there. A timer whose fade has ended frees itself, its cover
// and its pictures: no worker thread outlives its fade.
//
// Changing the skin: the skin manager has frozen every form (its screen shows
// the old look, an extended border shows the old image) and applied the new
// skin; AnimateReappearAfterSkinChange fades the new look in over the old one
// in a cover, then lets the form paint again. It blocks like a show.
//
// Frames are paced by the animation clock (AnimationGeometry.h): every frame
// is presented and followed by a 12 ms pause.
#include "FormAnimations.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "AnimationGeometry.h"
#include "BitmapUtils.h"
#include "BorderForm.h"
#include "ControlTree.h"
#include "DibCanvas.h"
#include "FramePaint.h"
#include "FrameGeometry.h"
#include "GlowWindows.h"
#include "Graphics.h"
#include "RouterState.h"
#include "SkinAppHook.h"
#include "SkinGdi.h"
#include "SkinWindows.h"
#include "WindowStateGeometry.h"

namespace lv {

TacHideTimer* HideFadeTimer = nullptr;

namespace {

constexpr DWORD kCoverExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;  // 0x08000080
constexpr DWORD kLayeredExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;   // 0x08080000
constexpr UINT kPlaceFlags = SWP_NOSENDCHANGING | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW;
constexpr UINT kFinalRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME;

// The form's finished image: its frame from the frame cache and its client
// area as the form paints it, every pixel opaque unless keepAlpha (the
// extended border's shadow keeps its own alpha).
Bitmap32 FormSnapshot(TsSkinProvider& p, bool keepAlpha) {
  Bitmap32 snapshot = *p.SkinData->CacheBitmap;
  HWND window = p.FormWindow();
  const RECT client = GetClientRectInWindow(window);
  const int width = client.right - client.left, height = client.bottom - client.top;
  if (width > 0 && height > 0 && !snapshot.Empty()) {
    // The form prints itself whole (its router answers WM_PRINT with the
    // skinned background and the graphic controls), then every child window.
    // Its client area lies where the frame cache has it (an extended border
    // widens the cache and moves the client area with it).
    // The printing's bitmap is kept from one snapshot to the next: fresh
    // memory of a form's size costs more than the printing.
    static Bitmap32 whole;
    whole.SetSize(snapshot.Width(), snapshot.Height());
    PaintControlToBitmap(whole, *p.HostForm, 0, 0, &p);
    const int x0 = ClientOffsetX(p), y0 = ClientOffsetY(p);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (snapshot.Contains(x0 + x, y0 + y))
          snapshot.Row(y0 + y)[x0 + x] = whole.Pixel(x0 + x, y0 + y) | 0xFF000000u;
  }
  if (!keepAlpha)
    for (std::size_t i = 0; i < snapshot.PixelCount(); ++i) snapshot.Data()[i] |= 0xFF000000u;
  return snapshot;
}

// Every hide timer alive, fading or not.
std::vector<TacHideTimer*>& HideTimers() {
  static std::vector<TacHideTimer*> timers;
  return timers;
}

bool ApplicationEnding() { return Application == nullptr || Application->Terminated(); }

HWND BorderWindow(const TsSkinProvider& p) {
  if (!p.ExtBorder || p.ExtBorder->BorderWindow == nullptr || !p.ExtBorder->BorderWindow->HandleAllocated())
    return nullptr;
  return p.ExtBorder->BorderWindow->Handle();
}

// The end of every show: the form paints again, at its final alpha.
void FinishShowing(TsSkinProvider& p, std::uint8_t alpha) {
  p.TransitionRunning = 0;
  // A blending form ends at the final alpha. One that does not blend keeps
  // its own blend value; only a value the router took to 0 for the show (its
  // window could not be made layered; alpha is then the value it had) comes
  // back, or the form would vanish when blending is turned on.
  TCustomForm& form = *p.HostForm;
  if (form.AlphaBlend() ? form.AlphaBlendValue() != alpha : form.AlphaBlendValue() == 0 && alpha != 0)
    form.SetAlphaBlendValue(alpha);
  HWND window = p.FormWindow();
  if (window == nullptr) return;
  SendMessageW(window, WM_SETREDRAW, 1, 0);
  AnimationInProgress = false;
  RedrawWindow(window, nullptr, nullptr, kFinalRedraw);
}

}  // namespace

TAnimationScope::TAnimationScope() { Set(true); }
TAnimationScope::~TAnimationScope() { Set(false); }
void TAnimationScope::Set(bool on) {
  AnimationInProgress = on;
}

POINT AnimationBorderOffset(const TsSkinProvider& p) {
  const TacBorderForm* border = p.ExtBorder.get();
  if (border == nullptr) return POINT{0, 0};
  const int y = p.UseSystemCaptionHeight
                    ? p.FrameBorderWidth(false) + GetExtBorderMargins(p).top + ExtTitleExtra(border)
                    : border->OffsetY();
  return POINT{border->OffsetX(), y};
}

// A borderless layered window of the engine's own, never skinned, never
// activated; it shows only what is presented in it.
std::unique_ptr<TForm> MakeAnimationCover(TComponent* owner) {
  auto cover = std::make_unique<TForm>(owner);
  cover->SetTag(-98);
  cover->SetBorderStyle(TFormBorderStyle::bsNone);
  HWND window = cover->Handle();
  SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | kCoverExStyle);
  return cover;
}

// Steps a shown cover through the frames of a show, each followed by
// afterFrame (when set) with its alpha and a 12 ms pause. A frame showing the whole
// snapshot after another one that did only changes the constant alpha.
void RunShowStepping(TLayeredPresenter& presenter, HWND cover, const Bitmap32& snapshot,
                     const std::vector<TAnimFrame>& frames, const std::function<void(std::uint8_t)>& afterFrame) {
  if (frames.empty()) return;
  // Colour 0, alpha 0, sized by the first stretched frame: a fade alone
  // presents the snapshot itself.
  Bitmap32 work;
  bool wholeShown = false;
  for (const TAnimFrame& frame : frames) {
    if (frame.Stretched) {
      ComposeFrame(work, snapshot, frame, false);
      presenter.Present(cover, work, frame.Alpha);
    } else {
      presenter.Present(cover, snapshot, frame.Alpha, !wholeShown);
    }
    wholeShown = !frame.Stretched;
    if (afterFrame) afterFrame(frame.Alpha);
    PauseAfterFrame(AnimationClock());
  }
}

// ---- Presenting frames -----------------------------------------------------------

TLayeredPresenter::~TLayeredPresenter() { Release(); }

void TLayeredPresenter::Release() {
  if (memory_ != nullptr) {
    SelectObject(memory_, old_);
    DeleteDC(memory_);
  }
  if (dib_ != nullptr) KeepSpareDib(dib_, bits_, width_, height_);
  memory_ = nullptr;
  dib_ = nullptr;
  old_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  filled_ = false;
}

bool TLayeredPresenter::Prepare(int width, int height) {
  if (bits_ != nullptr && width == width_ && height == height_) return true;
  Release();
  void* bits = nullptr;
  dib_ = TakeSpareDib(width, height, &bits);
  if (dib_ == nullptr) {
    BITMAPINFO info = TopDownDibInfo(width, height);
    dib_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  }
  memory_ = CreateCompatibleDC(nullptr);
  if (dib_ == nullptr || bits == nullptr || memory_ == nullptr) {
    Release();
    return false;
  }
  old_ = SelectObject(memory_, dib_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

void TLayeredPresenter::Present(HWND window, const Bitmap32& image, std::uint8_t alpha, bool changed,
                                const POINT* position) {
  UpdateLayeredWindowProc update = LayeredUpdate();
  if (update == nullptr || window == nullptr || image.Empty()) return;
  if (!Prepare(image.Width(), image.Height())) return;
  if (changed || !filled_) {
    // Layered windows take premultiplied colours.
    const std::uint32_t* in = image.Data();
    for (std::size_t i = 0, n = image.PixelCount(); i < n; ++i) {
      const std::uint32_t p = in[i], a = p >> 24;
      if (a == 255) {
        bits_[i] = p;
      } else if (a == 0) {
        bits_[i] = 0;
      } else {
        bits_[i] = (a << 24) | ((((p >> 16) & 0xFF) * a + 127) / 255) << 16 |
                   ((((p >> 8) & 0xFF) * a + 127) / 255) << 8 | (((p & 0xFF) * a + 127) / 255);
      }
    }
    GdiFlush();
    filled_ = true;
  }
  HDC screen = GetDC(nullptr);
  SIZE size{width_, height_};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
  POINT place = position != nullptr ? *position : POINT{};
  update(window, screen, position != nullptr ? &place : nullptr, &size, memory_, &origin, 0x1FFFFFFF, &blend,
         ULW_ALPHA);
  ReleaseDC(nullptr, screen);
}

void AnimateFormAppear(TsSkinProvider& p, unsigned time, std::uint8_t alpha, TacAnimType mode) {
  if (!p.SkinData || p.FormWindow() == nullptr) {
    if (p.SkinData) FinishShowing(p, alpha);
    return;
  }
  TAnimationScope scope;
  HWND window = p.FormWindow();
  HWND border = BorderWindow(p);
  std::unique_ptr<TForm> ownCover;
  HWND cover = border;
  if (border != nullptr) {
    // A maximised form's caption may take the system's height with the
    // extended border; the frame and the border's place follow it.
    if (const TsSkinManager* manager = p.Manager())
      p.UseSystemCaptionHeight = UsesSystemCaptionHeight(IsZoomed(window) != FALSE, manager->LoadedSkin().ExtMaxTitleHeight,
                                                         manager->LoadedSkin().ExtTitleHeight, SysCaptionHeight(*p.HostForm))
                                     ? 1
                                     : 0;
    SetWindowRgn(border, nullptr, FALSE);
    PaintFormNonClient(p);
  } else {
    PaintFormNonClient(p);
    if (LayeredWindowsAvailable()) {
      ownCover = MakeAnimationCover(Application);
      cover = ownCover->Handle();
    }
  }
  const Bitmap32* cache = p.SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty() || cover == nullptr) {
    // Nothing to show in a cover: the form is shown as it is.
    ownCover.reset();
    if (border != nullptr && p.ExtBorder) SetWindowRgn(border, p.ExtBorder->CreateBorderRegion(), FALSE);
    FinishShowing(p, alpha);
    return;
  }
  const Bitmap32 snapshot = FormSnapshot(p, border != nullptr);
  const int steps = AnimationSteps(time);

  // The cover lies where the form's window is, a border window around it
  // (where the border has not been placed yet on a first show).
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const POINT offset = AnimationBorderOffset(p);
  const POINT at{bounds.left - offset.x, bounds.top - offset.y};
  const int w = snapshot.Width(), h = snapshot.Height();
  const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  HWND after = topmost ? HWND_TOPMOST : GetWindow(window, GW_HWNDPREV);
  if (after == nullptr) after = HWND_TOP;
  SetWindowLongW(cover, GWL_EXSTYLE, GetWindowLongW(cover, GWL_EXSTYLE) | kLayeredExStyle);
  TLayeredPresenter presenter;
  presenter.Present(cover, snapshot, steps < 1 ? alpha : 0);
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  SetWindowPos(cover, after, at.x, at.y, w, h, kPlaceFlags);
  if (steps > 0) {
    RunShowStepping(presenter, cover, snapshot, ShowFrames(steps, alpha, mode, w, h, false));
    SetWindowPos(cover, nullptr, at.x, at.y, w, h, kPlaceFlags | SWP_NOZORDER);
    presenter.Present(cover, snapshot, alpha);
  }

  FinishShowing(p, alpha);
  if (DwmCompositionEnabled()) Sleep(AnimationTick);
  SetWindowPos(cover, window, at.x, at.y, w, h, kPlaceFlags | SWP_NOSIZE | SWP_NOMOVE);
  if (border != nullptr) {
    if (p.ExtBorder) SetWindowRgn(border, p.ExtBorder->CreateBorderRegion(), FALSE);
  } else {
    ownCover.reset();
  }
  if (p.OnAfterAnimation) p.OnAfterAnimation(TacAnimEvent::aeShowing);
}

// ---- The skin change without layered windows ---------------------------------

TWinControl* SkinChangeCover = nullptr;
std::unique_ptr<Bitmap32> SkinChangeCapture;

TOutputWindow::TOutputWindow(TComponent* owner) : TCustomControl(owner) {
  SetText("acOutputWindow");
  SetVisible(false);
  SetColor(TColor(0xFF00FF));
  SetTag(-98);
}

void TOutputWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (Parent() != nullptr || ParentWindow() != nullptr) return;
  params.Style = WS_POPUP;
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (owner != nullptr && owner->HandleAllocated() &&
      (GetWindowLongW(owner->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
    params.ExStyle |= WS_EX_TOPMOST;
  params.WndParent = Application != nullptr ? Application->Handle() : nullptr;
}

void TOutputWindow::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT: message.Result = 0; return;
    default: TCustomControl::WndProc(message);
  }
}

void PlaceAfterInChildOrder(TWinControl& control, TCustomForm& form) {
  TWinControl* parent = control.Parent();
  if (parent == nullptr || !control.HandleAllocated() || !form.HandleAllocated()) return;
  bool found = false;
  for (int i = 0; i < parent->ControlCount() && !found; ++i) found = parent->Controls(i) == &form;
  // A form among a control's children keeps a window of its own unless it
  // is the parent's child window too; only a sibling window can be stacked on.
  if (!found || !parent->HandleAllocated() || GetParent(form.Handle()) != parent->Handle()) return;
  // Just above the form among its siblings.
  HWND above = GetWindow(form.Handle(), GW_HWNDPREV);
  if (above == control.Handle()) return;
  SetWindowPos(control.Handle(), above != nullptr ? above : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CreateSkinChangeCover(TCustomForm& form) {
  if (!form.HandleAllocated()) return;
  RECT place{};
  GetWindowRect(form.Handle(), &place);
  HDC screen = GetDC(nullptr);
  Bitmap32 capture = CopyFromDC(screen, place.left, place.top, form.Width(), form.Height());
  ReleaseDC(nullptr, screen);
  if (!SkinChangeCapture) SkinChangeCapture = std::make_unique<Bitmap32>(form.Width(), form.Height());
  *SkinChangeCapture = std::move(capture);
  if (SkinChangeCover == nullptr) SkinChangeCover = new TOutputWindow(&form);
  TWinControl& cover = *SkinChangeCover;
  if (TWinControl* parent = form.Parent()) {
    cover.SetParent(parent);
    cover.HandleNeeded();  // placed among the form's siblings, it needs its window first
    PlaceAfterInChildOrder(cover, form);
    const RECT bounds = form.BoundsRect();
    cover.SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    ShowWindow(cover.Handle(), SW_SHOWNA);
  } else {
    cover.SetBounds(place.left, place.top, place.right - place.left, place.bottom - place.top);
    SetWindowPos(cover.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
}

namespace {

// The old look (the screen's picture) mixed into the new one in software, in
// an output window over the form, one step every 12 ms.
void ReappearWithoutLayeredWindows(TsSkinProvider& p, int steps) {
  TCustomForm& form = *p.HostForm;
  HWND window = p.FormWindow();
  p.CoverImage.reset();
  // The cover and the picture live for this change only, whatever stops it.
  struct TCleanup {
    ~TCleanup() {
      delete SkinChangeCover;
      SkinChangeCover = nullptr;
      SkinChangeCapture.reset();
    }
  } cleanup;
  TAnimationScope scope;
  if (SkinChangeCover == nullptr) CreateSkinChangeCover(form);
  if (SkinChangeCover == nullptr || !SkinChangeCover->HandleAllocated() || !SkinChangeCapture) {
    p.Redraw(true);
    return;
  }
  HWND cover = SkinChangeCover->Handle();
  if (p.SkinData) PaintFormNonClient(p);
  Bitmap32 image(form.Width(), form.Height());
  PaintControlToBitmap(image, form, 0, 0);
  Bitmap32 blend(form.Width(), form.Height());
  if (p.DrawNonClientArea()) {
    // The cover takes the form's shape.
    p.CollectRegionCutouts();
    SetWindowRgn(cover, BuildFormRegion(p, 0, 0), FALSE);
  }
  HDC dc = GetWindowDC(cover);
  if (steps > 0 && SkinChangeCapture->Width() == image.Width() && SkinChangeCapture->Height() == image.Height()) {
    const int step = 255 / steps;
    int c = 255;
    for (int i = 0; i <= steps; ++i) {
      CrossFadeBitmaps(blend, *SkinChangeCapture, image, std::uint8_t(std::max(c, 0)), nullptr);
      DrawToDC(dc, 0, 0, blend);
      GdiFlush();
      c -= step;
      if (i < steps) PauseAfterFrame(AnimationClock());
    }
  }
  DrawToDC(dc, 0, 0, image);
  AnimationInProgress = false;
  SetSkinAnimationInProgress(false);
  if (form.Visible() && window != nullptr) {
    SendMessageW(window, WM_SETREDRAW, 1, 0);
    // Before version 6 the form is only let paint again, not forced to.
    if (LOBYTE(LOWORD(GetVersion())) > 5)
      RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    if ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0)
      SetWindowPos(cover, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  }
  ReleaseDC(cover, dc);
}

}  // namespace

void AnimateReappearAfterSkinChange(TsSkinProvider& p, unsigned time, std::uint8_t alpha, TacAnimType mode) {
  HWND window = p.FormWindow();
  const int steps = AnimationSteps(time);
  if (window != nullptr && !LayeredWindowsAvailable()) {
    ReappearWithoutLayeredWindows(p, steps);
    return;
  }
  const Bitmap32* cache = p.SkinData ? p.SkinData->CacheBitmap.get() : nullptr;
  if (window == nullptr || steps < 1 || cache == nullptr) {
    p.CoverImage.reset();
    p.Redraw(true);
    return;
  }
  TAnimationScope scope;
  HWND border = BorderWindow(p);
  // The old look: the image kept when the change began, else the frame as it
  // was before this repaint.
  std::unique_ptr<Bitmap32> oldImage = std::move(p.CoverImage);
  if (!oldImage && border != nullptr && !cache->Empty()) oldImage = std::make_unique<Bitmap32>(*cache);
  PaintFormNonClient(p);
  cache = p.SkinData->CacheBitmap.get();
  const Bitmap32 snapshot = cache != nullptr && !cache->Empty() ? FormSnapshot(p, border != nullptr) : Bitmap32();
  if (snapshot.Empty()) {
    p.Redraw(true);
    return;
  }
  // The new look goes where the border window will lie in the new skin (its
  // margins may differ from the old skin's, where the window still lies).
  RECT place{};
  GetWindowRect(window, &place);
  if (border != nullptr && p.ExtBorder) OffsetRect(&place, -p.ExtBorder->OffsetX(), -p.ExtBorder->OffsetY());
  const int w = snapshot.Width(), h = snapshot.Height();
  const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  HWND after = topmost ? HWND_TOPMOST : GetWindow(window, GW_HWNDPREV);
  if (after == nullptr) after = HWND_TOP;
  std::unique_ptr<TForm> cover = MakeAnimationCover(nullptr);
  HWND coverWindow = cover->Handle();
  SetWindowLongW(coverWindow, GWL_EXSTYLE, GetWindowLongW(coverWindow, GWL_EXSTYLE) | kLayeredExStyle);
  SetWindowPos(coverWindow, after, place.left, place.top, w, h,
               SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
  TLayeredPresenter presenter;
  presenter.Present(coverWindow, snapshot, 0);
  ShowWindow(coverWindow, SW_SHOWNOACTIVATE);
  // The old image in the border stays until the new look is nearly there.
  const auto fadeOld = [&](std::uint8_t now) {
    if (oldImage && p.ExtBorder) p.ExtBorder->ShowImage(*oldImage, OldImageAlpha(alpha, now));
  };
  RunShowStepping(presenter, coverWindow, snapshot, ShowFrames(steps, alpha, mode, w, h, false), fadeOld);
  presenter.Present(coverWindow, snapshot, alpha);

  if (p.HostForm->AlphaBlend()) p.HostForm->SetAlphaBlendValue(alpha);
  SendMessageW(window, WM_SETREDRAW, 1, 0);
  AnimationInProgress = false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  if (p.ExtBorder) p.ExtBorder->UpdateExBorder(true, 255);
}

void AnimateFormVanish(TsSkinProvider& p) {
  CloseAllGlows();
  if (p.MdiChild()) return;
  TAnimationScope scope;
  const TsSkinManager* manager = p.Manager();
  const Bitmap32* cache = p.SkinData ? p.SkinData->CacheBitmap.get() : nullptr;
  HWND window = p.FormWindow();
  std::unique_ptr<TForm> cover = std::move(p.VanishCover);
  if (manager == nullptr || !HideAnimates(manager->AnimEffects().FormHide) || cache == nullptr || cache->Empty() ||
      window == nullptr || !LayeredWindowsAvailable()) {
    // No fade: no image is captured and no cover shown; a cover made when the
    // hide began goes at once, and so does the extended border.
    p.ExtBorder.reset();
    return;
  }
  // This form's fade runs on a timer of its own, beside any earlier one.
  HideFadeTimer = nullptr;
  HWND border = BorderWindow(p);
  RECT place{};
  GetWindowRect(border != nullptr ? border : window, &place);
  // The form's image is taken here, also when the hide's start marked it as
  // captured: that capture may have left the cache as it was.
  PaintFormNonClient(p);
  Bitmap32 snapshot = p.SkinData->CacheBitmap ? FormSnapshot(p, border != nullptr) : Bitmap32();
  if (border != nullptr) {
    // The border window shows the form's last picture: it is the one that
    // fades, so that the picture never leaves the screen before the fade.
    cover = p.ExtBorder->ReleaseWindow();
  } else if (!cover) {
    cover = MakeAnimationCover(nullptr);
  }
  cover->SetBounds(place.left, place.top, snapshot.Width(), snapshot.Height());
  p.ExtBorder.reset();
  const TacFormHide& hide = manager->AnimEffects().FormHide;
  AnimateHide(std::move(cover), std::move(snapshot), hide.Time, hide.Mode, 255);
}

void RegisterFormAnimations() {
  // The application window hides as the program ends: the main form's image
  // fades out (to its end, the timer no longer ticks) while the form goes.
  SkinWindowServices().AnimateMainFormVanish = [] {
    TsSkinProvider* p = MainFormProvider();
    HWND window = p != nullptr ? p->FormWindow() : nullptr;
    if (window == nullptr || !p->DrawNonClientArea() || p->SuppressAnimation) return;
    p->SuppressAnimation = 1;
    PrepareLayeredAnimation(window, true);
    HideFadeTimer = nullptr;
    AnimateFormVanish(*p);
  };
}

// ---- The hide fade ---------------------------------------------------------------

TacHideTimer::TacHideTimer() : TacThreadedTimer(Application) {
  SetEnabled(false);
  HideTimers().push_back(this);
}

TacHideTimer::~TacHideTimer() {
  StopThread();  // no step runs from here on
  EndFade();
  auto& timers = HideTimers();
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  if (HideFadeTimer == this) HideFadeTimer = nullptr;
}

void TacHideTimer::EndFade() {
  SetEnabled(false);
  FadeWindow.reset();
  FadeSource.reset();
  FadeFrame.reset();
  frames_.clear();
  presenter_.reset();
}

void TacHideTimer::StartFade(std::unique_ptr<TForm> window, Bitmap32 snapshot, int steps, TacAnimType mode,
                             std::uint8_t startAlpha) {
  EndFade();
  if (!window || snapshot.Empty() || steps < 1) return;
  const int w = snapshot.Width(), h = snapshot.Height();
  FadeWindow = std::move(window);
  FadeSource = std::make_unique<Bitmap32>(std::move(snapshot));
  FadeFrame = std::make_unique<Bitmap32>(w, h);
  FadeStepIndex = 0;
  FadeStepCount = steps;
  FadeStartAlpha = startAlpha;
  FadeMode = mode;
  frames_ = HideFrames(steps, startAlpha, mode, w, h);
  HWND cover = FadeWindow->Handle();
  RECT place{};
  GetWindowRect(cover, &place);
  SetWindowLongW(cover, GWL_EXSTYLE, GetWindowLongW(cover, GWL_EXSTYLE) | kLayeredExStyle);
  presenter_ = std::make_unique<TLayeredPresenter>();
  presenter_->Present(cover, *FadeSource, startAlpha);
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  SetWindowPos(cover, HWND_TOPMOST, place.left, place.top, w, h,
               SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (ApplicationEnding()) {
    // No tick reaches the main thread any more: the fade runs here.
    while (Step()) PauseAfterFrame(AnimationClock());
    EndFade();
    return;
  }
  Step();
  SetInterval(AnimationTick);
  SetOnTimer([this](TObject*) { Step(); });
  SetEnabled(true);
}

bool TacHideTimer::Step() {
  if (!FadeWindow || !FadeSource || !FadeFrame || !presenter_ || FadeStepIndex < 0 || FadeStepIndex > FadeStepCount ||
      std::size_t(FadeStepIndex) >= frames_.size())
    return false;
  const TAnimFrame& frame = frames_[std::size_t(FadeStepIndex)];
  if (frame.Stretched) {
    ComposeFrame(*FadeFrame, *FadeSource, frame, true);
    presenter_->Present(FadeWindow->Handle(), *FadeFrame, frame.Alpha);
  } else {
    // The whole snapshot, as presented when the fade began (only the first
    // frames are whole): only the constant alpha changes.
    presenter_->Present(FadeWindow->Handle(), *FadeSource, frame.Alpha, false);
  }
  ++FadeStepIndex;
  return true;
}

void TacHideTimer::FireTimer() {
  if (Step()) return;
  // The fade is over: the timer goes with its cover and pictures. This runs
  // inside the timer's own tick; nothing of the timer is touched after it.
  delete this;
}

void AnimateHide(std::unique_ptr<TForm> window, Bitmap32 snapshot, unsigned time, TacAnimType mode,
                 std::uint8_t startAlpha) {
  TacHideTimer* timer = HideFadeTimer;
  // A fade running on the timer this one takes ends at once.
  if (timer != nullptr) timer->EndFade();
  const int steps = AnimationSteps(time);
  if (steps < 1 || !window || snapshot.Empty() || !LayeredWindowsAvailable()) {
    delete timer;  // an idle timer keeps no thread waiting
    return;
  }
  if (timer == nullptr) HideFadeTimer = timer = new TacHideTimer();
  timer->StartFade(std::move(window), std::move(snapshot), steps, mode, startAlpha);
  if (!timer->Fading()) delete timer;  // ran to its end at once (the application is ending)
}

std::size_t HideTimersAlive() { return HideTimers().size(); }

}  // namespace lv
