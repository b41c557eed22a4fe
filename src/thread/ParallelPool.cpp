#include <orvan/thread/Parallel.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/ForcedUnwind.h"

namespace Orvan {
namespace Core {

Parallel::Pool::Pool() : available(0), idle(0), watchers(0), parked(0), head(nullptr) {}

Parallel::Pool::~Pool() {
  ThreadLock resizing(sizeMutex);
  stopWorkers();
}

Parallel::Pool* Parallel::Pool::instance() {
  // Never destroyed (see the header). A failed build throws and leaves the
  // static uninitialised, so the next call tries again.
  static Pool* const pool = [] {
    // Upward read: the pool's size is the core module's "ThreadCount" setting.
    const std::int32_t count = Singleton<OrvanCore>::getInstance()->threadCount;
    auto* built = new Pool();
    try {
      ThreadLock resizing(built->sizeMutex);
      built->startWorkers(count);
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      delete built;  // stops the workers started so far
      throw;
    }
    return built;
  }();
  return pool;
}

void Parallel::Pool::push(Job* job) {
  ThreadLock guard(mutex);
  if (!head) {
    job->previous = nullptr;
    job->next = nullptr;
  } else {
    job->previous = head->previous;
    if (job->previous) job->previous->next = job;
    job->next = head;
    head->previous = job;
  }
  head = job;
  // Behind the newest of its owner's queued jobs.
  Parallel& owner = *job->owner;
  job->olderOfOwner = owner.newestQueued;
  job->newerOfOwner = nullptr;
  if (owner.newestQueued)
    owner.newestQueued->newerOfOwner = job;
  else
    owner.oldestQueued = job;
  owner.newestQueued = job;
  available.post();
}

bool Parallel::Pool::take(Job* job) {
  ThreadLock guard(mutex);
  if (job->started) return false;
  // The unit of a queued job: none is free when a worker has just taken it
  // and is about to unlink the newest job.
  if (!available.wait(false)) return false;
  unlink(job);
  return true;
}

Parallel::Job* Parallel::Pool::takeOldest(Parallel& parallel) {
  ThreadLock guard(mutex);
  // A queued job cannot go before someone takes it, and taking needs this
  // lock: the oldest one is still there.
  Job* job = parallel.oldestQueued;
  if (!job || !available.wait(false)) return nullptr;
  unlink(job);
  return job;
}

void Parallel::Pool::unlink(Job* job) {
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
}

Parallel::Job* Parallel::Pool::next() {
  while (!becomeWatcher()) park();
  available.wait(true);
  Job* job;
  bool jobsQueued;
  {
    ThreadLock guard(mutex);
    job = head;
    if (job) unlink(job);
    jobsQueued = head != nullptr;
  }
  leaveWatcher(jobsQueued);
  return job;
}

bool Parallel::Pool::becomeWatcher() {
  std::int32_t current = watchers.load();
  while (current < maxWatchers)
    if (watchers.compare_exchange_weak(current, current + 1)) return true;
  return false;
}

void Parallel::Pool::leaveWatcher(bool jobsQueued) {
  // Sequentially consistent with park: either the parking worker sees the
  // free place or this one sees the parked worker, so a queued job never
  // waits while every worker sleeps on `idle`. More queued jobs wake one more
  // worker, and that one another, so a burst reaches every worker.
  const std::int32_t remaining = watchers.fetch_sub(1) - 1;
  if (remaining == 0 || jobsQueued) wakeParked();
}

void Parallel::Pool::park() {
  parked.fetch_add(1);
  // A watcher that left between the failed becomeWatcher and the line above
  // may have seen no parked worker: wake one (perhaps this one) for it.
  if (watchers.load() < maxWatchers) wakeParked();
  idle.wait(true);
}

void Parallel::Pool::wakeParked() {
  // Each post is claimed from `parked` first, so every unit of `idle` has a
  // worker that takes it.
  std::int32_t sleeping = parked.load();
  while (sleeping > 0)
    if (parked.compare_exchange_weak(sleeping, sleeping - 1)) {
      idle.post();
      return;
    }
}

void Parallel::Pool::setSize(std::int32_t count) {
  // Upward read: the refusal names the product the core module was opened for.
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  ThreadLock resizing(sizeMutex);
  {
    ThreadLock guard(mutex);
    if (head)
      ORVAN_THROW(ExceptionCore, "%s must be restarted to apply this change\n",
                  "Orvan::Core::Parallel::Pool::setSize", core->getProductName().c_str());
  }
  stopWorkers();
  startWorkers(count);
}

std::int32_t Parallel::Pool::getSize() const {
  ThreadLock resizing(sizeMutex);
  return static_cast<std::int32_t>(threads.size());
}

std::vector<std::string> Parallel::Pool::getWorkerNames() const {
  ThreadLock resizing(sizeMutex);
  std::vector<std::string> names;
  names.reserve(threads.size());
  for (const Parallel::Thread* worker : threads) names.push_back(worker->getName());
  return names;
}

void Parallel::Pool::startWorkers(std::int32_t count) {
  if (count > 0) threads.reserve(static_cast<std::size_t>(count));
  for (std::int32_t number = 0; number < count; ++number) {
    auto* worker = new Parallel::Thread(*this, number);
    try {
      worker->start();
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // Not listed: a worker that never ran must not be sent a stop request.
      delete worker;
      throw;
    }
    threads.push_back(worker);
  }
}

void Parallel::Pool::stopWorkers() {
  // The pool's lock is not held here: the workers need it to stop.
  for (std::size_t i = 0; i < threads.size(); ++i) available.post();
  for (Parallel::Thread* worker : threads) {
    worker->join();
    delete worker;
  }
  threads.clear();
}

Parallel::Thread::Thread(Pool& pool_, std::int32_t number_)
    : Core::Thread("Parallel::Pool thread #" + std::to_string(number_)),
      pool(pool_),
      number(number_) {}

Parallel::Thread::~Thread() { join(); }

void Parallel::Thread::run() {
  while (Job* job = pool.next()) job->run();
}

}  // namespace Core
}  // namespace Orvan
