#include "thread/ThreadContext.h"

#include <orvan/thread/Parallel.h>

#include "thread/ParallelState.h"
#include "utils/ThreadExit.h"

#include <cstring>
#include <new>
#include <vector>

namespace Orvan {
namespace Core {

void Lane::link(ParallelState& state) {
  state.lane.store(this, std::memory_order_relaxed);
  state.olderInLane = newest;
  state.newerInLane = nullptr;
  if (newest)
    newest->newerInLane = &state;
  else
    oldest = &state;
  newest = &state;
  if (!listing.load(std::memory_order_relaxed)) listing.store(true, std::memory_order_seq_cst);
}

void Lane::unlink(ParallelState& state) {
  if (state.olderInLane)
    state.olderInLane->newerInLane = state.newerInLane;
  else
    oldest = state.newerInLane;
  if (state.newerInLane)
    state.newerInLane->olderInLane = state.olderInLane;
  else
    newest = state.olderInLane;
  state.lane.store(nullptr, std::memory_order_relaxed);
  state.olderInLane = nullptr;
  state.newerInLane = nullptr;
  if (!oldest) listing.store(false, std::memory_order_relaxed);
}

namespace {

std::uint32_t seedFor(const void* address) {
  std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(address);
  const std::uint32_t seed = static_cast<std::uint32_t>(bits ^ (bits >> 29)) * 2654435761u;
  return seed ? seed : 1;
}

/// The contexts of the process. Built on first use and never destroyed: a
/// thread may still end, and give its context back, while the process runs
/// its exit handlers.
struct Registry {
  /// Guards the growth of `contexts`, `capacity`, and the taking of free
  /// contexts (so that one thread at a time takes from `free`).
  SpinLock guard;
  /// The contexts of ended threads, pushed without a lock: a thread may end
  /// while another one that the system has stopped at process exit still
  /// holds `guard`, and the push must not wait for it.
  std::atomic<ThreadContext*> free{nullptr};
  /// Every context made, in an array that is copied into a larger one as it
  /// grows.
  std::atomic<ThreadContext**> contexts{nullptr};
  std::atomic<std::size_t> count{0};
  std::size_t capacity = 0;
  /// The earlier arrays, kept: readers may still look at them.
  std::vector<ThreadContext**> earlier;
};

Registry& registry() {
  static Registry* const made = new Registry;
  return *made;
}

/// The calling thread's context. Trivially destructible, so it stays usable
/// while the thread ends.
thread_local ThreadContext* current = nullptr;

/// Called as a thread with a context ends, with the context as its value; it
/// must not touch the thread's per-thread variables (see ThreadExit.h).
void giveContextBackAtExit(void* value) {
  std::atomic<ThreadContext*>& free = registry().free;
  auto* context = static_cast<ThreadContext*>(value);
  context->blocks.countOffGiven();
  ThreadContext* top = free.load(std::memory_order_relaxed);
  do {
    context->nextFree = top;
  } while (!free.compare_exchange_weak(top, context, std::memory_order_release,
                                       std::memory_order_relaxed));
}

std::uint32_t contextSlot() {
  static const std::uint32_t slot = Portable::createThreadExitSlot(&giveContextBackAtExit);
  return slot;
}

ThreadContext* takeContext() {
  Registry& all = registry();
  SpinLockGuard lock(all.guard);
  // One taker at a time, under the lock: a free context cannot leave and come
  // back between the look at the top and the exchange.
  ThreadContext* reused = all.free.load(std::memory_order_acquire);
  while (reused &&
         !all.free.compare_exchange_weak(reused, reused->nextFree, std::memory_order_acquire,
                                         std::memory_order_acquire)) {
  }
  if (reused) {
    reused->nextFree = nullptr;
    return reused;
  }
  const std::size_t count = all.count.load(std::memory_order_relaxed);
  if (count == all.capacity) {
    const std::size_t capacity = all.capacity ? all.capacity * 2 : 64;
    auto** grown = new ThreadContext*[capacity];
    ThreadContext** previous = all.contexts.load(std::memory_order_relaxed);
    if (previous) {
      std::memcpy(grown, previous, count * sizeof(ThreadContext*));
      all.earlier.push_back(previous);
    }
    all.contexts.store(grown, std::memory_order_release);
    all.capacity = capacity;
  }
  auto* made = new ThreadContext;
  all.contexts.load(std::memory_order_relaxed)[count] = made;
  all.count.store(count + 1, std::memory_order_release);
  return made;
}

ThreadContext& attachContext() {
  const std::uint32_t slot = contextSlot();
  ThreadContext* context = takeContext();
  try {
    Portable::setThreadExitValue(slot, context);
  } catch (...) {
    giveContextBackAtExit(context);
    throw;
  }
  current = context;
  return *context;
}

}  // namespace

ThreadContext::ThreadContext()
    : blocks(Parallel::Internals::jobBlockSize),
      parker(0),
      seed(seedFor(this)),
      waitSpinBudget(mostWaitSpinRounds) {}

ThreadContext& currentContext() {
  if (ThreadContext* context = current) return *context;
  return attachContext();
}

ThreadContext* currentContextIfAny() { return current; }

ThreadContext* const* allContexts(std::size_t& count) {
  Registry& all = registry();
  count = all.count.load(std::memory_order_acquire);
  return all.contexts.load(std::memory_order_acquire);
}

}  // namespace Core
}  // namespace Orvan
