#include <orvan/thread/Parallel.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressStack.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::job;

class ParallelTest : public Testing::ParallelFixture {};

/// Occupies `count` workers at once with jobs that report their thread's index
/// and then wait to be released, and answers the indices. The caller does not
/// wait while they start, so each job runs on a worker of its own.
std::multiset<std::int32_t> workerIndices(int count) {
  Semaphore started, release;
  std::mutex guard;
  std::multiset<std::int32_t> indices;
  Parallel parallel;
  for (int i = 0; i < count; ++i)
    parallel.add(job([&] {
      {
        std::lock_guard<std::mutex> lock(guard);
        indices.insert(Thread::getCurrentIndex());
      }
      started.post();
      release.wait();
    }));
  for (int i = 0; i < count; ++i) started.wait();
  for (int i = 0; i < count; ++i) release.post();
  parallel.wait();
  return indices;
}

TEST_F(ParallelTest, WithoutWorkersTheWaitingThreadRunsEveryJobInOrder) {
  pool()->setSize(0);
  // Through wait, and through the destruction of the Parallel.
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "destructor" : "wait");
    const std::int32_t caller = Thread::getCurrentKey();
    std::vector<int> order;
    std::vector<std::int32_t> threads;
    {
      Parallel parallel;
      for (int i = 0; i < 20; ++i)
        parallel.add(job([&, i] {
          order.push_back(i);
          threads.push_back(Thread::getCurrentKey());
        }));
      EXPECT_TRUE(order.empty()) << "a job ran before anyone waited";
      if (!byDestructor) parallel.wait();
    }
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(threads, std::vector<std::int32_t>(20, caller));
  }
}

TEST_F(ParallelTest, AParallelCanBeWaitedForAgainAndAgain) {
  for (const std::int32_t workers : {0, 3}) {
    SCOPED_TRACE(workers);
    pool()->setSize(workers);
    std::atomic<int> runs{0};
    Parallel parallel;
    parallel.wait();  // no jobs yet
    for (int round = 1; round <= 3; ++round) {
      for (int i = 0; i < 50; ++i) parallel.add(job([&] { ++runs; }));
      parallel.wait();
      EXPECT_EQ(runs.load(), 50 * round);
      parallel.wait();  // nothing new
    }
  }
}

TEST_F(ParallelTest, SetSizeReplacesTheWorkersAndNamesThemByNumber) {
  pool()->setSize(4);
  EXPECT_EQ(pool()->getSize(), 4);
  const std::vector<std::string> expected = {"Parallel::Pool thread #0", "Parallel::Pool thread #1",
                                             "Parallel::Pool thread #2",
                                             "Parallel::Pool thread #3"};
  EXPECT_EQ(pool()->getWorkerNames(), expected);

  // The new workers start only once the old ones are joined, so they take
  // over exactly the indices that the old ones gave back.
  const std::multiset<std::int32_t> before = workerIndices(4);
  EXPECT_EQ(before.size(), std::set<std::int32_t>(before.begin(), before.end()).size());
  EXPECT_EQ(before.count(0), 0u) << "a job of the occupied workers ran on the caller";
  pool()->setSize(4);
  EXPECT_EQ(workerIndices(4), before);

  // A job that runs on an old worker is waited for: it has ended when setSize
  // returns, and none of the stop requests reaches a new worker.
  pool()->setSize(1);
  Semaphore started, release;
  std::atomic<bool> finished{false};
  Parallel parallel;
  parallel.add(job([&] {
    started.post();
    release.wait();
    finished = true;
  }));
  started.wait();
  std::thread resizer([&] {
    Parallel::Pool::instance()->setSize(2);
    EXPECT_TRUE(finished.load());
  });
  release.post();
  resizer.join();
  parallel.wait();
  EXPECT_EQ(workerIndices(2).count(0), 0u);

  for (const std::int32_t none : {0, -3}) {
    pool()->setSize(none);
    EXPECT_EQ(pool()->getSize(), 0);
    EXPECT_TRUE(pool()->getWorkerNames().empty());
  }
}

