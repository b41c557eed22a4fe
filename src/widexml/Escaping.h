// Escaping of the texts and attribute values of the wide XML model, so that
// the parser with `decodeEntities` reads back the characters that were
// written: what markup reserves, and what parsing would fold or drop, becomes
// a reference.
#pragma once

#include <string>

namespace rq {
namespace detail {

/// Appends an attribute value: & < > and " as "&amp;", "&lt;", "&gt;" and
/// "&quot;" (as escapeXml writes them), and tab, line feed and carriage
/// return, which loading or other readers of XML would drop or turn into
/// blanks, as "&#9;", "&#10;" and "&#13;".
void appendEscapedValue(std::wstring& out, const std::wstring& value);

/// Appends a text escaped as a value is, and with blanks that parsing would
/// skip or fold as "&#32;": a blank that starts the text, and in a run of
/// blanks every other one, counted from the last of the run, which is written
/// as it is (so that the line feed and indentation that follow a text fold
/// into a blank that ends it rather than add one).
void appendEscapedText(std::wstring& out, const std::wstring& text);

}  // namespace detail
}  // namespace rq
