/*
 * Tests the filter-text helpers: the list rule that joins filter items into one stored string and
 * splits it back, translation of stored text into the libraries' filter-graph syntax, refusal of
 * malformed items of known kinds, and font family lookup. The typed texts of kTyped feed two
 * tests. One escapes each text for its place, translates it and looks for the text quoted in the
 * graph. The other has the libraries' own parser read a quoted value back.
 */
#include "FilterText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "avlib.h"

namespace {

using lv::EFilterTextError;
using lv::JoinFilterTexts;
using lv::QuoteFilterOption;
using lv::SplitFilterTexts;
using lv::TranslateFilterText;

// The cases show the rule: plain items are joined by bare commas, while an item holding a comma or
// blank is wrapped in blanks with its inner blanks doubled; a lone empty item becomes two blanks,
// an empty item between others nothing. The empty list is only joined, since its split is not
// checked.
TEST(FilterText, TheListRuleQuotesWithBlanksAndSplitsBack) {
  struct Case {
    std::vector<std::string> items;
    std::string joined;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "  "},
      {{"vflip", "hflip"}, "vflip,hflip"},
      {{"vflip,negate", "rotate=45"}, " vflip,negate ,rotate=45"},
      {{"movie=0:png:C:\\\\a b\\\\l.png [wm]"}, " movie=0:png:C:\\\\a  b\\\\l.png  [wm] "},
      {{"a ", " b", "c\td"}, " a   ,   b , c\td "},
      {{"x ,y", "", "z"}, " x  ,y ,,z"},
      {{"中文"}, "中文"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinFilterTexts(c.items), c.joined);
    if (!c.items.empty()) {
      EXPECT_EQ(SplitFilterTexts(c.joined), c.items) << c.joined;
    }
  }
}

// Stands in for reading a font file's family: only C:\f.ttf has one, so the first subtitle case
// gains FontName=Test Sans and the second, with an empty font, gains none.
std::string Family(const std::string& file) { return file == "C:\\f.ttf" ? "Test Sans" : ""; }

