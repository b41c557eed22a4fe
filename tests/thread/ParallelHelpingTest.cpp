// Waiting threads that run the jobs their own wait depends on: recursions,
// frame loops, and the limits of helping.
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/Mutex.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>
#include <orvan/thread/ThreadLock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "thread/ParallelState.h"
#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class ParallelHelpingTest : public Testing::ParallelFixture {};

/// Runs `scenario` on a thread of its own and fails the whole program when
/// it has not returned after a generous time: a deadlock, which would
/// otherwise hang the test for good.
template <typename Scenario>
void withinTimeOut(Scenario scenario) {
  std::packaged_task<void()> task(scenario);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "the scenario did not return: a deadlock\n");
    std::fflush(stderr);
    std::_Exit(1);
  }
  runner.join();
  done.get();
}

/// Whether a thread sleeps in `wait` for `parallel`: it found nothing it may
/// run and gave up looking.
bool someoneSleepsIn(Parallel& parallel) {
  return Parallel::Internals::state(parallel).sleepingWaiters.load() > 0;
}

/// Spins until `condition` holds.
template <typename Condition>
void spinUntil(Condition condition) {
  while (!condition()) std::this_thread::yield();
}

/// Sums [first, first + count) in halves, each level a Parallel of two jobs
/// that the level waits for, down to pieces of one; counts every leaf.
void forkJoin(std::int64_t first, std::int64_t count, std::vector<std::atomic<int>>& leaves) {
  if (count == 1) {
    ++leaves[static_cast<std::size_t>(first)];
    return;
  }
  const std::int64_t half = count / 2;
  Parallel halves;
  halves.add([&] { forkJoin(first, half, leaves); }).add([&] {
    forkJoin(first + half, count - half, leaves);
  });
  halves.wait();
}

TEST_F(ParallelHelpingTest, ARecursionAndAFrameLoopRunEveryJobOnce) {
  for (const std::int32_t workers : {0, 1, 4}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    // 14 levels below the first.
    std::vector<std::atomic<int>> leaves(std::size_t{1} << 14);
    forkJoin(0, static_cast<std::int64_t>(leaves.size()), leaves);
    // The same through forEach over two halves, from inside a job.
    std::vector<std::atomic<int>> items(std::size_t{1} << 14);
    std::function<void(std::int64_t, std::int64_t)> split = [&](std::int64_t first,
                                                                std::int64_t count) {
      if (count == 1) {
        ++items[static_cast<std::size_t>(first)];
        return;
      }
      Parallel::forEach(0, 2, [&](int which) {
        const std::int64_t half = count / 2;
        if (which == 0)
          split(first, half);
        else
          split(first + half, count - half);
      });
    };
    Parallel outer;
    outer.add([&] { split(0, static_cast<std::int64_t>(items.size())); });
    outer.wait();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      ASSERT_EQ(leaves[i].load(), 1) << "leaf " << i;
      ASSERT_EQ(items[i].load(), 1) << "item " << i;
    }

    constexpr int rounds = 10000;
    constexpr int jobsPerRound = 12;
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(rounds) * jobsPerRound);
    for (int round = 0; round < rounds; ++round) {
      Parallel frame;
      frame.setAutoDelete(round % 2 == 0);
      for (int i = 0; i < jobsPerRound; ++i)
        frame.add(
            [&runs, round, i] { ++runs[static_cast<std::size_t>(round * jobsPerRound + i)]; });
      frame.wait();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i].load(), 1) << "job " << i;
  }
}

// A job of A fills a Parallel B of its own and returns without waiting for
// it: no job of A waits for B, so a thread waiting for A never runs B's job,
// which would wait for that very wait to return.
TEST_F(ParallelHelpingTest, AWaitingThreadRunsOnlyWhatItsOwnJobsWaitFor) {
  for (const std::int32_t workers : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    std::mutex guard;
    std::condition_variable changed;
    bool waitReturned = false;
    bool ranEarly = false;
    std::unique_ptr<Parallel> left;
    {
      Parallel outer;
      outer.add([&] {
        left.reset(new Parallel);
        left->add([&] {
          std::unique_lock<std::mutex> lock(guard);
          // Bounded, so that a fault fails instead of hanging.
          if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return waitReturned; }))
            ranEarly = true;
        });
      });
      outer.wait();
      {
        std::lock_guard<std::mutex> lock(guard);
        waitReturned = true;
      }
      changed.notify_all();
    }
    left.reset();  // waits for the job of B, which may now end
    EXPECT_FALSE(ranEarly) << "the wait for A ran the job of B, which no job of A waits for";
  }
}

// A job of B, which a job of A waits for, calls A.wait: A's completion awaits
// that very job, so the wait is refused, on a worker as on the host's thread
// that helps with B while it waits for A.
TEST_F(ParallelHelpingTest, AWaitOnAnAncestorIsRefusedOnAWorkerAndOnAHelpingThread) {
  pool()->setSize(1);
  const std::int32_t host = Thread::getCurrentKey();
  struct Outcome {
    std::int32_t thread = 0;
    std::string refusal;
  };
  auto tryWait = [](Parallel& ancestor, Outcome& outcome) {
    outcome.thread = Thread::getCurrentKey();
    try {
      ancestor.wait();
    } catch (const ExceptionCore& exception) {
      outcome.refusal = exception.getMessage();
    }
  };
  const std::string expected =
      "a job cannot wait for its own Parallel: only add may be called from inside it";

  {
    // On the worker: A's job runs there, and its child job there too, before
    // the host waits.
    Outcome outcome;
    Semaphore childRan;
    Parallel a;
    a.add([&] {
      Parallel b;
      b.add([&] { tryWait(a, outcome); });
      b.wait();
      childRan.post();
    });
    childRan.wait();
    a.wait();
    EXPECT_GT(outcome.thread, 0) << "the child job did not run on the worker";
    EXPECT_EQ(outcome.refusal, expected);
  }
  {
    // On the host: the worker is held in the first job of B, so only the
    // host, helping while it waits for A, can run the second.
    Outcome outcome;
    Semaphore helped, held;
    Parallel a;
    a.add([&] {
      Parallel b;
      b.add([&] {
         held.post();
         helped.wait();
       }).add([&] {
        tryWait(a, outcome);
        helped.post();
      });
      b.wait();
    });
    held.wait();  // the worker runs A's job and holds the first job of B
    a.wait();
    EXPECT_EQ(outcome.thread, host) << "the child job did not run on the helping thread";
    EXPECT_EQ(outcome.refusal, expected);
  }
}

