#include "SkinMaskPaint.h"

#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const std::uint32_t kA = lv::MakePixel(10, 20, 30, 255), kB = lv::MakePixel(40, 50, 60, 255),
                    kC = lv::MakePixel(70, 80, 90, 255);

// A border mask of its own image: count images of 24 x 24, margins 8, the
// left margin columns kA, the right ones kC, the rest kB; state n's image
// has n in its green byte's low bits so states can be told apart.
struct OwnMask {
  lv::TsSkinManager manager;
  lv::TsMaskData mask;
  explicit OwnMask(int count, int type = 0, int drawMode = 0) {
    const int h = 24 * (type + 1);
    auto image = std::make_shared<lv::Bitmap32>(24 * count, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < image->Width(); ++x) {
        const int col = x % 24;
        std::uint32_t p = col < 8 ? kA : col >= 16 ? kC : kB;
        if (y >= 24) p = lv::MakePixel(0, 0, 0, 255);  // mask image: the skin image alone
        image->SetPixel(x, y, p + (y < 24 ? std::uint32_t(x / 24) : 0u));
      }
    mask.OwnImage = image;
    mask.MaskRect = image->Bounds();
    mask.ImageCount = std::int16_t(count);
    mask.MaskType = std::int16_t(type);
    mask.DrawMode = std::int16_t(drawMode);
    mask.Manager = &manager;
    mask.MarginLeft = mask.MarginTop = mask.MarginRight = mask.MarginBottom = 8;
  }
};

TEST(SkinMaskPaint, NineSliceMarginsShrinkEvenlyInNarrowRectangles) {
  struct Case {
    int width, lastLeftColumn;
  };
  // 10 wide: d = 3, parts 5 and 5; 11 wide: d = 2, 6 and 6, then 5 as 11 is odd.
  for (const Case c : {Case{10, 4}, Case{11, 5}, Case{40, 7}}) {
    for (int type : {0, 1}) {
      OwnMask m(3, type, 4);
      lv::Bitmap32 bitmap(c.width, 30);
      lv::PaintMaskNineSlice(bitmap, bitmap.Bounds(), false, 1, m.mask, {});
      EXPECT_EQ(bitmap.Pixel(c.lastLeftColumn, 15) & 0xFFFFFF00u, kA & 0xFFFFFF00u) << c.width << " type " << type;
      EXPECT_EQ(bitmap.Pixel(c.lastLeftColumn + 1, 15) & 0xFFFFFF00u, (c.width == 40 ? kB : kC) & 0xFFFFFF00u)
          << c.width << " type " << type;
      EXPECT_EQ(bitmap.Pixel(c.width - 1, 15) & 0xFFFFFF00u, kC & 0xFFFFFF00u) << c.width << " type " << type;
    }
  }
}

TEST(SkinMaskPaint, NineSliceStatesAndRectanglesThatPaintNothing) {
  OwnMask m(3);
  const auto paint = [&](const lv::TsMaskData& mask, int width, int height, int state) {
    lv::Bitmap32 bitmap(std::max(width, 1), std::max(height, 1));
    lv::PaintMaskNineSlice(bitmap, lv::RectOfSize(0, 0, width, height), false, state, mask, {});
    return bitmap.Pixel(0, 0);
  };
  EXPECT_EQ(paint(m.mask, 1, 30, 1), 0u);
  EXPECT_EQ(paint(m.mask, 30, 1, 1), 0u);
  EXPECT_EQ(paint(m.mask, 30, 30, 7), kA + 2);  // beyond the images: the last one
  EXPECT_EQ(paint(m.mask, 30, 30, 1), kA + 1);
  lv::TsMaskData notInNormal = m.mask;
  notInNormal.DrawMode = 2;
  EXPECT_EQ(paint(notInNormal, 30, 30, 0), 0u);
  EXPECT_EQ(paint(notInNormal, 30, 30, 1), kA + 1);
  lv::TsMaskData noImages = m.mask;
  noImages.ImageCount = 0;
  EXPECT_EQ(paint(noImages, 30, 30, 1), 0u);
  lv::TsMaskData noManager = m.mask;
  noManager.Manager = nullptr;
  EXPECT_EQ(paint(noManager, 30, 30, 1), 0u);
}

TEST(SkinMaskPaint, ACentreOfNoPixelsDrawsCornersAndOnePiecePerEdge) {
  for (int type : {0, 1}) {
    OwnMask m(2, type, 4);
    m.mask.MarginLeft = m.mask.MarginRight = 12;  // the centre is 0 wide
    lv::Bitmap32 bitmap(300, 40);
    lv::PaintMaskNineSlice(bitmap, bitmap.Bounds(), false, 0, m.mask, {});
    EXPECT_EQ(bitmap.Pixel(0, 0), kA) << type;
    EXPECT_EQ(bitmap.Pixel(299, 39), kC) << type;
    // The top and bottom edges get one piece from the centre's column on,
    // which ends with state 0's image: state 1's is not read.
    for (int y : {0, 39}) {
      EXPECT_EQ(bitmap.Pixel(12, y), kB) << type;
      EXPECT_EQ(bitmap.Pixel(23, y), kC) << type;
      EXPECT_EQ(bitmap.Pixel(24, y), 0u) << type;
    }
  }
}

