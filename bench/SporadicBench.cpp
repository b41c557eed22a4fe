// What the job pool costs while work comes rarely: 50 Parallels of one job
// each, 10 ms apart, on a pool of 8 workers, then one second without work.
// Reports the processor time of the whole process during the jobs and during
// the idle second: the workers and the waiting thread should sleep between
// jobs, not spin. A plain program (no benchmark framework), so that it also
// runs as a Windows program under Wine.
//
//   orvan_sporadic_bench [OUTPUT.json] [--repetitions=N]
//
// Prints each repetition and the medians, and writes them as JSON to
// OUTPUT.json when it is given.
#include <orvan/thread/Parallel.h>

#include "ProcessCpuTime.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Orvan::Core;
using Orvan::Bench::processCpuSeconds;
using Clock = std::chrono::steady_clock;

constexpr int jobCount = 50;
constexpr std::int32_t workers = 8;
constexpr auto interval = std::chrono::milliseconds(10);
constexpr auto idle = std::chrono::seconds(1);

struct Figures {
  double jobsCpu;
  double idleCpu;
  double jobsWall;
};

/// One round: the 50 jobs, each in a Parallel of its own that the caller
/// waits for, starting 10 ms apart; the jobs' time ends 10 ms after the start
/// of the last one. Then the idle second.
Figures runOnce(std::atomic<int>& ran) {
  const Clock::time_point start = Clock::now();
  const double cpuStart = processCpuSeconds();
  for (int i = 0; i < jobCount; ++i) {
    std::this_thread::sleep_until(start + i * interval);
    Parallel parallel;
    parallel.add([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    parallel.wait();
  }
  std::this_thread::sleep_until(start + jobCount * interval);
  const double cpuJobs = processCpuSeconds();
  const Clock::time_point jobsEnd = Clock::now();
  std::this_thread::sleep_for(idle);
  const double cpuIdle = processCpuSeconds();
  return {cpuJobs - cpuStart, cpuIdle - cpuJobs,
          std::chrono::duration<double>(jobsEnd - start).count()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string list(const std::vector<double>& values) {
  std::string text;
  char number[32];
  for (double value : values) {
    std::snprintf(number, sizeof number, "%s%.6f", text.empty() ? "" : ", ", value);
    text += number;
  }
  return "[" + text + "]";
}

}  // namespace

int main(int argc, char** argv) {
  const char* output = nullptr;
  int repetitions = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--repetitions=", 14) == 0)
      repetitions = std::max(1, std::atoi(argv[i] + 14));
    else
      output = argv[i];
  }
#ifdef _WIN32
  const char* system = "Windows";
#else
  const char* system = "Linux";
#endif

  Parallel::Pool::instance()->setSize(workers);
  std::atomic<int> ran{0};
  {
    // The workers have started and settled before the first round.
    Parallel warmUp;
    warmUp.add([] {});
    warmUp.wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  std::vector<double> jobsCpu, idleCpu, jobsWall;
  for (int round = 0; round < repetitions; ++round) {
    const Figures figures = runOnce(ran);
    jobsCpu.push_back(figures.jobsCpu);
    idleCpu.push_back(figures.idleCpu);
    jobsWall.push_back(figures.jobsWall);
    std::printf("%s round %d: %.4f s of CPU for %d jobs (%.3f s), %.4f s idle\n", system, round + 1,
                figures.jobsCpu, jobCount, figures.jobsWall, figures.idleCpu);
  }
  if (ran.load() != repetitions * jobCount) {
    std::fprintf(stderr, "%d jobs ran instead of %d\n", ran.load(), repetitions * jobCount);
    return 1;
  }
  std::printf("%s median: %.4f s of CPU for the jobs, %.4f s for the idle second\n", system,
              median(jobsCpu), median(idleCpu));

  if (output) {
    std::FILE* file = std::fopen(output, "w");
    if (!file) {
      std::fprintf(stderr, "cannot write %s\n", output);
      return 1;
    }
    std::fprintf(file,
                 "{\n  \"system\": \"%s\",\n  \"jobs\": %d,\n  \"interval_ms\": %d,\n"
                 "  \"workers\": %d,\n  \"repetitions\": %d,\n"
                 "  \"jobs_cpu_seconds\": %.6f,\n  \"idle_cpu_seconds\": %.6f,\n"
                 "  \"jobs_wall_seconds\": %.6f,\n"
                 "  \"jobs_cpu_runs\": %s,\n  \"idle_cpu_runs\": %s\n}\n",
                 system, jobCount, static_cast<int>(interval.count()), workers, repetitions,
                 median(jobsCpu), median(idleCpu), median(jobsWall), list(jobsCpu).c_str(),
                 list(idleCpu).c_str());
    const bool written = std::fflush(file) == 0;
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "cannot write %s\n", output);
      return 1;
    }
  }
  return 0;
}
