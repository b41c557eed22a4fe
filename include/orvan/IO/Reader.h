/// @file
/// The byte-stream input interface.
///
/// IReader is what every source of bytes offers: files, sockets and the binary
/// serializer implement it.
///
/// Threads: a reader belongs to one thread at a time; the interface itself
/// keeps no lock.
#pragma once

#include <orvan/Export.h>

#include <cstdint>

namespace Orvan {
namespace Core {

/// The interface of byte sources.
class ORVAN_API IReader {
 public:
  /// A little-endian reader.
  IReader() = default;
  /// Copies the byte order; a derived class decides whether it copies.
  IReader(const IReader&) = default;
  /// Copies the byte order.
  IReader& operator=(const IReader&) = default;
  /// Runs the derived destructors.
  virtual ~IReader();

  /// Reads up to `size` bytes into `data`; returns how many were read (fewer
  /// than asked at the end of the stream).
  virtual std::uint32_t read(void* data, std::uint32_t size) = 0;

  /// Whether the end of the stream has been reached.
  virtual bool eof() = 0;

  /// Whether the binary data carried by this stream is little-endian (always
  /// true for the library's streams).
  virtual bool isLittleEndian() const;

  /// Whether the stream holds input already received that a read can return
  /// without waiting. The base answer is false: nothing is known to be waiting.
  virtual bool hasBufferedInput() const;

  /// How many bytes `hasBufferedInput` refers to; the base answer is 0.
  virtual std::uint32_t getBufferedInputSize() const;

 private:
  bool littleEndian = true;
};

}  // namespace Core
}  // namespace Orvan
