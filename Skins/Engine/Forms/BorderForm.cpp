// The extended border window and the frame metrics that depend on it.
//
// The border window is a layered window without activation, owned by the
// form's window and kept right below it. Its picture is the provider's frame
// cache (frame, title and shadow, painted by the frame painter), handed to
// UpdateLayeredWindow; its region leaves out the form's client area and menu
// line, which the form shows itself. Non-client mouse input on it goes on to
// the form, whose router handles sizing, moving and the title buttons as for
// an ordinary skinned frame; mouse input on the shadow band goes on to the
// window below.
#include "BorderForm.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "FormAnimations.h"
#include "FrameGeometry.h"
#include "Graphics.h"
#include "FrameServices.h"
#include "FramePaint.h"
#include "FormMenuLine.h"
#include "FormPicture.h"
#include "FormTaskbar.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMasks.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "SystemMenu.h"
#include "TitleButtons.h"

namespace lv {

namespace {

// The tag the constructor gives the border's form.
constexpr int kAuxiliaryTag = -98;
// Pixels taken off the cache's height when the owner is maximised under DWM composition, both when
// comparing sizes and when sizing the shown picture.
constexpr int kZoomedBottomCut = 5;

// nullptr for no border or no skin data; the metrics below then fall back to 0.
const TsSkinManager* ManagerOf(const TacBorderForm* border) {
  if (border == nullptr || border->OwnerSkinData == nullptr) return nullptr;
  return border->OwnerSkinData->GetSkinManager();
}

RECT MarginsOf(const TacBorderForm& border) {
  const TsSkinManager* manager = ManagerOf(&border);
  if (manager == nullptr) return RECT{};
  const PixelRect& m = manager->ExtBorderMargins();
  return RECT{m.Left, m.Top, m.Right, m.Bottom};
}

// The screen point travels as two signed 16-bit halves; the short casts keep negative coordinates.
// Cursor (-10, 50) over a border at (-30, 20) gives (20, 30).
POINT ScreenToBorder(HWND borderWindow, LPARAM lParam) {
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RECT r{};
  GetWindowRect(borderWindow, &r);
  return POINT{p.x - r.left, p.y - r.top};
}

// True when there is no application or it has terminated; updates and hit tests then do nothing.
bool ApplicationGoing() { return Application == nullptr || Application->Terminated(); }

// A skin is being loaded into the owner's manager: the owner's client goes
// into the border's picture meanwhile. A load here lets no message through,
// so no update of the border comes while it runs.
bool SkinBeingLoaded(const TacBorderForm& border) {
  const TsSkinManager* manager = ManagerOf(&border);
  return manager != nullptr && manager->Loading();
}

}  // namespace

// The border window's procedure, as a hook on its form: it sees each message
// first and passes on what it leaves alone.
class TacBorderForm::TBorderHook : public TWindowHook {
public:
  explicit TBorderHook(TacBorderForm& border) : border_(border) {}
  using TWindowHook::CallPrevious;

protected:
  // Every message of the border window goes to HandleMessage first, which hands on through
  // CallPrevious what it leaves alone.
  void HookProc(TMessage& message) override { border_.HandleMessage(message); }

private:
  TacBorderForm& border_;
};

// Either cast may give nullptr; most methods check OwnerProvider first and fall back to
// OwnerClient.
TacBorderForm::TacBorderForm(TObject* owner)
    : Owner(owner), OwnerProvider(dynamic_cast<TsSkinProvider*>(owner)),
      OwnerClient(dynamic_cast<TExtBorderClient*>(owner)), hook_(std::make_unique<TBorderHook>(*this)) {
  BorderWindow = new TForm(nullptr);
  BorderWindow->SetTag(kAuxiliaryTag);
  BorderWindow->SetBorderStyle(TFormBorderStyle::bsNone);
  BorderWindow->HandleNeeded();
  HWND window = BorderWindow->Handle();
  // The extended style is replaced outright by these three bits.
  SetWindowLongW(window, GWL_EXSTYLE, WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
  // The border's owner becomes the form's (or client's) window; the former owner is kept for
  // ReleaseWindow to put back.
  SavedOwnerWindow = reinterpret_cast<HWND>(
      SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(OwnerWindow())));
  hook_->Attach(BorderWindow);
  SavedBorderProc = TWndMethod::Of(this, &TacBorderForm::CallPrevious);
}

TacBorderForm::~TacBorderForm() {
  if (OwnerProvider != nullptr) FreeTitleButtonTimers(*OwnerProvider);
  // The hook comes off before the window is deleted, so none of the window's last messages reach
  // HandleMessage.
  hook_->Detach();
  delete BorderWindow;
  BorderWindow = nullptr;
}

void TacBorderForm::CallPrevious(TMessage& message) { hook_->CallPrevious(message); }

// Unhooks the window, gives it back its former owner and hands it to the caller; BorderWindow is
// nullptr afterwards, so Window() returns nullptr and the destructor deletes nothing. A second
// call returns nullptr.
std::unique_ptr<TForm> TacBorderForm::ReleaseWindow() {
  if (BorderWindow == nullptr) return nullptr;
  hook_->Detach();
  if (BorderWindow->HandleAllocated())
    SetWindowLongPtrW(BorderWindow->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(SavedOwnerWindow));
  return std::unique_ptr<TForm>(std::exchange(BorderWindow, nullptr));
}

HWND TacBorderForm::OwnerWindow() const {
  if (OwnerProvider != nullptr) return OwnerProvider->FormWindow();
  return OwnerClient != nullptr ? OwnerClient->BorderClientWindow() : nullptr;
}

HWND TacBorderForm::Window() const {
  return BorderWindow != nullptr && BorderWindow->HandleAllocated() ? BorderWindow->Handle() : nullptr;
}

// How far the border window lies left of the owner: extended border width plus left margin minus
// the form's own frame. Width 8, margin 10, frame 4 gives 14, so the border starts 14 pixels left
// of the form.
int TacBorderForm::OffsetX() const {
  if (OwnerProvider == nullptr) return OwnerClient != nullptr ? OwnerClient->BorderClientOffset().x : 0;
  return ExtBorderWidth(this) + MarginsOf(*this).left - OwnerProvider->FrameBorderWidth(false);
}

int TacBorderForm::OffsetY() const {
  if (OwnerProvider == nullptr) return OwnerClient != nullptr ? OwnerClient->BorderClientOffset().y : 0;
  const RECT m = MarginsOf(*this);
  // With the system caption height the offset is the top margin, the title extra and 4 pixels.
  if (OwnerProvider->UseSystemCaptionHeight) return m.top + ExtTitleExtra(this) + 4;
  const int caption = OwnerProvider->CaptionHeight(false);
  const int title = caption != 0 ? ExtTitleHeight(this) : 0;
  // Margin 10, extended title 30, frame 4, caption 22 gives 14; a form without caption gets no
  // extended title, giving 10 - 4 = 6.
  return m.top + title - OwnerProvider->FrameBorderWidth(false) - caption;
}

// The form's client area in border coordinates, to be cut out of the region. Needs OwnerProvider.
// While the border follows a sizing of a form that is not being shown, a smaller previous client
// rect wins, else a pending window size is turned into a client size; otherwise the skinned scroll
// bars are added.
RECT TacBorderForm::ContentRect(int pendingWidth, int pendingHeight) const {
  TsSkinProvider& p = *OwnerProvider;
  HWND owner = OwnerWindow();
  const int clientWidth = ClientWidthOf(owner), clientHeight = ClientHeightOf(owner);
  RECT r{ClientOffsetX(p), ClientOffsetY(p), 0, 0};
  const bool following = (p.FrameStateBits & fsbMovingBorder) != 0 && (p.HostForm->FormState() & fsShowing) == 0;
  const TSizeConstraints& limits = p.HostForm->Constraints();
  if (following) {
    if (p.PrevClientRect.right < clientWidth)
      r.right = r.left + p.PrevClientRect.right;
    else if (pendingWidth != 0 && pendingWidth > limits.MinWidth)
      r.right = r.left + clientWidth + pendingWidth - WindowWidthOf(owner);
    else
      r.right = r.left + clientWidth;
    if (p.PrevClientRect.bottom < clientHeight)
      r.bottom = r.top + p.PrevClientRect.bottom;
    else if (pendingHeight != 0 && pendingHeight > limits.MinHeight)
      r.bottom = r.top + clientHeight + pendingHeight - WindowHeightOf(owner);
    else
      r.bottom = r.top + clientHeight;
  } else {
    // The skinned scroll bars belong to the content.
    const SIZE bars = ShownSkinnedScrollBars(p);
    r.right = r.left + clientWidth + bars.cx;
    r.bottom = r.top + clientHeight + bars.cy;
  }
  // The top is raised by all the menu lines, so they are cut out with the client.
  r.top -= GetMenuLineCount(p) * MenuLineHeight(p);
  return r;
}

// The caller owns the returned region (it goes to SetWindowRgn). nullptr means no region, which
// SetWindowRgn takes as the whole window.
HRGN TacBorderForm::CreateBorderRegion(int pendingWidth, int pendingHeight) {
  HWND window = Window();
  HWND owner = OwnerWindow();
  if (window == nullptr || (OwnerProvider == nullptr && OwnerClient == nullptr)) return nullptr;
  const RECT m = MarginsOf(*this);
  const int width = WindowWidthOf(window), height = WindowHeightOf(window);
  HRGN region = nullptr;
  if (owner != nullptr && IsZoomed(owner)) {
    // Maximised: neither the shadow nor the outer border shows.
    const int f = FrameBorderWidth(owner, this, false), e = ExtBorderExtra(this);
    // The rectangle drops the margins and both frame widths on the sides and bottom, and starts 4
    // pixels below the top margin.
    region = CreateRectRgn(f + e + m.left, m.top + 4, width - f - e - m.right, height - f - e - m.bottom);
  }
  const unsigned pictureStates = fsbBlendMoving | fsbMinimizing | fsbRestoring | fsbSnapshotShown | fsbHiddenByAnimation;
  const bool wholePicture = OwnerProvider != nullptr ? (OwnerProvider->FrameStateBits & pictureStates) != 0
                                                     : OwnerClient->BorderShowsWholePicture();
  // A dialog's border shows its whole picture through a region of the whole window.
  if (wholePicture && (region != nullptr || OwnerProvider != nullptr)) return region;
  // Reached by a maximised form's region or by any state of a client owner: a client owner showing
  // its whole picture gets a whole-window rectangle.
  if (region == nullptr) region = CreateRectRgn(0, 0, width, height);
  if (wholePicture) return region;
  const RECT content = OwnerProvider != nullptr ? ContentRect(pendingWidth, pendingHeight)
                                                : OwnerClient->BorderClientContent(pendingWidth, pendingHeight);
  // An empty content rect cuts no hole.
  if (IsRectEmpty(&content)) return region;
  HRGN hole = CreateRectRgn(content.left, content.top, content.right, content.bottom);
  // The content lies inside the region, so XOR removes it.
  CombineRgn(region, region, hole, RGN_XOR);
  DeleteObject(hole);
  return region;
}

namespace {
// Puts the border window in its place in the z-order beside its owner,
// showing it when hidden (at alpha 0 with the owner's WS_VISIBLE taken off
// for that moment).
void PlaceBorderWindow(HWND window, HWND owner, HWND target, UINT flags, std::uint8_t alpha) {
  // A visible border is only restacked with the caller's flags; it is placed behind target.
  if (IsWindowVisible(window)) {
    SetWindowPos(window, target, 0, 0, 0, 0, flags | SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  const LONG ownerStyle = GetWindowLongW(owner, GWL_STYLE);
  if (alpha == 0) SetWindowLongW(owner, GWL_STYLE, ownerStyle & ~WS_VISIBLE);
  SetWindowPos(window, target, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
  if (alpha == 0) SetWindowLongW(owner, GWL_STYLE, ownerStyle);
}
}  // namespace

// Client owners take UpdateClientBorder. Otherwise nothing happens while the application ends, an
// update runs, the owner is gone, the skin data prints or updates, a transition runs or the
// provider does not draw the non-client area.
void TacBorderForm::UpdateExBorder(bool repaint, std::uint8_t alpha) {
  if (OwnerProvider == nullptr && OwnerClient != nullptr) {
    UpdateClientBorder(repaint, alpha);
    return;
  }
  HWND window = Window();
  HWND owner = OwnerWindow();
  RECT ownerRect{};
  if (window == nullptr || ApplicationGoing() || UpdateRunning || owner == nullptr || OwnerProvider == nullptr ||
      !GetWindowRect(owner, &ownerRect) || OwnerSkinData == nullptr || OwnerSkinData->PrintTargetDC != nullptr)
    return;
  TsSkinProvider& p = *OwnerProvider;
  if (OwnerSkinData->IsUpdating() || IsTransitionRunning(p) || !p.DrawNonClientArea()) return;
  // SetExtBorderEnabled frees this object, so the method must return before touching any member.
  if (p.Destroying()) {
    SetExtBorderEnabled(p, false);  // frees this border
    return;
  }
  // BackgroundChanged makes the next visible update repaint the frame cache before showing it.
  if (!IsWindowVisible(owner) && (p.FrameStateBits == 0 || p.FrameStateBits == fsbNcActivate)) {
    ShowWindow(window, SW_HIDE);
    OwnerSkinData->BackgroundChanged = true;
    return;
  }
  // Any call made while this one runs, such as one from the messages the window moves below send,
  // returns at once; every path from here clears the flag again at the end.
  UpdateRunning = true;
  // SetWindowPos puts the border behind target: by default the owner, so the border sits right
  // below its form. The window above the owner puts it right above; HWND_TOPMOST puts it first
  // among the topmost windows.
  HWND target = owner;
  const LONG ownerExStyle = GetWindowLongW(owner, GWL_EXSTYLE);
  const UINT lift = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  if (p.HostForm->FormStyle() == TFormStyle::fsStayOnTop) {
    if (GetActiveWindow() == owner) SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, lift);
    // Iconic or being sized, the form has the border just above it.
    if (IsIconic(owner) || (p.FrameStateBits & fsbMovingBorder) != 0) target = GetWindow(owner, GW_HWNDPREV);
  } else if ((ownerExStyle & WS_EX_TOPMOST) != 0) {
    SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, lift);
    target = HWND_TOPMOST;
  }
  const bool zoomedCut = IsZoomed(owner) && DwmCompositionEnabled();

  const unsigned pictureStates = fsbBlendMoving | fsbMinimizing | fsbRestoring | fsbSnapshotShown;
  // In these states, and while a skin loads, the picture is the form's whole image, copied into
  // the cache after the frame is repainted if stale.
  if ((p.FrameStateBits & pictureStates) != 0 || SkinBeingLoaded(*this)) {
    if (OwnerSkinData->BackgroundChanged) PaintFormNonClient(p);
    repaint = true;
    if (OwnerSkinData->CacheBitmap) CopyFormImage(p, *OwnerSkinData->CacheBitmap);
  } else if (OwnerSkinData->BackgroundChanged) {
    PaintFormNonClient(p);
    repaint = true;
  }

  const int x = ownerRect.left - OffsetX(), y = ownerRect.top - OffsetY();
  const Bitmap32* cache = OwnerSkinData->CacheBitmap.get();
  const int cacheWidth = cache != nullptr ? cache->Width() : 0;
  int cacheHeight = cache != nullptr ? cache->Height() : 0;
  // The cache is what will be shown, so a cache of another size than the window means the window
  // must be resized.
  const bool sizeChange = cacheWidth != WindowWidthOf(window) ||
                          cacheHeight - (zoomedCut ? kZoomedBottomCut : 0) != WindowHeightOf(window);
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
  if (!repaint && !sizeChange) flags |= SWP_NOSIZE;
  if (!repaint) flags |= SWP_NOREDRAW;

  // No picture while PassMouseThrough is forwarding a mouse message: it has cut the cursor's pixel
  // out of the region, which an update would put back.
  if (LayeredWindowsAvailable() && (repaint || sizeChange) && !InMouseMessage && cache != nullptr && cacheWidth > 0 &&
      cacheHeight > 0) {
    if (zoomedCut && p.HostForm->WindowState() == TWindowState::wsMaximized)
      cacheHeight -= MarginsOf(*this).bottom + p.FrameBorderWidth(true) + kZoomedBottomCut;
    if (cacheWidth != WindowWidthOf(window) || cacheHeight != WindowHeightOf(window))
      SetWindowPos(window, nullptr, 0, 0, cacheWidth, cacheHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW | SWP_NOSENDCHANGING);
    HRGN region = CreateBorderRegion(0, 0);
    // On success the window owns the region; on failure it is deleted here.
    if (SetWindowRgn(window, region, FALSE) == 0 && region != nullptr) DeleteObject(region);
    // The form's own alpha-blend value wins over the alpha passed in.
    const std::uint8_t constantAlpha = p.HostForm->AlphaBlend() ? p.HostForm->AlphaBlendValue() : alpha;
    ShowPicture(*cache, POINT{x, y}, SIZE{cacheWidth, cacheHeight}, constantAlpha);
    PlaceBorderWindow(window, owner, target, flags, alpha);
  } else {
    // Nothing to show: the border only moves to its place beside the owner and keeps its size.
    SetWindowPos(window, target, x, y, 0, 0, flags | SWP_NOSIZE);
  }
  UpdateRunning = false;
}

// The dialog counterpart of UpdateExBorder: the client paints and copies the picture itself, the
// window is always moved with its size, and alpha is used as passed.
void TacBorderForm::UpdateClientBorder(bool repaint, std::uint8_t alpha) {
  HWND window = Window();
  HWND owner = OwnerWindow();
  RECT ownerRect{};
  if (window == nullptr || UpdateRunning || owner == nullptr || !GetWindowRect(owner, &ownerRect) ||
      OwnerSkinData == nullptr || OwnerSkinData->PrintTargetDC != nullptr)
    return;
  if (!IsWindowVisible(owner) && !OwnerClient->BorderShowsWholePicture()) {
    ShowWindow(window, SW_HIDE);
    OwnerSkinData->BackgroundChanged = true;
    return;
  }
  UpdateRunning = true;
  HWND target = owner;
  // A topmost owner puts the border first among the topmost windows.
  if ((GetWindowLongW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) {
    // The active topmost dialog comes first among the topmost windows.
    if (GetActiveWindow() == owner)
      SetWindowPos(owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    target = HWND_TOPMOST;
  } else if (IsIconic(owner) || OwnerClient->BorderClientSizing()) {
    // Iconic or being sized, the dialog has the border just above it.
    target = GetWindow(owner, GW_HWNDPREV);
  }
  if (SkinBeingLoaded(*this)) {
    if (OwnerSkinData->BackgroundChanged) OwnerClient->PaintBorderPicture();
    repaint = true;
    OwnerClient->CopyClientIntoPicture();
  } else if (OwnerSkinData->BackgroundChanged) {
    OwnerClient->PaintBorderPicture();
    repaint = true;
  }
  const int x = ownerRect.left - OffsetX(), y = ownerRect.top - OffsetY();
  const Bitmap32* cache = OwnerSkinData->CacheBitmap.get();
  const int cacheWidth = cache != nullptr ? cache->Width() : 0;
  const int cacheHeight = cache != nullptr ? cache->Height() : 0;
  const bool sizeChange = cacheWidth != WindowWidthOf(window) || cacheHeight != WindowHeightOf(window);
  UINT flags = SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
  if (!repaint) flags |= SWP_NOREDRAW;
  if (LayeredWindowsAvailable() && (repaint || sizeChange) && !InMouseMessage && cache != nullptr && cacheWidth > 0 &&
      cacheHeight > 0) {
    SetWindowPos(window, nullptr, x, y, cacheWidth, cacheHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOREDRAW | SWP_NOSENDCHANGING);
    HRGN region = CreateBorderRegion(0, 0);
    if (SetWindowRgn(window, region, FALSE) == 0 && region != nullptr) DeleteObject(region);
    ShowPicture(*cache, POINT{x, y}, SIZE{cacheWidth, cacheHeight}, alpha);
    PlaceBorderWindow(window, owner, target, flags, alpha);
  } else {
    SetWindowPos(window, target, x, y, 0, 0, flags | SWP_NOSIZE);
  }
  UpdateRunning = false;
}

// The picture's 32-bit pixels are copied unchanged into a top-down DIB section, so they must
// already be premultiplied as AC_SRC_ALPHA requires; the constant alpha multiplies them. Does
// nothing without the layered-update function or a window; each GDI object made here is freed on
// every path.
void TacBorderForm::ShowPicture(const Bitmap32& picture, POINT place, SIZE size, std::uint8_t alpha) {
  UpdateLayeredWindowProc update = LayeredUpdate();
  HWND window = Window();
  if (update == nullptr || window == nullptr) return;
  BITMAPINFO info = TopDownDibInfo(picture.Width(), picture.Height());
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib != nullptr && memory != nullptr) {
    std::copy(picture.Data(), picture.Data() + picture.PixelCount(), static_cast<std::uint32_t*>(bits));
    HGDIOBJ old = SelectObject(memory, dib);
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    update(window, screen, &place, &size, memory, &source, static_cast<COLORREF>(clNone), &blend, ULW_ALPHA);
    SelectObject(memory, old);
  }
  if (dib != nullptr) DeleteObject(dib);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// Shows picture at the window's current place and size, then resets the region.
void TacBorderForm::ShowImage(const Bitmap32& picture, std::uint8_t alpha) {
  HWND window = Window();
  if (window == nullptr || picture.Empty()) return;
  RECT r{};
  GetWindowRect(window, &r);
  ShowPicture(picture, POINT{r.left, r.top}, SIZE{picture.Width(), picture.Height()}, alpha);
  HRGN region = CreateBorderRegion(0, 0);
  if (SetWindowRgn(window, region, FALSE) == 0 && region != nullptr) DeleteObject(region);
}

// True when the point lies in the margin band outside the inner rectangle, and the hot title
// button is cleared then. Margins 10 on a 300 x 200 window leave (10, 10, 290, 190) inside, so (5,
// 100) is shadow. Never for a maximised owner or an inactive manager.
bool TacBorderForm::InShadowMargin(const TMessage& message) const {
  HWND window = Window();
  HWND owner = OwnerWindow();
  const TsSkinManager* manager = ManagerOf(this);
  if (ApplicationGoing() || OwnerSkinData == nullptr || window == nullptr || manager == nullptr || !manager->Active() ||
      (owner != nullptr && IsZoomed(owner)))
    return false;
  POINT p{};
  // Client mouse messages carry window-relative points; the rest carry screen points.
  if (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONDBLCLK) {
    p = POINT{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
  } else {
    p = ScreenToBorder(window, message.LParam);
  }
  const RECT m = MarginsOf(*this);
  const RECT inner{m.left, m.top, WindowWidthOf(window) - m.right, WindowHeightOf(window) - m.bottom};
  if (PtInRect(&inner, p)) return false;
  if (OwnerProvider != nullptr) SetHotTitleButton(*OwnerProvider, -1, true);
  return true;
}

// Numbers the buttons in test order from 1 (close, max, min, help, then the user buttons) and
// returns the number of the one under p, or 0. The system buttons are tested only when close is
// visible, and every user button is counted, visible or not.
int TacBorderForm::TitleButtonAt(POINT p) const {
  const TsSkinProvider& provider = *OwnerProvider;
  int number = 0;
  const auto hit = [&](const TitleButtonData& button) {
    ++number;
    return PtInRect(&button.Rect, p) != FALSE;
  };
  if (provider.SysMenu && provider.SysMenu->VisibleClose()) {
    if (hit(provider.CloseButton)) return number;
    if (provider.SysMenu->VisibleMax() && hit(provider.MaxButton)) return number;
    if (provider.SysMenu->VisibleMin() && hit(provider.MinButton)) return number;
    if ((provider.HostForm->BorderIcons() & biHelp) != 0 && hit(provider.HelpButton)) return number;
  }
  const TsTitleButtons& buttons = provider.TitleButtons();
  for (int i = 0; i < buttons.Count(); ++i) {
    const TsTitleButton& button = buttons.GetItem(i);
    if (hit(button.Data) && button.Visible) return number;
  }
  return 0;
}

void TacBorderForm::HitTest(TMessage& message) {
  HWND window = Window();
  HWND owner = OwnerWindow();
  if (OwnerProvider == nullptr && OwnerClient != nullptr && window != nullptr) {
    message.Result = OwnerClient->BorderClientHitTest(
        POINT{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))});
    return;
  }
  if (window == nullptr || OwnerProvider == nullptr || owner == nullptr) {
    message.Result = HTNOWHERE;
    return;
  }
  TsSkinProvider& provider = *OwnerProvider;
  const POINT p = ScreenToBorder(window, message.LParam);
  message.Result = 0;
  // A program handler answers first; any nonzero result is final.
  if (provider.OnExtHitTest) {
    provider.OnExtHitTest(message);
    if (message.Result != 0) return;
  }
  if (!IsWindowEnabled(owner)) {
    // -1 is HTTRANSPARENT: a disabled form's border passes the mouse through.
    message.Result = -1;
    return;
  }
  const RECT m = MarginsOf(*this);
  const int width = WindowWidthOf(window), height = WindowHeightOf(window);
  const bool iconic = IsIconic(owner) != FALSE, zoomed = IsZoomed(owner) != FALSE;
  const LONG exStyle = GetWindowLongW(owner, GWL_EXSTYLE);
  const TsSystemMenu* menu = provider.SysMenu.get();
  const bool visibleClose = menu != nullptr && menu->VisibleClose();
  const bool visibleMax = menu != nullptr && menu->VisibleMax();
  const bool minShown = (menu != nullptr && menu->VisibleMin()) || iconic;
  const bool helpShown = (exStyle & WS_EX_CONTEXTHELP) != 0;
  int standard = 0;
  // How many numbers the system buttons take: with close, max and min shown it is 3, and number 4
  // is then user button 0.
  if (visibleClose) standard = 1 + (visibleMax ? 1 : 0) + (minShown ? 1 : 0) + (helpShown ? 1 : 0);

  LRESULT code = -1;
  const int number = TitleButtonAt(p);
  if (number > standard) {
    const int index = number - standard - 1;
    const TsTitleButtons& buttons = provider.TitleButtons();
    code = index < buttons.Count() && buttons.GetItem(index).Enabled ? htUserButton + index : -1;
  } else if (number == 1) {
    code = visibleClose ? HTCLOSE : -1;
  } else if (number == 2) {
    if (visibleMax)
      code = menu->EnabledMax() ? HTMAXBUTTON : menu->EnabledRestore() && !iconic ? HTMAXBUTTON : HTCAPTION;
    else if (minShown)
      code = menu != nullptr && menu->EnabledMin() ? HTMINBUTTON : HTCAPTION;
    else
      code = helpShown ? HTHELP : -1;
  } else if (number == 3) {
    if (minShown)
      code = iconic || (menu != nullptr && menu->EnabledMin()) ? HTMINBUTTON : HTCAPTION;
    else
      code = helpShown ? HTHELP : -1;
  } else if (number == 4) {
    code = helpShown && visibleMax ? HTHELP : -1;
  }
  if (number != 0 && code != -1) {
    SetHotTitleButton(provider, static_cast<int>(code), true);
    message.Result = code;
    return;
  }

  const int f = provider.FrameBorderWidth(false);
  if (!zoomed && (GetWindowLongW(owner, GWL_STYLE) & WS_THICKFRAME) != 0) {
    const TSizingBand band = ExtBorderSizingBand(p.x, p.y, width, height,
                                                 PixelRect{m.left, m.top, m.right, m.bottom}, f);
    if (band != TSizingBand::None) {
      SetHotTitleButton(provider, 0, true);
      message.Result = static_cast<LRESULT>(band);
      return;
    }
  }
  // 0 clears the hot button for everything below.
  SetHotTitleButton(provider, 0, true);
  const int caption = provider.CaptionHeight(true);
  // From the top down through the margin and caption the point is caption, or the system menu when
  // on the icon.
  if (p.y >= 0 && p.y <= m.top + caption) {
    const RECT icon = GetIconRect(provider);
    message.Result = PtInRect(&icon, p) ? HTSYSMENU : HTCAPTION;
    return;
  }
  if (p.y <= caption + MenuLineHeight(provider)) {
    message.Result = HTMENU;
    return;
  }
  // The grip, or the corner box between the form's two skinned scroll bars,
  // sizes the form from its bottom-right corner.
  bool gripArea = GripShown(provider);
  RECT horizontal{}, vertical{}, place{};
  if (!gripArea && SkinnedScrollBarRects(provider, horizontal, vertical) && GetWindowRect(window, &place)) {
    // The box is converted from screen to border coordinates: from the horizontal bar's right end
    // to the vertical bar's right edge, across the horizontal bar's height.
    const RECT corner{horizontal.right - place.left, horizontal.top - place.top, vertical.right - place.left,
                      horizontal.bottom - place.top};
    gripArea = PtInRect(&corner, p) != FALSE;
  }
  const TsSkinManager* manager = ManagerOf(this);
  const int grip = gripArea && manager != nullptr ? manager->FindMaskIndexByName("GLOBALINFO", "GRIPIMAGE") : -1;
  if (grip >= 0) {
    const POINT origin = GetGripOrigin(provider, grip);
    // Only the part beyond the grip image's origin sizes.
    if (p.x > origin.x && p.y > origin.y) {
      SetHotTitleButton(provider, HTBOTTOMRIGHT, true);
      message.Result = HTBOTTOMRIGHT;
      return;
    }
  }
  message.Result = -1;
}

void TacBorderForm::UpdateCursor(TMessage& message) {
  HWND window = Window();
  POINT cursor{};
  GetCursorPos(&cursor);
  // The current cursor is hit-tested anew instead of trusting the message.
  TMessage test{WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y), 0};
  if (InShadowMargin(test)) {
    CallPrevious(message);
    return;
  }
  HitTest(test);
  const int code = static_cast<int>(test.Result);
  // The message's low word carries the hit code from here on.
  message.LParam = MAKELPARAM(static_cast<WORD>(code), HIWORD(message.LParam));
  LPCWSTR cursorName = nullptr;
  switch (code) {
    case HTCAPTION:
    case HTMENU:
      cursorName = IDC_ARROW;
      break;
    case HTLEFT:
    case HTRIGHT:
      cursorName = IDC_SIZEWE;
      break;
    case HTTOP:
    case HTBOTTOM:
      cursorName = IDC_SIZENS;
      break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      cursorName = IDC_SIZENWSE;
      break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      cursorName = IDC_SIZENESW;
      break;
    default:
      break;
  }
  // Codes with no sizing or caption cursor go on to the previous procedure.
  if (cursorName == nullptr || window == nullptr) {
    CallPrevious(message);
    return;
  }
  SetCursor(LoadCursorW(nullptr, cursorName));
  message.Result = TRUE;
}

// Sends a client mouse message on to the window under the border. For a non-modal form the
// cursor's pixel is first cut out of the region so WindowFromPoint finds the window beneath; the
// hole stays until the next region update. InMouseMessage holds picture updates meanwhile.
void TacBorderForm::PassMouseThrough(TMessage& message) {
  HWND window = Window();
  HWND owner = OwnerWindow();
  if (window == nullptr || (owner != nullptr && IsZoomed(owner))) return;
  InMouseMessage = true;
  POINT p{static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))};
  const bool modal = OwnerProvider != nullptr && (OwnerProvider->HostForm->FormState() & fsModal) != 0;
  if (!modal) {
    HRGN region = CreateBorderRegion(0, 0);
    if (region != nullptr) {
      HRGN pixel = CreateRectRgn(p.x, p.y, p.x + 1, p.y + 1);
      CombineRgn(region, region, pixel, RGN_XOR);
      DeleteObject(pixel);
      if (SetWindowRgn(window, region, FALSE) == 0) DeleteObject(region);
    }
  }
  POINT screen = p;
  ClientToScreen(window, &screen);
  HWND below = WindowFromPoint(screen);
  if (below != nullptr && below != window && below != owner) {
    LPARAM lParam = message.LParam;
    // A move gets the target's coordinates, measured from its window rectangle.
    if (message.Msg == WM_MOUSEMOVE) {
      RECT r{};
      GetWindowRect(below, &r);
      lParam = MAKELPARAM(screen.x - r.left, screen.y - r.top);
    }
    SendMessageW(below, message.Msg, message.WParam, lParam);
  }
  InMouseMessage = false;
}

