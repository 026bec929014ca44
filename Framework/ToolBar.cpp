// The tool bar and its tool buttons: the buttons are placeholders among the
// bar's controls that the system's tool bar draws.
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "ActnList.h"
#include "Menus.h"
#include "TextWin32.h"

namespace lv {

// ---- TToolButton

namespace {

// Command numbers of tool buttons; a tool bar's WM_COMMAND names its button by them.
UINT NextButtonCommand() {
  static UINT next = 0;
  // Counts 1 to 0xFFFE and wraps: next % 0xFFFE + 1 turns 0 into 1, 0xFFFD into 0xFFFE and 0xFFFE
  // back into 1, so 0 and 0xFFFF never appear and each number fits the low word that OnCommand
  // reads.
  next = next % 0xFFFE + 1;
  return next;
}

}  // namespace

// The command is fixed at construction, so the button keeps it across every rebuild of the native
// bar.
TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner), command_(NextButtonCommand()) {
  controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  // SetStyle treats this 23-pixel width as a width never changed.
  SetBounds(0, 0, 23, 22);
}

// Null unless the parent is a TToolBar; then changes reach no native bar.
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
  // A separator still at the default width shrinks to 8 pixels; a width set by hand is kept.
  if (separator && Width() == 23) SetWidth(8);
  // A full rebuild rather than ButtonChanged, since a separator's width goes where other buttons
  // keep their image index.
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
  // Moves the free notification to the new menu, so Notification clears the pointer when that menu
  // is freed.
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
  // Only check buttons follow the action's Checked state.
  if (style_ == TToolButtonStyle::tbsCheck) SetDown(action.Checked());
}

bool TToolButton::CheckMenuDropdown() {
  TToolBar* bar = ToolBar();
  if (dropdownMenu_ == nullptr || bar == nullptr) return false;
  // Left and Top are in the bar's client coordinates, so this is the button's bottom-left corner
  // on the screen.
  POINT at = bar->ClientToScreen({Left(), Top() + Height()});
  dropdownMenu_->SetPopupComponent(this);
  dropdownMenu_->Popup(at.x, at.y);
  // Sent to the bar once Popup has returned.
  bar->Perform(CN_DROPDOWNCLOSED, 0, 0);
  return true;
}

void TToolButton::WndProc(TMessage& message) {
  // The base handles the message first; text, enabled and visible changes are then copied to the
  // native button.
  TGraphicControl::WndProc(message);
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_VISIBLECHANGED: Changed(); break;
    default: break;
  }
}

// ---- TToolBar

std::vector<TPublishedProperty> TToolBar::PublishedProperties() {
  return {BooleanProperty("Flat", &TToolBar::Flat, &TToolBar::SetFlat)};
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  // csAcceptsControls lets other controls sit on the bar; each one becomes an item with a gap kept
  // for it.
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csMenuEvents;
  SetColor(clBtnFace);
  SetBounds(0, 0, 150, 29);
  SetAlign(TAlign::alTop);
  // A change in any of the three lists sends all three handles again and rebuilds.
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
  // CCS_NOPARENTALIGN and CCS_NORESIZE keep the native bar from placing and sizing itself, leaving
  // position and size to the framework's bounds and Align.
  params.Style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
  if (flat_) params.Style |= TBSTYLE_FLAT;
  if (list_) params.Style |= TBSTYLE_LIST;
}

void TToolBar::CreateChildWindows() {
  HWND window = Handle();
  // Must come before any button is inserted; the rebuild below adds the buttons.
  SendMessageW(window, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Drop-down buttons get a separate arrow part whose click sends TBN_DROPDOWN, answered in
  // OnNotify.
  SendMessageW(window, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TWinControl::CreateChildWindows();
  // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE, so the edges from OnNcCalcSize take
  // effect on the new window.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ApplyImageLists();
  // The native buttons go with a destroyed window; items_ remains and recreates them.
  RebuildButtons();
}

TToolButton* TToolBar::Buttons(int index) const {
  // at throws for an index out of range; an item that is not a TToolButton gives null.
  return dynamic_cast<TToolButton*>(items_.at(static_cast<size_t>(index)).control);
}

int TToolBar::IndexOfItem(const TControl* control) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].control == control) return static_cast<int>(i);
  return -1;
}

