// The control adapter of a skinned form (TacCtrlAdapter): which children of
// the form get a skin handler, one item per such child, kept until the form
// or the skin goes.
//
// A windowed child whose class name stands in one of the skin manager's 18
// class lists gets a TacAdapterItem with the handler of that list (the first
// list, in index order, that names the class exactly); a speed button listed
// anywhere gets a TacGraphItem with a speed-button handler; labels are made
// see-through and take the skin's font colour; a frame gets a frame adapter
// (TsFrameAdapter, FrameAdapter.h) that it owns. The provider's
// OnSkinItem may refuse a control or choose its section.
//
// Main thread only, driven by the provider's messages; AddAllItems and
// FreeAllItems entered again from inside themselves do nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AdapterFactory.h"
#include "Classes.h"
#include "Messages.h"

namespace lv {

class TControl;
class TWinControl;
class TacMainWnd;
class TsCommonData;
class TsSkinManager;
class TsSkinProvider;
class TacCtrlAdapter;

// True while AddAllItems runs (FreeingAdapterItems is the handler base's).
extern bool AddingAllItems;

// One windowed child and its handler.
class TacAdapterItem : public TObject {
public:
  explicit TacAdapterItem(TacCtrlAdapter& owner);
  // Frees the handler, then the skin state.
  ~TacAdapterItem() override;
  LV_CLASS(TacAdapterItem, TObject)

  // Binds the handler its class list names to the control.
  virtual void AttachHandler(TWinControl& control);
  // The handler has let go of its window (or there is none).
  bool HandlerDetached() const;
  void FreeHandler();

  TWinControl* ChildControl = nullptr;
  std::unique_ptr<TsCommonData> ItemSkinData;
  TacCtrlAdapter* OwnerAdapter = nullptr;
  TacMainWnd* SkinHandler = nullptr;  // owned
};

// One speed button and its handler.
class TacGraphItem : public TObject {
public:
  explicit TacGraphItem(TacCtrlAdapter& owner);
  ~TacGraphItem() override;
  LV_CLASS(TacGraphItem, TObject)

  virtual void AttachHandler(TControl& control);
  bool HandlerDetached() const;
  void FreeHandler();

  TControl* ChildControl = nullptr;
  std::unique_ptr<TsCommonData> ItemSkinData;
  TacCtrlAdapter* OwnerAdapter = nullptr;
  TObject* SkinHandler = nullptr;  // owned (the speed-button handler)
};

class TacCtrlAdapter : public TacCustomCtrlAdapter {
public:
  explicit TacCtrlAdapter(TsSkinProvider& provider);
  // Drops the dead items, then frees the rest.
  ~TacCtrlAdapter() override;
  LV_CLASS(TacCtrlAdapter, TacCustomCtrlAdapter)

  bool IsChildSkinnable(TControl* control) override;
  // nullptr outside 0 .. ItemCount() - 1.
  virtual TacAdapterItem* GetItem(int index) const;
  virtual int Reserved(int value) const;
  virtual void AddGraphicItem(TControl* control);
  void AddItem(TComponent* control) override;
  virtual void AddItemWithSection(TComponent* control, const std::string& section);
  // Frees the item at index; the last item takes its place.
  virtual void RemoveItem(int index);
  void SendToItems(TMessage& message) override;
  void AddAllItems(TWinControl* parent) override;

  void RemoveDeadItems();
  void FreeAllItems();
  int ItemCount() const { return static_cast<int>(WindowedItems.size()); }
  // The manager of the provider's skin state.
  TsSkinManager* Manager() const;

  TsSkinProvider* OwningProvider = nullptr;
  std::vector<std::unique_ptr<TacAdapterItem>> WindowedItems;
  std::vector<std::unique_ptr<TacGraphItem>> GraphicItems;

private:
  // The work of AddAllItems for one parent and, recursively, its children.
  void AddChildrenOf(TWinControl& parent);
};

// Lets every form's skin provider make its control adapter.
void RegisterControlAdapter();

}  // namespace lv