// Jobs added one at a time, each only once the previous one has started and
// while all of them still run: none is queued behind a busy worker when one is
// idle, so every job starts on a worker of its own without the caller's help.
TEST_F(ParallelTest, JobsAddedOneByOneWhileTheOthersRunEachGetAnIdleWorker) {
  constexpr int count = 6;
  pool()->setSize(count);
  Semaphore release;
  std::mutex guard;
  std::condition_variable startedChanged;
  int started = 0;
  std::set<std::int32_t> indices;
  int waitedFor = -1;  // the first job that did not start, -1 when all did
  Parallel parallel;
  for (int i = 0; i < count && waitedFor < 0; ++i) {
    parallel.add(job([&] {
      {
        std::lock_guard<std::mutex> lock(guard);
        ++started;
        indices.insert(Thread::getCurrentIndex());
      }
      startedChanged.notify_all();
      release.wait();
    }));
    std::unique_lock<std::mutex> lock(guard);
    // A generous bound, so that a job left waiting fails the test instead of
    // hanging it; a working pool starts the job at once.
    if (!startedChanged.wait_for(lock, std::chrono::seconds(30), [&] { return started == i + 1; }))
      waitedFor = i;
  }
  for (int i = 0; i < count; ++i) release.post();
  parallel.wait();
  EXPECT_EQ(waitedFor, -1) << "a job was not started while workers were idle";
  EXPECT_EQ(indices.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(indices.count(0), 0u) << "a job ran on the caller";
}

TEST_F(ParallelTest, SetSizeWhileJobsAreQueuedFailsAndKeepsTheWorkers) {
  const std::string savedName = core()->productName;
  core()->productName = "Demo";
  pool()->setSize(1);
  Semaphore started, release;
  std::atomic<int> runs{0};
  Parallel parallel;
  parallel.add(job([&] {
    started.post();
    release.wait();
    ++runs;
  }));
  started.wait();  // the only worker is busy, so the next job stays queued
  parallel.add(job([&] { ++runs; }));
  try {
    pool()->setSize(3);
    ADD_FAILURE() << "setSize did not throw";
  } catch (const ExceptionCore& exception) {
    EXPECT_EQ(exception.getMessage(), "Demo must be restarted to apply this change\n");
    EXPECT_EQ(exception.getFunction(), "Orvan::Core::Parallel::Pool::setSize");
  }
  EXPECT_EQ(pool()->getWorkerNames(), std::vector<std::string>{"Parallel::Pool thread #0"});
  release.post();
  parallel.wait();
  EXPECT_EQ(runs.load(), 2);
  core()->productName = savedName;
}

TEST_F(ParallelTest, ConcurrentSetSizeCallsLeaveOneConsistentPool) {
  std::vector<std::thread> resizers;
  for (int t = 0; t < 4; ++t)
    resizers.emplace_back([t] {
      for (int i = 0; i < 20; ++i) Parallel::Pool::instance()->setSize((t + i) % 4 + 1);
    });
  for (std::thread& resizer : resizers) resizer.join();
  const std::int32_t size = pool()->getSize();
  ASSERT_GE(size, 1);
  ASSERT_LE(size, 4);
  // Every listed worker is alive and takes jobs: as many at once as listed.
  EXPECT_EQ(workerIndices(size).count(0), 0u);
}

/// What each kind of escaping exception leaves in the log.
struct ThrowCase {
  const char* name;
  std::function<void()> thrower;
  std::vector<std::pair<int, std::string>> lines;  // text prefixes, in order
};

TEST_F(ParallelTest, EveryKindOfExceptionIsLoggedAndTheJobCountsAsFinished) {
  const std::vector<ThrowCase> cases = {
      {"library exception",
       [] { ORVAN_THROW(ExceptionFile, "cannot open %s", "Host::load", "a%d.txt"); },
       {{EXC, "Exception caught in function Orvan::Core::Parallel::Job::run at "},
        {EXC, "cannot open a%d.txt. (<ExceptionFile> error in function <Host::load>"},
        {ERR, "cannot open a%d.txt\n"}}},
      {"standard exception",
       [] { throw std::runtime_error("100% broken %s"); },
       {{ERR, "100% broken %s\n"}}},
      {"anything else",
       [] { throw 42; },
       {{ERR, "unhandled exception received from a parallel job\n"}}},
  };
  for (const std::int32_t workers : {0, 2}) {
    pool()->setSize(workers);
    for (const ThrowCase& throwCase : cases) {
      SCOPED_TRACE(std::string(throwCase.name) + ", workers: " + std::to_string(workers));
      console.lines.clear();
      std::atomic<int> after{0};
      Parallel parallel;
      parallel.setProgress(new ParallelProgress(3));
      parallel.setProgressEnabled(true);
      parallel.add(job(throwCase.thrower));
      parallel.add(job([&] { ++after; })).add(job([&] { ++after; }));
      parallel.wait();
      EXPECT_EQ(after.load(), 2);
      EXPECT_EQ(parallel.getProgress()->getCount(), 3);
      const auto lines = console.lines;
      ASSERT_EQ(lines.size(), throwCase.lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].first, throwCase.lines[i].first) << lines[i].second;
        EXPECT_EQ(lines[i].second.rfind(throwCase.lines[i].second, 0), 0u) << lines[i].second;
      }
      if (lines.size() == 3) {
        EXPECT_NE(lines[0].second.find("Parallel.cpp:"), std::string::npos);
      }
    }
  }
}

