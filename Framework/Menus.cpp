/*
 * Builds Win32 menus from trees of menu items. Each item takes a unique command number at
 * construction and is entered in a process-wide table, so WM_COMMAND numbers and the item pointers
 * stored in menu data can be mapped back to live items. A menu's HMENU, and each item's sub-menu,
 * is built only when first asked for; any change throws the handle away so that the next Handle
 * call builds it again from the items' current state. TMainMenu can show another main menu's top
 * items merged among its own and hands its new handle to the forms that show it. TPopupMenu runs
 * the menu loop with TrackPopupMenu and clicks the chosen item, while DispatchMenuMessage measures
 * and draws owner-drawn items.
 */
#include "Menus.h"

#include <algorithm>
#include <map>

#include "ActnList.h"
#include "Forms.h"
#include "TextWin32.h"
#include "Threads.h"

namespace lv {

namespace {

// Every live menu item by its command number.
std::map<UINT, TMenuItem*>& ItemsByCommand() {
  // A function-local static is built on first use, so items constructed during static
  // initialisation still find the table.
  static std::map<UINT, TMenuItem*> items;
  return items;
}

// Hands out numbers from 101 up to 0xFEFF, then wraps to 100. Numbers still held by a live item
// are skipped, so no two live items share one.
UINT NextCommand() {
  static UINT next = 100;
  auto& items = ItemsByCommand();
  do {
    // 0xFF00 and up are the numbers of an MDI frame's window list.
    next = next >= 0xFEFF ? 100 : next + 1;
  } while (items.count(next) != 0);
  return next;
}

// Accepts itemData only if it equals a registered item. The destructor unregisters each item, so
// data left over from a freed item gives nullptr instead of a dangling pointer. The search is
// linear in the number of live items.
TMenuItem* LiveItem(ULONG_PTR data) {
  for (const auto& [command, item] : ItemsByCommand())
    if (reinterpret_cast<ULONG_PTR>(item) == data) return item;
  return nullptr;
}

struct KeyName {
  WORD key;
  const char* name;
};
// Names for keys that are neither digits, letters nor F1 to F24.
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},  {VK_END, "End"},      {VK_HOME, "Home"},   {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},   {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

// An image of the menu's list as a bitmap with premultiplied alpha, the
// way menus draw 32-bit item pictures; nullptr when there is none.
HBITMAP MenuImage(TMenu* menu, int index) {
  TBitmap image;
  if (menu == nullptr || menu->Images() == nullptr || !menu->Images()->GetBitmap(index, image)) return nullptr;
  void* bits = nullptr;
  // out writes the pixels in one run, row after row from the top, so the DIB must have 32-bit rows
  // with no gap between them.
  HBITMAP bitmap = CreateTopDownDib(image.Width(), image.Height(), &bits);
  if (bitmap == nullptr) return nullptr;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint32_t p = image.ScanLine(y)[x], a = p >> 24;
      // Premultiplies each channel by alpha, truncating. For p = 0x80FF4020, a = 128 gives r =
      // 128, g = 32 and b = 16, so the result is 0x80802010.
      std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255, b = (p & 0xFF) * a / 255;
      *out++ = a << 24 | r << 16 | g << 8 | b;
    }
  return bitmap;
}

}  // namespace

// The low byte is the key and the high bits are modifiers, which are always written in the order
// Shift, Ctrl, Alt. For example, ShortCut('S', scCtrl | scShift) gives "Shift+Ctrl+S", and VK_F1 +
// 2 gives "F3". A key with no name gives "" even when it has modifiers.
std::string ShortCutToText(TShortCut shortCut) {
  const WORD key = shortCut & 0xFF;
  std::string name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
    name = std::string(1, static_cast<char>(key));
  } else if (key >= VK_F1 && key <= VK_F24) {
    name = "F" + std::to_string(key - VK_F1 + 1);
  } else {
    for (const KeyName& known : kKeyNames)
      if (known.key == key) name = known.name;
  }
  if (name.empty()) return "";
  std::string text;
  if ((shortCut & scShift) != 0) text += "Shift+";
  if ((shortCut & scCtrl) != 0) text += "Ctrl+";
  if ((shortCut & scAlt) != 0) text += "Alt+";
  return text + name;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {
  // Registers the item so that FindByCommand and LiveItem can find it.
  ItemsByCommand()[command_] = this;
}

