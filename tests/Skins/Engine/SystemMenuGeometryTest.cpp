/*
 * Checks the pure helpers behind the skinned system menu: splitting an entry's text at its first
 * tab into a caption, a short-cut text and a parsed short-cut code, finding where the skin list
 * starts new columns, and reading a skin name back from a list caption.
 */
#include "SystemMenuGeometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace lv;

TEST(SystemMenuGeometryTest, EntryTextSplitsIntoCaptionAndShortCut) {
  struct Case {
    std::wstring Text, Caption, ShortCutText;
    std::uint16_t ShortCut;
  };
  // Only the first tab splits; F4 parses to 0x73 and Del to 0x2E. Modifiers ignore case and spaces
  // around the plus, while an unknown modifier, a key past F24, a missing key or a second tab
  // leave the code at 0.
  const Case cases[] = {
      {L"&Close\tAlt+F4", L"&Close", L"Alt+F4", static_cast<std::uint16_t>(0x73 | kSysShortCutAlt)},
      {L"\u5173\u95ED(&C)\tAlt+F4", L"\u5173\u95ED(&C)", L"Alt+F4", static_cast<std::uint16_t>(0x73 | kSysShortCutAlt)},
      {L"&Move", L"&Move", L"", 0},
      {L"Keep\tctrl + shift+n", L"Keep", L"ctrl + shift+n",
       static_cast<std::uint16_t>('N' | kSysShortCutCtrl | kSysShortCutShift)},
      {L"Erase\tDel", L"Erase", L"Del", 0x2E},
      {L"Twice\tF12\textra", L"Twice", L"F12\textra", 0},
      {L"Odd\tMeta+K", L"Odd", L"Meta+K", 0},
      {L"Big\tF25", L"Big", L"F25", 0},
      {L"Only\tCtrl+", L"Only", L"Ctrl+", 0},
      {L"\t", L"", L"", 0},
      {L"", L"", L"", 0},
  };
  for (const Case& c : cases) {
    const SysMenuEntryText entry = SplitSysMenuText(c.Text);
    EXPECT_EQ(entry.Caption, c.Caption);
    EXPECT_EQ(entry.ShortCutText, c.ShortCutText);
    EXPECT_EQ(entry.ShortCut, c.ShortCut) << std::string(c.ShortCutText.begin(), c.ShortCutText.end());
  }
}

// Columns start at entries 20 and 40; entry 0 opens the first column without being reported.
TEST(SystemMenuGeometryTest, SkinListBreaksIntoColumnsOfTwenty) {
  // 45 skins: columns 0-19, 20-39 and 40-44.
  for (int i = 0; i < 45; ++i) EXPECT_EQ(SkinListStartsColumn(i), i == 20 || i == 40) << i;
}

TEST(SystemMenuGeometryTest, ChosenCaptionNamesTheSkin) {
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"Lumivarta &Teal", L"Lumivarta Teal"},
      {L"Lumivarta Light (internal)", L"Lumivarta Light (internal)"},
      {L"&Lumivarta Light (internal)\tX", L"Lumivarta Light (internal)"},
      {L"\u6DF1\u8272 (internal) (internal)", L"\u6DF1\u8272 (internal)"},
      {L"&&", L""},
      {L"", L""},
  };
  // Ampersands and any tab tail are dropped, and a doubled (internal) suffix keeps one; "&&" gives
  // an empty name.
  for (const auto& [caption, name] : cases) EXPECT_EQ(SkinNameFromListCaption(caption), name);
}

}  // namespace
