/*
 * Pins down the grammar that the parser accepts with its default options and what it does with the
 * rest. Texts go in through setText, so no file is read and line ends reach the parser unchanged.
 * The tests tell three outcomes apart: a document whose nodes are examined, an empty document for
 * malformed or blank text, and std::out_of_range for text that ends inside content, a comment or a
 * quoted value. Tables of cases cover the last two, and a change that moves an input from one
 * outcome to another fails there.
 */
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using rq::Document;
using rq::XMLElement;
using rq::XMLText;

// The parser is gone when this returns, so the tests that use it also rely on a document not
// needing the parser that made it.
std::unique_ptr<Document> parseText(const std::wstring& text) {
  rq::Parser parser;
  parser.setText(text);
  return parser.parse();
}

// True for a refused text and for a blank one alike. To tell the two apart, a test would have to
// ask the parser for its error.
bool isEmpty(const Document& document) {
  return document.declarations.empty() && document.nodes.empty();
}

// Throws for a missing index, through at, as well as for a child of another kind, so a wrong tree
// fails the test with an exception instead of being read through a bad cast.
const XMLText& textChild(const XMLElement& element, std::size_t index) {
  const auto* text = dynamic_cast<const XMLText*>(element.children.at(index).get());
  if (!text) throw std::logic_error("child is no text");
  return *text;
}

TEST(WideXmlParser, DeclarationAndOneElement) {
  const auto document = parseText(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>");
  ASSERT_EQ(document->declarations.size(), 1u);
  const XMLElement& declaration = *document->declarations[0];
  EXPECT_EQ(declaration.kind, rq::DeclarationNode);
  EXPECT_EQ(declaration.name, L"xml");
  ASSERT_EQ(declaration.attributes.size(), 2u);
  EXPECT_EQ(declaration.attributes[0]->name, L"version");
  EXPECT_EQ(declaration.attributes[0]->value, L"1.0");
  EXPECT_EQ(declaration.attributes[1]->name, L"encoding");
  EXPECT_EQ(declaration.attributes[1]->value, L"UTF-8");
  ASSERT_EQ(document->nodes.size(), 1u);
  EXPECT_EQ(document->nodes[0]->kind, rq::ElementNode);
  // findElement gives a pointer to the node that the document owns, not a copy, so it is valid
  // only as long as the document.
  EXPECT_EQ(document->findElement(L"root"), document->nodes[0].get());
}

TEST(WideXmlParser, SelfClosingElementKeepsAttributesInOrder) {
  // Blanks are allowed on both sides of the = and before the closing slash. The names are out of
  // alphabetical order so that sorting them would show.
  const auto document = parseText(L"<item b = \"2\" a=\"1\"  c=\"\" />");
  const XMLElement* item = document->findElement(L"item");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->children.empty());
  ASSERT_EQ(item->attributes.size(), 3u);
  EXPECT_EQ(item->attributes[0]->name, L"b");
  EXPECT_EQ(item->attributes[1]->name, L"a");
  // An attribute with an empty value is present and holds an empty string, while one that isn't
  // there, like d below, is answered with null. Names match by case, so A doesn't find a.
  EXPECT_EQ(item->attributes[2]->value, L"");
  ASSERT_NE(item->findAttribute(L"a"), nullptr);
  EXPECT_EQ(item->findAttribute(L"a")->value, L"1");
  EXPECT_EQ(item->findAttribute(L"A"), nullptr);
  EXPECT_EQ(item->findAttribute(L"d"), nullptr);
}

