#include "SkinSectionPaint.h"

#include "BmpFile.h"
#include "PngWriter.h"
#include "SkinGradients.h"
#include "SkinManager.h"
#include "SkinMaskPaint.h"
#include "SkinUtils.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using lv::test::kSkinsDir;
const std::string kOutDir = lv::test::PaintOutFolder();

// The sizes and states every section is painted in: small, button-like and
// panel-like; normal, hot, pressed, disabled.
constexpr lv::PixelRect kSizes[] = {{0, 0, 24, 16}, {0, 0, 75, 25}, {0, 0, 180, 64}};
constexpr int kStates = 4;
constexpr int kGap = 6;

lv::RgbaImage ToRgba(const lv::Bitmap32& bitmap) {
  lv::RgbaImage image{bitmap.Width(), bitmap.Height(), {}};
  image.pixels.reserve(size_t(bitmap.Width()) * size_t(bitmap.Height()) * 4);
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      const std::uint32_t p = bitmap.Pixel(x, y);
      image.pixels.insert(image.pixels.end(), {std::uint8_t(lv::PixelR(p)), std::uint8_t(lv::PixelG(p)),
                                               std::uint8_t(lv::PixelB(p)), 255});
    }
  return image;
}

bool HasKeyColour(const lv::Bitmap32& bitmap) {
  for (size_t i = 0; i < bitmap.PixelCount(); ++i)
    if ((bitmap.Data()[i] & 0xFFFFFFu) == (lv::KeyPixel & 0xFFFFFFu)) return true;
  return false;
}

// One section painted by the pipeline over the skin's window colour.
lv::Bitmap32 PaintSection(const lv::TsSkinManager& manager, int section, const lv::PixelRect& size, int state) {
  lv::Bitmap32 bitmap(size.Width(), size.Height());
  lv::TParentCacheRef parent;
  parent.FillColor = manager.GetGlobalColor();
  lv::PaintSectionItem(section, manager.SectionTable()[size_t(section)].SectionName, parent, -1, -1, &manager, bitmap,
                       {}, bitmap.Bounds(), state);
  return bitmap;
}

// The block w x h at the corner of a bitmap (0 top-left .. 3 bottom-right).
std::vector<std::uint32_t> CornerBlock(const lv::Bitmap32& bitmap, int corner, int w, int h) {
  const int x0 = (corner % 2) ? bitmap.Width() - w : 0, y0 = (corner / 2) ? bitmap.Height() - h : 0;
  std::vector<std::uint32_t> block;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) block.push_back(bitmap.Pixel(x0 + x, y0 + y));
  return block;
}

class SkinSectionPaintTest : public ::testing::TestWithParam<const char*> {};

// Every section of the skin at three sizes in four states: written as one
// sheet to the build folder (a row per section), and checked for what must
// hold whatever the art: the key colour never shows, and a border's corners
// look the same at every size it fits.
TEST_P(SkinSectionPaintTest, EverySectionPaintsAtEverySizeAndState) {
  lv::TsSkinManager manager;
  manager.SetSkinDirectory(kSkinsDir + "/Shipped");
  manager.SetSkinName(GetParam());
  ASSERT_EQ(manager.SkinName(), GetParam());
  const auto& sections = manager.SectionTable();
  ASSERT_FALSE(sections.empty());

  int rowWidth = kGap;
  for (const auto& size : kSizes) rowWidth += (size.Width() + kGap) * kStates;
  const int rowHeight = kSizes[2].Height() + kGap;
  lv::Bitmap32 sheet(rowWidth, rowHeight * int(sections.size()) + kGap);
  sheet.Fill(lv::MakePixel(128, 128, 128, 255));

  for (size_t s = 0; s < sections.size(); ++s) {
    const std::string& name = sections[s].SectionName;
    const lv::TsMaskData* border = manager.IsValidMaskIndex(sections[s].BordersMaskIndex)
                                       ? &manager.MaskTable()[size_t(sections[s].BordersMaskIndex)]
                                       : nullptr;
    int x = kGap;
    for (int state = 0; state < kStates; ++state) {
      std::vector<std::uint32_t> corners[4];
      for (const auto& size : kSizes) {
        const lv::Bitmap32 painted = PaintSection(manager, int(s), size, state);
        EXPECT_FALSE(HasKeyColour(painted)) << name << " " << size.Width() << "x" << size.Height() << " state "
                                            << state;
        lv::BlitRect(sheet, x, int(s) * rowHeight + kGap, painted, painted.Bounds());
        x += size.Width() + kGap;
        if (border == nullptr || (state == 0 && (border->DrawMode & 2) != 0)) continue;
        const int w = std::max(border->MarginLeft, border->MarginRight);
        const int h = std::max(border->MarginTop, border->MarginBottom);
        if (size.Width() < 2 * w || size.Height() < 2 * h) continue;
        for (int c = 0; c < 4; ++c) {
          const auto block = CornerBlock(painted, c, w, h);
          if (corners[c].empty())
            corners[c] = block;
          else
            EXPECT_EQ(block, corners[c]) << name << " corner " << c << " state " << state << " at "
                                         << size.Width() << "x" << size.Height();
        }
      }
    }
  }
  std::filesystem::create_directories(kOutDir);
  EXPECT_TRUE(lv::WritePng(ToRgba(sheet), kOutDir + "/" + GetParam() + ".png"));
}

