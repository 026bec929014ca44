/*
 * Tests JPEG decoding and its use for skin backgrounds. MakeJpeg produces real one-colour JPEGs
 * with libjpeg; ReadJpeg must decode them within a small tolerance and refuse, with
 * lv::PictureError, data cut short or of impossible size. The SkinJpegBackground fixture gives
 * each test an empty temporary folder, writes pictures into it and reads a description through
 * ReadSkinTables. The tests show which pictures stay patterns and which become textures in the
 * mask table, how textures are painted tiled, and that a damaged picture fails the whole load.
 */
#include "JpegFile.h"
#include "SkinManager.h"
#include "SkinSectionPaint.h"
#include "SkinUtils.h"
#include "TestBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using lv::test::BytesOf;

// A JPEG of one colour (RGB, or grey with one component), made by libjpeg's
// compressor.
Bytes MakeJpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool grey = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer and reports it and its final size through out and size;
  // the bytes are copied before the buffer is freed.
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // Quality 95 is set so the decoded values can be expected within ExpectNear's tolerance of 3.
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row;
  // One row serves every scanline, since the picture is one colour; grey gets one sample per
  // pixel, RGB three.
  for (int x = 0; x < width; ++x) {
    if (grey) {
      row.push_back(g);
    } else {
      row.insert(row.end(), {r, g, b});
    }
  }
  // next_scanline advances by the rows written, so the loop ends after image_height calls.
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// A tolerance of 3 per channel absorbs the rounding of lossy compression; alpha is not compared
// here.
void ExpectNear(std::uint32_t pixel, unsigned r, unsigned g, unsigned b) {
  EXPECT_NEAR(int(lv::PixelR(pixel)), int(r), 3);
  EXPECT_NEAR(int(lv::PixelG(pixel)), int(g), 3);
  EXPECT_NEAR(int(lv::PixelB(pixel)), int(b), 3);
}

TEST(SkinJpeg, DecodesColourAndGrey) {
  const Bytes colour = MakeJpeg(17, 9, 200, 80, 30);
  const lv::Bitmap32 b = lv::ReadJpeg(colour.data(), colour.size());
  ASSERT_EQ(b.Width(), 17);
  ASSERT_EQ(b.Height(), 9);
  EXPECT_EQ(b.PixelFormat, lv::TPixelFormat::pf24bit);
  for (const auto& [x, y] : {std::pair{0, 0}, {16, 8}, {8, 4}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    ExpectNear(b.Pixel(x, y), 200, 80, 30);
    // A JPEG carries no alpha, and the 24-bit result is expected to leave it 0.
    EXPECT_EQ(lv::PixelA(b.Pixel(x, y)), 0u);
  }
  const Bytes grey = MakeJpeg(5, 3, 0, 120, 0, true);
  const lv::Bitmap32 g = lv::ReadJpeg(grey.data(), grey.size());
  ASSERT_EQ(g.Width(), 5);
  ExpectNear(g.Pixel(4, 2), 120, 120, 120);
}

TEST(SkinJpeg, DamagedPicturesAreRefused) {
  const Bytes good = MakeJpeg(64, 64, 10, 20, 30);
  // The start-of-frame marker holds the height and width after 3 bytes.
  size_t sof = 0;
  // Finds the first baseline start-of-frame marker. Offset 0 holds the start-of-image marker
  // instead, so a sof of 0 means not found.
  for (size_t i = 0; i + 1 < good.size(); ++i)
    if (good[i] == 0xFF && good[i + 1] == 0xC0) {
      sof = i;
      break;
    }
  ASSERT_GT(sof, 0u);
  Bytes huge = good;
  // Bytes 5 and 6 after the marker hold the height and 7 and 8 the width, big-endian, so all 0xFF
  // gives 65535 by 65535.
  huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = 0xFF;  // 65535 x 65535
  Bytes empty = good;
  empty[sof + 5] = empty[sof + 6] = 0;  // height 0
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"no JPEG", Bytes{'B', 'M', 1, 2, 3, 4, 5, 6}},
      {"ends in the header", Bytes(good.begin(), good.begin() + std::ptrdiff_t(sof) + 4)},
      {"ends in the picture data", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"too large", huge},
      {"height 0", empty},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(lv::ReadJpeg(c.bytes.data(), c.bytes.size()), lv::PictureError);
  }
}

