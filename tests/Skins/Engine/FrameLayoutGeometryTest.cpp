/*
 * Checks the layout arithmetic of skinned frames in lv. It covers cache size and client offset for
 * plain, extended-border, iconic, scrolled and frameless forms, the title icon's size and place,
 * the caption text area and its alignment, the strips taken from the frame cache, the button,
 * plate and MDI areas, the grip strips, alpha correction of frame pixels and the caption cover
 * rectangle. Most cases copy one of the inputs built by PlainForm or ExtendedForm and change one
 * or two fields, so each expected number can be traced from those two builders.
 */
#include "FrameLayoutGeometry.h"

#include <gtest/gtest.h>

namespace {

using lv::PixelRect;
using lv::TCaptionAlignment;
using lv::TFrameBand;
using lv::TFrameLayoutInput;
using lv::TTitleSkinValues;

// A sizeable 400 x 300 form with the system frame of 4 and a caption of 30.
TFrameLayoutInput PlainForm() {
  // A client of 392 × 262 leaves 8 pixels across for two 4-pixel sides, and 38 down for the
  // caption 30 plus the top and bottom frame.
  TFrameLayoutInput in;
  in.Width = 400;
  in.Height = 300;
  in.ClientWidth = 392;
  in.ClientHeight = 262;
  in.CaptionHeight = 30;
  in.BorderWidth = in.SysBorderWidth = in.TopBorder = 4;
  in.WsBorder = in.FullCaption = true;
  return in;
}

// The same form with an extended border: shadow margins, a wider frame and a
// taller title, no system top border.
TFrameLayoutInput ExtendedForm() {
  // TopBorder 0 means the caption alone forms the top frame of the extended form.
  TFrameLayoutInput in = PlainForm();
  in.ExtBorder = true;
  in.Margins = {10, 12, 14, 16};
  in.ExtBorderExtra = 2;
  in.ExtTitleExtra = 6;
  in.BorderWidth = 6;
  in.TopBorder = 0;
  in.CaptionHeight = 36;
  return in;
}

TEST(FrameLayoutGeometry, CacheSizeAndClientPlace) {
  struct Case {
    const char* name;
    TFrameLayoutInput in;
    int cacheWidth, cacheHeight, clientX, clientY, topFrame;
  };
  TFrameLayoutInput iconic = PlainForm();
  iconic.Iconic = iconic.IconicNotMain = true;
  TFrameLayoutInput withMenu = ExtendedForm();
  withMenu.MenuLineHeight = 19;
  withMenu.MenuLineCount = 1;
  TFrameLayoutInput scrolled = PlainForm();
  scrolled.FormBorderWidth = 2;
  scrolled.ClientWidth = 371;
  scrolled.ClientHeight = 241;
  scrolled.VScrollWidth = scrolled.HScrollHeight = 17;
  TFrameLayoutInput frameless;
  frameless.Width = 200;
  frameless.Height = 100;
  frameless.ClientWidth = 200;
  frameless.ClientHeight = 98;
  frameless.TopBorder = frameless.BorderWidth = 4;
  frameless.WsBorder = true;
  // Extended width is 400 + 10 + 14 + 2 × 2 = 428 and height is 300 + 12 + 16 + 2 + 6 = 336.
  // Client X is margin 10 + border 6 = 16, and client Y is margin 12 + caption 36 = 48. A 19-pixel
  // menu line adds one cache row and 20 to client Y (68). FormBorderWidth 2 moves the client and
  // the top frame by 2 (to 6 and 36) but leaves the cache at the window size.
  const Case cases[] = {
      {"plain", PlainForm(), 400, 300, 4, 34, 34},
      // without a menu line the extended cache gets no extra row
      {"extended", ExtendedForm(), 428, 336, 16, 48, 36},
      {"extended with menu", withMenu, 428, 337, 16, 68, 36},
      // as wide as its window rectangle, as high as its title
      {"iconic, not the main form", iconic, 160, 36, 4, 34, 38},
      {"border width and skinned scroll bars", scrolled, 400, 300, 6, 36, 36},
      {"no caption, negative frame", frameless, 200, 100, 0, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the iconic case expects the passed 160 as its cache width; the others expect their own
    // window width.
    EXPECT_EQ(lv::FrameCacheWidth(c.in, 160), c.cacheWidth);
    EXPECT_EQ(lv::FrameCacheHeight(c.in), c.cacheHeight);
    EXPECT_EQ(lv::ClientOffsetX(c.in), c.clientX);
    EXPECT_EQ(lv::ClientOffsetY(c.in), c.clientY);
    EXPECT_EQ(lv::TopFrameHeight(c.in), c.topFrame);
  }
  // The form's rectangle is the cache minus the shadow margins: right is 428 − 14 = 414 and bottom
  // is 336 − 16 = 320. Its title ends at margin 12 + caption 36 = 48.
  EXPECT_EQ(lv::FormRectInCache(ExtendedForm(), 428, 336), (PixelRect{10, 12, 414, 320}));
  EXPECT_EQ(lv::TitleBottom(ExtendedForm()), 48);
}

TEST(FrameLayoutGeometry, TitleIcon) {
  struct SizeCase {
    int value, size;
  };
  // As tested, values above 16 give 16, values 9 to 16 give 8, values from 8 down to −100 give 1,
  // and −101 gives 16 again.
  for (const SizeCase& c : {SizeCase{18, 16}, {17, 16}, {16, 8}, {12, 8}, {9, 8}, {8, 1}, {-100, 1}, {-101, 16}}) {
    EXPECT_EQ(lv::TitleIconSize(c.value), c.size) << c.value;
  }
  // A hidden icon takes no room. A nonzero width is used as it is, while width 0 takes a size from
  // the height: 12 gives 8, as TitleIconSize(12) does.
  EXPECT_EQ(lv::TitleIconExtent(false, 20, 30), 0);
  EXPECT_EQ(lv::TitleIconExtent(true, 20, 30), 20);
  EXPECT_EQ(lv::TitleIconExtent(true, 0, 12), 8);

  struct RectCase {
    const char* name;
    TFrameLayoutInput in;
    TTitleSkinValues skin;
    PixelRect rect;
  };
  TTitleSkinValues plainSkin;
  plainSkin.IconLeft = 2;
  TTitleSkinValues extSkin = plainSkin;
  extSkin.CenterOffset = 3;
  TTitleSkinValues extMaxSkin = extSkin;
  extMaxSkin.MaxHeight = 24;
  TFrameLayoutInput zoomed = ExtendedForm();
  zoomed.Zoomed = true;
  // Plain: left is 4 + IconLeft 2 = 6 and top is (34 − 16) / 2 = 9, centred over the whole top
  // frame. Extended: left is 10 + 6 + 2 = 18 and top is 12 + (36 − 16) / 2 + CenterOffset 3 = 25.
  // A set MaxHeight on a zoomed form moves the icon one row down; with MaxHeight unset, a zoomed
  // form is placed as if unzoomed.
  const RectCase cases[] = {
      {"centred in the caption", PlainForm(), plainSkin, {6, 9, 22, 25}},
      {"extended, moved by the centre offset", ExtendedForm(), extSkin, {18, 25, 34, 41}},
      {"maximised with a lower title", zoomed, extMaxSkin, {18, 26, 34, 42}},
      {"maximised, max height unset", zoomed, extSkin, {18, 25, 34, 41}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lv::TitleIconRect(c.in, c.skin, 16, 16), c.rect);
  }
}

TEST(FrameLayoutGeometry, MaximizedTitleOffset) {
  TTitleSkinValues skin;
  skin.MaxHeight = 24;
  skin.IconTop = 2;
  skin.BorderMode = 1;
  // The same height 36 gives −6 with BorderMode 1 and −14 with BorderMode 0. With MaxHeight 0,
  // only IconTop 2 is left.
  EXPECT_EQ(lv::MaximizedTitleOffset(skin, 36, 18), -6);
  EXPECT_EQ(lv::MaximizedTitleOffset(skin, 20, 18), 8);
  skin.MaxHeight = 0;
  EXPECT_EQ(lv::MaximizedTitleOffset(skin, 20, 18), 2);
  skin.BorderMode = 0;
  EXPECT_EQ(lv::MaximizedTitleOffset(skin, 36, 18), -14);
}

TEST(FrameLayoutGeometry, CaptionPlace) {
  TTitleSkinValues skin;
  skin.IconLeft = 2;
  TFrameLayoutInput zoomed = PlainForm();
  zoomed.Zoomed = true;
  // For the same arguments, zooming raises the area's top from 2 to 3, while left 28 and right 308
  // stay.
  EXPECT_EQ(lv::CaptionTextArea(PlainForm(), skin, 400, 16, true, 80), (PixelRect{28, 2, 308, 34}));
  EXPECT_EQ(lv::CaptionTextArea(zoomed, skin, 400, 16, true, 80), (PixelRect{28, 3, 308, 34}));
  // A 100-pixel window leaves no room between the icon and the buttons, so the area is empty.
  EXPECT_TRUE(lv::CaptionTextArea(PlainForm(), skin, 100, 16, true, 80).IsEmpty());
  TTitleSkinValues extSkin;
  extSkin.CenterOffset = 3;
  extSkin.MaxHeight = 24;
  TFrameLayoutInput extZoomed = ExtendedForm();
  extZoomed.Zoomed = true;
  EXPECT_EQ(lv::CaptionTextArea(extZoomed, extSkin, 428, 16, false, 60), (PixelRect{36, 19, 342, 54}));

  struct Case {
    const char* name;
    int captionWidth, addedWidth;
    TCaptionAlignment alignment;
    bool rightToLeft;
    PixelRect rect;
  };
  // Every box is the caption height 16, centred in the area's rows 2 to 34: (2 + 34) / 2 − 8 = 10.
  // Right and centre placement reserve the caption width plus 4. Right starts at 308 − 104 = 204,
  // and an added title of 20 moves it to 184. Centre starts at 28 + (280 − 104) / 2 = 116. Left
  // placement and a box too wide for the area keep the area's whole span. Right to left swaps Left
  // and Right.
  const PixelRect area{28, 2, 308, 34};
  const Case cases[] = {
      {"left", 100, 0, TCaptionAlignment::Left, false, {28, 10, 308, 26}},
      {"right", 100, 0, TCaptionAlignment::Right, false, {204, 10, 308, 26}},
      {"right, with added title", 100, 20, TCaptionAlignment::Right, false, {184, 10, 308, 26}},
      {"right, too wide", 300, 0, TCaptionAlignment::Right, false, {28, 10, 308, 26}},
      {"centre", 100, 0, TCaptionAlignment::Center, false, {116, 10, 216, 26}},
      // starts at the left edge and is cut there (DrawText ends it with "...")
      {"centre, too wide", 400, 0, TCaptionAlignment::Center, false, {28, 10, 308, 26}},
      {"left, right to left", 100, 0, TCaptionAlignment::Left, true, {204, 10, 308, 26}},
      {"right, right to left", 100, 0, TCaptionAlignment::Right, true, {28, 10, 308, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lv::PlaceCaption(area, c.captionWidth, c.addedWidth, 16, c.alignment, c.rightToLeft), c.rect);
  }
  // A width of 4 gives an empty box; 5 gives a box that starts 4 pixels past 128, within the
  // caption's rows.
  EXPECT_TRUE(lv::AddedTitleRect({28, 10, 308, 26}, 128, 4).IsEmpty());
  EXPECT_EQ(lv::AddedTitleRect({28, 10, 308, 26}, 128, 5), (PixelRect{132, 10, 141, 26}));
}

TEST(FrameLayoutGeometry, StripsCopiedToTheWindow) {
  // The bands are listed as top, left, bottom and right. The top band spans the caption 30 plus
  // the top border 4.
  const TFrameBand plain[] = {
      {0, 0, 400, 34, 0, 0}, {0, 34, 4, 266, 0, 34}, {4, 296, 396, 4, 4, 296}, {396, 34, 4, 296, 396, 34}};
  const auto strips = lv::FrameStrips(PlainForm(), 400, 300, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(strips[i], plain[i]) << i;

  TFrameLayoutInput menu = PlainForm();
  menu.MenuLineHeight = 19;
  menu.MenuLineCount = 1;
  menu.ClientHeight = 243;
  const auto withMenu = lv::FrameStrips(menu, 400, 300, true);
  // A 19-pixel menu line extends the top band to 53. The left band's last pair starts at row 54,
  // one row below its own position of 53.
  EXPECT_EQ(withMenu[0], (TFrameBand{0, 0, 400, 53, 0, 0}));
  EXPECT_EQ(withMenu[1], (TFrameBand{0, 53, 4, 247, 0, 54}));

  TFrameLayoutInput noCaption = PlainForm();
  noCaption.FullCaption = false;
  // Without a full caption, the top band is the top border alone, 4 rows high.
  EXPECT_EQ(lv::FrameStrips(noCaption, 400, 300, false)[0], (TFrameBand{0, 0, 400, 4, 0, 0}));

  const TFrameBand thick[] = {
      {0, 0, 400, 7, 0, 0}, {0, 7, 7, 300, 0, 7}, {7, 293, 393, 7, 7, 293}, {393, 7, 7, 300, 393, 7}};
  const auto bands = lv::ThickFrameBands(PlainForm(), 400, 300);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bands[i], thick[i]) << i;
}

TEST(FrameLayoutGeometry, AreasOfTheTitleAndClient) {
  // The area ends one pixel short of the width. The flag moves its bottom from the title's 34 to
  // 38.
  EXPECT_EQ(lv::ButtonAreaRect(PlainForm(), 400, 80, true), (PixelRect{305, 0, 399, 38}));
  EXPECT_EQ(lv::ButtonAreaRect(PlainForm(), 400, 80, false), (PixelRect{305, 0, 399, 34}));
  EXPECT_EQ(lv::TitleBarPlateRect(400, 10, 80, 34), (PixelRect{300, 0, 400, 34}));

  TFrameLayoutInput mdi = PlainForm();
  mdi.MenuLineHeight = 19;
  mdi.MenuLineCount = 1;
  mdi.FormBorderWidth = 2;
  // Insets 10, 20, 30 and 40, plus frame 4 and form border 2, give left 16, right 400 − 36 = 364
  // and bottom 300 − 46 = 254. Top is 20 + 34 + 2 + 1 = 57, and the flag adds the 19-pixel menu
  // line for 76.
  EXPECT_EQ(lv::MdiAreaRect(mdi, 400, 300, {10, 20, 30, 40}, true), (PixelRect{16, 76, 364, 254}));
  EXPECT_EQ(lv::MdiAreaRect(mdi, 400, 300, {10, 20, 30, 40}, false), (PixelRect{16, 57, 364, 254}));
}

TEST(FrameLayoutGeometry, GripOverTheFrame) {
  // Empty margins mean no shadow. The right strip is 4 wide at x 12 = 16 − 4, and its last pair,
  // 392 and 280, lies 8 and 20 in from the 400 × 300 edges. The bottom strip mirrors this with 380
  // and 292.
  const auto strips = lv::GripFrameStrips(16, 16, 8, 8, 4, 400, 300, {});
  ASSERT_TRUE(strips.FromFrame);
  EXPECT_EQ(strips.Right, (TFrameBand{12, 0, 4, 16, 392, 280}));
  EXPECT_EQ(strips.Bottom, (TFrameBand{0, 12, 16, 4, 380, 292}));
  // The right shadow margin moves the last pair across: 428 − 14 − 8 = 406.
  EXPECT_EQ(lv::GripFrameStrips(16, 16, 8, 8, 4, 428, 336, {10, 12, 14, 16}).Right,
            (TFrameBand{12, 0, 4, 16, 406, 300}));
  // With the third value at 4, or the fourth at 3, the strips are not taken from the frame.
  EXPECT_FALSE(lv::GripFrameStrips(16, 16, 4, 8, 4, 400, 300, {}).FromFrame);
  EXPECT_FALSE(lv::GripFrameStrips(16, 16, 8, 3, 4, 400, 300, {}).FromFrame);
}

TEST(FrameLayoutGeometry, FrameAlphaCorrection) {
  lv::Bitmap32 cache(4, 1);
  // In pixels 0 and 3, every colour channel keeps about 94 % of its value while alpha rises, from
  // 100 to 161 for the first pixel.
  cache.SetPixel(0, 0, lv::MakePixel(100, 100, 110, 100));  // slightly red, half see-through
  cache.SetPixel(1, 0, lv::MakePixel(100, 100, 100, 50));   // grey: left alone
  cache.SetPixel(2, 0, lv::MakePixel(10, 20, 200, 255));    // opaque: left alone
  cache.SetPixel(3, 0, lv::MakePixel(50, 100, 200, 100));   // strongly coloured: capped at 255
  lv::CorrectFrameAlpha(cache);
  EXPECT_EQ(cache.Pixel(0, 0), lv::MakePixel(94, 94, 104, 161));
  EXPECT_EQ(cache.Pixel(1, 0), lv::MakePixel(100, 100, 100, 50));
  EXPECT_EQ(cache.Pixel(2, 0), lv::MakePixel(10, 20, 200, 255));
  EXPECT_EQ(cache.Pixel(3, 0), lv::MakePixel(47, 94, 188, 255));
}

TEST(FrameLayoutGeometry, CaptionCover) {
  lv::TCaptionCoverInput in;
  in.Left = 100;
  in.Top = 50;
  in.Width = 400;
  in.Height = 300;
  in.TopFrameHeight = 34;
  // Without FullHeight, the cover spans the window's width and runs down from its top by the top
  // frame: 50 + 34 = 84. FullHeight extends it to 50 + 300.
  EXPECT_EQ(lv::CaptionCoverRect(in), (PixelRect{100, 50, 500, 84}));
  in.FullHeight = true;
  EXPECT_EQ(lv::CaptionCoverRect(in), (PixelRect{100, 50, 500, 350}));
  in.ExtBorder = true;
  in.FrameWidth = 4;
  in.MenuLineHeight = 19;
  in.MenuLineCount = 1;
  in.ClientOffsetY = 68;
  in.MarginTop = 12;
  in.ExtTitleExtra = 6;
  // With an extended border, the cover is narrowed by the frame width 4 on each side, giving 104
  // to 496.
  EXPECT_EQ(lv::CaptionCoverRect(in), (PixelRect{104, 80, 496, 101}));
}

}  // namespace
