#include "ComCtrls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ActnList.h"
#include "Menus.h"
#include "TextWin32.h"

namespace lv {

namespace {

// The common-control window classes are registered once per process.
void InitCommonControlClasses() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_WIN95_CLASSES};
    return InitCommonControlsEx(&classes) != 0;
  }();
  (void)registered;
}

}  // namespace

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

int TStatusPanel::Index() const { return owner_->Panels().IndexOf(this); }

void TStatusPanel::Changed(bool layout) {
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

void TStatusBar::UpdatePanels() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  SendMessageW(window, SB_SIMPLE, simplePanel_ ? TRUE : FALSE, 0);
  if (simplePanel_ || panels_.Count() == 0) {
    int right = -1;
    if (!simplePanel_) SendMessageW(window, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
    std::wstring text = Utf8ToWide(simpleText_);
    SendMessageW(window, SB_SETTEXTW, simplePanel_ ? SB_SIMPLEID : 0, reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  std::vector<int> rights;
  int right = 0;
  for (int i = 0; i < panels_.Count(); ++i) {
    right += panels_[i]->Width();
    rights.push_back(right);
  }
  rights.back() = -1;  // the last panel reaches the end of the bar
  SendMessageW(window, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  for (int i = 0; i < panels_.Count(); ++i) UpdatePanel(i);
}

void TStatusBar::UpdatePanel(int index) {
  if (!HandleAllocated() || simplePanel_ || index < 0 || index >= panels_.Count()) return;
  TStatusPanel* panel = panels_[index];
  WPARAM flags = static_cast<WPARAM>(index);
  if (panel->Bevel() == TStatusPanelBevel::pbNone) flags |= SBT_NOBORDERS;
  if (panel->Bevel() == TStatusPanelBevel::pbRaised) flags |= SBT_POPOUT;
  if (panel->Style() == TStatusPanelStyle::psOwnerDraw) {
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
  message.Result = TRUE;
  if (!OnDrawPanel || index < 0 || index >= panels_.Count()) return;
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  TCanvasDCScope scope(canvas_, item->hDC);
  OnDrawPanel(this, panels_[index], item->rcItem);
}

void TStatusBar::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_DRAWITEM: OnDrawItem(message); return;
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- TToolButton

namespace {

// Command numbers of tool buttons; a tool bar's WM_COMMAND names its button by them.
UINT NextButtonCommand() {
  static UINT next = 0;
  next = next % 0xFFFE + 1;
  return next;
}

}  // namespace

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner), command_(NextButtonCommand()) {
  controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  SetBounds(0, 0, 23, 22);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

int TToolButton::Index() const {
  TToolBar* bar = ToolBar();
  return bar != nullptr ? bar->IndexOfItem(this) : -1;
}

void TToolButton::Changed() {
  if (TToolBar* bar = ToolBar()) bar->ButtonChanged(this);
}

void TToolButton::SetStyle(TToolButtonStyle value) {
  if (value == style_) return;
  style_ = value;
  bool separator = value == TToolButtonStyle::tbsSeparator || value == TToolButtonStyle::tbsDivider;
  if (separator && Width() == 23) SetWidth(8);
  if (TToolBar* bar = ToolBar()) bar->RebuildButtons();
}

void TToolButton::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}

void TToolButton::SetDown(bool value) {
  if (value == down_) return;
  down_ = value;
  Changed();
}

void TToolButton::SetGrouped(bool value) {
  if (value == grouped_) return;
  grouped_ = value;
  Changed();
}

void TToolButton::SetMarked(bool value) {
  if (value == marked_) return;
  marked_ = value;
  Changed();
}

void TToolButton::SetIndeterminate(bool value) {
  if (value == indeterminate_) return;
  indeterminate_ = value;
  Changed();
}

void TToolButton::SetWrap(bool value) {
  if (value == wrap_) return;
  wrap_ = value;
  Changed();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
  if (dropdownMenu_ != nullptr) dropdownMenu_->RemoveFreeNotification(this);
  dropdownMenu_ = menu;
  if (menu != nullptr) menu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::ActionChanged(TAction& action) {
  TGraphicControl::ActionChanged(action);
  SetImageIndex(action.ImageIndex());
  if (style_ == TToolButtonStyle::tbsCheck) SetDown(action.Checked());
}

bool TToolButton::CheckMenuDropdown() {
  TToolBar* bar = ToolBar();
  if (dropdownMenu_ == nullptr || bar == nullptr) return false;
  POINT at = bar->ClientToScreen({Left(), Top() + Height()});
  dropdownMenu_->SetPopupComponent(this);
  dropdownMenu_->Popup(at.x, at.y);
  bar->Perform(CN_DROPDOWNCLOSED, 0, 0);
  return true;
}

void TToolButton::WndProc(TMessage& message) {
  TGraphicControl::WndProc(message);
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED: Changed(); break;
    default: break;
  }
}

// ---- TToolBar

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csMenuEvents;
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 29);
  SetAlign(TAlign::alTop);
  imagesLink_.OnChange = [this](TObject*) { ApplyImageLists(); };
  hotImagesLink_.OnChange = [this](TObject*) { ApplyImageLists(); };
  disabledImagesLink_.OnChange = [this](TObject*) { ApplyImageLists(); };
}

TToolBar::~TToolBar() {
  Destroying();
  // The buttons outlive the bar when someone else owns them.
  items_.clear();
}

void TToolBar::CreateParams(TCreateParams& params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = TOOLBARCLASSNAMEW;
  params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (flat_) params.Style |= TBSTYLE_FLAT;
  if (list_) params.Style |= TBSTYLE_LIST;
}

void TToolBar::CreateChildWindows() {
  HWND window = Handle();
  SendMessageW(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(window, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TWinControl::CreateChildWindows();
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ApplyImageLists();
  RebuildButtons();
}

TToolButton* TToolBar::Buttons(int index) const {
  return dynamic_cast<TToolButton*>(items_.at(static_cast<size_t>(index)).control);
}

int TToolBar::IndexOfItem(const TControl* control) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].control == control) return static_cast<int>(i);
  return -1;
}

void TToolBar::InsertItem(TControl* control) {
  if (IndexOfItem(control) >= 0) return;
  auto* button = dynamic_cast<TToolButton*>(control);
  items_.push_back({control, button != nullptr ? button->command_ : NextButtonCommand(), 0, true});
  RebuildButtons();
}

void TToolBar::RemoveItem(TControl* control) {
  int index = IndexOfItem(control);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  if (HandleAllocated() && (ComponentState() & csDestroying) == 0) {
    SendMessageW(Handle(), TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
    UpdateButtonPlaces();
  }
}

TToolButton* TToolBar::ButtonByCommand(UINT command) const {
  for (const Item& item : items_)
    if (item.command == command) return dynamic_cast<TToolButton*>(item.control);
  return nullptr;
}

namespace {

BYTE ButtonState(const TToolButton& button) {
  BYTE state = 0;
  if (button.Enabled()) state |= TBSTATE_ENABLED;
  if (button.Down()) state |= TBSTATE_CHECKED;
  if (!button.Visible()) state |= TBSTATE_HIDDEN;
  if (button.Marked()) state |= TBSTATE_MARKED;
  if (button.Indeterminate()) state |= TBSTATE_INDETERMINATE;
  if (button.Wrap()) state |= TBSTATE_WRAP;
  return state;
}

BYTE ButtonStyle(const TToolButton& button) {
  switch (button.Style()) {
    case TToolButtonStyle::tbsButton: return BTNS_BUTTON;
    case TToolButtonStyle::tbsCheck: return static_cast<BYTE>(BTNS_CHECK | (button.Grouped() ? BTNS_GROUP : 0));
    case TToolButtonStyle::tbsDropDown: return BTNS_DROPDOWN;
    case TToolButtonStyle::tbsSeparator:
    case TToolButtonStyle::tbsDivider: return BTNS_SEP;
  }
  return BTNS_BUTTON;
}

bool IsSeparator(const TToolButton& button) {
  return button.Style() == TToolButtonStyle::tbsSeparator || button.Style() == TToolButtonStyle::tbsDivider;
}

}  // namespace

void TToolBar::ApplyMetrics() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  int imageWidth = images_ != nullptr ? images_->Width() : 0;
  int imageHeight = images_ != nullptr ? images_->Height() : 0;
  SendMessageW(window, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
  SendMessageW(window, TB_SETMAXTEXTROWS, showCaptions_ ? 1 : 0, 0);
  SendMessageW(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  SendMessageW(window, TB_SETBUTTONWIDTH, 0, MAKELPARAM(buttonWidth_, buttonWidth_));
}

void TToolBar::RebuildButtons() {
  if (!HandleAllocated() || (ComponentState() & csDestroying) != 0) return;
  HWND window = Handle();
  SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  while (SendMessageW(window, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(window, TB_DELETEBUTTON, 0, 0);
  ApplyMetrics();
  for (size_t i = 0; i < items_.size(); ++i) {
    Item& item = items_[i];
    auto* asButton = dynamic_cast<TToolButton*>(item.control);
    if (asButton == nullptr) {
      // A control on the bar keeps a gap of its width in the row.
      item.width = item.control->Width();
      item.visible = item.control->Visible();
      TBBUTTON gap{};
      gap.iBitmap = item.width;
      gap.idCommand = static_cast<int>(item.command);
      gap.fsState = static_cast<BYTE>(item.visible ? TBSTATE_ENABLED : TBSTATE_HIDDEN);
      gap.fsStyle = BTNS_SEP;
      gap.iString = -1;
      SendMessageW(window, TB_INSERTBUTTONW, i, reinterpret_cast<LPARAM>(&gap));
      continue;
    }
    TToolButton& button = *asButton;
    std::wstring caption = Utf8ToWide(button.Caption());
    TBBUTTON native{};
    native.iBitmap = button.ImageIndex() >= 0 ? button.ImageIndex() : I_IMAGENONE;
    if (IsSeparator(button)) native.iBitmap = button.Width();  // a separator's width
    native.idCommand = static_cast<int>(button.command_);
    native.fsState = ButtonState(button);
    native.fsStyle = ButtonStyle(button);
    native.dwData = reinterpret_cast<DWORD_PTR>(&button);
    native.iString = showCaptions_ && !IsSeparator(button) ? reinterpret_cast<INT_PTR>(caption.c_str()) : -1;
    SendMessageW(window, TB_INSERTBUTTONW, i, reinterpret_cast<LPARAM>(&native));
  }
  // The sizes again: adding captions lets the system grow the buttons.
  SendMessageW(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  SendMessageW(window, TB_AUTOSIZE, 0, 0);
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window, nullptr, TRUE);
  UpdateButtonPlaces();
}

void TToolBar::ButtonChanged(TToolButton* button) {
  if (!HandleAllocated() || (ComponentState() & csDestroying) != 0) return;
  if (IsSeparator(*button)) {
    RebuildButtons();
    return;
  }
  std::wstring caption = Utf8ToWide(button->Caption());
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_STATE | TBIF_STYLE | TBIF_IMAGE;
  info.fsState = ButtonState(*button);
  info.fsStyle = ButtonStyle(*button);
  info.iImage = button->ImageIndex() >= 0 ? button->ImageIndex() : I_IMAGENONE;
  if (showCaptions_) {
    info.dwMask |= TBIF_TEXT;
    info.pszText = caption.data();
  }
  SendMessageW(Handle(), TB_SETBUTTONINFOW, button->command_, reinterpret_cast<LPARAM>(&info));
  UpdateButtonPlaces();
}

RECT TToolBar::ButtonRect(int index) {
  RECT rect{0, 0, 0, 0};
  if (HandleAllocated() && index >= 0 && index < ButtonCount())
    SendMessageW(Handle(), TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void TToolBar::SyncPlaceholders() {
  for (Item& item : items_) {
    if (dynamic_cast<TToolButton*>(item.control) != nullptr) continue;
    if (item.width == item.control->Width() && item.visible == item.control->Visible()) continue;
    item.width = item.control->Width();
    item.visible = item.control->Visible();
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_SIZE | TBIF_IMAGE | TBIF_STATE;
    info.cx = static_cast<WORD>(item.width);
    info.iImage = item.width;  // a separator's width
    info.fsState = static_cast<BYTE>(item.visible ? TBSTATE_ENABLED : TBSTATE_HIDDEN);
    SendMessageW(Handle(), TB_SETBUTTONINFOW, item.command, reinterpret_cast<LPARAM>(&info));
  }
}

void TToolBar::UpdateButtonPlaces() {
  if (placing_ || !HandleAllocated()) return;
  placing_ = true;
  try {
    SyncPlaceholders();
    for (int i = 0; i < ButtonCount(); ++i) {
      TControl* control = items_[static_cast<size_t>(i)].control;
      if (!control->Visible()) continue;
      RECT rect = ButtonRect(i);
      if (rect.right <= rect.left) continue;
      if (dynamic_cast<TToolButton*>(control) != nullptr) {
        control->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
      } else {
        int top = rect.top + (rect.bottom - rect.top - control->Height()) / 2;
        control->SetBounds(rect.left, top, control->Width(), control->Height());
      }
    }
  } catch (...) {
    placing_ = false;
    throw;
  }
  placing_ = false;
}

void TToolBar::AlignControls(RECT rect) {
  TWinControl::AlignControls(rect);
  UpdateButtonPlaces();
}

void TToolBar::SetButtonWidth(int value) {
  if (value == buttonWidth_) return;
  buttonWidth_ = value;
  RebuildButtons();
}

void TToolBar::SetButtonHeight(int value) {
  if (value == buttonHeight_) return;
  buttonHeight_ = value;
  RebuildButtons();
}

void TToolBar::SetShowCaptions(bool value) {
  if (value == showCaptions_) return;
  showCaptions_ = value;
  RebuildButtons();
}

void TToolBar::SetFlat(bool value) {
  if (value == flat_) return;
  flat_ = value;
  RecreateWnd();
}

void TToolBar::SetList(bool value) {
  if (value == list_) return;
  list_ = value;
  RecreateWnd();
}

void TToolBar::SetImageList(TCustomImageList*& field, TChangeLink& link, TCustomImageList* list) {
  if (LinkImageList(this, field, link, list)) ApplyImageLists();
}

void TToolBar::SetImages(TCustomImageList* list) { SetImageList(images_, imagesLink_, list); }
void TToolBar::SetHotImages(TCustomImageList* list) { SetImageList(hotImages_, hotImagesLink_, list); }
void TToolBar::SetDisabledImages(TCustomImageList* list) {
  SetImageList(disabledImages_, disabledImagesLink_, list);
}

void TToolBar::ApplyImageLists() {
  if (!HandleAllocated() || (ComponentState() & csDestroying) != 0) return;
  HWND window = Handle();
  auto handleOf = [](TCustomImageList* list) {
    return reinterpret_cast<LPARAM>(list != nullptr ? list->Handle() : nullptr);
  };
  SendMessageW(window, TB_SETIMAGELIST, 0, handleOf(images_));
  SendMessageW(window, TB_SETHOTIMAGELIST, 0, handleOf(hotImages_));
  SendMessageW(window, TB_SETDISABLEDIMAGELIST, 0, handleOf(disabledImages_));
  RebuildButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == images_) SetImages(nullptr);
  if (component == hotImages_) SetHotImages(nullptr);
  if (component == disabledImages_) SetDisabledImages(nullptr);
}

void TToolBar::SetEdgeBorders(TEdgeBorders value) {
  edgeBorders_ = value;
  if (!HandleAllocated()) return;
  // The frame is measured again (WM_NCCALCSIZE) and painted.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TToolBar::SetEdgeInner(TEdgeStyle value) {
  edgeInner_ = value;
  SetEdgeBorders(edgeBorders_);
}

void TToolBar::SetEdgeOuter(TEdgeStyle value) {
  edgeOuter_ = value;
  SetEdgeBorders(edgeBorders_);
}

void TToolBar::SetBorderWidth(int value) {
  borderWidth_ = std::max(0, value);
  SetEdgeBorders(edgeBorders_);
}

void TToolBar::OnMouseForChildren(TMessage& message) {
  // The native bar presses and clicks its buttons itself; the framework only
  // keeps track of the mouse entering and leaving.
  if (message.Msg != WM_MOUSEMOVE) return;
  TWinControl::OnMouseForChildren(message);
  message.Result = 0;
}

void TToolBar::OnNotify(TMessage& message) {
  auto* header = reinterpret_cast<NMHDR*>(message.LParam);
  switch (header->code) {
    case NM_CUSTOMDRAW: OnCustomDrawMessage(message); return;
    case TBN_DROPDOWN: {
      auto* notify = reinterpret_cast<NMTOOLBARW*>(message.LParam);
      TToolButton* button = ButtonByCommand(static_cast<UINT>(notify->iItem));
      // Without a menu the arrow part presses like the rest of the button.
      message.Result = button != nullptr && button->CheckMenuDropdown() ? TBDDRET_DEFAULT : TBDDRET_TREATPRESSED;
      return;
    }
    default: break;
  }
  TWinControl::WndProc(message);
}

void TToolBar::OnCustomDrawMessage(TMessage& message) {
  auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(message.LParam);
  message.Result = CDRF_DODEFAULT;
  const bool barEvents = OnCustomDraw || OnAdvancedCustomDraw;
  const bool buttonEvents = OnCustomDrawButton || OnAdvancedCustomDrawButton;
  const bool advanced = OnAdvancedCustomDraw || OnAdvancedCustomDrawButton;
  if (!barEvents && !buttonEvents) return;
  const DWORD stage = draw->nmcd.dwDrawStage;
  TCustomDrawStage drawStage = TCustomDrawStage::cdPrePaint;
  switch (stage & ~static_cast<DWORD>(CDDS_ITEM)) {
    case CDDS_POSTPAINT: drawStage = TCustomDrawStage::cdPostPaint; break;
    case CDDS_PREERASE: drawStage = TCustomDrawStage::cdPreErase; break;
    case CDDS_POSTERASE: drawStage = TCustomDrawStage::cdPostErase; break;
    default: break;
  }
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  TCanvasDCScope scope(canvas_, draw->nmcd.hdc);
  bool defaultDraw = true;
  if ((stage & CDDS_ITEM) == 0) {
    RECT rect = draw->nmcd.rc;
    if (rect.right <= rect.left || rect.bottom <= rect.top) GetClientRect(Handle(), &rect);
    if (drawStage == TCustomDrawStage::cdPrePaint && OnCustomDraw) OnCustomDraw(this, rect, defaultDraw);
    if (defaultDraw && OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, rect, drawStage, defaultDraw);
    if (!defaultDraw) {
      message.Result = CDRF_SKIPDEFAULT;
    } else if (drawStage == TCustomDrawStage::cdPrePaint) {
      if (buttonEvents) message.Result |= CDRF_NOTIFYITEMDRAW;
      if (advanced) message.Result |= CDRF_NOTIFYPOSTPAINT;
    }
    return;
  }
  auto* button = reinterpret_cast<TToolButton*>(draw->nmcd.lItemlParam);
  if (IndexOfItem(button) < 0) button = ButtonByCommand(static_cast<UINT>(draw->nmcd.dwItemSpec));
  if (button == nullptr) return;
  TCustomDrawState state = draw->nmcd.uItemState & 0x1FFu;
  TTBCustomDrawFlags flags = 0;
  if (drawStage == TCustomDrawStage::cdPrePaint && OnCustomDrawButton)
    OnCustomDrawButton(this, button, state, defaultDraw);
  if (defaultDraw && OnAdvancedCustomDrawButton)
    OnAdvancedCustomDrawButton(this, button, state, drawStage, flags, defaultDraw);
  if (!defaultDraw) {
    message.Result = CDRF_SKIPDEFAULT;
    return;
  }
  // The flags are the system's TBCDRF_ values shifted down by 16 bits.
  message.Result = static_cast<LRESULT>(flags & 0x1Fu) << 16;
  if (drawStage == TCustomDrawStage::cdPrePaint && OnAdvancedCustomDrawButton) message.Result |= CDRF_NOTIFYPOSTPAINT;
}

namespace {

// The width of the tool bar's edge on one side.
int EdgeWidth(TEdgeBorders borders, TEdgeBorder side, TEdgeStyle inner, TEdgeStyle outer, int borderWidth) {
  if ((borders & side) == 0) return borderWidth;
  return borderWidth + (inner != TEdgeStyle::esNone ? 1 : 0) + (outer != TEdgeStyle::esNone ? 1 : 0);
}

}  // namespace

void TToolBar::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: OnNotify(message); return;
    case CM_CONTROLLISTCHANGE:
      TWinControl::WndProc(message);
      if (message.LParam != 0) InsertItem(reinterpret_cast<TControl*>(message.WParam));
      else RemoveItem(reinterpret_cast<TControl*>(message.WParam));
      return;
    case CN_COMMAND: {
      TToolButton* button = ButtonByCommand(LOWORD(message.WParam));
      if (button == nullptr) break;
      // The system has already turned check buttons (and their group).
      for (const Item& item : items_) {
        auto* other = dynamic_cast<TToolButton*>(item.control);
        if (other != nullptr && other->Style() == TToolButtonStyle::tbsCheck)
          other->down_ = SendMessageW(Handle(), TB_ISBUTTONCHECKED, other->command_, 0) != 0;
      }
      button->Click();
      message.Result = 0;
      return;
    }
    case WM_NCCALCSIZE: {
      TWinControl::WndProc(message);
      auto* rect = reinterpret_cast<RECT*>(message.LParam);
      rect->left += EdgeWidth(edgeBorders_, ebLeft, edgeInner_, edgeOuter_, borderWidth_);
      rect->top += EdgeWidth(edgeBorders_, ebTop, edgeInner_, edgeOuter_, borderWidth_);
      rect->right -= EdgeWidth(edgeBorders_, ebRight, edgeInner_, edgeOuter_, borderWidth_);
      rect->bottom -= EdgeWidth(edgeBorders_, ebBottom, edgeInner_, edgeOuter_, borderWidth_);
      if (rect->right < rect->left) rect->right = rect->left;
      if (rect->bottom < rect->top) rect->bottom = rect->top;
      return;
    }
    case WM_NCPAINT: {
      TWinControl::WndProc(message);
      TWindowDCScope windowDC(Handle());
      HDC dc = windowDC.Handle();
      RECT rect;
      GetWindowRect(Handle(), &rect);
      OffsetRect(&rect, -rect.left, -rect.top);
      HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
      RECT client;
      GetClientRect(Handle(), &client);
      POINT origin{0, 0};
      ::ClientToScreen(Handle(), &origin);
      RECT window;
      GetWindowRect(Handle(), &window);
      OffsetRect(&client, origin.x - window.left, origin.y - window.top);
      ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
      FillRect(dc, &rect, face);
      UINT edge = 0;
      if (edgeOuter_ == TEdgeStyle::esRaised) edge |= BDR_RAISEDOUTER;
      if (edgeOuter_ == TEdgeStyle::esLowered) edge |= BDR_SUNKENOUTER;
      if (edgeInner_ == TEdgeStyle::esRaised) edge |= BDR_RAISEDINNER;
      if (edgeInner_ == TEdgeStyle::esLowered) edge |= BDR_SUNKENINNER;
      UINT sides = ((edgeBorders_ & ebLeft) != 0 ? BF_LEFT : 0) | ((edgeBorders_ & ebTop) != 0 ? BF_TOP : 0) |
                   ((edgeBorders_ & ebRight) != 0 ? BF_RIGHT : 0) | ((edgeBorders_ & ebBottom) != 0 ? BF_BOTTOM : 0);
      if (edge != 0 && sides != 0) DrawEdge(dc, &rect, edge, sides);
      message.Result = 0;
      return;
    }
    case CM_FONTCHANGED:
      // The window has the new font by now.
      TWinControl::WndProc(message);
      if (HandleAllocated()) RebuildButtons();
      return;
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
  SetColor(clBtnFace);
  // A page shows only while it is the active one.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  Destroying();
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
}

void TTabSheet::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  TWinControl::SetParent(parent);
  if (auto* control = dynamic_cast<TPageControl*>(parent)) control->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) { SetParent(control); }

int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (pageControl_ == nullptr) return;
  auto& pages = pageControl_->pages_;
  value = std::clamp(value, 0, static_cast<int>(pages.size()) - 1);
  pages.erase(pages.begin() + PageIndex());
  pages.insert(pages.begin() + value, this);
  pageControl_->UpdateTabs();
}

int TTabSheet::TabIndex() const {
  if (pageControl_ == nullptr || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    if (page->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == tabVisible_) return;
  tabVisible_ = value;
  if (pageControl_ != nullptr) pageControl_->UpdateTabs();
}

void TTabSheet::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  if (pageControl_ != nullptr) pageControl_->UpdateTabs();
}

void TTabSheet::WndProc(TMessage& message) {
  TWinControl::WndProc(message);
  if (message.Msg == CM_TEXTCHANGED && pageControl_ != nullptr) pageControl_->UpdateTabs();
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks;
  SetColor(clBtnFace);
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  imagesLink_.OnChange = [this](TObject*) { UpdateTabs(); };
}

TPageControl::~TPageControl() {
  Destroying();
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = WC_TABCONTROLW;
}

void TPageControl::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  UpdateTabs();
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  UpdateTabs();
  if (activePage_ == nullptr) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto found = std::find(pages_.begin(), pages_.end(), page);
  if (found == pages_.end()) return;
  if (activePage_ == page) {
    // The page next to it becomes the active one.
    TTabSheet* next = nullptr;
    if (found + 1 != pages_.end()) next = *(found + 1);
    else if (found != pages_.begin()) next = *(found - 1);
    activePage_ = nullptr;
    pages_.erase(found);
    page->pageControl_ = nullptr;
    if ((ComponentState() & csDestroying) == 0) SetActivePage(next);
  } else {
    pages_.erase(found);
    page->pageControl_ = nullptr;
  }
  UpdateTabs();
}

int TPageControl::ActivePageIndex() const { return activePage_ != nullptr ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && page->pageControl_ != this) throw EComponentError("The page belongs to another page control");
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = page;
  if (page != nullptr) {
    page->BringToFront();
    page->SetVisible(true);
  }
  if (old != nullptr) old->SetVisible(false);
  Realign();
  if (HandleAllocated())
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(page != nullptr ? page->TabIndex() : -1), 0);
}

