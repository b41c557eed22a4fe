#include <orvan/thread/Mutex.h>
#include <orvan/thread/ThreadLock.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Orvan::Core::Mutex;
using Orvan::Core::ThreadLock;

TEST(Mutex, SameThreadMayLockAgainAndReleasesAfterAsManyUnlocks) {
  Mutex mutex;
  {
    ThreadLock outer(mutex);
    ThreadLock inner(mutex);  // deadlocks on a lock that is not re-entrant
  }
  bool acquired = false;
  std::thread other([&] {
    ThreadLock guard(mutex);
    acquired = true;
  });
  other.join();  // hangs, and fails through the time-out, if a level was kept
  EXPECT_TRUE(acquired);
}

TEST(Mutex, SerialisesThreads) {
  Mutex mutex;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        ThreadLock guard(mutex);
        long seen = counter;
        counter = seen + 1;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter, 8 * 20000);
}

TEST(ThreadLock, ReleasesWhenAnExceptionLeavesTheScope) {
  Mutex mutex;
  try {
    ThreadLock guard(mutex);
    throw std::runtime_error("leave");
  } catch (const std::runtime_error&) {
  }
  bool acquired = false;
  std::thread other([&] {
    ThreadLock guard(mutex);
    acquired = true;
  });
  other.join();  // hangs (and fails through the test time-out) if the lock was kept
  EXPECT_TRUE(acquired);
}

}  // namespace
