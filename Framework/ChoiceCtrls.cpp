/*
 * Wraps the system's BUTTON (as a radio button), LISTBOX and COMBOBOX windows as components. The
 * entries live in a TControlItems. It holds each entry's text, object, data and a selection flag,
 * mirrors inserts, deletes and clears into the window by the message codes its owner gives it, and
 * reports each change back through a callback. While a box has no window, its chosen entry, top
 * entry and per-entry selection are kept in fields. CreateChildWindows pushes these into a new
 * window, and DestroyWnd reads them back before the window goes. Owner-drawn boxes answer
 * CN_DRAWITEM and CN_MEASUREITEM through shared helpers that prepare the canvas and call the
 * virtual DrawItem and MeasureItem, which TImageListBox and TColorBox override.
 */
#include "ChoiceCtrls.h"

#include <windowsx.h>

#include <algorithm>

#include "TextWin32.h"

namespace lv {

namespace {

// The 16 standard colours and their names, in the order a colour box lists them.
struct StandardColor {
  const char* name;
  TColor color;
};
// Red is 0x0000FF and Blue is 0xFF0000, so the low byte holds red, as in a Windows COLORREF.
constexpr StandardColor kStandardColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
};

// Bits without an odXxx counterpart are dropped, ODS_NOFOCUSRECT among them. DrawOwnerItem tests
// that bit on the raw state instead.
TOwnerDrawState DrawStateOf(UINT state) {
  TOwnerDrawState result = 0;
  if ((state & ODS_SELECTED) != 0) result |= odSelected;
  if ((state & ODS_GRAYED) != 0) result |= odGrayed;
  if ((state & ODS_DISABLED) != 0) result |= odDisabled;
  if ((state & ODS_CHECKED) != 0) result |= odChecked;
  if ((state & ODS_FOCUS) != 0) result |= odFocused;
  if ((state & ODS_DEFAULT) != 0) result |= odDefault;
  if ((state & ODS_NOACCEL) != 0) result |= odNoAccel;
  return result;
}

// For example, index 7 gives "List index out of bounds (7)".
EComponentError ListIndexError(int index) {
  return EComponentError("List index out of bounds (" + std::to_string(index) + ")");
}

// The window of a list or combo box, nullptr while it has none.
HWND WindowIfMade(const TWinControl& control) {
  // HandleAllocated is tested first, so a const getter on a control without a window gets nullptr
  // instead of going through Handle().
  return control.HandleAllocated() ? const_cast<TWinControl&>(control).Handle() : nullptr;
}

// Answers the CN_DRAWITEM of an owner-drawn list or combo box: prepares
// canvas on the entry's context for its state, lets draw paint the entry
// (one that items has), then draws the focus rectangle.
template <class Draw>
void DrawOwnerItem(TWinControl& control, TCanvas& canvas, const TControlItems& items, TMessage& message, Draw draw) {
  // LParam points at the system's DRAWITEMSTRUCT for this entry. Setting Result to TRUE tells the
  // system the message was handled.
  const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
  message.Result = TRUE;
  RECT rect = item.rcItem;
  if (item.itemAction == ODA_FOCUS) {
    // Only the focus moved: its rectangle is drawn again, which takes it away.
    if ((item.itemState & ODS_NOFOCUSRECT) == 0) DrawFocusRect(item.hDC, &rect);
    return;
  }
  // The scope ties the canvas to the entry's device context only while this function runs. The
  // control's font is copied in on every call, so a font change shows at the next paint.
  TCanvasDCScope scope(canvas, item.hDC);
  canvas.Font().Assign(control.Font());
  TOwnerDrawState state = DrawStateOf(item.itemState);
  if ((state & odSelected) != 0) {
    canvas.Brush().SetColor(clHighlight);
    canvas.Font().SetColor(clHighlightText);
  } else {
    canvas.Brush().SetColor(control.Color());
  }
  // This is tested after the selection colours, so a selected, disabled entry keeps the highlight
  // brush but gets gray text.
  if ((state & odDisabled) != 0) canvas.Font().SetColor(clGrayText);
  const int index = static_cast<int>(item.itemID);
  // itemID is unsigned, and an empty box reports it as all bits set, which becomes -1 here: only
  // the rectangle is filled. An index the items do not have is left unpainted.
  if (index >= 0) {
    if (index < items.Count()) draw(index, rect, state);
  } else {
    canvas.FillRect(rect);
  }
  // The focus rectangle is drawn after the entry, so it lies on top. DrawFocusRect inverts, which
  // is why the ODA_FOCUS case above can remove it by drawing it again.
  if ((state & odFocused) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) DrawFocusRect(canvas.Handle(), &rect);
}

// Answers the CN_MEASUREITEM of an owner-drawn list or combo box: an entry
// is height high; where each entry has a height of its own (variable),
// measure may change it for an entry that items has.
template <class Measure>
void MeasureOwnerItem(const TControlItems& items, bool variable, int height, TMessage& message, Measure measure) {
  auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
  const int index = static_cast<int>(item.itemID);
  // measure changes a copy of height, and only for a variable-height box.
  if (variable && index >= 0 && index < items.Count()) measure(index, height);
  // The height is at least 1, so a handler that gives 0 or -5 still yields a row 1 pixel high.
  item.itemHeight = static_cast<UINT>(std::max(height, 1));
  message.Result = TRUE;
}

// Measures "Wg" (a tall capital and a descender) in font on a screen context and adds 2. A text
// height of 13 gives 15.
int FontItemHeight(TFont& font) {
  HDC dc = GetDC(nullptr);
  TCanvas canvas;
  int height = 0;
  {
    TCanvasDCScope scope(canvas, dc);
    canvas.Font().Assign(font);
    height = canvas.TextHeight("Wg");
  }
  ReleaseDC(nullptr, dc);
  return height + 2;
}

void DrawItemText(TCanvas& canvas, RECT rect, int left, const std::string& text) {
  // The whole row is filled first with the prepared brush. The clear brush then stops the text
  // from painting a background of its own, and only the text's left edge moves to left.
  canvas.FillRect(rect);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  rect.left = left;
  // The text is one line, vertically centred, cut with an ellipsis when too long, and '&' is shown
  // as it is.
  canvas.DrawText(text, rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// What an entry shows: OnDrawItem paints it when set, else its text.
void DrawEntry(TWinControl* control, const TDrawItemEvent& onDrawItem, TCanvas& canvas, const TControlItems& items,
               int index, RECT rect, TOwnerDrawState state) {
  if (onDrawItem) {
    // The canvas already has the state's colours but nothing is painted: the handler paints the
    // whole rectangle.
    onDrawItem(control, index, rect, state);
    return;
  }
  DrawItemText(canvas, rect, rect.left + 2, items.Strings(index));
}

}  // namespace

// ---- TRadioButton

std::vector<TPublishedProperty> TRadioButton::PublishedProperties() {
  return {BooleanProperty("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked)};
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
  // Takes its parent's colour, so the button shows no box of another colour.
  SetParentColor(true);
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"BUTTON";
  // BS_RADIOBUTTON is not an automatic style, so the system never checks the button by itself.
  // Checking happens only through SetChecked, which WndProc calls on BN_CLICKED.
  params.Style |= BS_RADIOBUTTON;
}

void TRadioButton::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  // A window made later starts with the stored check state.
  SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
  // Only the checked button of a group is a tab stop.
  SetTabStop(value);
  if (HandleAllocated()) {
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    SetWindowLongPtrW(Handle(), GWL_STYLE, value ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  }
  // Unchecking ends here. The false calls on sibling buttons therefore never loop back, and Click
  // runs only when a button becomes checked. Checking an already checked button returns at the top
  // and fires nothing.
  if (!value) return;
  if (Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this) other->SetChecked(false);
    }
  }
  Click();
}

void TRadioButton::WndProc(TMessage& message) {
  // Every reflected command is consumed; only BN_CLICKED acts.
  if (message.Msg == CN_COMMAND) {
    // A click, or the focus arriving by the arrow keys, checks the button.
    if (HIWORD(message.WParam) == BN_CLICKED) SetChecked(true);
    return;
  }
  TWinControl::WndProc(message);
}

// ---- TControlItems

TControlItems::TControlItems(TWinControl& control, Messages messages, std::function<void(Change, int)> changed)
    : control_(control), messages_(messages), changed_(std::move(changed)) {}

// Valid indexes run from 0 to Count()-1. Anything else throws EComponentError.
void TControlItems::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw ListIndexError(index);
}

// Keeps a remembered index on the same entry. With kept 3: deleting 1 gives 2, deleting 3 gives
// -1, inserting at 3 gives 4, inserting at 5 leaves 3, and a clear gives -1.
void TControlItems::FollowChange(int& kept, Change change, int index) {
  switch (change) {
    case Change::renamed: break;
    case Change::cleared: kept = -1; break;
    case Change::deleted:
      if (kept == index) kept = -1;
      else if (kept > index) --kept;
      break;
    case Change::inserted:
      if (kept >= index) ++kept;
      break;
  }
}

const std::string& TControlItems::Strings(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void TControlItems::SetStrings(int index, const std::string& text) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].text = text;
  // The callback is made only while a window exists. A rename moves no index, so the window-less
  // state needs no update.
  if (control_.HandleAllocated()) changed_(Change::renamed, index);
}

