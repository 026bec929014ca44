/*
 * Builds and runs the new-conversion wizard. Its settings page takes a source from a file tab or a
 * DVD tab, offers a category and profile, proposes a save path and shows a preview on the right;
 * its filter page stacks video filters. ExecuteNewConversionWizard creates the form, shows it
 * modally and, on OK, turns its state into TConversionSettings. A timer keeps Next and Finish
 * enabled only while IsReady holds. Either page's Finish sets the filter chain in options_, then
 * FinishClick checks the range, the target and the DVD stream before writing the profile into
 * options_. The profile box and shownProfiles_ match index for index, as do the filter list and
 * filters_.
 */
#include "FNewConversion.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "AVConversion.h"
#include "AVConvertOptions.h"
#include "ActnList.h"
#include "CFilters.h"
#include "AVProbe.h"
#include "AVProfile.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "ConversionSettings.h"
#include "DvdSourcePage.h"
#include "FPreviewFrame.h"
#include "FVideoInfoFrame.h"
#include "Menus.h"
#include "FileCtrls.h"
#include "ShellServices.h"
#include "StdCtrls.h"
#include "TextWin32.h"
#include "Threads.h"
#include "TimeRange.h"
#include "VirtualTreeEdit.h"
#include "WizardCtrls.h"
#include "avlib.h"

namespace lv {

namespace {

constexpr char kSourceFilter[] =
    "Video Files(*.flv;*.wmv;*.mp4;*.avi;*.mkv;*.mpg;*.mpeg;*.mov;*.3gp;*.3gpp;*.3g2;*.vob;*.ts;*.mts;*.mt2s;*.asf;"
    "*.mpeg;*.m4v;*.swf;*.dv)|*.flv;*.wmv;*.mp4;*.avi;*.mkv;*.mpg;*.mpeg;*.mov;*.3gp;*.3gpp;*.3g2;*.vob;*.ts;*.mts;"
    "*.mt2s;*.asf;*.m4v;*.swf;*.dv|Picture Files(*.bmp;*.jpg;*.gif;*.tiff;*.png)|*.bmp;*.jpg;*.gif;*.tiff;*.png|"
    "Audio Files (*.wav;*.mp3;*.wma;*.mp4;*.m4a;*.amr;*.mka;*.mp2;*.ac3)|*.wav;*.mp3;*.wma;*.mp4;*.m4a;*.amr;*.mka;"
    "*.mp2;*.ac3|All Files(*.*)|*.*";
constexpr char kUnsupportedFormat[] = "不支持的文件格式";
constexpr char kTargetIsSource[] = "保存路径不能是输入文件本身，请换一个文件名";
constexpr char kEditProfileCaption[] = "编辑配置";

// Layout of the settings page.
constexpr int kMargin = 8;
// Row fields start here: the source edit sits 4 to the left of it and the settings rows 4 to the
// right.
constexpr int kFieldLeft = 80;
constexpr int kRowHeight = 23;
constexpr int kEditButtonWidth = 64;
// The source pages: the file page has one row, the DVD page two.
constexpr int kSourceHeight = 92;
// The settings take the left of the page, the preview its right.
constexpr int kSettingsWidth = 560;
// The client width is kSettingsWidth + kPreviewWidth = 900, and the preview column starts at x
// 560.
constexpr int kPreviewWidth = 340;

bool IsPathDelimiter(char c) { return c == '\\' || c == '/'; }

// Every byte up to ' ' counts as blank, control characters included. The comparison is unsigned,
// so UTF-8 bytes above 127 are kept. Example: "  a.mp4 " gives "a.mp4", and an all-blank text
// gives "".
std::string Trim(const std::string& text) {
  const auto notBlank = [](unsigned char c) { return c > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), notBlank);
  const auto last = std::find_if(text.rbegin(), text.rend(), notBlank).base();
  return first < last ? std::string(first, last) : std::string();
}

// True when the lengths are equal and the bytes are equal after std::tolower, which in the default
// "C" locale maps only ASCII letters. "MP4" matches "mp4", but "mp4" does not match "mp4 ".
bool SameText(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

// The name with the extension (from the last dot of the file name on)
// replaced by extension; appended when the name has none. The frame number
// "%d" that an image-sequence profile put before the old extension goes too
// (the new extension brings its own when it needs one).
std::string ChangeFileExt(const std::string& name, const std::string& extension) {
  // The scan stops at a path delimiter or a drive colon, so a dot in a folder name is never taken.
  // "C:\v.d\clip" keeps its whole text as base and gains the extension, while "C:\v\clip.avi" with
  // ".mp4" becomes "C:\v\clip.mp4".
  std::string base = name;
  for (size_t i = name.size(); i-- > 0;) {
    if (name[i] == '.') {
      base = name.substr(0, i);
      break;
    }
    if (IsPathDelimiter(name[i]) || name[i] == ':') break;
  }
  // "%d" is removed only when something other than a delimiter comes before it: "D:\img%d.png"
  // with ".avi" gives "D:\img.avi", but "D:\%d.png" keeps the base "D:\%d".
  if (base.ends_with("%d") && base.size() > 2 && !IsPathDelimiter(base[base.size() - 3])) base.resize(base.size() - 2);
  return base + extension;
}

// Returns the text after the last backslash, slash or colon, or all of name when there is none:
// "C:clip.mp4" gives "clip.mp4", and "D:\Out\" gives "".
std::string ExtractFileName(const std::string& name) {
  for (size_t i = name.size(); i-- > 0;)
    if (IsPathDelimiter(name[i]) || name[i] == ':') return name.substr(i + 1);
  return name;
}

// An existing non-directory; an empty name is never accepted.
bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// dwNumberOfProcessors as an int, never below 1; it is used when the configuration leaves the
// thread count at 0 or below.
int ProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return std::max(1, static_cast<int>(info.dwNumberOfProcessors));
}

// Does nothing when the shell provides no message service, so errors then go unshown.
void ErrorBox(const std::string& text) {
  if (IUserMessages* messages = ShellServices().messages) messages->ErrorBox(text);
}

// The caption of a row of controls whose top is top, level with their text.
TLabel* AddRowLabel(TWinControl* parent, int left, int top, const std::string& caption) {
  // The label sits 4 below the row's top so its text lines up with a 23-high field.
  return AddLabel(parent, left, top + 4, caption);
}

}  // namespace

