/*
 * Checks what the parser makes of entity and character references once decoding is switched on.
 * Tables pair a document with the attribute value and text it must give, or with the place and
 * reason of the error it must report. Most documents go straight into the parser as wide text; the
 * last test goes through a file, because loading decides how bytes become characters and what
 * happens to line ends before parsing decodes the references. A document that fails to parse comes
 * back empty or, if the text ends too early, as an exception, and the error is read from the
 * parser afterwards.
 */
#include <orvan/text/Utf8.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "support/TestEnvironment.h"

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Core::wideToUtf8;
using Options = rq::Parser::Options;

// Switches on decoding and leaves the other options at their defaults; tests that need more set it
// on the copy they get.
Options decoding() {
  Options options;
  options.decodeEntities = true;
  return options;
}

// The child must be a text or CDATA node, as the cast is not checked; an index past the last child
// throws. The reference is into the node, so it is good only as long as the document lives.
const std::wstring& textOf(const rq::XMLElement& element, std::size_t child) {
  return static_cast<const rq::XMLText&>(*element.children.at(child)).text;
}

// Values and texts differ in white space only: a value keeps its blanks, while a text loses the
// leading ones and folds each other run to one. So two blanks, "one", a blank, a tab, a blank, the
// ampersand reference, a line feed, a blank, "two" and two blanks give "one & two " with a single
// blank at the end.
TEST(WideXmlEntities, ReferencesInTextsAndValuesBecomeTheirCharacters) {
  const struct {
    std::wstring document;
    std::wstring value;
    std::wstring text;
  } cases[] = {
      {L"<a v=\"&amp;&lt;&gt;&quot;&apos;\">&amp;&lt;&gt;&quot;&apos;</a>", L"&<>\"'", L"&<>\"'"},
      {L"<a v=\"&#65;&#x42;&#x0043;&#00068;\">&#65;&#x42;&#x0043;&#00068;</a>", L"ABCD", L"ABCD"},
      // Decoded once: what a reference gives is not read again.
      {L"<a v=\"&amp;amp;\">&amp;lt;&#38;#65;</a>", L"&amp;", L"&lt;&#65;"},
      {L"<a v=\"&#xe9;&#xE9;&#233;\">&#x20AC;&#8364;</a>", L"\u00e9\u00e9\u00e9", L"\u20ac\u20ac"},
      // White space that a reference brings stays as it is; literal white
      // space folds around it as it always does. Values fold nothing.
      {L"<a v=\" 1  2 &#9;&#10;&#13;&#32;\">&#32;x&#32;&#32;y&#9;&#10;&#13;</a>", L" 1  2 \t\n\r ",
       L" x  y\t\n\r"},
      {L"<a v=\"\">  one \t &amp;\n two  </a>", L"", L"one & two "},
      {L"<a v=\"x\">&#x9;&#xA;&#xD;&#x20;&#xD7FF;&#xE000;&#xFFFD;</a>", L"x",
       L"\t\n\r \ud7ff\ue000\ufffd"},
      // Above U+FFFF a character is stored as the utf8 option stores it.
      {L"<a v=\"&#x10000;\">&#x10FFFF;&#128512;</a>", utf8ToWide("\xf0\x90\x80\x80"),
       utf8ToWide("\xf4\x8f\xbf\xbf\xf0\x9f\x98\x80")},
  };
  for (const auto& entry : cases) {
    // The wide text as UTF-8, so that a failure can print which case it was.
    const std::string shown = wideToUtf8(entry.document);
    rq::Parser parser;
    parser.setText(entry.document);
    const auto document = parser.parse(decoding());
    EXPECT_EQ(parser.getError().reason, "") << shown;
    const rq::XMLElement* a = document->findElement(L"a");
    ASSERT_NE(a, nullptr) << shown;
    EXPECT_EQ(a->findAttribute(L"v")->value, entry.value) << shown;
    // Decoded characters join the literal ones around them in a single text node; a node for each
    // reference would fail here.
    ASSERT_EQ(a->children.size(), 1u) << shown;
    EXPECT_EQ(textOf(*a, 0), entry.text) << shown;
  }
}