TObject* TControlItems::Objects(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TControlItems::SetObjects(int index, TObject* object) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].object = object;
}

std::intptr_t TControlItems::Data(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].data;
}

void TControlItems::SetData(int index, std::intptr_t data) {
  CheckIndex(index);
  items_[static_cast<size_t>(index)].data = data;
  // Data is what the owner-drawn boxes paint (an image index or a colour), so the control is
  // repainted. SetObjects does not repaint.
  control_.Invalidate();
}

int TControlItems::Add(const std::string& text, TObject* object) {
  Insert(Count(), text, object);
  // The new entry is appended, so its index is the last one.
  return Count() - 1;
}

void TControlItems::Insert(int index, const std::string& text, TObject* object) {
  // index may equal Count(), which appends.
  if (index < 0 || index > Count()) throw ListIndexError(index);
  if (control_.HandleAllocated()) {
    std::wstring wide = Utf8ToWide(text);
    LRESULT at = SendMessageW(control_.Handle(), messages_.insert, static_cast<WPARAM>(index),
                              reinterpret_cast<LPARAM>(wide.c_str()));
    // A negative answer is the window's refusal. Throwing before items_ changes keeps the window
    // and the items in step.
    if (at < 0) throw EComponentError("Cannot add an entry to " + control_.ClassName());
  }
  items_.insert(items_.begin() + index, Item{text, object, 0, false});
  // The callback comes after both the window and items_ hold the new entry.
  changed_(Change::inserted, index);
}

