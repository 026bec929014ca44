/*
 * Checks the small helpers the skin code relies on: byte clamping, hex and skin-integer parsing,
 * word splitting on a separator, text replacement, folder path endings, rectangle tests and a list
 * of class names. Each case pairs an input with its expected result.
 */
#include "SkinUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SkinUtils, NumbersAndRectangles) {
  EXPECT_EQ(lv::ClampByte(-5), 0);
  EXPECT_EQ(lv::ClampByte(300), 255);
  // A trailing H is accepted. "1G" gives 0, not the partial value 1.
  EXPECT_EQ(lv::ParseHex64("1FH"), 31u);
  EXPECT_EQ(lv::ParseHex64("1G"), 0u);
  EXPECT_EQ(lv::ParseHex64(""), 0u);
  EXPECT_TRUE(lv::IsBetween(5, 10, 1));
  // 50 plus 20 per cent of the remaining 50 gives 60.
  EXPECT_EQ(lv::AddPercentOfRemainder(50, 20), 60);
  EXPECT_EQ(lv::RectWidth({10, 0, 4, 0}), -6);
  // An inverted rectangle has a negative width unless the second argument clamps it to 0.
  EXPECT_EQ(lv::RectWidth({10, 0, 4, 0}, true), 0);
  EXPECT_FALSE(lv::RectsOverlap({0, 0, 10, 10}, {10, 0, 20, 10}));
  EXPECT_TRUE(lv::RectsOverlap({0, 0, 10, 10}, {9, 9, 20, 20}));
  // A rectangle of zero width overlaps nothing.
  EXPECT_FALSE(lv::RectsOverlap({0, 0, 10, 10}, {5, 5, 5, 8}));
}

TEST(SkinUtils, WordsOfAText) {
  // Empty words between separators do not count: ";a;;b;" has two words, and the second starts at
  // the 1-based position 5.
  EXPECT_EQ(lv::WordCount(";a;;b;", ";"), 2);
  EXPECT_EQ(lv::WordPosition(2, ";a;;b;", ";"), 5u);
  // A missing word gives position 0.
  EXPECT_EQ(lv::WordPosition(3, ";a;;b;", ";"), 0u);
  EXPECT_EQ(lv::ExtractWord(2, "!X.BMP!3!1", "!"), "3");
  EXPECT_EQ(lv::ExtractWord(9, "!X.BMP!3!1", "!"), "");
  EXPECT_EQ(lv::WordToInt(1, "$1F;x", ";"), 31);
  EXPECT_EQ(lv::WordToInt(2, "$1F;x", ";"), 0);
  EXPECT_EQ(lv::WordCount("", ";"), 0);
}

TEST(SkinUtils, TextReplacementEndsForEveryInput) {
  struct Case {
    const char *text, *oldText, *newText, *result;
  };
  const Case cases[] = {
      {"a-b-c", "-", "--", "a--b--c"},  // inserted text is not scanned again
      {"abc", "", "x", "abc"},          // an empty search text replaces nothing
      {"", "a", "b", ""},
      {"aaa", "aa", "b", "ba"},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::ReplaceAll(c.text, c.oldText, c.newText), c.result) << c.text;
  EXPECT_EQ(lv::DeleteChars(" a b ", ' '), "ab");
}

TEST(SkinUtils, FolderPathsEndInOneBackslash) {
  // A lone letter is taken as a drive.
  EXPECT_EQ(lv::WithTrailingBackslash("C"), "C:\\");
  EXPECT_EQ(lv::WithTrailingBackslash("c:/skins/"), "c:/skins\\");
  EXPECT_EQ(lv::WithTrailingBackslash("c:\\skins\\"), "c:\\skins\\");
  EXPECT_EQ(lv::WithTrailingBackslash("skins"), "skins\\");
  EXPECT_EQ(lv::WithTrailingBackslash(""), "");
}

TEST(SkinUtils, IntegerFormsOfSkinFiles) {
  struct Case {
    const char* text;
    bool valid;
    int value;
  };
  // "$FFFFFFFF" wraps to -1 as a 32-bit value. "$1FFFFFFFF" and "99999999999" need more than 32
  // bits and are rejected. Spaces around the number are allowed.
  const Case cases[] = {
      {"42", true, 42},          {"-1", true, -1},     {"$FF00FF", true, 0xFF00FF}, {"0x1f", true, 31},
      {"$FFFFFFFF", true, -1},   {" 7 ", true, 7},     {"12a", false, 0},           {"", false, 0},
      {"$", false, 0},           {"99999999999", false, 0}, {"$1FFFFFFFF", false, 0}, {"N/A", false, 0},
  };
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(lv::ParseSkinInteger(c.text, value), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(SkinUtils, NeverSkinnedClasses) {
  EXPECT_TRUE(lv::IsNeverSkinnedClass("TApplication"));
  EXPECT_TRUE(lv::IsNeverSkinnedClass("TfcPopup"));
  // Class names are matched case-sensitively.
  EXPECT_FALSE(lv::IsNeverSkinnedClass("tapplication"));
  EXPECT_FALSE(lv::IsNeverSkinnedClass("TFormMain"));
}

}  // namespace