// EditProfile is assigned before any source is set. A fileName is applied before the form is
// shown, which runs SourceChange and proposes a target. Any result but mrOk returns nullptr;
// otherwise the settings are built while the form still exists, and the form is freed on return.
std::unique_ptr<TConversionSettings> ExecuteNewConversionWizard(TComponent* owner, const std::string& fileName,
                                                                TAVProfileList& profiles,
                                                                const TAVConfiguration& configuration,
                                                                TEditProfileEvent editProfile) {
  std::unique_ptr<TFormNewConversion> form = MakeForm<TFormNewConversion>(owner, profiles, configuration);
  form->EditProfile = std::move(editProfile);
  if (!fileName.empty()) form->SetSourceFile(fileName);
  if (form->ShowModal() != mrOk) return nullptr;
  return form->GetConversionSettings();
}

TFormNewConversion::TFormNewConversion(TComponent* owner, TAVProfileList& profiles,
                                       const TAVConfiguration& configuration)
    : TForm(owner),
      profiles_(profiles),
      configuration_(configuration),
      options_(std::make_unique<TAVConvertOptions>()),
      maxRecordingTime_(TAVConvertOptions::kNoRecordingLimit) {
  SetCaption("转换向导");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  // CreateFilterPage reads ClientWidth(), so the size is set before CreateControls; the filter
  // list then spans 900 - 16 = 884.
  SetClientSize(kSettingsWidth + kPreviewWidth, 430);
  // The probe of a chosen source needs the media libraries.
  LoadAVLibraries();
  // options_ starts with no recording limit, and maxRecordingTime_ is also the limit used by every
  // later time-range check.
  options_->SetRecordingTime(maxRecordingTime_);
  CreateControls();
  FillCategories();
  SetActiveControl(edtSource_);
  // Runs the timer's check once so that Next and Finish have their state before the first tick.
  UpdateTimer(nullptr);
  // Sets the edit action's state once before the form is shown; after that the action's OnUpdate
  // keeps it current.
  actEditProfileUpdate(actEditProfile_);
}

TFormNewConversion::~TFormNewConversion() = default;

