// Threads: Synchronize, calls onto the main thread from the engine, timers.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "MainThread.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Threads.h"

namespace {

using namespace lv;

// A worker that calls the main thread while the main thread waits for it.
class SyncWorker : public TThread {
public:
  DWORD ranOn = 0;
  int calls = 0;
  std::string failure;

protected:
  void Execute() override {
    for (int i = 0; i < 20; ++i) Synchronize([this] { ranOn = GetCurrentThreadId(); ++calls; });
    try {
      Synchronize([] { throw std::runtime_error("main thread refused"); });
    } catch (const std::exception& error) {
      failure = error.what();
    }
    SetReturnValue(7);
  }
};

TEST(Threads, SynchronizeIsServedWhileTheMainThreadWaitsForTheWorker) {
  SyncWorker worker;
  int terminated = 0;
  worker.OnTerminate = [&terminated](TObject*) { terminated = static_cast<int>(GetCurrentThreadId()); };
  worker.Start();
  EXPECT_EQ(worker.WaitFor(), 7);
  EXPECT_EQ(worker.calls, 20);
  EXPECT_EQ(worker.ranOn, GetCurrentThreadId());
  EXPECT_EQ(worker.failure, "main thread refused");
  EXPECT_EQ(terminated, static_cast<int>(GetCurrentThreadId()));
}

TEST(Threads, EngineCallsReachTheMainThreadThroughTheMessageLoopAndModalLoops) {
  // The engine's workers use lv::MainThread(), which the application provides.
  std::atomic<DWORD> ranOn{0};
  std::thread engine([&] { MainThread().Synchronize([&] { ranOn = GetCurrentThreadId(); }); });
  // The call is made by the main thread itself, inside HandleMessage.
  while (ranOn == 0) Application->HandleMessage();
  engine.join();
  EXPECT_EQ(ranOn.load(), GetCurrentThreadId());

  // A modal form's loop serves the worker, and the worker closes the form.
  auto* dialog = new TForm(nullptr);
  std::atomic<bool> go{false};
  std::thread closer([&] {
    while (!go) Sleep(5);
    MainThread().Synchronize([&] { dialog->SetModalResult(mrRetry); });
  });
  dialog->OnShow = [&](TObject*) { go = true; };
  EXPECT_EQ(dialog->ShowModal(), mrRetry);
  closer.join();
  delete dialog;
}

TEST(Threads, FreeOnTerminateWorkerFreesItselfAndTimersTick) {
  static std::atomic<bool> destroyed{false};
  struct Quick : TThread {
    ~Quick() override { destroyed = true; }
    void Execute() override {}
  };
  auto* quick = new Quick;
  quick->SetFreeOnTerminate(true);
  quick->Start();
  for (int i = 0; i < 200 && !destroyed; ++i) Sleep(5);
  EXPECT_TRUE(destroyed);

  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(10);
  timer.OnTimer = [&ticks](TObject*) { ++ticks; };
  for (int i = 0; i < 50 && ticks < 2; ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
  EXPECT_GE(ticks, 2);
}

}  // namespace
