#include <orvan/diagnostics/JsonLinesSink.h>

#include <orvan/diagnostics/Exception.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "text/JsonEscape.h"
#include "utils/AppendFile.h"
#include "utils/LocalTime.h"

namespace Orvan {
namespace Core {

namespace {

/// The ISO 8601 local time of a line. Lines come many to a second, and the
/// local time costs more than the rest of a line: the text of the last second
/// seen, and of its UTC offset, is kept.
class LineTime {
 public:
  /// Appends the time `milliseconds` after the epoch, as
  /// "2026-03-03T09:07:00.125+01:00".
  void append(std::string& line, std::int64_t milliseconds) {
    std::int64_t second = milliseconds / 1000;
    int millisecond = static_cast<int>(milliseconds % 1000);
    if (millisecond < 0) {
      millisecond += 1000;
      --second;
    }
    if (second != cachedSecond) {
      const Portable::LocalMoment moment = Portable::localMomentAt(second * 1000);
      std::snprintf(secondText, sizeof secondText, "%04d-%02d-%02dT%02d:%02d:%02d", moment.year,
                    moment.month, moment.day, moment.hour, moment.minute, moment.second);
      const int offset = std::abs(moment.utcOffsetMinutes);
      std::snprintf(offsetText, sizeof offsetText, "%c%02d:%02d",
                    moment.utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
      cachedSecond = second;
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", millisecond);
    line += secondText;
    line += fraction;
    line += offsetText;
  }

 private:
  std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
  char secondText[48] = {};
  char offsetText[16] = {};
};

}  // namespace

struct JsonLinesSink::State {
  explicit State(const std::string& path_) : path(path_) {}

  const std::string path;
  Portable::AppendFile file;
  /// The line being made; kept for its capacity.
  std::string line;
  LineTime time;
  std::atomic<std::uint64_t> lostLines{0};
  /// The last line reached the file only in part: the next one starts with a
  /// line feed, so that it stands on a line of its own.
  bool lineCut = false;
};

JsonLinesSink::JsonLinesSink(const std::string& path) : state(std::make_unique<State>(path)) {
  switch (state->file.open(path)) {
    case Portable::AppendFile::OpenResult::Opened:
      return;
    case Portable::AppendFile::OpenResult::NotRegularFile:
      ORVAN_THROW(ExceptionFile, "Not a regular file '%s'",
                  "Orvan::Core::JsonLinesSink::JsonLinesSink", path.c_str());
    case Portable::AppendFile::OpenResult::Failed:
      break;
  }
  ORVAN_THROW(ExceptionFile, "Invalid file path '%s'", "Orvan::Core::JsonLinesSink::JsonLinesSink",
              path.c_str());
}

JsonLinesSink::~JsonLinesSink() = default;

void JsonLinesSink::write(const LogRecord& record) {
  try {
    std::string& line = state->line;
    line.clear();
    if (state->lineCut) line += '\n';
    line += "{\"time\":\"";
    state->time.append(line, record.time);
    line += "\",\"level\":";
    appendJsonString(line, record.levelName);
    line += ",\"thread\":";
    appendJsonString(line, record.thread);
    line += ",\"message\":";
    appendJsonString(line, record.text);
    line += "}\n";
    const std::size_t written = state->file.append(line.data(), line.size());
    if (written == line.size()) {
      state->lineCut = false;
      return;
    }
    state->lostLines.fetch_add(1, std::memory_order_relaxed);
    if (written > 0) state->lineCut = line[written - 1] != '\n';
  } catch (const std::bad_alloc&) {
    // No memory for the line: it is lost, like one that the disk refuses.
    state->lostLines.fetch_add(1, std::memory_order_relaxed);
  }
}

std::uint64_t JsonLinesSink::getLostLines() const {
  return state->lostLines.load(std::memory_order_relaxed);
}

const std::string& JsonLinesSink::getPath() const { return state->path; }

}  // namespace Core
}  // namespace Orvan
