/// @file
/// A thread-safe count of the finished steps of one piece of work.
///
/// ```cpp
/// auto* progress = new ParallelProgress(static_cast<std::int32_t>(items.size()));
/// ProgressManager::getInstance()->setRoot(progress);  // shown on the console
/// Parallel parallel;
/// parallel.setProgress(progress);  // owned by the Parallel from now on
/// parallel.setProgressEnabled(true);
/// for (Item& item : items) parallel.add(new Work(item));
/// ```
///
/// Each finished job of the Parallel steps the object by 1. A ParallelProgress
/// made inside a job attaches to the progress object of that job's Parallel
/// (the top of the thread's progress stack) and counts there as a share of the
/// one step that the job will make when it finishes: a nested object half done
/// adds half a step to its parent. So nested parallel work moves one bar
/// smoothly from 0 to 100. When the nested object is destroyed its share stays
/// with the parent until the parent's next step, so the fraction never moves
/// back. The object that is the manager's root clears the bar when destroyed.
///
/// Threads: `step`, `getProgress`, `setActive` and the getters may be called
/// from any thread. An object must outlive the objects attached to it, and it
/// must be destroyed by one thread while no other thread steps it.
#pragma once

#include <orvan/Export.h>
#include <orvan/thread/Mutex.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Orvan {
namespace Core {

class ProgressManager;

/// The finished steps of one piece of work, with the shares of nested work.
class ORVAN_API ParallelProgress {
 public:
  /// Work of `total` steps, none done, active. When the calling thread runs a
  /// job whose Parallel has a progress object, attaches to it. A negative
  /// `total` stands for work that is complete at its first step.
  explicit ParallelProgress(std::int32_t total);
  /// Detaches from the parent (under the parent's lock), handing it the share
  /// reached so far, and clears the manager's root if this object is it.
  virtual ~ParallelProgress();
  ParallelProgress(const ParallelProgress&) = delete;
  ParallelProgress& operator=(const ParallelProgress&) = delete;

  /// Counts `steps` finished steps (with a negative total: sets the count to
  /// the total) and has the manager redraw; does nothing while inactive. The
  /// count is 64 bits wide and stops at its limits, so any number of steps
  /// keeps the fraction right.
  void step(std::int32_t steps);

  /// The finished fraction from 0.0 to 1.0: the finished steps plus the shares
  /// of the attached objects, over the expected steps. Work of no steps is
  /// complete.
  virtual double getProgress() const;

  /// While inactive, steps are ignored.
  void setActive(bool enabled) { active.store(enabled, std::memory_order_relaxed); }
  /// Whether steps are counted (true at construction).
  bool isActive() const { return active.load(std::memory_order_relaxed); }

  /// The expected steps, as given at construction.
  std::int32_t getTotal() const;
  /// The steps counted so far, without the shares of attached objects; held
  /// at INT32_MAX (or INT32_MIN) when the count is beyond the 32-bit range.
  std::int32_t getCount() const;
  /// The object this one is attached to, or null.
  ParallelProgress* getParent() const { return parent; }

 protected:
  /// Guards the counters and the list of attached objects. Lock order: a
  /// parent's before its children's; never held while the manager is asked.
  mutable Mutex mutex;
  /// See getTotal; guarded by `mutex`.
  std::int32_t total;
  /// See isActive.
  std::atomic<bool> active;
  /// See getCount; guarded by `mutex`. Wider than `total`, since more steps
  /// than expected may be counted.
  std::int64_t count;

 private:
  friend class ProgressManager;

  /// The parent, fixed at construction.
  ParallelProgress* const parent;
  /// Objects attached to this one, in order of attachment.
  std::vector<ParallelProgress*> children;
  /// Shares left by attached objects that are gone, used up by the next steps;
  /// in units of a step (see the source), so that sums are exact.
  std::int64_t detachedShare;
  /// Whether the manager shows this object; written under the manager's lock.
  std::atomic<bool> isRoot;
};

}  // namespace Core
}  // namespace Orvan
