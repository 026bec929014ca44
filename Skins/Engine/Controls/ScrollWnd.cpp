#include "ScrollWnd.h"

#include "HandlerFactories.h"

#include "ControlTree.h"
#include "SkinCommonData.h"
#include "SkinManager.h"

namespace lv {

namespace {

constexpr wchar_t kHandlerProperty[] = L"ACSBSC";

}  // namespace

// ---- TacScrollBar

TacScrollBar::TacScrollBar(TacScrollWnd* owner, int kind) : Kind(kind), Owner(owner) {
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
}

HWND TacScrollBar::Window() const { return Owner != nullptr ? Owner->Wnd : nullptr; }

void TacScrollBar::ReadInfo() {
  Info.cbSize = sizeof(Info);
  Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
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
  if (HBar) HBar->Owner = nullptr;
  if (VBar) VBar->Owner = nullptr;
}

void TacScrollWnd::Bind(bool repaint) { AttachScrollHook(*this, Wnd, repaint); }

void TacScrollWnd::HandleMessage(TMessage& message) { message.Result = CallOldProc(message); }

void TacScrollWnd::UpdateScrollInfo(bool /*repaint*/) {
  if (HBar) HBar->ReadInfo();
  if (VBar) VBar->ReadInfo();
}

// ---- Set-up and removal

void AttachScrollHook(TacScrollWnd& handler, HWND window, bool redrawFrame) {
  handler.TimerScrolling = false;
  handler.Wnd = window;
  handler.HBar = std::make_unique<TacScrollBar>(&handler, SB_HORZ);
  handler.VBar = std::make_unique<TacScrollBar>(&handler, SB_VERT);
  handler.HBar->ReadInfo();
  handler.VBar->ReadInfo();
  handler.LeftScrollBar = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  handler.HBar->StyleFlags = (style & WS_HSCROLL) != 0 ? 8 : 0;
  handler.VBar->StyleFlags = (style & WS_VSCROLL) != 0 ? 8 : 0;
  handler.PreventStyleChange = false;
  AttachMessageHook(handler, window);
  SetMinThumbSize(window, 3, DefaultMinThumbSize());
  if (redrawFrame) RedrawWindowFrame(window, true);
}

void DetachScrollHook(HWND window, bool freeHandler, bool redrawFrame, TacScrollWnd*& handler) {
  if (handler == nullptr) return;
  TacMainWnd* base = handler;
  DetachMessageHook(window, freeHandler, redrawFrame, base);
  if (freeHandler) handler = nullptr;
}

void RefreshScrollHandler(TsCommonData& /*data*/, TacScrollWnd*& /*handler*/) {}
void RefreshEditHandler(TsCommonData& /*data*/, TacScrollWnd*& /*handler*/) {}

// ---- Geometry and state

int GetBarMetric(const TacScrollBar& bar, int which, bool /*useSkin*/) {
  if (which == 1) return bar.Thickness >= 0 ? bar.Thickness : -bar.Thickness * GetSystemMetrics(bar.Kind == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL);
  return bar.ArrowLength >= 0 ? bar.ArrowLength : -bar.ArrowLength * GetSystemMetrics(SM_CXHSCROLL);
}

void GetHScrollBarRect(const TacScrollWnd& /*handler*/, HWND /*window*/, RECT& rect) { rect = RECT{}; }
void GetVScrollBarRect(const TacScrollWnd& /*handler*/, HWND /*window*/, RECT& rect) { rect = RECT{}; }
void GetScrollBarRect(const TacScrollWnd& handler, int kind, HWND window, RECT& rect) {
  if (kind == SB_HORZ)
    GetHScrollBarRect(handler, window, rect);
  else
    GetVScrollBarRect(handler, window, rect);
}
void GetThumbGeometry(const TacScrollBar& /*bar*/, const RECT& /*rect*/, int& length, int& start) {
  length = 0;
  start = 0;
}
int HitTestH(const TacScrollBar&, HWND, const RECT&, int, int) { return spNone; }
int HitTestV(const TacScrollBar&, HWND, const RECT&, int, int) { return spNone; }
int HitTestScrollBar(const TacScrollBar& bar, HWND window, const RECT& rect, int y, int x) {
  return bar.Kind == SB_HORZ ? HitTestH(bar, window, rect, y, x) : HitTestV(bar, window, rect, y, x);
}
bool IsScrollBarEnabled(const TacScrollBar& /*bar*/) { return false; }

bool SetMinThumbSize(HWND window, int which, int value) {
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(window));
  if (handler == nullptr) return false;
  if ((which == 0 || which == 3) && handler->HBar) handler->HBar->MinThumbLength = value;
  if ((which == 1 || which == 3) && handler->VBar) handler->VBar->MinThumbLength = value;
  return true;
}

