#include <orvan/diagnostics/Log.h>

#include <orvan/IO/RegularFile.h>
#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/utils/Clock.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>

#include "diagnostics/LogSinkList.h"
#include "thread/ForcedUnwind.h"
#include "thread/RunningThread.h"

namespace Orvan {
namespace Core {

/// The log's way to the sinks of a core module, which keeps them private.
struct LogSinkAccess {
  static LogSinkList& of(OrvanCore& core) { return *core.sinks; }
};

namespace Log {

namespace {

constexpr std::size_t bufferStep = 4096;

/// The names of the levels as sinks receive them: the eight named levels,
/// then the others by number.
constexpr std::string_view levelNames[32] = {
    "ERR", "WARN", "INFO", "LOG", "DBG", "SCRIPT", "EXC", "DBGCUST", "8",  "9",  "10",
    "11",  "12",   "13",   "14",  "15",  "16",     "17",  "18",      "19", "20", "21",
    "22",  "23",   "24",   "25",  "26",  "27",     "28",  "29",      "30", "31"};

/// Makes room in `text` for a message of `length` bytes and its terminator:
/// `capacity` grows in steps of 4096 bytes and never shrinks, and the old
/// buffer is freed when `text` takes the larger one.
void reserve(std::string& text, std::size_t& capacity, std::size_t length) {
  if (length + 1 <= capacity) return;
  std::size_t grown = capacity;
  while (grown < length + 1) grown += bufferStep;
  std::string larger;
  larger.reserve(grown);
  text.swap(larger);
  capacity = grown;
}

/// The calling thread's format buffer. A string, so that the console receives
/// the line without a copy being allocated for it; the string is on the heap
/// and this record is trivially destructible, so the record stays usable for
/// as long as the thread runs, also from exit handlers and static destructors
/// that log after the thread's own thread-local objects were destroyed.
struct ThreadBuffer {
  std::string* text;
  std::size_t capacity;
  /// Set when the thread's thread-local objects were destroyed, which freed
  /// `text`; the thread then formats into a string of each call's own.
  bool released;
};
static_assert(std::is_trivially_destructible<ThreadBuffer>::value,
              "the buffer record must outlive the thread's thread-local objects");

thread_local ThreadBuffer threadBuffer = {nullptr, 0, false};

/// Frees the calling thread's buffer with the thread's thread-local objects.
struct ThreadBufferRelease {
  ~ThreadBufferRelease() {
    delete threadBuffer.text;
    threadBuffer = ThreadBuffer{nullptr, 0, true};
  }
};

/// Set while the calling thread hands the line in its buffer to the session
/// log, the console and the sinks. A line logged meanwhile (by a sink, or a
/// host's console) must not overwrite the text that they are given.
thread_local bool bufferInUse = false;

/// The calling thread's buffer text, made on first use; null once the thread's
/// thread-local objects were destroyed, or while the buffer holds a line that
/// is being written.
std::string* threadText() {
  if (bufferInUse) return nullptr;
  if (threadBuffer.text) return threadBuffer.text;
  if (threadBuffer.released) return nullptr;
  // Constructed once per thread; its destructor runs when the thread's
  // thread-local objects are destroyed.
  thread_local ThreadBufferRelease release;
  threadBuffer.text = new std::string;
  return threadBuffer.text;
}

/// The calling thread's last session-log prefix and the second of the
/// calendar clock that it was made in. Reading the local time costs more than
/// the rest of a line's formatting, and lines come many to a second.
struct PrefixCache {
  std::time_t second = -1;
  char text[96] = {};
};

/// The "[Y/M/D h:m:s]" prefix of the current second, made at most once per
/// second and thread.
const char* sessionLogPrefix() {
  thread_local PrefixCache cache;
  const std::time_t now = std::time(nullptr);
  if (now != cache.second || now == static_cast<std::time_t>(-1)) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    Portable::getLocalTime(year, month, day, &hour, &minute, &second, nullptr);
    std::snprintf(cache.text, sizeof cache.text, "[%d/%d/%d %d:%d:%d]", year, month, day, hour,
                  minute, second);
    cache.second = now;
  }
  return cache.text;
}

void writeSessionLog(RegularFile* file, const char* message) {
  if (!file || !file->isOpen()) return;
  file->writeFormatted("%s %s", sessionLogPrefix(), message);
  file->flush();
}

/// Hands the message to the core module's sinks: the text loses its final
/// line feed, and the record gets the level's name, the time and the thread.
void writeSinks(OrvanCore* core, int level, const std::string& text) {
  std::string_view message(text);
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  LogSinkAccess::of(*core).serve(
      LogRecord{level, levelNames[level], now, runningThreadNameView(), message});
}

/// The core whose console, session log or sinks want `level`, or null when
/// none does (or the level or the format is unusable). Kept small, so that a
/// call at a level that nobody wants costs a few loads and no stack frame of
/// the writer.
inline OrvanCore* coreWanting(int level, const char* format) {
  if (level < 0 || level > 31 || !format) return nullptr;
  // Upward read: the masks are fields of the core module, read here without
  // a call so that an unwanted level stays cheap.
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  const std::uint32_t wanted = core->consoleLevelMask.load(std::memory_order_relaxed) |
                               core->sessionLogLevelMask.load(std::memory_order_relaxed) |
                               core->getSinkLevelMask();
  return (wanted & (1u << level)) != 0 ? core : nullptr;
}

/// Formats the message into the thread's buffer and hands it to the session
/// log, the console and the sinks, those of them that want `level`.
void write(OrvanCore* core, int level, const char* format, va_list arguments) {
  try {
    const std::uint32_t bit = 1u << level;
    const bool toConsole = (core->consoleLevelMask.load(std::memory_order_relaxed) & bit) != 0;
    const bool toSessionLog =
        (core->sessionLogLevelMask.load(std::memory_order_relaxed) & bit) != 0;
    const bool toSinks = (core->getSinkLevelMask() & bit) != 0;

    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length < 0) return;

    // Once the thread's thread-local objects were destroyed (a static
    // destructor or an exit handler logs), or while the thread's buffer holds
    // the line that a sink or a console is writing, the line gets a string of
    // its own.
    std::string ownText;
    std::size_t ownCapacity = 0;
    std::string* text = threadText();
    std::size_t* capacity = &threadBuffer.capacity;
    if (!text) {
      text = &ownText;
      capacity = &ownCapacity;
    }
    reserve(*text, *capacity, static_cast<std::size_t>(length));
    text->resize(static_cast<std::size_t>(length));
    std::vsnprintf(&(*text)[0], text->size() + 1, format, arguments);

    struct Delivering {
      bool previous = bufferInUse;
      Delivering() { bufferInUse = true; }
      ~Delivering() { bufferInUse = previous; }
    } delivering;
    if (toSessionLog) writeSessionLog(core->sessionLog.load(), text->c_str());
    if (toConsole) core->getConsole()->print(*text, level);
    if (toSinks) writeSinks(core, level, *text);
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    // A log line never makes its caller fail.
  }
}

/// Writes the message if the console, the session log or a sink wants
/// `level`; never throws. Inlined into
/// each entry point, so that a filtered-out call ends after the mask test.
inline void dispatch(int level, const char* format, va_list arguments) {
  try {
    if (OrvanCore* core = coreWanting(level, format)) write(core, level, format, arguments);
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    // Building the core failed: the line is dropped, the caller goes on.
  }
}

}  // namespace

void vprint(int level, const char* format, va_list arguments) {
  dispatch(level, format, arguments);
}

void print(int level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  dispatch(level, format, arguments);
  va_end(arguments);
}

#define ORVAN_LOG_FRONT_END(name, level) \
  void name(const char* format, ...) {   \
    va_list arguments;                   \
    va_start(arguments, format);         \
    dispatch(level, format, arguments);  \
    va_end(arguments);                   \
  }

ORVAN_LOG_FRONT_END(error, ERR)
ORVAN_LOG_FRONT_END(warning, WARN)
ORVAN_LOG_FRONT_END(info, INFO)
ORVAN_LOG_FRONT_END(log, LOG)
ORVAN_LOG_FRONT_END(exception, EXC)

#undef ORVAN_LOG_FRONT_END

bool isEnabled(int level) {
  if (level < 0 || level > 31) return false;
  try {
    const OrvanCore* core = Singleton<OrvanCore>::getInstance();
    const std::uint32_t bit = 1u << level;
    if ((core->consoleLevelMask.load(std::memory_order_relaxed) & bit) != 0) return true;
    if ((core->getSinkLevelMask() & bit) != 0) return true;
    if ((core->sessionLogLevelMask.load(std::memory_order_relaxed) & bit) == 0) return false;
    const RegularFile* file = core->sessionLog.load();
    return file && file->isOpen();
  } catch (...) {
    ORVAN_RETHROW_FORCED_UNWIND();
    return false;  // building the core failed: no line would be written either
  }
}

std::size_t getThreadBufferCapacity() { return threadBuffer.capacity; }

}  // namespace Log
}  // namespace Core
}  // namespace Orvan
