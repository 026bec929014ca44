#include "MenuWindowHandler.h"

#include <algorithm>

#include "AlphaGraph.h"
#include "BitmapUtils.h"
#include "CreationHook.h"
#include "Forms.h"
#include "HandlerFactories.h"
#include "MenuBorders.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "SkinableMenus.h"
#include "Threads.h"

namespace lv {

namespace {

constexpr UINT kFreeMenuHandlers = WM_APP + 0x25;
bool gFreeingPending = false;

// The window that frees the unbound handlers once the messages of the moment
// are over.
HWND DeferredFreeWindow() {
  static HWND window = AllocateHWnd([](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == kFreeMenuHandlers) {
      gFreeingPending = false;
      try {
        FreeUnhookedMenuWndHandlers();
      } catch (...) {
      }
      return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
  });
  return window;
}

void ScheduleFreeing() {
  if (gFreeingPending) return;
  if (HWND window = DeferredFreeWindow(); window != nullptr && PostMessageW(window, kFreeMenuHandlers, 0, 0))
    gFreeingPending = true;
}

}  // namespace

TacMnuWnd::TacMnuWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                     bool repaint)
    : TacScrollWnd(window, skinData, manager, section, repaint) {}

void TacMnuWnd::PaintCache(Bitmap32& cache) {
  GetWindowGeometry(Wnd, ParentWnd, WindowRect, PosInParent, WindowSize, ParentRect);
  cache = NewBitmap32(WindowSize.cx, WindowSize.cy);
  TsSkinManager* manager = SkinData->GetSkinManager();
  if (manager == nullptr || cache.Empty()) return;
  if (!manager->IsValidSectionIndex(SkinData->SectionIndex)) SkinData->UpdateSkinIndexes();
  const int section = SkinData->SectionIndex;
  if (!manager->IsValidSectionIndex(section)) return;
  // Over nothing: a popup lies on the screen, not on its window's picture.
  const TPaintPoint place{WindowRect.left - ParentRect.left, WindowRect.top - ParentRect.top};
  PaintSectionItem(section, SkinData->SkinSection(), TParentCacheRef{}, -1, -1, manager, cache, place, cache.Bounds(),
                   0);
}

const Bitmap32& TacMnuWnd::Cache() {
  RECT bounds{};
  GetWindowRect(Wnd, &bounds);
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  Bitmap32& cache = *SkinData->CacheBitmap;
  if (SkinData->BackgroundChanged || cache.Width() != bounds.right - bounds.left ||
      cache.Height() != bounds.bottom - bounds.top) {
    PaintCache(cache);
    // The border's see-through corners show what lies behind the popup.
    FillMaskCornersFromParent(SkinData, 0, *this);
    SkinData->BackgroundChanged = false;
  }
  return cache;
}

