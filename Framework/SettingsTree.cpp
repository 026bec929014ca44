/*
 * Implements a page list that shows one of its child pages at a time, and a tree view whose nodes
 * switch those pages. TPageList keeps its pages in a vector, and each page holds a pointer back to
 * its list; TPageListPage::SetPageList calls InsertPage and RemovePage, and the first page
 * inserted becomes active. The tree's nodes are owned by their parents under a hidden root_, and
 * each copies itself into the system tree through item_, which stays null while no window exists.
 * Selection arrives from TVN_SELCHANGEDW or SetSelected and goes to SelectionChanged, which
 * activates the node's page and then raises OnChange. FreeNotification lets Notification clear
 * pointers to a page list or to pages that are freed.
 */
#include "SettingsTree.h"

#include <algorithm>

#include "TextWin32.h"

namespace lv {

// ---- TPageListPage

TPageListPage::TPageListPage(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  // A page starts hidden; SetActivePage shows it.
  SetVisible(false);
}

TPageListPage::~TPageListPage() {
  Destroying();
  // Leaves the list; if it was the active page, the list's first remaining page takes its place.
  SetPageList(nullptr);
}

void TPageListPage::SetPageList(TPageList* list) {
  // SetPageList never sets pageList_ itself; InsertPage and RemovePage do. The early return keeps
  // a page from being appended twice.
  if (list == pageList_) return;
  if (pageList_ != nullptr) pageList_->RemovePage(this);
  if (list != nullptr) list->InsertPage(this);
}

int TPageListPage::PageIndex() const {
  if (pageList_ == nullptr) return -1;
  auto& pages = pageList_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---- TPageList

TPageList::TPageList(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  SetBounds(0, 0, 300, 200);
}

TPageList::~TPageList() {
  Destroying();
  // Clears the back pointers so pages destroyed later do not call RemovePage on this list.
  for (TPageListPage* page : pages_) page->pageList_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

void TPageList::InsertPage(TPageListPage* page) {
  pages_.push_back(page);
  page->pageList_ = this;
  // Each page fills the list; it is hidden before SetParent so it does not appear on being
  // parented.
  page->SetAlign(TAlign::alClient);
  page->SetVisible(false);
  page->SetParent(this);
  if (activePage_ == nullptr) SetActivePage(page);
}

void TPageList::RemovePage(TPageListPage* page) {
  auto found = std::find(pages_.begin(), pages_.end(), page);
  if (found == pages_.end()) return;
  pages_.erase(found);
  page->pageList_ = nullptr;
  // A page that was re-parented elsewhere meanwhile is left where it is.
  if (page->Parent() == this) page->SetParent(nullptr);
  if (page == activePage_) {
    activePage_ = nullptr;
    // Unlike TPageControl, this falls back to the first page rather than to a neighbour: removing
    // active C from A, B, C activates A.
    if (!pages_.empty()) SetActivePage(pages_.front());
  }
}

void TPageList::SetActivePage(TPageListPage* page) {
  // Equality is tested first, so passing the current page or a repeated null raises no OnChange.
  if (page == activePage_) return;
  if (page != nullptr && page->pageList_ != this) throw EComponentError("The page does not belong to this page list");
  TPageListPage* old = activePage_;
  activePage_ = page;
  if (page != nullptr) page->SetVisible(true);
  if (old != nullptr) old->SetVisible(false);
  if (OnChange) OnChange(this);
}

// ---- TSettingsTreeNode

void TSettingsTreeNode::UpdateItem(UINT mask) {
  // Without an inserted item, only the fields are kept; InsertItem applies them when the window is
  // created.
  if (tree_ == nullptr || item_ == nullptr || !tree_->HandleAllocated()) return;
  std::wstring text = Utf8ToWide(text_);
  TVITEMW item{};
  item.mask = mask | TVIF_HANDLE;
  item.hItem = item_;
  item.pszText = text.data();
  // -1 becomes I_IMAGENONE, and an unset selected image falls back to the normal one: imageIndex_
  // 3 with selectedIndex_ -1 gives 3 for both.
  item.iImage = imageIndex_ >= 0 ? imageIndex_ : I_IMAGENONE;
  item.iSelectedImage = selectedIndex_ >= 0 ? selectedIndex_ : item.iImage;
  SendMessageW(tree_->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TSettingsTreeNode::SetText(const std::string& text) {
  text_ = text;
  UpdateItem(TVIF_TEXT);
}

void TSettingsTreeNode::SetPage(TPageListPage* page) {
  page_ = page;
  // Registers the tree, so its Notification clears this pointer when the page is freed.
  if (page != nullptr && tree_ != nullptr) page->FreeNotification(tree_);
}

void TSettingsTreeNode::SetImageIndex(int index) {
  imageIndex_ = index;
  UpdateItem(TVIF_IMAGE | TVIF_SELECTEDIMAGE);
}

void TSettingsTreeNode::SetSelectedIndex(int index) {
  selectedIndex_ = index;
  UpdateItem(TVIF_SELECTEDIMAGE);
}

void TSettingsTreeNode::SetExpanded(bool value) {
  // expanded_ is kept so that InsertItem can expand the node again after the window is re-created.
  expanded_ = value;
  if (tree_ != nullptr && item_ != nullptr && tree_->HandleAllocated())
    SendMessageW(tree_->Handle(), TVM_EXPAND, value ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item_));
}

// ---- TSettingsTreeView

TSettingsTreeView::TSettingsTreeView(TComponent* owner) : TWinControl(owner) {
  // root_ never becomes a tree item; its tree_ lets Add accept it as a parent, and its children go
  // under TVI_ROOT.
  root_.tree_ = this;
  SetTabStop(true);
  SetBounds(0, 0, 150, 200);
}

TSettingsTreeView::~TSettingsTreeView() {
  Destroying();
  // Called in this destructor, so virtual calls made during it reach this class's overrides rather
  // than only the base's.
  if (HandleAllocated()) DestroyHandle();
}

void TSettingsTreeView::CreateParams(TCreateParams& params) {
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_TREEVIEW_CLASSES};
  InitCommonControlsEx(&classes);
  TWinControl::CreateParams(params);
  params.SystemClassName = WC_TREEVIEWW;
  params.Style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TSettingsTreeView::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  if (images_ != nullptr) SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
  // The items and the selection come back without telling anybody: nothing
  // changed for the user.
  inserting_ = true;
  // InsertItem recurses, so this restores the whole tree.
  for (auto& node : root_.children_) InsertItem(node.get());
  if (selected_ != nullptr)
    SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected_->item_));
  inserting_ = false;
}

void TSettingsTreeView::DestroyWnd() {
  // The item handles die with the window; nulling them makes UpdateItem and SetExpanded skip until
  // CreateChildWindows inserts the items again.
  ForgetItems(root_);
  TWinControl::DestroyWnd();
}

void TSettingsTreeView::ForgetItems(TSettingsTreeNode& node) {
  node.item_ = nullptr;
  for (auto& child : node.children_) ForgetItems(*child);
}

void TSettingsTreeView::InsertItem(TSettingsTreeNode* node) {
  if (!HandleAllocated()) return;
  std::wstring text = Utf8ToWide(node->text_);
  TVINSERTSTRUCTW insert{};
  // The parent's item must already exist; Add inserts only under an inserted parent, and
  // InsertItem inserts a parent before its children.
  insert.hParent = node->parent_ == &root_ ? TVI_ROOT : node->parent_->item_;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = text.data();
  insert.item.lParam = reinterpret_cast<LPARAM>(node);
  insert.item.iImage = node->imageIndex_ >= 0 ? node->imageIndex_ : I_IMAGENONE;
  insert.item.iSelectedImage = node->selectedIndex_ >= 0 ? node->selectedIndex_ : insert.item.iImage;
  // The flag is saved and restored so a nested call for the children does not clear it early;
  // selection notifications sent while items are inserted are ignored.
  bool wasInserting = inserting_;
  inserting_ = true;
  node->item_ = reinterpret_cast<HTREEITEM>(
      SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
  for (auto& child : node->children_) InsertItem(child.get());
  // Expanding waits until the children are in, since an item without children has nothing to
  // expand.
  if (node->expanded_ && !node->children_.empty())
    SendMessageW(Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->item_));
  inserting_ = wasInserting;
}

TSettingsTreeNode* TSettingsTreeView::Add(TSettingsTreeNode* parent, const std::string& text, TPageListPage* page) {
  if (parent == nullptr) parent = &root_;
  if (parent->tree_ != this) throw EComponentError("The node belongs to another tree");
  auto node = std::make_unique<TSettingsTreeNode>();
  node->tree_ = this;
  node->parent_ = parent;
  node->text_ = text;
  // tree_ is set before SetPage so that the free notification is registered with this tree.
  node->SetPage(page);
  TSettingsTreeNode* added = node.get();
  parent->children_.push_back(std::move(node));
  // A node under a parent that is not in the window yet is inserted later, together with its
  // parent.
  if (parent == &root_ || parent->item_ != nullptr) InsertItem(added);
  return added;
}

void TSettingsTreeView::Clear() {
  // Deletion runs with inserting_ set, so its selection notifications never reach SelectionChanged
  // with nodes that are about to be freed; OnChange is not raised.
  selected_ = nullptr;
  if (HandleAllocated()) {
    inserting_ = true;
    SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    inserting_ = false;
  }
  root_.children_.clear();
}

bool TSettingsTreeView::Contains(const TSettingsTreeNode* node) const {
  while (node != nullptr && node != &root_) node = node->parent_;
  return node == &root_;
}

void TSettingsTreeView::SetSelected(TSettingsTreeNode* node) {
  if (node != nullptr && (node->tree_ != this || !Contains(node)))
    throw EComponentError("The node belongs to another tree");
  // Selecting the item makes the control send TVN_SELCHANGEDW, which runs SelectionChanged, so
  // selected_ already equals node below.
  if (HandleAllocated() && node != nullptr)
    SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node->item_));
  // Without a window, or when the tree did not tell (the node was its
  // selection already), the selection is taken here.
  if (selected_ != node) SelectionChanged(node);
}

