// What the entity database costs: adding, looking up and clearing one and ten
// million entities, and the clear spread over the pool beside the clear with
// "ThreadCount" 0, where the clearing thread ends every entity itself. The
// same clears done by plain threads over a plain array show how far this
// machine lets such work spread at all: ending an entity is a memory access
// (the owned ones) or a free of a block that another thread allocated (the
// heap ones), and both meet limits of the machine and of the allocator. The
// plain clears do the same work as the database's: the same virtual
// destroyEntity per entity, as many threads, started before the round as the
// pool's workers are, and their array freed in the round as the clear frees
// its table (returning those pages to the system costs milliseconds).
#include <orvan/core/OrvanCore.h>
#include <orvan/database/DataBase.h>
#include <orvan/thread/Parallel.h>
#include <orvan/utils/Process.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Orvan::Core;

/// An entity whose end costs what a small heap object's does: the default
/// destroyEntity deletes it.
class Item : public Entity {
 public:
  explicit Item(std::int64_t value) : value(value) {}
  std::int64_t value;
};

/// An entity that the benchmark owns, so that adding, looking up and the
/// second clear measure the database and not the allocator; its end only
/// marks it.
class Slot : public Entity {
 public:
  void destroyEntity(int) override { ++ends; }
  std::int64_t ends = 0;
};

void resizePool(std::int32_t count) {
  Singleton<OrvanCore>::getInstance()->threadCount = count;
  Parallel::Pool::instance()->setSize(count);
}

void BM_Add(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  std::vector<Slot> slots(static_cast<std::size_t>(count));
  for (auto _ : state) {
    DataBase dataBase;
    for (Slot& slot : slots) benchmark::DoNotOptimize(dataBase.add(&slot));
    state.PauseTiming();
    dataBase.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Lookup(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  std::vector<Slot> slots(static_cast<std::size_t>(count));
  DataBase dataBase;
  for (Slot& slot : slots) dataBase.add(&slot);
  for (auto _ : state)
    for (std::int32_t index = 1; index <= count; ++index)
      benchmark::DoNotOptimize(dataBase.get(index));
  state.SetItemsProcessed(state.iterations() * count);
}

/// `range(1)` workers, -1 standing for one per processor.
std::int32_t workersOf(const benchmark::State& state) {
  return state.range(1) < 0 ? static_cast<std::int32_t>(Portable::getCPUCoreCount())
                            : static_cast<std::int32_t>(state.range(1));
}

/// Clears `range(0)` heap entities, which the clear deletes, with `range(1)`
/// workers.
void BM_ClearDeleting(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::int32_t workers = workersOf(state);
  const std::int32_t previous = Singleton<OrvanCore>::getInstance()->threadCount;
  resizePool(workers);
  for (auto _ : state) {
    state.PauseTiming();
    DataBase dataBase;
    for (std::int64_t i = 0; i < count; ++i) dataBase.add(new Item(i));
    state.ResumeTiming();
    dataBase.clear();
  }
  resizePool(previous);
  state.counters["workers"] = workers;
  state.SetItemsProcessed(state.iterations() * count);
}

/// Clears `range(0)` entities that the benchmark owns with `range(1)` workers:
/// the walk over the table and one write per entity.
void BM_ClearOwned(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::int32_t workers = workersOf(state);
  const std::int32_t previous = Singleton<OrvanCore>::getInstance()->threadCount;
  resizePool(workers);
  std::vector<Slot> slots(static_cast<std::size_t>(count));
  for (auto _ : state) {
    state.PauseTiming();
    DataBase dataBase;
    for (Slot& slot : slots) dataBase.add(&slot);
    state.ResumeTiming();
    dataBase.clear();
  }
  resizePool(previous);
  state.counters["workers"] = workers;
  state.SetItemsProcessed(state.iterations() * count);
}

/// Plain threads for the walks beside the clear: `helpers` std::threads
/// started once, as the pool's workers are, each running one part of every
/// walk beside the calling thread, which takes the first part.
class PlainThreads {
 public:
  explicit PlainThreads(std::int32_t helpers) : parts(helpers + 1) {
    for (std::int64_t part = 1; part < parts; ++part)
      threads.emplace_back([this, part] { serve(part); });
  }
  ~PlainThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopping = true;
    }
    start.notify_all();
    for (std::thread& thread : threads) thread.join();
  }

  /// Runs body(from, to) over the indices 0 to count - 1, cut into one part
  /// per thread, and returns when every part is done.
  void run(std::int64_t count, const std::function<void(std::int64_t, std::int64_t)>& body) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      work = &body;
      total = count;
      running = parts - 1;
      ++round;
    }
    start.notify_all();
    body(0, count / parts);
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this] { return running == 0; });
  }

 private:
  void serve(std::int64_t part) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      start.wait(lock, [&] { return stopping || round != seen; });
      if (stopping) return;
      seen = round;
      const auto* body = work;
      const std::int64_t count = total;
      lock.unlock();
      (*body)(count * part / parts, count * (part + 1) / parts);
      lock.lock();
      if (--running == 0) done.notify_one();
    }
  }

  const std::int64_t parts;
  std::mutex mutex;
  std::condition_variable start;
  std::condition_variable done;
  const std::function<void(std::int64_t, std::int64_t)>* work = nullptr;
  std::int64_t total = 0;
  std::int64_t running = 0;
  std::uint64_t round = 0;
  bool stopping = false;
  std::vector<std::thread> threads;
};

