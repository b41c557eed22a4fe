// A log sink that keeps a copy of every record it is given.
#pragma once

#include <orvan/diagnostics/LogSink.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvan {
namespace Testing {

/// A record, its texts copied.
struct RecordedLine {
  int level;
  std::string levelName;
  std::int64_t time;
  std::string thread;
  std::string text;
};

class RecordingSink : public Core::LogSink {
 public:
  /// `deleted`, when given, is set by the destructor.
  explicit RecordingSink(std::atomic<bool>* deleted_ = nullptr) : deleted(deleted_) {}
  ~RecordingSink() override {
    if (deleted) deleted->store(true);
  }

  void write(const Core::LogRecord& record) override {
    lines.push_back(RecordedLine{record.level, std::string(record.levelName), record.time,
                                 std::string(record.thread), std::string(record.text)});
  }

  /// The texts received, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const RecordedLine& line : lines) result.push_back(line.text);
    return result;
  }

  /// Written by `write` only: read it while no line is being logged.
  std::vector<RecordedLine> lines;

 private:
  std::atomic<bool>* deleted;
};

}  // namespace Testing
}  // namespace Orvan
