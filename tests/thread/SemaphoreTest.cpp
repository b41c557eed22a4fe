#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

using Orvan::Core::Semaphore;

TEST(Semaphore, CountOfTwoLetsTwoWaitsThroughThenBlocksUntilAPost) {
  Semaphore semaphore(2);
  EXPECT_TRUE(semaphore.wait(true));
  EXPECT_TRUE(semaphore.wait(false));
  EXPECT_FALSE(semaphore.wait(false));

  bool passed = false;
  std::thread waiter([&] { passed = semaphore.wait(true); });
  semaphore.post();
  waiter.join();  // hangs, failing through the time-out, if the post did not wake it
  EXPECT_TRUE(passed);
  EXPECT_FALSE(semaphore.wait(false));
}

TEST(Semaphore, EveryPostWakesOneWaiter) {
  Semaphore semaphore(0);
  Semaphore done(0);
  constexpr int waiters = 4;
  std::thread threads[waiters];
  for (auto& thread : threads)
    thread = std::thread([&] {
      semaphore.wait();
      done.post();
    });
  for (int i = 0; i < waiters; ++i) semaphore.post();
  for (int i = 0; i < waiters; ++i) done.wait();
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(semaphore.wait(false)) << "no unit may be left over or duplicated";
}

TEST(Semaphore, NonBlockingWaitBesideABlockedWaiterAnswersFalseAndLeavesItThePost) {
  Semaphore semaphore(0);
  std::atomic<bool> passed{false};
  std::thread waiter([&] { passed = semaphore.wait(true); });
  // Whether the waiter still spins or already sleeps, there is no unit to take.
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(semaphore.wait(false));
  semaphore.post();
  waiter.join();  // hangs, failing through the time-out, if the post went astray
  EXPECT_TRUE(passed);
  EXPECT_FALSE(semaphore.wait(false));
}

TEST(Semaphore, PostAtTheMaximumThrowsAndKeepsTheCount) {
  Semaphore full(Orvan::Core::Portable::maximumSemaphoreCount);
  try {
    full.post();
    FAIL() << "a post beyond the maximum count was accepted";
  } catch (const Orvan::ExceptionSystem& e) {
    EXPECT_EQ(e.getMessage(), "semaphore post error");
  }
  // Still at the maximum: one unit taken makes room for exactly one post.
  EXPECT_TRUE(full.wait(false));
  full.post();
  EXPECT_THROW(full.post(), Orvan::ExceptionSystem);
  EXPECT_TRUE(full.wait(true));
  EXPECT_TRUE(full.wait(false));
}

TEST(Semaphore, NegativeInitialCountIsRefusedWithTheSystemCode) {
  try {
    Semaphore semaphore(-1);
    FAIL() << "a negative count was accepted";
  } catch (const Orvan::ExceptionSystem& e) {
    // EINVAL on POSIX, ERROR_INVALID_PARAMETER on Windows.
    const int code = Orvan::Testing::onWindows() ? 87 : 22;
    EXPECT_EQ(e.getMessage(),
              "error while initializing semaphore (errno=" + std::to_string(code) + ")");
  }
}

}  // namespace
