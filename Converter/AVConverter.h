// The conversion engine's public face: one converter turns one list of input
// files into one list of output files with one option set, on a worker thread
// of its own (AVConvertThread.cpp), and tells its owner how it goes through
// events that run on the main thread.
//
// Calling order: fill InputFiles, OutputFiles and ConvertOptions, call
// Convert, then at will Pause, Resume and Stop. OnWriting tells, before
// anything is written, which temporary files the conversion writes beside
// its targets (each takes its target's place at the end, or is removed),
// so that an owner can find such a file that a run cut short by a crash or a
// kill left behind. Events arrive until exactly
// one of OnComplete (the conversion ended by itself), OnStopped (a Stop was
// honoured; the output is complete but shorter) or OnFailed (the conversion
// could not be prepared or failed while transcoding; the message is also
// shown in an "Error" box and passed to OnLog). Running() turns false after
// that last event.
//
// Everything here is called on the main thread; the getters may be called at
// any time, and while a worker runs they show the values of its last report.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AVConvertOptions.h"
#include "EngineLog.h"
#include "Strings.h"

struct AVDictionary;

namespace lv {

enum TAVConvertState : uint8_t { csNone, csRunning, csStopped, csPaused };

class TAVConverter;
class TConversion;

// The worker of one conversion (AVConvertThread.cpp).
class TAVConvertThread {
public:
  static void Start(TAVConverter* converter);

private:
  static void Execute(TAVConverter* converter);
  static void RunConversion(TAVConverter* converter);
};

using TAVLogEvent = std::function<void(TAVConverter& sender, int level, const std::string& text)>;
using TAVProgressEvent = std::function<void(TAVConverter& sender)>;
using TAVNotifyEvent = std::function<void(TAVConverter& sender)>;
using TAVFailedEvent = std::function<void(TAVConverter& sender, const std::string& message)>;
using TAVFilesEvent = std::function<void(TAVConverter& sender, const std::vector<std::string>& names)>;

class TAVConverter : public IConverterLog {
public:
  // Left time while nothing can be estimated yet: 99:99:99 written as one number.
  static constexpr int64_t kUnknownLeftTime = 362439;
  static constexpr int kDefaultLogLevel = 24;
  // Progress reports reach OnProgress at most this often (the last one always).
  static constexpr int kDefaultProgressIntervalMs = 100;

  // Loads the media libraries (EAVError "Can not load %s" when one is missing).
  TAVConverter();
  // Stops a running conversion and waits for its worker, running the calls it
  // makes into the main thread meanwhile; none of them reaches an event
  // handler any more, not even the last event.
  ~TAVConverter() override;
  TAVConverter(const TAVConverter&) = delete;
  TAVConverter& operator=(const TAVConverter&) = delete;

  TAVConvertOptions& ConvertOptions() { return options_; }
  const TAVConvertOptions& ConvertOptions() const { return options_; }
  void SetConvertOptions(const TAVConvertOptions& value) { options_.Assign(value); }
  TStrings& InputFiles() { return inputFiles_; }
  const TStrings& InputFiles() const { return inputFiles_; }
  void SetInputFiles(const TStrings& value) { inputFiles_.Assign(value); }
  TStrings& OutputFiles() { return outputFiles_; }
  const TStrings& OutputFiles() const { return outputFiles_; }
  void SetOutputFiles(const TStrings& value) { outputFiles_.Assign(value); }

  TAVLogEvent OnLog;
  TAVProgressEvent OnProgress;
  TAVNotifyEvent OnComplete;
  TAVNotifyEvent OnStopped;
  TAVFailedEvent OnFailed;
  // The targets are open; names are the temporary files written beside them
  // (raised only when there is any).
  TAVFilesEvent OnWriting;

  // Starts a worker for the lists and options as they are now. Ignored while
  // a worker of this converter still runs.
  void Convert();
  // Also while the worker still prepares: the conversion then waits as soon
  // as the transcoding stage begins.
  void Pause();
  void Resume();
  // Honoured at the next step of the worker, also while it still prepares.
  void Stop();
  // A worker of this converter runs (from Convert until after its last event).
  bool Running() const { return running_.load(); }

  TAVConvertState State() const { return state_.load(); }

  // Percent of the input converted so far.
  int Progress() const { return GetProgress(); }
  int GetProgress() const;
  // Seconds spent converting between the start of transcoding and the last
  // progress report (time spent paused does not count).
  int64_t GetUsedTime() const;
  // Seconds still to go, estimated from the progress so far.
  int64_t GetLeftTime() const;

