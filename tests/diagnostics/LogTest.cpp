/*
 * Checks the path of a line from the Log functions to the console and the session log: the level
 * masks, the per-thread format buffer, the start-up report and the report of a caught exception. A
 * capturing console records what is printed, while the session log is read back from its file with
 * the time prefixes removed. That log takes lines only after initialize, so tests that read it
 * call that first. Buffer sizes are measured on new threads, because a buffer that has grown stays
 * large for its thread.
 */
#include <orvan/diagnostics/Log.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/text/StringUtils.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class LogTest : public Testing::TemporaryFolderTest {
 protected:
  void SetUp() override {
    TemporaryFolderTest::SetUp();
    // Set before initialize, so the start-up report's first line is captured as well. Tests that
    // compare all console lines after it must clear them or expect that line.
    core()->setConsole(&console);
  }
  void TearDown() override {
    Singleton<SingletonManager>::destroyInstance();  // the core module and every other singleton
    TemporaryFolderTest::TearDown();
  }

  OrvanCore* core() { return Singleton<OrvanCore>::getInstance(); }
  void initialize() { core()->initialize("Demo", "2.3.1", ""); }
  std::string sessionLogText() {
    return Testing::readTextFile(path("appdata/Demo/lastSession.log"));
  }

  /// The session log's lines without their time prefix.
  std::vector<std::string> sessionLogMessages() {
    // The numbers carry no leading zeros: "[2001/2/3 4:5:6] " matches and "[2001/02/03 04:05:06] "
    // does not. Being static, the expression is built once.
    static const std::regex prefix(
        R"(^\[[1-9][0-9]*/[1-9][0-9]?/[1-9][0-9]? ([1-9]?[0-9]:){2}[1-9]?[0-9]\] )");
    std::vector<std::string> messages;
    for (const std::string& line : split(sessionLogText(), "\n")) {
      std::smatch match;
      EXPECT_TRUE(std::regex_search(line, match, prefix)) << "no time prefix: " << line;
      messages.push_back(match.suffix());
    }
    return messages;
  }

  Testing::CapturingConsole console;
};

TEST_F(LogTest, DefaultMasksRouteEachLevel) {
  initialize();
  console.lines.clear();
  // Length of the start-up report, which is cut off the front again before the comparison.
  const std::size_t reportLines = sessionLogMessages().size();
  // Levels 32 and -1 have no bit in a 32-bit mask, and shifting by them is undefined in C++, so
  // they test that such levels are turned away on both routes.
  const struct {
    int level;
    bool onConsole;
    bool inSessionLog;
  } cases[] = {
      {ERR, true, true},   {WARN, true, true},     {INFO, true, true}, {LOG, false, true},
      {DBG, false, false}, {SCRIPT, false, false}, {EXC, true, true},  {DBGCUST, false, false},
      {8, false, false},   {31, false, false},     {32, false, false}, {-1, false, false},
  };
  std::vector<std::string> expectedConsole, expectedLog;
  for (const auto& c : cases) {
    const std::string text = "level " + std::to_string(c.level) + "\n";
    Log::print(c.level, "level %d\n", c.level);
    if (c.onConsole) expectedConsole.push_back(text);
    // Splitting the log at line feeds removes them, so the expected message loses its own: "level
    // 3\n" becomes "level 3".
    if (c.inSessionLog) expectedLog.push_back(text.substr(0, text.size() - 1));
  }
  EXPECT_EQ(console.texts(), expectedConsole);
  std::vector<std::string> logged = sessionLogMessages();
  logged.erase(logged.begin(), logged.begin() + static_cast<long>(reportLines));
  EXPECT_EQ(logged, expectedLog);
}

TEST_F(LogTest, FrontEndsLogAtTheirLevels) {
  // Sets bits 0 to 7, so that the console also takes LOG, which its default mask leaves out.
  core()->consoleLevelMask = 0xFF;
  Log::error("e%d\n", 0);
  Log::warning("w%d\n", 1);
  Log::info("i%d\n", 2);
  Log::log("l%d\n", 3);
  Log::exception("x%d\n", 6);
  const std::vector<std::pair<int, std::string>> expected = {
      {ERR, "e0\n"}, {WARN, "w1\n"}, {INFO, "i2\n"}, {LOG, "l3\n"}, {EXC, "x6\n"}};
  EXPECT_EQ(console.lines, expected);
}

TEST_F(LogTest, BeforeInitialisationLinesReachTheConsoleOnly) {
  Log::error("early\n");
  initialize();
  Log::error("late\n");
  const std::vector<std::string> messages = sessionLogMessages();
  // An early line is not kept back and written once the session log opens.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "early"), 0);
  EXPECT_EQ(messages.back(), "late");
  const std::vector<std::string> texts = console.texts();
  EXPECT_EQ(texts.front(), "early\n");
  EXPECT_EQ(texts.back(), "late\n");
}

