/*
 * Keeps one process-wide main-thread object behind a global pointer, and provides a windowless one
 * where calls from other threads wait in a queue. Synchronize from another thread queues a record
 * that lives on the caller's stack. It then blocks until ProcessMessages, run by the owning
 * thread, has run the call and marked it done under the lock.
 */
#include "MainThread.h"

#include <cstdio>
#include <stdexcept>

namespace lv {

namespace {
IMainThread* g_mainThread = nullptr;
}

void SetMainThread(IMainThread* mainThread) { g_mainThread = mainThread; }

IMainThread& MainThread() {
  if (g_mainThread == nullptr) throw std::logic_error("the main thread has not been set");
  return *g_mainThread;
}

void ShowErrorMessage(const std::string& text) {
  // The lambda holds text by reference, which is sound because Synchronize returns only after the
  // call has run.
  MainThread().Synchronize([&text] { MainThread().ShowErrorMessage(text); });
}

CallQueueMainThread::CallQueueMainThread() : owner_(std::this_thread::get_id()) {}

void CallQueueMainThread::Synchronize(const std::function<void()>& call) {
  if (std::this_thread::get_id() == owner_) {
    call();
    return;
  }
  PendingCall pending{&call, nullptr};
  std::unique_lock<std::mutex> guard(lock_);
  queue_.push_back(&pending);
  changed_.notify_all();
  changed_.wait(guard, [&pending] { return pending.done; });
  if (pending.failure) std::rethrow_exception(pending.failure);
}

void CallQueueMainThread::ProcessMessages() {
  std::unique_lock<std::mutex> guard(lock_);
  while (!queue_.empty()) {
    PendingCall* pending = queue_.front();
    queue_.pop_front();
    // The lock is released while the call runs, so the call itself can take the lock, for example
    // to record an error.
    guard.unlock();
    try {
      (*pending->call)();
    } catch (...) {
      pending->failure = std::current_exception();
    }
    guard.lock();
    // This is set under the lock only after the call has finished, so the waiting thread cannot
    // return and free its record before then.
    pending->done = true;
    changed_.notify_all();
  }
}

void CallQueueMainThread::ShowErrorMessage(const std::string& text) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    errors_.push_back(text);
  }
  if (!quiet_) std::fprintf(stderr, "Error: %s\n", text.c_str());
}

bool CallQueueMainThread::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    ProcessMessages();
    if (done()) return true;
    std::unique_lock<std::mutex> guard(lock_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Waits at most 5 ms for a new call, so done() is checked again at least that often.
    changed_.wait_for(guard, std::chrono::milliseconds(5), [this] { return !queue_.empty(); });
  }
}

std::vector<std::string> CallQueueMainThread::ErrorMessages() const {
  std::lock_guard<std::mutex> guard(lock_);
  return errors_;
}

}  // namespace lv
