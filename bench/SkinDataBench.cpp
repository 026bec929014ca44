// SkinDataBench: the skin's picture reading and blending against their
// references, side by side in one run on the same data (host only).
//
//   SkinDataBench [FOLDER ...]
//       1. Reading every PNG file in the folders (default: the shared PngSuite)
//          with the skin's reader and with libpng (decoding to 8-bit RGBA
//          with the same gamma), each file read from memory many times;
//          prints the seconds of each and the ratio of the reader's
//          throughput to libpng's (goal: 0.8 or more).
//       2. Blending a 1920 x 1080 32-bit bitmap with per-pixel alpha over
//          another, against a plain memcpy of the same bytes (the floor);
//          prints the seconds of each and the ratio of the blend's throughput
//          to the copy's.
//       Both sides of each comparison warm up once before they are measured.
//       With LUMIVARTA_BENCH_SMOKE set (the tests' check that the program
//       still runs), each part runs one short round and the figures mean
//       nothing.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BitmapUtils.h"
#include "BmpFile.h"
#include "PNGGraphic.h"
#include "TestFolders.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct Reader {
  const Bytes* file;
  std::size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > r->file->size() - r->pos) png_error(png, "read past the end");
  std::memcpy(out, r->file->data() + r->pos, count);
  r->pos += count;
}

// libpng's decoding of a file held in memory to 8-bit RGBA rows, with the
// gamma of its gAMA chunk against a display of 2.2 as the skin's reader does.
std::size_t DecodeWithLibpng(const Bytes& file, std::vector<png_byte>& pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{&file, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  double gamma = 0;
  if (png_get_gAMA(png, info, &gamma)) png_set_gamma(png, 2.2, gamma);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  pixels.resize(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + rowBytes * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return std::size_t(width) * height;
}

bool Smoke() { return std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr; }

template <typename F>
double Seconds(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BenchPng(const std::vector<std::string>& folders) {
  std::vector<Bytes> files;
  for (const std::string& folder : folders) {
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
      std::string ext = entry.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      if (ext != ".png" || entry.path().filename().string()[0] == 'x') continue;
      files.push_back(lv::ReadFileBytes(entry.path().string()));
    }
  }
  std::size_t bytes = 0;
  for (const Bytes& f : files) bytes += f.size();
  std::printf("PNG files: %zu (%zu bytes)\n", files.size(), bytes);
  if (files.empty()) return;
  const int rounds = Smoke() ? 1 : std::max(1, int(40'000'000 / std::max<std::size_t>(bytes, 1)) / 10);
  const int passes = Smoke() ? 1 : 5;
  std::vector<png_byte> pixels;
  std::size_t ours = 0, theirs = 0;
  lv::TPNGGraphic graphic;
  // One warm-up round each, then the measured rounds, interleaved.
  for (const Bytes& f : files) graphic.LoadFromMemory(f.data(), f.size());
  for (const Bytes& f : files) DecodeWithLibpng(f, pixels);
  double ourSeconds = 0, libpngSeconds = 0;
  for (int pass = 0; pass < passes; ++pass) {
    ourSeconds += Seconds([&] {
      for (int r = 0; r < rounds; ++r) {
        for (const Bytes& f : files) {
          graphic.LoadFromMemory(f.data(), f.size());
          ours += graphic.Bitmap().PixelCount();
        }
      }
    });
    libpngSeconds += Seconds([&] {
      for (int r = 0; r < rounds; ++r) {
        for (const Bytes& f : files) theirs += DecodeWithLibpng(f, pixels);
      }
    });
  }
  std::printf("  reader %.3f s, libpng %.3f s (%d rounds x %d; %zu / %zu pixels)\n", ourSeconds, libpngSeconds, rounds,
              passes, ours, theirs);
  std::printf("  reader throughput / libpng throughput: %.2f (goal 0.80 or more)\n", libpngSeconds / ourSeconds);
}

void BenchBlend() {
  const int width = 1920, height = 1080, rounds = Smoke() ? 1 : 200, passes = Smoke() ? 1 : 5;
  lv::Bitmap32 source(width, height), target(width, height), copy(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      source.Row(y)[x] = lv::MakePixel(x, y, x + y, (x * 7 + y) & 0xFF);
      target.Row(y)[x] = lv::MakePixel(y, x, 128, 255);
    }
  }
  const std::size_t bytes = std::size_t(width) * height * 4;
  double blendSeconds = 0, copySeconds = 0;
  std::uint32_t sink = 0;
  // One warm-up of each.
  lv::BlendAlphaBitmap(target.Bounds(), source.Bounds(), target, false, {}, source);
  std::memcpy(copy.Data(), source.Data(), bytes);
  sink += target.Pixel(1, 1) + copy.Pixel(1, 1);
  for (int pass = 0; pass < passes; ++pass) {
    blendSeconds += Seconds([&] {
      for (int r = 0; r < rounds; ++r) {
        lv::BlendAlphaBitmap(target.Bounds(), source.Bounds(), target, false, {}, source);
        sink += target.Pixel(r, r);
      }
    });
    copySeconds += Seconds([&] {
      for (int r = 0; r < rounds; ++r) {
        std::memcpy(copy.Data(), source.Data(), bytes);
        sink += copy.Pixel(r, r);
      }
    });
  }
  std::printf("Blend 1920x1080 with alpha: %.3f s, memcpy of the same bytes: %.3f s (%d x %d each; %u)\n",
              blendSeconds, copySeconds, rounds, passes, sink & 1);
  std::printf("  blend throughput / copy throughput: %.3f (the copy is the floor)\n", copySeconds / blendSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders;
  for (int i = 1; i < argc; ++i) folders.push_back(argv[i]);
  if (folders.empty()) folders.push_back(lv::test::PngSuiteFolder());
  BenchPng(folders);
  BenchBlend();
  return 0;
}