int TPageControl::TabIndex() {
  if (HandleAllocated()) return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
  return activePage_ != nullptr ? activePage_->TabIndex() : -1;
}

void TPageControl::SetImages(TCustomImageList* list) {
  if (LinkImageList(this, images_, imagesLink_, list)) UpdateTabs();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

void TPageControl::UpdateTabs() {
  if (!HandleAllocated() || updatingTabs_ || (ComponentState() & csDestroying) != 0) return;
  updatingTabs_ = true;
  HWND window = Handle();
  SendMessageW(window, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ != nullptr ? images_->Handle() : nullptr));
  SendMessageW(window, TCM_DELETEALLITEMS, 0, 0);
  int index = 0;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    std::wstring caption = Utf8ToWide(page->Caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = caption.data();
    item.iImage = page->ImageIndex();
    item.lParam = reinterpret_cast<LPARAM>(page);
    SendMessageW(window, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(window, TCM_SETCURSEL, static_cast<WPARAM>(activePage_ != nullptr ? activePage_->TabIndex() : -1), 0);
  updatingTabs_ = false;
  Realign();
}

RECT TPageControl::DisplayRect() {
  RECT rect = ClientRect();
  if (HandleAllocated()) {
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
  } else {
    InflateRect(&rect, -4, -4);
    rect.top += 20;
  }
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

void TPageControl::AlignControls(RECT rect) {
  TWinControl::AlignControls(rect);
  RECT display = DisplayRect();
  for (TTabSheet* page : pages_)
    page->SetBounds(display.left, display.top, display.right - display.left, display.bottom - display.top);
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

void TPageControl::OnNotify(TMessage& message) {
  auto* header = reinterpret_cast<NMHDR*>(message.LParam);
  switch (header->code) {
    case TCN_SELCHANGING: message.Result = CanChange() ? FALSE : TRUE; return;
    case TCN_SELCHANGE: {
      int tab = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
      TCITEMW item{};
      item.mask = TCIF_PARAM;
      TTabSheet* page = nullptr;
      if (tab >= 0 &&
          SendMessageW(Handle(), TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item)) != 0)
        page = reinterpret_cast<TTabSheet*>(item.lParam);
      if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) page = nullptr;
      SetActivePage(page);
      Change();
      message.Result = 0;
      return;
    }
    default: break;
  }
  TWinControl::WndProc(message);
}

void TPageControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: OnNotify(message); return;
    case CM_FONTCHANGED:
      // The window has the new font by now.
      TWinControl::WndProc(message);
      if (HandleAllocated()) Realign();
      return;
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- TTrackBar

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks;
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 45);
  SetTabStop(true);
}

