#include <orvan/thread/ParallelProgress.h>

#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvan {
namespace Core {

namespace {

/// The parent of a progress object made now: the progress of the job that the
/// calling thread runs, if any.
ParallelProgress* currentParent() {
  ProgressStack& stack = currentProgressStack();
  return stack.empty() ? nullptr : stack.top();
}

/// One step in the units in which shares are added up. Shares are summed as
/// integers so that the sum does not depend on the order of its terms: in
/// floating point, moving a finished child's share from the list of children
/// to the detached share could round the parent's fraction down across a
/// percentage, and the bar would move back.
constexpr std::int64_t unitsPerStep = std::int64_t{1} << 24;

/// The share of one step that an attached object stands for, whatever an
/// overridden getProgress answers.
std::int64_t shareOf(const ParallelProgress& progress) {
  const double fraction = progress.getProgress();
  // Also turns a NaN into 0.
  if (!(fraction > 0.0)) return 0;
  return std::llround(std::min(fraction, 1.0) * static_cast<double>(unitsPerStep));
}

/// The magnitude of a total (a negative total counts down to itself).
std::int64_t magnitude(std::int32_t value) {
  return value < 0 ? -static_cast<std::int64_t>(value) : value;
}

/// `count` plus `steps`, held at the limits of the 64-bit range.
std::int64_t addSteps(std::int64_t count, std::int32_t steps) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
  if (steps > 0 && count > most - steps) return most;
  if (steps < 0 && count < least - steps) return least;
  return count + steps;
}

}  // namespace

ParallelProgress::ParallelProgress(std::int32_t total_)
    : total(total_),
      active(true),
      count(0),
      parent(currentParent()),
      detachedShare(0),
      isRoot(false) {
  if (parent) {
    ThreadLock guard(parent->mutex);
    parent->children.push_back(this);
  }
}

ParallelProgress::~ParallelProgress() {
  if (isRoot.load()) ProgressManager::getInstance()->releaseRoot(this);
  if (parent) {
    ThreadLock guard(parent->mutex);
    parent->children.erase(std::find(parent->children.begin(), parent->children.end(), this));
    // The share stays with the parent until the step of the job that made
    // this object replaces it, so the parent's fraction does not drop.
    parent->detachedShare += shareOf(*this);
  }
}

void ParallelProgress::step(std::int32_t steps) {
  if (!active.load(std::memory_order_relaxed)) return;
  {
    ThreadLock guard(mutex);
    if (total < 0) {
      count = total;
    } else {
      count = addSteps(count, steps);
    }
    if (steps > 0) detachedShare -= std::min(detachedShare, steps * unitsPerStep);
  }
  ProgressManager::getInstance()->update();
}

double ParallelProgress::getProgress() const {
  ThreadLock guard(mutex);
  const std::int64_t steps = magnitude(total);
  if (steps == 0) return 1.0;
  std::int64_t shares = detachedShare;
  for (const ParallelProgress* child : children) shares += shareOf(*child);
  // A negative total is complete once its count has been set to it. The
  // counted steps are brought into the range where the sum stays exact and
  // cannot overflow, which changes no fraction: shares are never negative, so
  // `steps` finished steps already make the work complete, and at fewer than
  // -(shares / unitsPerStep + 1) the sum is below 0 whatever the shares.
  std::int64_t counted = total < 0 ? (count == total ? steps : 0) : count;
  counted = std::max(std::min(counted, steps), -(shares / unitsPerStep + 1));
  const std::int64_t finished = counted * unitsPerStep + shares;
  const double fraction = static_cast<double>(finished) / static_cast<double>(steps * unitsPerStep);
  return std::max(0.0, std::min(fraction, 1.0));
}

std::int32_t ParallelProgress::getTotal() const {
  ThreadLock guard(mutex);
  return total;
}

std::int32_t ParallelProgress::getCount() const {
  ThreadLock guard(mutex);
  constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t least = std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::max(least, std::min(count, most)));
}

}  // namespace Core
}  // namespace Orvan
