// SkinChangeBench: a skin change of the program's main window with the
// new-conversion wizard open, against repainting both windows unskinned, side
// by side in one run (Windows; run it under Wine like the program).
//
//   SkinChangeBench
//       Makes the main window and the wizard as the program makes them (the
//       program's own skin manager, a task database of its own in the
//       temporary folder), shows both and measures, each the median of many
//       rounds, in milliseconds:
//         unskinned repaint  both windows, frames and children, invalidated
//                            and painted with the skin switched off (the
//                            system's look), the reference of every ratio;
//         skinned repaint    the same with the skin on;
//         skin change        the skin set to the next of the three skins
//                            (internal, "Lumivarta Teal" packed, "Lumivarta
//                            Dark" a folder), both windows painted anew in
//                            it: the skin read, the windows told, their
//                            frames and controls drawn; once without the
//                            cross-fade (the work itself) and once with the
//                            manager's own cross-fade setting, as a user sees
//                            it (the fade waits its 12 ms steps on purpose).
//       Prints each with its ratio to the unskinned repaint. The cases take
//       turns in every pass so that none gains from the machine's moods.
//       With LUMIVARTA_BENCH_SMOKE set it runs one round of each: the figures
//       mean nothing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AVDesktopAlert.h"
#include "AVNodes.h"
#include "BenchSkin.h"
#include "BenchTiming.h"
#include "Configuration.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "FMain.h"
#include "FNewConversion.h"
#include "Forms.h"
#include "MessageBoxes.h"
#include "ProgramSession.h"
#include "ShellServices.h"
#include "SkinManager.h"
#include "SkinWindows.h"
#include "TextWin32.h"

using namespace lv;
using lv::bench::Clock;
using lv::bench::Median;
using lv::bench::Milliseconds;

namespace {

const bool kSmoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
const int kPasses = kSmoke ? 1 : 3;
const int kRepaints = kSmoke ? 1 : 10;  // a pass
const int kCycles = kSmoke ? 1 : 2;     // a pass, each through the three skins
const std::vector<std::string> kSkins = {kInternalSkinName, "Lumivarta Teal", "Lumivarta Dark"};

// Lets the windows' messages run for a while (first paints, idle updates).
void Settle(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  while (GetTickCount64() < until) {
    Application->ProcessMessages();
    Application->DoIdle();
    Sleep(10);
  }
}

// Paints what is invalid of each window and its children (everything, frames
// included, with `all`), then runs what the painting posted.
void Paint(const std::vector<HWND>& windows, bool all) {
  const UINT invalidate = all ? RDW_INVALIDATE | RDW_ERASE | RDW_FRAME : 0;
  for (HWND window : windows) RedrawWindow(window, nullptr, nullptr, invalidate | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
  GdiFlush();
}

double Timed(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return Milliseconds(Clock::now() - start);
}

struct TFigures {
  std::vector<double> unskinned, skinned;
  std::vector<std::vector<double>> changes = std::vector<std::vector<double>>(kSkins.size());
  std::vector<std::vector<double>> fades = std::vector<std::vector<double>>(kSkins.size());
};

// One pass of every case; false when a skin could not be loaded.
bool MeasurePass(TsSkinManager& manager, const std::vector<HWND>& windows, TFigures& figures) {
  for (int i = 0; i < kRepaints; ++i) figures.skinned.push_back(Timed([&] { Paint(windows, true); }));
  TacSkinChanging& changing = manager.AnimEffects().SkinChanging;
  const bool fade = changing.Active;
  for (int pass = 0; pass < 2; ++pass) {
    changing.Active = pass == 1 && fade;
    auto& figure = pass == 0 ? figures.changes : figures.fades;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      for (std::size_t next = 1; next <= kSkins.size(); ++next) {
        const std::size_t skin = next % kSkins.size();
        bool loaded = false;
        figure[skin].push_back(Timed([&] {
          loaded = lv::bench::ChangeBenchSkin(manager, kSkins[skin]);
          Paint(windows, false);
        }));
        if (!loaded) return false;
      }
    }
  }
  changing.Active = fade;
  manager.SetActive(false);
  Settle(200);
  for (int i = 0; i < kRepaints; ++i) figures.unskinned.push_back(Timed([&] { Paint(windows, true); }));
  manager.SetActive(true);
  Settle(200);
  return manager.Active();
}

void Report(const TFigures& figures) {
  const double reference = Median(figures.unskinned);
  std::printf("%-58s %10s %7s\n", "both windows (median of rounds)", "ms", "ratio");
  auto row = [reference](const std::string& name, const std::vector<double>& values) {
    const double ms = Median(values);
    std::printf("%-58s %10.1f %7.2f\n", name.c_str(), ms, reference > 0 ? ms / reference : 0.0);
  };
  row("unskinned repaint (" + std::to_string(figures.unskinned.size()) + ")", figures.unskinned);
  row("skinned repaint (" + std::to_string(figures.skinned.size()) + ")", figures.skinned);
  for (std::size_t i = 0; i < kSkins.size(); ++i)
    row("skin change to " + kSkins[i] + " (" + std::to_string(figures.changes[i].size()) + ")", figures.changes[i]);
  for (std::size_t i = 0; i < kSkins.size(); ++i)
    if (!figures.fades[i].empty())
      row("  with the cross-fade, to " + kSkins[i] + " (" + std::to_string(figures.fades[i].size()) + ")",
          figures.fades[i]);
}

int RunBench() {
  TProgramSession session("lumivarta-skinchangebench");
  if (!session.DataOpen()) return 1;
  TdmGlobal& data = session.Data();
  auto* form = &session.MakeMainForm();
  TsSkinManager& manager = *form->sSkinManager1;
  int code = 1;
  if (!manager.Active()) {
    std::fprintf(stderr, "the program's skin is not loaded\n");
  } else {
    form->Show();
    auto wizard = std::make_unique<TFormNewConversion>(nullptr, data.ProfileList(), AVConfiguration());
    wizard->Show();
    Settle(kSmoke ? 300 : 1000);
    const std::vector<HWND> shown = {form->Handle(), wizard->Handle()};
    RECT mainRect{}, wizardRect{};
    GetWindowRect(shown[0], &mainRect);
    GetWindowRect(shown[1], &wizardRect);
    std::printf("main window %ld x %ld, wizard %ld x %ld\n", mainRect.right - mainRect.left,
                mainRect.bottom - mainRect.top, wizardRect.right - wizardRect.left, wizardRect.bottom - wizardRect.top);
    TFigures figures;
    bool ok = true;
    for (int pass = 0; pass < kPasses && ok; ++pass) ok = MeasurePass(manager, shown, figures);
    if (ok) {
      Report(figures);
      code = 0;
    }
    std::fflush(stdout);
    wizard.reset();
  }
  session.PrintErrors();
  if (!session.Errors().empty()) code = 1;
  return code;
}

}  // namespace

int wmain() {
  try {
    return RunBench();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "SkinChangeBench: %s\n", error.what());
  }
  return 1;
}
