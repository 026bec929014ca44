// Handlers of the controls that have a client area of their own and scroll
// bars: edit boxes, memos and list boxes (TacEditWnd), list views with their
// column header (TacListViewWnd), data grids (TacGridWnd, TacGridEhWnd) and
// tree views (TacTreeViewWnd).
//
// The control keeps painting its own client area. The handler paints the
// frame and the scroll bars from the skin (TacScrollWnd), gives the control
// the colours of its section (and puts the control's own back when the skin
// goes), keeps the skinned bars in step with what the control does, and
// renders the whole control into a device context when it is printed for an
// animation (WM_PRINT). A list view's header in report style is drawn whole
// by the handler: items from "COLHEADER" (else "BUTTON") with text, image and
// sort arrow, the hot item under the mouse and the pressed one.
//
// They are made by the control adapter for a form's controls, by the dialog
// handler for a dialog's children (by window class) and by RefreshEditHandler.
// The pure decisions (header layout, thumb tracking by items, the messages
// after which the bars follow the control) are in EditGeometry.h.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "EditGeometry.h"
#include "Graphics.h"
#include "ScrollWnd.h"

namespace lv {

// The reactions every client-area handler shares.
class TacBaseWnd : public TacScrollWnd {
public:
  using TacScrollWnd::TacScrollWnd;
  LV_CLASS(TacBaseWnd, TacScrollWnd)
  void HandleMessage(TMessage& message) override;

protected:
  // Whether the handler takes part: bound, with skin state, skinned.
  bool Active() const;
};

class TacEditWnd : public TacBaseWnd {
public:
  // section: "EDIT" when empty; it is always written to the skin state.
  TacEditWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  LV_CLASS(TacEditWnd, TacBaseWnd)

  void KeepOriginalColors() override;
  void RestoreOriginalColors() override;
  void ApplySkinColors() override;
  void HandleMessage(TMessage& message) override;

  // The background of a window without owner control (clWindow in dialogs).
  TColor Color = clWindow;
  TColor SavedFocusColor = 0;
  // The frame colour of a drop-down list (0 = black).
  TColor FrameColor = 0;

protected:
  // Whether the handler's skin state is updating (nothing is painted then).
  bool Updating() const;
  void ApplyColorsOnce();
  // The frame and both bars from the skin into dc (nullptr: the window DC).
  void PaintFrame(HDC dc);
  // The whole control into a printing device context (WM_PRINT).
  void PrintWindowInto(HDC dc);
  // Runs paint with dc's origin moved past the frame and clipped to the
  // client part of the picture.
  template <class F>
  void WithClientOrigin(HDC dc, F&& paint);
  // The frame width (the left edge the procedure below computed).
  int FrameWidth() const { return LeftEdge; }

private:
  void OnNcPaint(TMessage& message);
  void OnPaint(TMessage& message);
  void OnEraseBackground(TMessage& message);
  void AfterBase(TMessage& message);
};

class TacListViewWnd : public TacEditWnd {
public:
  TacListViewWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section,
                 bool repaint);
  ~TacListViewWnd() override;
  LV_CLASS(TacListViewWnd, TacEditWnd)

  void KeepOriginalColors() override;
  void RestoreOriginalColors() override;
  void ApplySkinColors() override;
  void HandleMessage(TMessage& message) override;

  // The header drawn into dc (nullptr: through BeginPaint of the header).
  void PaintHeader(HDC dc);
  // One item (column index; -2 the empty rest right of the last item).
  void PaintHeaderSection(const RECT& rect, int columnIndex, HDC dc);
  // The rectangle of the item at display position `position`.
  bool GetHeaderItemRect(int position, RECT& rect) const;
  // The header's messages while it is hooked.
  LRESULT HeaderWndProc(UINT msg, WPARAM wParam, LPARAM lParam);

  HWND HeaderWnd() const { return header_; }
  int PressedColumn = -1;
  int HotColumn = -1;

private:
  TListViewStyle ViewStyle() const;
  void HookHeader(HWND header);
  void UnhookHeader();
  // The column under a screen point, -2 for none.
  int HeaderHitTestAt(POINT screen) const;
  // SB_THUMBTRACK of a skinned bar: the list scrolled by whole items.
  void TrackThumb(const TMessage& message, bool vertical);

  HWND header_ = nullptr;
  // The thumb position the list was last scrolled to in a drag (-1: none).
  int lastThumb_[2] = {-1, -1};
  TColor savedBackground_ = 0;
  TColor savedText_ = 0;
  bool savedListColors_ = false;
};

// A grid of any class with the grid properties ("FixedColor", "TitleFont",
// "ControlLook", ...); properties a grid lacks are skipped.
// Gives a window back the visual styles a handler's creation switched off.
void KeepVisualStyles(HWND window);

class TacGridWnd : public TacEditWnd {
public:
  // A grid keeps the system's visual styles (its cells are drawn by them).
  TacGridWnd(HWND window, TsCommonData* skinData, TsSkinManager* manager, const std::string& section, bool repaint);
  LV_CLASS(TacGridWnd, TacEditWnd)

  void KeepOriginalColors() override;
  void RestoreOriginalColors() override;
  void ApplySkinColors() override;
  void HandleMessage(TMessage& message) override;

private:
  enum Saved { FixedColor, FooterColor, FooterCellColor, TitleFontColor, TitleColor, IndicatorIconColor,
               SelectionColor, SelectionTextColor, GridLineColor, GridFixedLineColor, FixedGradientFrom,
               FixedGradientTo, FixedGradientMirrorFrom, FixedGradientMirrorTo, SavedCount };
  std::array<TColor, SavedCount> saved_{};
  std::array<bool, SavedCount> has_{};
};

class TacGridEhWnd : public TacGridWnd {
public:
  using TacGridWnd::TacGridWnd;
  LV_CLASS(TacGridEhWnd, TacGridWnd)
  void HandleMessage(TMessage& message) override { TacGridWnd::HandleMessage(message); }
};

class TacTreeViewWnd : public TacEditWnd {
public:
  using TacEditWnd::TacEditWnd;
  LV_CLASS(TacTreeViewWnd, TacEditWnd)

  void RestoreOriginalColors() override;
  void ApplySkinColors() override;
  void HandleMessage(TMessage& message) override;
};

}  // namespace lv
