/*
 * Builds the delete confirmation in code and reads its answer. "是" closes the dialog with mrOk,
 * and "否", also the cancel button, closes it with mrCancel. ExecuteDeleteDialog creates the form
 * on Application and fills its two flags only on mrOk.
 */
#include "CDeleteDlg.h"

#include <memory>

namespace lv {

TFormDelete::TFormDelete(TComponent* owner) : TForm(owner) {
  SetName("FormDelete");
  SetCaption("提示框");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientSize(260, 132);
  Font().SetName("Tahoma");

  lblQuestion = new TLabel(this);
  lblQuestion->SetParent(this);
  lblQuestion->SetBounds(16, 14, 220, 16);
  lblQuestion->SetCaption("删除所选？？");

  chkSource = new TCheckBox(this);
  chkSource->SetName("chkSource");
  chkSource->SetParent(this);
  chkSource->SetBounds(16, 40, 220, 20);
  chkSource->SetCaption("删除原文件");
  // The source-file box starts clear, so originals are kept unless the user asks otherwise; the
  // converted-file box below starts checked.
  chkSource->SetChecked(false);

  chkTarget = new TCheckBox(this);
  chkTarget->SetName("chkTarget");
  chkTarget->SetParent(this);
  chkTarget->SetBounds(16, 64, 220, 20);
  chkTarget->SetCaption("删除转换完的文件");
  chkTarget->SetChecked(true);

  btnYes = new TButton(this);
  btnYes->SetParent(this);
  btnYes->SetBounds(90, 98, 75, 25);
  btnYes->SetCaption("是");
  btnYes->SetDefault(true);
  btnYes->SetModalResult(mrOk);

  btnNo = new TButton(this);
  btnNo->SetParent(this);
  btnNo->SetBounds(172, 98, 75, 25);
  btnNo->SetCaption("否");
  btnNo->SetCancel(true);
  btnNo->SetModalResult(mrCancel);
}

bool ExecuteDeleteDialog(bool& deleteSource, bool& deleteTarget) {
  std::unique_ptr<TFormDelete> form = MakeForm<TFormDelete>(Application);
  // Any other result, including closing the window, returns false and leaves both flags as they
  // were.
  if (form->ShowModal() != mrOk) return false;
  deleteSource = form->chkSource->Checked();
  deleteTarget = form->chkTarget->Checked();
  return true;
}

}  // namespace lv
