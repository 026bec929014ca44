/*
 * Builds and shows a skinned copy of a form's system menu as a popup menu. The popup holds fixed
 * Restore, Move, Size, Minimize and Maximize items, then the application's own commands copied
 * from the window's system menu, then Close, with an optional list of skins at the top.
 * UpdateItems sets each fixed item's visibility and enabling from the form's border style, border
 * icons and minimized or maximized state, and a click becomes a WM_SYSCOMMAND to the form's
 * window. TsSkinProvider::ShowSystemMenu uses this menu when the manager has a menu painter for
 * skinned popups; otherwise it shows the window's own menu, with items enabled by the same rules.
 * A shared alive flag and a showing flag keep a running popup from touching a freed menu or losing
 * items during a click.
 */
#include "SystemMenu.h"

#include <string>
#include <vector>

#include "Menus.h"
#include "SkinAppHook.h"
#include "SkinManager.h"
#include "RouterState.h"
#include "SkinProvider.h"
#include "SkinCaptions.h"
#include "SystemMenuGeometry.h"
#include "TextWin32.h"

namespace lv {

namespace {

struct FormState {
  bool iconic = false, zoomed = false;
};

// Reads the window state at the moment of the call; a form without a window counts as neither
// minimized nor maximized.
FormState StateOf(const TsSkinProvider& provider) {
  HWND window = provider.FormWindow();
  return {window != nullptr && IsIconic(window) != FALSE, window != nullptr && IsZoomed(window) != FALSE};
}

// Only bsSingle and bsSizeable count as a normal border; dialog, tool-window and borderless forms
// do not.
bool NormalBorder(const TCustomForm& form) {
  return form.BorderStyle() == TFormBorderStyle::bsSingle || form.BorderStyle() == TFormBorderStyle::bsSizeable;
}

bool MdiChild(const TCustomForm& form) { return form.FormStyle() == TFormStyle::fsMDIChild; }

// SkinSelectItem recognises the skin list by this name at index 0, and each skin entry gets this
// name followed by its index.
constexpr char kSkinSelectName[] = "SkinSelectItem";

// The text of a command of the window's system menu, or empty.
std::wstring CommandText(HMENU menu, UINT command) {
  // At most 255 characters are asked for, so the text stays terminated; a missing command or empty
  // text gives an empty string.
  wchar_t text[256] = {};
  const int length = GetMenuStringW(menu, command, text, 255, MF_BYCOMMAND);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

}  // namespace

// The items are built at once, so a form without a window yet gets an empty menu; UpdateItems
// rebuilds it later because CloseItem is still null.
TsSystemMenu::TsSystemMenu(TsSkinProvider* owner) : Owner(owner), menu_(std::make_unique<TPopupMenu>(nullptr)) {
  menu_->SetName("SysMenu");
  BuildItems();
}

// The flag is cleared first, so a Popup still on the stack sees that the menu is gone.
TsSystemMenu::~TsSystemMenu() {
  *alive_ = false;
  ClearItems();
  menu_.reset();
}

// Visibility of Restore, Minimize, Maximize and Close follows this flag, so none of them shows
// while it is 0.
bool TsSystemMenu::VisibleClose() const { return Owner != nullptr && Owner->RemovedSysMenuStyle != 0; }

// A minimized form shows Maximize whatever its border icons are.
bool TsSystemMenu::VisibleMax() const {
  if (!VisibleClose()) return false;
  const TCustomForm& form = *Owner->HostForm;
  return StateOf(*Owner).iconic || MdiChild(form) || (NormalBorder(form) && (form.BorderIcons() & biMaximize) != 0);
}

bool TsSystemMenu::VisibleMin() const {
  if (!VisibleClose()) return false;
  const TCustomForm& form = *Owner->HostForm;
  return StateOf(*Owner).iconic || MdiChild(form) || (NormalBorder(form) && (form.BorderIcons() & biMinimize) != 0);
}

// An MDI child enables Maximize by its icon alone, even when it is already maximized; any other
// form also needs a bsSingle or bsSizeable border and must not be maximized.
bool TsSystemMenu::EnabledMax() const {
  if (Owner == nullptr) return false;
  const TCustomForm& form = *Owner->HostForm;
  const bool maximizeIcon = (form.BorderIcons() & biMaximize) != 0;
  if (MdiChild(form)) return maximizeIcon;
  switch (form.BorderStyle()) {
    case TFormBorderStyle::bsNone:
    case TFormBorderStyle::bsDialog:
    case TFormBorderStyle::bsToolWindow:
    case TFormBorderStyle::bsSizeToolWin:
      return false;
    default:
      return maximizeIcon && !StateOf(*Owner).zoomed;
  }
}

bool TsSystemMenu::EnabledMin() const {
  return Owner != nullptr && (Owner->HostForm->BorderIcons() & biMinimize) != 0 && !StateOf(*Owner).iconic;
}

// Example: a maximized form whose border icons lack biMaximize gets Restore disabled; a minimized
// form always gets it enabled.
bool TsSystemMenu::EnabledRestore() const {
  if (Owner == nullptr) return false;
  const FormState state = StateOf(*Owner);
  return state.iconic || ((Owner->HostForm->BorderIcons() & biMaximize) != 0 && state.zoomed);
}

bool TsSystemMenu::CanMove() const { return Owner != nullptr && !StateOf(*Owner).zoomed; }

// A bsSingle border cannot be sized, and neither can a minimized form.
bool TsSystemMenu::CanSize() const {
  return Owner != nullptr && Owner->HostForm->BorderStyle() != TFormBorderStyle::bsSingle && !StateOf(*Owner).iconic;
}

bool TsSystemMenu::RestoreVisible() const {
  return VisibleClose() && (MdiChild(*Owner->HostForm) || NormalBorder(*Owner->HostForm));
}

bool TsSystemMenu::SizeVisible() const {
  if (Owner == nullptr) return false;
  const TCustomForm& form = *Owner->HostForm;
  return MdiChild(form) || NormalBorder(form) || form.BorderStyle() == TFormBorderStyle::bsSizeToolWin;
}

// Deletes from the end so the remaining indices stay valid; clearing the pointers lets UpdateItems
// notice that the menu must be built again.
void TsSystemMenu::ClearItems() {
  TMenuItem& root = menu_->Items();
  while (root.Count() > 0) delete root.Items(root.Count() - 1);
  RestoreItem = MoveItem = SizeItem = MinimizeItem = MaximizeItem = CloseItem = nullptr;
  CopiedItemCount = 0;
}

// Without a window or system menu the menu stays empty and CloseItem null, so a later UpdateItems
// tries again.
void TsSystemMenu::BuildItems() {
  ClearItems();
  HWND window = Owner != nullptr ? Owner->FormWindow() : nullptr;
  HMENU system = window != nullptr ? GetSystemMenu(window, FALSE) : nullptr;
  if (system == nullptr) return;
  TMenuItem& root = menu_->Items();
  // The caption comes from the window's own menu text with the shortcut split off, or the skin's
  // caption when that text is empty; the tag keeps the command for the click.
  const auto make = [&](UINT command, TSkinCaptionId fallback, const char* name, bool thenUpdate) {
    const SysMenuEntryText text = SplitSysMenuText(CommandText(system, command));
    auto* item = new TMenuItem(menu_.get());
    item->SetCaption(text.Caption.empty() ? SkinCaption(fallback) : WideToUtf8(text.Caption));
    item->SetName(name);
    item->SetTag(command);
    item->OnClick = [this, command, thenUpdate](TObject*) { SendCommand(command, thenUpdate); };
    return std::make_pair(item, text.ShortCut);
  };
  // Only Close keeps the shortcut read from the window's menu; the other fixed items drop it.
  RestoreItem = make(SC_RESTORE, TSkinCaptionId::Restore, "acIR", true).first;
  MoveItem = make(SC_MOVE, TSkinCaptionId::Move, "acIM", false).first;
  SizeItem = make(SC_SIZE, TSkinCaptionId::Size, "acIS", false).first;
  MinimizeItem = make(SC_MINIMIZE, TSkinCaptionId::Minimize, "acIN", true).first;
  MaximizeItem = make(SC_MAXIMIZE, TSkinCaptionId::Maximize, "acIX", true).first;
  for (TMenuItem* item : {RestoreItem, MoveItem, SizeItem, MinimizeItem, MaximizeItem}) root.Add(item);
  const auto separator = [&] {
    auto* line = new TMenuItem(menu_.get());
    line->SetCaption("-");
    root.Add(line);
  };
  separator();

  // Separators have no text and are skipped by the length check.
  const int count = GetMenuItemCount(system);
  for (int position = 0; position < count; ++position) {
    // Read signed: identifiers past 0x7FFFFFFF are the application's too.
    const int id = static_cast<int>(GetMenuItemID(system, position));
    // System commands start at SC_SIZE and already have fixed items: an application command 0x100
    // is copied, while SC_CLOSE (0xF060) is skipped.
    if (id >= static_cast<int>(SC_SIZE)) continue;
    wchar_t buffer[256] = {};
    const int length = GetMenuStringW(system, static_cast<UINT>(position), buffer, 255, MF_BYPOSITION);
    if (length <= 0) continue;
    const SysMenuEntryText text = SplitSysMenuText(std::wstring(buffer, static_cast<size_t>(length)));
    auto* item = new TMenuItem(menu_.get());
    item->SetCaption(WideToUtf8(text.Caption));
    item->SetTag(id);
    item->SetShortCut(text.ShortCut);
    item->OnClick = [this](TObject* sender) { ExtItemClick(sender); };
    root.Add(item);
    ++CopiedItemCount;
  }
  // The second separator appears only when commands were copied, so otherwise Close directly
  // follows the first one.
  if (CopiedItemCount > 0) separator();

  auto [close, closeShortCut] = make(SC_CLOSE, TSkinCaptionId::Close, "acIC", false);
  close->SetShortCut(closeShortCut);
  CloseItem = close;
  root.Add(CloseItem);
}

// A rebuild is asked for or the menu was never built; the fixed items' states are then set again
// in both cases.
void TsSystemMenu::UpdateItems(bool rebuild) {
  if (rebuild || CloseItem == nullptr) {
    // A skin picked in the list changes the skin from inside its item's
    // click: the items stay until the click is over.
    if (showing_ && CloseItem != nullptr)
      rebuildPending_ = true;
    else
      BuildItems();
  }
  const auto set = [](TMenuItem* item, bool visible, bool enabled) {
    if (item == nullptr) return;
    item->SetVisible(visible);
    item->SetEnabled(enabled);
  };
  set(RestoreItem, RestoreVisible(), EnabledRestore());
  set(MoveItem, true, CanMove());
  set(SizeItem, SizeVisible(), CanSize());
  set(MinimizeItem, VisibleMin(), EnabledMin());
  set(MaximizeItem, VisibleMax(), EnabledMax());
  set(CloseItem, VisibleClose(), true);
}

// The command is sent, not posted, so the form has handled it before the item states are
// refreshed; after Maximize, for example, Restore becomes enabled and Maximize disabled.
void TsSystemMenu::SendCommand(UINT command, bool thenUpdate) {
  HWND window = Owner != nullptr ? Owner->FormWindow() : nullptr;
  if (window == nullptr) return;
  if (command == SC_MINIMIZE) {
    // No minimize animation for a command chosen from the menu.
    const std::uint8_t saved = Owner->SuppressAnimation;
    // The previous value is put back afterwards, so a suppression set by the caller stays in
    // force.
    Owner->SuppressAnimation = 1;
    SendMessageW(window, WM_SYSCOMMAND, command, 0);
    Owner->SuppressAnimation = saved;
  } else {
    SendMessageW(window, WM_SYSCOMMAND, command, 0);
  }
  if (thenUpdate) UpdateItems(false);
}

// Copied commands are posted, so they run after the popup has closed.
void TsSystemMenu::ExtItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  HWND window = Owner != nullptr ? Owner->FormWindow() : nullptr;
  // The identifier as the system menu holds it, 32 bits not sign-extended.
  if (item != nullptr && window != nullptr)
    PostMessageW(window, WM_SYSCOMMAND, static_cast<WPARAM>(static_cast<UINT>(item->Tag())), 0);
}

// The local copy keeps the flag alive even when the menu is freed during the popup.
void TsSystemMenu::Popup(int x, int y) {
  // The chosen item's click may free the form and with it this menu: what
  // follows the popup looks first whether the menu is still there.
  const std::shared_ptr<bool> alive = alive_;
  // While showing_ is set, UpdateItems only marks a rebuild as pending; the destructor clears the
  // flag only when the menu still exists.
  struct Showing {
    TsSystemMenu& menu;
    const std::shared_ptr<bool>& alive;
    Showing(TsSystemMenu& m, const std::shared_ptr<bool>& a) : menu(m), alive(a) { menu.showing_ = true; }
    ~Showing() {
      if (*alive) menu.showing_ = false;
    }
  };
  {
    // The form hears the menu loop of its system menu.
    const Showing showing(*this, alive);
    menu_->SetWindowHandle(Owner != nullptr ? Owner->FormWindow() : nullptr);
    menu_->Popup(x, y);
    if (*alive) menu_->SetWindowHandle(nullptr);
  }
  // A rebuild deferred during the click is done now that no item is in use.
  if (*alive && rebuildPending_) {
    rebuildPending_ = false;
    UpdateItems(true);
  }
}

// Only the first item is checked, because AddSkinItems always inserts the list at index 0.
TMenuItem* TsSystemMenu::SkinSelectItem() const {
  TMenuItem& root = menu_->Items();
  return root.Count() > 0 && root.Items(0)->Name() == kSkinSelectName ? root.Items(0) : nullptr;
}

// The separator that AddSkinItems put at index 1 has moved to index 0 once the list is deleted.
void TsSystemMenu::RemoveSkinItems() {
  TMenuItem* select = SkinSelectItem();
  if (select == nullptr) return;
  delete select;
  TMenuItem& root = menu_->Items();
  if (root.Count() > 0 && root.Items(0)->IsLine()) delete root.Items(0);
}

// The old list is always removed first; when the manager lists no skins, nothing new is added.
void TsSystemMenu::AddSkinItems() {
  TsSkinManager* manager = Owner != nullptr ? Owner->Manager() : nullptr;
  if (manager == nullptr) return;
  RemoveSkinItems();
  std::string first;
  const std::vector<std::string> names = manager->ListAvailableSkins(TSkinListKind::Both, first);
  if (names.empty()) return;
  TMenuItem& root = menu_->Items();
  auto* select = new TMenuItem(menu_.get());
  select->SetCaption(SkinCaption(TSkinCaptionId::AvailableSkins));
  select->SetName(kSkinSelectName);
  root.Insert(0, select);
  auto* line = new TMenuItem(menu_.get());
  line->SetCaption("-");
  root.Insert(1, line);
  for (size_t i = 0; i < names.size(); ++i) {
    auto* item = new TMenuItem(menu_.get());
    item->SetCaption(names[i]);
    item->SetName(kSkinSelectName + std::to_string(i));
    item->SetRadioItem(true);
    item->SetBreak(SkinListStartsColumn(static_cast<int>(i)));
    select->Add(item);
    // The radio mark goes to the entry whose name equals the manager's current skin.
    item->SetChecked(names[i] == manager->SkinName());
    item->OnClick = [this](TObject* sender) { SkinItemClick(sender); };
  }
}

// Nothing happens for a sender that is not a menu item or when the provider has no manager.
void TsSystemMenu::SkinItemClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  TsSkinManager* manager = Owner != nullptr ? Owner->Manager() : nullptr;
  if (item == nullptr || manager == nullptr) return;
  // The skin change may rebuild this menu and free the item: take its text first.
  const std::string name = WideToUtf8(SkinNameFromListCaption(Utf8ToWide(item->Caption())));
  manager->SetSkinName(name);
}