void TControlItems::Delete(int index) {
  CheckIndex(index);
  // The callback runs while the entry is still in items_ (and, with a window, still in it), so the
  // owner can look at it before it goes.
  changed_(Change::deleted, index);
  items_.erase(items_.begin() + index);
  if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.remove, static_cast<WPARAM>(index), 0);
}

void TControlItems::Clear() {
  items_.clear();
  if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.reset, 0, 0);
  // The index passed with a clear is 0 and carries no meaning.
  changed_(Change::cleared, 0);
}

void TControlItems::Assign(std::initializer_list<const char*> texts) {
  Assign(std::vector<std::string>(texts.begin(), texts.end()));
}

void TControlItems::Assign(const std::vector<std::string>& texts) {
  // Redrawing is suspended for the whole refill. On an exception EndUpdate still runs, so the
  // update count stays balanced, and the entries added before the failure remain.
  BeginUpdate();
  try {
    Clear();
    for (const std::string& text : texts) Add(text);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Returns the first exact, case-sensitive match, or -1.
int TControlItems::IndexOf(const std::string& text) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].text == text) return static_cast<int>(i);
  return -1;
}

int TControlItems::IndexOfObject(const TObject* object) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].object == object) return static_cast<int>(i);
  return -1;
}

void TControlItems::BeginUpdate() {
  // Calls nest: only the outermost one turns redrawing off.
  if (updating_++ == 0 && control_.HandleAllocated()) SendMessageW(control_.Handle(), WM_SETREDRAW, FALSE, 0);
}

void TControlItems::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored. Only the last one turns redrawing on
  // again and repaints.
  if (updating_ == 0 || --updating_ != 0 || !control_.HandleAllocated()) return;
  SendMessageW(control_.Handle(), WM_SETREDRAW, TRUE, 0);
  control_.Invalidate();
}

// Fills a new window from items_ using the append message. Each temporary wide string lives until
// the end of its full expression, so the pointer stays valid during SendMessageW.
void TControlItems::Fill(HWND window) const {
  SendMessageW(window, WM_SETREDRAW, FALSE, 0);
  SendMessageW(window, messages_.reset, 0, 0);
  for (const Item& item : items_)
    SendMessageW(window, messages_.add, 0, reinterpret_cast<LPARAM>(Utf8ToWide(item.text).c_str()));
  SendMessageW(window, WM_SETREDRAW, TRUE, 0);
}

// ---- TCustomListBox

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner),
      items_(*this, {LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT},
             [this](TControlItems::Change change, int index) { ItemsChanged(change, index); }) {
  SetTabStop(true);
  SetBounds(0, 0, 121, 97);
}

