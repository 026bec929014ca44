// Small PNG files built in the tests (chunks with their CRCs, zlib data), and
// where the PngSuite pictures are.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestFolders.h"

namespace lv::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string PngSuiteDir() { return PngSuiteFolder(); }

inline void PutBig32(Bytes& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Appends a chunk; crcDelta spoils its CRC.
inline void AddChunk(Bytes& png, const char* type, const Bytes& data, std::uint32_t crcDelta = 0) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, png.data() + start, static_cast<uInt>(png.size() - start));
  PutBig32(png, static_cast<std::uint32_t>(crc) + crcDelta);
}

inline Bytes Header(std::uint32_t width, std::uint32_t height, int depth, int colorType, int interlace = 0,
                    int compression = 0) {
  Bytes h;
  PutBig32(h, width);
  PutBig32(h, height);
  h.push_back(static_cast<std::uint8_t>(depth));
  h.push_back(static_cast<std::uint8_t>(colorType));
  h.push_back(static_cast<std::uint8_t>(compression));
  h.push_back(0);
  h.push_back(static_cast<std::uint8_t>(interlace));
  return h;
}

inline Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

inline Bytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

// A whole PNG: IHDR, the chunks given (type, data) before IDAT, IDAT holding
// the rows (each with its filter byte) compressed, IEND.
struct ChunkLayout {
  const char* type;
  Bytes data;
};
inline Bytes MakePng(const Bytes& header, const std::vector<ChunkLayout>& before, const Bytes& rows) {
  Bytes png = Signature();
  AddChunk(png, "IHDR", header);
  for (const ChunkLayout& c : before) AddChunk(png, c.type, c.data);
  AddChunk(png, "IDAT", Deflate(rows));
  AddChunk(png, "IEND", {});
  return png;
}

}  // namespace lv::test
