/// @file
/// The binary serializer.
///
/// Serializer turns chars, bools, 32-bit integers and strings into a fixed
/// byte layout over another stream, and back. Values follow each other with no
/// tags or padding, so the reader must know the sequence of types:
///
/// - char, bool: 1 byte (a bool is written as 0 or 1; any non-zero byte reads
///   as true);
/// - int32_t, uint32_t: 4 bytes in the wrapped stream's byte order
///   (little-endian for every stream of the library);
/// - string: its length as a uint32_t, then its bytes unchanged (embedded zero
///   bytes included, no terminator).
///
/// The serializer is itself an IReadWriter that forwards to the wrapped stream,
/// which it never owns, closes or destroys. Every failure, including a short
/// count from the wrapped stream, is an ExceptionCore; bytes moved before the
/// failure stay moved. Errors of the wrapped stream itself pass through.
///
/// Threads: a serializer keeps no lock: one thread at a time uses it, like the
/// stream it wraps.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/ReadWriter.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

/// Values in a fixed binary layout over a stream that it does not own.
class ORVAN_API Serializer : public IReadWriter {
 public:
  /// Reads from and writes to `stream`, which may be null: a serializer over
  /// nothing fails every read with "no reader defined" and every write with
  /// "no writer defined".
  explicit Serializer(IReadWriter* stream);
  /// Leaves the wrapped stream alive and open.
  ~Serializer() override;

  /// Forwards to the wrapped stream and returns its count.
  std::uint32_t read(void* data, std::uint32_t size) override;
  /// The wrapped stream's end-of-stream state; without one, fails as `read`.
  bool eof() override;
  /// The wrapped stream's answer; false without one.
  bool hasBufferedInput() const override;
  /// The wrapped stream's answer; 0 without one.
  std::uint32_t getBufferedInputSize() const override;

  /// Returns 0 for a size of 0 without calling the wrapped stream; otherwise
  /// forwards to it and returns its count.
  std::uint32_t write(const void* data, std::uint32_t size) override;

  /// Writes the char as one byte.
  Serializer& operator<<(char value);
  /// Writes four bytes in the stream's byte order.
  Serializer& operator<<(std::int32_t value);
  /// Writes four bytes in the stream's byte order.
  Serializer& operator<<(std::uint32_t value);
  /// Fails with "unable to write the string", writing nothing, for a string of
  /// 4 GiB or more: its length does not fit the 32-bit length field.
  Serializer& operator<<(const std::string& value);
  /// Writes one byte, 1 for true and 0 for false.
  Serializer& operator<<(bool value);
  /// A string literal would otherwise convert to bool and be written as one
  /// byte; pass a std::string.
  Serializer& operator<<(const char* value) = delete;

  /// Reads one byte.
  Serializer& operator>>(char& value);
  /// Reads four bytes in the stream's byte order.
  Serializer& operator>>(std::int32_t& value);
  /// Reads four bytes in the stream's byte order.
  Serializer& operator>>(std::uint32_t& value);
  /// Reads the content in bounded pieces, so a length that the stream does not
  /// back with bytes fails without reserving that length first. After a
  /// failure the target holds the bytes read so far.
  Serializer& operator>>(std::string& value);
  /// Reads one byte: any byte but 0 is true.
  Serializer& operator>>(bool& value);

 protected:
  /// Writes `size` bytes from `data` in the string layout; `operator<<` for
  /// strings goes through it.
  void writeString(const char* data, std::size_t size);

 private:
  IReader* reader;
  IWriter* writer;
};

}  // namespace Core
}  // namespace Orvan
