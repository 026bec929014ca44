/*
 * Tests TacThreadedTimer against its real worker thread. The worker's priority must follow
 * SetThreadPriority, and OnTimer must tick at the set interval only while enabled. No tick may run
 * after destruction, the worker must end once Application is gone, and an owned subclass must
 * start disabled. Ticks reach the handler only while the main thread serves synchronised calls, so
 * every wait pumps messages. The worker is found as the thread that appears between two snapshots
 * of the process's threads.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <utility>
#include <memory>
#include <set>

#include "Forms.h"
#include "SkinEngineTestSupport.h"
#include "ThreadedTimer.h"

namespace {

using namespace lv;

using engine_test::PumpUntil;
// A condition that is never true makes PumpUntil pump for the whole duration.
void RunMessagesFor(DWORD duration) {
  PumpUntil([] { return false; }, duration);
}

// StopThread is called in this destructor, before the base destructor runs and while TimerStep
// still resolves to this override.
class TCountingTimer : public TacThreadedTimer {
public:
  TCountingTimer(TObject* ownerObject, int& steps)
      : TacThreadedTimer(TOwned{}, nullptr, ownerObject, true), steps_(steps) {}
  ~TCountingTimer() override { StopThread(); }

protected:
  void TimerStep() override { ++steps_; }

private:
  int& steps_;
};

// The snapshot covers every process, so entries are kept by owner id; a failed snapshot yields an
// empty set.
std::set<DWORD> ThreadsOfThisProcess() {
  std::set<DWORD> threads;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  return threads;
}

// Returns THREAD_PRIORITY_ERROR_RETURN if the thread cannot be opened, a value that matches no
// priority the tests wait for, so polling simply goes on.
int PriorityOfThread(DWORD id) {
  HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
  if (thread == nullptr) return THREAD_PRIORITY_ERROR_RETURN;
  const int priority = GetThreadPriority(thread);
  CloseHandle(thread);
  return priority;
}

TEST(ThreadedTimer, ItsWorkerRunsAtTheThreadPriorityItIsGiven) {
  const std::set<DWORD> before = ThreadsOfThisProcess();
  TacThreadedTimer timer(nullptr);
  DWORD worker = 0;
  // The only id that is new after the timer's construction is taken as its worker.
  for (DWORD id : ThreadsOfThisProcess()) {
    if (before.count(id) == 0) worker = id;
  }
  ASSERT_NE(worker, 0u);
  EXPECT_EQ(timer.ThreadPriority(), TThreadPriority::tpNormal);
  EXPECT_TRUE(PumpUntil([&] { return PriorityOfThread(worker) == THREAD_PRIORITY_NORMAL; }, 2000));
  for (auto [priority, expected] : {std::pair{TThreadPriority::tpLowest, THREAD_PRIORITY_LOWEST},
                                    std::pair{TThreadPriority::tpHigher, THREAD_PRIORITY_ABOVE_NORMAL}}) {
    timer.SetThreadPriority(priority);
    EXPECT_TRUE(PumpUntil([&, expected = expected] { return PriorityOfThread(worker) == expected; }, 2000))
        << expected;
  }
}

TEST(ThreadedTimer, TicksWithAnIntervalAndOnTimerAndStopsWhenDisabled) {
  int ticks = 0;
  TacThreadedTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  // Interval 0 gives no ticks over 60 of pumping, even with a handler set.
  timer.SetInterval(0);
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  });
  RunMessagesFor(60);
  EXPECT_EQ(ticks, 0);

  timer.SetInterval(12);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  timer.SetEnabled(false);
  RunMessagesFor(30);
  // The count is frozen only after 30 more of pumping, so a tick already under way can land first;
  // none may follow in the next 60.
  const int stopped = ticks;
  RunMessagesFor(60);
  EXPECT_EQ(ticks, stopped);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= stopped + 2; }, 3000));
}

TEST(ThreadedTimer, DestroyedWhileTickingNoTickRunsAfterIt) {
  int ticks = 0;
  auto timer = std::make_unique<TacThreadedTimer>(nullptr);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  timer->SetInterval(1);
  Sleep(30);  // a tick now waits for the main thread
  // Destroyed without pumping, so the tick left waiting must be dropped rather than run later.
  timer.reset();
  const int atEnd = ticks;
  RunMessagesFor(40);
  EXPECT_EQ(ticks, atEnd);

  // Destroyed from its own tick.
  ticks = 0;
  timer = std::make_unique<TacThreadedTimer>(nullptr);
  // The handler frees the timer from inside its own tick; exactly one tick may be counted, and the
  // pump waits for the pointer to become null.
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    timer.reset();
  });
  timer->SetInterval(5);
  EXPECT_TRUE(PumpUntil([&] { return timer == nullptr; }, 3000));
  RunMessagesFor(40);
  EXPECT_EQ(ticks, 1);
}

// Once the application is terminating, the tick waiting for the main thread
// does nothing and the worker thread ends after its wait. The application
// taken away stands for one that has ended: the timer reads both alike.
TEST(ThreadedTimer, ItsWorkerEndsOnceTheApplicationIsTerminating) {
  const std::set<DWORD> before = ThreadsOfThisProcess();
  int ticks = 0;
  TacThreadedTimer timer(nullptr);
  DWORD worker = 0;
  for (DWORD id : ThreadsOfThisProcess()) {
    if (before.count(id) == 0) worker = id;
  }
  ASSERT_NE(worker, 0u);
  HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, worker);
  ASSERT_NE(thread, nullptr);
  timer.SetOnTimer([&](TObject*) { ++ticks; });
  timer.SetInterval(12);
  ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }, 3000));

  TApplication* const application = Application;
  Application = nullptr;
  const int ticked = ticks;
  // Only the calls waiting for the main thread are served meanwhile.
  DWORD waited = WAIT_TIMEOUT;
  // Up to 3000 rounds of a 1 ms wait, each first serving pending synchronised calls.
  for (int i = 0; i < 3000 && waited == WAIT_TIMEOUT; ++i) {
    TThread::CheckSynchronize();
    waited = WaitForSingleObject(thread, 1);
  }
  // Restored before the expectations, so a failure here cannot leave Application null for later
  // tests.
  Application = application;
  CloseHandle(thread);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << "the worker still runs";
  EXPECT_EQ(ticks, ticked);
}

// The owned form passes true to the base and starts disabled: at interval 12 no step comes during
// 50 of pumping until SetEnabled(true).
TEST(ThreadedTimer, AnOwnedTimerStepsFromItsFirstEnable) {
  int steps = 0;
  TObject owner;
  TCountingTimer timer(&owner, steps);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.OwnerObject(), &owner);
  timer.SetInterval(12);
  RunMessagesFor(50);
  EXPECT_EQ(steps, 0);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return steps >= 2; }, 3000));
}

}  // namespace
