// The page control and its tab sheets.
#include "ComCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "TextWin32.h"

namespace lv {

// ---- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
  SetColor(clBtnFace);
  // A page shows only while it is the active one.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  Destroying();
  // Takes the page out of its page control so pages_ keeps no pointer to a freed page; if this was
  // the active page, a neighbour becomes active.
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
}

void TTabSheet::SetParent(TWinControl* parent) {
  // An unchanged parent returns early, so re-parenting to the same page control does not move the
  // page to the end of pages_.
  if (parent == Parent()) return;
  if (pageControl_ != nullptr) pageControl_->RemovePage(this);
  TWinControl::SetParent(parent);
  // Only a TPageControl parent registers the page, so a page parented anywhere else keeps
  // pageControl_ null and returns -1 from PageIndex and TabIndex.
  if (auto* control = dynamic_cast<TPageControl*>(parent)) control->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) { SetParent(control); }

// Position in pages_, counting pages whose tabs are hidden, unlike TabIndex.
int TTabSheet::PageIndex() const {
  if (pageControl_ == nullptr) return -1;
  auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (pageControl_ == nullptr) return;
  auto& pages = pageControl_->pages_;
  // Clamps against the count before the erase. With 3 pages, 7 becomes 2 and -5 becomes 0; after
  // the erase leaves 2 pages, inserting at 2 puts the page at the end.
  value = std::clamp(value, 0, static_cast<int>(pages.size()) - 1);
  pages.erase(pages.begin() + PageIndex());
  pages.insert(pages.begin() + value, this);
  pageControl_->UpdateTabs();
}

// Counts only the visible tabs before this page. With pages A (tab shown), B (hidden) and C, C has
// PageIndex 2 but TabIndex 1; a page whose own tab is hidden gets -1.
int TTabSheet::TabIndex() const {
  if (pageControl_ == nullptr || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    if (page->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == tabVisible_) return;
  tabVisible_ = value;
  if (pageControl_ != nullptr) pageControl_->UpdateTabs();
}

void TTabSheet::SetImageIndex(int value) {
  if (value == imageIndex_) return;
  imageIndex_ = value;
  if (pageControl_ != nullptr) pageControl_->UpdateTabs();
}

void TTabSheet::SetBorderWidth(int value) {
  value = std::max(0, value);
  if (value == borderWidth_) return;
  borderWidth_ = value;
  // Without a window only the field changes; WM_NCCALCSIZE applies the width when the window is
  // created.
  if (!HandleAllocated()) return;
  // The client area is measured again; the controls keep their places in it.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Realign();
  Invalidate();
}

void TTabSheet::PaintBorder(HDC dc) {
  RECT whole{0, 0, Width(), Height()};
  SaveDC(dc);
  // The clip removes the inner rectangle, so the fill covers only the ring that is borderWidth_
  // wide. With Width 100 and borderWidth_ 4, x from 4 to 96 is excluded. RestoreDC undoes the clip
  // for the caller.
  ExcludeClipRect(dc, borderWidth_, borderWidth_, Width() - borderWidth_, Height() - borderWidth_);
  HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
  FillRect(dc, &whole, brush);
  DeleteObject(brush);
  RestoreDC(dc, -1);
}

void TTabSheet::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_NCCALCSIZE:
      // The base computes the default client rect first, and then each side is pulled in by
      // borderWidth_.
      TWinControl::WndProc(message);
      if (borderWidth_ > 0 && message.LParam != 0) {
        // Also rgrc[0] of NCCALCSIZE_PARAMS.
        InflateRect(reinterpret_cast<RECT*>(message.LParam), -borderWidth_, -borderWidth_);
      }
      return;
    case WM_NCPAINT:
      // The base paints first, so the border is drawn over whatever it painted.
      TWinControl::WndProc(message);
      if (borderWidth_ > 0) {
        if (HDC dc = GetWindowDC(Handle())) {
          PaintBorder(dc);
          ReleaseDC(Handle(), dc);
        }
      }
      return;
    case WM_PRINT:
      TWinControl::WndProc(message);
      // WM_PRINT gets the border in the given DC only when the non-client area was asked for.
      if (borderWidth_ > 0 && (message.LParam & PRF_NONCLIENT) != 0) PaintBorder(reinterpret_cast<HDC>(message.WParam));
      return;
    default: break;
  }
  TWinControl::WndProc(message);
  // Runs after the base has stored the new caption, so the rebuilt tab shows the new text.
  if (message.Msg == CM_TEXTCHANGED && pageControl_ != nullptr) pageControl_->UpdateTabs();
}

// ---- TPageControl

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks;
  SetColor(clBtnFace);
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  // A change to the linked image list rebuilds the tabs so that their image indices are applied to
  // the current list.
  imagesLink_.OnChange = [this](TObject*) { UpdateTabs(); };
}

TPageControl::~TPageControl() {
  Destroying();
  // Clears each page's back pointer so a page destroyed later does not call RemovePage on this
  // control.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(params);
  params.SystemClassName = WC_TABCONTROLW;
}

