#include "widexml/NodeAllocator.h"

#include <orvan/diagnostics/Exception.h>
#include <orvan/widexml/NodeMemory.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "utils/ThreadExit.h"

namespace rq {
namespace detail {

namespace {

/// Chunks are aligned to their size, so that a block finds its chunk's header
/// by clearing the low bits of its address.
constexpr std::size_t chunkSize = std::size_t{64} << 10;
/// Block sizes are multiples of the granule, which is also their alignment.
constexpr std::size_t granule = 16;
/// Blocks of 16 to 256 bytes come from shared chunks; a larger block (only a
/// class derived from a node can ask for one) gets a chunk of its own.
constexpr std::size_t classCount = 16;
constexpr std::uint32_t ownChunk = classCount;

std::atomic<std::size_t> heldBytes{0};

struct FreeBlock {
  FreeBlock* next;
};

class Pool;

/// The header at the start of each chunk. Every field but `pool` and
/// `sizeClass` is touched only by the thread that owns the pool.
struct Chunk {
  Pool* pool;
  /// The links of the pool's list of partly used chunks of the class, or of
  /// its spare chunks.
  Chunk* previous;
  Chunk* next;
  FreeBlock* freeBlocks;
  /// The first block never handed out, and the end of the blocks.
  char* unused;
  char* limit;
  std::uint32_t used;
  std::uint32_t blockSize;
  std::uint32_t sizeClass;
  /// In the list of partly used chunks.
  bool listed;
};

constexpr std::size_t headerSize = (sizeof(Chunk) + granule - 1) / granule * granule;

Chunk* chunkOf(void* block) {
  return reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(chunkSize - 1));
}

void* newChunk(std::size_t size) {
  void* const chunk = ::operator new (size, std::align_val_t{chunkSize});
  heldBytes.fetch_add(size, std::memory_order_relaxed);
  return chunk;
}

void deleteChunk(void* chunk, std::size_t size) {
  ::operator delete (chunk, std::align_val_t{chunkSize});
  heldBytes.fetch_sub(size, std::memory_order_relaxed);
}

/// What a thread that allocates nodes keeps of its own: its pool, and whether
/// the pool was left at the thread's end. Trivially destructible, so that it
/// stays readable while the thread ends.
struct ThreadState {
  Pool* pool;
  bool left;
};

thread_local ThreadState threadState = {nullptr, false};

/// Whom a pool's chunks belong to at a given moment, see Pool::owner.
const void* const collecting = &collecting;

/// The chunks of one thread (or, under the registry's lock, of threads that
/// have none). Pools are never destroyed: blocks may outlive the thread that
/// allocated them, and whoever frees one last must still find its pool.
///
/// `owner` says who may touch the chunks: the ThreadState of the living
/// thread that owns the pool, `collecting` while a thread gives an ended
/// thread's free chunks back, or null for a pool whose thread has ended and
/// that nobody works on. Blocks freed into a pool that nobody works on are
/// taken back at once by the thread that frees them, and its chunks that are
/// then free go back to the heap; a living thread's pool keeps its free chunks
/// for its next document.
class Pool {
 public:
  explicit Pool(const void* initialOwner) : owner(initialOwner) {}

  /// Whether the calling thread, described by `state`, owns the pool.
  bool ownedBy(const ThreadState* state) const {
    return owner.load(std::memory_order_relaxed) == state;
  }

  /// Takes a pool whose thread has ended for `state`; false when someone works
  /// on it.
  bool adopt(const ThreadState* state) {
    const void* expected = nullptr;
    return owner.compare_exchange_strong(expected, state, std::memory_order_acquire,
                                         std::memory_order_relaxed);
  }

  /// On the ending thread that owns the pool: gives back the chunks that are
  /// free, lets go of the pool and then takes back what other threads freed
  /// in the meantime.
  void abandon() {
    releaseSpare();
    owner.store(nullptr, std::memory_order_seq_cst);
    collectOrphaned();
  }

  void* allocate(std::uint32_t sizeClass) {
    Chunk* const chunk = classes[sizeClass].current;
    if (chunk) {
      if (FreeBlock* const block = chunk->freeBlocks) {
        chunk->freeBlocks = block->next;
        ++chunk->used;
        return block;
      }
      if (chunk->unused != chunk->limit) {
        void* const block = chunk->unused;
        chunk->unused += chunk->blockSize;
        ++chunk->used;
        return block;
      }
    }
    return refill(sizeClass);
  }

  /// On the thread that owns the pool.
  void free(Chunk* chunk, void* block) {
    auto* const freed = static_cast<FreeBlock*>(block);
    freed->next = chunk->freeBlocks;
    chunk->freeBlocks = freed;
    SizeClass& sizeClass = classes[chunk->sizeClass];
    if (--chunk->used == 0) {
      retire(sizeClass, chunk);
    } else if (!chunk->listed && chunk != sizeClass.current) {
      // A full chunk has its first free block again.
      chunk->previous = nullptr;
      chunk->next = sizeClass.partial;
      if (chunk->next) chunk->next->previous = chunk;
      sizeClass.partial = chunk;
      chunk->listed = true;
    }
  }

