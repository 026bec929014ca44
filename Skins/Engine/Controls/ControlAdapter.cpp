#include "ControlAdapter.h"

#include <utility>

#include "AdapterFactory.h"
#include "ControlTree.h"
#include "Forms.h"
#include "FrameAdapter.h"
#include "HandlerFactories.h"
#include "MainWnd.h"
#include "ScrollWnd.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "StdCtrls.h"

namespace lv {

bool AddingAllItems = false;

namespace {

// The skin state kind of the adapter's items (its default section is "EDIT").
constexpr int kAdapterItemKind = 227;
// The engine's own windows and controls are never skinned.
constexpr int64_t kEngineOwnTag = -98;
// A label whose colours the program keeps (among a parent's components).
constexpr int64_t kKeepColorsTag = 98;

// Sets a flag for a scope and clears it again, also when something throws.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
};

// The first list, in index order, that names the class exactly; -1 for none.
int ListIndexOf(const TsSkinManager& manager, const std::string& className) {
  for (size_t kind = 0; kind < kThirdPartyCount; ++kind)
    for (const std::string& line : manager.ThirdList(static_cast<TThirdPartyKind>(kind)))
      if (line == className) return static_cast<int>(kind);
  return -1;
}

bool AlreadySkinned(TControl& control) { return QueryControlSkinCommand(control, SkinCmdIsSkinned); }

// The section a handler of that list takes when nobody chose one; empty where
// the handler decides itself (a panel, by its bevels).
const char* DefaultSectionOf(TThirdPartyKind kind) {
  switch (kind) {
    case TThirdPartyKind::Buttons:
    case TThirdPartyKind::BitBtns: return "BUTTON";
    case TThirdPartyKind::CheckBoxes: return "CHECKBOX";
    case TThirdPartyKind::GroupBoxes: return "GROUPBOX";
    case TThirdPartyKind::Panels: return "";
    case TThirdPartyKind::PageControl:
    case TThirdPartyKind::TabControl: return "PAGECONTROL";
    case TThirdPartyKind::ToolBar: return "TOOLBAR";
    case TThirdPartyKind::StatusBar: return "STATUSBAR";
    default: return "EDIT";
  }
}

// Makes the handler of the list at kind for the control; nullptr for none.
TacMainWnd* MakeListedHandler(TThirdPartyKind kind, TWinControl& control, TsCommonData* data, TsSkinManager* manager,
                              const std::string& section) {
  HWND window = control.Handle();
  switch (kind) {
    case TThirdPartyKind::Edits: return MakeEditWnd(window, data, manager, section);
    case TThirdPartyKind::Buttons: return MakeButtonWnd(window, data, manager, section);
    case TThirdPartyKind::BitBtns: return MakeBitBtnWnd(window, data, manager, section);
    case TThirdPartyKind::CheckBoxes: return MakeCheckBoxWnd(window, data, manager, section);
    case TThirdPartyKind::ComboBoxes: return MakeComboBoxWnd(window, data, manager, section);
    case TThirdPartyKind::Grids: return MakeGridWnd(window, data, manager, section);
    case TThirdPartyKind::GroupBoxes: return MakeGroupBoxWnd(window, data, manager, section);
    case TThirdPartyKind::ListViews: return MakeListViewWnd(window, data, manager, section);
    case TThirdPartyKind::Panels: return MakePanelWnd(window, data, manager, section);
    case TThirdPartyKind::TreeViews: return MakeTreeViewWnd(window, data, manager, section);
    case TThirdPartyKind::WWEdits: return MakeWWComboBoxWnd(control, data, manager, section);
    case TThirdPartyKind::GridEh: return MakeGridEhWnd(window, data, manager, section);
    case TThirdPartyKind::VirtualTrees: return MakeVirtualTreeViewWnd(window, data, manager, section);
    case TThirdPartyKind::PageControl: return MakePageControlWnd(window, data, manager, section);
    case TThirdPartyKind::TabControl: return MakeTabControlWnd(window, data, manager, section);
    case TThirdPartyKind::ToolBar:
      return ToolBarHandlerFactory() ? ToolBarHandlerFactory()(control, data, manager, section) : nullptr;
    case TThirdPartyKind::StatusBar: return MakeStatusBarWnd(window, data, manager, section);
    // Speed buttons have no window; a windowed control listed here gets none.
    default: return nullptr;
  }
}

// A label on a skinned form: see-through, in the skin's font colour. Only
// where the skin paints what lies behind it (the form, a skinned control): on
// a panel or group box that keeps the system's look, the skin's colour could
// be as light as the background (a dark skin's text on a light panel), so
// such a label keeps its own.
void RecolorLabel(TControl& label, const TsSkinManager* fallback) {
  TWinControl* parent = label.Parent();
  if (parent == nullptr || !QueryControlSkinCommand(*parent, SkinCmdIsSkinned)) return;
  label.SetControlStyle(label.ControlStyle() & ~TControlStyle(csOpaque));
  const TsSkinManager* manager = TsSkinManager::Default();
  if (manager == nullptr) manager = fallback;
  if (manager != nullptr) label.Font().SetColor(manager->GetGlobalFontColor());
}

std::unique_ptr<TsCommonData> MakeItemSkinData(TsSkinManager* manager) {
  auto data = std::make_unique<TsCommonData>(nullptr, true);
  data->ControlKind = kAdapterItemKind;
  if (manager != nullptr) data->SetSkinManager(manager);
  return data;
}

// Takes the item out of the list (wherever it is by now) and frees it.
template <class Item>
void DropItem(std::vector<std::unique_ptr<Item>>& items, Item* item) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (it->get() != item) continue;
    std::unique_ptr<Item> gone = std::move(*it);
    items.erase(it);
    return;
  }
}

