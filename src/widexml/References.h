// Reading the references of XML text: the five entities that XML predefines
// ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;") and decimal and hexadecimal
// character references ("&#65;", "&#x41;"). The parser decodes them in texts
// and attribute values under `Parser::Options::decodeEntities`. No other
// entity is known: those a DOCTYPE declares are never read, and nothing
// outside the text is ever opened.
#pragma once

#include <cstddef>
#include <type_traits>

#include "widexml/CharacterClasses.h"

namespace rq {
namespace detail {

/// Whether XML allows the character in a document (its Char production): tab,
/// line feed, carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD and
/// U+10000 to U+10FFFF. Surrogates and U+FFFE, U+FFFF are no characters.
constexpr bool isXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

enum class ReferenceOutcome {
  Decoded,
  /// "&" not followed by a name and ";".
  MalformedEntity,
  /// "&#" not followed by digits (hexadecimal after "&#x") and ";".
  MalformedCharacter,
  /// A well-formed character reference to a value that `isXmlCharacter`
  /// rejects, or beyond U+10FFFF.
  NotAllowed,
  /// A well-formed entity reference to an entity that is not predefined.
  UnknownEntity,
};

template <class Char>
struct Reference {
  ReferenceOutcome outcome;
  /// The character the reference stands for, once decoded.
  char32_t character;
  /// Behind the ";" when the reference is well-formed (decoded or not); where
  /// reading stopped when it is malformed: at `limit` when the text or value
  /// ended before the reference did.
  const Char* next;
};

/// The digit's value in the base (10 or 16), or -1.
inline int digitValue(char32_t c, bool hexadecimal) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (!hexadecimal) return -1;
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

/// Characters of an entity name: those of the parser's names, "." and every
/// character beyond ASCII, so that an entity that a DOCTYPE declares under
/// such a name is reported as unknown rather than as malformed.
template <class Char>
bool isEntityNameCharacter(Char c) {
  const auto value = static_cast<std::make_unsigned_t<Char>>(c);
  return value >= 0x80 || c == Char('.') || isIn(c, NameCharacter);
}

/// The code of a character of the text: bytes loaded without decoding stand
/// for the character of the same value, and wchar_t is signed on Linux.
template <class Char>
char32_t codeOf(Char c) {
  return static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

/// Reads the reference that starts with the "&" at `at` and must end before
/// `limit` (the end of the text, or the quote that closes a value).
template <class Char>
Reference<Char> readReference(const Char* at, const Char* limit) {
  const Char* q = at + 1;
  if (q != limit && *q == Char('#')) {
    ++q;
    const bool hexadecimal = q != limit && *q == Char('x');
    if (hexadecimal) ++q;
    const Char* const digits = q;
    const char32_t base = hexadecimal ? 16 : 10;
    char32_t value = 0;
    bool tooLarge = false;
    for (int digit; q != limit && (digit = digitValue(codeOf(*q), hexadecimal)) >= 0; ++q) {
      // Past U+10FFFF no character can follow; the digits are still read.
      if (tooLarge) continue;
      value = value * base + static_cast<char32_t>(digit);
      tooLarge = value > 0x10FFFF;
    }
    if (q == limit || q == digits || *q != Char(';'))
      return {ReferenceOutcome::MalformedCharacter, 0, q};
    if (tooLarge || !isXmlCharacter(value)) return {ReferenceOutcome::NotAllowed, 0, q + 1};
    return {ReferenceOutcome::Decoded, value, q + 1};
  }
  const Char* const name = q;
  while (q != limit && isEntityNameCharacter(*q)) ++q;
  if (q == limit || q == name || *q != Char(';')) return {ReferenceOutcome::MalformedEntity, 0, q};
  static constexpr struct {
    const char* name;
    std::size_t length;
    char32_t character;
  } predefined[] = {
      {"amp", 3, '&'}, {"lt", 2, '<'}, {"gt", 2, '>'}, {"quot", 4, '"'}, {"apos", 4, '\''},
  };
  const auto length = static_cast<std::size_t>(q - name);
  for (const auto& entity : predefined) {
    if (entity.length != length) continue;
    std::size_t i = 0;
    while (i < length && codeOf(name[i]) == static_cast<unsigned char>(entity.name[i])) ++i;
    if (i == length) return {ReferenceOutcome::Decoded, entity.character, q + 1};
  }
  return {ReferenceOutcome::UnknownEntity, 0, q + 1};
}

}  // namespace detail
}  // namespace rq
