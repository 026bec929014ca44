// Painting the virtual tree.
#include "VirtualTrees.h"

#include <windowsx.h>

#include <algorithm>

#include "Forms.h"
#include "Menus.h"
#include "VirtualTreeParts.h"

namespace lv {

using namespace vtree;

// ---- Painting

void TVirtualStringTree::PaintWindow(HDC dc) {
  // Nothing is painted while updates are suspended (updateCount_ > 0). EndUpdate invalidates the
  // window once the count drops back to zero, so the skipped area is painted then.
  RECT area;
  if (GetClipBox(dc, &area) == NULLREGION || updateCount_ > 0) return;
  RECT client = ClientRect();
  // The clip box is cut down to the client rectangle. If the two do not overlap, there is nothing
  // to draw.
  if (!IntersectRect(&area, &area, &client)) return;
  // Locals are destroyed in reverse order, so scope releases the memory DC first. Only then does
  // the buffer copy its bitmap, covering exactly `area`, to dc and delete it.
  TBufferedPaint buffer(dc, area);
  TCanvas& canvas = Canvas();
  canvas.Font().Assign(Font());
  TCanvasDCScope scope(canvas, buffer.Dc());
  PaintRows(canvas, area);
}

void TVirtualStringTree::PaintRows(TCanvas& canvas, const RECT& area) {
  // The rows are rebuilt first, so rows_ and the node indices used below match the nodes visible
  // now.
  ValidateRows();
  std::vector<TColumnSpan> spans = ColumnSpans();
  // Rows fill their own background; the canvas only writes text and lines.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  canvas.Pen().SetColor(clWindowText);
  // Only rows that meet `area` are visited. With nodeHeight_ 18, offsetY_ 40 and area 0..100:
  // first is 40/18 = 2 and last is (99+40)/18 = 7. Row 2 starts at 36-40 = -4 and is partly
  // clipped. With no rows, last is -1 and the loop is skipped.
  int first = std::max(0, (static_cast<int>(area.top) + offsetY_) / nodeHeight_);
  int last = std::min(static_cast<int>(rows_.size()) - 1, (static_cast<int>(area.bottom) - 1 + offsetY_) / nodeHeight_);
  for (int row = first; row <= last; ++row) {
    int top = row * nodeHeight_ - offsetY_;
    PaintNode(canvas, rows_[static_cast<size_t>(row)], {area.left, top, area.right, top + nodeHeight_}, spans);
  }
  // This strip runs from under the last row to the bottom of `area`, but never starts above
  // area.top. WM_ERASEBKGND is answered without erasing, so this fill is the only background
  // there.
  RECT below{area.left, std::max(static_cast<int>(area.top), (last + 1) * nodeHeight_ - offsetY_), area.right,
             area.bottom};
  if (below.top < below.bottom) FillColor(canvas.Handle(), below, Color());
}

void TVirtualStringTree::PaintNode(TCanvas& canvas, PVirtualNode node, const RECT& row,
                                   const std::vector<TColumnSpan>& spans) {
  const bool focusedWindow = Focused();
  const bool selected = Selected(node);
  const bool fullRow = (selectionOptions_ & toFullRowSelect) != 0;
  const TColor selectionColor = focusedWindow ? clHighlight : clBtnFace;
  const TColor selectionText = focusedWindow ? clHighlightText : clWindowText;
  const TColumnIndex mainColumn = MainColumnIndex();
  HDC dc = canvas.Handle();
  // The whole row takes the control colour first. Selection colour then goes over it, either
  // across every column (full-row) or behind the main cell's text only.
  FillColor(dc, row, Color());
  RECT focusRect{0, 0, 0, 0};
  if (fullRow) {
    // ColumnSpans always returns at least one span, so front() and back() are valid. The focus
    // rectangle runs from the first column's left to the last column's right.
    focusRect = {spans.front().left, row.top, spans.back().right, row.bottom};
    if (selected) FillColor(dc, focusRect, selectionColor);
  }

  for (const TColumnSpan& span : spans) {
    // Cells that lie wholly outside the painted strip are skipped. When scrolled, a span can start
    // left of zero.
    if (span.right <= row.left || span.left >= row.right) continue;
    RECT cell{span.left, row.top, span.right, row.bottom};
    const bool main = span.index == mainColumn;
    // Text clips itself; buttons and images are clipped to their cell. The
    // canvas lets go of the context around the clipping, so that the saved
    // state holds none of its tools.
    const bool clip = main || images_ != nullptr || stateImages_ != nullptr;
    int saved = 0;
    if (clip) {
      canvas.SetHandle(nullptr);
      saved = SaveDC(dc);
      IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
      canvas.SetHandle(dc);
    }
    int x = cell.left + kMargin;
    if (main) {
      // Content starts NodeIndentX into the cell, and the button slot lies one indent_ to its
      // left. Take level 0 with indent_ 18: with toShowRoot, x = 4+18 = 22 and slot = 4, so the
      // button is drawn. Without it, slot = -14, so it is not. ButtonHit applies the same test.
      x = cell.left + NodeIndentX(node);
      int slot = x - indent_;
      if ((paintOptions_ & toShowButtons) != 0 && node->FirstChild != nullptr && slot >= cell.left + kMargin) {
        int cx = slot + indent_ / 2, cy = (row.top + row.bottom) / 2;
        // With kButtonSize 9, the box spans cx-4 to cx+5, nine pixels centred on cx. The minus
        // sign always shows; the vertical bar that turns it into a plus appears only while the
        // node is collapsed.
        RECT box{cx - kButtonSize / 2, cy - kButtonSize / 2, cx + kButtonSize / 2 + 1, cy + kButtonSize / 2 + 1};
        FillColor(dc, box, clWindow);
        FrameColor(dc, box, clGray);
        canvas.MoveTo(cx - 2, cy);
        canvas.LineTo(cx + 3, cy);
        if (!Expanded(node)) {
          canvas.MoveTo(cx, cy - 2);
          canvas.LineTo(cx, cy + 3);
        }
      }
    }
    // Images: the state image, then the normal one.
    for (auto [list, kind] : {std::pair{stateImages_, TVTImageKind::ikState},
                              std::pair{images_, TVTImageKind::ikNormal}}) {
      if (list == nullptr) continue;
      int index = -1;
      bool ghosted = false;
      if (OnGetImageIndex) OnGetImageIndex(this, node, kind, span.index, ghosted, index);
      // Outside the main column, a missing image takes no room. In the main column the slot is
      // kept even without an image, so the text there lines up from row to row.
      if (index < 0 && !main) continue;
      int width = 0, height = 0;
      ImageList_GetIconSize(list, &width, &height);
      if (index >= 0)
        ImageList_Draw(list, index, dc, x, (row.top + row.bottom - height) / 2,
                       ILD_TRANSPARENT | (ghosted ? ILD_BLEND50 : 0));
      // Each list present advances x by its icon width plus 2 pixels, so the state image sits left
      // of the normal one.
      x += width + 2;
    }
    std::string text;
    if (OnGetText) OnGetText(this, node, span.index, text);
    if (main && !fullRow) {
      // Without full-row selection only the main cell's text is marked.
      SIZE extent = text.empty() ? SIZE{0, 0} : canvas.TextExtent(text);
      // The mark covers the text plus kTextMargin on each side, cut at the cell's right edge. For
      // x 40 and text 50 wide, the right edge is 40+50+8 = 98.
      focusRect = {x, row.top, std::min(static_cast<LONG>(x + extent.cx + 2 * kTextMargin), cell.right), row.bottom};
      if (selected) FillColor(dc, focusRect, selectionColor);
    }
    if (!text.empty()) {
      RECT textRect{x + kTextMargin, row.top, cell.right - kTextMargin, row.bottom};
      // span.index is negative only for the single span used when there are no columns; that text
      // is left-justified.
      TAlignment alignment = span.index >= 0 ? header_.Columns()[span.index]->Alignment() : TAlignment::taLeftJustify;
      // Selection text colour is used only where selection background was filled: every cell with
      // full-row select, otherwise the main cell.
      canvas.Font().SetColor(selected && (fullRow || main) ? selectionText : Font().Color());
      canvas.DrawText(text, textRect, TextFormat(alignment));
    }
    if (clip) {
      canvas.SetHandle(nullptr);
      RestoreDC(dc, saved);
      canvas.SetHandle(dc);
    }
  }
  // The focus rectangle is drawn last, over all cells, and only while the window has focus.
  // Without full-row select, focusRect stays empty unless the main cell was painted.
  if (node == focused_ && focusedWindow && focusRect.right > focusRect.left) DrawFocusRect(dc, &focusRect);
}

namespace {

// A small filled triangle, kSortGlyphSize wide, centred on y: pointing up for
// an ascending sort, down for a descending one.
void PaintSortGlyph(HDC dc, int left, int y, bool ascending, TColor color) {
  const int half = kSortGlyphSize / 2;
  // half is 4, so the triangle is 8 wide and 4 tall. For left 100 and y 10, `up` is (100,12),
  // (108,12), (104,8).
  const POINT up[3] = {{left, y + half / 2}, {left + kSortGlyphSize, y + half / 2}, {left + half, y - half / 2}};
  const POINT down[3] = {{left, y - half / 2}, {left + kSortGlyphSize, y - half / 2}, {left + half, y + half / 2}};
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color));
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(color));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Polygon(dc, ascending ? up : down, 3);
  // The old pen and brush are selected back before deleting, so no object is deleted while still
  // selected into dc.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

}  // namespace