void TFormNewConversion::CreateControls() {
  wizNewConversion_ = new TWizard(this);
  wizNewConversion_->SetParent(this);
  wizNewConversion_->SetAlign(TAlign::alClient);
  wizNewConversion_->ButtonBack()->SetCaption("< 返回");
  wizNewConversion_->ButtonNext()->SetCaption("更多设置");
  wizNewConversion_->ButtonFinish()->SetCaption("开始转换(&s)");
  wizNewConversion_->ButtonFinish()->SetModalResult(mrOk);
  wizNewConversion_->ButtonCancel()->SetCaption("放弃");
  wizNewConversion_->ButtonCancel()->SetModalResult(mrCancel);

  pgSettings_ = new TWizardPage(this);
  pgSettings_->SetWizard(wizNewConversion_);
  pgSettings_->SetTitle("转换向导：先“输入文件” 再选择 “输出配置” 最后点 “开始转换”");
  pgSettings_->SetVisibleButtons(bkNext | bkFinish | bkCancel);
  // Filters reach the conversion only when it is started from their page.
  pgSettings_->OnFinishButtonClick = [this](TObject* sender, bool& stop) {
    // options_ persists across Finish clicks, so this clears any chain set by an earlier, stopped
    // Finish on the filter page.
    options_->FilterOptions().SetVideoFilters("");
    FinishClick(sender, stop);
  };
  const int width = kSettingsWidth - 2 * kMargin;

  pgcSource_ = new TPageControl(this);
  pgcSource_->SetParent(pgSettings_);
  pgcSource_->SetBounds(kMargin, kMargin, width, kSourceHeight);
  tsVideo_ = new TTabSheet(this);
  tsVideo_->SetPageControl(pgcSource_);
  tsVideo_->SetCaption("视频文件");
  pgcSource_->SetActivePage(tsVideo_);
  AddRowLabel(tsVideo_, kMargin, 6, "输入文件:");
  edtSource_ = new TFileNameEdit(this);
  edtSource_->SetParent(tsVideo_);
  edtSource_->SetBounds(kFieldLeft - 4, 6, width - kFieldLeft - 4, kRowHeight);
  edtSource_->SetReadOnly(true);  // chosen in the open dialog only
  edtSource_->SetFilter(kSourceFilter);
  // SourceChosen may refuse the name chosen in the dialog by clearing accept.
  edtSource_->OnAfterDialog = [this](TObject* sender, std::string& name, bool& accept) {
    SourceChosen(sender, name, accept);
  };
  edtSource_->OnChange = [this](TObject* sender) { SourceChange(sender); };

  tsDvd_ = new TTabSheet(this);
  tsDvd_->SetPageControl(pgcSource_);
  tsDvd_->SetCaption("DVD");
  dvd_ = std::make_unique<TDvdSourcePage>(this, tsDvd_, kMargin, kFieldLeft - 4, width - 12);
  // Stopping the preview releases its stream on the old disc before the page rescans.
  dvd_->OnScanStart = [this] { FramePreview_->StopVideo(); };
  dvd_->OnSourceChange = [this] {
    UpdatePreview();
    SuggestTargetPath();
  };
  // The preview shows the source of the page shown.
  pgcSource_->OnChange = [this](TObject*) { UpdatePreview(); };
  // A title change is not left half done.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    if (dvd_->Scanning()) canClose = false;
  };

  // Rows start 12 below the source tabs: 8 + 92 + 12 = 112.
  int top = kMargin + kSourceHeight + 12;
  AddRowLabel(pgSettings_, kMargin, top, "输出配置:");
  cbbCategory_ = new TComboBox(this);
  cbbCategory_->SetParent(pgSettings_);
  cbbCategory_->SetStyle(TComboBoxStyle::csDropDownList);
  cbbCategory_->SetDropDownCount(21);
  cbbCategory_->SetBounds(kFieldLeft + 4, top, 150, kRowHeight);
  cbbCategory_->OnChange = [this](TObject* sender) { CategoryChange(sender); };
  cbbProfile_ = new TComboBox(this);
  cbbProfile_->SetParent(pgSettings_);
  cbbProfile_->SetStyle(TComboBoxStyle::csDropDownList);
  cbbProfile_->SetDropDownCount(16);
  cbbProfile_->SetShowHint(true);
  // With width 544, the profile box gets 544 - 80 - 154 - 64 - 6 = 240 starting at x 242. It ends
  // at 482, 6 short of the edit button at 8 + 544 - 64 = 488.
  cbbProfile_->SetBounds(kFieldLeft + 162, top, width - kFieldLeft - 154 - kEditButtonWidth - 6, kRowHeight);
  cbbProfile_->OnChange = [this](TObject* sender) { ProfileChange(sender); };
  actlstWizard_ = new TActionList(this);
  actEditProfile_ = new TAction(this);
  actEditProfile_->SetName("actEditProfile");
  actEditProfile_->SetCaption(kEditProfileCaption);
  actEditProfile_->SetActionList(actlstWizard_);
  actEditProfile_->OnExecute = [this](TObject* sender) { actEditProfileExecute(sender); };
  actEditProfile_->OnUpdate = [this](TObject* sender) { actEditProfileUpdate(sender); };
  btnEditProfile_ = new TButton(this);
  btnEditProfile_->SetName("btnEditProfile");
  btnEditProfile_->SetParent(pgSettings_);
  btnEditProfile_->SetBounds(kMargin + width - kEditButtonWidth, top - 1, kEditButtonWidth, kRowHeight + 2);
  btnEditProfile_->SetAction(actEditProfile_);

  top += kRowHeight + 10;
  AddRowLabel(pgSettings_, kMargin, top, "保存路径:");
  // The wizard offers no choice of category: the picker is made but put on
  // no page, and gives the output folder and category 0 (the root).
  FCategoryEdit = new TVirtualTreeEdit(this);
  FCategoryEdit->SetCategoryPath(configuration_.OutputFolder());
  FCategoryEdit->SetCategoryId(0);
  // Any change to the category path or id moves the current target file into that folder.
  FCategoryEdit->OnChange = [this](TObject*) { PutInCategoryFolder(); };
  edtSavePath_ = new TFileNameEdit(this);
  edtSavePath_->SetParent(pgSettings_);
  // Not read-only, so the target may be typed; a typed target is checked only at Finish.
  edtSavePath_->SetBounds(kFieldLeft + 4, top, width - kFieldLeft + 4, kRowHeight);
  edtSavePath_->SetAutoComplete(true);

  top += kRowHeight + 12;
  frameVideoInfoDst_ = new TFrameVideoInfo(this);
  frameVideoInfoDst_->SetParent(pgSettings_);
  frameVideoInfoDst_->SetBounds(kMargin, top, width, 120);

  FramePreview_ = new TFramePreview(this);
  FramePreview_->SetParent(pgSettings_);
  // The preview fills the right column from x 560, 332 wide and 316 high.
  FramePreview_->SetBounds(kSettingsWidth, kMargin, kPreviewWidth - kMargin, 316);
  FramePreview_->TitleLabel()->SetCaption("   预览窗口");
  FramePreview_->StartLabel()->SetCaption("   起点[0:0:0]  ");
  FramePreview_->EndLabel()->SetCaption("  终点[0:0:0]");
  FramePreview_->SetStartAction()->SetHint("设置开始点");
  FramePreview_->SetEndAction()->SetHint("设置结束点");

  CreateFilterPage();

  tmrUpdate_ = new TTimer(this);
  tmrUpdate_->SetInterval(kUpdateInterval);
  // Each tick runs UpdateTimer, which alone keeps Next and Finish in step with the fields.
  tmrUpdate_->OnTimer = [this](TObject* sender) { UpdateTimer(sender); };
}

