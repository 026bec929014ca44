/*
 * Tests TPNGGraphic's loading of PNG data: whole PngSuite folders (broken files refused,
 * interlaced files equal to their plain twins and, when built with libpng, equal to libpng's
 * samples), and small files built in memory with the PngTestFiles helpers for exact error
 * messages, pixel formats, background and transparent colours, data that stops early, reuse of one
 * graphic and progress reports. Most tests run a table of cases under SCOPED_TRACE so a failure
 * names its case. LoadError and ProgressOf wrap a single load and turn its outcome into a string
 * or a list of strings to compare.
 */
#include "PNGGraphic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BmpFile.h"
#include "PngTestFiles.h"

#ifdef LUMIVARTA_REFERENCE_LIBPNG
#include <png.h>
#endif

namespace {

using lv::Bitmap32;
using lv::TPNGGraphic;
using namespace lv::test;

// PngSuite marks its broken files with a leading 'x', so valid == true keeps every .png not
// starting with 'x' and valid == false keeps only those that do. The names are sorted because
// directory_iterator gives no fixed order.
std::vector<std::string> SuiteFiles(bool valid) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PngSuiteDir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && (name[0] == 'x') != valid) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Returns the PictureError text, or "" when the load succeeds; on failure it also checks that no
// partial bitmap is left behind. Other exception types pass through to the test.
std::string LoadError(const Bytes& file) {
  TPNGGraphic png;
  try {
    png.LoadFromMemory(file.data(), file.size());
  } catch (const lv::PictureError& e) {
    EXPECT_TRUE(png.Bitmap().Empty());
    return e.what();
  }
  return "";
}

// Every broken suite file but the one without image data, which loads as an
// empty picture.
TEST(PNGGraphic, RefusesEveryBrokenSuiteFile) {
  const std::vector<std::string> names = SuiteFiles(false);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Bytes file = lv::ReadFileBytes(PngSuiteDir() + "/" + name);
    // A load must fail for every broken file except xdtn0g01.png, which must load without error.
    EXPECT_EQ(LoadError(file) == "", name == "xdtn0g01.png");
  }
}

TEST(PNGGraphic, InterlacedSuiteFilesMatchTheirPlainTwins) {
  int compared = 0;
  for (const std::string& name : SuiteFiles(true)) {
    // The fourth character of a PngSuite name tells interlaced from plain, so swapping it gives
    // the twin's name; files without a twin on disk are skipped.
    if (name.size() < 4 || name[3] != 'i') continue;  // "...i..." interlaced, "...n..." plain
    std::string twin = name;
    twin[3] = 'n';
    if (!std::filesystem::exists(PngSuiteDir() + "/" + twin)) continue;
    SCOPED_TRACE(name);
    TPNGGraphic a, b;
    a.LoadFromFile(PngSuiteDir() + "/" + name);
    b.LoadFromFile(PngSuiteDir() + "/" + twin);
    ASSERT_EQ(a.Bitmap().Width(), b.Bitmap().Width());
    ASSERT_EQ(a.Bitmap().Height(), b.Bitmap().Height());
    // The pixel buffers must be equal value for value, so Adam7 deinterlacing yields the same
    // bitmap as the plain file.
    EXPECT_TRUE(std::equal(a.Bitmap().Data(), a.Bitmap().Data() + a.Bitmap().PixelCount(), b.Bitmap().Data()));
    ++compared;
  }
  // A suite without twins (renamed files, another folder) compares nothing.
  EXPECT_GT(compared, 0);
}

// A 2 x 2 RGB picture, rows unfiltered.
const Bytes kRgbRows = {0, 10, 20, 30, 40, 50, 60, 0, 70, 80, 90, 100, 110, 120};

