/*
 * Unit tests for the pure geometry and text helpers used to draw small controls: check and radio
 * glyphs, check captions, group box captions, up-down button halves, link captions, and centring
 * or corner placement of images. Most tests are table-driven, and each row is labelled with
 * SCOPED_TRACE so that a failure names its case. The helpers take plain sizes, style words and
 * flags, so no test depends on shared state or on the order of calls.
 */
#include "SmallGeometry.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lv::PixelRect;
using lv::SmallPoint;
using lv::SmallSize;

// ---- Check boxes and radio buttons.

TEST(SmallGeometryTest, GlyphMaskFollowsTheButtonTypeAndCheckState) {
  struct Case {
    const char* name;
    std::uint32_t style;
    const char* unchecked;
    const char* checked;
  };
  // The last two rows add high flag bits to the type: 0x00030029 keeps the low type 0x9 and 0x2006
  // keeps 0x6, and the mask must still follow that low type.
  const Case cases[] = {
      {"BS_CHECKBOX", 0x2, "BOXUNCHECKED", "BOXCHECKED"},
      {"BS_AUTOCHECKBOX", 0x3, "BOXUNCHECKED", "BOXCHECKED"},
      {"BS_RADIOBUTTON", 0x4, "RADIOUNCHECKED", "RADIOCHECKED"},
      {"BS_3STATE", 0x5, "BOXUNCHECKED", "BOXCHECKED"},
      {"BS_AUTO3STATE", 0x6, "BOXUNCHECKED", "BOXCHECKED"},
      {"BS_AUTORADIOBUTTON", 0x9, "RADIOUNCHECKED", "RADIOCHECKED"},
      {"BS_AUTORADIOBUTTON with WS_TABSTOP, WS_GROUP and BS_LEFTTEXT", 0x00030029, "RADIOUNCHECKED", "RADIOCHECKED"},
      {"BS_AUTO3STATE with BS_MULTILINE", 0x2006, "BOXUNCHECKED", "BOXCHECKED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the check state: 0 unchecked, 1 checked, 2 indeterminate.
    EXPECT_EQ(lv::CheckGlyphMaskName(c.style, 0), c.unchecked);
    EXPECT_EQ(lv::CheckGlyphMaskName(c.style, 1), c.checked);
    // Indeterminate shows the greyed box for radio buttons too.
    EXPECT_EQ(lv::CheckGlyphMaskName(c.style, 2), "BOXGRAYED");
  }
}

TEST(SmallGeometryTest, StatesReadFromTheButtonState) {
  struct Case {
    std::uint32_t buttonState;
    bool hovered;
    int check, glyph;
  };
  // Check state: bit 0x1 gives 1, bit 0x2 gives 2, and 0x3 gives 2, so 0x2 outranks 0x1. Glyph
  // state: hover or bit 0x8 gives 1, and bit 0x4 gives 2 even when hovered (0xD).
  const Case cases[] = {
      {0x0, false, 0, 0}, {0x0, true, 0, 1},  {0x1, false, 1, 0},  {0x2, false, 2, 0},
      {0x3, false, 2, 0}, {0x4, false, 0, 2}, {0x8, false, 0, 1},  {0xD, true, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.buttonState << " hovered " << c.hovered);
    EXPECT_EQ(lv::CheckStateOf(c.buttonState), c.check);
    EXPECT_EQ(lv::CheckGlyphStateOf(c.buttonState, c.hovered), c.glyph);
  }
}

TEST(SmallGeometryTest, GlyphSizeFromTheMask) {
  // An own image of 48x26 wins over the 100x100 mask rectangle: 48/3 = 16 wide and 26/2 = 13 high.
  lv::TsMaskData own;
  own.OwnImage = std::make_shared<lv::Bitmap32>();
  own.OwnImage->SetSize(48, 26);
  own.MaskRect = {0, 0, 100, 100};
  EXPECT_EQ(lv::CheckGlyphSize(own), (SmallSize{16, 13}));

  struct Case {
    const char* name;
    int count, type;
    SmallSize expected;
  };
  // From the 39x26 mask: three images in one row give 39/3 = 13 by 26; type 1 halves the height to
  // 13; a count of 0 keeps the whole 39 width; type -1 gives height 0.
  const Case cases[] = {
      {"three images, one row", 3, 0, {13, 26}},
      {"three images, two halves", 3, 1, {13, 13}},
      {"no image count", 0, 0, {39, 26}},
      {"no frame rows", 3, -1, {13, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lv::TsMaskData mask;
    mask.MaskRect = lv::RectOfSize(5, 7, 39, 26);
    mask.ImageCount = std::int16_t(c.count);
    mask.MaskType = std::int16_t(c.type);
    EXPECT_EQ(lv::CheckGlyphSize(mask), c.expected);
  }
}

TEST(SmallGeometryTest, GlyphStandsAtTheLeftOrRightEdgeCentredVertically) {
  // Width 100, height 21, glyph 13: top is (21-13)/2 = 4. Right alignment puts the glyph at 100-13
  // = 87. With height 10, (10-13)/2 truncates to -1.
  EXPECT_EQ(lv::CheckGlyphRect(100, 21, {13, 13}, false), (PixelRect{0, 4, 13, 17}));
  EXPECT_EQ(lv::CheckGlyphRect(100, 21, {13, 13}, true), (PixelRect{87, 4, 100, 17}));
  // Taller than the window: above its top.
  EXPECT_EQ(lv::CheckGlyphRect(100, 10, {13, 13}, false), (PixelRect{0, -1, 13, 12}));
}

TEST(SmallGeometryTest, CaptionPlacedBesideTheGlyph) {
  // Expected format bits in the returned flags. kWrapCentre is two bits, 0x10 and 0x1.
  constexpr std::uint32_t kSingle = 0x20, kWrapCentre = 0x11, kRtl = 0x20000, kRight = 0x2;
  struct Case {
    const char* name;
    int height;
    SmallSize text;
    bool multi, leftText, rtl;
    PixelRect rect;
    std::uint32_t flags;
  };
  // Right-to-left changes the rectangle and flags only together with left text. Multi-line
  // captions sit one column further left than single-line ones, 16 instead of 17.
  const Case cases[] = {
      {"single line", 21, {40, 13}, false, false, false, {17, 3, 57, 16}, kSingle},
      {"multi-line moves left too", 40, {60, 26}, true, false, false, {16, 6, 76, 32}, kWrapCentre},
      {"right-to-left without left text is placed as usual", 21, {40, 13}, false, false, true, {17, 3, 57, 16},
       kSingle},
      {"left text", 21, {40, 13}, false, true, false, {2, 4, 42, 17}, kSingle},
      {"left text, right-to-left", 21, {40, 13}, false, true, true, {75 - 40, 4, 75, 17}, kSingle | kRtl | kRight},
      {"left text, right-to-left, multi-line", 40, {60, 26}, true, true, true, {15, 7, 75, 33},
       kWrapCentre | kRtl},
      {"text taller than the window starts at the top", 10, {40, 26}, false, false, false, {17, -1, 57, 9}, kSingle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto place = lv::PlaceCheckText(94, c.height, 13, c.text, c.multi, c.leftText, c.rtl);
    EXPECT_EQ(place.Rect, c.rect);
    EXPECT_EQ(place.Flags, c.flags);
  }
  // Room left for the caption in a 94-wide window with a 13-pixel glyph.
  EXPECT_EQ(lv::CheckTextRoom(94, 13), 79);
}

// ---- Group boxes.

TEST(SmallGeometryTest, GroupCaptionRectangle) {
  struct Case {
    const char* name;
    int width;
    SmallSize text;
    bool rtl;
    PixelRect expected;
  };
  // The caption is 8 wider and 2 taller than the text: 6 + 50 + 8 = 64, 13 + 2 = 15. Right-to-left
  // mirrors this, so 200 - 6 = 194 and 194 - 58 = 136. A 2-high font is raised to 4, giving 6. An
  // overflowing caption stops at width - 1 = 39, while one ending exactly at 64 keeps 64.
  const Case cases[] = {
      {"left to right", 200, {50, 13}, false, {6, 0, 64, 15}},
      {"right-to-left reading", 200, {50, 13}, true, {136, 0, 194, 15}},
      {"a low font is at least 4 high", 200, {50, 2}, false, {6, 0, 64, 6}},
      {"wider than the box stops at its last column", 40, {50, 13}, false, {6, 0, 39, 15}},
      {"fits exactly", 64, {50, 13}, false, {6, 0, 64, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lv::GroupCaptionRect(c.width, c.text, c.rtl), c.expected);
  }
}

// ---- Up-down controls.

TEST(SmallGeometryTest, SpinButtonsShareTheMiddleOfAnOddSize) {
  struct Case {
    const char* name;
    int width, height, leftOffset;
    bool vertical;
    PixelRect first, second;
  };
  // An odd size gives both halves the middle line: height 21 splits at 0..11 and 10..21. The left
  // offset moves only the left edge of vertical buttons.
  const Case cases[] = {
      {"vertical, even", 17, 20, 0, true, {0, 0, 17, 10}, {0, 10, 17, 20}},
      {"vertical, odd, with the dialog's offset", 17, 21, 2, true, {2, 0, 17, 11}, {2, 10, 17, 21}},
      {"horizontal, odd (the offset is for vertical ones)", 31, 15, 2, false, {0, 0, 16, 15}, {15, 0, 31, 15}},
      {"horizontal, even", 30, 15, 0, false, {0, 0, 15, 15}, {15, 0, 30, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = lv::SpinButtons(c.width, c.height, c.leftOffset, c.vertical);
    EXPECT_EQ(r.First, c.first);
    EXPECT_EQ(r.Second, c.second);
  }
}

TEST(SmallGeometryTest, SpinButtonUnderTheCursor) {
  struct Case {
    int width, height;
    bool vertical;
    int x, y, expected;
  };
  // The result is 1 for the first half, 2 for the second and 0 outside. With height 21, row 10
  // still belongs to the first half. With width 31, column 15 is first and 16 second. With width
  // 30, column 14 is first and 15 second. Right or bottom edges, and x = -1, are outside.
  const Case cases[] = {
      {17, 21, true, 5, 0, 1},  {17, 21, true, 5, 10, 1}, {17, 21, true, 5, 11, 2}, {17, 21, true, 5, 20, 2},
      {17, 21, true, 5, 21, 0}, {17, 21, true, -1, 5, 0}, {31, 15, false, 15, 3, 1}, {31, 15, false, 16, 3, 2},
      {31, 15, false, 31, 3, 0}, {30, 15, false, 14, 3, 1}, {30, 15, false, 15, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
    EXPECT_EQ(lv::SpinButtonUnder(c.width, c.height, c.vertical, c.x, c.y), c.expected);
  }
}

// ---- Link windows.

TEST(SmallGeometryTest, LinkCaptionsLoseTheirAnchorTags) {
  struct Case {
    const wchar_t* text;
    const wchar_t* shown;
  };
  // Only anchor tags are removed, in either case and with attributes after a space or tab. Other
  // tags, a bare '<', words that merely start with "a", an unclosed tag and the empty string come
  // back unchanged.
  const Case cases[] = {
      {L"<A>help</A>", L"help"},
      {L"See <a href=\"https://example.org\">the site</a> now", L"See the site now"},
      {L"<A\tID=\"x\">\x5E2E\x52A9</A>", L"\x5E2E\x52A9"},
      {L"a < b and <b>bold</b>", L"a < b and <b>bold</b>"},
      {L"<about>", L"<about>"},
      {L"cut <a href=", L"cut <a href="},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::StripLinkAnchors(c.text), c.shown);
}

// ---- Shared.

TEST(SmallGeometryTest, ImagesCentredAndGripInTheCorner) {
  // Room 15x11, image 7x4: 2 + (15-7)/2 = 6 and (11-4)/2 = 3. A 7x7 image in a 4x4 room gives
  // (4-7)/2, which truncates to -1.
  EXPECT_EQ(lv::CentreIn({2, 0, 17, 11}, {7, 4}), (SmallPoint{6, 3}));
  EXPECT_EQ(lv::CentreIn({0, 0, 4, 4}, {7, 7}), (SmallPoint{-1, -1}));
  // The grip goes to width - 12 and height - 12, here 8 and 6, and a window smaller than the image
  // keeps it at 0,0.
  EXPECT_EQ(lv::GripImagePlace(20, 18, {12, 12}), (SmallPoint{8, 6}));
  EXPECT_EQ(lv::GripImagePlace(10, 8, {12, 12}), (SmallPoint{0, 0}));
}

}  // namespace