// Sizes of nothing, of one pixel and rectangles that leave the bitmap: every
// painter clips, nothing divides by a size of 0 (run under the sanitizers).
TEST_P(SkinSectionPaintTest, TinyAndStrayRectanglesPaintWithinTheBitmap) {
  lv::TsSkinManager manager;
  manager.SetSkinDirectory(kSkinsDir + "/Shipped");
  manager.SetSkinName(GetParam());
  const lv::PixelRect rects[] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 9}, {0, 0, 9, 1}, {0, 0, 3, 3},
                                 {-5, -5, 4, 4}, {5, 5, 40, 40}, {8, 8, 7, 7}};
  for (size_t s = 0; s < manager.SectionTable().size(); ++s) {
    const std::string& name = manager.SectionTable()[s].SectionName;
    for (const lv::PixelRect& rect : rects) {
      for (int state = 0; state < kStates; ++state) {
        lv::Bitmap32 bitmap(9, 9);
        lv::Bitmap32 empty;
        lv::PaintSectionItem(int(s), name, {}, -1, -1, &manager, bitmap, {}, rect, state);
        lv::PaintSectionItem(int(s), name, {}, -1, -1, &manager, empty, {}, rect, state);
        lv::PaintSectionBackground(int(s), name, lv::MakeCacheInfo(&bitmap, 3, 3), lv::KeyColor, -1, -1, &manager,
                                   bitmap, {-4, 7}, rect, state);
        lv::PaintSectionItemWithMask(int(s), {}, -1, -1, &manager, bitmap, rect, state, {}, name,
                                     manager.SectionTable()[s].BordersMaskIndex);
        if (manager.IsValidMaskIndex(manager.SectionTable()[s].BordersMaskIndex)) {
          const lv::TsMaskData& mask = manager.MaskTable()[size_t(manager.SectionTable()[s].BordersMaskIndex)];
          lv::PaintMaskNineSlice(bitmap, rect, true, state, mask, lv::MakeCacheInfo(&bitmap, -3, 20));
          lv::PaintMaskStateFrame(bitmap, rect.Left, rect.Top, state, {}, mask, 2);
          lv::FillCornersFromBackground(bitmap, mask, state, {true, 0, &bitmap, -2, 5});
        }
      }
    }
  }
  lv::Bitmap32 none;
  EXPECT_EQ(lv::PaintSectionByName(none, "BUTTON", "", 0, &manager, 1),
            manager.FindSectionIndex("BUTTON"));
  EXPECT_EQ(lv::PaintSectionByName(none, "NO SUCH", "ALSO NOT", 0, &manager, 1), -1);
}

INSTANTIATE_TEST_SUITE_P(ShippedSkins, SkinSectionPaintTest, ::testing::Values("Lumivarta Dark", "Lumivarta Teal"),
                         [](const auto& param) { return std::string(param.param).substr(10); });

// A skin of its own for the layers: a texture and gradients in a master image.
class SectionLayersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A folder of each test's own: the tests run side by side.
    dir_ = std::filesystem::path(kOutDir) /
           ("layers-skin-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_ / "Layers");
    manager_.SetSkinDirectory(dir_.string());
  }
  // The master image: a white 4 x 4 texture, then a red 4 x 4 glyph.
  void Load(const std::string& sections) {
    lv::Bitmap32 master(8, 4);
    master.FillRect({0, 0, 4, 4}, lv::MakePixel(255, 255, 255, 255));
    master.FillRect({4, 0, 8, 4}, lv::MakePixel(0, 0, 255, 255));
    lv::WriteFileBytes((dir_ / "Layers" / "MASTER.BMP").string(), lv::WriteBmp(master, 24));
    WriteWholeFile((dir_ / "Layers" / "Options.dat").string(),
                   "[GLOBALINFO]\nVERSION=1.0\nCOLOR=$808080\nMASTERBITMAP=MASTER.BMP\n\n" + sections);
    manager_.SetSkinName("Layers");
    ASSERT_EQ(manager_.SkinName(), "Layers");
  }
  static void WriteWholeFile(const std::string& path, const std::string& text) {
    lv::WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::uint32_t PaintedPixel(const char* section, int x, int y, int state, const lv::TParentCacheRef& parent,
                             lv::PixelRect rect = {0, 0, 20, 10}) {
    lv::Bitmap32 bitmap(20, 10);
    const int index = manager_.FindSectionIndex(section);
    EXPECT_GE(index, 0) << section;
    lv::PaintSectionItem(index, section, parent, -1, -1, &manager_, bitmap, {}, rect, state);
    return bitmap.Pixel(x, y) & 0xFFFFFFu;
  }
  std::filesystem::path dir_;
  lv::TsSkinManager manager_;
};

