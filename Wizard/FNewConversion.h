// The new-conversion wizard: the user picks a source file, an output profile
// (a category first, then a profile of it) and a target file, which goes into
// the configured output folder, and gets one TConversionSettings whose option
// set the profile has filled. The task belongs to category 0, so that it ends
// under the root category.
//
//   std::unique_ptr<TConversionSettings> settings =
//       ExecuteNewConversionWizard(mainForm, droppedFile, dataModule.ProfileList(), AVConfiguration());
//   if (settings) ... start a task with it ...
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"

namespace lv {

class TAVConfiguration;
class TAVFilter;
class TAction;
class TActionList;
class TImageListBox;
class TPanel;
class TPopupMenu;
class TToolBar;
class TAVConvertOptions;
class TAVProfile;
class TAVProfileList;
class TAction;
class TActionList;
class TButton;
class TComboBox;
class TConversionSettings;
class TDvdSourcePage;
class TFileNameEdit;
class TFramePreview;
class TFrameVideoInfo;
class TLabel;
class TPageControl;
class TTabSheet;
class TTimer;
class TVirtualTreeEdit;
class TWizard;
class TWizardPage;

// Creates the wizard, puts fileName (may be "") in as the source without
// probing it (a file dropped on the task list: an unsupported one fails
// later, in its conversion), shows the wizard modally and frees it. Returns
// the settings when the user started the conversion, nullptr when he gave
// up. The profiles come from profiles; the target folder and the thread
// count from configuration; editProfile runs the profile editor (none: the
// edit button stays disabled). Throws EAVError when the media libraries
// cannot be loaded.
using TEditProfileEvent = std::function<void(TComponent* owner, TAVProfile*& profile)>;
std::unique_ptr<TConversionSettings> ExecuteNewConversionWizard(TComponent* owner, const std::string& fileName,
                                                                TAVProfileList& profiles,
                                                                const TAVConfiguration& configuration,
                                                                TEditProfileEvent editProfile = {});

class TFormNewConversion : public TForm {
public:
  static constexpr unsigned kUpdateInterval = 300;

  TFormNewConversion(TComponent* owner, TAVProfileList& profiles, const TAVConfiguration& configuration);
  ~TFormNewConversion() override;
  LV_CLASS(TFormNewConversion, TForm)

  // The source; setting it suggests the target (no probe).
  std::string SourceFile() const;
  void SetSourceFile(const std::string& fileName);
  std::string TargetFile() const;
  // The profile of the selected entry of the profile list; nullptr when none.
  TAVProfile* CurrentProfile() const;

  // The part of the source to convert, in seconds; an end of 0 or less
  // converts to the end of the source. The points the user marks in the
  // preview replace it when the wizard finishes.
  void SetTimeRange(double startSeconds, double endSeconds);

  // Runs the profile editor on the given profile and hands back in it the
  // profile current when the editor closed (nullptr for none).
  TEditProfileEvent EditProfile;

  // Source, target and profile are given: the wizard may finish.
  bool IsReady() const;
  // The settings of the finished wizard (the caller owns them). Throws
  // ETimeRangeError when the time range ends before it starts.
  std::unique_ptr<TConversionSettings> GetConversionSettings();

  // The controls, for the program's tests.
  TWizard* Wizard() const { return wizNewConversion_; }
  TWizardPage* SettingsPage() const { return pgSettings_; }
  TFileNameEdit* SourceEdit() const { return edtSource_; }
  TFileNameEdit* SavePathEdit() const { return edtSavePath_; }
  TVirtualTreeEdit* CategoryEdit() const { return FCategoryEdit; }
  TComboBox* CategoryBox() const { return cbbCategory_; }
  TComboBox* ProfileBox() const { return cbbProfile_; }
  TButton* EditProfileButton() const { return btnEditProfile_; }
  TAction* EditProfileAction() const { return actEditProfile_; }
  TPageControl* SourcePages() const { return pgcSource_; }
  TTabSheet* DvdSheet() const { return tsDvd_; }
  TDvdSourcePage* DvdPage() const { return dvd_.get(); }
  TFrameVideoInfo* VideoInfo() const { return frameVideoInfoDst_; }
  TWizardPage* FilterPage() const { return pgFilter_; }
  TImageListBox* FilterList() const { return lstFilters_; }
  TPopupMenu* NewFilterMenu() const { return pmFilters_; }
  TAction* EditFilterAction() const { return actEditFilter_; }
  TAction* DeleteFilterAction() const { return actDelFilter_; }