// Offsets in the good file: an 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13
// data, 4 CRC) put IDAT's big-endian length at byte 33 and its first data byte at 33 + 8.
TEST(PNGGraphic, DamagedOrUnsupportedFilesAreRefusedWithTheirReason) {
  const std::string invalid = "Cannot load image. Invalid or unexpected PNG image format.";
  const std::string crc = "Cannot load image. CRC error found in PNG file.";
  const Bytes good = MakePng(Header(2, 2, 8, 2), {}, kRgbRows);
  // One extra chunk between IHDR and IDAT; a non-zero crcDelta is added to its CRC so only that
  // chunk is damaged.
  const auto withChunk = [](const char* type, const Bytes& data, std::uint32_t crcDelta = 0) {
    Bytes png = Signature();
    AddChunk(png, "IHDR", Header(2, 2, 8, 2));
    AddChunk(png, type, data, crcDelta);
    AddChunk(png, "IDAT", Deflate(kRgbRows));
    AddChunk(png, "IEND", {});
    return png;
  };
  Bytes badSignature = good;
  badSignature[1] = 'Q';
  Bytes idatCrc = good;
  idatCrc[33 + 8] ^= 1;  // first byte of IDAT's data
  Bytes hugeLength = good;
  // Setting the length's top byte gives a length of at least 0x80000000, above the 2^31 - 1 a
  // chunk may declare.
  hugeLength[33] = 0x80;  // IDAT length 0x80000000 and more
  Bytes lengthPastEnd = good;
  // The length's second byte becomes 0x10, adding 0x100000 to it, far beyond this file's few dozen
  // bytes.
  lengthPastEnd[34] = 0x10;  // IDAT length past the file's end
  Bytes cutShort = good;
  // IEND is 12 bytes, so dropping 6 leaves its length and half its type.
  cutShort.resize(cutShort.size() - 6);
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  } cases[] = {
      {"signature", badSignature, invalid},
      {"first chunk not IHDR", [] { Bytes p = Signature(); AddChunk(p, "gAMA", {0, 1, 0x86, 0xA0}); return p; }(),
       invalid},
      {"width 0", MakePng(Header(0, 2, 8, 2), {}, kRgbRows), invalid},
      {"height 0", MakePng(Header(2, 0, 8, 2), {}, kRgbRows), invalid},
      {"compression 1", MakePng(Header(2, 2, 8, 2, 0, 1), {}, kRgbRows),
       "Cannot load image. The compression scheme is not supported for PNG files."},
      {"RGB of depth 4", MakePng(Header(2, 2, 4, 2), {}, kRgbRows), "Invalid color format in PNG file."},
      {"grey of depth 0 with a background",
       MakePng(Header(2, 2, 0, 0), {{"bKGD", {0, 1}}, {"tRNS", {0, 1}}}, kRgbRows),
       "Invalid color format in PNG file."},
      {"IDAT CRC", idatCrc, crc},
      {"gAMA CRC", withChunk("gAMA", {0, 0, 0xB1, 0x8F}, 1), crc},
      {"bKGD CRC", withChunk("bKGD", {0, 1, 0, 2, 0, 3}, 1), crc},
      {"tRNS CRC", withChunk("tRNS", {0, 1, 0, 2, 0, 3}, 1), crc},
      {"PLTE length", withChunk("PLTE", {1, 2, 3, 4}), "Cannot load image. Palette in PNG file is invalid."},
      {"unknown critical chunk", withChunk("ABCD", {1}),
       "Cannot load PNG image. Unexpected but critical chunk detected."},
      {"rows missing at the stream's end", MakePng(Header(2, 3, 8, 2), {}, kRgbRows),
       "Cannot load image. Extra compressed data found in PNG file."},
      {"not zlib data", [] { Bytes p = Signature(); AddChunk(p, "IHDR", Header(2, 2, 8, 2));
         // Twenty 0xFF bytes cannot start a zlib stream: the low nibble of the first header byte
         // is 15, not the deflate method 8.
         AddChunk(p, "IDAT", Bytes(20, 0xFF)); AddChunk(p, "IEND", {}); return p; }(),
       "Cannot load image. Compression error found in PNG file."},
      {"chunk length above 2^31 - 1", hugeLength, invalid},
      {"chunk length past the end", lengthPastEnd, "Stream read error"},
      {"file cut short", cutShort, "Stream read error"},
      {"65535 x 65535", MakePng(Header(65535, 65535, 8, 6), {}, {}),
       "Cannot load image. The PNG image of 65535 x 65535 pixels is too large."},
      {"width above the largest side", MakePng(Header(70000, 1, 8, 6), {}, {}),
       "Cannot load image. The PNG image of 70000 x 1 pixels is too large."},
      {"empty", {}, invalid},
  };
  // Each case must fail with exactly its message; a success shows up as "" against the expected
  // text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadError(c.file), c.message);
  }
  // A damaged unknown ancillary chunk is passed over.
  EXPECT_EQ(LoadError(withChunk("teXt", {1, 2}, 1)), "");
}

