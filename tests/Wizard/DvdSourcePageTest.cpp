// The DVD page of the new-conversion wizard, driven through its windows under
// Wine, where tests/media/wine-dvd-drive.sh shows the test disc as the CD-ROM
// drive LUMIVARTA_TEST_DVD_DRIVE (label "LVDVD") and a folder whose
// VIDEO_TS.IFO is no DVD's as LUMIVARTA_TEST_BAD_DRIVE (label "BROKEN").
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVConverter.h"
#include "AVInput.h"
#include "ActnList.h"
#include "AVNodes.h"
#include "AVPlayer.h"
#include "AVProfile.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "ConversionSettings.h"
#include "DialogTestSupport.h"
#include "DvdComboBox.h"
#include "DvdSource.h"
#include "DvdSourcePage.h"
#include "FNewConversion.h"
#include "FPreviewFrame.h"
#include "FilterGraph.h"
#include "FileCtrls.h"
#include "MediaReadBack.h"
#include "ShellDoubles.h"
#include "TestMedia.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"
#include "avlib.h"

namespace {

using namespace lv;
using lv::test::Choose;
using lv::test::Pump;

constexpr char kOutputFolder[] = "C:\\Conversion";
constexpr char kDisc = LUMIVARTA_TEST_DVD_DRIVE[0];
constexpr char kBadDisc = LUMIVARTA_TEST_BAD_DRIVE[0];

std::vector<std::string> Entries(const TCustomComboBox* box) {
  std::vector<std::string> entries;
  for (int i = 0; i < box->Items().Count(); ++i) entries.push_back(box->Items().Strings(i));
  return entries;
}

struct DvdWizard {
  test::TShellDoubles shell;
  TAVProfileList profiles;
  TAVConfiguration configuration;
  std::unique_ptr<TFormNewConversion> form;

  DvdWizard() {
    LoadBuiltInProfiles(profiles);
    configuration.SetOutputFolder(kOutputFolder);
    form.reset(new TFormNewConversion(nullptr, profiles, configuration));
    form->Show();
    form->SourcePages()->SetActivePage(form->DvdSheet());
    Pump();
  }
  TDvdSourcePage& Page() { return *form->DvdPage(); }
  int DriveEntry(char letter) {
    for (int i = 0; i < Page().DriveBox()->Items().Count(); ++i)
      if (Page().DriveBox()->Items().Strings(i)[0] == letter) return i;
    return -1;
  }
  // As the arrow keys choose it (test::Choose does the same for plain lists).
  void ChooseDrive(char letter) {
    const int entry = DriveEntry(letter);
    ASSERT_GE(entry, 0) << letter;
    HWND box = Page().DriveBox()->Handle();
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(entry > 0 ? entry - 1 : 1), 0);
    SendMessageW(box, WM_KEYDOWN, entry > 0 ? VK_DOWN : VK_UP, 0);
    Pump();
  }
  bool FinishClickable() const {
    HWND button = form->Wizard()->ButtonFinish()->Handle();
    return IsWindowVisible(button) && IsWindowEnabled(button);
  }
  // As a click on the tab shows the page.
  void ShowSourcePage(TTabSheet* sheet) {
    SendMessageW(form->SourcePages()->Handle(), TCM_SETCURFOCUS, static_cast<WPARAM>(sheet->PageIndex()), 0);
    Pump();
  }
  // The input the preview reads; "" when it shows nothing.
  std::string PreviewInput() const {
    TFramePreview& preview = *form->Preview();
    return preview.FilterGraph()->Active() ? preview.Player()->FileName() : std::string();
  }
};

