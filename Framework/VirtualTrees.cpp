// The virtual tree's messages: mouse, keyboard, scrolling, focus, hints.
#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "VirtualTreeParts.h"

namespace lv {

using namespace vtree;

template <>
const TPublishedClass& Published<TVETColors>() {
  // The table is a function-local static, built on the first call and shared by every call after
  // it.
  static const TPublishedClass table{"TVETColors", {
      IntegerProperty("CompressedTextColor", &TVETColors::CompressedTextColor, &TVETColors::SetCompressedTextColor),
      IntegerProperty("FileTextColor", &TVETColors::FileTextColor, &TVETColors::SetFileTextColor),
      IntegerProperty("FolderTextColor", &TVETColors::FolderTextColor, &TVETColors::SetFolderTextColor)}};
  return table;
}

template <>
const TPublishedClass& Published<TVTPaintInfoColumn>() {
  static const TPublishedClass table{"TVTPaintInfoColumn", {
      IntegerProperty("Color", &TVTPaintInfoColumn::Color, &TVTPaintInfoColumn::SetColor),
      IntegerProperty("Style", &TVTPaintInfoColumn::Style, &TVTPaintInfoColumn::SetStyle)}};
  return table;
}

std::vector<TPublishedProperty> TVirtualStringTree::PublishedProperties() {
  return {BooleanProperty("Themed", &TVirtualStringTree::Themed, &TVirtualStringTree::SetThemed),
          ObjectProperty("VETColors", &TVirtualStringTree::VETColors),
          ObjectProperty("PaintInfoColumn", &TVirtualStringTree::PaintInfoColumn)};
}

// ---- Messages

void TVirtualStringTree::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // WS_EX_CLIENTEDGE gives the control a sunken border. HeaderRectInWindow measures the header
  // inside that border.
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TVirtualStringTree::CreateWnd() {
  TCustomControl::CreateWnd();
  // Once a window exists, the scroll bars are set from the current content.
  scrollBarsStale_ = true;
  UpdateScrollBars();
}

void TVirtualStringTree::Resize() {
  if (HandleAllocated()) UpdateScrollBars();
  TCustomControl::Resize();
}

void TVirtualStringTree::WndProc(TMessage& message) {
  switch (message.Msg) {
    // The header sits in the non-client area, so sizing, painting and hit-testing of that area are
    // handled here in full.
    case WM_NCCALCSIZE: OnNcCalcSize(message); return;
    case WM_NCPAINT: OnNcPaint(message); return;
    case WM_NCHITTEST: OnNcHitTest(message); return;
    // When no resize cursor was set, the default handler picks the cursor.
    case WM_SETCURSOR: OnSetCursor(message); if (message.Result != 0) return; break;
    case WM_PRINT: OnPrintMessage(message); return;
    case WM_PAINT:
      // Clearing the flag lets StructureChanged and InvalidateNode invalidate again. Stale bars
      // are updated before painting so the offsets are clamped first.
      invalidatePending_ = false;
      if (scrollBarsStale_) UpdateScrollBars();
      break;
    // The background is never erased, because PaintRows fills every pixel through a buffer;
    // erasing would only cause flicker.
    case WM_ERASEBKGND: message.Result = 1; return;
    // Arrow keys and characters come to the control instead of driving dialog navigation.
    case WM_GETDLGCODE: message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_LBUTTONDOWN: OnLeftButtonDown(message); break;
    case WM_LBUTTONDBLCLK:
      OnLeftButtonDown(message);
      // A double-click is first handled as a press. OnDblClick fires only on rows, since header
      // points have y < 0.
      if (GET_Y_LPARAM(message.LParam) >= 0 && OnDblClick) OnDblClick(this);
      break;
    case WM_RBUTTONDOWN: OnRightButtonDown(message); break;
    case WM_MOUSEMOVE: OnMouseMove(message); break;
    case WM_LBUTTONUP: OnLeftButtonUp(message); break;
    case WM_CAPTURECHANGED:
      // If capture is lost mid-resize or mid-press, the operation is dropped without raising any
      // column event.
      if (resizeColumn_ != NoColumn || pressedColumn_ != NoColumn) {
        resizeColumn_ = pressedColumn_ = NoColumn;
        dragging_ = false;
        dropPosition_ = -1;
        InvalidateHeader();
      }
      break;
    case CM_MOUSELEAVE: SetHotColumn(NoColumn); break;
    case WM_KEYDOWN: OnKeyDownMessage(message); return;
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(message); return;
    case WM_MOUSEWHEEL: OnMouseWheel(message); return;
    case WM_SETFOCUS:
    // Selection colours depend on focus, so gaining or losing it repaints.
    case WM_KILLFOCUS: Invalidate(); break;
    case WM_CONTEXTMENU: OnContextMenuMessage(message); if (message.Result != 0) return; break;
    default: break;
  }
  TCustomControl::WndProc(message);
}

void TVirtualStringTree::OnNcCalcSize(TMessage& message) {
  DefaultHandler(message);
  if ((header_.Options() & hoVisible) == 0) return;
  // The header takes the top of what would be the client area.
  auto* rect = reinterpret_cast<RECT*>(message.LParam);  // rgrc[0] of NCCALCSIZE_PARAMS too
  // The top is lowered by the header's height, but never below the bottom when the window is too
  // short.
  rect->top = std::min(rect->top + header_.Height(), rect->bottom);
}

void TVirtualStringTree::OnNcPaint(TMessage& message) {
  DefaultHandler(message);
  if ((header_.Options() & hoVisible) == 0) return;
  TWindowDCScope dc(Handle());
  PaintHeader(dc.Handle(), HeaderRectInWindow());
}

void TVirtualStringTree::OnNcHitTest(TMessage& message) {
  if ((header_.Options() & hoVisible) != 0) {
    RECT window;
    GetWindowRect(Handle(), &window);
    // The screen point is converted to window coordinates, the space HeaderRectInWindow uses.
    POINT at{GET_X_LPARAM(message.LParam) - window.left, GET_Y_LPARAM(message.LParam) - window.top};
    RECT header = HeaderRectInWindow();
    if (PtInRect(&header, at)) {
      message.Result = HTCLIENT;  // header clicks come as client messages with y < 0
      return;
    }
  }
  DefaultHandler(message);
}

void TVirtualStringTree::OnSetCursor(TMessage& message) {
  // The result stays 0 unless this window's client area is under the cursor, so the default
  // handler takes over.
  if (LOWORD(message.LParam) != HTCLIENT || reinterpret_cast<HWND>(message.WParam) != Handle()) return;
  POINT at;
  GetCursorPos(&at);
  ::ScreenToClient(Handle(), &at);
  // The resize cursor shows during a resize, or over a resizable divider in the header, where y <
  // 0.
  if (resizeColumn_ != NoColumn || (at.y < 0 && HeaderDividerAt(at.x) != NoColumn)) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE)));
    message.Result = TRUE;
  }
}

