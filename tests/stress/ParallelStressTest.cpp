#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/properties/PropertyDescriptor.h>
#include <orvan/properties/PropertyTool.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stress/StressScale.h"
#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::job;
using Testing::scaled;

class ParallelStressTest : public Testing::ParallelFixture {
 protected:
  /// Sets "ThreadCount" as a host's settings dialog would, and applies it.
  void setThreadCount(std::int32_t count) {
    std::vector<PropertyDescriptor> list;
    core()->getProperties(list);
    for (const PropertyDescriptor& descriptor : list)
      if (descriptor.name == "ThreadCount") {
        ASSERT_TRUE(descriptor.tool->fromString(descriptor.value, std::to_string(count)));
        core()->onPropertyChanged("ThreadCount");
        ASSERT_EQ(pool()->getSize(), count);
        return;
      }
    FAIL() << "no ThreadCount setting";
  }
};

/// How job `number` fails: every tenth job throws, in turn a library
/// exception, a standard exception and an int.
enum class Failure { none, library, standard, other };

Failure failureOf(int number) {
  if (number % 10 != 0) return Failure::none;
  switch (number / 10 % 3) {
    case 0:
      return Failure::library;
    case 1:
      return Failure::standard;
    default:
      return Failure::other;
  }
}

class CountedJob : public Parallel::CallBack {
 public:
  CountedJob(int number_, std::vector<std::atomic<std::uint8_t>>& runs_)
      : number(number_), runs(runs_) {}
  void call() override {
    runs[static_cast<std::size_t>(number)].fetch_add(1, std::memory_order_relaxed);
    switch (failureOf(number)) {
      case Failure::none:
        return;
      case Failure::library:
        ORVAN_THROW(ExceptionCore, "job %d failed", "Host::work", number);
      case Failure::standard:
        throw std::runtime_error("job " + std::to_string(number) + " failed\n");
      case Failure::other:
        throw number;
    }
  }

 private:
  int number;
  std::vector<std::atomic<std::uint8_t>>& runs;
};

/// Reads the job number out of "job N failed...".
int numberIn(const std::string& text) {
  if (text.compare(0, 4, "job ") != 0) return -1;
  return std::atoi(text.c_str() + 4);
}

TEST_F(ParallelStressTest, MillionJobsFromEightHostThreadsRunAndFailOnceEach) {
  pool()->setSize(static_cast<std::int32_t>(Portable::getCPUCoreCount()));
  constexpr int hostThreads = 8;
  const int perThread = scaled(1000000 / hostThreads, 30);
  const int total = hostThreads * perThread;
  std::vector<std::atomic<std::uint8_t>> runs(static_cast<std::size_t>(total));
  std::vector<std::int32_t> progressCounts(hostThreads, -1);

  std::vector<std::thread> hosts;
  for (int t = 0; t < hostThreads; ++t)
    hosts.emplace_back([&, t] {
      Parallel parallel;
      parallel.setProgress(new ParallelProgress(perThread));
      parallel.setProgressEnabled(true);
      parallel.setAutoDelete(t % 2 == 0);  // both ways of freeing the jobs
      for (int i = 0; i < perThread; ++i) parallel.add(new CountedJob(t * perThread + i, runs));
      parallel.wait();
      progressCounts[static_cast<std::size_t>(t)] = parallel.getProgress()->getCount();
    });
  for (std::thread& host : hosts) host.join();

  int wrongRuns = 0;
  for (int number = 0; number < total; ++number)
    if (runs[static_cast<std::size_t>(number)].load() != 1 && ++wrongRuns <= 10)
      ADD_FAILURE() << "job " << number << " ran " << int(runs[number].load()) << " times";
  EXPECT_EQ(wrongRuns, 0);
  EXPECT_EQ(progressCounts, std::vector<std::int32_t>(hostThreads, perThread));

  // Each failure is one ERR line: the message of an exception, a fixed text
  // for anything else; a library exception adds two EXC lines of its report.
  std::vector<int> logged(static_cast<std::size_t>(total), 0);
  int unnamed = 0;
  for (const std::string& text : console.textsAt(ERR)) {
    const int number = numberIn(text);
    if (number >= 0 && number < total)
      ++logged[static_cast<std::size_t>(number)];
    else if (text == "unhandled exception received from a parallel job\n")
      ++unnamed;
    else
      ADD_FAILURE() << "unexpected line: " << text;
  }
  int expectedUnnamed = 0, libraryFailures = 0, wrongLogs = 0;
  for (int number = 0; number < total; ++number) {
    const Failure failure = failureOf(number);
    expectedUnnamed += failure == Failure::other;
    libraryFailures += failure == Failure::library;
    const int expected = failure == Failure::library || failure == Failure::standard ? 1 : 0;
    if (logged[static_cast<std::size_t>(number)] != expected && ++wrongLogs <= 10)
      ADD_FAILURE() << "job " << number << " logged " << logged[number] << " times";
  }
  EXPECT_EQ(wrongLogs, 0);
  EXPECT_EQ(unnamed, expectedUnnamed);
  EXPECT_EQ(console.textsAt(EXC).size(), static_cast<std::size_t>(2 * libraryFailures));
}

