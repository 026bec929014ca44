// The worker of a threaded timer: a thread that waits for the interval and
// hands each tick to the main thread (IMainThread::Synchronize), so that tick
// handlers need no locks. It is driven only through its own lock and
// condition: the main thread changes the interval or pauses the worker by
// setting the state and waking it, never by suspending the thread, so the
// worker is never stopped at an arbitrary point (inside a lock the main
// thread then waits for).
//
// Threads: the worker only waits and asks the main thread to run a tick;
// every tick, and the decision whether it still runs, happens on the main
// thread. Stop (also from the destructor) wakes the worker and waits for it
// while serving the main thread's pending calls, so a tick already waiting
// for the main thread cannot lock it up; from Stop on no tick runs. Stop
// called from inside a tick lets the worker end on its own after the tick.
// Once the program says it is ending (asked on the main thread at each
// tick), that tick and every later one do nothing and the worker ends after
// its current wait.
// A tick's exception is caught at the tick: none reaches the worker.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "MainThread.h"

namespace lv {

class TacTimerThread {
public:
  // tick runs on mainThread; the worker starts paused. servePending runs
  // the calls waiting for the main thread while Stop waits for the worker
  // (default: the main thread's ProcessMessages; a window program passes
  // something narrower than its whole message loop).
  // applyPriority, when given, runs on the worker itself with the priority
  // last set: once when it starts and again after each change.
  // ending, when given, is asked on the main thread before each tick whether
  // the program is ending: when it is, no tick runs any more and the worker
  // ends.
  TacTimerThread(IMainThread& mainThread, std::function<void()> tick, std::function<void()> servePending = {},
                 std::function<void(int)> applyPriority = {}, int priority = 0, std::function<bool()> ending = {});
  ~TacTimerThread();
  TacTimerThread(const TacTimerThread&) = delete;
  TacTimerThread& operator=(const TacTimerThread&) = delete;

  // Ticks every intervalMs milliseconds while running is true and the
  // interval is not 0, counted from the end of the previous tick's handler
  // or from this call; a change restarts the wait. Main thread.
  void Configure(unsigned intervalMs, bool running);
  // The worker's scheduling priority, handed to applyPriority on the worker.
  // Main thread.
  void SetPriority(int priority);
  // Ends the worker; after it returns no tick runs. Main thread.
  void Stop();

private:
  struct TState;
  static void Work(std::shared_ptr<TState> state);
  static void Tick(const std::shared_ptr<TState>& state);
  IMainThread& mainThread_;
  std::function<void()> servePending_;
  std::shared_ptr<TState> state_;
  std::thread worker_;
};

}  // namespace lv
