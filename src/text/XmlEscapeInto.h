// Escaping for XML into a caller's buffer. Internal to the library.
//
// The XML writer escapes attribute values and texts straight into the bytes
// it is about to write; these share escapeXml's table so that both always
// agree on what is replaced and by what.
#pragma once

#include <cstddef>
#include <string>

namespace Orvan {
namespace Core {

/// Appends the `length` bytes at `text` to `out`, with & < > and " replaced by
/// "&amp;", "&lt;", "&gt;" and "&quot;" exactly as escapeXml replaces them.
void appendEscapedXml(std::string& out, const char* text, std::size_t length);

/// Copies the C string `text` up to its terminating NUL (not included) to
/// `out`, escaped as appendEscapedXml escapes it, and returns the end of what
/// it wrote. `out` must have room for 6 bytes (the longest entity) per byte.
char* copyEscapedXmlString(char* out, const char* text);

/// Whether any of the `length` bytes at `text` is one that escapeXml replaces.
bool needsXmlEscaping(const char* text, std::size_t length);

}  // namespace Core
}  // namespace Orvan
