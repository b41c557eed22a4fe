/*
 * Breaks standard output in four ways and checks how console and log output cope. When it is
 * closed, full or without a reader, writes must not throw and a question must still read its
 * answer. A pipe that nobody drains may hold up the pool's workers but must not lose a byte. Both
 * tests put the fault in place before they print, and judge the answer or the collected output
 * only after finish().
 */
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "support/Faults.h"
#include "support/Stdio.h"
#include "support/TestEnvironment.h"
#include "thread/ParallelSupport.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::StdoutFault;

class ConsoleFault : public ::testing::Test {
 protected:
  // Drops the core together with the level mask a test has set, so that the next test starts from
  // a new one.
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }
  static OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }
};

TEST_F(ConsoleFault, WritesFailWithoutNoticeWhenStandardOutputIsBroken_Posix) {
  const struct {
    StdoutFault::Kind kind;
    const char* name;
  } cases[] = {
      {StdoutFault::Kind::Closed, "closed"},
      {StdoutFault::Kind::Full, "/dev/full"},
      {StdoutFault::Kind::BrokenPipe, "pipe without reader"},
  };
  const std::string longLine(100000, 'y');
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Console console;
    StdoutFault fault(test.kind);
    // GTEST_SKIP returns from the test body, so the first case ends the whole test where faults
    // cannot be made.
    if (!fault.available()) GTEST_SKIP() << "standard output faults are made on POSIX only";
    core()->consoleLevelMask = 0xFF;
    Testing::StdinFeed answer("y\n");
    bool answered = false;
    EXPECT_NO_THROW({
      for (int i = 0; i < 100; ++i) {
        // Output takes two routes: straight through the local console, and through the log, which
        // needs the INFO bit in the core's mask.
        console.print("short line\n", INFO);
        console.progress(i);
        Log::info("%s\n", longLine.c_str());
      }
      console.progress(-1);
      answered = console.ask("continue?");  // the question is lost, the answer read
    });
    fault.finish();
    EXPECT_TRUE(answered);
  }
}

TEST_F(ConsoleFault, UndrainedPipeOnlyDelaysThePoolUntilItIsDrained_Posix) {
  StdoutFault fault(StdoutFault::Kind::UndrainedPipe);
  if (!fault.available()) GTEST_SKIP() << "standard output faults are made on POSIX only";
  core()->consoleLevelMask = 1u << INFO;
  Parallel::Pool::instance()->setSize(4);
  // Far more than a pipe holds, from jobs on every worker.
  constexpr int jobs = 64, linesPerJob = 64;
  const std::string padding(200, 'z');
  auto lineLength = [&](int j, int i) {
    return ("job " + std::to_string(j) + " line " + std::to_string(i) + " ").size() +
           padding.size() + 1;
  };
  // The reader comes late: it starts only once the workers have put three
  // quarters of what the pipe holds into it, and they go on writing. (The pipe
  // packs whole lines into its pages, so its full mark in bytes lies a little
  // below its capacity: three quarters is always reached.)
  const std::size_t capacity = fault.pipeCapacity();
  ASSERT_GT(capacity, 16 * lineLength(jobs, linesPerJob));
  // For a pipe of 65536 bytes this is 49152, about 228 of the 4096 lines.
  const std::size_t nearlyFull = capacity / 4 * 3;
  std::mutex mutex;
  std::condition_variable progressed;
  std::size_t written = 0;
  std::atomic<int> finished{0};
  // Declared outside the block because it is joined only after Parallel's destructor, at the
  // closing brace, has waited for the jobs.
  std::thread drainerStart;
  {
    Parallel parallel;
    for (int j = 0; j < jobs; ++j)
      parallel.add(Testing::job([&, j] {
        for (int i = 0; i < linesPerJob; ++i) {
          Log::info("job %d line %d %s\n", j, i, padding.c_str());
          std::lock_guard<std::mutex> guard(mutex);
          // Added after the log call returns, so a worker stuck on the full pipe does not count
          // its line yet.
          written += lineLength(j, i);
          if (written >= nearlyFull) progressed.notify_all();
        }
        ++finished;
      }));
    drainerStart = std::thread([&] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        // An expectation rather than an assertion: draining must start even after a timeout, or
        // the blocked jobs would never end. The predicate is tested before waiting, so an earlier
        // notification is not missed.
        EXPECT_TRUE(progressed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return written >= nearlyFull; }))
            << written << " of " << capacity << " bytes written";
      }
      fault.startDraining();
    });
  }
  drainerStart.join();
  EXPECT_EQ(finished.load(), jobs);
  const std::string output = fault.finish();
  std::size_t lines = 0;
  // The padding is all 'z', so "job " occurs once per line.
  for (std::size_t at = output.find("job "); at != std::string::npos;
       at = output.find("job ", at + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(jobs * linesPerJob));
  // A line cut short in its padding would still be counted above; the total of 883456 bytes would
  // reveal it.
  std::size_t expectedSize = 0;
  for (int j = 0; j < jobs; ++j)
    for (int i = 0; i < linesPerJob; ++i) expectedSize += lineLength(j, i);
  EXPECT_EQ(output.size(), expectedSize);
}

}  // namespace
