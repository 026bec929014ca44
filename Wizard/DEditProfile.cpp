/*
 * Runs the profile editor on the data module's shared profile list. The constructor builds the
 * controls in code, lists every category except Images, and selects the first one. Choosing a
 * category refills lstProfile and shownProfiles_ together, so an entry's index is also its
 * profile's index in shownProfiles_. Choosing an entry shows its profile in the frame and makes it
 * current. New profiles go into the shared list under the chosen category. Only
 * TAVCustomAudioProfile objects or their subclasses can be deleted, and actExit saves the list
 * before closing.
 */
#include "DEditProfile.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "AVProfile.h"
#include "DataModule.h"
#include "FProfileFrame.h"
#include "ShellServices.h"

namespace lv {

namespace {

// Matched case-insensitively by SameText, so "images" is hidden as well.
constexpr char kHiddenCategory[] = "Images";

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  // The four-iterator std::equal returns false when the lengths differ, so a prefix never matches.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool IsCustom(const TAVProfile* profile) { return dynamic_cast<const TAVCustomAudioProfile*>(profile) != nullptr; }

}  // namespace

TFormEditProfile::TFormEditProfile(TComponent* owner, TdmGlobal& data, TCustomImageList* images)
    : TForm(owner), data_(data) {
  SetName("FormEditProfile");
  SetCaption("输出配置设置");
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poScreenCenter);
  SetClientSize(680, 470);
  Font().SetName("Tahoma");
  CreateControls(images);

  const TStrings& categories = data_.ProfileList().Categories();
  for (int i = 0; i < categories.Count(); ++i)
    if (!SameText(categories[i], kHiddenCategory)) lstCategory->Items().Add(categories[i]);
  if (lstCategory->Items().Count() > 0) {
    lstCategory->SetItemIndex(0);
    // The handler is called directly to fill the profile list for the first category.
    lstCategoryClick(lstCategory);
  }
  // Sets the delete action's state before any update cycle has run.
  actDelProfileUpdate(actDelProfile);
}

void TFormEditProfile::CreateControls(TCustomImageList* images) {
  actlstProfile = new TActionList(this);
  struct Entry {
    // A reference to the form's own member, so the loop below assigns actNewMusic and the other
    // actions.
    TAction*& action;
    const char* name;
    const char* caption;
    const char* hint;
    int image;
    void (TFormEditProfile::*execute)(TObject*);
  };
  const Entry entries[] = {
      {actNewMusic, "actNewMusic", "新建音频配置", "New Audio Profile", 7, &TFormEditProfile::actNewMusicExecute},
      {actNewVideo, "actNewVideo", "新建视频配置", "New Video Profile", 8, &TFormEditProfile::actNewVideoExecute},
      {actDelProfile, "actDelProfile", "删除配置", "Delete Profile", 3, &TFormEditProfile::actDelProfileExecute},
      {actExit, "actExit", "保存并关闭", "Save and Exit", 9, &TFormEditProfile::actExitExecute},
  };
  for (const Entry& entry : entries) {
    entry.action = new TAction(this);
    entry.action->SetName(entry.name);
    entry.action->SetCaption(entry.caption);
    entry.action->SetHint(entry.hint);
    entry.action->SetImageIndex(entry.image);
    entry.action->SetActionList(actlstProfile);
    // Copies the member-function pointer into the lambda; entries is a local array and is gone by
    // the time any action runs.
    auto execute = entry.execute;
    entry.action->OnExecute = [this, execute](TObject* sender) { (this->*execute)(sender); };
  }
  // Only the delete action is enabled and disabled on update; the other actions stay enabled.
  actDelProfile->OnUpdate = [this](TObject* sender) { actDelProfileUpdate(sender); };

  tlbProfile = new TToolBar(this);
  tlbProfile->SetName("tlbProfile");
  tlbProfile->SetParent(this);
  tlbProfile->SetShowCaptions(true);
  tlbProfile->SetImages(images);
  tlbProfile->SetButtonWidth(80);
  // Buttons and bar are taller when pictures are shown above the captions.
  tlbProfile->SetButtonHeight(images != nullptr ? 52 : 24);
  tlbProfile->SetHeight(images != nullptr ? 56 : 28);
  // The nullptr entry becomes a separator between delete and exit.
  for (TAction* action : {actNewMusic, actNewVideo, actDelProfile, static_cast<TAction*>(nullptr), actExit}) {
    auto* button = new TToolButton(this);
    if (action == nullptr) button->SetStyle(TToolButtonStyle::tbsSeparator);
    else button->SetAction(action);
    button->SetShowHint(true);
    button->SetParent(tlbProfile);
  }

  lstCategory = new TListBox(this);
  lstCategory->SetName("lstCategory");
  lstCategory->SetParent(this);
  lstCategory->SetAlign(TAlign::alLeft);
  lstCategory->SetWidth(150);
  lstCategory->OnClick = [this](TObject* sender) { lstCategoryClick(sender); };

  splVert = new TSplitter(this);
  splVert->SetName("splVert");
  splVert->SetAlign(TAlign::alLeft);
  // Placed past the 150-pixel category list so the splitter sits on the list's right edge.
  splVert->SetLeft(151);
  splVert->SetWidth(4);
  splVert->SetParent(this);

  pnlProfile = new TPanel(this);
  pnlProfile->SetParent(this);
  pnlProfile->SetAlign(TAlign::alClient);
  pnlProfile->SetBevelOuter(TBevelCut::bvNone);

  lstProfile = new TListBox(this);
  lstProfile->SetName("lstProfile");
  lstProfile->SetParent(pnlProfile);
  lstProfile->SetAlign(TAlign::alTop);
  lstProfile->SetHeight(150);
  lstProfile->OnClick = [this](TObject* sender) { lstProfileClick(sender); };

  splHorz = new TSplitter(this);
  splHorz->SetName("splHorz");
  splHorz->SetAlign(TAlign::alTop);
  splHorz->SetTop(151);
  splHorz->SetHeight(4);
  splHorz->SetParent(pnlProfile);

  FrameProfile = new TFrameProfile(this);
  FrameProfile->SetParent(pnlProfile);
  FrameProfile->SetAlign(TAlign::alClient);
  FrameProfile->OnDescriptionChange = [this](TObject* sender) { FrameDescriptionChange(sender); };
}