TEST(WideXmlParser, TextFoldsWhiteSpaceRunsAndKeepsOneTrailingBlank) {
  // The blank and tab at the start are dropped. The run of blank, tab, carriage return, line feed
  // and blank between the words becomes one blank, and so do the two at the end: "one two ".
  const auto document = parseText(L"<a> \t one \t\r\n two  </a>");
  const XMLElement* a = document->findElement(L"a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(textChild(*a, 0).text, L"one two ");
}

TEST(WideXmlParser, EntitiesAndNonAsciiStayAsWritten) {
  const auto document =
      parseText(L"<a v=\"&amp;&lt;x&gt;\u00e9\" w=\"it's\">&amp; \u20ac &#65;</a>");
  const XMLElement* a = document->findElement(L"a");
  ASSERT_NE(a, nullptr);
  // Entities aren't decoded, so a caller who wants & for &amp; must convert it. The accented
  // character is fine in a value, though the same character is refused in a name further down.
  EXPECT_EQ(a->findAttribute(L"v")->value, L"&amp;&lt;x&gt;\u00e9");
  EXPECT_EQ(a->findAttribute(L"w")->value, L"it's");
  EXPECT_EQ(textChild(*a, 0).text, L"&amp; \u20ac &#65;");
}

TEST(WideXmlParser, MixedContentAndCommentsInDocumentOrder) {
  const auto document = parseText(
      L"<!-- head --><r>text<b x=\"1\"/><!-- inside --><c>deep</c> tail <b x=\"2\"/></r>"
      L"<!-- foot -->");
  ASSERT_EQ(document->nodes.size(), 3u);
  EXPECT_EQ(document->nodes[0]->kind, rq::CommentNode);
  EXPECT_EQ(document->nodes[2]->kind, rq::CommentNode);
  const XMLElement* r = document->findElement(L"r");
  ASSERT_EQ(r, document->nodes[1].get());
  // The six are the text, the first b, the comment, c, the text after it and the second b.
  // Comments count as children, so they shift the indexes of what follows.
  ASSERT_EQ(r->children.size(), 6u);
  EXPECT_EQ(textChild(*r, 0).text, L"text");
  EXPECT_EQ(r->children[2]->kind, rq::CommentNode);
  // A comment is held as an XMLElement without name, attributes or its own text. That makes this
  // cast valid, and it is why a search for an empty name, tested below, has to pass over comments.
  const auto* comment = static_cast<const XMLElement*>(r->children[2].get());
  EXPECT_TRUE(comment->name.empty());
  EXPECT_TRUE(comment->attributes.empty());
  // The blank after c's end tag starts this text and is dropped, while the one before the next tag
  // is kept.
  EXPECT_EQ(textChild(*r, 4).text, L"tail ");
  // The first of two children with the same name.
  ASSERT_NE(r->findChild(L"b"), nullptr);
  // The two b elements differ in x, so the value 1 shows that the first was found.
  EXPECT_EQ(r->findChild(L"b")->findAttribute(L"x")->value, L"1");
  ASSERT_NE(r->findChild(L"c"), nullptr);
  EXPECT_EQ(textChild(*r->findChild(L"c"), 0).text, L"deep");
  EXPECT_EQ(r->findChild(L"C"), nullptr);
  EXPECT_EQ(r->findChild(L""), nullptr);            // never a comment
  EXPECT_EQ(document->findElement(L"b"), nullptr);  // not top-level
}

TEST(WideXmlParser, NamesMayStartWithAnyNameCharacter) {
  // This is wider than standard XML, where a name can't begin with a hyphen or a digit. A colon is
  // an ordinary name character, and the prefix is part of the name that a search must give.
  const auto document = parseText(L"<-9_a:B x:y-1=\"v\"></-9_a:B>");
  const XMLElement* element = document->findElement(L"-9_a:B");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->findAttribute(L"x:y-1")->value, L"v");
}

TEST(WideXmlParser, DeclarationsFollowingOneAnotherAtOnce) {
  // load drops line feeds, so declarations on lines of their own arrive with
  // nothing between them.
  const auto document =
      parseText(L"<?xml version=\"1.0\"?><?style href=\"a.css\"?><root/><?tail?>");
  // The one after the root is collected with the others, so its place in the text is not kept. A
  // declaration needs no attributes.
  ASSERT_EQ(document->declarations.size(), 3u);
  EXPECT_EQ(document->declarations[1]->name, L"style");
  EXPECT_EQ(document->declarations[2]->name, L"tail");
  EXPECT_NE(document->findElement(L"root"), nullptr);
}

