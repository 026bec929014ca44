// The new-conversion wizard driven through its windows: the source chosen in
// the open dialog and probed, the profile chosen in the lists, the suggested
// target, and the settings it hands back.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AVConvertOptions.h"
#include "AVProfile.h"
#include "ChoiceCtrls.h"
#include "ComboEdit.h"
#include "Configuration.h"
#include "ConversionSettings.h"
#include "DialogTestSupport.h"
#include "FNewConversion.h"
#include "FVideoInfoFrame.h"
#include "FileCtrls.h"
#include "PropertyXml.h"
#include "ShellDoubles.h"
#include "StdCtrls.h"
#include "TestMedia.h"
#include "TextWin32.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"
#include "WizardFixture.h"

namespace {

using namespace lv;
using lv::test::Choose;
using lv::test::Pump;
using lv::test::WizardFixture;
using lv::test::kOutputFolder;

// The eight values the information panel shows, video first.
std::vector<std::string> InfoPanelValues(const TFrameVideoInfo& info) {
  return {info.FrameSizeLabel()->Caption(),    info.VideoEncoderLabel()->Caption(), info.FrameRateLabel()->Caption(),
          info.VideoBitrateLabel()->Caption(), info.SampleRateLabel()->Caption(),   info.AudioEncoderLabel()->Caption(),
          info.ChannelsLabel()->Caption(),     info.AudioBitrateLabel()->Caption()};
}

// The windows of the wizard that the user can see and that drop a window
// down from a button of theirs (the category picker is one).
int VisibleComboEdits(HWND form) {
  int count = 0;
  EnumChildWindows(
      form,
      [](HWND window, LPARAM found) -> BOOL {
        if (IsWindowVisible(window) && dynamic_cast<TCustomComboEdit*>(TWinControl::FindControl(window)) != nullptr)
          ++*reinterpret_cast<int*>(found);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST(NewConversionWizard, ChosenSourceAndProfileGiveTheSettingsTheProfileFilled) {
  WizardFixture f;
  EXPECT_FALSE(f.FinishClickable());  // no source yet
  const std::string source = test::MediaPath("测试 视频.avi");
  ASSERT_TRUE(f.ChooseSource(source));
  EXPECT_TRUE(f.shell.messages.errors.empty());
  EXPECT_EQ(f.form->SourceFile(), source);
  // The first category's first profile gives the extension of the target,
  // which goes into the output folder.
  ASSERT_NE(f.form->CurrentProfile(), nullptr);
  EXPECT_EQ(f.form->TargetFile(), std::string(kOutputFolder) + "\\测试 视频" + f.form->CurrentProfile()->Extension());

  f.ChooseCategory("MP4");
  EXPECT_EQ(f.form->ProfileBox()->ItemIndex(), 0);
  Choose(f.form->ProfileBox(), 1);
  TAVProfile* profile = f.form->CurrentProfile();
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(profile->Description(), "H.264/MPEG-4 AVC Video (*.mp4)");
  EXPECT_EQ(f.form->TargetFile(), std::string(kOutputFolder) + "\\测试 视频.mp4");
  EXPECT_EQ(InfoPanelValues(*f.form->VideoInfo()),
            (std::vector<std::string>{"640x480", "H264", "29.97", "900", "44100", "AAC", "stereo", "96"}));
  // No category of the task is offered: it goes into the output folder.
  EXPECT_EQ(VisibleComboEdits(f.form->Handle()), 0);

  Pump(TFormNewConversion::kUpdateInterval + 100);
  ASSERT_TRUE(f.FinishClickable());
  f.ClickFinish();
  ASSERT_EQ(f.form->ModalResult(), mrOk);
  std::unique_ptr<TConversionSettings> settings = f.form->GetConversionSettings();
  EXPECT_EQ(settings->SourceFile(), source);
  EXPECT_EQ(settings->SourceType(), stFile);
  EXPECT_EQ(settings->TargetFile(), std::string(kOutputFolder) + "\\测试 视频.mp4");
  EXPECT_EQ(settings->Profile(), "H.264/MPEG-4 AVC Video (*.mp4)");
  EXPECT_EQ(settings->CategoryId(), 0);
  // The option set is what the profile makes of the defaults, with the
  // configured thread count and the whole source.
  const TAVConvertOptions& options = settings->ConvertOptions();
  EXPECT_EQ(options.VideoOptions().EncoderVideoCodecName(), "libx264");
  EXPECT_EQ(options.ThreadCount(), 3);
  EXPECT_EQ(options.StartTime(), 0);
  EXPECT_EQ(options.RecordingTime(), TAVConvertOptions::kNoRecordingLimit);
  TAVConvertOptions expected;
  expected.SetThreadCount(3);
  profile->ApplyTo(expected);
  EXPECT_EQ(WritePropertiesToText(options), WritePropertiesToText(expected));
}

TEST(NewConversionWizard, AnImageSequenceTargetLosesItsFrameNumberWithAnotherProfile) {
  WizardFixture f;
  ASSERT_TRUE(f.ChooseSource(test::MediaPath("clip.avi")));
  const std::string base = std::string(kOutputFolder) + "\\clip";
  f.ChooseCategory("Images");
  for (const auto& [profile, target] : {std::pair{"JPEG Sequence", "%d.jpg"}, std::pair{"PNG Sequence", "%d.png"}}) {
    const int index = f.form->ProfileBox()->Items().IndexOf(profile);
    ASSERT_GE(index, 0) << profile;
    Choose(f.form->ProfileBox(), index);
    EXPECT_EQ(f.form->TargetFile(), base + target);
  }
  f.ChooseCategory("MP4");
  EXPECT_EQ(f.form->TargetFile(), base + f.form->CurrentProfile()->Extension());
  EXPECT_EQ(f.form->CurrentProfile()->Extension(), ".mp4");
}

TEST(NewConversionWizard, AFileThatIsNotMediaIsRefusedAndTheSourceStays) {
  WizardFixture f;
  const std::string clip = test::MediaPath("clip.avi");
  ASSERT_TRUE(f.ChooseSource(clip));
  const std::string target = f.form->TargetFile();
  for (const char* refused : {"notmedia.txt", "unknown-codec.avi"}) {
    f.shell.messages.errors.clear();
    ASSERT_TRUE(f.ChooseSource(test::MediaPath(refused))) << refused;
    EXPECT_EQ(f.shell.messages.errors, std::vector<std::string>{"不支持的文件格式"}) << refused;
    EXPECT_EQ(f.form->SourceFile(), clip) << refused;
    EXPECT_EQ(f.form->TargetFile(), target) << refused;
  }
}

// A source in the output folder, converted by a profile that keeps its
// extension, is not proposed as its own target, and a target typed as the
// source is refused with the reason: the conversion would refuse to write
// over its source, and deleting the failed task could take the source along.
TEST(NewConversionWizard, TheSourceItselfIsNeitherProposedNorTakenAsTheTarget) {
  WizardFixture f;
  std::filesystem::create_directories(test::Utf8Path(kOutputFolder));
  const std::string source = std::string(kOutputFolder) + "\\同名.avi";
  std::filesystem::copy_file(test::Utf8Path(test::MediaPath("clip.avi")), test::Utf8Path(source),
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_TRUE(f.ChooseSource(source));
  f.ChooseCategory("AVI");
  ASSERT_NE(f.form->CurrentProfile(), nullptr);
  ASSERT_EQ(f.form->CurrentProfile()->Extension(), ".avi");
  EXPECT_EQ(f.form->TargetFile(), std::string(kOutputFolder) + "\\同名_1.avi");

  struct Case {
    std::wstring typed;
    bool accepted;
  } cases[] = {
      {L"C:\\CONVERSION\\同名.AVI", false},
      {L"C:\\Conversion\\.\\同名.avi", false},
      {L"C:\\Conversion\\同名 2.avi", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.typed));
    f.shell.messages.errors.clear();
    SetWindowTextW(f.form->SavePathEdit()->Handle(), c.typed.c_str());
    Pump(TFormNewConversion::kUpdateInterval + 100);
    f.ClickFinish();
    EXPECT_EQ(f.form->ModalResult(), c.accepted ? mrOk : mrNone);
    const std::vector<std::string> refused{"保存路径不能是输入文件本身，请换一个文件名"};
    EXPECT_EQ(f.shell.messages.errors, c.accepted ? std::vector<std::string>{} : refused);
  }
  f.form.reset();
  std::filesystem::remove(test::Utf8Path(source));
}

TEST(NewConversionWizard, FinishIsOnlyPossibleWithSourceTargetAndProfile) {
  WizardFixture f;
  ASSERT_TRUE(f.ChooseSource(test::MediaPath("tone.wav")));
  Pump(TFormNewConversion::kUpdateInterval + 100);
  EXPECT_TRUE(f.FinishClickable());

  // Clearing the target turns Finish off within the update interval.
  SetWindowTextW(f.form->SavePathEdit()->Handle(), L"  ");
  Pump(TFormNewConversion::kUpdateInterval + 100);
  EXPECT_FALSE(f.FinishClickable());
  f.ClickFinish();
  EXPECT_EQ(f.form->ModalResult(), mrNone);
  SetWindowTextW(f.form->SavePathEdit()->Handle(), L"C:\\Conversion\\tone.mp3");
  Pump(TFormNewConversion::kUpdateInterval + 100);
  EXPECT_TRUE(f.FinishClickable());

  // A category without profiles (the user deleted them) leaves no profile,
  // and the panel shows nothing of the profile chosen before.
  f.ChooseCategory("MP4");
  Choose(f.form->ProfileBox(), 1);
  ASSERT_EQ(InfoPanelValues(*f.form->VideoInfo())[0], "640x480");
  for (int i = f.profiles.Count() - 1; i >= 0; --i)
    if (f.profiles.Profile(i).Category() == "MP3") f.profiles.Extract(f.profiles.Profile(i));
  f.ChooseCategory("MP3");
  EXPECT_EQ(f.form->CurrentProfile(), nullptr);
  EXPECT_EQ(f.form->ProfileBox()->Items().Count(), 0);
  EXPECT_EQ(InfoPanelValues(*f.form->VideoInfo()), std::vector<std::string>(8));
  Pump(TFormNewConversion::kUpdateInterval + 100);
  EXPECT_FALSE(f.FinishClickable());
}

TEST(NewConversionWizard, TheTimeRangeBecomesStartAndLengthAndAnEndBeforeTheStartIsRefused) {
  struct Case {
    double start, end;
    bool accepted;
    int64_t startTime, recordingTime;
  };
  const Case cases[] = {
      {10, 70, true, 10000000, 60000000},
      {0, 0, true, 0, TAVConvertOptions::kNoRecordingLimit},  // no range marked
      {5, 0, true, 5000000, TAVConvertOptions::kNoRecordingLimit},  // from 5 s to the end
      {70, 10, false, 0, 0},
      {30, 30, false, 0, 0},
  };
  for (const Case& c : cases) {
    WizardFixture f;
    f.form->SetSourceFile(test::MediaPath("clip.mp4"));
    Pump(TFormNewConversion::kUpdateInterval + 100);
    f.form->SetTimeRange(c.start, c.end);
    f.ClickFinish();
    if (!c.accepted) {
      // The wizard stays open and says why.
      EXPECT_EQ(f.form->ModalResult(), mrNone) << c.start << "-" << c.end;
      ASSERT_EQ(f.shell.messages.errors.size(), 1u);
      EXPECT_NE(f.shell.messages.errors[0].find("must lie after its start"), std::string::npos)
          << f.shell.messages.errors[0];
      continue;
    }
    ASSERT_EQ(f.form->ModalResult(), mrOk) << c.start << "-" << c.end;
    EXPECT_TRUE(f.shell.messages.errors.empty());
    std::unique_ptr<TConversionSettings> settings = f.form->GetConversionSettings();
    EXPECT_EQ(settings->ConvertOptions().StartTime(), c.startTime) << c.start << "-" << c.end;
    EXPECT_EQ(settings->ConvertOptions().RecordingTime(), c.recordingTime) << c.start << "-" << c.end;
  }
}

TEST(NewConversionWizard, TheModalRoutineTakesADroppedFileUnprobedAndGivesSettingsOnlyOnFinish) {
  test::TShellDoubles shell;
  TAVProfileList profiles;
  LoadBuiltInProfiles(profiles);
  TAVConfiguration configuration;
  const std::string dropped = test::MediaPath("notmedia.txt");
  // The wizard starts with the first profile of the first category.
  const TAVProfile* first = nullptr;
  for (int i = 0; i < profiles.Count() && first == nullptr; ++i)
    if (profiles.Profile(i).Category() == profiles.Categories()[0]) first = &profiles.Profile(i);
  ASSERT_NE(first, nullptr);
  for (const bool finish : {true, false}) {
    std::string title;
    test::TWindowOperator wizard(L"TFormNewConversion", [&](HWND window) {
      title = test::WindowTextOf(window);
      auto* form = dynamic_cast<TFormNewConversion*>(TWinControl::FindControl(window));
      if (form == nullptr) return;
      Pump(TFormNewConversion::kUpdateInterval + 100);
      TButton* button = finish ? form->Wizard()->ButtonFinish() : form->Wizard()->ButtonCancel();
      PostMessageW(button->Handle(), BM_CLICK, 0, 0);
    });
    std::unique_ptr<TConversionSettings> settings =
        ExecuteNewConversionWizard(nullptr, dropped, profiles, configuration);
    EXPECT_TRUE(wizard.Done());
    EXPECT_EQ(title, "转换向导");
    // Not probed: no "不支持的文件格式"; only the preview says it cannot open it.
    EXPECT_EQ(shell.messages.errors, std::vector<std::string>(1, "打不开 " + dropped + "!"));
    shell.messages.errors.clear();
    if (!finish) {
      EXPECT_EQ(settings, nullptr);
      continue;
    }
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->SourceFile(), dropped);
    EXPECT_EQ(settings->TargetFile(), "C:\\Conversion\\notmedia" + first->Extension());
    EXPECT_EQ(settings->Profile(), first->Description());
  }
}

TEST(NewConversionWizard, Screenshot) {
  WizardFixture f;
  ASSERT_TRUE(f.ChooseSource(test::MediaPath("clip.mp4")));
  f.ChooseCategory("MP4");
  Choose(f.form->ProfileBox(), 1);
  Pump(TFormNewConversion::kUpdateInterval + 200);
  EXPECT_TRUE(CaptureWindowToPng(f.form->Handle(), "NewConversionWizard.png"));
}

}  // namespace
