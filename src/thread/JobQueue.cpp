#include "thread/JobQueue.h"

#include "thread/ParallelState.h"

#include <new>

namespace Orvan {
namespace Core {

namespace {

using Job = Parallel::Job;

/// How large a ring stays once it is empty again.
constexpr std::size_t keptCapacity = 1024;

}  // namespace

JobQueue::~JobQueue() {
  if (slots != inlineSlots) delete[] slots;
}

Job* JobQueue::taken(Job* job) {
  Job::Internals::state(*job).started = true;
  return job;
}

void JobQueue::put(Job& job) {
  for (;;) {
    putLock.lock();
    const std::size_t index = end.load(std::memory_order_relaxed);
    if (index - knownFirst >= capacity) knownFirst = first.load(std::memory_order_acquire);
    if (index - knownFirst < capacity) {
      slot(index) = &job;
      // Publishes the slot to the takers.
      end.store(index + 1, std::memory_order_release);
      return;
    }
    // Full: a larger array, made without the locks, then filled under both
    // if no other thread grew the ring meanwhile.
    const std::size_t grown = capacity * 2;
    putLock.unlock();
    Job** larger = new Job*[grown];
    Job** previous = nullptr;
    takeLock.lock();
    putLock.lock();
    const std::size_t from = first.load(std::memory_order_relaxed);
    const std::size_t to = end.load(std::memory_order_relaxed);
    if (capacity * 2 == grown && to - from == capacity) {
      std::size_t count = 0;
      for (std::size_t at = from; at != to; ++at) larger[count++] = slot(at);
      if (slots != inlineSlots) previous = slots;
      slots = larger;
      capacity = grown;
      first.store(0, std::memory_order_relaxed);
      end.store(count, std::memory_order_relaxed);
      knownFirst = 0;
      larger = nullptr;
    }
    putLock.unlock();
    takeLock.unlock();
    delete[] previous;
    delete[] larger;
  }
}

Job* JobQueue::takeOldest() {
  std::size_t index = first.load(std::memory_order_relaxed);
  const std::size_t last = end.load(std::memory_order_acquire);
  Job* job = nullptr;
  while (index != last && !job) job = slot(index++);
  skipEmptySlots(index, last);
  // Tells the queueing side that the slots are free again.
  first.store(index, std::memory_order_release);
  return job ? taken(job) : nullptr;
}

void JobQueue::skipEmptySlots(std::size_t& index, std::size_t last) {
  // An empty slot is left only between jobs or at the end: skipped here, a
  // ring of empty slots alone counts as empty.
  while (index != last && !slot(index)) ++index;
}

Job* JobQueue::takeNewest() {
  const std::size_t oldest = first.load(std::memory_order_relaxed);
  std::size_t index = end.load(std::memory_order_relaxed);
  while (index != oldest) {
    --index;
    Job* job = slot(index);
    if (job) {
      end.store(index, std::memory_order_release);
      return taken(job);
    }
  }
  end.store(index, std::memory_order_release);
  return nullptr;
}

bool JobQueue::remove(Job& job) {
  const std::size_t last = end.load(std::memory_order_acquire);
  for (std::size_t index = first.load(std::memory_order_relaxed); index != last; ++index) {
    Job*& queued = slot(index);
    if (queued != &job) continue;
    queued = nullptr;
    std::size_t oldest = first.load(std::memory_order_relaxed);
    skipEmptySlots(oldest, last);
    first.store(oldest, std::memory_order_release);
    taken(&job);
    return true;
  }
  return false;
}

bool JobQueue::small() const { return slots == inlineSlots || capacity <= keptCapacity; }

Job** JobQueue::shrinkIfEmpty() {
  if (slots == inlineSlots || capacity <= keptCapacity || !empty()) return nullptr;
  Job** previous = slots;
  slots = inlineSlots;
  capacity = inlineCapacity;
  first.store(0, std::memory_order_relaxed);
  end.store(0, std::memory_order_relaxed);
  knownFirst = 0;
  return previous;
}

}  // namespace Core
}  // namespace Orvan
