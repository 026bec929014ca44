#include "AlphaImageList.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "BitmapUtils.h"
#include "PNGGraphic.h"
#include "PngTestFiles.h"
#include "SkinGdi.h"

namespace {

using lv::Bitmap32;
using lv::TsAlphaImageList;
using lv::TsImageFormat;
using namespace lv::test;

constexpr std::uint32_t kBackground = 0x00204080;

// A size x size RGBA picture: red 60 per column, green 40 per row, blue 200,
// alpha 0, 85, 170, 255 repeating by column.
Bytes GradientPng(int size) {
  Bytes rows;
  for (int y = 0; y < size; ++y) {
    rows.push_back(0);
    for (int x = 0; x < size; ++x) {
      rows.insert(rows.end(), {std::uint8_t(60 * x), std::uint8_t(40 * y), 200, std::uint8_t(85 * (x % 4))});
    }
  }
  return MakePng(Header(std::uint32_t(size), std::uint32_t(size), 8, 6), {}, rows);
}

// An ICO file of one 4 x 4 32-bit image of one opaque pixel value.
Bytes SolidIco(std::uint32_t pixel) {
  Bytes ico = {0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 32, 0};
  const auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) ico.push_back(std::uint8_t(v >> (8 * i)));
  };
  le32(40 + 64 + 16);
  le32(22);
  le32(40), le32(4), le32(8);
  ico.insert(ico.end(), {1, 0, 32, 0});
  for (int i = 0; i < 6; ++i) le32(0);
  for (int i = 0; i < 16; ++i) le32(pixel);
  for (int i = 0; i < 4; ++i) le32(0);  // AND mask: all shown
  return ico;
}

// Draws image index of list at (2, 2) on an 8 x 8 canvas of the background.
Bitmap32 DrawOnBackground(TsAlphaImageList& list, int index) {
  lv::TBitmap canvas(8, 8);
  Bitmap32 background(8, 8);
  background.Fill(kBackground);
  lv::DrawToDC(canvas.Canvas().Handle(), 0, 0, background);
  list.Draw(canvas.Canvas(), 2, 2, index);
  return lv::FromTBitmap(canvas);
}

void ExpectBlended(const Bitmap32& drawn, const Bitmap32& image) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      std::uint32_t expected = kBackground;
      if (x >= 2 && x < 6 && y >= 2 && y < 6) {
        const std::uint32_t s = image.Pixel(x - 2, y - 2);
        const unsigned a = lv::PixelA(s);
        const auto mix = [a](unsigned sv, unsigned dv) { return ((int(sv) - int(dv)) * int(a) + int(dv) * 256) >> 8; };
        expected =
            lv::MakePixel(mix(lv::PixelB(s), lv::PixelB(kBackground)), mix(lv::PixelG(s), lv::PixelG(kBackground)),
                          mix(lv::PixelR(s), lv::PixelR(kBackground)), 0);
      }
      EXPECT_EQ(drawn.Pixel(x, y) & 0xFFFFFF, expected) << x << "," << y;
    }
  }
}

TEST(AlphaImageList, DrawsAPngWithItsAlphaOverTheBackground) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  const Bytes png = GradientPng(4);
  EXPECT_EQ(list.AddItem(TsImageFormat::ifPNG, png), 0);
  EXPECT_EQ(list.Count(), 1);
  lv::TPNGGraphic decoded;
  decoded.LoadFromMemory(png.data(), png.size());
  ExpectBlended(DrawOnBackground(list, 0), decoded.Bitmap());
}

TEST(AlphaImageList, APngOfAnotherSizeIsResampledToTheList) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  const Bytes png = GradientPng(8);
  list.AddItem(TsImageFormat::ifPNG, png);
  lv::TPNGGraphic decoded;
  decoded.LoadFromMemory(png.data(), png.size());
  Bitmap32 resampled;
  lv::SmoothResample(decoded.Bitmap(), resampled, 4, lv::rfMitchell, 4);
  ExpectBlended(DrawOnBackground(list, 0), resampled);
}

