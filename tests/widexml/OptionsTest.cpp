/*
 * Compares the effect of parser options with exact expected strings, at the two stages that take
 * them: loading a file and parsing its text. The load tests write bytes to a temporary file, then
 * check the wide text a new parser holds or the message a failed load prints. The parse tests
 * render the document back to UTF-8, where a refused text shows as an empty string. The tests of
 * utf8 and keepLineEnds pass them to the load, those of allowDoctype and allowCdata to the parse,
 * and the corpus test passes all four to both.
 */
#include <orvan/IO/RegularFile.h>
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>
#include <orvan/xml/XmlWriter.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/Stdio.h"
#include "support/TestEnvironment.h"

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Core::wideToUtf8;
using Orvan::Testing::StdoutCapture;
using Orvan::Testing::writeTextFile;
using Options = rq::Parser::Options;

Options allOptions() {
  Options options;
  options.utf8 = true;
  options.keepLineEnds = true;
  options.allowDoctype = true;
  options.allowCdata = true;
  return options;
}

/// The declarations and top-level nodes rendered one after the other, as UTF-8.
std::string render(const rq::Document& document) {
  // Declarations come first whatever their place in the source, so this string can't show how they
  // were ordered relative to the nodes. A document without either gives an empty string, which the
  // tests below expect from a refused text.
  std::wstring text;
  for (const auto& declaration : document.declarations) text += declaration->toString(L"");
  for (const auto& node : document.nodes) text += node->toString(L"");
  return wideToUtf8(text);
}

// Puts the text in directly, so nothing that load does to bytes or line ends applies here. The
// document is a temporary that lives until render has returned, and the result is a string of its
// own.
std::string parseAndRender(const std::wstring& text, const Options& options) {
  rq::Parser parser;
  parser.setText(text);
  return render(*parser.parse(options));
}

// Gives the load tests a folder of their own. Tests that need no file use plain TEST with another
// suite name, because gtest doesn't allow TEST and TEST_F to share one.
class WideXmlOptions : public Orvan::Testing::TemporaryFolderTest {
 protected:
  /// Writes the bytes to a file of the test's folder and loads it.
  std::wstring loadBytes(const std::string& bytes, const Options& options) {
    const std::string file = path("input.xml");
    writeTextFile(file, bytes);
    rq::Parser parser;
    // An ASSERT can't be used in a function that returns a value, so a failed load is recorded
    // here and the caller's comparison still runs.
    EXPECT_TRUE(parser.load(utf8ToWide(file), options));
    return parser.getText();
  }
};

TEST_F(WideXmlOptions, DefaultOptionsLoadAndParseAsBefore) {
  // Without utf8 each byte becomes one character: the three bytes of the mark stay as three
  // characters and the two bytes of the u umlaut as two. The line ends go without leaving a blank,
  // so "one\ntwo" becomes "onetwo".
  const std::string bytes = "\xef\xbb\xbf<a x=\"Z\xc3\xbc\r\nrich\">one\ntwo</a>\r\n";
  EXPECT_EQ(loadBytes(bytes, Options()),
            L"\u00ef\u00bb\u00bf<a x=\"Z\u00c3\u00bcrich\">onetwo</a>");
  // With the default options this text is refused as a whole: not even the element after the
  // DOCTYPE is left in the document.
  const std::wstring doctype = L"<!DOCTYPE a><a><![CDATA[x]]></a>";
  EXPECT_EQ(parseAndRender(doctype, Options()), "");
  // The blank before b is dropped, the two between b and c become one and the last one stays, so
  // the text is "b c " and its rendered line ends in a blank.
  EXPECT_EQ(parseAndRender(L"<a> b  c </a>", Options()), "<a>\n  b c \n</a>\n");
}

// Decoding doesn't change the treatment of line ends: in the fourth case both are dropped and the
// euro sign directly follows the h. The expected texts are wide literals, so the character beyond
// U+FFFF is one or two units as the platform has it.
TEST_F(WideXmlOptions, Utf8DecodesTheFileAndSkipsAByteOrderMark) {
  Options utf8;
  utf8.utf8 = true;
  const struct {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"", L""},
      {"\xef\xbb\xbf", L""},
      {"\xef\xbb\xbf<a/>", L"<a/>"},
      {"Z\xc3\xbcrich\r\n\xe2\x82\xac\n", L"Z\u00fcrich\u20ac"},
      {"a\xef\xbb\xbf", L"a\ufeff"},  // only a leading mark is skipped
      {"\xf0\x9f\x98\x80", L"\U0001F600"},
  };
  for (const auto& entry : cases) EXPECT_EQ(loadBytes(entry.bytes, utf8), entry.text);
}

