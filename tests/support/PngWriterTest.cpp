/*
 * Checks EncodePng by reading its bytes back with zlib. One test checks the signature and walks
 * the chunks, checking every CRC. It then checks the IHDR fields and inflates the IDAT data to
 * compare it with the pixel rows. The other test checks that a pixel count that does not fit the
 * size throws.
 */
#include "PngWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::uint32_t BigEndian32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

TEST(PngWriter, EncodesHeaderAndPixelsThatReadBack) {
  lv::RgbaImage picture;
  picture.width = 2;
  picture.height = 2;
  picture.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40};
  const std::vector<std::uint8_t> file = lv::EncodePng(picture);

  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature 8, IHDR chunk 12 + 13, IEND 12 and IDAT framing 12: anything not longer has no
  // compressed data.
  ASSERT_GT(file.size(), 8u + 25 + 12 + 12);
  EXPECT_TRUE(std::equal(signature, signature + 8, file.begin()));

  // Walk the chunks, checking each CRC, and collect IHDR and IDAT.
  std::vector<std::uint8_t> header, data;
  size_t at = 8;
  bool ended = false;
  // Each chunk needs 12 framing bytes; the walk stops after IEND, and the check that at equals the
  // size rules out trailing bytes.
  while (at + 12 <= file.size() && !ended) {
    const std::uint32_t length = BigEndian32(&file[at]);
    const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    const std::uint8_t* body = &file[at + 8];
    const uLong crc = crc32(0L, &file[at + 4], 4 + length);
    EXPECT_EQ(BigEndian32(body + length), crc) << type;
    if (type == "IHDR") header.assign(body, body + length);
    // Appended rather than assigned, since a PNG may split its data over several IDAT chunks.
    if (type == "IDAT") data.insert(data.end(), body, body + length);
    ended = type == "IEND";
    at += 12 + length;
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(at, file.size());
  ASSERT_EQ(header.size(), 13u);
  EXPECT_EQ(BigEndian32(&header[0]), 2u);
  EXPECT_EQ(BigEndian32(&header[4]), 2u);
  EXPECT_EQ(header[8], 8);  // bit depth
  EXPECT_EQ(header[9], 6);  // RGBA

  // Two rows of one filter byte plus 2 pixels * 4 bytes each, 18 bytes.
  std::vector<std::uint8_t> raw(2 * (1 + 8));
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, data.data(), data.size()), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  const std::vector<std::uint8_t> expected = {0, 255, 0, 0, 255, 0, 255, 0, 255,
                                              0, 0, 0, 255, 255, 10, 20, 30, 40};
  EXPECT_EQ(raw, expected);
}

TEST(PngWriter, RefusesPixelsThatDoNotMatchTheSize) {
  lv::RgbaImage picture;
  picture.width = 3;
  picture.height = 1;
  // Three RGBA pixels need 12 bytes; 8 are given.
  picture.pixels.resize(8);
  EXPECT_THROW(lv::EncodePng(picture), std::invalid_argument);
}

}  // namespace