void TTrackBar::CreateParams(TCreateParams& params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = TRACKBAR_CLASSW;
  params.Style |= orientation_ == TTrackBarOrientation::trVertical ? TBS_VERT : TBS_HORZ;
  if (tickStyle_ == TTickStyle::tsNone) params.Style |= TBS_NOTICKS;
  else params.Style |= TBS_AUTOTICKS;
  if (tickMarks_ == TTickMark::tmBoth) params.Style |= TBS_BOTH;
  if (tickMarks_ == TTickMark::tmTopLeft) params.Style |= TBS_TOP;
  if (showSelRange_) params.Style |= TBS_ENABLESELRANGE;
  if (positionToolTip_ != TPositionToolTip::ptNone) params.Style |= TBS_TOOLTIPS;
}

void TTrackBar::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  ApplyRange();
  ApplySelection();
  WPARAM side = TBTS_TOP;
  switch (positionToolTip_) {
    case TPositionToolTip::ptLeft: side = TBTS_LEFT; break;
    case TPositionToolTip::ptBottom: side = TBTS_BOTTOM; break;
    case TPositionToolTip::ptRight: side = TBTS_RIGHT; break;
    default: break;
  }
  if (positionToolTip_ != TPositionToolTip::ptNone) SendMessageW(Handle(), TBM_SETTIPSIDE, side, 0);
}