void TVirtualStringTree::OnPrintMessage(TMessage& message) {
  // Printing draws the frame, the header at its place in the window (also
  // when no part is named), and the rows below it.
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  LPARAM flags = message.LParam;
  if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(Handle())) return;
  if ((flags & PRF_NONCLIENT) != 0) {
    // The default handler prints only the frame.
    TMessage frame{WM_PRINT, message.WParam, PRF_NONCLIENT, 0};
    DefaultHandler(frame);
  }
  if (((flags & PRF_NONCLIENT) != 0 || flags == 0) && (header_.Options() & hoVisible) != 0)
    PaintHeader(dc, HeaderRectInWindow());
  if ((flags & PRF_CLIENT) != 0) {
    int saved = SaveDC(dc);
    if ((flags & PRF_NONCLIENT) != 0) {
      RECT header = HeaderRectInWindow();
      POINT origin;
      GetViewportOrgEx(dc, &origin);
      // With the frame printed, the viewport moves so the client origin lands under the header. A
      // header of {2,2,...,22} shifts it by (2,22).
      SetViewportOrgEx(dc, origin.x + header.left, origin.y + header.bottom, nullptr);
    }
    RECT client = ClientRect();
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    // The client area is drawn through WM_PRINTCLIENT, with the non-client flag removed, and
    // clipped to the client size.
    SendMessageW(Handle(), WM_PRINTCLIENT, message.WParam, flags & ~static_cast<LPARAM>(PRF_NONCLIENT));
    RestoreDC(dc, saved);
  }
}

