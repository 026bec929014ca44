/*
 * Builds the options dialog in code, with two pages that a settings tree on the left picks, and
 * moves values between it and a TAVConfiguration. ExecuteOptionsDialog creates the form, fills the
 * controls with LoadFrom, shows it modally, and on OK copies the controls back with SaveTo. It
 * then either saves the configuration or only applies its priority class. The thread box is built
 * so that an entry's index equals the stored ThreadCount, and the priority slider's range equals
 * the six priority-class entries.
 */
#include "FOptions.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "FileCtrls.h"
#include "SettingsTree.h"
#include "ShellServices.h"
#include "StdCtrls.h"

namespace lv {

namespace {

// This entry sits at index 0 of the thread box and stands for ThreadCount 0.
constexpr char kAutomaticThreads[] = "Automatic(use all CPU(s))";
// The highest slider position, which matches the last of the six PriorityClass entries, 0 to 5.
constexpr int kMaxPriority = 5;

// A check box whose text stands left of the box.
class TLeftTextCheckBox : public TCheckBox {
public:
  explicit TLeftTextCheckBox(TComponent* owner) : TCheckBox(owner) {}
  LV_CLASS_IS_A(TLeftTextCheckBox, TCheckBox, TCheckBox)

protected:
  void CreateParams(TCreateParams& params) override {
    TCheckBox::CreateParams(params);
    // The style bit is added to the creation parameters before the window is made, which puts the
    // text left of the box.
    params.Style |= BS_LEFTTEXT;
  }
};

}  // namespace

bool ExecuteOptionsDialog(TComponent* owner, TAVConfiguration& configuration, const std::string& configFile,
                          bool canSave) {
  // The form is owned here and destroyed on every way out, including when Save throws.
  std::unique_ptr<TFormOptions> form = MakeForm<TFormOptions>(owner);
  form->LoadFrom(configuration);
  // Closing with "关闭" returns before SaveTo, so the configuration is left untouched.
  if (form->ShowModal() != mrOk) return false;
  form->SaveTo(configuration);
  if (canSave) {
    configuration.Save(configFile);
    return true;
  }
  // No file is written, but the priority class is still applied, so the new slider value holds for
  // this run.
  configuration.ApplyPriority();
  // When no message service is set, no box is shown and the call still returns true.
  if (IUserMessages* messages = ShellServices().messages)
    messages->ErrorBox("The settings file \"" + configFile +
                       "\" could not be read and is kept as it is, so the changed settings are not saved: they "
                       "hold until the program ends.");
  return true;
}

TFormOptions::TFormOptions(TComponent* owner) : TForm(owner) {
  SetCaption("设置");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  // The client size must be set before CreateControls, which places the buttons from ClientWidth
  // and ClientHeight.
  SetClientSize(470, 290);
  CreateControls();
  // Index 0 is automatic and index n is "n". For example, the entry "4" sits at index 4, so
  // ItemIndex and ThreadCount can be copied directly.
  cbbThreadCnt_->Items().Add(kAutomaticThreads);
  for (int threads = 1; threads <= kMaxThreads; ++threads) cbbThreadCnt_->Items().Add(std::to_string(threads));
  cbbThreadCnt_->SetItemIndex(0);
  // Item 0 is "General", the first node added in CreateControls.
  TSettingsTreeNode* general = tvOptions_->Item(0);
  general->SetSelectedIndex(0);
  tvOptions_->SetSelected(general);
  SetActiveControl(tvOptions_);
}

void TFormOptions::CreateControls() {
  tvOptions_ = new TSettingsTreeView(this);
  tvOptions_->SetParent(this);
  tvOptions_->SetBounds(8, 8, 120, 236);
  plOptions_ = new TPageList(this);
  plOptions_->SetParent(this);
  plOptions_->SetBounds(136, 8, 326, 236);
  tvOptions_->SetPageList(plOptions_);

  pgGeneral_ = new TPageListPage(this);
  pgGeneral_->SetPageList(plOptions_);
  AddLabel(pgGeneral_, 8, 12, "输出文件夹");
  edtOutputFolder_ = new TDirectoryEdit(this);
  edtOutputFolder_->SetParent(pgGeneral_);
  edtOutputFolder_->SetBounds(8, 32, 306, 23);
  chkAlert_ = new TLeftTextCheckBox(this);
  chkAlert_->SetParent(pgGeneral_);
  chkAlert_->SetBounds(8, 70, 180, 20);
  chkAlert_->SetCaption("完成后右下角提示");

  pgPerformance_ = new TPageListPage(this);
  pgPerformance_->SetPageList(plOptions_);
  AddLabel(pgPerformance_, 8, 12, "线程速度");
  AddLabel(pgPerformance_, 8, 40, "低");
  tbPriority_ = new TTrackBar(this);
  tbPriority_->SetParent(pgPerformance_);
  tbPriority_->SetBounds(28, 34, 250, 32);
  // The range 0..kMaxPriority keeps every position a valid ThreadPrority.
  tbPriority_->SetRange(0, kMaxPriority);
  tbPriority_->SetPosition(TPerformanceOptions::kNormalPriority);
  tbPriority_->SetPositionToolTip(TPositionToolTip::ptTop);
  AddLabel(pgPerformance_, 284, 40, "高");
  AddLabel(pgPerformance_, 8, 88, "CPU数");
  cbbThreadCnt_ = new TComboBox(this);
  cbbThreadCnt_->SetParent(pgPerformance_);
  cbbThreadCnt_->SetStyle(TComboBoxStyle::csDropDownList);
  cbbThreadCnt_->SetDropDownCount(12);
  cbbThreadCnt_->SetBounds(60, 84, 200, 23);

  tvOptions_->Add(nullptr, "General", pgGeneral_);
  tvOptions_->Add(nullptr, "Performance", pgPerformance_);

  btnOk_ = new TButton(this);
  btnOk_->SetParent(this);
  // The buttons are placed relative to the client size set in the constructor, so they sit at the
  // bottom right.
  btnOk_->SetBounds(ClientWidth() - 168, ClientHeight() - 36, 75, 25);
  btnOk_->SetCaption("确定");
  btnOk_->SetDefault(true);
  // Pressing it ends ShowModal with mrOk, which is the only result that makes ExecuteOptionsDialog
  // take the values.
  btnOk_->SetModalResult(mrOk);
  btnClose_ = new TButton(this);
  btnClose_->SetParent(this);
  btnClose_->SetBounds(ClientWidth() - 85, ClientHeight() - 36, 75, 25);
  btnClose_->SetCaption("关闭");
  btnClose_->SetCancel(true);
  btnClose_->SetModalResult(mrCancel);
}

void TFormOptions::LoadFrom(const TAVConfiguration& configuration) {
  const TPerformanceOptions& performance = configuration.PerformanceOptions();
  // A hand-made file may hold values the controls do not offer: the nearest
  // thread entry, the normal priority.
  cbbThreadCnt_->SetItemIndex(std::clamp(performance.ThreadCount(), 0, kMaxThreads));
  const int priority = performance.ThreadPrority();
  // For example, a priority of 9 from a hand-edited file shows as position 2.
  tbPriority_->SetPosition(priority >= 0 && priority <= kMaxPriority ? priority : TPerformanceOptions::kNormalPriority);
  edtOutputFolder_->SetDirectory(configuration.OutputFolder());
  chkAlert_->SetChecked(configuration.ShowAlert());
}

void TFormOptions::SaveTo(TAVConfiguration& configuration) const {
  TPerformanceOptions& performance = configuration.PerformanceOptions();
  // ItemIndex is -1 when no entry is selected, and that is stored as 0, automatic.
  performance.SetThreadCount(std::max(0, cbbThreadCnt_->ItemIndex()));
  performance.SetThreadPrority(tbPriority_->Position());
  configuration.SetOutputFolder(edtOutputFolder_->Directory());
  configuration.SetShowAlert(chkAlert_->Checked());
}

}  // namespace lv
