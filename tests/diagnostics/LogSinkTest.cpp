/*
 * Checks how log lines travel from the Log functions through the core module to installed LogSink
 * objects: which levels reach which sink, in what order, and what happens when a sink logs,
 * throws, removes a sink or ends its thread during a write. The fixture puts a capturing console
 * in place and destroys the singletons after each test, which also deletes the sinks still
 * installed. Because the core module owns the sinks, tests that watch a deletion keep flags or
 * counters outside them. Threads are joined before their results are compared, since a recording
 * sink's lines may not be read while a line is being logged.
 */
#include <orvan/diagnostics/LogSink.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/thread/Semaphore.h>
#include <orvan/thread/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "diagnostics/RecordingSink.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;
using Testing::RecordingSink;

// One mask bit stands for one level, bit n for level n, so this covers levels 0 to 31.
constexpr std::uint32_t allLevels = 0xFFFFFFFFu;

// Two readings taken around the log calls bound a record's time. Both are cut to whole
// milliseconds, so a record may carry the same value as either bound.
std::int64_t nowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

/// What a CountedSink did, kept outside it so that it can be read after the
/// sink was deleted.
struct SinkCounters {
  std::atomic<int> writes{0};
  // Writes running at this moment. It is back at 0 between lines as long as onWrite returns
  // normally.
  std::atomic<int> inWrite{0};
  /// Two writes of the sink ran at once.
  std::atomic<bool> overlapped{false};
  // Set by the sink's destructor, so the counters must live longer than the sink.
  std::atomic<bool> deleted{false};
};

/// Counts its writes and notes writes that overlap.
class CountedSink : public LogSink {
 public:
  explicit CountedSink(SinkCounters& counters_) : counters(counters_) {}
  ~CountedSink() override { counters.deleted = true; }
  void write(const LogRecord& record) override {
    // fetch_add answers the value before the addition: 0 for a lone write, 1 when another write is
    // still inside.
    if (counters.inWrite.fetch_add(1) != 0) counters.overlapped = true;
    ++counters.writes;
    // The hook runs between the two changes of inWrite, so whatever a derived sink does here
    // happens while its own write still counts as running.
    onWrite(record);
    counters.inWrite.fetch_sub(1);
  }

 protected:
  virtual void onWrite(const LogRecord&) {}
  SinkCounters& counters;
};

// Gives a test a fresh core module with a capturing console. The core module refers to the console
// by pointer, so a test that sets a console of its own must put this one back before its own goes
// out of scope.
class LogSinkTest : public Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    core()->setConsole(&console);
  }
  void TearDown() override {
    // Runs while the fixture's members still exist: destructors of counted sinks write into
    // counterStore.
    Singleton<SingletonManager>::destroyInstance();  // the sinks with the core module
    TemporaryFolderTest::TearDown();
  }

  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }

  /// Installs a new Sink for `mask` and answers it; the core module owns it.
  template <class Sink = RecordingSink, class... Arguments>
  Sink* install(std::uint32_t mask, Arguments&&... arguments) {
    // The returned pointer is only for looking at the sink. It stops being valid once the sink is
    // removed or the core module is destroyed.
    auto* sink = new Sink(std::forward<Arguments>(arguments)...);
    core()->addSink(sink, mask);
    return sink;
  }

  // The path contains the application name, so a test must first initialize the core module as
  // "Demo".
  std::string sessionLogText() {
    return Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  }

  /// New counters that outlive the sinks, which TearDown deletes.
  SinkCounters& newCounters() {
    // Each counter block is allocated on its own, so references held by sinks stay valid when the
    // vector grows.
    counterStore.push_back(std::make_unique<SinkCounters>());
    return *counterStore.back();
  }

  Testing::CapturingConsole console;
  std::vector<std::unique_ptr<SinkCounters>> counterStore;
};

