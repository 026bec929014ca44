/*
 * Skins a native toolbar by drawing its whole client area itself. UpdateCache paints the bar's
 * section into the skin state's cache bitmap at the window's size. PaintToDC copies that cache,
 * draws each button onto the copy, and shows the part inside the frame. PaintBorder copies the
 * frame strips from the same cache for bars with a client edge. Nothing is painted while the bar
 * or its parent is updating. A change of size or position marks the background changed, so the
 * next paint rebuilds the cache.
 */
#include "NativeToolBar.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BitmapDCScope.h"
#include "BitmapUtils.h"
#include "ControlTree.h"
#include "HandlerFactories.h"
#include "NativeToolBarGeometry.h"
#include "SkinCommonData.h"
#include "SkinGdi.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinTextGdi.h"

namespace lv {

namespace {

// The handler's own manager, else the default one; PaintButton still checks the result for null.
const TsSkinManager* ManagerOf(const TacMainWnd& handler) {
  if (handler.SkinManager != nullptr) return handler.SkinManager;
  return TsSkinManager::Default();
}

// The first call, with no buffer, asks for the text's length in characters. The second fills a
// buffer one longer, which leaves room for the terminating null.
std::wstring ButtonText(HWND bar, int command) {
  const LRESULT length = SendMessageW(bar, TB_GETBUTTONTEXTW, WPARAM(command), 0);
  if (length <= 0) return {};
  std::wstring text(size_t(length) + 1, L'\0');
  const LRESULT got = SendMessageW(bar, TB_GETBUTTONTEXTW, WPARAM(command), reinterpret_cast<LPARAM>(text.data()));
  // Kept to the count the second call reports, and never longer than the first length, so the
  // terminator is dropped. A failing second call gives an empty text; "Open" gives length 4, a
  // buffer of 5 and 4 characters kept.
  text.resize(got > 0 ? std::min(size_t(got), size_t(length)) : 0);
  return text;
}

// The section whose font colours a caption takes: the bar's own in the
// normal state; hot and pressed buttons keep it only when it has font colours
// of its own, else the button section's.
int CaptionSection(const TsSkinManager& manager, int own, int button, int state) {
  // State 0 is the normal state. Without a button section, the bar's own section is used in every
  // state.
  if (state == 0 || button < 0) return own;
  // The own section is used only when its index is inside the section table and it declares font
  // colours of its own.
  if (own >= 0 && own < int(manager.SectionTable().size()) && manager.SectionTable()[size_t(own)].GiveOwnFont)
    return own;
  return button;
}

void WriteCaption(HDC dc, HWND bar, const std::wstring& text, bool enabled, const TsSkinManager& manager, int state,
                  int section, const PixelRect& rect, int buttonWidth) {
  // The bar's font, or the stock GUI font, is selected first, so the metrics and every measure
  // below use it; the old font is put back at the end.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0));
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ oldFont = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const auto measure = [dc](std::wstring_view part) {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, part.data(), int(part.size()), &size);
    return int(size.cx);
  };
  // The caption is measured in that font against the button's width, to be written on one line or
  // two.
  const TCaptionLines lines = SplitToolCaption(text, buttonWidth, measure);
  // Hot and pressed states, anything above 0, all take the text colours of state 1.
  const int textState = std::min(state, 1);
  const RECT whole{rect.Left, rect.Top, rect.Right, rect.Bottom};
  // A single line is centred in the whole text rect, wrapping and ending in an ellipsis if it
  // still does not fit.
  if (lines.Second.empty()) {
    WriteSectionText(dc, lines.First, enabled, &manager, textState, section,
                     DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS, whole);
  } else {
    // With two lines, the first gets one text height at the top. The second gets the rest and is
    // the only one cut with an ellipsis.
    const RECT top{whole.left, whole.top, whole.right, whole.top + metrics.tmHeight};
    const RECT rest{whole.left, top.bottom, whole.right, whole.bottom};
    WriteSectionText(dc, lines.First, enabled, &manager, textState, section, DT_CENTER | DT_SINGLELINE, top);
    WriteSectionText(dc, lines.Second, enabled, &manager, textState, section,
                     DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS, rest);
  }
  SelectObject(dc, oldFont);
}

}  // namespace

void TacToolBarWnd::UseOwnManager() {
  // Acts only when the handler owns its skin state. The state then moves to the handler's manager,
  // and its section indexes are looked up again for it.
  if (!OwnsSkinData || SkinManager == nullptr || SkinData == nullptr) return;
  SkinData->SetSkinManager(SkinManager);
  SkinData->UpdateSkinIndexes();
}

