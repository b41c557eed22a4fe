#include <orvan/thread/Parallel.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"
#include "thread/ForcedUnwind.h"
#include "thread/HeldMutexes.h"
#include "thread/ParallelState.h"
#include "thread/PoolScheduler.h"
#include "thread/ReportFailure.h"
#include "thread/RunningThread.h"
#include "thread/ThreadContext.h"
#include "thread/WaitGraph.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

namespace Orvan {
namespace Core {

namespace {

/// The innermost job that the calling thread is running; null outside jobs.
/// Trivially destructible, so it stays usable while the thread ends.
thread_local const RunningJob* innermostJob = nullptr;

/// Marks the calling thread as running a job of `owner` for its lifetime.
class RunningJobScope {
 public:
  explicit RunningJobScope(ParallelState* owner) : frame{owner, innermostJob} {
    innermostJob = &frame;
  }
  ~RunningJobScope() { innermostJob = frame.outer; }
  RunningJobScope(const RunningJobScope&) = delete;
  RunningJobScope& operator=(const RunningJobScope&) = delete;

 private:
  RunningJob frame;
};

/// Registers a wait from inside a job for the wait's lifetime.
class WaitScope {
 public:
  explicit WaitScope(WaitRecord& record_) : record(record_) {
    if (record.awaiting) enterWait(record);
    record.waited->waitingThreads.fetch_add(1, std::memory_order_seq_cst);
  }
  ~WaitScope() {
    record.waited->waitingThreads.fetch_sub(1, std::memory_order_relaxed);
    if (record.awaiting) leaveWait(record);
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  WaitRecord& record;
};

/// Whether every job counted so far has finished. Read as 0 under the sleep
/// lock, which the finisher of the last job holds while it counts it: once
/// the lock is ours, that thread no longer touches the Parallel.
bool allFinished(ParallelState& state) {
  if (state.unfinished.load(std::memory_order_acquire) != 0) return false;
  SpinLockGuard guard(state.sleepLock);
  return state.unfinished.load(std::memory_order_acquire) == 0;
}

/// Sleeps until the jobs of `state` have finished or a job is queued on it
/// (or at once, when either is so already).
void sleepForWork(ParallelState& state, ThreadContext& context) {
  Sleeper sleeper{&context.parker, nullptr};
  {
    // Under the queue's put lock, which `push` holds while it queues and
    // looks for sleepers: either it sees this one, or this one sees its job.
    // The sleep lock within, which the finisher of the last job holds while
    // it counts it.
    SpinLockGuard putGuard(state.queue.putLock);
    if (!state.queue.empty()) return;
    SpinLockGuard sleepGuard(state.sleepLock);
    if (state.unfinished.load(std::memory_order_acquire) == 0) return;
    sleeper.next = state.sleepers;
    state.sleepers = &sleeper;
    state.sleepingWaiters.store(state.sleepingWaiters.load(std::memory_order_relaxed) + 1,
                                std::memory_order_relaxed);
  }
  context.parker.wait(true);
}

/// Every how many rounds of its spin a waiting thread looks for new work.
constexpr unsigned waitPollRounds = 16;
/// The most looks at the nearest waits between two looks all the way down.
constexpr unsigned maxDeepLookGap = 64;

/// The loop of `wait`: runs the jobs of `state` that no one has started, and
/// those of the Parallels that its jobs wait for, until every job of `state`
/// has finished.
void helpUntilFinished(ParallelState& state, Parallel::Pool::Scheduler& scheduler,
                       ThreadContext& context) {
  unsigned idle = 0;
  // How many looks at the nearest waits go before the next look all the way
  // down the waits that depend on this one, and the next such gap. A look
  // down costs a step through every wait under way below, and finds work
  // that idle workers would take anyway: it backs off while it finds none.
  unsigned untilDeepLook = 0;
  unsigned deepLookGap = 1;
  for (;;) {
    // Its own jobs first, oldest first; jobs that they add are queued behind
    // and run too. Without workers no one else would take them: a run of
    // them at once, so that the lock is taken once for many jobs. Their count
    // is settled once they have run: this thread is not the last to touch
    // the Parallel, since it waits for it.
    const int most = scheduler.workers() == 0 ? 64 : 1;
    std::int64_t ran = 0;
    while (Parallel::Job* taken = takeOldest(state, most)) {
      while (Parallel::Job* job = taken) {
        taken = job->next;
        job->next = nullptr;
        Parallel::Job::Internals::runUncounted(*job);
        ++ran;
      }
    }
    if (ran) {
      Parallel::Internals::finishJobs(state, ran);
      idle = 0;
    }
    if (allFinished(state)) {
      // Ended within the spin: the next waits may spin longer.
      if (idle > 0)
        context.waitSpinBudget = std::min(context.waitSpinBudget * 2, mostWaitSpinRounds);
      return;
    }
    // Then the jobs that its jobs wait for, counted at once: their Parallel
    // may be gone as soon as they are.
    const bool deep = untilDeepLook == 0;
    if (deep) {
      untilDeepLook = deepLookGap;
      deepLookGap = std::min(deepLookGap * 2, maxDeepLookGap);
    } else {
      --untilDeepLook;
    }
    if (Parallel::Job* job = takeAwaitedJob(state, deep)) {
      job->run();
      idle = 0;
      untilDeepLook = 0;
      deepLookGap = 1;
      continue;
    }
    if (idle < context.waitSpinBudget) {
      for (unsigned round = 0; round < waitPollRounds; ++round) {
        if (state.queue.size() > 0 || state.unfinished.load(std::memory_order_relaxed) == 0) break;
        spinRound(idle + round);
      }
      idle += waitPollRounds;
      continue;
    }
    // Spun for nothing: the next waits spin less, down to a few rounds.
    context.waitSpinBudget = std::max(context.waitSpinBudget / 2, leastWaitSpinRounds);
    sleepForWork(state, context);
    idle = 0;
  }
}

/// The waiting of `wait`, after its check: returns once every job counted so
/// far has finished.
void waitForJobs(ParallelState& state, const RunningJob* running) {
  // Nothing to wait for: the pool is not needed (nor built, when this
  // Parallel never got a job). Its jobs may have run before the wait all the
  // same, so it may still be advertised.
  if (allFinished(state)) {
    Parallel::Pool::Scheduler::withdrawAdvertisement(state);
    return;
  }
  Parallel::Pool::Scheduler& scheduler = Parallel::Pool::Scheduler::instance();
  ThreadContext& context = currentContext();
  // A wait from inside a job may be helped by the threads that wait for that
  // job's Parallel, unless this thread holds a Mutex.
  WaitRecord record{&state, running ? running->owner : nullptr, heldMutexes() == 0};
  {
    WaitScope waiting(record);
    // What this thread gave back of the jobs it ran is counted off their
    // storage before the wait returns.
    struct CountOff {
      JobBlocks& blocks;
      ~CountOff() { blocks.countOffGiven(); }
    } countOff{context.blocks};
    // A wait from a job of a cancelled round: what it waits for depends on
    // that round, and is cancelled too.
    if (running && running->owner->cancellable && running->owner->isCancelled() &&
        state.round.load(std::memory_order_acquire) != ParallelState::cancelled)
      Parallel::Internals::cancel(state);
    helpUntilFinished(state, scheduler, context);
  }
  Parallel::Pool::Scheduler::withdrawAdvertisement(state);
}

/// Keeps a finished job of `owner`, with its callback, until the Parallel is
/// destroyed, linked through `next`, which the queue no longer uses.
void keep(ParallelState& owner, Parallel::Job& job) {
  Parallel::Job* top = owner.keptJobs.load(std::memory_order_relaxed);
  do {
    job.next = top;
  } while (!owner.keptJobs.compare_exchange_weak(top, &job, std::memory_order_release,
                                                 std::memory_order_relaxed));
}

/// Counts one failure of the round under way and, while fewer than
/// `maxListedFailures` are listed, lists the exception being handled, with
/// the name of the calling thread. Called inside a `catch`.
void recordFailure(ParallelState& state) {
  // Runs inside the job's catch handler, where nothing may escape: a failure
  // that cannot be listed for want of memory is still counted.
  SpinLockGuard guard(state.failuresLock);
  Parallel::Failures& collected = state.collected;
  ++collected.total;
  if (collected.first.size() >= Parallel::maxListedFailures) return;
  try {
    Parallel::Failure failure;
    failure.thread = runningThreadName();
    try {
      throw;
    } catch (const Exception& exception) {
      failure.type = exception.getType();
      failure.message = exception.getMessage();
      failure.function = exception.getFunction();
      failure.file = exception.getFile();
      failure.line = exception.getLine();
    } catch (const std::exception& exception) {
      failure.message = exception.what();
    } catch (...) {
      failure.message = "unhandled exception";
    }
    collected.first.push_back(std::move(failure));
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

const RunningJob* innermostRunningJob() { return innermostJob; }

Parallel::CallBack::~CallBack() = default;

Parallel::Job::Job(Parallel* owner, CallBack* callback, bool autoDelete) {
  JobState* made = new (state) JobState;
  made->owner = owner;
  made->callback = callback;
  made->autoDelete = autoDelete;
}

Parallel::Job::~Job() {
  JobState& job = Internals::state(*this);
  if (job.callbackInRoom)
    job.callback->~CallBack();
  else
    delete job.callback;
}

void Parallel::Job::run() { Parallel::Internals::finishJobs(Internals::runUncounted(*this), 1); }

ParallelState& Parallel::Job::Internals::runUncounted(Job& job) {
  JobState& running = state(job);
  Parallel& parallel = *running.owner;
  ParallelState& owner = Parallel::Internals::state(parallel);
  // Taken, but not started before its round was cancelled: it does not run.
  if (owner.cancellable && owner.isCancelled()) {
    Parallel::Internals::skip(job);
    return owner;
  }
  // Its thread's stack, the same before and after the call: the thread
  // keeps its key while it runs.
  ProgressStack& progressStack = currentProgressStack();
  progressStack.push(owner.progress.load(std::memory_order_acquire));
  {
    RunningJobScope scope(&owner);
    try {
      running.callback->call();
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // Before the job counts as finished, so that `wait` returns with it.
      Parallel::Internals::recordCaughtFailure(owner);
    }
  }
  progressStack.pop();

  if (running.autoDelete) {
    dispose(job);
  } else if (running.kept) {
    keep(owner, job);
  }

  // From here on only the owner is used: the job may be gone.
  if (ParallelProgress* progress = owner.progress.load(std::memory_order_acquire)) {
    if (owner.progressEnabled.load(std::memory_order_relaxed)) {
      ThreadLock guard(parallel.mutex);
      progress->step(1);
    }
  }
  return owner;
}

void Parallel::Job::Internals::dispose(Job& job) {
  if (!state(job).inBlock) {
    delete &job;
    return;
  }
  job.~Job();
  ThreadContext* context = currentContextIfAny();
  JobBlocks::give(&job, context ? &context->blocks : nullptr);
}

void Parallel::Internals::construct(Parallel& parallel) {
  ParallelState* made = new (parallel.state) ParallelState(parallel);
  // Made inside a job of a cancelled round: the work depends on that round,
  // so it starts cancelled.
  if (const RunningJob* running = innermostJob)
    if (running->owner->cancellable && running->owner->isCancelled())
      made->round.store(ParallelState::cancelled, std::memory_order_relaxed);
}

void Parallel::Internals::makeUncancellable(Parallel& parallel) {
  ParallelState& own = state(parallel);
  own.cancellable = false;
  own.round.store(ParallelState::running, std::memory_order_relaxed);
}

void Parallel::Internals::followEnclosingJob(Parallel& parallel) {
  if (const RunningJob* running = innermostJob)
    if (running->owner->cancellable) state(parallel).followed = running->owner;
}

void Parallel::Internals::skip(Job& job) {
  JobState& skipped = Job::Internals::state(job);
  ParallelState& owner = state(*skipped.owner);
  owner.skipped.fetch_add(1, std::memory_order_relaxed);
  if (skipped.autoDelete) {
    Job::Internals::dispose(job);
  } else if (skipped.kept) {
    keep(owner, job);
  }
}

void Parallel::Internals::cancel(ParallelState& state) {
  if (!state.cancellable) return;
  state.round.store(ParallelState::cancelled, std::memory_order_release);
  // The jobs that no one has taken: out of the queue at once, then skipped
  // outside the lock (their callbacks may be deleted), then counted.
  Job* withdrawn = nullptr;
  {
    SpinLockGuard guard(state.queue.takeLock);
    while (Job* job = state.queue.takeOldest()) {
      job->next = withdrawn;
      withdrawn = job;
    }
  }
  std::int64_t count = 0;
  while (Job* job = withdrawn) {
    withdrawn = job->next;
    job->next = nullptr;
    skip(*job);
    ++count;
  }
  // The work that its jobs wait for depends on the round too.
  forEachChildWait(state, [](ParallelState& child) {
    if (child.round.load(std::memory_order_acquire) != ParallelState::cancelled)
      Parallel::Internals::cancel(child);
  });
  // Last: once counted, the round may end and the Parallel go.
  if (count) finishJobs(state, count);
}

void Parallel::Internals::destroy(Parallel& parallel) { state(parallel).~ParallelState(); }

void Parallel::Internals::recordCaughtFailure(ParallelState& state) {
  // A job and an item of forEach fail alike: the same log lines, the same
  // record.
  reportCaughtException("Orvan::Core::Parallel::Job::run", __FILE__, __LINE__,
                        "unhandled exception received from a parallel job");
  recordFailure(state);
}

void Parallel::Internals::finishJobs(ParallelState& state, std::int64_t count) {
  state.finished.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
  // While other jobs are unfinished no one is woken: count without the lock,
  // which the finishing threads would otherwise all take.
  std::int64_t current = state.unfinished.load(std::memory_order_relaxed);
  while (current > count)
    if (state.unfinished.compare_exchange_weak(current, current - count, std::memory_order_acq_rel,
                                               std::memory_order_relaxed))
      return;
  // Perhaps the last ones: the count reaches 0 only under the lock, which the
  // waiting threads take before they return.
  Sleeper* woken = nullptr;
  {
    SpinLockGuard guard(state.sleepLock);
    if (state.unfinished.fetch_sub(count, std::memory_order_acq_rel) == count) {
      woken = state.sleepers;
      state.sleepers = nullptr;
      state.sleepingWaiters.store(0, std::memory_order_relaxed);
    }
  }
  // From here on the Parallel may be destroyed by a thread that finds nothing
  // unfinished. Each sleeper lives until its post has woken it.
  while (woken) {
    Sleeper* next = woken->next;
    woken->parker->post();
    woken = next;
  }
}

Parallel::Parallel() { Internals::construct(*this); }

Parallel::~Parallel() {
  wait();
  ParallelState& own = Internals::state(*this);
  // Jobs that were not deleted as they ran; their callbacks go with them.
  for (Job* job = own.keptJobs.exchange(nullptr, std::memory_order_acquire); job;) {
    Job* next = job->next;
    Job::Internals::dispose(*job);
    job = next;
  }
  // Last, as progress objects made by the callbacks may be attached to it.
  delete own.progress.exchange(nullptr);
  Internals::destroy(*this);
}

Parallel& Parallel::add(std::unique_ptr<CallBack> callback) {
  if (!callback)
    ORVAN_THROW(ExceptionCore, "a null callback cannot be added to a Parallel",
                "Orvan::Core::Parallel::add");
  return add(callback.release());
}

namespace {

/// Queues a job made in a block of the calling thread's storage, with what
/// `add` knows of it.
Parallel& queueMadeJob(Parallel& parallel, Parallel::Job& job) {
  JobState& made = Parallel::Job::Internals::state(job);
  made.inBlock = true;
  made.kept = !made.autoDelete;
  try {
    Parallel::Pool::instance()->push(&job);
  } catch (...) {
    // The job owned its callback: both go.
    Parallel::Job::Internals::dispose(job);
    throw;
  }
  return parallel;
}

}  // namespace

Parallel& Parallel::add(CallBack* callback) {
  // The job owns the callback from the call on: should the job not be made,
  // the callback goes with the exception. The pool first, so that a job is
  // never made for a pool that cannot be.
  void* block;
  try {
    Pool::instance();
    block = currentContext().blocks.take();
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    delete callback;
    throw;
  }
  return queueMadeJob(*this, *new (block) Job(this, callback, getAutoDelete()));
}

void* Parallel::takeCallBackRoom() {
  Pool::instance();
  return static_cast<unsigned char*>(currentContext().blocks.take()) +
         Internals::callBackRoomOffset;
}

void Parallel::giveCallBackRoom(void* room) {
  JobBlocks::give(static_cast<unsigned char*>(room) - Internals::callBackRoomOffset,
                  &currentContext().blocks);
}

Parallel& Parallel::addInRoom(CallBack* callback) {
  void* block = reinterpret_cast<unsigned char*>(callback) - Internals::callBackRoomOffset;
  Job* job = new (block) Job(this, callback, getAutoDelete());
  Job::Internals::state(*job).callbackInRoom = true;
  return queueMadeJob(*this, *job);
}

void Parallel::wait() {
  ParallelState& own = Internals::state(*this);
  const RunningJob* running = innermostJob;
  if (running && awaits(own, *running->owner))
    ORVAN_THROW(ExceptionCore,
                "a job cannot wait for its own Parallel: only add may be called from inside it",
                "Orvan::Core::Parallel::wait");
  waitForJobs(own, running);
  // A cancelled round ends here: its skipped jobs will not step the bar, so
  // a bar that shows its progress is cleared now.
  std::uint8_t cancelled = ParallelState::cancelled;
  if (own.round.load(std::memory_order_acquire) == cancelled &&
      own.round.compare_exchange_strong(cancelled, ParallelState::cancelledAndClosed,
                                        std::memory_order_acq_rel)) {
    ParallelProgress* shown = own.progress.load(std::memory_order_acquire);
    if (shown && ProgressManager::getInstance()->getRoot() == shown)
      ProgressManager::getInstance()->setRoot(nullptr);
  }
  // Every job of the round has finished and recorded its failure: the round
  // is closed and the next one starts empty.
  const std::uint64_t finished = own.finished.load(std::memory_order_acquire);
  const std::size_t skipped = own.skipped.load(std::memory_order_acquire);
  SpinLockGuard guard(own.failuresLock);
  const std::uint64_t inRound = finished - own.finishedBefore;
  own.finishedBefore = finished;
  own.published = std::move(own.collected);
  own.published.ran = static_cast<std::size_t>(inRound > skipped ? inRound - skipped : 0);
  own.collected = Failures();
}

void Parallel::cancel() { Internals::cancel(Internals::state(*this)); }

bool Parallel::isCancelled() const {
  return Internals::state(*this).round.load(std::memory_order_acquire) != ParallelState::running;
}

std::size_t Parallel::getSkipped() const {
  return Internals::state(*this).skipped.load(std::memory_order_acquire);
}

bool Parallel::isCurrentJobCancelled() {
  const RunningJob* running = innermostJob;
  return running && running->owner->cancellable && running->owner->isCancelled();
}

Parallel::Failures Parallel::getFailures() const {
  const ParallelState& own = Internals::state(*this);
  SpinLockGuard guard(own.failuresLock);
  return own.published;
}

void Parallel::setProgress(ParallelProgress* replacement) {
  ParallelProgress* previous =
      Internals::state(*this).progress.exchange(replacement, std::memory_order_acq_rel);
  if (previous != replacement) delete previous;
}

ParallelProgress* Parallel::getProgress() const {
  return Internals::state(*this).progress.load(std::memory_order_acquire);
}

void Parallel::setAutoDelete(bool enabled) {
  Internals::state(*this).autoDelete.store(enabled, std::memory_order_relaxed);
}

bool Parallel::getAutoDelete() const {
  return Internals::state(*this).autoDelete.load(std::memory_order_relaxed);
}

void Parallel::setProgressEnabled(bool enabled) {
  Internals::state(*this).progressEnabled.store(enabled, std::memory_order_relaxed);
}

bool Parallel::isProgressEnabled() const {
  return Internals::state(*this).progressEnabled.load(std::memory_order_relaxed);
}

static_assert(sizeof(Parallel) == 896, "the size of Parallel is part of the interface");
static_assert(sizeof(Parallel::Job) == 64, "the size of Parallel::Job is part of the interface");

}  // namespace Core
}  // namespace Orvan