// The filter page: a tool bar to add, edit and remove filters, their list,
// and the place of the preview.
void TFormNewConversion::CreateFilterPage() {
  pgFilter_ = new TWizardPage(this);
  pgFilter_->SetName("pgFilter");
  pgFilter_->SetWizard(wizNewConversion_);
  pgFilter_->SetTitle("高级设置");
  pgFilter_->SetVisibleButtons(bkBack | bkFinish | bkCancel);
  // Finish on this page builds the chain from filters_ before the shared checks in FinishClick.
  pgFilter_->OnFinishButtonClick = [this](TObject* sender, bool& stop) {
    options_->FilterOptions().SetVideoFilters(BuildFilterChain());
    FinishClick(sender, stop);
  };
  // Unlike the settings page, this page uses the full client width: 900 - 16 = 884.
  const int width = ClientWidth() - 2 * kMargin;

  actlstFilters_ = new TActionList(this);
  // Each action is enabled only while a list item is selected. The hint defaults to "Edit Filter",
  // and the delete action overrides it below.
  const auto action = [this](const char* name, const char* caption, std::function<void()> run) {
    auto* made = new TAction(this);
    made->SetName(name);
    made->SetCaption(caption);
    made->SetHint("Edit Filter");
    made->SetActionList(actlstFilters_);
    made->OnExecute = [run](TObject*) { run(); };
    made->OnUpdate = [this, made](TObject*) { made->SetEnabled(lstFilters_->ItemIndex() >= 0); };
    return made;
  };
  actEditFilter_ = action("actEditFilter", "Edit Filter", [this] { EditFilter(); });
  actDelFilter_ = action("actDelFilter", "Delete Filter", [this] { DeleteFilter(); });
  actDelFilter_->SetHint("Delete Filter");

  pmFilters_ = new TPopupMenu(this);
  pmFilters_->SetName("pmFilters");
  struct Entry {
    const char* caption;
    std::function<std::unique_ptr<TAVFilter>()> make;
  };
  const Entry entries[] = {
      {"New Standard Filters", [] { return std::make_unique<TVideoStdFilter>(); }},
      {"New Logo Filter", [] { return std::make_unique<TLogoFilter>(); }},
      {"New Overlay Text Filter", [] { return std::make_unique<TOverlayTextFilter>(); }},
      {"New Subtitle Filter", [] { return std::make_unique<TSubtitleFilter>(); }},
  };
  // Each menu item makes a fresh filter of its kind on every click and hands it to AddFilter.
  for (const Entry& entry : entries) {
    auto* item = new TMenuItem(this);
    item->SetCaption(entry.caption);
    item->OnClick = [this, make = entry.make](TObject*) { AddFilter(make()); };
    pmFilters_->Items().Add(item);
  }

  tbFilters_ = new TToolBar(this);
  tbFilters_->SetName("tbFilters");
  tbFilters_->SetParent(pgFilter_);
  tbFilters_->SetShowCaptions(true);
  tbFilters_->SetList(true);
  tbFilters_->SetFlat(true);
  tbFilters_->SetButtonHeight(24);
  tbFilters_->SetButtonWidth(96);
  tbFilters_->SetBounds(kMargin, kMargin, width, 28);
  auto* newFilter = new TToolButton(this);
  newFilter->SetStyle(TToolButtonStyle::tbsDropDown);
  newFilter->SetCaption("New Filter");
  newFilter->SetDropdownMenu(pmFilters_);
  newFilter->OnClick = [newFilter](TObject*) { newFilter->CheckMenuDropdown(); };
  newFilter->SetParent(tbFilters_);
  for (TAction* linked : {actEditFilter_, actDelFilter_}) {
    auto* button = new TToolButton(this);
    button->SetAction(linked);
    button->SetShowHint(true);
    button->SetParent(tbFilters_);
  }

  const int top = kMargin + 32;
  lstFilters_ = new TImageListBox(this);
  lstFilters_->SetName("lstFilters");
  lstFilters_->SetParent(pgFilter_);
  lstFilters_->SetBounds(kMargin, top, width, 280);
  // A double click edits only when an item is selected.
  lstFilters_->OnDblClick = [this](TObject*) {
    if (lstFilters_->ItemIndex() >= 0) EditFilter();
  };
}

