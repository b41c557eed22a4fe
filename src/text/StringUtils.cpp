/*
 * Builds new strings and lists of pieces from byte strings, leaving the input text unchanged. The
 * split overloads share one cutting loop, forEachPiece, and differ in how they treat their target:
 * the vector is emptied first, the list keeps its elements and grows at the end.
 */
#include <orvan/text/StringUtils.h>

#include <cctype>
#include <cstddef>
#include <utility>

namespace Orvan {
namespace Core {

namespace {

// Calls `emit` with each non-empty piece of `text` cut at the delimiters.
template <typename Emit>
void forEachPiece(const std::string& text, const std::string& delimiters, Emit emit) {
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t delimiter = text.find_first_of(delimiters, position);
    // With no delimiter left, the rest of the text is the last piece; empty `delimiters` thus give
    // the whole text.
    if (delimiter == std::string::npos) delimiter = text.size();
    if (delimiter > position) emit(text.substr(position, delimiter - position));
    // For "a,,b" cut at ",", position goes 0, 2, 3, 5: the empty piece at 2 is skipped, and 5 ends
    // the loop.
    position = delimiter + 1;
  }
}

}  // namespace

std::string replaceAll(const std::string& text, const std::string& search,
                       const std::string& replacement, bool onlyFirst) {
  // An empty search text matches without advancing `position`, so the loop would never end.
  if (search.empty()) return text;

  std::string result;
  std::size_t position = 0;
  for (;;) {
    const std::size_t found = text.find(search, position);
    if (found == std::string::npos) break;
    result.append(text, position, found - position);
    result.append(replacement);
    // Continues in `text`, not `result`, so replacements are not searched again: "a" to "aa" turns
    // "aa" into "aaaa".
    position = found + search.size();
    if (onlyFirst) break;
  }
  result.append(text, position, std::string::npos);
  return result;
}

// tolower and toupper take an int that must be representable as unsigned char
// (or EOF); a plain char from 0x80 up is negative on most targets, hence the
// cast before the call.
std::string toLower(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

std::string toUpper(const std::string& text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

std::string trim(const std::string& text, const std::string& characters) {
  const std::size_t first = text.find_first_not_of(characters);
  // Without this return, substr would throw for a start of npos.
  if (first == std::string::npos) return std::string();
  const std::size_t last = text.find_last_not_of(characters);
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> pieces;
  split(text, delimiters, pieces);
  return pieces;
}

void split(const std::string& text, const std::string& delimiters,
           std::vector<std::string>& pieces) {
  // Neither `text` nor `delimiters` may be an element of `pieces`, which is destroyed here before
  // they are read.
  pieces.clear();
  forEachPiece(text, delimiters,
               [&pieces](std::string piece) { pieces.push_back(std::move(piece)); });
}

void split(const std::string& text, const std::string& delimiters, std::list<std::string>& pieces) {
  forEachPiece(text, delimiters,
               [&pieces](std::string piece) { pieces.push_back(std::move(piece)); });
}

}  // namespace Core
}  // namespace Orvan
