#include "AVConverter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "MainThread.h"
#include "avlib.h"
#include "ffmpeg.h"

namespace lv {

TAVConverter::TAVConverter() { LoadAVLibraries(); }

TAVConverter::~TAVConverter() {
  if (running_.load()) {
    // The owner is going away (perhaps half destroyed already): the worker's
    // remaining calls, its last event among them, reach no handler of it.
    OnLog = nullptr;
    OnProgress = nullptr;
    OnComplete = nullptr;
    OnStopped = nullptr;
    OnFailed = nullptr;
    Stop();
    // The worker may be waiting in a call into the main thread (a log line,
    // its last event): keep running those until it has ended.
    while (running_.load()) {
      try {
        MainThread().ProcessMessages();
      } catch (...) {
        // An event handler's failure must not stop the wait.
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  FreeOptionTemplates();
}

void TAVConverter::Convert() {
  if (running_.load()) return;
  {
    std::lock_guard<std::mutex> guard(logLock_);
    errorMessage_.clear();
    lastErrorMessage_.clear();
    pendingLog_.clear();
  }
  stopRequested_.store(false);
  pauseRequested_.store(false);
  state_.store(csNone);
  convertedDuration_.store(0);
  bitrate_.store(0);
  timerStart_.store(0);
  lastTime_.store(0);
  usedTime_.store(0);
  targetFileSize_.store(0);
  sourceFileSize_.store(0);
  targetWritten_.store(false);
  running_.store(true);
  try {
    TAVConvertThread::Start(this);
  } catch (...) {
    // No worker: nothing would ever end the run.
    running_.store(false);
    throw;
  }
}

void TAVConverter::Pause() {
  std::lock_guard<std::mutex> guard(pauseLock_);
  TAVConvertState expected = csRunning;
  if (state_.compare_exchange_strong(expected, csPaused)) return;
  // While the worker still prepares, the pause is honoured as soon as the
  // transcoding stage begins.
  if (running_.load() && expected == csNone) pauseRequested_.store(true);
}

void TAVConverter::Resume() {
  {
    std::lock_guard<std::mutex> guard(pauseLock_);
    pauseRequested_.store(false);
    TAVConvertState expected = csPaused;
    state_.compare_exchange_strong(expected, csRunning);
  }
  pauseChanged_.notify_all();
}

void TAVConverter::Stop() {
  {
    std::lock_guard<std::mutex> guard(pauseLock_);
    // A Stop while the worker still prepares is remembered and honoured as
    // soon as the transcoding stage begins.
    if (running_.load()) stopRequested_.store(true);
    const TAVConvertState state = state_.load();
    if (state == csRunning || state == csPaused) state_.store(csStopped);
  }
  pauseChanged_.notify_all();
}

bool TAVConverter::WaitWhilePaused() {
  std::unique_lock<std::mutex> guard(pauseLock_);
  if (state_.load() == csPaused) {
    const int64_t since = AV.av_gettime();
    pauseChanged_.wait(guard, [this] { return state_.load() != csPaused; });
    pausedTime_ += AV.av_gettime() - since;
  }
  return state_.load() != csStopped && !stopRequested_.load();
}

// The worker's very last touch of the converter: from here on its owner may
// destroy it, so nothing (not even a lock or a condition variable of the
// converter) may be used after this store.
void TAVConverter::WorkerFinished() { running_.store(false); }

int TAVConverter::GetProgress() const {
  const int64_t start = options_.StartTime();
  const int64_t recording = options_.RecordingTime();
  const double duration = Duration();
  const double converted = ConvertedDuration();
  double percent = 0;
  if (start > 0 || duration * 1e6 > static_cast<double>(recording)) {
    const double inputLength = std::nearbyint(duration * 1e6);
    const double window = std::min(static_cast<double>(recording), inputLength - static_cast<double>(start));
    // A start at or beyond the end of the input leaves nothing to measure.
    if (window <= 0) return 0;
    percent = converted * 100 * 1e6 / window;
  } else if (duration > 0) {
    percent = converted / duration * 100;
  }
  return static_cast<int>(std::clamp(std::nearbyint(percent), 0.0, 100.0));
}

int64_t TAVConverter::GetUsedTime() const {
  const int64_t used = usedTime_.load() / 1000000;
  return used > 0 ? used : 0;
}

int64_t TAVConverter::GetLeftTime() const {
  const int progress = GetProgress();
  if (progress <= 0) return kUnknownLeftTime;
  return GetUsedTime() * (100 - progress) / progress;
}

std::string TAVConverter::ErrorMessage() const {
  std::lock_guard<std::mutex> guard(logLock_);
  return errorMessage_;
}

std::string TAVConverter::LastErrorMessage() const {
  std::lock_guard<std::mutex> guard(logLock_);
  return lastErrorMessage_;
}

// Library lines arrive inside library calls, sometimes while the library
// holds a lock of its own; waiting for the main thread there could deadlock
// with a main thread that calls the library. So lines are gathered here and
// handed over by FlushLog between the worker's library calls, before any
// other call of the worker reaches the main thread.
void TAVConverter::LibraryLogLine(int level, const std::string& line) {
  std::lock_guard<std::mutex> guard(logLock_);
  lastErrorMessage_ = line;
  pendingLog_.emplace_back(level, line);
  if (level <= AV_LOG_ERROR) ++errorLines_;
}

void TAVConverter::FlushLog() {
  std::vector<std::pair<int, std::string>> lines;
  {
    std::lock_guard<std::mutex> guard(logLock_);
    if (pendingLog_.empty()) return;
    lines.swap(pendingLog_);
  }
  MainThread().Synchronize([this, &lines] {
    for (const auto& [level, text] : lines) {
      try {
        DoLog(level, text);
      } catch (const std::exception& error) {
        MainThread().ShowErrorMessage(error.what());
      }
    }
  });
}

void TAVConverter::OnMainThread(const std::function<void()>& call) {
  FlushLog();
  MainThread().Synchronize([&call] {
    try {
      call();
    } catch (const std::exception& error) {
      MainThread().ShowErrorMessage(error.what());
    }
  });
}

void TAVConverter::DoLog(int level, const std::string& text) {
  if (OnLog) OnLog(*this, level, text);
}

void TAVConverter::DoStopped() {
  if (OnStopped) OnStopped(*this);
}

void TAVConverter::DoComplete() {
  try {
    // What the last reports left waiting (a repaint, a posted message) is
    // handled before the owner hears of the end.
    MainThread().ProcessMessages();
    if (OnComplete) OnComplete(*this);
  } catch (...) {
    // The completion handler's failures are not the conversion's.
  }
}

void TAVConverter::DoFailed(const std::string& message) {
  if (OnFailed) OnFailed(*this, message);
}

void TAVConverter::DoWriting(const std::vector<std::string>& names) {
  if (OnWriting) OnWriting(*this, names);
}

void TAVConverter::ShowConvertError() {
  std::string text;
  {
    std::lock_guard<std::mutex> guard(logLock_);
    text = errorMessage_ + ":" + lastErrorMessage_;
  }
  MainThread().ShowErrorMessage(text);
}

}  // namespace lv