// Pictures too small for the resampler (below 2 x 2) in a list of another
// size are painted scaled, and nothing throws out of a paint.
TEST(AlphaImageList, PicturesBelowTwoByTwoArePaintedScaledToTheList) {
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 3}, {3, 1}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Bytes rows;
    for (int y = 0; y < h; ++y) {
      rows.push_back(0);
      for (int x = 0; x < w; ++x) rows.insert(rows.end(), {0x20, 0xC0, 0x40, 0xFF});
    }
    TsAlphaImageList list(nullptr);
    list.SetSize(4, 4);
    list.AddItem(TsImageFormat::ifPNG, MakePng(Header(std::uint32_t(w), std::uint32_t(h), 8, 6), {}, rows));
    Bitmap32 loaded;
    ASSERT_NO_THROW(EXPECT_TRUE(list.LoadItemBitmap(0, loaded)));
    ASSERT_EQ(loaded.Width(), 4);
    ASSERT_EQ(loaded.Height(), 4);
    for (std::size_t i = 0; i < loaded.PixelCount(); ++i) EXPECT_EQ(loaded.Data()[i] & 0xFFFFFFu, 0x20C040u);
    // Drawn with its alpha (255/256 of the colour).
    const auto expectColour = [](std::uint32_t p) {
      EXPECT_NEAR(int(lv::PixelR(p)), 0x20, 1);
      EXPECT_NEAR(int(lv::PixelG(p)), 0xC0, 1);
      EXPECT_NEAR(int(lv::PixelB(p)), 0x40, 1);
    };
    Bitmap32 drawn;
    ASSERT_NO_THROW(drawn = DrawOnBackground(list, 0));
    expectColour(drawn.Pixel(2, 2));
    expectColour(drawn.Pixel(5, 5));
    EXPECT_EQ(drawn.Pixel(6, 6) & 0xFFFFFF, kBackground);
    Bitmap32 target(6, 6);
    ASSERT_NO_THROW(list.DrawItemToBitmap(target, 1, 1, 0));
    expectColour(target.Pixel(4, 4));
  }
}

TEST(AlphaImageList, IconsAndDirectImagesAreDrawnFromTheSystemList) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifICO, SolidIco(0xFFFF0000));  // opaque red
  lv::TIcon green;
  Bitmap32 greenPixels(4, 4);
  greenPixels.Fill(0xFF00FF00);
  green.SetHandle(lv::CreateAlphaIconFromPng(greenPixels));
  list.AddIcon(green);  // beyond the items, in the system list only
  ASSERT_EQ(list.Count(), 2);
  const Bitmap32 red = DrawOnBackground(list, 0);
  EXPECT_EQ(red.Pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(red.Pixel(1, 1) & 0xFFFFFF, kBackground);
  const Bitmap32 drawnGreen = DrawOnBackground(list, 1);
  EXPECT_EQ(drawnGreen.Pixel(5, 5) & 0xFFFFFF, 0x00FF00u);
  Bitmap32 loaded;
  EXPECT_TRUE(list.LoadItemBitmap(1, loaded));
  EXPECT_EQ(loaded.Pixel(0, 0), 0xFF00FF00u);
  EXPECT_FALSE(list.LoadItemBitmap(2, loaded));
  EXPECT_FALSE(list.LoadItemBitmap(-1, loaded));
}

TEST(AlphaImageList, AssignCopiesItemsByteForByte) {
  TsAlphaImageList source(nullptr), copy(nullptr);
  source.SetSize(4, 4);
  source.AddItem(TsImageFormat::ifPNG, GradientPng(4));
  source.AddItem(TsImageFormat::ifICO, SolidIco(0xFF0000FF));
  copy.Assign(source);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy.Items() == source.Items());
  EXPECT_TRUE(copy.Generated());
}