/// A job at `level` that adds `fanOut` jobs of the next level to a Parallel of
/// its own and waits for them; the innermost jobs count themselves.
void nestedWork(int level, int fanOut, std::atomic<int>& leaves) {
  if (level == 0) {
    leaves.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  Parallel parallel;
  parallel.setProgress(new ParallelProgress(fanOut));
  parallel.setProgressEnabled(true);
  for (int i = 0; i < fanOut; ++i)
    parallel.add(job([level, fanOut, &leaves] { nestedWork(level - 1, fanOut, leaves); }));
  parallel.wait();
  EXPECT_EQ(parallel.getProgress()->getCount(), fanOut);
  EXPECT_DOUBLE_EQ(parallel.getProgress()->getProgress(), 1.0);
}

TEST_F(ParallelStressTest, ThreeLevelsOfNestedParallelsWaitingInsideJobs) {
  const int fanOut = scaled(40, 3);
  const int rounds = scaled(10, 2);
  const std::int32_t cores = static_cast<std::int32_t>(Portable::getCPUCoreCount());
  for (const std::int32_t count : {0, 1, cores}) {
    SCOPED_TRACE("ThreadCount " + std::to_string(count));
    setThreadCount(count);
    for (int round = 0; round < rounds; ++round) {
      std::atomic<int> leaves{0};
      nestedWork(3, fanOut, leaves);
      ASSERT_EQ(leaves.load(), fanOut * fanOut * fanOut) << "round " << round;
    }
  }
  EXPECT_TRUE(console.textsAt(ERR).empty());
}

// One long-lived Parallel, a million rounds of ten auto-deleted jobs: what it
// keeps of its jobs does not grow, whatever the rounds before left.
TEST_F(ParallelStressTest, AMillionRoundsThroughOneParallelKeepItSmall) {
  const int rounds = scaled(1000000, 10000);
  std::atomic<int> alive{0};
  class Counted : public Parallel::CallBack {
   public:
    explicit Counted(std::atomic<int>& alive_) : alive(alive_) {
      alive.fetch_add(1, std::memory_order_relaxed);
    }
    ~Counted() override { alive.fetch_sub(1, std::memory_order_relaxed); }
    void call() override {}

   private:
    std::atomic<int>& alive;
  };
  // With workers every round blocks for the last job; a hundredth of the
  // rounds.
  for (const auto& run : {std::make_pair(0, rounds), std::make_pair(2, rounds / 100)}) {
    SCOPED_TRACE("ThreadCount " + std::to_string(run.first));
    setThreadCount(run.first);
    Parallel parallel;
    parallel.setAutoDelete(true);
    for (int round = 0; round < run.second; ++round) {
      for (int i = 0; i < 10; ++i) parallel.add(new Counted(alive));
      parallel.wait();
      if (round % 1024 == 0 || round == run.second - 1) {
        ASSERT_EQ(alive.load(), 0) << "round " << round;
        ASSERT_EQ(ParallelInspector::keptJobs(parallel), 0u) << "round " << round;
      }
    }
  }
}

TEST_F(ParallelStressTest, SetSizeBetweenBurstsOfWork) {
  const int bursts = scaled(200, 10);
  const int perBurst = scaled(2000, 20);
  const std::int32_t cores = static_cast<std::int32_t>(Portable::getCPUCoreCount());
  for (int burst = 0; burst < bursts; ++burst) {
    const std::int32_t size = burst % (cores + 3);
    pool()->setSize(size);
    ASSERT_EQ(pool()->getSize(), size);
    ASSERT_EQ(pool()->getWorkerNames().size(), static_cast<std::size_t>(size));
    std::atomic<int> runs{0};
    {
      Parallel parallel;
      parallel.setAutoDelete(burst % 2 == 0);
      for (int i = 0; i < perBurst; ++i) parallel.add(job([&] { ++runs; }));
    }
    ASSERT_EQ(runs.load(), perBurst) << "burst " << burst << " on " << size << " workers";
  }
}

// Host threads keep running Parallels whose jobs add one more job each, while
// another thread cycles "ThreadCount" through 0, 1 and 64. A resize either
// applies or is refused because jobs are queued; no stop leaves a queued job
// without a thread to run it, so every wait returns.
TEST_F(ParallelStressTest, ResizingWhileJobsAddJobsLeavesNoJobBehind) {
  const int resizes = scaled(1000, 50);
  constexpr int hosts = 64;
  std::atomic<bool> stop{false};
  std::atomic<long> rounds{0};
  std::atomic<long> ran{0};
  std::vector<std::thread> threads;
  for (int h = 0; h < hosts; ++h)
    threads.emplace_back([&] {
      while (!stop.load()) {
        Parallel parallel;
        parallel.add([&] {
          ++ran;
          parallel.add([&] { ++ran; });
        });
        parallel.wait();
        ++rounds;
      }
    });
  const std::int32_t sizes[] = {0, 1, 64};
  int applied = 0;
  int refused = 0;
  for (int i = 0; i < resizes; ++i) {
    const std::int32_t size = sizes[i % 3];
    try {
      pool()->setSize(size);
      ++applied;
      EXPECT_EQ(pool()->getSize(), size);
    } catch (const ExceptionCore&) {
      ++refused;  // jobs were queued: the workers stay as they were
    }
  }
  stop = true;
  // Bounded: a host thread left asleep in a wait for a stranded job would
  // never come back.
  std::promise<void> allJoined;
  std::future<void> joined = allJoined.get_future();
  std::thread joiner([&] {
    for (std::thread& thread : threads) thread.join();
    allJoined.set_value();
  });
  if (joined.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    std::fprintf(stderr, "host threads never returned from wait: a job was stranded\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  joiner.join();
  EXPECT_EQ(ran.load(), 2 * rounds.load());
  EXPECT_EQ(applied + refused, resizes);
  // Once the hosts are done no job is left queued: the next resize applies.
  EXPECT_NO_THROW(pool()->setSize(2));
  EXPECT_EQ(pool()->getSize(), 2);
}

/// Exits with 7 after work on a freshly sized pool, leaving its workers idle.
[[noreturn]] void exitWithIdleWorkers(std::int32_t size, int jobs) {
  Parallel::Pool::instance()->setSize(size);
  std::atomic<int> runs{0};
  {
    Parallel parallel;
    for (int i = 0; i < jobs; ++i) parallel.add(job([&] { ++runs; }));
  }
  const bool allRan = runs.load() == jobs;
  Singleton<SingletonManager>::destroyInstance();
  std::exit(allRan ? 7 : 1);
}

TEST(ParallelStressExit, ProcessExitsWithIdleWorkers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::int32_t cores = static_cast<std::int32_t>(Portable::getCPUCoreCount());
  for (const std::int32_t size : {1, cores, 2 * cores + 1}) {
    SCOPED_TRACE("workers: " + std::to_string(size));
    EXPECT_EXIT(exitWithIdleWorkers(size, scaled(10000, 100)), testing::ExitedWithCode(7), "");
  }
}

}  // namespace
