/*
 * Exercises IndexHash, which maps positive 32-bit indices to pointers through nested blocks, and
 * IndexProvider, which hands out such indices, stores values under them and reuses the removed
 * ones. Values are told apart by their addresses, so the vectors that hold them get their full
 * size before an address is taken. The cases go from the block structure over the rules for reuse
 * to several threads working on one provider.
 */
#include <orvan/database/IndexHash.h>
#include <orvan/database/IndexProvider.h>
#include <orvan/diagnostics/Exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <thread>
#include <vector>

namespace {

using Orvan::Core::IndexHash;
using Orvan::Core::IndexProvider;

constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();

TEST(IndexHash, KeepsEachValueUnderItsOwnIndexAcrossEveryLevelOfBlocks) {
  IndexHash<int*, 0> hash;
  EXPECT_TRUE(hash.isEmpty());
  // Indices on both sides of the boundaries of leaf, third- and second-level
  // blocks, so that a byte taken from the wrong place mixes them up.
  const std::vector<std::int32_t> indices = {1,        2,        255,       256,      257,
                                             65535,    65536,    65537,     16777215, 16777216,
                                             16777217, 33554688, top - 256, top};
  std::vector<int> values(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i)
    EXPECT_EQ(hash.set(indices[i], &values[i]), nullptr);
  EXPECT_FALSE(hash.isEmpty());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    SCOPED_TRACE(indices[i]);
    EXPECT_EQ(hash.get(indices[i]), &values[i]);
    EXPECT_EQ(hash.peek(indices[i]), &values[i]);
  }
  // Most of these share a leaf with a stored index, such as 3 with 1 and 2. 33554687 is
  // 0x020000FF, one below the stored 0x02000100 and so in a leaf that holds nothing; 1 << 30
  // shares its highest byte with no stored index.
  for (std::int32_t empty : {3, 254, 258, 65534, 65538, 16777218, 33554687, 1 << 30, top - 1})
    EXPECT_EQ(hash.get(empty), nullptr) << empty;
  // Reading or removing under an index below 1 quietly gives null, whereas set throws for it.
  for (std::int32_t invalid : {0, -1, -256, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(hash.get(invalid), nullptr) << invalid;
    EXPECT_EQ(hash.remove(invalid), nullptr) << invalid;
  }

  int replacement = 0;
  // set returns the value it replaces, here the one stored for 256, which is indices[3].
  EXPECT_EQ(hash.set(256, &replacement), &values[3]);
  EXPECT_EQ(hash.remove(256), &replacement);
  EXPECT_EQ(hash.get(256), nullptr);
  EXPECT_EQ(hash.remove(256), nullptr);
  // 255 is the last slot of the leaf before the one that holds 256, so the removal must leave it
  // alone.
  EXPECT_EQ(hash.get(255), &values[2]);

  // The hash stays usable after its table is freed: lookups find nothing instead of touching the
  // released blocks.
  hash.freeTable();
  EXPECT_TRUE(hash.isEmpty());
  EXPECT_EQ(hash.get(1), nullptr);
  EXPECT_EQ(hash.get(top), nullptr);
}

TEST(IndexHash, VisitsTheValuesOfARangeInOrderSkippingMissingBlocksAndEmptySlots) {
  IndexHash<int*, 0> hash;
  int unused = 0;
  hash.visit(1, top, [&](std::int32_t, int*) { ++unused; });  // no table yet
  EXPECT_EQ(unused, 0);

  // Values on both sides of every block boundary and at the top of the index
  // space, with missing blocks of every level between them; 300 is stored and
  // removed again, so its leaf exists with an empty slot.
  const std::vector<std::int32_t> indices = {1,        2,        255,       256,      257,
                                             65535,    65536,    65537,     16777215, 16777216,
                                             16777217, 33554688, top - 256, top};
  std::vector<int> values(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) hash.set(indices[i], &values[i]);
  // The value is never visited, so its address only has to differ from null.
  hash.set(300, &unused);
  hash.remove(300);

  constexpr std::int32_t bottom = std::numeric_limits<std::int32_t>::min();
  // Bounds outside the valid indices are allowed: a range from bottom starts at 1 in effect, and
  // one that ends at 0 or runs backwards visits nothing. Ranges that end at top check that the
  // walk stops there, since the next index does not fit into int32.
  const std::pair<std::int32_t, std::int32_t> ranges[] = {{1, top},
                                                          {bottom, top},
                                                          {0, 300},
                                                          {-5, 0},
                                                          {257, 256},
                                                          {3, 254},
                                                          {256, 65536},
                                                          {258, 65534},
                                                          {16777216, 16777216},
                                                          {65537, 16777217},
                                                          {33554688, top - 257},
                                                          {top - 256, top},
                                                          {top, top}};
  for (const auto& range : ranges) {
    SCOPED_TRACE(testing::Message() << range.first << " to " << range.second);
    std::vector<std::int32_t> expected;
    // Because indices is in ascending order, expected is too, and comparing it with seen checks
    // the order of the visit as well as its content.
    for (std::int32_t index : indices)
      if (index >= range.first && index <= range.second) expected.push_back(index);
    std::vector<std::int32_t> seen;
    hash.visit(range.first, range.second, [&](std::int32_t index, int* value) {
      seen.push_back(index);
      // Looking up the same hash from inside the callback has to work during a visit.
      EXPECT_EQ(value, hash.peek(index));
    });
    EXPECT_EQ(seen, expected);
  }
}

TEST(IndexHash, RefusesToStoreUnderAnIndexBelowOne) {
  IndexHash<int*, 0> hash;
  int value = 0;
  try {
    hash.set(0, &value);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // cannot swallow it.
    FAIL() << "set under index 0 returned";
  } catch (const Orvan::ExceptionCore& error) {
    EXPECT_EQ(error.getMessage(), "invalid index 0");
    EXPECT_EQ(error.getFunction(), "Orvan::Core::IndexHash::set");
  }
  EXPECT_THROW(hash.set(-7, &value), Orvan::ExceptionCore);
  // The check comes before any block is created: a refused set leaves the hash empty.
  EXPECT_TRUE(hash.isEmpty());
}

TEST(IndexProvider, CountsUpAndHandsOutRemovedIndicesAgainOldestFirst) {
  IndexProvider<int*, 0> provider;
  std::vector<int> values(6);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(provider.add(&values[i]), i + 1);
  EXPECT_EQ(provider.remove(3), &values[2]);
  EXPECT_EQ(provider.remove(1), &values[0]);
  EXPECT_EQ(provider.getReleasedIndexCount(), 2u);
  EXPECT_EQ(provider.get(3), nullptr);

  // 3 was removed before 1, so it comes back first. With both in use again, acquire has nothing to
  // reuse and counts on from 4 to 5.
  EXPECT_EQ(provider.add(&values[4]), 3);
  EXPECT_EQ(provider.add(&values[5]), 1);
  EXPECT_EQ(provider.acquire(), 5);
  EXPECT_EQ(provider.getLastIndex(), 5);
  EXPECT_EQ(provider.get(1), &values[5]);
  EXPECT_EQ(provider.get(3), &values[4]);
  // acquire reserves an index without a value, so looking it up gives null although it is in use.
  EXPECT_EQ(provider.get(5), nullptr);
}

TEST(IndexProvider, NeverHandsOutAnIndexThatIsInUse) {
  IndexProvider<int*, 0> provider;
  int a = 0, b = 0, c = 0;
  const std::int32_t first = provider.add(&a);
  // A second remove of the same index must not give it back a second time.
  EXPECT_EQ(provider.remove(first), &a);
  // The slot is already empty, and the null result goes with no new entry among the released
  // indices. Otherwise the two adds below would both get the same index.
  EXPECT_EQ(provider.remove(first), nullptr);
  EXPECT_EQ(provider.getReleasedIndexCount(), 1u);
  EXPECT_EQ(provider.add(&b), first);
  EXPECT_EQ(provider.add(&c), first + 1);

  // A given-back index that was filled again through set is skipped.
  EXPECT_EQ(provider.remove(first + 1), &c);
  EXPECT_EQ(provider.set(first + 1, &c), nullptr);
  // In numbers: first is 1, index 2 was removed and then filled by set, so acquire passes over 2
  // and returns 3.
  EXPECT_EQ(provider.acquire(), first + 2);
  EXPECT_EQ(provider.get(first + 1), &c);
}

TEST(IndexProvider, StoresOnlyUnderIndicesItHandedOut) {
  IndexProvider<int*, 0> provider;
  int value = 0;
  const std::int32_t index = provider.acquire();
  EXPECT_EQ(provider.get(index), nullptr);
  EXPECT_EQ(provider.set(index, &value), nullptr);
  EXPECT_EQ(provider.get(index), &value);
  // The valid indices run from 1 to the last one handed out, so index + 1 is the nearest refused
  // value above and 0 the nearest below.
  for (std::int32_t outside : {0, -1, index + 1, top}) {
    SCOPED_TRACE(outside);
    try {
      provider.set(outside, &value);
      ADD_FAILURE() << "set outside the handed-out indices returned";
    } catch (const Orvan::ExceptionCore& error) {
      EXPECT_EQ(error.getMessage(), "index " + std::to_string(outside) + " was not handed out");
    }
    EXPECT_EQ(provider.get(outside), nullptr);
  }
}

TEST(IndexProvider, WithoutReuseRemovedIndicesStayUnused) {
  IndexProvider<int*, 0> provider;
  int a = 0, b = 0;
  provider.add(&a);
  provider.add(&b);
  provider.remove(1);
  // Switching reuse off also drops what was already released: 1 is forgotten here, and 2 is not
  // recorded below. The next add therefore counts on to 3.
  provider.setReuseIndices(false);
  EXPECT_EQ(provider.getReleasedIndexCount(), 0u);
  provider.remove(2);
  EXPECT_EQ(provider.getReleasedIndexCount(), 0u);
  EXPECT_EQ(provider.add(&a), 3);
  // Switching reuse on again affects later removals alone. 3 comes back, while 1 and 2 stay
  // unused; had either been kept, the add would return it first.
  provider.setReuseIndices(true);
  provider.remove(3);
  EXPECT_EQ(provider.add(&b), 3);
}

TEST(IndexProvider, ResetForgetsEverything) {
  IndexProvider<int*, 0> provider;
  int value = 0;
  // 600 indices reach into a third leaf of 256 slots, so reset has more than one block to release.
  for (int i = 0; i < 600; ++i) provider.add(&value);
  provider.remove(300);
  provider.reset();
  EXPECT_EQ(provider.getLastIndex(), 0);
  EXPECT_EQ(provider.getReleasedIndexCount(), 0u);
  EXPECT_TRUE(provider.getHash().isEmpty());
  EXPECT_EQ(provider.get(1), nullptr);
  EXPECT_EQ(provider.add(&value), 1);
}

TEST(IndexProvider, ThreadsAddLookUpAndRemoveAtOnceWithoutSharingAnIndex) {
  IndexProvider<int*, 0> provider;
  constexpr int threadCount = 8;
  constexpr int perThread = 3000;
  // Each thread owns its values; a value found under another thread's index
  // means that two threads were handed the same one.
  std::vector<std::vector<int>> values(threadCount, std::vector<int>(perThread));
  // Each thread appends to its own inner vector and the outer one never grows, so no lock is
  // needed here.
  std::vector<std::vector<std::int32_t>> kept(threadCount);
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < perThread; ++i) {
        int* value = &values[t][i];
        const std::int32_t index = provider.add(value);
        // A failed ASSERT returns from this lambda, which ends one thread's work but not the test.
        ASSERT_EQ(provider.get(index), value);
        if (i % 2) {
          ASSERT_EQ(provider.remove(index), value);
        } else {
          kept[t].push_back(index);
        }
      }
    });
  for (std::thread& thread : threads) thread.join();

  std::set<std::int32_t> live;
  for (int t = 0; t < threadCount; ++t)
    for (std::size_t k = 0; k < kept[t].size(); ++k) {
      // Odd rounds remove their index and even ones keep it, so entry k was stored in round 2 * k.
      EXPECT_EQ(provider.get(kept[t][k]), &values[t][2 * k]);
      live.insert(kept[t][k]);
    }
  EXPECT_EQ(live.size(), static_cast<std::size_t>(threadCount * perThread / 2));
  // How far the counter climbs depends on how the threads interleave, but the indices handed out
  // less those waiting for reuse must equal the 8 * 3000 / 2 = 12000 still in use.
  EXPECT_EQ(provider.getLastIndex() - static_cast<std::int32_t>(provider.getReleasedIndexCount()),
            static_cast<std::int32_t>(live.size()));
}

}  // namespace