void TacMnuWnd::WindowDestroyed(TMessage& message) {
  if (!Bound() || Unhooked) {
    message.Result = CallOldProc(message);
    return;
  }
  message.Result = CallOldProc(message);
  TacScrollWnd* self = this;
  DetachScrollHook(Wnd, false, false, self);
  Unhooked = true;
  ClearMenuInfoList();
  bool othersOpen = false;
  for (TacMainWnd* other : MenuWndHandlers())
    if (other != nullptr && other != this && !other->Unhooked) {
      othersOpen = true;
      RedrawWindow(other->Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
    }
  // This handler is still running: the last popup's handlers are freed later.
  if (!othersOpen) ScheduleFreeing();
  MenuMeasured = false;
}

void TacMnuWnd::EraseBackground(TMessage& message) {
  const Bitmap32& cache = Cache();
  if (cache.Empty()) return;
  const PixelRect client{kMenuFrameWidth, kMenuFrameWidth, cache.Width(), cache.Height()};
  auto dc = reinterpret_cast<HDC>(message.WParam);
  if (dc != nullptr) {
    DrawBitmapPart(dc, 0, 0, cache, client);
  } else if (HDC own = GetDC(Wnd)) {
    DrawBitmapPart(own, 0, 0, cache, client);
    ReleaseDC(Wnd, own);
  }
  message.Result = 1;
}

const Bitmap32& TacMnuWnd::FrameSource() {
  RECT bounds{};
  GetWindowRect(Wnd, &bounds);
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  TacMenuInfo info;
  if (TsSkinableMenus* menus = DefaultMenuPainter()) GetMenuInfo(*menus, nullptr, 0, 0, Wnd, info);
  if (info.Bitmap && info.Bitmap->Width() == w && info.Bitmap->Height() == h) {
    // The record may go with the popup; the picture stays while it is used.
    border_ = info.Bitmap;
    return *border_;
  }
  return Cache();
}

namespace {

void DrawFrameStrips(HDC dc, const Bitmap32& source) {
  const int w = source.Width(), h = source.Height(), f = kMenuFrameWidth;
  const PixelRect strips[] = {{0, 0, w, f}, {0, h - f, w, h}, {0, f, f, h - f}, {w - f, f, w, h - f}};
  for (const PixelRect& strip : strips) DrawBitmapPart(dc, strip.Left, strip.Top, source, strip);
}

}  // namespace

void TacMnuWnd::PaintFrame() {
  const Bitmap32& source = FrameSource();
  if (source.Empty()) return;
  HDC dc = GetWindowDC(Wnd);
  if (dc == nullptr) return;
  DrawFrameStrips(dc, source);
  ReleaseDC(Wnd, dc);
}

void TacMnuWnd::Print(TMessage& message) {
  auto dc = reinterpret_cast<HDC>(message.WParam);
  message.Result = 0;
  if (dc == nullptr) return;
  // The client area lies inside the frame.
  RECT bounds{};
  GetWindowRect(Wnd, &bounds);
  POINT client{0, 0};
  ClientToScreen(Wnd, &client);
  POINT origin{};
  OffsetViewportOrgEx(dc, client.x - bounds.left, client.y - bounds.top, &origin);
  if ((message.LParam & PRF_ERASEBKGND) != 0) {
    TMessage erase{WM_ERASEBKGND, message.WParam, 0, 0};
    EraseBackground(erase);
  }
  if ((message.LParam & PRF_CLIENT) != 0) {
    TMessage items{WM_PRINTCLIENT, message.WParam, message.LParam, 0};
    CallOldProc(items);
  }
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  // The frame last: a popup drawn without a frame of its own has the
  // system's edge in its client area, which the skin's frame covers.
  if ((message.LParam & PRF_NONCLIENT) != 0) {
    const Bitmap32& source = FrameSource();
    if (!source.Empty()) DrawFrameStrips(dc, source);
  }
}

void TacMnuWnd::HandleMessage(TMessage& message) {
  if (message.Msg == SkinMessage()) {
    const unsigned command = HIWORD(message.WParam);
    // A popup open while the skin changes takes the new one: its picture is
    // made again, and the popup shows it at once.
    if ((command == SkinCmdRefresh || command == SkinCmdSetNewSkin) &&
        reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinData->GetSkinManager()) {
      SkinData->UpdateSkinIndexes();
      SkinData->BackgroundChanged = true;
      if (command == SkinCmdSetNewSkin && IsWindowVisible(Wnd))
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
    if (command == SkinCmdIsSkinned) message.Result = 1;
    else if (command == SkinCmdGetApplication) message.Result = reinterpret_cast<LRESULT>(Application);
    else message.Result = 0;
    return;
  }
  switch (message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY: WindowDestroyed(message); return;
    case WM_ERASEBKGND:
      if (MenuMeasured) {
        EraseBackground(message);
        return;
      }
      break;
    case WM_NCPAINT:
      if (MenuMeasured) {
        PaintFrame();
        message.Result = 0;
        return;
      }
      break;
    case WM_PRINT:
      if (MenuMeasured) {
        Print(message);
        return;
      }
      break;
    case WM_TIMER: {
      // The menu's own timers reach its procedure once; the scroll bars'
      // timers then run their part too.
      const LRESULT result = CallOldProc(message);
      ScrollBarTimer(message);
      message.Result = result;
      return;
    }
    default: break;
  }
  TacScrollWnd::HandleMessage(message);
}

void FreeUnhookedMenuWndHandlers() {
  auto& handlers = MenuWndHandlers();
  // Freeing a handler sends no message, yet walk by index all the same.
  for (size_t i = 0; i < handlers.size(); ++i) {
    TacMainWnd* handler = handlers[i];
    if (handler == nullptr || !handler->Unhooked) continue;
    handlers[i] = nullptr;
    delete handler;
  }
  handlers.erase(std::remove(handlers.begin(), handlers.end(), nullptr), handlers.end());
}

bool MenuWndHandlersFreeingPending() { return gFreeingPending; }

TacMainWnd* MakeMnuWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacMnuWnd>(window, skinData, manager, section.empty() ? "MAINMENU" : section, false);
}

void RegisterMenuWindowHandler() {
  SkinAttachFactories().MenuWindowHandler = [](HWND window, TsSkinManager& manager) -> TacMainWnd* {
    return MakeMnuWnd(window, nullptr, &manager, "MAINMENU");
  };
}

}  // namespace lv
