#include <orvan/thread/ParallelProgress.h>

#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

/// The magnitude of a count or total (a negative total counts down to itself).
std::int64_t magnitude(std::int32_t value) {
  return value < 0 ? -static_cast<std::int64_t>(value) : value;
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
      count += steps;
    }
    if (steps > 0) detachedShare -= std::min(detachedShare, steps * unitsPerStep);
  }
  ProgressManager::getInstance()->update();
}

double ParallelProgress::getProgress() const {
  ThreadLock guard(mutex);
  const std::int64_t expected = magnitude(total) * unitsPerStep;
  if (expected == 0) return 1.0;
  // A negative total is complete once its count has been set to it.
  std::int64_t finished =
      (total < 0 ? magnitude(count) : std::int64_t{count}) * unitsPerStep + detachedShare;
  for (const ParallelProgress* child : children) finished += shareOf(*child);
  const double fraction = static_cast<double>(finished) / static_cast<double>(expected);
  return std::max(0.0, std::min(fraction, 1.0));
}

std::int32_t ParallelProgress::getTotal() const {
  ThreadLock guard(mutex);
  return total;
}

std::int32_t ParallelProgress::getCount() const {
  ThreadLock guard(mutex);
  return count;
}

}  // namespace Core
}  // namespace Orvan
