#include "ButtonGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

// A caption wider than the button breaks at words, on a single-line button
// as on a multi-line one.
TEST(ButtonGeometry, CaptionFormatBreaksAtWords) {
  struct Case {
    std::uint32_t exStyle;
    unsigned format;
  };
  const Case cases[] = {
      {0x0, btfCenter | btfExpandTabs | btfWordBreak},
      {0x2000, btfCenter | btfExpandTabs | btfWordBreak | btfRtlReading},  // WS_EX_RTLREADING
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exStyle);
    EXPECT_EQ(ButtonCaptionFormat(c.exStyle), c.format);
  }
}

TEST(ButtonGeometry, StateIndex) {
  struct Case {
    bool pressed, enabled, focused, isDefault;
    int state;
  };
  const Case cases[] = {
      {false, true, false, false, 0}, {false, true, true, false, 1},  {false, true, false, true, 1},
      {true, true, false, false, 2},  {false, false, true, true, 0},  {true, false, false, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ButtonStateIndex({c.pressed, c.enabled, c.focused, c.isDefault}), c.state)
        << c.pressed << c.enabled << c.focused << c.isDefault;
  }
}

// A dialog's default split button and default command link are drawn as
// default buttons as its default push button is; an owner-drawn button is
// not one, nor is a framework button of any type but the default push one.
TEST(ButtonGeometry, DefaultButtonByStyle) {
  struct Case {
    std::uint32_t style;
    bool framework, isDefault;
  };
  const Case cases[] = {
      {0x0, false, false},         // BS_PUSHBUTTON
      {0x1, false, true},          // BS_DEFPUSHBUTTON
      {0x50010001, false, true},   // with WS_CHILD | WS_VISIBLE | WS_TABSTOP
      {0xC, false, false},         // BS_SPLITBUTTON
      {0xD, false, true},          // BS_DEFSPLITBUTTON
      {0xE, false, false},         // BS_COMMANDLINK
      {0xF, false, true},          // BS_DEFCOMMANDLINK
      {0xB, false, false},         // BS_OWNERDRAW
      {0x8, false, false},         // BS_USERBUTTON
      {0x1, true, true},           // a framework button: Default
      {0x0, true, false},
      {0xD, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ButtonIsDefault(c.style, c.framework), c.isDefault) << std::hex << c.style << " " << c.framework;
}

TEST(ButtonGeometry, CaptionCentredAndMovedWhenPressed) {
  EXPECT_EQ(ButtonCaptionRect(75, 25, 31, 15, false), (PixelRect{21, 5, 55, 20}));
  EXPECT_EQ(ButtonCaptionRect(75, 25, 31, 15, true), (PixelRect{22, 6, 56, 21}));
  // A caption wider than the button keeps its width around the centre.
  EXPECT_EQ(ButtonCaptionRect(20, 10, 30, 10, false), (PixelRect{-6, 0, 27, 10}));
  EXPECT_EQ(ButtonMaxCaptionWidth(75, 0, false), 73);
  EXPECT_EQ(ButtonMaxCaptionWidth(75, 16, false), 59);
  EXPECT_EQ(ButtonMaxCaptionWidth(10, 16, false), 0);
  EXPECT_EQ(ButtonMaxCaptionWidth(75, 16, true), 0);
}

TEST(ButtonGeometry, BareGlyphLeftOfTheCaption) {
  const PixelRect caption{21, 5, 55, 20};
  EXPECT_EQ(BareGlyphCaptionRect(caption, 16), caption.Offset(9, 0));
  EXPECT_EQ(BareGlyphCaptionRect(caption, 0), caption);
  EXPECT_EQ(BareGlyphRect(caption.Offset(9, 0), 25, 16, 16, false), (PixelRect{12, 4, 28, 20}));
  EXPECT_EQ(BareGlyphRect(caption.Offset(9, 0), 25, 16, 16, true), (PixelRect{12, 5, 28, 21}));
  EXPECT_TRUE(BareGlyphRect(caption, 25, 0, 0, false).IsEmpty());
}

}  // namespace

