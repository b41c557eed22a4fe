#include <orvan/diagnostics/Console.h>
#include <orvan/text/Utf8.h>
#include <orvan/utils/Filesystem.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/Stdio.h"
#include "support/TestEnvironment.h"

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Testing::StdoutCapture;
using Orvan::Testing::writeTextFile;

class WideXmlLoad : public Orvan::Testing::TemporaryFolderTest {
 protected:
  /// Writes the bytes to a file of the test's folder and loads it.
  std::wstring loadBytes(const std::string& bytes) {
    const std::string file = path("input.xml");
    writeTextFile(file, bytes);
    rq::Parser parser;
    EXPECT_TRUE(parser.load(utf8ToWide(file)));
    return parser.getText();
  }
};

TEST_F(WideXmlLoad, DropsLineFeedsAndTheCarriageReturnBeforeEach) {
  const struct {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"", L""},
      {"one\ntwo\n", L"onetwo"},
      {"one\r\ntwo\r\n", L"onetwo"},
      {"\n\n\r\n", L""},
      {"a\rb", L"a\rb"},        // a lone carriage return stays
      {"a\r\r\nb", L"a\rb"},    // only the one directly before the line feed goes
      {"a\n\rb\r", L"a\rb\r"},  // after a line feed, and at the very end
      {"no line end", L"no line end"},
  };
  for (const auto& entry : cases) EXPECT_EQ(loadBytes(entry.bytes), entry.text);
}

TEST_F(WideXmlLoad, CarriageReturnLineFeedAcrossTheReadBuffer) {
  // A pair, and a lone carriage return, straddling the 64 KiB chunks in which
  // the file is read, at each offset around the boundary.
  for (std::size_t prefix = 65533; prefix <= 65536; ++prefix) {
    const std::string bytes = std::string(prefix, 'x') + "\r\n\ry\r\nz";
    const std::wstring expected = std::wstring(prefix, L'x') + L"\ryz";
    EXPECT_EQ(loadBytes(bytes), expected) << prefix;
  }
}

/// What loading the bytes must give, byte by byte: each line feed dropped with
/// the carriage return directly before it.
std::wstring joinedLines(const std::string& bytes) {
  std::wstring text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') {
      text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i])));
    } else if (i > 0 && bytes[i - 1] == '\r') {
      text.pop_back();
    }
  }
  return text;
}

TEST_F(WideXmlLoad, LineEndsAtEveryPlaceAroundTheChunksOfTheRead) {
  // The file is read in chunks of 64 KiB: each piece is placed so that it
  // straddles the end of the first or second chunk at every offset, or ends
  // the file there (a carriage return held at the end of a chunk must still
  // come out), and a line longer than three chunks is read whole.
  constexpr std::size_t chunk = 65536;
  const char* const pieces[] = {"\r\n", "\r\r\n", "\r", "\rx", "\n", "\n\r", "\r\n\r\n", "\n\n"};
  for (const std::size_t boundary : {chunk, 2 * chunk}) {
    for (std::size_t prefix = boundary - 4; prefix <= boundary; ++prefix) {
      for (const char* piece : pieces) {
        for (const bool more : {false, true}) {
          std::string bytes(prefix, 'x');
          bytes += piece;
          if (more) bytes += "<tail/>\r\n";
          EXPECT_EQ(loadBytes(bytes), joinedLines(bytes))
              << "piece " << std::string(piece).size() << " bytes at " << prefix;
        }
      }
    }
  }
  std::string longLine = std::string(3 * chunk + 17, 'y') + "\r\n" + std::string(chunk, 'z');
  longLine[chunk - 1] = '\r';
  longLine[2 * chunk] = '\r';
  EXPECT_EQ(loadBytes(longLine), joinedLines(longLine));
}

TEST_F(WideXmlLoad, EveryByteBecomesTheCharacterOfTheSameValue) {
  std::string bytes;
  std::wstring expected;
  for (int value = 0; value < 256; ++value) {
    if (value == '\n' || value == '\r') continue;
    bytes.push_back(static_cast<char>(value));
    expected.push_back(static_cast<wchar_t>(value));
  }
  // Bytes above 0x7F twice, so that nothing stops after the first of them and
  // nothing is decoded as UTF-8 ("\xc3\xa9" stays two characters).
  bytes += "\xc3\xa9\xff";
  expected += L"\u00c3\u00a9\u00ff";
  EXPECT_EQ(loadBytes(bytes), expected);
}

