/*
 * Logs from many threads at once and then reads the log files back to see that no line was lost,
 * mixed with another or moved out of its thread's order. The first test uses the session log and
 * fillers that can be recomputed from thread and line number. The second adds and removes sinks
 * while others log; each sink reports to a record that outlives it, and these records are judged
 * once the threads have ended and the core is destroyed.
 */
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/JsonLinesSink.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/diagnostics/LogSink.h>
#include <orvan/text/StringUtils.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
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
    // The singletons go first: the core was given the address of this fixture's console, and its
    // session log lies in the temporary folder that the base class looks after.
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
  // Keeps the flood of lines off the console; only the file is examined.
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

  // Read while the core still exists, so the lines must have reached the file without the help of
  // a shutdown.
  const std::string text = Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  std::vector<int> next(threads, 0);
  int bad = 0;
  for (const std::string& line : split(text, "\n")) {
    const std::size_t start = line.find("] stress ");
    // The session log may hold other lines too. A stress line damaged so badly that it is skipped
    // here is still missed by the order check or the final count.
    if (start == std::string::npos) continue;
    int thread = -1, number = -1, consumed = 0;
    // %n is not counted in the result, so 2 means both numbers were read. consumed stays 0 if the
    // text stops matching before the "<", which is why it is checked separately.
    if (std::sscanf(line.c_str() + start, "] stress %d %d <%n", &thread, &number, &consumed) != 2 ||
        thread < 0 || thread >= threads || consumed == 0) {
      if (++bad <= 5) ADD_FAILURE() << "broken line: " << line.substr(0, 200);
      continue;
    }
    const std::string expected = fillerOf(thread, number) + ">";
    // Compares up to the end of the line, so text appended after the ">" is an error as well.
    if (line.compare(start + static_cast<std::size_t>(consumed), std::string::npos, expected) !=
            0 &&
        ++bad <= 5)
      ADD_FAILURE() << "mixed line of thread " << thread << ": " << line.substr(0, 200);
    if (number != next[static_cast<std::size_t>(thread)] && ++bad <= 5)
      ADD_FAILURE() << "thread " << thread << ": line " << number << " where "
                    << next[static_cast<std::size_t>(thread)] << " was due";
    // Continues from the number actually seen, so that one gap is counted once: if 7 is due and 9
    // arrives, 10 is due next.
    next[static_cast<std::size_t>(thread)] = number + 1;
  }
  EXPECT_EQ(bad, 0);
  // Finds lines lost at the end of a thread, which no later line would reveal.
  EXPECT_EQ(next, std::vector<int>(threads, linesPerThread)) << "lines are missing";
}

/// What one of the sinks that come and go did, kept outside it.
struct Visits {
  std::atomic<int> writes{0};
  // The number of threads inside write at this moment; more than one means that calls to the same
  // sink were not serialized.
  std::atomic<int> inWrite{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> deleted{false};
  /// Set once removeSink returned for it (by its adder, or by itself).
  std::atomic<bool> removed{false};
  std::atomic<bool> calledAfterRemoval{false};
};

/// Counts its writes; with `removeAfter` above 0 it removes itself from
/// inside its write of that many lines.
class VisitedSink : public LogSink {
 public:
  VisitedSink(Visits& visits_, int removeAfter_) : visits(visits_), removeAfter(removeAfter_) {}
  ~VisitedSink() override { visits.deleted = true; }
  void write(const LogRecord&) override {
    // fetch_add returns the count before this call, so anything but 0 means that another call is
    // still inside.
    if (visits.inWrite.fetch_add(1) != 0) visits.overlapped = true;
    if (visits.removed) visits.calledAfterRemoval = true;
    // A removeAfter of 0 never matches, because the counter is at least 1 after the increment.
    if (++visits.writes == removeAfter && Singleton<OrvanCore>::getInstance()->removeSink(this))
      visits.removed = true;
    // Still uses a member after the sink may have removed itself above, so the core must not
    // delete it before write returns.
    visits.inWrite.fetch_sub(1);
  }