// A file without image data is an empty picture, not an error; a picture
// read before it is gone.
TEST(PNGGraphic, AFileWithoutImageDataLoadsAsAnEmptyPicture) {
  // Only IHDR and IEND: the header is read, but no pixel data follows.
  Bytes noIdat = Signature();
  AddChunk(noIdat, "IHDR", Header(2, 2, 8, 2));
  AddChunk(noIdat, "IEND", {});
  // A real picture is read first so the test can see that the second load discards it rather than
  // keeping the old bitmap.
  const Bytes picture = MakePng(Header(2, 2, 8, 2), {}, kRgbRows);
  TPNGGraphic png;
  png.LoadFromMemory(picture.data(), picture.size());
  ASSERT_NO_THROW(png.LoadFromMemory(noIdat.data(), noIdat.size()));
  EXPECT_TRUE(png.Bitmap().Empty());
  // The header is still kept in the description although the bitmap is empty.
  EXPECT_EQ(png.ImageProperties().Width, 2u);
}

// Pixels read back as 0x00RRGGBB with alpha in the top byte: kRgbRows' first pixel 10, 20, 30
// gives 0x000A141E. In the 16-bit RGBA case each sample is cut to 8 bits as v * 255 / 65535,
// rounded down, so alpha 0x8000 becomes 0x7F, red 0xFFFF 0xFF and green 0x0100 0, giving
// 0x7FFF0000. In the filter case the Sub row 10, 5 decodes to 10, 15 and the Up row 1, 1 adds
// those to give 11, 16, so pixel (1, 1) is 0x101010.
TEST(PNGGraphic, ReadsSmallPicturesOfEachKind) {
  struct Case {
    const char* what;
    Bytes file;
    lv::TPixelFormat format;
    std::uint32_t first, last;  // pixels (0, 0) and (1, 1)
  } cases[] = {
      {"RGB", MakePng(Header(2, 2, 8, 2), {}, kRgbRows), lv::TPixelFormat::pf24bit, 0x000A141E, 0x00646E78},
      {"RGBA 16", MakePng(Header(1, 1, 16, 6), {}, {0, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x80, 0x00}),
       lv::TPixelFormat::pf32bit, 0x7FFF0000, 0},
      // Grey 2-bit: levels 0..3 become 0, 85, 170, 255 through a 16-entry ramp.
      {"grey 2", MakePng(Header(4, 1, 2, 0), {}, {0, 0x1B}), lv::TPixelFormat::pf4bit, 0, 0},
      // Up filter on the second row, Sub on the first.
      {"filters", MakePng(Header(2, 2, 8, 0), {}, {1, 10, 5, 2, 1, 1}), lv::TPixelFormat::pf8bit, 0x000A0A0A,
       0x00101010},
      // Indexed 2-bit with a palette of two entries: index 1 is blue.
      {"short palette", MakePng(Header(2, 1, 2, 3), {{"PLTE", {255, 0, 0, 0, 0, 255}}}, {0, 0x70}),
       lv::TPixelFormat::pf4bit, 0x000000FF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPNGGraphic png;
    ASSERT_NO_THROW(png.LoadFromMemory(c.file.data(), c.file.size()));
    EXPECT_EQ(png.Bitmap().PixelFormat, c.format);
    EXPECT_EQ(png.Bitmap().Pixel(0, 0), c.first);
    EXPECT_EQ(png.Bitmap().Pixel(1, 1), c.last);
  }
  TPNGGraphic grey;
  const Bytes greyFile = MakePng(Header(4, 1, 2, 0), {}, {0, 0x1B});
  grey.LoadFromMemory(greyFile.data(), greyFile.size());
  // The byte 0x1B holds the 2-bit levels 0, 1, 2, 3 from the left, so pixel x must be x times
  // 0x555555.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(grey.Bitmap().Pixel(x, 0), 0x555555u * x);
  TPNGGraphic indexed;
  const Bytes indexedFile = MakePng(Header(2, 1, 2, 3), {{"PLTE", {255, 0, 0, 0, 0, 255}}}, {0, 0x70});
  // The byte 0x70 holds indices 1 and 3 from the left, and the palette has only entries 0 and 1.
  indexed.LoadFromMemory(indexedFile.data(), indexedFile.size());
  EXPECT_EQ(indexed.Bitmap().Pixel(1, 0), 0u);  // index 3, past the palette: black, nothing read past it
}

// TColor values here are 0x00BBGGRR with 16-bit samples reduced to their high byte: RGB 16-bit
// bKGD red 0xFFFF, green 0, blue 0x8080 gives 0x8000FF, and the indexed bKGD picks palette entry
// 1, (4, 5, 6), giving 0x060504. A 1-bit grey value of 1 is the top level, white. Chunks shorter
// than the colour type needs leave a white background and NoColor.
TEST(PNGGraphic, BackgroundAndTransparentColoursAreEightBitColours) {
  struct Case {
    const char* what;
    Bytes header;
    std::vector<ChunkLayout> chunks;
    lv::TColor background, transparent;
  } cases[] = {
      {"grey 1-bit", Header(8, 1, 1, 0), {{"bKGD", {0, 1}}, {"tRNS", {0, 0}}}, 0xFFFFFF, 0},
      {"grey 8-bit", Header(1, 1, 8, 0), {{"bKGD", {0, 200}}, {"tRNS", {0, 7}}}, 0xC8C8C8, 0x070707},
      {"grey 16-bit", Header(1, 1, 16, 0), {{"bKGD", {0xFF, 0xFF}}}, 0xFFFFFF, lv::NoColor},
      {"RGB 16-bit", Header(1, 1, 16, 2), {{"bKGD", {0xFF, 0xFF, 0, 0, 0x80, 0x80}}}, 0x8000FF, lv::NoColor},
      {"indexed", Header(1, 1, 8, 3), {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"bKGD", {1}}}, 0x060504, lv::NoColor},
      {"short chunks", Header(1, 1, 8, 2), {{"bKGD", {1}}, {"tRNS", {1, 2}}}, 0xFFFFFF, lv::NoColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = MakePng(c.header, c.chunks, Bytes(16, 0));
    TPNGGraphic png;
    png.LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(png.BackgroundColor(), c.background);
    EXPECT_EQ(png.TransparentColor(), c.transparent);
  }
}

// The first `given` bytes of the rows, compressed into an IDAT whose
// compressed stream is not finished.
Bytes UnfinishedRows(const Bytes& rows, unsigned given) {
  // Compresses only the first given bytes with Z_SYNC_FLUSH, which writes out everything so far
  // but leaves the stream without its final block and checksum, so the decoder runs out of data
  // mid-stream. The 64 extra bytes leave room for zlib's header and flush overhead; the buffer is
  // cut to what was written.
  z_stream s{};
  deflateInit(&s, 9);
  Bytes part(64 + rows.size());
  s.next_in = const_cast<Bytef*>(rows.data());
  s.avail_in = given;
  s.next_out = part.data();
  s.avail_out = static_cast<uInt>(part.size());
  deflate(&s, Z_SYNC_FLUSH);
  part.resize(part.size() - s.avail_out);
  deflateEnd(&s);
  return part;
}

// Rows whose data never arrives must be filled with the bKGD colour rather than left as zero.
TEST(PNGGraphic, RowsAfterTheDataRunsOutKeepTheBackground) {
  const auto png = [](const Bytes& header, const std::vector<ChunkLayout>& before, const Bytes& idat) {
    Bytes file = Signature();
    AddChunk(file, "IHDR", header);
    for (const ChunkLayout& c : before) AddChunk(file, c.type, c.data);
    AddChunk(file, "IDAT", idat);
    AddChunk(file, "IEND", {});
    return file;
  };
  // bKGD red 9, green 8, blue 7 is the TColor 0x070809; in the palette picture entry 2 is also (9,
  // 8, 7), so both pictures share this background pixel.
  const std::uint32_t background = lv::ColorToPixel(0x070809);
  // Three RGB rows declared, the data of the first given.
  const Bytes rgb = png(Header(1, 3, 8, 2), {{"bKGD", {0, 9, 0, 8, 0, 7}}},
                        UnfinishedRows({0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9}, 4));
  // An interlaced 8 x 2 palette picture whose data ends after the first pass
  // (pixel 0, 0: entry 1): the pixels of the later passes are the background
  // (entry 2), not entry 0.
  const Bytes palette = png(Header(8, 2, 8, 3, 1), {{"PLTE", {1, 2, 3, 7, 8, 9, 9, 8, 7}}, {"bKGD", {2}}},
                            UnfinishedRows({0, 1, 0, 0}, 2));
  // In the interlaced 8 x 2 picture Adam7's first pass holds only pixel (0, 0) and the second pass
  // starts at (4, 0), so only (0, 0) is read and entry 1, (7, 8, 9), is the TColor 0x090807.
  struct Case {
    const char* what;
    Bytes file;
    int x, y;
    std::uint32_t pixel;
  } cases[] = {
      {"RGB, read", rgb, 0, 0, 0x00010203u},
      {"RGB, row 1", rgb, 0, 1, background},
      {"RGB, row 2", rgb, 0, 2, background},
      {"palette, read", palette, 0, 0, lv::ColorToPixel(0x090807)},
      {"palette, beside it", palette, 1, 0, background},
      {"palette, second pass", palette, 4, 0, background},
      {"palette, row 1", palette, 0, 1, background},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPNGGraphic g;
    g.LoadFromMemory(c.file.data(), c.file.size());
    EXPECT_EQ(g.Bitmap().Pixel(c.x, c.y), c.pixel);
  }
}

// A gAMA chunk changes the decoded values, so the first pixel read with gamma must differ from the
// raw 0x000A141E.
TEST(PNGGraphic, OnePictureSetUpDoesNotCarryIntoTheNext) {
  // A picture with gamma, then one without, read by the same graphic: the
  // second comes out as a fresh graphic reads it.
  const Bytes withGamma = MakePng(Header(2, 2, 8, 2), {{"gAMA", {0, 0, 0x88, 0xB8}}}, kRgbRows);
  const Bytes plain = MakePng(Header(2, 2, 8, 2), {}, kRgbRows);
  TPNGGraphic reused, fresh;
  reused.LoadFromMemory(withGamma.data(), withGamma.size());
  EXPECT_NE(reused.Bitmap().Pixel(0, 0), 0x000A141Eu);
  reused.LoadFromMemory(plain.data(), plain.size());
  fresh.LoadFromMemory(plain.data(), plain.size());
  EXPECT_EQ(reused.Bitmap().Pixel(0, 0), 0x000A141Eu);
  // Only the first four pixel values are compared; they cover the whole 2 x 2 picture.
  EXPECT_TRUE(std::equal(reused.Bitmap().Data(), reused.Bitmap().Data() + 4, fresh.Bitmap().Data()));
  // The gamma flag from the first load must not stay set in the description.
  EXPECT_EQ(reused.ImageProperties().Options & lv::TPNGImageDescription::ioGammaUsed, 0u);
}

// ReadPicture chooses the decoder from the leading bytes: a PNG signature goes to the PNG reader,
// a BMP header to the BMP reader, and a GIF header to neither, which throws PictureError.
TEST(PNGGraphic, PicturesAreTakenByTheirFirstBytes) {
  const Bytes png = MakePng(Header(2, 2, 8, 2), {}, kRgbRows);
  Bitmap32 b(1, 2);
  b.SetPixel(0, 1, 0x00010203);
  const Bytes bmp = lv::WriteBmp(b, 24);
  EXPECT_EQ(lv::ReadPicture(png.data(), png.size()).Pixel(0, 0), 0x000A141Eu);
  EXPECT_EQ(lv::ReadPicture(bmp.data(), bmp.size()).Pixel(0, 1), 0x00010203u);
  const Bytes neither = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_THROW(lv::ReadPicture(neither.data(), neither.size()), lv::PictureError);
  // Assign takes the picture with its description.
  TPNGGraphic a, copy;
  a.LoadFromMemory(png.data(), png.size());
  copy.Assign(a);
  EXPECT_EQ(copy.ImageProperties().Width, 2u);
  EXPECT_EQ(copy.Bitmap().Pixel(1, 1), a.Bitmap().Pixel(1, 1));
}

// Only pixels with alpha 0 and colour exactly white become 0: opaque white stays, and alpha-0
// 0xFFFFFE stays. On a 24-bit bitmap even transparent-looking white is left alone.
TEST(PNGGraphic, ClearTransparentWhiteTouchesOnlyInvisibleWhite) {
  Bitmap32 b(3, 1);
  b.SetPixel(0, 0, 0x00FFFFFF);
  b.SetPixel(1, 0, 0xFFFFFFFF);
  b.SetPixel(2, 0, 0x00FFFFFE);
  lv::ClearTransparentWhite(b);
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  EXPECT_EQ(b.Pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(2, 0), 0x00FFFFFEu);
  b.PixelFormat = lv::TPixelFormat::pf24bit;
  b.SetPixel(0, 0, 0x00FFFFFF);
  lv::ClearTransparentWhite(b);
  EXPECT_EQ(b.Pixel(0, 0), 0x00FFFFFFu);
}

#ifdef LUMIVARTA_REFERENCE_LIBPNG
// The reference: libpng's samples without gamma, 8 or 16 bits, as RGBA.
struct Reference {
  // width stays 0 when the file cannot be opened or libpng fails, which the caller treats as
  // failure.
  int width = 0, height = 0, depth = 8, colorType = 0;
  double gamma = 0;  // the file's gAMA, 0 without one
  std::vector<std::uint16_t> rgba;
};

// Reads a file with libpng, expanding palette, low-depth grey and grey to RGB and adding an opaque
// filler where there is no alpha, so each pixel becomes RGBA at 8 or 16 bits. Interlace handling
// makes png_read_image return the final deinterlaced rows.
Reference ReadWithLibpng(const std::string& path) {
  Reference ref;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return ref;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back here; everything is released and width reset to 0 so the
  // test fails on this file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    ref.width = 0;
    return ref;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  ref.width = static_cast<int>(png_get_image_width(png, info));
  ref.height = static_cast<int>(png_get_image_height(png, info));
  ref.depth = png_get_bit_depth(png, info);
  ref.colorType = png_get_color_type(png, info);
  double gamma = 0;
  // The gAMA value is kept only for building the expected values; no gamma transform is set on
  // libpng.
  if (png_get_gAMA(png, info, &gamma)) ref.gamma = gamma;
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const int depth = png_get_bit_depth(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(ref.height, std::vector<png_byte>(rowBytes));
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_read_image(png, pointers.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  for (const auto& r : rows) {
    for (int x = 0; x < ref.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        // When a row has fewer than four channels, the last one is repeated for the missing ones.
        const int k = x * channels + (c < channels ? c : channels - 1);
        // 16-bit samples are stored big-endian, two bytes per sample.
        ref.rgba.push_back(depth == 16 ? static_cast<std::uint16_t>((r[2 * k] << 8) | r[2 * k + 1]) : r[k]);
      }
    }
  }
  return ref;
}

// Every valid PngSuite picture decodes to libpng's samples, reduced to 8 bits
// by v * 255 / 65535 and, with a gAMA chunk, through a display gamma of 2.2.
TEST(PNGGraphic, DecodesEverySuiteFileLikeLibpng) {
  const std::vector<std::string> names = SuiteFiles(true);
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = PngSuiteDir() + "/" + name;
    const Reference ref = ReadWithLibpng(path);
    ASSERT_GT(ref.width, 0);
    TPNGGraphic png;
    ASSERT_NO_THROW(png.LoadFromFile(path));
    const Bitmap32& b = png.Bitmap();
    ASSERT_EQ(b.Width(), ref.width);
    ASSERT_EQ(b.Height(), ref.height);
    std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
      // Gamma table used only for files with gAMA: out = round(255 * (i / 255)^(1 / (gamma *
      // 2.2))). A file gamma of 0.45455 gives an exponent of about 1, so the table is near
      // identity; without gAMA it is identity.
      table[i] = ref.gamma > 0 ? static_cast<std::uint8_t>(std::floor(
                                     std::pow(i / 255.0, 1.0 / (ref.gamma * 2.2)) * 255 + 0.5))
                               : static_cast<std::uint8_t>(i);
    }
    const bool alpha = ref.colorType == PNG_COLOR_TYPE_RGB_ALPHA;
    // Only RGBA files may give a 32-bit bitmap; grey with alpha is expected without it.
    EXPECT_EQ(b.PixelFormat == lv::TPixelFormat::pf32bit, alpha);
    int mismatches = 0;
    // At most three mismatches are reported per file to keep the output readable.
    for (int y = 0; y < ref.height && mismatches < 3; ++y) {
      for (int x = 0; x < ref.width && mismatches < 3; ++x) {
        const std::uint16_t* s = &ref.rgba[(std::size_t(y) * ref.width + x) * 4];
        unsigned v[4];
        // 16-bit samples are cut to 8 bits by v * 255 / 65535, rounded down, so 0x8000 becomes
        // 127.
        for (int c = 0; c < 4; ++c) v[c] = ref.depth == 16 ? s[c] * 255u / 65535u : s[c];
        const std::uint32_t expected =
            lv::MakePixel(table[v[2]], table[v[1]], table[v[0]], alpha ? v[3] : 0);
        if (b.Pixel(x, y) != expected) {
          ++mismatches;
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << b.Pixel(x, y) << " expected "
                        << expected;
        }
      }
    }
  }
}
#endif