TColumnIndex TVirtualStringTree::HeaderDividerAt(int x) {
  if ((header_.Options() & hoColumnResize) == 0) return NoColumn;
  TColumnIndex found = NoColumn;
  for (const TColumnSpan& span : ColumnSpans()) {
    // The right edge of a column grabs it; the last one of several wins.
    if ((header_.Columns()[span.index]->Options() & coResizable) != 0 && x >= span.right - kDividerGrip &&
        x <= span.right + kDividerGrip)
      found = span.index;
  }
  return found;
}

TColumnIndex TVirtualStringTree::HeaderColumnAt(int x) {
  if (header_.Columns().Count() == 0) return NoColumn;
  for (const TColumnSpan& span : ColumnSpans())
    if (x >= span.left && x < span.right) return span.index;
  return NoColumn;
}

// The position a column dropped at x takes: that of the column under x, the
// last one beyond the right end.
int TVirtualStringTree::DropPositionAt(int x) {
  TColumnIndex column = HeaderColumnAt(x);
  if (column != NoColumn) return header_.Columns()[column]->Position();
  return x < 0 ? 0 : header_.Columns().Count() - 1;
}

void TVirtualStringTree::OnLeftButtonDown(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
  // Any click, in the header or on a row, first gives the control focus if it can take it.
  if (CanFocus() && !Focused()) ::SetFocus(Handle());
  if (y < 0) {
    if ((header_.Options() & hoVisible) == 0) return;
    // A divider takes precedence over pressing the column it belongs to.
    resizeColumn_ = HeaderDividerAt(x);
    if (resizeColumn_ != NoColumn) {
      resizeStartX_ = x;
      resizeStartWidth_ = header_.Columns()[resizeColumn_]->Width();
    } else {
      TColumnIndex column = HeaderColumnAt(x);
      if (column != NoColumn && ((header_.Columns()[column]->Options() & coAllowClick) != 0 ||
                                 (header_.Options() & hoDrag) != 0)) {
        pressedColumn_ = column;
        pressX_ = x;
        dragging_ = false;
      }
      InvalidateHeader();
    }
    // Capture makes moves and the button-up arrive even when the mouse leaves the window.
    if (resizeColumn_ != NoColumn || pressedColumn_ != NoColumn) SetCapture(Handle());
    return;
  }
  PVirtualNode node = GetNodeAt(x, y);
  // A click on the expand button only toggles the node; it does not change the selection.
  if (node != nullptr && ButtonHit(node, x)) {
    SetExpanded(node, !Expanded(node));
    return;
  }
  ClickNode(node, (message.WParam & MK_CONTROL) != 0, (message.WParam & MK_SHIFT) != 0);
}

void TVirtualStringTree::OnRightButtonDown(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
  if (CanFocus() && !Focused()) ::SetFocus(Handle());
  // Right clicks change nothing without toRightClickSelect, and never in the header.
  if ((selectionOptions_ & toRightClickSelect) == 0 || y < 0) return;
  PVirtualNode node = GetNodeAt(x, y);
  // A click on a selected row keeps the selection the menu is meant for.
  if (node != nullptr && Selected(node)) ChangeFocus(node);
  else ClickNode(node, false, false);
}

