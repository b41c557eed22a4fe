// The waits that jobs make, through which waiting threads help.
//
// A job that waits for a Parallel (in `wait` or in its destructor) registers
// a WaitRecord with the Parallel whose job it is, its child waits, for as long
// as the wait lasts. A thread that waits for a Parallel and finds none of its
// own jobs queued looks through its child waits, and theirs in turn, for an
// unstarted job of a Parallel waited for; so it only ever runs work that its
// own wait depends on. The same records tell whether a new wait would wait
// for the calling job.
//
// A record is reached only from its awaiting Parallel's list, under that
// Parallel's graph lock: a thread that looks further pins the record and
// leaves the lock, and the wait that made the record does not end while it is
// pinned. So no thread ever holds the graph locks of two Parallels at once,
// and the Parallel waited for lives while a helper looks at its queue.
#pragma once

#include <orvan/thread/Parallel.h>

namespace Orvan {
namespace Core {

struct ParallelState;

/// One wait made from inside a job; it lives on the waiting thread's stack.
struct WaitRecord {
  /// The Parallel waited for.
  ParallelState* waited;
  /// The Parallel of the job that waits.
  ParallelState* awaiting;
  /// Whether other threads may run the jobs waited for: not while the
  /// waiting thread holds a Mutex.
  bool helpable;
  /// Set once the wait is over; helpers no longer pin the record then.
  /// Guarded by the awaiting Parallel's graph lock.
  bool leaving = false;
  /// Helpers looking through the record now; guarded by that lock too.
  int pins = 0;
  WaitRecord* previous = nullptr;
  WaitRecord* next = nullptr;
};

/// Registers a wait with its awaiting Parallel.
void enterWait(WaitRecord& record);
/// Unregisters it, once no helper looks through it any more.
void leaveWait(WaitRecord& record);

/// Whether the completion of `waited` awaits a job of `owner`: `owner` is
/// `waited`, or a Parallel that a job of `waited` waits for, directly or
/// through others.
bool awaits(ParallelState& waited, const ParallelState& owner);

/// Calls `visit` with the Parallel of each wait that a job of `state` makes
/// now, each kept alive while `visit` runs.
void forEachChildWait(ParallelState& state, void (*visit)(ParallelState& child));

/// An unstarted job of a Parallel that a job of `state` waits for (with
/// `deep`, also through others, the nearest first; never one of `state`
/// itself), taken; null when there is none. Only waits that may be helped are
/// looked through.
Parallel::Job* takeAwaitedJob(ParallelState& state, bool deep);

}  // namespace Core
}  // namespace Orvan
