// Writes the program's icon file: the product picture (the About box's)
// painted at every size the system asks for in title bars, the taskbar and
// file lists, each a 32-bit picture with alpha. It runs on the build machine
// at build time (see CMakeLists.txt).
//
//   MakeProgramIcon <file.ico>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ProgramPictures.h"

namespace {

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64};

void Put16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// One picture of the file: a bitmap header (of twice the height, the
// colours and then the mask), the colours bottom row first, and the mask,
// each row a multiple of 4 bytes, set where the picture is transparent.
std::vector<unsigned char> IconImage(int size) {
  const std::vector<std::uint32_t> pixels = lv::PaintProgramPixels(lv::TProgramImage::ProductPicture, size);
  const unsigned maskRow = static_cast<unsigned>((size + 31) / 32 * 4);
  std::vector<unsigned char> out;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  Put32(out, static_cast<std::uint32_t>(size * 2));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // no compression
  Put32(out, static_cast<std::uint32_t>(size * size * 4) + maskRow * static_cast<unsigned>(size));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) Put32(out, pixels[static_cast<size_t>(y * size + x)]);
  for (int y = size - 1; y >= 0; --y) {
    std::vector<unsigned char> row(maskRow, 0);
    for (int x = 0; x < size; ++x)
      if ((pixels[static_cast<size_t>(y * size + x)] >> 24) == 0)
        row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeProgramIcon <file.ico>\n");
    return 2;
  }
  std::vector<std::vector<unsigned char>> images;
  for (int size : kSizes) images.push_back(IconImage(size));
  std::vector<unsigned char> file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    file.push_back(static_cast<unsigned char>(kSizes[i] & 0xFF));  // 256 would be 0
    file.push_back(static_cast<unsigned char>(kSizes[i] & 0xFF));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);   // planes
    Put16(file, 32);  // bits per pixel
    Put32(file, static_cast<std::uint32_t>(images[i].size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) file.insert(file.end(), image.begin(), image.end());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
