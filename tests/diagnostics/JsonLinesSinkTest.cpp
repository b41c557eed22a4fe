/*
 * Checks the lines that JsonLinesSink appends to a file: one JSON object per record, with time,
 * level, thread and message in that order. Some tests hand records straight to a sink, which
 * isolates the formatting; others go through Log and OrvanCore, which pass a line on to a sink
 * when its mask has the bit of the line's level. The rest is about the file itself: which paths
 * are refused, how two sinks share one file and what remains when a write fails. Results are read
 * back from a temporary folder.
 */
#include <orvan/diagnostics/JsonLinesSink.h>

#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/diagnostics/Exception.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/text/StringUtils.h>
#include <orvan/utils/Filesystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/CapturingConsole.h"
#include "support/Files.h"
#include "support/TestEnvironment.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

// U+FFFD, the Unicode replacement character, in UTF-8.
const std::string replacement = "\xEF\xBF\xBD";

class JsonLinesSinkTest : public Testing::TemporaryFolderTest {
 protected:
  // The order matters: the singletons go first, while the folder still exists, and the time zone
  // is applied last because it has to pick up the TZ that the base class has just restored.
  void TearDown() override {
    Singleton<SingletonManager>::destroyInstance();
    TemporaryFolderTest::TearDown();  // restores TZ
    Testing::applyTimeZone();
  }

  /// The file's lines without their line feeds (split drops empty ones).
  static std::vector<std::string> lines(const std::string& file) {
    return split(Testing::readTextFile(file), "\n");
  }

  // The time and thread are fixed, for tests that look at the message alone.
  static LogRecord record(const std::string& text) { return LogRecord{ERR, "ERR", 0, "", text}; }
};

TEST_F(JsonLinesSinkTest, StringsAreEscapedAsJsonRequiresWithOneReplacementPerBrokenSequence) {
  // A broken sequence is replaced as far as it was valid. E2 82 begins a real character, so both
  // bytes give one replacement. After ED a second byte may go up to 9F, so in ED A0 80 each byte
  // fails on its own and gives three. The NUL case passes its length, 3 + 1 + 4 = 8, since the
  // text would otherwise end at the NUL.
  const struct {
    std::string text;
    std::string json;
    const char* why;
  } cases[] = {
      {"plain text / 100%", "\"plain text / 100%\"", "printable ASCII as it is"},
      {"", "\"\"", "empty"},
      {"say \"hi\"", "\"say \\\"hi\\\"\"", "quotes"},
      {"C:\\dir", "\"C:\\\\dir\"", "backslash"},
      {"a\nb\tc\r", "\"a\\u000ab\\u0009c\\u000d\"", "line feed, tab, carriage return as \\u00XX"},
      {std::string("nul\0byte", 8), "\"nul\\u0000byte\"", "NUL"},
      {"\x1b[31m", "\"\\u001b[31m\"", "escape"},
      {"\x7f", "\"\\u007f\"", "DEL"},
      {"\xC2\x80\xC2\x85", "\"\\u0080\\u0085\"", "C1 controls"},
      {"\xC2\x9F\xC2\xA0", "\"\\u009f\xC2\xA0\"", "the last C1 control, then a no-break space"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
       "two-, three- and four-byte characters as they are"},
      {"\x80", "\"" + replacement + "\"", "a lone continuation byte"},
      {"\xE2\x82", "\"" + replacement + "\"", "a sequence cut by the end"},
      {"\xE2\x82x", "\"" + replacement + "x\"", "a sequence cut by ASCII"},
      {"\xF0\x9F\x98!", "\"" + replacement + "!\"", "a four-byte sequence cut"},
      {"\xC0\xAF", "\"" + replacement + replacement + "\"", "an overlong form: C0 starts nothing"},
      {"\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\"",
       "a surrogate: ED A0 starts nothing"},
      {"\xF4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\"",
       "above U+10FFFF"},
      {"\xFF\xFE", "\"" + replacement + replacement + "\"", "bytes that UTF-8 never holds"},
  };
  const std::string file = path("log.jsonl");
  {
    JsonLinesSink sink(file);
    for (const auto& c : cases) sink.write(record(c.text));
  }
  // One line for each case: the escaped text holds no line feed.
  const std::vector<std::string> written = lines(file);
  // This must stop the test on a mismatch, because the loop uses the line number as an index into
  // cases.
  ASSERT_EQ(written.size(), std::size(cases));
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string ending = ",\"message\":" + cases[i].json + "}";
    // The minimum guards short lines: without it the subtraction would wrap around and substr
    // would throw. A short line is compared whole and simply fails.
    EXPECT_EQ(written[i].substr(written[i].size() - std::min(written[i].size(), ending.size())),
              ending)
        << cases[i].why;
  }
}

