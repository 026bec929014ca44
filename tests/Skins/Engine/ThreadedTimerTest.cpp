#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

#include "Forms.h"
#include "SkinEngineTestSupport.h"
#include "ThreadedTimer.h"

namespace {

using namespace lv;

using engine_test::PumpUntil;
void RunMessagesFor(DWORD duration) {
  PumpUntil([] { return false; }, duration);
}

class TCountingTimer : public TacThreadedTimer {
public:
  TCountingTimer(TObject* ownerObject, int& steps)
      : TacThreadedTimer(TOwned{}, nullptr, ownerObject, true), steps_(steps) {}
  ~TCountingTimer() override { StopThread(); }

protected:
  void TimerStep() override { ++steps_; }

private:
  int& steps_;
};

TEST(ThreadedTimer, TicksWithAnIntervalAndOnTimerAndStopsWhenDisabled) {
  int ticks = 0;
  TacThreadedTimer timer(nullptr);
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1000u);
  timer.SetInterval(0);
  timer.SetOnTimer([&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  });
  RunMessagesFor(60);
  EXPECT_EQ(ticks, 0);

  timer.SetInterval(12);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, 3000));
  timer.SetEnabled(false);
  RunMessagesFor(30);
  const int stopped = ticks;
  RunMessagesFor(60);
  EXPECT_EQ(ticks, stopped);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= stopped + 2; }, 3000));
}

TEST(ThreadedTimer, DestroyedWhileTickingNoTickRunsAfterIt) {
  int ticks = 0;
  auto timer = std::make_unique<TacThreadedTimer>(nullptr);
  timer->SetOnTimer([&](TObject*) { ++ticks; });
  timer->SetInterval(1);
  Sleep(30);  // a tick now waits for the main thread
  timer.reset();
  const int atEnd = ticks;
  RunMessagesFor(40);
  EXPECT_EQ(ticks, atEnd);

  // Destroyed from its own tick.
  ticks = 0;
  timer = std::make_unique<TacThreadedTimer>(nullptr);
  timer->SetOnTimer([&](TObject*) {
    ++ticks;
    timer.reset();
  });
  timer->SetInterval(5);
  EXPECT_TRUE(PumpUntil([&] { return timer == nullptr; }, 3000));
  RunMessagesFor(40);
  EXPECT_EQ(ticks, 1);
}

TEST(ThreadedTimer, AnOwnedTimerStepsFromItsFirstEnable) {
  int steps = 0;
  TObject owner;
  TCountingTimer timer(&owner, steps);
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.OwnerObject(), &owner);
  timer.SetInterval(12);
  RunMessagesFor(50);
  EXPECT_EQ(steps, 0);
  timer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return steps >= 2; }, 3000));
}

}  // namespace
