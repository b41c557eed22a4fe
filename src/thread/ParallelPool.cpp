#include <orvan/thread/Parallel.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/ForcedUnwind.h"
#include "thread/ParallelState.h"
#include "thread/PoolScheduler.h"
#include "thread/SpinWait.h"
#include "thread/ThreadContext.h"

#include <algorithm>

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

void Parallel::Pool::push(Job* job) {
  ParallelState& owner = ownerState(*job);
  // The first job after the wait that closed a cancelled round starts a new
  // round.
  std::uint8_t closed = ParallelState::cancelledAndClosed;
  if (owner.round.load(std::memory_order_relaxed) == closed &&
      owner.round.compare_exchange_strong(closed, ParallelState::running,
                                          std::memory_order_acq_rel))
    owner.skipped.store(0, std::memory_order_relaxed);
  // Counted before it is queued: whoever takes it finishes it, and a waiting
  // thread must not see the count reach 0 before that.
  owner.unfinished.fetch_add(1, std::memory_order_relaxed);
  if (owner.cancellable && owner.isCancelled()) {
    // Added to a cancelled round: skipped at once.
    Parallel::Internals::skip(*job);
    Parallel::Internals::finishJobs(owner, 1);
    return;
  }
  try {
    scheduler->push(*job);
  } catch (...) {
    // No room in the queue (no memory): not queued, so not counted either.
    Parallel::Internals::finishJobs(owner, 1);
    throw;
  }
}

bool Parallel::Pool::take(Job* job) {
  ParallelState& owner = ownerState(*job);
  SpinLockGuard guard(owner.queue.takeLock);
  return !Job::Internals::state(*job).started && owner.queue.remove(*job);
}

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

