#include "ThreadName.h"

#include <pthread.h>

namespace lv {

namespace {

// Linux keeps 16 bytes with the terminating zero.
constexpr size_t kMaxNameBytes = 15;

}  // namespace

void SetCurrentThreadName(const std::string& name) {
  std::string cut = name.substr(0, kMaxNameBytes);
  // Do not leave half of a UTF-8 sequence at the end.
  if (cut.size() < name.size()) {
    size_t end = cut.size();
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    cut.resize(end);
  }
  pthread_setname_np(pthread_self(), cut.c_str());
}

std::string CurrentThreadName() {
  char name[kMaxNameBytes + 1] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return "";
  return name;
}

}  // namespace lv
