/*
 * Skins a window's non-client scroll bars by hooking its messages. TacScrollWnd makes room for the
 * bars in WM_NCCALCSIZE and answers hit tests for them. It paints each bar as a bitmap built from
 * skin sections over whatever lies behind the window. Mouse hover, arrow and track presses, and
 * thumb drags are tracked in one shared TScrollMouse and become WM_HSCROLL/WM_VSCROLL requests
 * through SendScrollRequest. TacScrollBar keeps a copy of one bar's SCROLLINFO, refreshed by
 * ReadInfo before the bar is hit tested or painted. System functions are looked up lazily from
 * user32 and comctl32, and the handler factories and background-cache helpers shared by other
 * skinned handlers sit alongside.
 */
#include "ScrollWnd.h"

#include <algorithm>
#include <cstring>

#include "AdapterFactory.h"
#include "BitmapUtils.h"
#include "ChoiceCtrls.h"
#include "ControlTree.h"
#include "Controls.h"
#include "FormAnimations.h"
#include "Forms.h"
#include "FrameAdapter.h"
#include "HandlerFactories.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinProps.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"

namespace lv {

namespace {

// Timers set on the skinned window itself.
constexpr UINT_PTR kHoverTimer = 0xFFF2;
// A press on an arrow or track half first waits kRepeatDelay ms on the delay timer; Timer then
// replaces it with the repeat timer, which fires every kRepeatPeriod ms for as long as the press
// lasts.
constexpr UINT_PTR kRepeatDelayTimer = 0xFFFD;
constexpr UINT_PTR kRepeatTimer = 0xFFFE;
// HoverTick polls the cursor at this period while it is over a bar; the poll is how the handler
// notices the cursor leaving HoverRect.
constexpr UINT kHoverPeriod = 20;
constexpr UINT kRepeatDelay = 300;
constexpr UINT kRepeatPeriod = 55;

// The press and hover of the one mouse, shared by every scrolling handler.
struct TScrollMouse {
  // Hover fields: the window whose bar is under the cursor, which bar (SB_HORZ or SB_VERT, -1 for
  // none), that bar's screen rect, and the part under the cursor now and at the previous tick. The
  // two parts are compared so that a bar is repainted only when the part changes.
  HWND HoverWnd = nullptr;
  int HoverKind = -1;
  RECT HoverRect{};
  int HoverPart = spNone;
  int PreviousHoverPart = spNone;
  UINT_PTR HoverTimer = 0;

  // Press fields, set together in Press and cleared together in EndPress. PressedPart is the part
  // that was hit; PressedShown is the part drawn pressed, which is spNone while the cursor is off
  // that part. ScrollMessage is WM_HSCROLL or WM_VSCROLL for the pressed bar.
  HWND PressWnd = nullptr;
  int PressedKind = -1;
  int PressedPart = spNone;
  int PressedShown = spNone;
  UINT ScrollMessage = 0;
  UINT_PTR RepeatTimer = 0;
  // The thumb's last position, counted from the range's minimum; the
  // window hears it plus PositionBase (the minimum), as the system's bar
  // sends it.
  int LastThumbPos = 0;
  int PositionBase = 0;

