/// @file
/// A file on disk, read and written through the C runtime's buffered streams.
///
/// Construct it with a path, open it (`openFile`) in one FileStreamMode, read or
/// write, and close it (or let the destructor close it). A closed file may be
/// opened again in any mode. Files are opened in binary mode: line ends pass
/// unchanged. Failures are ExceptionFile; short reads and writes are not
/// failures, the counts tell.
///
/// Threads: one thread at a time may use a RegularFile; different files may
/// be used by different threads at once, also to read lines: `getLine` reads
/// through a buffer of the calling thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/File.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace Orvan {
namespace Core {

class XmlWriter;

/// A file on disk through a C stream, opened in binary mode.
class ORVAN_API RegularFile : public File {
 public:
  /// Stores `path`; opens nothing.
  explicit RegularFile(const std::string& path);
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  /// Closes the file; a failure to close is logged with Log::error, never
  /// thrown.
  ~RegularFile() override;

  /// Needs a file opened for reading.
  std::uint32_t read(void* data, std::uint32_t size) override;
  /// Whether the end-of-file indicator is set. Needs an open file.
  bool eof() override;

  using File::openFile;
  /// Opens `path` (UTF-8) in `mode`, first closing a stream that is still open.
  /// Throws "Unknown file stream mode" for a mode outside the enumeration
  /// (nothing changes) and "Invalid file path '%s'" when the file cannot be
  /// opened (the file is then closed).
  void openFile(const std::string& path, FileStreamMode mode) override;

  /// Closes the stream, writing what is still buffered, and returns 0; closing
  /// a closed file does nothing else. When output was lost (the buffer could
  /// not be written, now or at an earlier flush) the file is closed all the
  /// same and ExceptionFile "Error while closing file '%s'" is thrown with the
  /// path that was opened.
  int close() override;
  bool isRegularFile() const override;
  bool isOpen() const override;

  /// Needs a file opened for reading. A line is read in pieces of at most 1023
  /// bytes and returned whole; it ends at `"\n"` or `"\r\n"` (a `"\r"` followed by
  /// anything else stays in the line) or at the end of the file. NUL bytes are
  /// kept.
  int getLine(std::string& line, bool trim) override;

  /// Each of these three needs an open file.
  std::int32_t tell() override;
  int seek(std::int32_t offset, int origin) override;
  int flush() override;

  /// Needs a file opened for writing or appending.
  std::uint32_t write(const void* data, std::uint32_t size) override;

  /// Prints straight into the stream; returns the count of bytes written, or
  /// 0xFFFFFFFF (-1) on error. Needs an open file.
  std::uint32_t writeFormatted(const char* format, ...) override ORVAN_PRINTF(2, 3);
  std::uint32_t writeFormattedList(const char* format, va_list arguments) override
      ORVAN_PRINTF(2, 0);

 private:
  // The XML writer hands this class whole rendered tags with `write` in place
  // of a formatted write per piece, which is the same only while the stream is
  // open for writing; it asks here.
  friend class XmlWriter;
  /// Whether a stream is open in FileStreamMode::Write or FileStreamMode::Append.
  bool isOpenForWriting() const { return stream && mode != FileStreamMode::Read; }

  /// Throws "File is not oppened" on behalf of `function` when no stream is open.
  void requireOpen(const char* function) const;

  FileStreamMode mode = FileStreamMode::Read;  // only meaningful while open
  std::FILE* stream = nullptr;
  /// The path that the open stream was opened with, for the closing error.
  std::string openPath;
  /// The buffer that a stream opened for reading uses instead of the C
  /// runtime's smaller one; null otherwise. Released after the stream is closed.
  std::unique_ptr<char[]> readBuffer;
};

}  // namespace Core
}  // namespace Orvan
