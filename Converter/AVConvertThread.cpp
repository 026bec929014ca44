// The worker of one conversion.
//
// Threads
//   Every Convert starts one worker thread, which frees itself when it ends;
//   nothing joins it. Several converters run side by side, each on its own
//   worker, and share nothing of their own: every decoder, encoder, filter
//   graph, resampler and output file belongs to exactly one conversion. The
//   libraries of today keep their codec contexts independent (their own
//   global state is locked inside them), so no lock is held around library
//   calls and parallel conversions really run in parallel. Codecs may start
//   threads of their own (ThreadCount); those log lines are not routed to any
//   converter, since their threads are not registered.
//
// The main thread
//   The worker reaches the main thread only through MainThread().Synchronize,
//   and always synchronously: log lines, progress, error boxes and the last
//   event (OnComplete, OnStopped or OnFailed). Library log lines are gathered
//   while the library runs and handed over between library calls (see
//   TAVConverter::LibraryLogLine): so the main thread may call the libraries
//   (a probe, a preview) while a worker waits for it.
//
// Ownership
//   The converter owns its options, lists and option templates; the main
//   thread leaves them alone while a worker runs (the worker writes the input's
//   frame rate, aspect and pixel format into the options, and the two atomic
//   byte counters). The run's tables (TConversion) belong to the worker and
//   live on its stack. The converter's figures that the main thread reads
//   (progress, times, sizes, bit rate, state) are atomics written by the
//   worker; a reader may see the previous report's values.
//
// Locks
//   - TAVConverter::pauseLock_: state changes by Pause/Resume/Stop and the
//     worker's wait while paused (a condition variable: a paused conversion
//     sleeps).
//   The end of a worker is one atomic store (TAVConverter::WorkerFinished),
//   its last touch of the converter, which may be destroyed right after.
//   - TAVConverter::logLock_: the gathered log lines and the last error.
//   - the log routing registry's own lock (EngineLog.cpp).
//   None of them is held while another is taken or while a call into the main
//   thread is waiting.
#include <exception>
#include <string>
#include <thread>

#include "AVConversion.h"
#include "MainThread.h"
#include "ThreadName.h"

namespace lv {

void TAVConvertThread::Start(TAVConverter* converter) {
  // Nothing joins the worker: it ends by itself. The converter outlives it
  // (its destructor waits), and it touches the converter no more after
  // WorkerFinished.
  std::thread([converter] { Execute(converter); }).detach();
}

void TAVConvertThread::Execute(TAVConverter* converter) {
  // For debuggers: which conversion this thread works on. The lists are not
  // changed while the worker runs.
  try {
    if (!converter->inputFiles_.Empty()) SetCurrentThreadName("Converting " + converter->inputFiles_[0]);
  } catch (...) {
    // A name is only a help.
  }
  {
    ConverterThreadRegistration registration(converter);
    RunConversion(converter);
  }
  // Last touch of the converter: its owner may destroy it from now on.
  converter->WorkerFinished();
}

// Every way out of here raises exactly one last event: OnFailed, OnStopped or
// OnComplete. Nothing may leave the thread.
void TAVConvertThread::RunConversion(TAVConverter* converter) {
  std::string failure;
  std::string detail;
  bool stopped = false;
  try {
    TConversion conversion(*converter);
    bool failed = false;
    try {
      if (converter->inputFiles_.Empty()) throw EAVError("No input file");
      if (converter->outputFiles_.Empty()) throw EAVError("No output file");
      conversion.Prepare();
      conversion.Transcode();
      // A damaged input ends like any input, so that what could be read is
      // written completely; the task is still told that it failed.
      failure = conversion.ReadFailure();
    } catch (const std::exception& error) {
      failure = error.what();
      detail = conversion.Detail();
      failed = true;
    } catch (...) {
      failure = "Unexpected error";
      failed = true;
    }
    // A Stop before anything was written ends the conversion as stopped,
    // whatever the interrupted step reported.
    if (failed && converter->StopRequested() && !conversion.HeadersWritten()) {
      failure.clear();
      detail.clear();
    }
    try {
      conversion.Close(failed);
    } catch (const std::exception& error) {
      if (failure.empty() && !conversion.Stopped()) {
        failure = error.what();
        detail = conversion.Detail();
      }
    }
    stopped = conversion.Stopped() || (failed && failure.empty());
  } catch (const std::exception& error) {
    if (failure.empty()) failure = error.what();
  } catch (...) {
    if (failure.empty()) failure = "Unexpected error";
  }
  converter->state_.store(csNone);
  try {
    if (!failure.empty()) {
      {
        std::lock_guard<std::mutex> guard(converter->logLock_);
        converter->errorMessage_ = failure;
        if (converter->lastErrorMessage_.empty()) converter->lastErrorMessage_ = detail;
      }
      converter->OnMainThread([converter, &failure] {
        converter->DoLog(AV_LOG_ERROR, failure);
        converter->ShowConvertError();
        converter->DoFailed(failure);
      });
    } else if (stopped) {
      converter->OnMainThread([converter] { converter->DoStopped(); });
    } else {
      converter->OnMainThread([converter] { converter->DoComplete(); });
    }
  } catch (...) {
    // The last event could not be handed over (the main thread refused the
    // call): there is nobody left to tell.
  }
}

}  // namespace lv
