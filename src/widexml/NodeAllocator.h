// The allocator behind the class-level operator new and delete of the wide XML
// nodes and attributes.
//
// A parsed document is millions of small objects of a handful of sizes, made
// in one burst and freed in another. Each thread allocates from a pool of its
// own, carved into chunks of one block size each, so that an allocation or a
// free on the thread that owns the pool is a pointer pop or push with no lock
// and no read-modify-write. A block freed on another thread is handed back to
// its pool through a lock-free list that the owner drains when it next needs
// blocks. Chunks that empty stay with the pool of a living thread for its next
// document, so a pool never holds more chunks than it had in use at once. When
// a thread ends (told through ThreadExit.h), its pool gives its free chunks
// back to the heap, and so does every later free into it: the chunks of ended
// threads stay held only while blocks in them are in use. The next thread
// that starts allocating takes the pool over.
#pragma once

#include <orvan/Export.h>

#include <cstddef>

namespace rq {
namespace detail {

/// A block of at least `size` bytes, aligned for any node; throws
/// std::bad_alloc when no memory is left.
void* allocateNode(std::size_t size);

/// Gives back a block of `allocateNode` (or nothing for null), from any thread.
void freeNode(void* block) noexcept;

/// The bytes of chunks that every pool together holds, in use or spare.
ORVAN_API std::size_t nodeMemoryHeld();

}  // namespace detail
}  // namespace rq
