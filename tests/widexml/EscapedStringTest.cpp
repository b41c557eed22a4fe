#include <orvan/text/Utf8.h>
#include <orvan/widexml/EscapedString.h>
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TestEnvironment.h"
#include "widexml/support/RoundTrip.h"

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Core::wideToUtf8;
using Orvan::Testing::escapedRendering;
using Orvan::Testing::roundTripDifference;
using Options = rq::Parser::Options;

TEST(WideXmlEscapedString, EscapesTextsAndValuesWhereToStringWritesThemAsTheyAre) {
  rq::XMLElement a;
  a.name = L"a";
  a.attributes.push_back(std::make_unique<rq::Attribute>(L"v", L"<\"&'>\t\n\r x  y"));
  a.children.push_back(std::make_unique<rq::XMLText>(L" lead  two   three \t"));
  a.children.push_back(std::make_unique<rq::XMLElement>(rq::CommentNode));
  auto b = std::make_unique<rq::XMLElement>();
  b->name = L"b";
  b->children.push_back(std::make_unique<rq::XMLText>(L"<b> \u20ac\U0001F600"));
  a.children.push_back(std::move(b));
  // A blank that starts a text, and every other one of a run counted from
  // its last, become references: parsing would skip or fold them.
  EXPECT_EQ(rq::toEscapedString(a, L"  "),
            L"  <a v=\"&lt;&quot;&amp;'&gt;&#9;&#10;&#13; x  y\">\n"
            L"    &#32;lead&#32; two &#32; three &#9;\n"
            L"    <!---->\n"
            L"    <b>\n"
            L"      &lt;b&gt; \u20ac\U0001F600\n"
            L"    </b>\n"
            L"  </a>\n");
  EXPECT_EQ(a.toString(L""),
            L"<a v=\"<\"&'>\t\n\r x  y\">\n   lead  two   three \t\n  <!---->\n"
            L"  <b>\n    <b> \u20ac\U0001F600\n  </b>\n</a>\n");

  EXPECT_EQ(rq::toEscapedString(rq::XMLText(L"x&y  "), L"\t"), L"\tx&amp;y&#32; \n");
  EXPECT_EQ(rq::toEscapedString(rq::XMLText(L" "), L""), L"&#32;\n");
  // Parsing takes a declaration's values as written, so they stay so.
  rq::XMLElement declaration(rq::DeclarationNode);
  declaration.name = L"pi";
  declaration.attributes.push_back(std::make_unique<rq::Attribute>(L"href", L"a?x=1&y=2"));
  EXPECT_EQ(rq::toEscapedString(declaration, L""), L"<?pi href=\"a?x=1&y=2\"?>\n");
}

/// A text class that renders itself its own way, and a node class of a host.
struct Shouting : rq::XMLText {
  using rq::XMLText::XMLText;
  std::wstring toString(const std::wstring& indentation) const override {
    return indentation + L"!\n";
  }
};
struct Foreign : rq::XMLNode {
  Foreign() : rq::XMLNode(rq::ElementNode) {}
  std::wstring toString(const std::wstring& indentation) const override {
    return indentation + L"<foreign/>\n";
  }
};

TEST(WideXmlEscapedString, DerivedTextsAreWrittenFromTheirFieldsOtherNodesAsTheyRender) {
  rq::XMLElement a;
  a.name = L"a";
  a.children.push_back(std::make_unique<Shouting>(L"1 < 2"));
  a.children.push_back(std::make_unique<Foreign>());
  EXPECT_EQ(rq::toEscapedString(a, L""), L"<a>\n  1 &lt; 2\n  <foreign/>\n</a>\n");
  EXPECT_EQ(a.toString(L""), L"<a>\n  !\n  <foreign/>\n</a>\n");
  EXPECT_EQ(rq::toEscapedString(Shouting(L"&"), L""), L"&amp;\n");
}

