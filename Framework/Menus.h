// Main and popup menus. Each menu item has a command number of its own;
// WM_COMMAND of a form's menu, or the choice in a popup menu, clicks it.
// Owner-drawn items are measured and drawn through OnMeasureItem and
// OnAdvancedDrawItem, fed from WM_MEASUREITEM and WM_DRAWITEM.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "ImgList.h"

namespace lv {

// A key with its modifiers: virtual key | scShift | scCtrl | scAlt.
using TShortCut = unsigned short;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
inline TShortCut ShortCut(WORD key, unsigned modifiers) { return static_cast<TShortCut>(key | modifiers); }
std::string ShortCutToText(TShortCut shortCut);

enum TOwnerDrawStateFlag : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16,
                                      odDefault = 32, odHotLight = 64, odNoAccel = 256 };
using TOwnerDrawState = unsigned;

// The reading order of a menu; the skin puts the pictures of a right-to-left
// menu bar's items right of their captions.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft };

// How a popup menu slides in as it opens: any of the four directions, or
// maNone for no animation at all; empty leaves it to the system.
enum TMenuAnimationFlag : unsigned { maLeftToRight = 1, maRightToLeft = 2, maTopToBottom = 4, maBottomToTop = 8,
                                     maNone = 16 };
using TMenuAnimation = unsigned;

class TMenu;

class TMenuItem : public TComponent, public TActionClient {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  LV_CLASS(TMenuItem, TComponent)

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& value);
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int value);
  // The item's own picture (kept by the item; empty for none).
  TBitmap& Bitmap() { return bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }
  // The pictures this item gives its sub-items (nullptr: they use the menu's).
  TCustomImageList* SubMenuImages() const { return subMenuImages_; }
  void SetSubMenuImages(TCustomImageList* value);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool value);
  bool Break() const { return break_; }
  void SetBreak(bool value);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value) { hint_ = value; }
  bool IsLine() const { return caption_ == "-"; }
  // Merging menus (TMainMenu::Merge): a merged menu's top items replace the
  // top items of the same group, and the groups are shown in rising order.
  BYTE GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(BYTE value);

  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
  TMenuItem* Parent() const { return parent_; }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  void Remove(TMenuItem* item);
  int IndexOf(const TMenuItem* item) const;
  // The menu this item belongs to, or nullptr.
  TMenu* GetParentMenu() const;
  UINT Command() const { return command_; }
  static TMenuItem* FindByCommand(UINT command);
  // The sub-menu's handle (made when first asked for).
  HMENU Handle();

  TBasicAction* Action() const { return action_; }
  void SetAction(TBasicAction* action);
  void ActionChanged(TAction& action) override;
  void ActionFreed() override;

  virtual void Click();
  TNotifyEvent OnClick;
  std::function<void(TObject* sender, TCanvas& canvas, int& width, int& height)> OnMeasureItem;
  std::function<void(TObject* sender, TCanvas& canvas, RECT rect, TOwnerDrawState state)> OnAdvancedDrawItem;
  // Called after the skin painted the item, to draw on top of it.
  std::function<void(TObject* sender, TCanvas& canvas, RECT rect, bool selected)> OnDrawItem;

  // The drawing of an owner-drawn item.
  void MeasureItem(TCanvas& canvas, int& width, int& height);
  void AdvancedDrawItem(TCanvas& canvas, RECT rect, TOwnerDrawState state, bool topLevel);
  bool IsOwnerDrawn() const;
  // Reports a change of the item to its menu: the menu's handle is built
  // again and the system measures its items anew.
  void RebuildMenu() { Changed(); }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TMenu;
  friend class TMainMenu;
  void Changed();
  void AppendTo(HMENU menu, bool topLevel);
  void RebuildHandle();
  // Forgets the handles of the item and its sub-items (destroyed with the
  // menu that holds them).
  void DestroyHandle();
  // Destroys the handle of an item that is in no menu's handle, and forgets it.
  void DestroyOwnHandle();

  std::string caption_, hint_;
  TShortCut shortCut_ = 0;
  int imageIndex_ = -1;
  BYTE groupIndex_ = 0;
  bool checked_ = false, radioItem_ = false, break_ = false, default_ = false, visible_ = true, enabled_ = true;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on a menu's root item
  UINT command_;
  HMENU handle_ = nullptr;
  HBITMAP image_ = nullptr;  // the item's picture from the menu's Images
  TBitmap bitmap_;
  TCustomImageList* subMenuImages_ = nullptr;
  TBasicAction* action_ = nullptr;
};

