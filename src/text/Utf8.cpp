#include <orvan/text/Utf8.h>

#include "text/Utf8Decode.h"

#include <cstddef>
#include <stdexcept>
#include <type_traits>

namespace Orvan {
namespace Core {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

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

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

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
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Through the unsigned type of the same width: wchar_t is signed on Linux.
    char32_t c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
    if (isHighSurrogate(c) && sizeof(wchar_t) == 2 && i + 1 < text.size()) {
      const char32_t next =
          static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
      if (isLowSurrogate(next)) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      }
    }
    if (isHighSurrogate(c) || isLowSurrogate(c) || c > 0x10FFFF) c = replacement;
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace Core
}  // namespace Orvan