TEST(ButtonGeometry, BitBtnGlyphAndCaptionFollowTheLayout) {
  struct Case {
    const char* name;
    TButtonLayout layout;
    int glyphWidth, captionWidth;
    bool pressed;
    PixelRect glyph, caption;
  };
  // A 100 x 40 button, a 16 x 16 glyph, a caption of 30 x 14, spacing 4.
  const Case cases[] = {
      {"left", blGlyphLeft, 16, 30, false, {25, 12, 41, 28}, {43, 13, 73, 27}},
      {"right", blGlyphRight, 16, 30, false, {59, 12, 75, 28}, {27, 13, 57, 27}},
      {"top", blGlyphTop, 16, 30, false, {43, 3, 59, 19}, {35, 21, 65, 35}},
      {"bottom", blGlyphBottom, 16, 30, false, {43, 21, 59, 37}, {35, 5, 65, 19}},
      {"pressed", blGlyphLeft, 16, 30, true, {26, 13, 42, 29}, {44, 14, 74, 28}},
      {"no caption: no spacing", blGlyphLeft, 16, 0, false, {42, 12, 58, 28}, {58, 13, 58, 27}},
      {"no glyph", blGlyphLeft, 0, 30, false, {0, 0, 0, 0}, {35, 13, 65, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitBtnPlace p;
    p.Width = 100, p.Height = 40;
    p.GlyphWidth = c.glyphWidth, p.GlyphHeight = c.glyphWidth;
    p.CaptionWidth = c.captionWidth, p.CaptionHeight = 14;
    p.EmptyCaption = c.captionWidth == 0;
    p.Spacing = 4;
    p.Layout = c.layout;
    p.Pressed = c.pressed;
    if (c.glyphWidth > 0) EXPECT_EQ(BitBtnGlyphRect(p), c.glyph);
    else EXPECT_TRUE(BitBtnGlyphRect(p).IsEmpty());
    EXPECT_EQ(BitBtnCaptionRect(p), c.caption);
  }
  // A strip's disabled and pressed images, where it has them.
  struct ImageCase {
    int numGlyphs;
    bool enabled, pressed;
    int image;
  };
  const ImageCase images[] = {{1, false, true, 0}, {2, true, false, 0}, {2, false, false, 1}, {2, true, true, 0},
                              {3, true, true, 2},  {3, false, true, 1}, {4, true, false, 0}};
  for (const ImageCase& c : images)
    EXPECT_EQ(BitBtnGlyphImage(c.numGlyphs, c.enabled, c.pressed), c.image)
        << c.numGlyphs << c.enabled << c.pressed;
  // The caption is measured in the width the margins and a glyph beside it
  // leave (Margin -1 widens it by 2).
  EXPECT_EQ(BitBtnMaxCaptionWidth(100, -1, 4, blGlyphLeft, 16, 16, false), 82);
  EXPECT_EQ(BitBtnMaxCaptionWidth(100, 2, 4, blGlyphRight, 16, 16, false), 76);
  EXPECT_EQ(BitBtnMaxCaptionWidth(100, 2, 4, blGlyphTop, 16, 16, false), 96);
  EXPECT_EQ(BitBtnMaxCaptionWidth(100, 2, 4, blGlyphLeft, 0, 0, false), 96);
  EXPECT_EQ(BitBtnMaxCaptionWidth(100, 2, 4, blGlyphLeft, 16, 16, true), 0);
}

// The image of a button's state; an index outside the list falls back to
// the normal image.
TEST(ButtonGeometry, ImageIndexOfTheState) {
  const TButtonImageIndexes indexes{0, 1, 2, 3, 4};  // normal, hot, pressed, selected, disabled
  struct Case {
    const char* name;
    TButtonImageState state;
    int count;
    int image;
  };
  const Case cases[] = {
      {"normal", {true, false, false, 0}, 5, 0},
      {"hot", {true, false, false, 1}, 5, 1},
      {"pressed, focused", {true, true, true, 2}, 5, 2},
      {"focused", {true, false, true, 1}, 5, 3},
      {"disabled, pressed", {false, true, false, 2}, 5, 4},
      {"hot, its image outside the list", {true, false, false, 1}, 1, 0},
      {"disabled, its image outside the list", {false, false, false, 0}, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonImageIndex(indexes, c.count, c.state), c.image) << c.name;
  EXPECT_EQ(ButtonImageIndex({-1, 1, 2, 3, 4}, 5, {true, false, false, 0}), -1) << "no normal image";
}
