#include "text/JsonEscape.h"

#include "text/Utf8Decode.h"

namespace Orvan {
namespace Core {

namespace {

/// Whether the byte is copied as it is: printable ASCII other than the quote
/// and the backslash.
constexpr bool isPlain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

void appendControl(std::string& out, char32_t character) {
  static const char digits[] = "0123456789abcdef";
  const char escape[] = {
      '\\', 'u', '0', '0', digits[(character >> 4) & 0xF], digits[character & 0xF]};
  out.append(escape, sizeof escape);
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  out.reserve(out.size() + size + 2);
  out.push_back('"');
  std::size_t i = 0;
  while (i < size) {
    // Runs of plain bytes are copied in one piece.
    const std::size_t runStart = i;
    while (i < size && isPlain(bytes[i])) ++i;
    out.append(text.data() + runStart, i - runStart);
    if (i == size) break;

    const unsigned char byte = bytes[i];
    if (byte == '"' || byte == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    if (byte < 0x80) {  // U+0000 to U+001F and U+007F
      appendControl(out, byte);
      ++i;
      continue;
    }
    const Utf8Sequence sequence = readUtf8Sequence(bytes + i, size - i);
    if (!sequence.wellFormed)
      out.append("\xEF\xBF\xBD");  // U+FFFD
    else if (sequence.codePoint <= 0x9F)
      appendControl(out, sequence.codePoint);  // U+0080 to U+009F
    else
      out.append(text.data() + i, sequence.length);
    i += sequence.length;
  }
  out.push_back('"');
}

}  // namespace Core
}  // namespace Orvan
