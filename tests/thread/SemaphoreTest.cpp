#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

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

}  // namespace
