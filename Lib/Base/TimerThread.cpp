#include "TimerThread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

namespace lv {

// What the worker and the main thread share; the worker keeps it alive for
// as long as it runs, also after a Stop from inside a tick let it go.
struct TacTimerThread::TState {
  TState(IMainThread& main, std::function<void()> call, std::function<void(int)> apply, int first,
         std::function<bool()> end)
      : mainThread(main), tick(std::move(call)), applyPriority(std::move(apply)), ending(std::move(end)),
        priority(first) {}
  IMainThread& mainThread;
  const std::function<void()> tick;
  const std::function<void(int)> applyPriority;  // worker only
  const std::function<bool()> ending;            // main thread only
  int priority;
  bool priorityApplied = false;
  std::mutex lock;
  std::condition_variable changed;
  unsigned interval = 0;
  bool running = false;
  bool woken = false;     // the settings changed: the wait starts again
  bool stopping = false;  // no tick runs any more; the worker ends
  bool finished = false;  // the worker has ended
  bool inTick = false;    // main thread only
};

TacTimerThread::TacTimerThread(IMainThread& mainThread, std::function<void()> tick,
                               std::function<void()> servePending, std::function<void(int)> applyPriority,
                               int priority, std::function<bool()> ending)
    : mainThread_(mainThread),
      servePending_(std::move(servePending)),
      state_(std::make_shared<TState>(mainThread, std::move(tick), std::move(applyPriority), priority,
                                      std::move(ending))) {
  worker_ = std::thread(Work, state_);
}

TacTimerThread::~TacTimerThread() { Stop(); }

void TacTimerThread::Configure(unsigned intervalMs, bool running) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->interval = intervalMs;
  state_->running = running;
  state_->woken = true;
  state_->changed.notify_all();
}

void TacTimerThread::SetPriority(int priority) {
  std::lock_guard<std::mutex> hold(state_->lock);
  if (priority == state_->priority) return;
  state_->priority = priority;
  state_->priorityApplied = false;
  state_->woken = true;
  state_->changed.notify_all();
}

void TacTimerThread::Stop() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  if (state_->inTick) {  // the worker waits for this very tick to return
    worker_.detach();
    return;
  }
  std::unique_lock<std::mutex> hold(state_->lock);
  while (!state_->finished) {
    hold.unlock();
    // A tick waiting for the main thread is served and returns at once.
    if (servePending_) {
      servePending_();
    } else {
      mainThread_.ProcessMessages();
    }
    hold.lock();
    state_->changed.wait_for(hold, std::chrono::milliseconds(2), [&] { return state_->finished; });
  }
  hold.unlock();
  worker_.join();
}

void TacTimerThread::Work(std::shared_ptr<TState> state) {
  std::unique_lock<std::mutex> hold(state->lock);
  while (!state->stopping) {
    state->woken = false;
    if (!state->priorityApplied) {
      state->priorityApplied = true;
      if (state->applyPriority) {
        const int priority = state->priority;
        hold.unlock();
        try {
          state->applyPriority(priority);
        } catch (...) {  // the worker keeps the priority it has
        }
        hold.lock();
        continue;
      }
    }
    const auto woken = [&] { return state->stopping || state->woken; };
    if (!state->running || state->interval == 0) {
      state->changed.wait(hold, woken);
      continue;
    }
    if (state->changed.wait_for(hold, std::chrono::milliseconds(state->interval), woken)) continue;
    hold.unlock();
    state->mainThread.Synchronize([&state] { Tick(state); });
    hold.lock();
  }
  state->finished = true;
  state->changed.notify_all();
}

void TacTimerThread::Tick(const std::shared_ptr<TState>& state) {
  {
    std::lock_guard<std::mutex> hold(state->lock);
    if (state->stopping || !state->running || state->interval == 0) return;
  }
  bool ending = false;
  try {
    ending = state->ending && state->ending();
  } catch (...) {  // a failing question ends nothing
  }
  if (ending) {
    // The worker goes back to its loop when this returns, and leaves it.
    std::lock_guard<std::mutex> hold(state->lock);
    state->stopping = true;
    return;
  }
  state->inTick = true;
  try {
    state->tick();
  } catch (...) {  // a tick's failure ends that tick only
  }
  state->inTick = false;
}

}  // namespace lv
