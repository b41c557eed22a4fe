/*
 * Tests the encoding of wide strings as UTF-8, with decoding as the cross-check. Unlike the
 * decoder, which throws on ill-formed input, the encoder replaces each unit it cannot encode and
 * carries on.
 */
#include <orvan/text/Utf8.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Orvan::Core::utf8ToWide;
using Orvan::Core::wideToUtf8;

TEST(Utf8WideToUtf8, EncodesEachScalarValue) {
  // The second and third texts hold the first and last characters of the two-byte and three-byte
  // forms.
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"plain/path.xml", "plain/path.xml"},
      {L"\u007f\u0080\u00e9\u07ff", "\x7f\xc2\x80\xc3\xa9\xdf\xbf"},
      {L"\u0800\u20ac\uffff", "\xe0\xa0\x80\xe2\x82\xac\xef\xbf\xbf"},
      // One character beyond U+FFFF: a surrogate pair where wchar_t has 16 bits.
      {L"\U0001F600", "\xf0\x9f\x98\x80"},
      {L"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(wideToUtf8(entry.wide), entry.utf8);
    EXPECT_EQ(utf8ToWide(entry.utf8), entry.wide);  // the two undo each other
  }
}

TEST(Utf8WideToUtf8, ReplacesWhatIsNoScalarValue) {
  // The UTF-8 form of U+FFFD, the replacement character.
  const std::string replacement = "\xef\xbf\xbd";
  const std::wstring loneHigh{L'a', static_cast<wchar_t>(0xD800), L'b'};
  const std::wstring loneLow{static_cast<wchar_t>(0xDC00)};
  // A low surrogate followed by a high one is no pair, so each is replaced separately.
  const std::wstring reversed{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)};
  EXPECT_EQ(wideToUtf8(loneHigh), "a" + replacement + "b");
  EXPECT_EQ(wideToUtf8(loneLow), replacement);
  EXPECT_EQ(wideToUtf8(reversed), replacement + replacement);
  // A 16-bit wchar_t cannot hold 0x110000, so this case exists only for wider ones.
  if (sizeof(wchar_t) == 4) {
    const std::wstring beyond{static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(wideToUtf8(beyond), replacement);
  }
}

}  // namespace