TMenuItem::~TMenuItem() {
  Destroying();
  // Unregistered first, so later menu messages carrying this item's data are no longer dispatched
  // to it.
  ItemsByCommand().erase(command_);
  if (auto* linked = dynamic_cast<TAction*>(action_)) linked->RemoveClient(this);
  // Iterates over a copy because each sub-item's destructor calls Remove on this item, which
  // erases that sub-item from items_.
  for (TMenuItem* item : std::vector<TMenuItem*>(items_)) delete item;
  if (parent_ != nullptr) parent_->Remove(this);
  // Remove above has already cleared handle_ for an item that had a parent, and a menu's root item
  // is left for its menu to destroy. So only a free-standing item destroys its own sub-menu here.
  if (handle_ != nullptr && parent_ == nullptr && menu_ == nullptr) DestroyMenu(handle_);
  if (image_ != nullptr) DeleteObject(image_);
}

// The free notification lets Notification forget the list when the list is freed.
void TMenuItem::SetSubMenuImages(TCustomImageList* value) {
  if (subMenuImages_ == value) return;
  if (subMenuImages_ != nullptr) subMenuImages_->RemoveFreeNotification(this);
  subMenuImages_ = value;
  if (value != nullptr) value->FreeNotification(this);
  Changed();
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == subMenuImages_) subMenuImages_ = nullptr;
}

// Walks up to the root's menu. An item in no menu reports its change to no one.
void TMenuItem::Changed() {
  if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

void TMenuItem::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  Changed();
}
void TMenuItem::SetGroupIndex(BYTE value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  Changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
  if (value == shortCut_) return;
  shortCut_ = value;
  Changed();
}
void TMenuItem::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  Changed();
}
void TMenuItem::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // A checked radio item clears the other radio items of its group.
  if (value && radioItem_ && parent_ != nullptr)
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->radioItem_) other->checked_ = false;
  Changed();
}
void TMenuItem::SetRadioItem(bool value) {
  if (value == radioItem_) return;
  radioItem_ = value;
  Changed();
}
void TMenuItem::SetBreak(bool value) {
  if (value == break_) return;
  break_ = value;
  Changed();
}
void TMenuItem::SetDefault(bool value) {
  if (value == default_) return;
  // Keeps at most one default item among the siblings.
  if (value && parent_ != nullptr)
    for (TMenuItem* other : parent_->items_) other->default_ = false;
  default_ = value;
  Changed();
}
void TMenuItem::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  Changed();
}
void TMenuItem::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // An item can be in only one parent at a time. The index is clamped, so Insert(-5, item) puts it
  // first and Insert(99, item) on three items puts it last.
  if (item->parent_ != nullptr) throw EComponentError("Menu item is already in a menu");
  index = std::clamp(index, 0, Count());
  item->DestroyOwnHandle();  // it is made again inside this menu's handle
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto found = std::find(items_.begin(), items_.end(), item);
  // An item that is not among the sub-items is ignored.
  if (found == items_.end()) return;
  items_.erase(found);
  // The item's sub-menu sits in this menu's handle and goes with it; one of
  // its own is destroyed here. Either way the item keeps no handle.
  if (handle_ == nullptr) item->DestroyOwnHandle();
  else item->DestroyHandle();
  item->parent_ = nullptr;
  Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto found = std::find(items_.begin(), items_.end(), item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->menu_;
}

TMenuItem* TMenuItem::FindByCommand(UINT command) {
  auto found = ItemsByCommand().find(command);
  return found == ItemsByCommand().end() ? nullptr : found->second;
}

// The menu's OwnerDraw, or either drawing event, makes the item owner-drawn. AppendTo then marks
// it MFT_OWNERDRAW and gives it no bitmap.
bool TMenuItem::IsOwnerDrawn() const {
  TMenu* menu = GetParentMenu();
  return (menu != nullptr && menu->OwnerDraw()) || OnMeasureItem || OnAdvancedDrawItem;
}

// The sub-menu is built once from the visible sub-items. Later changes reach it only through
// Changed, which makes the menu clear handle_ so it is built anew.
HMENU TMenuItem::Handle() {
  if (handle_ == nullptr) {
    handle_ = CreatePopupMenu();
    for (TMenuItem* item : items_) item->AppendTo(handle_, false);
  }
  return handle_;
}