TEST_F(WideXmlOptions, InvalidUtf8AnswersFalseAndReportsTheOffsetOfTheFirstBadSequence) {
  Options utf8;
  utf8.utf8 = true;
  // The offset is that of the first byte of the bad sequence, counted before line feeds are
  // dropped. In the second case the mark takes 0 to 2 and the a is 3, so the answer is 4, not the
  // 5 of the bracket. In the last, two bytes and a line feed precede offset 3. The second literal
  // is split because a hex escape takes in every hex digit that follows, and a is one.
  const struct {
    std::string bytes;
    int offset;
  } cases[] = {
      {"ab\xff", 2},
      {"\xef\xbb\xbf"
       "a\xc3(",
       4},                  // counted in the file, mark included
      {"x\xe2\x82", 1},     // cut short by the end
      {"ok\xc0\xaf", 2},    // overlong
      {"\xed\xa0\x80", 0},  // an encoded surrogate
      {"\xc3\xa9\n\x80", 3},
  };
  const std::string file = path("bad.xml");
  for (const auto& entry : cases) {
    writeTextFile(file, entry.bytes);
    rq::Parser parser;
    // Text set beforehand shows that a failed load leaves the parser as it was, even when valid
    // bytes come before the bad one.
    parser.setText(L"kept");
    StdoutCapture capture;
    EXPECT_FALSE(parser.load(utf8ToWide(file), utf8));
    EXPECT_EQ(capture.finish(), "Invalid UTF-8 in file: " + file + " at byte offset " +
                                    std::to_string(entry.offset) + "\n");
    EXPECT_EQ(parser.getText(), L"kept");
  }
}

TEST_F(WideXmlOptions, Utf8LoadOfAMissingFileOrAFolderAnswersFalseAsWithoutIt) {
  Options utf8;
  utf8.utf8 = true;
  // Both paths fail while reading, before there are bytes to decode, so the message is the one for
  // an unreadable file and names no offset.
  for (const std::string& unreadable : {path("missing.xml"), folder()}) {
    rq::Parser parser;
    parser.setText(L"kept");
    StdoutCapture capture;
    EXPECT_FALSE(parser.load(utf8ToWide(unreadable), utf8));
    EXPECT_EQ(capture.finish(), "Unable to open and read file: " + unreadable + "\n");
    EXPECT_EQ(parser.getText(), L"kept");
  }
}

