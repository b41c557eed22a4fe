// Taking jobs out of a Parallel's queue of unstarted jobs.
//
// The queue runs from its oldest job through `next` to its newest, and back
// through `previous`; the Parallel's queue lock guards it. A job taken out is
// marked started and is the taker's to run.
#pragma once

#include <orvan/thread/Parallel.h>

#include "thread/ParallelState.h"

namespace Orvan {
namespace Core {

/// Unlinks the queued `job` of `state` and marks it started; queue lock held.
inline void unlinkQueued(ParallelState& state, Parallel::Job& job) {
  if (job.previous)
    job.previous->next = job.next;
  else
    state.oldest = job.next;
  if (job.next)
    job.next->previous = job.previous;
  else
    state.newest = job.previous;
  job.previous = nullptr;
  job.next = nullptr;
  Parallel::Job::Internals::state(job).started = true;
  state.queued.store(state.queued.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

/// Takes up to `most` of the oldest jobs of `state`, linked through `next`,
/// oldest first; null when none is queued.
inline Parallel::Job* takeOldest(ParallelState& state, int most = 1) {
  // Looked at without the lock first: waiting threads poll queues that are
  // mostly empty.
  if (state.queued.load(std::memory_order_relaxed) == 0) return nullptr;
  SpinLockGuard guard(state.queueLock);
  Parallel::Job* first = nullptr;
  Parallel::Job** last = &first;
  for (int taken = 0; taken < most && state.oldest; ++taken) {
    Parallel::Job* job = state.oldest;
    unlinkQueued(state, *job);
    *last = job;
    last = &job->next;
  }
  return first;
}

/// Withdraws the queued `job` if no one has taken it, and answers whether it
/// did.
inline bool takeQueued(Parallel::Job& job) {
  ParallelState& state = ownerState(job);
  SpinLockGuard guard(state.queueLock);
  // Started, or never queued.
  if (Parallel::Job::Internals::state(job).started || (!job.previous && state.oldest != &job))
    return false;
  unlinkQueued(state, job);
  return true;
}

}  // namespace Core
}  // namespace Orvan
