#include <orvan/thread/ProgressManager.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/thread/ParallelProgress.h>
#include <orvan/thread/ThreadLock.h>

#include <cmath>

namespace Orvan {
namespace Core {

namespace {

/// The whole percentage of a fraction: truncated towards zero, at most 100,
/// and -1 (clear the bar) for a fraction that is no finite number. Values
/// below -1 would mean the same and might not fit, so they become -1 too.
std::int32_t toPercent(double fraction) {
  const double percent = fraction * 100.0;
  if (!std::isfinite(percent) || percent <= -1.0) return -1;
  if (percent >= 100.0) return 100;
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
