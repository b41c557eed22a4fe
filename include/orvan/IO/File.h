/// @file
/// The abstract file stream.
///
/// File keeps the path it was built with and declares the operations of a file
/// stream; every one of them that a concrete file must provide fails here with
/// ExceptionFile "invalid operation". RegularFile is the concrete file on disk.
///
/// Threads: a file belongs to one thread at a time.
#pragma once

#include <orvan/Export.h>
#include <orvan/IO/FileStreamMode.h>
#include <orvan/IO/ReadWriter.h>

#include <cstdint>
#include <string>

namespace Orvan {
namespace Core {

/// A file stream by path: the operations that a concrete file provides.
class ORVAN_API File : public IReadWriter {
 public:
  /// Stores `path` (UTF-8); opens nothing.
  explicit File(const std::string& path);
  /// Closes nothing: a concrete file closes its own stream.
  ~File() override;

  std::uint32_t read(void* data, std::uint32_t size) override;
  bool eof() override;

  /// Called after every successful open. Does nothing here.
  virtual void onOpen();
  /// Called at the start of every `close`. Does nothing here.
  virtual void onClose();

  /// Opens `path` in `mode`; the stored path stays as it is.
  virtual void openFile(const std::string& path, FileStreamMode mode);
  /// Opens the stored path in `mode`, through the `openFile` above.
  virtual void openFile(FileStreamMode mode);

  /// Closes the stream. Returns 0 on success and when nothing was open; a file
  /// whose buffered output is lost while closing throws (RegularFile:
  /// ExceptionFile "Error while closing file '%s'").
  virtual int close();

  /// Whether this file is an ordinary file on disk.
  virtual bool isRegularFile() const = 0;

  /// Whether a stream is open.
  virtual bool isOpen() const = 0;

  /// Reads one text line into `line` (without its line end); with `trim`, also
  /// without leading and trailing blanks, tabs, `"\r"` and `"\n"`. Returns the
  /// length of `line`, or -1 when the end of the file came before any byte.
  virtual int getLine(std::string& line, bool trim);

  /// The current position, -1 on error or when it does not fit 32 bits.
  virtual std::int32_t tell();

  /// Moves the position by `offset` from the start (`origin` 0), the current
  /// position (1) or the end (2); returns 0 on success.
  virtual int seek(std::int32_t offset, int origin);

  /// Writes buffered output to the file; returns 0 on success.
  virtual int flush();

  std::uint32_t write(const void* data, std::uint32_t size) override;

  /// The path given at construction.
  const std::string& getPath() const { return path; }

 protected:
  /// The path given at construction (UTF-8).
  std::string path;
};

}  // namespace Core
}  // namespace Orvan