void TacBorderForm::HandleMessage(TMessage& message) {
  HWND owner = OwnerWindow();
  TsSkinProvider* provider = OwnerProvider;
  switch (message.Msg) {
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      // The layered picture is the border's whole look, so nothing is painted.
      message.Result = 0;
      return;
    case WM_NCHITTEST:
      if (InShadowMargin(message)) {
        message.Result = -1;
        CallPrevious(message);
      } else {
        // Any code other than HTCLIENT makes the system send non-client mouse messages, which the
        // cases below turn into the form's.
        message.Result = HTOBJECT;
      }
      return;
    case WM_SETCURSOR:
      UpdateCursor(message);
      return;
    case WM_MOUSEACTIVATE:
      message.Result = MA_NOACTIVATE;
      // The border never activates; a click brings its enabled form forward instead.
      if (owner != nullptr && IsWindowEnabled(owner)) SetForegroundWindow(owner);
      return;
    case WM_NCLBUTTONDOWN: {
      if (InShadowMargin(message) || owner == nullptr) return;
      // Clears the hold on updates that HideCapture leaves set.
      UpdateRunning = false;
      TMessage test{WM_NCHITTEST, 0, message.LParam, 0};
      HitTest(test);
      const TsSkinManager* manager = ManagerOf(this);
      const TacBlendOnMoving* blend = manager != nullptr ? &manager->AnimEffects().BlendOnMoving : nullptr;
      if (test.Result == HTCAPTION && provider != nullptr && blend != nullptr && blend->Active && !IsZoomed(owner) &&
          !IsIconic(owner) && (!DwmCompositionEnabled() || (blend->BlendValue != 255 && provider->AllowBlendOnMoving)) &&
          StartBlendMove(*provider))
        return;
      if (test.Result == HTSYSMENU) {
        SendMessageW(owner, WM_NCLBUTTONDOWN, HTSYSMENU, message.LParam);
      } else {
        // -1 leaves the hit to the owner's own handling.
        SendMessageW(owner, WM_NCLBUTTONDOWN, static_cast<WPARAM>(-1), message.LParam);
      }
      return;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP:
      if (InShadowMargin(message) || owner == nullptr) return;
      SendMessageW(owner, message.Msg, static_cast<WPARAM>(-1), message.LParam);
      return;
    case WM_NCRBUTTONDOWN: {
      if (InShadowMargin(message) || owner == nullptr) return;
      TMessage test{WM_NCHITTEST, 0, message.LParam, 0};
      HitTest(test);
      // The right button carries the border's hit code to the owner.
      SendMessageW(owner, WM_NCRBUTTONDOWN, static_cast<WPARAM>(test.Result), message.LParam);
      return;
    }
    case WM_NCLBUTTONDBLCLK:
      HandleDoubleClick(message);
      return;
    case WM_WINDOWPOSCHANGING:
      SnapBlendMove(message);
      CallPrevious(message);
      return;
    case WM_WINDOWPOSCHANGED:
      if (provider != nullptr) FreeTitleButtonTimers(*provider);
      CallPrevious(message);
      // The border of a stay-on-top form goes back just below it; that move
      // brings this message again, which is left alone.
      if (provider != nullptr && owner != nullptr && !provider->Destroying() && !restacking_ &&
          provider->HostForm->FormStyle() == TFormStyle::fsStayOnTop) {
        HWND window = Window();
        const bool mainAndActive = Application != nullptr && Application->MainForm() == provider->HostForm &&
                                   GetActiveWindow() == owner;
        restacking_ = true;
        // Under DWM the active main form's border goes first among the topmost windows; otherwise
        // it goes right behind the owner.
        SetWindowPos(window, DwmCompositionEnabled() && mainAndActive ? HWND_TOPMOST : owner, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER |
                         SWP_NOSENDCHANGING);
        restacking_ = false;
      }
      return;
    case WM_SHOWWINDOW:
      // A hide by ShowWindow or by the parent closing, with the main form on the taskbar and no
      // animation running, may be swallowed by HideCapture.
      if (LayeredWindowsAvailable() && !AnimationInProgress && provider != nullptr && provider->DrawNonClientArea() &&
          Application != nullptr && Application->MainFormOnTaskBar() && message.WParam == 0 &&
          (message.LParam == 0 || message.LParam == SW_PARENTCLOSING) &&
          HideCapture(*provider, message.LParam == SW_PARENTCLOSING)) {
        message.Result = 0;
        return;
      }
      CallPrevious(message);
      return;
    default:
      break;
  }
  if (message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONDBLCLK) {
    PassMouseThrough(message);
    return;
  }
  CallPrevious(message);
}

// The border window is being hidden while its form goes: it stays up with the
// form's last look when a hide animation is to fade it (not when the
// application is being minimised). True when the hide is swallowed.
bool TacBorderForm::HideCapture(TsSkinProvider& provider, bool parentClosing) {
  // Hides during a minimise or a hide animation are always swallowed.
  if ((provider.FrameStateBits & (fsbMinimizing | fsbHiddenByAnimation)) != 0) return true;
  // ShowWindow's own hide goes on whatever its notice answers: a capture
  // there would only leave the hidden border holding its updates for good.
  if (!parentClosing) return false;
  const TsSkinManager* manager = ManagerOf(this);
  HWND window = Window();
  if (manager == nullptr || window == nullptr || manager->AppMinimizeState() == 2) return false;
  const TacFormHide& hide = manager->AnimEffects().FormHide;
  if (!hide.Active || hide.Time == 0) return false;
  // The form counts as hidden by the animation; its image goes into the cache and is shown at the
  // form's blend value. UpdateRunning stays set, so UpdateExBorder leaves that picture alone until
  // a left click clears it.
  provider.FrameStateBits |= fsbHiddenByAnimation;
  Bitmap32* cache = OwnerSkinData->CacheBitmap.get();
  if (cache != nullptr) CopyFormImage(provider, *cache);
  UpdateRunning = true;
  if (cache != nullptr) ShowLayeredBitmap(window, *cache, provider.BlendValue());
  HRGN region = CreateBorderRegion(0, 0);
  if (region != nullptr && SetWindowRgn(window, region, FALSE) == 0) DeleteObject(region);
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER |
                   SWP_NOSENDCHANGING);
  return true;
}