// Frees the items the test picks, keeping the others in their order. The
// items leave the list before any is freed, so that what freeing sends
// finds the list whole.
template <class Item, class Test>
void DropItemsIf(std::vector<std::unique_ptr<Item>>& items, Test dead) {
  std::vector<std::unique_ptr<Item>> gone;
  std::vector<std::unique_ptr<Item>> kept;
  for (auto& item : items) (item == nullptr || dead(*item) ? gone : kept).push_back(std::move(item));
  items = std::move(kept);
}

}  // namespace

// ---- TacAdapterItem

TacAdapterItem::TacAdapterItem(TacCtrlAdapter& owner)
    : ItemSkinData(MakeItemSkinData(owner.Manager())), OwnerAdapter(&owner) {}

TacAdapterItem::~TacAdapterItem() {
  FreeHandler();
  ItemSkinData.reset();
}

void TacAdapterItem::AttachHandler(TWinControl& control) {
  if (control.Tag() == kEngineOwnTag || !control.HandleAllocated() || control.Parent() == nullptr ||
      AlreadySkinned(control))
    return;
  ChildControl = &control;
  ItemSkinData->HostControl = &control;
  TsSkinManager* manager = OwnerAdapter != nullptr ? OwnerAdapter->Manager() : nullptr;
  if (manager == nullptr) return;
  const int index = ListIndexOf(*manager, control.ClassName());
  if (index < 0) return;
  const auto kind = static_cast<TThirdPartyKind>(index);
  std::string section = ItemSkinData->SkinSection();
  if (section.empty()) section = DefaultSectionOf(kind);
  SkinHandler = MakeListedHandler(kind, control, ItemSkinData.get(), manager, section);
}

bool TacAdapterItem::HandlerDetached() const { return SkinHandler == nullptr || SkinHandler->Unhooked; }

void TacAdapterItem::FreeHandler() {
  TacMainWnd* handler = std::exchange(SkinHandler, nullptr);
  delete handler;
}

// ---- TacGraphItem

TacGraphItem::TacGraphItem(TacCtrlAdapter& owner)
    : ItemSkinData(MakeItemSkinData(owner.Manager())), OwnerAdapter(&owner) {}

TacGraphItem::~TacGraphItem() {
  FreeHandler();
  ItemSkinData.reset();
}

void TacGraphItem::AttachHandler(TControl& control) {
  if (control.Tag() == kEngineOwnTag) return;
  ChildControl = &control;
  ItemSkinData->HostControl = &control;
  TsSkinManager* manager = OwnerAdapter != nullptr ? OwnerAdapter->Manager() : nullptr;
  SkinHandler = MakeSpeedButtonHandler(control, ItemSkinData.get(), manager, ItemSkinData->SkinSection());
}

bool TacGraphItem::HandlerDetached() const {
  return SkinHandler == nullptr || SpeedButtonHandlerDetached(*SkinHandler);
}

void TacGraphItem::FreeHandler() {
  TObject* handler = std::exchange(SkinHandler, nullptr);
  delete handler;
}

// ---- TacCtrlAdapter

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider& provider) : OwningProvider(&provider) {}

TacCtrlAdapter::~TacCtrlAdapter() {
  RemoveDeadItems();
  FreeAllItems();
}

TsSkinManager* TacCtrlAdapter::Manager() const {
  return OwningProvider != nullptr && OwningProvider->SkinData ? OwningProvider->SkinData->GetSkinManager() : nullptr;
}

