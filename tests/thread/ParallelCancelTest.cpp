// Cancelled rounds: what runs, what is skipped, and how far a cancel reaches.
#include <orvan/database/DataBase.h>
#include <orvan/database/Entity.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class ParallelCancelTest : public Testing::ParallelFixture {};

/// A callback that counts its runs and how many of its kind are alive.
class Counted : public Parallel::CallBack {
 public:
  Counted(std::atomic<int>& alive_, std::atomic<int>& runs_) : alive(alive_), runs(runs_) {
    ++alive;
  }
  ~Counted() override { --alive; }
  void call() override { ++runs; }

 private:
  std::atomic<int>& alive;
  std::atomic<int>& runs;
};

/// Spins until `condition` holds.
template <typename Condition>
void spinUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

TEST_F(ParallelCancelTest, UnstartedJobsAreSkippedAndRunningOnesFinish) {
  for (const bool autoDelete : {true, false}) {
    SCOPED_TRACE(autoDelete ? "auto-delete" : "kept");
    pool()->setSize(2);
    std::atomic<int> alive{0}, runs{0}, held{0};
    Semaphore release;
    {
      Parallel parallel;
      parallel.setAutoDelete(autoDelete);
      // Both workers held, so that the other jobs stay queued.
      for (int i = 0; i < 2; ++i)
        parallel.add([&] {
          ++held;
          release.wait();
          ++runs;
        });
      spinUntil([&] { return held.load() == 2; });
      for (int i = 0; i < 100; ++i) parallel.add(new Counted(alive, runs));
      parallel.cancel();
      EXPECT_TRUE(parallel.isCancelled());
      // Added after the cancel, in the same round: skipped too.
      for (int i = 0; i < 10; ++i) parallel.add(new Counted(alive, runs));
      release.post();
      release.post();
      parallel.wait();
      EXPECT_EQ(runs.load(), 2) << "only the jobs that had started ran";
      EXPECT_EQ(parallel.getSkipped(), 110u);
      const Parallel::Failures failures = parallel.getFailures();
      EXPECT_EQ(failures.total, 0u) << "a skipped job is no failure";
      EXPECT_EQ(failures.ran, 2u);
      EXPECT_TRUE(parallel.isCancelled()) << "until the next add";
      // Their callbacks: gone before the closing wait returned, or kept with
      // the Parallel like finished jobs.
      EXPECT_EQ(alive.load(), autoDelete ? 0 : 110);

      // The next add starts a round that runs.
      parallel.add(new Counted(alive, runs));
      EXPECT_FALSE(parallel.isCancelled());
      EXPECT_EQ(parallel.getSkipped(), 0u);
      parallel.wait();
      EXPECT_EQ(runs.load(), 3);
      EXPECT_EQ(parallel.getFailures().ran, 1u);
    }
    EXPECT_EQ(alive.load(), 0);
  }
}

TEST_F(ParallelCancelTest, ARunningJobSeesItsRoundCancelled) {
  for (const std::int32_t workers : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    EXPECT_FALSE(Parallel::isCurrentJobCancelled()) << "outside any job";
    std::atomic<bool> sawIt{false};
    Parallel parallel;
    parallel.add([&] {
      EXPECT_FALSE(Parallel::isCurrentJobCancelled());
      parallel.cancel();  // from inside its own job
      sawIt = Parallel::isCurrentJobCancelled();
    });
    parallel.wait();
    EXPECT_TRUE(sawIt.load());
    EXPECT_EQ(parallel.getSkipped(), 0u);
  }
}

