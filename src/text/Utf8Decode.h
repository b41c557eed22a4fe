// UTF-8 decoding that reports where input goes wrong instead of throwing, for
// readers that must tell the user the offset of the first bad byte.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {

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
