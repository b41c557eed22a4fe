// Storage for jobs, recycled by the threads that add and run them.
//
// Every thread keeps a JobBlocks of its own (in its ThreadContext). A job's
// block remembers the JobBlocks it came from, its home; the thread that has
// run the job gives the block back to that home: onto its own spare blocks
// when the home is its own, otherwise onto the home's returned blocks, without
// a lock. A thread that adds jobs takes its spare blocks first and fetches all
// the returned ones at once when they run out. So a thread that adds jobs and
// the workers that run them never meet in the system's allocator, and a job
// made after earlier ones costs no allocation. Each JobBlocks keeps at most
// `maxKept` spare and `maxKept` returned blocks; blocks beyond go back to the
// system, so a burst of jobs does not keep its memory for good.
#pragma once

#include <atomic>
#include <cstddef>

namespace Orvan {
namespace Core {

class JobBlocks {
 public:
  /// Storage for blocks of `blockSize` bytes (at least a pointer's size).
  explicit JobBlocks(std::size_t blockSize);
  JobBlocks(const JobBlocks&) = delete;
  JobBlocks& operator=(const JobBlocks&) = delete;

  /// A block, recycled or new; on the owning thread only. Throws
  /// std::bad_alloc.
  void* take();
  /// Gives back a block of this storage, on the owning thread.
  void giveOwn(void* block);
  /// Gives back a block of this storage, from any thread.
  void giveBack(void* block);

  /// How many blocks wait to be taken again. Only while no thread takes or
  /// gives blocks (the tests look with it).
  std::size_t spareBlocks() const;

  /// How many spare blocks, and how many returned ones, are kept at most.
  static constexpr std::size_t maxKept = 4096;

 private:
  struct Block {
    Block* next;
  };

  const std::size_t blockSize;
  /// The owning thread's blocks.
  Block* spare = nullptr;
  std::size_t spareCount = 0;
  /// Blocks given back by other threads, newest first; on a cache line of its
  /// own, since those threads write it.
  alignas(64) std::atomic<Block*> returned{nullptr};
  /// About how many blocks `returned` holds: reset when it is fetched, so a
  /// block given back meanwhile may go uncounted until the next fetch.
  std::atomic<std::size_t> returnedCount{0};
};

}  // namespace Core
}  // namespace Orvan
