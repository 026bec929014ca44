#include "ToolGlyphs.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

// Button (10, 20, 110, 60): 100 x 40; glyph 16 x 16; caption 40 x 12 unless
// the row says otherwise.
struct LayoutRow {
  const char* name;
  TButtonLayout layout;
  TButtonAlignment alignment;
  int spacing, margin;
  unsigned flags;
  int captionWidth;
  int glyphX, glyphY;
  PixelRect caption;
};

const LayoutRow kLayouts[] = {
    // The button handler's call: spacing 0, margin 0, centred.
    {"left, centred", blGlyphLeft, baCenter, 0, 0, 0, 40, 32, 32, {48, 34, 88, 46}},
    {"left, left-aligned", blGlyphLeft, baLeft, 4, 3, 0, 40, 13, 32, {33, 34, 73, 46}},
    {"left, right-aligned", blGlyphLeft, baRight, 4, 3, 0, 40, 47, 32, {67, 34, 107, 46}},
    {"right, left-aligned", blGlyphRight, baLeft, 4, 3, 0, 40, 57, 32, {13, 34, 53, 46}},
    {"right-to-left swaps left and right", blGlyphLeft, baLeft, 4, 3, kLayoutRightToLeft, 40, 57, 32,
     {13, 34, 53, 46}},
    {"above", blGlyphTop, baCenter, 2, 0, 0, 40, 52, 25, {40, 43, 80, 55}},
    {"below", blGlyphBottom, baCenter, 2, 0, 0, 40, 52, 39, {40, 25, 80, 37}},
    {"auto margin and spacing share a third each", blGlyphLeft, baCenter, -1, -1, 0, 40, 25, 32, {55, 34, 95, 46}},
    {"auto margin, centred: half of what spacing leaves", blGlyphLeft, baCenter, 4, -1, 0, 40, 30, 32,
     {50, 34, 90, 46}},
    {"auto margin, left-aligned: 2", blGlyphLeft, baLeft, 4, -1, 0, 40, 12, 32, {32, 34, 72, 46}},
    {"auto spacing: half of what the margin leaves", blGlyphLeft, baLeft, -1, 3, 0, 40, 13, 32, {49, 34, 89, 46}},
    {"no caption: no spacing", blGlyphLeft, baCenter, 10, 0, 0, 0, 52, 32, {68, 34, 68, 46}},
    {"a caption too wide keeps what remains", blGlyphLeft, baLeft, 4, 3, 0, 120, 13, 32, {33, 34, 107, 46}},
};

TEST(ToolGlyphs, GlyphAndCaptionLayoutTable) {
  for (const LayoutRow& row : kLayouts) {
    SCOPED_TRACE(row.name);
    const TGlyphCaptionPlace place = CalcGlyphCaptionLayout({10, 20, 110, 60}, 16, 16, row.captionWidth, 12,
                                                            row.flags, row.spacing, row.margin, row.alignment,
                                                            row.layout);
    EXPECT_EQ(place.GlyphX, row.glyphX);
    EXPECT_EQ(place.GlyphY, row.glyphY);
    EXPECT_EQ(place.Caption, row.caption);
  }
}