TEST_F(ParallelTest, ManySmallJobsFromSeveralHostThreads) {
  pool()->setSize(static_cast<std::int32_t>(Portable::getCPUCoreCount()));
  constexpr int hostThreads = 4;
  constexpr int jobsPerThread = 25000;
  std::atomic<int> runs{0};
  std::atomic<int> deleted{0};

  class Counting : public Parallel::CallBack {
   public:
    Counting(int number_, std::atomic<int>& runs_, std::atomic<int>& deleted_)
        : number(number_), runs(runs_), deleted(deleted_) {}
    ~Counting() override { ++deleted; }
    void call() override {
      ++runs;
      if (number % 10 != 0) return;
      switch (number / 10 % 3) {
        case 0:
          ORVAN_THROW(ExceptionCore, "job %d failed", "Host::work", number);
        case 1:
          throw std::logic_error("job failed");
        default:
          throw number;
      }
    }

   private:
    int number;
    std::atomic<int>& runs;
    std::atomic<int>& deleted;
  };

  std::vector<std::thread> hosts;
  for (int t = 0; t < hostThreads; ++t)
    hosts.emplace_back([&, t] {
      Parallel parallel;
      parallel.setAutoDelete(t % 2 == 0);  // both ways of freeing the jobs
      for (int i = 0; i < jobsPerThread; ++i)
        parallel.add(new Counting(t * jobsPerThread + i, runs, deleted));
    });
  for (std::thread& host : hosts) host.join();

  constexpr int total = hostThreads * jobsPerThread;
  EXPECT_EQ(runs.load(), total);
  EXPECT_EQ(deleted.load(), total);
  int libraryExceptions = 0;
  for (int number = 0; number < total; number += 10) libraryExceptions += number / 10 % 3 == 0;
  EXPECT_EQ(console.textsAt(ERR).size(), static_cast<std::size_t>(total / 10));
  EXPECT_EQ(console.textsAt(EXC).size(), static_cast<std::size_t>(2 * libraryExceptions));
}

TEST_F(ParallelTest, JobsThatAddJobsToTheirOwnParallelRunOnceEach) {
  // Trees of jobs: each job adds its children to the Parallel that the host
  // waits for, while the host walks the list and takes what is queued.
  const struct {
    const char* shape;
    int fanOut;
    int nodes;
    std::int32_t workers;
  } cases[] = {
      {"binary tree", 2, (1 << 13) - 1, 0},
      {"binary tree", 2, (1 << 13) - 1, 4},
      // One worker adds while the host runs the backlog right behind it.
      {"one job adding many", 20000, 20001, 1},
  };
  for (const auto& tree : cases) {
    SCOPED_TRACE(testing::Message() << tree.shape << ", workers: " << tree.workers);
    pool()->setSize(tree.workers);
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tree.nodes));
    Parallel parallel;
    parallel.setAutoDelete(true);
    std::function<void(int)> visit = [&](int node) {
      ++runs[static_cast<std::size_t>(node)];
      const long first = static_cast<long>(node) * tree.fanOut + 1;
      for (long child = first; child < first + tree.fanOut && child < tree.nodes; ++child)
        parallel.add(job([&visit, child] { visit(static_cast<int>(child)); }));
    };
    parallel.add(job([&] { visit(0); }));
    parallel.wait();
    for (int node = 0; node < tree.nodes; ++node)
      ASSERT_EQ(runs[static_cast<std::size_t>(node)].load(), 1) << "node " << node;
  }
}

