#include "thread/JobBlocks.h"

#include <new>

namespace Orvan {
namespace Core {

JobBlocks::JobBlocks(std::size_t blockSize_)
    : blockSize(blockSize_ < sizeof(Block) ? sizeof(Block) : blockSize_) {}

void* JobBlocks::take() {
  if (!spare && returned.load(std::memory_order_relaxed)) {
    // Looked at before it is fetched: while jobs are only added, `returned`
    // stays empty and its line is not written for nothing.
    spare = returned.exchange(nullptr, std::memory_order_acquire);
    returnedCount.store(0, std::memory_order_relaxed);
    spareCount = 0;
    for (const Block* block = spare; block; block = block->next) ++spareCount;
  }
  if (Block* block = spare) {
    spare = block->next;
    --spareCount;
    return block;
  }
  return ::operator new(blockSize);
}

void JobBlocks::giveOwn(void* storage) {
  if (spareCount >= maxKept) {
    ::operator delete(storage);
    return;
  }
  Block* block = static_cast<Block*>(storage);
  block->next = spare;
  spare = block;
  ++spareCount;
}

void JobBlocks::giveBack(void* storage) {
  if (returnedCount.fetch_add(1, std::memory_order_relaxed) >= maxKept) {
    returnedCount.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(storage);
    return;
  }
  Block* block = static_cast<Block*>(storage);
  Block* top = returned.load(std::memory_order_relaxed);
  do {
    block->next = top;
  } while (!returned.compare_exchange_weak(top, block, std::memory_order_release,
                                           std::memory_order_relaxed));
}

std::size_t JobBlocks::spareBlocks() const {
  std::size_t count = 0;
  for (const Block* block = spare; block; block = block->next) ++count;
  for (const Block* block = returned.load(std::memory_order_acquire); block; block = block->next)
    ++count;
  return count;
}

}  // namespace Core
}  // namespace Orvan
