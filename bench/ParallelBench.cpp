// What the job pool costs: batches of empty jobs (the cost per job) and of jobs
// of about 1 µs and 50 µs of work (the throughput), with one worker per
// processor, beside oneTBB's task_group, Boost.Asio's thread_pool and a plain
// queue of std::thread workers behind one mutex and condition variable, all
// running the same batches. The pool without workers (every job run by the
// waiting thread) gives the serial time that the speed-up is measured against.
// The parallel loop, Parallel::forEach, runs beside oneTBB's parallel_for over
// a million items of nothing, of about 0.1 µs and of about 1 µs.
#include <orvan/core/OrvanCore.h>
#include <orvan/thread/Parallel.h>

#include <benchmark/benchmark.h>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Orvan::Core;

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

/// Runs one batch of `count` jobs of `rounds` through a Parallel.
void runBatch(std::int64_t count, std::int64_t rounds) {
  Parallel parallel;
  parallel.setAutoDelete(true);
  for (std::int64_t i = 0; i < count; ++i) parallel.add(new Spin(rounds));
  parallel.wait();
}

// Arguments: the work of one job in microseconds (0 is an empty job) and the
// number of jobs in a batch.
void BM_Pool(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) runBatch(count, rounds);
  state.SetItemsProcessed(state.iterations() * count);
}

