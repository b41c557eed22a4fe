/*
 * Tests replacing, ASCII case conversion, trimming and splitting of byte strings. The tables
 * concentrate on empty arguments, matches at the ends and neighbouring matches, where such
 * functions tend to differ. Bytes outside ASCII must pass through case conversion unchanged, which
 * keeps UTF-8 text intact.
 */
#include <orvan/text/StringUtils.h>

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;
using namespace std::string_literals;

TEST(ReplaceAll, ScansLeftToRightWithoutOverlapOrRescan) {
  struct Case {
    std::string text, search, replacement;
    bool onlyFirst;
    std::string expected;
  };
  // In the first case "aa" matches at 0 and the scan goes on at 2, where a single "a" is left,
  // giving "ba". An empty search text matches nothing, so the text comes back unchanged.
  const Case cases[] = {
      {"aaa", "aa", "b", false, "ba"},
      {"aaa", "a", "b", true, "baa"},
      {"aaa", "a", "b", false, "bbb"},
      {"abab", "ab", "abab", false, "abababab"},  // inserted text is not searched
      {"xaxax", "a", "", false, "xxx"},
      {"aXbXc", "X", "--", true, "a--bXc"},
      {"abc", "", "x", false, "abc"},
      {"abc", "abcd", "x", false, "abc"},
      {"", "a", "b", false, ""},
      {"abc", "abc", "", false, ""},
      {"a\0b\0"s, "\0"s, "+", false, "a+b+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replaceAll(c.text, c.search, c.replacement, c.onlyFirst), c.expected)
        << "text: " << c.text << ", search: " << c.search << ", onlyFirst: " << c.onlyFirst;
  }
}

TEST(CaseConversion, ChangesOnlyAsciiLettersForEveryByteValue) {
  // Goes through all byte values, including those that are negative where char is signed.
  for (int b = 0; b < 256; ++b) {
    const std::string text(1, static_cast<char>(b));
    // The ranges are spelled out, so the expectation does not depend on the locale. Upper and
    // lower case letters lie 32 apart in ASCII.
    const bool upper = b >= 'A' && b <= 'Z';
    const bool lower = b >= 'a' && b <= 'z';
    EXPECT_EQ(toLower(text), std::string(1, static_cast<char>(upper ? b + 32 : b))) << "byte " << b;
    EXPECT_EQ(toUpper(text), std::string(1, static_cast<char>(lower ? b - 32 : b))) << "byte " << b;
  }
  // The last two bytes are an accented capital in UTF-8; it keeps its case because neither byte is
  // an ASCII letter.
  EXPECT_EQ(toLower("Hello, WORLD 42 \xc3\x89"), "hello, world 42 \xc3\x89");
  EXPECT_EQ(toUpper("Hello, world 42 \xc3\xa9"), "HELLO, WORLD 42 \xc3\xa9");
}

TEST(Trim, DropsSetCharactersAtBothEndsOnly) {
  struct Case {
    std::string text, characters, expected;
  };
  // The characters form a set, not a word. In "xyaxyb yx" the leading "xy" and trailing "yx" go,
  // the inner "xy" stays, and the space stops the trimming, leaving "axyb ". An empty set trims
  // nothing.
  const Case cases[] = {
      {"  a b \t\n", " \t\r\n", "a b"},
      {"\t\t", " \t\r\n", ""},
      {"", " \t\r\n", ""},
      {"abc", " \t\r\n", "abc"},
      {"x", " \t\r\n", "x"},
      {"\r\n line\r\n", " \t\r\n", "line"},
      {"xyaxyb yx", "xy", "axyb "},
      {" a ", "", " a "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim(c.text, c.characters), c.expected) << "text: " << c.text;
  }
  EXPECT_EQ(trim(" \t a\r\n"), "a");  // the default set
}

TEST(Split, KeepsNonEmptyPiecesInOrder) {
  struct Case {
    std::string text, delimiters;
    std::vector<std::string> expected;
  };
  // Each character of the delimiters separates on its own, so ", " in "a, b;c" is two delimiters
  // with an empty piece between them, which is dropped. Without delimiters the whole text is one
  // piece.
  const Case cases[] = {
      {",a,,b,", ",", {"a", "b"}},
      {"1.2.3", ".", {"1", "2", "3"}},
      {"a b\tc", " \t", {"a", "b", "c"}},
      {"a, b;c", ",; ", {"a", "b", "c"}},
      {"abc", ",", {"abc"}},
      {"abc", "", {"abc"}},
      {"", "", {}},
      {"", ",", {}},
      {",,,", ",", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split(c.text, c.delimiters), c.expected) << "text: " << c.text;
  }
}

TEST(Split, VectorFormClearsAndListFormAppends) {
  std::vector<std::string> vectorPieces = {"old"};
  split("x.y", ".", vectorPieces);
  EXPECT_EQ(vectorPieces, (std::vector<std::string>{"x", "y"}));

  // Unlike the vector form, the list form keeps what the list already holds, so a caller that
  // reuses a list must clear it first.
  std::list<std::string> listPieces = {"old"};
  split("x..y.", ".", listPieces);
  EXPECT_EQ(listPieces, (std::list<std::string>{"old", "x", "y"}));
}

}  // namespace
