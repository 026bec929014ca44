// The question before tasks are deleted: "删除所选？？", with the choice to
// delete the source files ("删除原文件", clear at first) and the converted
// files ("删除转换完的文件", set at first).
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

namespace lv {

class TFormDelete : public TForm {
public:
  explicit TFormDelete(TComponent* owner);
  LV_CLASS(TFormDelete, TForm)

  TLabel* lblQuestion;
  TCheckBox* chkSource;
  TCheckBox* chkTarget;
  TButton* btnYes;
  TButton* btnNo;
};

// Shows the dialog; true on "是", and then the two choices.
bool ExecuteDeleteDialog(bool& deleteSource, bool& deleteTarget);

}  // namespace lv