TEST(WideXmlParser, EmptyOrBlankTextGivesAnEmptyDocument) {
  // Neither text is an error that throws, but the document has no root, so findElement on it gives
  // null.
  EXPECT_TRUE(isEmpty(*parseText(L"")));
  EXPECT_TRUE(isEmpty(*parseText(L" \t\r\n ")));
}

TEST(WideXmlParser, ParsesAgainFromTheStartAndDocumentsOutliveTheText) {
  rq::Parser parser;
  parser.setText(L"<a>one</a>");
  const auto first = parser.parse();
  // The second parse starts at the beginning again, because parsing doesn't use up the text. The
  // first document is read last, after the text it came from has been replaced and parsed anew.
  const auto second = parser.parse();
  ASSERT_NE(second->findElement(L"a"), nullptr);
  parser.setText(L"<b/>");
  const auto third = parser.parse();
  EXPECT_EQ(third->findElement(L"a"), nullptr);
  ASSERT_NE(first->findElement(L"a"), nullptr);
  EXPECT_EQ(textChild(*first->findElement(L"a"), 0).text, L"one");
}

/// Every declaration and top-level node of the document, rendered in order.
std::wstring render(const Document& document) {
  // The result stays wide and keeps its length, so null characters in a text take part in the
  // comparison.
  std::wstring out;
  for (const auto& declaration : document.declarations) out += declaration->toString(L"");
  for (const auto& node : document.nodes) out += node->toString(L"");
  return out;
}

// A null character is an ordinary character of the text, wherever it stands,
// including last, where the text's end is: it is no white space and no name
// character, and it does not end a text or a value.
TEST(WideXmlParser, NullCharactersAreOrdinaryCharacters) {
  using namespace std::string_literals;
  // The s suffix takes the length from the literal. Without it, the conversion from a pointer
  // would stop at the first null character and the cases would test shorter texts. In the fourth
  // case the blank and tab fold to one blank, but the blank between the two null characters is a
  // run of its own and stays: "one \0 \0".
  const struct {
    std::wstring text;
    std::wstring rendering;  // empty for an empty document
    bool throws;
  } cases[] = {
      {L"<a>x\0y</a>"s, L"<a>\n  x\0y\n</a>\n"s, false},
      {L"<a>\0</a>"s, L"<a>\n  \0\n</a>\n"s, false},
      {L"<a>one \0two</a>"s, L"<a>\n  one \0two\n</a>\n"s, false},
      {L"<a>one \t\0 \0</a>"s, L"<a>\n  one \0 \0\n</a>\n"s, false},
      {L"<a v=\"1\0 2\"/>"s, L"<a v=\"1\0 2\"/>\n"s, false},
      {L"<!--\0--><a/>"s, L"<!---->\n<a/>\n"s, false},
      {L"<\0a/>"s, L""s, false},
      {L"<a\0/>"s, L""s, false},
      {L"<a x\0=\"1\"/>"s, L""s, false},
      {L"<a></a\0>"s, L""s, false},
      {L"\0"s, L""s, false},
      {L"<a/>\0"s, L""s, false},
      {L"<a>x\0"s, L""s, true},
      {L"<a>x \0"s, L""s, true},
      {L"<a>x  \0"s, L""s, true},
      {L"<a>x "s, L""s, true},
      {L"<a v=\"\0"s, L""s, true},
  };
  for (const auto& entry : cases) {
    // Narrowed character by character for the failure messages alone, which is enough for the
    // ASCII texts of this table.
    const std::string shown(entry.text.begin(), entry.text.end());
    try {
      const auto document = parseText(entry.text);
      // Reached only if the parse returned, so it catches a case that should have thrown. An
      // exception of another type isn't caught below and fails the test through gtest.
      EXPECT_FALSE(entry.throws) << shown;
      EXPECT_EQ(render(*document), entry.rendering) << shown;
    } catch (const std::out_of_range& error) {
      EXPECT_TRUE(entry.throws) << shown;
      EXPECT_STREQ(error.what(), "invalid string position") << shown;
    }
  }
}

