// What the exit programs share: a console that keeps the lines that it prints,
// a log sink that keeps the lines that it is given, and a check that ends the
// process with status 1 when it fails.
//
// Each program returns from main without destroying the singletons and uses
// the library from its own exit handlers (static destructors, atexit
// handlers) and from pool jobs that still run then. A crash, a sanitizer
// report or a failed check gives a non-zero exit status.
#pragma once

#include <orvan/Orvan.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ExitCheck {

/// Prints as the library's own console does and keeps every line, so that a
/// check made during exit can tell that a line arrived whole.
class RecordingConsole : public Orvan::Core::Console {
 public:
  void print(const std::string& text, int level) override {
    Orvan::Core::ThreadLock guard(mutex);
    Console::print(text, level);
    lines.push_back(text);
  }

  /// How many of the lines printed so far are exactly `text`.
  std::size_t count(const std::string& text) {
    Orvan::Core::ThreadLock guard(mutex);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
  }

 private:
  std::vector<std::string> lines;  // guarded by mutex
};

/// The program's console, installed on first call. Like the library's own
/// state it is never destroyed: exit handlers log to it until the process ends.
inline RecordingConsole& console() {
  static RecordingConsole* const installed = [] {
    auto* made = new RecordingConsole;
    Orvan::Core::Singleton<Orvan::Core::OrvanCore>::getInstance()->setConsole(made);
    return made;
  }();
  return *installed;
}

/// Keeps the lines that it is given, but those at LOG, which the programs'
/// jobs log without end; it is given every level, so that they go through it.
class RecordingSink : public Orvan::Core::LogSink {
 public:
  void write(const Orvan::Core::LogRecord& record) override {
    if (record.level == Orvan::Core::LOG) return;
    // Calls never overlap; the lock is for `count`, made on other threads.
    Orvan::Core::ThreadLock guard(mutex);
    lines.emplace_back(record.text);
  }

  /// How many of the lines received so far are exactly `text` (a record's
  /// text has no final line feed).
  std::size_t count(const std::string& text) {
    Orvan::Core::ThreadLock guard(mutex);
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
  }

 private:
  Orvan::Core::Mutex mutex;
  std::vector<std::string> lines;  // guarded by mutex
};

/// The program's sink, installed on first call for every level. The core
/// module owns it and, never destroyed, keeps it until the process ends.
inline RecordingSink& sink() {
  static RecordingSink* const installed = [] {
    auto* made = new RecordingSink;
    Orvan::Core::Singleton<Orvan::Core::OrvanCore>::getInstance()->addSink(made, 0xFFFFFFFFu);
    return made;
  }();
  return *installed;
}

/// `line` without its final line feed, as a sink receives it.
inline std::string withoutLineFeed(const std::string& line) {
  return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

/// Ends the process at once with status 1, naming the check, unless it holds.
inline void require(bool holds, const char* check) {
  if (holds) return;
  std::fprintf(stderr, "exit check failed: %s\n", check);
  std::fflush(stderr);
  std::_Exit(1);
}

/// Requires that the console and the sink received `line` once, whole.
inline void requireReceived(const std::string& line) {
  require(console().count(line) == 1, line.c_str());
  require(sink().count(withoutLineFeed(line)) == 1, ("the sink's " + line).c_str());
}

/// Logs `line` at INFO and requires that the console and the sink received it
/// once, whole.
inline void logAndCheck(const std::string& line) {
  console();
  sink();
  Orvan::Core::Log::info("%s", line.c_str());
  requireReceived(line);
}

}  // namespace ExitCheck
