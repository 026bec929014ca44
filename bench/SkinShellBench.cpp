// SkinShellBench: what the skin costs the program's main window, skinned
// against unskinned, side by side in one run (Windows; run it under Wine like
// the program).
//
//   SkinShellBench.exe
//
// The skinned side is Lumivarta.exe. The unskinned side is
// LumivartaUnskinned.exe: the same program built without the skin it holds,
// so that no skin can be loaded and its windows keep the system's look. Both
// are started and driven from here the same way:
//
//   start    from starting the program to a main window that is shown and
//            answers messages (the median of the runs)
//   resize   the main window, restored, resized in 100 steps from 600 x 400 to
//            1600 x 1200; each step waits for the window and its children to
//            have painted (the best of the runs)
//
// The two sides take turns, each going first in every other run, so that
// neither gains from going first. The ratio is skinned / unskinned: above 1,
// the skin makes it slower. With LUMIVARTA_BENCH_SMOKE set (the tests' check
// that the program still runs), one run of each and 10 steps: the figures mean
// nothing.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchProgramRun.h"
#include "BenchTiming.h"

namespace {

using lv::bench::TProgramRun;
using lv::bench::Clock;
using lv::bench::Median;
using lv::bench::Milliseconds;

const bool kSmoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
const int kRuns = kSmoke ? 1 : 3;
const int kSteps = kSmoke ? 10 : 100;
constexpr int kFirstWidth = 600, kFirstHeight = 400, kLastWidth = 1600, kLastHeight = 1200;

// Lets the window's thread finish what it was sent, then paints what is left
// of the window and its children, waiting for the paints.
bool Flush(HWND window) {
  DWORD_PTR answer = 0;
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
}

// The main window restored, then resized in kSteps steps; milliseconds of the
// steps, or a negative number when the window stopped answering.
double ResizeSteps(HWND window) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_RESTORE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
  SetWindowPos(window, nullptr, 0, 0, kFirstWidth, kFirstHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!Flush(window)) return -1;
  const auto start = Clock::now();
  for (int step = 1; step <= kSteps; ++step) {
    const int width = kFirstWidth + (kLastWidth - kFirstWidth) * step / kSteps;
    const int height = kFirstHeight + (kLastHeight - kFirstHeight) * step / kSteps;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!Flush(window)) return -1;
  }
  return Milliseconds(Clock::now() - start);
}

struct TSide {
  const wchar_t* program;
  std::vector<double> startMs, resizeMs;
};

}  // namespace

int wmain() {
  TSide skinned{L"Lumivarta.exe", {}, {}}, unskinned{L"LumivartaUnskinned.exe", {}, {}};
  bool ok = true;
  for (int run = 0; run < kRuns && ok; ++run) {
    TSide* order[2] = {&skinned, &unskinned};
    if (run % 2 == 1) std::swap(order[0], order[1]);
    for (TSide* side : order) {
      TProgramRun program(side->program);
      if (program.Window() == nullptr) {
        ok = false;
        break;
      }
      side->startMs.push_back(program.StartMs());
      const double resize = ResizeSteps(program.Window());
      if (resize < 0) {
        std::fprintf(stderr, "%ls stopped answering while resized\n", side->program);
        ok = false;
        break;
      }
      side->resizeMs.push_back(resize);
    }
  }
  if (!ok) return 1;
  std::printf("%-44s %11s %13s %7s\n", "case (runs)", "skinned ms", "unskinned ms", "ratio");
  auto report = [](const std::string& name, double skinnedMs, double unskinnedMs) {
    std::printf("%-44s %11.1f %13.1f %7.2f\n", name.c_str(), skinnedMs, unskinnedMs, skinnedMs / unskinnedMs);
  };
  report("start to a usable main window, median (" + std::to_string(kRuns) + ")", Median(skinned.startMs),
         Median(unskinned.startMs));
  report("resize in " + std::to_string(kSteps) + " steps, best (" + std::to_string(kRuns) + ")",
         *std::min_element(skinned.resizeMs.begin(), skinned.resizeMs.end()),
         *std::min_element(unskinned.resizeMs.begin(), unskinned.resizeMs.end()));
  std::fflush(stdout);
  return 0;
}
