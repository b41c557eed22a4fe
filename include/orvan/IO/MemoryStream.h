/// @file
/// A byte stream held in memory.
///
/// MemoryStream keeps a growable buffer of bytes and a read position: `write`
/// appends at the end of the buffer, `read` consumes from the read position,
/// and `eof` is true once the read position has reached the end. Bytes that
/// were read stay in the buffer, so `getBytes` always shows everything written.
/// It is the in-memory counterpart of a file or socket for the binary
/// serializer and for tests.
///
/// Threads: a memory stream belongs to one thread at a time.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/ReadWriter.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvan {
namespace Core {

/// Bytes in memory as a stream: written at the end, read from a position.
class ORVAN_API MemoryStream : public IReadWriter {
 public:
  /// An empty stream.
  MemoryStream();
  /// A stream whose buffer starts with `bytes`, read position at the start.
  explicit MemoryStream(std::vector<std::uint8_t> bytes);
  /// Frees the buffer.
  ~MemoryStream() override;

  /// Copies up to `size` unread bytes into `data` and moves the read position
  /// past them; returns how many were copied (0 at the end).
  std::uint32_t read(void* data, std::uint32_t size) override;

  /// Whether every byte of the buffer has been read.
  bool eof() override;

  /// True while unread bytes remain: a read returns them without waiting.
  bool hasBufferedInput() const override;

  /// The number of unread bytes, capped at 0xFFFFFFFF.
  std::uint32_t getBufferedInputSize() const override;

  /// Appends `size` bytes from `data` to the buffer; returns `size`.
  std::uint32_t write(const void* data, std::uint32_t size) override;

  /// Every byte written or given at construction, read or not.
  const std::vector<std::uint8_t>& getBytes() const { return bytes; }

  /// The offset of the next byte that `read` returns.
  std::size_t getReadPosition() const { return readPosition; }

  /// Moves the read position back to the start; the bytes stay.
  void rewind() { readPosition = 0; }

  /// Empties the buffer and moves the read position to the start. The memory
  /// already reserved is kept for the next writes.
  void clear();

 private:
  std::vector<std::uint8_t> bytes;
  std::size_t readPosition = 0;
};

}  // namespace Core
}  // namespace Orvan