TEST(ToolGlyphs, ToolButtonImageStateListAndPlace) {
  const struct {
    unsigned customDraw;
    int state;
  } states[] = {{0, 0}, {cdsDisabled, 0}, {cdsHot, 1}, {cdsHot | cdsDisabled, 1}, {cdsSelected, 2},
                {cdsChecked, 2}, {cdsSelected | cdsDisabled, 2}};
  for (const auto& s : states) EXPECT_EQ(ToolButtonImageState(s.customDraw), s.state) << s.customDraw;

  const TToolBarLists all{true, 3, true}, noDisabled{true, 3, false};
  EXPECT_EQ(ChooseToolButtonList(all, false, 0, 0), TToolImageList::DisabledImages);
  EXPECT_EQ(ChooseToolButtonList(noDisabled, false, 0, 0), TToolImageList::Images);
  EXPECT_EQ(ChooseToolButtonList(all, true, 1, 2), TToolImageList::HotImages);
  EXPECT_EQ(ChooseToolButtonList(all, true, 2, 2), TToolImageList::HotImages);
  EXPECT_EQ(ChooseToolButtonList(all, true, 1, 3), TToolImageList::Images);  // beyond the hot list
  EXPECT_EQ(ChooseToolButtonList(all, true, 0, 0), TToolImageList::Images);

  // The main window's buttons: 67 x 52 with captions, 32-pixel images.
  TToolButtonGeometry g{67, 52, 32, 32, false, false, true, 13};
  EXPECT_EQ(ToolButtonImageRect(g, 0), (PixelRect{18, 2, 50, 34}));
  EXPECT_EQ(ToolButtonImageRect(g, 1), (PixelRect{18, 2, 50, 34}));
  EXPECT_EQ(ToolButtonImageRect(g, 2), (PixelRect{19, 3, 51, 35}));
  g.DropDown = true;
  EXPECT_EQ(ToolButtonImageRect(g, 0).Left, 10);
  g = {67, 52, 32, 32, true, false, true, 13};
  EXPECT_EQ(ToolButtonImageRect(g, 0), (PixelRect{5, 10, 37, 42}));
  g = {67, 52, 32, 32, false, false, false, 13};
  EXPECT_EQ(ToolButtonImageRect(g, 0).Top, 10);
  // An image larger than its button: divisions truncate toward zero.
  g = {16, 16, 33, 33, false, false, false, 0};
  EXPECT_EQ(ToolButtonImageRect(g, 0), (PixelRect{-7, -8, 26, 25}));
}

