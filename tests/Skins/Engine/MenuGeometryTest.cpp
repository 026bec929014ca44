/*
 * Checks the pure menu-layout helpers in `lv` against fixed pixel cases: how a caption is classed
 * and measured, item and popup sizes, the rectangles of an item's parts, separators, frame strips,
 * and the menu-bar helpers. The tests feed plain numbers and a default `TMenuMetrics`, so a
 * failure points at the arithmetic rather than at any drawing.
 */
#include "MenuGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;
using lv::TMenuMetrics;
using lv::TsMenuItemType;

TEST(MenuGeometry, KindsAndMeasuredTextOfCaptions) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* shortCut;
    TsMenuItemType type;
    const wchar_t* measured;
  };
  // A lone dash is a divider and measures as empty even with a shortcut. Text that both starts and
  // ends with a dash is a heading, measured with one extra dash on each side, so "--" measures as
  // "----". A single leading dash stays a normal item.
  const Case cases[] = {
      {L"-", L"Ctrl+X", TsMenuItemType::smDivider, L""},
      {L"-\u6807\u9898-", L"", TsMenuItemType::smCaption, L"--\u6807\u9898--"},
      {L"--", L"", TsMenuItemType::smCaption, L"----"},
      {L"\u65B0\u5EFA\u7B5B\u9009", L"Ctrl+N", TsMenuItemType::smNormal, L"\u65B0\u5EFA\u7B5B\u9009Ctrl+N"},
      {L"-a", L"", TsMenuItemType::smNormal, L"-a"},
      {L"", L"", TsMenuItemType::smNormal, L""},
  };
  for (const Case& c : cases) {
    // The trace shows only the expected kind, so a failing row is found by its type.
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.type));
    EXPECT_EQ(lv::MenuItemTypeOf(c.caption), c.type);
    EXPECT_EQ(lv::MeasuredMenuText(c.caption, c.shortCut), c.measured);
  }
}

TEST(MenuGeometry, CaptionTitlesAndBackspaceCaptionsKeepWideText) {
  // Title extraction drops the dashes on both sides and, as the second call shows, anything after
  // the closing dashes.
  EXPECT_EQ(lv::CaptionItemTitle(L"-\u4EFB\u52A1-"), L"\u4EFB\u52A1");
  EXPECT_EQ(lv::CaptionItemTitle(L"---\u4EFB\u52A1\u5217\u8868---x"), L"\u4EFB\u52A1\u5217\u8868");
  EXPECT_EQ(lv::CaptionItemTitle(L"---"), L"");
  // A leading backspace marks a right-aligned caption; the backspace is removed and six spaces are
  // appended.
  const auto right = lv::MenuCaptionText(L"\b\u5E2E\u52A9");
  EXPECT_TRUE(right.RightAligned);
  EXPECT_EQ(right.Text, L"\u5E2E\u52A9      ");
  const auto plain = lv::MenuCaptionText(L"\u5E2E\u52A9");
  EXPECT_FALSE(plain.RightAligned);
  EXPECT_EQ(plain.Text, L"\u5E2E\u52A9");
}

TEST(MenuGeometry, ItemSizes) {
  const TMenuMetrics m;  // margin 2, spacing 8
  // Without a glyph source an item still reserves 16 pixels twice.
  EXPECT_EQ(lv::MenuItemWidth(m, 16, 50, 0, true), 2 * 16 + 50 + 3 * 2 + 8);
  // The extra 32 is added only when the last argument is true; the next call leaves it out and
  // stays at 96.
  EXPECT_EQ(lv::MenuItemWidth(m, 16, 50, 32, true), 96 + 32);
  EXPECT_EQ(lv::MenuItemWidth(m, 16, 50, 32, false), 96);
  // 28 is also where the caption starts in `PartsOfAnItem` for the same 16-pixel glyph.
  EXPECT_EQ(lv::MenuGlyphColumn(m, 16), 28);

  struct Case {
    TsMenuItemType type;
    int textHeight, glyphHeight, height;
  };
  const Case cases[] = {
      {TsMenuItemType::smDivider, 40, 16, 2},   // whatever the font
      {TsMenuItemType::smNormal, 13, 16, 20},   // 16.25 -> 16, glyph 16
      {TsMenuItemType::smNormal, 14, 16, 22},   // 17.5 -> 18 (even)
      {TsMenuItemType::smNormal, 10, 16, 20},   // 12.5 -> 12, the glyph wins
      {TsMenuItemType::smNormal, 18, 16, 26},   // 22.5 -> 22 (even)
      {TsMenuItemType::smNormal, 15, 16, 23},   // 18.75 -> 19
      {TsMenuItemType::smCaption, 10, 16, 16},  // no glyph for a heading
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textHeight);
    EXPECT_EQ(lv::MenuItemHeight(m, c.type, c.textHeight, c.glyphHeight), c.height);
  }
}

TEST(MenuGeometry, PopupSizeFromColumns) {
  using Items = std::vector<lv::TMenuColumnItem>;
  // An empty item list gives a zero-sized popup.
  EXPECT_EQ(lv::CalcMenuWidth(Items{}), 0);
  EXPECT_EQ(lv::CalcMenuHeight(Items{}), 0);
  const Items one{{100, 20, false}, {80, 2, false}, {120, 20, false}};
  // With no column break the width is the widest item plus 12 (120 -> 132) and the height is the
  // sum of the heights (20 + 2 + 20 = 42).
  EXPECT_EQ(lv::CalcMenuWidth(one), 132);
  EXPECT_EQ(lv::CalcMenuHeight(one), 42);
  // The flagged third item opens a second column. The widths are 100 + 12 = 112 and 70 + 12 = 82,
  // with 4 between them. The height is the taller column, 3 * 20 = 60.
  const Items two{{100, 20, false}, {80, 20, false}, {60, 20, true}, {70, 20, false}, {50, 20, false}};
  EXPECT_EQ(lv::CalcMenuWidth(two), 112 + 4 + 82);
  EXPECT_EQ(lv::CalcMenuHeight(two), 60);
}