TEST_F(LogSinkTest, RecordNamesTheLevelAndHoldsTheTextWithoutItsFinalLineFeed) {
  RecordingSink* sink = install(allLevels);
  // Only one final line feed is cut: "two\n\n" arrives as "two\n", a lone "\n" as an empty text,
  // and a carriage return before the line feed stays. Levels 8 and 31 have no name and are named
  // by their number.
  const struct {
    int level;
    const char* name;
    const char* logged;
    const char* received;
  } cases[] = {
      {ERR, "ERR", "disk full\n", "disk full"},
      {WARN, "WARN", "no line feed", "no line feed"},
      {INFO, "INFO", "two\n\n", "two\n"},
      {LOG, "LOG", "\n", ""},
      {DBG, "DBG", "carriage\r\n", "carriage\r"},
      {SCRIPT, "SCRIPT", "script\n", "script"},
      {EXC, "EXC", "exception\n", "exception"},
      {DBGCUST, "DBGCUST", "custom\n", "custom"},
      {8, "8", "eight\n", "eight"},
      {31, "31", "thirty-one\n", "thirty-one"},
  };
  const std::int64_t before = nowMilliseconds();
  for (const auto& c : cases) Log::print(c.level, "%s", c.logged);
  const std::int64_t after = nowMilliseconds();

  // An assertion that stops the test, because the loop below indexes the recorded lines by case.
  ASSERT_EQ(sink->lines.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Testing::RecordedLine& line = sink->lines[i];
    EXPECT_EQ(line.level, cases[i].level);
    EXPECT_EQ(line.levelName, cases[i].name);
    EXPECT_EQ(line.text, cases[i].received);
    EXPECT_GE(line.time, before);
    EXPECT_LE(line.time, after);
    EXPECT_EQ(line.thread, "") << "the test's own thread has no name";
  }
}

TEST_F(LogSinkTest, RecordNamesTheThreadsStartedThroughThreadOnly) {
  RecordingSink* sink = install(1u << ERR);
  struct Named : Thread {
    Named() : Thread("sink test thread") {}
    // Joins here, while the derived object is whole, because the thread runs its run method.
    ~Named() override { join(); }
    void run() override { Log::error("named\n"); }
  } named;
  named.start();
  named.join();
  // Joined at once, so "host" is recorded after "named" and nothing writes to the sink while its
  // lines are read.
  std::thread([] { Log::error("host\n"); }).join();
  // The pool's workers are Threads too; tests/exit/SinkHeldWhenWorkersEnd.cpp
  // checks their name, in a program whose first threads are the workers.

  ASSERT_EQ(sink->texts(), (std::vector<std::string>{"named", "host"}));
  EXPECT_EQ(sink->lines[0].thread, "sink test thread");
  EXPECT_EQ(sink->lines[1].thread, "");
}

TEST_F(LogSinkTest, EachSinkTakesItsOwnLevelsAndTheConsoleAndSessionLogKeepTheirs) {
  core()->initialize("Demo", "1", "");
  // Drops what initialize printed, so that the comparison below sees this test's lines only.
  console.lines.clear();
  RecordingSink* errors = install(1u << ERR);
  RecordingSink* debug = install(1u << LOG | 1u << DBG);
  // The answer is the union of the masks of all installed sinks.
  EXPECT_EQ(core()->getSinkLevelMask(), 1u << ERR | 1u << LOG | 1u << DBG);

  Log::error("e\n");
  Log::log("l\n");
  Log::print(DBG, "d\n");
  Log::info("i\n");
  Log::print(SCRIPT, "s\n");
  EXPECT_EQ(errors->texts(), std::vector<std::string>{"e"});
  EXPECT_EQ(debug->texts(), (std::vector<std::string>{"l", "d"}));
  // What the console and the session log receive is what their masks say.
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"e\n", "i\n"}));
  const std::string sessionLog = sessionLogText();
  // The "] " closes the time prefix, so each search matches a whole message and not the tail of a
  // longer one.
  for (const char* line : {"] e\n", "] l\n", "] i\n"})
    EXPECT_NE(sessionLog.find(line), std::string::npos) << line;
  for (const char* line : {"] d\n", "] s\n"})
    EXPECT_EQ(sessionLog.find(line), std::string::npos) << line;

  // The new mask replaces the old one. LOG and DBG were taken by this sink alone, so both leave
  // the union and SCRIPT joins ERR there.
  EXPECT_TRUE(core()->setSinkLevelMask(debug, 1u << SCRIPT));
  EXPECT_EQ(core()->getSinkLevelMask(), 1u << ERR | 1u << SCRIPT);
  Log::print(DBG, "d2\n");
  Log::print(SCRIPT, "s2\n");
  EXPECT_EQ(debug->texts(), (std::vector<std::string>{"l", "d", "s2"}));
  RecordingSink notInstalled;
  // A sink that was not installed is answered with false and is not adopted, so it can live on the
  // stack.
  EXPECT_FALSE(core()->setSinkLevelMask(&notInstalled, allLevels));
}

