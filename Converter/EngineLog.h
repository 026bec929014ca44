// Routing the media libraries' log lines to the conversion they belong to.
//
// The libraries have one process-wide log callback and do not say which
// conversion a line comes from. Every conversion worker registers itself under
// its thread; the callback looks the calling thread up and hands the line to
// that conversion. Lines from other threads (the main thread, the codecs' own
// threads, preview threads) are dropped.
#pragma once

#include <cstdarg>
#include <string>

namespace lv {

class IConverterLog {
public:
  virtual ~IConverterLog() = default;
  // Highest library level passed on (24: warnings, errors, fatal messages).
  virtual int LogLevel() const = 0;
  // One formatted line, with the library's own line break; called on the
  // worker thread that logged it.
  virtual void LibraryLogLine(int level, const std::string& line) = 0;
};

// Registers the calling thread as a worker of converter (replacing any
// earlier registration of the same thread).
void RegisterConverterThread(IConverterLog* converter);
// Removes the calling thread's registration, if any.
void UnregisterConverterThread();
// The converter the calling thread works for, or nullptr.
IConverterLog* ConverterOfCurrentThread();
// Number of registered workers.
int RegisteredConverterThreads();

// The engine's library log callback (installed by LoadAVLibraries); format
// and arguments are the library's printf-style line.
__attribute__((format(printf, 3, 0))) void ConverterLogCallback(void* context, int level, const char* format,
                                                                 va_list arguments);

// Registers the calling thread for as long as it lives in scope.
class ConverterThreadRegistration {
public:
  explicit ConverterThreadRegistration(IConverterLog* converter) { RegisterConverterThread(converter); }
  ~ConverterThreadRegistration() { UnregisterConverterThread(); }
  ConverterThreadRegistration(const ConverterThreadRegistration&) = delete;
  ConverterThreadRegistration& operator=(const ConverterThreadRegistration&) = delete;
};

}  // namespace lv
