// Controls that reach the file system and the shell: the drive combo box,
// the file-name and folder edits with their browse buttons, and the link
// label that opens its address.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "ChoiceCtrls.h"
#include "StdCtrls.h"

namespace lv {

enum class TTextCase { tcLowerCase, tcUpperCase };

// A drop-down list of drives, each with the system's icon for it and its
// volume label: "c: [System]". Descendants list other drives by overriding
// BuildList and adding entries with AddDrive.
class TDriveCombo : public TCustomComboBox {
public:
  explicit TDriveCombo(TComponent* owner);
  ~TDriveCombo() override;
  LV_CLASS(TDriveCombo, TCustomComboBox)
  // The letter of the selected drive, in the text case; 0 when none.
  char Drive() const;
  void SetDrive(char letter);
  TTextCase TextCase() const { return textCase_; }
  void SetTextCase(TTextCase value);
  // Empties the list and adds every drive of the system, in letter order.
  virtual void BuildList();
  // The drive's volume label, empty when it cannot be read (no disc). The
  // system's critical-error boxes are suppressed meanwhile.
  static std::string VolumeLabel(char letter);

protected:
  // Adds an entry for the drive with its system icon.
  int AddDrive(char letter, const std::string& text);
  char CaseLetter(char letter) const;
  std::string CaseText(const std::string& text) const;
  void CreateWnd() override;
  void DrawItem(int index, RECT rect, TOwnerDrawState state) override;

private:
  HICON DriveIcon(char letter);
  TTextCase textCase_ = TTextCase::tcLowerCase;
  bool built_ = false;
  std::map<char, HICON> icons_;  // by upper-case letter, owned
};

class TEditButton;

// An edit with a button at its right end (the browse button of the file and
// folder edits). ReadOnly stops typing; the button still works.
class TButtonEdit : public TCustomEdit {
public:
  explicit TButtonEdit(TComponent* owner);
  LV_CLASS(TButtonEdit, TCustomEdit)
  TEditButton* Button() const { return button_; }
  TNotifyEvent OnButtonClick;

protected:
  friend class TEditButton;
  void CreateParams(TCreateParams& params) override;
  void CreateChildWindows() override;
  // OnButtonClick when set; descendants open their dialog.
  virtual void ButtonClick();

private:
  TEditButton* button_ = nullptr;
};

class TEditButton : public TButton {
public:
  explicit TEditButton(TButtonEdit* edit);
  LV_CLASS(TEditButton, TButton)
  void Click() override;

private:
  TButtonEdit& edit_;
};

// After a dialog was confirmed: name is what the user chose and may be
// changed; clearing accept drops the choice and the edit keeps its text.
using TAfterDialogEvent = std::function<void(TObject* sender, std::string& name, bool& accept)>;

// Which open-file dialog the program shows: the system's newer one (Windows
// Vista on) while this is on, else the older one, a "#32770" dialog that a
// window-creation hook sees and can skin. On at start; where the system has
// no newer dialog the older one shows in any case.
bool UseLatestCommonDialogs();
void SetUseLatestCommonDialogs(bool on);

// An edit of a file name whose button opens the system's open-file dialog.
// The chosen name is put in as it is (no quotes).
class TFileNameEdit : public TButtonEdit {
public:
  explicit TFileNameEdit(TComponent* owner);
  LV_CLASS(TFileNameEdit, TButtonEdit)
  std::string FileName() const { return Text(); }
  void SetFileName(const std::string& name) { SetText(name); }
  // "Description|*.a;*.b|Description|*.c", as many pairs as wanted.
  const std::string& Filter() const { return filter_; }
  void SetFilter(const std::string& value) { filter_ = value; }
  // The pair of Filter the dialog starts with, from 1.
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int value) { filterIndex_ = value; }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& value) { initialDir_ = value; }
  const std::string& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const std::string& value) { defaultExt_ = value; }
  const std::string& DialogTitle() const { return dialogTitle_; }
  void SetDialogTitle(const std::string& value) { dialogTitle_ = value; }
  // Typing is completed from the file system (files and folders).
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool value);
  TAfterDialogEvent OnAfterDialog;

protected:
  void ButtonClick() override;
  void CreateChildWindows() override;

private:
  std::string filter_, initialDir_, defaultExt_, dialogTitle_;
  int filterIndex_ = 1;
  bool autoComplete_ = false;
};

// An edit of a folder whose button opens the system's folder browser, which
// starts at the folder in the edit when it exists, else at InitialDir.
class TDirectoryEdit : public TButtonEdit {
public:
  explicit TDirectoryEdit(TComponent* owner);
  LV_CLASS(TDirectoryEdit, TButtonEdit)
  std::string Directory() const { return Text(); }
  void SetDirectory(const std::string& folder) { SetText(folder); }
  const std::string& InitialDir() const { return initialDir_; }
  void SetInitialDir(const std::string& value) { initialDir_ = value; }
  // The text above the browser's folder tree.
  const std::string& DialogText() const { return dialogText_; }
  void SetDialogText(const std::string& value) { dialogText_ = value; }
  TAfterDialogEvent OnAfterDialog;

protected:
  void ButtonClick() override;

private:
  std::string initialDir_, dialogText_;
};

// A text that looks and acts like a link: underlined, in the link colour,
// with the hand cursor. A click runs OnClick when set, else opens Url with
// its program through the shell.
class TLinkLabel : public TCustomControl {
public:
  explicit TLinkLabel(TComponent* owner);
  LV_CLASS(TLinkLabel, TCustomControl)
  const std::string& Url() const { return url_; }
  void SetUrl(const std::string& value) { url_ = value; }
  TColor LinkColor() const { return linkColor_; }
  void SetLinkColor(TColor value);
  void Click() override;
  void WndProc(TMessage& message) override;

protected:
  void Paint() override;
  // Opens Url; the result of the shell is not examined.
  virtual void OpenUrl();
  void AdjustBounds();

private:
  std::string url_;
  TColor linkColor_;
  bool pressed_ = false;
};

}  // namespace lv