/// The same batches with a lambda per job, as the oneTBB and Boost.Asio
/// figures hand theirs: the pool keeps it beside the job, so that the host
/// allocates nothing per job.
void BM_PoolCallable(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) {
    Parallel parallel;
    parallel.setAutoDelete(true);
    for (std::int64_t i = 0; i < count; ++i) parallel.add([rounds] { spin(rounds); });
    parallel.wait();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

/// The same batches without workers: the waiting thread runs every job.
void BM_PoolSerial(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) runBatch(count, rounds);
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// The same without workers, with a lambda per job as oneTBB's figures hand
/// theirs: the bookkeeping alone.
void BM_PoolSerialCallable(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) {
    Parallel parallel;
    parallel.setAutoDelete(true);
    for (std::int64_t i = 0; i < count; ++i) parallel.add([rounds] { spin(rounds); });
    parallel.wait();
  }
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// oneTBB: one task_group per batch, the waiting thread taking part as ours
/// does.
void BM_TbbTaskGroup(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) {
    tbb::task_group group;
    for (std::int64_t i = 0; i < count; ++i) group.run([rounds] { spin(rounds); });
    group.wait();
  }
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// Boost.Asio: a thread_pool of one thread per processor; the last job of a
/// batch wakes the waiting thread.
void BM_AsioThreadPool(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  boost::asio::thread_pool pool(processors());
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  std::mutex mutex;
  std::condition_variable finished;
  for (auto _ : state) {
    std::atomic<std::int64_t> unfinished{count};
    for (std::int64_t i = 0; i < count; ++i) {
      boost::asio::post(pool, [&, rounds] {
        spin(rounds);
        if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
          std::lock_guard<std::mutex> lock(mutex);
          finished.notify_all();
        }
      });
    }
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [&] { return unfinished.load(std::memory_order_acquire) == 0; });
  }
  state.SetItemsProcessed(state.iterations() * count);
  pool.join();
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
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
  const std::int64_t count = state.range(1);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < count; ++i) pool.submit(rounds);
    pool.wait();
  }
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// The batches: empty jobs by 100 000 and 1 000 000, 20 000 jobs of about
/// 1 µs and 2 000 of about 50 µs (some 100 ms of serial work each).
void batches(benchmark::internal::Benchmark* b) {
  b->Args({0, 100000})->Args({0, 1000000})->Args({1, 20000})->Args({50, 2000});
  b->ArgNames({"us", "jobs"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

/// Rounds of `spin` for an item of `state.range(0)` nanoseconds.
std::int64_t itemRounds(const benchmark::State& state) {
  return state.range(0) * roundsPerMicrosecond() / 1000;
}

/// The parallel loop over `state.range(1)` items, with one worker per
/// processor and the calling thread.
void BM_ForEach(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = itemRounds(state);
  const std::int64_t count = state.range(1);
  for (auto _ : state)
    Parallel::forEach(std::int64_t{0}, count, [rounds](std::int64_t) { spin(rounds); });
  state.SetItemsProcessed(state.iterations() * count);
}

/// oneTBB's loop over the same items with its default partitioner, as many
/// threads as ours (the calling thread included).
void BM_TbbParallelFor(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::int64_t rounds = itemRounds(state);
  const std::int64_t count = state.range(1);
  for (auto _ : state)
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, count),
                      [rounds](const tbb::blocked_range<std::int64_t>& range) {
                        for (std::int64_t i = range.begin(); i != range.end(); ++i) spin(rounds);
                      });
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// The loops: 1 000 000 items of nothing, of about 0.1 µs and of about 1 µs.
void loops(benchmark::internal::Benchmark* b) {
  b->Args({0, 1000000})->Args({100, 1000000})->Args({1000, 1000000});
  b->ArgNames({"ns", "items"})->UseRealTime()->Unit(benchmark::kMillisecond);
}

/// oneTBB with the calling thread alone (a one-thread arena): the bookkeeping
/// that our pool without workers is held against, and oneTBB's serial time
/// for its own speed-up.
void BM_TbbTaskGroupSerial(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::task_arena arena(1);
  const std::int64_t rounds = state.range(0) * roundsPerMicrosecond();
  const std::int64_t count = state.range(1);
  for (auto _ : state) {
    arena.execute([&] {
      tbb::task_group group;
      for (std::int64_t i = 0; i < count; ++i) group.run([rounds] { spin(rounds); });
      group.wait();
    });
  }
  state.SetItemsProcessed(state.iterations() * count);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

// --- The shapes that hosts write ---------------------------------------------

/// A counter that every job of the shared-counter batches bumps.
std::atomic<std::int64_t> sharedCounter{0};

/// 20 000 jobs of about 1 µs that each bump one shared atomic counter.
void BM_PoolSharedCounter(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = roundsPerMicrosecond();
  for (auto _ : state) {
    Parallel parallel;
    parallel.setAutoDelete(true);
    for (int i = 0; i < 20000; ++i)
      parallel.add([rounds] {
        spin(rounds);
        sharedCounter.fetch_add(1, std::memory_order_relaxed);
      });
    parallel.wait();
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}

void BM_TbbSharedCounter(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::int64_t rounds = roundsPerMicrosecond();
  for (auto _ : state) {
    tbb::task_group group;
    for (int i = 0; i < 20000; ++i)
      group.run([rounds] {
        spin(rounds);
        sharedCounter.fetch_add(1, std::memory_order_relaxed);
      });
    group.wait();
  }
  state.SetItemsProcessed(state.iterations() * 20000);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// The values that the recursive sums add up: 4 Mi doubles, cut into halves
/// down to pieces of `forkJoinCutoff` (16 384 leaves, 14 levels).
constexpr std::size_t forkJoinValues = std::size_t{1} << 22;
constexpr std::size_t forkJoinCutoff = 256;

const std::vector<double>& forkJoinInput() {
  static const std::vector<double> values = [] {
    std::vector<double> made(forkJoinValues);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = static_cast<double>(i % 1000) * 0.5;
    return made;
  }();
  return values;
}

double serialSum(const double* values, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += values[i];
  return sum;
}

/// Divide and conquer with a Parallel of two jobs per level.
double forkJoinParallel(const double* values, std::size_t count) {
  if (count <= forkJoinCutoff) return serialSum(values, count);
  const std::size_t half = count / 2;
  double left = 0;
  double right = 0;
  Parallel halves;
  halves.add([&] { left = forkJoinParallel(values, half); }).add([&] {
    right = forkJoinParallel(values + half, count - half);
  });
  halves.wait();
  return left + right;
}

/// The same with forEach over the two halves.
double forkJoinForEach(const double* values, std::size_t count) {
  if (count <= forkJoinCutoff) return serialSum(values, count);
  const std::size_t half = count / 2;
  double sums[2] = {0, 0};
  Parallel::forEach(0, 2, [&](int which) {
    sums[which] =
        which == 0 ? forkJoinForEach(values, half) : forkJoinForEach(values + half, count - half);
  });
  return sums[0] + sums[1];
}

double forkJoinTbb(const double* values, std::size_t count) {
  if (count <= forkJoinCutoff) return serialSum(values, count);
  const std::size_t half = count / 2;
  double left = 0;
  double right = 0;
  tbb::task_group halves;
  halves.run([&] { left = forkJoinTbb(values, half); });
  halves.run([&] { right = forkJoinTbb(values + half, count - half); });
  halves.wait();
  return left + right;
}

void BM_PoolForkJoin(benchmark::State& state) {
  usePool();
  const std::vector<double>& values = forkJoinInput();
  for (auto _ : state) benchmark::DoNotOptimize(forkJoinParallel(values.data(), values.size()));
}

void BM_ForEachForkJoin(benchmark::State& state) {
  usePool();
  const std::vector<double>& values = forkJoinInput();
  for (auto _ : state) benchmark::DoNotOptimize(forkJoinForEach(values.data(), values.size()));
}

void BM_TbbForkJoin(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::vector<double>& values = forkJoinInput();
  for (auto _ : state) benchmark::DoNotOptimize(forkJoinTbb(values.data(), values.size()));
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// A frame loop: 2 000 rounds, each a batch of 16 jobs of about 3 µs that the
/// loop waits for before the next round.
constexpr int frameRounds = 2000;
constexpr int frameJobs = 16;
constexpr std::int64_t frameJobMicroseconds = 3;

void BM_PoolFrameLoop(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = frameJobMicroseconds * roundsPerMicrosecond();
  for (auto _ : state) {
    for (int frame = 0; frame < frameRounds; ++frame) {
      Parallel parallel;
      parallel.setAutoDelete(true);
      for (int i = 0; i < frameJobs; ++i) parallel.add([rounds] { spin(rounds); });
      parallel.wait();
    }
  }
  state.SetItemsProcessed(state.iterations() * frameRounds * frameJobs);
}

void BM_TbbFrameLoop(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::int64_t rounds = frameJobMicroseconds * roundsPerMicrosecond();
  for (auto _ : state) {
    for (int frame = 0; frame < frameRounds; ++frame) {
      tbb::task_group group;
      for (int i = 0; i < frameJobs; ++i) group.run([rounds] { spin(rounds); });
      group.wait();
    }
  }
  state.SetItemsProcessed(state.iterations() * frameRounds * frameJobs);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// A memory-bound loop: the square roots of 4 Mi doubles into another array.
constexpr std::size_t boundItems = std::size_t{1} << 22;

struct BoundArrays {
  std::vector<double> in = std::vector<double>(boundItems, 2.0);
  std::vector<double> out = std::vector<double>(boundItems, 0.0);
};

BoundArrays& boundArrays() {
  static BoundArrays arrays;
  return arrays;
}

void BM_ForEachMemoryBound(benchmark::State& state) {
  usePool();
  BoundArrays& arrays = boundArrays();
  const double* in = arrays.in.data();
  double* out = arrays.out.data();
  for (auto _ : state) {
    Parallel::forEach(std::size_t{0}, boundItems,
                      [in, out](std::size_t i) { out[i] = std::sqrt(in[i]); });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boundItems));
}

void BM_TbbMemoryBound(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  BoundArrays& arrays = boundArrays();
  const double* in = arrays.in.data();
  double* out = arrays.out.data();
  for (auto _ : state) {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, boundItems),
                      [in, out](const tbb::blocked_range<std::size_t>& range) {
                        for (std::size_t i = range.begin(); i != range.end(); ++i)
                          out[i] = std::sqrt(in[i]);
                      });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(boundItems));
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// Nested loops: 1 000 rows, each a loop over 1 000 columns of about 0.05 µs.
constexpr std::int64_t nestedRows = 1000;
constexpr std::int64_t nestedColumns = 1000;
constexpr std::int64_t nestedItemNanoseconds = 50;

void BM_ForEachNested(benchmark::State& state) {
  usePool();
  const std::int64_t rounds = nestedItemNanoseconds * roundsPerMicrosecond() / 1000;
  for (auto _ : state)
    Parallel::forEach(std::int64_t{0}, nestedRows, [rounds](std::int64_t) {
      Parallel::forEach(std::int64_t{0}, nestedColumns, [rounds](std::int64_t) { spin(rounds); });
    });
  state.SetItemsProcessed(state.iterations() * nestedRows * nestedColumns);
}

void BM_TbbNested(benchmark::State& state) {
  Parallel::Pool::instance()->setSize(0);
  tbb::global_control threads(tbb::global_control::max_allowed_parallelism, processors() + 1);
  const std::int64_t rounds = nestedItemNanoseconds * roundsPerMicrosecond() / 1000;
  for (auto _ : state)
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, nestedRows),
                      [rounds](const tbb::blocked_range<std::int64_t>& rows) {
                        for (std::int64_t r = rows.begin(); r != rows.end(); ++r)
                          tbb::parallel_for(
                              tbb::blocked_range<std::int64_t>(0, nestedColumns),
                              [rounds](const tbb::blocked_range<std::int64_t>& columns) {
                                for (std::int64_t c = columns.begin(); c != columns.end(); ++c)
                                  spin(rounds);
                              });
                      });
  state.SetItemsProcessed(state.iterations() * nestedRows * nestedColumns);
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(processors()));
}

/// The shapes run once per iteration, timed by the wall clock.
void shape(benchmark::internal::Benchmark* b) { b->UseRealTime()->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Pool)->Apply(batches);
BENCHMARK(BM_PoolCallable)->Apply(batches);
BENCHMARK(BM_TbbTaskGroup)->Apply(batches);
BENCHMARK(BM_AsioThreadPool)->Apply(batches);
BENCHMARK(BM_Reference)->Apply(batches);
BENCHMARK(BM_PoolSerial)->Apply(batches);
BENCHMARK(BM_PoolSerialCallable)->Apply(batches);
BENCHMARK(BM_TbbTaskGroupSerial)->Apply(batches);
BENCHMARK(BM_ForEach)->Apply(loops);
BENCHMARK(BM_TbbParallelFor)->Apply(loops);
BENCHMARK(BM_PoolSharedCounter)->Apply(shape);
BENCHMARK(BM_TbbSharedCounter)->Apply(shape);
BENCHMARK(BM_PoolForkJoin)->Apply(shape);
BENCHMARK(BM_ForEachForkJoin)->Apply(shape);
BENCHMARK(BM_TbbForkJoin)->Apply(shape);
BENCHMARK(BM_PoolFrameLoop)->Apply(shape);
BENCHMARK(BM_TbbFrameLoop)->Apply(shape);
BENCHMARK(BM_ForEachMemoryBound)->Apply(shape);
BENCHMARK(BM_TbbMemoryBound)->Apply(shape);
BENCHMARK(BM_ForEachNested)->Apply(shape);
BENCHMARK(BM_TbbNested)->Apply(shape);

}  // namespace

BENCHMARK_MAIN();
