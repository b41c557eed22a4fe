/// @file
/// Escaping of text for XML content and attribute values.
///
/// escapeXml replaces the four characters that XML markup reserves (&, <, >
/// and the double quote) by their entities; unescapeXml turns exactly those
/// four entities back. Both work byte by byte, so UTF-8 text passes through
/// unchanged.
///
/// Threads: both keep no state and may be called from any thread, also at
/// once.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {

/// Replaces &, <, > and the double quote by "&amp;", "&lt;", "&gt;" and
/// "&quot;". The apostrophe and every other byte are copied unchanged.
ORVAN_API std::string escapeXml(const std::string& text);

/// Turns "&lt;", "&gt;", "&quot;" and then "&amp;" back into characters, each
/// over the whole text, so that "&amp;lt;" gives "&lt;". No other entity is
/// recognised: numeric references and "&apos;" stay as they are.
/// unescapeXml(escapeXml(x)) == x for every x.
ORVAN_API std::string unescapeXml(const std::string& text);

}  // namespace Core
}  // namespace Orvan