TEST_F(JsonLinesSinkTest, ALineHoldsTheFieldsInOrderWithTheLocalTimeAndItsOffset) {
  constexpr std::int64_t march = 1772509020125;  // 2026-03-03T03:37:00.125Z
  constexpr std::int64_t july = 1784000000007;   // 2026-07-14T03:33:20.007Z
  // POSIX zone strings count hours west of Greenwich, so IST-5:30 lies east and is written as
  // +05:30: 03:37 becomes 09:07. EST5EDT shows both offsets, winter time in March and summer time
  // in July. Time -1 is a millisecond before the epoch and must round down to second -1 with 999
  // ms, not to second 0 with a negative rest.
  const struct {
    const char* zone;
    std::int64_t time;
    const char* expected;
  } cases[] = {
      {"UTC0", march, "2026-03-03T03:37:00.125+00:00"},
      {"IST-5:30", march, "2026-03-03T09:07:00.125+05:30"},
      {"NPT-5:45", march, "2026-03-03T09:22:00.125+05:45"},
      {"EST5", march, "2026-03-02T22:37:00.125-05:00"},
      {"EST5EDT", march, "2026-03-02T22:37:00.125-05:00"},
      {"EST5EDT", july, "2026-07-13T23:33:20.007-04:00"},
      {"UTC0", -1, "1969-12-31T23:59:59.999+00:00"},
  };
  int index = 0;
  for (const auto& c : cases) {
    overrideEnvironment("TZ", std::string(c.zone));
    Testing::applyTimeZone();
    // A sink of its own for each zone: a sink keeps the text of the last
    // second that it wrote.
    const std::string file = path("zone" + std::to_string(index++) + ".jsonl");
    // The sink is a temporary, destroyed at the end of this statement and so before the file is
    // read.
    JsonLinesSink(file).write(LogRecord{WARN, "WARN", c.time, "worker \"1\"", "disk full"});
    EXPECT_EQ(
        Testing::readTextFile(file),
        std::string("{\"time\":\"") + c.expected +
            "\",\"level\":\"WARN\",\"thread\":\"worker \\\"1\\\"\",\"message\":\"disk full\"}\n")
        << c.zone;
  }
}

TEST_F(JsonLinesSinkTest, TheLogWritesEachLineToTheFileAsItIsLogged) {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  Testing::CapturingConsole console;
  core->setConsole(&console);
  const std::string file = path("log.jsonl");
  // The mask holds one bit per level. Log::log uses a level outside these two, so its line below
  // never reaches the file.
  core->addSink(new JsonLinesSink(file), 1u << ERR | 1u << INFO);

  Log::error("disk %s\n", "full");
  // The sink is still open here, so the line must reach the file with the call that logs it, not
  // when the sink is destroyed.
  std::vector<std::string> written = lines(file);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      written[0], std::regex(R"(\{"time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.)"
                             R"([0-9]{3}[+-][0-9]{2}:[0-9]{2}","level":"ERR","thread":"",)"
                             R"("message":"disk full"\})")))
      << written[0];

  Log::info("two\nlines\n");
  Log::log("not taken\n");
  written = lines(file);
  ASSERT_EQ(written.size(), 2u);
  const std::string ending = R"(,"level":"INFO","thread":"","message":"two\u000alines"})";
  EXPECT_EQ(written[1].substr(written[1].size() - ending.size()), ending);
  // The console is a local object and the core lives on until TearDown, so it has to be detached
  // first.
  core->setConsole(nullptr);
}

TEST_F(JsonLinesSinkTest, AnExistingFileIsAppendedTo) {
  const std::string file = path("log.jsonl");
  Testing::writeTextFile(file, "{\"earlier\":true}\n");
  // Each temporary sink opens the file anew, so a sink that truncated on opening would lose the
  // lines before it.
  JsonLinesSink(file).write(record("first"));
  JsonLinesSink(file).write(record("second"));
  const std::vector<std::string> written = lines(file);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0], "{\"earlier\":true}");
  EXPECT_NE(written[1].find("\"message\":\"first\"}"), std::string::npos) << written[1];
  EXPECT_NE(written[2].find("\"message\":\"second\"}"), std::string::npos) << written[2];
}

TEST_F(JsonLinesSinkTest, APathThatIsNoRegularFileOrCannotBeOpenedIsRefused) {
  Portable::createDirectory(path("folder"));
  std::vector<std::pair<std::string, std::string>> cases = {
      {path("folder"), "Not a regular file '" + path("folder") + "'"},
      {path("missing/log.jsonl"), "Invalid file path '" + path("missing/log.jsonl") + "'"},
  };
  // Nobody reads this FIFO: opening it for writing would wait for a reader.
  if (Testing::makeFifo(path("fifo")))
    cases.emplace_back(path("fifo"), "Not a regular file '" + path("fifo") + "'");
  for (const auto& c : cases) {
    try {
      JsonLinesSink sink(c.first);
      // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would end the test.
      ADD_FAILURE() << c.first << " was opened";
    } catch (const ExceptionFile& e) {
      EXPECT_EQ(e.getMessage(), c.second);
      EXPECT_EQ(e.getFunction(), "Orvan::Core::JsonLinesSink::JsonLinesSink");
    }
  }
}

