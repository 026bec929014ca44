// The clock of the animation tests: it moves only when an animation sleeps
// on it, and keeps each time it was slept until.
#pragma once

#include <chrono>
#include <vector>

#include "AnimationGeometry.h"

namespace engine_test {

class TSteppedClock : public lv::IAnimationClock {
public:
  explicit TSteppedClock(std::chrono::milliseconds start = std::chrono::milliseconds{5000}) : now(start) {}
  std::chrono::milliseconds Now() override { return now; }
  void SleepUntil(std::chrono::milliseconds when) override {
    sleeps.push_back(when);
    if (when > now) now = when;
  }
  std::chrono::milliseconds now;
  std::vector<std::chrono::milliseconds> sleeps;
};

}  // namespace engine_test
