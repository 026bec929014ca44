/*
 * Implements the category picker. TVirtualTreeEdit is a read-only combo edit whose popup,
 * TPopVirtualTree, holds a reduced TFrameExplorer. PopupDropDown passes categoryId_ to SetValue,
 * which reloads the tree and selects without closing. A selection change, Enter, or a click on the
 * node already selected then calls CloseUp(true), and AcceptValue copies the focused category's
 * name, ID and folder into the edit. settingValue_ keeps SetValue's own selection changes from
 * counting as picks, and a window hook records left-button presses so that a repeated click can
 * still pick.
 */
#include "VirtualTreeEdit.h"

#include <windowsx.h>

#include <stdexcept>

#include "DModuleWindows.h"

namespace lv {

// ---- TPopVirtualTree

TPopVirtualTree::TPopVirtualTree(TCustomComboEdit* edit) : TPopupWindow(edit) {
  SetBounds(0, 0, edit->Width(), kHeight);
  SetColor(clBtnFace);
  explorer_ = new TFrameExplorer(this);
  explorer_->SetOptions(TFrameExplorer::kNoRunningRoot | TFrameExplorer::kNoMenuNoEdit);
  explorer_->SetParent(this);
  explorer_->SetAlign(TAlign::alClient);
  TVirtualStringTree* tree = explorer_->vstExplorer;
  if (dmGlobalWindows != nullptr) tree->SetImages(dmGlobalWindows->ilExplorer->Handle());
  tree->OnChange = [this](TVirtualStringTree* sender, PVirtualNode node) { TreeChange(sender, node); };
  tree->OnKeyDown = [this](TObject* sender, WORD& key, unsigned shift) { TreeKeyDown(sender, key, shift); };
  // The hook sees each message of the tree before the tree handles it; see HookProc.
  treeHook_ = std::make_unique<TTreeHook>(*this);
  treeHook_->Attach(tree);
}

TPopVirtualTree::~TPopVirtualTree() {
  // The explorer goes after this object, with the popup's components.
  TVirtualStringTree* tree = explorer_->vstExplorer;
  // The hook comes off and the handlers are cleared because the tree outlives this object and must
  // not call back into it.
  treeHook_.reset();
  tree->OnChange = nullptr;
  tree->OnKeyDown = nullptr;
}

void TPopVirtualTree::SetValue(int categoryId) {
  // Stays true for the whole reload and selection, and is reset on an exception too, so TreeChange
  // ignores these changes and the popup does not close while dropping down.
  settingValue_ = true;
  try {
    // A press recorded before the reload must not match a node afterwards.
    pressed_ = nullptr;
    explorer_->LoadTree();
    TVirtualStringTree* tree = explorer_->vstExplorer;
    tree->ClearSelection();
    tree->SetFocusedNode(nullptr);
    if (categoryId != 0) explorer_->SelectNodeByID(categoryId);
    // Covers categoryId 0 and an ID that SelectNodeByID could not focus, e.g. a deleted category
    // 42 falls back to the root category.
    if (tree->FocusedNode() == nullptr) explorer_->SelectNodeByID(TConvertedNode::kRootCategoryId);
  } catch (...) {
    settingValue_ = false;
    throw;
  }
  settingValue_ = false;
}

void TPopVirtualTree::FocusPopup() {
  if (explorer_->vstExplorer->CanFocus())
    explorer_->vstExplorer->SetFocus();
  else
    TPopupWindow::FocusPopup();
}

void TPopVirtualTree::TreeChange(TVirtualStringTree*, PVirtualNode node) {
  // A change to no node, such as ClearSelection in SetValue, never picks.
  if (node != nullptr && !settingValue_ && Visible()) CloseUp(true);
}

void TPopVirtualTree::TreeKeyDown(TObject*, WORD& key, unsigned) {
  if (key == VK_ESCAPE) {
    // The key is zeroed so the tree does not handle it as well.
    key = 0;
    CloseUp(false);
  } else if (key == VK_RETURN) {
    key = 0;
    // Enter without a focused node does nothing, since AcceptValue throws when no category is
    // focused.
    if (explorer_->vstExplorer->FocusedNode() != nullptr) CloseUp(true);
  }
}

// A click on the category that is already selected picks it too (it changes
// no selection); a click on a node's expand button does not.
void TPopVirtualTree::TTreeHook::HookProc(TMessage& message) {
  TPopVirtualTree& popup = popup_;
  TVirtualStringTree& tree = *popup.explorer_->vstExplorer;
  if (message.Msg == WM_LBUTTONDOWN) {
    popup.pressed_ = tree.GetNodeAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
    // Taken before the tree handles the press, which may toggle expansion when the expand button
    // is hit.
    popup.pressedExpanded_ = popup.pressed_ != nullptr && tree.Expanded(popup.pressed_);
  }
  CallPrevious(message);
  // Control() is nullptr when the hook came off while the message was handled.
  if (message.Msg != WM_LBUTTONUP || Control() == nullptr) return;
  PVirtualNode pressed = popup.pressed_;
  popup.pressed_ = nullptr;
  PVirtualNode node = tree.GetNodeAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam));
  // Picks only when the release is on the pressed node, its expansion unchanged and it is
  // selected; a click that changed the selection has already closed the popup through TreeChange,
  // so Visible() stops a second CloseUp.
  if (node != nullptr && node == pressed && tree.Expanded(node) == popup.pressedExpanded_ && tree.Selected(node) &&
      popup.Visible())
    popup.CloseUp(true);
}

// ---- TVirtualTreeEdit

std::vector<TPublishedProperty> TVirtualTreeEdit::PublishedProperties() {
  return {IntegerProperty("CategoryId", &TVirtualTreeEdit::CategoryId, &TVirtualTreeEdit::SetCategoryId),
          StringProperty("CategoryPath", &TVirtualTreeEdit::CategoryPath, &TVirtualTreeEdit::SetCategoryPath)};
}

TVirtualTreeEdit::TVirtualTreeEdit(TComponent* owner) : TCustomComboEdit(owner) {
  SetReadOnly(true);  // picked, never typed
  SetPopup(new TPopVirtualTree(this));
}

TPopVirtualTree* TVirtualTreeEdit::PopupTree() const { return static_cast<TPopVirtualTree*>(Popup()); }

void TVirtualTreeEdit::PopupDropDown() {
  TPopVirtualTree* popup = PopupTree();
  popup->SetWidth(Width());
  popup->SetValue(categoryId_);
}

void TVirtualTreeEdit::AcceptValue() {
  auto* category = dynamic_cast<TConvertedNode*>(PopupTree()->Explorer()->FocusedObject());
  if (category == nullptr) throw std::logic_error("Assertion failed (VirtualTreeEdit): no focused category");
  SetText(category->Category());
  categoryId_ = category->CategoryId();
  categoryPath_ = category->Folder();
}

}  // namespace lv
