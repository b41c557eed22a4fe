#include <orvan/thread/ParallelProgress.h>

#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/ThreadLock.h>

#include "thread/CurrentProgressStack.h"

#include <algorithm>

namespace Orvan {
namespace Core {

namespace {

/// The parent of a progress object made now: the progress of the job that the
/// calling thread runs, if any.
ParallelProgress* currentParent() {
  ProgressStack& stack = currentProgressStack();
  return stack.empty() ? nullptr : stack.top();
}

/// A share of one step, whatever an overridden getProgress answers.
double shareOf(const ParallelProgress& progress) {
  const double fraction = progress.getProgress();
  // Also turns a NaN into 0.
  return fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
}

}  // namespace

ParallelProgress::ParallelProgress(std::int32_t total_)
    : total(total_),
      active(true),
      count(0),
      parent(currentParent()),
      detachedShare(0.0),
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
    if (steps > 0) detachedShare = std::max(0.0, detachedShare - steps);
  }
  ProgressManager::getInstance()->update();
}

double ParallelProgress::getProgress() const {
  ThreadLock guard(mutex);
  // A negative total is complete once its count has been set to it.
  const double expected = total < 0 ? -static_cast<double>(total) : static_cast<double>(total);
  if (expected == 0.0) return 1.0;
  double finished =
      (total < 0 ? -static_cast<double>(count) : static_cast<double>(count)) + detachedShare;
  for (const ParallelProgress* child : children) finished += shareOf(*child);
  return std::max(0.0, std::min(finished / expected, 1.0));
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
