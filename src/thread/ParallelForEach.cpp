// The scheduling of Parallel::forEach: each thread of the loop works through
// a share of the range of its own, from its front, and a thread whose share
// is empty takes the back half of the largest share left.
//
// The calling thread starts with the whole range as its share; helper jobs
// on the pool join as workers take them, each with an empty share, and split
// the range between them by taking halves. A thread takes pieces from the
// front of its own share, a quarter of what is left at a time but no more
// than an eighth of an even share, and never less than the grain: it works
// through a contiguous stretch of the range, in memory one item after the
// next, and meets no other thread while it does. Halves taken near the grain
// take all that is left, and the ends of the loop even out. The calling
// thread can finish the whole range alone, also when no helper comes.
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ParallelProgress.h>

#include "thread/CurrentProgressStack.h"
#include "thread/ForcedUnwind.h"
#include "thread/ParallelState.h"
#include "thread/PoolScheduler.h"
#include "thread/SpinWait.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace Orvan {
namespace Core {

namespace {

/// Parallel::LoopRunner: runs a piece of the loop's items.
using Runner = void (*)(const void* body, std::size_t& first, std::size_t last);

/// The items of the range that one thread works through. On a cache line of
/// its own: its thread takes from it at every piece.
struct alignas(64) Share {
  /// Guards the changes of `first` and `last`; held for a few steps.
  SpinLock lock;
  /// The items not taken yet, from `first` up to, not including, `last`.
  /// Written under the lock, also read without it as a hint.
  std::atomic<std::size_t> first{0};
  std::atomic<std::size_t> last{0};

  /// How many items are left, under the lock.
  std::size_t left() const {
    return last.load(std::memory_order_relaxed) - first.load(std::memory_order_relaxed);
  }
  /// About how many items are left, without the lock.
  std::size_t roughlyLeft() const {
    const std::size_t from = first.load(std::memory_order_relaxed);
    const std::size_t to = last.load(std::memory_order_relaxed);
    return to > from ? to - from : 0;
  }
};

/// One loop under way; it lives on the calling thread's stack until every
/// helper job has finished.
class Loop {
 public:
  /// A loop over `count_` items that up to `helperCount` helper jobs of
  /// `helpers_` may join; `shares_` holds one share for the calling thread
  /// and one for each helper.
  Loop(std::size_t count_, std::size_t grain_, std::size_t helperCount, ParallelProgress* progress_,
       Runner runner_, const void* body_, Parallel& helpers_, Share* shares_)
      : grain(grain_),
        shareCount(helperCount + 1),
        largestPiece(std::max(grain_, count_ / ((helperCount + 1) * piecesPerShare))),
        shares(shares_),
        progress(progress_),
        runner(runner_),
        body(body_),
        helpers(helpers_),
        unspawned(helperCount),
        nextShare(1) {
    shares[0].last.store(count_, std::memory_order_relaxed);
  }

  /// Queues up to `most` more helpers while the budget lasts. Each helper
  /// that starts queues more itself, so the calling thread pays for few of
  /// them, and a loop that ends before workers come wakes no more of them.
  void spawn(std::size_t most) {
    for (; most > 0; --most) {
      if (finished.load(std::memory_order_relaxed)) return;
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
        work(nextShare.fetch_add(1, std::memory_order_relaxed));
      });
    }
  }

  /// Takes pieces of share `own`, then of the others' shares, and runs them
  /// until none is left, or the loop's round is cancelled.
  void work(std::size_t own) {
    // The items see the loop's progress on top of their thread's stack, as a
    // job sees its Parallel's.
    currentProgressStack().push(progress);
    std::size_t first = 0;
    std::size_t last = 0;
    // Counted here and added once: every thread of the loop would meet the
    // others on a shared count at every piece.
    std::size_t items = 0;
    while (!cancelled() && (takeFront(own, first, last) || takeBack(own, first, last))) {
      runPiece(first, last);
      items += last - first;
      if (progress) step(last - first);
    }
    // Once one thread finds nothing left, no helper that has yet to start
    // will find anything either.
    finished.store(true, std::memory_order_relaxed);
    ran.fetch_add(items, std::memory_order_relaxed);
    currentProgressStack().pop();
  }

  /// How many items ran, once every thread has left the loop.
  std::size_t itemsRan() const { return ran.load(std::memory_order_acquire); }

 private:
  /// Whether the round that the loop belongs to was cancelled: that of the
  /// job that runs it (which its helpers follow).
  bool cancelled() const { return helpersState.isCancelled(); }

