// The private state of a Parallel and of its jobs, kept in the opaque storage
// that Parallel.h reserves for them, and the library's access to it.
//
// A Parallel's unstarted jobs wait in its own queue, oldest first (see
// JobQueue.h). While the queue holds jobs, the
// Parallel is advertised in the lane of the thread that queued the first of
// them (see ThreadContext.h), where idle workers find it. The count of jobs
// not yet finished tells its waiting threads when to return; those that sleep
// are listed as sleepers. The waits that its jobs make are listed as child
// waits, through which the threads that wait for this Parallel help (see
// WaitGraph.h).
//
// Locks, all spin locks held for a few steps and never while a job runs. In
// the order in which a thread may hold them at once: a lane's lock, then the
// queue's take lock, then its put lock, then the sleep lock (a worker taking
// a job from an advertised Parallel holds the first two). No other lock of the
// library is taken while one of these is held, and no thread holds the locks
// of two Parallels at once.
#pragma once

#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>

#include "thread/Internal.h"
#include "thread/JobQueue.h"
#include "thread/SpinWait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace Orvan {
namespace Core {

class Lane;
struct WaitRecord;

/// The private state of a job.
struct JobState {
  Parallel* owner;
  Parallel::CallBack* callback;
  /// Whether the job lives in a block of a thread's JobBlocks; false for a
  /// job that a host made with `new`.
  bool inBlock = false;
  /// Set once a worker or a waiting thread has taken the job; guarded by the
  /// owner's queue (its take lock).
  bool started = false;
  bool autoDelete;
  /// Whether the callback was made in the room beside the job.
  bool callbackInRoom = false;
  /// Whether the owner keeps the job, once it has run, until it is destroyed
  /// (a job of `add` without `autoDelete`).
  bool kept = false;
};

/// A thread asleep in `wait` until the jobs have finished or a job is queued;
/// it lives on that thread's stack.
struct Sleeper {
  Semaphore* parker;
  Sleeper* next;
};

/// The private state of a Parallel.
struct ParallelState {
  explicit ParallelState(Parallel& owner) : self(owner) {}

  ParallelState(const ParallelState&) = delete;
  ParallelState& operator=(const ParallelState&) = delete;

  Parallel& self;

  std::atomic<ParallelProgress*> progress{nullptr};
  std::atomic<bool> autoDelete{false};
  std::atomic<bool> progressEnabled{false};

  /// Where the round stands: running, cancelled, or cancelled and closed by
  /// the wait that returned after the cancel (until the next `add`).
  enum Round : std::uint8_t { running, cancelled, cancelledAndClosed };
  std::atomic<std::uint8_t> round{running};
  /// The jobs of the round that were skipped, not run, since the cancel.
  std::atomic<std::size_t> skipped{0};
  /// Whether `cancel` reaches it: not for the library's own Parallels (the
  /// destroyers of a database clear), whose work must all be done.
  bool cancellable = true;
  /// A Parallel whose cancel this one follows while it lives: for a loop's
  /// helpers, the Parallel whose job runs the loop. Null otherwise.
  ParallelState* followed = nullptr;

  /// Whether the round is cancelled now, by its own cancel or through the
  /// Parallel it follows.
  bool isCancelled() const {
    return round.load(std::memory_order_acquire) == cancelled ||
           (followed && followed->round.load(std::memory_order_acquire) == cancelled);
  }

  /// Where the Parallel stands in a lane: not there, about to be linked by
  /// the thread that queued its first job, or linked.
  enum Advertisement : std::uint8_t { notAdvertised, advertising, advertised };

  /// The unstarted jobs. Its `putLock` also guards the changes of
  /// `advertisement` but to `notAdvertised` (under both of its locks) and
  /// the registration of sleepers.
  JobQueue queue;
  std::atomic<std::uint8_t> advertisement{notAdvertised};
  /// Threads asleep in `wait`: a job queued while there are any wakes them.
  /// Written under the put lock and the sleep lock, read under either.
  std::atomic<std::int32_t> sleepingWaiters{0};
  /// With a single worker: when the newest job was queued, so that the
  /// worker takes the newest job of all.
  std::atomic<std::uint64_t> newestStamp{0};

  /// The links of the advertisement, guarded by the lock of `lane`; `lane`
  /// is also read without that lock, to find the lock.
  std::atomic<Lane*> lane{nullptr};
  ParallelState* olderInLane = nullptr;
  ParallelState* newerInLane = nullptr;

  // The completion, written as jobs finish.
  /// Jobs counted and not yet finished. Counted down without a lock except
  /// to 0, which happens under `sleepLock`, and read as 0 only under it.
  alignas(64) std::atomic<std::int64_t> unfinished{0};
  /// Jobs counted finished, skipped ones included.
  std::atomic<std::uint64_t> finished{0};
  /// The finished jobs kept until the Parallel is destroyed, linked through
  /// `next`; pushed by the threads that finish them, as `finished` is.
  std::atomic<Parallel::Job*> keptJobs{nullptr};
  /// Threads inside `wait`: workers then count the jobs that they finish at
  /// once rather than a few at a time. Away from `unfinished`, which the
  /// thread adding jobs writes at every job, since workers read it whenever
  /// they find no job.
  alignas(64) std::atomic<std::int32_t> waitingThreads{0};
  /// Guards `sleepers` and the count of `unfinished` reaching 0; taken inside
  /// the queue's put lock when both are needed.
  SpinLock sleepLock;
  Sleeper* sleepers = nullptr;

