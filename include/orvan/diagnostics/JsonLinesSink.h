/// @file
/// A log sink that appends one JSON object per line of the log to a file.
///
/// ```cpp
/// core->addSink(new JsonLinesSink(core->getUserDirectory() + "/log.jsonl"), 0x4F);
/// ```
///
/// Each line of the log becomes one line of the file, its fields in this order:
///
/// ```
/// {"time":"2026-03-03T09:07:00.125+01:00","level":"ERR","thread":"","message":"disk full"}
/// ```
///
/// `time` is the line's local time with milliseconds and the time zone's offset
/// from UTC (ISO 8601), `level` the level's name, `thread` the calling thread's
/// name and `message` the text without its final line feed (LogRecord).
/// Strings are escaped as JSON requires: the double quote and the backslash
/// take a backslash, control characters (U+0000 to U+001F and U+007F to
/// U+009F) are written as `\u00XX`, and bytes that are not UTF-8 become
/// U+FFFD, one for each maximal ill-formed subsequence; all other characters
/// are written as they are.
///
/// The file is opened for appending (created when it does not exist) and each
/// line is handed to the system in one write as it is logged, so that the file
/// holds every line up to a crash of the process, and lines that other
/// processes append to the same file never land inside one of ours. A line
/// that cannot be written whole (a full disk) is lost without an exception and
/// counted; the next line starts on a line of its own.
///
/// Ownership: the sink owns its file, which is closed when the sink is deleted.
///
/// Threads: as every sink, it is written by one thread at a time (see
/// LogSink.h); `getLostLines` and `getPath` may be called from any thread.
#pragma once

#include <orvan/Export.h>
#include <orvan/diagnostics/LogSink.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Orvan {
namespace Core {

/// The sink that appends each line of the log to a file as one JSON object.
class ORVAN_API JsonLinesSink : public LogSink {
 public:
  /// Opens the file at `path` (UTF-8) for appending, creating it when it does
  /// not exist. Throws ExceptionFile "Invalid file path '%s'" when it cannot
  /// be opened (a missing folder, no right), and ExceptionFile "Not a regular
  /// file '%s'" when a folder, a FIFO or a device has that name (a FIFO is
  /// refused without waiting for a reader).
  explicit JsonLinesSink(const std::string& path);
  /// Closes the file.
  ~JsonLinesSink() override;
  JsonLinesSink(const JsonLinesSink&) = delete;
  JsonLinesSink& operator=(const JsonLinesSink&) = delete;

  /// Appends the record as one JSON line; never throws.
  void write(const LogRecord& record) override;

  /// How many lines did not reach the file whole (a full disk, a failing
  /// device).
  std::uint64_t getLostLines() const;

  /// The path given at construction.
  const std::string& getPath() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace Core
}  // namespace Orvan
