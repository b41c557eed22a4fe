/*
 * Swaps the core's session log for a file on a full device while four threads log, and checks that
 * the failure stays invisible: no call throws and the console gets exactly its own lines. The
 * original log is proved to work before the swap and again after it is put back.
 */
#include <orvan/IO/FileStreamMode.h>
#include <orvan/IO/RegularFile.h>
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Log.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class SessionLogFault : public Testing::TemporaryFolderTest {
 protected:
  void TearDown() override {
    // The singletons go first, since the core's session log lies in the temporary folder.
    Singleton<SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();
  }
};

TEST_F(SessionLogFault, UnwritableSessionLogDropsItsLinesAndTheConsoleKeepsItsOwn_Posix) {
  if (Testing::onWindows()) GTEST_SKIP() << "Windows has no device that is always full";
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  Testing::CapturingConsole console;
  core->setConsole(&console);
  core->initialize("Demo", "1", "");
  // Kept so that it can be put back: `full` is a local, gone before TearDown destroys the core.
  RegularFile* const sessionLog = core->sessionLog;
  ASSERT_NE(sessionLog, nullptr);
  Log::log("before the fault\n");
  // Found while the log is still open, so a line reaches the file without waiting for a close.
  EXPECT_NE(Testing::readTextFile(path("appdata/Demo/lastSession.log")).find("before the fault"),
            std::string::npos);
  console.lines.clear();

  // Stays open until the test body ends. Its destructor then logs the failed close as an error,
  // after the console's lines have been counted.
  RegularFile full("/dev/full");
  full.openFile("/dev/full", FileStreamMode::Write);
  core->sessionLog = &full;
  // Log::log lines have neither level, so they go to the session log alone.
  core->consoleLevelMask = 1u << ERR | 1u << INFO;
  core->sessionLogLevelMask = 0xFF;

  // Short lines fill the stream's buffer first; long ones fail at once.
  const std::string longText(100000, 'x');
  std::vector<std::string> expected;
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        EXPECT_NO_THROW(Log::error("error %d %d\n", t, i));
        // Long for i = 0, 50, 100 and 150, which makes 16 long lines over the four threads.
        EXPECT_NO_THROW(Log::info("%s\n", i % 50 == 0 ? longText.c_str() : "info"));
        EXPECT_NO_THROW(Log::log("session only %d\n", i));
      }
    });
  for (std::thread& writer : writers) writer.join();

  // Exactly the console's lines, and no word about the failing session log.
  const std::vector<std::string> texts = console.texts();
  std::size_t errors = 0, infos = 0;
  // The threads interleave freely, so lines are sorted by kind and counted, not compared in order.
  for (const std::string& text : texts) {
    if (text.compare(0, 6, "error ") == 0)
      ++errors;
    else if (text == "info\n" || text == longText + "\n")
      ++infos;
    else
      ADD_FAILURE() << "unexpected console line: " << text.substr(0, 80);
  }
  // 4 threads times 200 rounds, one line of each kind per round.
  EXPECT_EQ(errors, 800u);
  EXPECT_EQ(infos, 800u);

  // Back on a writable file, lines arrive again.
  core->sessionLog = sessionLog;
  Log::log("after the fault\n");
  EXPECT_NE(Testing::readTextFile(path("appdata/Demo/lastSession.log")).find("after the fault"),
            std::string::npos);
}

}  // namespace
