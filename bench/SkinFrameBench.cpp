// SkinFrameBench: the non-client area of a maximised skinned form repainted
// from the skin, against one plain BitBlt of its window area, side by side in
// one run (Windows; run it under Wine like the program).
//
//   SkinFrameBench [skin name]       (default: the internal skin)
//       Makes a sizeable form with a caption, maximises it, gives it its skin
//       provider and measures, each as the mean of many rounds:
//         full repaint  the frame cache painted anew from the skin (borders,
//                       title bar, icon, caption) and its four frame strips
//                       copied into the window DC, as after a skin or size
//                       change;
//         strips only   the strips copied from a clean cache, as every other
//                       WM_NCPAINT does;
//         BitBlt        one BitBlt of a bitmap as large as the window into
//                       the window DC.
//       Prints the milliseconds of each and the ratios to the BitBlt.
//       With LUMIVARTA_BENCH_SMOKE set it runs a few rounds only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FramePaint.h"
#include "Forms.h"
#include "BenchSkin.h"
#include "BenchTiming.h"
#include "SkinManager.h"
#include "SkinPaintGdi.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "TextWin32.h"

using lv::bench::MeanMilliseconds;

int wmain(int argc, wchar_t** argv) {
  lv::TApplication application;
  const std::string skin = argc > 1 ? lv::WideToUtf8(argv[1]) : lv::kInternalSkinName;
  const bool smoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
  lv::TsSkinManager manager;
  if (!lv::bench::LoadBenchSkin(manager, skin)) return 1;

  auto* form = new lv::TForm(nullptr);
  form->SetCaption("Lumivarta 视频转换");
  form->SetBorderStyle(lv::TFormBorderStyle::bsSizeable);
  form->HandleNeeded();
  auto* provider = new lv::TsSkinProvider(form);
  form->Show();
  ShowWindow(form->Handle(), SW_MAXIMIZE);
  application.ProcessMessages();
  HWND window = form->Handle();
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;

  HDC dc = GetWindowDC(window);
  const int rounds = smoke ? 3 : 200;
  const double fullMs = MeanMilliseconds(rounds, [&] {
    provider->SkinData->BackgroundChanged = true;
    lv::PaintFrameToDC(*provider, dc);
    GdiFlush();
  });
  const double stripsMs = MeanMilliseconds(rounds, [&] {
    lv::PaintFrameToDC(*provider, dc);
    GdiFlush();
  });
  HDC source = CreateCompatibleDC(dc);
  HBITMAP picture = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(source, picture);
  const double blitMs = MeanMilliseconds(rounds, [&] {
    BitBlt(dc, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
  });
  SelectObject(source, old);
  DeleteObject(picture);
  DeleteDC(source);
  ReleaseDC(window, dc);
  delete form;

  std::printf("skin \"%s\", maximised form of %d x %d\n", skin.c_str(), width, height);
  std::printf("full non-client repaint:  %.3f ms\n", fullMs);
  std::printf("frame strips only:        %.3f ms\n", stripsMs);
  std::printf("one BitBlt of the window: %.3f ms\n", blitMs);
  std::printf("ratio full / BitBlt:      %.2f\n", blitMs > 0 ? fullMs / blitMs : 0.0);
  std::printf("ratio strips / BitBlt:    %.2f\n", blitMs > 0 ? stripsMs / blitMs : 0.0);
  return 0;
}