TAVProfile* TFormEditProfile::SelectedProfile() const {
  const int index = lstProfile->ItemIndex();
  // Any index outside shownProfiles_, including -1 for no selection, gives nullptr.
  return index >= 0 && index < static_cast<int>(shownProfiles_.size()) ? shownProfiles_[static_cast<size_t>(index)]
                                                                        : nullptr;
}

void TFormEditProfile::SetCurrentProfile(TAVProfile* profile) {
  if (profile == nullptr) return;
  // The exact match is tried first; the case-insensitive scan runs only when it fails.
  const int category = lstCategory->Items().IndexOf(profile->Category());
  int found = category;
  for (int i = 0; found < 0 && i < lstCategory->Items().Count(); ++i)
    if (SameText(lstCategory->Items().Strings(i), profile->Category())) found = i;
  if (found < 0) return;  // a profile of a category not offered
  lstCategory->SetItemIndex(found);
  // Refilling the list may make its first entry current, so currentProfile_ is set only afterwards
  // to the profile asked for.
  lstCategoryClick(lstCategory);
  currentProfile_ = profile;
  const auto shown = std::find(shownProfiles_.begin(), shownProfiles_.end(), profile);
  // A profile not in the shown list gives -1, and lstProfileClick then leaves the frame and
  // currentProfile_ as they are.
  lstProfile->SetItemIndex(shown != shownProfiles_.end() ? static_cast<int>(shown - shownProfiles_.begin()) : -1);
  lstProfileClick(lstProfile);
}

void TFormEditProfile::lstCategoryClick(TObject*) {
  lstProfile->Items().Clear();
  shownProfiles_.clear();
  const int index = lstCategory->ItemIndex();
  if (index < 0) return;
  const std::string category = lstCategory->Items().Strings(index);
  TAVProfileList& list = data_.ProfileList();
  for (int i = 0; i < list.Count(); ++i) {
    TAVProfile& profile = list.Profile(i);
    if (!SameText(profile.Category(), category)) continue;
    lstProfile->Items().Add(profile.Description());
    shownProfiles_.push_back(&profile);
  }
  // The first entry is selected only once some profile has been current; at start-up, with
  // currentProfile_ nullptr, the frame shows nothing.
  if (lstProfile->Items().Count() > 0 && currentProfile_ != nullptr) {
    lstProfile->SetItemIndex(0);
    lstProfileClick(lstProfile);
  } else {
    FrameProfile->ShowProfile(nullptr);
  }
}

void TFormEditProfile::lstProfileClick(TObject*) {
  TAVProfile* profile = SelectedProfile();
  // With no selection, the frame and the current profile are left unchanged.
  if (profile == nullptr) return;
  FrameProfile->ShowProfile(profile);
  currentProfile_ = profile;
}

