#include "Strings.h"

#include <gtest/gtest.h>

namespace {

TEST(Strings, NameValueViewFindsSetsAndRemovesLines) {
  lv::TStrings options{"ab=128000", "flags", "Threads=2"};
  EXPECT_EQ(options.Names(1), "flags");
  EXPECT_EQ(options.ValueFromIndex(1), "");
  EXPECT_EQ(options.Values("threads"), "2");
  EXPECT_EQ(options.IndexOfName("AB"), 0);
  EXPECT_EQ(options.Values("missing"), "");

  options.SetValue("threads", "4");
  options.SetValue("g", "250");
  EXPECT_EQ(options.Text(), "ab=128000\r\nflags\r\nthreads=4\r\ng=250\r\n");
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
  lines.SetText("a\r\n\r\nb\r\n");
  EXPECT_EQ(lines, (lv::TStrings{"a", "", "b"}));
}

}  // namespace