// The filter first runs its own new-filter dialog; if that dialog is cancelled, the filter is
// dropped with its unique_ptr. Otherwise the list item and the filters_ entry are appended
// together, so index i names the same filter in both, and the new item is selected.
bool TFormNewConversion::AddFilter(std::unique_ptr<TAVFilter> filter) {
  if (!filter->ExecuteNew()) return false;
  lstFilters_->AddItem(filter->GetName(), -1);
  filters_.push_back(std::move(filter));
  lstFilters_->SetItemIndex(static_cast<int>(filters_.size()) - 1);
  return true;
}

void TFormNewConversion::EditFilter() {
  const int index = lstFilters_->ItemIndex();
  // Checked against both the selection and FilterCount before the filter's own edit dialog runs.
  if (index >= 0 && index < FilterCount()) Filter(index).ExecuteEdit();
}

void TFormNewConversion::DeleteFilter() {
  const int index = lstFilters_->ItemIndex();
  if (index < 0 || index >= FilterCount()) return;
  // Both sides lose the same index, so the list and filters_ stay parallel.
  lstFilters_->Items().Delete(index);
  filters_.erase(filters_.begin() + index);
}

std::string TFormNewConversion::BuildFilterChain() const {
  // Filters are handed over in the order of filters_, which is the order of the list.
  std::vector<const TAVFilter*> filters;
  for (const auto& filter : filters_) filters.push_back(filter.get());
  return lv::BuildFilterChain(filters);
}

// Selects the first category and lists its profiles; with no categories, the profile box is left
// as it was.
void TFormNewConversion::FillCategories() {
  const TStrings& categories = profiles_.Categories();
  cbbCategory_->Items().Clear();
  for (int i = 0; i < categories.Count(); ++i) cbbCategory_->Items().Add(categories[i]);
  if (cbbCategory_->Items().Count() > 0) {
    cbbCategory_->SetItemIndex(0);
    CategoryChange(cbbCategory_);
  }
}

void TFormNewConversion::CategoryChange(TObject*) {
  cbbProfile_->Items().Clear();
  // shownProfiles_ is rebuilt alongside the box, so item i is shownProfiles_[i]. The entries point
  // into profiles_, which is why they are dropped while the profile editor runs.
  shownProfiles_.clear();
  const int index = cbbCategory_->ItemIndex();
  if (index < 0) return;
  const std::string category = cbbCategory_->Items().Strings(index);
  for (int i = 0; i < profiles_.Count(); ++i) {
    TAVProfile& profile = profiles_.Profile(i);
    // The match ignores case, so a profile filed under "mp4" shows under "MP4".
    if (!SameText(profile.Category(), category)) continue;
    cbbProfile_->Items().Add(profile.Description());
    shownProfiles_.push_back(&profile);
  }
  if (!shownProfiles_.empty()) {
    cbbProfile_->SetItemIndex(0);
    ProfileChange(cbbProfile_);
    return;
  }
  // No profile: nothing of the one chosen before stays on show.
  frameVideoInfoDst_->ClearVideoInfo();
  frameVideoInfoDst_->ClearAudioInfo();
  cbbProfile_->SetHint("");
}

