// What the entity database costs: adding, looking up and clearing one and ten
// million entities, and the clear spread over the pool beside the clear with
// "ThreadCount" 0, where the clearing thread ends every entity itself.
#include <orvan/core/OrvanCore.h>
#include <orvan/database/DataBase.h>
#include <orvan/thread/Parallel.h>
#include <orvan/utils/Process.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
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

BENCHMARK(BM_Add)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lookup)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearDeleting)
    ->Args({1000000, 0})
    ->Args({1000000, -1})
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ClearOwned)
    ->Args({1000000, 0})
    ->Args({1000000, -1})
    ->Args({10000000, 0})
    ->Args({10000000, -1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
