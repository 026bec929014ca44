/*
 * Covers the string helpers: printf-style formatting with its length cap, hours-minutes-seconds
 * text, the name=value view over a string list, and splitting text into lines on CR LF, LF or CR
 * alone.
 */
#include "Strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, FormatsPrintfStyleAndTimesWithoutLeadingZeros) {
  EXPECT_EQ(lv::Format("%s:%d", "a", 7), "a:7");
  // Formatted output is cut to 1023 characters.
  EXPECT_EQ(lv::Format("%s", std::string(2000, 'x').c_str()), std::string(1023, 'x'));
  EXPECT_EQ(lv::FormatSecondsHMS(0), "0:0:0");
  // 3725 = 1*3600 + 2*60 + 5, and no part gets a leading zero.
  EXPECT_EQ(lv::FormatSecondsHMS(3725), "1:2:5");
  // Hours do not wrap: 362439 = 100*3600 + 40*60 + 39.
  EXPECT_EQ(lv::FormatSecondsHMS(362439), "100:40:39");
}

TEST(Strings, NameValueViewFindsSetsAndRemovesLines) {
  lv::TStrings options{"ab=128000", "flags", "Threads=2"};
  // A line without "=" is all name, with an empty value.
  EXPECT_EQ(options.Names(1), "flags");
  EXPECT_EQ(options.ValueFromIndex(1), "");
  EXPECT_EQ(options.Values("threads"), "2");
  EXPECT_EQ(options.IndexOfName("AB"), 0);
  EXPECT_EQ(options.Values("missing"), "");

  // SetValue rewrites a found line with the name as given in the call, so "Threads=2" becomes
  // "threads=4"; an unknown name is appended at the end.
  options.SetValue("threads", "4");
  options.SetValue("g", "250");
  EXPECT_EQ(options.Text(), "ab=128000\r\nflags\r\nthreads=4\r\ng=250\r\n");
  // An empty value deletes the line, and for a missing name it adds nothing, which leaves three
  // lines.
  options.SetValue("ab", "");
  options.SetValue("missing", "");
  EXPECT_EQ(options.Count(), 3);
  EXPECT_EQ(options[0], "flags");
}

TEST(Strings, TextSplitsOnEveryLineBreakKind) {
  lv::TStrings lines;
  lines.SetText("one\r\ntwo\nthree\rfour");
  EXPECT_EQ(lines, (lv::TStrings{"one", "two", "three", "four"}));
  lines.SetText("");
  EXPECT_TRUE(lines.Empty());
  // A break at the very end adds no empty last line, but an empty line between two breaks is kept.
  lines.SetText("a\r\n\r\nb\r\n");
  EXPECT_EQ(lines, (lv::TStrings{"a", "", "b"}));
}

}  // namespace
