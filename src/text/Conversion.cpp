#include <orvan/text/Conversion.h>

#include <orvan/text/StringUtils.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvan {
namespace Core {

namespace {

// The value of one character of a hexadecimal pair, read without validation:
// letters run on past 'f' up to 'z' (35), anything else is its own code as a
// signed byte.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return static_cast<signed char>(c);
}

}  // namespace

int toInt(const std::string& text) {
  const char* begin = text.c_str();
  const char* const end = begin + text.size();

  // Dropping leading zeros before strtol's base detection keeps "007" decimal
  // instead of octal; after a sign the detection applies as usual.
  while (begin != end && (*begin == ' ' || *begin == '0')) ++begin;

  errno = 0;
  char* stop = nullptr;
  const long long value = std::strtol(begin, &stop, 0);
  if (errno == ERANGE) return 0;
  // long is 64 bits wide on LP64 systems, where strtol accepts values that an
  // int cannot hold: check the 32-bit range here rather than trust ERANGE.
  if (value < INT_MIN || value > INT_MAX) return 0;
  // Anything left over, a trailing blank or an embedded NUL included, makes
  // the whole text invalid.
  if (stop != end) return 0;
  return static_cast<int>(value);
}

std::string intToString(int value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string boolToString(bool value) { return value ? "True" : "False"; }

bool stringToBool(const std::string& text) { return toUpper(text) == "TRUE"; }

std::string bytesToHex(const unsigned char* bytes, int count, const std::string& separator) {
  static const char digits[] = "0123456789abcdef";
  if (count <= 0) return std::string();

  // The length is known up front: size the text once and write the digits in
  // place rather than growing it by one character (and one separator) a time.
  const std::size_t n = static_cast<std::size_t>(count);
  const std::size_t gap = separator.size();
  std::string result(2 * n + (n - 1) * gap, '\0');
  char* out = &result[0];
  for (std::size_t i = 0; i < n; ++i) {
    if (i != 0 && gap != 0) {
      std::memcpy(out, separator.data(), gap);
      out += gap;
    }
    *out++ = digits[bytes[i] >> 4];
    *out++ = digits[bytes[i] & 0x0F];
  }
  return result;
}

int hexToBytes(const std::string& text, unsigned char* destination, int maximumCount,
               const std::string& separator) {
  const std::string lower = toLower(text);
  const std::size_t stride = separator.size() + 2;
  int stored = 0;
  for (std::size_t position = 0; stored < maximumCount && position + 2 <= lower.size();
       position += stride) {
    const int value = 16 * hexDigitValue(lower[position]) + hexDigitValue(lower[position + 1]);
    destination[stored++] = static_cast<unsigned char>(value);  // keeps the low 8 bits
  }
  return stored;
}

}  // namespace Core
}  // namespace Orvan