TEST(DvdSourcePageTest, ListsTheDiscsDrivesAndTheTitlesWithTheirTimes) {
  DvdWizard w;
  // Only CD-ROM drives with a video DVD are offered, with their labels.
  EXPECT_EQ(Entries(w.Page().DriveBox()),
            (std::vector<std::string>{std::string(1, kDisc) + ": [lvdvd]", std::string(1, kBadDisc) + ": [broken]"}));
  EXPECT_FALSE(w.form->IsReady());

  w.ChooseDrive(kDisc);
  EXPECT_TRUE(w.shell.messages.errors.empty());
  EXPECT_EQ(Entries(w.Page().TitleBox()), (std::vector<std::string>{"1(00:00:04)", "2(00:00:02)"}));
  EXPECT_EQ(w.Page().TitleBox()->ItemIndex(), 0);
  EXPECT_EQ(Entries(w.Page().AngleBox()), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Entries(w.Page().ChapterBox()), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(w.Page().ChapterBox()->ItemIndex(), 0);
  EXPECT_EQ(w.Page().ThroughBox()->ItemIndex(), 1);
  ASSERT_NE(w.form->CurrentProfile(), nullptr);
  const std::string extension = w.form->CurrentProfile()->Extension();
  EXPECT_EQ(w.form->TargetFile(), std::string(kOutputFolder) + "\\lvdvd_1" + extension);
  Pump(TFormNewConversion::kUpdateInterval + 100);
  EXPECT_TRUE(w.FinishClickable());
  CaptureWindowToPng(w.form->Handle(), "DvdSourcePage.png");

  // Another title: its chapters and its target.
  Choose(w.Page().TitleBox(), 1);
  EXPECT_EQ(Entries(w.Page().ChapterBox()), (std::vector<std::string>{"1"}));
  EXPECT_EQ(w.form->TargetFile(), std::string(kOutputFolder) + "\\lvdvd_2" + extension);

  // The same drive again is not scanned again: the title chosen stays.
  w.ChooseDrive(kDisc);
  EXPECT_EQ(w.Page().TitleBox()->ItemIndex(), 1);

  // A range that ends before it begins cannot be converted.
  Choose(w.Page().TitleBox(), 0);
  Choose(w.Page().ChapterBox(), 1);
  Choose(w.Page().ThroughBox(), 0);
  EXPECT_FALSE(w.form->IsReady());
}

TEST(DvdSourcePageTest, ADriveWithoutAReadableDvdShowsTheErrorAndKeepsTheTitles) {
  DvdWizard w;
  w.ChooseDrive(kDisc);
  Choose(w.Page().TitleBox(), 1);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    w.ChooseDrive(kBadDisc);
    // Each choice of the drive tries again.
    ASSERT_EQ(static_cast<int>(w.shell.messages.errors.size()), attempt);
    EXPECT_EQ(w.shell.messages.errors.back(), "打不开DVD 请弹出光驱关闭光驱重试");
    EXPECT_EQ(Entries(w.Page().TitleBox()), (std::vector<std::string>{"1(00:00:04)", "2(00:00:02)"}));
    EXPECT_EQ(w.Page().TitleBox()->ItemIndex(), 1);
    EXPECT_EQ(w.Page().DriveBox()->Drive(), kDisc);
  }
  // The titles shown still convert from the disc they came from.
  EXPECT_EQ(w.Page().SuggestedName(), "lvdvd_2");
  EXPECT_FALSE(w.Page().GetSourceUrl().empty());
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms = 120000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    Pump(20);
  }
  return true;
}

// Runs the wizard's settings as a task: it finishes with a file of 2 s whose
// first picture has the given colour. The task is gone on return.
void ExpectTaskConvertsTo(std::unique_ptr<TConversionSettings> settings, const std::string& colour) {
  const std::string target = settings->TargetFile();
  TConvertingTask task(std::move(settings), nullptr);
  ASSERT_TRUE(task.Start());
  ASSERT_TRUE(PumpUntil([&task] { return !task.Converter().Running(); }));
  EXPECT_EQ(task.Status(), stFinished);
  EXPECT_TRUE(test::LastsAbout(test::DurationOf(target), 2.0)) << test::DurationOf(target);
  EXPECT_EQ(test::FirstPicture(target).Name(), colour);
}

