#include <orvan/thread/Parallel.h>

#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"
#include "thread/ForcedUnwind.h"

#include <exception>
#include <memory>

namespace Orvan {
namespace Core {

Parallel::CallBack::~CallBack() = default;

Parallel::Job::Job(Parallel* owner_, CallBack* callback_, bool autoDelete_)
    : started(false),
      owner(owner_),
      callback(callback_),
      autoDelete(autoDelete_),
      position(nullptr) {}

Parallel::Job::~Job() {
  delete callback;
  // The entry is only ever read again after the job has started (then the
  // entry says so and the job is not touched) or once every job has finished.
  if (owner && autoDelete && position) position->job.store(nullptr, std::memory_order_release);
}

void Parallel::Job::run() {
  Parallel* const parallel = owner;
  currentProgressStack().push(parallel->getProgress());
  try {
    callback->call();
  } catch (const Exception& exception) {
    exception.report("Orvan::Core::Parallel::Job::run", __FILE__, __LINE__);
    Log::error("%s\n", exception.getMessage().c_str());
  } catch (const std::exception& exception) {
    // The text is data, never a format.
    Log::error("%s\n", exception.what());
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    Log::error("%s\n", "unhandled exception received from a parallel job");
  }
  currentProgressStack().pop();

  if (autoDelete) delete this;

  // From here on only the owner is used: the job may be gone.
  if (ParallelProgress* progress = parallel->getProgress()) {
    if (parallel->isProgressEnabled()) {
      ThreadLock guard(parallel->mutex);
      progress->step(1);
    }
  }
  // The last touch of the owner: a waiting thread may destroy it at once.
  parallel->done.post();
}

Parallel::Parallel() : progress(nullptr), autoDelete(false), progressEnabled(false) {}

Parallel::~Parallel() {
  wait();
  std::deque<Entry> remaining;
  {
    ThreadLock guard(jobsMutex);
    remaining.swap(jobs);
  }
  // Jobs that were not deleted as they ran; their callbacks go with them. The
  // entries of auto-deleted jobs are null.
  for (Entry& entry : remaining) delete entry.job.load(std::memory_order_acquire);
  // Last, as progress objects made by the callbacks may be attached to it.
  delete progress.exchange(nullptr);
}

Parallel& Parallel::add(CallBack* callback) {
  Pool* pool = Pool::instance();
  std::unique_ptr<Job> job(new Job(this, callback, getAutoDelete()));
  // The job is listed and queued under one hold of the list's lock: a waiting
  // thread that walks the list must never find a job that is listed but not
  // yet queued, or it would take and run it, and then the pool would run it
  // once more.
  ThreadLock guard(jobsMutex);
  job->position = &jobs.emplace_back(job.get());
  Job* const queued = job.release();
  added.post();
  pool->push(queued);
  return *this;
}

void Parallel::wait() {
  Pool* pool = Pool::instance();
  // Run the jobs that no worker has started yet, oldest first. Entries
  // appended meanwhile are visited too.
  for (std::size_t entry = 0;; ++entry) {
    Job* job = nullptr;
    {
      ThreadLock guard(jobsMutex);
      if (entry == jobs.size()) break;
      job = pool->take(jobs[entry]);
    }
    if (job) job->run();
  }
  // Then wait for the jobs that workers run: one `done` for each `added`.
  while (added.wait(false)) done.wait(true);
}

void Parallel::setProgress(ParallelProgress* replacement) {
  ParallelProgress* previous = progress.exchange(replacement, std::memory_order_acq_rel);
  if (previous != replacement) delete previous;
}

}  // namespace Core
}  // namespace Orvan
