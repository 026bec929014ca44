// The splitter: drags the edge of the control it stands beside.
#include "ComCtrls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace lv {

// ---- TSplitter

std::vector<TPublishedProperty> TSplitter::PublishedProperties() {
  return {BooleanProperty("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled)};
}

// Starts 3 by 100 pixels and aligned left, so by default it resizes the left-aligned control
// beside it.
TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  controlStyle_ = csCaptureMouse | csOpaque;
  SetParentColor(true);
  SetBounds(0, 0, 3, 100);
  SetAlign(TAlign::alLeft);
}

void TSplitter::SetBeveled(bool value) {
  beveled_ = value;
  Invalidate();
}

// Probes the pixel just outside the splitter's edge on the side its alignment faces and returns
// the first visible sibling of the same alignment that contains it; a left-aligned splitter at
// Left 120 probes x 119. Other alignments find nothing, so WM_LBUTTONDOWN starts no drag.
TControl* TSplitter::FindControl() const {
  TWinControl* parent = Parent();
  if (parent == nullptr) return nullptr;
  POINT probe{Left(), Top()};
  switch (Align()) {
    case TAlign::alLeft: probe.x = Left() - 1; break;
    case TAlign::alRight: probe.x = Left() + Width(); break;
    case TAlign::alTop: probe.y = Top() - 1; break;
    case TAlign::alBottom: probe.y = Top() + Height(); break;
    default: return nullptr;
  }
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* control = parent->Controls(i);
    if (control == this || !control->Visible() || control->Align() != Align()) continue;
    RECT bounds = control->BoundsRect();
    if (PtInRect(&bounds, probe) != 0) return control;
  }
  return nullptr;
}

// The parent's client extent along the drag axis, less every other visible control aligned on that
// axis (the splitter included), less minSize_: a client width of 500, the 3-pixel splitter and
// another left panel of 100, with minSize_ 30, give 367.
int TSplitter::MaxSizeFor(TControl* control) const {
  TWinControl* parent = Parent();
  RECT client = parent->ClientRect();
  int room = Horizontal() ? client.bottom - client.top : client.right - client.left;
  // Everything else on the same axis keeps its size; MinSize stays for the rest.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* other = parent->Controls(i);
    if (other == control || !other->Visible()) continue;
    bool sameAxis = Horizontal() ? (other->Align() == TAlign::alTop || other->Align() == TAlign::alBottom)
                                 : (other->Align() == TAlign::alLeft || other->Align() == TAlign::alRight);
    if (sameAxis) room -= Horizontal() ? other->Height() : other->Width();
  }
  return room - minSize_;
}

void TSplitter::MoveTo(POINT inParent) {
  if (control_ == nullptr) return;
  int delta = 0;
  switch (Align()) {
    case TAlign::alLeft: delta = inParent.x - downAt_.x; break;
    // Right and bottom controls lie past the splitter, so moving toward them shrinks them:
    // downSize_ 200, pressed at x 300 and now at 280, gives 220.
    case TAlign::alRight: delta = downAt_.x - inParent.x; break;
    case TAlign::alTop: delta = inParent.y - downAt_.y; break;
    case TAlign::alBottom: delta = downAt_.y - inParent.y; break;
    default: return;
  }
  int size = downSize_ + delta;
  size = std::min(size, MaxSizeFor(control_));
  // The minimum is applied last, so it wins when the maximum falls below it.
  size = std::max(size, minSize_);
  if (Horizontal()) control_->SetHeight(size);
  else control_->SetWidth(size);
}

void TSplitter::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: {
      control_ = FindControl();
      if (control_ != nullptr) {
        // Mouse positions arrive relative to the splitter; adding Left and Top puts them in parent
        // coordinates, the space MoveTo compares in. The size at the press is kept so each move
        // sets the size from the whole drag.
        downAt_ = {GET_X_LPARAM(message.LParam) + Left(), GET_Y_LPARAM(message.LParam) + Top()};
        downSize_ = Horizontal() ? control_->Height() : control_->Width();
      }
      break;
    }
    case WM_MOUSEMOVE:
      SetCursor(LoadCursorW(nullptr, Horizontal() ? IDC_SIZENS : IDC_SIZEWE));
      MoveTo({GET_X_LPARAM(message.LParam) + Left(), GET_Y_LPARAM(message.LParam) + Top()});
      break;
    case WM_LBUTTONUP:
      if (control_ != nullptr) {
        MoveTo({GET_X_LPARAM(message.LParam) + Left(), GET_Y_LPARAM(message.LParam) + Top()});
        // Clearing the control ends the drag, so later mouse moves leave sizes alone, and OnMoved
        // fires only for a drag that had a control.
        control_ = nullptr;
        if (OnMoved) OnMoved(this);
      }
      break;
    default: break;
  }
  TGraphicControl::WndProc(message);
}

void TSplitter::Paint() {
  TCanvas& canvas = Canvas();
  RECT rect = ClientRect();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(rect);
  if (beveled_) DrawEdge(canvas.Handle(), &rect, BDR_RAISEDINNER, BF_RECT);
}

}  // namespace lv