void TacBorderForm::HandleDoubleClick(TMessage& message) {
  HWND owner = OwnerWindow();
  TsSkinProvider* provider = OwnerProvider;
  if (owner == nullptr || provider == nullptr) return;
  // A border-mode outline drag still running is ended first.
  if (provider->ResizeMode == TsResizeMode::rmBorder && ProviderGlobals().OutlineDragActive) {
    EndOutlineDrag(*provider);
    ReleaseCapture();
  }
  TMessage test{WM_NCHITTEST, 0, message.LParam, 0};
  HitTest(test);
  const TsSystemMenu* menu = provider->SysMenu.get();
  const bool iconic = IsIconic(owner) != FALSE, zoomed = IsZoomed(owner) != FALSE;
  switch (test.Result) {
    case HTCAPTION: {
      const bool canToggle = (menu != nullptr && menu->VisibleClose() && (menu->EnabledMax() || menu->EnabledRestore())) ||
                             (!HasFormFrame(*provider) && iconic);
      if (canToggle) {
        SendMessageW(owner, WM_SYSCOMMAND, zoomed || iconic ? SC_RESTORE : SC_MAXIMIZE, 0);
      } else if (iconic) {
        SendMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0);
      }
      if (provider->SysMenu) provider->SysMenu->UpdateItems();
      return;
    }
    case HTSYSMENU:
      // A double click on the icon closes the form.
      SendMessageW(owner, WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTBOTTOM:
      if (provider->HostForm->BorderStyle() == TFormBorderStyle::bsSizeable)
        ToggleStretch(test.Result == HTLEFT || test.Result == HTRIGHT);
      return;
    default:
      return;
  }
}

