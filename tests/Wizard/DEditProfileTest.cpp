// The profile editor driven through its windows: lists clicked, entries
// chosen and text typed as a user does, the delete question answered in the
// real message box, and "Profiles.ini" read back by a new data module as the
// next start of the program reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AVProfile.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "DEditProfile.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "DialogTestSupport.h"
#include "FNewConversion.h"
#include "FProfileFrame.h"
#include "MessageBoxes.h"
#include "ShellDoubles.h"
#include "StdCtrls.h"
#include "TestMedia.h"
#include "TextWin32.h"
#include "WindowCapture.h"

namespace lv {
namespace {

using test::Choose;
using test::Pump;
using test::Utf8Path;

// A locale whose decimal separator is a comma, for the time of a test.
class CommaLocale {
public:
  CommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : {"German_Germany.1252", "de_DE.UTF-8", "de_DE"})
      if (std::setlocale(LC_ALL, name) != nullptr) break;
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool Active() const { return std::localeconv()->decimal_point[0] == ','; }

private:
  std::string saved_;
};

class ProfileEditor : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = test::TempPath(std::string("配置 ") + info->name());
    std::filesystem::remove_all(Utf8Path(folder_));
    std::filesystem::create_directories(Utf8Path(folder_));
    shell_ = std::make_unique<test::TShellDoubles>(folder_);
    module_ = std::make_unique<TdmGlobal>();
    module_->Create(folder_ + "\\", folder_);
    windows_ = std::make_unique<TdmGlobalWindows>(nullptr, *module_);
  }
  void TearDown() override {
    form_.reset();
    windows_.reset();
    module_.reset();
    shell_.reset();
  }

  void OpenEditor(TAVProfile* profile = nullptr) {
    form_.reset(new TFormEditProfile(nullptr, *module_, windows_->ilToolbar));
    form_->SetCurrentProfile(profile);
    form_->Show();
    Pump();
  }
  TFrameProfile& Frame() { return *form_->FrameProfile; }

  // A click on a tool bar's button, as the mouse gives it.
  static void ClickToolButton(TToolBar* bar, int index) {
    RECT rect{};
    SendMessageW(bar->Handle(), TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageW(bar->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(bar->Handle(), WM_LBUTTONUP, 0, at);
    Pump();
  }
  static void ClickEntry(TListBox* list, int index) {
    list->SetTopIndex(index);
    const RECT rect = list->ItemRect(index);
    const LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, at);
    Pump(20);
  }
  void ClickCategory(const std::string& category) {
    const int index = form_->lstCategory->Items().IndexOf(category);
    ASSERT_GE(index, 0) << category;
    ClickEntry(form_->lstCategory, index);
  }
  static void ChooseText(TComboBox* box, const std::string& text) {
    const int index = box->Items().IndexOf(text);
    ASSERT_GE(index, 0) << text;
    Choose(box, index);
  }
  // Types text into an edit box key by key, after emptying it.
  static void Type(TEdit* edit, const std::string& text) {
    SendMessageW(edit->Handle(), EM_SETSEL, 0, -1);
    SendMessageW(edit->Handle(), WM_CLEAR, 0, 0);
    for (wchar_t c : Utf8ToWide(text)) SendMessageW(edit->Handle(), WM_CHAR, static_cast<WPARAM>(c), 1);
  }
  static std::string Shown(const TComboBox* box) {
    return box->ItemIndex() >= 0 ? box->Items().Strings(box->ItemIndex()) : std::string();
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> texts;
    for (int i = 0; i < form_->lstProfile->Items().Count(); ++i) texts.push_back(form_->lstProfile->Items().Strings(i));
    return texts;
  }
  bool Clickable(TAction* action) {
    TActionList::UpdateAll();
    return action->Enabled();
  }
  // The custom profiles of a category as the next start reads them.
  std::vector<const TAVCustomAudioProfile*> SavedProfiles(TdmGlobal& next, const std::string& category) {
    next.Create(folder_ + "\\", folder_);
    std::vector<const TAVCustomAudioProfile*> found;
    for (int i = 0; i < next.ProfileList().Count(); ++i)
      if (auto* p = dynamic_cast<const TAVCustomAudioProfile*>(&next.ProfileList().Profile(i)))
        if (p->Category() == category) found.push_back(p);
    return found;
  }

  std::string folder_;
  std::unique_ptr<test::TShellDoubles> shell_;
  std::unique_ptr<TdmGlobal> module_;
  std::unique_ptr<TdmGlobalWindows> windows_;
  std::unique_ptr<TFormEditProfile> form_;
};

