// The dialogs in which the video filters (CFilters.h) edit themselves: each
// offers its fields with their defaults and allows OK only while its
// required inputs are valid (checked whenever the application is idle).
#pragma once

#include <string>

#include "Forms.h"
#include "Graphics.h"

namespace lv {

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TColorBox;
class TComboBox;
class TFileNameEdit;
class TMemo;
class TPanel;
class TSpinEdit;
class TValidateEdit;

// What the four dialogs share: OK (the action actOk, modal result 1, the
// default button) and cancel (modal result 2) at the bottom right.
class TFilterDialog : public TForm {
public:
  LV_CLASS(TFilterDialog, TForm)
  TAction* actOk = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;

protected:
  TFilterDialog(TComponent* owner, const std::string& caption, int width, int height, const std::string& ok,
                const std::string& cancel);
  // OK may be pressed.
  virtual bool CanAccept() const = 0;

private:
  TActionList* actionList_ = nullptr;
};

class TFormLogoFilter : public TFilterDialog {
public:
  explicit TFormLogoFilter(TComponent* owner);
  LV_CLASS(TFormLogoFilter, TFilterDialog)
  int X() const;
  void SetX(int value);
  int Y() const;
  void SetY(int value);
  std::string LogoFile() const;
  void SetLogoFile(const std::string& value);

  TSpinEdit* edtX2 = nullptr;
  TSpinEdit* edtY2 = nullptr;
  TFileNameEdit* edtLogo = nullptr;

protected:
  bool CanAccept() const override;
};

class TFormTextFilter : public TFilterDialog {
public:
  explicit TFormTextFilter(TComponent* owner);
  LV_CLASS(TFormTextFilter, TFilterDialog)
  // The memo's lines, each followed by CR LF.
  std::string Text() const;
  void SetText(const std::string& value);
  std::string FontFile() const;
  void SetFontFile(const std::string& value);
  TColor FontColor() const;
  void SetFontColor(TColor value);
  TColor BgColor() const;
  void SetBgColor(TColor value);
  int X() const;
  void SetX(int value);
  int Y() const;
  void SetY(int value);
  int FontSize() const;
  void SetFontSize(int value);

  TMemo* mmoText = nullptr;
  TFileNameEdit* edtFont = nullptr;
  TColorBox* cbbColor = nullptr;
  TColorBox* cbbBack = nullptr;
  TValidateEdit* edtX = nullptr;
  TValidateEdit* edtY = nullptr;
  TSpinEdit* edtSize = nullptr;

protected:
  bool CanAccept() const override;
};

class TFormSubtitleFilter : public TFilterDialog {
public:
  explicit TFormSubtitleFilter(TComponent* owner);
  LV_CLASS(TFormSubtitleFilter, TFilterDialog)
  std::string SubtitleFile() const;
  void SetSubtitleFile(const std::string& value);
  std::string FontFile() const;
  void SetFontFile(const std::string& value);
  TColor FontColor() const;
  void SetFontColor(TColor value);
  // The box's text, trimmed; "" for none.
  std::string CodePage() const;
  void SetCodePage(const std::string& value);

  TFileNameEdit* edtSubtitle = nullptr;
  TFileNameEdit* edtFont = nullptr;
  TColorBox* cbColor = nullptr;
  TComboBox* cbbCodePage = nullptr;

protected:
  bool CanAccept() const override;
};

class TFormStdFilter : public TFilterDialog {
public:
  explicit TFormStdFilter(TComponent* owner);
  LV_CLASS(TFormStdFilter, TFilterDialog)
  bool VerticalFlip() const;
  void SetVerticalFlip(bool value);
  bool HorizontalFlip() const;
  void SetHorizontalFlip(bool value);
  bool Rotate() const;
  void SetRotate(bool value);
  int Degree() const;
  void SetDegree(int value);
  bool Negate() const;
  void SetNegate(bool value);
  bool DrawBox() const;
  void SetDrawBox(bool value);
  int BX() const;
  void SetBX(int value);
  int BY() const;
  void SetBY(int value);
  int BWidth() const;
  void SetBWidth(int value);
  int BHeight() const;
  void SetBHeight(int value);
  // The selected colour's name ("Red"); setting a name no entry has selects
  // none.
  std::string BColor() const;
  void SetBColor(const std::string& value);

  TCheckBox* chkVFlip = nullptr;
  TCheckBox* chkHFlip = nullptr;
  TCheckBox* chkRotate = nullptr;
  TSpinEdit* edtDegree = nullptr;
  TCheckBox* chkNegate = nullptr;
  TCheckBox* chkDrawBox = nullptr;
  TPanel* pnlBox = nullptr;
  TSpinEdit* edtX = nullptr;
  TSpinEdit* edtY = nullptr;
  TSpinEdit* edtWidth = nullptr;
  TSpinEdit* edtHeight = nullptr;
  TColorBox* cbColor = nullptr;

protected:
  bool CanAccept() const override;
};

}  // namespace lv
