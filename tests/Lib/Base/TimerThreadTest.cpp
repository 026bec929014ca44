/*
 * Checks the timer worker thread: while it is enabled with a nonzero interval, it hands each tick
 * to the main thread through CallQueueMainThread, which runs only while the main thread serves the
 * queue in WaitFor. The tests cover pausing and resuming, destroying the timer while a tick waits
 * to be handed over, destroying it from inside its own tick, an "is ending" predicate that stops
 * the worker, ticks that throw, and a priority callback that runs on the worker thread.
 */
#include "TimerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(TimerThread, TicksOnTheMainThreadOnlyWhileRunningWithAnInterval) {
  lv::CallQueueMainThread main;
  const auto mainId = std::this_thread::get_id();
  int ticks = 0;
  bool offMain = false;
  // The tick body runs only when the main thread serves the queue, so a tick runs off the main
  // thread only if offMain becomes true.
  lv::TacTimerThread timer(main, [&] {
    ++ticks;
    offMain = offMain || std::this_thread::get_id() != mainId;
  });
  // A predicate that is always false turns WaitFor into a sleep that keeps serving the queue.
  main.WaitFor([] { return false; }, 60ms);
  EXPECT_EQ(ticks, 0);  // starts paused
  // Configure takes the interval and whether to run; with an interval of 0 it stays idle even when
  // enabled.
  timer.Configure(0, true);
  main.WaitFor([] { return false; }, 60ms);
  EXPECT_EQ(ticks, 0);  // interval 0 never ticks

  timer.Configure(5, true);
  EXPECT_TRUE(main.WaitFor([&] { return ticks >= 3; }, 5s));
  timer.Configure(5, false);
  // This short wait lets a tick that was already handed over finish before the count is taken.
  main.WaitFor([] { return false; }, 20ms);
  const int paused = ticks;
  main.WaitFor([] { return false; }, 60ms);
  EXPECT_EQ(ticks, paused);

  timer.Configure(5, true);  // the same worker goes on
  EXPECT_TRUE(main.WaitFor([&] { return ticks >= paused + 3; }, 5s));
  EXPECT_FALSE(offMain);
}

TEST(TimerThread, DestroyedWhileATickWaitsForTheMainThreadNoTickRuns) {
  lv::CallQueueMainThread main;
  std::atomic<int> ticks{0};
  auto timer = std::make_unique<lv::TacTimerThread>(main, [&] { ++ticks; });
  timer->Configure(1, true);
  std::this_thread::sleep_for(30ms);  // the worker now waits in its first tick's hand-over
  timer.reset();                      // returns, serving that hand-over without ticking
  main.WaitFor([] { return false; }, 30ms);
  // No tick ran even though the main thread kept serving the queue afterwards.
  EXPECT_EQ(ticks, 0);
}

TEST(TimerThread, StoppedFromInsideItsOwnTickEndsWithoutLockingUp) {
  lv::CallQueueMainThread main;
  int ticks = 0;
  std::unique_ptr<lv::TacTimerThread> timer;
  timer = std::make_unique<lv::TacTimerThread>(main, [&] {
    ++ticks;
    // The timer is destroyed from inside its own tick, on the main thread, and WaitFor must still
    // return.
    timer.reset();
  });
  timer->Configure(2, true);
  EXPECT_TRUE(main.WaitFor([&] { return timer == nullptr; }, 5s));
  main.WaitFor([] { return false; }, 40ms);
  // Only the tick that destroyed the timer ran.
  EXPECT_EQ(ticks, 1);
}

// Once the program is ending, the tick waiting for the main thread does
// nothing and the worker ends: it hands the main thread nothing more.
TEST(TimerThread, EndsAfterItsWaitOnceTheProgramIsEnding) {
  lv::CallQueueMainThread main;
  int ticks = 0, asked = 0;
  bool ending = false;
  // From the call at 364, the fourth argument is a priority callback and the fifth its starting
  // priority; the last is asked after each wait whether the program is ending.
  lv::TacTimerThread timer(main, [&] { ++ticks; }, {}, {}, 0, [&] {
    ++asked;
    return ending;
  });
  timer.Configure(2, true);
  ASSERT_TRUE(main.WaitFor([&] { return ticks >= 2; }, 5s));
  ending = true;
  const int ticked = ticks, askedBefore = asked;
  // Once the predicate has been asked after ending was set, the worker stops: no further ticks and
  // no further questions.
  ASSERT_TRUE(main.WaitFor([&] { return asked > askedBefore; }, 5s));
  const int askedAtEnd = asked;
  main.WaitFor([] { return false; }, 60ms);
  EXPECT_EQ(ticks, ticked);
  EXPECT_EQ(asked, askedAtEnd);
}

TEST(TimerThread, AFailingTickEndsThatTickOnly) {
  lv::CallQueueMainThread main;
  int ticks = 0;
  lv::TacTimerThread timer(main, [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  });
  timer.Configure(2, true);
  // Each throwing tick ends only that tick, so later ticks still arrive.
  EXPECT_TRUE(main.WaitFor([&] { return ticks >= 3; }, 5s));
}

TEST(TimerThread, TheWorkerTakesItsPriorityWhenItStartsAndAfterEachChange) {
  lv::CallQueueMainThread main;
  std::mutex lock;
  std::vector<std::pair<int, std::thread::id>> applied;
  // Returns a copy taken under the lock, because the callback appends from the worker thread.
  const auto seen = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return applied;
  };
  lv::TacTimerThread timer(
      main, [] {}, {},
      [&](int priority) {
        std::lock_guard<std::mutex> hold(lock);
        applied.emplace_back(priority, std::this_thread::get_id());
      },
      -1);
  // The starting priority -1 is applied once when the worker starts.
  EXPECT_TRUE(main.WaitFor([&] { return seen().size() == 1; }, 5s));
  timer.SetPriority(-1);  // unchanged: not applied again
  timer.SetPriority(2);
  EXPECT_TRUE(main.WaitFor([&] { return seen().size() == 2; }, 5s));
  // The extra wait shows that no third call follows.
  main.WaitFor([] { return false; }, 30ms);
  const auto calls = seen();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, -1);
  EXPECT_EQ(calls[1].first, 2);
  // Every priority change ran on the worker, not on the main thread.
  for (const auto& call : calls) EXPECT_NE(call.second, std::this_thread::get_id());
}

}  // namespace
