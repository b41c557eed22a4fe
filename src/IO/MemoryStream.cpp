/*
 * Keeps a byte queue in one vector: writes append, while reads advance a separate position and
 * leave the bytes stored until clear(). The position must not pass the vector's size, or the
 * subtractions below would wrap.
 */
#include <orvan/IO/MemoryStream.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace Orvan {
namespace Core {

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(std::vector<std::uint8_t> initial) : bytes(std::move(initial)) {}

MemoryStream::~MemoryStream() = default;

std::uint32_t MemoryStream::read(void* data, std::uint32_t size) {
  // With 10 bytes stored and 7 already read, a request for 5 copies 3.
  const std::size_t count = std::min<std::size_t>(size, bytes.size() - readPosition);
  if (count != 0) std::memcpy(data, bytes.data() + readPosition, count);
  readPosition += count;
  return static_cast<std::uint32_t>(count);
}

bool MemoryStream::eof() { return readPosition >= bytes.size(); }

bool MemoryStream::hasBufferedInput() const { return readPosition < bytes.size(); }

std::uint32_t MemoryStream::getBufferedInputSize() const {
  return static_cast<std::uint32_t>(std::min<std::size_t>(
      bytes.size() - readPosition, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t MemoryStream::write(const void* data, std::uint32_t size) {
  // Returns before using data, which may then be null.
  if (size == 0) return 0;
  const std::uint8_t* first = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), first, first + size);
  return size;
}

void MemoryStream::clear() {
  // Emptying the vector alone would leave the position beyond its size.
  bytes.clear();
  readPosition = 0;
}

}  // namespace Core
}  // namespace Orvan