TEST_F(LogTest, CustomDebugLevelFollowsTheSessionLogMask) {
  initialize();
  Log::print(DBGCUST, "hidden\n");
  // 0x80 is bit 7, that of DBGCUST. The mask counts for each line as it is logged, so the change
  // holds from the next one.
  core()->sessionLogLevelMask |= 0x80;
  Log::print(DBGCUST, "shown\n");
  const std::vector<std::string> messages = sessionLogMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "hidden"), 0);
  EXPECT_EQ(messages.back(), "shown");
}

TEST_F(LogTest, IsEnabledAnswersWhetherASinkTakesTheLevelNow) {
  const int levels[] = {ERR, WARN, INFO, LOG, DBG, SCRIPT, EXC, DBGCUST, 8, 31, 32, -1};
  const auto enabledLevels = [&] {
    std::vector<int> enabled;
    for (const int level : levels)
      if (Log::isEnabled(level)) enabled.push_back(level);
    return enabled;
  };
  // Before initialisation only the console takes lines.
  EXPECT_EQ(enabledLevels(), (std::vector<int>{ERR, WARN, INFO, EXC}));
  initialize();
  EXPECT_EQ(enabledLevels(), (std::vector<int>{ERR, WARN, INFO, LOG, EXC}));
  core()->setEnableDebugLog(true);
  core()->consoleLevelMask |= 1u << DBG;
  // The two calls add different levels: the debug log switch adds DBGCUST to the session log, and
  // the console mask adds DBG. Closing the session log below therefore takes away LOG and DBGCUST
  // but leaves DBG.
  EXPECT_EQ(enabledLevels(), (std::vector<int>{ERR, WARN, INFO, LOG, DBG, EXC, DBGCUST}));
  core()->sessionLog.load()->close();  // a closed session log takes nothing
  EXPECT_EQ(enabledLevels(), (std::vector<int>{ERR, WARN, INFO, DBG, EXC}));
}

TEST_F(LogTest, FilteredLineFormatsNothing) {
  // Starts at 1 so that the expected 0 must come from the thread, whose buffer is untouched when
  // it begins.
  std::size_t capacity = 1;
  std::thread fresh([&] {
    Log::print(DBG, "%s\n", "not formatted");
    capacity = Log::getThreadBufferCapacity();
  });
  fresh.join();
  EXPECT_EQ(capacity, 0u);
}

TEST_F(LogTest, LongMessageIsWrittenWholeAndTheBufferGrowsInSteps) {
  initialize();
  const std::string text(10000, 'x');
  std::size_t afterLong = 0, afterShort = 0;
  std::thread writer([&] {
    Log::error("%s\n", text.c_str());
    afterLong = Log::getThreadBufferCapacity();
    Log::error("short\n");
    afterShort = Log::getThreadBufferCapacity();
  });
  writer.join();
  // The text, its line feed and the terminating zero need 10002 bytes. Two steps of 4096 give
  // 8192, too few, and three give 12288. The short line afterwards does not shrink the buffer.
  EXPECT_EQ(afterLong, 12288u);
  EXPECT_EQ(afterShort, 12288u);
  // The short line is the last one, so the long one stands just before it.
  EXPECT_EQ(console.texts().at(console.texts().size() - 2), text + "\n");
  const std::vector<std::string> messages = sessionLogMessages();
  EXPECT_EQ(messages.at(messages.size() - 2), text);
}

/// Logs a long line when the thread that built it ends.
struct LogsAtThreadEnd {
  ~LogsAtThreadEnd() { Log::error("%s\n", std::string(5000, 'e').c_str()); }
};

TEST_F(LogTest, ThreadLocalDestructorLogsAfterTheThreadsBufferWasFreed) {
  // Built before the thread's first line, so destroyed after the thread's own
  // format buffer was freed.
  std::thread writer([] {
    // Thread-local objects are destroyed in the reverse order of their construction. This one must
    // be built before the first log call, or its destructor would still find the buffer in place.
    thread_local LogsAtThreadEnd atEnd;
    Log::error("%s\n", std::string(9000, 'x').c_str());
  });
  // Thread-local destructors have finished when join returns, so both lines have been printed.
  writer.join();
  const std::vector<std::string> texts = console.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::string(9000, 'x') + "\n");
  EXPECT_EQ(texts[1], std::string(5000, 'e') + "\n");
}

TEST_F(LogTest, ClosedSessionLogDropsItsLinesAndTheConsoleStillGetsThem) {
  initialize();
  const std::string before = sessionLogText();
  core()->sessionLog.load()->close();
  Log::error("after close\n");
  EXPECT_EQ(sessionLogText(), before);
  EXPECT_EQ(console.texts().back(), "after close\n");
}

TEST_F(LogTest, LinesFromManyThreadsAreNeverMixedNorLost) {
  initialize();
  // Leaves the session log as the only receiver, so the test is about lines written to one file by
  // many threads.
  core()->consoleLevelMask = 0;
  constexpr int threads = 8, linesPerThread = 400;
  const std::string padding(200, '.');
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < linesPerThread; ++i)
        Log::error("thread %d line %d %s\n", t, i, padding.c_str());
    });
  for (auto& writer : writers) writer.join();

  std::set<std::string> seen;
  for (const std::string& message : sessionLogMessages())
    if (message.compare(0, 7, "thread ") == 0) {
      // A line cut or interrupted by another thread's text would not end in the whole padding.
      EXPECT_EQ(message.substr(message.size() - padding.size()), padding) << message;
      seen.insert(message.substr(0, message.size() - padding.size()));
    }
  // Thread and line number make each entry distinct, so 8 threads with 400 lines must leave 3200
  // entries; a lost line leaves fewer.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads * linesPerThread));
}