// A job may add to its own Parallel, but a wait on it from inside one of its
// jobs would wait for itself: it is refused, and the host's wait still returns
// only once every job has ended. A Parallel of the job's own works as usual.
TEST_F(ParallelTest, AWaitFromInsideAJobOfTheSameParallelIsRefused) {
  for (const std::int32_t workers : {0, 1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    for (int round = 0; round < 20; ++round) {
      std::atomic<int> refused{0}, childRuns{0}, ownRuns{0}, deepRefused{0};
      std::atomic<bool> ended{false};
      std::string message, function;
      Parallel parallel;
      parallel.add(job([&] {
        parallel.add(job([&] { ++childRuns; }));
        try {
          parallel.wait();
        } catch (const ExceptionCore& exception) {
          ++refused;
          message = exception.getMessage();
          function = exception.getFunction();
        }
        Parallel own;
        for (int i = 0; i < 3; ++i)
          own.add(job([&] {
            ++ownRuns;
            // Without workers this job runs on the outer job's thread, inside
            // it, so its wait for the outer Parallel is refused too. (On a
            // worker it would be a wait of another job, allowed, and here a
            // wait for the job that waits for it.)
            if (workers != 0) return;
            try {
              parallel.wait();
            } catch (const ExceptionCore&) {
              ++deepRefused;
            }
          }));
        own.wait();
        ended = true;
      }));
      parallel.wait();
      EXPECT_TRUE(ended.load()) << "the host's wait returned before the job ended";
      EXPECT_EQ(refused.load(), 1);
      EXPECT_EQ(childRuns.load(), 1);
      EXPECT_EQ(ownRuns.load(), 3);
      EXPECT_EQ(deepRefused.load(), workers == 0 ? 3 : 0);
      EXPECT_EQ(function, "Orvan::Core::Parallel::wait");
      EXPECT_NE(message.find("only add"), std::string::npos) << message;
    }
  }
}

// Several threads waiting for one Parallel at once: none returns while one of
// its jobs still runs.
TEST_F(ParallelTest, EveryWaitingThreadReturnsOnlyOnceAllJobsEnded) {
  pool()->setSize(2);
  for (int round = 0; round < 100; ++round) {
    Semaphore started, firstGate, secondGate;
    std::atomic<int> ended{0};
    Parallel parallel;
    for (Semaphore* gate : {&firstGate, &secondGate})
      parallel.add(job([&, gate] {
        started.post();
        gate->wait();
        ++ended;
      }));
    started.wait();
    started.wait();  // both run on workers: no waiting thread takes one
    std::atomic<int> early{0};
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t)
      waiters.emplace_back([&] {
        parallel.wait();
        if (ended.load() != 2) ++early;
      });
    firstGate.post();
    secondGate.post();
    for (std::thread& waiter : waiters) waiter.join();
    ASSERT_EQ(early.load(), 0) << "round " << round;
  }
}

// Finished jobs leave nothing behind when they are auto-deleted: a Parallel
// used for round after round stays as small as it started. Jobs that are not
// auto-deleted stay, with their callbacks, until the Parallel goes.
TEST_F(ParallelTest, FinishedJobsAreKeptOnlyWithoutAutoDelete) {
  class Counted : public Parallel::CallBack {
   public:
    explicit Counted(std::atomic<int>& alive_) : alive(alive_) { ++alive; }
    ~Counted() override { --alive; }
    void call() override {}

   private:
    std::atomic<int>& alive;
  };
  for (const std::int32_t workers : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    std::atomic<int> alive{0};
    {
      Parallel parallel;
      parallel.setAutoDelete(true);
      for (int round = 0; round < 2000; ++round) {
        for (int i = 0; i < 10; ++i) parallel.add(new Counted(alive));
        parallel.wait();
        ASSERT_EQ(alive.load(), 0) << "round " << round;
        ASSERT_EQ(ParallelInspector::keptJobs(parallel), 0u) << "round " << round;
      }
    }
    {
      Parallel parallel;
      for (int round = 1; round <= 20; ++round) {
        for (int i = 0; i < 10; ++i) parallel.add(new Counted(alive));
        parallel.wait();
        ASSERT_EQ(alive.load(), 10 * round);
      }
    }
    EXPECT_EQ(alive.load(), 0);
  }
}

// A host thread that runs jobs while it waits keeps a progress stack under its
// key; ended host threads hand the key, and the emptied stack, on.
TEST_F(ParallelTest, HostThreadsThatWaitHandTheirKeysOn) {
  pool()->setSize(0);
  std::set<std::int32_t> keys;
  std::size_t deepest = 0;
  for (int i = 0; i < 200; ++i)
    std::thread([&] {
      Parallel parallel;
      parallel.add(job([&] {
        keys.insert(Thread::getCurrentKey());
        deepest = std::max(deepest, progressStack().get().size());
      }));
      parallel.wait();
    }).join();
  EXPECT_EQ(keys.size(), 1u);
  EXPECT_EQ(deepest, 1u) << "a stack was not left empty for the next holder";
}

