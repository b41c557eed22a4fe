// Text as a JSON string, for the JSON-lines log sink.
#pragma once

#include <string>
#include <string_view>

namespace Orvan {
namespace Core {

/// Appends `text` to `out` as a JSON string, quotes included. `"` and `\` take
/// a backslash; control characters (U+0000 to U+001F, U+007F to U+009F) are
/// written as \u00XX in lower-case hexadecimal; each maximal ill-formed
/// subsequence of UTF-8 becomes one U+FFFD; everything else is copied as it
/// is. Any thread may call it.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace Core
}  // namespace Orvan