TEST_F(LogSinkTest, IsEnabledAndTheFilteredOutPathFollowTheSinksMasks) {
  // Logs one line on a new thread and answers the size of that thread's format buffer, which is 0
  // if nothing was formatted. The start value 1 matches neither expected result, so it cannot pass
  // for a measurement.
  const auto capacityAfterLogging = [](int level) {
    std::size_t capacity = 1;
    std::thread fresh([&] {
      Log::print(level, "%s\n", "formatted only when wanted");
      capacity = Log::getThreadBufferCapacity();
    });
    fresh.join();
    return capacity;
  };
  EXPECT_FALSE(Log::isEnabled(DBG));
  RecordingSink* sink = install(1u << DBG);
  EXPECT_TRUE(Log::isEnabled(DBG));
  EXPECT_FALSE(Log::isEnabled(SCRIPT));
  // No mask takes SCRIPT, so the line is dropped before it is formatted. The DBG line is wanted by
  // the sink and makes the buffer take its first size.
  EXPECT_EQ(capacityAfterLogging(SCRIPT), 0u);
  EXPECT_EQ(capacityAfterLogging(DBG), 4096u);
  EXPECT_EQ(sink->texts(), std::vector<std::string>{"formatted only when wanted"});

  // The recorded texts are compared above because this call deletes the sink.
  EXPECT_TRUE(core()->removeSink(sink));
  EXPECT_FALSE(Log::isEnabled(DBG));
  EXPECT_EQ(core()->getSinkLevelMask(), 0u);
}

/// Appends its name to a list shared with the console and the other sinks.
class OrderingSink : public LogSink {
 public:
  OrderingSink(std::vector<std::string>& order_, const char* name_) : order(order_), name(name_) {}
  void write(const LogRecord&) override { order.push_back(name); }

 private:
  std::vector<std::string>& order;
  const char* name;
};

TEST_F(LogSinkTest, SinksAreServedAfterTheConsoleInTheOrderTheyWereAdded) {
  std::vector<std::string> order;
  struct OrderingConsole : Console {
    explicit OrderingConsole(std::vector<std::string>& order_) : order(order_) {}
    void print(const std::string&, int) override { order.push_back("console"); }
    std::vector<std::string>& order;
  } orderingConsole(order);
  core()->setConsole(&orderingConsole);
  install<OrderingSink>(allLevels, order, "first");
  auto* second = install<OrderingSink>(allLevels, order, "second");
  install<OrderingSink>(allLevels, order, "third");
  ASSERT_TRUE(core()->removeSink(second));
  // Goes to the end of the order; it does not take the place that "second" left.
  install<OrderingSink>(allLevels, order, "fourth");

  Log::error("one line\n");
  EXPECT_EQ(order, (std::vector<std::string>{"console", "first", "third", "fourth"}));
  // The ordering console is a local of this test, so the core module must let go of it before it
  // is destroyed.
  core()->setConsole(&console);
}

/// Logs the line it receives once more, from inside its write.
class EchoingSink : public RecordingSink {
 public:
  void write(const LogRecord& record) override {
    RecordingSink::write(record);
    // The text is copied into a string to get the terminated characters that "%s" needs; the
    // temporary lives until the log call has returned. If sinks were given this line too, each
    // echo would cause another without end.
    Log::error("echo of %s\n", std::string(record.text).c_str());
  }
};