constexpr std::uint32_t kKey = 0xFFFF00FF;  // magenta, as a 32-bit picture holds it
constexpr std::uint32_t kFrames[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
constexpr std::uint32_t kBack = 0xFF808080;

// A strip of three 4 x 4 frames, each its own colour with a key-coloured
// bottom-left pixel.
Bitmap32 ThreeFrameStrip() {
  Bitmap32 strip(12, 4);
  for (int f = 0; f < 3; ++f) {
    strip.FillRect(RectOfSize(f * 4, 0, 4, 4), kFrames[f]);
    strip.SetPixel(f * 4, 3, kKey);
  }
  return strip;
}

TEST(ToolGlyphs, StateGlyphStripPicksItsFrame) {
  EXPECT_EQ(StateGlyphFrame(1, 2, true, 3, false), 1);  // frame 3 does not exist
  EXPECT_EQ(StateGlyphFrame(0, 2, true, 3, false), 2);
  EXPECT_EQ(StateGlyphFrame(1, 2, true, 3, true), 0);
  EXPECT_EQ(StateGlyphFrame(0, 1, true, 3, false), 1);
  EXPECT_EQ(StateGlyphFrame(0, 1, true, 3, true), 0);
  EXPECT_EQ(StateGlyphFrame(0, 2, false, 3, false), 0);
  EXPECT_EQ(StateGlyphFrame(0, 2, true, 2, false), 1);

  const Bitmap32 strip = ThreeFrameStrip();
  Bitmap32 target(8, 8);
  target.Fill(kBack);
  DrawStateGlyph(strip, target, RectOfSize(2, 2, 4, 4), 1, {0, 2, 0, true, 3});
  EXPECT_EQ(target.Pixel(3, 2), kFrames[1]);
  EXPECT_EQ(target.Pixel(2, 5), kBack);  // the key pixel stays out
  EXPECT_EQ(target.Pixel(1, 1), kBack);

  // Disabled, mode 0, blended half: the first frame over the target.
  target.Fill(kBack);
  DrawStateGlyph(strip, target, RectOfSize(0, 0, 4, 4), 0, {50, 0, 0, false, 3});
  EXPECT_EQ(target.Pixel(1, 1), 0xFF4040C0u);
  EXPECT_EQ(target.Pixel(0, 3), kBack);

  // Drawn partly outside the target: clipped, nothing else touched.
  target.Fill(kBack);
  DrawStateGlyph(strip, target, RectOfSize(6, -2, 4, 4), 0, {0, 2, 0, true, 3});
  EXPECT_EQ(target.Pixel(7, 0), kFrames[2]);
  EXPECT_EQ(target.Pixel(5, 0), kBack);
}

TEST(ToolGlyphs, SingleStateGlyphDisabledLooks) {
  Bitmap32 glyph(2, 2);
  glyph.Fill(0xFF3060C0);
  glyph.SetPixel(0, 1, kKey);
  Bitmap32 target(2, 2);
  target.Fill(kBack);
  DrawStateGlyph(glyph, target, {0, 0, 2, 2}, 0, {0, 0, 0, true, 1});
  EXPECT_EQ(target.Pixel(1, 1), 0xFF3060C0u);
  EXPECT_EQ(target.Pixel(0, 1), kBack);

  target.Fill(kBack);
  DrawStateGlyph(glyph, target, {0, 0, 2, 2}, 0, {0, 0, 2, false, 1});  // grey
  EXPECT_EQ(target.Pixel(1, 1), 0xFF707070u);
  EXPECT_EQ(target.Pixel(0, 1), kBack);

  target.Fill(kBack);
  DrawStateGlyph(glyph, target, {0, 0, 2, 2}, 0, {0, 0, 3, false, 1});  // grey, half blended
  EXPECT_EQ(target.Pixel(1, 1) & 0xFFFFFF, 0x787878u);
  EXPECT_EQ(target.Pixel(0, 1), kBack);

  // Nothing to draw: no crash, nothing changed.
  target.Fill(kBack);
  DrawStateGlyph(Bitmap32(), target, {0, 0, 2, 2}, 0, {0, 0, 0, true, 1});
  DrawStateGlyph(glyph, target, {0, 0, 2, 2}, 0, {0, 2, 0, true, 3});  // narrower than its frames
  Bitmap32 empty;
  DrawStateGlyph(glyph, empty, {0, 0, 2, 2}, 0, {0, 0, 0, true, 1});
  EXPECT_EQ(target.Pixel(1, 1), kBack);
}

// Each glyph pixel over a grey target: its alpha decides how much of it
// shows, rounded to the nearest; the skipped colour never shows.
TEST(ToolGlyphs, GlyphBlendsByItsOwnAlpha) {
  const struct {
    std::uint32_t glyph, skip, shown;
  } cases[] = {
      {0xFFFF0000, kNoSkippedColour, 0xFFFF0000},  // opaque: the glyph exactly
      {0x80FF0000, kNoSkippedColour, 0xFFC04040},  // half: (255 * 128 + 128 * 127) / 255
      {0x00FF0000, kNoSkippedColour, 0xFF808080},  // clear: the target
      {0xFFFF00FF, 0xFF00FF, 0xFF808080},          // the skipped colour
      {0x80FF00FF, 0xFF0000, 0xFFC040C0},          // another colour is not skipped
  };
  for (const auto& c : cases) {
    Bitmap32 target(3, 1);
    target.Fill(0xFF808080);
    Bitmap32 glyph(1, 1);
    glyph.Fill(c.glyph);
    BlendGlyphByAlpha(target, glyph, 1, 0, c.skip);
    EXPECT_EQ(target.Pixel(1, 0), c.shown) << std::hex << c.glyph;
    EXPECT_EQ(target.Pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(target.Pixel(2, 0), 0xFF808080u);
  }
  // Clipped to the target.
  Bitmap32 target(2, 2);
  target.Fill(0xFF808080);
  Bitmap32 glyph(2, 2);
  glyph.Fill(0xFF0000FF);
  BlendGlyphByAlpha(target, glyph, 1, -1);
  EXPECT_EQ(target.Pixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(target.Pixel(0, 0), 0xFF808080u);
  EXPECT_EQ(target.Pixel(1, 1), 0xFF808080u);
}

}  // namespace
