// What a log line costs: a level that nothing wants, a console-only line and a
// session-log line of about 80 bytes, beside spdlog's file sink flushing every
// line, a plain fprintf + fflush of the same prefixed line and one write per
// line; and a call below spdlog's level beside ours that nothing wants. With
// one sink installed: the call that nothing wants, a session-log line that a
// sink discarding its records also takes, and a line for the JSON-lines sink
// alone (spdlog's logger has its one file sink).
#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/JsonLinesSink.h>
#include <orvan/diagnostics/Log.h>
#include <orvan/diagnostics/LogSink.h>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Orvan::Core;

// With the "[Y/M/D h:m:s] " prefix, a line of about 80 bytes.
#define LINE_FORMAT "job %d finished on %s after %d steps, queue depth %d, state ok\n"
#define LINE_ARGUMENTS 42, "thread #3", 1234, 17
constexpr const char* prefix = "[2026/12/20 9:7:0] ";

/// A console that discards its lines, so that the terminal is not measured.
class NullConsole : public Console {
 public:
  void print(const std::string& text, int) override { benchmark::DoNotOptimize(text.data()); }
};

/// A sink that discards its records: what serving a sink costs.
class NullSink : public LogSink {
 public:
  void write(const LogRecord& record) override { benchmark::DoNotOptimize(record.text.data()); }
};

std::filesystem::path scratch() {
  static const std::filesystem::path base = [] {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvan-log-bench";
    std::filesystem::create_directories(folder);
    return folder;
  }();
  return base;
}

/// Initialises a session whose folders live in the benchmark's scratch folder.
OrvanCore* session() {
  static OrvanCore* core = [] {
    setenv("APPDATA", (scratch() / "appdata").c_str(), 1);
    setenv("ALLUSERSPROFILE", (scratch() / "allusers").c_str(), 1);
    setenv("ORV_TMP_DIR", (scratch() / "tmp").c_str(), 1);
    OrvanCore* c = Singleton<OrvanCore>::getInstance();
    static NullConsole console;
    c->setConsole(&console);
    c->initialize("Bench", "1.0", "");
    return c;
  }();
  return core;
}

void BM_FilteredOut(benchmark::State& state) {
  session();
  for (auto _ : state) Log::print(DBG, LINE_FORMAT, LINE_ARGUMENTS);
}
BENCHMARK(BM_FilteredOut);

void BM_ConsoleOnly(benchmark::State& state) {
  OrvanCore* core = session();
  const std::uint32_t sessionMask = core->sessionLogLevelMask;
  core->sessionLogLevelMask = 0;
  for (auto _ : state) Log::error(LINE_FORMAT, LINE_ARGUMENTS);
  core->sessionLogLevelMask = sessionMask;
}
BENCHMARK(BM_ConsoleOnly);

void BM_SessionLog(benchmark::State& state) {
  session();
  for (auto _ : state) Log::log(LINE_FORMAT, LINE_ARGUMENTS);
}
BENCHMARK(BM_SessionLog);

/// A sink installed for `levels` while the benchmark runs.
class InstalledSink {
 public:
  InstalledSink(OrvanCore* core_, LogSink* sink_, std::uint32_t levels) : core(core_), sink(sink_) {
    core->addSink(sink, levels);
  }
  ~InstalledSink() { core->removeSink(sink); }

 private:
  OrvanCore* core;
  LogSink* sink;
};

void BM_FilteredOutWithSink(benchmark::State& state) {
  const InstalledSink installed(session(), new NullSink, 1u << ERR | 1u << WARN | 1u << LOG);
  for (auto _ : state) Log::print(DBG, LINE_FORMAT, LINE_ARGUMENTS);
}
BENCHMARK(BM_FilteredOutWithSink);

void BM_SessionLogWithSink(benchmark::State& state) {
  const InstalledSink installed(session(), new NullSink, 1u << LOG);
  for (auto _ : state) Log::log(LINE_FORMAT, LINE_ARGUMENTS);
}
BENCHMARK(BM_SessionLogWithSink);

/// The JSON-lines sink alone takes the line: the session log does not.
void BM_JsonLinesSink(benchmark::State& state) {
  OrvanCore* core = session();
  const std::uint32_t sessionMask = core->sessionLogLevelMask;
  core->sessionLogLevelMask = 0;
  {
    const std::filesystem::path file = scratch() / "sink.jsonl";
    std::filesystem::remove(file);
    const InstalledSink installed(core, new JsonLinesSink(file.string()), 1u << LOG);
    for (auto _ : state) Log::log(LINE_FORMAT, LINE_ARGUMENTS);
  }
  core->sessionLogLevelMask = sessionMask;
}
BENCHMARK(BM_JsonLinesSink);

void BM_PlainFprintfFlush(benchmark::State& state) {
  std::FILE* out = std::fopen((scratch() / "plain.log").c_str(), "wb");
  for (auto _ : state) {
    std::fprintf(out, "%s" LINE_FORMAT, prefix, LINE_ARGUMENTS);
    std::fflush(out);
  }
  std::fclose(out);
}
BENCHMARK(BM_PlainFprintfFlush);

/// The same line formatted into a buffer and handed to the system in one write.
void BM_PlainWrite(benchmark::State& state) {
  const int out = ::open((scratch() / "write.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char line[256];
  for (auto _ : state) {
    const int length = std::snprintf(line, sizeof line, "%s" LINE_FORMAT, prefix, LINE_ARGUMENTS);
    benchmark::DoNotOptimize(::write(out, line, static_cast<std::size_t>(length)));
  }
  ::close(out);
}
BENCHMARK(BM_PlainWrite);

/// spdlog's file sink with the same local-time prefix, flushing every line.
std::shared_ptr<spdlog::logger> spdlogFile() {
  static const std::shared_ptr<spdlog::logger> logger = [] {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
        (scratch() / "spdlog.log").string(), true);
    auto made = std::make_shared<spdlog::logger>("bench", sink);
    made->set_pattern("[%Y/%m/%d %H:%M:%S] %v", spdlog::pattern_time_type::local);
    made->set_level(spdlog::level::info);
    made->flush_on(spdlog::level::trace);
    return made;
  }();
  return logger;
}

void BM_SpdlogFileFlush(benchmark::State& state) {
  const auto logger = spdlogFile();
  for (auto _ : state)
    logger->info("job {} finished on {} after {} steps, queue depth {}, state ok", LINE_ARGUMENTS);
}
BENCHMARK(BM_SpdlogFileFlush);

/// A call below the logger's level.
void BM_SpdlogFilteredOut(benchmark::State& state) {
  const auto logger = spdlogFile();
  for (auto _ : state)
    logger->debug("job {} finished on {} after {} steps, queue depth {}, state ok", LINE_ARGUMENTS);
}
BENCHMARK(BM_SpdlogFilteredOut);

}  // namespace

BENCHMARK_MAIN();
