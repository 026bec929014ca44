#include "HintGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace lv;
using enum TsHintStyle;

unsigned Grey(const Bitmap32& bitmap, int x, int y) { return PixelB(bitmap.Pixel(x, y)); }

THintLook ProgramLook() {
  THintLook look;
  ApplyHintPresetValues(look, TsHintsPredefinitions::shEllipse);
  return look;
}

TEST(HintGeometry, PresetsWriteTheirValuesAndLeaveTheRest) {
  THintLook look;
  look.Radius = 7;
  EXPECT_TRUE(ApplyHintPresetValues(look, TsHintsPredefinitions::shEllipse));
  EXPECT_EQ(look.Style, hsEllipse);
  EXPECT_EQ(look.ExOffset, 16);
  EXPECT_EQ(look.MarginV, 12);
  EXPECT_EQ(look.MaxWidth, 240);
  EXPECT_EQ(look.Radius, 7);  // the ellipse preset keeps the corner size
  EXPECT_EQ(look.Color, 0xC2FCFC);
  EXPECT_EQ(look.ShadowOffset, 16);
  EXPECT_EQ(look.ShadowTransparency, 75);
  EXPECT_TRUE(look.ShadowEnabled);
  EXPECT_EQ(look.GradientData, "7728127;16777215;99;0;0;16777215;16777215;0;0;0");

  EXPECT_TRUE(ApplyHintPresetValues(look, TsHintsPredefinitions::shComicsGradient));
  EXPECT_EQ(look.Style, hsComics);
  EXPECT_EQ(look.Radius, 21);
  EXPECT_EQ(look.MaxWidth, 180);

  const THintLook before = look;
  EXPECT_FALSE(ApplyHintPresetValues(look, TsHintsPredefinitions::shStandard));
  EXPECT_EQ(look.Style, hsStandard);
  EXPECT_EQ(look.Radius, before.Radius);
  EXPECT_FALSE(ApplyHintPresetValues(look, TsHintsPredefinitions::shCustom));
  EXPECT_EQ(look.Style, hsStandard);
}

