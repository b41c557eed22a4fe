// The inside of the job pool: its queue, its workers, and how idle workers
// sleep and are woken.
//
// Queue. A job is pushed without a lock onto `incoming`, a stack linked
// through the jobs' `next`. Whoever takes a job holds `queueLock` and first
// moves every incoming job, newest first, in front of `head`, the chain of
// queued jobs (linked both ways through `previous` and `next`), and behind the
// newest queued job of its owner. Workers then take `head`, the newest job; a
// waiting thread takes its Parallel's oldest.
//
// Waking. `incoming` and `chained` tell without the lock whether a job is
// queued. A worker that finds none spins on them for a while (at most
// `maxSpinning` at once), then sleeps on `wake`. A push wakes a sleeper only
// when no worker spins; a worker that takes a job while more are queued and
// none spins wakes the next sleeper, so that a burst reaches every worker
// while a trickle of jobs costs no wake in the kernel.
#pragma once

#include <orvan/thread/Mutex.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>

#include "thread/SpinWait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvan {
namespace Core {

/// Internal to the library: the pool's class is exported, its scheduler is
/// not (a nested class would otherwise take the pool's visibility).
#if defined(__GNUC__) && !defined(_WIN32)
#define ORVAN_SCHEDULER_VISIBILITY __attribute__((visibility("hidden")))
#else
#define ORVAN_SCHEDULER_VISIBILITY
#endif

class ORVAN_SCHEDULER_VISIBILITY Parallel::Pool::Scheduler {
 public:
  explicit Scheduler(Pool& pool);

  /// Queues `job` as the newest job.
  void push(Job* job);
  /// Withdraws `job` if no one has taken it.
  bool take(Job* job);
  /// Withdraws the oldest queued job of `parallel` (without workers, up to
  /// `maxTakenWithoutWorkers` of them, oldest first, linked through `next`);
  /// null when none is queued.
  Job* takeOldest(Parallel& parallel);
  /// The loop of a worker: runs jobs until it meets a stop request while no
  /// job is queued; spins, then sleeps, while there is neither.
  void work();
  /// Whether a job is queued, in `incoming` or in the chain.
  bool anyQueued() const {
    return incoming.load(std::memory_order_seq_cst) || chained.load(std::memory_order_seq_cst);
  }

  /// Starts workers numbered from 0 while the number is below `count`.
  /// Called with `sizeMutex` held.
  void startWorkers(std::int32_t count);
  /// Asks every worker to stop, then joins and deletes each one. Called with
  /// `sizeMutex` held and no job queued.
  void stopWorkers();

  /// The workers in creation order; guarded by `sizeMutex`.
  std::vector<Parallel::Thread*> threads;
  /// Serialises resizing, which must not hold the queue lock while it joins
  /// workers (they need it to stop).
  mutable Mutex sizeMutex;

 private:
  /// Moves the incoming jobs into the chain. Called with `queueLock` held.
  void admitIncoming();
  /// Unlinks a queued job from the chain and from its owner's queued jobs
  /// and marks it started. Called with `queueLock` held.
  void unlink(Job* job);
  /// For a worker: a queued job, taken; null when none is at hand or when
  /// another thread holds the queue lock. With one worker it is the newest.
  /// With more, it is the newest of the chain; the incoming jobs are moved
  /// into the chain only when `admit` is set and the chain is empty, so that
  /// workers draining a busy queue leave the pushers' `incoming` alone.
  Job* tryTakeForWorker(bool admit);
  /// Consumes one pending stop request, if there is one.
  bool takeStop();
  /// The finished jobs of one owner that a worker has not counted yet. The
  /// owner cannot go meanwhile, as it waits for them.
  struct Owed {
    Parallel* owner = nullptr;
    std::int64_t count = 0;
    /// Counts them now.
    void settle() {
      if (count) owner->finishJobs(count);
      count = 0;
    }
    /// Counts them now if a thread waits for the owner.
    void settleIfAwaited() {
      if (count && owner->waitingThreads.load(std::memory_order_seq_cst) > 0) settle();
    }
  };

  /// If fewer than `maxSpinning` workers spin already: spins for a while
  /// until it takes a job (answered) or a stop is requested (null). Null at
  /// once otherwise. Settles `owed` on the way when a thread starts waiting
  /// for its owner.
  Job* spinForJob(Owed& owed);
  /// Sleeps on `wake`, unless a stop was requested or work arrived that no
  /// spinner is there to take.
  void sleep();
  /// Wakes one sleeping worker, if there is one.
  void wakeOne();

  /// How many workers spin for work at once; the others sleep. Each spinner
  /// takes processor time from the threads that produce the work.
  static constexpr std::int32_t maxSpinning = 2;
  /// How many rounds of `spinRound` a worker spins before it sleeps: some
  /// tens of microseconds, about the time a sleep and a wake cost together.
  static constexpr unsigned spinRounds = 2000;
  /// How many jobs a waiting thread takes at once from a pool without
  /// workers.
  static constexpr int maxTakenWithoutWorkers = 64;
  /// Every how many rounds a spinner looks for work.
  static constexpr unsigned pollRounds = 16;

  /// The fields that different threads write apart from each other sit on
  /// cache lines of their own, so that a worker taking the lock does not slow
  /// down a thread pushing a job.
  static constexpr std::size_t cacheLine = 64;

  Pool& pool;
  /// Guards `head`, the links of queued jobs, their `started` flags and the
  /// owners' chains of queued jobs.
  alignas(cacheLine) SpinLock queueLock;
  /// The newest admitted job that no one has taken; guarded by `queueLock`.
  Job* head = nullptr;
  /// Jobs pushed and not yet admitted, newest first through `next`.
  alignas(cacheLine) std::atomic<Job*> incoming{nullptr};
  /// Whether `head` is set, for those who look without the lock.
  alignas(cacheLine) std::atomic<bool> chained{false};
  /// The number of workers, for `tryTakeForWorker` and `takeOldest`.
  std::atomic<std::int32_t> workerCount{0};
  /// Stop requests not yet consumed.
  alignas(cacheLine) std::atomic<std::int32_t> stops{0};
  /// Workers that spin for work, and workers asleep (or about to sleep) on
  /// `wake` that no one has claimed to wake yet.
  alignas(cacheLine) std::atomic<std::int32_t> spinning{0};
  alignas(cacheLine) std::atomic<std::int32_t> sleeping{0};
  /// Posted once for each claimed sleeper.
  Semaphore wake;
};

}  // namespace Core
}  // namespace Orvan
