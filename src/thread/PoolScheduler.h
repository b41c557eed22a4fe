// The inside of the job pool: the workers, how they find jobs, and how idle
// workers sleep and are woken.
//
// Finding jobs. A job is queued on its own Parallel (JobQueue.h); a Parallel
// with queued jobs is advertised in the lane of the thread that queued them
// (ThreadContext.h). A worker takes the newest job of the newest Parallel of
// its own lane, else the oldest job of the oldest Parallel of another
// thread's lane, starting from a random one: in a recursion that is the
// largest piece left. A single worker takes the newest job of all instead.
//
// Waking. Workers that run out of work spin, looking for jobs, for some tens
// of microseconds, then sleep on `wake`. A job queued while no worker spins
// wakes a sleeper; a worker that takes a job while more are queued and none
// spins wakes the next, so that a burst reaches every worker while a trickle
// of jobs costs no wake in the kernel. Only workers that have just run out of
// work spin: with work coming rarely, the pool is asleep.
#pragma once

#include <orvan/thread/Mutex.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>

#include "thread/Internal.h"
#include "thread/ParallelState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvan {
namespace Core {

class Lane;
class ThreadContext;

class ORVAN_INTERNAL Parallel::Pool::Scheduler {
 public:
  explicit Scheduler(Pool& pool);

  /// The scheduler of the process's pool, which is built if need be.
  static Scheduler& instance() { return *Pool::instance()->scheduler; }

  /// Queues `job`, already counted by its owner, as the newest job of its
  /// owner, advertises the owner if it is not, and wakes a sleeping waiter of
  /// the owner or a sleeping worker as needed.
  void push(Job& job);

  /// Takes `state` out of its lane, once its queue is empty, so that no lane
  /// points to it; before its `wait` returns.
  static void withdrawAdvertisement(ParallelState& state);

  /// The loop of a worker: runs jobs until it meets a stop request while no
  /// job is queued; spins, then sleeps, while there is neither.
  void work();

  /// Whether any Parallel has a queued job (for `setSize`).
  bool anyQueued();

  /// The number of workers.
  std::int32_t workers() const { return workerCount.load(std::memory_order_relaxed); }

  /// Starts workers numbered from 0 while the number is below `count`.
  /// Called with `sizeMutex` held.
  void startWorkers(std::int32_t count);
  /// Asks every worker to stop, then joins and deletes each one. Called with
  /// `sizeMutex` held.
  void stopWorkers();

  /// The workers in creation order; guarded by `sizeMutex`.
  std::vector<Parallel::Thread*> threads;
  /// Serialises resizing, which must not hold any pool lock while it joins
  /// workers.
  mutable Mutex sizeMutex;

 private:
  /// The finished jobs of one owner that a worker has not counted yet. The
  /// owner cannot go meanwhile, as it waits for them.
  struct Owed {
    ParallelState* owner = nullptr;
    std::int64_t count = 0;
    /// Counts them now.
    void settle() {
      if (count) Parallel::Internals::finishJobs(*owner, count);
      count = 0;
    }
    /// Counts them now if a thread waits for the owner.
    void settleIfAwaited() {
      if (count && owner->waitingThreads.load(std::memory_order_seq_cst) > 0) settle();
    }
  };

  /// A queued job for a worker of `context`, taken; null when none is at
  /// hand. Without `thorough` it skips the lanes that others hold.
  Job* findJob(ThreadContext& context, bool thorough);
  /// A job from `lane`: the newest job of its newest Parallel when `newest`
  /// is set, else the oldest of its oldest. Drops from the lane the Parallels
  /// found empty that a thread waits for (all of them when `thorough`). Null
  /// when the lane has none (or, without `thorough`, is held by another
  /// thread).
  static Job* takeFromLane(Lane& lane, bool newest, bool thorough);
  /// For a single worker: the newest queued job of all, taken.
  Job* takeNewestOfAll();
  /// Spins for up to `budget` rounds until it takes a job (answered) or a
  /// stop is requested (null). Settles `owed` on the way when a thread starts
  /// waiting for its owner. The budget grows when the spin finds a job and
  /// shrinks when it does not.
  Job* spinForJob(ThreadContext& context, Owed& owed, unsigned& budget);
  /// Sleeps on `wake`, unless a stop was requested or work arrived that no
  /// spinner is there to take.
  void sleep();
  /// Wakes one sleeping worker, if there is one.
  void wakeOne();
  /// Wakes a sleeping worker when some may be and none spins.
  void wakeIfIdle() {
    if (sleeping.load(std::memory_order_seq_cst) > 0 &&
        spinning.load(std::memory_order_seq_cst) == 0)
      wakeOne();
  }
  /// Consumes one pending stop request, if there is one.
  bool takeStop();
  /// Whether some lane lists a Parallel.
  static bool anyAdvertised();

  /// How many rounds of `spinRound` a worker spins before it sleeps, at
  /// first and at most: some tens of microseconds, about the time a sleep and
  /// a wake cost together, while work keeps coming; and at least: a few
  /// microseconds, once spins have found nothing for a while, so that work
  /// that comes rarely costs little more than its wakes.
  static constexpr unsigned spinRounds = 2000;
  static constexpr unsigned leastSpinRounds = 64;
  /// Every how many rounds a spinner looks for work.
  static constexpr unsigned pollRounds = 16;
  /// How many jobs a waiting thread takes at once from a pool without
  /// workers.
  static constexpr int maxTakenWithoutWorkers = 64;

  static constexpr std::size_t cacheLine = 64;

  Pool& pool;
  /// The number of workers; read by every thread that queues a job.
  alignas(cacheLine) std::atomic<std::int32_t> workerCount{0};
  /// With a single worker: the stamp of the newest job queued.
  alignas(cacheLine) std::atomic<std::uint64_t> stamps{0};
  /// Stop requests not yet consumed.
  alignas(cacheLine) std::atomic<std::int32_t> stops{0};
  /// Workers that spin for work, and workers asleep (or about to sleep) on
  /// `wake` that no one has claimed to wake yet.
  alignas(cacheLine) std::atomic<std::int32_t> spinning{0};
  alignas(cacheLine) std::atomic<std::int32_t> sleeping{0};
  /// Posted once for each claimed sleeper.
  Semaphore wake;

  friend class Parallel::Internals;
};

}  // namespace Core
}  // namespace Orvan
