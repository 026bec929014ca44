/*
 * Checks the main-thread call queue: a worker thread's Synchronize calls run on the thread that
 * owns the queue, in the order they were made, while that thread serves them inside WaitFor. An
 * exception thrown by a queued call comes back out of the worker's Synchronize, and messages shown
 * in quiet mode are collected for ErrorMessages.
 */
#include "MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

TEST(CallQueueMainThread, WorkerCallsRunOnTheMainThreadInOrderAndPassFailuresBack) {
  lv::CallQueueMainThread mainThread;
  // In quiet mode the shown text is collected and read back through ErrorMessages below.
  mainThread.SetQuiet(true);
  const std::thread::id mainId = std::this_thread::get_id();
  std::string order;
  bool ranOnMain = true;
  // Atomic because the worker sets it and the main thread reads it inside the WaitFor predicate.
  std::atomic<bool> finished = false;
  bool failurePassedBack = false;

  std::thread worker([&] {
    for (char step : std::string("abc"))
      mainThread.Synchronize([&, step] {
        ranOnMain = ranOnMain && std::this_thread::get_id() == mainId;
        order += step;
      });
    try {
      mainThread.Synchronize([] { throw std::runtime_error("handler failed"); });
    } catch (const std::runtime_error&) {
      failurePassedBack = true;
    }
    mainThread.Synchronize([&] { mainThread.ShowErrorMessage("shown"); });
    finished = true;
  });
  // The worker's Synchronize calls block until the main thread serves them here, so joining first
  // would never return.
  EXPECT_TRUE(mainThread.WaitFor([&] { return finished.load(); }, std::chrono::seconds(10)));
  worker.join();

  EXPECT_EQ(order, "abc");
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(failurePassedBack);
  EXPECT_EQ(mainThread.ErrorMessages(), std::vector<std::string>{"shown"});

  // On the main thread itself a call runs at once.
  bool ran = false;
  mainThread.Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
