// UTF-8 decoding that reports where input goes wrong instead of throwing, for
// readers that must tell the user the offset of the first bad byte.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {

/// One sequence of UTF-8 bytes, as readUtf8Sequence finds it.
struct Utf8Sequence {
  /// Bytes that the sequence takes: 1 to 4 for a well-formed one; for an
  /// ill-formed one the length of its maximal subpart (at least 1), the bytes
  /// that one U+FFFD stands for under the Unicode standard's recommendation.
  std::size_t length;
  /// The code point of a well-formed sequence.
  char32_t codePoint;
  bool wellFormed;
};

/// The sequence that starts at `data`, of which `size` bytes (at least 1) are
/// left, under the rules of utf8ToWide.
Utf8Sequence readUtf8Sequence(const unsigned char* data, std::size_t size);

/// What decodeUtf8 answers when every byte belonged to a well-formed sequence.
constexpr std::size_t utf8Valid = static_cast<std::size_t>(-1);

/// Appends the decoded characters of `size` bytes at `data` to `out`, under
/// the rules of utf8ToWide. Answers utf8Valid, or the offset of the first byte
/// of the first ill-formed sequence; `out` then holds what came before it.
std::size_t decodeUtf8(const char* data, std::size_t size, std::wstring& out);

/// Appends one code point (at most U+10FFFF, never a surrogate) as decodeUtf8
/// stores it: a surrogate pair above U+FFFF where wchar_t has 16 bits.
void appendCodePoint(std::wstring& out, char32_t codePoint);

}  // namespace Core
}  // namespace Orvan