// A list that keeps no item data, or a source that kept none, gets the
// images as icons; the receiver keeps its own keep-item-data, takes the
// source's sharing, and its users hear of no change.
TEST(AlphaImageList, AssignCopiesImagesAsIconsWhereNoItemsAreKept) {
  struct Case {
    bool sourceKeeps, copyKeeps;
  } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceKeeps) + " " + std::to_string(c.copyKeeps));
    TsAlphaImageList source(nullptr), copy(nullptr);
    source.SetSize(4, 4);
    source.SetKeepItemData(c.sourceKeeps);
    source.SetBkColor(0x00123456);
    source.AddItem(TsImageFormat::ifICO, SolidIco(0xFF0000FF));
    source.AddItem(TsImageFormat::ifICO, SolidIco(0xFFFF0000));
    copy.SetKeepItemData(c.copyKeeps);
    int changes = 0;
    copy.OnChange = [&](lv::TObject*) { ++changes; };
    source.SetShareImages(true);
    copy.Assign(source);
    EXPECT_TRUE(copy.ShareImages());
    source.SetShareImages(false);
    copy.SetShareImages(false);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(copy.KeepItemData(), c.copyKeeps);
    EXPECT_TRUE(copy.Items().empty());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.BkColor(), lv::clNone);
    EXPECT_EQ(DrawOnBackground(copy, 1).Pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(DrawOnBackground(copy, 0).Pixel(3, 3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(source.BkColor(), 0x00123456);
    EXPECT_EQ(ImageList_GetBkColor(source.Handle()), COLORREF(0x00123456));
  }
}

// A list that keeps no item data adds each new image beside the earlier ones.
TEST(AlphaImageList, AListWithoutItemDataKeepsItsEarlierImages) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.SetKeepItemData(false);
  EXPECT_EQ(list.AddItem(TsImageFormat::ifICO, SolidIco(0xFF0000FF)), 0);
  EXPECT_EQ(list.AddItem(TsImageFormat::ifICO, SolidIco(0xFFFF0000)), 1);
  EXPECT_TRUE(list.Items().empty());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(DrawOnBackground(list, 0).Pixel(3, 3) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(DrawOnBackground(list, 1).Pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
}

// An item without a picture keeps its place as a transparent image: the
// images after it keep their indexes, and a change does not build the list
// again.
TEST(AlphaImageList, AnItemThatCannotBeReadKeepsItsPlace) {
  Bytes noImageData = Signature();
  AddChunk(noImageData, "IHDR", Header(4, 4, 8, 6));
  AddChunk(noImageData, "IEND", {});
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifICO, {1, 2, 3});
  list.AddItem(TsImageFormat::ifPNG, noImageData);
  list.AddItem(TsImageFormat::ifICO, SolidIco(0xFFFF0000));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(DrawOnBackground(list, 0).Pixel(3, 3) & 0xFFFFFF, kBackground);
  EXPECT_EQ(DrawOnBackground(list, 1).Pixel(3, 3) & 0xFFFFFF, kBackground);
  EXPECT_EQ(DrawOnBackground(list, 2).Pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
  // A change finds images and items in step: the image put in place of the
  // red one stays.
  lv::TIcon green;
  Bitmap32 greenPixels(4, 4);
  greenPixels.Fill(0xFF00FF00);
  green.SetHandle(lv::CreateAlphaIconFromPng(greenPixels));
  ImageList_ReplaceIcon(list.Handle(), 2, green.Handle());
  list.SetBkColor(lv::clNone);
  EXPECT_EQ(DrawOnBackground(list, 2).Pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
}

TEST(AlphaImageList, DrawsOneFrameIntoABitmap) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifPNG, GradientPng(4));
  Bitmap32 target(6, 6);
  const SIZE size = list.DrawItemToBitmap(target, 1, 1, 0, 2, 5);  // two frames; state 5 is the last
  EXPECT_EQ(size.cx, 2);
  EXPECT_EQ(size.cy, 4);
  // Frame 1 is columns 2 and 3: red 120 at alpha 170, red 180 at 255, over
  // transparent black.
  EXPECT_EQ(lv::PixelR(target.Pixel(1, 1)), 120u * 170 >> 8);
  EXPECT_EQ(target.Pixel(2, 1), lv::MakePixel(200 * 255 >> 8, 0, 180 * 255 >> 8, 255));
  EXPECT_EQ(target.Pixel(3, 1), 0u);
  Bitmap32 empty;
  EXPECT_EQ(list.DrawItemToBitmap(empty, 0, 0, 0).cx, 0);
}

}  // namespace

