// The options dialog "设置": the output folder and the completion alert on
// the page "General", the priority of the program and the codec threads of
// a conversion on the page "Performance"; a tree on the left picks the page.
//
//   if (ExecuteOptionsDialog(mainForm, AVConfiguration(), start.configFile)) ...
//
// Windows only (the rest of Common/ builds for the host too). Main thread only.
#pragma once

#include <string>

#include "Forms.h"

namespace lv {

class TAVConfiguration;
class TButton;
class TCheckBox;
class TComboBox;
class TDirectoryEdit;
class TLabel;
class TPageList;
class TPageListPage;
class TSettingsTreeView;
class TTrackBar;

// Shows the dialog with configuration's values. On "确定" takes the values
// back, saves configuration to configFile (which applies the priority) and
// returns true; on "关闭" changes nothing and returns false. A failed save
// throws EPropertyXmlError after the values were taken. Without canSave (a
// damaged file that could not be put aside at start-up) the file is left as
// it is: the values and the priority hold for this run only, and an error box
// says so.
bool ExecuteOptionsDialog(TComponent* owner, TAVConfiguration& configuration, const std::string& configFile,
                          bool canSave = true);

class TFormOptions : public TForm {
public:
  // Entries of the thread box: automatic, then 1 to kMaxThreads.
  static constexpr int kMaxThreads = 32;

  explicit TFormOptions(TComponent* owner);
  LV_CLASS(TFormOptions, TForm)

  // Shows the values in the controls, and takes them back.
  void LoadFrom(const TAVConfiguration& configuration);
  void SaveTo(TAVConfiguration& configuration) const;

  // The controls, for the program's tests.
  TSettingsTreeView* OptionsTree() const { return tvOptions_; }
  TPageList* Pages() const { return plOptions_; }
  TPageListPage* GeneralPage() const { return pgGeneral_; }
  TPageListPage* PerformancePage() const { return pgPerformance_; }
  TDirectoryEdit* OutputFolderEdit() const { return edtOutputFolder_; }
  TCheckBox* AlertBox() const { return chkAlert_; }
  TTrackBar* PriorityBar() const { return tbPriority_; }
  TComboBox* ThreadCountBox() const { return cbbThreadCnt_; }
  TButton* OkButton() const { return btnOk_; }
  TButton* CloseButton() const { return btnClose_; }

private:
  void CreateControls();

  TSettingsTreeView* tvOptions_ = nullptr;
  TPageList* plOptions_ = nullptr;
  TPageListPage* pgGeneral_ = nullptr;
  TPageListPage* pgPerformance_ = nullptr;
  TDirectoryEdit* edtOutputFolder_ = nullptr;
  TCheckBox* chkAlert_ = nullptr;
  TTrackBar* tbPriority_ = nullptr;
  TComboBox* cbbThreadCnt_ = nullptr;
  TButton* btnOk_ = nullptr;
  TButton* btnClose_ = nullptr;
};

}  // namespace lv
