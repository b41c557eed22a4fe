// A Parallel's queue of unstarted jobs, and taking jobs out of it.
//
// The queue is a ring of job pointers, oldest first, in the Parallel's own
// storage while it holds few jobs and in a larger array of its own when it
// grows; the Parallel's queue lock guards it. Taking jobs reads neighbouring
// slots, not the jobs themselves, so a thread that runs a long run of jobs
// meets them in memory one after the other rather than link by link. A job
// withdrawn from the middle (`Pool::take`) leaves an empty slot that the ends
// skip. A job taken out is marked started and is the taker's to run.
#pragma once

#include <orvan/thread/Parallel.h>

#include "thread/ParallelState.h"
#include "thread/SpinWait.h"

#include <cstddef>

namespace Orvan {
namespace Core {

/// Takes the oldest queued job of `state`; queue lock held. Null when none is
/// queued.
Parallel::Job* takeOldestLocked(ParallelState& state);
/// Takes the newest queued job of `state`; queue lock held.
Parallel::Job* takeNewestLocked(ParallelState& state);

/// Queues `job` as the newest job of `state`; queue lock held, and room for
/// it made with `makeRoom`.
void queueNewestLocked(ParallelState& state, Parallel::Job& job);
/// Makes room in the queue of `state` for one more job, growing it if need
/// be; takes the queue lock for its looks and leaves it held on return.
/// Throws std::bad_alloc, with the lock left free.
void lockWithRoom(ParallelState& state);

/// Gives the queue of `state`, empty, its own storage back when it grew
/// large; queue lock held. Answers the array to free once the lock is left.
Parallel::Job** shrinkEmptyLocked(ParallelState& state);

/// Takes up to `most` of the oldest jobs of `state`, linked through `next`,
/// oldest first; null when none is queued.
inline Parallel::Job* takeOldest(ParallelState& state, int most = 1) {
  // Looked at without the lock first: waiting threads poll queues that are
  // mostly empty.
  if (state.queued.load(std::memory_order_relaxed) == 0) return nullptr;
  SpinLockGuard guard(state.queueLock);
  Parallel::Job* first = nullptr;
  Parallel::Job** last = &first;
  for (int taken = 0; taken < most; ++taken) {
    Parallel::Job* job = takeOldestLocked(state);
    if (!job) break;
    *last = job;
    last = &job->next;
  }
  return first;
}

/// Withdraws the queued `job` if no one has taken it, and answers whether it
/// did.
bool takeQueued(Parallel::Job& job);

}  // namespace Core
}  // namespace Orvan
