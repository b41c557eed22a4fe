// A Parallel's queue of unstarted jobs.
//
// A ring of job pointers, oldest first: in the queue's own slots while it
// holds few jobs, in a larger array of its own once it grows. Threads that
// queue jobs hold `putLock` and move `end`; threads that take jobs hold
// `takeLock` and move `first`. So the thread that adds a batch of jobs and
// the workers that take them do not wait for each other's lock, and each
// lock stays on the cache line of its own side. Taking the newest job, or
// growing or shrinking the ring, needs both locks: `takeLock` first. A job
// withdrawn from the middle (`Pool::take`) leaves an empty slot, skipped by
// the taking side as soon as it is the oldest. Taking jobs reads neighbouring slots, not the jobs
// themselves, so a thread that runs a long run of jobs meets them one after the other in memory
// rather than link by link. A job taken out is marked started and is the taker's to run.
#pragma once

#include <orvan/thread/Parallel.h>

#include "thread/SpinWait.h"

#include <atomic>
#include <cstddef>

namespace Orvan {
namespace Core {

class JobQueue {
 public:
  JobQueue() = default;
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  /// About how many jobs are queued (empty slots included); without a lock.
  std::size_t size() const {
    const std::size_t taken = first.load(std::memory_order_acquire);
    const std::size_t queued = end.load(std::memory_order_acquire);
    return queued > taken ? queued - taken : 0;
  }

  /// Queues `job` as the newest one; takes `putLock` and leaves it held on
  /// return, for the caller's other steps under it. Throws std::bad_alloc,
  /// with the lock left free, when the ring cannot grow.
  void put(Parallel::Job& job);

  /// The oldest queued job, taken; null when none is. `takeLock` held.
  Parallel::Job* takeOldest();
  /// The newest queued job, taken; null when none is. Both locks held.
  Parallel::Job* takeNewest();
  /// Withdraws `job` if it is queued; answers whether it was. `takeLock`
  /// held.
  bool remove(Parallel::Job& job);
  /// Whether no job is queued, for certain; both locks held, or `takeLock`
  /// held and the answer only a hint.
  bool empty() const {
    return first.load(std::memory_order_relaxed) == end.load(std::memory_order_acquire);
  }
  /// Gives an empty ring its own slots back when it grew large; both locks
  /// held. Answers the array to free once the locks are left.
  Parallel::Job** shrinkIfEmpty();
  /// Whether the ring is no larger than what it keeps once empty; read by the
  /// one thread that may change it.
  bool small() const;
  /// Whether a thread holds either lock now.
  bool locked() const { return takeLock.isLocked() || putLock.isLocked(); }

  /// Guards `first`, and the taking side of the ring.
  alignas(64) SpinLock takeLock;

 private:
  /// Takes `job`, found in the ring, out of the count: marks it started.
  static Parallel::Job* taken(Parallel::Job* job);
  Parallel::Job*& slot(std::size_t index) { return slots[index & (capacity - 1)]; }
  /// Moves `index`, an oldest slot, past the empty slots before `last`.
  void skipEmptySlots(std::size_t& index, std::size_t last);

  /// The index of the oldest slot, counted from the queue's first use.
  std::atomic<std::size_t> first{0};

 public:
  /// Guards `end`, and the queueing side of the ring.
  alignas(64) SpinLock putLock;

 private:
  /// The index of the slot past the newest.
  std::atomic<std::size_t> end{0};
  /// The queueing side's last look at `first`, which only grows while the
  /// ring keeps its size: the ring has room while it has room from there,
  /// and `first`, on the takers' line, is read again only when it seems full.
  std::size_t knownFirst = 0;

  /// The ring, `capacity` slots (a power of two); changed under both locks,
  /// read under either.
  alignas(64) Parallel::Job** slots = inlineSlots;
  std::size_t capacity = inlineCapacity;

  static constexpr std::size_t inlineCapacity = 16;
  Parallel::Job* inlineSlots[inlineCapacity];
};

}  // namespace Core
}  // namespace Orvan
