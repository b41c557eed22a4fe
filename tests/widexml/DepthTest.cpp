// Nesting depth comes from the file, so parsing, destroying and rendering
// must not use stack in proportion to it. Each test does its work on a thread
// with a 128 KiB stack, where recursion over the depth would crash.
#include <orvan/widexml/Parser.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/SmallStack.h"

namespace {

using Orvan::Testing::runOnSmallStack;

constexpr std::size_t smallStack = 128 * 1024;
constexpr std::size_t deep = 1000000;

std::wstring repeat(const std::wstring& piece, std::size_t count) {
  std::wstring out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

/// How many elements lie on the chain of first children below and including
/// `element`.
std::size_t chainDepth(const rq::XMLElement* element) {
  std::size_t depth = 0;
  for (; element; element = element->findChild(L"a")) ++depth;
  return depth;
}

TEST(WideXmlDepth, MillionLevelsParseAndDestroyOnASmallStack) {
  rq::Parser parser;
  parser.setText(repeat(L"<a>", deep) + L"x" + repeat(L"</a>", deep));
  std::size_t depth = 0;
  runOnSmallStack(smallStack, [&] {
    std::unique_ptr<rq::Document> document = parser.parse();
    depth = chainDepth(document->findElement(L"a"));
    document.reset();
  });
  EXPECT_EQ(depth, deep);
}

TEST(WideXmlDepth, MillionLevelsThatFailDestroyWhatWasBuiltOnASmallStack) {
  rq::Parser unclosed;
  unclosed.setText(repeat(L"<a>", deep));
  rq::Parser mismatched;
  mismatched.setText(repeat(L"<a>", deep) + L"</b>");
  std::string unclosedError;
  bool mismatchedEmpty = false;
  runOnSmallStack(smallStack, [&] {
    try {
      unclosed.parse();
    } catch (const std::out_of_range& error) {
      unclosedError = error.what();
    }
    const auto document = mismatched.parse();
    mismatchedEmpty = document->nodes.empty() && document->declarations.empty();
  });
  EXPECT_EQ(unclosedError, "invalid string position");
  EXPECT_TRUE(mismatchedEmpty);
}

TEST(WideXmlDepth, ThousandsOfLevelsRenderOnASmallStack) {
  // The output grows with the square of the depth: 3000 levels give about
  // 18 million characters.
  constexpr std::size_t levels = 3000;
  rq::Parser parser;
  parser.setText(repeat(L"<a>", levels - 1) + L"<a/>" + repeat(L"</a>", levels - 1));
  std::wstring output;
  runOnSmallStack(smallStack, [&] {
    const auto document = parser.parse();
    if (const rq::XMLElement* root = document->findElement(L"a")) output = root->toString(L"");
  });
  // Each level i above the innermost gives "<a>" and "</a>" lines indented by
  // 2i blanks; the innermost gives "<a/>".
  std::size_t expectedSize = 0;
  for (std::size_t i = 0; i + 1 < levels; ++i) expectedSize += (2 * i + 4) + (2 * i + 5);
  expectedSize += 2 * (levels - 1) + 5;
  ASSERT_EQ(output.size(), expectedSize);
  EXPECT_EQ(output.compare(0, 9, L"<a>\n  <a>"), 0);
  const std::wstring innermost = L"\n" + std::wstring(2 * (levels - 1), L' ') + L"<a/>\n";
  EXPECT_NE(output.find(innermost), std::wstring::npos);
  EXPECT_EQ(output.compare(output.size() - 12, 12, L"  </a>\n</a>\n"), 0);
}

}  // namespace
