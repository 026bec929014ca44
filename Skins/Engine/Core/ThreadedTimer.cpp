#include "ThreadedTimer.h"

#include "Forms.h"
#include "MainThread.h"
#include "Threads.h"

namespace lv {
namespace {

// Also when there is no application (any more): no main thread serves ticks.
bool ApplicationTerminating() { return Application == nullptr || Application->Terminated(); }

}  // namespace

TacThreadedTimer::TacThreadedTimer(TComponent* owner) : TComponent(owner) {
  if (ApplicationTerminating()) return;
  enabled_ = true;
  interval_ = 1000;
  // Ticks that reach the main thread after the application began to end do
  // nothing, and the worker ends after its wait; the worker's wait is served
  // by the framework's queue alone.
  worker_ = std::make_unique<TacTimerThread>(
      MainThread(), [this] { FireTimer(); }, [] { TThread::CheckSynchronize(); },
      [](int priority) { ::SetThreadPriority(GetCurrentThread(), priority); }, SystemThreadPriority(threadPriority_),
      [] { return ApplicationTerminating(); });
  UpdateThread();
}

TacThreadedTimer::TacThreadedTimer(TOwned, TComponent* owner, TObject* ownerObject, bool ownTick)
    : TacThreadedTimer(owner) {
  enabled_ = false;
  ownerObject_ = ownerObject;
  if (ownTick) onTimer_ = [this](TObject*) { TimerStep(); };
  UpdateThread();
}

TacThreadedTimer::~TacThreadedTimer() { StopThread(); }

void TacThreadedTimer::StopThread() { worker_.reset(); }

void TacThreadedTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateThread();
}

void TacThreadedTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  UpdateThread();
}

void TacThreadedTimer::SetOnTimer(TNotifyEvent onTimer) {
  onTimer_ = std::move(onTimer);
  UpdateThread();
}

void TacThreadedTimer::SetThreadPriority(TThreadPriority priority) {
  if (priority == threadPriority_) return;
  threadPriority_ = priority;
  if (worker_) worker_->SetPriority(SystemThreadPriority(priority));
  UpdateThread();
}

void TacThreadedTimer::FireTimer() {
  if (onTimer_) onTimer_(this);
}

void TacThreadedTimer::UpdateThread() {
  if (worker_) worker_->Configure(interval_, enabled_ && static_cast<bool>(onTimer_));
}

}  // namespace lv
