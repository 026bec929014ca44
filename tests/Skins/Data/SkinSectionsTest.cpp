/*
 * Checks how skin ini text becomes section records. TSkinIni parses the text case-sensitively and
 * in file order. ReadSkinSections turns it, plus an optional list of common lines, into the skin's
 * global values and a vector of TsGeneralData, and FindSectionIndex looks a section up by its
 * exact name. The Read helper bundles both outputs and indexes sections by name, so each test
 * gives only ini text and expectations. The cases cover inheritance through PARENTCLASS with
 * cycles and a depth bound, hot-state values, gradient parsing, global values, ESkinError on bad
 * values, and merging of common sections.
 */
#include "SkinSections.h"

#include "SkinPack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lv::TsGeneralData;

// Result of one ReadSkinSections call: the global skin data and the parsed sections in their
// stored order.
struct Read {
  lv::TsSkinData skin;
  std::vector<TsGeneralData> sections;
  // A missing name records a test failure, then at() throws std::out_of_range, because index -1
  // cast to size_t is far past the end.
  const TsGeneralData& operator[](const std::string& name) const {
    const int index = lv::FindSectionIndex(sections, name);
    EXPECT_GE(index, 0) << name;
    return sections.at(static_cast<size_t>(index));
  }
};

// Each common entry is one ini line. The default empty list reads the skin text alone.
Read ReadText(const std::string& text, const std::vector<std::string>& common = {}) {
  Read r;
  lv::ReadSkinSections(lv::TSkinIni(text), common, r.skin, r.sections);
  return r;
}

TEST(SkinSections, IniIsCaseSensitiveAndKeepsFileOrder) {
  // CRLF and LF endings are mixed, along with a comment line, spaces around a value and a second
  // [B] block. The checks below show that block merging into the first one without a second "B"
  // entry.
  const lv::TSkinIni ini("; comment\r\n[B]\nKey=1\nkey = two \n[A]\r\nx=$10\n\n[B]\nLate=3\nKey=9\n");
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"B", "A"}));
  // Key=1 from the first block wins over the later Key=9.
  EXPECT_EQ(ini.ReadInteger("B", "Key", 0), 1);
  EXPECT_EQ(ini.ReadString("B", "key", ""), "two");
  // The section name must match case too, so the default comes back.
  EXPECT_EQ(ini.ReadString("b", "Key", "-"), "-");
  // A leading $ reads the value as hexadecimal: $10 is 16.
  EXPECT_EQ(ini.ReadInteger("A", "x", 0), 16);
  EXPECT_EQ(ini.ReadInteger("B", "key", -1), -1);  // not a number
  // "Key" and "key" are separate keys, and the repeated "Key" is listed once, in the order it
  // first appeared.
  EXPECT_EQ(ini.Keys("B"), (std::vector<std::string>{"Key", "key", "Late"}));
}

// Values a section gets from its own lines and from its parents.
TEST(SkinSections, ValuesInheritThroughParentClass) {
  const Read r = ReadText(
      "[GLOBALINFO]\nVERSION=6.4\n"
      "[SMALL]\nCOLOR=16777215\nTRANSPARENCY=100\nGRADIENTDATA=N/A\nGRADIENTPERCENT=30\nSTATES=3\n"
      "[SPLITTER]\nPARENTCLASS=SMALL\n"
      "[CHILD]\nPARENTCLASS=SPLITTER\nCOLOR=-1\nTRANSPARENCY=?\nFONTCOLOR=$FF0000\n"
      "[SELF]\nPARENTCLASS=SELF\nCOLOR=255\n"
      "[LOOPA]\nPARENTCLASS=LOOPB\n[LOOPB]\nPARENTCLASS=LOOPA\n"
      "[ONE]\nSTATES=1\nCOLOR=$123456\nHOTCOLOR=$654321\n"
      "[NOGRAD]\nGRADIENTDATA= \nGRADIENTPERCENT=50\n");
  struct Case {
    const char* section;
    int color, transparency, gradientPercent, states;
    const char* parent;
  };
  // SPLITTER has only PARENTCLASS, so all its values come from SMALL. SELF and the LOOPA/LOOPB
  // cycle end in the defaults: colour 0xFFFFFF, 4 states, zero transparency and gradient percent.
  // ParentClass keeps the name as written either way.
  const Case cases[] = {
      {"SPLITTER", 0xFFFFFF, 100, 30, 3, "SMALL"},
      {"CHILD", 0xFFFFFF, 100, 30, 3, "SPLITTER"},  // -1 and "?" count as absent
      {"SELF", 255, 0, 0, 4, "SELF"},
      {"LOOPA", 0xFFFFFF, 0, 0, 4, "LOOPB"},  // a cycle ends in the defaults
      {"ONE", 0x123456, 0, 0, 1, ""},
      {"NOGRAD", 0xFFFFFF, 0, 0, 4, ""},  // a gradient of one character is none
  };
  for (const auto& c : cases) {
    const TsGeneralData& s = r[c.section];
    EXPECT_EQ(s.Color, c.color) << c.section;
    EXPECT_EQ(s.Transparency, c.transparency) << c.section;
    EXPECT_EQ(s.GradientPercent, c.gradientPercent) << c.section;
    EXPECT_EQ(s.States, c.states) << c.section;
    EXPECT_EQ(s.ParentClass, c.parent) << c.section;
  }
  // GradientData keeps the raw text even when it holds no usable stop.
  EXPECT_EQ(r["SPLITTER"].GradientData, "N/A");
  // FONTCOLOR fills only the first font colour slot; the others stay -1.
  EXPECT_EQ(r["CHILD"].FontColor[0], 0xFF0000);
  EXPECT_EQ(r["CHILD"].FontColor[1], -1);
  // One state: the hot look is the normal one, the hot members stay zero.
  EXPECT_EQ(r["ONE"].HotColor, 0);
  // Props[1] is the hot look. With one state it copies Props[0].
  EXPECT_EQ(r["ONE"].Props[1].Color, r["ONE"].Props[0].Color);
  EXPECT_EQ(r["SPLITTER"].Props[0].Transparency, 100);
  EXPECT_EQ(r.skin.Version, 6.4);
  // Lookups are case-sensitive. GLOBALINFO is stored as a section of its own, first in file order.
  EXPECT_EQ(lv::FindSectionIndex(r.sections, "splitter"), -1);
  EXPECT_EQ(lv::FindSectionIndex(r.sections, "GLOBALINFO"), 0);
}