namespace {

// The raw pixels of the system list's image index: its icon's colour bitmap,
// alpha as stored.
Bitmap32 RawImage(TsAlphaImageList& list, int index) {
  HICON icon = ImageList_GetIcon(list.Handle(), index, ILD_NORMAL);
  if (icon == nullptr) return {};
  ICONINFO info{};
  GetIconInfo(icon, &info);
  Bitmap32 pixels(list.Width(), list.Height());
  BITMAPINFO header = lv::TopDownDibInfo(list.Width(), list.Height());
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmColor, 0, UINT(list.Height()), pixels.Data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return pixels;
}

// Appends a 4 x 4 32-bit picture to the system list behind the list's back.
void AddDirectly(TsAlphaImageList& list, const Bitmap32& picture) {
  BITMAPINFO header = lv::TopDownDibInfo(picture.Width(), picture.Height());
  void* bits = nullptr;
  HBITMAP image = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::copy(picture.Data(), picture.Data() + picture.PixelCount(), static_cast<std::uint32_t*>(bits));
  ImageList_Add(list.Handle(), image, nullptr);
  DeleteObject(image);
}

}  // namespace

TEST(AlphaImageList, ImagesAddedDirectlyWithoutAlphaBecomeOpaqueExceptKeyPixels) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifPNG, GradientPng(4));
  int changes = 0;
  list.OnChange = [&](lv::TObject*) { ++changes; };
  const Bitmap32 pngBefore = RawImage(list, 0);

  Bitmap32 noAlpha(4, 4), withAlpha(4, 4);
  noAlpha.Fill(0x00336699);
  for (int x = 0; x < 4; ++x) noAlpha.SetPixel(x, 2, lv::KeyPixel);
  withAlpha.Fill(0x80102030);
  withAlpha.SetPixel(1, 1, 0x00102030);
  AddDirectly(list, noAlpha);
  AddDirectly(list, withAlpha);
  ASSERT_EQ(list.Count(), 3);

  list.SetBkColor(lv::clNone);  // any change of the list
  EXPECT_EQ(changes, 1);
  const Bitmap32 fixed = RawImage(list, 1);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(fixed.Pixel(x, y), y == 2 ? lv::KeyPixel : 0xFF336699u) << x << "," << y;
    }
  }
  // Images that have alpha keep it: the one added directly and the item's.
  EXPECT_EQ(RawImage(list, 2).Pixel(0, 0), 0x80102030u);
  EXPECT_EQ(RawImage(list, 2).Pixel(1, 1), 0x00102030u);
  const Bitmap32 pngAfter = RawImage(list, 0);
  EXPECT_TRUE(std::equal(pngBefore.Data(), pngBefore.Data() + pngBefore.PixelCount(), pngAfter.Data()));
}

TEST(AlphaImageList, ASizeChangeRebuildsTheImagesFromTheItems) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifPNG, GradientPng(4));
  list.AddItem(TsImageFormat::ifICO, SolidIco(0xFFFF0000));
  int changes = 0;
  list.OnChange = [&](lv::TObject*) { ++changes; };
  list.SetSize(8, 8);  // empties the system list
  EXPECT_EQ(list.Count(), 2);
  EXPECT_GE(changes, 1);
  Bitmap32 image;
  ASSERT_TRUE(list.LoadItemBitmap(1, image));
  EXPECT_EQ(image.Width(), 8);
  EXPECT_EQ(image.Pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
}

namespace {

// A list handed a shared system list after it built its own images: once
// reset, a change only tells its users and leaves the shared images alone.
TEST(AlphaImageList, ResetAndChangeLeavesTheBuiltStateAndTellsItsUsersWhenAsked) {
  TsAlphaImageList list(nullptr);
  list.SetSize(4, 4);
  list.AddItem(TsImageFormat::ifPNG, GradientPng(4));
  ASSERT_TRUE(list.Generated());
  int changes = 0;
  list.OnChange = [&](lv::TObject*) { ++changes; };
  list.ResetAndChange(false);
  EXPECT_FALSE(list.Generated());
  EXPECT_EQ(changes, 0);

  HIMAGELIST shared = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 1);
  list.SetShareImages(true);
  list.SetHandle(shared);
  changes = 0;
  list.ResetAndChange(true);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(ImageList_GetImageCount(shared), 0);  // not built again from the item
  list.SetHandle(static_cast<HIMAGELIST>(nullptr));
  ImageList_Destroy(shared);
}

}  // namespace
