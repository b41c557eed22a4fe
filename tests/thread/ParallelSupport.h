// Fixtures shared by the tests of the job pool and of progress reporting.
#pragma once

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/ProgressManager.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/ThreadLock.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "thread/ParallelState.h"

namespace Orvan {
namespace Core {

/// Reads what a Parallel keeps of its jobs.
struct ParallelInspector {
  /// The finished jobs that the Parallel keeps until it is destroyed.
  static std::size_t keptJobs(Parallel& parallel) {
    std::size_t count = 0;
    for (const Parallel::Job* job =
             Parallel::Internals::state(parallel).keptJobs.load(std::memory_order_acquire);
         job; job = job->next)
      ++count;
    return count;
  }
};

}  // namespace Core

namespace Testing {

/// A capturing console that also keeps every percentage it is handed, without
/// the console's own suppression of repeated values.
class ProgressConsole : public CapturingConsole {
 public:
  void progress(int percent) override {
    Core::ThreadLock guard(mutex);
    percents.push_back(percent);
  }

  std::vector<int> received() {
    Core::ThreadLock guard(mutex);
    return percents;
  }

  /// The texts received at `level`.
  std::vector<std::string> textsAt(int level) {
    Core::ThreadLock guard(mutex);
    std::vector<std::string> result;
    for (const auto& line : lines)
      if (line.first == level) result.push_back(line.second);
    return result;
  }

 private:
  std::vector<int> percents;
};

/// A callback that runs a function.
class FunctionCall : public Core::Parallel::CallBack {
 public:
  explicit FunctionCall(std::function<void()> work_) : work(std::move(work_)) {}
  void call() override { work(); }

 private:
  std::function<void()> work;
};

inline Core::Parallel::CallBack* job(std::function<void()> work) {
  return new FunctionCall(std::move(work));
}

/// Installs a ProgressConsole on the core module, starts every test with a
/// fresh progress manager, and at the end puts the pool's size back and
/// destroys the singletons.
class ParallelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    core()->setConsole(&console);
    Core::Singleton<Core::ProgressManager>::destroyInstance();
    savedSize = pool()->getSize();
  }
  void TearDown() override {
    pool()->setSize(savedSize);
    // The core module, the progress manager and every other singleton.
    Core::Singleton<Core::SingletonManager>::destroyInstance();
  }

  static Core::OrvanCore* core() { return Core::Singleton<Core::OrvanCore>::getInstance(); }
  static Core::Parallel::Pool* pool() { return Core::Parallel::Pool::instance(); }

  ProgressConsole console;

 private:
  std::int32_t savedSize = 0;
};

}  // namespace Testing
}  // namespace Orvan