TEST_F(LogSinkTest, ALineThatASinkLogsReachesTheConsoleAndTheSessionLogButNoSink) {
  core()->initialize("Demo", "1", "");
  console.lines.clear();
  EchoingSink* echoing = install<EchoingSink>(1u << ERR);
  // Installed after the echoing sink, so it shows that the echo is kept from other sinks as well,
  // not just from the one that logged it.
  RecordingSink* after = install(1u << ERR);

  Log::error("original\n");
  EXPECT_EQ(echoing->texts(), std::vector<std::string>{"original"});
  EXPECT_EQ(after->texts(), std::vector<std::string>{"original"});
  // The console is served before the sinks, so the original line is already there when the echo is
  // logged.
  EXPECT_EQ(console.texts(), (std::vector<std::string>{"original\n", "echo of original\n"}));
  const std::string sessionLog = sessionLogText();
  EXPECT_NE(sessionLog.find("] original\n"), std::string::npos);
  EXPECT_NE(sessionLog.find("] echo of original\n"), std::string::npos);
}

/// Records every line, then throws for the texts that name what to throw.
class ThrowingSink : public RecordingSink {
 public:
  void write(const LogRecord& record) override {
    // Recorded before anything is thrown, so the list proves that the sink was called even for the
    // lines it fails on.
    RecordingSink::write(record);
    if (record.text == "standard") throw std::runtime_error("sink failed");
    if (record.text == "library")
      throw ExceptionCore("sink failed", "Test::ThrowingSink::write", __FILE__, __LINE__);
    // An int has no exception base class, so only a handler that catches everything stops it.
    if (record.text == "other") throw 42;
  }
};

TEST_F(LogSinkTest, ASinkThatThrowsLosesThatLineAndNothingElse) {
  ThrowingSink* throwing = install<ThrowingSink>(1u << ERR);
  RecordingSink* after = install(1u << ERR);
  // The sink fails three times in a row and must still be called for "fine". None of the three
  // exceptions may come out of the log call, nor keep the line from the sink behind it.
  for (const char* text : {"standard", "library", "other", "fine"})
    EXPECT_NO_THROW(Log::error("%s\n", text)) << text;
  const std::vector<std::string> all = {"standard", "library", "other", "fine"};
  EXPECT_EQ(throwing->texts(), all);
  EXPECT_EQ(after->texts(), all);
  // A failing sink is no failure of the log: nothing is reported.
  EXPECT_EQ(console.texts(),
            (std::vector<std::string>{"standard\n", "library\n", "other\n", "fine\n"}));
}

TEST_F(LogSinkTest, TheCoreModuleOwnsItsSinksAndRefusesNoneOrOneInstalledAlready) {
  // These flags stand outside the sinks, whose destructors set them, so they can be read after the
  // deletion.
  std::atomic<bool> removedDeleted{false};
  std::atomic<bool> keptDeleted{false};
  RecordingSink* removed = install(allLevels, &removedDeleted);
  RecordingSink* kept = install(1u << ERR, &keptDeleted);

  EXPECT_TRUE(core()->removeSink(removed));
  EXPECT_TRUE(removedDeleted) << "deleted before removeSink returns";
  // The sink is gone by now. Its old address is simply not among the installed sinks, and the
  // answer is false, as it is for null.
  EXPECT_FALSE(core()->removeSink(removed));
  EXPECT_FALSE(core()->removeSink(nullptr));

  try {
    core()->addSink(nullptr, allLevels);
    // Reached only if addSink returns instead of throwing.
    ADD_FAILURE() << "no sink was accepted";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "No log sink given");
    EXPECT_EQ(e.getFunction(), "Orvan::Core::OrvanCore::addSink");
  }
  try {
    core()->addSink(kept, allLevels);
    ADD_FAILURE() << "a sink was installed twice";
  } catch (const ExceptionCore& e) {
    EXPECT_EQ(e.getMessage(), "Log sink already installed");
  }
  // Still installed once, with its own mask, and not deleted.
  EXPECT_FALSE(keptDeleted);
  // The refused call asked for every level, but the sink keeps the mask of its first installation.
  EXPECT_EQ(core()->getSinkLevelMask(), 1u << ERR);
  Log::error("once\n");
  EXPECT_EQ(kept->texts(), std::vector<std::string>{"once"});

  // Destroys the core module alone, which must delete the sink it still owns. The next call of
  // core() builds a new one.
  Singleton<OrvanCore>::destroyInstance();
  EXPECT_TRUE(keptDeleted);
  EXPECT_EQ(core()->getSinkLevelMask(), 0u) << "a new core module starts without sinks";
}