// A skin folder of its own holding the pictures the description names.
class SkinJpegBackground : public ::testing::Test {
protected:
  void SetUp() override {
    // The random seed and test name keep each test's folder apart from other tests and runs.
    dir_ = fs::temp_directory_path() /
           ("lv-jpeg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const Bytes& bytes) { lv::WriteWholeFile((dir_ / name).string(), bytes); }

  // Parses description as the skin's options text and passes common as the common-section lines.
  // ini must outlive ReadSkinTables, because source holds only its address.
  lv::TSkinTables Read(const std::string& description, const std::vector<std::string>& common = {}) {
    const lv::TSkinIni ini(description);
    lv::TSkinSource source;
    source.Description = &ini;
    source.SkinFolder = dir_.string() + "/";
    lv::TSkinReadSettings settings;
    settings.CommonSections = common;
    lv::TSkinTables tables;
    lv::ReadSkinTables(source, settings, tables);
    return tables;
  }

  fs::path dir_;
};

TEST_F(SkinJpegBackground, LargePicturesStayPatternsSmallerOnesBecomeTextures) {
  Write("BIG.JPG", MakeJpeg(1000, 900, 0, 0, 255));
  Write("Almost.jpeg", MakeJpeg(1000, 899, 255, 0, 0));
  Write("EXTRA.JPG", MakeJpeg(4, 4, 0, 255, 0));
  // Section and property names come back upper-cased. NONE.JPG does not exist and adds nothing,
  // leaving exactly two patterns.
  const lv::TSkinTables t =
      Read("[Form]\nPattern=BIG.JPG\n[BUTTON]\nhotpattern=Almost.jpeg\nMissing=NONE.JPG\nColor=255\n",
           {"[COMMON]", "BACK=EXTRA.JPG", "GONE=NONE.JPG"});
  ASSERT_EQ(t.Patterns.size(), 2u);
  EXPECT_EQ(t.Patterns[0].SectionName, "FORM");
  EXPECT_EQ(t.Patterns[0].PropertyName, "PATTERN");
  EXPECT_EQ(t.Patterns[0].Image->Width(), 1000);
  EXPECT_EQ(t.Patterns[0].Image->Height(), 900);
  ExpectNear(t.Patterns[0].Image->Pixel(999, 899), 0, 0, 255);
  // The common sections add a picture of any size.
  EXPECT_EQ(t.Patterns[1].SectionName, "COMMON");
  EXPECT_EQ(t.Patterns[1].PropertyName, "BACK");
  EXPECT_EQ(t.Patterns[1].Image->Width(), 4);

  // Almost.jpeg is one row shorter than BIG.JPG. That alone makes it a texture of image kind 1,
  // holding its own fully opaque picture with an empty mask rectangle.
  const int texture = lv::FindMaskIndexByName(t.Masks, "BUTTON", "HOTPATTERN");
  ASSERT_GE(texture, 0);
  const lv::TsMaskData& mask = t.Masks[size_t(texture)];
  EXPECT_EQ(mask.ImageKind, 1);
  EXPECT_EQ(mask.ImageCount, 1);
  ASSERT_TRUE(mask.OwnImage);
  EXPECT_EQ(mask.OwnImage->Width(), 1000);
  EXPECT_EQ(mask.OwnImage->Height(), 899);
  EXPECT_TRUE(mask.MaskRect.IsEmpty());
  ExpectNear(mask.OwnImage->Pixel(500, 400), 255, 0, 0);
  EXPECT_EQ(lv::PixelA(mask.OwnImage->Pixel(500, 400)), 255u);
  // A picture kept as a pattern gets no mask entry as well.
  EXPECT_EQ(lv::FindMaskIndexByName(t.Masks, "FORM", "PATTERN"), -1);
}

// A small picture is a texture of its own: sections and controls (which pass
// the texture index they looked up) show it tiled, in every state that names
// it, and never the section's plain colour.
TEST_F(SkinJpegBackground, SmallPicturesArePaintedAsTiledTextures) {
  fs::create_directories(dir_ / "Pattern");
  Write("Pattern/GREEN.JPG", MakeJpeg(16, 16, 0, 255, 0));
  Write("Pattern/Options.dat",
        BytesOf("[GLOBALINFO]\nVERSION=1\n\n"
                "[PANEL]\nCOLOR=$0000FF\nIMAGEPERCENT=100\nPATTERN=GREEN.JPG\n\n"
                "[CHILD]\nPARENTCLASS=PANEL\n\n"
                "[BTN]\nSTATES=2\nCOLOR=$FF0000\nHOTCOLOR=$FF0000\nHOTIMAGEPERCENT=100\nHOTPATTERN=GREEN.JPG\n\n"
                "[HALF]\nCOLOR=$0000FF\nIMAGEPERCENT=50\nGRADIENTPERCENT=50\nGRADIENTDATA=0;0;100;0;0\n"
                "PATTERN=GREEN.JPG\n"));
  lv::TsSkinManager manager;
  manager.SetSkinDirectory(dir_.string());
  manager.SetSkinName("Pattern");
  ASSERT_EQ(manager.SkinName(), "Pattern");
  // With passIndex false the painter gets -1 for both textures and must find them itself; with
  // true it gets the indices looked up by section and property.
  const auto paint = [&](const char* section, int state, bool passIndex) {
    const int index = manager.FindSectionIndex(section);
    EXPECT_GE(index, 0) << section;
    const int pattern = passIndex ? manager.FindTextureIndex(index, section, "PATTERN") : -1;
    const int hot = passIndex ? manager.FindTextureIndex(index, section, "HOTPATTERN") : -1;
    lv::Bitmap32 bitmap(40, 20);
    lv::TParentCacheRef parent;
    // White parent fill and blue or red section colours: any of them showing through would break
    // the pure-green expectation.
    parent.FillColor = 0xFFFFFF;
    lv::PaintSectionItem(index, section, parent, hot, pattern, &manager, bitmap, {}, bitmap.Bounds(), state);
    return bitmap;
  };
  struct Case {
    const char* section;
    int state;
    bool passIndex;
    unsigned green;  // expected green of every pixel (red and blue stay 0)
  } cases[] = {
      {"PANEL", 0, false, 255}, {"PANEL", 0, true, 255}, {"CHILD", 0, false, 255}, {"CHILD", 0, true, 255},
      {"BTN", 1, false, 255},   {"BTN", 1, true, 255},
      // Half the texture over a black gradient, in the one-pass combined fill.
      {"HALF", 0, false, 127},  {"HALF", 0, true, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + " state " + std::to_string(c.state) + (c.passIndex ? " passed" : ""));
    const lv::Bitmap32 b = paint(c.section, c.state, c.passIndex);
    // Points at 16 and beyond lie in later tiles of the 16-pixel texture, so they show it is
    // repeated rather than stretched or painted once.
    for (const auto& [x, y] : {std::pair{0, 0}, {15, 15}, {16, 0}, {20, 10}, {39, 19}}) ExpectNear(b.Pixel(x, y), 0, c.green, 0);
  }
}

TEST_F(SkinJpegBackground, DamagedBackgroundFailsTheLoad) {
  Bytes bytes = MakeJpeg(32, 32, 1, 2, 3);
  // Half the compressed bytes: unlike a missing picture, which is passed over, this makes the skin
  // read throw ESkinError.
  bytes.resize(bytes.size() / 2);
  Write("HALF.JPG", bytes);
  EXPECT_THROW(Read("[FORM]\nPATTERN=HALF.JPG\n"), lv::ESkinError);
}

}  // namespace
