// The main thread of the engine's tests: a call queue that the test itself
// serves, installed on first use and kept for the process. It keeps error
// boxes to itself (quiet) so that tests can look at them.
#pragma once

#include "MainThread.h"

namespace lv::test {

inline CallQueueMainThread& QuietMainThread() {
  static CallQueueMainThread* queue = [] {
    auto* made = new CallQueueMainThread;
    made->SetQuiet(true);
    SetMainThread(made);
    return made;
  }();
  return *queue;
}

}  // namespace lv::test
