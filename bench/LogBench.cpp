// What a log line costs: a level that no sink wants, a console-only line and a
// session-log line, beside a plain fprintf + fflush of the same line.
#include <orvan/core/OrvanCore.h>
#include <orvan/diagnostics/Console.h>
#include <orvan/diagnostics/Log.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Orvan::Core;

/// A console that discards its lines, so that the terminal is not measured.
class NullConsole : public Console {
 public:
  void print(const std::string& text, int) override { benchmark::DoNotOptimize(text.data()); }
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
  for (auto _ : state) Log::print(DBG, "job %d finished in %s\n", 42, "thread #3");
}
BENCHMARK(BM_FilteredOut);

void BM_ConsoleOnly(benchmark::State& state) {
  OrvanCore* core = session();
  const std::uint32_t sessionMask = core->sessionLogLevelMask;
  core->sessionLogLevelMask = 0;
  for (auto _ : state) Log::error("job %d finished in %s\n", 42, "thread #3");
  core->sessionLogLevelMask = sessionMask;
}
BENCHMARK(BM_ConsoleOnly);

void BM_SessionLog(benchmark::State& state) {
  session();
  for (auto _ : state) Log::log("job %d finished in %s\n", 42, "thread #3");
}
BENCHMARK(BM_SessionLog);

void BM_PlainFprintfFlush(benchmark::State& state) {
  std::FILE* out = std::fopen((scratch() / "plain.log").c_str(), "wb");
  for (auto _ : state) {
    std::fprintf(out, "%s %s", "[2026/12/20 9:7:0]", "job 42 finished in thread #3\n");
    std::fflush(out);
  }
  std::fclose(out);
}
BENCHMARK(BM_PlainFprintfFlush);

}  // namespace

BENCHMARK_MAIN();