  double Duration() const { return duration_.load(); }
  void SetDuration(double value) { duration_.store(value); }
  double ConvertedDuration() const { return convertedDuration_.load(); }
  void SetConvertedDuration(double value) { convertedDuration_.store(value); }
  double Bitrate() const { return bitrate_.load(); }
  void SetBitrate(double value) { bitrate_.store(value); }
  int64_t StartTime() const { return timerStart_.load(); }
  int64_t LastTime() const { return lastTime_.load(); }
  int64_t TargetFileSize() const { return targetFileSize_.load(); }
  int64_t SourceFileSize() const { return sourceFileSize_.load(); }
  // Once the last conversion has ended: a target's name holds what it wrote
  // (complete, or cut short by a failure or a Stop). False when every target
  // was left as it was before the conversion.
  bool TargetWritten() const { return targetWritten_.load(); }

  // The message of the failure that ended the last conversion ("" when none).
  std::string ErrorMessage() const;
  // The last library line of level LogLevel or lower.
  std::string LastErrorMessage() const;

  // Milliseconds between two OnProgress calls; 0 reports after every packet.
  int ProgressInterval() const { return progressIntervalMs_.load(); }
  void SetProgressInterval(int milliseconds) { progressIntervalMs_.store(milliseconds); }

  // IConverterLog: called on the worker (through the libraries' log callback).
  int LogLevel() const override { return kDefaultLogLevel; }
  void LibraryLogLine(int level, const std::string& line) override;

protected:
  // Main thread. Each raises its event when assigned.
  virtual void DoLog(int level, const std::string& text);
  virtual void DoStopped();
  virtual void DoComplete();
  virtual void DoFailed(const std::string& message);
  virtual void DoWriting(const std::vector<std::string>& names);
  // Main thread: the "Error" box "%s:%s" (failure, last library line).
  virtual void ShowConvertError();

private:
  friend class TConversion;
  friend class TAVConvertThread;

  // ---- worker side -----------------------------------------------------------
  // Hands the log lines gathered on the worker to the main thread (OnLog).
  void FlushLog();
  // Runs call on the main thread; an exception it raises is shown there as an
  // error box and goes no further.
  void OnMainThread(const std::function<void()>& call);
  void WorkerFinished();
  // Blocks while paused; false once stopped.
  bool WaitWhilePaused();
  bool StopRequested() const { return stopRequested_.load(); }

  // Library option routing (AVSetup.cpp): the option templates below keep
  // what was set for the converter's later conversions too.
  int SetOption(const std::string& name, const std::string& value);
  int SetTodaysOption(const std::string& name, const std::string& value);
  // A log line of the worker, handed over with the library's lines.
  void QueueLog(int level, const std::string& text);
  void SetContextOptions(AVDictionary** target, int templateIndex, int flags) const;
  void FreeOptionTemplates();

  TAVConvertOptions options_;
  TStrings inputFiles_;
  TStrings outputFiles_;
  TStrings optNames_;

  // Templates: codec options per media type (0 video .. 4 attachment), then
  // the format and the scaler options, then the options of one encoder or
  // muxer only (libx264's "partitions", the MPEG-PS muxer's "muxrate"),
  // which the contexts that have them take when they are opened.
  static constexpr int kFormatTemplate = 5;
  static constexpr int kScalerTemplate = 6;
  static constexpr int kPrivateTemplate = 7;
  AVDictionary* templates_[8] = {};
  // The forced output format stays in force for later conversions.
  const void* forcedOutputFormat_ = nullptr;
  const void* forcedInputFormat_ = nullptr;

  std::atomic<TAVConvertState> state_{csNone};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> pauseRequested_{false};  // a Pause while the worker prepared
  std::mutex pauseLock_;
  std::condition_variable pauseChanged_;

  std::atomic<double> duration_{0};
  std::atomic<double> convertedDuration_{0};
  std::atomic<double> bitrate_{0};
  std::atomic<int64_t> timerStart_{0};
  std::atomic<int64_t> lastTime_{0};
  // Microseconds spent converting up to the last report, and (worker only)
  // those spent paused since transcoding began.
  std::atomic<int64_t> usedTime_{0};
  int64_t pausedTime_ = 0;
  std::atomic<int64_t> targetFileSize_{0};
  std::atomic<int64_t> sourceFileSize_{0};
  std::atomic<bool> targetWritten_{false};
  std::atomic<int> progressIntervalMs_{kDefaultProgressIntervalMs};

  mutable std::mutex logLock_;
  std::string errorMessage_;
  std::string lastErrorMessage_;
  std::vector<std::pair<int, std::string>> pendingLog_;
  std::atomic<int> errorLines_{0};  // lines of error level or worse so far
};

}  // namespace lv
