// The wizard's preview driven through its windows and actions: it opens the
// source, plays it, seeks with the seek bar, marks a start and an end point
// that the wizard's settings take, and names a source it cannot open.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

#include "AVConvertOptions.h"
#include "AVPlayer.h"
#include "AVProfile.h"
#include "ActnList.h"
#include "ComCtrls.h"
#include "Configuration.h"
#include "ConversionSettings.h"
#include "DialogTestSupport.h"
#include "FNewConversion.h"
#include "FPreviewFrame.h"
#include "FilterGraph.h"
#include "ImgList.h"
#include "ShellDoubles.h"
#include "StdCtrls.h"
#include "TestMedia.h"
#include "WindowCapture.h"
#include "avlib.h"

namespace {

using namespace lv;
using lv::test::Pump;

struct PreviewFixture {
  test::TShellDoubles shell;
  TAVProfileList profiles;
  TAVConfiguration configuration;
  std::unique_ptr<TFormNewConversion> form;

  PreviewFixture() {
    LoadBuiltInProfiles(profiles);
    configuration.SetOutputFolder("C:\\Conversion");
    form.reset(new TFormNewConversion(nullptr, profiles, configuration));
    form->Show();
    Pump();
  }
  TFramePreview& Preview() { return *form->Preview(); }
  void PumpFor(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) Pump(20);
  }
  // The user drags the seek bar's thumb to step (seconds).
  void DragTo(int step) {
    HWND bar = Preview().TimeBar()->Handle();
    SendMessageW(bar, TBM_SETPOS, TRUE, step);
    SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, step), reinterpret_cast<LPARAM>(bar));
    PumpFor(300);
  }
};

// What the screen shows on the play button: "green" (the play triangle),
// "blue" (the pause bars), "none" or both.
std::string PlayButtonShows(TFramePreview& preview) {
  preview.Actions()->UpdateActions();
  Pump(100);
  // The middle of the button, where its image lies, without its frame.
  const RECT button = preview.NaviBar()->ButtonRect(0);
  const int left = (button.left + button.right) / 2 - 6, top = (button.top + button.bottom) / 2 - 6;
  const RgbaImage bar = CaptureScreenOver(preview.NaviBar()->Handle());
  bool green = false, blue = false;
  for (int y = top; y < top + 12 && y < bar.height; ++y)
    for (int x = left; x < left + 12 && x < bar.width; ++x) {
      const uint8_t* p = &bar.pixels[(static_cast<size_t>(y) * bar.width + x) * 4];
      green = green || (p[1] > 120 && p[0] < p[1] / 2 && p[2] < p[1] / 2);
      blue = blue || (p[2] > 150 && p[0] < p[2] / 2 && p[1] < p[2] * 3 / 4);
    }
  return green && blue ? "both" : green ? "green" : blue ? "blue" : "none";
}

