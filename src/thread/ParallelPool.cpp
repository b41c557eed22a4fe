#include <orvan/thread/Parallel.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/ForcedUnwind.h"
#include "thread/PoolScheduler.h"

namespace Orvan {
namespace Core {

Parallel::Pool::Pool() : scheduler(new Scheduler(*this)) {}

Parallel::Pool::~Pool() {
  {
    ThreadLock resizing(scheduler->sizeMutex);
    scheduler->stopWorkers();
  }
  delete scheduler;
}

Parallel::Pool* Parallel::Pool::instance() {
  // Never destroyed (see the header). A failed build throws and leaves the
  // static uninitialised, so the next call tries again.
  static Pool* const pool = [] {
    // Upward read: the pool's size is the core module's "ThreadCount" setting.
    const std::int32_t count = Singleton<OrvanCore>::getInstance()->threadCount;
    auto* built = new Pool();
    try {
      ThreadLock resizing(built->scheduler->sizeMutex);
      built->scheduler->startWorkers(count);
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      delete built;  // stops the workers started so far
      throw;
    }
    return built;
  }();
  return pool;
}

void Parallel::Pool::push(Job* job) { scheduler->push(job); }

bool Parallel::Pool::take(Job* job) { return scheduler->take(job); }

void Parallel::Pool::setSize(std::int32_t count) {
  // Upward read: the refusal names the product the core module was opened for.
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  ThreadLock resizing(scheduler->sizeMutex);
  if (scheduler->anyQueued())
    ORVAN_THROW(ExceptionCore, "%s must be restarted to apply this change\n",
                "Orvan::Core::Parallel::Pool::setSize", core->getProductName().c_str());
  scheduler->stopWorkers();
  scheduler->startWorkers(count);
}

std::int32_t Parallel::Pool::getSize() const {
  ThreadLock resizing(scheduler->sizeMutex);
  return static_cast<std::int32_t>(scheduler->threads.size());
}

std::vector<std::string> Parallel::Pool::getWorkerNames() const {
  ThreadLock resizing(scheduler->sizeMutex);
  std::vector<std::string> names;
  names.reserve(scheduler->threads.size());
  for (const Parallel::Thread* worker : scheduler->threads) names.push_back(worker->getName());
  return names;
}

Parallel::Pool::Scheduler::Scheduler(Pool& pool_) : pool(pool_), wake(0) {}

void Parallel::Pool::Scheduler::push(Job* job) {
  job->previous = nullptr;
  Job* top = incoming.load(std::memory_order_relaxed);
  do {
    job->next = top;
  } while (!incoming.compare_exchange_weak(top, job, std::memory_order_seq_cst,
                                           std::memory_order_relaxed));
  // A spinning worker will see the job; otherwise a sleeper is woken for it.
  // Sequentially consistent with `sleep`: either the pusher sees the worker
  // that is going to sleep, or that worker sees the count.
  if (sleeping.load(std::memory_order_seq_cst) > 0 && spinning.load(std::memory_order_seq_cst) == 0)
    wakeOne();
}

bool Parallel::Pool::Scheduler::take(Job* job) {
  SpinLockGuard guard(queueLock);
  admitIncoming();
  if (job->started) return false;
  unlink(job);
  return true;
}

Parallel::Job* Parallel::Pool::Scheduler::takeOldest(Parallel& parallel) {
  SpinLockGuard guard(queueLock);
  // The incoming jobs are newer than those in the chain: they are needed only
  // when none of this Parallel's jobs is in the chain.
  if (!parallel.oldestQueued) admitIncoming();
  // Without workers no one else would take them: a run of them at once, so
  // that the lock is taken once for many jobs.
  const int count = workerCount.load(std::memory_order_relaxed) == 0 ? maxTakenWithoutWorkers : 1;
  Job* first = nullptr;
  Job** last = &first;
  for (int taken = 0; taken < count; ++taken) {
    Job* job = parallel.oldestQueued;
    if (!job) break;
    unlink(job);
    *last = job;
    last = &job->next;
  }
  return first;
}

Parallel::Job* Parallel::Pool::Scheduler::tryTakeForWorker(bool admit) {
  if (!anyQueued() || !queueLock.tryLock()) return nullptr;
  if (workerCount.load(std::memory_order_relaxed) <= 1 || (admit && !head)) admitIncoming();
  Job* job = head;
  if (job) unlink(job);
  queueLock.unlock();
  return job;
}

void Parallel::Pool::Scheduler::admitIncoming() {
  Job* newest = incoming.exchange(nullptr, std::memory_order_acquire);
  if (!newest) return;
  // The incoming stack runs from the newest job to the oldest through `next`;
  // give it its `previous` links, then join each job, oldest first, behind the
  // newest queued job of its owner.
  Job* oldest = newest;
  for (; oldest->next; oldest = oldest->next) oldest->next->previous = oldest;
  for (Job* job = oldest; job; job = job->previous) {
    Parallel& owner = *job->owner;
    job->olderOfOwner = owner.newestQueued;
    job->newerOfOwner = nullptr;
    if (owner.newestQueued)
      owner.newestQueued->newerOfOwner = job;
    else
      owner.oldestQueued = job;
    owner.newestQueued = job;
  }
  oldest->next = head;
  if (head) head->previous = oldest;
  newest->previous = nullptr;
  head = newest;
  // Written only when it changes: every worker that looks for work reads it.
  if (!chained.load(std::memory_order_relaxed)) chained.store(true, std::memory_order_seq_cst);
}

void Parallel::Pool::Scheduler::unlink(Job* job) {
  if (job->previous)
    job->previous->next = job->next;
  else if (head == job)
    head = job->next;
  if (job->next) job->next->previous = job->previous;
  job->previous = nullptr;
  job->next = nullptr;

  Parallel& owner = *job->owner;
  if (job->olderOfOwner)
    job->olderOfOwner->newerOfOwner = job->newerOfOwner;
  else
    owner.oldestQueued = job->newerOfOwner;
  if (job->newerOfOwner)
    job->newerOfOwner->olderOfOwner = job->olderOfOwner;
  else
    owner.newestQueued = job->olderOfOwner;
  job->olderOfOwner = nullptr;
  job->newerOfOwner = nullptr;
  job->started = true;
  if (!head) chained.store(false, std::memory_order_seq_cst);  // only the last job empties it
}

void Parallel::Pool::Scheduler::work() {
  // The count of finished jobs is settled per owner: before a job of another
  // owner, before sleeping, and as soon as no job is at hand while a thread
  // waits for the owner, so that the thread adding the jobs does not meet
  // their finishing on `unfinished` at every add.
  Owed owed;
  for (;;) {
    Job* job = tryTakeForWorker(false);
    if (!job && anyQueued()) {
      // Jobs are still coming in: moved into the chain a moment later, a
      // few at once, rather than one by one as they arrive.
      for (unsigned round = 0; round < pollRounds; ++round) relaxProcessor();
      job = tryTakeForWorker(true);
    }
    if (!job) {
      owed.settleIfAwaited();
      if (takeStop()) {
        owed.settle();
        return;
      }
      job = spinForJob(owed);
      if (!job) {
        owed.settle();
        sleep();
        continue;
      }
    }
    // More work than this worker: when no one looks for it, a sleeper does.
    // Each worker woken so wakes the next while jobs are left, so a burst
    // reaches every worker, one wake at a time.
    if (sleeping.load(std::memory_order_seq_cst) > 0 && anyQueued() &&
        spinning.load(std::memory_order_seq_cst) == 0)
      wakeOne();
    if (job->owner != owed.owner) {
      owed.settle();
      owed.owner = job->owner;
    }
    job->runUncounted();
    ++owed.count;
  }
}

bool Parallel::Pool::Scheduler::takeStop() {
  return takeOneIfAny(stops, std::memory_order_acq_rel);
}

Parallel::Job* Parallel::Pool::Scheduler::spinForJob(Owed& owed) {
  std::int32_t current = spinning.load(std::memory_order_relaxed);
  do {
    if (current >= maxSpinning) return nullptr;
  } while (!spinning.compare_exchange_weak(current, current + 1, std::memory_order_seq_cst,
                                           std::memory_order_relaxed));
  Job* job = nullptr;
  for (unsigned round = 0; round < spinRounds; ++round) {
    if (stops.load(std::memory_order_relaxed) > 0) break;
    // Now and then, not at every round: jobs that a busy thread pushes one
    // after the other are then moved into the chain by the dozen, and the
    // pusher's `incoming` is not taken from it at every push.
    if (round % pollRounds == 0) {
      owed.settleIfAwaited();
      if (!queueLock.isLocked() && (job = tryTakeForWorker(true))) break;
    }
    spinRound(round);
  }
  spinning.fetch_sub(1, std::memory_order_seq_cst);
  return job;
}

void Parallel::Pool::Scheduler::sleep() {
  sleeping.fetch_add(1, std::memory_order_seq_cst);
  // Sequentially consistent with `push` and with the spinners: work that
  // arrived is seen here, unless a spinner is still there to take it (and
  // the last spinner to leave looks again, as this worker does now).
  if (stops.load(std::memory_order_seq_cst) > 0 ||
      (anyQueued() && spinning.load(std::memory_order_seq_cst) == 0)) {
    // Withdraw, unless a waker has claimed this sleeper (or another one)
    // already; then its post is on the way and is taken below.
    if (takeOneIfAny(sleeping, std::memory_order_seq_cst)) return;
  }
  wake.wait(true);
}

void Parallel::Pool::Scheduler::wakeOne() {
  // Each post is claimed from `sleeping` first, so every unit of `wake` has a
  // worker that takes it.
  if (takeOneIfAny(sleeping, std::memory_order_seq_cst)) wake.post();
}

void Parallel::Pool::Scheduler::startWorkers(std::int32_t count) {
  if (count > 0) threads.reserve(static_cast<std::size_t>(count));
  for (std::int32_t number = 0; number < count; ++number) {
    auto* worker = new Parallel::Thread(pool, number);
    try {
      worker->start();
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // Not listed: a worker that never ran must not be sent a stop request.
      delete worker;
      throw;
    }
    threads.push_back(worker);
    workerCount.store(static_cast<std::int32_t>(threads.size()), std::memory_order_relaxed);
  }
}

void Parallel::Pool::Scheduler::stopWorkers() {
  // One request per worker, then every sleeper woken; a worker about to
  // sleep sees the requests and does not.
  stops.fetch_add(static_cast<std::int32_t>(threads.size()), std::memory_order_seq_cst);
  while (sleeping.load(std::memory_order_seq_cst) > 0) wakeOne();
  for (Parallel::Thread* worker : threads) {
    worker->join();
    delete worker;
  }
  threads.clear();
  workerCount.store(0, std::memory_order_relaxed);
}

Parallel::Thread::Thread(Pool& pool_, std::int32_t number_)
    : Core::Thread("Parallel::Pool thread #" + std::to_string(number_)),
      pool(pool_),
      number(number_) {}

Parallel::Thread::~Thread() { join(); }

void Parallel::Thread::run() { pool.scheduler->work(); }

}  // namespace Core
}  // namespace Orvan
