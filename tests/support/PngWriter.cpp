/*
 * Encodes an 8-bit RGBA picture as a PNG byte image and can write that image to a file. EncodePng
 * checks that the pixel count fits the size, puts a filter byte in front of each row and deflates
 * the result with zlib. It then wraps the result in the signature and the IHDR, IDAT and IEND
 * chunks, which PutChunk frames with a length and a CRC. WritePng encodes first, so a bad picture
 * throws before any file is opened.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace lv {

namespace {

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// The CRC covers the type and the data but not the length, so the type's offset is taken after the
// length is written; an empty IEND chunk comes to 12 bytes.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // Computed over out itself, so it must follow both inserts.
  uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& picture) {
  // A 3 x 1 picture needs exactly 12 pixel bytes; 8 or 16 throw.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4)
    throw std::invalid_argument("EncodePng: picture size does not match its pixels");

  // Every row starts with filter type 0 (none).
  const size_t rowBytes = static_cast<size_t>(picture.width) * 4;
  std::vector<std::uint8_t> raw;
  // Each row takes one filter byte more than its pixels: a 2 x 2 picture gives 2 * (1 + 8) = 18
  // bytes.
  raw.reserve((rowBytes + 1) * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    raw.push_back(0);
    const std::uint8_t* row = picture.pixels.data() + rowBytes * static_cast<size_t>(y);
    raw.insert(raw.end(), row, row + rowBytes);
  }
  // compressBound is zlib's worst case for this input; compress2 lowers packedSize to the real
  // length, which the resize below keeps.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  // compress2 emits a zlib stream with its header and checksum, the form IDAT data takes; 6 is the
  // compression level.
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    throw std::runtime_error("EncodePng: zlib could not compress the picture");
  packed.resize(packedSize);

  std::vector<std::uint8_t> header;
  PutBigEndian32(header, static_cast<std::uint32_t>(picture.width));
  PutBigEndian32(header, static_cast<std::uint32_t>(picture.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace

  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  PutChunk(file, "IDAT", packed);
  PutChunk(file, "IEND", {});
  return file;
}

bool WritePng(const RgbaImage& picture, const std::string& path) {
  std::vector<std::uint8_t> file = EncodePng(picture);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  // The close result counts too, since buffered bytes may fail only when they are flushed there;
  // encoding errors propagate as exceptions.
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace lv
