// The category dialog: a category's name ("名称") and the folder its
// conversions are written to ("路径:"). "添加" is enabled only while both,
// without surrounding blanks, are non-empty.
#pragma once

#include <string>

#include "ActnList.h"
#include "FileCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace lv {

class TFormCategory : public TForm {
public:
  static constexpr char kStartFolder[] = "C:\\conversion";

  explicit TFormCategory(TComponent* owner);
  LV_CLASS(TFormCategory, TForm)

  TLabel* lblName;
  TEdit* edtName;
  TLabel* lblPath;
  TDirectoryEdit* edtPath;
  TActionList* actlstCategory;
  TAction* actOk;
  TButton* btnOk;
  TButton* btnCancel;

private:
  void actOkExecute(TObject* sender);
  void actOkUpdate(TObject* sender);
};

// Surrounding blanks taken away.
std::string TrimBlanks(const std::string& text);

// New category (isNew: "New Category", empty boxes) or its properties
// ("Category Properties", the boxes filled with name and folder). On OK,
// true with the name and the folder, each trimmed.
bool ExecuteCategoryDialog(std::string& name, std::string& folder, bool isNew);

}  // namespace lv