void TFormEditProfile::FrameDescriptionChange(TObject*) {
  const int index = lstProfile->ItemIndex();
  // Renames the entry only while the frame shows the selected entry's profile, so an edit never
  // renames an unrelated row.
  if (index >= 0 && SelectedProfile() == FrameProfile->Profile())
    lstProfile->Items().SetStrings(index, FrameProfile->Profile()->Description());
}

void TFormEditProfile::AddNewProfile(TAVProfile& profile, const char* description) {
  profile.SetDescription(description);
  const int category = lstCategory->ItemIndex();
  // Uses the trimmed category name, or "" when no category is selected.
  profile.SetCategory(category >= 0 ? Trim(lstCategory->Items().Strings(category)) : std::string());
  shownProfiles_.push_back(&profile);
  // Add returns the new row's index; that row matches the profile just pushed onto shownProfiles_.
  lstProfile->SetItemIndex(lstProfile->Items().Add(profile.Description()));
  lstProfileClick(lstProfile);
  actDelProfileUpdate(actDelProfile);
}

void TFormEditProfile::actNewMusicExecute(TObject*) {
  AddNewProfile(data_.ProfileList().Add<TAVCustomAudioProfile>(), "New Audio Profile");
}

void TFormEditProfile::actNewVideoExecute(TObject*) {
  AddNewProfile(data_.ProfileList().Add<TAVCustomVideoProfile>(), "New Video Profile");
}

void TFormEditProfile::actDelProfileExecute(TObject*) {
  const int index = lstProfile->ItemIndex();
  TAVProfile* profile = SelectedProfile();
  // Profiles that are not custom are not deleted, even if the action is triggered.
  if (profile == nullptr || !IsCustom(profile)) return;
  IUserMessages* messages = ShellServices().messages;
  // Without a message service nothing is asked and nothing is deleted.
  if (messages == nullptr || !messages->ConfirmBox(kDeleteQuestion)) return;
  // Nothing keeps the deleted profile: not the frame, not the editor.
  FrameProfile->ShowProfile(nullptr);
  if (currentProfile_ == profile) currentProfile_ = nullptr;
  lstProfile->Items().Delete(index);
  shownProfiles_.erase(shownProfiles_.begin() + index);
  // The profile is taken out of the list and its owner reset at once, after the list box and
  // shownProfiles_ have let go of it.
  data_.ProfileList().Extract(*profile).reset();
  if (lstProfile->Items().Count() > 0) {
    // Selects the row before the deleted one: deleting row 2 selects row 1, and deleting row 0
    // selects the new row 0.
    lstProfile->SetItemIndex(std::max(0, index - 1));
    lstProfileClick(lstProfile);
  }
  actDelProfileUpdate(actDelProfile);
}

// With no selection SelectedProfile gives nullptr; dynamic_cast of nullptr yields nullptr, so the
// action is disabled.
void TFormEditProfile::actDelProfileUpdate(TObject*) {
  // The built-in targets are listed but not edited: neither deleted.
  actDelProfile->SetEnabled(lstProfile->Items().Count() > 0 && IsCustom(SelectedProfile()));
}

void TFormEditProfile::actExitExecute(TObject*) {
  IUserMessages* messages = ShellServices().messages;
  try {
    // A non-empty result names the copy kept of an old profiles file that could not be read.
    const std::string keptAs = data_.SaveProfiles();
    if (!keptAs.empty() && messages != nullptr)
      messages->ErrorBox("\"" + data_.ProfilesFile() + "\" could not be read. It is kept as \"" + keptAs +
                         "\", and the profiles are saved in a new file.");
  } catch (const std::exception& error) {
    // The old file is left as it was; the editor stays open.
    if (messages != nullptr) messages->ErrorBox(error.what());
    // Returning here skips Close, which keeps the editor open after a failed save.
    return;
  }
  Close();
}

bool ExecuteProfileEditor(TComponent* owner, TdmGlobal& data, TCustomImageList* images, TAVProfile*& profile) {
  std::unique_ptr<TFormEditProfile> form = MakeForm<TFormEditProfile>(owner, data, images);
  // Set before ShowModal so the editor opens on the caller's profile and its category.
  form->SetCurrentProfile(profile);
  const bool ok = form->ShowModal() == mrOk;
  // Read after the form closes; a deleted profile was cleared from currentProfile_, so it is never
  // handed back.
  profile = form->CurrentProfile();
  return ok;
}

}  // namespace lv
