#include "HtmlLayoutGeometry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using lv::THtmlFont;
using lv::THtmlLayout;

// A model font: every character is Size pixels wide (one more when bold),
// every line Size + 4 high.
lv::THtmlTextSize Measure(const THtmlFont& font, const std::wstring& text) {
  const int perCharacter = font.Size + ((font.Style & lv::hfsBold) != 0 ? 1 : 0);
  return {static_cast<int>(text.size()) * perCharacter, font.Size + 4};
}

THtmlFont StartFont() { return {L"Tahoma", 8, 0x000000, 0}; }

THtmlLayout Layout(const std::wstring& text, int left = 0, int top = 0) {
  return lv::LayoutHtml(text, left, top, StartFont(), Measure);
}

// The runs as "x,y:text|..." with a "*" after the text of a bold run.
std::wstring Describe(const THtmlLayout& layout) {
  std::wostringstream out;
  for (const lv::THtmlRun& run : layout.Runs) {
    out << run.X << L',' << run.Y << L':' << run.Text << ((run.Font.Style & lv::hfsBold) != 0 ? L"*" : L"")
        << L'|';
  }
  return out.str();
}

TEST(HtmlLayoutGeometry, TagsLinesAndMalformedTexts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* runs;
    lv::PixelRect bounds;
  };
  const Case cases[] = {
      {L"", L"", {0, 0, 0, 0}},
      // A line is as high as its "X" (12) and the next starts 2 below it.
      {L"ab<BR>cd", L"0,0:ab|0,14:cd|", {0, 0, 16, 26}},
      {L"ab<br/>cd", L"0,0:ab|0,14:cd|", {0, 0, 16, 26}},
      {L"ab<p>cd", L"0,0:ab|0,14:cd|", {0, 0, 16, 26}},
      // An empty line adds only 2 pixels.
      {L"a<BR><BR>b", L"0,0:a|0,16:b|", {0, 0, 8, 28}},
      {L"a<BR>", L"0,0:a|", {0, 0, 8, 14}},
      // Tags in any case; the text keeps its own.
      {L"Ab<b>Cd</b>eF", L"0,0:Ab|16,0:Cd*|34,0:eF|", {0, 0, 50, 12}},
      // A closing tag naming BR still ends the bold.
      {L"<B>a</BR>b", L"0,0:a*|9,0:b|", {0, 0, 17, 12}},
      // An opening tag with anything besides its name is text, "<" and all.
      {L"<b >x", L"0,0:<|8,0:b >x|", {0, 0, 40, 12}},
      {L"x</P>y", L"0,0:x|8,0:<|16,0:/P>y|", {0, 0, 48, 12}},
      {L"<p align=center>x", L"0,0:<|8,0:p align=center>x|", {0, 0, 136, 12}},
      {L"a<>b", L"0,0:a|8,0:<|16,0:>b|", {0, 0, 32, 12}},
      // "<<" is one "<"; a "<" without a later ">" is dropped.
      {L"a<<b>c", L"0,0:a|8,0:<b>c|", {0, 0, 40, 12}},
      {L"a<b", L"0,0:a|8,0:b|", {0, 0, 16, 12}},
      {L"<", L"", {0, 0, 0, 0}},
      // Line feeds are not lines.
      {L"a\r\nb\n", L"0,0:ab|", {0, 0, 16, 12}},
      // Wide text whole: letters whose upper case is longer than themselves
      // must not shift the tags.
      {L"\u00DF\uFB01<B>x</B>\u0131", L"0,0:\u00DF\uFB01|16,0:x*|25,0:\u0131|", {0, 0, 33, 12}},
      {L"\u4E2D\u6587<b>\u63D0\u793A</b>", L"0,0:\u4E2D\u6587|16,0:\u63D0\u793A*|", {0, 0, 34, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text #" << (&c - cases));
    const THtmlLayout layout = Layout(c.text);
    EXPECT_EQ(Describe(layout), c.runs);
    EXPECT_EQ(layout.Bounds, c.bounds);
  }
}

TEST(HtmlLayoutGeometry, OriginIsPartOfTheBounds) {
  EXPECT_EQ(Layout(L"", 5, 7).Bounds, (lv::PixelRect{0, 0, 0, 7}));
  const THtmlLayout layout = Layout(L"ab<BR>c", 5, 7);
  EXPECT_EQ(Describe(layout), L"5,7:ab|5,21:c|");
  EXPECT_EQ(layout.Bounds, (lv::PixelRect{0, 0, 21, 33}));
}

TEST(HtmlLayoutGeometry, FontTagsChangeAndRestoreTheFont) {
  struct Case {
    const wchar_t* text;
    THtmlFont first;  // the font of the first run
  };
  const THtmlFont start = StartFont();
  auto with = [&](auto change) {
    THtmlFont font = start;
    change(font);
    return font;
  };
  const Case cases[] = {
      {L"<FONT SIZE=+2>a</FONT>b", with([](THtmlFont& f) { f.Size = 10; })},
      {L"<font size=-3>a</font>b", with([](THtmlFont& f) { f.Size = 5; })},
      {L"<FONT SIZE=\"12\">a</FONT>b", with([](THtmlFont& f) { f.Size = 12; })},
      {L"<font color=red>a</font>b", with([](THtmlFont& f) { f.Color = 0x0000FF; })},
      {L"<FONT COLOR=\"#FF0000\">a</FONT>b", with([](THtmlFont& f) { f.Color = 0x0000FF; })},
      {L"<FONT COLOR=#112233>a</FONT>b", with([](THtmlFont& f) { f.Color = 0x332211; })},
      {L"<FONT COLOR=00ff00>a</FONT>b", with([](THtmlFont& f) { f.Color = 0x00FF00; })},
      {L"<FONT FACE=\"Segoe UI\" SIZE=9>a</FONT>b",
       with([](THtmlFont& f) { f.Name = L"Segoe UI", f.Size = 9; })},
      {L"<FONT FACE=\"\u5FAE\u8F6F\u96C5\u9ED1\">a</FONT>b",
       with([](THtmlFont& f) { f.Name = L"\u5FAE\u8F6F\u96C5\u9ED1"; })},
      {L"<FONT FACE=>a</FONT>b", start},
      // Bad values are ignored: the tag is still a tag.
      {L"<FONT SIZE=abc>a</FONT>b", start},
      {L"<FONT SIZE=+>a</FONT>b", start},
      {L"<FONT SIZE=1e3>a</FONT>b", start},
      {L"<FONT SIZE>a</FONT>b", start},
      {L"<FONT COLOR=#12345G>a</FONT>b", start},
      {L"<FONT COLOR=NOCOLOR>a</FONT>b", start},
      // A colour is 24 bits: a longer value would reach the system-colour bits.
      {L"<FONT COLOR=#FFFFFFFFFFFF>a</FONT>b", start},
      {L"<FONT COLOR=#1FF000000>a</FONT>b", start},
      // Sizes stay within what a font can be made with.
      {L"<FONT SIZE=99999999999999999999>a</FONT>b", with([](THtmlFont& f) { f.Size = lv::kHtmlMaxFontSize; })},
      {L"<FONT SIZE=+2147483647>a</FONT>b", with([](THtmlFont& f) { f.Size = lv::kHtmlMaxFontSize; })},
      {L"<FONT SIZE=-100>a</FONT>b", with([](THtmlFont& f) { f.Size = lv::kHtmlMinFontSize; })},
      {L"<FONT SIZE=0>a</FONT>b", with([](THtmlFont& f) { f.Size = lv::kHtmlMinFontSize; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text #" << (&c - cases));
    const THtmlLayout layout = Layout(c.text);
    ASSERT_EQ(layout.Runs.size(), 2u) << Describe(layout);
    EXPECT_EQ(layout.Runs[0].Text, L"a");
    EXPECT_EQ(layout.Runs[0].Font, c.first);
    EXPECT_EQ(layout.Runs[1].Text, L"b");
    EXPECT_EQ(layout.Runs[1].Font, start);
    EXPECT_EQ(layout.Runs[1].X, layout.Runs[0].Width);
  }
}

TEST(HtmlLayoutGeometry, LineHeightIsTheTallestFontWrittenOnTheLine) {
  const THtmlLayout layout = Layout(L"a<FONT SIZE=20>b</FONT>c<BR>d<FONT SIZE=30></FONT>");
  EXPECT_EQ(Describe(layout), L"0,0:a|8,0:b|28,0:c|0,26:d|");
  EXPECT_EQ(layout.Bounds, (lv::PixelRect{0, 0, 36, 38}));
}

TEST(HtmlLayoutGeometry, StylesAndFontsLeftOpenStayWithTheCanvas) {
  const THtmlLayout layout = Layout(L"<B><I><FONT SIZE=12><U>x");
  EXPECT_EQ(layout.Font.Style, unsigned{lv::hfsBold | lv::hfsItalic | lv::hfsUnderline});
  EXPECT_EQ(layout.Font.Size, 12);
  // Closing tags without an opening one change the style or nothing.
  EXPECT_EQ(Layout(L"</FONT></B>x").Font, StartFont());
}

TEST(HtmlLayoutGeometry, FontNestingIsBounded) {
  std::wstring text;
  const int depth = 1000;
  for (int n = 0; n < depth; ++n) text += L"<FONT SIZE=+1>";
  text += L"a";
  // The closing tags of the FONT tags past the deepest nesting restore
  // nothing; the others restore level by level.
  for (int n = 0; n < depth - lv::kHtmlMaxFontDepth; ++n) text += L"</FONT>";
  text += L"b</FONT>c";
  for (int n = 1; n < lv::kHtmlMaxFontDepth; ++n) text += L"</FONT>";
  text += L"d";
  const THtmlLayout layout = Layout(text);
  ASSERT_EQ(layout.Runs.size(), 4u);
  EXPECT_EQ(layout.Runs[0].Font.Size, 8 + lv::kHtmlMaxFontDepth);
  EXPECT_EQ(layout.Runs[1].Font.Size, 8 + lv::kHtmlMaxFontDepth);
  EXPECT_EQ(layout.Runs[2].Font.Size, 8 + lv::kHtmlMaxFontDepth - 1);
  EXPECT_EQ(layout.Runs[3].Font, StartFont());
}

TEST(HtmlLayoutGeometry, LongTextsOfAngleBracketsLayOutInLinearTime) {
  // Every "<" of these sees the one ">" at the very end: looked for from
  // each "<", a text of this length would take hours.
  const size_t half = 400'000;
  std::wstring unclosed;
  for (size_t n = 0; n < half; ++n) unclosed += L"<a";
  unclosed += L">";
  const THtmlLayout layout = Layout(unclosed);
  ASSERT_FALSE(layout.Runs.empty());
  EXPECT_LE(layout.Bounds.Right, lv::kHtmlMaxExtent);

  std::wstring dropped(2 * half, L'<');
  dropped[1] = L'x';  // "<x<<<<...": one "<" dropped, then pairs
  EXPECT_LE(Layout(dropped).Bounds.Right, lv::kHtmlMaxExtent);
}

TEST(HtmlLayoutGeometry, NothingIsPlacedBeyondTheLargestExtent) {
  std::wstring lines;
  for (int n = 0; n < 20000; ++n) lines += L"<BR>";
  lines += L"x";
  const THtmlLayout tall = Layout(lines);
  EXPECT_TRUE(tall.Runs.empty());
  EXPECT_EQ(tall.Bounds.Bottom, lv::kHtmlMaxExtent);

  const THtmlLayout wide = Layout(std::wstring(5000, L'x') + L"<B>y", lv::kHtmlMaxExtent * 4, -lv::kHtmlMaxExtent * 4);
  EXPECT_TRUE(wide.Runs.empty());
  EXPECT_LE(wide.Bounds.Right, lv::kHtmlMaxExtent);
  EXPECT_EQ(Layout(std::wstring(5000, L'x')).Bounds.Right, lv::kHtmlMaxExtent);
}

}  // namespace