void TVirtualStringTree::SetHotColumn(TColumnIndex column) {
  if (column == hotColumn_) return;
  hotColumn_ = column;
  InvalidateHeader();
}

void TVirtualStringTree::OnMouseMove(TMessage& message) {
  int x = GET_X_LPARAM(message.LParam);
  const bool overHeader = GET_Y_LPARAM(message.LParam) < 0 && (header_.Options() & hoVisible) != 0;
  // A hot column is tracked only while hovering the header with no press or resize under way;
  // otherwise it is cleared.
  SetHotColumn(overHeader && pressedColumn_ == NoColumn && resizeColumn_ == NoColumn ? HeaderColumnAt(x) : NoColumn);
  if (pressedColumn_ != NoColumn && (header_.Options() & hoDrag) != 0) {
    // A pressed column that the mouse takes a few pixels away is dragged.
    if (!dragging_ && std::abs(x - pressX_) > GetSystemMetrics(SM_CXDRAG)) dragging_ = true;
    if (dragging_ && DropPositionAt(x) != dropPosition_) {
      dropPosition_ = DropPositionAt(x);
      InvalidateHeader();
    }
    return;
  }
  if (resizeColumn_ == NoColumn) return;
  // The new width is the starting width plus the mouse's travel since the press. UpdateWindow
  // paints at once, so the divider follows the mouse.
  header_.Columns()[resizeColumn_]->SetWidth(resizeStartWidth_ + x - resizeStartX_);
  if (HandleAllocated()) UpdateWindow(Handle());
}

void TVirtualStringTree::OnLeftButtonUp(TMessage& message) {
  // The state is copied and reset before any event fires, so handlers see no press or resize under
  // way.
  TColumnIndex resized = resizeColumn_, pressed = pressedColumn_;
  if (resized == NoColumn && pressed == NoColumn) return;
  const bool dragged = dragging_;
  resizeColumn_ = pressedColumn_ = NoColumn;
  dragging_ = false;
  dropPosition_ = -1;
  if (GetCapture() == Handle()) ReleaseCapture();
  InvalidateHeader();
  if (resized != NoColumn) {
    if (OnColumnResize) OnColumnResize(&header_, resized);
  } else if (dragged) {
    TVirtualTreeColumn* column = header_.Columns()[pressed];
    int oldPosition = column->Position();
    column->SetPosition(DropPositionAt(GET_X_LPARAM(message.LParam)));
    // OnHeaderDragged fires only if the position actually changed, and receives the old position.
    if (column->Position() != oldPosition && OnHeaderDragged) OnHeaderDragged(&header_, pressed, oldPosition);
  } else if ((header_.Columns()[pressed]->Options() & coAllowClick) != 0 && GET_Y_LPARAM(message.LParam) < 0 &&
             HeaderColumnAt(GET_X_LPARAM(message.LParam)) == pressed) {
    if (OnHeaderClick) OnHeaderClick(&header_, pressed);
  }
}