void TPageControl::CreateChildWindows() {
  TWinControl::CreateChildWindows();
  // Tabs can only be added once the handle exists (UpdateTabs does nothing without one), so this
  // is where the tabs of a new or re-created window appear.
  UpdateTabs();
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  UpdateTabs();
  // The first page inserted becomes the active one.
  if (activePage_ == nullptr) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto found = std::find(pages_.begin(), pages_.end(), page);
  if (found == pages_.end()) return;
  // The neighbour is picked before the erase: the page after it, or else the one before it. Active
  // C in A, B, C falls to B; active A falls to B. activePage_ is nulled first so that
  // SetActivePage does not return early and does not hide the page being removed. While the
  // control itself is being destroyed, no page is activated.
  if (activePage_ == page) {
    // The page next to it becomes the active one.
    TTabSheet* next = nullptr;
    if (found + 1 != pages_.end()) next = *(found + 1);
    else if (found != pages_.begin()) next = *(found - 1);
    activePage_ = nullptr;
    pages_.erase(found);
    page->pageControl_ = nullptr;
    if ((ComponentState() & csDestroying) == 0) SetActivePage(next);
  } else {
    pages_.erase(found);
    page->pageControl_ = nullptr;
  }
  UpdateTabs();
}

int TPageControl::ActivePageIndex() const { return activePage_ != nullptr ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // Membership is checked before equality, so a foreign page throws even if it compares equal to
  // nothing here.
  if (page != nullptr && page->pageControl_ != this) throw EComponentError("The page belongs to another page control");
  if (page == activePage_) return;
  TTabSheet* old = activePage_;
  activePage_ = page;
  if (page != nullptr) {
    // The new page is raised and shown before the old one is hidden; Realign then gives it the
    // display rect.
    page->BringToFront();
    page->SetVisible(true);
  }
  if (old != nullptr) old->SetVisible(false);
  Realign();
  // TabIndex is -1 for null or for a page whose tab is hidden, which leaves no tab selected.
  if (HandleAllocated())
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(page != nullptr ? page->TabIndex() : -1), 0);
}

int TPageControl::TabIndex() {
  // With a window, the answer comes from the control itself; without one, it is derived from the
  // active page.
  if (HandleAllocated()) return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
  return activePage_ != nullptr ? activePage_->TabIndex() : -1;
}

void TPageControl::SetImages(TCustomImageList* list) {
  if (LinkImageList(this, images_, imagesLink_, list)) UpdateTabs();
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The image list being freed is dropped, which also rebuilds the tabs without images.
  if (operation == TOperation::opRemove && component == images_) SetImages(nullptr);
}

void TPageControl::UpdateTabs() {
  // updatingTabs_ makes a call reached during a rebuild return at once; nothing is rebuilt while
  // the control is being destroyed.
  if (!HandleAllocated() || updatingTabs_ || (ComponentState() & csDestroying) != 0) return;
  updatingTabs_ = true;
  HWND window = Handle();
  SendMessageW(window, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ != nullptr ? images_->Handle() : nullptr));
  // The tabs are rebuilt from scratch in pages_ order, skipping hidden tabs; lParam holds the
  // page, so TCN_SELCHANGE can map a tab back to its page.
  SendMessageW(window, TCM_DELETEALLITEMS, 0, 0);
  int index = 0;
  for (TTabSheet* page : pages_) {
    if (!page->TabVisible()) continue;
    std::wstring caption = Utf8ToWide(page->Caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = caption.data();
    item.iImage = page->ImageIndex();
    item.lParam = reinterpret_cast<LPARAM>(page);
    SendMessageW(window, TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
  }
  // The selection is set again from the active page once the items have been re-created.
  SendMessageW(window, TCM_SETCURSEL, static_cast<WPARAM>(activePage_ != nullptr ? activePage_->TabIndex() : -1), 0);
  updatingTabs_ = false;
  // The new tabs can change the display rect, so the pages are laid out again.
  Realign();
}

RECT TPageControl::DisplayRect() {
  RECT rect = ClientRect();
  if (HandleAllocated()) {
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
  } else {
    // A guess used without a window: a 4-pixel margin and 20 pixels for the tabs. A 289 by 193
    // client rect gives (4, 24, 285, 189).
    InflateRect(&rect, -4, -4);
    rect.top += 20;
  }
  // Keeps the width and height from going negative on a very small control.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

void TPageControl::AlignControls(RECT rect) {
  TWinControl::AlignControls(rect);
  RECT display = DisplayRect();
  // Every page gets the same bounds, the hidden ones too, so a page that is switched to is already
  // sized.
  for (TTabSheet* page : pages_)
    page->SetBounds(display.left, display.top, display.right - display.left, display.bottom - display.top);
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

void TPageControl::OnNotify(TMessage& message) {
  auto* header = reinterpret_cast<NMHDR*>(message.LParam);
  switch (header->code) {
    // Returning TRUE makes the tab control keep its current tab when OnChanging refuses.
    case TCN_SELCHANGING: message.Result = CanChange() ? FALSE : TRUE; return;
    case TCN_SELCHANGE: {
      int tab = static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
      TCITEMW item{};
      item.mask = TCIF_PARAM;
      TTabSheet* page = nullptr;
      if (tab >= 0 &&
          SendMessageW(Handle(), TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item)) != 0)
        page = reinterpret_cast<TTabSheet*>(item.lParam);
      // The page pointer read back from the tab item is used only while it is still in pages_.
      if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) page = nullptr;
      SetActivePage(page);
      Change();
      message.Result = 0;
      return;
    }
    default: break;
  }
  TWinControl::WndProc(message);
}

void TPageControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CN_NOTIFY: OnNotify(message); return;
    case CM_FONTCHANGED:
      // The window has the new font by now.
      TWinControl::WndProc(message);
      // The new font can change the height of the tabs, and so the display rect.
      if (HandleAllocated()) Realign();
      return;
    default: break;
  }
  TWinControl::WndProc(message);
}

}  // namespace lv