TEST(SkinSections, DeepChainsStopAtTheDepthBound) {
  std::string text = "[S0]\nCOLOR=77\n";
  // Builds the chain S40 to S39 and down to S0, where only S0 has a colour. S16, 16 steps from S0,
  // still inherits 77, but S40 gets the default, so the walk stops somewhere after 16 levels and
  // before 40.
  for (int i = 1; i <= 40; ++i) text += "[S" + std::to_string(i) + "]\nPARENTCLASS=S" + std::to_string(i - 1) + "\n";
  const Read r = ReadText(text);
  EXPECT_EQ(r["S16"].Color, 77);
  EXPECT_EQ(r["S40"].Color, 0xFFFFFF);
}

TEST(SkinSections, HotLookAndGradients) {
  const Read r = ReadText(
      "[BUTTON]\nSTATES=3\nCOLOR=$F0F0F0\nHOTCOLOR=$FFE0C0\nHOTFONTCOLOR=$800000\nHOTTCLEFT=5\n"
      "GRADIENTDATA=16777215;15790320;50;0;0;15790320;14737632;50;0;0;1;2\nGRADIENTPERCENT=100\n"
      "HOTGRADIENTDATA=1;2;100;1;0\nHOTGRADIENTPERCENT=40\nGSIZE=3\nHGSIZE=4\nSHOWFOCUS=true\n");
  const TsGeneralData& b = r["BUTTON"];
  // GRADIENTDATA has 12 words: two full stops of five words each, then two words that cannot form
  // a third stop.
  ASSERT_EQ(b.GradientArray.size(), 2u);  // the incomplete third stop is dropped
  // A TsGradPie holds two colours, the percent and the mode, the first four words of the stop.
  EXPECT_EQ(b.GradientArray[1], (lv::TsGradPie{15790320, 14737632, 50, 0}));
  ASSERT_EQ(b.HotGradientArray.size(), 1u);
  EXPECT_EQ(b.HotGradientArray[0].Mode, 1);
  // HOTCOLOR, HOTFONTCOLOR and HOTTCLEFT go to Props[1]. HOTTCLEFT lands in FontColor[1], the slot
  // after the main font colour.
  EXPECT_EQ(b.Props[1].Color, 0xFFE0C0);
  EXPECT_EQ(b.Props[1].FontColor[0], 0x800000);
  EXPECT_EQ(b.Props[1].FontColor[1], 5);
  EXPECT_EQ(b.Props[1].GradientPercent, 40);
  // GSIZE sets the normal look's text glow size and HGSIZE the hot look's.
  EXPECT_EQ(b.Props[0].TextGlowSize, 3);
  EXPECT_EQ(b.Props[1].TextGlowSize, 4);
  EXPECT_TRUE(b.ShowFocus);
}

