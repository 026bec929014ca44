/*
 * Builds the category dialog in code and runs it. The OK button is bound to actOk, whose update
 * handler enables it only while both the name and the folder hold more than blanks; executing the
 * action only sets the modal result to mrOk. ExecuteCategoryDialog creates the form on Application
 * and fills the boxes when an existing category is edited. On OK it writes the trimmed texts back
 * through its reference parameters.
 */
#include "CCategoryDlg.h"

#include <memory>

namespace lv {

// Blanks are space, tab, CR and LF. "  a b \n" gives "a b", and an empty text or one of blanks
// only gives "".
std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  // A non-blank exists here, so last >= first. For " ab ", first = 1 and last = 2, which gives
  // substr(1, 2) = "ab".
  return text.substr(first, last - first + 1);
}

TFormCategory::TFormCategory(TComponent* owner) : TForm(owner) {
  SetName("FormCategory");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientSize(360, 120);
  Font().SetName("Tahoma");

  actlstCategory = new TActionList(this);
  actOk = new TAction(this);
  actOk->SetName("actOk");
  actOk->SetCaption("添加");
  actOk->SetActionList(actlstCategory);
  actOk->OnExecute = [this](TObject* sender) { actOkExecute(sender); };
  actOk->OnUpdate = [this](TObject* sender) { actOkUpdate(sender); };

  lblName = new TLabel(this);
  lblName->SetParent(this);
  lblName->SetBounds(14, 18, 50, 16);
  lblName->SetCaption("名称");
  edtName = new TEdit(this);
  edtName->SetName("edtName");
  edtName->SetParent(this);
  edtName->SetBounds(70, 14, 274, 22);

  lblPath = new TLabel(this);
  lblPath->SetParent(this);
  lblPath->SetBounds(14, 50, 50, 16);
  lblPath->SetCaption("路径:");
  edtPath = new TDirectoryEdit(this);
  edtPath->SetName("edtPath");
  edtPath->SetParent(this);
  edtPath->SetBounds(70, 46, 274, 22);
  // The directory box starts browsing at kStartFolder.
  edtPath->SetInitialDir(kStartFolder);

  btnOk = new TButton(this);
  btnOk->SetParent(this);
  btnOk->SetBounds(188, 84, 75, 25);
  btnOk->SetDefault(true);
  // The button takes its caption, its enabled state and its click from actOk.
  btnOk->SetAction(actOk);

  btnCancel = new TButton(this);
  btnCancel->SetParent(this);
  btnCancel->SetBounds(270, 84, 75, 25);
  btnCancel->SetCaption("放弃");
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  // Called once by hand so that the action's enabled state already matches the empty boxes before
  // the form is shown.
  actOkUpdate(actOk);
}

// Nothing is read here; ExecuteCategoryDialog reads the boxes after ShowModal returns mrOk.
void TFormCategory::actOkExecute(TObject*) { SetModalResult(mrOk); }

void TFormCategory::actOkUpdate(TObject*) {
  actOk->SetEnabled(!TrimBlanks(edtName->Text()).empty() && !TrimBlanks(edtPath->Directory()).empty());
}

bool ExecuteCategoryDialog(std::string& name, std::string& folder, bool isNew) {
  std::unique_ptr<TFormCategory> form = MakeForm<TFormCategory>(Application);
  if (isNew) {
    form->SetCaption("New Category");
  } else {
    form->SetCaption("Category Properties");
    form->edtName->SetText(name);
    form->edtPath->SetDirectory(folder);
  }
  // On cancel, or on any other close, name and folder keep the values they came with.
  if (form->ShowModal() != mrOk) return false;
  // The text is trimmed again so that what is returned matches what the enabling check tested.
  name = TrimBlanks(form->edtName->Text());
  folder = TrimBlanks(form->edtPath->Directory());
  return true;
}

}  // namespace lv