  /// Guards `childWaits`, and the `pins` and `leaving` of its records.
  SpinLock graphLock;
  /// The waits that jobs of this Parallel make now; written under the lock,
  /// also read without it to tell that there is none.
  std::atomic<WaitRecord*> childWaits{nullptr};

  /// Guards `collected`, `published` and `finishedBefore`; on a line of its
  /// own, away from what finishing threads write.
  alignas(64) mutable SpinLock failuresLock;
  /// `finished` when the round began.
  std::uint64_t finishedBefore = 0;
  /// The failures of the round under way, and those of the round that the
  /// latest `wait` closed.
  Parallel::Failures collected;
  Parallel::Failures published;
};

/// The library's access to the private state of a Parallel.
class ORVAN_INTERNAL Parallel::Internals {
 public:
  static ParallelState& state(Parallel& parallel) {
    return *std::launder(reinterpret_cast<ParallelState*>(parallel.state));
  }
  static const ParallelState& state(const Parallel& parallel) {
    return *std::launder(reinterpret_cast<const ParallelState*>(parallel.state));
  }
  /// Makes and destroys the state in its storage.
  static void construct(Parallel& parallel);
  static void destroy(Parallel& parallel);

  /// Cancels the round of `state` (see Parallel::cancel) and, in turn, of
  /// the Parallels that its jobs wait for.
  static void cancel(ParallelState& state);
  /// Skips `job`, a job of a cancelled round that is not queued: it does
  /// not run, counts as skipped, and goes as a finished job goes (deleted
  /// with `autoDelete`, kept otherwise). The caller counts it finished.
  static void skip(Parallel::Job& job);
  /// Makes `parallel` one of the library's own, which `cancel` never
  /// reaches.
  static void makeUncancellable(Parallel& parallel);
  /// The state of a new Parallel made by a loop inside a job (or outside
  /// any): it follows the cancel of the Parallel whose job runs the loop.
  static void followEnclosingJob(Parallel& parallel);

  /// Logs the exception being handled as a job's failure and records it in
  /// the round under way; for jobs and for forEach's items. Called inside a
  /// `catch (...)` of the library.
  static void recordCaughtFailure(ParallelState& state);

  /// Counts `count` jobs of `state` finished and wakes its sleeping waiters
  /// when they were the last; the Parallel may be gone as soon as it returns.
  static void finishJobs(ParallelState& state, std::int64_t count);

  /// The room for a callback in a job's block, past the job at the room's
  /// alignment, and the size of a block.
  static constexpr std::size_t callBackRoomOffset =
      (sizeof(Job) + callBackRoomAlignment - 1) / callBackRoomAlignment * callBackRoomAlignment;
  static constexpr std::size_t jobBlockSize = callBackRoomOffset + callBackRoom;

  static_assert(sizeof(ParallelState) <= sizeof(Parallel::state),
                "the state of a Parallel outgrew its storage");
  static_assert(alignof(ParallelState) <= 64, "the state of a Parallel needs a stricter alignment");
};

/// The library's access to the private state of a job.
class ORVAN_INTERNAL Parallel::Job::Internals {
 public:
  static JobState& state(Job& job) { return *std::launder(reinterpret_cast<JobState*>(job.state)); }

  /// `Job::run` without its last step: answers the owner, which the caller
  /// must still tell (with `finishJobs`) that the job has finished.
  static ParallelState& runUncounted(Job& job);

  /// Destroys a job and frees or recycles its storage.
  static void dispose(Job& job);

  static_assert(sizeof(JobState) <= sizeof(Job::state), "the state of a job outgrew its storage");
  static_assert(alignof(JobState) <= 8, "the state of a job needs a stricter alignment");
};

/// The state of the Parallel that owns `job`.
inline ParallelState& ownerState(Parallel::Job& job) {
  return Parallel::Internals::state(*Parallel::Job::Internals::state(job).owner);
}

/// Takes up to `most` of the oldest jobs of `state`, linked through `next`,
/// oldest first; null when none is queued.
inline Parallel::Job* takeOldest(ParallelState& state, int most = 1) {
  // Looked at without the lock first: waiting threads poll queues that are
  // mostly empty.
  if (state.queue.size() == 0) return nullptr;
  SpinLockGuard guard(state.queue.takeLock);
  Parallel::Job* first = nullptr;
  Parallel::Job** last = &first;
  for (int taken = 0; taken < most; ++taken) {
    Parallel::Job* job = state.queue.takeOldest();
    if (!job) break;
    *last = job;
    last = &job->next;
  }
  return first;
}

/// One job that the calling thread is running, linked to the job that it runs
/// inside (a thread that waits from inside a job runs other jobs within it).
struct RunningJob {
  ParallelState* owner;
  const RunningJob* outer;
};

/// The innermost job that the calling thread is running; null outside jobs.
const RunningJob* innermostRunningJob();

}  // namespace Core
}  // namespace Orvan
