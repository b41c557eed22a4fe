// The scheduling of Parallel::forEach: the items of a range handed out in
// shrinking pieces from one atomic cursor to the calling thread and to helper
// jobs on the pool.
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ParallelProgress.h>

#include "thread/CurrentProgressStack.h"
#include "thread/ForcedUnwind.h"
#include "thread/ParallelState.h"
#include "thread/PoolScheduler.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace Orvan {
namespace Core {

namespace {

/// Parallel::LoopRunner: runs a piece of the loop's items.
using Runner = void (*)(const void* body, std::size_t& first, std::size_t last);

/// A piece takes at most about 1/sharesPerThread of a thread's share of the
/// items left.
constexpr std::size_t sharesPerThread = 4;

/// One loop under way; it lives on the calling thread's stack until every
/// helper job has finished.
class Loop {
 public:
  /// A loop over `count_` items that up to `helperCount` helper jobs of
  /// `helpers_` may join.
  Loop(std::size_t count_, std::size_t grain_, std::size_t helperCount, ParallelProgress* progress_,
       Runner runner_, const void* body_, Parallel& helpers_)
      : count(count_),
        grain(grain_),
        shareShift(shiftFor(sharesPerThread * (helperCount + 1))),
        progress(progress_),
        runner(runner_),
        body(body_),
        helpers(helpers_),
        unspawned(helperCount),
        cursor(0) {}

  /// Queues up to `most` more helpers while the budget lasts and items are
  /// left. Each helper that starts queues more itself, so the calling thread
  /// pays for few of them, and a loop that ends before workers come wakes no
  /// more of them.
  void spawn(std::size_t most) {
    for (; most > 0; --most) {
      if (cursor.load(std::memory_order_relaxed) >= count) return;
      std::size_t left = unspawned.load(std::memory_order_relaxed);
      do {
        if (left == 0) return;
      } while (!unspawned.compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
      helpers.add([this] {
        // More helpers only speed the loop up: when one cannot be queued
        // for want of memory, the threads already on it finish the range.
        try {
          spawn(2);
        } catch (const std::bad_alloc&) {
        }
        work();
      });
    }
  }

  /// The smallest shift by which `shares` (at least 1) divides at least as
  /// much as a division would.
  static unsigned shiftFor(std::size_t shares) {
    unsigned shift = 0;
    while ((std::size_t{1} << shift) < shares) ++shift;
    return shift;
  }

  /// Takes pieces and runs them until none is left, or the loop's round is
  /// cancelled.
  void work() {
    // The items see the loop's progress on top of their thread's stack, as a
    // job sees its Parallel's.
    currentProgressStack().push(progress);
    std::size_t first = 0;
    std::size_t last = 0;
    // Counted here and added once: every thread of the loop would meet the
    // others on a shared count at every piece.
    std::size_t items = 0;
    while (!cancelled() && claim(first, last)) {
      runPiece(first, last);
      items += last - first;
      if (progress) step(last - first);
    }
    ran.fetch_add(items, std::memory_order_relaxed);
    currentProgressStack().pop();
  }

  /// How many items ran, once every thread has left the loop.
  std::size_t itemsRan() const { return ran.load(std::memory_order_acquire); }

 private:
  /// Whether the round that the loop belongs to was cancelled: that of the
  /// job that runs it (which its helpers follow).
  bool cancelled() const { return helpersState.isCancelled(); }

  /// Runs the items of one piece. An item that fails is logged and
  /// recorded, and the piece goes on with the next item.
  void runPiece(std::size_t first, std::size_t last) {
    while (first != last) {
      try {
        runner(body, first, last);
      } catch (...) {
        ORVAN_RETHROW_FORCED_UNWIND();
        Parallel::Internals::recordCaughtFailure(Parallel::Internals::state(helpers));
        ++first;
      }
    }
  }

  /// Claims the next piece: a share of what is left, so that pieces shrink
  /// as the range runs out and the last ones even out the threads' ends, but
  /// never less than the grain.
  bool claim(std::size_t& first, std::size_t& last) {
    std::size_t current = cursor.load(std::memory_order_relaxed);
    while (current < count) {
      const std::size_t remaining = count - current;
      const std::size_t piece = std::min(remaining, std::max(grain, remaining >> shareShift));
      if (cursor.compare_exchange_weak(current, current + piece, std::memory_order_relaxed)) {
        first = current;
        last = current + piece;
        return true;
      }
    }
    return false;
  }

  /// Steps the progress once per item of a finished piece, in as few calls
  /// as the step's 32-bit count allows.
  void step(std::size_t items) {
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    for (; items > most; items -= most) progress->step(static_cast<std::int32_t>(most));
    progress->step(static_cast<std::int32_t>(items));
  }

  const std::size_t count;
  const std::size_t grain;
  /// A piece takes at most the remaining items shifted right by this (a
  /// shift, since a division on every claim costs as much as the claim).
  const unsigned shareShift;
  ParallelProgress* const progress;
  const Runner runner;
  const void* const body;
  /// The helper jobs' Parallel, which records the items' failures.
  Parallel& helpers;
  const ParallelState& helpersState = Parallel::Internals::state(helpers);
  /// Items that ran, failed ones included.
  std::atomic<std::size_t> ran{0};
  /// Helpers that may still be queued.
  std::atomic<std::size_t> unspawned;
  /// The first item that no thread has claimed yet; alone on its cache line,
  /// since every claim writes it.
  alignas(64) std::atomic<std::size_t> cursor;
};

/// With grain 0, the smallest piece is a thread's share of the range divided
/// by this.
constexpr std::size_t autoGrainShares = 128;

}  // namespace

Parallel::Failures Parallel::runLoop(std::size_t count, std::size_t grain,
                                     ParallelProgress* progress, LoopRunner runner,
                                     const void* body) {
  // Records the items' failures; its jobs are the helpers.
  Parallel helpers;
  helpers.setAutoDelete(true);
  Parallel::Internals::followEnclosingJob(helpers);
  // A loop of one piece needs no helper, nor the pool.
  std::size_t wanted = 0;
  if (count > std::max<std::size_t>(grain, 1)) {
    const std::int32_t workers = Pool::Scheduler::instance().workers();
    if (workers > 0) wanted = static_cast<std::size_t>(workers);
  }
  if (grain == 0) {
    // Pieces of at least 1/128 of a thread's share: long
    // ranges of short items then cost a few hundred claims, short ranges
    // of long items go item by item.
    grain = std::max<std::size_t>(1, count / ((wanted + 1) * autoGrainShares));
  }
  const std::size_t pieces = count / grain + (count % grain != 0 ? 1 : 0);
  wanted = std::min(wanted, pieces > 0 ? pieces - 1 : 0);
  Loop loop(count, grain, wanted, progress, runner, body, helpers);
  // The helpers take pieces as workers become free for them; when none is,
  // this thread runs the whole range. The wait below then runs the helpers
  // that no worker has started, each of which finds no piece left and
  // returns at once, and meanwhile helps with the waits of the items that
  // other threads run.
  try {
    loop.spawn(1);
    loop.work();
  } catch (...) {
    // Only the end of this thread, or no memory for the first helper, comes
    // here: the helpers must be done with `loop` before it goes.
    helpers.wait();
    throw;
  }
  helpers.wait();
  Failures failures = helpers.getFailures();
  failures.ran = loop.itemsRan();
  return failures;
}

}  // namespace Core
}  // namespace Orvan
