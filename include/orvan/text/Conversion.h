/// @file
/// Conversions between text and integers, booleans and raw bytes.
///
/// None of these functions fails: text that does not parse gives 0 or false,
/// and hexToBytes stores whatever it decodes.
///
/// Threads: the functions keep no state and may be called from any thread,
/// also at once.
#pragma once

#include <orvan/Export.h>

#include <string>

namespace Orvan {
namespace Core {

/// Parses a 32-bit signed integer; 0 for anything that does not parse.
/// Leading blanks and zeros are skipped, so an unsigned text is decimal ("007"
/// is 7, "0x1A" is 0); after a sign the C runtime's base detection applies
/// ("-010" is -8, "-0x1A" is -26). Trailing characters, blanks included, and
/// values outside the 32-bit range give 0.
ORVAN_API int toInt(const std::string& text);

/// Decimal text: a minus sign for negative values, no leading zeros.
ORVAN_API std::string intToString(int value);

/// "True" or "False".
ORVAN_API std::string boolToString(bool value);

/// True exactly when the text is "true" in any mix of cases; blanks around
/// the word, "1", "yes" and the empty text give false.
ORVAN_API bool stringToBool(const std::string& text);

/// Two lower-case hexadecimal digits per byte, with `separator` between two
/// bytes (not after the last). A count of 0 or less gives the empty text.
ORVAN_API std::string bytesToHex(const unsigned char* bytes, int count,
                                 const std::string& separator = "");

/// Decodes pairs of hexadecimal digits into `destination` and returns how many
/// bytes it stored: at most `maximumCount`, and as many as the text holds
/// complete pairs. The pairs stand `separator.size()` bytes apart; those bytes
/// are skipped unread. The digits are not validated: case is ignored, 'g' to
/// 'z' count as 16 to 35 and any other byte as its own signed value, and the
/// low 8 bits of 16 * first + second are stored.
ORVAN_API int hexToBytes(const std::string& text, unsigned char* destination, int maximumCount,
                         const std::string& separator = "");

}  // namespace Core
}  // namespace Orvan