int TacToolBarWnd::ButtonCount() const { return int(SendMessageW(Wnd, TB_BUTTONCOUNT, 0, 0)); }

bool TacToolBarWnd::GetItemRect(int index, RECT& rect) const {
  // The rect is cleared first, so a failing message leaves it empty rather than stale.
  rect = RECT{};
  return SendMessageW(Wnd, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rect)) != 0;
}

void TacToolBarWnd::ReadGeometry() {
  GetWindowRect(Wnd, &WindowRect);
  // Clamped, so a window with inverted bounds counts as 0×0.
  WindowSize = {std::max<LONG>(WindowRect.right - WindowRect.left, 0),
                std::max<LONG>(WindowRect.bottom - WindowRect.top, 0)};
  ParentWnd = GetParent(Wnd);
  // With a parent, PosInParent is the bar's top-left in the parent's client coordinates. Without
  // one, it stays in screen coordinates and ParentRect stays empty.
  PosInParent = {WindowRect.left, WindowRect.top};
  ParentRect = RECT{};
  if (ParentWnd != nullptr) {
    GetWindowRect(ParentWnd, &ParentRect);
    ScreenToClient(ParentWnd, &PosInParent);
  }
}

bool TacToolBarWnd::Updating() {
  const bool parentUpdating = ParentWnd != nullptr && QueryWndSkinCommand(ParentWnd, SkinCmdGetUpdating);
  // The lock is stored on the skin state and taken when either the parent answers that it is
  // updating or the state itself is updating.
  SkinData->PaintLocked = parentUpdating || SkinData->IsUpdating();
  return SkinData->PaintLocked;
}

void TacToolBarWnd::UpdateCache() {
  ReadGeometry();
  const int w = WindowSize.cx, h = WindowSize.cy;
  Bitmap32* cache = SkinData->CacheBitmap.get();
  // The cache is rebuilt only when the background changed or the window's size no longer matches
  // the bitmap.
  if (!SkinData->BackgroundChanged && cache != nullptr && cache->Width() == w && cache->Height() == h) return;
  GetClientRect(Wnd, &ClientArea);
  SkinData->PrepareCacheBitmap();
  if (!SkinData->CacheBitmap) SkinData->CacheBitmap = std::make_unique<Bitmap32>();
  cache = SkinData->CacheBitmap.get();
  cache->SetSize(w, h);
  if (w > 0 && h > 0) {
    const TParentCacheRef parent = GetWindowParentCacheInfo(Wnd);
    // The fill shows wherever no section is painted, for instance when the section index is below
    // zero. A parent that reports the key colour gets the button face instead.
    cache->Fill(ColorToPixel(ResolveColor(parent.FillColor == KeyColor ? clBtnFace : parent.FillColor)));
    if (SkinData->SectionIndex >= 0)
      PaintControlItem(*SkinData, parent, 0, *cache, PosInParent.x, PosInParent.y, PixelRect{0, 0, w, h}, true);
  }
  // FrameWidth is derived from the window height and the client height. It shifts button rects
  // into cache coordinates and crops the client part out of the cache.
  FrameWidth = ToolFrameWidth(h, ClientArea.bottom - ClientArea.top);
  SkinData->BackgroundChanged = false;
}

