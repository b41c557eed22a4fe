// The storage of jobs: blocks handed out side by side, recycled by whichever
// thread gives them back, and bounded after a burst.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "thread/JobBlocks.h"

namespace {

using Orvan::Core::JobBlocks;

constexpr std::size_t blockSize = 96;

/// The most blocks that a JobBlocks keeps: its own free chunks, those given
/// back by other threads, and its current chunk.
constexpr std::size_t keptAtMost =
    (2 * JobBlocks::maxFreeChunks + 1) * JobBlocks::chunkSize / blockSize;

std::uintptr_t chunkOf(const void* block) {
  return reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t{JobBlocks::chunkSize - 1};
}

TEST(JobBlocks, BlocksComeSideBySideAndAreAligned) {
  JobBlocks blocks(blockSize);
  std::vector<void*> taken;
  for (int i = 0; i < 10; ++i) taken.push_back(blocks.take());
  for (std::size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken[i]) % 16, 0u) << i;
    if (i > 0) {
      EXPECT_EQ(static_cast<unsigned char*>(taken[i]) - static_cast<unsigned char*>(taken[i - 1]),
                static_cast<std::ptrdiff_t>(blockSize));
    }
  }
  for (void* block : taken) JobBlocks::give(block, &blocks);
}

TEST(JobBlocks, RoundsOfWorkReuseTheSameChunks) {
  JobBlocks blocks(blockSize);
  std::set<std::uintptr_t> chunks;
  for (int round = 0; round < 50; ++round) {
    std::vector<void*> taken;
    for (int i = 0; i < 1000; ++i) taken.push_back(blocks.take());
    for (void* block : taken) chunks.insert(chunkOf(block));
    for (void* block : taken) JobBlocks::give(block, &blocks);
  }
  // A round needs about 12 chunks; the rounds after the first find them free.
  EXPECT_LE(chunks.size(), 2 * 1000 * blockSize / JobBlocks::chunkSize + 2);
}

TEST(JobBlocks, ABurstKeepsABoundedStoreWhoeverGivesItBack) {
  for (const bool fromAnotherThread : {false, true}) {
    SCOPED_TRACE(fromAnotherThread ? "given back by another thread" : "given back by the owner");
    JobBlocks blocks(blockSize);
    for (int burst = 0; burst < 3; ++burst) {
      std::vector<void*> taken;
      for (int i = 0; i < 20000; ++i) taken.push_back(blocks.take());
      if (fromAnotherThread) {
        std::thread([&] {
          for (void* block : taken) JobBlocks::give(block, nullptr);
        }).join();
      } else {
        for (void* block : taken) JobBlocks::give(block, &blocks);
      }
      EXPECT_LE(blocks.spareBlocks(), keptAtMost) << "burst " << burst;
    }
    // What was given back is taken again first.
    const std::size_t spare = blocks.spareBlocks();
    std::vector<void*> again;
    for (std::size_t i = 0; i < spare; ++i) again.push_back(blocks.take());
    EXPECT_EQ(blocks.spareBlocks(), 0u);
    for (void* block : again) JobBlocks::give(block, &blocks);
  }
}

}  // namespace