TEST_F(WideXmlLoad, TextSplitOverLinesIsJoinedWithoutABlank) {
  const std::string file = path("doc.xml");
  writeTextFile(file,
                "<?xml version=\"1.0\"?>\r\n<root a=\"x\r\ny\">\r\n  one\r\ntwo\r\n</root>\r\n");
  rq::Parser parser;
  ASSERT_TRUE(parser.load(utf8ToWide(file)));
  const auto document = parser.parse();
  ASSERT_EQ(document->declarations.size(), 1u);
  const rq::XMLElement* root = document->findElement(L"root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->findAttribute(L"a")->value, L"xy");
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(static_cast<const rq::XMLText&>(*root->children[0]).text, L"onetwo");
}

TEST_F(WideXmlLoad, WidePathWithCharactersBeyondAscii) {
  // e acute, a CJK character and one beyond U+FFFF (a surrogate pair on Windows).
  const std::string file = path("caf\xc3\xa9-\xe6\x96\x87-\xf0\x9f\x98\x80.xml");
  writeTextFile(file, "<r/>");
  rq::Parser parser;
  ASSERT_TRUE(parser.load(utf8ToWide(file)));
  EXPECT_EQ(parser.getText(), L"<r/>");
}

TEST_F(WideXmlLoad, MissingFileAnswersFalseReportsThePathAndKeepsTheText) {
  rq::Parser parser;
  parser.setText(L"<kept/>");
  const std::string missing = path("caf\xc3\xa9/missing.xml");
  StdoutCapture capture;
  const bool loaded = parser.load(utf8ToWide(missing));
  const std::string output = capture.finish();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(output, "Unable to open and read file: " + missing + "\n");
  EXPECT_EQ(parser.getText(), L"<kept/>");
}

TEST_F(WideXmlLoad, FolderIsNoReadableFile) {
  rq::Parser parser;
  parser.setText(L"<kept/>");
  StdoutCapture capture;
  const bool loaded = parser.load(utf8ToWide(folder()));
  const std::string output = capture.finish();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(output, "Unable to open and read file: " + folder() + "\n");
  EXPECT_EQ(parser.getText(), L"<kept/>");
}

TEST_F(WideXmlLoad, ConsoleOutputAfterAFailedLoadStillAppears) {
  rq::Parser parser;
  Orvan::Core::Console console;
  StdoutCapture capture;
  EXPECT_FALSE(parser.load(utf8ToWide(path("missing.xml"))));
  console.print("console line\n", 0);
  std::printf("printf line %d\n", 2);
  const std::string output = capture.finish();
  EXPECT_EQ(output, "Unable to open and read file: " + path("missing.xml") +
                        "\nconsole line\nprintf line 2\n");
}

TEST_F(WideXmlLoad, FileStaysReadableAndWritableByOthers) {
  const std::string file = path("shared.xml");
  writeTextFile(file, "<a/>");
  // Another writer keeps the file open while it is loaded, and writes after.
  std::FILE* other = Orvan::Core::Portable::fileOpen(file, "ab");
  ASSERT_NE(other, nullptr);
  rq::Parser parser;
  EXPECT_TRUE(parser.load(utf8ToWide(file)));
  EXPECT_GE(std::fputs("<b/>", other), 0);
  std::fclose(other);
  EXPECT_EQ(parser.getText(), L"<a/>");
  EXPECT_TRUE(parser.load(utf8ToWide(file)));
  EXPECT_EQ(parser.getText(), L"<a/><b/>");
}

/// What a parse gave, as text: the rendering of every node, or the exception,
/// and the error.
std::wstring parseOutcome(rq::Parser& parser, const rq::Parser::Options& options) {
  std::wstring out;
  try {
    const auto document = parser.parse(options);
    for (const auto& node : document->declarations) out += node->toString(L"");
    for (const auto& node : document->nodes) out += node->toString(L"");
  } catch (const std::out_of_range& error) {
    out += L"out_of_range " + utf8ToWide(error.what());
  }
  const rq::Parser::Error& error = parser.getError();
  return out + L"|" + std::to_wstring(error.line) + L":" + std::to_wstring(error.column) + L" " +
         utf8ToWide(error.reason);
}

TEST_F(WideXmlLoad, ALoadedFileParsesAsItsTextDoes) {
  // The parse reads a loaded file's bytes as they are, and its text once the
  // text has been asked for: both give the same documents, errors and
  // exceptions, bytes above 0x7F and null characters included.
  const std::string cases[] = {
      "<?xml v=\"1\"?>\r\n<r a=\"\xe9\xff\">t\xe9xt  \tmore<c/>\r\n<!-- x -->\xc3\xa9</r>",
      "<r>\r\n<a>\r\n</b></r>",
      "<r x='1'/>",
      "<r>\r\n\r\n  text",
      "<r a=\"never closed",
      "<r>\r\n<![CDATA[ <kept>\r\n ]]></r>",
      "<!DOCTYPE r [<!ELEMENT r ANY>]>\r\n<r/>",
      std::string("<r>a\0b <c\0/></r>", 16),
      "text\r\n<r/>",
  };
  rq::Parser::Options allOn;
  allOn.keepLineEnds = true;
  allOn.allowCdata = true;
  allOn.allowDoctype = true;
  const std::string file = path("input.xml");
  for (const std::string& bytes : cases) {
    writeTextFile(file, bytes);
    for (const rq::Parser::Options& options : {rq::Parser::Options(), allOn}) {
      rq::Parser asLoaded;
      rq::Parser asText;
      ASSERT_TRUE(asLoaded.load(utf8ToWide(file), options));
      ASSERT_TRUE(asText.load(utf8ToWide(file), options));
      EXPECT_FALSE(asText.getText().empty());
      EXPECT_EQ(parseOutcome(asLoaded, options), parseOutcome(asText, options))
          << bytes << (options.keepLineEnds ? " (all options)" : "");
      // A text asked for after the parse is the loaded one all the same.
      EXPECT_EQ(asLoaded.getText(), asText.getText());
    }
  }
}

}  // namespace
