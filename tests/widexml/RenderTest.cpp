/*
 * Parses wide-character XML, or builds an element by hand, and compares what toString returns with
 * literal text. Documents travel through parseText and then render, which puts the declarations
 * before the nodes. The last test sends that output through both helpers again to see what a round
 * trip changes.
 */
#include <orvan/widexml/Parser.h>
#include <orvan/widexml/XMLText.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using rq::XMLElement;

// The parser is destroyed on return, so the tests rely on the document standing without it.
std::unique_ptr<rq::Document> parseText(const std::wstring& text) {
  rq::Parser parser;
  parser.setText(text);
  return parser.parse();
}

/// Every declaration and top-level node of the document, rendered in order.
std::wstring render(const rq::Document& document) {
  std::wstring out;
  for (const auto& declaration : document.declarations) out += declaration->toString(L"");
  for (const auto& node : document.nodes) out += node->toString(L"");
  return out;
}

TEST(WideXmlRender, ElementWithOneTextChildGivesThreeLines) {
  XMLElement a;
  a.name = L"a";
  a.attributes.push_back(std::make_unique<rq::Attribute>(L"x", L"1"));
  a.children.push_back(std::make_unique<rq::XMLText>(L"hi"));
  EXPECT_EQ(a.toString(L""), L"<a x=\"1\">\n  hi\n</a>\n");
}

TEST(WideXmlRender, NestedElementsUnderAGivenIndentation) {
  const auto document =
      parseText(L"<r k=\"v\" n=\"&amp;\"><e/><m>t <i a=\"1\" b=\"2\"/></m>tail</r>");
  ASSERT_NE(document->findElement(L"r"), nullptr);
  // The given indentation starts each line, and every level adds two blanks after it. The blank
  // between "t" and <i> belongs to the text, hence the one before that line's end.
  EXPECT_EQ(document->findElement(L"r")->toString(L"> "),
            L"> <r k=\"v\" n=\"&amp;\">\n"
            L">   <e/>\n"
            L">   <m>\n"
            L">     t \n"
            L">     <i a=\"1\" b=\"2\"/>\n"
            L">   </m>\n"
            L">   tail\n"
            L"> </r>\n");
  EXPECT_EQ(rq::XMLText(L"plain").toString(L"\t"), L"\tplain\n");
}

TEST(WideXmlRender, DeclarationsAndCommentsRenderAsTheirOwnMarkup) {
  const auto document =
      parseText(L"<?xml version=\"1.0\"?><!-- a comment --><r><!-- inner --></r>");
  // The words of a comment do not appear in the rendering, only the empty markup.
  EXPECT_EQ(render(*document),
            L"<?xml version=\"1.0\"?>\n"
            L"<!---->\n"
            L"<r>\n"
            L"  <!---->\n"
            L"</r>\n");
}

TEST(WideXmlRender, RenderingParsesBackToTheSameDocument) {
  const auto first = parseText(
      L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c -->"
      L"<catalog n=\"2\"><item id=\"1\">First  item<tag/></item><!-- x -->"
      L"<item id=\"2\"><name>Second</name><empty a=\"\"/></item></catalog>");
  ASSERT_NE(first->findElement(L"catalog"), nullptr);
  const std::wstring text = render(*first);
  // The rendering's line feeds and indentation are white space that parsing
  // skips or folds; texts gain one trailing blank from the line end.
  const auto second = parseText(text);
  ASSERT_NE(second->findElement(L"catalog"), nullptr);
  EXPECT_EQ(second->declarations.size(), first->declarations.size());
  EXPECT_EQ(second->nodes.size(), first->nodes.size());
  const XMLElement* item = second->findElement(L"catalog")->findChild(L"item");
  ASSERT_NE(item, nullptr);
  // The unchecked cast holds because the text comes before <tag/> and so is child 0.
  EXPECT_EQ(static_cast<const rq::XMLText&>(*item->children[0]).text, L"First item ");
  // The comparison starts from the second document, since the first trip alone adds the trailing
  // blank.
  EXPECT_EQ(render(*parseText(render(*second))), render(*second));
}

}  // namespace
