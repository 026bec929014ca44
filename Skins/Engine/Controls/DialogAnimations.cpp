/*
 * Builds a bitmap snapshot of a skinned dialog and animates the dialog appearing and vanishing
 * through a layered cover window that shows that snapshot. DialogSnapshot copies the frame cache,
 * prints the visible children over its client area unless ClientCaptured says the client is
 * already in the cache, and makes the dialog part opaque. AnimateDialogAppear steps the cover's
 * alpha over the dialog's place, then lets the dialog repaint and sinks the cover below it.
 * CaptureDialogClient copies the on-screen client into a cache, and AnimateDialogVanish hands a
 * snapshot on a new cover to the hide animation; both animations clear ClientCaptured.
 */
#include "DialogAnimations.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "AnimationGeometry.h"
#include "ControlTree.h"
#include "CreationHook.h"
#include "DialogHandler.h"
#include "DibCanvas.h"
#include "FormAnimations.h"
#include "Forms.h"
#include "GlowWindows.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinWindows.h"
#include "WindowStateGeometry.h"

namespace lv {

namespace {

// The cover is layered so its alpha can be presented per frame, and never takes activation from
// the dialog.
constexpr DWORD kLayeredExStyle = WS_EX_LAYERED | WS_EX_NOACTIVATE;
// Placing the cover moves only it: no redraw, no activation, no change to owner order and no
// WM_WINDOWPOSCHANGING.
constexpr UINT kPlaceFlags = SWP_NOSENDCHANGING | SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOREDRAW;

// Sets the alpha byte of each pixel inside r, clipped to the bitmap, to 255 and keeps the colour
// bits, so the layered cover shows those pixels fully.
void MakeOpaque(Bitmap32& bitmap, const PixelRect& r) {
  const PixelRect inside = r.Intersect(bitmap.Bounds());
  for (int y = inside.Top; y < inside.Bottom; ++y)
    for (int x = inside.Left; x < inside.Right; ++x) bitmap.Row(y)[x] |= 0xFF000000u;
}

// The dialog's client area in its frame cache.
PixelRect ClientInCache(TacDialogWnd& dialog) {
  RECT client{};
  GetClientRect(dialog.Wnd, &client);
  // With client offsets 8 and 31 and a 300 by 200 client, the rectangle spans 8..308 by 31..231.
  return RectOfSize(dialog.ClientOffsetX(), dialog.ClientOffsetY(), client.right, client.bottom);
}

// Where the frame cache's top-left lies on the screen: the window's, or
// with an extended border the border window's.
POINT SnapshotOrigin(TacDialogWnd& dialog) {
  RECT place{};
  GetWindowRect(dialog.Wnd, &place);
  // An extended border's window starts before the dialog, so its client offset is taken off the
  // dialog's screen position.
  const POINT offset = dialog.ExtBorder ? dialog.BorderClientOffset() : POINT{0, 0};
  return POINT{place.left - offset.x, place.top - offset.y};
}

// The part of the snapshot that is the dialog (the shadow around it in an
// extended border keeps its own alpha).
PixelRect OpaquePart(TacDialogWnd& dialog, const Bitmap32& snapshot) {
  if (!dialog.ExtBorder || dialog.SkinManager == nullptr) return snapshot.Bounds();
  const PixelRect& m = dialog.SkinManager->ExtBorderMargins();
  // Margins of 10 on every side of a 320 by 240 snapshot leave 10..310 by 10..230 as the dialog.
  return PixelRect{m.Left, m.Top, snapshot.Width() - m.Right, snapshot.Height() - m.Bottom};
}

}  // namespace

Bitmap32 DialogSnapshot(TacDialogWnd& dialog) {
  if (dialog.SkinData == nullptr) return {};
  dialog.PaintNonClient();
  // An empty snapshot makes both animations skip.
  if (!dialog.SkinData->CacheBitmap || dialog.SkinData->CacheBitmap->Empty()) return {};
  Bitmap32 snapshot = *dialog.SkinData->CacheBitmap;
  const PixelRect client = ClientInCache(dialog);
  if (!dialog.ClientCaptured && !client.IsEmpty()) {
    // Every visible child prints itself over the client background.
    TDibCanvas canvas(snapshot);
    if (HDC dc = canvas.DC()) {
      const int saved = SaveDC(dc);
      // Moves the origin so children drawn at client 0,0 land at the client's place in the cache,
      // and clips them to the client.
      SetWindowOrgEx(dc, -client.Left, -client.Top, nullptr);
      IntersectClipRect(dc, 0, 0, client.Width(), client.Height());
      TacProvider::PrintChildren(dialog.Wnd, dc);
      RestoreDC(dc, saved);
      canvas.CopyBack(snapshot);
    }
  }
  MakeOpaque(snapshot, OpaquePart(dialog, snapshot));
  return snapshot;
}

void AnimateDialogAppear(TacDialogWnd& dialog, unsigned time, std::uint8_t alpha, TacAnimType mode) {
  HWND window = dialog.Wnd;
  if (window == nullptr || dialog.SkinData == nullptr || !LayeredWindowsAvailable()) return;
  TAnimationScope scope;
  dialog.ClientCaptured = false;
  const Bitmap32 snapshot = DialogSnapshot(dialog);
  if (snapshot.Empty()) return;
  std::unique_ptr<TForm> cover = MakeAnimationCover(Application);
  HWND coverWindow = cover->Handle();
  const POINT origin = SnapshotOrigin(dialog);
  const RECT place{origin.x, origin.y, 0, 0};
  const int w = snapshot.Width(), h = snapshot.Height();
  const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  // The cover goes just below the window that lies above the dialog, which puts it directly over
  // the dialog, or among the topmost windows for a topmost dialog.
  HWND after = topmost ? HWND_TOPMOST : GetWindow(window, GW_HWNDPREV);
  if (after == nullptr) after = HWND_TOP;
  const int steps = AnimationSteps(time);
  SetWindowLongW(coverWindow, GWL_EXSTYLE, GetWindowLongW(coverWindow, GWL_EXSTYLE) | kLayeredExStyle);
  TLayeredPresenter presenter;
  // Without steps the cover shows the final alpha at once; otherwise it starts invisible and the
  // stepping raises it.
  presenter.Present(coverWindow, snapshot, steps < 1 ? alpha : 0);
  ShowWindow(coverWindow, SW_SHOWNOACTIVATE);
  SetWindowPos(coverWindow, after, place.left, place.top, w, h, kPlaceFlags);
  if (steps > 0) {
    RunShowStepping(presenter, coverWindow, snapshot, ShowFrames(steps, alpha, mode, w, h, true));
    presenter.Present(coverWindow, snapshot, alpha);
  }
  // The dialog paints again; the cover goes below it, then away.
  AnimationInProgress = false;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  // With composition on, one tick lets the dialog's repaint reach the screen before the cover
  // uncovers it.
  if (DwmCompositionEnabled()) Sleep(AnimationTick);
  // The cover goes right below the dialog; it is destroyed when the function returns.
  SetWindowPos(coverWindow, window, 0, 0, 0, 0, kPlaceFlags | SWP_NOSIZE | SWP_NOMOVE);
}

void CaptureDialogClient(TacDialogWnd& dialog, Bitmap32& cache) {
  HWND window = dialog.Wnd;
  if (window == nullptr || cache.Empty()) return;
  const RECT r = GetClientRectInWindow(window);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // The client rectangle is in window coordinates, so the whole-window DC is read.
  HDC dc = GetWindowDC(window);
  if (dc == nullptr) return;
  const Bitmap32 client = CopyFromDC(dc, r.left, r.top, w, h);
  ReleaseDC(window, dc);
  const PixelRect target = RectOfSize(dialog.ClientOffsetX(), dialog.ClientOffsetY(), w, h);
  BlitRect(cache, target.Left, target.Top, client, client.Bounds());
  MakeOpaque(cache, target);
}

void AnimateDialogVanish(TacDialogWnd& dialog) {
  CloseAllGlows();
  const TsSkinManager* manager = TsSkinManager::Default();
  HWND window = dialog.Wnd;
  if (manager == nullptr || window == nullptr || !HideAnimates(manager->AnimEffects().DialogHide) ||
      !LayeredWindowsAvailable())
    return;
  TAnimationScope scope;
  Bitmap32 snapshot = DialogSnapshot(dialog);
  // Cleared only after the snapshot, which still used the captured client.
  dialog.ClientCaptured = false;
  if (snapshot.Empty()) return;
  const POINT place{SnapshotOrigin(dialog)};
  std::unique_ptr<TForm> cover = MakeAnimationCover(nullptr);
  cover->SetBounds(place.x, place.y, snapshot.Width(), snapshot.Height());
  // The dialog's fade takes the hide timer as it is: a dialog fade still
  // running there ends.
  const TacFormHide& hide = manager->AnimEffects().DialogHide;
  // The fade starts from full opacity.
  AnimateHide(std::move(cover), std::move(snapshot), hide.Time, hide.Mode, 255);
}

}  // namespace lv
