// The status bar and its panels.
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "TextWin32.h"

namespace lv {

// ---- TStatusPanel

void TStatusPanel::SetText(const std::string& value) {
  if (value == text_) return;
  text_ = value;
  Changed(false);
}

void TStatusPanel::SetWidth(int value) {
  if (value == width_) return;
  width_ = value;
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle value) {
  style_ = value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value) {
  bevel_ = value;
  Changed(false);
}

// Linear search of the owner's list; -1 when the panel is not in it, which UpdatePanel ignores.
int TStatusPanel::Index() const { return owner_->Panels().IndexOf(this); }

void TStatusPanel::Changed(bool layout) {
  // Text, alignment, style and bevel changes resend only this panel; a width change rebuilds every
  // part, since each right edge is a running sum of widths.
  if (layout) owner_->UpdatePanels();
  else owner_->UpdatePanel(Index());
}

// ---- TStatusPanels

TStatusPanels::~TStatusPanels() {
  for (TStatusPanel* panel : items_) delete panel;
}

TStatusPanel* TStatusPanels::Add() {
  items_.push_back(new TStatusPanel(owner_));
  owner_->UpdatePanels();
  return items_.back();
}

void TStatusPanels::Delete(int index) {
  // The pointer is taken before erasing and freed after, and the bar is refreshed only once the
  // list no longer holds it.
  TStatusPanel* panel = Items(index);
  items_.erase(items_.begin() + index);
  delete panel;
  owner_->UpdatePanels();
}

void TStatusPanels::Clear() {
  for (TStatusPanel* panel : items_) delete panel;
  items_.clear();
  owner_->UpdatePanels();
}

int TStatusPanels::IndexOf(const TStatusPanel* panel) const {
  auto found = std::find(items_.begin(), items_.end(), panel);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

// ---- TStatusBar

std::vector<TPublishedProperty> TStatusBar::PublishedProperties() {
  return {StringProperty("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)};
}

// The collection is given this bar so panel changes call back into it.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(this) {
  controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque;
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 19);
  SetAlign(TAlign::alBottom);
}

void TStatusBar::CreateParams(TCreateParams& params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = STATUSCLASSNAMEW;
  // The framework places the bar; the system must not move it.
  params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE;
  // The size grip is a creation style, which is why SetSizeGrip recreates the window.
  if (sizeGrip_) params.Style |= SBARS_SIZEGRIP;
}

void TStatusBar::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  UpdatePanels();
}

void TStatusBar::SetSimplePanel(bool value) {
  if (value == simplePanel_) return;
  simplePanel_ = value;
  UpdatePanels();
}

void TStatusBar::SetSimpleText(const std::string& value) {
  if (value == simpleText_) return;
  simpleText_ = value;
  if (simplePanel_ || panels_.Count() == 0) UpdatePanels();
}

void TStatusBar::SetSizeGrip(bool value) {
  if (value == sizeGrip_) return;
  sizeGrip_ = value;
  RecreateWnd();
}

void TStatusBar::SetBorderWidth(int value) {
  value = std::max(0, value);
  if (value == borderWidth_) return;
  borderWidth_ = value;
  // SWP_FRAMECHANGED makes the system recompute the frame, sending WM_NCCALCSIZE, where WndProc
  // applies the new border width; without a handle the width takes effect when the window is
  // created.
  if (HandleAllocated())
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TStatusBar::UpdatePanels() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  SendMessageW(window, SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
  // With no panels, or in simple mode, the bar shows SimpleText. Outside simple mode, one part
  // whose right edge of -1 spans the bar takes it as part 0; in simple mode it goes to the simple
  // part.
  if (simplePanel_ || panels_.Count() == 0) {
    int right = -1;
    if (!simplePanel_) SendMessageW(window, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
    std::wstring text = Utf8ToWide(simpleText_);
    SendMessageW(window, SB_SETTEXTW, simplePanel_ ? SB_SIMPLEID : 0, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  std::vector<int> rights;
  // Right edges are running sums of widths: 100, 50 and 80 give 100, 150 and 230, and the last
  // becomes -1, so the last panel's own width has no effect.
  int right = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    right += panels_[i]->Width();
    rights.push_back(right);
  }
  rights.back() = -1;  // the last panel reaches the end of the bar
  SendMessageW(window, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  // Texts are sent after the parts exist, one UpdatePanel per index.
  for (int i = 0; i < panels_.Count(); ++i) UpdatePanel(i);
}

void TStatusBar::UpdatePanel(int index) {
  // Panel texts are not sent in simple mode; UpdatePanels sends them all once simple mode ends.
  if (!HandleAllocated() || simplePanel_ || index < 0 || index >= panels_.Count()) return;
  TStatusPanel* panel = panels_[index];
  // The low bits of wParam carry the part index, and the border flags are ORed in beside it.
  WPARAM flags = static_cast<WPARAM>(index);
  if (panel->Bevel() == TStatusPanelBevel::pbNone) flags |= SBT_NOBORDERS;
  if (panel->Bevel() == TStatusPanelBevel::pbRaised) flags |= SBT_POPOUT;
  if (panel->Style() == TStatusPanelStyle::psOwnerDraw) {
    // An owner-drawn panel sends no text; it is painted through OnDrawItem when the bar asks.
    SendMessageW(Handle(), SB_SETTEXTW, flags | SBT_OWNERDRAW, static_cast<LPARAM>(index));
    return;
  }
  // A tab before the text centres it, two tabs align it right.
  std::wstring text = Utf8ToWide(panel->Text());
  if (panel->Alignment() == TAlignment::taCenter) text = L"\t" + text;
  if (panel->Alignment() == TAlignment::taRightJustify) text = L"\t\t" + text;
  SendMessageW(Handle(), SB_SETTEXTW, flags, reinterpret_cast<LPARAM>(text.c_str()));
}

void TStatusBar::OnDrawItem(TMessage& message) {
  auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
  int index = static_cast<int>(item->itemID);
  // The draw is reported handled even when there is no OnDrawPanel handler or no valid index.
  message.Result = TRUE;
  if (!OnDrawPanel || index < 0 || index >= panels_.Count()) return;
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  // The scope attaches the canvas to the item's DC for the handler's call; font and brush are set
  // first so the handler starts from the bar's look.
  TCanvasDCScope scope(canvas_, item->hDC);
  OnDrawPanel(this, panels_[index], item->rcItem);
}

void TStatusBar::WndProc(TMessage& message) {
  switch (message.Msg) {
    // Owner-draw requests are answered here and never reach the base.
    case CN_DRAWITEM: OnDrawItem(message); return;
    case WM_NCCALCSIZE:
      TWinControl::WndProc(message);
      // After default processing the client rectangle is shrunk on every side: a borderWidth_ of 2
      // turns a 200 by 19 client into 196 by 15.
      if (borderWidth_ > 0 && message.LParam != 0) {
        // rgrc[0] of NCCALCSIZE_PARAMS too.
        auto* rect = reinterpret_cast<RECT*>(message.LParam);
        InflateRect(rect, -borderWidth_, -borderWidth_);
      }
      return;
    default: break;
  }
  TWinControl::WndProc(message);
}

}  // namespace lv
