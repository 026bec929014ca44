// Threads, calls from workers to the main thread, events, timers and the
// framework's hidden utility windows.
//
// Synchronize puts a call in a queue and wakes the main thread; the main
// thread runs the queue in its message loop, in every modal loop (they are
// the same loop), and in TThread::WaitFor, so a worker that synchronises
// while the main thread waits for it does not deadlock.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <string>

#include "Classes.h"

namespace lv {

// The thread that runs the message loop.
DWORD MainThreadID();

// A thread's scheduling priority, from idle to time-critical.
enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
// The system's priority value for it.
int SystemThreadPriority(TThreadPriority priority);

class TThread : public TObject {
public:
  // The thread starts when Start is called: the derived object must be
  // complete before Execute can run.
  TThread();
  // Waits for a running thread after asking it to stop. By then the derived
  // object is already gone while Execute may still use it: a derived class
  // whose Execute can outlive it calls Terminate and WaitFor in its own
  // destructor.
  ~TThread() override;
  LV_CLASS(TThread, TObject)

  void Start();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  // Waits for the end of the thread; the main thread keeps serving
  // Synchronize meanwhile. Returns ReturnValue.
  int WaitFor();
  HANDLE Handle() const { return handle_; }
  DWORD ThreadID() const { return threadId_; }
  bool FreeOnTerminate() const { return freeOnTerminate_; }
  void SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }
  // What Execute threw, or nothing.
  std::exception_ptr FatalException() const { return fatalException_; }
  // Run on the main thread when Execute has returned.
  TNotifyEvent OnTerminate;

  // Runs method on the main thread and waits for it; an exception of method
  // reaches the caller. On the main thread, runs it at once.
  static void Synchronize(TThread* thread, const std::function<void()>& method);
  // Runs the calls waiting for the main thread; true when one ran.
  static bool CheckSynchronize();
  // Signalled while calls wait; the main thread's waits include it.
  static HANDLE SyncEvent();
  // Called when a call is queued, to wake the main thread's message loop.
  static void SetWakeMainThread(std::function<void()> wake);

protected:
  virtual void Execute() = 0;
  void Synchronize(const std::function<void()>& method) { Synchronize(this, method); }
  void SetReturnValue(int value) { returnValue_ = value; }

private:
  static DWORD WINAPI ThreadProc(void* self);

  HANDLE handle_ = nullptr;
  DWORD threadId_ = 0;
  bool started_ = false;
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  bool freeOnTerminate_ = false;
  int returnValue_ = 0;
  std::exception_ptr fatalException_;
};

// A Win32 event, manual or automatic reset.
class TEvent : public TObject {
public:
  explicit TEvent(bool manualReset = true, bool initialState = false);
  ~TEvent() override;
  LV_CLASS(TEvent, TObject)
  enum class TWaitResult { wrSignaled, wrTimeout, wrError };
  TWaitResult WaitFor(DWORD timeoutMs);
  void SetEvent();
  void ResetEvent();
  HANDLE Handle() const { return handle_; }

private:
  HANDLE handle_;
};

// A hidden window of class "TPUtilWindow" whose messages go to procedure.
HWND AllocateHWnd(std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)> procedure);
void DeallocateHWnd(HWND window);

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  LV_CLASS(TTimer, TComponent)
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;

private:
  void UpdateTimer();
  HWND window_ = nullptr;
  bool enabled_ = true;
  unsigned interval_ = 1000;
};

}  // namespace lv
