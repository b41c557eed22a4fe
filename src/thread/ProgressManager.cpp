#include <orvan/thread/ProgressManager.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ThreadLock.h>

#include <cmath>
#include <limits>

namespace Orvan {
namespace Core {

namespace {

/// The whole percentage of a fraction: the fraction times 100, truncated
/// towards zero (-0.5 gives -50, 1.5 gives 150). A fraction that is no finite
/// number gives -1 (clear the bar); a product beyond the 32-bit range is
/// clamped to the nearest limit, where a plain conversion would be undefined.
std::int32_t toPercent(double fraction) {
  const double percent = fraction * 100.0;
  if (!std::isfinite(fraction)) return -1;
  // Both limits as doubles: INT32_MAX + 1 is exact, and every double below it
  // truncates to at most INT32_MAX.
  constexpr double above = 2147483648.0;
  constexpr double lowest = -2147483648.0;
  if (percent >= above) return std::numeric_limits<std::int32_t>::max();
  if (percent <= lowest) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(percent);
}

}  // namespace

ProgressManager::ProgressManager() : root(nullptr), lastPercent(-1) {}

ProgressManager::~ProgressManager() {
  ThreadLock guard(mutex);
  if (root) root->isRoot.store(false);
}

void ProgressManager::update() {
  Console* console = Singleton<OrvanCore>::getInstance()->getConsole();
  // One hold for reading the fraction and for telling the console: with two
  // holds, a thread that read an older fraction could tell the console after
  // a thread that read a newer one, and the bar could stay at 99 once all is
  // done.
  ThreadLock guard(mutex);
  const std::int32_t percent = toPercent(root ? root->getProgress() : 0.0);
  if (percent == lastPercent) return;
  lastPercent = percent;
  console->progress(percent);
}

void ProgressManager::setRoot(ParallelProgress* progress) {
  Console* console = Singleton<OrvanCore>::getInstance()->getConsole();
  ThreadLock guard(mutex);
  if (root) root->isRoot.store(false);
  root = progress;
  if (root) {
    root->isRoot.store(true);
  } else {
    lastPercent = -1;
    console->progress(-1);
  }
}

ParallelProgress* ProgressManager::getRoot() const {
  ThreadLock guard(mutex);
  return root;
}

std::int32_t ProgressManager::getLastPercent() const {
  ThreadLock guard(mutex);
  return lastPercent;
}

void ProgressManager::releaseRoot(ParallelProgress* progress) {
  ThreadLock guard(mutex);
  if (root == progress) setRoot(nullptr);
}

}  // namespace Core
}  // namespace Orvan