TEST_F(JsonLinesSinkTest, TwoSinksAppendingToOneFileNeverMixTheirLines) {
  // Each sink has a handle of its own on the file, as another process would.
  const std::string file = path("shared.jsonl");
  constexpr int linesPerWriter = 200;
  // Far larger than a C runtime's stream buffer, which would cut the line
  // into several writes.
  const std::string longText(100000, 'x');
  // The order in which the writers' lines land is open, so sets are compared. The writer and line
  // number make all 2 * 200 texts distinct.
  std::set<std::string> expected;
  for (int w = 0; w < 2; ++w)
    for (int i = 0; i < linesPerWriter; ++i)
      expected.insert("writer " + std::to_string(w) + " line " + std::to_string(i) + " " +
                      (i % 10 == 0 ? longText : "short"));
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w)
    writers.emplace_back([&, w] {
      JsonLinesSink sink(file);
      for (int i = 0; i < linesPerWriter; ++i)
        sink.write(record("writer " + std::to_string(w) + " line " + std::to_string(i) + " " +
                          (i % 10 == 0 ? longText : "short")));
    });
  for (std::thread& writer : writers) writer.join();

  std::set<std::string> messages;
  const std::string opening = "\"message\":\"";
  for (const std::string& line : lines(file)) {
    const std::size_t start = line.find(opening);
    // Nine characters is the length of the opening {"time":" and the check also ensures that the
    // size - 2 below cannot wrap around. A line cut into by the other writer fails here or at the
    // closing check, or yields a message that is not in expected.
    ASSERT_EQ(line.compare(0, 9, "{\"time\":\""), 0) << line.substr(0, 80);
    ASSERT_NE(start, std::string::npos) << line.substr(0, 80);
    ASSERT_EQ(line.compare(line.size() - 2, 2, "\"}"), 0) << line.substr(0, 80);
    // The message runs from behind its opening to the closing quote and brace, which are the last
    // two characters.
    messages.insert(line.substr(start + opening.size(), line.size() - 2 - start - opening.size()));
  }
  EXPECT_EQ(messages.size(), expected.size());
  // A plain comparison keeps the 100000-character texts out of the failure message.
  EXPECT_TRUE(messages == expected);
}

TEST_F(JsonLinesSinkTest, ALineThatTheDiskRefusesIsLostAndTheNextStartsOnALineOfItsOwn) {
  const std::string file = path("log.jsonl");
  // The pointer is kept to read the count of lost lines while the core uses the sink.
  auto* sink = new JsonLinesSink(file);
  Singleton<OrvanCore>::getInstance()->addSink(sink, 1u << ERR);
  Testing::CapturingConsole console;
  Singleton<OrvanCore>::getInstance()->setConsole(&console);
  Log::error("before the limit\n");
  const std::size_t before = Testing::readTextFile(file).size();
  {
    // This leaves room for 30 bytes: the next line is cut there, and the one after it finds no
    // room at all. The limit ends with this block, so that the last line can be written again.
    Testing::FileSizeLimit limit(before + 30);
    if (!limit.available()) GTEST_SKIP() << "no limit on a file's size here";
    // A sink that cannot write must not disturb the code that logs; the loss shows in its counter
    // alone.
    EXPECT_NO_THROW(Log::error("cut at the limit %s\n", std::string(100, 'c').c_str()));
    EXPECT_NO_THROW(Log::error("refused whole\n"));
    // A line written in part counts as lost, just like one refused whole.
    EXPECT_EQ(sink->getLostLines(), 2u);
  }
  Log::error("after the limit\n");
  EXPECT_EQ(sink->getLostLines(), 2u);
  EXPECT_EQ(console.texts().size(), 4u) << "the console has every line";

  const std::vector<std::string> written = lines(file);
  // Four lines were logged and three are in the file: the refused one left nothing, and the cut
  // one left its first 30 bytes.
  ASSERT_EQ(written.size(), 3u);
  EXPECT_NE(written[0].find("\"message\":\"before the limit\"}"), std::string::npos);
  EXPECT_EQ(written[1].size(), 30u) << "what fitted of the cut line";
  // The cut line has no line feed of its own, so the sink must end it before writing the next;
  // otherwise both would run together as one unreadable line.
  EXPECT_EQ(written[2].compare(0, 9, "{\"time\":\""), 0) << written[2];
  EXPECT_NE(written[2].find("\"message\":\"after the limit\"}"), std::string::npos);
  Singleton<OrvanCore>::getInstance()->setConsole(nullptr);
}

}  // namespace
