/*
 * Turns each wizard video filter's public fields into its filter-graph text and lets the user edit
 * those fields in a modal dialog. Every Execute goes through RunDialog. RunDialog fills the dialog
 * from the fields only when editing and copies the dialog's values back only on OK, so a cancelled
 * dialog leaves the filter unchanged. BuildFilterChain gathers the texts of a list of filters in
 * list order and joins them with JoinFilterTexts.
 */
#include "CFilters.h"

#include <memory>

#include "FFilterDialogs.h"
#include "FilterText.h"
#include "Strings.h"
#include "avlib.h"

namespace lv {

namespace {

// Shows a dialog made without an owner, filled by fill when editing; on OK
// hands it to take.
template <class Dialog, class Fill, class Take>
bool RunDialog(bool edit, Fill fill, Take take) {
  // The unique_ptr frees the dialog on every return path, including cancel.
  std::unique_ptr<Dialog> dialog = MakeForm<Dialog>(nullptr);
  if (edit) fill(*dialog);
  if (dialog->ShowModal() != mrOk) return false;
  take(*dialog);
  return true;
}

// Swaps the red and blue bytes of the colour before it is printed in hex.
unsigned RedFirst(TColor colour) { return SwapRedBlue(static_cast<uint32_t>(colour)); }

}  // namespace

std::string TLogoFilter::GetFilterText() const {
  // LogoFile is loaded as a second input labelled wm and overlaid on the input at X,Y; for
  // example, X 10 and Y 20 give "overlay=10:20:1".
  return Format("movie=0:png:%s [wm];[in][wm] overlay=%d:%d:1 [out]", EscapeFilterPath(LogoFile).c_str(), X, Y);
}

bool TLogoFilter::Execute(bool edit) {
  return RunDialog<TFormLogoFilter>(
      edit,
      [this](TFormLogoFilter& d) {
        d.SetX(X);
        d.SetY(Y);
        d.SetLogoFile(LogoFile);
      },
      [this](TFormLogoFilter& d) {
        X = d.X();
        Y = d.Y();
        LogoFile = d.LogoFile();
      });
}

std::string TOverlayTextFilter::GetFilterText() const {
  // Options are separated by # instead of colons. Each colour prints as six zero-padded hex digits
  // plus an alpha byte, FF for the font and 00 for the background; for example, a swapped value of
  // 0x1234AB gives "fgcolor=0x1234ABFF".
  return Format("drawtext=fontfile=\\'%s\\'#text='%s'#x=%d#y=%d#fontsize=%d#fgcolor=0x%.6XFF#bgcolor=0x%.6X00",
                EscapeFilterPath(FontFile).c_str(), EscapeOverlayText(Text).c_str(), X, Y, FontSize,
                RedFirst(FontColor), RedFirst(BgColor));
}

bool TOverlayTextFilter::Execute(bool edit) {
  return RunDialog<TFormTextFilter>(
      edit,
      [this](TFormTextFilter& d) {
        d.SetText(Text);
        d.SetFontFile(FontFile);
        d.SetFontColor(FontColor);
        d.SetBgColor(BgColor);
        d.SetX(X);
        d.SetY(Y);
        d.SetFontSize(FontSize);
      },
      [this](TFormTextFilter& d) {
        Text = d.Text();
        FontFile = d.FontFile();
        FontColor = d.FontColor();
        BgColor = d.BgColor();
        X = d.X();
        Y = d.Y();
        FontSize = d.FontSize();
      });
}

std::string TSubtitleFilter::GetFilterText() const {
  // Uses $ between a name and its value and # between options. %X does not pad, so a swapped
  // colour of 0xFF prints "0xFF00".
  std::string text = Format("ass=filename$%s#font$%s#color$0x%X00", EscapeSubtitleValue(SubtitleFile).c_str(),
                            EscapeSubtitleValue(FontFile).c_str(), RedFirst(FontColor));
  // The code page option is written only when one has been set.
  if (!CodePage.empty()) text += "#codepage$" + EscapeSubtitleValue(CodePage);
  return text;
}

bool TSubtitleFilter::Execute(bool edit) {
  return RunDialog<TFormSubtitleFilter>(
      edit,
      [this](TFormSubtitleFilter& d) {
        d.SetSubtitleFile(SubtitleFile);
        d.SetFontFile(FontFile);
        d.SetFontColor(FontColor);
        d.SetCodePage(CodePage);
      },
      [this](TFormSubtitleFilter& d) {
        SubtitleFile = d.SubtitleFile();
        FontFile = d.FontFile();
        FontColor = d.FontColor();
        CodePage = d.CodePage();
      });
}

std::string TVideoStdFilter::GetFilterText() const {
  std::vector<std::string> parts;
  // Each ticked option adds one part, always in this order: vflip, hflip, drawbox, negate, rotate.
  // BColor goes into the drawbox part as typed.
  if (VerticalFilp) parts.emplace_back("vflip");
  if (HorizontalFilip) parts.emplace_back("hflip");
  if (DrawBox) parts.push_back(Format("drawbox=%d:%d:%d:%d:%s", BX, BY, BWidth, BHeight, BColor.c_str()));
  if (Negate) parts.emplace_back("negate");
  if (Rotate) parts.push_back(Format("rotate=%d", Degree));
  return JoinFilterTexts(parts);
}

bool TVideoStdFilter::Execute(bool edit) {
  return RunDialog<TFormStdFilter>(
      edit,
      [this](TFormStdFilter& d) {
        d.SetVerticalFlip(VerticalFilp);
        d.SetHorizontalFlip(HorizontalFilip);
        d.SetNegate(Negate);
        d.SetRotate(Rotate);
        d.SetDrawBox(DrawBox);
        d.SetDegree(Degree);
        d.SetBX(BX);
        d.SetBY(BY);
        d.SetBWidth(BWidth);
        d.SetBHeight(BHeight);
        d.SetBColor(BColor);
      },
      [this](TFormStdFilter& d) {
        VerticalFilp = d.VerticalFlip();
        HorizontalFilip = d.HorizontalFlip();
        Negate = d.Negate();
        Rotate = d.Rotate();
        DrawBox = d.DrawBox();
        Degree = d.Degree();
        BX = d.BX();
        BY = d.BY();
        BWidth = d.BWidth();
        BHeight = d.BHeight();
        BColor = d.BColor();
      });
}

std::string BuildFilterChain(const std::vector<const TAVFilter*>& filters) {
  std::vector<std::string> texts;
  // Every pointer in filters must be non-null; the texts keep the vector's order.
  for (const TAVFilter* filter : filters) texts.push_back(filter->GetFilterText());
  return JoinFilterTexts(texts);
}

}  // namespace lv
