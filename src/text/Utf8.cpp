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

Utf8Sequence readUtf8Sequence(const unsigned char* data, std::size_t size) {
  const unsigned char lead = data[0];
  if (lead < 0x80) return {1, lead, true};

  // The lead byte gives the length of the sequence, its payload bits, and the
  // range the second byte must fall in. Narrowing that range rejects the
  // overlong forms (C0, C1, E0 80-9F, F0 80-8F), the surrogates (ED A0-BF) and
  // everything above U+10FFFF (F4 90-BF, F5-FF).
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
    return {1, 0, false};  // a continuation byte, C0, C1 or F5-FF
  }

  // The maximal subpart of a broken sequence ends before the first byte that
  // cannot continue it.
  for (std::size_t i = 1; i <= continuationCount; ++i) {
    if (i >= size) return {i, 0, false};
    const unsigned char byte = data[i];
    const bool fits = i == 1 ? byte >= secondLow && byte <= secondHigh : isContinuation(byte);
    if (!fits) return {i, 0, false};
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {continuationCount + 1, codePoint, true};
}

std::size_t decodeUtf8(const char* data, std::size_t size, std::wstring& out) {
  // Never more wide characters than bytes, surrogate pairs included (they come
  // from four-byte sequences).
  out.reserve(out.size() + size);

  const unsigned char* const begin = reinterpret_cast<const unsigned char*>(data);
  const unsigned char* p = begin;
  const unsigned char* const end = p + size;
  while (p != end) {
    if (*p < 0x80) {
      out.push_back(static_cast<wchar_t>(*p++));
      continue;
    }
    const Utf8Sequence sequence = readUtf8Sequence(p, static_cast<std::size_t>(end - p));
    if (!sequence.wellFormed) return static_cast<std::size_t>(p - begin);
    appendCodePoint(out, sequence.codePoint);
    p += sequence.length;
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