void TacToolBarWnd::PaintBorder() {
  if ((GetWindowLongPtrW(Wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0) return;
  ReadGeometry();
  if (Updating()) return;
  UpdateCache();
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  RECT client{};
  GetClientRect(Wnd, &client);
  // The strip is half the difference between the window width and the client width: a 104-pixel
  // window with a 100-pixel client gives a strip of 2.
  const int strip = (WindowSize.cx - (client.right - client.left)) / 2;
  if (strip <= 0) return;
  HDC windowDC = GetWindowDC(Wnd);
  if (windowDC == nullptr) return;
  TBitmapDCScope source(*cache);
  if (source.Ok()) CopyBorderStrips(windowDC, 0, 0, WindowSize.cx, WindowSize.cy, source.DC(), 0, 0, strip);
  ReleaseDC(Wnd, windowDC);
}

void TacToolBarWnd::PaintWindow(TMessage& message) {
  PAINTSTRUCT paint{};
  HDC given = reinterpret_cast<HDC>(message.WParam);
  // A DC passed in wParam is painted into directly. Otherwise BeginPaint and EndPaint are used,
  // which also validate the update region while painting is locked.
  HDC dc = given != nullptr ? given : BeginPaint(Wnd, &paint);
  ReadGeometry();
  if (!Updating()) PaintToDC(dc);
  if (given == nullptr) EndPaint(Wnd, &paint);
  message.Result = 0;
}

void TacToolBarWnd::PaintToDC(HDC dc) {
  UpdateCache();
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) return;
  // The buttons go onto a copy, so the cache keeps the bare background for the next paint and for
  // fading disabled buttons.
  Bitmap32 painted(cache->Width(), cache->Height());
  PaintButtons(painted);
  const int fw = std::max(FrameWidth, 0);
  // The frame is cut off every side and the result is drawn at the client's origin. For a 200×30
  // cache with a frame of 2, the part is 2,2 to 198,28, which is 196×26.
  const PixelRect clientPart = PixelRect{fw, fw, painted.Width() - fw, painted.Height() - fw}.Intersect(painted.Bounds());
  if (clientPart.IsEmpty()) return;
  Bitmap32 client(clientPart.Width(), clientPart.Height());
  BlitRect(client, 0, 0, painted, clientPart);
  HDC target = dc != nullptr ? dc : GetDC(Wnd);
  if (target == nullptr) return;
  DrawToDC(target, 0, 0, client);
  if (dc == nullptr) ReleaseDC(Wnd, target);
}

void TacToolBarWnd::PaintButtons(Bitmap32& bitmap) {
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  if (cache == nullptr) return;
  bitmap = *cache;
  const int count = ButtonCount();
  for (int i = 0; i < count; ++i) {
    RECT r{};
    if (!GetItemRect(i, r)) continue;
    // Item rects are in client coordinates; adding the frame width puts them in cache and window
    // coordinates. A button whose rect cannot be read is skipped.
    OffsetRect(&r, FrameWidth, FrameWidth);
    PaintButton(i, r, bitmap);
  }
}

void TacToolBarWnd::PaintButton(int index, const RECT& rect, Bitmap32& bitmap) {
  TBBUTTON button{};
  if (SendMessageW(Wnd, TB_GETBUTTON, WPARAM(index), reinterpret_cast<LPARAM>(&button)) == 0) return;
  const TsSkinManager* manager = ManagerOf(*this);
  const Bitmap32* cache = SkinData->CacheBitmap.get();
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (manager == nullptr || cache == nullptr || w <= 0 || h <= 0) return;
  const PixelRect place = RectOfSize(rect.left, rect.top, w, h);
  // Describes the bar's cache as the picture lying behind the button, for the section and mask
  // painting below.
  const TParentCacheRef under{cache, 0, 0, KeyColor, true};
  Bitmap32 face(w, h);
  // The face starts as the button's part of the bar's cache, over the button-face colour.
  face.Fill(ColorToPixel(ResolveColor(clBtnFace)));
  BlitRect(face, 0, 0, *cache, place);

  if ((button.fsStyle & ToolStyleSeparator) != 0) {
    const int divider = manager->FindSectionIndex("DIVIDER");
    // Without a divider mask in the skin, a separator leaves the bar's background untouched.
    if (manager->FindMaskIndex(divider, "DIVIDER", "BORDERSMASK") < 0) return;
    PaintSectionItem(divider, "DIVIDER", under, -1, -1, manager, face, {place.Left, place.Top},
                     ToolDividerRect(w, h), 0);
    BlitRect(bitmap, place.Left, place.Top, face, face.Bounds());
    return;
  }

  POINT cursor{};
  GetCursorPos(&cursor);
  // The rect is already in window coordinates, so the cursor is taken relative to the window's
  // top-left.
  const bool over = PtInRect(&rect, POINT{cursor.x - WindowRect.left, cursor.y - WindowRect.top}) != 0;
  const int state = ToolButtonState(button.fsState, over);
  const bool enabled = (button.fsState & ToolStateEnabled) != 0;
  const int sectionIndex = manager->FindSectionIndex("TOOLBUTTON");
  PaintSectionItem(sectionIndex, "TOOLBUTTON", under, -1, -1, manager, face, {place.Left, place.Top},
                   face.Bounds(), state);

  TToolButtonParts parts;
  parts.Width = w;
  parts.Height = h;
  parts.Offset = ToolButtonPressOffset(button.fsState);
  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageW(Wnd, TB_GETIMAGELIST, 0, 0));
  int iconWidth = 0, iconHeight = 0;
  if (images != nullptr && ImageList_GetIconSize(images, &iconWidth, &iconHeight)) {
    parts.IconWidth = iconWidth;
    parts.IconHeight = iconHeight;
  }
  const bool drawImage = images != nullptr && ToolButtonHasImage(button.iBitmap, ImageList_GetImageCount(images));
  const TsMaskData* arrow = nullptr;
  // Whole-dropdown buttons get the skin's down-arrow glyph. Its size goes into the layout, so the
  // image and text make room for it.
  if ((button.fsStyle & ToolStyleWholeDropDown) != 0) {
    const int arrowIndex = manager->FindMaskIndex(manager->FindSectionIndex("SCROLLBTNBOTTOM"), "SCROLLBTNBOTTOM",
                                                  "GLYPHMASK");
    if (manager->IsValidMaskIndex(arrowIndex)) {
      arrow = &manager->MaskTable()[size_t(arrowIndex)];
      parts.ArrowWidth = MaskImageWidth(*arrow);
      parts.ArrowHeight = MaskImageHeight(*arrow);
    }
  }
  const TToolButtonLayout layout = LayOutToolButton(parts);
  if (arrow != nullptr) PaintMaskStateFrame(face, layout.ArrowX, layout.ArrowY, state, under, *arrow, 1);

  const std::wstring caption = ButtonText(Wnd, button.idCommand);
  if (drawImage || !caption.empty()) {
    // The image and caption are drawn through a DC over the face bitmap, and Commit writes the
    // result back into the face.
    TBitmapDCScope scope(face);
    if (scope.Ok()) {
      if (drawImage) {
        // CLR_NONE draws the image with its mask, so the skinned face shows through.
        ImageList_SetBkColor(images, CLR_NONE);
        ImageList_Draw(images, button.iBitmap, scope.DC(), layout.ImageX, layout.ImageY, ILD_NORMAL);
      }
      if (!caption.empty())
        WriteCaption(scope.DC(), Wnd, caption, enabled, *manager, state,
                     CaptionSection(*manager, SkinData->SectionIndex, sectionIndex, state), layout.Text, w);
      scope.Commit(face);
    }
  }
  // A disabled button fades toward the bar's background.
  if (!enabled) BlendRectExceptKey(face, 0, 0, KeyPixel, 0.4, place, *cache);
  BlitRect(bitmap, place.Left, place.Top, face, face.Bounds());
}