int DefaultMinThumbSize() { return 10; }

TacScrollBar* GetScrollBarOfWindow(HWND window, int kind) {
  auto* handler = dynamic_cast<TacScrollWnd*>(GetMessageHook(window));
  if (handler == nullptr) return nullptr;
  if (kind == SB_HORZ) return handler->HBar.get();
  if (kind == SB_VERT) return handler->VBar.get();
  return nullptr;
}

// ---- Painting

void PaintNonClientScrollBars(TacScrollWnd*, HWND, HDC, int) {}
bool PaintScrollBarH(TacScrollBar&, HWND, HDC, int, int, const RECT&) { return false; }
bool PaintScrollBarV(TacScrollBar&, HWND, HDC, int, int, const RECT&) { return false; }
bool PaintScrollBar(TacScrollBar& bar, HWND window, HDC dc, int thumbPosition, int pressedPart, const RECT& rect) {
  return bar.Kind == SB_HORZ ? PaintScrollBarH(bar, window, dc, thumbPosition, pressedPart, rect)
                             : PaintScrollBarV(bar, window, dc, thumbPosition, pressedPart, rect);
}
void PaintSliderH(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintSliderV(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintArrowUp(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintArrowDown(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintArrowLeft(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintArrowRight(const RECT&, int, Bitmap32&, TsSkinManager&) {}
void PaintCenteredGlyph(Bitmap32&, int, int, const RECT&, TsSkinManager&) {}

// ---- Requests

LRESULT SendScrollRequest(HWND window, UINT message, int code, int position) {
  const WPARAM wParam = (WPARAM(std::min<unsigned>(unsigned(position), 0xFFFF)) << 16) | WPARAM(code & 0xFFFF);
  return SendMessageW(window, message, wParam, 0);
}

// ---- Shared services

void PassToChildren(TControl* ownerControl, HWND window, const TMessage& message) {
  if (auto* container = dynamic_cast<TWinControl*>(ownerControl))
    BroadcastToControls(*container, message);
  else
    BroadcastToChildWindows(window, message);
}

bool HasStateImages(const TsCommonData*) { return false; }
void SetColorProperty(TObject*, const std::string&, TColor) {}
TColor GetColorProperty(TObject*, const std::string&) { return 0; }
void GetWindowGeometry(HWND window, HWND& parent, RECT& windowRect, POINT& positionInParent, SIZE& size,
                       RECT& parentRect) {
  parent = GetParent(window);
  windowRect = RECT{};
  parentRect = RECT{};
  GetWindowRect(window, &windowRect);
  if (parent != nullptr) GetWindowRect(parent, &parentRect);
  size = SIZE{std::max(0L, windowRect.right - windowRect.left), std::max(0L, windowRect.bottom - windowRect.top)};
  positionInParent = POINT{windowRect.left, windowRect.top};
  if (parent != nullptr) ScreenToClient(parent, &positionInParent);
}
void PrepareHandlerCache(TsCommonData*, HWND, bool) {}
void FillMaskCornersFromParent(TsCommonData*, int, TacMainWnd&) {}
LRESULT AskFormToSkinChildren(HWND window) {
  return SendSkinCommandToWnd(GetTopParentWnd(window), SkinCmdSkinChildren, 0);
}

// Not built yet: a window with scroll bars keep the system's look.
TacMainWnd* MakeScrollWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  (void)window;
  (void)skinData;
  (void)manager;
  (void)section;
  return nullptr;
}

}  // namespace lv