TEST(HintGeometry, WindowSizeAroundTheText) {
  struct Case {
    const char* name;
    TsHintStyle style;
    int textWidth, textHeight, marginH, marginV, bevel, exOffset;
    bool shadow, fromSkin, frame;
    THintSize expected;
  };
  const Case cases[] = {
      // The program's elliptic hint: margins, bevel, shadow and tail, then the
      // growth that fits the text into the ellipse.
      {"ellipse", hsEllipse, 100, 13, 6, 12, 1, 16, true, false, false, {130 + 33, 71 + 10, 33, 10}},
      {"narrow ellipse is 50 wide", hsEllipse, 10, 50, 0, 0, 0, 0, false, false, false, {71, 71, 21, 21}},
      {"rectangle", hsSimply, 100, 13, 4, 2, 1, 16, true, false, false, {100 + 10 + 16, 13 + 6 + 16, 0, 0}},
      {"callout adds its tail", hsComics, 100, 13, 15, 7, 1, 24, false, false, false, {132, 13 + 16 + 24, 0, 0}},
      {"frame: shadow and tail only", hsEllipse, 80, 40, 6, 12, 1, 16, true, false, true, {96, 72, 0, 0}},
      {"skin margins, no shadow", hsEllipse, 100, 13, 6, 12, 1, 16, true, true, false, {100 + 3 + 5 + 8, 13 + 4 + 6 + 8, 0, 0}},
      // A window of no height or no width: nothing to fit, nothing divided by it.
      {"no height", hsEllipse, 100, 0, 0, -1, 1, 0, false, false, false, {102, 0, 0, 0}},
      {"no width", hsBalloon, 0, 20, -26, 0, 1, 0, false, false, false, {0, 22, 0, 0}},
      {"negative everything", hsBalloon, -5, -5, -1000, -1000, 0, -1000, false, false, false, {0, 0, 0, 0}},
      {"huge text is bounded", hsEllipse, 2000000000, 2000000000, 2000000000, 2000000000, 2000000000,
       2000000000, true, false, false, {kHintMaxExtent, kHintMaxExtent, 1697, 1697}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THintLook look;
    look.Style = c.style;
    look.MarginH = c.marginH;
    look.MarginV = c.marginV;
    look.BevelWidth = c.bevel;
    look.ExOffset = c.exOffset;
    look.ShadowEnabled = c.shadow;
    look.ShadowOffset = 16;
    THintSizeInput input;
    input.TextWidth = c.textWidth;
    input.TextHeight = c.textHeight;
    input.FromSkin = c.fromSkin;
    input.SkinMargins = {3, 4, 5, 6};
    input.Frame = c.frame;
    const THintSize size = HintWindowSize(look, input);
    EXPECT_EQ(size.Width, c.expected.Width);
    EXPECT_EQ(size.Height, c.expected.Height);
    EXPECT_EQ(size.ExtraWidth, c.expected.ExtraWidth);
    EXPECT_EQ(size.ExtraHeight, c.expected.ExtraHeight);
  }
}

TEST(HintGeometry, PlacementKeepsTheHintOnTheMonitorAndTurnsItsTail) {
  const PixelRect monitor{0, 0, 1000, 800};
  struct Case {
    const char* name;
    TsHintStyle style;
    TsMousePosition preferred;
    int x, y;
    PixelRect bounds;
    int tail;
  };
  const Case cases[] = {
      {"room enough", hsEllipse, mpLeftTop, 100, 100, {100, 100, 200, 150}, 0},
      {"callout flips above near the bottom", hsEllipse, mpLeftTop, 100, 780, {100, 730, 200, 780}, 1},
      {"callout near the right ends at the point", hsEllipse, mpLeftTop, 950, 100, {850, 100, 950, 150}, 2},
      {"rectangle moves up, no flip", hsSimply, mpLeftTop, 100, 780, {100, 750, 200, 800}, 1},
      {"rectangle near the right is pushed in", hsSimply, mpLeftTop, 950, 100, {900, 100, 1000, 150}, 2},
      {"above and left of the point", hsComics, mpRightBottom, 500, 500, {400, 450, 500, 500}, 3},
      {"pushed back into the top-left", hsComics, mpRightBottom, 20, 20, {0, 0, 100, 50}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const THintPlacement place = PlaceHint(c.style, c.preferred, c.x, c.y, 100, 50, monitor);
    EXPECT_EQ(place.Bounds, c.bounds);
    EXPECT_EQ(place.TailCorner, c.tail);
  }
}

THintShape Shape(TsHintStyle style, int tail = 0, int width = 160, int height = 90) {
  THintShape shape;
  shape.Look = ProgramLook();
  shape.Look.Style = style;
  shape.Width = width;
  shape.Height = height;
  shape.TailCorner = tail;
  return shape;
}

TEST(HintGeometry, ShapeMasksAreWhiteOutsideAndGreyInside) {
  // The rectangle: the body black, the shadow's strip white.
  THintShape rect = Shape(hsSimply);
  Bitmap32 mask = MakeHintShapeMask(rect);
  ASSERT_EQ(mask.Width(), 160);
  EXPECT_EQ(Grey(mask, 0, 0), 0u);
  EXPECT_EQ(Grey(mask, 160 - 17, 90 - 17), 0u);
  EXPECT_EQ(Grey(mask, 160 - 16, 10), 255u);

  // The ellipse: its corners outside, its middle inside, the tail reaching
  // towards its tip at the corner, on top or at the bottom.
  for (int tail : {0, 1, 2, 3}) {
    SCOPED_TRACE(tail);
    mask = MakeHintShapeMask(Shape(hsEllipse, tail));
    const PixelRect body = HintBodyRect(Shape(hsEllipse).Look, 160, 90, 16, tail, false);
    EXPECT_EQ(Grey(mask, (body.Left + body.Right) / 2, (body.Top + body.Bottom) / 2), 0u);
    EXPECT_EQ(Grey(mask, body.Left, body.Top), 255u);
    const THintPoint tip = HintTailPoint(tail, 160, 90);
    // A fifth of the way from the tip to the body's middle.
    const int towardsX = tip.X + ((body.Left + body.Right) / 2 - tip.X) / 5;
    const int towardsY = tip.Y + ((body.Top + body.Bottom) / 2 - tip.Y) / 5;
    EXPECT_EQ(Grey(mask, towardsX, towardsY), 0u);
    EXPECT_EQ(Grey(mask, tip.X < 80 ? 158 : 1, tip.Y), 255u);  // the other side's corner is outside
  }

  // Transparency shows through the mask only without layered windows, and
  // only above half for the callout.
  struct GreyCase {
    TsHintStyle style;
    int transparency;
    bool layered;
    unsigned grey;
  };
  const GreyCase greys[] = {{hsComics, 50, false, 0},  {hsComics, 60, false, 51},  {hsComics, 60, true, 0},
                        {hsSimply, 90, false, 0},  {hsBalloon, 60, false, 153}, {hsBalloon, 500, false, 255},
                        {hsEllipse, -20, false, 0}};
  for (const GreyCase& g : greys) {
    THintShape shape = Shape(g.style, 0);
    shape.Look.Transparency = g.transparency;
    shape.Layered = g.layered;
    EXPECT_EQ(HintMaskGrey(g.style, g.transparency, g.layered), int(g.grey));
    mask = MakeHintShapeMask(shape);
    EXPECT_EQ(Grey(mask, 70, 50), g.grey) << int(g.style) << " " << g.transparency;
  }
}

TEST(HintGeometry, ShadowsDarkenBelowAndRightOfTheBody) {
  for (TsHintStyle style : {hsSimply, hsComics, hsEllipse, hsBalloon}) {
    SCOPED_TRACE(int(style));
    THintShape shape = Shape(style, 0, 200, 120);
    Bitmap32 bitmap(200, 120);
    bitmap.Fill(0xFFFFFFFFu);
    PaintHintShadow(bitmap, shape);
    const PixelRect body = HintBodyRect(shape.Look, 200, 120, 16, 0, false);
    // Right of the body's middle, within the shadow's offset: dark.
    const int y = (body.Top + body.Bottom) / 2 + 8;
    EXPECT_LT(Grey(bitmap, body.Right + 4, y), 255u);
    // The innermost ring is the darkest the shadow gets.
    const int t = EffectiveShadowTransparency(shape.Look) * 255 / 100;
    EXPECT_GE(int(Grey(bitmap, body.Right + 4, y)), t - 2);
    EXPECT_EQ(Grey(bitmap, 0, 119), 255u);  // the far corner stays

    // A shadow of transparency 100 shows nothing; a disabled shadow neither.
    shape.Look.ShadowTransparency = 100;
    Bitmap32 clear(200, 120);
    clear.Fill(0xFFFFFFFFu);
    PaintHintShadow(clear, shape);
    shape.Look.ShadowTransparency = 0;
    shape.Look.ShadowEnabled = false;
    PaintHintShadow(clear, shape);
    for (int x = 0; x < 200; ++x) {
      for (int yy = 0; yy < 120; ++yy) ASSERT_GE(Grey(clear, x, yy), 254u) << x << "," << yy;
    }
  }
}

TEST(HintGeometry, BackgroundFromColourGradientAndTint) {
  const PixelRect rect{0, 0, 20, 10};
  auto paint = [&rect](THintLook& look) {
    Bitmap32 bitmap(20, 10);
    PaintHintBackground(bitmap, rect, look, nullptr);
    return bitmap;
  };
  THintLook look;
  look.Color = 0x00FF80;  // red 0x80, green 0xFF
  // A gradient text that holds no stop, or words that are no numbers: plain
  // colour, and no gradient any more.
  Bitmap32 bitmap;
  for (const char* data : {"nothing", "red;blue;100;0;0"}) {
    look.GradientPercent = 100;
    look.GradientData = data;
    bitmap = paint(look);
    EXPECT_EQ(bitmap.Pixel(5, 5), MakePixel(0x00, 0xFF, 0x80, 255)) << data;
    EXPECT_EQ(look.GradientPercent, 0) << data;
  }

  // Gradient and texture above 100 together: plain colour.
  look.GradientData = "255;16711680;100;0;0";  // red to blue, top to bottom
  look.GradientPercent = 60;
  look.TexturePercent = 60;
  bitmap = paint(look);
  EXPECT_EQ(bitmap.Pixel(5, 9), MakePixel(0x00, 0xFF, 0x80, 255));

  // A full gradient stays as drawn; at 40 per cent it is tinted towards the
  // colour, which takes the other 60.
  look.TexturePercent = 0;
  look.GradientPercent = 100;
  const Bitmap32 full = paint(look);
  EXPECT_NE(full.Pixel(5, 0), full.Pixel(5, 9));
  look.GradientPercent = 40;
  bitmap = paint(look);
  for (int y : {0, 9}) {
    const std::uint32_t g = full.Pixel(5, y), p = bitmap.Pixel(5, y);
    EXPECT_NEAR(int(PixelR(p)), (40 * int(PixelR(g)) + 60 * 0x80) / 100, 1);
    EXPECT_NEAR(int(PixelG(p)), (40 * int(PixelG(g)) + 60 * 0xFF) / 100, 1);
  }

  // A texture is tiled from the rectangle's corner.
  Bitmap32 texture(2, 1);
  texture.SetPixel(0, 0, MakePixel(1, 2, 3, 0));
  texture.SetPixel(1, 0, MakePixel(4, 5, 6, 0));
  THintLook textured;
  textured.TexturePercent = 100;
  Bitmap32 tiled(6, 3);
  PaintHintBackground(tiled, {1, 1, 6, 3}, textured, &texture);
  EXPECT_EQ(tiled.Pixel(1, 1), MakePixel(1, 2, 3, 255));
  EXPECT_EQ(tiled.Pixel(2, 2), MakePixel(4, 5, 6, 255));
  EXPECT_EQ(tiled.Pixel(3, 1), MakePixel(1, 2, 3, 255));
  EXPECT_EQ(tiled.Pixel(0, 0), 0u);
}

TEST(HintGeometry, BordersFollowTheShapeInTwoColours) {
  Bitmap32 mask(5, 4), image(5, 4);
  mask.Fill(0xFFFFFFFFu);
  mask.FillRect({1, 1, 4, 4}, 0xFF000000u);
  image.Fill(0x11000000u);
  PaintShapeBorder(image, mask, 0x0000FF, 0xFF0000);  // red top, blue bottom
  EXPECT_EQ(image.Pixel(1, 1), 0x11FF0000u);
  EXPECT_EQ(image.Pixel(3, 1), 0x11FF0000u);  // top row
  EXPECT_EQ(image.Pixel(1, 3), 0x11FF0000u);  // left column
  EXPECT_EQ(image.Pixel(3, 3), 0x110000FFu);  // last row and column
  EXPECT_EQ(image.Pixel(3, 2), 0x110000FFu);
  EXPECT_EQ(image.Pixel(0, 0), 0x11000000u);  // outside stays
  Bitmap32 other(4, 4);
  PaintShapeBorder(other, mask, 0, 0);  // sizes differ: nothing
  EXPECT_EQ(other.Pixel(1, 1), 0u);

  // The rectangle's bevel: its width in nested frames; none for width 0.
  THintShape rect = Shape(hsSimply, 0, 40, 30);
  rect.Look.BevelWidth = 2;
  rect.Look.ColorBorderTop = 0x0000FF;
  rect.Look.ColorBorderBottom = 0xFF0000;
  Bitmap32 body(40, 30);
  PaintHintBorder(body, rect);
  EXPECT_EQ(body.Pixel(1, 5), 0xFFFF0000u);
  EXPECT_EQ(body.Pixel(40 - 16 - 2, 5), 0xFF0000FFu);
  EXPECT_EQ(body.Pixel(5, 2), 0u);
  rect.Look.BevelWidth = 0;
  Bitmap32 none(40, 30);
  PaintHintBorder(none, rect);
  EXPECT_EQ(none.Pixel(0, 5), 0u);
}

TEST(HintGeometry, LayeredImageAndFadeSteps) {
  Bitmap32 body(3, 1), mask(3, 1), scratch(3, 1);
  body.Fill(MakePixel(10, 20, 30, 0));
  mask.Fill(0xFFFFFFFFu);
  mask.SetPixel(0, 0, 0xFF000000u);
  scratch.Fill(0xFFFFFFFFu);
  scratch.SetPixel(2, 0, MakePixel(100, 100, 100, 255));
  const Bitmap32 image = ComposeLayeredHint(body, mask, scratch);
  EXPECT_EQ(image.Pixel(0, 0), MakePixel(10, 20, 30, 255));  // the body, opaque
  EXPECT_EQ(image.Pixel(1, 0), 0u);                          // outside: transparent
  EXPECT_EQ(image.Pixel(2, 0), MakePixel(0, 0, 0, 155));     // the shadow: partly opaque black

  for (int transparency : {0, 5, 20, 100, -7, 250}) {
    const std::vector<std::uint8_t> steps = HintFadeSteps(transparency);
    ASSERT_EQ(steps.size(), 31u);
    EXPECT_EQ(steps.back(), HintAlpha(transparency));
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i], steps[i - 1]);
  }
  EXPECT_EQ(HintAlpha(0), 255);
  EXPECT_EQ(HintAlpha(5), 242);
  EXPECT_EQ(HintAlpha(100), 0);
}