// Each report as text: stage, percent, rows (top-bottom) and message.
std::vector<std::string> ProgressOf(const Bytes& file, bool& failed) {
  // Each report becomes "stage percent top-bottom message"; every report must come from this
  // graphic and start at column 0. failed is set when the load throws PictureError.
  std::vector<std::string> reports;
  TPNGGraphic png;
  png.OnProgress = [&](TPNGGraphic& sender, lv::TProgressStage stage, int percent, const lv::PixelRect& rect,
                       const std::string& message) {
    EXPECT_EQ(&sender, &png);
    EXPECT_EQ(rect.Left, 0);
    const char* stages[] = {"start", "run", "end"};
    reports.push_back(std::string(stages[int(stage)]) + " " + std::to_string(percent) + " " + std::to_string(rect.Top) +
                      "-" + std::to_string(rect.Bottom) + (message.empty() ? "" : " " + message));
  };
  failed = false;
  try {
    png.LoadFromMemory(file.data(), file.size());
  } catch (const lv::PictureError&) {
    failed = true;
  }
  return reports;
}

// A 3 x 4 grey picture reports each row as it is transferred: 25, 50, 75 and 100 percent with the
// row's span. The interlaced picture reports only rows 1 and 3, at 50 and 100 percent. A bad IDAT
// CRC still ends with an "end 100" report, and bytes that are not a PNG give no report at all.
TEST(PNGGraphic, ReportsProgressWhileLoading) {
  const Bytes plain = MakePng(Header(3, 4, 8, 0), {}, {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12});
  // Adam7 of a 4 x 4 grey picture: passes 1, 3, 5, 6 and 7 hold rows.
  const Bytes interlacedRows = {0, 1, 0, 2, 0, 3, 4, 0, 5, 6, 0, 7, 8, 0, 9, 10, 11, 12, 0, 13, 14, 15, 16};
  Bytes badCrc = plain;
  // 8 + 25 + 8: signature, IHDR chunk, then IDAT's length and type.
  badCrc[8 + 25 + 8] ^= 1;  // the first byte of the IDAT data
  struct Case {
    const char* what;
    Bytes file;
    bool fails;
    std::vector<std::string> reports;
  } cases[] = {
      {"plain rows", plain, false,
       {"start 0 0-1 Preparing...", "end 0 0-1", "start 0 0-1 Transfering...", "run 25 0-1", "run 50 1-2",
        "run 75 2-3", "run 100 3-4", "end 100 3-4"}},
      {"interlaced: rows of the last pass", MakePng(Header(4, 4, 8, 0, 1), {}, interlacedRows), false,
       {"start 0 0-1 Preparing...", "end 0 0-1", "start 0 0-1 Transfering...", "run 50 1-2", "run 100 3-4",
        "end 100 3-4"}},
      {"damaged image data: the last report still comes", badCrc, true,
       {"start 0 0-1 Preparing...", "end 0 0-1", "start 0 0-1 Transfering...", "end 100 0-1"}},
      {"not a PNG: no report", Bytes(40, 7), true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool failed = false;
    EXPECT_EQ(ProgressOf(c.file, failed), c.reports);
    EXPECT_EQ(failed, c.fails);
  }
}

}  // namespace