/// The clear of BM_ClearOwned without the database: the same entities ended
/// through the same virtual destroyEntity, from a plain array of pointers made
/// for each round as the database's table is, walked by as many plain threads
/// as the clear has (the pool's workers and the clearing thread), and freed
/// after the walk as the clear frees its table.
void BM_PlainWalk(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::int32_t threads = workersOf(state);
  std::vector<Slot> slots(static_cast<std::size_t>(count));
  PlainThreads plain(threads);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<std::vector<Entity*>>();
    table->reserve(slots.size());
    for (Slot& slot : slots) table->push_back(&slot);
    state.ResumeTiming();
    plain.run(count, [&table](std::int64_t from, std::int64_t to) {
      for (std::int64_t i = from; i < to; ++i)
        (*table)[static_cast<std::size_t>(i)]->destroyEntity(0);
    });
    table.reset();
  }
  state.counters["threads"] = threads;
  state.SetItemsProcessed(state.iterations() * count);
}

/// The clear of BM_ClearDeleting without the database: heap items made by
/// this thread, ended through the default destroyEntity (which deletes them)
/// by as many plain threads as the clear has, and the array freed after.
void BM_PlainDelete(benchmark::State& state) {
  const std::int64_t count = state.range(0);
  const std::int32_t threads = workersOf(state);
  PlainThreads plain(threads);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = std::make_unique<std::vector<Entity*>>(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) (*table)[static_cast<std::size_t>(i)] = new Item(i);
    state.ResumeTiming();
    plain.run(count, [&table](std::int64_t from, std::int64_t to) {
      for (std::int64_t i = from; i < to; ++i)
        (*table)[static_cast<std::size_t>(i)]->destroyEntity(0);
    });
    table.reset();
  }
  state.counters["threads"] = threads;
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Add)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
// The clears rebuild their database (or array) outside the timing before each
// iteration: a fixed count of iterations keeps that untimed work from growing
// as the clear gets faster.
BENCHMARK(BM_ClearDeleting)
    ->Args({1000000, 0})
    ->Args({1000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->UseRealTime();
BENCHMARK(BM_ClearDeleting)
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_ClearOwned)
    ->Args({1000000, 0})
    ->Args({1000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->UseRealTime();
BENCHMARK(BM_ClearOwned)
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_PlainWalk)
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_PlainDelete)
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
