// The video filters of the wizard: their stored texts, their dialogs driven
// through their windows, and the wizard's filter page.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "AVConvertOptions.h"
#include "ActnList.h"
#include "CFilters.h"
#include "ChoiceCtrls.h"
#include "ComCtrls.h"
#include "ConversionSettings.h"
#include "DialogTestSupport.h"
#include "EditCtrls.h"
#include "FFilterDialogs.h"
#include "FNewConversion.h"
#include "FileCtrls.h"
#include "FilterText.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TestMedia.h"
#include "TextWin32.h"
#include "WindowCapture.h"
#include "WizardCtrls.h"
#include "WizardFixture.h"

namespace {

using namespace lv;
using lv::test::Pump;

// The text and subtitle dialogs accept only a font file that exists. The expected filter texts
// embed this path through EscapeFilterPath or EscapeSubtitleValue.
const std::string kFont = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

// The temporary stream is flushed and closed at the end of its statement, so the one-cue subtitle
// file is complete before its name is returned.
std::string Subtitles() {
  const std::string name = test::TempPath("lines.srt");
  std::ofstream(test::Utf8Path(name)) << "1\n00:00:00,200 --> 00:00:00,800\nFirst line\n";
  return name;
}

// Each filter type's name and stored text for fixed field values. A CRLF in typed text becomes the
// two characters \n, and path backslashes are doubled. The subtitle code page appears only when
// one is set. An empty standard filter stores an empty text.
TEST(VideoFilters, TheirStoredTexts) {
  TLogoFilter logo;
  logo.LogoFile = "C:\\a b\\logo.png";
  logo.X = 10;
  logo.Y = 20;
  TOverlayTextFilter text;
  text.Text = "Hi\r\n";
  text.FontSize = 16;
  text.FontColor = 0x0000FFFF;
  text.BgColor = 0x00FF0000;
  text.FontFile = "C:\\f.ttf";
  text.X = 5;
  text.Y = 6;
  TOverlayTextFilter typed = text;
  typed.Text = "it's #1, \\n\r\n";
  TSubtitleFilter yellow;
  yellow.SubtitleFile = "C:\\s.srt";
  yellow.FontFile = "C:\\f.ttf";
  yellow.FontColor = 0x0000FFFF;
  TSubtitleFilter blue = yellow;
  blue.FontColor = 0x00FF0000;
  blue.CodePage = "GBK";
  blue.SubtitleFile = "C:\\#1$.srt";
  TVideoStdFilter rotate;
  rotate.Rotate = true;
  rotate.Degree = 45;
  TVideoStdFilter three;
  three.VerticalFilp = three.DrawBox = three.Negate = true;
  three.BX = 1;
  three.BY = 2;
  three.BWidth = 3;
  three.BHeight = 4;
  three.BColor = "Red";
  TVideoStdFilter none;
  struct Case {
    // A reference to the base type, so GetName and GetFilterText are called through TAVFilter for
    // every filter kind.
    const TAVFilter& filter;
    std::string name, text;
  };
  const Case cases[] = {
      {logo, "Logo Filter", R"(movie=0:png:C:\\a b\\logo.png [wm];[in][wm] overlay=10:20:1 [out])"},
      {text, "Overlay Text Filter",
       R"(drawtext=fontfile=\'C:\\f.ttf\'#text='Hi\n'#x=5#y=6#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00)"},
      // A backslash typed is doubled, so "\n" typed stays two characters.
      {typed, "Overlay Text Filter",
       R"(drawtext=fontfile=\'C:\\f.ttf\'#text='it's #1, \\n\n'#x=5#y=6#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00)"},
      {yellow, "Hard Subtitle Filter", R"(ass=filename$C:\\s.srt#font$C:\\f.ttf#color$0xFFFF0000)"},
      {blue, "Hard Subtitle Filter", R"(ass=filename$C:\\\#1\$.srt#font$C:\\f.ttf#color$0xFF00#codepage$GBK)"},
      {rotate, "Standar Filters", "rotate=45"},
      {three, "Standar Filters", "vflip,drawbox=1:2:3:4:Red,negate"},
      {none, "Standar Filters", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.filter.GetName(), c.name);
    EXPECT_EQ(c.filter.GetFilterText(), c.text);
  }
  // Chained texts are joined with commas in list order, and an empty list gives an empty chain.
  TVideoStdFilter vflip, hflip;
  vflip.VerticalFilp = hflip.HorizontalFilip = true;
  EXPECT_EQ(BuildFilterChain({&vflip, &hflip}), "vflip,hflip");
  EXPECT_EQ(BuildFilterChain({}), "");
}

// Runs operate on the dialog of class Dialog once it shows, from inside the
// modal loop that run starts; the dialog's actions are updated first, as
// when the application is idle.
template <class Dialog>
bool Operate(const wchar_t* className, const std::function<void(Dialog&)>& operate, const std::function<bool()>& run) {
  // The callback gets each window of the class. A window that maps to no control of type Dialog is
  // skipped.
  test::TWindowOperator operatorOf(className, [&operate](HWND window) {
    auto* dialog = dynamic_cast<Dialog*>(TWinControl::FindControl(window));
    if (dialog == nullptr) return;
    // Action states are refreshed before operate runs, so its first checks of Enabled see the
    // dialog as shown.
    TActionList::UpdateAll();
    operate(*dialog);
  });
  // run blocks in the dialog's modal loop, and operate runs from inside it. Its result is what run
  // returns once the dialog has closed.
  const bool result = run();
  // Fails the test if no dialog of the class ever showed, which would mean operate never ran.
  EXPECT_TRUE(operatorOf.Done());
  return result;
}

// Refreshes the actions first, then requires both the OK action and the OK button's window to be
// enabled. A stale update shows as a mismatch between the two.
bool OkEnabled(TFilterDialog& dialog) {
  TActionList::UpdateAll();
  return dialog.actOk->Enabled() && IsWindowEnabled(dialog.btnOk->Handle());
}

// Sets the whole text at once, with no keystrokes. The text is converted from UTF-8 to wide
// characters for the window.
void Type(TWinControl* edit, const std::string& text) {
  SetWindowTextW(edit->Handle(), Utf8ToWide(text).c_str());
}

// Sent, so the click, such as a check box toggle, takes effect before the next statement.
void Click(TWinControl* control) { SendMessageW(control->Handle(), BM_CLICK, 0, 0); }

// Posted, so the OK or Cancel click is dispatched by the modal loop after the callback returns.
// Closing the dialog therefore never happens inside operate.
void Press(TButton* button) { PostMessageW(button->Handle(), BM_CLICK, 0, 0); }

void Shot(HWND window, const char* name) { EXPECT_TRUE(CaptureWindowToPng(window, name)); }

// OK stays disabled while the picture path names no existing file, here with ".missing" appended.
TEST(VideoFilters, TheLogoDialogWantsAnExistingPicture) {
  TLogoFilter logo;
  const std::string picture = test::MediaPath("logo.png");
  EXPECT_TRUE(Operate<TFormLogoFilter>(
      L"TFormLogoFilter",
      [&](TFormLogoFilter& d) {
        EXPECT_EQ(test::WindowTextOf(d.Handle()), "添加LOGO");
        EXPECT_FALSE(OkEnabled(d));
        Type(d.edtLogo, picture + ".missing");
        EXPECT_FALSE(OkEnabled(d));
        Type(d.edtLogo, picture);
        Type(d.edtX2, "10");
        Type(d.edtY2, "20");
        EXPECT_TRUE(OkEnabled(d));
        Shot(d.Handle(), "LogoFilterDialog.png");
        Press(d.btnOk);
      },
      [&] { return logo.ExecuteNew(); }));
  EXPECT_EQ(logo.GetFilterText(),
            "movie=0:png:" + EscapeFilterPath(picture) + " [wm];[in][wm] overlay=10:20:1 [out]");
  // Cancelled, an edit leaves the filter as it was.
  const TLogoFilter before = logo;
  EXPECT_FALSE(Operate<TFormLogoFilter>(
      L"TFormLogoFilter",
      [](TFormLogoFilter& d) {
        EXPECT_EQ(d.X(), 10);
        Type(d.edtX2, "99");
        Press(d.btnCancel);
      },
      [&] { return logo.ExecuteEdit(); }));
  EXPECT_EQ(logo.GetFilterText(), before.GetFilterText());
}

// Text of only blanks and line breaks leaves OK disabled. The background colour box is hidden, and
// the size starts at 16.
TEST(VideoFilters, TheTextDialogWantsTextAndAnExistingFont) {
  TOverlayTextFilter text;
  EXPECT_TRUE(Operate<TFormTextFilter>(
      L"TFormTextFilter",
      [](TFormTextFilter& d) {
        EXPECT_EQ(test::WindowTextOf(d.Handle()), "文字水印");
        EXPECT_EQ(d.edtSize->Value(), 16);
        EXPECT_FALSE(IsWindowVisible(d.cbbBack->Handle()));
        Type(d.edtFont, kFont);
        Type(d.mmoText, "  \r\n \r\n");
        EXPECT_FALSE(OkEnabled(d));
        Type(d.mmoText, "你好\r\n世界");
        Type(d.edtX, "12");
        Type(d.edtY, "34");
        EXPECT_TRUE(OkEnabled(d));
        Shot(d.Handle(), "TextFilterDialog.png");
        Press(d.btnOk);
      },
      [&] { return text.ExecuteNew(); }));
  // The stored text gains a trailing CRLF after the last typed line.
  EXPECT_EQ(text.Text, "你好\r\n世界\r\n");
  EXPECT_EQ(text.GetFilterText(), "drawtext=fontfile=\\'" + EscapeFilterPath(kFont) +
                                      "\\'#text='你好\\n世界\\n'#x=12#y=34#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00");
}

// The code page list holds 67 entries ending with UTF-7. Left unchosen, it adds no codepage part
// to the text.
TEST(VideoFilters, TheSubtitleDialogTakesAnEmptyCodePage) {
  const std::string lines = Subtitles();
  TSubtitleFilter subtitle;
  EXPECT_TRUE(Operate<TFormSubtitleFilter>(
      L"TFormSubtitleFilter",
      [&](TFormSubtitleFilter& d) {
        EXPECT_EQ(test::WindowTextOf(d.Handle()), "字幕");
        EXPECT_EQ(d.cbbCodePage->Items().Count(), 67);
        EXPECT_EQ(d.cbbCodePage->Items().Strings(66), "UTF-7");
        Type(d.edtSubtitle, lines);
        EXPECT_FALSE(OkEnabled(d));
        Type(d.edtFont, kFont);
        EXPECT_TRUE(OkEnabled(d));
        Shot(d.Handle(), "SubtitleFilterDialog.png");
        Press(d.btnOk);
      },
      [&] { return subtitle.ExecuteNew(); }));
  EXPECT_EQ(subtitle.GetFilterText(), "ass=filename$" + EscapeSubtitleValue(lines) + "#font$" +
                                          EscapeSubtitleValue(kFont) + "#color$0xFFFF0000");
}

// OK needs at least one filter checked, and the degree box is enabled only while Rotate is
// checked.
TEST(VideoFilters, TheStandardDialogWantsOneFilterAndKeepsTheBoxWhenItIsOff) {
  TVideoStdFilter standard;
  EXPECT_TRUE(Operate<TFormStdFilter>(
      L"TFormStdFilter",
      [](TFormStdFilter& d) {
        EXPECT_EQ(test::WindowTextOf(d.Handle()), "Standar Filters");
        EXPECT_FALSE(OkEnabled(d));
        EXPECT_FALSE(IsWindowEnabled(d.edtDegree->Handle()));
        Click(d.chkDrawBox);
        EXPECT_TRUE(OkEnabled(d));
        EXPECT_TRUE(IsWindowEnabled(d.pnlBox->Handle()));
        Type(d.edtX, "1");
        Type(d.edtY, "2");
        Type(d.edtWidth, "3");
        Type(d.edtHeight, "4");
        d.SetBColor("Red");
        Click(d.chkVFlip);
        Click(d.chkNegate);
        Shot(d.Handle(), "StandardFilterDialog.png");
        Press(d.btnOk);
      },
      [&] { return standard.ExecuteNew(); }));
  EXPECT_EQ(standard.GetFilterText(), "vflip,drawbox=1:2:3:4:Red,negate");

  // The edit run opens on the stored values, with Red already chosen.
  EXPECT_TRUE(Operate<TFormStdFilter>(
      L"TFormStdFilter",
      [](TFormStdFilter& d) {
        EXPECT_EQ(d.cbColor->ItemIndex(), d.cbColor->Items().IndexOf("Red"));
        // Unchecking the draw box disables its panel but keeps its values, as the checks after the
        // run confirm.
        Click(d.chkDrawBox);
        EXPECT_TRUE(OkEnabled(d));
        EXPECT_FALSE(IsWindowEnabled(d.pnlBox->Handle()));
        Click(d.chkRotate);
        // Its result is not wanted: the call refreshes the actions so the degree box's enabled
        // state follows the Rotate check.
        OkEnabled(d);
        EXPECT_TRUE(IsWindowEnabled(d.edtDegree->Handle()));
        // The degree was never set in this filter, yet the box shows 45.
        EXPECT_EQ(d.Degree(), 45);
        Press(d.btnOk);
      },
      [&] { return standard.ExecuteEdit(); }));
  EXPECT_FALSE(standard.DrawBox);
  EXPECT_EQ(standard.BWidth, 3);
  EXPECT_EQ(standard.BColor, "Red");
  // Rotate is appended after vflip and negate, and the box, kept but off, adds nothing.
  EXPECT_EQ(standard.GetFilterText(), "vflip,negate,rotate=45");
}

// The wizard with a source, to go on to the filter page.
struct FilterWizard : test::WizardFixture {
  FilterWizard() {
    form->SetSourceFile(test::MediaPath("clip.avi"));
    Pump(TFormNewConversion::kUpdateInterval + 100);
  }