TAVProfile* TFormNewConversion::CurrentProfile() const {
  const int index = cbbProfile_->ItemIndex();
  // nullptr when nothing is selected or when shownProfiles_ is shorter than the box, as while the
  // editor runs.
  if (index < 0 || index >= static_cast<int>(shownProfiles_.size())) return nullptr;
  return shownProfiles_[static_cast<size_t>(index)];
}

void TFormNewConversion::ProfileChange(TObject*) {
  // Video info is cleared first because only a profile that is also a TAVCustomVideoProfile
  // refills it; audio info is written for every TAVCustomAudioProfile.
  frameVideoInfoDst_->ClearVideoInfo();
  TAVProfile* profile = CurrentProfile();
  if (profile == nullptr) return;
  cbbProfile_->SetHint(profile->Description());
  if (const auto* audio = dynamic_cast<const TAVCustomAudioProfile*>(profile)) {
    frameVideoInfoDst_->SetAudioInfo(AudioEncoderName(*audio), audio->SampleRate(), audio->AudioBitrate(),
                                     static_cast<int>(audio->AudioChannels()));
    if (const auto* video = dynamic_cast<const TAVCustomVideoProfile*>(profile))
      frameVideoInfoDst_->SetVideoInfo(VideoEncoderName(*video), video->FrameWidth(), video->VideoBitrate(),
                                       FrameRateValue(*video), video->FrameHeight());
  }
  // An existing target keeps its folder and name and takes the profile's extension:
  // "D:\Out\clip.avi" becomes "D:\Out\clip.mp4" for an extension of ".mp4". An empty target stays
  // empty.
  if (!Trim(TargetFile()).empty()) edtSavePath_->SetText(ChangeFileExt(TargetFile(), profile->Extension()));
  AvoidSourceAsTarget();
}

void TFormNewConversion::actEditProfileUpdate(TObject*) {
  // Enabled only when an editor handler is set and the chosen profile is a TAVCustomAudioProfile
  // or derives from it.
  actEditProfile_->SetEnabled(EditProfile && dynamic_cast<TAVCustomAudioProfile*>(CurrentProfile()) != nullptr);
}

// The editor may delete or replace any profile, the chosen one too, and may
// hand back another profile than it was given, or none. While it is open the
// wizard holds no profile (its updates run in the editor's modal loop), and
// afterwards it fills its lists again.
void TFormNewConversion::actEditProfileExecute(TObject*) {
  TAVProfile* profile = CurrentProfile();
  if (!EditProfile || profile == nullptr) return;
  // From here until CategoryChange refills the list, CurrentProfile() returns nullptr.
  shownProfiles_.clear();
  try {
    EditProfile(this, profile);
  } catch (...) {
    // On failure the lists are refilled before the exception goes on, so the wizard is not left
    // with an empty shownProfiles_.
    CategoryChange(cbbCategory_);
    throw;
  }
  // profile may now name another profile or be nullptr; when its category is found in the box,
  // that category is selected.
  if (profile != nullptr) {
    for (int i = 0; i < cbbCategory_->Items().Count(); ++i)
      if (SameText(cbbCategory_->Items().Strings(i), profile->Category())) {
        cbbCategory_->SetItemIndex(i);
        break;
      }
  }
  CategoryChange(cbbCategory_);
  // If the profile is not among those refilled, the first profile selected by CategoryChange stays
  // chosen.
  const auto shown = std::find(shownProfiles_.begin(), shownProfiles_.end(), profile);
  if (profile != nullptr && shown != shownProfiles_.end()) {
    cbbProfile_->SetItemIndex(static_cast<int>(shown - shownProfiles_.begin()));
    ProfileChange(cbbProfile_);
  }
  actEditProfileUpdate(actEditProfile_);
}

std::string TFormNewConversion::SourceFile() const { return edtSource_->FileName(); }

void TFormNewConversion::SetSourceFile(const std::string& fileName) {
  edtSource_->SetFileName(fileName);
  // The edit tells its changes only once its window exists.
  if (!edtSource_->HandleAllocated()) SourceChange(edtSource_);
}

