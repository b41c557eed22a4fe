/*
 * Tests the escaping of XML special characters and its reversal. Fixed tables set the exact
 * results, a sweep over all byte values shows that nothing else is altered, and random texts check
 * that unescaping gives back whatever was escaped. Single quotes are left alone in both
 * directions.
 */
#include <orvan/text/XmlEscape.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace Orvan::Core;
using namespace std::string_literals;

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(EscapeXml, ReplacesTheFourSpecialCharactersOnly) {
  // An ampersand is escaped even where it already begins an entity, so "&amp;" becomes
  // "&amp;amp;". Escaping twice therefore changes the text twice, and callers must do it exactly
  // once.
  const TextCase cases[] = {
      {"", ""},
      {"a<b&c", "a&lt;b&amp;c"},
      {"say \"hi\"", "say &quot;hi&quot;"},
      {"it's", "it's"},
      {"1 > 0", "1 &gt; 0"},
      {"&amp;", "&amp;amp;"},
      {"<<>>", "&lt;&lt;&gt;&gt;"},
      {"&", "&amp;"},
      {"x&", "x&amp;"},
      {"&x", "&amp;x"},
      {"plain text, no markup", "plain text, no markup"},
      {"\0<\x80\xff>"s, "\0&lt;\x80\xff&gt;"s},
      {"caf\xc3\xa9 & cr\xc3\xa8me", "caf\xc3\xa9 &amp; cr\xc3\xa8me"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(escapeXml(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(EscapeXml, EveryOtherByteValueIsCopied) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // These four are the characters that do change; their results are in the table above.
    if (c == '&' || c == '<' || c == '>' || c == '"') continue;
    const std::string text = "a"s + c + "b";
    EXPECT_EQ(escapeXml(text), text) << "byte " << b;
  }
}

TEST(EscapeXml, LongTextWithSpecialsAtRunBoundaries) {
  const std::string run(1000, 'x');
  // Puts a special character at the very start, at the very end and between long plain runs, so a
  // run that is lost or copied twice at a boundary shows.
  const std::string input = "<" + run + "&" + run + "\"" + run + ">";
  const std::string expected = "&lt;" + run + "&amp;" + run + "&quot;" + run + "&gt;";
  EXPECT_EQ(escapeXml(input), expected);
}

TEST(UnescapeXml, ResolvesTheFourEntitiesAmpLast) {
  // The order matters for "&amp;lt;": resolving the ampersand first would form "&lt;" and then
  // wrongly turn it into "<". One level of escaping is removed, not two.
  const TextCase cases[] = {
      {"", ""},
      {"a&lt;b&amp;c", "a<b&c"},
      {"&quot;x&quot;", "\"x\""},
      {"&gt;", ">"},
      {"&amp;lt;", "&lt;"},
      {"&amp;amp;", "&amp;"},
      {"&amp;quot;&amp;gt;", "&quot;&gt;"},
      // Entities other than the four, and incomplete ones, stay as they are.
      {"&apos;", "&apos;"},
      {"&#60;&#x3c;", "&#60;&#x3c;"},
      {"&lt &amp", "&lt &amp"},
      {"&LT;", "&LT;"},
      {"&&lt;", "&<"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(unescapeXml(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(UnescapeXml, UndoesEscapeXmlForAwkwardTexts) {
  // Most of these already look like entities or parts of them, and some hold NUL or bytes outside
  // ASCII.
  std::vector<std::string> inputs = {
      "",         "&",    "&amp;",       "&amp;lt;", "&lt;&gt;&quot;&amp;", "&&;;",
      "<<>>\"\"", "'\"'", "&#60;&apos;", "a\0&\0<"s, "\x80\xff&lt\xfe",     std::string(5000, '&'),
  };
  // Random texts over an alphabet that keeps forming entity look-alikes.
  std::mt19937 generator(20240611);
  const std::string alphabet = "&<>\"';amplgtquo#x";
  // Both bounds are inclusive, hence the size minus one.
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int n = 0; n < 500; ++n) {
    std::string text;
    for (int i = 0; i < 24; ++i) text.push_back(alphabet[pick(generator)]);
    inputs.push_back(text);
  }

  for (const std::string& input : inputs) {
    // This holds for any input because escaping leaves no bare ampersand: each one in the result
    // begins an entity that escapeXml wrote itself.
    EXPECT_EQ(unescapeXml(escapeXml(input)), input) << "input: " << input;
  }
}

}  // namespace
