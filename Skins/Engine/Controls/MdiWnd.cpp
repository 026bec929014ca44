/*
 * Skins an MDI client window, the area of an MDI form that holds its child windows.
 * RegisterMdiClientHandler installs a factory that gives the handler the form, the form's skin
 * state and its provider. The handler draws background, border and printouts by copying the
 * client's place from the form's cache bitmap, rebuilt by PaintFormNonClient when missing or
 * changed, or by filling the form colour when the skin has no image there. HandleMessage answers
 * skin commands and takes painting, scrolling, tile and cascade messages; after the base handler
 * it reads the scroll-bar styles again.
 */
#include "MdiWnd.h"

#include "ComboGeometry.h"
#include "ControlTree.h"
#include "FormAnimations.h"
#include "FormMenuLine.h"
#include "FramePaint.h"
#include "FrameServices.h"
#include "MdiForm.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinProvider.h"
#include "SystemMenu.h"

namespace lv {

namespace {

// The skin command the client only hands on to its form.
constexpr TSkinCommand kFormCommand = static_cast<TSkinCommand>(5);
constexpr UINT kMdiCalcChildScroll = 0x3F;

// The edge of a client window with WS_EX_CLIENTEDGE.
int ClientEdge(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0 ? 2 : 0; }

}  // namespace

// When the handler owns its skin state, that state is given the manager and the section, and its
// indexes are worked out.
TacMDIWnd::TacMDIWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                     bool repaint)
    : TacBaseWnd(window, skinData, manager, section, repaint) {
  if (OwnsSkinData && SkinManager != nullptr) SkinData->SetSkinManager(SkinManager);
  if (OwnsSkinData) {
    SkinData->SetSkinSection(section);
    SkinData->UpdateSkinIndexes();
  }
}

// Only drops pointers to objects the handler does not own.
TacMDIWnd::~TacMDIWnd() {
  FormSkinData = nullptr;
  Provider = nullptr;
  Form = nullptr;
}

// True while the handler's own animation flag is set or the provider's animation counter is
// nonzero.
bool TacMDIWnd::Animating() const {
  return AnimationInProgress || (Provider != nullptr && Provider->AnimationRunning != 0);
}

bool TacMDIWnd::ActiveChildMaximized() const {
  BOOL maximized = FALSE;
  if (Wnd == nullptr) return false;
  // WM_MDIGETACTIVE writes the active child's maximized flag into the BOOL that LParam points at.
  // The result is true only with an active child that is maximized, and then area and border
  // painting are skipped.
  const LRESULT active = SendMessageW(Wnd, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized));
  return active != 0 && maximized != FALSE;
}

void TacMDIWnd::PaintMDIArea(HDC dc, bool printing) {
  if (Provider == nullptr || FormSkinData == nullptr || Provider->AnimationRunning != 0) return;
  RECT client{};
  GetClientRect(Wnd, &client);
  const TsSkinManager* manager = Provider->Manager();
  const bool hasArea = manager != nullptr && manager->FindSectionIndex("MDIAREA") >= 0;
  // With no background check and no "MDIAREA" section, the client is filled with the form colour.
  if (!FormSkinData->NeedsBackgroundCheck() && !hasArea) {
    FillRectSolid(dc, client, FormColor(*Provider));
    return;
  }
  if (!FormSkinData->CacheBitmap || FormSkinData->BackgroundChanged) PaintFormNonClient(*Provider);
  if (!FormSkinData->CacheBitmap) return;
  RECT place = MdiClientRectInCache(*Provider);
  if (printing) {
    RECT window{};
    GetWindowRect(Wnd, &window);
    DrawBitmapPart(dc, 0, 0, *FormSkinData->CacheBitmap,
                   RectOfSize(place.left, place.top, window.right - window.left, window.bottom - window.top));
    return;
  }
  // The client edge (2 with WS_EX_CLIENTEDGE) is skipped in the cache. Example: place {100,50},
  // edge 2, client 400x300 copies the piece at (102,52), 400x300, to (0,0).
  const int edge = ClientEdge(Wnd);
  DrawBitmapPart(dc, 0, 0, *FormSkinData->CacheBitmap,
                 RectOfSize(place.left + edge, place.top + edge, client.right, client.bottom));
}