HWND TCustomListBox::Window() const {
  return WindowIfMade(*this);
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"LISTBOX";
  // LBS_NOTIFY makes the box send the LBN_SELCHANGE and LBN_DBLCLK that WndProc answers.
  // LBS_NOINTEGRALHEIGHT keeps the box at exactly the height given.
  params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  // Extended selection uses Shift and Ctrl. Otherwise each click toggles one entry.
  if (multiSelect_) params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (style_ == TListBoxStyle::lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == TListBoxStyle::lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  HWND window = Handle();
  // The row height is set before the entries are added.
  if (style_ == TListBoxStyle::lbOwnerDrawFixed)
    SendMessageW(window, LB_SETITEMHEIGHT, 0, MAKELPARAM(ItemHeight(), 0));
  // The entries must be in the window before the stored selection and top entry can refer to them.
  items_.Fill(window);
  // What was chosen before the window existed.
  if (multiSelect_) {
    for (int i = 0; i < items_.Count(); ++i)
      if (items_.items_[static_cast<size_t>(i)].selected) SendMessageW(window, LB_SETSEL, TRUE, i);
    if (itemIndex_ >= 0) SendMessageW(window, LB_SETCARETINDEX, static_cast<WPARAM>(itemIndex_), FALSE);
  } else {
    // An itemIndex_ of -1 is sent as all bits set, which leaves nothing selected.
    SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  }
  SendMessageW(window, LB_SETTOPINDEX, static_cast<WPARAM>(topIndex_), 0);
}

void TCustomListBox::DestroyWnd() {
  if (HandleAllocated()) {
    // The selection outlives the window.
    for (int i = 0; i < items_.Count(); ++i) items_.items_[static_cast<size_t>(i)].selected = Selected(i);
    // Both values are read into locals first, because while the window exists ItemIndex and
    // TopIndex ask the window rather than the fields.
    int index = ItemIndex();
    int top = TopIndex();
    itemIndex_ = index;
    topIndex_ = top;
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::ItemsChanged(TControlItems::Change change, int index) {
  if (HandleAllocated()) {
    // With a window, inserts, deletes and clears were already mirrored by TControlItems, and the
    // window keeps its own selection. So only a rename needs work.
    if (change != TControlItems::Change::renamed) return;
    // The window's entry is made again; its selection stays.
    bool selected = Selected(index);
    int top = TopIndex();
    HWND window = Handle();
    // A list box has no message to change an entry's text, so the entry is deleted and inserted
    // again. That drops its selection and may scroll, which is why both are saved and restored.
    SendMessageW(window, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(window, LB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(Utf8ToWide(items_.Strings(index)).c_str()));
    if (selected) SetSelected(index, true);
    SetTopIndex(top);
    return;
  }
  // Each Item carries its own selection flag, so only the single chosen index must follow the
  // change.
  TControlItems::FollowChange(itemIndex_, change, index);
  if (change == TControlItems::Change::cleared) topIndex_ = 0;
}

int TCustomListBox::ItemIndex() const {
  HWND window = Window();
  if (window == nullptr) {
    // Without a window, a single-select box answers itemIndex_. A multi-select box answers
    // itemIndex_ when that entry is still selected, else its first selected entry: with itemIndex_
    // 2 unselected and entries 4 and 5 selected, the answer is 4.
    if (!multiSelect_ || itemIndex_ < 0 || items_.items_[static_cast<size_t>(itemIndex_)].selected) return itemIndex_;
    for (int i = 0; i < items_.Count(); ++i)
      if (items_.items_[static_cast<size_t>(i)].selected) return i;
    return -1;
  }
  if (!multiSelect_) return static_cast<int>(SendMessageW(window, LB_GETCURSEL, 0, 0));
  // With a window, the caret entry wins if it is selected; otherwise the first selected entry
  // does.
  int caret = static_cast<int>(SendMessageW(window, LB_GETCARETINDEX, 0, 0));
  if (caret >= 0 && Selected(caret)) return caret;
  for (int i = 0; i < items_.Count(); ++i)
    if (Selected(i)) return i;
  return -1;
}

void TCustomListBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) throw ListIndexError(index);
  // In a multi-select box the given entry becomes the only selected one. An index of -1 just
  // clears the selection.
  if (multiSelect_) ClearSelection();
  HWND window = Window();
  if (window == nullptr) {
    itemIndex_ = index;
    if (multiSelect_ && index >= 0) items_.items_[static_cast<size_t>(index)].selected = true;
    return;
  }
  if (!multiSelect_) {
    SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else if (index >= 0) {
    SendMessageW(window, LB_SETSEL, TRUE, index);
    SendMessageW(window, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
  }
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  multiSelect_ = value;
  // These style bits are read only when a window is created, so the window is made again.
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (value == extendedSelect_) return;
  extendedSelect_ = value;
  // The flag changes the window only in a multi-select box.
  if (multiSelect_) RecreateWnd();
}

bool TCustomListBox::Selected(int index) const {
  items_.CheckIndex(index);
  HWND window = Window();
  // Without a window, a single-select box compares the index with itemIndex_.
  if (window == nullptr) return multiSelect_ ? items_.items_[static_cast<size_t>(index)].selected : index == itemIndex_;
  if (!multiSelect_) return SendMessageW(window, LB_GETCURSEL, 0, 0) == index;
  return SendMessageW(window, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TCustomListBox::SetSelected(int index, bool value) {
  items_.CheckIndex(index);
  if (!multiSelect_) {
    // Deselecting clears the selection only when this entry is the chosen one.
    if (value) SetItemIndex(index);
    else if (Selected(index)) SetItemIndex(-1);
    return;
  }
  if (HWND window = Window()) SendMessageW(window, LB_SETSEL, value ? TRUE : FALSE, index);
  else items_.items_[static_cast<size_t>(index)].selected = value;
}

int TCustomListBox::SelCount() const {
  HWND window = Window();
  // In a multi-select box the window counts. Otherwise Selected is asked entry by entry, which
  // gives 0 or 1 for a single-select box.
  if (window != nullptr && multiSelect_) return static_cast<int>(SendMessageW(window, LB_GETSELCOUNT, 0, 0));
  int count = 0;
  for (int i = 0; i < items_.Count(); ++i)
    if (Selected(i)) ++count;
  return count;
}

void TCustomListBox::ClearSelection() {
  if (!multiSelect_) {
    if (HWND window = Window()) SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    else itemIndex_ = -1;
    return;
  }
  // An index of -1 applies LB_SETSEL to every entry. The stored flags are cleared as well.
  if (HWND window = Window()) SendMessageW(window, LB_SETSEL, FALSE, -1);
  for (auto& item : items_.items_) item.selected = false;
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  if (HWND window = Window()) SendMessageW(window, LB_SETSEL, TRUE, -1);
  else for (auto& item : items_.items_) item.selected = true;
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (value == style_) return;
  style_ = value;
  RecreateWnd();
}

int TCustomListBox::DefaultItemHeight() { return FontItemHeight(Font()); }

int TCustomListBox::ItemHeight() const {
  // A positive height set by SetItemHeight wins. A standard box with a window asks the window, and
  // otherwise the font decides.
  if (itemHeight_ > 0) return itemHeight_;
  if (HWND window = Window(); window != nullptr && style_ == TListBoxStyle::lbStandard)
    return static_cast<int>(SendMessageW(window, LB_GETITEMHEIGHT, 0, 0));
  return const_cast<TCustomListBox*>(this)->DefaultItemHeight();
}

void TCustomListBox::SetItemHeight(int value) {
  // A value of 0 or less returns the box to its default height, since ItemHeight ignores it. Only
  // a fixed owner-drawn window takes the height now; a variable box gets its heights through
  // MeasureItem.
  itemHeight_ = value;
  if (HWND window = Window(); window != nullptr && style_ == TListBoxStyle::lbOwnerDrawFixed) {
    SendMessageW(window, LB_SETITEMHEIGHT, 0, MAKELPARAM(ItemHeight(), 0));
    Invalidate();
  }
}

int TCustomListBox::TopIndex() const {
  HWND window = Window();
  return window != nullptr ? static_cast<int>(SendMessageW(window, LB_GETTOPINDEX, 0, 0)) : topIndex_;
}

void TCustomListBox::SetTopIndex(int index) {
  if (HWND window = Window()) SendMessageW(window, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
  else topIndex_ = index;
}

int TCustomListBox::ItemAtPos(POINT point) const {
  HWND window = Window();
  if (window == nullptr) return -1;
  // point is in client coordinates. The entry's index is in the low word.
  LRESULT hit = SendMessageW(window, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  if (HIWORD(hit) != 0) return -1;  // outside every entry
  return LOWORD(hit);
}

RECT TCustomListBox::ItemRect(int index) const {
  RECT rect{0, 0, 0, 0};
  // Without a window, or when the message fails, the rectangle stays all zero.
  if (HWND window = Window()) SendMessageW(window, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

void TCustomListBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    // These are the notifications the parent reflects back to the box. They are consumed here.
    case CN_COMMAND:
      switch (HIWORD(message.WParam)) {
        case LBN_SELCHANGE: Click(); break;
        case LBN_DBLCLK: if (OnDblClick) OnDblClick(this); break;
        default: break;
      }
      return;
    case CN_DRAWITEM: OnDrawItemMessage(message); return;
    case CN_MEASUREITEM: OnMeasureItemMessage(message); return;
    default: break;
  }
  TWinControl::WndProc(message);
}

void TCustomListBox::OnDrawItemMessage(TMessage& message) {
  DrawOwnerItem(*this, canvas_, items_, message,
                [this](int index, RECT rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
}

void TCustomListBox::OnMeasureItemMessage(TMessage& message) {
  MeasureOwnerItem(items_, style_ == TListBoxStyle::lbOwnerDrawVariable, ItemHeight(), message,
                   [this](int index, int& height) { MeasureItem(index, height); });
}

void TCustomListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  DrawEntry(this, OnDrawItem, canvas_, items_, index, rect, state);
}

void TCustomListBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

// ---- TImageListBox

TImageListBox::TImageListBox(TComponent* owner) : TCustomListBox(owner) {
  // The fixed owner-drawn style makes the system call DrawItem for each entry.
  SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  UpdateItemHeight();
}

void TImageListBox::SetImages(TItemImages* images) {
  images_ = images;
  UpdateItemHeight();
  Invalidate();
}

void TImageListBox::CreateChildWindows() {
  // The font is the one the box shows with by now.
  UpdateItemHeight();
  TCustomListBox::CreateChildWindows();
}

void TImageListBox::UpdateItemHeight() {
  // The font's row height (text height plus 2) plus 2, or the image height plus 4 if that is more.
  // Text 13 high and 16-pixel images give max(17, 20) = 20.
  int height = DefaultItemHeight() + 2;
  if (images_ != nullptr) height = std::max(height, images_->ImageHeight() + 4);
  SetItemHeight(height);
}

int TImageListBox::AddItem(const std::string& text, int imageIndex, TObject* object) {
  int index = Items().Add(text, object);
  // The image index is kept in the entry's data, and SetData repaints the box.
  Items().SetData(index, imageIndex);
  return index;
}

void TImageListBox::SetImageIndex(int index, int imageIndex) { Items().SetData(index, imageIndex); }

void TImageListBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  // An OnDrawItem handler replaces this drawing entirely.
  if (OnDrawItem) {
    TCustomListBox::DrawItem(index, rect, state);
    return;
  }
  TCanvas& canvas = Canvas();
  int textLeft = rect.left + 4;
  canvas.FillRect(rect);
  if (images_ != nullptr) {
    int imageIndex = ImageIndex(index);
    // The image is centred vertically: a row 20 high with 16-pixel images puts it at top + 2.
    int y = rect.top + (rect.bottom - rect.top - images_->ImageHeight()) / 2;
    if (imageIndex >= 0) images_->DrawImage(canvas.Handle(), imageIndex, rect.left + 2, y, (state & odDisabled) == 0);
    // The text starts past the image column even when an entry has no image, so the texts line up.
    textLeft = rect.left + images_->ImageWidth() + 6;
  }
  DrawItemText(canvas, {textLeft - 2, rect.top, rect.right, rect.bottom}, textLeft, Items().Strings(index));
}

// ---- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner),
      items_(*this, {CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT},
             [this](TControlItems::Change change, int index) { ItemsChanged(change, index); }) {
  SetTabStop(true);
  SetBounds(0, 0, 145, 23);
}

HWND TCustomComboBox::Window() const {
  return WindowIfMade(*this);
}

bool TCustomComboBox::OwnerDrawn() const {
  return style_ == TComboBoxStyle::csOwnerDrawFixed || style_ == TComboBoxStyle::csOwnerDrawVariable;
}

bool TCustomComboBox::HasEdit() const {
  return style_ == TComboBoxStyle::csDropDown || style_ == TComboBoxStyle::csSimple;
}

int TCustomComboBox::DroppedHeight() {
  // The row count is the entry count clamped between 1 and DropDownCount. Height 23, three
  // entries, count 8 and rows 15 high give 23 + 45 + 4 = 72; an empty box still gets one row.
  int rows = std::max(1, std::min(dropDownCount_, std::max(items_.Count(), 1)));
  return Height() + rows * ItemHeight() + 4;
}

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  params.SystemClassName = L"COMBOBOX";
  // The owner-drawn styles below are drop-down lists, so they have no edit.
  params.Style |= CBS_HASSTRINGS | CBS_AUTOHSCROLL | WS_VSCROLL;
  switch (style_) {
    case TComboBoxStyle::csDropDown: params.Style |= CBS_DROPDOWN; break;
    case TComboBoxStyle::csSimple: params.Style |= CBS_SIMPLE; break;
    case TComboBoxStyle::csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    case TComboBoxStyle::csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case TComboBoxStyle::csOwnerDrawVariable: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  // The window's height includes its dropped-down list.
  if (style_ != TComboBoxStyle::csSimple) params.Height = DroppedHeight();
}

void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  // The system decides the height of the selection field.
  RECT window;
  GetWindowRect(Handle(), &window);
  // SetBounds stores the field's height as Height(), and this class's SetBounds then gives the
  // window the dropped-down height again.
  if (style_ != TComboBoxStyle::csSimple) SetBounds(Left(), Top(), Width(), window.bottom - window.top);
}

void TCustomComboBox::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  HWND window = Handle();
  if (style_ == TComboBoxStyle::csOwnerDrawFixed) {
    // An index of -1 sets the selection field's height, and 0 sets the list rows' height.
    SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight());
    SendMessageW(window, CB_SETITEMHEIGHT, 0, ItemHeight());
  }
  items_.Fill(window);
  // A box with an edit and no chosen entry gets its stored text back.
  if (itemIndex_ >= 0) SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
  else if (HasEdit()) SetWindowTextW(window, Utf8ToWide(text_).c_str());
  // The dropped-down height is worked out again, now that the entries and row heights are in the
  // window.
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomComboBox::DestroyWnd() {
  if (HandleAllocated()) {
    int index = ItemIndex();
    // The text is read while the window still exists.
    text_ = GetText();
    itemIndex_ = index;
  }
  TWinControl::DestroyWnd();
}

void TCustomComboBox::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  // Height() keeps the selection field's height, and the window gets DroppedHeight().
  if (HandleAllocated() && style_ != TComboBoxStyle::csSimple)
    SetWindowPos(Handle(), nullptr, 0, 0, Width(), DroppedHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomComboBox::ItemsChanged(TControlItems::Change change, int index) {
  if (!HandleAllocated()) {
    // Without a window, the stored index is moved to follow the change.
    TControlItems::FollowChange(itemIndex_, change, index);
    return;
  }
  if (change == TControlItems::Change::renamed) {
    // The window's entry is made again; its selection stays.
    bool selected = ItemIndex() == index;
    HWND window = Handle();
    SendMessageW(window, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    SendMessageW(window, CB_INSERTSTRING, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(Utf8ToWide(items_.Strings(index)).c_str()));
    if (selected) SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return;
  }
  // The drop-down grows with the entries, up to DropDownCount.
  if (change != TControlItems::Change::deleted && style_ != TComboBoxStyle::csSimple && items_.Count() <= dropDownCount_)
    SetWindowPos(Handle(), nullptr, 0, 0, Width(), DroppedHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TCustomComboBox::ItemIndex() const {
  HWND window = Window();
  return window != nullptr ? static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0)) : itemIndex_;
}

void TCustomComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) throw ListIndexError(index);
  if (HWND window = Window()) {
    SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else {
    itemIndex_ = index;
    // Without a window, the chosen entry's text becomes the stored text as well.
    if (index >= 0) text_ = items_.Strings(index);
  }
}

std::string TCustomComboBox::GetText() const {
  // A list-only box without a window shows the chosen entry's text, or an empty string when none
  // is chosen.
  if (!HandleAllocated() && !HasEdit()) return itemIndex_ >= 0 ? items_.Strings(itemIndex_) : std::string();
  return TWinControl::GetText();
}

void TCustomComboBox::SetText(const std::string& text) {
  if (!HasEdit()) {
    // In a list-only box, the text chooses the entry that has it. With no such entry, IndexOf
    // gives -1 and nothing is chosen.
    SetItemIndex(items_.IndexOf(text));
    return;
  }
  TWinControl::SetText(text);
}

void TCustomComboBox::Clear() {
  items_.Clear();
  // A box with an edit empties the edit as well.
  if (HasEdit()) TWinControl::SetText("");
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (value == style_) return;
  style_ = value;
  RecreateWnd();
}

int TCustomComboBox::DefaultItemHeight() { return FontItemHeight(Font()); }

int TCustomComboBox::ItemHeight() const {
  if (itemHeight_ > 0) return itemHeight_;
  // Owner-drawn boxes use the font's height, not the window's.
  if (HWND window = Window(); window != nullptr && !OwnerDrawn())
    return static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
  return const_cast<TCustomComboBox*>(this)->DefaultItemHeight();
}

void TCustomComboBox::SetItemHeight(int value) {
  itemHeight_ = value;
  if (HWND window = Window(); window != nullptr && style_ == TComboBoxStyle::csOwnerDrawFixed) {
    SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight());
    SendMessageW(window, CB_SETITEMHEIGHT, 0, ItemHeight());
    // As in CreateWnd, the window's current rectangle gives the field's new height, and SetBounds
    // restores the dropped-down height.
    RECT rect;
    GetWindowRect(window, &rect);
    SetBounds(Left(), Top(), Width(), rect.bottom - rect.top);
  }
}

void TCustomComboBox::SetDropDownCount(int value) {
  // At least one row is always shown. SetBounds works out the window's height again.
  dropDownCount_ = std::max(1, value);
  SetBounds(Left(), Top(), Width(), Height());
}

bool TCustomComboBox::DroppedDown() const {
  HWND window = Window();
  return window != nullptr && SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool value) {
  SendMessageW(Handle(), CB_SHOWDROPDOWN, value ? TRUE : FALSE, 0);
}

void TCustomComboBox::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(message.WParam)) {
        case CBN_SELCHANGE: {
          // The edit shows the chosen entry only after this notification.
          int index = ItemIndex();
          if (HasEdit() && index >= 0) {
            // settingEdit_ keeps any edit change raised while this text is put in from reaching
            // Change. Select then reports the change once: Click, then OnSelect, then OnChange.
            settingEdit_ = true;
            SetWindowTextW(Handle(), Utf8ToWide(items_.Strings(index)).c_str());
            settingEdit_ = false;
          }
          Click();
          Select();
          break;
        }
        case CBN_EDITCHANGE:
          if (!settingEdit_) Change();
          break;
        case CBN_DROPDOWN: if (OnDropDown) OnDropDown(this); break;
        default: break;
      }
      return;
    case CN_DRAWITEM: OnDrawItemMessage(message); return;
    case CN_MEASUREITEM: OnMeasureItemMessage(message); return;
    default: break;
  }
  TWinControl::WndProc(message);
}

void TCustomComboBox::Change() {
  // The stored text is kept current, so it survives the window being made again.
  text_ = GetText();
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
  Change();
}

void TCustomComboBox::OnDrawItemMessage(TMessage& message) {
  DrawOwnerItem(*this, canvas_, items_, message,
                [this](int index, RECT rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
}

void TCustomComboBox::OnMeasureItemMessage(TMessage& message) {
  MeasureOwnerItem(items_, style_ == TComboBoxStyle::csOwnerDrawVariable, ItemHeight(), message,
                   [this](int index, int& height) { MeasureItem(index, height); });
}

void TCustomComboBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  DrawEntry(this, OnDrawItem, canvas_, items_, index, rect, state);
}

void TCustomComboBox::MeasureItem(int index, int& height) {
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

// ---- TColorBox

TColorBox::TColorBox(TComponent* owner) : TCustomComboBox(owner) {
  // Lists the 16 standard colours, with each colour in its entry's data, and starts with black
  // chosen.
  SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  for (const StandardColor& entry : kStandardColors) {
    int index = Items().Add(entry.name);
    Items().SetData(index, entry.color);
  }
  SetSelected(clBlack);
}

TColor TColorBox::Selected() const {
  int index = ItemIndex();
  // With no entry chosen, the answer is the last colour given to SetSelected, even one the box
  // does not list.
  return index >= 0 ? Colors(index) : selected_;
}

void TColorBox::SetSelected(TColor color) {
  selected_ = color;
  COLORREF rgb = ColorToRGB(color);
  int found = -1;
  // Colours are compared by their RGB value, and the first entry that matches is chosen. Without a
  // match SetItemIndex(-1) clears the choice, while selected_ still keeps the colour.
  for (int i = 0; i < Items().Count() && found < 0; ++i)
    if (ColorToRGB(Colors(i)) == rgb) found = i;
  SetItemIndex(found);
}

void TColorBox::DrawItem(int index, RECT rect, TOwnerDrawState state) {
  // An OnDrawItem handler replaces the swatch drawing entirely.
  if (OnDrawItem) {
    TCustomComboBox::DrawItem(index, rect, state);
    return;
  }
  TCanvas& canvas = Canvas();
  canvas.FillRect(rect);
  const int height = rect.bottom - rect.top;
  // The swatch is inset 2 pixels and is 1.5 times the row height wide: a row 18 high gives a
  // swatch 27 wide, from left + 2 to left + 29.
  RECT swatch{rect.left + 2, rect.top + 2, rect.left + 2 + height * 3 / 2, rect.bottom - 2};
  TColor textColor = canvas.Font().Color();
  TColor back = canvas.Brush().Color();
  canvas.Brush().SetColor(Colors(index));
  canvas.FillRect(swatch);
  canvas.Brush().SetColor(clBlack);
  canvas.FrameRect(swatch);
  // The colours DrawOwnerItem set for the entry's state are restored before the name is drawn, 4
  // pixels to the right of the swatch.
  canvas.Brush().SetColor(back);
  canvas.Font().SetColor(textColor);
  DrawItemText(canvas, {swatch.right, rect.top, rect.right, rect.bottom}, swatch.right + 4, ColorNames(index));
}

}  // namespace lv
