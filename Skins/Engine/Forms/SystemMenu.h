// The form's system menu (TsSystemMenu). A skinned form draws its own frame,
// so the system never shows its menu; the provider shows this one: a popup
// with Restore, Move, Size, Minimize, Maximize and Close, the application's
// own additions to the window's system menu, and (MakeSkinMenu) a sub-menu
// listing the available skins, drawn by the skin manager's menu painter. With
// skinned popups off the window's own system menu is shown, its items enabled
// the same way. The six queries also decide which title buttons exist and
// work; the dialogs' system menu (TacSystemMenu) answers them for dialogs.
//
// Captions stay wide from the window's menu to the item (the framework's
// items keep UTF-8), so Chinese text passes whole.
#pragma once

#include <windows.h>

#include <memory>

namespace lv {

class TsSkinProvider;
class TPopupMenu;
class TMenuItem;
class TObject;

class TsCustomSysMenu {
public:
  virtual ~TsCustomSysMenu() = default;
  virtual bool VisibleClose() const = 0;
  virtual bool VisibleMax() const = 0;
  virtual bool VisibleMin() const = 0;
  virtual bool EnabledMax() const = 0;
  virtual bool EnabledMin() const = 0;
  virtual bool EnabledRestore() const = 0;
  // Items copied from the window's own system menu.
  int CopiedItemCount = 0;
};

class TsSystemMenu : public TsCustomSysMenu {
public:
  explicit TsSystemMenu(TsSkinProvider* owner);
  ~TsSystemMenu() override;
  TsSystemMenu(const TsSystemMenu&) = delete;
  TsSystemMenu& operator=(const TsSystemMenu&) = delete;

  bool VisibleClose() const override;
  bool VisibleMax() const override;
  bool VisibleMin() const override;
  bool EnabledMax() const override;
  bool EnabledMin() const override;
  bool EnabledRestore() const override;
  bool CanMove() const;
  bool CanSize() const;
  bool RestoreVisible() const;
  bool SizeVisible() const;

  // Builds the items from the window's system menu: the five standard
  // commands, a separator, the application's own items (and a separator after
  // them), Close last. A window without a system menu gives an empty menu.
  void BuildItems();
  // Shows and enables the standard items as the queries say; rebuilds them
  // first when asked or when there are none yet. While the menu is up (its
  // chosen item's click runs inside) a rebuild waits until it has closed.
  void UpdateItems(bool rebuild = false);
  // Shows the menu at a screen point for the owner's window; the chosen
  // item's click runs before it returns.
  void Popup(int x, int y);
  // Puts the sub-menu "Available skins" (removed first when there) at the top.
  void AddSkinItems();
  // Removes the skin sub-menu and the separator after it.
  void RemoveSkinItems();
  // The system's own menu of the form, its items enabled as the queries say.
  void PrepareNativeMenu(HMENU menu) const;

  TPopupMenu& Menu() { return *menu_; }
  TMenuItem* SkinSelectItem() const;

  TsSkinProvider* Owner = nullptr;
  TMenuItem* RestoreItem = nullptr;
  TMenuItem* MoveItem = nullptr;
  TMenuItem* SizeItem = nullptr;
  TMenuItem* MinimizeItem = nullptr;
  TMenuItem* MaximizeItem = nullptr;
  TMenuItem* CloseItem = nullptr;

private:
  void ClearItems();
  void SendCommand(UINT command, bool thenUpdate);
  void SkinItemClick(TObject* sender);
  void ExtItemClick(TObject* sender);

  std::unique_ptr<TPopupMenu> menu_;
  bool showing_ = false;
  bool rebuildPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Lets the application window's skin hook show the main form's system menu
// where the task-bar button asks for it (with the main form on the task bar).
void RegisterSystemMenuService();

}  // namespace lv