void TVirtualStringTree::OnKeyDownMessage(TMessage& message) {
  WORD key = static_cast<WORD>(message.WParam);
  unsigned shift = ShiftFromKeyboard();
  if (OnKeyDown) OnKeyDown(this, key, shift);
  // OnKeyDown may set key to 0 to consume it, which skips all handling below.
  if (key == 0) return;
  const bool ctrl = (shift & scCtrl) != 0, withShift = (shift & scShift) != 0;
  ValidateRows();
  if (rows_.empty()) return;
  PVirtualNode focused = focused_;
  int row = RowOf(focused);
  // A page is the number of whole rows in the client area, at least 1; 300 pixels of 18-pixel rows
  // gives 16.
  int page = std::max(1, static_cast<int>(ClientRect().bottom) / nodeHeight_);
  int last = static_cast<int>(rows_.size()) - 1;
  // Targets are clamped to the first and last rows, so moving past either end stops there.
  auto rowNode = [this, last](int r) { return rows_[static_cast<size_t>(Clamp(r, 0, last))]; };
  switch (key) {
    // With no focused row, Up and Down both go to the first row.
    case VK_UP: MoveFocusByKey(row < 0 ? rowNode(0) : rowNode(row - 1), ctrl, withShift); break;
    case VK_DOWN: MoveFocusByKey(row < 0 ? rowNode(0) : rowNode(row + 1), ctrl, withShift); break;
    case VK_PRIOR: MoveFocusByKey(rowNode(row - page), ctrl, withShift); break;
    case VK_NEXT: MoveFocusByKey(rowNode(std::max(row, 0) + page), ctrl, withShift); break;
    case VK_HOME: MoveFocusByKey(rowNode(0), ctrl, withShift); break;
    case VK_END: MoveFocusByKey(rowNode(last), ctrl, withShift); break;
    case VK_LEFT:
      if (focused == nullptr) break;
      if (focused->FirstChild != nullptr && Expanded(focused)) SetExpanded(focused, false);
      else if (NodeParent(focused) != nullptr) MoveFocusByKey(focused->Parent, false, false);
      break;
    case VK_RIGHT:
      if (focused == nullptr || focused->FirstChild == nullptr) break;
      if (!Expanded(focused)) SetExpanded(focused, true);
      else MoveFocusByKey(focused->FirstChild, false, false);
      break;
    case VK_SPACE:
      // Ctrl+Space toggles the focused node through ClickNode's Ctrl path.
      if (focused != nullptr && ctrl) ClickNode(focused, true, false);
      break;
    case 'A':
      if (ctrl) SelectAll();
      break;
    default: break;
  }
}

void TVirtualStringTree::OnScroll(TMessage& message) {
  const bool vertical = message.Msg == WM_VSCROLL;
  const int bar = vertical ? SB_VERT : SB_HORZ;
  SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(Handle(), bar, &info);
  // A vertical line is one row; a horizontal line is 16 pixels.
  const int line = vertical ? nodeHeight_ : 16;
  const int page = static_cast<int>(info.nPage);
  int position = vertical ? offsetY_ : offsetX_;
  switch (LOWORD(message.WParam)) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = info.nTrackPos; break;  // 32 bits, unlike the message's
    case SB_TOP: position = 0; break;
    // SB_BOTTOM asks for nMax; SetOffsetY then clamps that to the largest valid offset.
    case SB_BOTTOM: position = info.nMax; break;
    default: return;
  }
  if (vertical) SetOffsetY(position);
  else SetOffsetX(position);
}

void TVirtualStringTree::OnMouseWheel(TMessage& message) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  int delta = GET_WHEEL_DELTA_WPARAM(message.WParam);
  // With one notch (120), 3 lines and 18-pixel rows, the offset drops by 54 and the view scrolls
  // up. If the system call fails, lines keeps its default of 3.
  SetOffsetY(offsetY_ - delta * static_cast<int>(lines) * nodeHeight_ / WHEEL_DELTA);
}

void TVirtualStringTree::OnContextMenuMessage(TMessage& message) {
  POINT at{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  // A point of (-1,-1) means the menu was opened from the keyboard.
  if (at.x == -1 && at.y == -1) {
    // From the keyboard: under the focused row.
    RECT rect = focused_ != nullptr ? GetDisplayRect(focused_) : RECT{0, 0, 0, 0};
    // The menu is placed at the bottom-left of the focused row, inside the margin, or at the
    // client's top-left when no row has focus.
    at = ClientToScreen({rect.left + kMargin, std::max(0L, rect.bottom)});
    // LParam is rewritten so any default handling sees the computed point.
    message.LParam = MAKELPARAM(at.x, at.y);
  }
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, ScreenToClient(at), handled);
  // A nonzero Result makes WndProc skip the default context-menu handling.
  if (handled) message.Result = 1;
}

}  // namespace lv