/// Documents that parse with every option, each holding what escaping must
/// carry through: markup characters, white space that parsing would fold or
/// drop, single blanks, CDATA beside texts, characters beyond ASCII and
/// beyond U+FFFF, declarations, comments and a DOCTYPE.
const char* const roundTripDocuments[] = {
    "<?xml version=\"1.0\"?><!-- c --><r a=\"1 &amp; 2\" b=\"&#9;tab&#10;lf&#13;cr\">"
    "<x>  lead &amp; trail  </x></r>",
    "<r>&#32;&#32;x&#32;&#32;&#32;y&#9;&#10;&#13;&#32;</r>",
    "<r>&#32;<b/>&#32;&#32;<b/>x&#32;<b/>&#32;y</r>",
    "<r>x <![CDATA[ <y> & z  ]]>tail<![CDATA[]]><![CDATA[ ]]><e/><![CDATA[a\r\nb]]></r>",
    "<r v=\"&lt;&gt;&quot;&apos;&amp;\">&lt;&gt;&quot;&apos;&amp;</r>",
    "<r v=\"Z&#xFC;rich &#x1F600;\">&#x6771;&#x4EAC; &#x1F309; caf\xc3\xa9</r>",
    "<!DOCTYPE r [<!ENTITY x \"y\">]><r><a><b>deep &amp; deeper</b></a><!-- c --><a/></r>",
    "<?pi x=\"&amp;\"?><r v=\"line1&#10;line2\r\nline3\">one\ntwo\r\nthree \r\n</r>",
    "<r>\r\n  <item id=\"7\" name=\"item &quot;7&quot;\">\r\n    <title>Item\tnumber 7</title>"
    "\r\n  </item>\r\n</r>\r\n",
};

Options everyParseOption() {
  Options options;
  options.allowDoctype = options.allowCdata = options.decodeEntities = true;
  return options;
}

/// Parses, writes with toEscapedString and parses again, from the text.
TEST(WideXmlEscapedString, ParsedDocumentsReparseFromTheirEscapedRendering) {
  const Options options = everyParseOption();
  for (const char* const source : roundTripDocuments) {
    rq::Parser parser;
    parser.setText(utf8ToWide(source));
    const auto first = parser.parse(options);
    ASSERT_FALSE(first->nodes.empty()) << source << ": " << parser.getError().reason;
    const std::wstring written = escapedRendering(*first);
    parser.setText(written);
    const auto second = parser.parse(options);
    EXPECT_EQ(parser.getError().reason, "") << wideToUtf8(written);
    EXPECT_EQ(roundTripDifference(*first, *second), "") << wideToUtf8(written);
    // From then on the rendering is settled.
    parser.setText(escapedRendering(*second));
    EXPECT_EQ(escapedRendering(*parser.parse(options)), escapedRendering(*second)) << source;
  }
}

class WideXmlEscapedFile : public Orvan::Testing::TemporaryFolderTest {};

/// The same through files: each document loaded under every combination of
/// the load options, and its rendering written as UTF-8 and loaded with the
/// same options (without utf8 the first load reads bytes, and the rendering,
/// which may hold characters beyond a byte, is parsed from the text).
TEST_F(WideXmlEscapedFile, LoadedDocumentsReloadFromTheirEscapedRendering) {
  const std::string source = path("source.xml");
  const std::string written = path("written.xml");
  for (const bool utf8 : {false, true}) {
    for (const bool keepLineEnds : {false, true}) {
      Options options = everyParseOption();
      options.utf8 = utf8;
      options.keepLineEnds = keepLineEnds;
      for (const char* const bytes : roundTripDocuments) {
        const std::string shown =
            std::string(bytes) + (utf8 ? " utf8" : "") + (keepLineEnds ? " keepLineEnds" : "");
        Orvan::Testing::writeTextFile(source, bytes);
        rq::Parser parser;
        ASSERT_TRUE(parser.load(utf8ToWide(source), options));
        const auto first = parser.parse(options);
        ASSERT_FALSE(first->nodes.empty()) << shown << ": " << parser.getError().reason;
        const std::wstring rendering = escapedRendering(*first);
        if (utf8) {
          Orvan::Testing::writeTextFile(written, wideToUtf8(rendering));
          ASSERT_TRUE(parser.load(utf8ToWide(written), options));
        } else {
          parser.setText(rendering);
        }
        const auto second = parser.parse(options);
        EXPECT_EQ(parser.getError().reason, "") << shown;
        EXPECT_EQ(roundTripDifference(*first, *second), "") << shown;
      }
    }
  }
}

}  // namespace
