// The main thread of a benchmark program: a call queue that the program
// serves while it waits for its conversions. Installed on first use, before
// any worker runs (workers read it).
#pragma once

#include "MainThread.h"

namespace lv::bench {

inline lv::CallQueueMainThread& Queue() {
  static lv::CallQueueMainThread& queue = []() -> lv::CallQueueMainThread& {
    static lv::CallQueueMainThread made;
    lv::SetMainThread(&made);
    return made;
  }();
  return queue;
}

}  // namespace lv::bench
