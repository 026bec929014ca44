/*
 * Lets worker threads run code on the main thread, and wraps Win32 threads, events, hidden utility
 * windows and window timers. One process-wide queue holds pointers to SyncCall records on workers'
 * stacks. Synchronize adds a record, signals the main thread and sleeps until CheckSynchronize,
 * running on the main thread, has run the call and marked it done. A TThread is created suspended,
 * and ThreadProc starts only when Start or the destructor resumes it. AllocateHWnd keeps a heap
 * procedure in each window's extra bytes, which UtilWndProc calls and DeallocateHWnd frees.
 */
#include "Threads.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "Forms.h"

namespace lv {

namespace {

// Set during this module's static initialisation, so the main thread is the thread that runs that
// initialisation.
const DWORD g_mainThreadId = GetCurrentThreadId();

// One call of a worker waiting for the main thread.
struct SyncCall {
  const std::function<void()>* method;
  std::exception_ptr failure;
  bool done = false;
};

struct SyncQueue {
  std::mutex lock;
  std::condition_variable doneChanged;
  std::deque<SyncCall*> calls;
  // Manual reset: it stays signalled until CheckSynchronize resets it, so a wait on it in WaitFor
  // keeps waking while calls are pending.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::function<void()> wake;
};

SyncQueue& Queue() {
  static SyncQueue* queue = new SyncQueue;  // lives to the end of the process: workers may outlive statics
  return *queue;
}

}  // namespace

DWORD MainThreadID() { return g_mainThreadId; }

int SystemThreadPriority(TThreadPriority priority) {
  switch (priority) {
    case TThreadPriority::tpIdle: return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest: return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower: return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal: return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher: return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest: return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical: return THREAD_PRIORITY_TIME_CRITICAL;
  }
  return THREAD_PRIORITY_NORMAL;
}

HANDLE TThread::SyncEvent() { return Queue().event; }

void TThread::SetWakeMainThread(std::function<void()> wake) {
  std::lock_guard<std::mutex> guard(Queue().lock);
  Queue().wake = std::move(wake);
}

void TThread::Synchronize(TThread*, const std::function<void()>& method) {
  if (GetCurrentThreadId() == g_mainThreadId) {
    method();
    return;
  }
  SyncQueue& queue = Queue();
  // The record lives on this worker's stack; the main thread writes done and failure through the
  // pointer before this call returns.
  SyncCall call{&method, nullptr};
  std::unique_lock<std::mutex> guard(queue.lock);
  // The call is queued and the event set under the lock, which pairs with the reset under the same
  // lock in CheckSynchronize, so a queued call is never left without a signal.
  queue.calls.push_back(&call);
  ::SetEvent(queue.event);
  // The hook runs with the queue's lock held, so it must not take that lock itself.
  if (queue.wake) queue.wake();
  // The wait drops the lock while asleep; the predicate ignores wakeups meant for other workers'
  // calls.
  queue.doneChanged.wait(guard, [&call] { return call.done; });
  if (call.failure) std::rethrow_exception(call.failure);
}

bool TThread::CheckSynchronize() {
  if (GetCurrentThreadId() != g_mainThreadId) return false;
  SyncQueue& queue = Queue();
  // The event is reset under the lock before draining, so a call queued while the loop runs sets
  // it again and is not lost after this loop ends.
  std::unique_lock<std::mutex> guard(queue.lock);
  ::ResetEvent(queue.event);
  bool ran = false;
  while (!queue.calls.empty()) {
    SyncCall* call = queue.calls.front();
    queue.calls.pop_front();
    // Unlocked while method runs, so other workers can queue calls and method itself can block or
    // synchronise without holding the lock.
    guard.unlock();
    try {
      (*call->method)();
    } catch (...) {
      call->failure = std::current_exception();
    }
    guard.lock();
    call->done = true;
    ran = true;
    // notify_all because several workers may be waiting; each checks only its own done flag.
    queue.doneChanged.notify_all();
  }
  return ran;
}

TThread::TThread() {
  // Suspended so Execute, pure virtual here, cannot run before the derived constructor has
  // finished.
  handle_ = CreateThread(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &threadId_);
  if (handle_ == nullptr) throw std::runtime_error("Cannot start a thread");
}

TThread::~TThread() {
  if (started_ && !finished_ && GetCurrentThreadId() != threadId_) {
    Terminate();
    WaitFor();
  } else if (!started_) {
    // A thread never started ends without running Execute.
    terminated_ = true;
    // started_ stops a later resume; with terminated_ set, ThreadProc skips both Execute and
    // OnTerminate.
    started_ = true;
    ResumeThread(handle_);
    WaitForSingleObject(handle_, INFINITE);
  }
  CloseHandle(handle_);
}

void TThread::Start() {
  if (started_) return;
  started_ = true;
  ResumeThread(handle_);
}

DWORD WINAPI TThread::ThreadProc(void* self) {
  auto* thread = static_cast<TThread*>(self);
  if (!thread->terminated_) {
    try {
      thread->Execute();
    } catch (...) {
      // Kept for FatalException instead of leaving the thread procedure.
      thread->fatalException_ = std::current_exception();
    }
    if (thread->OnTerminate) {
      try {
        // Failures of the handler are dropped so the thread still reaches its exit.
        Synchronize(thread, [thread] { thread->OnTerminate(thread); });
      } catch (...) {
      }
    }
  }
  // Read before the object may be deleted below.
  const int result = thread->returnValue_;
  const bool freeIt = thread->freeOnTerminate_;
  thread->finished_ = true;
  if (freeIt) delete thread;
  return static_cast<DWORD>(result);
}

int TThread::WaitFor() {
  if (GetCurrentThreadId() == threadId_) throw std::logic_error("A thread cannot wait for itself");
  if (GetCurrentThreadId() == g_mainThreadId) {
    HANDLE handles[2] = {handle_, SyncEvent()};
    for (;;) {
      // Index 2, one past the two handles, means a message sent from another thread has arrived.
      DWORD woken = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
      if (woken == WAIT_OBJECT_0) break;
      if (woken == WAIT_OBJECT_0 + 1) {
        CheckSynchronize();
      } else if (woken == WAIT_OBJECT_0 + 2) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // delivers sent messages
      } else {
        break;
      }
    }
    CheckSynchronize();
  } else {
    WaitForSingleObject(handle_, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeThread(handle_, &code);
  return static_cast<int>(code);
}

// ---- TEvent

TEvent::TEvent(bool manualReset, bool initialState)
    : handle_(CreateEventW(nullptr, manualReset, initialState, nullptr)) {}
TEvent::~TEvent() { CloseHandle(handle_); }
TEvent::TWaitResult TEvent::WaitFor(DWORD timeoutMs) {
  switch (WaitForSingleObject(handle_, timeoutMs)) {
    case WAIT_OBJECT_0: return TWaitResult::wrSignaled;
    case WAIT_TIMEOUT: return TWaitResult::wrTimeout;
    default: return TWaitResult::wrError;
  }
}
void TEvent::SetEvent() { ::SetEvent(handle_); }
void TEvent::ResetEvent() { ::ResetEvent(handle_); }

// ---- Utility windows

namespace {

using UtilProcedure = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
constexpr wchar_t kUtilClass[] = L"TPUtilWindow";

// The procedure lives in the window's own extra bytes: read for every
// message, where a window property would be a round trip to the window
// manager each time (an owner-drawn menu sends its owner two per item).
UtilProcedure* ProcedureOf(HWND window) { return reinterpret_cast<UtilProcedure*>(GetWindowLongPtrW(window, 0)); }

// Messages that arrive before SetWindowLongPtrW stores the procedure, such as those sent during
// CreateWindowExW, or after DeallocateHWnd clears it, find zero and get default handling.
LRESULT CALLBACK UtilWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* procedure = ProcedureOf(window);
  if (procedure == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
  try {
    return (*procedure)(msg, wParam, lParam);
  } catch (...) {
    // An exception must not unwind through the system's dispatch; it is reported, and the message
    // answers 0.
    if (Application != nullptr) Application->HandleException(nullptr);
    return 0;
  }
}

}  // namespace

HWND AllocateHWnd(std::function<LRESULT(UINT, WPARAM, LPARAM)> procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (GetClassInfoExW(instance, kUtilClass, &windowClass) == 0) {
    windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = UtilWndProc;
    windowClass.cbWndExtra = sizeof(UtilProcedure*);
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kUtilClass;
    RegisterClassExW(&windowClass);
  }
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kUtilClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
  if (window == nullptr) throw std::runtime_error("Cannot make a utility window");
  auto* stored = new UtilProcedure(std::move(procedure));
  // An empty procedure becomes default handling, so UtilWndProc never calls an empty function.
  if (!*stored) *stored = [window](UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(window, m, w, l); };
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(stored));
  return window;
}

void DeallocateHWnd(HWND window) {
  if (window == nullptr) return;
  auto* procedure = ProcedureOf(window);
  // Cleared first so messages sent during DestroyWindow no longer reach the procedure freed below.
  SetWindowLongPtrW(window, 0, 0);
  DestroyWindow(window);
  delete procedure;
}

// ---- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  window_ = AllocateHWnd([this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == WM_TIMER) {
      // A WM_TIMER already queued when the timer was disabled is dropped here.
      if (enabled_ && OnTimer) OnTimer(this);
      return 0;
    }
    return DefWindowProcW(window_, msg, wParam, lParam);
  });
  UpdateTimer();
}

TTimer::~TTimer() {
  KillTimer(window_, 1);
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool value) {
  enabled_ = value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned ms) {
  interval_ = ms;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  KillTimer(window_, 1);
  // KillTimer first restarts the count on each change; an interval of 0 leaves the timer off.
  if (enabled_ && interval_ > 0) SetTimer(window_, 1, interval_, nullptr);
}

}  // namespace lv
