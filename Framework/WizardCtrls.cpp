/*
 * Runs a wizard made of pages and four bar buttons. A page joins through SetWizard, which calls
 * InsertPage or RemovePage on the wizard, and these keep pages_ and each page's wizard_ in step. A
 * page setter calls PageChanged, which acts only for the active page: it realigns (the header
 * height may change), repaints and refreshes the buttons. Each click of a bar button goes to
 * ButtonClicked. Back and Next move through SetActivePage, while Finish and Cancel run the page's
 * handler, then the wizard's, then set the form's modal result. AdjustClientRect keeps the header
 * and the bar clear, so pages aligned alClient fill the space between them.
 */
#include "WizardCtrls.h"

#include <algorithm>

#include "Forms.h"

namespace lv {

namespace {

constexpr int kHeaderHeight = 58;
constexpr int kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 8;

// Same order as buttons_ and KindIndex: Back, Next, Finish and Cancel at 0 to 3.
const TWizardButtonKind kKinds[] = {bkBack, bkNext, bkFinish, bkCancel};

int KindIndex(TWizardButtonKind kind) {
  switch (kind) {
    case bkBack: return 0;
    case bkNext: return 1;
    case bkFinish: return 2;
    case bkCancel: return 3;
  }
  // A value outside the four kinds maps to 3, the Cancel button.
  return 3;
}

}  // namespace

// A button of the bar: its click goes to the wizard, which decides what it
// does; a new caption lays the bar out again.
class TWizard::TWizardButton : public TButton {
public:
  TWizardButton(TWizard* wizard, TWizardButtonKind kind) : TButton(wizard), wizard_(wizard), kind_(kind) {}
  LV_CLASS_IS_A(TWizardButton, TButton, TButton)
  void Click() override { wizard_->ButtonClicked(kind_); }
  void WndProc(TMessage& message) override {
    TButton::WndProc(message);
    // A new caption or font can change the measured width in LayoutButtons, so the bar is placed
    // again after the base handling.
    if (message.Msg == CM_TEXTCHANGED || message.Msg == CM_FONTCHANGED) wizard_->LayoutButtons();
  }

private:
  TWizard* wizard_;
  TWizardButtonKind kind_;
};

// ---- TWizardPage

TWizardPage::TWizardPage(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  // A page stays hidden until the wizard makes it the active page.
  SetVisible(false);
}

TWizardPage::~TWizardPage() {
  Destroying();
  // Leaving the wizard takes the page out of pages_, so the wizard keeps no pointer to a freed
  // page; if the page was active, a neighbour shows.
  SetWizard(nullptr);
}

void TWizardPage::SetWizard(TWizard* wizard) {
  // wizard_ itself is set by InsertPage and RemovePage. Passing the same wizard does nothing, so a
  // page is never listed twice.
  if (wizard == wizard_) return;
  if (wizard_ != nullptr) wizard_->RemovePage(this);
  if (wizard != nullptr) wizard->InsertPage(this);
}

int TWizardPage::PageIndex() const {
  if (wizard_ == nullptr) return -1;
  auto& pages = wizard_->pages_;
  // This is the page's position in pages_; for example, the third page added gives 2.
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TWizardPage::SetTitle(const std::string& text) {
  title_ = text;
  if (wizard_ != nullptr) wizard_->PageChanged(this);
}

void TWizardPage::SetSubtitle(const std::string& text) {
  subtitle_ = text;
  if (wizard_ != nullptr) wizard_->PageChanged(this);
}

void TWizardPage::SetVisibleButtons(TWizardButtonSet buttons) {
  visibleButtons_ = buttons;
  if (wizard_ != nullptr) wizard_->PageChanged(this);
}

void TWizardPage::SetEnabledButtons(TWizardButtonSet buttons) {
  enabledButtons_ = buttons;
  if (wizard_ != nullptr) wizard_->PageChanged(this);
}

void TWizardPage::EnableButtons(TWizardButtonSet buttons, bool enabled) {
  // With all four enabled (15), EnableButtons(bkNext, false) gives 15 & ~2 = 13.
  SetEnabledButtons(enabled ? enabledButtons_ | buttons : enabledButtons_ & ~buttons);
}

// ---- TWizard

TWizard::TWizard(TComponent* owner) : TCustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  SetParentColor(true);
  SetBounds(0, 0, 420, 320);
  static const char* const kCaptions[] = {"< &Back", "&Next >", "&Finish", "Cancel"};
  for (int i = 0; i < 4; ++i) {
    auto* button = new TWizardButton(this, kKinds[i]);
    button->SetCaption(kCaptions[i]);
    button->SetEnabled(false);
    button->SetParent(this);
    // buttons_[i] is stored only after SetCaption and SetParent, so a LayoutButtons run in the
    // meantime sees nullptr for this button and the later ones, and skips them.
    buttons_[i] = button;
  }
  LayoutButtons();
}

TWizard::~TWizard() {
  Destroying();
  // With wizard_ cleared, a page freed later does not call RemovePage on this wizard.
  for (TWizardPage* page : pages_) page->wizard_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
}

TButton* TWizard::Button(TWizardButtonKind kind) const { return buttons_[KindIndex(kind)]; }

void TWizard::InsertPage(TWizardPage* page) {
  pages_.push_back(page);
  page->wizard_ = this;
  page->SetAlign(TAlign::alClient);
  page->SetVisible(false);
  page->SetParent(this);
  // The first page becomes active through SetActivePage, with all its events, which may refuse it.
  // A later page only refreshes the buttons, since Next may now have a page to go to.
  if (activePage_ == nullptr) SetActivePage(page);
  else UpdateButtons();
}

void TWizard::RemovePage(TWizardPage* page) {
  auto found = std::find(pages_.begin(), pages_.end(), page);
  if (found == pages_.end()) return;
  size_t index = static_cast<size_t>(found - pages_.begin());
  pages_.erase(found);
  page->wizard_ = nullptr;
  if (page->Parent() == this) page->SetParent(nullptr);
  if (page == activePage_) {
    // The neighbour shows, without the events of a page change: the page
    // is going away, not being left.
    activePage_ = pages_.empty() ? nullptr : pages_[std::min(index, pages_.size() - 1)];
    if (activePage_ != nullptr) activePage_->SetVisible(true);
    Realign();
    Invalidate();
  }
  UpdateButtons();
}

bool TWizard::SetActivePage(TWizardPage* page) {
  if (page == activePage_) return true;
  // nullptr is allowed and leaves the wizard with no active page.
  if (page != nullptr && page->wizard_ != this) throw EComponentError("The page does not belong to this wizard");
  bool allow = true;
  if (OnActivePageChanging) OnActivePageChanging(this, page, allow);
  if (!allow) return false;
  // OnExitPage runs only after the veto has passed. The new page is shown before the old one is
  // hidden, and OnEnterPage runs after the buttons are updated.
  TWizardPage* old = activePage_;
  if (old != nullptr && old->OnExitPage) old->OnExitPage(old, page);
  activePage_ = page;
  Realign();  // the header may come or go
  if (page != nullptr) page->SetVisible(true);
  if (old != nullptr) old->SetVisible(false);
  Invalidate();
  UpdateButtons();
  if (page != nullptr && page->OnEnterPage) page->OnEnterPage(page, old);
  if (OnActivePageChanged) OnActivePageChanged(this);
  return true;
}

bool TWizard::ButtonVisible(TWizardButtonKind kind) const {
  return activePage_ != nullptr && (activePage_->visibleButtons_ & kind) != 0;
}

bool TWizard::ButtonEnabled(TWizardButtonKind kind) const {
  if (!ButtonVisible(kind) || (activePage_->enabledButtons_ & kind) == 0) return false;
  const int index = activePage_->PageIndex();
  // With three pages, Back is off at index 0 and Next is off at index 2, even when the page
  // enables them.
  if (kind == bkBack) return index > 0;
  if (kind == bkNext) return index < PageCount() - 1;
  return true;
}

void TWizard::SelectNextPage() { ButtonClicked(bkNext); }
void TWizard::SelectPriorPage() { ButtonClicked(bkBack); }
void TWizard::Finish() { ButtonClicked(bkFinish); }
void TWizard::Cancel() { ButtonClicked(bkCancel); }

void TWizard::ButtonClicked(TWizardButtonKind kind) {
  // The public methods go through here as well, so calls from code follow the same rules as
  // clicks.
  if (!ButtonEnabled(kind)) return;
  const int index = activePage_->PageIndex();
  switch (kind) {
    case bkBack: SetActivePage(Pages(index - 1)); return;
    case bkNext: SetActivePage(Pages(index + 1)); return;
    case bkFinish:
    case bkCancel: {
      TWizardPage* page = activePage_;
      bool stop = false;
      // The page's handler runs first; when it sets stop, the wizard's handler is not called.
      const TWizardButtonEvent& pageEvent = kind == bkFinish ? page->OnFinishButtonClick : page->OnCancelButtonClick;
      if (pageEvent) pageEvent(page, stop);
      const TWizardButtonEvent& ownEvent = kind == bkFinish ? OnFinishButtonClick : OnCancelButtonClick;
      if (!stop && ownEvent) ownEvent(this, stop);
      if (stop) return;
      // mrNone leaves the form open; otherwise the nearest parent form, if there is one, takes the
      // button's result.
      int result = Button(kind)->ModalResult();
      if (result != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(result);
      return;
    }
  }
}

void TWizard::PageChanged(TWizardPage* page) {
  if (page != activePage_) return;
  Realign();
  Invalidate();
  UpdateButtons();
}

void TWizard::UpdateButtons() {
  for (TWizardButtonKind kind : kKinds) {
    TButton* button = Button(kind);
    // With no active page all four buttons show, each disabled, because ButtonEnabled is false.
    button->SetVisible(activePage_ == nullptr || ButtonVisible(kind));
    button->SetEnabled(ButtonEnabled(kind));
  }
  LayoutButtons();
}

void TWizard::LayoutButtons() {
  // Right to left: Cancel, Finish, then Next with Back beside it. A caption
  // wider than a button widens it.
  HDC screen = GetDC(nullptr);
  TCanvas measure;
  measure.SetHandle(screen);
  // At a width of 420, x starts at 412. Cancel, 75 wide, lands at 337, then the gap gives 329.
  // Finish lands at 254 and the gap gives 246. Next lands at 171 with no gap, so Back sits at 96.
  // y is Height - 44 + 9.
  int x = Width() - kButtonGap;
  const int y = Height() - ButtonBarHeight() + (ButtonBarHeight() - kButtonHeight) / 2;
  for (TWizardButtonKind kind : {bkCancel, bkFinish, bkNext, bkBack}) {
    TButton* button = Button(kind);
    if (button == nullptr || !button->Visible()) continue;  // nullptr: still being made
    measure.Font().Assign(button->Font());
    int width = std::max(kButtonWidth, measure.TextWidth(button->Caption()) + 16);
    x -= width;
    button->SetBounds(x, y, width, kButtonHeight);
    x -= kind == bkNext ? 0 : kButtonGap;
  }
  // The handle comes off the canvas before ReleaseDC gives the screen DC back.
  measure.SetHandle(nullptr);
  ReleaseDC(nullptr, screen);
}

void TWizard::Resize() {
  // The buttons hang from the bottom right corner, so every change of size places them again.
  LayoutButtons();
  TCustomControl::Resize();
}

int TWizard::HeaderHeight() const {
  // The header shows when either text is set.
  if (activePage_ == nullptr || (activePage_->title_.empty() && activePage_->subtitle_.empty())) return 0;
  return kHeaderHeight;
}

void TWizard::AdjustClientRect(RECT& rect) {
  rect.top += HeaderHeight();
  // The clamp stops the rect from turning inside out: at a height of 80, top is 58 and bottom
  // would be 36, so bottom becomes 58.
  rect.bottom = std::max(rect.top, rect.bottom - ButtonBarHeight());
}

void TWizard::Paint() {
  TCanvas& canvas = Canvas();
  RECT client = ClientRect();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(client);
  if (int header = HeaderHeight(); header > 0) {
    // The header band takes the window colour, with an etched line along its bottom edge.
    RECT band{0, 0, client.right, header};
    canvas.Brush().SetColor(clWindow);
    canvas.FillRect(band);
    RECT line{0, header - 2, client.right, header};
    DrawEdge(canvas.Handle(), &line, EDGE_ETCHED, BF_TOP);
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    canvas.Font().SetColor(clWindowText);
    canvas.Font().SetStyle(fsBold);
    RECT title{16, 10, client.right - 16, 28};
    canvas.DrawText(activePage_->title_, title, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    canvas.Font().SetStyle(0);
    // The subtitle is indented past the title and wraps within the band.
    RECT subtitle{28, 30, client.right - 16, header - 4};
    canvas.DrawText(activePage_->subtitle_, subtitle, DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  // The etched line marks the top of the 44-pixel button bar.
  RECT line{0, client.bottom - ButtonBarHeight(), client.right, client.bottom - ButtonBarHeight() + 2};
  DrawEdge(canvas.Handle(), &line, EDGE_ETCHED, BF_TOP);
}

}  // namespace lv