TEST_F(ProfileEditor, NewProfilesAreEditedDeletedSavedAndReadBackAtTheNextStart) {
  CommaLocale comma;
  EXPECT_TRUE(comma.Active());
  OpenEditor();
  EXPECT_EQ(test::WindowTextOf(form_->Handle()), "输出配置设置");
  ClickCategory("MP4");
  const std::vector<std::string> builtIn = Entries();
  ASSERT_FALSE(builtIn.empty());

  // A new audio profile: its lists, the bit rate "12.2" under a decimal comma.
  ClickToolButton(form_->tlbProfile, 0);
  EXPECT_EQ(Entries().back(), "New Audio Profile");
  EXPECT_FALSE(Frame().cbbFrameSize->Enabled());
  ChooseText(Frame().cbbAudioEncoder, "AMR_NB");
  ChooseText(Frame().cbbAudioBitrate, "12.2");
  ChooseText(Frame().cbbSampleRate, "41000");
  ChooseText(Frame().cbbChannels, "mono");
  ChooseText(Frame().cbbFormat, "3GP");
  Type(Frame().edtExtension, " .3gp ");
  Type(Frame().edtDescript, "  Speech ");
  EXPECT_EQ(Entries().back(), "Speech");  // the entry follows the typing, without the blanks

  // A new video profile, then one to delete.
  ClickToolButton(form_->tlbProfile, 1);
  EXPECT_EQ(Entries().back(), "New Video Profile");
  ASSERT_TRUE(Frame().cbbFrameSize->Enabled());
  ChooseText(Frame().cbbFrameSize, "hd720(1280x720)");
  ChooseText(Frame().cbbVideoEncoder, "H264");
  ChooseText(Frame().cbbFrameRate, "29.97");
  ChooseText(Frame().cbbVideoBitrate, "1500");
  ChooseText(Frame().cbbAudioBitrate, "128");
  ChooseText(Frame().cbbFormat, "MP4");
  Type(Frame().edtExtension, ".mp4");
  Type(Frame().edtDescript, "我的 720p");
  EXPECT_TRUE(CaptureWindowToPng(form_->Handle(), "ProfileEditor.png"));
  ClickToolButton(form_->tlbProfile, 1);
  ASSERT_EQ(Entries().size(), builtIn.size() + 3);

  // The question in the real message box: No keeps the profile, Yes deletes
  // it and selects the entry before it.
  TMessageBoxService boxes;
  SetShellServices({&shell_->folders, &shell_->explorer, &shell_->shutdown, &boxes, &shell_->alert});
  for (const int answer : {IDNO, IDYES}) {
    std::string question;
    test::TWindowOperator operate(L"#32770", [&](HWND box) {
      question = test::WindowTextOf(box);
      PostMessageW(GetDlgItem(box, answer), BM_CLICK, 0, 0);
    });
    ClickToolButton(form_->tlbProfile, 2);
    EXPECT_TRUE(operate.Done());
    EXPECT_EQ(question, "Warning");
  }
  shell_.reset();  // the doubles again
  shell_ = std::make_unique<test::TShellDoubles>(folder_);
  ASSERT_EQ(Entries().size(), builtIn.size() + 2);
  EXPECT_EQ(form_->lstProfile->ItemIndex(), static_cast<int>(builtIn.size()) + 1);
  EXPECT_EQ(Shown(Frame().cbbFrameSize), "hd720(1280x720)");
  EXPECT_EQ(form_->CurrentProfile()->Description(), "我的 720p");

  // Save and exit: the window goes, the file holds the profiles.
  ClickToolButton(form_->tlbProfile, 4);
  EXPECT_FALSE(IsWindowVisible(form_->Handle()));
  EXPECT_TRUE(shell_->messages.errors.empty());
  TdmGlobal next;
  const std::vector<const TAVCustomAudioProfile*> saved = SavedProfiles(next, "MP4");
  ASSERT_EQ(saved.size(), builtIn.size() + 2);
  const auto* speech = saved[builtIn.size()];
  EXPECT_EQ(dynamic_cast<const TAVCustomVideoProfile*>(speech), nullptr);
  EXPECT_EQ(speech->Description(), "Speech");
  EXPECT_EQ(speech->Extension(), ".3gp");
  EXPECT_EQ(speech->AudioEncoder(), TCustomAudioEncoder::AMR_NB);
  EXPECT_DOUBLE_EQ(speech->AudioBitrate(), 12.2);
  EXPECT_EQ(speech->SampleRate(), 41000);
  EXPECT_EQ(speech->AudioChannels(), TCustomAudioChannels::mono1);
  EXPECT_EQ(speech->Format(), TCustomAVFormat::F_3GP);
  const auto* video = dynamic_cast<const TAVCustomVideoProfile*>(saved[builtIn.size() + 1]);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Description(), "我的 720p");
  EXPECT_EQ(video->FrameWidth(), 1280);
  EXPECT_EQ(video->FrameHeight(), 720);
  EXPECT_EQ(video->VideoEncoder(), TCustomVideoEncoder::H264);
  EXPECT_EQ(video->FrameRate(), TCustomFrameRate::r2997);
  EXPECT_EQ(video->VideoBitrate(), 1500);
  EXPECT_DOUBLE_EQ(video->AudioBitrate(), 128);
  EXPECT_EQ(video->Format(), TCustomAVFormat::F_MP4);
}