// The first call stretches the form across the work area, the second puts it back; the
// fsbStretchedWidth or fsbStretchedHeight bit tells which.
void TacBorderForm::ToggleStretch(bool horizontal) {
  TsSkinProvider& provider = *OwnerProvider;
  TCustomForm& form = *provider.HostForm;
  const RECT work = GetFormWorkArea(form);
  RECT& saved = provider.StretchRestoreBounds;
  const unsigned bit = horizontal ? fsbStretchedWidth : fsbStretchedHeight;
  if ((provider.FrameStateBits & bit) == 0) {
    if (horizontal) {
      saved.left = form.Left();
      // saved.right and saved.bottom keep the width and height, not edges.
      saved.right = form.Width();
      const int extra = ExtBorderExtra(this);
      // Work area 0 to 1920 with extra 8 gives left 8 and width 1904, so the extended border fits
      // inside.
      form.SetBounds(work.left + extra, form.Top(), work.right - work.left - 2 * extra, form.Height());
    } else {
      saved.top = form.Top();
      saved.bottom = form.Height();
      const int title = ExtTitleExtra(this), extra = ExtBorderExtra(this);
      form.SetBounds(form.Left(), work.top + title, form.Width(), work.bottom - work.top - title - extra);
    }
    provider.FrameStateBits |= bit;
  } else {
    if (horizontal) {
      form.SetBounds(saved.left, form.Top(), saved.right, form.Height());
    } else {
      form.SetBounds(form.Left(), saved.top, form.Width(), saved.bottom);
    }
    provider.FrameStateBits &= ~bit;
  }
}

