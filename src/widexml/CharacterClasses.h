// Character classes of the wide XML parser: one table of bit flags for the
// first 256 character values, so that every scanning loop reads "advance while
// the character is in class X". Characters above 0xFF belong to no class.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace rq {
namespace detail {

enum CharacterClass : std::uint8_t {
  /// Blank, tab, line feed and carriage return.
  Space = 1,
  /// a to z, A to Z, 0 to 9 and "-_:".
  NameCharacter = 2,
  /// Where a run of plain text stops: white space, "<" and the null
  /// character, which may be the text's terminator.
  TextStop = 4,
  /// `TextStop` and "&", which starts a reference: where plain text stops
  /// when references are decoded.
  TextOrReferenceStop = 8,
};

constexpr std::array<std::uint8_t, 256> makeClassTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t flags = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
      flags |= Space | TextStop | TextOrReferenceStop;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == ':')
      flags |= NameCharacter;
    if (c == '<' || c == '\0') flags |= TextStop | TextOrReferenceStop;
    if (c == '&') flags |= TextOrReferenceStop;
    table[static_cast<std::size_t>(c)] = flags;
  }
  return table;
}

inline constexpr std::array<std::uint8_t, 256> classTable = makeClassTable();

inline bool isIn(unsigned char c, CharacterClass characterClass) {
  return (classTable[c] & characterClass) != 0;
}

inline bool isIn(wchar_t c, CharacterClass characterClass) {
  const auto value = static_cast<std::make_unsigned_t<wchar_t>>(c);
  return value < 256 && (classTable[value] & characterClass) != 0;
}

}  // namespace detail
}  // namespace rq
