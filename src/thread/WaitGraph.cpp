#include "thread/WaitGraph.h"

#include "thread/ParallelState.h"
#include "thread/SpinWait.h"

namespace Orvan {
namespace Core {

void enterWait(WaitRecord& record) {
  ParallelState& awaiting = *record.awaiting;
  SpinLockGuard guard(awaiting.graphLock);
  record.next = awaiting.childWaits.load(std::memory_order_relaxed);
  if (record.next) record.next->previous = &record;
  awaiting.childWaits.store(&record, std::memory_order_relaxed);
}

void leaveWait(WaitRecord& record) {
  ParallelState& awaiting = *record.awaiting;
  awaiting.graphLock.lock();
  record.leaving = true;
  // A helper pins the record only for a look at a queue, never while it runs
  // a job, so this spin is short.
  for (unsigned round = 0; record.pins > 0; ++round) {
    awaiting.graphLock.unlock();
    spinRound(round);
    awaiting.graphLock.lock();
  }
  if (record.previous)
    record.previous->next = record.next;
  else
    awaiting.childWaits.store(record.next, std::memory_order_relaxed);
  if (record.next) record.next->previous = record.previous;
  awaiting.graphLock.unlock();
}

namespace {

/// Calls `visit` with the Parallel of each child wait of `state` (only those
/// that may be helped when `helpableOnly` is set), each pinned while `visit`
/// runs, until `visit` answers true; answers whether it did.
template <typename Visit>
bool anyChildWait(ParallelState& state, bool helpableOnly, Visit&& visit) {
  // A Parallel that no job of its own waits for, the usual case, is
  // answered without its lock.
  if (!state.childWaits.load(std::memory_order_relaxed)) return false;
  state.graphLock.lock();
  for (WaitRecord* record = state.childWaits.load(std::memory_order_relaxed); record;
       record = record->next) {
    if (record->leaving || (helpableOnly && !record->helpable)) continue;
    ++record->pins;
    state.graphLock.unlock();
    const bool found = visit(*record->waited);
    state.graphLock.lock();
    --record->pins;
    // Still linked: its wait does not unlink it while it was pinned, and
    // cannot before this thread leaves the lock.
    if (found) {
      state.graphLock.unlock();
      return true;
    }
  }
  state.graphLock.unlock();
  return false;
}

}  // namespace

void forEachChildWait(ParallelState& state, void (*visit)(ParallelState& child)) {
  anyChildWait(state, false, [visit](ParallelState& child) {
    visit(child);
    return false;
  });
}

bool awaits(ParallelState& waited, const ParallelState& owner) {
  if (&waited == &owner) return true;
  return anyChildWait(waited, false, [&](ParallelState& child) { return awaits(child, owner); });
}

Parallel::Job* takeAwaitedJob(ParallelState& state, bool deep) {
  Parallel::Job* job = nullptr;
  // The waits of this Parallel's own jobs first, then those further down:
  // the nearest jobs are the largest pieces of a recursion.
  anyChildWait(state, true, [&](ParallelState& child) {
    job = takeOldest(child);
    return job != nullptr;
  });
  if (job || !deep) return job;
  anyChildWait(state, true, [&](ParallelState& child) {
    job = takeAwaitedJob(child, true);
    return job != nullptr;
  });
  return job;
}

}  // namespace Core
}  // namespace Orvan
