// ShellBench: how quickly the program's windows answer a user.
//
//   ShellBench.exe category   showing a category that holds 10,000 finished
//                             conversions in the main window's task list
//                             (reading them from "av.cfg", making their
//                             task objects, filling the list, painting it)
//   ShellBench.exe startup    from starting Lumivarta.exe to a main window
//                             that is shown and answers messages
//
// Each figure is the median of several runs, in milliseconds; the targets
// are well under 1000 ms for the category and under 2000 ms for the start.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AVNodes.h"
#include "BenchProgramRun.h"
#include "BenchTiming.h"
#include "DModuleWindows.h"
#include "DataModule.h"
#include "FExplorerFrame.h"
#include "FListFrame.h"
#include "FMain.h"
#include "Forms.h"
#include "PersistentManager.h"
#include "TextWin32.h"

using namespace lv;
using lv::bench::Clock;
using lv::bench::Median;
using lv::bench::Milliseconds;

namespace {

// With LUMIVARTA_BENCH_SMOKE set (the tests' check that the program still
// runs), 200 tasks and one run each: the figures mean nothing.
const bool kSmoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
const int kTasks = kSmoke ? 200 : 10000;
const int kRuns = kSmoke ? 1 : 5;

std::string BenchFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return WideToUtf8(temp) + "lumivarta-shellbench";
}

int BenchCategory() {
  const std::string folder = BenchFolder();
  std::filesystem::remove_all(Utf8ToWide(folder));
  std::filesystem::create_directories(Utf8ToWide(folder));
  auto* application = new TApplication;
  TdmGlobal module;
  module.Create(folder + "\\", folder);
  if (!module.DatabaseOpen()) {
    std::fprintf(stderr, "no database: %s\n", module.Problems().front().c_str());
    return 1;
  }
  const auto fillStart = Clock::now();
  module.Database().dbConfig.StartTransaction();
  for (int i = 0; i < kTasks; ++i) {
    TConversionSettings settings;
    settings.SetSourceFile("C:\\Videos\\source " + std::to_string(i) + ".avi");
    settings.SetTargetFile(folder + "\\target " + std::to_string(i) + ".mp4");
    settings.SetProfile("MP4");
    settings.SetSourceFileSize(1024 * 1024 + i);
    if (i == 0) {
      // One task the program's way; the rest as rows like it (a task start
      // reads back the table's first rows, which would make filling it the
      // longest part of the run).
      const std::int64_t id = TPersistentManager::NewDbTask(settings);
      TPersistentManager::FinishDbTask(id, settings, 61.0, 1, {"line one", "line two"});
      continue;
    }
    settings.SetDuration(61.0);
    TParams row;
    row.Add(TParam("", ftWideString, TPersistentManager::GetConvertSettings(settings)));
    row.Add(TParam("", ftDateTime, TPersistentManager::LocalNow()));
    module.Database().dbConfig.ExecuteSQL(
        "insert into conversions(Converting, ConvertSettings, ConvertedDate, CategoryId, Log)"
        " select 0, :0, :1, CategoryId, Log from conversions where ID=1",
        &row);
  }
  module.Database().dbConfig.Commit();
  std::printf("filled av.cfg with %d finished tasks in %.0f ms\n", kTasks, Milliseconds(Clock::now() - fillStart));
  // Measured as the program finds the file when it starts.
  module.Close();
  module.Create(folder + "\\", folder);

  auto* windows = new TdmGlobalWindows(application, module);
  auto* form = new TFormMain(application, *windows);
  form->Show();
  application->ProcessMessages();
  TFrameExplorer& explorer = *form->FrameExplorer;
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    explorer.SelectNode(static_cast<PVirtualNode>(explorer.ConvertingNode()->Node()));
    application->ProcessMessages();
    const auto start = Clock::now();
    explorer.SelectNodeByID(1);
    form->FrameList->vstTaskList->Repaint();
    application->ProcessMessages();
    times.push_back(Milliseconds(Clock::now() - start));
    if (form->FrameList->vstTaskList->TotalCount() != static_cast<unsigned>(kTasks)) {
      std::fprintf(stderr, "the list shows %u rows\n", form->FrameList->vstTaskList->TotalCount());
      return 1;
    }
  }
  std::printf("showing a category of %d finished tasks: median %.0f ms of %d runs (first %.0f ms)\n", kTasks,
              Median(times), kRuns, times.front());
  delete form;
  FreeReleasedTasks(true);
  delete windows;
  module.Close();
  delete application;
  return 0;
}

int BenchStartup() {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    lv::bench::TProgramRun program(L"Lumivarta.exe");
    if (program.Window() == nullptr) return 1;
    times.push_back(program.StartMs());
  }
  std::printf("start to a usable main window: median %.0f ms of %d runs (first %.0f ms)\n", Median(times), kRuns,
              times.front());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"category") return BenchCategory();
  if (what == L"startup") return BenchStartup();
  std::fprintf(stderr, "ShellBench.exe category | startup\n");
  return 2;
}