TEST_F(ProfileEditor, ShowsWhatTheListsHoldAndKeepsWhatTheyLack) {
  OpenEditor();
  // "Images" is not offered; the other categories are, in their order.
  const TStrings& categories = module_->ProfileList().Categories();
  EXPECT_EQ(form_->lstCategory->Items().Count(), categories.Count() - 1);
  EXPECT_EQ(form_->lstCategory->Items().IndexOf("Images"), -1);

  struct Case {
    int width, height, videoBitrate;
    const char* size;
    const char* bitrate;
  };
  for (const Case& c : {Case{1280, 720, 1500, "hd720(1280x720)", "1500"}, Case{1000, 500, 700, "Original", ""},
                        Case{1366, 768, 35000, "wxga(1366x678)", "35000"}}) {
    auto& profile = module_->ProfileList().Add<TAVCustomVideoProfile>();
    profile.SetCategory("AVI");
    profile.SetDescription("Sized");
    profile.SetFrameWidth(c.width);
    profile.SetFrameHeight(c.height);
    profile.SetVideoBitrate(c.videoBitrate);
    form_->SetCurrentProfile(&profile);
    EXPECT_EQ(Shown(Frame().cbbFrameSize), c.size);
    EXPECT_EQ(Shown(Frame().cbbVideoBitrate), c.bitrate);
    // A change elsewhere keeps the size and the bit rate the lists lack.
    ChooseText(Frame().cbbVideoEncoder, "MPEG4");
    EXPECT_EQ(profile.VideoEncoder(), TCustomVideoEncoder::MPEG4);
    EXPECT_EQ(profile.FrameWidth(), c.width);
    EXPECT_EQ(profile.FrameHeight(), c.height);
    EXPECT_EQ(profile.VideoBitrate(), c.videoBitrate);
  }

  // The built-in VCD targets are listed but not edited nor deleted.
  ClickCategory("VCD");
  const std::vector<std::string> vcd = Entries();
  const auto target = std::find(vcd.begin(), vcd.end(), "SVCD PAL (*.mpg)");
  ASSERT_NE(target, vcd.end());
  ClickEntry(form_->lstProfile, static_cast<int>(target - vcd.begin()));
  EXPECT_EQ(test::WindowTextOf(Frame().edtDescript->Handle()), "SVCD PAL (*.mpg)");
  EXPECT_FALSE(Frame().edtDescript->Enabled());
  EXPECT_FALSE(Frame().cbbFormat->Enabled());
  EXPECT_FALSE(Frame().cbbFrameSize->Enabled());
  EXPECT_FALSE(Clickable(form_->actDelProfile));

  // Deleting the only entry of a category empties it and disables deleting.
  ClickCategory("Zune");
  ClickToolButton(form_->tlbProfile, 0);
  while (!Entries().empty() && Clickable(form_->actDelProfile)) ClickToolButton(form_->tlbProfile, 2);
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  EXPECT_EQ(form_->CurrentProfile(), nullptr);
  EXPECT_EQ(Frame().Profile(), nullptr);
  EXPECT_FALSE(Clickable(form_->actDelProfile));
  ASSERT_FALSE(shell_->messages.questions.empty());
  EXPECT_EQ(shell_->messages.questions.back(), "Are you sure to delete the profile?");
}

TEST_F(ProfileEditor, ASaveThatCannotBeWrittenLeavesTheOldFileAndTheEditorOpen) {
  OpenEditor();
  ClickToolButton(form_->tlbProfile, 4);
  const std::string file = module_->ProfilesFile();
  const std::string before = test::ReadFileBytes(file);
  ASSERT_FALSE(before.empty());
  form_->Show();
  ClickCategory("AVI");
  ClickToolButton(form_->tlbProfile, 1);
  // The temporary file cannot be written: a folder holds its name.
  std::filesystem::create_directories(Utf8Path(file + ".partial"));
  ClickToolButton(form_->tlbProfile, 4);
  ASSERT_EQ(shell_->messages.errors.size(), 1u);
  EXPECT_NE(shell_->messages.errors[0].find("Profiles.ini"), std::string::npos) << shell_->messages.errors[0];
  EXPECT_TRUE(IsWindowVisible(form_->Handle()));
  EXPECT_EQ(test::ReadFileBytes(file), before);
}

