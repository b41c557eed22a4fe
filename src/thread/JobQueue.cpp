#include "thread/JobQueue.h"

#include <new>

namespace Orvan {
namespace Core {

namespace {

using Job = Parallel::Job;

/// The slot of index `index` (counted from the queue's first use).
Job*& slot(ParallelState& state, std::size_t index) {
  return state.slots[index & (state.capacity - 1)];
}

/// Counts a job taken out and marks it started.
Job* taken(ParallelState& state, Job* job) {
  Parallel::Job::Internals::state(*job).started = true;
  const std::size_t left = state.queued.load(std::memory_order_relaxed) - 1;
  state.queued.store(left, std::memory_order_relaxed);
  // An empty queue starts again at its first slot.
  if (left == 0) state.first = state.end = 0;
  return job;
}

/// How large a queue may stay once it is empty again.
constexpr std::size_t keptCapacity = 1024;

}  // namespace

Job* takeOldestLocked(ParallelState& state) {
  while (state.first != state.end) {
    Job* job = slot(state, state.first);
    ++state.first;
    if (job) return taken(state, job);
  }
  return nullptr;
}

Job* takeNewestLocked(ParallelState& state) {
  while (state.first != state.end) {
    --state.end;
    Job* job = slot(state, state.end);
    if (job) return taken(state, job);
  }
  return nullptr;
}

void queueNewestLocked(ParallelState& state, Job& job) {
  slot(state, state.end) = &job;
  ++state.end;
  state.queued.store(state.queued.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void lockWithRoom(ParallelState& state) {
  for (;;) {
    state.queueLock.lock();
    if (state.end - state.first < state.capacity) return;
    // Full: a larger array, made without the lock, then filled under it if
    // no other thread grew the queue meanwhile.
    const std::size_t capacity = state.capacity * 2;
    state.queueLock.unlock();
    Job** larger = new Job*[capacity];
    state.queueLock.lock();
    Job** previous = nullptr;
    if (state.capacity * 2 == capacity && state.end - state.first == state.capacity) {
      std::size_t count = 0;
      for (std::size_t index = state.first; index != state.end; ++index)
        larger[count++] = slot(state, index);
      if (state.slots != state.inlineSlots) previous = state.slots;
      state.slots = larger;
      state.capacity = capacity;
      state.first = 0;
      state.end = count;
      larger = nullptr;
    }
    state.queueLock.unlock();
    delete[] previous;
    delete[] larger;
  }
}

Job** shrinkEmptyLocked(ParallelState& state) {
  if (state.slots == state.inlineSlots || state.capacity <= keptCapacity ||
      state.first != state.end)
    return nullptr;
  Job** previous = state.slots;
  state.slots = state.inlineSlots;
  state.capacity = ParallelState::inlineCapacity;
  state.first = state.end = 0;
  return previous;
}

bool takeQueued(Job& job) {
  ParallelState& state = ownerState(job);
  SpinLockGuard guard(state.queueLock);
  if (Parallel::Job::Internals::state(job).started) return false;
  for (std::size_t index = state.first; index != state.end; ++index) {
    Job*& queued = slot(state, index);
    if (queued != &job) continue;
    queued = nullptr;
    taken(state, &job);
    return true;
  }
  return false;  // never queued
}

}  // namespace Core
}  // namespace Orvan