void TacMDIWnd::AnswerBackground(TBackgroundQuery& query) {
  const TsSkinManager* manager = Provider->Manager();
  const bool hasArea = manager != nullptr && manager->FindSectionIndex("MDIAREA") >= 0;
  // The form's cache is rebuilt first when it is missing or changed, except while the provider
  // animates.
  if ((FormSkinData->NeedsBackgroundCheck() || hasArea) && Provider->AnimationRunning == 0 &&
      (!FormSkinData->CacheBitmap || FormSkinData->BackgroundChanged))
    PaintFormNonClient(*Provider);
  const Bitmap32* cache = FormSkinData->CacheBitmap.get();
  // Kind 1 answers with the form colour and fills the query rect if asked to draw.
  if (!(FormSkinData->NeedsBackgroundCheck() || hasArea) || cache == nullptr || cache->Empty()) {
    query.Kind = 1;
    query.Color = TColor(ColorToRGB(FormColor(*Provider)));
    if (query.PleaseDraw && query.DC != nullptr) FillRectSolid(query.DC, query.Rect, query.Color);
    return;
  }
  const RECT place = MdiClientRectInCache(*Provider);
  // Kind 2: either draws the asked part, offset by query.X and query.Y inside the client's place,
  // or hands back the bitmap and the client's origin in it.
  query.Kind = 2;
  if (query.PleaseDraw && query.DC != nullptr) {
    DrawBitmapPart(query.DC, query.Rect.left, query.Rect.top, *cache,
                   RectOfSize(place.left + query.X, place.top + query.Y, query.Rect.right - query.Rect.left,
                              query.Rect.bottom - query.Rect.top));
    return;
  }
  query.Bitmap = cache;
  query.X = place.left;
  query.Y = place.top;
}

