// The new-conversion wizard: the user picks a source file, an output profile
// (a category first, then a profile of it) and a target file, and gets one
// TConversionSettings whose option set the profile has filled.
//
//   std::unique_ptr<TConversionSettings> settings =
//       ExecuteNewConversionWizard(mainForm, droppedFile, dataModule.ProfileList(), AVConfiguration());
//   if (settings) ... start a task with it ...
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"

namespace lv {

class TAVConfiguration;
class TAVConvertOptions;
class TAVProfile;
class TAVProfileList;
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
class TWizard;
class TWizardPage;

// Creates the wizard, puts fileName (may be "") in as the source without
// probing it (a file dropped on the task list: an unsupported one fails
// later, in its conversion), shows the wizard modally and frees it. Returns
// the settings when the user started the conversion, nullptr when he gave
// up. The profiles come from profiles; the target folder and the thread
// count from configuration. Throws EAVError when the media libraries cannot
// be loaded.
std::unique_ptr<TConversionSettings> ExecuteNewConversionWizard(TComponent* owner, const std::string& fileName,
                                                                TAVProfileList& profiles,
                                                                const TAVConfiguration& configuration);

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
  TComboBox* CategoryBox() const { return cbbCategory_; }
  TComboBox* ProfileBox() const { return cbbProfile_; }
  TPageControl* SourcePages() const { return pgcSource_; }
  TTabSheet* DvdSheet() const { return tsDvd_; }
  TDvdSourcePage* DvdPage() const { return dvd_.get(); }
  TFrameVideoInfo* VideoInfo() const { return frameVideoInfoDst_; }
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
  bool IsSourceValid() const;
  bool OnDvdPage() const;
  void UpdateTimer(TObject* sender);
  void FinishClick(TObject* sender, bool& stop);
  void ApplyProfileToConverter();

  TAVProfileList& profiles_;
  const TAVConfiguration& configuration_;
  // The option set that the profile, the thread count and the time range
  // fill, copied into the settings at the end.
  std::unique_ptr<TAVConvertOptions> options_;
  int64_t maxRecordingTime_;
  // Where targets go, and the category of the task (0: the root).
  std::string categoryPath_;
  int categoryId_ = 0;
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
  TFileNameEdit* edtSavePath_ = nullptr;
  TFrameVideoInfo* frameVideoInfoDst_ = nullptr;
  TFramePreview* FramePreview_ = nullptr;
  TTimer* tmrUpdate_ = nullptr;
};

}  // namespace lv