// The declaration and the comment hold a bare ampersand and an unknown entity, which would be
// errors if they were decoded, so the empty reason already shows that they were skipped. The value
// and the text in the same document are decoded, which rules out that decoding was simply off.
TEST(WideXmlEntities, CdataCommentsAndDeclarationsAreNotDecoded) {
  Options options = decoding();
  options.allowCdata = true;
  rq::Parser parser;
  parser.setText(
      L"<?pi href=\"a?x=1&y=2&amp;\"?><a v=\"&lt;\"><!-- &nope; & -->"
      L"<![CDATA[&amp; &#65; &nope;]]>&amp;<b/></a>");
  const auto document = parser.parse(options);
  EXPECT_EQ(parser.getError().reason, "");
  ASSERT_EQ(document->declarations.size(), 1u);
  EXPECT_EQ(document->declarations[0]->findAttribute(L"href")->value, L"a?x=1&y=2&amp;");
  const rq::XMLElement* a = document->findElement(L"a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->findAttribute(L"v")->value, L"<");
  // Comment, CDATA section, text and the empty element: the CDATA section is not merged with the
  // text that follows it, so index 1 stays raw while index 2 is decoded.
  ASSERT_EQ(a->children.size(), 4u);
  EXPECT_EQ(a->children[0]->kind, rq::CommentNode);
  EXPECT_EQ(textOf(*a, 1), L"&amp; &#65; &nope;");
  EXPECT_EQ(textOf(*a, 2), L"&");
}

// The column is that of the ampersand, counted from 1: after the three characters of the start tag
// and a five-character reference, a bad one is reported at 9. Where the text ends too early it is
// the place just past the last character. The reference to 4294967361 is 2 to the 32nd plus 65, so
// a sum that wrapped at 32 bits would take it for the letter A.
TEST(WideXmlEntities, BadReferencesTellWhereAndWhy) {
  Options withDoctype = decoding();
  // Without this the two DOCTYPE cases would fail at the DOCTYPE and never reach their reference.
  withDoctype.allowDoctype = true;
  const struct {
    std::wstring text;
    bool throws;
    int line;
    int column;
    const char* reason;
  } cases[] = {
      {L"<a>&nbsp;</a>", false, 1, 4, "unknown entity &nbsp;"},
      {L"<a>&amp;&Amp;</a>", false, 1, 9, "unknown entity &Amp;"},
      {L"<a>&caf\u00e9.x;</a>", false, 1, 4, "unknown entity &caf\xc3\xa9.x;"},
      // An entity that a DOCTYPE declares is never expanded, and one that
      // names a file is never read.
      {L"<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a>&e;</a>", false, 2, 4, "unknown entity &e;"},
      {L"<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/hostname\">]>\n<a v=\"&e;\"/>", false, 2, 7,
       "unknown entity &e;"},
      {L"<a>&amp</a>", false, 1, 4, "malformed entity reference"},
      {L"<a>& b</a>", false, 1, 4, "malformed entity reference"},
      {L"<a>&;</a>", false, 1, 4, "malformed entity reference"},
      {L"<a>x&#;</a>", false, 1, 5, "malformed character reference"},
      {L"<a>&#x;</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&#X41;</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&#12a;</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&#-1;</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&# 65;</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&#x41</a>", false, 1, 4, "malformed character reference"},
      {L"<a>&#0;</a>", false, 1, 4, "character reference &#0; not allowed in XML"},
      {L"<a>&#x1F;</a>", false, 1, 4, "character reference &#x1F; not allowed in XML"},
      {L"<a>&#xD800;</a>", false, 1, 4, "character reference &#xD800; not allowed in XML"},
      {L"<a>&#xDFFF;</a>", false, 1, 4, "character reference &#xDFFF; not allowed in XML"},
      {L"<a>&#xFFFE;</a>", false, 1, 4, "character reference &#xFFFE; not allowed in XML"},
      {L"<a>&#xFFFF;</a>", false, 1, 4, "character reference &#xFFFF; not allowed in XML"},
      {L"<a>&#x110000;</a>", false, 1, 4, "character reference &#x110000; not allowed in XML"},
      {L"<a>&#4294967361;</a>", false, 1, 4,
       "character reference &#4294967361; not allowed in XML"},
      // In values the closing quote ends the reference.
      {L"<a\n  v=\"x&y\"/>", false, 2, 7, "malformed entity reference"},
      {L"<a v=\"&#x41\"/>", false, 1, 7, "malformed character reference"},
      {L"<a v=\"1\" w=\"&#1;\"/>", false, 1, 13, "character reference &#1; not allowed in XML"},
      // A text that ends inside a reference ends too early.
      {L"<a>&am", true, 1, 7, "element <a> not closed"},
      {L"<a>\n  <b>x &#12", true, 2, 12, "element <b> not closed"},
  };
  for (const auto& entry : cases) {
    const std::string shown = wideToUtf8(entry.text);
    rq::Parser parser;
    parser.setText(entry.text);
    bool threw = false;
    try {
      const auto document = parser.parse(withDoctype);
      EXPECT_TRUE(document->declarations.empty() && document->nodes.empty()) << shown;
    } catch (const std::out_of_range&) {
      // The exception leaves no document to look at, but the parser still holds the place and
      // reason that are compared below.
      threw = true;
    }
    EXPECT_EQ(threw, entry.throws) << shown;
    EXPECT_EQ(parser.getError().line, entry.line) << shown;
    EXPECT_EQ(parser.getError().column, entry.column) << shown;
    EXPECT_EQ(parser.getError().reason, entry.reason) << shown;
    // Without the option the same text reads as it always has.
    if (entry.throws) continue;
    // The parser still has its text after the failure, so it is parsed again without being set.
    // Texts that end too early are left out above because their element stays unclosed in either
    // mode.
    Options plain = withDoctype;
    plain.decodeEntities = false;
    EXPECT_NE(parser.parse(plain)->findElement(L"a"), nullptr) << shown;
    EXPECT_EQ(parser.getError().reason, "") << shown;
  }
}

class WideXmlEntitiesInFiles : public Orvan::Testing::TemporaryFolderTest {};

// The CR LF of the file shows the order of the steps. By default loading drops it, so the text
// goes from the accented letter straight to the line feed of the reference; when kept, it folds to
// one blank that stands before that line feed.
TEST_F(WideXmlEntitiesInFiles, DecodingComposesWithTheLoadOptions) {
  const std::string bytes = "<a v=\"Z\xc3\xbc&#xFC;\">caf\xc3\xa9 &#xE9;\r\n&#10;x&#x1F600;</a>";
  Options keepLineEnds = decoding();
  keepLineEnds.keepLineEnds = true;
  Options utf8 = decoding();
  utf8.utf8 = true;
  // Converted rather than written as one character, because a wide character may be too narrow for
  // it and the text then holds two units.
  const std::wstring smile = utf8ToWide("\xf0\x9f\x98\x80");
  const struct {
    Options options;
    std::wstring value;
    std::wstring text;
  } cases[] = {
      // Without utf8 each byte is a character; references are decoded all the
      // same, also when the text is kept as bytes.
      {decoding(), L"Z\u00c3\u00bc\u00fc", L"caf\u00c3\u00a9 \u00e9\nx" + smile},
      // A kept line feed folds to a blank; the one a reference brings stays.
      {keepLineEnds, L"Z\u00c3\u00bc\u00fc", L"caf\u00c3\u00a9 \u00e9 \nx" + smile},
      {utf8, L"Z\u00fc\u00fc", L"caf\u00e9 \u00e9\nx" + smile},
  };
  const std::string file = path("entities.xml");
  Orvan::Testing::writeTextFile(file, bytes);
  for (const auto& entry : cases) {
    rq::Parser parser;
    // Loading takes its part of the options, utf8 and keepLineEnds, and parsing takes
    // decodeEntities, so both calls get the same set.
    ASSERT_TRUE(parser.load(utf8ToWide(file), entry.options));
    const auto document = parser.parse(entry.options);
    const rq::XMLElement* a = document->findElement(L"a");
    ASSERT_NE(a, nullptr) << parser.getError().reason;
    EXPECT_EQ(a->findAttribute(L"v")->value, entry.value);
    EXPECT_EQ(textOf(*a, 0), entry.text);
  }
  // Errors count the line feeds that loading dropped.
  Orvan::Testing::writeTextFile(file, "<a>\r\n  ok &lt;\r\n  &bogus;\r\n</a>");
  rq::Parser parser;
  ASSERT_TRUE(parser.load(utf8ToWide(file)));
  // Loaded with the default options and decoded all the same, since decoding belongs to the parse.
  // The failed parse gives an empty document, not a null pointer.
  EXPECT_TRUE(parser.parse(decoding())->nodes.empty());
  EXPECT_EQ(parser.getError().line, 3);
  // The two blanks before the reference are counted although white space folds in the text.
  EXPECT_EQ(parser.getError().column, 3);
  EXPECT_EQ(parser.getError().reason, "unknown entity &bogus;");
}

}  // namespace
