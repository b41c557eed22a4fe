/*
 * Checks the exact characters that Console writes for bars, texts and questions, and how it reads
 * answers. Output is captured and input is fed through helpers, so one string covers a whole
 * sequence of calls. The console remembers the last percentage and whether a bar is showing, which
 * makes the order of calls part of what is tested.
 */
#include <orvan/diagnostics/Console.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Log.h>

#include <gtest/gtest.h>

#include <string>

#include "support/Stdio.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

// A bar takes 1 + 50 + 1 + 3 + 2 = 57 columns, so this many spaces overwrite it, and the carriage
// return puts the cursor back at the start.
const std::string clearing = std::string(57, ' ') + "\r";

// number must be padded to three characters, or the width no longer matches clearing.
std::string bar(int filled, const char* number) {
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(50 - filled), '_') + "]" + number + " %\r";
}

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }
  Console console;
};

TEST_F(ConsoleTest, ProgressDrawsTheBarOnlyWhenThePercentageChanges) {
  Testing::StdoutCapture out;
  console.progress(0);  // the last percentage starts at 0: nothing to draw
  console.progress(1);  // 0.5 cells truncate to none
  console.progress(50);
  console.progress(50);
  console.progress(100);
  console.progress(250);  // beyond 100: a full bar, never more than 50 cells
  EXPECT_EQ(out.finish(), bar(0, "  1") + bar(25, " 50") + bar(50, "100") + bar(50, "250"));
}

TEST_F(ConsoleTest, PrintWipesABarBeforeTheText) {
  Testing::StdoutCapture out;
  console.print("plain\n", INFO);
  console.progress(10);
  console.print("after bar\n", INFO);
  console.print("again\n", INFO);
  EXPECT_EQ(out.finish(), "plain\n" + bar(5, " 10") + clearing + "after bar\nagain\n");
}

// The line is wiped twice: once by progress(-1) and again by print, which still takes a bar to be
// showing.
TEST_F(ConsoleTest, NegativePercentageClearsTheLineAndLeavesTheBarMarked) {
  Testing::StdoutCapture out;
  console.progress(20);
  console.progress(-1);
  console.print("x", INFO);
  EXPECT_EQ(out.finish(), bar(10, " 20") + clearing + clearing + "x");
}

TEST_F(ConsoleTest, ProgressIsSilentWithoutInfoOnTheConsole) {
  // The two masks differ in bit 0x04 alone, the one that lets the bar through.
  Singleton<OrvanCore>::getInstance()->consoleLevelMask = 0x43;
  Testing::StdoutCapture out;
  console.progress(30);
  Singleton<OrvanCore>::getInstance()->consoleLevelMask = 0x47;
  console.progress(30);  // the silent call did not record 30
  EXPECT_EQ(out.finish(), bar(15, " 30"));
}

TEST_F(ConsoleTest, AskTakesTheFirstLetterOfTheAnswer) {
  const struct {
    const char* input;
    bool answer;
    int invalid;
  } cases[] = {
      {"n\n", false, 0}, {"Yes please\n", true, 0}, {"\nmaybe\n y\nY\n", true, 3}, {"N", false, 0},
      {"", false, 0},    {"what\n", false, 1},
  };
  // An answer is judged by its very first character, so an empty line and " y" are both invalid
  // and asked again. When the input ends, the answer is no: "what" is refused once and then the
  // end is reached.
  for (const auto& c : cases) {
    Testing::StdinFeed in(c.input);
    Testing::StdoutCapture out;
    const bool answer = console.ask("Continue? ");
    std::string expected = "Continue? Continue? (Y/N) ";
    for (int i = 0; i < c.invalid; ++i) expected += "invalid inputContinue? (Y/N) ";
    EXPECT_EQ(answer, c.answer) << c.input;
    EXPECT_EQ(out.finish(), expected) << c.input;
  }
}

TEST_F(ConsoleTest, ReadLineStopsAtTheLineFeedOrTheEnd) {
  Testing::StdinFeed in("first line\nlast");
  EXPECT_EQ(console.readLine(), "first line");
  EXPECT_EQ(console.readLine(), "last");
  // The end of the input looks the same as an empty line.
  EXPECT_EQ(console.readLine(), "");
}

TEST_F(ConsoleTest, LogLinesReachTheConsoleThroughPrint) {
  Testing::StdoutCapture out;
  console.progress(40);
  Singleton<OrvanCore>::getInstance()->setConsole(&console);
  Log::info("%s\n", "logged");
  Log::log("%s\n", "not on the console");
  EXPECT_EQ(out.finish(), bar(20, " 40") + clearing + "logged\n");
}

}  // namespace
