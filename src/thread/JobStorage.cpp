/*
 * Recycles equal-sized blocks through two chains linked inside the blocks themselves: `give`
 * pushes onto `returned`, and `take` pops from `spare`, refilled from `returned` when empty.
 */
#include "thread/JobStorage.h"

#include <new>

namespace Orvan {
namespace Core {

JobStorage::JobStorage(std::size_t blockSize_)
    : blockSize(blockSize_ < sizeof(Block) ? sizeof(Block) : blockSize_) {}

JobStorage::~JobStorage() {
  release(spare);
  release(returned.exchange(nullptr, std::memory_order_acquire));
}

void JobStorage::release(Block* chain) {
  while (chain) {
    // Read first, since the link lies in the block being freed.
    Block* next = chain->next;
    ::operator delete(static_cast<void*>(chain));
    chain = next;
  }
}

void* JobStorage::take() {
  {
    SpinLockGuard guard(spareLock);
    // Looked at before it is fetched: while jobs are only added, `returned`
    // stays empty and its line is not written for nothing.
    if (!spare && returned.load(std::memory_order_relaxed)) {
      // Detaches the whole chain, so no single pop races with `give`; acquire makes the links
      // written there visible.
      spare = returned.exchange(nullptr, std::memory_order_acquire);
      returnedCount.store(0, std::memory_order_relaxed);
    }
    if (Block* block = spare) {
      spare = block->next;
      return block;
    }
  }
  return ::operator new(blockSize);
}

void JobStorage::give(void* storage) {
  // The count before the addition decides: 4095 keeps the block, 4096 frees it.
  if (returnedCount.fetch_add(1, std::memory_order_relaxed) >= maxKept) {
    returnedCount.fetch_sub(1, std::memory_order_relaxed);
    ::operator delete(storage);
    return;
  }
  Block* block = static_cast<Block*>(storage);
  Block* top = returned.load(std::memory_order_relaxed);
  // A failed exchange reloads `top`, so the link is set again.
  do {
    block->next = top;
  } while (!returned.compare_exchange_weak(top, block, std::memory_order_release,
                                           std::memory_order_relaxed));
}

}  // namespace Core
}  // namespace Orvan