void TToolBar::InsertItem(TControl* control) {
  // A control already listed is not added twice.
  if (IndexOfItem(control) >= 0) return;
  auto* button = dynamic_cast<TToolButton*>(control);
  // Buttons bring their own command; other controls get a fresh number for their gap. Width 0 and
  // visible true are refreshed by the next rebuild.
  items_.push_back({control, button != nullptr ? button->command_ : NextButtonCommand(), 0, true});
  RebuildButtons();
}

void TToolBar::RemoveItem(TControl* control) {
  int index = IndexOfItem(control);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  if (HandleAllocated() && (ComponentState() & csDestroying) == 0) {
    // Native index i is items_ index i, since RebuildButtons inserts them in order; deleting the
    // same index keeps both lists aligned without a rebuild.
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
  // Hidden buttons stay in the native list, so indexes still match items_, but take no room in the
  // row.
  if (!button.Visible()) state |= TBSTATE_HIDDEN;
  if (button.Marked()) state |= TBSTATE_MARKED;
  if (button.Indeterminate()) state |= TBSTATE_INDETERMINATE;
  if (button.Wrap()) state |= TBSTATE_WRAP;
  return state;
}

BYTE ButtonStyle(const TToolButton& button) {
  switch (button.Style()) {
    case TToolButtonStyle::tbsButton: return BTNS_BUTTON;
    // BTNS_GROUP makes grouped check buttons work as one choice: checking one clears the others.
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
  // Without images the bitmap size is 0 by 0.
  SendMessageW(window, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
  // Zero text rows hide the captions.
  SendMessageW(window, TB_SETMAXTEXTROWS, showCaptions_ ? 1 : 0, 0);
  SendMessageW(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  // Equal minimum and maximum fix every button's width at buttonWidth_.
  SendMessageW(window, TB_SETBUTTONWIDTH, 0, MAKELPARAM(buttonWidth_, buttonWidth_));
}

void TToolBar::RebuildButtons() {
  // Before the window exists there is nothing to build; CreateChildWindows rebuilds once it does.
  if (!HandleAllocated() || (ComponentState() & csDestroying) != 0) return;
  HWND window = Handle();
  // Drawing is off while every native button is deleted from the front and inserted again, and
  // comes back on with one invalidation at the end.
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
      // For BTNS_SEP the image field is the width, so a 100-pixel edit leaves a 100-pixel gap that
      // UpdateButtonPlaces moves the edit into.
      gap.iBitmap = item.width;
      gap.idCommand = static_cast<int>(item.command);
      gap.fsState = static_cast<BYTE>(item.visible ? TBSTATE_ENABLED : TBSTATE_HIDDEN);
      gap.fsStyle = BTNS_SEP;
      gap.iString = -1;
      SendMessageW(window, TB_INSERTBUTTONW, i, reinterpret_cast<LPARAM>(&gap));
      continue;
    }
    TToolButton& button = *asButton;
    // Kept alive until TB_INSERTBUTTONW below has read it through iString.
    std::wstring caption = Utf8ToWide(button.Caption());
    TBBUTTON native{};
    native.iBitmap = button.ImageIndex() >= 0 ? button.ImageIndex() : I_IMAGENONE;
    if (IsSeparator(button)) native.iBitmap = button.Width();  // a separator's width
    native.idCommand = static_cast<int>(button.command_);
    native.fsState = ButtonState(button);
    native.fsStyle = ButtonStyle(button);
    // Read back as lItemlParam in OnCustomDrawMessage.
    native.dwData = reinterpret_cast<DWORD_PTR>(&button);
    // -1 means no text; separators never get one.
    native.iString = showCaptions_ && !IsSeparator(button) ? reinterpret_cast<INT_PTR>(caption.c_str()) : -1;
    SendMessageW(window, TB_INSERTBUTTONW, i, reinterpret_cast<LPARAM>(&native));
  }
  // The sizes again: adding captions lets the system grow the buttons.
  SendMessageW(window, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  SendMessageW(window, TB_AUTOSIZE, 0, 0);
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(window, nullptr, TRUE);
  // Framework buttons and controls follow the new native rects.
  UpdateButtonPlaces();
}

void TToolBar::ButtonChanged(TToolButton* button) {
  if (!HandleAllocated() || (ComponentState() & csDestroying) != 0) return;
  // A separator's width lives in its image field, which the partial update below would overwrite
  // with an image index.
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
    // Points into caption, which outlives the message that reads it.
    info.pszText = caption.data();
  }
  // Without TBIF_BYINDEX the button is found by command, not by index.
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
    // Only gaps whose control changed width or visibility are sent.
    if (item.width == item.control->Width() && item.visible == item.control->Visible()) continue;
    item.width = item.control->Width();
    item.visible = item.control->Visible();
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_SIZE | TBIF_IMAGE | TBIF_STATE;
    // cx is a WORD, so the width is kept to 16 bits.
    info.cx = static_cast<WORD>(item.width);
    info.iImage = item.width;  // a separator's width
    info.fsState = static_cast<BYTE>(item.visible ? TBSTATE_ENABLED : TBSTATE_HIDDEN);
    SendMessageW(Handle(), TB_SETBUTTONINFOW, item.command, reinterpret_cast<LPARAM>(&info));
  }
}

void TToolBar::UpdateButtonPlaces() {
  // placing_ stops re-entry: SetBounds on a child can realign the bar, and AlignControls calls
  // back here.
  if (placing_ || !HandleAllocated()) return;
  placing_ = true;
  try {
    SyncPlaceholders();
    for (int i = 0; i < ButtonCount(); ++i) {
      TControl* control = items_[static_cast<size_t>(i)].control;
      if (!control->Visible()) continue;
      RECT rect = ButtonRect(i);
      // An empty rect means the native button has no place; the control is left where it is.
      if (rect.right <= rect.left) continue;
      if (dynamic_cast<TToolButton*>(control) != nullptr) {
        control->SetBounds(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
      } else {
        // Other controls keep their size and are centred: a 21-pixel edit in a rect from 2 to 24
        // gets top 2 + (22 - 21) / 2 = 2.
        int top = rect.top + (rect.bottom - rect.top - control->Height()) / 2;
        control->SetBounds(rect.left, top, control->Width(), control->Height());
      }
    }
  } catch (...) {
    // Cleared on an exception too, or every later call would return at once.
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
  // Flat and List are window styles set in CreateParams, so the window is made again.
  RecreateWnd();
}

void TToolBar::SetList(bool value) {
  if (value == list_) return;
  list_ = value;
  RecreateWnd();
}

void TToolBar::SetImageList(TCustomImageList*& field, TChangeLink& link, TCustomImageList* list) {
  // The native lists are set again only when LinkImageList returns true.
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
  // A missing list sends a null handle, removing that list from the native bar.
  auto handleOf = [](TCustomImageList* list) {
    return reinterpret_cast<LPARAM>(list != nullptr ? list->Handle() : nullptr);
  };
  SendMessageW(window, TB_SETIMAGELIST, 0, handleOf(images_));
  SendMessageW(window, TB_SETHOTIMAGELIST, 0, handleOf(hotImages_));
  SendMessageW(window, TB_SETDISABLEDIMAGELIST, 0, handleOf(disabledImages_));
  // Rebuilt because ApplyMetrics takes the bitmap size from images_.
  RebuildButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Through the setters, so the link is dropped and the native bar loses the handle.
  if (component == images_) SetImages(nullptr);
  if (component == hotImages_) SetHotImages(nullptr);
  if (component == disabledImages_) SetDisabledImages(nullptr);
}

void TToolBar::SetEdgeBorders(TEdgeBorders value) {
  // Kept even without a window; OnNcCalcSize reads it once one is made.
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
  // A negative width counts as 0.
  borderWidth_ = std::max(0, value);
  SetEdgeBorders(edgeBorders_);
}

void TToolBar::OnMouseForChildren(TMessage& message) {
  // The native bar presses and clicks its buttons itself; the framework only
  // keeps track of the mouse entering and leaving.
  if (message.Msg != WM_MOUSEMOVE) return;
  // Only WM_MOUSEMOVE reaches the base; every other mouse message is left to the native bar.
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
  // Other notifications go to the base handler.
  TWinControl::WndProc(message);
}

void TToolBar::OnCustomDrawMessage(TMessage& message) {
  auto* draw = reinterpret_cast<NMTBCUSTOMDRAW*>(message.LParam);
  message.Result = CDRF_DODEFAULT;
  // advanced decides below whether post-paint notifications are requested.
  const bool barEvents = OnCustomDraw || OnAdvancedCustomDraw;
  const bool buttonEvents = OnCustomDrawButton || OnAdvancedCustomDrawButton;
  const bool advanced = OnAdvancedCustomDraw || OnAdvancedCustomDrawButton;
  // With no handler the bar draws by default and asks for no item notifications.
  if (!barEvents && !buttonEvents) return;
  const DWORD stage = draw->nmcd.dwDrawStage;
  TCustomDrawStage drawStage = TCustomDrawStage::cdPrePaint;
  // The item bit is masked off so both levels share one switch: CDDS_ITEMPOSTPAINT maps to
  // cdPostPaint, and pre-paint falls to the default.
  switch (stage & ~static_cast<DWORD>(CDDS_ITEM)) {
    case CDDS_POSTPAINT: drawStage = TCustomDrawStage::cdPostPaint; break;
    case CDDS_PREERASE: drawStage = TCustomDrawStage::cdPreErase; break;
    case CDDS_POSTERASE: drawStage = TCustomDrawStage::cdPostErase; break;
    default: break;
  }
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  // Handlers draw through canvas_ on the system's DC for the time of this call.
  TCanvasDCScope scope(canvas_, draw->nmcd.hdc);
  bool defaultDraw = true;
  if ((stage & CDDS_ITEM) == 0) {
    RECT rect = draw->nmcd.rc;
    // An empty rect is replaced by the client area.
    if (rect.right <= rect.left || rect.bottom <= rect.top) GetClientRect(Handle(), &rect);
    // OnCustomDraw runs only at pre-paint; OnAdvancedCustomDraw runs at each stage unless the
    // first handler cleared defaultDraw.
    if (drawStage == TCustomDrawStage::cdPrePaint && OnCustomDraw) OnCustomDraw(this, rect, defaultDraw);
    if (defaultDraw && OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, rect, drawStage, defaultDraw);
    if (!defaultDraw) {
      message.Result = CDRF_SKIPDEFAULT;
    } else if (drawStage == TCustomDrawStage::cdPrePaint) {
      // Item notifications only when a button handler exists, post-paint only for advanced
      // handlers.
      if (buttonEvents) message.Result |= CDRF_NOTIFYITEMDRAW;
      if (advanced) message.Result |= CDRF_NOTIFYPOSTPAINT;
    }
    return;
  }
  auto* button = reinterpret_cast<TToolButton*>(draw->nmcd.lItemlParam);
  // The pointer from dwData is used only if it is still one of the bar's items; otherwise the
  // button is found by dwItemSpec, its command.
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
  // Post-paint for this button only when the advanced handler should see it.
  if (drawStage == TCustomDrawStage::cdPrePaint && OnAdvancedCustomDrawButton) message.Result |= CDRF_NOTIFYPOSTPAINT;
}

namespace {

// The width of the tool bar's edge on one side.
int EdgeWidth(TEdgeBorders borders, TEdgeBorder side, TEdgeStyle inner, TEdgeStyle outer, int borderWidth) {
  // A side without an edge keeps only borderWidth; with one, each style that is not esNone adds 1,
  // so width 2 with a raised inner and no outer edge gives 3.
  if ((borders & side) == 0) return borderWidth;
  return borderWidth + (inner != TEdgeStyle::esNone ? 1 : 0) + (outer != TEdgeStyle::esNone ? 1 : 0);
}

}  // namespace

// A click on one of the buttons.
void TToolBar::OnCommand(TMessage& message) {
  // Commands stay at or below 0xFFFE, so the low word holds the whole number.
  TToolButton* button = ButtonByCommand(LOWORD(message.WParam));
  if (button == nullptr) {
    TWinControl::WndProc(message);
    return;
  }
  // The system has already turned check buttons (and their group).
  for (const Item& item : items_) {
    auto* other = dynamic_cast<TToolButton*>(item.control);
    // down_ is set directly, not by SetDown, so no ButtonChanged sends the state back to the
    // native bar.
    if (other != nullptr && other->Style() == TToolButtonStyle::tbsCheck)
      other->down_ = SendMessageW(Handle(), TB_ISBUTTONCHECKED, other->command_, 0) != 0;
  }
  button->Click();
  message.Result = 0;
}

// The edges take their width off every side of the client area.
void TToolBar::OnNcCalcSize(TMessage& message) {
  // The base computes the ordinary client rect first; the edges then shrink it.
  TWinControl::WndProc(message);
  auto* rect = reinterpret_cast<RECT*>(message.LParam);
  rect->left += EdgeWidth(edgeBorders_, ebLeft, edgeInner_, edgeOuter_, borderWidth_);
  rect->top += EdgeWidth(edgeBorders_, ebTop, edgeInner_, edgeOuter_, borderWidth_);
  rect->right -= EdgeWidth(edgeBorders_, ebRight, edgeInner_, edgeOuter_, borderWidth_);
  rect->bottom -= EdgeWidth(edgeBorders_, ebBottom, edgeInner_, edgeOuter_, borderWidth_);
  // Clamped so a bar narrower than its edges gets an empty, not inverted, client rect.
  if (rect->right < rect->left) rect->right = rect->left;
  if (rect->bottom < rect->top) rect->bottom = rect->top;
}

// The edges drawn around the client area on the button face.
void TToolBar::OnNcPaint(TMessage& message) {
  TWinControl::WndProc(message);
  TWindowDCScope windowDC(Handle());
  HDC dc = windowDC.Handle();
  RECT rect;
  GetWindowRect(Handle(), &rect);
  // Moved to 0,0: the window DC measures from the window's top-left corner.
  OffsetRect(&rect, -rect.left, -rect.top);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  RECT client;
  GetClientRect(Handle(), &client);
  POINT origin{0, 0};
  ::ClientToScreen(Handle(), &origin);
  RECT window;
  GetWindowRect(Handle(), &window);
  // The client rect is moved into window coordinates and cut from the clip, so filling the face
  // leaves the client area alone.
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
  // Nothing is drawn unless both a style and a side are chosen.
  if (edge != 0 && sides != 0) DrawEdge(dc, &rect, edge, sides);
  message.Result = 0;
}

void TToolBar::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: OnNotify(message); return;
    case CM_CONTROLLISTCHANGE:
      TWinControl::WndProc(message);
      // A non-zero LParam means the control was inserted, zero that it was removed; the base
      // handles the list first.
      if (message.LParam != 0) InsertItem(reinterpret_cast<TControl*>(message.WParam));
      else RemoveItem(reinterpret_cast<TControl*>(message.WParam));
      return;
    case CN_COMMAND: OnCommand(message); return;
    case WM_NCCALCSIZE: OnNcCalcSize(message); return;
    case WM_NCPAINT: OnNcPaint(message); return;
    case CM_FONTCHANGED:
      // The window has the new font by now.
      TWinControl::WndProc(message);
      // Rebuilt so the captions are measured in the new font.
      if (HandleAllocated()) RebuildButtons();
      return;
    default: break;
  }
  TWinControl::WndProc(message);
}

}  // namespace lv