  // Drag geometry taken when the thumb is grabbed: the thumb's length and start along the bar in
  // screen coordinates, the bar rect at that moment, and the mouse's distance from the thumb
  // start, so the thumb keeps its place under the cursor.
  int ThumbLength = 0;
  int ThumbStart = 0;
  RECT DragRect{};
  int GrabOffset = 0;
};

// A function-local static made on first use. Because there is only one, a single press and a
// single hover exist across all windows, which is why Press first ends a press held by another
// window.
TScrollMouse& Mouse() {
  static TScrollMouse mouse;
  return mouse;
}

// The system's functions, looked up once; nullptr when absent.
struct TScrollSystem {
  using GetScrollBarInfoProc = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);
  using FlatSBProc = BOOL(WINAPI*)(HWND);
  // Each pointer stays null when its library or export is missing, and callers check before
  // calling. ArrowSize is SM_CXHSCROLL, used as the default arrow length and as the square that
  // arrow glyphs centre in.
  GetScrollBarInfoProc GetBarInfo = nullptr;
  FlatSBProc UninitializeFlatSB = nullptr;
  FlatSBProc InitializeFlatSB = nullptr;
  int ArrowSize = 0;
};

// Returns the export name of module as function pointer type T, or nullptr when the module is null
// or the export is not found.
template <class T>
T ResolveProc(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  FARPROC proc = GetProcAddress(module, name);
  T result = nullptr;
  static_assert(sizeof(result) == sizeof(proc));
  // The bytes are copied rather than cast between function pointer types; the static_assert above
  // guarantees that the copy fills the whole result.
  std::memcpy(&result, &proc, sizeof(result));
  return result;
}

// The functions looked up and the libraries they came from, until released.
struct TScrollLibraries {
  HMODULE User = nullptr, Comctl = nullptr;
  // Loaded is set before anything is looked up, so a load that fails is not retried on every
  // System() call. It is cleared only when ReleaseScrollBarLibraries resets the whole struct.
  bool Loaded = false;
  TScrollSystem System;
};
TScrollLibraries& Libraries() {
  static TScrollLibraries libraries;
  return libraries;
}

// Every use of a system function goes through here, so the libraries load on first need; after a
// release, the next call loads them again.
const TScrollSystem& System() {
  LoadScrollBarLibraries();
  return Libraries().System;
}

// The signed coordinates a mouse message carries.
int PointX(LPARAM lParam) { return short(LOWORD(lParam)); }
int PointY(LPARAM lParam) { return short(HIWORD(lParam)); }

// PixelRect and RECT keep left, top, right, bottom in the same order, so each conversion maps
// field to field.
PixelRect ToPixel(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
RECT ToRect(const PixelRect& r) { return RECT{r.Left, r.Top, r.Right, r.Bottom}; }

// Minimum, maximum, page size and position, in the order ScrollRange takes them; the track
// position is left out.
ScrollRange RangeOf(const SCROLLINFO& info) { return {info.nMin, info.nMax, info.nPage, info.nPos}; }

bool Vertical(const TacScrollBar& bar) { return bar.Kind == SB_VERT; }

// Along the bar: its start and length in rect.
int BarStart(const TacScrollBar& bar, const RECT& r) { return Vertical(bar) ? r.top : r.left; }
int BarLength(const TacScrollBar& bar, const RECT& r) { return Vertical(bar) ? r.bottom - r.top : r.right - r.left; }

TsSkinManager* ManagerOf(const TacScrollBar& bar) {
  return bar.Owner != nullptr ? bar.Owner->SkinManager : nullptr;
}

// The extent of one arrow image along the bar, when the skin asks that its
// arrows keep their size (0 otherwise).
int SkinArrowExtent(const TacScrollBar& bar) {
  const TsSkinManager* manager = ManagerOf(bar);
  if (manager == nullptr || !manager->Active()) return 0;
  const int section = manager->FindSectionIndex(Vertical(bar) ? "SCROLLBTNTOP" : "SCROLLBTNLEFT");
  if (!manager->IsValidSectionIndex(section)) return 0;
  const TsGeneralData& data = manager->SectionTable()[size_t(section)];
  // ReservedBoolean on the arrow's section is the switch for fixed-size arrows. Without it, or
  // without a valid borders mask, the answer is 0 and the arrow length comes from the other
  // settings.
  if (!data.ReservedBoolean || !manager->IsValidMaskIndex(data.BordersMaskIndex)) return 0;
  const TsMaskData& mask = manager->MaskTable()[size_t(data.BordersMaskIndex)];
  // Vertically the mask height is split into MaskType + 1 rows, horizontally the width into
  // ImageCount columns. For example, height 48 with MaskType 2 gives 16. A count that is not
  // positive gives 0 instead of a division.
  if (Vertical(bar)) return mask.MaskType + 1 > 0 ? mask.MaskRect.Height() / (mask.MaskType + 1) : 0;
  return mask.ImageCount > 0 ? mask.MaskRect.Width() / mask.ImageCount : 0;
}

// Gathers what the geometry helpers need to place the bars: the window's screen rect, the frame
// edges last measured in NcCalcSize, the side of the vertical bar, and each bar's shown flag and
// thickness. A missing bar leaves the ScrollFrame defaults.
ScrollFrame FrameOf(const TacScrollWnd& handler, HWND window) {
  ScrollFrame f;
  RECT r{};
  GetWindowRect(window, &r);
  f.Window = ToPixel(r);
  f.LeftEdge = handler.LeftEdge;
  f.TopEdge = handler.TopEdge;
  f.RightEdge = handler.RightEdge;
  f.BottomEdge = handler.BottomEdge;
  f.LeftBar = handler.LeftScrollBar;
  if (handler.HBar) {
    f.HShown = handler.HBar->Shown;
    f.HThickness = GetBarMetric(*handler.HBar, 1, false);
  }
  if (handler.VBar) {
    f.VShown = handler.VBar->Shown;
    f.VThickness = GetBarMetric(*handler.VBar, 1, false);
  }
  return f;
}

// Shortens the bar rect along its length by its insets; each inset applies only when its Use flag
// is set.
RECT BarInsetRect(const TacScrollBar& bar, const RECT& r) {
  return ToRect(InsetBarRect(ToPixel(r), Vertical(bar), bar.UseInsetBefore ? bar.InsetBefore : 0,
                             bar.UseInsetAfter ? bar.InsetAfter : 0));
}

// A screen rectangle moved into the window's own coordinates.
RECT ToWindowCoords(HWND window, RECT r) {
  RECT w{};
  GetWindowRect(window, &w);
  OffsetRect(&r, -w.left, -w.top);
  return r;
}

// Maps SB_HORZ or SB_VERT to the handler's bar; any other kind, such as -1 for none, gives
// nullptr.
TacScrollBar* BarOfKind(TacScrollWnd& handler, int kind) {
  return kind == SB_HORZ ? handler.HBar.get() : kind == SB_VERT ? handler.VBar.get() : nullptr;
}

// Repaints one bar of the handler into the window DC.
void RepaintBar(TacScrollWnd& handler, int kind, int pressedPart) {
  TacScrollBar* bar = BarOfKind(handler, kind);
  if (bar == nullptr || handler.Wnd == nullptr) return;
  RECT r{};
  GetScrollBarRect(handler, kind, handler.Wnd, r);
  // GetScrollBarRect works in screen coordinates while the window DC starts at the window's
  // top-left. The painter gets the inset rect, as in PaintNonClientScrollBars.
  r = ToWindowCoords(handler.Wnd, BarInsetRect(*bar, r));
  if (HDC dc = GetWindowDC(handler.Wnd)) {
    // A thumb position of -1 lets the painter place the thumb from the bar's SCROLLINFO.
    PaintScrollBar(*bar, handler.Wnd, dc, -1, pressedPart, r);
    ReleaseDC(handler.Wnd, dc);
  }
}

// What lies behind the handler's window at (x, y) of the window (its bars and
// their corner lie in its frame), as a reference the painters can use. A form
// answers for its client area, so its own bars step back by where its client
// area lies in the window (its extended border included in the answer); a
// control answers for its whole window, the MDI client for its window's place
// in its form's picture.
TParentCacheRef WindowBackground(const TacScrollWnd& handler, TBackgroundQuery& query, int x, int y) {
  HWND window = handler.Wnd;
  QueryWindowBackground(query, window, false);
  TParentCacheRef ref = BackgroundToCacheInfo(query);
  auto* form = handler.SkinData != nullptr ? dynamic_cast<TCustomForm*>(handler.SkinData->HostControl) : nullptr;
  // Only when the hosting control is a form and this handler sits on the form's own handle. The
  // form answers relative to its client area, so x and y move back by the client origin's offset
  // from the window corner. For example, with the client area at 8,31 in the window, a bar at
  // window x 300 reads the background at 292.
  if (form != nullptr && form->HandleAllocated() && form->Handle() == window) {
    POINT client{0, 0};
    ClientToScreen(window, &client);
    RECT w{};
    GetWindowRect(window, &w);
    x -= client.x - w.left;
    y -= client.y - w.top;
  }
  // The query's origin plus the element's position gives where the element's pixels lie in the
  // background bitmap.
  ref.X += x;
  ref.Y += y;
  return ref;
}

// Fills image with what lies behind it (ref addresses its top-left).
void FillWithBackground(Bitmap32& image, const TParentCacheRef& ref) {
  // With no bitmap behind, the image gets a solid fill; a fill colour equal to KeyColor is
  // replaced by the system button-face colour.
  if (ref.Bitmap != nullptr)
    BlitRect(image, 0, 0, *ref.Bitmap, RectOfSize(ref.X, ref.Y, image.Width(), image.Height()));
  else
    image.Fill(ColorToPixel(ref.FillColor == KeyColor ? ResolveColor(TColor(0xFF000000 | COLOR_BTNFACE))
                                                       : ResolveColor(ref.FillColor)));
}

// One element of a bar (a track half, an arrow, a thumb) from its section into
// rect of the bar image, over what the image holds there.
void PaintElement(const std::string& section, const PixelRect& rect, int state, Bitmap32& image,
                  TsSkinManager& manager, int glyphBox) {
  const int index = manager.FindSectionIndex(section);
  // An unknown section or an empty rect paints nothing, so a skin that lacks one element still
  // gets the rest of the bar.
  if (!manager.IsValidSectionIndex(index) || rect.IsEmpty()) return;
  const int border = manager.FindMaskIndex(index, section, "BORDERSMASK");
  const int texture = manager.FindTextureIndex(index, section, "PATTERN");
  const int hotTexture = manager.FindTextureIndex(index, section, "HOTPATTERN");
  Bitmap32 part = NewBitmap32(rect.Width(), rect.Height());
  // The element is painted on a copy of what the bar image already holds there, and that copy
  // serves as the cache source. Transparent parts of the section therefore show the background and
  // any track already drawn beneath.
  BlitRect(part, 0, 0, image, rect);
  PaintSectionItemWithMask(index, {}, texture, hotTexture, &manager, part, part.Bounds(), state,
                           MakeCacheInfo(&image, rect.Left, rect.Top), section, border);
  const int glyph = manager.FindMaskIndex(index, section, "GLYPHMASK");
  if (glyph >= 0) {
    // Arrows centre their glyph in the outer square of the system arrow size.
    PixelRect box = part.Bounds();
    const int size = System().ArrowSize;
    // glyphBox picks which end of the element the arrow-size square sits at: 1 top, 2 bottom, 3
    // left, 4 right; 0 centres the glyph in the whole element. For example, a down arrow 20 high
    // with ArrowSize 17 centres its glyph in rows 3 to 20.
    if (glyphBox == 1) box.Bottom = std::min(box.Bottom, size);                   // up
    if (glyphBox == 2) box.Top = std::max(0, box.Bottom - size);                  // down
    if (glyphBox == 3) box.Right = std::min(box.Right, size);                     // left
    if (glyphBox == 4) box.Left = std::max(0, box.Right - size);                  // right
    PaintCenteredGlyph(part, glyph, state, ToRect(box), manager);
  }
  // The finished element is copied back over its place in the bar image.
  BlitRect(image, rect.Left, rect.Top, part, part.Bounds());
}

// The whole bar (track halves, arrows, thumb) into image, in bar-local
// coordinates. thumbStart: along the bar; -1: no thumb.
void ComposeBar(bool vertical, Bitmap32& image, TsSkinManager& manager, int arrow, int thumbStart, int thumbLength,
                int track1State, int track2State, int arrow1State, int arrow2State, int thumbState) {
  const int length = vertical ? image.Height() : image.Width();
  const int thick = vertical ? image.Width() : image.Height();
  auto span = [&](int from, int to) {
    return vertical ? PixelRect{0, from, thick, to} : PixelRect{from, 0, to, thick};
  };
  const char* track1 = vertical ? "SCROLLBAR1V" : "SCROLLBAR1H";
  const char* track2 = vertical ? "SCROLLBAR2V" : "SCROLLBAR2H";
  const char* first = vertical ? "SCROLLBTNTOP" : "SCROLLBTNLEFT";
  const char* second = vertical ? "SCROLLBTNBOTTOM" : "SCROLLBTNRIGHT";
  // Normal case: both arrows fit, with track between them. The track is split into two sections at
  // the thumb's middle; for example, thumbStart 40 and thumbLength 20 on a bar 200 long split at
  // 50. With no thumb, the split falls at the bar's middle.
  if (2 * arrow < length) {
    const int split = thumbStart >= 0 ? std::clamp(thumbStart + thumbLength / 2, 0, length) : length / 2;
    // Back to front: the track halves, then the arrows over the ends, then the thumb on top.
    PaintElement(track1, span(0, split), track1State, image, manager, 0);
    PaintElement(track2, span(split, length), track2State, image, manager, 0);
    PaintElement(first, span(0, arrow), arrow1State, image, manager, vertical ? 1 : 3);
    PaintElement(second, span(length - arrow, length), arrow2State, image, manager, vertical ? 2 : 4);
    if (thumbStart >= 0 && thumbLength > 0)
      PaintElement(vertical ? "SCROLLSLIDERV" : "SCROLLSLIDERH", span(thumbStart, thumbStart + thumbLength),
                   thumbState, image, manager, 0);
  } else {
    // The bar is too short for two full arrows, so each arrow takes half the bar, no thumb is
    // drawn and the track states are ignored. For example, length 30 with arrow 17 gives two
    // 15-pixel arrows.
    const int half = length / 2;
    PaintElement(track1, span(0, half), 0, image, manager, 0);
    PaintElement(track2, span(half, length), 0, image, manager, 0);
    PaintElement(first, span(0, half), arrow1State, image, manager, vertical ? 1 : 3);
    PaintElement(second, span(half, length), arrow2State, image, manager, vertical ? 2 : 4);
  }
}

// The id is zeroed even when nothing was killed, so a stored id never outlives its timer.
void KillTimerIfSet(HWND window, UINT_PTR& id) {
  if (id != 0 && window != nullptr) KillTimer(window, id);
  id = 0;
}

// TimerScrolling stays raised for the whole send, so the painting and UpdateScrollInfo calls
// triggered by the request skip their work. Restoring the earlier value rather than clearing it
// keeps nested sends correct.
void SendWithScrollingFlag(TacScrollWnd& handler, UINT message, int code, int position) {
  const bool was = handler.TimerScrolling;
  handler.TimerScrolling = true;
  SendScrollRequest(handler.Wnd, message, code, position);
  handler.TimerScrolling = was;
}

}  // namespace

// ---- TacScrollBar

TacScrollBar::TacScrollBar(TacScrollWnd* owner, int kind) : Kind(kind), Owner(owner) {
  // Info asks for range, page, position and track position; ReadInfo sets the same mask again
  // before every read.
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
}

HWND TacScrollBar::Window() const { return Owner != nullptr ? Owner->Wnd : nullptr; }

void TacScrollBar::ReadInfo() {
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  // With no window, or when GetScrollInfo fails, range, page, position and track position read as
  // zero, so hit testing and painting see an empty bar rather than stale values.
  if (HWND window = Window(); window == nullptr || !GetScrollInfo(window, Kind, &Info)) {
    Info.nMin = Info.nMax = Info.nPos = Info.nTrackPos = 0;
    Info.nPage = 0;
  }
}

// ---- TacScrollWnd

TacScrollWnd::TacScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                           bool repaint)
    : TacMainWnd(window, skinData, manager, section, repaint) {}

TacScrollWnd::~TacScrollWnd() {
  // Any press or hover this handler still holds in the shared mouse state ends without notifying
  // the window. The bars lose their owner, so their Window() returns nullptr from then on.
  EndPress(false);
  EndHover();
  if (HBar) HBar->Owner = nullptr;
  if (VBar) VBar->Owner = nullptr;
}

void TacScrollWnd::Bind(bool repaint) { AttachScrollHook(*this, Wnd, repaint); }

void TacScrollWnd::EndHover() {
  TScrollMouse& m = Mouse();
  // Only the window that holds the hover clears it; another window's hover is left alone.
  if (m.HoverWnd != Wnd || Wnd == nullptr) return;
  KillTimerIfSet(Wnd, m.HoverTimer);
  m.HoverWnd = nullptr;
  m.HoverKind = -1;
  m.HoverPart = m.PreviousHoverPart = spNone;
}

bool TacScrollWnd::BarPressed() const {
  const TScrollMouse& m = Mouse();
  return Wnd != nullptr && m.PressWnd == Wnd && m.PressedPart != spNone;
}

