// The show and hide animations of a skinned form, on the path every show and
// hide takes with the program's settings (Time 0: no steps).
//
// Showing: the router has kept the form from painting (WM_SETREDRAW off, the
// form's style without WS_VISIBLE, its alpha at 0 or its window layered and
// transparent) and calls AnimateFormAppear, which shows the form's finished
// image in a cover over it at the final alpha, turns redraw back on (which
// makes the form visible again), repaints the form and puts the cover away.
// Whatever stops it on the way, the form is made visible and repainted: a
// form is never left hidden by its show animation.
//
// Hiding: without steps nothing is captured or shown; the form goes at once
// and its extended border with it. The stepped fades (covers stepped every
// 12 ms, the hide fade on a threaded timer) come with later work.
#include "FormAnimations.h"

#include "BorderForm.h"
#include "FramePaint.h"
#include "GlowWindows.h"
#include "SkinGdi.h"
#include "SkinWindows.h"
#include "WindowStateGeometry.h"

namespace lv {

bool AnimationInProgress = false;

namespace {

constexpr DWORD kCoverExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;  // 0x08000080
constexpr DWORD kLayeredExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;   // 0x08080000
constexpr UINT kPlaceFlags = SWP_NOSENDCHANGING | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW;
constexpr UINT kFinalRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME;

// Sets the engine-wide flag as well as ours, for the time of one animation.
class TAnimationScope {
public:
  TAnimationScope() { Set(true); }
  ~TAnimationScope() { Set(false); }
  TAnimationScope(const TAnimationScope&) = delete;
  TAnimationScope& operator=(const TAnimationScope&) = delete;

private:
  static void Set(bool on) {
    AnimationInProgress = on;
    SetSkinAnimationInProgress(on);
  }
};

// One frame of a layered window: the bitmap at a constant alpha.
void PresentLayered(HWND window, const Bitmap32& image, std::uint8_t alpha) {
  UpdateLayeredWindowProc update = LayeredUpdate();
  if (update == nullptr || window == nullptr || image.Empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.Width();
  info.bmiHeader.biHeight = -image.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib != nullptr && bits != nullptr) {
    // Layered windows take premultiplied colours.
    auto* out = static_cast<std::uint32_t*>(bits);
    const std::uint32_t* in = image.Data();
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
      const std::uint32_t p = in[i], a = p >> 24;
      out[i] = (a << 24) | (((p >> 16 & 0xFF) * a / 255) << 16) | (((p >> 8 & 0xFF) * a / 255) << 8) |
               ((p & 0xFF) * a / 255);
    }
    HGDIOBJ old = SelectObject(memory, dib);
    SIZE size{image.Width(), image.Height()};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    update(window, screen, nullptr, &size, memory, &origin, 0x1FFFFFFF, &blend, ULW_ALPHA);
    SelectObject(memory, old);
  }
  if (dib != nullptr) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// The form's finished image: its frame from the frame cache and its client
// area as the form paints it, every pixel opaque unless keepAlpha (the
// extended border's shadow keeps its own alpha).
Bitmap32 FormSnapshot(TsSkinProvider& p, bool keepAlpha) {
  Bitmap32 snapshot = *p.SkinData->CacheBitmap;
  HWND window = p.FormWindow();
  const int width = ClientWidthOf(window), height = ClientHeightOf(window);
  if (width > 0 && height > 0) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP client = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, client);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    const Bitmap32 part = CopyFromDC(memory, 0, 0, width, height);
    const int x0 = ClientOffsetX(p), y0 = ClientOffsetY(p);
    for (int y = 0; y < part.Height(); ++y)
      for (int x = 0; x < part.Width(); ++x)
        if (snapshot.Contains(x0 + x, y0 + y)) snapshot.Row(y0 + y)[x0 + x] = part.Pixel(x, y) | 0xFF000000u;
    SelectObject(memory, old);
    DeleteObject(client);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  if (!keepAlpha)
    for (std::size_t i = 0; i < snapshot.PixelCount(); ++i) snapshot.Data()[i] |= 0xFF000000u;
  return snapshot;
}

HWND BorderWindow(const TsSkinProvider& p) {
  if (!p.ExtBorder || p.ExtBorder->BorderWindow == nullptr || !p.ExtBorder->BorderWindow->HandleAllocated())
    return nullptr;
  return p.ExtBorder->BorderWindow->Handle();
}

// The end of every show: the form paints again, at its final alpha.
void FinishShowing(TsSkinProvider& p, std::uint8_t alpha) {
  p.TransitionRunning = 0;
  if (p.HostForm->AlphaBlend()) p.HostForm->SetAlphaBlendValue(alpha);
  HWND window = p.FormWindow();
  if (window == nullptr) return;
  SendMessageW(window, WM_SETREDRAW, 1, 0);
  AnimationInProgress = false;
  SetSkinAnimationInProgress(false);
  RedrawWindow(window, nullptr, nullptr, kFinalRedraw);
}

}  // namespace

void AnimateFormAppear(TsSkinProvider& p, unsigned time, std::uint8_t alpha, TacAnimType mode) {
  (void)mode;  // the aero growth belongs to the stepping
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
    SetWindowRgn(border, nullptr, FALSE);
    PaintFormNonClient(p);
  } else {
    PaintFormNonClient(p);
    if (LayeredWindowsAvailable()) {
      ownCover = std::make_unique<TForm>(Application);
      ownCover->SetTag(-98);
      ownCover->SetBorderStyle(TFormBorderStyle::bsNone);
      cover = ownCover->Handle();
      SetWindowLongW(cover, GWL_EXSTYLE, GetWindowLongW(cover, GWL_EXSTYLE) | kCoverExStyle);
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
  (void)steps;  // stepping comes with later work: the final image at once

  RECT bounds{};
  GetWindowRect(window, &bounds);
  POINT at{bounds.left, bounds.top};
  if (border != nullptr) {
    RECT borderRect{};
    GetWindowRect(border, &borderRect);
    at = POINT{borderRect.left, borderRect.top};
  }
  const int w = snapshot.Width(), h = snapshot.Height();
  const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  HWND after = topmost ? HWND_TOPMOST : GetWindow(window, GW_HWNDPREV);
  if (after == nullptr) after = HWND_TOP;
  SetWindowLongW(cover, GWL_EXSTYLE, GetWindowLongW(cover, GWL_EXSTYLE) | kLayeredExStyle);
  PresentLayered(cover, snapshot, alpha);
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  SetWindowPos(cover, after, at.x, at.y, w, h, kPlaceFlags);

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

void AnimateFormVanish(TsSkinProvider& p) {
  CloseAllGlows();
  if (p.MdiChild()) return;
  TAnimationScope scope;
  const TsSkinManager* manager = p.Manager();
  const bool steps = manager != nullptr && HideAnimates(manager->AnimEffects().FormHide);
  if (!steps) {
    // No fade: no image is captured and no cover shown; a cover made when the
    // hide began goes at once, and so does the extended border.
    delete p.VanishCover;
    p.VanishCover = nullptr;
    p.ExtBorder.reset();
    return;
  }
  // The stepped fade (a threaded timer fading the form's image out) comes
  // with later work; until then the form goes at once as without steps.
  delete p.VanishCover;
  p.VanishCover = nullptr;
  p.ExtBorder.reset();
}

}  // namespace lv
