// Encoding of wide text as UTF-8, for handing wide paths to the platform layer.
#pragma once

#include <string>

namespace rq {
namespace detail {

/// UTF-8 of the wide text: UTF-16 where wchar_t has 16 bits (surrogate pairs
/// combined), UTF-32 where it has 32. A character that is no Unicode scalar
/// value (a lone surrogate, a value above U+10FFFF) becomes U+FFFD.
std::string wideToUtf8(const std::wstring& text);

}  // namespace detail
}  // namespace rq