// The cancel of a round reaches the work that its jobs wait for or make: the
// nested Parallels they wait for, those they make once it is cancelled, and
// the loops they run; never the library's own Parallels.
TEST_F(ParallelCancelTest, TheCancelReachesTheWorkThatDependsOnTheRound) {
  pool()->setSize(3);
  std::atomic<bool> innerCancelled{false}, madeLaterCancelled{false};
  std::atomic<std::size_t> innerSkipped{0};
  std::atomic<int> innerRuns{0}, loopRuns{0};
  Parallel::Failures loop;
  std::atomic<int> ends{0};
  class Ending : public Entity {
   public:
    explicit Ending(std::atomic<int>& ends_) : ends(ends_) {}
    void destroyEntity(int) override {
      ++ends;
      delete this;
    }

   private:
    std::atomic<int>& ends;
  };
  Semaphore started;
  Parallel outer;
  outer.add([&] {
    // A nested Parallel, waited for while the cancel comes: its queued jobs
    // are skipped.
    Parallel inner;
    std::atomic<int> innerHeld{0};
    for (int i = 0; i < 3; ++i)
      inner.add([&] {
        if (++innerHeld == 3) started.post();
        spinUntil([&] { return Parallel::isCurrentJobCancelled(); });
        ++innerRuns;
      });
    for (int i = 0; i < 200; ++i) inner.add([&] { ++innerRuns; });
    inner.wait();
    innerCancelled = inner.isCancelled();
    innerSkipped = inner.getSkipped();

    // Made once the round is cancelled: cancelled from the start.
    Parallel later;
    madeLaterCancelled = later.isCancelled();
    later.add([&] { ++innerRuns; });
    later.wait();

    // A loop hands out nothing more.
    loop = Parallel::forEach(0, 100000, [&](int) { ++loopRuns; });

    // The library's own work is done whole.
    DataBase dataBase;
    for (int i = 0; i < 100; ++i) dataBase.add(new Ending(ends));
    dataBase.clear();
  });
  started.wait();  // the inner jobs that started hold the threads
  outer.cancel();
  outer.wait();
  EXPECT_TRUE(innerCancelled.load());
  EXPECT_TRUE(madeLaterCancelled.load());
  EXPECT_EQ(innerRuns.load(), 3) << "the inner jobs that had started, and none after";
  EXPECT_EQ(innerSkipped.load(), 200u);
  EXPECT_EQ(loopRuns.load(), 0);
  EXPECT_EQ(loop.ran, 0u);
  EXPECT_EQ(ends.load(), 100);
}

TEST_F(ParallelCancelTest, ALoopStopsHandingOutItemsAndTellsHowManyRan) {
  for (const std::int32_t workers : {0, 3}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    constexpr int items = 1000000;
    std::atomic<int> runs{0};
    Parallel::Failures answer;
    Parallel outer;
    outer.add([&] {
      answer = Parallel::forEach(
          0, items,
          [&](int i) {
            ++runs;
            if (i == 1000) outer.cancel();
          },
          1);
    });
    outer.wait();
    EXPECT_EQ(answer.ran, static_cast<std::size_t>(runs.load()));
    EXPECT_GT(answer.ran, 0u);
    EXPECT_LT(answer.ran, static_cast<std::size_t>(items)) << "the loop went on after the cancel";
  }
}

TEST_F(ParallelCancelTest, SkippedJobsDoNotStepAndTheClosingWaitClearsTheBar) {
  pool()->setSize(1);
  std::atomic<int> held{0};
  Semaphore release;
  auto* progress = new ParallelProgress(10);
  Parallel parallel;
  parallel.setProgress(progress);
  parallel.setProgressEnabled(true);
  Core::ProgressManager::getInstance()->setRoot(progress);
  parallel.add([&] {
    ++held;
    release.wait();
  });
  spinUntil([&] { return held.load() == 1; });
  for (int i = 0; i < 9; ++i) parallel.add([] {});
  parallel.cancel();
  release.post();
  parallel.wait();
  EXPECT_EQ(progress->getCount(), 1) << "only the job that ran stepped";
  EXPECT_EQ(Core::ProgressManager::getInstance()->getRoot(), nullptr);
  const std::vector<int> percents = console.received();
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), -1) << "the bar was left drawn";
}

// Cancels racing adds and waits: every job runs at most once, and every
// callback is freed (the sanitizers watch).
TEST_F(ParallelCancelTest, CancelsRaceAddsAndWaits) {
  pool()->setSize(3);
  constexpr int rounds = 300;
  constexpr int jobsPerRound = 50;
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(rounds) * jobsPerRound);
  std::atomic<int> alive{0};
  for (int round = 0; round < rounds; ++round) {
    Parallel parallel;
    parallel.setAutoDelete(round % 2 == 0);
    std::thread adder([&] {
      for (int i = 0; i < jobsPerRound; ++i) {
        std::atomic<int>& slot = runs[static_cast<std::size_t>(round * jobsPerRound + i)];
        parallel.add([counted = std::make_shared<Counted>(alive, slot)] { counted->call(); });
      }
    });
    std::thread canceller([&] { parallel.cancel(); });
    std::thread waiter([&] { parallel.wait(); });
    adder.join();
    canceller.join();
    waiter.join();
    parallel.wait();
  }
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_LE(runs[i].load(), 1) << "job " << i;
  EXPECT_EQ(alive.load(), 0);
}

}  // namespace