TEST(PreviewFrame, ToolBarShowsItsImagesForTheActions) {
  PreviewFixture f;
  TImageList& images = *f.Preview().NaviImages();
  EXPECT_EQ(4, images.Count());
  EXPECT_EQ(16, images.Width());
  EXPECT_EQ(16, images.Height());
  EXPECT_EQ(2, f.Preview().SetStartAction()->ImageIndex());
  EXPECT_EQ(3, f.Preview().SetEndAction()->ImageIndex());

  f.form->SetSourceFile(test::MediaPath("ten.mkv"));
  ASSERT_TRUE(f.Preview().FilterGraph()->Active());
  EXPECT_EQ("green", PlayButtonShows(f.Preview()));  // stopped: play
  // The user clicks the play button.
  const RECT play = f.Preview().NaviBar()->ButtonRect(0);
  const LPARAM at = MAKELPARAM((play.left + play.right) / 2, (play.top + play.bottom) / 2);
  SendMessageW(f.Preview().NaviBar()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(f.Preview().NaviBar()->Handle(), WM_LBUTTONUP, 0, at);
  f.PumpFor(500);
  EXPECT_EQ(TGraphState::gsPlaying, f.Preview().FilterGraph()->State());
  EXPECT_EQ("blue", PlayButtonShows(f.Preview()));  // playing: pause
  EXPECT_EQ(1, f.Preview().PlayButton()->ImageIndex());
  WritePng(CaptureScreenOver(f.form->Handle()), "PreviewToolBar.png");
  f.Preview().PlayAction()->Execute();
  f.PumpFor(300);
  EXPECT_EQ("green", PlayButtonShows(f.Preview()));  // paused: play
  EXPECT_EQ(0, f.Preview().PlayButton()->ImageIndex());
}

TEST(PreviewFrame, PlaysSeeksAndMarksTheRangeTheWizardConverts) {
  PreviewFixture f;
  f.form->SetSourceFile(test::MediaPath("ten.mkv"));
  TFilterGraph& graph = *f.Preview().FilterGraph();
  ASSERT_TRUE(graph.Active()) << (f.shell.messages.errors.empty() ? "" : f.shell.messages.errors[0]);
  std::cout << "renderers: " << graph.RenderersUsed() << std::endl;
  EXPECT_EQ(TGraphState::gsStopped, graph.State());  // waits for the play button
  EXPECT_EQ(10, f.Preview().TimeBar()->Max());

  f.Preview().PlayAction()->Execute();
  f.PumpFor(1500);
  EXPECT_EQ(TGraphState::gsPlaying, graph.State());
  EXPECT_GE(graph.PositionMs(), 500);
  f.Preview().PlayAction()->Update();
  EXPECT_EQ("Pause", f.Preview().PlayAction()->Hint());
  EXPECT_TRUE(CaptureWindowToPng(f.form->Handle(), "PreviewFrame.png"));

  f.Preview().PlayAction()->Execute();  // pause
  f.PumpFor(300);
  EXPECT_EQ(TGraphState::gsPaused, graph.State());
  f.Preview().PlayAction()->Update();
  EXPECT_EQ("Play", f.Preview().PlayAction()->Hint());

  f.DragTo(3);
  EXPECT_NEAR(static_cast<double>(graph.PositionMs()), 3000.0, 100.0);
  f.Preview().SetStartAction()->Update();
  ASSERT_TRUE(f.Preview().SetStartAction()->Enabled());
  f.Preview().SetStartAction()->Execute();
  EXPECT_EQ("起点[0:0:3]", f.Preview().StartLabel()->Caption());
  f.DragTo(7);
  f.Preview().SetEndAction()->Execute();
  EXPECT_EQ("终点[0:0:7]", f.Preview().EndLabel()->Caption());

  std::unique_ptr<TConversionSettings> settings = f.form->GetConversionSettings();
  EXPECT_FALSE(graph.Active());  // the preview lets go of the source
  EXPECT_EQ(3000000, settings->ConvertOptions().StartTime());
  EXPECT_EQ(4000000, settings->ConvertOptions().RecordingTime());
}

TEST(PreviewFrame, ASourceThePreviewCannotOpenIsNamed) {
  PreviewFixture f;
  const std::string name = test::MediaPath("notmedia.txt");
  f.Preview().OpenVideoFile(name);
  ASSERT_EQ(1u, f.shell.messages.errors.size());
  EXPECT_EQ("打不开 " + name + "!", f.shell.messages.errors[0]);
  EXPECT_FALSE(f.Preview().FilterGraph()->Active());
}

// A setting of the user's locale, put back when the test ends.
class LocaleSetting {
public:
  LocaleSetting(LCTYPE type, const wchar_t* value) : type_(type) {
    wchar_t old[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, type, old, 128);
    old_ = old;
    EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, type, value));
  }
  ~LocaleSetting() { SetLocaleInfoW(LOCALE_USER_DEFAULT, type_, old_.c_str()); }
  LocaleSetting(const LocaleSetting&) = delete;
  LocaleSetting& operator=(const LocaleSetting&) = delete;

private:
  LCTYPE type_;
  std::wstring old_;
};

// The status line shows the times in the user's long time format, its
// morning and afternoon markers in the locale's own script.
TEST(PreviewFrame, TheStatusLineShowsTimesInTheLocalesOwnCharacters) {
  PreviewFixture f;
  const LocaleSetting format(LOCALE_STIMEFORMAT, L"tt h:mm:ss");
  const LocaleSetting morning(LOCALE_S1159, L"上午");
  const LocaleSetting afternoon(LOCALE_S2359, L"下午");
  f.Preview().tbTimeTimer(nullptr, 3'000, 13 * 3'600'000 + 5'000);
  wchar_t text[128] = {};
  SendMessageW(f.Preview().Status()->Handle(), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(std::wstring(text), L"进度: 上午 12:00:03 总时长: 下午 1:00:05");
}

// A graph component freed before its player: the player lets go of it, and
// neither a new graph nor the player's own end reach the freed one.
TEST(PreviewFrame, PlayerForgetsAGraphComponentThatIsFreed) {
  auto* graph = new TFilterGraph(nullptr);
  TAVPlayer player(nullptr);
  player.SetFilterGraph(graph);
  delete graph;
  EXPECT_EQ(player.FilterGraph(), nullptr);
  TFilterGraph other(nullptr);
  player.SetFilterGraph(&other);
  EXPECT_EQ(player.FilterGraph(), &other);
}

TEST(PreviewFrame, PlayerPassesOnlyAChangedFilterText) {
  TAVPlayer player(nullptr);
  ASSERT_TRUE(player.OpenFile(test::MediaPath("ten.mkv")));
  player.SetVideoFilters("hflip");
  EXPECT_EQ("hflip", player.VideoFilters());
  player.SetVideoFilters("  HFLIP ");  // the same text: nothing changes
  EXPECT_EQ("hflip", player.VideoFilters());
  EXPECT_THROW(player.SetVideoFilters("nosuchfilter=1"), EAVError);
}

}  // namespace
