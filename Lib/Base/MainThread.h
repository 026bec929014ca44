// What the engine needs of the program's main thread, behind a small
// interface: the Windows program implements it with its message loop; tests
// and command-line tools use CallQueueMainThread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lv {

class IMainThread {
public:
  virtual ~IMainThread() = default;
  // Runs call on the main thread and returns when it has run; runs it at once
  // when called on the main thread. An exception of call reaches the caller.
  virtual void Synchronize(const std::function<void()>& call) = 0;
  // Handles what is waiting for the main thread (window messages, calls).
  virtual void ProcessMessages() = 0;
  // A modal message box captioned "Error" with the error icon; main thread.
  virtual void ShowErrorMessage(const std::string& text) = 0;
};

// The program's main thread. Set once at start-up, before any worker starts.
void SetMainThread(IMainThread* mainThread);
IMainThread& MainThread();

// Shows text as an error message on the main thread, from any thread.
void ShowErrorMessage(const std::string& text);

// A main thread without windows: calls from workers wait in a queue until the
// main thread runs ProcessMessages (or WaitFor, which does). Error messages
// are kept for reading and written to the standard error stream.
class CallQueueMainThread : public IMainThread {
public:
  CallQueueMainThread();
  void Synchronize(const std::function<void()>& call) override;
  void ProcessMessages() override;
  void ShowErrorMessage(const std::string& text) override;

  // Processes calls until done() is true or timeout has passed; the result
  // of done() at the end.
  bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  std::vector<std::string> ErrorMessages() const;
  void SetQuiet(bool quiet) { quiet_ = quiet; }

private:
  struct PendingCall {
    const std::function<void()>* call;
    std::exception_ptr failure;
    bool done = false;
  };
  std::thread::id owner_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<PendingCall*> queue_;
  std::vector<std::string> errors_;
  bool quiet_ = false;
};

}  // namespace lv