TEST(MenuGeometry, PartsOfAnItem) {
  const TMenuMetrics m;
  // Arguments after the metrics are item width 200, height 20, glyph 16 x 16, check 12 x 10, and
  // right-to-left. The check is centred vertically: (20 - 10) / 2 = 5.
  auto ltr = lv::LayoutMenuItem(m, 200, 20, 16, 16, 12, 10, false);
  EXPECT_EQ(ltr.Check, (PixelRect{2, 5, 14, 15}));
  EXPECT_EQ(ltr.Glyph, (PixelRect{2, 2, 18, 18}));
  EXPECT_EQ(ltr.Caption, (PixelRect{28, 0, 200, 20}));
  auto rtl = lv::LayoutMenuItem(m, 200, 20, 16, 16, 12, 10, true);
  // Right-to-left mirrors the parts: the check ends at 200, the glyph spans 200 - 2 - 16 = 182 to
  // 198, and the caption ends at 200 - 28 = 172.
  EXPECT_EQ(rtl.Check, (PixelRect{188, 5, 200, 15}));
  EXPECT_EQ(rtl.Glyph, (PixelRect{182, 2, 198, 18}));
  EXPECT_EQ(rtl.Caption, (PixelRect{0, 0, 172, 20}));
  // A zero-sized check mark yields an empty check rectangle.
  EXPECT_TRUE(lv::LayoutMenuItem(m, 200, 20, 16, 16, 0, 0, false).Check.IsEmpty());
  // A 40-wide shortcut ends 8 pixels before the item's right edge, at 192.
  EXPECT_EQ(lv::MenuShortCutRect(200, 20, 40, false), (PixelRect{152, 0, 192, 20}));
  EXPECT_EQ(lv::MenuShortCutRect(200, 20, 40, true), (PixelRect{6, 0, 192, 20}));
}

TEST(MenuGeometry, SeparatorLineStartsPastTheGlyphColumn) {
  const TMenuMetrics m;
  // The line's left edge never goes below 10, follows the glyph column at 26 -> 28, and moves 32
  // further right when the third argument is 32. It always stops 2 pixels short of the width.
  EXPECT_EQ(lv::MenuSeparatorRect(m, 150, 2, 0, 5), (PixelRect{10, 0, 148, 2}));
  EXPECT_EQ(lv::MenuSeparatorRect(m, 150, 2, 0, 26), (PixelRect{28, 0, 148, 2}));
  EXPECT_EQ(lv::MenuSeparatorRect(m, 150, 2, 32, 26), (PixelRect{60, 0, 148, 2}));
}

TEST(MenuGeometry, FrameStripsOfAnItem) {
  const TMenuMetrics m;  // border 3
  using Strips = std::vector<PixelRect>;
  // The first strip list has a 3-pixel top strip, and the side strips run from 3 to 23 for the
  // 20-pixel item at y 0.
  EXPECT_EQ(lv::MenuFrameStrips(m, 120, 80, 0, 0, true, true, false, 0, 20),
            (Strips{{0, 0, 120, 3}, {0, 3, 3, 23}, {117, 3, 120, 23}}));
  // The third flag adds the bottom strip. The side strips cover 57..77, which is the item at y 54
  // shifted down by the 3-pixel border, and the left strip is 5 + 32 = 37 wide.
  EXPECT_EQ(lv::MenuFrameStrips(m, 120, 80, 5, 32, true, false, true, 54, 20),
            (Strips{{0, 77, 120, 80}, {0, 57, 37, 77}, {117, 57, 120, 77}}));
  // With every flag false only the two side strips remain, and the left one is just 5 wide.
  EXPECT_EQ(lv::MenuFrameStrips(m, 120, 80, 5, 32, false, false, false, 20, 20),
            (Strips{{0, 23, 5, 43}, {117, 23, 120, 43}}));
}

TEST(MenuGeometry, SkinBorderWidthExtraLineAndMenuBar) {
  EXPECT_EQ(lv::SkinMenuBorderWidth(false, 7), 0);
  // A skinned menu with a non-positive border width falls back to 3; an unskinned one gets 0
  // whatever width is given.
  EXPECT_EQ(lv::SkinMenuBorderWidth(true, 0), 3);
  EXPECT_EQ(lv::SkinMenuBorderWidth(true, -2), 3);
  EXPECT_EQ(lv::SkinMenuBorderWidth(true, 5), 5);
  EXPECT_EQ(lv::ExtraLineCaptionOffset(false, 16), 12);
  EXPECT_EQ(lv::ExtraLineCaptionOffset(true, 16), 36);
  EXPECT_EQ(lv::MainMenuItemHeight(20), 19);
  EXPECT_EQ(lv::MainMenuItemWidth(40, 0), 40);
  // A 16-pixel glyph widens a 40-pixel menu-bar item to 62; with no glyph the width stays 40.
  EXPECT_EQ(lv::MainMenuItemWidth(40, 16), 62);
  // Only the ampersand marker is removed; the parentheses and the letter stay.
  EXPECT_EQ(lv::WithoutAmpersands(L"\u6587\u4EF6(&F)"), L"\u6587\u4EF6(F)");
}

}  // namespace