  /// On any other thread: the block waits on a lock-free list until the owner
  /// takes it back. Nothing of the block or its chunk is touched once it is on
  /// the list, since the owner may reuse both at once. A pool whose thread has
  /// ended has no owner to take it: the freeing thread does.
  void freeRemote(void* block) {
    auto* const freed = static_cast<FreeBlock*>(block);
    FreeBlock* head = remote.load(std::memory_order_relaxed);
    do {
      freed->next = head;
    } while (!remote.compare_exchange_weak(head, freed, std::memory_order_seq_cst,
                                           std::memory_order_relaxed));
    collectOrphaned();
  }

  /// Takes back the blocks that other threads freed.
  void collectRemote() {
    if (!remote.load(std::memory_order_relaxed)) return;
    FreeBlock* block = remote.exchange(nullptr, std::memory_order_acquire);
    while (block) {
      FreeBlock* const next = block->next;
      free(chunkOf(block), block);
      block = next;
    }
  }

  /// Gives the chunks without a block in use back to the heap; for a thread
  /// that ends, so that only chunks in use stay with the pool.
  void releaseSpare() {
    collectRemote();
    for (SizeClass& sizeClass : classes) {
      Chunk* const current = sizeClass.current;
      if (current && current->used == 0) {
        sizeClass.current = nullptr;
        deleteChunk(current, chunkSize);
      }
    }
    while (spare) {
      Chunk* const next = spare->next;
      deleteChunk(spare, chunkSize);
      spare = next;
    }
  }

  /// The next pool in the registry's list of pools that no thread owns.
  Pool* nextAbandoned = nullptr;

  /// For the shared pool, under the registry's lock: frees a block from any
  /// thread, and gives the chunks that are then free back to the heap, since
  /// no thread keeps the shared pool for its next document.
  void freeShared(Chunk* chunk, void* block) {
    free(chunk, block);
    if (chunk->used == 0) releaseSpare();
  }

 private:
  struct SizeClass {
    /// Where blocks come from; in no list.
    Chunk* current = nullptr;
    /// Other chunks with both free blocks and blocks in use.
    Chunk* partial = nullptr;
  };

  void* refill(std::uint32_t sizeClass) {
    collectRemote();
    SizeClass& chosen = classes[sizeClass];
    Chunk* const current = chosen.current;
    // The blocks just taken back may have made room in the current chunk.
    if (!current || (!current->freeBlocks && current->unused == current->limit)) {
      // A full chunk is in no list until one of its blocks is freed.
      Chunk* next = chosen.partial;
      if (next) {
        unlink(chosen, next);
      } else {
        next = takeChunk(sizeClass);
      }
      chosen.current = next;
    }
    return allocate(sizeClass);
  }

  void unlink(SizeClass& sizeClass, Chunk* chunk) {
    if (chunk->previous)
      chunk->previous->next = chunk->next;
    else
      sizeClass.partial = chunk->next;
    if (chunk->next) chunk->next->previous = chunk->previous;
    chunk->listed = false;
  }

  /// An emptied chunk: the current one starts over, any other becomes spare,
  /// ready for any class. Spare chunks are kept rather than given back, so a
  /// pool holds at most as many chunks as it once had in use.
  void retire(SizeClass& sizeClass, Chunk* chunk) {
    if (chunk == sizeClass.current) {
      chunk->freeBlocks = nullptr;
      chunk->unused = reinterpret_cast<char*>(chunk) + headerSize;
      return;
    }
    if (chunk->listed) unlink(sizeClass, chunk);
    chunk->next = spare;
    spare = chunk;
  }

  Chunk* takeChunk(std::uint32_t sizeClass) {
    Chunk* chunk = spare;
    if (chunk)
      spare = chunk->next;
    else
      chunk = static_cast<Chunk*>(newChunk(chunkSize));
    const std::uint32_t blockSize = (sizeClass + 1) * granule;
    const std::size_t capacity = (chunkSize - headerSize) / blockSize;
    chunk->pool = this;
    chunk->previous = nullptr;
    chunk->next = nullptr;
    chunk->freeBlocks = nullptr;
    chunk->unused = reinterpret_cast<char*>(chunk) + headerSize;
    chunk->limit = chunk->unused + capacity * blockSize;
    chunk->used = 0;
    chunk->blockSize = blockSize;
    chunk->sizeClass = sizeClass;
    chunk->listed = false;
    return chunk;
  }

  /// Takes back the blocks freed into a pool whose thread has ended, and
  /// gives its free chunks to the heap, unless someone else works on it. The
  /// orders are sequentially consistent, so that a block pushed while another
  /// thread collects is seen either by that thread's last look at the list or
  /// by the pusher's own attempt to collect.
  void collectOrphaned() {
    while (remote.load(std::memory_order_seq_cst)) {
      // A plain look first: the pool of a living thread is left alone
      // without a write to the line that its owner reads on every call.
      const void* expected = owner.load(std::memory_order_seq_cst);
      if (expected != nullptr ||
          !owner.compare_exchange_strong(expected, collecting, std::memory_order_seq_cst,
                                         std::memory_order_relaxed))
        return;  // the owner, or whoever collects now, takes the blocks back
      releaseSpare();
      owner.store(nullptr, std::memory_order_seq_cst);
    }
  }