class TMenu : public TComponent {
public:
  // The owner hears of a menu once it is whole, with its class and its
  // items: each kind of menu ends its constructor with Constructed().
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  LV_CLASS(TMenu, TComponent)
  TMenuItem& Items() { return *items_; }
  HMENU Handle();
  bool OwnerDraw() const { return ownerDraw_; }
  void SetOwnerDraw(bool value);
  // The pictures of the items (their ImageIndex).
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* list);
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode value);
  // Clicks the enabled item with this short cut; true when one was found.
  bool IsShortCut(TShortCut shortCut);
  // The window that receives the menu's messages (its layout, right to left
  // or not, is the menu's): the one set, else the menu's own default.
  HWND WindowHandle() const { return windowHandle_ != nullptr ? windowHandle_ : DefaultWindowHandle(); }
  void SetWindowHandle(HWND window) { windowHandle_ = window; }
  // WM_MEASUREITEM, WM_DRAWITEM of menu items, WM_INITMENUPOPUP: true when handled.
  static bool DispatchMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam);

protected:
  friend class TMenuItem;
  virtual HMENU MakeHandle() = 0;
  // The items shown at the top of the menu's handle, in order.
  virtual std::vector<TMenuItem*> TopItems() const;
  // An item changed: the menu is built again when next asked for.
  virtual void MenuChanged();
  void RebuildHandle();
  void Notification(TComponent* component, TOperation operation) override;
  virtual HWND DefaultWindowHandle() const { return nullptr; }
  TMenuItem* items_;

private:
  HWND windowHandle_ = nullptr;
  bool ownerDraw_ = false;
  TBiDiMode biDiMode_ = TBiDiMode::bdLeftToRight;
  TCustomImageList* images_ = nullptr;
  TChangeLink imagesLink_;
};

class TMainMenu : public TMenu {
public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) { Constructed(); }
  ~TMainMenu() override;
  LV_CLASS(TMainMenu, TMenu)

  // Shows menu's top items in this menu (one merged menu at a time): each of
  // them replaces this menu's top items of its GroupIndex, and the rest keep
  // their places by GroupIndex. An MDI child's menu is merged into its
  // frame's while the child is active.
  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  TMainMenu* Merged() const { return merged_; }
  // A form's menu that is merged into the main form's while the form shows.
  bool AutoMerge() const { return autoMerge_; }
  void SetAutoMerge(bool value) { autoMerge_ = value; }

protected:
  HMENU MakeHandle() override { return CreateMenu(); }
  // The window of the form that owns the menu.
  HWND DefaultWindowHandle() const override;
  std::vector<TMenuItem*> TopItems() const override;
  void MenuChanged() override;

private:
  TMainMenu* merged_ = nullptr;      // shown inside this one
  TMainMenu* mergedInto_ = nullptr;  // this one shown inside it
  bool autoMerge_ = false;
};

// The hidden window that owns popup menus while they are open (made at the
// first call).
HWND PopupListWindow();

class TPopupMenu : public TMenu {
public:
  explicit TPopupMenu(TComponent* owner) : TMenu(owner) { Constructed(); }
  LV_CLASS(TPopupMenu, TMenu)
  void Popup(int x, int y);
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* component) { popupComponent_ = component; }
  TMenuAnimation MenuAnimation() const { return menuAnimation_; }
  void SetMenuAnimation(TMenuAnimation value) { menuAnimation_ = value; }
  TNotifyEvent OnPopup;

protected:
  HMENU MakeHandle() override { return CreatePopupMenu(); }
  // The hidden window that owns popup menus while they are open.
  HWND DefaultWindowHandle() const override;

private:
  TComponent* popupComponent_ = nullptr;
  TMenuAnimation menuAnimation_ = 0;
};

}  // namespace lv
