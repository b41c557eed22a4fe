#include <orvan/text/XmlEscape.h>

#include <orvan/text/StringUtils.h>

#include "text/XmlEscapeInto.h"

#include <array>
#include <cstddef>
#include <cstring>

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

// `escapeTable` with one more mark, on the NUL that ends a C string, so that
// a single lookup per byte finds both the bytes to replace and the end.
constexpr unsigned char endOfString = 5;

constexpr std::array<unsigned char, 256> makeStringTable() {
  std::array<unsigned char, 256> table = makeEscapeTable();
  table[0] = endOfString;
  return table;
}

constexpr std::array<unsigned char, 256> stringTable = makeStringTable();

inline unsigned char stringTableEntry(char c) { return stringTable[static_cast<unsigned char>(c)]; }

}  // namespace

void appendEscapedXml(std::string& out, const char* text, std::size_t length) {
  const char* const end = text + length;
  const char* p = text;
  while (p != end) {
    // Advance over a run of ordinary bytes and copy it in one go.
    const char* runStart = p;
    while (p != end && entityOf(*p) == 0) ++p;
    out.append(runStart, static_cast<std::size_t>(p - runStart));
    if (p == end) break;

    const Entity& entity = entities[entityOf(*p)];
    out.append(entity.text, entity.length);
    ++p;
  }
}

char* copyEscapedXmlString(char* out, const char* text) {
  for (;;) {
    const char* runStart = text;
    while (stringTableEntry(*text) == 0) ++text;
    const std::size_t run = static_cast<std::size_t>(text - runStart);
    std::memcpy(out, runStart, run);
    out += run;
    const unsigned char entry = stringTableEntry(*text);
    if (entry == endOfString) return out;

    const Entity& entity = entities[entry];
    std::memcpy(out, entity.text, entity.length);
    out += entity.length;
    ++text;
  }
}

bool needsXmlEscaping(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (entityOf(text[i]) != 0) return true;
  return false;
}

std::string escapeXml(const std::string& text) {
  std::string result;
  // Most texts hold few special characters: room for the text and a handful
  // of entities covers them without a second allocation.
  result.reserve(text.size() + text.size() / 8 + 16);
  appendEscapedXml(result, text.data(), text.size());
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