TEST(HintGeometry, AnyNumbersDrawWithinTheBitmaps) {
  const int values[] = {0, 1, -1, 3, 1000, -100000, 2000000000};
  for (TsHintStyle style : {hsSimply, hsComics, hsEllipse, hsBalloon}) {
    for (int v : values) {
      for (int tail : {0, 1, 2, 3}) {
        THintShape shape = Shape(style, tail, tail == 3 ? 7 : 61, tail == 1 ? 2 : 33);
        shape.Look.ExOffset = v;
        shape.Look.ShadowOffset = v;
        shape.Look.ShadowBlur = v;
        shape.Look.Radius = v;
        shape.Look.BevelWidth = v % 50;
        shape.Look.Transparency = v;
        shape.Look.ShadowTransparency = v;
        shape.Layered = (v & 1) != 0;
        Bitmap32 mask = MakeHintShapeMask(shape);
        Bitmap32 bitmap(shape.Width, shape.Height);
        PaintHintShadow(bitmap, shape);
        PaintHintBorder(bitmap, shape);
        PaintHintBackground(bitmap, HintBodyRect(shape.Look, shape.Width, shape.Height, v, tail, false), shape.Look,
                            nullptr);
        EXPECT_EQ(mask.Width(), shape.Width);
      }
    }
  }
}