  SizeClass classes[classCount];
  Chunk* spare = nullptr;
  /// Apart from each other: other threads push onto `remote` while the owner
  /// reads `owner` on every call.
  alignas(64) std::atomic<FreeBlock*> remote{nullptr};
  alignas(64) std::atomic<const void*> owner;
};

struct Registry {
  std::mutex lock;
  /// Pools whose threads have ended, with the chunks still in use.
  Pool* abandoned = nullptr;
  /// For threads that have no pool, such as one whose pool was left at its
  /// end while its last objects were being destroyed; used under the lock, so
  /// it always counts as worked on.
  Pool shared{collecting};
};

/// Never destroyed, like the pools it holds: static objects destroyed at exit
/// may still free nodes.
Registry& registry() {
  static Registry* const instance = new Registry;
  return *instance;
}

/// Called as a thread that allocated nodes ends, with its pool: the pool
/// joins the ones that other threads may take over. Touches no per-thread
/// variable (see ThreadExit.h): the thread's state shows that it left its
/// pool by no longer owning it.
void leavePool(void* value) {
  auto* const pool = static_cast<Pool*>(value);
  {
    Registry& shared = registry();
    std::lock_guard<std::mutex> guard(shared.lock);
    pool->nextAbandoned = shared.abandoned;
    shared.abandoned = pool;
  }
  pool->abandon();
}

/// Takes an ended thread's pool that nobody works on out of the registry's
/// list, or answers null.
Pool* adoptAbandoned(const ThreadState* state) {
  Registry& shared = registry();
  std::lock_guard<std::mutex> guard(shared.lock);
  for (Pool** link = &shared.abandoned; *link; link = &(*link)->nextAbandoned) {
    Pool* const pool = *link;
    if (!pool->adopt(state)) continue;
    *link = pool->nextAbandoned;
    pool->nextAbandoned = nullptr;
    return pool;
  }
  return nullptr;
}

/// The calling thread's pool, made or taken over from an ended thread on its
/// first allocation, and handed to the thread's end; null once the thread has
/// left it, or when its end cannot be told of the pool.
Pool* attachPool() {
  ThreadState& state = threadState;
  if (state.left) return nullptr;
  if (state.pool) {
    // The pool was left at the thread's end, and the thread allocates still.
    state.pool = nullptr;
    state.left = true;
    return nullptr;
  }
  Pool* pool = adoptAbandoned(&state);
  if (!pool) pool = new Pool(&state);
  try {
    static const std::uint32_t slot = Orvan::Core::Portable::createThreadExitSlot(&leavePool);
    Orvan::Core::Portable::setThreadExitValue(slot, pool);
  } catch (const Orvan::Exception&) {
    // Without a call at its end the thread could not leave its pool: it uses
    // the shared one.
    leavePool(pool);
    state.left = true;
    return nullptr;
  }
  state.pool = pool;
  return pool;
}

}  // namespace

void* allocateNode(std::size_t size) {
  if (size > classCount * granule) {
    // The header as in every chunk, so that the free finds it the same way.
    auto* const chunk = static_cast<Chunk*>(newChunk(headerSize + size));
    chunk->pool = nullptr;
    chunk->blockSize = static_cast<std::uint32_t>(headerSize + size);
    chunk->sizeClass = ownChunk;
    return reinterpret_cast<char*>(chunk) + headerSize;
  }
  const auto sizeClass = static_cast<std::uint32_t>(size == 0 ? 0 : (size - 1) / granule);
  ThreadState* const state = &threadState;
  Pool* pool = state->pool;
  if (!pool || !pool->ownedBy(state)) pool = attachPool();
  if (pool) return pool->allocate(sizeClass);
  Registry& shared = registry();
  std::lock_guard<std::mutex> guard(shared.lock);
  return shared.shared.allocate(sizeClass);
}

void freeNode(void* block) noexcept {
  if (!block) return;
  Chunk* const chunk = chunkOf(block);
  if (chunk->sizeClass == ownChunk) {
    deleteChunk(chunk, chunk->blockSize);
    return;
  }
  ThreadState* const state = &threadState;
  Pool* const pool = chunk->pool;
  if (pool == state->pool && pool->ownedBy(state)) {
    pool->free(chunk, block);
    return;
  }
  Registry& shared = registry();
  if (pool == &shared.shared) {
    std::lock_guard<std::mutex> guard(shared.lock);
    shared.shared.freeShared(chunk, block);
    return;
  }
  pool->freeRemote(block);
}

std::size_t nodeMemoryHeld() { return heldBytes.load(std::memory_order_relaxed); }

void* NodeMemory::operator new(std::size_t size) { return allocateNode(size); }

void* NodeMemory::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocateNode(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void NodeMemory::operator delete(void* block) noexcept { freeNode(block); }

void NodeMemory::operator delete(void* block, const std::nothrow_t&) noexcept { freeNode(block); }

}  // namespace detail
}  // namespace rq