TEST_F(SectionLayersTest, TransparencyGradientAndStatesMixAsTheSectionSays) {
  Load("[PLAIN]\nCOLOR=$0000FF\nHOTCOLOR=$00FF00\nSTATES=2\n\n"
       "[SEE]\nCOLOR=$0000FF\nTRANSPARENCY=100\n\n"
       "[HALF]\nCOLOR=$000000\nTRANSPARENCY=50\n\n"
       "[GRAD]\nCOLOR=$000000\nGRADIENTPERCENT=100\nGRADIENTDATA=255;255;100;0;0\n\n"
       "[TINT]\nCOLOR=$FFFFFF\nGRADIENTPERCENT=50\nGRADIENTDATA=0;0;100;0;0\n");
  lv::TParentCacheRef white;
  white.FillColor = 0xFFFFFF;
  lv::Bitmap32 parentBitmap(40, 40);
  parentBitmap.Fill(lv::MakePixel(1, 2, 3, 255));
  const lv::TParentCacheRef ready = lv::MakeCacheInfo(&parentBitmap, 5, 5);
  EXPECT_EQ(PaintedPixel("PLAIN", 3, 3, 0, white), 0xFF0000u);  // pixels hold blue first: red is 0xFF0000
  EXPECT_EQ(PaintedPixel("PLAIN", 3, 3, 1, white), 0x00FF00u);
  EXPECT_EQ(PaintedPixel("PLAIN", 3, 3, 3, white), 0x00FF00u);  // states beyond the section's: its last
  EXPECT_EQ(PaintedPixel("SEE", 3, 3, 0, white), 0xFFFFFFu);
  EXPECT_EQ(PaintedPixel("SEE", 3, 3, 0, ready), 0x030201u);
  EXPECT_EQ(PaintedPixel("HALF", 3, 3, 0, white), 0x808080u);
  EXPECT_EQ(PaintedPixel("HALF", 3, 3, 0, {}), 0x000000u);  // nothing known behind: the section colour
  EXPECT_EQ(PaintedPixel("GRAD", 3, 3, 0, white), 0xFF0000u);
  EXPECT_EQ(PaintedPixel("TINT", 3, 3, 0, white), 0x808080u);  // half the gradient, half the colour
}

TEST_F(SectionLayersTest, ImageLayersTexturesAndCorners) {
  Load("[COMBINED]\nCOLOR=$000000\nIMAGEPERCENT=60\nGRADIENTPERCENT=40\nGRADIENTDATA=16711680;16711680;100;0;0\n"
       "PATTERN=~0000~0000~0004~0004~00\n\n"
       "[STRETCHED]\nPARENTCLASS=COMBINED\nPATTERN=~0000~0000~0004~0004~01\n\n"
       "[SHARE]\nCOLOR=$000000\nIMAGEPERCENT=30\nPATTERN=~0000~0000~0004~0004~00\n\n"
       "[NOIMAGE]\nCOLOR=$0000FF\nIMAGEPERCENT=30\n\n"
       "[CORNER]\nCOLOR=$00FF00\nIMGBTMLEFT=@0004@0000@0008@0004@1@0\n");
  lv::TParentCacheRef white;
  white.FillColor = 0xFFFFFF;
  // 60 per cent of the white texture over the blue gradient, in one pass.
  EXPECT_EQ(PaintedPixel("COMBINED", 7, 5, 0, white), 0x9898FFu);
  // A stretched texture: the image, then the gradient blended over it.
  EXPECT_EQ(PaintedPixel("STRETCHED", 7, 5, 0, white), 0x9898FEu);
  // 30 per cent of the image, 70 per cent of the black section colour.
  EXPECT_EQ(PaintedPixel("SHARE", 7, 5, 0, white), 0x4C4C4Cu);
  // An image percent without any image shows the colour.
  EXPECT_EQ(PaintedPixel("NOIMAGE", 7, 5, 0, white), 0xFF0000u);
  // The bottom-left corner sits at the painted rectangle's own left edge.
  EXPECT_EQ(PaintedPixel("CORNER", 5, 5, 0, white, {5, 2, 15, 9}), 0xFF0000u);
  EXPECT_EQ(PaintedPixel("CORNER", 9, 5, 0, white, {5, 2, 15, 9}), 0x00FF00u);
  EXPECT_EQ(PaintedPixel("CORNER", 4, 5, 0, white, {5, 2, 15, 9}), 0u);
}

}  // namespace
