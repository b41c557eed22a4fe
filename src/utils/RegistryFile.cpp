#include "utils/RegistryFile.h"

#include <cstddef>

#include "text/Utf8Encode.h"

namespace Orvan {
namespace Core {
namespace Portable {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(const std::string& a, std::size_t offset, std::size_t length,
                        const std::string& b) {
  if (length != b.size()) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (lowerAscii(a[offset + i]) != lowerAscii(b[i])) return false;
  return true;
}

/// Reads a quoted text starting at `line[position]` (the opening quote), with
/// the escapes \\ and \"; on success `position` is just after the closing quote.
bool readQuoted(const std::string& line, std::size_t& position, std::string& text) {
  if (position >= line.size() || line[position] != '"') return false;
  text.clear();
  for (std::size_t i = position + 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      position = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) ++i;
    text += line[i];
  }
  return false;  // no closing quote
}

bool startsWith(const std::string& text, std::size_t position, const char* prefix) {
  return text.compare(position, std::char_traits<char>::length(prefix), prefix) == 0;
}

enum class ValueKind { invalid, string, other, removed };

/// Parses "Name"=data or @=data into the value's name, kind and text.
ValueKind parseValueLine(const std::string& line, std::string& name, std::string& text) {
  std::size_t position = 0;
  if (!line.empty() && line[0] == '@') {
    name.clear();
    position = 1;
  } else if (!readQuoted(line, position, name)) {
    return ValueKind::invalid;
  }
  if (position >= line.size() || line[position] != '=') return ValueKind::invalid;
  ++position;
  if (position < line.size() && line[position] == '"') {
    if (!readQuoted(line, position, text) || position != line.size()) return ValueKind::invalid;
    return ValueKind::string;
  }
  if (line.compare(position, std::string::npos, "-") == 0) return ValueKind::removed;
  // hex(1) is a string in hex form too, but export files write strings quoted:
  // every hex form counts as another type.
  if (startsWith(line, position, "dword:") || startsWith(line, position, "hex:") ||
      startsWith(line, position, "hex("))
    return ValueKind::other;
  return ValueKind::invalid;
}

/// UTF-8 of the UTF-16LE units in `bytes` from `offset` on.
std::string utf16LittleEndianToUtf8(const std::string& bytes, std::size_t offset) {
  const auto unitAt = [&bytes, offset](std::size_t i) {
    const std::size_t at = offset + 2 * i;
    return static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  std::string text;
  const std::size_t units = (bytes.size() - offset) / 2;
  text.reserve(units);
  appendUtf16AsUtf8(text, units, unitAt);
  return text;
}

}  // namespace

std::string registryFileText(const std::string& bytes) {
  if (startsWith(bytes, 0, "\xFF\xFE")) return utf16LittleEndianToUtf8(bytes, 2);
  if (startsWith(bytes, 0, "\xEF\xBB\xBF")) return bytes.substr(3);
  return bytes;
}

RegistryFileLookup findRegistryFileValue(std::istream& text, const std::string& keyPath,
                                         const std::string& valueName, std::string& value) {
  bool keyFound = false;
  bool inKey = false;
  RegistryFileLookup result = RegistryFileLookup::valueMissing;
  std::string line, name, data;
  while (std::getline(text, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
      line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      inKey = false;
      // "[-...]" removes a key: its lines name nothing that exists.
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') continue;
      const std::size_t length = line.size() - 2;
      if (equalsIgnoringCase(line, 1, length, keyPath)) {
        keyFound = inKey = true;
      } else if (length > keyPath.size() && line[1 + keyPath.size()] == '\\' &&
                 equalsIgnoringCase(line, 1, keyPath.size(), keyPath)) {
        keyFound = true;  // a subkey's section: the key exists, its values are elsewhere
      }
      continue;
    }
    if (!inKey) continue;
    const ValueKind kind = parseValueLine(line, name, data);
    if (kind == ValueKind::invalid || !equalsIgnoringCase(name, 0, name.size(), valueName))
      continue;
    switch (kind) {
      case ValueKind::string:
        result = RegistryFileLookup::found;
        value = data;
        break;
      case ValueKind::other:
        result = RegistryFileLookup::notString;
        break;
      default:
        result = RegistryFileLookup::valueMissing;
        break;
    }
  }
  return keyFound ? result : RegistryFileLookup::keyMissing;
}

}  // namespace Portable
}  // namespace Core
}  // namespace Orvan