void TacBorderForm::SnapBlendMove(TMessage& message) {
  TsSkinProvider* provider = OwnerProvider;
  HWND owner = OwnerWindow();
  auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
  // Runs only during a blend move with screen snapping on, for a form that is not maximised, and
  // not for a move to (0, 0).
  if (provider == nullptr || owner == nullptr || pos == nullptr || (provider->FrameStateBits & fsbBlendMoving) == 0 ||
      !provider->ScreenSnap || IsZoomed(owner) || (pos->x == 0 && pos->y == 0))
    return;
  const TsSkinManager* manager = ManagerOf(this);
  const int align = manager != nullptr ? manager->LoadedSkin().ExtAlignOffset : 0;
  const RECT work = GetFormWorkArea(*provider->HostForm);
  const RECT m = MarginsOf(*this);
  const int width = WindowWidthOf(Window()), height = WindowHeightOf(Window());
  const int snap = provider->SnapBuffer;
  // Snaps the visible right edge (window less its right margin, shifted by align) to the work
  // area. Work right 1920, width 300, margin 10, align 0, snap 10: x 1625 puts the edge at 1915, 5
  // away, so x becomes 1630. The left snap below is checked last and wins when both match.
  if (std::abs(pos->x + width + align - m.right - work.right) < snap) pos->x = work.right - (width + align - m.right);
  if (std::abs(pos->y + height + align - m.bottom - work.bottom) < snap)
    pos->y = work.bottom - (height + align - m.bottom);
  if (std::abs(pos->x + m.left - align - work.left) < snap) pos->x = work.left - (m.left - align);
  if (std::abs(pos->y + m.top - align - work.top) < snap) pos->y = work.top - (m.top - align);
}

int FrameBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended) {
  // The skin's extended width, when asked for and nonzero; else the system frame the window's
  // style gives, or 0 for none or a null window.
  if (useExtended && border != nullptr && ExtBorderWidth(border) != 0) return ExtBorderWidth(border);
  const LONG style = formWindow != nullptr ? GetWindowLongW(formWindow, GWL_STYLE) : 0;
  if ((style & WS_THICKFRAME) != 0) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_BORDER) != 0) return GetSystemMetrics(SM_CXDLGFRAME);
  return 0;
}

int TopBorderWidth(HWND formWindow, const TacBorderForm* border, bool useExtended) {
  // A form with an extended border has no top border width.
  return border != nullptr ? 0 : FrameBorderWidth(formWindow, border, useExtended);
}

int SysCaptionHeight(const TCustomForm& form) {
  const TFormBorderStyle style = form.BorderStyle();
  const bool tool = style == TFormBorderStyle::bsToolWindow || style == TFormBorderStyle::bsSizeToolWin;
  const bool iconic = form.HandleAllocated() && IsIconic(const_cast<TCustomForm&>(form).Handle());
  // Tool windows get the small caption unless iconic.
  return SystemCaptionHeight(tool && !iconic);
}

int ExtTitleHeight(const TacBorderForm* border) {
  const TsSkinManager* manager = ManagerOf(border);
  return manager != nullptr ? manager->LoadedSkin().ExtTitleHeight : 0;
}