void TTrackBar::ApplyRange() {
  if (!HandleAllocated()) return;
  HWND window = Handle();
  SendMessageW(window, TBM_SETRANGEMIN, FALSE, min_);
  SendMessageW(window, TBM_SETRANGEMAX, FALSE, max_);
  SendMessageW(window, TBM_SETTICFREQ, static_cast<WPARAM>(frequency_), 0);
  SendMessageW(window, TBM_SETPOS, TRUE, position_);
}

void TTrackBar::ApplySelection() {
  if (!HandleAllocated()) return;
  if (selStart_ == 0 && selEnd_ == 0) {
    SendMessageW(Handle(), TBM_CLEARSEL, TRUE, 0);
    return;
  }
  SendMessageW(Handle(), TBM_SETSELSTART, FALSE, selStart_);
  SendMessageW(Handle(), TBM_SETSELEND, TRUE, selEnd_);
}

void TTrackBar::SetRange(int min, int max) {
  if (max < min) std::swap(min, max);
  min_ = min;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  ApplyRange();
  ApplySelection();
}

void TTrackBar::SetMin(int value) { SetRange(value, std::max(value, max_)); }
void TTrackBar::SetMax(int value) { SetRange(std::min(value, min_), value); }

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

void TTrackBar::SetShowSelRange(bool value) {
  if (value == showSelRange_) return;
  showSelRange_ = value;
  RecreateWnd();
}

void TTrackBar::SetFrequency(int value) {
  if (value == frequency_) return;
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
    case CN_VSCROLL: OnScroll(message); return;
    default: break;
  }
  TWinControl::WndProc(message);
}

// ---- TSplitter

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
    case TAlign::alRight: delta = downAt_.x - inParent.x; break;
    case TAlign::alTop: delta = inParent.y - downAt_.y; break;
    case TAlign::alBottom: delta = downAt_.y - inParent.y; break;
    default: return;
  }
  int size = downSize_ + delta;
  size = std::min(size, MaxSizeFor(control_));
  size = std::max(size, minSize_);
  if (Horizontal()) control_->SetHeight(size);
  else control_->SetWidth(size);
}

void TSplitter::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: {
      control_ = FindControl();
      if (control_ != nullptr) {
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
