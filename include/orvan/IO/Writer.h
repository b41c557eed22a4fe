/// @file
/// The byte-stream output interface.
///
/// IWriter is what every sink of bytes offers: files, sockets, the binary
/// serializer, and the XML writer's target.
///
/// Threads: a writer belongs to one thread at a time; the interface itself
/// keeps no lock.
#pragma once

#include <orvan/Export.h>

#include <cstdarg>
#include <cstdint>

namespace Orvan {
namespace Core {

/// The interface of byte sinks.
class ORVAN_API IWriter {
 public:
  /// A writer without state.
  IWriter() = default;
  /// Copies nothing: the base has no state; a derived class decides whether it
  /// copies.
  IWriter(const IWriter&) = default;
  /// Copies nothing.
  IWriter& operator=(const IWriter&) = default;
  /// Runs the derived destructors.
  virtual ~IWriter();

  /// Writes `size` bytes from `data`; returns how many were written.
  virtual std::uint32_t write(const void* data, std::uint32_t size) = 0;

  /// The byte order in which binary data is written to this stream: always
  /// little-endian.
  virtual bool isLittleEndian() const;

  /// Formats printf-style and writes the text (without a terminating zero).
  /// The base version measures the text, formats it into one buffer of that
  /// size and hands it to a single `write`; it returns what `write` returns, or
  /// 0xFFFFFFFF (-1) when the format cannot be rendered, writing nothing.
  virtual std::uint32_t writeFormatted(const char* format, ...) ORVAN_PRINTF(2, 3);

  /// `writeFormatted` with an argument list; `arguments` is consumed.
  virtual std::uint32_t writeFormattedList(const char* format, va_list arguments)
      ORVAN_PRINTF(2, 0);
};

}  // namespace Core
}  // namespace Orvan
