// What the job pool keeps for each thread that adds, runs or waits for jobs:
// its lane, its job storage and the semaphore it sleeps on.
//
// A lane lists, oldest first, the Parallels with queued jobs that the thread
// advertised: the thread that queues a job on a Parallel whose queue has no
// advertisement links the Parallel into its own lane. Idle workers look in
// their own lane first (newest first), then in the lanes of the others (oldest
// first, the largest pieces of a recursion). A Parallel found with an empty
// queue leaves the lane; its `wait` takes it out before it returns, so that no
// lane points to a Parallel that is gone.
//
// Contexts are made on a thread's first use of the pool, registered for the
// workers to look into, and never freed: when a thread ends, its context goes
// to the next thread that needs one, with what its lane and its storage hold.
// So there are never more contexts than threads alive at once.
#pragma once

#include <orvan/thread/Semaphore.h>

#include "thread/JobBlocks.h"
#include "thread/SpinWait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Orvan {
namespace Core {

struct ParallelState;

class Lane {
 public:
  /// Guards the list and the lane links of the Parallels in it. A queue lock
  /// may be taken while it is held, never the other way round.
  SpinLock lock;

  /// Links `state` as the newest Parallel of the lane; lock held.
  void link(ParallelState& state);
  /// Unlinks `state`, which is in this lane; lock held.
  void unlink(ParallelState& state);

  ParallelState* oldest = nullptr;
  ParallelState* newest = nullptr;
  /// Whether the lane lists a Parallel, for those who look without the lock.
  std::atomic<bool> listing{false};
};

class ThreadContext {
 public:
  ThreadContext();
  ThreadContext(const ThreadContext&) = delete;
  ThreadContext& operator=(const ThreadContext&) = delete;

  /// The Parallels that this thread advertised; on a cache line of its own.
  alignas(64) Lane lane;
  JobBlocks blocks;
  /// Where the thread sleeps in `wait`.
  Semaphore parker;
  /// For the choice of the lanes a worker looks into first.
  std::uint32_t seed;
  /// How many rounds the thread spins in `wait` before it sleeps: it grows
  /// while the jobs waited for end within the spin, and shrinks while they do
  /// not.
  unsigned waitSpinBudget;
  /// The next free context, while this one is free.
  ThreadContext* nextFree = nullptr;

  /// A pseudo-random number, for this context's thread only.
  std::uint32_t random() {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    return seed;
  }
};

/// The most rounds, and the least, that a thread spins in `wait` before it
/// sleeps.
constexpr unsigned mostWaitSpinRounds = 2000;
constexpr unsigned leastWaitSpinRounds = 64;

/// The calling thread's context, made (or taken over from a thread that
/// ended) on its first call. Throws what the platform throws when it cannot
/// arrange for the context's return at the thread's end, or std::bad_alloc.
ThreadContext& currentContext();

/// The calling thread's context if it has one; null otherwise.
ThreadContext* currentContextIfAny();

/// Every context made so far, `count` of them, for the workers to look into.
/// The array stays valid for good.
ThreadContext* const* allContexts(std::size_t& count);

}  // namespace Core
}  // namespace Orvan