void Parallel::Pool::Scheduler::push(Job& job) {
  ParallelState& owner = ownerState(job);
  // The lane that may advertise the owner, found first: making a thread's
  // context may throw, and must do so before anything is queued.
  Lane& lane = currentContext().lane;
  const std::int32_t workers = workerCount.load(std::memory_order_relaxed);
  bool advertise = false;
  Sleeper* woken = nullptr;
  // Everything that touches the owner happens under its queue's put lock,
  // but for the advertisement: once the lock is left, the job may be taken
  // and finish, and the owner's wait return.
  owner.queue.put(job);
  if (workers == 1)
    owner.newestStamp.store(stamps.fetch_add(1, std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
  if (owner.advertisement.load(std::memory_order_relaxed) == ParallelState::notAdvertised) {
    owner.advertisement.store(ParallelState::advertising, std::memory_order_relaxed);
    advertise = true;
  }
  // The threads asleep in the owner's wait registered under this lock (see
  // sleepForWork): woken, to take the job.
  if (owner.sleepingWaiters.load(std::memory_order_relaxed) > 0) {
    SpinLockGuard sleepGuard(owner.sleepLock);
    woken = owner.sleepers;
    owner.sleepers = nullptr;
    owner.sleepingWaiters.store(0, std::memory_order_relaxed);
  }
  owner.queue.putLock.unlock();
  if (advertise) {
    // Out of the queue's lock: a worker takes the lane's lock first, then a
    // queue's. The owner's wait does not return while the advertisement is
    // on its way (see withdrawAdvertisement).
    SpinLockGuard guard(lane.lock);
    lane.link(owner);
    owner.advertisement.store(ParallelState::advertised, std::memory_order_release);
  }
  // Each sleeper lives on its thread's stack until its post has woken it.
  while (woken) {
    Sleeper* next = woken->next;
    woken->parker->post();
    woken = next;
  }
  if (workers > 0) wakeIfIdle();
}

void Parallel::Pool::Scheduler::withdrawAdvertisement(ParallelState& state) {
  JobQueue& queue = state.queue;
  Job** unused = nullptr;
  for (unsigned round = 0;; ++round) {
    const auto advertisement = state.advertisement.load(std::memory_order_acquire);
    if (advertisement == ParallelState::notAdvertised) {
      // Out of every lane already, taken out by the worker that took its last
      // job, under the queue's locks: once they are seen free, no other
      // thread can reach them again.
      if (!queue.locked() && queue.empty() && queue.small()) return;
      SpinLockGuard takeGuard(queue.takeLock);
      SpinLockGuard putGuard(queue.putLock);
      // Jobs queued by another thread meanwhile: they advertise it again.
      if (state.advertisement.load(std::memory_order_relaxed) == ParallelState::notAdvertised) {
        unused = queue.shrinkIfEmpty();
        break;
      }
      continue;
    }
    Lane* lane = state.lane.load(std::memory_order_acquire);
    if (advertisement == ParallelState::advertising || !lane) {
      // The thread that queued the first job is linking the Parallel into its
      // lane right now: a few steps away.
      spinRound(round);
      continue;
    }
    // The lane's lock first, then the queue's. Lanes are never freed, so
    // the lane may be locked even if the Parallel left it meanwhile.
    SpinLockGuard laneGuard(lane->lock);
    SpinLockGuard takeGuard(queue.takeLock);
    SpinLockGuard putGuard(queue.putLock);
    if (state.advertisement.load(std::memory_order_relaxed) != ParallelState::advertised ||
        state.lane.load(std::memory_order_relaxed) != lane)
      continue;
    // Jobs queued by another thread meanwhile: the advertisement stays for
    // them.
    if (!queue.empty()) return;
    lane->unlink(state);
    state.advertisement.store(ParallelState::notAdvertised, std::memory_order_relaxed);
    unused = queue.shrinkIfEmpty();
    break;
  }
  delete[] unused;
}

Parallel::Job* Parallel::Pool::Scheduler::takeFromLane(Lane& lane, bool newest, bool thorough) {
  if (!lane.listing.load(std::memory_order_relaxed)) return nullptr;
  if (thorough)
    lane.lock.lock();
  else if (!lane.lock.tryLock())
    return nullptr;
  Job* job = nullptr;
  ParallelState* state = newest ? lane.newest : lane.oldest;
  while (state && !job) {
    ParallelState* following = newest ? state->olderInLane : state->newerInLane;
    JobQueue& queue = state->queue;
    SpinLockGuard takeGuard(queue.takeLock);
    if (newest) {
      SpinLockGuard putGuard(queue.putLock);
      job = queue.takeNewest();
    } else {
      job = queue.takeOldest();
    }
    // Empty now: it leaves the lane, and the next job queued on it advertises
    // it again. Only once a thread waits for it (or on a thorough look): while
    // its jobs are still being added, the adding thread would meet the taking
    // workers on its put lock at every job.
    if (queue.empty() && (thorough || state->waitingThreads.load(std::memory_order_relaxed) > 0)) {
      SpinLockGuard putGuard(queue.putLock);
      if (queue.empty()) {
        lane.unlink(*state);
        state->advertisement.store(ParallelState::notAdvertised, std::memory_order_relaxed);
      }
    }
    state = following;
  }
  lane.lock.unlock();
  return job;
}

Parallel::Job* Parallel::Pool::Scheduler::takeNewestOfAll() {
  // Few threads take jobs with a single worker: every lane is read under its
  // lock, then the newest job is taken from the Parallel found, if it is
  // still there.
  std::size_t count;
  ThreadContext* const* contexts = allContexts(count);
  Lane* bestLane = nullptr;
  const ParallelState* best = nullptr;
  std::uint64_t bestStamp = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Lane& lane = contexts[i]->lane;
    if (!lane.listing.load(std::memory_order_relaxed)) continue;
    SpinLockGuard guard(lane.lock);
    for (const ParallelState* listed = lane.oldest; listed; listed = listed->newerInLane) {
      const std::uint64_t stamp = listed->newestStamp.load(std::memory_order_relaxed);
      if (listed->queue.size() > 0 && (!best || stamp > bestStamp)) {
        best = listed;
        bestStamp = stamp;
        bestLane = &lane;
      }
    }
  }
  if (!best) return nullptr;
  SpinLockGuard guard(bestLane->lock);
  for (ParallelState* listed = bestLane->oldest; listed; listed = listed->newerInLane) {
    // Compared before it is used: the Parallel may have gone meanwhile, and
    // is then no longer in the lane.
    if (listed != best) continue;
    SpinLockGuard takeGuard(listed->queue.takeLock);
    SpinLockGuard putGuard(listed->queue.putLock);
    return listed->queue.takeNewest();
  }
  return nullptr;
}

Parallel::Job* Parallel::Pool::Scheduler::findJob(ThreadContext& context, bool thorough) {
  if (workerCount.load(std::memory_order_relaxed) == 1) return takeNewestOfAll();
  if (Job* job = takeFromLane(context.lane, true, thorough)) return job;
  std::size_t count;
  ThreadContext* const* contexts = allContexts(count);
  if (count < 2) return nullptr;
  const std::size_t start = context.random() % count;
  for (std::size_t i = 0; i < count; ++i) {
    ThreadContext* other = contexts[(start + i) % count];
    if (other == &context) continue;
    if (Job* job = takeFromLane(other->lane, false, thorough)) return job;
  }
  return nullptr;
}

bool Parallel::Pool::Scheduler::anyAdvertised() {
  std::size_t count;
  ThreadContext* const* contexts = allContexts(count);
  for (std::size_t i = 0; i < count; ++i)
    if (contexts[i]->lane.listing.load(std::memory_order_seq_cst)) return true;
  return false;
}

bool Parallel::Pool::Scheduler::anyQueued() {
  std::size_t count;
  ThreadContext* const* contexts = allContexts(count);
  for (std::size_t i = 0; i < count; ++i) {
    Lane& lane = contexts[i]->lane;
    SpinLockGuard guard(lane.lock);
    for (const ParallelState* listed = lane.oldest; listed; listed = listed->newerInLane)
      if (listed->queue.size() > 0) return true;
  }
  return false;
}

void Parallel::Pool::Scheduler::work() {
  ThreadContext& context = currentContext();
  // The count of finished jobs is settled per owner: before a job of another
  // owner, before sleeping, and as soon as no job is at hand while a thread
  // waits for the owner, so that the thread adding the jobs does not meet
  // their finishing on `unfinished` at every add.
  Owed owed;
  unsigned spinBudget = spinRounds;
  for (;;) {
    Job* job = findJob(context, false);
    if (!job) {
      owed.settleIfAwaited();
      if (stops.load(std::memory_order_acquire) > 0) {
        // Before leaving, a look into every lane, held or not: a stop never
        // leaves a queued job behind while this worker could take it.
        job = findJob(context, true);
        if (!job && takeStop()) {
          owed.settle();
          context.blocks.countOffGiven();
          return;
        }
      }
      if (!job) job = spinForJob(context, owed, spinBudget);
      // A thorough look before sleeping, which also drops the Parallels left
      // in lanes with empty queues: they would keep it from sleeping.
      if (!job) job = findJob(context, true);
      if (!job) {
        owed.settle();
        context.blocks.countOffGiven();
        sleep();
        continue;
      }
    }
    ParallelState& owner = ownerState(*job);
    // More work than this worker: when no one looks for it, a sleeper does.
    // Each worker woken so wakes the next while jobs are left, so a burst
    // reaches every worker, one wake at a time.
    if (owner.queue.size() > 0) wakeIfIdle();
    if (&owner != owed.owner) {
      owed.settle();
      owed.owner = &owner;
    }
    Job::Internals::runUncounted(*job);
    ++owed.count;
  }
}

bool Parallel::Pool::Scheduler::takeStop() {
  return takeOneIfAny(stops, std::memory_order_acq_rel);
}

Parallel::Job* Parallel::Pool::Scheduler::spinForJob(ThreadContext& context, Owed& owed,
                                                     unsigned& budget) {
  spinning.fetch_add(1, std::memory_order_seq_cst);
  Job* job = nullptr;
  for (unsigned round = 0; round < budget; ++round) {
    if (stops.load(std::memory_order_relaxed) > 0) break;
    if (round % pollRounds == 0) {
      owed.settleIfAwaited();
      if ((job = findJob(context, false))) break;
    }
    spinRound(round);
  }
  spinning.fetch_sub(1, std::memory_order_seq_cst);
  budget = job ? std::min(budget * 2, spinRounds) : std::max(budget / 2, leastSpinRounds);
  return job;
}

void Parallel::Pool::Scheduler::sleep() {
  sleeping.fetch_add(1, std::memory_order_seq_cst);
  // Sequentially consistent with `push` and with the spinners: work that
  // arrived is seen here, unless a spinner is still there to take it (and
  // the last spinner to leave looks again, as this worker does now).
  if (stops.load(std::memory_order_seq_cst) > 0 ||
      (anyAdvertised() && spinning.load(std::memory_order_seq_cst) == 0)) {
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