  /// The piece that a thread takes from the front of a share with `left`
  /// items.
  std::size_t pieceOf(std::size_t left) const {
    return std::min(left, std::max(grain, std::min(left / 4, largestPiece)));
  }

  /// Takes the next piece from the front of share `own`.
  bool takeFront(std::size_t own, std::size_t& first, std::size_t& last) {
    Share& share = shares[own];
    SpinLockGuard guard(share.lock);
    const std::size_t left = share.left();
    if (left == 0) return false;
    first = share.first.load(std::memory_order_relaxed);
    last = first + pieceOf(left);
    share.first.store(last, std::memory_order_relaxed);
    return true;
  }

  /// Moves the back half of the largest share left into share `own`, which
  /// is empty, and takes its first piece; false when every share is empty.
  bool takeBack(std::size_t own, std::size_t& first, std::size_t& last) {
    for (;;) {
      // The largest share, looked at without the locks: a hint, checked
      // under the victim's lock.
      std::size_t victim = shareCount;
      std::size_t largest = 0;
      for (std::size_t i = 0; i < shareCount; ++i) {
        const std::size_t left = shares[i].roughlyLeft();
        if (i != own && left > largest) {
          largest = left;
          victim = i;
        }
      }
      if (victim == shareCount) return false;
      std::size_t from;
      std::size_t to;
      {
        Share& share = shares[victim];
        SpinLockGuard guard(share.lock);
        const std::size_t left = share.left();
        if (left == 0) continue;  // emptied meanwhile
        // Half of what is left, or all of it when half would be less than
        // the grain.
        to = share.last.load(std::memory_order_relaxed);
        from = to - (left >= 2 * grain ? left / 2 : left);
        share.last.store(from, std::memory_order_relaxed);
      }
      Share& mine = shares[own];
      SpinLockGuard guard(mine.lock);
      first = from;
      last = from + pieceOf(to - from);
      mine.first.store(last, std::memory_order_relaxed);
      mine.last.store(to, std::memory_order_relaxed);
      return true;
    }
  }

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

  /// Steps the progress once per item of a finished piece, in as few calls
  /// as the step's 32-bit count allows.
  void step(std::size_t items) {
    constexpr std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    for (; items > most; items -= most) progress->step(static_cast<std::int32_t>(most));
    progress->step(static_cast<std::int32_t>(items));
  }

  /// How many pieces an even share of the range makes at least.
  static constexpr std::size_t piecesPerShare = 8;

  const std::size_t grain;
  const std::size_t shareCount;
  /// The most items that a thread takes at once: an eighth of an even
  /// share, so that what it holds can still be shared out.
  const std::size_t largestPiece;
  Share* const shares;
  ParallelProgress* const progress;
  const Runner runner;
  const void* const body;
  /// The helper jobs' Parallel, which records the items' failures.
  Parallel& helpers;
  const ParallelState& helpersState = Parallel::Internals::state(helpers);
  /// Helpers that may still be queued.
  std::atomic<std::size_t> unspawned;
  /// The share of the next helper that starts.
  std::atomic<std::size_t> nextShare;
  /// Set once a thread has found nothing left to take.
  std::atomic<bool> finished{false};
  /// Items that ran, failed ones included.
  std::atomic<std::size_t> ran{0};
};

/// With grain 0, the smallest piece is a thread's share of the range divided
/// by this.
constexpr std::size_t autoGrainShares = 128;

/// The shares of a loop of up to this many threads live on the calling
/// thread's stack; a larger pool's are allocated.
constexpr std::size_t sharesOnStack = 32;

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
    // Pieces of at least 1/128 of a thread's share: long ranges of short
    // items then cost a few hundred pieces, short ranges of long items go
    // item by item.
    grain = std::max<std::size_t>(1, count / ((wanted + 1) * autoGrainShares));
  }
  const std::size_t pieces = count / grain + (count % grain != 0 ? 1 : 0);
  wanted = std::min(wanted, pieces > 0 ? pieces - 1 : 0);
  Share onStack[sharesOnStack];
  std::unique_ptr<Share[]> allocated;
  Share* shares = onStack;
  if (wanted + 1 > sharesOnStack) {
    allocated.reset(new Share[wanted + 1]);
    shares = allocated.get();
  }
  Loop loop(count, grain, wanted, progress, runner, body, helpers, shares);
  // The helpers take shares as workers become free for them; when none is,
  // this thread runs the whole range. The wait below then runs the helpers
  // that no worker has started, each of which finds no piece left and
  // returns at once, and meanwhile helps with the waits of the items that
  // other threads run.
  try {
    loop.spawn(1);
    loop.work(0);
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
