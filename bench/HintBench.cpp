// HintBench: a hint shown in the hint manager's windows against the same hint
// in the framework's plain hint window (the system's tooltip look), side by
// side in one run (Windows; run it under Wine like the program).
//
//   HintBench
//       Measures, each as the mean of many rounds, a hint with a Chinese text
//       measured, placed, composed and shown, then hidden again: once in the
//       plain window and once in each of the four drawn styles of the
//       manager's presets (the program's is the ellipse), without the
//       fade-in, which waits on purpose. Prints the milliseconds of each and
//       the drawn / plain ratios.
//       With LUMIVARTA_BENCH_SMOKE set it runs a few rounds only.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Forms.h"
#include "HintManager.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kText = "\xE5\xBC\x80\xE5\xA7\x8B\xE8\xBD\xAC\xE6\x8D\xA2\xE9\x80\x89\xE4\xB8\xAD\xE7\x9A\x84"
                          "\xE4\xBB\xBB\xE5\x8A\xA1 (MP4)";

// Milliseconds of one hint shown and hidden in the window, as a mean.
double ShowHints(lv::THintWindow& window, int rounds) {
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    RECT rect = window.CalcHintRect(400, kText, nullptr);
    OffsetRect(&rect, 300 + i % 7, 300);
    window.ActivateHint(rect, kText);
    UpdateWindow(window.Handle());
    window.ReleaseHandle();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / rounds;
}

}  // namespace

int wmain() {
  try {
    const bool smoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
    const int rounds = smoke ? 3 : 200;
    auto* application = new lv::TApplication;
    double plain = 0;
    {
      lv::THintWindow window(nullptr);
      ShowHints(window, 2);
      plain = ShowHints(window, rounds);
    }
    std::printf("plain hint window     %8.3f ms\n", plain);
    struct Style {
      const char* name;
      lv::TsHintsPredefinitions preset;
    };
    const Style styles[] = {{"rectangle", lv::TsHintsPredefinitions::shSimply},
                            {"callout", lv::TsHintsPredefinitions::shComicsGradient},
                            {"ellipse", lv::TsHintsPredefinitions::shEllipse},
                            {"balloon", lv::TsHintsPredefinitions::shBalloon}};
    for (const Style& style : styles) {
      lv::TsHintManager manager(nullptr);
      manager.Animated = false;
      manager.Predefinitions = style.preset;
      manager.ApplyHintPreset();
      std::unique_ptr<lv::THintWindow> window(application->HintWindowClass(nullptr));
      ShowHints(*window, 2);
      const double drawn = ShowHints(*window, rounds);
      std::printf("%-10s hint window %8.3f ms   drawn / plain %6.2f\n", style.name, drawn,
                  plain > 0 ? drawn / plain : 0.0);
    }
    delete application;
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "HintBench: %s\n", error.what());
    return 1;
  }
}
