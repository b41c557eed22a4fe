// Feeds arbitrary bytes to the text helpers and checks their invariants:
// unescapeXml undoes escapeXml and never lengthens a text, and text that utf8ToWide accepts is
// exactly the UTF-8 form of the characters it returns.
#include <orvan/text/Utf8.h>
#include <orvan/text/XmlEscape.h>

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

/// Encodes code points (joining surrogate pairs where wchar_t is 16-bit).
std::string toUtf8(const std::wstring& wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    std::uint32_t c = static_cast<std::uint32_t>(wide[i]);
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[++i]) - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  FUZZ_CHECK(Orvan::Core::unescapeXml(Orvan::Core::escapeXml(text)) == text);
  // Every entity it turns back is longer than its character.
  FUZZ_CHECK(Orvan::Core::unescapeXml(text).size() <= text.size());

  try {
    const std::wstring wide = Orvan::Core::utf8ToWide(text);
    FUZZ_CHECK(toUtf8(wide) == text);
  } catch (const std::range_error&) {
    // Not UTF-8: rejected, as it must be.
  }
  return 0;
}
