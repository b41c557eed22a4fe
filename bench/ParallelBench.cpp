// What the job pool costs: batches of empty jobs (the cost per job) and of jobs
// of about 1 µs and 50 µs of work (the throughput), with one worker per
// processor, beside a plain queue of std::thread workers behind one mutex and
// condition variable that runs the same batches.
#include <orvan/core/OrvanCore.h>
#include <orvan/thread/Parallel.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Orvan::Core;

constexpr int batch = 1000;

unsigned processors() {
  const unsigned count = std::thread::hardware_concurrency();
  return count ? count : 1;
}

/// Busy work of `rounds` dependent multiply-adds.
void spin(std::int64_t rounds) {
  double value = 1.0;
  for (std::int64_t i = 0; i < rounds; ++i) {
    value = value * 1.0000001 + 1e-9;
    benchmark::DoNotOptimize(value);
  }
}

/// Rounds of `spin` that take about one microsecond on this machine.
std::int64_t roundsPerMicrosecond() {
  static const std::int64_t rounds = [] {
    constexpr std::int64_t probe = 10000000;
    const auto start = std::chrono::steady_clock::now();
    spin(probe);
    const double micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return static_cast<std::int64_t>(probe / micros);
  }();
  return rounds;
}

class Spin : public Parallel::CallBack {
 public:
  explicit Spin(std::int64_t rounds_) : rounds(rounds_) {}
  void call() override { spin(rounds); }

 private:
  std::int64_t rounds;
};

/// The library's pool with one worker per processor.
void usePool() {
  static const bool sized = [] {
    Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
    return true;
  }();
  benchmark::DoNotOptimize(sized);
}

void BM_Pool(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  for (auto _ : state) {
    Parallel parallel;
    parallel.setAutoDelete(true);
    for (int i = 0; i < batch; ++i) parallel.add(new Spin(rounds));
    parallel.wait();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

/// A plain pool for comparison: a queue of tasks behind one mutex, workers
/// woken by a condition variable, and a count of unfinished tasks.
class ReferencePool {
 public:
  explicit ReferencePool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
  }
  ~ReferencePool() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  void submit(std::int64_t rounds) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      tasks.push_back(rounds);
      ++unfinished;
    }
    wake.notify_one();
  }

  void wait() {
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return unfinished == 0; });
  }

 private:
  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !tasks.empty(); });
      if (tasks.empty()) return;
      const std::int64_t rounds = tasks.front();
      tasks.pop_front();
      lock.unlock();
      spin(rounds);
      lock.lock();
      if (--unfinished == 0) finished.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::deque<std::int64_t> tasks;
  std::int64_t unfinished = 0;
  bool stopping = false;
  std::vector<std::thread> threads;
};

void BM_Reference(benchmark::State& state) {
  // The library's workers sleep meanwhile; they would only compete.
  Parallel::Pool::instance()->setSize(0);
  ReferencePool pool(processors());
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) pool.submit(rounds);
    pool.wait();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

// The argument is the work of one job in microseconds; 0 is an empty job.
BENCHMARK(BM_Pool)->Arg(0)->Arg(1)->Arg(50)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference)->Arg(0)->Arg(1)->Arg(50)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
