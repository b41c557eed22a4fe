#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/database/DataBase.h>
#include <orvan/thread/Parallel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace Orvan::Core;

/// An entity that the test owns: destroyEntity records how often, with what
/// argument and on which thread it ran, and can be told to throw.
class Probe : public Entity {
 public:
  void destroyEntity(int reason) override {
    ++ends;
    lastReason = reason;
    thread = std::this_thread::get_id();
    if (throws) throw std::runtime_error("entity refuses to go");
  }

  std::atomic<int> ends{0};
  int lastReason = -1;
  std::thread::id thread;
  bool throws = false;
};

/// A heap entity ended by the default destroyEntity, which deletes it.
class Counted : public Entity {
 public:
  explicit Counted(std::atomic<int>& deaths) : deaths(deaths) {}
  ~Counted() override { ++deaths; }

 private:
  std::atomic<int>& deaths;
};

std::vector<std::unique_ptr<Probe>> makeProbes(std::size_t count) {
  std::vector<std::unique_ptr<Probe>> probes;
  for (std::size_t i = 0; i < count; ++i) probes.push_back(std::make_unique<Probe>());
  return probes;
}

void expectEmpty(const DataBase& dataBase) {
  EXPECT_EQ(dataBase.provider.getLastIndex(), 0);
  EXPECT_EQ(dataBase.provider.getReleasedIndexCount(), 0u);
  EXPECT_TRUE(dataBase.provider.getHash().isEmpty());
}

/// Sets "ThreadCount" and resizes the pool to it, and puts both back after.
class PoolSize {
 public:
  explicit PoolSize(std::int32_t count)
      : core(Singleton<OrvanCore>::getInstance()), previous(core->threadCount) {
    resize(count);
  }
  ~PoolSize() { resize(previous); }

 private:
  void resize(std::int32_t count) {
    core->threadCount = count;
    Parallel::Pool::instance()->setSize(count);
  }
  OrvanCore* core;
  std::int32_t previous;
};

/// A clear reaches the job pool, which creates the core module; the module is
/// destroyed after each test, as a host would at the end of its session.
class DataBaseTest : public ::testing::Test {
 protected:
  void TearDown() override { Singleton<SingletonManager>::destroyInstance(); }
};

TEST_F(DataBaseTest, ClearEndsEveryStoredEntityOnceAndStartsAgainFromIndexOne) {
  DataBase dataBase;
  dataBase.clear();  // nothing handed out yet: no job, nothing to free
  expectEmpty(dataBase);

  // 1 to 2000 stored, then 2001 to 3000 handed out but never filled (whole
  // leaf blocks that do not exist), then 3001 to 3010 stored.
  std::vector<std::unique_ptr<Probe>> probes = makeProbes(2010);
  std::vector<std::int32_t> indices;
  for (std::size_t i = 0; i < 2000; ++i) indices.push_back(dataBase.add(probes[i].get()));
  for (int i = 0; i < 1000; ++i) dataBase.provider.acquire();
  for (std::size_t i = 2000; i < probes.size(); ++i)
    indices.push_back(dataBase.add(probes[i].get()));
  ASSERT_EQ(indices.back(), 3010);
  // Every seventh goes back to the test before the clear and must stay alive.
  std::vector<bool> removed(probes.size());
  for (std::size_t i = 0; i < probes.size(); i += 7) {
    ASSERT_EQ(dataBase.remove(indices[i]), probes[i].get());
    removed[i] = true;
  }

  dataBase.clear();

  for (std::size_t i = 0; i < probes.size(); ++i) {
    SCOPED_TRACE(indices[i]);
    EXPECT_EQ(probes[i]->ends, removed[i] ? 0 : 1);
    if (!removed[i]) {
      EXPECT_EQ(probes[i]->lastReason, 0);
    }
  }
  expectEmpty(dataBase);
  EXPECT_EQ(dataBase.get(1), nullptr);
  EXPECT_EQ(dataBase.add(probes[0].get()), 1);
  dataBase.remove(1);
}

TEST_F(DataBaseTest, AnEmptyDataBaseIsClearedWithoutReachingTheJobPool) {
  // In a fresh process, where neither the pool nor the core module exists
  // yet: an empty database cleared while the core module goes must not build
  // the pool, which would make a core module again.
  EXPECT_EXIT(
      {
        {
          DataBase dataBase;
          dataBase.clear();
        }
        std::exit(Singleton<SingletonManager>::getInstance()->getRegisteredCount() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(DataBaseTest, ClearWithThreadCountZeroEndsEveryEntityOnTheClearingThread) {
  PoolSize noWorkers(0);
  DataBase dataBase;
  std::vector<std::unique_ptr<Probe>> probes = makeProbes(500);
  for (const auto& probe : probes) dataBase.add(probe.get());
  dataBase.clear();
  for (const auto& probe : probes) {
    EXPECT_EQ(probe->ends, 1);
    EXPECT_EQ(probe->thread, std::this_thread::get_id());
  }
  expectEmpty(dataBase);
}

TEST_F(DataBaseTest, AnEntityThatThrowsDoesNotSpareTheRestOfItsRange) {
  DataBase dataBase;
  std::vector<std::unique_ptr<Probe>> probes = makeProbes(40);
  for (const auto& probe : probes) dataBase.add(probe.get());
  probes[2]->throws = true;   // first range
  probes[20]->throws = true;  // second range
  probes[21]->throws = true;
  dataBase.clear();
  for (std::size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(probes[i]->ends, 1) << i + 1;
  expectEmpty(dataBase);
}

TEST_F(DataBaseTest, DestructionEndsWhatItHoldsAndTheDefaultEndDeletesTheEntity) {
  std::atomic<int> deaths{0};
  {
    DataBase dataBase;
    for (int i = 0; i < 1000; ++i) dataBase.add(new Counted(deaths));
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1000);
}

TEST_F(DataBaseTest, ThreadsAddLookUpAndRemoveAtOnceAndTheClearEndsTheRest) {
  std::atomic<int> deaths{0};
  constexpr int threadCount = 6;
  constexpr int perThread = 2000;
  DataBase dataBase;
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < perThread; ++i) {
        Entity* entity = new Counted(deaths);
        const std::int32_t index = dataBase.add(entity);
        ASSERT_EQ(dataBase.get(index), entity);
        if (i % 3 == 0) {
          ASSERT_EQ(dataBase.remove(index), entity);
          delete entity;
        }
      }
    });
  for (std::thread& thread : threads) thread.join();
  const int removed = threadCount * ((perThread + 2) / 3);
  EXPECT_EQ(deaths, removed);
  dataBase.clear();
  EXPECT_EQ(deaths, threadCount * perThread);
}

}  // namespace
