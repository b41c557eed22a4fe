#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadLocalValue.h>

#include <gtest/gtest.h>

#include "thread/HostKeys.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Orvan::Core::Semaphore;
using Orvan::Core::Thread;
using Orvan::Core::ThreadLocalValue;

class WorkThread : public Thread {
 public:
  explicit WorkThread(ThreadLocalValue<std::string>& value_) : value(value_) {}
  ~WorkThread() override { join(); }
  std::string firstSeen;

 protected:
  void run() override {
    firstSeen = value.get();
    value.get() = "thread";
  }

 private:
  ThreadLocalValue<std::string>& value;
};

/// Starts `count` host threads that stay alive until each has taken its key,
/// and answers the keys they held at once.
std::set<std::int32_t> keysOfHostThreadsAliveAtOnce(int count) {
  std::mutex guard;
  std::set<std::int32_t> keys;
  Semaphore arrived, leave;
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&] {
      const std::int32_t key = Thread::getCurrentKey();
      {
        std::lock_guard<std::mutex> lock(guard);
        keys.insert(key);
      }
      arrived.post();
      leave.wait();
    });
  for (int t = 0; t < count; ++t) arrived.wait();
  for (int t = 0; t < count; ++t) leave.post();
  for (std::thread& thread : threads) thread.join();
  return keys;
}

TEST(ThreadLocalValue, EachThreadStartsFromACopyOfTheDefault) {
  ThreadLocalValue<std::string> value("default");
  std::string& mine = value.get();
  EXPECT_EQ(mine, "default");
  mine = "main";

  WorkThread worker(value);
  worker.start();
  worker.join();
  EXPECT_EQ(worker.firstSeen, "default") << "neither the main thread's value nor a changed default";

  EXPECT_EQ(&value.get(), &mine) << "the same entry on every call";
  EXPECT_EQ(mine, "main");
}

TEST(ThreadLocalValue, ThreadsNotStartedThroughThreadHaveEntriesOfTheirOwn) {
  ThreadLocalValue<int> value(0);
  // Taken while the other threads live: a key is shared only after its thread
  // has ended.
  int& mine = value.get();
  Semaphore firstSet, secondSet;
  int firstIndex = -1, secondIndex = -1, firstSeen = -1, secondSeen = -1;
  std::thread first([&] {
    firstIndex = Thread::getCurrentIndex();
    value.get() = 1;
    firstSet.post();
    secondSet.wait();
    firstSeen = value.get();
  });
  std::thread second([&] {
    secondIndex = Thread::getCurrentIndex();
    firstSet.wait();
    value.get() = 2;
    secondSet.post();
    secondSeen = value.get();
  });
  first.join();
  second.join();
  EXPECT_EQ(firstIndex, 0);
  EXPECT_EQ(secondIndex, 0);
  EXPECT_EQ(firstSeen, 1);
  EXPECT_EQ(secondSeen, 2);
  EXPECT_EQ(&value.get(), &mine);
  EXPECT_EQ(mine, 0) << "the main thread has an entry of its own too";
}

// Keys of threads not started through Thread are given back as the threads
// end: the next such thread receives the key and the value that its previous
// holder left, so the entries stay as few as the threads alive at once.
TEST(ThreadLocalValue, EndedHostThreadsHandTheirKeysAndValuesOn) {
  ThreadLocalValue<int> value(0);
  value.get() = -1;  // the main thread holds a key of its own meanwhile
  const std::int32_t mainKey = Thread::getCurrentKey();

  // One after the other: each finds what the one before it left.
  std::set<std::int32_t> keys;
  std::vector<int> seen;
  for (int i = 0; i < 500; ++i) {
    std::thread([&, i] {
      keys.insert(Thread::getCurrentKey());
      seen.push_back(value.get());
      value.get() = i + 1;
    }).join();
  }
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_LT(*keys.begin(), 0);
  EXPECT_NE(*keys.begin(), mainKey);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i) << "thread " << i;

  // Four at a time: each live thread has a key of its own, and only four keys
  // ever serve.
  keys.clear();
  for (int round = 0; round < 100; ++round) {
    const std::set<std::int32_t> live = keysOfHostThreadsAliveAtOnce(4);
    ASSERT_EQ(live.size(), 4u) << "round " << round;
    EXPECT_EQ(live.count(mainKey), 0u);
    keys.insert(live.begin(), live.end());
  }
  EXPECT_EQ(keys.size(), 4u);
  EXPECT_EQ(value.get(), -1);
}

// Past the end of the key range the count starts again from the top and skips
// the keys still held; it never runs into the indices of Threads.
TEST(ThreadLocalValue, HostKeysWrapAroundPastTheirLimitWithoutClashing) {
  const std::int32_t mainKey = Thread::getCurrentKey();
  constexpr std::int32_t limit = std::numeric_limits<std::int32_t>::min();
  Orvan::Core::setLastHostKey(limit + 2);

  // More than the keys that threads of earlier tests in this process gave
  // back, which are handed out first, and than the two left in the range.
  constexpr int count = 16;
  const std::set<std::int32_t> keys = keysOfHostThreadsAliveAtOnce(count);

  ASSERT_EQ(keys.size(), static_cast<std::size_t>(count)) << "two live threads shared a key";
  EXPECT_EQ(keys.count(mainKey), 0u);
  EXPECT_EQ(keys.count(limit), 1u) << "the end of the range was not reached";
  for (const std::int32_t key : keys) EXPECT_LT(key, 0) << "a key ran into the indices of Threads";
  EXPECT_EQ(Thread::getCurrentKey(), mainKey);
}

}  // namespace
