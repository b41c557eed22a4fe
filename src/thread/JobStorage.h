// Storage for the jobs of one Parallel, recycled from job to job.
//
// A thread that adds a job takes a block from `spare`, under a lock that only
// adding threads take; a thread that has run an auto-deleted job gives its
// block back onto `returned` without a lock, and the adding threads fetch
// the whole of `returned` at once when `spare` is empty. The thread adding
// jobs and the workers running them so never meet in the system's allocator,
// which would otherwise serve them from one arena.
#pragma once

#include "thread/SpinWait.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Orvan {
namespace Core {

class JobStorage {
 public:
  /// Storage for blocks of `blockSize` bytes (at least a pointer's size).
  explicit JobStorage(std::size_t blockSize);
  /// Frees every block given back; blocks still in use must not be given
  /// back afterwards.
  ~JobStorage();
  JobStorage(const JobStorage&) = delete;
  JobStorage& operator=(const JobStorage&) = delete;

  /// A block, recycled or new. Throws std::bad_alloc.
  void* take();
  /// Gives a block taken from this storage back, from any thread.
  void give(void* block);

  /// How many blocks wait to be taken again. Only while no thread takes or
  /// gives blocks (the tests look with it).
  std::size_t spareBlocks() const {
    std::size_t count = 0;
    for (const Block* block = spare; block; block = block->next) ++count;
    for (const Block* block = returned.load(std::memory_order_acquire); block; block = block->next)
      ++count;
    return count;
  }

 private:
  struct Block {
    Block* next;
  };

  /// Frees a chain of blocks.
  static void release(Block* chain);

  /// How many blocks `returned` keeps at most; blocks beyond go back to the
  /// system, so that a burst of jobs does not keep its memory for the
  /// Parallel's lifetime.
  static constexpr std::size_t maxKept = 4096;

  const std::size_t blockSize;
  SpinLock spareLock;
  /// Guarded by `spareLock`.
  Block* spare = nullptr;
  alignas(64) std::atomic<Block*> returned{nullptr};
  /// About how many blocks `returned` holds: reset when it is fetched, so a
  /// block given back meanwhile may go uncounted until the next fetch.
  std::atomic<std::size_t> returnedCount{0};
};

}  // namespace Core
}  // namespace Orvan
