#include "ControlAdapter.h"

#include "MainWnd.h"
#include "SkinCommonData.h"
#include "SkinProvider.h"

namespace lv {

bool AddingAllItems = false;

TacAdapterItem::TacAdapterItem(TacCtrlAdapter& owner) : OwnerAdapter(&owner) {}

TacAdapterItem::~TacAdapterItem() {
  FreeHandler();
  ItemSkinData.reset();
}

void TacAdapterItem::AttachHandler(TWinControl& control) { (void)control; }

bool TacAdapterItem::HandlerDetached() const { return SkinHandler == nullptr || SkinHandler->Unhooked; }

void TacAdapterItem::FreeHandler() {
  delete SkinHandler;
  SkinHandler = nullptr;
}

TacGraphItem::TacGraphItem(TacCtrlAdapter& owner) : OwnerAdapter(&owner) {}

TacGraphItem::~TacGraphItem() {
  FreeHandler();
  ItemSkinData.reset();
}

void TacGraphItem::AttachHandler(TControl& control) { (void)control; }

bool TacGraphItem::HandlerDetached() const { return SkinHandler == nullptr; }

void TacGraphItem::FreeHandler() {
  delete SkinHandler;
  SkinHandler = nullptr;
}

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider& provider) : OwningProvider(&provider) {}

TacCtrlAdapter::~TacCtrlAdapter() {
  RemoveDeadItems();
  FreeAllItems();
}

bool TacCtrlAdapter::IsChildSkinnable(TControl* control) {
  (void)control;
  return false;
}

TacAdapterItem* TacCtrlAdapter::GetItem(int index) const {
  return index >= 0 && index < ItemCount() ? WindowedItems[static_cast<size_t>(index)].get() : nullptr;
}

int TacCtrlAdapter::Reserved(int value) const {
  (void)value;
  return 0;
}

void TacCtrlAdapter::AddGraphicItem(TControl* control) { (void)control; }

void TacCtrlAdapter::AddItem(TComponent* control) { AddItemWithSection(control, std::string()); }

void TacCtrlAdapter::AddItemWithSection(TComponent* control, const std::string& section) {
  (void)control;
  (void)section;
}

void TacCtrlAdapter::RemoveItem(int index) { (void)index; }

void TacCtrlAdapter::SendToItems(TMessage& message) { (void)message; }

void TacCtrlAdapter::AddAllItems(TWinControl* parent) { (void)parent; }

void TacCtrlAdapter::RemoveDeadItems() {}

void TacCtrlAdapter::FreeAllItems() {}

TsSkinManager* TacCtrlAdapter::Manager() const { return nullptr; }

void RegisterControlAdapter() {}

}  // namespace lv
