/// @file
/// Conversion of UTF-8 text to wide characters and back.
///
/// The library's texts and paths are UTF-8; wide strings are needed only at
/// the calls into the operating system that take them and in the wide XML
/// model.
///
/// Threads: both functions keep no state and may be called from any thread,
/// also at once.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {

/// Decodes UTF-8 into one wide character per code point. Code points above
/// U+FFFF become a surrogate pair where wchar_t has 16 bits and one wchar_t
/// where it has 32.
/// Throws std::range_error("bad conversion") for ill-formed input: a byte that
/// cannot start a sequence, a sequence cut short by the end of the text or by
/// a byte that is not a continuation byte, an overlong form, an encoded
/// surrogate (U+D800 to U+DFFF) or a code point above U+10FFFF. No replacement
/// character is ever substituted.
ORVAN_API std::wstring utf8ToWide(const std::string& text);

/// Encodes wide text as UTF-8: UTF-16 where wchar_t has 16 bits (surrogate
/// pairs combined), UTF-32 where it has 32. A character that is no Unicode
/// scalar value (a lone surrogate, a value above U+10FFFF) becomes U+FFFD;
/// never throws. For text that utf8ToWide accepts, the inverse of utf8ToWide.
ORVAN_API std::string wideToUtf8(const std::wstring& text);

}  // namespace Core
}  // namespace Orvan