// The failure of a job that a helping thread ran belongs to the job's own
// Parallel, and names the thread that ran it.
TEST_F(ParallelHelpingTest, AHelpedJobsFailureIsListedByItsOwnParallel) {
  pool()->setSize(1);
  Parallel::Failures inner;
  Semaphore helped, held;
  Parallel a;
  a.add([&] {
    Parallel b;
    b.add([&] {
       held.post();
       helped.wait();
     }).add([&] {
      helped.post();
      throw std::runtime_error("helped and failed");
    });
    b.wait();
    inner = b.getFailures();
  });
  held.wait();  // the worker runs A's job and holds the first job of B
  a.wait();
  ASSERT_EQ(inner.total, 1u);
  ASSERT_EQ(inner.first.size(), 1u);
  EXPECT_EQ(inner.first[0].message, "helped and failed");
  EXPECT_EQ(inner.first[0].thread, "") << "run by the host's thread, which has no name";
  EXPECT_EQ(a.getFailures().total, 0u);
}

// Parallels made, filled, waited for and destroyed inside jobs, round after
// round, while the host's thread helps with them: it must never touch one
// after its wait has returned (the address sanitizer watches), and every job
// runs once. The Parallel goes either with its destructor or right after an
// explicit wait.
TEST_F(ParallelHelpingTest, ParallelsMadeAndDestroyedInsideJobsWhileOthersHelp) {
  for (const bool deleteAfterWait : {false, true}) {
    SCOPED_TRACE(deleteAfterWait ? "deleted after wait" : "destroyed");
    pool()->setSize(3);
    constexpr int jobs = 8;
    constexpr int roundsPerJob = 10000 / jobs;
    std::atomic<int> ran{0};
    Parallel outer;
    for (int j = 0; j < jobs; ++j)
      outer.add([&] {
        for (int round = 0; round < roundsPerJob; ++round) {
          if (deleteAfterWait) {
            auto* inner = new Parallel;
            for (int i = 0; i < 3; ++i) inner->add([&] { ++ran; });
            inner->wait();
            delete inner;
          } else {
            Parallel inner;
            inner.setAutoDelete(round % 2 == 0);
            for (int i = 0; i < 3; ++i) inner.add([&] { ++ran; });
          }
        }
      });
    outer.wait();
    EXPECT_EQ(ran.load(), jobs * roundsPerJob * 3);
  }
}

// A job on the only worker holds a Mutex across a wait whose job takes the
// same Mutex. The host's thread, waiting for the outer Parallel, must not
// take that job: it would block on the Mutex while the worker waits for it.
TEST_F(ParallelHelpingTest, AWaitUnderAMutexIsNotHelpedByOtherThreads) {
  pool()->setSize(1);
  withinTimeOut([] {
    Mutex shared;
    std::atomic<std::int32_t> ranOn{0};
    Semaphore held;
    Parallel a;
    a.add([&] {
      ThreadLock locked(shared);
      Parallel b;
      // The first job keeps the worker busy until the second has started,
      // or until the host's thread gives up looking for work and sleeps: only
      // the host could take the second job meanwhile.
      b.add([&] {
         held.post();
         spinUntil([&] { return ranOn.load() != 0 || someoneSleepsIn(a); });
       }).add([&] {
        ThreadLock again(shared);
        ranOn = Thread::getCurrentKey();
      });
      b.wait();
    });
    held.wait();  // the worker runs A's job and holds the first job of B
    a.wait();
    EXPECT_GT(ranOn.load(), 0) << "the job that takes the Mutex ran on the host's thread";
  });
}

// A job that a host builds itself and hands to the pool is waited for like
// the jobs of `add`.
TEST_F(ParallelHelpingTest, AJobPushedByTheHostIsWaitedFor) {
  for (const std::int32_t workers : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "workers: " << workers);
    pool()->setSize(workers);
    std::atomic<int> ran{0};
    Parallel parallel;
    for (int i = 0; i < 100; ++i)
      Parallel::Pool::instance()->push(
          new Parallel::Job(&parallel, Testing::job([&] { ++ran; }), true));
    parallel.wait();
    EXPECT_EQ(ran.load(), 100);
    // One that the host keeps, withdrawn before anyone ran it and run by the
    // host.
    pool()->setSize(0);
    auto* kept = new Parallel::Job(&parallel, Testing::job([&] { ++ran; }), false);
    Parallel::Pool::instance()->push(kept);
    ASSERT_TRUE(Parallel::Pool::instance()->take(kept));
    EXPECT_FALSE(Parallel::Pool::instance()->take(kept));
    kept->run();
    parallel.wait();
    EXPECT_EQ(ran.load(), 101);
    delete kept;
  }
}

}  // namespace