TEST(FilterText, StoredTextsBecomeGraphsOfTheLibraries) {
  struct Case {
    std::string stored, graph;
  };
  // A logo's label takes its item's place in the list: logo1 when it is the only item, logo2 when
  // it comes second after hflip.
  const Case cases[] = {
      {"", ""},
      // The libraries' own syntax goes on as it is.
      {"crop=600:340:20:10,scale=320:180", "crop=600:340:20:10,scale=320:180"},
      {"vflip,hflip", "[in]vflip[v1];[v1]hflip[out]"},
      {" vflip,drawbox=1:2:3:4:Red,negate ", R"([in]vflip,drawbox=x=1:y=2:w=3:h=4:color=\'Red\',negate[out])"},
      {"rotate=45",
       "[in]rotate=angle=45*PI/180:out_w=trunc(rotw(45*PI/180)/2)*2:out_h=trunc(roth(45*PI/180)/2)*2[out]"},
      {"crop=160:100:0:0,hflip", "[in]crop=160:100:0:0[v1];[v1]hflip[out]"},
      {R"( movie=0:png:C:\\a  b\\logo.png  [wm];[in][wm]  overlay=10:20:1  [out] )",
       R"(movie=filename=\'C:\\a b\\logo.png\':format_name=png_pipe:dec_threads=1[logo1];[in][logo1]overlay=x=10:y=20[out])"},
      {R"(drawtext=fontfile=\'C:\\f.ttf\'#text='Hi\n'#x=5#y=-6#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00)",
       "[in]drawtext=fontfile=\\'C:\\\\f.ttf\\':text=\\'Hi\n\\':expansion=none:x=5:y=-6:fontsize=16:"
       "fontcolor=0xFFFF00FF:boxcolor=0x0000FF00[out]"},
      {R"(ass=filename$C:\\s.srt#font$C:\\f.ttf#color$0xFFFF0000)",
       R"([in]subtitles=filename=\'C:\\s.srt\':fontsdir=\'C:\\\':force_style=\'PrimaryColour=&H0000FFFF\,FontName=Test Sans\'[out])"},
      {R"(ass=filename$s.ass#font$#color$0xFF00#codepage$GBK)",
       R"([in]subtitles=filename=\'s.ass\':charenc=\'GBK\':force_style=\'PrimaryColour=&H00FF0000\'[out])"},
      // Several filters of the wizard, a logo among them.
      {R"(hflip, movie=0:png:l.png  [wm];[in][wm]  overlay=1:2:1  [out] ,negate)",
       R"([in]hflip[v1];movie=filename=\'l.png\':format_name=png_pipe:dec_threads=1[logo2];[v1][logo2]overlay=x=1:y=2[v2];[v2]negate[out])"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateFilterText(c.stored, Family), c.graph) << c.stored;
}

// Each text is a logo, drawtext or ass item that lacks a part (the [out] label, the path, bgcolor,
// color) or has a word where a number goes or an extra key; it must throw EFilterTextError rather
// than pass through.
TEST(FilterText, AMalformedItemOfAKnownKindIsRefused) {
  const char* const cases[] = {
      "movie=0:png:l.png [wm];[in][wm] overlay=1:2:1",
      "movie=0:png: [wm];[in][wm] overlay=1:2:1 [out]",
      "movie=0:png:l.png [wm];[in][wm] overlay=a:2:1 [out]",
      R"(drawtext=fontfile=\'f.ttf\'#text='Hi'#x=5#y=6#fontsize=16#fgcolor=0xFFFF00FF)",
      R"(drawtext=fontfile=\'f.ttf)",
      R"(drawtext=fontfile=\'f.ttf\'#text='Hi'#x=5#y=6#fontsize=big#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00)",
      R"(ass=filename$s.srt#font$f.ttf)",
      R"(ass=filename$s.srt#font$f.ttf#color$red)",
      R"(ass=filename$s.srt#font$f.ttf#color$0xFF00#size$3)",
  };
  for (const char* text : cases) EXPECT_THROW(TranslateFilterText(text), EFilterTextError) << text;
}

// What a user types, which must reach its filter exactly as written.
const char* const kTyped[] = {
    R"(C:\a b\logo.png)",
    R"(Z:\tmp\中文 目录\l'o#g,o;[x]:y$%{pts}.png)",
    R"(it's "quoted")",
    R"(a,b;c[d]e:f\g#h$i='j')",
    "  two  spaces ",
    "'",
    "\\",
    "\\n is no line break",
    "[out];movie=x.png[l];[in][l]overlay",
    "a'#x=1#y=2#fontsize=3",
};

// The stored items of the filters with each typed text in each place come
// back from the list and translate to that text, quoted.
TEST(FilterText, TypedTextsAndPathsComeThroughTheStoredFormExactly) {
  // Each typed text goes through the escaper of its place (path, overlay text, subtitle value), so
  // the round trip covers both the stored escaping and the graph quoting.
  for (const std::string typed : kTyped) {
    const std::string path = lv::EscapeFilterPath(typed);
    const std::string logo = "movie=0:png:" + path + " [wm];[in][wm] overlay=1:2:1 [out]";
    // The appended "\r\nx" must come out as "\nx", as the search for the drawtext text below
    // expects.
    const std::string text = R"(drawtext=fontfile=\')" + path + R"(\'#text=')" + lv::EscapeOverlayText(typed + "\r\nx") +
                             "'#x=1#y=2#fontsize=16#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00";
    const std::string subtitle = "ass=filename$" + lv::EscapeSubtitleValue(typed) + "#font$" +
                                 lv::EscapeSubtitleValue(typed) + "#color$0xFF00#codepage$" +
                                 lv::EscapeSubtitleValue(typed);
    // Joining the items first also runs them through the list split, with a plain vflip before
    // them.
    const std::string graph = TranslateFilterText(JoinFilterTexts({"vflip", logo, text, subtitle}));
    const std::string q = QuoteFilterOption(typed);
    EXPECT_NE(graph.find("movie=filename=" + q + ":format_name"), std::string::npos) << typed << "\n" << graph;
    EXPECT_NE(graph.find("drawtext=fontfile=" + q + ":text=" + QuoteFilterOption(typed + "\nx") + ":expansion"),
              std::string::npos)
        << typed << "\n" << graph;
    EXPECT_NE(graph.find("subtitles=filename=" + q), std::string::npos) << typed << "\n" << graph;
    EXPECT_NE(graph.find(":charenc=" + q + ":force_style"), std::string::npos) << typed << "\n" << graph;
  }
}

// The libraries' own parser takes a quoted value back exactly, as one option
// of one filter.
TEST(FilterText, TheLibrariesReadAQuotedValueExactlyAndAddNoFilter) {
  using lv::AV;
  lv::LoadAVLibraries();
  for (const std::string typed : kTyped) {
    AVFilterGraph* graph = AV.avfilter_graph_alloc();
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    // The trailing null filter catches a quoted value that ends the filter early or adds another:
    // the graph must then hold more than two filters.
    const std::string text = "metadata=mode=add:key=k:value=" + QuoteFilterOption(typed) + ",null";
    ASSERT_GE(AV.avfilter_graph_parse_ptr(graph, text.c_str(), &inputs, &outputs, nullptr), 0) << text;
    ASSERT_EQ(graph->nb_filters, 2u) << text;
    uint8_t* value = nullptr;
    // av_opt_get gives an allocated copy of the option, freed with av_free below.
    ASSERT_GE(AV.av_opt_get(graph->filters[0], "value", AV_OPT_SEARCH_CHILDREN, &value), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value)), typed);
    AV.av_free(value);
    AV.avfilter_inout_free(&inputs);
    AV.avfilter_inout_free(&outputs);
    AV.avfilter_graph_free(&graph);
  }
}

// The fonts are read from the system's truetype folder, named through drive Z: on Windows.
TEST(FilterText, TheFamilyNameOfAFontFile) {
#ifdef _WIN32
  const std::string folder = "Z:\\usr\\share\\fonts\\truetype\\";
#else
  const std::string folder = "/usr/share/fonts/truetype/";
#endif
  EXPECT_EQ(lv::FontFamilyOfFile(folder + "wqy/wqy-microhei.ttc"), "WenQuanYi Micro Hei");
  EXPECT_EQ(lv::FontFamilyOfFile(folder + "dejavu/DejaVuSans.ttf"), "DejaVu Sans");
  // A missing file and data too short to hold a font both give an empty family rather than an
  // error.
  EXPECT_EQ(lv::FontFamilyOfFile(folder + "no-such-font.ttf"), "");
  EXPECT_EQ(lv::FontFamilyOfData("ttcf\xFF\xFF"), "");
}

}  // namespace
