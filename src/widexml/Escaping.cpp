#include "widexml/Escaping.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace rq {
namespace detail {

namespace {

/// What replaces each character below 0x80 in a text or a value, null for
/// the characters copied as they are. The blank, which only texts replace,
/// is not in it.
using Replacements = std::array<const wchar_t*, 128>;

constexpr Replacements makeReplacements() {
  Replacements table{};
  table['&'] = L"&amp;";
  table['<'] = L"&lt;";
  table['>'] = L"&gt;";
  table['"'] = L"&quot;";
  table['\t'] = L"&#9;";
  table['\n'] = L"&#10;";
  table['\r'] = L"&#13;";
  return table;
}

constexpr Replacements replacements = makeReplacements();

const wchar_t* replacementOf(wchar_t c) {
  const auto value = static_cast<std::make_unsigned_t<wchar_t>>(c);
  return value < replacements.size() ? replacements[value] : nullptr;
}

/// Appends the characters of [from, to) of `text` that need no replacing,
/// up to the first that does (or, with `stopAtBlank`, the first blank);
/// answers where it stopped.
std::size_t appendPlainRun(std::wstring& out, const std::wstring& text, std::size_t from,
                           bool stopAtBlank) {
  std::size_t at = from;
  while (at < text.size() && !replacementOf(text[at]) && !(stopAtBlank && text[at] == L' ')) ++at;
  out.append(text, from, at - from);
  return at;
}

}  // namespace

void appendEscapedValue(std::wstring& out, const std::wstring& value) {
  for (std::size_t at = appendPlainRun(out, value, 0, false); at < value.size();
       at = appendPlainRun(out, value, at + 1, false))
    out += replacementOf(value[at]);
}

void appendEscapedText(std::wstring& out, const std::wstring& text) {
  std::size_t at = appendPlainRun(out, text, 0, true);
  while (at < text.size()) {
    if (text[at] != L' ') {
      out += replacementOf(text[at]);
      at = appendPlainRun(out, text, at + 1, true);
      continue;
    }
    std::size_t runEnd = at;
    while (runEnd < text.size() && text[runEnd] == L' ') ++runEnd;
    for (std::size_t blank = at; blank < runEnd; ++blank) {
      const bool asItIs = (runEnd - 1 - blank) % 2 == 0 && blank != 0;
      out += asItIs ? L" " : L"&#32;";
    }
    at = appendPlainRun(out, text, runEnd, true);
  }
}

}  // namespace detail
}  // namespace rq