TEST(SkinSections, GlobalValues) {
  const Read r = ReadText(
      "[GLOBALINFO]\nAUTHOR=Us\nSHADOW1OFFSET=3\nTITLEHEIGHT=28\nBORDERWIDTH=70000\nBICONCLOSEGLOW=6\n");
  EXPECT_EQ(r.skin.Author, "Us");
  EXPECT_EQ(r.skin.Shadow1Offset, 3);
  // A key absent from GLOBALINFO takes its default: -1 for SHADOW1BLUR, 8 for the form offset.
  EXPECT_EQ(r.skin.Shadow1Blur, -1);
  EXPECT_EQ(r.skin.ExtMaxTitleHeight, 28);  // 0 means the title height
  // 70000 does not fit in 16 bits. Only its low 16 bits are kept, so the value is 70000 - 65536 =
  // 4464.
  EXPECT_EQ(r.skin.ExtBorderWidth, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(r.skin.ExtFormOffset, 8);
  EXPECT_EQ(r.skin.CloseGlowSize, 6);
  // Empty text still loads and gives version 0.
  EXPECT_EQ(ReadText("").skin.Version, 0);
}

TEST(SkinSections, StrictGlobalValuesEndTheLoad) {
  // Unlike section values, these global keys throw ESkinError on a value that is not an integer,
  // on a fraction and on an empty value.
  for (const char* text : {"[GLOBALINFO]\nSHADOW1OFFSET=x\n", "[GLOBALINFO]\nBICONMINGLOWMARGIN=1.5\n",
                           "[GLOBALINFO]\nSHADOW1BLUR=\n"})
    EXPECT_THROW(ReadText(text), lv::ESkinError) << text;
}

// A gradient stop's colours, percent and mode must be integers (its fifth
// word is never read, nor a trailing part); another word ends the load.
TEST(SkinSections, GradientWordsThatAreNoIntegersEndTheLoad) {
  struct Case {
    const char* data;
    const char* bad;  // nullptr: it loads
  } cases[] = {
      {"255;0;0;2;0;red;0;0;2;0", "red"},
      {"255;0;50%;2;0", "50%"},
      {"255;0;0;1.5;0", "1.5"},
      {"255;$FF;0;2;any;1;2;x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // Each case runs under both gradient keys, with the same result expected.
    for (const char* key : {"GRADIENTDATA", "HOTGRADIENTDATA"}) {
      const std::string text = std::string("[BUTTON]\nSTATES=2\n") + key + "=" + c.data + "\n";
      // The loading case has eight words: "$FF" is valid hex, "any" is the unread fifth word, and
      // the last three words are an incomplete stop that is dropped.
      if (c.bad == nullptr) {
        EXPECT_NO_THROW(ReadText(text));
        continue;
      }
      try {
        ReadText(text);
        ADD_FAILURE() << key << " loaded";
      } catch (const lv::ESkinError& e) {
        // The message quotes the first offending word exactly.
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.bad) + "' is not a valid integer value");
      }
    }
  }
}

TEST(SkinSections, CommonSectionsAddWhatTheSkinLacks) {
  // Common sections are added only where the skin lacks them. BUTTON and MINE exist, so their
  // common COLOR lines are ignored. In the common lines, a lowercase key still takes effect, and
  // "button" comes out as the parent name BUTTON.
  const Read r = ReadText("[BUTTON]\nCOLOR=100\nGLOW=7\nSTATES=2\nHOTCOLOR=5\n[MINE]\nSTATES=1\n",
                          {"; note", "[BUTTON]", "COLOR=1", "[MINE2]", "parentclass=button", "glow=-1",
                           "TRANSPARENCY=0x1E", "[PLAIN]", "Glow=-1", "[MINE]", "COLOR=3"});
  EXPECT_EQ(r["BUTTON"].Color, 100);  // the skin's own section wins
  EXPECT_EQ(r["MINE"].Color, 0xFFFFFF);
  const TsGeneralData& mine2 = r["MINE2"];
  EXPECT_EQ(mine2.ParentClass, "BUTTON");
  EXPECT_EQ(mine2.Color, 100);
  // glow=-1 counts as absent, so MINE2 inherits GLOW=7 from the skin's BUTTON.
  EXPECT_EQ(mine2.Glow, 7);
  // The 0x prefix is accepted: 0x1E is 30.
  EXPECT_EQ(mine2.Transparency, 30);
  EXPECT_EQ(mine2.HotColor, 5);
  EXPECT_EQ(mine2.States, 4);
  EXPECT_EQ(r["PLAIN"].Glow, 0);
  EXPECT_EQ(r["PLAIN"].ParentClass, "-1");
  // Added sections follow the skin's own sections, in the order of the common list.
  EXPECT_EQ(r.sections.back().SectionName, "PLAIN");
}

}  // namespace
