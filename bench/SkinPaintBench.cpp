// SkinPaintBench: painting a maximised main window's skin sections into a
// bitmap, against one plain BitBlt of the same area, side by side in one run
// (Windows; run it under Wine like the program).
//
//   SkinPaintBench [skin name]       (default "Lumivarta Dark", from <program>\Skins)
//       Paints the sections of a 1920 x 1080 main window as the skinning
//       engine would lay them out: the form's frame and title bar, a tool bar
//       with six buttons (one hot, one pressed), the category and task
//       panels, a list header of five columns and the status bar, each from
//       the skin into one 32-bit bitmap; then BitBlts a 1920 x 1080 DIB
//       section to another. Prints the milliseconds a frame of each takes,
//       the ratio of the paint to the copy, and whether a painted frame fits
//       in the 16.7 ms of one frame at 60 frames a second.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSkin.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinSectionPaint.h"
#include "SkinWindows.h"
#include "TextWin32.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

struct Item {
  const char* section;
  lv::PixelRect rect;
  int state;
};

std::vector<Item> MainWindowLayout() {
  std::vector<Item> items = {
      {"FORM", {0, 0, kWidth, kHeight}, 0},
      {"FORMTITLE", {4, 4, kWidth - 4, 34}, 0},
      {"TOOLBAR", {4, 34, kWidth - 4, 98}, 0},
      {"PANEL", {4, 98, 304, kHeight - 28}, 0},
      {"PANEL_LOW", {304, 98, kWidth - 4, kHeight - 28}, 0},
      {"STATUSBAR", {4, kHeight - 28, kWidth - 4, kHeight - 4}, 0},
  };
  for (int i = 0; i < 6; ++i)
    items.push_back({"TOOLBUTTON", {8 + i * 68, 38, 8 + i * 68 + 64, 94}, i == 1 ? 1 : i == 2 ? 2 : 0});
  for (int i = 0; i < 5; ++i) {
    const int w = (kWidth - 308) / 5;
    items.push_back({"COLHEADER", {304 + i * w, 98, 304 + (i + 1) * w, 122}, 0});
  }
  return items;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

HBITMAP MakeDib(HDC dc, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::string skin = argc > 1 ? lv::WideToUtf8(argv[1]) : "Lumivarta Dark";
  lv::TsSkinManager manager;
  if (!lv::bench::LoadBenchSkin(manager, skin)) return 1;
  std::vector<std::pair<int, Item>> layout;
  for (const Item& item : MainWindowLayout()) {
    const int index = manager.FindSectionIndex(item.section);
    if (index >= 0) layout.push_back({index, item});
  }
  lv::TParentCacheRef behind;
  behind.FillColor = manager.GetGlobalColor();

  lv::Bitmap32 frame(kWidth, kHeight);
  const auto paintFrame = [&] {
    for (const auto& [index, item] : layout) {
      // Parts inside the form paint over the form's own bitmap as their parent.
      const lv::TParentCacheRef parent =
          item.rect.Left == 0 ? behind : lv::TParentCacheRef{&frame, 0, 0, lv::KeyColor, true};
      lv::PaintSectionItem(index, item.section, parent, -1, -1, &manager, frame, {item.rect.Left, item.rect.Top},
                           item.rect, item.state);
    }
  };
  paintFrame();  // warm up
  constexpr int kFrames = 60;
  double worst = 0;
  const auto paintStart = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    const auto start = Clock::now();
    paintFrame();
    worst = std::max(worst, Milliseconds(Clock::now() - start));
  }
  const double paintMs = Milliseconds(Clock::now() - paintStart) / kFrames;

  HDC source = CreateCompatibleDC(nullptr), target = CreateCompatibleDC(nullptr);
  void* sourceBits = nullptr;
  void* targetBits = nullptr;
  HBITMAP sourceDib = MakeDib(source, &sourceBits), targetDib = MakeDib(target, &targetBits);
  SelectObject(source, sourceDib);
  SelectObject(target, targetDib);
  BitBlt(target, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
  GdiFlush();
  constexpr int kCopies = 200;
  const auto copyStart = Clock::now();
  for (int i = 0; i < kCopies; ++i) {
    BitBlt(target, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
    GdiFlush();
  }
  const double copyMs = Milliseconds(Clock::now() - copyStart) / kCopies;
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(sourceDib);
  DeleteObject(targetDib);

  std::printf("skin \"%s\", %zu sections of a %d x %d main window\n", skin.c_str(), layout.size(), kWidth, kHeight);
  std::printf("paint the sections into a bitmap: %.3f ms a frame (worst %.3f ms)\n", paintMs, worst);
  std::printf("one BitBlt of the same area:      %.3f ms\n", copyMs);
  std::printf("ratio paint / BitBlt:             %.2f\n", copyMs > 0 ? paintMs / copyMs : 0.0);
  std::printf("within one frame at 60 fps (16.7 ms): %s\n", worst <= 1000.0 / 60.0 ? "yes" : "no");
  return 0;
}
