#include <orvan/text/XmlEscape.h>

#include <orvan/text/StringUtils.h>

#include <array>
#include <cstddef>

namespace Orvan {
namespace Core {

namespace {

// The entity that replaces each byte, by number; 0 means the byte is copied.
struct Entity {
  const char* text;
  std::size_t length;
};

constexpr Entity entities[] = {
    {"", 0}, {"&amp;", 5}, {"&lt;", 4}, {"&gt;", 4}, {"&quot;", 6},
};

// One entry per byte value: the number of its entity in `entities`.
constexpr std::array<unsigned char, 256> makeEscapeTable() {
  std::array<unsigned char, 256> table{};
  table[static_cast<unsigned char>('&')] = 1;
  table[static_cast<unsigned char>('<')] = 2;
  table[static_cast<unsigned char>('>')] = 3;
  table[static_cast<unsigned char>('"')] = 4;
  return table;
}

constexpr std::array<unsigned char, 256> escapeTable = makeEscapeTable();

inline unsigned char entityOf(char c) { return escapeTable[static_cast<unsigned char>(c)]; }

}  // namespace

std::string escapeXml(const std::string& text) {
  std::string result;
  // Most texts hold few special characters: room for the text and a handful
  // of entities covers them without a second allocation.
  result.reserve(text.size() + text.size() / 8 + 16);

  const char* const end = text.data() + text.size();
  const char* p = text.data();
  while (p != end) {
    // Advance over a run of ordinary bytes and copy it in one go.
    const char* runStart = p;
    while (p != end && entityOf(*p) == 0) ++p;
    result.append(runStart, static_cast<std::size_t>(p - runStart));
    if (p == end) break;

    const Entity& entity = entities[entityOf(*p)];
    result.append(entity.text, entity.length);
    ++p;
  }
  return result;
}

std::string unescapeXml(const std::string& text) {
  // "&amp;" goes last: resolving it first would turn "&amp;lt;" into "<".
  std::string result = replaceAll(text, "&lt;", "<");
  result = replaceAll(result, "&gt;", ">");
  result = replaceAll(result, "&quot;", "\"");
  return replaceAll(result, "&amp;", "&");
}

}  // namespace Core
}  // namespace Orvan