int ExtBorderWidth(const TacBorderForm* border) {
  const TsSkinManager* manager = ManagerOf(border);
  return manager != nullptr ? manager->LoadedSkin().ExtBorderWidth : 0;
}

int ExtTitleExtra(const TacBorderForm* border) {
  if (border == nullptr || border->OwnerProvider == nullptr) return 0;
  const TsSkinProvider& p = *border->OwnerProvider;
  // How much taller the extended caption is than the plain one, less the plain frame width.
  return p.CaptionHeight(true) - p.CaptionHeight(false) - p.FrameBorderWidth(false);
}

int ExtBorderExtra(const TacBorderForm* border) {
  if (border == nullptr) return 0;
  HWND owner = border->OwnerWindow();
  // Extended width 8 over a thick frame of 4 gives 4.
  return FrameBorderWidth(owner, border, true) - FrameBorderWidth(owner, border, false);
}

bool HasSizingFrame(HWND window) {
  return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool HasFormFrame(const TsSkinProvider& provider) {
  const TCustomForm& form = *provider.HostForm;
  HWND window = provider.FormWindow();
  // Any border style, a child window or an MDI child counts as framed.
  return form.BorderStyle() != TFormBorderStyle::bsNone ||
         (window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) ||
         form.FormStyle() == TFormStyle::fsMDIChild;
}

}  // namespace lv
