#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/text/StringUtils.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "stress/StressScale.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class LogStressTest : public Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    core()->setConsole(&console);
  }
  void TearDown() override {
    Singleton<SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();
  }
  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }

  Testing::CapturingConsole console;
};

/// The filler of line `line` of a thread: every fifth line is long (past the
/// first size of the format buffer), the others short; the text depends on
/// the line so that a piece of another line shows.
std::string fillerOf(int thread, int line) {
  const std::size_t length = line % 5 == 0 ? 5000 + static_cast<std::size_t>(line % 7) * 1000
                                           : static_cast<std::size_t>(line % 40);
  return std::string(length, static_cast<char>('a' + (thread + line) % 26));
}

TEST_F(LogStressTest, SixteenThreadsWriteWholeLinesInTheirOwnOrder) {
  core()->initialize("Demo", "1.0", "");
  core()->consoleLevelMask = 0;
  constexpr int threads = 16;
  const int linesPerThread = Testing::scaled(5000, 20);
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([t, linesPerThread] {
      for (int i = 0; i < linesPerThread; ++i)
        Log::error("stress %d %d <%s>\n", t, i, fillerOf(t, i).c_str());
    });
  for (std::thread& writer : writers) writer.join();

  const std::string text = Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  std::vector<int> next(threads, 0);
  int bad = 0;
  for (const std::string& line : split(text, "\n")) {
    const std::size_t start = line.find("] stress ");
    if (start == std::string::npos) continue;
    int thread = -1, number = -1, consumed = 0;
    if (std::sscanf(line.c_str() + start, "] stress %d %d <%n", &thread, &number, &consumed) != 2 ||
        thread < 0 || thread >= threads || consumed == 0) {
      if (++bad <= 5) ADD_FAILURE() << "broken line: " << line.substr(0, 200);
      continue;
    }
    const std::string expected = fillerOf(thread, number) + ">";
    if (line.compare(start + static_cast<std::size_t>(consumed), std::string::npos, expected) !=
            0 &&
        ++bad <= 5)
      ADD_FAILURE() << "mixed line of thread " << thread << ": " << line.substr(0, 200);
    if (number != next[static_cast<std::size_t>(thread)] && ++bad <= 5)
      ADD_FAILURE() << "thread " << thread << ": line " << number << " where "
                    << next[static_cast<std::size_t>(thread)] << " was due";
    next[static_cast<std::size_t>(thread)] = number + 1;
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(next, std::vector<int>(threads, linesPerThread)) << "lines are missing";
}

}  // namespace