  // The filters of the filter page, in list order.
  int FilterCount() const { return static_cast<int>(filters_.size()); }
  TAVFilter& Filter(int index) const { return *filters_.at(static_cast<size_t>(index)); }
  // Runs filter's dialog; on OK appends it to the list.
  bool AddFilter(std::unique_ptr<TAVFilter> filter);
  // The filters' texts joined as the conversion's VideoFilters.
  std::string BuildFilterChain() const;
  TFramePreview* Preview() const { return FramePreview_; }

private:
  void CreateControls();
  void FillCategories();
  void CategoryChange(TObject* sender);
  void ProfileChange(TObject* sender);
  void SourceChange(TObject* sender);
  void SourceChosen(TObject* sender, std::string& name, bool& accept);
  void SuggestTargetPath();
  void UpdatePreview();
  void TakePreviewRange();
  void PutInCategoryFolder();
  // The file page's target names the source file itself.
  bool TargetIsSource() const;
  void AvoidSourceAsTarget();
  bool IsSourceValid() const;
  bool OnDvdPage() const;
  void UpdateTimer(TObject* sender);
  void FinishClick(TObject* sender, bool& stop);
  void ApplyProfileToConverter();
  void actEditProfileExecute(TObject* sender);
  void actEditProfileUpdate(TObject* sender);
  void CreateFilterPage();
  void EditFilter();
  void DeleteFilter();

  TAVProfileList& profiles_;
  const TAVConfiguration& configuration_;
  // The option set that the profile, the thread count and the time range
  // fill, copied into the settings at the end.
  std::unique_ptr<TAVConvertOptions> options_;
  int64_t maxRecordingTime_;
  double selectionStart_ = 0, selectionEnd_ = 0;
  // The profiles of the entries of the profile box.
  std::vector<TAVProfile*> shownProfiles_;

  TWizard* wizNewConversion_ = nullptr;
  TWizardPage* pgSettings_ = nullptr;
  TPageControl* pgcSource_ = nullptr;
  TTabSheet* tsVideo_ = nullptr;
  TFileNameEdit* edtSource_ = nullptr;
  TTabSheet* tsDvd_ = nullptr;
  std::unique_ptr<TDvdSourcePage> dvd_;
  TComboBox* cbbCategory_ = nullptr;
  TComboBox* cbbProfile_ = nullptr;
  TActionList* actlstWizard_ = nullptr;
  TAction* actEditProfile_ = nullptr;
  TButton* btnEditProfile_ = nullptr;
  TFileNameEdit* edtSavePath_ = nullptr;
  // On no page: gives the category of the task (0, the root) and the folder
  // targets go into (the output folder).
  TVirtualTreeEdit* FCategoryEdit = nullptr;
  TFrameVideoInfo* frameVideoInfoDst_ = nullptr;
  TFramePreview* FramePreview_ = nullptr;
  TTimer* tmrUpdate_ = nullptr;

  TWizardPage* pgFilter_ = nullptr;
  TToolBar* tbFilters_ = nullptr;
  TPopupMenu* pmFilters_ = nullptr;
  TActionList* actlstFilters_ = nullptr;
  TAction* actEditFilter_ = nullptr;
  TAction* actDelFilter_ = nullptr;
  TImageListBox* lstFilters_ = nullptr;
  // The objects of lstFilters_'s entries, in their order.
  std::vector<std::unique_ptr<TAVFilter>> filters_;
};

}  // namespace lv
