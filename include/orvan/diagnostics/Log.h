/// @file
/// The levelled log: every diagnostic line of the library goes through
/// Log::print.
///
/// A line has one of eight levels. Two masks of the core module decide, per
/// level, whether it goes to the console in use and whether it goes to the
/// session log (bit n of a mask stands for level n); the sinks that the host
/// installs (LogSink.h) have a mask each. Session-log lines carry a
/// "[Y/M/D h:m:s] " local-time prefix; console lines are the bare text; a sink
/// gets a record with the level's name, the time and the thread. The log adds
/// no line break: every format carries its own `"\n"`. A line goes to the
/// session log, then the console, then the sinks in the order they were added.
///
/// Threads: any thread may log at any time, also before the core module is
/// initialised (the lines then reach the console and the sinks only) and while
/// the process exits: from static destructors, atexit handlers and
/// thread-local destructors, and from pool jobs that still run then. The log
/// takes no lock of its own: each thread formats into a buffer of its own, a
/// session-log line is one formatted write followed by a flush, the console
/// serialises its own output and each sink has a lock of its own, held only
/// around its call. Nothing here throws; a session log that cannot be written
/// drops its lines silently.
#pragma once

#include <orvan/Export.h>

#include <cstdarg>
#include <cstddef>

namespace Orvan {
namespace Core {

/// The log levels; a level's mask bit is 1 shifted left by its value.
enum LogLevel : int {
  ERR = 0,
  WARN = 1,
  INFO = 2,
  LOG = 3,
  DBG = 4,
  SCRIPT = 5,
  EXC = 6,
  DBGCUST = 7,
};

namespace Log {

/// Dispatches one line at `level`. A level that neither the console, nor the
/// session log, nor a sink wants (or one outside 0 to 31) formats nothing and
/// allocates nothing.
ORVAN_API void print(int level, const char* format, ...) ORVAN_PRINTF(2, 3);
/// The same with an argument list.
ORVAN_API void vprint(int level, const char* format, va_list arguments) ORVAN_PRINTF(2, 0);

/// A line at ERR.
ORVAN_API void error(const char* format, ...) ORVAN_PRINTF(1, 2);
/// A line at WARN.
ORVAN_API void warning(const char* format, ...) ORVAN_PRINTF(1, 2);
/// A line at INFO.
ORVAN_API void info(const char* format, ...) ORVAN_PRINTF(1, 2);
/// A line at LOG.
ORVAN_API void log(const char* format, ...) ORVAN_PRINTF(1, 2);
/// A line at EXC.
ORVAN_API void exception(const char* format, ...) ORVAN_PRINTF(1, 2);

/// Whether a line at `level` would reach anything now: the console's mask or
/// an installed sink's has the level, or the session log's mask has it and the
/// session log is open. Lets a caller skip building an expensive message.
/// False for a level outside 0 to 31; never throws. Like the log, it reads
/// the masks without a lock.
ORVAN_API bool isEnabled(int level);

/// Capacity in bytes of the calling thread's format buffer: 0 until the thread
/// formats its first line, then a multiple of 4096 that only grows until the
/// buffer is freed with the thread's thread-local objects (0 again after that).
ORVAN_API std::size_t getThreadBufferCapacity();

}  // namespace Log
}  // namespace Core
}  // namespace Orvan
