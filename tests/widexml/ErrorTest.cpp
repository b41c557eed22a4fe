/*
 * Pins down the line, column and reason that the parser reports for malformed documents. Each case
 * parses one text, notes whether the parse threw or returned an empty document, and then reads the
 * error from the parser, which keeps it until the next parse. Texts set directly cover the
 * grammar; texts loaded from a file cover the line count, which has to stay right although loading
 * may have removed the line feeds.
 */
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/TestEnvironment.h"

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Core::wideToUtf8;
using Options = rq::Parser::Options;

// Line and column count from 1; zeros with an empty reason stand for no error.
struct Expected {
  int line;
  int column;
  const char* reason;
};

/// Parses the text and answers whether it threw the early-end error.
bool parseThrows(rq::Parser& parser, const Options& options) {
  try {
    const auto document = parser.parse(options);
    // A failure that does not throw must still give a document, and nothing of what was built
    // before the error may be left in it.
    EXPECT_TRUE(document->declarations.empty() && document->nodes.empty());
    return false;
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "invalid string position");
    return true;
  }
}

// Must follow the parse it checks, since the next one replaces the error. All three parts are
// compared even if the first differs, and the shown text names the case.
void expectError(const rq::Parser& parser, const Expected& expected, const std::string& shown) {
  EXPECT_EQ(parser.getError().line, expected.line) << shown;
  EXPECT_EQ(parser.getError().column, expected.column) << shown;
  EXPECT_EQ(parser.getError().reason, expected.reason) << shown;
}

// The place is where parsing could not go on: in the first case the question mark is the ninth
// character. For an element closed by the wrong end tag it is the start of that tag, yet the
// reason names the element still open.
TEST(WideXmlError, MalformedTextTellsWhereAndWhy) {
  Options withDoctypeAndCdata;
  withDoctypeAndCdata.allowDoctype = true;
  withDoctypeAndCdata.allowCdata = true;
  const struct {
    std::wstring text;
    // Allows DOCTYPE and CDATA; without it they are refused wherever they stand, with it only in
    // the wrong place or when unclosed.
    bool options;
    // An early end throws inside content, an end tag, a value, a comment or a CDATA section.
    // Inside a start tag, a declaration or a DOCTYPE it only sets the error and returns the empty
    // document.
    bool throws;
    Expected expected;
  } cases[] = {
      {L"<a x=\"1\"?>", false, false, {1, 9, "expected '>' after attribute value"}},
      {L"<a ?>", false, false, {1, 4, "expected '>' after element name"}},
      {L"<a><b></a>", false, false, {1, 7, "element <b> not closed"}},
      {L"<a></a >", false, false, {1, 7, "expected '>' after end tag name"}},
      {L"<a x/>", false, false, {1, 5, "expected '=' after attribute name"}},
      {L"<a b=\"1\" c>", false, false, {1, 11, "expected '=' after attribute name"}},
      {L"<a x='1'/>", false, false, {1, 6, "expected '\"' to open attribute value"}},
      {L"hello", false, false, {1, 1, "text outside the root element"}},
      {L"<a/>\n  stray", false, false, {2, 3, "text outside the root element"}},
      {L"<>", false, false, {1, 2, "expected an element name"}},
      {L"<? ?>", false, false, {1, 4, "expected a declaration name"}},
      {L"<?xml version=\"1.0\"><a/>", false, false, {1, 20, "expected '?>' after declaration"}},
      {L"<?xml version=\"1.0\"", false, false, {1, 20, "declaration not closed"}},
      {L"<a", false, false, {1, 3, "start tag <a> not closed"}},
      {L"<root>\n<item-2 x=\"1\"", false, false, {2, 14, "start tag <item-2> not closed"}},
      {L"<!DOCTYPE a><a/>", false, false, {1, 2, "DOCTYPE not allowed"}},
      {L"<a><![CDATA[x]]></a>", false, false, {1, 5, "CDATA section not allowed"}},
      {L"<!DOCTYPE a [<!ELEMENT a ANY>", true, false, {1, 30, "DOCTYPE not closed"}},
      {L"<a><!DOCTYPE a></a>", true, false, {1, 5, "DOCTYPE inside an element"}},
      {L"<![CDATA[x]]>", true, false, {1, 2, "CDATA section outside an element"}},
      // Columns count characters, also beyond U+FFFF.
      {L"<a>\u00fc\U0001F600</b>", false, false, {1, 6, "element <a> not closed"}},
      // Text that ends too early throws, and the error says where it ended.
      {L"<a>\n  <b>text", false, true, {2, 10, "element <b> not closed"}},
      {L"<abc></ab", false, true, {1, 10, "element <abc> not closed"}},
      {L"<a x=\"1", false, true, {1, 8, "attribute value not closed"}},
      {L"<!-- open", false, true, {1, 10, "comment not closed"}},
      {L"<a><![CDATA[x]]", true, true, {1, 16, "CDATA section not closed"}},
  };
  for (const auto& entry : cases) {
    const std::string shown = wideToUtf8(entry.text);
    rq::Parser parser;
    parser.setText(entry.text);
    EXPECT_EQ(parseThrows(parser, entry.options ? withDoctypeAndCdata : Options()), entry.throws)
        << shown;
    expectError(parser, entry.expected, shown);
  }
}

TEST(WideXmlError, ASuccessfulParseClearsTheError) {
  rq::Parser parser;
  parser.setText(L"<a x/>");
  parser.parse();
  // Makes sure there is an error to clear; otherwise the checks below would prove nothing.
  EXPECT_EQ(parser.getError().line, 1);
  // Empty text counts as a successful parse too, even though it has no root element.
  for (const wchar_t* good : {L"<a/>", L""}) {
    parser.setText(good);
    parser.parse();
    expectError(parser, {0, 0, ""}, wideToUtf8(good));
  }
}

class WideXmlErrorInFile : public Orvan::Testing::TemporaryFolderTest {};

TEST_F(WideXmlErrorInFile, LinesCountTheLineFeedsThatLoadDropped) {
  Options utf8;
  utf8.utf8 = true;
  Options keepLineEnds;
  keepLineEnds.keepLineEnds = true;
  const struct {
    std::string bytes;
    Options options;
    Expected expected;
  } cases[] = {
      {"<a>\r\n<b x=\"1\"?>\r\n</a>", Options(), {2, 9, "expected '>' after attribute value"}},
      {"<a>\r\n<b x=\"1\"?>\r\n</a>", keepLineEnds, {2, 9, "expected '>' after attribute value"}},
      {"<a>\n<b x=\"\xc3\xbc\"?>", utf8, {2, 9, "expected '>' after attribute value"}},
      {"\n\n<a", Options(), {3, 3, "start tag <a> not closed"}},
      {"<a>\n\n</b>\n", Options(), {3, 1, "element <a> not closed"}},
      {"<a\n/b>", Options(), {2, 1, "expected '>' after element name"}},
      {"\xef\xbb\xbf<a>\n\xc3\xa9</a>\nstray", utf8, {3, 1, "text outside the root element"}},
  };
  const std::string file = path("bad.xml");
  for (const auto& entry : cases) {
    Orvan::Testing::writeTextFile(file, entry.bytes);
    rq::Parser parser;
    ASSERT_TRUE(parser.load(utf8ToWide(file), entry.options));
    // Parsed with default options on purpose: utf8 and keepLineEnds have done their work in the
    // load. None of these texts ends in a place that throws.
    EXPECT_FALSE(parseThrows(parser, Options())) << entry.bytes;
    expectError(parser, entry.expected, entry.bytes);
  }
}

}  // namespace
