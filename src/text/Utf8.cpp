#include <orvan/text/Utf8.h>

#include "text/Utf8Decode.h"
#include "text/Utf8Encode.h"

#include <cstddef>
#include <stdexcept>
#include <type_traits>

namespace Orvan {
namespace Core {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Appends one code point (at most U+10FFFF, never a surrogate).
void appendCodePoint(std::wstring& out, char32_t codePoint) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (codePoint > 0xFFFF) {
      const char32_t offset = codePoint - 0x10000;
      out.push_back(static_cast<wchar_t>(0xD800 + (offset >> 10)));
      out.push_back(static_cast<wchar_t>(0xDC00 + (offset & 0x3FF)));
      return;
    }
  }
  out.push_back(static_cast<wchar_t>(codePoint));
}

}  // namespace

std::size_t decodeUtf8(const char* data, std::size_t size, std::wstring& out) {
  // Never more wide characters than bytes, surrogate pairs included (they come
  // from four-byte sequences).
  out.reserve(out.size() + size);

  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* p = begin;
  const unsigned char* const end = p + size;
  while (p != end) {
    const unsigned char* const start = p;
    const unsigned char lead = *p++;
    if (lead < 0x80) {
      out.push_back(static_cast<wchar_t>(lead));
      continue;
    }

    // The lead byte gives the length of the sequence, its payload bits, and
    // the range the second byte must fall in. Narrowing that range rejects
    // the overlong forms (C0, C1, E0 80-9F, F0 80-8F), the surrogates
    // (ED A0-BF) and everything above U+10FFFF (F4 90-BF, F5-FF).
    std::size_t continuationCount;
    char32_t codePoint;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuationCount = 1;
      codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuationCount = 2;
      codePoint = lead & 0x0F;
      if (lead == 0xE0) secondLow = 0xA0;
      if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuationCount = 3;
      codePoint = lead & 0x07;
      if (lead == 0xF0) secondLow = 0x90;
      if (lead == 0xF4) secondHigh = 0x8F;
    } else {
      return static_cast<std::size_t>(start - begin);  // a continuation byte, C0, C1 or F5-FF
    }

    if (static_cast<std::size_t>(end - p) < continuationCount || *p < secondLow || *p > secondHigh)
      return static_cast<std::size_t>(start - begin);
    for (std::size_t i = 0; i < continuationCount; ++i) {
      if (!isContinuation(p[i])) return static_cast<std::size_t>(start - begin);
      codePoint = (codePoint << 6) | (p[i] & 0x3F);
    }
    p += continuationCount;
    appendCodePoint(out, codePoint);
  }
  return utf8Valid;
}

std::wstring utf8ToWide(const std::string& text) {
  std::wstring result;
  if (decodeUtf8(text.data(), text.size(), result) != utf8Valid)
    throw std::range_error("bad conversion");
  return result;
}

std::string wideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  // Through the unsigned type of the same width: wchar_t is signed on Linux.
  const auto at = [&text](std::size_t i) {
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
  };
  if constexpr (sizeof(wchar_t) == 2) {
    appendUtf16AsUtf8(out, text.size(), at);
  } else {
    for (std::size_t i = 0; i < text.size(); ++i) appendUtf8(out, at(i));
  }
  return out;
}

}  // namespace Core
}  // namespace Orvan