// Returns whether a press of this window was actually ended. Release relies on this to decide
// whether the button-up belongs to the bars.
bool TacScrollWnd::EndPress(bool notify) {
  TScrollMouse& m = Mouse();
  if (m.PressWnd != Wnd || Wnd == nullptr || m.PressedPart == spNone) return false;
  // The state is reset before anything is sent, so that a message that
  // arrives meanwhile finds no press to end again.
  const int kind = m.PressedKind;
  const UINT message = m.ScrollMessage;
  const bool tracking = ThumbTracking;
  // The absolute position to report is taken now, before the shared state is cleared below.
  const int last = m.LastThumbPos + m.PositionBase;
  KillTimerIfSet(Wnd, m.RepeatTimer);
  // Both repeat timer ids are killed by name as well, because RepeatTimer holds only the one set
  // most recently.
  KillTimer(Wnd, kRepeatDelayTimer);
  KillTimer(Wnd, kRepeatTimer);
  m.PressedPart = m.PressedShown = spNone;
  m.PressedKind = -1;
  m.ScrollMessage = 0;
  m.PressWnd = nullptr;
  ThumbTracking = false;
  // A drop-down list keeps the capture it had before its bar was pressed:
  // a click outside must still reach it and close it.
  if (GetCapture() == Wnd && !KeepsCaptureAfterPress()) ReleaseCapture();
  if (notify && message != 0) {
    // A drag reports its final SB_THUMBPOSITION and then SB_ENDSCROLL; an arrow or track press
    // ends with SB_ENDSCROLL and position 0.
    if (tracking) SendWithScrollingFlag(*this, message, SB_THUMBPOSITION, last);
    // The end of a drag tells where the thumb was left.
    SendWithScrollingFlag(*this, message, SB_ENDSCROLL, tracking ? last : 0);
  }
  // An unhooked handler does not paint; otherwise the bar is redrawn with no part pressed.
  if (!Unhooked) RepaintBar(*this, kind, spNone);
  return true;
}

void TacScrollWnd::NcCalcSize(TMessage& message) {
  // lParam may be null; in that case the message goes straight to the old procedure.
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam);
  if (params == nullptr) {
    message.Result = CallOldProc(message);
    return;
  }
  const RECT old = params->rgrc[0];
  const LONG_PTR style = GetWindowLongPtrW(Wnd, GWL_STYLE);
  // The scroll styles are removed while the old procedure computes the client area, so it reserves
  // no room for the system's own bars. PreventStyleChange makes the style-change messages this
  // causes return 0. The styles are restored right after.
  if ((style & (WS_HSCROLL | WS_VSCROLL)) != 0) {
    PreventStyleChange = true;
    SetWindowLongPtrW(Wnd, GWL_STYLE, style & ~LONG_PTR(WS_HSCROLL | WS_VSCROLL));
    message.Result = CallOldProc(message);
    SetWindowLongPtrW(Wnd, GWL_STYLE, style);
    PreventStyleChange = false;
  } else {
    message.Result = CallOldProc(message);
  }
  RECT& client = params->rgrc[0];
  // The gap between the proposed window rect and the client rect the old procedure left is the
  // frame without bars, kept as the four edges FrameOf uses. For example, window left 100 and
  // client left 102 give LeftEdge 2.
  LeftEdge = client.left - old.left;
  RightEdge = old.right - client.right;
  TopEdge = client.top - old.top;
  BottomEdge = old.bottom - client.bottom;
  const bool hStyle = (style & WS_HSCROLL) != 0;
  const bool vStyle = (style & WS_VSCROLL) != 0;
  if (HBar) HBar->StyleFlags = hStyle ? 8 : 0;
  if (VBar) VBar->StyleFlags = vStyle ? 8 : 0;
  // Room is asked only for bars whose style is set. ReserveScrollBars returns the final client
  // rect and which bars are shown, and Shown then gates hit testing and painting.
  const ScrollClient reserved =
      ReserveScrollBars(ToPixel(client), hStyle && HBar, vStyle && VBar, HBar ? GetBarMetric(*HBar, 1, false) : 0,
                        VBar ? GetBarMetric(*VBar, 1, false) : 0, LeftScrollBar);
  client = ToRect(reserved.Client);
  if (HBar) HBar->Shown = reserved.HShown;
  if (VBar) VBar->Shown = reserved.VShown;
}

LRESULT TacScrollWnd::NcHitTest(TMessage& message) {
  // Screen coordinates, read as signed words so that points left of or above the primary monitor
  // stay negative.
  const POINT pt{PointX(message.LParam), PointY(message.LParam)};
  RECT r{};
  if (HBar && HBar->Shown) {
    GetHScrollBarRect(*this, Wnd, r);
    // A disabled bar answers HTNOWHERE, so clicks on it never become presses.
    if (PtInRect(&r, pt)) return IsScrollBarEnabled(*HBar) ? HTHSCROLL : HTNOWHERE;
  }
  if (VBar && VBar->Shown) {
    GetVScrollBarRect(*this, Wnd, r);
    if (PtInRect(&r, pt)) return IsScrollBarEnabled(*VBar) ? HTVSCROLL : HTNOWHERE;
  }
  // The corner box between two shown bars answers as the bottom-right sizing border only when
  // ShowsSizeGrip agrees; otherwise the old procedure decides.
  if (HBar && VBar && HBar->Shown && VBar->Shown) {
    const PixelRect box = ScrollCornerBox(FrameOf(*this, Wnd));
    if (box.Contains(pt.x, pt.y) && ShowsSizeGrip()) return HTBOTTOMRIGHT;
  }
  return CallOldProc(message);
}