void TacToolBarWnd::HandleMessage(TMessage& message) {
  // Without a skin state, or without an active manager, every message goes to the base handler.
  if (SkinData == nullptr || SkinManager == nullptr || !SkinManager->Active()) {
    TacMainWnd::HandleMessage(message);
    return;
  }
  switch (message.Msg) {
    case WM_PAINT:
      if (!IsWindowVisible(Wnd)) break;
      PaintWindow(message);
      return;
    case WM_PRINT:
      // Only the client part is printed, drawn at the DC's origin. A null DC prints nothing.
      if (message.WParam != 0) PaintToDC(reinterpret_cast<HDC>(message.WParam));
      message.Result = 0;
      return;
    // Returning 1 stops the system from erasing; WM_PAINT covers the whole client area from the
    // cache.
    case WM_ERASEBKGND: message.Result = 1; return;
    case WM_NCPAINT:
      PaintBorder();
      message.Result = 0;
      return;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      SkinData->BackgroundChanged = true;
      // The base handler runs first, so the new size is in place before WM_NCPAINT repaints the
      // border from the rebuilt cache.
      TacMainWnd::HandleMessage(message);
      SendMessageW(Wnd, WM_NCPAINT, 0, 0);
      return;
    default:
      // This is handled here only while the skin state reports updating; otherwise the message
      // goes on to the base handler.
      if (message.Msg == SkinMessage() && HIWORD(message.WParam) == SkinCmdRepaintAfterUpdate &&
          SkinData->IsUpdating()) {
        SkinData->PaintLocked = false;
        RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return;
      }
      break;
  }
  TacMainWnd::HandleMessage(message);
}

TacMainWnd* MakeToolBarWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section) {
  // A null or destroyed window gets no handler. An empty section name falls back to "BAR".
  if (window == nullptr || !IsWindow(window)) return nullptr;
  return TacMainWnd::Create<TacToolBarWnd>(window, skinData, manager, section.empty() ? "BAR" : section, true);
}

}  // namespace lv
