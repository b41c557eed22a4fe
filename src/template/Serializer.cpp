#include <orvan/template/Serializer.h>

#include <orvan/diagnostics/Exception.h>

#include "thread/ForcedUnwind.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Orvan {
namespace Core {

namespace {

/// The largest piece of a string's content asked of the stream in one read.
/// A declared length is only a claim of the stream's: the target grows by at
/// most this much beyond the bytes that actually arrived. Strings up to this
/// size, nearly all of them, still arrive in a single read; smaller pieces made
/// large strings markedly slower to read.
constexpr std::uint32_t stringReadPiece = 1024 * 1024;

bool hostIsLittleEndian() {
  const std::uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

void reverseWord(unsigned char (&bytes)[4]) {
  std::swap(bytes[0], bytes[3]);
  std::swap(bytes[1], bytes[2]);
}

}  // namespace

Serializer::Serializer(IReadWriter* stream) : reader(stream), writer(stream) {}

Serializer::~Serializer() = default;

std::uint32_t Serializer::read(void* data, std::uint32_t size) {
  if (!reader) ORVAN_THROW(ExceptionCore, "no reader defined", "Orvan::Core::Serializer::read");
  return reader->read(data, size);
}

bool Serializer::eof() {
  if (!reader) ORVAN_THROW(ExceptionCore, "no reader defined", "Orvan::Core::Serializer::eof");
  return reader->eof();
}

bool Serializer::hasBufferedInput() const { return reader && reader->hasBufferedInput(); }

std::uint32_t Serializer::getBufferedInputSize() const {
  return reader ? reader->getBufferedInputSize() : 0;
}

std::uint32_t Serializer::write(const void* data, std::uint32_t size) {
  if (size == 0) return 0;
  if (!writer) ORVAN_THROW(ExceptionCore, "no writer defined", "Orvan::Core::Serializer::write");
  return writer->write(data, size);
}

Serializer& Serializer::operator<<(char value) {
  if (write(&value, 1) != 1)
    ORVAN_THROW(ExceptionCore, "unable to write a char", "Orvan::Core::Serializer::operator <<");
  return *this;
}

Serializer& Serializer::operator<<(bool value) {
  const unsigned char byte = value ? 1 : 0;
  if (write(&byte, 1) != 1)
    ORVAN_THROW(ExceptionCore, "unable to write the bool", "Orvan::Core::Serializer::operator <<");
  return *this;
}

Serializer& Serializer::operator<<(std::int32_t value) {
  // The byte order is the writer's, so a missing writer is reported first.
  if (!writer) ORVAN_THROW(ExceptionCore, "no writer defined", "Orvan::Core::Serializer::write");
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  if (writer->isLittleEndian() != hostIsLittleEndian()) reverseWord(bytes);
  if (write(bytes, 4) != 4)
    ORVAN_THROW(ExceptionCore, "unable to write a 32 bits integer",
                "Orvan::Core::Serializer::operator <<");
  return *this;
}

Serializer& Serializer::operator<<(std::uint32_t value) {
  if (!writer) ORVAN_THROW(ExceptionCore, "no writer defined", "Orvan::Core::Serializer::write");
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  if (writer->isLittleEndian() != hostIsLittleEndian()) reverseWord(bytes);
  if (write(bytes, 4) != 4)
    ORVAN_THROW(ExceptionCore, "unable to write an unsigned 32 bits integer",
                "Orvan::Core::Serializer::operator <<");
  return *this;
}

Serializer& Serializer::operator<<(const std::string& value) {
  writeString(value.data(), value.size());
  return *this;
}

void Serializer::writeString(const char* data, std::size_t size) {
  // A length that does not fit the field would be written wrapped and the
  // reader would take the rest of the content for the values that follow.
  if (size > std::numeric_limits<std::uint32_t>::max())
    ORVAN_THROW(ExceptionCore, "unable to write the string",
                "Orvan::Core::Serializer::operator <<");
  const std::uint32_t length = static_cast<std::uint32_t>(size);
  *this << length;
  if (write(data, length) != length)
    ORVAN_THROW(ExceptionCore, "unable to write the string",
                "Orvan::Core::Serializer::operator <<");
}

Serializer& Serializer::operator>>(char& value) {
  if (read(&value, 1) != 1)
    ORVAN_THROW(ExceptionCore, "unable to read a char", "Orvan::Core::Serializer::operator >>");
  return *this;
}

Serializer& Serializer::operator>>(bool& value) {
  // Read as a byte: storing an arbitrary byte into a bool is undefined.
  unsigned char byte = 0;
  if (read(&byte, 1) != 1)
    ORVAN_THROW(ExceptionCore, "unable to read the bool", "Orvan::Core::Serializer::operator >>");
  value = byte != 0;
  return *this;
}

Serializer& Serializer::operator>>(std::int32_t& value) {
  unsigned char bytes[4];
  if (read(bytes, 4) != 4)
    ORVAN_THROW(ExceptionCore, "unable to read a 32 bits integer",
                "Orvan::Core::Serializer::operator >>");
  if (reader->isLittleEndian() != hostIsLittleEndian()) reverseWord(bytes);
  std::memcpy(&value, bytes, 4);
  return *this;
}

Serializer& Serializer::operator>>(std::uint32_t& value) {
  unsigned char bytes[4];
  if (read(bytes, 4) != 4)
    ORVAN_THROW(ExceptionCore, "unable to read an unsigned 32 bits integer",
                "Orvan::Core::Serializer::operator >>");
  if (reader->isLittleEndian() != hostIsLittleEndian()) reverseWord(bytes);
  std::memcpy(&value, bytes, 4);
  return *this;
}

Serializer& Serializer::operator>>(std::string& value) {
  std::uint32_t length = 0;
  *this >> length;
  value.clear();
  // A short string arrives in one read; a long one in pieces, the target
  // growing only as the bytes come in.
  std::size_t done = 0;
  while (done < length) {
    const std::uint32_t piece =
        std::min(static_cast<std::uint32_t>(length - done), stringReadPiece);
    value.resize(done + piece);
    std::uint32_t got = 0;
    try {
      got = read(&value[done], piece);
    } catch (...) {
      ORVAN_RETHROW_FORCED_UNWIND();
      // A stream that throws (a closed connection) tells no count: keep only
      // the pieces read whole, never the zeros of the piece it did not fill.
      value.resize(done);
      throw;
    }
    if (got != piece) {
      value.resize(done + std::min(got, piece));
      ORVAN_THROW(ExceptionCore, "unable to read the string",
                  "Orvan::Core::Serializer::operator >>");
    }
    done += piece;
  }
  return *this;
}

}  // namespace Core
}  // namespace Orvan