void TacMDIWnd::PaintMDIBorder(HDC dc) {
  if (Provider == nullptr || FormSkinData == nullptr || !FormSkinData->CacheBitmap) return;
  RECT window{};
  GetWindowRect(Wnd, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const TsSkinManager* manager = Provider->Manager();
  const bool hasArea = manager != nullptr && manager->FindSectionIndex("MDIAREA") >= 0;
  // Four strips 2 pixels wide are copied from the cache at the client's place. For a 404x304
  // window, the bottom strip is read from place.top + 302 and drawn at y 302.
  if (FormSkinData->NeedsBackgroundCheck() || hasArea) {
    const RECT place = MdiClientRectInCache(*Provider);
    const Bitmap32& cache = *FormSkinData->CacheBitmap;
    constexpr int strip = 2;
    DrawBitmapPart(dc, 0, 0, cache, RectOfSize(place.left, place.top, width, strip));
    DrawBitmapPart(dc, 0, height - strip, cache, RectOfSize(place.left, place.top + height - strip, width, strip));
    DrawBitmapPart(dc, 0, 0, cache, RectOfSize(place.left, place.top, strip, height));
    DrawBitmapPart(dc, width - strip, 0, cache, RectOfSize(place.left + width - strip, place.top, strip, height));
    return;
  }
  const int edge = ClientEdge(Wnd);
  const RECT all{0, 0, width, height};
  // Without a skin image, a border of the client-edge width is filled in the form colour.
  FillRectBorder(dc, all, edge, FormColor(*Provider), edge, edge, edge);
}

void TacMDIWnd::OnScroll(TMessage& message) {
  const int code = LOWORD(message.WParam);
  if (code == SB_THUMBTRACK) {
    // The children move when the thumb is let go.
    message.Result = 0;
    return;
  }
  const bool horizontal = message.Msg == WM_HSCROLL;
  if (code == SB_THUMBPOSITION) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(Wnd, horizontal ? SB_HORZ : SB_VERT, &info);
    // The skinned bar hands the full position in lParam (the client takes it
    // there); the bar still stands where the drag began.
    const int position = message.LParam != 0 ? int(message.LParam) : int(HIWORD(message.WParam));
    // The contents move against the thumb, and the bar stays where the thumb
    // was let go.
    const int pixels = MdiThumbScrollPixels(info.nPos, info.nMin, position - info.nMin);
    // Nothing is scrolled or moved when the thumb ends where it started. SetScrollPos with FALSE
    // does not redraw the bar here.
    if (pixels != 0) {
      ScrollWindowEx(Wnd, horizontal ? pixels : 0, horizontal ? 0 : pixels, nullptr, nullptr, nullptr, nullptr,
                     SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
      SetScrollPos(Wnd, horizontal ? SB_HORZ : SB_VERT, position, FALSE);
    }
    message.Result = 0;
    return;
  }
  if (code == SB_ENDSCROLL) {
    // The client's own procedure reads the whole word as the request: the
    // position the end of a drag carries would scroll it back to the start.
    TMessage end = message;
    // Only SB_ENDSCROLL is kept and the high-word position is dropped.
    end.WParam = SB_ENDSCROLL;
    TacBaseWnd::HandleMessage(end);
    message.Result = end.Result;
    return;
  }
  TacBaseWnd::HandleMessage(message);
}

// Marks the form's background as changed and sets MenuLineCount to -1 before the menu line is
// refreshed. Then the client and its frame and children are redrawn, and the system menu items are
// updated.
void TacMDIWnd::AfterTileOrCascade() {
  if (Provider == nullptr) return;
  Provider->SkinData->BackgroundChanged = true;
  Provider->MenuLineCount = -1;
  if (Form != nullptr && Form->FormStyle() == TFormStyle::fsMDIForm) {
    // A skinned child draws its system menu itself.
    HWND active = reinterpret_cast<HWND>(SendMessageW(Wnd, WM_MDIGETACTIVE, 0, 0));
    if (active != nullptr && SendSkinCommandToWnd(active, SkinCmdIsSkinned) == 1) {
      const LONG style = GetWindowLongW(active, GWL_STYLE);
      if ((style & WS_SYSMENU) != 0) SetWindowLongW(active, GWL_STYLE, style & ~WS_SYSMENU);
    }
  }
  if (Provider->MdiClientSkinner) Provider->MdiClientSkinner->RefreshMenuLine();
  InvalidateRect(Wnd, nullptr, TRUE);
  RedrawWindow(Wnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
  if (Provider->SysMenu) Provider->SysMenu->UpdateItems();
}

void TacMDIWnd::HandleMessage(TMessage& message) {
  // Until the factory has set Provider, or while inactive, everything goes to the base handler.
  if (!Active() || Provider == nullptr) {
    TacBaseWnd::HandleMessage(message);
    return;
  }
  if (message.Msg == SkinMessage() && SkinMessage() != 0) {
    switch (HIWORD(message.WParam)) {
      case kFormCommand:
        // Forwarded to the form's window with LParam 0; nothing else is done here.
        if (Form != nullptr && Form->HandleAllocated()) SendSkinCommandToWnd(Form->Handle(), kFormCommand, 0);
        return;
      case SkinCmdLockRedraw: {
        const int request = LOWORD(message.LParam);
        // Answers 1 only when the low word of LParam is a thumb-position or thumb-track request.
        message.Result = request == SB_THUMBPOSITION || request == SB_THUMBTRACK ? 1 : 0;
        return;
      }
      case SkinCmdUnlockRedraw: UpdateScrollInfo(true); return;
      case SkinCmdGetBackground:
        // LiveBackgroundQuery gives nullptr for an LParam that is no live query, and then nothing
        // is answered.
        if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam); query != nullptr && FormSkinData != nullptr)
          AnswerBackground(*query);
        return;
      default: break;
    }
  }
  switch (message.Msg) {
    case WM_PAINT:
      if (Animating()) {
        // The region is validated without drawing while animating, so WM_PAINT is not sent again.
        ValidateRect(Wnd, nullptr);
        return;
      }
      break;
    case WM_ERASEBKGND:
      if (message.WParam == 0) break;
      // With a maximized child or during an animation nothing is painted, but 1 is still returned.
      if (!Animating() && !ActiveChildMaximized()) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        const int saved = SaveDC(dc);
        PaintMDIArea(dc, false);
        RestoreDC(dc, saved);
      }
      message.Result = 1;
      return;
    case WM_WINDOWPOSCHANGED:
      if (TsSkinProvider* parent = ProviderGlobals().MDISkinProvider) parent->SkinData->BackgroundChanged = true;
      break;
    // Only the client's old procedure sees a style change; the base handler is skipped.
    case WM_STYLECHANGED: CallOldProcInto(message); return;
    case WM_NCPAINT:
      // Border and skinned scroll bars are painted into the window DC. The 1 result and no call to
      // the old procedure mean the system border is never drawn.
      if (!ActiveChildMaximized() && !Animating()) {
        HDC dc = GetWindowDC(Wnd);
        if (dc != nullptr) {
          PaintMDIBorder(dc);
          PaintNonClientScrollBars(this, Wnd, dc, -1);
          ReleaseDC(Wnd, dc);
        }
      }
      message.Result = 1;
      return;
    case WM_HSCROLL:
    case WM_VSCROLL: OnScroll(message); return;
    case WM_MDITILE:
    case WM_MDICASCADE:
      // The old procedure arranges the children first; the skin refresh follows.
      CallOldProcInto(message);
      AfterTileOrCascade();
      return;
    case WM_MDISETMENU:
      CallOldProcInto(message);
      if (TsSkinProvider* parent = ProviderGlobals().MDISkinProvider) {
        parent->SkinData->BackgroundChanged = true;
        parent->MenuLineChanged = 1;
        parent->MenuLineCount = -1;
      }
      return;
    case WM_PRINT:
      if (message.WParam == 0) break;
      message.Result = 0;
      // Nothing is printed with an external border or a maximized child, but Result is still 0.
      if (!Provider->ExtBorder && !ActiveChildMaximized()) {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        PaintMDIArea(dc, true);
        PaintNonClientScrollBars(this, Wnd, dc, -1);
      }
      return;
    default: break;
  }
  // The message and window are saved because the base handler can unhook this handler or change
  // Wnd. In either case the follow-up below is skipped.
  const UINT msg = message.Msg;
  const HWND window = Wnd;
  TacBaseWnd::HandleMessage(message);
  if (Unhooked || Wnd != window) return;
  switch (msg) {
    case kMdiCalcChildScroll:
    case WM_PARENTNOTIFY: {
      const LONG style = GetWindowLongW(Wnd, GWL_STYLE);
      // The bars' Shown flags follow the WS_HSCROLL and WS_VSCROLL styles the client now has, and
      // their info is then updated.
      if (HBar) HBar->Shown = (style & WS_HSCROLL) != 0;
      if (VBar) VBar->Shown = (style & WS_VSCROLL) != 0;
      UpdateScrollInfo(true);
      break;
    }
    case WM_MDIREFRESHMENU:
      if (Provider != nullptr) RepaintFrameNow(*Provider);
      break;
    default: break;
  }
}

void RegisterMdiClientHandler() {
  // Returns nullptr when the skinner has no provider. The handler is made with no skin state and
  // the "CHECKBOX" section, and Form, FormSkinData and Provider are set only after creation.
  MdiClientHandlerFactory() = [](TsMDIForm& skinner, HWND client) -> TacMainWnd* {
    if (skinner.Provider == nullptr) return nullptr;
    auto* handler = TacMainWnd::Create<TacMDIWnd>(client, nullptr, skinner.Provider->Manager(), "CHECKBOX", true);
    handler->Form = skinner.Form;
    handler->FormSkinData = skinner.Provider->SkinData.get();
    handler->Provider = skinner.Provider;
    return handler;
  };
}

}  // namespace lv
