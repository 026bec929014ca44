/*
 * Checks how skin mask values parse and how masks are found and measured. ParseMaskValue picks a
 * form from the value's text and fills a TMaskValue, or throws ESkinError on damaged text. A
 * separate test loads a packed skin whose mask names a picture with no image data and expects it
 * to load without that mask. MaskImageWidth and MaskImageHeight split the mask rectangle by image
 * count and type, and must give 0 rather than divide by zero. FindMaskIndex and FindTextureIndex
 * follow ParentClass links, and must stop when those links form a cycle.
 */
#include "SkinMasks.h"

#include "SkinManager.h"
#include "SkinPack.h"

#include <gtest/gtest.h>

#include "PngTestFiles.h"

#include <string>
#include <vector>

namespace {

using lv::TMaskForm;

TEST(SkinMasks, ValueFormsGiveTheirFields) {
  // One expected parse per row. Margins are in the order left, top, right, bottom, the order the
  // loop below reads them back in.
  struct Case {
    const char* value;
    TMaskForm form;
    lv::PixelRect rect;
    int count, type, kind, drawMode, border;
    int margins[4];
    const char* file;
  };
  // The first character picks the form: '@' glyph, '^' border, '~' texture, '!' image file, '#'
  // rectangle, a bare name a bitmap name, anything else none. Worked margin: rectangle 186..249 is
  // 63 wide, three images make 21 each, and a third of that is 7.
  const Case cases[] = {
      {"@0048@0078@0096@0091@3@0", TMaskForm::Glyph, {48, 78, 96, 91}, 3, 0, 2, 0, 0, {0, 0, 0, 0}, ""},
      // Zero margins and a border width: all four margins are the width.
      {"^0180^0095^0222^0119^0000^0000^0000^0000^2^0^1^4", TMaskForm::Border, {180, 95, 222, 119}, 2, 0, 0, 1, 4,
       {4, 4, 4, 4}, ""},
      // Zero margins, no border width: a third of one image.
      {"^0186^0000^0249^0042^0000^0000^0000^0000^3^1^5^0", TMaskForm::Border, {186, 0, 249, 42}, 3, 1, 0, 5, 0,
       {7, 7, 7, 7}, ""},
      {"^0000^0000^0060^0020^0005^0006^0007^0008^3^0^0^0", TMaskForm::Border, {0, 0, 60, 20}, 3, 0, 0, 0, 0,
       {5, 6, 7, 8}, ""},
      {"~0010~0020~0030~0040~04", TMaskForm::Texture, {10, 20, 30, 40}, 1, 0, 1, 4, 0, {0, 0, 0, 0}, ""},
      {"~0010~0020~0030~0040~04~1", TMaskForm::Texture, {10, 20, 30, 40}, 1, 1, 1, 4, 0, {0, 0, 0, 0}, ""},
      {"!BUTTONHUGE.BMP!3!1!0!0032!0032!0032!0032!0", TMaskForm::ImageFile, {}, 3, 1, 0, 0, 0, {32, 32, 32, 32},
       "BUTTONHUGE.BMP"},
      {"!SHADOW.PNG!2!0!7", TMaskForm::ImageFile, {}, 2, 0, 4, 4, 0, {0, 0, 0, 0}, "SHADOW.PNG"},
      {"!X.PNG!1!0!1!2!3!4!5", TMaskForm::ImageFile, {}, 1, 0, 1, 4, 0, {2, 3, 4, 5}, "X.PNG"},
      {"!button.bmp!3!1", TMaskForm::None, {}, 0, 0, 0, 0, 0, {0, 0, 0, 0}, ""},  // names must be upper case
      {"Frame.bmp", TMaskForm::BitmapName, {}, 3, 1, 0, 0, 0, {0, 0, 0, 0}, "FRAME.BMP"},
      {"# (0,0,60,40) (3,1)", TMaskForm::Rect, {0, 0, 60, 40}, 3, 1, 0, 1, 0, {6, 6, 6, 6}, ""},
      {"# (0,0,60,40) (0,-2,5,2)", TMaskForm::Rect, {0, 0, 60, 40}, 1, 0, 0, 2, 5, {5, 5, 5, 5}, ""},
      {"#", TMaskForm::None, {}, 0, 0, 0, 0, 0, {0, 0, 0, 0}, ""},
      {"16777215", TMaskForm::None, {}, 0, 0, 0, 0, 0, {0, 0, 0, 0}, ""},
      {"1;2;3;4;5", TMaskForm::None, {}, 0, 0, 0, 0, 0, {0, 0, 0, 0}, ""},
  };
  // For "# (0,0,60,40) (3,1)": 60 / 3 = 20 per image, a third is 6, so all margins are 6. In
  // "(0,-2,5,2)" the third number is the border width and the fourth the draw mode.
  for (const auto& c : cases) {
    const lv::TMaskValue v = lv::ParseMaskValue(c.value);
    EXPECT_EQ(v.Form, c.form) << c.value;
    // A value refused as None carries no fields worth checking.
    if (c.form == TMaskForm::None) continue;
    EXPECT_EQ(v.Mask.MaskRect, c.rect) << c.value;
    EXPECT_EQ(v.Mask.ImageCount, c.count) << c.value;
    EXPECT_EQ(v.Mask.MaskType, c.type) << c.value;
    EXPECT_EQ(v.Mask.ImageKind, c.kind) << c.value;
    EXPECT_EQ(v.Mask.DrawMode, c.drawMode) << c.value;
    EXPECT_EQ(v.Mask.BorderWidth, c.border) << c.value;
    const int margins[4] = {v.Mask.MarginLeft, v.Mask.MarginTop, v.Mask.MarginRight, v.Mask.MarginBottom};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(margins[i], c.margins[i]) << c.value << " margin " << i;
    EXPECT_EQ(v.FileName, c.file) << c.value;
  }
}

// Each value must throw ESkinError rather than return a partly filled mask. One value has an image
// count of 0, so there is no image width to take a margin from.
TEST(SkinMasks, DamagedValuesAreRefusedWithAMessage) {
  const char* values[] = {
      "@0048@0078@0096@0091@3",                          // shorter than its columns
      "@",                                               //
      "^0180^0095^0222^0119^0000^0000^0000^0000^2^0^1",  //
      "~0010~0020~0030~0040~",                           //
      "@00x8@0078@0096@0091@3@0",                        // not digits
      "^0000^0000^0060^0020^0000^0000^0000^0000^0^0^0^0",  // no image to measure margins by
      "# (0,0,60,40) (3,1,x)",                           // border width no integer
      "# (0,0,60,40) (3,1,0,y)",                         // draw mode no integer
  };
  for (const char* value : values) EXPECT_THROW(lv::ParseMaskValue(value), lv::ESkinError) << value;
}

// A picture of the skin without image data is passed over like a missing
// file: the skin loads without that mask.
TEST(SkinMasks, APictureWithoutImageDataAddsNoMask) {
  // A PNG with only its signature, a header and an end chunk, and no image data chunk between
  // them.
  lv::test::Bytes empty = lv::test::Signature();
  lv::test::AddChunk(empty, "IHDR", lv::test::Header(4, 4, 8, 6));
  lv::test::AddChunk(empty, "IEND", {});
  const std::string text = "[BUTTON]\nCOLOR=5\nBORDERSMASK=!EMPTY.PNG!3!1!0\n";
  const auto packed =
      lv::ReadPackedSkin(lv::WritePackedSkin({{"Options.dat", {text.begin(), text.end()}}, {"EMPTY.PNG", empty}}));
  const lv::TSkinIni description(text);
  lv::TSkinTables tables;
  // Reading the tables must not throw.
  ASSERT_NO_THROW(lv::ReadSkinTables({&description, packed.get(), ""}, {}, tables));
  // No mask is added, yet the BUTTON section from the same text still exists.
  EXPECT_TRUE(tables.Masks.empty());
  EXPECT_GE(lv::FindSectionIndex(tables.Sections, "BUTTON"), 0);
}

// The rectangle is 48 wide and 13 high. Width is 48 divided by the count, e.g. 3 gives 16, and 0
// or less gives 0. Height is 13 divided by type + 1, e.g. type 2 gives 13 / 3 = 4, and a negative
// type gives 0.
TEST(SkinMasks, MeasuresNeverDivideByZero) {
  struct Case {
    int count, type, width, height;
  };
  const Case cases[] = {{3, 0, 16, 13}, {0, 0, 0, 13}, {1, -1, 48, 0}, {3, 1, 16, 6}, {3, 2, 16, 4}, {-2, -5, 0, 0}};
  for (const auto& c : cases) {
    lv::TsMaskData mask;
    mask.MaskRect = {48, 78, 96, 91};
    mask.ImageCount = static_cast<int16_t>(c.count);
    mask.MaskType = static_cast<int16_t>(c.type);
    EXPECT_EQ(lv::MaskImageWidth(mask), c.width) << c.count;
    EXPECT_EQ(lv::MaskImageHeight(mask), c.height) << c.type;
  }
}

// BUTTON_BIG inherits from BUTTON, while A and B name each other as parents.
TEST(SkinMasks, LookupFallsBackToParentsWithoutLooping) {
  std::vector<lv::TsGeneralData> sections(4);
  sections[0].SectionName = "BUTTON";
  sections[1].SectionName = "BUTTON_BIG";
  sections[1].ParentClass = "BUTTON";
  sections[2].SectionName = "A";
  sections[2].ParentClass = "B";
  sections[3].SectionName = "B";
  sections[3].ParentClass = "A";
  std::vector<lv::TsMaskData> masks(2);
  masks[0].SectionName = "BUTTON";
  masks[0].PropertyName = "BORDERSMASK";
  masks[1].SectionName = "BUTTON";
  masks[1].PropertyName = "PATTERN";
  masks[1].ImageKind = 1;
  // BUTTON_BIG has no BORDERSMASK of its own, so the parent BUTTON's entry, index 0, is found.
  EXPECT_EQ(lv::FindMaskIndex(sections, masks, 1, "BUTTON_BIG", "BORDERSMASK"), 0);
  // The by-name lookup does not follow parents.
  EXPECT_EQ(lv::FindMaskIndexByName(masks, "BUTTON_BIG", "BORDERSMASK"), -1);
  // The A to B to A cycle ends in -1 instead of looping.
  EXPECT_EQ(lv::FindMaskIndex(sections, masks, 2, "A", "BORDERSMASK"), -1);
  EXPECT_EQ(lv::FindMaskIndex(sections, masks, -1, "BUTTON", "BORDERSMASK"), -1);
  EXPECT_EQ(lv::FindMaskIndex(sections, masks, 0, "", "BORDERSMASK"), -1);
  // PATTERN has ImageKind 1 and is found as a texture. BORDERSMASK keeps kind 0 and is not
  // returned.
  EXPECT_EQ(lv::FindTextureIndex(sections, masks, 1, "BUTTON_BIG", "PATTERN"), 1);
  EXPECT_EQ(lv::FindTextureIndex(sections, masks, 1, "BUTTON_BIG", "BORDERSMASK"), -1);
}

}  // namespace