TEST(DvdSourcePageTest, AChapterRangeChosenInTheWizardConvertsAndItsStreamGoesWithTheTask) {
  std::unique_ptr<TConversionSettings> settings;
  std::string input;
  {
    DvdWizard w;
    w.ChooseDrive(kDisc);
    Choose(w.Page().ChapterBox(), 1);  // chapter 2 .. 2: the blue one
    const std::string target = test::TempPath("wizard-dvd.avi");
    w.form->SavePathEdit()->SetText(target);
    Pump(TFormNewConversion::kUpdateInterval + 100);
    ASSERT_TRUE(w.FinishClickable());
    SendMessageW(w.form->Wizard()->ButtonFinish()->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(w.form->ModalResult(), mrOk);
    settings = w.form->GetConversionSettings();
    input = settings->SourceFile();
    EXPECT_EQ(input.rfind("stream:", 0), 0u) << input;
    EXPECT_EQ(settings->SourceType(), stDvd);
    EXPECT_EQ(settings->DvdDriver(), std::string(1, kDisc));
    EXPECT_EQ(settings->DvdTitle(), 1);
    EXPECT_EQ(settings->DvdChapter(), 2);
    EXPECT_EQ(settings->DvdThrough(), 2);
    EXPECT_EQ(settings->DvdAngle(), 1);
    EXPECT_EQ(settings->DvdVolume(), "lvdvd");
    EXPECT_EQ(settings->TargetFile(), target);
    // One stream for one source, however often its name is asked for.
    EXPECT_EQ(w.Page().GetSourceUrl(), input);
    EXPECT_EQ(settings->SourceStream(), w.Page().Source());
    test::SetSmallOutput(settings->ConvertOptions());
  }
  // The wizard is gone; the task's settings keep the stream.
  ASSERT_TRUE(AVInputExists(input));
  ASSERT_NO_FATAL_FAILURE(ExpectTaskConvertsTo(std::move(settings), "blue"));
  EXPECT_FALSE(AVInputExists(input));
}

// The colour the screen shows in the middle of window ("red", "green",
// "blue" or "other r/g/b").
std::string ColourShownIn(HWND window) {
  const RgbaImage shot = CaptureScreenOver(window);
  if (shot.width == 0) return "no picture";
  const uint8_t* p = &shot.pixels[(static_cast<size_t>(shot.height / 2) * shot.width + shot.width / 2) * 4];
  const int r = p[0], g = p[1], b = p[2];
  if (g > 100 && r < g / 2 && b < g / 2) return "green";
  if (r > 100 && g < r / 2 && b < r / 2) return "red";
  if (b > 100 && r < b / 2 && g < b / 2) return "blue";
  return "other " + std::to_string(r) + "/" + std::to_string(g) + "/" + std::to_string(b);
}

TEST(DvdSourcePageTest, TheChosenTitlePlaysInThePreviewFromAStreamOfItsOwn) {
  std::unique_ptr<TConversionSettings> settings;
  std::string previewInput;
  {
    DvdWizard w;
    TFramePreview& preview = *w.form->Preview();
    TFilterGraph& graph = *preview.FilterGraph();
    w.ChooseDrive(kDisc);
    const std::string firstTitle = w.PreviewInput();
    ASSERT_EQ(firstTitle.rfind("stream:", 0), 0u) << firstTitle;
    // Title 1 is red, then blue from its second chapter on: the seek bar
    // moves through the title's stream.
    preview.PlayAction()->Execute();
    ASSERT_TRUE(PumpUntil([&graph] { return graph.PositionMs() >= 300; }, 10000))
        << "playback stopped at " << graph.PositionMs() << " ms";
    preview.PlayAction()->Execute();  // pause
    Pump(300);
    EXPECT_EQ(ColourShownIn(preview.VideoWindow()->Handle()), "red");
    HWND bar = preview.TimeBar()->Handle();
    SendMessageW(bar, TBM_SETPOS, TRUE, 3);
    SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 3), reinterpret_cast<LPARAM>(bar));
    Pump(500);
    EXPECT_NEAR(static_cast<double>(graph.PositionMs()), 3000.0, 100.0);
    EXPECT_EQ(ColourShownIn(preview.VideoWindow()->Handle()), "blue");

    // Another title: the preview lets go of the first title's stream.
    Choose(w.Page().TitleBox(), 1);
    previewInput = w.PreviewInput();
    ASSERT_EQ(previewInput.rfind("stream:", 0), 0u) << previewInput;
    EXPECT_FALSE(AVInputExists(firstTitle));
    EXPECT_EQ(graph.State(), TGraphState::gsStopped);
    preview.PlayAction()->Execute();
    ASSERT_TRUE(PumpUntil([&graph] { return graph.PositionMs() >= 500; }, 10000))
        << "playback stopped at " << graph.PositionMs() << " ms";
    preview.PlayAction()->Execute();  // pause
    Pump(300);
    ASSERT_EQ(graph.State(), TGraphState::gsPaused);
    EXPECT_EQ(ColourShownIn(preview.VideoWindow()->Handle()), "green");
    WritePng(CaptureScreenOver(w.form->Handle()), "DvdPreview.png");

    // The file page has no source: the preview stops; back on the DVD page
    // it shows the title again.
    w.ShowSourcePage(w.form->SourcePages()->Pages(0));
    EXPECT_FALSE(graph.Active());
    EXPECT_FALSE(AVInputExists(previewInput));
    w.ShowSourcePage(w.form->DvdSheet());
    previewInput = w.PreviewInput();
    ASSERT_TRUE(AVInputExists(previewInput)) << previewInput;
    preview.PlayAction()->Execute();
    Pump(300);

    // Finishing while it plays: the conversion reads a stream of its own, and
    // the preview's goes with its filter.
    w.form->SavePathEdit()->SetText(test::TempPath("wizard-dvd-previewed.avi"));
    Pump(TFormNewConversion::kUpdateInterval + 100);
    ASSERT_TRUE(w.FinishClickable());
    SendMessageW(w.form->Wizard()->ButtonFinish()->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(w.form->ModalResult(), mrOk);
    settings = w.form->GetConversionSettings();
    EXPECT_NE(settings->SourceFile(), previewInput);
    EXPECT_FALSE(AVInputExists(previewInput));
    EXPECT_EQ(settings->DvdTitle(), 2);
    test::SetSmallOutput(settings->ConvertOptions());
  }
  ExpectTaskConvertsTo(std::move(settings), "green");
}

}  // namespace