// The wizard's edit button opens the editor on the chosen profile and selects
// the profile the editor hands back.
TEST_F(ProfileEditor, TheWizardSelectsTheProfileTheEditorHandsBack) {
  TAVConfiguration configuration;
  std::unique_ptr<TFormNewConversion> wizard(new TFormNewConversion(nullptr, module_->ProfileList(), configuration));
  wizard->EditProfile = [this](TComponent* owner, TAVProfile*& profile) {
    ExecuteProfileEditor(owner, *module_, windows_->ilToolbar, profile);
  };
  wizard->Show();
  Choose(wizard->CategoryBox(), wizard->CategoryBox()->Items().IndexOf("Images"));
  TActionList::UpdateAll();
  EXPECT_FALSE(wizard->EditProfileAction()->Enabled());  // not a custom profile
  Choose(wizard->CategoryBox(), wizard->CategoryBox()->Items().IndexOf("MP4"));
  TActionList::UpdateAll();
  ASSERT_TRUE(wizard->EditProfileAction()->Enabled());
  const std::string first = wizard->CurrentProfile()->Description();
  std::string shown;
  test::TWindowOperator operate(L"TFormEditProfile", [&](HWND window) {
    auto* editor = dynamic_cast<TFormEditProfile*>(TWinControl::FindControl(window));
    if (editor == nullptr) return;
    shown = editor->CurrentProfile() != nullptr ? editor->CurrentProfile()->Description() : "";
    ClickToolButton(editor->tlbProfile, 1);
    Type(editor->FrameProfile->edtDescript, "From the editor");
    ClickToolButton(editor->tlbProfile, 4);
  });
  SendMessageW(wizard->EditProfileButton()->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(operate.Done());
  EXPECT_EQ(shown, first);
  ASSERT_NE(wizard->CurrentProfile(), nullptr);
  EXPECT_EQ(wizard->CurrentProfile()->Description(), "From the editor");
  EXPECT_EQ(Shown(wizard->ProfileBox()), "From the editor");
}

// The profile chosen in the wizard deleted in the editor: the wizard holds it
// no longer (not while the editor's modal loop runs the wizard's updates
// either), and then chooses what the editor chose instead and converts with it.
TEST_F(ProfileEditor, AProfileDeletedInTheEditorIsNotKeptByTheWizard) {
  TAVConfiguration configuration;
  std::unique_ptr<TFormNewConversion> wizard(new TFormNewConversion(nullptr, module_->ProfileList(), configuration));
  wizard->EditProfile = [this](TComponent* owner, TAVProfile*& profile) {
    ExecuteProfileEditor(owner, *module_, windows_->ilToolbar, profile);
  };
  wizard->Show();
  Choose(wizard->CategoryBox(), wizard->CategoryBox()->Items().IndexOf("MP4"));
  ASSERT_GE(wizard->ProfileBox()->Items().Count(), 2);
  const TAVProfile* chosen = wizard->CurrentProfile();
  ASSERT_NE(chosen, nullptr);
  const std::string deleted = chosen->Description(), next = wizard->ProfileBox()->Items().Strings(1);
  const auto listed = [this](const TAVProfile* profile) {
    for (int i = 0; i < module_->ProfileList().Count(); ++i)
      if (&module_->ProfileList().Profile(i) == profile) return true;
    return false;
  };
  bool editedChosen = false, heldDeleted = true;
  test::TWindowOperator operate(L"TFormEditProfile", [&](HWND window) {
    auto* editor = dynamic_cast<TFormEditProfile*>(TWinControl::FindControl(window));
    if (editor == nullptr) return;
    editedChosen = editor->CurrentProfile() == chosen;
    ClickToolButton(editor->tlbProfile, 2);  // delete it; the question is answered Yes
    TActionList::UpdateAll();                // the updates of idle time, the wizard's too
    Pump();
    heldDeleted = wizard->CurrentProfile() != nullptr && !listed(wizard->CurrentProfile());
    ClickToolButton(editor->tlbProfile, 4);
  });
  SendMessageW(wizard->EditProfileButton()->Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(operate.Done());
  EXPECT_TRUE(editedChosen);
  EXPECT_FALSE(heldDeleted);
  ASSERT_EQ(shell_->messages.questions.size(), 1u);
  ASSERT_NE(wizard->CurrentProfile(), nullptr);
  EXPECT_TRUE(listed(wizard->CurrentProfile()));
  EXPECT_EQ(wizard->CurrentProfile()->Description(), next);
  EXPECT_EQ(Shown(wizard->ProfileBox()), next);
  EXPECT_EQ(wizard->ProfileBox()->Items().IndexOf(deleted), -1);
  TActionList::UpdateAll();
  EXPECT_TRUE(wizard->EditProfileAction()->Enabled());
  EXPECT_EQ(wizard->GetConversionSettings()->Profile(), next);
}

}  // namespace
}  // namespace lv
