/*
 * Fills one database from eight threads at once, checks its contents on the main thread, clears it
 * and starts over. While filling, each thread adds entities and takes some back, noting what it
 * still holds in a list of its own. After the join these lists show that no index was given twice
 * and that each leads to its entity. Two counters outside the entities then show that clear ended
 * and freed exactly those still stored.
 */
#include <orvan/core/OrvanCore.h>
#include <orvan/core/SingletonManager.h>
#include <orvan/database/DataBase.h>
#include <orvan/database/Entity.h>
#include <orvan/thread/Parallel.h>
#include <orvan/utils/Process.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "stress/StressScale.h"

namespace {

using namespace Orvan;
using namespace Orvan::Core;

class CountedEntity : public Entity {
 public:
  // The counters are held by reference because they are read after the entities are gone.
  CountedEntity(std::atomic<int>& ended_, std::atomic<int>& freed_)
      : ended(ended_), freed(freed_) {}
  ~CountedEntity() override { freed.fetch_add(1, std::memory_order_relaxed); }
  // Runs for entities that clear ends, with reason 0, but not for those taken out by remove. The
  // base version still has to be called.
  void destroyEntity(int reason) override {
    EXPECT_EQ(reason, 0);
    ended.fetch_add(1, std::memory_order_relaxed);
    Entity::destroyEntity(reason);
  }

 private:
  std::atomic<int>& ended;
  std::atomic<int>& freed;
};

TEST(DataBaseStress, FilledFromSeveralThreadsThenClearedAgainAndAgain) {
  OrvanCore* core = Singleton<OrvanCore>::getInstance();
  Parallel::Pool::instance()->setSize(static_cast<std::int32_t>(Portable::getCPUCoreCount()));
  DataBase& dataBase = core->dataBase;
  constexpr int threads = 8;
  const int perThread = Testing::scaled(20000, 50);
  const int rounds = Testing::scaled(20, 3);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::atomic<int> ended{0}, freed{0};
    // Sized before the threads start and not resized later, so each thread can fill its own inner
    // list without a lock.
    std::vector<std::vector<std::pair<std::int32_t, Entity*>>> stored(threads);
    std::vector<std::thread> fillers;
    for (int t = 0; t < threads; ++t)
      fillers.emplace_back([&, t] {
        auto& mine = stored[static_cast<std::size_t>(t)];
        for (int i = 0; i < perThread; ++i) {
          Entity* entity = new CountedEntity(ended, freed);
          mine.emplace_back(dataBase.add(entity), entity);
          // Every third entity is taken back, so that indices are reused.
          if (i % 3 == 2) {
            // Takes the last but one, not the newest: after i = 0, 1, 2 the entity of i = 1 goes
            // and those of 0 and 2 stay.
            const auto [index, taken] = mine[mine.size() - 2];
            if (dataBase.remove(index) != taken) ADD_FAILURE() << "removed another entity";
            // remove hands the entity back alive, so deleting it is up to the caller. That raises
            // freed but not ended.
            delete taken;
            mine.erase(mine.end() - 2);
          }
        }
      });
    for (std::thread& filler : fillers) filler.join();

    std::vector<bool> used;
    std::size_t live = 0;
    for (const auto& mine : stored)
      for (const auto& [index, entity] : mine) {
        ASSERT_GT(index, 0);
        if (used.size() <= static_cast<std::size_t>(index)) used.resize(index + 1u, false);
        ASSERT_FALSE(used[static_cast<std::size_t>(index)]) << "index " << index << " given twice";
        used[static_cast<std::size_t>(index)] = true;
        ASSERT_EQ(dataBase.get(index), entity);
        ++live;
      }
    // The threads' own deletes are already in freed, so they are subtracted to leave those made by
    // clear.
    const int removed = freed.load();
    dataBase.clear();
    EXPECT_EQ(ended.load(), static_cast<int>(live));
    EXPECT_EQ(freed.load() - removed, static_cast<int>(live));
    // Also covers indices that were taken back and not given again. Index 0 is left out because
    // add does not return it.
    for (std::size_t index = 1; index < used.size(); ++index)
      ASSERT_EQ(dataBase.get(static_cast<std::int32_t>(index)), nullptr);
  }
  Singleton<SingletonManager>::destroyInstance();
}

}  // namespace
