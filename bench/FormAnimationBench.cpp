// FormAnimationBench: the frames of the form animations against what 60
// frames a second allow (16.7 ms), side by side in one run (Windows; run it
// under Wine like the program).
//
//   FormAnimationBench [skin name]   (default: the internal skin)
//       Makes a skinned form of the main window's size and measures, each as
//       the mean of many rounds:
//         fading frame  one frame of a fade: the form's image, handed over
//                       once, shown again at a new constant alpha
//                       (UpdateLayeredWindow);
//         aero frame    the image stretched into its place in the work
//                       bitmap, premultiplied and handed over;
//         skin change   the whole transition of the form to its look in the
//                       skin (the manager's default: 100 ms, 8 steps), against
//                       the 96 ms its steps stand for.
//       Prints the milliseconds of each and the ratios to the 60 fps frame
//       (below 1: the frame fits) and to the nominal transition.
//       With LUMIVARTA_BENCH_SMOKE set it runs a few rounds only.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AnimationGeometry.h"
#include "BenchSkin.h"
#include "BenchTiming.h"
#include "FormAnimations.h"
#include "Forms.h"
#include "FramePaint.h"
#include "SkinManager.h"
#include "SkinProvider.h"
#include "TextWin32.h"

using lv::bench::MeanMilliseconds;

int wmain(int argc, wchar_t** argv) {
  lv::TApplication application;
  const std::string skin = argc > 1 ? lv::WideToUtf8(argv[1]) : lv::kInternalSkinName;
  const bool smoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
  lv::TsSkinManager manager;
  if (!lv::bench::LoadBenchSkin(manager, skin)) return 1;
  manager.SetIsDefault(true);

  auto* form = new lv::TForm(nullptr);
  form->SetCaption("Lumivarta 视频转换");
  form->SetBorderStyle(lv::TFormBorderStyle::bsSizeable);
  form->SetBounds(100, 80, 900, 640);
  form->HandleNeeded();
  auto* provider = new lv::TsSkinProvider(form);
  form->Show();
  application.ProcessMessages();
  lv::PaintFormNonClient(*provider);
  const lv::Bitmap32* cache = provider->SkinData->CacheBitmap.get();
  if (cache == nullptr || cache->Empty()) {
    std::fprintf(stderr, "the form has no frame image\n");
    return 1;
  }
  const lv::Bitmap32 image = *cache;
  const int width = image.Width(), height = image.Height();

  auto cover = std::make_unique<lv::TForm>(nullptr);
  cover->SetTag(-98);
  cover->SetBorderStyle(lv::TFormBorderStyle::bsNone);
  cover->SetBounds(100, 80, width, height);
  HWND coverWindow = cover->Handle();
  SetWindowLongW(coverWindow, GWL_EXSTYLE, GetWindowLongW(coverWindow, GWL_EXSTYLE) | WS_EX_LAYERED | WS_EX_NOACTIVATE);
  ShowWindow(coverWindow, SW_SHOWNOACTIVATE);

  const int rounds = smoke ? 3 : 100;
  lv::Bitmap32 work(width, height);
  const auto fading = lv::ShowFrames(8, 255, lv::TacAnimType::atFading, width, height, false);
  const auto aero = lv::ShowFrames(8, 255, lv::TacAnimType::atAero, width, height, false);
  lv::TLayeredPresenter presenter;
  presenter.Present(coverWindow, image, 0);
  int frame = 0;
  const double fadingMs = MeanMilliseconds(rounds, [&] {
    presenter.Present(coverWindow, image, fading[std::size_t(frame++ % 9)].Alpha, false);
    GdiFlush();
  });
  frame = 0;
  const double aeroMs = MeanMilliseconds(rounds, [&] {
    const lv::TAnimFrame& f = aero[std::size_t(frame++ % 9)];
    lv::ComposeFrame(work, image, f, false);
    presenter.Present(coverWindow, work, f.Alpha);
    GdiFlush();
  });
  cover.reset();
  const int changes = smoke ? 1 : 10;
  const unsigned time = manager.AnimEffects().SkinChanging.Time;
  const double changeMs = MeanMilliseconds(changes, [&] {
    lv::AnimateReappearAfterSkinChange(*provider, time, 255, lv::TacAnimType::atFading);
  });
  delete form;

  const double budget = 1000.0 / 60.0;
  const double nominal = double(lv::AnimationSteps(time) * lv::AnimationTick);
  std::printf("skin \"%s\", form image of %d x %d\n", skin.c_str(), width, height);
  std::printf("fading frame:                 %.3f ms\n", fadingMs);
  std::printf("aero frame:                   %.3f ms\n", aeroMs);
  std::printf("60 fps frame:                 %.3f ms\n", budget);
  std::printf("ratio fading / 60 fps frame:  %.2f\n", fadingMs / budget);
  std::printf("ratio aero / 60 fps frame:    %.2f\n", aeroMs / budget);
  std::printf("skin change of %u ms:         %.3f ms\n", time, changeMs);
  std::printf("ratio to its %.0f ms of steps: %.2f\n", nominal, nominal > 0 ? changeMs / nominal : 0.0);
  return 0;
}