TEST_F(WideXmlOptions, KeepLineEndsKeepsEachLineFeedAndDropsTheCarriageReturnBeforeIt) {
  Options keep;
  keep.keepLineEnds = true;
  Options keepUtf8 = keep;
  keepUtf8.utf8 = true;
  // One carriage return is dropped for each line feed, so "a\r\r\nb" gives "a\r\nb", which still
  // holds a pair. The texts are plain ASCII, so the same results are expected with and without
  // utf8.
  const struct {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {"a\nb", L"a\nb"},       {"a\r\nb\r\n", L"a\nb\n"}, {"a\rb", L"a\rb"},
      {"a\r\r\nb", L"a\r\nb"}, {"\n\n", L"\n\n"},         {"end\r", L"end\r"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(loadBytes(entry.bytes, keep), entry.text);
    EXPECT_EQ(loadBytes(entry.bytes, keepUtf8), entry.text);
  }
  // A pair that straddles the 64 KiB chunks of the read, in both forms.
  for (const Options& options : {keep, keepUtf8}) {
    // With 65534 the pair fills the last two bytes of the first chunk, with 65535 it is split
    // between the chunks, and with 65536 it opens the second. The final carriage return has no
    // line feed after it and must stay.
    for (std::size_t prefix = 65534; prefix <= 65536; ++prefix) {
      const std::string bytes = std::string(prefix, 'x') + "\r\ny\r";
      EXPECT_EQ(loadBytes(bytes, options), std::wstring(prefix, L'x') + L"\ny\r") << prefix;
    }
  }
  // In a text a kept line feed folds to a blank; in a value it stays.
  EXPECT_EQ(parseAndRender(loadBytes("<a v=\"1\r\n2\">one\r\ntwo</a>", keep), Options()),
            "<a v=\"1\n2\">\n  one two\n</a>\n");
}

TEST_F(WideXmlOptions, WriterFileLoadedAsUtf8GivesBackTheSameBytes) {
  // Text that escapeXml leaves as it is: no entity needs decoding.
  const std::string texts[] = {"Z\xc3\xbcrich", "\xe6\x9d\xb1\xe4\xba\xac \xe2\x82\xac 5",
                               "\xf0\x9f\x8c\x89 bridge", "plain"};
  const std::string file = path("written.xml");
  for (const std::string& text : texts) {
    {
      // The inner block destroys the writer and then the file object before the parser opens the
      // same path.
      Orvan::Core::RegularFile output(file);
      output.openFile(Orvan::Core::FileStreamMode::Write);
      Orvan::Core::XmlWriter writer(output, "UTF-8", "1.0");
      writer.openTag("city").addAttribute("name", text).setContent(text).closeTag();
    }
    rq::Parser parser;
    Options utf8;
    utf8.utf8 = true;
    ASSERT_TRUE(parser.load(utf8ToWide(file), utf8));
    // The text was already decoded by the load, so the parse needs no options here.
    const auto document = parser.parse();
    const rq::XMLElement* city = document->findElement(L"city");
    ASSERT_NE(city, nullptr) << text;
    ASSERT_NE(city->findAttribute(L"name"), nullptr);
    // Converting back to UTF-8 compares the bytes first written, whatever the width of a wide
    // character.
    EXPECT_EQ(wideToUtf8(city->findAttribute(L"name")->value), text);
    ASSERT_EQ(city->children.size(), 1u);
    EXPECT_EQ(wideToUtf8(static_cast<const rq::XMLText&>(*city->children[0]).text), text);
  }
}

TEST(WideXmlParseOptions, DoctypeIsSkippedWithItsInternalSubset) {
  Options doctype;
  doctype.allowDoctype = true;
  // The end can't be found by looking for the first > or ]. Quoted strings may hold either, as
  // "a>.dtd" and "]>" do, and so may a comment in the subset. Single quotes count here too, though
  // attribute values of elements don't accept them. Blanks may stand between the closing ] and the
  // >.
  const struct {
    const wchar_t* text;
    const char* rendered;
  } cases[] = {
      {L"<!DOCTYPE a><a/>", "<a/>\n"},
      {L"<?xml version=\"1.0\"?> <!DOCTYPE a SYSTEM \"a>.dtd\">\n<a/>",
       "<?xml version=\"1.0\"?>\n<a/>\n"},
      {L"<!DOCTYPE a PUBLIC '-//x//y' 'a.dtd'><a/>", "<a/>\n"},
      {L"<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY e \"]>\">]><a/>", "<a/>\n"},
      {L"<!DOCTYPE a [ <!-- ]> --> <!ATTLIST a v CDATA 'x>'> ]  ><a/>", "<a/>\n"},
      {L"<!-- c --><!DOCTYPE a><a/>", "<!---->\n<a/>\n"},
  };
  for (const auto& entry : cases)
    EXPECT_EQ(parseAndRender(entry.text, doctype), entry.rendered) << wideToUtf8(entry.text);
  // A DOCTYPE that never ends is an ordinary failure.
  EXPECT_EQ(parseAndRender(L"<!DOCTYPE a [<!ELEMENT a ANY>", doctype), "");
  // The quote before x never closes, so the > and the element after it belong to the quoted string
  // and the DOCTYPE has no end.
  EXPECT_EQ(parseAndRender(L"<!DOCTYPE a \"x><a/>", doctype), "");
}

TEST(WideXmlParseOptions, CdataBecomesATextNodeWithItsContentUnchanged) {
  Options cdata;
  cdata.allowCdata = true;
  // A section ends at the first "]]>": of the four brackets in the third case, the first two are
  // content. An empty section still gives a text node, with an empty text. Blanks aren't folded
  // and &amp; isn't decoded.
  const struct {
    const wchar_t* text;
    std::wstring content;
  } cases[] = {
      {L"<a><![CDATA[x < y && z]]></a>", L"x < y && z"},
      {L"<a><![CDATA[  two  blanks\n\tand a tab ]]></a>", L"  two  blanks\n\tand a tab "},
      {L"<a><![CDATA[<b attr=\"1\">]]]]></a>", L"<b attr=\"1\">]]"},
      {L"<a><![CDATA[]]></a>", L""},
      {L"<a><![CDATA[&amp;]]></a>", L"&amp;"},
  };
  for (const auto& entry : cases) {
    rq::Parser parser;
    parser.setText(entry.text);
    const auto document = parser.parse(cdata);
    const rq::XMLElement* a = document->findElement(L"a");
    ASSERT_NE(a, nullptr) << wideToUtf8(entry.text);
    ASSERT_EQ(a->children.size(), 1u);
    // The cast in the next line is valid only for a text node, so any other kind must stop the
    // test here.
    ASSERT_EQ(a->children[0]->kind, rq::TextNode);
    EXPECT_EQ(static_cast<const rq::XMLText&>(*a->children[0]).text, entry.content);
  }
  // Beside texts and elements, in document order.
  EXPECT_EQ(parseAndRender(L"<a>x <![CDATA[y]]><b/>z</a>", cdata),
            "<a>\n  x \n  y\n  <b/>\n  z\n</a>\n");
  // A section that never ends ends the text too early, as a comment does.
  rq::Parser parser;
  // The two brackets without a > don't close the section. Unlike an unfinished DOCTYPE, which
  // gives an empty document, this throws.
  parser.setText(L"<a><![CDATA[x]]");
  EXPECT_THROW(parser.parse(cdata), std::out_of_range);
}

/// The committed corpus: each file is accepted by xmllint (a test of its own
/// checks that) and must parse, with every option on, to this document.
TEST(WideXmlCorpus, EveryFileParsesToTheExpectedDocument) {
  // The build must define this macro as a string literal naming the folder, since file names are
  // appended after a slash.
  std::string corpus = ORVAN_WIDEXML_CORPUS;
#ifdef _WIN32
  corpus = "Z:" + corpus;  // the Linux root under Wine
#endif
  // A text of several lines is indented before its first line alone, which is why the brace under
  // script stands at the margin. The empty text in the empty element still takes up a line, made
  // of its indentation.
  const struct {
    const char* file;
    const char* rendered;
  } cases[] = {
      {"doctype-subset.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<catalog>\n  <item id=\"7\">\n    lens cap\n  </item>\n  <item id=\"8\"/>\n</catalog>\n"},
      {"cdata.xml",
       "<?xml version=\"1.0\"?>\n"
       "<note>\n"
       "  <script>\n    if (a < b && c > d) {\n  run();\n}\n  </script>\n"
       "  <raw>\n    before \n    <not-a-tag attr=\"x\">\n    after\n  </raw>\n"
       "  <empty>\n    \n  </empty>\n"
       "</note>\n"},
      {"utf8-bom.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<city name=\"Z\xc3\xbcrich\">\n  <river>\n    Limmat \xe2\x80\x93 Sihl\n  </river>\n"
       "</city>\n"},
      {"utf8-no-bom.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       "<?xml-stylesheet type=\"text/xsl\" href=\"cities.xsl\"?>\n"
       "<!---->\n"
       "<cities>\n"
       "  <city name=\"\xe6\x9d\xb1\xe4\xba\xac\">\n    \xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd\n"
       "  </city>\n"
       "  <city name=\"Malm\xc3\xb6\">\n    \xc3\x96resund \xf0\x9f\x8c\x89\n  </city>\n"
       "</cities>\n"},
  };
  for (const auto& entry : cases) {
    rq::Parser parser;
    ASSERT_TRUE(parser.load(utf8ToWide(corpus + "/" + entry.file), allOptions())) << entry.file;
    const auto document = parser.parse(allOptions());
    // Checked before the rendering, so that a refused file reports the parser's reason and not
    // just an empty string.
    EXPECT_EQ(parser.getError().reason, "") << entry.file;
    EXPECT_EQ(render(*document), entry.rendered) << entry.file;
  }
}

}  // namespace
