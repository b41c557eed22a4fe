// Storage for jobs, carved from chunks that the threads adding jobs keep.
//
// Every thread keeps a JobBlocks of its own (in its ThreadContext). It hands
// out the blocks of its current chunk one after the other, so that the jobs
// of a batch lie side by side in memory, and counts in each chunk how many of
// its blocks are still in use. A block is given back, from any thread, by
// counting it off its chunk; the thread that counts a chunk's last block off
// gives the whole chunk back to the JobBlocks it came from, to be used again.
// So a job costs no allocation once its thread has run jobs before, the
// threads that add jobs and those that run them never meet in the system's
// allocator, and each JobBlocks keeps at most `maxFreeChunks` free chunks of
// its own and as many given back by other threads: chunks beyond go back to
// the system, so that a burst of jobs does not keep its memory for good.
#pragma once

#include <atomic>
#include <cstddef>

namespace Orvan {
namespace Core {

class JobBlocks {
 public:
  /// Storage for blocks of `blockSize` bytes, a multiple of 16.
  explicit JobBlocks(std::size_t blockSize);
  /// Gives every chunk back to the system; every block must have been given
  /// back before. (The library's own JobBlocks live as long as the process.)
  ~JobBlocks();
  JobBlocks(const JobBlocks&) = delete;
  JobBlocks& operator=(const JobBlocks&) = delete;

  /// A block, 16-byte aligned; on the owning thread only. Throws
  /// std::bad_alloc.
  void* take();
  /// Gives back a block taken from any JobBlocks, from any thread;
  /// `callers` is the calling thread's own JobBlocks, if it has one. With
  /// one, blocks given back one after the other from one chunk are counted
  /// off it together, when a block of another chunk comes or at
  /// `countOffGiven`: threads that run the jobs of one batch would otherwise
  /// all meet on that chunk's count at every job.
  static void give(void* block, JobBlocks* callers);
  /// Counts off the blocks given back through this JobBlocks and not yet
  /// counted; on the owning thread, before it goes idle or ends.
  void countOffGiven();

  /// About how many blocks wait in free chunks (the tests look with it).
  std::size_t spareBlocks() const;

  /// The size of a chunk, which is also its alignment.
  static constexpr std::size_t chunkSize = 8192;
  /// How many free chunks a JobBlocks keeps of its own, and how many given
  /// back by other threads, at most.
  static constexpr std::size_t maxFreeChunks = 16;

 private:
  struct Chunk;

  /// Moves on to a free chunk or a new one.
  void nextChunk();
  /// Makes `chunk`, whose blocks are all given back, free for its owner, or
  /// gives it back to the system; `callers` as for `give`.
  static void retire(Chunk* chunk, JobBlocks* callers);

  const std::size_t blockSize;
  const std::size_t blocksPerChunk;
  /// The chunk blocks are handed out from, and its next block.
  Chunk* current = nullptr;
  std::size_t handedOut = 0;
  /// Free chunks of the owning thread.
  Chunk* freeChunks = nullptr;
  std::size_t freeCount = 0;
  /// Blocks of one chunk, of any JobBlocks, that the owning thread gave back
  /// and has not counted off that chunk yet.
  Chunk* givenChunk = nullptr;
  std::size_t givenCount = 0;
  /// Chunks given back by other threads, newest first; on a cache line of
  /// its own, since those threads write it.
  alignas(64) std::atomic<Chunk*> returned{nullptr};
  /// About how many chunks `returned` holds: reset when it is fetched.
  std::atomic<std::size_t> returnedCount{0};
};

}  // namespace Core
}  // namespace Orvan