  // Chooses the entry of the "New Filter" menu, a dialog operated by operate.
  template <class Dialog>
  void NewFilter(int entry, const wchar_t* className, const std::function<void(Dialog&)>& operate) {
    // The menu click opens the dialog modally, and run reports true whatever button closes it.
    Operate<Dialog>(className, operate, [&] {
      form->NewFilterMenu()->Items().Items(entry)->Click();
      return true;
    });
  }
  // The modal result is reset so Finish can be called again on the same form. The video filters
  // are read from the settings that Finish produced.
  std::string Finish() {
    ClickFinish();
    EXPECT_EQ(form->ModalResult(), mrOk);
    form->SetModalResult(mrNone);
    return form->GetConversionSettings()->ConvertOptions().FilterOptions().VideoFilters();
  }
};

// Menu entries 0, 1 and 2 open the standard, logo and text dialogs. The cancelled text dialog
// leaves three filters. Removing the selected last one (negate) leaves hflip and the logo. The
// logo had no position typed, so it overlays at 0:0.
TEST(VideoFilters, TheWizardsFilterPageBuildsTheChainFinishedThere) {
  FilterWizard f;
  ASSERT_TRUE(f.form->Wizard()->ButtonEnabled(bkNext));
  f.form->Wizard()->SelectNextPage();
  ASSERT_EQ(f.form->Wizard()->ActivePage(), f.form->FilterPage());
  EXPECT_EQ(f.form->FilterPage()->Title(), "高级设置");
  EXPECT_EQ(f.form->NewFilterMenu()->Items().Items(0)->Caption(), "New Standard Filters");

  f.NewFilter<TFormStdFilter>(0, L"TFormStdFilter", [](TFormStdFilter& d) {
    Click(d.chkHFlip);
    OkEnabled(d);
    Press(d.btnOk);
  });
  const std::string logo = test::MediaPath("logo.png");
  f.NewFilter<TFormLogoFilter>(1, L"TFormLogoFilter", [&](TFormLogoFilter& d) {
    Type(d.edtLogo, logo);
    OkEnabled(d);
    Press(d.btnOk);
  });
  // A cancelled dialog adds nothing.
  f.NewFilter<TFormTextFilter>(2, L"TFormTextFilter", [](TFormTextFilter& d) { Press(d.btnCancel); });
  f.NewFilter<TFormStdFilter>(0, L"TFormStdFilter", [](TFormStdFilter& d) {
    Click(d.chkNegate);
    OkEnabled(d);
    Press(d.btnOk);
  });
  ASSERT_EQ(f.form->FilterList()->Items().Count(), 3);
  EXPECT_EQ(f.form->FilterList()->Items().Strings(1), "Logo Filter");
  Pump(100);
  EXPECT_TRUE(CaptureWindowToPng(f.form->Handle(), "WizardFilterPage.png"));

  // The last one is selected; removing it leaves two.
  TActionList::UpdateAll();
  ASSERT_TRUE(f.form->DeleteFilterAction()->Enabled());
  f.form->DeleteFilterAction()->Execute();
  ASSERT_EQ(f.form->FilterCount(), 2);
  const std::string logoItem = "movie=0:png:" + EscapeFilterPath(logo) + " [wm];[in][wm] overlay=0:0:1 [out]";
  EXPECT_EQ(f.Finish(), JoinFilterTexts({"hflip", logoItem}));

  // Finished from the settings page, the conversion has no filters.
  f.form->Wizard()->SelectPriorPage();
  // From the settings page the conversion is finished without the filter page's chain, so the text
  // is empty.
  EXPECT_EQ(f.Finish(), "");
}

}  // namespace