/// What a RemovingSink saw of its removal, kept outside it.
struct Removal {
  bool answered = false;
  /// The removed sink was not deleted yet when removeSink returned.
  bool targetAlive = false;
};

/// On "remove", removes `target` (itself when null) from inside its write.
class RemovingSink : public CountedSink {
 public:
  RemovingSink(SinkCounters& counters_, Removal& removal_, LogSink* target_,
               SinkCounters& targetCounters_)
      : CountedSink(counters_),
        removal(removal_),
        target(target_),
        targetCounters(targetCounters_) {}

 protected:
  void onWrite(const LogRecord& record) override {
    if (record.text != "remove") return;
    // When the sink removes itself, the members used after this call are still there only because
    // its deletion waits until the line has been served.
    removal.answered = Singleton<OrvanCore>::getInstance()->removeSink(target ? target : this);
    // Read inside the write, straight after the removal, so it tells a postponed deletion from an
    // immediate one.
    removal.targetAlive = !targetCounters.deleted;
  }

 private:
  Removal& removal;
  LogSink* target;
  SinkCounters& targetCounters;
};

TEST_F(LogSinkTest, ASinkRemovedFromInsideItsOwnWriteIsDeletedOnceTheLineIsServed) {
  SinkCounters& removing = newCounters();
  SinkCounters& after = newCounters();
  Removal removal;
  // A null target means the sink removes itself, so its own counters are also passed as those of
  // the target.
  install<RemovingSink>(allLevels, removing, removal, nullptr, removing);
  install<CountedSink>(allLevels, after);
  Log::error("remove\n");
  EXPECT_TRUE(removal.answered);
  EXPECT_TRUE(removal.targetAlive) << "deleted under its own write";
  EXPECT_TRUE(removing.deleted);
  EXPECT_EQ(after.writes, 1) << "the sinks after it still have the line";
  // A second line shows that the removed sink stays at one write while the sink behind it goes on
  // to two.
  Log::error("after\n");
  EXPECT_EQ(removing.writes, 1);
  EXPECT_EQ(after.writes, 2);
}

TEST_F(LogSinkTest, ASinkRemovedFromInsideAnotherSinksWriteGetsNoMoreLines) {
  // The target comes before the remover, then after it.
  for (const bool targetFirst : {true, false}) {
    SinkCounters& removing = newCounters();
    SinkCounters& target = newCounters();
    Removal removal;
    auto* targetSink = new CountedSink(target);
    if (targetFirst) core()->addSink(targetSink, allLevels);
    auto* remover = install<RemovingSink>(allLevels, removing, removal, targetSink, target);
    if (!targetFirst) core()->addSink(targetSink, allLevels);

    Log::error("remove\n");
    EXPECT_TRUE(removal.answered);
    EXPECT_TRUE(target.deleted) << "deleted before the log call returns";
    EXPECT_EQ(target.writes, targetFirst ? 1 : 0);
    Log::error("after\n");
    EXPECT_EQ(removing.writes, 2);
    EXPECT_EQ(target.writes, targetFirst ? 1 : 0);
    // Starts the next pass without sinks; the remover also refers to this pass's local Removal.
    ASSERT_TRUE(core()->removeSink(remover));
  }
}