std::string TFormNewConversion::TargetFile() const { return edtSavePath_->FileName(); }

// The open dialog was confirmed with name: a file the media libraries cannot
// read, or one without video and audio, is refused.
void TFormNewConversion::SourceChosen(TObject*, std::string& name, bool& accept) {
  bool supported = false;
  try {
    TAVProbe probe;
    probe.SetFileName(name);
    probe.SetActive(true);
    // Requires that the probe is active after SetActive(true) and that the file has at least one
    // video or audio stream.
    supported = probe.Active() && (probe.HasVideo() || probe.HasAudio());
    probe.SetActive(false);
  } catch (const EAVError&) {
    supported = false;
  }
  if (!supported) {
    ErrorBox(kUnsupportedFormat);
    accept = false;
  }
}

void TFormNewConversion::SourceChange(TObject*) {
  UpdatePreview();
  SuggestTargetPath();
}

// A DVD title plays from a stream of its own: the conversion's is made when
// the wizard finishes, and the preview's filter keeps this one until it has
// closed it.
void TFormNewConversion::UpdatePreview() {
  // A missing file or an incomplete DVD choice stops the preview rather than leaving the old
  // source playing.
  if (!IsSourceValid()) {
    FramePreview_->StopVideo();
    return;
  }
  if (!OnDvdPage()) {
    FramePreview_->OpenVideoFile(SourceFile());
    return;
  }
  // The old title's stream goes before the new one is opened.
  FramePreview_->StopVideo();
  std::shared_ptr<TStreamSource> source;
  try {
    // On failure the preview stays stopped, and the earlier title is not reopened.
    source = dvd_->OpenSeparateSource();
  } catch (const EAVError&) {
    ErrorBox(TDvdSourcePage::kCanNotOpenDvd);
    return;
  }
  // The name is read before source is moved into the call, because the order in which arguments
  // are evaluated is unspecified.
  const std::string name = source->Name();
  FramePreview_->OpenVideoFile(name, std::move(source));
}

// Marked points of the preview (whole seconds) give the range.
void TFormNewConversion::TakePreviewRange() {
  const int start = FramePreview_->SelectionStartSeconds(), end = FramePreview_->SelectionEndSeconds();
  // Both values 0 means no points were marked, so the range set before is kept. Marks at 12 and 95
  // become the range 12 to 95 seconds.
  if (start > 0 || end > 0) SetTimeRange(start, end);
}

bool TFormNewConversion::OnDvdPage() const { return pgcSource_->ActivePage() == tsDvd_; }

bool TFormNewConversion::IsSourceValid() const {
  // The tab on show decides which source counts, so switching tabs can change readiness without
  // any field changing.
  return OnDvdPage() ? dvd_->IsSourceValid() : FileExists(SourceFile());
}

void TFormNewConversion::SuggestTargetPath() {
  const TAVProfile* profile = CurrentProfile();
  const std::string extension = profile != nullptr ? profile->Extension() : std::string();
  // On the file tab with an existing file, the target is the source path with the profile's
  // extension, or the path unchanged when there is no profile. On the DVD tab with a title, it is
  // SuggestedName plus the extension: label "DISC" and title 2 give "DISC_2.mp4". Otherwise the
  // text is left as it is.
  if (!OnDvdPage() && FileExists(SourceFile()))
    edtSavePath_->SetText(profile != nullptr ? ChangeFileExt(SourceFile(), extension) : SourceFile());
  else if (OnDvdPage() && dvd_->CurrentTitle() != nullptr)
    edtSavePath_->SetText(dvd_->SuggestedName() + extension);
  // Every proposal is then moved into the output folder.
  PutInCategoryFolder();
}

// The target keeps its file name and goes into the category's folder, the
// output folder.
void TFormNewConversion::PutInCategoryFolder() {
  // Folder "D:\Out" and target "C:\v\clip.mp4" give "D:\Out\clip.mp4"; an empty folder leaves the
  // bare file name.
  const std::string name = ExtractFileName(TargetFile());
  if (name.empty()) return;
  std::string folder = FCategoryEdit->CategoryPath();
  // A backslash is added only when the folder does not already end in a delimiter.
  if (!folder.empty() && !IsPathDelimiter(folder.back())) folder += '\\';
  edtSavePath_->SetText(folder + name);
  AvoidSourceAsTarget();
}

bool TFormNewConversion::TargetIsSource() const {
  // Only the file tab can collide, because a DVD source is not compared as a file path.
  return !OnDvdPage() && !Trim(TargetFile()).empty() && SameFile(TargetFile(), SourceFile());
}