bool TacScrollWnd::ShowsSizeGrip() const {
  HWND parent = GetParent(Wnd);
  // A top-level window always shows the grip. A child whose parent is itself a child never does.
  if (parent == nullptr || (GetWindowLongPtrW(Wnd, GWL_STYLE) & WS_CHILD) == 0) return true;
  if (GetParent(parent) != nullptr && (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD) != 0) return false;
  const PixelRect box = ScrollCornerBox(FrameOf(*this, Wnd));
  RECT client{};
  GetClientRect(parent, &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(parent, &corner);
  POINT leftCorner{client.left, client.bottom};
  ClientToScreen(parent, &leftCorner);
  // Otherwise the grip shows only when the corner box, extended by the frame edges, meets the
  // parent's client corner: the bottom-left corner with a left-side bar, else the bottom-right.
  // For example, box right 500 plus RightEdge 2 must equal the parent's client right of 502 on
  // screen.
  if (LeftScrollBar) return box.Left - LeftEdge == leftCorner.x && box.Bottom + BottomEdge == leftCorner.y;
  return box.Right + RightEdge == corner.x && box.Bottom + BottomEdge == corner.y;
}

void TacScrollWnd::NcMouseMove(TMessage& message) {
  TScrollMouse& m = Mouse();
  // Moving onto this window first takes the hover away from any other window.
  if (m.HoverWnd != Wnd) EndHoverOfOtherWindow();
  m.HoverWnd = Wnd;
  const int kind = message.WParam == HTHSCROLL ? SB_HORZ : message.WParam == HTVSCROLL ? SB_VERT : -1;
  // Entering a bar, or moving from one bar to the other, starts the hover poll and repaints. Moves
  // within the same bar are left to HoverTick, and moves over the frame off the bars change
  // nothing here.
  if (kind >= 0 && kind != m.HoverKind) {
    m.PreviousHoverPart = m.HoverPart = spNone;
    GetScrollBarRect(*this, kind, Wnd, m.HoverRect);
    m.HoverKind = kind;
    m.HoverTimer = SetTimer(Wnd, kHoverTimer, kHoverPeriod, nullptr);
    PaintNonClientScrollBars(this, Wnd, nullptr, -1);
  }
  message.Result = CallOldProc(message);
}

void TacScrollWnd::EndHoverOfOtherWindow() {
  TScrollMouse& m = Mouse();
  if (m.HoverWnd == nullptr || m.HoverWnd == Wnd) return;
  // The other window may already be destroyed, so its timer is killed only if it still exists.
  if (IsWindow(m.HoverWnd) && m.HoverTimer != 0) KillTimer(m.HoverWnd, m.HoverTimer);
  HWND previous = m.HoverWnd;
  m.HoverTimer = 0;
  m.HoverWnd = nullptr;
  m.HoverKind = -1;
  m.HoverPart = m.PreviousHoverPart = spNone;
  // The previous window's bars are repainted without hover only if it is still alive and hooked by
  // a scroll handler.
  if (auto* other = dynamic_cast<TacScrollWnd*>(GetMessageHook(previous)); other != nullptr && IsWindow(previous))
    PaintNonClientScrollBars(other, previous, nullptr, -1);
}

void TacScrollWnd::HoverTick() {
  TScrollMouse& m = Mouse();
  // There are no hover updates during a thumb drag, because DragThumb paints the bar then.
  if (ThumbTracking) return;
  POINT pt{};
  GetCursorPos(&pt);
  TacScrollBar* bar = m.HoverWnd == Wnd ? BarOfKind(*this, m.HoverKind) : nullptr;
  // While the cursor stays inside the hovered bar, only a change of part repaints it.
  if (bar != nullptr && PtInRect(&m.HoverRect, pt)) {
    m.HoverPart = HitTestScrollBar(*bar, Wnd, m.HoverRect, pt.y, pt.x);
    if (m.HoverPart != m.PreviousHoverPart) RepaintBar(*this, m.HoverKind, spNone);
    m.PreviousHoverPart = m.HoverPart;
    return;
  }
  // The cursor has left: the poll stops, the hover is cleared if this window holds it, and the
  // bars are repainted without highlight.
  KillTimer(Wnd, kHoverTimer);
  if (m.HoverWnd == Wnd) {
    m.HoverTimer = 0;
    m.HoverKind = -1;
    m.HoverPart = m.PreviousHoverPart = spNone;
  }
  PaintNonClientScrollBars(this, Wnd, nullptr, -1);
}

void TacScrollWnd::Press(TMessage& message) {
  TScrollMouse& m = Mouse();
  if (m.PressWnd != nullptr && m.PressWnd != Wnd) {
    // A press still held by another window ends first.
    if (auto* other = dynamic_cast<TacScrollWnd*>(GetMessageHook(m.PressWnd))) other->EndPress(true);
  }
  // Any earlier press of this window ends, with notification, before a new one starts; a double
  // click also arrives here as a press.
  EndPress(true);
  m.HoverWnd = Wnd;
  // Only HTHSCROLL and HTVSCROLL reach Press, so anything other than horizontal is vertical.
  const int kind = message.WParam == HTHSCROLL ? SB_HORZ : SB_VERT;
  TacScrollBar* bar = BarOfKind(*this, kind);
  if (bar == nullptr) {
    message.Result = CallOldProc(message);
    return;
  }
  const POINT pt{PointX(message.LParam), PointY(message.LParam)};
  RECT rect{};
  GetScrollBarRect(*this, kind, Wnd, rect);
  rect = BarInsetRect(*bar, rect);
  // Info is refreshed so the hit test finds the thumb where the window has it now.
  bar->ReadInfo();
  const int part = HitTestScrollBar(*bar, Wnd, rect, pt.y, pt.x);
  m.ScrollMessage = kind == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
  m.PressedKind = kind;
  m.PressedPart = part;
  m.PressWnd = Wnd;
  // Arrows and track halves: the part number itself is sent as the scroll code, both here and from
  // the repeat timer.
  if (part >= spFirstArrow && part <= spPageAfter) {
    // A disabled bar swallows the click and leaves no press behind.
    if (!IsScrollBarEnabled(*bar)) {
      m.PressedPart = spNone;
      m.PressWnd = nullptr;
      message.Result = 0;
      return;
    }
    m.PressedShown = part;
    RepaintBar(*this, kind, part);
    SetCapture(Wnd);
    // The first step is sent at once. The delay timer starts only if handling that message did not
    // end or replace the press.
    SendWithScrollingFlag(*this, m.ScrollMessage, part, 0);
    if (m.PressWnd == Wnd && m.PressedPart == part) m.RepeatTimer = SetTimer(Wnd, kRepeatDelayTimer, kRepeatDelay, nullptr);
    message.Result = 0;
    return;
  }
  if (part == spThumb) {
    if (!IsScrollBarEnabled(*bar)) {
      m.PressedPart = spNone;
      m.PressWnd = nullptr;
      message.Result = 0;
      return;
    }
    // Thumb: the drag geometry is fixed at grab time in screen coordinates, and the track position
    // starts at the current position.
    GetThumbGeometry(*bar, rect, m.ThumbLength, m.ThumbStart);
    m.DragRect = rect;
    ThumbTracking = true;
    bar->Info.nTrackPos = bar->Info.nPos;
    // For example, a click at y 140 on a thumb starting at 130 grabs it 10 pixels down, and
    // DragThumb keeps that offset.
    m.GrabOffset = (kind == SB_HORZ ? pt.x : pt.y) - m.ThumbStart;
    // During the drag, positions are kept relative to nMin, and nMin is added back whenever one is
    // sent.
    m.PositionBase = bar->Info.nMin;
    m.LastThumbPos = bar->Info.nPos - bar->Info.nMin;
    m.PressedShown = spThumb;
    SetCapture(Wnd);
    // As the system's bar does, the drag opens with the position it starts at.
    SendWithScrollingFlag(*this, m.ScrollMessage, SB_THUMBTRACK, bar->Info.nPos);
    // The bar is drawn at once with the thumb under the cursor.
    DragThumb(kind, pt);
    message.Result = 0;
    return;
  }
  // A hit on no part, for instance inside an inset, is not a press, and the click goes to the old
  // procedure.
  m.PressedPart = spNone;
  m.PressedKind = -1;
  m.ScrollMessage = 0;
  m.PressWnd = nullptr;
  message.Result = CallOldProc(message);
}

void TacScrollWnd::DragThumb(int kind, POINT screenPoint) {
  TScrollMouse& m = Mouse();
  TacScrollBar* bar = BarOfKind(*this, kind);
  if (bar == nullptr) return;
  const bool vertical = kind == SB_VERT;
  // The track is the drag rect less one arrow length at each end.
  const int arrow = GetBarMetric(*bar, 0, false);
  const int trackStart = (vertical ? m.DragRect.top : m.DragRect.left) + arrow;
  const int trackEnd = (vertical ? m.DragRect.bottom : m.DragRect.right) - arrow;
  const int mouse = vertical ? screenPoint.y : screenPoint.x;
  // c is the thumb's new start on screen, which DragThumbStart derives from the mouse, the grab
  // offset, the track ends and the thumb length.
  const int c = DragThumbStart(mouse, m.GrabOffset, trackStart, trackEnd, m.ThumbLength);

  // The bar with the thumb where the mouse holds it.
  RECT rect{};
  GetScrollBarRect(*this, kind, Wnd, rect);
  rect = ToWindowCoords(Wnd, rect);
  // Painted here directly, because PaintBar refuses to paint while ThumbTracking is set; every
  // part is normal and the thumb is in state 2.
  if (SkinManager != nullptr && rect.right - rect.left > 1 && rect.bottom - rect.top > 1 &&
      SkinManager->IsValidSectionIndex(SkinManager->FindSectionIndex(vertical ? "SCROLLBAR1V" : "SCROLLBAR1H"))) {
    Bitmap32 image = NewBitmap32(rect.right - rect.left, rect.bottom - rect.top);
    TBackgroundQuery query;
    FillWithBackground(image, WindowBackground(*this, query, rect.left, rect.top));
    // The image is bar-local, so the thumb start moves from screen coordinates to the bar's
    // origin. For example, c 230 on a bar whose top is at 200 draws the thumb at 30.
    const int barOrigin = vertical ? m.DragRect.top : m.DragRect.left;
    ComposeBar(vertical, image, *SkinManager, arrow, c - barOrigin, m.ThumbLength, 0, 0, 0, 0, 2);
    if (HDC dc = GetWindowDC(Wnd)) {
      DrawToDC(dc, rect.left, rect.top, image);
      ReleaseDC(Wnd, dc);
    }
  }

  // The position comes from the thumb's offset in the track. A message goes out only when the
  // position changes, so small moves within one position unit stay silent.
  const int position = DragThumbPosition(RangeOf(bar->Info), c - trackStart, trackEnd - trackStart, m.ThumbLength);
  if (position != m.LastThumbPos) {
    bar->Info.nTrackPos = position + m.PositionBase;
    m.LastThumbPos = position;
    SendWithScrollingFlag(*this, m.ScrollMessage, SB_THUMBTRACK, position + m.PositionBase);
  }
}

void TacScrollWnd::MouseMoveWithPress(TMessage& message) {
  TScrollMouse& m = Mouse();
  if (m.PressWnd != Wnd || m.PressedPart == spNone) {
    message.Result = CallOldProc(message);
    return;
  }
  // WM_MOUSEMOVE carries client coordinates, received through the capture set in Press; they are
  // moved to the screen, where the bar geometry lives.
  POINT pt{PointX(message.LParam), PointY(message.LParam)};
  ClientToScreen(Wnd, &pt);
  if (ThumbTracking) {
    DragThumb(m.PressedKind, pt);
    message.Result = 0;
    return;
  }
  FollowPress(pt);
  message.Result = 0;
}

void TacScrollWnd::FollowPress(POINT screenPoint) {
  TScrollMouse& m = Mouse();
  TacScrollBar* bar = BarOfKind(*this, m.PressedKind);
  if (bar == nullptr) return;
  RECT rect{};
  GetScrollBarRect(*this, m.PressedKind, Wnd, rect);
  rect = BarInsetRect(*bar, rect);
  bar->ReadInfo();
  const int under = HitTestScrollBar(*bar, Wnd, rect, screenPoint.y, screenPoint.x);
  // The pressed part looks pressed only while the cursor is over it. Moving off shows it released,
  // moving back presses it again, and only a change repaints.
  const int shown = under == m.PressedPart ? m.PressedPart : spNone;
  if (shown != m.PressedShown) {
    m.PressedShown = shown;
    RepaintBar(*this, m.PressedKind, shown);
  }
}

void TacScrollWnd::Release(TMessage& message) {
  // A press of this window's bars ends as every press ends (the window hears
  // the scroll's end); the button's release goes on to the control, except
  // to the image viewers that take it for a click of their own and to a
  // drop-down list, which would take it for a choice.
  if (!EndPress(true)) {
    message.Result = CallOldProc(message);
    return;
  }
  message.Result = 0;
  // The hosting control's class name decides. A window with no hosting control swallows the
  // release only when it keeps its capture after a press.
  if (TControl* control = SkinData != nullptr ? SkinData->HostControl : nullptr) {
    const std::string name = control->ClassName();
    if (name == "TImageEnView" || name == "TImageEnVect") return;
  } else if (KeepsCaptureAfterPress()) {
    return;
  }
  message.Result = CallOldProc(message);
}

void TacScrollWnd::Timer(TMessage& message) {
  TScrollMouse& m = Mouse();
  switch (message.WParam) {
    case kHoverTimer: HoverTick(); break;
    // The delay has passed, so the one-shot delay timer gives way to the periodic repeat timer if
    // the press still stands.
    case kRepeatDelayTimer:
      KillTimer(Wnd, kRepeatDelayTimer);
      if (m.PressWnd == Wnd && m.PressedPart != spNone)
        m.RepeatTimer = SetTimer(Wnd, kRepeatTimer, kRepeatPeriod, nullptr);
      else
        m.RepeatTimer = 0;
      break;
    case kRepeatTimer: {
      if (m.PressWnd != Wnd || m.PressedPart == spNone || ThumbTracking) {
        // A press that ended without us seeing it: the timer goes too.
        KillTimer(Wnd, kRepeatTimer);
        break;
      }
      // Each repeat first checks where the cursor is, so a held track press sends no steps while
      // the cursor is off the pressed part and resumes when it returns.
      POINT pt{};
      GetCursorPos(&pt);
      FollowPress(pt);
      if (m.PressedShown != spNone) SendWithScrollingFlag(*this, m.ScrollMessage, m.PressedShown, 0);
      break;
    }
    default:
      // The control's own timer (an edit or list scrolling a drag selection
      // while the mouse stands still): the bars follow what it scrolled.
      message.Result = CallOldProc(message);
      if (!Unhooked && !TimerScrolling && !ThumbTracking) UpdateScrollInfo(true);
      return;
  }
  message.Result = 0;
  // After a hover or repeat tick, the bars are reread from the window and repainted, unless a send
  // is in progress or the thumb is being dragged.
  if (!TimerScrolling && !ThumbTracking) UpdateScrollInfo(true);
}

void LoadScrollBarLibraries() {
  TScrollLibraries& libraries = Libraries();
  if (libraries.Loaded) return;
  libraries.Loaded = true;
  // LoadLibraryW adds a reference to each library; ReleaseScrollBarLibraries gives these
  // references back.
  libraries.User = LoadLibraryW(L"user32.dll");
  libraries.Comctl = LoadLibraryW(L"comctl32.dll");
  TScrollSystem& s = libraries.System;
  s.GetBarInfo = ResolveProc<TScrollSystem::GetScrollBarInfoProc>(libraries.User, "GetScrollBarInfo");
  s.UninitializeFlatSB = ResolveProc<TScrollSystem::FlatSBProc>(libraries.Comctl, "UninitializeFlatSB");
  s.InitializeFlatSB = ResolveProc<TScrollSystem::FlatSBProc>(libraries.Comctl, "InitializeFlatSB");
  s.ArrowSize = GetSystemMetrics(SM_CXHSCROLL);
}

void ReleaseScrollBarLibraries() {
  TScrollLibraries& libraries = Libraries();
  for (HMODULE* module : {&libraries.User, &libraries.Comctl}) {
    if (*module != nullptr) FreeLibrary(*module);
    *module = nullptr;
  }
  // No function of a released library stays callable.
  libraries = TScrollLibraries{};
}

bool ScrollBarLibrariesLoaded() {
  const TScrollLibraries& libraries = Libraries();
  // Unlike Loaded, this is true only when a library handle is held, so a load that found neither
  // library counts as not loaded.
  return libraries.User != nullptr || libraries.Comctl != nullptr;
}

namespace {

// Whether the skin state is a frame adapter's whose frame is laying out its
// controls just now.
bool FrameAdapterAligning(const TsCommonData& data) {
  auto* frame = dynamic_cast<TFrame*>(data.HostControl);
  if (frame == nullptr || (frame->ControlState() & csAligning) == 0) return false;
  // True only when one of the frame's components is a frame adapter whose skin data is this very
  // object, compared by address.
  for (int i = 0; i < frame->ComponentCount(); ++i)
    if (auto* adapter = dynamic_cast<TsFrameAdapter*>(frame->Components(i));
        adapter != nullptr && adapter->SkinData.get() == &data)
      return true;
  return false;
}

}  // namespace

bool TacScrollWnd::ScrollCommand(TMessage& message) {
  const bool own = reinterpret_cast<const TsSkinManager*>(message.LParam) == SkinManager;  // compared, never read
  // The skin command sits in the high word of wParam. A false return lets HandleMessage go on
  // treating the message as ordinary.
  switch (HIWORD(message.WParam)) {
    case SkinCmdSetNewSkin:
      // The window behind the bars (a form, a frame) hears of the new skin
      // too, and passes it on to its controls.
      if (!own) return false;
      SkinData->UpdateSkinIndexes();
      SkinData->BackgroundChanged = true;
      break;
    case SkinCmdRepaintAfterUpdate:
      if (SkinData->PaintLocked) {
        // A frame laying out its controls repaints once it is done.
        if (FrameAdapterAligning(*SkinData)) return true;
        // Painting is unlocked, then locked again if the skin data still reports updating. Only a
        // real unlock redraws the window, its frame and all its children.
        SkinData->PaintLocked = false;
        SkinData->PaintLocked = SkinData->IsUpdating();
        if (!SkinData->PaintLocked)
          RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
      }
      break;
    // A low word of 1 locks painting; any other value unlocks it.
    case SkinCmdSetUpdating: SkinData->PaintLocked = LOWORD(message.WParam) == 1; break;
    case SkinCmdGetBackground:
      // The window's own answer first; else the skin state's, which asks
      // the window's parent when the section lets it show through.
      message.Result = CallOldProc(message);
      // The skin state fills the query only when it is a live query of kind 0.
      if (TBackgroundQuery* query = LiveBackgroundQuery(message.LParam); query != nullptr && query->Kind == 0)
        SkinData->FillBackgroundInfo(*query, 0, Wnd);
      return true;
    default: return false;
  }
  message.Result = CallOldProc(message);
  return true;
}

// Routes this handler's three own timers to Timer and reports whether the id was one of them; any
// other timer is left to the caller.
bool TacScrollWnd::ScrollBarTimer(TMessage& message) {
  if (message.WParam != kHoverTimer && message.WParam != kRepeatDelayTimer && message.WParam != kRepeatTimer)
    return false;
  Timer(message);
  return true;
}

void TacScrollWnd::HandleMessage(TMessage& message) {
  switch (message.Msg) {
    // Destruction clears the press and hover before the base handler runs, so no timer or shared
    // mouse state refers to the window afterwards.
    case WM_DESTROY:
    case WM_NCDESTROY:
      EndPress(false);
      EndHover();
      TacMainWnd::HandleMessage(message);
      return;
    // WM_UPDATEUISTATE is dropped, reaching neither the base handler nor the old procedure.
    case WM_UPDATEUISTATE: return;
    case CM_RECREATEWND:
      // A hidden combo box is not made again under its handler.
      if (!IsWindowVisible(Wnd) && SkinData != nullptr &&
          dynamic_cast<TCustomComboBox*>(SkinData->HostControl) != nullptr)
        return;
      break;
    default: break;
  }
  // Without an active skin, a hooked window behaves as its base handler makes it, and all the
  // scroll handling below is skipped.
  if (Unhooked || SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active() || !SkinData->Skinned()) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  // A zero SkinMessage() never matches, so message 0 is never taken for a skin command.
  if (message.Msg == SkinMessage() && SkinMessage() != 0 && ScrollCommand(message)) return;
  switch (message.Msg) {
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
      // The style changes caused when NcCalcSize strips the scroll styles are swallowed here.
      if (PreventStyleChange) {
        message.Result = 0;
        return;
      }
      // Turning WS_EX_LEFTSCROLLBAR on or off moves the vertical bar to the other side.
      if (message.Msg == WM_STYLECHANGED && LONG_PTR(message.WParam) == GWL_EXSTYLE && message.LParam != 0)
        LeftScrollBar = (reinterpret_cast<const STYLESTRUCT*>(message.LParam)->styleNew & WS_EX_LEFTSCROLLBAR) != 0;
      break;
    case WM_NCCALCSIZE: NcCalcSize(message); return;
    case WM_NCHITTEST: message.Result = NcHitTest(message); return;
    case WM_NCPAINT:
      // The procedure below paints the frame first; the bars go over it.
      message.Result = CallOldProc(message);
      // No bar painting while the skin updates or while a scroll request is being sent.
      if (IsWindowVisible(Wnd) && !SkinData->IsUpdating() && !TimerScrolling)
        PaintNonClientScrollBars(this, Wnd, nullptr, -1);
      return;
    case WM_NCMOUSEMOVE: NcMouseMove(message); return;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // Only presses on the bars are taken; other frame clicks go on.
      if (message.WParam == HTHSCROLL || message.WParam == HTVSCROLL) {
        Press(message);
        return;
      }
      break;
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      // Right and middle buttons on a bar are swallowed, so neither the old procedure nor the base
      // handler acts on them.
      if (message.WParam == HTHSCROLL || message.WParam == HTVSCROLL) {
        message.Result = 0;
        return;
      }
      break;
    case WM_SYSCOMMAND:
      // The system's own tracking of its bars never starts.
      if ((message.WParam & 0xFFF0) == SC_VSCROLL || (message.WParam & 0xFFF0) == SC_HSCROLL) {
        message.Result = 0;
        return;
      }
      break;
    case WM_TIMER: Timer(message); return;
    case WM_MOUSEMOVE: MouseMoveWithPress(message); return;
    case WM_LBUTTONUP: Release(message); return;
    case WM_CANCELMODE:
      // A press ends like a release that was cancelled: the timers stop and
      // the window hears the end of the scroll.
      EndPress(true);
      if (GetCapture() == Wnd) ReleaseCapture();
      break;
    case WM_CAPTURECHANGED:
      // Capture passing to another window ends the press; a notice that names this window is the
      // capture moving to itself.
      if (reinterpret_cast<HWND>(message.LParam) != Wnd) EndPress(true);
      break;
    case CM_UIACTIVATE:
      // The frame is computed again at the size the handler knew.
      message.Result = CallOldProc(message);
      // The frame is recomputed only when the old procedure returned 0 and a size is known.
      if (message.Result == 0 && WindowSize.cx != 0)
        SetWindowPos(Wnd, nullptr, 0, 0, WindowSize.cx, WindowSize.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER |
                         SWP_NOSENDCHANGING);
      return;
    default: break;
  }
  TacMainWnd::HandleMessage(message);
  switch (message.Msg) {
    // After the base handler has scrolled by wheel or the focus has changed, the bars are reread
    // and repainted.
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case CM_MOUSEWHEEL:
      if (!TimerScrolling) UpdateScrollInfo(true);
      break;
    case CM_FOCUSCHANGED: UpdateScrollInfo(true); break;
    default: break;
  }
}

void TacScrollWnd::UpdateScrollInfo(bool repaint) {
  // Needs a visible window and both bars, and reads nothing while the skin updates.
  // AnimationInProgress suppresses only the repaint, so the info is still refreshed.
  if (Wnd == nullptr || !IsWindowVisible(Wnd) || !HBar || !VBar) return;
  if (SkinData != nullptr && SkinData->IsUpdating()) return;
  HBar->ReadInfo();
  VBar->ReadInfo();
  if (repaint && !AnimationInProgress) PaintNonClientScrollBars(this, Wnd, nullptr, -1);
}

// ---- Set-up and removal

void AttachScrollHook(TacScrollWnd& handler, HWND window, bool redrawFrame) {
  handler.TimerScrolling = false;
  handler.Wnd = window;
  // Both bars are always created, whatever the styles ask for; whether each is shown is decided
  // later in NcCalcSize.
  handler.HBar = std::make_unique<TacScrollBar>(&handler, SB_HORZ);
  handler.VBar = std::make_unique<TacScrollBar>(&handler, SB_VERT);
  handler.HBar->ReadInfo();
  handler.VBar->ReadInfo();
  handler.LeftScrollBar = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  handler.HBar->StyleFlags = (style & WS_HSCROLL) != 0 ? 8 : 0;
  handler.VBar->StyleFlags = (style & WS_VSCROLL) != 0 ? 8 : 0;
  handler.PreventStyleChange = false;
  // The hook must be attached before SetMinThumbSize, which finds the handler through it. A which
  // of 3 sets the minimum for both bars to the default of 10.
  AttachMessageHook(handler, window);
  SetMinThumbSize(window, 3, DefaultMinThumbSize());
  if (redrawFrame) RedrawWindowFrame(window, true);
}

void DetachScrollHook(HWND window, bool freeHandler, bool redrawFrame, TacScrollWnd*& handler) {
  if (handler == nullptr) return;
  handler->EndPress(false);
  handler->EndHover();
  // DetachMessageHook takes a base-class pointer. With freeHandler, the caller's pointer is
  // cleared afterwards.
  TacMainWnd* base = handler;
  DetachMessageHook(window, freeHandler, redrawFrame, base);
  if (freeHandler) handler = nullptr;
}

namespace {

// A control's handler made (by make) while the control is skinned, made
// again once it was unhooked, freed when the skin goes; not while the control
// loads or goes. With flatBars the system's flat scroll bars are taken off
// the control while the skin paints its bars and put back after.
void RefreshHandler(TsCommonData& data, TacScrollWnd*& handler, bool flatBars,
                    TacScrollWnd* (*make)(TWinControl&, TsCommonData&)) {
  auto* control = dynamic_cast<TWinControl*>(data.HostControl);
  // Nothing changes while the control is loading, being destroyed or at design time.
  if (control == nullptr || (control->ComponentState() & (csLoading | csDestroying | csDesigning)) != 0)
    return;
  if (data.Skinned()) {
    if (flatBars && System().UninitializeFlatSB != nullptr && control->HandleAllocated())
      System().UninitializeFlatSB(control->Handle());
    // A handler whose hook was removed is discarded, and a fresh one is made.
    if (handler != nullptr && handler->Unhooked) {
      delete handler;
      handler = nullptr;
    }
    if (handler == nullptr) handler = make(*control, data);
  } else {
    TacScrollWnd* doomed = handler;
    handler = nullptr;
    delete doomed;
    if (flatBars && System().InitializeFlatSB != nullptr && control->HandleAllocated())
      System().InitializeFlatSB(control->Handle());
  }
}

}  // namespace

void RefreshScrollHandler(TsCommonData& data, TacScrollWnd*& handler) {
  RefreshHandler(data, handler, true, [](TWinControl& control, TsCommonData& skinData) -> TacScrollWnd* {
    return TacMainWnd::Create<TacScrollWnd>(control.Handle(), &skinData, skinData.GetSkinManager(),
                                            skinData.SkinSection(), true);
  });
}

void RegisterFormScrollBars() {
  LoadScrollBarLibraries();
  TFormScrollBars& bars = FormScrollBars();
  // Fills the form-level table of callbacks, through which form code reaches its scroll handlers.
  bars.Create = [](HWND window, TsCommonData& data) -> TacScrollWnd* {
    return TacMainWnd::Create<TacScrollWnd>(window, &data, data.GetSkinManager(), data.SkinSection(), true);
  };
  bars.Free = [](TacScrollWnd*& handler, bool redrawFrame) {
    if (handler == nullptr) return;
    // A live, hooked window is detached with a frame redraw; otherwise the handler is simply
    // deleted. Either way, the caller's pointer ends up null.
    if (redrawFrame && !handler->Unhooked && IsWindow(handler->Wnd)) {
      DetachScrollHook(handler->Wnd, true, true, handler);
    } else {
      TacScrollWnd* doomed = handler;
      handler = nullptr;
      delete doomed;
    }
    handler = nullptr;
  };
  bars.Unhooked = [](const TacScrollWnd& handler) { return handler.Unhooked; };
  bars.UpdateScrollInfo = [](TacScrollWnd& handler, bool repaint) { handler.UpdateScrollInfo(repaint); };
  // cx is the width of a shown vertical bar and cy the height of a shown horizontal bar; a hidden
  // bar gives zero.
  bars.ShownBars = [](const TacScrollWnd& handler) {
    SIZE shown{0, 0};
    if (handler.VBar && handler.VBar->Shown) shown.cx = GetBarMetric(*handler.VBar, 1, false);
    if (handler.HBar && handler.HBar->Shown) shown.cy = GetBarMetric(*handler.HBar, 1, false);
    return shown;
  };
  bars.BothBarRects = [](const TacScrollWnd& handler, RECT& horizontal, RECT& vertical) {
    // Fills both rects only when both bars are shown; otherwise it returns false and leaves the
    // rects untouched.
    if (!handler.HBar || !handler.VBar || !handler.HBar->Shown || !handler.VBar->Shown) return false;
    GetHScrollBarRect(handler, handler.Wnd, horizontal);
    GetVScrollBarRect(handler, handler.Wnd, vertical);
    return true;
  };
  bars.FlatBars = [](HWND window, bool on) {
    const auto proc = on ? System().InitializeFlatSB : System().UninitializeFlatSB;
    if (proc != nullptr && window != nullptr) proc(window);
  };
}

void RefreshEditHandler(TsCommonData& data, TacScrollWnd*& handler) {
  // Edits get their handler from MakeEditWnd and keep any flat bars as they are; a result that is
  // not a scroll handler becomes nullptr.
  RefreshHandler(data, handler, false, [](TWinControl& control, TsCommonData& skinData) {
    return dynamic_cast<TacScrollWnd*>(
        MakeEditWnd(control.Handle(), &skinData, skinData.GetSkinManager(), skinData.SkinSection()));
  });
}

// ---- Geometry and state

int GetBarMetric(const TacScrollBar& bar, int which, bool /*useSkin*/) {
  // A which of 1 means the bar's thickness: its setting over the system width of a vertical bar or
  // height of a horizontal one. Any other value means the arrow length. useSkin is ignored.
  if (which == 1)
    return BarMetricFromSetting(bar.Thickness, GetSystemMetrics(Vertical(bar) ? SM_CXVSCROLL : SM_CYHSCROLL));
  // One arrow length for painting, hit testing and dragging.
  return ArrowLengthFromSetting(bar.ArrowLength, System().ArrowSize, SkinArrowExtent(bar));
}

void GetHScrollBarRect(const TacScrollWnd& handler, HWND window, RECT& rect) {
  rect = ToRect(HScrollBarRect(FrameOf(handler, window)));
}

void GetVScrollBarRect(const TacScrollWnd& handler, HWND window, RECT& rect) {
  rect = ToRect(VScrollBarRect(FrameOf(handler, window)));
}

void GetScrollBarRect(const TacScrollWnd& handler, int kind, HWND window, RECT& rect) {
  if (kind == SB_HORZ)
    GetHScrollBarRect(handler, window, rect);
  else
    GetVScrollBarRect(handler, window, rect);
}

void GetThumbGeometry(const TacScrollBar& bar, const RECT& rect, int& length, int& start) {
  // Returns the thumb's start in rect's coordinates and its length, honouring the bar's minimum
  // thumb length.
  const ThumbPlace thumb = ThumbGeometry(RangeOf(bar.Info), BarStart(bar, rect), BarLength(bar, rect),
                                         GetBarMetric(bar, 0, false), bar.MinThumbLength);
  length = thumb.Length;
  start = thumb.Start;
}

int HitTestH(const TacScrollBar& bar, HWND /*window*/, const RECT& rect, int y, int x) {
  // A point off the bar across its thickness is spNone; along the bar, HitTestAlong chooses
  // between arrows, track halves and thumb. HitTestV does the same with the axes swapped.
  if (y < rect.top || y >= rect.bottom) return spNone;
  return HitTestAlong(RangeOf(bar.Info), rect.left, rect.right - rect.left, GetBarMetric(bar, 0, false),
                      bar.MinThumbLength, x);
}

int HitTestV(const TacScrollBar& bar, HWND /*window*/, const RECT& rect, int y, int x) {
  if (x < rect.left || x >= rect.right) return spNone;
  return HitTestAlong(RangeOf(bar.Info), rect.top, rect.bottom - rect.top, GetBarMetric(bar, 0, false),
                      bar.MinThumbLength, y);
}

int HitTestScrollBar(const TacScrollBar& bar, HWND window, const RECT& rect, int y, int x) {
  return Vertical(bar) ? HitTestV(bar, window, rect, y, x) : HitTestH(bar, window, rect, y, x);
}

bool IsScrollBarEnabled(const TacScrollBar& bar) {
  HWND window = bar.Window();
  if (window == nullptr) return false;
  // GetScrollBarInfo's first state entry describes the whole bar, and unavailable means disabled.
  // A failing call also counts as disabled.
  if (System().GetBarInfo != nullptr) {
    SCROLLBARINFO info{};
    info.cbSize = sizeof(info);
    if (!System().GetBarInfo(window, Vertical(bar) ? OBJID_VSCROLL : OBJID_HSCROLL, &info)) return false;
    return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
  }
  // Without that function, a bar counts as enabled whenever its style is set.
  return (GetWindowLongPtrW(window, GWL_STYLE) & (Vertical(bar) ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

bool SetMinThumbSize(HWND window, int which, int value) {
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(window));
  if (handler == nullptr) return false;
  // A which of 0 sets the horizontal bar, 1 the vertical, and 3 both. The result is false only
  // when the window has no scroll handler.
  if ((which == 0 || which == 3) && handler->HBar) handler->HBar->MinThumbLength = value;
  if ((which == 1 || which == 3) && handler->VBar) handler->VBar->MinThumbLength = value;
  return true;
}

int DefaultMinThumbSize() { return 10; }

TacScrollBar* GetScrollBarOfWindow(HWND window, int kind) {
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(window));
  if (handler == nullptr) return nullptr;
  return BarOfKind(*handler, kind);
}

// ---- Painting

void PaintNonClientScrollBars(TacScrollWnd* handler, HWND window, HDC dc, int thumbPosition) {
  if (handler == nullptr || window == nullptr) return;
  if (TsCommonData* data = handler->SkinData) {
    // No painting while updating, while the control is being created, or when neither the window
    // nor its control is showing.
    if (data->IsUpdating()) return;
    if (TControl* control = data->HostControl) {
      if ((control->ControlState() & csCreating) != 0) return;
      if (!IsWindowVisible(window) && !control->Showing()) return;
    }
    // A changed background first has the window rebuild its paint cache, so the bars compose over
    // the current background.
    if (data->BackgroundChanged) SendSkinCommandToWnd(window, SkinCmdPaintCache, 0);
  }
  // With no DC given, the window DC is taken here and released at the end; if none can be had,
  // nothing is painted.
  HDC target = dc != nullptr ? dc : GetWindowDC(window);
  if (target == nullptr) return;
  const TScrollMouse& m = Mouse();
  RECT r{};
  if (handler->HBar && handler->HBar->Shown) {
    GetHScrollBarRect(*handler, window, r);
    // The pressed look comes from the shared press, and only for the bar of that kind.
    PaintScrollBarH(*handler->HBar, window, target, thumbPosition, m.PressedKind == SB_HORZ ? m.PressedShown : spNone,
                    ToWindowCoords(window, BarInsetRect(*handler->HBar, r)));
  }
  if (handler->VBar && handler->VBar->Shown) {
    GetVScrollBarRect(*handler, window, r);
    PaintScrollBarV(*handler->VBar, window, target, thumbPosition, m.PressedKind == SB_VERT ? m.PressedShown : spNone,
                    ToWindowCoords(window, BarInsetRect(*handler->VBar, r)));
  }
  if (handler->HBar && handler->VBar && handler->HBar->Shown && handler->VBar->Shown) {
    RECT w{};
    GetWindowRect(window, &w);
    // The corner box in window coordinates is filled with the background and, when the grip shows,
    // the skin's grip image at its bottom-right.
    PixelRect box = ScrollCornerBox(FrameOf(*handler, window)).Offset(-w.left, -w.top);
    if (!box.IsEmpty()) {
      Bitmap32 image = NewBitmap32(box.Width(), box.Height());
      TBackgroundQuery query;
      FillWithBackground(image, WindowBackground(*handler, query, box.Left, box.Top));
      TsSkinManager* manager = handler->SkinManager;
      if (manager != nullptr && handler->ShowsSizeGrip()) {
        const int grip = manager->FindMaskIndexByName("GLOBALINFO", "GRIPIMAGE");
        if (manager->IsValidMaskIndex(grip)) {
          const TsMaskData& mask = manager->MaskTable()[size_t(grip)];
          const int gw = MaskImageWidth(mask);
          const int gh = MaskImageHeight(mask);
          // The grip's bottom-right corner meets the box's; for example, a 13x13 grip in a 17x17
          // box goes at 4,4.
          PaintMaskStateFrame(image, box.Width() - gw, box.Height() - gh, 0, MakeCacheInfo(&image, 0, 0), mask, 1);
        }
      }
      DrawToDC(target, box.Left, box.Top, image);
    }
  }
  if (dc == nullptr) ReleaseDC(window, target);
}

namespace {

bool PaintBar(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect) {
  TacScrollWnd* owner = bar.Owner;
  const bool vertical = Vertical(bar);
  // Refuses during a thumb drag, since DragThumb paints then, and for a hidden bar; false tells
  // the caller that nothing was drawn.
  if (owner == nullptr || owner->ThumbTracking || !bar.Shown) return false;
  if (vertical && owner->TimerScrolling) return false;
  TsSkinManager* manager = owner->SkinManager;
  if (manager == nullptr || !manager->IsValidSectionIndex(manager->FindSectionIndex(vertical ? "SCROLLBAR1V" : "SCROLLBAR1H")))
    return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Under 2 pixels in either direction there is nothing to paint.
  if (width < 2 || height < 2) return false;
  bar.ReadInfo();
  const int arrow = GetBarMetric(bar, 0, true);
  const int length = vertical ? height : width;
  if (length <= 0) return false;
  bool enabled = IsScrollBarEnabled(bar);
  if (owner->SkinData != nullptr && owner->SkinData->HostControl != nullptr)
    enabled = enabled && owner->SkinData->HostControl->Enabled();

  const TScrollMouse& m = Mouse();
  const bool hoverWindow = m.HoverWnd == window;
  // Hover and press looks belong to the window that holds the hover; any other window paints every
  // part normal.
  if (!hoverWindow) pressedPart = spNone;
  const bool hoverHere = hoverWindow && m.HoverKind == bar.Kind && enabled;
  // States are 0 normal, 1 hot and 2 pressed. A pressed arrow shows pressed even where the hover
  // would make it hot.
  auto arrowState = [&](int part) {
    if (!hoverWindow) return 0;
    if (pressedPart == part) return 2;
    return hoverHere && m.HoverPart == part ? 1 : 0;
  };
  // The thumb is placed in bar-local coordinates starting at 0, matching the bar image.
  const ThumbPlace thumb = ThumbGeometry(RangeOf(bar.Info), 0, length, arrow, bar.MinThumbLength);
  // A thumbPosition other than -1 overrides the computed start. A disabled bar, or one whose thumb
  // is not drawn, gets no thumb.
  int thumbStart = thumbPosition != -1 ? thumbPosition : thumb.Start;
  if (!enabled || !ThumbDrawn(RangeOf(bar.Info), length, arrow, bar.MinThumbLength)) thumbStart = -1;

  Bitmap32 image = NewBitmap32(width, height);
  TBackgroundQuery query;
  // One background reference serves both the fill and, for a disabled bar, the fade.
  const TParentCacheRef background = WindowBackground(*owner, query, rect.left, rect.top);
  FillWithBackground(image, background);
  ComposeBar(vertical, image, *manager, arrow, thumbStart, thumb.Length, pressedPart == spPageBefore ? 2 : 0,
             pressedPart == spPageAfter ? 2 : 0, arrowState(spFirstArrow), arrowState(spSecondArrow),
             hoverHere && m.HoverPart == spThumb ? 1 : 0);
  if (!enabled) {
    // Faded toward what lies behind the bar.
    if (background.Bitmap != nullptr) {
      Bitmap32 behind = NewBitmap32(width, height);
      FillWithBackground(behind, background);
      // The finished bar is blended at 0.4 with a fresh copy of the background.
      BlendRectExceptKey(image, 0, 0, ColorToPixel(KeyColor), 0.4, behind.Bounds(), behind);
    } else {
      PaintRoundedShadow(image, image.Bounds(), 60, 0, 0, ResolveColor(background.FillColor == KeyColor
                                                                           ? TColor(0xFF000000 | COLOR_BTNFACE)
                                                                           : background.FillColor));
    }
  }
  DrawToDC(dc, rect.left, rect.top, image);
  return true;
}

}  // namespace

// The three entry points share one painter, which tells the orientation from the bar's kind.
bool PaintScrollBarH(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect) {
  return PaintBar(bar, window, dc, thumbPosition, pressedPart, rect);
}

bool PaintScrollBarV(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect) {
  return PaintBar(bar, window, dc, thumbPosition, pressedPart, rect);
}

bool PaintScrollBar(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect) {
  return PaintBar(bar, window, dc, thumbPosition, pressedPart, rect);
}

namespace {

void PaintNamed(const char* section, const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager,
                int glyphBox) {
  PaintElement(section, ToPixel(rect), state, barImage, manager, glyphBox);
}

}  // namespace

void PaintSliderH(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLSLIDERH", rect, state, barImage, manager, 0);
}
void PaintSliderV(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLSLIDERV", rect, state, barImage, manager, 0);
}
void PaintArrowUp(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLBTNTOP", rect, state, barImage, manager, 1);
}
void PaintArrowDown(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLBTNBOTTOM", rect, state, barImage, manager, 2);
}
void PaintArrowLeft(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLBTNLEFT", rect, state, barImage, manager, 3);
}
void PaintArrowRight(const RECT& rect, int state, Bitmap32& barImage, TsSkinManager& manager) {
  PaintNamed("SCROLLBTNRIGHT", rect, state, barImage, manager, 4);
}

void PaintCenteredGlyph(Bitmap32& image, int maskIndex, int state, const RECT& rect, TsSkinManager& manager) {
  if (!manager.IsValidMaskIndex(maskIndex)) return;
  const TsMaskData& mask = manager.MaskTable()[size_t(maskIndex)];
  // A mask with no images paints nothing.
  if (mask.ImageCount <= 0) return;
  const int width = mask.MaskRect.Width() / mask.ImageCount;
  const int height = mask.MaskRect.Height() / std::max(1, mask.MaskType + 1);
  // Centred in rect by one frame's size; for example, a 17x20 rect and an 8x4 frame give x = left
  // + 4 and y = top + 8.
  const int x = rect.left + (rect.right - rect.left - width) / 2;
  const int y = rect.top + (rect.bottom - rect.top - height) / 2;
  // The state is capped at the last image, so a state beyond the mask's images shows its last one.
  PaintMaskStateFrame(image, x, y, std::min<int>(state, mask.ImageCount - 1), MakeCacheInfo(&image, 0, 0), mask, 1);
}

// ---- Requests

LRESULT SendScrollRequest(HWND window, UINT message, int code, int position) {
  // The lock and unlock commands carry the message in the high word and the code in the low word.
  const LPARAM command = LPARAM((message << 16) | unsigned(code & 0xFFFF));
  // The high word holds what fits of the position, as the system's bar sends
  // it: a position above 0xFFFF as 0xFFFF, one below 0 as its low word (read
  // back as a signed word it is the position).
  const unsigned word = position < 0 ? unsigned(position) & 0xFFFF : std::min<unsigned>(unsigned(position), 0xFFFF);
  // For example, a position of 70000 is sent as 0xFFFF and -3 as 0xFFFD.
  const WPARAM wParam = (WPARAM(word) << 16) | WPARAM(code & 0xFFFF);
  // A window that answers the lock with 1 also gets the full position in lParam; any other window
  // gets 0 there.
  if (SendSkinCommandToWnd(window, SkinCmdLockRedraw, command) == 1) {
    SendMessageW(window, message, wParam, LPARAM(position));
  } else {
    const int kind = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
    if (code == SB_THUMBTRACK) {
      // The position follows the thumb, so that a window that reads it while
      // the thumb moves finds where the thumb stands.
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_POS;
      info.nPos = position;
      SetScrollInfo(window, kind, &info, FALSE);
    }
    SendMessageW(window, message, wParam, 0);
  }
  // The answer to the unlock is what the call returns.
  return SendSkinCommandToWnd(window, SkinCmdUnlockRedraw, command);
}

// ---- Shared services

void PassToChildren(TControl* ownerControl, HWND window, const TMessage& message) {
  // A windowed control passes the message through its list of controls; anything else sends it to
  // its child windows.
  if (auto* container = dynamic_cast<TWinControl*>(ownerControl))
    BroadcastToControls(*container, message);
  else
    BroadcastToChildWindows(window, message);
}

bool HasStateImages(const TsCommonData* data) {
  if (data == nullptr) return false;
  const TsSkinManager* manager = data->GetSkinManager();
  if (manager == nullptr || data->SectionIndex < 0 || data->BorderMaskIndex < 0) return false;
  if (!manager->IsValidSectionIndex(data->SectionIndex) || !manager->IsValidMaskIndex(data->BorderMaskIndex))
    return false;
  // More than one border-mask image, or more than one section state, is what PrepareHandlerCache
  // needs before it paints the hot state.
  return manager->MaskTable()[size_t(data->BorderMaskIndex)].ImageCount > 1 ||
         manager->SectionTable()[size_t(data->SectionIndex)].States > 1;
}

void SetColorProperty(TObject* control, const std::string& propertyName, TColor value) {
  if (control != nullptr && HasProperty(*control, propertyName)) SetOrdProperty(*control, propertyName, value);
}

TColor GetColorProperty(TObject* control, const std::string& propertyName) {
  // Gives 0 for a missing control or property; otherwise the colour, with system colours resolved
  // to RGB.
  if (control == nullptr || !HasProperty(*control, propertyName)) return 0;
  return TColor(ColorToRGB(TColor(GetOrdProperty(*control, propertyName))));
}

void GetWindowGeometry(HWND window, HWND& parent, RECT& windowRect, POINT& positionInParent, SIZE& size,
                       RECT& parentRect) {
  parent = GetParent(window);
  windowRect = RECT{};
  parentRect = RECT{};
  GetWindowRect(window, &windowRect);
  if (parent != nullptr) GetWindowRect(parent, &parentRect);
  // The size is never negative. The position is in the parent's client coordinates, or on the
  // screen when there is no parent.
  size = SIZE{std::max(0L, windowRect.right - windowRect.left), std::max(0L, windowRect.bottom - windowRect.top)};
  positionInParent = POINT{windowRect.left, windowRect.top};
  if (parent != nullptr) ScreenToClient(parent, &positionInParent);
}

void PrepareHandlerCache(TsCommonData* data, HWND window, bool plain) {
  // Works only when the background was marked changed, and clears the mark at the end. A window
  // with no parent that takes the section path returns before clearing it.
  if (data == nullptr || window == nullptr || !data->BackgroundChanged) return;
  TsSkinManager* manager = data->GetSkinManager();
  HWND parent = nullptr;
  RECT windowRect{}, parentRect{};
  POINT position{};
  SIZE size{};
  GetWindowGeometry(window, parent, windowRect, position, size, parentRect);
  const TParentCacheRef behind = GetWindowParentCacheInfo(window);
  data->PrepareCacheBitmap();
  // The cache is made, or remade, at the window's current size.
  if (!data->CacheBitmap) data->CacheBitmap = std::make_unique<Bitmap32>(NewBitmap32(size.cx, size.cy));
  else if (data->CacheBitmap->Width() != size.cx || data->CacheBitmap->Height() != size.cy)
    *data->CacheBitmap = NewBitmap32(size.cx, size.cy);
  Bitmap32& cache = *data->CacheBitmap;
  const TsSkinManager* defaultManager = TsSkinManager::Default();
  TColor borderColor = KeyColor;
  // A plain look takes the border colour from the default manager's loaded skin. KeyColor or -1
  // there falls back to the section painting below.
  if (plain && defaultManager != nullptr && defaultManager->Active())
    borderColor = defaultManager->LoadedSkin().BorderColor;
  // Plain: the window colour with a one-pixel border on all four sides.
  if (plain && borderColor != KeyColor && borderColor != TColor(-1)) {
    cache.Fill(ColorToPixel(ResolveColor(TColor(0xFF000000 | COLOR_WINDOW))));
    const std::uint32_t frame = ColorToPixel(ResolveColor(borderColor));
    const PixelRect all = cache.Bounds();
    cache.FillRect({all.Left, all.Top, all.Right, all.Top + 1}, frame);
    cache.FillRect({all.Left, all.Bottom - 1, all.Right, all.Bottom}, frame);
    cache.FillRect({all.Left, all.Top, all.Left + 1, all.Bottom}, frame);
    cache.FillRect({all.Right - 1, all.Top, all.Right, all.Bottom}, frame);
  } else {
    if (parent == nullptr) return;
    if (manager != nullptr && manager->IsValidSectionIndex(data->SectionIndex)) {
      // The section over what lies behind the window where it stands in its
      // parent, then the control's own hue and saturation.
      const bool hot = (GetFocus() == window || data->Hovered) && HasStateImages(data);
      PaintControlItem(*data, behind, hot ? 1 : 0, cache, position.x, position.y, cache.Bounds(), !plain);
    }
  }
  ApplyDisabledLook(*data, window, cache, position);
  data->BackgroundChanged = false;
}

void ApplyDisabledLook(TsCommonData& data, HWND window, Bitmap32& cache, POINT positionInParent) {
  // A disabled control lets what lies behind it show through (the window
  // may ask for another effect); a window without control by its own state.
  TControl* control = data.HostControl;
  if (control != nullptr ? control->Enabled() : IsWindowEnabled(window) != FALSE) return;
  // The effect is 1 unless the window changes it in answer to the command.
  int effect = 1;
  SendSkinCommandToWnd(window, SkinCmdGetDisabledEffect, reinterpret_cast<LPARAM>(&effect));
  const TParentCacheRef under = control != nullptr ? data.GetParentCacheInfo() : GetWindowParentCacheInfo(window);
  // A control's own Left and Top place it over its parent's cache; a bare window uses the position
  // found from its rect.
  const POINT at = control != nullptr ? POINT{control->Left(), control->Top()} : positionInParent;
  ApplyBackgroundEffect(cache, std::uint8_t(effect), ResolveColor(TColor(0xFF000000 | COLOR_BTNFACE)), at.x, at.y,
                        under);
}

void FillMaskCornersFromParent(TsCommonData* data, int state, TacMainWnd& handler) {
  // Skipped in dialogs, without a cache, or when there is nothing behind to copy, meaning no
  // bitmap and a fill that resolves to KeyColor.
  if (data == nullptr || handler.InDialog || !data->CacheBitmap) return;
  const TsSkinManager* manager = data->GetSkinManager();
  if (manager == nullptr || !manager->IsValidMaskIndex(data->BorderMaskIndex)) return;
  Bitmap32& cache = *data->CacheBitmap;
  if (cache.Width() <= 1 || cache.Height() <= 1) return;
  const TParentCacheRef behind = GetWindowParentCacheInfo(handler.Wnd);
  if (behind.Bitmap == nullptr && ResolveColor(behind.FillColor) == KeyColor) return;
  const TsMaskData& mask = manager->MaskTable()[size_t(data->BorderMaskIndex)];
  const Bitmap32* source = MaskSourceImage(mask);
  if (source == nullptr) return;
  PixelRect maskRect = mask.MaskRect;
  int count = mask.ImageCount;
  // A mask that owns its image but has no count is read as three images across the whole source.
  if (mask.OwnImage && count <= 0) {
    count = 3;
    maskRect = source->Bounds();
  }
  if (count <= 0) return;
  const int imageWidth = maskRect.Width() / count;
  const int imageHeight = MaskImageHeight(mask);
  // The state is clamped into the image range; for example, state 5 with 3 images uses image 2, at
  // x = left + 2 * width.
  state = std::clamp(state, 0, count - 1);
  const int originX = maskRect.Left + state * imageWidth;
  const int originY = maskRect.Top;
  const int l = mask.MarginLeft, t = mask.MarginTop, r = mask.MarginRight, b = mask.MarginBottom;
  const std::uint32_t key = ColorToPixel(KeyColor) & 0xFFFFFF;
  const std::uint32_t fill = ColorToPixel(ResolveColor(behind.FillColor));
  // The four corner rectangles of the chosen image, each sized by its margins, are mapped to the
  // matching corners of the cache.
  struct Corner { int sx, sy, w, h, dx, dy; } corners[] = {
      {0, 0, l, t, 0, 0},
      {imageWidth - r, 0, r, t, cache.Width() - r, 0},
      {0, imageHeight - b, l, b, 0, cache.Height() - b},
      {imageWidth - r, imageHeight - b, r, b, cache.Width() - r, cache.Height() - b},
  };
  for (const Corner& c : corners) {
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const int sx = originX + c.sx + x, sy = originY + c.sy + y;
        const int dx = c.dx + x, dy = c.dy + y;
        if (sx < 0 || sy < 0 || sx >= source->Width() || sy >= source->Height()) continue;
        if (dx < 0 || dy < 0 || dx >= cache.Width() || dy >= cache.Height()) continue;
        // Only source pixels equal to the key colour, alpha ignored, are replaced by what lies
        // behind.
        if ((source->Pixel(sx, sy) & 0xFFFFFF) != key) continue;
        std::uint32_t pixel = fill;
        if (behind.Bitmap != nullptr) {
          // The background bitmap is read where this pixel lies in the parent: the query origin
          // plus the window's position. Pixels that fall outside that bitmap are left as they are.
          const int px = behind.X + handler.PosInParent.x + dx, py = behind.Y + handler.PosInParent.y + dy;
          if (px < 0 || py < 0 || px >= behind.Bitmap->Width() || py >= behind.Bitmap->Height()) continue;
          pixel = behind.Bitmap->Pixel(px, py);
        }
        cache.SetPixel(dx, dy, pixel);
      }
    }
  }
}

LRESULT AskFormToSkinChildren(HWND window) {
  // Sent to the topmost parent window, whose answer is returned.
  return SendSkinCommandToWnd(GetTopParentWnd(window), SkinCmdSkinChildren, 0);
}

// ---- Factory

// A window with scroll bars and nothing else skinned.
TacMainWnd* MakeScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  return TacMainWnd::Create<TacScrollWnd>(window, skinData, manager, section, true);
}

}  // namespace lv