void TMenuItem::DestroyHandle() {
  for (TMenuItem* item : items_) item->DestroyHandle();
  handle_ = nullptr;  // destroyed with the menu that holds it
  // The item's bitmaps are made again by AppendTo on the next build, so the old ones are deleted
  // together with the forgotten handles.
  if (image_ != nullptr) DeleteObject(image_);
  image_ = nullptr;
}

void TMenuItem::DestroyOwnHandle() {
  // DestroyMenu also destroys the sub-menus inside the handle, and DestroyHandle then forgets
  // their handles in the sub-items.
  if (handle_ != nullptr) DestroyMenu(handle_);
  DestroyHandle();
}

// Adds the item at the end of menu. Invisible items are left out. On a menu bar (topLevel), the
// short cut text is left out.
void TMenuItem::AppendTo(HMENU menu, bool topLevel) {
  if (!visible_) return;
  std::wstring text = Utf8ToWide(caption_);
  if (shortCut_ != 0 && !topLevel) text += L"\t" + Utf8ToWide(ShortCutToText(shortCut_));
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
  if (IsLine()) {
    info.fType = MFT_SEPARATOR;
  } else {
    info.fMask |= MIIM_STRING;
    // text remains alive until InsertMenuItemW has copied it.
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
  }
  if (radioItem_) info.fType |= MFT_RADIOCHECK;
  if (break_) info.fType |= MFT_MENUBREAK;
  if (IsOwnerDrawn()) info.fType |= MFT_OWNERDRAW;
  if (checked_) info.fState |= MFS_CHECKED;
  if (!enabled_) info.fState |= MFS_GRAYED;
  if (default_) info.fState |= MFS_DEFAULT;
  // The command number lets WM_COMMAND and TrackPopupMenu results find the item. dwItemData lets
  // LiveItem find it in WM_MEASUREITEM and WM_DRAWITEM.
  info.wID = command_;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  if (!IsLine() && !IsOwnerDrawn() && (image_ = MenuImage(GetParentMenu(), imageIndex_)) != nullptr) {
    info.fMask |= MIIM_BITMAP;
    info.hbmpItem = image_;
  }
  // The sub-menu is built here and becomes part of menu, which destroys it along with itself.
  if (!items_.empty()) info.hSubMenu = Handle();
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

// Disabled items ignore clicks. OnClick takes precedence over the action.
void TMenuItem::Click() {
  if (!enabled_) return;
  if (OnClick) {
    OnClick(this);
  } else if (action_ != nullptr) {
    action_->Execute();
  }
}

// Only a TAction is registered as a client and supplies the item's properties. Any other action is
// only executed by Click.
void TMenuItem::SetAction(TBasicAction* action) {
  if (action == action_) return;
  if (auto* linked = dynamic_cast<TAction*>(action_)) linked->RemoveClient(this);
  action_ = action;
  if (auto* linked = dynamic_cast<TAction*>(action)) {
    linked->AddClient(this);
    ActionChanged(*linked);
  }
}

// Sets the fields directly, so the radio and default rules of the setters are not applied, and a
// single Changed call rebuilds the menu once.
void TMenuItem::ActionChanged(TAction& action) {
  caption_ = action.Caption();
  hint_ = action.Hint();
  imageIndex_ = action.ImageIndex();
  shortCut_ = action.ShortCut();
  checked_ = action.Checked();
  enabled_ = action.Enabled();
  visible_ = action.Visible();
  Changed();
}

// Only forgets the action, since the action being freed needs no RemoveClient.
void TMenuItem::ActionFreed() { action_ = nullptr; }

// Default size: the caption plus four spaces and the short cut text, with 24 pixels added to the
// width, and a height at least that of a menu bar. For example, text of 80 by 16 gives a width of
// 104 and a height of max(22, SM_CYMENU). OnMeasureItem receives these values and can change them.
void TMenuItem::MeasureItem(TCanvas& canvas, int& width, int& height) {
  SIZE text = canvas.TextExtent(caption_ + (shortCut_ != 0 ? "    " + ShortCutToText(shortCut_) : ""));
  width = text.cx + 24;
  height = std::max<int>(text.cy + 6, GetSystemMetrics(SM_CYMENU));
  if (OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::AdvancedDrawItem(TCanvas& canvas, RECT rect, TOwnerDrawState state, bool topLevel) {
  // OnAdvancedDrawItem replaces all of the default drawing.
  if (OnAdvancedDrawItem) {
    OnAdvancedDrawItem(this, canvas, rect, state);
    return;
  }
  const bool selected = (state & odSelected) != 0;
  canvas.Brush().SetColor(selected ? clHighlight : clMenu);
  canvas.FillRect(rect);
  canvas.Font().SetColor((state & odDisabled) != 0 ? clGrayText : selected ? clHighlightText : clMenuText);
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  RECT text = rect;
  // In a popup, the caption starts 20 pixels in to leave room for the check mark drawn at left +
  // 5.
  text.left += topLevel ? 6 : 20;
  canvas.DrawText(caption_, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (shortCut_ != 0 && !topLevel) {
    text.right -= 8;
    canvas.DrawText(ShortCutToText(shortCut_), text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  }
  if (checked_) canvas.TextOut(rect.left + 5, rect.top + 2, radioItem_ ? "\xE2\x97\x8F" : "\xE2\x9C\x93");
}

// ---- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner, TInsertNotice::WhenConstructed), items_(new TMenuItem(nullptr)) {
  items_->menu_ = this;
  imagesLink_.OnChange = [this](TObject*) { MenuChanged(); };
}

TMenu::~TMenu() {
  Destroying();
  // The handle is taken before DestroyHandle forgets it.
  HMENU handle = items_->handle_;
  items_->DestroyHandle();
  // Clearing menu_ makes the Changed calls from Remove, as the items are deleted, find no menu, so
  // they do not call back into this half-destroyed menu.
  items_->menu_ = nullptr;
  delete items_;
  // Destroyed last, after the items are gone, together with all the sub-menus it holds.
  if (handle != nullptr) DestroyMenu(handle);
}

HMENU TMenu::Handle() {
  if (items_->handle_ == nullptr) {
    // MakeHandle gives a menu bar for TMainMenu and a popup menu for TPopupMenu. Only a main
    // menu's top items are built as top-level items.
    items_->handle_ = MakeHandle();
    for (TMenuItem* item : TopItems()) item->AppendTo(items_->handle_, dynamic_cast<TMainMenu*>(this) != nullptr);
  }
  return items_->handle_;
}

void TMenu::SetOwnerDraw(bool value) {
  if (value == ownerDraw_) return;
  ownerDraw_ = value;
  MenuChanged();
}

void TMenu::SetBiDiMode(TBiDiMode value) {
  if (value == biDiMode_) return;
  biDiMode_ = value;
  MenuChanged();
}

// Destroying the root handle also destroys the sub-menus inside it, and DestroyHandle forgets them
// in the items. The next Handle call builds everything anew.
void TMenu::RebuildHandle() {
  HMENU old = items_->handle_;
  items_->DestroyHandle();
  if (old != nullptr) DestroyMenu(old);
}

void TMenu::MenuChanged() { RebuildHandle(); }

std::vector<TMenuItem*> TMenu::TopItems() const { return items_->items_; }

void TMenu::SetImages(TCustomImageList* list) {
  // LinkImageList returns false when list is already set, so no rebuild is made then.
  if (LinkImageList(this, images_, imagesLink_, list)) MenuChanged();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // A freed image list is unlinked through SetImages, which also rebuilds the menu without
  // pictures.
  if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

TMainMenu::~TMainMenu() {
  // The host rebuilds its handle without this menu's items before TMenu's destructor deletes them.
  if (mergedInto_ != nullptr) mergedInto_->Unmerge(this);
  if (merged_ != nullptr) {
    // Its items' sub-menus go with this menu's handle.
    merged_->items_->DestroyHandle();
    merged_->mergedInto_ = nullptr;
    merged_ = nullptr;
  }
}

// Example: own groups File 0, Edit 1, Window 5 and Help 9, merged with Edit2 1 and Tools 3. Edit
// is replaced; Edit2 goes before Window, the first group above 1, and so does Tools, giving File,
// Edit2, Tools, Window, Help.
std::vector<TMenuItem*> TMainMenu::TopItems() const {
  std::vector<TMenuItem*> own = items_->items_;
  if (merged_ == nullptr) return own;
  const std::vector<TMenuItem*>& theirs = merged_->items_->items_;
  std::vector<TMenuItem*> shown;
  for (TMenuItem* item : own) {
    bool replaced = std::any_of(theirs.begin(), theirs.end(),
                                [item](const TMenuItem* other) { return other->GroupIndex() == item->GroupIndex(); });
    if (!replaced) shown.push_back(item);
  }
  // The merged items go after this menu's items of lower or equal groups.
  for (TMenuItem* item : theirs) {
    auto place = std::find_if(shown.begin(), shown.end(),
                              [item](const TMenuItem* other) { return other->GroupIndex() > item->GroupIndex(); });
    shown.insert(place, item);
  }
  return shown;
}

// Merge(nullptr) only unmerges the current menu. A menu that is merged elsewhere is first taken
// out of that menu.
void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == merged_ || menu == this) return;
  if (merged_ != nullptr) Unmerge(merged_);
  if (menu == nullptr) return;
  if (menu->mergedInto_ != nullptr) menu->mergedInto_->Unmerge(menu);
  // Its items' sub-menus move into this menu's handle.
  menu->RebuildHandle();
  merged_ = menu;
  menu->mergedInto_ = this;
  MenuChanged();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  // Menus that are not merged here are ignored.
  if (menu == nullptr || menu != merged_) return;
  // Its items' sub-menus go with this menu's present handle.
  menu->items_->DestroyHandle();
  merged_ = nullptr;
  menu->mergedInto_ = nullptr;
  MenuChanged();
}

void TMainMenu::MenuChanged() {
  // A merged menu lives in the handle of the one it is merged into.
  if (mergedInto_ != nullptr) {
    mergedInto_->MenuChanged();
    return;
  }
  HMENU old = items_->handle_;
  items_->DestroyHandle();
  // The merged items' sub-menus are inside the old handle, so they are forgotten here and built
  // into the new one.
  if (merged_ != nullptr) merged_->items_->DestroyHandle();
  // The forms showing this menu get the new one before the old one goes.
  if (Screen != nullptr) {
    for (int i = 0; i < Screen->CustomFormCount(); ++i) {
      TCustomForm* form = Screen->CustomForms(i);
      // Forms without a window are skipped. MDI children are also skipped; the header says their
      // menus are shown merged into the frame's menu.
      if (form->Menu() != this || !form->HandleAllocated() || form->FormStyle() == TFormStyle::fsMDIChild) continue;
      form->RefreshMenu();
      form->Perform(CM_MENUCHANGED, 0, 0);
    }
  }
  if (old != nullptr) DestroyMenu(old);
}

// Searches depth first over the shown top items and takes the first visible, enabled item with no
// sub-items. A disabled match does not stop the search, so a later enabled item with the same
// short cut can win. Invisible items hide their whole subtree.
bool TMenu::IsShortCut(TShortCut shortCut) {
  std::function<TMenuItem*(TMenuItem&)> find = [&](TMenuItem& parent) -> TMenuItem* {
    for (TMenuItem* item : parent.items_) {
      if (!item->Visible()) continue;
      if (item->ShortCut() == shortCut && item->Enabled() && item->Count() == 0) return item;
      if (TMenuItem* inner = find(*item)) return inner;
    }
    return nullptr;
  };
  // The top items shown, a merged menu's among them.
  TMenuItem* item = nullptr;
  for (TMenuItem* top : TopItems()) {
    if (!top->Visible()) continue;
    if (top->ShortCut() == shortCut && top->Enabled() && top->Count() == 0) item = top;
    else item = find(*top);
    if (item != nullptr) break;
  }
  if (item == nullptr) return false;
  item->Click();
  return true;
}

// Returns false for messages about other controls or unknown items, so the caller can pass them
// on.
bool TMenu::DispatchMenuMessage(UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (measure->CtlType != ODT_MENU) return false;
    TMenuItem* item = LiveItem(measure->itemData);
    if (item == nullptr) return false;
    // A memory context of the screen's kind, kept: text measures as on the
    // screen, without asking the window manager for the screen's context
    // for every item. Its state is restored after each item.
    static const HDC screen = CreateCompatibleDC(nullptr);
    // On both the normal and the exception path, the canvas lets go of the context and the
    // context's state is restored before leaving.
    const int saved = SaveDC(screen);
    TCanvas canvas;
    canvas.SetHandle(screen);
    int width = 0, height = 0;
    try {
      item->MeasureItem(canvas, width, height);
    } catch (...) {
      canvas.SetHandle(nullptr);
      RestoreDC(screen, saved);
      throw;
    }
    canvas.SetHandle(nullptr);
    RestoreDC(screen, saved);
    // Negative sizes from OnMeasureItem are clamped to 0.
    measure->itemWidth = static_cast<UINT>(std::max(width, 0));
    measure->itemHeight = static_cast<UINT>(std::max(height, 0));
    return true;
  }
  if (msg == WM_DRAWITEM) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (draw->CtlType != ODT_MENU) return false;
    TMenuItem* item = LiveItem(draw->itemData);
    if (item == nullptr) return false;
    TOwnerDrawState state = 0;
    if ((draw->itemState & ODS_SELECTED) != 0) state |= odSelected;
    if ((draw->itemState & ODS_GRAYED) != 0) state |= odGrayed;
    if ((draw->itemState & ODS_DISABLED) != 0) state |= odDisabled;
    if ((draw->itemState & ODS_CHECKED) != 0) state |= odChecked;
    if ((draw->itemState & ODS_DEFAULT) != 0) state |= odDefault;
    if ((draw->itemState & ODS_HOTLIGHT) != 0) state |= odHotLight;
    TCanvas canvas;
    int saved = SaveDC(draw->hDC);
    canvas.SetHandle(draw->hDC);
    // The item is top-level when its parent is a menu's root item and that menu is a main menu.
    // This also holds for the items of a merged menu.
    bool topLevel = item->Parent() != nullptr && item->Parent()->GetParentMenu() != nullptr &&
                    item->Parent()->Parent() == nullptr &&
                    dynamic_cast<TMainMenu*>(item->GetParentMenu()) != nullptr;
    try {
      item->AdvancedDrawItem(canvas, draw->rcItem, state, topLevel);
    } catch (...) {
      canvas.SetHandle(nullptr);
      RestoreDC(draw->hDC, saved);
      throw;
    }
    canvas.SetHandle(nullptr);
    RestoreDC(draw->hDC, saved);
    return true;
  }
  return false;
}

// ---- TPopupMenu

HWND PopupListWindow() {
  // A static local needs no capture, so the window procedure can name window. It sends owner-draw
  // messages to DispatchMenuMessage and everything else to DefWindowProcW.
  static HWND window = AllocateHWnd([](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (TMenu::DispatchMenuMessage(msg, wParam, lParam)) return TRUE;
    return DefWindowProcW(window, msg, wParam, lParam);
  });
  return window;
}

HWND TPopupMenu::DefaultWindowHandle() const { return PopupListWindow(); }

namespace {

// The system's animation flags of a popup's slide.
UINT AnimationFlags(TMenuAnimation animation) {
  // A value of 0 adds no flags, leaving the animation to the system.
  UINT flags = 0;
  if ((animation & maLeftToRight) != 0) flags |= TPM_HORPOSANIMATION;
  if ((animation & maRightToLeft) != 0) flags |= TPM_HORNEGANIMATION;
  if ((animation & maTopToBottom) != 0) flags |= TPM_VERPOSANIMATION;
  if ((animation & maBottomToTop) != 0) flags |= TPM_VERNEGANIMATION;
  if ((animation & maNone) != 0) flags |= TPM_NOANIMATION;
  return flags;
}

}  // namespace

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs before Handle(), so the items it changes are built into this popup.
  if (OnPopup) OnPopup(this);
  // The window set for the menu hears its menu loop; else the popup list's.
  HWND owner = WindowHandle();
  const UINT flags = TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | AnimationFlags(menuAnimation_);
  // TPM_RETURNCMD returns the chosen command instead of posting WM_COMMAND, and returns 0 when the
  // menu is dismissed.
  UINT command = static_cast<UINT>(TrackPopupMenu(Handle(), flags, x, y, 0, owner, nullptr));
  // A message of the thread after the loop, so that the next popup opens well.
  PostMessageW(PopupListWindow(), WM_NULL, 0, 0);
  if (command == 0) return;
  if (TMenuItem* item = TMenuItem::FindByCommand(command)) item->Click();
}

HWND TMainMenu::DefaultWindowHandle() const {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  // nullptr until the owning form has a window, and when the owner is not a form.
  return form != nullptr && form->HandleAllocated() ? form->Handle() : nullptr;
}

}  // namespace lv