RECT TVirtualStringTree::HeaderRectInWindow() {
  RECT window;
  GetWindowRect(Handle(), &window);
  POINT client{0, 0};
  ::ClientToScreen(Handle(), &client);
  int left = client.x - window.left, top = client.y - window.top;
  // In window coordinates, the header sits directly above the client area and is header_.Height()
  // tall. Its right edge mirrors the left border. With a 2-pixel border and a 20-pixel header, the
  // client starts at (2,22) and the header is {2, 2, width-2, 22}.
  return {left, top - header_.Height(), window.right - window.left - left, top};
}

void TVirtualStringTree::InvalidateHeader() {
  if (HandleAllocated() && (header_.Options() & hoVisible) != 0)
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE);
}

void TVirtualStringTree::PaintHeader(HDC dc, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  TBufferedPaint buffer(dc, rect);
  TCanvas& canvas = headerCanvas_;
  canvas.Font().Assign(header_.Font());
  TCanvasDCScope scope(canvas, buffer.Dc());
  const bool ownerDraw = (header_.Options() & hoOwnerDraw) != 0 && OnAdvancedHeaderDraw && OnHeaderDrawQueryElements;
  TVirtualTreeColumns& columns = header_.Columns();
  // Starting at rect.left minus offsetX_ keeps the header columns aligned with the row cells when
  // scrolled sideways.
  int x = static_cast<int>(rect.left) - offsetX_;
  // A dragged column goes before the column at the drop position, or after
  // it when it comes from its left.
  int dropX = -1;
  bool dropMarkTheirs = false;
  // This is the display position of the column being dragged, or -1 when no drag is under way.
  const int fromPosition = dragging_ && pressedColumn_ != NoColumn ? columns[pressedColumn_]->Position() : -1;
  // The loop runs one step past the last column. That extra step paints the blank filler with a
  // null column, from the last column's right edge to rect.right. It is empty when the columns
  // already reach past rect.right.
  for (int position = 0; position <= columns.Count(); ++position) {
    TVirtualTreeColumn* column = position < columns.Count() ? columns.ColumnAtPosition(position) : nullptr;
    int right = column != nullptr ? x + column->Width() : std::max(static_cast<int>(rect.right), x);
    // Dragging the column at position 1 to position 3 puts the mark on the right edge of the
    // column now at 3. Dragging it to position 0 puts the mark on the left edge.
    if (dragging_ && position == dropPosition_) dropX = dropPosition_ > fromPosition ? right : x;
    if (right > x && right > rect.left && x < rect.right) {
      THeaderPaintInfo info;
      info.TargetCanvas = &canvas;
      info.Column = column;
      info.PaintRectangle = {x, rect.top, right, rect.bottom};
      info.TextRectangle = {x + kTextMargin, rect.top, right - kTextMargin, rect.bottom};
      info.IsDownIndex = column != nullptr && column->Index() == pressedColumn_;
      info.IsHoverIndex = column != nullptr && column->Index() == hotColumn_;
      if (column != nullptr && column->Index() == header_.SortColumn()) {
        // The glyph at the column's right edge; the text keeps clear of it.
        info.ShowSortGlyph = true;
        // For a right edge of 200, the glyph starts at 200-4-8 = 188 and the text ends at 184. The
        // text's right edge is never pulled left of its own left edge.
        info.SortGlyphPos = right - kTextMargin - kSortGlyphSize;
        info.TextRectangle.right = std::max<LONG>(info.TextRectangle.left, info.SortGlyphPos - kTextMargin);
      }
      // An owner-draw handler paints in the order the parts lie: the
      // background, then glyphs and text over it, then the drop mark.
      THeaderPaintElements theirs = 0;
      if (ownerDraw) {
        // The handler sets the bits of the parts it will draw itself. Each bit it sets suppresses
        // the matching default drawing below.
        OnHeaderDrawQueryElements(&header_, info, theirs);
        if ((theirs & hpeBackground) != 0) OnAdvancedHeaderDraw(&header_, info, hpeBackground);
      }
      if ((theirs & hpeBackground) == 0) {
        canvas.Brush().SetStyle(TBrushStyle::bsSolid);
        canvas.Brush().SetColor(header_.Color());
        canvas.FillRect(info.PaintRectangle);
        RECT edge = info.PaintRectangle;
        DrawEdge(canvas.Handle(), &edge, info.IsDownIndex ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      const THeaderPaintElements content = theirs & (hpeHeaderGlyph | hpeSortGlyph | hpeText);
      if (content != 0) OnAdvancedHeaderDraw(&header_, info, content);
      if (column != nullptr && (theirs & hpeText) == 0 && !column->Text().empty()) {
        RECT text = info.TextRectangle;
        // The text of a pressed column moves one pixel down and right, to match its sunken edge.
        if (info.IsDownIndex) OffsetRect(&text, 1, 1);
        canvas.Brush().SetStyle(TBrushStyle::bsClear);
        canvas.DrawText(column->Text(), text, TextFormat(column->Alignment(), (column->Options() & coWrapCaption) != 0));
      }
      if (info.ShowSortGlyph && (theirs & hpeSortGlyph) == 0)
        PaintSortGlyph(canvas.Handle(), info.SortGlyphPos, (rect.top + rect.bottom) / 2,
                       header_.SortDirection() == TSortDirection::sdAscending, header_.Font().Color());
      // The handler may draw the drop mark only for the position being painted. When it does, the
      // default bar is left out.
      if (dragging_ && position == dropPosition_ && (theirs & hpeDropMark) != 0) {
        OnAdvancedHeaderDraw(&header_, info, hpeDropMark);
        dropMarkTheirs = true;
      }
    }
    x = right;
  }
  if (dropX >= 0 && !dropMarkTheirs)
    FillColor(canvas.Handle(), {dropX - 1, rect.top, dropX + 1, rect.bottom}, clHighlight);
}

}  // namespace lv