void TSettingsTreeView::SetPageList(TPageList* list) {
  // Moves the free notification from the old list to the new one.
  if (pageList_ != nullptr) pageList_->RemoveFreeNotification(this);
  pageList_ = list;
  if (list != nullptr) list->FreeNotification(this);
}

void TSettingsTreeView::SetImages(HIMAGELIST images) {
  images_ = images;
  if (HandleAllocated()) SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

void TSettingsTreeView::SelectionChanged(TSettingsTreeNode* node) {
  selected_ = node;
  // The page is activated only when it belongs to this tree's page list.
  if (node != nullptr && node->page_ != nullptr && pageList_ != nullptr && node->page_->PageList() == pageList_)
    pageList_->SetActivePage(node->page_);
  if (OnChange) OnChange(this);
}

void TSettingsTreeView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  // Drops the freed page list, then clears every node, at any depth, whose page is the freed
  // component.
  if (component == pageList_) pageList_ = nullptr;
  struct Forget {
    static void Page(TSettingsTreeNode& node, TComponent* page) {
      if (node.Page() == page) node.SetPage(nullptr);
      for (int i = 0; i < node.Count(); ++i) Page(*node.Item(i), page);
    }
  };
  Forget::Page(root_, component);
}

void TSettingsTreeView::OnCustomDrawMessage(TMessage& message) {
  auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(message.LParam);
  // Item stages and an empty handler keep the default drawing.
  message.Result = CDRF_DODEFAULT;
  // Only the tree as a whole is drawn by the event, not its items.
  if (!OnAdvancedCustomDraw || (draw->nmcd.dwDrawStage & CDDS_ITEM) != 0) return;
  TCustomDrawStage stage;
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: stage = TCustomDrawStage::cdPrePaint; break;
    case CDDS_POSTPAINT: stage = TCustomDrawStage::cdPostPaint; break;
    case CDDS_PREERASE: stage = TCustomDrawStage::cdPreErase; break;
    case CDDS_POSTERASE: stage = TCustomDrawStage::cdPostErase; break;
    default: return;
  }
  RECT rect = draw->nmcd.rc;
  // An empty rect from the system is replaced by the whole client rect.
  if (rect.right <= rect.left || rect.bottom <= rect.top) GetClientRect(Handle(), &rect);
  canvas_.Font().Assign(Font());
  canvas_.Brush().SetColor(Color());
  bool defaultDraw = true;
  {
    TCanvasDCScope scope(canvas_, draw->nmcd.hdc);
    OnAdvancedCustomDraw(this, rect, stage, defaultDraw);
  }
  if (!defaultDraw)
    message.Result = CDRF_SKIPDEFAULT;
  else if (stage == TCustomDrawStage::cdPrePaint)
    message.Result = CDRF_NOTIFYPOSTPAINT;
}

void TSettingsTreeView::WndProc(TMessage& message) {
  if (message.Msg == CN_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(message.LParam);
    if (header->code == NM_CUSTOMDRAW) {
      OnCustomDrawMessage(message);
      return;
    }
    // Ignored while items are being inserted or deleted, while the handle is being destroyed, and
    // while the component is being destroyed.
    if (header->code == TVN_SELCHANGEDW && !inserting_ &&
        (ControlState() & csDestroyingHandle) == 0 && (ComponentState() & csDestroying) == 0) {
      auto* change = reinterpret_cast<NMTREEVIEWW*>(message.LParam);
      auto* node = reinterpret_cast<TSettingsTreeNode*>(change->itemNew.lParam);
      if (node != selected_) SelectionChanged(node);
    }
    // Other notification codes are consumed here without reaching the base.
    return;
  }
  TWinControl::WndProc(message);
}

}  // namespace lv
