// TacThreadedTimer: a timer component that ticks from a worker thread of its
// own (TacTimerThread, Lib/Base/TimerThread.h) instead of window-message
// timers, for the engine's animations. Every tick (OnTimer, or TimerStep of
// a timer made owned) runs on the main thread; the worker is paused and
// resumed through its own state, never suspended. Destroying the timer ends
// its worker first: no tick runs after the destructor has begun, so a
// descendant's step data may be freed in its own destructor. A tick's
// exception ends that tick only. Once the application is terminating, ticks
// do nothing and the worker ends after its current wait.
#pragma once

#include <memory>

#include "Classes.h"
#include "Threads.h"
#include "TimerThread.h"

namespace lv {

class TacThreadedTimer : public TComponent {
public:
  // Enabled, interval 1000 ms, ticking as soon as OnTimer is set. While the
  // application is terminating (or there is none) no worker is made: the timer stays disabled
  // with interval 0 and its setters only store their values.
  explicit TacThreadedTimer(TComponent* owner);
  // A timer bound to an object of its owner's (not owned), disabled; with
  // ownTick every tick calls TimerStep.
  struct TOwned {};
  TacThreadedTimer(TOwned, TComponent* owner, TObject* ownerObject, bool ownTick);
  ~TacThreadedTimer() override;
  LV_CLASS(TacThreadedTimer, TComponent)

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent onTimer);
  // The worker's priority (normal at creation).
  TThreadPriority ThreadPriority() const { return threadPriority_; }
  void SetThreadPriority(TThreadPriority priority);

  TObject* OwnerObject() const { return ownerObject_; }
  // Free for a descendant's step to guard against re-entry.
  bool StepRunning = false;

protected:
  // The step of a timer made owned with ownTick; nothing here.
  virtual void TimerStep() {}
  // Calls OnTimer with the timer as sender.
  virtual void FireTimer();
  // Ends the worker (descendants call it before freeing their step data).
  void StopThread();

private:
  void UpdateThread();
  bool enabled_ = false;
  unsigned interval_ = 0;
  TThreadPriority threadPriority_ = TThreadPriority::tpNormal;
  TNotifyEvent onTimer_;
  TObject* ownerObject_ = nullptr;
  std::unique_ptr<TacTimerThread> worker_;
};

}  // namespace lv