// Glyphs, textures and border corners take only the key pixel itself (alpha
// 0) for transparent: an opaque magenta of a 32-bit picture is drawn.
TEST(SkinMaskPaint, OnlyTheKeyPixelWithoutAlphaIsTransparent) {
  const std::uint32_t opaqueMagenta = 0xFFFF00FFu;
  const auto withMagenta = [&](int type) {
    auto m = std::make_unique<OwnMask>(1, type);
    m->mask.OwnImage->SetPixel(0, 0, lv::KeyPixel);
    m->mask.OwnImage->SetPixel(1, 0, opaqueMagenta);
    return m;
  };
  {
    const auto m = withMagenta(1);
    lv::Bitmap32 glyph(24, 24), texture(24, 24);
    glyph.Fill(kB);
    texture.Fill(kB);
    lv::PaintMaskStateFrame(glyph, 0, 0, 0, {}, m->mask, 1);
    lv::TileMaskTexture(texture.Bounds(), lv::RectOfSize(0, 0, 24, 24), texture, m->mask, {});
    for (const lv::Bitmap32* painted : {&glyph, &texture}) {
      EXPECT_EQ(painted->Pixel(0, 0), kB);
      EXPECT_EQ(painted->Pixel(1, 0), opaqueMagenta);
    }
  }
  const auto m = withMagenta(0);
  lv::Bitmap32 cache(30, 30);
  lv::TCornerBackground background;
  background.Color = 0x00332211;
  lv::FillCornersFromBackground(cache, m->mask, 0, background);
  EXPECT_EQ(cache.Pixel(0, 0), lv::MakePixel(0x33, 0x22, 0x11, 0));
  EXPECT_EQ(cache.Pixel(1, 0), 0u);
}

TEST(SkinMaskPaint, RectanglesOutsideTheBitmapAreClipped) {
  OwnMask m(3, 1, 4);
  lv::Bitmap32 bitmap(20, 20);
  lv::PaintMaskNineSlice(bitmap, {-30, -30, 40, 40}, true, 1, m.mask, {});
  lv::PaintMaskStateFrame(bitmap, -10, -10, 2, {}, m.mask, 1);
  lv::PaintMaskStateFrame(bitmap, 15, 15, 2, {}, m.mask, 2);
  lv::TileMaskTexture({-5, -5, 50, 50}, m.mask.MaskRect, bitmap, m.mask, {});
  lv::Bitmap32 empty;
  lv::PaintMaskNineSlice(empty, {0, 0, 10, 10}, true, 1, m.mask, {});
  EXPECT_EQ(bitmap.Pixel(0, 0) >> 24, 255u);
}

TEST(SkinMaskPaint, TexturesOfTheirOwnPictureAreTiledFromThatPicture) {
  OwnMask m(1, 1);  // the manager has no master image at all
  lv::Bitmap32 bitmap(50, 30);
  lv::PixelRect rect = bitmap.Bounds();
  lv::PaintTextureMask(bitmap, rect, {}, 0, m.mask);
  EXPECT_TRUE(rect.IsEmpty());
  EXPECT_EQ(bitmap.Pixel(0, 0), kA & 0xFFFFFFu);
  EXPECT_EQ(bitmap.Pixel(24 + 20, 24 + 2), kC & 0xFFFFFFu);
  // Tiles of no pixels leave the rectangle to the caller.
  lv::TsMaskData flat = m.mask;
  flat.MaskRect = {0, 0, 24, 1};
  rect = bitmap.Bounds();
  lv::PaintTextureMask(bitmap, rect, {}, 0, flat);
  EXPECT_EQ(rect, bitmap.Bounds());
  flat.ImageCount = 0;
  lv::PaintTextureMask(bitmap, rect, {}, 0, flat);
  EXPECT_EQ(rect, bitmap.Bounds());
  lv::TileRect(bitmap, bitmap.Bounds(), *m.mask.OwnImage, {0, 0, 0, 5});
  lv::PixelRect left = bitmap.Bounds();
  lv::PaintImageMask(bitmap, left, nullptr, 0, flat);
  EXPECT_EQ(left, bitmap.Bounds());
}

TEST(SkinMaskPaint, CornersKeyPixelsTakeTheBackground) {
  OwnMask m(1);
  m.mask.OwnImage->SetPixel(0, 0, lv::KeyPixel);
  m.mask.OwnImage->SetPixel(23, 23, lv::KeyPixel);
  lv::Bitmap32 parent(100, 100);
  parent.Fill(kB);
  lv::Bitmap32 cache(30, 30);
  lv::PaintMaskNineSlice(cache, cache.Bounds(), true, 0, m.mask, lv::MakeCacheInfo(&parent, 0, 0));
  EXPECT_EQ(cache.Pixel(0, 0), kB);
  EXPECT_EQ(cache.Pixel(29, 29), kB);
  // Nothing known behind: the key pixel is left, never painted in the key colour.
  lv::Bitmap32 unknown(30, 30);
  lv::PaintMaskNineSlice(unknown, unknown.Bounds(), true, 0, m.mask, {});
  EXPECT_EQ(unknown.Pixel(0, 0), 0u);
  // Filled afterwards from a colour.
  lv::TCornerBackground background;
  background.Color = 0x00332211;
  lv::FillCornersFromBackground(unknown, m.mask, 0, background);
  EXPECT_EQ(unknown.Pixel(0, 0), lv::MakePixel(0x33, 0x22, 0x11, 0));
  EXPECT_EQ(unknown.Pixel(29, 29), lv::MakePixel(0x33, 0x22, 0x11, 0));
}

}  // namespace
