/// @file
/// Log sinks: destinations of the log's lines beside the console and the
/// session log.
///
/// A host that routes the library's diagnostics into a logging of its own
/// derives from LogSink and installs an object made with `new` through
/// OrvanCore::addSink, with a mask of the levels that it wants (bit n stands
/// for level n, as in the core module's two masks). Every line at one of those
/// levels then reaches the sink as one LogRecord: the level's name, the time,
/// the calling thread's name and the formatted text. The console and the
/// session log receive their lines as they would without sinks.
/// JsonLinesSink is a ready sink that appends JSON lines to a file.
///
/// Ownership: the core module owns an installed sink and deletes it in
/// OrvanCore::removeSink or when the core module is destroyed; a sink still
/// installed when the process ends serves lines until the end and is never
/// deleted.
///
/// Threads: `write` runs on the thread that logs, after the session log and
/// the console have the line, one sink after the other in the order they were
/// added; the library starts no thread for them. Each sink has a lock of its
/// own, held only around its `write` and never together with another lock of
/// the library, so a sink is never called by two threads at once and needs no
/// lock of its own, while different sinks run at the same time. A line that a
/// sink logs from inside its `write` reaches the console and the session log
/// but no sink. An exception that leaves `write` loses that one line. When the
/// thread that runs a sink's `write` is ended by the system (TerminateThread,
/// or Windows ending the other threads at process exit), that sink is never
/// called again and never deleted: what it was doing is unknown.
#pragma once

#include <orvan/Export.h>

#include <cstdint>
#include <string_view>

namespace Orvan {
namespace Core {

/// One line of the log as a sink receives it. The texts belong to the log and
/// are valid only during the call to `write`.
struct LogRecord {
  /// The level's number, 0 to 31 (LogLevel for the eight named ones).
  int level;
  /// The level's name as the log writes it: "ERR", "WARN", "INFO", "LOG",
  /// "DBG", "SCRIPT", "EXC" or "DBGCUST"; a level from 8 to 31 is named by its
  /// number in decimal ("12").
  std::string_view levelName;
  /// When the line was logged: milliseconds since 1970-01-01 00:00 UTC.
  std::int64_t time;
  /// The name of the Thread that the calling thread runs (the job pool's
  /// workers are "Parallel::Pool thread #0" and so on); empty on a thread that
  /// was not started through Thread, such as the host's main thread.
  std::string_view thread;
  /// The text as formatted, without its final line feed (other line feeds
  /// stay).
  std::string_view text;
};

/// A destination of the log's lines, derived by the host and installed with
/// OrvanCore::addSink.
class ORVAN_API LogSink {
 public:
  /// Virtual: the core module deletes the sinks it owns through this class.
  virtual ~LogSink();

  /// Takes one line. Never called by two threads at once; see the header
  /// comment for what a sink may do from here.
  virtual void write(const LogRecord& record) = 0;
};

}  // namespace Core
}  // namespace Orvan