 private:
  Visits& visits;
  const int removeAfter;
};

TEST_F(LogStressTest, ThreadsLogThroughSinksThatComeAndGo) {
  constexpr int loggers = 8, changers = 2;
  const int linesPerLogger = Testing::scaled(20000, 200);
  const int sinksPerChanger = Testing::scaled(2000, 40);
  const std::string jsonFile = path("log.jsonl");
  core()->consoleLevelMask = 0;
  // The mask lets only ERR lines through, which keeps the debug lines below out of the file that
  // is checked at the end.
  core()->addSink(new JsonLinesSink(jsonFile), 1u << ERR);

  // Held by pointer because atomics can be neither copied nor moved. Each changer uses its own
  // range of sinksPerChanger entries, so no two sinks share a record.
  std::vector<std::unique_ptr<Visits>> visits(changers * sinksPerChanger);
  for (auto& entry : visits) entry = std::make_unique<Visits>();
  std::vector<std::thread> threads;
  for (int t = 0; t < loggers; ++t)
    threads.emplace_back([t, linesPerLogger] {
      for (int i = 0; i < linesPerLogger; ++i) {
        Log::error("logger %d line %d\n", t, i);
        Log::print(DBG, "logger %d debug %d\n", t, i);
      }
    });
  for (int c = 0; c < changers; ++c)
    threads.emplace_back([&visits, c, sinksPerChanger] {
      OrvanCore* core = Singleton<OrvanCore>::getInstance();
      for (int i = 0; i < sinksPerChanger; ++i) {
        Visits& mine = *visits[static_cast<std::size_t>(c * sinksPerChanger + i)];
        // Every third sink removes itself after a few lines; the others are
        // removed here, those that have not gone yet.
        auto* sink = new VisitedSink(mine, i % 3 == 0 ? 1 + i % 5 : 0);
        // The shifts bind tighter than the |, so every sink hears DBG and those with an even i
        // hear ERR too.
        core->addSink(sink, 1u << DBG | (i % 2 == 0 ? 1u << ERR : 0u));
        // The test of i comes first on purpose: a sink that removes itself may already be deleted,
        // and its pointer must not be used again.
        if (i % 3 != 0 && core->removeSink(sink)) {
          // Set only after removeSink has returned, so a write that was still finishing during the
          // removal is not taken for a late call.
          mine.removed = true;
          if (!mine.deleted) ADD_FAILURE() << "not deleted when removeSink returned";
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  // Has to come before the checks: a sink that never reached its limit is deleted only here, and
  // the JSON file is read after its sink is gone.
  Singleton<OrvanCore>::destroyInstance();  // deletes the sinks that stayed

  for (const auto& entry : visits) {
    EXPECT_FALSE(entry->overlapped);
    EXPECT_FALSE(entry->calledAfterRemoval);
    EXPECT_TRUE(entry->deleted);
  }
  // The lasting sink has every ERR line, whole, in each logger's order.
  std::vector<int> next(loggers, 0);
  int bad = 0;
  for (const std::string& line : split(Testing::readTextFile(jsonFile), "\n")) {
    int logger = -1, number = -1;
    const std::size_t start = line.find("\"message\":\"logger ");
    if (start == std::string::npos ||
        std::sscanf(line.c_str() + start, "\"message\":\"logger %d line %d\"}", &logger, &number) !=
            2 ||
        logger < 0 || logger >= loggers || number != next[static_cast<std::size_t>(logger)]) {
      // Stricter than the session log test: a line in this file that is not the one due from its
      // logger counts as bad.
      if (++bad <= 5) ADD_FAILURE() << "unexpected line: " << line.substr(0, 200);
      continue;
    }
    // Advances only on the line that was due, so after a gap the later lines of that logger are
    // counted as bad too.
    ++next[static_cast<std::size_t>(logger)];
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(next, std::vector<int>(loggers, linesPerLogger)) << "lines are missing";
}

}  // namespace
