/*
 * Tests the strict decoding of UTF-8 into wide strings. Well-formed text is checked at the edges
 * of each sequence length, and ill-formed text must raise std::range_error instead of giving a
 * partial or repaired result. Expected values above U+FFFF come from wideOf, so one table serves
 * both widths of wchar_t.
 */
#include <orvan/text/Utf8.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace Orvan::Core;
using namespace std::string_literals;

// The wide form of one code point above U+FFFF: a surrogate pair where
// wchar_t has 16 bits (Windows), a single character where it has 32.
std::wstring wideOf(wchar_t high, wchar_t low, char32_t codePoint) {
  // Callers pass both forms of the same code point. For U+1F600, subtracting 0x10000 leaves
  // 0xF600; its upper bits 0x3D and lower ten bits 0x200 are added to 0xD800 and 0xDC00, giving
  // 0xD83D and 0xDE00.
  if (sizeof(wchar_t) == 2) return std::wstring{high, low};
  return std::wstring(1, static_cast<wchar_t>(codePoint));
}

TEST(Utf8ToWide, DecodesOneWideCharacterPerCodePoint) {
  struct Case {
    std::string utf8;
    std::wstring expected;
  };
  // The cases sit on both sides of each change in length: U+007F and U+0080, U+07FF and U+0800,
  // U+FFFF and U+10000. The embedded NUL must be decoded like any other character and not end the
  // text.
  const Case cases[] = {
      {"", L""},
      {"abc", L"abc"},
      {"a\0b"s, L"a\0b"s},
      {"\x7f", L"\x7f"},
      {"\xc2\x80", L"\x80"},
      {"caf\xc3\xa9", L"caf\xe9"},
      {"\xdf\xbf", L"\x7ff"},
      {"\xe0\xa0\x80", L"\x800"},
      {"\xe2\x82\xac", L"\x20ac"},
      {"\xed\x9f\xbf", L"\xd7ff"},  // just below the surrogates
      {"\xee\x80\x80", L"\xe000"},  // just above them
      {"\xef\xbf\xbf", L"\xffff"},
      {"\xf0\x90\x80\x80", wideOf(0xD800, 0xDC00, 0x10000)},
      {"\xf0\x9f\x98\x80", wideOf(0xD83D, 0xDE00, 0x1F600)},
      {"\xf4\x8f\xbf\xbf", wideOf(0xDBFF, 0xDFFF, 0x10FFFF)},
      {"x\xf0\x9f\x98\x80y", L"x" + wideOf(0xD83D, 0xDE00, 0x1F600) + L"y"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8ToWide(c.utf8), c.expected) << "utf8: " << c.utf8;
  }
}

TEST(Utf8ToWide, IllFormedInputThrowsRangeError) {
  struct Case {
    std::string utf8;
    // Says why the input is ill-formed and identifies the case in failure messages, where the raw
    // bytes would be hard to read.
    const char* reason;
  };
  // Overlong forms would decode to a valid character if only the bits were collected: C0 AF gives
  // 0x2F, a plain slash. Some literals are split because a following "A" would be read as another
  // hexadecimal digit of the escape.
  const Case cases[] = {
      {"\x80", "a continuation byte cannot start a sequence"},
      {"ok\xbf", "a lone continuation byte after valid text"},
      {"\xc0\xaf", "C0 only starts overlong two-byte forms"},
      {"\xc1\xbf", "C1 only starts overlong two-byte forms"},
      {"\xe0\x80\xaf", "overlong three-byte form of an ASCII character"},
      {"\xe0\x9f\xbf", "overlong three-byte form of U+07FF"},
      {"\xf0\x80\x80\xaf", "overlong four-byte form of an ASCII character"},
      {"\xf0\x8f\xbf\xbf", "overlong four-byte form of U+FFFF"},
      {"\xed\xa0\x80", "encoded high surrogate U+D800"},
      {"\xed\xbf\xbf", "encoded low surrogate U+DFFF"},
      {"\xed\xa0\xbd\xed\xb8\x80", "a surrogate pair encoded as two sequences"},
      {"\xf4\x90\x80\x80", "U+110000 is beyond the last code point"},
      {"\xf5\x80\x80\x80", "F5 only starts code points beyond U+10FFFF"},
      {"\xf8\x88\x80\x80\x80", "five-byte forms do not exist"},
      {"\xfe", "FE never appears in UTF-8"},
      {"\xff", "FF never appears in UTF-8"},
      {"\xc3", "two-byte sequence cut by the end of the text"},
      {"\xe2\x82", "three-byte sequence cut by the end of the text"},
      {"\xf0\x9f\x98", "four-byte sequence cut by the end of the text"},
      {"\xc3"
       "A",
       "two-byte sequence broken by an ASCII byte"},
      {"\xe2"
       "A\xac",
       "three-byte sequence broken at its second byte"},
      {"\xe2\x82"
       "A",
       "three-byte sequence broken at its third byte"},
      {"\xf0\x9f\x98\xc3\xa9", "four-byte sequence broken by a new lead byte"},
      {"\xc3\0"s, "two-byte sequence broken by a NUL byte"},
  };
  for (const Case& c : cases) {
    try {
      const std::wstring result = utf8ToWide(c.utf8);
      // Reached only if the decoder accepted the input; the loop then continues with the next
      // case.
      ADD_FAILURE() << "no error for " << c.reason << " (got " << result.size() << " characters)";
    } catch (const std::range_error& e) {
      // Only std::range_error is caught here, so an exception of an unrelated type fails the test.
      // The message is part of the expected behaviour too.
      EXPECT_STREQ(e.what(), "bad conversion") << c.reason;
    }
  }
}

}  // namespace