TEST_F(ParallelTest, EachJobAndCallbackIsFreedOnce) {
  class Tracked : public Parallel::CallBack {
   public:
    explicit Tracked(std::atomic<int>& deleted_) : deleted(deleted_) {}
    ~Tracked() override { ++deleted; }
    void call() override {}

   private:
    std::atomic<int>& deleted;
  };
  for (const std::int32_t workers : {0, 3}) {
    pool()->setSize(workers);
    for (const bool autoDelete : {false, true}) {
      SCOPED_TRACE(std::to_string(workers) + (autoDelete ? " workers, auto-delete" : " workers"));
      std::atomic<int> deleted{0};
      {
        Parallel parallel;
        parallel.setAutoDelete(autoDelete);
        for (int i = 0; i < 100; ++i) parallel.add(new Tracked(deleted));
        parallel.wait();
        // Auto-deleted jobs go as they finish, the others with the Parallel.
        EXPECT_EQ(deleted.load(), autoDelete ? 100 : 0);
      }
      EXPECT_EQ(deleted.load(), 100);
    }
  }
}

TEST_F(ParallelTest, AJobSeesItsParallelsProgressOnTopOfItsStack) {
  pool()->setSize(0);
  auto* outerProgress = new ParallelProgress(1);
  auto* innerProgress = new ParallelProgress(1);
  std::vector<std::vector<ParallelProgress*>> seen;
  auto record = [&] {
    ProgressStack stack = progressStack().get();
    std::vector<ParallelProgress*> entries;
    for (; !stack.empty(); stack.pop()) entries.push_back(stack.top());
    seen.push_back(entries);  // top first
  };
  {
    Parallel plain;
    plain.add(job(record));
  }
  {
    Parallel outer;
    outer.setProgress(outerProgress);
    outer.add(job([&] {
      record();
      // Without workers the inner job runs on this thread, inside this job.
      Parallel inner;
      inner.setProgress(innerProgress);
      inner.add(job(record));
    }));
  }
  record();
  using Entries = std::vector<ParallelProgress*>;
  const std::vector<Entries> expected = {Entries{nullptr}, Entries{outerProgress},
                                         Entries{innerProgress, outerProgress}, Entries{}};
  EXPECT_EQ(seen, expected);
}

/// Sizes the pool from the core's setting and exits with 7 if it took it.
[[noreturn]] void exitWithPoolSizedFromThreadCount() {
  Singleton<OrvanCore>::getInstance()->threadCount = 3;
  const bool sized = Parallel::Pool::instance()->getSize() == 3;
  Singleton<OrvanCore>::getInstance()->threadCount = 5;  // read only at creation
  const bool kept = Parallel::Pool::instance()->getSize() == 3;
  Singleton<SingletonManager>::destroyInstance();  // leaves nothing to the leak checker
  std::exit(sized && kept ? 7 : 1);
}

/// Exits with 7 while a worker runs a job that never ends.
[[noreturn]] void exitWhileAJobRuns() {
  Parallel::Pool::instance()->setSize(2);
  Semaphore started, never;
  Parallel parallel;  // never destroyed: exit does not unwind this stack
  parallel.add(job([&] {
    started.post();
    never.wait();
  }));
  started.wait();
  Singleton<SingletonManager>::destroyInstance();
  std::exit(7);
}

/// A job on a worker exits with 7 while another worker is busy.
void exitFromInsideAJob() {
  Parallel::Pool::instance()->setSize(2);
  Semaphore never;
  Parallel parallel;
  parallel.add(job([&] { never.wait(); })).add(job([] {
    Singleton<SingletonManager>::destroyInstance();
    std::exit(7);
  }));
  never.wait();  // the caller takes no job: both run on workers
}

/// Exits with 7 if a Parallel that never got a job left both the pool and the
/// core module unbuilt.
[[noreturn]] void exitAfterAParallelWithoutJobs() {
  Singleton<SingletonManager>::destroyInstance();  // as a host that has ended
  {
    Parallel parallel;
    parallel.wait();
  }
  { Parallel parallel; }
  SingletonManager* manager = Singleton<SingletonManager>::getInstance();
  const bool untouched = manager->getRegisteredCount() == 0;
  Singleton<SingletonManager>::destroyInstance();
  std::exit(untouched ? 7 : 1);
}

TEST(ParallelPool, AParallelWithoutJobsDoesNotBuildThePool) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, where neither the pool nor the core module exists.
  EXPECT_EXIT(exitAfterAParallelWithoutJobs(), testing::ExitedWithCode(7), "");
}

TEST(ParallelPool, IsSizedFromTheCoreThreadCountWhenFirstUsed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process, where the pool does not exist yet.
  EXPECT_EXIT(exitWithPoolSizedFromThreadCount(), testing::ExitedWithCode(7), "");
}

TEST(ParallelPool, ProcessExitDoesNotWaitForARunningJob) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWhileAJobRuns(), testing::ExitedWithCode(7), "");
}

TEST(ParallelPool, ExitCalledFromInsideAJobEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitFromInsideAJob(), testing::ExitedWithCode(7), "");
}

}  // namespace
