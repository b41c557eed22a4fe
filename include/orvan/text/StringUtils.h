/// @file
/// Byte-wise string helpers: replacing, trimming, splitting and case folding.
///
/// Every function treats its text as a sequence of bytes and knows nothing of
/// UTF-8; it returns a new string (or fills the container it is given).
///
/// Threads: the functions keep no state, so all may be called from any
/// thread, also at once; a container that one fills belongs to the caller.
#pragma once

#include <orvan/Export.h>

#include <list>
#include <string>
#include <vector>

namespace Orvan {
namespace Core {

/// Replaces each occurrence of `search` in `text`, scanning left to right;
/// occurrences do not overlap and inserted text is never searched again. With
/// `onlyFirst` only the first occurrence is replaced. An empty `search`
/// returns the text unchanged.
ORVAN_API std::string replaceAll(const std::string& text, const std::string& search,
                                 const std::string& replacement, bool onlyFirst = false);

/// Copy with each byte passed through the C runtime's tolower (in the C
/// locale only A to Z change; bytes from 0x80 up are left alone).
ORVAN_API std::string toLower(const std::string& text);

/// Copy with each byte passed through the C runtime's toupper.
ORVAN_API std::string toUpper(const std::string& text);

/// The text without its leading and trailing bytes that belong to
/// `characters`; the empty text if every byte belongs to the set.
ORVAN_API std::string trim(const std::string& text, const std::string& characters = " \t\r\n");

/// Cuts `text` at every byte that belongs to `delimiters` and returns the
/// non-empty pieces in order: adjacent delimiters and delimiters at either end
/// give no empty piece. An empty delimiter set gives the whole text as one
/// piece (none if the text is empty).
ORVAN_API std::vector<std::string> split(const std::string& text, const std::string& delimiters);

/// The same cut; `pieces` is cleared first.
ORVAN_API void split(const std::string& text, const std::string& delimiters,
                     std::vector<std::string>& pieces);

/// The same cut; the pieces are appended to what `pieces` already holds.
ORVAN_API void split(const std::string& text, const std::string& delimiters,
                     std::list<std::string>& pieces);

}  // namespace Core
}  // namespace Orvan
