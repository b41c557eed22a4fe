#include <orvan/thread/Parallel.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"
#include "thread/ForcedUnwind.h"
#include "thread/JobStorage.h"
#include "thread/PoolScheduler.h"
#include "thread/ReportFailure.h"
#include "thread/RunningThread.h"

#include <exception>
#include <memory>
#include <new>

namespace Orvan {
namespace Core {

namespace {

/// One job that the calling thread is running, linked to the job that it runs
/// inside (a thread that waits for another Parallel from inside a job runs
/// that Parallel's jobs within the first one).
struct RunningJob {
  const Parallel* owner;
  const RunningJob* outer;
};

/// The innermost job that the calling thread is running; null outside jobs.
/// Trivially destructible, so it stays usable while the thread ends.
thread_local const RunningJob* innermostJob = nullptr;

/// Marks the calling thread as running a job of `owner` for its lifetime.
class RunningJobScope {
 public:
  explicit RunningJobScope(const Parallel* owner) : frame{owner, innermostJob} {
    innermostJob = &frame;
  }
  ~RunningJobScope() { innermostJob = frame.outer; }
  RunningJobScope(const RunningJobScope&) = delete;
  RunningJobScope& operator=(const RunningJobScope&) = delete;

 private:
  RunningJob frame;
};

bool runningJobOf(const Parallel* parallel) {
  for (const RunningJob* job = innermostJob; job; job = job->outer)
    if (job->owner == parallel) return true;
  return false;
}

}  // namespace

Parallel::CallBack::~CallBack() = default;

Parallel::Job::Job(Parallel* owner_, CallBack* callback_, bool autoDelete_)
    : owner(owner_),
      callback(callback_),
      olderOfOwner(nullptr),
      newerOfOwner(nullptr),
      started(false),
      autoDelete(autoDelete_) {}

Parallel::Job::~Job() {
  if (callbackInRoom)
    callback->~CallBack();
  else
    delete callback;
}

void Parallel::Job::run() { runUncounted()->finishJobs(1); }

Parallel* Parallel::Job::runUncounted() {
  Parallel* const parallel = owner;
  currentProgressStack().push(parallel->getProgress());
  {
    RunningJobScope running(parallel);
    try {
      callback->call();
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // Before the job counts as finished, so that `wait` returns with it.
      parallel->recordCaughtFailure();
    }
  }
  currentProgressStack().pop();

  if (autoDelete) parallel->disposeJob(this);

  // From here on only the owner is used: the job may be gone.
  if (ParallelProgress* ownerProgress = parallel->getProgress()) {
    if (parallel->isProgressEnabled()) {
      ThreadLock guard(parallel->mutex);
      ownerProgress->step(1);
    }
  }
  return parallel;
}

Parallel::Parallel()
    : progress(nullptr),
      autoDelete(false),
      unfinished(0),
      waiters(nullptr),
      oldestQueued(nullptr),
      newestQueued(nullptr),
      waitingThreads(0),
      progressEnabled(false),
      storages{{nullptr}, {nullptr}} {}

Parallel::~Parallel() {
  wait();
  std::vector<Job*> remaining;
  {
    ThreadLock guard(jobsMutex);
    remaining.swap(kept);
  }
  // Jobs that were not deleted as they ran; their callbacks go with them.
  for (Job* job : remaining) disposeJob(job);
  for (std::atomic<JobStorage*>& storage : storages) delete storage.load(std::memory_order_acquire);
  // Last, as progress objects made by the callbacks may be attached to it.
  delete progress.exchange(nullptr);
}

Parallel& Parallel::add(std::unique_ptr<CallBack> callback) {
  if (!callback)
    ORVAN_THROW(ExceptionCore, "a null callback cannot be added to a Parallel",
                "Orvan::Core::Parallel::add");
  return add(callback.release());
}

Parallel& Parallel::add(CallBack* callback) {
  // The job owns the callback from the call on: should the job not be made,
  // the callback goes with the exception.
  void* block;
  try {
    block = takeJobBlock(false);
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    delete callback;
    throw;
  }
  return queue(new (block) Job(this, callback, getAutoDelete()));
}

void* Parallel::takeJobBlock(bool withRoom) {
  // The pool first, so that a job is never made for a pool that cannot be.
  Pool::instance();
  return jobStorage(withRoom).take();
}

void* Parallel::takeCallBackRoom() {
  return static_cast<unsigned char*>(takeJobBlock(true)) + callBackRoomOffset;
}

void Parallel::giveCallBackRoom(void* room) {
  jobStorage(true).give(static_cast<unsigned char*>(room) - callBackRoomOffset);
}

Parallel& Parallel::addInRoom(CallBack* callback) {
  void* block = reinterpret_cast<unsigned char*>(callback) - callBackRoomOffset;
  Job* job = new (block) Job(this, callback, getAutoDelete());
  job->callbackInRoom = true;
  return queue(job);
}

Parallel& Parallel::queue(Job* job) {
  job->recycled = true;
  if (!job->autoDelete) {
    try {
      ThreadLock guard(jobsMutex);
      kept.push_back(job);  // may throw: nothing is counted yet
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      disposeJob(job);
      throw;
    }
  }
  // Counted before it is queued: whoever takes it finishes it, and a waiting
  // thread must not see the count reach 0 before that.
  unfinished.fetch_add(1, std::memory_order_relaxed);
  Pool::instance()->push(job);
  return *this;
}

JobStorage& Parallel::jobStorage(bool withRoom) {
  std::atomic<JobStorage*>& storage = storages[withRoom ? 1 : 0];
  JobStorage* current = storage.load(std::memory_order_acquire);
  if (current) return *current;
  auto* made = new JobStorage(withRoom ? callBackRoomOffset + callBackRoom : sizeof(Job));
  if (storage.compare_exchange_strong(current, made, std::memory_order_acq_rel,
                                      std::memory_order_acquire))
    return *made;
  delete made;  // another thread made it first
  return *current;
}

void Parallel::disposeJob(Job* job) {
  if (!job->recycled) {
    delete job;
    return;
  }
  JobStorage& storage = jobStorage(job->callbackInRoom);
  job->~Job();
  storage.give(job);
}

void Parallel::wait() {
  if (runningJobOf(this))
    ORVAN_THROW(ExceptionCore,
                "a job cannot wait for its own Parallel: only add may be called from inside it",
                "Orvan::Core::Parallel::wait");
  waitingThreads.fetch_add(1, std::memory_order_seq_cst);
  waitForJobs();
  waitingThreads.fetch_sub(1, std::memory_order_relaxed);
  // Every job of the round has finished and recorded its failure: the round
  // is closed and the next one starts empty.
  ThreadLock guard(jobsMutex);
  published = std::move(collected);
  collected = Failures();
}

Parallel::Failures Parallel::getFailures() const {
  ThreadLock guard(jobsMutex);
  return published;
}

void Parallel::recordFailure() {
  // Runs inside the job's catch handler, where nothing may escape: a failure
  // that cannot be listed for want of memory is still counted.
  ThreadLock guard(jobsMutex);
  ++collected.total;
  if (collected.first.size() >= maxListedFailures) return;
  try {
    Failure failure;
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

void Parallel::recordCaughtFailure() {
  // A job and an item of forEach fail alike: the same log lines, the same
  // record.
  reportCaughtException("Orvan::Core::Parallel::Job::run", __FILE__, __LINE__,
                        "unhandled exception received from a parallel job");
  recordFailure();
}

void Parallel::waitForJobs() {
  // Nothing to wait for: the pool is not needed (nor built, when this
  // Parallel never got a job).
  if (allFinished()) return;
  // Run the jobs that no worker has started yet, oldest first; jobs that they
  // add are queued behind and run too.
  // Their count is settled once they have run: this thread is not the last
  // to touch the Parallel, since it waits for it.
  Pool* pool = Pool::instance();
  std::int64_t ran = 0;
  while (Job* taken = pool->scheduler->takeOldest(*this)) {
    while (Job* job = taken) {
      taken = job->next;
      job->next = nullptr;
      job->runUncounted();
      ++ran;
    }
  }
  if (ran) finishJobs(ran);
  if (allFinished()) return;

  // Then wait for the jobs that workers run (a semaphore is made only then).
  Waiter waiter;
  {
    ThreadLock guard(jobsMutex);
    if (unfinished.load(std::memory_order_acquire) == 0) return;
    waiter.next = waiters;
    waiters = &waiter;
  }
  waiter.woken.wait(true);
}

bool Parallel::allFinished() {
  // Read under the lock, which the finisher of the last job holds while it
  // counts it: once the lock is ours, that thread no longer touches this
  // Parallel.
  ThreadLock guard(jobsMutex);
  return unfinished.load(std::memory_order_acquire) == 0;
}

void Parallel::finishJobs(std::int64_t count) {
  // While other jobs are unfinished no one is woken: count without the lock,
  // which the finishing workers would otherwise all take.
  std::int64_t current = unfinished.load(std::memory_order_relaxed);
  while (current > count)
    if (unfinished.compare_exchange_weak(current, current - count, std::memory_order_acq_rel,
                                         std::memory_order_relaxed))
      return;
  // Perhaps the last ones: the count reaches 0 only under the lock, where the
  // waiting threads register.
  Waiter* woken = nullptr;
  {
    ThreadLock guard(jobsMutex);
    if (unfinished.fetch_sub(count, std::memory_order_acq_rel) == count) {
      woken = waiters;
      waiters = nullptr;
    }
  }
  // From here on this Parallel may be destroyed by a thread that finds nothing
  // unfinished. Each waiter lives until its post has woken it.
  while (woken) {
    Waiter* next = woken->next;
    woken->woken.post();
    woken = next;
  }
}

void Parallel::setProgress(ParallelProgress* replacement) {
  ParallelProgress* previous = progress.exchange(replacement, std::memory_order_acq_rel);
  if (previous != replacement) delete previous;
}

}  // namespace Core
}  // namespace Orvan