// Uses the same rules as the skinned items, and also greys Move for a minimized form and Size for
// a minimized or maximized one.
void TsSystemMenu::PrepareNativeMenu(HMENU menu) const {
  if (menu == nullptr || Owner == nullptr) return;
  HWND window = Owner->FormWindow();
  const bool iconic = window != nullptr && IsIconic(window), zoomed = window != nullptr && IsZoomed(window);
  const auto enable = [menu](UINT command, bool on) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (on ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
  };
  enable(SC_RESTORE, RestoreVisible() && EnabledRestore());
  enable(SC_MOVE, CanMove() && !iconic);
  enable(SC_SIZE, SizeVisible() && CanSize() && !iconic && !zoomed);
  enable(SC_MINIMIZE, VisibleMin() && EnabledMin());
  enable(SC_MAXIMIZE, VisibleMax() && EnabledMax());
  enable(SC_CLOSE, VisibleClose());
}

// Shows the form's system menu at a screen point: the skinned one when the
// manager skins popups, else the window's own. A chosen command goes to the
// form's window procedure.
void TsSkinProvider::ShowSystemMenu(int x, int y) {
  HWND window = FormWindow();
  if (window == nullptr) return;
  // Made on first use, when the form's window already exists.
  if (!SysMenu) SysMenu = std::make_unique<TsSystemMenu>(this);
  TsSkinManager* manager = Manager();
  // Without a menu painter the skinned menu could not be drawn: the system's
  // own menu shows instead.
  ISkinMenuPainter* painter = manager != nullptr && manager->SkinnedPopups() ? manager->MenuPainter() : nullptr;
  if (painter != nullptr) {
    TsSystemMenu& menu = *SysMenu;
    // A menu with copied commands is rebuilt, so it follows the current contents of the window's
    // own system menu.
    menu.UpdateItems(menu.CopiedItemCount > 0);
    // The skin list is added only when the menu has items; an empty menu, whose window had no
    // system menu, stays empty.
    if (MakeSkinMenu && menu.Menu().Items().Count() > 0) menu.AddSkinItems();
    painter->HookPopupMenu(menu.Menu(), true);
    menu.Popup(x, y);
    return;
  }
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  // The window stays on screen; without WS_VISIBLE the system does not draw
  // its frame over the skinned one while the items change.
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  SetWindowLongW(window, GWL_STYLE, style & ~static_cast<LONG>(WS_VISIBLE));
  SysMenu->PrepareNativeMenu(menu);
  SetWindowLongW(window, GWL_STYLE, style);
  // TPM_RETURNCMD makes the call return the chosen command, 0 when the menu was dismissed; the
  // command is posted with the menu's screen point.
  const UINT command =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, window, nullptr));
  if (command != 0) PostMessageW(window, WM_SYSCOMMAND, command, MAKELPARAM(x, y));
}


// An existing MainFormHasProvider is kept, while ShowSystemMenu is always replaced; it does
// nothing when the main form has no provider.
void RegisterSystemMenuService() {
  TSkinWindowServices& services = SkinWindowServices();
  if (!services.MainFormHasProvider) services.MainFormHasProvider = [] { return MainFormProvider() != nullptr; };
  services.ShowSystemMenu = [](POINT at) {
    if (TsSkinProvider* provider = MainFormProvider()) provider->ShowSystemMenu(at.x, at.y);
  };
}

}  // namespace lv
