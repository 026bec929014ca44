/*
 * Checks the tool bar's pure geometry helpers. They cover how state flags choose the painted state
 * and the press offset, when an image index is shown, where a button's image, arrow and caption
 * go, the divider and frame sizes, and how a caption splits over two lines. Each test runs a table
 * and streams its inputs into the failure message.
 */
#include "NativeToolBarGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;

// Painted states run 0 normal, 1 hot, 2 pressed. Without the enabled bit the result is 0 even when
// hot or pressed, but the one-pixel offset follows the pressed bit alone.
TEST(NativeToolBarGeometry, ButtonStateAndPressOffset) {
  struct Case {
    std::uint8_t state;
    bool over;
    int painted, offset;
  };
  const Case cases[] = {
      {lv::ToolStateEnabled, false, 0, 0},
      {lv::ToolStateEnabled, true, 1, 0},
      {lv::ToolStateEnabled | lv::ToolStatePressed, false, 2, 1},
      {lv::ToolStateEnabled | lv::ToolStatePressed, true, 2, 1},
      {0, true, 0, 0},                        // disabled: normal, also under the cursor
      {lv::ToolStatePressed, true, 0, 1},     // disabled wins over pressed; the contents still move
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lv::ToolButtonState(c.state, c.over), c.painted) << int(c.state) << c.over;
    EXPECT_EQ(lv::ToolButtonPressOffset(c.state), c.offset) << int(c.state);
  }
}

// Only indexes in [0, count) show an image, so negative indexes and an empty list show none.
TEST(NativeToolBarGeometry, TheFirstImageOfTheListIsShown) {
  struct Case {
    int index, count;
    bool shown;
  };
  const Case cases[] = {{0, 4, true}, {3, 4, true}, {4, 4, false}, {0, 0, false}, {-1, 4, false}, {-2, 4, false}};
  for (const auto& c : cases) EXPECT_EQ(lv::ToolButtonHasImage(c.index, c.count), c.shown) << c.index << "/" << c.count;
}

// In the first case a 16-pixel image centres in 40: (40 - 16) / 2 = 12. The caption then starts
// under it at 4 + 16 = 20. With the 8-pixel arrow the image centres in (40 - 8 - 16) / 2 = 8, and
// the arrow sits at 30, 9. The divider is 4 wide from width / 2 - 1, so width 8 gives 3..7 and
// width 7 gives 2..6, with 2 pixels off top and bottom.
TEST(NativeToolBarGeometry, ButtonLayout) {
  struct Case {
    const char* name;
    lv::TToolButtonParts parts;
    lv::TToolButtonLayout layout;
  };
  const Case cases[] = {
      {"image above caption", {40, 44, 16, 16, 0, 0, 0}, {12, 4, 0, 0, {2, 20, 38, 42}}},
      {"pressed: all one pixel right and down", {40, 44, 16, 16, 0, 0, 1}, {13, 5, 0, 0, {3, 21, 39, 43}}},
      {"no image list: caption from the top", {40, 22, 0, 0, 0, 0, 0}, {20, 4, 0, 0, {2, 2, 38, 20}}},
      {"drop-down arrow at the right, image beside it", {40, 24, 16, 16, 8, 6, 0}, {8, 4, 30, 9, {2, 20, 38, 22}}},
      {"pressed drop-down", {40, 24, 16, 16, 8, 6, 1}, {9, 5, 31, 10, {3, 21, 39, 23}}},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::LayOutToolButton(c.parts), c.layout) << c.name;
  EXPECT_EQ(lv::ToolDividerRect(8, 22), (PixelRect{3, 2, 7, 20}));
  EXPECT_EQ(lv::ToolDividerRect(7, 22), (PixelRect{2, 2, 6, 20}));
  EXPECT_EQ(lv::ToolFrameWidth(30, 26), 2);
  EXPECT_EQ(lv::ToolFrameWidth(31, 26), 2);
}

// The first line keeps the most words that fit. "Go up one level" is 90 wide, so at 60 it breaks
// after "Go up one" (54), and at 30 after "Go up" (30). A caption whose first word is too wide, or
// which has no space to break at, stays as one text.
TEST(NativeToolBarGeometry, CaptionSplitsAfterTheMostWordsThatFit) {
  // Every character is 6 pixels wide.
  const auto measure = [](std::wstring_view text) { return static_cast<int>(text.size()) * 6; };
  struct Case {
    const wchar_t* caption;
    int width;
    lv::TCaptionLines lines;
  };
  const Case cases[] = {
      {L"Open", 40, {L"Open", L""}},                           // fits: one text
      {L"Go up one level", 60, {L"Go up one", L"level"}},     // "Go up one" is 54 wide
      {L"Go up one level", 30, {L"Go up", L"one level"}},
      {L"Desktop folders", 30, {L"Desktop folders", L""}},    // no word fits the first line: one text
      {L"Recent  places", 60, {L"Recent", L"places"}},         // double spaces are not kept on the second line
      {L" leading space", 30, {L" leading space", L""}},
      {L"\x6700\x8fd1\x4f7f\x7528\x7684\x4f4d\x7f6e", 30, {L"\x6700\x8fd1\x4f7f\x7528\x7684\x4f4d\x7f6e", L""}},
      {L"", 30, {L"", L""}},
  };
  for (const auto& c : cases) {
    const auto lines = lv::SplitToolCaption(c.caption, c.width, measure);
    EXPECT_TRUE(lines == c.lines) << c.width;
  }
}

}  // namespace