// Asks the provider's OnSkinItem; true when the control may be skinned.
static bool OfferToProvider(TsSkinProvider* provider, TComponent& item, std::string& section) {
  bool canBeAdded = true;
  if (provider != nullptr && provider->OnSkinItem) provider->OnSkinItem(&item, canBeAdded, section);
  return canBeAdded;
}

bool TacCtrlAdapter::IsChildSkinnable(TControl* control) {
  if (control == nullptr || control->Tag() == kEngineOwnTag) return false;
  if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
    if (!windowed->HandleAllocated() || AlreadySkinned(*windowed)) return false;
  } else if (dynamic_cast<TGraphicControl*>(control) != nullptr) {
    std::string section;
    if (dynamic_cast<TCustomLabel*>(control) != nullptr) return OfferToProvider(OwningProvider, *control, section);
    if (dynamic_cast<TSpeedButton*>(control) == nullptr) return false;
    const TsSkinManager* manager = Manager();
    if (manager == nullptr || ListIndexOf(*manager, control->ClassName()) < 0) return false;
    return OfferToProvider(OwningProvider, *control, section);
  }
  if (dynamic_cast<TFrame*>(control) != nullptr) {
    std::string section;
    return OfferToProvider(OwningProvider, *control, section);
  }
  const TsSkinManager* manager = Manager();
  return manager != nullptr && ListIndexOf(*manager, control->ClassName()) >= 0;
}

TacAdapterItem* TacCtrlAdapter::GetItem(int index) const {
  return index >= 0 && index < ItemCount() ? WindowedItems[static_cast<size_t>(index)].get() : nullptr;
}

int TacCtrlAdapter::Reserved(int value) const {
  (void)value;
  return 0;
}

void TacCtrlAdapter::AddItem(TComponent* control) { AddItemWithSection(control, std::string()); }

void TacCtrlAdapter::AddItemWithSection(TComponent* component, const std::string& section) {
  auto* control = dynamic_cast<TWinControl*>(component);
  if (control == nullptr || control->Tag() == kEngineOwnTag || control->Parent() == nullptr || AlreadySkinned(*control))
    return;
  std::string skinSection = section;
  if (!OfferToProvider(OwningProvider, *control, skinSection)) return;
  // A frame gets a frame adapter of its own (owned by the frame), always
  // with the group box's section.
  if (dynamic_cast<TFrame*>(control) != nullptr) {
    auto* adapter = new TsFrameAdapter(control);
    adapter->SkinData->SetSkinSection("GROUPBOX");
    return;
  }

  TacAdapterItem* item = nullptr;
  for (const auto& existing : WindowedItems)
    if (existing != nullptr && existing->ChildControl == control) {
      item = existing.get();
      break;
    }
  const bool added = item == nullptr;
  if (added) {
    WindowedItems.push_back(std::make_unique<TacAdapterItem>(*this));
    item = WindowedItems.back().get();
    item->ChildControl = control;
  }
  item->ItemSkinData->SetSkinSection(skinSection);
  if (!added) {
    // A handler that let go of its window (the window was made anew) is
    // replaced; a working one stays.
    if (item->SkinHandler != nullptr && item->SkinHandler->Unhooked) {
      item->FreeHandler();
      if (control->Parent() != nullptr) item->AttachHandler(*control);
    }
    return;
  }
  item->AttachHandler(*control);
  if (item->SkinHandler == nullptr) DropItem(WindowedItems, item);
}

void TacCtrlAdapter::AddGraphicItem(TControl* control) {
  if (control == nullptr || control->Tag() == kEngineOwnTag || control->Parent() == nullptr ||
      SendSkinCommand(*control, SkinCmdIsSkinned) == 1)
    return;
  std::string offered = "SPEEDBUTTON";
  if (!OfferToProvider(OwningProvider, *control, offered)) return;

  TacGraphItem* item = nullptr;
  for (const auto& existing : GraphicItems)
    if (existing != nullptr && existing->ChildControl == control) {
      item = existing.get();
      break;
    }
  const bool added = item == nullptr;
  if (added) {
    GraphicItems.push_back(std::make_unique<TacGraphItem>(*this));
    item = GraphicItems.back().get();
    item->ChildControl = control;
  }
  const auto* speedButton = dynamic_cast<const TSpeedButton*>(control);
  item->ItemSkinData->SetSkinSection(speedButton != nullptr && speedButton->Flat() ? "SPEEDBUTTON_SMALL"
                                                                                   : "SPEEDBUTTON");
  if (!added) {
    if (item->SkinHandler != nullptr && item->HandlerDetached()) {
      item->FreeHandler();
      item->AttachHandler(*control);
    }
    return;
  }
  if (control->Parent() != nullptr) item->AttachHandler(*control);
  if (item->SkinHandler == nullptr) DropItem(GraphicItems, item);
}

