// UTF-8 encoding, for every converter that builds UTF-8 text: the wide-string
// conversion and the reading of UTF-16 files. Inline, so that the helpers that
// the tests compile again beside a shared library find it without an export.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {

/// Appends the UTF-8 form of `c`. A value that is no Unicode scalar value (a
/// surrogate, or above U+10FFFF) becomes U+FFFD.
inline void appendUtf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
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

/// Appends the UTF-8 form of `count` UTF-16 code units, the i-th of which
/// `unitAt(i)` answers (as a value from 0 to 0xFFFF). A surrogate pair becomes
/// one code point; a surrogate without its partner becomes U+FFFD.
template <class UnitAt>
void appendUtf16AsUtf8(std::string& out, std::size_t count, UnitAt unitAt) {
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unitAt(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count) {
      const char32_t next = unitAt(i + 1);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    appendUtf8(out, c);
  }
}

}  // namespace Core
}  // namespace Orvan
