#include "ToolGlyphsGdi.h"

#include "SkinGdi.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace lv;

constexpr std::uint32_t kBack = 0xFF808080;

// A list of 8 x 8 images of one colour each, with a magenta (transparent)
// left column.
std::unique_ptr<TImageList> ListOf(std::initializer_list<std::uint32_t> colours) {
  auto list = std::make_unique<TImageList>(nullptr);
  list->SetSize(8, 8);
  for (std::uint32_t colour : colours) {
    Bitmap32 image(8, 8);
    image.Fill(colour);
    image.FillRect({0, 0, 1, 8}, 0xFFFF00FF);
    TBitmap bitmap;
    CopyToTBitmap(image, bitmap);
    list->AddMasked(bitmap, KeyColor);
  }
  return list;
}

TEST(ToolGlyphsGdi, ButtonImageComesFromTheListOfItsStateWithoutTheKeyColour) {
  auto images = ListOf({0xFF0000FF, 0xFF00FF00});
  auto hot = ListOf({0xFFFF0000});
  auto disabled = ListOf({0xFF404040, 0xFF404040});
  TToolButtonGeometry g{30, 30, 0, 0, false, false, false, 0};
  // (30 - 8) / 2 + 1 = 12 across, (30 - 8) / 2 = 11 down.
  const auto draw = [&](const TToolBarImageLists& lists, int index, bool enabled, unsigned state) {
    Bitmap32 button(30, 30);
    button.Fill(kBack);
    DrawToolButtonGlyph(lists, index, enabled, state, g, true, button);
    return button;
  };
  const TToolBarImageLists all{images.get(), hot.get(), disabled.get()};
  Bitmap32 b = draw(all, 0, true, 0);
  EXPECT_EQ(b.Pixel(14, 12) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(b.Pixel(12, 12), kBack);  // the key column stays out
  EXPECT_EQ(b.Pixel(11, 12), kBack);
  EXPECT_EQ(draw(all, 0, true, cdsHot).Pixel(14, 12) & 0xFFFFFF, 0xFF0000u);
  // A hot image beyond the hot list's count comes from Images.
  EXPECT_EQ(draw(all, 1, true, cdsHot).Pixel(14, 12) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(draw(all, 0, false, cdsDisabled).Pixel(14, 12) & 0xFFFFFF, 0x404040u);
  // Disabled without a disabled list: Images.
  EXPECT_EQ(draw({images.get(), hot.get(), nullptr}, 0, false, cdsDisabled).Pixel(14, 12) & 0xFFFFFF, 0x0000FFu);
  // Pressed: one pixel right and down.
  b = draw(all, 0, true, cdsSelected);
  EXPECT_EQ(b.Pixel(13, 11), kBack);
  EXPECT_EQ(b.Pixel(14, 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(20, 19) & 0xFFFFFF, 0xFF0000u);
  // No image, no list, no bitmap: nothing happens.
  EXPECT_EQ(draw(all, 5, true, 0).Pixel(14, 12), kBack);
  EXPECT_EQ(draw({}, 0, true, 0).Pixel(14, 12), kBack);
  Bitmap32 empty;
  DrawToolButtonGlyph(all, 0, true, 0, g, true, empty);

  // A standard tool bar has no disabled list.
  Bitmap32 standard(30, 30);
  standard.Fill(kBack);
  DrawVclToolButtonGlyph(all, 0, false, cdsDisabled, g, standard);
  EXPECT_EQ(standard.Pixel(14, 12) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace
