#include "thread/JobBlocks.h"

#include <cstdint>
#include <initializer_list>
#include <new>

namespace Orvan {
namespace Core {

/// The head of a chunk; its blocks follow, from `blocksOffset`.
struct JobBlocks::Chunk {
  JobBlocks* owner;
  /// Blocks of the chunk not given back, counted from the chunk's full
  /// number, plus one while it is its owner's current chunk: the blocks that
  /// were never handed out are counted off when the owner moves on.
  std::atomic<std::size_t> live;
  /// The next chunk in a list of free chunks.
  Chunk* next;
};

namespace {

constexpr std::size_t blocksOffset = 64;
static_assert(sizeof(void*) * 4 <= blocksOffset, "the head of a chunk outgrew its room");

void* newChunk() {
  return ::operator new(JobBlocks::chunkSize, std::align_val_t(JobBlocks::chunkSize));
}

void deleteChunk(void* chunk) { ::operator delete(chunk, std::align_val_t(JobBlocks::chunkSize)); }

}  // namespace

JobBlocks::JobBlocks(std::size_t blockSize_)
    : blockSize(blockSize_), blocksPerChunk((chunkSize - blocksOffset) / blockSize_) {}

JobBlocks::~JobBlocks() {
  countOffGiven();
  for (Chunk* chunks : {freeChunks, returned.exchange(nullptr, std::memory_order_acquire)}) {
    while (Chunk* chunk = chunks) {
      chunks = chunk->next;
      deleteChunk(chunk);
    }
  }
  if (current) deleteChunk(current);
}

void* JobBlocks::take() {
  if (!current || handedOut == blocksPerChunk) nextChunk();
  unsigned char* block =
      reinterpret_cast<unsigned char*>(current) + blocksOffset + handedOut * blockSize;
  ++handedOut;
  return block;
}

void JobBlocks::nextChunk() {
  Chunk* chunk = freeChunks;
  if (!chunk && returned.load(std::memory_order_relaxed)) {
    // Looked at before it is fetched: while jobs are only added, `returned`
    // stays empty and its line is not written for nothing.
    chunk = returned.exchange(nullptr, std::memory_order_acquire);
    returnedCount.store(0, std::memory_order_relaxed);
    freeCount = 0;
    for (const Chunk* counted = chunk; counted; counted = counted->next) ++freeCount;
  }
  if (chunk) {
    freeChunks = chunk->next;
    --freeCount;
  } else {
    chunk = static_cast<Chunk*>(newChunk());
    chunk->owner = this;
    new (&chunk->live) std::atomic<std::size_t>(0);
  }
  chunk->next = nullptr;
  chunk->live.store(blocksPerChunk + 1, std::memory_order_relaxed);
  // The blocks of the previous chunk that were never handed out, and its
  // hold as the current chunk, are counted off now.
  if (Chunk* previous = current) {
    const std::size_t unused = blocksPerChunk - handedOut + 1;
    if (previous->live.fetch_sub(unused, std::memory_order_acq_rel) == unused)
      retire(previous, this);
  }
  current = chunk;
  handedOut = 0;
}

void JobBlocks::give(void* block, JobBlocks* callers) {
  auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) &
                                         ~static_cast<std::uintptr_t>(chunkSize - 1));
  if (!callers) {
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) retire(chunk, nullptr);
    return;
  }
  if (callers->givenChunk != chunk) {
    callers->countOffGiven();
    callers->givenChunk = chunk;
  }
  ++callers->givenCount;
}

void JobBlocks::countOffGiven() {
  Chunk* chunk = givenChunk;
  if (!chunk) return;
  const std::size_t count = givenCount;
  givenChunk = nullptr;
  givenCount = 0;
  if (chunk->live.fetch_sub(count, std::memory_order_acq_rel) == count) retire(chunk, this);
}

void JobBlocks::retire(Chunk* chunk, JobBlocks* callers) {
  JobBlocks& owner = *chunk->owner;
  if (callers == &owner) {
    if (owner.freeCount >= maxFreeChunks) {
      deleteChunk(chunk);
      return;
    }
    chunk->next = owner.freeChunks;
    owner.freeChunks = chunk;
    ++owner.freeCount;
    return;
  }
  if (owner.returnedCount.fetch_add(1, std::memory_order_relaxed) >= maxFreeChunks) {
    owner.returnedCount.fetch_sub(1, std::memory_order_relaxed);
    deleteChunk(chunk);
    return;
  }
  Chunk* top = owner.returned.load(std::memory_order_relaxed);
  do {
    chunk->next = top;
  } while (!owner.returned.compare_exchange_weak(top, chunk, std::memory_order_release,
                                                 std::memory_order_relaxed));
}

std::size_t JobBlocks::spareBlocks() const {
  std::size_t chunks = 0;
  for (const Chunk* chunk = freeChunks; chunk; chunk = chunk->next) ++chunks;
  for (const Chunk* chunk = returned.load(std::memory_order_acquire); chunk; chunk = chunk->next)
    ++chunks;
  return chunks * blocksPerChunk + (current ? blocksPerChunk - handedOut : 0);
}

}  // namespace Core
}  // namespace Orvan