TEST_F(LogSinkTest, SinksAddedAndRemovedWhileThreadsLogAreNeverCalledAfterRemovalNorTwiceAtOnce) {
  constexpr int loggers = 4, rounds = 300;
  SinkCounters& lasting = newCounters();
  // Stays installed throughout, so DBG lines are still wanted and logged in the moments between
  // two short-lived sinks.
  core()->addSink(new CountedSink(lasting), 1u << DBG);
  std::atomic<bool> stop{false};
  Semaphore logging(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < loggers; ++t)
    threads.emplace_back([&stop, &logging, t] {
      Log::print(DBG, "thread %d starts\n", t);
      // Posted only after the thread's first line was logged, so once all posts are collected the
      // lasting sink has at least 4 writes, one per logger.
      logging.post();
      for (int line = 0; !stop; ++line) Log::print(DBG, "thread %d line %d\n", t, line);
    });
  // The sinks come and go while every thread logs.
  for (int t = 0; t < loggers; ++t) logging.wait();

  std::vector<std::unique_ptr<SinkCounters>> removed;
  std::vector<int> writesAtRemoval;
  for (int round = 0; round < rounds; ++round) {
    removed.push_back(std::make_unique<SinkCounters>());
    auto* sink = new CountedSink(*removed.back());
    core()->addSink(sink, 1u << DBG);
    // Every second round also changes the mask while lines are being served. DBG stays in it, so
    // the sink remains wanted by the loggers.
    if (round % 2 == 0) core()->setSinkLevelMask(sink, 1u << DBG | 1u << SCRIPT);
    EXPECT_TRUE(core()->removeSink(sink));
    EXPECT_TRUE(removed.back()->deleted) << "round " << round;
    // The count is taken once removeSink has returned and the sink is deleted. A later call of the
    // sink would make it differ from the count compared after the threads were joined.
    writesAtRemoval.push_back(removed.back()->writes);
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();

  for (int round = 0; round < rounds; ++round) {
    EXPECT_EQ(removed[round]->writes, writesAtRemoval[round]) << "round " << round;
    EXPECT_FALSE(removed[round]->overlapped) << "round " << round;
  }
  EXPECT_FALSE(lasting.overlapped);
  EXPECT_GE(lasting.writes, loggers);
}

/// The thread that writes "end" to an EndingSink, which ends it there.
class EndingWriter : public Thread {
 public:
  ~EndingWriter() override { join(); }
  void run() override { Log::error("end\n"); }
};

/// Ends the calling thread inside its write of "end", holding its own lock.
class EndingSink : public CountedSink {
 public:
  EndingSink(SinkCounters& counters_, EndingWriter& writer_)
      : CountedSink(counters_), writer(writer_) {}

 protected:
  void onWrite(const LogRecord& record) override {
    // Does not return: the thread ends here, and the rest of CountedSink::write, which would lower
    // inWrite, is skipped.
    if (record.text == "end") writer.exit();
  }

 private:
  EndingWriter& writer;
};

TEST_F(LogSinkTest, ASinkWhoseWriterEndedInsideItsWriteIsNeverWaitedFor) {
  SinkCounters& counters = newCounters();
  EndingWriter writer;
  EndingSink* sink = install<EndingSink>(1u << ERR, counters, writer);
  writer.start();
  // Returns although the thread ended in the middle of a log call, so "after" is logged when that
  // thread is certainly gone.
  writer.join();

  Log::error("after\n");  // would wait for ever for a lock that nobody releases
  EXPECT_EQ(console.texts().back(), "after\n");
  if (Testing::onWindows()) {
    // The thread stopped where it was, as TerminateThread and the end of the
    // process stop threads: the sink's state is unknown, so it is never
    // called nor deleted again.
    EXPECT_EQ(counters.writes, 1);
    EXPECT_TRUE(core()->removeSink(sink));
    EXPECT_FALSE(counters.deleted);
  } else {
    // The thread's stack unwound, which released the lock on its way.
    EXPECT_EQ(counters.writes, 2);
    EXPECT_TRUE(core()->removeSink(sink));
    EXPECT_TRUE(counters.deleted);
  }
}

}  // namespace
