#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Parallel.h>
#include <orvan/thread/Semaphore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
    if (!fault.available()) GTEST_SKIP() << "standard output faults are made on POSIX only";
    core()->consoleLevelMask = 0xFF;
    Testing::StdinFeed answer("y\n");
    bool answered = false;
    EXPECT_NO_THROW({
      for (int i = 0; i < 100; ++i) {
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
  std::atomic<int> finished{0};
  std::thread drainerStart;
  {
    Parallel parallel;
    for (int j = 0; j < jobs; ++j)
      parallel.add(Testing::job([&, j] {
        for (int i = 0; i < linesPerJob; ++i)
          Log::info("job %d line %d %s\n", j, i, padding.c_str());
        ++finished;
      }));
    // A reader that comes late: the workers block on the full pipe meanwhile.
    drainerStart = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      fault.startDraining();
    });
  }
  drainerStart.join();
  EXPECT_EQ(finished.load(), jobs);
  const std::string output = fault.finish();
  std::size_t lines = 0;
  for (std::size_t at = output.find("job "); at != std::string::npos;
       at = output.find("job ", at + 1))
    ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(jobs * linesPerJob));
  EXPECT_EQ(
      output.size(), static_cast<std::size_t>(jobs * linesPerJob) * (padding.size() + 1) + [&] {
        std::size_t prefix = 0;
        for (int j = 0; j < jobs; ++j)
          for (int i = 0; i < linesPerJob; ++i)
            prefix += ("job " + std::to_string(j) + " line " + std::to_string(i) + " ").size();
        return prefix;
      }());
}

}  // namespace
