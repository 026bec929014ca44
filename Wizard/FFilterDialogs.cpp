/*
 * Builds the four modal dialogs in which video filters are edited: a shared frame with OK and
 * cancel buttons, and logo, overlay-text, subtitle and standard-filter forms that lay out their
 * own fields on it. Each form creates its controls in its constructor through the Place helpers
 * below, and exposes each control's value through a getter and setter pair. OK is tied to an
 * action whose update handler enables it only while the form's CanAccept holds. A caller fills the
 * fields through the setters, shows the form modally and reads the getters once it returns mrOk.
 */
#include "FFilterDialogs.h"

#include <windows.h>

#include "ActnList.h"
#include "ChoiceCtrls.h"
#include "EditCtrls.h"
#include "FileCtrls.h"
#include "StdCtrls.h"
#include "TextWin32.h"

namespace lv {

namespace {

// Shared by the text and subtitle dialogs' font pickers; both need this file to exist before OK is
// enabled.
constexpr char kFontFilter[] = "Font File(*.ttf)|*.ttf";

// The code pages the subtitle dialog offers; any other may be typed.
constexpr const char* kCodePages[] = {
    "ISO-2022-JP", "ISO-2022-JP-1", "ISO-2022-JP-2", "ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
    "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-10", "ISO-8859-13",
    "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "KOI8-R", "KOI8-U", "KOI8-RU", "cp1250", "cp1251", "cp1252",
    "cp1253", "cp1254", "cp1255", "cp1256", "cp1257", "cp850", "cp862", "cp866", "cp932", "cp1131", "EUC-JP",
    "SHIFT_JIS", "EUC-CN", "HZ", "GBK", "CP936", "GB18030", "EUC-TW", "BIG5", "CP950", "BIG5-HKSCS", "ISO-2022-CN",
    "ISO-2022-CN-EXT", "EUC-KR", "CP949", "ISO-2022-KR", "JOHAB", "VISCII", "TCVN", "CP1258", "UTF-8", "UCS-2",
    "UCS-2BE", "UCS-2LE", "UCS-4", "UCS-4BE", "UCS-4LE", "UTF-16", "UTF-16BE", "UTF-16LE", "UTF-32", "UTF-32BE",
    "UTF-32LE", "UTF-7"};

// True only for an existing file, never for a directory or an empty name. The UTF-8 name is
// widened, so paths outside the ANSI code page are looked up too. Any failed lookup counts as
// absent.
bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Strips spaces, tabs, CR and LF at both ends, and text made only of those gives "". Example: "
// UTF-8\r\n" has first 2 and last 6, so the result is 5 characters, "UTF-8".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The control is constructed with owner, and its parent is set separately, so the two may differ:
// the standard dialog's box fields have the panel as parent but the form as owner.
template <class T>
T* Place(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width, int height) {
  T* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A spin edit kept between low and high (both 0: no limits).
TSpinEdit* PlaceSpin(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width,
                     int value, int low = 0, int high = 0) {
  // Every spin edit is 22 high, matching the file and colour fields placed beside it.
  auto* edit = Place<TSpinEdit>(parent, owner, name, left, top, width, 22);
  edit->SetMaxValue(high);
  edit->SetMinValue(low);
  edit->SetValue(value);
  return edit;
}

TFileNameEdit* PlaceFileEdit(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width,
                             const char* filter) {
  // The filter is a list of "description|pattern" pairs for the open dialog; for example,
  // kFontFilter offers only .ttf files.
  auto* edit = Place<TFileNameEdit>(parent, owner, name, left, top, width, 22);
  edit->SetFilter(filter);
  return edit;
}

TCheckBox* PlaceCheck(TWinControl* parent, TComponent* owner, const char* name, int left, int top,
                      const char* caption) {
  // Every check box is 120 by 20, so the standard dialog's second column at 180 clears
  // first-column boxes that end at 132.
  auto* box = Place<TCheckBox>(parent, owner, name, left, top, 120, 20);
  box->SetCaption(caption);
  return box;
}

// A colour box whose entry of colour is selected.
TColorBox* PlaceColorBox(TWinControl* parent, TComponent* owner, const char* name, int left, int top, int width,
                         TColor colour) {
  auto* box = Place<TColorBox>(parent, owner, name, left, top, width, 22);
  box->SetSelected(colour);
  return box;
}

}  // namespace

// ---- the shared frame

TFilterDialog::TFilterDialog(TComponent* owner, const std::string& caption, int width, int height,
                             const std::string& ok, const std::string& cancel)
    : TForm(owner) {
  // The buttons are placed from the client size: OK at width - 170 and cancel at width - 87, both
  // 75 wide and 36 above the bottom, which leaves 8 between them and 12 on the right. For the logo
  // dialog (360 by 130), OK sits at 190 and cancel at 273, both at top 94.
  SetCaption(caption);
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientSize(width, height);
  actionList_ = new TActionList(this);
  actOk = new TAction(this);
  actOk->SetName("actOk");
  actOk->SetCaption(ok);
  actOk->SetActionList(actionList_);
  // OK only sets mrOk; nothing is copied out here, and the getters read the controls directly.
  actOk->OnExecute = [this](TObject*) { SetModalResult(mrOk); };
  // CanAccept is pure virtual, and a base constructor cannot reach a derived override. It is
  // therefore only asked inside this handler, which runs after construction. The standard dialog
  // replaces this handler with its own.
  actOk->OnUpdate = [this](TObject*) { actOk->SetEnabled(CanAccept()); };
  btnOk = Place<TButton>(this, this, "btnOk", width - 170, height - 36, 75, 25);
  btnOk->SetAction(actOk);
  btnOk->SetDefault(true);
  btnCancel = Place<TButton>(this, this, "btnCancel", width - 87, height - 36, 75, 25);
  btnCancel->SetCaption(cancel);
  btnCancel->SetCancel(true);
  // Cancel closes through its modal result without the action, so it works while OK is disabled.
  btnCancel->SetModalResult(mrCancel);
  // OK stays disabled until the first update runs CanAccept.
  actOk->SetEnabled(false);
}

// ---- logo

TFormLogoFilter::TFormLogoFilter(TComponent* owner) : TFilterDialog(owner, "添加LOGO", 360, 130, "确定", "放弃") {
  // X and Y start at 0 and, since PlaceSpin gets no limits, take any value the spin edit allows.
  AddLabel(this, 12, 16, "X");
  edtX2 = PlaceSpin(this, this, "edtX2", 30, 12, 80, 0);
  AddLabel(this, 130, 16, "Y");
  edtY2 = PlaceSpin(this, this, "edtY2", 148, 12, 80, 0);
  AddLabel(this, 12, 52, "选择文件");
  edtLogo = PlaceFileEdit(this, this, "edtLogo", 70, 48, 276, "PNG files (*.png)|*.png");
}

// Only the logo file is checked; an empty name or a folder keeps OK disabled whatever X and Y
// hold.
bool TFormLogoFilter::CanAccept() const { return FileExists(edtLogo->FileName()); }
int TFormLogoFilter::X() const { return edtX2->Value(); }
void TFormLogoFilter::SetX(int value) { edtX2->SetValue(value); }
int TFormLogoFilter::Y() const { return edtY2->Value(); }
void TFormLogoFilter::SetY(int value) { edtY2->SetValue(value); }
std::string TFormLogoFilter::LogoFile() const { return edtLogo->FileName(); }
void TFormLogoFilter::SetLogoFile(const std::string& value) { edtLogo->SetFileName(value); }

// ---- overlay text

TFormTextFilter::TFormTextFilter(TComponent* owner) : TFilterDialog(owner, "文字水印", 400, 250, "确定", "放弃") {
  SetBorderIcons(biSystemMenu);
  AddLabel(this, 12, 14, "在右侧");
  AddLabel(this, 12, 32, "输入文字");
  mmoText = Place<TMemo>(this, this, "mmoText", 70, 10, 318, 80);
  AddLabel(this, 12, 106, "字体文件");
  edtFont = PlaceFileEdit(this, this, "edtFont", 70, 102, 318, kFontFilter);
  AddLabel(this, 12, 140, "字体颜色");
  cbbColor = PlaceColorBox(this, this, "cbbColor", 70, 136, 120, clYellow);
  // The background stays blue and fully transparent: not offered.
  AddLabel(this, 206, 140, "背景颜色")->SetVisible(false);
  // The box is still created and set to blue so that BgColor() has a value to return, although the
  // box is never shown.
  cbbBack = PlaceColorBox(this, this, "cbbBack", 268, 136, 120, clBlue);
  cbbBack->SetVisible(false);
  AddLabel(this, 12, 174, "X,Y");
  edtX = Place<TValidateEdit>(this, this, "edtX", 70, 170, 50, 22);
  edtY = Place<TValidateEdit>(this, this, "edtY", 126, 170, 50, 22);
  // Both positions accept integers no lower than 0 and start at "0"; X() and Y() cast their value
  // to int.
  for (TValidateEdit* edit : {edtX, edtY}) {
    edit->SetKind(TValidateKind::vkInteger);
    edit->SetMinValue(0);
    edit->SetText("0");
  }
  AddLabel(this, 206, 174, "字体大小");
  // The size runs from 1 to 72 and starts at 16; each arrow step moves it by 16, as in 16, 32, 48,
  // 64.
  edtSize = PlaceSpin(this, this, "edtSize", 268, 170, 70, 16, 1, 72);
  edtSize->SetIncrement(16);
}

// OK needs text that is not all blank and an existing font file; a memo holding only spaces and
// line breaks trims to "" and keeps OK disabled.
bool TFormTextFilter::CanAccept() const { return !Trim(mmoText->Text()).empty() && FileExists(edtFont->FileName()); }
std::string TFormTextFilter::Text() const { return mmoText->Lines().Text(); }
void TFormTextFilter::SetText(const std::string& value) { mmoText->Lines().SetText(value); }
std::string TFormTextFilter::FontFile() const { return edtFont->FileName(); }
void TFormTextFilter::SetFontFile(const std::string& value) { edtFont->SetFileName(value); }
TColor TFormTextFilter::FontColor() const { return cbbColor->Selected(); }
void TFormTextFilter::SetFontColor(TColor value) { cbbColor->SetSelected(value); }
TColor TFormTextFilter::BgColor() const { return cbbBack->Selected(); }
void TFormTextFilter::SetBgColor(TColor value) { cbbBack->SetSelected(value); }
int TFormTextFilter::X() const { return static_cast<int>(edtX->Value()); }
void TFormTextFilter::SetX(int value) { edtX->SetValue(value); }
int TFormTextFilter::Y() const { return static_cast<int>(edtY->Value()); }
void TFormTextFilter::SetY(int value) { edtY->SetValue(value); }
int TFormTextFilter::FontSize() const { return edtSize->Value(); }
void TFormTextFilter::SetFontSize(int value) { edtSize->SetValue(value); }

// ---- subtitles

TFormSubtitleFilter::TFormSubtitleFilter(TComponent* owner) : TFilterDialog(owner, "字幕", 400, 150, "确定", "放弃") {
  AddLabel(this, 12, 16, "文件路径");
  // Each filter entry offers one subtitle extension, so the chosen entry limits what the open
  // dialog lists.
  edtSubtitle = PlaceFileEdit(this, this, "edtSubtitle", 70, 12, 318,
                              "SSA Files(*.ssa)|*.ssa|ASS Files(*.ass)|*.ass|SRT Files(*.srt)|*.srt|"
                              "Other Subtitle Files(*.txt)|*.txt");
  AddLabel(this, 12, 50, "字体路径");
  edtFont = PlaceFileEdit(this, this, "edtFont", 70, 46, 318, kFontFilter);
  AddLabel(this, 12, 84, "字体颜色");
  cbColor = PlaceColorBox(this, this, "cbColor", 70, 80, 120, clYellow);
  AddLabel(this, 206, 84, "代码页");
  // The box keeps its default style so that a code page outside kCodePages can be typed; an
  // untouched box makes CodePage() return "".
  cbbCodePage = Place<TComboBox>(this, this, "cbbCodePage", 252, 80, 136, 22);
  cbbCodePage->SetDropDownCount(16);
  for (const char* name : kCodePages) cbbCodePage->Items().Add(name);
  // Focus starts on the subtitle file, the first field that OK needs.
  SetActiveControl(edtSubtitle);
}

// Both files must exist; the colour and the code page never block OK.
bool TFormSubtitleFilter::CanAccept() const {
  return FileExists(edtSubtitle->FileName()) && FileExists(edtFont->FileName());
}
std::string TFormSubtitleFilter::SubtitleFile() const { return edtSubtitle->FileName(); }
void TFormSubtitleFilter::SetSubtitleFile(const std::string& value) { edtSubtitle->SetFileName(value); }
std::string TFormSubtitleFilter::FontFile() const { return edtFont->FileName(); }
void TFormSubtitleFilter::SetFontFile(const std::string& value) { edtFont->SetFileName(value); }
TColor TFormSubtitleFilter::FontColor() const { return cbColor->Selected(); }
void TFormSubtitleFilter::SetFontColor(TColor value) { cbColor->SetSelected(value); }
std::string TFormSubtitleFilter::CodePage() const { return Trim(cbbCodePage->Text()); }
void TFormSubtitleFilter::SetCodePage(const std::string& value) { cbbCodePage->SetText(value); }

// ---- standard filters

TFormStdFilter::TFormStdFilter(TComponent* owner) : TFilterDialog(owner, "Standar Filters", 380, 250, "Ok", "Cancel") {
  chkVFlip = PlaceCheck(this, this, "chkVFlip", 12, 12, "Vertical Flip");
  chkHFlip = PlaceCheck(this, this, "chkHFlip", 12, 36, "Horizontal Flip");
  chkNegate = PlaceCheck(this, this, "chkNegate", 12, 60, "Negate");
  chkRotate = PlaceCheck(this, this, "chkRotate", 180, 12, "Rotate");
  AddLabel(this, 180, 40, "Degrees");
  // The angle runs from 0 to 359 and starts at 45.
  edtDegree = PlaceSpin(this, this, "edtDegree", 240, 36, 70, 45, 0, 359);
  chkDrawBox = PlaceCheck(this, this, "chkDrawBox", 12, 90, "Draw Box");
  // The five box fields are placed on this panel, in coordinates relative to it, and the update
  // handler enables or disables the panel for them.
  pnlBox = Place<TPanel>(this, this, "pnlBox", 12, 112, 356, 90);
  pnlBox->SetCaption("");
  AddLabel(pnlBox, 8, 10, "X");
  edtX = PlaceSpin(pnlBox, this, "edtX", 50, 6, 70, 0);
  AddLabel(pnlBox, 140, 10, "Y");
  edtY = PlaceSpin(pnlBox, this, "edtY", 190, 6, 70, 0);
  AddLabel(pnlBox, 8, 36, "Width");
  edtWidth = PlaceSpin(pnlBox, this, "edtWidth", 50, 32, 70, 0);
  AddLabel(pnlBox, 140, 36, "Height");
  edtHeight = PlaceSpin(pnlBox, this, "edtHeight", 190, 32, 70, 0);
  AddLabel(pnlBox, 8, 62, "Color");
  cbColor = PlaceColorBox(pnlBox, this, "cbColor", 50, 58, 120, clBlack);
  // The rotation's angle and the box's panel only while they are asked for.
  actOk->OnUpdate = [this](TObject*) {
    edtDegree->SetEnabled(chkRotate->Checked());
    pnlBox->SetEnabled(chkDrawBox->Checked());
    actOk->SetEnabled(CanAccept());
  };
}

// At least one effect must be ticked; the angle and the box values are not checked.
bool TFormStdFilter::CanAccept() const {
  return chkRotate->Checked() || chkDrawBox->Checked() || chkVFlip->Checked() || chkHFlip->Checked() ||
         chkNegate->Checked();
}
bool TFormStdFilter::VerticalFlip() const { return chkVFlip->Checked(); }
void TFormStdFilter::SetVerticalFlip(bool value) { chkVFlip->SetChecked(value); }
bool TFormStdFilter::HorizontalFlip() const { return chkHFlip->Checked(); }
void TFormStdFilter::SetHorizontalFlip(bool value) { chkHFlip->SetChecked(value); }
bool TFormStdFilter::Rotate() const { return chkRotate->Checked(); }
void TFormStdFilter::SetRotate(bool value) { chkRotate->SetChecked(value); }
int TFormStdFilter::Degree() const { return edtDegree->Value(); }
void TFormStdFilter::SetDegree(int value) { edtDegree->SetValue(value); }
bool TFormStdFilter::Negate() const { return chkNegate->Checked(); }
void TFormStdFilter::SetNegate(bool value) { chkNegate->SetChecked(value); }
bool TFormStdFilter::DrawBox() const { return chkDrawBox->Checked(); }
void TFormStdFilter::SetDrawBox(bool value) { chkDrawBox->SetChecked(value); }
int TFormStdFilter::BX() const { return edtX->Value(); }
void TFormStdFilter::SetBX(int value) { edtX->SetValue(value); }
int TFormStdFilter::BY() const { return edtY->Value(); }
void TFormStdFilter::SetBY(int value) { edtY->SetValue(value); }
int TFormStdFilter::BWidth() const { return edtWidth->Value(); }
void TFormStdFilter::SetBWidth(int value) { edtWidth->SetValue(value); }
int TFormStdFilter::BHeight() const { return edtHeight->Value(); }
void TFormStdFilter::SetBHeight(int value) { edtHeight->SetValue(value); }

// ItemIndex is -1 after SetBColor finds no match, and then "" is returned.
std::string TFormStdFilter::BColor() const {
  const int index = cbColor->ItemIndex();
  return index >= 0 ? cbColor->ColorNames(index) : std::string();
}

// A linear search by name, such as "Red". The match is selected through its colour value; with no
// match no entry stays selected, so BColor() then gives "".
void TFormStdFilter::SetBColor(const std::string& value) {
  for (int i = 0; i < cbColor->Items().Count(); ++i) {
    if (cbColor->ColorNames(i) == value) {
      cbColor->SetSelected(cbColor->Colors(i));
      return;
    }
  }
  cbColor->SetItemIndex(-1);
}

}  // namespace lv
