/*
 * Formats printf-style text in memory and passes the finished bytes to write in a single call; the
 * variadic form only wraps its arguments for the list form.
 */
#include <orvan/IO/Writer.h>

#include <cstdio>
#include <vector>

namespace Orvan {
namespace Core {

IWriter::~IWriter() = default;

bool IWriter::isLittleEndian() const { return true; }

std::uint32_t IWriter::writeFormatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::uint32_t result = writeFormattedList(format, arguments);
  va_end(arguments);
  return result;
}

std::uint32_t IWriter::writeFormattedList(const char* format, va_list arguments) {
  // The list can be walked only once: the measuring pass walks a copy.
  va_list measuring;
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  if (length < 0) return static_cast<std::uint32_t>(-1);

  // The extra byte holds the terminator vsnprintf adds, which is not written: "abc" needs 4 bytes
  // and writes 3.
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  return write(buffer.data(), static_cast<std::uint32_t>(length));
}

}  // namespace Core
}  // namespace Orvan
