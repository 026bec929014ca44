// A wizard: a row of pages shown one at a time under a header with the
// active page's title and subtitle, above a bar of Back, Next, Finish and
// Cancel buttons.
//
// Each page says which buttons it shows and which of them are enabled; Back
// and Next are enabled only where there is a page to go to. Finish and
// Cancel ask the active page first, then the wizard; when nobody stops them
// and the button has a ModalResult, the form that holds the wizard closes
// with it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "StdCtrls.h"

namespace lv {

class TWizard;

enum TWizardButtonKind : unsigned { bkBack = 1, bkNext = 2, bkFinish = 4, bkCancel = 8 };
using TWizardButtonSet = unsigned;
constexpr TWizardButtonSet bkAllButtons = bkBack | bkNext | bkFinish | bkCancel;

// A button event that may stop what the button does.
using TWizardButtonEvent = std::function<void(TObject* sender, bool& stop)>;

class TWizardPage : public TCustomControl {
public:
  explicit TWizardPage(TComponent* owner);
  ~TWizardPage() override;
  LV_CLASS(TWizardPage, TCustomControl)

  TWizard* Wizard() const { return wizard_; }
  // Puts the page at the end of wizard's pages (nullptr takes it out).
  void SetWizard(TWizard* wizard);
  int PageIndex() const;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& text);
  const std::string& Subtitle() const { return subtitle_; }
  void SetSubtitle(const std::string& text);

  TWizardButtonSet VisibleButtons() const { return visibleButtons_; }
  void SetVisibleButtons(TWizardButtonSet buttons);
  TWizardButtonSet EnabledButtons() const { return enabledButtons_; }
  void SetEnabledButtons(TWizardButtonSet buttons);
  // Enables or disables the given buttons, leaving the others as they are.
  void EnableButtons(TWizardButtonSet buttons, bool enabled);

  // The page becomes active (with the page left, or nullptr) or stops being
  // active (with the page that comes next).
  std::function<void(TObject* sender, TWizardPage* fromPage)> OnEnterPage;
  std::function<void(TObject* sender, TWizardPage* toPage)> OnExitPage;
  TWizardButtonEvent OnFinishButtonClick;
  TWizardButtonEvent OnCancelButtonClick;

private:
  friend class TWizard;
  TWizard* wizard_ = nullptr;
  std::string title_, subtitle_;
  TWizardButtonSet visibleButtons_ = bkAllButtons;
  TWizardButtonSet enabledButtons_ = bkAllButtons;
};

class TWizard : public TCustomControl {
public:
  explicit TWizard(TComponent* owner);
  ~TWizard() override;
  LV_CLASS(TWizard, TCustomControl)

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TWizardPage* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
  TWizardPage* ActivePage() const { return activePage_; }
  // Makes page the active page; false when OnActivePageChanging refused.
  bool SetActivePage(TWizardPage* page);
  int ActivePageIndex() const { return activePage_ != nullptr ? activePage_->PageIndex() : -1; }
  bool SetActivePageIndex(int index) { return SetActivePage(Pages(index)); }

  // What the buttons do, as if they were clicked; each does nothing when its
  // button is hidden or disabled.
  void SelectNextPage();
  void SelectPriorPage();
  void Finish();
  void Cancel();

  // The buttons, for their captions and modal results.
  TButton* ButtonBack() const { return buttons_[0]; }
  TButton* ButtonNext() const { return buttons_[1]; }
  TButton* ButtonFinish() const { return buttons_[2]; }
  TButton* ButtonCancel() const { return buttons_[3]; }
  TButton* Button(TWizardButtonKind kind) const;
  // Whether a button of the active page can be clicked now.
  bool ButtonEnabled(TWizardButtonKind kind) const;
  bool ButtonVisible(TWizardButtonKind kind) const;

  // toPage is about to become active; allow false keeps the current page.
  std::function<void(TObject* sender, TWizardPage* toPage, bool& allow)> OnActivePageChanging;
  TNotifyEvent OnActivePageChanged;
  TWizardButtonEvent OnFinishButtonClick;
  TWizardButtonEvent OnCancelButtonClick;

  // Called by the pages when their buttons or header change.
  void PageChanged(TWizardPage* page);

protected:
  void AdjustClientRect(RECT& rect) override;
  void Paint() override;
  void Resize() override;

private:
  friend class TWizardPage;
  class TWizardButton;
  void InsertPage(TWizardPage* page);
  void RemovePage(TWizardPage* page);
  void ButtonClicked(TWizardButtonKind kind);
  void UpdateButtons();
  void LayoutButtons();
  int HeaderHeight() const;
  int ButtonBarHeight() const { return 44; }

  std::vector<TWizardPage*> pages_;
  TWizardPage* activePage_ = nullptr;
  TButton* buttons_[4] = {};
};

}  // namespace lv