TEST_F(LogTest, ALineThatAConsoleLogsWhilePrintingLeavesTheLineBeingPrintedAlone) {
  // The inner line is formatted while the thread's buffer still holds the
  // outer one, which the console goes on using.
  struct LoggingConsole : Console {
    void print(const std::string& text, int) override {
      // Only the outer text triggers the inner line, so the nested print does not log again.
      if (text == "outer\n") Log::info("an inner line, longer than the outer one\n");
      // Stored after the nested call has returned, which puts the inner line first. If formatting
      // it had overwritten the outer text, the second entry would show that.
      printed.push_back(text);
    }
    std::vector<std::string> printed;
  } logging;
  core()->setConsole(&logging);
  Log::info("outer\n");
  // The local console is about to go out of scope, so the core module must stop referring to it.
  core()->setConsole(&console);
  EXPECT_EQ(logging.printed,
            (std::vector<std::string>{"an inner line, longer than the outer one\n", "outer\n"}));
}

TEST_F(LogTest, NullConsoleRestoresTheCoreModulesOwn) {
  core()->setConsole(nullptr);
  EXPECT_NE(core()->getConsole(), &console);
  EXPECT_NE(core()->getConsole(), nullptr);
  core()->setConsole(&console);
  EXPECT_EQ(core()->getConsole(), &console);
}

TEST_F(LogTest, StartUpReportGoesToTheSessionLogAndItsFirstLineToTheConsole) {
  initialize();
  const std::vector<std::string> messages = sessionLogMessages();
  // Stops the test when the report is too short for the indexes used below.
  ASSERT_GE(messages.size(), 11u);
  EXPECT_EQ(messages[0], "Demo v2.3.1");
  EXPECT_EQ(messages[1], std::to_string(Portable::getCPUCoreCount()) + " CPU Cores");
  // Only the label is compared, since the identifier after it is not known to the test.
  EXPECT_EQ(messages[2].substr(0, 13), "Session ID = ");
  EXPECT_EQ(messages[3], "ORV_TMP_DIR = " + path("orvtmp"));
  EXPECT_EQ(messages[4], "Creating temporary directory " + core()->getTemporaryDirectory());
  EXPECT_EQ(messages[5], "Temporary directory created");
  EXPECT_EQ(messages[6], "Installation directory = " + core()->getInstallationDirectory());
  EXPECT_EQ(messages[7], "Initializing XML API");
  EXPECT_EQ(messages[8], "XML API initialized");
  EXPECT_EQ(messages[9], "Initializing Network API");
  EXPECT_EQ(messages[10], "Network API initialized");
  EXPECT_EQ(console.texts(), std::vector<std::string>{"Demo v2.3.1\n"});
}

TEST_F(LogTest, EachAttemptAtTheTemporaryFolderIsLogged) {
  Testing::writeTextFile(path("file"), "x");
  // Names a plain file where a folder is expected, so no temporary folder can be created under it.
  // It must be set before initialize, which reads it.
  overrideEnvironment("ORV_TMP_DIR", path("file"));
  EXPECT_THROW(initialize(), ExceptionCore);
  int sessionIds = 0, creations = 0;
  for (const std::string& message : sessionLogMessages()) {
    // A comparison counts as 1 when it holds, so this adds up the matching lines. Four attempts
    // are made, and each logs an identifier and a folder before initialize gives up and throws.
    sessionIds += message.compare(0, 13, "Session ID = ") == 0;
    creations += message.compare(0, 29, "Creating temporary directory ") == 0;
  }
  EXPECT_EQ(sessionIds, 4);
  EXPECT_EQ(creations, 4);
}

TEST_F(LogTest, ExceptionReportLogsTheSiteAndTheFullMessageLiterally) {
  core()->consoleLevelMask = 1u << EXC;
  // Formatting gives "100% %s%d": the doubled sign becomes one, and the argument's own percent
  // signs are plain text. If report used that message as a format again, "%s%d" would ask for
  // arguments that do not exist.
  ExceptionCore e("100%% %s", "Orvan::Thrower", "thrower.cpp", 7, "%s%d");
  // Produces two lines at EXC: first the place that caught the exception, then the message with
  // the place that threw it.
  e.report("Orvan::Catcher", "catcher.cpp", 42);
  const std::vector<std::pair<int, std::string>> expected = {
      {EXC, "Exception caught in function Orvan::Catcher at catcher.cpp:42\n"},
      {EXC,
       "100% %s%d. (<ExceptionCore> error in function <Orvan::Thrower>, in file <thrower.cpp>, at "
       "line 7)\n"}};
  EXPECT_EQ(console.lines, expected);
}

}  // namespace