void TacCtrlAdapter::RemoveItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  std::unique_ptr<TacAdapterItem> gone = std::move(WindowedItems[static_cast<size_t>(index)]);
  WindowedItems[static_cast<size_t>(index)] = std::move(WindowedItems.back());
  WindowedItems.pop_back();
}

void TacCtrlAdapter::SendToItems(TMessage& message) {
  // Index by index: an item's answer may change the list.
  for (size_t i = 0; i < WindowedItems.size(); ++i) {
    const TacAdapterItem* item = WindowedItems[i].get();
    if (item == nullptr || item->HandlerDetached() || item->ChildControl == nullptr ||
        item->ChildControl->Parent() == nullptr || item->SkinHandler->Wnd == nullptr)
      continue;
    SendMessageW(item->SkinHandler->Wnd, message.Msg, message.WParam, message.LParam);
  }
}

void TacCtrlAdapter::AddAllItems(TWinControl* parent) {
  if (AddingAllItems) return;
  const TsSkinManager* manager = Manager();
  if (manager == nullptr || (manager->SkinningRules() & srThirdParty) == 0) return;
  TFlagScope adding(AddingAllItems);
  if (parent == nullptr && OwningProvider != nullptr) parent = OwningProvider->HostForm;
  if (parent == nullptr) return;
  RemoveDeadItems();
  AddChildrenOf(*parent);
}

void TacCtrlAdapter::AddChildrenOf(TWinControl& parent) {
  const TsSkinManager* manager = Manager();
  // The parent's components first (index by index: skinning one may add or
  // free others), then its child controls; each windowed one in turn.
  for (int i = 0; i < parent.ComponentCount(); ++i) {
    TComponent* component = parent.Components(i);
    auto* control = dynamic_cast<TControl*>(component);
    if (control == nullptr) continue;
    if (IsChildSkinnable(control)) {
      if (dynamic_cast<TWinControl*>(control) != nullptr)
        AddItemWithSection(control, std::string());
      else if (dynamic_cast<TCustomLabel*>(control) != nullptr && control->Tag() != kKeepColorsTag)
        RecolorLabel(*control, manager);
    }
    if (auto* windowed = dynamic_cast<TWinControl*>(control);
        windowed != nullptr && windowed->HandleAllocated() && windowed->Parent() != nullptr)
      AddChildrenOf(*windowed);
  }
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (control == nullptr) continue;
    if (IsChildSkinnable(control)) {
      if (dynamic_cast<TWinControl*>(control) != nullptr)
        AddItemWithSection(control, std::string());
      else if (dynamic_cast<TLabel*>(control) != nullptr)
        RecolorLabel(*control, manager);
      else if (dynamic_cast<TSpeedButton*>(control) != nullptr)
        AddGraphicItem(control);
    }
    if (auto* windowed = dynamic_cast<TWinControl*>(control);
        windowed != nullptr && windowed->HandleAllocated() && windowed->Parent() != nullptr)
      AddChildrenOf(*windowed);
  }
}

void TacCtrlAdapter::RemoveDeadItems() {
  DropItemsIf(WindowedItems, [](const TacAdapterItem& item) { return item.HandlerDetached(); });
  DropItemsIf(GraphicItems, [](const TacGraphItem& item) { return item.HandlerDetached(); });
}

void TacCtrlAdapter::FreeAllItems() {
  if (FreeingAdapterItems) return;
  TFlagScope freeing(FreeingAdapterItems);
  while (!WindowedItems.empty()) {
    std::unique_ptr<TacAdapterItem> last = std::move(WindowedItems.back());
    WindowedItems.pop_back();
  }
  while (!GraphicItems.empty()) {
    std::unique_ptr<TacGraphItem> last = std::move(GraphicItems.back());
    GraphicItems.pop_back();
  }
}

void RegisterControlAdapter() {
  HandlerCachePainter() = &PrepareHandlerCache;
  ControlAdapterFactory() = [](TComponent& provider) -> std::unique_ptr<TacCustomCtrlAdapter> {
    auto* skinProvider = dynamic_cast<TsSkinProvider*>(&provider);
    if (skinProvider == nullptr) return nullptr;
    return std::make_unique<TacCtrlAdapter>(*skinProvider);
  };
}

}  // namespace lv
