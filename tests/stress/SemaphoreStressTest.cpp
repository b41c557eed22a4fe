#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "stress/StressScale.h"

namespace {

using Orvan::Core::Semaphore;
using Orvan::Testing::scaled;

// Posters, blocking waiters and threads that take a unit without waiting and
// give it back all work on one semaphore at once; every unit must be taken
// exactly once. A lost unit leaves a waiter hanging (the test's time-out), a
// duplicated one shows in the count left at the end.
TEST(SemaphoreStress, PostersWaitersAndNonBlockingTakersCountEveryUnitOnce) {
  constexpr int posters = 4, waiters = 4, takers = 2;
  const int perWaiter = scaled(250000, 2000);
  constexpr int leftOver = 37;
  const int total = waiters * perWaiter + leftOver;
  Semaphore semaphore(0);

  std::atomic<bool> waitersDone{false};
  std::atomic<std::int64_t> borrowed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < waiters; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < perWaiter; ++i) semaphore.wait(true);
    });
  for (int t = 0; t < takers; ++t)
    threads.emplace_back([&] {
      while (!waitersDone.load())
        if (semaphore.wait(false)) {
          borrowed.fetch_add(1);
          semaphore.post();
        }
    });
  for (int t = 0; t < posters; ++t)
    threads.emplace_back([&, t] {
      // Uneven shares, and a yield now and then so that waiters go to sleep.
      const int share = total / posters + (t < total % posters ? 1 : 0);
      for (int i = 0; i < share; ++i) {
        semaphore.post();
        if (i % 512 == 0) std::this_thread::yield();
      }
    });
  for (int t = 0; t < waiters; ++t) threads[static_cast<std::size_t>(t)].join();
  waitersDone = true;
  for (std::size_t t = waiters; t < threads.size(); ++t) threads[t].join();

  int left = 0;
  while (semaphore.wait(false)) ++left;
  EXPECT_EQ(left, leftOver);
  EXPECT_GT(borrowed.load(), 0) << "the non-blocking takers never met a unit";
}

// A waiter owns the semaphore once its wait returns and may destroy it at
// once, as a thread that waits for the last job of a round does: the post
// that woke it must not touch the semaphore after handing over the unit. The
// address sanitizer and valgrind see such a touch.
TEST(SemaphoreStress, WaiterDestroysTheSemaphoreAsSoonAsItsWaitReturns) {
  const int rounds = scaled(100000, 500);
  Semaphore ready(0);
  std::atomic<Semaphore*> current{nullptr};
  std::thread poster([&] {
    for (int round = 0; round < rounds; ++round) {
      ready.wait();
      current.load()->post();
    }
  });
  for (int round = 0; round < rounds; ++round) {
    auto* semaphore = new Semaphore(0);
    current = semaphore;
    ready.post();
    // Every few rounds, let the poster come first so that both the spinning
    // and the sleeping wait are met.
    if (round % 3 == 0) std::this_thread::yield();
    semaphore->wait();
    delete semaphore;
  }
  poster.join();
}

}  // namespace
