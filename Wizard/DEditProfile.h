// The profile editor "输出配置设置": the categories on the left, the profiles
// of the chosen category on the right above the property frame, and a tool
// bar to make a new audio or video profile, delete one, and save all custom
// profiles to "Profiles.ini" and close.
//
// Changes are written into the profile objects of the data module's list as
// they are made and live there for the rest of the run; only "保存并关闭"
// writes them to disk. The category "Images" is not offered. The built-in
// VCD, SVCD and DV targets are listed in their categories but cannot be
// edited or deleted: they are not custom profiles and are never saved.
// Main thread only.
#pragma once

#include <vector>

#include "ActnList.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "ImgList.h"

namespace lv {

class TAVProfile;
class TdmGlobal;
class TFrameProfile;

class TFormEditProfile : public TForm {
public:
  static constexpr char kDeleteQuestion[] = "Are you sure to delete the profile?";

  // images: the tool bar's pictures (the data module's tool-bar list), or
  // nullptr.
  TFormEditProfile(TComponent* owner, TdmGlobal& data, TCustomImageList* images);
  LV_CLASS(TFormEditProfile, TForm)

  TToolBar* tlbProfile;
  TListBox* lstCategory;
  TSplitter* splVert;
  TPanel* pnlProfile;
  TListBox* lstProfile;
  TSplitter* splHorz;
  TFrameProfile* FrameProfile;
  TActionList* actlstProfile;
  TAction* actNewMusic;
  TAction* actNewVideo;
  TAction* actDelProfile;
  TAction* actExit;

  // The profile shown; nullptr when none. Setting it selects its category
  // and its entry and shows it.
  TAVProfile* CurrentProfile() const { return currentProfile_; }
  void SetCurrentProfile(TAVProfile* profile);

  // Event handlers (public for tests).
  void lstCategoryClick(TObject* sender);
  void lstProfileClick(TObject* sender);
  void actNewMusicExecute(TObject* sender);
  void actNewVideoExecute(TObject* sender);
  void actDelProfileExecute(TObject* sender);
  void actDelProfileUpdate(TObject* sender);
  void actExitExecute(TObject* sender);

private:
  void CreateControls(TCustomImageList* images);
  void FrameDescriptionChange(TObject* sender);
  void AddNewProfile(TAVProfile& profile, const char* description);
  TAVProfile* SelectedProfile() const;

  TdmGlobal& data_;
  TAVProfile* currentProfile_ = nullptr;
  // The profiles of the entries of lstProfile.
  std::vector<TAVProfile*> shownProfiles_;
};

// Runs the editor on profile (may be nullptr) and hands back in it the
// profile current when the editor closed, nullptr when none is; never a
// profile that was deleted. True when the editor was closed with OK (it
// never is: "保存并关闭" saves and closes without OK).
bool ExecuteProfileEditor(TComponent* owner, TdmGlobal& data, TCustomImageList* images, TAVProfile*& profile);

}  // namespace lv
