// The track bar.
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

namespace lv {

// ---- TTrackBar

std::vector<TPublishedProperty> TTrackBar::PublishedProperties() {
  // Min, Max and Position exposed by name with getter and setter; values set here go through the
  // clamping setters.
  return {IntegerProperty("Min", &TTrackBar::Min, &TTrackBar::SetMin),
          IntegerProperty("Max", &TTrackBar::Max, &TTrackBar::SetMax),
          IntegerProperty("Position", &TTrackBar::Position, &TTrackBar::SetPosition)};
}

// Defaults: 150 by 45, takes focus with Tab, button-face background.
TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& params) {
  // Makes sure the common control classes are initialised before the trackbar class is used for
  // the window.
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = TRACKBAR_CLASSW;
  // Any tick style but tsNone asks the control to draw ticks at the tick frequency.
  params.Style |= orientation_ == TTrackBarOrientation::trVertical ? TBS_VERT : TBS_HORZ;
  if (tickStyle_ == TTickStyle::tsNone) params.Style |= TBS_NOTICKS;
  else params.Style |= TBS_AUTOTICKS;
  // Any other tick-mark value sets neither flag and leaves the control's default side.
  if (tickMarks_ == TTickMark::tmBoth) params.Style |= TBS_BOTH;
  if (tickMarks_ == TTickMark::tmTopLeft) params.Style |= TBS_TOP;
  if (showSelRange_) params.Style |= TBS_ENABLESELRANGE;
  if (positionToolTip_ != TPositionToolTip::ptNone) params.Style |= TBS_TOOLTIPS;
}

// Once the window exists, pushes the stored range, frequency, position and selection to it, since
// the setters only store values while there is no handle.
void TTrackBar::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  ApplyRange();
  ApplySelection();
  // TBTS_TOP stands for every value not listed; the side is sent only when a tooltip is asked for.
  WPARAM side = TBTS_TOP;
  switch (positionToolTip_) {
    case TPositionToolTip::ptLeft: side = TBTS_LEFT; break;
    case TPositionToolTip::ptBottom: side = TBTS_BOTTOM; break;
    case TPositionToolTip::ptRight: side = TBTS_RIGHT; break;
    default: break;
  }
  if (positionToolTip_ != TPositionToolTip::ptNone) SendMessageW(Handle(), TBM_SETTIPSIDE, side, 0);
}

// Min, max and frequency are sent without redraw and the position last with redraw, so the control
// repaints once with its final state.
void TTrackBar::ApplyRange() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  SendMessageW(window, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageW(window, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageW(window, TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
  SendMessageW(window, TBM_SETPOS, TRUE, position_);
}

// A start and end of 0 both are read as no selection and clear it.
void TTrackBar::ApplySelection() {
  if (!HandleAllocated()) return;
  if (selStart_ == 0 && selEnd_ == 0) {
    SendMessageW(Handle(), TBM_CLEARSEL, TRUE, 0);
    return;
  }
  // The start is sent without redraw and the end with it, so the selection is painted once.
  SendMessageW(Handle(), TBM_SETSELSTART, FALSE, selStart_);
  SendMessageW(Handle(), TBM_SETSELEND, TRUE, selEnd_);
}

// Reversed bounds are swapped: SetRange(10, 2) stores 2 to 10, and a position of 15 becomes 10.
// OnChange is not fired.
void TTrackBar::SetRange(int min, int max) {
  if (max < min) std::swap(min, max);
  min_ = min;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  ApplyRange();
  ApplySelection();
}

// A min above max pushes max up with it: with max 20, SetMin(50) sets 50 to 50; SetMax likewise
// pulls min down.
void TTrackBar::SetMin(int value) { SetRange(value, std::max(value, max_)); }
void TTrackBar::SetMax(int value) { SetRange(std::min(value, min_), value); }

// The value is clamped before the compare, so an out-of-range value equal after clamping is a
// no-op. OnChange is not fired; only user scrolling raises it.
void TTrackBar::SetPosition(int value) {
  value = std::clamp(value, min_, max_);
  if (value == position_) return;
  position_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), TBM_SETPOS, TRUE, value);
}

void TTrackBar::SetSelStart(int value) {
  if (value == selStart_) return;
  selStart_ = value;
  ApplySelection();
}

void TTrackBar::SetSelEnd(int value) {
  if (value == selEnd_) return;
  selEnd_ = value;
  ApplySelection();
}

// This and the setters below change window styles, which take effect only in a recreated window.
void TTrackBar::SetShowSelRange(bool value) {
  if (value == showSelRange_) return;
  showSelRange_ = value;
  RecreateWnd();
}

void TTrackBar::SetFrequency(int value) {
  if (value == frequency_) return;
  // Stored as at least 1; the compare runs before that, so SetFrequency(0) with 1 stored still
  // resends the range.
  frequency_ = std::max(1, value);
  ApplyRange();
}

void TTrackBar::SetOrientation(TTrackBarOrientation value) {
  if (value == orientation_) return;
  orientation_ = value;
  // The bar turns with its length.
  SetBounds(Left(), Top(), Height(), Width());
  RecreateWnd();
}

void TTrackBar::SetTickStyle(TTickStyle value) {
  if (value == tickStyle_) return;
  tickStyle_ = value;
  RecreateWnd();
}

void TTrackBar::SetTickMarks(TTickMark value) {
  if (value == tickMarks_) return;
  tickMarks_ = value;
  RecreateWnd();
}

void TTrackBar::SetPositionToolTip(TPositionToolTip value) {
  if (value == positionToolTip_) return;
  positionToolTip_ = value;
  RecreateWnd();
}

void TTrackBar::Changed() {
  if (OnChange) OnChange(this);
}

// Reads the position from the control, not from the message, and raises OnChange only when it
// differs from the stored one, so repeated notifications at one spot stay silent.
void TTrackBar::OnScroll(TMessage& message) {
  int position = static_cast<int>(SendMessageW(Handle(), TBM_GETPOS, 0, 0));
  message.Result = 0;
  if (position == position_) return;
  position_ = position;
  Changed();
}

void TTrackBar::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_HSCROLL:
    // Both scroll notifications are handled here and not passed on to the base class.
    case CN_VSCROLL: OnScroll(message); return;
    default: break;
  }
  TWinControl::WndProc(message);
}

}  // namespace lv
