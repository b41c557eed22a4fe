#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadLocalValue.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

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
  EXPECT_EQ(value.get(), 0) << "the main thread has an entry of its own too";
}

}  // namespace