// A source that already lies in the output folder, converted by a profile
// that keeps its extension, would be proposed as its own target: the
// conversion refuses to write over its source, so another name is proposed
// ("name_1.avi").
void TFormNewConversion::AvoidSourceAsTarget() {
  if (!TargetIsSource()) return;
  const std::string target = TargetFile();
  const std::string name = ExtractFileName(target);
  const size_t dot = name.rfind('.');
  // For the target "D:\Out\clip.avi", name is "clip.avi" and dot is 4, so stemEnd = 15 - 8 + 4 =
  // 11, giving "D:\Out\clip_1.avi". A name with no dot, or only a leading one such as ".avi", gets
  // "_1" at its end. The new name is not tested again.
  const size_t stemEnd = target.size() - name.size() + (dot == std::string::npos || dot == 0 ? name.size() : dot);
  edtSavePath_->SetText(target.substr(0, stemEnd) + "_1" + target.substr(stemEnd));
}

bool TFormNewConversion::IsReady() const {
  // Ready means a valid source, a non-blank target and a chosen profile; the time range and the
  // DVD stream are checked only at Finish.
  return IsSourceValid() && !Trim(TargetFile()).empty() && CurrentProfile() != nullptr;
}

// Next and Finish on the settings page are enabled or disabled together.
void TFormNewConversion::UpdateTimer(TObject*) { pgSettings_->EnableButtons(bkNext | bkFinish, IsReady()); }

void TFormNewConversion::SetTimeRange(double startSeconds, double endSeconds) {
  // Stored unchecked; FinishClick and GetConversionSettings validate the values through
  // lv::SetTimeRange.
  selectionStart_ = startSeconds;
  selectionEnd_ = endSeconds;
}

void TFormNewConversion::FinishClick(TObject*, bool& stop) {
  // The preview's marked points are taken first so that the checks below see them.
  TakePreviewRange();
  if (!IsReady()) {
    // Setting stop keeps the wizard open on its page.
    stop = true;
    return;
  }
  // A target typed as the source itself.
  if (TargetIsSource()) {
    ErrorBox(kTargetIsSource);
    stop = true;
    return;
  }
  try {
    // The check runs on a throwaway options object, so a bad range leaves options_ untouched and
    // only its error text is shown.
    TAVConvertOptions check;
    lv::SetTimeRange(check, selectionStart_, selectionEnd_, maxRecordingTime_);
  } catch (const ETimeRangeError& error) {
    ErrorBox(error.what());
    stop = true;
    return;
  }
  // The title stream is opened now, while the wizard can still say why not.
  if (OnDvdPage()) {
    try {
      // The page keeps this stream and hands it to FillSettings as long as the DVD choice stays
      // the same.
      dvd_->GetSourceUrl();
    } catch (const EAVError&) {
      ErrorBox(TDvdSourcePage::kCanNotOpenDvd);
      stop = true;
      return;
    }
  }
  // Reached only when every check above has passed.
  ApplyProfileToConverter();
}

void TFormNewConversion::ApplyProfileToConverter() {
  TAVConvertOptions& options = *options_;
  // The input format and thread count are written before the profile writes its own options.
  options.SetInputFormat("");
  const int threads = configuration_.PerformanceOptions().ThreadCount();
  // A configured count of 0 or below means one thread per processor, for example 8 on an
  // eight-processor machine.
  options.SetThreadCount(threads > 0 ? threads : ProcessorCount());
  if (TAVProfile* profile = CurrentProfile()) profile->ApplyTo(options);
}

std::unique_ptr<TConversionSettings> TFormNewConversion::GetConversionSettings() {
  // The preview stops reading its source before the settings are built.
  FramePreview_->StopVideo();
  // Runs after ShowModal, so the marked points are read again into the same range that FinishClick
  // checked.
  TakePreviewRange();
  auto settings = std::make_unique<TConversionSettings>();
  if (OnDvdPage()) {
    // The DVD page writes the source, its type and the DVD fields itself, sharing the stream
    // opened at Finish.
    dvd_->FillSettings(*settings);
  } else {
    settings->SetSourceFile(SourceFile());
    settings->SetSourceType(stFile);
  }
  settings->SetTargetFile(TargetFile());
  // The profile is recorded by its description.
  if (const TAVProfile* profile = CurrentProfile()) settings->SetProfile(profile->Description());
  // The id set on the picker at construction, 0.
  settings->SetCategoryId(FCategoryEdit->CategoryId());
  // Applied to options_ for real now, with the same values that passed the check in FinishClick.
  lv::SetTimeRange(*options_, selectionStart_, selectionEnd_, maxRecordingTime_);
  settings->SetConvertOptions(*options_);
  return settings;
}

}  // namespace lv