// The text of a hint drawn from the skin keeps from each side the border
// mask's border width, else that side's margin, else a third of one image.
TEST(HintGeometry, SkinContentMarginsComeFromTheBorderMask) {
  TsMaskData mask;
  mask.MaskRect = {0, 0, 72, 48};  // three images of 24 x 24, two rows (normal, hot)
  mask.ImageCount = 3;
  mask.MaskType = 1;
  mask.MarginLeft = 6;
  mask.MarginTop = 5;
  mask.MarginRight = 0;
  mask.MarginBottom = 7;
  EXPECT_EQ(SkinContentMargin(nullptr, 0), 0);
  struct Case {
    int borderWidth, side, margin;
  };
  const Case cases[] = {
      {0, 0, 6}, {0, 1, 5}, {0, 2, 8}, {0, 3, 7},  // margins, and a third of one image (72 / 3 / 3)
      {2, 0, 2}, {2, 1, 2}, {2, 2, 2}, {2, 3, 2},  // the border width before any margin
  };
  for (const Case& c : cases) {
    mask.BorderWidth = std::int16_t(c.borderWidth);
    EXPECT_EQ(SkinContentMargin(&mask, c.side), c.margin) << c.borderWidth << " " << c.side;
  }
  mask.BorderWidth = 0;
  mask.MarginTop = 0;
  EXPECT_EQ(SkinContentMargin(&mask, 1), 8);  // 48 / 2 rows / 3
  mask.MaskType = -1;
  mask.ImageCount = 0;
  mask.MarginLeft = 0;
  EXPECT_EQ(SkinContentMargin(&mask, 0), 24);  // counts not read: one image, one row
  EXPECT_EQ(SkinContentMargin(&mask, 1), 16);
}

}  // namespace
