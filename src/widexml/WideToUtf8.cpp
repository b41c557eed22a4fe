/*
 * Encodes wide text in one pass: each unit is widened to a code point, joined with its partner
 * where wchar_t has 16 bits, replaced if invalid, then appended as one to four bytes.
 */
#include "widexml/WideToUtf8.h"

#include <cstddef>
#include <type_traits>

namespace rq {
namespace detail {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Checks nothing itself, so the caller must replace surrogates and values above U+10FFFF first.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string wideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Through the unsigned type of the same width: wchar_t is signed on Linux.
    char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    if (isHighSurrogate(c) && sizeof(wchar_t) == 2 && i + 1 < text.size()) {
      const char32_t next =
          static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
      if (isLowSurrogate(next)) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    // A joined pair is at least 0x10000 and passes; a high surrogate without its partner is
    // replaced alone, and the next unit is still read.
    if (isHighSurrogate(c) || isLowSurrogate(c) || c > 0x10FFFF) c = replacement;
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace detail
}  // namespace rq