// Each input is malformed and must give a document without any node, however
// much of it parsed before the fault.
TEST(WideXmlParser, MalformedInputGivesAnEmptyDocument) {
  // The reason is a label for the failure message and isn't compared with the parser's own error.
  // Several cases put valid parts first, such as the comment before the crossed elements, to show
  // that nothing already parsed is left in the document.
  const struct {
    const wchar_t* text;
    const char* reason;
  } cases[] = {
      {L"<a></b>", "end tag of another element"},
      {L"<a></a >", "blank before the end tag's >"},
      {L"<a></ a>", "blank before the end tag's name"},
      {L"<a></A>", "names are case-sensitive"},
      {L"<a x='1'/>", "single-quoted value"},
      {L"<a x/>", "attribute without ="},
      {L"<a x=1/>", "unquoted value"},
      {L"<a =\"1\"/>", "attribute without name"},
      {L"hello", "stray text at the top level"},
      {L"<a/>stray", "stray text after the root"},
      {L"<?xml?>stray", "stray text after a declaration"},
      {L"<a/></a>", "end tag at the top level"},
      {L"<>", "element without name"},
      {L"<a.b/>", "dot is no name character"},
      {L"<\u00e9/>", "non-ASCII name"},
      {L"<?xml version=\"1.0\"><a/>", "declaration without ?>"},
      {L"<? ?>", "declaration without name"},
      {L"<?xml x='1'?>", "single quotes in a declaration"},
      {L"<a><?pi?></a>", "declaration inside an element"},
      {L"< !-- x --><a/>", "blank before a comment's !--"},
      {L"<!-- ok --><a><b></a></b>", "crossed elements after a good comment"},
      {L"<a x=\"1\"y/>", "second attribute without ="},
      {L"<a/><b x=\"1\" x2/>", "fault in the second top-level element"},
      {L"<a>text</a><", "lone < at the end"},
  };
  for (const auto& entry : cases) {
    // None of these may throw: an exception would leave the loop and end the test before the
    // remaining cases.
    const auto document = parseText(entry.text);
    EXPECT_TRUE(isEmpty(*document)) << entry.reason;
  }
}

// Text that ends inside a start tag or a declaration is an ordinary failure;
// text that ends inside content, a text, a comment or a quoted value throws.
TEST(WideXmlParser, TruncatedInput) {
  // Where the text stops decides the outcome. "<a><" stops in a tag just begun and gives an empty
  // document, while "<a>" stops where content is expected and "<a></" in an end tag, and both
  // throw. "<!-->" throws because the dashes that open a comment can't also close it, so its end
  // is still missing.
  const struct {
    const wchar_t* text;
    bool throws;
  } cases[] = {
      {L"<a", false},
      {L"<a ", false},
      {L"<a x", false},
      {L"<a x=", false},
      {L"<a /", false},
      {L"<?", false},
      {L"<?xml", false},
      {L"<?xml version=\"1\"", false},
      {L"<?xml version=\"1\" ?", false},
      {L"<a><b", false},
      {L"<a><", false},
      {L"<a x=\"1", true},
      {L"<?xml version=\"1", true},
      {L"<a>", true},
      {L"<a>  ", true},
      {L"<a><b/>", true},
      {L"<a>text", true},
      {L"<a>text  ", true},
      {L"<!-- open", true},
      {L"<!-->", true},
      {L"<a><!-- x --", true},
      {L"<a></", true},
      {L"<abc></ab", true},
      {L"<abc></abc", true},
      {L"<a><b></b>", true},
  };
  for (const auto& entry : cases) {
    // Built from a pair of pointers to narrow the characters, and the temporary wide string merely
    // supplies the length.
    const std::string shown(entry.text, entry.text + std::wstring(entry.text).size());
    if (entry.throws) {
      try {
        parseText(entry.text);
        // Runs only when the parse returned. It records the failure without leaving the loop, so
        // the remaining cases are still tried.
        ADD_FAILURE() << shown << " did not throw";
      } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid string position") << shown;
      }
    } else {
      EXPECT_TRUE(isEmpty(*parseText(entry.text))) << shown;
    }
  }
}

}  // namespace
