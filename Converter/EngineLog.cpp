/*
 * Keeps a process-wide map from thread id to converter, behind one mutex. Each worker registers
 * and unregisters its own thread. The library's log callback looks up the calling thread and hands
 * the formatted line to that thread's converter.
 */
#include "EngineLog.h"

#include <cstdio>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace lv {

namespace {

struct Registry {
  std::mutex lock;
  std::unordered_map<std::thread::id, IConverterLog*> workers;
};

Registry& Workers() {
  // Being a function-local static, the registry is built on first use, whatever the order of
  // static initialisation.
  static Registry registry;
  return registry;
}

constexpr size_t kLineLimit = 1024;  // characters of one log line

}  // namespace

void RegisterConverterThread(IConverterLog* converter) {
  Registry& registry = Workers();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.workers[std::this_thread::get_id()] = converter;
}

void UnregisterConverterThread() {
  Registry& registry = Workers();
  std::lock_guard<std::mutex> guard(registry.lock);
  registry.workers.erase(std::this_thread::get_id());
}

IConverterLog* ConverterOfCurrentThread() {
  Registry& registry = Workers();
  std::lock_guard<std::mutex> guard(registry.lock);
  auto found = registry.workers.find(std::this_thread::get_id());
  return found != registry.workers.end() ? found->second : nullptr;
}

int RegisteredConverterThreads() {
  Registry& registry = Workers();
  std::lock_guard<std::mutex> guard(registry.lock);
  return static_cast<int>(registry.workers.size());
}

void ConverterLogCallback(void*, int level, const char* format, va_list arguments) {
  try {
    IConverterLog* converter = ConverterOfCurrentThread();
    // Lines above the converter's level are dropped before any formatting is done.
    if (converter == nullptr || level > converter->LogLevel()) return;
    char buffer[2048] = {};
    // At most kLineLimit characters plus the terminator are written into the 2048-byte buffer, so
    // longer lines are cut at 1024 characters.
    std::vsnprintf(buffer, kLineLimit + 1, format, arguments);
    converter->LibraryLogLine(level, buffer);
  } catch (...) {
    // A log line must never unwind into the library.
  }
}

}  // namespace lv
